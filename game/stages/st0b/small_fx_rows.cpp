// Stage overlay 0x0B: the small effect spawners and utility routines it links.
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st0b/st0b.h"

PC_R4_OVL_REC(st0b, Stg_fx_spawn_kind5_at_pos, PLACEHOLDER, stg::Stg_fx_spawn_kind5_at_pos)
PC_R4_OVL_PAIR(st0b, Stg_fill_position_effect_19, PLACEHOLDER, stg::Stg_fill_position_effect_19)
PC_R4_OVL_REC(st0b, Stg_emit_lake_actor_effect, PLACEHOLDER, stg::Stg_emit_lake_actor_effect)
PC_R4_OVL_REC(st0b, Stg_emit_lake_scene_effect_pair, PLACEHOLDER, stg::Stg_emit_lake_scene_effect_pair)
