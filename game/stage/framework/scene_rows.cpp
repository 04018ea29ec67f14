/*
 * Runs scenes from rows of cues: the current row's handler is called, the camera and scene scripts
 * are then stepped, and a fade leads into the next phase. Cue handlers act on exact values of the
 * row's frame count and reach their actors through the scene's slots. Some also fill the shared
 * stage-change request, which the stage-start step supplies with the player's saved position and
 * at the end overwrites with a move to another stage. Phase and counter are kept in the scene
 * record, so each call resumes where the last one stopped.
 */
#include "game/stage/framework/scene_rows.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"

namespace stg {
namespace {

constexpr u32 kCueEnd = 0xFF;

SceneWork& scene_of(Ps1Address scene) { return ps1_rec<SceneWork>(scene); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
u32 current_stage() { return ps1_r8(kGameStageArea); }
bool fade_busy() { return ps1_load<i16>(kFadeBusyWord) != 0; }

// The closing fade: the fade starts and the scene moves to its next step.
void close_scene(Ps1Address scene, i32 fade) {
  // The step goes back to 0 so that the next phase begins at its own first step.
  Fade_start_task(fade);
  ps1_w8(scene + kScenePhase, c_u8(ps1_r8(scene + kScenePhase) + 1));
  ps1_w8(scene + kSceneStep, 0);
}

// The row itself is passed as the table, and its entry 1 is the handler. At the end cue nothing is
// called.
i32 run_row(Ps1Address scene, u32 form) {
  if (scene_of(scene).cue == kCueEnd) return 0;
  return call({scene_of(scene).cursor, form}, 1, scene, "scene cue row");
}

// The scene steps here call this after the row handler, so the handler sees the row and frame
// count as they stood on entry.
void step_scripts() {
  Camera_step_scene_script();
  Scene_step_script_record();
}

// A scene slot word of 0 names no record: nothing is written through it.
template <typename F>
void with_slot(Ps1Address scene, u32 slot, F&& f) {
  if (const Ps1Address rec = scene_of(scene).slots[slot]) f(ps1_rec<ObjectHeader>(rec), rec);
}
void set_slot_state(Ps1Address scene, u32 slot, u16 state) {
  // The store is a halfword: a state below 256 also puts 0 in the byte after it.
  with_slot(scene, slot, [&](ObjectHeader&, Ps1Address rec) { ps1_w16(rec + kRecState, state); });
}

u32 frame(Ps1Address scene) { return scene_of(scene).frames_in_record; }

// The in-stage move request every request cue fills on its row's first frame.
bool request_move(Ps1Address scene, u32 area_0b, u32 area_other) {
  if (frame(scene) != 0) return false;
  auto& r = stage_change_request();
  r.mode = 0xFF;
  r.place_flag = 0;
  r.target_stage = c_u8(current_stage());
  r.fade_in = 0xFF;
  r.fade_out = 0xFF;
  r.target_area = c_u8(current_stage() == 0x0B ? area_0b : area_other);
  return true;
}

// A halfword store: the cue byte that Stg_cue_player_run reads is set and the byte after it
// becomes 0.
void set_player_cue(u32 cue) { ps1_w16(kPlayerRecordAddr + 0x0C, c_u16(cue)); }
// The words are 16.16, and Stg_stage_start_step takes their upper halves: 0xFE000000 becomes -512.
void set_player_saved_position(u32 x, u32 y, u32 z) {
  ps1_w32(kPlayerRecordAddr + 0x428, x);
  ps1_w32(kPlayerRecordAddr + 0x42C, y);
  ps1_w32(kPlayerRecordAddr + 0x430, z);
}

void spawn_records(Ps1Address first, u32 n) {
  for (u32 i = 0; i < n; ++i) Scene_spawn_record(first + 20 * i);
}

}  // namespace

i32 Stg_run_row_handler(Ps1Address scene) { return run_row(scene, 0); }

i32 Stg_run_scene_script(Ps1Address scene) {
  // The end cue closes with fade 20, a skip or the close byte with fade 8. The handler runs before
  // the close byte is read, so a handler that sets it closes the scene in the same call. The
  // scripts are stepped in the closing call too.
  if (scene_of(scene).cue == kCueEnd) {
    close_scene(scene, 20);
  } else {
    run_row(scene, 0);
    if (Scene_check_skip_request() != 0 || ps1_r8(scene + kSceneClose) == 1) close_scene(scene, 8);
  }
  step_scripts();
  return 0;
}

i32 Stg_step_camera_and_scene_scripts() {
  step_scripts();
  return 0;
}

i32 Stg_scene_run_until_fade_done(Ps1Address scene) {
  run_row(scene, 1);
  // The row and scripts go on during the fade. The phase moves on in each call that finds the fade
  // idle, so the caller must leave this step after the first such call.
  if (!fade_busy()) ps1_w8(scene + kScenePhase, c_u8(ps1_r8(scene + kScenePhase) + 1));
  step_scripts();
  return 0;
}

i32 Stg_scene_cue_arm_skip_after_fade(Ps1Address scene) {
  // Until the fade ends the cue does nothing. Run as a row handler under Stg_run_scene_script, it
  // closes the scene in the call that sets the byte.
  if (fade_busy()) return 0;
  ps1_w8(scene + kSceneClose, 1);
  func_8001F158();
  return 0;
}

i32 Stg_cue_player_run(Ps1Address p, const PlayerCues& c) {
  // The cue byte is sign-extended, so 0x80 and above give negative indexes. Both position
  // conversions follow the routine and so work on what it wrote.
  call({c.table, 1}, static_cast<u32>(c_s8(ps1_r8(p + 0x0C))), p, "player cue table");
  func_80030150(p + 0x428, p + 0x438);
  func_80030150(p + 0x1C, p + 0x14);
  return 0;
}

i32 Stg_scene_slot_start(u32 slot, u32 script, const SceneSlots& s) {
  // Slot and script numbers count as bytes: 0x102 means slot 2. Starting a slot that is already
  // active puts its counter back to 0 and replaces its script.
  slot &= 0xFF;
  // MENDED: the slot comes from a stage script; past the eighth slot the
  // console wrote over the end byte and the data after it. Such a start or
  // stop does nothing.
  if (slot >= kSceneSlotCount) return 0;
  auto& sl = ps1_rec<SceneSlot>(s.slots + sizeof(SceneSlot) * slot);
  sl.active = 1;
  sl.counter = 0;
  sl.script = ps1_r32(s.scripts + 4 * (script & 0xFF));
  return 0;
}

i32 Stg_scene_slot_stop(u32 slot, const SceneSlots& s) {
  slot &= 0xFF;
  if (slot >= kSceneSlotCount) return 0;
  // Just the active byte is cleared; counter and script word stay until the next start or reset.
  ps1_w8(s.slots + sizeof(SceneSlot) * slot, 0);
  return 0;
}

i32 Stg_scene_slots_reset(const SceneSlots& s) {
  for (u32 i = 0; i < kSceneSlotCount; ++i) {
    auto& sl = ps1_rec<SceneSlot>(s.slots + sizeof(SceneSlot) * i);
    sl.active = 0;
    sl.number = c_u8(i);
    sl.counter = 0;
  }
  // The end byte follows the eight 12-byte slots, at +96. Script words are left as they are, since
  // a start writes its own.
  ps1_w8(s.slots + sizeof(SceneSlot) * kSceneSlotCount, 0);
  return 0;
}

i32 Stg_cue_request_entry_and_spawn_fx(Ps1Address scene) {
  if (request_move(scene, 6, 1)) with_slot(scene, 0, [](ObjectHeader& h, Ps1Address) { h.flags |= 2; });
  switch (frame(scene)) {
    case 5:
      // The object allocator can return 0, and the cue then goes on without the effect.
      if (const Ps1Address fx = func_80031618()) {
        auto& h = ps1_rec<ObjectHeader>(fx);
        h.flags = 1;
        h.kind = 5;
        ps1_w8(fx + 0x0E, 2);
        ps1_store<i16>(fx + 0x0C, 5);
        ps1_store<i16>(fx + 0x1C, 133);
        ps1_store<i16>(fx + 0x1E, -366);
        ps1_store<i16>(fx + 0x20, -200);
      }
      break;
    case 114: with_slot(scene, 0, [](ObjectHeader& h, Ps1Address) { h.state = 1; }); break;
    case 172: with_slot(scene, 0, [](ObjectHeader& h, Ps1Address) { h.state = 0; }); break;
    default: break;
  }
  return 0;
}

i32 Stg_cue_request_entry_clear_link(Ps1Address scene) {
  if (request_move(scene, 2, 0)) {
    with_slot(scene, 0, [](ObjectHeader& h, Ps1Address) { h.flags &= static_cast<u8>(~2); });
    set_player_cue(3);
  }
  // Bit 0 of the player's flags is off from frame 1 until frame 20 sets it again.
  if (frame(scene) == 1) player().flags &= static_cast<u8>(~1);
  if (frame(scene) == 20) player().flags |= 1;
  return 0;
}

i32 Stg_cue_request_entry_place_player(Ps1Address scene) {
  if (request_move(scene, 2, 0)) {
    // As whole units these are (-512, -257, -512) for stage 0x0B and (3072, -1, 5120) otherwise.
    // The 2048 below is the heading the request later takes.
    if (current_stage() == 0x0B)
      set_player_saved_position(0xFE000000, 0xFEFF0000, 0xFE000000);
    else
      set_player_saved_position(0x0C000000, 0xFFFF0000, 0x14000000);
    ps1_w16(kPlayerRecordAddr + 0x442, 2048);
  }
  if (frame(scene) == 10) set_player_cue(1);
  return 0;
}

i32 Stg_cue_request_entry_two_links(Ps1Address scene) {
  if (request_move(scene, 7, 2)) {
    for (u32 s : {1u, 2u}) with_slot(scene, s, [](ObjectHeader& h, Ps1Address) { h.flags |= 2; });
    set_player_saved_position(0, 0, 0);
    set_player_cue(0);
  }
  if (frame(scene) == 15)
    for (u32 s : {1u, 2u}) with_slot(scene, s, [](ObjectHeader& h, Ps1Address) { h.state = c_u8(h.state + 1); });
  if (frame(scene) == 70) set_player_cue(2);
  return 0;
}

i32 Stg_cue_linked_actor_phases_1_to_3(Ps1Address scene) {
  switch (frame(scene)) {
    case 5: set_slot_state(scene, 0, 1); break;
    case 9:
    case 25:
    case 41:
    case 57:
    case 72:
    case 85: with_slot(scene, 0, [](ObjectHeader&, Ps1Address rec) { func_8001A050(144, rec + 0x14); }); break;
    case 67: set_slot_state(scene, 0, 2); break;
    case 141: set_slot_state(scene, 0, 3); break;
    case 205:
      // Drops every bit of the active field but the lowest.
      scene_of(scene).active &= 1;
      with_slot(scene, 1, [](ObjectHeader& h, Ps1Address) { h.mode = 2; });
      break;
    default: break;
  }
  return 0;
}

i32 Stg_cue_linked_actor_phase_4(Ps1Address scene) {
  if (frame(scene) == 30) set_slot_state(scene, 0, 4);
  return 0;
}

i32 Stg_start_scene_script_and_spawn_7(const SceneStart& s) {
  Camera_init_scene_motion(0, 0, 0);
  Scene_start_script(s.cues, s.camera);
  spawn_records(s.spawns, 7);
  return 0;
}

i32 Stg_stage_start_setup_cue_script(Ps1Address scene, const StageStart& s) {
  Camera_init_scene_motion(0, 0, 0);
  func_8002EE90(86, 128);
  ps1_w32(kSceneCameraScriptAddr, current_stage() == 0x0B ? s.camera_0b : s.camera_other);
  scene_of(scene).cursor = s.cues;
  spawn_records(s.spawns, 10);
  // Clears four bytes at once, so the player starts at cue 0 with the bytes after it zero.
  ps1_w32(kPlayerRecordAddr + 0x0C, 0);
  ps1_w16(kPlayerRecordAddr + 0x08, 0x0103);
  return 0;
}

i32 Stg_stage_start_step(Ps1Address scene, const StageStart& s) {
  auto& w = scene_of(scene);
  // The phase is read once. A move to 5 made further down is therefore acted on in the next call,
  // giving the closing fade at least one call before it is tested.
  const u32 step = ps1_r8(scene + kScenePhase);
  auto next = [&](u32 n) { ps1_w8(scene + kScenePhase, c_u8(n)); };
  switch (step) {
    case 0:
      if (func_80042238(kPlayerRecordAddr) != 1) return 0;
      Sound_request_mix_fade(16);
      Sound_key_off_voices_15_to_23();
      Cd_enqueue_4_id(current_stage() == 0x0B ? 0x20010013 : 0x2000000E);
      next(1);
      return 0;
    case 1:
      if (Cd_is_reading() == 0) return 0;
      ps1_w32(scene + kSceneCounter, 23);
      next(2);
      return 0;
    case 2: {
      // Decremented before the test: 23 becomes 0 on the 23rd call in this step, and the scene
      // set-up runs on the call after that.
      const u32 left = ps1_r32(scene + kSceneCounter) - 1;
      ps1_w32(scene + kSceneCounter, left);
      if (left == 0) next(3);
      return 0;
    }
    case 3:
      Stg_stage_start_setup_cue_script(scene, s);
      next(4);
      // The first row runs in the same call as the set-up, so the scene has no idle frame between
      // them.
      [[fallthrough]];
    case 4:
      if (!fade_busy() && (ps1_r8(w.cursor) == kCueEnd || Scene_check_skip_request() != 0)) {
        Fade_start_task(10);
        next(5);
      }
      break;
    default: break;
  }
  if (step > 5) return 0;
  run_row(scene, 0);
  Stg_cue_player_run(kPlayerRecordAddr, s.player);
  auto& r = stage_change_request();
  // Follows the row handler and the player cue, so a request made in this call gets the position
  // and heading they left.
  if (r.mode == 0xFF) {
    r.x = c_s16(ps1_r32(kPlayerRecordAddr + 0x428) >> 16);
    r.y = c_s16(ps1_r32(kPlayerRecordAddr + 0x42C) >> 16);
    r.z = c_s16(ps1_r32(kPlayerRecordAddr + 0x430) >> 16);
    r.heading = ps1_load<i16>(kPlayerRecordAddr + 0x442);
  }
  step_scripts();
  // The stage change waits for both the picture fade and the sound fade byte to end.
  if (step != 5 || fade_busy() || ps1_r8(kSoundFadeByte) != 0) return 0;
  r.mode = 2;
  r.place_flag = 0;
  r.target_area = 0;
  r.fade_in = 2;
  r.fade_out = 0xFF;
  if (current_stage() == 0x0B) {
    r.target_stage = 0x14;
    r.x = 256, r.y = -1, r.z = -29440, r.heading = 0;
  } else {
    r.target_stage = 0x0E;
    r.x = -3179, r.y = -385, r.z = 2816, r.heading = 1024;
  }
  // The phase stays at 5, so the end of the scene rests on this write.
  w.active = 0;
  Cd_enqueue_2(0, 1, 0);
  // Sets the flag that Stg_cue_request_entry_clear_link turns off, which a skip before that row's
  // frame 20 would leave off.
  player().flags |= 1;
  func_80042314(kPlayerRecordAddr);
  return 0;
}

}  // namespace stg
