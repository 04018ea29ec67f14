// Stage overlay 0x0C: the sprite effect kind and the sprite drop.
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::SpriteDrop kSpriteDrop{0x8010D6D8};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, sprite_fx, 0)  // no constant
PC_R4_OVL_FAMILY(st0c, sprite_drop, st0c::kSpriteDrop)
