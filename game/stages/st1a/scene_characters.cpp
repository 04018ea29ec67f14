// Stage overlay 0x1A: the characters that act the main gate's cut scenes,
// each on its own timeline of the running scene's sub-cues and frames: clips
// started, frozen and walked, and the two face scripts restarted. The script
// actor in its two variants (the first also drives the player's script
// bytes before it shows), the kind-0x09 and kind-0x0B characters and the
// timed actor.
#include "game/actors/actors.h"
#include "game/stage/framework/scene_actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st1a/gate_cast.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

// Table T: the characters' scripts and the two kinds' mode routines; the
// script actor's mode tables by subtype.
constexpr Ps1Address kCastTable = 0x80132400, kScriptActorModes = 0x80132368;
// The cursor passed to the mode routines is r + kWork, and the start frame and shadow flag lie
// inside that same block, at kWork + 2 and kWork + 0x12. Whatever the script cursors store there
// has to leave these two fields alone.
constexpr u32 kWork = 0x4E0, kStartFrame = 0x4E2, kShadow = 0x4F2;
// kClip is the clip asked for, kClipPlaying the one the frame began with. A difference between the
// two is what makes frame_tail start a clip. kClipEnd reads 0xFF once the clip has run out.
constexpr u32 kKeyframe = 0xA4, kClipEnd = 0xA7, kClip = 0xAC, kClipPlaying = 0xAD;

using ModeRoutine = i32(Ps1Address record, Ps1Address work, Ps1Address cursor);
using PairStep = i32(Ps1Address owner, Ps1Address cursor);

// The index is a slot of table T, which holds routines and scripts side by side: the kind-0x09
// character's mode routines begin at slot 182, while its set-up starts scripts 254 and 267.
void A(Ps1Address r, Ps1Address c, u32 i) { stg::Stg_start_first_script_cursor(r, c, i, kCastTable); }
void B(Ps1Address r, Ps1Address c, u32 j) { stg::Stg_start_second_script_cursor(r, c, j, kCastTable); }
// Restarts both scripts in one frame. Cues that call A or B alone leave the other script running
// from where it is.
void AB(Ps1Address r, Ps1Address c, u32 i, u32 j) {
  A(r, c, i);
  B(r, c, j);
}
// Records a request and starts nothing; frame_tail acts on it later in the frame. If n is the clip
// already playing, the numbers match and the clip simply advances, so a new start frame takes
// effect only with a hold.
void clip(Ps1Address r, i32 n, i32 from = 0) {
  ps1_w8(r + kClip, c_u8(n));
  ps1_w16(r + kStartFrame, c_u16(from));
}
// The clip playing starts again at its start frame (each frame: a frozen pose).
void hold(Ps1Address r) { ps1_w8(r + kClipPlaying, 0xFF); }
void state(Ps1Address r, i32 s) { ps1_w8(r + kRecState, c_u8(s)); }
u8 state_of(Ps1Address r) { return ps1_r8(r + kRecState); }
// An exact match, so a state that waits on a keyframe moves on only if the clip is seen at that
// very value. Changing a clip or its start frame means checking the keyframes that later states
// wait for.
bool key(Ps1Address r, u8 k) { return ps1_r8(r + kKeyframe) == k; }
bool ended(Ps1Address r) { return ps1_r8(r + kClipEnd) == 0xFF; }
void forward(Ps1Address r, i32 n) { func_8002FEA4(r, n, 0, 0); }
// The entries are four bytes apart: joint 4 is written at 0x108 and joint 7 at 0x114.
void joint_part(Ps1Address r, u32 j, u8 part) { ps1_w8(r + 0xF8 + 4 * j, part); }
void shadow(Ps1Address r, u8 on) { ps1_w8(r + kShadow, on); }
void yaw(Ps1Address r, i32 y) { ps1_w16(r + 0x56, c_u16(y)); }
// The x position is kept twice, as a whole number at 0x14 and in 16.16 fixed point at 0x1C, so the
// same step is 10 in one and 10 << 16 = 655360 in the other. Moving one alone would lose the step
// as soon as other code rounds 0x1C back into 0x14.
void x_plus_10(Ps1Address r) {
  ps1_w16(r + 0x14, c_u16(ps1_load<i16>(r + 0x14) + 10));
  ps1_store<i32>(r + 0x1C, c_add(ps1_load<i32>(r + 0x1C), 10 << 16));
}

// Drawn, the model bound, no probe, the plain scale and tint.
void bind(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 2);
  stg::bind_and_scale(r);
  ps1_w32(r + 0x78, 0);
}
// The set-up of the kind-0x09, kind-0x0B and timed actors.
void set_up(Ps1Address r, Ps1Address c, u32 a, u32 b) {
  bind(r);
  ps1_w8(r + kClip, 1);
  // frame_head has already copied the old clip number, which could itself be 1. The 0xFF written
  // here makes sure frame_tail sees a difference and starts clip 1 from frame 0.
  hold(r);
  ps1_w16(r + kStartFrame, 0);
  AB(r, c, a, b);
  shadow(r, 0);
  // Leaves set-up: the next frame picks mode 1, which begins at its state 0.
  ps1_w8(r + kRecMode, 1);
  state(r, 0);
  ps1_w16(r + kRecStep, 0);
}

// A character's frame after its mode step: the face scripts stepped, the
// requested clip started at its start frame or the playing one advanced,
// and the shadow queued while its flag is set (size 0: none).
void frame_tail(Ps1Address r, PairStep* pair, i32 size) {
  pair(r, r + kWork);
  // If the frame began with clip 16 and the mode step asked for 17, the numbers differ and 17
  // starts; on the next frame both read 17 and it advances. A hold writes 0xFF, which differs from
  // the clip numbers used here, so the clip restarts. Clip number 0xFF must stay unused, or
  // holding it would advance it.
  if (ps1_r8(r + kClip) != ps1_r8(r + kClipPlaying))
    func_800322A8(r, ps1_r8(r + kClip), ps1_load<i16>(r + kStartFrame));
  else
    func_80032488(r);
  if (size != 0 && ps1_r8(r + kShadow) != 0) func_8002C8CC(r, size, 512, 0);
}
// Has to run before the mode step. Copied afterwards, the number would already equal the new
// request and no clip would start. The copy also wipes the 0xFF of the last hold, which is why a
// frozen state calls hold again on each of its frames.
void frame_head(Ps1Address r) {
  stg::save_previous_pose(r);
  ps1_w8(r + kClipPlaying, ps1_r8(r + kClip));
}
// The whole frame around a mode routine of table T.
void character_frame(Ps1Address r, u32 entry, PairStep* pair, i32 size) {
  frame_head(r);
  // The slot is the entry plus the mode: for entry 182, mode 0 takes slot 182 and mode 1 slot 183.
  // The routine must run between head and tail, since its clip requests and holds are read by the
  // tail.
  game_table_fn<ModeRoutine>(kCastTable, entry + ps1_r8(r + kRecMode), "scene character modes", 1)(r, kSceneWorkAddr,
                                                                                                    r + kWork);
  frame_tail(r, pair, size);
}

constexpr i32 kScriptActorShadow = 50;

}  // namespace

i32 MainGate_step_player_script_cursors(Ps1Address, Ps1Address work) {
  // The cells stepped are the player's, but the cursors are those in the work block given by the
  // caller. The intro passes the actor's own block, so that block serves the player until the
  // actor restarts both scripts for itself.
  stg::Stg_step_player_cells(kPlayerRecordAddr, {work, stg::kPairCursorLayout, 0, 0});
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_player_script_cursors, 0x80114610)

i32 MainGate_dispatch_script_actor_variant(Ps1Address r) {
  // Two look-ups: the subtype picks a mode table, then the mode picks a routine in it. The
  // pointers begin two words into the array, so subtype 0 reads 0x80132370 and subtype 1 reads
  // 0x80132374.
  const Ps1Address modes = ps1_r32(kScriptActorModes + 4u * (2u + ps1_r8(r + kRecSubtype)));
  game_table_fn<ModeRoutine>(modes, ps1_r8(r + kRecMode), "script actor modes", 1)(r, kSceneWorkAddr, r + kWork);
  return 0;
}
PC_R4_OVL(st1a, MainGate_dispatch_script_actor_variant, 0x8011318C)

i32 MainGate_step_actor_intro_cues(Ps1Address r, Ps1Address w, Ps1Address c) {
  switch (state_of(r)) {
    case 0:
      shadow(r, 0);
      Stg_start_first_script_cursor_b(r, c, 0);
      Stg_start_second_script_cursor_b(r, c, 0);
      MainGate_step_player_script_cursors(r, c);
      state(r, 1);
      break;
    case 1:
      if (cast_at(w, 1, {1}) || cast_at(w, 2, {20, 80, 210, 255})) Stg_start_second_script_cursor_b(r, c, 17);
      if (cast_at(w, 1, {35}) || cast_at(w, 2, {65, 135, 230, 300})) Stg_start_second_script_cursor_b(r, c, 0);
      // Frame 300 of sub-cue 2 is also in the list above, so the second script goes back to 0 in
      // the same frame that ends this state. The player's cursors get one last step below and are
      // not stepped in state 2.
      if (cast_at(w, 2, {300})) state(r, 2);
      MainGate_step_player_script_cursors(r, c);
      break;
    case 2:
      // Nothing is stepped or drawn from here until sub-cue 8, when the actor is set up in a
      // single frame.
      if (cast_sub_cue(w) != 8) break;
      bind(r);
      ps1_w8(r + kClip, 16);
      hold(r);
      ps1_w16(r + kStartFrame, 0);
      Stg_start_first_script_cursor_b(r, c, 1);
      Stg_start_second_script_cursor_b(r, c, 0);
      // This routine has no frame_tail, so the first step of the new scripts is made here, and the
      // clip is likewise started directly below. Without them the actor would show this frame with
      // neither in place.
      Stg_step_model_row_script_pair_7E(r, c);
      shadow(r, 1);
      ps1_w8(r + kRecMode, 1);
      state(r, 0);
      ps1_w16(r + kRecStep, 0);
      func_800322A8(r, 16, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_intro_cues, 0x801131DC)

i32 MainGate_step_actor_variant_0_scene_cues(Ps1Address r, Ps1Address w, Ps1Address c) {
  // The switch reads the state once, so a new state's cues are first tested on the next frame. The
  // tests inside one state are independent and look at the same scene frame, so several may act
  // together. Breaking out of a state still reaches frame_tail, which carries out the clip
  // request.
  frame_head(r);
  switch (state_of(r)) {
    case 0:
      hold(r);
      if (cast_at(w, 9, {1})) state(r, 1);
      break;
    case 1:
      if (cast_at(w, 9, {10, 60})) B(r, c, 136);
      if (cast_at(w, 9, {20, 100})) B(r, c, 120);
      if (cast_at(w, 12, {1})) AB(r, c, 101, 119);
      if (cast_at(w, 14, {300})) {
        AB(r, c, 113, 137);
        clip(r, 17);
        state(r, 2);
      }
      break;
    case 2:
      if (cast_at(w, 15, {1})) {
        AB(r, c, 102, 120);
        clip(r, 18);
        state(r, 3);
      }
      break;
    case 3:
      if (cast_at(w, 15, {5, 40})) B(r, c, 136);
      if (cast_at(w, 15, {20, 80})) B(r, c, 120);
      if (cast_at(w, 17, {1})) {
        AB(r, c, 101, 122);
        state(r, 4);
      }
      // The walk is tied to the clip and not to the cue: 42 per frame until clip 18 ends, then the
      // actor stands while the state waits for sub-cue 17. A longer clip would carry the actor
      // further.
      if (!ended(r)) forward(r, 42);
      break;
    case 4:
      if (cast_at(w, 17, {10})) A(r, c, 114);
      if (cast_at(w, 17, {30})) {
        AB(r, c, 103, 123);
        clip(r, 20);
      }
      if (cast_at(w, 18, {1})) {
        yaw(r, 1792);
        AB(r, c, 101, 121);
        state(r, 5);
      }
      break;
    case 5:
      if (cast_at(w, 19, {10})) {
        AB(r, c, 104, 123);
        clip(r, 21);
        state(r, 6);
      }
      break;
    case 6:
      if (cast_at(w, 19, {15, 40, 80})) B(r, c, 138);
      if (cast_at(w, 19, {30, 55, 120})) B(r, c, 121);
      if (cast_at(w, 21, {1})) {
        AB(r, c, 101, 121);
        clip(r, 22);
        state(r, 7);
      }
      break;
    case 7:
      if (cast_at(w, 21, {10})) AB(r, c, 113, 138);
      if (key(r, 14)) {
        // Clip 22 is already playing, so the request by itself would only store the start frame.
        // The hold makes frame_tail restart it at 14 in this same frame, and state 8 keeps it
        // there.
        clip(r, 22, 14);
        hold(r);
        state(r, 8);
      }
      break;
    case 8:
      hold(r);
      if (cast_at(w, 21, {50})) AB(r, c, 102, 140);
      if (cast_at(w, 21, {70})) {
        AB(r, c, 116, 141);
        // The hold above still freezes this frame. State 9 does not hold, so from the next frame
        // clip 22 runs on from 14.
        ps1_w16(r + kStartFrame, 14);
        state(r, 9);
      }
      break;
    case 9:
      if (cast_at(w, 21, {120})) AB(r, c, 106, 124);
      if (cast_at(w, 22, {1})) {
        clip(r, 23);
        AB(r, c, 101, 125);
        state(r, 10);
      }
      break;
    case 10:
      hold(r);
      if (cast_at(w, 23, {105})) {
        B(r, c, 136);
        state(r, 11);
      }
      break;
    case 11:
      if (key(r, 8)) {
        clip(r, 23, 8);
        hold(r);
        B(r, c, 125);
        state(r, 12);
      }
      break;
    case 12:
      hold(r);
      // These tests name no sub-cue and lean on the state instead: it is reached through frame 105
      // of sub-cue 23, and the next state goes on with frame 290 of the same sub-cue. Moving them
      // to another state would tie the frames to a different cue.
      if (cast_bare(w, {120, 210})) B(r, c, 136);
      if (cast_bare(w, {190, 260})) B(r, c, 125);
      if (cast_bare(w, {280})) {
        AB(r, c, 107, 142);
        state(r, 13);
      }
      break;
    case 13:
      if (cast_at(w, 23, {290})) B(r, c, 126);
      if (cast_at(w, 24, {1})) {
        clip(r, 24);
        // These parts stay on the joints until something writes them again; a change of clip does
        // not put the old ones back.
        joint_part(r, 4, 20);
        joint_part(r, 7, 21);
        AB(r, c, 108, 128);
        state(r, 14);
      }
      break;
    case 14:
      hold(r);
      if (cast_at(w, 25, {5})) state(r, 15);
      break;
    case 15:
      if (cast_at(w, 29, {5})) {
        clip(r, 25);
        AB(r, c, 109, 129);
        state(r, 16);
      }
      break;
    case 16:
      if (cast_at(w, 32, {30})) {
        clip(r, 26);
        AB(r, c, 117, 143);
      }
      if (cast_at(w, 32, {40, 85})) B(r, c, 130);
      if (cast_at(w, 32, {60})) B(r, c, 143);
      break;
    default: break;
  }
  frame_tail(r, Stg_step_model_row_script_pair_7E, kScriptActorShadow);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_variant_0_scene_cues, 0x80113460)

i32 MainGate_begin_actor_anim_1A_tracks(Ps1Address r, Ps1Address, Ps1Address c) {
  // Does the whole set-up in one frame without frame_head or frame_tail, so it steps the scripts
  // and starts clip 26 itself before handing over to mode 1.
  bind(r);
  ps1_w8(r + kClip, 26);
  hold(r);
  ps1_w16(r + kStartFrame, 0);
  shadow(r, 1);
  joint_part(r, 4, 20);
  joint_part(r, 7, 21);
  AB(r, c, 110, 131);
  Stg_step_model_row_script_pair_7E(r, c);
  ps1_w8(r + kRecMode, 1);
  state(r, 0);
  ps1_w16(r + kRecStep, 0);
  func_800322A8(r, 26, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_begin_actor_anim_1A_tracks, 0x80113E04)

i32 MainGate_step_actor_variant_1_scene_cues(Ps1Address r, Ps1Address w, Ps1Address c) {
  frame_head(r);
  switch (state_of(r)) {
    case 0:
      if (cast_at(w, 5, {1})) {
        clip(r, 27);
        state(r, 1);
      }
      break;
    case 1:
      if (cast_at(w, 6, {1})) {
        clip(r, 28);
        state(r, 2);
      }
      break;
    case 2:
      if (cast_at(w, 6, {160})) {
        clip(r, 29);
        A(r, c, 118);
        state(r, 3);
      }
      break;
    case 3:
      if (ended(r)) {
        B(r, c, 132);
        state(r, 4);
      }
      break;
    case 4:
      // A state of one frame: clip 30 is requested the frame after clip 29 is found ended, and the
      // cues of sub-cue 6 are picked up again in state 5.
      clip(r, 30);
      state(r, 5);
      break;
    case 5:
      if (cast_at(w, 6, {200})) AB(r, c, 115, 144);
      if (cast_at(w, 6, {230})) AB(r, c, 111, 132);
      if (cast_at(w, 6, {250})) B(r, c, 144);
      if (cast_at(w, 6, {275})) B(r, c, 132);
      if (cast_at(w, 7, {1})) {
        clip(r, 31);
        // Undoes the parts 20 and 21 set when the actor was begun; here the part numbers equal the
        // joint numbers. Joint 7 changes once more, to 22 at keyframe 13 of clip 33, and returns
        // to 7 at sub-cue 11.
        joint_part(r, 4, 4);
        joint_part(r, 7, 7);
        AB(r, c, 101, 123);
        state(r, 6);
      }
      break;
    case 6:
      hold(r);
      if (cast_at(w, 8, {10})) state(r, 7);
      break;
    case 7:
      if (cast_bare(w, {50})) B(r, c, 138);
      if (cast_bare(w, {65})) {
        B(r, c, 123);
        state(r, 8);
      }
      break;
    case 8:
      clip(r, 32);
      state(r, 9);
      break;
    case 9:
      if (cast_at(w, 10, {1})) {
        clip(r, 33);
        AB(r, c, 112, 133);
        state(r, 10);
      }
      break;
    case 10:
      hold(r);
      if (cast_at(w, 10, {10})) AB(r, c, 105, 145);
      if (cast_at(w, 10, {30})) B(r, c, 134);
      if (cast_at(w, 10, {60})) {
        B(r, c, 145);
        state(r, 11);
      }
      break;
    case 11:
      if (key(r, 13)) {
        clip(r, 33, 13);
        joint_part(r, 7, 22);
        state(r, 12);
      }
      break;
    case 12:
      hold(r);
      if (cast_at(w, 10, {85})) B(r, c, 134);
      if (cast_at(w, 11, {1})) {
        joint_part(r, 7, 7);
        AB(r, c, 101, 135);
        state(r, 13);
      }
      break;
    case 13:
      if (key(r, 18)) state(r, 14);
      break;
    case 14:
      // The same step of 512 is repeated in states 14, 15 and 16, so the actor does not pause
      // while clip 33 gives way to clip 1. It stops when state 17, which has no case, is reached.
      forward(r, 512);
      if (ended(r)) state(r, 15);
      break;
    case 15:
      forward(r, 512);
      clip(r, 1);
      state(r, 16);
      break;
    case 16:
      forward(r, 512);
      // The mask drops bit 3, so keyframes 3 and 11 both pass: 11 & 0xF7 = 3. The call is given
      // the address of the actor's position.
      if ((ps1_r8(r + kKeyframe) & 0xF7) == 3) func_8001A050(145, r + 0x14);
      if (cast_at(w, 12, {1})) state(r, 17);
      break;
    default: break;
  }
  frame_tail(r, Stg_step_model_row_script_pair_7E, kScriptActorShadow);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_actor_variant_1_scene_cues, 0x80113EE8)

i32 MainGate_step_kind_09_actor(Ps1Address r) {
  character_frame(r, 182, Stg_step_model_row_script_pair_rows_10_12, 48);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_09_actor, 0x80114CB8)

i32 MainGate_init_kind_09_actor(Ps1Address r, Ps1Address, Ps1Address c) {
  set_up(r, c, 254, 267);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_09_actor, 0x80114DD8)

i32 MainGate_step_kind_09_actor_scene_cues(Ps1Address r, Ps1Address w, Ps1Address c) {
  // Has no frame_head or frame_tail of its own; it relies on a caller such as character_frame to
  // wrap it, or its clip requests and holds would not be carried out.
  switch (state_of(r)) {
    case 0:
      hold(r);
      if (cast_at(w, 0, {10})) state(r, 1);
      break;
    case 1:
      if (cast_at(w, 1, {20})) {
        B(r, c, 278);
        clip(r, 2);
      }
      if (cast_at(w, 1, {40, 65})) B(r, c, 267);
      if (cast_at(w, 1, {45})) B(r, c, 278);
      if (cast_at(w, 1, {290})) {
        clip(r, 3);
        state(r, 2);
      }
      break;
    case 2:
      if (cast_at(w, 2, {1})) {
        clip(r, 4);
        AB(r, c, 260, 268);
        shadow(r, 1);
        state(r, 3);
      }
      break;
    case 3:
      if (cast_at(w, 2, {40})) AB(r, c, 265, 279);
      if (cast_at(w, 2, {60, 120})) B(r, c, 268);
      if (cast_at(w, 2, {70})) B(r, c, 279);
      if (cast_at(w, 2, {220})) A(r, c, 265);
      if (cast_at(w, 2, {350})) {
        clip(r, 5);
        AB(r, c, 260, 279);
        state(r, 4);
      }
      break;
    case 4:
      if (key(r, 14)) {
        // No hold here, so the clip still advances on this frame; state 5 then puts it back to 14
        // and freezes it from the next frame on.
        clip(r, 5, 14);
        state(r, 5);
      }
      break;
    case 5:
      hold(r);
      if (cast_bare(w, {390})) B(r, c, 268);
      if (cast_bare(w, {435})) {
        AB(r, c, 255, 279);
        clip(r, 5, 14);
        state(r, 6);
      }
      break;
    case 6:
      if (cast_bare(w, {490})) B(r, c, 268);
      if (cast_bare(w, {550})) A(r, c, 262);
      if (cast_bare(w, {635})) {
        AB(r, c, 255, 269);
        clip(r, 6);
        state(r, 7);
      }
      break;
    case 7:
      // From keyframe 7 the actor slides along x by 10 per frame. States 8 and 9 keep the same
      // step while the clip and yaw change, up to frame 718, so the three must agree or the motion
      // would jerk.
      if (ps1_r8(r + kKeyframe) >= 7) x_plus_10(r);
      if (ended(r)) state(r, 8);
      break;
    case 8:
      clip(r, 7);
      yaw(r, 3072);
      x_plus_10(r);
      state(r, 9);
      break;
    case 9:
      x_plus_10(r);
      if (cast_bare(w, {718})) state(r, 10);
      break;
    case 10:
      if (cast_at(w, 3, {1})) {
        clip(r, 8);
        AB(r, c, 256, 270);
        state(r, 11);
      }
      break;
    case 11:
      hold(r);
      if (cast_at(w, 4, {10})) B(r, c, 280);
      if (cast_at(w, 4, {50})) state(r, 12);
      break;
    case 12:
      if (cast_at(w, 4, {80})) B(r, c, 270);
      if (cast_at(w, 5, {1})) {
        clip(r, 7);
        AB(r, c, 257, 273);
        state(r, 13);
      }
      break;
    case 13:
      // Walks 164 per frame for as long as the cue has not come; on the cue's own frame the new
      // clip is requested and no step is taken.
      if (cast_at(w, 6, {1})) {
        clip(r, 9);
        AB(r, c, 257, 273);
        state(r, 14);
      } else {
        forward(r, 164);
      }
      break;
    case 14:
      if (cast_at(w, 6, {30, 65})) B(r, c, 281);
      if (cast_at(w, 6, {55, 75})) B(r, c, 273);
      if (cast_at(w, 6, {285})) AB(r, c, 264, 283);
      if (cast_at(w, 7, {1})) {
        clip(r, 10);
        AB(r, c, 258, 274);
        state(r, 15);
      }
      break;
    case 15:
      hold(r);
      if (cast_at(w, 8, {20})) state(r, 16);
      break;
    case 16:
      if (cast_at(w, 8, {70})) AB(r, c, 259, 275);
      if (cast_at(w, 9, {1})) {
        clip(r, 11);
        AB(r, c, 260, 276);
        state(r, 17);
      }
      break;
    case 17:
      hold(r);
      if (cast_at(w, 9, {5})) A(r, c, 265);
      if (cast_at(w, 9, {20, 50})) B(r, c, 282);
      if (cast_at(w, 9, {40, 128})) B(r, c, 276);
      if (cast_at(w, 9, {165})) {
        B(r, c, 282);
        state(r, 18);
      }
      break;
    case 18:
      if (cast_at(w, 9, {243})) B(r, c, 276);
      if (cast_at(w, 9, {250, 260})) A(r, c, 265);
      if (cast_at(w, 12, {1})) {
        clip(r, 12);
        AB(r, c, 261, 277);
        state(r, 19);
      }
      break;
    case 19:
      hold(r);
      if (cast_at(w, 12, {90})) A(r, c, 266);
      if (cast_at(w, 12, {185})) state(r, 20);
      break;
    case 20:
      if (cast_at(w, 12, {200})) {
        A(r, c, 266);
        state(r, 21);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_09_actor_scene_cues, 0x80114E90)

i32 MainGate_step_kind_0B_actor(Ps1Address r) {
  character_frame(r, 284, Stg_step_model_row_script_pair_2A_40, 64);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_0B_actor, 0x80115970)

i32 MainGate_init_kind_0B_actor(Ps1Address r, Ps1Address, Ps1Address c) {
  set_up(r, c, 406, 422);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_0B_actor, 0x80115A90)

i32 MainGate_step_kind_0B_actor_scene_cues(Ps1Address r, Ps1Address w, Ps1Address c) {
  // Like the kind-0x09 steps, this must run inside a wrapped frame. Its two scripts are mostly
  // restarted as a pair, so the first also goes back to its beginning at most cues.
  switch (state_of(r)) {
    case 0:
      hold(r);
      if (cast_at(w, 0, {20})) state(r, 1);
      break;
    case 1:
      if (cast_at(w, 1, {1})) B(r, c, 423);
      if (cast_at(w, 1, {10, 150, 263})) AB(r, c, 415, 423);
      if (cast_at(w, 1, {40})) A(r, c, 416);
      if (cast_at(w, 1, {90})) {
        AB(r, c, 417, 431);
        clip(r, 2);
      }
      if (cast_at(w, 1, {110, 170})) AB(r, c, 417, 431);
      if (cast_at(w, 1, {293})) {
        clip(r, 3);
        state(r, 2);
      }
      break;
    case 2:
      if (cast_at(w, 2, {1})) {
        clip(r, 4);
        shadow(r, 1);
        state(r, 3);
      }
      break;
    case 3:
      if (key(r, 21)) {
        // Clip 4 is played in stretches: it runs to keyframe 21 and waits, runs on to 42 at frame
        // 155 and waits again until frame 500. The stored start frame is what each hold returns to
        // and where the next stretch begins.
        clip(r, 4, 21);
        state(r, 4);
      }
      break;
    case 4:
      hold(r);
      if (cast_at(w, 2, {155})) {
        AB(r, c, 418, 432);
        state(r, 5);
      }
      break;
    case 5:
      if (key(r, 42)) {
        clip(r, 4, 42);
        state(r, 6);
      }
      break;
    case 6:
      hold(r);
      if (cast_at(w, 2, {180, 310})) AB(r, c, 415, 423);
      if (cast_at(w, 2, {200})) AB(r, c, 418, 432);
      if (cast_at(w, 2, {490})) AB(r, c, 407, 424);
      if (cast_at(w, 2, {500})) state(r, 7);
      break;
    case 7:
      if (cast_bare(w, {530})) A(r, c, 416);
      if (cast_bare(w, {540})) AB(r, c, 418, 432);
      if (cast_bare(w, {580})) AB(r, c, 408, 425);
      if (cast_bare(w, {590})) {
        AB(r, c, 414, 433);
        clip(r, 5);
        state(r, 8);
      }
      break;
    case 8:
      if (key(r, 31)) {
        clip(r, 5, 31);
        AB(r, c, 409, 425);
        state(r, 9);
      }
      break;
    case 9:
      hold(r);
      if (cast_bare(w, {655})) {
        AB(r, c, 409, 426);
        state(r, 10);
      }
      break;
    case 10:
      if (ps1_r8(r + kKeyframe) >= 37) {
        // Along the fixed heading 3072 whatever the actor's own yaw; y stays.
        constexpr Ps1Address kStep = kGameLocalsAddr + 0x430;
        // The step goes into a scratch vector in the shared game locals and is worked out anew on
        // each frame, so it must be read straight after this call.
        Offset_rotate_y(kStep, 3072, 164, 0, 0);
        for (const u32 axis : {0u, 2u}) {
          // The sum is kept in fixed point and the whole number is derived from it, so the
          // fractions of a step add up over the frames. Axis 0 pairs 0x1C with 0x14, axis 2 pairs
          // 0x24 with 0x18.
          const i32 fx = c_add(ps1_load<i32>(r + 0x1C + 4 * axis), ps1_load<i32>(kStep + 4 * axis));
          ps1_store<i32>(r + 0x1C + 4 * axis, fx);
          ps1_store<i16>(r + 0x14 + 2 * axis, fx_round(fx));
        }
      }
      if (ended(r)) state(r, 11);
      break;
    case 11:
      clip(r, 6);
      yaw(r, 3072);
      x_plus_10(r);
      state(r, 12);
      break;
    case 12:
      x_plus_10(r);
      if (cast_bare(w, {718})) state(r, 13);
      break;
    case 13:
      if (cast_at(w, 3, {1})) {
        // Clip 11 is entered at frame 20, not 0. The step of 46 begins here and goes on through
        // state 14 and, in clip 7, up to keyframe 39, so the change of clip does not break the
        // walk.
        clip(r, 11, 20);
        forward(r, 46);
        state(r, 14);
      }
      break;
    case 14:
      forward(r, 46);
      if (key(r, 39)) {
        clip(r, 7);
        AB(r, c, 418, 432);
        state(r, 15);
      }
      break;
    case 15:
      if (ps1_r8(r + kKeyframe) < 40) forward(r, 46);
      if (ended(r)) {
        AB(r, c, 410, 430);
        state(r, 16);
      }
      break;
    case 16:
      if (cast_at(w, 3, {115})) {
        clip(r, 8);
        state(r, 17);
      }
      break;
    case 17:
      if (cast_at(w, 3, {165, 200})) AB(r, c, 419, 434);
      if (cast_at(w, 3, {185, 240})) AB(r, c, 411, 427);
      if (cast_at(w, 5, {1})) {
        clip(r, 6);
        AB(r, c, 408, 425);
        state(r, 18);
      }
      break;
    case 18:
      if (cast_at(w, 6, {1})) {
        clip(r, 9);
        AB(r, c, 412, 428);
        state(r, 19);
      } else {
        forward(r, 164);
      }
      break;
    case 19:
      hold(r);
      if (cast_at(w, 7, {20})) {
        AB(r, c, 420, 435);
        state(r, 20);
      }
      break;
    case 20:
      if (cast_at(w, 7, {40, 95})) AB(r, c, 412, 428);
      if (cast_at(w, 7, {60})) AB(r, c, 420, 435);
      if (cast_at(w, 12, {1})) {
        clip(r, 10);
        AB(r, c, 413, 429);
        state(r, 21);
      }
      break;
    case 21:
      hold(r);
      if (cast_at(w, 12, {30})) {
        AB(r, c, 421, 436);
        state(r, 22);
      }
      break;
    case 22:
      if (cast_bare(w, {73, 150})) AB(r, c, 413, 429);
      if (cast_bare(w, {100})) AB(r, c, 421, 436);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_0B_actor_scene_cues, 0x80115B48)

i32 MainGate_init_timed_actor(Ps1Address r, Ps1Address, Ps1Address c) {
  // Called directly as mode 0 of the timed actor, between its head and tail, so clip 1 starts
  // within the same frame.
  set_up(r, c, 173, 178);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_timed_actor, 0x80114A7C)

i32 MainGate_step_scene_timed_actor(Ps1Address r) {
  // Here the mode byte itself is the place on the timeline; the state byte stays at the 0 written
  // by the set-up. Adding a step therefore means adding a mode.
  const Ps1Address w = kSceneWorkAddr, c = r + kWork;
  frame_head(r);
  const auto mode = [r](i32 m) { ps1_w8(r + kRecMode, c_u8(m)); };
  switch (ps1_r8(r + kRecMode)) {
    case 0:
      MainGate_init_timed_actor(r, w, c);
      break;
    case 1:
      hold(r);
      if (cast_at(w, 27, {5})) {
        B(r, c, 180);
        mode(2);
      }
      break;
    case 2:
      if (cast_at(w, 27, {20, 50})) B(r, c, 178);
      if (cast_at(w, 27, {30})) B(r, c, 180);
      if (cast_at(w, 27, {60, 250})) A(r, c, 176);
      if (cast_at(w, 27, {100})) AB(r, c, 174, 180);
      if (cast_at(w, 27, {215})) AB(r, c, 173, 178);
      if (cast_at(w, 29, {1})) {
        AB(r, c, 175, 179);
        mode(3);
      }
      break;
    case 3:
      if (cast_bare(w, {25})) {
        clip(r, 2);
        B(r, c, 181);
        mode(4);
      }
      break;
    case 4:
      if (key(r, 15)) {
        // Only the start frame is stored, as clip 2 stays the one requested. Mode 5 holds it at
        // 15, and once mode 6 stops holding, the clip runs on from there.
        ps1_w16(r + kStartFrame, 15);
        mode(5);
      }
      break;
    case 5:
      hold(r);
      if (cast_bare(w, {95})) B(r, c, 179);
      if (cast_bare(w, {110})) A(r, c, 177);
      if (cast_bare(w, {130})) {
        B(r, c, 181);
        mode(6);
      }
      break;
    case 6:
      if (cast_bare(w, {145})) B(r, c, 179);
      if (cast_bare(w, {160})) B(r, c, 181);
      if (cast_bare(w, {198})) {
        B(r, c, 179);
        mode(7);
      }
      if (cast_bare(w, {240})) A(r, c, 177);
      break;
    default: break;
  }
  // Size 0 rules out a shadow whatever the flag says. Modes without a case, such as 7, still come
  // through here, so the scripts and the clip keep being stepped.
  frame_tail(r, Stg_step_model_row_script_pair_3F, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_scene_timed_actor, 0x801146D8)

}  // namespace st1a
