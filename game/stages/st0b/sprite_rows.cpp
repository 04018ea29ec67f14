// Stage overlay 0x0B: the sprite effect kind, the sprite drop and the puffs.
#include "game/stage/objects/puffs.h"
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::SpriteDrop kSpriteDrop{0x8011B61C};
inline constexpr stg::Puff kPuff{0x8011BC9C};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, sprite_fx, 0)  // no constant
PC_R4_OVL_FAMILY(st0b, sprite_drop, st0b::kSpriteDrop)
PC_R4_OVL_FAMILY(st0b, puff, st0b::kPuff)
