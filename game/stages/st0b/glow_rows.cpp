// Stage overlay 0x0b: the glow emitter and pulses, with this overlay's colour steps.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::GlowPulse kGlowPulse{.steps = 0x8011BC7C};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, glow_pulse, st0b::kGlowPulse)
