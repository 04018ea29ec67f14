// Stage overlay 0x00: the breakable ruin object's fall.
#include "game/stage/objects/moving_props.h"
#include "game/stages/st00/st00.h"

PC_R4_OVL_REC(st00, Stg_breakable_tip_over, PLACEHOLDER, stg::Stg_breakable_tip_over)
