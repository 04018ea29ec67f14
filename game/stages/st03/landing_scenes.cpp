// Stage overlay 0x03: the five forms of scene 8 at the landing site and on
// the way to the city gate (arrival, police car, city-gate unlock, citizens
// card, officer), each a step machine on SceneWork.
#include "game/stages/st03/forest.h"

namespace st03 {
namespace {

constexpr u32 kStep = 0x06, kCountdown = 0x07;
constexpr Ps1Address kPoliceTurnPoint = 0x801164DC;
constexpr Ps1Address kTimedSoundCursor = 0x8011CA80;
constexpr Ps1Address kTimedSoundRows = 0x801164E4;
constexpr Ps1Address kCardTurnWord = 0x8011CA84;

u8 step(Ps1Address w) { return sbyte(w, kStep); }
void set_step(Ps1Address w, i32 s) { set_sbyte(w, kStep, s); }

// A camera move toward a slot record's position raised by `lift`; none for
// an empty slot.
void camera_to_slot(u32 n, i32 lift, i32 distance, i32 yaw_extra, i32 pitch_delta) {
  const Ps1Address r = slot_record(n);
  if (r == 0) return;
  const Ps1Address point = kLocalCameraPoint;
  ps1_w32(point, static_cast<u32>(h16(r + 0x14)));
  ps1_w32(point + 4, static_cast<u32>(c_sub(h16(r + 0x16), lift)));
  ps1_w32(point + 8, static_cast<u32>(h16(r + 0x18)));
  const i32 yaw = c_add(Bearing_between_svec(r + 0x14, kPlayerPosAddr), yaw_extra);
  Camera_move_start(point, distance, yaw, c_add(ps1_rec<CameraRecord>(kCameraRecordAddr).pitch, pitch_delta));
}

}  // namespace

// ---- Variant 0: the arrival ----
i32 Stg_step_forest_arrival_scene(Ps1Address w) {
  switch (step(w)) {
    case 0:
      set_step(w, 1);
      [[fallthrough]];
    case 1:
      if (!hold_player()) return 0;
      start_scripts(0x80115FC4, 0x80115FB4);
      set_step(w, 2);
      [[fallthrough]];
    case 2:
      player_control_set(kControlTakePose);
      player_scene_mode();
      place_player(-4584, -1, 1431, 0);
      pose_clip(48);
      slot_restart(0, 2);
      slot_yaw(0, 3703);
      slot_restart(1, 1);
      slot_yaw(1, 3790);
      set_step(w, 3);
      break;
    case 3:
      if (ps1_r8(kGameSubState) != 2) break;
      set_step(w, 4);
      set_sbyte(w, kCountdown, 1);
      start_scripts(0x80116034, 0x8011600C);
      [[fallthrough]];
    case 4:
      if (record_sub_cue(w) != 1) break;
      set_step(w, 5);
      pose_position(-4584, -1, 1431);
      set_pose_yaw(1255);
      set_delay(w, 15);
      break;
    case 5:
      if (count_down(w) >= 0) break;
      message(1);
      set_step(w, 6);
      slot_state(1, 3);
      break;
    case 6:
      if (window0_open()) break;
      message(2);
      set_step(w, 7);
      slot_state(0, 1);
      slot_state(1, 0);
      [[fallthrough]];
    case 7:
      if (window0_open()) break;
      func_8001F158();
      message(3);
      set_step(w, 8);
      slot_state(0, 0);
      slot_state(1, 3);
      [[fallthrough]];
    case 8:
      if (window0_open()) break;
      func_8001F158();
      set_step(w, 9);
      slot_state(1, 4);
      [[fallthrough]];
    case 9:
      if (!cue_ended(w)) break;
      message(4);
      set_step(w, 10);
      break;
    case 10:
      if (window0_open()) break;
      set_delay(w, 8);
      set_step(w, 11);
      break;
    case 11:
      if (count_down(w) != 0) break;
      release_player();
      end_scene(w);
      camera_follow();
      func_8001DA8C(3);
      release_queued();
      Stg_spawn_list_by_index(0);
      break;
    default:
      break;
  }
  if (step(w) < 2) return 0;
  run_cue(w);
  if (step(w) >= 3 && step(w) <= 10 && Scene_check_skip_request()) {
    skip_common();
    set_step(w, 11);
    set_delay(w, 1);
    func_8001DA8C(10);
    pose_position(-4584, -1, 1431);
    set_pose_yaw(1255);
  }
  return 0;
}

// ---- Variant 1: the police car ----
i32 Stg_step_police_car_scene(Ps1Address w) {
  switch (step(w)) {
    case 0:
    case 1: {
      if (!hold_player()) break;
      set_step(w, step(w) + 2);
      set_sbyte(w, kCountdown, 10);
      player_control_set(kControlTakePose);
      player_scene_mode();
      PlayerRecord& p = player();
      for (u32 a = 0; a < 3; ++a) {
        p.saved_pos[a] = p.pos[a];
        p.saved_pos_fx[a] = p.pos_fx[a];
        p.saved_angle[a] = p.angle[a];
      }
      pose_clip(48);
      if (step(w) != 2) break;
      [[fallthrough]];
    }
    case 2:
      if (sbyte(w, kCountdown) != 0) {
        set_sbyte(w, kCountdown, sbyte(w, kCountdown) - 1);
        break;
      }
      if (h16(kPlayerPosAddr + 2) != c_s16(func_80048E6C(kPlayerRecordAddr))) break;
      if (const i32 d = func_80031BEC(kPlayerPosAddr, kPoliceTurnPoint, h16(kPlayerRecordAddr + kRecYaw), 32)) {
        pose_clip(13);
        set_pose_yaw(c_angle(c_add(pose_yaw(), d)));
      } else {
        pose_clip(48);
        set_step(w, 3);
        message(31);
      }
      break;
    case 3:
      if (window0_open()) break;
      sound(270);
      start_scripts(0x80116164, 0x8011614C);
      pose_position(-2496, -1, 5065);
      set_pose_yaw(2240);
      slot_state(3, 1);
      slot_yaw(3, 1536);
      set_sbyte(w, kCountdown, 10);
      set_step(w, 4);
      break;
    case 4:
      if (record_sub_cue(w) == 1) {
        if (sbyte(w, kCountdown) != 0)
          set_sbyte(w, kCountdown, sbyte(w, kCountdown) - 1);
        else
          set_pose_yaw(c_angle(c_add(pose_yaw(), 32)));
      } else if (cue_ended(w)) {
        set_step(w, 5);
        message(32);
      }
      run_cue(w);
      break;
    case 5:
      if (window0_open()) break;
      set_step(w, 7);
      set_pose_yaw(0);
      camera_follow();
      func_8001DA8C(4);
      release_queued();
      Stg_spawn_list_by_index(1);
      break;
    case 6:
      set_step(w, 7);
      set_pose_yaw(0);
      func_8001DA8C(4);
      release_queued();
      Stg_spawn_list_by_index(1);
      break;
    case 7:
      end_scene(w);
      release_player();
      break;
    default:
      break;
  }
  if (step(w) >= 2 && step(w) <= 5 && Scene_check_skip_request()) {
    skip_common();
    set_step(w, step(w) < 4 ? 6 : 5);
    pose_position(-2496, -1, 5065);
  }
  return 0;
}

// ---- Variant 2: the city-gate unlock ----
i32 Stg_step_city_gate_unlock_scene(Ps1Address w) {
  const u8 at_start = step(w);
  switch (at_start) {
    case 0:
      camera_to_slot(1, 80, 300, 32, 97);
      player_control_set(kControlNoInput);
      hide_player();
      set_step(w, 1);
      break;
    case 1:
      if (func_8003A13C()) break;
      set_step(w, 2);
      message(45);
      break;
    case 2:
      if (window0_open() || !hold_player()) break;
      Camera_start_player();
      player_control_clear(kControlNoInput);
      set_step(w, 3);
      start_scripts(0x801161F8, 0x801161D0);
      message(46);
      player_control_set(kControlTakePose);
      player_scene_mode();
      place_player(-2924, -1, 1164, 2092);
      pose_clip(48);
      release_queued();
      Stg_spawn_list_by_index(1);
      Sce_flag_clear(1542);
      Sce_flag_clear(1543);
      for (const u32 n : {3u, 4u, 1u}) slot_restart(n, 1);
      break;
    case 3:
      if (window0_open()) break;
      set_step(w, 4);
      show_player();
      func_8001F158();
      slot_state(3, 1);
      slot_state(1, 2);
      slot_byte(1, 0x0C, slot_id(3));
      break;
    case 4:
      if (!flag(1542)) break;
      Sce_flag_clear(1542);
      set_step(w, 5);
      message(47);
      slot_state(3, 3);
      slot_state(1, 0);
      break;
    case 5:
      if (window0_open()) break;
      set_step(w, 6);
      message(49);
      slot_state(3, 0);
      slot_state(4, 2);
      break;
    case 6:
      if (window0_open()) break;
      set_step(w, 7);
      message(51);
      slot_state(3, 3);
      slot_state(4, 0);
      break;
    case 7:
      if (window0_open()) break;
      set_step(w, 8);
      slot_state(3, 2);
      slot_byte(3, 0x0C, slot_id(4));
      slot_byte(3, 0x0D, slot_id(5));
      set_delay(w, 200);
      break;
    case 8: {
      const i32 d = count_down(w);
      if (d == 140) {
        slot_state(1, 1);
        slot_byte(1, 0x0C, slot_id(5));
      } else if (d == 80) {
        set_step(w, 9);
        slot_state(4, 1);
        slot_byte(4, 0x0C, slot_id(5));
      }
      break;
    }
    case 9:
      if (count_down(w) >= 0) break;
      func_8001F158();
      set_step(w, 10);
      pose_position(-2601, -1, 1108);
      ps1_w16(kPlayerRecordAddr + kRecYaw, 1740);
      for (const i32 n : {3, 4, 1}) Stg_run_queued_obj_slot(n);
      set_delay(w, 180);
      sound(271);
      slot_yaw(5, 2048);
      if (const Ps1Address r = slot_record(5)) ps1_w8(r + 0x0F, c_u8(ps1_r8(r + 0x0F) | 0x40));
      slot_state(5, 1);
      break;
    case 10:
      if (count_down(w) >= 0) break;
      set_pose_yaw(2048);
      set_step(w, 11);
      break;
    case 11:
      release_player();
      camera_follow();
      Camera_reset_to_player();
      Stg_run_queued_obj_slot(5);
      end_scene(w);
      func_8001DA8C(0);
      break;
    case 12:
      Camera_start_player();
      release_player();
      end_scene(w);
      func_8001DA8C(0);
      player_control_clear(kControlNoInput);
      show_player();
      break;
    default:
      break;
  }
  if (step(w) >= 3 && step(w) <= 10) run_cue(w);
  if (step(w) <= 10 && Scene_check_skip_request()) {
    skip_common();
    for (const i32 n : {3, 4, 1, 5}) Stg_run_queued_obj_slot(n);
    set_step(w, step(w) < 2 ? 12 : 11);
    player_scene_mode();
    place_player(-2601, -1, 1108, 2048);
    pose_clip(0);
  }
  return 0;
}

// ---- Variant 3: the citizens card ----
i32 Stg_step_citizens_card_scene(Ps1Address w) {
  switch (step(w)) {
    case 0:
      camera_to_slot(0, 128, 320, 0, -48);
      player_control_set(kControlNoInput);
      hide_player();
      set_step(w, 1);
      break;
    case 1:
      if (func_8003A13C()) break;
      set_step(w, 2);
      message(95);
      break;
    case 2:
      if (window0_open() || !hold_player()) break;
      Camera_start_player();
      start_scripts(0x8011644C, 0x8011642C);
      show_player();
      player_control_set(kControlTakePose);
      player_scene_mode();
      place_player(6333, -1, 20521, 3560);
      pose_clip(48);
      release_queued();
      Stg_spawn_list_by_index(13);
      set_step(w, 3);
      break;
    case 3:
      slot_state(1, 2);
      sound(336);
      set_delay(w, 89);
      set_step(w, 4);
      break;
    case 4:
      if (count_down(w) >= 0) break;
      sound(336);
      set_delay(w, 40);
      set_step(w, 5);
      break;
    case 5:
      if (count_down(w) >= 0) break;
      slot_state(2, 2);
      func_8001DA8C(1545);
      set_delay(w, 20);
      set_step(w, 6);
      break;
    case 6:
      if (count_down(w) >= 0) break;
      message(53);
      set_step(w, 7);
      break;
    case 7:
      if (window0_open()) break;
      hide_player();
      pose_position(6178, -1, 20348);
      set_pose_yaw(2482);
      func_8001F158();
      sound(336);
      sound(336);
      release_queued();
      Stg_spawn_list_by_index(14);
      set_step(w, 8);
      break;
    case 8:
      for (const u32 n : {1u, 2u, 3u}) slot_state(n, 2);
      set_delay(w, 20);
      set_step(w, 9);
      break;
    case 9:
      if (count_down(w) >= 0) break;
      func_8001DA8C(1545);
      set_delay(w, 360);
      ps1_w32(kTimedSoundCursor, kTimedSoundRows);
      set_step(w, 10);
      break;
    case 10: {
      bool end = delay(w) == 0 || count_down(w) == 0;
      if (!end) {
        const Ps1Address row = ps1_r32(kTimedSoundCursor);
        if (delay(w) == h16(row)) {
          func_8001A050(h16(row + 2), kPlayerPosAddr);
          ps1_w32(kTimedSoundCursor, row + 4);
        }
        if (delay(w) == 150) {
          message(54);
          func_8001DA8C(1545);
          sound(21);
        }
        end = delay(w) <= 90;
      }
      if (end && !window0_open()) {
        set_step(w, 11);
        func_8001DA8C(1545);
      }
      break;
    }
    case 11:
      if (!flag(1543)) break;
      Sce_flag_clear(1543);
      message(55);
      set_step(w, 12);
      break;
    case 12:
      if (window0_open()) break;
      func_8001F158();
      release_queued();
      Stg_spawn_list_by_index(15);
      set_delay(w, 30);
      set_step(w, 13);
      show_player();
      break;
    case 13:
      if (count_down(w) >= 0) break;
      func_8001DA8C(1545);
      set_delay(w, 20);
      set_step(w, 14);
      break;
    case 14:
      if (count_down(w) >= 0) break;
      pose_clip(1);
      set_delay(w, 12);
      set_step(w, 15);
      break;
    case 15: {
      const Ps1Address s0 = slot_record(0);
      const i32 d = s0 ? func_80031BEC(kPlayerRecordAddr + kPose, s0 + 0x14, pose_yaw(), 80) : 0;
      ps1_w32(kCardTurnWord, static_cast<u32>(d));
      set_pose_yaw(c_angle(c_add(pose_yaw(), d)));
      Player_move_saved_position(kPlayerRecordAddr, 512, 0, 0);
      if (count_down(w) >= 0) break;
      message(57);
      pose_clip(50);
      set_pose_yaw(2048);
      set_step(w, 16);
      break;
    }
    case 16:
    case 17:
      if (!flag(1543)) break;
      Sce_flag_clear(1543);
      if (step(w) == 17) Camera_start_player();
      release_player();
      end_scene(w);
      if (step(w) == 16) {
        camera_follow();
        Camera_reset_to_player();
      }
      release_queued();
      func_8001DA8C(6);
      func_8001DA8C(11);
      Stg_spawn_list_by_index(16);
      break;
    default:
      break;
  }
  if (step(w) >= 3 && step(w) <= 15) run_cue(w);
  if (step(w) <= 15 && Scene_check_skip_request()) {
    skip_common();
    func_8001DA8C(1543);
    set_step(w, step(w) < 2 ? 17 : 16);
    player_scene_mode();
    player_control_set(kControlTakePose);
    place_player(6274, -1, 20746, 2048);
  }
  return 0;
}

// ---- Variant 4: the officer ----
namespace {
// Slot yaws after the officer's walk, by flag 22 at the moment they are written.
void officer_slot_yaws() {
  const bool f22 = flag(22);
  slot_yaw(0, f22 ? 3000 : 1895);
  slot_yaw(1, f22 ? 2048 : 1831);
}
}  // namespace

i32 Stg_step_officer_scene(Ps1Address w) {
  switch (step(w)) {
    case 0:
      if (!hold_player()) break;
      Stg_spawn_list_by_index(11);
      start_scripts(flag(22) ? 0x8011639C : 0x8011630C, 0x801162EC);
      set_step(w, 1);
      message(94);
      [[fallthrough]];
    case 1:
      player_scene_mode();
      player_control_set(kControlTakePose);
      if (flag(22)) {
        place_player(7388, -1, 20544, 1436);
        set_delay(w, 10);
      } else {
        place_player(5899, -1, 24223, 465);
        set_delay(w, 12);
      }
      pose_clip(48);
      set_step(w, 2);
      break;
    case 2:
      if (ps1_r8(kGameSubState) != 2) break;
      set_step(w, 3);
      pose_clip(1);
      [[fallthrough]];
    case 3:
      Player_move_saved_position(kPlayerRecordAddr, 512, 0, 0);
      if (delay(w) == 5) {
        func_8001F158();
        slot_state(0, 3);
      }
      if (count_down(w) == 0) {
        pose_clip(48);
        set_step(w, 4);
      }
      break;
    case 4:
      if (!cue_ended(w)) break;
      message(71);
      release_queued();
      Stg_spawn_list_by_index(12);
      officer_slot_yaws();
      camera_follow();
      set_delay(w, 30);
      set_step(w, 5);
      break;
    case 5:
      if (count_down(w) != 0) break;
      pose_clip(13);
      set_step(w, 6);
      break;
    case 6: {
      const Ps1Address s0 = slot_record(0);
      const i32 d = s0 ? func_80031BEC(kPlayerRecordAddr + kPose, s0 + 0x14, pose_yaw(), 32) : 0;
      set_pose_yaw(c_angle(c_add(pose_yaw(), d)));
      if (d != 0) break;
      pose_clip(49);
      set_delay(w, 30);
      set_step(w, 7);
      break;
    }
    case 7:
      if (delay(w) != 0) {
        count_down(w);
        break;
      }
      if (window0_open()) break;
      release_player();
      end_scene(w);
      func_8001DA8C(23);
      break;
    default:
      break;
  }
  if (step(w) >= 1 && step(w) <= 4) run_cue(w);
  if (step(w) >= 1 && step(w) <= 6 && Scene_check_skip_request()) {
    skip_common();
    if (step(w) <= 4) camera_follow();
    set_step(w, 7);
    set_delay(w, 0);
    player_scene_mode();
    player_control_set(kControlTakePose);
    if (flag(22))
      place_player(7130, -1, 20733, 789);
    else
      place_player(5648, -1, 23933, 4047);
    release_queued();
    Stg_spawn_list_by_index(12);
    officer_slot_yaws();
  }
  return 0;
}

}  // namespace st03

PC_R4_OVL(st03, Stg_step_forest_arrival_scene, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_police_car_scene, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_city_gate_unlock_scene, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_citizens_card_scene, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_officer_scene, PLACEHOLDER)
