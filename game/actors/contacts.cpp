#include "game/actors/contacts.h"

#include <cstdlib>

#include "game/actors/motion.h"
#include "game/actors/pending.h"
#include "game/actors/player_anim.h"
#include "game/actors/pools.h"
#include "game/actors/records.h"
#include "game/core/tile_index.h"
#include "game/render/map_collision.h"

namespace {

struct V3 {
  i32 x, y, z;
};

V3 load_fx(Ps1Address a) { return {ps1_load<i32>(a), ps1_load<i32>(a + 4), ps1_load<i32>(a + 8)}; }
void store_fx(Ps1Address a, const V3& v) {
  ps1_store<i32>(a, v.x);
  ps1_store<i32>(a + 4, v.y);
  ps1_store<i32>(a + 8, v.z);
}
V3 sub(const V3& a, const V3& b) { return {c_sub(a.x, b.x), c_sub(a.y, b.y), c_sub(a.z, b.z)}; }
V3 add(const V3& a, const V3& b) { return {c_add(a.x, b.x), c_add(a.y, b.y), c_add(a.z, b.z)}; }
i32& axis(V3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

bool is_player_record(Ps1Address rec) { return rec == kPlayerRecordAddr || rec == kPlayerRecord1Addr; }

GteVectorShort angles_of(Ps1Address rec, u32 off, bool negate) {
  const i16 a = ps1_load<i16>(rec + off), b = ps1_load<i16>(rec + off + 2), c = ps1_load<i16>(rec + off + 4);
  return negate ? GteVectorShort{c_s16(-a), c_s16(-b), c_s16(-c), 0} : GteVectorShort{a, b, c, 0};
}
// The source frame's inverse turn (from the negated angles) and its turn.
GteMatrix inverse_turn(Ps1Address src, u32 off = 0x54) {
  GteVectorShort a = angles_of(src, off, true);
  GteMatrix m{};
  RotMatrix(&a, &m);
  return m;
}
GteMatrix forward_turn(const GteVectorShort& a) {
  GteMatrix m{};
  RotMatrixYXZ(&a, &m);
  return m;
}
V3 turn_about(const GteMatrix& m, const V3& p, const V3& pivot) {
  const V3 d = sub(p, pivot);
  const GteVectorLong in{d.x, d.y, d.z, 0};
  GteVectorLong out{};
  ApplyMatrixLV(&m, &in, &out);
  return add({out.vx, out.vy, out.vz}, pivot);
}

void put_point(i16* dst, const V3& fx) {
  dst[0] = fx_round(fx.x);
  dst[1] = fx_round(fx.y);
  dst[2] = fx_round(fx.z);
}
void refresh_position(Ps1Address rec) { func_80030150(rec + 0x1C, rec + 0x14); }

// The solid shape: the source model's first word lists its part groups.
template <class F>
void each_group(Ps1Address source, const i16* origin, F&& f) {
  const u32 model = ps1_r32(source + 0x88);
  for (Ps1Address g = ps1_r32(model);; g += sizeof(MapPartGroup)) {
    const MapPartGroup& grp = ps1_rec<MapPartGroup>(g);
    if (grp.parts == 0) return;
    MapExtent& e = ps1_rec<MapExtent>(kLocalMapExtent);
    e.x0 = c_s16(grp.x_min + origin[0]);
    e.x1 = c_s16(grp.x_max + origin[0]);
    e.z0 = c_s16(grp.z_min + origin[2]);
    e.z1 = c_s16(grp.z_max + origin[2]);
    const Ps1Address parts = map_group_parts(g);
    const i32 face = map_shape_test(kLocalMapExtent, ps1_rec<MapPart>(parts).shape);
    if (face == 0) continue;
    if (f(parts, grp.count, face, e)) return;
  }
}

bool aligned_source(i32 aligned) { return aligned != 0; }

i32 probe_floor(Ps1Address target, Ps1Address source, const V3& sp, bool aligned) {
  MapWork& w = map_work();
  V3 tp;
  if (aligned) {
    const auto& t = ps1_rec<ObjectRecord>(target);
    w.point[0] = t.pos[0];
    w.point[1] = t.pos[1];
    w.point[2] = t.pos[2];
    tp = {c_sll(t.pos[0], 16), c_sll(t.pos[1], 16), c_sll(t.pos[2], 16)};
  } else {
    tp = turn_about(inverse_turn(source), load_fx(target + 0x1C), sp);
    put_point(w.point, tp);
  }
  i16 origin[3];
  put_point(origin, sp);
  for (int a = 0; a < 3; ++a) ps1_store<i16>(kScratchContactSource + 2 * a, origin[a]);
  const i32 py = w.point[1];
  i32 surface = 0x7FFF;
  bool found = false;
  each_group(source, origin, [&](Ps1Address parts, u32 count, i32, MapExtent& e) {
    for (u32 k = 0; k < count; ++k) {
      const MapPart& part = ps1_rec<MapPart>(parts + k * sizeof(MapPart));
      e.upper = c_s16(part.upper + origin[1]);
      e.lower = c_s16(part.lower + origin[1]);
      Map_part_slope_height(kLocalMapExtent, part.shape);
      if (py <= e.lower && e.upper < surface) {
        surface = e.upper;
        found = true;
      }
    }
    return false;
  });
  if (!found || py < surface - 32) return 0;
  V3 s{tp.x, c_sll(surface, 16), tp.z};
  if (!aligned) s = turn_about(forward_turn(angles_of(source, 0x54, false)), s, sp);
  store_fx(kSurfaceWorkAddr, s);
  return 1;
}

u32 push_out(Ps1Address source, const V3& sp, V3& tp, V3 tprev, bool aligned, u32 player_flag) {
  MapWork& w = map_work();
  w.blocked = 0;
  if (!aligned) {
    const GteMatrix inv = inverse_turn(source);
    tp = turn_about(inv, tp, sp);
    tprev = turn_about(inv, tprev, sp);
  }
  i16 origin[3];
  put_point(origin, sp);
  for (int a = 0; a < 3; ++a) ps1_store<i16>(kScratchContactSource + 2 * a, origin[a]);
  put_point(w.point, tp);
  put_point(w.prev, tprev);
  const i16 start[3] = {w.point[0], w.point[1], w.point[2]};
  for (int a = 0; a < 3; ++a) w.rec1[a] = w.carry[a] = w.rec2[a] = w.rec2_prev[a] = 0;
  for (u32 round = 0;;) {
    for (int a = 0; a < 3; ++a) w.move[a] = c_s16(w.point[a] - w.prev[a]);
    bool hit = false;
    each_group(source, origin, [&](Ps1Address parts, u32 count, i32 face, MapExtent& e) {
      for (u32 k = 0; k < count && !hit; ++k) {
        const MapPart& part = ps1_rec<MapPart>(parts + k * sizeof(MapPart));
        if ((part.flags & kPartPlayerOnly) && !(player_flag & kPartPlayerOnly)) continue;
        e.upper = c_s16(part.upper + origin[1]);
        e.lower = c_s16(part.lower + origin[1]);
        hit = Map_part_collide(kLocalMapExtent, part.shape, static_cast<u32>(face)) != 0;
      }
      return hit;
    });
    if (!hit) break;
    for (int a = 0; a < 3; ++a) {
      w.point[a] = c_s16(w.point[a] + w.carry[a]);
      w.carry[a] = w.rec1[a];
      w.rec2_prev[a] = w.rec2[a];
      w.rec1[a] = w.rec2[a] = 0;
    }
    if (++round == 9) return kContactStuck;
  }
  const i32 d[3] = {w.point[0] - start[0], w.point[1] - start[1], w.point[2] - start[2]};
  u32 code = 0;
  static constexpr u32 kLess[3] = {kMoveXLess, kMoveYLess, kMoveZLess};
  static constexpr u32 kMore[3] = {kMoveXMore, kMoveYMore, kMoveZMore};
  for (int a = 0; a < 3; ++a) {
    if (d[a] == 0) continue;
    code |= d[a] < 0 ? kLess[a] : kMore[a];
    axis(tp, a) = c_sll(w.point[a] + (d[a] < 0 ? -2 : 2), 16);
  }
  if (code != 0) {
    const i32 ax = std::abs(d[0]), ay = std::abs(d[1]), az = std::abs(d[2]);
    if (ax > az && ax > ay)
      code |= d[0] < 0 ? 1 : 2;
    else if (az > ay)
      code |= d[2] < 0 ? 3 : 4;
    else
      code |= d[1] < 0 ? 5 : 6;
  }
  // Even with nothing moved the point goes back into the world: the standing
  // rule writes the target's position from it.
  if (!aligned) tp = turn_about(forward_turn(angles_of(source, 0x54, false)), tp, sp);
  return code;
}

bool turns(Ps1Address rec) {
  return (ps1_load<i16>(rec + 0x54) & 0xFFF) != 0 || (ps1_load<i16>(rec + 0x56) & 0xFFF) != 0;
}

// The point moved as the source turned since the last frame, about the source point.
V3 carried_turn(Ps1Address source, const V3& p, const V3& pivot) {
  const V3 back = turn_about(inverse_turn(source, 0x5C), p, pivot);
  return turn_about(forward_turn(angles_of(source, 0x54, false)), back, pivot);
}

void carry_position(Ps1Address source, const V3& sp, const V3& sprev, const V3& tp, V3& tprev) {
  tprev = add(tprev, sub(sp, sprev));
  if (turns(source)) tprev = add(tprev, sub(carried_turn(source, tp, sp), tp));
}

void read_positions(Ps1Address rec, i32 part, V3& cur, V3& prev) {
  const V3 pos = load_fx(rec + 0x1C), old = load_fx(rec + 0x34);
  if (part == -1) {
    cur = pos;
    prev = old;
    return;
  }
  const Ps1Address j = rec + 0x180 + 8 * static_cast<u32>(part);
  cur = {c_sll(ps1_load<i16>(j), 16), c_sll(ps1_load<i16>(j + 2), 16), c_sll(ps1_load<i16>(j + 4), 16)};
  prev = sub(cur, sub(pos, old));
}

u32 move_target(Ps1Address source, Ps1Address target, i32 part, bool aligned) {
  V3 sp, sprev;
  read_positions(source, part, sp, sprev);
  Map_set_probe_vector(ps1_r32(target + 0x78));
  const u32 pf = is_player_record(target) ? 0x8000 : 0;
  if (probe_floor(target, source, sp, aligned) == 0) return 0;
  V3 tp = load_fx(target + 0x1C), tprev = load_fx(target + 0x34);
  carry_position(source, sp, sprev, tp, tprev);
  const u32 code = push_out(source, sp, tp, tprev, aligned, pf);
  if (code == 0 || code == kContactStuck) return 0;
  auto& t = ps1_rec<ObjectRecord>(target);
  if (code & (kMoveXLess | kMoveXMore)) t.pos_fx[0] = tp.x;
  if (code & (kMoveZLess | kMoveZMore)) t.pos_fx[2] = tp.z;
  if (code & (kMoveYLess | kMoveYMore)) t.pos_fx[1] = tp.y;
  refresh_position(target);
  return code;
}

// A target thrown off its carrier takes the carrier's speed.
void leave_carrier(Ps1Address source, Ps1Address target, bool aligned) {
  auto& t = ps1_rec<ObjectRecord>(target);
  GteVectorShort speed{ps1_load<i16>(source + 0x44), ps1_load<i16>(source + 0x46), ps1_load<i16>(source + 0x48), 0};
  const bool player = t.id == 0;
  const GteVectorShort extra = player ? angles_of(target, 0x114, false) : GteVectorShort{};
  bool turn = false;
  GteVectorShort a{};
  if (aligned) {
    if (player) {
      a = extra;
      turn = true;
    }
  } else {
    const GteVectorShort s = angles_of(source, 0x54, false), o = angles_of(target, 0x54, false);
    a = {c_s16(s.vx - o.vx + extra.vx), c_s16(s.vy - o.vy + extra.vy), c_s16(s.vz - o.vz + extra.vz), 0};
    turn = true;
  }
  if (turn) {
    const GteMatrix m = forward_turn(a);
    GteVectorShort out{};
    ApplyMatrixSV(&m, &speed, &out);
    speed = out;
  }
  t.vel[0] = c_s16(t.vel[0] + speed.vx);
  t.vel[1] = c_s16(t.vel[1] + speed.vy + (t.airborne == 0 ? -512 : 0));
  t.vel[2] = c_s16(t.vel[2] + speed.vz);
  t.carried = 0;
  t.carrier = 0;
}

// The first axis on which the source moved into a target that did not move
// away from it by as much.
bool strikes(const V3& dT, const V3& dS) {
  constexpr i32 kEight = 8 << 16;
  for (int a = 0; a < 3; ++a) {
    const i64 t = axis(const_cast<V3&>(dT), a), s = axis(const_cast<V3&>(dS), a);
    if (t == 0) {
      if (std::llabs(s) > kEight) return true;
    } else if ((t < 0) != (s < 0) && s != 0) {
      if (std::llabs(t) < std::llabs(s - t) - kEight) return true;
    }
  }
  return false;
}

u32 test_object(Ps1Address source, Ps1Address target, Ps1Address carrier, i32 part, i32 value, bool aligned) {
  auto& t = ps1_rec<ObjectRecord>(target);
  const u8 kept_airborne = t.airborne;
  V3 sp, sprev;
  read_positions(source, part, sp, sprev);
  Map_set_probe_vector(t.collision_vec);
  if (probe_floor(target, source, sp, aligned) == 0) {
    if (t.carried != 0 && t.carrier == carrier) {
      leave_carrier(source, target, aligned);
      return kContactLeftCarrier;
    }
    return 0;
  }
  MapWork& w = map_work();
  V3 tp = load_fx(target + 0x1C), tprev = load_fx(target + 0x34);
  w.ground = t.airborne;
  w.on_part = t.carried;
  carry_position(source, sp, sprev, tp, tprev);
  const u32 code = push_out(source, sp, tp, tprev, aligned, is_player_record(target) ? 0x8000 : 0);
  if (code == kContactStuck) return 0;
  if (static_cast<i32>(code) > 0) {
    const V3 dT = sub(load_fx(target + 0x1C), load_fx(target + 0x34)), dS = sub(sp, sprev);
    if (strikes(dT, dS) && t.id == 0 && w.on_part == 0) {
      const u32 v = static_cast<u32>(value);
      const u32 old = ps1_r32(target + 0x188);
      ps1_w32(target + 0x188, (old + (v & 0xFF)) | (v & 0xFFFFFF00u));
      const i32 turn = (ps1_load<i16>(target + 0x116) + ps1_load<i16>(source + 0x56) - t.angle[1]) & 0xFFF;
      ps1_w8(target + 0x71, c_u8(0x80 | (1 + (((turn + 0x200) >> 10) & 3))));
    }
    if (w.ground == 0 && w.on_part != 0) {
      t.airborne = 0;
      t.carried = w.on_part;
      t.carrier = carrier;
    }
  }
  t.pos_fx[0] = tp.x;
  t.pos_fx[2] = tp.z;
  const i32 pushed_y = tp.y;
  t.pos_fx[1] = pushed_y;
  refresh_position(target);
  if (probe_floor(target, source, sp, aligned) != 0) {
    const i32 surface = ps1_load<i32>(kSurfaceWorkAddr + 4);
    const i64 above = static_cast<i64>(surface) - pushed_y;
    const bool off = above >= (4 << 16) || -above >= (32 << 16) || t.airborne != 0;
    if (!off) {
      t.pos_fx[1] = surface;
      t.carried = 1;
      t.carrier = carrier;
    }
  } else if (t.carried != 0) {
    t.airborne = kept_airborne;
    t.carried = 0;
    t.carrier = 0;
  }
  refresh_position(target);
  return code;
}

void copy_to_temp(Ps1Address source) {
  auto& r = ps1_rec<ObjectRecord>(kContactTempRecordAddr);
  for (int a = 0; a < 3; ++a) {
    const i16 p = ps1_load<i16>(source + 0x38 + 2 * a);
    r.pos[a] = r.prev_pos[a] = p;
    r.pos_fx[a] = r.prev_pos_fx[a] = c_sll(p, 16);
    r.angle[a] = 0;
    r.vel[a] = 0;
  }
  r.model = ps1_r32(source + 0x14);
  r.collision_vec = ps1_r32(source + 0x44);
}

// Classes whose records hold the hit result and carrier fields.
bool holds_contact_fields(Ps1Address rec) {
  if (is_player_record(rec)) return true;
  for (const ObjectPool* p : {&kPool10, &kPool20, &kPool40, &kPool60})
    if (rec >= p->first && rec < p->end() && (rec - p->first) % p->size == 0) return true;
  return false;
}

}  // namespace

void func_80051B68(Ps1Address record, i32 type, i32 part, i32 value) {
  if ((ps1_r8(record) & 3) == 0) return;
  const Ps1Address at = ps1_r32(kContactQueueWriteAddr);
  // MENDED: the console appended past the queue's 64 places; the excess is dropped.
  if (at < kContactQueueAddr || at >= kContactQueueAddr + kContactQueueRoom * sizeof(ContactRequest)) return;
  ps1_rec<ContactRequest>(at) = {record, c_s16(type), c_s16(part), value};
  ps1_w32(kContactQueueWriteAddr, at + sizeof(ContactRequest));
}
PC_R4_FN(func_80051B68, 0x80051B68)

void Hit_queue_target(Ps1Address record) {
  // MENDED: the console took any record here, and wrote a small effect or
  // control record's neighbour through the target fields; such a record is
  // not queued and nothing of it is written.
  if (!holds_contact_fields(record)) return;
  auto& r = ps1_rec<ObjectRecord>(record);
  if (r.flags & 3) {
    const Ps1Address at = ps1_r32(kHitTargetWriteAddr);
    // MENDED: bounded at the list's 242 places; the excess is dropped.
    if (at >= kHitTargetListAddr && at < kHitTargetListAddr + 4 * kHitTargetRoom) {
      ps1_w32(at, record);
      ps1_w32(kHitTargetWriteAddr, at + 4);
    }
  }
  r.hit_result = 0;
}
PC_R4_FN(Hit_queue_target, PLACEHOLDER)

void Hit_queues_reset() {
  ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
  ps1_w32(kHitTargetWriteAddr, kHitTargetListAddr);
}
PC_R4_FN(Hit_queues_reset, PLACEHOLDER)

void Contact_run_queue() {
  const Ps1Address req_end = ps1_r32(kContactQueueWriteAddr);
  const Ps1Address tgt_end = ps1_r32(kHitTargetWriteAddr);
  for (Ps1Address ta = kHitTargetListAddr; ta < tgt_end && req_end > kContactQueueAddr; ta += 4) {
    const Ps1Address target = ps1_r32(ta);
    u32 hits = 0;
    for (Ps1Address ra = kContactQueueAddr; ra < req_end;) {
      const ContactRequest q = ps1_rec<ContactRequest>(ra);
      ra += sizeof(ContactRequest);
      if (q.source == target || q.type < 0 || q.type > 7) continue;
      u32 code = 0;
      switch (q.type) {
        case 0: case 2: code = move_target(q.source, target, q.part, q.type == 2); break;
        case 1: case 3: code = test_object(q.source, target, q.source, q.part, q.value, q.type == 3); break;
        default:
          copy_to_temp(q.source);
          if (q.type == 4 || q.type == 6)
            code = move_target(kContactTempRecordAddr, target, -1, true);
          else
            code = test_object(kContactTempRecordAddr, target, q.source, -1, q.value, true);
      }
      if (code == 0) continue;
      ps1_store<i16>(target + 0x7C, static_cast<i16>(code & 0xFFFF));
      if (++hits == 9) break;
      ra = kContactQueueAddr;
    }
  }
  Hit_queues_reset();
}
PC_R4_FN(Contact_run_queue, PLACEHOLDER)

u32 Contact_move_target(Ps1Address source, Ps1Address target, i32 part, i32 aligned) {
  return move_target(source, target, part, aligned_source(aligned));
}
PC_R4_FN(Contact_move_target, PLACEHOLDER)

u32 Contact_test_object(Ps1Address source, Ps1Address target, Ps1Address carrier, i32 part, i32 value,
                        i32 aligned) {
  return test_object(source, target, carrier, part, value, aligned != 0);
}
PC_R4_FN(Contact_test_object, PLACEHOLDER)

i32 Contact_probe_floor(Ps1Address target, Ps1Address source, Ps1Address source_point, i32 aligned) {
  return probe_floor(target, source, load_fx(source_point), aligned != 0);
}
PC_R4_FN(Contact_probe_floor, PLACEHOLDER)

u32 Contact_push_out(Ps1Address source, Ps1Address source_point, Ps1Address target_point,
                     Ps1Address target_prev, i32 aligned, u32 player_flag) {
  V3 tp = load_fx(target_point);
  const u32 code = push_out(source, load_fx(source_point), tp, load_fx(target_prev), aligned != 0, player_flag);
  if (code != 0 && code != kContactStuck) store_fx(target_point, tp);
  return code;
}
PC_R4_FN(Contact_push_out, PLACEHOLDER)

void Contact_carry_position(Ps1Address source, Ps1Address, Ps1Address source_point, Ps1Address source_prev,
                            Ps1Address target_point, Ps1Address target_prev) {
  V3 tprev = load_fx(target_prev);
  carry_position(source, load_fx(source_point), load_fx(source_prev), load_fx(target_point), tprev);
  store_fx(target_prev, tprev);
}
PC_R4_FN(Contact_carry_position, PLACEHOLDER)

void Contact_read_part_positions(Ps1Address record, Ps1Address point, Ps1Address prev, i32 part) {
  V3 cur, old;
  read_positions(record, part, cur, old);
  store_fx(point, cur);
  store_fx(prev, old);
}
PC_R4_FN(Contact_read_part_positions, PLACEHOLDER)

namespace {
void carry_pose(Ps1Address carrier, Ps1Address pos_fx, Ps1Address pos, Ps1Address yaw) {
  if (ps1_r8(carrier + 1) & 0x80) return;
  const V3 cp = load_fx(carrier + 0x1C), cprev = load_fx(carrier + 0x34);
  V3 rel = sub(load_fx(pos_fx), cprev);
  if (turns(carrier)) rel = carried_turn(carrier, rel, {0, 0, 0});
  store_fx(pos_fx, add(cp, rel));
  func_80030150(pos_fx, pos);
  const i32 turn = ps1_load<i16>(carrier + 0x56) - ps1_load<i16>(carrier + 0x5E);
  ps1_store<i16>(yaw, c_s16(ps1_load<i16>(yaw) + turn));
}
}  // namespace

void Contact_carry_actor_pose(Ps1Address rider, Ps1Address carrier) {
  carry_pose(carrier, rider + 0x1C, rider + 0x14, rider + 0x56);
}
PC_R4_FN(Contact_carry_actor_pose, PLACEHOLDER)

void Contact_carry_actor_saved_pose(Ps1Address player, Ps1Address carrier) {
  carry_pose(carrier, player + 0x428, player + 0x438, player + 0x442);
}
PC_R4_FN(Contact_carry_actor_saved_pose, PLACEHOLDER)

void Contact_clear_carry_link(Ps1Address carrier, Ps1Address record) {
  auto& r = ps1_rec<ObjectRecord>(record);
  if (r.carrier != carrier) return;
  r.carried = 0;
  r.carrier = 0;
}
PC_R4_FN(Contact_clear_carry_link, PLACEHOLDER)

void Contact_clear_carry_links(Ps1Address carrier) {
  const u32 presence = ps1_r32(kPlayerPresenceMaskAddr);
  if (presence & pool_bit(0)) Contact_clear_carry_link(carrier, kPlayerRecordAddr);
  if (presence & pool_bit(1)) Contact_clear_carry_link(carrier, kPlayerRecord1Addr);
  for (const ObjectPool* p : {&kPool20, &kPool40, &kPool60}) {
    const u32 occ = ps1_r32(p->occupancy);
    for (u32 slot = 0; slot < p->slots; ++slot)
      if (occ & pool_bit(slot)) Contact_clear_carry_link(carrier, p->first + slot * p->size);
  }
}
PC_R4_FN(Contact_clear_carry_links, PLACEHOLDER)

u32 Contact_move_effect(Ps1Address point, Ps1Address prev, u32 move_flags, Ps1Address collision_vec) {
  Map_set_probe_vector(collision_vec);
  const u32 r = Map_collide_move(point, prev, move_flags, 0);
  if (static_cast<i32>(r) < 0) {
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(point + 2 * a, ps1_load<i16>(prev + 2 * a));
  } else if (r > 0) {
    const MapWork& w = map_work();
    if (r & (kMoveXLess | kMoveXMore)) ps1_store<i16>(point, w.point[0]);
    if (r & (kMoveZLess | kMoveZMore)) ps1_store<i16>(point + 4, w.point[2]);
    if (r & (kMoveYLess | kMoveYMore)) ps1_store<i16>(point + 2, w.point[1]);
  }
  return r;
}
PC_R4_FN(Contact_move_effect, PLACEHOLDER)

u32 Contact_probe_actor(Ps1Address record) {
  return func_80049C54(record + 0x14, record + 0x2C, ps1_r32(record + 0x78), ps1_r8(record + 1));
}
PC_R4_FN(Contact_probe_actor, PLACEHOLDER)

u32 Contact_probe_and_damage(Ps1Address record, i32 damage) {
  if (ps1_r32(record + 0xC4) > 0xFFFFFF) return 0x7FFF;
  const u32 r = Contact_probe_actor(record);
  if (r == 0) return 0;
  if (static_cast<i32>(r) > 0 && !(r & 0x8000) && (r & 0xF0000)) Stage_idx_damage(static_cast<i32>(r & 0xFFFF), damage);
  func_8004B414(record);
  return r;
}
PC_R4_FN(Contact_probe_and_damage, PLACEHOLDER)

i32 Contact_reflect_speed(Ps1Address speed, u32 code) {
  const i16 x = ps1_load<i16>(speed), y = ps1_load<i16>(speed + 2), z = ps1_load<i16>(speed + 4);
  auto mag = [](i32 v, bool minus) { return c_s16(minus ? -std::abs(v) : std::abs(v)); };
  i32 set = 0;
  const bool xm = code & 0x300, zm = code & 0xC00;
  if (xm && zm) {
    ps1_store<i16>(speed, mag(z, code & 0x100));
    ps1_store<i16>(speed + 4, mag(x, code & 0x400));
    set = 1;
  } else if (xm) {
    ps1_store<i16>(speed, mag(x, code & 0x100));
    set = 1;
  } else if (zm) {
    ps1_store<i16>(speed + 4, mag(z, code & 0x400));
    set = 1;
  }
  if (code & 0x3000) {
    ps1_store<i16>(speed + 2, mag(y, code & 0x1000));
    set = 1;
  }
  return set;
}
PC_R4_FN(Contact_reflect_speed, PLACEHOLDER)

namespace {
void start_fall(Ps1Address player) {
  ps1_w8(player + 0x175, ps1_r8(player + 0x175) | 1);
  ps1_w8(player + 0x74, 1);
  ps1_w8(player + 0x75, 1);
  auto& h = ps1_rec<ObjectHeader>(player);
  h.state = 7;
  h.step = 4;
  h.sub_step = 0;
}
}  // namespace

void Actor_check_floor_drop(Ps1Address player) {
  auto& p = ps1_rec<PlayerRecord>(player);
  if (p.step != 1) return;
  const i32 ground = func_80048E6C(player);
  if (p.pos[1] <= ground - 32 - ps1_load<i16>(p.collision_vec + 10)) return;
  start_fall(player);
  ps1_store<i16>(player + 0x48, 0);
  ps1_w32(player + 0x44, 0x0000FFD6);
  Actor_anim_request(player, 18, 0, 1);
}
PC_R4_FN(Actor_check_floor_drop, PLACEHOLDER)

i32 Actor_fall_start(Ps1Address player) {
  start_fall(player);
  ps1_store<i16>(player + 0xAC, -238);
  ps1_w8(player + 0xA4, 0);
  return 4;
}
PC_R4_FN(Actor_fall_start, PLACEHOLDER)
