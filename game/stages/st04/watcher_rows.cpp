// Stage overlay 0x04: the watcher's rows, bound to this overlay's state table
// and ReachBox.
#include "game/stage/framework/kind_tables.h"
#include "game/stage/town/watcher.h"
#include "game/stages/st04/st04.h"

namespace st04 {
inline constexpr stg::Watcher kWatcher{0x8010C9B8, 0x8010C9C0};
// The watcher's frame routine: its mode routine by the mode byte.
inline constexpr stg::Pick kWatcherModes{kRecMode, {0x8010C9AC, 1}};
// Scene 9's message form, the watcher's scene.
inline constexpr stg::MessageScene kMessageScene{0x8010BFE8, 0x8010BFD8, -32, -1, 304, 0};
}  // namespace st04

PC_R4_OVL_FAMILY(st04, watcher, st04::kWatcher)
PC_R4_OVL_REC(st04, St04_dispatch_watcher, PLACEHOLDER, stg::Stg_dispatch_state, st04::kWatcherModes)
PC_R4_OVL_REC(st04, St04_step_player_message_scene, PLACEHOLDER, stg::Stg_step_player_message_scene, st04::kMessageScene)
