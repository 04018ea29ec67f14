// Stage overlay 0x04: the flight and collision steps of its thrown object.
#include "game/stage/objects/launched_motion.h"
#include "game/stages/st04/st04.h"

PC_R4_OVL_REC(st04, Stg_integrate_thrown_object, PLACEHOLDER, stg::Stg_integrate_thrown_object)
PC_R4_OVL_REC(st04, Stg_collide_thrown_object, PLACEHOLDER, stg::Stg_collide_thrown_object)
