// Stage overlay 0x06: the homing shot, bound to this overlay's tables.
#include "game/stage/objects/homing_shots.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::HomingShots kHomingShots{.table = 0x8012B0D8};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, homing_shot, st06::kHomingShots)
