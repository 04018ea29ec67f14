// Stage overlay 0x1D: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
inline constexpr stg::ZoneWatch kZoneWatch{0x80114F30, 0x8011A6C8, 0x604};
}  // namespace st1d

PC_R4_OVL_FAMILY(st1d, zone_spawns, st1d::kZoneWatch)
