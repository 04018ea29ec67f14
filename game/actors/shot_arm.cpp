/*
 * Runs two arm weapons as shot records: a drill held at the arm's end, and a blade that can throw
 * a flying copy and a flash. Steps place the record from the player's joints or its own motion and
 * queue sphere pairs, whose hit words are read on a later step. Blade records pass through one
 * routine table twice: the effect type picks a dispatcher, then the mode picks a routine from that
 * type's block. Helpers exchange points and steps through fixed scratch addresses, so these are
 * filled just before use.
 */
#include "game/actors/shot_arm.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/actors/shot_aim.h"
#include "game/stage/framework/binding.h"

// Points handed to the sphere queue by address (see kGameLocalsAddr).
inline constexpr Ps1Address kLocalArmPointA = kGameLocalsAddr + 0x3A0;  // 8 bytes
inline constexpr Ps1Address kLocalArmPointB = kGameLocalsAddr + 0x3A8;  // 8 bytes
// Shared by the drill's angles and the blade's forward steps, so a value here lasts only until the
// next user writes it.
inline constexpr Ps1Address kLocalArmStep = kGameLocalsAddr + 0x3B0;    // 8 bytes: a step or angles

namespace {

// Offsets into PlayerRecord: joint positions are 8 bytes apart from 0x3A8, so joint 3 is at 0x3A8
// + 24 = 0x3C0.
constexpr u32 kJoint0 = 0x3A8, kJoint3 = 0x3C0, kJoint4 = 0x3C8;
// Joint matrices are 32 bytes apart from 0x1C8, so joint 3 is at 0x1C8 + 96 = 0x228.
constexpr u32 kJoint3Matrix = 0x228, kJoint4Matrix = 0x248;
constexpr u32 kSphereSweep = 0x200, kClassPlayerShot = 0x4000;

ShotRecord& shot(Ps1Address r) { return ps1_rec<ShotRecord>(r); }
i16 h16(Ps1Address a) { return ps1_load<i16>(a); }
void put16(Ps1Address a, i32 v) { ps1_store<i16>(a, c_s16(v)); }
void clear(Ps1Address a, u32 n) { std::memset(ps1_ptr<u8>(a), 0, n); }

// Joint 4 + 5 x (joint 4 - joint 3): four arm segments beyond the muzzle.
void drill_tip(Ps1Address to, Ps1Address owner) {
  // With joint 3 at 100 and joint 4 at 110 on an axis, the tip is 550 - 400 = 150, four more
  // lengths of 10.
  for (u32 a = 0; a < 3; ++a)
    put16(to + 2 * a, c_sub(c_mul(5, h16(owner + kJoint4 + 2 * a)), c_mul(4, h16(owner + kJoint3 + 2 * a))));
}

Ps1Address owner_of(Ps1Address r) { return func_80036294(shot(r).owner); }

i32 blade_level() { return ps1_load<i8>(kPlayerRecordAddr + kPlayerWeaponSlots + 8 * kBladeWeapon); }
// Reads the table row for the blade's current level: level 2 with a stride of 8 reads the word at
// table + 16. The level is fetched on each call, so it is not fixed when the blade starts.
i32 by_level(Ps1Address table, u32 stride = 4) {
  return ps1_load<i32>(static_cast<Ps1Address>(c_add(static_cast<i32>(table), c_mul(blade_level(), static_cast<i32>(stride)))));
}

// Flash and flying blade share the take: a shot record of the blade's kind,
// owned by the blade.
Ps1Address spawn_child(Ps1Address blade, u8 type) {
  // The mode is not written here, so the child depends on the pool handing it over as 0 to reach
  // its initializer. Its owner is the blade's id, not the player's.
  const Ps1Address r = Pool_take_child_effect_slot();
  if (r == 0) return 0;
  ShotRecord& c = shot(r);
  c.flags = 1;
  c.subtype = type;
  c.kind = shot(blade).kind;
  c.owner = shot(blade).id;
  return r;
}

}  // namespace

// Overlay 04: the arm drill.

i32 shl_04::Shl04_initialize_follow(Ps1Address drill) {
  shot_release_marker(drill);
  ShotRecord& d = shot(drill);
  d.mode = c_u8(d.mode + 1);
  d.count_0b = 0;
  // Works out the tip for itself, so the first sphere pair does not depend on the record's
  // position being set.
  Shl04_register_follow_collision(drill);
  func_8001A050(kDrillStartSound, drill + 0x14);
  return 0;
}
PC_R4_OVL(shl_04, Shl04_initialize_follow, PLACEHOLDER)

i32 shl_04::Shl04_update_follow(Ps1Address drill) {
  const Ps1Address owner = owner_of(drill);
  drill_tip(drill + 0x14, owner);
  // Acts on the spheres queued by the previous step, so it has to run before the register call
  // below clears the hit word.
  if (Contact_probe_and_damage(drill, 128) != 0) Sound_queue_command(kDrillHitSound, 0, 0);
  const PlayerRecord& o = ps1_rec<PlayerRecord>(owner);
  // Changing the special weapon drops the drill at once, without the end sound and without
  // spending energy.
  if (o.special_weapon != kDrillWeapon) {
    shot_free(drill);
    return 0;
  }
  // The energy test comes first and spends as it tests, so a frame that ends on the clip or the
  // action has still paid for itself.
  const bool ended = !shot_held_energy_left(owner, kDrillWeapon) ||
                     o.upper_word[0] > ps1_r8(kWeaponActionRows + 12 * kDrillWeapon + kWeaponEndKey) ||
                     o.weapon_action == 0;
  if (ended) {
    func_8001A050(kDrillEndSound, drill + 0x14);
    shot_free(drill);
    return 0;
  }
  ShotRecord& d = shot(drill);
  put16(kLocalArmStep, 0);
  // Eight steps make a turn. The count runs down from 0 to 255, and 255 x 512 masked is 3584, one
  // step of 512 back; 256 is a multiple of 8, so the byte wrap does not show.
  put16(kLocalArmStep + 2, c_mul(d.count_0b, 512) & 0xE00);
  put16(kLocalArmStep + 4, 0);
  // This moves the player's joint 4, which the register call then uses as the start of the sphere
  // pair, so the order matters.
  Shl04_update_follow_matrix(owner, kLocalArmStep);
  d.count_0b = c_u8(d.count_0b - 1);
  Shl04_register_follow_collision(drill);
  return 0;
}
PC_R4_OVL(shl_04, Shl04_update_follow, PLACEHOLDER)

i32 shl_04::Shl04_register_follow_collision(Ps1Address drill) {
  const Ps1Address owner = owner_of(drill);
  drill_tip(kLocalArmPointA, owner);
  const u32 value = static_cast<u32>(Weapon_get_slot_hit_value(owner, kDrillWeapon)) | 0x88000000u;
  // The pair runs from joint 4 with radius 20 to the tip with radius 8, narrowing along the drill.
  Nearobj_append_pair(owner + kJoint4, 20, kLocalArmPointA, 8, kSphereSweep, kClassPlayerShot, shot(drill).id,
                      drill + 0xC4, value, 0, 0x80);
  // The hit word was read by the probe earlier in the step; the pass refills it.
  clear(drill + 0xC4, 8);
  return 0;
}
PC_R4_OVL(shl_04, Shl04_register_follow_collision, PLACEHOLDER)

i32 shl_04::Shl04_follow_contact_nop(Ps1Address) { return 0; }
PC_R4_OVL(shl_04, Shl04_follow_contact_nop, PLACEHOLDER)

void shl_04::Shl04_update_follow_matrix(Ps1Address player, Ps1Address angles) {
  // A copy, so joint 3's own matrix stays as the pose left it.
  GteMatrix m = ps1_rec<GteMatrix>(player + kJoint3Matrix);
  const Ps1Address part = ps1_r32(kDrillPartWord);
  const GteVectorShort offset{h16(part + 0x20), h16(part + 0x22), h16(part + 0x24), 0};
  GteVectorLong t;
  // The offset is turned by the arm alone, before the spin is multiplied in; otherwise the drill
  // would circle the joint instead of spinning in place.
  ApplyMatrix(&m, &offset, &t);
  GteMatrix turn;
  RotMatrix(&ps1_rec<GteVectorShort>(angles), &turn);
  MulMatrix(&m, &turn);
  const i32 tv[3] = {t.vx, t.vy, t.vz};
  for (u32 a = 0; a < 3; ++a) {
    // The same point goes to the matrix translation and to joint 4's position, which keeps the
    // drawn part and the collision start together.
    const i32 at = c_add(h16(player + kJoint3 + 2 * a), tv[a]);
    m.t[a] = at;
    put16(player + kJoint4 + 2 * a, at);
  }
  ps1_rec<GteMatrix>(player + kJoint4Matrix) = m;
}
PC_R4_OVL(shl_04, Shl04_update_follow_matrix, PLACEHOLDER)

// Overlay 09: the arm blade.

i32 shl_09::Shl09_dispatch_effect(Ps1Address record) {
  // Bit 7 is dropped and the plain type stored back before it is used as an index.
  const u8 type = c_u8(shot(record).subtype & 0x7F);
  shot(record).subtype = type;
  // MENDED: the type indexed the overlay's ten routines unchecked.
  if (type >= kBladeRoutines)
    ps1_fatal("arm blade routines: effect type %u outside the table's %u entries", type, kBladeRoutines);
  return stg::call({kBladeRoutineTable, 0}, type, record, "arm blade routines");
}
PC_R4_OVL(shl_09, Shl09_dispatch_effect, 0x800D8804)

i32 shl_09::Shl09_dispatch_attached_state(Ps1Address record) {
  // Modes 0 and 1 reach entries 3 and 4. The blocks of the three types lie end to end, so an extra
  // mode here would run into the flying block at 5.
  return stg::call({kBladeRoutineTable, 0}, shot(record).mode + 3u, record, "arm blade routines");
}
PC_R4_OVL(shl_09, Shl09_dispatch_attached_state, PLACEHOLDER)

i32 shl_09::Shl09_dispatch_flying_state(Ps1Address record) {
  // Modes 0, 1 and 2 reach entries 5, 6 and 7: start, flight and fade.
  return stg::call({kBladeRoutineTable, 0}, shot(record).mode + 5u, record, "arm blade routines");
}
PC_R4_OVL(shl_09, Shl09_dispatch_flying_state, PLACEHOLDER)

i32 shl_09::Shl09_dispatch_transient_state(Ps1Address record) {
  // Modes 0 and 1 reach entries 8 and 9.
  return stg::call({kBladeRoutineTable, 0}, shot(record).mode + 8u, record, "arm blade routines");
}
PC_R4_OVL(shl_09, Shl09_dispatch_transient_state, PLACEHOLDER)

i32 shl_09::Shl09_initialize_attached_effect(Ps1Address blade) {
  ShotRecord& b = shot(blade);
  b.probe = kBladeProbe;
  b.flags |= 6;
  shot_release_marker(blade);
  b.enable |= 0x20;
  // The blade has two hit areas: +0xBC for the pair along the blade and +0xC4 for the span ahead
  // of the player.
  clear(blade + 0xBC, 8);
  clear(blade + 0xC4, 8);
  // The position comes first, because both the saved previous position and the matrix step's
  // sphere pair are taken from it.
  Shl09_copy_attachment_position(blade);
  shot_save_previous(blade);
  ps1_w32(blade + 0xB4, 0x2808080);
  func_8002F9C4(blade, blade + 0x03);
  Shl09_update_attachment_matrix(blade);
  func_8001A050(kBladeSound, blade + 0x14);
  b.mode = 1;
  b.count_0e = 0;
  b.count_0f = kBladeFrames;
  return 0;
}
PC_R4_OVL(shl_09, Shl09_initialize_attached_effect, PLACEHOLDER)

i32 shl_09::Shl09_update_attached_effect(Ps1Address blade) {
  ShotRecord& b = shot(blade);
  const u8 left = c_u8(b.count_0f - 1);
  b.count_0f = left;
  if (left == 0) {
    shot_free(blade);
    return 0;
  }
  // The children start on one frame of the swing. The flying one needs a non-zero third level byte
  // in the weapon slot; the flash does not. A failed take is ignored and the swing goes on.
  if (left == 9) {
    if (ps1_r8(kPlayerRecordAddr + kPlayerWeaponSlots + 8 * kBladeWeapon + 2) != 0) Shl09_spawn_flying_child(blade);
    Shl09_spawn_forward_effect(blade);
  }
  // Saved before the new position is copied, or the previous and current positions would be the
  // same.
  shot_save_previous(blade);
  Shl09_copy_attachment_position(blade);
  Shl09_update_attachment_matrix(blade);
  // The span ahead is queued on three frames, with 10, 9 and 8 left, around the one that starts
  // the children.
  if (left >= 8 && left <= 10) Shl09_register_forward_span(blade);
  return 0;
}
PC_R4_OVL(shl_09, Shl09_update_attached_effect, PLACEHOLDER)

i32 shl_09::Shl09_initialize_flying_effect(Ps1Address record) {
  ShotRecord& f = shot(record);
  f.probe = kBladeProbe;
  f.flags |= 6;
  f.enable |= 0x20;
  clear(record + 0xC4, 8);
  // Pitch and yaw are taken once at launch, so later turns of the player do not bend the flight.
  // The roll of 0x680 is about 146 degrees at 4096 to a turn.
  f.angle[0] = c_s16(Camera_get_shot_pitch());
  f.angle[1] = ps1_rec<PlayerRecord>(kPlayerRecordAddr).angle[1];
  f.angle[2] = 0x680;
  GteMatrix& m = ps1_rec<GteMatrix>(record + kShotMatrix);
  RotMatrixYXZ(&ps1_rec<GteVectorShort>(record + 0x54), &m);
  shot_scale(m, 0x200, 0x200, 0x200);
  // The velocity is 50 units a frame in 8.8, the same 50 that divides the range into frames below;
  // change them together.
  Shl09_calculate_forward_step(record + 0x44, 50);
  const Ps1Address joint4 = kPlayerRecordAddr + kJoint4;
  // Current, previous and drawn positions all start at joint 4, so the first sphere pair covers no
  // stale path.
  for (Ps1Address to : {record + 0x14, record + 0x2C, record + 0xAC}) std::memcpy(ps1_ptr<u8>(to), ps1_ptr<u8>(joint4), 8);
  for (u32 a = 0; a < 3; ++a) {
    f.pos_fx[a] = c_sll(f.pos[a], 16);
    f.prev_pos_fx[a] = f.pos_fx[a];
  }
  ps1_w32(record + 0xB4, 0x2808080);
  func_8002F9C4(record, record + 0x03);
  Shl09_register_flying_collision(record);
  f.count_0e = 4;
  f.mode = 1;
  // QUIRK: a range below 50 leaves 0 frames, which the first step wraps to 255.
  f.count_0f = c_u8(c_div(Weapon_get_slot_range(kPlayerRecordAddr, kBladeWeapon), 50));
  return 0;
}
PC_R4_OVL(shl_09, Shl09_initialize_flying_effect, PLACEHOLDER)

i32 shl_09::Shl09_update_flying_effect(Ps1Address record) {
  ShotRecord& f = shot(record);
  // Counting down before moving, a range of 600 gives 12 frames, of which 11 move and the twelfth
  // starts the fade.
  f.count_0f = c_u8(f.count_0f - 1);
  if (f.count_0f == 0 || Contact_probe_and_damage(record, 0) != 0) {
    // The fade begins on the next step; returning here means no move and no new sphere pair, so
    // the blade stops where it is.
    f.mode = 2;
    return 0;
  }
  shot_save_previous(record);
  shot_move(record);
  for (u32 a = 0; a < 3; ++a) f.model_pos[a] = f.pos[a];
  Shl09_register_flying_collision(record);
  return 0;
}
PC_R4_OVL(shl_09, Shl09_update_flying_effect, PLACEHOLDER)

i32 shl_09::Shl09_fade_flying_effect(Ps1Address record) {
  ShotRecord& f = shot(record);
  const u32 grey = f.count_0e;
  // Grey 4 gives 0x80 in each channel, the colour used in flight; the next steps give 0x60, 0x40
  // and 0x20.
  ps1_w32(record + 0xB4, grey << 5 | grey << 13 | grey << 21 | 0x2000000u);
  GteMatrix& m = ps1_rec<GteMatrix>(record + kShotMatrix);
  // Rebuilt from the stored angles each time, since scaling the old matrix again would multiply
  // the scales together.
  RotMatrixYXZ(&ps1_rec<GteVectorShort>(record + 0x54), &m);
  // The z scale shrinks with the count: (4 + 16) x 16 = 320 on the first step, then 304, 288 and
  // 272.
  shot_scale(m, 0x200, 0x200, static_cast<i32>((grey + 16) * 16));
  f.count_0e = c_u8(grey - 1);
  if (f.count_0e == 0) shot_free(record);
  return 0;
}
PC_R4_OVL(shl_09, Shl09_fade_flying_effect, PLACEHOLDER)

i32 shl_09::Shl09_initialize_transient_effect(Ps1Address record) {
  ShotRecord& f = shot(record);
  f.flags |= 0x22;
  f.mode = 1;
  ps1_w8(record + 0x0D, 0);  // the animation frame
  // From +0x88 the record holds a BillboardSprite: texture page in the low half of this word,
  // palette in the high half. Its position at +0x90 was written by the spawner and is left alone.
  ps1_w32(record + 0x88, 0x3D48002C);
  ps1_w32(record + 0x8C, 0x2E808080);
  ps1_w8(record + 0x96, ps1_r8(kBladeFlashCells));
  ps1_w8(record + 0x97, ps1_r8(kBladeFlashCells + 1));
  // Half size 96 in the low half and angle 11 of 64 in the high half; the angle counts because
  // flags bit 5 was set above.
  ps1_w32(record + 0x98, 0x000B0060);
  return 0;
}
PC_R4_OVL(shl_09, Shl09_initialize_transient_effect, PLACEHOLDER)

i32 shl_09::Shl09_update_transient_effect(Ps1Address record) {
  const u8 n = c_u8(ps1_r8(record + 0x0D) + 1);
  ps1_w8(record + 0x0D, n);
  // QUIRK: the seventh pair lies in the routine table that follows the six:
  // the last frame shows the low bytes of its first entry.
  ps1_w8(record + 0x96, ps1_r8(kBladeFlashCells + 2u * n));
  ps1_w8(record + 0x97, ps1_r8(kBladeFlashCells + 2u * n + 1));
  // The frame number starts at 0 and rises by one a step, so the sixth step frees the record.
  if (n > 5) shot_free(record);
  return 0;
}
PC_R4_OVL(shl_09, Shl09_update_transient_effect, PLACEHOLDER)

void shl_09::Shl09_update_attachment_matrix(Ps1Address blade) {
  GteMatrix m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 0x1000;
  shot_scale(m, 0x1000, 0x1000, 0x1000);
  // The product lands in the second matrix, so the identity in m becomes joint 4's rotation.
  MulMatrix2(&ps1_rec<GteMatrix>(kPlayerRecordAddr + kJoint4Matrix), &m);
  const GteVectorShort up{0, 4096, 0, 0};
  GteVectorLong v;
  ApplyMatrix(&m, &up, &v);
  const i32 vv[3] = {v.vx, v.vy, v.vz};
  const i32 length = by_level(kBladeLengths);
  for (u32 a = 0; a < 3; ++a) {
    // A unit axis of 4096 gives 4096 x 5 x 256, which is 80.0 in 16.16, so a table length of 2
    // puts the tip 160 units from the joint.
    const i32 along = c_mul(c_mul(c_s16(c_mul(vv[a], 5)), 256), length);
    put16(kLocalArmPointA + 2 * a, c_sra(c_add(c_sll(h16(kPlayerRecordAddr + kJoint4 + 2 * a), 16), along), 16));
  }
  const i32 s0 = by_level(kBladeStretch, 8), s1 = by_level(kBladeStretch + 4, 8);
  // Added to 0x1000, so a table value of 0 keeps the model's size. It follows the tip calculation,
  // which needs the unscaled axis.
  shot_scale(m, c_add(s1, 0x1000), c_add(s0, 0x1000), c_add(s1, 0x1000));
  ps1_rec<GteMatrix>(blade + 0x8C) = m;
  const i32 r = by_level(kBladeRadii);
  const u32 value = static_cast<u32>(Weapon_get_slot_hit_value(kPlayerRecordAddr, kBladeWeapon)) | 0x28000000u;
  // The second end is the record's own position, so the joint must have been copied there before
  // this call.
  Nearobj_append_pair(kLocalArmPointA, r, blade + 0x14, r, kSphereSweep, kClassPlayerShot, shot(blade).id, blade + 0xBC,
                      value, 0, 0x80);
  clear(blade + 0xBC, 8);
}
PC_R4_OVL(shl_09, Shl09_update_attachment_matrix, PLACEHOLDER)

void shl_09::Shl09_register_forward_span(Ps1Address record) {
  Shl09_calculate_forward_step(kLocalArmStep, 60);
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  for (u32 a = 0; a < 3; ++a) {
    const i32 s = h16(kLocalArmStep + 2 * a);
    // 0x500000 is 80.0 in 16.16; taking it from y raises the span 80 units, since y grows
    // downward.
    const i32 lower = a == 1 ? 0x500000 : 0;
    // Facing level, a step of 60 has length 15360; times 512 that is 120 units in 16.16, and times
    // 256 it is 60, so the span covers 60 to 120 units ahead.
    put16(kLocalArmPointA + 2 * a, c_sra(c_sub(c_add(p.pos_fx[a], c_mul(s, 512)), lower), 16));
    put16(kLocalArmPointB + 2 * a, c_sra(c_sub(c_add(p.pos_fx[a], c_mul(s, 256)), lower), 16));
  }
  const i32 r = by_level(kBladeSpanRadii);
  const u32 value = static_cast<u32>(Weapon_get_slot_hit_value(kPlayerRecordAddr, kBladeWeapon)) | 0x28000000u;
  Nearobj_append_pair(kLocalArmPointA, r, kLocalArmPointB, r, kSphereSweep, kClassPlayerShot, shot(record).id,
                      record + 0xC4, value, 0, 0x80);
  clear(record + 0xC4, 8);
}
PC_R4_OVL(shl_09, Shl09_register_forward_span, PLACEHOLDER)

void shl_09::Shl09_register_flying_collision(Ps1Address record) {
  // The hit value comes from a table by blade level, not from the weapon slot as for the attached
  // blade.
  const u32 value = static_cast<u32>(by_level(kBladeFlyingValues)) | 0x08000000u;
  // The pair joins the current and previous positions, so the 50 units crossed in a frame are
  // covered as well as the end point.
  Nearobj_append_pair(record + 0x14, 8, record + 0x2C, 92, kSphereSweep, kClassPlayerShot, shot(record).id,
                      record + 0xC4, value, 0, 0x80);
  clear(record + 0xC4, 8);
}
PC_R4_OVL(shl_09, Shl09_register_flying_collision, PLACEHOLDER)

Ps1Address shl_09::Shl09_spawn_flying_child(Ps1Address blade) { return spawn_child(blade, kBladeFlying); }
PC_R4_OVL(shl_09, Shl09_spawn_flying_child, PLACEHOLDER)

Ps1Address shl_09::Shl09_spawn_forward_effect(Ps1Address blade) {
  const Ps1Address r = spawn_child(blade, kBladeFlash);
  if (r == 0) return 0;
  // Facing level, 100 gives a length of 25600, and dividing by 256 places the flash 100 units
  // ahead of joint 0.
  Shl09_calculate_forward_step(kLocalArmStep, 100);
  for (u32 a = 0; a < 3; ++a)
    put16(r + 0x90 + 2 * a, c_add(h16(kPlayerRecordAddr + kJoint0 + 2 * a), c_div(h16(kLocalArmStep + 2 * a), 256)));
  return r;
}
PC_R4_OVL(shl_09, Shl09_spawn_forward_effect, PLACEHOLDER)

void shl_09::Shl09_copy_attachment_position(Ps1Address record) {
  ShotRecord& r = shot(record);
  for (u32 a = 0; a < 3; ++a) {
    r.pos[a] = h16(kPlayerRecordAddr + kJoint4 + 2 * a);
    // Whole units only: the fixed-point position is rebuilt from the joint with a zero fraction.
    r.pos_fx[a] = c_sll(r.pos[a], 16);
    // The model is drawn from its own copy of the position.
    put16(record + 0xAC + 2 * a, r.pos[a]);
  }
}
PC_R4_OVL(shl_09, Shl09_copy_attachment_position, PLACEHOLDER)

void shl_09::Shl09_calculate_forward_step(Ps1Address result, i32 k) {
  GteMatrix m{};
  shot_player_aim(m);
  shot_scale(m, 0x1000, 0x1000, 0x1000);
  i32 dv[3];
  shot_ahead(m, dv);
  // The result is k units in 8.8: level aim gives -4096 x 50 / 16 = -12800, or -50.0. It is stored
  // in 16 bits, so k must stay at or below 127.
  for (u32 a = 0; a < 3; ++a) put16(result + 2 * a, c_div(c_mul(dv[a], k), 16));
}
PC_R4_OVL(shl_09, Shl09_calculate_forward_step, PLACEHOLDER)
