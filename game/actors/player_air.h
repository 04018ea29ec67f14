// The player's airborne and held actions: jumps and falls, the landing they
// share, the sideways leap, the push off a trigger part, the ledge hang and
// climb, the air control routine and the ledge test, and the poses scenes
// hold the player in.
#pragma once
#include "game/actors/records.h"

// Added to the vertical speed every airborne frame.
inline constexpr i32 kJumpGravity = 48;

void Actor_stick_step(Ps1Address record, i32 quadrant);
i32 Actor_try_ledge_step(Ps1Address record);

void Actor_action_jump(Ps1Address record);
void Actor_action_jump_land(Ps1Address record);
void Actor_action_leap_sideways(Ps1Address record);
void Actor_action_clear_obstruction(Ps1Address record);
void Actor_action_step_ledge(Ps1Address record);
void Actor_action_hold_saved_pose(Ps1Address record);
void Actor_action_hold_for_scene(Ps1Address record);
void Actor_action_start_anim_33(Ps1Address record);
void Actor_action_start_anim_34(Ps1Address record);
void Actor_action_start_anim_35(Ps1Address record);
void Actor_action_start_anim_36(Ps1Address record);
