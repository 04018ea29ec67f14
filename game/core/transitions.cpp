/*
 * Runs one scene at a time out of a shared SceneWork record. Each step either asks the current
 * stage's trigger for a scene or calls the active scene's routine, and once that routine has
 * cleared the active flag, a story flag numbered by the scene id is set. The door scene works
 * through phases 0 to 2, and the phase and step bytes in the same record decide where the next
 * frame resumes. Phase 0 waits for the player, phase 1 does both walks with the stage change
 * between them, and phase 2 hands control back.
 */
#include "game/core/transitions.h"

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

using SceneRoutine = void(Ps1Address);

SceneWork& work() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
u8 step_of(Ps1Address w) { return ps1_r8(w + kSceneStep); }
void set_step(Ps1Address w, u32 s) { ps1_w8(w + kSceneStep, c_u8(static_cast<i32>(s))); }
void next_step(Ps1Address w) { set_step(w, step_of(w) + 1u); }

// The door work of the stage sets and clears these flags; the scene sets 1969
// while the player walks and 1971 once the player is through.
constexpr u32 kFlagDoorClear = 1968, kFlagDoorWalk = 1969, kFlagDoorHold = 1970, kFlagDoorThrough = 1971;
bool door_held() { return Sce_flag_test(kFlagDoorHold) != 0; }

// Player record fields the door walk writes.
constexpr u32 kPlayerModeWord = 0x08;  // mode and state as one halfword
constexpr u32 kPlayerPadWord = 0x124;
constexpr u32 kScriptedFx = 0x428, kScriptedPos = 0x438, kScriptedHeading = 0x442, kScriptedClip = 0x448;
constexpr u16 kModeScriptedWalk = 0x0103;  // mode 3, state 1

PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

// MENDED: the heading comes from exit-row data and indexed the 4-entry script
// tables unchecked; a negative heading or one of 4096 and more read past them.
u32 heading_entry(i32 heading, const char* which) {
  // One script serves each quarter turn of 1024 units: heading 3072 gives entry 3, the last one,
  // while 4096 gives 4 and stops with the fatal message.
  const i32 entry = c_div(heading, 1024);
  if (entry < 0 || entry > 3)
    ps1_fatal("door scene: the %s heading %d gives entry %d of a 4-entry scene-camera script table", which, heading,
              entry);
  return static_cast<u32>(entry);
}

// The player's scripted position: 64 units from the point along the heading.
void place_in_front(i32 x, i32 y, i32 z, i32 heading) {
  const Ps1Address p = kPlayerRecordAddr;
  // rsin and rcos return 4096 for 1.0, so the shift by 12 brings the product back to whole units.
  // Heading 1024, a quarter turn, gives 64 * 4096 >> 12 = 64 on x and 0 on z.
  const i32 px = c_add(x, c_sra(c_mul(64, rsin(heading)), 12));
  const i32 pz = c_add(z, c_sra(c_mul(64, rcos(heading)), 12));
  const i32 at[3] = {px, y, pz};
  for (u32 i = 0; i < 3; ++i) {
    // Each coordinate is stored twice from the same value, as 16.16 fixed point and as a plain
    // halfword, so the two forms agree.
    ps1_w32(p + kScriptedFx + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
    ps1_w16(p + kScriptedPos + 2 * i, c_u16(at[i]));
  }
  ps1_w16(p + kScriptedHeading, c_u16(heading));
  ps1_w8(p + kScriptedClip, 0x30);
}

}  // namespace

void Scene_start_transition(i32 id) {
  // With the player's life below zero no scene starts and the scene record stays untouched.
  if (static_cast<i16>(ps1_r16(kPlayerRecordAddr + kPlayerLifeOffset)) < 0) return;
  SceneWork& w = work();
  w.active = 1;
  w.scene_id = c_u8(id);
  w.unk_04 = 0;
  w.unk_0a = w.unk_0b = 0;
  w.cue = w.sub_cue = 0;
  w.unk_0c = 0;
  w.frames_in_record = w.frames_in_script = w.frames_in_cue = w.frames_in_sub_cue = 0;
  w.cursor = 0;
  // The upper 16 slot words are the running scene's own and stay.
  for (u32 i = 0; i < 16; ++i) w.slots[i] = 0;
}
PC_R4_FN(Scene_start_transition, PLACEHOLDER)

void Scene_step_transition() {
  SceneWork& w = work();
  if (!w.active) {
    if (stage_change_request().mode != kRequestNone) return;
    game_table_fn<void()>(kStageTriggerTable, static_cast<u8>(game_block().stage), "stage trigger table")();
  }
  // A scene the trigger has just started runs in this frame already.
  if (!w.active || w.scene_id == kSceneNoRoutine) return;
  // Kept before the call, because the routine works on the record and the flag set below must
  // belong to the scene that ran.
  const u8 id = w.scene_id;
  // MENDED: the id indexed the table unchecked; past its 100 entries the game
  // took light steps for routine addresses.
  if (id >= kSceneRoutineCount)
    ps1_fatal("Scene_step_transition: scene %u is outside the %u routines of the table at 0x%08X", id,
              kSceneRoutineCount, kSceneRoutineTable);
  game_table_fn<SceneRoutine>(kSceneRoutineTable, id, "scene routine table")(kSceneWorkAddr);
  if (!w.active) func_8001DA8C(StoryFlagNumbers::kSceneSkipBase + id);
}
PC_R4_FN(Scene_step_transition, PLACEHOLDER)

void Scene_transition_reset(i32 keep) {
  // With keep at zero the scene-local story flags go as well. They are cleared in whole bytes,
  // eight flags each, starting at byte 1536 / 8 = 192.
  if (!keep)
    for (u32 b = kSceneLocalFlagFirst / 8; b < kStoryFlagCount / 8; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
  ps1_w32(kSceneWorkAddr, 0);
  ps1_w32(kAreaHandlerWord, 0);
  ps1_w32(kAreaEntryWord, 0);
  ps1_w32(kAreaHandlerWord3, 0);
}
PC_R4_FN(Scene_transition_reset, PLACEHOLDER)

void Scene_door_dispatch(Ps1Address w) {
  game_table_fn<SceneRoutine>(kDoorPhaseTable, ps1_r8(w + kScenePhase), "door scene phase table")(w);
}
PC_R4_FN(Scene_door_dispatch, 0x800485E4)

void Scene_door_phase0(Ps1Address w) {
  switch (step_of(w)) {
    case 0:
      player().enable |= 3;
      func_8002EE90(kSelect10, kHoldFree);
      set_step(w, 1);
      break;
    case 1: {
      // The phase stays here frame after frame until this call returns nonzero; only then are the
      // camera script and the cue cursor set up for the first walk.
      if (!func_80042238(kPlayerRecordAddr)) break;
      const u32 entry = heading_entry(stage_change_request().door_heading, "door");
      ps1_w32(kSceneCameraScriptAddr, ps1_r32(kDoorEnterScripts + 4 * entry));
      SceneWork& s = ps1_rec<SceneWork>(w);
      s.cursor = kDoorCueScript;
      ps1_w8(w + kScenePhase, 1);
      s.unk_0c = 0;
      set_step(w, 0);
      break;
    }
    default:
      break;
  }
}
PC_R4_FN(Scene_door_phase0, 0x80048620)

void Scene_door_phase1(Ps1Address w) {
  // Steps 0 to 4 walk the player to the door, 5 to 8 run the stage change, and 8 to 12 walk out on
  // the far side. The two walks share cases, such as 1 with 9; these only add one to the step, so
  // each walk carries on in its own half.
  StageChangeRequest& r = stage_change_request();
  PlayerRecord& p = player();
  switch (step_of(w)) {
    case 0:
      Camera_init_scene_motion(r.key_x, r.key_y, r.key_z);
      ps1_w16(kPlayerRecordAddr + kPlayerModeWord, kModeScriptedWalk);
      // The point comes from the request, but the height is the player's own, so the walk starts
      // at the level the player stands on.
      place_in_front(r.key_x, p.pos[1], r.key_z, r.door_heading);
      next_step(w);
      break;
    case 1:
    case 9:
      func_8001DA8C(kFlagDoorWalk);
      next_step(w);
      break;
    case 2:
      if (door_held()) break;
      p.state = c_u8(p.state + 1);
      // Restarts the walk progress for the first walk. Step 10 must not do the same:
      // Scene_door_wait_fade leaves 2 here, and that is how step 11 gets the second walk's length.
      ps1_rec<SceneWork>(w).unk_0a = 0;
      next_step(w);
      break;
    case 3:
    case 11:
      Scene_door_wait_fade(w);
      break;
    case 4:
    case 12:
      Sce_flag_clear(kFlagDoorWalk);
      next_step(w);
      break;
    case 5:
      if (door_held()) break;
      // The change is a handshake through the request mode: 1 is written here, step 6 waits for 2,
      // step 7 answers with 3 once the door hold is gone, and step 8 waits for the mode to return
      // to none before it places the camera and the player at the target.
      r.mode = 1;
      r.fade_out = 10;
      r.fade_in = 2;
      next_step(w);
      break;
    case 6:
      if (r.mode == 2) set_step(w, 7);
      break;
    case 7:
      if (door_held()) break;
      r.mode = 3;
      next_step(w);
      break;
    case 8: {
      if (r.mode != kRequestNone) break;
      const u32 entry = heading_entry(r.heading, "target");
      ps1_w32(kSceneCameraScriptAddr, ps1_r32(kDoorLeaveScripts + 4 * entry));
      Camera_init_scene_motion(r.x, r.y, r.z);
      ps1_w16(kPlayerRecordAddr + kPlayerModeWord, kModeScriptedWalk);
      place_in_front(r.x, r.y - 1, r.z, r.heading);
      next_step(w);
      break;
    }
    case 10:
      if (door_held()) break;
      p.state = c_u8(p.state + 1);
      next_step(w);
      break;
    case 13:
      if (door_held()) break;
      Sce_flag_clear(kFlagDoorClear);
      func_8001DA8C(kFlagDoorThrough);
      ps1_w8(w + kScenePhase, 2);
      set_step(w, 0);
      break;
    default:
      break;
  }
  // Both run on each frame of the phase, waiting steps included, so the camera and the script go
  // on while a step is held.
  Camera_step_scene_script();
  Scene_step_script_record();
}
PC_R4_FN(Scene_door_phase1, 0x80048704)

void Scene_door_phase2(Ps1Address w) {
  func_80042314(kPlayerRecordAddr);
  ps1_w8(kCameraModeByte, 1);
  PlayerRecord& p = player();
  // Phase 1 forced the mode halfword to the scripted walk; zeroing these takes the player out of
  // it before the camera is reset.
  p.mode = p.state = p.step = p.sub_step = 0;
  Camera_reset_to_player();
  Sce_flag_clear(kFlagDoorThrough);
  // Ends the scene. Scene_step_transition tests this flag right after the routine returns.
  ps1_rec<SceneWork>(w).active = 0;
}
PC_R4_FN(Scene_door_phase2, 0x80048A40)

void Scene_door_wait_fade(Ps1Address w) {
  // unk_0a counts through both walks: 0 and 1 belong to the first, 2 and 3 to the second. The even
  // values set a walk up and fall through, so its first frame is already timed.
  SceneWork& s = ps1_rec<SceneWork>(w);
  PlayerRecord& p = player();
  ps1_w16(kScriptedPadWord, 0);
  bool done = false;
  switch (s.unk_0a) {
    case 0:
      // The second walk's length is read during the first walk, before the stage change is
      // requested, so it goes by the stage being left.
      s.unk_0b = ps1_r8(kDoorWalkLengths + static_cast<u8>(game_block().stage));
      p.control_flags |= 0x20;
      s.unk_0a = 1;
      [[fallthrough]];
    case 1:
      ps1_w16(kScriptedPadWord, ps1_r16(kPlayerRecordAddr + kPlayerPadWord));
      // A count of 36 still waits; 37 ends the walk.
      done = s.frames_in_record > 36;
      break;
    case 2:
      p.control_flags |= 0x20;
      s.unk_0a = 3;
      [[fallthrough]];
    case 3:
      ps1_w16(kScriptedPadWord, ps1_r16(kPlayerRecordAddr + kPlayerPadWord));
      done = s.frames_in_record > s.unk_0b;
      break;
    default:
      break;
  }
  if (!done) return;
  // Moves the calling phase's step on, which is why cases 3 and 11 do not advance it themselves.
  next_step(w);
  s.unk_0a = c_u8(s.unk_0a + 1);
  ps1_w16(kScriptedPadWord, 0);
  // Swaps the walk's bit 0x20 for 0x40 and keeps the bits outside 0x60: 0x21 becomes 0x41.
  p.control_flags = static_cast<u8>((p.control_flags & ~0x60) | 0x40);
}
PC_R4_FN(Scene_door_wait_fade, PLACEHOLDER)

void Scene_idle_handler(Ps1Address) {}
PC_R4_FN(Scene_idle_handler, 0x8001DEDC)
i32 Scene_idle_handler_stg(Ps1Address) { return 0; }
PC_R4_TWIN(Scene_idle_handler, 1, Scene_idle_handler_stg)
i32 Scene_idle_handler_s32(i32) { return 0; }
PC_R4_TWIN(Scene_idle_handler, 2, Scene_idle_handler_s32)

void Scene_idle_door_cue(Ps1Address) {}
PC_R4_FN(Scene_idle_door_cue, 0x80048BE4)
