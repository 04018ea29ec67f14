// Stage overlay 0x1A: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::ZoneWatch kZoneWatch{0x801331B4, 0x8013974C, 0x605};
}  // namespace st1a

PC_R4_OVL_REC(st1a, Stg_watch_init, PLACEHOLDER, stg::Stg_watch_init, st1a::kZoneWatch)
PC_R4_OVL_REC(st1a, Stg_watch_update, PLACEHOLDER, stg::Stg_watch_update, st1a::kZoneWatch)
PC_R4_OVL_REC(st1a, Stg_watch_spawn_list, PLACEHOLDER, stg::Stg_watch_spawn_list, st1a::kZoneWatch)
