#include "game/stages/st14/pending.h"

namespace st14 {
[[gnu::weak]] i32 St14_dispatch_enemy_shot(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_dispatch_enemy_shot, 0x80110934)
namespace st14 {
[[gnu::weak]] i32 St14_dispatch_entry_object(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_dispatch_entry_object, 0x80101EF0)
namespace st14 {
[[gnu::weak]] i32 St14_dispatch_burst_object(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_dispatch_burst_object, PLACEHOLDER)
namespace st14 {
[[gnu::weak]] i32 St14_dispatch_burst_object_b(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_dispatch_burst_object_b, PLACEHOLDER)
namespace st14 {
[[gnu::weak]] i32 St14_call_stale_tail_at_square_offsets(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_call_stale_tail_at_square_offsets, 0x80102F6C)
