// Stage overlay 0x05: the second downtown hopper form: its set-up and frame
// step, its low, high and one-shot hops, the two-bounce leap it makes when
// knocked back (dropping pickups on later leaps) and its flight from the
// player that never steps down a ledge.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/enemies/hopper.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {
using namespace stg::foe;

// The table spans 36 bytes up to kCollisionVector, nine entries: three modes and states 0 to 5.
// State 2 is therefore entry 5.
constexpr Ps1Address kKindTable = 0x80130B3C;  // modes 0-2, then the states
constexpr Ps1Address kCollisionVector = 0x80130B60;
constexpr Ps1Address kPuffFrames = 0x80130B6C, kPuffJoints = 0x80130B70;

constexpr u32 kFlags = 0x348, kRandom = 0x34A, kCounter = 0x34C, kCounter2 = 0x350, kCountdown = 0x352;
constexpr u32 kSphere = 0x354, kHitWord = 0x35C, kContact = 0x364, kSight = 0x36C, kDrops = 0x37C;
constexpr u32 kSpeedX = 0x44, kSpeedY = 0x46, kGravity = 0x4E, kPart = 0x110;

// kDone asks the frame step to choose the next state. kBlind turns sight off, kLeapLanded marks
// the first landing of the current leap, and kLeptBefore outlives a leap so that later ones can
// drop pickups.
constexpr u16 kDone = 0x0001, kSphereOn = 0x0002, kHitsOn = 0x0004, kKnockBack = 0x0008, kSpotted = 0x0010,
              kBlind = 0x0020, kLeapLanded = 0x0040, kLeptBefore = 0x0080;

// Masks for the result of func_8004B414: any of four bits means a wall, one bit means the floor.
constexpr u32 kWall = 0xF00, kFloor = 0x1000;
constexpr i32 kSoundHighLanding = 216, kSoundLeap = 162, kSoundStep = 215;

u16 flags(Ps1Address r) { return uh(r, kFlags); }
i16 counter(Ps1Address r) { return h(r, kCounter); }
// Returns the value after the decrement, so a counter set to 3 yields 2, 1, 0, then -1.
i16 count_down(Ps1Address r) {
  set_h(r, kCounter, counter(r) - 1);
  return counter(r);
}
void want(Ps1Address r, i32 clip) { set_b(r, 0xAC, clip); }
void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
bool far_and_free(Ps1Address r) { return player_dist(r) > 0x800000 && !(b(r, 6) & 0x80); }

// The clip wanted this frame (started when it changed, else advanced), the
// shadow and the body sphere 40 above the feet.
void animate_and_sphere(Ps1Address r, u32 sphere_marker) {
  // The frame step copies 0xAC to 0xAD before the state routine runs, so asking for the clip
  // already playing does not restart it.
  if (b(r, 0xAC) == b(r, 0xAD))
    func_80032488(r);
  else
    func_800322A8(r, b(r, 0xAC), 0);
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
  if ((b(r, 0) & 1) && (flags(r) & kSphereOn)) {
    std::memcpy(ps1_to_host(r + kSphere), ps1_to_host(r + 0x14), 6);
    // Up is negative: feet at 100 put the sphere's centre at 60.
    set_h(r, kSphere + 2, h(r, 0x16) - 40);
    func_800341BC(r + kSphere, 40, 0, 0x8000, b(r, 1), r + kHitWord, 0x4000000, 0x800000, sphere_marker);
  }
}

// Step 0 of every hop: knock-back off, the clip, the speeds, the hopping
// part and a wind-up of 3 frames.
void hop_begin(Ps1Address r, i32 clip, i32 speed_x, i32 speed_y) {
  clr_uh(r, kFlags, kKnockBack);
  want(r, clip);
  set_h(r, kSpeedX, speed_x);
  set_h(r, kSpeedY, speed_y);
  set_b(r, kPart, 7);
  set_h(r, kCounter2, 0);
  set_h(r, kCounter, 3);
  set_step(r, 1);
}
// A wind-up frame, moving on its last two; true once it leaves the ground.
bool hop_windup(Ps1Address r) {
  // From 3 the calls see 2, 1, 0 and -1: the first stands still, the next two creep forward at the
  // unscaled speed, and the fourth reports take-off.
  const i32 t = count_down(r);
  if (t == 1 || t == 0) {
    func_8002FEA4(r, h(r, kSpeedX), h(r, kSpeedY), 0);
    func_8004B414(r);
  }
  return t < 0;
}
// A flight frame at count n of an arc whose top is at `top`; true when it
// lands (the floor counts only once the count has run out).
bool hop_flight(Ps1Address r, i32 n, i32 top) {
  // The vertical speed follows from the count alone. With a top of 4, count 6 gives -256 (rising),
  // 4 gives 0 and 0 gives 512 (falling).
  set_h(r, kSpeedY, (top - n) * 8);
  func_8002FEA4(r, h(r, kSpeedX) * 16, (top - n) * 128, 0);
  const u32 res = func_8004B414(r);
  // After a wall the hop goes on straight up or down, as the forward speed stays 0 until the next
  // hop_begin.
  if (res & kWall) set_h(r, kSpeedX, 0);
  return (res & kFloor) && n <= 0;
}
void hop_finish(Ps1Address r) {
  or_uh(r, kFlags, kDone | kKnockBack);
  set_b(r, kPart, 6);
}
void land(Ps1Address r, i32 clip, i32 count) {
  set_step(r, 3);
  set_h(r, kCounter, count);
  want(r, clip);
}

// The leap's start: hits off, blind, the leap clip and its first speeds.
void leap_begin(Ps1Address r) {
  want(r, 4);
  set_step(r, 1);
  set_b(r, kRecSubStep, 0);
  // Clears the three flags and sets kBlind in one write, leaving kLeptBefore as it was. With
  // kHitsOn off the frame step no longer handles hits, so the resting step of the leap tests the
  // hit word itself.
  ps1_w16(r + kFlags, c_u16((flags(r) & ~(kHitsOn | kKnockBack | kLeapLanded)) | kBlind));
  set_b(r, kPart, 7);
  set_h(r, kCounter2, 0);
  set_h(r, kCounter, 0);
  set_h(r, kSpeedX, 256);
  set_h(r, kSpeedY, -768);
  set_h(r, kGravity, 128);
  sound_at(r, kSoundLeap);
}
void leap_move(Ps1Address r) {
  // Moves first and adds gravity afterwards: the speeds run -768, -640 and so on, reaching 0 on
  // the seventh move.
  func_8002FEA4(r, h(r, kSpeedX), h(r, kSpeedY), 0);
  set_h(r, kSpeedY, h(r, kSpeedY) + h(r, kGravity));
  const u32 res = func_8004B414(r);
  if (res & kWall) set_yaw(r, yaw(r) + 2048);
  if (!(res & kFloor)) return;
  if (!(flags(r) & kLeapLanded)) {
    or_uh(r, kFlags, kLeapLanded);
    // Tested before kLeptBefore is set below, so the first leap drops nothing. Later leaps drop
    // one pickup each, on their first landing only, until three have been dropped.
    if ((flags(r) & kLeptBefore) && h(r, kDrops) <= 2) {
      set_h(r, kDrops, h(r, kDrops) + 1);
      Stage_pickup_drop_row(r, r + 0x14, 1);
    }
    or_uh(r, kFlags, kLeptBefore);
  }
  sound_at(r, kSoundHopperLanding);
  // The first landing leads to step 2, a second bounce at -512; the second landing leads to step
  // 3, where the speeds are no longer used.
  set_step(r, step(r) + 1);
  set_h(r, kSpeedX, 96);
  set_h(r, kSpeedY, -512);
}
// The rest's smoke: up to four puffs at the joints of the row, each 12 higher.
void rest_puffs(Ps1Address r, u32 row) {
  for (u32 i = 0; i < 4; ++i) {
    const Ps1Address fx = func_80031618();
    // With no free slot the remaining puffs of the row are given up.
    if (fx == 0) return;
    auto& e = ps1_rec<EffectSlot>(fx);
    e.flags = 3;
    e.kind = 0x83;
    e.subtype = 0;
    const Ps1Address joint = r + 0x180 + 8 * ps1_r8(kPuffJoints + 4 * row + i);
    e.pos_a[0] = h(joint, 0);
    e.pos_a[1] = c_s16(h(joint, 2) - 12 * static_cast<i32>(i));
    e.pos_a[2] = h(joint, 4);
  }
}

}  // namespace

i32 St05_hopper_b_shadow_step(Ps1Address r) {
  // Must precede the state routine, because animate_and_sphere compares the two bytes to see
  // whether the clip changed.
  set_b(r, 0xAD, b(r, 0xAC));
  stg::save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  if (flags(r) & kBlind)
    clr_uh(r, kFlags, kSpotted);
  else if (func_8003648C(r + kSight, r) != 0)
    or_uh(r, kFlags, kSpotted);
  else
    clr_uh(r, kFlags, kSpotted);
  if (flags(r) & kHitsOn) Stg_actor_shadow_take_hit_b(r);
  stg::call({kKindTable, 1}, 3u + state(r), r, "hopper state table");
  // Handled in the frame the state finishes. State 3 stays and starts again at step 0; states 0,
  // 1, 2, 4 and 5 go to state 4.
  if (flags(r) & kDone) {
    const u8 s = state(r);
    if (s <= 2 || s == 4 || s == 5) set_b(r, kRecState, 4);
    set_step(r, 0);
    set_b(r, kRecSubStep, 0);
    clr_uh(r, kFlags, kDone);
  }
  if (h(r, kCountdown) != 0) set_h(r, kCountdown, h(r, kCountdown) - 1);
  animate_and_sphere(r, (flags(r) & kBlind) ? 0x80 : 0);
  return 0;
}
PC_R4_OVL(st05, St05_hopper_b_shadow_step, 0x8010C37C)

i32 St05_init_variant_actor(Ps1Address r) {
  or_b(r, 0, 2);
  func_8002F9C4(r, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 0x200;
  a.colour = 0x4210;
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  ps1_w16(r + kFlags, kSphereOn | kHitsOn | kKnockBack);
  set_h(r, kDrops, 0);
  set_h(r, 0x64, 0);
  std::memset(ps1_to_host(r + kSpeedX), 0, 8);
  // Eight bytes from kCounter also clear kCounter2 and kCountdown.
  std::memset(ps1_to_host(r + kCounter), 0, 8);
  std::memset(ps1_to_host(r + kHitWord), 0, 8);
  Chase_init(r + kSight, 0, -96);
  const i32 life = ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable20, b(r, 2), 1)).hit_points;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  set_w(r, 0x78, kCollisionVector);
  set_w(r, 0x10, 0);
  const u8 sub = b(r, kRecSubtype);
  // Subtypes 0 to 3 start in states 0, 2, 3 and 5. A higher subtype enters no state here and keeps
  // the mode it had.
  if (sub <= 3) {
    static constexpr u8 kFirstState[4] = {0, 2, 3, 5};
    set_b(r, kRecMode, 1);
    enter(r, kFirstState[sub]);
    set_b(r, kRecSubStep, 0);
    func_800322A8(r, sub == 3 ? 33 : 0, 0);
  }
  // Runs the first frame in the same call, so the fields that step reads must be set up before
  // this line.
  St05_hopper_b_shadow_step(r);
  return 0;
}
PC_R4_OVL(st05, St05_init_variant_actor, 0x8010C1F4)

i32 St05_defer_record_3C0_free_C644(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st05, St05_defer_record_3C0_free_C644, 0x8010C644)

i32 St05_step_low_hop(Ps1Address r) {
  switch (step(r)) {
    case 0:
      hop_begin(r, 33, 13, -24);
      break;
    case 1:
      if (!hop_windup(r)) break;
      want(r, 34);
      // The fall-through flies the first frame at once, at count 6. The floor counts only from 0
      // on, so the hop lasts at least seven flight frames.
      set_h(r, kCounter, 7);
      set_step(r, 2);
      [[fallthrough]];
    case 2:
      if (hop_flight(r, count_down(r), 4)) land(r, 35, 18);
      break;
    case 3:
      if (count_down(r) < 0) hop_finish(r);
      break;
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_low_hop, 0x8010C6D0)

i32 St05_step_high_hop(Ps1Address r) {
  i32 n;
  switch (step(r)) {
    case 0:
      hop_begin(r, 33, 18, -64);
      return 0;
    case 1:
      if (!hop_windup(r)) return 0;
      // The flight's first frame counts 11 itself.
      want(r, 34);
      set_h(r, kCounter, 11);
      set_step(r, 2);
      // Count 11 moves at (4 - 11) * 128 = -896, the fastest rise of the three hops, and landing
      // is possible from the twelfth flight frame.
      n = 11;
      break;
    case 2:
      n = count_down(r);
      break;
    case 3:
      if (count_down(r) < 0) hop_finish(r);
      return 0;
    default:
      return 0;
  }
  if (hop_flight(r, n, 4)) {
    land(r, 35, 18);
    Sound_queue_command(kSoundHighLanding, 0, 0);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_high_hop, 0x8010CFC4)

i32 St05_step_one_shot_hop(Ps1Address r) {
  i32 n;
  switch (step(r)) {
    case 0:
      // The negative speed sends this hop the opposite way to the other two, at -11 * 16 = -176 in
      // flight.
      hop_begin(r, 37, -11, -24);
      return 0;
    case 1:
      if (!hop_windup(r)) return 0;
      want(r, 38);
      set_h(r, kCounter, 10);
      set_step(r, 2);
      n = 10;
      break;
    case 2:
      n = count_down(r);
      break;
    case 3:
      // Two rests follow each other: clip 39 on a count of 38, then clip 40 on a count of 16,
      // before the hop reports done.
      if (count_down(r) < 0) {
        want(r, 40);
        set_h(r, kCounter, 16);
        set_step(r, 4);
      }
      return 0;
    case 4:
      if (count_down(r) < 0) hop_finish(r);
      return 0;
    default:
      return 0;
  }
  if (hop_flight(r, n, 8)) land(r, 39, 38);
  return 0;
}
PC_R4_OVL(st05, St05_step_one_shot_hop, 0x8010C8A0)

i32 St05_step_two_bounce_leap(Ps1Address r) {
  switch (step(r)) {
    case 4:
      // The resting step comes first in the switch so that a hit can fall through into a new leap
      // within the same frame.
      if (!(b(r, kHitWord + 3) & 0x20)) {
        const u8 row = b(r, kRecSubStep);
        // The counter loops over 64 frames and the row over four entries, each with its own puff
        // frame. The smoke stops once three pickups have been dropped.
        if (counter(r) == ps1_r8(kPuffFrames + row) && h(r, kDrops) <= 2) {
          rest_puffs(r, row);
          set_b(r, kRecSubStep, (row + 1) & 3);
        }
        set_h(r, kCounter, (counter(r) + 1) & 63);
        break;
      }
      {
        // Turned away from the side the hit came from.
        const i32 d = func_80031F84(r + 0x14, r + kContact, yaw(r), 0);
        // The unsigned compare keeps 0 to 0xFFFF as the new yaw; a negative result becomes a huge
        // number and gets half a turn added.
        set_yaw(r, static_cast<u32>(d) < 0x10000 ? d : d + 2048);
      }
      [[fallthrough]];
    case 0:
      leap_begin(r);
      [[fallthrough]];
    case 1:
    case 2:
      leap_move(r);
      break;
    case 3:
      if (b(r, 0xA4) == 0) {
        want(r, 5);
        set_step(r, 4);
        set_b(r, kRecSubStep, 0);
      }
      break;
  }
  // The frame step resets the colour to 0x4210 before each state routine, so the leap must write
  // its own every frame.
  ps1_rec<ActorRecord>(r).colour = 0x190C;
  if (far_and_free(r)) func_80031824(r);
  return 0;
}
PC_R4_OVL(st05, St05_step_two_bounce_leap, 0x8010CA98)

i32 St05_steer_with_ground_limit(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_h(r, kSpeedX, 192);
      set_h(r, 0x66, 24);
      want(r, 9);
      [[fallthrough]];
    case 1: {
      set_yaw(r, yaw(r) + func_80031BEC(kPlayerPos, r + 0x14, yaw(r), 24));
      func_8002FEA4(r, 192, 0, 0);
      const u32 res = func_8004B414(r);
      const i32 y = func_80048E6C(r);
      put_on_ground(r, y);
      // Never down a step of more than 16: back where it was, turned round.
      if ((res & kWall) || y > h(r, 0x2E) + 16) {
        std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
        // The position is kept twice, as halfwords and as words, so both copies must go back
        // together.
        std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
        set_yaw(r, yaw(r) + 2048);
      }
      // One chance in 512 per frame of leaving for state 1.
      if ((uh(r, kRandom) & 0x1FF) == 0) {
        set_b(r, kRecSubStep, 0);
        enter(r, 1);
      }
      break;
    }
    default:
      return 0;
  }
  // The mask ignores bit 3, so the step sounds on keyframes 0 and 8.
  if ((b(r, 0xA4) & 0xF7) == 0) sound_at(r, kSoundStep);
  return 0;
}
PC_R4_OVL(st05, St05_steer_with_ground_limit, 0x8010CE38)

}  // namespace st05
