// Stage overlay 0x19: the cut scenes' group scene actors: groups 09 and 0B
// with their texture scripts switched at fixed frames of fixed cues, group
// 0A, the set driven by halfword scripts, their state dispatchers and the
// family of clip steps (place, start a clip, hold its first pose or play it).
#include <initializer_list>

#include "game/stages/st19/scenes.h"
#include "game/stages/st19/st19.h"

namespace st19 {
namespace {

// The frame routines pick a handler by the state byte, and that handler then reads this step byte.
// Step 0 usually means that the placing and the clip start are still to be done, so a cue handler
// that sets it to 0 makes the state begin again.
u8 step(Ps1Address r) { return rb(r, kRecStep); }
void set_step(Ps1Address r, i32 s) { wb(r, kRecStep, s); }
void clip(Ps1Address r, i32 c) { func_800322A8(r, c, 0); }
void play(Ps1Address r) { func_80032488(r); }

// A placement of step 0: the coordinates and yaw given (kNone: unchanged).
inline constexpr i32 kNone = 0x7FFFFFFF;
// The order is x, y, z, yaw, so {-30, -1, 290} leaves the yaw unset and the actor keeps the one it
// has. Named members serve where a coordinate in between is to stay.
struct Place {
  i32 x = kNone, y = kNone, z = kNone, yaw = kNone;
};
void place(Ps1Address r, const Place& p) {
  if (p.x != kNone) set_actor_at(r, 0, p.x);
  if (p.y != kNone) set_actor_at(r, 1, p.y);
  if (p.z != kNone) set_actor_at(r, 2, p.z);
  if (p.yaw != kNone) wh(r, 0x56, p.yaw);
}

// How a clip step goes on after its step 0.
enum class Then { kHold, kPlay, kHoldAlways };
// Step 0 places the actor and starts the clip (clip < 0: none) and goes to
// step 1; then a hold step builds the clip's first pose until a cue handler
// sets step 2 and plays from there, a play step plays from step 1 on; `walk`
// moves x by that much each frame it plays.
i32 clip_step(Ps1Address r, const Place& p, i32 c, Then then, i32 walk = 0) {
  // There is no return after step 0, so the first call also poses the actor: a play step plays and
  // walks at once, and a hold step shows the new clip's first pose without a frame of delay.
  if (step(r) == 0) {
    place(r, p);
    // With a negative clip the one already running goes on. States that only move the actor use
    // this: they set a new x and then shift it each frame.
    if (c >= 0) clip(r, c);
    set_step(r, 1);
  }
  // kHoldAlways matches neither test, so such a state keeps its pose even if a cue handler raises
  // the step.
  const bool playing = then == Then::kPlay || (then == Then::kHold && step(r) >= 2);
  if (playing) {
    play(r);
    // The first call walks as well: placed at x = -1200 with a walk of -1, the actor ends that
    // call at -1201.
    if (walk != 0) move_actor(r, 0, walk);
  } else {
    hold_pose(r);
  }
  return 0;
}

// ---- groups 09 and 0B: script restarts ----
// Group 09: index n of its script tables; group 0B: the script word's address.
void group09_a(Ps1Address r, u32 n) { Stg_start_first_script_cursor(r, r + kActorCursor, n); }
// The A and B scripts have separate tables but share the cursor block at kActorCursor.
void group09_b(Ps1Address r, u32 n) { Stg_start_second_script_cursor(r, r + kActorCursor, n); }
void group0b_a(Ps1Address r, Ps1Address word) {
  // Turns the address of a script word back into its index, one word being 4 bytes: 0x8011A380
  // lies 8 bytes after 0x8011A378 and so is two entries further on. The address must lie in table
  // A, as an address from table B would give a meaningless index.
  Stg_start_first_script_cursor_b(r, r + kActorCursor, (word - kGroup0BScriptsA) / 4);
}
void group0b_b(Ps1Address r, Ps1Address word) {
  Stg_start_second_script_cursor_b(r, r + kActorCursor, (word - kGroup0BScriptsB) / 4);
}

// A scheduled change: on cue `cue` at frame `t`, script A and/or B (kNo: kept).
inline constexpr u32 kNo = 0xFFFFFFFF;
// {7, 20, 2, 1} in group 09 reads: on cue 7 at frame 20, start A script 2 and B script 1. An entry
// with the same script as the one before it starts that script over.
struct ScriptChange {
  u8 cue;
  u16 t;
  u32 a, b;
};
// Group 09's schedule (indices of its script tables).
constexpr ScriptChange kGroup09Schedule[] = {
    {0, 1, 0, 0},     {7, 1, 1, kNo},    {7, 20, 2, 1},     {9, 1, 3, kNo},    {9, 24, 4, kNo},
    {9, 32, 12, kNo}, {11, 1, 5, 3},     {11, 20, 5, kNo},  {11, 50, 5, kNo},  {12, 1, 5, 3},
    {12, 50, 5, kNo}, {12, 140, 7, kNo}, {14, 1, 8, 4},     {14, 10, 9, 5},    {16, 10, 10, 2},
    {16, 41, 10, 2},  {16, 50, 10, kNo}, {16, 70, 10, 7},   {17, 1, 11, 6},
};
// Group 0B's schedule (addresses of the script words).
constexpr ScriptChange kGroup0BSchedule[] = {
    {0, 1, 0x8011A378, kNo},        {0, 50, kNo, 0x8011A308},       {0, 70, kNo, 0x8011A308},
    {0, 90, kNo, 0x8011A308},       {0, 110, kNo, 0x8011A308},      {0, 130, kNo, 0x8011A308},
    {0, 150, kNo, 0x8011A308},      {0, 210, kNo, 0x8011A308},      {0, 230, kNo, 0x8011A308},
    {0, 250, kNo, 0x8011A308},      {1, 1, kNo, 0x8011A308},        {1, 10, kNo, 0x8011A308},
    {1, 30, 0x8011A380, 0x8011A30C}, {3, 1, 0x8011A384, 0x8011A310}, {4, 1, 0x8011A384, 0x8011A310},
    {4, 10, kNo, 0x8011A314},       {4, 20, 0x8011A388, 0x8011A318}, {6, 1, 0x8011A38C, kNo},
    {6, 20, kNo, 0x8011A320},       {6, 60, kNo, 0x8011A34C},       {6, 90, kNo, 0x8011A34C},
    {6, 200, kNo, 0x8011A350},      {6, 280, kNo, 0x8011A350},      {6, 325, kNo, 0x8011A354},
    {6, 390, kNo, 0x8011A358},      {7, 1, 0x8011A384, kNo},        {7, 5, kNo, 0x8011A310},
    {8, 1, 0x8011A390, kNo},        {8, 5, kNo, 0x8011A324},        {8, 20, kNo, 0x8011A328},
    {8, 70, kNo, 0x8011A35C},       {8, 170, kNo, 0x8011A360},      {8, 250, kNo, 0x8011A364},
    {8, 300, kNo, 0x8011A364},      {8, 380, kNo, 0x8011A368},      {9, 1, 0x8011A394, 0x8011A32C},
    {9, 10, kNo, 0x8011A330},       {9, 32, 0x8011A398, 0x8011A338}, {9, 50, 0x8011A39C, 0x8011A33C},
    {15, 1, 0x8011A394, 0x8011A338}, {15, 40, 0x8011A3A0, 0x8011A340}, {15, 70, kNo, 0x8011A340},
    {15, 110, kNo, 0x8011A370},     {17, 1, 0x8011A3A4, 0x8011A344}, {17, 230, kNo, 0x8011A31C},
};

// Compares for the exact frame, so an entry takes effect in one frame only. For group 0B, cue 9 at
// frame 32 changes both scripts, while frame 33 matches nothing and leaves them running. The frame
// number is the scene's, not the actor's own count.
template <typename A, typename B, std::size_t N>
void apply_schedule(Ps1Address r, const ScriptChange (&schedule)[N], A restart_a, B restart_b) {
  const u8 cue = scene_cue();
  // Neither schedule has an entry beyond cue 17; a new entry for a later cue needs this limit
  // raised as well.
  if (cue > 17) return;
  const u32 t = scene_frames();
  for (const ScriptChange& c : schedule) {
    if (c.cue != cue || c.t != t) continue;
    if (c.a != kNo) restart_a(r, c.a);
    if (c.b != kNo) restart_b(r, c.b);
  }
}

// Steps 1 and 2 of the group 09 and 0B frame routines: previous pose kept,
// the clip word, and on the first frame the model, looks and scripts.
template <typename F>
void group_start(Ps1Address r, F&& start_scripts) {
  // Has to come before the state handler, which may move or turn the actor in this frame.
  stg::save_previous_pose(r);
  wb(r, 0xAD, rb(r, 0xAC));
  // After the first frame only the two copies above are made, and the set-up below is not
  // repeated.
  if (rb(r, kRecMode) != 0) return;
  func_8002F9C4(r, 0);
  scale_and_colour(r);
  ps1_w32(r + 0x78, 0);
  // Sets two bytes at once: on the little-endian PS1, +0xAC becomes 0 and +0xAD becomes 0xFF. This
  // replaces the copy made a few lines up, so on the first frame the two bytes are sure to differ.
  wh(r, 0xAC, 0xFF00);
  wh(r, kActorFrames, 0);
  start_scripts();
  wb(r, kRecMode, 1);
}
// This is the actor's own count from its first frame; the schedules go by the scene's frame and do
// not read it.
void count_frame(Ps1Address r) { wh(r, kActorFrames, ps1_r16(r + kActorFrames) + 1); }

}  // namespace

// ---- frame routines ----

i32 St19_step_group_09_actor_cues(Ps1Address r) {
  // The order within a frame matters: the state handler poses the actor, then the schedule may
  // restart scripts, and only then are the scripts stepped, so a restarted script takes effect in
  // the same frame.
  group_start(r, [r] {
    group09_a(r, 0);
    group09_b(r, 0);
  });
  St19_dispatch_group_09_phase(r);
  apply_schedule(r, kGroup09Schedule, group09_a, group09_b);
  Stg_step_model_row_script_pair_rows_10_12(r, r + kActorCursor);
  count_frame(r);
  return 0;
}
PC_R4_OVL(st19, St19_step_group_09_actor_cues, PLACEHOLDER)

i32 St19_step_group_0B_actor_cues(Ps1Address r) {
  // As for group 09, but the scripts are named by the addresses of their words, which group0b_a
  // and group0b_b turn into indices.
  group_start(r, [r] {
    group0b_a(r, 0x8011A378);
    group0b_b(r, 0x8011A374);
  });
  St19_dispatch_group_0B_phase(r);
  apply_schedule(r, kGroup0BSchedule, group0b_a, group0b_b);
  Stg_step_model_row_script_pair_2A_40(r, r + kActorCursor);
  count_frame(r);
  return 0;
}
PC_R4_OVL(st19, St19_step_group_0B_actor_cues, PLACEHOLDER)

i32 St19_step_group_0A_actor(Ps1Address r) {
  // The same first-frame set-up as group_start, but without scripts and without a frame count,
  // since this group's texture cells are not switched by a schedule.
  stg::save_previous_pose(r);
  wb(r, 0xAD, rb(r, 0xAC));
  if (rb(r, kRecMode) == 0) {
    func_8002F9C4(r, 0);
    wb(r, kRecMode, 1);
    scale_and_colour(r);
    ps1_w32(r + 0x78, 0);
    wh(r, 0xAC, 0xFF00);
  }
  return St19_dispatch_actor_clip_phase(r);
}
PC_R4_OVL(st19, St19_step_group_0A_actor, PLACEHOLDER)

i32 St19_group_actor_frame_update(Ps1Address r) {
  // Here the state handler runs first and the pose is saved after it, unlike in the other groups.
  // A clip or script started by the handler is therefore used in this same frame.
  stg::call({kGroupHalfwordStates, 1}, rb(r, kRecState), r, "group actor state table");
  stg::save_previous_pose(r);
  // The set-up state clears this byte, so the actor plays its clip unless something sets it later.
  if (rb(r, kActorHold) != 0)
    hold_pose(r);
  else
    play(r);
  Stg_step_model_row_halfword_script_pair_2A_40(r, r + kActorCursor);
  return 0;
}
PC_R4_OVL(st19, St19_group_actor_frame_update, PLACEHOLDER)

// ---- state dispatchers ----

i32 St19_dispatch_group_09_phase(Ps1Address r) {
  // The clip steps below are reached through these state tables and not by direct calls, so which
  // state number runs which handler is decided by the overlay's data.
  return stg::call({kGroup09States, 1}, rb(r, kRecState), r, "group 09 state table");
}
PC_R4_OVL(st19, St19_dispatch_group_09_phase, PLACEHOLDER)

i32 St19_dispatch_actor_clip_phase(Ps1Address r) {
  return stg::call({kGroup0AStates, 1}, rb(r, kRecState), r, "group 0A state table");
}
PC_R4_OVL(st19, St19_dispatch_actor_clip_phase, PLACEHOLDER)

i32 St19_dispatch_group_0B_phase(Ps1Address r) {
  return stg::call({kGroup0BStates, 1}, rb(r, kRecState), r, "group 0B state table");
}
PC_R4_OVL(st19, St19_dispatch_group_0B_phase, PLACEHOLDER)

// ---- the halfword-script set ----

i32 St19_init_group_actor_script_cursors(Ps1Address r) {
  // The set-up is done once; any other step returns without touching the actor.
  if (step(r) != 0) return 0;
  wb(r, 0, rb(r, 0) | 2);
  wh(r, 0x58, 0);
  scale_and_colour(r);
  // One word store covers two angles: on the little-endian PS1 the halfword at +0x54 becomes 0 and
  // the yaw at +0x56 becomes 0x0400, or 1024. With +0x58 cleared above, all three angles are set.
  ps1_w32(r + 0x54, 0x04000000);
  func_8002F9C4(r, 0);
  clip(r, 1);
  Stg_select_halfword_script_pair(r, r + kActorCursor, 1);
  wb(r, kActorHold, 0);
  // State and step both go up, so the next call goes to the following state's handler and finds
  // the step at 1, not 0.
  wb(r, kRecState, rb(r, kRecState) + 1);
  set_step(r, step(r) + 1);
  return 0;
}
PC_R4_OVL(st19, St19_init_group_actor_script_cursors, PLACEHOLDER)

i32 St19_setup_stage_entry(Ps1Address r) {
  auto entry = [r](u32 n) { Stg_select_halfword_script_pair(r, r + kActorCursor, n); };
  // Clips and texture scripts change on separate frames of the scene's clock. In order of time,
  // the script pairs are 4, 5, 6, 8, 7 and 8 at frames 186, 235, 260, 360, 380 and 532. Matches
  // are exact, so between these frames the handler does nothing.
  switch (scene_frames()) {
    case 186:
      clip(r, 2);
      entry(4);
      break;
    case 235:
      entry(5);
      break;
    case 260:
      clip(r, 3);
      entry(6);
      break;
    case 360:
    case 532:
      entry(8);
      break;
    case 380:
      entry(7);
      break;
    case 500:
      clip(r, 4);
      break;
    case 600:
      clip(r, 5);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st19, St19_setup_stage_entry, PLACEHOLDER)

// ---- clip steps ----

i32 St19_group_09_step_clip_02(Ps1Address r) { return clip_step(r, {-90, -35, 340, -448}, 2, Then::kHold); }
PC_R4_OVL(st19, St19_group_09_step_clip_02, PLACEHOLDER)
i32 St19_group_09_step_clip_03(Ps1Address r) { return clip_step(r, {-30, -1, 290, -512}, 3, Then::kPlay); }
PC_R4_OVL(st19, St19_group_09_step_clip_03, PLACEHOLDER)
i32 St19_group_09_step_clip_04(Ps1Address r) { return clip_step(r, {-30, -1, 290, -960}, 4, Then::kPlay); }
PC_R4_OVL(st19, St19_group_09_step_clip_04, PLACEHOLDER)
i32 St19_group_09_place_and_step_clip_05(Ps1Address r) { return clip_step(r, {-30, -1, 290, 1024}, 5, Then::kPlay); }
PC_R4_OVL(st19, St19_group_09_place_and_step_clip_05, PLACEHOLDER)
i32 St19_group_09_place_and_step_clip_06_negative_x(Ps1Address r) {
  // Moves 2 units a frame from x = -30, so after ten calls the actor is at -50. No yaw is given,
  // and the actor keeps the one it had.
  return clip_step(r, {-30, -1, 290}, 6, Then::kPlay, -2);
}
PC_R4_OVL(st19, St19_group_09_place_and_step_clip_06_negative_x, PLACEHOLDER)
i32 St19_group_09_step_left_from_x_4B0(Ps1Address r) { return clip_step(r, {.x = -1200}, -1, Then::kPlay, -1); }
PC_R4_OVL(st19, St19_group_09_step_left_from_x_4B0, PLACEHOLDER)
i32 St19_group_09_step_clip_07(Ps1Address r) { return clip_step(r, {}, 7, Then::kPlay); }
PC_R4_OVL(st19, St19_group_09_step_clip_07, PLACEHOLDER)
i32 St19_group_09_step_clip_08(Ps1Address r) { return clip_step(r, {}, 8, Then::kPlay); }
PC_R4_OVL(st19, St19_group_09_step_clip_08, PLACEHOLDER)
i32 St19_group_09_step_clip_09(Ps1Address r) { return clip_step(r, {}, 9, Then::kPlay); }
PC_R4_OVL(st19, St19_group_09_step_clip_09, PLACEHOLDER)

// Step 0 holds clip 10 in step 2; a cue handler's step 1 starts clip 11 and plays it in step 3.
i32 St19_group_09_step_clips_0A_and_0B(Ps1Address r) {
  // Steps do not run in numeric order: 0 leads to 2 and 1 leads to 3. Nothing in here leads from 2
  // to 1, so the actor holds clip 10 until the step is set from outside.
  switch (step(r)) {
    case 0:
      place(r, {-2650, kNone, 350, 1276});
      clip(r, 10);
      set_step(r, 2);
      break;
    case 1:
      clip(r, 11);
      set_step(r, 3);
      break;
    default:
      break;
  }
  // Tested after the switch, so the call that starts clip 11 also plays it.
  if (step(r) == 3)
    play(r);
  else
    hold_pose(r);
  return 0;
}
PC_R4_OVL(st19, St19_group_09_step_clips_0A_and_0B, PLACEHOLDER)

i32 St19_step_actor_clip_02(Ps1Address r) { return clip_step(r, {-80, -1, 600, -768}, 2, Then::kHold); }
PC_R4_OVL(st19, St19_step_actor_clip_02, PLACEHOLDER)
i32 St19_step_actor_clip_03_walk_left(Ps1Address r) { return clip_step(r, {-80, -1, 600, 1152}, 3, Then::kPlay, -2); }
PC_R4_OVL(st19, St19_step_actor_clip_03_walk_left, PLACEHOLDER)
i32 St19_step_actor_left_from_x_514(Ps1Address r) { return clip_step(r, {.x = -1300}, -1, Then::kPlay, -1); }
PC_R4_OVL(st19, St19_step_actor_left_from_x_514, PLACEHOLDER)
i32 St19_step_actor_clip_04(Ps1Address r) { return clip_step(r, {-1650, -10, 650}, 4, Then::kHold); }
PC_R4_OVL(st19, St19_step_actor_clip_04, PLACEHOLDER)
i32 St19_step_actor_clip_05(Ps1Address r) { return clip_step(r, {.x = -2550, .z = 390, .yaw = 512}, 5, Then::kHold); }
PC_R4_OVL(st19, St19_step_actor_clip_05, PLACEHOLDER)
i32 St19_turn_start_animation_1_then_unpack_pose(Ps1Address r) {
  // The yaw of -1536 is 135 degrees at 4096 units to the turn.
  return clip_step(r, {.yaw = -1536}, 1, Then::kHoldAlways);
}
PC_R4_OVL(st19, St19_turn_start_animation_1_then_unpack_pose, PLACEHOLDER)
i32 St19_turn_start_animation_1_then_unpack_pose_b(Ps1Address r) {
  // Does the same as the function before it; each is bound to an overlay entry of its own, so a
  // change to one does not reach the other.
  return clip_step(r, {.yaw = -1536}, 1, Then::kHoldAlways);
}
PC_R4_OVL(st19, St19_turn_start_animation_1_then_unpack_pose_b, PLACEHOLDER)
i32 Stg_step_animation_1(Ps1Address r) { return clip_step(r, {}, 1, Then::kPlay); }
PC_R4_OVL(st19, Stg_step_animation_1, PLACEHOLDER)
i32 Stg_step_animation_1_b(Ps1Address r) { return clip_step(r, {}, 1, Then::kPlay); }
PC_R4_OVL(st19, Stg_step_animation_1_b, PLACEHOLDER)
i32 St19_group_0B_hold_clip_01_pose(Ps1Address r) { return clip_step(r, {.yaw = -896}, 1, Then::kHoldAlways); }
PC_R4_OVL(st19, St19_group_0B_hold_clip_01_pose, PLACEHOLDER)
i32 St19_group_0B_step_clip_02(Ps1Address r) { return clip_step(r, {}, 2, Then::kPlay); }
PC_R4_OVL(st19, St19_group_0B_step_clip_02, PLACEHOLDER)
i32 St19_group_0B_step_clip_03(Ps1Address r) { return clip_step(r, {.yaw = -1024}, 3, Then::kPlay); }
PC_R4_OVL(st19, St19_group_0B_step_clip_03, PLACEHOLDER)
i32 St19_group_0B_step_clip_04(Ps1Address r) { return clip_step(r, {}, 4, Then::kPlay); }
PC_R4_OVL(st19, St19_group_0B_step_clip_04, PLACEHOLDER)

// Steps 0, 2, 3, 4, 5 and 6 start clips 5 to 10 and play in step 1 (a cue
// handler picks the next clip by setting the step).
i32 St19_group_0B_step_clips_05_to_0A(Ps1Address r) {
  // Indexed by the step. Entry 1 is -1 because step 1 is the one that plays and must not start a
  // clip.
  constexpr i8 kClipByStep[7] = {5, -1, 6, 7, 8, 9, 10};
  // The range test comes first and guards the table access. A step of 7 or more starts nothing and
  // plays nothing, so the actor is left as it is.
  if (step(r) < 7 && kClipByStep[step(r)] >= 0) {
    clip(r, kClipByStep[step(r)]);
    // Falls through to the play below: step 4 starts clip 8, becomes step 1 and plays in the same
    // call.
    set_step(r, 1);
  }
  if (step(r) == 1) play(r);
  return 0;
}
PC_R4_OVL(st19, St19_group_0B_step_clips_05_to_0A, PLACEHOLDER)

i32 St19_step_actor_clip_0B(Ps1Address r) { return clip_step(r, {.yaw = -512}, 11, Then::kHold); }
PC_R4_OVL(st19, St19_step_actor_clip_0B, PLACEHOLDER)
i32 St19_step_actor_clip_0C(Ps1Address r) { return clip_step(r, {}, 12, Then::kHold); }
PC_R4_OVL(st19, St19_step_actor_clip_0C, PLACEHOLDER)
i32 St19_step_actor_clip_0D(Ps1Address r) { return clip_step(r, {.yaw = -768}, 13, Then::kHold); }
PC_R4_OVL(st19, St19_step_actor_clip_0D, PLACEHOLDER)
i32 St19_step_actor_clip_0E(Ps1Address r) { return clip_step(r, {.yaw = -768}, 14, Then::kPlay); }
PC_R4_OVL(st19, St19_step_actor_clip_0E, PLACEHOLDER)
i32 St19_step_actor_clip_0F_walk_left(Ps1Address r) { return clip_step(r, {.yaw = 1152}, 15, Then::kPlay, -2); }
PC_R4_OVL(st19, St19_step_actor_clip_0F_walk_left, PLACEHOLDER)
i32 St19_place_actor_and_step_left(Ps1Address r) { return clip_step(r, {.x = -1250}, -1, Then::kPlay, -1); }
PC_R4_OVL(st19, St19_place_actor_and_step_left, PLACEHOLDER)
i32 St19_step_actor_clip_10(Ps1Address r) { return clip_step(r, {}, 16, Then::kPlay); }
PC_R4_OVL(st19, St19_step_actor_clip_10, PLACEHOLDER)

// Steps 0, 1 and 2 start clips 17, 18 and 19 (step 0 also turns and places
// the actor) and set step 3, which plays.
i32 St19_group_0B_step_clips_11_to_13(Ps1Address r) {
  if (step(r) < 3) {
    // Steps 1 and 2 change only the clip, so the actor keeps its place and yaw when it goes on to
    // clips 18 and 19.
    if (step(r) == 0) place(r, {.x = -2800, .yaw = -1024});
    // The clip number is worked out from the step, so this must stay before the step is set to 3:
    // step 2 gives 17 + 2 = 19, whereas a step of 3 would give 20.
    clip(r, 17 + step(r));
    set_step(r, 3);
  }
  if (step(r) == 3) play(r);
  return 0;
}
PC_R4_OVL(st19, St19_group_0B_step_clips_11_to_13, PLACEHOLDER)

i32 St19_rebuild_actor_pose_yaw(Ps1Address r) {
  // Starts no clip and ignores the step, so it relies on a clip that an earlier state has started.
  hold_pose(r);
  return 0;
}
PC_R4_OVL(st19, St19_rebuild_actor_pose_yaw, PLACEHOLDER)

i32 St19_step_group_0B_pose_05_idle(Ps1Address) { return 0; }
PC_R4_OVL(st19, St19_step_group_0B_pose_05_idle, PLACEHOLDER)
i32 St19_step_group_0B_pose_06_idle(Ps1Address) { return 0; }
PC_R4_OVL(st19, St19_step_group_0B_pose_06_idle, PLACEHOLDER)
i32 St19_step_group_0B_pose_07_idle(Ps1Address) { return 0; }
PC_R4_OVL(st19, St19_step_group_0B_pose_07_idle, PLACEHOLDER)
i32 St19_step_group_0B_pose_09_idle(Ps1Address) { return 0; }
PC_R4_OVL(st19, St19_step_group_0B_pose_09_idle, PLACEHOLDER)

}  // namespace st19
