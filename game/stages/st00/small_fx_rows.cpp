// Stage overlay 0x00: the small effect spawners and utility routines it links.
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::JitteredSprites kJitteredSprites{0x8011CDA8};
}  // namespace st00

PC_R4_OVL_PAIR(st00, Stg_fill_position_effect_19, PLACEHOLDER, stg::Stg_fill_position_effect_19)
PC_R4_OVL_REC(st00, Stg_fx_countdown_next, PLACEHOLDER, stg::Stg_fx_countdown_next)
PC_R4_OVL_REC(st00, Stg_emit_jittered_sprites, PLACEHOLDER, stg::Stg_emit_jittered_sprites, st00::kJitteredSprites)
