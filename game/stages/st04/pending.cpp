/*
 * Trapping fallback bodies that let the overlay link; they are weak, so where the toolchain
 * honours that, an ordinary definition of the same routine replaces its trap without a clash.
 */
#include "game/stages/st04/pending.h"

namespace st04 {
[[gnu::weak]] void St04_init_talk_npc(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 St04_select_talk_message() { GAME_PENDING(); }
[[gnu::weak]] i32 St04_dispatch_watcher(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 St04_defer_record_3C0_free_5794(Ps1Address) { GAME_PENDING(); }
}  // namespace st04
namespace st04 {
[[gnu::weak]] i32 St04_defer_record_10C_free_7F60(Ps1Address) { GAME_PENDING(); }
}  // namespace st04
PC_R4_OVL(st04, St04_defer_record_10C_free_7F60, PLACEHOLDER)
