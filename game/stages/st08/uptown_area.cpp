// Stage overlay 0x08: uptown's area layer: the lock rows of every area entry,
// the opening routines chosen by story flags, the area routines with their
// spawn lists and the museum door lock, the scenes started by flags and the
// entry requests to the other uptown areas and downtown.
#include "game/stages/st08/uptown.h"

namespace st08 {
namespace {

constexpr Ps1Address kLockNumbers = 0x80113128;
constexpr Ps1Address kLockStates = 0x80113130;  // + 8 x sub-area
constexpr Ps1Address kFlagScenes = 0x8011297C;  // {u16 flag, u8 scene, u8}, flag 0xFFFF ends
constexpr Ps1Address kDoorPoint = 0x80100004;
constexpr u32 kDoorNode = 0x80100000;
constexpr u32 kMuseumDoor = 4;
constexpr u32 kFlagAreaSetUp = 511;
constexpr u32 kStep = 4;  // the area handler block's step byte

u8 step_of(Ps1Address block) { return ps1_r8(block + kStep); }
// Step 0 is the first run and 1 is waiting or polling. 255 means done, as no routine here acts on
// it.
void set_step(Ps1Address block, u8 s) { ps1_w8(block + kStep, s); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }
void open_museum_door() { Scene_update_paired_slot_flags(kMuseumDoor, 0, 0); }

// Opening routines act at step 0 and always mark the area set up.
i32 opened(i32) {
  set_flag(kFlagAreaSetUp);
  return 0;
}

// Step 1 of the door routines: the door opens once the painter's scene
// (flag 55) or flag 549 allows it.
void door_wait(Ps1Address block) {
  // Either flag is enough. The step then goes to 255, so the door is opened once and polling
  // stops.
  if (!flag(549) && !flag(55)) return;
  open_museum_door();
  set_step(block, 255);
}

// A spawn list, the scene slots it fills released again once flag 55 is set,
// then the door wait.
i32 list_then_door(Ps1Address block, Ps1Address list, u32 slot_a, bool swap_door) {
  // The first call does the setup and the door is first checked on the next one. The list is
  // spawned whole before the release, which gives back slot_a and the slot after it: 5 frees 5 and
  // 6.
  if (step_of(block) == 0) {
    if (swap_door) Stage_idx_swap_node(Map_cell_tile(kDoorPoint), kDoorNode);
    Scene_spawn_list(list);
    if (flag(55)) {
      Scene_release_spawned_actor(slot_a);
      Scene_release_spawned_actor(slot_a + 1);
    }
    set_step(block, 1);
  } else if (step_of(block) == 1) {
    door_wait(block);
  }
  return 0;
}

i32 list_once(Ps1Address block, Ps1Address list) {
  if (step_of(block) != 0) return 0;
  Scene_spawn_list(list);
  set_step(block, 255);
  return 0;
}

// The first row of the flag-scene list whose flag is set starts its scene.
bool flag_scene_started() {
  // Rows are 4 bytes long, with the scene number at +2, and earlier rows outrank later ones. While
  // a row's flag stays set this returns true on each call, which holds back the caller's own step.
  for (Ps1Address a = kFlagScenes; ps1_r16(a) != 0xFFFF; a += 4) {
    if (!flag(ps1_r16(a))) continue;
    Scene_start_transition(ps1_r8(a + 2));
    return true;
  }
  return false;
}

}  // namespace

// Prepares an area on entry. The two entry-request flags are cleared so that one left from before
// cannot send the player off at once.
void St08_setup_area_locks() {
  Scene_clear_spawned_actor_tracking();
  Sce_flag_clear(1540);
  Sce_flag_clear(1541);
  // Each sub-area has 8 bytes of lock states, so sub-area 3 reads from +24. The museum door is
  // opened after these rows are applied, so flag 55 has the last word on it.
  Scene_apply_area_lock_rows(kLockNumbers, c_add(kLockStates, c_mul(8, stg::sub_area())));
  if (flag(55)) open_museum_door();
  // Puts the area block back at step 0, so its routine does its first-run work again on each
  // entry.
  ps1_w32(kAreaWorkAddr + kStep, 0);
}

i32 St08_flag_1FF_set_with_flag_22F(Ps1Address block) {
  // Flag 559 is raised the first time this runs with 558 set; St08_flag_1FF_set_with_flag_7E6
  // needs both for one of its spawn lists.
  if (step_of(block) == 0 && flag(558) && !flag(559)) set_flag(559);
  return opened(0);
}

i32 St08_flag_1FF_set_with_flag_7E6(Ps1Address block) {
  if (step_of(block) == 0) {
    // Flag 557 is dropped in sub-areas 0 to 7 before it is tested, so scene 85 can start here only
    // from sub-area 8 up.
    if (stg::sub_area() <= 7) Sce_flag_clear(557);
    if (flag(557) && !flag(558)) Scene_start_transition(85);
    // This list needs flag 558 set and the scene above needs it clear, so a single test of 558
    // never satisfies both.
    if (flag(558) && flag(559)) Scene_spawn_preserving_slot(0x80113190);
    if (flag(85) && !flag(563)) Scene_spawn_preserving_slot(0x801131A4);
    set_flag(2022);
  }
  return opened(0);
}

i32 St08_flag_1FF_set_with_flag_233_spawns(Ps1Address block) {
  // Without flag 563 nothing is spawned. With it, flag 564 picks the first list, the other choice
  // also adds a fade step, and the last two lists are spawned either way.
  if (step_of(block) == 0 && flag(563)) {
    if (flag(564)) {
      Scene_spawn_preserving_slot(0x801131CC);
    } else {
      Scene_spawn_preserving_slot(0x801131B8);
      Scene_add_fade_step(11);
    }
    Scene_spawn_preserving_slot(0x801131E0);
    Scene_spawn_preserving_slot(0x801131F4);
  }
  return opened(0);
}

i32 St08_spawn_list_set_FF_2FC8_5(Ps1Address block) { return list_once(block, 0x80112F90); }
i32 St08_spawn_list_set_FF_2FE0_1(Ps1Address block) { return list_once(block, 0x80112F70); }
i32 St08_spawn_list_set_FF_2FF8_1(Ps1Address block) { return list_once(block, 0x80112F70); }
i32 St08_spawn_list_set_FF_3010_1(Ps1Address block) { return list_once(block, 0x80112F70); }
i32 St08_spawn_list_set_FF_3028_1(Ps1Address block) { return list_once(block, 0x80112F70); }

// Slots 2 and 3 are released when flag 55 is set. The three routines below forward here, so a
// change to this list or slot reaches them too.
i32 St08_spawn_list_and_clear_slot_4_flags_2FE0(Ps1Address block) {
  return list_then_door(block, 0x80112F80, 2, false);
}
i32 St08_spawn_list_and_clear_slot_4_flags_2FF8(Ps1Address block) {
  return St08_spawn_list_and_clear_slot_4_flags_2FE0(block);
}
i32 St08_spawn_list_and_clear_slot_4_flags_3010(Ps1Address block) {
  return St08_spawn_list_and_clear_slot_4_flags_2FE0(block);
}
i32 St08_spawn_list_and_clear_slot_4_flags_3028(Ps1Address block) {
  return St08_spawn_list_and_clear_slot_4_flags_2FE0(block);
}

// Same flow with slots 5 and 6. The _c routine differs in its list alone.
i32 St08_spawn_area_list_then_clear_lock_4_a(Ps1Address block) { return list_then_door(block, 0x80112F88, 5, false); }
i32 St08_spawn_area_list_then_clear_lock_4_b(Ps1Address block) { return St08_spawn_area_list_then_clear_lock_4_a(block); }
i32 St08_spawn_area_list_then_clear_lock_4_c(Ps1Address block) { return list_then_door(block, 0x80112F98, 5, false); }

// These two also swap the door's map node, once, at step 0 and before the list is spawned.
i32 St08_area_spawn_then_unlock_museum_door_a(Ps1Address block) { return list_then_door(block, 0x80112FA0, 5, true); }
i32 St08_area_spawn_then_unlock_museum_door_b(Ps1Address block) { return list_then_door(block, 0x80112FA8, 5, true); }

// Has no list of its own: the first call just moves to step 1, and the door is polled from the
// second call on.
i32 St08_unlock_museum_door_on_flag_225_or_37(Ps1Address block) {
  if (step_of(block) == 0)
    set_step(block, 1);
  else if (step_of(block) == 1)
    door_wait(block);
  return 0;
}

// Files the request directly at mode 2, whereas St08_step_trial_exit_request starts at 1 and waits
// for 2. Stage and area are cut to 8 bits and the coordinates to 16, so callers must stay within
// those ranges.
i32 St08_set_stage_entry_request(i32 stage, i32 area, i32 x, i32 y, i32 z) {
  auto& r = stage_change_request();
  r.mode = 2;
  r.target_stage = c_u8(stage);
  r.target_area = c_u8(area);
  r.x = c_s16(x), r.y = c_s16(y), r.z = c_s16(z);
  r.heading = 0;
  r.place_flag = 0;
  r.fade_out = 10;
  r.fade_in = 2;
  return 0;
}

i32 Stg_step_area_entry_requests(Ps1Address block) {
  if (step_of(block) == 0) {
    Scene_spawn_list(0x80112F78);
    set_step(block, 1);
    return 0;
  }
  if (step_of(block) != 1) return 0;
  // Requests wait until window 0 is closed, and a flag raised while it is open is kept until then.
  // If several are set, 1540 wins over 1541, and 1541 over 1542.
  if (!window_open(0)) {
    if (flag(1540)) {
      St08_set_stage_entry_request(8, 3, 0, 0, 0);
    } else if (flag(1541)) {
      St08_set_stage_entry_request(8, 4, 0, 0, 0);
    } else if (flag(1542)) {
      ps1_w8(kGameStateBlockAddr + 0x78, 0);
      set_flag(512);
      St08_set_stage_entry_request(5, 0, 1062, -1, 9119);
    }
    // Both flags are dropped whichever was used, so the losing one does not fire on a later call.
    Sce_flag_clear(1540);
    Sce_flag_clear(1541);
  }
  // Copies bit 1 of the player's byte into flag 1543 on each call at step 1, whether or not a
  // window is open.
  if (ps1_r8(kPlayer + 0x16B) & 2)
    set_flag(1543);
  else
    Sce_flag_clear(1543);
  return 0;
}

i32 St08_step_entry_requests_or_transition_51(Ps1Address block) {
  // Flag scenes are checked on each call and come first. If one starts during step 0 the step is
  // left alone, so transition 81 is still due on a later call.
  if (flag_scene_started() || step_of(block) != 0) return 0;
  Scene_start_transition(81);
  set_step(block, 255);
  return 0;
}

i32 St08_step_entry_requests_or_spawn_kind_33(Ps1Address block) {
  // As above, a flag scene puts off the spawn without using up step 0.
  if (flag_scene_started() || step_of(block) != 0) return 0;
  // A full pool leaves the trial out until the area is entered again.
  const Ps1Address r = Pool_take_classE0_object();
  if (r != 0) {
    auto& h = ps1_rec<ObjectHeader>(r);
    h.flags = 1;
    h.kind = 0x33;
  }
  set_step(block, 255);
  return 0;
}

}  // namespace st08

PC_R4_OVL(st08, St08_setup_area_locks, PLACEHOLDER)
PC_R4_OVL(st08, St08_flag_1FF_set_with_flag_22F, PLACEHOLDER)
PC_R4_OVL(st08, St08_flag_1FF_set_with_flag_7E6, PLACEHOLDER)
PC_R4_OVL(st08, St08_flag_1FF_set_with_flag_233_spawns, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_list_set_FF_2FC8_5, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_list_set_FF_2FE0_1, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_list_set_FF_2FF8_1, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_list_set_FF_3010_1, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_list_set_FF_3028_1, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_list_and_clear_slot_4_flags_2FE0, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_list_and_clear_slot_4_flags_2FF8, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_list_and_clear_slot_4_flags_3010, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_list_and_clear_slot_4_flags_3028, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_area_list_then_clear_lock_4_a, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_area_list_then_clear_lock_4_b, PLACEHOLDER)
PC_R4_OVL(st08, St08_spawn_area_list_then_clear_lock_4_c, PLACEHOLDER)
PC_R4_OVL(st08, St08_area_spawn_then_unlock_museum_door_a, PLACEHOLDER)
PC_R4_OVL(st08, St08_area_spawn_then_unlock_museum_door_b, PLACEHOLDER)
PC_R4_OVL(st08, St08_unlock_museum_door_on_flag_225_or_37, PLACEHOLDER)
PC_R4_OVL(st08, St08_set_stage_entry_request, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_area_entry_requests, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_entry_requests_or_transition_51, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_entry_requests_or_spawn_kind_33, PLACEHOLDER)
