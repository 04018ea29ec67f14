// Stage overlay 0x14: the sprite effect kind.
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st14/st14.h"

PC_R4_OVL_FAMILY(st14, sprite_fx, 0)  // no constant
