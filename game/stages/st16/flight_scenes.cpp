// Stage overlay 0x16, the two airship flights: the area handlers that start
// scenes 0x31 and 0x32, the scenes on a stream drawn at random with their
// set-ups and cue handlers, and their cast: the flight model's height ramps
// and engine flames, the clip and reverse-facing models, and the two models
// whose rows morph by script.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/script_cursors.h"
#include "game/stages/st16/st16.h"

namespace st16 {
namespace {

// Plays two scripted flight scenes and moves the models that appear in them. An area handler
// starts scene 0x31 or 0x32 once; the scene's handler then waits for the player, queues a stream,
// spawns three records, and runs cue row, camera and script each frame until the end mark or a
// skip. Cue handlers do not call the cast: they write mode, state and step bytes into records
// found by slot, and the models act on those bytes in their own updates. Some models also read the
// cue and sub-cue straight from the shared scene work.
constexpr u8 kStage = 0x16;
constexpr u8 kCueEnd = 0xFF;
constexpr Ps1Address kFirstCamera = 0x80103738, kFirstCues = 0x801038C8;
constexpr Ps1Address kFirstSpawns[3] = {0x801036FC, 0x80103710, 0x80103724};
constexpr Ps1Address kSecondCamera = 0x80103934, kSecondCues = 0x80103AD4;
constexpr Ps1Address kSecondSpawns[3] = {0x801038F8, 0x8010390C, 0x80103920};
constexpr Ps1Address kFlightStates = 0x80103B04;
constexpr Ps1Address kMorph = 0x80103B8C;  // u32 words: scripts and state routines
// Word indexes into kMorph, not byte offsets: state 0 of model A is entry 8, at 0x80103BAC. The
// mode tables in animated_actor_rows.cpp start at entries 11 and 54 of the same span, so model A
// has room for states 0 to 2 and model B for 0 and 1; a higher state would call out of another
// table.
constexpr u32 kMorphStatesA = 8, kReverseStates = 14, kMorphStatesB = 52;
constexpr Ps1Address kStreamVariant = 0x8010E050;  // i16
// Two words in game memory, each holding the address of one live flame record, or 0 where the pool
// had none.
constexpr Ps1Address kFlames[2] = {0x8010E054, 0x8010E058};
constexpr u32 kSkipFlag = 37, kDetourFlag = 33;
constexpr u8 kDetourSubArea = 7;

// SceneWork bytes: the handler's step, the cue handler's step, the variant mark.
constexpr u32 kStep = 0x04, kCueStep = 0x05, kVariantMark = 0x0A, kCountdown = 0x0C;
// Record fields of the cast.
constexpr u32 kHeight = 0x0E, kCounter = 0x0C, kSelector = 0x0C, kFrameCount = 0x4E0;

SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
u8 byte(Ps1Address w, u32 off) { return ps1_r8(w + off); }
void set_byte(Ps1Address w, u32 off, u32 v) { ps1_w8(w + off, c_u8(v)); }
ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
void mode_up(Ps1Address r) { head(r).mode = c_u8(head(r).mode + 1); }
// The load has to be signed, since heights and angles are tested against negative limits. A height
// of -800 is stored as 0xFCE0; read unsigned it would be 64736, and a test such as "below -799"
// would fail.
i16 h16(Ps1Address a) { return ps1_load<i16>(a); }
void set_h16(Ps1Address a, i32 v) { ps1_w16(a, c_u16(v)); }

// The second flight's detour: sub-area 7 with story flag 33.
bool detour() { return game_block().sub_area == kDetourSubArea && Sce_flag_test(kDetourFlag) != 0; }

// A move to another area of this stage; the target stage byte the request
// carries is ignored by a move within the stage.
void move_to_area(u8 target, u8 area) { stg::request_stage_move(kRequestMove, target, area); }
// Unlike a move within the stage, this also fills in where the player arrives. Headings count 4096
// to a full turn, so the 2048 passed by both flights is half a turn.
void change_stage(u8 stage, u8 area, i16 x, i16 y, i16 z, i16 heading) {
  stg::request_stage_move(kRequestChange, stage, area);
  auto& r = stage_change_request();
  r.x = x;
  r.y = y;
  r.z = z;
  r.heading = heading;
  r.fade_in = 2;
}

using stg::cue_frame, stg::cue_slot, stg::slot_state, stg::slot_shown;
// State s with step t in one halfword.
void slot_state_step(Ps1Address w, u32 n, u8 s, u8 t) {
  // One little-endian write sets both bytes, so the step must lie directly after the state. State
  // 1 with step 5 is written as 0x0501: 01 lands on the state, 05 on the step. An empty slot is
  // skipped.
  if (const Ps1Address a = cue_slot(w, n)) ps1_w16(a + kRecState, c_u16(s | (t << 8)));
}
void slot_mode(Ps1Address w, u32 n, u8 m) { stg::slot_byte(w, n, kRecMode, m); }
// Stopped: neither stepped nor drawn; started: both.
void slot_run(Ps1Address w, u32 n, bool on) {
  // The two low bits change together and the other bits of the byte are kept.
  if (const Ps1Address a = cue_slot(w, n)) ps1_w8(a, on ? ps1_r8(a) | 3u : ps1_r8(a) & ~3u);
}

void standard_scale(Ps1Address r) {
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, 512);
  ps1_w16(r + 0x15E, 0x4210);
}
void set_angles(Ps1Address r, i32 x, i32 yaw, i32 z) {
  set_h16(r + 0x54, x);
  set_h16(r + 0x56, yaw);
  set_h16(r + 0x58, z);
}
void set_position(Ps1Address r, i32 x, i32 y, i32 z) {
  set_h16(r + 0x14, x);
  set_h16(r + 0x16, y);
  set_h16(r + 0x18, z);
}

// The scenes' steps 4-6 and 10: set-up, end or skip, then the row's handler
// and both scripts; true on the frame the scene may finish.
bool scene_steps(Ps1Address w, i32 (*setup)(), StgRoutine* row_handler, bool first) {
  SceneWork& s = ps1_rec<SceneWork>(w);
  // Steps 0 to 3 return early, so no row, camera or script runs before the set-up. Step 6 is the
  // playing state and step 10 the closing fade; both go on to the shared tail below the switch.
  switch (byte(w, kStep)) {
    case 0:
      if (func_80042238(kPlayerRecordAddr) != 1) return false;
      Camera_init_scene_motion(0, 0, 0);
      set_byte(w, kStep, 1);
      return false;
    case 1: {
      Sound_stop_used_slots();
      // The generator yields 0 to 32767, so the shift leaves 0 to 127, and the low bits of that
      // make the choice.
      const u32 r = static_cast<u32>(psyq_rand()) >> 8;
      if (first) {
        // Four draws map to three streams: 0 gives 0x20010010, 1 and 3 give 0x20010011, and 2
        // gives 0x20010012. The last is thus drawn about one time in four, and it alone sets the
        // variant mark, which Stg_step_vertex_A_actor reads later to pick a matching script.
        ps1_w16(kStreamVariant, c_u16(r & 3));
        if ((r & 3) == 2) {
          Cd_enqueue_4_id(0x20010012);
          set_byte(w, kVariantMark, 0xFF);
        } else {
          set_byte(w, kVariantMark, 0);
          Cd_enqueue_4_id((r & 1) != 0 ? 0x20010011 : 0x20010010);
        }
      } else {
        Cd_enqueue_4_id(0x2001001C + (r & 1));
      }
      set_byte(w, kStep, 2);
      return false;
    }
    case 2:
      // Waits for the read to begin, not to end. The countdown of 2 then uses two further frames,
      // and the set-up runs on the frame after those.
      if (Cd_is_reading() == 0) return false;
      ps1_w32(w + kCountdown, 2);
      set_byte(w, kStep, 3);
      return false;
    case 3:
      ps1_w32(w + kCountdown, ps1_r32(w + kCountdown) - 1);
      if (ps1_r32(w + kCountdown) == 0) set_byte(w, kStep, 4);
      return false;
    case 4:
      Fade_start_task(2);
      set_byte(w, kStep, 5);
      [[fallthrough]];
    case 5:
      // Must come before step 6, which is entered on this same frame and reads the byte at the cue
      // cursor that the set-up has just stored.
      setup();
      set_byte(w, kStep, 6);
      [[fallthrough]];
    case 6:
      // While a fade runs, neither the end mark nor a skip is looked at, so the opening fade
      // cannot be cut short by the closing one.
      if (!fade_running() && (ps1_r8(s.cursor) == kCueEnd || Scene_check_skip_request() != 0)) {
        Fade_start_task(10);
        // The fade has to count as running as soon as it is started, since the return below tests
        // it on this same frame and would otherwise let the scene finish at once.
        set_byte(w, kStep, 10);
        // Despite the constant's name, this runs on both ways out, the end mark as well as a skip,
        // and for the first flight only.
        if (first) func_8001DA8C(kSkipFlag);
      }
      break;
    case 10: break;
    default: return false;
  }
  // Cue 0xFF suspends the rows, but the camera and the script go on stepping.
  if (s.cue != kCueEnd) row_handler(w);
  Camera_step_scene_script();
  Scene_step_script_record();
  return byte(w, kStep) == 10 && !fade_running();
}

// Adapts the shared cue call to the signature scene_steps expects of a row handler.
i32 first_row_handler(Ps1Address w) {
  stg::call_cue_handler(w);
  return 0;
}

void release_player() {
  Cd_enqueue_2(0, 1, 0);
  func_80042314(kPlayerRecordAddr);
}

// A flame pair of `subtype` on the flight model; a slot the pool lacks is skipped.
void flame_pair(Ps1Address r, u8 subtype) {
  constexpr i16 kSide[2] = {330, -330};
  for (u32 i = 0; i < 2; ++i) {
    const Ps1Address f = func_80031618();
    // Stored before the null test, so a failed allocation clears the word. Otherwise end_flames
    // would find the previous pair's address there and change a record that may by then serve
    // something else.
    ps1_w32(kFlames[i], f);
    if (f == 0) continue;
    auto& h = head(f);
    h.flags = 1;
    h.kind = 6;
    h.subtype = subtype;
    ps1_w8(f + 0x0D, 0);
    // The flame keeps the model's address and an offset from it: (330, 10, 580) for the first and
    // (-330, 10, 580) for the second.
    ps1_w32(f + 0x28, r);
    set_h16(f + 0x2C, kSide[i]);
    set_h16(f + 0x2E, 10);
    set_h16(f + 0x30, 580);
  }
}
void end_flames() {
  // The words keep their addresses afterwards, so this is to be called once for each pair, before
  // flame_pair overwrites them.
  for (const Ps1Address word : kFlames)
    if (const Ps1Address f = ps1_r32(word)) head(f).mode = 2;
}
bool count_down(Ps1Address r) {
  // True only on the call that reaches zero: a counter loaded with 70 gives true on the 70th call.
  // Load a positive value first, because a counter already at zero would go to -1 and have to wrap
  // all the way round.
  set_h16(r + kCounter, h16(r + kCounter) - 1);
  return h16(r + kCounter) == 0;
}

// The flight models' choice of model and clip by the scene's cue: model 0 at
// clip 0 before cue 1, model 1 at clip 1 from its sub-cue 1 (model A only on
// that row's frame 8).
bool select_model(Ps1Address r, bool model_a) {
  // State 0 means the switch to model 1 is still to come. After it the state is raised, so later
  // calls leave the model alone.
  if (head(r).state != 0) return false;
  const SceneWork& s = scene();
  // Covers every cue but 1. Until the switch, model 0 and clip 0 are applied again on each such
  // call.
  if (s.cue != 1) {
    ps1_w8(r + kSelector, 0);
    func_8002F9C4(r, r + kSelector);
    func_800322A8(r, 0, 0);
    return false;
  }
  // Model A needs exactly frame 8, the frame on which Stg_cue_linked_flight_phase_2 acts too;
  // model B switches on the first call it gets in sub-cue 1.
  if (s.sub_cue != 1 || (model_a && s.frames_in_record != 8)) return false;
  // The selector shares offset 0x0C with the counter of count_down, so one record cannot use both.
  ps1_w8(r + kSelector, 1);
  func_8002F9C4(r, r + kSelector);
  func_800322A8(r, 1, 0);
  head(r).state = c_u8(head(r).state + 1);
  return true;
}
void init_flight_model(Ps1Address r, bool model_a) {
  ps1_w8(r, ps1_r8(r) | 3u);
  mode_up(r);
  standard_scale(r);
  set_angles(r, 0, 0, 0);
  ps1_w32(r + 0x78, 0);
  select_model(r, model_a);
  // The angle for model 0, written after select_model. select_flight_clip puts it back to 0 on the
  // frame that brings in model 1.
  set_h16(r + 0x58, 180);
}
void select_flight_clip(Ps1Address r, bool model_a) {
  if (select_model(r, model_a)) set_h16(r + 0x58, 0);
}

// A morph model's scripts: entries of the morph table, restarted.
ScriptPairCursor& morph(Ps1Address r) { return ps1_rec<ScriptPairCursor>(r + kFrameCount); }
// Entries are words, so entry 5 is read from 0x80103B8C + 20 = 0x80103BA0. Value and cursor go
// back to 0 with the script, since positions in the old script mean nothing in the new one.
void script_a(Ps1Address r, u32 entry) {
  auto& c = morph(r);
  c.script_a = ps1_r32(kMorph + 4 * entry);
  c.value_a = 0;
  c.previous_a = 0xFF;
  c.cursor_a = 0;
}
void script_b(Ps1Address r, u32 entry) {
  auto& c = morph(r);
  c.script_b = ps1_r32(kMorph + 4 * entry);
  c.value_b = 0;
  c.previous_b = 0xFF;
  c.cursor_b = 0;
}
// The count is the first halfword of the same block that holds the script cursors.
u16 morph_count(Ps1Address r) { return ps1_r16(r + kFrameCount); }

// Both morph models: the pose kept, then mode 0's set-up, the state routine,
// and while the scene stands at cue 1 the timed script changes, one step of
// the pair and the count.
void morph_frame(Ps1Address r, u32 first_a, u32 first_b, u32 states, void (*cue_1)(Ps1Address, u8, u16)) {
  stg::save_previous_pose(r);
  // Keeps last frame's byte beside the current one, so it must run before anything changes 0xAC.
  ps1_w8(r + 0xAD, ps1_r8(r + 0xAC));
  if (head(r).mode == 0) {
    func_8002F9C4(r, 0);
    standard_scale(r);
    ps1_w32(r + 0x78, 0);
    // In little-endian order this puts 0 in 0xAC and 0xFF in 0xAD, so current and previous values
    // differ at the start.
    ps1_w16(r + 0xAC, 0xFF00);
    ps1_w16(r + kFrameCount, 0);
    script_a(r, first_a);
    script_b(r, first_b);
    mode_up(r);
  }
  stg::call({kMorph, 0}, states + head(r).state, r, "morph state table");
  const SceneWork& s = scene();
  // Outside cue 1 the count stands still. It is not reset between sub-cues either, so the times in
  // the callbacks are frames since cue 1 began, not since the sub-cue.
  if (s.cue != 1) return;
  // Runs before the step, so a script chosen at count 10 already takes its first step on that
  // frame.
  cue_1(r, s.sub_cue, morph_count(r));
  Stg_step_model_row_script_pair_33_37_a(r, r + kFrameCount);
  ps1_w16(r + kFrameCount, c_u16(morph_count(r) + 1));
}

}  // namespace

// ---- Area handlers and move requests ----

i32 Stg_begin_transition_31(Ps1Address area) {
  // The word at offset 4 is a latch: this handler may be called again while the transition is
  // under way, and must not start it twice.
  if (ps1_r32(area + 4) != 0) return 0;
  Scene_start_transition(0x31);
  ps1_w32(area + 4, 1);
  return 0;
}

i32 St16_step_area_01_idle(Ps1Address) { return 0; }

i32 Stg_begin_transition_32(Ps1Address area) {
  if (ps1_r32(area + 4) != 0) return 0;
  Scene_start_transition(0x32);
  ps1_w32(area + 4, 1);
  return 0;
}

i32 Stg_request_10(Ps1Address area) {
  move_to_area(0x10, c_u8(area));
  return 0;
}

i32 Stg_request_0A(Ps1Address area) {
  move_to_area(0x0A, c_u8(area));
  return 0;
}

// ---- The first flight ----

i32 St16_cue_clear_flag_and_start_link_phase_1(Ps1Address w) {
  // The row handler runs on each frame of a row, so the frame test makes this a single action.
  // Without it the state would be written again every frame.
  if (cue_frame(w) != 0) return 0;
  slot_shown(w, 1, false);
  slot_state(w, 0, 1);
  return 0;
}

i32 Stg_cue_flight_request_1(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(0x10, 1);
  slot_run(w, 0, false);
  slot_shown(w, 1, true);
  slot_state_step(w, 1, 1, 1);
  return 0;
}

i32 Stg_cue_linked_flight_phase_2(Ps1Address w) {
  if (cue_frame(w) != 8) return 0;
  slot_shown(w, 1, true);
  slot_state_step(w, 1, 2, 1);
  return 0;
}

i32 Stg_cue_flight_request_0(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(0x10, 0);
  slot_run(w, 1, false);
  slot_shown(w, 2, false);
  slot_run(w, 0, true);
  // Mode 2 is what lets Stg_step_height_and_flight_phase call its state routine; in mode 1 the
  // model is merely posed.
  slot_mode(w, 0, 2);
  slot_state_step(w, 0, 1, 2);
  return 0;
}

i32 Stg_cue_flight_request_2(Ps1Address w) {
  // Latched by the cue step instead of the frame number, because the earlier fade may end on any
  // frame of the row.
  if (byte(w, kCueStep) != 0 || fade_running()) return 0;
  Fade_start_task(3);
  move_to_area(0x10, 2);
  slot_mode(w, 0, 2);
  slot_state_step(w, 0, 1, 5);
  set_byte(w, kCueStep, 1);
  return 0;
}

i32 St16_start_camera_script_and_spawn_3_records() {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kFirstCamera);
  scene().cursor = kFirstCues;
  for (const Ps1Address s : kFirstSpawns) Scene_spawn_record(s);
  return 0;
}

i32 Stg_step_first_flight_scene_transition(Ps1Address w) {
  if (!scene_steps(w, St16_start_camera_script_and_spawn_3_records, first_row_handler, true)) return 0;
  change_stage(0x13, 11, -64, -1, 192, 2048);
  ps1_rec<SceneWork>(w).active = 0;
  // The leg is 1 after the first flight and goes back to 0 after the second.
  game_block().flight_leg = 1;
  release_player();
  return 0;
}

// ---- The second flight ----

i32 Stg_cue_enable_second_flight_link(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_run(w, 0, true);
  slot_state(w, 0, 1);
  return 0;
}

i32 St16_cue_request_0A_and_switch_actor_flags(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(0x0A, 1);
  slot_run(w, 0, false);
  slot_shown(w, 1, true);
  return 0;
}

i32 St16_step_flight_link_cue_01_group_01_idle(Ps1Address) { return 0; }

i32 Stg_switch_linked_records(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(0x0A, 2);
  slot_run(w, 0, true);
  slot_state(w, 0, 2);
  slot_shown(w, 1, false);
  slot_shown(w, 2, false);
  // Undone by player_flags(1, 0) when the second flight ends.
  stg::player_flags(0, 1);
  return 0;
}

// On the detour the current row's first byte becomes the end mark: the rows
// end there and the scene finishes.
i32 Stg_cue_linked_flight_phase_3(Ps1Address w) {
  if (byte(w, kCueStep) != 0) return 0;
  // Tested ahead of the fade, so the detour starts neither the fade nor the area move. scene_steps
  // finds the mark at the cursor in its step 6 and closes the scene from there.
  if (detour()) {
    ps1_w8(ps1_rec<SceneWork>(w).cursor, kCueEnd);
    return 0;
  }
  if (fade_running()) return 0;
  Fade_start_task(3);
  move_to_area(0x0A, 0);
  slot_run(w, 0, true);
  slot_state(w, 0, 3);
  set_byte(w, kCueStep, 1);
  return 0;
}

i32 Stg_load_second_flight_scene_records() {
  ps1_w32(kSceneCameraScriptAddr, kSecondCamera);
  scene().cursor = kSecondCues;
  for (const Ps1Address s : kSecondSpawns) Scene_spawn_record(s);
  return 0;
}

i32 Stg_step_second_flight_scene_transition(Ps1Address w) {
  if (!scene_steps(w, Stg_load_second_flight_scene_records, Stg_run_row_handler_b, false)) return 0;
  // The same test as in the cue handler, made again here, so sub-area and flag must stay unchanged
  // through the closing fade for the destination to match.
  if (detour())
    change_stage(0x17, 3, 0, 0, 0, 0);
  else
    change_stage(0x1B, 6, -64, -1, 192, 2048);
  ps1_rec<SceneWork>(w).active = 0;
  stg::player_flags(1, 0);
  game_block().flight_leg = 0;
  release_player();
  return 0;
}

// ---- The flight model ----

i32 St16_step_flight_height_phase_00_idle(Ps1Address) { return 0; }
i32 St16_step_flight_height_phase_02_idle(Ps1Address) { return 0; }

// Steps 0 and 1 hover between -800 and -780 until a cue gives another step.
i32 St16_step_flight_actor_height_ramps(Ps1Address r) {
  const Ps1Address h = r + kHeight;
  // Steps 2 and 5 are entry points: no step here leads to them, so a cue has to write them. Step 7
  // has no case and leaves the model where it is.
  switch (head(r).step) {
    case 0:
      set_h16(h, h16(h) - 1);
      // One swing takes 20 frames each way: down from -780 to -800, then up again by 1 a frame.
      if (h16(h) < -799) head(r).step = 1;
      break;
    case 1:
      set_h16(h, h16(h) + 1);
      if (h16(h) >= -780) head(r).step = 0;
      break;
    case 2:
      set_h16(h, -1100);
      head(r).step = 3;
      break;
    case 3:
      set_h16(h, h16(h) - 6);
      // From -1100 at 6 a frame this is met after 617 frames, at -4802. The climb goes on under
      // the fade for 200 more frames, to -6002.
      if (h16(h) < -4799) {
        Fade_start_task(11);
        head(r).step = 4;
      }
      break;
    case 4:
      set_h16(h, h16(h) - 6);
      if (h16(h) < -5999) head(r).step = 7;
      break;
    case 5:
      set_h16(h, -1250);
      set_h16(r + 0x14, 1000);
      set_h16(r + 0x18, 2800);
      head(r).step = 6;
      break;
    case 6:
      set_h16(r + 0x18, h16(r + 0x18) - 8);
      // From 2800 at 8 a frame the limit is passed after 388 frames, at -304.
      if (h16(r + 0x18) < -299) head(r).step = 7;
      break;
    default: break;
  }
  return 0;
}

i32 Stg_step_height_and_flight_phase(Ps1Address r) {
  if (head(r).mode == 0) {
    ps1_w8(r, ps1_r8(r) | 2u);
    func_8002F9C4(r, 0);
    mode_up(r);
    ps1_w32(r + 0x78, 0);
    ps1_w32(r + 0x10, 0);
    standard_scale(r);
  }
  // The set-up leaves mode 1, which holds the model still until a cue writes mode 2.
  if (head(r).mode == 2) {
    // Copied before the state routine runs, so a new height shows one frame later. Step 5 of the
    // ramps, for instance, moves x and z at once but y on the next frame.
    set_h16(r + 0x16, h16(r + kHeight));
    stg::call({kFlightStates, 0}, head(r).state, r, "flight model state table");
  }
  func_800322A8(r, 0, 0);
  return 0;
}

i32 St16_step_flight_spawn_mode_00_idle(Ps1Address) { return 0; }
i32 St16_step_flight_spawn_mode_01_idle(Ps1Address) { return 0; }

i32 Stg_step_flight_actor_spawn_and_countdown(Ps1Address r) {
  switch (head(r).step) {
    case 0:
      set_h16(r + 0x56, h16(r + 0x56) + 4);
      if (h16(r + 0x56) > 3137) head(r).step = 1;
      break;
    case 1:
      set_h16(r + 0x54, h16(r + 0x54) - 1);
      set_h16(r + 0x56, h16(r + 0x56) + 4);
      if (h16(r + 0x54) < -29) head(r).step = 2;
      break;
    case 2:
      // Loads the first of four waits: 70 frames without flames, then 64, 32 and 40 with flame
      // subtypes 0, 1 and 2.
      set_h16(r + kCounter, 70);
      head(r).step = 3;
      break;
    case 3:
      if (!count_down(r)) break;
      set_h16(r + kCounter, 64);
      flame_pair(r, 0);
      head(r).step = 4;
      break;
    case 4:
      if (!count_down(r)) break;
      // The old pair must be ended before the new one is made, since flame_pair overwrites the
      // only stored addresses.
      end_flames();
      flame_pair(r, 1);
      head(r).step = 5;
      set_h16(r + kCounter, 32);
      break;
    case 5:
      if (!count_down(r)) break;
      set_h16(r + kCounter, 40);
      end_flames();
      flame_pair(r, 2);
      head(r).step = 6;
      if (!detour()) Fade_start_task(11);
      break;
    case 6:
      // Over the 40 frames of this step the angle changes by -640.
      set_h16(r + 0x58, h16(r + 0x58) - 16);
      func_8002FEA4(r, 2304, -250, 0);
      if (!count_down(r)) break;
      end_flames();
      head(r).step = 7;
      set_position(r, -4780, -1900, 280);
      break;
    default: break;
  }
  return 0;
}

i32 Stg_step_flight_actor_rise(Ps1Address r) {
  if (head(r).step == 0) {
    set_position(r, -4780, -1900, 280);
    set_h16(r + 0x54, 0);
    set_h16(r + 0x56, 0);
    head(r).step = 1;
  } else if (head(r).step == 1) {
    // No limit is tested here: 100 frames take y from -1900 to -1600, and it goes on for as long
    // as the state lasts.
    set_h16(r + 0x16, h16(r + 0x16) + 3);
  }
  return 0;
}

// ---- Clip models ----

i32 Stg_step_reverse_facing_flight_actor(Ps1Address r) {
  if (head(r).mode == 0) {
    ps1_w8(r, ps1_r8(r) | 2u);
    set_h16(r + 0x58, 0);
    standard_scale(r);
    ps1_w32(r + 0x54, 0);
    ps1_w32(r + 0x78, 0);
    ps1_w32(r + 0x10, 0);
    func_8002F9C4(r, 0);
    func_800322A8(r, 0, 0);
    mode_up(r);
    // Has to come after the 32-bit clear at 0x54, which covers this halfword as well. 2048 is the
    // half turn that faces the model the other way.
    set_h16(r + 0x56, 2048);
  }
  stg::call({kMorph, 0}, kReverseStates + head(r).state, r, "morph state table");
  func_80032488(r);
  return 0;
}

i32 Stg_step_flight_variant_animation(Ps1Address r) {
  // Goes on to the cue test on the same frame, whereas the two clip-1 routines further down return
  // after starting the clip.
  if (head(r).step == 0) {
    func_800322A8(r, 1, 0);
    head(r).step = 1;
  }
  if (scene().cue != 1) return 0;
  if (scene().sub_cue == 1) {
    func_80032488(r);
  } else {
    Actor_anim_unpack_pose(r);
    Actor_pose_build_yaw(r);
  }
  return 0;
}

i32 func_80101CE0(Ps1Address) { return 0; }

i32 St16_start_animation_1_then_unpack_pose(Ps1Address r) {
  if (head(r).step == 0) {
    func_800322A8(r, 1, 0);
    head(r).step = 1;
    return 0;
  }
  Actor_anim_unpack_pose(r);
  Actor_pose_build_yaw(r);
  return 0;
}

i32 Stg_step_animation_1(Ps1Address r) {
  if (head(r).step == 0) {
    func_800322A8(r, 1, 0);
    head(r).step = 1;
    return 0;
  }
  func_80032488(r);
  return 0;
}

i32 Stg_init_flight_model_A(Ps1Address r) {
  init_flight_model(r, true);
  return 0;
}
i32 Stg_select_flight_model_A_clip(Ps1Address r) {
  select_flight_clip(r, true);
  return 0;
}
i32 Stg_init_flight_model_B(Ps1Address r) {
  init_flight_model(r, false);
  return 0;
}
i32 Stg_select_flight_model_B_clip(Ps1Address r) {
  select_flight_clip(r, false);
  return 0;
}

i32 St16_defer_record_3C0_free_1770(Ps1Address r) {
  func_80031824(r);
  return 0;
}
i32 St16_defer_record_3C0_free_223C(Ps1Address r) {
  func_80031824(r);
  return 0;
}

// ---- Morph models ----

i32 Stg_dispatch_vertex_A_phase(Ps1Address r) {
  return stg::call({kMorph, 0}, kMorphStatesA + head(r).state, r, "morph state table");
}
i32 Stg_dispatch_vertex_B_phase(Ps1Address r) {
  return stg::call({kMorph, 0}, kMorphStatesB + head(r).state, r, "morph state table");
}

i32 Stg_step_vertex_A_actor(Ps1Address r) {
  morph_frame(r, 0, 4, kMorphStatesA, [](Ps1Address m, u8 sub_cue, u16 count) {
    if (sub_cue == 0 && count == 10) {
      // A nonzero byte here is the mark set with stream 0x20010012, so entry 7 goes with that
      // stream and entry 5 with the other two.
      script_b(m, scene().unk_0a != 0 ? 7 : 5);
      script_a(m, 1);
    } else if (sub_cue == 1) {
      if (count == 50) script_b(m, 4);
      if (count == 60) script_a(m, 1);
    }
  });
  return 0;
}

i32 Stg_step_vertex_B_actor(Ps1Address r) {
  // Scripts for the first track come from entries 44 to 47 and for the second from 48 to 51. Entry
  // 48 is both the opening script and the one returned to at counts 120 and 220.
  morph_frame(r, 44, 48, kMorphStatesB, [](Ps1Address m, u8 sub_cue, u16 count) {
    if (sub_cue == 0) {
      if (count == 40) {
        script_a(m, 45);
        script_b(m, 49);
      }
      if (count == 120) script_b(m, 48);
    } else if (sub_cue == 1) {
      if (count == 170) {
        script_a(m, 47);
        script_b(m, 51);
      }
      if (count == 220) script_b(m, 48);
    }
  });
  return 0;
}

}  // namespace st16

// Each row ties a function above to its fixed address. The state tables hold routine addresses, so
// a routine reached through stg::call must keep the one its row gives.
PC_R4_OVL(st16, Stg_begin_transition_31, 0x801002D4)
PC_R4_OVL(st16, St16_step_area_01_idle, 0x80100320)
PC_R4_OVL(st16, Stg_begin_transition_32, 0x80100328)
PC_R4_OVL(st16, Stg_request_10, 0x80100374)
PC_R4_OVL(st16, St16_cue_clear_flag_and_start_link_phase_1, 0x801003D8)
PC_R4_OVL(st16, Stg_cue_flight_request_1, 0x80100424)
PC_R4_OVL(st16, Stg_cue_linked_flight_phase_2, 0x80100498)
PC_R4_OVL(st16, Stg_cue_flight_request_0, 0x801004D0)
PC_R4_OVL(st16, Stg_cue_flight_request_2, 0x80100560)
PC_R4_OVL(st16, St16_start_camera_script_and_spawn_3_records, 0x801005E4)
PC_R4_OVL(st16, Stg_step_first_flight_scene_transition, 0x801006A8)
PC_R4_OVL(st16, Stg_request_0A, 0x80100970)
PC_R4_OVL(st16, Stg_cue_enable_second_flight_link, 0x801009D4)
PC_R4_OVL(st16, St16_cue_request_0A_and_switch_actor_flags, 0x80100A08)
PC_R4_OVL(st16, St16_step_flight_link_cue_01_group_01_idle, 0x80100A74)
PC_R4_OVL(st16, Stg_switch_linked_records, 0x80100A7C)
PC_R4_OVL(st16, Stg_cue_linked_flight_phase_3, 0x80100B24)
PC_R4_OVL(st16, Stg_load_second_flight_scene_records, 0x80100BDC)
PC_R4_OVL(st16, Stg_step_second_flight_scene_transition, 0x80100C84)
PC_R4_OVL(st16, St16_step_flight_height_phase_00_idle, 0x80100F60)
PC_R4_OVL(st16, St16_step_flight_actor_height_ramps, 0x80100F68)
PC_R4_OVL(st16, St16_step_flight_height_phase_02_idle, 0x801010CC)
PC_R4_OVL(st16, Stg_step_height_and_flight_phase, 0x801010D4)
PC_R4_OVL(st16, St16_start_animation_1_then_unpack_pose, 0x801011B4)
PC_R4_OVL(st16, Stg_step_animation_1, 0x80101210)
PC_R4_OVL(st16, Stg_dispatch_vertex_A_phase, 0x80101264)
PC_R4_OVL(st16, Stg_step_vertex_A_actor, 0x801012A0)
PC_R4_OVL(st16, Stg_init_flight_model_A, 0x8010163C)
PC_R4_OVL(st16, Stg_select_flight_model_A_clip, 0x801016B0)
PC_R4_OVL(st16, St16_defer_record_3C0_free_1770, 0x80101770)
PC_R4_OVL(st16, St16_step_flight_spawn_mode_00_idle, 0x801017F4)
PC_R4_OVL(st16, St16_step_flight_spawn_mode_01_idle, 0x801017FC)
PC_R4_OVL(st16, Stg_step_flight_actor_spawn_and_countdown, 0x80101804)
PC_R4_OVL(st16, Stg_step_flight_actor_rise, 0x80101B20)
PC_R4_OVL(st16, Stg_step_reverse_facing_flight_actor, 0x80101B88)
PC_R4_OVL(st16, Stg_step_flight_variant_animation, 0x80101C4C)
PC_R4_OVL(st16, func_80101CE0, 0x80101CE0)
PC_R4_OVL(st16, Stg_dispatch_vertex_B_phase, 0x80101CE8)
PC_R4_OVL(st16, Stg_step_vertex_B_actor, 0x80101D24)
PC_R4_OVL(st16, Stg_init_flight_model_B, 0x8010211C)
PC_R4_OVL(st16, Stg_select_flight_model_B_clip, 0x80102190)
PC_R4_OVL(st16, St16_defer_record_3C0_free_223C, 0x8010223C)
