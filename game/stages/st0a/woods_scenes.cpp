// Stage overlay 0x0A: the two woods cut scenes. Scene 20 shows the boss,
// walks the player into place and starts the fight; scene 21, after it,
// darkens the arena, raises and lowers a lift with the scene actors on it and
// hands the player back. Both play on an XA stream and may be skipped (their
// own SceneWork flags: bit 0 skipped, bit 7 no skip yet).
#include <optional>

#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0a/woods_area.h"

namespace st0a {
namespace {

u8 sb(Ps1Address w, u32 off) { return ps1_r8(w + off); }
void set_sb(Ps1Address w, u32 off, i32 v) { ps1_w8(w + off, c_u8(v)); }
// Phase and step change together because every phase function here starts its own switch at step
// 0. The skip flags are left alone, so a skip noted in one phase can still be read in the next.
void to_step(Ps1Address w, i32 s) {
  set_sb(w, kScenePhase, s);
  set_sb(w, kSceneStep, 0);
}
bool skipped(Ps1Address w) { return (sb(w, kSceneFlags) & kSkipped) != 0; }
bool first_frame(Ps1Address w) { return stg::cue_frame(w) == 0; }
u32 frame(Ps1Address w) { return stg::cue_frame(w); }
u8 cue_step(Ps1Address w) { return sb(w, kSceneCueStep); }
void set_cue_step(Ps1Address w, i32 s) { set_sb(w, kSceneCueStep, s); }
void scripts() {
  Camera_step_scene_script();
  Scene_step_script_record();
}

bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
bool mix_fade_pending() { return ps1_r8(kMixerFadeByte) != 0; }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
void stop_stream() { Cd_enqueue_2(0, 1, 0); }
void disc_audio_level(i32 v) { ps1_store<i16>(kDiscAudioLevel, c_s16(v)); }

auto& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
bool player_held() { return func_80042238(kPlayerRecordAddr) == 1; }
void control_on(u8 bits) { player().control_flags = c_u8(player().control_flags | bits); }
// Mode 3, action 1: the player follows the scene pose block.
void follow_pose() { ps1_w16(kPlayerRecordAddr + kRecMode, 0x0103); }
void next_action() { player().state = c_u8(player().state + 1); }
void scene_action(u8 a) { player().scripted_clip = a; }
void scripted_pad(u16 m) { ps1_w16(kScriptedPadWord, m); }
// The pose block's position in whole units (its 16.16 copy from it).
void pose_at(i32 x, i32 y, i32 z) {
  auto& p = player();
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    p.saved_pos[a] = c_s16(v[a]);
    // The whole and 16.16 forms are written as a pair so they cannot disagree: an x of -3328 is
    // stored as -3328 and as -218103808.
    p.saved_pos_fx[a] = c_sll(v[a], 16);
  }
}
void pose_angles(i32 yaw) {
  auto& p = player();
  p.saved_angle[0] = 0;
  p.saved_angle[1] = c_s16(yaw);
  p.saved_angle[2] = 0;
}
// Where scene 20 leaves the player: at the arena's foot, facing `yaw`.
void place_at_arena(i32 yaw) {
  control_on(0x10);
  pose_at(-3328, -1, 6656);
  pose_angles(yaw);
}
// Release after a scene: camera behind the player, or on him after a skip.
void hand_back(Ps1Address w) {
  func_80042314(kPlayerRecordAddr);
  ps1_w8(kCameraModeByte, 1);
  if (skipped(w))
    Camera_reset_to_player();
  else
    Camera_reset_behind_player();
}

void free40(Ps1Address w, u32 n) {
  // An empty slot gives 0 and is passed over. The caller must choose the helper that matches the
  // class of the record in that slot, since each one hands it to a different release routine.
  if (const Ps1Address r = stg::cue_slot(w, n)) Pool_defer_class40_free(r);
}
void free20(Ps1Address w, u32 n) {
  if (const Ps1Address r = stg::cue_slot(w, n)) func_80031824(r);
}
void freeE0(Ps1Address w, u32 n) {
  if (const Ps1Address r = stg::cue_slot(w, n)) Pool_defer_classE0_free(r);
}
// The scene 21 cues later reach a record through the slot with the same number as its index n
// here.
void spawn21(u32 n) { Scene_spawn_record(kScene21Spawns + kSpawnRecordSize * n); }
// A slot record's height: its i16 y and its 16.16 y.
void slot_y(Ps1Address w, u32 n, i32 y) {
  if (const Ps1Address r = stg::cue_slot(w, n)) {
    ps1_store<i16>(r + 0x16, c_s16(y));
    ps1_store<i32>(r + 0x20, c_sll(y, 16));
  }
}
// A prop's i16 y.
Ps1Address prop_y(Ps1Address w, u32 n) { return stg::cue_slot(w, n) ? stg::cue_slot(w, n) + 0x3A : 0; }
void lower_prop(Ps1Address w, u32 n, i32 by) {
  // Subtracts from the stored y and wraps to 16 bits. An empty slot gives address 0, which is
  // tested first so that nothing is written through it.
  if (const Ps1Address y = prop_y(w, n)) ps1_store<i16>(y, c_s16(c_sub(ps1_load<i16>(y), by)));
}
i16 lift() { return ps1_load<i16>(kWoodsLiftHeight); }
void fade_counter_reset() { ps1_store<i16>(kSceneFadeCounter, 0); }

// The slot 1 record of scene 20 placed: x, z (and y) in whole units and its heading.
void place_slot1(Ps1Address w, i32 x, std::optional<i32> y, i32 z, i32 heading) {
  const Ps1Address r = stg::cue_slot(w, 1);
  if (r == 0) return;
  auto& o = ps1_rec<ObjectRecord>(r);
  o.pos[0] = c_s16(x);
  o.pos[2] = c_s16(z);
  o.pos_fx[0] = c_sll(x, 16);
  o.pos_fx[2] = c_sll(z, 16);
  // Without a y, both stored forms of the height keep their values and only x, z and the heading
  // change.
  if (y) {
    o.pos[1] = c_s16(*y);
    o.pos_fx[1] = c_sll(*y, 16);
  }
  o.angle[1] = c_s16(heading);
}

}  // namespace

// ---- scene 20 ----

i32 St0a_step_scene_place_player_cd_0A(Ps1Address w) {
  switch (sb(w, kSceneStep)) {
    case 0:
      Camera_init_scene_motion(0, 0, 0);
      Scene_start_script(kScene20Cues[0], kScene20Cameras[0]);
      ps1_w32(w + 0x0C, 0);
      func_8002EE90(0x0A, 0x80);
      for (Ps1Address s : kScene20Spawns) Scene_spawn_record(s);
      // The step is advanced before the hold test below, so a player who is not yet held makes
      // later frames resume at step 1 instead of starting the script and spawning the records
      // again.
      set_sb(w, kSceneStep, 1);
      [[fallthrough]];
    case 1:
      if (!player_held()) break;
      control_on(0x10);
      follow_pose();
      pose_at(-3328, -1537, 9728);
      pose_angles(0);
      scene_action(0);
      set_sb(w, kSceneStep, 2);
      break;
    case 2:
      for (u32 i = 0; i < 5; ++i) Scene_spawn_record(kScene20Walkers + kSpawnRecordSize * i);
      // Moves the player's state byte on by one. The player cue does the same later and then waits
      // for the byte to return to 0.
      next_action();
      set_sb(w, kSceneStep, 3);
      break;
    case 3:
      control_on(0x20);
      scripted_pad(0);
      // A plain store, not an OR: it holds off skipping and also drops any skipped bit left in the
      // byte.
      set_sb(w, kSceneFlags, kNoSkipYet);
      set_sb(w, kSceneCount, 0);
      // The player cue does not reset its own step on its first frame, so it depends on this zero
      // to begin with the walk.
      set_cue_step(w, 0);
      Cd_enqueue_4_id(kScene20Stream);
      to_step(w, 1);
      break;
    default: break;
  }
  scripts();
  return 0;
}
PC_R4_OVL(st0a, St0a_step_scene_place_player_cd_0A, 0x80100860)

i32 St0a_step_skippable_scene_after_cd_0A(Ps1Address w) {
  // The request is polled even while skipping is held off, and it is remembered. Flags of 0x80
  // become 0x81; when the stream plays the hold bit is cleared, leaving 0x01, and the test in step
  // 1 then ends the scene.
  if (Scene_check_skip_request() != 0) set_sb(w, kSceneFlags, sb(w, kSceneFlags) | kSkipped);
  switch (sb(w, kSceneStep)) {
    case 0:
      // QUIRK: until the stream plays only the camera runs, once a frame; the cue
      // rows then start from their first frame.
      Camera_step_scene_script();
      if (Cd_is_reading() == 0) return 0;
      Scene_reset_script_counters();
      Scene_start_script(kScene20Cues[1], kScene20Cameras[1]);
      set_sb(w, kSceneFlags, sb(w, kSceneFlags) & ~kNoSkipYet);
      set_sb(w, kSceneStep, 1);
      // Returns instead of breaking because the camera script has already been stepped this frame,
      // and the shared tail would step it a second time.
      return 0;
    case 1:
      if (sb(w, kSceneCue) == 0xFF) {
        to_step(w, 2);
        break;
      }
      // The cue handler runs before the skip test, so the current cue still gets its frame when
      // the scene is being cut short.
      stg::call_cue_handler(w);
      if ((sb(w, kSceneFlags) & (kSkipped | kNoSkipYet)) == kSkipped) to_step(w, 2);
      break;
    default: break;
  }
  scripts();
  return 0;
}
PC_R4_OVL(st0a, St0a_step_skippable_scene_after_cd_0A, 0x80100A7C)

i32 Stg_finish_woods_entry_scene(Ps1Address w) {
  switch (sb(w, kSceneStep)) {
    case 0:
      // Skipped before the player's cue freed them: the scene actors go here.
      if (skipped(w) && sb(w, kSceneCount) == 0) {
        free40(w, 1);
        free20(w, 2);
        free20(w, 3);
      }
      Fog_first_setup();
      stop_stream();
      set_sb(w, kSceneStep, 1);
      follow_pose();
      // A full run has already brought the player to this pose through his cue. After a skip he
      // may be anywhere along the walk, and this puts him at the same spot.
      place_at_arena(1024);
      scene_action(0);
      break;
    case 1:
      hand_back(w);
      Stg_spawn_woods_boss();
      // The scene's slot 0 record goes in the same step that spawns the boss for the fight.
      free40(w, 0);
      func_80053A08(0, 10);
      set_sb(w, kSceneStep, 2);
      break;
    case 2:
      // The last two steps are waits: first for text window 0 to close, then for the mixer fade
      // byte to reach 0. Only after both are the sound command and disc level sent and byte 0 of
      // the work record cleared.
      if (!window0_open()) set_sb(w, kSceneStep, 3);
      break;
    case 3:
      if (mix_fade_pending()) break;
      Sound_queue_command(12, 0, 0);
      disc_audio_level(115);
      set_sb(w, 0x00, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_finish_woods_entry_scene, 0x80100B98)

i32 St0a_idle_placement_cue_0(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_placement_cue_0, 0x80100DD0)
i32 St0a_idle_placement_cue_1(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_placement_cue_1, 0x80100DD8)
i32 St0a_idle_placement_cue_2(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_placement_cue_2, 0x80100DE0)
i32 St0a_idle_placement_cue_6(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_placement_cue_6, 0x80100EE0)
i32 St0a_idle_placement_cue_7(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_placement_cue_7, 0x80100EE8)

i32 St0a_cue_place_actor_xz_heading_500(Ps1Address w) {
  // Placed on the first frame only, so later frames of the cue do not pull the record back. The
  // numbers in these cue names are hexadecimal: 0x500 is the heading 1280.
  if (first_frame(w)) place_slot1(w, -5048, std::nullopt, 6584, 1280);
  return 0;
}
PC_R4_OVL(st0a, St0a_cue_place_actor_xz_heading_500, 0x80100DE8)

i32 St0a_cue_place_actor_xz_1A00_heading_500(Ps1Address w) {
  if (first_frame(w)) place_slot1(w, -5120, std::nullopt, 6656, 1280);
  return 0;
}
PC_R4_OVL(st0a, St0a_cue_place_actor_xz_1A00_heading_500, 0x80100E34)

i32 St0a_cue_place_actor_heading_900(Ps1Address w) {
  if (first_frame(w)) place_slot1(w, -5120, -740, 6656, 2304);
  return 0;
}
PC_R4_OVL(st0a, St0a_cue_place_actor_heading_900, 0x80100E80)

i32 Stg_step_woods_scene_player_cues(Ps1Address w) {
  // Cleared on every frame before the switch, so a step that writes no input leaves the player
  // with none. The walk and turn steps must therefore write theirs again each frame.
  scripted_pad(0);
  auto& p = player();
  switch (cue_step(w)) {
    case 0:
      // He walks on toward the arena until his z is 6,655 or less.
      if (p.pos[2] > 6655) {
        scripted_pad(ps1_r16(kPlayerRecordAddr + 0x124));
        break;
      }
      // The walk can stop a little past the mark, so the pose is set to the exact spot: a player
      // halted at z 6650 is given 6656.
      place_at_arena(0);
      set_cue_step(w, 1);
      break;
    case 1:
      // Then turns until he faces past 1,024.
      if (c_angle(p.angle[1]) <= 1024) {
        scripted_pad(ps1_r16(kPlayerRecordAddr + 0x12A));
        break;
      }
      place_at_arena(1024);
      set_cue_step(w, 2);
      break;
    case 2:
      next_action();
      set_cue_step(w, 3);
      break;
    case 3:
      // The previous step raised this byte, so the wait lasts until the player's own action code
      // has brought it back to 0.
      if (p.state != 0) break;
      // Takes away bit 0x20, set when the scripted input began, and leaves bit 0x40 set: 0x30
      // becomes 0x50.
      p.control_flags = c_u8((p.control_flags & ~0x60) | 0x40);
      set_cue_step(w, 4);
      break;
    default: break;
  }
  if (first_frame(w)) {
    free40(w, 1);
    free20(w, 2);
    free20(w, 3);
    // Records that slots 1 to 3 have been released. The finishing phase reads this after a skip
    // and frees them only if it is still 0.
    set_sb(w, kSceneCount, 1);
  }
  // The slot 0 record's mode byte moves on twice in this cue, at frame 0 and again at frame 50.
  if (first_frame(w) || frame(w) == 50)
    if (const Ps1Address r = stg::cue_slot(w, 0)) ps1_w8(r + kRecMode, c_u8(ps1_r8(r + kRecMode) + 1));
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_scene_player_cues, 0x80100EF0)

// ---- scene 21 ----

i32 St0a_step_scene_place_player_cd_09(Ps1Address w) {
  switch (sb(w, kSceneStep)) {
    case 0:
      func_8002EE90(0x5E, 0x80);
      Camera_init_scene_motion(0, 0, 0);
      Scene_start_script(kScene21Cues[0], kScene21Cameras[0]);
      set_sb(w, kSceneStep, 1);
      disc_audio_level(127);
      ps1_store<i16>(kWoodsLiftHeight, -601);
      // The raise uses this stored step unchanged while the height is below -360, and there a step
      // of 0 or less would jump straight to the end height. It must be positive before the first
      // raise.
      ps1_store<i16>(kWoodsLiftStep, 8);
      set_sb(w, kSceneFlags, kNoSkipYet);
      for (u32 off = 0x0B; off <= 0x0D; ++off) set_sb(w, off, 0);
      ps1_w16(w + 0x0E, 0);
      [[fallthrough]];
    case 1: {
      if (!player_held()) break;
      auto& p = player();
      // Bit 1 is cleared for the scene and set again by the cue that gives the player action 0x80.
      p.flags = c_u8(p.flags & ~2);
      follow_pose();
      control_on(0x10);
      pose_at(-4736, -1, 7808);
      p.saved_angle[1] = 1024;
      p.saved_angle[2] = 0;
      scene_action(0x30);
      set_sb(w, kSceneStep, 2);
      break;
    }
    case 2: {
      const u8 n = sb(w, kSceneCount);
      set_sb(w, kSceneCount, n + 1);
      // The test uses the count from before the increment. Starting from 0, the values 0 to 44
      // wait and 45 goes on, so the stream is queued on the 46th frame of this step.
      if (n <= 44) break;
      set_sb(w, kSceneCount, 0);
      spawn21(0);
      Fade_start_task(7);
      Cd_enqueue_4_id(kScene21Stream);
      to_step(w, 1);
      break;
    }
    default: break;
  }
  scripts();
  return 0;
}
PC_R4_OVL(st0a, St0a_step_scene_place_player_cd_09, 0x801011B4)

i32 St0a_step_skippable_scene_after_cd_09(Ps1Address w) {
  switch (sb(w, kSceneStep)) {
    case 0:
      // QUIRK: as in scene 20, the camera alone, once a frame, until the stream plays.
      Camera_step_scene_script();
      if (Cd_is_reading() == 0) return 0;
      Hud_rows_clear();
      Scene_reset_script_counters();
      Scene_start_script(kScene21Cues[1], kScene21Cameras[1]);
      set_sb(w, kSceneStep, 1);
      return 0;
    case 1:
      if (sb(w, kSceneCue) == 0xFF) {
        to_step(w, 2);
        break;
      }
      stg::call_cue_handler(w);
      // The hold bit is tested first, so requests made during the hold are not even polled, unlike
      // scene 20, which keeps them. The hold ends in a cue, once the opening fade is no longer
      // busy.
      if ((sb(w, kSceneFlags) & kNoSkipYet) == 0 && Scene_check_skip_request() != 0) {
        set_sb(w, kSceneFlags, sb(w, kSceneFlags) | kSkipped);
        to_step(w, 2);
      }
      break;
    default: break;
  }
  scripts();
  return 0;
}
PC_R4_OVL(st0a, St0a_step_skippable_scene_after_cd_09, 0x80101394)

i32 St0a_step_woods_scene_player_restore(Ps1Address w) {
  switch (sb(w, kSceneStep)) {
    case 0:
      func_8002EE90(0x156, 0x80);
      Fog_first_setup();
      stop_stream();
      // A skip can arrive while text is on screen. This scene closes the window itself, where
      // scene 20 waits for it to close.
      if (window0_open()) {
        Moji_stop_slot(0);
        Screen_fx_stop(-1);
      }
      set_sb(w, kSceneStep, 1);
      break;
    case 1:
      hand_back(w);
      set_sb(w, kSceneStep, 2);
      break;
    case 2:
      if (!mix_fade_pending()) set_sb(w, 0x00, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_step_woods_scene_player_restore, 0x801014B0)

i32 St0a_clear_woods_scene_skip_hold(Ps1Address w) {
  if (first_frame(w)) set_cue_step(w, 0);
  // The cue step makes this happen once: after the hold bit is cleared, the step is 1 and the fade
  // is no longer watched.
  if (cue_step(w) == 0 && !fade_running()) {
    set_sb(w, kSceneFlags, sb(w, kSceneFlags) & ~kNoSkipYet);
    set_cue_step(w, 1);
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_clear_woods_scene_skip_hold, 0x801015D4)

i32 Stg_step_woods_fade_scene_cue(Ps1Address w) {
  if (first_frame(w)) {
    for (u32 n : {4u, 1u, 2u}) spawn21(n);
    set_cue_step(w, 0);
  }
  const u32 f = frame(w);
  switch (cue_step(w)) {
    case 0:
      // An equality test, so the cue's frame counter has to pass through 20 exactly for the
      // sequence to start.
      if (f != 20) break;
      fade_counter_reset();
      set_cue_step(w, 1);
      break;
    case 1:
      // Mode 0 is called until it reports that it has finished. Every later step, including the
      // resting one, calls mode 1 each frame until the cue ends.
      if (Stg_draw_woods_scene_fade(0) != 0) set_cue_step(w, 2);
      break;
    case 2: {
      Stg_draw_woods_scene_fade(1);
      // The height is stepped before the slots are written, so the actors take this frame's value
      // and do not trail the lift by a frame. A height of -593 puts them at -677.
      const bool up = Stg_step_woods_scene_height(kLiftRaise) != 0;
      slot_y(w, 1, lift() - 84);
      slot_y(w, 2, lift() - 84);
      if (up) set_cue_step(w, 3);
      break;
    }
    case 3:
      Stg_draw_woods_scene_fade(1);
      // Counted from the start of the cue, not of this step. If the raise finishes after frame
      // 180, this wait lasts a single frame.
      if (f >= 180) set_cue_step(w, 4);
      break;
    case 4:
      Stg_draw_woods_scene_fade(1);
      if (f >= 520) set_cue_step(w, 5);
      break;
    case 5: {
      Stg_draw_woods_scene_fade(1);
      const bool down = Stg_step_woods_scene_height(kLiftLower) != 0;
      // On the way back slot 0 rides at the lift height itself, and the other two keep 52 from it
      // instead of the 84 used before.
      slot_y(w, 0, lift());
      slot_y(w, 1, lift() - 52);
      slot_y(w, 2, lift() - 52);
      if (down) set_cue_step(w, 6);
      break;
    }
    default: Stg_draw_woods_scene_fade(1); break;
  }
  // Runs in every step, so the slot 4 prop has the lift height from its first frame, before the
  // lift starts to move.
  if (const Ps1Address y = prop_y(w, 4)) ps1_store<i16>(y, lift());
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_fade_scene_cue, 0x8010162C)

i32 St0a_cue_free_scene_actors_spawn_three(Ps1Address w) {
  if (first_frame(w)) {
    free40(w, 0);
    free20(w, 1);
    free20(w, 2);
    freeE0(w, 4);
    for (u32 n : {3u, 5u, 6u}) spawn21(n);
    set_cue_step(w, 0);
  }
  // Outside the first-frame block: both props lose 5 from their y on every frame of the cue, the
  // spawning frame included.
  lower_prop(w, 5, 5);
  lower_prop(w, 6, 5);
  return 0;
}
PC_R4_OVL(st0a, St0a_cue_free_scene_actors_spawn_three, 0x801017F0)

i32 St0a_cue_set_player_mode_80_and_fade(Ps1Address w) {
  if (first_frame(w)) {
    freeE0(w, 5);
    freeE0(w, 6);
    set_cue_step(w, 0);
    auto& p = player();
    p.face_cells[0] = 0;
    p.flags = c_u8(p.flags | 2);
    scene_action(0x80);
    p.face_cells[1] = 6;
  }
  switch (cue_step(w)) {
    case 0:
      // The counter is reset one frame before mode 2 is first called. Once that call reports the
      // end, step 2 stops calling it.
      fade_counter_reset();
      set_cue_step(w, 1);
      break;
    case 1:
      if (Stg_draw_woods_scene_fade(2) != 0) set_cue_step(w, 2);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_cue_set_player_mode_80_and_fade, 0x801018B0)

i32 St0a_step_scene_player_mode_30_cue(Ps1Address w) {
  if (first_frame(w)) {
    set_cue_step(w, 0);
    scene_action(0x30);
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_step_scene_player_mode_30_cue, 0x8010198C)

i32 St0a_cue_message_28_then_player_mode_81(Ps1Address w) {
  const u32 f = frame(w);
  if (f == 0) {
    free20(w, 3);
    set_cue_step(w, 0);
  }
  if (f == 30) func_80053A08(0, 40);
  // The end marker 0xFF is looked for only in the other branch, so it is first read on the frame
  // after action 0x81 was requested, and a marker left by an earlier action is not tested on the
  // requesting frame.
  if (f == 50 && cue_step(w) == 0) {
    scene_action(0x81);
    ps1_w16(kPlayerRecordAddr + 0x168, 0);
    set_cue_step(w, 1);
  } else if (cue_step(w) == 1 && ps1_r8(kPlayerRecordAddr + 0xA7) == 0xFF) {
    scene_action(0);
    set_cue_step(w, 2);
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_cue_message_28_then_player_mode_81, 0x801019B0)

// ---- the lift ----

i32 Stg_step_woods_scene_height(i32 lower) {
  i32 h = ps1_load<i16>(kWoodsLiftHeight), s = ps1_load<i16>(kWoodsLiftStep);
  i32 done = 0;
  if (lower == kLiftRaise) {
    // Arrival is reported by the call after the last move. From -601 with a step of 8, the height
    // reaches -353 in 31 calls, then -179 by sixes, -59 by fours and -1 by twos: 119 moves, with
    // the 120th call returning 1.
    if (h >= -1) {
      s = 0;
      h = -1;
      done = 1;
    } else if (h >= -360) {
      // The step shrinks as the height nears -1, so the lift slows into place. From -353 these
      // bands land on -1 exactly.
      s = h >= -60 ? 2 : h >= -180 ? 4 : 6;
      h = c_add(h, s);
    } else if (s > 0) {
      h = c_add(h, s);
    } else {
      h = -1;
      done = 1;
    }
  } else {
    // Returns before the stores, so a finished lift keeps its height and step however often it is
    // called. From -1 the last move goes from -597 to -603, and the next call returns 1.
    if (h < -600) return 1;
    // The same slowing bands in reverse: steps of 2 down to -63, of 4 down to -183, then of 6.
    // They replace the step of 0 that a finished raise leaves behind.
    if (h < -181)
      s = 6;
    else if (h <= -62)
      s = 4;
    else if (h <= -1)
      s = 2;
    h = c_sub(h, s);
  }
  ps1_store<i16>(kWoodsLiftHeight, c_s16(h));
  ps1_store<i16>(kWoodsLiftStep, c_s16(s));
  return done;
}
PC_R4_OVL(st0a, Stg_step_woods_scene_height, 0x80101A78)

}  // namespace st0a
