// Stage overlay 0x00: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::ZoneWatch kZoneWatch{0x8011C898, 0x801224DC, 0x630};
}  // namespace st00

PC_R4_OVL_BIND_REC(st00, Stg_watch_init, stg::Stg_watch_init, st00::kZoneWatch)
PC_R4_OVL_BIND_REC(st00, Stg_watch_update, stg::Stg_watch_update, st00::kZoneWatch)
PC_R4_OVL_BIND_REC(st00, Stg_watch_spawn_list, stg::Stg_watch_spawn_list, st00::kZoneWatch)
PC_R4_OVL_BIND_PLAIN(st00, Stg_run_row_handler, stg::Stg_run_row_handler)
