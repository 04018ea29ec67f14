// Stage overlay 0x17: the homing orb's ring and trail sprites and its aim vector.
#include "game/stage/objects/orb_sprites.h"
#include "game/stages/st17/st17.h"

namespace st17 {
inline constexpr stg::OrbSprites kOrbSprites{.ring = 0x8011C138};
}  // namespace st17

PC_R4_OVL_FAMILY(st17, orb_sprites, st17::kOrbSprites)
