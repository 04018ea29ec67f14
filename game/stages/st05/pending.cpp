#include "game/stages/st05/pending.h"

namespace st05 {
[[gnu::weak]] i32 St05_defer_record_10C_free_2C34(Ps1Address) { GAME_PENDING(); }
}  // namespace st05
PC_R4_OVL(st05, St05_defer_record_10C_free_2C34, PLACEHOLDER)
