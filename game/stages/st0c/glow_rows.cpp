// Stage overlay 0x0c: the glow emitter and pulses, with this overlay's colour steps.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::GlowPulse kGlowPulse{.steps = 0x8010D7E8};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, glow_pulse, st0c::kGlowPulse)
