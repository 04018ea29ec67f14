// Stage overlay 0x08: the small effect spawners and utility routines it links.
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st08/st08.h"

PC_R4_OVL_PAIR(st08, Stg_fx_matrix_build, PLACEHOLDER, stg::Stg_fx_matrix_build)
