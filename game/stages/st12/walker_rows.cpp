// Stage overlay 0x12: the walker's rows, bound to this overlay's stage data
// block and camera point.
#include "game/stage/town/walker.h"
#include "game/stages/st12/st12.h"

namespace st12 {
inline constexpr stg::TownWalker kWalker{.modes = 0x801093B4, .reach = 0x801093D4, .probe = 0x801093E0,
                                         .scales = 0x801093EC, .camera = 0x8010E56C};
}  // namespace st12

PC_R4_OVL_FAMILY(st12, walker, st12::kWalker)
