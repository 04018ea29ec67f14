#include "game/stages/st03/pending.h"

namespace st03 {
[[gnu::weak]] void Stg_setup_area_locks() { GAME_PENDING(); }
}  // namespace st03
PC_R4_OVL(st03, Stg_setup_area_locks, PLACEHOLDER)
