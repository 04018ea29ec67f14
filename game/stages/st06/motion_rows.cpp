// Stage overlay 0x06: the motion step of its launched objects.
#include "game/stage/objects/launched_motion.h"
#include "game/stages/st06/st06.h"

PC_R4_OVL_REC(st06, Stg_integrate_clamped_velocity, PLACEHOLDER, stg::Stg_integrate_clamped_velocity)
