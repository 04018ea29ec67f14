// Stage overlay 0x08: the walker's rows, bound to this overlay's stage data
// block and camera point.
#include "game/stage/town/walker.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::TownWalker kWalker{.modes = 0x80113B48, .reach = 0x80113B68, .probe = 0x80113B74,
                                         .scales = 0x80113B80, .camera = 0x80118528};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, walker, st08::kWalker)
