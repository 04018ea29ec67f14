// Stage overlay 0x03: the particle emitter, bound to this overlay's tables.
#include "game/stage/objects/particles.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::ParticleEmitter kParticleEmitter{0x801171D8};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, particle_emitter, st03::kParticleEmitter)
