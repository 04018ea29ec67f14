// Stage overlay 0x13: the small effect spawners and utility routines it links.
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st13/st13.h"

PC_R4_OVL_PAIR(st13, Stg_fill_position_effect_19, PLACEHOLDER, stg::Stg_fill_position_effect_19)
