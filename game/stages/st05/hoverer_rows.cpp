// Stage overlay 0x05: the rows of its hoverer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hoverer.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Hoverer kHoverer{0x8013227C};
}  // namespace st05

PC_R4_OVL_BIND_REC(st05, Stg_hoverer_run, stg::Stg_hoverer_run, st05::kHoverer)
PC_R4_OVL_BIND_REC(st05, Stg_hoverer_init, stg::Stg_hoverer_init, st05::kHoverer)
PC_R4_OVL_BIND_REC(st05, Stg_hoverer_step, stg::Stg_hoverer_step, st05::kHoverer)
PC_R4_OVL_BIND_PLAIN(st05, Stg_hoverer_idle, stg::Stg_hoverer_idle)
PC_R4_OVL_BIND_PLAIN(st05, Stg_hoverer_chase_player, stg::Stg_hoverer_chase_player)
PC_R4_OVL_BIND_PLAIN(st05, Stg_hoverer_spin_then_release, stg::Stg_hoverer_spin_then_release)
PC_R4_OVL_BIND_PLAIN(st05, Stg_hoverer_chase_step_nonzero, stg::Stg_hoverer_chase_step_nonzero)
PC_R4_OVL_BIND_PLAIN(st05, Stg_hoverer_chase_step_zero, stg::Stg_hoverer_chase_step_zero)
