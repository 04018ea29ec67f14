/*
 * Runs an actor with a body yaw and a turret whose angle is stored relative to that yaw. Each
 * frame the update refreshes sight, takes damage off the life and may switch state, then calls the
 * state's routine, animates and builds the pose. The driving state ends in an attack check that
 * can start a shell burst or waves of paired fragments. A burst returns to the state saved before
 * it, while a retreat or recoil goes back to state 1 with its attack cleared. The last two
 * routines blow the actor up and can reuse its record as a flying wreck.
 */
#include "game/stage/enemies/turning_actor.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/objects.h"

namespace stg {
using namespace foe;

namespace {

constexpr u32 kJoint0 = 0x180, kJoint1 = 0x188, kJoint2 = 0x190;
constexpr u32 kProbePoint = 0xC4;
constexpr u32 kBodyCentre = 0x2E8;
constexpr u32 kHitWordOff = 0x2F0;
constexpr u32 kHitSource = 0x2F8;
constexpr u32 kSight = 0x300;
constexpr u32 kLimits = 0x310;
constexpr u32 kDirOut = 0x318;
constexpr u32 kAccumulated = 0x328;
constexpr u32 kContact = 0x32A;
constexpr u32 kTurret = 0x32C;
constexpr u32 kTimer = 0x32E;
constexpr u32 kDriveSound = 0x330;
constexpr u32 kTurretSound = 0x331;
constexpr u32 kFlags = 0x332;
constexpr u32 kRecoilFrames = 0x333;
constexpr u32 kSaved = 0x334;
constexpr u32 kAttack = 0x336;
constexpr u32 kWaves = 0x337;
constexpr u32 kStartDelay = 0x338;
constexpr u32 kInterval = 0x339;
constexpr u32 kBurstLock = 0x33A;
constexpr u32 kCooldown = 0x33B;
constexpr u32 kNear = 0x33C;

constexpr i32 kSpeed = 160;

const KindParamRecord& params(Ps1Address r) {
  return ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable20, ps1_rec<ObjectHeader>(r).kind, 0));
}
u8 flags(Ps1Address r) { return b(r, kFlags); }
bool spotted(Ps1Address r) { return flags(r) & kTurnerSpotted; }
i16 turret(Ps1Address r) { return h(r, kTurret); }
void turn_turret(Ps1Address r, i32 by) { set_h(r, kTurret, c_add(turret(r), by)); }
i32 aim(Ps1Address r) { return c_add(yaw(r), turret(r)); }
// Signed turn toward the player's bearing from `angle`, at most `limit`.
i32 toward(Ps1Address r, i32 angle, i32 limit) { return func_80031BEC(r + 0x14, kPlayerPos, angle, limit); }
// A sound on a countdown byte: counted down while above 0, queued and
// reloaded at 0.
void countdown_sound(Ps1Address r, u32 off, i32 id, i32 reload) {
  const u8 c = b(r, off);
  if (c > 0) {
    set_b(r, off, c - 1);
    return;
  }
  func_8001A050(id, r + 0x14);
  // The call that counts down to 0 makes no sound, so a reload of 24 repeats it on every 25th
  // call.
  set_b(r, off, reload);
}
// The turret's sound and how far it may turn this frame: slow (6) while it
// turns the same way as the body, 24 otherwise.
i32 turret_limit(Ps1Address r, i32 body, i32 c) {
  if (c == 0) {
    set_b(r, kTurretSound, 0);
    return 24;
  }
  countdown_sound(r, kTurretSound, kSoundTurnerTurret, 8);
  // The body's turn already carries the turret along, so a turret going the same way adds at most
  // 6: a body turn of 6 and a wanted 12 multiply to 72, which is above 0. A body at rest gives 0
  // and the fast limit.
  return c_mul(body, c) <= 0 ? 24 : 6;
}
void count_down_b(Ps1Address r, u32 off) {
  if (b(r, off) > 0) set_b(r, off, b(r, off) - 1);
}
void save_state(Ps1Address r) { ps1_w16(r + kSaved, ps1_r16(r + kRecState)); }
void restore_state(Ps1Address r) { ps1_w16(r + kRecState, ps1_r16(r + kSaved)); }
// Byte 0xAC is the wanted clip and 0xAD the playing one. A state asks for a clip by writing 0xAC
// alone, new_clip then turns true, and this call makes the two equal again.
void select_clip(Ps1Address r, i32 clip) {
  set_b(r, 0xAC, clip);
  set_b(r, 0xAD, clip);
  Actor_anim_select_no_yaw_pose(r, clip, 0);
}
bool new_clip(Ps1Address r) { return b(r, 0xAC) != b(r, 0xAD); }
bool player_in_front(Ps1Address r) {
  return Actor_probe_player_direction(r, kPlayerRecordAddr, r + kLimits, r + kDirOut, aim(r)) & 0x2;
}
// The map move after a drive and the ground snap unless it met a floor or
// ceiling; the map bits.
u32 map_move_and_snap(Ps1Address r) {
  const u32 m = func_8004B414(r);
  if (!(m & 0x3000)) put_on_ground(r, func_80048E6C(r));
  return m;
}
// Moves along the given angle by the speed at +0x44 without touching the yaw, so the caller
// decides whether it goes backward or forward.
void drive_back(Ps1Address r, i32 angle) {
  Position_add_rotated_offset(r + 0x14, r + 0x1C, angle, h(r, 0x44), 0, 0);
}
// A record's i16 point and its 16.16 copy.
void place(Ps1Address r, Ps1Address point, i32 dy) {
  for (u32 a = 0; a < 3; ++a) {
    const i32 v = c_add(ps1_load<i16>(point + 2 * a), a == 1 ? dy : 0);
    set_h(r, 0x14 + 2 * a, v);
    set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(v, 16)));
  }
}
// Back to turning and driving once a retreat or recoil is over.
void resume(Ps1Address r) {
  enter(r, 1);
  set_b(r, kAttack, 0);
  set_b(r, kCooldown, 0);
}

}  // namespace

i32 Stg_turning_actor_run(Ps1Address r, const TurningModule& m) {
  save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  call({m.table, 1}, b(r, kRecMode), r, "turning actor mode table");
  set_w(r, kHitWordOff, 0);
  return 0;
}

i32 Stg_turning_actor_init(Ps1Address r, const TurningModule& m) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  const auto& g = ps1_rec<GameStateBlock>(kGameStateBlockAddr);
  if (g.stage == 0x0A && g.area == 0)
    Table_lookup_entry_alt(r, 0);
  else
    func_8002F9C4(r, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 0x300;
  set_b(r, kDriveSound, 0);
  set_b(r, kTurretSound, 0);
  set_b(r, kFlags, kTurnerSolid);
  set_h(r, kLimits, 2);
  set_h(r, kLimits + 2, 9);
  set_h(r, kLimits + 4, 4);
  set_h(r, kTurret, 0);
  std::memset(ps1_to_host(r + kHitWordOff), 0, 16);
  set_b(r, kWaves, 0);
  set_b(r, kStartDelay, 0);
  set_b(r, kInterval, 0);
  if ((b(r, kRecSubtype) & 0xF) == 1) set_h(r, 0x44, kSpeed);
  set_h(r, kContact, 0);
  Chase_init(r + kSight, 11, -96);
  a.colour = 0x4210;
  set_b(r, 0xAC, 0);
  set_b(r, kRecMode, 1);
  enter(r, 0);
  set_b(r, 0x74, 0);
  set_w(r, 0x78, m.collision);
  // Life is kept in sixteenths of a hit point, so 5 points give 80. The update stores the life
  // before the latest hit in +0xB2.
  const i32 life = params(r).hit_points * 16;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  Actor_anim_select_no_yaw_pose(r, 0, 0);
  Actor_pose_build_yaw(r);
  return 0;
}

i32 Stg_turning_actor_update(Ps1Address r, const TurningModule& m) {
  if (func_8003648C(r + kSight, r))
    or_b(r, kFlags, kTurnerSpotted);
  else
    clr_b(r, kFlags, kTurnerSpotted);
  // Recent damage fades by one a frame, so small hits knock the actor back only when close
  // together. With a threshold of 20, a hit of 16 and another five frames later make 11 + 16 = 27,
  // which is enough.
  if (h(r, kAccumulated) > 0) set_h(r, kAccumulated, h(r, kAccumulated) - 1);

  const u32 hit = w(r, kHitWordOff);
  if (hit & 0xFFFFFF) {
    const i32 damage = static_cast<i32>(hit & 0xFFFF);
    set_h(r, 0xB2, h(r, 0x6E));
    set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
    // Running out of life also drops the solid flag, which skips the contact registration below in
    // this same frame.
    if (h(r, 0x6E) <= 0) {
      enter(r, 6);
      clr_b(r, kFlags, kTurnerSolid);
    } else {
      // The player's carry link: carried flag +0x76, carrier +0xC0.
      if (ps1_r8(kPlayerRecordAddr + 0x76) != 0 && ps1_r32(kPlayerRecordAddr + 0xC0) == r) {
        func_8001A050(kSoundEnemyHit, r + 0x14);
      } else {
        set_h(r, kAccumulated, c_add(h(r, kAccumulated), damage));
        if (!(flags(r) & kTurnerKnocked) && h(r, kAccumulated) >= params(r).knock_back) {
          save_state(r);
          set_h(r, kAccumulated, 0);
          or_b(r, kFlags, kTurnerKnocked);
          // Sides 0 and 1 become the recoil's step: 0 slides the actor backward, 1 forward. The
          // other two ask for clip 3 or 2 through 0xAC instead.
          const u32 side = (static_cast<u32>(func_80031F84(r + 0x14, r + kHitSource, yaw(r), 1)) >> 16) & 3;
          if (side <= 1) {
            enter(r, 5, static_cast<i32>(side));
            set_b(r, kRecoilFrames, 8);
            set_h(r, 0x44, 140);
          } else {
            enter(r, 5, 2);
            set_b(r, 0xAC, side == 2 ? 3 : 2);
          }
          func_8001A050(kSoundEnemyKnockBack, r + 0x14);
        } else {
          func_8001A050(kSoundEnemyHit, r + 0x14);
        }
      }
      ps1_rec<ActorRecord>(r).colour = 0x7FFF;
    }
  }

  // A non-zero scene byte holds the state machine, while damage, animation and contact go on.
  if (ps1_r8(kSceneWorkAddr) == 0) call({m.table + 12, 1}, state(r), r, "turning actor state table");
  Actor_anim_step_pose(r);
  // The turret angle is stored after the state routine and before the pose is built, so the model
  // can show this frame's turn.
  ps1_store<i16>(kScratchTurretTurn, turret(r));
  Actor_pose_build_yaw(r);

  if (flags(r) & kTurnerSolid) {
    func_80051B68(r, 1, -1, 0x01000008);
    if (drawn(r)) func_8002C8CC(r, 160, 512, 0);
    std::memcpy(ps1_to_host(r + kBodyCentre), ps1_to_host(r + kJoint0), 8);
    set_h(r, kBodyCentre + 2, h(r, kBodyCentre + 2) - 140);
    func_800341BC(r + kBodyCentre, 280, 0, 0x8000, b(r, 1), r + kHitWordOff, uh(r, kContact) | 0x04080000u, 0x800000,
                  0);
  } else if (drawn(r)) {
    func_8002C8CC(r, 160, 512, 0);
  }
  return 0;
}

i32 Stg_turning_actor_wait(Ps1Address r) {
  if (!spotted(r)) return 0;
  // A subtype above 15 starts with the timed approach, lasting byte 0x0D times 60 frames, so 3
  // gives 180. Others go straight to state 1.
  if (b(r, kRecSubtype) > 15) {
    enter(r, 2);
    set_h(r, kTimer, c_mul(b(r, 0x0D), 60));
  } else {
    enter(r, 1);
  }
  return 0;
}

i32 Stg_turning_actor_step(Ps1Address r) {
  // The low four bits pick the movement: 0 turns on the spot, 1 turns and drives at the player, 2
  // drives on with a fixed turn whether or not the player is seen. Other values return without an
  // attack check.
  switch (b(r, kRecSubtype) & 0xF) {
    case 0:
      if (spotted(r)) {
        const i32 bt = toward(r, yaw(r), 6);
        const i32 c = toward(r, aim(r), 12);
        set_yaw(r, c_add(yaw(r), bt));
        if (bt != 0)
          countdown_sound(r, kDriveSound, kSoundTurnerDrive, 24);
        else
          set_b(r, kDriveSound, 0);
        const i32 limit = turret_limit(r, bt, c);
        turn_turret(r, toward(r, aim(r), limit));
      }
      break;
    case 1:
      if (spotted(r)) {
        i32 e = 0, d;
        // While fragments are being thrown the body keeps its heading and drives straight on, and
        // just the turret follows the player.
        if (b(r, kAttack) & kTurnerThrowing) {
          d = toward(r, aim(r), 12);
        } else {
          e = toward(r, yaw(r), 12);
          set_yaw(r, c_add(yaw(r), e));
          d = toward(r, aim(r), 12);
        }
        bool drive_on = false;  // the plain drive (2b) rather than the turret-led one
        if (e != 0) {
          countdown_sound(r, kDriveSound, kSoundTurnerDrive, 24);
          const i32 limit = turret_limit(r, e, d);
          d = toward(r, aim(r), limit);
          drive_on = true;
        } else {
          set_b(r, kDriveSound, 0);
          if (d != 0 && b(r, kTurretSound) == 0) {
            func_8001A050(kSoundTurnerTurret, r + 0x14);
            set_b(r, kTurretSound, 8);
            drive_on = true;
          } else {
            if (d != 0) {
              count_down_b(r, kTurretSound);
              turn_turret(r, d);
            } else {
              set_b(r, kTurretSound, 0);
            }
            set_h(r, 0x44, kSpeed);
            func_8001A050(kSoundTurnerDrive, r + 0x14);
            set_b(r, kDriveSound, 16);
          }
        }
        if (drive_on) {
          set_h(r, 0x44, kSpeed);
          turn_turret(r, d);
          countdown_sound(r, kDriveSound, kSoundTurnerDrive, 16);
        }
        func_8002FEA4(r, kSpeed, 0, 0);
        // Map bits 0x0F00 end the drive and send the actor into state 4 for 60 frames, with no
        // attack check on this frame.
        if (map_move_and_snap(r) & 0x0F00) {
          enter(r, 4);
          set_h(r, kTimer, 60);
          return 0;
        }
      }
      break;
    case 2: {
      const i32 turn = static_cast<i8>(b(r, 0x0E));
      set_yaw(r, c_add(yaw(r), turn));
      const i32 c = toward(r, aim(r), 12);
      const i32 limit = turret_limit(r, turn, c);
      turn_turret(r, toward(r, aim(r), limit));
      set_h(r, 0x44, kSpeed);
      countdown_sound(r, kDriveSound, kSoundTurnerDrive, 24);
      func_8002FEA4(r, kSpeed, 0, 0);
      break;
    }
    default:
      return 0;
  }
  return Stg_turning_actor_check_attack(r);
}

i32 Stg_turning_actor_check_attack(Ps1Address r) {
  std::memcpy(ps1_to_host(r + kProbePoint), ps1_to_host(r + kJoint1), 8);
  // The squared distance limit is about 2896 units, and bit 0x80 of byte 6 must be set for a burst
  // to start from here. The cooldown is counted down in this branch only while the player is
  // within that range.
  if (player_dist(r) <= 0x7FFFFF && (b(r, 6) & 0x80)) {
    if (player_in_front(r) && b(r, kCooldown) == 0) {
      // Saved before state 3 is entered, or the burst would return to itself.
      save_state(r);
      enter(r, 3);
      set_b(r, 0xAC, 1);
      set_b(r, kBurstLock, 3);
      set_b(r, kCooldown, 0);
      set_b(r, kAttack, (b(r, kAttack) & 0xF1) | kTurnerBurstFiring);
      return Stg_turning_actor_fire_burst(r);
    }
    count_down_b(r, kCooldown);
  }
  if (state(r) != 3) {
    std::memcpy(ps1_to_host(r + kProbePoint), ps1_to_host(r + kJoint0), 8);
    if ((Actor_probe_target_direction(r, kPlayerRecordAddr, r + kLimits, r + kDirOut) & 0x2) &&
        !(b(r, kAttack) & (kTurnerFragmentsArmed | kTurnerThrowing))) {
      // Arms three waves after a delay of 20; the test above keeps a running set from being armed
      // again.
      set_b(r, kInterval, 0);
      or_b(r, kAttack, kTurnerFragmentsArmed);
      set_b(r, kWaves, 3);
      set_b(r, kStartDelay, 20);
    }
    if (state(r) != 3) Stg_turning_actor_throw_fragments(r);
    return 0;
  }
  set_b(r, 0xAC, 1);
  set_b(r, kBurstLock, 3);
  set_b(r, kCooldown, 0);
  set_b(r, kAttack, b(r, kAttack) & 0xF5);
  return Stg_turning_actor_fire_burst(r);
}

// A call with a new clip wanted and no cooldown left fires the shell, and later calls wait for
// that clip to end. The actor then takes clip 0, a cooldown of 30 and its saved state, unless the
// player is in front and the lock is 0, when another shot is asked for.
i32 Stg_turning_actor_fire_burst(Ps1Address r) {
  set_b(r, kDriveSound, 0);
  if (new_clip(r)) {
    if (b(r, kCooldown) != 0) {
      count_down_b(r, kCooldown);
      if (player_in_front(r)) return 0;
    } else {
      select_clip(r, b(r, 0xAC));
      const Ps1Address s = func_80031518();
      if (s == 0) return 0;
      func_8001A050(kSoundTurnerShell, r + 0x14);
      auto& o = ps1_rec<ObjectRecord>(s);
      o.flags = 3;
      o.kind = 1;
      o.slot = 0;
      o.spawn[3] = 3;
      place(s, r + kJoint1, -65);
      Position_add_rotated_offset(s + 0x14, s + 0x1C, aim(r), 3072, 0, 0);
      // The target is a point further along the turret's aim with 80 added to its Y, so the shell
      // flies where the turret points and not at the player's own position.
      std::memcpy(ps1_to_host(kLocalTurnerAim), ps1_to_host(s + 0x1C), 12);
      Position_add_rotated_offset(kLocalTurnerAim + 12, kLocalTurnerAim, aim(r), 8192, 0, 0);
      set_h(kLocalTurnerAim + 12, 2, h(kLocalTurnerAim + 12, 2) + 80);
      Effect_set_velocity_toward_point(s, kLocalTurnerAim + 12, 48);
      const Ps1Address fx = func_80031618();
      if (fx != 0) {
        auto& e = ps1_rec<EffectSlot>(fx);
        e.flags = 3;
        e.kind = 0x0F;
        e.subtype = 0x03;
        e.spawn[0] = 1;
        std::memcpy(e.pos_a, ps1_to_host(s + 0x14), 6);
      }
      return 0;
    }
  } else if (!clip_ended(r)) {
    return 0;
  } else if (player_in_front(r) && b(r, kBurstLock) == 0) {
    or_b(r, kAttack, kTurnerBurstFiring);
    set_b(r, 0xAC, 1);
    set_b(r, 0xAD, 0);
    set_b(r, kBurstLock, 255);
    return 0;
  }
  select_clip(r, 0);
  set_b(r, kCooldown, 30);
  restore_state(r);
  return 0;
}

// Counted from arming, calls 1 to 20 run down the delay, waves go out on calls 21, 27 and 33, and
// call 39 clears both attack bits.
i32 Stg_turning_actor_throw_fragments(Ps1Address r) {
  // Near means within about 1448 units. It is measured again on every call, so spread and height
  // can change between waves.
  set_b(r, kNear, player_dist(r) <= 0x1FFFFF ? 1 : 0);
  if (!(b(r, kAttack) & (kTurnerFragmentsArmed | kTurnerThrowing))) return 0;
  if (b(r, kStartDelay) > 0) {
    set_b(r, kStartDelay, b(r, kStartDelay) - 1);
    return 0;
  }
  or_b(r, kAttack, kTurnerThrowing);
  if (b(r, kInterval) > 0) {
    set_b(r, kInterval, b(r, kInterval) - 1);
    return 0;
  }
  set_b(r, kInterval, 5);
  if (b(r, kWaves) == 0) {
    clr_b(r, kAttack, kTurnerFragmentsArmed | kTurnerThrowing);
    return 0;
  }
  set_b(r, kWaves, b(r, kWaves) - 1);
  const bool near = b(r, kNear) != 0;
  for (const i32 side : {1, -1}) {
    const Ps1Address f = func_80031518();
    // A full pool costs just this side's fragment; the wave is spent either way.
    if (f == 0) continue;
    func_8001A050(kSoundTurnerFragment, r + 0x14);
    auto& o = ps1_rec<ObjectRecord>(f);
    o.flags = 1;
    o.kind = 0x2E;
    o.subtype = 0x42;
    set_h(f, 0x64, yaw(r));
    place(f, r + kJoint1, near ? 120 : 34);
    set_h(f, 0x66, near ? 0 : 128);
    Position_add_rotated_offset(f + 0x14, f + 0x1C, yaw(r), 2048, 0, c_mul(side, near ? 640 : 2288));
  }
  return 0;
}

i32 Stg_turning_actor_approach(Ps1Address r) {
  // Timing out returns to waiting, while sight hands over to Stg_turning_actor_step within the
  // same frame.
  if (h(r, kTimer) == 0) {
    enter(r, 0);
    return 0;
  }
  if ((b(r, kRecoilFrames) & 0x18) == 0x18) func_8001A050(kSoundTurnerDrive, r + 0x14);
  set_yaw(r, c_add(yaw(r), toward(r, yaw(r), 12)));
  turn_turret(r, toward(r, aim(r), 12));
  set_h(r, 0x44, kSpeed);
  func_8002FEA4(r, kSpeed, 0, 0);
  set_h(r, kTimer, h(r, kTimer) - 1);
  if (spotted(r)) {
    enter(r, 1);
    return Stg_turning_actor_step(r);
  }
  return 0;
}

i32 Stg_timed_retreat_step(Ps1Address r) {
  if (h(r, kTimer) == 0) {
    resume(r);
    return 0;
  }
  countdown_sound(r, kDriveSound, kSoundTurnerDrive, 48);
  // Half a turn is 2048, so the actor backs away with its body still facing ahead.
  drive_back(r, c_add(yaw(r), 2048));
  map_move_and_snap(r);
  set_h(r, kTimer, h(r, kTimer) - 1);
  return 0;
}

i32 Stg_turning_actor_recoil(Ps1Address r) {
  bool done = false;
  if (step(r) <= 1) {
    if (b(r, kRecoilFrames) == 0) {
      done = true;
    } else {
      drive_back(r, step(r) == 0 ? c_add(yaw(r), 2048) : yaw(r));
      // The slide lasts eight frames, at speeds of 140, 130 and so on down to 70, and ends on the
      // frame that brings the count to 0.
      set_h(r, 0x44, h(r, 0x44) - 10);
      set_b(r, kRecoilFrames, b(r, kRecoilFrames) - 1);
      done = b(r, kRecoilFrames) == 0;
    }
  } else if (new_clip(r)) {
    select_clip(r, b(r, 0xAC));
  } else if (clip_ended(r)) {
    select_clip(r, 0);
    done = true;
  }
  map_move_and_snap(r);
  if (done) {
    clr_b(r, kFlags, kTurnerKnocked);
    resume(r);
  }
  return 0;
}

namespace {
// The wreck's explosion at `point`, the pickups at joint 0, and the record
// turned into a plain object there that flies off.
void launch(Ps1Address r, Ps1Address point) {
  burst_at(point, 0x40);
  Stage_pickup_drop_first(r, r + kJoint0);
}
// Rewrites the actor's own record, so its kind, subtype and position are lost from here on;
// callers read them and drop the pickups first.
void become_wreck(Ps1Address r, Ps1Address point) {
  auto& o = ps1_rec<ObjectHeader>(r);
  o.flags = 1;
  o.kind = 0;
  o.subtype = 1;
  o.slot = 1;
  o.mode = 0;
  place(r, point, 0);
  func_8002FEA4(r, -768, -1024, 0);
}
}  // namespace

i32 Stg_launch_from_second_point(Ps1Address r) {
  launch(r, r + kJoint1);
  Contact_clear_carry_links(r);
  become_wreck(r, r + kJoint1);
  return 0;
}

i32 Stg_launch_from_third_point(Ps1Address r) {
  launch(r, r + kJoint2);
  // Tested before become_wreck, which sets the subtype to 1. A non-zero subtype goes to mode 2 and
  // makes no wreck here.
  if (b(r, kRecSubtype) != 0) {
    set_b(r, kRecMode, 2);
    return 0;
  }
  become_wreck(r, r + kJoint2);
  return 0;
}

}  // namespace stg
