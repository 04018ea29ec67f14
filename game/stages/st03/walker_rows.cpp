// Stage overlay 0x03: the walker's rows, bound to this overlay's stage data
// block and camera point.
#include "game/stage/town/walker.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::TownWalker kWalker{.modes = 0x80117198, .reach = 0x801171B8, .probe = 0x801171C4,
                                         .scales = 0x801171D0, .camera = 0x8011CAF8};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, walker, st03::kWalker)
