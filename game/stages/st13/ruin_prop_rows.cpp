// Stage overlay 0x13: the tip-over prop, the switch gate, the answer-opened gate
// and the lift's exit request.
#include "game/stage/objects/ruin_props.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::TipOverProp kTipOver{.modes = 0x80117778, .states = 0x80117784};
inline constexpr stg::SwitchGate kSwitchGate{.modes = 0x801177A8};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, tip_props, st13::kTipOver)
PC_R4_OVL_FAMILY(st13, ruin_gadgets, st13::kSwitchGate)
