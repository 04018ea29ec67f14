// The reset of the player-type records when a game starts or continues, and
// their placement at a spawn point.
#pragma once
#include "game/core/gamecode.h"

void Player_stage_reset(i32 restore);
void Actor_stage_reset(Ps1Address record, i32 restore);
Ps1Address Player_place_at_spawn(Ps1Address record, Ps1Address spawn, i32 clear_airborne);
