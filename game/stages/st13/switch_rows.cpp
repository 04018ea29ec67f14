// Stage overlay 0x13: the hit switch and the gate's set-up and release, bound to
// this overlay's tables.
#include "game/stage/objects/switches.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::HitSwitch kHitSwitch{.modes = 0x80117790,
                                           .states = 0x8011779C,
                                           .companion = {-256, -220, 768},
                                           .gate_variant_at = 0x0C,
                                           .gate_wait = Stg_scene_flag_wait_and_shrink};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, switch_gate, st13::kHitSwitch)
