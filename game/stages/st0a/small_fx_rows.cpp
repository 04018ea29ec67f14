// Stage overlay 0x0A: the small effect spawners and utility routines it links.
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st0a/st0a.h"

PC_R4_OVL_PAIR(st0a, Stg_fill_position_effect_19, PLACEHOLDER, stg::Stg_fill_position_effect_19)
