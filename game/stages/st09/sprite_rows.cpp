// Stage overlay 0x09: the sprite effect kind.
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st09/st09.h"

PC_R4_OVL_FAMILY(st09, sprite_fx, 0)  // no constant
