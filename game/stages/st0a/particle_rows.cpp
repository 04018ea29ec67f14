// Stage overlay 0x0A: the particle emitter, bound to this overlay's tables.
#include "game/stage/objects/particles.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::ParticleEmitter kParticleEmitter{0x80116574};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, particle_emitter, st0a::kParticleEmitter)
