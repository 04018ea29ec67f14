// Stage overlay 0x06: the scene actors' gesture on each new text page.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st06/st06.h"

PC_R4_OVL_FAMILY(st06, window_gesture, 0)  // no constant
