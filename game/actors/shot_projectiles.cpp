// The aimed, accelerating and fanned shots of shot overlays 02, 03 and 06.
#include "game/actors/shot_projectiles.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

constexpr Ps1Address kPlayer = kPlayerRecordAddr;

ShotRecord& shot_rec(Ps1Address shot) { return ps1_rec<ShotRecord>(shot); }

// A level byte of the player's slot for `weapon` (0 hit, 3 rate, 4 special).
i32 slot_level(i32 weapon, u32 column) {
  return ps1_load<i8>(kPlayer + kPlayerWeaponSlots + 8 * static_cast<u32>(weapon) + column);
}

void sprite_from_position(ShotRecord& s) { std::memcpy(s.sprite_pos, s.pos, 6); }

}  // namespace

// Overlay 02: the aimed shot. Its sphere and effect routines are the stage
// shooters' module linked in (game/stage/enemies/shot_overlay_rows.cpp).
namespace shl_02 {

namespace {
bool foe_copy(const ShotRecord& s) { return (s.subtype & kShotFoeCopy) != 0; }
// A foe's copy and the player's own shot are given back through different routines, so the flag in
// subtype must stay unchanged for the shot's whole life.
void release(Ps1Address shot) {
  if (foe_copy(shot_rec(shot)))
    func_800318D8(shot);
  else
    shot_free(shot);
}
}  // namespace

i32 Shl_initialize_aimed_shot(Ps1Address shot) {
  shot_setup(shot, 6, kShl02Probe);
  ShotRecord& s = shot_rec(shot);
  const bool foe = foe_copy(s);
  i32 pitch, spread;
  if (foe) {
    pitch = s.pitch;
    spread = 7;
  } else {
    shot_release_marker(shot);
    pitch = Camera_get_shot_pitch();
    const i32 level = slot_level(2, 4);
    // The spread is used as a bit mask on the random number, so it has to be a power of two less
    // one.
    spread = level == 0 ? 3 : level == 1 ? 7 : 15;
  }
  i32 yaw = s.yaw & 0xFFF;
  // Gives even steps around the aim: a mask of 3 yields -4, -2, 0 or 2, and 15 yields -16 to 14,
  // in 4096ths of a turn. Pitch and yaw draw separate random numbers.
  pitch = c_add(pitch, c_sub(c_mul(psyq_rand() & spread, 2), spread + 1));
  yaw = c_add(yaw, c_sub(c_mul(psyq_rand() & spread, 2), spread + 1));
  GteMatrix& m = ps1_rec<GteMatrix>(shot + kShotMatrix);
  const GteVectorShort angles{c_s16(pitch), c_s16(yaw), 0, 0};
  RotMatrixYXZ(&angles, &m);
  const GteVectorLong scale{4096, 4096, 4096, 0};
  ScaleMatrix(&m, &scale);
  const GteVectorShort ahead{0, 0, -4096, 0};
  GteVectorLong d{};
  ApplyMatrix(&m, &ahead, &d);
  // Speeds are in 1/256 unit a frame: 4096 x 25 / 4 is 25600, or 100 units a frame, and 4096 x 15
  // / 2 is 30720, or 120. Both still fit the signed halfword. A foe's copy gets the slower one
  // whatever the player's rate level.
  if (foe || slot_level(2, 3) <= 2)
    shot_set_velocity(shot, d, 25, 4);
  else
    shot_set_velocity(shot, d, 15, 2);
  for (i16& a : s.accel) a = 0;
  s.unk_52 = 0;
  s.hit_result = 0;
  // Moves a foe's shot ahead before its first frame: 448 is 1.75 frames of 256, so at 100 units a
  // frame it starts 175 units out. The whole-unit positions are derived after this for that
  // reason.
  if (foe)
    for (u32 a = 0; a < 3; ++a) s.pos_fx[a] = c_add(s.pos_fx[a], c_mul(s.vel[a], 448));
  shot_positions_from_fx(shot);
  std::memcpy(s.model_pos, s.pos, 6);
  s.model_colour = 0x2808080;
  shot_save_previous(shot);
  func_8002F9C4(shot, 0);
  // The range becomes a count of moves, cut to a byte. A range of 20 gives 20 moves, and the 21st
  // update frees the shot. A foe's copy reads the player's slot too.
  shot_rec(shot).count_0b = c_u8(Weapon_get_slot_range(kPlayer, 2));
  shot_rec(shot).mode = c_u8(shot_rec(shot).mode + 1);
  Stg_shot_fx_spawn(shot, 0);
  Stg_near_obj_register(shot);
  func_8001A050(kSoundShl02Fire, shot + 0x14);
  return 0;
}
PC_R4_OVL(shl_02, Shl_initialize_aimed_shot, PLACEHOLDER)

i32 Shl_update_aimed_shot(Ps1Address shot) {
  if (shot_hit_ended(shot, 0)) {
    release(shot);
    Stg_shot_fx_spawn(shot, 1);
    return 0;
  }
  shot_save_previous(shot);
  ShotRecord& s = shot_rec(shot);
  // A shot that runs out of range goes without the effect a hit gives.
  if (s.count_0b == 0) {
    release(shot);
    return 0;
  }
  --s.count_0b;
  shot_move(shot);
  std::memcpy(s.model_pos, s.pos, 6);
  Stg_near_obj_register(shot);
  return 0;
}
PC_R4_OVL(shl_02, Shl_update_aimed_shot, PLACEHOLDER)

}  // namespace shl_02

// Overlay 03: the accelerating shot.
namespace shl_03 {

i32 Shl03_initialize_shot(Ps1Address shot) {
  shot_setup(shot, 2, kShl03Probe);
  shot_release_marker(shot);
  ShotRecord& s = shot_rec(shot);
  const GteVectorLong d = shot_direction(Camera_get_shot_pitch(), s.yaw);
  const i32 dv[3] = {d.vx, d.vy, d.vz};
  for (u32 a = 0; a < 3; ++a) {
    s.launch_dir[a] = c_s16(dv[a]);
    s.vel[a] = 0;
    // The shot starts at rest and gains half the direction on each acceleration: 4096 / 2 is 2048,
    // or 8 units a frame more each time.
    s.accel[a] = c_s16(c_div(dv[a], 2));
  }
  s.launch_dir[3] = 0;
  s.sprite_word = 0x3D08000E;
  s.sprite_colour = 0x2C808080;
  s.sprite_cell[0] = s.sprite_cell[1] = 0x80;
  sprite_from_position(s);
  shot_save_previous(shot);
  s.radius = ps1_r8(kShl03RadiusByHitLevel + static_cast<u32>(slot_level(3, 0)));
  s.hit_result = 0;
  s.count_0b = 0;
  s.count_09 = 0;
  s.mode = c_u8(s.mode + 1);
  shot_set_sprite_side(shot);
  Shl03_register_collision(shot);
  func_8001A050(kSoundShl03Fire, shot + 0x14);
  return 0;
}
PC_R4_OVL(shl_03, Shl03_initialize_shot, PLACEHOLDER)

i32 Shl03_update_shot(Ps1Address shot) {
  if (shot_hit_ended(shot, 32)) {
    // Impact and shake both use the shot's position, so they come before the free.
    Shl03_spawn_impact(shot);
    Camera_set_shake_from_distance(20, 100, 4000, shot + 0x14);
    shot_free(shot);
    return 0;
  }
  shot_save_previous(shot);
  ShotRecord& s = shot_rec(shot);
  const u8 n = s.count_0b;
  // Speed grows only in the first kShl03Accelerations updates; after that the shot flies on at the
  // speed it has reached.
  if (n < kShl03Accelerations) shot_accelerate(shot);
  s.count_0b = c_u8(n + 1);
  // Compares the count from before the increment, so a range of 30 gives 30 moves and the next
  // update frees the shot with no impact.
  if (Weapon_get_slot_range(kPlayer, 3) <= n) {
    shot_free(shot);
    return 0;
  }
  s.sprite_colour = 0x2C808080;
  // The raised count is odd on the first update, so the cells alternate and a trail effect is left
  // on every second frame, starting with the first.
  const bool odd = (s.count_0b & 1) != 0;
  s.sprite_cell[0] = odd ? 0xA0 : 0x80;
  s.sprite_cell[1] = odd ? 0x60 : 0x80;
  shot_move(shot);
  sprite_from_position(shot_rec(shot));
  Shl03_register_collision(shot);
  if (odd) Shl_spawn_trail_effect(shot);
  return 0;
}
PC_R4_OVL(shl_03, Shl03_update_shot, PLACEHOLDER)

Ps1Address Shl03_spawn_impact(Ps1Address shot) {
  return shot_spawn_impact(shot, ps1_r8(kShl03ImpactByHitLevel + static_cast<u32>(slot_level(3, 0))));
}
PC_R4_OVL(shl_03, Shl03_spawn_impact, PLACEHOLDER)

void Shl03_register_collision(Ps1Address shot) {
  // The radius was fixed at launch, while the hit value is read from the player's slot on each
  // call.
  shot_register_sweep(shot, shot_rec(shot).radius,
                      static_cast<u32>(Weapon_get_slot_hit_value(kPlayer, 3)) | kShotValueProjectile);
}
PC_R4_OVL(shl_03, Shl03_register_collision, PLACEHOLDER)

}  // namespace shl_03

// Overlay 06: the fan of lobbed shots.
namespace shl_06 {

i32 Shl06_initialize_spread_shots(Ps1Address shot) {
  shot_release_marker(shot);
  const i32 pitch = Camera_get_shot_pitch();
  // The first shot flies along the aim itself. Launching leaves its yaw field alone, so the copies
  // below still take their offsets from the original heading.
  Shl06_launch_shot(shot, pitch, shot_rec(shot).yaw);
  const i32 level = slot_level(6, 4);
  // Level 0 or less gives 3 shots in all, level 1 gives 5, and higher levels give 7, out to 384 on
  // each side, 33.75 degrees.
  const i32 pairs = level > 1 ? 3 : level > 0 ? 2 : 1;
  for (i32 k = 1; k <= pairs; ++k)
    for (i32 o : {128 * k, -128 * k}) {
      const Ps1Address more = Pool_take_child_effect_slot();
      // With no slot free this shot is left out, and the rest are still tried.
      if (more == 0) continue;
      Shl06_copy_shot(shot, more);
      // The jitter of 0 to 31 is added to both sides alike: the second pair flies at +256 to +287
      // and at -256 to -225 from the aim.
      Shl06_launch_shot(more, pitch, c_add(c_add(shot_rec(shot).yaw, o), psyq_rand() & 31));
    }
  func_8001A050(kSoundShl06Fire, shot + 0x14);
  return 0;
}
PC_R4_OVL(shl_06, Shl06_initialize_spread_shots, PLACEHOLDER)

void Shl06_launch_shot(Ps1Address shot, i32 pitch, i32 yaw) {
  shot_setup(shot, 2, kShl06Probe);
  ShotRecord& s = shot_rec(shot);
  // Each shot draws its own 16 to 31 off the pitch and, below, 0 to 31 on top of the speed, so the
  // fan does not fly as one rigid row.
  const i32 lowered = c_sub(pitch, c_add(16, psyq_rand() & 15));
  const GteVectorLong d = shot_direction(lowered, yaw);
  const i32 speed = c_add(Weapon_get_slot_range(kPlayer, 6), psyq_rand() & 31);
  // QUIRK: the velocity keeps the low 16 bits of d x speed / 16, so a range
  // of 128 or more wraps it (a range of 2048 throws at 0-31 units a frame).
  shot_set_velocity(shot, d, speed, 16);
  s.accel[0] = 0;
  s.accel[1] = 0x200;
  s.accel[2] = 0;
  s.count_0b = 0;
  s.count_09 = 0;
  s.radius = 24;
  s.mode = c_u8(s.mode + 1);
  shot_positions_from_fx(shot);
  sprite_from_position(s);
  shot_save_previous(shot);
  s.sprite_word = 0x3D48000E;
  s.sprite_colour = 0x2C808080;
  const i32 dv[3] = {d.vx, d.vy, d.vz};
  for (u32 a = 0; a < 3; ++a) s.launch_dir[a] = c_s16(dv[a]);
  s.launch_dir[3] = 0;
  s.sprite_cell[0] = ps1_r8(kShl06CellFrames);
  s.sprite_cell[1] = ps1_r8(kShl06CellFrames + 4);
  shot_set_sprite_side(shot);
  Shl06_register_collision(shot);
}
PC_R4_OVL(shl_06, Shl06_launch_shot, PLACEHOLDER)

i32 Shl06_update_shot(Ps1Address shot) {
  if (shot_hit_ended(shot, 32)) {
    Shl06_spawn_impact(shot);
    shot_free(shot);
    return 0;
  }
  shot_save_previous(shot);
  ShotRecord& s = shot_rec(shot);
  const u8 n = s.count_0b;
  s.count_0b = c_u8(n + 1);
  // The pull is added before the move, so even the first step already falls.
  shot_accelerate(shot);
  // The count from before the increment allows kShl06Lifetime moves; the shot then goes without an
  // impact.
  if (n >= kShl06Lifetime) {
    shot_free(shot);
    return 0;
  }
  s.sprite_colour = 0x2C808080;
  shot_move(shot);
  sprite_from_position(s);
  Shl06_register_collision(shot);
  s.count_09 = c_u8(s.count_09 + 1);
  if (s.count_09 > 5) s.count_09 = 0;
  // Six frames of 8 bytes, with the two cells in the first byte of each word: frame 5 reads
  // offsets 40 and 44.
  const Ps1Address pair = kShl06CellFrames + 8 * static_cast<u32>(s.count_09);
  s.sprite_cell[0] = ps1_r8(pair);
  s.sprite_cell[1] = ps1_r8(pair + 4);
  return 0;
}
PC_R4_OVL(shl_06, Shl06_update_shot, PLACEHOLDER)

Ps1Address Shl06_spawn_impact(Ps1Address shot) {
  const i32 level = slot_level(6, 0);
  // Levels above 2 share the size of level 2.
  return shot_spawn_impact(shot, level > 2 ? 2 : level);
}
PC_R4_OVL(shl_06, Shl06_spawn_impact, PLACEHOLDER)

void Shl06_shot_launch_nop() {}
PC_R4_OVL(shl_06, Shl06_shot_launch_nop, PLACEHOLDER)

void Shl06_register_collision(Ps1Address shot) {
  // The sweep takes a fixed 32, not the 24 kept in the record's radius.
  shot_register_sweep(shot, 32, static_cast<u32>(Weapon_get_slot_hit_value(kPlayer, 6)) | kShotValueProjectile);
}
PC_R4_OVL(shl_06, Shl06_register_collision, PLACEHOLDER)

void Shl06_copy_shot(Ps1Address source, Ps1Address target) {
  const ShotRecord& from = shot_rec(source);
  ShotRecord& to = shot_rec(target);
  // Copies just the identity, owner, place and yaw. Shl06_launch_shot has to follow, as it fills
  // in speed, sprite, counters and mode.
  to.flags = 1;
  to.kind = from.kind;
  to.owner = from.owner;
  std::memcpy(to.pos, from.pos, 8);
  std::memcpy(to.pos_fx, from.pos_fx, 16);
  to.yaw = from.yaw;
}
PC_R4_OVL(shl_06, Shl06_copy_shot, PLACEHOLDER)

}  // namespace shl_06
