// Stage overlay 0x02: the particle emitter, bound to this overlay's tables.
#include "game/stage/objects/particles.h"
#include "game/stages/st02/st02.h"

namespace st02 {
inline constexpr stg::ParticleEmitter kParticleEmitter{0x80107AB8};
}  // namespace st02

PC_R4_OVL_FAMILY(st02, particle_emitter, st02::kParticleEmitter)
