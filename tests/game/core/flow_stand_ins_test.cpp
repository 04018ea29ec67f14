// Stand-ins for the unbuilt neighbours of the frame loop, the boot task and the
// game states (see flow_stand_ins.h). When one of them is built, the link fails
// on two definitions: delete its stand-in here.
#include "tests/game/core/flow_stand_ins.h"

#include <string>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {
void logged(const char* name) { stand_in_log().add(name); }
void logged(const char* name, i32 v) { stand_in_log().add(std::string(name) + "(" + std::to_string(v) + ")"); }
}  // namespace

FlowAnswers& flow_answers() {
  static FlowAnswers a;
  return a;
}

void Debug_install_crash_handler() { logged("Debug_install_crash_handler"); }
void Card_init() { logged("Card_init"); }
void Debug_clear_text_queue() { logged("Debug_clear_text_queue"); }
void Debug_draw_text() { logged("Debug_draw_text"); }
void Screen_fx_step() { logged("Screen_fx_step"); }
void Fade_draw_overlay() { logged("Fade_draw_overlay"); }
void Screen_fx_clear_slots() { logged("Screen_fx_clear_slots"); }
void Card_clear_screen_work() { logged("Card_clear_screen_work"); }
// The title task stands in as a task that only yields.
void Title_run_task() {
  for (;;) {
    logged("Title_run_task");
    Thread_yield_with_value(1);
  }
}
void Scene_step_transition() { logged("Scene_step_transition"); }
void Screen_curtain_draw() { logged("Screen_curtain_draw"); }
void Stage_main_step() { logged("Stage_main_step"); }
void Stage_enter_selected_area() { logged("Stage_enter_selected_area"); }
void Stage_idx_save_choices() { logged("Stage_idx_save_choices"); }
void Stage_select_kind_tables() { logged("Stage_select_kind_tables"); }
void Camera_scene_reset() { logged("Camera_scene_reset"); }
void Camera_scene_step() { logged("Camera_scene_step"); }
void Model_draw_jointed_pools() { logged("Model_draw_jointed_pools"); }
void Hud_step() { logged("Hud_step"); }
void Map_step_stage_marker() { logged("Map_step_stage_marker"); }
void Player_clear_request() { logged("Player_clear_request"); }
void Player_step_request() { logged("Player_step_request"); }
void Player_step_input() { logged("Player_step_input"); }
void Player_records_update() { logged("Player_records_update"); }
void Contact_run_queue() { logged("Contact_run_queue"); }
void Nearobj_collide_pairs() { logged("Nearobj_collide_pairs"); }
void Screen_fx_stop(i32 v) { logged("Screen_fx_stop", v); }
void Fade_start_task(i32 v) { logged("Fade_start_task", v); }
void Score_records_init(i32 v) { logged("Score_records_init", v); }
void Stage_choice_init(i32 v) { logged("Stage_choice_init", v); }
void Map_visit_init(i32 v) { logged("Map_visit_init", v); }
void Player_stage_reset(i32 v) { logged("Player_stage_reset", v); }
void Camera_translate(Ps1Address offset) {
  stand_in_log().add("Camera_translate(" + std::to_string(static_cast<i16>(ps1_r16(offset))) + "," +
                     std::to_string(static_cast<i16>(ps1_r16(offset + 2))) + "," +
                     std::to_string(static_cast<i16>(ps1_r16(offset + 4))) + ")");
}
void Player_place_at_spawn(Ps1Address record, Ps1Address spawn, i32 flag) {
  stand_in_log().add("Player_place_at_spawn(" + std::to_string(record == kPlayerRecordAddr) + "," +
                     std::to_string(spawn == kStageChangeRequestAddr) + "," + std::to_string(flag) + ")");
}
i32 Card_screen_step(i32 save_request) {
  logged("Card_screen_step", save_request);
  return flow_answers().card_screen_step;
}
