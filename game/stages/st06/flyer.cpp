// Stage overlay 0x06: the city hall's flyer with its life bar: pursuit,
// dive, child launch, six pieces and a ray that breaks map tiles in its
// heading, leaving for the exit point and coming back, and the fall and
// wreck when defeated; the scene flight actor and the texture-row prop.
#include <algorithm>
#include <cstdlib>

#include "console/gte/geom.h"
#include "game/stages/st06/raid_actors.h"

namespace st06 {
namespace {

// Drives each actor through tables of functions in console memory, indexed by the mode and state
// bytes of its record. For the flyer, Stg_update_flyer first applies the hits stored since the
// last frame, then calls the current state's function, then plays the clip and queues collision
// volumes. State functions advance a step byte and raise kFlyDone when finished; the update reads
// that flag, picks the next state and zeroes the step. Hit words are cleared after the update, so
// they must be filled between two updates. The scene flight actor follows a scene clock instead,
// and the prop rewrites its model's rows in place.
constexpr Ps1Address kFlyerTable = 0x801255A0;
constexpr u32 kFlyerModes = 185, kFlyerStates = 188, kSceneFlightModes = 183;
constexpr Ps1Address kFlyerProbe = 0x801258AC, kExitPoint = 0x801258B8, kAreaRect = 0x801258C0;
constexpr Ps1Address kPieceAngles = 0x801258C8, kPieceJoints = 0x801258D4, kPropTable = 0x801258DC;
constexpr Ps1Address kSine = 0x800BBCF8;
constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14, kPlayerTargetPoint = 0x800B5558;
constexpr Ps1Address kRayEnd = kGameLocalsAddr + 0xD30, kWreckHeading = kGameLocalsAddr + 0xD38;
constexpr Ps1Address kPieceAnglesLocal = kGameLocalsAddr + 0xD40, kPieceScale = kGameLocalsAddr + 0xD48;
// 16.16 copies the offset moves work on, so neither the flyer nor the player moves.
constexpr Ps1Address kAimFx = kGameLocalsAddr + 0xD60, kRayFx = kGameLocalsAddr + 0xD70;

// Copies three 32-bit words, x, y and z; the 16-bit point that copy_point moves is eight bytes,
// padding included.
void copy_fx(Ps1Address to, Ps1Address from) {
  for (u32 i = 0; i < 12; i += 4) ps1_w32(to + i, ps1_r32(from + i));
}

// The flyer's fields (BigActorRecord).
constexpr u32 kFlyNext = 0x0D, kFlyMoveSpeed = 0x4C, kFlyAccel = 0x4E, kFlyLife = 0x6E, kFlyLifeBefore = 0xB2,
              kFlyFlags = 0x440, kFlyRand = 0x442, kFlyTimer = 0x444, kFlyStun = 0x44A, kFlyCool = 0x44C,
              kFlyLeave = 0x44E, kFlyBodyPoint = 0x450, kFlyBodyHit = 0x458, kFlySight = 0x468,
              kFlyAim = 0x478, kFlyTarget = 0x490, kFlyPoint2 = 0x498, kFlyHit2 = 0x4A0, kFlyPoint3 = 0x4A8,
              kFlyHit3 = 0x4B0, kFlyContact = 0x4B8, kFlyRayHit = 0x4BC, kFlyWall = 0x4C0, kFlyRayCool = 0x4C2,
              kFlyChild = 0x4C4, kFlyChildren = 0x4C8, kFlyExitTile = 0x4CC;
constexpr u32 kJointChild = 0x188, kJointRayA = 0x1A8, kJointRayB = 0x1D0;
constexpr u16 kFlyDone = 1u << 0, kFlyBody = 1u << 1, kFlyTakeHits = 1u << 2, kFlyStunCount = 1u << 3,
              kFlyClipMode = 1u << 5, kFlyVolumeB = 1u << 6, kFlyVolumeA = 1u << 7, kFlyHitNow = 1u << 8,
              kFlyLeaving = 1u << 10, kFlyHitRecently = 1u << 11;

bool fflag(Ps1Address r, u16 b) { return (flags16(r, kFlyFlags) & b) != 0; }
void fset(Ps1Address r, u16 set, u16 clear = 0) { set_bits16(r, kFlyFlags, set, clear); }
// Requests a clip. The update copies 0xAC to 0xAD before the state runs, so the two bytes differ
// on the frame a state asks for a different clip.
void clip(Ps1Address r, i32 c) { wb(r, 0xAC, c); }
void go(Ps1Address r, i32 step) { wb(r, kRecStep, step); }
i32 ftimer(Ps1Address r) { return rh(r, kFlyTimer); }
void set_ftimer(Ps1Address r, i32 t) { wh(r, kFlyTimer, t); }
i32 sine(i32 k) { return static_cast<i16>(ps1_r16(kSine + 2u * static_cast<u32>(k & 63))); }
Ps1Address kind_row(Ps1Address r) { return kind_row40(r); }
i32 ground(Ps1Address r) { return func_80048E6C(r); }
// A turn toward a point by at most `limit`: the step taken.
i32 turn_to(Ps1Address r, Ps1Address point, i32 limit) {
  const i32 s = func_80031BEC(r + 0x14, point, rh(r, kRecYaw), limit);
  wh(r, kRecYaw, c_angle(c_add(rh(r, kRecYaw), s)));
  return s;
}
Ps1Address chase_point(Ps1Address r) { return fflag(r, kFlyLeaving) ? kExitPoint : kPlayerPos; }
// The next state stored here is read by the update when state 1 or 6 ends; other states that raise
// kFlyDone do not need it. The 30-frame cool-down holds off the pursuit's next choice of attack.
void finish(Ps1Address r, i32 next) {
  fset(r, kFlyDone);
  wb(r, kFlyNext, next);
  wh(r, kFlyCool, 30);
}
// The climb back up to 1024 above the ground on the sine's second quarter.
void rise(Ps1Address r) {
  // Y grows downward, so this is the height still to gain: 1024 when the flyer is at ground level,
  // 0 when it is 1024 above. It is worked out anew on each call, so the climb eases as the gap
  // closes.
  const i32 v = c_add(c_sub(rh(r, 0x16), ground(r)), 1024);
  func_8002FEA4(r, 0, c_div(c_mul(sine(c_add(32, ftimer(r))), v), 4096), 0);
}
void count_down(Ps1Address r, u32 off) {
  // Stops at zero, because these halfwords are read unsigned and one more decrement would wrap to
  // 65535.
  if (ps1_r16(r + off) != 0) wh(r, off, ps1_r16(r + off) - 1);
}
void copy_point(Ps1Address to, Ps1Address from) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(to + i, ps1_r16(from + i));
}

}  // namespace

i32 pc_hook_st06_ray_hit(Ps1Address r) {
  return game_fn<i32(Ps1Address)>(kRayTestAddr, "flyer ray test", 0)(r);
}

// Returns the effect's record address, or 0 when no record is free, in which case nothing is
// written. The size lands in byte 0x0D: size 2 makes the halfword 0x0201.
i32 St06_spawn_fx_at_point_5_or_10(Ps1Address point, i32 size) {
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  ps1_w8(e, 5);
  ps1_w8(e + 2, 0x80);
  ps1_w8(e + 3, 0x42);
  wh(e, 0x0C, 0x0001 | (size << 8));
  for (u32 a = 0; a < 3; ++a) wh(e, 0x38 + 2 * a, rh(point, 2 * a));
  return static_cast<i32>(e);
}
PC_R4_OVL(st06, St06_spawn_fx_at_point_5_or_10, PLACEHOLDER)

i32 St06_spawn_class_0D_at_actor(Ps1Address src) {
  const Ps1Address f = Pool_take_class40_actor();
  if (f == 0) return 1;
  ps1_w8(f, 1);
  ps1_w8(f + 2, 13);
  ps1_w8(f + kRecSlot, 1);
  ps1_w8(f + 0x0F, 1);
  ps1_w8(f + 0x0C, rb(src, 0xA4));
  for (u32 a = 0; a < 3; ++a) wh(f, 0x14 + 2 * a, rh(src, 0x14 + 2 * a));
  // Must follow the position copy: it refreshes the 16.16 coordinates that offset moves start
  // from, which would otherwise not match the new position.
  fx_from_position(f);
  wh(f, kRecYaw, rh(src, kRecYaw));
  ps1_w32(f + 0xB0, 0);
  wh(f, kFlyLife, 0);
  Hud_row_take(f, 0, 0, 80, 0x305880);
  return 0;
}
PC_R4_OVL(st06, St06_spawn_class_0D_at_actor, PLACEHOLDER)

i32 St06_check_outside_area(Ps1Address r) {
  // Adding 0x8000 makes the signed coordinate non-negative and the shift divides by 512, giving a
  // map cell from 0 to 127. For example x = 0 is cell 64 and x = -32768 is cell 0. The rectangle
  // is in cells, with its far edges excluded.
  const i32 cx = c_sra(c_add(rh(r, 0x14), 0x8000), 9), cz = c_sra(c_add(rh(r, 0x18), 0x8000), 9);
  const i32 x0 = rh(kAreaRect, 0), z0 = rh(kAreaRect, 2), w = rh(kAreaRect, 4), d = rh(kAreaRect, 6);
  return (cx < x0 || cx >= c_add(x0, w) || cz < z0 || cz >= c_add(z0, d)) ? 1 : 0;
}
PC_R4_OVL(st06, St06_check_outside_area, PLACEHOLDER)

i32 St06_test_heading_ray_hit(Ps1Address r) {
  if (ps1_r16(r + kFlyRayCool) != 0) return 0;
  // QUIRK: 2048 is an offset in sixteenths, as every offset move is: the ray reaches 128 units, not 2048.
  copy_fx(kRayFx, r + 0x1C);
  Position_add_rotated_offset(kRayEnd, kRayFx, rh(r, kRecYaw), 2048, 0, 0);
  wh(kRayEnd, 6, 0);
  const u32 hit = func_80049C54(kRayEnd, r + 0x14, kFlyerProbe, rb(r, 1));
  ps1_w32(r + kFlyRayHit, hit);
  return (hit != 0 && Stage_idx_hit_mask_hp(static_cast<i32>(hit)) > 0) ? 1 : 0;
}
PC_R4_OVL(st06, St06_test_heading_ray_hit, 0x80118708)

i32 St06_apply_hit_damage_mode_4(Ps1Address r) {
  // Both flags are cleared before anything else, so while this runs each frame they describe the
  // current frame's hit and not an older one.
  fset(r, 0, kFlyHitNow | kFlyHitRecently);
  const u32 hit = ps1_r32(r + kFlyBodyHit);
  // The low 24 bits of the hit word are the damage and the bits above them describe the kind of
  // hit. A hit with damage but none of the three bits in 0x38000000 just plays the no-damage
  // sound.
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 0;
  if ((hit & 0x38000000) == 0) {
    sound_at(r, kSoundEnemyNoDamage);
    return 0;
  }
  // Ends the cool-down so that the pursuit, which waits for it to be zero, can answer the hit in
  // this same update.
  wh(r, kFlyCool, 0);
  // A hit turns a leaving flyer back to the player, but not while the 180-frame leave timer is
  // still running.
  if (ps1_r16(r + kFlyLeave) == 0) fset(r, 0, kFlyLeaving);
  fset(r, kFlyHitNow | kFlyHitRecently);
  wh(r, kFlyLifeBefore, rh(r, kFlyLife));
  wh(r, kFlyLife, c_sub(rh(r, kFlyLife), damage));
  if (rh(r, kFlyLife) <= 0) {
    // The order of the test matters: in state 2 the player call is skipped, so the player's hits
    // are not disabled for a flyer that survives. With life 20 and damage 35 the result is -15,
    // which becomes 1 in state 2 or when the player call returns false, and otherwise 0 with the
    // move to state 4.
    if (rb(r, kRecState) == 2 || !Player_disable_hits_if_alive()) {
      wh(r, kFlyLife, 1);
    } else {
      fset(r, 0, kFlyTakeHits | kFlyStunCount);
      wh(r, kFlyLife, 0);
      wb(r, kRecState, 4);
      go(r, 0);
    }
  }
  if (fflag(r, kFlyStunCount)) {
    wh(r, kFlyStun, c_add(ps1_r16(r + kFlyStun), damage));
    if ((hit & 0x20000000) != 0 || ps1_r16(r + kFlyStun) >= ps1_r8(kind_row(r) + 9)) {
      sound_at(r, kSoundEnemyKnockBack);
      wh(r, kFlyStun, 0);
    }
  } else {
    sound_at(r, kSoundEnemyHit);
  }
  // Lasts one frame, since the update writes 0x4210 back at its start, before hits are applied.
  wh(r, 0x15E, 0x7FFF);
  return 0;
}
PC_R4_OVL(st06, St06_apply_hit_damage_mode_4, PLACEHOLDER)

i32 St06_hold_flyer_anim_0(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    go(r, 1);
    fset(r, kFlyClipMode);
    clip(r, 0);
  }
  return 0;
}
PC_R4_OVL(st06, St06_hold_flyer_anim_0, PLACEHOLDER)

i32 Stg_step_flyer_pursuit(Ps1Address r) {
  copy_point(r + kFlyTarget, chase_point(r));
  const Ps1Address t = r + kFlyTarget;
  switch (rb(r, kRecStep)) {
    case 0:
      go(r, 1);
      clip(r, 0);
      wh(r, kFlyMoveSpeed, 0);
      fset(r, kFlyClipMode);
      break;
    case 1: {
      const i32 s = turn_to(r, t, 96);
      if (std::abs(s) < 96) {
        // Even random values go on to the flight, so with no cool-down left about half the turns
        // lead straight to state 3.
        if ((ps1_r16(r + kFlyRand) & 1) && ps1_r16(r + kFlyCool) == 0) {
          finish(r, 3);
        } else {
          go(r, 2);
          wh(r, kFlyTimer, 0);
        }
      }
      break;
    }
    case 2: {
      turn_to(r, t, 32);
      if (ps1_r16(r + kFlyCool) == 0 && !fflag(r, kFlyLeaving)) {
        // Taken as a squared distance, 0x80000 is about 724 units and 0x1FFFFF about 1448.
        const u32 d2 = ps1_r32(r + 0x80);
        const bool near = d2 < 0x80000;
        if (near || fflag(r, kFlyHitNow)) {
          // Near always gives state 1. Farther off, a hit is needed: state 2 while fewer than two
          // children are counted and the player is within the second distance, else state 3.
          finish(r, near ? 1 : (ps1_r16(r + kFlyChildren) >= 2 || d2 > 0x1FFFFF) ? 3 : 2);
          break;
        }
      }
      if (pc_hook_st06_ray_hit(r)) {
        finish(r, 5);
        break;
      }
      // The contact word was written at the end of the previous update. Touching a wall drops the
      // leaving flag and counts frames, and each counted frame raises the wanted height by 8, so
      // after 10 frames the flyer aims for 592 above the ground instead of 512 and can climb over.
      if (ps1_r32(r + kFlyContact) & 0xF00) {
        fset(r, 0, kFlyLeaving);
        wh(r, kFlyWall, ps1_r16(r + kFlyWall) + 1);
      } else {
        wh(r, kFlyWall, 0);
      }
      const i32 want = c_sub(c_sub(ground(r), c_mul(8, ps1_r16(r + kFlyWall))), 512);
      i32 dy = c_sub(want, rh(r, 0x16));
      // Moves are in sixteenths, so a large gap closes at 8 units a frame, while a gap of 48
      // closes by 3. The sine added afterwards makes the flyer bob over 64 frames.
      if (dy < -64) dy = -128;
      else if (dy > 64) dy = 128;
      const i32 phase = ftimer(r);
      dy = c_add(dy, c_div(c_mul(sine(phase), 5), 128));
      // The base of 256 is 16 units a frame; the extra speed grows by 16 to 128 over eight frames,
      // giving 24.
      func_8002FEA4(r, c_add(rh(r, kFlyMoveSpeed), 256), dy, 0);
      set_ftimer(r, (phase + 1) & 63);
      if (rh(r, kFlyMoveSpeed) < 128) wh(r, kFlyMoveSpeed, rh(r, kFlyMoveSpeed) + 16);
      break;
    }
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, Stg_step_flyer_pursuit, PLACEHOLDER)

i32 Stg_step_flyer_attack(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      fset(r, kFlyClipMode);
      clip(r, 7);
      set_ftimer(r, 30);
      sound_at(r, 253);
      // Restarts the count of launches that the pursuit uses to choose between states 2 and 3.
      wh(r, kFlyChildren, 0);
      go(r, 1);
      [[fallthrough]];
    case 1:
      set_ftimer(r, ftimer(r) - 1);
      if (ftimer(r) <= 0) {
        go(r, 2);
        // With this bit clear the update unpacks and builds the pose instead of playing the
        // requested clip; both ways out of the dive set it again, because the later steps wait for
        // the clip to be held.
        fset(r, 0, kFlyClipMode);
        set_ftimer(r, 16);
      }
      break;
    case 2: {
      turn_to(r, kPlayerPos, 64);
      const i32 away = Bearing_between_svec(kPlayerPos, r + 0x14);
      copy_fx(kAimFx, kPlayerRecordAddr + 0x1C);
      // 4352 sixteenths is 272 units from the player on the flyer's side, so the dive ends short
      // of the player rather than on top.
      Position_add_rotated_offset(r + kFlyAim, kAimFx, away, 4352, 0, 0);
      const i32 dx = c_sub(rh(r, kFlyAim), rh(r, 0x14)), dz = c_sub(rh(r, kFlyAim + 4), rh(r, 0x18));
      const i32 dist = SquareRoot0(c_add(c_mul(dx, dx), c_mul(dz, dz)));
      // Spreads the remaining distance over the remaining frames, at most 64 units each: 850 units
      // with the timer at 16 gives 850 / 17 = 50, while 2000 gives 117, cut to 64. The added 1
      // avoids a division by zero on the last frame.
      const i32 speed = std::min(c_div(dist, c_add(ftimer(r), 1)), 64);
      // Reaches zero when the flyer is 64 units above the player.
      const i32 v = c_sub(rh(kPlayerPos, 2), c_add(rh(r, 0x16), 64));
      func_8002FEA4(r, c_mul(16, speed), c_div(c_mul(sine(ftimer(r)), v), 4096), 0);
      if (pc_hook_st06_ray_hit(r)) {
        fset(r, kFlyClipMode);
        go(r, 5);
        break;
      }
      set_ftimer(r, ftimer(r) - 1);
      if (ftimer(r) < 0) {
        go(r, 3);
        fset(r, kFlyClipMode | kFlyVolumeB | kFlyVolumeA);
        set_ftimer(r, 16);
      }
      break;
    }
    case 3:
      if (rb(r, 0xA6) != 0) sound_at(r, 254);
      if (clip_held(r)) {
        go(r, 4);
        fset(r, 0, kFlyVolumeB | kFlyVolumeA);
        clip(r, 0);
        set_ftimer(r, 16);
      }
      break;
    case 4:
      turn_to(r, chase_point(r), 32);
      rise(r);
      set_ftimer(r, ftimer(r) - 1);
      if (ftimer(r) < 0) finish(r, 6);
      break;
    case 5:
      if (clip_held(r)) finish(r, 5);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, Stg_step_flyer_attack, PLACEHOLDER)

i32 St06_step_flyer_launch_child(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      fset(r, kFlyClipMode);
      wh(r, kFlyChildren, ps1_r16(r + kFlyChildren) + 1);
      go(r, 1);
      clip(r, 4);
      sound_at(r, 321);
      break;
    case 1: {
      if (rb(r, 0xA6) != 0) sound_at(r, 340);
      const i32 s = turn_to(r, kPlayerPos, 64);
      if (std::abs(s) <= 63 && clip_held(r)) {
        const Ps1Address c = Pool_take_class20_actor();
        if (c != 0) {
          ps1_w8(c, 1);
          ps1_w8(c + 2, 46);
          ps1_w8(c + kRecSlot, 0);
          for (u32 a = 0; a < 3; ++a) wh(c, 0x14 + 2 * a, rh(r, kJointChild + 2 * a));
          // Brings the child's 16.16 position in line with the joint position just copied.
          fx_from_position(c);
          ps1_w8(c + 0x0C, 0);
          for (u32 a = 0; a < 3; ++a) wh(c, 0x54 + 2 * a, rh(r, 0x54 + 2 * a));
        }
        ps1_w32(r + kFlyChild, c);
        go(r, 2);
        clip(r, 5);
      }
      break;
    }
    case 2: {
      // MENDED: with the class-0x20 pool full there is no child whose spawn
      // byte could end the wait (the console read the byte through a null
      // word); the launch goes on at once.
      const Ps1Address c = ps1_r32(r + kFlyChild);
      if (c == 0 || rb(c, 0x0C) != 0) {
        go(r, 3);
        clip(r, 6);
      }
      break;
    }
    case 3:
      if (clip_held(r)) {
        fset(r, kFlyDone);
        wh(r, kFlyCool, 60);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_flyer_launch_child, PLACEHOLDER)

i32 St06_spawn_flyer_pieces(Ps1Address r) {
  for (u32 i = 0; i < 6; ++i) {
    const Ps1Address p = func_80031518();
    // A failed request skips just this piece, so a nearly full pool yields fewer than six.
    if (p == 0) continue;
    ps1_w8(p, 1);
    ps1_w8(p + 2, 0);
    ps1_w8(p + 3, 3);
    ps1_w32(p + 0xB8, kPlayerTargetPoint);
    const Ps1Address j = joint_at(r, ps1_r8(kPieceJoints + i));
    for (u32 a = 0; a < 3; ++a) wh(p, 0x14 + 2 * a, rh(j, 2 * a));
    i32 yaw = c_sub(rh(r, kRecYaw), 1024);
    // Turns the first three pieces half a circle from the others. With a flyer yaw of 1000, pieces
    // 0 to 2 get -2072 and pieces 3 to 5 get -24.
    if (i < 3) yaw = c_sub(yaw, 2048);
    wh(kPieceAnglesLocal, 0, c_add(rh(kPieceAngles, 2 * i), rh(r, 0x54)));
    wh(kPieceAnglesLocal, 2, yaw);
    wh(kPieceAnglesLocal, 4, 0);
    // In the matrix format 4096 is one, so 512 shrinks the piece to an eighth. The scale has to
    // come after RotMatrix, which overwrites the rotation part of the matrix.
    for (u32 a = 0; a < 3; ++a) ps1_w32(kPieceScale + 4 * a, 512);
    GteMatrix& m = ps1_rec<GteMatrix>(p + 0x8C);
    RotMatrix(&ps1_rec<GteVectorShort>(kPieceAnglesLocal), &m);
    ScaleMatrix(&m, &ps1_rec<GteVectorLong>(kPieceScale));
  }
  return 0;
}
PC_R4_OVL(st06, St06_spawn_flyer_pieces, PLACEHOLDER)

i32 St06_step_flyer_release_pieces(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      fset(r, kFlyClipMode);
      go(r, 1);
      clip(r, 1);
      wh(r, kFlyChildren, 0);
      break;
    case 1:
      if (std::abs(turn_to(r, kPlayerPos, 64)) <= 63 && clip_held(r)) {
        go(r, 2);
        clip(r, 2);
      }
      break;
    case 2:
      if (clip_held(r)) {
        St06_spawn_flyer_pieces(r);
        go(r, 3);
        clip(r, 3);
      }
      break;
    case 3:
      if (clip_held(r)) {
        fset(r, kFlyDone);
        wh(r, kFlyCool, 90);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_flyer_release_pieces, PLACEHOLDER)

namespace {
// A ray that found a breakable tile: the shake, the tile's damage and an
// effect at the joint of this strike.
void ray_breaks(Ps1Address r) {
  shake_near(r);
  Stage_idx_damage_hit_mask(static_cast<i32>(ps1_r32(r + kFlyRayHit)), ps1_r8(kind_row(r) + 11));
  // Value 1 in byte 0xA6 marks a strike with the first joint; other values use the second.
  St06_spawn_fx_at_point_5_or_10(r + (rb(r, 0xA6) == 1 ? kJointRayA : kJointRayB), 1);
}
// A strike frame's ray: true when it broke through.
bool strike_ray(Ps1Address r) {
  // The flag is tested first, so a flyer hit this frame does not cast the ray, and the strike
  // counts as failed.
  if (fflag(r, kFlyHitRecently) || !pc_hook_st06_ray_hit(r)) return false;
  ray_breaks(r);
  return true;
}
}  // namespace

// Strikes at the tile ahead again and again, one blow on each frame where byte 0xA6 is nonzero,
// until a blow finds nothing to break or the flyer is hit. It then climbs back, and step 4 waits
// for the clip before clearing the volumes.
i32 St06_run_ray_hit_fx_sequence(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      fset(r, kFlyClipMode);
      clip(r, 8);
      go(r, 1);
      break;
    case 1:
      if (clip_held(r)) {
        clip(r, 9);
        go(r, 2);
      } else if (rb(r, 0xA6) != 0 && !strike_ray(r)) {
        clip(r, 10);
        go(r, 3);
      }
      break;
    case 2:
      if (rb(r, 0xA6) != 0 && !strike_ray(r)) {
        clip(r, 10);
        go(r, 3);
        set_ftimer(r, 16);
        fset(r, kFlyVolumeB | kFlyVolumeA);
      }
      break;
    case 3:
      turn_to(r, kPlayerPos, 32);
      rise(r);
      set_ftimer(r, ftimer(r) - 1);
      if (ftimer(r) < 0) go(r, 4);
      break;
    case 4:
      turn_to(r, kPlayerPos, 32);
      if (clip_held(r)) {
        fset(r, 0, kFlyVolumeB | kFlyVolumeA | kFlyHitRecently);
        // Gives up leaving after the tiles are broken, unless the leave timer still runs.
        if (ps1_r16(r + kFlyLeave) == 0) fset(r, 0, kFlyLeaving);
        fset(r, kFlyDone);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, St06_run_ray_hit_fx_sequence, PLACEHOLDER)

i32 St06_step_flyer_impact(Ps1Address r) {
  const u8 step = rb(r, kRecStep);
  if (step == 0) {
    go(r, 1);
    fset(r, kFlyClipMode);
    clip(r, 11);
    wh(r, kFlyAccel, 16);
    set_ftimer(r, 16);
    ps1_w32(r + 0x78, 0);
    return 0;
  }
  if (step == 1) {
    wh(r, 0x44, c_sra(rh(r, 0x44), 1));
    wh(r, 0x48, c_sra(rh(r, 0x48), 1));
    wh(r, 0x46, c_add(rh(r, 0x46), rh(r, kFlyAccel)));
    wh(r, kFlyAccel, c_add(rh(r, kFlyAccel), 16));
    set_ftimer(r, ftimer(r) - 1);
    if (ftimer(r) < 0) go(r, 2);
  }
  if (rb(r, 0xAC) == 11 && clip_held(r)) clip(r, 12);
  // Reads the contact found at the end of the last update: while bit 0x1000 is clear the fall goes
  // on, and once it is set the state ends with an effect.
  if ((ps1_r32(r + kFlyContact) & 0x1000) == 0) {
    // The speeds are sixteenths of a unit a frame.
    for (u32 a = 0; a < 3; ++a) {
      const Ps1Address fx = r + 0x1C + 4 * a;
      // Shifting sixteenths left by 12 gives 16.16: a speed of 16 becomes 0x10000, one unit. The
      // halfword position is then rounded from the sum, so the two copies stay equal.
      ps1_w32(fx, static_cast<u32>(c_add(static_cast<i32>(ps1_r32(fx)), c_sll(rh(r, 0x44 + 2 * a), 12))));
      wh(r, 0x14 + 2 * a, c_sra(c_add(static_cast<i32>(ps1_r32(fx)), 0x8000), 16));
    }
  } else {
    fset(r, kFlyDone);
    St06_spawn_fx_at_point_5_or_10(r + 0x14, 2);
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_flyer_impact, PLACEHOLDER)

i32 Stg_update_flyer(Ps1Address r) {
  wb(r, 0xAD, rb(r, 0xAC));
  wh(r, 0x15E, 0x4210);
  keep_previous_pose(r);
  draw_random(r, kFlyRand);
  Hud_life_gauge_blink_once();
  // Runs before the state byte is read, so a flyer defeated by this hit already runs state 4 in
  // the same update.
  if (fflag(r, kFlyTakeHits)) St06_apply_hit_damage_mode_4(r);
  // Leaving begins only outside the area and while the choice stored for the exit tile is
  // positive. The 180 frames keep hits from calling the flyer back at once.
  if (!fflag(r, kFlyLeaving) && St06_check_outside_area(r) &&
      Stage_choice_get(static_cast<i32>(ps1_r32(r + kFlyExitTile))) > 0) {
    fset(r, kFlyLeaving);
    wh(r, kFlyLeave, 180);
  }
  const u8 state = rb(r, kRecState);
  stg::call({kFlyerTable, 1}, kFlyerStates + state, r, "flyer state table");
  if (fflag(r, kFlyDone)) {
    fset(r, 0, kFlyDone);
    const u8 done = rb(r, kRecState);
    if (done == 1 || done == 6) {
      wb(r, kRecState, rb(r, kFlyNext));
    } else if (done == 4) {
      // The release is deferred, so the record is still used below and for the rest of this
      // update.
      Pool_defer_class40_free(r);
      Hud_row_remove_object(r);
      const Ps1Address w = Pool_take_class20_actor();
      if (w != 0) {
        ps1_w8(w, 1);
        ps1_w8(w + 2, 47);
        ps1_w8(w + 0x0C, 255);
        ps1_w32(w + 0x1C, ps1_r32(r + 0x1C));
        // Places the wreck 128 units above the spot where the flyer landed.
        ps1_w32(w + 0x20, static_cast<u32>(c_sub(static_cast<i32>(ps1_r32(r + 0x20)), 128 << 16)));
        ps1_w32(w + 0x24, ps1_r32(r + 0x24));
        for (u32 a = 0; a < 3; ++a)
          wh(r, 0x14 + 2 * a, c_sra(c_add(static_cast<i32>(ps1_r32(w + 0x1C + 4 * a)), 0x8000), 16));
        wh(kWreckHeading, 0, -2873);
        wh(kWreckHeading, 2, 0);
        wh(kWreckHeading, 4, -6538);
        wh(w, kRecYaw, Bearing_between_svec(r + 0x14, kWreckHeading));
      }
    } else if (done != 0) {
      // State 0 is left out, so it restarts in place, while the remaining states return to 6.
      wb(r, kRecState, 6);
    }
    go(r, 0);
  }
  for (const u32 off : {kFlyCool, kFlyStun, kFlyLeave, kFlyRayCool}) count_down(r, off);
  if (fflag(r, kFlyClipMode)) {
    play_requested_clip(r);
  } else {
    Actor_anim_unpack_pose(r);
    Actor_pose_build_yaw(r);
  }
  // Measures speed in sixteenths of a unit from the position kept at the start of the frame. It
  // has to follow the state's move, and the fall uses it on the next frame.
  for (u32 a = 0; a < 3; ++a) wh(r, 0x44 + 2 * a, c_mul(16, c_sub(rh(r, 0x14 + 2 * a), rh(r, 0x2C + 2 * a))));
  if (rb(r, 0) & 2) Shadow_queue_at_ground(r + 0x14, 128, 512, rh(r, kRecYaw));
  if (rb(r, 0) & 1) {
    if (fflag(r, kFlyBody)) {
      copy_point(r + kFlyBodyPoint, r + 0x14);
      func_800341BC(r + kFlyBodyPoint, 160, 0, 0x8000, rb(r, 1), r + kFlyBodyHit, 0x4080000, 0, 0);
    }
    const u32 value = ps1_r8(kind_row(r) + 10) | 0x5000000u;
    if (fflag(r, kFlyVolumeB)) {
      copy_point(r + kFlyPoint3, r + kJointRayB);
      func_800341BC(r + kFlyPoint3, 96, 0, 0x8000, rb(r, 1), r + kFlyHit3, value, 0, 128);
    }
    if (fflag(r, kFlyVolumeA)) {
      copy_point(r + kFlyPoint2, r + kJointRayA);
      func_800341BC(r + kFlyPoint2, 96, 0, 0x8000, rb(r, 1), r + kFlyHit2, value, 0, 128);
    }
  }
  ps1_w32(r + kFlyContact, func_8004B414(r));
  return 0;
}
PC_R4_OVL(st06, Stg_update_flyer, PLACEHOLDER)

i32 St06_init_flyer_then_update(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  func_8002F9C4(r, 0);
  for (u32 a = 0; a < 3; ++a) wh(r, 0x158 + 2 * a, 512);
  for (u32 a = 0; a < 3; ++a) wh(r, 0x54 + 2 * a, 0);
  wh(r, kFlyFlags, kFlyBody | kFlyTakeHits | kFlyClipMode);
  wh(r, kRecTurnRate, 0);
  for (u32 off = 0x44; off < 0x50; off += 2) wh(r, off, 0);
  for (u32 off = kFlyTimer; off < 0x44C; off += 2) wh(r, off, 0);
  for (const u32 off : {kFlyBodyHit, kFlyHit2, kFlyHit3, kFlyRayHit, kFlyChild}) ps1_w32(r + off, 0);
  for (const u32 off : {kFlyCool, kFlyLeave, kFlyWall, kFlyRayCool, kFlyChildren}) wh(r, off, 0);
  Chase_init(r + kFlySight, 0, -96);
  ps1_w32(r + kFlyExitTile, static_cast<u32>(Map_cell_tile(kExitPoint)));
  ps1_w32(r + 0x78, kFlyerProbe);
  ps1_w32(r + 0x10, 0);
  // One word write sets the mode byte to 1, the byte after it to 6 and the next two to 0.
  ps1_w32(r + kRecMode, 0x601);
  // A row value of 10 gives a life of 320; the largest, 255, gives 8160, which still fits the
  // signed halfword.
  const i32 life = c_mul(ps1_r8(kind_row(r) + 8), 32);
  wh(r, kFlyLife, life);
  wh(r, 0xB0, life);
  wh(r, 0xB2, life);
  clip(r, 0);
  Actor_anim_select_no_yaw_pose(r, 0, rb(r, 0x0C));
  Stg_update_flyer(r);
  return 0;
}
PC_R4_OVL(st06, St06_init_flyer_then_update, PLACEHOLDER)

i32 St06_step_flyer_modes(Ps1Address r) {
  stg::call({kFlyerTable, 1}, kFlyerModes + rb(r, kRecMode), r, "flyer mode table");
  // Clearing after the mode function means a stored hit is applied once and not again on the next
  // frame.
  for (const u32 off : {kFlyBodyHit, kFlyHit2, kFlyHit3}) ps1_w32(r + off, 0);
  return 0;
}
PC_R4_OVL(st06, St06_step_flyer_modes, PLACEHOLDER)

i32 St06_defer_class40_free_7784(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
PC_R4_OVL(st06, St06_defer_class40_free_7784, PLACEHOLDER)

// The scene flight actor: its steps take the record, SceneWork and its
// counter and base height (halfwords +0x440 and +0x442).
namespace {
using FlightStep = i32(Ps1Address, Ps1Address, Ps1Address);
constexpr u32 kFlightCounter = 0x440, kFlightBase = 0x442;
u32 flight_count(Ps1Address pair) { return ps1_r16(pair); }
void set_flight_count(Ps1Address pair, i32 n) { wh(pair, 0, n); }
}  // namespace

i32 St06_init_scene_actor_flight(Ps1Address r, Ps1Address, Ps1Address pair) {
  wb(r, 0, rb(r, 0) | 2);
  Table_lookup_entry_alt(r, 0);
  ps1_w32(r + 0x78, 0);
  for (u32 a = 0; a < 3; ++a) wh(r, 0x158 + 2 * a, 512);
  clip(r, 0);
  wb(r, 0xAD, 255);
  set_flight_count(pair, 0);
  // The record's y arrives as an offset from the ground and becomes a world height here; the
  // bobbing uses the stored copy as its centre.
  set_y(r, c_add(ground(r), rh(r, 0x16)));
  wh(pair, 2, rh(r, 0x16));
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  wb(r, kRecState, 0);
  return 0;
}
PC_R4_OVL(st06, St06_init_scene_actor_flight, PLACEHOLDER)

i32 Stg_step_scene_actor_flight(Ps1Address r, Ps1Address w, Ps1Address pair) {
  const u8 sub = ps1_r8(w + 9);
  const u32 frame = ps1_r32(w + 0x10);
  const u32 n = flight_count(pair);
  const auto state = [r](i32 s) { wb(r, kRecState, s); };
  switch (rb(r, kRecState)) {
    case 0:
      wb(r, 0xAD, 255);
      if (sub == 0 && frame == 91) state(1);
      break;
    case 1:
      set_y(r, c_add(rh(pair, 2), c_sra(sine(static_cast<i32>(n & 63)), 8)));
      set_flight_count(pair, static_cast<i32>(n + 1));
      if (sub == 1 && frame == 60) {
        wh(r, 0x46, 4);
        set_flight_count(pair, 0);
        state(2);
      }
      break;
    case 2:
      set_y(r, c_sub(rh(r, 0x16), rh(r, 0x46)));
      // Rising speed grows from 4 to 16 in six frames, which together lift the actor 54 units.
      if (n <= 5) wh(r, 0x46, c_add(rh(r, 0x46), 2));
      if (n > 84) wh(r, 0x46, c_sub(rh(r, 0x46), 2));
      set_flight_count(pair, static_cast<i32>(n + 1));
      if (frame == 120) {
        set_flight_count(pair, 0);
        state(3);
      }
      break;
    case 3:
      if (frame == 150) {
        set_flight_count(pair, 0);
        wh(r, 0x44, 8);
        state(4);
      }
      break;
    case 4:
      if (sub == 1 && frame > 0) {
        // The speed is in whole units here and is turned into sixteenths for the move; it grows
        // from 8 to 28 in ten frames.
        func_8002FEA4(r, c_mul(16, rh(r, 0x44)), 0, 0);
        if (n < 10) wh(r, 0x44, c_add(rh(r, 0x44), 2));
        set_flight_count(pair, static_cast<i32>(n + 1));
      }
      if (sub == 2 && frame == 1) {
        set_flight_count(pair, 0);
        state(5);
      }
      break;
    case 5:
      if (sub == 2) {
        if (frame >= 1 && frame <= 20) {
          // 640 is 40 units forward a frame, with 32 of climb; outside frames 1 to 20 it is 56
          // units forward at a fixed height.
          func_8002FEA4(r, 640, 0, 0);
          set_y(r, c_sub(rh(r, 0x16), 32));
        } else {
          func_8002FEA4(r, 896, 0, 0);
          set_y(r, -2240);
        }
      }
      if (sub == 3 && frame == 1) {
        wh(r, 0x46, 16);
        state(6);
      }
      break;
    case 6:
      set_y(r, c_add(rh(r, 0x16), rh(r, 0x46)));
      // The descent slows from 16 to 12 and then stays at 8, so it never stalls before reaching
      // -1200, where the height is pinned.
      if (rh(r, 0x46) >= 9) wh(r, 0x46, c_sub(rh(r, 0x46), 4));
      if (rh(r, 0x16) >= -1200) {
        set_y(r, -1200);
        state(7);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, Stg_step_scene_actor_flight, PLACEHOLDER)

i32 St06_update_scene_flight_actor(Ps1Address r) {
  keep_previous_pose(r);
  wb(r, 0xAD, rb(r, 0xAC));
  game_table_fn<FlightStep>(kFlyerTable, kSceneFlightModes + rb(r, kRecMode), "scene flight mode table", 1)(
      r, kSceneWorkAddr, r + kFlightCounter);
  play_requested_clip(r);
  // Y is negative upward, so the shadow is dropped once the actor is above 2047.
  if (rh(r, 0x16) >= -2047) Shadow_queue_at_ground(r + 0x14, 256, 512, 0);
  return 0;
}
PC_R4_OVL(st06, St06_update_scene_flight_actor, PLACEHOLDER)

// The texture-row prop.
i32 St06_init_identity_bank_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x18);
  m = {};
  // 4096 is one in this matrix format, so this makes an identity rotation.
  for (u32 i = 0; i < 3; ++i) m.m[i][i] = 4096;
  func_8002F9C4(r, r + kRecSubtype);
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  ps1_w32(r + 0x40, 0x02808080);
  wh(r, 0x0C, 0);
  return 0;
}
PC_R4_OVL(st06, St06_init_identity_bank_actor, PLACEHOLDER)

i32 St06_step_model_byte_cycle(Ps1Address r) {
  wb(r, 0x0C, rb(r, 0x0C) + 1);
  wb(r, 0x0D, rb(r, 0x0D) + 4);
  const Ps1Address model = ps1_r32(r + 0x14);
  // Read once before the loop, because the loop changes row 0 first. All 32 rows follow this one
  // byte and so keep their spacing: from 132 it climbs by 4 to 160 in seven steps, and the eighth
  // takes 28 off and returns it to 132.
  const bool wrap = Model_table_entry(model, 0x10000)[0] >= 160;
  for (u32 i = 0; i < 32; ++i) {
    u8* row = Model_table_entry(model, 0x10000 + i);
    // Touches the even bytes of the eight and leaves the odd ones. The model data itself is
    // changed, so the shift carries over to the next frame.
    for (u32 b = 0; b < 8; b += 2) row[b] = c_u8(wrap ? row[b] - 28 : row[b] + 4);
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_model_byte_cycle, PLACEHOLDER)

i32 St06_dispatch_model_byte_cycle(Ps1Address r) {
  return stg::call({kPropTable, 1}, rb(r, kRecMode), r, "texture-row prop mode table");
}
PC_R4_OVL(st06, St06_dispatch_model_byte_cycle, PLACEHOLDER)

i32 St06_defer_classE0_free_8E90(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st06, St06_defer_classE0_free_8E90, PLACEHOLDER)

}  // namespace st06
