/*
 * Drives an actor that waits in place and then follows a fixed list of waypoints, a little each
 * frame. Stg_waypoint_actor_run saves the old pose, draws one random number and dispatches by
 * mode; Stg_run_route_phase dispatches again by state, and the pause and route routines keep their
 * progress in the step byte. Both end by setting the done bit in the phase word, which
 * Stg_run_route_phase consumes in the same frame to return to state 0. Tables, routes and puff
 * offsets come from the overlay's data block.
 */
#include "game/stage/town/waypoint.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace stg {

namespace {

constexpr u8 kDrawn = 0x02, kDrawRoutine1 = 0x04;
constexpr u32 kDrawMatrix = 0x8C, kDrawPos = 0xAC, kColour = 0xB4;
constexpr u16 kPhaseDone = 0x0001;
constexpr u32 kStoryFlagShown = 4;
constexpr i32 kTurnLimit = 32;
// Both are tested before the step of 22 is applied, so the speed passes them: route A climbs from
// 576 to 796 and then 818, and on the way down 356 still drops to 334.
constexpr i32 kCruiseCap = 799, kSlowFloor = 352;
constexpr i32 kNearSquared = 16384;  // 128 units
constexpr u32 kPuffs = 4;
// The work area's 16.16 copy the puffs are placed from, and a puff's position.
constexpr u32 kWorkFx = 0x00, kWorkPuff = 0x18;

ObjectRecord& obj(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
u16 phase(Ps1Address r) { return ps1_r16(r + kWaypointPhase); }
void end_phase(Ps1Address r) { ps1_w16(r + kWaypointPhase, c_u16(phase(r) | kPhaseDone)); }
void stand(ObjectRecord& o) { o.vel[0] = o.vel[1] = o.vel[2] = 0; }

// Rotation Y, X, Z scaled to one eighth.
void draw_matrix(Ps1Address r) {
  GteMatrix& m = ps1_rec<GteMatrix>(r + kDrawMatrix);
  RotMatrixYXZ(&ps1_rec<GteVectorShort>(r + 0x54), &m);
  const GteVectorLong s{512, 512, 512, 0};
  ScaleMatrix(&m, &s);
}

// Up to four puffs about the actor from one of the four offset sets, each
// placed from the actor's own position.
void puffs(Ps1Address r, const Waypoint& k) {
  const ObjectRecord& o = obj(r);
  // The frame's one draw picks a whole 32-byte set, so its four 8-byte rows stay together; a draw
  // of 6 gives set 2, at +64.
  const Ps1Address set = k.block + kWaypointPuffs + 32 * (ps1_r16(r + kWaypointRand) & 3);
  for (u32 i = 0; i < kPuffs; ++i) {
    const Ps1Address slot = func_80031618();
    if (slot == 0) return;
    ps1_w8(slot, 1);
    ps1_w16(slot + 2, 0x0183);  // kind 0x83, subtype 1
    std::memcpy(&ps1_rec<u8>(k.work + kWorkFx), o.pos_fx, 16);
    const Ps1Address row = set + 8 * i;
    Position_add_rotated_offset(k.work + kWorkPuff, k.work + kWorkFx, o.angle[1], ps1_load<i16>(row),
                                ps1_load<i16>(row + 2), ps1_load<i16>(row + 4));
    std::memcpy(&ps1_rec<u8>(slot + 0x1C), &ps1_rec<u8>(k.work + kWorkPuff), 6);
  }
}

// One side of the waypoint box: centre - size / 2 <= v < that + size, as one
// unsigned comparison of the offset difference with the full size.
bool within(i32 v, i32 centre, i32 size) {
  // With centre 50 and size 100, low is 0: 0 and 99 pass, 100 fails, and -1 becomes a huge
  // unsigned number and fails too.
  const i32 low = c_sub(centre, c_sra(size, 1));
  return static_cast<u32>(c_sub(v, low)) < static_cast<u32>(size);
}

}  // namespace

i32 Stg_waypoint_actor_run(Ps1Address r, const Waypoint& k) {
  ObjectRecord& o = obj(r);
  std::memcpy(o.prev_pos, o.pos, 8);
  std::memcpy(o.prev_pos_fx, o.pos_fx, 16);
  std::memcpy(o.prev_angle, o.angle, 8);
  ps1_w16(r + kWaypointRand, c_u16(psyq_rand()));
  call(Table{k.block, 1}, o.mode, r, "waypoint actor mode table");
  draw_matrix(r);
  func_80051B68(r, 1, -1, 0x01000008);
  return 0;
}

i32 Stg_waypoint_actor_init(Ps1Address r, const Waypoint& k) {
  ObjectRecord& o = obj(r);
  o.flags |= kDrawRoutine1;
  std::memcpy(&ps1_rec<u8>(r + kDrawPos), o.pos, 8);
  o.angle[0] = 0;
  o.angle[2] = 0;
  // The low three bits of the spawn byte choose one of eight headings 512 apart, where 4096 is a
  // full turn: 3 gives 1536, or 135 degrees.
  o.angle[1] = c_s16(c_sll(o.spawn[0], 9) & 0xE00);
  std::memset(&ps1_rec<u8>(r + 0x44), 0, 8);
  ps1_w32(r + 0x64, 0);
  std::memset(&ps1_rec<u8>(r + 0x70), 0, 8);
  func_8002F9C4(r, 0);
  ps1_store<i16>(r + kWaypointCount, 0);
  ps1_store<i16>(r + 0xC2, 0);
  ps1_w16(r + kWaypointPhase, 0);
  draw_matrix(r);
  ps1_store<i16>(r + 0x6E, 1024);
  o.unk_10 = 0;
  o.collision_vec = k.block + kWaypointProbe;
  o.mode = 1;
  o.state = o.step = o.sub_step = 0;
  ps1_w32(r + kColour, 0x00808080);
  return 0;
}

i32 Stg_run_route_phase(Ps1Address r, const Waypoint& k) {
  ObjectRecord& o = obj(r);
  if (Sce_flag_test(kStoryFlagShown)) o.flags |= kDrawn;
  call(Table{k.block + kWaypointStates, 1}, o.state, r, "waypoint actor state table");
  std::memcpy(&ps1_rec<u8>(r + kDrawPos), o.pos, 8);
  // The bit has to be cleared here, or the next phase would be reset after its first frame.
  if (phase(r) & kPhaseDone) {
    o.state = o.step = o.sub_step = 0;
    ps1_w16(r + kWaypointPhase, c_u16(phase(r) & ~kPhaseDone));
  }
  return 0;
}

i32 Stg_route_phase_pause(Ps1Address r) {
  ObjectRecord& o = obj(r);
  if (o.step == 0) {
    o.step = 1;
    stand(o);
    ps1_store<i16>(r + kWaypointCount, 29);
  } else if (o.step == 1) {
    // The count starts at 29 and ends below zero, so the phase finishes on the thirtieth call
    // after the one that set it.
    const i16 left = c_s16(ps1_load<i16>(r + kWaypointCount) - 1);
    ps1_store<i16>(r + kWaypointCount, left);
    if (left < 0) end_phase(r);
  }
  return 0;
}

i32 Stg_follow_waypoint_route(Ps1Address r, const Waypoint& k) {
  ObjectRecord& o = obj(r);
  const bool route_b = (o.spawn[3] & 0x40) != 0;
  if (o.step == 0) {
    o.flags |= kDrawn;
    o.step = 1;
    ps1_store<i16>(r + kWaypointCount, 30);
    ps1_w8(k.work + kWaypointWorkLast, route_b ? 4 : 5);
    o.vel[0] = route_b ? 0 : 576;
    o.accel[0] = 22;  // the speed step
    o.vel[2] = 0;
    ps1_store<i16>(r + kWaypointIndex, 1);
  }
  if (o.step == 1) {
    const i16 index = ps1_load<i16>(r + kWaypointIndex);
    // Rows hold x, z and the box's two sizes. The index starts at 1, so row 0 is never a target.
    const Ps1Address row = c_add(k.block + (route_b ? kWaypointRouteB : kWaypointRouteA), c_mul(8, index));
    const i16 tx = ps1_load<i16>(row), tz = ps1_load<i16>(row + 2);
    const Ps1Address target = k.work + kWaypointWorkTarget;
    ps1_store<i16>(target, tx);
    ps1_store<i16>(target + 2, 0);
    ps1_store<i16>(target + 4, tz);

    const i32 s = func_80031BEC(r + 0x14, target, o.angle[1], kTurnLimit);
    o.vel[2] = c_s16(c_mul(4, s));
    o.angle[1] = c_s16(c_angle(c_add(o.angle[1], s)));
    // The turn step also sets the sideways slip and the bank: -32 gives a slip of -128 and a bank
    // of 4080, which is -16 in 12 bits.
    o.angle[2] = c_s16(c_sra(s, 1) & 0xFFF);
    func_8002FEA4(r, o.vel[0], 0, c_mul(4, s));

    i32 speed = o.vel[0];
    if (within(o.pos[0], tx, ps1_load<i16>(row + 4)) && within(o.pos[2], tz, ps1_load<i16>(row + 6))) {
      if (index == ps1_r8(k.work + kWaypointWorkLast)) {
        end_phase(r);
        o.angle[0] = 0;
        stand(o);
        o.angle[2] = 0;
        // The local copy must be cleared as well, because vel[0] is rewritten from it below.
        speed = 0;
      }
      ps1_store<i16>(r + kWaypointIndex, c_s16(index + 1));
    }

    // The 16-bit differences to this frame's target; the sum of their
    // squares wraps as the console's did.
    const i16 dx = c_s16(tx - o.pos[0]), dz = c_s16(tz - o.pos[2]);
    ps1_store<i16>(target, dx);
    ps1_store<i16>(target + 4, dz);
    // A sum that wraps to a negative value counts as near, so the actor then slows instead of
    // speeding up.
    const i32 d2 = c_add(c_mul(dx, dx), c_mul(dz, dz));
    if (d2 > kNearSquared) {
      if (speed <= kCruiseCap) speed = c_add(speed, o.accel[0]);
    } else if (speed > kSlowFloor) {
      speed = c_sub(speed, o.accel[0]);
    }
    o.vel[0] = c_s16(speed);
  }
  if ((frame_counter() & 3) == 0) puffs(r, k);
  return 0;
}

}  // namespace stg
