// Stage overlay 0x10: the watcher's rows, bound to this overlay's state table
// and ReachBox.
#include "game/stage/framework/kind_tables.h"
#include "game/stage/town/watcher.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::Watcher kWatcher{0x80114668, 0x80114670};
// The watcher's frame routine: its mode routine by the mode byte.
inline constexpr stg::Pick kWatcherModes{kRecMode, {0x8011465C, 1}};
// Scene 29 here: the watcher's message scene on the plateau.
inline constexpr stg::MessageScene kMessageScene{0x8011014C, 0x8011013C, -256, -1, -291, 2048};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, watcher, st10::kWatcher)
PC_R4_OVL_REC(st10, St10_dispatch_watcher, PLACEHOLDER, stg::Stg_dispatch_state, st10::kWatcherModes)
PC_R4_OVL_REC(st10, St10_step_message_scene_player_cues, PLACEHOLDER, stg::Stg_step_player_message_scene, st10::kMessageScene)
