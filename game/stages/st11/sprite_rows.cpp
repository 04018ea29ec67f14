// Stage overlay 0x11: the sprite effect kind and the sprite drop.
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st11/st11.h"

namespace st11 {
inline constexpr stg::SpriteDrop kSpriteDrop{0x8010A460};
}  // namespace st11

PC_R4_OVL_FAMILY(st11, sprite_fx, 0)  // no constant
PC_R4_OVL_FAMILY(st11, sprite_drop, st11::kSpriteDrop)
