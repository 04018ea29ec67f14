// Stage overlay 0x09: the motion step of its launched objects.
#include "game/stage/objects/launched_motion.h"
#include "game/stages/st09/st09.h"

PC_R4_OVL_REC(st09, Stg_integrate_clamped_velocity, PLACEHOLDER, stg::Stg_integrate_clamped_velocity)
