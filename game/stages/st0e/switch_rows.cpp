// Stage overlay 0x0E: the hit switch and the gate's set-up and release, bound to
// this overlay's tables.
#include "game/stage/objects/switches.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::HitSwitch kHitSwitch{.modes = 0x80110674,
                                           .states = 0x80110680,
                                           .companion = {1278, -598, 2816},
                                           .gate_variant_at = kRecSubtype,
                                           .gate_wait = Stg_scene_flag_wait_and_shrink};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, switch_gate, st0e::kHitSwitch)
