// Stage overlay 0x1D: the sprite effect kind and the sprite drop.
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
inline constexpr stg::SpriteDrop kSpriteDrop{0x80114EE4};
}  // namespace st1d

PC_R4_OVL_FAMILY(st1d, sprite_fx, 0)  // no constant
PC_R4_OVL_FAMILY(st1d, sprite_drop, st1d::kSpriteDrop)
