// Stage overlay 0x12, the field with townspeople: its entry scene played to
// an XA stream that ends in the move to stage 0x13, the cue handlers that
// drive the moving prop groups and send entry requests into stage 0x0C, the
// area steps with their tile swaps, the props' motions, and the stage's
// release routines.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stages/st12/st12.h"

namespace st12 {
namespace {

// The scene step and the cue handlers share one work record: the byte at +4 is the step, the word
// at +0x0C a countdown, +0x10 the cue's frame, +0x24 the prop slots and +0xA4 the current cue.
// While the scene plays, St12_step_entry_scene calls that cue's handler on every call. A handler
// does not move a prop itself; it writes flags or a motion number into the prop's record.
// St12_step_actor_model_matrix then builds the prop's matrix and dispatches on its state, and
// St12_step_model_axes carries the numbered motion to its bound.
constexpr Ps1Address kTilePoints = 0x801087C0, kTileNodes = 0x801087E0;
constexpr Ps1Address kSecondPoints = 0x80108AC0, kSecondNodes = 0x80108AE0;
constexpr Ps1Address kPropStates = 0x80108B94, kPropYaw = 0x80108BA0;
constexpr u32 kEntryStream = 0x20010015;
constexpr u32 kPropAngle = 0x0C, kPropMatrix = 0x18, kPropX = 0x38, kPropY = 0x3A, kPropColour = 0x40;

bool flag(u32 n) { return Sce_flag_test(n) != 0; }
bool fade_running() { return ps1_r16(kFadeBusyWord) != 0; }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
u32 cue_frame(Ps1Address w) { return ps1_r32(w + 0x10); }
// Slot n's record address is the word at 0x24 + 4n, so slot 11 is read at 0x50. A zero word means
// no prop, and the three slot setters below skip it.
Ps1Address slot(Ps1Address w, u32 n) { return ps1_r32(w + 0x24 + 4 * n); }

// A slot's prop: flags, or a motion started (state 1 with the motion number).
void slot_flags_or(Ps1Address w, u32 n, u8 bits) {
  if (const Ps1Address r = slot(w, n)) ps1_w8(r, c_u8(ps1_r8(r) | bits));
}
void slot_off(Ps1Address w, u32 n) {
  if (const Ps1Address r = slot(w, n)) ps1_w8(r, 0);
}
void slot_motion(Ps1Address w, u32 n, u32 motion) {
  // One halfword sets state and step together: motion 10 is written as 0x0A01, state 1 in the low
  // byte and step 10 in the next.
  if (const Ps1Address r = slot(w, n)) ps1_w16(r + kRecState, c_u16(static_cast<i32>(motion << 8 | 1)));
}

void run_cue(Ps1Address w) {
  const Ps1Address rec = ps1_r32(w + 0xA4);
  // 0xFF ends the cue list. This test must come before the call, because the handler address of an
  // end record is not to be used.
  if (ps1_r8(rec) == 0xFF) return;
  game_fn<void(Ps1Address)>(ps1_r32(rec + 4), "scene cue handler", 1)(w);
}

i32 list_once(Ps1Address w, Ps1Address list) {
  // The step byte is the guard: a record already past 0 spawns nothing again, however often its
  // area step runs.
  if (ps1_r8(w + 4) != 0) return 0;
  Scene_spawn_list(list);
  ps1_w8(w + 4, 1);
  return 0;
}

i32 entry_tiles(Ps1Address w, Ps1Address list) {
  if (ps1_r8(w + 4) != 0) return 0;
  // The four tiles are swapped before the list is spawned. Points are 8 bytes apart and the node
  // words that replace them 4.
  for (u32 i = 0; i < 4; ++i) Stage_idx_swap_node(Map_cell_tile(kTilePoints + 8 * i), ps1_r32(kTileNodes + 4 * i));
  Scene_spawn_list(list);
  ps1_w8(w + 4, 1);
  return 0;
}

}  // namespace

// ---- Area steps ----
i32 St12_spawn_list_8798_once(Ps1Address w) { return list_once(w, 0x80108798); }
i32 St12_spawn_list_87A0_once(Ps1Address w) { return list_once(w, 0x801087A0); }

i32 St12_step_transition_33(Ps1Address w) {
  if (ps1_r8(w + 4) == 0) {
    Scene_spawn_list(0x801087A0);
    ps1_w8(w + 4, 1);
  } else if (ps1_r8(w + 4) == 1 && flag(33) && !flag(106)) {
    // Flag 106 is both condition and result: it is set below, so later visits, which start again
    // at step 0, find it set and do not replay scene 51.
    Scene_release_spawned_actor(0);
    Scene_start_transition(51);
    ps1_w8(w + 4, 2);
    func_8001DA8C(106);
  }
  return 0;
}

i32 Stg_apply_entry_tiles_A(Ps1Address w) { return entry_tiles(w, 0x801087A8); }
i32 Stg_apply_entry_tiles_B(Ps1Address w) { return entry_tiles(w, 0x801087B0); }
i32 Stg_apply_entry_tiles_C(Ps1Address w) { return entry_tiles(w, 0x801087B8); }

i32 St12_spawn_flag_gated_entry_record(Ps1Address) {
  if (!flag(568) && (!flag(33) || flag(106) || ps1_r8(kGameStateBlockAddr + 0x52) != 7))
    Scene_spawn_preserving_slot(0x801087F0);
  // The set-up flag is set on both paths, even when no record was spawned.
  func_8001DA8C(kFlagAreaSetUp);
  return 0;
}

i32 St12_set_stage0C_entry_request(i32 area) {
  // Only the area differs between callers. The fade fields of the shared request are not written
  // here and keep their earlier values.
  auto& r = stage_change_request();
  r.x = r.y = r.z = 0;
  r.heading = 0;
  r.place_flag = 0;
  r.mode = 0xFF;
  r.target_stage = 0x0C;
  r.target_area = c_u8(area);
  return 0;
}

// ---- The entry scene ----
i32 St12_init_entry_scene_records(Ps1Address w) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, 0x801088F4);
  // run_cue reads its cue from this word, so it must be set before the first cue runs; the scene
  // step does both in the same call.
  ps1_w32(w + 0xA4, 0x80108AF0);
  // Twelve records of 20 bytes fill 0x80108804 up to 0x801088F4, where the camera script begins,
  // so a longer loop would read script data as records.
  for (u32 i = 0; i < 12; ++i) Scene_spawn_record(0x80108804 + 20 * i);
  return 0;
}

i32 St12_step_entry_scene(Ps1Address w) {
  // The step is read once and the tests after the switch use this old value. A call that moves to
  // step 10 therefore still acts as step 6, and the closing block waits for a later call.
  const u8 step = ps1_r8(w + 4);
  auto to = [&](i32 s) { ps1_w8(w + 4, c_u8(s)); };
  switch (step) {
    case 0:
      // Nothing starts until the player can be held. The matching release is the last act of the
      // scene.
      if (!func_80042238(kPlayerRecordAddr)) break;
      player().control_flags |= 0x10;
      ps1_w16(kPlayerRecordAddr + 8, 0x0103);
      Camera_init_scene_motion(0, 0, 0);
      // This toggles the bit rather than clearing it, so the step must run only once; the closing
      // block sets bits 0 and 1 outright.
      player().flags ^= 2;
      to(1);
      break;
    case 1:
      Sound_stop_used_slots();
      Sound_key_off_voices_15_to_23();
      Cd_enqueue_4_id(kEntryStream);
      to(2);
      break;
    case 2:
      // The scene waits for the disc to start reading, then counts 5 calls down, so the pictures
      // start after the stream is under way.
      if (!Cd_is_reading()) break;
      to(3);
      ps1_w32(w + 0x0C, 5);
      break;
    case 3:
      ps1_w32(w + 0x0C, static_cast<u32>(c_sub(static_cast<i32>(ps1_r32(w + 0x0C)), 1)));
      if (ps1_r32(w + 0x0C) == 0) to(4);
      break;
    case 4:
      Fade_start_task(3);
      to(5);
      [[fallthrough]];
    case 5:
      // Steps 4, 5 and 6 run in one call, so the records, camera script and first cue are in place
      // before the calls below use them.
      St12_init_entry_scene_records(w);
      to(6);
      [[fallthrough]];
    case 6:
      if (fade_running()) break;
      // The end of the cue list and a skip request leave by the same fade, and neither is looked
      // at while the opening fade still runs.
      if (ps1_r8(ps1_r32(w + 0xA4)) == 0xFF || Scene_check_skip_request()) {
        Fade_start_task(10);
        to(10);
      }
      break;
    default:
      break;
  }
  // Step 10 is included so that cues, camera and script keep moving while the picture fades out.
  if ((step >= 4 && step <= 6) || step == 10) {
    run_cue(w);
    Camera_step_scene_script();
    Scene_step_script_record();
  }
  if (step == 10 && !fade_running()) {
    // The cue handlers wrote stage 0x0C requests into this same record, so every field they set is
    // written again here.
    auto& r = stage_change_request();
    r.x = 256;
    r.y = -97;
    r.z = 128;
    r.heading = 2048;
    r.mode = 2;
    r.target_stage = 0x13;
    r.target_area = 2;
    r.place_flag = 0;
    r.fade_in = 2;
    r.fade_out = 0xFF;
    ps1_w8(w, 0);
    player().flags |= 3;
    const i32 at[3] = {254, -97, 191};
    // The pose is stored as 16.16 fixed point: x 254 becomes 0x00FE0000.
    for (u32 a = 0; a < 3; ++a) ps1_w32(kPlayerRecordAddr + 0x428 + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
    func_80030150(kPlayerRecordAddr + 0x428, kPlayerRecordAddr + 0x438);
    ps1_w16(kPlayerRecordAddr + 0x440, 0);
    ps1_w16(kPlayerRecordAddr + 0x442, 2052);
    ps1_w16(kPlayerRecordAddr + 0x444, 0);
    Cd_enqueue_2(0, 1, 0);
    func_80042314(kPlayerRecordAddr);
  }
  return 0;
}

// ---- Cue handlers ----
i32 Stg_request_1_and_spawn_kind_1_effect(Ps1Address w) {
  if (cue_frame(w) == 0) {
    St12_set_stage0C_entry_request(1);
  } else if (cue_frame(w) == 11) {
    // With no free record the effect is left out, and the stage request made at frame 0 still
    // stands.
    if (const Ps1Address e = func_80031618()) {
      ps1_w8(e, 1);
      ps1_w8(e + 2, 5);
      ps1_w8(e + 0x0E, 2);
      ps1_w16(e + 0x0C, 5);
      ps1_w16(e + 0x1C, 0);
      ps1_w16(e + 0x1E, c_u16(-333));
      ps1_w16(e + 0x20, c_u16(-880));
    }
  }
  return 0;
}

i32 Stg_step_request_2_linked_group(Ps1Address w) {
  if (cue_frame(w) == 0) {
    St12_set_stage0C_entry_request(2);
    // Slots 2 to 8 get their flag bits at frame 0 but start motion 0 only at frame 30.
    for (u32 n = 2; n <= 8; ++n) slot_flags_or(w, n, 6);
  } else if (cue_frame(w) == 30) {
    for (u32 n = 2; n <= 8; ++n) slot_motion(w, n, 0);
  }
  return 0;
}

i32 St12_request_3_and_switch_to_linked_pair(Ps1Address w) {
  // run_cue calls the handler on every call, so this test keeps the hand-over from slots 2 to 8 to
  // slots 0 and 1 to a single time.
  if (cue_frame(w) != 0) return 0;
  St12_set_stage0C_entry_request(3);
  for (u32 n = 2; n <= 8; ++n) slot_off(w, n);
  for (u32 n = 0; n <= 1; ++n) {
    slot_flags_or(w, n, 6);
    slot_motion(w, n, 10);
  }
  return 0;
}

i32 Stg_reset_linked_pair_and_request_0(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_off(w, 0);
  slot_off(w, 1);
  for (u32 i = 0; i < 4; ++i)
    Stage_idx_swap_node(Map_tile_in_stage_rect(0, kSecondPoints + 8 * i), ps1_r32(kSecondNodes + 4 * i));
  St12_set_stage0C_entry_request(0);
  return 0;
}

i32 St12_request_4_and_enable_linked_trio(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  St12_set_stage0C_entry_request(4);
  for (u32 n = 9; n <= 11; ++n) slot_flags_or(w, n, 6);
  return 0;
}

i32 St12_set_request_4_linked_trio_states(Ps1Address w) {
  if (cue_frame(w) != 10) return 0;
  // The three props part ways: motion 20 changes y, 21 lowers x and 22 raises x.
  slot_motion(w, 9, 20);
  slot_motion(w, 10, 21);
  slot_motion(w, 11, 22);
  return 0;
}

i32 St12_idle_linked_group_cue_0(Ps1Address) { return 0; }
i32 St12_idle_linked_group_cue_3(Ps1Address) { return 0; }
i32 St12_idle_linked_group_cue_4(Ps1Address) { return 0; }

// ---- The props ----
i32 St12_step_actor_model_matrix(Ps1Address r) {
  if (ps1_r8(r + kRecMode) == 0) {
    func_8002F9C4(r, r + kRecSubtype);
    ps1_w32(r + kPropColour, 0x808080);
    ps1_w8(r + kRecMode, 1);
  } else if (ps1_r8(r + kRecMode) == 1) {
    GteMatrix& m = ps1_rec<GteMatrix>(r + kPropMatrix);
    // The matrix restarts from identity (4096 is 1.0) each time; otherwise the turn would pile up
    // call after call.
    m = GteMatrix{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
    // The tilt comes from the prop's own record, the yaw from a halfword table by subtype: subtype
    // 3 reads 0x80108BA6.
    const GteVectorShort angles{static_cast<i16>(ps1_r16(r + kPropAngle)),
                                static_cast<i16>(ps1_r16(c_add(kPropYaw, c_mul(2, ps1_r8(r + kRecSubtype))))), 0,
                                0};
    GteMatrix turn{};
    RotMatrixYXZ(&angles, &turn);
    MulMatrix(&m, &turn);
    // The state routine runs after the matrix is built, so an angle it changes shows in the next
    // call's matrix.
    stg::call({kPropStates, 1}, ps1_r8(r + kRecState), r, "prop states");
  }
  return 0;
}

i32 St12_idle_model_axes_0(Ps1Address) { return 0; }
i32 St12_idle_model_axes_2(Ps1Address) { return 0; }

// One value moves by 2 a frame; at its bound the motion is done (2).
i32 St12_step_model_axes(Ps1Address r) {
  auto value = [&](u32 off) { return static_cast<i16>(ps1_r16(r + off)); };
  auto move = [&](u32 off, i32 by) {
    ps1_w16(r + off, c_u16(c_add(value(off), by)));
    return value(off);
  };
  // Step 2 has no case below, so a finished prop rests where it stopped until a cue gives it
  // another motion.
  auto done = [&] { ps1_w8(r + kRecStep, 2); };
  switch (ps1_r8(r + kRecStep)) {
    case 0:
      ps1_w16(r + kPropAngle, 0);
      ps1_w8(r + kRecStep, 1);
      break;
    case 1:
      // From 0 the angle first passes the bound at -900, after 450 calls, about 79 degrees of a
      // 4096-unit turn.
      if (move(kPropAngle, -2) < -899) done();
      break;
    case 10:
      if (move(kPropY, 2) > 879) done();
      break;
    case 20:
      // QUIRK: the bound is the raising motion's: a prop starting at y 151
      // or below is lowered for ever.
      if (move(kPropY, -2) > 149) done();
      break;
    case 21:
      // Starting at x 0 this ends at -150 after 75 calls; motion 22 mirrors it to 150.
      if (move(kPropX, -2) < -149) done();
      break;
    case 22:
      if (move(kPropX, 2) > 149) done();
      break;
    default:
      break;
  }
  return 0;
}

i32 St12_defer_record_3C0_free_5974(Ps1Address r) { return func_80031824(r), 0; }
i32 St12_defer_record_10C_free_6BFC(Ps1Address r) { return func_800318D8(r), 0; }
i32 St12_defer_record_10C_free_7B24(Ps1Address r) { return func_800318D8(r), 0; }
i32 St12_defer_record_48_free_1298(Ps1Address r) { return func_80031988(r), 0; }

}  // namespace st12

PC_R4_OVL(st12, St12_spawn_list_8798_once, PLACEHOLDER)
PC_R4_OVL(st12, St12_spawn_list_87A0_once, PLACEHOLDER)
PC_R4_OVL(st12, St12_step_transition_33, PLACEHOLDER)
PC_R4_OVL(st12, Stg_apply_entry_tiles_A, PLACEHOLDER)
PC_R4_OVL(st12, Stg_apply_entry_tiles_B, PLACEHOLDER)
PC_R4_OVL(st12, Stg_apply_entry_tiles_C, PLACEHOLDER)
PC_R4_OVL(st12, St12_spawn_flag_gated_entry_record, PLACEHOLDER)
PC_R4_OVL(st12, St12_set_stage0C_entry_request, PLACEHOLDER)
PC_R4_OVL(st12, St12_init_entry_scene_records, PLACEHOLDER)
PC_R4_OVL(st12, St12_step_entry_scene, PLACEHOLDER)
PC_R4_OVL(st12, Stg_request_1_and_spawn_kind_1_effect, PLACEHOLDER)
PC_R4_OVL(st12, Stg_step_request_2_linked_group, PLACEHOLDER)
PC_R4_OVL(st12, St12_request_3_and_switch_to_linked_pair, PLACEHOLDER)
PC_R4_OVL(st12, Stg_reset_linked_pair_and_request_0, PLACEHOLDER)
PC_R4_OVL(st12, St12_request_4_and_enable_linked_trio, PLACEHOLDER)
PC_R4_OVL(st12, St12_set_request_4_linked_trio_states, PLACEHOLDER)
PC_R4_OVL(st12, St12_idle_linked_group_cue_0, PLACEHOLDER)
PC_R4_OVL(st12, St12_idle_linked_group_cue_3, PLACEHOLDER)
PC_R4_OVL(st12, St12_idle_linked_group_cue_4, PLACEHOLDER)
PC_R4_OVL(st12, St12_step_actor_model_matrix, PLACEHOLDER)
PC_R4_OVL(st12, St12_idle_model_axes_0, PLACEHOLDER)
PC_R4_OVL(st12, St12_step_model_axes, PLACEHOLDER)
PC_R4_OVL(st12, St12_idle_model_axes_2, PLACEHOLDER)
PC_R4_OVL(st12, St12_defer_record_3C0_free_5974, PLACEHOLDER)
PC_R4_OVL(st12, St12_defer_record_10C_free_6BFC, PLACEHOLDER)
PC_R4_OVL(st12, St12_defer_record_10C_free_7B24, PLACEHOLDER)
PC_R4_OVL(st12, St12_defer_record_48_free_1298, PLACEHOLDER)
