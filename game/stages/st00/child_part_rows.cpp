// Stage overlay 0x00: the arena foe's limb module, bound to this overlay's data
// block and work areas.
#include "game/stage/enemies/child_parts.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::ChildPartDataBlock kChildParts{0x8011C860, 0x801224AC, 0x801224B4, 0x801224C4, 0x801224CC};
}  // namespace st00

PC_R4_OVL_BIND_REC(st00, Stg_child_actor_run, stg::Stg_child_actor_run, st00::kChildParts)
PC_R4_OVL_BIND_REC(st00, Stg_child_actor_init, stg::Stg_child_actor_init, st00::kChildParts)
PC_R4_OVL_BIND_REC(st00, Stg_child_actor_step, stg::Stg_child_actor_step, st00::kChildParts)
PC_R4_OVL_BIND_REC(st00, Stg_jump_toward_player_step, stg::Stg_jump_toward_player_step, st00::kChildParts)
PC_R4_OVL_BIND_REC(st00, Stg_child_dash_and_return, stg::Stg_child_dash_and_return, st00::kChildParts)
PC_R4_OVL_BIND_PLAIN(st00, Stg_child_rise_and_detach, stg::Stg_child_rise_and_detach)
PC_R4_OVL_BIND_PLAIN(st00, Stg_child_stretch_y, stg::Stg_child_stretch_y)
PC_R4_OVL_BIND_PLAIN(st00, Stg_child_take_hit, stg::Stg_child_take_hit)
