#include "game/stages/st13/pending.h"

namespace st13 {
[[gnu::weak]] i32 Stg_leaper_walk_step(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, Stg_leaper_walk_step, PLACEHOLDER)
namespace st13 {
[[gnu::weak]] i32 Stg_actor_chase_lead_in(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, Stg_actor_chase_lead_in, PLACEHOLDER)
namespace st13 {
[[gnu::weak]] i32 Stg_actor_chase_player(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, Stg_actor_chase_player, PLACEHOLDER)
namespace st13 {
[[gnu::weak]] i32 Stg_actor_idle_until_hit(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, Stg_actor_idle_until_hit, PLACEHOLDER)
namespace st13 {
[[gnu::weak]] i32 Stg_actor_charge_until_anim_end(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, Stg_actor_charge_until_anim_end, PLACEHOLDER)
namespace st13 {
[[gnu::weak]] i32 St13_step_flag_23A_23B_phase_and_spawn_records(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, St13_step_flag_23A_23B_phase_and_spawn_records, PLACEHOLDER)
