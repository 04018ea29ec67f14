#include "game/render/pending.h"

// Effect drawing
void Effect_draw_queued_sprites() { GAME_PENDING(); }
PC_R4_FN(Effect_draw_queued_sprites, PLACEHOLDER)
