// Stage overlay 0x0E: the tip-over prop, the switch gate, the answer-opened gate
// and the lift's exit request, and the spinning prop.
#include "game/stage/objects/ruin_props.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::TipOverProp kTipOver{.modes = 0x8011065C, .states = 0x80110668};
inline constexpr stg::SwitchGate kSwitchGate{.modes = 0x8011068C};
inline constexpr stg::SpinProp kSpin{.scale = 0x801105C4, .effects = 0x80110D58};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, tip_props, st0e::kTipOver)
PC_R4_OVL_FAMILY(st0e, ruin_gadgets, st0e::kSwitchGate)
PC_R4_OVL_FAMILY(st0e, spin_props, st0e::kSpin)
