// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

// Player drawing
i32 Player_draw_prepare(Ps1Address record, Ps1Address local_table);
void Player_draw_mesh_parts(Ps1Address record, Ps1Address local_table);

// Shadows
void Shadow_draw_queue();
