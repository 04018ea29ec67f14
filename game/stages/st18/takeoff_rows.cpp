// Stage overlay 0x18: the take-off scene's turning prop and its actor that chains two clips.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st18/st18.h"

PC_R4_OVL_REC(st18, Stg_build_object_matrix, PLACEHOLDER, stg::Stg_build_object_matrix)
PC_R4_OVL_REC(st18, Stg_chain_animation_1B_15, PLACEHOLDER, stg::Stg_chain_animation_1B_15)
