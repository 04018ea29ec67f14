// Stage overlay 0x19: the sprite effect kind, the sprite drop and the puffs.
#include "game/stage/objects/puffs.h"
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::SpriteDrop kSpriteDrop{0x80118058};
inline constexpr stg::Puff kPuff{0x80118328};
}  // namespace st19

PC_R4_OVL_FAMILY(st19, sprite_fx, 0)  // no constant
PC_R4_OVL_FAMILY(st19, sprite_drop, st19::kSpriteDrop)
PC_R4_OVL_FAMILY(st19, puff, st19::kPuff)
