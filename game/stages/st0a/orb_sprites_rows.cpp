// Stage overlay 0x0A: the homing orb's ring and trail sprites and its aim vector.
#include "game/stage/objects/orb_sprites.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::OrbSprites kOrbSprites{.ring = 0x80116420};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, orb_sprites, st0a::kOrbSprites)
