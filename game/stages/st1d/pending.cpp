/*
 * Gives kPatrolAlt's give_up and turn_back hooks weak GAME_PENDING bodies, which an ordinary
 * definition elsewhere overrides at link time.
 */
#include "game/stages/st1d/pending.h"

namespace st1d {
[[gnu::weak]] i32 St1d_actor_move_on_or_turn_at_wall(Ps1Address) { GAME_PENDING(); }
}  // namespace st1d
PC_R4_OVL(st1d, St1d_actor_move_on_or_turn_at_wall, PLACEHOLDER)
namespace st1d {
[[gnu::weak]] i32 St1d_actor_turn_to_f380_then_patrol_walk(Ps1Address) { GAME_PENDING(); }
}  // namespace st1d
PC_R4_OVL(st1d, St1d_actor_turn_to_f380_then_patrol_walk, PLACEHOLDER)
