// Stage overlay 0x14: the motion step of its launched objects.
#include "game/stage/objects/launched_motion.h"
#include "game/stages/st14/st14.h"

PC_R4_OVL_REC(st14, Stg_integrate_clamped_velocity, PLACEHOLDER, stg::Stg_integrate_clamped_velocity)
