// Stage overlay 0x0B: the homing orb's ring and trail sprites and its aim vector.
#include "game/stage/objects/orb_sprites.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::OrbSprites kOrbSprites{.ring = 0x8011B668};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, orb_sprites, st0b::kOrbSprites)
