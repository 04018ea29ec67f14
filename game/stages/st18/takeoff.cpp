// Stage overlay 0x18, the airship take-off: its area routines, the pulsing
// airship, the scene actors that walk, turn and sink, and the steam emitter
// with its rising, spiralling particles.
#include "game/stages/st18/takeoff.h"

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stages/st18/st18.h"

namespace st18 {
namespace {

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
// Only the low byte is kept, so a counter taken below 0 wraps to 255.
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
i32 h16(Ps1Address a) { return ps1_load<i16>(a); }
// +0x1C starts the x, y, z position in 16.16; +0x14 and +0x18 are the whole-unit x and z that the
// steam spawn reads.
void round_position(Ps1Address r) { func_80030150(r + 0x1C, r + 0x14); }
// The record's mode byte picks the table entry; the text names the table for the call helper.
i32 mode_call(Ps1Address table, Ps1Address r, const char* what) { return stg::call({table, 1}, rb(r, kRecMode), r, what); }

// A walker's common start and its count-down sub-state.
void walker_start(Ps1Address r, i32 clip, i32 x, i32 z, i32 yaw) {
  // Starts the clip, sets a count of 20, and places the walker in whole units shifted to 16.16.
  // Moving to step 1 last keeps this from running twice.
  func_800322A8(r, clip, 0);
  wb(r, 0x0C, 20);
  ps1_w16(r + 0x56, c_u16(yaw));
  ps1_store<i32>(r + 0x1C, c_sll(x, 16));
  ps1_store<i32>(r + 0x24, c_sll(z, 16));
  wb(r, kRecStep, 1);
}
// One less on the counter; true when it reached 0.
bool count_down(Ps1Address r) {
  // The count must start at 1 or more: from 0 it wraps to 255 and needs 256 calls to finish.
  wb(r, 0x0C, rb(r, 0x0C) - 1);
  return rb(r, 0x0C) == 0;
}
void turn(Ps1Address r, i32 d) { ps1_w16(r + 0x56, c_u16(c_add(h16(r + 0x56), d))); }

}  // namespace

// ---- area routines ----
i32 Stg_begin_transition_30(Ps1Address area_work) {
  // Byte +4 of the area work is a one-time guard: once it is 1, later calls do not start the
  // transition again.
  if (ps1_r8(area_work + 4) != 0) return 0;
  Scene_start_transition(48);
  ps1_w8(area_work + 4, 1);
  return 0;
}
i32 St18_step_area_01_idle(Ps1Address) { return 0; }
i32 St18_step_area_02_idle(Ps1Address) { return 0; }

// ---- the airship ----
i32 Stg_init_vertex_schedule_and_brightness(Ps1Address r) {
  func_8002F9C4(r, 0);
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, 512);
  // These words lie in slot 5's block and must be set before the step routine first triggers that
  // slot.
  ps1_w32(kShipScheduleWords, kShipSchedules[0]);
  ps1_w32(kShipScheduleWords + 4, kShipSchedules[1]);
  // Twelve passes, 0x186 to 0x236, each writing two halfwords 8 bytes apart, the last at 0x23E.
  // 0x4210 is 16 in each 5-bit colour channel. The pulsing colour at 0x226 is among them.
  for (u32 a = 0x186; a <= 0x23E; a += 16) {
    ps1_w16(r + a, 0x4210);
    ps1_w16(r + a + 8, 0x4210);
  }
  wb(r, kRecMode, 1);
  // A 16-bit store that clears both the brightness byte at 0x0E and the direction byte at 0x0F, so
  // the pulse starts at 0 and rising.
  ps1_w16(r + kShipBright, 0);
  return 0;
}

i32 Stg_step_slot5_actor_and_brightness(Ps1Address r) {
  stg::call({kShipStates, 1}, rb(r, kRecState), r, "airship state table");
  if (rb(r, 0x0D) == 0) {
    round_position(r);
    func_80032488(r);
  }
  Stg_trigger_slot5_vertex_scripts(r);
  // The keyframe drives a halfword of the scene's slot-3 record.
  const u32 key = ps1_r8(ps1_r32(r + 0x98));
  // Read again after the state routine, which may have changed it.
  const u8 state = rb(r, kRecState);
  Ps1Address table = 0;
  if (state == 2 && key <= 4)
    table = kShipKeysState2;
  else if (state == 5 && rb(r, 0xAC) == 21 && key > 26)
    table = kShipKeysState5;
  else if (state == 1 && key > 33)
    table = kShipKeysState1;
  // MENDED: a slot word of 0 (its spawn found the pool full) names no record
  // and the write is skipped; the console wrote into low memory.
  const Ps1Address slot3 = ps1_r32(kSceneWorkAddr + 0x24 + 4 * 3);
  // The state 1 and 5 tables are addressed from before their first used entry, since the keyframe
  // is not rebased: state 1 first reads at key 34, 0x8010214C + 68 = 0x80102190.
  if (table != 0 && slot3 != 0) ps1_w16(slot3 + 0x0C, ps1_r16(table + 2 * key));
  // The freeze stops only the colour pulse; state, pose, vertex scripts and the slot 3 write have
  // already run.
  if (rb(r, kShipFreeze) == 0xFF) return 0;
  i32 step = rb(r, kShipBright);
  if (rb(r, kShipFalling) == 0) {
    // The direction flips at 15 and at 0, giving a triangle wave of 30 calls.
    if (++step == kShipBrightTop) wb(r, kShipFalling, 1);
  } else {
    if (--step == 0) wb(r, kShipFalling, 0);
  }
  wb(r, kShipBright, step);
  // 0x421 adds one to each 5-bit channel. At step 15 the sum is 0x7FFF, every channel at 31, so a
  // higher top would carry into the next channel.
  ps1_w16(r + kShipPulseColour, c_u16(0x4210 + 0x421 * step));
  return 0;
}

// ---- scene actors' state routines ----
i32 Stg_start_animation_16(Ps1Address r) {
  if (rb(r, kRecStep) != 0) return 0;
  round_position(r);
  func_800322A8(r, 22, 0);
  wb(r, kRecStep, 1);
  return 0;
}
i32 Stg_start_animation_1A(Ps1Address r) { return stg::Stg_start_animation(r, 26); }

i32 Stg_spawn_type_0E_and_lower_actor(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      // A full effect pool leaves no emitter; the actor goes on.
      if (const Ps1Address s = func_80031618()) {
        // Sets one flag bit and keeps the others the pool gave the record.
        wb(s, 6, rb(s, 6) | 0x20);
        wb(s, 0, 1);
        wb(s, 2, kSteamKind);
        wb(s, kRecSubtype, 0);
        wb(s, kSteamForm, 0);
        // Position is copied once, with y set to 0, so the emitter stays put while the actor
        // moves.
        ps1_store<i16>(s + kEmitterPos, c_s16(h16(r + 0x14)));
        ps1_store<i16>(s + kEmitterPos + 2, 0);
        ps1_store<i16>(s + kEmitterPos + 4, c_s16(h16(r + 0x18)));
        ps1_store<i16>(s + kEmitterRadius, 500);
      }
      // Reached with or without an emitter, so a failed spawn is not tried again.
      wb(r, kRecStep, 1);
      break;
    case 1:
      // 0x10000 is 1.0 in 16.16; step 2 moves twice as fast. This routine only goes from step 0 to
      // 1, so step 2 has to be set elsewhere.
      ps1_store<i32>(r + 0x20, c_sub(ps1_load<i32>(r + 0x20), 0x10000));
      break;
    case 2:
      ps1_store<i32>(r + 0x20, c_sub(ps1_load<i32>(r + 0x20), 0x20000));
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_step_actor_positive_turn(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      walker_start(r, 16, -330, -430, 1500);
      break;
    case 1:
      if (count_down(r)) {
        wb(r, 0x0C, 28);
        wb(r, kRecStep, 2);
      }
      break;
    case 2:
      // The turn comes before the count, so all 28 calls turn: 28 x 20 = 560, taking yaw from 1500
      // to 2060.
      turn(r, 20);
      if (count_down(r)) wb(r, kRecStep, 3);
      break;
    default:
      break;
  }
  // Runs in every step, the starting call included, and goes on after the turn has ended.
  func_8002FEA4(r, 80, 0, 0);
  return 0;
}

// QUIRK: its turning sub-state has no end: once it starts the actor turns for good.
i32 Stg_step_actor_negative_turn(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      walker_start(r, 2, -420, -195, 0);
      break;
    case 1:
      if (count_down(r)) {
        wb(r, 0x0C, 28);
        wb(r, kRecStep, 2);
      }
      break;
    case 2:
      // Yaw is stored in 16 bits and read back signed, so 0 becomes -20, then -40.
      turn(r, -20);
      break;
    default:
      break;
  }
  func_8002FEA4(r, 80, 0, 0);
  return 0;
}

i32 St18_init_object_and_set_y_neg_190(Ps1Address r) {
  stg::bind_and_scale(r);
  // The 190 in the name is hexadecimal: 0x190 is 400.
  ps1_store<i32>(r + 0x20, c_sll(-400, 16));
  func_800322A8(r, 0, 0);
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  return 0;
}
i32 St18_step_phase_and_transform(Ps1Address r) {
  // Order matters: the state routine may move the actor, then the whole-unit position is
  // refreshed, then the pose is stepped and built from it.
  stg::call({kPhaseActorStates, 1}, rb(r, kRecState), r, "posed actor state table");
  round_position(r);
  Actor_anim_step_pose(r);
  Actor_pose_build_yxz(r);
  return 0;
}
i32 St18_step_sine_height_actor_state_00_idle(Ps1Address) { return 0; }

// ---- the steam (effect kind 0x0E) ----
i32 St18_run_type_0E_object(Ps1Address s) {
  const bool emitter = rb(s, kSteamForm) == 0;
  return mode_call(emitter ? kSteamEmitterModes : kSteamParticleModes, s,
                   emitter ? "steam emitter mode table" : "steam particle mode table");
}

i32 St18_begin_type_0E_emission(Ps1Address s) {
  wb(s, kRecMode, 1);
  wb(s, kEmitterCountdown, kEmitPeriod);
  return 0;
}

i32 St18_emit_type_0E_child_every_5_ticks(Ps1Address s) {
  const u8 was = rb(s, kEmitterCountdown);
  wb(s, kEmitterCountdown, was - 1);
  // Testing the old value for 1 catches the call that reaches 0, so a countdown of 5 emits on the
  // fifth call.
  if (was != 1) return 0;
  if (const Ps1Address p = func_80031618()) {
    wb(p, 0, 1);
    wb(p, 2, kSteamKind);
    wb(p, kRecSubtype, rb(s, kRecSubtype));
    wb(p, kSteamForm, 1);
    wb(p, 6, rb(p, 6) | 0x20);
    ps1_w32(p + kSteamOwner, s);
    // A random heading from 0 to 4095, where 4096 is a full turn.
    ps1_w16(p + kSteamYaw, c_u16(psyq_rand() & 0xFFF));
    ps1_store<i32>(p + kSteamRadius, c_sll(h16(s + kEmitterRadius), 16));
    // Only y is seeded here; the particle's first outward step computes x and z.
    ps1_store<i32>(p + kSteamPosFx + 4, c_sll(h16(s + kEmitterPos + 2), 16));
  }
  // Reloaded even when the pool was full, so that particle is skipped and the next try comes five
  // calls later.
  wb(s, kEmitterCountdown, kEmitPeriod);
  return 0;
}

i32 St18_defer_record_48_free_05B0(Ps1Address s) {
  func_80031988(s);
  return 0;
}

i32 St18_init_type_0E_child_effect(Ps1Address s) {
  wb(s, 0, rb(s, 0) | 0x22);
  wb(s, kSteamCounter, 0);
  wb(s, kSteamFrame, 0);
  wb(s, kRecMode, 1);
  // A 32-bit store: it puts 32 in the size halfword at 0x24 and clears the angle at 0x26.
  ps1_w32(s + kSteamSize, 32);
  wb(s, kSteamList, psyq_rand() & 3);
  static constexpr u8 kSprite[8] = {0x28, 0x00, 0xC0, 0x3C, 0x80, 0x80, 0x80, 0x2C};
  for (u32 i = 0; i < 8; ++i) ps1_w8(s + kSteamSprite + i, kSprite[i]);
  ps1_w16(s + kSteamSpin, 0);
  // Steps once straight away, so position and frame are filled in on the set-up call; the fields
  // above must be set first.
  return St18_step_type_0E_frame_pairs(s);
}

i32 St18_step_type_0E_frame_pairs(Ps1Address s) {
  stg::call({kSteamStates, 1}, rb(s, kRecState), s, "steam particle state table");
  // Takes the whole part of the 16.16 position after the state routine has moved it.
  for (u32 a = 0; a < 3; ++a)
    ps1_store<i16>(s + kEmitterPos + 2 * a, c_s16(c_sra(ps1_load<i32>(s + kSteamPosFx + 4 * a), 16)));
  // The high byte of the spin: at 128 a call, the angle goes up by one every second call.
  ps1_w16(s + kSteamAngle, ps1_r8(s + kSteamSpin + 1));
  const u32 list = rb(s, kSteamList);
  u8 frame = c_u8(rb(s, kSteamFrame) + 1);
  // The frame advances before it is shown, so a new particle starts on frame 1, or on 0 if its
  // list has one entry.
  if (frame == ps1_r8(kSteamFrameCounts + list)) frame = 0;
  wb(s, kSteamFrame, frame);
  const Ps1Address entry = ps1_r32(kSteamFrameLists + 4 * list) + 2 * frame;
  wb(s, kSteamCell, ps1_r8(entry));
  wb(s, kSteamCell + 1, ps1_r8(entry + 1));
  return 0;
}

// The particle spirals out from its emitter for 16 frames, then rises
// straight on until frame 32; its emitter's x and z are read every frame.
i32 Stg_step_rising_type_0E_effect(Ps1Address s) {
  const i32 counter = rb(s, kSteamCounter) + 1;
  wb(s, kSteamCounter, counter);
  if (rb(s, kRecStep) == 0) {
    // The step changes now, but this call still does its outward move; the change takes effect on
    // the next one.
    if (counter == kSteamSpiralFrames) wb(s, kRecStep, 1);
    ps1_w16(s + kSteamSpin, c_u16(ps1_r16(s + kSteamSpin) + 128));
    GteMatrix m{};
    // RotMatrixY multiplies into the matrix it is given, so it must start as identity, with 4096
    // as 1.0.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    RotMatrixY(h16(s + kSteamYaw), &m);
    // At counter 16 the angle is 1024, a quarter turn, so the sine is 4096 and 4096 x 8000 is
    // exactly 500.0 in 16.16: a base radius of 500 grows to 1000. The heading stays fixed
    // throughout.
    const GteVectorLong v{0, 0, c_add(ps1_load<i32>(s + kSteamRadius), c_mul(rsin(c_mul(64, counter)), 8000)), 0};
    GteVectorLong out{};
    ApplyMatrixLV(&m, &v, &out);
    // The emitter is read only during this phase; afterwards x and z keep their last values.
    const Ps1Address owner = ps1_r32(s + kSteamOwner);
    ps1_store<i32>(s + kSteamPosFx, c_add(out.vx, c_sll(h16(owner + kEmitterPos), 16)));
    ps1_store<i32>(s + kSteamPosFx + 8, c_add(out.vz, c_sll(h16(owner + kEmitterPos + 4), 16)));
  } else if (counter == kSteamRiseFrames) {
    // The next mode takes over on the following call, through the particle mode table.
    wb(s, kRecMode, rb(s, kRecMode) + 1);
  }
  // Applied in both phases, so y changes by 40.0 on each of the 32 calls, 1280.0 in all.
  ps1_store<i32>(s + kSteamPosFx + 4, c_sub(ps1_load<i32>(s + kSteamPosFx + 4), kSteamRise));
  return 0;
}

i32 St18_defer_record_48_free_06A0(Ps1Address s) {
  func_80031988(s);
  return 0;
}

}  // namespace st18

PC_R4_OVL(st18, Stg_begin_transition_30, PLACEHOLDER)
PC_R4_OVL(st18, St18_step_area_01_idle, PLACEHOLDER)
PC_R4_OVL(st18, St18_step_area_02_idle, PLACEHOLDER)
PC_R4_OVL(st18, Stg_init_vertex_schedule_and_brightness, PLACEHOLDER)
PC_R4_OVL(st18, Stg_step_slot5_actor_and_brightness, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_16, PLACEHOLDER)
PC_R4_OVL(st18, Stg_start_animation_1A, PLACEHOLDER)
PC_R4_OVL(st18, Stg_spawn_type_0E_and_lower_actor, PLACEHOLDER)
PC_R4_OVL(st18, Stg_step_actor_positive_turn, PLACEHOLDER)
PC_R4_OVL(st18, Stg_step_actor_negative_turn, PLACEHOLDER)
PC_R4_OVL(st18, St18_init_object_and_set_y_neg_190, PLACEHOLDER)
PC_R4_OVL(st18, St18_step_phase_and_transform, PLACEHOLDER)
PC_R4_OVL(st18, St18_step_sine_height_actor_state_00_idle, PLACEHOLDER)
PC_R4_OVL(st18, St18_run_type_0E_object, PLACEHOLDER)
PC_R4_OVL(st18, St18_begin_type_0E_emission, PLACEHOLDER)
PC_R4_OVL(st18, St18_emit_type_0E_child_every_5_ticks, PLACEHOLDER)
PC_R4_OVL(st18, St18_defer_record_48_free_05B0, PLACEHOLDER)
PC_R4_OVL(st18, St18_init_type_0E_child_effect, PLACEHOLDER)
PC_R4_OVL(st18, St18_step_type_0E_frame_pairs, PLACEHOLDER)
PC_R4_OVL(st18, Stg_step_rising_type_0E_effect, PLACEHOLDER)
PC_R4_OVL(st18, St18_defer_record_48_free_06A0, PLACEHOLDER)
