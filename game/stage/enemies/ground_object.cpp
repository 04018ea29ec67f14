/*
 * Drives a slow foe through a state machine of two levels. Stg_ground_obj_run, once a frame, calls
 * the routine of the current mode, then settles clip, map move, ground height and hit spheres;
 * modes 2, 3, 5 and 6 call a further routine by their step. After a round of shots a guard goes
 * through mode 3 back to 1, a roamer through 6 back to 2. Hits arrive as words in the record,
 * which the modes turn into damage, a shove (mode 4) or a knock-back (mode 5), and a knock-back
 * with no life left ends in mode 7.
 */
#include "game/stage/enemies/ground_object.h"

#include <algorithm>
#include <cstdlib>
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

constexpr u32 kFlags = 0x348, kRand = 0x34A, kTimer = 0x34C, kCount = 0x34E, kShotDelay = 0x350, kHeading = 0x354;
constexpr u32 kBodyContact = 0x358, kBodyDamage = 0x35A, kGuardContact = 0x35C, kGuardDamage = 0x35E;
constexpr u32 kCentre = 0x360, kBodyHit = 0x368, kBodyLink = 0x36C, kBodySource = 0x370;
constexpr u32 kGuardHit = 0x378, kGuardSource = 0x380, kProbe = 0x388, kHome = 0x398;
constexpr u32 kAirborne = 0x74, kWasAirborne = 0x75;
constexpr u32 kJoint0 = 0x180, kJoint1 = 0x188;

u16 flags(Ps1Address r) { return uh(r, kFlags); }
void set_flags(Ps1Address r, u32 bits) { or_uh(r, kFlags, bits); }
void clear_flags(Ps1Address r, u32 bits) { clr_uh(r, kFlags, bits); }
u8 param(Ps1Address r, u32 byte) { return ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + byte); }
u16 rnd(Ps1Address r) { return uh(r, kRand); }
i16 timer(Ps1Address r) { return h(r, kTimer); }
void set_timer(Ps1Address r, i32 v) { set_h(r, kTimer, v); }
bool guard(Ps1Address r) { return b(r, kRecSubtype) != 0; }
// The mode is the top-level state here; the state byte is its step.
void set_mode(Ps1Address r, i32 mode, i32 step = 0) {
  set_b(r, kRecMode, mode);
  set_b(r, kRecState, step);
}
u8 mstep(Ps1Address r) { return b(r, kRecState); }
void set_mstep(Ps1Address r, i32 s) { set_b(r, kRecState, s); }
void set_clip(Ps1Address r, i32 c) { set_b(r, 0xAC, c); }
bool clip_over(Ps1Address r) { return static_cast<i8>(b(r, 0xA7)) < 0; }
void play(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void footsteps(Ps1Address r) {
  const u8 frame = b(r, 0xA4);
  if (frame == 5 || frame == 20) play(r, kSoundGroundObjStep);
}
// Moves the i16 x and z by `speed` along the sine and cosine of
// `heading` + 2048: away from where a hit came from.
void shift(Ps1Address r, i32 heading, i32 speed) {
  // Half a turn is 2048 and the sine and cosine are scaled by 4096: heading 0 with speed 25 gives
  // a cosine of -4096, so z changes by -25 and x stays.
  const i32 a = c_add(heading, 2048);
  set_h(r, 0x14, c_add(h(r, 0x14), c_sra(c_mul(rsin(a), speed), 12)));
  set_h(r, 0x18, c_add(h(r, 0x18), c_sra(c_mul(rcos(a), speed), 12)));
}
i32 reaction(Ps1Address r) { return static_cast<i32>(w(r, kHeading) & 0xFFFF); }
void set_reaction(Ps1Address r, i32 v) { set_w(r, kHeading, static_cast<u32>(v) & 0xFFFF); }
// The damage of a hit word when it carries weapon attacker bits, else 0.
i32 weapon_damage(Ps1Address r, u32 off) {
  const u32 hit = w(r, off);
  // The low 24 bits are the damage: 0x08000010 gives 16, while 0x04000010 gives 0 because none of
  // the attacker bits is set.
  const i32 d = static_cast<i32>(hit & 0xFFFFFF);
  return (d != 0 && (hit & 0x38000000)) ? d : 0;
}
void after_round(Ps1Address r) { set_mode(r, guard(r) ? 6 : 2); }
void shoved(Ps1Address r) {
  clear_flags(r, kGroundObjGuard);
  set_mode(r, 4);
  set_clip(r, 9);
  set_timer(r, 0);
}
u32 front_clip(Ps1Address r, u32 front, u32 back) { return (flags(r) & kGroundObjFromFront) ? front : back; }
// The size of one walk step along an axis: (sin or cos x 6) >> 12, made positive.
i32 step_size(i32 v) {
  // The shift rounds down, so the sign matters: 1000 gives 1, but -1000 gives -2 and so 2. The
  // walk rounds the same way, which keeps the frame count in line with the real steps.
  const i32 s = c_sra(c_mul(v, 6), 12);
  return s < 0 ? -s : s;
}

}  // namespace

i32 Stg_ground_obj_run(Ps1Address r, const GroundObject& g) {
  // Kept so that a clip chosen by the mode routine shows up as a difference further down and is
  // started; choosing the clip already playing does not restart it.
  set_b(r, 0xAD, b(r, 0xAC));
  save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  set_b(r, kWasAirborne, b(r, kAirborne));
  ps1_w16(r + kRand, c_u16(psyq_rand()));
  call({g.block + 0x0C, 1}, b(r, kRecMode), r, "ground object mode table");
  // The mode routines move only the i16 position, so the 16.16 copy is rebuilt from it before the
  // map move.
  for (u32 a = 0; a < 3; ++a) set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(h(r, 0x14 + 2 * a), 16)));
  if (func_8003648C(r + kProbe, r) != 0)
    set_flags(r, kGroundObjSeen);
  else
    clear_flags(r, kGroundObjSeen);
  if (b(r, 0xAC) != b(r, 0xAD))
    func_800322A8(r, b(r, 0xAC), 0);
  else
    func_80032488(r);
  func_8004B414(r);
  const i32 ground = func_80048E6C(r);
  if (b(r, kAirborne) == 0) {
    const i32 y = h(r, 0x16);
    // Clearing the subtype turns a guard into a roamer for good, as guard() reads that byte.
    if (std::abs(y - ground) > 256) set_b(r, kRecSubtype, 0);
    // A foe above the ground sinks at most 40 a frame: from y 100 to ground 250 it goes 140, 180,
    // 220, 250. One below the ground is lifted at once.
    put_on_ground(r, y < ground ? std::min(y + 40, ground) : ground);
  }
  func_8002C8CC(r, 128, 512, 0);
  if (flags(r) & kGroundObjSpheres) {
    std::memcpy(ps1_to_host(r + kCentre), ps1_to_host(r + kJoint0), 8);
    func_800341BC(r + kCentre, 110, 0, 0x8000, b(r, 1), r + kBodyHit, 0x04880000u | uh(r, kBodyContact), 0x800000, 0);
    if (flags(r) & kGroundObjGuard) {
      // The guard sphere sits 100 units out in the walking direction. It reuses the centre field,
      // so the body sphere has to be handed over before this shift.
      const i32 a = c_add(yaw(r), 2048);
      set_h(r, kCentre, c_add(h(r, kCentre), c_sra(c_mul(rsin(a), 100), 12)));
      set_h(r, kCentre + 4, c_add(h(r, kCentre + 4), c_sra(c_mul(rcos(a), 100), 12)));
      func_800341BC(r + kCentre, 80, 0, 0x8000, b(r, 1), r + kGuardHit,
                    0x04880000u | static_cast<u32>(static_cast<i32>(h(r, kGuardContact))), 0x800000, 0);
    }
  }
  // Cleared after the mode routine has read them, so one hit is not counted again in the next
  // frame.
  set_w(r, kBodyHit, 0);
  set_w(r, kGuardHit, 0);
  return 0;
}

i32 Stg_ground_obj_init(Ps1Address r, const GroundObject& g) {
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_h(r, 0x64, 0);
  or_b(r, 0, 2);
  set_b(r, kAirborne, 0);
  set_b(r, kWasAirborne, 0);
  // Leaves one of eight headings, 512 apart: 3 gives 1536, and 9 wraps round to 512.
  set_yaw(r, c_sll(static_cast<i8>(b(r, 0x0C)), 9) & 0xE00);
  func_8002F9C4(r, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  Chase_init(r + kProbe, 3, -200);
  set_w(r, 0x78, g.block);
  const i32 life = c_mul(param(r, 8), 16);
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  put_on_ground(r, func_80048E6C(r));
  a.colour = 0x4210;
  set_mode(r, 1);
  set_clip(r, 5);
  func_800322A8(r, 5, 0);
  set_flags(r, kGroundObjSpheres);
  set_timer(r, 180);
  set_h(r, kCount, 0);
  ps1_w16(r + kBodyContact, param(r, 11));
  ps1_w16(r + kGuardContact, param(r, 12));
  set_h(r, kBodyDamage, 0);
  set_h(r, kGuardDamage, 0);
  set_h(r, kShotDelay, 0);
  set_w(r, kBodyHit, 0);
  set_w(r, kBodyLink, 0);
  set_w(r, kGuardHit, 0);
  // The post is taken after the record was put on the ground, so its y is the ground height too.
  std::memcpy(ps1_to_host(r + kHome), ps1_to_host(r + 0x14), 8);
  return 0;
}

i32 Stg_enemy_hit_step(Ps1Address r) {
  const i32 d = weapon_damage(r, kBodyHit);
  if (d == 0) return 0;
  // Damage adds up over hits until it passes the kind's limit. With a limit of 50, hits of 30 and
  // 20 return 1, and a further hit of 1 returns -1 and starts the sum again. Running out of life
  // returns -1 whatever the sum.
  ps1_w16(r + kBodyDamage, c_u16(uh(r, kBodyDamage) + d));
  set_h(r, 0xB2, h(r, 0x6E));
  const i32 left = c_sub(h(r, 0x6E), d);
  // Stopped at 0 because the end of the slide tests for exactly 0.
  set_h(r, 0x6E, left < 0 ? 0 : left);
  const i32 c = func_80031F84(r + 0x14, r + kBodySource, yaw(r), 0);
  set_w(r, kHeading, static_cast<u32>(c));
  ps1_rec<ActorRecord>(r).colour = 0x7FFF;
  // A result above 0xFFFF marks a hit from behind. It is turned half round and cut to 16 bits:
  // 0x10200 is stored as 0xA00.
  const bool behind = c > 0xFFFF;
  if (uh(r, kBodyDamage) <= param(r, 9) && h(r, 0x6E) > 0) {
    play(r, kSoundEnemyHit);
    set_reaction(r, behind ? c + 0x800 : c);
    return 1;
  }
  ps1_w16(r + kBodyDamage, 0);
  play(r, kSoundEnemyKnockBack);
  set_flags(r, behind ? kGroundObjFromBehind : kGroundObjFromFront);
  set_reaction(r, behind ? c + 0x800 : c);
  return -1;
}

i32 Stg_ground_obj_take_push_hit(Ps1Address r) {
  const i32 d = weapon_damage(r, kGuardHit);
  if (d == 0) return 0;
  set_h(r, kGuardDamage, c_add(h(r, kGuardDamage), d));
  const i32 c = func_80031F84(r + 0x14, r + kGuardSource, yaw(r), 0);
  set_reaction(r, c <= 0xFFFF ? c : c + 0x800);
  i32 result = 1;
  // A strong enough sum, or bit 0x20000000 alone, asks the caller for the full shove; otherwise
  // the foe just slips 25 units here. Life is untouched either way.
  if (h(r, kGuardDamage) > param(r, 10) || (w(r, kGuardHit) & 0x20000000)) {
    set_h(r, kGuardDamage, 0);
    result = -1;
  } else {
    shift(r, reaction(r), 25);
  }
  play(r, kSoundEnemyNoDamage);
  return result;
}

i32 Stg_ground_obj_mode1_watch(Ps1Address r) {
  // Tested ahead of the hits: a guard more than 10 from its post starts walking back, and this
  // frame's hit goes unread.
  if (guard(r) && func_800302E4(r + 0x14, r + kHome) > 10) {
    set_mode(r, 6);
    return 0;
  }
  const i32 hit = Stg_enemy_hit_step(r);
  if (hit == -1) {
    set_mode(r, 5);
    return 0;
  }
  if (hit == 1) {
    set_clip(r, 0);
    set_mode(r, 2);
    return 0;
  }
  if (flags(r) & kGroundObjSeen) turn_to_player(r, 52);
  if (clip_over(r)) {
    set_b(r, kRecMode, b(r, kRecMode) + 1);
    set_clip(r, 0);
  }
  return 0;
}

i32 Stg_ground_obj_mode2_run(Ps1Address r, const GroundObject& g) {
  if (Stg_enemy_hit_step(r) == -1) {
    set_mode(r, 5);
    return 0;
  }
  call({g.block + 0x2C, 1}, mstep(r), r, "ground object attack steps");
  // Counted after the step routine, so a delay of 15 set by a shot is already 14 when the frame
  // ends. Both counters rest at 0.
  if (timer(r) != 0) set_timer(r, timer(r) - 1);
  if (h(r, kShotDelay) != 0) set_h(r, kShotDelay, h(r, kShotDelay) - 1);
  return 0;
}

i32 Stg_ground_obj_mode2_start(Ps1Address r) {
  if (!clip_over(r)) return 0;
  set_mstep(r, 1);
  set_h(r, kShotDelay, 0);
  set_clip(r, 1);
  set_timer(r, (rnd(r) & 31) + 30);
  return 0;
}

i32 Stg_ground_obj_mode2_pick_turn_anim(Ps1Address r) {
  if (!clip_over(r)) return 0;
  set_mstep(r, 2);
  const i32 d = func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 1024);
  // The turn is only measured here. The turning clip is used when more than two frames of 52 are
  // needed; a smaller turn keeps clip 1.
  if (d > 104 || d < -104) set_clip(r, 16);
  return 0;
}

i32 Stg_ground_obj_mode2_aim_at_player(Ps1Address r) {
  const i32 d = turn_to_player(r, 52);
  footsteps(r);
  // A turn of exactly 52 may have been cut by the limit, so only a smaller one proves that the
  // player is now faced.
  if (d <= 51 && d >= -51) {
    set_mstep(r, 3);
    set_clip(r, 3);
  }
  return 0;
}

i32 Stg_ground_obj_mode2_fire_shot(Ps1Address r) {
  if (!clip_over(r) || h(r, kShotDelay) != 0) return 0;
  const Ps1Address s = func_80031518();
  // With no free slot the step still moves on, so the round keeps its pace without that shot.
  if (s != 0) {
    auto& shot = ps1_rec<ObjectHeader>(s);
    shot.flags = 1;
    shot.kind = 9;
    shot.subtype = 3;
    for (u32 a = 0; a < 3; ++a) {
      const i16 v = h(r, kJoint1 + 2 * a);
      set_h(s, 0x14 + 2 * a, v);
      set_w(s, 0x1C + 4 * a, static_cast<u32>(c_sll(v, 16)));
    }
    Position_add_rotated_offset(s + 0x14, s + 0x1C, yaw(r), 2048, 320, 0);
    set_h(s, 0x64, yaw(r));
  }
  set_mstep(r, 4);
  set_h(r, kShotDelay, 15);
  set_clip(r, 4);
  return 0;
}

i32 Stg_ground_obj_mode2_after_shot(Ps1Address r) {
  if (!clip_over(r)) return 0;
  set_mstep(r, 5);
  set_clip(r, 2);
  return 0;
}

i32 Stg_ground_obj_mode2_repeat(Ps1Address r) {
  if (!clip_over(r)) return 0;
  // Round time is left, so the foe aims again from step 1; the timer was set once, to 30 to 61
  // frames, when the round began.
  if (timer(r) != 0) {
    set_clip(r, 1);
    set_mstep(r, 1);
    return 0;
  }
  set_mode(r, guard(r) ? 3 : 6);
  return 0;
}

i32 Stg_ground_obj_mode3_run(Ps1Address r, const GroundObject& g) {
  const i32 push = Stg_ground_obj_take_push_hit(r);
  if (push == -1) {
    shoved(r);
    return 0;
  }
  // The body's hit is looked at only when the guard took none this frame, so a blocked blow costs
  // no life.
  if (push == 0 && Stg_enemy_hit_step(r) == -1) {
    set_mode(r, 5);
    return 0;
  }
  call({g.block + 0x44, 1}, mstep(r), r, "ground object guard steps");
  return 0;
}

i32 Stg_ground_obj_mode3_start(Ps1Address r) {
  set_flags(r, kGroundObjGuard);
  set_mstep(r, 1);
  set_clip(r, 5);
  set_timer(r, (rnd(r) & 31) + 30);
  return 0;
}

i32 Stg_ground_obj_mode3_count_down(Ps1Address r) {
  if (!clip_over(r)) return 0;
  set_timer(r, timer(r) - 1);
  if (timer(r) == 0) {
    set_mstep(r, 2);
    set_clip(r, 0);
  }
  return 0;
}

i32 Stg_ground_obj_mode3_end(Ps1Address r) {
  if (!clip_over(r)) return 0;
  clear_flags(r, kGroundObjGuard);
  set_mode(r, 1);
  return 0;
}

i32 Stg_ground_obj_mode4_pushed(Ps1Address r) {
  if (Stg_enemy_hit_step(r) == -1) {
    set_mode(r, 5);
    return 0;
  }
  const i32 n = timer(r) + 1;
  set_timer(r, n);
  // The shove swells and fades: 0 for 3 frames, 7 for 5, 9 for 6, 6 for 6 and 3 for 6, about 143
  // units in all if the clip lasts that long.
  const i32 speed = n > 26 ? 0 : n > 20 ? 3 : n > 14 ? 6 : n > 8 ? 9 : n >= 4 ? 7 : 0;
  shift(r, reaction(r), speed);
  if (clip_over(r)) after_round(r);
  return 0;
}

i32 Stg_ground_obj_mode5_run(Ps1Address r, const GroundObject& g) {
  // Neither this routine nor its steps read the hit words, so a foe being knocked back loses no
  // life.
  return call({g.block + 0x50, 1}, mstep(r), r, "ground object knock-back steps");
}

i32 Stg_ground_obj_mode5_start(Ps1Address r) {
  set_mstep(r, 1);
  // Keeps run from pulling the foe to the ground while the hop changes its y.
  set_b(r, kAirborne, 1);
  set_timer(r, 0);
  set_h(r, kCount, 0);
  set_clip(r, front_clip(r, 13, 10));
  return 0;
}

i32 Stg_ground_obj_mode5_hop_back(Ps1Address r) {
  const i32 first = timer(r), second = h(r, kCount);
  // Five frames at 56 and four at 24 carry it 376 units. The rise is 5 * -21 + 4 * 21 = -21, so on
  // level ground it ends 21 above, which run closes in one frame once the airborne byte is
  // cleared.
  const i32 speed = first < 5 ? 56 : first <= 8 ? 24 : 0;
  const i32 rise = second < 5 ? -21 : second <= 8 ? 21 : 0;
  set_timer(r, first + 1);
  set_h(r, kCount, second + 1);
  shift(r, reaction(r), speed);
  set_h(r, 0x16, h(r, 0x16) + rise);
  if (clip_over(r)) {
    set_b(r, kAirborne, 0);
    set_mstep(r, 2);
    set_clip(r, front_clip(r, 14, 11));
  }
  return 0;
}

i32 Stg_ground_obj_mode5_slide(Ps1Address r) {
  shift(r, reaction(r), 5);
  if (!clip_over(r)) return 0;
  if (h(r, 0x6E) == 0) {
    burst_at(r + 0x14, 0x41);
    set_mode(r, 7);
    return 0;
  }
  set_mstep(r, 3);
  set_clip(r, front_clip(r, 15, 12));
  set_timer(r, 0);
  return 0;
}

i32 Stg_push_step(Ps1Address r) {
  const i32 n = timer(r);
  // Six frames at 21 and three at 10, 156 units in all, after five frames of standing.
  const i32 speed = (n >= 5 && n <= 10) ? 21 : (n >= 11 && n <= 13) ? 10 : 0;
  set_timer(r, n + 1);
  // Along the reaction heading itself this time, not turned round.
  shift(r, c_sub(reaction(r), 2048), speed);
  if (clip_over(r)) after_round(r);
  return 0;
}

i32 Stg_ground_obj_mode6_run(Ps1Address r, const GroundObject& g) {
  if (guard(r)) {
    // A guard on its way back only sounds the blow: no life is lost and the walk goes on.
    if (weapon_damage(r, kBodyHit)) play(r, kSoundEnemyNoDamage);
    if (weapon_damage(r, kGuardHit)) play(r, kSoundEnemyNoDamage);
  } else {
    const i32 push = Stg_ground_obj_take_push_hit(r);
    if (push == -1) {
      shoved(r);
      return 0;
    }
    if (push == 0 && Stg_enemy_hit_step(r) == -1) {
      set_mode(r, 5);
      return 0;
    }
  }
  call({g.block + 0x60, 1}, mstep(r), r, "ground object walk steps");
  return 0;
}

i32 Stg_ground_obj_mode6_start(Ps1Address r) {
  if (guard(r)) set_yaw(r, c_add(yaw(r), func_80031BEC(r + 0x14, r + kHome, yaw(r), 256)));
  set_flags(r, kGroundObjGuard);
  set_mstep(r, 1);
  set_clip(r, 6);
  return 0;
}

i32 Stg_ground_obj_mode6_set_walk_frames(Ps1Address r) {
  if (!guard(r)) {
    if (!clip_over(r)) return 0;
    set_timer(r, (rnd(r) & 31) + 30);
    set_mstep(r, 2);
    set_clip(r, 8);
    return 0;
  }
  set_yaw(r, c_add(yaw(r), func_80031BEC(r + 0x14, r + kHome, yaw(r), 256)));
  if (!clip_over(r)) return 0;
  const i32 a = c_add(yaw(r), 2048);
  const i32 sx = step_size(rsin(a)), sz = step_size(rcos(a));
  const i32 dx = std::abs(h(r, kHome) - h(r, 0x14)), dz = std::abs(h(r, kHome + 4) - h(r, 0x18));
  // The longer axis sets the walk time, and a step of 0 must not be divided by. Facing straight
  // along z, 100 units away, the steps are 0 and 6, so it walks 100 / 6 = 16 frames and stops 4
  // short.
  const i32 fx = sx ? dx / sx : 0, fz = sz ? dz / sz : 0;
  set_timer(r, fx > fz ? fx : fz);
  set_mstep(r, 2);
  set_clip(r, 8);
  return 0;
}

i32 Stg_ground_obj_mode6_walk(Ps1Address r) {
  // A guard stops once its frames are used up; a roamer keeps walking until the clip ends as well.
  if (!guard(r) || timer(r) != 0) {
    const i32 a = c_add(yaw(r), 2048);
    set_h(r, 0x14, c_add(h(r, 0x14), c_sra(c_mul(rsin(a), 6), 12)));
    set_h(r, 0x18, c_add(h(r, 0x18), c_sra(c_mul(rcos(a), 6), 12)));
  }
  if (timer(r) != 0) set_timer(r, timer(r) - 1);
  footsteps(r);
  if (clip_over(r) && timer(r) == 0) {
    set_mstep(r, 3);
    set_clip(r, 7);
  }
  return 0;
}

i32 Stg_ground_obj_mode6_end(Ps1Address r) {
  if (!clip_over(r)) return 0;
  clear_flags(r, kGroundObjGuard);
  set_mode(r, 2);
  return 0;
}

i32 Stg_ground_obj_mode7_release(Ps1Address r) {
  Stage_pickup_drop_first(r, r + kJoint0);
  func_80031824(r);
  return 0;
}

}  // namespace stg
