// Stage overlay 0x17: the drones the multi-part boss launches (class 0x60,
// kind 7): sideways flyers, straight or braking and sinking, and homing ones
// that burst out, weave and then close in on a point; each bursts and frees
// itself once shot, touching something or at the end of its flight.
#include <cstdlib>
#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st17/st17.h"

namespace st17 {
namespace {

using stg::foe::b;
using stg::foe::h;
using stg::foe::set_b;
using stg::foe::set_h;
using stg::foe::w;
using stg::foe::set_w;

using DroneStep = i32(Ps1Address record, Ps1Address work);

// Both tables are read with a record byte as the index: the mode picks a routine here, the subtype
// picks one in the next. The init step moves the record to mode 1 and the flight step moves it to
// mode 2.
inline constexpr Ps1Address kModeTable = 0x8011C1F8;
inline constexpr Ps1Address kSubtypeTable = 0x8011C204;
inline constexpr Ps1Address kSidewaysCells = 0x8011C210;  // six u, v pairs
// The offset into this table is masked with 0x1E, so it runs from 0 to 30 and reaches sixteen u, v
// pairs.
inline constexpr Ps1Address kHomingCells = 0x8011C21C;

// Record fields.
inline constexpr u32 kDirection = 0x0C;  // sideways: 0 towards -x; homing: launch slot
inline constexpr u32 kHitVariant = 0x0D;
inline constexpr u32 kMarked = 0x0E;
inline constexpr u32 kHitBase = 0x0F;
inline constexpr u32 kSprite = 0x88;
inline constexpr u32 kSpritePos = 0x90;
inline constexpr u32 kSpriteCell = 0x96;
inline constexpr u32 kSpriteSize = 0x98;
inline constexpr u32 kHit = 0xBC;
// Holds an address, not coordinates: three signed halfwords are read through it on each homing
// frame, so the point may move while the drone flies.
inline constexpr u32 kTarget = 0xCC;
// Work area fields (record + 0xD0).
inline constexpr u32 kFlags = 0x00;  // bit 0 done
inline constexpr u32 kAnim = 0x01;
inline constexpr u32 kRandom = 0x02;
// Shared by two uses: the sideways flyers count animation frames in it, the homing ones time their
// states with it.
inline constexpr u32 kCounter = 0x04;
inline constexpr u32 kTurnX = 0x08;
// Set for the sideways subtypes alone, so it must not be tested for subtype 2.
inline constexpr u32 kEndX = 0x0A;
inline constexpr u32 kHitValue = 0x0C;
inline constexpr u32 kSlowHoming = 0x0E;
inline constexpr u32 kToTarget = 0x10;

inline constexpr u32 kShotClasses = 0x0A000000;

bool done(Ps1Address work) { return b(work, kFlags) & 1; }
void set_done(Ps1Address work) { set_b(work, kFlags, b(work, kFlags) | 1); }

// Copies the halfword position and its fixed-point words into the previous-frame slots. It has to
// run before the frame's motion, or both sets would hold the new place.
void keep_previous_position(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
}

void set_cell(Ps1Address r, Ps1Address pair) {
  set_b(r, kSpriteCell, ps1_r8(pair));
  set_b(r, kSpriteCell + 1, ps1_r8(pair + 1));
}

// Pair (counter / 2) mod 6 of the sideways table: six frames at 15 a second.
void sideways_cell(Ps1Address r, Ps1Address work) {
  // Each pair stays for two frames: counter 5 gives 5 / 2 = 2 and so pair 2, and counter 12 gives
  // 6, which wraps to pair 0.
  const i32 e = c_rem(c_div(h(work, kCounter), 2), 6);
  set_cell(r, c_add(kSidewaysCells, c_mul(2, e)));
  set_h(work, kCounter, h(work, kCounter) + 1);
}

// The extra dx, dy and dz move the position for this frame only; the stored velocity stays as it
// was.
void add_velocity(Ps1Address r, i32 dx, i32 dy, i32 dz) {
  set_h(r, 0x14, c_add(h(r, 0x14), c_add(h(r, 0x44), dx)));
  set_h(r, 0x16, c_add(h(r, 0x16), c_add(h(r, 0x46), dy)));
  set_h(r, 0x18, c_add(h(r, 0x18), c_add(h(r, 0x48), dz)));
}

// The comparison is strict, so a drone standing exactly on x has not passed it. Direction 0 flies
// towards -x and other values count as +x here, while the init step takes just 1 as +x; keep the
// byte to 0 or 1.
bool past_x(Ps1Address r, i32 x) { return b(r, kDirection) == 0 ? h(r, 0x14) < x : h(r, 0x14) > x; }

// A homing velocity toward an offset: its slice plus a floor away from zero.
i32 close_in(i32 d, i32 shift, i32 floor) { return d > 0 ? c_add(c_sra(d, shift), floor) : c_sub(c_sra(d, shift), floor); }

}  // namespace

i32 St17_run_kind_07_drift_state(Ps1Address r) {
  return game_table_fn<DroneStep>(kModeTable, b(r, kRecMode), "drone mode table", 1)(r, r + 0xD0);
}
PC_R4_OVL(st17, St17_run_kind_07_drift_state, 0x80111A7C)

i32 St17_init_random_drift_motion(Ps1Address r, Ps1Address work) {
  const i32 rnd = psyq_rand();
  set_b(r, 0, b(r, 0) | 2);
  // The previous position starts equal to the launch point, so the first flight frame has a valid
  // one.
  keep_previous_position(r);
  set_b(work, kFlags, 0);
  set_h(work, kCounter, 0);
  const i32 x = h(r, 0x14);
  if (b(r, kRecSubtype) != 2) {
    const bool to_plus = b(r, kDirection) == 1;
    // The reach is 6400 to 6415 and the speed 80 to 83, so an unbraked flight lasts about 80
    // frames.
    const i32 reach = c_add(6400, rnd & 15), speed = c_add(80, c_sra(rnd, 2) & 3);
    set_h(work, kEndX, to_plus ? c_add(x, reach) : c_sub(x, reach));
    set_h(r, 0x44, to_plus ? speed : -speed);
    set_h(r, 0x46, 0);
    set_h(r, 0x48, 0);
    ps1_store<u64>(r + kSprite, 0x2C8080803D08000Eull);
    set_cell(r, kSidewaysCells);
  } else {
    // The eight slots fan the burst out: four sideways strengths shared by slot pairs, with even
    // slots going to -y and odd ones to +y. Slots 0 and 3, for example, leave on opposite sides.
    const u32 slot = b(r, kDirection);
    i32 ax = 0;
    switch (slot) {
      case 0: case 7: ax = -32 - (rnd & 15); break;
      case 1: case 6: ax = -16 - (rnd & 7); break;
      case 2: case 5: ax = 16 + (rnd & 7); break;
      case 3: case 4: ax = 32 + (rnd & 15); break;
      default: break;
    }
    const i32 ay = c_add(32, c_sra(rnd, 3) & 15);
    set_h(r, 0x4C, ax);
    set_h(r, 0x4E, (slot & 1) ? ay : -ay);
    set_h(r, 0x50, -16);
    // A value from 0 to 15 of which only 0 selects the faster final approach.
    set_b(work, kSlowHoming, c_sra(rnd, 6) & 15);
    ps1_store<u64>(r + kSprite, 0x2C8080803C48000Eull);
    set_cell(r, kHomingCells);
  }
  set_h(work, kHitValue, c_add(b(r, kHitBase), c_mul(2, b(r, kHitVariant))));
  set_h(r, kSpriteSize, 64);
  std::memcpy(ps1_to_host(r + kSpritePos), ps1_to_host(r + 0x14), 6);
  // A shot bit left in the hit word would end the drone at its first contact check.
  std::memset(ps1_to_host(r + kHit), 0, 16);
  set_b(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st17, St17_init_random_drift_motion, 0x80111AB8)

i32 St17_step_kind_07_drift_motion(Ps1Address r, Ps1Address work) {
  keep_previous_position(r);
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
  // One random number serves the whole frame; the subtype's routine takes different bits of it for
  // different choices.
  set_h(work, kRandom, psyq_rand());
  game_table_fn<DroneStep>(kSubtypeTable, b(r, kRecSubtype), "drone subtype table")(r, work);
  std::memcpy(ps1_to_host(r + kSpritePos), ps1_to_host(r + 0x14), 6);
  // The fixed-point words are rebuilt from the halfwords, so a fraction kept in them does not
  // survive the frame.
  for (u32 a = 0; a < 3; ++a) set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(h(r, 0x14 + 2 * a), 16)));
  // Runs after the move, so the end line and the contact volume use the new position.
  St17_check_kind_07_drift_contact(r, work);
  if (done(work)) {
    set_b(work, kFlags, b(work, kFlags) & ~1u);
    set_b(r, kRecMode, 2);
    // The end sequence reuses the state byte. A homing drone arrives here in state 3, and without
    // the reset neither branch of the finish routine would run and the record would stay.
    set_b(r, kRecState, 0);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_kind_07_drift_motion, 0x80111D54)

i32 St17_finish_kind_07_drift_motion(Ps1Address r, Ps1Address /*work*/) {
  // Takes two frames: the burst first, then the release. A burst that returns 0 doesn't hold up
  // the release.
  if (b(r, kRecState) == 0) {
    const Ps1Address fx = stg::foe::burst_at(r + 0x14, 0x41);
    if (fx != 0) set_b(fx, 0x0D, 0);
    set_b(r, kRecState, 1);
  } else if (b(r, kRecState) == 1) {
    func_800318D8(r);
  }
  return 0;
}
PC_R4_OVL(st17, St17_finish_kind_07_drift_motion, 0x80111E80)

i32 St17_step_actor_linear_drift(Ps1Address r, Ps1Address work) {
  add_velocity(r, 0, 0, 0);
  sideways_cell(r, work);
  return 0;
}
PC_R4_OVL(st17, St17_step_actor_linear_drift, 0x80111F2C)

// The brake counts its 16 frames in the step byte, which the state's entry
// clears with it.
i32 St17_step_actor_random_drift(Ps1Address r, Ps1Address work) {
  switch (b(r, kRecState)) {
    case 0: {
      // Gives 928 to 1852 in steps of 132; random bits of 3 give 1324. The sign puts the line on
      // the side the drone comes from, so it brakes before reaching x = 0.
      const i32 turn = c_add(c_mul(h(work, kRandom) & 7, 132), 928);
      set_h(work, kTurnX, b(r, kDirection) == 1 ? -turn : turn);
      stg::foe::enter(r, 1);
      break;
    }
    case 1:
      if (past_x(r, h(work, kTurnX))) stg::foe::enter(r, 2);
      break;
    case 2:
      if (b(r, kRecStep) < 16) {
        // Sixteen frames take 16 off the speed, 80 becoming 64, and bring the sink to 16 a frame.
        // State 3 then keeps both.
        const i32 vx = h(r, 0x44);
        set_h(r, 0x44, vx > 0 ? vx - 1 : vx < 0 ? vx + 1 : 0);
        set_h(r, 0x46, c_add(h(r, 0x46), 1));
        set_b(r, kRecStep, b(r, kRecStep) + 1);
      } else {
        stg::foe::enter(r, 3);
      }
      break;
    default: break;
  }
  add_velocity(r, 0, 0, 0);
  sideways_cell(r, work);
  return 0;
}
PC_R4_OVL(st17, St17_step_actor_random_drift, 0x80111FCC)

i32 St17_step_target_drift(Ps1Address r, Ps1Address work) {
  const Ps1Address target = w(r, kTarget);
  i32 d[3];
  for (u32 a = 0; a < 3; ++a) {
    d[a] = c_sub(ps1_load<i16>(target + 2 * a), h(r, 0x14 + 2 * a));
    set_h(work, kToTarget + 2 * a, d[a]);
  }
  const i32 counter = h(work, kCounter);
  const auto set_velocities = [&](auto&& of) {
    for (u32 a = 0; a < 3; ++a) set_h(r, 0x44 + 2 * a, of(a));
  };
  const auto stop = [&] {
    for (u32 a = 0; a < 3; ++a) {
      set_h(r, 0x44 + 2 * a, 0);
      set_h(r, 0x4C + 2 * a, 0);
    }
  };
  switch (b(r, kRecState)) {
    case 0:
      if (counter < 16) {
        // The burst fades out linearly. A launch value of 40 gives 40 / 16 = 2, so the speeds run
        // 32, 30 and so on down to 2, a path of 272 units.
        set_velocities([&](u32 a) { return c_mul(c_div(h(r, 0x4C + 2 * a), 16), 16 - counter); });
        set_h(work, kCounter, counter + 1);
      } else {
        // The launch values go too, because the weave uses the middle one as its vertical
        // acceleration.
        stop();
        set_h(work, kCounter, 0);
        stg::foe::enter(r, 1);
      }
      break;
    case 1:
      if (counter < 64) {
        const i32 quarter = counter >> 2;  // the weave's 4-frame beats
        // Frames 0 to 7 speed up to 8, frames 24 to 39 turn that into -8 and frames 56 to 63
        // return it to 0, so the weave alone ends at the height it began.
        if (quarter == 0 || quarter == 14) set_h(r, 0x4E, 1);
        else if (quarter == 2 || quarter == 10) set_h(r, 0x4E, 0);
        else if (quarter == 6) set_h(r, 0x4E, -1);
        set_h(r, 0x46, c_add(h(r, 0x46), h(r, 0x4E)));
        set_h(work, kCounter, counter + 1);
      } else {
        stop();
        stg::foe::enter(r, 2);
      }
      break;
    case 2:
      // An offset of 1000 gives 15 + 4 = 19. An offset of 0 takes the negative branch and gives
      // -4, so no axis comes to rest.
      set_velocities([&](u32 a) { return close_in(d[a], 6, 4); });
      // One near axis is enough to start the final approach, whereas the arrival test in state 3
      // needs all three.
      if (std::abs(d[0]) <= 1023 || std::abs(d[1]) <= 1023 || std::abs(d[2]) <= 1023) {
        set_h(work, kCounter, 0);
        stg::foe::enter(r, 3);
      }
      break;
    case 3: {
      const bool slow = b(work, kSlowHoming) != 0;
      set_velocities([&](u32 a) { return slow ? close_in(d[a], 5, 8) : close_in(d[a], 4, 12); });
      set_h(work, kCounter, counter + 1);
      // The frame limit ends a drone that keeps missing its point. The offsets were taken before
      // this frame's move.
      if (counter + 1 >= 256 || (std::abs(d[0]) <= 39 && std::abs(d[1]) <= 39 && std::abs(d[2]) <= 39)) set_done(work);
      break;
    }
    default: break;
  }
  const i32 rnd = h(work, kRandom);
  add_velocity(r, c_sra(rnd, 2) & 3, c_sra(rnd, 4) & 3, 0);
  if (b(r, kRecState) == 0) {
    set_cell(r, kHomingCells);
  } else {
    // The animation counter's even values are the pairs' byte offsets.
    set_cell(r, c_add(kHomingCells, b(work, kAnim) & 0x1E));
    // The byte wraps from 255 to 0 without a jump in the animation, as 256 is a multiple of the
    // 32-frame cycle.
    set_b(work, kAnim, b(work, kAnim) + 1);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_target_drift, 0x801121CC)

i32 St17_check_kind_07_drift_contact(Ps1Address r, Ps1Address work) {
  if (w(r, kHit) & kShotClasses) {
    set_done(work);
  } else {
    // Homing drones have no end line; they finish by arrival, time or contact.
    if (b(r, kRecSubtype) < 2 && past_x(r, h(work, kEndX))) set_done(work);
    const u32 value = static_cast<u32>(h(work, kHitValue)) | 0x4000000u;
    func_800341BC(r + 0x14, 64, 0, 0x8000, b(r, 1), r + kHit, value, 0, b(r, kMarked) ? 0x80 : 0);
  }
  // Cleared after the registration, so the next check sees only what was written in between.
  set_w(r, kHit, 0);
  if (Contact_probe_actor(r) != 0) set_done(work);
  return 0;
}
PC_R4_OVL(st17, St17_check_kind_07_drift_contact, 0x80112748)

}  // namespace st17
