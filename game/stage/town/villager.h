// The villager of the town and field stages: stands and gestures, paces out
// from home and back, walks a loop or wanders in a box round its home, and
// turns to the player to talk when he picks it. It steps only while the
// player is inside its activity box. One body per routine; each overlay's
// rows bind it to that overlay's VillagerTables block.
#pragma once
#include "game/actors/player_aim.h"
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

// The villager's own fields of its ActorRecord (+0x348 on).
struct NpcWorkArea {
  /* 0x348 */ u16 flags;        // kNpcSelectable, kNpcTalking
  /* 0x34A */ u8 select_clip;   // the clip when it was picked, put back on resuming
  /* 0x34B */ u8 face_step;     // the step within the talk states 4-8
  /* 0x34C */ i16 select_yaw;   // the heading to turn back to
  /* 0x34E */ i16 face_rate;    // the talk's turn rate; state 6 from behind: the side
  /* 0x350 */ i16 timer;        // frames of the current step (a turn rate in one loop step)
  /* 0x352 */ i16 home_yaw;
  /* 0x354 */ i16 home[4];      // the 8 bytes of +0x14 at init
  /* 0x35C */ i16 words[6];     // the walking states' words (kPace*, kLoop*, kWander*)
  /* 0x368 */ u16 box_half;     // half-size of the activity box
};
inline constexpr u32 kNpcWorkAreaAt = 0x348;
QOR_AT(NpcWorkArea, select_clip, 0x34A - kNpcWorkAreaAt);
QOR_AT(NpcWorkArea, face_step, 0x34B - kNpcWorkAreaAt);
QOR_AT(NpcWorkArea, select_yaw, 0x34C - kNpcWorkAreaAt);
QOR_AT(NpcWorkArea, face_rate, 0x34E - kNpcWorkAreaAt);
QOR_AT(NpcWorkArea, timer, 0x350 - kNpcWorkAreaAt);
QOR_AT(NpcWorkArea, home_yaw, 0x352 - kNpcWorkAreaAt);
QOR_AT(NpcWorkArea, home, 0x354 - kNpcWorkAreaAt);
QOR_AT(NpcWorkArea, words, 0x35C - kNpcWorkAreaAt);
QOR_AT(NpcWorkArea, box_half, 0x368 - kNpcWorkAreaAt);
QOR_SIZE(NpcWorkArea, 34);
inline NpcWorkArea& npc_work(Ps1Address record) { return ps1_rec<NpcWorkArea>(record + kNpcWorkAreaAt); }

inline constexpr u16 kNpcSelectable = 0x0002;
inline constexpr u16 kNpcTalking = 0x0004;

// NpcWorkArea::words by state.
enum : u32 {
  kPaceLeg = 0, kPaceLeft = 1, kPaceLength = 5,
  kLoopLeg = 0, kLoopUTurn = 1, kLoopLeft = 2, kLoopReversed = 3, kLoopTurnTarget = 4, kLoopLength = 5,
  kWanderHalfX = 0, kWanderHalfZ = 1, kWanderBlockedStep = 2, kWanderBlockedClip = 3, kWanderReturn = 5,
};

// The overlay's block of stage data that drives its villagers. The per-kind
// rows cover kinds 0-103 (shadows) and 0-111 (speeds); other kinds read on
// into the next table (the stage's kinds lie within them).
struct VillagerTables {
  /* 0x000 */ u32 shadow[104][3];         // kind, size and mode words for the shadow queue
  /* 0x4E0 */ u8 walk_speed[112];         // 1/16 unit a frame
  /* 0x550 */ ReachBox reach;             // every villager's +0x10
  /* 0x55C */ u32 modes[3];               // init, step, release
  /* 0x568 */ u32 states[9];
  /* 0x58C */ u32 idle_steps[4];
  /* 0x59C */ u8 idle_times[4][16];       // row +0x0E & 3
  /* 0x5DC */ u32 pace_steps[11];
  /* 0x608 */ u8 pace_picks[4][16];       // row (+0x0D & 0x30) / 16
  /* 0x648 */ u8 pace_walk[16];
  /* 0x658 */ u8 pace_stand[16];
  /* 0x668 */ u8 pace_turn[16];
  /* 0x678 */ u32 loop_steps[7];
  /* 0x694 */ u8 loop_picks[16];
  /* 0x6A4 */ u8 loop_walk[16];
  /* 0x6B4 */ u8 loop_stand[16];
  /* 0x6C4 */ u8 loop_turn_rate[16];
  /* 0x6D4 */ u32 wander_steps[7];
  /* 0x6F0 */ u8 wander_picks[16];
  /* 0x700 */ u8 wander_picks_42[16];
  /* 0x710 */ u8 wander_run[16];
  /* 0x720 */ u8 wander_run_42[16];
  /* 0x730 */ u8 wander_times[16];
  /* 0x740 */ u32 talk_steps[4];          // state 4
  /* 0x750 */ u32 short_talk_steps[3];    // state 5
  /* 0x75C */ u32 front_talk_steps[6];    // state 6
  /* 0x774 */ u32 camera_talk_steps[5];   // state 7
  /* 0x788 */ u32 gesture_talk_steps[3];  // state 8
};
QOR_AT(VillagerTables, walk_speed, 0x4E0);
QOR_AT(VillagerTables, reach, 0x550);
QOR_AT(VillagerTables, modes, 0x55C);
QOR_AT(VillagerTables, states, 0x568);
QOR_AT(VillagerTables, idle_steps, 0x58C);
QOR_AT(VillagerTables, idle_times, 0x59C);
QOR_AT(VillagerTables, pace_steps, 0x5DC);
QOR_AT(VillagerTables, pace_picks, 0x608);
QOR_AT(VillagerTables, pace_walk, 0x648);
QOR_AT(VillagerTables, pace_stand, 0x658);
QOR_AT(VillagerTables, pace_turn, 0x668);
QOR_AT(VillagerTables, loop_steps, 0x678);
QOR_AT(VillagerTables, loop_picks, 0x694);
QOR_AT(VillagerTables, loop_walk, 0x6A4);
QOR_AT(VillagerTables, loop_stand, 0x6B4);
QOR_AT(VillagerTables, loop_turn_rate, 0x6C4);
QOR_AT(VillagerTables, wander_steps, 0x6D4);
QOR_AT(VillagerTables, wander_picks, 0x6F0);
QOR_AT(VillagerTables, wander_picks_42, 0x700);
QOR_AT(VillagerTables, wander_run, 0x710);
QOR_AT(VillagerTables, wander_run_42, 0x720);
QOR_AT(VillagerTables, wander_times, 0x730);
QOR_AT(VillagerTables, talk_steps, 0x740);
QOR_AT(VillagerTables, short_talk_steps, 0x750);
QOR_AT(VillagerTables, front_talk_steps, 0x75C);
QOR_AT(VillagerTables, camera_talk_steps, 0x774);
QOR_AT(VillagerTables, gesture_talk_steps, 0x788);
QOR_SIZE(VillagerTables, 0x794);

// Where a turned offset and the talk camera's point are handed over.
inline constexpr Ps1Address kLocalVillagerAhead = kGameLocalsAddr + 0x460;  // 12 bytes: GteVectorLong
inline constexpr Ps1Address kLocalVillagerCamera = kGameLocalsAddr + 0x470;  // 12 bytes: three s32

namespace stg {

// An overlay's binding: its VillagerTables block.
struct Villager {
  Ps1Address tables;
};

// Frame routine and modes.
i32 Stg_near_actor_run(Ps1Address r, const Villager& v);
i32 Stg_near_actor_init(Ps1Address r, const Villager& v);
i32 Stg_near_actor_step(Ps1Address r, const Villager& v);
i32 Stg_near_actor_release(Ps1Address r, const Villager& v);

// The player inside the square of half-size `half` centred `ahead` units in
// front of the record (half-open, in 16 bits): 1, else 0.
i32 Stg_player_in_front_box(Ps1Address r, i32 ahead, i32 half);
// The kind's walking speed from the block with flag 1, else its running speed.
i32 Stg_near_move_speed(Ps1Address r, i32 flag, const Villager& v);
i32 Stg_near_stand_anim(i32 kind);
i32 Stg_near_walk_anim(i32 kind);
// Draws one random number for kind 83.
i32 Stg_near_action_anim(i32 kind);

// State routines: the step (states 0-3) or face step (4-8) from the state's table.
i32 Stg_idle_run(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_run(Ps1Address r, const Villager& v);
i32 Stg_near_mode2_run(Ps1Address r, const Villager& v);
i32 Stg_wander_run(Ps1Address r, const Villager& v);
i32 Stg_near_mode4_run(Ps1Address r, const Villager& v);
i32 Stg_near_mode5_run(Ps1Address r, const Villager& v);
i32 Stg_near_mode6_run(Ps1Address r, const Villager& v);
i32 Stg_near_mode7_run(Ps1Address r, const Villager& v);
i32 Stg_near_mode8_run(Ps1Address r, const Villager& v);

// State 0, idle.
i32 Stg_idle_wait_start(Ps1Address r, const Villager& v);
i32 Stg_idle_wait(Ps1Address r, const Villager& v);
i32 Stg_idle_action_end(Ps1Address r, const Villager& v);
i32 Stg_idle_anim_wait(Ps1Address r, const Villager& v);

// State 1, walk out and back.
i32 Stg_near_mode1_begin(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_pick(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_walk(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_wait(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_turn_around(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_leg_end_turn(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_action_start(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_action_wait(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_turn_home(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_blocked_wait(Ps1Address r, const Villager& v);
i32 Stg_near_mode1_anim_wait(Ps1Address r, const Villager& v);

// State 2, the loop.
i32 Stg_near_mode2_begin(Ps1Address r, const Villager& v);
i32 Stg_near_mode2_pick(Ps1Address r, const Villager& v);
i32 Stg_near_mode2_walk(Ps1Address r, const Villager& v);
i32 Stg_turn_step(Ps1Address r, const Villager& v);
i32 Stg_near_mode2_wait(Ps1Address r, const Villager& v);
i32 Stg_near_mode2_turn_around(Ps1Address r, const Villager& v);
i32 Stg_near_mode2_blocked_wait(Ps1Address r, const Villager& v);

// State 3, wander.
i32 Stg_wander_init(Ps1Address r, const Villager& v);
i32 Stg_wander_pick(Ps1Address r, const Villager& v);
i32 Stg_wander_walk(Ps1Address r, const Villager& v);
i32 Stg_wander_wait(Ps1Address r, const Villager& v);
i32 Stg_wander_circle(Ps1Address r, const Villager& v);
i32 Stg_wander_turn(Ps1Address r, const Villager& v);
i32 Stg_wander_turn_away(Ps1Address r, const Villager& v);

// Selection and the talk states.
i32 Stg_near_selected_mode_set(Ps1Address r, const Villager& v);
i32 Stg_near_face_skip_turn_back(Ps1Address r, const Villager& v);
i32 Stg_near_mode4_face_begin(Ps1Address r, const Villager& v);
i32 Stg_near_mode4_face_track(Ps1Address r, const Villager& v);
i32 Stg_near_mode4_face_anim_wait(Ps1Address r, const Villager& v);
i32 Stg_near_mode4_face_end(Ps1Address r, const Villager& v);
i32 Stg_near_mode5_face_begin(Ps1Address r, const Villager& v);
i32 Stg_near_mode5_face_track(Ps1Address r, const Villager& v);
i32 Stg_near_mode5_face_end(Ps1Address r, const Villager& v);
i32 Stg_near_mode6_begin(Ps1Address r, const Villager& v);
i32 Stg_near_mode6_behind_wait(Ps1Address r, const Villager& v);
i32 Stg_near_mode6_behind_end(Ps1Address r, const Villager& v);
i32 Stg_near_mode7_camera_begin(Ps1Address r, const Villager& v);
i32 Stg_near_mode7_request_post(Ps1Address r, const Villager& v);
i32 Stg_near_mode7_face_track(Ps1Address r, const Villager& v);
i32 Stg_near_mode7_play_wait(Ps1Address r, const Villager& v);
i32 Stg_near_mode7_face_end(Ps1Address r, const Villager& v);
i32 Stg_near_mode8_face_begin(Ps1Address r, const Villager& v);
i32 Stg_near_mode8_face_track(Ps1Address r, const Villager& v);
i32 Stg_near_mode8_face_end(Ps1Address r, const Villager& v);

}  // namespace stg
