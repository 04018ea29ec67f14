// Stage overlay 0x14: the tip-over prop, the switch gate, the answer-opened gate
// and the lift's exit request, and the spinning prop.
#include "game/stage/objects/ruin_props.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::TipOverProp kTipOver{.modes = 0x80115538, .states = 0x80115544};
inline constexpr stg::SwitchGate kSwitchGate{.modes = 0x80115568};
inline constexpr stg::SpinProp kSpin{.scale = 0x801154A0, .effects = 0x801162E0};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, tip_props, st14::kTipOver, skip(Stg_player_contact_idle_after_tip_over))
PC_R4_OVL_FAMILY(st14, ruin_gadgets, st14::kSwitchGate)
PC_R4_OVL_FAMILY(st14, spin_props, st14::kSpin)
