// Stage overlay 0x0B: the actors of the lake's cut scenes. Four families of
// class-0x40 characters whose state routines each play one clip and restart
// their face scripts at fixed frames of the cue row; plainer figures that
// wait, drift or stand below the first scene slot; and the figures swaying
// on the lake's waves.
#include <initializer_list>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/kind_tables.h"
#include "game/stage/framework/scene_actors.h"
#include "game/stage/objects/spark_rows.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
namespace {

// set_state stores a halfword at kState, so in little-endian order the state lands in 0x09 and its
// zero high byte in kStep. A new state therefore starts at step 0, which the routines below take
// as their first call.
inline constexpr u32 kState = 0x09, kStep = 0x0A, kCounter = 0x0C, kHold = 0x0D;
// The face-script cursor lies inside the actor's own record; restart and the family's stepper must
// both be given this same address.
inline constexpr u32 kCursor = 0x4E0;
inline constexpr u32 kScale = 0x158, kColour = 0x15E, kClip = 0xAC;
inline constexpr i16 kUnitScale = 512;
inline constexpr u16 kNormalColour = 0x4210;

// The scene's shared work record. The actors only read its cue, sub-cue, frame count and slots;
// the cue routines in lake_scenes.cpp direct them the other way, by writing state and hold bytes
// into the actor records.
SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
u8 rb(Ps1Address r, u32 o) { return ps1_r8(r + o); }
void wb(Ps1Address r, u32 o, i32 v) { ps1_w8(r + o, c_u8(v)); }
// The hold is a byte that stops the clip while it is non-zero. Actors raise it by one, but the
// scene's release writes 0, so a single release frees an actor however often it was raised.
void hold_more(Ps1Address r) { wb(r, kHold, rb(r, kHold) + 1); }
// A state written with its step, as one halfword.
void set_state(Ps1Address r, u8 state) { ps1_w16(r + kState, state); }

// One value goes to the three i16 scales at 0x158, 0x15A and 0x15C; the colour halfword follows
// directly at 0x15E.
void set_scale(Ps1Address r, i16 s) {
  for (u32 a = 0; a < 3; ++a) ps1_store<i16>(r + kScale + 2 * a, s);
}
void start_clip(Ps1Address r, i32 clip) { func_800322A8(r, clip, 0); }
// Sets the i16 position only. The 32-bit copy at 0x1C to 0x24, which below_slot_0 keeps in step,
// is left as it was.
void place(Ps1Address r, i16 x, i16 y, i16 z) {
  ps1_store<i16>(r + 0x14, x);
  ps1_store<i16>(r + 0x16, y);
  ps1_store<i16>(r + 0x18, z);
}

// ---- The script families ----
using Stepper = i32 (*)(Ps1Address owner, Ps1Address cursor);
using Restart = i32 (*)(Ps1Address owner, Ps1Address cursor, u32 row);
// What differs between the four families: the table of state routines, the restart bound to that
// family's script tables, and the stepper. Restart and stepper work on one cursor, so a family's
// pair must stay matched.
struct Family {
  Ps1Address states;
  Restart restart;
  Stepper step;
};
const Family kV{0x8011A420, &Stg_init_script_pair_cursor, &Stg_step_model_row_halfword_script_pair_rows_10_12};
const Family kW{0x8011A570, &Stg_init_script_pair_cursor_b, &Stg_step_model_row_halfword_script_pair_rows_10_12};
const Family kX{0x8011A75C, &Stg_init_script_pair_cursor_c, &Stg_step_model_row_halfword_script_pair_2A_40_a};
const Family kY{0x8011A938, &Stg_init_script_pair_cursor_d, &Stg_step_model_row_halfword_script_pair_2A_40_a};

void restart(Ps1Address r, const Family& f, u32 row) { f.restart(r, r + kCursor, row); }

// The frame routine of a family: its state, the clip unless held, its scripts.
i32 family_frame(Ps1Address r, const Family& f, bool still_in_scene_pause) {
  // The state routine runs before the hold is tested, so a hold it raises or clears already counts
  // for the clip in this same frame.
  game_table_fn<i32(Ps1Address)>(f.states, rb(r, kState), "lake scene actor states", 1)(r);
  // The hold stops only the clip. The face scripts below go on stepping, so a waiting character
  // still plays the row its initialiser started.
  if (rb(r, kHold) == 0) func_80032488(r);
  // Only family Y asks for this pause. Its state routine and clip have already run by now; a
  // non-zero scene byte 0x07 freezes just the face scripts.
  if (still_in_scene_pause && ps1_r8(kSceneWorkAddr + 0x07) != 0) return 0;
  f.step(r, r + kCursor);
  return 0;
}

// The set-up every character shares: drawn, unit scale, normal colour, its model.
void dress(Ps1Address r, Ps1Address variant) {
  wb(r, 0, rb(r, 0) | 2);
  set_scale(r, kUnitScale);
  ps1_w16(r + kColour, kNormalColour);
  func_8002F9C4(r, variant);
}

// A state's clip and face schedule: on its first call the clip from frame 0
// and the first row; then at listed frames of the cue row another row, the
// counter cleared or counted.
enum class Act : u8 { kRow, kRowClear, kCount };
// One entry of a schedule. For kCount the row is ignored, so those entries carry a 0 that starts
// nothing.
struct At {
  u16 frame;
  i8 row;
  Act act = Act::kRow;
};
// The family and the list are borrowed. The braces written in a play call live until that call
// returns, so a Schedule copied and kept for later would refer to a list that is gone.
struct Schedule {
  const Family& family;
  u8 clip;
  i8 first_row;  // -1: none
  bool clear_first = false;
  i8 sub_cue = -1;  // the only sub-cue its frames act in (-1: any)
  std::initializer_list<At> at = {};
};

// Shared body of the timed states. The first call only starts things and returns before the
// schedule is read, so an entry falling on that very frame would not act; the calls after it
// compare the cue row's frame with each entry.
i32 play(Ps1Address r, const Schedule& s) {
  if (rb(r, kStep) == 0) {
    start_clip(r, s.clip);
    if (s.first_row >= 0) restart(r, s.family, static_cast<u32>(s.first_row));
    if (s.clear_first) wb(r, kCounter, 0);
    wb(r, kStep, 1);
    return 0;
  }
  if (s.sub_cue >= 0 && scene().sub_cue != s.sub_cue) return 0;
  const u32 frame = scene().frames_in_record;
  // Frames are matched for equality and the whole list is scanned, so entries may stand in any
  // order, but a frame the counter jumps over is not made up later. None of the lists uses frame
  // 0.
  for (const At& a : s.at) {
    if (a.frame != frame) continue;
    if (a.act == Act::kCount) {
      wb(r, kCounter, rb(r, kCounter) + 1);
      continue;
    }
    restart(r, s.family, static_cast<u32>(a.row));
    if (a.act == Act::kRowClear) wb(r, kCounter, 0);
  }
  return 0;
}

// ---- Scene slot 0 ----
// Slot 0's record's position, 922 lower; nothing while the slot word names no record.
void below_slot_0(Ps1Address r) {
  // The slot is read anew on each call, so the figure follows whatever record holds slot 0 now.
  // With no record the old position stays.
  const Ps1Address s = scene().slots[0];
  if (s == 0) return;
  for (u32 a = 0; a < 3; ++a) {
    ps1_w16(r + 0x14 + 2 * a, ps1_r16(s + 0x14 + 2 * a));
    ps1_w32(r + 0x1C + 4 * a, ps1_r32(s + 0x1C + 4 * a));
  }
  // The height is kept twice, as an i16 and as 16.16 fixed point, and both must move by the same
  // 922 or the two would disagree. Adding makes it lower, as y grows downwards.
  ps1_store<i16>(r + 0x16, c_s16(ps1_load<i16>(r + 0x16) + 922));
  ps1_w32(r + 0x20, static_cast<u32>(c_add(ps1_load<i32>(r + 0x20), 922 << 16)));
}

// ---- The swaying figures ----
inline constexpr Ps1Address kSwayPhases = 0x8011B4A8;
inline constexpr Ps1Address kSwayBases = 0x80100278;  // five i16 heights by parameter 0
inline constexpr Ps1Address kWaveTable = 0x800BBCF8;  // 64 i16: the high byte is the wave
// The sway figures give the common bytes other uses: 0x0C, the script families' counter, is here
// the figure's number, and the hold byte 0x0D serves as the drift flag.
inline constexpr u32 kSwayParam = 0x0C, kSwayCounter = 0x0B, kDriftY = 0x0E, kDriftZ = 0x0F;

// The mask keeps the index within 64 entries, and the extra byte picks the signed high half of a
// little-endian i16. Index 71 becomes 7 and reads byte 15 of the table.
i32 wave(u32 i) { return static_cast<i8>(ps1_r8(kWaveTable + 2 * (i & 63) + 1)); }
// The two drift bytes are signed and subtracted: 3 lowers the coordinate by 3 each frame, while
// 0xFE, which is -2, raises it by 2.
void drift(Ps1Address r) {
  ps1_store<i16>(r + 0x16, c_s16(ps1_load<i16>(r + 0x16) - static_cast<i8>(rb(r, kDriftY))));
  ps1_store<i16>(r + 0x18, c_s16(ps1_load<i16>(r + 0x18) - static_cast<i8>(rb(r, kDriftZ))));
}

// A phase: clip 0 first; in cue 2 the drift flag on and off at its frames.
i32 sway_phase(Ps1Address r, u32 on, u32 off, bool on_at_start) {
  // The first call starts the clip and does not look at the frames. Only phase 0 has on_at_start,
  // and for it the on frame is never compared, which is why it passes 0.
  if (rb(r, kStep) == 0) {
    start_clip(r, 0);
    wb(r, kStep, 1);
    // A figure that begins in cue 2 drifts from its first frame; in another cue the flag is
    // cleared, and nothing later in this phase sets it.
    if (on_at_start) wb(r, kHold, scene().cue == 2 ? rb(r, kHold) + 1 : 0);
    return 0;
  }
  if (scene().cue != 2) return 0;
  const u32 frame = scene().frames_in_record;
  if (!on_at_start && frame == on) hold_more(r);
  if (frame == off) wb(r, kHold, 0);
  return 0;
}

}  // namespace

// ---- Script-row restarts of families W, X and Y ----

i32 Stg_init_script_pair_cursor_b(Ps1Address owner, Ps1Address cursor, u32 row) {
  // The same shared restart as the other families, given this family's own two script tables; a
  // row number therefore means something different in each family.
  return stg::Stg_init_script_pair_cursor(owner, cursor, row, {0x8011A6E4, 0x8011A720});
}
PC_R4_OVL(st0b, Stg_init_script_pair_cursor_b, 0x801033C8)
i32 Stg_init_script_pair_cursor_c(Ps1Address owner, Ps1Address cursor, u32 row) {
  return stg::Stg_init_script_pair_cursor(owner, cursor, row, {0x8011A8D0, 0x8011A904});
}
PC_R4_OVL(st0b, Stg_init_script_pair_cursor_c, 0x80103BC8)
i32 Stg_init_script_pair_cursor_d(Ps1Address owner, Ps1Address cursor, u32 row) {
  return stg::Stg_init_script_pair_cursor(owner, cursor, row, {0x8011AA90, 0x8011AAC0});
}
PC_R4_OVL(st0b, Stg_init_script_pair_cursor_d, 0x80104404)

// ---- Frame routines ----

i32 St0b_variant_script_actor_update(Ps1Address r) { return family_frame(r, kV, false); }
PC_R4_OVL(st0b, St0b_variant_script_actor_update, 0x801028E8)
i32 St0b_script_actor_A570_update(Ps1Address r) { return family_frame(r, kW, false); }
PC_R4_OVL(st0b, St0b_script_actor_A570_update, 0x80102F24)
i32 St0b_lake_cued_actor_update(Ps1Address r) { return family_frame(r, kX, false); }
PC_R4_OVL(st0b, St0b_lake_cued_actor_update, 0x8010355C)
i32 St0b_step_mode_and_payload(Ps1Address r) { return family_frame(r, kY, true); }
PC_R4_OVL(st0b, St0b_step_mode_and_payload, 0x80103D5C)

// ---- Initialisers ----

i32 St0b_init_variant_script_actor(Ps1Address r) {
  // The address of the record's subtype byte is handed over as the variant, where the initialisers
  // without variants pass 0.
  dress(r, r + kRecSubtype);
  // The cue in which the actor appears picks its opening. In a cue not listed it is only dressed
  // and held, and its state byte stays as it was.
  switch (scene().cue) {
    case 0:
      start_clip(r, 8);
      restart(r, kV, 3);
      set_state(r, 1);
      break;
    case 3:
      start_clip(r, 10);
      restart(r, kV, 4);
      place(r, 260, 20, 210);
      set_state(r, 3);
      break;
    case 5:
      start_clip(r, 11);
      restart(r, kV, 7);
      place(r, 260, 20, 210);
      set_state(r, 4);
      break;
    default: break;
  }
  hold_more(r);
  // set_state has already cleared the step on the listed cues; this covers the default path, which
  // does not call it.
  wb(r, kStep, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_variant_script_actor, 0x8010295C)

i32 St0b_start_mode_1_anim_1_script_row_0_a(Ps1Address r) {
  dress(r, 0);
  start_clip(r, 1);
  restart(r, kW, 0);
  // The clip waits on its first frame until a cue routine writes 0 to the hold, while script row 0
  // is already running.
  hold_more(r);
  set_state(r, 1);
  return 0;
}
PC_R4_OVL(st0b, St0b_start_mode_1_anim_1_script_row_0_a, 0x80102F98)

i32 St0b_start_mode_3_anim_2_script_row_B(Ps1Address r) {
  dress(r, 0);
  start_clip(r, 2);
  restart(r, kW, 11);
  hold_more(r);
  set_state(r, 3);
  return 0;
}
PC_R4_OVL(st0b, St0b_start_mode_3_anim_2_script_row_B, 0x801030BC)

i32 Stg_init_lake_cued_actor(Ps1Address r) {
  dress(r, 0);
  const u8 cue = scene().cue;
  struct Start {
    u8 cue, clip, row, state;
  };
  // At most one entry matches the cue, and with none the state is left alone. Cue 3, for example,
  // gives clip 12, row 6 and state 5, then the fixed position below.
  for (const Start& s : {Start{0, 8, 1, 1}, Start{3, 12, 6, 5}, Start{5, 13, 8, 6}}) {
    if (s.cue != cue) continue;
    start_clip(r, s.clip);
    restart(r, kX, s.row);
    set_state(r, s.state);
    if (cue != 0) {
      place(r, 255, 0, 400);
      // The clip is stepped once by hand here, because the hold raised below makes family_frame
      // leave it out from then on.
      func_80032488(r);
    }
  }
  hold_more(r);
  wb(r, kStep, 0);
  return 0;
}
PC_R4_OVL(st0b, Stg_init_lake_cued_actor, 0x801035D0)

i32 St0b_start_mode_1_anim_1_script_row_0_b(Ps1Address r) {
  dress(r, 0);
  start_clip(r, 1);
  restart(r, kY, 0);
  hold_more(r);
  set_state(r, 1);
  return 0;
}
PC_R4_OVL(st0b, St0b_start_mode_1_anim_1_script_row_0_b, 0x80103DE0)

i32 St0b_start_mode_4_anim_3(Ps1Address r) {
  // Unlike the other openings this starts no script row, so the cursor keeps what it held before.
  dress(r, 0);
  start_clip(r, 3);
  hold_more(r);
  set_state(r, 4);
  return 0;
}
PC_R4_OVL(st0b, St0b_start_mode_4_anim_3, 0x80103FC4)

i32 St0b_start_animation_0_script_row_0(Ps1Address r) {
  // This one runs as a once-only step: it leaves the state byte alone and raises the step at its
  // end, so later calls return here.
  if (rb(r, kStep) != 0) return 0;
  wb(r, 0, rb(r, 0) | 2);
  set_scale(r, kUnitScale);
  ps1_w16(r + kColour, kNormalColour);
  Table_lookup_entry_alt(r, 0);
  start_clip(r, 0);
  restart(r, kY, 0);
  hold_more(r);
  wb(r, kStep, rb(r, kStep) + 1);
  return 0;
}
PC_R4_OVL(st0b, St0b_start_animation_0_script_row_0, 0x80104364)

// ---- The families' performances ----

i32 St0b_step_animation_8_script_rows_3_0(Ps1Address r) { return play(r, {kV, 8, 3, false, -1, {{30, 0}}}); }
PC_R4_OVL(st0b, St0b_step_animation_8_script_rows_3_0, 0x80102AA8)
i32 St0b_step_animation_9_script_rows_1_2_5(Ps1Address r) { return play(r, {kV, 9, 1, false, -1, {{25, 2}, {145, 5}}}); }
PC_R4_OVL(st0b, St0b_step_animation_9_script_rows_1_2_5, 0x80102B30)
i32 St0b_step_animation_0a_script_cues(Ps1Address r) {
  // No row starts with the clip; the first comes at frame 1, with the counter cleared. Rows 4 and
  // 6 then alternate: 6 at 72, 4 at 85, 6 at 170.
  return play(r, {kV, 10, -1, false, -1, {{1, 4, Act::kRowClear}, {72, 6}, {85, 4}, {170, 6}}});
}
PC_R4_OVL(st0b, St0b_step_animation_0a_script_cues, 0x80102BDC)
i32 St0b_step_animation_0b_variant_script_cues(Ps1Address r) {
  // The frames count only in sub-cue 1, so the same frame numbers in another sub-cue do nothing.
  // Row 9 is listed twice on purpose: at 350 it begins again from its start.
  return play(r, {kV, 11, 7, false, 1, {{32, 8}, {300, 9}, {350, 9}}});
}
PC_R4_OVL(st0b, St0b_step_animation_0b_variant_script_cues, 0x80102CB4)

i32 St0b_step_animation_1_script_rows_1_0(Ps1Address r) { return play(r, {kW, 1, -1, false, -1, {{40, 1}, {65, 0}}}); }
PC_R4_OVL(st0b, St0b_step_animation_1_script_rows_1_0, 0x80103020)
i32 St0b_step_animation_2_script_cues(Ps1Address r) {
  // Entries are grouped by row, not by time. In order of frames they run 3 at 10, 11 at 30, 3 at
  // 45, 11 at 135, 3 at 150 and 11 at 192.
  return play(r, {kW, 2, 2, false, -1, {{10, 3}, {45, 3}, {150, 3}, {30, 11}, {135, 11}, {192, 11}}});
}
PC_R4_OVL(st0b, St0b_step_animation_2_script_cues, 0x80103144)
i32 St0b_step_animation_3_script_cues(Ps1Address r) {
  // In order of time the rows are 7 at 80, 6 at 100, 7 at 145, 12 at 155, 5 at 180, 12 at 210, 5
  // at 285, 8 at 300, 13 at 320, 14 at 365 and 10 at 400.
  return play(r, {kW, 3, 5, true, -1,
                  {{80, 7}, {145, 7}, {100, 6}, {155, 12}, {210, 12}, {180, 5}, {285, 5}, {300, 8}, {320, 13}, {365, 14},
                   {400, 10}}});
}
PC_R4_OVL(st0b, St0b_step_animation_3_script_cues, 0x80103240)
i32 St0b_idle_animation_script_4(Ps1Address) { return 0; }
PC_R4_OVL(st0b, St0b_idle_animation_script_4, 0x80103238)

i32 St0b_step_animation_8_script_rows_1_0(Ps1Address r) { return play(r, {kX, 8, 1, false, -1, {{30, 0}}}); }
PC_R4_OVL(st0b, St0b_step_animation_8_script_rows_1_0, 0x80103724)
i32 St0b_step_animation_9_script_rows_1_2_1(Ps1Address r) { return play(r, {kX, 9, 1, false, -1, {{10, 2}, {35, 1}}}); }
PC_R4_OVL(st0b, St0b_step_animation_9_script_rows_1_2_1, 0x801037AC)
i32 St0b_start_animation_A_script_row_3(Ps1Address r) { return play(r, {kX, 10, 3}); }
PC_R4_OVL(st0b, St0b_start_animation_A_script_row_3, 0x80103858)
i32 St0b_step_animation_B_script_rows_4_5(Ps1Address r) { return play(r, {kX, 11, -1, false, -1, {{7, 4}, {75, 5}}}); }
PC_R4_OVL(st0b, St0b_step_animation_B_script_rows_4_5, 0x801038C0)
i32 St0b_step_animation_C_script_cues(Ps1Address r) {
  return play(r, {kX, 12, 6, false, -1, {{5, 7}, {140, 7}, {128, 6}}});
}
PC_R4_OVL(st0b, St0b_step_animation_C_script_cues, 0x8010395C)
i32 Stg_step_lake_actor_timed_cues(Ps1Address r) {
  // Acts in sub-cue 0 only. The counter goes to 0 at frame 50, 1 at 57, 0 at 270, 1 at 285 and 0
  // at 400, so it is raised from 57 to 269 and from 285 to 399. Moving one of these entries shifts
  // those spans.
  return play(r, {kX, 13, 8, false, 0,
                  {{20, 11}, {70, 11}, {50, 8, Act::kRowClear}, {57, 0, Act::kCount}, {285, 0, Act::kCount}, {80, 9},
                   {240, 12}, {370, 12}, {270, 9, Act::kRowClear}, {400, 10, Act::kRowClear}}});
}
PC_R4_OVL(st0b, Stg_step_lake_actor_timed_cues, 0x80103A1C)
i32 St0b_idle_lake_cued_actor_7(Ps1Address) { return 0; }
PC_R4_OVL(st0b, St0b_idle_lake_cued_actor_7, 0x80103BC0)

i32 St0b_step_animation_1_script_cues(Ps1Address r) {
  return play(r, {kY, 1, 0, false, -1, {{80, 1}, {170, 1}, {150, 2}, {260, 2}}});
}
PC_R4_OVL(st0b, St0b_step_animation_1_script_cues, 0x80103E68)
i32 St0b_step_animation_2_script_rows_3_2(Ps1Address r) { return play(r, {kY, 2, 3, false, -1, {{40, 2}}}); }
PC_R4_OVL(st0b, St0b_step_animation_2_script_rows_3_2, 0x80103F3C)
i32 St0b_step_animation_3_script_rows_4_5_4(Ps1Address r) {
  return play(r, {kY, 3, 4, true, -1, {{20, 5}, {195, 4}}});
}
PC_R4_OVL(st0b, St0b_step_animation_3_script_rows_4_5_4, 0x8010403C)
i32 St0b_step_animation_4_script_cues(Ps1Address r) {
  return play(r, {kY, 4, 7, true, -1, {{25, 6}, {170, 6}, {40, 7}}});
}
PC_R4_OVL(st0b, St0b_step_animation_4_script_cues, 0x801040E8)
i32 St0b_step_animation_5_script_cues(Ps1Address r) { return play(r, {kY, 5, 8, true, -1, {{10, 9}, {75, 10}}}); }
PC_R4_OVL(st0b, St0b_step_animation_5_script_cues, 0x801041A8)
i32 St0b_step_animation_6_script_rows_9_A(Ps1Address r) { return play(r, {kY, 6, 9, true, -1, {{220, 10}}}); }
PC_R4_OVL(st0b, St0b_step_animation_6_script_rows_9_A, 0x80104254)
i32 St0b_step_animation_7_script_rows_9_B(Ps1Address r) { return play(r, {kY, 7, 9, true, -1, {{295, 11}}}); }
PC_R4_OVL(st0b, St0b_step_animation_7_script_rows_9_B, 0x801042DC)

// ---- Plain scene figures ----

i32 St0b_step_actor_modes_and_anim(Ps1Address r) {
  // The word at 0x380 is read before the state routine runs, so a table the initialiser stores
  // there reaches the routines from the next frame on.
  game_table_fn<i32(Ps1Address, u32)>(0x8011ABEC, rb(r, kState), "lake figure states", 1)(r, ps1_r32(r + 0x380));
  if (rb(r, kHold) == 0) func_80032488(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_actor_modes_and_anim, 0x801070D0)

i32 St0b_init_actor_anim_0_mode_1(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  set_scale(r, kUnitScale);
  func_8002F9C4(r, r + kRecSubtype);
  start_clip(r, 0);
  wb(r, kHold, 0);
  set_state(r, 1);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_actor_anim_0_mode_1, 0x80107130)

i32 St0b_step_drift_x_and_up(Ps1Address r) {
  // Moves by 2 in x and 1 upwards on each call while the step is 0, which makes 60 and 30 after 30
  // calls. Any non-zero step stops the figure where it is.
  if (rb(r, kStep) != 0) return 0;
  ps1_store<i16>(r + 0x14, c_s16(ps1_load<i16>(r + 0x14) + 2));
  ps1_store<i16>(r + 0x16, c_s16(ps1_load<i16>(r + 0x16) - 1));
  return 0;
}
PC_R4_OVL(st0b, St0b_step_drift_x_and_up, 0x801071A0)

i32 St0b_init_actor_rowtab_mode_3(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  set_scale(r, kUnitScale);
  func_8002F9C4(r, r + kRecSubtype);
  start_clip(r, 0);
  hold_more(r);
  // Writes 0xFF to six bytes four apart, from 0x107 for j = 3 to 0x11B for j = 8.
  for (u32 j = 3; j <= 8; ++j) ps1_w8(r + 0xFB + 4 * j, 0xFF);
  set_state(r, 3);
  const Ps1Address table = static_cast<Ps1Address>(Stg_rowtab_create(r, 3, static_cast<i32>(0x8011ABFC)));
  // Stored even when it is 0, so the word never keeps an old address; the state routines are then
  // passed 0.
  ps1_w32(r + 0x380, table);
  // MENDED: a full pool gives no table; its byte is written only on one.
  if (table != 0) ps1_w8(table + 0x0C, 7);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_actor_rowtab_mode_3, 0x801071D0)

i32 St0b_idle_drift_actor_3(Ps1Address) { return 0; }
PC_R4_OVL(st0b, St0b_idle_drift_actor_3, 0x80107298)

i32 St0b_step_phase_and_animate_a(Ps1Address r) {
  game_table_fn<i32(Ps1Address)>(0x8011B3EC, rb(r, kState), "lake figure phases", 1)(r);
  if (rb(r, kHold) == 0) func_80032488(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_phase_and_animate_a, 0x8010B0B8)
i32 St0b_step_phase_and_animate_b(Ps1Address r) {
  game_table_fn<i32(Ps1Address)>(0x8011B3FC, rb(r, kState), "lake figure phases", 1)(r);
  if (rb(r, kHold) == 0) func_80032488(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_phase_and_animate_b, 0x8010B394)

i32 St0b_init_scene_variant_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  func_8002F9C4(r, r + kRecSubtype);
  const u8 cue = scene().cue;
  if (cue == 0) {
    set_scale(r, kUnitScale);
    start_clip(r, 2);
    set_state(r, 1);
  } else if (cue == 2 || cue == 4 || cue == 6) {
    // In these cues the figure is twice unit scale and hangs below slot 0's record, so that record
    // must be spawned first; otherwise the figure stays at its own position.
    set_scale(r, 1024);
    start_clip(r, 0);
    below_slot_0(r);
    func_80032488(r);
    set_state(r, 3);
  }
  // Both openings end held, and so does a cue that matches neither; in that last case neither
  // scale nor clip has been set.
  hold_more(r);
  wb(r, kStep, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_scene_variant_actor, 0x8010B118)

i32 St0b_start_anim_3_once(Ps1Address r) {
  if (rb(r, kStep) != 0) return 0;
  start_clip(r, 3);
  wb(r, kStep, 1);
  // Clearing the hold here lets the clip run in this same frame, as the frame routine tests it
  // after the state routine.
  wb(r, kHold, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_start_anim_3_once, 0x8010B2D4)

i32 St0b_place_below_first_spawned_actor(Ps1Address r) {
  // Written on each call, so a hold raised from outside lasts no longer than the next run of this
  // state.
  wb(r, kHold, 0);
  below_slot_0(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_place_below_first_spawned_actor, 0x8010B320)

i32 St0b_init_actor_anim_1_mode_1(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  func_8002F9C4(r, 0);
  set_scale(r, kUnitScale);
  start_clip(r, 1);
  hold_more(r);
  set_state(r, 1);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_actor_anim_1_mode_1, 0x8010B3F4)

// ---- The swaying figures ----

i32 Stg_init_lake_scene_sway(Ps1Address r) {
  dress(r, r + kRecSubtype);
  start_clip(r, 0);
  set_state(r, 1);
  wb(r, kHold, 0);
  return 0;
}
PC_R4_OVL(st0b, Stg_init_lake_scene_sway, 0x8010E574)

i32 Stg_step_lake_scene_sway(Ps1Address r) {
  // Set-up falls straight through into the phase below. It leaves the step at 0, so the phase
  // starts its clip in the same frame.
  if (rb(r, kState) == 0) Stg_init_lake_scene_sway(r);
  const u32 p = rb(r, kSwayParam);
  // The phase is chosen by the figure's number, not by its state byte, so a figure keeps one phase
  // for its whole life.
  game_table_fn<i32(Ps1Address)>(kSwayPhases, p, "lake sway phases", 1)(r);
  const u32 counter = rb(r, kSwayCounter);
  // For figure 0 drift and wave exclude each other: while the flag is set its height comes from
  // the drift, and once cleared it returns to the base height plus the wave.
  if (p == 0) {
    if (rb(r, kHold) != 0)
      drift(r);
    else
      ps1_store<i16>(r + 0x16, c_s16(wave(counter) + ps1_load<i16>(kSwayBases)));
  } else {
    if (rb(r, kHold) != 0) drift(r);
    // This replaces the height drift has just written, so the other figures keep only the z part.
    // Each figure runs 7 entries ahead of the one before, figure 2 for example 14 ahead of the
    // counter, so they do not bob together.
    ps1_store<i16>(r + 0x16, c_s16(wave(p * 7 + counter) + ps1_load<i16>(kSwayBases + 2 * p)));
  }
  // The byte wraps from 255 to 0 without a jump in the sway, since 256 is a multiple of the wave's
  // 64 entries.
  wb(r, kSwayCounter, counter + 1);
  stg::save_previous_pose(r);
  func_80032488(r);
  return 0;
}
PC_R4_OVL(st0b, Stg_step_lake_scene_sway, 0x8010E36C)

i32 St0b_step_lake_sway_phase_0(Ps1Address r) { return sway_phase(r, 0, 222, true); }
PC_R4_OVL(st0b, St0b_step_lake_sway_phase_0, 0x8010E5F0)
i32 St0b_step_lake_sway_phase_1(Ps1Address r) { return sway_phase(r, 100, 380, false); }
PC_R4_OVL(st0b, St0b_step_lake_sway_phase_1, 0x8010E698)
i32 St0b_step_lake_sway_phase_2(Ps1Address r) { return sway_phase(r, 100, 280, false); }
PC_R4_OVL(st0b, St0b_step_lake_sway_phase_2, 0x8010E72C)
i32 St0b_step_lake_sway_phase_3(Ps1Address r) { return sway_phase(r, 30, 140, false); }
PC_R4_OVL(st0b, St0b_step_lake_sway_phase_3, 0x8010E7C0)

}  // namespace st0b
