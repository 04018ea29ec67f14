// Stage overlay 0x13: the motion step of its launched objects.
#include "game/stage/objects/launched_motion.h"
#include "game/stages/st13/st13.h"

PC_R4_OVL_REC(st13, Stg_integrate_clamped_velocity, PLACEHOLDER, stg::Stg_integrate_clamped_velocity)
