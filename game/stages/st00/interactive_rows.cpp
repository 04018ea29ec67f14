// Stage overlay 0x00: the chest and the launcher, bound to this overlay's block.
#include "game/stage/objects/interactive.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::InteractiveBlock kInteractive{0x8011C028};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, interactive, st00::kInteractive)
