// Stage overlay 0x1A: the fog fade, linked twice.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st1a/st1a.h"

PC_R4_OVL_REC(st1a, Stg_colour_fade_step, PLACEHOLDER, stg::Stg_colour_fade_step)
PC_R4_OVL_REC(st1a, Stg_colour_fade_step_alt, PLACEHOLDER, stg::Stg_colour_fade_step)
