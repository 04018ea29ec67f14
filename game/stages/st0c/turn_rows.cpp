// Stage overlay 0x0C: the turning props' phases and the player cue handlers.
#include "game/stage/objects/moving_props.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::TurnProps kTurnProps{.plus_phases = 0x8010D81C, .minus_phases = 0x8010D82C};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, turn_props, st0c::kTurnProps)
