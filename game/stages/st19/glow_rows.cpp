// Stage overlay 0x19: the glow emitter and pulses, with this overlay's colour steps.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::GlowPulse kGlowPulse{.steps = 0x80118308};
}  // namespace st19

PC_R4_OVL_FAMILY(st19, glow_pulse, st19::kGlowPulse)
