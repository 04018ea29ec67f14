// Stage overlay 0x17: the air battle's scene characters. Each plays clips and
// drives two face scripts (atlas cells copied into two section pairs of its
// model) on the running scene's sub-cue and frame counts: the multi-phase
// character, the frame-script characters of scene groups 06, 09 and 0B, the
// duration-script characters, the halfword-script characters and the two
// that only play a clip.
#include "game/actors/actors.h"
#include "game/render/render.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st17/air_battle.h"
#include "game/stages/st17/scene_cast.h"

namespace st17 {
namespace {

using stg::foe::b;
using stg::foe::set_b;
using stg::foe::set_h;

constexpr u32 kKeyframe = 0xA4, kClipEnded = 0xA7, kWanted = 0xAC, kPlaying = 0xAD;
constexpr u32 kHold = 0x0D, kZ = 0x18, kSpeed = 0x48;
// The two 0xFF values sit in different bytes: one reports that a clip has ended, the other is
// written over the playing clip's number. Clip numbers requested here run from 0 to 13, so 0xFF in
// kPlaying differs from each of them and forces a start.
constexpr u8 kEnded = 0xFF, kRestart = 0xFF;

// Script tables of the stage data.
constexpr Ps1Address kMultiPhaseA = 0x8011B954, kMultiPhaseB = 0x8011B978;
constexpr Ps1Address kGroup06Table = 0x8011B5A4;
constexpr Ps1Address kGroup09EarlyTable = 0x8011B758;
constexpr Ps1Address kGroup09A = 0x8011B7F4, kGroup09B = 0x8011B804;
constexpr Ps1Address kGroup0BA = 0x8011BA68, kGroup0BB = 0x8011BA90;
constexpr Ps1Address kVariantStates = 0x8011BAF4, kVariantScripts = 0x8011BC60;
constexpr Ps1Address kPairedStates = 0x8011B648, kPairedA = 0x8011B700, kPairedB = 0x8011B71C;
constexpr Ps1Address kDurationTables[3][2] = {
    {0x8011B618, 0x8011B63C}, {0x8011B820, 0x8011B83C}, {0x8011BACC, 0x8011BAEC}};

constexpr u8 kScriptEnd = 0x7E, kScriptLoop = 0x7F;

// The halfword-script character's stepper: halfword scripts over the 51 x 55
// atlas into sections 0x10 and 0x12.
constexpr stg::ModelScriptPair kActorScriptPair{stg::kHalfwordScript, stg::kHalfwordLayout, stg::kAtlas51x55,
                                                kCellPair10, kCellPair12};

// The running scene as the characters read it.
u8 cue() { return ps1_r8(kSceneWorkAddr + 0x08); }
u8 sub_cue() { return ps1_r8(kSceneWorkAddr + 0x09); }
u32 frame() { return ps1_r32(kSceneWorkAddr + 0x10); }
// Both counts must match exactly, so a cue fires only if the character is stepped on that very
// frame count. A mode change that hangs on such a test waits for good if its frame is passed over.
bool at(u32 s, u32 f) { return sub_cue() == s && frame() == f; }
// Only the frame count is compared. The caller's mode or its own sub-cue test has to narrow the
// moment, or the cue fires again in a later sub-cue that reaches the same count.
bool at_any(std::initializer_list<u32> frames) {
  for (const u32 f : frames)
    if (frame() == f) return true;
  return false;
}

u8 mode(Ps1Address r) { return b(r, kRecMode); }
void set_mode(Ps1Address r, i32 m) { set_b(r, kRecMode, m); }
u8 phase(Ps1Address r) { return b(r, kRecState); }
void set_phase(Ps1Address r, i32 p) { set_b(r, kRecState, p); }
// The counter is the halfword at the same address that is handed to the script functions as their
// cursor, so a change to the cursor layout must keep that halfword free for it.
u16 cast_counter(Ps1Address r) { return ps1_r16(r + kCastCursor); }
void set_cast_counter(Ps1Address r, i32 n) { ps1_w16(r + kCastCursor, c_u16(n)); }
bool keyframe(Ps1Address r, u8 k) { return b(r, kKeyframe) == k; }
bool clip_ended(Ps1Address r) { return b(r, kClipEnded) == kEnded; }

// Drawn, the kind's model bound, the plain scale and colour (and, for the
// set-up proper, no probe).
void drawn_and_bound(Ps1Address r) {
  // Only bit 1 is added, so the other flags of byte 0 survive a set-up.
  set_b(r, 0, b(r, 0) | 2);
  stg::bind_and_scale(r);
}
void set_up(Ps1Address r) {
  drawn_and_bound(r);
  ps1_w32(r + 0x78, 0);
}

// Clip requests of the frame-script characters: the frame routine starts
// the requested clip at the start frame when it is not the one playing.
void clip(Ps1Address r, i32 n) { set_b(r, kWanted, n); }
// The start frame stays in the record after the clip has begun. A later plain clip() or hold()
// uses it again, so a clip requested with clip() starts wherever the last stored frame says.
void clip_from(Ps1Address r, i32 n, i32 f) {
  clip(r, n);
  ps1_w16(r + kCastStartFrame, c_u16(f));
}
// Also restarts a clip that is already the requested one; a plain clip() with the same number
// would just let it play on.
void clip_anew(Ps1Address r, i32 n) {
  clip(r, n);
  set_b(r, kPlaying, kRestart);
}
void clip_anew_from(Ps1Address r, i32 n, i32 f) {
  clip_from(r, n, f);
  set_b(r, kPlaying, kRestart);
}
// The clip playing restarts at `f` (and, held, stays there).
void restart_from(Ps1Address r, i32 f) {
  ps1_w16(r + kCastStartFrame, c_u16(f));
  set_b(r, kPlaying, kRestart);
}
// Lasts for one frame only. The mode step must call it on each frame the pose is to stand still,
// since every call makes the frame routine start the clip at the stored start frame again; once
// the calls stop, the clip plays on from there.
void hold(Ps1Address r) { set_b(r, kPlaying, kRestart); }

// Face scripts of a ScriptPairCursor restarted from entry n of a table.
void a_from(Ps1Address r, Ps1Address table, u32 n) {
  stg::Stg_start_first_script_cursor(r, r + kCastCursor, n, table);
}
void b_from(Ps1Address r, Ps1Address table, u32 n) {
  stg::Stg_start_second_script_cursor(r, r + kCastCursor, n, table);
}

// The frame of a frame-script character: previous pose kept, the mode step,
// the scripts stepped, then the requested clip started or the playing one
// advanced.
using CastStep = void(Ps1Address r);
void frame_script_character(Ps1Address r, CastStep* step, i32 (*stepper)(Ps1Address, Ps1Address)) {
  keep_previous_pose(r);
  // From here kPlaying is last frame's request. With clip 1 playing, a step that requests 2 leaves
  // 2 against 1 and the clip starts; on the next frame both are 2 and it advances. This copy must
  // come before the step, or it would wipe out the 0xFF written by hold() and the restarts.
  set_b(r, kPlaying, b(r, kWanted));
  step(r);
  // Stepped after the mode step, so a face script restarted on this frame is already the one being
  // stepped.
  stepper(r, r + kCastCursor);
  if (b(r, kWanted) != b(r, kPlaying))
    func_800322A8(r, b(r, kWanted), ps1_load<i16>(r + kCastStartFrame));
  else
    func_80032488(r);
}

// Duration scripts: (value, hold) pairs, 0x7E ends, 0x7F loops to entry 0.
void show_cell(Ps1Address r, u32 pair, u8 v, const stg::CellGrid& g) {
  // The cell number is turned into a packed offset by the grid's cell size and column count, and
  // the copy applies that offset to the section pair of the model held at 0x88.
  const u32 delta = Math_pack_divmod_scaled(v, g.width, g.height, g.columns);
  Model_rows_copy_with_delta(ps1_r32(r + 0x88), pair, static_cast<i32>(delta));
}
void step_duration(Ps1Address r, u8& cursor, u8& hold_left, Ps1Address script, u32 pair, const stg::CellGrid& g) {
  // A value stays for its hold plus one calls. The pair (5, 3) shows cell 5 on the first call, the
  // next three calls count 3 down to 0, and the fifth call reads the following pair.
  if (hold_left != 0) {
    --hold_left;
    return;
  }
  // The cursor is left on the end mark, so later calls return here too and the last cell stays in
  // the model until another script is selected.
  if (ps1_r8(script + cursor) == kScriptEnd) return;
  // The loop goes on within the same call: entry 0 is read straight away as a value and is not
  // tested for a mark again, so a looping script has to begin with a real pair.
  if (ps1_r8(script + cursor) == kScriptLoop) cursor = 0;
  const u8 v = ps1_r8(script + cursor);
  hold_left = ps1_r8(script + cursor + 1u);
  // The cursor is a byte offset that moves by two and wraps at 256, which limits a script to 128
  // pairs including its closing mark.
  cursor = c_u8(cursor + 2);
  show_cell(r, pair, v, g);
}
void step_durations(Ps1Address r, Ps1Address cursor, u32 pair_a, u32 pair_b, const stg::CellGrid& g) {
  auto& c = ps1_rec<DurationScriptPairCursor>(cursor);
  step_duration(r, c.cursor_a, c.hold_a, c.script_a, pair_a, g);
  step_duration(r, c.cursor_b, c.hold_b, c.script_b, pair_b, g);
}
// Each table holds 32-bit script addresses, so index 2 reads the word 8 bytes in. The index is not
// checked against the table's length. Clearing cursor and hold together makes the new script show
// its first cell on the next step instead of waiting out the old hold.
void select_duration(Ps1Address cursor, u32 index, u32 group, u32 half) {
  auto& c = ps1_rec<DurationScriptPairCursor>(cursor);
  const u32 script = ps1_r32(kDurationTables[group][half] + 4 * index);
  if (half == 0) {
    c.script_a = script;
    c.cursor_a = c.hold_a = 0;
  } else {
    c.script_b = script;
    c.cursor_b = c.hold_b = 0;
  }
}

// Set-up of the duration-script characters: also the speeds, spawn bytes
// 0x0C and 0x0D, and both cursors and holds cleared.
void duration_set_up(Ps1Address r) {
  set_up(r);
  ps1_w32(r + 0x44, 0);
  set_h(r, kSpeed, 0);
  set_b(r, 0x0C, 0);
  set_b(r, 0x0D, 0);
  for (u32 i = 4; i < 8; ++i) set_b(r + kCastCursor, i, 0);
}

// The halfword characters: both scripts restarted together.
void variant_entry(Ps1Address r, u32 n) {
  // The same table is passed for both halves, so one entry number selects the scripts of both.
  stg::Stg_init_script_pair_cursor(r, r + kCastCursor, n, {kVariantScripts, kVariantScripts});
}
void paired_row(Ps1Address r, u32 n) { stg::Stg_init_script_pair_cursor(r, r + kCastCursor, n, {kPairedA, kPairedB}); }
// Adds to the byte instead of setting it. Any nonzero value stops the clip in the update routines,
// and the cue routines release it by writing 0, whatever has been added up.
void freeze_more(Ps1Address r, i32 n) { set_b(r, kHold, b(r, kHold) + n); }
// A state routine's first run sets its step; true on that run.
bool first_run(Ps1Address r) {
  // Needs kRecStep at 0 when a state is entered; the variant's init clears it for that reason.
  // Without that the state's opening actions would be skipped.
  if (b(r, kRecStep) != 0) return false;
  set_b(r, kRecStep, 1);
  return true;
}

// ---- mode steps of the frame-script characters ----

void group_06_main(Ps1Address r) {
  const Ps1Address t = kGroup06Table;
  switch (mode(r)) {
    case 0:
      set_up(r);
      clip_anew_from(r, 4, 0);
      a_from(r, t, 0);
      b_from(r, t, 4);
      set_mode(r, 1);
      break;
    case 1:
      // Clip 4 stands at frame 0 until frame 10 of sub-cue 3. The hold still applies on the frame
      // that changes the mode, so the clip first advances on the frame after.
      hold(r);
      if (at(3, 10)) {
        b_from(r, t, 6);
        set_mode(r, 2);
      }
      break;
    case 2:
      if (at(3, 45)) {
        a_from(r, t, 2);
        b_from(r, t, 4);
      }
      if (at(4, 1)) {
        // No start frame is given: the 0 stored at set-up still applies, and mode 3 holds clip 5
        // there until frame 10 of sub-cue 4.
        clip(r, 5);
        a_from(r, t, 1);
        b_from(r, t, 5);
        set_mode(r, 3);
      }
      break;
    case 3:
      hold(r);
      if (at(4, 10)) set_mode(r, 4);
      break;
    case 4: {
      if (at(5, 1)) b_from(r, t, 7);
      if (at(5, 30)) a_from(r, t, 3);
      // Keyframes of clip 5 that raise a roll cue numbered from 1: reaching keyframe 25, the third
      // entry, writes 3. The keyframe is the one left by the previous frame's clip step, because
      // the clip is advanced after this routine, and the byte is written again on each frame the
      // keyframe still matches.
      constexpr u8 kCueKeys[4] = {3, 17, 25, 32};
      for (u8 i = 0; i < 4; ++i)
        if (keyframe(r, kCueKeys[i])) ps1_w8(kRollCueByte, c_u8(i + 1));
      break;
    }
    default:
      break;
  }
}

void group_06_clips(Ps1Address r) {
  const Ps1Address t = kGroup06Table;
  // Counts the frames since set-up. Mode 0 stores 1 and every later frame adds one before the
  // switch, so mode 1 sees 146 on the 145th frame after set-up, and mode 2 requests clip 7 one
  // frame later.
  if (mode(r) != 0) set_cast_counter(r, cast_counter(r) + 1);
  switch (mode(r)) {
    case 0:
      set_up(r);
      clip_anew_from(r, 6, 55);
      a_from(r, t, 21);
      b_from(r, t, 23);
      set_cast_counter(r, 1);
      set_mode(r, 1);
      break;
    case 1:
      if (cast_counter(r) == 146) set_mode(r, 2);
      break;
    case 2:
      clip_from(r, 7, 0);
      set_mode(r, 3);
      break;
    case 3:
      if (clip_ended(r)) set_mode(r, 4);
      break;
    case 4:
      // Starts at frame 0, which the request for clip 7 left in the record.
      clip(r, 8);
      set_mode(r, 5);
      break;
    default:
      break;
  }
  // These face cues stand outside the switch and go by the frame count alone, so they run in every
  // mode. On a set-up frame that matches one, the cue replaces the script set-up has just started.
  if (at_any({30, 55, 145})) b_from(r, t, 24);
  if (at_any({45, 175})) b_from(r, t, 23);
  if (frame() == 135) {
    a_from(r, t, 22);
    b_from(r, t, 23);
  }
}

void group_09_early(Ps1Address r) {
  const Ps1Address t = kGroup09EarlyTable;
  switch (mode(r)) {
    case 0:
      set_up(r);
      clip_anew_from(r, 1, 0);
      a_from(r, t, 7);
      b_from(r, t, 10);
      set_mode(r, 1);
      break;
    case 1:
      hold(r);
      // Until this cue the opening clip is held at its first frame; afterwards mode 2 lets it run
      // and changes only the face.
      if (at(3, 10)) {
        a_from(r, t, 9);
        set_mode(r, 2);
      }
      break;
    case 2:
      if (at_any({30, 70})) b_from(r, t, 12);
      if (frame() == 50) a_from(r, t, 9);
      if (frame() == 60) b_from(r, t, 11);
      if (frame() == 140) {
        a_from(r, t, 9);
        b_from(r, t, 11);
      }
      break;
    default:
      break;
  }
}

void group_09_main(Ps1Address r) {
  switch (mode(r)) {
    case 0:
      set_up(r);
      clip_anew_from(r, 1, 0);
      a_from(r, kGroup09A, 1);
      b_from(r, kGroup09B, 0);
      set_mode(r, 1);
      break;
    case 1:
      hold(r);
      if (at(3, 55)) a_from(r, kGroup09A, 3);
      // Ends the hold on clip 1. The face change ten frames earlier happens while the body is
      // still frozen.
      if (at(3, 65)) {
        b_from(r, kGroup09B, 2);
        set_mode(r, 2);
      }
      break;
    case 2:
      if (at(3, 115)) b_from(r, kGroup09B, 0);
      if (at(4, 1)) {
        clip(r, 2);
        a_from(r, kGroup09A, 1);
        b_from(r, kGroup09B, 1);
        set_mode(r, 3);
      }
      break;
    case 3:
      // The body is left to clip 2 from here on. The second script switches between entries 3 and
      // 1: 3 at frame 10, 1 at 30, 3 at 40 and 1 at 75.
      if (at_any({10, 40})) b_from(r, kGroup09B, 3);
      if (at_any({30, 75})) b_from(r, kGroup09B, 1);
      if (frame() == 90) a_from(r, kGroup09A, 3);
      break;
    default:
      break;
  }
}

void group_0B_row(Ps1Address r, u32 n) {
  a_from(r, kGroup0BA, n);
  b_from(r, kGroup0BB, n);
}

void group_0B_main(Ps1Address r) {
  switch (mode(r)) {
    case 0:
      set_up(r);
      clip_anew_from(r, 1, 0);
      group_0B_row(r, 5);
      set_mode(r, 1);
      break;
    case 1:
      // The clip runs to keyframe 29 and is then pinned there. Storing 29 as the start frame
      // matters, because the holds of mode 2 would otherwise throw the pose back to frame 0.
      if (keyframe(r, 29)) {
        a_from(r, kGroup0BA, 6);
        restart_from(r, 29);
        set_mode(r, 2);
      }
      break;
    case 2:
      hold(r);
      if (frame() == 50) b_from(r, kGroup0BB, 10);
      if (frame() == 90) {
        a_from(r, kGroup0BA, 0);
        b_from(r, kGroup0BB, 6);
        set_mode(r, 3);
      }
      // Also releases the pose when mode 2 was entered too late for the frame 90 cue. In either
      // case clip 1 plays on from frame 29 until sub-cue 2 begins.
      if (frame() == 160) set_mode(r, 3);
      break;
    case 3:
      if (at(2, 1)) {
        clip_from(r, 2, 0);
        b_from(r, kGroup0BB, 0);
        set_mode(r, 4);
      }
      break;
    case 4:
      if (frame() == 10) group_0B_row(r, 7);
      if (frame() == 60) group_0B_row(r, 8);
      if (frame() == 130) {
        clip_from(r, 3, 0);
        group_0B_row(r, 2);
        set_mode(r, 5);
      }
      break;
    case 5:
      // The sub-cue is tested here because mode 5 lasts from frame 130 of sub-cue 2 into sub-cue
      // 3, which starts clip 4.
      if (at(2, 150)) group_0B_row(r, 8);
      if (at(2, 200)) group_0B_row(r, 2);
      if (at(3, 1)) {
        clip_from(r, 4, 0);
        set_mode(r, 6);
      }
      break;
    case 6:
      if (frame() == 1) group_0B_row(r, 9);
      if (frame() == 60) group_0B_row(r, 4);
      break;
    default:
      break;
  }
}

// Duration-character steps shared by the three groups: the clip started at
// frame 0, advanced, or its pose rebuilt where it stands.
void clip_now(Ps1Address r, i32 n) { func_800322A8(r, n, 0); }
// Unpacks and rebuilds the current pose without advancing the clip.
void pose_in_place(Ps1Address r) {
  Actor_anim_unpack_pose(r);
  Actor_pose_build_yaw(r);
}

}  // namespace

// ---- the multi-phase character ----

i32 St17_init_multi_phase_scene_actor(Ps1Address r, Ps1Address, Ps1Address cursor) {
  set_up(r);
  // Forces clip 9 to start even if the record already names it. The start frame is not written
  // here, so the value already in the record applies.
  clip_anew(r, 9);
  // Phases 3 and 6 count up from this value and each sets it back to 0 when done, so it has to be
  // 0 before the first of them.
  set_cast_counter(r, 0);
  Stg_start_first_script_cursor_e(r, cursor, 6);
  Stg_start_second_script_cursor_e(r, cursor, 9);
  set_mode(r, 1);
  set_phase(r, 0);
  return 0;
}

// Runs as a chain of phases 0 to 12, each moving to the next on a keyframe, a clip's end, a
// counter or a scene cue. Phases that pin the pose store the keyframe as start frame first, then
// hold in the following phase; the phase after that simply stops holding and the clip goes on.
i32 St17_step_multi_phase_scene_actor(Ps1Address r, Ps1Address, Ps1Address cursor) {
  auto A = [&](u32 n) { Stg_start_first_script_cursor_e(r, cursor, n); };
  auto B = [&](u32 n) { Stg_start_second_script_cursor_e(r, cursor, n); };
  switch (phase(r)) {
    case 0:
      if (keyframe(r, 14)) {
        restart_from(r, 14);
        set_phase(r, 1);
      }
      break;
    case 1:
      hold(r);
      // The hold above comes first so that the pose stays frozen in any other sub-cue too, while
      // the face cues belong to sub-cue 0 alone.
      if (sub_cue() != 0) break;
      if (at_any({20, 140, 200})) B(1);
      if (frame() == 40) B(11);
      if (frame() == 95) B(0);
      if (frame() == 120) {
        A(1);
        B(10);
      }
      if (frame() == 150) B(10);
      if (frame() == 220) {
        A(3);
        B(2);
        set_phase(r, 2);
      }
      break;
    case 2:
      if (at(1, 1)) {
        clip_from(r, 10, 0);
        A(2);
        B(6);
        set_phase(r, 3);
      }
      break;
    case 3:
      if (!clip_ended(r)) break;
      // Keeps the final pose a little longer: 30 calls raise the counter from 0 to 30, the 31st
      // clears it and moves on, and clip 11 is requested on the call after that.
      if (cast_counter(r) < 30) {
        set_cast_counter(r, cast_counter(r) + 1);
      } else {
        set_cast_counter(r, 0);
        set_phase(r, 4);
      }
      break;
    case 4:
      clip_from(r, 11, 0);
      A(0);
      B(11);
      set_phase(r, 5);
      break;
    case 5:
      if (at(2, 10)) {
        A(8);
        B(4);
      }
      if (at(2, 25)) B(11);
      if (at(2, 48)) B(4);
      if (at(4, 1)) {
        clip_from(r, 12, 0);
        A(2);
        B(12);
        set_phase(r, 6);
      }
      break;
    case 6:
      hold(r);
      // Clip 12 is held at its start for eleven calls: ten raise the counter from 0 to 10, the
      // eleventh passes the test. The first face script changes and the counter is cleared for the
      // next use.
      if (cast_counter(r) > 9) {
        A(4);
        set_cast_counter(r, 0);
        set_phase(r, 7);
      } else {
        set_cast_counter(r, cast_counter(r) + 1);
      }
      break;
    case 7:
      if (at(4, 25) || at(4, 195)) B(1);
      if (at(4, 55) || at(4, 125)) B(12);
      if (at(4, 85)) {
        A(2);
        B(5);
      }
      if (at(5, 1)) {
        clip_from(r, 13, 0);
        A(5);
        B(7);
        set_phase(r, 8);
      }
      break;
    case 8:
      // First of two stops within clip 13. It is pinned at keyframe 14 through phase 9, runs on in
      // phase 10 to keyframe 32, and is pinned there through phase 11.
      if (keyframe(r, 14)) {
        restart_from(r, 14);
        A(7);
        B(13);
        set_phase(r, 9);
      }
      break;
    case 9:
      hold(r);
      if (frame() == 50) {
        A(5);
        B(7);
      }
      if (frame() == 60) B(13);
      if (frame() == 100) B(7);
      if (frame() == 120) {
        A(7);
        B(13);
        set_phase(r, 10);
      }
      break;
    case 10:
      if (keyframe(r, 32)) {
        restart_from(r, 32);
        set_phase(r, 11);
      }
      break;
    case 11:
      hold(r);
      // The cues of phases 9 to 12 read the frame count alone and rely on the chain arriving in
      // time; reaching phase 11 after frame 200 would leave the pose held until the count comes
      // round again.
      if (frame() == 170) {
        A(5);
        B(7);
      }
      if (frame() == 200) {
        A(7);
        B(13);
        set_phase(r, 12);
      }
      break;
    case 12:
      if (frame() == 243) {
        A(5);
        B(8);
      }
      break;
    default:
      break;
  }
  return 0;
}

// ---- the frame-script characters ----

i32 St17_group_06_step_scene_scripts(Ps1Address r) {
  // The characters of this family share one frame routine and differ only in mode step and in the
  // stepper that knows their atlas and section pair.
  frame_script_character(r, &group_06_main, &Stg_step_model_row_script_pair_33_37_a);
  return 0;
}
i32 St17_group_06_step_clips_and_cued_scripts(Ps1Address r) {
  frame_script_character(r, &group_06_clips, &Stg_step_model_row_script_pair_33_37_b);
  return 0;
}
i32 St17_group_09_step_early_scene_scripts(Ps1Address r) {
  frame_script_character(r, &group_09_early, &Stg_step_model_row_script_pair_rows_10_12_a);
  return 0;
}
i32 St17_group_09_step_scene_scripts(Ps1Address r) {
  frame_script_character(r, &group_09_main, &Stg_step_model_row_script_pair_rows_10_12_a);
  return 0;
}
i32 St17_group_0B_step_scene_scripts(Ps1Address r) {
  frame_script_character(r, &group_0B_main, &Stg_step_model_row_script_pair_2A_40_b);
  return 0;
}

// ---- the duration-script characters ----

i32 St17_text_pair_select_first(Ps1Address cursor, u32 index) {
  // The last two arguments pick the table: the character group, then 0 for the first script and 1
  // for the second. The five selectors below differ only in these.
  select_duration(cursor, index, 0, 0);
  return 0;
}
i32 St17_text_pair_select_second(Ps1Address cursor, u32 index) {
  select_duration(cursor, index, 0, 1);
  return 0;
}
i32 St17_text_pair_select_first_b(Ps1Address cursor, u32 index) {
  select_duration(cursor, index, 1, 0);
  return 0;
}
i32 St17_text_pair_select_second_b(Ps1Address cursor, u32 index) {
  select_duration(cursor, index, 1, 1);
  return 0;
}
i32 St17_text_pair_select_first_c(Ps1Address cursor, u32 index) {
  select_duration(cursor, index, 2, 0);
  return 0;
}
i32 St17_text_pair_select_second_c(Ps1Address cursor, u32 index) {
  select_duration(cursor, index, 2, 1);
  return 0;
}

i32 St17_group_06_step_text_cursors(Ps1Address r, Ps1Address cursor) {
  step_durations(r, cursor, kCellPair10, kCellPair12, stg::kAtlas51x55);
  return 0;
}
i32 St17_group_09_step_text_cursors(Ps1Address r, Ps1Address cursor) {
  step_durations(r, cursor, kCellPair0F, kCellPair11, stg::kAtlas51x55);
  return 0;
}
// Sections match those of group 06, but the cells come from the 42 x 64 atlas, so the scripts of
// the two groups cannot be exchanged.
i32 St17_group_0B_step_text_cursors(Ps1Address r, Ps1Address cursor) {
  step_durations(r, cursor, kCellPair10, kCellPair12, stg::kAtlas42x64);
  return 0;
}

// Mode 1 rebuilds the same pose each frame and mode 3 moves and animates. Nothing in this routine
// goes from 1 to 2 or from 3 to 4, so those changes have to be written into the record's mode from
// outside.
i32 St17_group_06_step_motion_and_timed_text(Ps1Address r) {
  const Ps1Address c = r + kCastCursor;
  keep_previous_pose(r);
  switch (mode(r)) {
    case 0:
      duration_set_up(r);
      St17_text_pair_select_first(c, 0);
      St17_text_pair_select_second(c, 0);
      clip_now(r, 1);
      set_mode(r, 1);
      break;
    case 1:
    case 4:
      pose_in_place(r);
      break;
    case 2:
      // The speed is stored once and control falls through, so the first movement happens on the
      // frame mode 2 is seen, not one frame later.
      set_h(r, kSpeed, 32);
      set_mode(r, 3);
      [[fallthrough]];
    case 3:
      func_8002FEA4(r, ps1_load<i16>(r + kSpeed), 0, 0);
      func_80032488(r);
      break;
    default:
      break;
  }
  // The face follows its scripts only in sub-cue 6.
  if (sub_cue() != 6) return 0;
  if (at_any({45, 160, 200})) St17_text_pair_select_first(c, 1);
  if (at_any({53, 168, 208})) St17_text_pair_select_first(c, 0);
  if (frame() == 65) St17_text_pair_select_second(c, 2);
  if (at_any({150, 230})) St17_text_pair_select_second(c, 0);
  if (frame() == 218) St17_text_pair_select_second(c, 1);
  // Stepped after the selections, so a script chosen on this frame shows its first cell on the
  // same frame. For example, script 1 chosen at frame 45 shows at 45 and gives way to script 0 at
  // 53.
  St17_group_06_step_text_cursors(r, c);
  return 0;
}

i32 St17_group_09_step_timed_text(Ps1Address r) {
  const Ps1Address c = r + kCastCursor;
  keep_previous_pose(r);
  switch (mode(r)) {
    case 0:
      duration_set_up(r);
      St17_text_pair_select_first_b(c, 0);
      St17_text_pair_select_second_b(c, 0);
      clip_now(r, 3);
      set_mode(r, 1);
      break;
    // Modes 1 and 3 advance the clip; mode 2 falls to the default and the body stands still, while
    // the face cues below carry on in every mode.
    case 1:
    case 3:
      func_80032488(r);
      break;
    default:
      break;
  }
  if (at_any({10, 105})) St17_text_pair_select_second_b(c, 1);
  if (frame() == 85) {
    St17_text_pair_select_second_b(c, 0);
    St17_text_pair_select_first_b(c, 1);
  }
  if (frame() == 150) St17_text_pair_select_second_b(c, 0);
  if (at_any({160, 170})) St17_text_pair_select_first_b(c, 1);
  St17_group_09_step_text_cursors(r, c);
  return 0;
}

i32 St17_group_0B_step_timed_text(Ps1Address r) {
  const Ps1Address c = r + kCastCursor;
  keep_previous_pose(r);
  if (sub_cue() != 2) return 0;
  const u32 f = frame();
  // Set-up hangs on frame 1 of sub-cue 2 rather than on a mode, so it is repeated each time that
  // frame comes round.
  if (f == 1) {
    duration_set_up(r);
    St17_text_pair_select_first_c(c, 0);
    St17_text_pair_select_second_c(c, 0);
    clip_now(r, 5);
  }
  // Clip 5 waits at its start until frame 22, advances for the 40 frames 22 to 61, rests, and runs
  // again from frame 431.
  if ((f >= 22 && f <= 61) || f > 430) func_80032488(r);
  if (at_any({20, 105, 180, 300, 430})) St17_text_pair_select_second_c(c, 1);
  if (at_any({75, 270, 500})) {
    St17_text_pair_select_first_c(c, 1);
    St17_text_pair_select_second_c(c, 0);
  }
  if (at_any({165, 380})) St17_text_pair_select_second_c(c, 0);
  if (f == 410) St17_text_pair_select_first_c(c, 1);
  St17_group_0B_step_text_cursors(r, c);
  return 0;
}

// ---- the group 0B variant character (halfword scripts) ----

i32 St17_group_0B_actor_update(Ps1Address r) {
  // The state routine, picked from the table by phase, runs first. A clip it starts or a hold it
  // changes therefore counts on this same frame: starting a clip and clearing the hold also
  // advances that clip once.
  stg::call({kVariantStates, 1}, phase(r), r, "scene variant state table");
  if (b(r, kHold) == 0) func_80032488(r);
  Stg_step_model_row_halfword_script_pair_2A_40(r, r + kCastCursor);
  return 0;
}

// The scene's cue number picks the opening clip and the state: cue 4, for instance, sets 250 at
// kZ, starts clip 3 and enters state 3. A cue not listed starts no clip and leaves the phase as it
// was. The hold added at the end keeps the opening pose still until a state clears it.
i32 St17_group_0B_init_scene_variant_actor(Ps1Address r) {
  drawn_and_bound(r);
  const u8 c = cue();
  switch (c) {
    case 2:
      clip_now(r, 1);
      set_phase(r, 1);
      break;
    case 4:
      set_h(r, kZ, 250);
      clip_now(r, 3);
      set_phase(r, 3);
      break;
    case 8:
      set_h(r, kZ, 240);
      clip_now(r, 4);
      set_phase(r, 4);
      break;
    case 11:
      clip_now(r, 7);
      set_phase(r, 5);
      break;
    default:
      break;
  }
  variant_entry(r, 10);
  set_b(r, kRecStep, 0);
  freeze_more(r, c == 11 ? 2 : 1);
  return 0;
}

i32 St17_group_0B_cue_script_pairs_00_to_02(Ps1Address r) {
  if (first_run(r)) {
    // Releases the clip that init left held. It runs until frame 20, where the hold is added
    // again, and the face scripts keep changing over the frozen body.
    set_b(r, kHold, 0);
    variant_entry(r, 10);
  }
  if (frame() == 35) variant_entry(r, 11);
  if (frame() == 290) variant_entry(r, 12);
  if (frame() == 20) freeze_more(r, 1);
  return 0;
}

i32 St17_group_0B_cue_script_pairs_03_to_05(Ps1Address r) {
  if (first_run(r)) {
    clip_now(r, 2);
    set_b(r, kHold, 0);
    variant_entry(r, 13);
  }
  if (frame() == 25) variant_entry(r, 14);
  if (frame() == 85) variant_entry(r, 15);
  return 0;
}

i32 St17_group_0B_cue_script_pairs_06_and_07(Ps1Address r) {
  if (first_run(r)) {
    set_b(r, kHold, 0);
    variant_entry(r, 16);
  }
  if (frame() == 55) variant_entry(r, 17);
  return 0;
}

i32 St17_group_0B_cue_script_pairs_08_and_09(Ps1Address r) {
  // The result is not needed, but the call still marks the state as entered; everything below goes
  // by frame count.
  first_run(r);
  if (at_any({1, 45})) variant_entry(r, 18);
  if (frame() == 5) {
    variant_entry(r, 19);
    // The opening clip is held until now. Clips 5 and 6 follow at frames 80 and 120, and frame 180
    // freezes the last one where it stands.
    set_b(r, kHold, 0);
  }
  if (frame() == 80) {
    clip_now(r, 5);
    set_b(r, kHold, 0);
  }
  if (frame() == 120) {
    clip_now(r, 6);
    variant_entry(r, 18);
    set_b(r, kHold, 0);
  }
  if (frame() == 180) {
    variant_entry(r, 19);
    freeze_more(r, 1);
  }
  return 0;
}

i32 St17_group_0B_cue_script_pair_0A(Ps1Address r) {
  if (first_run(r)) variant_entry(r, 20);
  return 0;
}

i32 St17_cue_timed_script_pairs_and_clips(Ps1Address r) {
  first_run(r);
  if (at_any({1, 430})) variant_entry(r, 21);
  if (at_any({50, 165, 480})) variant_entry(r, 22);
  if (at_any({90, 360})) variant_entry(r, 23);
  if (at_any({200, 260})) variant_entry(r, 24);
  if (at_any({235, 310})) variant_entry(r, 25);
  // Starting clip 7 here puts it back to frame 0 even if it is already the current clip, and
  // clearing the hold lets it run.
  if (frame() == 185) {
    clip_now(r, 7);
    set_b(r, kHold, 0);
  }
  if (frame() == 320) {
    clip_now(r, 8);
    variant_entry(r, 20);
    set_b(r, kHold, 0);
  }
  return 0;
}

// ---- the halfword-script character ----

i32 St17_step_actor_script_pair(Ps1Address r, Ps1Address cursor) {
  // Only the script pair description is fixed here; the shared stepper does the work on the cursor
  // it is given.
  return stg::Stg_step_model_row_script_pair(r, cursor, kActorScriptPair);
}

i32 St17_timed_paired_script_actor_update(Ps1Address r) {
  stg::call({kPairedStates, 1}, phase(r), r, "paired script actor state table");
  if (b(r, kHold) == 0) func_80032488(r);
  St17_step_actor_script_pair(r, r + kCastCursor);
  return 0;
}

i32 St17_init_timed_paired_script_actor(Ps1Address r) {
  drawn_and_bound(r);
  // The hold is cleared below, so unlike the variant character this one animates from its first
  // update.
  clip_now(r, 1);
  paired_row(r, 6);
  set_phase(r, 1);
  set_b(r, kHold, 0);
  return 0;
}

i32 St17_step_timed_paired_script_cues(Ps1Address r) {
  // One event per frame count, with no sub-cue test. Clip and face change together at frame 30;
  // row 2, set at 95, gives way to row 3 five frames later.
  switch (frame()) {
    case 30:
      clip_now(r, 2);
      paired_row(r, 0);
      break;
    case 45:
      paired_row(r, 1);
      break;
    case 95:
      paired_row(r, 2);
      break;
    case 100:
      paired_row(r, 3);
      break;
    case 120:
      clip_now(r, 3);
      break;
    case 140:
      paired_row(r, 4);
      break;
    case 190:
      paired_row(r, 5);
      break;
    default:
      break;
  }
  return 0;
}

// ---- the clip-only characters ----

i32 St17_step_gated_clip_01_actor(Ps1Address r) {
  keep_previous_pose(r);
  if (mode(r) == 0) {
    set_up(r);
    set_b(r, 0x0C, 0);
    set_b(r, 0x0D, 0);
    ps1_w32(r + 0x44, 0);
    set_h(r, kSpeed, 0);
    clip_now(r, 1);
    set_mode(r, 1);
  } else if (mode(r) == 2) {
    func_80032488(r);
  }
  return 0;
}

i32 St17_step_clip_00_actor(Ps1Address r) {
  if (mode(r) == 0) {
    set_up(r);
    clip_now(r, 0);
    set_mode(r, 1);
  } else {
    func_80032488(r);
  }
  return 0;
}

}  // namespace st17

// Pairs each routine with its address in the overlay. The state routines are not called by name
// above but reached through the stage's state tables, so name and address must stay matched.
PC_R4_OVL(st17, St17_init_multi_phase_scene_actor, 0x80108B28)
PC_R4_OVL(st17, St17_step_multi_phase_scene_actor, 0x80108BD4)
PC_R4_OVL(st17, St17_group_06_step_scene_scripts, 0x80106B70)
PC_R4_OVL(st17, St17_group_06_step_clips_and_cued_scripts, 0x8010702C)
PC_R4_OVL(st17, St17_group_06_step_motion_and_timed_text, 0x8010761C)
PC_R4_OVL(st17, St17_group_09_step_early_scene_scripts, 0x80107C38)
PC_R4_OVL(st17, St17_group_09_step_scene_scripts, 0x80108040)
PC_R4_OVL(st17, St17_group_09_step_timed_text, 0x80108668)
PC_R4_OVL(st17, St17_group_0B_step_scene_scripts, 0x80109334)
PC_R4_OVL(st17, St17_group_0B_step_timed_text, 0x80109A58)
PC_R4_OVL(st17, St17_group_0B_actor_update, 0x80109CA4)
PC_R4_OVL(st17, St17_group_0B_init_scene_variant_actor, 0x80109D18)
PC_R4_OVL(st17, St17_group_0B_cue_script_pairs_00_to_02, 0x80109E5C)
PC_R4_OVL(st17, St17_group_0B_cue_script_pairs_03_to_05, 0x80109F28)
PC_R4_OVL(st17, St17_group_0B_cue_script_pairs_06_and_07, 0x80109FD4)
PC_R4_OVL(st17, St17_group_0B_cue_script_pairs_08_and_09, 0x8010A04C)
PC_R4_OVL(st17, St17_group_0B_cue_script_pair_0A, 0x8010A168)
PC_R4_OVL(st17, St17_cue_timed_script_pairs_and_clips, 0x8010A1B4)
PC_R4_OVL(st17, St17_timed_paired_script_actor_update, 0x8010787C)
PC_R4_OVL(st17, St17_init_timed_paired_script_actor, 0x801078F0)
PC_R4_OVL(st17, St17_step_timed_paired_script_cues, 0x80107970)
PC_R4_OVL(st17, St17_step_actor_script_pair, 0x80107AEC)
PC_R4_OVL(st17, St17_group_06_step_text_cursors, 0x801074B8)
PC_R4_OVL(st17, St17_group_09_step_text_cursors, 0x80108504)
PC_R4_OVL(st17, St17_group_0B_step_text_cursors, 0x801098F4)
PC_R4_OVL(st17, St17_text_pair_select_first, 0x80107478)
PC_R4_OVL(st17, St17_text_pair_select_second, 0x80107498)
PC_R4_OVL(st17, St17_text_pair_select_first_b, 0x801084C4)
PC_R4_OVL(st17, St17_text_pair_select_second_b, 0x801084E4)
PC_R4_OVL(st17, St17_text_pair_select_first_c, 0x801098B4)
PC_R4_OVL(st17, St17_text_pair_select_second_c, 0x801098D4)
PC_R4_OVL(st17, St17_step_gated_clip_01_actor, 0x80108864)
PC_R4_OVL(st17, St17_step_clip_00_actor, 0x80108998)
