// Stage overlay 0x0B: the homing shot and the homing orb's modes, bound to this overlay's tables.
#include "game/stage/objects/homing_shots.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::HomingShots kHomingShots{.table = 0x8011B4BC};
inline constexpr stg::HomingOrb kHomingOrb{.values = 0x8011B640,
                                     .hit_masks = 0x8011B64C,
                                     .ring_expand = &st0b::Stg_ring_rows_emit_expand,
                                     .ring_fade = &st0b::Stg_ring_rows_emit_fade,
                                     .trail_sprites = &st0b::Stg_row_prims_emit,
                                     .dir_to_player = &st0b::Stg_unit_dir_to_player};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, homing_shot, st0b::kHomingShots)
PC_R4_OVL_FAMILY(st0b, homing_orb, st0b::kHomingOrb)
