// Stage overlay 0x00: the two-child arena foe's rows, bound to this
// overlay's data.
#include "game/stage/enemies/arena_foe.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::ArenaFoeDataBlock kArenaFoe{0x8011C054};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, arena_foe, st00::kArenaFoe)
