// Stage overlay 0x0B: the actor routine its stage scripts share with the
// hopper module.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st0b/st0b.h"

PC_R4_OVL_BIND_PLAIN(st0b, Stg_actor_faces_player, stg::Stg_actor_faces_player)
