// Stage overlay 0x13: the life refill's mode routines.
#include "game/stage/objects/hold_marker.h"
#include "game/stages/st13/st13.h"

PC_R4_OVL_FAMILY(st13, life_refill, 0)  // no constant
