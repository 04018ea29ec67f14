/*
 * Runs four sorts of stage object through per-frame routines that work directly on records in
 * console memory. The lift's set-up returns early with its mode unchanged while the player is not
 * ready; once it passes, it runs the first state routine in the same call, and the step routine
 * then dispatches on the stored state. The title actor's run routine calls a phase through the
 * state table, and phases arm script pairs by comparing the frame word in SceneWork. Followers
 * copy the pose of the record in scene slot 0, while the oscillator keeps its phase in its
 * parameter block.
 */
#include "game/stage/framework/stage_actors.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"

namespace stg {
namespace {

constexpr u32 kStageFirstRuin = 0x0E;
constexpr Ps1Address kPlayer = kPlayerRecordAddr;

u32 current_stage() { return ps1_r8(kGameStageArea); }
void copy(Ps1Address to, Ps1Address from, u32 n) { std::memcpy(ps1_to_host(to), ps1_to_host(from), n); }

// Lift record fields.
constexpr u32 kLiftRow = 0x10, kLiftMatrix = 0x18, kLiftGround = 0x2C, kLiftAngles = 0x30;
constexpr u32 kLiftX = 0x38, kLiftY = 0x3A, kLiftZ = 0x3C, kLiftColour = 0x40;

// The idle height of a lift the player does not ride in.
i16 idle_height() { return current_stage() == kStageFirstRuin ? -385 : -1; }

// Writes the lift's position to all three of the player's position sets so that they agree: whole
// units at +0x14 and +0x438, 16.16 at +0x428.
void place_player_on(Ps1Address lift) {
  const i16 x = ps1_load<i16>(lift + kLiftX), y = ps1_load<i16>(lift + kLiftY), z = ps1_load<i16>(lift + kLiftZ);
  const i16 pos[3] = {x, y, z};
  for (u32 i = 0; i < 3; ++i) {
    ps1_store<i16>(kPlayer + 0x14 + 2 * i, pos[i]);
    ps1_store<i16>(kPlayer + 0x438 + 2 * i, pos[i]);
    ps1_store<i32>(kPlayer + 0x428 + 4 * i, c_sll(pos[i], 16));
  }
  // Adding 2048, half of a 4096-unit turn, faces the player against the lift's yaw: 3072 gives
  // 5120, masked to 1024.
  const i16 heading = c_s16(c_add(ps1_load<i16>(lift + kLiftAngles + 2), 2048) & 0xFFF);
  ps1_store<i16>(kPlayer + 0x56, heading);
  ps1_store<i16>(kPlayer + 0x442, heading);
}

// Sets the next state of an entry lift; false while the player is still
// being held (the set-up runs again next frame).
bool entry_stage_setup(Ps1Address lift, const EntryLift& e, u32& next) {
  auto& h = ps1_rec<ObjectHeader>(lift);
  ps1_w32(lift + kLiftRow, e.row0);
  const bool first = (ps1_r8(lift + 5) & 0x0F) == 0 && ps1_load<i16>(kLiftFirstEntryDone) == 0;
  // Height is not compared, so the player counts as on the lift at any y.
  const bool on_lift = ps1_load<i16>(kPlayer + 0x14) == ps1_load<i16>(lift + kLiftX) &&
                       ps1_load<i16>(kPlayer + 0x18) == ps1_load<i16>(lift + kLiftZ);
  if (first && on_lift) {
    place_player_on(lift);
    // Returning here leaves the done word at 0, so the next call finds the same first entry and
    // puts the player back on the lift again.
    if (func_80042238(kPlayer) != 1 || ps1_r8(kPlayer + 8) == 3) return false;
    // A little-endian store: byte +8 becomes 3, the value the wait above refuses, and byte +9
    // becomes 1.
    ps1_w16(kPlayer + 8, 0x0103);
    ps1_w8(kPlayer + 0xBD, c_u8(ps1_r8(kPlayer + 0xBD) | 0x10));
    place_player_on(lift);
    ps1_w16(kPlayer + 0x440, 0);
    ps1_w16(kPlayer + 0x444, 0);
    ps1_w8(kPlayer + 0x448, 0);
    ps1_w8(lift + 0x0E, 8);
    h.state = 2;
    ps1_store<i32>(lift + kLiftGround, func_80048EA4(lift + kLiftX, e.probe, 0, 0xFFFF));
    func_8001A050(374, lift + kLiftX);
    ps1_store<i16>(kLiftFirstEntryDone, 1);
    next = 2;
    return true;
  }
  h.state = 0;
  h.step = 0;
  ps1_store<i16>(lift + kLiftY, idle_height());
  ps1_w8(lift + 0x0E, 8);
  // A first entry made away from the lift uses up the done word too, so later set-ups also take
  // this idle path.
  if (first) ps1_store<i16>(kLiftFirstEntryDone, 1);
  next = 0;
  return true;
}

void other_stage_setup(Ps1Address lift, const EntryLift& e) {
  auto& h = ps1_rec<ObjectHeader>(lift);
  ps1_w32(lift + kLiftRow, ps1_r8(lift + 0x0F) != 0 ? e.row1 : e.row0);
  h.state = 0;
  h.step = 0;
  // Saved before a remembered height can replace y, so the ground value is the height the record
  // was placed at.
  ps1_store<i32>(lift + kLiftGround, ps1_load<i16>(lift + kLiftY));
  const u8 type = ps1_r8(lift + 5) & 0x0F;
  if (type == 2) {
    // A remembered height of 0 means none; y and the type byte then stay as they were.
    if (const i16 y = ps1_load<i16>(kLiftHeightType2); y != 0) {
      ps1_store<i16>(lift + kLiftY, y);
      ps1_w8(lift + 5, 0x11);
    }
    return;
  }
  const i16 y = ps1_load<i16>(h.sub_step != 0 ? kLiftHeightSubStep : kLiftHeight);
  if (y == 0) return;
  ps1_store<i16>(lift + kLiftY, y);
  // Only the low nibble changes: 0x10 becomes 0x12.
  ps1_w8(lift + 5, c_u8((ps1_r8(lift + 5) & 0xF0) | 2));
}

void lift_contact(Ps1Address lift) { func_80051B68(lift, 5, -1, 0); }

// Title actor fields.
constexpr u32 kTitleCursor = 0x500, kTitleHold = 0x0D;
constexpr u32 kJointsShownFirst[2] = {0x10B, 0x117}, kJointsShownLater[4] = {0x143, 0x147, 0x14B, 0x14F};

u32 cue_frames() { return ps1_r32(kSceneWorkAddr + 0x10); }

// Restarts the cursor at +0x500 on pair k; Stg_title_controller_run steps that cursor every frame.
void arm_scripts(Ps1Address actor, const TitleActor& t, u32 k) {
  Stg_init_script_pair_cursor(actor, actor + kTitleCursor, k, ScriptPairTables{t.scripts_a, t.scripts_b});
}
void clip(Ps1Address actor, i32 n) { func_800322A8(actor, n, 0); }
void joints(std::initializer_list<u32> offsets, u8 v, Ps1Address actor) {
  for (u32 off : offsets) ps1_w8(actor + off, v);
}
// Step 0 of a phase: its set-up once, then step 1.
template <typename F>
void on_step_0(Ps1Address actor, F&& f) {
  // A phase must be entered with step 0 or its set-up is passed over. The step is written after
  // the set-up, so a value stored by the set-up itself would not last.
  auto& h = ps1_rec<ObjectHeader>(actor);
  if (h.step != 0) return;
  f();
  h.step = 1;
}

// Followers: the record in scene slot 0. A slot word of 0 names no record.
Ps1Address followed() { return ps1_r32(kSceneWorkAddr + 0x24); }
// With no source record the follower keeps its last pose. The position goes to +0xAC as well as
// +0x14, which lets the jitter step shift one copy and leave the other exact.
bool follow_copies(Ps1Address f) {
  const Ps1Address src = followed();
  if (src == 0) return false;
  copy(f + 0x14, src + 0x14, 8);
  copy(f + 0x1C, src + 0x1C, 16);
  copy(f + 0xAC, src + 0x14, 8);
  ps1_w16(f + 0x58, 0);
  return true;
}

}  // namespace

i32 Stg_init_entry_object(Ps1Address lift, const EntryLift& e) {
  auto& h = ps1_rec<ObjectHeader>(lift);
  h.flags |= 6;
  ps1_w16(lift + kLiftAngles, 0);
  // The signed byte holds yaw in units of 16: 0x40 gives 1024, a quarter turn, and 0xC0 (-64)
  // gives -1024.
  ps1_store<i16>(lift + kLiftAngles + 2, c_s16(c_mul(c_s8(ps1_r8(lift + 0x0F)), 16)));
  ps1_w16(lift + kLiftAngles + 4, 0);
  GteMatrix m{};
  RotMatrixYXZ(static_cast<const GteVectorShort*>(ps1_to_host(lift + kLiftAngles)), &m);
  std::memcpy(ps1_to_host(lift + kLiftMatrix), m.m, sizeof m.m);
  func_8002F9C4(lift, current_stage() == kStageFirstRuin ? 0 : lift + 0x0C);
  // Has to be read before +0x0D is overwritten with 120 below, and before other_stage_setup picks
  // a height word by it.
  h.sub_step = ps1_r8(lift + 0x0D);
  const u32 stage = current_stage();
  u32 next = 0;
  if (stage == kStageFirstRuin || stage == 0x14 || (stage == 0x13 && area() == 0)) {
    if (!entry_stage_setup(lift, e, next)) return 0;
  } else {
    other_stage_setup(lift, e);
  }
  h.mode = 1;
  ps1_w32(lift + kLiftColour, 0x2C808080);
  ps1_w8(lift + 0x0D, 120);
  // Here next equals the state just stored: 2 when the player rides in, otherwise 0.
  call({e.states, 1}, next, lift, "lift state table");
  lift_contact(lift);
  return 0;
}

i32 Stg_entry_object_step(Ps1Address lift, const EntryLift& e) {
  call({e.states, 1}, ps1_rec<ObjectHeader>(lift).state, lift, "lift state table");
  lift_contact(lift);
  return 0;
}

i32 Stg_title_controller_init(Ps1Address actor, const TitleActor& t) {
  auto& a = ps1_rec<BigActorRecord>(actor);
  a.flags |= 2;
  for (u32 i = 0; i < 3; ++i) ps1_w16(actor + 0x54 + 2 * i, 0);
  // Replaces the middle one of the three angles just zeroed, so it must follow the loop.
  ps1_w16(actor + 0x56, a.subtype == 0 ? 3072 : 2048);
  for (u32 i = 0; i < 3; ++i) ps1_w16(actor + 0x158 + 2 * i, 0x200);
  ps1_w16(actor + 0x15E, 0);
  for (u32 i = 0; i < 24; ++i) ps1_w16(actor + 0x180 + 8 * i + 6, 0x4210);
  // This is the halfword of entry 21 (0x180 + 8 x 21 + 6), so the loop must run first; the result
  // is 0xC210.
  ps1_w16(actor + 0x22E, ps1_r16(actor + 0x22E) | 0x8000);
  func_8002F9C4(actor, 0);
  clip(actor, 0);
  arm_scripts(actor, t, 0);
  // While this byte is non-zero the run routine does not call func_80032488; the set-up of phase 1
  // clears it.
  ps1_w8(actor + kTitleHold, c_u8(ps1_r8(actor + kTitleHold) + 1));
  joints({kJointsShownFirst[0], kJointsShownFirst[1]}, 0, actor);
  joints({kJointsShownLater[0], kJointsShownLater[1], kJointsShownLater[2], kJointsShownLater[3]}, 0xFF, actor);
  a.step = 0;
  return 0;
}

i32 Stg_title_controller_run(Ps1Address actor, const TitleActor& t) {
  // The phase goes first, so a hold it clears or a script it arms counts in the same frame.
  call({t.states, 1}, ps1_rec<ObjectHeader>(actor).state, actor, "title actor state table");
  if (ps1_r8(actor + kTitleHold) == 0) func_80032488(actor);
  t.step_rows(actor, actor + kTitleCursor);
  return 0;
}

i32 Stg_title_controller_phase_1_walk(Ps1Address actor) {
  on_step_0(actor, [&] {
    clip(actor, 2);
    ps1_w8(actor + kTitleHold, 0);
  });
  // Subtype 0 walks along x and the others along z, 3 units a frame.
  const u32 axis = ps1_rec<ObjectHeader>(actor).subtype == 0 ? 0x14 : 0x18;
  ps1_store<i16>(actor + axis, c_s16(ps1_load<i16>(actor + axis) + 3));
  save_previous_pose(actor);
  return 0;
}

i32 Stg_title_controller_phase_2_cue_row_1(Ps1Address actor, const TitleActor& t) {
  on_step_0(actor, [&] { clip(actor, 16); });
  // An exact match, so the script is armed only if this phase is current when the word reads 75.
  if (cue_frames() == 75) arm_scripts(actor, t, 1);
  return 0;
}

i32 Stg_title_controller_phase_3_cue_rows_2_to_4(Ps1Address actor, const TitleActor& t) {
  on_step_0(actor, [&] {
    clip(actor, 17);
    // Reverses the values from the init for the first pair and half of the later four; the other
    // half waits for frame 205.
    joints({kJointsShownFirst[0], kJointsShownFirst[1]}, 0xFF, actor);
    joints({kJointsShownLater[0], kJointsShownLater[1]}, 0, actor);
  });
  switch (cue_frames()) {
    case 191: arm_scripts(actor, t, 2); break;
    case 201: arm_scripts(actor, t, 3); break;
    case 205:
      arm_scripts(actor, t, 4);
      joints({kJointsShownLater[2], kJointsShownLater[3]}, 0, actor);
      break;
    default: break;
  }
  return 0;
}

i32 Stg_title_controller_phase_4_start_row_5(Ps1Address actor, const TitleActor& t) {
  on_step_0(actor, [&] {
    clip(actor, 18);
    arm_scripts(actor, t, 5);
  });
  return 0;
}

i32 Stg_title_controller_phase_5_sequences(Ps1Address actor, const TitleActor& t) {
  on_step_0(actor, [&] {
    ps1_w16(actor + 0x56, ps1_rec<ObjectHeader>(actor).subtype == 0 ? 256 : 1024);
    clip(actor, 20);
    joints({kJointsShownFirst[0], kJointsShownFirst[1]}, 0, actor);
    joints({kJointsShownLater[0], kJointsShownLater[1], kJointsShownLater[2], kJointsShownLater[3]}, 0xFF, actor);
    arm_scripts(actor, t, 8);
  });
  // Together with the set-up, the pairs follow in the order 8, 6, 7, 8, 7, 8, 6 at frames 30, 70,
  // 90, 124, 140 and 160.
  switch (cue_frames()) {
    case 30:
    case 160: arm_scripts(actor, t, 6); break;
    case 70:
    case 124: arm_scripts(actor, t, 7); break;
    case 90:
    case 140: arm_scripts(actor, t, 8); break;
    default: break;
  }
  return 0;
}

i32 Stg_follow_slot0_init(Ps1Address f, const Followers& s) {
  // Without a source the follower keeps its own position, which is copied to +0xAC at the end.
  if (const Ps1Address src = followed()) {
    copy(f + 0x14, src + 0x14, 8);
    copy(f + 0x1C, src + 0x1C, 16);
  }
  auto& h = ps1_rec<ObjectHeader>(f);
  h.flags |= 6;
  func_8002F9C4(f, 0);
  h.mode = c_u8(h.mode + 1);
  ps1_w32(f + 0x78, 0);
  ps1_w32(f + 0xB4, 0x808080);
  GteMatrix m{};
  // 0x1000 is 1.0 in the matrix's 4.12 format, so this is an identity for ScaleMatrix to scale.
  for (u32 i = 0; i < 3; ++i) m.m[i][i] = 0x1000;
  ScaleMatrix(&m, static_cast<const GteVectorLong*>(ps1_to_host(s.scale)));
  std::memcpy(ps1_to_host(f + 0x8C), &m, sizeof m);
  copy(f + 0xAC, f + 0x14, 8);
  return 0;
}

i32 Stg_follow_slot0_step(Ps1Address f) {
  follow_copies(f);
  return 0;
}

i32 Stg_follow_slot0_jitter_step(Ps1Address f) {
  follow_copies(f);
  // The low bit flips each frame, so x alternates between 8 above and 8 below the source. Without
  // a source the shifts cancel in pairs and x does not drift.
  const u8 b = ps1_r8(f + 0x0C) ^ 1;
  ps1_w8(f + 0x0C, b);
  ps1_store<i16>(f + 0xAC, c_s16(ps1_load<i16>(f + 0xAC) + ((b & 1) ? 8 : -8)));
  return 0;
}

// The wave is the 64-entry sine table the frame loop fills at start.
i32 Stg_step_oscillating_actor(Ps1Address actor, Ps1Address params) {
  auto& p = ps1_rec<OscillatorParams>(params);
  func_8002FEA4(actor, p.speed, 0, 0);
  ps1_w16(actor + 0x56, c_u16(c_add(ps1_load<i16>(actor + 0x56), p.turn) & 0xFFF));
  // Also keeps a period of 0 away from the division and remainder below.
  if (p.period < 1) return 0;
  // MENDED: a phase at or past its period (or below 0) indexed past the
  // 64-entry wave table.
  if (p.phase < 0 || p.phase >= p.period)
    ps1_fatal("oscillation phase %d is outside its period of %d frames", p.phase, p.period);
  // With phase below period the index stays under 64: phase 10 of 40 gives entry 16, phase 39
  // gives 62.
  const i32 w = ps1_load<i16>(kSinTable + 2 * static_cast<u32>(c_div(c_mul(p.phase, 64), p.period)));
  const i16 y = c_s16(c_add(c_sra(c_mul(w, p.amplitude), 12), p.base));
  // The whole-unit y and its 16.16 form are stored together so that they match.
  ps1_store<i16>(actor + 0x16, y);
  ps1_store<i32>(actor + 0x20, c_sll(y, 16));
  // Wraps to 0 on reaching the period, which keeps the range check above satisfied next frame.
  p.phase = c_s16(c_rem(c_add(p.phase, 1), p.period));
  return 0;
}

}  // namespace stg
