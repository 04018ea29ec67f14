// Stage overlay 0x0B: the lake's area handlers, which turn the boat
// encounter's story flags into scenes, and its three scenes (the lake entry,
// the boat's arrival and the return to the boat shop) with their cue routines,
// the disc transition between the arrival's halves and the splashes.
#include "game/stage/framework/area_steps.h"
#include "game/stage/framework/cue_slots.h"
#include "game/stages/st0b/lake_battle.h"

namespace st0b {
namespace {

constexpr Ps1Address kSpawnListLake = 0x80119890, kSpawnListLakeAfter = 0x80119898;
constexpr u32 kFlagBoatShopOpen = 39, kFlagBoatReady = 84, kFlagArrival = 41;
constexpr i32 kSceneCrossed = 33, kSceneBoatShop = 38, kSceneBossBeaten = 35, kSceneArrival = 39;

// Scene spawn records, camera scripts and cue rows (stage data).
constexpr Ps1Address kEntryGuide = 0x801198AC, kEntryCast1 = 0x801198C0, kEntryCast2 = 0x801198D4;
constexpr Ps1Address kEntryFive = 0x801198FC;
constexpr Ps1Address kArrival0 = 0x80119D14, kArrival1 = 0x80119D28, kArrival2 = 0x80119D3C;
// Spawn records stand 0x14 apart, so the five from kArrivalFive end exactly at kArrivalBoat:
// 0x80119D64 + 5 * 0x14 = 0x80119DC8. A longer run would spill into the boat's record.
constexpr Ps1Address kArrivalBoss = 0x80119D50, kArrivalFive = 0x80119D64, kArrivalBoat = 0x80119DC8;
constexpr Ps1Address kShopBoat = 0x8011A2F8;
// The entry's loading phase draws the wash at this level without changing it;
// St0b_step_scene_overlay_fade later counts it down.
constexpr Ps1Address kOverlayFadeByte = 0x80119D04;
constexpr Ps1Address kCameraOffsets = 0x8011A2C0;  // i16: 0-3 the flash's shake, 4-7 the jitter
constexpr Ps1Address kSprayRows = 0x8011A2D0;      // 8 bytes: i16 x, y, z
constexpr Ps1Address kSceneSpeed = 0x8012034C;
constexpr Ps1Address kSceneCameraLift = 0x800BC7D4;  // 16.16, added to the scene camera's eye
constexpr Ps1Address kLocalTurn = kGameLocalsAddr + 0xC80;  // the speed turned by the yaw, then its i16 form

constexpr u32 kStreamEntry = 0x2000000D, kStreamArrival = 0x2000000C, kStreamArrivalLate = 0x20000010,
              kStreamShop = 0x20010008;

// SceneWork bytes of these scenes.
constexpr u32 kPhase = 0x04, kStep = 0x05, kCountA = 0x06, kCountB = 0x07, kFlags = 0x0A;
constexpr u8 kCueEnd = 0xFF;
constexpr u32 kHold = 0x0D;  // a scene actor's spawn parameter 1: it waits while non-zero

u8 sb(Ps1Address w, u32 off) { return ps1_r8(w + off); }
void set_sb(Ps1Address w, u32 off, i32 v) { ps1_w8(w + off, c_u8(v)); }
void next_sub(Ps1Address w) { set_sb(w, kStep, sb(w, kStep) + 1); }
// Clears the sub-step as well, so each phase begins at its case 0. Passing 2 leaves out the phase
// in between.
void next_phase(Ps1Address w, u32 by = 1) {
  set_sb(w, kPhase, sb(w, kPhase) + static_cast<i32>(by));
  set_sb(w, kStep, 0);
}
// Only remembers the request, in bit 0. While open_scene's 0x80 is also set the byte reads 0x81,
// not 1, so a skip asked for during loading waits until the set-up drops that bit.
void note_skip(Ps1Address w) {
  if (Scene_check_skip_request() != 0) set_sb(w, kFlags, sb(w, kFlags) | 1);
}
void scripts() {
  Camera_step_scene_script();
  Scene_step_script_record();
}
// At the end marker no cue row remains to be dispatched, so the handler must not be called.
void run_cue(Ps1Address w) {
  if (sb(w, 0x08) != kCueEnd) stg::call_cue_handler(w);
}
u32 frame(Ps1Address w) { return stg::cue_frame(w); }
void end_scene(Ps1Address w) { set_sb(w, 0x00, 0); }
void follow_player() {
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
}
void release_player() { func_80042314(kPlayerRecordAddr); }
// Common start of a scene. The 0x80 in the flags marks set-up as still going on; the phases clear
// it with "& 1", which keeps a skip noted meanwhile.
void open_scene(Ps1Address w, u32 pools, Ps1Address cues, Ps1Address camera) {
  func_8002EE90(pools, 128);
  Camera_init_scene_motion(0, 0, 0);
  set_sb(w, kFlags, 0x80);
  ps1_w32(w + 0x0C, 0);
  Scene_start_script(cues, camera);
}
// A slot's record freed from its pool; a 0 word (its spawn found the pool
// full) names none.
void free40(Ps1Address w, u32 n) {
  if (const Ps1Address r = stg::cue_slot(w, n)) Pool_defer_class40_free(r);
}
void free20(Ps1Address w, u32 n) {
  if (const Ps1Address r = stg::cue_slot(w, n)) func_80031824(r);
}
void free60(Ps1Address w, u32 n) {
  if (const Ps1Address r = stg::cue_slot(w, n)) func_800318D8(r);
}
// Writes 0 whatever the count was, whereas raise_hold adds one. After two raises one release is
// enough.
void release_hold(Ps1Address w, u32 n) { stg::slot_byte(w, n, kHold, 0); }
void raise_hold(Ps1Address w, u32 n) {
  if (const Ps1Address r = stg::cue_slot(w, n)) ps1_w8(r + kHold, c_u8(ps1_r8(r + kHold) + 1));
}
// The records must lie one after another in stage data; the caller's count is the only limit.
void spawn_run(Ps1Address first, u32 n) {
  for (u32 i = 0; i < n; ++i) Scene_spawn_record(first + sizeof(SceneSpawnRecord) * i);
}
void grey_wash(u8 level) { Stg_draw_color_overlay_a(level, level, level, 2); }
// Turns a whole-unit i16 into 16.16. The value stays in the camera word until something overwrites
// it, so a shake has to be ended by writing 0.
void camera_lift(i32 entry) { ps1_store<i32>(kSceneCameraLift, c_sll(ps1_load<i16>(kCameraOffsets + 2 * entry), 16)); }

// The stage change of a finished scene: place flag 0, fade-in 2.
void request_stage(u8 stage, u8 area, i32 x, i32 y, i32 z, i32 heading) {
  // Fills the request for a move to another place with its position, while
  // St0b_load_lake_stage_request asks for kRequestMove within stage 0x0B.
  auto& r = stage_change_request();
  r.mode = kRequestChange;
  r.target_stage = stage;
  r.target_area = area;
  r.x = c_s16(x);
  r.y = c_s16(y);
  r.z = c_s16(z);
  r.heading = c_s16(heading);
  r.place_flag = 0;
  r.fade_in = 2;
  r.fade_out = 0xFF;
}

// Slot 0 moved along its heading by the scene speed.
void slot0_by_speed(Ps1Address w) {
  const Ps1Address r = stg::cue_slot(w, 0);
  if (r == 0) return;
  // The speed is taken as an offset along local x, turned by the slot's heading, then reduced to
  // i16 at +12. The turn must come before the reduction, as the second call reads what the first
  // has written.
  Offset_rotate_y(kLocalTurn, ps1_load<i16>(r + 0x56), ps1_load<i32>(kSceneSpeed), 0, 0);
  func_80030150(kLocalTurn, kLocalTurn + 12);
  // Only x and z are added, from +12 and +16, so the boat keeps its height. The scratch at
  // kLocalTurn is written afresh on each call and carries nothing between frames.
  ps1_w16(r + 0x14, c_u16(c_add(ps1_load<i16>(r + 0x14), ps1_load<i16>(kLocalTurn + 12))));
  ps1_w16(r + 0x18, c_u16(c_add(ps1_load<i16>(r + 0x18), ps1_load<i16>(kLocalTurn + 16))));
}

}  // namespace

// ---- Area handlers ----------------------------------------------------------

i32 St0b_reset_spawn_tracking_and_entry_word(Ps1Address a) {
  Scene_clear_spawned_actor_tracking();
  // A whole word is cleared, which resets both step bytes the handlers below use, a + 4 and a + 5.
  ps1_w32(a + 4, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_reset_spawn_tracking_and_entry_word, 0x80100570)

i32 St0b_step_lake_flag_transition(Ps1Address a) {
  switch (ps1_r8(a + 4)) {
    // The first call only chooses which flag to wait for. The choice is made once: if kFlagBossMet
    // is set later, step 1 goes on waiting for kFlagCrossed.
    case 0: ps1_w8(a + 4, flag(kFlagBossMet) ? 2 : 1); break;
    case 1:
      if (!flag(kFlagCrossed)) break;
      Scene_start_transition(kSceneCrossed);
      // 255 matches no case, so the scene is started once, though the flag stays set.
      ps1_w8(a + 4, 255);
      break;
    case 2:
      if (!flag(kFlagLeftLake)) break;
      Scene_start_transition(kSceneBoatShop);
      ps1_w8(a + 4, 255);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_flag_transition, 0x801005EC)

i32 St0b_step_lake_flag_1D_transition(Ps1Address a) {
  // This handler keeps its progress in a + 5, apart from the a + 4 that the flag handler above
  // uses, so the two do not disturb each other.
  if (ps1_r8(a + 5) == 0 && flag(kFlagBossBeaten)) {
    Scene_start_transition(kSceneBossBeaten);
    ps1_w8(a + 5, 255);
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_flag_1D_transition, 0x8010069C)

i32 St0b_step_lake_battle_setup(Ps1Address a) {
  switch (ps1_r8(a + 4)) {
    case 0:
      // With the shop open the actors depend on whether the boat is ready, and the handler is
      // finished at once.
      if (flag(kFlagBoatShopOpen)) {
        Scene_spawn_list(flag(kFlagBoatReady) ? kSpawnListLake : kSpawnListLakeAfter);
        ps1_w8(a + 4, 255);
      } else {
        Scene_spawn_list(kSpawnListLake);
        // If the arrival flag is already set, the step goes straight to 255 and the scene does not
        // play again; otherwise step 1 waits for the flag.
        ps1_w8(a + 4, flag(kFlagArrival) ? 255 : 1);
      }
      break;
    case 1:
      if (!flag(kFlagArrival)) break;
      Scene_start_transition(kSceneArrival);
      ps1_w8(a + 4, 255);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_battle_setup, 0x801006F0)

i32 St0b_spawn_list_set_FF_97D4_2(Ps1Address a) {
  if (ps1_r8(a + 4) == 0) {
    Scene_spawn_list(kSpawnListLake);
    ps1_w8(a + 4, 255);
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_spawn_list_set_FF_97D4_2, 0x801007BC)

// ---- Stage changes ----------------------------------------------------------

i32 St0b_load_lake_stage_request(i32 area) {
  stg::request_stage_move(kRequestMove, 0x0B, c_u8(area));
  return 0;
}
PC_R4_OVL(st0b, St0b_load_lake_stage_request, 0x80101E2C)

// With the flag, onto the boat's deck.
i32 St0b_load_lake_stage_request_placed(i32 placed, i32 area) {
  // The plain request is made first and the position written over it after; in the other order the
  // request could replace these coordinates.
  St0b_load_lake_stage_request(area);
  if (placed != 0) {
    auto& r = stage_change_request();
    r.x = 2560;
    r.y = -610;
    r.z = -8192;
    r.heading = 1536;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_load_lake_stage_request_placed, 0x80101070)

// ---- The lake entry ---------------------------------------------------------

i32 Stg_step_lake_entry_cd(Ps1Address w) {
  const u8 level = ps1_r8(kOverlayFadeByte);
  grey_wash(level);
  // A skip is noted on each call while the disc loads, but this phase does not act on it.
  note_skip(w);
  switch (sb(w, kStep)) {
    case 0:
      open_scene(w, 126, 0x80119C9C, 0x80119960);
      Scene_spawn_record(kEntryGuide);
      stg::slot_state(w, 0, 9);
      St0b_load_lake_stage_request(0);
      next_sub(w);
      break;
    case 1:
      // Nothing is done to the player's record until the player is held; until then this step
      // repeats.
      if (!player_held()) break;
      ps1_w8(kPlayerRecordAddr, ps1_r8(kPlayerRecordAddr) | 1);
      control_or(kControlScenePose);
      set_player_mode(3);
      next_sub(w);
      break;
    case 2:
      // Fade and disc load run side by side, and the next step waits for both.
      Fade_start_task(2);
      Cd_enqueue_6(125);
      next_sub(w);
      break;
    case 3:
      if (fade_running() || Cd_is_busy() != 0) break;
      Cd_enqueue_4_id(kStreamEntry);
      // The guide from step 0 is freed before the same record is spawned again, so that two do not
      // stand in the scene. The three records here take slots 0, 1 and 2.
      free40(w, 0);
      Scene_spawn_record(kEntryGuide);
      Scene_spawn_record(kEntryCast1);
      Scene_spawn_record(kEntryCast2);
      next_sub(w);
      break;
    case 4:
      // The scripts are restarted only when the drive is reading the stream, so that the cue
      // frames start with the sound and do not run ahead of a slow disc.
      if (Cd_is_reading() == 0) break;
      Scene_reset_script_counters();
      Scene_start_script(0x80119CAC, 0x801199B0);
      set_sb(w, kFlags, sb(w, kFlags) & 1);
      next_phase(w);
      break;
    default: break;
  }
  scripts();
  return 0;
}
PC_R4_OVL(st0b, Stg_step_lake_entry_cd, 0x80100844)

i32 St0b_step_lake_stage_reload_request(Ps1Address w) {
  // The steps wait for the fade, but the scripts below do not: with a flag still set, as after a
  // skip, the scene keeps moving while the screen fades.
  if (!fade_running()) switch (sb(w, kStep)) {
      case 0:
        stop_stream();
        func_8002EE90(126, 128);
        Cd_enqueue_6(126);
        next_sub(w);
        break;
      case 1:
        // The fog is set up only after the pack queued in step 0 has finished loading.
        if (Cd_is_busy() != 0) break;
        Fog_first_setup();
        next_sub(w);
        break;
      case 2:
        follow_player();
        release_player();
        stg::player_flags(3, 0);
        ps1_w8(player_at(kPlayerCarried), 0);
        next_sub(w);
        break;
      case 3:
        St0b_load_lake_stage_request_placed(1, 2);
        // Written last. With byte 0 cleared the scene is over, so the request must already be
        // complete.
        end_scene(w);
        break;
      default: break;
    }
  if (sb(w, kFlags) != 0) scripts();
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_stage_reload_request, 0x80100AF8)

// ---- The boat's arrival -----------------------------------------------------

i32 St0b_step_lake_scene_intro(Ps1Address w) {
  note_skip(w);
  switch (sb(w, kStep)) {
    case 0:
      open_scene(w, 126, 0x8011A238, 0x80119DDC);
      St0b_load_lake_stage_request(4);
      // The pack is queued early and loads while the player is being held; step 3 is the first to
      // need it.
      Cd_enqueue_6(127);
      next_sub(w);
      break;
    case 1:
      if (!player_held()) break;
      stg::player_flags(0, 3);
      control_or(kControlScenePose);
      set_player_mode(3);
      next_sub(w);
      break;
    case 2:
      // A step of its own, so the player's byte 0x09 is raised exactly once, one call after the
      // mode is set.
      ps1_w8(player_at(0x09), c_u8(ps1_r8(player_at(0x09)) + 1));
      next_sub(w);
      break;
    case 3:
      if (Cd_is_busy() != 0) break;
      Scene_spawn_record(kArrival0);
      Scene_spawn_record(kArrival1);
      Scene_spawn_record(kArrival2);
      Cd_enqueue_4_id(kStreamArrival);
      next_sub(w);
      break;
    case 4:
      if (Cd_is_reading() == 0) break;
      Fade_start_task(2);
      Scene_reset_script_counters();
      Scene_start_script(0x8011A248, 0x80119E2C);
      next_sub(w);
      break;
    case 5:
      if (fade_running()) break;
      set_sb(w, kFlags, sb(w, kFlags) & 1);
      next_phase(w);
      // The cue routines use these two as switches, A for the camera shake and B for the flash, so
      // both must be 0 before the first cue.
      set_sb(w, kCountA, 0);
      set_sb(w, kCountB, 0);
      break;
    default: break;
  }
  scripts();
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_scene_intro, 0x80101270)

// A skip is not asked for during cue 2, the disc transition.
i32 St0b_step_skippable_boat_arrival_scene(Ps1Address w) {
  if (sb(w, 0x08) == kCueEnd) {
    Fade_start_task(10);
    next_phase(w);
  } else {
    run_cue(w);
    // The second test catches a skip noted earlier. Asked for during the disc transition the flags
    // are 0x81; when that cue drops 0x80 they become 1, and the scene leaves in the same call.
    if ((sb(w, 0x08) != 2 && Scene_check_skip_request() != 0) || sb(w, kFlags) == 1) {
      Fade_start_task(8);
      next_phase(w);
    }
  }
  scripts();
  return 0;
}
PC_R4_OVL(st0b, St0b_step_skippable_boat_arrival_scene, 0x80101480)

i32 St0b_finish_lake_boat_arrival(Ps1Address w) {
  if (!fade_running()) switch (sb(w, kStep)) {
      case 0:
        stop_stream();
        func_8002EE90(126, 128);
        next_sub(w);
        break;
      case 1:
        Fog_first_setup();
        follow_player();
        release_player();
        next_sub(w);
        break;
      case 2:
        stg::player_flags(3, 0);
        request_stage(0x0B, 2, -512, -257, -768, 2048);
        ps1_w8(player_at(kPlayerCarried), 0);
        ps1_w8(kOnBoatByte, 0);
        Game_advance_pending_chapter();
        end_scene(w);
        break;
      default: break;
    }
  if (sb(w, kFlags) != 0) scripts();
  return 0;
}
PC_R4_OVL(st0b, St0b_finish_lake_boat_arrival, 0x80101524)

// ---- The return to the boat shop --------------------------------------------

i32 St0b_step_entry_scene_table_switch(Ps1Address w) {
  switch (sb(w, kStep)) {
    case 0:
      if (!player_held()) break;
      stg::player_flags(0, 2);
      set_player_mode(3);
      // Starting speed of the boat, which St0b_step_scene_offset_ramp then slows; it has to be set
      // before the first cue moves slot 0.
      ps1_store<i32>(kSceneSpeed, 400);
      next_sub(w);
      break;
    case 1:
      func_8002EE90(86, 128);
      // The boat is null when the spawn fails, and the bit is cleared only on a real record.
      if (const Ps1Address boat = Scene_spawn_record(kShopBoat)) ps1_w8(boat + 6, ps1_r8(boat + 6) & ~0x20u);
      Cd_enqueue_4_id(kStreamShop);
      next_sub(w);
      break;
    case 2:
      Camera_init_scene_motion(0, 0, 0);
      ps1_w32(w + 0x0C, 0);
      Scene_start_script(0x8011A410, 0x8011A3C4);
      Fade_start_task(2);
      // This call runs the scripts twice, here and again after falling through to step 3, so the
      // opening script is two steps along by its end.
      scripts();
      next_sub(w);
      [[fallthrough]];
    case 3:
      scripts();
      if (fade_running()) break;
      Scene_start_script(0x8011A394, 0x8011A30C);
      next_phase(w);
      set_sb(w, kCountA, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_entry_scene_table_switch, 0x80102270)

i32 St0b_scene_step_until_choice(Ps1Address w) {
  if (sb(w, 0x08) == kCueEnd) {
    // A scene played to its end jumps over the next phase; a skip below goes to that phase
    // instead, with bit 0 set and its own fade started.
    next_phase(w, 2);
  } else {
    run_cue(w);
    if ((sb(w, kFlags) & 0x80) == 0 && Scene_check_skip_request() != 0) {
      set_sb(w, kFlags, sb(w, kFlags) | 1);
      Fade_start_task(10);
      next_phase(w);
    }
  }
  scripts();
  return 0;
}
PC_R4_OVL(st0b, St0b_scene_step_until_choice, 0x80102430)

i32 St0b_finish_scene_and_request_boat_shop(Ps1Address w) {
  switch (sb(w, kStep)) {
    // Lets one call pass before the fade is first asked about.
    case 0: next_sub(w); break;
    case 1:
      if (fade_running()) break;
      func_8002EE90(86, 128);
      // Bit 0 is set when the player skipped, and only then is the fog set up again.
      if (sb(w, kFlags) & 1) Fog_first_setup();
      func_8001F158();
      release_player();
      follow_player();
      stop_stream();
      next_sub(w);
      break;
    case 2:
      stg::player_flags(3, 0);
      request_stage(0x0D, 0, 1800, -129, -40, 0);
      ps1_w8(player_at(kPlayerCarried), 0);
      ps1_w8(kOnBoatByte, 0);
      // St0b_step_lake_flag_transition starts this scene while the flag is set, so leaving it set
      // would play the return again on a later visit.
      Sce_flag_clear(kFlagLeftLake);
      end_scene(w);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_finish_scene_and_request_boat_shop, 0x8010255C)

// ---- Cue routines -----------------------------------------------------------

i32 St0b_step_scene_overlay_fade(Ps1Address w) {
  // The level drawn is the one before the decrement: starting at 3 the washes are 3, 2 and 1, then
  // none. The test for 0 also keeps the byte from wrapping to 255.
  if (const u8 level = ps1_r8(kOverlayFadeByte); level != 0) {
    grey_wash(level);
    ps1_w8(kOverlayFadeByte, level - 1);
  }
  if (frame(w) == 100) release_hold(w, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_scene_overlay_fade, 0x80100C34)

i32 St0b_cue_mode_2_then_clear_f0D_at_28_32(Ps1Address w) {
  switch (frame(w)) {
    case 0:
      stg::slot_state(w, 0, 2);
      release_hold(w, 0);
      break;
    case 40: release_hold(w, 1); break;
    case 50: release_hold(w, 2); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_mode_2_then_clear_f0D_at_28_32, 0x80100CAC)

i32 St0b_cue_release_actors_and_reload_stage(Ps1Address w) {
  if (frame(w) != 0) return 0;
  // Each slot must go back to the pool it came from, so the free routine follows the kind of
  // record spawned there: slots 0 and 1 are class 0x40, slot 2 is not.
  free40(w, 0);
  free40(w, 1);
  free20(w, 2);
  St0b_load_lake_stage_request(2);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_release_actors_and_reload_stage, 0x80100D10)

i32 St0b_cue_spawn_five_entries(Ps1Address w) {
  if (frame(w) == 0) spawn_run(kEntryFive, 5);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_spawn_five_entries, 0x80100E2C)

i32 St0b_cue_release_five_and_spawn_three_actors(Ps1Address w) {
  if (frame(w) != 0) return 0;
  free40(w, 1);
  for (u32 n = 2; n <= 5; ++n) free20(w, n);
  St0b_load_lake_stage_request(0);
  // Count A is a latch here: when this cue routine runs its first frame again, it still frees and
  // asks for area 0 but does not spawn the three a second time.
  if (sb(w, kCountA) != 0) return 0;
  set_sb(w, kCountA, 1);
  Scene_spawn_record(kEntryGuide);
  stg::slot_state(w, 0, 3);
  Scene_spawn_record(kEntryCast1);
  stg::slot_state(w, 1, 2);
  Scene_spawn_record(kEntryCast2);
  stg::slot_state(w, 2, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_release_five_and_spawn_three_actors, 0x80100E8C)

i32 St0b_cue_clear_f0D_at_0A(Ps1Address w) {
  if (frame(w) == 10) release_hold(w, 1);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_clear_f0D_at_0A, 0x80100F84)

i32 St0b_cue_set_two_actor_modes(Ps1Address w) {
  if (frame(w) != 0) return 0;
  stg::slot_state(w, 0, 5);
  stg::slot_byte(w, 1, kRecState, 4);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_set_two_actor_modes, 0x80100FA8)

i32 St0b_step_lake_entry_actor_modes(Ps1Address w) {
  switch (frame(w)) {
    case 0: stg::slot_state(w, 0, 6); break;
    case 80: stg::slot_state(w, 0, 7); break;
    case 260: stg::slot_state(w, 0, 8); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_entry_actor_modes, 0x80100FDC)

i32 St0b_cue_child_mode_5(Ps1Address w) {
  if (frame(w) == 0) stg::slot_state(w, 1, 5);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_child_mode_5, 0x80101048)

i32 St0b_step_scene_cue_color_flash(Ps1Address w) {
  switch (frame(w)) {
    case 30:
      for (const u32 n : {0u, 1u, 6u}) release_hold(w, n);
      // Count A stays raised after this cue, so the shake continues until St0b_step_cued_jitter
      // clears it.
      set_sb(w, kCountA, sb(w, kCountA) + 1);
      break;
    case 35:
    case 58:
    case 62: set_sb(w, kCountB, sb(w, kCountB) + 1); break;
    case 55:
    case 59:
    case 63: set_sb(w, kCountB, 0); break;
    default: break;
  }
  if (sb(w, kCountA) != 0) camera_lift(frame_counter() & 3);
  // The frame cases run first, so the flash shows on frames 35 to 54, then for the single frames
  // 58 and 62.
  if (sb(w, kCountB) != 0) Stg_draw_color_overlay_b(128, 128, 128, 2);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_scene_cue_color_flash, 0x801016A4)

i32 St0b_step_cued_jitter(Ps1Address w) {
  switch (frame(w)) {
    case 0:
      set_sb(w, kCountA, 0);
      // The lift keeps its last value, so clearing the count alone would leave the camera
      // displaced by the last shake offset.
      ps1_store<i32>(kSceneCameraLift, 0);
      stg::slot_state(w, 0, 2);
      release_hold(w, 0);
      break;
    case 180: set_sb(w, kCountA, sb(w, kCountA) + 1); break;
    case 250:
      set_sb(w, kCountA, 0);
      ps1_store<i32>(kSceneCameraLift, 0);
      break;
    default: break;
  }
  // Shakes from frame 180 to 249, 70 frames, taking table entries 4 to 7 in turn; the flash cue
  // uses entries 0 to 3.
  if (sb(w, kCountA) != 0) camera_lift(4 + (frame_counter() & 3));
  return 0;
}
PC_R4_OVL(st0b, St0b_step_cued_jitter, 0x8010179C)

namespace {
// At the cue row's first frame: slot n's state, and it stops waiting.
void start_slot(Ps1Address w, u32 n, u8 state) {
  if (frame(w) != 0) return;
  stg::slot_state(w, n, state);
  release_hold(w, n);
}
}  // namespace

i32 St0b_cue_set_actor_mode_2(Ps1Address w) {
  start_slot(w, 1, 2);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_set_actor_mode_2, 0x80101864)

i32 St0b_step_cue_set_child_mode_2(Ps1Address w) {
  start_slot(w, 6, 2);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_cue_set_child_mode_2, 0x80101890)

i32 St0b_cue_set_actor_mode_3(Ps1Address w) {
  start_slot(w, 0, 3);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_set_actor_mode_3, 0x801018BC)

i32 St0b_cue_set_actor_mode_4(Ps1Address w) {
  start_slot(w, 0, 4);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_set_actor_mode_4, 0x801018E8)

i32 St0b_cue_release_actors_request_stage0b_entry5(Ps1Address w) {
  if (frame(w) == 0) {
    free40(w, 0);
    free40(w, 1);
    free20(w, 6);
    Scene_spawn_record(kArrivalBoss);
    // The boss's record takes slot 0, which was freed just above; the state must be written after
    // the spawn, or it would miss the new record.
    stg::slot_byte(w, 0, kRecState, 2);
    St0b_load_lake_stage_request(5);
  } else if (frame(w) == 70) {
    Fade_start_task(14);
  }
  // Called on each frame of the cue; it chooses its own frames, so it must stay outside the
  // branches above.
  Stg_spawn_lake_scene_effects(w);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_release_actors_request_stage0b_entry5, 0x80101914)

// The arrival's second half comes from another data pack: the cue's frames
// stand at 0 until its stream plays.
i32 Stg_step_lake_disc_transition(Ps1Address w) {
  auto& work = ps1_rec<SceneWork>(w);
  switch (sb(w, kStep)) {
    case 0:
      if (fade_running()) break;
      stop_stream();
      free40(w, 0);
      func_8002EE90(126, 128);
      // Puts 0x80 back, so a skip noted during the load cannot end the scene until the new actors
      // stand.
      set_sb(w, kFlags, 0x80);
      Fade_start_task(7);
      Cd_enqueue_6(128);
      next_sub(w);
      break;
    case 1:
      if (Cd_is_busy() != 0 || fade_running()) break;
      Cd_enqueue_4_id(kStreamArrivalLate);
      next_sub(w);
      // The frame count is held at 0 here and in the wait below, so frames 20 and 500 are counted
      // from the moment the stream is read, however long the disc took.
      work.frames_in_record = 0;
      break;
    case 2:
      if (Cd_is_reading() == 0) {
        work.frames_in_record = 0;
        break;
      }
      if (frame(w) != 20) break;
      // Takes four of the five records; these fill slots 0 to 3, kArrival2 goes to slot 6 and the
      // boat to slot 5, which is why the frees in step 3 name those slots.
      spawn_run(kArrivalFive, 4);
      Scene_spawn_record(kArrival2);
      Scene_spawn_record(kArrivalBoat);
      set_sb(w, kFlags, sb(w, kFlags) & 1);
      next_sub(w);
      break;
    case 3:
      if (frame(w) != 500) break;
      // Back to 0, so the next cue routine or scene that uses this sub-step does not begin in the
      // middle.
      set_sb(w, kStep, 0);
      func_8001F158();
      for (const u32 n : {0u, 1u, 2u, 3u, 6u}) free20(w, n);
      free60(w, 5);
      Scene_spawn_record(kArrival0);
      St0b_load_lake_stage_request(1);
      break;
    default: break;
  }
  note_skip(w);
  return 0;
}
PC_R4_OVL(st0b, Stg_step_lake_disc_transition, 0x801019B0)

i32 St0b_cue_actor_and_spawn(Ps1Address w) {
  if (frame(w) == 150) release_hold(w, 0);
  if (frame(w) == 180) Scene_spawn_record(kArrival1);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_actor_and_spawn, 0x80101BD0)

i32 St0b_cue_increment_actor_f0D(Ps1Address w) {
  if (frame(w) == 0) raise_hold(w, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_increment_actor_f0D, 0x80101C24)

i32 St0b_step_cue_swap_actors(Ps1Address w) {
  if (frame(w) != 0) return 0;
  free40(w, 0);
  free40(w, 1);
  Scene_spawn_record(kArrivalFive);
  Scene_spawn_record(kArrival2);
  Scene_spawn_record(kArrivalBoat);
  St0b_load_lake_stage_request(5);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_cue_swap_actors, 0x80101C54)

i32 St0b_cue_release_actors_request_stage0b_entry1(Ps1Address w) {
  if (frame(w) != 0) return 0;
  free20(w, 6);
  free60(w, 5);
  free20(w, 0);
  Scene_spawn_record(kArrival0);
  Scene_spawn_record(kArrival1);
  St0b_load_lake_stage_request(1);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_release_actors_request_stage0b_entry1, 0x80101CC8)

i32 St0b_cue_set_actor_mode_7_clear_second_f0D(Ps1Address w) {
  if (frame(w) == 0) {
    // The state byte is changed and the hold raised in one frame, so slot 0 enters state 7 with
    // its clip standing still; slot 1 is let go 30 frames later.
    stg::slot_byte(w, 0, kRecState, 7);
    raise_hold(w, 0);
  } else if (frame(w) == 30) {
    release_hold(w, 1);
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_set_actor_mode_7_clear_second_f0D, 0x80101D40)

i32 St0b_cue_swap_actors_spawn_seven_request_entry5(Ps1Address w) {
  if (frame(w) != 0) return 0;
  free40(w, 0);
  free40(w, 1);
  Scene_spawn_record(kArrival2);
  Scene_spawn_record(kArrivalBoat);
  spawn_run(kArrivalFive, 5);
  St0b_load_lake_stage_request(5);
  return 0;
}
PC_R4_OVL(st0b, St0b_cue_swap_actors_spawn_seven_request_entry5, 0x80101D98)

i32 Stg_spawn_lake_scene_effects(Ps1Address w) {
  static constexpr i16 kSplashPoints[8][3] = {{-184, -100, -500}, {100, -700, 200},   {220, -120, -10},
                                              {-180, -200, 250},  {130, -150, -300},  {-220, -420, -220},
                                              {-200, -400, -300}, {-41, -800, 120}};
  const u32 f = frame(w);
  const bool splash_only = f == 10 || f == 30 || f == 52 || f == 70 || f == 80 || f == 88;
  const bool with_spray =
      f == 20 || f == 28 || f == 36 || f == 40 || f == 48 || f == 56 || f == 60 || f == 68 || f == 76;
  // Fifteen frames between 10 and 88 produce a splash; on nine of them a spray comes as well.
  if (!splash_only && !with_spray) return 0;
  const auto take = [](u8 subtype, u8 p1) {
    // The pool may be full and give 0. The fields are then skipped, and the caller must test the
    // result before writing a position.
    const Ps1Address s = func_80031618();
    if (s != 0) {
      ps1_w8(s, 5);
      ps1_w8(s + 2, 0x80);
      ps1_w8(s + 3, subtype);
      ps1_w8(s + 0x0C, 0);
      ps1_w8(s + 0x0D, p1);
    }
    return s;
  };
  if (with_spray) {
    // Whole-number division picks one of three rows: frames 20, 28 and 36 give row 0, frames 40,
    // 48 and 56 row 1, frames 60, 68 and 76 row 2. A spray frame below 20 would read before the
    // table.
    const Ps1Address row = kSprayRows + 8 * (f / 20 - 1);
    // Drawn before a record is asked for, so a full pool does not change how many random numbers
    // are used.
    const i32 dx = psyq_rand() & 31, dy = psyq_rand() & 31;
    if (const Ps1Address s = take(0x41, 3)) {
      ps1_w16(s + 0x38, c_u16(c_add(ps1_load<i16>(row), dx)));
      ps1_w16(s + 0x3A, c_u16(c_add(ps1_load<i16>(row + 2), dy)));
      ps1_w16(s + 0x3C, c_u16(c_sub(ps1_load<i16>(row + 4), 31)));
    }
  }
  // Each axis picks its own row, so the eight rows give up to 512 points: picks 0, 1 and 2 give
  // (-184, -700, -10), which is not a row of the table.
  const u32 px = psyq_rand() & 7, py = psyq_rand() & 7, pz = psyq_rand() & 7;
  if (const Ps1Address s = take(0x40, 0)) {
    ps1_store<i16>(s + 0x38, kSplashPoints[px][0]);
    ps1_store<i16>(s + 0x3A, kSplashPoints[py][1]);
    ps1_store<i16>(s + 0x3C, kSplashPoints[pz][2]);
  }
  return 0;
}
PC_R4_OVL(st0b, Stg_spawn_lake_scene_effects, 0x80101FB4)

i32 St0b_advance_scene_script_record_26E4(Ps1Address) {
  func_8001F158();
  return 0;
}
PC_R4_OVL(st0b, St0b_advance_scene_script_record_26E4, 0x801026E4)

// The boat slows to the jetty, then pulls away.
i32 St0b_step_scene_offset_ramp(Ps1Address w) {
  slot0_by_speed(w);
  const i32 speed = ps1_load<i32>(kSceneSpeed);
  if (sb(w, kCountA) == 0) {
    // From 400 the speed falls by 8 a call and reaches exactly 200 after 25 calls, then holds
    // until frame 116.
    if (speed > 200) ps1_store<i32>(kSceneSpeed, c_sub(speed, 8));
    if (frame(w) >= 116) set_sb(w, kCountA, 1);
  } else if (sb(w, kCountA) == 1 && speed < 960) {
    // The limit is tested before adding, so from 200 the last step goes from 952 to 968, a little
    // past 960, after 48 calls.
    ps1_store<i32>(kSceneSpeed, c_add(speed, 16));
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_scene_offset_ramp, 0x80102704)

i32 St0b_step_scene_offset_with_cues(Ps1Address w) {
  // The boat moves on each call, also during the fade, at the speed the ramp left behind.
  slot0_by_speed(w);
  switch (sb(w, kCountA)) {
    case 0:
    // The ramp leaves count A at 1, so one call passes here before the fade starts; from 0 it
    // would be two.
    case 1: set_sb(w, kCountA, sb(w, kCountA) + 1); break;
    case 2:
      Fade_start_task(10);
      set_sb(w, kCountA, 3);
      break;
    case 3:
      if (!fade_running()) func_8001F158();
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_scene_offset_with_cues, 0x801027F4)

}  // namespace st0b
