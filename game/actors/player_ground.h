// The player's ground actions: stand, walk, run by travel quadrant, dash,
// turn in place, snap turn and side step, with the turning and strafing they
// share. Moves go along the body's facing: the yaw minus the body yaw offset.
#pragma once
#include "game/actors/records.h"

void Actor_action_stand(Ps1Address record);
void Actor_action_walk(Ps1Address record);
void Actor_action_turn_in_place(Ps1Address record);
void Actor_action_steer_forward(Ps1Address record);
void Actor_action_held_turn(Ps1Address record);
void Actor_action_snap_turn(Ps1Address record);
void Actor_action_side_step(Ps1Address record);

i32 Actor_turn_accel(Ps1Address record, i32 step, i32 limit, u32 mask);
i32 Actor_turn_accel_from_input(Ps1Address record, i32 step, i32 limit);
void Actor_turn_by_buttons(Ps1Address record, i32 quadrant);
i32 Actor_move_local(Ps1Address record, i32 forward, i32 vertical, i32 sideways);
