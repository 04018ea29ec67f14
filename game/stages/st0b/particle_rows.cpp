// Stage overlay 0x0B: the particle emitter and the bursts, bound to this overlay's tables.
#include "game/stage/objects/particles.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::ParticleEmitter kParticleEmitter{0x8011BC60};
inline constexpr stg::Burst kBurst{.sprite_rows = 0x8011BD6C, .quad_rows = 0x8011BE0C, .states = 0x8011BE20};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, particle_emitter, st0b::kParticleEmitter)
PC_R4_OVL_FAMILY(st0b, burst, st0b::kBurst)
