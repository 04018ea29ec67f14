/*
 * Drives a flying foe on two levels: the run routine calls the mode routine and builds the draw
 * matrix, while the step routine turns hits into state 2 and calls the state routine. Sight
 * switches it between idling in state 0 and chasing in state 1. Its height is the followed ground
 * plus an offset and a sine bob, joined into the 16.16 position; y grows downward, so negative
 * offsets lie above the ground.
 */
#include "game/stage/enemies/hoverer.h"

#include <algorithm>
#include <cstring>

#include "game/actors/actors.h"
#include "game/render/render.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/objects.h"

namespace stg {
using namespace foe;

namespace {

constexpr u32 kSpawnKnocked = 0x0C;
constexpr u32 kSpeed = 0x44;
constexpr u32 kDrift = 0x46;
constexpr u32 kHeading = 0x66;
constexpr u32 kDrawMatrix = 0x8C;
constexpr u32 kShadowPoint = 0xAC;
constexpr u32 kColour = 0xB4;
constexpr u32 kSight = 0xCC;
constexpr u32 kPhase = 0xDC;
constexpr u32 kGround = 0xDE;
constexpr u32 kOffset = 0xE0;
constexpr u32 kHighest = 0xE2;
constexpr u32 kScale = 0xE4;
constexpr u32 kHitWordOff = 0xE8;
constexpr u32 kHitSourceX = 0xF0;
constexpr u32 kHitSourceZ = 0xF4;
constexpr u32 kScaleVec = 0xF8;

constexpr i32 kLowest = -130;
constexpr Ps1Address kPlayerPosFxY = kPlayerPosFx + 4;

bool sees(Ps1Address r) { return func_8003648C(r + kSight, r) != 0; }
// The 16.16 y at the followed ground and offset, bobbing with the phase.
void bob_y(Ps1Address r) {
  // rsin peaks at 4096, so the bob reaches 4096 * 400 = 1638400, which is 25 units in 16.16, to
  // either side.
  set_w(r, 0x20, static_cast<u32>(c_add(c_sll(h(r, kGround) + h(r, kOffset), 16), c_mul(rsin(h(r, kPhase)), 400))));
}
void fly(Ps1Address r, i32 heading, i32 speed) { Position_add_rotated_offset(r + 0x14, r + 0x1C, heading, speed, 0, 0); }
// The followed ground moved toward the height under it by at most 10, and
// the position rounded on it; false when the ground there is what it follows.
bool follow_ground(Ps1Address r, bool stop_when_level) {
  // Ground 25 lower is reached in three calls, by 10, 10 and 5. With stop_when_level set, level
  // ground returns before the y is recomputed or rounded.
  const i32 g = func_80048E6C(r);
  const i32 now = h(r, kGround);
  if (stop_when_level && g == now) return false;
  set_h(r, kGround, now + std::clamp(g - now, -10, 10));
  bob_y(r);
  func_80030150(r + 0x1C, r + 0x14);
  return true;
}

}  // namespace

i32 Stg_hoverer_run(Ps1Address r, const Hoverer& hv) {
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 8);
  std::memcpy(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 16);
  std::memcpy(ps1_to_host(r + 0x5C), ps1_to_host(r + 0x54), 8);
  call({hv.block + 0x18, 0}, b(r, kRecMode), r, "hoverer mode table");
  auto& m = ps1_rec<GteMatrix>(r + kDrawMatrix);
  m = GteMatrix{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  std::memcpy(ps1_to_host(r + kShadowPoint), ps1_to_host(r + 0x14), 6);
  // This is the upper half of the 16.16 scale word: the starting 0x02000000 gives 512, one eighth
  // where 4096 is full size.
  const i32 s = h(r, kScale + 2);
  auto& v = ps1_rec<GteVectorLong>(r + kScaleVec);
  v.vx = v.vy = v.vz = s;
  ScaleMatrix(&m, &v);
  GteMatrix turn{};
  turn.m[0][0] = turn.m[1][1] = turn.m[2][2] = 4096;
  RotMatrix(&ps1_rec<GteVectorShort>(r + 0x54), &turn);
  MulMatrix(&m, &turn);
  if (drawn(r)) Shadow_queue_at_ground(r + kShadowPoint, 48, 512, yaw(r));
  return 0;
}

i32 Stg_hoverer_init(Ps1Address r, const Hoverer& hv) {
  or_b(r, 0, 6);
  func_8002F9C4(r, 0);
  set_w(r, 0x78, hv.block);
  set_b(r, 0x74, 1);
  set_h(r, kSpeed, 0);
  set_b(r, kSpawnKnocked, 0);
  set_yaw(r, psyq_rand());
  set_w(r, kColour, 0x808080);
  set_w(r, kScale, 0x02000000);
  Chase_init(r + kSight, 1, -96);
  set_w(r, kHitWordOff, 0);
  set_w(r, kHitWordOff + 4, 0);
  set_h(r, kPhase, psyq_rand() & 0xFFF);
  const i32 g = func_80048E6C(r);
  set_h(r, kGround, g);
  // A spawn nearer the ground than 130 is lifted: with ground 0, y -50 becomes -130, while -200
  // stays and becomes the offset.
  if (h(r, 0x16) > g + kLowest) {
    put_on_ground(r, g + kLowest);
    set_h(r, kOffset, kLowest);
  } else {
    set_h(r, kOffset, h(r, 0x16) - g);
  }
  set_b(r, kRecMode, b(r, kRecMode) + 1);
  set_h(r, kHighest, kLowest);
  return 0;
}

i32 Stg_hoverer_step(Ps1Address r, const Hoverer& hv) {
  const u32 hit = w(r, kHitWordOff);
  if (hit != 0) {
    // This bit also makes the swelling foe tumble and fly off along the heading of the source
    // vector; the two tests below only make it swell.
    if (hit & 0x20000000) {
      set_b(r, kSpawnKnocked, 1);
      enter(r, 2);
      set_h(r, kHeading, Math_heading_xz(0, 0, h(r, kHitSourceX), h(r, kHitSourceZ)));
    }
    if (hit & 0x02000000) enter(r, 2);
    if ((hit & 0x08000000) && (hit & 0xFFFFFF)) enter(r, 2);
  }
  call({hv.block + 0x0C, 1}, state(r), r, "hoverer state table");
  func_800341BC(r + 0x14, 32, 0, 0x8000, b(r, 1), r + kHitWordOff, 0x4080000, 0x800000, 0);
  // Clearing comes after the query is queued, so the word read at the top of the next step was
  // written in between.
  set_w(r, kHitWordOff, 0);
  return 0;
}

i32 Stg_hoverer_idle(Ps1Address r) {
  if (sees(r)) {
    enter(r, 1);
    set_h(r, kDrift, 0);
    set_h(r, kHeading, yaw(r));
  }
  set_h(r, kPhase, h(r, kPhase) + 34);
  bob_y(r);
  set_yaw(r, yaw(r) + 20);
  // Leftover chase speed drains by 5 a frame, so the full 160 is gone after 32 frames.
  set_h(r, kSpeed, std::max(h(r, kSpeed) - 5, 0));
  fly(r, h(r, kHeading), h(r, kSpeed));
  if (func_8004B414(r) != 0) return 0;
  follow_ground(r, false);
  return 0;
}

i32 Stg_hoverer_chase_player(Ps1Address r) {
  if (!sees(r)) enter(r, 0);
  set_h(r, kPhase, h(r, kPhase) + 34);
  const i32 base = c_sll(h(r, kGround) + h(r, kOffset), 16);
  const i32 drift = std::clamp(h(r, kDrift) + (ps1_load<i32>(kPlayerPosFxY) >= base ? 5 : -5), -160, 160);
  set_h(r, kDrift, drift);
  // The shift limits the change to 160 >> 4 = 10 a frame. It rounds down, so a drift of -5 already
  // gives -1 while 5 gives 0.
  set_h(r, kOffset, h(r, kOffset) + c_sra(drift, 4));
  // An offset above the cap is too near the ground; zeroing the drift as well lets it rise again
  // without first working off its downward speed.
  if (h(r, kOffset) > h(r, kHighest)) {
    set_h(r, kOffset, h(r, kHighest));
    set_h(r, kDrift, 0);
  }
  bob_y(r);
  set_yaw(r, yaw(r) + 20);
  set_h(r, kHeading, c_angle(h(r, kHeading) + func_80031BEC(r + 0x14, kPlayerPos, h(r, kHeading), 32)));
  set_h(r, kSpeed, std::min(h(r, kSpeed) + 5, 160));
  fly(r, h(r, kHeading), h(r, kSpeed));
  const u32 res = func_8004B414(r);
  if (res != 0) {
    Map_reflect_collision_heading(r + kHeading, res);
    return 0;
  }
  follow_ground(r, true);
  return 0;
}

i32 Stg_hoverer_spin_then_release(Ps1Address r) {
  if (b(r, kSpawnKnocked) == 1) {
    set_h(r, 0x54, h(r, 0x54) + 400);
    set_h(r, 0x56, h(r, 0x56) + 400);
    fly(r, h(r, kHeading), 512);
  }
  set_w(r, kScale, c_add(w(r, kScale), 0x330000));
  // From 0x02000000 the fifth step gives 0x02FF0000, still short, and the sixth 0x03320000, which
  // bursts it.
  if (w(r, kScale) > 0x2FFFFFF) {
    burst_at(r + 0x14, 0x42);
    set_b(r, kRecMode, 2);
    Stage_pickup_drop_first(r, r + 0x14);
  }
  func_8004B414(r);
  return 0;
}

i32 Stg_hoverer_chase_step_nonzero(Ps1Address r) { return sees(r) ? 1 : 0; }
i32 Stg_hoverer_chase_step_zero(Ps1Address r) { return sees(r) ? 0 : 1; }

}  // namespace stg
