// Stage overlay 0x10: the homing shot, bound to this overlay's tables.
#include "game/stage/objects/homing_shots.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::HomingShots kHomingShots{.table = 0x80114748};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, homing_shot, st10::kHomingShots)
