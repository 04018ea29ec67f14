// Stage overlay 0x19: the homing shot and the homing orb's modes, bound to this overlay's tables.
#include "game/stage/objects/homing_shots.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::HomingShots kHomingShots{.table = 0x80117EF8};
inline constexpr stg::HomingOrb kHomingOrb{.values = 0x8011807C,
                                     .hit_masks = 0x80118088,
                                     .ring_expand = &st19::Stg_ring_rows_emit_expand,
                                     .ring_fade = &st19::Stg_ring_rows_emit_fade,
                                     .trail_sprites = &st19::Stg_row_prims_emit,
                                     .dir_to_player = &st19::Stg_unit_dir_to_player};
}  // namespace st19

PC_R4_OVL_FAMILY(st19, homing_shot, st19::kHomingShots)
PC_R4_OVL_FAMILY(st19, homing_orb, st19::kHomingOrb)
