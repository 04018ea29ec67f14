/*
 * Runs the player's homing shot and fills the effect slots for its end and for two player actions.
 * A dispatcher picks the handler from the shot's mode byte; setup aims the shot and raises that
 * byte, and the flight step tests for hits, ages, steers, moves and queues the new sweep. The unit
 * vector dir is the source of the velocity, so a change to dir must be followed by
 * speed_from_direction. Bit 7 of subtype means the shot owns the marker slot in spawn[1], and it
 * is cleared when the slot is given back in flight.
 */
#include "game/actors/homing.h"

#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/contacts.h"
#include "game/actors/motion.h"
#include "game/actors/near_objects.h"
#include "game/actors/pending.h"
#include "game/actors/pools.h"
#include "game/actors/weapons.h"
#include "game/core/sound_driver.h"
#include "game/render/render.h"

namespace {

constexpr Ps1Address kWant = kLocalHomingWork;  // i16 x 4: the normalised way to the target
// Largest axis distance normalised unscaled: 3 * 26750 * 26750 = 2146687500 still fits a signed
// 32-bit sum of squares.
constexpr i32 kFar = 26750;

HomingShot& shot_at(Ps1Address shot) { return ps1_rec<HomingShot>(shot); }

// A byte of the per-level tables, indexed by a signed level byte of the player.
u32 level_index(u32 field) { return static_cast<u32>(ps1_load<i8>(kPlayerRecordAddr + field)); }

void speed_from_direction(HomingShot& s) {
  const i32 b = ps1_r8(kHomingSpeedTableAddr + level_index(kPlayerArmRangeLevel));
  // With 4096 as one, a table byte of 20 gives 4096 * 20 >> 4 = 5120 along a full axis. Bytes up
  // to 127 keep the result within 16 bits.
  for (int a = 0; a < 3; ++a) s.vel[a] = c_s16(c_sra(c_mul(s.dir[a], b), 4));
}

bool target_registered(const HomingShot& s) {
  return s.target[0] != 0 || s.target[1] != 0 || s.target[2] != 0 || s.target[3] != 0;
}

// The shot no longer follows its target. MENDED: the flight gave the slot back
// but kept bit 7, so a later frame steered at a stale marker and gave back the
// slot again once another follower held it; it becomes a straight shot.
void stop_homing(HomingShot& s) {
  Nearobj_mask_clear(s.spawn[1]);
  // Clearing bit 7 also keeps end_flight from giving the same slot back a second time.
  s.subtype = 0;
}

void end_flight(Ps1Address shot) {
  Pool_defer_child_effect_free(shot);
  HomingShot& s = shot_at(shot);
  if (s.subtype & kHomingHoming) Nearobj_mask_clear(s.spawn[1]);
}

}  // namespace

void Projectile_dispatch_homing(Ps1Address shot) {
  game_table_fn<void(Ps1Address)>(kHomingModeTableAddr, ps1_r8(shot + 8), "homing shot modes")(shot);
  // Runs after the handler whatever it did, so also in the frame that ends the flight.
  Hit_queue_target(shot);
}
PC_R4_FN(Projectile_dispatch_homing, PLACEHOLDER)

void Projectile_homing_setup_nop(Ps1Address) {}
PC_R4_FN(Projectile_homing_setup_nop, PLACEHOLDER)

void Projectile_init_homing(Ps1Address shot) {
  HomingShot& s = shot_at(shot);
  s.flags |= 0x2A;
  s.enable |= 0x20;
  Hud_row1_reset_refill_counter();
  std::memset(s.hit_word, 0, 8);
  s.collision_vec = kHomingCollisionVecAddr;

  // Pitch comes from the camera, yaw from the record's own angle, masked to one turn of 4096. Zero
  // angles leave the shot flying along negative Z.
  const GteVectorShort angles{c_s16(Camera_get_shot_pitch()), c_s16(ps1_load<i16>(shot + 0x64) & 0xFFF), 0, 0};
  GteMatrix m;
  RotMatrixYXZ(&angles, &m);
  const GteVectorShort ahead{0, 0, -4096, 0};
  GteVectorShort d;
  ApplyMatrixSV(&m, &ahead, &d);
  s.dir[0] = d.vx, s.dir[1] = d.vy, s.dir[2] = d.vz, s.dir[3] = 0;
  speed_from_direction(s);

  const i16 shape = static_cast<i16>(s.step == 0 ? 0x4208 : 0x6208);
  s.unk_1a = shape;
  // The same halfword follows both the current and the previous position, the two points handed to
  // the contact queue.
  s.unk_32 = shape;
  // The flight starts where the starter put the shot: its first sphere has no sweep.
  for (int a = 0; a < 3; ++a) {
    s.prev_pos[a] = s.pos[a];
    s.prev_pos_fx[a] = s.pos_fx[a];
  }
  s.accel[0] = s.accel[1] = s.accel[2] = 0;
  const u32 level = level_index(kPlayerArmHitLevel);
  s.draw_word = ps1_r32(kHomingDrawWordTableAddr + 4 * level);
  s.draw_colour = 0x2E808080;
  for (int a = 0; a < 3; ++a) s.draw_pos[a] = s.pos[a];
  s.draw_flags = 0x60C0;
  s.radius = ps1_r8(kHomingRadiusTableAddr + level);
  s.mode = c_u8(s.mode + 1);
  s.sub_step = 0;  // age
  s.state = 0;
  s.hit_result = 0;

  // A shot that starts without a registered target returns its marker slot at once and flies
  // straight.
  if ((s.subtype & kHomingHoming) && !target_registered(s)) stop_homing(s);
  Projectile_queue_homing_contact(shot);
  func_8001A050(154, shot + 0x14);
}
PC_R4_FN(Projectile_init_homing, PLACEHOLDER)

void Projectile_step_homing(Ps1Address shot) {
  HomingShot& s = shot_at(shot);
  // The test comes before the move, so it covers the position reached in the previous step while
  // prev_pos still holds where that step began.
  const u32 probe = Contact_probe_and_damage(shot, 0);
  if (probe != 0 || s.hit_result != 0) {
    // 0: the shot met a sphere; 1: the map or a solid stopped it.
    Projectile_spawn_homing_end_effect(shot, probe == 0x7FFF ? 0 : 1);
    end_flight(shot);
    return;
  }
  for (int a = 0; a < 3; ++a) {
    s.prev_pos[a] = s.pos[a];
    s.prev_pos_fx[a] = s.pos_fx[a];
  }
  const u8 old_age = s.sub_step;
  s.sub_step = c_u8(old_age + 1);
  // The old age is compared: a range of 30 allows moves at ages 0 to 29 and ends the flight on the
  // next step. The age is one byte, so a range above 255 would never be reached.
  if (old_age >= Weapon_get_slot_range(kPlayerRecordAddr, 1)) {
    end_flight(shot);
    return;
  }

  if (s.subtype & kHomingHoming) {
    if (target_registered(s)) {
      i32 d[3];
      bool far = false;
      for (int a = 0; a < 3; ++a) {
        d[a] = s.target[a] - s.pos[a];
        far = far || d[a] < -kFar || d[a] > kFar;
      }
      // All three axes are divided together, which keeps the direction: 40000 becomes 10000 and
      // the squares fit again.
      if (far)
        for (i32& v : d) v = c_div(v, 4);
      const GteVectorLong way{d[0], d[1], d[2], 0};
      VectorNormalS(&way, &ps1_rec<GteVectorShort>(kWant));
      ps1_w16(kWant + 6, 0);  // a steer within the limit takes all 8 bytes into +0xA4
      // Already incremented, so the first step sees 1. Ages 1 to 3 turn up to 15 degrees each, 4
      // to 8 up to 2, and 9 up to 1: at most 56 degrees in all.
      const u8 age = s.sub_step;
      const Ps1Address dir = shot + 0xA4;
      if (age < 4)
        Math_steer_direction(dir, kWant, dir, 1060, 0x0F746EA4);  // 15 degrees
      else if (age <= 8)
        Math_steer_direction(dir, kWant, dir, 143, 0x0FFD813C);  // 2 degrees
      else
        Math_steer_direction(dir, kWant, dir, 71, 0x0FFF604C);  // 1 degree, the last turn
      speed_from_direction(s);
      if (age > 8) stop_homing(s);
    } else {
      stop_homing(s);
    }
  }

  for (int a = 0; a < 3; ++a) {
    // The fraction builds up in pos_fx and pos is only its rounded copy. A velocity of 5120 adds
    // 1310720, or 20 << 16.
    s.pos_fx[a] = c_add(s.pos_fx[a], c_mul(s.vel[a], 256));
    s.pos[a] = fx_round(s.pos_fx[a]);
    s.draw_pos[a] = s.pos[a];
  }
  s.draw_angle = c_s16(s.draw_angle + 5);
  Projectile_queue_homing_contact(shot);
}
PC_R4_FN(Projectile_step_homing, PLACEHOLDER)

void Projectile_queue_homing_contact(Ps1Address shot) {
  const HomingShot& s = shot_at(shot);
  const u32 value = static_cast<u32>(Weapon_get_slot_hit_value(kPlayerRecordAddr, 1)) | 0x08000000u;
  // The sweep runs between the current and previous positions with one radius at both ends; right
  // after setup the two points coincide.
  Nearobj_append_pair(shot + 0x14, s.radius, shot + 0x2C, s.radius, 0x200, s.spawn[0] != 0 ? 0x6000 : 0x4000, s.id,
                      shot + 0xC4, value, 0, 0x80);
}
PC_R4_FN(Projectile_queue_homing_contact, PLACEHOLDER)

Ps1Address Projectile_spawn_homing_end_effect(Ps1Address shot, i32 end_kind) {
  const Ps1Address slot = func_80031618();
  if (slot == 0) return 0;
  EffectSlot& e = ps1_rec<EffectSlot>(slot);
  const HomingShot& s = shot_at(shot);
  e.flags = 9;
  e.kind = 0x82;
  e.subtype = 1;
  for (int a = 0; a < 3; ++a) e.pos_a[a] = s.pos[a];
  e.spawn[0] = c_u8(end_kind);
  return slot;
}
PC_R4_FN(Projectile_spawn_homing_end_effect, PLACEHOLDER)

void Actor_init_effect_80(Ps1Address record, Ps1Address slot) {
  EffectSlot& e = ps1_rec<EffectSlot>(slot);
  e.flags = 7;
  e.kind = 0x80;
  e.subtype = 2;
  // Two successive byte values share one 8-byte entry: 4 and 5 both give index 2, at record +
  // 0x3B8.
  const u32 point = ps1_r8(record + 0x0A) / 2;
  std::memcpy(ps1_to_host(slot + 0x38), ps1_to_host(record + 0x3A8 + 8 * point), 8);
}
PC_R4_FN(Actor_init_effect_80, PLACEHOLDER)

void Actor_init_effect_83(Ps1Address record, Ps1Address slot, i32 which) {
  EffectSlot& e = ps1_rec<EffectSlot>(slot);
  e.flags = 3;
  e.kind = 0x83;
  e.subtype = 0;
  u32 at;
  switch (which) {
    case 0: at = 0x14; break;
    case 1: at = 0x418; break;
    case 2: at = 0x400; break;
    // Any other selector leaves the position untouched, though the flags, kind and subtype are
    // already written.
    default: return;
  }
  e.pos_a[0] = ps1_load<i16>(record + at);
  e.pos_a[1] = c_s16(ps1_load<i16>(record + at + 2) + 16);
  e.pos_a[2] = ps1_load<i16>(record + at + 4);
}
PC_R4_FN(Actor_init_effect_83, PLACEHOLDER)
