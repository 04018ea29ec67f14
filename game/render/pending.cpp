#include "game/render/pending.h"

// Follow camera
[[gnu::weak]] void Camera_set_shake_from_distance(i32, i32, i32, Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Camera_set_shake_from_distance, PLACEHOLDER)
// Cameras
[[gnu::weak]] void Camera_scene_reset() { GAME_PENDING(); }
PC_R4_FN(Camera_scene_reset, PLACEHOLDER)
[[gnu::weak]] void Camera_scene_step() { GAME_PENDING(); }
PC_R4_FN(Camera_scene_step, PLACEHOLDER)
[[gnu::weak]] void Camera_translate(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Camera_translate, PLACEHOLDER)
// HUD gauges
[[gnu::weak]] void Hud_step() { GAME_PENDING(); }
PC_R4_FN(Hud_step, PLACEHOLDER)
// Automap and stage marker
[[gnu::weak]] void Map_visit_init(i32) { GAME_PENDING(); }
PC_R4_FN(Map_visit_init, PLACEHOLDER)
[[gnu::weak]] void Map_step_stage_marker() { GAME_PENDING(); }
PC_R4_FN(Map_step_stage_marker, PLACEHOLDER)
[[gnu::weak]] void Camera_move_start(Ps1Address, i32, i32, i32) { GAME_PENDING(); }
PC_R4_FN(Camera_move_start, PLACEHOLDER)
[[gnu::weak]] void Camera_move_start_scene_hold(Ps1Address, i32, i32, i32) { GAME_PENDING(); }
PC_R4_FN(Camera_move_start_scene_hold, PLACEHOLDER)
[[gnu::weak]] void Camera_move_end_scene_restore() { GAME_PENDING(); }
PC_R4_FN(Camera_move_end_scene_restore, PLACEHOLDER)
[[gnu::weak]] i32 func_8003A13C() { GAME_PENDING(); }
PC_R4_FN(func_8003A13C, 0x8003A13C)
[[gnu::weak]] void Map_overlay_select_stage_row(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Map_overlay_select_stage_row, PLACEHOLDER)
// Scene camera and follow camera: cut scenes
[[gnu::weak]] void Camera_init_scene_motion(i32, i32, i32) { GAME_PENDING(); }
PC_R4_FN(Camera_init_scene_motion, PLACEHOLDER)
[[gnu::weak]] void Camera_step_scene_script() { GAME_PENDING(); }
PC_R4_FN(Camera_step_scene_script, PLACEHOLDER)
[[gnu::weak]] void Camera_reset_to_player() { GAME_PENDING(); }
PC_R4_FN(Camera_reset_to_player, PLACEHOLDER)
// Follow camera shake
[[gnu::weak]] void Camera_set_shake_offset(i32) { GAME_PENDING(); }
PC_R4_FN(Camera_set_shake_offset, PLACEHOLDER)
