// Stage overlay 0x0E: the bursts, bound to this overlay's tables.
#include "game/stage/objects/particles.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::Burst kBurst{.sprite_rows = 0x80110B3C, .quad_rows = 0x80110BDC, .states = 0x80110BF0};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, burst, st0e::kBurst, at(Stg_fx_spawn_radial_burst, 0x8010D9F8))
