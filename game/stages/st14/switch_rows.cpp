// Stage overlay 0x14: the hit switch and the gate's set-up and release, bound to
// this overlay's tables.
#include "game/stage/objects/switches.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::HitSwitch kHitSwitch{.modes = 0x80115550,
                                           .states = 0x8011555C,
                                           .companion = {-256, -220, 768},
                                           .gate_variant_at = 0x0C,
                                           .gate_wait = Stg_scene_flag_wait_and_shrink};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, switch_gate, st14::kHitSwitch, skip(Stg_hit_switch_idle_unpressed))

namespace st14 {
// The switch's state 0 in this overlay: nothing, as the shared one.
i32 St14_idle_hit_switch_phase_0(Ps1Address) { return 0; }
}  // namespace st14
PC_R4_OVL(st14, St14_idle_hit_switch_phase_0, 0x80103808)
