// Stage overlay 0x00: the glow emitter and pulses, with this overlay's colour steps.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::GlowPulse kGlowPulse{.steps = 0x8011CDF0};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, glow_pulse, st00::kGlowPulse)
