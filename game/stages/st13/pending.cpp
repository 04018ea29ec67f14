#include "game/stages/st13/pending.h"

namespace st13 {
[[gnu::weak]] i32 St13_step_flag_23A_23B_phase_and_spawn_records(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, St13_step_flag_23A_23B_phase_and_spawn_records, PLACEHOLDER)
namespace st13 {
[[gnu::weak]] i32 St13_dispatch_five_tile_animation(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, St13_dispatch_five_tile_animation, 0x80114620)
namespace st13 {
[[gnu::weak]] i32 St13_dispatch_entry_object(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, St13_dispatch_entry_object, 0x80105A20)
namespace st13 {
[[gnu::weak]] i32 St13_dispatch_burst_object(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, St13_dispatch_burst_object, PLACEHOLDER)
namespace st13 {
[[gnu::weak]] i32 St13_dispatch_burst_object_b(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, St13_dispatch_burst_object_b, PLACEHOLDER)
namespace st13 {
[[gnu::weak]] i32 St13_call_stale_tail_at_square_offsets(Ps1Address) { GAME_PENDING(); }
}  // namespace st13
PC_R4_OVL(st13, St13_call_stale_tail_at_square_offsets, PLACEHOLDER)
