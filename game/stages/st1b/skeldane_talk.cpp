// Stage overlay 0x1B: the airship's talk actors: the crew member (class
// 0x40) who idles with random pauses, turns toward the player while its
// message runs and turns back after it, and the facing-dialogue actor that
// turns with the player for message 53 under a held camera.
#include "game/stages/st1b/skeldane.h"

namespace st1b {
namespace {

u16 talk_flags(Ps1Address r) { return ps1_r16(r + kTalkFlags); }
void set_talk_flags(Ps1Address r, u32 f) { ps1_w16(r + kTalkFlags, c_u16(static_cast<i32>(f))); }
void set_clip(Ps1Address r, i32 clip) { wb(r, kAnimWanted, clip); }
void set_sub(Ps1Address r, i32 s) { wb(r, kTalkSub, s); }
bool selected_by_player(Ps1Address r) { return ps1_r32(kPlayerRecordAddr + kPlayerSelected) == r; }
// The talk starts: talk state, its first sub-state, no longer armed, talking.
void begin_talk(Ps1Address r) {
  wb(r, kRecState, 1);
  set_sub(r, 0);
  set_talk_flags(r, (talk_flags(r) & ~kTalkArmed) | kTalking);
}
// One eighth of the yaw step toward the player now, taken whole.
i32 eighth_turn_to_player(Ps1Address r) {
  const i32 s = func_80031BEC(r + 0x14, kPlayerPosAddr, h16(r + kRecYaw), 2048);
  return (s < 0 ? c_neg(s) : s) / 8;
}
// Turns toward the player by at most the talk's rate.
void turn_to_player(Ps1Address r) {
  const i32 d = func_80031BEC(r + 0x14, kPlayerPosAddr, h16(r + kRecYaw), h16(r + kTalkTurnRate));
  ps1_w16(r + kRecYaw, c_u16(c_add(h16(r + kRecYaw), d) & 0xFFF));
}
// The talk's end once the message request has been served.
bool talk_over(Ps1Address r) {
  if (player_message_request().pending != 0) return false;
  set_talk_flags(r, talk_flags(r) & ~kTalking);
  set_sub(r, 3);
  set_clip(r, 0);
  return true;
}

}  // namespace

// ---- the talk actor ----
i32 Skeldane_update_talk_actor(Ps1Address r) {
  stg::call({kTalkActorModes, 1}, rb(r, kRecMode), r, "talk actor mode table");
  // The face rows back to the atlas's first frame.
  const u32 delta = Math_pack_divmod_scaled(0, 51, 55, 5);
  Model_rows_copy_with_delta(ps1_r32(r + 0x88), kCellPair10, static_cast<i32>(delta));
  return 0;
}

i32 Skeldane_init_talk_actor(Ps1Address r) {
  set_talk_flags(r, kTalkArmed);
  ps1_w32(r + 0x10, kTalkActorWord);
  wb(r, 0, rb(r, 0) | 2);
  ps1_w16(r + 0x54, 0);
  ps1_w16(r + 0x58, 0);
  ps1_w16(r + 0x44, 0);
  ps1_w16(r + 0x48, 0);
  ps1_w16(r + 0x6E, 0);
  ps1_w16(r + kHomeYaw, ps1_r16(r + kRecYaw));
  ps1_w16(r + 0xB0, 0);
  ps1_w32(r + 0x78, 0);
  wb(r, kRecState, 0);
  bind(r);
  scale_and_colour(r);
  start_clip(r, 0);
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  return 0;
}

i32 Skeldane_step_talk_actor(Ps1Address r) {
  wb(r, kAnimRunning, rb(r, kAnimWanted));
  keep_previous(r);
  if ((talk_flags(r) & kTalkArmed) && selected_by_player(r)) begin_talk(r);
  stg::call({kTalkActorStates, 1}, rb(r, kRecState), r, "talk actor state table");
  if (rb(r, kAnimWanted) == rb(r, kAnimRunning))
    func_80032488(r);
  else
    start_clip(r, rb(r, kAnimWanted));
  if (rb(r, 0) & 2) func_8002C8CC(r, 50, 683, 0);
  // Being talked to, it makes no contact request.
  if ((talk_flags(r) & kTalking) == 0 && (rb(r, 0) & 3)) func_80051B68(r, 1, -1, 0);
  return 0;
}

i32 Skeldane_set_actor_idle_timer(Ps1Address r) {
  set_clip(r, 0);
  wb(r, kRecStep, rb(r, kRecStep) + 1);
  ps1_w16(r + kIdleTimer, ps1_r8(kIdlePauses + (psyq_rand() & 15)));
  return 0;
}

i32 Skeldane_count_actor_idle_timer(Ps1Address r) {
  ps1_w16(r + kIdleTimer, c_u16(ps1_r16(r + kIdleTimer) - 1));
  if (ps1_r16(r + kIdleTimer) != 0) return 0;
  wb(r, kRecStep, rb(r, kRecStep) + 1);
  set_clip(r, 9);
  return 0;
}

i32 Stg_idle_anim_wait_b(Ps1Address r) {
  if (rb(r, kAnimControl) & 0x80) wb(r, kRecStep, 0);
  return 0;
}

i32 Skeldane_run_talk_actor_state(Ps1Address r) {
  return stg::call({kTalkSubStates, 1}, rb(r, kTalkSub), r, "talk actor sub-state table");
}

// The turn rate is fixed here, from the yaw step toward the player at the start.
i32 Skeldane_begin_actor_talk_turn(Ps1Address r) {
  ps1_w16(r + kSavedYaw, ps1_r16(r + kRecYaw));
  wb(r, kSavedClip, rb(r, kAnimWanted));
  set_clip(r, 0);
  set_sub(r, 1);
  ps1_w16(r + kTalkTurnRate, c_u16(eighth_turn_to_player(r)));
  func_80063BC8(r + 0x14, 0, 0, rb(r, 0x0C));
  return 0;
}

i32 Skeldane_step_talk_actor_turn(Ps1Address r) {
  turn_to_player(r);
  if (talk_flag()) {
    set_sub(r, 2);
    set_clip(r, 9);
  }
  talk_over(r);
  return 0;
}

i32 Skeldane_step_talk_actor_anim_09(Ps1Address r) {
  turn_to_player(r);
  if (rb(r, kAnimControl) & 0x80) {
    set_sub(r, 1);
    set_clip(r, 0);
  }
  talk_over(r);
  return 0;
}

// While flag 78 is set it stays facing the player.
i32 Skeldane_restore_talk_actor_heading(Ps1Address r) {
  const i32 d = func_80031D5C(h16(r + kSavedYaw), h16(r + kRecYaw), h16(r + kTalkTurnRate));
  if (d != 0 && !flag(78)) {
    ps1_w16(r + kRecYaw, c_u16(c_add(h16(r + kRecYaw), d) & 0xFFF));
    return 0;
  }
  set_talk_flags(r, talk_flags(r) | kTalkArmed);
  wb(r, kRecState, 1);
  set_clip(r, rb(r, kSavedClip));
  return 0;
}

i32 Skeldane_begin_target_actor_talk(Ps1Address target) {
  if (selected_by_player(target)) begin_talk(target);
  return 0;
}

// ---- the facing-dialogue actor ----
i32 Skeldane_update_facing_dialogue_actor(Ps1Address r) {
  keep_previous(r);
  stg::call({kFacingActorModes, 0}, rb(r, kRecMode), r, "facing-dialogue actor mode table");
  if (rb(r, 0) & 2) func_8002C8CC(r, 48, 512, 0);
  if (rb(r, kRecState) == 0) {
    wb(r, kRecState, 1);
    return 0;
  }
  func_80032488(r);
  return 0;
}

i32 Skeldane_init_facing_dialogue_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  ps1_w16(r + 0x54, 0);
  ps1_w16(r + 0x58, 0);
  ps1_w16(r + kRecTurnRate, c_u16(eighth_turn_to_player(r)));
  bind(r);
  ps1_w32(r + 0x78, 0);
  scale_and_colour(r);
  const i32 y = func_80048E6C(r);
  ps1_store<i16>(r + 0x16, c_s16(y));
  ps1_store<i32>(r + 0x20, c_sll(y, 16));
  ps1_w16(r + 0x6E, 0);
  ps1_w16(r + 0xB0, 0);
  start_clip(r, 0);
  wb(r, kRecMode, 1);
  wb(r, kRecState, 0);
  return 0;
}

// The message opens in the first frame the two turn steps add up to 0 with no camera move.
i32 Skeldane_step_facing_dialogue(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      if (!hold_player()) break;
      ps1_w16(kPlayerRecordAddr + 0x0C, 0);
      player_scene_mode(0x0003);
      wb(r, kRecStep, 1);
      break;
    case 1: {
      if (fade_running()) break;
      pose_clip(48);
      ps1_store<i32>(kLocalCameraPoint, h16(r + 0x180));
      ps1_store<i32>(kLocalCameraPoint + 4, c_sub(h16(r + 0x182), 32));
      ps1_store<i32>(kLocalCameraPoint + 8, h16(r + 0x184));
      const i32 yaw = c_add(Bearing_between_svec(kPlayerPosAddr, r + 0x14), 2048);
      Camera_move_start_scene_hold(kLocalCameraPoint, 256, yaw, ps1_rec<CameraRecord>(kCameraRecordAddr).pitch);
      hide_player();
      wb(r, kRecStep, 2);
      break;
    }
    case 2: {
      const i32 rate = h16(r + kRecTurnRate);
      const i32 a = func_80031BEC(r + 0x14, kPlayerPosAddr, h16(r + kRecYaw), rate);
      // The player's turn is measured from his yaw, which his scripted-pose
      // mode takes from the pose angle turned here, a frame later.
      const i32 b = func_80031BEC(kPlayerPosAddr, r + 0x14, h16(kPlayerRecordAddr + 0x56), rate);
      ps1_w16(r + kRecYaw, c_u16(c_add(h16(r + kRecYaw), a) & 0xFFF));
      ps1_w16(kPlayerRecordAddr + kPoseYaw, c_u16(c_add(h16(kPlayerRecordAddr + kPoseYaw), b) & 0xFFF));
      if (c_add(a, b) != 0 || func_8003A13C() != 0) break;
      func_80053A08(0, 53);
      start_clip(r, 8);
      wb(r, kRecStep, 3);
      wb(r, kRecState, 0);
      break;
    }
    case 3:
      if (window0_open()) break;
      Camera_move_end_scene_restore();
      wb(r, kRecStep, 4);
      break;
    case 4:
      if (func_8003A13C() != 0) break;
      release_player();
      show_player();
      for (u32 i = 0x08; i < 0x10; ++i) wb(r, i, 0);
      wb(r, kRecSlot, 1);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace st1b

PC_R4_OVL(st1b, Skeldane_update_talk_actor, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_init_talk_actor, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_talk_actor, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_set_actor_idle_timer, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_count_actor_idle_timer, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_idle_anim_wait_b, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_run_talk_actor_state, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_begin_actor_talk_turn, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_talk_actor_turn, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_talk_actor_anim_09, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_restore_talk_actor_heading, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_begin_target_actor_talk, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_update_facing_dialogue_actor, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_init_facing_dialogue_actor, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_facing_dialogue, PLACEHOLDER)
