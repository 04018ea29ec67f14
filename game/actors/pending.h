// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

// Player drawing
i32 Player_draw_prepare(Ps1Address record, Ps1Address local_table);
void Player_draw_mesh_parts(Ps1Address record, Ps1Address local_table);

// Shadows
void Shadow_draw_queue();
// Player
void Player_stage_reset(i32 continue_game);
void Player_clear_request();
void Player_place_at_spawn(Ps1Address record, Ps1Address spawn, i32 flag);
void Player_step_request();
void Player_step_input();
void Player_records_update();
// Pool walkers, effects, contacts and drawing
void Contact_run_queue();
void Nearobj_collide_pairs();
