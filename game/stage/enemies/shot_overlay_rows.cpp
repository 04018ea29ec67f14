// Shot overlay 02's copies of the aimed-shot module's sphere and effect routines.
#include "game/stage/enemies/enemy_shots.h"

PC_R4_OVL_BIND_PLAIN(shl_02, Stg_near_obj_register, stg::Stg_near_obj_register)
PC_R4_OVL_BIND_PAIR(shl_02, Stg_shot_fx_spawn, stg::Stg_shot_fx_spawn)
