#include "game/stages/st1a/pending.h"

namespace st1a {
[[gnu::weak]] void MainGate_set_effect_variant_matrix(Ps1Address) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, MainGate_set_effect_variant_matrix, 0x80127F3C)
namespace st1a {
[[gnu::weak]] i32 MainGate_spawn_kind_13_actor() { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, MainGate_spawn_kind_13_actor, 0x8011BC80)
namespace st1a {
[[gnu::weak]] Ps1Address MainGate_spawn_kind_16_hud_actor() { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, MainGate_spawn_kind_16_hud_actor, 0x8011F27C)
namespace st1a {
[[gnu::weak]] i32 St1a_pos_in_octagon_inner(Ps1Address) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, St1a_pos_in_octagon_inner, 0x8011E9E8)
