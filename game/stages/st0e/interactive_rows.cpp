// Stage overlay 0x0E: the chest and the launcher, bound to this overlay's block.
#include "game/stage/objects/interactive.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::InteractiveBlock kInteractive{0x8011029C};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, interactive, st0e::kInteractive)
