// Stage overlay 0x1A: the chest and the launcher, bound to this overlay's block.
#include "game/stage/objects/interactive.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::InteractiveBlock kInteractive{0x80131E18};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, interactive, st1a::kInteractive)
