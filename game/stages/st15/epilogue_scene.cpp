// Stage overlay 0x15, the epilogue: the area handler that starts scene 0x4A,
// the scene on its XA stream with the cue handlers that move its cast between
// areas 0 and 1, and the close that shows two backdrop pictures, the second
// with the clear time, before the title task takes slot 0 back.
#include "console/pad/pad.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st15/st15.h"

namespace st15 {
namespace {

constexpr u32 kScene = 0x4A;
constexpr u32 kStream = 0x2001000A;
constexpr Ps1Address kClearTimeTextWord = 0x8008CE90;  // boot data: the clear-time text's address
constexpr u8 kStage = 0x15;
constexpr u8 kCueEnd = 0xFF;
constexpr u8 kTitleRunBit = 0x80;
// Both limits are read off one counter that starts when a picture goes up, so the 1500 includes
// the first 300 frames.
constexpr u32 kPictureFrames = 300, kLongestFrames = 1500;

// SceneWork bytes: the scene handler's step, the cue handler's own step, the
// countdown word (the close's frame counter).
constexpr u32 kStep = 0x04, kCueStep = 0x05, kCounter = 0x0C;

SceneWork& scene_of(Ps1Address w) { return ps1_rec<SceneWork>(w); }
u8 byte(Ps1Address w, u32 off) { return ps1_r8(w + off); }
void set_byte(Ps1Address w, u32 off, u32 v) { ps1_w8(w + off, c_u8(v)); }
BackdropLayer& layer(u32 n) { return ps1_rec<BackdropLayer>(kBackdropLayersAddr + n * kBackdropLayerSize); }
// Sets or clears the two low flag bits together and keeps the others: 0x80 becomes 0x83 when on,
// and 0x83 goes back to 0x80 when off.
void layer_on(u32 n, bool on) { layer(n).flags = c_u8(on ? layer(n).flags | 3u : layer(n).flags & ~3u); }

void move_to_area(u8 area) { stg::request_stage_move(0xFF, kStage, area); }

using stg::cue_frame, stg::slot_state, stg::slot_shown, stg::slot_step_up, stg::slot_byte;

void show_all(Ps1Address w, std::initializer_list<u32> slots, bool on) {
  for (const u32 n : slots) slot_shown(w, n, on);
}

}  // namespace

// The word at +4 is a latch: the first call finds it zero, starts the scene and sets it, and later
// calls return early while it stays nonzero.
i32 St15_start_scene_4A(Ps1Address area) {
  if (ps1_r32(area + 4) != 0) return 0;
  Scene_start_transition(kScene);
  ps1_w32(area + 4, 1);
  return 0;
}

i32 St15_step_area_01_idle(Ps1Address) { return 0; }

// The argument is an area number here, not the address of a record; only its low byte is used.
i32 St15_set_stage15_entry_request(Ps1Address area) {
  move_to_area(c_u8(area));
  return 0;
}

// Runs the scene by its step byte: 0 to 2 open the stream, 3 starts the script, 4 and 5 run the
// cues, camera and script each frame. Step 5 is reached when the picture handler below raises the
// byte, and the scene is then torn down once no fade is running. Any step above 5 does nothing.
i32 St15_step_epilogue_exit(Ps1Address w) {
  SceneWork& s = scene_of(w);
  switch (byte(w, kStep)) {
    case 0:
    case 1:
    case 2: stg::scene_stream_opening(w, kStream, 1); return 0;
    case 3:
      Stg_start_scene_script_and_spawn_7();
      set_byte(w, kStep, 4);
      // Falling through lets the first cue, camera and script pass run in the same frame the
      // script starts.
      [[fallthrough]];
    case 4:
    case 5:
      // At cue 0xFF only the handler call is skipped; the camera and the script record still step.
      if (s.cue != kCueEnd) stg::call_cue_handler(w);
      Camera_step_scene_script();
      Scene_step_script_record();
      break;
    default: return 0;
  }
  // The step byte is read again because the cue handler called above can have changed it during
  // this frame.
  if (byte(w, kStep) != 5 || fade_running()) return 0;
  Cd_enqueue_2(0, 1, 0);
  s.active = 0;
  stg::player_flags(1, 0);
  func_80042314(kPlayerRecordAddr);
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
  GameStateBlock& b = game_block();
  // Drops only bit 0x80 and keeps the other start flags. This and the zeroed title work word come
  // before the request that reopens the title task.
  b.start_flags = c_u8(b.start_flags & ~kTitleRunBit);
  ps1_w32(kTitleWorkAddr, 0);
  Thread_request_reopen(Title_run_task);
  return 0;
}

// ---- Cue handlers ----

i32 St15_cue_request_1_and_enable_actor_trio(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(1);
  show_all(w, {4, 2, 5}, true);
  return 0;
}

// Frame 0 goes back to area 0, swaps the shown slots and places slot 0 at -200 on axis 0 and -100
// on axis 2. Slot 0 then holds state 0 until frame 150 gives it state 1.
i32 St15_cue_place_and_enable_actors(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    move_to_area(0);
    show_all(w, {4, 2, 5}, false);
    slot_byte(w, 5, 0x09, 1);  // the state alone
    slot_shown(w, 0, true);
    slot_state(w, 0, 0);
    stg::slot_axis(w, 0, 0, -200);
    stg::slot_axis(w, 0, 2, -100);
    show_all(w, {1, 3}, true);
  } else if (f == 150) {
    slot_state(w, 0, 1);
  }
  return 0;
}

i32 St15_cue_reset_two_actor_phases(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    slot_state(w, 1, 0);
  } else if (f == 210) {
    slot_state(w, 3, 0);
    slot_byte(w, 3, 0x110, 9);
  }
  return 0;
}

// Frames are matched by equality, here as in the other cues, so a frame number that is never seen
// would skip its change.
i32 St15_cue_step_first_actor_phases_2_and_3(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) slot_state(w, 0, 2);
  else if (f == 41) slot_state(w, 0, 3);
  return 0;
}

i32 St15_cue_first_actor_phase_4(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 0, 4);
  return 0;
}

i32 St15_cue_switch_to_request_1(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(1);
  show_all(w, {0, 1, 3}, false);
  show_all(w, {4, 2}, true);
  return 0;
}

// Slot 0 steps through states 5, 6, 7 and 8 at frames 0, 70, 115 and 170, so the first three last
// 70, 45 and 55 frames.
i32 St15_cue_actor_phases_5_to_8(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      move_to_area(0);
      slot_shown(w, 0, true);
      slot_state(w, 0, 5);
      stg::slot_yaw(w, 0, 2600);
      show_all(w, {1, 3}, true);
      show_all(w, {4, 2}, false);
      break;
    case 70:
      slot_shown(w, 0, true);
      slot_state(w, 0, 6);
      break;
    case 115: slot_state(w, 0, 7); break;
    case 170: slot_state(w, 0, 8); break;
    default: break;
  }
  return 0;
}

// Byte 0x0D of slot 1 is raised for ten frames only, from frame 0 until frame 10 clears it.
i32 St15_cue_actor_phase_1_and_clear_timer_flag(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    slot_state(w, 1, 1);
    slot_byte(w, 1, 0x0D, 1);
    slot_shown(w, 3, false);
  } else if (f == 10) {
    slot_byte(w, 1, 0x0D, 0);
  }
  return 0;
}

i32 St15_cue_second_actor_phase_2(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 1, 2);
  return 0;
}

// Besides being shown, slots 4 and 2 have their step raised, unlike in the earlier cues that show
// them. The fade started at frame 850 is one that step 0 of the picture handler waits out before
// it changes the layers.
i32 St15_cue_switch_actors_and_transition(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    move_to_area(1);
    show_all(w, {0, 1, 3}, false);
    for (const u32 n : {4u, 2u}) {
      slot_shown(w, n, true);
      slot_step_up(w, n);
    }
  } else if (f == 850) {
    Fade_start_task(11);
  }
  return 0;
}

// The two pictures: the counter (SceneWork's countdown word) counts every
// frame that no step sets it, the fade waits included.
i32 St15_step_timed_epilogue_transitions(Ps1Address w) {
  // The stored count is raised once per call and written back at the end, unless a step replaces
  // it. Setting it to 1 as a picture appears makes counter - 1 the calls since then: the next call
  // gets 2 and sees 1, and the 300th gets 301 and sees 300.
  u32 counter = ps1_r32(w + kCounter) + 1;
  switch (byte(w, kCueStep)) {
    case 0:
      if (fade_running()) break;
      layer_on(0, false);
      layer_on(1, true);
      func_8002EE90(0x56, 0x80);
      Fade_start_task(2);
      counter = 1;
      set_byte(w, kCueStep, 1);
      break;
    case 1:
      if (counter - 1 != kPictureFrames) break;
      Fade_start_task(10);
      set_byte(w, kCueStep, 2);
      break;
    case 2:
      // The layers are swapped only after the fade from step 1 has ended, and a new fade starts
      // once the second picture is on.
      if (fade_running()) break;
      layer_on(1, false);
      layer_on(2, true);
      Fade_start_task(2);
      // Formatted before the text is handed on, so that the call below works on the current clear
      // time.
      Moji_format_clear_time();
      // The word is the text's own address (index 255).
      func_8005382C(0, ps1_r32(kClearTimeTextWord), 255);
      counter = 1;
      set_byte(w, kCueStep, 3);
      break;
    case 3:
      if (counter - 1 != kPictureFrames) break;
      // Keeps the count running into step 4 rather than restarting it: the next call sees 301, so
      // without Start the limit of 1500 comes 1200 calls after this one.
      counter = kPictureFrames + 1;
      set_byte(w, kCueStep, 4);
      break;
    case 4:
      // Start counts only from here, after the picture's first 300 frames.
      if (counter - 1 != kLongestFrames && (ps1_rec<PadState>(kPadState1).pressed & PAD_START) == 0) break;
      Fade_start_task(11);
      set_byte(w, kCueStep, 5);
      break;
    case 5:
      if (fade_running()) break;
      // Moves the scene handler's own step on, from 4 to 5 in the normal run, which is what lets
      // it tear the scene down. The wait above means the last fade is already over by then.
      set_byte(w, kStep, byte(w, kStep) + 1u);
      Moji_work_stop_all();
      break;
    default: return 0;
  }
  ps1_w32(w + kCounter, counter);
  return 0;
}

}  // namespace st15

PC_R4_OVL(st15, St15_start_scene_4A, 0x80100264)
PC_R4_OVL(st15, St15_step_area_01_idle, 0x801002B0)
PC_R4_OVL(st15, St15_set_stage15_entry_request, 0x801002B8)
PC_R4_OVL(st15, St15_cue_request_1_and_enable_actor_trio, 0x8010031C)
PC_R4_OVL(st15, St15_cue_place_and_enable_actors, 0x801003A0)
PC_R4_OVL(st15, St15_cue_reset_two_actor_phases, 0x801004A0)
PC_R4_OVL(st15, St15_cue_step_first_actor_phases_2_and_3, 0x801004EC)
PC_R4_OVL(st15, St15_cue_first_actor_phase_4, 0x80100534)
PC_R4_OVL(st15, St15_cue_switch_to_request_1, 0x8010055C)
PC_R4_OVL(st15, St15_cue_actor_phases_5_to_8, 0x80100610)
PC_R4_OVL(st15, St15_cue_actor_phase_1_and_clear_timer_flag, 0x80100758)
PC_R4_OVL(st15, St15_cue_second_actor_phase_2, 0x801007B8)
PC_R4_OVL(st15, St15_cue_switch_actors_and_transition, 0x801007E0)
PC_R4_OVL(st15, St15_step_timed_epilogue_transitions, 0x801008BC)
PC_R4_OVL(st15, St15_step_epilogue_exit, 0x80100B34)
