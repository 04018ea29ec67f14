// Stage overlay 0x17: the particle emitter, bound to this overlay's tables.
#include "game/stage/objects/particles.h"
#include "game/stages/st17/st17.h"

namespace st17 {
inline constexpr stg::ParticleEmitter kParticleEmitter{0x8011B0AC};
}  // namespace st17

PC_R4_OVL_FAMILY(st17, particle_emitter, st17::kParticleEmitter)
