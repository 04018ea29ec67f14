// Stage overlay 0x0E: the rows of its hoverer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hoverer.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::Hoverer kHoverer{0x80110480};
}  // namespace st0e

PC_R4_OVL_BIND_REC(st0e, Stg_hoverer_run, stg::Stg_hoverer_run, st0e::kHoverer)
PC_R4_OVL_BIND_REC(st0e, Stg_hoverer_init, stg::Stg_hoverer_init, st0e::kHoverer)
PC_R4_OVL_BIND_REC(st0e, Stg_hoverer_step, stg::Stg_hoverer_step, st0e::kHoverer)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_hoverer_idle, stg::Stg_hoverer_idle)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_hoverer_chase_player, stg::Stg_hoverer_chase_player)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_hoverer_spin_then_release, stg::Stg_hoverer_spin_then_release)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_hoverer_chase_step_nonzero, stg::Stg_hoverer_chase_step_nonzero)
PC_R4_OVL_BIND_PLAIN(st0e, Stg_hoverer_chase_step_zero, stg::Stg_hoverer_chase_step_zero)
