// Stage overlay 0x17: the sprite drop.
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st17/st17.h"

namespace st17 {
inline constexpr stg::SpriteDrop kSpriteDrop{0x8011C0EC};
}  // namespace st17

PC_R4_OVL_FAMILY(st17, sprite_drop, st17::kSpriteDrop)
