// Stage overlay 0x1E, the ending: the area handler that starts scene 0x4C, the
// scene on its XA stream with the cue handlers that move its miniature cast
// through the stage's areas, and the close that scrolls the credits' sprite
// rows up the screen on a second stream and leaves for the epilogue.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/vram_scrolls.h"
#include "game/stages/st1e/st1e.h"

namespace st1e {
namespace {

constexpr Ps1Address kSceneCamera = 0x8010444C, kSceneSpawns = 0x8010487C, kSceneCues = 0x8010496C;
constexpr Ps1Address kScrollModes = 0x801058DC;
constexpr Ps1Address kCdVolumeScale = 0x800AD146;  // i16, 0-127
// The spawn rows are 20 bytes each: twelve take 240 bytes from 0x8010487C, which ends exactly
// where the cue rows begin.
constexpr u32 kScene = 0x4C, kSpawnCount = 12;
constexpr u32 kSceneStream = 0x2000001D, kCreditsStream = 0x20010000, kCreditsPack = 203;
constexpr u8 kStage = 0x1E, kEpilogueStage = 0x15;
constexpr u8 kCueEnd = 0xFF;
constexpr u8 kKeptAcrossAreas = 0x20;
constexpr u8 kControlKind = 6, kPropKind = 0x2A, kPropCount = 11, kScrollKind = 0x22;

// SceneWork bytes: the scene handler's step, the cue handler's own step.
constexpr u32 kStep = 0x04, kCueStep = 0x05;

SceneWork& scene_of(Ps1Address w) { return ps1_rec<SceneWork>(w); }
u8 byte(Ps1Address w, u32 off) { return ps1_r8(w + off); }
void set_byte(Ps1Address w, u32 off, u32 v) { ps1_w8(w + off, c_u8(v)); }
void set_cd_volume(i16 v) { ps1_store<i16>(kCdVolumeScale, v); }

void move_to_area(u8 area) { stg::request_stage_move(0xFF, kStage, area); }

// A record taken as the scene's kept records are: live and kept across areas.
void keep(Ps1Address r, u8 kind) {
  // The flags are overwritten but the enable byte keeps its other bits. The kept bit matters
  // because the cue handlers change area in the middle of the scene.
  auto& h = ps1_rec<ObjectHeader>(r);
  h.flags = 1;
  h.enable = c_u8(h.enable | kKeptAcrossAreas);
  h.kind = kind;
}

using stg::cue_frame, stg::slot_state, stg::slot_shown, stg::slot_step_up, stg::slot_axis, stg::slot_yaw;

void place(Ps1Address w, u32 n, i32 x, i32 y, i32 z) {
  slot_axis(w, n, 0, x);
  slot_axis(w, n, 1, y);
  slot_axis(w, n, 2, z);
}
void show_all(Ps1Address w, std::initializer_list<u32> slots, bool on) {
  for (const u32 n : slots) slot_shown(w, n, on);
}
// The three halves at 0x158 are the actor's scale by axis; the cast's usual value there is 512.
void scale(Ps1Address w, u32 n, i32 s) {
  for (u32 i = 0; i < 3; ++i) stg::slot_half(w, n, 0x158 + 2 * i, s);
}

}  // namespace

i32 Ending_start_scene(Ps1Address area) {
  // The word at +4 is a latch: the area handler is called again and again, and the transition must
  // start once.
  if (ps1_r32(area + 4) != 0) return 0;
  Scene_start_transition(kScene);
  ps1_w32(area + 4, 1);
  return 0;
}

i32 Stg_request_entry(Ps1Address area) {
  // The argument is not used as an address: its low byte is taken as the number of the area to
  // move to.
  move_to_area(c_u8(area));
  return 0;
}

void Stg_start_scene_script() {
  Camera_init_scene_motion(0, 0, 0);
  Scene_start_script(kSceneCues, kSceneCamera);
  for (u32 i = 0; i < kSpawnCount; ++i) Scene_spawn_record(kSceneSpawns + 20 * i);
  // If the pool has no free object the scene goes on without the control record; nothing here
  // tries again.
  if (const Ps1Address c = Pool_take_classC0_object()) {
    keep(c, kControlKind);
    ps1_w8(c + 0x0F, 0);
  }
}

i32 Stg_step_scene_controller(Ps1Address w) {
  SceneWork& s = scene_of(w);
  // Steps 0-2 open the stream, 3 starts the script, 4 runs it, 5 runs it while the last fade
  // finishes. Steps 3 and 4 fall through, so the first cue is handled in the same frame the script
  // starts.
  switch (byte(w, kStep)) {
    case 0:
    case 1:
    case 2: stg::scene_stream_opening(w, kSceneStream, 30); return 0;
    case 3:
      Stg_start_scene_script();
      set_byte(w, kStep, 4);
      [[fallthrough]];
    case 4:
      // The rows have run out before the close did: fade and finish anyway.
      if (!fade_running() && ps1_r8(s.cursor) == kCueEnd) {
        Fade_start_task(11);
        set_byte(w, kStep, 5);
      }
      [[fallthrough]];
    case 5:
      // A cue of 0xFF has no handler and is skipped, but the camera and the script record are
      // still stepped. The handler goes first, so its changes are in place for both.
      if (s.cue != kCueEnd) stg::call_cue_handler(w);
      Camera_step_scene_script();
      Scene_step_script_record();
      break;
    default: return 0;
  }
  // Leaving needs step 5 and a finished fade. Step 5 comes from the close, or from the fallback
  // above when the rows run out.
  if (byte(w, kStep) != 5 || fade_running()) return 0;
  stg::request_stage_move(kRequestChange, kEpilogueStage, 0);
  s.active = 0;
  Cd_enqueue_2(0, 1, 0);
  stg::player_flags(1, 0);
  func_80042314(kPlayerRecordAddr);
  return 0;
}

// ---- Cue handlers ----

i32 Ending_cue_07_place_actor(Ps1Address w) {
  // Cue handlers are called on each frame of their cue; the test for frame 0 makes this setup
  // happen once.
  if (cue_frame(w) != 0) return 0;
  move_to_area(3);
  slot_shown(w, 0, true);
  slot_state(w, 0, 4);
  place(w, 0, 0, 0, 1616);
  show_all(w, {1, 2}, false);
  return 0;
}

i32 Ending_cue_08_set_actor_modes(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    move_to_area(1);
    show_all(w, {1, 2, 3}, true);
    slot_state(w, 1, 0);
    slot_state(w, 2, 0);
    slot_state(w, 3, 2);
  } else if (f == 186) {
    // A state write leaves the actor at the start of its routine, and this raise at frame 186 lets
    // it past the step where it waits for a cue.
    slot_step_up(w, 2);
  }
  return 0;
}

i32 Ending_cue_09_set_actor_modes(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 2, 1);
  // Cue 08 also gives slot 3 state 2. Writing it again is not idle: a state write clears the step,
  // so the actor starts its routine over.
  slot_state(w, 3, 2);
  return 0;
}

i32 Ending_cue_0A_set_actor_modes(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 2, 2);
  slot_state(w, 3, 0);
  return 0;
}

i32 Ending_cue_0B_advance_actor(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  // Slot 2 is hidden but its state is left alone; the next cue shows it again and gives it a new
  // state.
  slot_shown(w, 2, false);
  slot_step_up(w, 1);
  return 0;
}

i32 Ending_cue_0C_set_modes_and_advance_actor(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    slot_shown(w, 2, true);
    slot_state(w, 2, 0);
    slot_state(w, 3, 2);
  } else if (f == 140) {
    // Frame 140 is counted from the start of this cue, not of the scene.
    slot_step_up(w, 2);
  }
  return 0;
}

i32 Ending_cue_0D_advance_actor(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_step_up(w, 1);
  slot_shown(w, 2, false);
  return 0;
}

i32 Ending_cue_0E_set_modes_and_advance_actor(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    slot_shown(w, 2, true);
    slot_state(w, 2, 1);
    slot_state(w, 1, 1);
    slot_state(w, 3, 2);
  } else if (f == 190) {
    // Slot 1 was given state 1 at frame 0, so the raise comes 190 frames into that routine.
    slot_step_up(w, 1);
  }
  return 0;
}

i32 Ending_cue_0F_place_actor(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  // Only x and z are set; y stays as it was.
  slot_axis(w, 1, 0, -115);
  slot_axis(w, 1, 2, -283);
  slot_state(w, 1, 2);
  slot_yaw(w, 1, 3300);
  return 0;
}

i32 Ending_cue_10_set_actor_modes(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    slot_state(w, 2, 1);
    slot_state(w, 3, 2);
  } else if (f == 35) {
    slot_step_up(w, 1);
  }
  return 0;
}

i32 Ending_cue_11_set_actor_modes(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 2, 3);
  slot_state(w, 3, 1);
  return 0;
}

i32 Ending_cue_12_spawn_effects(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    move_to_area(2);
    slot_shown(w, 0, true);
    slot_state(w, 0, 1);
    place(w, 0, -5000, -1650, 0);
    slot_yaw(w, 0, 0);
    show_all(w, {3, 1, 2}, false);
    for (u8 i = 0; i < kPropCount; ++i) {
      const Ps1Address p = Pool_take_classE0_object();
      // A failed take leaves out that one prop. The subtype comes from i and not from a running
      // count, so the props after it keep their own numbers, 0 to 10.
      if (p == 0) continue;
      keep(p, kPropKind);
      ps1_rec<ObjectHeader>(p).subtype = i;
    }
  } else if (f == 189) {
    slot_state(w, 0, 0);
    func_8002EE90(0x100, 0x80);
  }
  return 0;
}

i32 Ending_cue_13_set_actor_flags(Ps1Address w) {
  // These slots appear together one cue before the pair 8 and 11; cue 16 hides both groups again.
  if (cue_frame(w) == 0) show_all(w, {4, 5, 6, 7, 9, 10}, true);
  return 0;
}

i32 Ending_cue_14_start_actor_pair(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    show_all(w, {11, 8}, true);
    // 2048 is a half turn. Slot 8 waits at x -3000 until frame 210, where both actors of the pair
    // change state in the same frame.
    slot_yaw(w, 8, 2048);
    slot_axis(w, 8, 0, -3000);
  } else if (f == 210) {
    slot_state(w, 11, 1);
    slot_state(w, 8, 1);
  }
  return 0;
}

i32 Ending_cue_15_reposition_actors(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    // The shot is recomposed at frame 0: slot 8 is moved and turned without a state write, so its
    // clip is not restarted, while slot 0 gets both a place and a new state.
    slot_yaw(w, 8, 1200);
    slot_axis(w, 8, 0, -3620);
    place(w, 0, -1000, -6000, -11000);
    slot_state(w, 0, 2);
    slot_yaw(w, 0, 3850);
  } else if (f == 89) {
    slot_state(w, 0, 0);
  }
  return 0;
}

i32 Ending_cue_16_set_actor_modes(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    move_to_area(1);
    // The cast of area 2 is hidden as the scene returns to area 1; the slots are not freed, so
    // slot 0 can be shown again later.
    show_all(w, {4, 5, 6, 7, 9, 10, 8, 11, 0}, false);
    slot_shown(w, 1, true);
    slot_state(w, 1, 3);
    slot_axis(w, 1, 0, -95);
    slot_axis(w, 1, 1, -92);
    slot_shown(w, 2, true);
    slot_state(w, 2, 1);
    slot_shown(w, 3, true);
    slot_state(w, 3, 2);
  } else if (f == 120) {
    // Writes a fixed 3 instead of raising by one, so the result does not depend on the value the
    // byte held by frame 120.
    stg::slot_byte(w, 1, 0x0A, 3);
  }
  return 0;
}

i32 Ending_cue_17_set_actor_modes(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 2, 4);
  slot_state(w, 3, 2);
  return 0;
}

i32 Ending_cue_18_place_actor(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 1, 4);
  // x and y are nudged from where cue 16 put them; z is kept.
  slot_axis(w, 1, 0, -71);
  slot_axis(w, 1, 1, -97);
  return 0;
}

i32 Ending_cue_19_toggle_actor_motion(Ps1Address w) {
  constexpr u32 kHold = 0x0D;
  // Holds both actors from frame 0, lets them run from 60 to 84, holds them again at 85, then
  // frees slot 3 at 103 and slot 2 two frames later.
  switch (cue_frame(w)) {
    case 0:
      slot_state(w, 2, 5);
      stg::slot_byte(w, 2, kHold, 1);
      slot_state(w, 3, 3);
      stg::slot_byte(w, 3, kHold, 1);
      break;
    case 60:
    case 85: {
      const u8 hold = cue_frame(w) == 60 ? 0 : 1;
      stg::slot_byte(w, 2, kHold, hold);
      stg::slot_byte(w, 3, kHold, hold);
      break;
    }
    case 103: stg::slot_byte(w, 3, kHold, 0); break;
    case 105: stg::slot_byte(w, 2, kHold, 0); break;
    case 113:
      // Byte 0x0E is the model selector: the actor's next step sees that it differs from the bound
      // one and binds model 0.
      stg::slot_byte(w, 3, 0x0E, 0);
      stg::slot_byte(w, 3, 0x09, 4);  // the state alone: the step stays
      break;
    default: break;
  }
  return 0;
}

// In spite of its name this is a cue handler like its neighbours: at frame 0 it moves to area 5
// and leaves slot 0 alone on screen.
i32 Stg_reset_linked_records(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(5);
  show_all(w, {2, 1, 3}, false);
  slot_shown(w, 0, true);
  // 32 is a sixteenth of the cast's usual 512, so slot 0 is tiny here. The scale stays in the
  // record, which is why cue 1B puts 512 back.
  scale(w, 0, 32);
  place(w, 0, -300, -400, 0);
  slot_state(w, 0, 3);
  slot_yaw(w, 0, 3500);
  return 0;
}

i32 Ending_cue_1B_set_actor_pose(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(3);
  scale(w, 0, 512);
  place(w, 0, 0, -350, 4000);
  slot_state(w, 0, 2);
  slot_yaw(w, 0, 0);
  return 0;
}

// ---- The close and the credits' scroll list ----

i32 Ending_step_script_close(Ps1Address w) {
  // Runs on its own step byte, apart from the controller's. Fade out, load the pack, start the
  // stream, show the list, wait for it, fade the sound, fade the screen; each step waits for the
  // one before to finish.
  switch (byte(w, kCueStep)) {
    case 0:
      Fade_start_task(11);
      set_byte(w, kCueStep, 1);
      break;
    case 1: {
      // The picture is taken down only after the fade has ended, so slot 0 and the backdrop do not
      // vanish in view.
      if (fade_running()) break;
      slot_shown(w, 0, false);
      auto& layer = ps1_rec<BackdropLayer>(kBackdropLayersAddr);
      layer.flags = c_u8(layer.flags & ~3u);
      Cd_enqueue_6(kCreditsPack);
      set_byte(w, kCueStep, 2);
      break;
    }
    case 2:
      // The pack's load has to finish before the credits stream is queued on the same drive.
      if (Cd_is_busy() != 0) break;
      Cd_enqueue_4_id(kCreditsStream);
      set_cd_volume(100);
      set_byte(w, kCueStep, 3);
      break;
    case 3: {
      // The list is not started until the stream is being read, so the scroll does not run ahead
      // of its music.
      if (Cd_is_reading() == 0) break;
      // MENDED: without a free effect slot the console went on without the
      // list, whose finish alone moves the close on, and the game never
      // reached its epilogue; the close now waits here for a free slot.
      const Ps1Address list = func_80031618();
      if (list == 0) break;
      keep(list, kScrollKind);
      Fade_start_task(2);
      set_byte(w, kCueStep, 4);
      break;
    }
    case 5:
      // The fade step is 1 for this fade, and the next step writes 4 once the mixer's fade byte
      // has reached 0.
      ps1_w8(kSoundFadeStep, 1);
      Sound_request_mix_fade(0x40);
      set_byte(w, kCueStep, 6);
      break;
    case 6:
      if (ps1_r8(kMixerFadeByte) != 0) break;
      ps1_w8(kSoundFadeStep, 4);
      // The full volume is written only after the sound has faded to nothing; the credits had run
      // at 100 of 127.
      set_cd_volume(127);
      Fade_start_task(11);
      set_byte(w, kCueStep, 7);
      break;
    case 7:
      // Raises the controller's step from 4 to 5, which is what lets Stg_step_scene_controller
      // request the epilogue stage.
      if (!fade_running()) set_byte(w, kStep, byte(w, kStep) + 1u);
      break;
    default: break;  // step 4: the list's finish moves the close on
  }
  return 0;
}

i32 St1e_dispatch_sprite_scroll(Ps1Address list) {
  return stg::call({kScrollModes, 1}, ps1_rec<SpriteListRecord>(list).mode, list, "sprite scroll mode table");
}

i32 Stg_init_sprite_scroll(Ps1Address list) {
  auto& r = ps1_rec<SpriteListRecord>(list);
  // Mode 1 hands the list to the next routine of the table, so the counters must be cleared here;
  // a taken record may still hold old values.
  r.mode = 1;
  r.count = 0;
  r.row = 0;
  r.pauses = 0;
  return 0;
}

i32 Stg_finish_sprite_scroll(Ps1Address list) {
  // Reaches into the scene's own work record: the close is parked on cue step 4, and this makes it
  // 5. It must happen once for a list, since a second raise would skip the sound fade.
  set_byte(kSceneWorkAddr, kCueStep, byte(kSceneWorkAddr, kCueStep) + 1u);
  func_80031988(list);
  return 0;
}

}  // namespace st1e

PC_R4_OVL(st1e, Ending_start_scene, 0x801002F0)
PC_R4_OVL(st1e, Stg_request_entry, 0x8010033C)
PC_R4_OVL(st1e, Ending_cue_07_place_actor, 0x801003A0)
PC_R4_OVL(st1e, Ending_cue_08_set_actor_modes, 0x8010043C)
PC_R4_OVL(st1e, Ending_cue_09_set_actor_modes, 0x801004F8)
PC_R4_OVL(st1e, Ending_cue_0A_set_actor_modes, 0x80100530)
PC_R4_OVL(st1e, Ending_cue_0B_advance_actor, 0x80100568)
PC_R4_OVL(st1e, Ending_cue_0C_set_modes_and_advance_actor, 0x801005B0)
PC_R4_OVL(st1e, Ending_cue_0D_advance_actor, 0x8010061C)
PC_R4_OVL(st1e, Ending_cue_0E_set_modes_and_advance_actor, 0x80100664)
PC_R4_OVL(st1e, Ending_cue_0F_place_actor, 0x801006E0)
PC_R4_OVL(st1e, Ending_cue_10_set_actor_modes, 0x80100720)
PC_R4_OVL(st1e, Ending_cue_11_set_actor_modes, 0x80100780)
PC_R4_OVL(st1e, Ending_cue_12_spawn_effects, 0x801007B8)
PC_R4_OVL(st1e, Ending_cue_13_set_actor_flags, 0x801008F0)
PC_R4_OVL(st1e, Ending_cue_14_start_actor_pair, 0x80100998)
PC_R4_OVL(st1e, Ending_cue_15_reposition_actors, 0x80100A14)
PC_R4_OVL(st1e, Ending_cue_16_set_actor_modes, 0x80100A90)
PC_R4_OVL(st1e, Ending_cue_17_set_actor_modes, 0x80100C2C)
PC_R4_OVL(st1e, Ending_cue_18_place_actor, 0x80100C64)
PC_R4_OVL(st1e, Ending_cue_19_toggle_actor_motion, 0x80100C9C)
PC_R4_OVL(st1e, Stg_reset_linked_records, 0x80100D84)
PC_R4_OVL(st1e, Ending_cue_1B_set_actor_pose, 0x80100E60)
PC_R4_OVL(st1e, Ending_step_script_close, 0x80100ED4)
PC_R4_OVL(st1e, Stg_start_scene_script, 0x80101078)
PC_R4_OVL(st1e, Stg_step_scene_controller, 0x80101158)
PC_R4_OVL(st1e, St1e_dispatch_sprite_scroll, 0x80102F68)
PC_R4_OVL(st1e, Stg_init_sprite_scroll, 0x80102FA4)
PC_R4_OVL(st1e, Stg_finish_sprite_scroll, 0x801031D8)
