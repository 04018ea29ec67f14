// Stage overlay 0x14: the small effect spawners and utility routines it links.
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st14/st14.h"

PC_R4_OVL_REC(st14, Stg_fx_spawn_kind5_at_point, PLACEHOLDER, stg::Stg_fx_spawn_kind5_at_point)
PC_R4_OVL_PAIR(st14, Stg_fill_position_effect_19, PLACEHOLDER, stg::Stg_fill_position_effect_19)
