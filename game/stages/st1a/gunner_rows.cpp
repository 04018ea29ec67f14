// Stage overlay 0x1A: the gunner's rows, bound to this overlay's family data
// block.
#include "game/stage/enemies/gunner.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::Gunner kGunner{0x80131F14};
i32 Stg_gunner_fire_shot(Ps1Address record, i32 kind) { return stg::Stg_gunner_fire_shot(record, kind, kGunner); }
}  // namespace st1a
PC_R4_OVL(st1a, Stg_gunner_fire_shot, PLACEHOLDER)

PC_R4_OVL_BIND_REC(st1a, Stg_gunner_run, stg::Stg_gunner_run, st1a::kGunner)
PC_R4_OVL_BIND_REC(st1a, Stg_init_actor_record, stg::Stg_init_actor_record, st1a::kGunner)
PC_R4_OVL_BIND_REC(st1a, Stg_gunner_update, stg::Stg_gunner_update, st1a::kGunner)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_gunner_wander, stg::Stg_gunner_wander)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_gunner_turn_home, stg::Stg_gunner_turn_home)
PC_R4_OVL_BIND_REC(st1a, Stg_gunner_attack_step, stg::Stg_gunner_attack_step, st1a::kGunner)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_gunner_face_player, stg::Stg_gunner_face_player)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_gunner_recover_to_attack, stg::Stg_gunner_recover_to_attack)
PC_R4_OVL_BIND_REC(st1a, Stg_gunner_defeat_bursts, stg::Stg_gunner_defeat_bursts, st1a::kGunner)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_gunner_pick_attack, stg::Stg_gunner_pick_attack)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_gunner_pick_attack_no_volley, stg::Stg_gunner_pick_attack_no_volley)
PC_R4_OVL_BIND_PLAIN(st1a, Stg_gunner_pick_attack_mostly_single, stg::Stg_gunner_pick_attack_mostly_single)
