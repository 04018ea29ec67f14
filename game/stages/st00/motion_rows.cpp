// Stage overlay 0x00: the motion step of its launched objects.
#include "game/stage/objects/launched_motion.h"
#include "game/stages/st00/st00.h"

PC_R4_OVL_REC(st00, Stg_integrate_clamped_velocity, PLACEHOLDER, stg::Stg_integrate_clamped_velocity)
