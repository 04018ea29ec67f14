// Stage overlay 0x17: the homing shot and the homing orb's modes, bound to this overlay's tables.
#include "game/stage/objects/homing_shots.h"
#include "game/stages/st17/st17.h"

namespace st17 {
inline constexpr stg::HomingShots kHomingShots{.table = 0x8011BF8C};
inline constexpr stg::HomingOrb kHomingOrb{.values = 0x8011C110,
                                     .hit_masks = 0x8011C11C,
                                     .ring_expand = &st17::Stg_ring_rows_emit_expand,
                                     .ring_fade = &st17::Stg_ring_rows_emit_fade,
                                     .trail_sprites = &st17::Stg_row_prims_emit,
                                     .dir_to_player = &st17::Stg_unit_dir_to_player};
}  // namespace st17

PC_R4_OVL_FAMILY(st17, homing_shot, st17::kHomingShots)
PC_R4_OVL_FAMILY(st17, homing_orb, st17::kHomingOrb)
