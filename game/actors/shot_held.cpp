/*
 * Keeps two weapons at the player's joint 4 for as long as the special button is held, the weapon
 * action runs and the slot has energy left. For each, an initialise routine fills the record,
 * places it and registers its first spheres; the update routine then places it anew, registers
 * again or ends it. Hits arrive one pass late: the queued spheres report into words inside the
 * record, and the next update has to read those before it registers again, because registering
 * clears them. Two scratch points in game memory carry sphere centres and probe ends for both
 * weapons, so what they hold lasts until the next helper writes them.
 */
#include "game/actors/shot_held.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/actors/shot_aim.h"
#include "game/core/core.h"
#include "game/render/render.h"

// Points handed to the sphere queue and the map probe by address (see kGameLocalsAddr).
inline constexpr Ps1Address kLocalHeldPointA = kGameLocalsAddr + 0x3C0;  // 8 bytes
inline constexpr Ps1Address kLocalHeldPointB = kGameLocalsAddr + 0x3C8;  // 8 bytes

namespace {

constexpr u32 kJoint4 = 0x3C8;
constexpr u32 kSphereSweep = 0x200, kClassPlayerShot = 0x4000;
constexpr Ps1Address P = kPlayerRecordAddr;

ShotRecord& shot(Ps1Address r) { return ps1_rec<ShotRecord>(r); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(P); }
// A slot is 8 bytes. The shield takes its level from byte 4 of its slot, the beam from byte 2.
Ps1Address slot_byte(i32 weapon, u32 byte) { return P + kPlayerWeaponSlots + 8 * static_cast<u32>(weapon) + byte; }
i32 word_by(Ps1Address table, u32 level) { return ps1_load<i32>(table + 4 * level); }
void clear(Ps1Address a, u32 n) { std::memset(ps1_ptr<u8>(a), 0, n); }

// Position (both forms), the model's copy and the previous position at
// `fx`, a 16.16 point.
void place_at(Ps1Address r, const i32 fx[3]) {
  // The previous position is set equal to the new one, so the record shows no movement of its own.
  // The 16-bit form rounds down: -0.5 becomes -1.
  ShotRecord& s = shot(r);
  for (u32 a = 0; a < 3; ++a) {
    s.pos_fx[a] = fx[a];
    s.pos[a] = c_s16(c_sra(fx[a], 16));
    ps1_store<i16>(r + 0xAC + 2 * a, s.pos[a]);
    s.prev_pos[a] = s.pos[a];
    s.prev_pos_fx[a] = s.pos_fx[a];
  }
}
i32 joint4_fx(u32 a) { return c_sll(ps1_load<i16>(P + kJoint4 + 2 * a), 16); }

// The level is copied to count_0f once at the start, so scale, radius and window stay matched
// while the shield is up.
u32 shield_level(Ps1Address shield) { return shot(shield).count_0f; }

// The shield's matrix, offset and position: with scale 0x1000 it sits 160
// units ahead of the muzzle.
void place_shield(Ps1Address shield) {
  const i32 a = word_by(kShieldScales, shield_level(shield));
  GteMatrix& m = ps1_rec<GteMatrix>(shield + kShotMatrix);
  shot_player_aim(m);
  // The scale goes in before shot_ahead, so the distance follows the size of the shield: at 0x800,
  // d is 2048 long, vel is 5120 and the offset is 5120 * 1024 / 65536 = 80 units.
  shot_scale(m, a, a, a);
  i32 d[3];
  shot_ahead(m, d);
  ShotRecord& s = shot(shield);
  i32 fx[3];
  for (u32 i = 0; i < 3; ++i) {
    s.vel[i] = c_s16(c_div(c_mul(d[i], 5), 2));
    fx[i] = c_add(joint4_fx(i), c_mul(s.vel[i], 1024));
  }
  place_at(shield, fx);
}

void end_held(Ps1Address r, i32 sound) {
  // The sound takes its place from the record, so it starts before the record is freed.
  func_8001A050(sound, r + 0x14);
  shot_free(r);
}

u32 beam_level() { return ps1_r8(slot_byte(kBeamWeapon, 2)); }
u32 beam_steps(Ps1Address beam) { return ps1_r8(beam + kBeamSteps); }

// Origin + n steps, per axis, in 16.16; the step is in 8.8.
i32 beam_at(Ps1Address beam, u32 a, i32 n) {
  return c_add(shot(beam).pos_fx[a], c_mul(n, c_mul(shot(beam).vel[a], 256)));
}
void beam_point(Ps1Address to, Ps1Address beam, i32 n) {
  for (u32 a = 0; a < 3; ++a) ps1_store<i16>(to + 2 * a, c_s16(c_sra(beam_at(beam, a, n), 16)));
}

void beam_pair(Ps1Address beam, u32 slot, i32 from, i32 to) {
  beam_point(kLocalHeldPointA, beam, from);
  beam_point(kLocalHeldPointB, beam, to);
  const i32 r = ps1_load<i32>(beam + kBeamRadius);
  const Ps1Address hit = beam + kBeamHitSlots + 8 * slot;
  const u32 value = ps1_r32(beam + kBeamHitValue) | 0x08000000u;
  Nearobj_append_pair(kLocalHeldPointA, r, kLocalHeldPointB, r, kSphereSweep, kClassPlayerShot, shot(beam).id, hit,
                      value, 0, 0x80);
  // Empties the slot for the next pass to report into. A test of the last result has to come
  // before this.
  clear(hit, 8);
}

}  // namespace

// Overlay 0C: the held shield.

i32 shl_0c::Shl_initialize_player_bound_effect(Ps1Address shield) {
  ShotRecord& s = shot(shield);
  s.probe = kShieldProbe;
  s.flags |= 6;
  s.enable |= 0x20;
  clear(shield + 0xBC, 8);
  clear(shield + 0xC4, 8);
  shot_release_marker(shield);
  s.count_0f = ps1_r8(slot_byte(kShieldWeapon, 4));
  // The contact spheres are built from pos_fx and vel, so placing comes first.
  place_shield(shield);
  ps1_w32(shield + 0xB4, 0x2808080);
  func_8002F9C4(shield, 0);
  Shl_update_player_effect_contact(shield);
  func_8001A050(kShieldStartSound, shield + 0x14);
  s.mode = c_u8(s.mode + 1);
  return 0;
}
PC_R4_OVL(shl_0c, Shl_initialize_player_bound_effect, PLACEHOLDER)

i32 shl_0c::Shl_update_player_bound_effect(Ps1Address shield) {
  // The requests to the player are set before the energy test, so they stand even in the frame the
  // energy runs out. Letting go and running dry both fall through to end_held.
  if (Shl_test_player_effect_end() == 0) {
    ps1_w32(shield + 0xB4, 0x2808080);
    // The catching sphere's word comes from the last frame's pair pass.
    if (ps1_r32(shield + 0xC4) & 0x0C000000u) {
      ps1_w32(shield + 0xB4, 0x2E0E0E0);
      player().shield_requests |= 3;
    } else if (Shl_test_nearby_record_bearing(shield) == 1) {
      player().shield_requests |= 1;
    }
    if (shot_held_energy_left(P, kShieldWeapon)) {
      place_shield(shield);
      Shl_update_player_effect_contact(shield);
      return 0;
    }
  }
  end_held(shield, kShieldEndSound);
  return 0;
}
PC_R4_OVL(shl_0c, Shl_update_player_bound_effect, PLACEHOLDER)

i32 shl::Shl_test_player_effect_end() {
  if ((ps1_r16(P + kPlayerInputHeld) & ps1_r16(P + kPlayerSpecialMask)) == 0) return 1;
  return Actor_has_weapon_action(P) == 0 ? 1 : 0;
}

i32 shl_0c::Shl_test_player_effect_end() { return shl::Shl_test_player_effect_end(); }
PC_R4_OVL(shl_0c, Shl_test_player_effect_end, PLACEHOLDER)

void shl_0c::Shl_update_player_effect_contact(Ps1Address shield) {
  const ShotRecord& s = shot(shield);
  // vel is added a second time, so the spheres lie as far ahead of the shield as the shield lies
  // ahead of joint 4: 320 units from the joint at scale 0x1000.
  for (u32 a = 0; a < 3; ++a)
    ps1_store<i16>(kLocalHeldPointA + 2 * a, c_s16(c_sra(c_add(s.pos_fx[a], c_mul(s.vel[a], 1024)), 16)));
  const i32 r = word_by(kShieldRadii, shield_level(shield));
  func_800341BC(kLocalHeldPointA, r, 0, 0, s.id, shield + 0xC4, 0x02000001, 0, 0x80);
  func_800341BC(kLocalHeldPointA, r, 0, kClassPlayerShot, s.id, shield + 0xBC, 0x28000001, 0, 0x80);
  // 16 bytes cover both hit slots, +0xBC and +0xC4; the update reads the second one.
  clear(shield + 0xBC, 16);
}
PC_R4_OVL(shl_0c, Shl_update_player_effect_contact, PLACEHOLDER)

i32 shl_0c::Shl_test_nearby_record_bearing(Ps1Address shield) {
  const PlayerRecord& p = player();
  const i32 a = p.angle[1];
  const i32 e = word_by(kShieldWindows, shield_level(shield));
  // The window runs from r up to m, both bounds excluded, on a circle of 4096. With a = 256 and e
  // = 512, m is 768 and r is 3840: the window crosses zero, so a bearing of 4000 or 100 is inside
  // and 2000 is not.
  const i32 m = (a + e) & 0xFFF, r = (a - e) & 0xFFF;
  for (Ps1Address q = kPool60.first; q < kPool60.end(); q += kPool60.size) {
    const ShotRecord& o = shot(q);
    if (!(o.flags & 1)) continue;
    i32 d[3];
    bool near = true;
    for (u32 i = 0; i < 3; ++i) {
      d[i] = p.pos[i] - o.pos[i];
      // This box is wider than the 1000-unit sphere tested below; it keeps the squares small
      // enough for 32 bits, at most 12000000 in sum.
      if (d[i] < -2000 || d[i] > 2000) near = false;
    }
    if (!near || d[0] * d[0] + d[1] * d[1] + d[2] * d[2] >= 1000000) continue;
    // d runs from the record to the player, so this is the bearing of the player as seen from the
    // record.
    const i32 o_bearing = ratan2(d[0], d[2]) & 0xFFF;
    const bool wraps = m < a || a < r;
    if (wraps ? (o_bearing < m || o_bearing > r) : (o_bearing > r && o_bearing < m)) return 1;
  }
  return 0;
}
PC_R4_OVL(shl_0c, Shl_test_nearby_record_bearing, PLACEHOLDER)

// Overlay 0D: the segmented beam.

i32 shl_0d::Shl_initialize_segmented_beam(Ps1Address beam) {
  shot_release_marker(beam);
  ShotRecord& b = shot(beam);
  b.flags |= 6;
  b.enable |= 0x20;
  // Mode 1 and nothing else: the spawn bytes and the owner go too.
  clear(beam + 0x08, 8);
  b.mode = 1;
  ps1_w8(beam + kBeamSteps, 8);
  // The level is read here alone. What it selects is kept in the record, so the beam holds its
  // shape until it ends.
  const u32 l = beam_level();
  ps1_w8(beam + kBeamLengthScale, ps1_r8(kBeamLengthScales + l));
  ps1_w8(beam + kBeamStepLength, ps1_r8(kBeamStepLengths + l));
  ps1_store<i32>(beam + kBeamRadius, word_by(kBeamRadii, l));
  ps1_store<i32>(beam + kBeamHitValue, Weapon_get_slot_hit_value(P, kBeamWeapon));
  ps1_store<i32>(beam + kBeamWidth, word_by(kBeamWidths, l));
  // Needs the step count, step length, width and length scale stored above, and gives the segments
  // below their origin and step.
  Shl_update_beam_transform(beam);
  ps1_w32(beam + 0xB4, 0x2808080);
  func_8002F9C4(beam, 0);
  clear(beam + kBeamHitSlots, 64);
  b.probe = kBeamProbe;
  Shl_append_beam_segments(beam);
  func_8001A050(kBeamStartSound, beam + 0x14);
  return 0;
}
PC_R4_OVL(shl_0d, Shl_initialize_segmented_beam, PLACEHOLDER)

i32 shl_0d::Shl_update_segmented_beam(Ps1Address beam) {
  // QUIRK: a beam cut to 57-63 steps grows past 64 here; it still makes at
  // most 8 full segments.
  const u32 grown = beam_steps(beam) < kBeamMaxSteps ? beam_steps(beam) + 8u : kBeamMaxSteps;
  ps1_w8(beam + kBeamSteps, c_u8(grown));
  if (Shl_test_player_effect_end() == 0) {
    // The beam grows by 8 steps, then the probe cuts it along last frame's line. With a wall at
    // step 20 it goes 20, 28, 20 within each update and looks steady; once the wall is out of the
    // way it grows on.
    const i32 blocked = Shl_probe_beam_path(beam);
    if (blocked != 0) ps1_w8(beam + kBeamSteps, c_u8(blocked));
    if (Shl_test_beam_contact(beam)) ps1_w32(beam + 0xB4, 0x2808080);
    if (shot_held_energy_left(P, kBeamWeapon)) {
      Shl_update_beam_transform(beam);
      Shl_append_beam_segments(beam);
      return 0;
    }
  }
  end_held(beam, kBeamEndSound);
  return 0;
}
PC_R4_OVL(shl_0d, Shl_update_segmented_beam, PLACEHOLDER)

i32 shl_0d::Shl_test_player_effect_end() { return shl::Shl_test_player_effect_end(); }
PC_R4_OVL(shl_0d, Shl_test_player_effect_end, PLACEHOLDER)

void shl_0d::Shl_update_beam_transform(Ps1Address beam) {
  // The beam turns about its axis in 16 steps.
  GteMatrix& m = ps1_rec<GteMatrix>(beam + kShotMatrix);
  shot_player_aim(m, c_mul(frame_counter(), 256) & 0xF00);
  // Direction and step are taken at unit scale; the model's own scale goes in last, or width and
  // length would bend the path.
  shot_scale(m, 0x1000, 0x1000, 0x1000);
  i32 d[3];
  shot_ahead(m, d);
  ShotRecord& b = shot(beam);
  i32 fx[3];
  const i32 u = ps1_load<i8>(beam + kBeamStepLength);
  for (u32 a = 0; a < 3; ++a) {
    // With d 4096 long this is 7680 * 256 in 16.16, so the beam starts 30 units ahead of the
    // joint.
    fx[a] = c_add(joint4_fx(a), c_mul(c_s16(c_div(c_mul(d[a], 15), 8)), 256));
    // vel is one step in 8.8: a step length of 20 gives 4096 * 20 / 16 = 5120, which is 20 units.
    b.vel[a] = c_s16(c_div(c_mul(d[a], u), 16));
  }
  place_at(beam, fx);
  const i32 w = ps1_load<i32>(beam + kBeamWidth);
  shot_scale(m, w, w, c_mul(ps1_load<i8>(beam + kBeamLengthScale), static_cast<i32>(beam_steps(beam))));
}
PC_R4_OVL(shl_0d, Shl_update_beam_transform, PLACEHOLDER)

void shl_0d::Shl_append_beam_segments(Ps1Address beam) {
  const u32 steps = beam_steps(beam);
  u32 i = 0;
  // Each 8 steps make one pair of spheres and the rest a shorter one. 20 steps give the pairs 6 to
  // 1, 14 to 9 and 20 to 16.
  for (; i < steps / 8; ++i) beam_pair(beam, i, static_cast<i32>(8 * i + 6), static_cast<i32>(8 * i + 1));
  // The bound on i keeps a ninth pair from writing past the 8 hit slots when steps lies above 64.
  if ((steps & 7) != 0 && i <= 7) beam_pair(beam, i, static_cast<i32>(8 * i + (steps & 7)), static_cast<i32>(8 * i));
}
PC_R4_OVL(shl_0d, Shl_append_beam_segments, PLACEHOLDER)

i32 shl_0d::Shl_probe_beam_path(Ps1Address beam) {
  const u32 steps = beam_steps(beam);
  // Tests the path one step at a time and returns the first blocked step. k starts at 1 so that 0
  // can mean a clear path. The spark, at most one every fourth frame, sits at the last point
  // before the wall; with no free effect slot it is left out and the result is the same.
  for (u32 k = 1; k - 1 < steps; ++k) {
    beam_point(kLocalHeldPointA, beam, static_cast<i32>(k - 1));
    beam_point(kLocalHeldPointB, beam, static_cast<i32>(k));
    if (func_80049C54(kLocalHeldPointB, kLocalHeldPointA, kBeamProbe, 0xFFFF) == 0) continue;
    if ((frame_counter() & 3) == 0) {
      if (const Ps1Address fx = func_80031618()) {
        auto& e = ps1_rec<EffectSlot>(fx);
        e.flags = 1;
        e.kind = kBeamSparkKind;
        e.subtype = 1;
        for (u32 a = 0; a < 3; ++a) e.pos_a[a] = ps1_load<i16>(kLocalHeldPointA + 2 * a);
      }
    }
    return static_cast<i32>(k);
  }
  return 0;
}
PC_R4_OVL(shl_0d, Shl_probe_beam_path, PLACEHOLDER)

i32 shl_0d::Shl_test_beam_contact(Ps1Address beam) {
  // A slot counts as hit when a bit in the top byte of its first word is set.
  for (u32 i = 0; i < beam_steps(beam) / 8; ++i)
    if (ps1_r32(beam + kBeamHitSlots + 8 * i) > 0xFFFFFF) return 1;
  return 0;
}
PC_R4_OVL(shl_0d, Shl_test_beam_contact, PLACEHOLDER)
