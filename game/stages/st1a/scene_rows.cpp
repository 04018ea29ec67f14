// Stage overlay 0x1A: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::ZoneWatch kZoneWatch{0x801331B4, 0x8013974C, 0x605};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, zone_spawns, st1a::kZoneWatch)
