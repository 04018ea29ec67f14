/*
 * Drives road vehicles as small state machines and lets one controller per road group steer them
 * through shared fields. The controller takes the vehicle records from a pool and writes group and
 * member numbers into them, from which each vehicle finds its road data. A vehicle then picks a
 * target point, drives straight to it, turns on a quarter circle and picks again. The two sides
 * meet in the drive flags, target speed, look-ahead and wait count: the vehicle raises cornering
 * and braking, the controller adds following, stopped and timed and sets the speed the vehicle
 * ramps towards.
 */
#include "game/stage/town/traffic.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace stg {

namespace {

constexpr u8 kDrawn = 0x02;
constexpr u32 kColour = 0x808080;
// One eighth in the GTE's fixed point, where 4096 is 1.0.
constexpr i32 kEighth = 512;
constexpr i32 kTiltSpan = 256;
constexpr u32 kContactValue = 0x01000008;

ObjectRecord& obj(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
VehicleFields& veh(Ps1Address r) { return vehicle_fields(r); }
RoadCellRow& row_of(Ps1Address r, u32 n) { return ps1_rec<RoadCellRow>(c_add(veh(r).cells, c_mul(8, n))); }
RoadCellRow& target_row(Ps1Address r) { return row_of(r, veh(r).target_row); }
RoadStartRow& start_row(Ps1Address r) {
  return ps1_rec<RoadStartRow>(c_add(veh(r).starts, c_mul(8, c_s8(obj(r).spawn[1]))));
}
// A road cell number as the units of its low corner.
i32 cell_units(i32 cell) { return c_mul(c_sub(cell, 64), 512); }
// The road cell number of a coordinate.
i32 cell_of(i32 v) { return c_add(c_sra(v, 9), 64); }
// Bit 4 set turns the vehicle to heading q - 1, clear to q + 1. Heading 0 runs towards falling z,
// 1 falling x, 2 rising z and 3 rising x.
bool turns_back(const RoadCellRow& p) { return (p.point & 0x10) != 0; }

void draw_matrix(Ps1Address r, bool yxz) {
  auto& m = ps1_rec<GteMatrix>(r + kVehicleDrawMatrix);
  const auto& angles = ps1_rec<GteVectorShort>(r + 0x54);
  if (yxz)
    RotMatrixYXZ(&angles, &m);
  else
    RotMatrix(&angles, &m);
  GteVectorLong s{};
  s.vx = s.vy = s.vz = kEighth;
  ScaleMatrix(&m, &s);
}
// Down on the ground under the position, leant with it, the draw position taken.
void settle(Ps1Address r) {
  const i32 y = func_80048E6C(r);
  // The height goes in before the tilt, because the tilt's ground probes start from pos[1].
  obj(r).pos[1] = c_s16(y);
  Stg_track_actor_tilt_to_ground(r, kTiltSpan);
  obj(r).pos_fx[1] = c_sll(y, 16);
  std::memcpy(ps1_to_host(r + kVehicleDrawPos), obj(r).pos, 6);
}

// The group's member count. MENDED: a count above the 16 entries of the
// member tables (or below 0) would write past them into the slot table and
// the controller's record; it stops in a fatal error naming the group.
i32 member_count(const Traffic& k, u8 group) {
  const i32 n = ps1_load<i16>(c_add(k.groups, c_mul(8, group)));
  if (n < 0 || n > static_cast<i32>(kRoadMembersMax))
    ps1_fatal("road group %u: a member count of %d does not fit the %u member entries", group, n, kRoadMembersMax);
  return n;
}
Ps1Address member(const Traffic& k, i32 i) { return ps1_r32(c_add(k.members, c_mul(4, i))); }
u8 group_of(Ps1Address controller) { return ps1_r8(controller + 3); }

}  // namespace

// --- the vehicle ---

i32 Stg_dispatch_track_actor_state(Ps1Address r, const Traffic& k) {
  return call(Table{k.vehicle_modes, 0}, obj(r).mode, r, "vehicle mode table");
}

// Places the vehicle on its start row. spawn[0] is the group and spawn[1] the member number, both
// written by Stg_stage_slots_create, so that must have run first.
i32 Stg_track_actor_init(Ps1Address r, const Traffic& k) {
  ObjectRecord& o = obj(r);
  VehicleFields& v = veh(r);
  const i32 g = c_s8(o.spawn[0]);
  v.cells = ps1_r32(c_add(k.cells, c_mul(4, g)));
  v.starts = ps1_r32(c_add(k.starts, c_mul(4, g)));
  v.cycle = ps1_r32(c_add(k.cycles, c_mul(4, g)));
  o.flags |= kDrawn;
  const RoadStartRow s = start_row(r);
  const i32 x = cell_units(s.cell_x), z = cell_units(s.cell_z);
  // Bits 4-5 give a quarter turn from 0 to 3: a heading byte of 0x20 gives 2, an angle of 2048.
  const u8 q = (s.heading >> 4) & 3;
  o.pos[0] = c_s16(x);
  o.pos[1] = 0;
  o.pos[2] = c_s16(z);
  o.pos_fx[0] = c_sll(x, 16);
  o.pos_fx[1] = 0;
  o.pos_fx[2] = c_sll(z, 16);
  o.angle[0] = o.angle[2] = 0;
  o.angle[1] = c_s16(q * 1024);
  std::memset(ps1_to_host(r + 0x44), 0, 16);
  std::memcpy(o.prev_pos, o.pos, 8);
  std::memcpy(o.prev_pos_fx, o.pos_fx, 16);
  std::memcpy(o.prev_angle, o.angle, 8);
  v.heading = v.exit = q;
  v.drive = 0;
  o.collision_vec = 0;
  v.target_speed = c_s16(s.cruise * 16);
  settle(r);
  draw_matrix(r, false);
  ps1_w32(r + kVehicleColour, kColour);
  o.subtype = s.subtype;
  func_8002F9C4(r, r + 0x03);
  o.mode = c_u8(o.mode + 1);
  v.cycle_pos = 0;
  v.wait = 0;
  // State 0 makes the first selection read the start row instead of a target row that has not been
  // chosen yet.
  o.state = 0;
  return 0;
}

i32 Stg_track_actor_step(Ps1Address r, const Traffic& k) {
  {
    ObjectRecord& o = obj(r);
    std::memcpy(o.prev_pos, o.pos, 8);
    std::memcpy(o.prev_pos_fx, o.pos_fx, 16);
    std::memcpy(o.prev_angle, o.angle, 8);
    // The tilt adds to angle[0], so it has to start from zero here or the lean would build up step
    // by step.
    o.angle[0] = o.angle[2] = 0;
  }
  call(Table{k.vehicle_states, 0}, obj(r).state, r, "vehicle state table");
  // The state routine has moved the vehicle by now; settle then sets height and tilt, and the draw
  // matrix is built last because it reads those angles.
  settle(r);
  draw_matrix(r, true);
  func_80051B68(r, 1, -1, static_cast<i32>(kContactValue));
  return 0;
}

// Chooses the next target row. Subtype kRoadCycleSubtype walks the group's cycle list; the others
// draw by weight among the start row's three candidates at first, later among the four of the row
// just reached.
i32 Stg_cell_select_next(Ps1Address r, const Traffic& k) {
  VehicleFields& v = veh(r);
  const RoadStartRow& s = start_row(r);
  const bool first = obj(r).state == 0;
  if (s.subtype == kRoadCycleSubtype) {
    if (first) v.cycle_pos = s.first[0];
    v.target_row = ps1_r8(c_add(v.cycle, v.cycle_pos));
    const u8 g = c_u8(obj(r).spawn[0]);
    const i32 len = ps1_load<i16>(c_add(k.cycle_lengths, c_mul(8, c_s8(g))));
    // MENDED: a cycle length of 0 leaves no next position (the console's
    // remainder stopped in its divide trap); it is a fatal error naming the group.
    if (len == 0) ps1_fatal("road group %d: its cycle list has a length of 0", c_s8(g));
    // The position wraps at the list's end: with a length of 5, position 4 is followed by 0.
    v.cycle_pos = c_s16(c_rem(c_add(v.cycle_pos, 1), len));
    return 0;
  }
  u8 cand[4];
  u32 n;
  if (first) {
    std::memcpy(cand, s.first, 3);
    n = 3;
  } else {
    std::memcpy(cand, target_row(r).next, 4);
    n = 4;
  }
  // The last candidate is the fallback when no earlier one is drawn, so its own weight plays no
  // part.
  u8 pick = cand[n - 1];
  for (u32 i = 0; i + 1 < n; ++i) {
    const u32 draw = (static_cast<u32>(psyq_rand()) >> (4 * i)) & 15;
    const u32 w = row_of(r, cand[i]).point & 15;
    // A weight of 1 to 15 is a chance in sixteenths, so 8 takes the candidate half the time. A
    // weight of 0 takes it outright, and the candidates after it are then out of reach.
    if (draw < w || w == 0) {
      pick = cand[i];
      break;
    }
  }
  v.target_row = pick;
  return 0;
}

i32 Stg_track_actor_select_cell(Ps1Address r, const Traffic& k) {
  Stg_cell_select_next(r, k);
  // The state changes after the selection, which recognises a first choice by state 0.
  obj(r).state = 1;
  return 0;
}

// Ramps the speed towards target_speed with a limited change of acceleration, after checking
// whether the target point is near enough to slow down for. Raising a flag here does not alter the
// target speed; Stg_route_member_check_stop does that in the controller's step.
i32 Stg_route_update_speed(Ps1Address r) {
  ObjectRecord& o = obj(r);
  VehicleFields& v = veh(r);
  const RoadCellRow& p = target_row(r);
  i32 s = o.vel[0];
  i32 g = o.accel[0];
  const i32 dx = c_sub(cell_units(p.cell_x), o.pos[0]), dz = c_sub(cell_units(p.cell_z), o.pos[2]);
  const i32 d = c_s16(c_add(dx < 0 ? c_sub(0, dx) : dx, dz < 0 ? c_sub(0, dz) : dz));
  // Other vehicles further off than the target point plus almost a cell are ignored by
  // Stg_route_check_separation.
  v.look_ahead = c_s16(c_add(d, 511));
  const i32 limit = (v.drive & kRoadClose) ? 32 : 8;
  // Once cornering or braking is raised the test is skipped until the flag is dropped, so one
  // approach raises one of them.
  if ((v.drive & (kRoadCornering | kRoadBraking)) == 0) {
    const u8 kind = p.point & 0xE0;
    if (kind == 0) {
      const i32 e = c_sub(s, kRoadCornerSpeed);
      // The slowing distance grows with the square of the excess speed: at 576 the excess is 256,
      // giving 512 - 576 + 1344 = 1280 units; at 320 it is 1024.
      if (c_add(c_sub(c_sra(c_mul(e, e), 7), s), 1344) >= d) {
        v.drive |= kRoadCornering;
        if (g > 0) g = 0;
      }
    } else {
      const i32 margin = kind == 0x40 ? 896 : kind == 0x60 ? 1408 : 384;
      // Stopping distance plus a margin by point kind: at speed 320 it is 320 * 26 / 16 = 520,
      // plus 384 for the default margin, so braking starts 904 units out.
      if (c_add(c_sra(c_mul(s, c_add(c_sra(s, 4), 6)), 4), margin) >= d) {
        v.drive |= kRoadBraking;
        g = 0;
      }
    }
  }
  const i32 t = v.target_speed;
  if (t > s) {
    if (g < 0) g = 0;
    // Within 13 of the target the acceleration is eased off by 2 a step, then the speed snaps.
    // Target 320, speed 310, acceleration 5 gives 313, 314, 320.
    if (s >= t - 13) {
      if (g <= 2) {
        s = t;
        g = 0;
      } else {
        g -= 2;
      }
    } else if (g < limit) {
      g += 1;
    }
    s += g;
    if (s > t) {
      s = t;
      g = 0;
    }
  } else if (t < s) {
    if (g > 0) g = 0;
    if (s <= t + 13) {
      if (g >= -2) {
        s = t;
        g = 0;
      } else {
        g += 2;
      }
    } else if (g > -limit) {
      g -= 1;
    }
    s += g;
    if (s < t) {
      s = t;
      g = 0;
    }
  }
  o.vel[0] = c_s16(s);
  o.accel[0] = c_s16(g);
  return 0;
}

// Tests whether the vehicle has just crossed its target point and, if so, sets up the arc:
// overshoot, pivot and exit heading. The cell must match exactly, so a step that jumps the whole
// cell would miss the turn.
i32 Stg_route_check_entry(Ps1Address r, const Traffic& k) {
  ObjectRecord& o = obj(r);
  VehicleFields& v = veh(r);
  // After a timed stop is released the vehicle goes straight on to a new target without a corner.
  if ((v.drive & kRoadTimed) && (v.drive & (kRoadStopped | 0x80)) == 0) {
    Stg_cell_select_next(r, k);
    v.drive &= c_u8(~kRoadTimed);
    return 0;
  }
  const i32 q = c_sra(o.angle[1], 10);
  v.heading = c_u8(q);
  const RoadCellRow& p = target_row(r);
  const i32 x = o.pos[0], z = o.pos[2];
  // Headings 0 and 1 move towards lower coordinates, so just past the line they stand one cell
  // below the target; adding 1 makes up for it.
  if (cell_of(x) + (q == 1 ? 1 : 0) != p.cell_x || cell_of(z) + (q == 0 ? 1 : 0) != p.cell_z) return 0;
  const i32 past = (x & 511) + (z & 511);
  // The overshoot becomes the starting angle of the arc. Heading 1 at x = 1012 has passed the line
  // at 1024 by 512 - 500 = 12. The sum works because init and the corner's end put the vehicle on
  // a cell line across its travel, where the other term is 0.
  v.corner = c_s16(q == 0 || q == 1 ? 512 - past : past);
  // The pivot lies one cell to the side the vehicle turns to. Heading 0 at cell (66, 70) with bit
  // 4 clear gives pivot cell (65, 70), that is (512, 3072), and exit 1.
  const i32 b = turns_back(p) ? 1 : 0;
  i32 cx = p.cell_x - 64, cz = p.cell_z - 64;
  switch (q & 3) {
    case 0: cx += 2 * b - 1; break;
    case 2: cx += 1 - 2 * b; break;
    case 1: cz += 1 - 2 * b; break;
    default: cz += 2 * b - 1; break;
  }
  v.pivot_x = c_s16(c_mul(cx, 512));
  v.pivot_z = c_s16(c_mul(cz, 512));
  v.exit = c_u8((q + (b ? 3 : 1)) & 3);
  return 1;
}

i32 Stg_track_actor_move(Ps1Address r, const Traffic& k) {
  Stg_route_update_speed(r);
  if (Stg_route_check_entry(r, k) == 0) {
    func_8002FEA4(r, obj(r).vel[0], 0, 0);
    return 0;
  }
  obj(r).state = 2;
  VehicleFields& v = veh(r);
  // The arc advances by three fifths of the speed in angle units, 192 at speed 320, already in the
  // step that enters the corner.
  v.corner = c_s16(c_add(v.corner, c_sra(c_mul(obj(r).vel[0], 3), 5)));
  Stg_track_place_record(r);
  return 0;
}

// Puts the vehicle on its arc from pivot, entry heading and corner angle. The target row must
// still be the corner's own, as its bit 4 gives the turn sense.
i32 Stg_track_place_record(Ps1Address r) {
  ObjectRecord& o = obj(r);
  const VehicleFields& v = veh(r);
  const i32 a = v.corner, q = v.heading;
  const i32 m = turns_back(target_row(r)) ? -1 : 1;
  // 4096 * 8192 is 512 in 16.16 fixed point, a radius of one cell.
  const i32 u = c_mul(c_mul(m, rcos(a)), 8192), w = c_mul(rsin(a), 8192);
  const i32 px = c_sll(v.pivot_x, 16), pz = c_sll(v.pivot_z, 16);
  i32 x, z;
  switch (q) {
    case 0: x = c_add(px, u), z = c_sub(pz, w); break;
    case 1: x = c_sub(px, w), z = c_sub(pz, u); break;
    case 2: x = c_sub(px, u), z = c_add(pz, w); break;
    default: x = c_add(px, w), z = c_add(pz, u); break;
  }
  o.pos_fx[0] = x;
  o.pos_fx[2] = z;
  // Rounds to the nearest unit by adding the top fraction bit.
  o.pos[0] = c_s16(c_add(c_sra(x, 16), (x >> 15) & 1));
  o.pos[2] = c_s16(c_add(c_sra(z, 16), (z >> 15) & 1));
  o.angle[1] = c_s16(c_add(c_mul(q, 1024), c_mul(m, a)));
  return 0;
}

i32 Stg_track_actor_turn_corner(Ps1Address r, const Traffic& k) {
  Stg_route_update_speed(r);
  ObjectRecord& o = obj(r);
  VehicleFields& v = veh(r);
  // This must follow the speed update, which has just written a look-ahead measured to the
  // corner's own point; in a turn that distance should not hide vehicles beyond it.
  v.look_ahead = 32767;
  v.corner = c_s16(c_add(v.corner, c_sra(c_mul(o.vel[0], 3), 5)));
  if (v.corner <= 1024) return Stg_track_place_record(r);
  // Travel beyond the quarter circle is carried onto the exit line: a corner of 1100 places the
  // vehicle 76 units past the arc's end.
  const i32 over = v.corner - 1024;
  v.corner = c_s16(over);
  const bool back = turns_back(target_row(r));
  const i32 q = v.heading, m = back ? -1 : 1, mo = c_mul(m, over);
  // The mask keeps the angle in 0-4095, so the next entry check reads a heading of 0 to 3: heading
  // 3 plus a quarter is 4096, which becomes 0.
  o.angle[1] = c_s16(c_add(c_mul(q, 1024), back ? 3072 : 1024) & 4095);
  const i32 px = v.pivot_x, pz = v.pivot_z;
  i32 x, z;
  switch (q) {
    case 0: x = c_sub(px, mo), z = c_sub(pz, 512); break;
    case 1: x = c_sub(px, 512), z = c_add(pz, mo); break;
    case 2: x = c_add(px, mo), z = c_add(pz, 512); break;
    default: x = c_add(px, 512), z = c_sub(pz, mo); break;
  }
  o.pos[0] = c_s16(x);
  o.pos[2] = c_s16(z);
  o.pos_fx[0] = c_sll(x, 16);
  o.pos_fx[2] = c_sll(z, 16);
  // The next target comes from the row just turned at, so this waits until the turn sense above
  // has been read. v.exit stays as the direction of travel for the controller's tests.
  Stg_cell_select_next(r, k);
  v.drive &= c_u8(~kRoadCornering);
  v.corner = 0;
  o.state = 1;
  return 0;
}

// Adds a pitch from the ground heights half a span to either side along the travel axis, and a
// lean from the acceleration. A span of 0 leaves the angle alone.
i32 Stg_track_actor_tilt_to_ground(Ps1Address r, i32 span) {
  if (span == 0) return 0;
  ObjectRecord& o = obj(r);
  const i32 half = span / 2;
  const bool along_x = (o.angle[1] & 0x400) != 0;
  i16* p = &ps1_rec<i16>(kLocalRoadProbe);
  const auto height_at = [&](i32 offset) {
    p[0] = o.pos[0];
    p[1] = c_s16(c_sub(o.pos[1], 128));
    p[2] = o.pos[2];
    p[along_x ? 0 : 2] = c_s16(c_add(p[along_x ? 0 : 2], offset));
    return func_80048EA4(kLocalRoadProbe, 0, 0, o.id);
  };
  const i32 h1 = height_at(c_sub(0, half));
  const i32 h2 = height_at(half);
  // The second probe is behind the vehicle for headings 0 and 1, so the sign flips: a height
  // difference of 10 gives -30 there and +30 for headings 2 and 3.
  const i32 sign = (o.angle[1] & 0x800) ? 1 : -1;
  const i32 g = o.accel[0];
  // Braking leans four times as hard as speeding up: acceleration 8 subtracts 4, while -8 adds 16.
  const i32 lean = g > 0 ? c_sra(g, 1) : c_mul(2, g);
  o.angle[0] = c_s16(c_sub(c_add(o.angle[0], c_mul(3 * sign, c_sub(h2, h1))), lean));
  return 0;
}

i32 Stg_idle_track_actor_3(Ps1Address) { return 0; }

// --- the road-group controller ---

i32 road_group_of(i32 stage, i32 sub_area) {
  const i32 s = c_s8(sub_area);
  switch (stage) {
    case 0x05: return s == 0 ? 0 : s == 1 ? 1 : s >= 8 ? 3 : s >= 2 ? 2 : -1;
    case 0x06: return s == 0 ? 4 : s >= 8 ? 7 : s >= 6 ? 6 : s >= 1 ? 5 : -1;
    case 0x08: return s <= 7 ? 8 : 9;
    case 0x19: return 10;
    default: return -1;
  }
}

i32 Stg_stage_slots_run(Ps1Address r, const Traffic& k) {
  return call(Table{k.controller_modes, 0}, ps1_r8(r + kRecMode), r, "road group mode table");
}

// Creates the group's vehicles and moves on to the next mode. Without a group, or in an area other
// than 0, it marks the record with kRoadNoGroup and frees it instead.
i32 Stg_stage_slots_create(Ps1Address r, const Traffic& k) {
  const GameStateBlock& gs = game_block();
  const i32 g = road_group_of(gs.stage, gs.sub_area);
  if (g < 0) {
    ps1_w8(r + 3, kRoadNoGroup);
    Pool_defer_classE0_free(r);
    return 0;
  }
  ps1_w8(r + 3, c_u8(g));
  if (gs.area != 0) {
    ps1_w8(r + 3, kRoadNoGroup);
    Pool_defer_classE0_free(r);
    return 0;
  }
  const i32 n = member_count(k, c_u8(g));
  for (i32 i = 0; i < n; ++i) {
    const Ps1Address m = func_80031518();
    const Ps1Address at = c_add(k.members, c_mul(4, i));
    // MENDED: a member the full pool could not give is marked (address 0,
    // slot 0xFF) and left out of every member loop, so no stale slot or
    // address of an earlier group is stepped or freed.
    if (m == 0) {
      ps1_w8(r + kRoadControllerSlots + i, kRoadNoSlot);
      ps1_w32(at, 0);
      continue;
    }
    ObjectRecord& o = obj(m);
    o.flags = 5;
    o.kind = 4;
    o.spawn[0] = c_u8(g);
    o.spawn[1] = c_u8(i);
    // The slot is the record's index in its pool of 268-byte records: 536 bytes past the first is
    // slot 2.
    ps1_w8(r + kRoadControllerSlots + i, c_u8((m - kRoadClass60First) / 268));
    ps1_w32(at, m);
  }
  ps1_w8(r + kRecMode, c_u8(ps1_r8(r + kRecMode) + 1));
  return 0;
}

// Distances come before stops, because the stop check leaves the target speed alone for a vehicle
// that the distance check has just marked as following.
i32 Stg_route_group_step(Ps1Address r, const Traffic& k) {
  Stg_route_group_unpack_slots(r, k);
  Stg_route_group_keep_distance(r, k);
  Stg_route_group_check_stops(r, k);
  return 0;
}

i32 Stg_route_group_unpack_slots(Ps1Address r, const Traffic& k) {
  const i32 n = member_count(k, group_of(r));
  for (i32 i = 0; i < n; ++i)
    if (member(k, i) != 0) ps1_w8(c_add(k.slots, i), ps1_r8(r + kRoadControllerSlots + i));
  return 0;
}

// Recomputes who follows whom, then decides for each stopped vehicle whether it may leave. Both
// passes compare it with the group's other live members.
i32 Stg_route_group_keep_distance(Ps1Address r, const Traffic& k) {
  const i32 n = member_count(k, group_of(r));
  i32 clear = 0;  // QUIRK: carried from member to member; only a test of another member sets it
  for (i32 i = 0; i < n; ++i) {
    const Ps1Address vr = member(k, i);
    if (vr == 0) continue;
    VehicleFields& v = veh(vr);
    v.drive &= c_u8(~(kRoadFollowing | kRoadClose));
    for (i32 j = 0; j < n; ++j)
      if (j != i && member(k, j) != 0) Stg_route_check_separation(vr, static_cast<i32>(member(k, j)));
    if ((v.drive & kRoadStopped) == 0) continue;
    // Timed and braking together mean the stop time is still running. A wait of 15 counts down
    // over fifteen steps; the sixteenth drops braking, which marks the time as served.
    if ((v.drive & (kRoadBraking | kRoadTimed)) == (kRoadBraking | kRoadTimed)) {
      if (v.wait > 0) {
        v.wait = c_s16(v.wait - 1);
        continue;
      }
      v.drive &= c_u8(~kRoadBraking);
      // Starting at 15 lets a timed vehicle leave on this very step if the way is clear; if it is
      // blocked, the count restarts from 0.
      v.wait = 15;
    }
    for (i32 j = 0; j < n; ++j) {
      if (j == i || member(k, j) == 0) continue;
      clear = Stg_route_way_clear(vr, static_cast<i32>(member(k, j)));
      if (clear == 0) break;
    }
    if (clear == 0) {
      v.wait = 0;
      continue;
    }
    v.wait = c_s16(v.wait + 1);
    // From 0 this takes sixteen clear steps in a row, as a blocked step resets the count.
    if (v.wait > 15) {
      v.wait = 0;
      // An untimed stop goes on into its corner. The cornering flag gives it corner speed and
      // keeps the same point from making it brake again.
      if ((v.drive & kRoadTimed) == 0) v.drive |= kRoadCornering;
      v.drive &= c_u8(~(kRoadBraking | kRoadStopped));
    }
  }
  return 0;
}

// Slows vehicle vr for the other one if that is ahead on the same cell line; the other's fields
// are not changed. Each hit shortens look_ahead, so a later member counts only if it is nearer.
i32 Stg_route_check_separation(Ps1Address vr, i32 other) {
  const Ps1Address orr = static_cast<Ps1Address>(other);
  const ObjectRecord &a = obj(vr), &b = obj(orr);
  VehicleFields& v = veh(vr);
  const VehicleFields& o = veh(orr);
  const i32 q = v.exit;
  // Packs the other's heading and exit with this vehicle's exit; the mask drops this vehicle's
  // heading. 0xB3 is another turning from heading 2 to 3 while this one goes 3.
  const i32 w = (o.heading << 6 | o.exit << 4 | v.heading << 2 | q) & 0xF3;
  const bool v_turns = a.state == 2, o_turns = b.state == 2;
  i32 vl, ol;
  if (q & 1) {
    // In a turn the position lies between lines and rounds down. The added 1 puts this vehicle on
    // the line it is joining, and the other on the line it is leaving or, for the packed cases,
    // joining.
    vl = cell_of(a.pos[2]) + (v_turns && v.heading == 2 ? 1 : 0);
    ol = cell_of(b.pos[2]) + (o_turns && (o.exit == 0 || w == 0xB3 || w == 0x91) ? 1 : 0);
  } else {
    vl = cell_of(a.pos[0]) + (v_turns && v.heading == 3 ? 1 : 0);
    ol = cell_of(b.pos[0]) + (o_turns && (o.exit == 1 || w == 0xE2 || w == 0xC0) ? 1 : 0);
  }
  if (vl != ol) return 0;
  const i32 dv = c_sub(a.vel[0], b.vel[0]);
  // The gap grows with the closing speed: 320 behind 160 gives 160 * 16 / 16 + 1536 = 1696 units.
  const i32 limit =
      c_add(c_sra(c_mul(dv, c_add(c_sra(dv, 4), 6)), 4), (a.vel[0] == 0 || a.vel[0] > 256) ? 1536 : 1024);
  // The factor is -1 or 1, so a positive distance means ahead in the direction of travel.
  const i32 d = (q & 1) ? c_s16(c_mul(c_sub(b.pos[0], a.pos[0]), q - 2))
                        : c_s16(c_mul(c_sub(b.pos[2], a.pos[2]), q - 1));
  if (d < 0 || d >= limit || d >= v.look_ahead) return 0;
  if (a.vel[0] > o.target_speed) v.target_speed = o.target_speed;
  if (d <= 959) {
    v.drive |= kRoadFollowing | kRoadClose;
    v.target_speed = 0;
  } else {
    v.drive |= kRoadFollowing;
  }
  v.look_ahead = c_s16(d);
  return 0;
}

i32 Stg_route_way_clear(Ps1Address vr, i32 other) {
  struct Strip {
    u8 bit;
    i32 turn, offset, length;
  };
  // Turns are relative to the vehicle's exit. Bits 0x01, 0x02 and 0x04 are the cross lines one to
  // three cells ahead on the q + 1 side, and 0x10, 0x20 and 0x40 the same lines on the other side.
  // 0x08 is the neighbouring line on the q + 1 side, 0x80 the vehicle's own line six cells ahead.
  static constexpr Strip kStrips[] = {{0x01, 0, 1, 16}, {0x10, 2, -1, 16}, {0x02, 0, 2, 16}, {0x20, 2, -2, 16},
                                      {0x04, 0, 3, 16}, {0x40, 2, -3, 16}, {0x08, 3, -1, 16}, {0x80, 3, 0, 6}};
  const Ps1Address orr = static_cast<Ps1Address>(other);
  const VehicleFields& v = veh(vr);
  const i32 a = v.exit;
  i16* cells = &ps1_rec<i16>(kLocalRoadCells);
  // The added 1 rounds up for rising coordinates, so the strips are measured from the cell line
  // ahead of the vehicle.
  cells[0] = c_s16(cell_of(obj(vr).pos[0]) + (a == 3 ? 1 : 0));
  cells[1] = c_s16(cell_of(obj(vr).pos[2]) + (a == 2 ? 1 : 0));
  cells[2] = c_s16(cell_of(obj(orr).pos[0]));
  cells[3] = c_s16(cell_of(obj(orr).pos[2]));
  const u8 mask = target_row(vr).clear_mask;
  for (const Strip& s : kStrips)
    if ((mask & s.bit) && Stg_route_cell_clear(kLocalRoadCells, (a + s.turn) & 3, s.offset, s.length) == 0) return 0;
  return 1;
}

// A strip reaches `length` cells one way and one cell the other. Direction 0 from (66, 70) with
// offset 1 and length 16 is blocked by a vehicle at z cell 69 and x cell 50 to 67. A direction
// outside 0-3 counts as clear.
i32 Stg_route_cell_clear(Ps1Address at, i32 direction, i32 offset, i32 length) {
  const i16* c = &ps1_rec<i16>(at);
  const i32 sx = c[0], sz = c[1], ox = c[2], oz = c[3];
  const i32 k = c_s16(offset), l = c_s16(length);
  bool in;
  switch (c_s16(direction)) {
    case 0: in = oz == sz - k && sx - l <= ox && ox <= sx + 1; break;
    case 1: in = ox == sx - k && sz - 1 <= oz && oz <= sz + l; break;
    case 2: in = oz == sz + k && sx - 1 <= ox && ox <= sx + l; break;
    case 3: in = ox == sx + k && sz - l <= oz && oz <= sz + 1; break;
    default: in = false; break;
  }
  return in ? 0 : 1;
}

// Turns the drive flags into a target speed. The order of the tests is their priority: stopped,
// braking, following, cornering, then cruise. Following keeps the speed set by
// Stg_route_check_separation.
i32 Stg_route_member_check_stop(Ps1Address vr) {
  ObjectRecord& o = obj(vr);
  VehicleFields& v = veh(vr);
  if (v.drive & kRoadStopped) return 0;
  if (v.drive & kRoadBraking) {
    v.target_speed = 0;
    // Braking becomes a stop only once the ramp has brought the speed to 0. Point bit 7 makes the
    // stop timed; without it the vehicle waits just for a clear way.
    if (o.vel[0] == 0) {
      const u8 p = target_row(vr).point;
      if ((p & 0x80) == 0) {
        v.drive |= kRoadStopped;
      } else {
        v.drive |= kRoadStopped | kRoadTimed;
        const u8 kind = p & 0xE0;
        v.wait = kind == 0x80 ? 15 : kind == 0xA0 ? 30 : 240;
      }
      o.accel[0] = 0;
    }
  } else if (v.drive & kRoadFollowing) {
  } else if (v.drive & kRoadCornering) {
    v.target_speed = kRoadCornerSpeed;
  } else {
    v.target_speed = c_s16(start_row(vr).cruise * 16);
  }
  return 0;
}

i32 Stg_route_group_check_stops(Ps1Address r, const Traffic& k) {
  const i32 n = member_count(k, group_of(r));
  for (i32 i = 0; i < n; ++i)
    if (member(k, i) != 0) Stg_route_member_check_stop(member(k, i));
  return 0;
}

// Frees the members by address from the shared table, then the controller itself. The group byte
// must still hold the value from creation, since the count is looked up by it.
i32 Stg_group_release_members(Ps1Address r, const Traffic& k) {
  const i32 n = member_count(k, group_of(r));
  for (i32 i = 0; i < n; ++i)
    if (member(k, i) != 0) func_800318D8(member(k, i));
  Pool_defer_classE0_free(r);
  return 0;
}

i32 Stg_idle_route_group_3(Ps1Address) { return 0; }

}  // namespace stg
