// Stage overlay 0x09: the two-child arena foe's rows, bound to this
// overlay's data.
#include "game/stage/enemies/arena_foe.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::ArenaFoeDataBlock kArenaFoe{0x8011E154};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, arena_foe, st09::kArenaFoe)
