// Stage overlay 0x0B: the actor routine its stage scripts share with the
// hopper module.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st0b/st0b.h"

PC_R4_OVL_FAMILY(st0b, script_actor, 0, skip(Stg_actor_init_with_anim_f0E), skip(Stg_actor_step_shadow_and_hit))
