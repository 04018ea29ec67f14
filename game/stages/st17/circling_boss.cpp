// Stage overlay 0x17: the air battle's circling boss (class 0x40, kind 15):
// it circles the carrier firing bursts of homing shots, breaks off into a
// dash along a half circle with spread shots or a climb and dive with shot
// pairs, and when its life is gone trails explosions until the music fade is
// done, then marks itself beaten in its spawn byte +0x0C.
#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st17/st17.h"

namespace st17 {
namespace {

using stg::foe::b;
using stg::foe::h;
using stg::foe::set_b;
using stg::foe::set_h;
using stg::foe::set_w;
using stg::foe::w;

// Routine tables and stage data tables.
inline constexpr Ps1Address kModeTable = 0x8011BCD4;
inline constexpr Ps1Address kStateTable = 0x8011BCE0;
inline constexpr Ps1Address kTrailJoints = 0x8011BCC8;    // 4 x (u8 joint, s8 height)
inline constexpr Ps1Address kHitJoints = 0x8011BCF0;      // 8 x u8
inline constexpr Ps1Address kHitRadii = 0x8011BCF8;       // 8 x i16
inline constexpr Ps1Address kBob = 0x8011BD38;            // 16 x s8
inline constexpr Ps1Address kBlastGaps = 0x8011BD48;      // 8 x s8
inline constexpr Ps1Address kBlastJoints = 0x8011BD50;    // 16 x u8
inline constexpr Ps1Address kSpreadJoints = 0x8011BD60;   // 2 x u8
inline constexpr Ps1Address kSpreadAngles = 0x8011BD64;   // 4 x i16
inline constexpr Ps1Address kMuzzles = 0x8011BD6C;        // 2 x (i16 x, z)
inline constexpr Ps1Address kPairTable = 0x8011BD74;      // 28 x i16
inline constexpr Ps1Address kPairFallSpeeds = 0x8011BDAC;  // 8 x i16
// The hit points and their result words.
inline constexpr Ps1Address kHitPoints = 0x80122A88;
inline constexpr Ps1Address kHitWords = 0x80122AC8;
// The points take eight bytes each and end at 0x80122AC8, exactly where the result words begin, so
// a larger count would run the two tables into each other.
inline constexpr u32 kHitPointCount = 8;
inline constexpr Ps1Address kPlayerAimPoint = 0x800B5558;
// A point handed to the emitter spawner (a console stack local).
inline constexpr Ps1Address kLocalTrailPoint = kGameLocalsAddr + 0xE00;  // 8 bytes
inline constexpr Ps1Address kLocalTurn = kGameLocalsAddr + 0xE08;        // 16 bytes: a turned offset
// The scratch areas lie back to back from +0xE00 to +0xE2B, and none can grow without overwriting
// the next. Helpers share them, so a value left here lasts only until the next helper that uses
// the same area.
inline constexpr Ps1Address kLocalTurnRounded = kGameLocalsAddr + 0xE18;  // 8 bytes
inline constexpr Ps1Address kLocalFixed = kGameLocalsAddr + 0xE20;       // 12 bytes: a 16.16 point

// Record fields.
inline constexpr u32 kKindByte = 0x02, kBeaten = 0x0C;
// Three i16 values for x, y and z at +0x44, +0x46 and +0x48. They stay set between steps, so a run
// keeps moving the same way until a step replaces them.
inline constexpr u32 kMove = 0x44;
inline constexpr u32 kYaw = 0x56, kRoll = 0x58;
inline constexpr u32 kLife = 0x6E, kCollision = 0x74, kProbe = 0x78;
inline constexpr u32 kEnded = 0xA7, kClip = 0xAC, kClipPlaying = 0xAD;
inline constexpr u32 kMaxLife = 0xB0, kLifeBefore = 0xB2;
inline constexpr u32 kScale = 0x158, kColour = 0x15E, kJoints = 0x180;
// The counter is reused by each state as its frame timer. The burst word counts homing shots while
// circling and holds the pair index during the dive run.
inline constexpr u32 kCircleAngle = 0x4E0, kCounter = 0x4E2, kShotGap = 0x4E4, kBurst = 0x4E6;
// The height sits inside the first of the two words cleared from +0x4E8, so init also zeroes it.
inline constexpr u32 kCleared = 0x4E8, kHeight = 0x4EA, kStoredPoint = 0x4F0, kStoredYaw = 0x4F8;
inline constexpr u32 kCentre = 0x4FA, kCentreAngle = 0x502, kTrail = 0x504;

inline constexpr u8 kStateDestroyed = 3;
inline constexpr u16 kColourNormal = 0x4210, kColourHit = 0x7FFF;
inline constexpr i32 kRadiusFixed = 0x7000;  // the half circles' radius, in sixteenths

inline constexpr i32 kSoundHit = 160, kSoundHomingShot = 419, kSoundDashTurn = 420, kSoundSpread = 421;
inline constexpr i32 kSoundClimb = 422, kSoundDive = 423, kSoundPullOut = 424, kSoundPair = 425;

void sound(i32 id) { Sound_queue_command(id, 0, 0); }
Ps1Address joint(Ps1Address r, u32 j) { return r + kJoints + 8 * j; }
i32 counter(Ps1Address r) { return h(r, kCounter); }
void set_counter(Ps1Address r, i32 v) { set_h(r, kCounter, v); }
void move(Ps1Address r) { func_8002FEA4(r, h(r, kMove), h(r, kMove + 2), h(r, kMove + 4)); }
void set_move(Ps1Address r, i32 x, i32 y, i32 z) {
  set_h(r, kMove, x);
  set_h(r, kMove + 2, y);
  set_h(r, kMove + 4, z);
}
void set_clip(Ps1Address r, i32 c) { set_b(r, kClip, c); }
bool clip_ended(Ps1Address r) { return b(r, kEnded) != 0; }
i32 yaw(Ps1Address r) { return h(r, kYaw); }
void set_yaw(Ps1Address r, i32 v) { set_h(r, kYaw, c_angle(v)); }

// The i16 position and its 16.16 copy.
void place(Ps1Address r, i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    set_h(r, 0x14 + 2 * a, v[a]);
    set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  }
}
// y grows downwards, as the climb's negative y move shows, so a positive `dy` lowers the boss.
void raise_y(Ps1Address r, i32 dy) {
  const i32 y = c_add(h(r, 0x16), dy);
  set_h(r, 0x16, y);
  set_w(r, 0x20, static_cast<u32>(c_sll(y, 16)));
}
// `out` = `from` plus the yaw turn of (x, 0, z), both i16 points.
void turned_from(Ps1Address out, Ps1Address from, i32 turn, i32 x, i32 z) {
  for (u32 a = 0; a < 3; ++a) ps1_w32(kLocalFixed + 4 * a, static_cast<u32>(c_sll(ps1_load<i16>(from + 2 * a), 16)));
  Position_add_rotated_offset(out, kLocalFixed, turn, x, 0, z);
}
// The circle point of a circle angle.
void circle_point(Ps1Address r, Ps1Address out, i32 angle) {
  ps1_store<i16>(out, c_s16(c_div(c_mul(rsin(angle), 7), 8)));
  ps1_store<i16>(out + 2, c_s16(c_sub(h(r, kHeight), 2048)));
  ps1_store<i16>(out + 4, c_s16(c_div(c_mul(rcos(angle), 7), 8)));
}
// The rounded yaw turn of (1024, 0, 0), times 256: a shot's speed on x and z.
void shot_speed(Ps1Address shot, i32 turn) {
  Offset_rotate_y(kLocalTurn, turn, 1024, 0, 0);
  func_80030150(kLocalTurn, kLocalTurnRounded);
  set_h(shot, 0x44, c_mul(ps1_load<i16>(kLocalTurnRounded), 256));
  set_h(shot, 0x48, c_mul(ps1_load<i16>(kLocalTurnRounded + 4), 256));
}
// A class-0x60 shot of kind 1 at a joint lowered by `drop`, moved by the
// yaw turn of (x, 0, z).
Ps1Address kind1_shot(Ps1Address r, u32 j, i32 drop, i32 x, i32 z) {
  const Ps1Address s = func_80031518();
  if (s == 0) return 0;
  set_b(s, 0, 3);
  set_b(s, kKindByte, 1);
  set_b(s, 0x0F, 4);
  // The joint is copied to scratch so that the drop changes only the shot's start point and not
  // the boss's joint.
  ps1_store<i16>(kLocalTrailPoint, ps1_load<i16>(joint(r, j)));
  ps1_store<i16>(kLocalTrailPoint + 2, c_s16(c_add(ps1_load<i16>(joint(r, j) + 2), drop)));
  ps1_store<i16>(kLocalTrailPoint + 4, ps1_load<i16>(joint(r, j) + 4));
  turned_from(s + 0x14, kLocalTrailPoint, yaw(r), x, z);
  for (u32 a = 0; a < 3; ++a) set_w(s, 0x1C + 4 * a, static_cast<u32>(c_sll(h(s, 0x14 + 2 * a), 16)));
  return s;
}
// Counts the shot interval down; true (and the interval 2) on every third frame.
bool third_frame(Ps1Address r) {
  if (h(r, kShotGap) != 0) {
    set_h(r, kShotGap, h(r, kShotGap) - 1);
    return false;
  }
  set_h(r, kShotGap, 2);
  return true;
}
// The point of emitter k: its joint raised by its height.
void trail_point(Ps1Address r, u32 k, Ps1Address out) {
  const Ps1Address p = joint(r, ps1_r8(kTrailJoints + 2 * k));
  ps1_store<i16>(out, ps1_load<i16>(p));
  ps1_store<i16>(out + 2, c_s16(c_sub(ps1_load<i16>(p + 2), ps1_load<i8>(kTrailJoints + 2 * k + 1))));
  ps1_store<i16>(out + 4, ps1_load<i16>(p + 4));
}
// The runs' counters: one less each frame, true on the frame it runs out
// (a counter of n gives n frames).
bool count_out(Ps1Address r) {
  const i32 n = c_sub(counter(r), 1);
  set_counter(r, n);
  return n <= 0;
}
// Moves by the move words while the main counter runs; true once it is out.
bool move_for_counter(Ps1Address r) {
  move(r);
  return count_out(r);
}
// The half circles of the dash run: the centre 0x7000 to the boss's side.
void start_half_circle(Ps1Address r) {
  set_clip(r, 1);
  // The centre is found by turning the radius to yaw - 1024, while the angle from the centre back
  // to the boss is yaw + 1024. These are opposite directions, so the first frame on the arc starts
  // where the boss already is.
  turned_from(r + kCentre, r + 0x14, c_sub(yaw(r), 1024), kRadiusFixed, 0);
  set_h(r, kCentreAngle, c_angle(c_add(yaw(r), 1024)));
  // 64 frames at 32 units each make 2048, half of the 4096-unit circle, so the boss leaves the arc
  // facing the opposite way.
  set_counter(r, 64);
}
// One frame on the half circle with its clips; true once the counter is out.
bool half_circle_step(Ps1Address r) {
  // The centre is loaded into the 16.16 position as the base of the turn, and the i16 position is
  // then rebuilt from it. Working from the stored centre each frame keeps rounding errors from
  // adding up.
  for (u32 a = 0; a < 3; ++a) set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(h(r, kCentre + 2 * a), 16)));
  Position_add_rotated_offset(r + 0x14, r + 0x1C, h(r, kCentreAngle), kRadiusFixed, 0, 0);
  set_h(r, kCentreAngle, c_angle(c_sub(h(r, kCentreAngle), 32)));
  set_yaw(r, c_sub(yaw(r), 32));
  // The counter is read before it is lowered, so it runs from 64 to 1 here and the value 20 falls
  // on the 45th frame.
  const i32 n = counter(r);
  // The clip is remembered as it was on entry, so a clip 2 chosen further down is not tested for
  // its end in the same frame.
  const u8 c = b(r, kClip);
  // Clip 1 gives way to clip 3 when it ends. At count 20 clip 2 is asked for if the current clip
  // is still running, otherwise clip 0, and clip 2 falls back to clip 0 at its end.
  if (c == 1) {
    if (!clip_ended(r)) {
      if (n == 20) set_clip(r, 2);
    } else {
      set_clip(r, n == 20 ? 0 : 3);
    }
  } else {
    if (n == 20) set_clip(r, clip_ended(r) ? 0 : 2);
    if (c == 2 && clip_ended(r)) set_clip(r, 0);
  }
  return count_out(r);
}

}  // namespace

// Init leaves the mode at 1 and the finished defeat state sets it to 2, so the table entry used
// changes on the next call.
i32 St17_dispatch_group_orbit_actor(Ps1Address r) {
  return stg::call({kModeTable, 1}, b(r, kRecMode), r, "circling boss mode table");
}
PC_R4_OVL(st17, St17_dispatch_group_orbit_actor, 0x8010A4F4)

i32 St17_init_group_orbit_actor(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) set_h(r, kScale + 2 * a, 512);
  ps1_w16(r + kColour, kColourNormal);
  set_h(r, kRoll, 0);
  set_h(r, kYaw, 1024);
  set_b(r, 0, b(r, 0) | 2);
  set_move(r, 0, 0, 0);
  Table_lookup_entry_alt(r, 0);
  Hud_life_gauge_blink_hold();
  set_b(r, kBeaten, 0);
  set_w(r, kProbe, 0);
  // The life byte of the kind's parameter row is scaled by 16. A byte of 100 gives 1600, and the
  // largest, 255, gives 4080, which still fits the i16 field.
  const i32 life = c_mul(ps1_r8(kind_param_row(kKindParamTable40, b(r, kKindByte), 0) + 8), 16);
  set_h(r, kLife, life);
  set_h(r, kMaxLife, life);
  set_h(r, kLifeBefore, 0);
  set_b(r, kCollision, 1);
  set_w(r, kCleared, 0);
  set_w(r, kCleared + 4, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, kStoredPoint + 2 * a, 0);
  place(r, 0, -2048, -3584);
  set_h(r, kCircleAngle, c_add(yaw(r), 1024));
  // The result words live at fixed addresses outside the record, so old values there would
  // otherwise count as damage on the first step.
  for (u32 i = 0; i < kHitPointCount; ++i) {
    ps1_w32(kHitWords + 8 * i, 0);
    ps1_w32(kHitWords + 8 * i + 4, 0);
  }
  // The boss circles for at least 128 frames before it may pick a run, and its first homing shot
  // waits for a gap of 60.
  set_counter(r, 128);
  set_h(r, kShotGap, 60);
  set_h(r, kBurst, 0);
  set_clip(r, 0);
  set_b(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st17, St17_init_group_orbit_actor, 0x8010A530)

i32 St17_step_orbit_actor(Ps1Address r) {
  // The pose is saved before anything moves the boss, so these fields hold the previous frame's
  // position and angles.
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
  // The colour is reset before hits are applied, so the hit colour shows for one frame unless
  // another hit follows.
  ps1_w16(r + kColour, kColourNormal);
  // The clip is noted before damage and the state routine run, since either may change it. The
  // comparison after them then starts a new clip or advances the current one.
  set_b(r, kClipPlaying, b(r, kClip));
  // Damage comes before the state call, so a fatal hit enters the destroyed state and its routine
  // already runs in this same frame.
  if (b(r, kRecState) != kStateDestroyed) St17_apply_first_hit_part_0(r);
  stg::call({kStateTable, 1}, b(r, kRecState), r, "circling boss state table");
  if (b(r, kClip) != b(r, kClipPlaying)) func_800322A8(r, b(r, kClip), 0);
  else func_80032488(r);
  // Both tests are needed. When the defeat ends, the state goes back to 0 while the mode becomes
  // 2, and the state test alone would register the hit points again.
  if (b(r, kRecMode) != 2 && b(r, kRecState) != kStateDestroyed) St17_orbit_actor_append_near_points(r);
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_actor, 0x8010A6D0)

i32 St17_apply_first_hit(Ps1Address r) {
  if (b(r, kRecState) != kStateDestroyed) St17_apply_first_hit_part_0(r);
  return 0;
}
PC_R4_OVL(st17, St17_apply_first_hit, 0x8010A7E4)

// Only the first hit word that carries damage counts: the eight points
// overlap, so one shot usually reports on several of them.
i32 St17_apply_first_hit_part_0(Ps1Address r) {
  for (u32 i = 0; i < kHitPointCount; ++i) {
    // The low 24 bits are taken as the damage. The word is not cleared here; that happens when the
    // points are registered again at the end of the step.
    const u32 damage = ps1_r32(kHitWords + 8 * i) & 0xFFFFFF;
    if (damage == 0) continue;
    const i32 life = c_sub(h(r, kLife), static_cast<i32>(damage));
    set_h(r, kLife, life);
    sound(kSoundHit);
    ps1_w16(r + kColour, kColourHit);
    // The life may be stored below zero. Entering the destroyed state stops further hits from
    // being applied, so the defeat starts only once.
    if (life <= 0) St17_cursor_effect_start(r);
    break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_apply_first_hit_part_0, PLACEHOLDER)

i32 St17_orbit_actor_append_near_points(Ps1Address r) {
  for (u32 i = 0; i < kHitPointCount; ++i) {
    const Ps1Address point = kHitPoints + 8 * i, hit = kHitWords + 8 * i;
    // Six bytes are the x, y and z of the joint. The last two bytes of the eight-byte point are
    // left alone.
    std::memcpy(ps1_to_host(point), ps1_to_host(joint(r, ps1_r8(kHitJoints + i))), 6);
    // The word must be zero before its address is handed over, or last frame's damage would be
    // counted again.
    ps1_w32(hit, 0);
    func_800341BC(point, ps1_load<i16>(kHitRadii + 2 * i), 0, 0x8000, b(r, 1), hit, 0x4080000, 0, i == 0 ? 0 : 0x80);
  }
  return 0;
}
PC_R4_OVL(st17, St17_orbit_actor_append_near_points, 0x8010A884)

i32 St17_step_actor_orbit_with_effects(Ps1Address r) {
  // 12 units a frame make a lap of the 4096-unit circle in about 341 frames. The position is
  // derived from the yaw, so restoring the yaw is enough to rejoin the circle.
  set_yaw(r, c_sub(yaw(r), 12));
  const i32 angle = c_sub(yaw(r), 1024);
  set_h(r, kCircleAngle, angle);
  circle_point(r, kLocalTrailPoint, angle);
  place(r, ps1_load<i16>(kLocalTrailPoint), ps1_load<i16>(kLocalTrailPoint + 2), ps1_load<i16>(kLocalTrailPoint + 4));
  // A gap of 15 puts the shots of a burst 16 frames apart. The burst word goes 0, 1, 2, and the
  // third shot resets it and sets the long gap of 200.
  if (h(r, kShotGap) == 0) {
    St17_spawn_orbit_homing_shot(r);
    sound(kSoundHomingShot);
    if (h(r, kBurst) < 2) {
      set_h(r, kBurst, h(r, kBurst) + 1);
      set_h(r, kShotGap, 15);
    } else {
      set_h(r, kBurst, 0);
      set_h(r, kShotGap, 200);
    }
  } else {
    set_h(r, kShotGap, h(r, kShotGap) - 1);
  }
  // Once the counter is out, each frame has a 1 in 64 chance of starting a run, and a second
  // random bit picks the climb or the dash.
  if (counter(r) != 0) {
    set_counter(r, counter(r) - 1);
  } else if ((psyq_rand() & 63) == 0) {
    if (psyq_rand() & 1) St17_begin_orbit_opposite_path(r);
    else St17_begin_orbit_approach(r);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_actor_orbit_with_effects, 0x8010A9CC)

i32 St17_step_orbit_approach_and_set_center(Ps1Address r) {
  if (move_for_counter(r)) {
    start_half_circle(r);
    stg::foe::set_step(r, 1);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_approach_and_set_center, 0x8010AB78)

i32 St17_step_orbit_to_sound_cue(Ps1Address r) {
  if (half_circle_step(r)) {
    set_clip(r, 0);
    sound(kSoundDashTurn);
    set_counter(r, 88);
    stg::foe::set_step(r, 2);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_to_sound_cue, 0x8010AC6C)

i32 St17_step_orbit_spread_and_set_center(Ps1Address r) {
  move(r);
  St17_step_kind_01_spread_spawns(r);
  if (count_out(r)) {
    start_half_circle(r);
    stg::foe::set_step(r, 3);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_spread_and_set_center, 0x8010AE0C)

i32 St17_step_orbit_to_exit_pause(Ps1Address r) {
  if (half_circle_step(r)) {
    set_clip(r, 0);
    set_counter(r, 24);
    stg::foe::set_step(r, 4);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_to_exit_pause, 0x8010AF08)

i32 St17_step_orbit_exit_pause(Ps1Address r) {
  if (move_for_counter(r)) St17_restore_orbit_start_pose(r);
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_exit_pause, 0x8010B094)

i32 St17_step_orbit_rise_until_cue(Ps1Address r) {
  move(r);
  if (clip_ended(r)) {
    set_clip(r, 4);
    set_counter(r, 34);
    stg::foe::set_step(r, 1);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_rise_until_cue, 0x8010B130)

i32 St17_step_orbit_turn_countdown(Ps1Address r) {
  move(r);
  // The counter starts at 34, so the values 34 to 3 turn the boss and the last two frames only
  // climb.
  if (counter(r) > 2) set_yaw(r, c_sub(yaw(r), 32));  // a quarter turn in the first 32 frames
  if (count_out(r)) {
    set_clip(r, 7);
    stg::foe::set_step(r, 2);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_turn_countdown, 0x8010B190)

i32 St17_start_orbit_descent_on_cue(Ps1Address r) {
  // The boss holds its place here until the clip ends, since this step does not call the move.
  if (clip_ended(r)) {
    set_move(r, 1024, 2304, 0);
    set_counter(r, 32);
    sound(kSoundDive);
    stg::foe::set_step(r, 3);
  }
  return 0;
}
PC_R4_OVL(st17, St17_start_orbit_descent_on_cue, 0x8010B224)

i32 St17_step_orbit_descent_countdown(Ps1Address r) {
  if (move_for_counter(r)) {
    set_counter(r, 90);
    // The zero gap lets the first pair of shots leave on the first frame of the next step.
    set_h(r, kShotGap, 0);
    stg::foe::set_step(r, 4);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_descent_countdown, 0x8010B290)

i32 St17_step_orbit_height_and_spawn_pair(Ps1Address r) {
  // The low four bits of the falling counter walk the 16 signed offsets backwards. Starting at 90,
  // the first entry used is 10.
  raise_y(r, ps1_load<i8>(kBob + (static_cast<u32>(counter(r)) & 15)));
  St17_step_point_5_spawn_pair(r);
  if (count_out(r)) {
    set_move(r, 1280, 384, 0);
    set_counter(r, 64);
    sound(kSoundPullOut);
    stg::foe::set_step(r, 5);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_height_and_spawn_pair, 0x8010B300)

i32 St17_step_orbit_return_move_countdown(Ps1Address r) {
  if (move_for_counter(r)) {
    set_clip(r, 8);
    stg::foe::set_step(r, 6);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_return_move_countdown, 0x8010B3B4)

i32 St17_step_orbit_turn_to_pose_restore(Ps1Address r) {
  // The turn lasts until the clip ends, and the stored yaw then replaces whatever angle was
  // reached.
  set_yaw(r, c_sub(yaw(r), 32));
  if (clip_ended(r)) St17_restore_orbit_start_pose(r);
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_turn_to_pose_restore, 0x8010B420)

i32 St17_step_orbit_actor_defeated(Ps1Address r) {
  St17_step_cursor_effect_group(r);
  // The fade is requested only while the fade byte is zero, so one already running is waited for
  // first.
  if (stg::foe::step(r) == 0 && ps1_r8(kSoundFadeByte) == 0) {
    Sound_request_mix_fade(16);
    Hud_life_gauge_blink_clear();
    stg::foe::set_step(r, 1);
  }
  // The 150 frames set at the start of the defeat run alongside the fade. The boss is marked
  // beaten only when both are over.
  if (counter(r) != 0) {
    set_counter(r, counter(r) - 1);
  } else if (stg::foe::step(r) == 1 && ps1_r8(kSoundFadeByte) == 0) {
    set_b(r, kBeaten, 1);
    set_b(r, kRecMode, 2);
    stg::foe::enter(r, 0);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_orbit_actor_defeated, 0x8010B458)

i32 St17_restore_orbit_start_pose(Ps1Address r) {
  // Both runs must have filled the stored point and yaw before this is called. The next circling
  // frame works out the position again from the yaw.
  place(r, h(r, kStoredPoint), h(r, kStoredPoint + 2), h(r, kStoredPoint + 4));
  set_yaw(r, h(r, kStoredYaw));
  set_counter(r, 128);
  set_h(r, kShotGap, 30);
  set_h(r, kBurst, 0);
  stg::foe::enter(r, 0);
  return 0;
}
PC_R4_OVL(st17, St17_restore_orbit_start_pose, 0x8010B520)

// The dash run: off along the heading, the circle rejoined where it was left.
i32 St17_begin_orbit_approach(Ps1Address r) {
  set_move(r, 1536, 0, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, kStoredPoint + 2 * a, h(r, 0x14 + 2 * a));
  set_counter(r, 64);
  set_h(r, kStoredYaw, yaw(r));
  stg::foe::enter(r, 1);
  return 0;
}
PC_R4_OVL(st17, St17_begin_orbit_approach, 0x8010B58C)

// The climb run: the circle is rejoined on its far side.
i32 St17_begin_orbit_opposite_path(Ps1Address r) {
  const i32 far_yaw = c_angle(c_add(yaw(r), 2048));
  set_h(r, kStoredYaw, far_yaw);
  // The point uses yaw - 1024 just as the circling step does. A yaw of 300 becomes 2348 and the
  // circle angle 1324, so point and heading agree on return.
  circle_point(r, r + kStoredPoint, c_sub(far_yaw, 1024));
  set_clip(r, 5);
  sound(kSoundClimb);
  set_move(r, 0, -1536, 0);
  stg::foe::enter(r, 2);
  return 0;
}
PC_R4_OVL(st17, St17_begin_orbit_opposite_path, 0x8010B5DC)

i32 St17_cursor_effect_start(Ps1Address r) {
  set_clip(r, 9);
  set_move(r, 640, 1, 0);
  set_counter(r, 150);
  set_h(r, kShotGap, 0);
  Sound_key_off_voice(17);
  Sound_key_off_voice(19);
  for (u32 k = 0; k < 4; ++k) {
    trail_point(r, k, kLocalTrailPoint);
    // The spawner's result is kept for each emitter, because the defeat step moves the emitters
    // along with their joints. It can be 0.
    set_w(r, kTrail + 4 * k, static_cast<u32>(Stg_particle_emitter_spawn_warmed(kLocalTrailPoint, 0x80, 1, 16, -8, 0)));
  }
  stg::foe::enter(r, kStateDestroyed);
  return 0;
}
PC_R4_OVL(st17, St17_cursor_effect_start, 0x8010B68C)

i32 St17_step_cursor_effect_group(Ps1Address r) {
  move(r);
  if (h(r, kShotGap) == 0) {
    set_h(r, kShotGap, ps1_load<i8>(kBlastGaps + (static_cast<u32>(psyq_rand()) & 7)));
    for (int n = 0; n < 3; ++n) {
      // The three joints are drawn independently, so several explosions of one group may share a
      // joint.
      const Ps1Address fx = stg::foe::burst_at(joint(r, ps1_r8(kBlastJoints + (static_cast<u32>(psyq_rand()) & 15))), 2);
      if (fx != 0) set_b(fx, 0x0D, 2);
    }
  } else {
    set_h(r, kShotGap, h(r, kShotGap) - 1);
  }
  for (u32 k = 0; k < 4; ++k) {
    const Ps1Address e = w(r, kTrail + 4 * k);
    // MENDED: an emitter the full pool could not give is 0; the console
    // wrote its position through that word.
    if (e == 0) continue;
    trail_point(r, k, e + 0x1C);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_cursor_effect_group, 0x8010B7A4)

i32 St17_step_cursor_effect_group_and_anim(Ps1Address r) {
  St17_step_cursor_effect_group(r);
  // The clip is advanced here because the shared defeat step does not do it. In the destroyed
  // state St17_step_orbit_actor takes care of that.
  func_80032488(r);
  return 0;
}
PC_R4_OVL(st17, St17_step_cursor_effect_group_and_anim, 0x8010BEF0)

i32 St17_step_kind_01_spread_spawns(Ps1Address r) {
  const u32 dist = stg::foe::player_dist(r);
  // This returns before the interval is counted, so the gap stands still while the player is out
  // of range.
  if (dist > 16000000u) return 0;
  if (!third_frame(r)) return 0;
  // Beyond 5600000 the angle entry is 0, down to just above 2250000 it is 2, and nearer it is 3.
  // Entry 1 is not picked here.
  const u32 spread = dist > 5600000u ? 0 : dist <= 2250000u ? 3 : 2;
  for (u32 m = 0; m < 2; ++m) St17_spawn_kind_01_spread_record(r, static_cast<i32>(m), static_cast<i32>(spread));
  sound(kSoundSpread);
  return 0;
}
PC_R4_OVL(st17, St17_step_kind_01_spread_spawns, 0x8010B968)

// Muzzle `m` fires turned by the spread angle: the first to the one side,
// the second to the other.
i32 St17_spawn_kind_01_spread_record(Ps1Address r, i32 m, i32 spread) {
  const u32 mu = static_cast<u32>(m) & 1;
  const Ps1Address s = kind1_shot(r, ps1_r8(kSpreadJoints + mu), 8, ps1_load<i16>(kMuzzles + 4 * mu),
                                  ps1_load<i16>(kMuzzles + 4 * mu + 2));
  if (s == 0) return 0;
  const i32 angle = ps1_load<i16>(kSpreadAngles + 2 * (static_cast<u32>(spread) & 3));
  shot_speed(s, mu == 0 ? c_sub(yaw(r), angle) : c_add(yaw(r), angle));
  set_h(s, 0x46, 0x3000);
  return static_cast<i32>(s);
}
PC_R4_OVL(st17, St17_spawn_kind_01_spread_record, 0x8010BA40)

i32 St17_step_point_5_spawn_pair(Ps1Address r) {
  if (!third_frame(r)) return 0;
  // The index runs from 0 to 3 and its partner is four higher, so the pairs are 0 and 4, 1 and 5,
  // 2 and 6, then 3 and 7.
  const i32 i = h(r, kBurst);
  St17_spawn_at_actor_point_5(r, i);
  St17_spawn_at_actor_point_5(r, c_add(i, 4));
  set_h(r, kBurst, c_add(i, 1) & 3);
  sound(kSoundPair);
  return 0;
}
PC_R4_OVL(st17, St17_step_point_5_spawn_pair, 0x8010BC00)

i32 St17_spawn_at_actor_point_5(Ps1Address r, i32 index) {
  const u32 n = static_cast<u32>(index) & 7;
  const auto entry = [](u32 e) { return ps1_load<i16>(kPairTable + 2 * e); };
  // The table holds eight x and z offsets in entries 0 to 15, four drops in 16 to 19 and eight
  // angles in 20 to 27. Index 6 reads entries 12 and 13 and drop 18, the same drop as its partner
  // 2.
  const Ps1Address s = kind1_shot(r, 5, entry(16 + (n & 3)), entry(2 * n), entry(2 * n + 1));
  if (s == 0) return 0;
  shot_speed(s, c_add(yaw(r), entry(20 + (static_cast<u32>(psyq_rand()) & 7))));
  set_h(s, 0x46, ps1_load<i16>(kPairFallSpeeds + 2 * (static_cast<u32>(psyq_rand()) & 7)));
  return static_cast<i32>(s);
}
PC_R4_OVL(st17, St17_spawn_at_actor_point_5, 0x8010BC84)

i32 St17_spawn_orbit_homing_shot(Ps1Address r) {
  const Ps1Address s = func_80031518();
  if (s == 0) return 0;
  set_b(s, 0, 1);
  set_b(s, kKindByte, 0);
  set_b(s, kRecSubtype, 6);
  // The shot is given the address of the aim point, not a copy of its coordinates.
  set_w(s, 0xB8, kPlayerAimPoint);
  const Ps1Address j = joint(r, 10);
  place(s, ps1_load<i16>(j), c_sub(ps1_load<i16>(j + 2), 256), ps1_load<i16>(j + 4));
  // The pitch is random from 0 to -1023, just under a quarter turn, and the turn covers the full
  // circle, so shots of one burst start in different directions.
  const i32 pitch = -(psyq_rand() & 0x3FF);
  const i32 turn = psyq_rand() & 0xFFF;
  const GteVectorShort angles{c_s16(pitch), c_s16(turn), 0, 0};
  GteMatrix& m = ps1_rec<GteMatrix>(s + 0x8C);
  RotMatrixYXZ(&angles, &m);
  // A GTE matrix holds 4096 for one, so 512 shrinks the rotation to an eighth. The scaling must
  // follow RotMatrixYXZ, which overwrites the matrix.
  const GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
  return static_cast<i32>(s);
}
PC_R4_OVL(st17, St17_spawn_orbit_homing_shot, 0x8010BE04)

}  // namespace st17
