// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

// Player
void Player_stage_reset(i32 continue_game);
void Player_place_at_spawn(Ps1Address record, Ps1Address spawn, i32 flag);
void Player_resume_sounds(Ps1Address record);
i32 Player_refill_selected_weapon();
// Pool walkers, effects, contacts and drawing

// Hit and near-object queues
// Hit targets, shadows and clips the stage routines call
// Memory blocks
i32 func_800176DC(Ps1Address source, Ps1Address destination, i32 count);
// Player held for scenes
i32 func_80042238(Ps1Address player);
void func_80042314(Ps1Address player);
// Player timers
i32 Player_get_camouflage_timer();
