// Stage overlay 0x00: the sources and children of its flights and ruins and the source-or-child dispatchers.
#include "game/stage/objects/source_effects.h"
#include "game/stages/st00/st00.h"

namespace st00 {
// Supplies the addresses that let shared effect code run with this overlay's own data. The family
// row binds a set of source, child and sprite-pair routines to one constant, kSourceFx, and lists
// the overlay address of each. Four further rows bind a single shared dispatcher four times, and
// they differ in the pair of tables they hand it.
inline constexpr stg::SourceFx kSourceFx{.emitter_cells = 0x8011CE10, .sprite_cells = 0x8011CE20, .trail_colours = 0x8011CE30,
                                     .fx6_subtypes = 0x8011CE50};
// Sources and children are separate tables, so both addresses must be given: here the children lie
// 8 bytes before the sources.
inline constexpr stg::SourceOrChild kSourceOrChildA{.sources = 0x8011CD68, .children = 0x8011CD60, .form = 0};
inline constexpr stg::SourceOrChild kSourceOrChildB{.sources = 0x8011CD9C, .children = 0x8011CD94, .form = 0};
// The order is reversed in this pair: the children start 4 bytes after the sources, so one address
// cannot be worked out from the other by a fixed distance.
inline constexpr stg::SourceOrChild kSourceOrChildC{.sources = 0x8011CDC0, .children = 0x8011CDC4, .form = 0};
inline constexpr stg::SourceOrChild kSourceOrChildD{.sources = 0x8011CDE8, .children = 0x8011CDE0, .form = 0};
}  // namespace st00

// The routines named here share kSourceFx, so a changed address in it reaches the whole family.
PC_R4_OVL_FAMILY(st00, source_fx, st00::kSourceFx,
                 at(StgFx_spawn_attached, 0x801185BC),
                 at(StgFx_init_attached_sprite, 0x80117FF8),
                 at(StgFx_step_attached_sprite, 0x80118050),
                 at(StgFx_init_particle_emitter, 0x80117D14),
                 at(StgFx_step_particle_emitter, 0x80117D80),
                 at(StgFx_particle_source_or_radial_child_update, 0x80117F94),
                 at(StgFx_step_radial_fall, 0x80117B88),
                 at(StgFx_child_step_radial, 0x80117CCC),
                 at(StgFx_spawn_sprite_pair, 0x801182C0),
                 at(StgFx_sprite_pair_source_or_fading_child_update, 0x801184B4),
                 at(StgFx_step_growing_fade, 0x801181E4),
                 at(StgFx_child_step_growing_fade, 0x80118264),
                 at(StgFx_idle_source_or_child_update, 0x80118520),
                 at(StgFx_idle_growing_fade_source, 0x80118518))
PC_R4_OVL_REC(st00, StgFx_dispatch_source_or_child_a, 0x80116E68, stg::StgFx_dispatch_source_or_child, st00::kSourceOrChildA)
PC_R4_OVL_REC(st00, StgFx_dispatch_source_or_child_b, 0x801172FC, stg::StgFx_dispatch_source_or_child, st00::kSourceOrChildB)
PC_R4_OVL_REC(st00, StgFx_dispatch_source_or_child_c, 0x80117558, stg::StgFx_dispatch_source_or_child, st00::kSourceOrChildC)
PC_R4_OVL_REC(st00, StgFx_dispatch_source_or_child_d, 0x80117904, stg::StgFx_dispatch_source_or_child, st00::kSourceOrChildD)
