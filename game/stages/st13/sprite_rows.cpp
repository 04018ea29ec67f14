// Stage overlay 0x13: the sprite effect kind.
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st13/st13.h"

PC_R4_OVL_FAMILY(st13, sprite_fx, 0)  // no constant
