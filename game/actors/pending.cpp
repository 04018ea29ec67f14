#include "game/actors/pending.h"

// Player drawing
i32 Player_draw_prepare(Ps1Address, Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Player_draw_prepare, PLACEHOLDER)
void Player_draw_mesh_parts(Ps1Address, Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Player_draw_mesh_parts, PLACEHOLDER)

// Shadows
void Shadow_draw_queue() { GAME_PENDING(); }
PC_R4_FN(Shadow_draw_queue, PLACEHOLDER)
