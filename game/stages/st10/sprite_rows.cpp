// Stage overlay 0x10: the sprite effect kind, the sprite drop and the puffs.
#include "game/stage/objects/puffs.h"
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::SpriteDrop kSpriteDrop{0x801148A8};
inline constexpr stg::Puff kPuff{0x80114A60};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, sprite_fx, 0)  // no constant
PC_R4_OVL_FAMILY(st10, sprite_drop, st10::kSpriteDrop)
PC_R4_OVL_FAMILY(st10, puff, st10::kPuff)
