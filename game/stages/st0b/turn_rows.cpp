// Stage overlay 0x0B: the turning props' phases and the player cue handlers.
#include "game/stage/objects/moving_props.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::TurnProps kTurnProps{.plus_phases = 0x8011C40C, .minus_phases = 0x8011C41C};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, turn_props, st0b::kTurnProps)
