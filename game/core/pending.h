// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

// Fades, transitions and screen effects
void Screen_fx_clear_slots();
void Screen_fx_step();
void Screen_fx_stop(i32 n);
void Fade_start_task(i32 type);
void Fade_draw_overlay();
void Scene_step_transition();
void Screen_curtain_draw();
// Memory-card screens and save data
void Card_init();
void Card_clear_screen_work();
i32 Card_screen_step(i32 save_request);
void Score_records_init(i32 continue_game);
// Title task
void Title_run_task();
// Debug text and crash screen
void Debug_install_crash_handler();
void Debug_clear_text_queue();
void Debug_draw_text();
// Fades, transitions and screen effects
void Scene_start_transition(i32 id);
// Title screen and title task
void Title_wrap_background_scroll(Ps1Address layer);
// Debug text and screen effects the text commands use
void Debug_text_append(u32 position, Ps1Address format, ...);
void Screen_fx_start(i32 slot, i32 argument);
// Fades and transitions
void Scene_transition_reset(i32 keep);
void Fade_build_darkened_palettes();
// Debug menus
void Debug_menu_clear_root_word();
