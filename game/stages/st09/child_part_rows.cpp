// Stage overlay 0x09: the arena foe's limb module, bound to this overlay's data
// block and work areas.
#include "game/stage/enemies/child_parts.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::ChildPartDataBlock kChildParts{0x8011E2D8, 0x8011E988, 0x8011E990, 0x8011E9A0, 0x8011E9A8};
}  // namespace st09

PC_R4_OVL_BIND_REC(st09, Stg_child_actor_run, stg::Stg_child_actor_run, st09::kChildParts)
PC_R4_OVL_BIND_REC(st09, Stg_child_actor_init, stg::Stg_child_actor_init, st09::kChildParts)
PC_R4_OVL_BIND_REC(st09, Stg_child_actor_step, stg::Stg_child_actor_step, st09::kChildParts)
PC_R4_OVL_BIND_REC(st09, Stg_jump_toward_player_step, stg::Stg_jump_toward_player_step, st09::kChildParts)
PC_R4_OVL_BIND_REC(st09, Stg_child_dash_and_return, stg::Stg_child_dash_and_return, st09::kChildParts)
PC_R4_OVL_BIND_PLAIN(st09, Stg_child_rise_and_detach, stg::Stg_child_rise_and_detach)
PC_R4_OVL_BIND_PLAIN(st09, Stg_child_stretch_y, stg::Stg_child_stretch_y)
PC_R4_OVL_BIND_PLAIN(st09, Stg_child_take_hit, stg::Stg_child_take_hit)
