// Stage overlay 0x16: the sources and children of its flights and ruins.
#include "game/stage/objects/source_effects.h"
#include "game/stages/st16/st16.h"

namespace st16 {
// Binds the shared source-effect routines to this overlay: four tables go into one constant, and
// the family row below gives each of the fourteen routines its address. The tables lie close
// together, with 16 bytes from emitter to sprite cells and 16 more to the trail colours, so none
// can grow in place.
inline constexpr stg::SourceFx kSourceFx{.emitter_cells = 0x80103C70, .sprite_cells = 0x80103C80, .trail_colours = 0x80103C90,
                                     .fx6_subtypes = 0x80103CB0};
}  // namespace st16

// Each at() pairs a routine with its address by name; the list does not follow address order.
PC_R4_OVL_FAMILY(st16, source_fx, st16::kSourceFx,
                 at(StgFx_spawn_attached, 0x80102CF4),
                 at(StgFx_init_attached_sprite, 0x80102730),
                 at(StgFx_step_attached_sprite, 0x80102788),
                 at(StgFx_init_particle_emitter, 0x8010244C),
                 at(StgFx_step_particle_emitter, 0x801024B8),
                 at(StgFx_particle_source_or_radial_child_update, 0x801026CC),
                 at(StgFx_step_radial_fall, 0x801022C0),
                 at(StgFx_child_step_radial, 0x80102404),
                 at(StgFx_spawn_sprite_pair, 0x801029F8),
                 at(StgFx_sprite_pair_source_or_fading_child_update, 0x80102BEC),
                 at(StgFx_step_growing_fade, 0x8010291C),
                 at(StgFx_child_step_growing_fade, 0x8010299C),
                 at(StgFx_idle_source_or_child_update, 0x80102C58),
                 at(StgFx_idle_growing_fade_source, 0x80102C50))
