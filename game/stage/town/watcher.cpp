/*
 * Keeps a figure at its place that, when picked, starts a scene, faces the player and gestures
 * until the scene is over, then turns back. Stg_watcher_frame_update drives it: it draws the
 * frame's random number, takes a selection, calls the state's routine and then acts on the flags
 * and clip byte that routine left. The selectable flag closes the circle: a selection clears it,
 * and the finished turn home sets it again. Stg_step_player_message_scene is the other side,
 * stepping the player's part of a message scene on the scene's own work block.
 */
#include "game/stage/town/watcher.h"

#include <cstdlib>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace stg {

namespace {

constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
constexpr u32 kTurnRate = 0x64, kClipControl = 0xA7, kClip = 0xAC, kPrevClip = 0xAD;
constexpr u8 kDrawn = 0x02, kLive = 0x01;
constexpr u16 kColour = 0x4210;
constexpr i32 kStand = 0, kGesture = 8;
// The scene each stage starts, and its SceneWork +4 word.
constexpr i32 kStage04 = 4, kScene04 = 9, kSceneOther = 29;

ActorRecord& act(Ps1Address r) { return ps1_rec<ActorRecord>(r); }
WatcherWork& work(Ps1Address r) { return watcher_work(r); }
void set_clip(Ps1Address r, i32 c) { ps1_w8(r + kClip, c_u8(c)); }
i16 rate(Ps1Address r) { return ps1_load<i16>(r + kTurnRate); }
Ps1Address facing(Ps1Address r) { return r + kWatcherWorkAt + 0x0C; }
// The rate of a turn toward `point`: an eighth of the whole angle.
void start_turn(Ps1Address r, Ps1Address point) {
  // A limit of 2048, half a circle, lets the whole angle through. An angle of 800 gives a rate of
  // 100, about eight frames of turning; below 8 the rate is 0.
  ps1_store<i16>(r + kTurnRate, c_s16(std::abs(func_80031BEC(r + 0x14, point, act(r).angle[1], 2048)) >> 3));
}
// Returns the step taken, and 0 tells the caller that the turn is done. The bearing is worked out
// anew each call, so a moving point is followed.
i32 turn(Ps1Address r, Ps1Address point) {
  const i32 s = func_80031BEC(r + 0x14, point, act(r).angle[1], rate(r));
  act(r).angle[1] = c_s16(c_angle(c_add(act(r).angle[1], s)));
  return s;
}
// Gives 8 to 71: a random number of 0x1234 leaves 52, plus 8 is 60. The number is the one drawn at
// the start of the frame.
void gesture_delay(Ps1Address r) { work(r).countdown = c_s16((work(r).rand & 0x3F) + 8); }

}  // namespace

i32 Stg_watcher_init(Ps1Address r, const Watcher& k) {
  ActorRecord& a = act(r);
  a.flags |= kDrawn;
  func_8002F9C4(r, a.subtype != 0 ? r + 3 : 0);
  std::memset(&ps1_rec<u8>(r + 0x34C), 0, 6);
  ps1_store<i16>(r + 0x352, 0);
  for (i16& s : a.scale) s = 512;
  a.colour = kColour;
  WatcherWork& w = work(r);
  w.flags = kWatcherSelectable;
  // The first heading is kept as a point 256 ahead, so the turn back can use the same routine as
  // the turn to the player. It must be taken before the heading changes.
  std::memcpy(w.facing, a.pos, 8);
  std::memcpy(&ps1_rec<u8>(kLocalWatcherPosition), a.pos_fx, 16);
  Position_add_rotated_offset(facing(r), kLocalWatcherPosition, a.angle[1], 256, 0, 0);
  ps1_store<i16>(r + 0xB0, 128);
  ps1_store<i16>(r + 0xB2, 128);
  ps1_store<i16>(r + 0x6E, 128);
  a.unk_10 = static_cast<i32>(k.reach);
  a.collision_vec = 0;
  a.vel[2] = 0;
  a.vel[0] = 0;
  a.vel[1] = 0;
  a.mode = 1;
  a.state = 0;
  a.step = 0;
  a.sub_step = 0;
  func_800322A8(r, 0, 0);
  // Runs the first frame at once, so the state, steps and clip have to be set by now.
  return Stg_watcher_frame_update(r, k);
}

i32 Stg_watcher_frame_update(Ps1Address r, const Watcher& k) {
  ActorRecord& a = act(r);
  // The state routines just write the clip byte; comparing it with this copy further down shows
  // whether to start a clip or advance the running one.
  ps1_w8(r + kPrevClip, ps1_r8(r + kClip));
  std::memcpy(a.prev_pos, a.pos, 8);
  std::memcpy(a.prev_pos_fx, a.pos_fx, 16);
  std::memcpy(a.prev_angle, a.angle, 8);
  a.colour = kColour;
  WatcherWork& w = work(r);
  w.rand = c_u16(psyq_rand());
  // Comes before the state call, so a watcher picked in this frame already runs state 1 in it.
  if (w.flags & kWatcherSelectable) Stg_watcher_clear_player_selection(r);
  call(Table{k.states, 1}, a.state, r, "watcher state table");
  // Handled after the state routine, which may have raised the flag in this very call. States
  // above 1 keep their number and merely restart their steps.
  if (w.flags & kWatcherSceneOver) {
    if (a.state <= 1) a.state = 0;
    a.step = 0;
    a.sub_step = 0;
    w.flags &= c_u16(~kWatcherSceneOver);
  }
  if (ps1_r8(r + kClip) != ps1_r8(r + kPrevClip))
    func_800322A8(r, ps1_r8(r + kClip), 0);
  else
    func_80032488(r);
  if (a.flags & kDrawn) func_8002C8CC(r, 48, 512, 0);
  if (a.flags & kLive) func_80051B68(r, 1, -1, 0);
  return 0;
}

i32 Stg_watcher_clear_player_selection(Ps1Address r) {
  PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  if (p.reach_target == r) {
    ActorRecord& a = act(r);
    // Blocks a second selection, and with it a second scene start, until the watcher has turned
    // home.
    work(r).flags &= c_u16(~kWatcherSelectable);
    a.state = 1;
    a.step = 0;
    a.sub_step = 0;
    p.reach_target = 0;
    if (game_block().stage == kStage04) {
      Scene_start_transition(kScene04);
      ps1_w8(kSceneWorkAddr + 4, 1);
    } else {
      Scene_start_transition(kSceneOther);
      ps1_w8(kSceneWorkAddr + 4, 0);
    }
  }
  return 1;  // no caller reads it
}

i32 Stg_watch_turn_to_home_facing(Ps1Address r) {
  ActorRecord& a = act(r);
  if (a.step == 0) {
    // The first step goes straight on to the turn below, so no frame is lost.
    a.step = 1;
    set_clip(r, kStand);
    start_turn(r, facing(r));
    work(r).countdown = 30;
  } else if (a.step != 1) {
    return 0;  // it stands
  }
  if (turn(r, facing(r)) == 0) {
    // Selectable again only when the turn has nothing left to do; step 2 then just stands.
    work(r).flags |= kWatcherSelectable;
    a.step = 2;
  }
  return 0;
}

i32 Stg_watch_player_fidget(Ps1Address r) {
  ActorRecord& a = act(r);
  WatcherWork& w = work(r);
  switch (a.step) {
    case 0:
      a.step = 1;
      set_clip(r, kStand);
      start_turn(r, kPlayerPos);
      gesture_delay(r);
      // Returns before the scene test at the end, so a scene that is not yet active cannot end
      // this state on its first frame.
      return 0;
    case 1:
      turn(r, kPlayerPos);
      w.countdown = c_s16(w.countdown - 1);
      // Tests for below 0, so a delay of 60 lasts 61 frames.
      if (w.countdown < 0) {
        a.step = 2;
        set_clip(r, kGesture);
      }
      break;
    case 2:
      turn(r, kPlayerPos);
      if (ps1_r8(r + kClipControl) & 0x80) {
        a.step = 1;
        set_clip(r, kStand);
        gesture_delay(r);
      }
      break;
    default:
      return 0;
  }
  if (ps1_rec<SceneWork>(kSceneWorkAddr).active == 0) w.flags |= kWatcherSceneOver;
  return 0;
}

// The watcher's message scene: the player placed and held while message 0
// shows in window 1, his idle poses between random pauses, the end on the
// first call without an open window; the current cue's handler on every call
// after the first.
i32 Stg_step_player_message_scene(Ps1Address w, const MessageScene& k) {
  constexpr u32 kStep = 0x06, kDelay = 0x0C;
  constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseClip = 0x448;
  // The step as it was on entry decides the end test below, whatever the switch changes it to.
  const u8 entry = ps1_r8(w + kStep);
  auto delay = [&] { return static_cast<i32>(ps1_r32(w + kDelay)); };
  auto set_delay = [&](i32 v) { ps1_w32(w + kDelay, static_cast<u32>(v)); };
  auto pose_clip = [](i32 clip) { ps1_w8(kPlayerRecordAddr + kPoseClip, c_u8(clip)); };
  switch (entry) {
    case 0: {
      // The step stays 0 until the player can be taken over, so the whole setup is tried again on
      // the next call.
      if (!func_80042238(kPlayerRecordAddr)) return 0;
      Scene_reset_script_counters();
      Camera_init_scene_motion(0, 0, 0);
      ps1_w32(kSceneCameraScriptAddr, k.camera);
      ps1_w32(kSceneWorkAddr + 0xA4, k.cues);
      // Low byte 3 is the scripted mode, high byte 1 its action.
      ps1_w16(kPlayerRecordAddr + 0x08, 0x0103);
      const i32 at[3] = {k.x, k.y, k.z};
      // Whole units become 16.16 fixed point, so 100 is stored as 0x640000; the call after the
      // loop derives the short position from it.
      for (u32 a = 0; a < 3; ++a) ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
      func_80030150(kPlayerRecordAddr + kPoseFx, kPlayerRecordAddr + kPose);
      ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
      ps1_w16(kPlayerRecordAddr + kPoseAngles + 2, c_u16(k.yaw));
      ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
      ps1_rec<PlayerRecord>(kPlayerRecordAddr).control_flags |= 0x10;
      pose_clip(48);
      ps1_w8(w + kStep, 1);
      set_delay(10);
      func_80053A08(1, 0);
      return 0;
    }
    case 1:
      set_delay(c_sub(delay(), 1));
      if (delay() < 0) {
        pose_clip(50);
        ps1_w8(w + kStep, 2);
      }
      break;
    case 2:
      if (ps1_r8(kPlayerRecordAddr + 0xA7) & 0x80) {
        // A pause of 16 to 47 before the pose is set again; as the test is for below 0, it takes
        // one call more than that.
        set_delay(c_add(16, psyq_rand() & 31));
        ps1_w8(w + kStep, 1);
      }
      break;
    default:
      break;
  }
  // The call that ends the scene still goes on to the cue below, so a cue handler can run after
  // the player has been released.
  if ((entry == 1 || entry == 2) && (ps1_r32(kTextStatusWord) & TextStatus::kAnyOpen) == 0) {
    ps1_w8(kCameraModeByte, 1);
    ps1_w8(w, 0);
    func_80042314(kPlayerRecordAddr);
  }
  // The cue pointer is read afresh on each call. A first byte of 0xFF means there is no handler to
  // run; otherwise its address is at +4.
  const Ps1Address rec = ps1_r32(w + 0xA4);
  if (ps1_r8(rec) != 0xFF) game_fn<void(Ps1Address)>(ps1_r32(rec + 4), "scene cue handler")(w);
  return 0;
}

}  // namespace stg
