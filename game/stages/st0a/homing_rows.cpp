// Stage overlay 0x0A: the homing orb's modes, bound to this overlay's tables.
#include "game/stage/objects/homing_shots.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::HomingOrb kHomingOrb{.values = 0x801163F8,
                                     .hit_masks = 0x80116404,
                                     .ring_expand = &st0a::Stg_ring_rows_emit_expand,
                                     .ring_fade = &st0a::Stg_ring_rows_emit_fade,
                                     .trail_sprites = &st0a::Stg_row_prims_emit,
                                     .dir_to_player = &st0a::Stg_unit_dir_to_player};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, homing_orb, st0a::kHomingOrb)
