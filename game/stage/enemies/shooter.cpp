/*
 * Drives a stationary gun whose barrel turns and tilts while the body stays put. Each frame
 * Stg_shooter_run saves the old pose values, calls the handler for the mode byte, then poses the
 * model and registers its body for contact. Stg_shooter_step takes sight and damage before it
 * calls the state's routine, so a state sees this frame's flags. The states go from watching (0)
 * to firing (1) to waiting (2), then back to 1 while shots remain or to 0.
 */
#include "game/stage/enemies/shooter.h"

#include <cstdlib>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/framework/framework.h"

namespace stg {
using namespace foe;

namespace {

constexpr u32 kJoint2 = 0x190, kJoint3 = 0x198;
constexpr u32 kBodyCentre = 0x308;
constexpr u32 kOverrides = 0x310;
constexpr u32 kBarrel = 0x320;
constexpr u32 kAim = 0x322;
constexpr u32 kPitch = 0x328;
constexpr u32 kHitWordOff = 0x330;
constexpr u32 kSight = 0x338;
constexpr u32 kPitchDist = 0x348;
constexpr u32 kLimits = 0x34C;
constexpr u32 kDirOut = 0x354;
constexpr u32 kContact = 0x364;
constexpr u32 kShotSpeed = 0x366;
constexpr u32 kTargetPitch = 0x368;
constexpr u32 kFlags = 0x36A;
constexpr u32 kMemory = 0x36B;
constexpr u32 kCooldown = 0x36C;
constexpr u32 kShots = 0x36D;
constexpr u32 kNextShot = 0x36E;
constexpr u32 kBarrelSound = 0x370;

constexpr i32 kGravity = 172;
// The player's aim-point words, which the aim with lead reads.
constexpr Ps1Address kPlayerAimPoint = kPlayerRecordAddr + 0xC4;

const KindParamRecord& params(Ps1Address r) {
  return ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable20, ps1_rec<ObjectHeader>(r).kind, 0));
}
i32 aim(Ps1Address r) { return c_add(yaw(r), h(r, kAim)); }
// The aim is stored relative to the body's yaw, so the turn is measured from their sum and added
// to the aim alone.
void turn_aim(Ps1Address r) { set_h(r, kAim, c_add(h(r, kAim), func_80031BEC(r + 0x14, kPlayerPos, aim(r), 16))); }
bool in_front(Ps1Address r) {
  return Actor_probe_player_direction(r, kPlayerRecordAddr, r + kLimits, r + kDirOut, aim(r)) & 0x2;
}
bool alert(Ps1Address r) { return b(r, kFlags) & (kTurnerKnocked | kTurnerSpotted); }
void set_pitch(Ps1Address r, i32 v) { set_h(r, kPitch, v); }
bool low(i32 a) { return a < 2048 || a == 4095; }

}  // namespace

i32 Stg_shooter_run(Ps1Address r, const TurningModule& m) {
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 8);
  std::memcpy(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 16);
  std::memcpy(ps1_to_host(r + 0x5C), ps1_to_host(r + kBarrel), 8);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  call({m.table + 40, 0}, b(r, kRecMode), r, "shooter mode table");
  std::memcpy(ps1_to_host(kUnpackedPoseAddr), ps1_to_host(r + kOverrides), 32);
  Actor_pose_build_yaw(r);
  if (drawn(r)) func_8002C8CC(r, 80, 512, 0);
  if (b(r, kFlags) & kTurnerSolid) {
    // The word at +0x5C was copied before the handler ran, so a difference means the barrel or aim
    // moved this frame; pitch lies outside it and makes no sound. A reload of 10 repeats the sound
    // every 11th turning frame.
    if (w(r, kBarrel) != w(r, 0x5C)) {
      if (b(r, kBarrelSound) > 0) {
        set_b(r, kBarrelSound, b(r, kBarrelSound) - 1);
      } else {
        func_8001A050(kSoundShooterBarrel, r + 0x14);
        set_b(r, kBarrelSound, 10);
      }
    }
    std::memcpy(ps1_to_host(r + kBodyCentre), ps1_to_host(r + kJoint2), 8);
    func_800341BC(r + kBodyCentre, 160, 0, 0x8000, b(r, 1), r + kHitWordOff, b(r, kContact) | 0x04080000u, 0, 0);
  }
  set_w(r, kHitWordOff, 0);
  return 0;
}

i32 Stg_shooter_init(Ps1Address r) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  func_8002F9C4(r, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 0x200;
  set_b(r, kShotSpeed, 40);
  set_h(r, kLimits, 2);
  set_h(r, kLimits + 2, 9);
  set_h(r, kLimits + 4, 4);
  // The 40 bytes reach from the pose overrides through the hit word, so the first live frame reads
  // no stale damage.
  std::memset(ps1_to_host(r + kOverrides), 0, 40);
  set_w(r, kTargetPitch, static_cast<u32>(kTurnerSolid) << 16);  // target pitch 0, state flags solid
  set_b(r, kCooldown, 0);
  set_b(r, kBarrelSound, 0);
  set_w(r, kPitchDist, player_dist(r));
  set_b(r, kContact, params(r).family[0]);
  Chase_init(r + kSight, 12, -96);
  set_b(r, kRecMode, 1);
  set_step(r, 0);
  a.colour = 0x4210;
  set_w(r, 0x78, 0);
  const i32 life = params(r).hit_points * 16;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  return 0;
}

i32 Stg_shooter_step(Ps1Address r, const TurningModule& m) {
  if (Chase_step_toward_player_with_yaw(r + kSight, r, aim(r))) {
    set_b(r, kFlags, (b(r, kFlags) | kTurnerSpotted) & ~kTurnerKnocked);
  } else {
    clr_b(r, kFlags, kTurnerSpotted);
  }
  const u32 hit = w(r, kHitWordOff);
  // Damage is the low 16 bits, but bits 16 to 23 also count, so a hit can flash and alert the gun
  // without costing life.
  if (hit & 0xFFFFFF) {
    ps1_rec<ActorRecord>(r).colour = 0x7FFF;
    set_h(r, 0xB2, h(r, 0x6E));
    set_h(r, 0x6E, c_sub(h(r, 0x6E), static_cast<i32>(hit & 0xFFFF)));
    or_b(r, kFlags, kTurnerKnocked);
    if (h(r, 0x6E) > 0) {
      func_8001A050(kSoundEnemyHit, r + 0x14);
    } else {
      enter(r, 3);
      set_b(r, kFlags, (b(r, kFlags) & 0xF3) | kTurnerKnocked);
    }
  }
  return call({m.table + 52, 1}, state(r), r, "shooter state table");
}

i32 Stg_shooter_watch(Ps1Address r) {
  if (b(r, kCooldown) > 0) set_b(r, kCooldown, b(r, kCooldown) - 1);
  // Sight reloads the memory to 180. Each unseen call takes one off and sets again the flag that
  // Stg_shooter_step has just cleared, so tracking outlasts sight by 180 calls. Memory alone never
  // starts a salvo.
  if (b(r, kFlags) & kTurnerSpotted) {
    set_b(r, kMemory, 180);
    const u32 d = player_dist(r);
    // The distance is squared: 0x8001 to 0xA1FFFF is about 181 to 3258 units.
    if (d >= 0x8001 && d <= 0xA1FFFF && in_front(r) && b(r, kCooldown) == 0) {
      enter(r, 1);
      set_b(r, kShots, 3);
      set_b(r, kNextShot, 0);
    }
  } else if (b(r, kMemory) > 0) {
    set_b(r, kMemory, b(r, kMemory) - 1);
    or_b(r, kFlags, kTurnerSpotted);
  }
  if (alert(r)) {
    turn_aim(r);
    Stg_track_player_pitch(r);
  }
  return 0;
}

i32 Stg_shooter_fire(Ps1Address r) {
  if (b(r, kShots) == 0) return 0;
  turn_aim(r);
  // With no free slot the shot is skipped, yet the effect, the shot count and the wait go on, so
  // the salvo still ends.
  const Ps1Address s = func_80031518();
  if (s != 0) {
    func_8001A050(kSoundShooterShot, r + 0x14);
    auto& o = ps1_rec<ObjectRecord>(s);
    // MENDED: the take leaves the flags of the freed record (0): set live and
    // drawn as the turning actor's shells of the same kind are, or the shot
    // would never fly.
    o.flags = 3;
    o.kind = 1;
    o.slot = 0;
    o.spawn[3] = 3;
    for (u32 a = 0; a < 3; ++a) {
      const i16 v = h(r, kJoint3 + 2 * a);
      o.pos[a] = v;
      o.pos_fx[a] = c_sll(v, 16);
    }
    const i16 ay = c_s16(c_sub(h(kPlayerPos, 2), 80));
    if (in_front(r)) {
      set_h(kPlayerAimPoint, 0, h(kPlayerPos, 0));
      set_h(kPlayerAimPoint, 4, h(kPlayerPos, 4));
    } else {
      // Straight ahead of the barrel at the player's distance.
      const i32 d = SquareRoot0(static_cast<i32>(player_dist(r)));
      set_w(r, 0x80, static_cast<u32>(d));
      // Adding half a turn and then subtracting the offset gives a point ahead: with aim 0 and
      // distance 1000, rcos(2048) is -4096, so Z grows by 1000.
      const i32 toward = c_add(aim(r), 2048);
      set_h(kPlayerAimPoint, 0, c_sub(h(r, 0x14), c_sra(c_mul(rsin(toward), d), 12)));
      set_h(kPlayerAimPoint, 4, c_sub(h(r, 0x18), c_sra(c_mul(rcos(toward), d), 12)));
    }
    set_h(kPlayerAimPoint, 2, ay);
    Math_aim_at_target_with_lead(s, kPlayerRecordAddr, 40, 0, kGravity);
  }
  Stg_track_player_pitch(r);
  const Ps1Address fx = func_80031618();
  if (fx != 0) {
    auto& e = ps1_rec<EffectSlot>(fx);
    e.flags = 3;
    e.kind = 0x83;
    std::memcpy(e.pos_a, ps1_to_host(r + kJoint3), 6);
  }
  set_b(r, kShots, b(r, kShots) - 1);
  set_b(r, kNextShot, 70);
  enter(r, 2);
  return 0;
}

i32 Stg_shooter_wait_next_shot(Ps1Address r) {
  const u8 t = b(r, kNextShot);
  if (t > 0) set_b(r, kNextShot, t - 1);
  // The barrel holds still for 11 frames after a shot, while the count runs from 70 to 60, and may
  // then track again.
  if (alert(r) && t < 60) {
    turn_aim(r);
    Stg_track_player_pitch(r);
  }
  if (b(r, kNextShot) != 0) return 0;
  if (b(r, kShots) > 0) {
    enter(r, 1);
  } else {
    enter(r, 0);
    set_b(r, kCooldown, 60);
    set_b(r, kShots, 3);
  }
  return 0;
}

i32 Stg_track_player_pitch(Ps1Address r) {
  const i32 old = h(r, kPitch);
  const i32 a = old & 0xFFF;
  const i32 target = h(r, kTargetPitch);
  const u32 d = player_dist(r);
  // While the distance is unchanged and the pitch has not reached its target, the stored target is
  // reused and no new launch pitch is computed.
  if (d == w(r, kPitchDist) && old != target) {
    const i32 t = target & 0xFFF;
    const bool near = std::abs(t - a) <= 32;
    const i32 toward = a < t ? a + 32 : a - 32;
    const i32 away = a < t ? a - 32 : a + 32;
    // Steps of 32 cross between the half circles through 0: from 4000 toward 100 the pitch goes
    // 4032, 4064, 4096, which masks to 0, and then climbs.
    if (!(target & 0x800))
      set_pitch(r, near ? t : low(a) ? toward : away);
    else if (t != 0xFFF)
      set_pitch(r, near ? t : (old & 0x800) ? toward : away);
    set_w(r, kPitchDist, d);
    return 0;
  }
  const i32 launch = Math_compute_launch_pitch(r + kJoint3, kPlayerPos, 40, 0, kGravity);
  const i32 l = launch & 0xFFF;
  set_h(r, kTargetPitch, l);
  i32 next = l;
  const bool near = std::abs(a - l) <= 32;
  const bool up = l >= a;
  // A fresh target follows the same rule and snaps within 32. From 4095 neither test applies, so
  // the pitch jumps straight to the launch pitch.
  if (!(old & 0x800) && !near)
    next = (l < 2048 || l > 4094) ? (up ? a + 32 : a - 32) : (up ? a - 32 : a + 32);
  if (!low(a) && !near) next = (launch & 0x800) ? (up ? a + 32 : a - 32) : (up ? a - 32 : a + 32);
  set_pitch(r, next);
  set_w(r, kPitchDist, d);
  return 0;
}

// Leaves the pitch alone within 32 of the target, where Stg_step_angle_toward snaps to it; the two
// take their angles in opposite order.
i32 Stg_retarget_angle_toward(Ps1Address r, i32 current, i32 target) {
  if (std::abs(c_sub(current, target)) <= 32) return 0;
  set_pitch(r, target < current ? c_sub(current, 32) : c_add(current, 32));
  return 0;
}

// Steps against the numeric difference to reach the target through 0. There is no closeness test,
// so equal angles still lower the pitch by 32.
i32 Stg_retarget_angle_away(Ps1Address r, i32 current, i32 target) {
  set_pitch(r, target < current ? c_add(current, 32) : c_sub(current, 32));
  return 0;
}

i32 Stg_step_angle_toward(Ps1Address r, i32 target, i32 current) {
  if (std::abs(c_sub(target, current)) <= 32)
    set_pitch(r, target);
  else
    set_pitch(r, current < target ? c_add(current, 32) : c_sub(current, 32));
  return 0;
}

i32 Stg_step_angle_away(Ps1Address r, i32 target, i32 current) {
  if (std::abs(c_sub(target, current)) <= 32)
    set_pitch(r, target);
  else
    set_pitch(r, current < target ? c_sub(current, 32) : c_add(current, 32));
  return 0;
}

}  // namespace stg
