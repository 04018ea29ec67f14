// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

// Follow camera
void Camera_set_shake_from_distance(i32 amount, i32 near, i32 far, Ps1Address point);
// Cameras
void Camera_scene_reset();
void Camera_scene_step();
void Camera_translate(Ps1Address offset);
// HUD gauges
void Hud_step();
// Automap and stage marker
void Map_visit_init(i32 continue_game);
void Map_step_stage_marker();
// Follow camera moves the text commands start
void Camera_move_start(Ps1Address point, i32 distance, i32 yaw, i32 pitch);
void Camera_move_start_scene_hold(Ps1Address point, i32 distance, i32 yaw, i32 pitch);
void Camera_move_end_scene_restore();
i32 func_8003A13C();
// Automap row of the entered area
void Map_overlay_select_stage_row(Ps1Address cell_types);
// Scene camera and follow camera: cut scenes
void Camera_init_scene_motion(i32 x, i32 y, i32 z);
void Camera_step_scene_script();
void Camera_reset_to_player();
// Follow camera shake
void Camera_set_shake_offset(i32 amount);
