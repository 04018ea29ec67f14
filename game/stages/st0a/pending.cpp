/*
 * Holds a weak St0a_setup_area_locks that runs GAME_PENDING unless a strong definition is linked.
 */
#include "game/stages/st0a/pending.h"

namespace st0a {
[[gnu::weak]] void St0a_setup_area_locks() { GAME_PENDING(); }
}  // namespace st0a
PC_R4_OVL(st0a, St0a_setup_area_locks, PLACEHOLDER)
