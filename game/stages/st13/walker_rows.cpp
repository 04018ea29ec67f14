// Stage overlay 0x13: the walker's rows, bound to this overlay's stage data
// block and camera point.
#include "game/stage/town/walker.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::TownWalker kWalker{.modes = 0x80118590, .reach = 0x801185B0, .probe = 0x801185BC,
                                         .scales = 0x801185C8, .camera = 0x80118D1C};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, walker, st13::kWalker)
