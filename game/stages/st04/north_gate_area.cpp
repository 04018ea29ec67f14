// Stage overlay 0x04: the north gate's area layer: the lock rows of every
// area entry, the gate handler that stops the player at the gate for the
// gate talk, the junk-shop street, the spawn-once rows, and scene 9's cue
// script form (its message form is the watcher's scene, watcher_rows.cpp).
#include "game/stages/st04/north_gate.h"

namespace st04 {

// Populates the north gate's sub-areas from story flags and steps the scenes set there. An area
// handler receives a work record whose byte at +4 is its step: 0 means nothing has been spawned
// yet, and 255 marks a finished handler, so repeated calls do nothing more. Most handlers are a
// single call to a spawn-once helper, while the gate handler goes through further steps that hold
// the player and wait on flags set or cleared elsewhere. The player and script helpers are shared
// with scene code, and a scene has to start its scripts before its first cue is run.
i32 Stg_spawn_queue_run_slot(i32 slot);

namespace {

// A spawn-once row: the lists, then step 255.
i32 spawn_once(Ps1Address w, std::initializer_list<i32> lists) {
  // A nonzero step means the lists have already gone out, so a repeated call leaves without
  // spawning duplicates. The lists are spawned in the order given: {15, 55} spawns 15 first.
  if (step_of(w) != 0) return 0;
  for (const i32 n : lists) Stg_spawn_list_by_index(n);
  set_step(w, 255);
  return 0;
}

// A spawn-once row whose slot-3 record goes once flag 558 is set.
i32 spawn_once_then_slot_3(Ps1Address w, i32 list) {
  if (step_of(w) != 0) return 0;
  Stg_spawn_list_by_index(list);
  // Flag 558 is sampled in the same call that spawns the list. If it is set later, this handler
  // does not run slot 3, because the step is already 255.
  if (flag(558)) Stg_spawn_queue_run_slot(3);
  set_step(w, 255);
  return 0;
}

// The guard group: four records; the second and third walk toward the
// first's position. MENDED: a record the full pool did not give is skipped
// as source or target of that copy; the console copied from and into the
// first bytes of RAM.
void spawn_guard_group() {
  Ps1Address r[4];
  for (u32 i = 0; i < 4; ++i) r[i] = Scene_spawn_preserving_slot(kGuardGroup[i]);
  // Without the first guard there is no position to copy, so the others keep the targets they were
  // spawned with. The fourth guard is spawned with the group but gets no target here.
  if (r[0] == 0) return;
  for (const u32 i : {1u, 2u})
    if (r[i] != 0) {
      // Two word copies move 8 bytes: x and y in the first, z and the halfword after it in the
      // second. Both addresses have to be word aligned.
      ps1_w32(r[i] + kRecTarget, ps1_r32(r[0] + 0x14));
      ps1_w32(r[i] + kRecTarget + 4, ps1_r32(r[0] + 0x18));
    }
}

}  // namespace

// Fills the player's pose words and then raises the control bit; the position at +0x14 is not
// written here. Coordinates have to fit 16 bits, because the shift by 16 drops anything above: x =
// 100 is stored as 0x00640000.
void place_player(i32 x, i32 y, i32 z, i32 yaw) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  // Derives the i16 position from the 16.16 words just written, so it must come after the loop.
  func_80030150(kPlayerRecordAddr + kPoseFx, kPlayerRecordAddr + kPose);
  ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
  ps1_w16(kPlayerRecordAddr + kPoseAngles + 2, c_u16(yaw));
  ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
  // The bit is set last, when position and angles are complete, and OR-ed in so that the other
  // control bits survive.
  player().control_flags |= kControlTakePose;
}

// Runs the handler of the cue record that the word at +0xA4 points to. The pointer is not advanced
// here, so the same cue runs again on the next call until something else moves it.
void run_cue(Ps1Address w) {
  const Ps1Address rec = ps1_r32(w + 0xA4);
  // 255 ends the list. It is tested before the handler word is read, so an end record needs no
  // valid handler.
  if (ps1_r8(rec) == 0xFF) return;
  // The handler receives the scene work, not the cue record, and can therefore change the pointer
  // at +0xA4 itself.
  game_fn<void(Ps1Address)>(ps1_r32(rec + 4), "scene cue handler")(w);
}

// Installs a camera script and a cue list after clearing the counters and camera motion. The cue
// pointer goes into the fixed scene work at +0xA4, the offset run_cue reads, so run_cue finds it
// when it is given that same scene work.
void start_scripts(Ps1Address camera, Ps1Address cues) {
  Scene_reset_script_counters();
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, camera);
  ps1_w32(kSceneWorkAddr + 0xA4, cues);
}

void St04_setup_area_locks() {
  // Rows are 8 bytes apart: sub-area 3 uses 0x8010AF4C + 24 = 0x8010AF64. The flag 70 chapter row
  // lies 96 bytes past the base, which leaves room for sub-areas 0 to 11 before it.
  Scene_apply_area_lock_rows(kGateLockNumbers, c_add(kGateLockStates, c_mul(8, stg::sub_area())));
  if (stg::sub_area() == 0) {
    // The chapter row is applied after the ordinary row of sub-area 0. Flag 2 is tested first and
    // wins when flag 70 is set as well.
    if (flag(2))
      Scene_apply_area_lock_rows(kGateLockNumbers, kGateChapterRowFlag2);
    else if (flag(70))
      Scene_apply_area_lock_rows(kGateLockNumbers, kGateChapterRowFlag70);
  }
  ps1_w32(kAreaOneShotWord, 0);
}

i32 St04_flag_1FF_set_with_flags_7E2_7E7(Ps1Address) {
  // Flags 2018 to 2023 are the 7E2 to 7E7 of the name. They depend on flag 565, while the set-up
  // flag below is set either way. No step is kept, so each call repeats the work.
  if (flag(565))
    for (u32 n = 2018; n <= 2023; ++n) set_flag(n);
  set_flag(kFlagAreaSetUp);
  return 0;
}

// Step 0 spawns by story flag and normally finishes at 255. With flag 70 it goes to step 10
// instead: 10 waits for the player to reach the gate, 11 takes hold of him and raises a talk flag,
// and 12 waits for the outcome, returning to 10 or finishing at 255.
i32 St04_spawn_area_list_by_flags_z_trigger(Ps1Address w) {
  switch (step_of(w)) {
    case 0: {
      set_flag(13);
      Sce_flag_clear(22);
      if (flag(12))
        for (u32 n = 1545; n <= 1549; ++n) set_flag(n);
      struct Row {
        u32 flag;
        i32 list;
      };
      // The first match: its list, then what the row does beyond it.
      static constexpr Row kRows[] = {{9, 4}, {15, 4}, {6, 3}, {1, 33}, {32, 34}, {70, 2}, {12, 1}};
      // Table order is priority, because the first set flag ends the search. With flags 1 and 70
      // both set, list 33 is spawned and the guard group is not. Flags 9 and 15 share list 4, but
      // flag 9 also runs slot 1.
      for (const Row& r : kRows) {
        if (!flag(r.flag)) continue;
        Stg_spawn_list_by_index(r.list);
        set_step(w, 255);
        if (r.flag == 9) Stg_spawn_queue_run_slot(1);
        if (r.flag == 32) {
          Stg_spawn_queue_run_slot(2);
          Stg_spawn_queue_run_slot(3);
        }
        if (r.flag == 70) {
          spawn_guard_group();
          // Replaces the 255 stored above, so that the gate steps stay active for this row.
          set_step(w, 10);
        }
        return 0;
      }
      // Reached when no flag in the table is set; list 0 is the default population.
      Stg_spawn_list_by_index(0);
      set_step(w, 255);
      break;
    }
    case 10:
      // The halfword at +4 of the position is z. A player at 3584 keeps waiting, and one at 3583
      // moves the handler on.
      if (h16(kPlayerPosAddr + 4) > 3583) break;
      set_step(w, 11);
      // Remembers in byte +5 whether the player's state was 1 at the crossing. It is read now
      // because step 11 overwrites his mode and action.
      ps1_w8(w + 5, ps1_r8(kPlayerRecordAddr + kRecState) == 1 ? 0 : 1);
      break;
    case 11:
      // The hold can be refused. The step then stays at 11 and tries again on the next call, with
      // nothing about the player changed yet.
      if (!hold_player()) break;
      pose_clip(48);
      player_mode(kPlayerSceneIdle);
      ps1_w32(kPlayerRecordAddr + kPlayerCueWord, 0);
      // The byte saved at the crossing picks the flag: 0 gives 1551 and 1 gives 1552. Step 12
      // watches both.
      set_flag(ps1_r8(w + 5) == 0 ? 1551 : 1552);
      set_step(w, 12);
      break;
    case 12:
      if (!flag(1551) && !flag(1552)) {
        // The halfword write covers two bytes: on this little-endian layout the step becomes 10
        // and the saved byte at +5 becomes 0. The gate is armed again, and a player still at z
        // 3583 or below triggers it on the next call.
        ps1_w16(w + 4, 10);
      } else if (flag(32)) {
        // Flag 32 ends the gate handling while a talk flag is still set. The slots run before list
        // 28 is spawned, the opposite order to the flag 32 row of step 0.
        Stg_spawn_queue_run_slot(2);
        Stg_spawn_queue_run_slot(3);
        Stg_spawn_list_by_index(28);
        set_step(w, 255);
      }
      break;
    default:
      break;
  }
  return 0;
}

// Picks the street's list by the first match among flags 1, 70 and 12. Flags 1 and 70 share list
// 7, but slots 1 and 2 run for flag 1 alone.
i32 Stg_setup_junk_shop_area(Ps1Address w) {
  if (step_of(w) != 0) return 0;
  if (flag(1)) {
    Stg_spawn_list_by_index(7);
    Stg_spawn_queue_run_slot(1);
    Stg_spawn_queue_run_slot(2);
  } else if (flag(70)) {
    Stg_spawn_list_by_index(7);
  } else {
    Stg_spawn_list_by_index(flag(12) ? 6 : 5);
  }
  // An addition to whichever list was chosen above, not an alternative to it.
  if (flag(34)) Stg_spawn_list_by_index(54);
  set_step(w, 255);
  return 0;
}

i32 St04_spawn_area_list_09_to_step_1(Ps1Address w) {
  if (step_of(w) != 0) return 0;
  Stg_spawn_list_by_index(9);
  // Stops at step 1 rather than 255. Any nonzero step blocks another spawn here, but code that
  // reads the step can tell this handler from St04_spawn_area_list_09.
  set_step(w, 1);
  return 0;
}
i32 St04_spawn_area_list_1D_and_run_slot_3(Ps1Address w) { return spawn_once_then_slot_3(w, 29); }
i32 St04_spawn_area_list_1E_and_run_slot_3(Ps1Address w) { return spawn_once_then_slot_3(w, 30); }
i32 St04_spawn_area_list_1F_and_run_slot_3(Ps1Address w) { return spawn_once_then_slot_3(w, 31); }

// The spawn-once rows: their names carry the list number.
i32 St04_spawn_area_list_08(Ps1Address w) { return spawn_once(w, {8}); }
i32 St04_spawn_area_list_09(Ps1Address w) { return spawn_once(w, {9}); }
// The list number in these names is hexadecimal: 0A is list 10. Handlers that differ only in their
// suffix spawn the same list but keep separate steps in the work record each is given.
i32 St04_spawn_actor_list_0A_AE14_0(Ps1Address w) { return spawn_once(w, {10}); }
i32 St04_spawn_actor_list_0A_AE2C_0(Ps1Address w) { return spawn_once(w, {10}); }
i32 St04_spawn_actor_list_0B_ADB4_3(Ps1Address w) { return spawn_once(w, {11}); }
i32 St04_spawn_actor_list_0C_ADB4_4(Ps1Address w) { return spawn_once(w, {12}); }
i32 St04_spawn_actor_list_0C_ADCC_4(Ps1Address w) { return spawn_once(w, {12}); }
i32 St04_spawn_area_list_0D(Ps1Address w) { return spawn_once(w, {13}); }
i32 St04_spawn_actor_list_0E_ADE4_1(Ps1Address w) { return spawn_once(w, {14}); }
i32 St04_spawn_actor_list_0E_ADFC_1(Ps1Address w) { return spawn_once(w, {14}); }
// The two numbers in the name are two lists, 0x0F = 15 and 0x37 = 55, spawned in that order by one
// call.
i32 St04_spawn_actor_list_0F_37_AE14_1(Ps1Address w) { return spawn_once(w, {15, 55}); }
i32 St04_spawn_actor_list_0F_37_AE2C_1(Ps1Address w) { return spawn_once(w, {15, 55}); }
i32 St04_spawn_actor_list_10_ADE4_3(Ps1Address w) { return spawn_once(w, {16}); }
i32 St04_spawn_actor_list_10_ADFC_3(Ps1Address w) { return spawn_once(w, {16}); }
i32 St04_spawn_actor_list_11_AE14_3(Ps1Address w) { return spawn_once(w, {17}); }
i32 St04_spawn_actor_list_11_AE2C_3(Ps1Address w) { return spawn_once(w, {17}); }
i32 St04_spawn_actor_list_12_AE44_3(Ps1Address w) { return spawn_once(w, {18}); }
i32 St04_spawn_actor_list_12_AE5C_3(Ps1Address w) { return spawn_once(w, {18}); }
i32 St04_spawn_actor_list_13_ADE4_4(Ps1Address w) { return spawn_once(w, {19}); }
i32 St04_spawn_actor_list_13_ADFC_4(Ps1Address w) { return spawn_once(w, {19}); }
i32 St04_spawn_actor_list_14_AE14_4(Ps1Address w) { return spawn_once(w, {20}); }
i32 St04_spawn_actor_list_14_AE2C_4(Ps1Address w) { return spawn_once(w, {20}); }
i32 St04_spawn_actor_list_15_AE44_0(Ps1Address w) { return spawn_once(w, {21}); }
i32 St04_spawn_actor_list_15_AE5C_0(Ps1Address w) { return spawn_once(w, {21}); }
i32 St04_spawn_actor_list_16_AE44_4(Ps1Address w) { return spawn_once(w, {22}); }
i32 St04_spawn_actor_list_16_AE5C_4(Ps1Address w) { return spawn_once(w, {22}); }
i32 St04_spawn_actor_list_17_AE44_1(Ps1Address w) { return spawn_once(w, {23}); }
i32 St04_spawn_actor_list_17_AE5C_1(Ps1Address w) { return spawn_once(w, {23}); }
i32 St04_spawn_actor_list_19_ADE4_2(Ps1Address w) { return spawn_once(w, {25}); }
i32 St04_spawn_actor_list_19_ADFC_2(Ps1Address w) { return spawn_once(w, {25}); }
i32 St04_spawn_actor_list_1A_AE14_2(Ps1Address w) { return spawn_once(w, {26}); }
i32 St04_spawn_actor_list_1A_AE2C_2(Ps1Address w) { return spawn_once(w, {26}); }
i32 St04_spawn_actor_list_1B_AE44_2(Ps1Address w) { return spawn_once(w, {27}); }
i32 St04_spawn_actor_list_1B_AE5C_2(Ps1Address w) { return spawn_once(w, {27}); }
// Lists 33 and 34, between 0x20 and this one, are spawned by the gate handler for flags 1 and 32.
i32 St04_spawn_actor_list_23_AE74_1(Ps1Address w) { return spawn_once(w, {35}); }
i32 St04_spawn_actor_list_24_AE8C_1(Ps1Address w) { return spawn_once(w, {36}); }
i32 St04_spawn_area_list_25(Ps1Address w) { return spawn_once(w, {37}); }
i32 St04_spawn_area_list_26(Ps1Address w) { return spawn_once(w, {38}); }
i32 St04_spawn_area_list_27(Ps1Address w) { return spawn_once(w, {39}); }
i32 St04_spawn_area_list_28(Ps1Address w) { return spawn_once(w, {40}); }
i32 St04_spawn_area_list_29(Ps1Address w) { return spawn_once(w, {41}); }
i32 St04_spawn_area_list_2A(Ps1Address w) { return spawn_once(w, {42}); }
i32 St04_spawn_area_list_2B(Ps1Address w) { return spawn_once(w, {43}); }
i32 St04_spawn_area_list_2C(Ps1Address w) { return spawn_once(w, {44}); }
i32 St04_spawn_area_list_2D(Ps1Address w) { return spawn_once(w, {45}); }
i32 St04_spawn_area_list_2E(Ps1Address w) { return spawn_once(w, {46}); }
i32 St04_spawn_area_list_2F(Ps1Address w) { return spawn_once(w, {47}); }
i32 St04_spawn_actor_list_30_ADE4_5(Ps1Address w) { return spawn_once(w, {48}); }
i32 St04_spawn_actor_list_30_ADFC_5(Ps1Address w) { return spawn_once(w, {48}); }
i32 St04_spawn_actor_list_31_AE14_5(Ps1Address w) { return spawn_once(w, {49}); }
i32 St04_spawn_actor_list_31_AE2C_5(Ps1Address w) { return spawn_once(w, {49}); }
i32 St04_spawn_actor_list_32_AE44_5(Ps1Address w) { return spawn_once(w, {50}); }
i32 St04_spawn_actor_list_32_AE5C_5(Ps1Address w) { return spawn_once(w, {50}); }
i32 St04_spawn_area_list_33(Ps1Address w) { return spawn_once(w, {51}); }
i32 St04_spawn_area_list_34(Ps1Address w) { return spawn_once(w, {52}); }
i32 St04_spawn_area_list_35(Ps1Address w) { return spawn_once(w, {53}); }
// The numbers jump from 53 to 56 because list 54 is spawned by the junk-shop handler and list 55
// goes out together with list 15.
i32 St04_spawn_area_list_38(Ps1Address w) { return spawn_once(w, {56}); }
i32 St04_spawn_area_list_39(Ps1Address w) { return spawn_once(w, {57}); }

// ---- Scene 9 ----
i32 St04_step_scene_script_table(Ps1Address w) {
  // QUIRK: +4 is also the byte Stg_dispatch_f04 picks the form by, so from
  // the next frame on scene 9 runs form 1, the player-message scene, with
  // its own scripts. The stage's watcher starts form 1 itself.
  if (ps1_r8(w + 4) == 0) {
    // Scripts are installed before run_cue below, so the first cue already runs in this same call.
    start_scripts(kScene9Camera[0], kScene9Cues[0]);
    ps1_w8(w + 4, 1);
  }
  run_cue(w);
  return 0;
}

}  // namespace st04

// The handlers are registered for the overlay under their own names. place_player, run_cue and
// start_scripts have no row; they are plain C++ helpers declared in north_gate.h.
PC_R4_OVL(st04, St04_setup_area_locks, PLACEHOLDER)
PC_R4_OVL(st04, St04_flag_1FF_set_with_flags_7E2_7E7, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_by_flags_z_trigger, PLACEHOLDER)
PC_R4_OVL(st04, Stg_setup_junk_shop_area, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_09_to_step_1, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_1D_and_run_slot_3, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_1E_and_run_slot_3, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_1F_and_run_slot_3, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_08, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_09, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_0A_AE14_0, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_0A_AE2C_0, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_0B_ADB4_3, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_0C_ADB4_4, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_0C_ADCC_4, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_0D, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_0E_ADE4_1, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_0E_ADFC_1, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_0F_37_AE14_1, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_0F_37_AE2C_1, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_10_ADE4_3, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_10_ADFC_3, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_11_AE14_3, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_11_AE2C_3, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_12_AE44_3, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_12_AE5C_3, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_13_ADE4_4, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_13_ADFC_4, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_14_AE14_4, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_14_AE2C_4, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_15_AE44_0, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_15_AE5C_0, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_16_AE44_4, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_16_AE5C_4, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_17_AE44_1, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_17_AE5C_1, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_19_ADE4_2, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_19_ADFC_2, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_1A_AE14_2, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_1A_AE2C_2, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_1B_AE44_2, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_1B_AE5C_2, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_23_AE74_1, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_24_AE8C_1, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_25, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_26, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_27, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_28, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_29, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_2A, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_2B, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_2C, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_2D, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_2E, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_2F, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_30_ADE4_5, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_30_ADFC_5, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_31_AE14_5, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_31_AE2C_5, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_32_AE44_5, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_actor_list_32_AE5C_5, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_33, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_34, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_35, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_38, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_area_list_39, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_scene_script_table, PLACEHOLDER)
