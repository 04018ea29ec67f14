// Stage overlay 0x00: the sprite effect kind.
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st00/st00.h"

PC_R4_OVL_FAMILY(st00, sprite_fx, 0)  // no constant
