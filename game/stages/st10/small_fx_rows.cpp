// Stage overlay 0x10: the small effect spawners and utility routines it links.
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st10/st10.h"

PC_R4_OVL_REC(st10, Stg_fx_spawn_kind5_at_pos, PLACEHOLDER, stg::Stg_fx_spawn_kind5_at_pos)
PC_R4_OVL_REC(st10, Stg_emit_olbar_timed_effect, PLACEHOLDER, stg::Stg_emit_olbar_timed_effect)
