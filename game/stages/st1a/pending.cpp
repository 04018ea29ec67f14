#include "game/stages/st1a/pending.h"

namespace st1a {
[[gnu::weak]] i32 Stg_actor_chase_lead_in(Ps1Address) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, Stg_actor_chase_lead_in, PLACEHOLDER)
namespace st1a {
[[gnu::weak]] i32 Stg_actor_chase_player(Ps1Address) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, Stg_actor_chase_player, PLACEHOLDER)
namespace st1a {
[[gnu::weak]] i32 Stg_actor_idle_until_hit(Ps1Address) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, Stg_actor_idle_until_hit, PLACEHOLDER)
namespace st1a {
[[gnu::weak]] i32 Stg_actor_charge_until_anim_end(Ps1Address) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, Stg_actor_charge_until_anim_end, PLACEHOLDER)
namespace st1a {
[[gnu::weak]] void MainGate_set_effect_variant_matrix(Ps1Address) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, MainGate_set_effect_variant_matrix, PLACEHOLDER)
