// Stage overlay 0x0C: the turning props and the in-stage entry request.
#include "game/stage/objects/lake_props.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::TurnZProps kTurnZ{.steps = 0x8010D83C};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, turn_z_props, st0c::kTurnZ)
