/*
 * Flies a creature in random turning legs around the point where it started. Each frame the mode
 * table picks a step: the wander step counts a leg down and hands over to the return step, which
 * either rolls a new leg or steers home until close. Both finish in the hover step, which moves
 * the creature and keeps its drawn height in a band.
 */
#include "game/stage/town/leash.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/map_grid.h"

namespace stg {

namespace {

constexpr u8 kDrawn = 0x02;
constexpr u32 kHomeTurn = 0x64, kWanderTurn = 0x66;
constexpr i32 kLow = 100, kHigh = 400;

ActorRecord& act(Ps1Address r) { return ps1_rec<ActorRecord>(r); }
void set_mode(Ps1Address r, u8 mode, u8 state) {
  act(r).mode = mode;
  act(r).state = state;
}
void new_wander(Ps1Address r) {
  Stg_leash_obj_pick_wander(r);
  set_mode(r, 1, 0);
}

}  // namespace

i32 Stg_leash_obj_run(Ps1Address r, const Leash& k) {
  ActorRecord& a = act(r);
  // Saved before the mode step runs, since that step changes position and angle.
  std::memcpy(a.prev_pos, a.pos, 8);
  std::memcpy(a.prev_pos_fx, a.pos_fx, 16);
  std::memcpy(a.prev_angle, a.angle, 8);
  call(Table{k.modes, 1}, a.mode, r, "flying creature mode table");
  if (a.flags & kDrawn) func_8002C8CC(r, 12, 512, 0);
  // Init leaves sub_step 0, so the frame that runs it skips this call.
  if (a.sub_step != 0)
    func_80032488(r);
  else
    a.sub_step = 1;
  return 0;
}

i32 Stg_leash_obj_init(Ps1Address r) {
  ActorRecord& a = act(r);
  a.flags |= kDrawn;
  ps1_store<i16>(r + kHomeTurn, 128);
  a.angle[0] = a.angle[1] = a.angle[2] = 0;
  ps1_store<i16>(r + kWanderTurn, c_s16((psyq_rand() & 15) - 8));
  func_8002F9C4(r, 0);
  a.collision_vec = 0;
  for (i16& s : a.scale) s = 384;
  a.colour = 0x4210;
  const i32 y = c_sub(func_80048E6C(r), kLow);
  a.pos[1] = c_s16(y);
  a.pos_fx[1] = c_sll(y, 16);
  ps1_w32(r + 0xB0, 0);
  ps1_store<i16>(r + 0x6E, 0);
  a.vel[2] = 0;
  // Copied after y is set, so home includes the raised height.
  std::memcpy(&ps1_rec<u8>(r + kLeashHome), a.pos, 8);
  a.vel[0] = 16;
  a.vel[1] = 0;
  ps1_store<i16>(r + kLeashWanderLeft, c_s16((psyq_rand() & 0x7E) | 1));
  func_800322A8(r, 0, 0);
  a.mode = 1;
  a.sub_step = 0;
  return 0;
}

i32 Stg_leash_obj_hover(Ps1Address r, const Leash& k) {
  ActorRecord& a = act(r);
  func_8002FEA4(r, a.vel[0], a.vel[1], 0);
  if (Map_test_point_outside(r + 0x14)) {
    func_80031824(r);
    return 0;
  }
  const i32 g = func_80048E6C(r);
  // The eight bob offsets sit right behind four mode entries in the same table.
  const i32 bob = ps1_load<i16>(k.modes + 0x10 + 2 * (frame_counter() & 7));
  // Only the drawn i16 y is clamped and bobbed; the 16.16 y flies on.
  const i32 low = c_sub(g, kLow), high = c_sub(g, kHigh);
  // Smaller y is higher: with g 1000 the band is 600 to 900, so y 950 is drawn at 900 plus bob and
  // vel[1] turns to -16.
  if (a.pos[1] > low) {
    a.pos[1] = c_s16(c_add(low, bob));
    a.vel[1] = -16;
  } else if (a.pos[1] < high) {
    a.pos[1] = c_s16(c_add(high, bob));
    a.vel[1] = 16;
  } else {
    a.pos[1] = c_s16(c_add(a.pos[1], bob));
  }
  return 0;
}

i32 Stg_leash_obj_wander(Ps1Address r, const Leash& k) {
  ActorRecord& a = act(r);
  a.angle[1] = c_s16(c_angle(c_add(a.angle[1], ps1_load<i16>(r + kWanderTurn))));
  const i16 left = c_s16(ps1_load<i16>(r + kLeashWanderLeft) - 1);
  ps1_store<i16>(r + kLeashWanderLeft, left);
  // State 0 makes the return step test the radius afresh.
  if (left == 0) set_mode(r, 3, 0);
  return Stg_leash_obj_hover(r, k);
}

i32 Stg_leash_obj_release(Ps1Address r) {
  func_80031824(r);
  return 0;
}

i32 Stg_leash_obj_return_home(Ps1Address r, const Leash& k) {
  ActorRecord& a = act(r);
  const Ps1Address home = r + kLeashHome;
  // In steps of 128: a result of 640 gives 5, which reaches a radius of 5.
  const i32 d = c_sra(func_800302E4(r + 0x14, home), 7);
  ps1_store<i32>(r + kLeashDistance, d);
  if (a.state == 0) {
    const i32 radius = c_s8(a.spawn[1]);
    // The signed radius widened and compared unsigned: a negative one never
    // calls the creature home.
    if (radius != 0 && static_cast<u32>(d) >= static_cast<u32>(radius))
      a.state = 1;
    else
      new_wander(r);
  } else if (a.state == 1) {
    a.angle[1] = c_s16(c_angle(c_add(a.angle[1], func_80031BEC(r + 0x14, home, a.angle[1], ps1_load<i16>(r + kHomeTurn)))));
    if (d <= 1) new_wander(r);
  }
  return Stg_leash_obj_hover(r, k);
}

i32 Stg_leash_obj_pick_wander(Ps1Address r) {
  // The set low bit gives odd counts from 1 to 127; a 0 would step to -1 and miss the test for 0.
  ps1_store<i16>(r + kLeashWanderLeft, c_s16((psyq_rand() & 0x7E) | 1));
  act(r).vel[1] = c_s16((psyq_rand() & 15) + 8);
  ps1_store<i16>(r + kWanderTurn, c_s16((psyq_rand() & 15) - 8));
  return 0;
}

}  // namespace stg
