// Stage overlay 0x03: the scene actors' gesture on each new text page.
#include "game/stage/objects/model_anim.h"
#include "game/stages/st03/st03.h"

PC_R4_OVL_FAMILY(st03, window_gesture, 0)  // no constant
