// Stage overlay 0x0D: the repair scene (the boat mended while the player
// watches, then the shop reloaded) and the opening scene (the boat trip out
// to the lake), each a state table of the scene trampolines, and the cue
// handlers their cue scripts name.
#include "game/stages/st0d/boat_shop.h"

namespace st0d {
namespace {

// Plays two scripted scenes, each in three stages: hold the player and load, run the cue script,
// then clean up. The record w carries the state, a sub-state, the skip flags and the cue script
// pointer, and to_state() restarts the sub-state at 0 for the next routine. While a script runs,
// run_cue() calls the current cue's handler, which picks its work by cue_frame() and places, shows
// or frees the records in w's slots. Cues can also block skipping or file the next area request,
// and the state routines take account of both.
constexpr u32 kRepairStream = 0x20000012, kFirstTripStream = 0x20000014, kLaterTripStream = 0x20000015;
constexpr u32 kFirstTripPack = 138;

u8 state_sub(Ps1Address w) { return sb(w, kSceneSub); }
void to_state(Ps1Address w, i32 state) {
  set_sb(w, kSceneState, state);
  set_sb(w, kSceneSub, 0);
}
void stop_stream() { Cd_enqueue_2(0, 1, 0); }
bool skip_blocked(Ps1Address w) { return (sb(w, kSceneFlags) & kSkipBlocked) != 0; }
// Keeps the request in the flags, so one made during loading or a blocked cue still counts once
// skipping is allowed.
void note_skip(Ps1Address w) {
  if (Scene_check_skip_request()) set_sb(w, kSceneFlags, sb(w, kSceneFlags) | kSkipRequested);
}
bool later_visit(Ps1Address w) { return sb(w, kSceneVisit) != 0; }
void follow_camera() {
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
}

// Slot records the cue handlers place; an empty slot word is skipped.
void place(Ps1Address w, u32 slot, i32 x, i32 y, i32 z, i32 yaw) {
  const Ps1Address r = slot_word(w, slot);
  if (r == 0) return;
  const i32 at[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    ps1_w16(r + 0x14 + 2 * a, c_u16(at[a]));
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
  }
  ps1_w16(r + 0x56, c_u16(yaw));
}
void show_slot(Ps1Address w, u32 slot, bool shown) {
  const Ps1Address r = slot_word(w, slot);
  if (r == 0) return;
  ps1_w8(r, shown ? c_u8(ps1_r8(r) | 2) : c_u8(ps1_r8(r) & ~2));
}
// The freeing routine comes from the caller because the cues need different ones. The slot word
// itself is not cleared here.
void free_slot(Ps1Address w, u32 slot, void (*free_fn)(Ps1Address)) {
  if (const Ps1Address r = slot_word(w, slot)) free_fn(r);
}
// Skipping is blocked before the fade starts, so that a skip in the opening cannot start a second
// fade on top of it.
void cue_fade_out(Ps1Address w) {
  set_sb(w, kSceneFlags, sb(w, kSceneFlags) | kSkipBlocked);
  Fade_start_task(10);
}
void boat_request(u8 area) { request(0xFF, 0x0D, area, kBoat, 0xFF, 0xFF); }

// The opening's last two cues: the boat's crew and the trip out.
void trip_cue(Ps1Address w, bool free_crew, u32 fade_frame) {
  // Steps are matched by exact frame, so fade_frame must be neither 0 nor 90, or the fade would
  // never start.
  const u32 f = cue_frame(w);
  if (f == 0) {
    show_player();
    if (free_crew) free_slot(w, 1, Pool_defer_class40_free);
    Scene_spawn_record(0x8010CFB0);
    Scene_spawn_record(0x8010CFC4);
    if (const Ps1Address r = slot_word(w, 0)) ps1_w8(r + kRecState, 1);
    boat_request(5);
  } else if (f == 90) {
    Scene_spawn_record(0x8010CFD8);
    Scene_spawn_record(0x8010CFEC);
  } else if (f == fade_frame) {
    cue_fade_out(w);
  }
}

}  // namespace

// ---- The repair scene ----
i32 St0d_step_boat_repair_scene_start(Ps1Address w) {
  // Two separate tests and no else: the first call sets sub-state 1 and tries to hold the player
  // at once. While hold_player() fails, later calls try again without repeating the set-up.
  if (state_sub(w) == 0) {
    Camera_init_scene_motion(0, 0, 0);
    ps1_w32(kSceneCameraScriptAddr, 0x8010C8B0);
    ps1_w32(w + 0x0C, 0);
    ps1_w32(w + 0xA4, 0x8010C8FC);
    Scene_spawn_record(0x8010C84C);
    Scene_spawn_record(0x8010C860);
    Sound_request_mix_fade(16);
    set_sb(w, kSceneSub, 1);
  }
  if (state_sub(w) == 1 && hold_player()) {
    hide_player();
    set_sb(w, kSceneFlags, 0);
    player_mode(kPlayerSceneIdle);
    Cd_enqueue_4_id(kRepairStream);
    to_state(w, 1);
  }
  camera_and_cue_steps();
  return 0;
}

i32 St0d_step_scene_callback_until_input(Ps1Address w) {
  if (state_sub(w) == 0) {
    // The scripts wait until the disc is reading, and the counters are reset at that moment, so
    // that the cues run in step with the stream and not with the time spent seeking.
    if (Cd_is_reading()) {
      Scene_reset_script_counters();
      ps1_w32(kSceneCameraScriptAddr, 0x8010C90C);
      ps1_w32(w + 0xA4, 0x8010CEEC);
      set_sb(w, kSceneSub, 1);
    }
  } else if (sb(w, 0x08) == 0xFF) {
    to_state(w, 2);
  } else {
    run_cue(w);
    // A skip counts only while no block, mix fade or screen fade is in force; unlike in the
    // opening, a request made at another moment is not kept. The cue runs first, so a block it
    // raises already holds here.
    if (Scene_check_skip_request() && !skip_blocked(w) && !mix_fade_pending() && !fade_running()) {
      set_sb(w, kSceneFlags, sb(w, kSceneFlags) | kSkipRequested);
      St0d_set_boat_shop_entry_request(1, 0);
      to_state(w, 2);
    }
  }
  camera_and_cue_steps();
  return 0;
}

i32 Stg_finish_boat_shop_repair(Ps1Address w) {
  if (state_sub(w) == 0) {
    func_8002EE90(kScenePools, 128);
    Fog_first_setup();
    stop_stream();
    set_sb(w, kSceneSub, 1);
  } else if (state_sub(w) == 1 && stage_change_request().mode == kRequestChange) {
    // Reached once the stage change stands at kRequestChange. The mode is raised last, after the
    // player, camera and chapter are dealt with, and then no longer matches the test above.
    release_player();
    follow_camera();
    Game_advance_pending_chapter();
    ps1_w8(w, 0);
    stage_change_request().mode = c_u8(stage_change_request().mode + 1);
  }
  return 0;
}

// ---- The opening scene ----
i32 Stg_step_boat_shop_opening(Ps1Address w) {
  // Sub-state 0 falls through so that the first hold is tried in the same call, and 1 repeats
  // until it succeeds.
  switch (state_sub(w)) {
    case 0:
      Sound_request_mix_fade(16);
      set_sb(w, kSceneSub, 1);
      [[fallthrough]];
    case 1:
      if (!hold_player()) break;
      player_mode(kPlayerSceneIdle);
      set_sb(w, kSceneSub, 2);
      break;
    case 2:
      func_8002EE90(kScenePools, 128);
      set_sb(w, kSceneFlags, kSkipBlocked);
      // The visit is noted in the record before flag 18 is set, because afterwards the flag reads
      // as set on the first trip too. later_visit() therefore looks at the record.
      if (flag(18)) {
        set_sb(w, kSceneVisit, 1);
      } else {
        set_sb(w, kSceneVisit, 0);
        set_flag(18);
      }
      Sce_flag_clear(1540);
      Scene_spawn_record(0x8010CF60);
      boat_request(5);
      set_sb(w, kSceneSub, 3);
      break;
    case 3:
      pose_player(kBoat, 0);
      ps1_w8(kPlayerRecordAddr + kPlayerCarried, 1);
      // Slot 0's record becomes the player's carrier; the departure state clears the carried byte
      // again.
      ps1_w32(kPlayerRecordAddr + kPlayerCarrier, slot_word(w, 0));
      ps1_w8(kPlayerRecordAddr + kPlayerCarryByte, 0);
      Camera_init_scene_motion(0, 0, 0);
      ps1_w32(w + 0x0C, 0);
      ps1_w32(kSceneCameraScriptAddr, later_visit(w) ? 0x8010D278 : 0x8010D000);
      ps1_w32(w + 0xA4, 0x8010D04C);
      if (!later_visit(w)) {
        Scene_spawn_record(0x8010CF88);
        Scene_spawn_record(0x8010CF9C);
        Cd_enqueue_6(kFirstTripPack);
      }
      Fade_start_task(2);
      camera_and_cue_steps();
      set_sb(w, kSceneSub, 4);
      break;
    case 4:
      note_skip(w);
      camera_and_cue_steps();
      // The first trip also waits for the disc, which may still be busy with the pack queued in
      // sub-state 3. A later trip queues no pack, so the fade alone decides.
      if (fade_running() || (!later_visit(w) && Cd_is_busy())) break;
      Cd_enqueue_4_id(later_visit(w) ? kLaterTripStream : kFirstTripStream);
      set_sb(w, kSceneSub, 5);
      break;
    case 5:
      note_skip(w);
      player().control_flags |= 0x20;
      camera_and_cue_steps();
      if (!Cd_is_reading()) break;
      Scene_reset_script_counters();
      ps1_w32(kSceneCameraScriptAddr, later_visit(w) ? 0x8010D2C4 : 0x8010D05C);
      ps1_w32(w + 0xA4, later_visit(w) ? 0x8010D430 : 0x8010D258);
      // Clears the top flag bit and keeps the rest for the next state: 0x81 would become 0x01.
      set_sb(w, kSceneFlags, sb(w, kSceneFlags) & 0x7F);
      to_state(w, 1);
      set_sb(w, 6, 0);
      set_sb(w, 7, 0);
      break;
    default:
      break;
  }
  return 0;
}

i32 St0d_step_boat_shop_opening_skippable(Ps1Address w) {
  note_skip(w);
  if (sb(w, 0x08) == 0xFF) {
    to_state(w, 2);
  } else {
    run_cue(w);
    // A skip noted earlier, even during loading, takes effect on the first call that finds the
    // block off. The state changes at once, and the departure waits for the fade to end.
    if ((sb(w, kSceneFlags) & kSkipRequested) && !skip_blocked(w)) {
      Fade_start_task(8);
      to_state(w, 2);
    }
  }
  camera_and_cue_steps();
  return 0;
}

i32 St0d_step_boat_shop_lake_departure(Ps1Address w) {
  switch (state_sub(w)) {
    case 0:
      func_8002EE90(kScenePools, 128);
      stop_stream();
      if (sb(w, kSceneFlags) & kSkipRequested) Fog_first_setup();
      set_sb(w, kSceneSub, 1);
      break;
    case 1:
      // Both fades must be over before the player and camera are handed back, so the switch does
      // not cut into them.
      if (mix_fade_pending() || fade_running()) break;
      release_player();
      follow_camera();
      set_sb(w, kSceneSub, 2);
      break;
    case 2:
      player().flags = static_cast<u8>(player().flags & ~3);
      request(2, 0x0B, 2, {12800, -610, 1024}, 0xFF, 2, 1024);
      ps1_w8(kPlayerRecordAddr + kPlayerCarried, 0);
      ps1_w8(w, 0);
      break;
    default:
      break;
  }
  return 0;
}

// ---- Cue handlers ----
i32 St0d_step_boat_shop_entry_cue_00_idle(Ps1Address) { return 0; }
// Idle cues still need a handler, because run_cue() calls the address in the record without
// testing it for zero.
i32 St0d_step_boat_shop_entry_cue_02_idle(Ps1Address) { return 0; }
i32 St0d_step_boat_shop_entry_cue_03_idle(Ps1Address) { return 0; }
i32 St0d_step_boat_shop_first_visit_cue_00_idle(Ps1Address) { return 0; }

i32 St0d_cue_place_pair_and_set_entry(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  place(w, 0, 174, -394, -261, 1024);
  place(w, 1, 86, -477, -331, 1024);
  request(0xFF, 0x0D, 2, kLanding, 0xFF, 0xFF);
  return 0;
}

i32 St0d_cue_place_boat_shop_actor(Ps1Address w) {
  if (cue_frame(w) == 0) {
    place(w, 0, 132, -477, -260, 1479);
    Scene_spawn_record(0x8010C874);
  } else if (cue_frame(w) == 90) {
    Scene_spawn_record(0x8010C89C);
  }
  return 0;
}

i32 St0d_step_cue_free_actor(Ps1Address w) {
  if (cue_frame(w) == 0) free_slot(w, 4, func_80031824);
  return 0;
}

i32 St0d_step_boat_shop_cue_fade(Ps1Address w) {
  if (cue_frame(w) == 30) cue_fade_out(w);
  return 0;
}

i32 St0d_step_boat_shop_spawn_cue(Ps1Address w) {
  if (cue_frame(w) == 0) {
    Scene_spawn_record(0x8010C888);
    Fade_start_task(2);
  } else if (!fade_running()) {
    // Frame 0 starts the fade, so this is looked at from a later call on; when the fade has ended,
    // the top flag bit is cleared.
    set_sb(w, kSceneFlags, sb(w, kSceneFlags) & 0x7F);
  }
  return 0;
}

i32 St0d_place_boat_shop_entry_actors(Ps1Address w) {
  if (cue_frame(w) == 0) {
    place(w, 0, 48, -477, -290, 1251);
    place(w, 1, 0, -381, -160, 3072);
    place(w, 2, -22, -477, -332, 2000);
    free_slot(w, 3, func_800318D8);
  } else if (cue_frame(w) == 130) {
    // Slot 1 moves a second time: y from -381 to -477, z from -160 to -122 and yaw from 3072 to 0,
    // with x staying at 0.
    place(w, 1, 0, -477, -122, 0);
  }
  return 0;
}

i32 St0d_cue_clear_flag_2_and_turn_actor(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  show_slot(w, 1, false);
  if (const Ps1Address r = slot_word(w, 2)) ps1_w16(r + 0x56, 2162);
  return 0;
}

i32 St0d_cue_swap_actor_flag_2(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  show_slot(w, 1, true);
  show_slot(w, 2, false);
  return 0;
}

// At frame 60, fade set 2 asks for area 0 with mode 1 and fades 10 and 2.
i32 St0d_cue_clear_flag_2_and_set_entry(Ps1Address w) {
  if (cue_frame(w) == 0)
    show_slot(w, 1, false);
  else if (cue_frame(w) == 60)
    St0d_set_boat_shop_entry_request(2, 0);
  return 0;
}

i32 St0d_cue_free_actors_and_load_3(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  hide_player();
  free_slot(w, 2, func_80031824);
  free_slot(w, 3, func_80031824);
  Scene_spawn_record(0x8010CF74);
  boat_request(3);
  return 0;
}

i32 St0d_step_boat_shop_entry_fade(Ps1Address w) {
  trip_cue(w, true, 254);
  return 0;
}

// Leaves slot 1 alone and fades at frame 221, 33 frames sooner than the longer cue.
i32 St0d_step_boat_shop_entry_short_fade(Ps1Address w) {
  trip_cue(w, false, 221);
  return 0;
}

}  // namespace st0d

PC_R4_OVL(st0d, St0d_step_boat_repair_scene_start, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_scene_callback_until_input, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_finish_boat_shop_repair, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_step_boat_shop_opening, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_opening_skippable, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_lake_departure, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_entry_cue_00_idle, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_entry_cue_02_idle, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_entry_cue_03_idle, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_first_visit_cue_00_idle, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_cue_place_pair_and_set_entry, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_cue_place_boat_shop_actor, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_cue_free_actor, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_cue_fade, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_spawn_cue, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_place_boat_shop_entry_actors, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_cue_clear_flag_2_and_turn_actor, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_cue_swap_actor_flag_2, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_cue_clear_flag_2_and_set_entry, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_cue_free_actors_and_load_3, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_entry_fade, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_boat_shop_entry_short_fade, PLACEHOLDER)
