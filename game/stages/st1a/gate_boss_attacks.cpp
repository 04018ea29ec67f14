// Stage overlay 0x1A: what the main-gate boss does in its fight: the damage
// pass with its life-bracket voices, the opening wait, the attack choice with
// its thrice rule, the charge, the leaps, the shot volley, the released
// object, the ground quakes with their stomps, the defeat entry, and the
// arena's two octagons.
#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st1a/gate_boss.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
using namespace stg::foe;

namespace {

// Runs the gate boss's fight as step machines: a call reads the step byte, does that step's work
// and may set the next step. Stg_boss_step_select_attack writes the next attack into the state
// byte and zeroes the step, and a finished attack goes back to it through to_choice. Steps are
// paced mostly by the animation: they request a clip, then watch its keyframe and end mark in the
// boss record. That record also carries the aim point, flight data, phase and links to spawned
// objects from one call to the next. Damage is handled separately and can break into an attack by
// entering state 7.
inline constexpr Ps1Address kTurnPoint = kGameLocalsAddr + 0x420;  // 8 bytes: three i16
inline constexpr Ps1Address kNormal = kGameLocalsAddr + 0x430;     // 8 bytes: GteVectorShort
// The square of 900, so in_circle compares squared distances and needs no root.
inline constexpr i32 kCircle = 810000;
inline constexpr i32 kTintNormal = 0x4210, kTintHit = 0x7FFF;

// The keyframe now shown. It can stay the same over several calls, so work tied to a key repeats
// for as long as that key is shown.
u8 key(Ps1Address r) { return b(r, 0xA4); }
// The end mark is the top bit of the byte, read here as the sign.
bool clip_end(Ps1Address r) { return static_cast<i8>(b(r, 0xA7)) < 0; }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
// This only files a request in the record and leaves the bytes read by key and clip_end alone. The
// steps therefore change step along with the request, so that it is not filed again on the next
// call.
void want_clip(Ps1Address r, i32 clip, i32 frame = 0) {
  set_h(r, kBossClipRequest, 1);
  set_b(r, kBossClip, clip);
  set_b(r, kBossClipFrame, frame);
}
void volume_set(Ps1Address r, i32 set) { set_h(r, kBossVolumeSet, set); }
// The attack is over: back to the choice.
void to_choice(Ps1Address r) {
  enter(r, 1);
  set_b(r, kRecSubStep, 0);
}

// A coordinate is held twice, as a 16-bit whole number and as 16.16 fixed point. Write both
// together, or the two copies disagree about where the boss is.
void set_x(Ps1Address r, i32 v) {
  set_h(r, 0x14, v);
  set_w(r, 0x1C, static_cast<u32>(c_sll(v, 16)));
}
void set_y(Ps1Address r, i32 v) {
  set_h(r, 0x16, v);
  set_w(r, 0x20, static_cast<u32>(c_sll(v, 16)));
}
void set_z(Ps1Address r, i32 v) {
  set_h(r, 0x18, v);
  set_w(r, 0x24, static_cast<u32>(c_sll(v, 16)));
}
i32 y_of(Ps1Address r) { return h(r, 0x16); }
// The table holds one signed height change per keyframe, and it is added on each call, so a key
// shown for two calls counts twice.
void add_height(Ps1Address r, Ps1Address steps) { set_y(r, c_add(y_of(r), c_s8(ps1_r8(steps + key(r))))); }
// y -= 5 until the boss stands at -51 again; true once it does.
bool rise_to_stand(Ps1Address r) {
  set_y(r, c_sub(y_of(r), 5));
  if (y_of(r) >= -50) return false;
  set_y(r, kBossStandY);
  return true;
}

// One turn toward a point; true when the call left nothing to turn.
bool turn_to(Ps1Address r, Ps1Address point, i32 limit = 128) {
  const i32 by = func_80031BEC(r + 0x14, point, yaw(r) & 0xFFF, limit);
  set_h(r, 0x56, c_add(yaw(r), by));
  return by == 0;
}
bool turn_to_player(Ps1Address r, i32 limit = 128) { return turn_to(r, kPlayerPosAddr, limit); }
// Takes a snapshot: steps that turn to kBossTarget face where the player stood, while
// turn_to_player follows him as he moves.
void target_player(Ps1Address r) { std::memcpy(ps1_to_host(r + kBossTarget), ps1_to_host(kPlayerPosAddr), 8); }

bool in_circle(i32 x, i32 z) {
  const i32 d = c_sub(z, kArenaCentreZ);
  return c_add(c_mul(x, x), c_mul(d, d)) < kCircle;
}
bool boss_in_circle(Ps1Address r) { return in_circle(h(r, 0x14), h(r, 0x18)); }

Ps1Address joint(Ps1Address r, u32 j) { return r + 0x180 + 8 * j; }
// The midpoint of joints 11 and 15, y raised by `up`.
void joints_midpoint(Ps1Address r, Ps1Address out, i32 up) {
  for (u32 a = 0; a < 3; ++a)
    ps1_store<i16>(out + 2 * a, c_s16(c_div(c_add(h(joint(r, 11), 2 * a), h(joint(r, 15), 2 * a)), 2)));
  ps1_store<i16>(out + 2, c_s16(c_sub(h(out, 2), up)));
}

// Returns 0 when no slot is given, so callers must test before they write. The position is left
// for the caller to set.
Ps1Address object60(u8 kind, u8 subtype) {
  const Ps1Address o = func_80031518();
  if (o == 0) return 0;
  set_b(o, 0, 1);
  set_b(o, 2, kind);
  set_b(o, kRecSubtype, subtype);
  return o;
}
void place60(Ps1Address o, i32 x, i32 y, i32 z) {
  set_x(o, x);
  set_y(o, y);
  set_z(o, z);
}
void screen_tint(i32 a, i32 b2, i32 c, i32 d) {
  const Ps1Address t = object60(0x33, 0xFC);
  if (t == 0) return;
  set_h(t, 0x14, a);
  set_h(t, 0x16, b2);
  set_h(t, 0x18, c);
  set_h(t, 0x1A, d);
  set_b(t, kRecSubStep, 30);
}
// Starts 1000 units above the player's present position; with him at y 0 it appears at y -1000.
void falling_object() {
  const Ps1Address o = object60(0x32, 1);
  if (o == 0) return;
  place60(o, h(kPlayerPosAddr, 0), c_sub(h(kPlayerPosAddr, 2), 1000), h(kPlayerPosAddr, 4));
}
// These records keep their position at 0x38 as three 16-bit values, so place60 does not fit them.
Ps1Address effect(u8 kind, u8 subtype, i32 x, i32 y, i32 z) {
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  set_b(e, 0, 5);
  set_b(e, 2, kind);
  set_b(e, kRecSubtype, subtype);
  set_h(e, 0x38, x);
  set_h(e, 0x3A, y);
  set_h(e, 0x3C, z);
  return e;
}
void burst(Ps1Address r) {
  const Ps1Address e = effect(0x80, 6, h(r, 0x14), -1, h(r, 0x18));
  if (e != 0) set_b(e, 0x0F, 3);
}
void dust(i32 x, i32 y, i32 z, i32 look) {
  const Ps1Address e = effect(0x1D, 0x22, x, y, z);
  if (e == 0) return;
  set_b(e, 0x0D, look);
  set_b(e, 0x0E, 1);
}
// The direction runs from the boss's own position out to joint 11, flattened to the ground, not
// toward the player. The shot thus goes where the boss's pose and yaw point at that moment.
void volley_shot(Ps1Address r) {
  const Ps1Address o = object60(0x32, 3);
  if (o == 0) return;
  const Ps1Address j = joint(r, 11);
  place60(o, h(j, 0), -2, h(j, 4));
  const GteVectorLong v{c_sub(h(j, 0), h(r, 0x14)), 0, c_sub(h(j, 4), h(r, 0x18)), 0};
  VectorNormalS(&v, &ps1_rec<GteVectorShort>(o + 0x44));
}
// Copies the pose instead of linking to it, so the trail stays put while the boss moves on. Six
// bytes of the joint are copied, and the halfword right after them takes the 15.
void leap_trail(Ps1Address r) {
  const Ps1Address o = object60(0x33, 0xFF);
  if (o == 0) return;
  set_w(o, 0x88, w(r, 0x88));
  std::memcpy(ps1_to_host(o + 0x8C), ps1_to_host(r + 0x240 + 32 * 15), 32);
  std::memcpy(ps1_to_host(o + 0xAC), ps1_to_host(joint(r, 15)), 6);
  set_h(o, 0xB2, 15);
}
void shake_at(Ps1Address point, i32 amount) { Camera_set_shake_from_distance(amount, 100, 4000, point); }

// The leap's landing point: the player, or 100 units toward the arena centre
// from him when he stands outside the outer octagon.
void choose_landing(Ps1Address r) {
  if (St1a_pos_in_octagon_outer(kPlayerPosAddr)) {
    std::memcpy(ps1_to_host(r + kBossTarget), ps1_to_host(kPlayerPosAddr), 6);
    return;
  }
  const i32 p[3] = {h(kPlayerPosAddr, 0), h(kPlayerPosAddr, 2), h(kPlayerPosAddr, 4)};
  auto& v = ps1_rec<GteVectorLong>(r + kBossToCentre);
  v.vx = c_neg(p[0]);
  v.vy = p[1];
  v.vz = c_sub(kArenaCentreZ, p[2]);
  auto& n = ps1_rec<GteVectorShort>(kNormal);
  VectorNormalS(&v, &n);
  const i32 d[3] = {n.vx, n.vy, n.vz};
  for (u32 a = 0; a < 3; ++a) set_h(r, kBossTarget + 2 * a, c_add(p[a], c_sra(c_mul(d[a], 25), 10)));
}

// Must run before fly, which blends from the position saved here and counts up from the zeroed
// flight counter. Nothing here moves the boss, so a repeat on the same key saves the same start.
void take_off(Ps1Address r) {
  turn_to_player(r);
  sound(r, 494);
  std::memcpy(ps1_to_host(r + kBossTakeOff), ps1_to_host(r + 0x14), 6);
  set_h(r, kBossFlight, 0);
  set_h(r, kBossLeapYaw, Bearing_between_svec(r + 0x14, r + kBossTarget));
}

// The flight lasts 20 calls, with x and z blended evenly from take-off to target.
void fly(Ps1Address r) {
  turn_to_player(r);
  const i32 count = c_add(h(r, kBossFlight), 1);
  set_h(r, kBossFlight, count);
  const i32 n = count > 20 ? 20 : count;
  const auto between = [&](u32 a) {
    return c_div(c_add(c_mul(h(r, kBossTarget + 2 * a), n), c_mul(h(r, kBossTakeOff + 2 * a), 20 - n)), 20);
  };
  set_x(r, between(0));
  set_z(r, between(2));
  // In whole units this is y = 7n*n - 140n - 1: -134 at n 1, the peak of -701 at n 10 and -1 at n
  // 20. The boss lands below its standing height, which is why step 4 has to raise it again.
  const i32 fx = c_sub(c_mul(n, c_sub(c_mul(n, 0x70000), 0x8C0000)), 0x10000);
  set_w(r, 0x20, static_cast<u32>(fx));
  set_h(r, 0x16, c_sra(fx, 16));
  if (count <= 19) return;
  const i32 leaps = c_add(h(r, kBossLeaps), 1);
  set_h(r, kBossLeaps, leaps);
  shake_at(r + 0x14, 40);
  volume_set(r, 2);
  // A landing inside the circle ends the attack. Outside it the boss leaps again, and after the
  // second leap step 6 aims at the arena centre, which lies inside the circle.
  if (boss_in_circle(r)) {
    sound(r, 496);
    want_clip(r, 18);
    set_step(r, 4);
  } else {
    sound(r, 495);
    want_clip(r, 19);
    set_step(r, leaps == 2 ? 6 : 5);
  }
}

// Steps 5 and 6 of the leap after the landing point is chosen.
void leap_again(Ps1Address r) {
  turn_to(r, r + kBossTarget);
  if (y_of(r) < -50) set_y(r, kBossStandY);
  if (clip_end(r)) {
    want_clip(r, 0, 16);
    set_step(r, 3);
  }
}

// The glow of the ground quakes follows the joints' midpoint, 100 up.
void glow_follow(Ps1Address r, Ps1Address g) { joints_midpoint(r, g + 0x38, 100); }

struct Bracket {
  i32 times;
  u32 bit;
  i32 voice;  // 0: 506 or 507 by a draw
};
// Limits are in 64ths of full life and must stay in rising order, because the search stops at the
// first one that is not below the life.
constexpr Bracket kBrackets[] = {{6, 0x001, 516},  {12, 0x002, 0}, {16, 0x004, 515}, {19, 0x008, 0},
                                 {25, 0x010, 0},   {32, 0x020, 514}, {38, 0x040, 0}, {44, 0x080, 0},
                                 {48, 0x100, 513}, {51, 0x200, 0},   {57, 0x400, 0}};

// A life bracket's voice, once a fight, for the bracket the life now falls in.
void bracket_voice(Ps1Address r, i32 life) {
  const i32 c = c_sra(h(r, kBossMaxLife), 6);
  for (const Bracket& k : kBrackets) {
    if (life > c_mul(k.times, c)) continue;
    const u32 voices = w(r, kBossVoices);
    if (voices & k.bit) return;
    set_w(r, kBossVoices, voices | k.bit);
    sound(r, k.voice != 0 ? k.voice : (psyq_rand() & 1) ? 506 : 507);
    return;
  }
}

// The attack drawn in phase 1 or 2 from four random bits.
i32 attack_of(u32 phase, u32 bits) {
  if (phase == 1) return bits <= 1 ? 2 : bits == 2 ? 3 : bits <= 8 ? 4 : 5;
  return bits <= 2 ? 2 : bits <= 7 ? 4 : bits <= 9 ? 5 : 6;
}
u32 phase_by_life(Ps1Address r) { return h(r, kBossLife) >= c_div(h(r, kBossMaxLife), 2) ? 1 : 2; }
// Step and sub-step must be zero, since each attack starts at step 0. The phase stored here steers
// the next choice, not this one.
void choose(Ps1Address r, i32 attack, u32 phase) {
  set_b(r, kRecState, attack);
  set_b(r, kBossChosen, attack);
  set_b(r, kRecStep, 0);
  set_b(r, kRecSubStep, 0);
  ps1_w16(r + kBossPhase, c_u16(phase));
}

}  // namespace

// Takes the first non-zero hit among the slots and clears them all, so hits landing together count
// once. Defeat needs damage greater than the life: at life 5 a hit of 5 leaves 0 and the fight
// goes on, and the next hit ends it. State 7 is entered only if Player_disable_hits_if_alive
// returns non-zero; otherwise the life stays 0 and a later hit tries again.
i32 Stg_boss_apply_hit_damage(Ps1Address r) {
  set_h(r, kBossLifeBefore, h(r, kBossLife));
  i32 damage = 0;
  for (u32 i = 0; i < kBossHitSlots; ++i) {
    const u32 v = w(r, kBossHits + 8 * i) & 0xFFFFFF;
    if (damage == 0 && v != 0) damage = static_cast<i32>(v);
    set_w(r, kBossHits + 8 * i, 0);
  }
  const i32 life = h(r, kBossLife);
  if (life < damage) {
    set_h(r, kBossLife, 0);
    if (Player_disable_hits_if_alive() != 0) {
      set_h(r, kBossClipRequest, -1);
      enter(r, 7);
      set_b(r, kRecSubStep, 0);
    }
  } else if (damage != 0) {
    sound(r, 160);
    set_h(r, kBossTint, kTintHit);
    set_h(r, kBossLife, c_sub(life, damage));
  } else {
    set_h(r, kBossTint, kTintNormal);
  }
  // Also covers the last hit: life 0 falls in the lowest bracket, whose voice plays if it has not
  // been used.
  if (h(r, kBossLife) != h(r, kBossLifeBefore)) bracket_voice(r, h(r, kBossLife));
  return 0;
}
PC_R4_OVL(st1a, Stg_boss_apply_hit_damage, 0x8011ED6C)

i32 Stg_boss_step_opening_wait(Ps1Address r) {
  if (step(r) == 0) {
    screen_tint(0, 16, 16, 0x0500);
    set_step(r, 1);
    set_b(r, kRecSubStep, 30);
  } else if (step(r) == 1) {
    // The sub-step byte serves as a countdown from 30.
    const u8 left = c_u8(b(r, kRecSubStep) - 1);
    set_b(r, kRecSubStep, left);
    if (left == 0) {
      // Phase 0 makes the first choice a draw between attacks 2 and 3.
      ps1_w16(r + kBossPhase, 0);
      to_choice(r);
    }
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_boss_step_opening_wait, 0x8011CAB4)

i32 Stg_boss_step_select_attack(Ps1Address r) {
  set_b(r, 0x4E3, b(r, 0x4E2));
  set_b(r, 0x4E2, b(r, 0x4E1));
  set_b(r, 0x4E1, b(r, kBossChosen));
  const u32 phase = ps1_r16(r + kBossPhase);
  if (phase == 0) {
    choose(r, (psyq_rand() & 8) ? 3 : 2, phase_by_life(r));
    return 0;
  }
  if (phase != 1 && phase != 2) return 0;
  // The same attack a third time in a row is drawn again, up to 16 draws.
  for (u32 draws = 1;; ++draws) {
    const i32 attack = attack_of(phase, psyq_rand() & 15);
    choose(r, attack, attack <= 3 ? phase_by_life(r) : 0);
    // Compares with the saved history, because choose has already overwritten kBossChosen. The
    // sixteenth draw stands even if it is a third repeat, which bounds the loop.
    if (draws == 16 || attack != b(r, 0x4E1) || attack != b(r, 0x4E2)) return 0;
  }
}
PC_R4_OVL(st1a, Stg_boss_step_select_attack, 0x8011CB80)

i32 Stg_boss_spawn_kind_32_above_player() {
  falling_object();
  return 0;
}
PC_R4_OVL(st1a, Stg_boss_spawn_kind_32_above_player, 0x8011F208)

i32 Stg_boss_step_charge_attack(Ps1Address r) {
  switch (step(r)) {
    case 0:
      target_player(r);
      set_step(r, 1);
      break;
    case 1:
      if (!turn_to(r, r + kBossTarget)) break;
      want_clip(r, 1);
      if ((psyq_rand() & 3) == 0) sound(r, 508);
      sound(r, 491);
      set_step(r, 2);
      break;
    case 2:
      turn_to_player(r);
      add_height(r, kBossChargeHeights);
      if (clip_end(r)) {
        want_clip(r, 2);
        set_step(r, 3);
      }
      break;
    case 3:
      if (!clip_end(r)) break;
      sound(r, 492);
      want_clip(r, 3);
      volume_set(r, 1);
      set_h(r, kBossRun, 0);
      set_step(r, 4);
      break;
    case 4: {
      const i32 run = c_add(h(r, kBossRun), 1);
      set_h(r, kBossRun, run);
      // Steering lasts for the first nine calls of the run, at a limit of 32 instead of 128; after
      // that the heading is fixed and the player can sidestep.
      if (run < 10) turn_to_player(r, 32);
      func_8002FEA4(r, 1024, 0, 0);
      if (!St1a_pos_in_octagon_inner(r + 0x14)) {
        sound(r, 493);
        set_step(r, 5);
      }
      // Odd and even frames take turns between the two joints, so dust rises at both.
      const Ps1Address j = joint(r, (frame_counter() & 1) ? 11 : 15);
      dust(h(j, 0), -31, h(j, 4), 0);
      break;
    }
    case 5:
      want_clip(r, 4);
      volume_set(r, 0);
      set_step(r, 6);
      break;
    case 6: {
      set_y(r, c_sub(y_of(r), 10));
      if (y_of(r) < kBossStandY) set_y(r, kBossStandY);
      // The point is the centre mirrored through the boss, so it lies straight outward: at x 1200
      // it is 2400, with the centre at x 0. Facing it lets step 7 move backward, with a negative
      // speed, toward the centre.
      ps1_store<i16>(kTurnPoint, c_s16(c_mul(h(r, 0x14), 2)));
      ps1_store<i16>(kTurnPoint + 2, y_of(r));
      ps1_store<i16>(kTurnPoint + 4, c_s16(c_sub(c_mul(h(r, 0x18), 2), kArenaCentreZ)));
      const bool turned = turn_to(r, kTurnPoint);
      // The turn, the clip and the height may finish in any order, so this waits until all three
      // hold in the same call.
      if (clip_end(r) && turned && y_of(r) == kBossStandY) {
        want_clip(r, 0);
        set_step(r, 7);
      }
      break;
    }
    case 7:
      func_8002FEA4(r, -480, 0, 0);
      if (boss_in_circle(r)) set_step(r, 8);
      break;
    case 8:
      to_choice(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_boss_step_charge_attack, 0x8011CE4C)

i32 Stg_boss_step_leap_attack(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_h(r, kBossLeaps, 0);
      set_step(r, 1);
      break;
    case 1:
      target_player(r);
      set_step(r, 2);
      break;
    case 2:
      if (!turn_to(r, r + kBossTarget)) break;
      if ((psyq_rand() & 3) == 0) sound(r, 512);
      want_clip(r, 17);
      set_step(r, 3);
      break;
    case 3:
      // Keys below 16 are the wind-up, in which the landing point keeps following the player. Key
      // 16 fixes the start, and later keys fly, so the player can no longer shift the target.
      if (key(r) < 16) {
        choose_landing(r);
        add_height(r, kBossLeapHeights);
        turn_to(r, r + kBossTarget);
      } else if (key(r) == 16) {
        take_off(r);
      } else {
        fly(r);
      }
      break;
    case 4:
      if (key(r) < 24) leap_trail(r);
      // rise_to_stand comes first so that it runs on each call; behind clip_end it would not start
      // until the clip was over.
      if (rise_to_stand(r) && clip_end(r)) {
        want_clip(r, 0);
        volume_set(r, 0);
        set_step(r, 15);
      }
      break;
    case 5:
      choose_landing(r);
      leap_again(r);
      break;
    case 6:
      set_h(r, kBossTarget, 0);
      set_h(r, kBossTarget + 2, -1);
      set_h(r, kBossTarget + 4, kArenaCentreZ);
      leap_again(r);
      break;
    case 15:
      to_choice(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_boss_step_leap_attack, 0x8011D240)

i32 Stg_boss_step_aimed_shot_volley(Ps1Address r) {
  switch (step(r)) {
    case 0:
      target_player(r);
      set_step(r, 1);
      break;
    case 1:
      if (!turn_to(r, r + kBossTarget)) break;
      sound(r, 497);
      want_clip(r, 5);
      set_step(r, 2);
      break;
    case 2:
      turn_to_player(r);
      add_height(r, kBossVolleyHeights);
      if (clip_end(r)) {
        sound(r, 511);
        sound(r, 498);
        want_clip(r, 6);
        set_step(r, 3);
      }
      break;
    case 3: {
      const u8 k = key(r);
      if (k == 2) sound(r, 499);
      // Fires on keys 2, 4, 6, 8 and 10, once for each call that shows the key.
      if (k >= 2 && k <= 10 && (k & 1) == 0) volley_shot(r);
      if (clip_end(r)) {
        want_clip(r, 7);
        set_step(r, 4);
      }
      break;
    }
    case 4:
      if (clip_end(r)) {
        want_clip(r, 0);
        set_step(r, 5);
      }
      break;
    case 5:
      if (rise_to_stand(r)) to_choice(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_boss_step_aimed_shot_volley, 0x8011DA38)

i32 Stg_boss_step_release_linked_object(Ps1Address r) {
  switch (step(r)) {
    case 0:
      target_player(r);
      set_step(r, 1);
      break;
    case 1: {
      if (!turn_to(r, r + kBossTarget)) break;
      want_clip(r, 15);
      set_step(r, 2);
      const Ps1Address o = object60(0x33, 1);
      if (o != 0) {
        set_w(o, 0xB8, kPlayerAimPointAddr);
        set_w(o, 0xD4, r);
      }
      // Stored even when it is 0, which clears an object left from an earlier use; step 3 tests
      // for that before it writes.
      set_w(r, kBossReleased, o);
      break;
    }
    case 2:
      turn_to_player(r);
      if (clip_end(r)) {
        want_clip(r, 16);
        set_step(r, 3);
      }
      break;
    case 3:
      if (key(r) == 9) {
        sound(r, 509);
        // The object exists from step 1 on, and this byte is set only when the clip reaches key 9.
        if (w(r, kBossReleased) != 0) set_b(w(r, kBossReleased), 0x0C, 1);
      }
      if (clip_end(r)) {
        want_clip(r, 0);
        set_step(r, 4);
      }
      break;
    case 4:
      to_choice(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_boss_step_release_linked_object, 0x8011DCD8)

i32 Stg_boss_step_alternating_quakes(Ps1Address r) {
  const u8 s = step(r);
  const Ps1Address glow = w(r, kBossGlow);
  if (s == 0 || s == 10 || s > 16) {
    target_player(r);
    set_step(r, s + 1);
    return 0;
  }
  if (s == 1) {
    if (!turn_to(r, r + kBossTarget)) return 0;
    joints_midpoint(r, kTurnPoint, 0);
    const Ps1Address g = effect(0x1D, 3, h(kTurnPoint, 0), h(kTurnPoint, 2), h(kTurnPoint, 4));
    if (g != 0) {
      set_b(g, 0x0D, 128);
      set_b(g, 0x0E, 1);
      set_b(g, 0x0F, 1);
    }
    set_w(r, kBossGlow, g);
    sound(r, 510);
    sound(r, 503);
    want_clip(r, 8);
    set_h(r, kBossChargeUp, 0);
    set_step(r, 2);
    return 0;
  }
  if (s == 2) {
    const i32 count = c_add(h(r, kBossChargeUp), 1);
    set_h(r, kBossChargeUp, count);
    u32 a = psyq_rand() & 63;
    for (u32 k = 0; k < 2; ++k) {
      const Ps1Address e = effect(0x1D, 0x22, c_add(h(r, 0x14), c_sra(h(kRingX, 2 * a), 4)), 0,
                                  c_add(h(r, 0x18), c_sra(h(kRingZ, 2 * a), 4)));
      if (e != 0) {
        set_h(e, 0x3A, c_sub(-31, psyq_rand() & 63));
        set_b(e, 0x0D, 3);
        set_b(e, 0x0E, 1);
      }
      // The second effect sits 21 entries further on, about a third of the 64-entry ring, and the
      // mask wraps it: 50 becomes 7.
      a = (a + 21) & 63;
    }
    if (w(r, kBossHard) != 0 && count == 80) burst(r);
    const u8 k = key(r);
    if (k > 42) {
      if (k == 43) {
        sound(r, 504);
        screen_tint(255, 16, 16, 0x0500);
      }
      if (k == 48) burst(r);
      if (glow != 0) {
        glow_follow(r, glow);
        // Starts at 1 and gains 10 a call, reaching the limit of 220 on the 22nd. The sum is made
        // as an int, so it cannot wrap before the test.
        set_b(glow, 0x0F, b(glow, 0x0F) + 10 > 220 ? 220 : b(glow, 0x0F) + 10);
        if (frame_counter() & 1) {
          const Ps1Address o = object60(0x32, 0);
          if (o != 0) place60(o, h(glow, 0x38), h(glow, 0x3A), h(glow, 0x3C));
        }
      }
    }
    turn_to_player(r);
    add_height(r, kBossQuakeHeights);
    // Both are needed: a clip that ends early still waits for the count to pass 90.
    if (clip_end(r) && count > 90) {
      screen_tint(0, 16, 16, 0x03E8);
      Sound_queue_command(524, 0, 0);
      want_clip(r, 9);
      set_step(r, 3);
    }
    return 0;
  }
  if (s == 3) {
    if (glow != 0 && key(r) < 8) {
      glow_follow(r, glow);
      set_b(glow, 0x0D, b(glow, 0x0D) - 16);
    }
    if (glow != 0 && key(r) == 8) {
      func_80031988(glow);
      // MENDED: the word kept the freed glow, so a keyframe shown for two
      // frames freed the slot again after another owner had taken it.
      set_w(r, kBossGlow, 0);
    }
    turn_to_player(r);
    if (clip_end(r)) {
      falling_object();
      want_clip(r, 10);
      set_step(r, 4);
    }
    return 0;
  }
  if (s <= 14) {
    // Stomps: the -64 sway steps land on joint 15, the +64 ones on joint 11.
    const bool left = s == 4 || s == 6 || s == 8 || s == 11 || s == 13;
    turn_to_player(r);
    set_h(r, 0x56, c_add(yaw(r), left ? -64 : 64));
    if (clip_end(r)) {
      // With the one from step 3, a full run drops ten objects: six in steps 4 to 9 and three in
      // 11 to 13.
      if (s != 14) falling_object();
      shake_at(joint(r, left ? 15 : 11), 30);
      // The clip asked for belongs to the next stomp, so the left side requests 12 for the right
      // one and the right side 11; the last stomp requests the closing clip 14.
      want_clip(r, s == 14 ? 14 : left ? 12 : 11);
      set_step(r, s + 1);
    }
    return 0;
  }
  if (s == 15) {
    if (clip_end(r)) {
      want_clip(r, 0);
      set_step(r, 16);
    }
    return 0;
  }
  if (rise_to_stand(r)) to_choice(r);
  return 0;
}
PC_R4_OVL(st1a, Stg_boss_step_alternating_quakes, 0x8011DE9C)

i32 Stg_boss_step_enter_defeat(Ps1Address r) {
  set_w(r, kRecMode, 2);  // mode 2 with state, step and sub-step 0
  return 0;
}
PC_R4_OVL(st1a, Stg_boss_step_enter_defeat, 0x8011E9D0)

namespace {
// A square with its corners cut: x and d may equal half, but their absolute sum must stay below
// diagonal. At x 1200 and d 1100 the sum is 2300, outside the inner shape (2277) but inside the
// outer one (2419). Height is ignored.
bool in_octagon(Ps1Address point, i32 half, i32 diagonal) {
  const i32 x = h(point, 0), z = h(point, 4), d = z - kArenaCentreZ;
  if (x < -half || x > half || d < -half || d > half) return false;
  return x + d < diagonal && d - x < diagonal && x - d < diagonal && -x - d < diagonal;
}
}  // namespace

// The charge runs until the boss leaves this shape; the leap tests the player against the outer
// one, 100 units wider on each side.
i32 St1a_pos_in_octagon_inner(Ps1Address point) { return in_octagon(point, 1335, 2277) ? 1 : 0; }
PC_R4_OVL(st1a, St1a_pos_in_octagon_inner, 0x8011E9E8)

i32 St1a_pos_in_octagon_outer(Ps1Address point) { return in_octagon(point, 1435, 2419) ? 1 : 0; }
PC_R4_OVL(st1a, St1a_pos_in_octagon_outer, 0x8011EA54)

}  // namespace st1a
