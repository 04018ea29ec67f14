// Stage overlay 0x1A: the rows of its hoverer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hoverer.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::Hoverer kHoverer{0x801330AC};
}  // namespace st1a

PC_R4_OVL_BIND_REC(st1a, Stg_hoverer_run, stg::Stg_hoverer_run, st1a::kHoverer)
PC_R4_OVL_BIND_REC(st1a, Stg_hoverer_init, stg::Stg_hoverer_init, st1a::kHoverer)
PC_R4_OVL_BIND_REC(st1a, Stg_hoverer_step, stg::Stg_hoverer_step, st1a::kHoverer)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_hoverer_idle, stg::Stg_hoverer_idle)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_hoverer_chase_player, stg::Stg_hoverer_chase_player)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_hoverer_spin_then_release, stg::Stg_hoverer_spin_then_release)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_hoverer_chase_step_nonzero, stg::Stg_hoverer_chase_step_nonzero)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_hoverer_chase_step_zero, stg::Stg_hoverer_chase_step_zero)
