// Stage overlay 0x19: the homing orb's ring and trail sprites and its aim vector.
#include "game/stage/objects/orb_sprites.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::OrbSprites kOrbSprites{.ring = 0x801180A4};
}  // namespace st19

PC_R4_OVL_FAMILY(st19, orb_sprites, st19::kOrbSprites)
