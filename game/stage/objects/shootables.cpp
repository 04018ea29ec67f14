/*
 * Runs a destructible prop through set-up, hits and burst, and sets up an unrelated prop placed
 * from a table. Each frame a mode routine is picked from the overlay's table; the frame routine
 * applies the pending hit, runs the state routine, then submits the contact sphere whose hit word
 * the next frame reads. The hit code and the burst share the state, step and behaviour bits of the
 * record.
 */
#include "game/stage/objects/shootables.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/objects/pickups.h"

namespace {

ShootableRecord& box(Ps1Address r) { return ps1_rec<ShootableRecord>(r); }

// 4096 stands for 1.0 in the GTE's fixed-point matrices.
void identity(i16 (&m)[3][3]) {
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) m[i][j] = i == j ? 4096 : 0;
}

// Every component of the overlay's scale vector becomes its x plus c, and
// the matrix is scaled by it. QUIRK: the vector is never reset, so each
// burst of a stage load starts from where the last one left it.
void swell(Ps1Address r, const stg::Shootable& k, i32 c) {
  GteVectorLong v{};
  v.vx = v.vy = v.vz = c_add(static_cast<i32>(ps1_r32(k.scale)), c);
  for (u32 a = 0; a < 3; ++a) ps1_w32(k.scale + 4 * a, static_cast<u32>(v.vx));
  auto& b = box(r);
  // The matrix goes through a full GteMatrix because the record holds only the nine rotation
  // halfwords, with behaviour and the hit word where the translation would lie.
  GteMatrix m{};
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) m.m[i][j] = b.matrix[i][j];
  // Scaling compounds on the matrix already swollen: with factors 4136 and then 4196, a diagonal
  // of 4096 becomes 4136 and then about 4236.
  ScaleMatrix(&m, &v);
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) b.matrix[i][j] = m.m[i][j];
}

void drop(Ps1Address r, i32 row) { Stage_pickup_drop_row(r, r + 0x38, row); }
void set_flag(const ShootableRecord& b) { func_8001DA8C(static_cast<u32>(static_cast<i32>(b.story_flag))); }

}  // namespace

namespace stg {

i32 Stg_shootable_object_update(Ps1Address r, const Shootable& k) {
  call({k.modes, 1}, box(r).mode, r, "shootable container mode table");
  // Cleared after the mode routine has read it, so one hit is not counted again next frame.
  box(r).hit_word = 0;
  return 0;
}

i32 Stg_shootable_object_init(Ps1Address r, const Shootable& k) {
  auto& b = box(r);
  b.flags |= 6;
  identity(b.matrix);
  b.hit_word = 0;
  func_8002F9C4(r, r + kRecSubtype);
  b.colour = kShootableGrey;
  b.behaviour = kShootableTakesHits | kShootableHasSphere | kShootableResetsColour;
  b.mode = 1;
  b.state = b.step = b.sub_step = 0;
  b.hit_points = b.subtype < 0x10 ? kShootableHitPoints : kShootableHitPointsB;
  b.story_flag = static_cast<i16>(b.flag_source);
  return Stg_shootable_object_frame_update(r, k);
}

i32 Stg_shootable_object_frame_update(Ps1Address r, const Shootable& k) {
  {
    auto& b = box(r);
    // Must precede the hit test, so that a flash set there lasts until the next frame's reset.
    if (b.behaviour & kShootableResetsColour) b.colour = kShootableGrey;
    b.random = c_u16(psyq_rand());
    if (b.behaviour & kShootableTakesHits) Stg_shootable_object_take_hit(r);
  }
  // The state routine runs between the hit and the contact request.
  call({k.states, 1}, box(r).state, r, "shootable container state table");
  auto& b = box(r);
  if (!(b.flags & 1)) return 0;
  if (b.state != 1) func_80051B68(r, 5, -1, 0);
  if (!(b.flags & 1) || !(b.behaviour & kShootableHasSphere)) return 0;
  // The high nibble picks the sphere row: subtype 0x12 uses row 1 and, being at least 0x10,
  // started with 34 hit points.
  const u32 row = b.subtype >> 4;
  ps1_store<i16>(kLocalShootableCentre, b.pos[0]);
  ps1_store<i16>(kLocalShootableCentre + 2, c_s16(b.pos[1] - 128));
  ps1_store<i16>(kLocalShootableCentre + 4, b.pos[2]);
  ps1_store<i16>(kLocalShootableCentre + 6, 0);
  func_800341BC(kLocalShootableCentre, 160, 0, ps1_r32(k.sphere_bits + 4 * row), b.id, r + 0x30,
                ps1_r32(k.values + 4 * row), 0, 0x80);
  return 0;
}

i32 Stg_shootable_object_idle(Ps1Address) { return 0; }

i32 Stg_shootable_object_take_hit(Ps1Address r) {
  auto& b = box(r);
  const u32 damage = b.hit_word & 0xFFFFFF;
  if (damage == 0) return 0;
  if (!(b.hit_word & kShootableAttackers)) {
    func_8001A050(kSoundShootableGlance, r + 0x38);
    return 0;
  }
  // QUIRK: the hit points are a halfword; a damage of 32,768 or more wraps.
  b.hit_points = c_s16(c_sub(b.hit_points, static_cast<i32>(damage)));
  if (b.hit_points < 1) {
    // Further hits are ignored from here, or they would set step back to 0 and restart the burst.
    b.behaviour &= static_cast<u16>(~kShootableTakesHits);
    b.state = 1;
    b.step = 0;
    func_8001A050(kSoundShootableBursts, r + 0x38);
  } else {
    func_8001A050(kSoundShootableHit, r + 0x38);
  }
  b.colour = kShootableFlash;
  return 0;
}

i32 Stg_shootable_object_die(Ps1Address r, const Shootable& k) {
  auto& b = box(r);
  u8& counter = b.spawn[0];
  if (b.step == 0) {
    // Otherwise the frame routine would put the grey back over the fading burst colours.
    b.behaviour &= static_cast<u16>(~kShootableResetsColour);
    b.step = 1;
    counter = 1;
    b.colour = kShootableGrey;
    Contact_clear_carry_links(r);
    if (const Ps1Address s = func_80031618()) {
      auto& e = ps1_rec<EffectSlot>(s);
      e.flags = 5;
      e.kind = 0x80;
      e.subtype = 0x42;
      e.pos_b[0] = b.pos[0];
      e.pos_b[1] = c_s16(b.pos[1] - 128);
      e.pos_b[2] = b.pos[2];
    }
  }
  // Step 0 falls through to here, and its counter of 1 runs out at once, so the burst begins in
  // the same call.
  if (b.step == 1) {
    counter = c_u8(counter - 1);
    if (counter == 0) {
      b.step = 2;
      counter = 2;
      b.colour = kShootableBurstColour;
      swell(r, k, 40);
    }
    return 0;
  }
  if (b.step != 2) return 0;
  // The counter goes 3, 4, 5: two calls darken 0x2E606060 to 0x2E404040 and 0x2E202020, and the
  // third ends the prop.
  counter = c_u8(counter + 1);
  if (counter != 5) {
    b.colour = static_cast<u32>(c_sub(static_cast<i32>(b.colour), 0x202020));
    swell(r, k, c_mul(counter, 20));
    return 0;
  }
  // The subtype, position and flag are still read below, so the free must leave the record's
  // contents intact until this routine returns.
  Pool_defer_classE0_free(r);
  switch (b.subtype & 0x0F) {
    case 1:
      drop(r, 2);
      set_flag(b);
      break;
    case 2:
      set_flag(b);
      drop(r, b.random & 1);
      break;
    default:
      drop(r, b.random & 1);
  }
  return 0;
}

i32 Stg_scaling_object_init(Ps1Address r, const ScalingProp& k) {
  auto& b = box(r);
  b.flags |= 6;
  func_8002F9C4(r, r + kRecSubtype);
  const Ps1Address row = k.positions + 6u * b.subtype;
  // Rows are 6 bytes, so subtype 2 reads its position from byte 12.
  for (u32 a = 0; a < 3; ++a) b.pos[a] = ps1_load<i16>(row + 2 * a);
  b.mode = c_u8(b.mode + 1);
  b.spawn[1] = 100;  // the scale in percent
  b.colour = 0x2C808080;
  identity(b.matrix);
  for (u32 i = 0x30; i < 0x38; ++i) ps1_w8(r + i, 0);
  return 0;
}

}  // namespace stg
