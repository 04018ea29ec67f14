// Stage overlay 0x1A: the smaller cast of the main gate's cut scenes: the
// actor whose eyes blink on the scene's frames, the kind-0x30 bystanders,
// the two-script actor that ends in a burst of effects, the posed kind-0x5A
// object, the track actor that the title sequence moves by sub-cue with its
// duration scripts, and the talking actor with its single face script.
#include "game/actors/actors.h"
#include "game/render/render.h"
#include "game/stage/framework/scene_actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st1a/gate_cast.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

// The cast's work block (in the family area of the 960-byte record).
constexpr u32 kWork = 0x348;
// The clip bytes work as a request and an answer: kClip is the clip wanted, kClipPlaying the one
// running. clip_step starts a clip when the two differ and advances it when they are equal.
// kClipEnd reads 0xFF once a clip has finished.
constexpr u32 kKeyframe = 0xA4, kClipEnd = 0xA7, kClip = 0xAC, kClipPlaying = 0xAD;

// Overlay tables: the bystanders' routines and kinds, clips and shadow sizes;
// the two-script actor's modes and scripts; its burst offsets; the track
// actor's and talking actor's modes and states, the track routines by
// sub-cue; the talking actor's scripts.
constexpr Ps1Address kBystanderTable = 0x80131D74, kBystanderClips = 0x80131DF0, kBystanderShadows = 0x80131DFC;
// One table holds both the mode routines and the scripts: low indices are modes, 93 to 107 are
// scripts. With 4-byte entries, index 107 lies at 0x8013212C, directly before the burst offsets.
constexpr Ps1Address kTwoScriptTable = 0x80131F80, kBurstOffsets = 0x80132130;
// kTrackModes is shared by two actors: the track actor uses its mode as the index, the talking
// actor uses 2 + mode, and that actor's states begin at entry 4. kTrackCues lies 40 bytes before
// it, room for ten sub-cues, 0 to 9.
constexpr Ps1Address kTrackModes = 0x801321F8, kTrackCues = 0x801321D0, kTalkScripts = 0x8013231C;
constexpr u8 kBystanderKind = 0x30;

using CastRoutine = i32(Ps1Address record, Ps1Address work, Ps1Address block);
using TrackRoutine = i32(Ps1Address record, Ps1Address track);

u8 mode_of(Ps1Address r) { return ps1_r8(r + kRecMode); }
void mode(Ps1Address r, i32 m) { ps1_w8(r + kRecMode, c_u8(m)); }
u8 state_of(Ps1Address r) { return ps1_r8(r + kRecState); }
// A state and its step 0 in one halfword.
void state(Ps1Address r, i32 s) { ps1_w16(r + kRecState, c_u16(s & 0xFF)); }
// Only makes a request; clip_step carries it out later in the same frame. `start` is the offset of
// the start-frame field, which differs between actors. Asking for the number that is already
// playing does not restart it unless hold is called too.
void clip(Ps1Address r, u32 start, i32 n, i32 from = 0) {
  ps1_w8(r + kClip, c_u8(n));
  ps1_w16(r + start, c_u16(from));
}
// No clip here has number 0xFF, so clip_step sees a difference and starts the clip again at its
// start frame. Called on each frame this freezes the pose; called once it forces a restart. It
// must come after frame_head, which would overwrite the byte.
void hold(Ps1Address r) { ps1_w8(r + kClipPlaying, 0xFF); }
bool ended(Ps1Address r) { return ps1_r8(r + kClipEnd) == 0xFF; }
bool drawn(Ps1Address r) { return (ps1_r8(r) & 2) != 0; }
// Joint entries are 4 bytes apart from +0xF8, so joint 7 is at +0x114. Writing another part number
// swaps the piece of model shown at that joint.
void joint_part(Ps1Address r, u32 j, u8 part) { ps1_w8(r + 0xF8 + 4 * j, part); }
u8 part_of(Ps1Address r, u32 j) { return ps1_r8(r + 0xF8 + 4 * j); }

// Drawn, the model bound, no probe, the plain scale and tint.
void bind(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 2);
  stg::bind_and_scale(r);
  ps1_w32(r + 0x78, 0);
}
void frame_head(Ps1Address r) {
  stg::save_previous_pose(r);
  // Copies the request into the playing byte at the start of the frame. Whatever the actor's
  // routine requests afterwards then shows up as a difference in clip_step.
  ps1_w8(r + kClipPlaying, ps1_r8(r + kClip));
}
// The requested clip started at its start frame, or the playing one advanced.
void clip_step(Ps1Address r, u32 start) {
  if (ps1_r8(r + kClip) != ps1_r8(r + kClipPlaying))
    func_800322A8(r, ps1_r8(r + kClip), ps1_load<i16>(r + start));
  else
    func_80032488(r);
}

// ---- the blinking actor ----
constexpr u32 kBlinkStart = 0x348, kBlinkFlag = 0x34A, kBlinkCount = 0x0E;

// ---- the track actor ----
void bob(Ps1Address r) {
  // The mask drops the low bits, so the angle moves in steps of 256, once every 4 frames, and a
  // full turn of 4096 takes 64 frames. PsyQ's sine peaks at 4096, and 4096 * 64 is 4 units in
  // 16.16. Around the base of -299 the height swings from -303 to -295. It is set outright, not
  // added, so any other height change is lost.
  const u16 frame = ps1_r16(kScratchFrameCounter);
  const i32 y = c_sub(c_mul(rsin(c_mul(frame, 64) & 0x1F00), -64), 0x12B0000);
  ps1_store<i32>(r + 0x20, y);
  ps1_w16(r + 0x16, c_u16(c_sra(y, 16)));
}
// Counts from 1 as used here: the track routines do their first-frame work when it is 1, unlike
// the opening's cue handlers, which test for 0.
u32 row_frame() { return ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record; }
// A negative number leaves that track running as it is: tracks(track, -1, 4) changes only the
// second one.
void tracks(Ps1Address track, i32 a, i32 b) {
  if (a >= 0) St1a_start_script_track_0_a(track, a);
  if (b >= 0) St1a_start_script_track_1_a(track, b);
}
// Passes the record's values at +0x44 and +0x46 to the mover. Without `forward` the first is
// replaced by 0, so only the second takes effect.
void track_move(Ps1Address r, bool forward) {
  func_8002FEA4(r, forward ? ps1_load<i16>(r + 0x44) : 0, ps1_load<i16>(r + 0x46), 0);
}

// ---- the talking actor ----
constexpr u32 kTalkStart = 0x34A, kTalkShadow = 0x353, kTalkStep = 0x0C;
void talk_script(Ps1Address r, i32 i) {
  const Ps1Address w = r + kWork;
  // Loads the script's address and rewinds the cursor bytes behind it. For i = 9 the pointer comes
  // from 0x8013231C + 36 = 0x80132340. The reset stops at +0x0A of the block; the shadow choice in
  // the next byte, +0x353 of the record, survives a change of script.
  ps1_w32(w + 0x04, ps1_r32(static_cast<Ps1Address>(c_add(static_cast<i32>(kTalkScripts), c_mul(4, i)))));
  ps1_w8(w + 0x08, 0);
  ps1_w8(w + 0x09, 0xFF);
  ps1_w8(w + 0x0A, 0);
}
void talk_clip(Ps1Address r, i32 n, i32 from = 0) { clip(r, kTalkStart, n, from); }
u8 step_of(Ps1Address r) { return ps1_r8(r + kRecStep); }
void step(Ps1Address r, i32 s) { ps1_w8(r + kRecStep, c_u8(s)); }

}  // namespace

// ---- the blinking actor ----

i32 MainGate_step_scene_14_actor_clips(Ps1Address r, Ps1Address work) {
  // The argument's +2 field is kBlinkFlag of the record. When it is 0, joint 7 is put back to part
  // 7, so a blink cannot stop on the other part.
  if (ps1_load<i16>(work + 2) == 0) {
    joint_part(r, 7, 7);
    return 0;
  }
  const u8 count = ps1_r8(r + kBlinkCount);
  // Parts 7 and 8 change places on each fourth call. The counter is a byte, and since 256 is a
  // multiple of 4 the rhythm is unbroken when it wraps.
  if ((count & 3) == 0) joint_part(r, 7, part_of(r, 7) == 7 ? 8 : 7);
  ps1_w8(r + kBlinkCount, c_u8(count + 1));
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_scene_14_actor_clips, 0x8010C254)

i32 MainGate_init_scene_14_actor(Ps1Address r) {
  bind(r);
  ps1_w8(r + kClip, 1);
  hold(r);
  ps1_w16(r + kBlinkStart, 0);
  ps1_w16(r + kBlinkFlag, 1);
  mode(r, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_scene_14_actor, 0x8010C1C8)

i32 MainGate_step_scene_14_actor(Ps1Address r) {
  stg::save_previous_pose(r);
  const Ps1Address w = kSceneWorkAddr;
  if (mode_of(r) == 0) {
    MainGate_init_scene_14_actor(r);
    MainGate_step_scene_14_actor_clips(r, r + kWork);
    // This actor starts its clip directly and advances it below without clip_step, so the request
    // bytes set by the init routine do not drive it here.
    func_800322A8(r, 1, 0);
  } else {
    if (mode_of(r) == 1 && cast_sub_cue(w) == 14) {
      // The two lists alternate: blinking stops at 30, resumes at 60, stops at 70, resumes at 80
      // and so on. The last entry, 898, has no partner, so the eyes stay still from there.
      // cast_bare looks at the frame alone, hence the separate test for sub-cue 14.
      if (cast_bare(w, {30, 70, 110, 168, 355, 648, 800, 898})) ps1_w16(r + kBlinkFlag, 0);
      if (cast_bare(w, {60, 80, 125, 185, 390, 690, 820})) ps1_w16(r + kBlinkFlag, 1);
    }
    // Mode 2 ends the timed changes only. The blink step and the clip still run, with the flag as
    // it was last set.
    if (mode_of(r) == 1 && cast_sub_cue(w) == 15) mode(r, 2);
    MainGate_step_scene_14_actor_clips(r, r + kWork);
    func_80032488(r);
  }
  if (drawn(r)) func_8002C8CC(r, 36, 512, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_scene_14_actor, 0x8010BF50)

// ---- the kind-0x30 bystanders ----

i32 MainGate_init_kind_table_actor(Ps1Address r) {
  const u32 subtype = ps1_r8(r + kRecSubtype);
  ps1_w8(r, ps1_r8(r) | 2);
  // The model is bound under a kind taken from the table, and the record's own kind 0x30 is put
  // back right after. The order matters: the bind has to see the table's kind, and later code the
  // real one. Routines are at entries 21 to 25 and kinds at 26 to 30, so subtypes run from 0 to 4.
  ps1_w8(r + 2, c_u8(ps1_r32(kBystanderTable + 4 * (26 + subtype))));
  stg::bind_and_scale(r);
  ps1_w8(r + 2, kBystanderKind);
  ps1_w32(r + 0x78, 0);
  ps1_w8(r + kClip, c_u8(ps1_r16(kBystanderClips + 2 * subtype)));
  hold(r);
  ps1_w16(r + kWork, 0);
  mode(r, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_table_actor, 0x8010C3CC)

i32 MainGate_step_scene_actor_kind_table(Ps1Address r) {
  frame_head(r);
  const u32 subtype = ps1_r8(r + kRecSubtype);
  // The subtype's routine runs between frame_head and clip_step, so a clip or a hold it asks for
  // takes effect in this same frame.
  game_table_fn<CastRoutine>(kBystanderTable, 21 + subtype, "bystander subtypes")(r, kSceneWorkAddr, r + kWork);
  clip_step(r, kWork);
  if (drawn(r)) func_8002C8CC(r, static_cast<i32>(ps1_r32(kBystanderShadows + 4 * subtype)), 512, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_scene_actor_kind_table, 0x8010C2B0)

i32 MainGate_step_actor_idle_toggle(Ps1Address r) {
  // Byte +0x0D counts a pause and +0x0E a run of movement; only one is counted down at a time.
  // When the pause reaches 0 a run of 30 to 61 frames is drawn, and when that is used up a pause
  // of 15 to 30. Both ranges fit the signed byte they are read as.
  const i8 wait = c_s8(ps1_r8(r + 0x0D));
  const i8 run = c_s8(ps1_r8(r + 0x0E));
  if (wait > 0) {
    ps1_w8(r + 0x0D, c_u8(wait - 1));
    if (wait - 1 == 0) ps1_w8(r + 0x0E, c_u8((psyq_rand() & 31) + 30));
  } else if (run <= 0) {
    ps1_w8(r + 0x0D, c_u8((psyq_rand() & 15) + 15));
  } else {
    const u8 count = ps1_r8(r + 0x0F);
    // During a run joint 1 swaps between parts 11 and 1 on each fourth count. Any part other than
    // 11 leads to 11 first, so the part 12 set by subtype 2 needs no special case.
    if ((count & 3) == 0) joint_part(r, 1, part_of(r, 1) == 11 ? 1 : 11);
    ps1_w8(r + 0x0E, c_u8(run - 1));
    ps1_w8(r + 0x0F, c_u8(count + 1));
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_idle_toggle, 0x8010C8A0)

i32 MainGate_step_actor_kinds_00_01(Ps1Address r, Ps1Address w, Ps1Address) {
  if (mode_of(r) == 0) return MainGate_init_kind_table_actor(r);
  if (mode_of(r) == 1 && state_of(r) == 0 && cast_at(w, 17, {1})) {
    if (ps1_r8(r + kRecSubtype) == 0) {
      // Subtype 0 is also shifted by 40 units in x, in the halfword and in the fixed-point word
      // alike; the other subtype only turns.
      ps1_w16(r + 0x14, c_u16(ps1_load<i16>(r + 0x14) - 40));
      ps1_store<i32>(r + 0x1C, c_sub(ps1_load<i32>(r + 0x1C), 40 << 16));
      ps1_w16(r + 0x56, 1024);
    } else {
      ps1_w16(r + 0x56, 2048);
    }
    // Leaving state 0 makes sure the 40-unit shift is applied once, since it is relative and would
    // add up.
    ps1_w8(r + kRecState, c_u8(state_of(r) + 1));
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_kinds_00_01, 0x8010C484)

i32 MainGate_step_actor_kind_02(Ps1Address r, Ps1Address w, Ps1Address) {
  switch (mode_of(r)) {
    case 0:
      MainGate_init_kind_table_actor(r);
      joint_part(r, 1, 12);
      ps1_w8(r + 0x0D, 0);
      // The halfword sets the run to 30 and clears the counter at +0x0F. With the pause at 0, the
      // first call of MainGate_step_actor_idle_toggle goes straight into movement.
      ps1_w16(r + 0x0E, 30);
      break;
    case 1:
      // Modes 1 and 2 freeze the first pose. Mode 3 no longer calls hold, and that alone lets the
      // clip play.
      hold(r);
      if (cast_at(w, 5, {1})) mode(r, 2);
      break;
    case 2:
      hold(r);
      if (cast_at(w, 5, {10})) mode(r, 3);
      break;
    case 3:
      if (cast_at(w, 6, {1})) mode(r, 4);
      break;
    case 4:
      if (cast_at(w, 16, {1})) {
        clip(r, kWork, 25);
        mode(r, 5);
      }
      break;
    case 5:
      // Clip 25 stays on its first frame until frame 30 of sub-cue 16, while joint 1 already
      // moves. Mode 6 drops the hold and the clip runs.
      hold(r);
      MainGate_step_actor_idle_toggle(r);
      if (cast_at(w, 16, {30})) mode(r, 6);
      break;
    case 6:
      MainGate_step_actor_idle_toggle(r);
      if (cast_at(w, 17, {1})) mode(r, 7);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_kind_02, 0x8010C530)

i32 MainGate_step_actor_kind_03(Ps1Address r, Ps1Address w, Ps1Address) {
  switch (mode_of(r)) {
    case 0: MainGate_init_kind_table_actor(r); break;
    case 1:
      hold(r);
      if (cast_at(w, 6, {5})) mode(r, 2);
      break;
    case 2:
      if (cast_at(w, 7, {1})) {
        // Two bytes in one write: clip 0x14, which is 20, as the request and 0xFF as the playing
        // clip. It does the work of a request followed by hold.
        ps1_w16(r + kClip, 0xFF14);
        ps1_w16(r + kWork, 0);
        mode(r, 3);
      }
      break;
    case 3:
      hold(r);
      if (cast_at(w, 19, {5})) {
        // The part changes in the same frame in which the actor enters mode 4, where no hold
        // follows and clip 20 starts to play.
        joint_part(r, 1, 15);
        mode(r, 4);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_kind_03, 0x8010C688)

i32 MainGate_step_actor_kind_04(Ps1Address r, Ps1Address w, Ps1Address) {
  switch (mode_of(r)) {
    case 0: MainGate_init_kind_table_actor(r); break;
    case 1:
      if (cast_at(w, 27, {150})) {
        // Only the clip number is written in this routine. The start frame stays at the 0 given by
        // the init routine, so these clips begin at their first frame.
        ps1_w8(r + kClip, 8);
        mode(r, 2);
      }
      break;
    case 2:
      if (cast_at(w, 27, {230})) ps1_w8(r + kClip, 19);
      if (cast_at(w, 29, {1})) {
        ps1_w8(r + kClip, 0);
        mode(r, 3);
      }
      break;
    case 3:
      if (cast_at(w, 29, {205})) {
        ps1_w8(r + kClip, 8);
        mode(r, 4);
      }
      break;
    case 4:
      // When clip 8 ends, a single hold starts it again from the beginning. Mode 5 has no case, so
      // no other clip is requested after that.
      if (ended(r)) {
        hold(r);
        mode(r, 5);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_kind_04, 0x8010C784)

// ---- the two-script actor ----

i32 MainGate_spawn_kind_5_effect_at_offset(Ps1Address r) {
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  ps1_w8(e, 5);
  ps1_w8(e + 2, 0x80);
  ps1_w8(e + kRecSubtype, 0x41);
  ps1_w8(e + 0x0D, 3);
  // Offset rows are 8 bytes long, of which three halfwords are used. Byte +0x0C of the record
  // selects the row, so bursts 0 to 4 appear at five different points around the actor.
  const Ps1Address offset = kBurstOffsets + 8u * ps1_r8(r + 0x0C);
  for (u32 k = 0; k < 3; ++k)
    ps1_w16(e + 0x38 + 2 * k, c_u16(ps1_load<i16>(r + 0x14 + 2 * k) + ps1_load<i16>(offset + 2 * k)));
  return static_cast<i32>(e);
}
PC_R4_OVL(st1a, MainGate_spawn_kind_5_effect_at_offset, 0x80111D88)

i32 MainGate_step_two_cursor_scene_actor(Ps1Address r) {
  frame_head(r);
  game_table_fn<CastRoutine>(kTwoScriptTable, mode_of(r), "two-script actor modes", 1)(r, kSceneWorkAddr, r + kWork);
  // The scripts are stepped after the mode routine, so a script started by a cue begins in the
  // same frame.
  St1a_step_model_row_script_pair_rows_04_06(r, r + kWork);
  clip_step(r, kWork + 2);
  if (ps1_r8(r + kWork + 0x12) != 0 && drawn(r)) func_8002C8CC(r, 38, 512, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_two_cursor_scene_actor, 0x8011146C)

i32 MainGate_init_two_cursor_scene_actor(Ps1Address r, Ps1Address, Ps1Address c) {
  bind(r);
  ps1_w8(r + kClip, 0);
  hold(r);
  // The clip's start frame is the second halfword of the work block; clip_step is given the same
  // place as kWork + 2.
  ps1_w16(c + 2, 0);
  stg::Stg_start_first_script_cursor(r, c, 93, kTwoScriptTable);
  stg::Stg_start_second_script_cursor(r, c, 97, kTwoScriptTable);
  // A switch for the shadow, separate from the drawn bit; the step routine needs both before it
  // draws one.
  ps1_w8(c + 0x12, 1);
  ps1_w8(r + 0x0C, 0);
  mode(r, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_two_cursor_scene_actor, 0x801115A0)

i32 MainGate_cue_two_cursor_scene_actor(Ps1Address r, Ps1Address w, Ps1Address c) {
  const auto B = [r, c](u32 j) { stg::Stg_start_second_script_cursor(r, c, j, kTwoScriptTable); };
  const auto clip_at_0 = [r](i32 n) { clip(r, kWork + 2, n); };
  // The offset index moves on even when no effect slot was free, so a lost burst does not shift
  // the position of those after it.
  const auto burst = [r] {
    MainGate_spawn_kind_5_effect_at_offset(r);
    ps1_w8(r + 0x0C, c_u8(ps1_r8(r + 0x0C) + 1));
  };
  switch (state_of(r)) {
    case 0:
      if (cast_at(w, 2, {20})) {
        clip_at_0(1);
        state(r, 1);
      }
      break;
    case 1:
      // The lists interleave: script 102 starts at 34 and 97 takes over at 110, then 122 and 200,
      // 240 and 295, 320 and 385. When changing one time, check its partner in the other list.
      if (cast_at(w, 2, {34, 122, 240, 320})) B(102);
      if (cast_at(w, 2, {110, 200, 295, 385})) B(97);
      if (cast_at(w, 2, {270})) clip_at_0(2);
      if (cast_at(w, 7, {1})) {
        B(103);
        state(r, 2);
      }
      break;
    case 2:
      if (cast_at(w, 7, {74, 195, 273, 403})) B(101);
      if (cast_at(w, 7, {103, 213, 293})) B(103);
      if (cast_at(w, 9, {1})) {
        clip_at_0(3);
        B(98);
        state(r, 3);
      }
      break;
    case 3:
      // Clip 3 is held on its first frame for as long as this state lasts; the movement seen
      // meanwhile comes from the scripts.
      hold(r);
      if (cast_at(w, 9, {10, 65, 120})) B(104);
      if (cast_at(w, 9, {48, 90, 190, 225, 305, 370, 430})) B(98);
      if (cast_at(w, 9, {210, 250})) B(105);
      if (cast_at(w, 9, {318, 390})) B(106);
      if (cast_at(w, 10, {1})) {
        B(98);
        state(r, 4);
      }
      break;
    case 4:
      hold(r);
      // States 4 and 5 compare bare frame numbers. They rely on being entered at the start of
      // sub-cue 10 and on that row lasting to frame 289; a shorter row would leave the actor
      // waiting here.
      if (cast_bare(w, {17, 60})) B(107);
      if (cast_bare(w, {45, 150})) B(98);
      if (cast_bare(w, {170})) {
        B(107);
        state(r, 5);
      }
      break;
    case 5:
      if (cast_bare(w, {248})) B(98);
      if (cast_bare(w, {280})) B(107);
      if (cast_bare(w, {289})) {
        // The only place where a cue changes the first script; the other cues restart the second
        // one.
        stg::Stg_start_first_script_cursor(r, c, 94, kTwoScriptTable);
        B(100);
        state(r, 6);
      }
      break;
    case 6:
      // Without this test, frame numbers of whichever row is current would set off the bursts.
      if (cast_sub_cue(w) != 11) break;
      if (cast_bare(w, {25, 30, 35})) burst();
      if (cast_bare(w, {40})) {
        // The actor disappears on frame 40 behind the fourth burst. The drawn bit and the shadow
        // switch are cleared together, and one more burst follows on frame 45.
        ps1_w8(r, ps1_r8(r) & ~2u);
        ps1_w8(c + 0x12, 0);
        burst();
      }
      if (cast_bare(w, {45})) {
        burst();
        state(r, 7);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_two_cursor_scene_actor, 0x80111658)

// ---- the kind-0x5A object ----

i32 MainGate_step_object_kind_5a(Ps1Address r) {
  if (mode_of(r) == 0) {
    bind(r);
    ps1_w32(r + 0x64, 0);
    ps1_w16(r + 0x54, 0);
    ps1_w16(r + 0x56, 0);
    for (u32 off = 0x44; off < 0x4C; off += 4) ps1_w32(r + off, 0);
    for (u32 off = 0x70; off < 0x78; off += 4) ps1_w32(r + off, 0);
    for (u32 k = 0; k < 3; ++k) {
      // The starting position is widened from whole units to 16.16 and stored in two places, +0x1C
      // and +0x34. The halfwords are the source, so they must be set before the first step.
      const i32 fx = c_sll(ps1_load<i16>(r + 0x14 + 2 * k), 16);
      ps1_store<i32>(r + 0x1C + 4 * k, fx);
      ps1_store<i32>(r + 0x34 + 4 * k, fx);
    }
    // Clip 0 is started once and not advanced in this routine, so the object keeps one pose, which
    // is unpacked again below on each call.
    func_800322A8(r, 0, 0);
    mode(r, 1);
  }
  Actor_anim_unpack_pose(r);
  // This address is in the scratchpad, the PS1's small fast memory that routines share for working
  // values. It is written afresh right before the pose is built because nothing there can be
  // expected to last from the frame before.
  ps1_w16(0x1F80012C, ps1_r16(r + 0x58));
  Actor_pose_build_yaw(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_object_kind_5a, 0x80111E44)

// ---- the track actor ----

i32 MainGate_step_actor_script_pair(Ps1Address r) {
  step_track_script(r, r + kWork, 0, 0x50004);
  step_track_script(r, r + kWork, 1, 0x70006);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_script_pair, 0x80111F80)

i32 MainGate_step_actor_tracks(Ps1Address r) {
  // The mode routine goes first, so a track it starts is stepped by the script pair in the same
  // frame.
  game_table_fn<TrackRoutine>(kTrackModes, mode_of(r), "track actor modes", 1)(r, r + kWork);
  MainGate_step_actor_script_pair(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_tracks, 0x8011259C)

i32 MainGate_dispatch_actor_track_cue(Ps1Address r, Ps1Address track) {
  const u32 sub = ps1_rec<SceneWork>(kSceneWorkAddr).sub_cue;
  // A zero entry means the actor does nothing in that sub-cue. It has to be caught before the
  // lookup, which would otherwise call address 0; the previous pose is not saved on such frames
  // either.
  if (ps1_r32(kTrackCues + 4 * sub) == 0) return 0;
  stg::save_previous_pose(r);
  game_table_fn<TrackRoutine>(kTrackCues, sub, "track actor sub-cues")(r, track);
  return 0;
}
PC_R4_OVL(st1a, MainGate_dispatch_actor_track_cue, 0x801124D0)

i32 MainGate_init_actor_track_dispatch(Ps1Address r, Ps1Address track) {
  ps1_w8(r, ps1_r8(r) | 2);
  stg::bind_and_scale(r);
  mode(r, mode_of(r) + 1);
  ps1_w32(r + 0x78, 0);
  // Runs the current sub-cue at once. Those routines start their tracks when the row's frame is 1,
  // and waiting for the next call could miss that frame.
  return MainGate_dispatch_actor_track_cue(r, track);
}
PC_R4_OVL(st1a, MainGate_init_actor_track_dispatch, 0x80112134)

i32 MainGate_bob_track_actor_height(Ps1Address r, Ps1Address) {
  bob(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_bob_track_actor_height, 0x801120E4)

i32 MainGate_cue_03_select_actor_tracks(Ps1Address r, Ps1Address track) {
  bob(r);
  const u32 f = row_frame();
  if (f == 1) {
    // Clip 0 starts on the first frame and is advanced on the others, so exactly one of the two
    // calls is made per frame.
    func_800322A8(r, 0, 0);
    tracks(track, 0, 0);
  } else {
    func_80032488(r);
  }
  if (f == 60) tracks(track, -1, 4);
  if (f == 170) tracks(track, -1, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_03_select_actor_tracks, 0x801121AC)

i32 MainGate_cue_04_switch_track_actor_pose(Ps1Address r, Ps1Address track) {
  bob(r);
  func_80032488(r);
  const u32 f = row_frame();
  if (f == 1) tracks(track, 0, 4);
  // The second track goes to 0 and back to 4 shortly after: 50 to 60, 140 to 150, 210 to 220, and
  // a longer break from 290 to 320. The first track is left alone.
  if (f == 50 || f == 140 || f == 210 || f == 290) tracks(track, -1, 0);
  if (f == 60 || f == 150 || f == 220 || f == 320) tracks(track, -1, 4);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_04_switch_track_actor_pose, 0x80112284)

i32 MainGate_cue_05_step_track_actor_height(Ps1Address r, Ps1Address track) {
  if (row_frame() == 1) tracks(track, 1, 5);
  // From here the actor is moved by the mover and bob is no longer called; bob would overwrite the
  // height on each frame.
  track_move(r, false);
  func_80032488(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_05_step_track_actor_height, 0x801123AC)

i32 MainGate_cue_07_step_track_actor_motion(Ps1Address r, Ps1Address track) {
  if (row_frame() == 1) tracks(track, 1, 1);
  track_move(r, true);
  func_80032488(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_07_step_track_actor_motion, 0x80112420)

i32 MainGate_cue_08_step_track_actor_motion(Ps1Address r, Ps1Address) {
  // Starts no track of its own, so the movement goes on with the tracks already running.
  track_move(r, true);
  func_80032488(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_08_step_track_actor_motion, 0x80112494)

// ---- the talking actor ----

i32 MainGate_start_cursor_script(Ps1Address r, Ps1Address, i32 i) {
  talk_script(r, i);
  return 0;
}
PC_R4_OVL(st1a, MainGate_start_cursor_script, 0x801130A8)

i32 MainGate_step_scripted_text_actor(Ps1Address r) {
  frame_head(r);
  // The order of this frame matters: the state routine may change script and clip, the text cursor
  // then advances, and clip_step applies the clip last.
  game_table_fn<CastRoutine>(kTrackModes, 2u + mode_of(r), "talking actor modes", 1)(r, kSceneWorkAddr, r + kWork);
  Stg_text_advance_cursor(r, r + kWork);
  clip_step(r, kTalkStart);
  if (drawn(r)) {
    // 0 means no shadow, 1 the usual one under the actor, and 2 one under a point 112 units lower
    // in z, built in shared memory. For an actor at z = 300 that point is at 188.
    const u8 shadow = ps1_r8(r + kTalkShadow);
    if (shadow == 1) {
      func_8002C8CC(r, 36, 512, 0);
    } else if (shadow == 2) {
      constexpr Ps1Address kPoint = kGameLocalsAddr + 0x440;
      ps1_w16(kPoint, ps1_r16(r + 0x14));
      ps1_w16(kPoint + 2, ps1_r16(r + 0x16));
      ps1_w16(kPoint + 4, c_u16(ps1_load<i16>(r + 0x18) - 112));
      ps1_w16(kPoint + 6, 0);
      Shadow_queue_at_ground(kPoint, 36, 512, 0);
    }
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_scripted_text_actor, 0x801125F8)

i32 MainGate_init_scripted_text_actor(Ps1Address r, Ps1Address, Ps1Address) {
  bind(r);
  ps1_w8(r + kClip, 1);
  hold(r);
  talk_script(r, 1);
  ps1_w8(r + kTalkShadow, 1);
  mode(r, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_scripted_text_actor, 0x8011277C)

i32 MainGate_step_actor_cue_run(Ps1Address r, Ps1Address w, Ps1Address block) {
  // States 0 to 7 use entries 4 to 11 of the shared table; a new state needs an entry there as
  // well as a case in the sequence.
  return game_table_fn<CastRoutine>(kTrackModes, 4u + state_of(r), "talking actor states", 1)(r, w, block);
}
PC_R4_OVL(st1a, MainGate_step_actor_cue_run, 0x80112818)

i32 MainGate_step_actor_cue_00(Ps1Address r, Ps1Address w, Ps1Address) {
  hold(r);
  // In order of time, sub-cue 21 plays script 9 at 10, 8 at 60, 1 at 110, 8 at 160 and 9 at 230.
  // The body stays frozen by hold throughout, so only the script changes.
  if (cast_at(w, 21, {10, 230})) talk_script(r, 9);
  if (cast_at(w, 21, {60, 160})) talk_script(r, 8);
  if (cast_at(w, 21, {110})) talk_script(r, 1);
  if (cast_at(w, 23, {1})) {
    talk_script(r, 2);
    state(r, 1);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_cue_00, 0x80112854)

i32 MainGate_step_actor_cue_01(Ps1Address r, Ps1Address w, Ps1Address) {
  hold(r);
  if (cast_at(w, 23, {20, 275})) talk_script(r, 11);
  // Scripts 10 and 2 take turns: 50 and 60, 70 and 115, 140 and 210, 220 and 258. Script 11 opens
  // the row at 20 and comes back at 275.
  if (cast_at(w, 23, {50, 70, 140, 220})) talk_script(r, 10);
  if (cast_at(w, 23, {60, 115, 210, 258})) talk_script(r, 2);
  if (cast_at(w, 24, {1})) {
    talk_script(r, 1);
    state(r, 2);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_cue_01, PLACEHOLDER)

// This state keeps its step in spawn byte +0x0C, which the state changes
// (state and +0x0A as one halfword) leave alone.
i32 MainGate_step_actor_cue_02(Ps1Address r, Ps1Address w, Ps1Address) {
  if (ps1_r8(r + kTalkStep) == 0) {
    hold(r);
    if (cast_bare(w, {50, 125, 160, 230, 290, 370, 415})) talk_script(r, 8);
    if (cast_bare(w, {110, 130, 202, 272, 340, 390, 465})) talk_script(r, 1);
    // Leaving step 0 ends the calls to hold, so clip 2 plays through. The times in this state
    // carry no row number and count within the row current while step 0 lasts.
    if (cast_bare(w, {610})) {
      talk_clip(r, 2);
      talk_script(r, 12);
      ps1_w8(r + kTalkStep, 1);
    }
  } else if (cast_at(w, 26, {1})) {
    talk_clip(r, 3);
    talk_script(r, 3);
    state(r, 3);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_cue_02, PLACEHOLDER)

i32 MainGate_step_actor_cue_03(Ps1Address r, Ps1Address w, Ps1Address) {
  // Here the step is the ordinary one, which state() set to 0 on entry. Until clip 3 has ended the
  // routine returns early, so the clip must be over by frame 30 of sub-cue 26 for script 13 to
  // start.
  if (step_of(r) == 0) {
    if (ended(r)) {
      talk_script(r, 4);
      step(r, 1);
    }
    return 0;
  }
  if (cast_at(w, 26, {30})) talk_script(r, 13);
  if (cast_at(w, 31, {1})) {
    talk_script(r, 2);
    state(r, 4);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_cue_03, PLACEHOLDER)

i32 MainGate_step_actor_cue_04(Ps1Address r, Ps1Address w, Ps1Address) {
  if (cast_at(w, 32, {1})) {
    talk_clip(r, 6);
    talk_script(r, 2);
    // The shadow moves to the offset point along with clip 6.
    ps1_w8(r + kTalkShadow, 2);
    state(r, 5);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_cue_04, PLACEHOLDER)

i32 MainGate_step_actor_cue_05(Ps1Address r, Ps1Address w, Ps1Address) {
  if (step_of(r) == 0) {
    hold(r);
    if (cast_bare(w, {10})) talk_script(r, 16);
    if (cast_bare(w, {30})) talk_script(r, 2);
    // Holds clip 6 on its first frame up to frame 60; from step 1 on it plays.
    if (cast_bare(w, {60})) step(r, 1);
    return 0;
  }
  if (cast_at(w, 32, {71})) ps1_w8(r + kTalkShadow, 0);
  if (cast_at(w, 33, {1})) {
    for (u32 a = 0; a < 3; ++a) ps1_w16(r + 0x158 + 2 * a, 409);
    ps1_w16(r + 0x15E, 0x4210);
    talk_clip(r, 6);
    // Clip 6 is already the current clip, so the request alone would let it run on. The hold makes
    // clip_step start it again from frame 0.
    hold(r);
    talk_script(r, 5);
    state(r, 6);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_cue_05, PLACEHOLDER)

i32 MainGate_step_actor_cue_06(Ps1Address r, Ps1Address w, Ps1Address) {
  switch (step_of(r)) {
    case 0:
      if (cast_bare(w, {63})) {
        talk_clip(r, 7);
        step(r, 1);
      }
      break;
    case 1:
      // Lets clip 7 play up to keyframe 13 and then makes 13 its start frame. The hold in step 2
      // restarts the clip there on each call, which freezes the pose at that keyframe. Step 3
      // stops holding, and the clip runs on from 13.
      if (ps1_r8(r + kKeyframe) == 13) {
        talk_clip(r, 7, 13);
        step(r, 2);
      }
      break;
    case 2:
      hold(r);
      // The face goes on while the body is frozen: script 14 at 80, 5 at 125, 15 at 140. Frame 164
      // releases the body.
      if (cast_bare(w, {80})) talk_script(r, 14);
      if (cast_bare(w, {125})) talk_script(r, 5);
      if (cast_bare(w, {140})) talk_script(r, 15);
      if (cast_bare(w, {164})) step(r, 3);
      break;
    case 3:
      if (cast_at(w, 34, {1})) state(r, 7);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_cue_06, PLACEHOLDER)

i32 MainGate_step_actor_cue_07_idle(Ps1Address, Ps1Address, Ps1Address) { return 0; }
// The last state: it makes no changes itself, while the calling step routine still advances the
// script and the clip.
PC_R4_OVL(st1a, MainGate_step_actor_cue_07_idle, 0x801130A0)

}  // namespace st1a
