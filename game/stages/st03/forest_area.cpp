// Stage overlay 0x03: the forest's area layer: the lock rows of every area
// entry, the landing site's emitters, the area handlers that populate each
// area from the story flags and start its scenes, and the spawn-once rows.
#include "game/stage/objects/particles.h"
#include "game/stages/st03/forest.h"
#include "game/stages/st03/st03.h"

namespace st03 {
namespace {

// The player's cell in a trigger rectangle: (cell - first) taken unsigned
// below the width, and the same for z.
bool in_rect(Ps1Address rect, i32 cx, i32 cz) {
  // A rectangle is four bytes: first x and first z, both signed, then width and depth, both
  // unsigned.
  const i32 fx = c_s8(ps1_r8(rect)), fz = c_s8(ps1_r8(rect + 1));
  // One unsigned compare covers both bounds, because a cell before the first wraps to a huge
  // value. With first 10 and width 3, cell 9 gives -1, read as 0xFFFFFFFF, and fails; cell 12
  // gives 2 and passes; cell 13 gives 3 and fails. A width or depth of 0 matches nothing.
  return static_cast<u32>(c_sub(cx, fx)) < ps1_r8(rect + 2) && static_cast<u32>(c_sub(cz, fz)) < ps1_r8(rect + 3);
}
i32 player_x() { return h16(kPlayerPosAddr); }
i32 player_z() { return h16(kPlayerPosAddr + 4); }

void start_scene_8(u32 variant) {
  // The start call comes first because it clears part of the scene work; the variant is written
  // into the work afterwards.
  Scene_start_transition(8);
  ps1_w8(kSceneWorkAddr + 4, c_u8(static_cast<i32>(variant)));
}

// Mode 2 for every recorded emitter. MENDED: an entry of 0 (the effect pool
// was full when the emitters were made) names no record and is skipped; the
// console wrote the mode byte at address 8.
void release_emitters() {
  for (u32 i = 0; i < kLandingEmitterCount; ++i) {
    const Ps1Address e = ps1_r32(kForestLandingEmitters + 4 * i);
    if (e != 0) ps1_w8(e + kRecMode, 2);
  }
}

// A spawn-once row: the lists, then step 255.
i32 spawn_once(Ps1Address area_work, std::initializer_list<i32> lists) {
  // A non-zero step byte means the row has already run, so repeated calls do not spawn the lists
  // twice.
  if (ps1_r8(area_work + 4) != 0) return 0;
  for (const i32 n : lists) Stg_spawn_list_by_index(n);
  ps1_w8(area_work + 4, 255);
  return 0;
}

}  // namespace

// Applies the base lock row first and lays at most one chapter row over it, then resets the words
// that belong to the area just left.
void Stg_setup_area_locks() {
  Scene_clear_spawned_actor_tracking();
  // Lock rows are 8 bytes per sub-area, so sub-area 2 reads its states from kForestLockStates +
  // 16.
  Scene_apply_area_lock_rows(kForestLockNumbers, c_add(kForestLockStates, c_mul(8, stg::sub_area())));
  if (stg::sub_area() == 0) {
    // The order is a priority: with flags 2 and 0 both up, the flag 2 row alone is applied. With
    // none of the three flags up, the base row stands.
    if (flag(2))
      Scene_apply_area_lock_rows(kForestLockNumbers, kForestChapterRowFlag2);
    else if (flag(14))
      Scene_apply_area_lock_rows(kForestLockNumbers, kForestChapterRowFlag14);
    else if (flag(0))
      Scene_apply_area_lock_rows(kForestLockNumbers, kForestChapterRowFlag0);
  }
  ps1_w32(kAreaOneShotWord, 0);
  // The live word tells whether the emitter table was filled since the last setup, so it has to be
  // read before the next line clears it.
  if (ps1_r32(kForestEmittersLive) == 1) release_emitters();
  ps1_w32(kForestEmittersLive, 0);
}

i32 Stg_spawn_forest_landing_effects(i32 variant) {
  ps1_w32(kForestEmittersLive, 1);
  if (variant != 0 && variant != 1) return 0;
  // The landing handler passes 0 or 1, and the number picks one of the two row tables.
  const Ps1Address rows = kLandingEmitterRows[variant];
  for (u32 i = 0; i < kLandingEmitterCount; ++i) {
    // Row i fills table word i: row 2 is read at rows + 32 and its record is stored at
    // kForestLandingEmitters + 8.
    const Ps1Address row = rows + 16 * i;
    const auto& r = ps1_rec<LandingEmitterRow>(row);
    const i32 slot =
        Stg_particle_emitter_spawn_warmed(row, r.a, r.b, r.warm_up, static_cast<i32>(r.word), 0);
    // The result is stored even when it is 0; release_emitters tests for that before it writes.
    ps1_w32(kForestLandingEmitters + 4 * i, static_cast<u32>(slot));
  }
  return 0;
}

void St03_set_forest_landing_effects_state_2() { release_emitters(); }

i32 St03_flag_1FF_set_with_flags_7E2_7E8_unless_held(Ps1Address area_work) {
  // The step byte is tested but not written here, so these flags are raised again on later calls
  // while step is 0 and flag 565 is up. The numbers 2018, 2019, 2020 and 2024 are not a full
  // range: 2021 to 2023 are left alone.
  if (ps1_r8(area_work + 4) == 0 && flag(565))
    for (const u32 n : {2018u, 2019u, 2020u, 2024u}) func_8001DA8C(n);
  func_8001DA8C(kFlagAreaSetUp);
  return 0;
}

i32 Stg_step_forest_landing_area(Ps1Address area_work) {
  const Ps1Address step = area_work + 4;
  // Step 0 fills the area once, steps 1 and 2 wait for flags and start variants 1 and 2 of scene
  // 8, and the other values (3 and 255) do nothing.
  switch (ps1_r8(step)) {
    case 0: {
      // First match of the story flags: the list, the next step, the emitters.
      struct Row {
        i32 flag, list, step, emitters;
      };
      // Row order decides when several flags are up. With flags 0, 3 and 4 up, the flag 0 row
      // wins: list 2, step 255, emitter variant 0. With just 3 and 4 up, list 1 is spawned and
      // step 2 follows. An emitters value of -1 spawns none, as in the flag 12 row.
      static constexpr Row kRows[] = {{12, 5, 255, -1}, {14, 4, 255, 1}, {13, 3, 255, 1},
                                      {0, 2, 255, 0},   {4, 1, 2, 0},    {3, 0, 1, 0}};
      for (const Row& r : kRows) {
        if (!flag(static_cast<u32>(r.flag))) continue;
        Stg_spawn_list_by_index(r.list);
        ps1_w8(step, c_u8(r.step));
        if (r.emitters >= 0) Stg_spawn_forest_landing_effects(r.emitters);
        return 0;
      }
      // The first visit: the arrival scene.
      Stg_spawn_list_by_index(0);
      start_scene_8(0);
      ps1_w8(step, 1);
      Stg_spawn_forest_landing_effects(0);
      break;
    }
    case 1:
      // Step 1 holds here until flag 3 is up, so the trigger below cannot fire earlier.
      if (!flag(3)) break;
      // Flag 4 skips the trigger and moves on. The trigger works in cells of 512 units, and the
      // arithmetic shift rounds down: x 1100 is cell 2 and x -1 is cell -1, not 0.
      if (flag(4)) {
        ps1_w8(step, 2);
      } else if (!flag(1541) && in_rect(kLandingTrigger, c_sra(player_x(), 9), c_sra(player_z(), 9))) {
        start_scene_8(1);
        // Flag 1541 makes the trigger fire once; without it, standing in the rectangle would start
        // the scene again on the next call.
        func_8001DA8C(1541);
      }
      break;
    case 2:
      // Flag 0 is tested before the request flag, so once it is up a pending 1540 starts nothing
      // here.
      if (flag(0)) {
        ps1_w8(step, 3);
      } else if (flag(1540)) {
        // Flag 1540 works as a request: it is cleared as it is taken, so one raise starts one
        // scene.
        Sce_flag_clear(1540);
        start_scene_8(2);
      }
      break;
    default:
      break;
  }
  return 0;
}

i32 St03_step_area_2_scene_select(Ps1Address area_work) {
  const Ps1Address step = area_work + 4;
  switch (ps1_r8(step)) {
    case 0:
      // The first match wins, so the order of these tests is part of the behaviour: with flags 6
      // and 23 both up, list 16 is spawned and the area is finished.
      if (flag(6)) {
        Stg_spawn_list_by_index(16);
        ps1_w8(step, 255);
      } else if (flag(23)) {
        Stg_spawn_list_by_index(12);
        ps1_w8(step, 2);
      } else if (flag(1) && flag(2)) {
        // This branch spawns no list. It starts variant 3 and leaves step 2 waiting for request
        // flag 1540, which starts variant 4.
        ps1_w8(step, 2);
        start_scene_8(3);
      } else if (flag(26)) {
        Stg_spawn_list_by_index(10);
        ps1_w8(step, 255);
      } else if (flag(12)) {
        Stg_spawn_list_by_index(9);
        // Flag 69 is raised when St03_step_skippable_scene_end_flag_45 ends its scene, so this
        // extra spawn belongs to the time before that.
        if (flag(34) && !flag(69)) {
          Stg_run_queued_obj_slot(0);
          if (const Ps1Address r = Scene_spawn_record(kArea2SingleSpawn))
            ps1_rec<ObjectHeader>(r).enable &= static_cast<u8>(~0x20);
        }
        ps1_w8(step, 255);
      } else if (flag(14)) {
        Stg_spawn_list_by_index(8);
        ps1_w8(step, 255);
      } else {
        // Flag 13 picks between lists 7 and 6; flag 1546 is raised either way.
        Stg_spawn_list_by_index(flag(13) ? 7 : 6);
        func_8001DA8C(1546);
        ps1_w8(step, 255);
      }
      break;
    case 2:
      if (flag(6)) {
        ps1_w8(step, 255);
      } else if (flag(1540)) {
        Sce_flag_clear(1540);
        start_scene_8(4);
      }
      break;
    case 4: {
      // The scene start clears the low slot words; the dialog actor's stays.
      const u32 kept = scene_slot_word(0);
      Scene_start_transition(96);
      // Offset 0x24 is slot 0, the word read above. Step 5 needs it to find and free the actor.
      ps1_w32(kSceneWorkAddr + 0x24, kept);
      ps1_w8(step, 5);
      break;
    }
    case 5:
      if (!flag(69)) break;
      // Both tests matter: the slot may be empty, and a record whose first byte is 0 is no longer
      // live and must not be freed again.
      if (const Ps1Address r = scene_slot_word(0); r != 0 && ps1_r8(r) != 0) free_actor(r);
      Scene_start_transition(97);
      // Flag 70 is raised and the step closed in the call that starts scene 97, so it is started
      // once.
      func_8001DA8C(70);
      ps1_w8(step, 255);
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_check_forest_scene_trigger(Ps1Address area_work) {
  const Ps1Address step = area_work + 4;
  // The first call spawns the list and then goes straight on to the trigger test below, without
  // waiting a call.
  if (ps1_r8(step) == 0) {
    Stg_spawn_list_by_index(20);
    ps1_w8(step, 1);
  }
  if (ps1_r8(step) != 1) return 0;
  // The trigger needs flag 44 up and flags 45, 38 and 46 down. Any other state closes the step
  // with 255, so flag 44 rising later does not reopen it.
  if (!flag(44) || flag(45) || flag(38) || flag(46)) {
    ps1_w8(step, 255);
    return 0;
  }
  // Cells here are 256 units, half of the landing trigger's: x 6276 is cell 24. An i16 position
  // shifted by 8 lies in -128 to 127, so the narrowing to a signed byte loses nothing.
  if (in_rect(kForestTrigger, c_s8(c_sra(player_x(), 8)), c_s8(c_sra(player_z(), 8)))) {
    Scene_start_transition(28);
    // The step stays 1; flag 46 stops a second start, since the next call sees it and writes 255.
    func_8001DA8C(46);
  }
  return 0;
}

// With flag 2 up the step byte is left at 0, so the row is not marked as done. The list numbers in
// these function names are hex and the arguments decimal: 11 is list 17, 1A is list 26.
i32 St03_spawn_area_list_11_unless_flag_2(Ps1Address w) { return flag(2) ? 0 : spawn_once(w, {17}); }
i32 St03_spawn_actor_list_12_4F58_1(Ps1Address w) { return spawn_once(w, {18}); }
i32 St03_spawn_actor_lists_13_25_4F7C_1(Ps1Address w) { return spawn_once(w, {19, 37}); }
i32 St03_spawn_actor_lists_13_25_4FA0_1(Ps1Address w) { return spawn_once(w, {19, 37}); }
i32 St03_spawn_actor_list_13_4FE8_1(Ps1Address w) { return spawn_once(w, {19}); }
i32 St03_spawn_actor_list_15_4F7C_2(Ps1Address w) { return spawn_once(w, {21}); }
i32 St03_spawn_actor_list_15_4FA0_2(Ps1Address w) { return spawn_once(w, {21}); }
i32 St03_spawn_actor_list_15_4FE8_2(Ps1Address w) { return spawn_once(w, {21}); }
i32 St03_spawn_actor_list_16_4F58_0(Ps1Address w) { return spawn_once(w, {22}); }
i32 St03_spawn_actor_list_17_4FC4_0(Ps1Address w) { return spawn_once(w, {23}); }
i32 St03_spawn_actor_list_19_4FC4_2(Ps1Address w) { return spawn_once(w, {25}); }
i32 St03_spawn_actor_list_1A_500C_0(Ps1Address w) { return spawn_once(w, {26}); }
i32 St03_spawn_actor_list_1B_500C_1(Ps1Address w) { return spawn_once(w, {27}); }
i32 St03_spawn_actor_list_1C_500C_2(Ps1Address w) { return spawn_once(w, {28}); }
i32 St03_spawn_area_list_1D(Ps1Address w) { return spawn_once(w, {29}); }
i32 St03_spawn_area_list_1E(Ps1Address w) { return spawn_once(w, {30}); }
i32 St03_spawn_area_list_1F(Ps1Address w) { return spawn_once(w, {31}); }
i32 St03_spawn_area_list_21(Ps1Address w) { return spawn_once(w, {33}); }
i32 St03_spawn_area_list_22_a(Ps1Address w) { return spawn_once(w, {34}); }
i32 St03_spawn_area_list_22_b(Ps1Address w) { return spawn_once(w, {34}); }
i32 St03_spawn_actor_list_23_5078_1(Ps1Address w) { return spawn_once(w, {35}); }
i32 St03_spawn_actor_list_23_509C_1(Ps1Address w) { return spawn_once(w, {35}); }
i32 St03_spawn_actor_list_24_5078_2(Ps1Address w) { return spawn_once(w, {36}); }
i32 St03_spawn_actor_list_24_509C_2(Ps1Address w) { return spawn_once(w, {36}); }

i32 St03_spawn_kind_09_actor_4F7C_0(Ps1Address area_work) {
  // The same guard and end value as spawn_once, but the row fills in one pool record directly
  // instead of spawning a list.
  if (ps1_r8(area_work + 4) != 0) return 0;
  if (const Ps1Address r = Pool_take_class20_actor()) {
    auto& h = ps1_rec<ObjectHeader>(r);
    h.flags = 1;
    // Kind 9 with slot 2 is the pair Stg_setup_forest_north_scene searches the pool for, so both
    // places must change together.
    h.kind = 9;
    h.slot = 2;
  }
  // QUIRK: a full pool still marks the row done; the actor is not tried again.
  ps1_w8(area_work + 4, 255);
  return 0;
}

// The idle entries leave the area work alone, so the step byte keeps its value.
i32 St03_idle_area_entry_4FA0_0(Ps1Address) { return 0; }
i32 St03_idle_area_entry_4FE8_0(Ps1Address) { return 0; }

}  // namespace st03

// The handlers above have a row here under the same name; the helpers in the unnamed namespace
// have none.
PC_R4_OVL(st03, Stg_setup_area_locks, PLACEHOLDER)
PC_R4_OVL(st03, Stg_spawn_forest_landing_effects, PLACEHOLDER)
PC_R4_OVL(st03, St03_set_forest_landing_effects_state_2, PLACEHOLDER)
PC_R4_OVL(st03, St03_flag_1FF_set_with_flags_7E2_7E8_unless_held, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_landing_area, PLACEHOLDER)
PC_R4_OVL(st03, St03_step_area_2_scene_select, PLACEHOLDER)
PC_R4_OVL(st03, Stg_check_forest_scene_trigger, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_area_list_11_unless_flag_2, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_12_4F58_1, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_lists_13_25_4F7C_1, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_lists_13_25_4FA0_1, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_13_4FE8_1, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_15_4F7C_2, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_15_4FA0_2, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_15_4FE8_2, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_16_4F58_0, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_17_4FC4_0, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_19_4FC4_2, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_1A_500C_0, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_1B_500C_1, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_1C_500C_2, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_area_list_1D, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_area_list_1E, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_area_list_1F, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_area_list_21, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_area_list_22_a, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_area_list_22_b, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_23_5078_1, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_23_509C_1, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_24_5078_2, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_actor_list_24_509C_2, PLACEHOLDER)
PC_R4_OVL(st03, St03_spawn_kind_09_actor_4F7C_0, PLACEHOLDER)
PC_R4_OVL(st03, St03_idle_area_entry_4FA0_0, PLACEHOLDER)
PC_R4_OVL(st03, St03_idle_area_entry_4FE8_0, PLACEHOLDER)
