#include "game/core/pending.h"

// Text windows
// Fades, transitions and screen effects
[[gnu::weak]] void Screen_fx_clear_slots() { GAME_PENDING(); }
PC_R4_FN(Screen_fx_clear_slots, PLACEHOLDER)
[[gnu::weak]] void Screen_fx_step() { GAME_PENDING(); }
PC_R4_FN(Screen_fx_step, PLACEHOLDER)
[[gnu::weak]] void Screen_fx_stop(i32) { GAME_PENDING(); }
PC_R4_FN(Screen_fx_stop, PLACEHOLDER)
[[gnu::weak]] void Fade_start_task(i32) { GAME_PENDING(); }
PC_R4_FN(Fade_start_task, PLACEHOLDER)
[[gnu::weak]] void Fade_draw_overlay() { GAME_PENDING(); }
PC_R4_FN(Fade_draw_overlay, PLACEHOLDER)
[[gnu::weak]] void Scene_step_transition() { GAME_PENDING(); }
PC_R4_FN(Scene_step_transition, PLACEHOLDER)
[[gnu::weak]] void Screen_curtain_draw() { GAME_PENDING(); }
PC_R4_FN(Screen_curtain_draw, PLACEHOLDER)
// Memory-card screens and save data
[[gnu::weak]] void Card_init() { GAME_PENDING(); }
PC_R4_FN(Card_init, PLACEHOLDER)
[[gnu::weak]] void Card_clear_screen_work() { GAME_PENDING(); }
PC_R4_FN(Card_clear_screen_work, PLACEHOLDER)
[[gnu::weak]] i32 Card_screen_step(i32) { GAME_PENDING(); }
PC_R4_FN(Card_screen_step, PLACEHOLDER)
[[gnu::weak]] void Score_records_init(i32) { GAME_PENDING(); }
PC_R4_FN(Score_records_init, PLACEHOLDER)
// Title task
[[gnu::weak]] void Title_run_task() { GAME_PENDING(); }
PC_R4_FN(Title_run_task, PLACEHOLDER)
// Debug text and crash screen
[[gnu::weak]] void Debug_install_crash_handler() { GAME_PENDING(); }
PC_R4_FN(Debug_install_crash_handler, PLACEHOLDER)
[[gnu::weak]] void Debug_clear_text_queue() { GAME_PENDING(); }
PC_R4_FN(Debug_clear_text_queue, PLACEHOLDER)
[[gnu::weak]] void Debug_draw_text() { GAME_PENDING(); }
PC_R4_FN(Debug_draw_text, PLACEHOLDER)
// Fades, transitions and screen effects
[[gnu::weak]] void Scene_start_transition(i32) { GAME_PENDING(); }
PC_R4_FN(Scene_start_transition, PLACEHOLDER)
// Title screen and title task
void Title_wrap_background_scroll(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Title_wrap_background_scroll, PLACEHOLDER)
[[gnu::weak]] void Debug_text_append(u32, Ps1Address, ...) { GAME_PENDING(); }
PC_R4_FN(Debug_text_append, PLACEHOLDER)
[[gnu::weak]] void Screen_fx_start(i32, i32) { GAME_PENDING(); }
PC_R4_FN(Screen_fx_start, PLACEHOLDER)
// Fades and transitions
[[gnu::weak]] void Scene_transition_reset(i32) { GAME_PENDING(); }
PC_R4_FN(Scene_transition_reset, PLACEHOLDER)
[[gnu::weak]] void Fade_build_darkened_palettes() { GAME_PENDING(); }
PC_R4_FN(Fade_build_darkened_palettes, PLACEHOLDER)
// Debug menus
[[gnu::weak]] void Debug_menu_clear_root_word() { GAME_PENDING(); }
PC_R4_FN(Debug_menu_clear_root_word, PLACEHOLDER)
