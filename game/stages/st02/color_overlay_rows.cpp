// Stage overlay 0x02: the full-screen colour wash.
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st02/st02.h"

PC_R4_OVL_FAMILY(st02, color_overlay, 0)  // no constant
