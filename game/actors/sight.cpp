/*
 * Steps two kinds of sight probe through one shared flight: a foe's probe flies at the player, and
 * a lock-on probe flies from the player to a candidate object. A call advances a probe by at most
 * one frame, and the state byte carries it from call to call. The shared flight steers, moves,
 * tests the map and reports arrival. Failure returns the state to 0, after which a foe's probe can
 * start afresh, while a lock-on probe also gives up its row and lowers the probe count. Both use
 * the same fixed work vectors, which are rewritten before each use.
 */
#include "game/actors/sight.h"

#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/motion.h"
#include "game/actors/near_objects.h"
#include "game/actors/player_aim.h"
#include "game/actors/player_life.h"
#include "game/actors/pools.h"
#include "game/actors/records.h"
#include "game/core/sound_driver.h"
#include "game/render/render.h"

namespace {

constexpr Ps1Address kWant = kLocalSightWork;           // i16 x 4: normalised way to the goal
constexpr Ps1Address kHalf = kLocalSightWork + 8;       // i16 x 4: the half-step point
constexpr Ps1Address kLimits = kLocalSightWork + 16;    // i16 9, 9, 9
constexpr Ps1Address kViewPoint = kLocalSightWork + 24; // i16 x 4
constexpr Ps1Address kPlayerOffset = kLocalSightWork + 32;  // i32 x 4: the player in the owner's frame

// Limit per axis: three squares of 26750 add up to 2146687500, just under 2^31, so the squared
// length taken while normalising fits in an i32.
constexpr i32 kFar = 26750;

// One frame of flight toward the goal: -1 failed, 1 still on its way, 2 within
// 100 of the goal.
i32 fly(Ps1Address probe, const i32* goal, i32 sine, i32 cosine, Ps1Address vector) {
  auto& s = ps1_rec<SightProbe>(probe);
  i32 d[3];
  for (int a = 0; a < 3; ++a) {
    d[a] = goal[a] - s.point[a];
    if (d[a] < -kFar || d[a] > kFar) return -1;
  }
  const GteVectorLong v{d[0], d[1], d[2], 0};
  VectorNormalS(&v, &ps1_rec<GteVectorShort>(kWant));
  // The steer writes a whole 8-byte vector: the probe's direction is only
  // three halfwords, followed by its countdown and eye byte.
  Math_steer_direction(kWant, kWant, probe + 8, sine, cosine);
  std::memcpy(s.dir, ps1_to_host(kWant), sizeof s.dir);
  auto& half = ps1_rec<GteVectorShort>(kHalf);
  i16 before[3];
  for (int a = 0; a < 3; ++a) {
    before[a] = s.point[a];
    // A unit direction of 4096 gives 4096 x 25 / 1024 = 100 units a frame.
    const i32 step = c_sra(c_mul(s.dir[a], 25), 10);
    s.point[a] = c_s16(s.point[a] + step);
  }
  // Midpoint of the step just taken, so a move from 0 to 100 gives 50. It goes to the map test
  // with the new point, and a nonzero answer fails the flight even at the goal.
  half = {c_s16(before[0] + c_sra(s.point[0] - before[0], 1)), c_s16(before[1] + c_sra(s.point[1] - before[1], 1)),
          c_s16(before[2] + c_sra(s.point[2] - before[2], 1)), 0};
  if (func_80049C54(probe, kHalf, vector, 0xFFFF) != 0) return -1;
  // Testing for 0 first keeps the byte from wrapping to 255. A countdown of 15 allows 14 good
  // frames; the 15th fails even if it reaches the goal.
  if (s.countdown == 0 || --s.countdown == 0) return -1;
  for (int a = 0; a < 3; ++a) {
    const i32 r = s.point[a] - goal[a];
    if (r < -100 || r > 99) return 1;
  }
  return 2;
}

// Bit 0x10 of the direction probe: the player is behind the owner.
bool player_behind(Ps1Address owner, i32 yaw, i16 limit) {
  ps1_rec<GteVectorShort>(kLimits) = {limit, limit, limit, 0};
  return (Actor_probe_player_direction(owner, kPlayerRecordAddr, kLimits, kPlayerOffset, yaw) & 0x10) != 0;
}

}  // namespace

void Chase_init(Ps1Address probe, i32 row, i32 eye_height) {
  auto& s = ps1_rec<SightProbe>(probe);
  s.row = c_u8(row);
  // Stored in steps of 16, rounded down, to fit a signed byte: a height of -100 becomes -7, which
  // the probe's start turns back into -112.
  s.eye = static_cast<i8>(c_sra(eye_height, 4));
  s.state = 0;
}
PC_R4_FN(Chase_init, PLACEHOLDER)

void Chase_reset(Ps1Address probe) { ps1_rec<SightProbe>(probe).state = 0; }
PC_R4_FN(Chase_reset, PLACEHOLDER)

i32 Chase_step_toward_player_with_yaw(Ps1Address probe, Ps1Address owner, i32 yaw) {
  auto& s = ps1_rec<SightProbe>(probe);
  const auto& row = ps1_rec<SightParamRow>(kSightParamTableAddr + 4 * s.row);
  auto fail = [&] {
    s.state = 0;
    return 0;
  };
  // Checked in every state, so leaving the range also loses a spotted player. The word at +0x80 is
  // the squared x/z distance from Actor_pools_update_distances; a range of 4 means nearer than
  // 2048 units.
  if (ps1_r32(owner + 0x80) >= static_cast<u32>(row.range) << 20) return fail();
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  switch (s.state) {
    case 0: {
      if (player_behind(owner, yaw, 0)) return 0;
      const auto& o = ps1_rec<ObjectRecord>(owner);
      s.state = 1;
      s.point[0] = o.pos[0];
      s.point[1] = c_s16(o.pos[1] + 16 * s.eye);
      s.point[2] = o.pos[2];
      // This is the raw offset, not a unit vector; fly replaces it with the steered direction
      // before the first move.
      for (int a = 0; a < 3; ++a) s.dir[a] = c_s16(p.pos[a] - s.point[a]);
      s.countdown = row.travel_frames;
      return 0;
    }
    case 1: {
      const i32 goal[3] = {p.pos[0], p.pos[1], p.pos[2]};
      // The goal is read anew each frame, so the probe follows a moving player. The turn is given
      // as the sine and cosine of 5 degrees (357 / 4096).
      const i32 r = fly(probe, goal, 357, 0x0FF069DA, kFoeProbeVectorAddr);
      if (r < 0) return fail();
      if (r == 1) return 0;
      if (ps1_r8(kScratchPrimMode) == 2) Sound_queue_command(156, 0, 0);
      s.state = 2;
      s.countdown = row.hold_frames;
      return Player_get_camouflage_timer() > 0 ? 0 : 1;
    }
    case 2:
      if (Player_get_camouflage_timer() > 0) {
        s.countdown = 0;
        return fail();
      }
      Hud_life_gauge_blink_once();
      // Once spotted, the player is no longer tested against the map. Staying in front refills the
      // hold time; behind the owner it runs down, so a hold of 30 returns 1 for 29 frames and then
      // 0.
      if (!player_behind(owner, yaw, 9)) {
        s.countdown = row.hold_frames;
        return 1;
      }
      if (--s.countdown == 0) return fail();
      return 1;
    default:
      return 0;
  }
}
PC_R4_FN(Chase_step_toward_player_with_yaw, PLACEHOLDER)

i32 func_8003648C(Ps1Address probe, Ps1Address owner) {
  return Chase_step_toward_player_with_yaw(probe, owner, ps1_rec<ObjectRecord>(owner).angle[1]);
}
PC_R4_FN(func_8003648C, 0x8003648C)

i32 Chase_step_toward_object(Ps1Address probe) {
  auto& s = ps1_rec<SightProbe>(probe);
  if (s.row == 0) return 0;
  auto fail = [&] {
    s.state = 0;
    s.row = 0;
    ps1_w32(kLockOnProbeCountAddr, ps1_r32(kLockOnProbeCountAddr) - 1);
    return 0;
  };
  const Ps1Address cand = func_80036294(s.row);
  if (cand == 0 || ps1_r8(cand) == 0 || ps1_r32(cand + 0x80) > 0x2EFFFFF) return fail();
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  const i16* c = &ps1_rec<ObjectRecord>(cand).pos[0];
  if (s.state == 0) {
    ps1_rec<GteVectorShort>(kLimits) = {9, 9, 9, 0};
    ps1_rec<GteVectorShort>(kViewPoint) = {c_s16(ps1_load<i32>(kLockOnViewPointAddr)),
                                           c_s16(ps1_load<i32>(kLockOnViewPointAddr + 4)),
                                           c_s16(ps1_load<i32>(kLockOnViewPointAddr + 8)), 0};
    const bool in_view = (Math_test_horizontal_view(kViewPoint, cand + 0x14, kLimits, p.angle[1]) & 2) != 0;
    const bool wants = (ps1_r8(cand + 6) & 0x80) != 0 || ps1_r8(cand + 1) >= 96;
    // Not a failure: the probe keeps its row and waits in state 0 for a later call.
    if (!in_view || !wants) return 0;
    s.state = 1;
    s.point[0] = p.pos[0];
    s.point[1] = c_s16(p.pos[1] - 100);
    s.point[2] = p.pos[2];
    // A nonzero eye aims straight at the candidate with 49 usable steps. Zero starts along -y and
    // must curve round within 14 steps, 1400 units of path.
    if (s.eye != 0) {
      for (int a = 0; a < 3; ++a) s.dir[a] = c_s16(c[a] - s.point[a]);
      s.countdown = 50;
    } else {
      s.dir[0] = 0, s.dir[1] = -4096, s.dir[2] = 0;
      s.countdown = 15;
    }
    return 0;
  }
  const i32 goal[3] = {c[0], c[1], c[2]};
  const i32 r = fly(probe, goal, 1060, 0x0F746EA4, kLockOnProbeVectorAddr);
  if (r < 0) return fail();
  if (r == 1) return 0;
  // QUIRK: a reach frees the record but leaves it travelling; the next
  // candidate given the slot flies on from here without the view test.
  s.row = 0;
  ps1_w32(kLockOnProbeCountAddr, ps1_r32(kLockOnProbeCountAddr) - 1);
  // The word just past the 16-byte SightProbe holds the address of the record to notify; the OR
  // sets its top bit before bit 0 of that record's second word marks the reach.
  const Ps1Address hw = 0x80000000u | ps1_r32(probe + 16);
  ps1_w32(hw + 4, ps1_r32(hw + 4) | 1);
  return 1;
}
PC_R4_FN(Chase_step_toward_object, PLACEHOLDER)
