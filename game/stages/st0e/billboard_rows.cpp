// Stage overlay 0x0E: the stacked billboards' routine.
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st0e/st0e.h"

PC_R4_OVL_REC(st0e, Stg_draw_velmora_stacked_billboards, PLACEHOLDER, stg::Stg_draw_velmora_stacked_billboards)
