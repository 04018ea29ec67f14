// Stage overlay 0x1B: the walker's rows, bound to this overlay's stage data
// block and camera point.
#include "game/stage/town/walker.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::TownWalker kWalker{.modes = 0x8010E7E0, .reach = 0x8010E800, .probe = 0x8010E80C,
                                         .scales = 0x8010E818, .camera = 0x80113E84};
}  // namespace st1b

PC_R4_OVL_FAMILY(st1b, walker, st1b::kWalker)
