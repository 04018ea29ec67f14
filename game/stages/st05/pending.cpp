#include "game/stages/st05/pending.h"

namespace st05 {
[[gnu::weak]] void St05_apply_chapter_lock_rows() { GAME_PENDING(); }
}  // namespace st05
PC_R4_OVL(st05, St05_apply_chapter_lock_rows, PLACEHOLDER)
