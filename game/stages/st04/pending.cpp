#include "game/stages/st04/pending.h"

namespace st04 {
[[gnu::weak]] i32 Stg_spawn_list_by_index(i32) { GAME_PENDING(); }
}  // namespace st04
PC_R4_OVL(st04, Stg_spawn_list_by_index, PLACEHOLDER)
namespace st04 {
[[gnu::weak]] void St04_setup_area_locks() { GAME_PENDING(); }
}  // namespace st04
PC_R4_OVL(st04, St04_setup_area_locks, PLACEHOLDER)
