// Stage overlay 0x1A: the main gate's area handlers (which start its four
// scenes), the set-up, run and finish steps of the opening, the arena
// intro, the title sequence and the finale (skip rule, stream, data packs,
// the player held and let go, the moves between the stage's areas), and the
// full-screen tiles and the red fan the cue handlers draw.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/cue_slots.h"
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

// Overlay data and work.
inline constexpr Ps1Address kOpeningTilePoint = 0x8012F708;
// Saved by the opening's set-up: the tile's index and the halfword at +2 of its record. The finish
// step uses them to put the tile right after a skip.
inline constexpr Ps1Address kRememberedTile = 0x801396F4, kRememberedTileWord = 0x801396F8;
// ArenaIntroControl (TitleSequenceControl's twin): bit 0 a skip was asked
// for, bit 1 the scene was skipped, bit 7 its stream has not started.
inline constexpr Ps1Address kArenaIntroControl = 0x801396FC;
// One byte shared by the darkening and the brightening ramp of the screen fade. The draw routine
// only counts it up, so it has to be back at 0 before another ramp can play.
inline constexpr Ps1Address kFadeRampCounter = 0x80139734;
inline constexpr Ps1Address kArea2SpawnList = 0x8012E944;
inline constexpr Ps1Address kFinaleVolume = 0x800AD144;
// Scratch points handed to the map queries.
inline constexpr Ps1Address kTilePointA = kGameLocalsAddr + 0x410, kTilePointB = kGameLocalsAddr + 0x418;

inline constexpr u32 kFlagScenesOff = 0x7B0, kFlagChapterDone = 0x56, kFlagOpeningSeen = 0x35;
inline constexpr u32 kFlagEntrance = 0x604, kFlagArenaIntro = 0x57, kFlagFoeBeaten = 0x58, kFlagBossBeaten = 0x6C;
inline constexpr u32 kOpenedParts = 0x31500;

// SceneWork bytes.
inline constexpr u32 kStep = 0x04, kSub = 0x05, kCueStep = 0x06, kCue = 0x08, kControl = 0x0A;
// Bit 0 only says that a skip was asked for. It stays set until the control value is rewritten,
// even if the scene then runs to its own end. Bit 1 is set by a run step's on_skip callback.
inline constexpr u8 kSkipBit = 0x01, kSkippedBit = 0x02, kStreamPending = 0x80;

// Each area handler keeps its step in byte +4. The value 0xFF matches no case and falls to the
// empty default, so it parks the handler for good.
u8 area_step(Ps1Address a) { return ps1_r8(a + 4); }
void set_area_step(Ps1Address a, i32 s) { ps1_w8(a + 4, c_u8(s)); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }
// The handlers but the idle ones and the boss area's hand the frame to scene 0 while flag 0x7B0 holds.
bool scenes_off() {
  // The handler returns before it looks at its step, so its progress is kept while the flag holds,
  // and the transition to 0 is asked for again each frame.
  if (!flag(kFlagScenesOff)) return false;
  Scene_start_transition(0);
  return true;
}

u8 sb(Ps1Address w, u32 off) { return ps1_r8(w + off); }
void set_sb(Ps1Address w, u32 off, i32 v) { ps1_w8(w + off, c_u8(v)); }
// Step, sub-step, cue-step and +7 together.
void to_step(Ps1Address w, u32 step) { ps1_w32(w + kStep, step); }
// Clearing byte 0 of the work ends the scene. The finish steps do this last, after their
// stage-change request is filled in.
void end_scene(Ps1Address w) { ps1_w8(w, 0); }
void scripts() {
  Camera_step_scene_script();
  Scene_step_script_record();
}
// The cursor is where the cue side of the scene starts reading. The word at +0x0C is cleared with
// it, so nothing from an earlier script carries over.
void start_scripts(Ps1Address w, Ps1Address camera, Ps1Address cues) {
  ps1_w32(kSceneCameraScriptAddr, camera);
  ps1_w32(w + 0x0C, 0);
  ps1_rec<SceneWork>(w).cursor = cues;
}
bool player_held() { return func_80042238(kPlayerRecordAddr) == 1; }
bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
void free_pools(u32 mask) { func_8002EE90(mask, 0x80); }
void stop_stream() { Cd_enqueue_2(0, 1, 0); }
void follow_player() {
  Fog_first_setup();
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
}

PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
void player_mode(u16 mode_action) { ps1_w16(kPlayerRecordAddr + 0x08, mode_action); }
void posing() { player().control_flags = c_u8(player().control_flags | 0x10); }
// The scene pose block: the place in both forms, angles (0, 2048, 0) and the clip.
void pose(i32 x, i32 y, i32 z, u8 clip) {
  auto& p = player();
  const i32 at[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    // The same place is stored as 16.16 fixed point and as plain halfwords, and the two must
    // agree. For x = 1408 the fixed form is 0x05800000; for y = -1 it is 0xFFFF0000.
    p.saved_pos_fx[a] = c_sll(at[a], 16);
    p.saved_pos[a] = c_s16(at[a]);
  }
  p.saved_angle[0] = 0;
  p.saved_angle[1] = 2048;
  p.saved_angle[2] = 0;
  p.scripted_clip = clip;
}
void clear_cells() { ps1_w16(kPlayerRecordAddr + 0x168, 0); }

StageChangeRequest& request() { return stage_change_request(); }
// Fills the whole shared request, so nothing stays from an earlier one. Coordinates and heading
// are cut to 16 bits.
void fill_request(u8 mode, u8 stage, u8 area, i32 x, i32 y, i32 z, i32 heading, u8 fade_in, u8 fade_out) {
  auto& r = request();
  r.x = c_s16(x);
  r.y = c_s16(y);
  r.z = c_s16(z);
  r.heading = c_s16(heading);
  r.mode = mode;
  r.place_flag = 0;
  r.target_stage = stage;
  r.target_area = area;
  r.fade_in = fade_in;
  r.fade_out = fade_out;
}

// The remembered tile of the opening gets the opened part list.
void open_remembered_tile() { Stage_idx_swap_node(ps1_load<i16>(kRememberedTile), kOpenedParts); }

// What differs between the four run steps.
struct RunStep {
  // The two sub-steps in which a skip is honoured. In the others the request stays latched in the
  // control byte until one of these is reached.
  u8 skip_subs[2];
  // The scene ends by itself once it is in this sub-step and its cue byte reads 0xFF.
  u8 end_sub;
  Ps1Address control;
  // May be null. It is given the sub-step because the move to step 2 that follows clears that byte
  // in the work.
  void (*on_skip)(u8 sub);
  bool step_pair;  // the finale's sequence pair, every frame before the camera
};

// One frame of a running scene. Both ways out, the natural end and the skip, lead to step 2, where
// the finish routine takes over. The control byte lies outside the four bytes that to_step
// overwrites, so the finish routine can still read how the scene ended.
void run_step(Ps1Address w, const RunStep& k) {
  // Tested before the cue handler is called, so a handler that reaches the end this frame still
  // gets its camera step, and the scene moves on next frame.
  if (sb(w, kSub) == k.end_sub && sb(w, kCue) == 0xFF) {
    to_step(w, 2);
  } else {
    stg::call_cue_handler(w);
    if (k.step_pair) Stg_sequence_pair_step();
    Camera_step_scene_script();
    // The skip is tested on the sub-step and bits the cue handler left.
    const u8 sub = sb(w, kSub);
    const u8 ctl = ps1_r8(k.control);
    // With the stream still pending the skip is held back, not lost. A control of 0x81 waits here;
    // once bit 7 is cleared it reads 0x01 and the skip goes through.
    if ((sub == k.skip_subs[0] || sub == k.skip_subs[1]) && (ctl & kSkipBit) && !(ctl & kStreamPending)) {
      // This fade is what the finish steps wait for in their sub-step 0 before they move the
      // player or free anything.
      Fade_start_task(8);
      if (k.on_skip) k.on_skip(sub);
      to_step(w, 2);
    }
  }
  // Polled after the test above, so a press is acted on in the next frame at the earliest. The bit
  // is ORed in to leave bits 1 and 7 as they are.
  if (Scene_check_skip_request() != 0) ps1_w8(k.control, ps1_r8(k.control) | kSkipBit);
  Scene_step_script_record();
}

void arena_intro_skipped(u8 sub) {
  // Only a skip from sub-step 0 sets bit 1, which makes the finish step request the data pack
  // itself. A skip from sub-step 2 leaves it clear, and the finish step then takes the unskipped
  // path.
  if (sub == 0) ps1_w8(kArenaIntroControl, ps1_r8(kArenaIntroControl) | kSkippedBit);
}
void title_sequence_skipped(u8 sub) {
  // Pools are freed on a skip from either sub-step, but only sub-step 1 marks the scene as skipped
  // and so makes the finish step load the pack.
  free_pools(0x17E);
  if (sub == 1) ps1_w8(kTitleSequenceControl, ps1_r8(kTitleSequenceControl) | kSkippedBit);
}

// In all four tables the second skip sub-step is also the end sub-step. The opening and the finale
// keep their control byte inside the scene work; the other two use a separate word.
inline constexpr RunStep kOpeningRun{{1, 3}, 3, kSceneWorkAddr + kControl, nullptr, false};
inline constexpr RunStep kArenaIntroRun{{0, 2}, 2, kArenaIntroControl, &arena_intro_skipped, false};
inline constexpr RunStep kTitleRun{{1, 3}, 3, kTitleSequenceControl, &title_sequence_skipped, false};
inline constexpr RunStep kFinaleRun{{0, 2}, 2, kSceneWorkAddr + kControl, nullptr, true};

// The arena intro's and title sequence's last sub-steps: a skipped scene
// waits for its area's data pack before the player goes.
bool waited_for_pack(Ps1Address w, bool skipped) {
  switch (sb(w, kSub)) {
    // Unskipped, the wait is one frame: 1 goes to 3, and the next call returns true. Skipped, it
    // goes through 2 and stays there until the drive is no longer busy. Sub-step 0 belongs to the
    // caller, which queues the pack there.
    case 1: set_sb(w, kSub, skipped ? 2 : 3); return false;
    case 2:
      if (Cd_is_busy() == 0) set_sb(w, kSub, 3);
      return false;
    case 3: return true;
    default: return false;
  }
}

}  // namespace

// ---- Area handlers ----

i32 MainGate_step_area_00_raise_pending_chapter(Ps1Address a) {
  if (scenes_off()) return 0;
  switch (area_step(a)) {
    // Only sub-area 8 waits for the flag; from anywhere else the handler parks at once.
    case 0: set_area_step(a, game_block().sub_area == 8 ? 1 : 0xFF); break;
    case 1:
      if (!flag(kFlagChapterDone)) break;
      Game_advance_pending_chapter();
      // Parking straight away keeps the chapter from being advanced again on the next frame, as
      // the flag is still tested every frame in step 1.
      set_area_step(a, 0xFF);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_area_00_raise_pending_chapter, 0x801009E0)

i32 MainGate_step_area_01_scene(Ps1Address a) {
  if (scenes_off()) return 0;
  switch (area_step(a)) {
    case 0:
      // If the opening has been seen, its lasting effect, the opened part list on the tile, is
      // applied on entry without the scene. Otherwise step 1 waits for flag 0x604 and starts scene
      // 0x43.
      if (flag(kFlagOpeningSeen)) {
        Stage_idx_swap_node(Map_cell_tile(kOpeningTilePoint), kOpenedParts);
        set_area_step(a, 0xFF);
      } else {
        set_area_step(a, 1);
      }
      break;
    case 1:
      if (!flag(kFlagEntrance)) break;
      func_8001DA8C(kFlagOpeningSeen);
      Scene_start_transition(0x43);
      set_area_step(a, 0xFF);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_area_01_scene, 0x80100A80)

i32 MainGate_step_area_02_intro(Ps1Address a) {
  if (scenes_off()) return 0;
  switch (area_step(a)) {
    case 0:
      // The list is spawned only while the flag is clear on entry, so returning later brings
      // neither the spawns nor scene 0x44.
      if (!flag(kFlagArenaIntro)) {
        Scene_spawn_list(kArea2SpawnList);
        set_area_step(a, 1);
      } else {
        set_area_step(a, 0xFF);
      }
      break;
    case 1:
      if (!flag(kFlagArenaIntro)) break;
      func_8001DA8C(kFlagArenaIntro);
      Scene_start_transition(0x44);
      set_area_step(a, 0xFF);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_area_02_intro, 0x80100B70)

i32 MainGate_step_area_04_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_04_idle, 0x80100C54)
i32 MainGate_step_area_06_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_06_idle, 0x80100C8C)
i32 MainGate_step_area_07_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_07_idle, 0x80100C94)
i32 MainGate_step_area_08_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_08_idle, 0x80100C9C)
i32 MainGate_step_area_09_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_09_idle, 0x80100CA4)
i32 MainGate_step_area_0A_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_0A_idle, 0x80100CAC)
i32 MainGate_step_area_0B_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_0B_idle, 0x80100CB4)
i32 MainGate_step_area_0C_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_0C_idle, 0x80100CBC)
i32 MainGate_step_area_0D_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_0D_idle, 0x80100CC4)
i32 MainGate_step_area_0E_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_0E_idle, 0x80100CCC)
i32 MainGate_step_area_10_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_area_10_idle, 0x80100DB8)

i32 MainGate_step_area_15_boss_progress(Ps1Address a) {
  switch (area_step(a)) {
    case 0:
      // Picks up from the flags: neither set gives step 1, only the first gives step 2, both give
      // 0xFF. Step 1 itself ends at 0xFF, so step 2 is reached only when the handler starts over
      // from step 0 with the first flag set.
      if (flag(kFlagFoeBeaten))
        set_area_step(a, flag(kFlagBossBeaten) ? 0xFF : 2);
      else
        set_area_step(a, 1);
      break;
    case 1:
      if (!flag(kFlagFoeBeaten)) break;
      func_8001DA8C(kFlagFoeBeaten);
      Scene_start_transition(0x45);
      set_area_step(a, 0xFF);
      break;
    case 2:
      if (!flag(kFlagBossBeaten)) break;
      func_8001DA8C(kFlagBossBeaten);
      // The finale's set-up waits in its sub-step 1 until the mixer fade byte and the fade busy
      // word are both zero, so these are started before the transition.
      Sound_request_mix_fade(16);
      Fade_start_task(14);
      Scene_start_transition(0x46);
      set_area_step(a, 0xFF);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_area_15_boss_progress, 0x80100CD4)

// ---- Stage-change requests ----

i32 MainGate_set_stage1A_entry_request(i32 area) {
  fill_request(kRequestMove, 0x1A, c_u8(area), 0, 0, 0, 0, 0xFF, 0xFF);
  return 0;
}
PC_R4_OVL(st1a, MainGate_set_stage1A_entry_request, 0x80102590)

i32 MainGate_set_stage1A_entry_request_at(i32 area, i32 x, i32 y, i32 z, i32 heading) {
  fill_request(kRequestMove, 0x1A, c_u8(area), x, y, z, heading, 0xFF, 0xFF);
  return heading;
}
PC_R4_OVL(st1a, MainGate_set_stage1A_entry_request_at, 0x80103B34)

i32 MainGate_set_stage17_entry_request(i32 area) {
  const auto& p = player();
  // The player's saved place and heading are carried over unchanged, so the move keeps the
  // coordinates the player had in this stage.
  fill_request(kRequestMove, 0x17, c_u8(area), p.saved_pos[0], p.saved_pos[1], p.saved_pos[2], p.saved_angle[1], 0xFF,
               0xFF);
  return 0;
}
PC_R4_OVL(st1a, MainGate_set_stage17_entry_request, 0x80106F38)

// ---- Scene 0x43: the opening ----

i32 MainGate_setup_area_1_intro(Ps1Address w) {
  switch (sb(w, kSub)) {
    case 0: {
      // Nothing is touched until the player is held; the routine simply tries again each frame.
      if (!player_held()) return 0;
      free_pools(0x15E);
      // Blocks the skip in the run step until this bit is cleared. It also wipes any skip bit left
      // in the byte.
      set_sb(w, kControl, kStreamPending);
      const i32 tile = Map_cell_tile(kOpeningTilePoint);
      ps1_store<i16>(kRememberedTile, c_s16(tile));
      // The halfword has to be read now, before the scene can change the tile, since the finish
      // step writes it back after a skip.
      ps1_store<i16>(kRememberedTileWord, ps1_load<i16>(tile_addr(c_u16(tile)) + 2));
      player_mode(3);
      set_sb(w, kSub, 1);
      return 0;
    }
    case 1:
      Stage_queue_sound_entry(188, 1, 1);
      set_sb(w, kSub, 2);
      return 0;
    case 2:
      Camera_init_scene_motion(0, 0, 0);
      start_scripts(w, 0x8012EB4C, 0x8012F580);
      player_mode(0x0103);
      posing();
      pose(0, -1, 0, 48);
      Scene_spawn_record(0x8012E958);
      // The scripts still get their first step in this frame, after the move to step 1, so the run
      // step starts next frame with both already under way.
      to_step(w, 1);
      scripts();
      return 0;
    default: return 0;
  }
}
PC_R4_OVL(st1a, MainGate_setup_area_1_intro, 0x80100DFC)

i32 MainGate_step_area_1_intro_input(Ps1Address w) {
  run_step(w, kOpeningRun);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_area_1_intro_input, 0x80100FC4)

i32 MainGate_step_area_1_player_setup(Ps1Address w) {
  switch (sb(w, kSub)) {
    case 0:
      if (fade_running()) return 0;
      free_pools(0x156);
      player().flags = c_u8(player().flags | 2);
      player_mode(0x0103);
      posing();
      pose(0, -1, 2048, 0);
      ps1_w32(kPlayerRecordAddr + 0x440, 0x08000000);
      clear_cells();
      follow_player();
      stop_stream();
      // A skip may have cut the scene off before it finished with the tile. The saved halfword
      // goes back first, then the opened part list is swapped in, so the tile ends up open however
      // far the scene got.
      if (sb(w, kControl) & kSkipBit) {
        ps1_store<i16>(tile_addr(ps1_r16(kRememberedTile)) + 2, ps1_load<i16>(kRememberedTileWord));
        open_remembered_tile();
      }
      func_80042314(kPlayerRecordAddr);
      set_sb(w, kSub, 1);
      return 0;
    case 1:
      // Reloads this same stage and area, one frame after the clean-up. The place and heading
      // repeat the pose set above, so the player reappears where he was put.
      fill_request(kRequestChange, 0x1A, 1, 0, -1, 2048, 2048, 1, 0xFF);
      Sound_queue_command(45, 0, 0);
      end_scene(w);
      return 0;
    default: return 0;
  }
}
PC_R4_OVL(st1a, MainGate_step_area_1_player_setup, 0x801010E8)

// ---- Scene 0x44: the arena intro ----

i32 MainGate_setup_arena_intro(Ps1Address w) {
  switch (sb(w, kSub)) {
    case 0:
      Sound_queue_command(46, 1, 0);
      stg::player_flags(0, 2);
      free_pools(0x17E);
      Camera_init_scene_motion(0, 0, 0);
      MainGate_set_stage1A_entry_request(2);
      Scene_reset_script_counters();
      start_scripts(w, 0x8012F894, 0x8012FE48);
      Scene_spawn_record(0x8012F7A4);
      set_sb(w, kSub, 1);
      break;
    case 1:
      // Unlike the opening, this set-up keeps the scripts running below while it waits for the
      // player to be held.
      if (!player_held()) break;
      free_pools(0x100);
      set_sb(w, kSub, 2);
      break;
    case 2:
      to_step(w, 1);
      // Clears the full word, which removes the skip and skipped bits of an earlier run. The
      // finish step tests it as a word too.
      ps1_w32(kArenaIntroControl, 0);
      break;
    default: break;
  }
  scripts();
  return 0;
}
PC_R4_OVL(st1a, MainGate_setup_arena_intro, 0x80103448)

i32 MainGate_step_arena_intro_input(Ps1Address w) {
  run_step(w, kArenaIntroRun);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_arena_intro_input, 0x8010358C)

i32 MainGate_step_arena_start(Ps1Address w) {
  const bool skipped = (ps1_r32(kArenaIntroControl) & kSkippedBit) != 0;
  if (sb(w, kSub) == 0) {
    if (fade_running()) return 0;
    posing();
    pose(0, -1, 0, 0);
    player_mode(0x0103);
    // Zeroes the first byte of each of the four backdrop layer records, stepping by the record
    // size.
    for (u32 i = 0; i < 4; ++i) ps1_w8(kBackdropLayersAddr + kBackdropLayerSize * i, 0);
    clear_cells();
    stop_stream();
    // A skipped scene frees its pools before the pack is queued. An unskipped one keeps them until
    // the wait is over, and frees them further down.
    if (skipped) {
      free_pools(0x17E);
      Cd_enqueue_6(19);
    }
    set_sb(w, kSub, 1);
    return 0;
  }
  if (!waited_for_pack(w, skipped)) return 0;
  stg::player_flags(3, 0);
  if (!skipped) free_pools(0x17E);
  follow_player();
  // Any bit counts here, not just bit 1. A skip from sub-step 2 leaves the word at 0x01: no pack
  // was loaded, but the screen was faded out, so a fade is still started.
  if (ps1_r32(kArenaIntroControl) != 0) Fade_start_task(0);
  MainGate_set_stage1A_entry_request_at(15, 0, -1, 0, 2048);
  MainGate_spawn_kind_13_actor();
  func_80042314(kPlayerRecordAddr);
  end_scene(w);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_arena_start, 0x801036F4)

// ---- Scene 0x45: the title sequence ----

i32 MainGate_begin_title_sequence(Ps1Address w) {
  switch (sb(w, kSub)) {
    case 0:
      stg::player_flags(0, 2);
      player().special_weapon = 0;
      free_pools(0x7E);
      Camera_init_scene_motion(0, 0, 0);
      MainGate_set_stage1A_entry_request(15);
      start_scripts(w, 0x8012FFB4, 0x80130000);
      Scene_spawn_record(0x8012FF64);
      set_sb(w, kSub, 1);
      break;
    case 1:
      if (player_held()) set_sb(w, kSub, 2);
      break;
    case 2:
      ps1_w32(kTitleSequenceControl, 0);
      // The run step's sub-step 0 waits for this read to begin before it switches to the scene's
      // main scripts.
      Cd_enqueue_4_id(0x20010021);
      to_step(w, 1);
      break;
    default: break;
  }
  scripts();
  return 0;
}
PC_R4_OVL(st1a, MainGate_begin_title_sequence, 0x80104BAC)

i32 MainGate_step_title_input(Ps1Address w) {
  if (sb(w, kSub) == 0) {
    // Until the stream reads only the camera moves; then the scene's own scripts start.
    Camera_step_scene_script();
    if (Cd_is_reading() == 0) return 0;
    Scene_reset_script_counters();
    // Replaces the lead-in scripts started by the set-up. The counters are reset first so that the
    // new scripts start from zero.
    ps1_w32(kSceneCameraScriptAddr, 0x80130010);
    ps1_rec<SceneWork>(w).cursor = 0x80130498;
    ps1_w8(kTitleSequenceControl, ps1_r8(kTitleSequenceControl) & ~kStreamPending);
    set_sb(w, kSub, 1);
    return 0;
  }
  // Reached only from sub-step 1 on, so skip requests are not polled while the stream is being
  // waited for.
  run_step(w, kTitleRun);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_title_input, 0x80104CE8)

i32 MainGate_step_arena_entry_setup(Ps1Address w) {
  const bool skipped = (ps1_r32(kTitleSequenceControl) & kSkippedBit) != 0;
  if (sb(w, kSub) == 0) {
    if (fade_running()) return 0;
    pose(0, -1, 0, 0);
    stg::player_flags(3, 0);
    posing();
    player_mode(0x0103);
    clear_cells();
    stop_stream();
    if (skipped) Cd_enqueue_6(191);
    set_sb(w, kSub, 1);
    return 0;
  }
  if (!waited_for_pack(w, skipped)) return 0;
  // A skipped scene had its pools freed when the skip was taken, so only the unskipped path does
  // it here.
  if (!skipped) free_pools(0x17E);
  follow_player();
  if (ps1_r32(kTitleSequenceControl) != 0) Fade_start_task(0);
  // The two gate tiles at each side of the arena's far wall open.
  ps1_store<i16>(kTilePointA, -256);
  ps1_store<i16>(kTilePointA + 2, 0);
  ps1_store<i16>(kTilePointA + 4, 2816);
  ps1_store<i16>(kTilePointB, 256);
  ps1_store<i16>(kTilePointB + 2, 0);
  ps1_store<i16>(kTilePointB + 4, 2816);
  // Four swaps in all. In both rects the tile at x = -256 gets part list 0x40A00 and the one at x
  // = 256 gets 0x40B00. The scratch points must be filled before the queries read them.
  for (const u32 rect : {2u, 15u}) {
    Stage_idx_swap_node(Map_tile_in_stage_rect(rect, kTilePointA), 0x40A00);
    Stage_idx_swap_node(Map_tile_in_stage_rect(rect, kTilePointB), 0x40B00);
  }
  MainGate_set_stage1A_entry_request_at(15, 0, -1, 0, 2048);
  // The actor is kept in the last slot used here so that it can be found again through the scene
  // work.
  ps1_rec<SceneWork>(w).slots[31] = MainGate_spawn_kind_16_hud_actor();
  Sound_queue_command(47, 1, 0);
  func_80042314(kPlayerRecordAddr);
  end_scene(w);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_arena_entry_setup, 0x80104EC8)

// ---- Scene 0x46: the finale ----

i32 MainGate_setup_finale_scene(Ps1Address w) {
  switch (sb(w, kSub)) {
    case 0:
      if (!player_held()) break;
      player_mode(3);
      set_sb(w, kSub, 1);
      break;
    case 1:
      // Both the screen fade and the mixer fade started by the area handler must be over before
      // the new sound entry is queued.
      if (fade_running() || ps1_r8(kMixerFadeByte) != 0) break;
      Stage_queue_sound_entry(192, 1, 1);
      Hud_rows_clear();
      // Writes the whole byte, so a skip latched while sub-steps 0 and 1 were waiting is dropped.
      // One asked for from this frame on is kept as 0x81.
      set_sb(w, kControl, kStreamPending);
      set_sb(w, kSub, 2);
      break;
    case 2:
      // The drive has to be idle before the stream is queued, and sub-step 3 then waits for it to
      // be reading, so that the scripts start together with the stream.
      if (Cd_is_busy() != 0) break;
      Cd_enqueue_4_id(0x2000001F);
      set_sb(w, kSub, 3);
      break;
    case 3: {
      if (Cd_is_reading() == 0) break;
      Camera_init_scene_motion(0, 0, 0);
      start_scripts(w, 0x80130674, 0x80131270);
      player_mode(0x0103);
      posing();
      pose(128, -1, 1408, 48);
      Stg_sequence_pair_select_first(0);
      Stg_sequence_pair_select_second(0);
      player().special_weapon = 0;
      scripts();
      set_sb(w, kSub, 4);
      break;
    }
    case 4:
      Fade_start_task(6);
      // The sequence pair steps before the scripts, in the same order the run step keeps for the
      // finale.
      Stg_sequence_pair_step();
      scripts();
      to_step(w, 1);
      break;
    default: break;
  }
  // Polled during set-up as well, so an early press is remembered and acted on once the run step
  // finds the stream no longer pending.
  if (Scene_check_skip_request() != 0) set_sb(w, kControl, sb(w, kControl) | kSkipBit);
  return 0;
}
PC_R4_OVL(st1a, MainGate_setup_finale_scene, 0x80105278)

i32 MainGate_step_finale_input(Ps1Address w) {
  run_step(w, kFinaleRun);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_finale_input, 0x80105488)

i32 MainGate_finish_finale_scene(Ps1Address w) {
  switch (sb(w, kSub)) {
    case 0:
      if (fade_running()) return 0;
      free_pools(0x156);
      func_80042314(kPlayerRecordAddr);
      ps1_w8(kPlayerRecordAddr + 0xAC, 0);
      clear_cells();
      follow_player();
      stop_stream();
      ps1_store<i16>(kFinaleVolume, 127);
      set_sb(w, kSub, 1);
      return 0;
    case 1:
      // Requested one frame after the clean-up, while the work is still active; ending the scene
      // comes last.
      fill_request(kRequestChange, 0x1B, 1, 0, 0, 0, 0, 0xFF, 0xFF);
      Game_advance_pending_chapter();
      end_scene(w);
      return 0;
    default: return 0;
  }
}
PC_R4_OVL(st1a, MainGate_finish_finale_scene, 0x80105598)

// ---- Screen overlays ----

namespace {
Ps1Address screen_entry() { return frame_current_buffer() + kDisplayBufferOtEntry1; }
// A 320 x 240 semi-transparent tile of (r, g, b), its primitive `bytes` long.
Ps1Address screen_tile(u32 bytes) {
  const Ps1Address p = prim_take(bytes);
  u32* t = prim_words(p);
  // The top byte of the tag is the packet length: three words follow it, 16 bytes in total. A
  // larger `bytes` only reserves more room.
  t[0] = 3u << 24;
  // Byte 7 is the command, a semi-transparent tile of free size. Bytes 4 to 6 hold the colour and
  // are left for the caller to write.
  ps1_w8(p + 7, 0x62);
  t[2] = xy_word(0, 0);
  t[3] = xy_word(kScreenWidth, kScreenHeight);
  return p;
}
void grey(Ps1Address tile, i32 level) {
  for (u32 c = 0; c < 3; ++c) ps1_w8(tile + 4 + c, c_u8(level));
}
// The draw mode is linked last, so the GPU meets it before the shapes.
void link_mode_after(Ps1Address mode_prim, i32 page) {
  SetDrawMode(ps1_to_host(mode_prim), 0, 0, page, nullptr);
  ot_link_after(screen_entry(), mode_prim);
}
// Bits 5 and 6 of the page choose the blend: 79 is 64 + 15, which subtracts the shape from the
// screen, and 47 is 32 + 15, which adds it. With subtraction a higher level means a darker screen.
inline constexpr i32 kSubtractPage = 79, kAddPage = 47;
// The two belong together: the ramp moves by 2 a frame, and 25 x 2 = 50, so it meets the held
// level without a jump. Changing one means changing the other.
inline constexpr i32 kRampFrames = 25, kDark = 50;
}  // namespace

i32 MainGate_draw_screen_fade(i32 type) {
  const Ps1Address tile = screen_tile(40);
  const u8 n = ps1_r8(kFadeRampCounter);
  const bool ramping = n < kRampFrames;
  i32 result = 0, page = kSubtractPage;
  switch (type) {
    case 0:
      if (ramping) {
        // One halfword write sets two colour bytes to n * 2: for n = 10, 10 x 0x0202 = 0x1414, so
        // both are 20. The third byte follows separately.
        ps1_w16(tile + 4, c_u16((n & 0x7F) * 0x0202));
        ps1_w8(tile + 6, c_u8(n * 2));
      } else {
        grey(tile, kDark);
        result = 1;
      }
      break;
    case 1: grey(tile, kDark); break;
    case 2:
      if (ramping) {
        // Runs from 50 down to 2 at n = 24. The call with n = 25 draws 0 and returns 1, as does
        // each later call until the counter is reset.
        grey(tile, kDark - n * 2);
      } else {
        grey(tile, 0);
        result = 1;
      }
      break;
    case 3:
      grey(tile, 48);
      page = kAddPage;
      break;
    default: break;
  }
  // The counter stops at 0xFF; if it wrapped to 0, a finished ramp would start again. Types 1 and
  // 3 leave it alone.
  if ((type == 0 || type == 2) && n != 0xFF) ps1_w8(kFadeRampCounter, c_u8(n + 1));
  ot_link_after(screen_entry(), tile);
  link_mode_after(prim_take(40), page);
  return result;
}
PC_R4_OVL(st1a, MainGate_draw_screen_fade, 0x80107110)

i32 MainGate_draw_grey_screen_tile(i32 level) {
  const Ps1Address tile = screen_tile(16);
  grey(tile, level);
  ot_link_after(screen_entry(), tile);
  link_mode_after(prim_take(12), kSubtractPage);
  return 0;
}
PC_R4_OVL(st1a, MainGate_draw_grey_screen_tile, 0x80103B9C)

i32 MainGate_draw_red_fan(i32 x, i32 y, i32 radius, i32 level) {
  const auto rim = [&](i32 a) {
    // A full turn is 4096 units and rcos and rsin return 4096 for 1.0, hence the shift by 12. With
    // radius 100 and angle 0 the point is x + 100, y.
    return xy_word(c_add(x, c_sra(c_mul(radius, rcos(a)), 12)), c_add(y, c_sra(c_mul(radius, rsin(a)), 12)));
  };
  for (i32 k = 0; k < 24; ++k) {
    // 24 steps of 170 reach 4080, so the fan stops 16 units short of a full turn.
    const i32 a = 170 * k;
    const Ps1Address p = prim_take(28);
    u32* t = prim_words(p);
    t[0] = 6u << 24;
    // A shaded triangle whose centre has `level` in red. The two rim corners are black, and since
    // the blend adds, the glow fades to nothing at the edge.
    t[1] = 0x30000000u | c_u8(level);
    // Must follow the write of t[1], which would otherwise clear the semi-transparency bit in the
    // command byte.
    SetSemiTrans(ps1_to_host(p), 1);
    t[2] = xy_word(x, y);
    t[3] = 0;
    t[4] = rim(a);
    t[5] = 0;
    t[6] = rim(a + 170);
    ot_link_after(screen_entry(), p);
  }
  // One draw mode serves all 24 triangles, because it is linked after the last of them and so is
  // met first.
  link_mode_after(prim_take(12), kAddPage);
  return 0;
}
PC_R4_OVL(st1a, MainGate_draw_red_fan, 0x801025F4)

}  // namespace st1a
