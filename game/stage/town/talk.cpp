/*
 * Stages conversations: a picked actor takes hold of the player, hides him, moves the camera to
 * the actor's joint, shows a message and then undoes all of it. Three forms share that order.
 * talk_cycle runs the talk NPCs on mode, Stg_talk_object_step runs an object on state, and the
 * stage-06 talkers are split into handlers that pass control on by changing mode. The player's
 * reach_target starts a scene, and camera, window or request status ends each wait. The held and
 * drawn bits changed at the start must be given back at the end, or handed on on purpose.
 */
#include "game/stage/town/talk.h"

#include <cstdlib>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace stg {

namespace {

constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
constexpr u8 kDrawn = 0x02, kHeld = 0x40;
constexpr u16 kColour = 0x4210;
constexpr i32 kTalkClip = 8;
constexpr i32 kFixedMessage = 42;
constexpr u32 kTurnRate = 0x64;
// The area state block's byte that the intro handler reads, and the story
// flag whose clearing makes the area handler run the intro again.
constexpr Ps1Address kAreaIntroByte = 0x800989FC;
constexpr u32 kAreaIntroFlag = 0x1FF;
enum : i32 { kRequestFacePlayer = 3, kRequestChoice = 5 };

ActorRecord& act(Ps1Address r) { return ps1_rec<ActorRecord>(r); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
i16 rate(Ps1Address r) { return ps1_load<i16>(r + kTurnRate); }
void set_rate(Ps1Address r, i32 v) { ps1_store<i16>(r + kTurnRate, c_s16(v)); }
bool camera_moving() { return func_8003A13C() == 1; }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
bool request_pending() { return ps1_r8(kPlayerMessageRequestAddr) != 0; }
void post(Ps1Address r, i32 options, i32 message) { func_80063BC8(r + 0x14, options, 0, message); }
void contact(Ps1Address r) { func_80051B68(r, 1, -1, 0); }
void scale_and_colour(Ps1Address r) {
  ActorRecord& a = act(r);
  for (i16& s : a.scale) s = 512;
  a.colour = kColour;
}
// y and its fixed-point form on the ground under the record.
void to_ground(Ps1Address r) {
  const i32 h = func_80048E6C(r);
  act(r).pos[1] = c_s16(h);
  act(r).pos_fx[1] = c_sll(h, 16);
}
// One limited step toward the player at the record's turn rate: the step.
i16 turn_to_player(Ps1Address r) {
  const i16 s = c_s16(func_80031BEC(r + 0x14, kPlayerPos, act(r).angle[1], rate(r)));
  act(r).angle[1] = c_s16(c_angle(c_add(act(r).angle[1], s)));
  return s;
}
// Undoes what Stg_talk_npc_wait_select does to the player; it is called only once the camera has
// come to rest, so he does not reappear during the move.
void release_player() {
  PlayerRecord& p = player();
  p.control_flags &= c_u8(~kHeld);
  p.flags |= kDrawn;
}

}  // namespace

i32 Stg_talk_npc_setup(Ps1Address r, const Talk& k) {
  ActorRecord& a = act(r);
  a.angle[0] = 0;
  a.angle[2] = 0;
  a.flags |= kDrawn;
  set_rate(r, 64);
  func_8002F9C4(r, 0);
  scale_and_colour(r);
  a.collision_vec = k.probe;
  to_ground(r);
  ps1_store<i16>(r + 0x6E, 0);
  ps1_w32(r + 0xB0, 0);
  a.unk_10 = 0;  // no ReachBox: the player's check action never picks it
  // roam.cpp keeps its x, y and z spin in these three halfwords, and its walk moves at the vel[0]
  // set below, so these defaults also shape a creature that starts from this set-up.
  ps1_store<i16>(r + 0x360, 10);
  ps1_store<i16>(r + 0x362, 0);
  ps1_store<i16>(r + 0x364, 0);
  a.airborne = 0;
  a.vel[0] = 128;
  a.vel[1] = 0;
  a.vel[2] = 0;
  ps1_w32(r + 0x348, 0);
  ps1_w32(r + 0x34C, 0);
  ps1_w32(r + 0x350, 0);
  ps1_w32(r + 0x354, 128);
  a.state = 0;
  a.spawn[0] = 0;
  return 0;
}

i32 Stg_talk_npc_wait_select(Ps1Address r, Ps1Address camera) {
  PlayerRecord& p = player();
  if (p.reach_target != r) return 0;
  ActorRecord& a = act(r);
  // The limit of 2048 is a half turn, so this gets the whole angle to the player, and an eighth of
  // it becomes the rate. At 1024 away the rate is 128 and the turn takes 8 frames, so small and
  // large turns last about as long.
  set_rate(r, std::abs(func_80031BEC(r + 0x14, kPlayerPos, a.angle[1], 2048)) >> 3);
  p.flags &= c_u8(~kDrawn);
  p.control_flags |= kHeld;
  // Clearing the selection keeps this pick from starting a second scene once the cycle returns to
  // waiting.
  p.reach_target = 0;
  const i16* joint = reinterpret_cast<const i16*>(a.joint_pos[0]);
  ps1_store<i32>(camera, joint[0]);
  // y grows downward, so subtracting 32 puts the camera point above the joint.
  ps1_store<i32>(camera + 4, c_sub(joint[1], 32));
  ps1_store<i32>(camera + 8, joint[2]);
  Camera_move_start_scene_hold(camera, 256, c_add(Bearing_between_svec(kPlayerPos, r + 0x14), 2048),
                               ps1_rec<CameraRecord>(kCameraRecordAddr).pitch);
  return 1;
}

namespace {

// The talk NPC's cycle; the variant gives its set-up, its wait, how its
// message is shown and how its end is seen.
template <class Setup, class Wait, class Show, class Shown>
void talk_cycle(Ps1Address r, Setup setup, Wait wait, Show show, Shown shown) {
  ActorRecord& a = act(r);
  switch (a.mode) {
    case 0:
      setup();
      a.mode = 1;
      break;
    case 1:
      if (wait() == 1) a.mode = 2;
      break;
    case 2:
      // The turn is evaluated first, so the actor keeps turning while the camera still moves; the
      // message waits until both have finished.
      if (turn_to_player(r) == 0 && !camera_moving()) {
        show();
        func_800322A8(r, kTalkClip, 0);
        a.state = 0;
        a.mode = 3;
      }
      break;
    case 3:
      // The camera is restored here but the player is not released until mode 4 sees it at rest.
      if (!shown()) {
        Camera_move_end_scene_restore();
        a.mode = 4;
      }
      break;
    case 4:
      if (!camera_moving()) {
        release_player();
        a.mode = 1;
      }
      break;
    default:
      break;
  }
  contact(r);
}

}  // namespace

i32 Stg_talk_npc_step(Ps1Address r, const Talk& k) {
  talk_cycle(
      r, [&] { Stg_talk_npc_setup(r, k); }, [&] { return Stg_talk_npc_wait_select(r, k.camera); },
      [] { func_80053A08(0, kFixedMessage); }, [] { return window0_open(); });
  return 0;
}

// Differs from Stg_talk_npc_step in how the end is seen: the message goes out as a player request
// and is over when the request byte returns to 0. choose_message runs only when the message is
// shown, so it can reflect the story at that moment.
i32 Stg_talk_npc_step_via_request(Ps1Address r, const Talk& k) {
  talk_cycle(
      r, [&] { k.stage_setup(r); }, [&] { return Stg_talk_npc_wait_select(r, k.request_camera); },
      [&] { post(r, kRequestFacePlayer, k.choose_message()); }, [] { return request_pending(); });
  return 0;
}

i32 Stg_actor_init_on_floor(Ps1Address r, const Talk& k) {
  ActorRecord& a = act(r);
  a.angle[0] = 0;
  a.angle[2] = 0;
  a.flags |= kDrawn;
  set_rate(r, 128);
  func_8002F9C4(r, 0);
  a.collision_vec = 0;
  scale_and_colour(r);
  const i32 h = func_80048E6C(r);
  ps1_w32(r + 0xB0, 0);
  a.pos[1] = c_s16(h);
  a.pos_fx[1] = c_sll(h, 16);
  ps1_store<i16>(r + 0x6E, 0);
  // A nonzero unk_10 lets the player's check action pick this object, unlike the NPC set-up above,
  // which clears it. spawn[0] is left alone because it holds the message number posted later.
  a.unk_10 = static_cast<i32>(k.reach);
  func_800322A8(r, 3, 0);
  a.step = 0;
  return 0;
}

i32 Stg_talk_object_step(Ps1Address r, const Talk& k) {
  ActorRecord& a = act(r);
  switch (a.state) {
    case 0:
      Stg_actor_init_on_floor(r, k);
      a.state = 1;
      break;
    case 1:
      if (Stg_talk_npc_wait_select(r, k.camera_b) == 1) a.state = 2;
      break;
    case 2:
      // The request is served in the player's step, before the pools: window
      // 0 is open by the object's next frame, which is what state 3 waits on.
      if (!camera_moving()) {
        post(r, kRequestChoice, c_s8(a.spawn[0]));
        a.state = 3;
      }
      break;
    case 3:
      if (!window0_open()) {
        Camera_move_end_scene_restore();
        a.state = 4;
      }
      break;
    case 4:
      if (camera_moving()) break;
      // The answer of the last choice; a stale one counts as well.
      if (ps1_r8(kTextStatusWord) != 0) {
        player().control_flags &= c_u8(~kHeld);
        a.state = 0;
      } else {
        // The player stays held: the area's intro takes him over.
        a.state = 5;
        ps1_w8(kAreaIntroByte, 0);
        Sce_flag_clear(kAreaIntroFlag);
      }
      player().flags |= kDrawn;
      break;
    default:
      break;
  }
  contact(r);
  return 0;
}

// ---- the stage-06 talkers

namespace {

// The talkers hold the player with a different bit from kHeld, so their release has to clear this
// one.
constexpr u8 kTalkerHeld = 0x80;
void advance(Ps1Address r) { func_80032488(r); }
void start_clip(Ps1Address r, i32 c) { func_800322A8(r, c, 0); }
// One step toward `heading` at most the turn rate: the step.
i16 turn_toward(Ps1Address r, i32 heading) {
  const i16 s = c_s16(func_80031D5C(heading, act(r).angle[1], rate(r)));
  act(r).angle[1] = c_s16(c_angle(c_add(act(r).angle[1], s)));
  return s;
}

}  // namespace

i32 Stg_talker_frame_update(Ps1Address r, const Talker& k) {
  ActorRecord& a = act(r);
  a.colour = kColour;
  if (a.flags & kDrawn) func_8002C8CC(r, 48, 512, 0);
  // Two entries, the ReachBox after them: a larger subtype stops in the trap.
  call(Table{k.subtypes, 1}, a.subtype, r, "talker subtype table");
  // state is read after the subtype handler has run, so a change made this frame counts at once.
  // It is 1 from the posting of the message until the talker has turned back home.
  func_80051B68(r, act(r).state != 0 ? 3 : 1, -1, 0);
  return 0;
}

i32 Stg_talker_init_keep_f09(Ps1Address r, const Talker& k) {
  ActorRecord& a = act(r);
  a.flags |= kDrawn;
  func_8002F9C4(r, 0);
  a.unk_10 = static_cast<i32>(k.reach);
  a.angle[0] = 0;
  a.angle[2] = 0;
  a.prev_angle[0] = 0;
  a.prev_angle[2] = 0;
  // Stg_talker_turn_back_release reads this yaw at the end of each talk. prev_angle[1] must
  // therefore not be refreshed every frame, as the route actor's save_previous does.
  a.prev_angle[1] = a.angle[1];  // the home yaw
  for (u32 i = 0; i < 3; ++i) {
    a.prev_pos[i] = a.pos[i];
    a.pos_fx[i] = c_sll(a.pos[i], 16);
    a.prev_pos_fx[i] = a.pos_fx[i];
  }
  scale_and_colour(r);
  a.collision_vec = 0;
  for (u32 i = 0; i < 3; ++i) {
    a.vel[i] = 0;
    a.accel[i] = 0;
  }
  set_rate(r, 128);
  start_clip(r, c_s8(a.spawn[2]));
  a.mode = c_u8(a.mode + 1);
  a.spawn[1] = 0;
  return 0;
}

i32 Stg_talker_wait_select(Ps1Address r, const Talker& k) {
  ActorRecord& a = act(r);
  PlayerRecord& p = player();
  if (p.reach_target != r) {
    // A nonzero spawn[1] asks for the clip in spawn[2] to be started again; it is cleared so that
    // later frames advance the clip and do not restart it.
    if (a.spawn[1] != 0) {
      start_clip(r, c_s8(a.spawn[2]));
      a.spawn[1] = 0;
    } else {
      advance(r);
    }
    return 0;
  }
  p.flags &= c_u8(~kDrawn);
  p.control_flags |= kTalkerHeld;
  p.reach_target = 0;
  const i16* joint = reinterpret_cast<const i16*>(a.joint_pos[0]);
  ps1_store<i32>(kLocalTalkerCamera, joint[0]);
  ps1_store<i32>(kLocalTalkerCamera + 4, c_sub(joint[1], 32));
  ps1_store<i32>(kLocalTalkerCamera + 8, joint[2]);
  Camera_move_start_scene_hold(kLocalTalkerCamera, 256, c_add(Bearing_between_svec(kPlayerPos, r + 0x14), 2048),
                               ps1_rec<CameraRecord>(kCameraRecordAddr).pitch);
  start_clip(r, 1);
  // The heading is fixed once at the pick and kept at an overlay address, not in the record, so
  // talkers bound to the same Talker share it.
  ps1_store<i16>(k.target_yaw, c_s16(Bearing_between_svec(r + 0x14, kPlayerPos)));
  a.mode = 2;
  return 0;
}

i32 Stg_talker_turn_to_player_request(Ps1Address r, const Talker& k) {
  ActorRecord& a = act(r);
  // Turning comes first in the test so it goes on while the camera moves. At the init's rate of
  // 128 a half turn takes 16 frames.
  if (turn_toward(r, ps1_load<i16>(k.target_yaw)) != 0 || camera_moving()) {
    advance(r);
    return 0;
  }
  post(r, kRequestFacePlayer, c_s8(a.spawn[0]));
  start_clip(r, kTalkClip);
  a.mode = c_u8(a.mode + 1);
  a.state = 1;
  return 0;
}

i32 Stg_talker_wait_request_done(Ps1Address r) {
  if (request_pending()) {
    advance(r);
    return 0;
  }
  Camera_move_end_scene_restore();
  start_clip(r, 1);
  // Handlers step mode by one: the pick sets 2, the posted request makes it 3 and its end makes it
  // 4, so the table's rows must keep that order.
  act(r).mode = c_u8(act(r).mode + 1);
  return 0;
}

i32 Stg_talker_turn_back_release(Ps1Address r) {
  ActorRecord& a = act(r);
  if (turn_toward(r, a.prev_angle[1]) != 0 || camera_moving()) {
    advance(r);
    return 0;
  }
  start_clip(r, 0);
  PlayerRecord& p = player();
  p.flags |= kDrawn;
  p.control_flags &= c_u8(~kTalkerHeld);
  // One halfword write covers two bytes: on the little-endian console the low byte is mode and the
  // high byte state. Clearing state also returns the contact argument in Stg_talker_frame_update
  // from 3 to 1.
  ps1_store<u16>(r + 0x08, 1);  // mode 1, state 0
  return 0;
}

}  // namespace stg
