// Stage overlay 0x00: the heavy ruin foe's rows, bound to this overlay's data.
#include "game/stage/enemies/heavy_foe.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::HeavyFoeDataBlock kHeavyFoe{0x8011C178, 0x80122458};
}  // namespace st00

PC_R4_OVL_BIND_REC(st00, Stg_actor4e0_frame_update, stg::Stg_actor4e0_frame_update, st00::kHeavyFoe)
PC_R4_OVL_BIND_REC(st00, Stg_actor4e0_init, stg::Stg_actor4e0_init, st00::kHeavyFoe)
PC_R4_OVL_BIND_REC(st00, Stg_actor4e0_step, stg::Stg_actor4e0_step, st00::kHeavyFoe)
PC_R4_OVL_BIND_REC(st00, Stg_actor4e0_pick_wander, stg::Stg_actor4e0_pick_wander, st00::kHeavyFoe)
PC_R4_OVL_BIND_REC(st00, Stg_actor4e0_return_to_area, stg::Stg_actor4e0_return_to_area, st00::kHeavyFoe)
PC_R4_OVL_BIND_PLAIN(st00, Stg_take_hit_stagger_or_defeat, stg::Stg_take_hit_stagger_or_defeat)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_wait_for_flag, stg::Stg_actor4e0_wait_for_flag)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_look_around, stg::Stg_actor4e0_look_around)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_wander, stg::Stg_actor4e0_wander)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_chase_player, stg::Stg_actor4e0_chase_player)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_drop_and_land, stg::Stg_actor4e0_drop_and_land)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_jump_up_and_land, stg::Stg_actor4e0_jump_up_and_land)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_hit_stagger, stg::Stg_actor4e0_hit_stagger)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_hit_knock_up, stg::Stg_actor4e0_hit_knock_up)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_hit_bounce, stg::Stg_actor4e0_hit_bounce)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_turn_to_player, stg::Stg_actor4e0_turn_to_player)
PC_R4_OVL_BIND_PLAIN(st00, Stg_actor4e0_hop_to_player, stg::Stg_actor4e0_hop_to_player)
