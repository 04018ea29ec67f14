// Stage overlay 0x03: the rows of its roamer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::Roamer kRoamer{0x80116864, nullptr, 0, 0};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, roamer, st03::kRoamer)
