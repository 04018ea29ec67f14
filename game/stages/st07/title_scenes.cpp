// Stage overlay 0x07, its scenes: the area handlers that start the title run's
// scene 10 or a story scene, scene 10's three steps (its XA opening, the run
// through areas 1 to 7 and the hand-back to the title task), the two story
// scenes that end in a stage change, and the cue handlers that time them.
#include "console/pad/pad.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st07/st07.h"

namespace st07 {
namespace {

// Plays the stage's scripted scenes as small state machines over one SceneWork record. Two area
// handlers start a scene once; its step routines then advance by rewriting the step and sub-step
// bytes, calling the current cue's handler before the camera and cue scripts move on. Scene 10
// spreads this over three routines, while both story scenes share story_step and differ by a
// StoryScene row. The cue handlers compare the cue's frame number with fixed values to spawn, show
// and switch actors, so an action is lost if its handler is not called on that frame.
constexpr u32 kTitleScene = 10, kStoryScene = 22, kStorySceneSix = 36;
constexpr u8 kTitleRunBit = 0x80;
constexpr u8 kCueEnd = 0xFF;

// Scene 10's data.
constexpr Ps1Address kTitleSpawn = 0x80105B8C;
constexpr Ps1Address kTitleCamera = 0x80105DD0, kTitleCues = 0x80105E1C;
constexpr Ps1Address kTitleCamera2 = 0x80105E2C, kTitleCues2 = 0x801060D4;
constexpr Ps1Address kBackdropRows = 0x80106124;  // 8 bytes a layer: flags, then the speed word
constexpr u32 kTitleStream = 0x20000005;
constexpr Ps1Address kHideCounter = 0x80108C0C;

// SceneWork bytes as the stage-7 scenes read them.
constexpr u32 kStep = 0x04, kSubStep = 0x05, kSkip = 0x0A, kCounter = 0x0B, kCountdown = 0x0C;
constexpr u8 kSkipStart = 0x01;    // Start was pressed
constexpr u8 kSkipBarred = 0x80;   // skipping not yet allowed, or the rows ended

u8 byte(Ps1Address w, u32 off) { return ps1_r8(w + off); }
void set_byte(Ps1Address w, u32 off, i32 v) { ps1_w8(w + off, c_u8(v)); }
// One 16-bit store sets both bytes, low byte first: go(w, 2) leaves 2 at +4 and 0 at +5, so the
// next step routine starts at its first sub-step.
void go(Ps1Address w, u32 step) { ps1_w16(w + kStep, c_u16(static_cast<i32>(step))); }  // step, sub-step 0
SceneWork& scene_of(Ps1Address w) { return ps1_rec<SceneWork>(w); }
BackdropLayer& layer(u32 n) { return ps1_rec<BackdropLayer>(kBackdropLayersAddr + n * kBackdropLayerSize); }

// Both bits are tested together: 0x01 skips, 0x81 does not. A press made while skipping is barred
// stays recorded and takes effect as soon as the bar is lifted.
bool skipped(Ps1Address w) { return (byte(w, kSkip) & (kSkipStart | kSkipBarred)) == kSkipStart; }
void note_start(Ps1Address w) {
  if (ps1_r16(kPad1PressedMask) & PAD_START) set_byte(w, kSkip, byte(w, kSkip) | kSkipStart);
}
void step_scripts() {
  // Cue handlers run before this, so they see the cue and frame as the previous call left them.
  Camera_step_scene_script();
  Scene_step_script_record();
}

void set_scene_script(Ps1Address w, Ps1Address camera, Ps1Address cues) {
  ps1_w32(kSceneCameraScriptAddr, camera);
  scene_of(w).cursor = cues;
}

}  // namespace

// ---- Area handlers ----

i32 Title_play_flagged_sound(Ps1Address area) {
  // Byte +4 of the area record is a latch: the handler may be called repeatedly, but the
  // transition starts once, and then just during a title run.
  if ((game_block().start_flags & kTitleRunBit) == 0 || ps1_r8(area + 4) != 0) return 0;
  Scene_start_transition(kTitleScene);
  ps1_w8(area + 4, 1);
  return 0;
}

i32 Title_play_stage_sound(Ps1Address area) {
  if (ps1_r8(area + 4) != 0) return 0;
  // Sub-area 6 leads to scene 36, any other value to scene 22. The same +4 latch keeps it from
  // starting again.
  Scene_start_transition(static_cast<u8>(game_block().sub_area) == 6 ? kStorySceneSix : kStoryScene);
  ps1_w8(area + 4, 1);
  return 0;
}

// ---- Scene 10 ----

i32 Title_step_intro_load(Ps1Address w) {
  // Sub-step 0 sets everything up and queues the stream, 1 waits for the disc, and 2 counts to the
  // fade and the change of script.
  switch (byte(w, kSubStep)) {
    case 0:
      Camera_init_scene_motion(0, 0, 0);
      ps1_w32(kSceneCameraScriptAddr, kTitleCamera);
      ps1_w32(w + kCountdown, 0);
      ps1_w16(w + kSkip, kSkipBarred);  // skip flags barred, counter 0
      scene_of(w).cursor = kTitleCues;
      Scene_spawn_record(kTitleSpawn);
      // Row n lies at kBackdropRows + 8 * n, so layer 3 reads its flags at 0x8010613C and its
      // speed word at 0x80106140.
      for (u32 n = 0; n < 8; ++n) {
        layer(n).flags = ps1_r8(kBackdropRows + 8 * n);
        ps1_w32(kBackdropLayersAddr + n * kBackdropLayerSize + 0x20, ps1_r32(kBackdropRows + 8 * n + 4));
      }
      // The 16.16 scroll and its whole part are set together so that they agree from the first
      // frame.
      layer(7).scroll_y = 240 << 16;
      layer(7).int_y = 240;
      // Title_step_record_hide counts its calls from this zero; without it a second run would go
      // on from the old count and miss its mark.
      ps1_w32(kHideCounter, 0);
      Cd_enqueue_4_id(kTitleStream);
      set_byte(w, kSubStep, 1);
      break;
    case 1:
      stg::call_cue_handler(w);
      // The counter of the next sub-step starts once the disc is reading, which ties the picture's
      // timing to the stream and not to the seek before it.
      if (Cd_is_reading() != 0) set_byte(w, kSubStep, 2);
      break;
    case 2: {
      stg::call_cue_handler(w);
      // The value is read before it is raised, so the fade starts on the 11th call of this
      // sub-step and the second script is installed on the 31st.
      const u8 c = byte(w, kCounter);
      if (c == 10) Fade_start_task(2);
      if (c == 30) {
        // The script counters are cleared before the new camera and cue scripts go in, so both
        // start from their beginning.
        Scene_reset_script_counters();
        set_scene_script(w, kTitleCamera2, kTitleCues2);
        go(w, 1);
      }
      set_byte(w, kCounter, c + 1);
      break;
    }
    default: break;
  }
  note_start(w);
  step_scripts();
  return 0;
}

i32 Title_wait_intro_confirm(Ps1Address w) {
  switch (byte(w, kSubStep)) {
    case 0:
      stg::call_cue_handler(w);
      // The opening fade has to finish before skipping is allowed; a Start press noted earlier is
      // then acted on in the next call.
      if (!fade_running()) {
        set_byte(w, kSkip, byte(w, kSkip) & ~kSkipBarred);
        set_byte(w, kSubStep, 1);
      }
      break;
    case 1:
      // The cue rows ended by themselves. The longer fade is used, and the bar goes up so that the
      // hand-back does not take this for a skipped run and move the camera. The break also avoids
      // calling a handler for the end mark.
      if (scene_of(w).cue == kCueEnd) {
        Fade_start_task(20);
        set_byte(w, kSkip, byte(w, kSkip) | kSkipBarred);
        go(w, 2);
        break;
      }
      stg::call_cue_handler(w);
      if (skipped(w)) {
        Fade_start_task(10);
        go(w, 2);
      }
      break;
    default: break;
  }
  note_start(w);
  step_scripts();
  return 0;
}

i32 Title_handoff_game_task(Ps1Address w) {
  switch (byte(w, kSubStep)) {
    case 0:
      // Nothing is torn down until the fade is over; the clean-up in sub-step 1 follows one call
      // later.
      if (!fade_running()) {
        func_8002EE90(0x56, 0x80);
        Fog_first_setup();
        Cd_enqueue_2(0, 1, 0);
        set_byte(w, kSubStep, 1);
      }
      // A skipped run's camera keeps moving under its fade.
      if (skipped(w)) Camera_step_scene_script();
      break;
    case 1: {
      ps1_w8(kCameraModeByte, 1);
      Camera_reset_to_player();
      GameStateBlock& b = game_block();
      // With the title-run bit cleared, Title_play_flagged_sound cannot start scene 10 again.
      b.start_flags = c_u8(b.start_flags & ~kTitleRunBit);
      scene_of(w).active = 0;
      TitleWork& t = title_work();
      // The title task's state is advanced before the reopen request, so the task comes back in
      // its next state, at sub-state 0.
      t.state = c_u8(t.state + 1);
      t.sub_state = 0;
      Thread_request_reopen(Title_run_task);
      break;
    }
    default: break;
  }
  return 0;
}

// ---- The story scenes ----

namespace {

// What sets one story scene apart: the disc stream, the routine that installs its scripts and
// actors, the stage change it ends in, and the number given to func_8001DA8C at the very end.
struct StoryScene {
  u32 stream;
  Ps1Address (*setup)(Ps1Address scene);
  void (*request)();
  u32 flag;
};

void request_stage_6() {
  StageChangeRequest& r = stage_change_request();
  r.mode = kRequestChange;
  r.target_stage = 6;
  // The area depends on an earlier choice: a stored value of 3 leads to area 1, every other value
  // to area 4.
  r.target_area = Stage_choice_get_for_stage(6, 517) == 3 ? 1 : 4;
  r.x = 0;
  r.y = 0;
  r.z = -450;
  r.heading = 2048;
  r.place_flag = 0;
  r.fade_in = 2;
  r.fade_out = 0xFF;
}

void request_stage_13() {
  StageChangeRequest& r = stage_change_request();
  r.mode = kRequestChange;
  r.target_stage = 0x0D;
  r.target_area = 0;
  r.x = 1800;
  r.y = -129;
  r.z = 80;
  r.heading = 2048;
  r.place_flag = 0;
  r.fade_in = 2;
  r.fade_out = 0xFF;
}

Ps1Address story_setup(Ps1Address w, Ps1Address camera, Ps1Address cues, Ps1Address spawns) {
  Camera_init_scene_motion(0, 0, 0);
  set_scene_script(w, camera, cues);
  Ps1Address last = 0;
  // Keeps the result of the last spawn alone; story_step ignores it.
  for (u32 i = 0; i < 10; ++i) last = Scene_spawn_record(spawns + sizeof(SceneSpawnRecord) * i);
  return last;
}

void story_step(Ps1Address w, const StoryScene& s) {
  constexpr Ps1Address player = kPlayerRecordAddr;
  // Steps 0 to 2 return early, so no cue or script runs until the stream is reading and the delay
  // has passed. From step 3 on, every call also reaches the code below the switch.
  switch (byte(w, kStep)) {
    case 0:
      // Nothing of the scene is touched until this call reports 1 for the player, so the wait can
      // last any number of calls.
      if (func_80042238(player) != 1) return;
      ps1_w8(player + 0xBD, c_u8(ps1_r8(player + 0xBD) | 0x10));
      // Bits 0 and 1 of the player's first byte are cleared for the scene; the closing code sets
      // bit 0 again.
      ps1_w8(player, c_u8(ps1_r8(player) & ~3u));
      ps1_w16(player + 8, 0x0103);
      Cd_enqueue_4_id(s.stream);
      set_byte(w, kStep, 1);
      return;
    case 1:
      if (Cd_is_reading() == 0) return;
      set_byte(w, kStep, 2);
      ps1_w32(w + kCountdown, 25);
      return;
    case 2: {
      // Counts down before testing, so a start value of 25 gives the fade on the 25th call of this
      // step. Starting from 0 would wrap around.
      const u32 left = ps1_r32(w + kCountdown) - 1;
      ps1_w32(w + kCountdown, left);
      if (left != 0) return;
      Fade_start_task(2);
      set_byte(w, kStep, 3);
      return;
    }
    case 3:
      // The set-up runs once, then falls through so that the first cue and script step happen in
      // the same call.
      s.setup(w);
      set_byte(w, kStep, 4);
      [[fallthrough]];
    case 4:
      // The scene ends when the cursor stands on the end mark or a skip is requested. The fade is
      // tested first, so a skip is not even asked about while the opening fade runs.
      if (!fade_running() && (ps1_r8(scene_of(w).cursor) == kCueEnd || Scene_check_skip_request() != 0)) {
        Fade_start_task(10);
        set_byte(w, kStep, 5);
      }
      break;
    case 5: break;
    default: return;
  }
  // The end mark 0xFF is not a cue and has no handler. Otherwise the cues go on running under the
  // closing fade of step 5.
  if (scene_of(w).cue != kCueEnd) stg::call_cue_handler(w);
  step_scripts();
  // Step 5 may have been set earlier in this same call. The fade therefore has to count as running
  // as soon as it is started, or the stage change would go out before the screen is dark.
  if (byte(w, kStep) != 5 || fade_running()) return;
  s.request();
  scene_of(w).active = 0;
  Cd_enqueue_2(0, 1, 0);
  ps1_w8(player, c_u8(ps1_r8(player) | 1));
  func_80042314(player);
  func_8001DA8C(s.flag);
}

}  // namespace

Ps1Address Title_load_scene_records(Ps1Address w) { return story_setup(w, 0x8010622C, 0x80106354, 0x80106164); }
Ps1Address Title_load_scene_records_alt(Ps1Address w) { return story_setup(w, 0x80106448, 0x801065E4, 0x80106394); }

// Runs the first story scene, which leaves for stage 6; Title_step_scene_54_exit is its twin for
// stage 13.
i32 Stg_step_scene_disc_cue_08(Ps1Address w) {
  story_step(w, {0x20000008, Title_load_scene_records, request_stage_6, 25});
  return 0;
}

i32 Title_step_scene_54_exit(Ps1Address w) {
  story_step(w, {0x20000011, Title_load_scene_records_alt, request_stage_13, 0x54});
  return 0;
}

// ---- Cue handlers ----

namespace {

u32 f_of(Ps1Address w) { return stg::cue_frame(w); }
void state(Ps1Address w, u32 slot, u8 s) { stg::slot_state(w, slot, s); }
void shown(Ps1Address w, u32 slot, bool on = true) { stg::slot_shown(w, slot, on); }
// Sets or clears the slot's byte at +0x0C. It stays set until a handler writes it again, so a
// later frame or another cue has to release it.
void hold(Ps1Address w, u32 slot, bool on) { stg::slot_byte(w, slot, 0x0C, on ? 1 : 0); }
void flags_of(std::initializer_list<u32> layers, u8 flags) {
  for (const u32 n : layers) layer(n).flags = flags;
}
void request_area(u32 area) { stg::Stg_request_stage_7_entry(area); }

// The class-0x20 records of slots 0 to last.
void free_slots(Ps1Address w, u32 last) {
  // The bound is inclusive: free_slots(w, 2) frees slots 0, 1 and 2. Empty slots are passed over.
  for (u32 n = 0; n <= last; ++n)
    if (const Ps1Address r = stg::cue_slot(w, n)) func_80031824(r);
}
// Every record of the effect pool, in use or not.
void free_all_effects() {
  // The kind-8 effects and the smoke carry the bit that keeps them across areas, so a change of
  // area does not remove them and they have to be freed by hand.
  for (u32 i = 0; i < kEffectSlots; ++i) func_80031988(kEffectBank0.first + kEffectBank0.size * i);
}
void spawn(std::initializer_list<Ps1Address> records) {
  for (const Ps1Address r : records) Scene_spawn_record(r);
}
void spawn_run(Ps1Address first, u32 n) {
  // The records lie one after another in memory, so a first address and a count are enough.
  for (u32 i = 0; i < n; ++i) Scene_spawn_record(first + sizeof(SceneSpawnRecord) * i);
}

// A kind-8 effect at a point in a state, kept across areas.
void kind8_effect(u8 subtype, i16 x, i16 y, i16 z, u8 s) {
  const Ps1Address e = func_80031618();
  // With no free slot the effect is left out and the cue goes on.
  if (e == 0) return;
  auto& h = ps1_rec<ObjectHeader>(e);
  h.flags = 1;
  h.kind = 8;
  h.subtype = subtype;
  ps1_w16(e + 0x0C, 0);
  h.enable = c_u8(h.enable | 0x20);
  ps1_store<i16>(e + 0x1C, x);
  ps1_store<i16>(e + 0x1E, y);
  ps1_store<i16>(e + 0x20, z);
  h.state = s;
}

void five_smokes() {
  constexpr i16 points[5][3] = {{184, -110, 300}, {70, -110, 270}, {63, -110, 180}, {63, -110, 40}, {200, -110, 140}};
  // Each point becomes an emitter, not a single puff; the returned address is not needed, and a
  // failed spawn just means less smoke.
  for (const auto& p : points) Stg_spawn_effect_0D(p[0], p[1], p[2]);
}

// Slot 9's effect: its position at +0x38 and its state byte.
void slot9_effect(Ps1Address w, i16 x, i16 y, i16 z, u8 s) {
  const Ps1Address e = stg::cue_slot(w, 9);
  if (e == 0) return;
  ps1_store<i16>(e + 0x38, x);
  ps1_store<i16>(e + 0x3A, y);
  ps1_store<i16>(e + 0x3C, z);
  ps1_w8(e + kRecState, s);
}

// Byte +0x110 = 9 and state 7.
void state_7_with_byte(Ps1Address w, u32 slot) {
  stg::slot_byte(w, slot, 0x110, 9);
  state(w, slot, 7);
}

void enable_scene_7(Ps1Address w, const u8 (&states)[5]) {
  if (f_of(w) != 0) return;
  // Done on frame 0 alone, since the request, the states and the speeds hold until a later cue
  // changes them.
  request_area(7);
  shown(w, 0);
  // The five values go to slots 4 to 8 in order, so {1, 2, 3, 4, 8} puts slot 8 into state 8.
  for (u32 i = 0; i < 5; ++i) state(w, 4 + i, states[i]);
  layer(0).speed_x = -128;
  for (const u32 n : {2u, 4u, 5u, 6u}) layer(n).speed_x = -360;
  for (const u32 n : {0u, 2u, 4u, 5u, 6u}) layer(n).flags = c_u8(layer(n).flags | 3);
}

void disable_scene(Ps1Address w) {
  if (f_of(w) != 0) return;
  request_area(5);
  shown(w, 0, false);
  // Clears the bits that enable_scene_7 set, on the same five layers. Their speeds are left as
  // they are, and the other flag bits survive.
  for (const u32 n : {0u, 2u, 4u, 5u, 6u}) layer(n).flags = c_u8(layer(n).flags & ~3u);
}

}  // namespace

i32 Title_step_record_hide(Ps1Address) {
  const u32 n = ps1_r32(kHideCounter);
  // The count runs over calls, not over the cue's own frames, so it carries on across cue changes.
  // The layers go off on the 223rd call after the intro's reset.
  if (n == 222) flags_of({2, 4, 5, 6}, 0);
  ps1_w32(kHideCounter, n + 1);
  return 0;
}

i32 Title_set_record_modes(Ps1Address w) {
  if (f_of(w) != 0) return 0;
  flags_of({0}, 0);
  flags_of({1, 3, 7}, 3);
  return 0;
}

i32 Title_spawn_four_effects(Ps1Address w) {
  const u32 f = f_of(w);
  if (f == 0) flags_of({3, 7}, 0);
  if (f == 130) {
    // Each row is y, z and state at x -256. The points climb by 32 and move on by 63 while the
    // state drops by 2, from 6 down to 0, so the four effects start out of step with each other.
    constexpr i16 rows[4][3] = {{-672, 280, 6}, {-704, 343, 4}, {-736, 406, 2}, {-768, 469, 0}};
    for (const auto& r : rows) kind8_effect(0, -256, r[0], r[1], c_u8(r[2]));
  }
  return 0;
}

i32 Title_load_record_group_1(Ps1Address w) {
  if (f_of(w) != 0) return 0;
  // The old actors go before the new ones arrive. The bound follows what the previous set spawned:
  // one record in the intro, so slot 0 here; three here, so slots 0 to 2 in the next group.
  free_slots(w, 0);
  flags_of({1}, 0);
  spawn({0x80105BA0, 0x80105BB4, 0x80105BC8});
  request_area(1);
  return 0;
}

i32 Title_load_record_group_2(Ps1Address w) {
  const u32 f = f_of(w);
  if (f == 0) {
    free_slots(w, 2);
    free_all_effects();
    spawn({0x80105BDC, 0x80105BF0, 0x80105C04});
    request_area(2);
  }
  if (f == 130) {
    // The two effects differ in x and in starting state, 8 and 4.
    kind8_effect(1, -18, -79, 200, 8);
    kind8_effect(1, 28, -79, 200, 4);
  }
  return 0;
}

i32 Title_load_record_group_3(Ps1Address w) {
  if (f_of(w) != 0) return 0;
  free_slots(w, 2);
  spawn_run(0x80105C18, 5);
  request_area(3);
  return 0;
}

i32 Title_load_record_group_4(Ps1Address w) {
  if (f_of(w) != 0) return 0;
  // The third group spawned five records, so slots 0 to 4 are freed here.
  free_slots(w, 4);
  free_all_effects();
  flags_of({0}, 3);
  spawn({0x80105C7C, 0x80105C90, 0x80105CA4});
  request_area(4);
  return 0;
}

i32 Title_load_record_group_5(Ps1Address w) {
  if (f_of(w) != 0) return 0;
  free_slots(w, 2);
  // The last group spawns 14 records and, unlike the four before it, asks for no new area.
  spawn_run(0x80105CB8, 14);
  return 0;
}

i32 Title_step_intro_script_final_idle(Ps1Address) { return 0; }

i32 Title_enable_scene_7_actors(Ps1Address w) {
  enable_scene_7(w, {1, 2, 3, 4, 8});
  return 0;
}

i32 Title_enable_scene_7_uniform_actors(Ps1Address w) {
  enable_scene_7(w, {1, 1, 1, 1, 1});
  return 0;
}

i32 Title_disable_scene_actors(Ps1Address w) {
  disable_scene(w);
  return 0;
}

i32 Title_disable_scene_actors_b(Ps1Address w) {
  disable_scene(w);
  return 0;
}

i32 Title_start_scene_6_actors(Ps1Address w) {
  if (f_of(w) != 0) return 0;
  request_area(6);
  shown(w, 1);
  state(w, 1, 6);
  // Both actors get their state while their +0x0C byte is set; Title_step_fx_mode_7 and
  // Title_step_actor_modes_3_4 clear it for slots 1 and 2.
  hold(w, 1, true);
  shown(w, 2);
  state(w, 2, 2);
  hold(w, 2, true);
  for (u32 n = 3; n <= 8; ++n) shown(w, n);
  five_smokes();
  return 0;
}

i32 Title_step_scene_6_effects(Ps1Address w) {
  const u32 f = f_of(w);
  if (f == 0) {
    request_area(6);
    shown(w, 1);
    state(w, 1, 1);
    hold(w, 1, true);
    for (const u32 n : {2u, 3u}) {
      shown(w, n);
      state(w, n, 0);
    }
    shown(w, 4);
    shown(w, 5);
    state(w, 5, 2);
    for (const u32 n : {6u, 7u, 8u}) shown(w, n);
    five_smokes();
    slot9_effect(w, 240, -70, 124, 2);
  }
  // The byte set for slot 1 on frame 0 is cleared 30 frames later, while slot 7 changes state at
  // 90.
  if (f == 30) hold(w, 1, false);
  if (f == 90) state(w, 7, 4);
  return 0;
}

i32 Title_step_fx_modes_2_3(Ps1Address w) {
  if (f_of(w) == 0) state(w, 1, 2);
  if (f_of(w) == 150) state(w, 1, 3);
  return 0;
}

i32 Title_step_fx_modes_4_5(Ps1Address w) {
  if (f_of(w) == 0) state(w, 1, 4);
  if (f_of(w) == 60) state(w, 1, 5);
  return 0;
}

i32 Title_step_fx_mode_7(Ps1Address w) {
  // Slot 1 is released first and gets state 7 after 80 frames, in two separate moves.
  if (f_of(w) == 0) hold(w, 1, false);
  if (f_of(w) == 80) state(w, 1, 7);
  return 0;
}

i32 Title_start_fx_mode_6(Ps1Address w) {
  if (f_of(w) == 0) state(w, 2, 6);
  return 0;
}

i32 Title_start_fx_mode_9(Ps1Address w) {
  if (f_of(w) == 0) state(w, 1, 9);
  return 0;
}

i32 Title_start_fx_mode_10(Ps1Address w) {
  if (f_of(w) == 0) state(w, 1, 10);
  return 0;
}

i32 Title_step_actor_modes_3_4(Ps1Address w) {
  const u32 f = f_of(w);
  if (f == 0) hold(w, 2, false);
  // State 3 lasts from frame 30 until frame 320, when state 4 replaces it.
  if (f == 30) state(w, 2, 3);
  if (f == 320) state(w, 2, 4);
  return 0;
}

i32 Title_step_linked_actor_cues(Ps1Address w) {
  const u32 f = f_of(w);
  if (f == 0) {
    shown(w, 2);
    state(w, 2, 1);
  }
  if (f == 10) stg::slot_byte(w, 5, kRecStep, 0);
  if (f == 60) state(w, 7, 4);
  if (f == 65) state(w, 4, 1);
  return 0;
}

i32 Title_step_linked_actor_and_effect_cues(Ps1Address w) {
  const u32 f = f_of(w);
  if (f == 0) {
    stg::slot_byte(w, 6, 0x110, 10);
    hold(w, 8, true);
    state(w, 8, 6);
    slot9_effect(w, 384, -200, 0, 0);
  }
  // The same effect is reused: it starts at x 384 in state 0, then jumps to x -128 in state 1. An
  // empty slot 9 makes both calls do nothing.
  if (f == 30) slot9_effect(w, -128, -200, 0, 1);
  if (f == 40) {
    // Byte +0x110 is written before the release, so slot 8 already has its new value when +0x0C is
    // cleared.
    stg::slot_byte(w, 8, 0x110, 9);
    hold(w, 8, false);
  }
  if (f == 60) state(w, 5, 2);
  return 0;
}

i32 Title_step_linked_actor_control(Ps1Address w) {
  const u32 f = f_of(w);
  if (f == 0) {
    shown(w, 3, false);
    state(w, 1, 8);
    // Has to come before the clip test below, which runs on every call, frame 0 included; the
    // other way round, a clip already showing 9 would have its release overwritten.
    hold(w, 1, true);
    state(w, 2, 5);
  }
  // Slot 1 is let go on the frame slot 2's clip shows its frame 9.
  // QUIRK: a record whose clip never started holds 0 as its frame address;
  // the console read the byte at physical address 0, as this does.
  if (const Ps1Address a = stg::cue_slot(w, 2);
      a != 0 && *static_cast<const u8*>(ps1_to_host_low(ps1_r32(a + 0x98))) == 9)
    hold(w, 1, false);
  // Slot 2 has its +0x0C byte set for 183 frames, from 10 until 193, independently of slot 1's
  // release.
  if (f == 10) hold(w, 2, true);
  if (f == 193) hold(w, 2, false);
  return 0;
}

i32 Title_step_actor_mode_7_group(Ps1Address w) {
  const u32 f = f_of(w);
  if (f == 0) {
    state(w, 1, 11);
    shown(w, 3);
    stg::slot_yaw(w, 5, 2389);
    stg::slot_yaw(w, 6, 1365);
    hold(w, 2, true);
    state(w, 2, 7);
  }
  if (f == 120) {
    hold(w, 2, false);
    state_7_with_byte(w, 4);
  }
  // The change to state 7 spreads in a stagger: slot 4 at frame 120, slots 5 and 6 at 123, slot 7
  // at 129 and slot 8 at 131.
  if (f == 123)
    for (const u32 n : {5u, 6u}) state_7_with_byte(w, n);
  if (f == 129) state_7_with_byte(w, 7);
  if (f == 131) state_7_with_byte(w, 8);
  return 0;
}

}  // namespace st07

// Each row ties a function to its console address. Stg_request_stage_7_entry_b and _c below are
// two further addresses for one shared routine.
PC_R4_OVL(st07, Title_play_flagged_sound, 0x80100270)
PC_R4_OVL(st07, Title_play_stage_sound, 0x801002CC)
PC_R4_OVL(st07, Title_step_intro_load, 0x8010036C)
PC_R4_OVL(st07, Title_wait_intro_confirm, 0x80100598)
PC_R4_OVL(st07, Title_handoff_game_task, 0x801006D8)
PC_R4_OVL(st07, Title_step_record_hide, 0x801007E0)
PC_R4_OVL(st07, Title_set_record_modes, 0x80100834)
PC_R4_OVL(st07, Title_spawn_four_effects, 0x8010086C)
PC_R4_OVL(st07, Title_load_record_group_1, 0x80100944)
PC_R4_OVL(st07, Title_load_record_group_2, 0x801009B8)
PC_R4_OVL(st07, Title_load_record_group_3, 0x80100B14)
PC_R4_OVL(st07, Title_load_record_group_4, 0x80100B98)
PC_R4_OVL(st07, Title_load_record_group_5, 0x80100C4C)
PC_R4_OVL(st07, Title_step_intro_script_final_idle, 0x80100CCC)
PC_R4_OVL_REC(st07, Stg_request_stage_7_entry_b, 0x80100D38, stg::Stg_request_stage_7_entry)
PC_R4_OVL(st07, Title_enable_scene_7_actors, 0x80100D9C)
PC_R4_OVL(st07, Title_disable_scene_actors, 0x80100ED0)
PC_R4_OVL(st07, Title_step_scene_6_effects, 0x80100F8C)
PC_R4_OVL(st07, Title_step_fx_modes_2_3, 0x8010117C)
PC_R4_OVL(st07, Title_step_linked_actor_cues, 0x801011C4)
PC_R4_OVL(st07, Title_step_fx_modes_4_5, 0x80101258)
PC_R4_OVL(st07, Title_step_linked_actor_and_effect_cues, 0x801012A0)
PC_R4_OVL(st07, Title_load_scene_records, 0x8010136C)
PC_R4_OVL(st07, Stg_step_scene_disc_cue_08, 0x80101430)
PC_R4_OVL_REC(st07, Stg_request_stage_7_entry_c, 0x80101678, stg::Stg_request_stage_7_entry)
PC_R4_OVL(st07, Title_enable_scene_7_uniform_actors, 0x801016DC)
PC_R4_OVL(st07, Title_disable_scene_actors_b, 0x80101810)
PC_R4_OVL(st07, Title_start_scene_6_actors, 0x801018CC)
PC_R4_OVL(st07, Title_step_fx_mode_7, 0x80101A54)
PC_R4_OVL(st07, Title_step_actor_modes_3_4, 0x80101A98)
PC_R4_OVL(st07, Title_step_linked_actor_control, 0x80101AFC)
PC_R4_OVL(st07, Title_start_fx_mode_6, 0x80101BB8)
PC_R4_OVL(st07, Title_start_fx_mode_9, 0x80101BE0)
PC_R4_OVL(st07, Title_start_fx_mode_10, 0x80101C08)
PC_R4_OVL(st07, Title_step_actor_mode_7_group, 0x80101C30)
PC_R4_OVL(st07, Title_load_scene_records_alt, 0x80101D5C)
PC_R4_OVL(st07, Title_step_scene_54_exit, 0x80101E20)
