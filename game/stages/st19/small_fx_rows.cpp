// Stage overlay 0x19: the small effect spawners and utility routines it links.
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st19/st19.h"

PC_R4_OVL_REC(st19, Stg_fx_spawn_kind5_at_pos, PLACEHOLDER, stg::Stg_fx_spawn_kind5_at_pos)
