// Stage overlay 0x0A: the sprite effect kind and the sprite drop.
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::SpriteDrop kSpriteDrop{0x801163D4};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, sprite_fx, 0)  // no constant
PC_R4_OVL_FAMILY(st0a, sprite_drop, st0a::kSpriteDrop)
