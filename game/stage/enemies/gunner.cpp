/*
 * Drives a shooting foe by mode and, in Stg_gunner_update, by state. Each update checks sight,
 * applies the hit word, may change state, calls that state's routine, and only then moves on the
 * map and hands over the hit sphere. Seeing the player leads to state 2, where a pick routine
 * chosen by subtype writes the attack byte, and the single, burst or volley code runs over many
 * frames until attack_done clears it. The attacks share one timer, delay and phase in the record,
 * which pick resets.
 */
#include "game/stage/enemies/gunner.h"

#include <cstring>

#include "console/gte/geom.h"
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

constexpr u32 kTimer = 0x1D8, kLeft = 0x1DA, kDelay = 0x1DC, kBursts = 0x1DD, kVolleyIndex = 0x1DE;
constexpr u32 kCentre = 0x348, kHit = 0x350, kHitLink = 0x354, kProbe = 0x360, kMapResult = 0x3A8;
constexpr u32 kHome = 0x3AC, kMemory = 0x3AE, kRand = 0x3B2, kFlags = 0x3B4;
constexpr u32 kLowerTurn = 0x0C, kPhase = 0x0E, kVariant = 0x0F, kContact = 0x73;
constexpr u32 kAttack = kRecSubStep;
constexpr u32 kJoint0 = 0x180, kJoint1 = 0x188;
constexpr i32 kWalk = 320;
// The player's aim-point words (read by the aim with lead) and the y of his
// joints 0 and 8.
constexpr Ps1Address kPlayerAimPoint = kPlayerRecordAddr + 0xC4;
constexpr Ps1Address kPlayerJoint0Y = kPlayerRecordAddr + 0x3AA;
constexpr Ps1Address kPlayerJoint8Y = kPlayerRecordAddr + 0x3EA;

enum Attack : u8 { kNone = 0, kSingle = 1, kBurst = 2, kVolley = 3 };

u8 flags(Ps1Address r) { return b(r, kFlags); }
u8 param(Ps1Address r, u32 byte) { return ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + byte); }
u16 rnd(Ps1Address r) { return uh(r, kRand); }
i16 timer(Ps1Address r) { return h(r, kTimer); }
void set_timer(Ps1Address r, i32 v) { set_h(r, kTimer, v); }
void start_clip(Ps1Address r, i32 c) {
  // One halfword fills both +0xAC and +0xAD: clip 3 is written as 0x0303.
  ps1_w16(r + 0xAC, c_u16(c | c << 8));
  func_800322A8(r, c, 0);
}
void play(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
// Back to the approach with a fresh look at the player.
void attack_again(Ps1Address r) {
  enter(r, 2);
  set_b(r, kAttack, kNone);
  set_timer(r, 0);
  or_b(r, kFlags, kGunnerAwake);
}
// The end of an attack: the walking clip and 45 frames before the next pick.
void attack_done(Ps1Address r) {
  start_clip(r, 1);
  set_b(r, kAttack, kNone);
  set_timer(r, 45);
}
void pick(Ps1Address r, u8 attack) {
  // The pick routine is called on every frame of an attack too, so a running attack must not be
  // replaced.
  if (b(r, kAttack) != kNone) return;
  set_b(r, kDelay, 0);
  set_b(r, kPhase, 0);
  set_b(r, kAttack, attack);
  start_clip(r, attack == kSingle ? 2 : attack == kBurst ? 3 : 6);
}
void step_volley_index(Ps1Address r) {
  // The offsets at +0x40 of the data block are 16 halfwords, ending where the record at +0x60
  // starts, so the index wraps from 15 to 0.
  const u8 n = b(r, kVolleyIndex) + 1;
  set_b(r, kVolleyIndex, n >= 16 ? 0 : n);
}

void single_shots(Ps1Address r, const Gunner& g) {
  const u8 mark = clip_event(r);
  if (mark & 1) set_b(r, kPhase, 1);
  if (b(r, kPhase) == 1) {
    if (mark == 4) {
      set_b(r, kPhase, 2);
    } else if (b(r, kDelay) == 0) {
      Stg_gunner_fire_shot(r, 0, g);
      // The delay is counted down to 0 before the next shot: subtype 0 fires every fifth frame,
      // subtype 2 every third.
      set_b(r, kDelay, 4 - b(r, kRecSubtype));
    } else {
      set_b(r, kDelay, b(r, kDelay) - 1);
    }
  } else if (clip_ended(r)) {
    attack_done(r);
  }
}

void burst(Ps1Address r, const Gunner& g) {
  switch (b(r, kPhase)) {
    case 0:
      if (!clip_ended(r)) return;
      start_clip(r, 4);
      set_b(r, kPhase, 1);
      // Counts frames, not shots: it drops by one on firing and on waiting frames alike. A shot
      // leaves at 24, 20, 16, 12, 8 and 4, six in all.
      set_h(r, kLeft, 24);
      return;
    case 1:
      if (h(r, kLeft) == 0) {
        start_clip(r, 5);
        set_b(r, kPhase, 2);
      } else if (b(r, kDelay) != 0) {
        set_b(r, kDelay, b(r, kDelay) - 1);
        set_h(r, kLeft, h(r, kLeft) - 1);
      } else {
        Stg_gunner_fire_shot(r, 1, g);
        set_b(r, kDelay, 3);
        set_h(r, kLeft, h(r, kLeft) - 1);
      }
      return;
    default:
      if (clip_ended(r)) attack_done(r);
      return;
  }
}

void volley(Ps1Address r, const Gunner& g) {
  const u8 mark = clip_event(r);
  if (mark & 0x08)
    play(r, 447);
  else if (mark & 0x10)
    play(r, 448);
  else if (mark & 0x20)
    play(r, 449);
  switch (b(r, kPhase)) {
    case 0:
      if (!clip_ended(r)) return;
      start_clip(r, 7);
      set_b(r, kPhase, 1);
      set_b(r, kVolleyIndex, 0);
      // Four shots go at a time, and the odd one left over keeps the phase alive for the last
      // pause. Subtype 0 starts at 17: four volleys bring it to 1, and it becomes 0 only when the
      // 30 frames have passed.
      set_h(r, kLeft, (b(r, kRecSubtype) & 15) * 4 + 17);
      return;
    case 1: {
      const i16 left = h(r, kLeft);
      if (left == 0) {
        start_clip(r, 8);
        set_b(r, kPhase, 2);
      } else if (left == 1) {
        if (b(r, kDelay) == 0)
          set_h(r, kLeft, 0);
        else
          set_b(r, kDelay, b(r, kDelay) - 1);
      } else if (b(r, kDelay) != 0) {
        set_b(r, kDelay, b(r, kDelay) - 1);
      } else {
        play(r, kSoundGunnerVolley);
        for (int i = 0; i < 4; ++i) {
          if (i) step_volley_index(r);
          Stg_gunner_fire_shot(r, 2, g);
          set_h(r, kLeft, h(r, kLeft) - 1);
        }
        set_b(r, kDelay, 30);
        step_volley_index(r);
      }
      return;
    }
    default:
      if (clip_ended(r)) attack_done(r);
      return;
  }
}

}  // namespace

i32 Stg_gunner_run(Ps1Address r, const Gunner& g) {
  save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  ps1_w16(r + kRand, c_u16(psyq_rand()));
  call({g.block, 0}, b(r, kRecMode), r, "gunner mode table");
  set_w(r, kHit, 0);
  return 0;
}

i32 Stg_init_actor_record(Ps1Address r, const Gunner& g) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  // Has to be written before the next call, which is given its address.
  set_b(r, kVariant, b(r, kRecSubtype) & 15);
  func_8002F9C4(r, r + kVariant);
  set_w(r, kHit, 0);
  set_w(r, kHitLink, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  set_timer(r, 0);
  set_h(r, kMemory, 0);
  // A subtype below 0x10 wanders from the start; a higher one stands still until it sees the
  // player.
  set_b(r, kFlags, b(r, kRecSubtype) < 0x10 ? kGunnerActive | kGunnerAwake : kGunnerActive);
  set_b(r, kContact, param(r, 10));
  Chase_init(r + kProbe, 7, -96);
  a.colour = 0x4210;
  set_b(r, 0xAC, 0);
  set_b(r, kRecMode, 1);
  enter(r, 0);
  set_w(r, 0x78, g.block + 0x60);
  set_h(r, 0x44, kWalk);
  const i32 life = c_mul(param(r, 8), 32);
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  set_b(r, 0x74, 0);
  start_clip(r, 0);
  // The first update tests this result for a wall before making a move of its own.
  set_w(r, kMapResult, func_8004B414(r));
  set_h(r, kHome, c_angle(c_add(yaw(r), 0x800)));
  return 0;
}

i32 Stg_gunner_update(Ps1Address r, const Gunner& g) {
  if (func_8003648C(r + kProbe, r) != 0)
    or_b(r, kFlags, kGunnerSees);
  else
    clr_b(r, kFlags, kGunnerSees);
  if (h(r, kMemory) != 0) set_h(r, kMemory, h(r, kMemory) - 1);
  const i32 d = static_cast<i32>(w(r, kHit) & 0xFFFFFF);
  if (d != 0) {
    set_h(r, 0xB2, h(r, 0x6E));
    set_h(r, 0x6E, c_sub(h(r, 0x6E), d));
    if (h(r, 0x6E) <= 0) {
      // Dropping this bit ends the wall checks and the hit sphere, so the defeat runs undisturbed.
      clr_b(r, kFlags, kGunnerActive);
      enter(r, 5);
      start_clip(r, 9);
      set_b(r, kBursts, 0);
      set_timer(r, 0);
    } else {
      set_h(r, kMemory, c_add(h(r, kMemory), d));
      // The memory fades by 1 a frame, so only hits close together knock the foe back. With a
      // limit of 32, a hit of 20 and another ten frames later make 10 + 20 = 30, which is not
      // enough.
      if (!(flags(r) & kGunnerKnocked) && h(r, kMemory) >= 16 * param(r, 9)) {
        or_b(r, kFlags, kGunnerKnocked);
        set_h(r, kMemory, 0);
        enter(r, 4);
        start_clip(r, 9);
        play(r, kSoundEnemyKnockBack);
        ps1_rec<ActorRecord>(r).colour = 0x7FFF;
      } else {
        play(r, kSoundEnemyHit);
        // A light hit does not break off an attack or a recovery; in the other states the foe
        // turns to the player.
        if (state(r) != 2 && state(r) != 4) {
          enter(r, 3);
          if (clip(r) == 0) start_clip(r, 1);
          ps1_rec<ActorRecord>(r).colour = 0x7FFF;
        }
      }
    }
  }
  // Reads the result of the previous move, since this frame's comes after the state routine.
  if ((flags(r) & kGunnerActive) && state(r) != 2 && state(r) != 1 && (w(r, kMapResult) & 0xF00)) enter(r, 1);
  call({g.block + 0x0C, 1}, state(r), r, "gunner state table");
  func_80032488(r);
  if (clip_event(r) & 0x40) play(r, kSoundGunnerStep);
  set_w(r, kMapResult, func_8004B414(r));
  put_on_ground(r, func_80048E6C(r));
  if ((flags(r) & kGunnerActive) && state(r) != 1 && (w(r, kMapResult) & 0xF00)) {
    // The way back and the turning side are fixed on touching the wall. State 1 is left out, or
    // the target would move on as the foe turns.
    set_h(r, kHome, c_angle(c_add(yaw(r), 0x800)));
    set_b(r, kLowerTurn, yaw(r) <= h(r, 0x5E) ? 1 : 0);
  }
  if (drawn(r)) func_8002C8CC(r, 160, 512, 0);
  if (flags(r) & kGunnerActive) {
    std::memcpy(ps1_to_host(r + kCentre), ps1_to_host(r + kJoint0), 6);
    set_h(r, kCentre + 2, h(r, kCentre + 2) - 46);
    func_800341BC(r + kCentre, 224, 0, 0x8000, b(r, 1), r + kHit, 0x04080000u | b(r, kContact), 0, 0);
  }
  return 0;
}

i32 Stg_gunner_wander(Ps1Address r) {
  if (flags(r) & kGunnerAwake) {
    if (timer(r) != 0) {
      set_timer(r, timer(r) - 1);
      if (step(r) != 0) {
        if (clip(r) != 1) start_clip(r, 1);
        if (step(r) == 1) set_yaw(r, c_add(yaw(r), 32));
        if (step(r) == 2) set_yaw(r, c_sub(yaw(r), 32));
        func_8002FEA4(r, kWalk, 0, 0);
      }
    } else {
      const u16 n = rnd(r);
      // Of 16 equal values, 0 to 3 turn up, 4 to 6 turn down, 7 to 9 go straight and 10 to 15
      // stand, each for 120 frames.
      if ((n & 12) == 0) {
        set_step(r, 1);
      } else if ((n & 15) > 9) {
        set_step(r, 0);
        start_clip(r, 0);
      } else if ((n & 15) >= 7) {
        set_step(r, 3);
      } else {
        set_step(r, 2);
      }
      set_timer(r, 120);
    }
  }
  if (flags(r) & kGunnerSees) attack_again(r);
  return 0;
}

i32 Stg_gunner_turn_home(Ps1Address r) {
  // The target is half a turn away, 2048 / 32 = 64 steps, so the yaw lands on it exactly.
  if (yaw(r) == h(r, kHome)) {
    enter(r, 0);
    set_timer(r, 0);
    return 0;
  }
  set_yaw(r, b(r, kLowerTurn) == 1 ? c_sub(yaw(r), 32) : c_add(yaw(r), 32));
  return 0;
}

i32 Stg_gunner_attack_step(Ps1Address r, const Gunner& g) {
  const u8 attack = b(r, kAttack);
  // Lost sight ends the approach only; an attack already picked is played out.
  if (attack == kNone && !(flags(r) & kGunnerSees)) {
    enter(r, 0);
    set_timer(r, 0);
    return 0;
  }
  // The foe walks only between attacks. It goes on turning during single shots, but holds its
  // heading through a burst or volley.
  if (attack == kNone || attack == kSingle) {
    turn_to_player(r, 32);
    if (attack == kNone) func_8002FEA4(r, kWalk, 0, 0);
  }
  if (timer(r) != 0) {
    set_timer(r, timer(r) - 1);
    return 0;
  }
  call({g.block + 0x24, 1}, b(r, kRecSubtype) & 15, r, "gunner attack picks");
  switch (b(r, kAttack)) {
    case kSingle:
      single_shots(r, g);
      break;
    case kBurst:
      burst(r, g);
      break;
    case kVolley:
      volley(r, g);
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_gunner_pick_attack(Ps1Address r) {
  const u32 n = rnd(r) & 7;
  // Single 1 in 8, burst 4 in 8, volley 3 in 8.
  pick(r, n == 0 ? kSingle : n <= 4 ? kBurst : kVolley);
  return 0;
}

i32 Stg_gunner_pick_attack_no_volley(Ps1Address r) {
  // Single 5 in 16, burst 11 in 16.
  pick(r, (rnd(r) & 15) <= 4 ? kSingle : kBurst);
  return 0;
}

i32 Stg_gunner_pick_attack_mostly_single(Ps1Address r) {
  const u32 n = rnd(r);
  // Bit 2 clear is half of the values, all single; 4 and 5 give a burst, 6 and 7 a volley.
  pick(r, (n & 4) == 0 ? kSingle : (n & 7) <= 5 ? kBurst : kVolley);
  return 0;
}

i32 Stg_gunner_fire_shot(Ps1Address r, i32 kind, const Gunner& g) {
  // The distance field holds a square, so the root is needed before it can serve as a reach.
  const i32 dist = SquareRoot0(static_cast<i32>(player_dist(r)));
  const Ps1Address s = func_80031518();
  if (s == 0) return 0;
  auto& shot = ps1_rec<ObjectHeader>(s);
  shot.flags = 3;
  shot.kind = 1;
  ps1_w8(s + kRecSlot, 0);
  if (kind == 2) {
    ps1_w8(s + 0x0F, 9);
  } else {
    play(r, kSoundGunnerShot);
    ps1_w8(s + 0x0F, 16);
  }
  const u16 n = rnd(r);
  i32 o = 2048;
  if (kind == 2) {
    o = ps1_load<i16>(g.block + 0x40 + 2u * b(r, kVolleyIndex));
  } else if (kind == 0) {
    // 2048 is straight ahead. Subtype 0 strays by -32 to 31, subtype 1 by -64 to 63 and subtype 2
    // by -512 to 511; other values shoot straight.
    switch (b(r, kRecSubtype)) {
      case 0: o = (n & 63) + 2016; break;
      case 1: o = (n & 127) + 1984; break;
      case 2: o = (n & 1023) + 1536; break;
      default: break;
    }
  }
  const i32 c = rcos(c_add(yaw(r), o)), sn = rsin(c_add(yaw(r), o));
  const u32 from = kind == 2 ? kJoint1 : kJoint0;
  for (u32 a = 0; a < 3; ++a) {
    const i16 v = h(r, from + 2 * a);
    set_h(s, 0x14 + 2 * a, v);
    set_w(s, 0x1C + 4 * a, static_cast<u32>(c_sll(v, 16)));
  }
  // The aim point below is measured from the shot's position, so this offset has to be applied
  // first.
  Position_add_rotated_offset(s + 0x14, s + 0x1C, yaw(r), 1360, 0, 0);
  const i32 reach = kind == 2 ? (n & 1023) + 128 : dist;
  set_h(kPlayerAimPoint, 0, c_add(h(s, 0x14), c_sra(c_mul(sn, reach), 12)));
  set_h(kPlayerAimPoint, 4, c_add(h(s, 0x18), c_sra(c_mul(c, reach), 12)));
  if (kind == 2) {
    set_h(kPlayerAimPoint, 2, h(s, 0x16));
    Math_aim_at_target_with_lead(s, kPlayerRecordAddr, 20, 0, 255);
  } else {
    set_h(kPlayerAimPoint, 2, kind == 0 ? h(kPlayerJoint0Y, 0) + (n & 63) - 32 : h(kPlayerJoint8Y, 0) + 48);
    Effect_set_velocity_toward_point(s, kPlayerAimPoint, 48);
  }
  return 0;
}

i32 Stg_gunner_face_player(Ps1Address r) {
  const i32 d = turn_to_player(r, 32);
  if (flags(r) & kGunnerSees) {
    // Sight wins over the finished turn; facing the player's position without seeing him sends the
    // foe back to wandering.
    attack_again(r);
  } else if (d == 0) {
    enter(r, 0);
    set_timer(r, 0);
  }
  return 0;
}

i32 Stg_gunner_recover_to_attack(Ps1Address r) {
  if (!clip_ended(r) && step(r) != 1) return 0;
  set_step(r, 1);
  // Until this bit is cleared no further knock-back can start, so clip 9 is not restarted by hits.
  clr_b(r, kFlags, kGunnerKnocked);
  if (clip(r) != 1) start_clip(r, 1);
  attack_again(r);
  return 0;
}

i32 Stg_gunner_defeat_bursts(Ps1Address r, const Gunner& g) {
  if (timer(r) != 0) {
    set_timer(r, timer(r) - 1);
    return 0;
  }
  const u8 k = b(r, kBursts);
  // Eight bursts take their joint and size from byte pairs, five frames apart. The ninth, 40
  // frames after the first, has no pair and uses joint 0 and size 3; it also drops the pick-up and
  // leaves this mode.
  const bool last = k >= 8;
  const u8 joint = last ? 0 : ps1_r8(g.block + 0x30 + 2u * k);
  const u8 size = last ? 3 : ps1_r8(g.block + 0x31 + 2u * k);
  const Ps1Address fx = burst_at(r + kJoint0 + 8u * joint, 0x40);
  if (fx) ps1_w8(fx + 0x0D, size);
  if (last) {
    Stage_pickup_drop_first(r, r + kJoint0);
    set_b(r, kRecMode, 2);
  }
  set_b(r, kBursts, k + 1);
  set_timer(r, 4);
  return 0;
}

}  // namespace stg
