// Stage overlay 0x10: the walker's rows, bound to this overlay's stage data
// block and camera point.
#include "game/stage/town/walker.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::TownWalker kWalker{.modes = 0x80114708, .reach = 0x80114728, .probe = 0x80114734,
                                         .scales = 0x80114740, .camera = 0x80114AA4};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, walker, st10::kWalker)
