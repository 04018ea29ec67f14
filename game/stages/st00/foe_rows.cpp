// Stage overlay 0x00: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/ruin_walker.h"
#include "game/stages/st00/st00.h"

namespace st00 {
i32 Stg_actor_spawn_shot_part_0(Ps1Address record, Ps1Address shot);
// The back-off takes the shot record itself in this overlay's copy.
inline i32 take_shot_and_fire(Ps1Address record) {
  const Ps1Address shot = func_80031518();
  ps1_w32(record + 0x374, shot);
  return shot ? Stg_actor_spawn_shot_part_0(record, shot) : 0;
}
inline constexpr stg::Walker kWalker{0x8011BE9C, &take_shot_and_fire};
}  // namespace st00

namespace st00 {
i32 Stg_actor_spawn_shot_part_0(Ps1Address record, Ps1Address shot) { return stg::Stg_actor_spawn_shot_part_0(record, shot); }
}  // namespace st00
PC_R4_OVL(st00, Stg_actor_spawn_shot_part_0, PLACEHOLDER)
PC_R4_OVL_BIND_REC(st00, Stg_actor_frame_update, stg::Stg_actor_frame_update, st00::kWalker)
PC_R4_OVL_BIND_REC(st00, Stg_actor_setup, stg::Stg_actor_setup, st00::kWalker)
PC_R4_OVL_BIND_REC(st00, Stg_actor_mode_update, stg::Stg_actor_mode_update, st00::kWalker)
PC_R4_OVL_BIND_REC(st00, Stg_actor_take_hit, stg::Stg_actor_take_hit, st00::kWalker)
PC_R4_OVL_BIND_REC(st00, Stg_turn_pick_weighted, stg::Stg_turn_pick_weighted, st00::kWalker)
PC_R4_OVL_BIND_REC(st00, Stg_actor_back_off_and_fire, stg::Stg_actor_back_off_and_fire, st00::kWalker)
PC_R4_OVL_BIND_REC(st00, Stg_actor_hops_back, stg::Stg_actor_hops_back, st00::kWalker)
PC_R4_OVL_BIND_REC(st00, Stg_actor_hops_forward, stg::Stg_actor_hops_forward, st00::kWalker)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor_wait_or_wake, stg::Stg_actor_wait_or_wake)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor_turn_to_player, stg::Stg_actor_turn_to_player)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor_wander_walk, stg::Stg_actor_wander_walk)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor_charge_at_player, stg::Stg_actor_charge_at_player)
PC_R4_OVL_BIND_PLAIN(st00, Stg_bounce_update, stg::Stg_bounce_update)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor_drop_to_floor, stg::Stg_actor_drop_to_floor)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor_approach_pick_attack, stg::Stg_actor_approach_pick_attack)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor_walk_at_player_timed, stg::Stg_actor_walk_at_player_timed)
