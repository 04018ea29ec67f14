// Shot overlay 02's copies of the aimed-shot module's sphere and effect routines.
#include "bind/shl_02.h"
#include "game/stage/enemies/enemy_shots.h"

PC_R4_OVL_FAMILY(shl_02, aimed_shot, 0, skip(Stg_shot_init), skip(Stg_update_aimed_shot))
