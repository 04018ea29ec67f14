/*
 * Runs per-frame behaviour for several kinds of small prop and for four player cues, on raw actor
 * records addressed by byte offset. For the floater, the frame routine calls a mode routine
 * through a table, and the mode step in turn calls a state routine. State routines report back
 * through the event halfword at +0xBC, read after they return. Positions exist twice, as 16-bit
 * units at +0x14 and as 16.16 fixed point at +0x1C, so code that moves a prop has to consider
 * both. Mode, state, step and sub-step bytes carry progress between frames.
 */
#include "game/stage/objects/moving_props.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/binding.h"

namespace stg {
namespace {

constexpr Ps1Address kSine64 = 0x800BBCF8;
constexpr Ps1Address kPlayer = 0x800B51B0;
// State routines only set bits here. The mode step clears kEventDone when it acts on it but leaves
// kEventSphere set, so the frame routine's sphere pass goes on in later frames.
constexpr u32 kEvents = 0xBC;
constexpr u16 kEventDone = 1, kEventSphere = 2;

i16 h(Ps1Address a) { return ps1_load<i16>(a); }
void sh(Ps1Address a, i32 v) { ps1_store<i16>(a, c_s16(v)); }
u8 b(Ps1Address a) { return ps1_r8(a); }
void sb(Ps1Address a, i32 v) { ps1_w8(a, c_u8(v)); }
void sw(Ps1Address a, i32 v) { ps1_w32(a, static_cast<u32>(v)); }
void events_or(Ps1Address r, u16 bits) { ps1_store<u16>(r + kEvents, c_u16(ps1_load<u16>(r + kEvents) | bits)); }

void copy(Ps1Address to, Ps1Address from, u32 n) { std::memmove(ps1_to_host(to), ps1_to_host(from), n); }
// Has to run before the frame's motion, while position, fixed-point position and angles still hold
// last frame's values.
void save_previous(Ps1Address r) {
  copy(r + 0x2C, r + 0x14, 6);
  copy(r + 0x34, r + 0x1C, 12);
  copy(r + 0x5C, r + 0x54, 6);
}
// Whole units go to the high half, so 3 becomes 0x30000 and any fraction gathered in the 32-bit
// copy is lost.
void fixed_from_i16(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) sw(r + 0x1C + 4 * a, c_sll(h(r + 0x14 + 2 * a), 16));
}

void eighth_matrix(Ps1Address r) {
  GteMatrix m{};
  RotMatrixYXZ(static_cast<const GteVectorShort*>(ps1_to_host(r + 0x54)), &m);
  // 4096 is full size, so 512 gives one eighth on each axis. The copy covers the translation words
  // too, which are zero because m starts cleared.
  const GteVectorLong eighth{512, 512, 512, 0};
  ScaleMatrix(&m, &eighth);
  std::memcpy(ps1_to_host(r + 0x8C), &m, sizeof m);
}

// Whether the player stands within the floater's reach: 127 in height and a
// horizontal distance below 32, of 16-bit differences squared in 32 bits.
bool player_in_reach(Ps1Address r) {
  const i32 dy = c_s16(c_sub(h(r + 0x16), h(kPlayer + 0x16)));
  if ((dy < 0 ? -dy : dy) > 127) return false;
  const i32 dx = c_s16(c_sub(h(r + 0x14), h(kPlayer + 0x14)));
  const i32 dz = c_s16(c_sub(h(r + 0x18), h(kPlayer + 0x18)));
  // The bound is 32 squared and exclusive: offsets of 20 and 24 give 976 and count as near, while
  // 32 and 0 give exactly 1024 and do not.
  return c_add(c_mul(dx, dx), c_mul(dz, dz)) < 1024;
}

void rise(Ps1Address r) {
  sh(r + 0x16, h(r + 0x16) - 2);
  sw(r + 0x20, c_sll(h(r + 0x46), 12));
}

// One frame of hovering. The angle at +0x54 steps by 16 down to 0 and the one at +0x58 by 16 up to
// 1024; both stop on an exact match, so they must start on multiples of 16, as the init's 1024 and
// 0 do, which takes 64 frames. The height is rebuilt each time from the base at +0x4E, so the
// swing cannot drift. With amplitude 16, a table value of 4096 moves it 16 units.
void bob(Ps1Address r, u32 phase) {
  const i32 pitch = h(r + 0x54), za = h(r + 0x58);
  if (pitch != 0) sh(r + 0x54, c_sub(pitch, 16) & 4095);
  sh(r + 0x56, c_add(h(r + 0x56), 32) & 4095);
  if (za != 1024) sh(r + 0x58, c_add(za, 16) & 4095);
  const i32 amplitude = h(r + 0x46);
  sw(r + 0x20, c_sll(amplitude, 12));
  ps1_store<u16>(r + 0xC0, c_u16((phase + 1) & 63));
  sh(r + 0x16, h(r + 0x4E) + c_sra(c_mul(h(kSine64 + 2 * (phase & 63)), amplitude), 12));
}

}  // namespace

i32 Stg_eighth_scale_actor_frame_update(Ps1Address r, const Floater& k) {
  save_previous(r);
  ps1_store<u16>(r + 0xBE, c_u16(psyq_rand()));
  // The mode routine runs before the matrix is built, so this frame's angle changes are already in
  // the drawn matrix.
  call({k.modes, 0}, b(r + kRecMode), r, "eighth-scale actor mode table");
  eighth_matrix(r);
  const i32 za = h(r + 0x58);
  // As +0x58 goes from 0 to 1024, the two arguments go from 50 and 704 to 34 and 512.
  if (b(r) & 2) func_8002C8CC(r, 50 - c_sra(za, 6), 704 - 3 * c_sra(za, 4), 0);
  if ((b(r) & 1) && (ps1_load<u16>(r + kEvents) & kEventSphere)) {
    // The record is raised 32 units just for this call, which is handed the record's own position.
    // The height is put back afterwards, and the fixed-point copy is rebuilt from whole units,
    // losing its fraction.
    sh(r + 0x16, h(r + 0x16) - 32);
    sw(r + 0x20, c_sub(static_cast<i32>(ps1_r32(r + 0x20)), 32 << 16));
    func_800341BC(r + 0x14, 32, 0, 0x8000, b(r + 1), r + 0xC4, 0x04880000u, 0, 0x80);
    sh(r + 0x16, h(r + 0x16) + 32);
    sw(r + 0x20, c_sll(h(r + 0x16), 16));
  }
  return 0;
}

i32 Stg_eighth_scale_actor_init(Ps1Address r, const Floater& k) {
  sb(r, b(r) | 6);
  copy(r + 0xAC, r + 0x14, 6);
  sh(r + 0x54, 1024);
  sh(r + 0x58, 0);
  // The low three bits choose one of eight headings an eighth of a turn apart, so 3 gives 1536.
  sh(r + 0x56, (b(r + 0x0C) & 7) * 512);
  // Clears +0x44 to +0x4B, which includes the halfword at +0x46 that the states use as vertical
  // speed or bob amplitude.
  std::memset(ps1_to_host(r + 0x44), 0, 8);
  std::memset(ps1_to_host(r + 0x64), 0, 4);
  std::memset(ps1_to_host(r + 0x70), 0, 8);
  func_8002F9C4(r, 0);
  std::memset(ps1_to_host(r + 0xC0), 0, 4);
  ps1_store<u16>(r + kEvents, 0);
  eighth_matrix(r);
  sw(r + 0x10, 0);
  ps1_w32(r + 0x78, k.probe);
  sh(r + 0x6E, 1024);
  sb(r + kRecMode, 1);
  sb(r + kRecState, 1);
  sb(r + kRecStep, 0);
  sb(r + kRecSubStep, 0);
  sw(r + 0xB4, 0x808080);
  return 0;
}

i32 Stg_floater_mode_step(Ps1Address r, const Floater& k) {
  call({k.states, 0}, b(r + kRecState), r, "floater state table");
  // Copied after the state routine so that +0xAC, just behind the 32-byte matrix, gets the
  // position reached this frame.
  copy(r + 0xAC, r + 0x14, 6);
  const u16 ev = ps1_load<u16>(r + kEvents);
  // A finished state drops back to state 0 with its step cleared in the same frame, so the next
  // state starts from its first step.
  if (ev & kEventDone) {
    ps1_store<u16>(r + kEvents, c_u16(ev & ~kEventDone));
    sb(r + kRecState, 0);
    sb(r + kRecStep, 0);
    sb(r + kRecSubStep, 0);
  }
  return 0;
}

// Climbs, then hovers. Step 0 makes one 2-unit rise and step 1 makes 59 more, 120 units in all.
// The halfword at +0xC0 is the countdown while climbing and the bob phase afterwards.
i32 Stg_floater_rise_and_bob(Ps1Address r) {
  switch (b(r + kRecStep)) {
    case 0:
      sb(r, b(r) | 2);
      sb(r + kRecStep, 1);
      ps1_store<u16>(r + 0xC0, 59);
      rise(r);
      break;
    case 1: {
      const i32 left = c_s16(ps1_load<u16>(r + 0xC0) - 1);
      ps1_store<u16>(r + 0xC0, c_u16(left));
      if (left >= 0) {
        rise(r);
      } else {
        sb(r + kRecStep, 2);
        // The height reached becomes the centre of the bob, so it must be saved before the first
        // bob call reads it.
        sh(r + 0x4E, h(r + 0x16));
        sh(r + 0x46, 16);
        ps1_store<u16>(r + 0xC0, 0);
        bob(r, 0);
      }
      break;
    }
    case 2:
      bob(r, ps1_load<u16>(r + 0xC0));
      break;
    default:
      break;
  }
  // Tested after every step, climbing included, and it overrides the step just stored: the record
  // leaves for state 4 at step 0.
  if (player_in_reach(r)) {
    Sound_queue_command(5, 0, 0);
    sb(r + kRecSubStep, 0);
    sb(r + kRecState, 4);
    sb(r + kRecStep, 0);
  }
  return 0;
}

i32 Stg_floater_collect(Ps1Address r) {
  // The step byte makes this a one-shot; later calls must not set the flag again.
  if (b(r + kRecStep) != 0) return 0;
  func_800318D8(r);
  func_8001DA8C(kFloaterCollectedFlag);
  sb(r + kRecStep, 1);
  return 0;
}

// Moves by velocity at +0x44 and acceleration at +0x4C, with velocity in 1/256 units: 256 shifted
// left by 8 is one whole 16.16 unit per frame. The first call falls through, so it already moves.
i32 Stg_move_hit_step(Ps1Address r) {
  switch (b(r + kRecStep)) {
    case 0:
      sb(r, b(r) | 2);
      sb(r + kRecStep, 1);
      sh(r + 0x66, 1024);
      [[fallthrough]];
    case 1: {
      for (u32 a = 0; a < 3; ++a) {
        const i32 v = c_s16(h(r + 0x44 + 2 * a) + h(r + 0x4C + 2 * a));
        sh(r + 0x44 + 2 * a, v);
        const Ps1Address p = r + 0x1C + 4 * a;
        sw(p, c_add(static_cast<i32>(ps1_r32(p)), c_sll(v, 8)));
      }
      func_80030150(r + 0x1C, r + 0x14);
      if (func_8004B414(r) & kMoveYLess) {
        const i32 spin = h(r + 0x66);
        // The spin drops by 32 per contact from 1024, so 32 contacts turn the prop and the 33rd
        // finds zero and ends the state. Together they turn it 16896, a little over four turns.
        events_or(r, spin == 0 ? kEventSphere | kEventDone : kEventSphere);
        // The arithmetic shift halves sideways speed at each contact; a negative speed settles at
        // -1, not 0.
        sh(r + 0x44, c_sra(h(r + 0x44), 1));
        sh(r + 0x48, c_sra(h(r + 0x48), 1));
        sh(r + 0x4C, 0);
        sh(r + 0x50, 0);
        sh(r + 0x56, c_add(h(r + 0x56), spin) & 4095);
        sh(r + 0x66, spin - 32);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

// Lifts the prop 50 units at once, then applies a speed that starts at -46 and gains 4 a frame.
// Unobstructed, twelve upward moves from 46 down to 2 add 288 units before it falls. The contact
// test also runs on the first frame, and step 2 skips everything.
i32 Stg_floater_hop_to_floor(Ps1Address r) {
  switch (b(r + kRecStep)) {
    case 0:
      sb(r, b(r) | 2);
      sb(r + kRecStep, 1);
      sh(r + 0x4E, 4);
      sh(r + 0x16, h(r + 0x16) - 50);
      sw(r + 0x20, c_sll(h(r + 0x16), 16));
      sh(r + 0x46, -46);
      break;
    case 1:
      sh(r + 0x16, h(r + 0x16) + h(r + 0x46));
      sh(r + 0x46, h(r + 0x46) + h(r + 0x4E));
      sw(r + 0x20, c_sll(h(r + 0x16), 16));
      break;
    default:
      return 0;
  }
  if (func_8004B414(r) & kMoveYLess) {
    events_or(r, kEventDone);
    sb(r + kRecStep, 2);
  }
  return 0;
}

i32 Stg_floater_set_flag_02(Ps1Address r) {
  sb(r, b(r) | 2);
  return 0;
}
i32 Stg_floater_clear_flag_02(Ps1Address r) {
  sb(r, b(r) & ~2);
  return 0;
}

// The mode 0 call stores the start point as the centre and sets up the orbit; later calls advance
// phase and heading by the same speed, so the heading keeps a fixed offset from the phase. Radius
// is the signed byte at +0x0D times 10: a byte of 20 gives 200, and phase 2048 puts the prop 200
// units toward negative z of the centre.
i32 Stg_circle_around_start_point(Ps1Address r, const Circler& k) {
  if (b(r + kRecMode) == 0) {
    sh(r + 0x54, 0);
    sh(r + 0xD4, 2048);
    copy(r + 0xCC, r + 0x14, 2);
    copy(r + 0xCE, r + 0x16, 2);
    copy(r + 0xD0, r + 0x18, 2);
    sb(r, b(r) | 6);
    sh(r + 0x58, 0);
    sw(r + 0xD8, static_cast<i8>(b(r + 0x0D)) * 10);
    const bool reversed = b(r + 0x0F) != 0;
    const i32 speed = static_cast<i8>(b(r + 0x0E));
    sh(r + 0xD2, reversed ? -speed : speed);
    // The opposite direction of travel needs a heading half a turn away, hence 3072 against 1024.
    sh(r + 0x56, reversed ? 3072 : 1024);
    const i32 radius = static_cast<i32>(ps1_r32(r + 0xD8));
    sh(r + 0x14, h(r + 0xCC) + c_sra(c_mul(radius, rsin(2048)), 12));
    sh(r + 0x18, h(r + 0xD0) + c_sra(c_mul(radius, rcos(2048)), 12));
    copy(r + 0xAC, r + 0x14, 6);
    if (b(r + 0x0C) != 0)
      Table_lookup_entry_alt(r, 0);
    else
      func_8002F9C4(r, 0);
    sb(r + kRecMode, b(r + kRecMode) + 1);
    sw(r + 0xB4, 0x808080);
  } else {
    save_previous(r);
    const i32 speed = h(r + 0xD2);
    const i32 phase = c_add(h(r + 0xD4), speed) & 4095;
    sh(r + 0xD4, phase);
    sh(r + 0x56, c_add(h(r + 0x56), speed) & 4095);
    const i32 radius = static_cast<i32>(ps1_r32(r + 0xD8));
    sh(r + 0x14, h(r + 0xCC) + c_sra(c_mul(radius, rsin(phase)), 12));
    sh(r + 0x18, h(r + 0xD0) + c_sra(c_mul(radius, rcos(phase)), 12));
  }
  fixed_from_i16(r);
  GteMatrix m{};
  RotMatrixYXZ(static_cast<const GteVectorShort*>(ps1_to_host(r + 0x54)), &m);
  ScaleMatrix(&m, static_cast<const GteVectorLong*>(ps1_to_host(k.scale)));
  std::memcpy(ps1_to_host(r + 0x8C), &m, sizeof m);
  copy(r + 0xAC, r + 0x14, 6);
  return 0;
}

// The sub-step counts down and must not start at 0, which would wrap to 255. The tilt is the arc
// cosine of bb/4096, taken as ratan2 of sine and cosine: at sub-step 16 bb is 4096 and the tilt 0,
// at 8 it is 3072 and about 41 degrees.
i32 Stg_breakable_tip_over(Ps1Address r) {
  const i32 k = b(r + kRecSubStep);
  const i32 d = static_cast<i32>(ps1_r32(r + 0x30));
  const i32 fall = c_sub(16, k);
  const i32 bb = c_mul(c_sub(256, c_mul(fall, fall)), 16);
  const i32 t = ratan2(SquareRoot0(c_sub(16777216, c_mul(bb, bb))), bb);
  GteMatrix m{};
  for (u32 i = 0; i < 3; ++i) m.m[i][i] = 4096;
  RotMatrixY(((b(r + kRecSubtype) >> 5) & 3) * 1024, &m);
  // Turning by -d, tilting about x and turning back by d makes the object fall along direction d
  // while keeping its own quarter-turn heading.
  RotMatrixY(-d, &m);
  RotMatrixX(t, &m);
  RotMatrixY(d, &m);
  const GteVectorLong half{512, 512, 512, 0};
  ScaleMatrix(&m, &half);
  std::memcpy(ps1_to_host(r + 0x18), &m, 20);  // the fall direction follows at +0x30
  sb(r + kRecSubStep, k - 1);
  if (k - 1 != 0) return 0;
  sb(r + kRecMode, b(r + kRecMode) + 1);
  sb(r + kRecSubStep, 8);
  // Places up to three effects 64 units apart, at 0, 64 and 128 units opposite to direction d. A
  // slot that cannot be had is skipped without shifting the others.
  for (i32 i = 0; i < 3; ++i) {
    const Ps1Address s = func_80031618();
    if (!s) continue;
    sb(s, 1);
    sb(s + 2, 0x83);
    sb(s + 3, 2);
    sh(s + 0x1C, h(r + 0x38) - c_sra(c_mul(i, c_sll(rsin(d), 6)), 12));
    sh(s + 0x1E, h(r + 0x3A) - 16);
    sh(s + 0x20, h(r + 0x3C) - c_sra(c_mul(i, c_sll(rcos(d), 6)), 12));
  }
  return 0;
}

i32 Stg_dispatch_turn_z_offset_xplus_phase(Ps1Address r, const TurnProps& k) {
  return call({k.plus_phases, 0}, b(r + kRecState), r, "turning prop plus-x phase table");
}
i32 Stg_dispatch_turn_z_offset_xminus_phase(Ps1Address r, const TurnProps& k) {
  return call({k.minus_phases, 0}, b(r + kRecState), r, "turning prop minus-x phase table");
}
i32 Stg_idle_turn_z(Ps1Address) { return 0; }

namespace {
constexpr u32 kCue = 0x0C, kCuePhase = 0x0D, kCueCounter = 0x0E;
constexpr u32 kScriptZ = 0x430, kScriptAction = 0x448;
constexpr i32 kWalkStep = 0x50000;  // 5 units a frame

// A handler's phase 0 runs once; it reports whether it ran.
bool first_phase(Ps1Address p) {
  // The phase byte stays at 1 until something clears it, so a cue's setup runs again only after it
  // is zeroed.
  if (b(p + kCuePhase) != 0) return false;
  sb(p + kCuePhase, 1);
  return true;
}
void script_z_add(Ps1Address p, i32 d) {
  sw(p + kScriptZ, c_add(static_cast<i32>(ps1_r32(p + kScriptZ)), d));
}
}  // namespace

i32 Stg_cue_player_clear_script_bytes(Ps1Address p) {
  if (first_phase(p)) {
    sb(p + kScriptAction, 0x80);
    ps1_store<u16>(p + 0x168, 0);
  }
  return 0;
}

i32 Stg_cue_player_idle(Ps1Address p) {
  if (first_phase(p)) sb(p + kScriptAction, 0);
  return 0;
}

i32 Stg_cue_player_walk_neg_z_30_ticks(Ps1Address p) {
  if (first_phase(p)) {
    sb(p + kScriptAction, 13);
    sb(p + kCueCounter, 0);
    return 0;
  }
  script_z_add(p, -kWalkStep);
  sb(p + kCueCounter, b(p + kCueCounter) + 1);
  // The setup call does not move, so the walk takes 31 calls and covers 150 units. Clearing the
  // phase along with the cue lets cue 0 run its own setup.
  if (b(p + kCueCounter) == 30) {
    sb(p + kCue, 0);
    sb(p + kCuePhase, 0);
  }
  return 0;
}

i32 Stg_cue_player_walk_pos_z(Ps1Address p) {
  if (first_phase(p)) {
    sb(p + kScriptAction, 12);
    return 0;
  }
  script_z_add(p, kWalkStep);  // until another cue is chosen
  return 0;
}

}  // namespace stg
