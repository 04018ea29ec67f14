// Stage overlay 0x05: downtown's raid scenes: the scene routine that runs a
// step routine and eight scene slots each frame, the step routines of scene
// 12 and of the two attack scenes, and the slot routines that move their
// actors, the player and the story by story flags.
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

// Plays the raid scenes as one step routine plus several slot routines per frame, all advancing by
// step numbers. They work together through story flags: one routine sets a flag when its message
// or movement ends, and the routine waiting for it clears the flag and goes on. The step routine
// waits for the player to be free, spawns the actors, starts the slots and ends the scene; the
// slots move the actors and the player. A skip request jumps to the closing step, which still does
// the spawning and clean-up the story needs.
constexpr Ps1Address kStepRoutines = 0x8012F458;
constexpr u32 kStep = 0x06, kCountdown = 0x0C;
constexpr u32 kSlotStep = 2, kSlotTimer = 8;
constexpr Ps1Address kPlayer = kPlayerRecordAddr;

u8 step_of(Ps1Address scene) { return ps1_r8(scene + kStep); }
void set_step(Ps1Address scene, u8 s) { ps1_w8(scene + kStep, s); }
i32 countdown(Ps1Address scene) { return ps1_load<i32>(scene + kCountdown); }
void set_countdown(Ps1Address scene, i32 v) { ps1_store<i32>(scene + kCountdown, v); }
// Gives the value after counting. A start of 30 reaches 0 on the 30th call and turns negative on
// the 31st, so the callers' two kinds of test differ by a frame.
i32 count_down(Ps1Address scene) {
  const i32 v = c_sub(countdown(scene), 1);
  set_countdown(scene, v);
  return v;
}
bool sub_state_is_2() { return ps1_r8(kGameStateBlockAddr + 1) == 2; }
void message(i32 n) { func_80053A08(0, n); }

void run_cue(Ps1Address scene) {
  const Ps1Address cursor = ps1_r32(scene + 0xA4);
  // A first byte of 0xFF ends the cue list; otherwise the handler's address lies 4 bytes into the
  // entry.
  if (ps1_r8(cursor) != 0xFF) stg::call({cursor + 4, 0}, 0, scene, "cue handler");
}

void skip_actions() {
  Moji_work_stop_all();
  Player_clear_request();
  Cd_enqueue_2(0, 1, 0);
  Sound_key_off_voices_15_to_23();
}

// Fills slots 0 to 3 with consecutive entries: a first entry of 4 gives entries 4 to 7.
void start_slots(u32 first_entry) {
  for (u32 k = 0; k < 4; ++k) Stg_scene_slot_start(k, first_entry + k);
}

// Clears the flag as it answers, so one signal moves one routine by one step. If two routines wait
// for the same flag, the one that runs first gets it.
bool take_flag(u32 f) {
  if (!Sce_flag_test(f)) return false;
  Sce_flag_clear(f);
  return true;
}

// Slot routines' own words.
u8 slot_step(Ps1Address slot) { return ps1_r8(slot + kSlotStep); }
void set_slot_step(Ps1Address slot, u8 s) { ps1_w8(slot + kSlotStep, s); }
void next_slot_step(Ps1Address slot) { set_slot_step(slot, c_u8(slot_step(slot) + 1)); }
void set_timer(Ps1Address slot, u16 t) { ps1_w16(slot + kSlotTimer, t); }
// Counts the timer down; true on the frame it reaches 0.
bool timer_out(Ps1Address slot) {
  // A timer of 12 runs out on the 12th call. One already at 0 wraps to 65535, so it has to be set
  // before the step that counts it.
  const u16 t = c_u16(ps1_r16(slot + kSlotTimer) - 1);
  ps1_w16(slot + kSlotTimer, t);
  return t == 0;
}
// Counts the timer down and gives what it reads then.
u16 tick(Ps1Address slot) {
  timer_out(slot);
  return ps1_r16(slot + kSlotTimer);
}

// A byte-wise word at an odd offset of a record (state and parameter bytes
// written together).
void store_word(Ps1Address rec, u32 off, u32 v) {
  // Low byte first: 0x20000002 stored at 0x09 puts 2 in byte 0x09 and 0x20 in byte 0x0C.
  for (u32 i = 0; i < 4; ++i) ps1_w8(rec + off + i, c_u8(v >> (8 * i)));
}

// A record named by a slot-table entry.
// MENDED: 0 when the list left the slot empty (its spawn found the pool
// full): the record's part of a step is skipped, the step still goes on; the
// console wrote into low memory.
Ps1Address actor(u32 slot) { return slot_record(slot); }
void set_parameter_bit(Ps1Address rec, u8 bit, bool on) {
  if (rec == 0) return;
  ps1_w8(rec + 0x0F, on ? ps1_r8(rec + 0x0F) | bit : ps1_r8(rec + 0x0F) & ~bit);
}

void player_clip(u8 c) { ps1_w8(kPlayer + 0x448, c); }
void move_pose(i32 d) { Player_move_saved_position(kPlayer, d, 0, 0); }
void pose_yaw_add(i32 d) { ps1_store<i16>(kPlayer + 0x442, c_s16(c_angle(ps1_load<i16>(kPlayer + 0x442) + d))); }

}  // namespace

// The step routine runs before the slots, so a flag it sets can be answered in the same frame. A
// flag set by one slot reaches higher slots in that frame and lower ones in the next.
i32 St05_run_scene_0E_with_slots(Ps1Address scene) {
  stg::call({kStepRoutines, 0}, ps1_r8(scene + 4), scene, "raid step routine table");
  for (u32 k = 0; k < kSceneSlotCount; ++k) {
    const Ps1Address slot = kSceneSlots.slots + sizeof(SceneSlot) * k;
    if (ps1_r8(slot) & 1) stg::call({slot + 4, 0}, 0, slot, "scene slot routine");
  }
  // Cleared after the slots have run, so these four signals last no longer than the frame in which
  // the slots could see them.
  for (u32 f = 1561; f <= 1564; ++f) Sce_flag_clear(f);
  return 0;
}

i32 St05_run_scene_0C_with_slots(Ps1Address scene) { return St05_run_scene_0E_with_slots(scene); }

// Alternates messages with short waits. Flags 1542 to 1545 each belong to one of the
// St05_step_flag routines, so setting them together moves the four actors at once.
i32 Stg_step_title_controller_scene(Ps1Address scene) {
  auto& w = ps1_rec<SceneWork>(scene);
  switch (step_of(scene)) {
    case 0:
      // Returns ahead of the cue and skip handling, because the cursor is not set until this wait
      // is over.
      if (func_80042238(kPlayer) != 1) return 0;
      Sound_request_mix_fade(16);
      Scene_reset_script_counters();
      Camera_init_scene_motion(0, 0, 0);
      ps1_w32(kSceneCameraScriptAddr, 0x80130194);
      w.cursor = 0x80130184;
      ps1_store<i16>(kCdVolumeLevel, 100);
      [[fallthrough]];
    case 1:
      place_player(5654, -1, -1408, 1172, 48);
      Stg_spawn_list_by_index(0);
      Stg_scene_slots_reset();
      start_slots(0);
      // Removes old signals, which would otherwise move the new actors on their first frame.
      for (u32 f = 1542; f <= 1545; ++f) Sce_flag_clear(f);
      set_countdown(scene, 30);
      set_step(scene, 2);
      break;
    case 2:
      if (!sub_state_is_2()) break;
      set_step(scene, 3);
      [[fallthrough]];
    case 3:
      if (count_down(scene) >= 0) break;
      set_flag(1542);
      message(15);
      set_step(scene, 4);
      break;
    case 4:
      if (window0_open()) break;
      set_countdown(scene, 7);
      set_step(scene, 5);
      message(16);
      for (u32 f = 1542; f <= 1545; ++f) set_flag(f);
      break;
    case 5:
      if (count_down(scene) < 0) set_step(scene, 6);
      break;
    case 6:
      if (window0_open()) break;
      set_countdown(scene, 70);
      set_step(scene, 7);
      for (u32 f = 1543; f <= 1545; ++f) set_flag(f);
      break;
    case 7:
      if (count_down(scene) != 0) break;
      set_step(scene, 8);
      message(17);
      break;
    case 8:
      if (window0_open()) break;
      set_step(scene, 9);
      message(18);
      set_flag(1542);
      // Also ends the waiting step in St05_step_flag_608, in case its timer is still running.
      set_flag(1550);
      break;
    case 9:
      if (window0_open()) break;
      set_countdown(scene, 136);
      set_step(scene, 10);
      break;
    case 10:
      // The countdown moves only while no mix fade is pending, since the first test cuts off the
      // second. Clearing the active byte below ends the scene, so the step number is left at 10.
      if (mix_fade_pending() || count_down(scene) >= 0) break;
      for (u32 k = 0; k < 4; ++k) Stg_scene_slot_stop(k);
      func_80042314(kPlayer);
      w.active = 0;
      ps1_w8(kCameraModeByte, 1);
      Stg_run_queued_obj_handlers();
      Stg_spawn_list_by_index(1);
      set_flag(5);
      Sound_request_mix_fade(32);
      ps1_store<i16>(kCdVolumeLevel, 127);
      break;
    default: break;
  }
  const u8 s = step_of(scene);
  if (s >= 1 && s <= 9) run_cue(scene);
  if (s >= 3 && Scene_check_skip_request() == 1) {
    skip_actions();
    set_step(scene, 10);
    // With 0 here the next count gives -1, which passes the closing step's test as soon as no fade
    // is pending.
    set_countdown(scene, 0);
    Stg_scene_slots_reset();
  }
  return 0;
}

// Runs two scenes in a row: the dialogue with spawn list 3 and then, when flag 1551 comes, the
// landing with spawn list 4. The second 1551 leads to the closing steps.
i32 Stg_step_title_continue(Ps1Address scene) {
  auto& w = ps1_rec<SceneWork>(scene);
  switch (step_of(scene)) {
    case 0:
      if (func_80042238(kPlayer) != 1) return 0;
      Scene_reset_script_counters();
      Camera_init_scene_motion(0, 0, 0);
      ps1_w32(kSceneCameraScriptAddr, 0x801302AC);
      w.cursor = 0x80130224;
      Stg_spawn_list_by_index(3);
      Stg_scene_slots_reset();
      start_slots(4);
      set_step(scene, 1);
      break;
    case 1:
      if (!sub_state_is_2()) break;
      set_step(scene, 2);
      // Starts the dialogue: flag 1548 is the one the second dialogue actor waits for, and the
      // others follow from its reply.
      set_flag(1548);
      break;
    case 2:
      if (!Sce_flag_test(1551)) break;
      Sound_queue_command(3, 0, 0);
      Stg_scene_slot_start(0, 8);
      // The dialogue slot that sets 1551 repeats it each frame. It has to be gone when the flag is
      // cleared, or step 4 would take the leftover signal and end the landing at once.
      for (u32 k = 1; k < 4; ++k) Stg_scene_slot_stop(k);
      Sce_flag_clear(1551);
      Stg_run_queued_obj_handlers();
      Stg_spawn_list_by_index(4);
      set_step(scene, 3);
      func_8001F158();
      break;
    case 3:
      // Waits for the cue list to reach the entry whose second byte is 9, then lets the first
      // actor be set down.
      if (ps1_r8(w.cursor + 1) != 9) break;
      set_flag(1543);
      set_step(scene, 4);
      break;
    case 4:
      if (!take_flag(1551)) break;
      set_countdown(scene, 30);
      set_step(scene, 5);
      break;
    case 5:
      if (count_down(scene) != 0) break;
      set_step(scene, 6);
      ps1_w8(kCameraModeByte, 1);
      // These are the three carrier entries the deploy routines signal.
      for (i32 k = 3; k <= 5; ++k) Stg_run_queued_obj_slot_b(k);
      Stg_run_queued_obj_handlers();
      write_player_pose(1016, -1, 7587, 2048, 0);
      Stg_scene_slots_reset();
      break;
    case 6:
      // The new list waits one frame after the old handlers were run and the slots reset.
      Stg_spawn_list_by_index(5);
      set_step(scene, 7);
      break;
    case 7:
      message(4);
      w.active = 0;
      func_80042314(kPlayer);
      set_flag(9);
      break;
    default: break;
  }
  const u8 s = step_of(scene);
  if (s >= 1 && s <= 4) run_cue(scene);
  if (s >= 2 && s <= 4 && Scene_check_skip_request() == 1) {
    Sce_flag_clear(1551);
    skip_actions();
    set_step(scene, 5);
    // Set to 1 and not 0, because step 5 waits for exactly 0: the next count gives 0, while a
    // start of 0 would pass to -1 and miss it.
    set_countdown(scene, 1);
  }
  return 0;
}

i32 Stg_step_attack_item_scene(Ps1Address scene) {
  switch (step_of(scene)) {
    case 0:
      if (func_80042238(kPlayer) != 1) return 0;
      Scene_reset_script_counters();
      [[fallthrough]];
    case 1:
      // Copies the player's live position, fixed-point position and angles into the saved pose, so
      // the scene clip begins where the player stands.
      for (u32 i = 0; i < 3; ++i) {
        ps1_w16(kPlayer + 0x438 + 2 * i, ps1_r16(kPlayer + 0x14 + 2 * i));
        ps1_w32(kPlayer + 0x428 + 4 * i, ps1_r32(kPlayer + 0x1C + 4 * i));
        ps1_w16(kPlayer + 0x440 + 2 * i, ps1_r16(kPlayer + 0x54 + 2 * i));
      }
      ps1_w16(kPlayer + 8, 0x103);
      ps1_w8(kPlayer + 0xBD, ps1_r8(kPlayer + 0xBD) | 0x10);
      player_clip(53);
      Sce_flag_clear(1546);
      set_step(scene, 2);
      set_countdown(scene, 45);
      Hud_rows_clear();
      message(40);
      break;
    case 2:
      if ((ps1_r32(kTextStatusWord) & TextStatus::kAnyOpen) == 0) set_step(scene, 3);
      break;
    case 3:
      func_80042314(kPlayer);
      ps1_rec<SceneWork>(scene).active = 0;
      set_flag(1568);
      set_flag(1325);
      break;
    default: break;
  }
  return 0;
}

// Scene 12's slot routines (the scene `Marisk`'s talk point starts).
i32 St05_step_flag_606(Ps1Address slot) {
  static constexpr u8 kStates[4] = {1, 0, 2, 3};
  const u8 s = slot_step(slot);
  if (s < 4 && take_flag(1542)) {
    set_slot_state(0, kStates[s]);
    next_slot_step(slot);
  }
  return 0;
}

// The first two signals both ask for state 1 and the third for state 2. From then on it waits for
// 1562, runs the queued handler, stops its own slot and reports with 1565.
i32 St05_step_flag_607(Ps1Address slot) {
  switch (slot_step(slot)) {
    case 0:
    case 1:
      if (take_flag(1543)) {
        set_slot_state(1, 1);
        next_slot_step(slot);
      }
      break;
    case 2:
      if (take_flag(1543)) {
        set_slot_state(1, 2);
        set_slot_step(slot, 3);
      }
      break;
    case 3:
      if (!Sce_flag_test(1562)) break;
      Stg_run_queued_obj_slot_b(1);
      Stg_scene_slot_stop(1);
      set_flag(1565);
      break;
    default: break;
  }
  return 0;
}

// The third signal is answered after 60 frames with state 2, followed by a wait of up to 240
// frames.
i32 St05_step_flag_608(Ps1Address slot) {
  switch (slot_step(slot)) {
    case 0:
    case 1:
      if (take_flag(1544)) {
        set_slot_state(2, 1);
        next_slot_step(slot);
      }
      break;
    case 2:
      if (take_flag(1544)) {
        set_timer(slot, 60);
        set_slot_step(slot, 3);
      }
      break;
    case 3:
      if (!timer_out(slot)) break;
      set_slot_state(2, 2);
      set_timer(slot, 240);
      set_slot_step(slot, 4);
      break;
    case 4:
      // Flag 1550 ends the wait and leaves the actor in state 2; if the timer runs out first, the
      // actor changes to state 3. Either way 1563 is awaited next.
      if (Sce_flag_test(1550)) {
        set_slot_step(slot, 5);
      } else if (timer_out(slot)) {
        set_slot_state(2, 3);
        set_slot_step(slot, 5);
      }
      break;
    case 5:
      if (!Sce_flag_test(1563)) break;
      set_slot_state(2, 0);
      set_slot_step(slot, 6);
      break;
    default: break;
  }
  return 0;
}

i32 St05_step_flag_609(Ps1Address slot) {
  const u8 s = slot_step(slot);
  switch (s) {
    case 0:
    case 1:
      if (take_flag(1545)) {
        set_slot_state(3, 1);
        next_slot_step(slot);
      }
      return 0;
    case 2:
      if (take_flag(1545)) {
        set_timer(slot, 30);
        set_slot_step(slot, 3);
      }
      return 0;
    case 3:
      if (timer_out(slot)) {
        set_slot_state(3, 2);
        set_slot_step(slot, 4);
      }
      break;
    case 4: break;
    default: return 0;
  }
  // Reached from steps 3 and 4, so the closing signal is answered even if the 30-frame delay has
  // not run out yet.
  if (Sce_flag_test(1564)) {
    Stg_run_queued_obj_slot_b(3);
    Stg_scene_slot_stop(3);
    set_flag(1566);
  }
  return 0;
}

// The first attack scene's slot routines.
i32 Stg_step_raid_intro_player(Ps1Address slot) {
  const u8 s = slot_step(slot);
  // While a dialogue step waits for its message the player talks.
  if ((s == 4 || s == 7 || s == 9 || s == 11) && (ps1_r32(kTextStatusWord) & TextStatus::kPageEnded)) player_clip(50);
  switch (s) {
    case 0:
      set_slot_step(slot, 1);
      [[fallthrough]];
    case 1:
      place_player(5634, -1, -1599, 2048, 48);
      set_slot_step(slot, 2);
      break;
    // Both steps start a 12-frame movement: from step 2 the player walks forward, from step 12 the
    // player turns round.
    case 2:
    case 12:
      if (!take_flag(1546)) break;
      player_clip(s == 2 ? 12 : 13);
      set_timer(slot, 12);
      next_slot_step(slot);
      break;
    case 3:
      // Moves before testing the timer, so the walk takes twelve moves of 80.
      move_pose(80);
      if (!timer_out(slot)) break;
      player_clip(48);
      message(8);
      next_slot_step(slot);
      break;
    case 4:
      if (window0_open() || (ps1_r8(kPlayer + 0xA7) & 0x80) == 0) break;
      func_8001F158();
      next_slot_step(slot);
      break;
    case 5:
      // Sets a new spot in fixed point and converts it to the whole-unit copy, so the two forms
      // agree.
      ps1_store<i32>(kPlayer + 0x428, c_sll(5634, 16));
      ps1_store<i32>(kPlayer + 0x42C, c_sll(-1, 16));
      ps1_store<i32>(kPlayer + 0x430, c_sll(-1439, 16));
      func_80030150(kPlayer + 0x428, kPlayer + 0x438);
      ps1_store<i16>(kPlayer + 0x442, 1744);
      set_flag(1547);
      set_flag(1549);
      next_slot_step(slot);
      break;
    case 6:
    case 8:
    case 10:
      if (!take_flag(1546)) break;
      message(s == 6 ? 11 : s == 8 ? 13 : 23);
      next_slot_step(slot);
      break;
    case 7:
    case 9:
    case 11:
      if (window0_open()) break;
      set_flag(s == 7 ? 1548 : 1547);
      next_slot_step(slot);
      break;
    case 13:
      // Twelve turns of -48 take the yaw from 1744 to 1168.
      pose_yaw_add(-48);
      if (!timer_out(slot)) break;
      set_flag(1547);
      player_clip(1);
      set_timer(slot, 108);
      set_flag(1548);
      set_flag(1549);
      // Falls through on purpose: the run's first move and first timer count happen in this same
      // frame.
      set_slot_step(slot, 14);
      [[fallthrough]];
    case 14:
      if (timer_out(slot)) {
        set_slot_step(slot, 15);
        set_timer(slot, 89);
        // One turn of 10 here and 88 more in step 15 bring the yaw from 1168 to 2058, while the
        // player keeps moving.
        pose_yaw_add(10);
      }
      move_pose(512);
      break;
    case 15:
      if (timer_out(slot)) {
        set_slot_step(slot, 16);
        break;
      }
      pose_yaw_add(10);
      move_pose(512);
      break;
    default: break;
  }
  return 0;
}

// Waits for 1547, speaks, and passes the turn on when the message window closes. A return holds
// the step; a break reaches the common advance at the end.
i32 Stg_step_raid_dialogue_actor_1(Ps1Address slot) {
  const Ps1Address a = actor(0);
  auto state = [](u8 n) { set_slot_state(0, n); };
  switch (slot_step(slot)) {
    case 0:
      if (!take_flag(1547)) return 0;
      state(1);
      message(6);
      break;
    case 1:
      if (window0_open()) return 0;
      state(0);
      func_8001F158();
      set_flag(1548);
      set_flag(1549);
      break;
    case 2:
      if (!take_flag(1547)) return 0;
      if (a != 0) ps1_store<i16>(a + 0x56, 3592);
      break;
    case 3:
      if (!take_flag(1547)) return 0;
      state(4);
      message(22);
      break;
    case 4:
      if (window0_open()) return 0;
      state(0);
      set_flag(1546);
      break;
    case 5:
      if (!take_flag(1547)) return 0;
      state(2);
      // Clears both before message 24 starts, so that an earlier 1567 cannot let step 6 through.
      Sce_flag_clear(1561);
      Sce_flag_clear(1567);
      message(24);
      break;
    case 6:
      // The window is tested first, so 1567 is taken only after the message has closed.
      if (window0_open() || !take_flag(1567)) return 0;
      state(3);
      message(25);
      break;
    case 7:
      if (window0_open()) return 0;
      set_flag(1546);
      set_flag(1548);
      break;
    case 8:
      // Tested without clearing: this is the last step that acts, so the flag is not needed for
      // another answer.
      if (!Sce_flag_test(1547)) return 0;
      state(5);
      break;
    default: return 0;
  }
  next_slot_step(slot);
  return 0;
}

i32 Stg_step_raid_dialogue_actor_2(Ps1Address slot) {
  const Ps1Address a = actor(1);
  // Writes the actor's state and parameter bytes together. With no record it does nothing, and the
  // dialogue goes on without the gesture.
  auto talk = [a](bool marker, u32 word, u8 d) {
    if (a == 0) return;
    set_parameter_bit(a, 0x02, marker);
    store_word(a, 0x09, word);
    ps1_w8(a + 0x0D, d);
  };
  switch (slot_step(slot)) {
    // Uses up one frame before the routine starts to listen for 1548.
    case 0: break;
    case 1:
      if (!take_flag(1548)) return 0;
      set_slot_state(1, 1);
      message(7);
      break;
    case 2:
      if (window0_open()) return 0;
      set_slot_state(1, 0);
      set_flag(1547);
      break;
    case 3:
      if (!take_flag(1548)) return 0;
      talk(false, 0x20000002, 0);
      break;
    case 4:
      if (!take_flag(1548)) return 0;
      talk(true, 2, 8);
      message(12);
      break;
    case 5:
      if (window0_open()) return 0;
      set_slot_state(1, 0);
      set_flag(1546);
      break;
    case 6:
      if (!take_flag(1548)) return 0;
      talk(true, 0x20000002, 0);
      message(14);
      break;
    case 7:
      if (window0_open()) return 0;
      talk(false, 0x20000002, 0);
      // Lets the third actor speak the closing message.
      set_flag(1565);
      break;
    default: return 0;
  }
  next_slot_step(slot);
  return 0;
}

i32 Stg_step_raid_dialogue_actor_3(Ps1Address slot) {
  const Ps1Address a = actor(2);
  // Fills the same bytes as the second actor's version: 2 at 0x09, then 0x200000 puts 0x20 in byte
  // 0x0C, or 0x8000000 puts 8 in byte 0x0D.
  auto talk = [a](bool marker, u32 word) {
    if (a == 0) return;
    set_parameter_bit(a, 0x02, marker);
    ps1_w8(a + 9, 2);
    store_word(a, 0x0A, word);
  };
  // Clears bytes 0x09 to 0x0B and leaves the parameters at 0x0C and 0x0D as they were.
  auto rest = [a]() {
    if (a == 0) return;
    ps1_w8(a + 9, 0);
    ps1_w16(a + 0x0A, 0);
  };
  switch (slot_step(slot)) {
    case 0:
      if (!take_flag(1549)) return 0;
      talk(true, 0x200000);
      Sce_flag_clear(1561);
      break;
    case 1: message(9); break;
    case 2:
    case 4:
      if (window0_open()) return 0;
      rest();
      set_flag(1546);
      break;
    case 3:
      if (!take_flag(1549)) return 0;
      talk(true, 0x8000000);
      message(10);
      break;
    case 5:
      // Leaves 1549 set and removes 1548, which the player's turn has set once more.
      if (!Sce_flag_test(1549)) return 0;
      talk(false, 0x200000);
      Sce_flag_clear(1548);
      break;
    case 6:
      if (window0_open() || !take_flag(1565)) return 0;
      talk(true, 0x200000);
      message(15);
      break;
    case 7:
      // The step stays 7: this repeats every frame until the slot is stopped.
      if (window0_open()) return 0;
      rest();
      // Tells the step routine that the dialogue is over.
      set_flag(1551);
      return 0;
    default: return 0;
  }
  next_slot_step(slot);
  return 0;
}

// Moves the player by one timer read at set values. After a wait of 160 frames, 35 long moves
// bring the player in, a pause follows, and 69 short moves end the walk.
i32 Stg_step_raid_player_approach(Ps1Address slot) {
  switch (slot_step(slot)) {
    case 0:
      ps1_store<i32>(kPlayer + 0x428, c_sll(1016, 16));
      ps1_store<i32>(kPlayer + 0x42C, c_sll(-1, 16));
      ps1_store<i32>(kPlayer + 0x430, c_sll(6122, 16));
      player_clip(1);
      ps1_store<i16>(kPlayer + 0x442, 2048);
      set_timer(slot, 160);
      set_slot_step(slot, 1);
      break;
    case 1:
      if (!timer_out(slot)) break;
      set_slot_step(slot, 2);
      set_timer(slot, 160);
      break;
    case 2:
      // Counts from 160: readings 159 to 125 move the player, and 124 stops the run. Falling
      // through then counts a second time in the same frame.
      if (tick(slot) != 124) {
        move_pose(512);
        break;
      }
      set_slot_step(slot, 3);
      player_clip(48);
      [[fallthrough]];
    case 3:
      if (tick(slot) != 100) break;
      set_slot_step(slot, 4);
      player_clip(12);
      [[fallthrough]];
    case 4:
      // Readings 99 to 31 move the player by 80 each; at 30 the first deploy routine is started in
      // slot 1.
      if (tick(slot) != 30) {
        move_pose(80);
        break;
      }
      set_slot_step(slot, 5);
      Stg_scene_slot_start(1, 9);
      player_clip(48);
      break;
    default: break;
  }
  return 0;
}

namespace {

// Sets the record of `actor_slot` down from the carrier of `carrier_slot`,
// facing the player.
void set_down(u32 actor_slot, u32 carrier_slot) {
  const Ps1Address a = actor(actor_slot), c = actor(carrier_slot);
  if (a == 0 || c == 0) return;
  ps1_w8(a + 0x0A, 1);
  for (u32 i = 0; i < 8; i += 4) ps1_w32(a + 0x14 + i, ps1_r32(c + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(a + 0x1C + i, ps1_r32(c + 0x1C + i));
  // Puts the actor 396 units above the carrier's position, so -1000 becomes -1396, and rebuilds
  // the fixed-point y to match the whole units.
  const i16 y = c_s16(ps1_load<i16>(a + 0x16) - 396);
  ps1_store<i16>(a + 0x16, y);
  ps1_store<i32>(a + 0x20, c_sll(y, 16));
  // Taken after the copy, since the bearing has to start from the new position.
  ps1_store<i16>(a + 0x56, c_s16(Bearing_between_svec(a + 0x14, kPlayer + 0x14)));
}

// Sets the bit and never clears it here. The deploy routines send 0x08 first, and 0x10 both before
// the set-down and at departure.
void signal(u32 carrier_slot, u8 bit) { set_parameter_bit(actor(carrier_slot), bit, true); }

void send_off(u32 actor_slot) {
  if (const Ps1Address a = actor(actor_slot)) ps1_w8(a + 0x0A, 4);
}

}  // namespace

// Three such routines run as a relay in slots 1 to 3. Each starts the next one's slot, sets its
// actor down when its own flag comes (1543, 1544 or 1545), and sets the next flag after its
// message.
i32 Stg_step_raid_deploy_actor_1(Ps1Address slot) {
  switch (slot_step(slot)) {
    case 0:
      signal(5, 0x08);
      set_timer(slot, 35);
      break;
    case 1:
      if (!timer_out(slot)) return 0;
      func_8001F158();
      Stg_scene_slot_start(2, 10);
      break;
    case 2:
      if (!take_flag(1543)) return 0;
      signal(5, 0x10);
      set_timer(slot, 16);
      break;
    case 3:
      if (!timer_out(slot)) return 0;
      set_down(0, 5);
      set_timer(slot, 16);
      break;
    case 4:
      if (!timer_out(slot)) return 0;
      message(0);
      break;
    case 5:
      if (window0_open()) return 0;
      func_8001F158();
      set_flag(1544);
      break;
    case 6:
      // The departure signal. It is tested and left set, and since the slot stops itself here no
      // further step is needed.
      if (!Sce_flag_test(1543)) return 0;
      send_off(0);
      Stg_scene_slot_stop(1);
      signal(5, 0x10);
      return 0;
    default: return 0;
  }
  next_slot_step(slot);
  return 0;
}

// As for the first actor, with carrier entry 3 and delays of 14 and 20 frames before the third
// slot is started.
i32 Stg_step_raid_deploy_actor_2(Ps1Address slot) {
  switch (slot_step(slot)) {
    case 0: set_timer(slot, 14); break;
    case 1:
      if (!timer_out(slot)) return 0;
      signal(3, 0x08);
      set_timer(slot, 20);
      break;
    case 2:
      if (!timer_out(slot)) return 0;
      func_8001F158();
      Stg_scene_slot_start(3, 11);
      break;
    case 3:
      if (!take_flag(1544)) return 0;
      signal(3, 0x10);
      set_timer(slot, 16);
      break;
    case 4:
      if (!timer_out(slot)) return 0;
      set_down(1, 3);
      set_timer(slot, 16);
      break;
    case 5:
      if (!timer_out(slot)) return 0;
      message(1);
      break;
    case 6:
      if (window0_open()) return 0;
      func_8001F158();
      set_flag(1545);
      break;
    case 7:
      if (!Sce_flag_test(1544)) return 0;
      // Departures are staggered from one shared signal: the first actor leaves at once, the
      // second after 10 frames and the third after 15.
      set_timer(slot, 10);
      break;
    case 8:
      if (!timer_out(slot)) return 0;
      send_off(1);
      signal(3, 0x10);
      Stg_scene_slot_stop(2);
      break;
    default: return 0;
  }
  next_slot_step(slot);
  return 0;
}

// Closes the relay: after its two messages it sets the three flags together, and each routine
// takes its own as the sign to leave.
i32 Stg_step_raid_deploy_actor_3(Ps1Address slot) {
  switch (slot_step(slot)) {
    case 0: signal(4, 0x08); break;
    case 1:
      if (!take_flag(1545)) return 0;
      signal(4, 0x10);
      set_timer(slot, 16);
      break;
    case 2:
      if (!timer_out(slot)) return 0;
      set_down(2, 4);
      set_timer(slot, 16);
      break;
    case 3:
      if (!timer_out(slot)) return 0;
      message(2);
      break;
    case 4:
      if (window0_open()) return 0;
      func_8001F158();
      message(3);
      break;
    case 5:
      if (window0_open()) return 0;
      // Set in step 5 and first tested by this routine in step 6, so its own departure starts a
      // frame later, like that of the lower slots.
      set_flag(1543);
      set_flag(1544);
      set_flag(1545);
      break;
    case 6:
      if (!Sce_flag_test(1545)) return 0;
      set_timer(slot, 15);
      break;
    case 7:
      if (!timer_out(slot)) return 0;
      send_off(2);
      signal(4, 0x10);
      Stg_scene_slot_stop(3);
      // The last actor is on its way, so Stg_step_title_continue can start its closing countdown.
      set_flag(1551);
      break;
    default: return 0;
  }
  next_slot_step(slot);
  return 0;
}

}  // namespace st05

PC_R4_OVL(st05, Stg_step_attack_item_scene, 0x801038C4)
PC_R4_OVL(st05, St05_run_scene_0E_with_slots, 0x80103A58)
PC_R4_OVL(st05, Stg_step_title_continue, 0x80103B10)
PC_R4_OVL(st05, St05_run_scene_0C_with_slots, 0x80105220)
PC_R4_OVL(st05, Stg_step_title_controller_scene, 0x801052D8)
PC_R4_OVL(st05, St05_step_flag_606, 0x8010573C)
PC_R4_OVL(st05, St05_step_flag_607, 0x8010582C)
PC_R4_OVL(st05, St05_step_flag_608, 0x80105944)
PC_R4_OVL(st05, St05_step_flag_609, 0x80105AA8)
PC_R4_OVL(st05, Stg_step_raid_player_approach, 0x80103E68)
PC_R4_OVL(st05, Stg_step_raid_deploy_actor_1, 0x80104000)
PC_R4_OVL(st05, Stg_step_raid_deploy_actor_2, 0x80104250)
PC_R4_OVL(st05, Stg_step_raid_deploy_actor_3, 0x801044F4)
PC_R4_OVL(st05, Stg_step_raid_intro_player, 0x80104774)
PC_R4_OVL(st05, Stg_step_raid_dialogue_actor_1, 0x80104BD0)
PC_R4_OVL(st05, Stg_step_raid_dialogue_actor_2, 0x80104E08)
PC_R4_OVL(st05, Stg_step_raid_dialogue_actor_3, 0x80104FFC)
