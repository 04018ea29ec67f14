#include "game/stages/st08/pending.h"

namespace st08 {
[[gnu::weak]] void St08_setup_area_locks() { GAME_PENDING(); }
}  // namespace st08
PC_R4_OVL(st08, St08_setup_area_locks, PLACEHOLDER)
