#include "game/stages/st10/pending.h"


namespace st10 {
[[gnu::weak]] i32 St10_dispatch_watcher(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 St10_defer_record_3C0_free_5068(Ps1Address) { GAME_PENDING(); }
}  // namespace st10
