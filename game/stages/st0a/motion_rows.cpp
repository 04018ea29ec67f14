// Stage overlay 0x0A: the motion step of its launched objects.
#include "game/stage/objects/launched_motion.h"
#include "game/stages/st0a/st0a.h"

PC_R4_OVL_REC(st0a, Stg_integrate_clamped_velocity, PLACEHOLDER, stg::Stg_integrate_clamped_velocity)
