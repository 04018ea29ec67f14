// Stage overlay 0x14: the chest and the launcher, bound to this overlay's block.
#include "game/stage/objects/interactive.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::InteractiveBlock kInteractive{0x80115AFC};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, interactive, st14::kInteractive)
