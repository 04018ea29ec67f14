// Stage overlay 0x09: the chest and the launcher, bound to this overlay's block.
#include "game/stage/objects/interactive.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::InteractiveBlock kInteractive{0x8011DFC4};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, interactive, st09::kInteractive)
