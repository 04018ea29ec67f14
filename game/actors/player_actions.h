// The player-type records' action machine: the mode table, the action step
// and transition tables, the two animation layers, the transition routines
// and the starters that turn pad masks into actions.
#pragma once
#include "game/actors/records.h"

// Game data: console function addresses by mode byte (PlayerModeTable) and
// by action byte (PlayerActionStepTable, PlayerActionTransitionTable).
inline constexpr Ps1Address kPlayerModeTableAddr = 0x80089F94;              // 4 rows
inline constexpr Ps1Address kPlayerActionStepTableAddr = 0x80089FF8;        // 21 rows
inline constexpr Ps1Address kPlayerActionTransitionTableAddr = 0x80089FA4;  // 21 rows
inline constexpr u32 kPlayerModes = 4;
inline constexpr u32 kPlayerActions = 21;
// WeaponActionRow bytes the machine reads: +0 the
// upper-body frame after which movement may start, +4 moving while the button
// is held, +5 idle starters stay available, +6 turning stays available.

// Play variant (GameStateBlock +0x83): 1 the player always aims.
u32 player_play_variant();

void Actor_mode_step(Ps1Address record);
void Actor_mode_init(Ps1Address record);
void Actor_action_step(Ps1Address record);
void Actor_state_save(Ps1Address record);

i32 Actor_has_weapon_action(Ps1Address record);
void Actor_action_flags_reset(Ps1Address record);
void Actor_action_set_flag0(Ps1Address record);
i32 Actor_test_weapon_start_frame(Ps1Address record);
i32 Actor_test_held_weapon_request(Ps1Address record);
i32 Actor_weapon_blocks_idle_starters(Ps1Address record);
i32 Actor_weapon_blocks_turn_movement(Ps1Address record);
i32 Actor_try_weapon_request(Ps1Address record, i32 context);

// Transition routines.
void Actor_action_choose_idle(Ps1Address record);
void Actor_action_choose_standing(Ps1Address record);
void Actor_action_choose_by_facing(Ps1Address record);
void Actor_action_check_steer_release(Ps1Address record);
void Actor_action_choose_followup(Ps1Address record);
void Actor_action_choose_after_side_step(Ps1Address record);
void Actor_action_choose_jump_followup(Ps1Address record);
void Actor_action_try_phase_two_leap(Ps1Address record);
void Actor_action_check_aim_exit(Ps1Address record);
void Actor_action_first_nop_5(Ps1Address record);
void Actor_action_first_nop_9(Ps1Address record);
void Actor_action_first_nop_10(Ps1Address record);
void Actor_action_first_nop_12(Ps1Address record);
void Actor_action_first_nop_15(Ps1Address record);
void Actor_action_first_nop_16(Ps1Address record);
void Actor_action_first_nop_17(Ps1Address record);
void Actor_action_first_nop_18(Ps1Address record);
void Actor_action_first_nop_19(Ps1Address record);
void Actor_action_first_nop_20(Ps1Address record);

// Starters: each starts one action and returns 1, else changes nothing and
// returns 0. `use_pressed` tests the pressed masks (outside a scene).
i32 Actor_try_enter_aim(Ps1Address record);
i32 Actor_try_jump(Ps1Address record);
i32 Actor_try_jump_with_recovery(Ps1Address record);
i32 Actor_try_move_forward(Ps1Address record);
i32 Actor_try_move_left(Ps1Address record, i32 use_pressed);
i32 Actor_try_move_back(Ps1Address record, i32 use_pressed);
i32 Actor_try_move_right(Ps1Address record, i32 use_pressed);
i32 Actor_try_walk_forward(Ps1Address record);
i32 Actor_try_walk_backward(Ps1Address record, i32 use_pressed);
i32 Actor_try_side_step(Ps1Address record, i32 use_pressed);
i32 Actor_try_turn(Ps1Address record);
i32 Actor_try_snap_turn(Ps1Address record);
i32 Actor_try_steer_forward(Ps1Address record);
i32 Actor_try_steered_leap(Ps1Address record);
i32 Actor_try_sideways_leap(Ps1Address record);
