#include "game/core/pending.h"

// Text windows
// Memory-card screens and save data
[[gnu::weak]] i32 Card_screen_step(i32) { GAME_PENDING(); }
PC_R4_FN(Card_screen_step, PLACEHOLDER)
// Title task
[[gnu::weak]] void Title_run_task() { GAME_PENDING(); }
PC_R4_FN(Title_run_task, PLACEHOLDER)
// Title screen and title task
void Title_wrap_background_scroll(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Title_wrap_background_scroll, PLACEHOLDER)
