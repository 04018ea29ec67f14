/*
 * Moves three kinds of steered projectile, each by routines run once a frame on its record. The
 * usual step tests for a contact, saves the old position, turns a unit direction toward the target
 * by a limited angle, derives velocity and position from it, and queues a near-object entry for
 * the new place. The shot takes its numbers and extra routines from a stage data row, while the
 * orb passes through grow, fly and fade and calls routines handed in by the overlay. The desired
 * direction is passed through one shared local, so it has to be used before the next aim
 * overwrites it.
 */
#include "game/stage/objects/homing_shots.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

HomingShotRecord& shot(Ps1Address r) { return ps1_rec<HomingShotRecord>(r); }
HomingOrbRecord& orb(Ps1Address r) { return ps1_rec<HomingOrbRecord>(r); }

// The shot's row: stage data indexed by the subtype, read where it lies.
Ps1Address row_addr(Ps1Address r, const stg::HomingShots& k) {
  // Rows are 44 bytes, so subtype 2 lies at +88; seven rows fill 0x134 bytes, right up to the
  // start table.
  return c_add(k.table, c_mul(static_cast<i32>(sizeof(HomingShotRow)), shot(r).subtype));
}
const HomingShotRow& row(Ps1Address r, const stg::HomingShots& k) { return ps1_rec<HomingShotRow>(row_addr(r, k)); }

// One of the row's routines: the start, per-frame or end table by its routine set.
void run_set(Ps1Address r, const stg::HomingShots& k, u32 table, const char* what) {
  stg::call({static_cast<Ps1Address>(c_add(k.table, static_cast<i32>(table))), 0}, row(r, k).routine_set, r, what);
}
void end_shot(Ps1Address r, const stg::HomingShots& k) {
  // The end routine runs first, while the record still belongs to the shot.
  run_set(r, k, kHomingShotEnds, "homing shot end routines");
  func_800318D8(r);
}

void copy8(Ps1Address to, Ps1Address from) { std::memmove(ps1_to_host(to), ps1_to_host(from), 8); }
// Previous position := current, in both forms.
void keep_previous(Ps1Address r) {
  // The i16 position goes from +0x14 to +0x2C and the 16.16 one from +0x1C to +0x34; both record
  // types share these offsets.
  copy8(r + 0x2C, r + 0x14);
  std::memmove(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 16);
}
// The trail of `n` points moves back one place, the current position first.
void push_trail(Ps1Address r, u32 n) {
  const Ps1Address trail = r + 0xD4;
  // Copies from the oldest place down, so that no point is overwritten before it has moved. n must
  // be at least 1.
  for (u32 i = n - 1; i > 0; --i) copy8(trail + 8 * i, trail + 8 * (i - 1));
  copy8(trail, r + 0x14);
}

// The desired direction toward the target's i16 position, normalised into
// the local vector; an offset beyond the far limit is quartered first.
Ps1Address aim_at_target(Ps1Address r) {
  const auto& s = shot(r);
  i32 d[3];
  bool far = false;
  for (u32 a = 0; a < 3; ++a) {
    d[a] = c_sub(ps1_load<i16>(s.target + 2 * a), s.pos[a]);
    far = far || d[a] < -kHomingFar || d[a] > kHomingFar;
  }
  // All three parts shrink together, so the direction holds. The limit keeps the sum of squares
  // within 32 bits: 3 x 26750 x 26750 = 2146687500, just under 2147483648.
  if (far)
    for (i32& v : d) v = c_sra(v, 2);
  const GteVectorLong way{d[0], d[1], d[2], 0};
  auto& want = ps1_rec<GteVectorShort>(kLocalHomingDesired);
  VectorNormalS(&way, &want);
  want.pad = 0;
  return kLocalHomingDesired;
}

// Velocity from the direction at the current speed, then the speed's change:
// the cap once the sum reaches it.
void speed_up(HomingShotRecord& s, i32 acceleration, i32 cap) {
  // Direction 4096 at speed 100 gives 4096 x 100 >> 4 = 25600, which is 100 units in 1/256 steps.
  // The result is an i16, so one axis holds less than 128 units a frame. The speed changes only
  // afterwards, so the first step still flies at launch speed.
  for (u32 a = 0; a < 3; ++a) s.vel[a] = c_s16(c_sra(c_mul(s.dir[a], s.speed), 4));
  const i32 sum = c_add(s.speed, acceleration);
  s.speed = c_s16(sum >= cap ? cap : sum);
}

// 16.16 position += velocity << 8; the i16 position is its integer part.
void move_truncated(HomingShotRecord& s) {
  for (u32 a = 0; a < 3; ++a) {
    // A velocity of 25600 becomes 6553600, or 100.0 in 16.16. The fraction stays in pos_fx, so
    // slow movement is not lost when pos drops it.
    s.pos_fx[a] = c_add(s.pos_fx[a], c_sll(s.vel[a], 8));
    s.pos[a] = c_s16(c_sra(s.pos_fx[a], 16));
    s.draw_pos[a] = s.pos[a];
  }
}

void trail_smoke(Ps1Address r) {
  const Ps1Address m = func_80031518();
  if (m == 0) return;  // the pool is full: no smoke this step
  ps1_w8(m, 1);
  // One halfword fills two bytes, the low one first: kind 0x33 at +2 and subtype 0xFE at +3.
  ps1_w16(m + 2, kTrailSmokeKind);
  copy8(m + 0xAC, r + 0x14);
}

// Only starts the fade: the age goes back to 0 for the colour ramp, and Stg_homing_orb_fade frees
// the record later.
void orb_end(Ps1Address r) {
  auto& o = orb(r);
  o.mode = kOrbFade;
  o.sub_step = kOrbBands;
  o.age = 0;
  func_8001A050(kOrbEndSound, r + 0x14);
}

}  // namespace

namespace stg {

// The shot.

i32 Stg_dispatch_homing_shot_state(Ps1Address record, const HomingShots& k) {
  const Ps1Address states = static_cast<Ps1Address>(c_add(k.table, kHomingShotStates));
  return call({states, 0}, shot(record).mode, record, "homing shot states");
}

i32 Stg_homing_shot_init(Ps1Address record, const HomingShots& k) {
  auto& s = shot(record);
  const Ps1Address ra = row_addr(record, k);
  const HomingShotRow& w = row(record, k);
  s.flags |= 0x06;
  // Clears +0xBC to +0xCB, which takes in the hit and link words but stops short of dir and leaves
  // the target address at +0xB8 alone.
  std::memset(ps1_to_host(record + 0xBC), 0, 0x10);
  s.collision_vec = c_add(ra, 0x10);
  // Forward is -Z. The owner's matrix turns this vector, and normalising brings it back to length
  // 4096 even if the matrix carries a scale.
  const GteVectorShort ahead{0, 0, -4096, 0};
  GteVectorLong turned{}, unit{};
  ApplyMatrix(&s.matrix, &ahead, &turned);
  VectorNormal(&turned, &unit);
  s.dir[0] = c_s16(unit.vx), s.dir[1] = c_s16(unit.vy), s.dir[2] = c_s16(unit.vz);
  s.speed = w.launch_speed;
  for (u32 a = 0; a < 3; ++a) {
    s.vel[a] = c_s16(c_sra(c_mul(s.dir[a], s.speed), 4));
    s.accel[a] = c_s16(c_sra(c_mul(s.dir[a], w.acceleration), 4));
  }
  // The kind is lent to the model binding and set to 0 straight after it.
  s.kind = w.model_kind;
  func_8002F9C4(record, c_add(ra, 1));
  shot(record).kind = 0;
  s.mode = c_u8(s.mode + 1);
  for (u32 a = 0; a < 3; ++a) {
    s.pos_fx[a] = c_sll(s.pos[a], 16);
    s.draw_pos[a] = s.pos[a];
  }
  s.colour = 0x00808080;
  keep_previous(record);
  // All trail points start at the launch position, so the first draw has four valid places.
  for (u32 i = 0; i < kShotTrailPoints; ++i) copy8(record + 0xD4 + 8 * i, record + 0x14);
  // A lifetime of 30 gives 30 flying steps; the 31st finds 0 and ends the shot.
  s.sub_step = row(record, k).lifetime;
  Stg_homing_shot_add_near_entry(record, k);
  run_set(record, k, kHomingShotStarts, "homing shot start routines");
  return 0;
}

i32 Stg_homing_shot_step(Ps1Address record, const HomingShots& k) {
  // The probe must come before Stg_homing_shot_add_near_entry, which zeroes the hit word further
  // down. Any answer other than 0 and kHomingContact ends the shot at once, with no movement or
  // drawing.
  const u32 h = Contact_probe_and_damage(record, row(record, k).map_damage);
  if (h != 0 && h != kHomingContact) {
    end_shot(record, k);
    return 0;
  }
  // A matching contact ends the shot, yet this frame's step still runs: the
  // record leaves its slot only at the frame's end.
  if (h == kHomingContact && (shot(record).hit_word & row(record, k).contact_mask)) end_shot(record, k);
  // Both saves come before the move, so the newest trail point is the place the shot is about to
  // leave.
  push_trail(record, kShotTrailPoints);
  keep_previous(record);
  auto& s = shot(record);
  if (s.sub_step == 0) {
    // QUIRK: after a matching contact in the same frame the end routine runs
    // again and the record is freed a second time (which changes nothing).
    end_shot(record, k);
    return 0;
  }
  s.sub_step = c_u8(s.sub_step - 1);
  const HomingShotRow& w = row(record, k);
  // The direction is turned in place, and the steps below build on it in order: velocity, facing
  // along that velocity, then position and the entry at the new place.
  Math_steer_direction(record + 0xCC, aim_at_target(record), record + 0xCC, w.turn_sine, w.turn_cosine);
  speed_up(s, w.acceleration, w.speed_cap);
  Stg_homing_shot_face_velocity(record);
  move_truncated(s);
  Stg_homing_shot_add_near_entry(record, k);
  Stg_homing_shot_draw_quads(record, k);
  run_set(record, k, kHomingShotPerFrame, "homing shot per-frame routines");
  return 0;
}

i32 Stg_homing_shot_add_near_entry(Ps1Address record, const HomingShots& k) {
  const HomingShotRow& w = row(record, k);
  // The damage sits in the low byte of the value: 12 gives 0x040A000C.
  func_800341BC(record + 0x14, w.radius, 0, 0x8000, shot(record).id, record + 0xC4, kHomingShotValue | w.damage, 0,
                0x80);
  shot(record).hit_word = 0;
  return 0;
}

i32 Stg_homing_shot_face_velocity(Ps1Address record) {
  auto& s = shot(record);
  const i32 h = SquareRoot0(c_add(c_mul(s.vel[0], s.vel[0]), c_mul(s.vel[2], s.vel[2])));
  // Pitch comes from the vertical speed against the horizontal one. The yaw gets half a turn more
  // because the model looks along -Z: flight along -Z gives 2048 + 2048 = 4096, a full turn and so
  // no rotation.
  const GteVectorShort angles{c_s16(ratan2(s.vel[1], h)), c_s16(c_add(ratan2(s.vel[0], s.vel[2]), 2048)), 0, 0};
  RotMatrixYXZ(&angles, &s.matrix);
  const GteVectorLong eighth{512, 512, 512, 0};
  // The rotation has just been written afresh, so the scale of 512 / 4096, one eighth, is applied
  // once and does not build up.
  ScaleMatrix(&s.matrix, &eighth);
  return 0;
}

i32 Stg_homing_shot_draw_quads(Ps1Address record, const HomingShots& k) {
  for (u32 i = 0; i < kShotTrailPoints; ++i) {
    const Ps1Address p = Effect_take_sprite_primitive();
    if (p == 0) continue;  // the frame's primitives are all taken: no quad
    const Ps1Address texel = c_add(k.table, static_cast<i32>(kHomingShotTexels + 2 * i));
    const u32 u = ps1_r8(texel), v = ps1_r8(texel + 1);
    // Each quad shows 32 x 32 texels with both edges included: u = 64 runs to 95. Point i, newest
    // first, has its own texel pair.
    const u32 u1 = c_u8(static_cast<i32>(u) + 31), v1 = c_u8(static_cast<i32>(v) + 31);
    const Ps1Address at = record + 0xD4 + 8 * i;
    auto& q = ps1_rec<EffectSpritePrimitive>(p);
    q.colour = kHomingShotQuadColour;
    ps1_w32(p + kSpriteXY, ps1_r32(at));
    q.z = ps1_r32(at + 4);
    q.uv0_clut = u | v << 8 | 0x3D48u << 16;
    q.uv1_tpage = u1 | v << 8 | 0x002Eu << 16;
    q.uv2 = c_u16(static_cast<i32>(u | v1 << 8));
    q.uv3 = c_u16(static_cast<i32>(u1 | v1 << 8));
    q.half_size = 20;
  }
  return 0;
}

i32 Stg_homing_shot_launch_sound_141(Ps1Address record) {
  shot(record).spawn[0] = static_cast<u8>(kHomingShotSoundDelay);
  func_8001A050(kHomingShotLaunchSound, record + 0x14);
  return 0;
}

// Counts down from the value the launch sound routine stores. From 10, nine calls bring it to 1,
// the tenth plays the sound, and 0 then means idle.
i32 Stg_homing_shot_delayed_sound_142(Ps1Address record) {
  auto& s = shot(record);
  const i8 left = c_s8(s.spawn[0]);
  if (left == 0) return 0;
  if (left == 1) {
    func_8001A050(kHomingShotSecondSound, record + 0x14);
    s.spawn[0] = 0;
    return 0;
  }
  s.spawn[0] = c_u8(left - 1);
  return 0;
}

i32 Stg_idle_homing_shot_sound_0(Ps1Address) { return 0; }
i32 Stg_idle_homing_shot_2(Ps1Address) { return 0; }

// The orb.

i32 Stg_homing_orb_init(Ps1Address record) {
  auto& o = orb(record);
  // The 16.16 position is the source here; the i16 position and the sprite's place are derived
  // from it.
  for (u32 a = 0; a < 3; ++a) {
    o.pos[a] = c_s16(c_sra(o.pos_fx[a], 16));
    o.sprite.pos[a] = o.pos[a];
  }
  o.flags |= 0x02;
  o.sprite.tpage = c_u16(kOrbSpriteTexture);
  o.sprite.clut = c_u16(kOrbSpriteTexture >> 16);
  o.sprite.colour = kOrbColour;
  o.spawn[2] = 0;
  o.spawn[3] = 0;
  ps1_w32(record + 0x96, 0x00082060);  // texel (0x60, 0x20), half size 8
  // One word sets four header bytes, the lowest first: mode 1, state 0, step 0 and sub_step 0x18 =
  // 24.
  ps1_w32(record + kRecMode, 0x18000001);  // grow, with 24 bands to finish
  o.spawn[0] = 0;
  o.age = 0;
  copy8(record + 0x2C, record + 0x14);
  o.hit_word = 0;
  std::memmove(ps1_to_host(record + 0x34), ps1_to_host(record + 0x1C), 16);
  func_8001A050(kOrbStartSound, record + 0x14);
  return 0;
}

i32 Stg_homing_orb_grow(Ps1Address record, const HomingOrb& k) {
  auto& o = orb(record);
  o.age = o.age + 1;
  for (u32 a = 0; a < 3; ++a) o.sprite.pos[a] = o.pos[a];
  // Nothing here lowers sub_step; the phase lasts until the ring routine has brought it to 0.
  if (o.sub_step != 0) {
    k.ring_expand(record);
    return 0;
  }
  o.mode = kOrbFly;
  // The value 1 lacks the kOrbReleased bit, so the fly step holds the orb until that bit is set.
  o.spawn[0] = 1;
  // This first direction is what the flight's limited turning starts from.
  k.dir_to_player(static_cast<i32>(record + 0xA4), record);
  func_8001A050(kOrbFlySound, record + 0x14);
  return 0;
}

i32 Stg_homing_orb_fly(Ps1Address record, const HomingOrb& k) {
  // The index is signed and steps by words: 2 reads at +8.
  const auto table = [&](Ps1Address t) { return ps1_r32(c_add(t, 4 * c_s8(orb(record).spawn[1]))); };
  const u32 h = Contact_probe_actor(record);
  if (h != 0) {
    Stage_idx_damage_hit_mask(static_cast<i32>(h), static_cast<i32>(table(k.hit_masks)));
    orb_end(record);
  } else if (ps1_r8(record + 0x9F) & 0x02) {
    orb_end(record);
  } else {
    keep_previous(record);
    auto& o = orb(record);
    // A held orb still ends on a contact, but it does not move, use up its timer or queue a near
    // entry. Refilling the trail at the present place keeps old points from showing as a streak at
    // release.
    if (!(o.spawn[0] & kOrbReleased)) {
      for (u32 i = 0; i < kHomingOrbTrailPoints; ++i) copy8(record + 0xD4 + 8 * i, record + 0x14);
      for (u32 a = 0; a < 3; ++a) o.sprite.pos[a] = o.pos[a];
      return 0;
    }
    o.sub_step = c_u8(o.sub_step - 1);  // from 0 the first flight frame leaves 255
    // Counting from 255, the timer reaches 0 on the 256th flight frame, after 255 frames of
    // movement.
    if (o.sub_step == 0) {
      func_800318D8(record);  // run out: no fade, no sound
    } else {
      k.dir_to_player(static_cast<i32>(kLocalHomingDesired), record);
      // A sine of 50 / 4096 limits the turn to about 0.7 degrees a frame.
      Math_steer_direction(record + 0xA4, kLocalHomingDesired, record + 0xA4, 50, 0x0FFFB10B);
      for (u32 a = 0; a < 3; ++a) {
        // 4096 x 25 >> 2 = 25600, which is 100 units in 1/256 steps.
        o.vel[a] = c_s16(c_sra(c_mul(o.dir[a], kOrbSpeedQuarters), 2));
        o.pos_fx[a] = c_add(o.pos_fx[a], c_sll(o.vel[a], 8));
      }
      func_80030150(record + 0x1C, record + 0x14);
      k.trail_sprites(record);
      push_trail(record, kHomingOrbTrailPoints);
      for (u32 a = 0; a < 3; ++a) o.sprite.pos[a] = o.pos[a];
      if (o.flags & 1)
        func_800341BC(record + 0x14, kOrbRadius, 0, 0xA000, o.id, record + 0x9C, table(k.values) | kOrbValueBits, 0,
                      0x80);
    }
  }
  orb(record).hit_word = 0;
  return 0;
}

i32 Stg_homing_orb_fade(Ps1Address record, const HomingOrb& k) {
  auto& o = orb(record);
  const u32 n = o.age;
  // Ages 0 to 3 give red and blue 64, 48, 32, 16 and green 224, 168, 112, 56, so the ramp starts
  // exactly at kOrbColour. From age 4 the ball is black and its 0x02 flag is cleared, while the
  // record lives on until the ring bands are done.
  if (n <= 3) {
    const u32 rb = (4 - n) * 16, g = 224 - 56 * n;
    o.sprite.colour = 0x2E000000u | rb << 16 | g << 8 | rb;
  } else {
    o.flags &= static_cast<u8>(~0x02);
    o.sprite.colour = 0x2E000000u;
  }
  o.age = n + 1;
  if (o.sub_step != 0)
    k.ring_fade(record);
  else
    func_800318D8(record);
  return 0;
}

// Stage 0x1A's trail.

i32 Stg_homing_trail_step(Ps1Address record, const HomingTrail& k) {
  auto& s = shot(record);
  const u32 h = Contact_probe_and_damage(record, 0);
  keep_previous(record);
  // A contact moves to the next mode, yet the rest of the step still runs: step goes from 0 to 1,
  // so the trail steers and moves once more.
  if (h != 0) {
    s.state = 0;
    s.mode = c_u8(s.mode + 1);
    s.step = 0;
    s.sub_step = 0;
    trail_smoke(record);
  } else if (s.step % 8 == 0) {
    trail_smoke(record);
  }
  s.step = c_u8(s.step + 1);
  // Counts 1 to 9 steer and speed up, 10 to 59 fly on with the last velocity, and 60 goes to the
  // next mode without moving.
  if (s.step <= kTrailLastStep) {
    if (s.step <= kTrailSteerSteps) {
      // A sine of 357 / 4096 allows a turn of about 5 degrees a step.
      Math_steer_direction(record + 0xCC, aim_at_target(record), record + 0xCC, 357, 0x0FF069DA);
      speed_up(s, ps1_load<i16>(k.acceleration), ps1_load<i16>(k.cap));
    }
    move_truncated(s);
    s.sub_step = c_u8(s.sub_step + 1);
  } else {
    s.mode = c_u8(s.mode + 1);
    s.state = 0;
    s.step = 0;
    s.sub_step = 1;
  }
  k.set_matrix(record);
  k.queue_near(record);
  return 0;
}

}  // namespace stg
