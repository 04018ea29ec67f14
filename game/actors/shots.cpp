// The steps every shot overlay shares, and the routines linked into several.
#include "game/actors/shots.h"

#include <cstring>

#include "game/actors/actors.h"

namespace {
ShotRecord& shot_rec(Ps1Address shot) { return ps1_rec<ShotRecord>(shot); }
}  // namespace

void shot_setup(Ps1Address shot, u8 flags, Ps1Address probe) {
  ShotRecord& s = shot_rec(shot);
  s.flags |= flags;
  s.enable |= 0x20;
  s.hit.result = 0;
  s.hit.sight = 0;
  s.probe = probe;
}

void shot_release_marker(Ps1Address shot) {
  ShotRecord& s = shot_rec(shot);
  // MENDED: the console gave back +0x0D whatever it held; a shot fired without
  // a target holds 0 there (slot 0 may be another shot's) and a failed take
  // -1 (slot 31's bit). Only a shot holding a slot gives it back, once.
  if (!(s.subtype & kShotHoldsMarker) || s.marker < 0) return;
  Nearobj_mask_clear(s.marker);
  s.subtype = c_u8(s.subtype & ~kShotHoldsMarker);
}

GteVectorLong shot_direction(i32 pitch, i32 yaw, GteMatrix* m) {
  GteMatrix local{};
  GteMatrix* rot = m ? m : &local;
  // Yaw is wrapped into one turn of 4096, so -1024 becomes 3072, while pitch is just cut to 16
  // bits. With both at 0 the result is (0, 0, -4096).
  const GteVectorShort angles{c_s16(pitch), c_s16(yaw & 0xFFF), 0, 0};
  RotMatrixYXZ(&angles, rot);
  const GteVectorShort ahead{0, 0, -4096, 0};
  GteVectorLong d{};
  ApplyMatrix(rot, &ahead, &d);
  return d;
}

void shot_set_velocity(Ps1Address shot, const GteVectorLong& d, i32 num, i32 den) {
  ShotRecord& s = shot_rec(shot);
  const i32 dv[3] = {d.vx, d.vy, d.vz};
  // Multiplying before dividing keeps the fraction: -4096 x 3 / 2 gives -6144, or 24 units a
  // frame. A result outside i16 wraps, so -40960 would become +24576 and reverse the shot on that
  // axis.
  for (u32 a = 0; a < 3; ++a) s.vel[a] = c_s16(c_div(c_mul(dv[a], num), den));
}

void shot_set_sprite_side(Ps1Address shot) {
  ShotRecord& s = shot_rec(shot);
  const u16 side = s.count_0a != 0 ? kShotSideSpriteStep : kShotSideSprite;
  // Each side word lies straight after the three halfwords of its position, so code handed the
  // address of pos or prev_pos can read it as the fourth.
  s.prev_side = side;
  s.side = side;
}

void shot_positions_from_fx(Ps1Address shot) {
  ShotRecord& s = shot_rec(shot);
  // The arithmetic shift rounds down, not toward zero: half a unit below 0 (-32768) gives -1.
  for (u32 a = 0; a < 3; ++a) s.pos[a] = c_s16(c_sra(s.pos_fx[a], 16));
}

void shot_save_previous(Ps1Address shot) {
  ShotRecord& s = shot_rec(shot);
  // Has to come before shot_move in a frame; saved afterwards, both ends of the sphere in
  // shot_register_sweep would coincide.
  for (u32 a = 0; a < 3; ++a) {
    s.prev_pos[a] = s.pos[a];
    s.prev_pos_fx[a] = s.pos_fx[a];
  }
}

void shot_accelerate(Ps1Address shot) {
  ShotRecord& s = shot_rec(shot);
  for (u32 a = 0; a < 3; ++a) s.vel[a] = c_s16(c_add(s.vel[a], s.accel[a]));
}

void shot_move(Ps1Address shot) {
  ShotRecord& s = shot_rec(shot);
  // The fraction stays in pos_fx: velocity 384 adds 98304, or 1.5 units, so pos advances by 1 and
  // 2 in turn.
  for (u32 a = 0; a < 3; ++a) s.pos_fx[a] = c_add(s.pos_fx[a], c_mul(s.vel[a], 256));
  shot_positions_from_fx(shot);
}

bool shot_hit_ended(Ps1Address shot, i32 map_damage) {
  // The probe goes first, so a shot that already has a hit result still gets its map test in that
  // frame.
  if (Contact_probe_and_damage(shot, map_damage) != 0) return true;
  return shot_rec(shot).hit_result != 0;
}

u32 shot_sphere_class(Ps1Address shot) { return shot_rec(shot).owner == 0 ? 0x4000u : 0x6000u; }

void shot_register_sweep(Ps1Address shot, i32 radius, u32 value) {
  Nearobj_append_pair(shot + 0x14, radius, shot + 0x2C, radius, kShotSweep, shot_sphere_class(shot), shot_rec(shot).id,
                      shot + 0xC4, value, 0, 0x80);
}

i32 shot_spend_held_energy(Ps1Address player, i32 weapon) {
  // Slots are 8 bytes with the energy at +6, so weapon 2 reads kPlayerWeaponSlots + 22.
  const Ps1Address e = player + kPlayerWeaponSlots + 8 * static_cast<u32>(weapon & 0xFF) + 6;
  const i16 energy = ps1_load<i16>(e);
  if (energy == kWeaponEnergyEndless) return energy;
  // There is no floor at zero: an energy of 0 is stored and returned as -1.
  ps1_store<i16>(e, c_s16(energy - 1));
  return c_s16(energy - 1);
}

Ps1Address shot_spawn_impact(Ps1Address shot, i32 size) {
  const Ps1Address fx = func_80031618();
  if (fx == 0) return 0;
  EffectSlot& e = ps1_rec<EffectSlot>(fx);
  e.flags = 5;
  e.kind = kShotImpactKind;
  e.subtype = 2;
  e.spawn[2] = 1;
  e.spawn[1] = c_u8(size);
  // Eight bytes take the side word along with the three coordinates.
  std::memcpy(ps1_to_host(fx + 0x38), ps1_to_host(shot + 0x14), 8);
  return fx;
}

void shot_free(Ps1Address shot) { Pool_defer_child_effect_free(shot); }

namespace shl {

Ps1Address Shl_spawn_trail_effect(Ps1Address shot) {
  const Ps1Address fx = func_80031618();
  if (fx == 0) return 0;
  EffectSlot& e = ps1_rec<EffectSlot>(fx);
  e.flags = 1;
  e.kind = kShotTrailKind;
  e.subtype = 1;
  // Six bytes take the coordinates alone; the side word is not passed on as it is in
  // shot_spawn_impact.
  std::memcpy(e.pos_a, shot_rec(shot).pos, 6);
  return fx;
}

}  // namespace shl

namespace shl_03 {
Ps1Address Shl_spawn_trail_effect(Ps1Address shot) { return shl::Shl_spawn_trail_effect(shot); }
}  // namespace shl_03
PC_R4_OVL(shl_03, Shl_spawn_trail_effect, PLACEHOLDER)
namespace shl_06 {
Ps1Address Shl_spawn_trail_effect(Ps1Address shot) { return shl::Shl_spawn_trail_effect(shot); }
}  // namespace shl_06
PC_R4_OVL(shl_06, Shl_spawn_trail_effect, PLACEHOLDER)
