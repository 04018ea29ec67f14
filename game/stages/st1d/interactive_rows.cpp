// Stage overlay 0x1D: the chest and the launcher, bound to this overlay's block.
#include "game/stage/objects/interactive.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
inline constexpr stg::InteractiveBlock kInteractive{0x801155CC};
}  // namespace st1d

PC_R4_OVL_FAMILY(st1d, interactive, st1d::kInteractive)
