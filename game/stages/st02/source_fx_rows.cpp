// Stage overlay 0x02: the sources and children of its flights and ruins.
#include "game/stage/objects/source_effects.h"
#include "game/stages/st02/st02.h"

namespace st02 {
// Binds the shared source-effects family to this overlay. The record gives the addresses of four
// tables (emitter cells, sprite cells, trail colours, subtypes), and the binding below ties the
// family's routines to their places in the overlay.
inline constexpr stg::SourceFx kSourceFx{.emitter_cells = 0x80107AC4, .sprite_cells = 0x80107AD4, .trail_colours = 0x80107AE4,
                                     .fx6_subtypes = 0x80107B04};
}  // namespace st02

// Each at() pairs one routine with its address, so the two must be kept together; the list does
// not run in address order.
PC_R4_OVL_FAMILY(st02, source_fx, st02::kSourceFx,
                 at(StgFx_spawn_attached, 0x801052F4),
                 at(StgFx_init_attached_sprite, 0x80104D30),
                 at(StgFx_step_attached_sprite, 0x80104D88),
                 at(StgFx_init_particle_emitter, 0x80104A4C),
                 at(StgFx_step_particle_emitter, 0x80104AB8),
                 at(StgFx_particle_source_or_radial_child_update, 0x80104CCC),
                 at(StgFx_step_radial_fall, 0x801048C0),
                 at(StgFx_child_step_radial, 0x80104A04),
                 at(StgFx_spawn_sprite_pair, 0x80104FF8),
                 at(StgFx_sprite_pair_source_or_fading_child_update, 0x801051EC),
                 at(StgFx_step_growing_fade, 0x80104F1C),
                 at(StgFx_child_step_growing_fade, 0x80104F9C),
                 at(StgFx_idle_source_or_child_update, 0x80105258),
                 at(StgFx_idle_growing_fade_source, 0x80105250))
