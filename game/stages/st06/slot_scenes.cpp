// Stage overlay 0x06: the city hall's sprite dialogue (two speakers, four
// camera parts, messages 12-18) and the scene of three parallel scene slots
// that hand over to each other through story flags 1540 and 1543-1545.
#include "game/stage/framework/scene_rows.h"
#include "game/stages/st06/city_hall.h"

namespace st06 {
namespace {

// The sprite dialogue's camera scripts by part (words of stage data), its
// cue rows and the default pair's spawn records.
constexpr Ps1Address kDialogueCameraParts = 0x80122894;  // parts 1-4 at +4 (p - 1)
constexpr Ps1Address kDialogueOpeningCues = 0x80122744, kDialogueCues = 0x80122754;
constexpr Ps1Address kDialogueSpawnA = 0x8012271C, kDialogueSpawnB = 0x80122730;
constexpr u32 kSpeaker = 0x0A, kSkipLock = 0x0B;
constexpr u8 kSkipLocked = 0x80;

// The three-slot scene's scripts and its scene slots.
constexpr Ps1Address kSlotSceneCamera = 0x80123140, kSlotSceneCues = 0x80123130;
constexpr Ps1Address kSceneSlotTable = 0x8012B990;
constexpr Ps1Address kSceneStepRoutines = 0x801228A8;
constexpr u32 kSlotStep = 2, kSlotTimer = 8;
constexpr u32 kFlagMayFinish = 1540, kFlagTurn = 1543, kFlagHandOver = 1544, kFlagTimed = 1545;

u8 sub_step(Ps1Address w) { return sbyte(w, 5); }
void set_sub_step(Ps1Address w, i32 s) { set_sbyte(w, 5, s); }
void next_sub_step(Ps1Address w) { set_sub_step(w, sub_step(w) + 1); }

void new_part(Ps1Address w, u32 part) {
  Scene_reset_script_counters();
  ps1_w32(kSceneCameraScriptAddr, ps1_r32(kDialogueCameraParts + 4 * (part - 1)));
  ps1_w32(w + 0xA4, kDialogueCues);
  next_sub_step(w);
}

// The speaker's actor plays its talking clip while the text's talk bit holds.
void mark_speaker(Ps1Address w) {
  const u8 k = sbyte(w, kSpeaker);
  if (k != 1 && k != 2) return;
  const Ps1Address r = scene_slot(k - 1u);
  if (r == 0) return;
  ps1_w8(r + kAnimWanted, 8);
  ps1_w8(r + kAnimRunning, 255);
}

void say(Ps1Address w, i32 n, u8 speaker) {
  message(n);
  set_sbyte(w, kSpeaker, speaker);
  next_sub_step(w);
  if (talk_bit()) mark_speaker(w);
}

// Cues run; on the last row the dialogue goes on.
void cues_to_last(Ps1Address w) {
  run_cue_row(w);
  if (cue_row_last(w)) next_sub_step(w);
}

// The slot routine's step and timer; a timer runs out on the frame it was 1.
u8 slot_step(Ps1Address s) { return ps1_r8(s + kSlotStep); }
void set_slot_step(Ps1Address s, u8 v) { ps1_w8(s + kSlotStep, v); }
void set_timer(Ps1Address s, i32 v) { ps1_w16(s + kSlotTimer, c_u16(v)); }
bool timer_ran_out(Ps1Address s) {
  const i16 t = h16(s + kSlotTimer);
  set_timer(s, c_sub(t, 1));
  return t == 1;
}

void restart_state(Ps1Address r, u8 state) {
  ps1_w8(r + kRecState, state);
  ps1_w16(r + kRecStep, 0);
}

}  // namespace

i32 Stg_city_hall_setup_sprite_dialogue(Ps1Address w) {
  if (sub_step(w) == 0) {
    Camera_init_scene_motion(0, 0, 0);
    ps1_w32(kSceneCameraScriptAddr, ps1_r32(kDialogueCameraParts));
    ps1_w32(w + 0xA4, kDialogueOpeningCues);
    Scene_spawn_record(kDialogueSpawnA);
    Scene_spawn_record(kDialogueSpawnB);
    // A slot word of 0 (a full pool) is copied as it is: the pair's release skips it.
    for (u32 i = 0; i < 2; ++i) ps1_w32(kCityHallPairWords + 4 * i, scene_slot(i));
    for (u32 b = 0x0A; b < 0x10; ++b) ps1_w8(w + b, 0);
    set_sub_step(w, 1);
  }
  if (sub_step(w) == 1 && hold_player()) {
    place_player(0, -1, -140, 2048, 48);
    set_sbyte(w, 4, 1);
    set_sub_step(w, 0);
  }
  step_scripts();
  return 0;
}

i32 Stg_city_hall_step_sprite_dialogue(Ps1Address w) {
  switch (sub_step(w)) {
    case 0: {
      run_cue_row(w);
      const Ps1Address a = scene_slot(0), b = scene_slot(1);
      // MENDED: a slot word of 0 names no actor; the part waits for both rather than read address 0.
      if (ps1_r8(kGameSubState) == 2 && a != 0 && b != 0 && ps1_r8(a + kRecMode) != 0 && ps1_r8(b + kRecMode) != 0)
        new_part(w, 1);
      break;
    }
    case 1: case 14: case 17: cues_to_last(w); break;
    case 2: say(w, 12, 1); break;
    case 3: if (!window0_open()) new_part(w, 2); break;
    case 4: hide_player(); cues_to_last(w); break;
    case 5: say(w, 13, 2); break;
    case 6: if (!window0_open()) new_part(w, 3); break;
    case 7: show_player(); cues_to_last(w); break;
    case 8: say(w, 14, 1); break;
    case 9: if (!window0_open()) set_sub_step(w, 10); break;
    case 10: say(w, 15, 2); break;
    case 11: if (!window0_open()) set_sub_step(w, 12); break;
    case 12: say(w, 16, 1); break;
    case 13: if (!window0_open()) new_part(w, 4); break;
    case 15: say(w, 17, 2); break;
    case 16:
      if (window0_open()) break;
      pose_clip(0);
      new_part(w, 1);
      break;
    case 18: say(w, 18, 1); break;
    case 19:
      set_sbyte(w, kSkipLock, sbyte(w, kSkipLock) | kSkipLocked);
      if (!window0_open()) set_sub_step(w, 21);
      break;
    case 20:
      if (fade_running()) break;
      Fade_start_task(1);
      set_sub_step(w, 21);
      break;
    case 21: if (!fade_running()) set_sub_step(w, 22); break;
    case 22:
      release_player();
      Fog_first_setup();
      camera_follow();
      Camera_reset_to_player();
      free_actor(scene_slot(0));
      free_actor(scene_slot(1));
      St06_spawn_actor_pair_from_sources(kDefaultPair);
      end_scene(w);
      break;
    default: break;
  }
  if (talk_bit()) mark_speaker(w);
  if (Scene_check_skip_request() && (sbyte(w, kSkipLock) & kSkipLocked) == 0) {
    Fade_start_task(9);
    if (window0_open()) {
      Moji_stop_slot(0);
      Cd_enqueue_2(0, 1, 0);
    }
    set_sbyte(w, kSkipLock, sbyte(w, kSkipLock) | 0x81);
    set_sub_step(w, 20);
  }
  return 0;
}

i32 St06_setup_or_step_sprite_dialogue(Ps1Address w) {
  return sbyte(w, 4) == 0 ? Stg_city_hall_setup_sprite_dialogue(w) : Stg_city_hall_step_sprite_dialogue(w);
}

i32 St06_step_scene_and_object_slots(Ps1Address w) {
  stg::call({kSceneStepRoutines, 1}, sbyte(w, 4), w, "city hall scene step table");
  for (u32 k = 0; k < kSceneSlotCount; ++k) {
    const Ps1Address s = kSceneSlotTable + sizeof(SceneSlot) * k;
    if (ps1_r8(s) & 1) stg::call({s + 4, 1}, 0, s, "scene slot routine");
  }
  return 0;
}

i32 Stg_city_hall_step_three_actor_scene(Ps1Address w) {
  switch (sbyte(w, 6)) {
    case 0:
      if (!hold_player()) return 0;
      start_scripts(kSlotSceneCamera, kSlotSceneCues);
      message(10);
      for (u32 f : {kFlagTurn, kFlagHandOver, kFlagTimed, kFlagMayFinish}) Sce_flag_clear(f);
      Stg_scene_slots_reset();
      for (u32 s = 0; s < 3; ++s) Stg_scene_slot_start(s, s);
      set_sbyte(w, 6, 1);
      break;
    case 1:
      if (window0_open()) break;
      set_flag(kFlagHandOver);
      set_sbyte(w, 6, 2);
      break;
    case 2:
      if (!flag(kFlagMayFinish)) break;
      Sce_flag_clear(kFlagMayFinish);
      Fade_start_task(10);
      set_sbyte(w, 6, 3);
      break;
    case 3: {
      if (fade_running()) break;
      for (u32 s = 0; s < 3; ++s) Stg_scene_slot_stop(s);
      St06_set_spawned_actors_state_2();
      StageChangeRequest& r = stage_change_request();
      r.x = r.y = r.z = 0;
      r.heading = 0;
      r.mode = 2;
      r.place_flag = 0;
      r.target_stage = 6;
      r.target_area = 1;
      r.fade_in = 2;
      r.fade_out = 255;
      camera_follow();
      release_player();
      end_scene(w);
      break;
    }
    default: break;
  }
  const u8 step = sbyte(w, 6);
  if (step == 0) return 0;
  run_cue_row(w);
  if ((step == 1 || step == 2) && Scene_check_skip_request()) {
    Moji_work_stop_all();
    Player_clear_request();
    Cd_enqueue_2(0, 1, 0);
    Sound_key_off_voices_15_to_23();
    set_flag(kFlagMayFinish);
    set_sbyte(w, 6, 2);
  }
  return 0;
}

// The player's turn: placed, then on flag 1543 a pause, clip 13 and 15
// frames of yaw steps of -48.
i32 St06_step_stage_flag_607_turn(Ps1Address s) {
  switch (slot_step(s)) {
    case 0: set_slot_step(s, 1); [[fallthrough]];
    case 1:
      player_control_set(kControlTakePose);
      ps1_w16(kPlayerRecordAddr + kPlayerModeWord, kPlayerSceneWalk);
      pose_position(600, -769, 2100);
      pose_clip(48);
      ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
      set_pose_yaw(2448);
      ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
      set_slot_step(s, 2);
      break;
    case 2:
      if (!flag(kFlagTurn)) break;
      Sce_flag_clear(kFlagTurn);
      set_timer(s, 32);
      set_slot_step(s, 3);
      break;
    case 3:
      if (!timer_ran_out(s)) break;
      pose_clip(13);
      set_timer(s, 16);
      set_slot_step(s, 4);
      break;
    case 4:
      if (!timer_ran_out(s)) {
        set_pose_yaw(c_angle(c_sub(pose_yaw(), 48)));
        break;
      }
      pose_clip(48);
      Sce_flag_clear(kFlagHandOver);
      set_slot_step(s, 5);
      break;
    default: break;
  }
  return 0;
}

// The record of slot 3: two state-3 turns and a state-1 message, each on
// the hand-over flag, then flag 1540 once its message has closed. Without
// its record (the list found the pool full) the hand-overs still go on.
i32 St06_step_flag_608_actor_modes(Ps1Address s) {
  const Ps1Address r = slot_table_record(3);
  auto restart = [r](u8 state, i32 hold) {
    if (r == 0) return;
    restart_state(r, state);
    if (hold >= 0) ps1_w8(r + kRecClipStart, c_u8(hold));
  };
  switch (slot_step(s)) {
    case 0:
      if (r != 0) ps1_w16(r + kRecYaw, 512);
      set_slot_step(s, 1);
      break;
    case 1:
      if (!flag(kFlagHandOver)) break;
      Sce_flag_clear(kFlagHandOver);
      set_flag(kFlagTurn);
      restart(3, 0);
      set_slot_step(s, 2);
      break;
    case 2:
      if (!flag(kFlagHandOver)) break;
      Sce_flag_clear(kFlagHandOver);
      Sce_flag_clear(kFlagTurn);
      restart(3, 1);
      if (r != 0) ps1_w16(r + kRecYaw, 0);
      set_slot_step(s, 3);
      break;
    case 3:
      if (!flag(kFlagHandOver)) break;
      Sce_flag_clear(kFlagHandOver);
      restart(1, -1);
      message(11);
      set_slot_step(s, 4);
      break;
    case 4:
      if (window0_open()) break;
      set_flag(kFlagMayFinish);
      set_slot_step(s, 5);
      break;
    default: break;
  }
  return 0;
}

// The record of slot 4: state 2 after 599 frames, then it takes flag 1545.
i32 St06_step_timed_actor_mode_flag_609(Ps1Address s) {
  switch (slot_step(s)) {
    case 0:
      set_timer(s, 599);
      set_slot_step(s, 1);
      break;
    case 1:
      if (!timer_ran_out(s)) break;
      if (const Ps1Address r = slot_table_record(4)) restart_state(r, 2);
      set_slot_step(s, 2);
      break;
    case 2:
      if (!flag(kFlagTimed)) break;
      Sce_flag_clear(kFlagTimed);
      set_slot_step(s, 3);
      break;
    default: break;
  }
  return 0;
}

}  // namespace st06

PC_R4_OVL(st06, Stg_city_hall_setup_sprite_dialogue, PLACEHOLDER)
PC_R4_OVL(st06, Stg_city_hall_step_sprite_dialogue, PLACEHOLDER)
PC_R4_OVL(st06, St06_setup_or_step_sprite_dialogue, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_and_object_slots, PLACEHOLDER)
PC_R4_OVL(st06, Stg_city_hall_step_three_actor_scene, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_stage_flag_607_turn, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_flag_608_actor_modes, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_timed_actor_mode_flag_609, PLACEHOLDER)
PC_R4_OVL_VOID(st06, Stg_step_camera_and_scene_scripts_b, PLACEHOLDER, stg::Stg_step_camera_and_scene_scripts)
