// Stage overlay 0x12: the glow emitter and pulses, with this overlay's colour steps.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st12/st12.h"

namespace st12 {
inline constexpr stg::GlowPulse kGlowPulse{.steps = 0x80108B48};
}  // namespace st12

PC_R4_OVL_FAMILY(st12, glow_pulse, st12::kGlowPulse)
