// Stage overlay 0x1D: the gunner's rows, bound to this overlay's family data
// block.
#include "game/stage/enemies/gunner.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
inline constexpr stg::Gunner kGunner{0x80114DC0};
i32 Stg_gunner_fire_shot(Ps1Address record, i32 kind) { return stg::Stg_gunner_fire_shot(record, kind, kGunner); }
}  // namespace st1d
PC_R4_OVL(st1d, Stg_gunner_fire_shot, PLACEHOLDER)

PC_R4_OVL_BIND_REC(st1d, Stg_gunner_run, stg::Stg_gunner_run, st1d::kGunner)
PC_R4_OVL_BIND_REC(st1d, Stg_init_actor_record, stg::Stg_init_actor_record, st1d::kGunner)
PC_R4_OVL_BIND_REC(st1d, Stg_gunner_update, stg::Stg_gunner_update, st1d::kGunner)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_gunner_wander, stg::Stg_gunner_wander)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_gunner_turn_home, stg::Stg_gunner_turn_home)
PC_R4_OVL_BIND_REC(st1d, Stg_gunner_attack_step, stg::Stg_gunner_attack_step, st1d::kGunner)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_gunner_face_player, stg::Stg_gunner_face_player)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_gunner_recover_to_attack, stg::Stg_gunner_recover_to_attack)
PC_R4_OVL_BIND_REC(st1d, Stg_gunner_defeat_bursts, stg::Stg_gunner_defeat_bursts, st1d::kGunner)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_gunner_pick_attack, stg::Stg_gunner_pick_attack)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_gunner_pick_attack_no_volley, stg::Stg_gunner_pick_attack_no_volley)
PC_R4_OVL_BIND_PLAIN(st1d, Stg_gunner_pick_attack_mostly_single, stg::Stg_gunner_pick_attack_mostly_single)
