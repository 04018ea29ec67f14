// Stage overlay 0x0B: the motion step of its launched objects.
#include "game/stage/objects/launched_motion.h"
#include "game/stages/st0b/st0b.h"

PC_R4_OVL_REC(st0b, Stg_integrate_clamped_velocity, PLACEHOLDER, stg::Stg_integrate_clamped_velocity)
