#include "game/stages/st05/pending.h"

namespace st05 {
[[gnu::weak]] void St05_apply_chapter_lock_rows() { GAME_PENDING(); }
[[gnu::weak]] i32 St05_defer_record_10C_free_2C34(Ps1Address) { GAME_PENDING(); }
}  // namespace st05
PC_R4_OVL(st05, St05_apply_chapter_lock_rows, PLACEHOLDER)
PC_R4_OVL(st05, St05_defer_record_10C_free_2C34, PLACEHOLDER)
