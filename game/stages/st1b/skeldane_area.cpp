// Stage overlay 0x1B: the airship's area layer: the area routines that
// populate each area and start its first-visit and story scenes, the opening
// routines that check the story once per entry, the flight-exit object and
// the frame routines of the stage's five-tile animation and life refill.
#include "game/stages/st1b/skeldane.h"

namespace st1b {
namespace {

// A spawn-once row: the list, then step 255.
i32 spawn_once(Ps1Address block, Ps1Address list) {
  // Any step other than 0 counts as done, so the list spawns on the first call and later calls do
  // nothing until the step is put back to 0.
  if (area_step(block) != 0) return 0;
  Scene_spawn_list(list);
  set_area_step(block, 255);
  return 0;
}
// The record's mode byte picks the row, so a handler changes what runs at the next dispatch by
// writing that byte. The text only labels the call.
i32 mode_call(Ps1Address table, Ps1Address r, const char* what) { return stg::call({table, 1}, rb(r, kRecMode), r, what); }
// The scene 86 start of area 6; whether it started.
bool start_scene_86() {
  // Flag 51 goes up with the start, so the two area 6 routines share a single start: whichever
  // runs first with flag 33 raised gets true, and later calls get false.
  if (flag(51) || !flag(33)) return false;
  Scene_start_transition(86);
  set_flag(51);
  return true;
}
i32 timed_flag_advance(Ps1Address block) { return Stg_advance_flags_23A_23B_by_timer_and_spawn(block); }

}  // namespace

i32 Skeldane_idle_scene_row_00(Ps1Address) { return 0; }
i32 func_80100224(Ps1Address) { return 0; }

i32 St1b_spawn_list_D938_once(Ps1Address block) {
  if (area_step(block) != 0) return 0;
  // Here the step ends at 1 instead of 255. The gate tests for 0, so the list is held back just
  // the same.
  Scene_spawn_list(kListOnce);
  set_area_step(block, 1);
  return 0;
}

// Scene 72 on the first visit (the step stays 0, so the next frame spawns the
// area), scene 73 once flag 78 is raised and no message is open.
i32 Skeldane_step_area_1_story(Ps1Address block) {
  switch (area_step(block)) {
    case 0:
      // Flag 77 must be raised on this path: the step is still 0 afterwards, and with the flag
      // clear scene 72 would be started again instead of the area being spawned.
      if (!flag(77)) {
        set_flag(77);
        Scene_start_transition(72);
        break;
      }
      Scene_spawn_list(kListFirstArea);
      // Flag 112 limits this fade to the first time the area is spawned. Later visits spawn the
      // list without starting it.
      if (!flag(112)) {
        set_flag(112);
        Fade_start_task(2);
      }
      set_area_step(block, 1);
      break;
    case 1:
      if (!flag(78) || window0_open()) break;
      set_flag(78);
      Scene_start_transition(73);
      // Flag 78 stays raised, so it is the move to 255 that keeps scene 73 from starting again on
      // the next frame.
      set_area_step(block, 255);
      break;
    default:
      break;
  }
  return 0;
}

i32 Skeldane_setup_story_area_2(Ps1Address block) {
  if (area_step(block) != 0) return 0;
  Scene_spawn_list(kListSecondArea);
  // The whole list is spawned first and spawned actors 0 to 2 are taken out again while flag 111
  // is clear. The release has to follow the spawn, and the list's order decides which actors it
  // hits.
  if (!flag(111))
    for (u32 s = 0; s < 3; ++s) Scene_release_spawned_actor(s);
  set_area_step(block, 1);
  return 0;
}

i32 Skeldane_check_story_area_6_scene(Ps1Address block) {
  if (area_step(block) != 0) return 0;
  // The result is dropped because the step goes to 255 either way. If flag 33 is raised later in
  // the same visit, this routine no longer looks at it.
  start_scene_86();
  set_area_step(block, 255);
  return 0;
}

i32 Skeldane_setup_area_6_scene(Ps1Address block) {
  if (area_step(block) != 0) return 0;
  // Scene and list exclude each other: when scene 86 starts, the list is skipped, and step 255
  // keeps it from being spawned on a later frame.
  if (!start_scene_86()) Scene_spawn_list(kListArea6);
  set_area_step(block, 255);
  return 0;
}

// The lists of rows 0 to 2 lie at 0x8010D8C0 + 0x20 * row, plus 0, 8, 0x10 or 0x18 for D12C, D150,
// D174 and D198. D174_1 is 0x8010D8C0 + 0x20 + 0x10 = 0x8010D8F0. The two rows numbered 7 share
// 0x8010D928.
i32 St1b_spawn_list_set_FF_D12C_0(Ps1Address b) { return spawn_once(b, 0x8010D8C0); }
i32 St1b_spawn_list_set_FF_D12C_1(Ps1Address b) { return spawn_once(b, 0x8010D8E0); }
i32 St1b_spawn_list_set_FF_D12C_2(Ps1Address b) { return spawn_once(b, 0x8010D900); }
i32 St1b_spawn_list_set_FF_D12C_7(Ps1Address b) { return spawn_once(b, 0x8010D928); }
i32 St1b_spawn_list_set_FF_D150_0(Ps1Address b) { return spawn_once(b, 0x8010D8C8); }
i32 St1b_spawn_list_set_FF_D150_1(Ps1Address b) { return spawn_once(b, 0x8010D8E8); }
i32 St1b_spawn_list_set_FF_D150_2(Ps1Address b) { return spawn_once(b, 0x8010D908); }
i32 St1b_spawn_list_set_FF_D174_0(Ps1Address b) { return spawn_once(b, 0x8010D8D0); }
i32 St1b_spawn_list_set_FF_D174_1(Ps1Address b) { return spawn_once(b, 0x8010D8F0); }
i32 St1b_spawn_list_set_FF_D174_2(Ps1Address b) { return spawn_once(b, 0x8010D910); }
i32 St1b_spawn_list_set_FF_D174_7(Ps1Address b) { return spawn_once(b, 0x8010D928); }
i32 St1b_spawn_list_set_FF_D198_0(Ps1Address b) { return spawn_once(b, 0x8010D8D8); }
i32 St1b_spawn_list_set_FF_D198_1(Ps1Address b) { return spawn_once(b, 0x8010D8F8); }
i32 St1b_spawn_list_set_FF_D198_2(Ps1Address b) { return spawn_once(b, 0x8010D918); }

// These rows leave the step and the flags untouched, so running them every frame has no effect.
i32 Skeldane_step_story_area_03_idle(Ps1Address) { return 0; }
i32 Skeldane_step_story_area_04_idle(Ps1Address) { return 0; }
i32 Skeldane_step_story_area_05_idle(Ps1Address) { return 0; }
i32 Skeldane_step_story_area_07_idle(Ps1Address) { return 0; }
i32 Skeldane_step_story_area_08_idle(Ps1Address) { return 0; }
i32 Skeldane_step_area_05_idle(Ps1Address) { return 0; }
i32 Skeldane_step_area_08_idle(Ps1Address) { return 0; }

// ---- opening routines ----
i32 Skeldane_check_uptown_return_scene(Ps1Address block) {
  if (area_step(block) == 0) {
    // Flag 565 outranks the departure flags: once it is up, neither scene 84 nor the return record
    // is considered.
    if (flag(565)) {
      for (const u32 n : {2018u, 2019u, 2020u, 2024u}) set_flag(n);
    } else if (flag(557)) {
      // Flag 557 is raised by Skeldane_finish_uptown_departure. With it, flags 556 set and 558
      // clear start scene 84. Without it, the same pair spawns the return record instead, and the
      // step stays 0.
      if (flag(556) && !flag(558)) {
        Scene_start_transition(84);
        set_area_step(block, 255);
      }
    } else if (flag(556) && !flag(558)) {
      Scene_spawn_preserving_slot(kRecordUptownReturn);
    }
  }
  // Raised on every call, also when no branch above applied.
  set_flag(kFlagAreaSetUp);
  return 0;
}

i32 Skeldane_check_entry_7_story(Ps1Address block) {
  // Returns 1 once the late record has been spawned, where the other paths return 0. This return
  // also comes before the set-up flag is written.
  if (area_step(block) == 255) return 1;
  if (area_step(block) == 0) {
    // Runs before the story tests, so the timed advance and the late record can both happen in one
    // call.
    if (flag(569)) timed_flag_advance(block);
    if (flag(42) && !flag(585)) {
      Scene_spawn_preserving_slot(kRecordEntry7Late);
      set_flag(585);
      set_area_step(block, 255);
    } else if (flag(568) && !flag(569)) {
      // The late case is tested first and wins if both hold. Raising flag 569 here closes this
      // branch and opens the timed advance above from the next call on.
      set_flag(569);
      Scene_spawn_preserving_slot(kRecordEntry7Early);
    }
  }
  set_flag(kFlagAreaSetUp);
  return 0;
}

i32 Skeldane_check_entry_8_story(Ps1Address block) {
  if (area_step(block) == 0) {
    // Clearing flag 557 sends Skeldane_check_uptown_return_scene back to its branch without that
    // flag. The timed advance is skipped for as long as this case holds.
    if (flag(42) && !flag(585))
      Sce_flag_clear(557);
    else if (flag(569))
      timed_flag_advance(block);
  }
  set_flag(kFlagAreaSetUp);
  return 0;
}

// ---- the flight exit (class 0xC0) ----
i32 Stg_step_exit_to_stage16_on_scene_flag(Ps1Address r) {
  switch (rb(r, kRecMode)) {
    case 0:
      // The table holds one 32-bit flag number per subtype: subtype 3 reads the word at offset 12.
      // Until that flag is raised the object just waits.
      if (!flag(ps1_r32(kExitFlagTable + 4 * rb(r, kRecSubtype)))) break;
      // Input is cut as soon as the flag is seen, before the message has closed, so the player
      // cannot walk off between the message and the fade.
      player().control_flags |= kControlNoInput;
      wb(r, kRecMode, 1);
      break;
    case 1:
      if (window0_open()) break;
      Fade_start_task(10);
      Sound_request_mix_fade(16);
      wb(r, kRecMode, 2);
      break;
    case 2:
      // Both the picture fade and the mixer's fade byte must have run out. Requesting the stage
      // earlier would cut off whichever is still going.
      if (fade_running() || ps1_r8(kMixerFadeByte) != 0) break;
      // Subtype 0 passes 2 as the third argument and the other subtypes pass 0. The subtype is
      // read before the record is handed to func_800319F4.
      request_stage(kRequestChange, 0x16, rb(r, kRecSubtype) == 0 ? 2 : 0, 0, 0, 0, 0xFF, 0xFF);
      func_800319F4(r);
      break;
    default:
      break;
  }
  return 0;
}

i32 St1b_dispatch_five_tile_animation(Ps1Address r) { return mode_call(kFiveTileModes, r, "five-tile animation mode table"); }
i32 St1b_dispatch_life_refill(Ps1Address r) { return mode_call(kLifeRefillModes, r, "life refill mode table"); }

}  // namespace st1b

PC_R4_OVL(st1b, Skeldane_idle_scene_row_00, PLACEHOLDER)
PC_R4_OVL(st1b, func_80100224, 0x80100224)
PC_R4_OVL(st1b, St1b_spawn_list_D938_once, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_area_1_story, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_setup_story_area_2, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_check_story_area_6_scene, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_setup_area_6_scene, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D12C_0, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D12C_1, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D12C_2, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D12C_7, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D150_0, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D150_1, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D150_2, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D174_0, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D174_1, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D174_2, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D174_7, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D198_0, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D198_1, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_spawn_list_set_FF_D198_2, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_story_area_03_idle, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_story_area_04_idle, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_story_area_05_idle, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_story_area_07_idle, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_story_area_08_idle, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_area_05_idle, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_step_area_08_idle, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_check_uptown_return_scene, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_check_entry_7_story, PLACEHOLDER)
PC_R4_OVL(st1b, Skeldane_check_entry_8_story, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_step_exit_to_stage16_on_scene_flag, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_dispatch_five_tile_animation, PLACEHOLDER)
PC_R4_OVL(st1b, St1b_dispatch_life_refill, PLACEHOLDER)
