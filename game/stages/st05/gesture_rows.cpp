// Stage overlay 0x05: the scene actors' gesture on each new text page.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st05/st05.h"

PC_R4_OVL_FAMILY(st05, window_gesture, 0)  // no constant
