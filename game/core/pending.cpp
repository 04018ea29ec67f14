#include "game/core/pending.h"

// Text windows
// Memory-card screens and save data
[[gnu::weak]] i32 Card_screen_step(i32) { GAME_PENDING(); }
PC_R4_FN(Card_screen_step, PLACEHOLDER)
