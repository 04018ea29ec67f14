// Stage overlay 0x03: the life refill's mode routines.
#include "game/stage/objects/hold_marker.h"
#include "game/stages/st03/st03.h"

PC_R4_OVL_FAMILY(st03, life_refill, 0)  // no constant
