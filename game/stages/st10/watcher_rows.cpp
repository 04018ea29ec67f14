// Stage overlay 0x10: the watcher's rows, bound to this overlay's state table
// and ReachBox.
#include "game/stage/town/watcher.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::Watcher kWatcher{0x80114668, 0x80114670};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, watcher, st10::kWatcher)
