// Stage overlay 0x05: the sprite drop and the puffs.
#include "game/stage/objects/puffs.h"
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::SpriteDrop kSpriteDrop{0x80131CC4};
inline constexpr stg::Puff kPuff{0x80137AB0};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, sprite_drop, st05::kSpriteDrop)
PC_R4_OVL_FAMILY(st05, puff, st05::kPuff)
