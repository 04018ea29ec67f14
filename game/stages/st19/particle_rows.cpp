// Stage overlay 0x19: the particle emitter, bound to this overlay's tables.
#include "game/stage/objects/particles.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::ParticleEmitter kParticleEmitter{0x801182EC};
}  // namespace st19

PC_R4_OVL_FAMILY(st19, particle_emitter, st19::kParticleEmitter,
                 at(Stg_particle_emitter_spawn_warmed, 0x8010E99C))
