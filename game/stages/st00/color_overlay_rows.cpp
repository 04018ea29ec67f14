// Stage overlay 0x00: the full-screen colour wash.
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st00/st00.h"

PC_R4_OVL_FAMILY(st00, color_overlay, 0)  // no constant
