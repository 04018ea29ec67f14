#include "game/stages/st04/pending.h"

namespace st04 {
[[gnu::weak]] void St04_setup_area_locks() { GAME_PENDING(); }
}  // namespace st04
PC_R4_OVL(st04, St04_setup_area_locks, PLACEHOLDER)
