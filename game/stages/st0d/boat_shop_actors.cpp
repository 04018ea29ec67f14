// Stage overlay 0x0D: the actors of the boat shop's scenes. The scripted
// actors follow the scene's cue script frame by frame through their cue
// tables (a clip, the face scripts restarted, small local moves on the cue
// and frame counts they name); beside them the scene animation actor, the
// talker that hands the player over to another place, the animation preview
// and the overlay's small routines.
#include "console/pad/pad.h"
#include "game/stage/objects/script_cursors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stage/town/talk.h"
#include "game/stages/st0d/boat_shop.h"

namespace st0d {
namespace {

// The subtype table picks an actor's routine and the mode table the handler for its current mode.
// Both are read through game_table_fn with a byte from the record.
constexpr Ps1Address kSubtypeRoutines = 0x8010D5D8, kModeRoutines = 0x8010D5E0;
constexpr Ps1Address kPreviewModes = 0x8010E4D4;
constexpr Ps1Address kTalkerAnims = 0x8010E41C;
// Parallel tables of four-byte words, all indexed by the talker's byte +0x0D, so one index picks a
// matching message, pair of flags and destination row.
constexpr Ps1Address kTalkMessages = 0x8010E428, kTalkSetFlags = 0x8010E43C, kTalkTestFlags = 0x8010E47C,
                     kTalkRows = 0x8010E468;
// The halfword at kCursor is also used as a plain frame counter by the walk cues. kStartFrame is
// the halfword after it, inside the block the script helpers receive as their cursor.
constexpr u32 kCursor = 0x4E0, kStartFrame = 0x4E2;
// kWanted is the clip a step asks for and kRunning the one it is compared with. The run routines
// copy wanted to running before the step, so a difference afterwards means that the step changed
// the clip or forced a restart with 0xFF.
constexpr u32 kKeyframe = 0xA4, kEnded = 0xA7, kWanted = 0xAC, kRunning = 0xAD;
constexpr u32 kSpeedX = 0x44, kSpeedZ = 0x48, kTurnRate = 0x64, kYaw = 0x56;
constexpr u32 kTalk = 0x348;  // talker data: message, flag to set, flag to test, allowed, row
// Marks an absent message or flag. Zero can't serve, because it is passed on as an ordinary value.
constexpr i32 kNone = 0x7FFFFFFF;
constexpr u32 kPreviewClip = 0x360;
constexpr u8 kTalkHeld = 0x80;

using CueStep = i32(Ps1Address, Ps1Address, Ps1Address);

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
i16 h16(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }

// Saves this frame's starting position (halfwords and 16.16 words) and angles in the blocks kept
// for the previous frame. It must run before the step moves or turns the actor, or the old and new
// values would be the same.
void keep_previous(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
}
void scale_words(Ps1Address r) {
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, 512);
  ps1_w16(r + 0x15E, 0x4210);
}
// The scripted actors' common set-up: drawn, the model of the kind, no
// probe, scale 512 and the plain colour.
void look(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  func_8002F9C4(r, 0);
  ps1_w32(r + 0x78, 0);
  scale_words(r);
}
// Height is stored twice, as a halfword and as 16.16. Both are written so that a later fixed-point
// move starts from the ground and not from the old height. For example, y = -129 goes to +0x20 as
// -129 * 65536.
void settle_on_ground(Ps1Address r) {
  const i32 y = func_80048E6C(r);
  ps1_w16(r + 0x16, c_u16(y));
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
}

// A face script restarted from the word at `word` (half 0 A, 1 B).
void restart(Ps1Address r, u32 half, Ps1Address word) {
  if (half == 0)
    stg::Stg_start_first_script_cursor(r, r + kCursor, 0, word);
  else
    stg::Stg_start_second_script_cursor(r, r + kCursor, 0, word);
}
void scripts(Ps1Address r, Ps1Address a, Ps1Address b) {
  restart(r, 0, a);
  restart(r, 1, b);
}
// Only a request: the clip changes when clip_or_advance runs at the end of the frame. Asking for
// the number already running doesn't restart it, and the stored start frame is left as it was.
void clip(Ps1Address r, i32 n) { wb(r, kWanted, n); }
void clip_from(Ps1Address r, i32 n, i32 frame) {
  clip(r, n);
  ps1_w16(r + kStartFrame, c_u16(frame));
}
// The wanted clip restarted at `frame` every frame from now on.
void hold_at(Ps1Address r, i32 frame) {
  ps1_w16(r + kStartFrame, c_u16(frame));
  wb(r, kRunning, 0xFF);
}
// Lasts for one frame, since the run routine copies wanted over running again before the next
// step. A step that wants the pose frozen has to call this on every pass. Once it stops, the same
// clip plays on from the held frame.
void hold(Ps1Address r) { wb(r, kRunning, 0xFF); }
bool ended(Ps1Address r) { return (rb(r, kEnded) & 0x80) != 0; }
u8 keyframe(Ps1Address r) { return rb(r, kKeyframe); }
void move(Ps1Address r, i32 x, i32 y, i32 z) { func_8002FEA4(r, x, y, z); }
// The step byte goes back to 0 because the next mode's handler counts its own steps from there.
void next_mode(Ps1Address r) {
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  wb(r, kRecState, 0);
}

// The scene's counts as the cue tables read them.
struct Cues {
  Ps1Address w;
  // Two bytes read as one little-endian halfword: state in the low byte, sub-state in the high
  // byte. 0x0101 therefore means that both are 1.
  u16 state_sub() const { return ps1_r16(w + 4); }
  // Low byte is the cue byte at +8, high byte the sub-count at +9, so 0x0001 means cue 1 with
  // sub-count 0.
  u16 cue_sub() const { return ps1_r16(w + 8); }
  u8 sub() const { return ps1_r8(w + 9); }
  u32 frame() const { return ps1_r32(w + 0x10); }
  // An exact match, true only while the count stands on that frame. A step that waits on it does
  // not catch up if the frame has already gone by. The cue byte at +8 is not part of the test.
  bool at(u32 s, u32 f) const { return sub() == s && frame() == f; }
};
// The state byte as a cue table's step.
u8 step(Ps1Address r) { return rb(r, kRecState); }
void next_step(Ps1Address r) { wb(r, kRecState, step(r) + 1); }

// The clip after a scripted step: +0xAC started at the start frame when it
// differs from the running one, else advanced.
void clip_or_advance(Ps1Address r, i32 start_frame) {
  // With 0xFF in kRunning the two differ for the clips used here, so the clip is started again at
  // start_frame. This is what makes hold() work.
  if (rb(r, kWanted) == rb(r, kRunning))
    func_80032488(r);
  else
    func_800322A8(r, rb(r, kWanted), start_frame);
}

// True while the player's selection word holds this record's own address.
bool selected(Ps1Address r) { return ps1_r32(kPlayerRecordAddr + kPlayerSelected) == r; }
i32 talk(Ps1Address r, u32 off) { return static_cast<i32>(ps1_r32(r + kTalk + off)); }
void set_talk(Ps1Address r, u32 off, i32 v) { ps1_w32(r + kTalk + off, static_cast<u32>(v)); }

}  // namespace

// ---- The scripted actors ----
i32 St0d_run_boat_shop_script_actor(Ps1Address r) {
  keep_previous(r);
  wb(r, kRunning, rb(r, kWanted));
  game_table_fn<CueStep>(kSubtypeRoutines, rb(r, kRecSubtype), "boat shop actor table")(r, kSceneWorkAddr,
                                                                                         r + kCursor);
  Stg_step_model_row_script_pair_3F(r, r + kCursor);
  clip_or_advance(r, h16(r + kStartFrame));
  return 0;
}

i32 St0d_dispatch_boat_shop_actor_state(Ps1Address r, Ps1Address w, Ps1Address cursor) {
  game_table_fn<CueStep>(kModeRoutines, rb(r, kRecMode), "boat shop actor modes")(r, w, cursor);
  return 0;
}

// Leaves clip 16 frozen on frame 0 with both face scripts started, then moves to the next mode,
// whose handler runs from the following frame.
i32 St0d_init_boat_shop_actor_scripts(Ps1Address r, Ps1Address, Ps1Address) {
  look(r);
  clip(r, 16);
  hold_at(r, 0);
  scripts(r, 0x8010D570, 0x8010D5A8);
  next_mode(r);
  return 0;
}

i32 St0d_init_boat_shop_script_actor(Ps1Address r, Ps1Address, Ps1Address) {
  look(r);
  // Nine passes write two halfwords each, eight bytes apart, from +0x186 to +0x20E. The two writes
  // after the loop continue the same spacing, and the last value is the same word with its top bit
  // set.
  for (u32 off = 0x186; off < 0x216; off += 16) {
    ps1_w16(r + off, 0x4210);
    ps1_w16(r + off + 8, 0x4210);
  }
  ps1_w16(r + 0x216, 0x4210);
  ps1_w16(r + 0x21E, 0xC210);
  clip(r, 1);
  hold_at(r, 0);
  scripts(r, 0x8010D714, 0x8010D748);
  next_mode(r);
  return 0;
}

// Each step waits for a scene cue or a keyframe, does its changes once and moves on by one. Cues
// inside a step that come before its exit test fire without leaving the step.
i32 St0d_step_boat_shop_actor_motion_cues(Ps1Address r, Ps1Address w, Ps1Address) {
  const Cues c{w};
  switch (step(r)) {
    case 0:
      hold(r);
      if (c.state_sub() == 0x0101) next_step(r);
      break;
    case 1:
      // The move comes before the test, so the actor also moves on the frame that ends this step.
      move(r, 0, -36, 0);
      if (!c.at(1, 1)) break;
      clip_from(r, 17, 0);
      next_step(r);
      break;
    case 2:
      // Movement is tied to the clip, not to the scene count: it stops once clip 17 has passed
      // keyframe 54, though the step itself lasts until frame 170.
      if (keyframe(r) <= 54) move(r, 8, -24, 0);
      if (c.at(1, 75)) restart(r, 0, 0x8010D590);
      if (!c.at(1, 170)) break;
      scripts(r, 0x8010D594, 0x8010D5AC);
      clip(r, 18);
      next_step(r);
      break;
    case 3:
      if (!c.at(3, 45)) break;
      scripts(r, 0x8010D578, 0x8010D5B0);
      clip(r, 19);
      next_step(r);
      break;
    case 4:
      if (c.at(3, 85)) restart(r, 1, 0x8010D5C0);
      if (c.at(3, 180)) scripts(r, 0x8010D598, 0x8010D5B0);
      if (!c.at(4, 1)) break;
      scripts(r, 0x8010D59C, 0x8010D5CC);
      clip(r, 20);
      next_step(r);
      break;
    case 5:
      // Waits for clip 20 to reach keyframe 25 and freezes it there. The next step keeps it frozen
      // until frame 40 of sub-count 4, after which the clip plays on.
      if (keyframe(r) != 25) break;
      hold_at(r, 25);
      next_step(r);
      break;
    case 6:
      hold(r);
      if (!c.at(4, 40)) break;
      scripts(r, 0x8010D57C, 0x8010D5C8);
      next_step(r);
      break;
    case 7:
      if (c.at(4, 70)) restart(r, 1, 0x8010D5B4);
      if (!c.at(5, 1)) break;
      scripts(r, 0x8010D574, 0x8010D5B8);
      clip(r, 21);
      next_step(r);
      break;
    case 8:
      if (c.at(5, 20)) restart(r, 0, 0x8010D5A0);
      if (!c.at(6, 2)) break;
      clip(r, 0);
      next_step(r);
      break;
    case 9:
      if (!c.at(6, 10)) break;
      clip(r, 2);
      next_step(r);
      break;
    case 10:
      // Slides 48 units a frame for as long as it takes the scene to reach cue 1. Only the cue
      // byte is tested, so the sub-count and frame at that moment don't matter.
      move(r, 48, 0, 0);
      if (ps1_r8(w + 8) != 1) break;
      scripts(r, 0x8010D570, 0x8010D5A8);
      clip(r, 22);
      next_mode(r);
      break;
    default:
      break;
  }
  return 0;
}

// Written to take over from the motion cues: it starts without a hold, so the clip asked for on
// leaving the earlier mode can play.
i32 St0d_step_boat_shop_actor_scene_cues(Ps1Address r, Ps1Address w, Ps1Address) {
  const Cues c{w};
  switch (step(r)) {
    case 0:
      next_step(r);
      // Step 0 has nothing to wait for, and falling through lets the first cue be tested on the
      // same frame.
      [[fallthrough]];
    case 1:
      if (!c.at(2, 1)) break;
      scripts(r, 0x8010D584, 0x8010D5BC);
      clip(r, 23);
      next_step(r);
      break;
    case 2:
      if (!c.at(3, 20)) break;
      restart(r, 1, 0x8010D5D4);
      clip(r, 24);
      next_step(r);
      break;
    case 3:
      if (keyframe(r) != 11) break;
      hold_at(r, 11);
      next_step(r);
      break;
    case 4:
      hold(r);
      if (c.at(3, 80)) restart(r, 1, 0x8010D5BC);
      if (!c.at(3, 100)) break;
      restart(r, 0, 0x8010D5A4);
      next_step(r);
      break;
    case 5:
      if (!c.at(3, 160)) break;
      // Besides asking for clip 26, this puts the stored start frame back to 0 after the hold at
      // 11. Otherwise the new clip would begin at frame 11.
      clip_from(r, 26, 0);
      restart(r, 0, 0x8010D5A4);
      next_step(r);
      break;
    case 6:
      if (!c.at(4, 1)) break;
      scripts(r, 0x8010D58C, 0x8010D5B8);
      clip(r, 25);
      next_step(r);
      break;
    default:
      break;
  }
  return 0;
}

// Plays a wait, a turn to clip 2 and then 3, a walk driven by clip 3's keyframes, and a hidden
// wait until the next cue brings the actor back.
i32 St0d_step_boat_shop_timed_actor_cues(Ps1Address r, Ps1Address w, Ps1Address) {
  const Cues c{w};
  switch (step(r)) {
    case 0:
      hold(r);
      if (c.state_sub() == 0x0101) next_step(r);
      break;
    case 1:
      hold(r);
      if (c.at(1, 1)) restart(r, 0, 0x8010D724);
      if (c.at(1, 10)) restart(r, 1, 0x8010D764);
      if (c.at(1, 40)) restart(r, 1, 0x8010D748);
      if (!c.at(1, 50)) break;
      restart(r, 1, 0x8010D764);
      next_step(r);
      break;
    case 2:
      if (c.at(1, 110)) restart(r, 1, 0x8010D748);
      if (c.at(1, 120)) scripts(r, 0x8010D718, 0x8010D750);
      if (!c.at(1, 150)) break;
      clip_from(r, 2, 0);
      next_step(r);
      break;
    case 3:
      if (!ended(r)) break;
      clip_from(r, 3, 0);
      // The speeds are cleared here because step 6 reads them on every frame, including those
      // before its first keyframe entry sets them.
      ps1_w16(r + kSpeedX, 0);
      ps1_w16(r + kSpeedZ, 0);
      next_step(r);
      break;
    case 4:
      if (keyframe(r) != 4) break;
      scripts(r, 0x8010D714, 0x8010D764);
      hold_at(r, 4);
      next_step(r);
      break;
    case 5:
      hold(r);
      if (c.at(1, 175) || c.at(3, 1)) restart(r, 1, 0x8010D748);
      if (!c.at(3, 10)) break;
      restart(r, 0, 0x8010D728);
      next_step(r);
      break;
    case 6: {
      struct Speeds {
        u8 frame;
        i16 x, z;
      };
      // Speeds take effect at the named keyframe and stay in the record until the next entry. The
      // actor moves by (86, -107) from keyframe 5, stands still from 20 and moves by (0, -128)
      // from 52 to the end of the clip.
      static constexpr Speeds kSpeeds[] = {{5, 86, -107}, {20, 0, 0}, {52, 0, -128}};
      for (const Speeds& s : kSpeeds)
        if (keyframe(r) == s.frame) {
          ps1_w16(r + kSpeedX, c_u16(s.x));
          ps1_w16(r + kSpeedZ, c_u16(s.z));
        }
      move(r, h16(r + kSpeedX), 0, h16(r + kSpeedZ));
      if (!ended(r)) break;
      // Clears the drawn bit, so the actor is hidden but its record stays and keeps stepping. Step
      // 7 sets the bit again.
      wb(r, 0, rb(r, 0) & ~2);
      wb(r, 0x143, 0xFF);
      wb(r, 0x147, 0xFF);
      next_step(r);
      break;
    }
    case 7:
      // Waits for the very start of cue 1, before its sub-count leaves 0. Only then is the actor
      // shown again, with clip 5 from frame 0.
      if (c.cue_sub() != 0x0001) break;
      wb(r, 0, rb(r, 0) | 2);
      clip_from(r, 5, 0);
      scripts(r, 0x8010D71C, 0x8010D754);
      next_mode(r);
      break;
    default:
      break;
  }
  return 0;
}

// A long chain of waits on the scene count. Steps 9 and 11 look at the frame alone, without the
// sub-count, unlike the tests made with at().
i32 St0d_step_boat_shop_actor_walk_cues(Ps1Address r, Ps1Address w, Ps1Address) {
  const Cues c{w};
  const u32 f = c.frame();
  switch (step(r)) {
    case 0:
      hold(r);
      if (c.at(1, 1)) next_step(r);
      break;
    case 1:
      // Lowers y by 1 a frame during the later part of the clip. The halfword and the 16.16 word
      // are changed together (0x10000 is 1.0), so the two copies of the height stay equal.
      if (keyframe(r) > 16 && !ended(r)) {
        ps1_w16(r + 0x16, c_u16(c_sub(h16(r + 0x16), 1)));
        ps1_w32(r + 0x20, static_cast<u32>(c_sub(static_cast<i32>(ps1_r32(r + 0x20)), 0x10000)));
      }
      if (c.at(1, 5)) restart(r, 1, 0x8010D768);
      if (c.at(1, 40)) restart(r, 1, 0x8010D760);
      if (c.at(1, 50)) scripts(r, 0x8010D72C, 0x8010D76C);
      if (!c.at(1, 130)) break;
      scripts(r, 0x8010D720, 0x8010D758);
      // Clip 6 is entered at frame 9, and the counter is cleared for the walk that follows.
      clip_from(r, 6, 9);
      ps1_w16(r + kCursor, 0);
      next_step(r);
      break;
    case 2:
      move(r, 33, 0, 0);
      ps1_w16(r + kCursor, c_u16(ps1_r16(r + kCursor) + 1));
      // The move is done before the count, so exactly 38 moves are made: 38 * 33 = 1254 units
      // along the local x axis. The length depends on this counter and not on the scene's frame.
      if (ps1_r16(r + kCursor) != 38) break;
      clip_from(r, 7, 0);
      ps1_w16(r + kCursor, 0);
      next_step(r);
      break;
    case 3:
      if (!c.at(1, 215)) break;
      clip(r, 8);
      next_step(r);
      break;
    case 4:
      if (!c.at(1, 410)) break;
      clip(r, 9);
      next_step(r);
      break;
    case 5:
      if (keyframe(r) != 10) break;
      restart(r, 0, 0x8010D730);
      hold_at(r, 10);
      next_step(r);
      break;
    case 6:
      hold(r);
      if (!c.at(1, 455)) break;
      restart(r, 0, 0x8010D730);
      next_step(r);
      break;
    case 7:
      if (c.at(1, 515) || c.at(1, 560)) restart(r, 0, 0x8010D730);
      if (!c.at(2, 1)) break;
      scripts(r, 0x8010D71C, 0x8010D754);
      clip_from(r, 10, 0);
      next_step(r);
      break;
    case 8:
      // Clip 10 is kept on its first frame until frame 100 of sub-count 3, when the face script
      // restarts. From the next frame the clip runs, up to keyframe 35.
      hold_at(r, 0);
      if (!c.at(3, 100)) break;
      restart(r, 0, 0x8010D734);
      next_step(r);
      break;
    case 9:
      if (f == 120) restart(r, 1, 0x8010D770);
      if (keyframe(r) != 35) break;
      hold_at(r, 35);
      next_step(r);
      break;
    case 10:
      hold(r);
      if (c.at(3, 155)) restart(r, 1, 0x8010D754);
      if (c.at(3, 165)) restart(r, 0, 0x8010D734);
      if (c.at(3, 175)) next_step(r);
      break;
    case 11:
      // The last step has no exit. The two B scripts alternate: one starts at 180, the other at
      // 245, then 255, 300, 320 and 345.
      if (f == 180 || f == 255 || f == 320) restart(r, 1, 0x8010D770);
      if (f == 245 || f == 300 || f == 345) restart(r, 1, 0x8010D754);
      if (f == 325) restart(r, 0, 0x8010D734);
      break;
    default:
      break;
  }
  return 0;
}

// Two independent switches run on each call. The first handles the clip by mode, the second
// restarts face scripts by the scene frame alone. The second comes later, so its restart wins if
// both fall on the same frame.
i32 St0d_step_boat_shop_timed_actor(Ps1Address r, Ps1Address w, Ps1Address) {
  switch (rb(r, kRecMode)) {
    case 0:
      look(r);
      clip(r, 1);
      hold_at(r, 0);
      scripts(r, 0x8010D738, 0x8010D774);
      wb(r, kRecMode, 1);
      break;
    case 1:
      // The end of clip 1 is only noted here. Clip 2 is asked for on the next call, in mode 2, and
      // mode 3 has nothing further to do with clips.
      if (ended(r)) wb(r, kRecMode, 2);
      break;
    case 2:
      clip_from(r, 2, 0);
      wb(r, kRecMode, 3);
      break;
    default:
      break;
  }
  switch (Cues{w}.frame()) {
    case 20:
    case 50:
      restart(r, 1, 0x8010D780);
      break;
    case 35:
    case 75:
      restart(r, 1, 0x8010D774);
      break;
    case 77:
      restart(r, 0, 0x8010D740);
      break;
    case 120:
      scripts(r, 0x8010D744, 0x8010D784);
      break;
    case 130:
      restart(r, 1, 0x8010D77C);
      break;
    default:
      break;
  }
  return 0;
}

// ---- The scene animation actor ----
i32 St0d_run_scene_animation_actor(Ps1Address r) {
  keep_previous(r);
  wb(r, kRunning, rb(r, kWanted));
  Stg_step_scene_animation(r, kSceneWorkAddr, r + kCursor);
  St0d_step_model_row_script_7E(r, r + kCursor);
  clip_or_advance(r, 0);
  return 0;
}

// The mode byte alone serves as the step counter. After mode 9 has restarted the script once, mode
// 10 has no case, so the last clip simply keeps playing.
i32 Stg_step_scene_animation(Ps1Address r, Ps1Address w, Ps1Address) {
  const Cues c{w};
  auto mode = [&](i32 m) { wb(r, kRecMode, m); };
  switch (rb(r, kRecMode)) {
    case 0:
      look(r);
      clip(r, 1);
      hold(r);
      restart(r, 0, 0x8010D7B8);
      mode(1);
      break;
    case 1:
      move(r, 46, 0, 0);
      // Turning begins at frame 13 and the turn on frame 32 is the last in this mode. With the
      // count rising by one a call, that is 20 turns of 22, or 440 in all.
      if (c.frame() > 12) ps1_w16(r + kYaw, c_u16(c_angle(c_sub(h16(r + kYaw), 22))));
      if (c.frame() == 32) {
        clip(r, 2);
        mode(2);
      }
      break;
    case 2:
      if (keyframe(r) <= 16) {
        // The walk goes on in a direction 440 short of the actor's yaw, so the offset is rotated
        // by that angle first and then added to the three 16.16 position words by hand.
        Offset_rotate_y(kLocalSavedMove, c_sub(h16(r + kYaw), 440), 46, 0, 0);
        for (u32 a = 0; a < 3; ++a)
          ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_add(static_cast<i32>(ps1_r32(r + 0x1C + 4 * a)),
                                                            static_cast<i32>(ps1_r32(kLocalSavedMove + 4 * a)))));
        func_80030150(r + 0x1C, r + 0x14);
      }
      if (c.at(4, 105)) restart(r, 0, 0x8010D7BC);
      if (c.at(4, 180)) {
        clip(r, 3);
        mode(3);
      }
      break;
    case 3:
      if (keyframe(r) == 25) restart(r, 0, 0x8010D7C0);
      if (keyframe(r) == 26) restart(r, 0, 0x8010D7C4);
      if (c.cue_sub() == 0x0001) mode(4);
      break;
    case 4:
      if (c.at(1, 120) || c.at(1, 180) || c.at(1, 270)) restart(r, 0, 0x8010D7C8);
      if (c.at(1, 280)) mode(5);
      break;
    case 5:
      if (!c.at(2, 1)) break;
      clip(r, 6);
      mode(6);
      break;
    case 6:
      // Clip 6 stays on frame 0, the start frame this actor's run routine passes, until frame 150
      // of sub-count 2.
      hold(r);
      if (c.at(2, 35) || c.at(2, 70)) restart(r, 0, 0x8010D7C8);
      if (c.at(2, 150)) mode(7);
      break;
    case 7:
      if (!c.at(2, 230)) break;
      clip(r, 4);
      restart(r, 0, 0x8010D7CC);
      mode(8);
      break;
    case 8:
      if (ended(r)) mode(9);
      break;
    case 9:
      restart(r, 0, 0x8010D7CC);
      mode(10);
      break;
    default:
      break;
  }
  return 0;
}

// Script A alone: a changed value is a cell of the 31 x 33 atlas whose offset
// is added as section 12 is copied over section 11.
i32 St0d_step_model_row_script_7E(Ps1Address owner, Ps1Address cursor) {
  auto& k = ps1_rec<ScriptPairCursor>(cursor);
  const Ps1Address script = k.script_a;
  // The byte after the current one decides the step: 0x7F goes back to the start, 0x7E stays put,
  // anything else moves on. With 5, 6, 0x7F the values alternate 6, 5, 6. With 5, 0x7E the value
  // remains 5. The marks themselves are never taken as values.
  const i32 next = c_s8(ps1_r8(static_cast<Ps1Address>(c_add(static_cast<i32>(script), k.cursor_a + 1))));
  if (next == 0x7F)
    k.cursor_a = 0;
  else if (next != 0x7E)
    k.cursor_a = static_cast<i8>(c_s8(k.cursor_a + 1));
  const u8 value = ps1_r8(static_cast<Ps1Address>(c_add(static_cast<i32>(script), k.cursor_a)));
  k.value_a = value;
  // The copy is made only when the value differs from the last one, so a held cell costs nothing.
  // The packed argument 0xC000B carries section 12 in its high half and 11 in its low half.
  if (value != k.previous_a) {
    const u32 delta = Math_pack_divmod_scaled(value, 31, 33, 8);
    Model_rows_copy_with_delta(ps1_r32(owner + 0x88), 0xC000B, static_cast<i32>(delta));
  }
  k.previous_a = value;
  return 0;
}

// ---- The talker ----
i32 St0d_run_camera_scene_actor(Ps1Address r) {
  keep_previous(r);
  wb(r, kRunning, rb(r, kWanted));
  if (rb(r, kRecMode) == 0)
    St0d_init_camera_scene_actor(r);
  else
    Stg_camera_scene_step(r);
  func_80051B68(r, 1, -1, 0);
  if (rb(r, 0) & 2) func_8002C8CC(r, 48, 512, 0);
  clip_or_advance(r, 0);
  return 0;
}

i32 St0d_init_camera_scene_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  // Byte +0x0C chooses which of the two lookups sets up the record. Both get the address of the
  // subtype byte.
  if (rb(r, 0x0C) != 0)
    Table_lookup_entry_alt(r, r + kRecSubtype);
  else
    func_8002F9C4(r, r + kRecSubtype);
  ps1_w32(r + 0x78, 0);
  scale_words(r);
  settle_on_ground(r);
  ps1_w32(r + 0x10, kTalkerAnims);
  clip(r, 0);
  hold(r);
  ps1_w16(r + 0x6E, 0);
  // Byte +0x0D is the row number and 4 the size of a table word. Its entries are copied into the
  // record, so the later steps don't need the tables.
  const i32 k = c_mul(4, rb(r, 0x0D));
  set_talk(r, 0, static_cast<i32>(ps1_r32(kTalkMessages + k)));
  set_talk(r, 4, static_cast<i32>(ps1_r32(kTalkSetFlags + k)));
  set_talk(r, 8, static_cast<i32>(ps1_r32(kTalkTestFlags + k)));
  set_talk(r, 12, 1);
  set_talk(r, 16, static_cast<i32>(ps1_r32(kTalkRows + k)));
  wb(r, kRecMode, 1);
  wb(r, kRecState, 0);
  return 0;
}

// States run in order: wait to be selected, turn and open the message, wait for it to close, wait
// for a fade if one was started, give the player back, then set the flag and leave. A refused talk
// returns to state 0 so that the player can try again.
i32 Stg_camera_scene_step(Ps1Address r) {
  PlayerRecord& p = player();
  const i32 test = talk(r, 8);
  switch (step(r)) {
    case 0: {
      if (!selected(r)) break;
      const i32 d = func_80031BEC(r + 0x14, kPlayerRecordAddr + 0x14, h16(r + kYaw), 2048);
      // An eighth of the angle's size becomes the limit for each turn in state 1. A difference of
      // 800 gives 100 a frame, so near and far turns take about the same time.
      ps1_w16(r + kTurnRate, c_u16(c_sra(d < 0 ? c_neg(d) : d, 3)));
      // The player is hidden and marked as held for the whole talk. State 4 undoes both, so each
      // path out of the talk has to go through it.
      hide_player();
      p.control_flags |= kTalkHeld;
      p.reach_target = 0;
      ps1_store<i32>(kLocalTalkerCamera, h16(r + 0x180));
      ps1_store<i32>(kLocalTalkerCamera + 4, c_sub(h16(r + 0x182), 32));
      ps1_store<i32>(kLocalTalkerCamera + 8, h16(r + 0x184));
      Camera_move_start_scene_hold(kLocalTalkerCamera, 256,
                                   c_add(Bearing_between_svec(kPlayerRecordAddr + 0x14, r + 0x14), 2048),
                                   Camera_get_shot_pitch());
      wb(r, kRecState, 1);
      break;
    }
    case 1: {
      const i32 d = func_80031BEC(r + 0x14, kPlayerRecordAddr + 0x14, h16(r + kYaw), h16(r + kTurnRate));
      ps1_w16(r + kYaw, c_u16(c_angle(c_add(h16(r + kYaw), d))));
      // The message waits for both the finished turn and func_8003A13C to return zero.
      if (d != 0 || func_8003A13C()) break;
      if (talk(r, 0) != kNone) {
        func_80053A08(0, talk(r, 0));
        clip(r, 8);
      }
      wb(r, kRecState, 2);
      break;
    }
    case 2: {
      // The window is only watched if this talker opened a message. Without one, the state goes
      // straight on to the ending.
      if (talk(r, 0) != kNone && window0_open()) break;
      const u8 ending = rb(r, 0x0E);
      bool fade = ending == 1;
      // Ending 2 depends on the test flag. If it is set, the screen fades and the request follows.
      // If it is clear, the allowed word becomes 0 and no request is made. With no test flag there
      // is no fade, but the request is still allowed.
      if (ending == 2 && test != kNone) {
        if (flag(static_cast<u32>(test)))
          fade = true;
        else
          set_talk(r, 12, 0);
      }
      if (fade) {
        Fade_start_task(10);
        wb(r, kRecState, 3);
      } else if (ending == 0 || ending == 2) {
        Camera_move_end_scene_restore();
        wb(r, kRecState, 4);
      }
      // Any other ending byte waits here (stage data).
      break;
    }
    case 3:
      if (fade_running()) break;
      Camera_move_end_scene_restore();
      wb(r, kRecState, 4);
      break;
    case 4:
      if (func_8003A13C()) break;
      p.control_flags = static_cast<u8>(p.control_flags & ~kTalkHeld);
      show_player();
      wb(r, kRecState, 5);
      break;
    case 5: {
      const i32 set = talk(r, 4);
      // The flag is set when there is no test flag or the test flag is already set, whichever
      // ending was chosen.
      if (set != kNone && (test == kNone || flag(static_cast<u32>(test)))) set_flag(static_cast<u32>(set));
      if (talk(r, 12) != 0) {
        // Row layout: x, y, z and heading as halfwords at +0 to +6, then mode, stage and area as
        // bytes at +8 to +10. A zero row makes no request, but the actor is still passed to
        // func_80031824.
        if (const Ps1Address row = static_cast<Ps1Address>(talk(r, 16))) {
          const i32 at[3] = {h16(row), h16(row + 2), h16(row + 4)};
          request(ps1_r8(row + 8), ps1_r8(row + 9), ps1_r8(row + 10), at, 0xFF, 2, h16(row + 6));
        }
        func_80031824(r);
      } else {
        // Makes the next talk allowed again, since only a failed flag test clears this word.
        set_talk(r, 12, 1);
        wb(r, kRecState, 0);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

// ---- The animation preview ----
i32 St0d_animation_preview_setup(Ps1Address w) {
  switch (ps1_r8(w + 4)) {
    case 0:
      if (!hold_player()) break;
      Fade_start_task(9);
      ps1_w8(w + 4, 1);
      break;
    case 1:
      if (fade_running()) break;
      // If no record is free, the preview goes on without its actor: the player pose, camera and
      // closing fade are still set up.
      if (const Ps1Address a = Pool_take_class20_actor()) {
        ps1_w8(a, 1);
        ps1_w8(a + 2, 0x55);
      }
      St0d_set_preview_player_pose();
      Camera_init_scene_motion(0, 0, 0);
      Camera_set_motion_position(kPreview[0], -279, kPreview[2]);
      Camera_set_motion_angles(3072, 336, 512);
      Fade_start_task(1);
      ps1_w8(w + 4, 2);
      break;
    case 2:
      if (!fade_running()) ps1_w8(w + 4, 3);
      break;
    default:
      break;
  }
  return 0;
}

i32 St0d_dispatch_animation_preview(Ps1Address r) {
  return stg::call({kPreviewModes, 1}, rb(r, kRecMode), r, "animation preview modes");
}

i32 St0d_animation_preview_init(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  func_8002F9C4(r, 0);
  const i32 at[2] = {-1200, -237};
  ps1_w16(r + 0x14, c_u16(at[0]));
  ps1_w32(r + 0x1C, static_cast<u32>(c_sll(at[0], 16)));
  ps1_w16(r + 0x18, c_u16(at[1]));
  ps1_w32(r + 0x24, static_cast<u32>(c_sll(at[1], 16)));
  // Comes after x and z have been written, because the ground height is looked up from the record.
  // Only y is filled in here.
  settle_on_ground(r);
  ps1_w16(r + kYaw, 3072);
  scale_words(r);
  ps1_w8(r + kPreviewClip, 0);
  func_800322A8(r, 0, 0);
  wb(r, kRecMode, 1);
  return 0;
}

// A press of circle steps through clips 0 to 3 and back to 0. It returns early, so that frame
// neither moves the actor nor advances the new clip.
i32 St0d_animation_preview_step(Ps1Address r) {
  const auto& pad = ps1_rec<PadState>(kPadState1);
  if (pad.pressed & PAD_CIRCLE) {
    const u8 n = rb(r, kPreviewClip) >= 3 ? 0 : c_u8(rb(r, kPreviewClip) + 1);
    wb(r, kPreviewClip, n);
    func_800322A8(r, n, 0);
    return 0;
  }
  struct Key {
    PadMask button;
    u32 axis;
    i32 step;
  };
  static constexpr Key kKeys[] = {{PAD_UP, 0, -10}, {PAD_DOWN, 0, 10}, {PAD_LEFT, 2, -10},
                                  {PAD_RIGHT, 2, 10}, {PAD_L1, 1, -10}, {PAD_L2, 1, 10}};
  // Held buttons add up: two directions give a diagonal and opposite ones cancel. Each axis moves
  // 10 units a frame, and the 16.16 word is rebuilt from the halfword, so any fraction is dropped.
  for (const Key& k : kKeys) {
    if ((pad.held & k.button) == 0) continue;
    const i32 v = c_add(h16(r + 0x14 + 2 * k.axis), k.step);
    ps1_w16(r + 0x14 + 2 * k.axis, c_u16(v));
    ps1_w32(r + 0x1C + 4 * k.axis, static_cast<u32>(c_sll(v, 16)));
  }
  func_80032488(r);
  return 0;
}

// ---- Small routines ----
i32 St0d_step_actor_anim_by_index(Ps1Address r) {
  keep_previous(r);
  wb(r, kRunning, rb(r, kWanted));
  if (rb(r, kRecMode) == 0) {
    wb(r, 0, rb(r, 0) | 2);
    func_8002F9C4(r, 0);
    wb(r, kRecMode, 1);
    ps1_w32(r + 0x78, 0);
    scale_words(r);
    // One little-endian halfword sets two bytes: wanted to 0 and running to 0xFF. Clip 0 is then
    // started directly, and later calls only advance it without comparing the two.
    ps1_w16(r + kWanted, 0xFF00);
    func_800322A8(r, 0, 0);
  } else {
    func_80032488(r);
  }
  return 0;
}

// Turns the record's placement bytes into the mover's parameters. Three are scaled by 10, and the
// one from +0x0D is signed, so a byte of 0xFB gives -50. The last word keeps the starting height.
i32 St0d_init_bobbing_mover_params(Ps1Address r, Ps1Address params) {
  wb(r, 0, rb(r, 0) | 2);
  Table_lookup_entry_alt(r, 0);
  ps1_w32(r + 0x78, 0);
  scale_words(r);
  ps1_w16(params + 0, c_u16(c_mul(rb(r, 0x0C), 10)));
  ps1_w16(params + 2, c_u16(c_mul(c_s8(rb(r, 0x0D)), 10)));
  ps1_w16(params + 4, c_u16(c_mul(rb(r, 0x0E), 10)));
  ps1_w16(params + 6, rb(r, 0x0F));
  ps1_w16(params + 8, 0);
  ps1_w16(params + 10, ps1_r16(r + 0x16));
  return 0;
}

// The three emitters differ only in their handler table. The tables start 12 bytes apart, which is
// room for three four-byte entries each, and the mode byte picks the entry.
i32 St0d_dispatch_spiral_emitter(Ps1Address r) {
  return stg::call({0x801124CC, 1}, rb(r, kRecMode), r, "spiral emitter modes");
}
i32 St0d_dispatch_spread_emitter(Ps1Address r) {
  return stg::call({0x801124D8, 1}, rb(r, kRecMode), r, "spread emitter modes");
}
i32 St0d_dispatch_single_slot_emitter(Ps1Address r) {
  return stg::call({0x801124E4, 1}, rb(r, kRecMode), r, "single emitter modes");
}

i32 St0d_defer_record_48_free_B27C(Ps1Address r) {
  func_80031988(r);
  return 0;
}

i32 St0d_step_kind_25_idle(Ps1Address) { return 0; }

}  // namespace st0d

PC_R4_OVL(st0d, St0d_run_boat_shop_script_actor, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_dispatch_boat_shop_actor_state, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_init_boat_shop_actor_scripts, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_init_boat_shop_script_actor, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_actor_motion_cues, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_actor_scene_cues, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_timed_actor_cues, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_actor_walk_cues, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_timed_actor, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_run_scene_animation_actor, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_step_scene_animation, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_model_row_script_7E, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_run_camera_scene_actor, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_init_camera_scene_actor, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_camera_scene_step, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_animation_preview_setup, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_dispatch_animation_preview, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_animation_preview_init, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_animation_preview_step, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_actor_anim_by_index, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_init_bobbing_mover_params, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_dispatch_spiral_emitter, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_dispatch_spread_emitter, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_dispatch_single_slot_emitter, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_defer_record_48_free_B27C, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_kind_25_idle, PLACEHOLDER)
