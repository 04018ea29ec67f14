// Stage overlay 0x04: the watcher's rows, bound to this overlay's state table
// and ReachBox.
#include "game/stage/town/watcher.h"
#include "game/stages/st04/st04.h"

namespace st04 {
inline constexpr stg::Watcher kWatcher{0x8010C9B8, 0x8010C9C0};
}  // namespace st04

PC_R4_OVL_FAMILY(st04, watcher, st04::kWatcher)
