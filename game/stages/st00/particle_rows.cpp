// Stage overlay 0x00: the particle emitter, bound to this overlay's tables.
#include "game/stage/objects/particles.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::ParticleEmitter kParticleEmitter{0x8011CD54};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, particle_emitter, st00::kParticleEmitter)
