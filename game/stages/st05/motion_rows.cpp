// Stage overlay 0x05: the motion step of its launched objects.
#include "game/stage/objects/launched_motion.h"
#include "game/stages/st05/st05.h"

PC_R4_OVL_REC(st05, Stg_integrate_clamped_velocity, PLACEHOLDER, stg::Stg_integrate_clamped_velocity)
