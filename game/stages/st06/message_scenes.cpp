// Stage overlay 0x06: the cue handlers of the city hall's conversation
// scenes: each opens its row's message on a given frame, starts the talking
// clip of whoever speaks, places the player and the scene actors between
// shots and moves the cue script on once its message has closed; two end
// their part with a stage-change request into area 1 or 4.
#include "game/stages/st06/city_hall.h"

namespace st06 {
namespace {

// The four spawn rows lie 20 bytes apart. The first is spawned both by the scene start and, on its
// own, by the frame 30 spawn cue; the other three only by the scene start.
constexpr Ps1Address kActorSpawn = 0x80123EFC, kSpawnB = 0x80123F10, kSpawnC = 0x80123F24, kSpawnD = 0x80123F38;

void next_row() { func_8001F158(); }
// The player's pose: position in both forms, yaw and the clip to start.
void pose(i32 x, i32 y, i32 z, i32 yaw, i32 clip) {
  pose_position(x, y, z);
  set_pose_yaw(yaw);
  pose_clip(clip);
}
// Sets bit 1 of the record's first byte and keeps the other bits, so 0x05 becomes 0x07; hide()
// takes it back to 0x05. An empty slot reads as address 0 and is skipped, which lets callers pass
// scene_slot() straight in.
void show(Ps1Address r) {
  if (r != 0) ps1_w8(r, ps1_r8(r) | 2);
}
void hide(Ps1Address r) {
  if (r != 0) ps1_w8(r, ps1_r8(r) & ~2);
}
void set_mode(Ps1Address r, u8 m) {
  if (r != 0) ps1_w8(r + kRecMode, m);
}

// A message row: on frame `at` the speaker's talking clip (slot, or the
// player's pose clip when slot is -1) and the message; from frame `from`
// on, once window 0 has closed, the next row.
struct MessageCue {
  // Matched for equality, so the clip and message start on this one frame and are not restarted
  // while the row waits.
  u32 at;
  // Any negative value picks the player; otherwise a scene slot number.
  i32 slot;
  i32 clip;
  i32 message;
  // Earliest frame to move on. It has to lie after `at`, or a window that is still closed would
  // end the row before its message is raised.
  u32 from;
};
// True on the frame the row moves on.
bool message_cue(Ps1Address w, const MessageCue& c) {
  const u32 f = cue_frame(w);
  if (f == c.at) {
    if (c.slot < 0)
      pose_clip(c.clip);
    else
      clip_on(scene_slot(static_cast<u32>(c.slot)), c.clip);
    message(c.message);
  }
  // Both conditions must hold. With {31, 0, 8, 8, 51}, a window closed at frame 40 still waits for
  // 51, while one closed at frame 70 moves the row on at 70.
  if (f < c.from || window0_open()) return false;
  next_row();
  // Callers use this result for work that belongs to the cut between shots, such as placing actors
  // or hiding the player.
  return true;
}

// The message 05 and 07 rows: the message, the player's clip 45, on at frame
// 52 even while the message is still shown.
void timed_message(Ps1Address w, i32 n) {
  const u32 f = cue_frame(w);
  if (f == 31) message(n);
  if (f == 41) pose_clip(45);
  // The window is not consulted here, unlike in message_cue.
  if (f >= 52) next_row();
}

// The actor's placement after the message 06 and 0A rows.
void place_after_message(Ps1Address w, i32 clip, i32 n) {
  // Nothing is moved until the message has closed. By then message_cue has already called
  // next_row(), so the placement below takes effect in the same call that moves the script on.
  if (!message_cue(w, {31, 0, clip, n, 51})) return;
  // Player and actor end up 200 units apart in x (617 and 417), both with yaw 2048.
  pose(617, -769, 898, 2048, 12);
  const Ps1Address a = scene_slot(0);
  place_record(a, 417, -769, 901, 2048);
  clip_on(a, 1);
}

// The walk out ends in area 1 or 4 of the stage at frame 150.
void walk_to_area(Ps1Address w, u8 area) {
  // Each call pushes the player 5 units along z, and the step comes before the frame 150 test, so
  // the walk continues on and after the frame that asks for the stage change.
  const u32 f = cue_frame(w);
  if (f == 1) set_speed(scene_slot(0), 64);
  // The fixed-point position is three 32-bit words in x, y, z order, which puts z 8 bytes in.
  const Ps1Address z = kPlayerRecordAddr + kPoseFx + 8;
  ps1_w32(z, static_cast<u32>(c_add(static_cast<i32>(ps1_r32(z)), 5 << 16)));
  // The whole part goes back to the 16-bit position so that both forms agree: z 0x00640000 (100)
  // steps to 0x00690000, and 105 is stored here.
  ps1_w16(kPlayerRecordAddr + kPose + 4, c_u16(c_sra(static_cast<i32>(ps1_r32(z)), 16)));
  if (f != 150) return;
  // Filled on frame 150 alone. Only the target area differs between the two callers; the stage
  // stays 6.
  StageChangeRequest& r = stage_change_request();
  r.mode = 1;
  r.target_stage = 6;
  r.target_area = area;
  r.place_flag = 0;
  r.fade_out = 10;
  r.fade_in = 255;
  // As a little-endian halfword, 256 clears byte 0x0A and puts 1 in byte 0x0B, two of the bytes
  // the script selection zeroes.
  ps1_w16(w + 0x0A, 256);
  // QUIRK: the row stays past frame 150; the chapter cut scene moves it on once the new area is entered.
}

}  // namespace

// Chooses the scene by flag 1577, which raid.h names kFlagTilesDown. The camera script and the
// script address at +0xA4 are a pair and must be switched together.
i32 St06_select_scene_script_by_flag_629(Ps1Address w) {
  Camera_init_scene_motion(0, 0, 0);
  if (flag(1577)) {
    ps1_w32(kSceneCameraScriptAddr, 0x8012411C);
    ps1_w32(w + 0xA4, 0x80124374);
    Sce_flag_select_in_group(737);
  } else {
    ps1_w32(kSceneCameraScriptAddr, 0x80123F74);
    ps1_w32(w + 0xA4, 0x801242C4);
  }
  // Clears the six bytes 0x0A to 0x0F for whichever script was chosen, so no progress from an
  // earlier run carries over.
  for (u32 b = 0x0A; b < 0x10; ++b) ps1_w8(w + b, 0);
  set_flag(1324);
  return 0;
}

i32 St06_cue_message_01_then_advance_script(Ps1Address w) {
  if (cue_frame(w) == 1) {
    message(1);
    pose_clip(53);
  }
  // There is no earliest frame as in message_cue: any call that finds window 0 closed moves the
  // row on. The message is therefore raised above this test.
  if (!window0_open()) next_row();
  return 0;
}

i32 St06_cue_message_02_then_advance_script(Ps1Address w) {
  if (cue_frame(w) == 1) {
    pose_clip(130);
    message(2);
  }
  if (!window0_open()) next_row();
  return 0;
}

i32 St06_cue_message_05_then_advance_script(Ps1Address w) {
  timed_message(w, 5);
  return 0;
}

i32 St06_cue_message_07_then_advance_script(Ps1Address w) {
  timed_message(w, 7);
  return 0;
}

// Does all its work on frame 30. The spawn has to precede the slot lookup, and the row moves on
// even if slot 0 turns out empty.
i32 St06_cue_spawn_and_face_actor_800_a(Ps1Address w) {
  if (cue_frame(w) != 30) return 0;
  Scene_spawn_record(kActorSpawn);
  if (const Ps1Address a = scene_slot(0)) {
    ps1_w8(a + kRecSubtype, 0);
    clip_on(a, 0);
    ps1_w16(a + kRecYaw, 2048);
  }
  next_row();
  return 0;
}

// The _b handlers forward to their _a twins, so a change to one of those alters both scenes.
i32 St06_cue_spawn_and_face_actor_800_b(Ps1Address w) { return St06_cue_spawn_and_face_actor_800_a(w); }

// Slot 0 moves at speed 320 from frame 1 to 91 and then waits in place. This row raises no message
// itself; it only waits for window 0 to be closed before cutting to the new placement.
i32 St06_cue_walk_actor_then_place_actor_and_player_a(Ps1Address w) {
  const u32 f = cue_frame(w);
  const Ps1Address a = scene_slot(0);
  if (f == 1) {
    set_speed(a, 320);
    clip_on(a, 2);
    set_mode(a, 2);
  }
  // Only the speed drops here; clip 2 stays selected until the placement below switches to clip 0.
  if (f == 91) set_speed(a, 0);
  if (f < 91 || window0_open()) return 0;
  // The yaws 1270 and 3318 differ by 2048, half of a 4096-unit turn, so player and actor face
  // opposite ways.
  pose(809, -769, 1176, 1270, 48);
  place_record(a, 718, -769, 1216, 3318);
  clip_on(a, 0);
  set_speed(a, 0);
  next_row();
  return 0;
}

i32 St06_cue_walk_actor_then_place_actor_and_player_b(Ps1Address w) {
  return St06_cue_walk_actor_then_place_actor_and_player_a(w);
}

i32 St06_step_message_06_actor_placement(Ps1Address w) {
  place_after_message(w, 8, 6);
  return 0;
}

i32 St06_step_message_0A_actor_placement(Ps1Address w) {
  // Message numbers are decimal in the code and hexadecimal in the handler names: 10 is message
  // 0A, and 55 further down is 37.
  place_after_message(w, 18, 10);
  return 0;
}

i32 St06_step_cue_message_then_advance_script(Ps1Address w) {
  message_cue(w, {31, 0, 8, 8, 51});
  return 0;
}

i32 St06_step_message_09_cue(Ps1Address w) {
  // Slot -1 gives the talking clip, 50, to the player instead of an actor.
  message_cue(w, {31, -1, 50, 9, 51});
  return 0;
}

i32 Stg_advance_player_entry1(Ps1Address w) {
  walk_to_area(w, 1);
  return 0;
}

i32 Stg_advance_player_entry4(Ps1Address w) {
  walk_to_area(w, 4);
  return 0;
}

// Sets the scene up on frame 0 and does nothing on later frames. It never calls next_row(), so the
// row's end is not decided here.
i32 St06_start_scene_place_player_and_spawn_4_a(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  pose(-78, -1, -81, 2048, 48);
  Scene_spawn_record(kActorSpawn);
  if (const Ps1Address a = scene_slot(0)) {
    ps1_w8(a + kRecSubtype, 0);
    place_record(a, 81, -1, -81, 2048);
    clip_on(a, 0);
    set_speed(a, 0);
  }
  // Spawned before slots 1 to 3 are read below; each lookup still allows for an empty slot.
  for (Ps1Address s : {kSpawnB, kSpawnC, kSpawnD}) Scene_spawn_record(s);
  for (u32 s : {1u, 2u}) {
    if (const Ps1Address r = scene_slot(s)) {
      ps1_w16(r + kRecYaw, 0);
      set_speed(r, 0);
    }
  }
  // Slot 3 is turned half a turn away from slots 1 and 2, which have yaw 0.
  if (const Ps1Address r = scene_slot(3)) {
    ps1_w16(r + kRecYaw, 2048);
    ps1_w32(r + kRecSpeed, 0);
  }
  return 0;
}

i32 St06_start_scene_place_player_and_spawn_4_b(Ps1Address w) { return St06_start_scene_place_player_and_spawn_4_a(w); }

i32 St06_step_linked_actors_state_2_cue_a(Ps1Address w) {
  const Ps1Address one = scene_slot(1);
  // Slot 1 leads: once its mode reads 1, slots 1 to 3 go to mode 2 together. That also changes
  // slot 1, so the test does not fire again unless its mode returns to 1. It runs on any frame,
  // apart from the frame 61 cut.
  if (one != 0 && ps1_r8(one + kRecMode) == 1)
    for (u32 s : {1u, 2u, 3u}) set_mode(scene_slot(s), 2);
  if (cue_frame(w) != 61) return 0;
  next_row();
  // Player and slot 0 stay hidden until a later row shows them again: the message 38 row for slot
  // 0, the 39 or 41 row for the player.
  hide_player();
  hide(scene_slot(0));
  return 0;
}

i32 St06_step_linked_actors_state_2_cue_b(Ps1Address w) { return St06_step_linked_actors_state_2_cue_a(w); }

i32 St06_step_message_37_actor_cue_a(Ps1Address w) {
  message_cue(w, {31, 1, 8, 55, 51});
  return 0;
}
i32 St06_step_message_37_actor_cue_b(Ps1Address w) { return St06_step_message_37_actor_cue_a(w); }

i32 St06_step_message_38_actor_cue_a(Ps1Address w) {
  if (cue_frame(w) == 1) show(scene_slot(0));
  message_cue(w, {16, 0, 8, 56, 32});
  return 0;
}
i32 St06_step_message_38_actor_cue_b(Ps1Address w) { return St06_step_message_38_actor_cue_a(w); }

i32 St06_step_message_39_actor_cue(Ps1Address w) {
  if (cue_frame(w) == 1) {
    show_player();
    // Leaving early costs nothing, since the message cue has no work before frame 16.
    return 0;
  }
  message_cue(w, {16, 2, 8, 57, 32});
  return 0;
}

i32 St06_step_message_41_cue(Ps1Address w) {
  if (cue_frame(w) == 1) {
    show_player();
    return 0;
  }
  message_cue(w, {16, 2, 8, 65, 32});
  return 0;
}

i32 St06_step_message_3A_actor_cue(Ps1Address w) {
  message_cue(w, {16, 1, 8, 58, 32});
  return 0;
}

i32 St06_step_message_3B_actor_cue(Ps1Address w) {
  message_cue(w, {16, 2, 8, 59, 32});
  return 0;
}

// Message 60: the player and the slot-0 actor turn 64 a frame against each
// other from frame 32 to 62.
i32 St06_step_message_3C_turn_cue_a(Ps1Address w) {
  const u32 f = cue_frame(w);
  const Ps1Address a = scene_slot(0);
  if (f == 16) sound(396);
  // The turning clips start one frame before the turn itself, together with the message and the
  // talking clip of slot 3.
  if (f == 31) {
    sound(397);
    clip_on(scene_slot(3), 8);
    message(60);
    clip_on(a, 1);
    pose_clip(12);
  }
  // Frames 32 to 62 make 31 steps of 64, so each yaw changes by 1984: a player at 2048 ends at
  // 4032.
  if (f >= 32 && f <= 62) {
    set_pose_yaw(pose_yaw() + 64);
    // Cutting the result to 16 bits lets the yaw wrap below zero: 0 - 64 is stored as 65472.
    if (a != 0) ps1_w16(a + kRecYaw, c_u16(h16(a + kRecYaw) - 64));
  }
  if (f == 63) {
    clip_on(a, 0);
    pose_clip(48);
  }
  // Frame 74 is the floor, leaving at least 11 frames after the switch to the standing clips at
  // 63.
  if (f >= 74 && !window0_open()) next_row();
  return 0;
}
i32 St06_step_message_3C_turn_cue_b(Ps1Address w) { return St06_step_message_3C_turn_cue_a(w); }

// Message 61: the slot-3 actor walks in and stands from frame 86, its
// standing clip restarted every frame until the window closes.
i32 St06_step_message_3D_actor_cue_a(Ps1Address w) {
  const u32 f = cue_frame(w);
  const Ps1Address r = scene_slot(3);
  if (f == 16) {
    clip_on(r, 1);
    set_speed(r, 60);
    message(61);
  }
  if (f >= 86) {
    clip_on(r, 0);
    set_speed(r, 0);
  }
  // The stop above runs earlier in the same call, so slot 3 has speed 0 whenever the row moves on.
  if (f >= 87 && !window0_open()) next_row();
  return 0;
}
i32 St06_step_message_3D_actor_cue_b(Ps1Address w) { return St06_step_message_3D_actor_cue_a(w); }

i32 St06_step_message_3E_actor_cue_a(Ps1Address w) {
  message_cue(w, {16, 2, 8, 62, 32});
  return 0;
}
i32 St06_step_message_3E_actor_cue_b(Ps1Address w) { return St06_step_message_3E_actor_cue_a(w); }

i32 St06_step_message_3F_actor_cue_a(Ps1Address w) {
  // The player is hidden once, in the call that moves the row on, and so remains visible for the
  // whole message.
  if (message_cue(w, {16, 1, 8, 63, 32})) hide_player();
  return 0;
}
i32 St06_step_message_3F_actor_cue_b(Ps1Address w) { return St06_step_message_3F_actor_cue_a(w); }

i32 St06_step_message_40_actor_cue_a(Ps1Address w) {
  message_cue(w, {16, 2, 8, 64, 32});
  return 0;
}
i32 St06_step_message_40_actor_cue_b(Ps1Address w) { return St06_step_message_40_actor_cue_a(w); }

i32 St06_cue_actor_text_wait_window(Ps1Address w) {
  message_cue(w, {16, 1, 8, 66, 32});
  return 0;
}

i32 St06_cue_message_43_then_advance_script(Ps1Address w) {
  message_cue(w, {16, 2, 8, 67, 32});
  return 0;
}

// Moves the script on at its first call, whatever the frame or window state.
i32 St06_advance_scene_script_record_5C14(Ps1Address) {
  next_row();
  return 0;
}

// Rows that run for their duration.
i32 St06_step_message_scene_a_cue_00_idle(Ps1Address) { return 0; }
i32 St06_step_message_scene_a_cue_03_group_01_idle(Ps1Address) { return 0; }
i32 St06_step_shared_message_scene_cue_idle(Ps1Address) { return 0; }
i32 St06_step_message_scene_b_cue_00_group_0A_idle(Ps1Address) { return 0; }
i32 St06_step_message_scene_b_cue_05_group_0B_idle(Ps1Address) { return 0; }
i32 func_801054A0(Ps1Address) { return 0; }
i32 func_80105C34(Ps1Address) { return 0; }

}  // namespace st06

// Forwarding _b handlers are bound separately from their _a twins, so each needs to remain a
// function of its own.
PC_R4_OVL(st06, St06_select_scene_script_by_flag_629, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_message_01_then_advance_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_message_02_then_advance_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_message_05_then_advance_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_message_07_then_advance_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_spawn_and_face_actor_800_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_spawn_and_face_actor_800_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_walk_actor_then_place_actor_and_player_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_walk_actor_then_place_actor_and_player_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_06_actor_placement, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_0A_actor_placement, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_cue_message_then_advance_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_09_cue, PLACEHOLDER)
PC_R4_OVL(st06, Stg_advance_player_entry1, PLACEHOLDER)
PC_R4_OVL(st06, Stg_advance_player_entry4, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_scene_place_player_and_spawn_4_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_scene_place_player_and_spawn_4_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_linked_actors_state_2_cue_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_linked_actors_state_2_cue_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_37_actor_cue_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_37_actor_cue_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_38_actor_cue_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_38_actor_cue_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_39_actor_cue, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_41_cue, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_3A_actor_cue, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_3B_actor_cue, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_3C_turn_cue_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_3C_turn_cue_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_3D_actor_cue_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_3D_actor_cue_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_3E_actor_cue_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_3E_actor_cue_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_3F_actor_cue_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_3F_actor_cue_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_40_actor_cue_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_40_actor_cue_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_actor_text_wait_window, PLACEHOLDER)
PC_R4_OVL(st06, St06_cue_message_43_then_advance_script, PLACEHOLDER)
PC_R4_OVL(st06, St06_advance_scene_script_record_5C14, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_scene_a_cue_00_idle, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_scene_a_cue_03_group_01_idle, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_shared_message_scene_cue_idle, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_scene_b_cue_00_group_0A_idle, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_message_scene_b_cue_05_group_0B_idle, PLACEHOLDER)
PC_R4_OVL(st06, func_801054A0, 0x801054A0)
PC_R4_OVL(st06, func_80105C34, 0x80105C34)
