// Stage overlay 0x1A: the main gate's class-0x60 shots and parts. The
// spinning beam that grows out of its owner and stops where the map blocks
// it, its capsule segments, the trail projectile, the hit spheres of thrown
// and homing shots, the velocity and scaled-pose matrices, and the foe parts
// that drop to the floor or fly at the player and come back.
#include <algorithm>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

// Moves the gate's shots and foe parts, whose records hold a position both as i16 and as 16.16 and
// a 3x3 matrix at +0x8C. The beam is placed from its owner's matrix, which also gives the step
// vector that the map search and the hit capsules walk along. Each beam frame grows the length,
// cuts it at the first blocked step, reads last frame's hit words, then places the beam and queues
// new capsules. Foe parts instead run small step machines that signal their owner, and wait for
// it, through bits in the owner's bytes.
inline constexpr Ps1Address kBeamProbe = 0x801330D0;
inline constexpr Ps1Address kPoseScale = 0x80133198;  // GteVectorLong
// Scratch points shared by the capsule and map-search code; each step_point call overwrites one,
// so a value must be used before the next step.
inline constexpr Ps1Address kBeamPointA = kGameLocalsAddr + 0x400;  // 8 bytes: i16 x, y, z
inline constexpr Ps1Address kBeamPointB = kGameLocalsAddr + 0x408;  // 8 bytes

inline constexpr u32 kOwnerId = 0x0C, kStop = 0x0E, kLength = 0x0F, kPitch = 0x0B, kJoint = 0x0D;
inline constexpr u32 kMatrix = 0x8C, kPosCopy = 0xAC, kSize = 0xB2, kColour = 0xB4, kCounter = 0xC0, kHit = 0xC4;
// These offsets belong to different kinds of record. The beam's 64 bytes at kSegments run from
// 0xCC to 0x10B and cover kOwner at 0xF0, so the beam finds its owner by the id byte while foe
// parts read the address.
inline constexpr u32 kSegments = 0xCC, kOwner = 0xF0, kPartSpeed = 0x4C, kDropStep = 0x4E, kPartFlags = 0xBC;
inline constexpr u8 kBeamMaxLength = 64;
inline constexpr u32 kBeamDim = 0x02202020, kBeamLit = 0x02404040;
inline constexpr u32 kPartLit = 0x808080, kPartFading = 0x2E505050, kFadeStep = 0x101010;

ObjectRecord& rec(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
u8 rb(Ps1Address r, u32 o) { return ps1_r8(r + o); }
void wb(Ps1Address r, u32 o, i32 v) { ps1_w8(r + o, c_u8(v)); }
i16 h(Ps1Address a) { return ps1_load<i16>(a); }

void store_matrix(Ps1Address r, const GteMatrix& m) {
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) ps1_store<i16>(r + kMatrix + 6 * i + 2 * j, m.m[i][j]);
}
GteMatrix load_matrix(Ps1Address r) {
  GteMatrix m{};
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) m.m[i][j] = h(r + kMatrix + 6 * i + 2 * j);
  return m;
}
void copy_position(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + kPosCopy + 2 * a, ps1_r16(r + 0x14 + 2 * a));
}
// The i16 position from the 16.16 one.
void round_position(ObjectRecord& o) {
  for (u32 a = 0; a < 3; ++a) o.pos[a] = c_s16(c_sra(o.pos_fx[a], 16));
}
// The point `k` speed steps (speed x 256 in 16.16) from the 16.16 position, as i16.
void step_point(Ps1Address at, const ObjectRecord& o, i32 k) {
  // With a speed of 6016 one step is 6016 x 256 / 65536 = 23.5 units; the fraction is kept until
  // the final shift, so errors do not add up over the steps.
  for (u32 a = 0; a < 3; ++a)
    ps1_store<i16>(at + 2 * a, c_s16(c_sra(c_add(o.pos_fx[a], c_mul(c_mul(o.vel[a], 256), k)), 16)));
}

// A part at its owner's joint, in both position forms.
void at_joint(Ps1Address r, Ps1Address owner) {
  auto& o = rec(r);
  const Ps1Address j = owner + 0x180 + 8 * rb(r, kJoint);
  for (u32 a = 0; a < 3; ++a) {
    o.pos[a] = h(j + 2 * a);
    o.pos_fx[a] = c_sll(o.pos[a], 16);
  }
}
// The part's own flags: bit 0 its state finished, bit 4 follow the joint
// whole, bit 6 follow it at all.
// QUIRK: these are the limb flags at +0xBC that the limb's frame routine
// tests; the record's flags byte keeps only its live and drawn bits.
void part_flags(Ps1Address r, u16 f) { ps1_w16(r + kPartFlags, ps1_r16(r + kPartFlags) | f); }
void move_part(Ps1Address r, Ps1Address owner) {
  Position_add_rotated_offset(r + 0x14, r + 0x1C, h(owner + 0x56), c_mul(h(r + kPartSpeed), 16), 0, 0);
}

}  // namespace

// ---- The beam ----

i32 St1a_register_motion_segments(Ps1Address r) {
  const auto& o = rec(r);
  // Each full group of 8 steps gets one capsule and the rest gets a shorter one. A length of 20
  // gives steps 6 to 1, 14 to 9, and 20 to 16.
  const u32 n = rb(r, kLength), groups = n / 8;
  const auto capsule = [&](i32 from, i32 to, u32 word) {
    step_point(kBeamPointA, o, from);
    step_point(kBeamPointB, o, to);
    Nearobj_append_pair(kBeamPointA, 72, kBeamPointB, 72, 0x0200, 0xA000, o.id, r + kSegments + 4 * word, 0x9000030,
                        0, 128);
  };
  for (u32 i = 0; i < groups; ++i) {
    capsule(static_cast<i32>(8 * i + 6), static_cast<i32>(8 * i + 1), i);
    // QUIRK: the capsule's word is at +4i while the clear takes 8 bytes at +8i.
    ps1_w32(r + kSegments + 8 * i, 0);
    ps1_w32(r + kSegments + 8 * i + 4, 0);
  }
  if (n % 8 != 0 && groups < 8) capsule(static_cast<i32>(8 * groups + n % 8), static_cast<i32>(8 * groups), groups);
  return 0;
}
PC_R4_OVL(st1a, St1a_register_motion_segments, 0x80121418)

i32 MainGate_place_along_owner_matrix(Ps1Address r) {
  auto& o = rec(r);
  const Ps1Address owner = func_80036294(rb(r, kOwnerId));
  // With 4096 to a full turn, the roll moves a sixteenth of a turn per frame and repeats every 16
  // frames; 1024 is a quarter turn.
  const GteVectorShort angles{1024, 0, c_s16(static_cast<i32>((u32{frame_counter()} * 256) & 0xF00)), 0};
  GteMatrix m{};
  RotMatrixYXZ(&angles, &m);
  const GteVectorLong unit{4096, 4096, 4096, 0};
  ScaleMatrix(&m, &unit);
  const GteMatrix om = load_matrix(owner);
  MulMatrix2(&om, &m);
  const GteVectorShort ahead{0, 0, -4096, 0};
  GteVectorLong d{};
  ApplyMatrix(&m, &ahead, &d);
  const i32 dv[3] = {d.vx, d.vy, d.vz};
  const auto& ow = rec(owner);
  // An axis with d = 256 starts 15 units from the owner and gets a speed of 47 x 256 / 2 = 6016.
  // The logical shift is harmless for negative values, since the cut to 16 bits drops the bit it
  // gets wrong.
  for (u32 a = 0; a < 3; ++a) {
    // QUIRK: 15 d is kept to 16 bits, as the console's halfword product did.
    o.pos_fx[a] = c_add(c_sll(ow.pos[a], 16), c_mul(c_s16(c_mul(15, dv[a])), 256));
    o.vel[a] = c_s16(static_cast<i32>(c_srl(static_cast<u32>(c_mul(47, dv[a])), 1)));
  }
  round_position(o);
  copy_position(r);
  // The previous position is set equal to the new one, so the record shows no movement between
  // frames although the owner may have moved.
  for (u32 a = 0; a < 3; ++a) {
    o.prev_pos[a] = o.pos[a];
    o.prev_pos_fx[a] = o.pos_fx[a];
  }
  // The stretch must come after d is taken, or the length would change the direction vector. In z,
  // length 64 gives 4096, which is full scale, and length 8 gives an eighth.
  const GteVectorLong shape{5120, 5120, rb(r, kLength) * 64, 0};
  ScaleMatrix(&m, &shape);
  store_matrix(r, m);
  return 0;
}
PC_R4_OVL(st1a, MainGate_place_along_owner_matrix, 0x80121164)

i32 MainGate_mover_find_blocked_step(Ps1Address r) {
  const auto& o = rec(r);
  const u32 n = rb(r, kLength);
  // Tests one step at a time from the beam's start, using the position and speed of the last
  // placement, so the beam must have been placed before.
  for (u32 i = 1; i <= n; ++i) {
    step_point(kBeamPointA, o, static_cast<i32>(i - 1));
    step_point(kBeamPointB, o, static_cast<i32>(i));
    if (func_80049C54(kBeamPointB, kBeamPointA, o.collision_vec, o.id) == 0) continue;
    // The effect goes to point A, the last point before the blocked step. If no record is free the
    // beam is still cut.
    if (const Ps1Address s = func_80031618()) {
      auto& e = ps1_rec<ObjectHeader>(s);
      e.flags = 1;
      e.kind = 0x1E;
      e.subtype = 1;
      for (u32 a = 0; a < 3; ++a) ps1_w16(s + 0x1C + 2 * a, ps1_r16(kBeamPointA + 2 * a));
    }
    return static_cast<i32>(i);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_mover_find_blocked_step, 0x80121710)

i32 MainGate_any_cc_slot_tag_length_set(Ps1Address r) {
  // Only whole groups are looked at, so a beam shorter than 8 steps counts as not set.
  for (u32 i = 0; i < rb(r, kLength) / 8u; ++i)
    if (ps1_r8(r + kSegments + 8 * i + 3) != 0) return 1;
  return 0;
}
PC_R4_OVL(st1a, MainGate_any_cc_slot_tag_length_set, 0x801218D0)

i32 MainGate_init_owner_aimed_mover(Ps1Address r) {
  auto& o = rec(r);
  o.flags = c_u8(o.flags | 0x46);
  o.mode = 1;
  // The length must be 0 before the placement, which reads it for the z scale. The capsule call
  // below then queues nothing.
  wb(r, kLength, 0);
  MainGate_place_along_owner_matrix(r);
  ps1_w32(r + kColour, kBeamDim);
  func_8002F9C4(r, 0);
  for (u32 i = 0; i < 64; i += 4) ps1_w32(r + kSegments + i, 0);
  o.collision_vec = kBeamProbe;
  St1a_register_motion_segments(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_owner_aimed_mover, 0x80121028)

i32 MainGate_step_owner_aimed_mover(Ps1Address r) {
  // Growth is tried every frame, even against a wall: a beam cut at 20 grows to 28 and is cut to
  // 20 again, so it lengthens by itself when the way clears. From 0 the limit takes eight frames.
  wb(r, kLength, std::min<i32>(rb(r, kLength) + 8, kBeamMaxLength));
  if (rb(r, kStop) != 0) {
    func_800318D8(r);
    return 0;
  }
  if (const i32 blocked = MainGate_mover_find_blocked_step(r)) wb(r, kLength, blocked);
  // The hit words must be read before the capsules are queued again, because that call clears
  // them.
  ps1_w32(r + kColour, MainGate_any_cc_slot_tag_length_set(r) ? kBeamLit : kBeamDim);
  MainGate_place_along_owner_matrix(r);
  St1a_register_motion_segments(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_owner_aimed_mover, 0x801210B8)

// ---- Hit spheres ----

i32 MainGate_queue_scaled_motion_near_object(Ps1Address r) {
  func_800341BC(r + 0x14, 64, 0, 0xA000, rec(r).id, r + kHit, 0x04000040, 0, 128);
  ps1_w32(r + kHit, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_queue_scaled_motion_near_object, 0x80122000)

void MainGate_queue_homing_trail_near_object(Ps1Address r) {
  const u32 value = game_block().mode < 2 ? 0x040A0040u : 0x040A0060u;
  // The radius is half the size that MainGate_set_matrix_from_velocity uses as scale, so the
  // sphere follows the drawn size.
  func_800341BC(r + 0x14, h(r + kSize) / 2, 0, 0xA000, rec(r).id, r + kHit, value, 0, 128);
  ps1_w32(r + kHit, 0);
}
PC_R4_OVL(st1a, MainGate_queue_homing_trail_near_object, 0x80122BC8)

// ---- The trail projectile ----

i32 MainGate_step_velocity_trail_until_probe(Ps1Address r) {
  auto& o = rec(r);
  // Tested at the old position, before the move; a shot that ends here leaves no further trail.
  if (func_80048EA4(r + 0x14, 0, 0, 0xFFFF) < -17) {
    func_800318D8(r);
    return 0;
  }
  for (u32 a = 0; a < 3; ++a) {
    o.prev_pos[a] = o.pos[a];
    o.prev_pos_fx[a] = o.pos_fx[a];
    // Speed is in sixteenths of a unit per frame: 160 x 4096 is 10 units in 16.16.
    o.pos_fx[a] = c_add(o.pos_fx[a], c_mul(o.vel[a], 4096));
  }
  round_position(o);
  copy_position(r);
  if (const Ps1Address s = func_80031618()) {
    auto& e = ps1_rec<ObjectHeader>(s);
    e.flags = 5;
    e.kind = 0x1D;
    e.subtype = 2;
    e.spawn[1] = 0;
    e.spawn[2] = o.subtype != 2 ? 1 : 0;
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(s + 0x38 + 2 * a, o.pos[a]);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_velocity_trail_until_probe, 0x801220D0)

// ---- Matrices ----

void MainGate_set_matrix_from_velocity(Ps1Address r) {
  const auto& o = rec(r);
  // The yaw is the direction of travel in x and z plus half a turn. Vertical speed plays no part;
  // the pitch comes from its own byte, where 32 is a full turn.
  const GteVectorShort angles{c_s16(rb(r, kPitch) * 128), c_s16(c_add(ratan2(o.vel[0], o.vel[2]), 2048)), 0, 0};
  GteMatrix m{};
  RotMatrixYXZ(&angles, &m);
  const i32 s = h(r + kSize);
  const GteVectorLong by{s, s, s, 0};
  ScaleMatrix(&m, &by);
  store_matrix(r, m);
}
PC_R4_OVL(st1a, MainGate_set_matrix_from_velocity, 0x80122CC8)

i32 MainGate_update_scaled_actor_pose(Ps1Address r) {
  auto& o = rec(r);
  if (o.mode == 0) {
    o.flags = c_u8(o.flags | 0x06);
    // The kind is 0x31 only for the duration of the next call and is 0x35 from then on.
    o.kind = 0x31;
    func_8002F9C4(r, r + kRecSubtype);
    o.kind = 0x35;
    copy_position(r);
    o.mode = 1;
    ps1_w32(r + kColour, kPartLit);
    o.collision_vec = 0;
  }
  // Here the i16 position is the master and the 16.16 one is rebuilt each frame, so a change made
  // only to the latter is lost.
  for (u32 a = 0; a < 3; ++a) o.pos_fx[a] = c_sll(o.pos[a], 16);
  const GteVectorShort angles{o.angle[0], o.angle[1], o.angle[2], 0};
  GteMatrix m{};
  RotMatrixYXZ(&angles, &m);
  const GteVectorLong scale = ps1_load<GteVectorLong>(kPoseScale);
  ScaleMatrix(&m, &scale);
  store_matrix(r, m);
  copy_position(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_update_scaled_actor_pose, 0x80123F24)

// ---- Foe parts ----

i32 MainGate_step_foe_part_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_foe_part_idle, 0x8012369C)

i32 MainGate_step_foe_part_drop_and_return(Ps1Address r) {
  auto& o = rec(r);
  const Ps1Address owner = ps1_r32(r + kOwner);
  const auto lift = [&](i32 dy) {
    o.pos[1] = c_s16(o.pos[1] + dy);
    o.pos_fx[1] = c_add(o.pos_fx[1], c_sll(dy, 16));
  };
  i16& counter = ps1_rec<i16>(r + kCounter);
  i16& drop = ps1_rec<i16>(r + kDropStep);
  if (o.step == 0) {
    o.step = 1;
    counter = 8;
    // One eighth of the way, rounded towards zero: a difference of 232 gives (232 - 32) / 8 = 25
    // per frame, 200 in all. The same value is kept for the way back.
    drop = c_s16((rec(owner).pos[1] - func_80048E6C(owner) - 32) / 8);
  }
  if (o.step == 1) {
    if (counter > 0) {
      lift(-drop);
      --counter;
    } else if (rb(owner, 0x0F) & 0x80) {
      o.step = 2;
      counter = 8;
    }
  } else if (o.step == 2) {
    if (counter > 0) {
      lift(drop);
      --counter;
    } else {
      // The owner may have moved in the meantime, so undoing the eight steps need not end at the
      // joint; the height is taken from the joint itself.
      o.pos[1] = h(owner + 0x182 + 8 * rb(r, kJoint));
      part_flags(r, 0x11);
      wb(owner, 0x0F, rb(owner, 0x0F) | 0x10);
    }
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_foe_part_drop_and_return, 0x80123A64)

i32 MainGate_move_and_reattach_foe_part(Ps1Address r) {
  auto& o = rec(r);
  const Ps1Address owner = ps1_r32(r + kOwner);
  i16& counter = ps1_rec<i16>(r + kCounter);
  u32& colour = ps1_rec<u32>(r + kColour);
  switch (o.step) {
    case 0:
      colour = kPartLit;
      ps1_store<i16>(r + kPartSpeed, 96);
      o.step = 1;
      // The flight time is fixed at launch from the distance to the player. A distance of 1120
      // gives 10, hence 11 moves here, as the count must fall below 0, and five more while fading.
      counter = c_s16(Math_horizontal_distance(owner + 0x14, kPlayerRecordAddr + 0x14) / 112);
      func_8001A050(474, r + 0x14);
      [[fallthrough]];
    case 1:
      move_part(r, owner);
      if (--counter < 0) {
        o.step = 2;
        counter = 4;
        colour = kPartFading;
      }
      break;
    case 2:
      move_part(r, owner);
      // Count 4 gives five passes, and five steps of 0x10 take each colour byte from 0x50 to 0.
      colour -= kFadeStep;
      if (--counter < 0) {
        o.step = 3;
        o.flags = c_u8(o.flags & ~2);
        // The owner counts the parts that have finished their flight; the part then stays put
        // until the owner sets bit 4 of its byte 0x0E.
        wb(owner, 0x0C, rb(owner, 0x0C) + 1);
        func_8001A050(475, r + 0x14);
      }
      break;
    case 3:
      if (rb(owner, 0x0E) & 4) {
        o.flags = c_u8(o.flags | 2);
        o.step = 4;
        at_joint(r, owner);
        part_flags(r, 0x40);
        counter = 4;
      }
      break;
    case 4:
      // The fade runs backwards in five steps while the part is held on its joint, then the colour
      // jumps to the full value. Step 4 is not left here.
      colour += kFadeStep;
      at_joint(r, owner);
      if (--counter < 0) {
        colour = kPartLit;
        wb(owner, 0x0F, rb(owner, 0x0F) | 0x10);
        part_flags(r, 0x11);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_move_and_reattach_foe_part, 0x80123C00)

}  // namespace st1a
