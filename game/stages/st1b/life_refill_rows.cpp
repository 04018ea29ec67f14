// Stage overlay 0x1b: the life refill's mode routines.
#include "game/stage/objects/hold_marker.h"
#include "game/stages/st1b/st1b.h"

PC_R4_OVL_FAMILY(st1b, life_refill, 0)  // no constant
