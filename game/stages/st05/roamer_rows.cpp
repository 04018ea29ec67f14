// Stage overlay 0x05: the rows of its roamer module, bound to this overlay's
// stage data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Roamer kRoamer{0x80130A44, &st05::Stg_near_actor_run, 0x80138094, 0x801380A0};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, roamer, st05::kRoamer)
