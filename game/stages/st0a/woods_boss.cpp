// Stage overlay 0x0A: the woods boss (class 0x40, kind 1), a walking machine
// that circles the arena centre, turns its armoured upper part, swings its
// arms, throws homing orbs from its hands, opens a hatch for a henchman or
// four homing bombs, and ends in a chain of explosions once its body is spent.
#include <cstdlib>
#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0a/woods_boss.h"

namespace st0a {
namespace {
using namespace stg::foe;

// Stage data.
inline constexpr Ps1Address kModes = 0x80116208, kStates = 0x80116218;
// The arena centre in both position forms. work_from copies 6 bytes from the first and 12 from the
// second, so the two blocks must describe the same point.
inline constexpr Ps1Address kCentre = 0x80116248, kCentreFx = 0x80116250;
inline constexpr Ps1Address kArmourRows = 0x80116260;  // i16 forward, vertical, side (whole units)
inline constexpr Ps1Address kRingRows = 0x80116290;    // i16 forward, vertical (sixteenths)
inline constexpr Ps1Address kSmokeRows = 0x801161F8;   // u8, u8, i16, u32: the emitter's arguments
inline constexpr Ps1Address kScratchUpperYaw = 0x1F800182;  // y angle of joint rotation slot 11

// Record fields.
inline constexpr u32 kNextState = 0x0D, kProbe = 0x78, kModelSet = 0x88, kEvent = 0xA6, kEnded = 0xA7;
// kMaxLife and kLifeBefore are neighbouring 16-bit halves of one word, so the 32-bit clear of
// kMaxLife in the spawn routine zeroes both.
inline constexpr u32 kClip = 0xAC, kPrevClip = 0xAD, kMaxLife = 0xB0, kLifeBefore = 0xB2, kScale = 0x158;
inline constexpr u32 kColour = 0x15E, kJoints = 0x180, kMatrices = 0x240;
inline constexpr u32 kFlags = kWoodsBossFlags, kRandom = 0x442, kStun = 0x44A, kVolumePoint = 0x44C;
inline constexpr u32 kSight = 0x464, kHatchEntries = 0x474, kArm3Hit = 0x490, kArm8Hit = 0x4A0;
// The turn rate lies right behind the work point's three i16s (0x4A8 to 0x4AD). work_from
// therefore copies 6 bytes; an 8-byte copy would overwrite the rate a hatch attack is still using.
inline constexpr u32 kWork = 0x4A8, kWorkFx = 0x4B0, kTurnRate = 0x4AE, kMoveSound = 0x530, kBlink = 0x536;

inline constexpr u16 kNormal = 0x4210, kFlash = 0x7FFF;
// A hit word holds the damage in its low 24 bits and class bits above them. The weapon mask
// 0x38000000 covers 0x20000000, 0x10000000 and 0x08000000, so it includes the knock-back and
// fixed-hit bits.
inline constexpr u32 kDamageBits = 0xFFFFFF, kWeaponBits = 0x38000000, kKnockBack = 0x20000000;
inline constexpr u32 kFixedHitBit = 0x10000000, kVolumeValue = 0x4080000, kArmValue = 0x4000000;
inline constexpr u32 kCircleRadius = 0x5000;                     // 1,280 units, in sixteenths
// Also sixteenths: 3,328 is 208 units forward and -12,800 is 800 units up, as negative y points
// upwards.
inline constexpr i32 kHatchForward = 3328, kBodyUp = -12800;     // the body volume and the bomb hatch
inline constexpr i32 kHenchmanUp = -11808;
inline constexpr u32 kNear = 0x1FFFFF, kMiddle = 0x11FFFFF;
inline constexpr u32 kDefeatFlag = 1540;
inline constexpr u32 kJointCount = 15, kUpperJoint = 11;

// The kind row's bytes.
enum ParamByte : u32 { kLifeByte = 8, kStunByte = 9, kArmByte = 10, kFixedByte = 11, kContactByte = 12,
                       kPartByte = 13, kArmourByte = 14, kBreakByte = 15 };
u8 param(Ps1Address r, ParamByte n) { return ps1_r8(kind_param_row(kKindParamTable40, b(r, 2), 0) + n); }

u16 fl(Ps1Address r) { return uh(r, kFlags); }
// True when at least one bit of f is set, so a mask of two flags asks for either, not for both.
bool has(Ps1Address r, u16 f) { return (fl(r) & f) != 0; }
void set_fl(Ps1Address r, u32 f) { or_uh(r, kFlags, f); }
void clear_fl(Ps1Address r, u32 f) { clr_uh(r, kFlags, f); }
i16 timer(Ps1Address r) { return h(r, kWoodsBossTimer); }
void set_timer(Ps1Address r, i32 v) { set_h(r, kWoodsBossTimer, v); }
// The timer counted down; true when it went below 0.
bool timer_out(Ps1Address r) {
  // A timer set to n reports on call n + 1: set to 11, it goes 10, 9 ... 0, -1 and returns true on
  // the twelfth call. It stays true afterwards, so a caller that doesn't change step must set the
  // timer again.
  set_timer(r, c_sub(timer(r), 1));
  return timer(r) < 0;
}
// The timer counted down; true on the frame its value before was 1.
bool timer_ends(Ps1Address r) {
  // Here a timer set to n reports on call n, one call sooner than timer_out, and on that call
  // alone. The two are not interchangeable without changing the attack's length.
  const i16 was = timer(r);
  set_timer(r, c_sub(was, 1));
  return was == 1;
}
i16 upper(Ps1Address r) { return h(r, kWoodsBossUpperYaw); }
void set_upper(Ps1Address r, i32 v) { set_h(r, kWoodsBossUpperYaw, v); }
// The heading turned by `by` and the upper part turned back as much, so it
// keeps facing where it faced.
void turn_body(Ps1Address r, i32 by) {
  // The sum of yaw and upper yaw is unchanged by this. choose saves that sum and the armour
  // volumes are placed by it.
  set_yaw(r, c_add(yaw(r), by));
  set_upper(r, c_sub(upper(r), by));
}
bool clip_done(Ps1Address r) { return (b(r, kEnded) & 0x80) != 0; }
// This just asks for a clip. Stg_woods_boss_step compares it with kPrevClip after the state has
// run and starts it if they differ, so asking for the clip already playing does not restart it.
void play(Ps1Address r, i32 clip) { set_b(r, kClip, clip); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void joint_colours(Ps1Address r, u16 c) {
  // A joint slot is 8 bytes: three i16 of position, then the colour at +6.
  for (u32 j = 0; j < kJointCount; ++j) ps1_w16(r + kJoints + 8 * j + 6, c);
}
void shake(Ps1Address r) { Camera_set_shake_from_distance(16, 1024, 8192, r + 0x14); }
bool player_on(Ps1Address r) {
  return ps1_r8(kPlayerRecordAddr + 0x76) != 0 && ps1_r32(kPlayerRecordAddr + 0xC0) == r;
}
// The state is not left here. The rest of the state's code still runs, and the end of
// Stg_woods_boss_step then picks the next state and clears the flag.
void done(Ps1Address r) { set_fl(r, kWoodsBossDone); }

// The work point (both forms) at the boss moved by a heading-relative offset.
void work_from(Ps1Address r, Ps1Address from, Ps1Address from_fx, i32 turn, i32 forward, i32 up, i32 side) {
  // The first form is three i16 in whole units, the second three i32 with the whole units in the
  // upper half. The record has one work point, so a result must be used or copied before the next
  // call.
  std::memcpy(ps1_to_host(r + kWork), ps1_to_host(from), 6);
  std::memcpy(ps1_to_host(r + kWorkFx), ps1_to_host(from_fx), 12);
  Position_add_rotated_offset(r + kWork, r + kWorkFx, turn, forward, up, side);
}
// Both position forms of a record taken from the work point.
void place_at_work(Ps1Address rec, Ps1Address r) {
  std::memcpy(ps1_to_host(rec + 0x14), ps1_to_host(r + kWork), 6);
  std::memcpy(ps1_to_host(rec + 0x1C), ps1_to_host(r + kWorkFx), 12);
}

// The boss moved on round the arena centre by the circling step; the upper
// part faces along the circle.
void circle_on(Ps1Address r) {
  // The position is rebuilt from the centre at full radius each time, so rounding cannot make the
  // boss drift off the circle. At the starting step of 12 out of 4,096, a full round takes about
  // 342 frames.
  const i32 g = c_add(Bearing_between_svec(kCentre, r + 0x14), h(r, kWoodsBossCircleStep));
  work_from(r, kCentre, kCentreFx, g, kCircleRadius, 0, 0);
  // Bit 0 of the message word tells the end of the frame's step that the boss moved. It is cleared
  // there, so the moving sound lasts just as long as this is called each frame.
  or_uh(r, kWoodsBossMessages, 1);
  // With a facing of 1,024 the world yaw of the upper part becomes g + 1,024, a quarter turn from
  // the radius. For g 3,072 and yaw 3,072 the upper yaw is 1,024, whose sum with the yaw wraps to
  // 0.
  set_upper(r, c_add(c_sub(h(r, kWoodsBossFacing), yaw(r)), g) & 0xFFF);
  // The boss is its own target here: the work point becomes its new position.
  place_at_work(r, r);
}

// A choice made: the next state, the end of this one and the upper part's
// world yaw kept for the turn-around test.
void choose(Ps1Address r, i32 next) {
  set_b(r, kNextState, next);
  done(r);
  // For example yaw 3,072 and upper yaw 3,072 add up to 6,144, kept as 2,048.
  set_h(r, kWoodsBossSavedYaw, c_add(yaw(r), upper(r)) & 0xFFF);
}
// One frame of the choosing: the timer runs out into an attack; while no
// cool-down holds, a player above or below ahead, near ahead or at middle
// distance ahead chooses at once.
void choose_frame(Ps1Address r) {
  // The timer also runs during a cool-down or with the player on the boss, so those two cases end
  // in the random pick at the latest when it runs out.
  const bool timed_out = timer_out(r);
  if (timed_out) {
    choose(r, St0a_woods_boss_pick_next_attack(r));
    return;
  }
  if (player_on(r) || h(r, kWoodsBossCoolDown) != 0) return;
  const i32 dy = std::abs(c_sub(h(kPlayerPos, 2), h(r, 0x16)));
  if (dy > 511) {
    // The turn is asked for with a limit, and a result at the limit counts as outside. The limit
    // of 1,536 accepts the player within 135 degrees either side of the heading; the 128 below
    // accepts about 11 degrees.
    if (std::abs(func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 1536)) < 1536) choose(r, 1);
    return;
  }
  if (std::abs(func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 128)) >= 128) return;
  const u32 d = player_dist(r);
  if (d <= kNear) choose(r, 2);
  else if (d <= kMiddle) choose(r, 11);
}

// The division maps the two hand joints to their slots: 3 / 8 is slot 0 and 8 / 8 is slot 1.
Ps1Address hand_slot(u32 joint) { return kWoodsBossHands[joint / 8]; }
Ps1Address held(Ps1Address r, u32 joint) { return w(r, hand_slot(joint)); }
bool ready(Ps1Address r, u32 joint) { return held(r, joint) != 0 && b(held(r, joint), 0x0C) != 0; }
void release_orb(Ps1Address r, u32 joint) {
  const Ps1Address o = held(r, joint);
  if (o == 0) return;
  // Adding 0x80 raises the top bit of the byte ready reads, so a 1 becomes 0x81. The slot is
  // emptied next, or the boss would go on pinning the orb to its hand and would free it on its own
  // release.
  set_b(o, 0x0C, b(o, 0x0C) + 0x80);
  set_w(r, hand_slot(joint), 0);
}
void turn_to_player16(Ps1Address r) { turn_body(r, func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 16)); }

// A burst effect (flags 5, kind 0x80) at the work point, its byte +0x0C 1.
void burst(Ps1Address r, i32 subtype) {
  const Ps1Address e = burst_at(r + kWork, subtype);
  if (e != 0) set_b(e, 0x0C, 1);
}

// The wrapper's fixed hits: taken now while the body outlasts them, else
// handed to the body-hit step as a killing hit.
void fixed_hit(Ps1Address r, u16 bit, ParamByte n) {
  if (!has(r, bit)) return;
  const i32 hit = param(r, n);
  // With 100 life and a hit of 30 the life becomes 70 at once, with no flash and no change to the
  // reported life. With 20 life the hit is passed on instead, because the change to the defeat
  // state is made in the body-hit step.
  const i32 left = c_sub(h(r, kWoodsBossLife), hit);
  if (left > 0) {
    set_h(r, kWoodsBossLife, left);
    clear_fl(r, bit);
  } else {
    // The bit in r's flags stays set on this path; the body-hit step clears it when it accepts the
    // hit. The fixed-hit bit lets the word through without a weapon class.
    set_w(r, kWoodsBossBodyHit, w(r, kWoodsBossBodyHit) | static_cast<u32>(hit) | kFixedHitBit);
  }
}

void volume(Ps1Address r, Ps1Address point, i32 size, u32 value, u32 hit_word) {
  func_800341BC(point, size, 0, 0x8000, b(r, 1), r + hit_word, value, 0, 128);
}
void queue_volumes(Ps1Address r) {
  if (has(r, kWoodsBossBodyVolume)) {
    work_from(r, r + 0x14, r + 0x1C, yaw(r), kHatchForward, kBodyUp, 0);
    // The body's point gets its own copy because the armour loop below writes over the work point.
    std::memcpy(ps1_to_host(r + kVolumePoint), ps1_to_host(r + kWork), 6);
    volume(r, r + kVolumePoint, 32, kVolumeValue, kWoodsBossBodyHit);
  }
  if (has(r, kWoodsBossArmourVolumes)) {
    // The armour belongs to the upper part, so its points turn with yaw plus upper yaw, while the
    // body volume above follows the yaw alone.
    const i32 facing = c_add(yaw(r), upper(r));
    for (u32 i = 0; i < 6; ++i) {
      const Ps1Address row = kArmourRows + 8 * i;
      work_from(r, r + 0x14, r + 0x1C, facing, c_mul(ps1_load<i16>(row), 16), c_mul(ps1_load<i16>(row + 2), 16),
                c_mul(ps1_load<i16>(row + 4), 16));
      // Each armour point reports to its own hit word, 16 bytes apart, and the armour step adds
      // the six together.
      volume(r, r + kWork, 64, kVolumeValue | param(r, kPartByte), kWoodsBossArmourHits + 16 * i);
      // What follows is for the first two points, and just once the armour has been broken: they
      // carry the smoke.
      if (i >= 2 || has(r, kWoodsBossArmourHitsOn)) continue;
      // Cleared at the first point reached, so a break gives one burst, at row 0.
      if (has(r, kWoodsBossJustBroken)) {
        clear_fl(r, kWoodsBossJustBroken);
        burst(r, 0x42);
      }
      // MENDED: a smoke emitter the full effect pool did not give is not moved.
      const Ps1Address smoke = w(r, kWoodsBossSmoke[i]);
      if (smoke != 0) std::memcpy(ps1_to_host(smoke + 0x1C), ps1_to_host(r + kWork), 6);
    }
  }
  if (has(r, kWoodsBossArm8)) volume(r, r + kJoints + 8 * 8, 256, kArmValue | param(r, kArmByte), kArm8Hit);
  if (has(r, kWoodsBossArm3)) volume(r, r + kJoints + 8 * 3, 256, kArmValue | param(r, kArmByte), kArm3Hit);
}

// The life messages in window 4, each once a fight and one a frame: the
// body's before the armour's, the most severe of each.
void life_messages(Ps1Address r) {
  // While bit 31 of the text status is set nothing is shown and nothing is marked as given, so the
  // message can still come on a later frame.
  if (static_cast<i32>(ps1_r32(kTextStatusWord)) < 0) return;
  const u16 given = uh(r, kWoodsBossMessages);
  // The reported life changes in the body-hit step, so damage taken directly by fixed_hit brings
  // no message until the next accepted body hit.
  const i32 max = h(r, kMaxLife), left = h(r, kWoodsBossReported);
  const i32 max_armour = h(r, kWoodsBossMaxArmour), armour = h(r, kWoodsBossArmour);
  struct Row {
    bool test;
    u16 given, bits;
    i32 message;
  };
  // A message also marks the milder ones of its kind. With 640 life at most and 150 left, 150 is
  // below 160: message 6 shows and sets 0x70, so 5 and 4 can no longer follow it.
  const Row rows[] = {
      {left < max / 4, 0x40, 0x70, 6},         {left < max / 2, 0x20, 0x30, 5},
      {left != max, 0x10, 0x10, 4},            {armour < max_armour / 4, 0x08, 0x0E, 3},
      {armour < max_armour / 2, 0x04, 0x06, 2}, {armour != max_armour, 0x02, 0x02, 1},
  };
  for (const Row& row : rows) {
    if (!row.test || (given & row.given)) continue;
    or_uh(r, kWoodsBossMessages, row.bits);
    func_80053A08(4, row.message);
    return;
  }
}

// The stamp's steps, shared with the armour break's reaction.
void stamp(Ps1Address r, bool reaction) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      play(r, 12);
      break;
    case 1:
      if (!clip_done(r)) break;
      set_step(r, 2);
      play(r, 8);
      if (reaction) {
        sound(r, 161);
        sound(r, 162);
        // The damage for this is taken by fixed_hit at the start of the next frame's step, not
        // here.
        set_fl(r, kWoodsBossFixedHit);
      }
      break;
    case 2:
      // Set again each frame, since the frame's step puts all joints back to the normal colour
      // before the state runs.
      if (reaction) joint_colours(r, kFlash);
      if (clip_event(r) != 0) {
        sound(r, 337);
        shake(r);
      }
      if (!clip_done(r)) break;
      set_step(r, 3);
      play(r, 11);
      break;
    case 3:
      if (!clip_done(r)) break;
      done(r);
      if (reaction) set_h(r, kWoodsBossCoolDown, 120);
      break;
    default:
      break;
  }
}

// The hatch attacks' shared plan; `henchman` picks the launch and the wait
// for the henchman's signal.
void hatch_attack(Ps1Address r, bool henchman) {
  switch (step(r)) {
    case 0: {
      set_step(r, 1);
      set_timer(r, 15);
      play(r, 0);
      // The points are in the opposite order to the other aiming calls: the bearing runs from the
      // player to the boss. A sixteenth of the turn is used because a timer of 15 lasts 16 calls;
      // with the limit of 512 the rate is at most 32 a frame.
      set_h(r, kTurnRate, std::abs(func_80031BEC(kPlayerPos, r + 0x14, yaw(r), 512)) / 16);
      // While this is set the armour cannot fall below 1. A break would enter state 10 and cut the
      // attack off with the hatch part-way open.
      set_fl(r, kWoodsBossArmourHeld);
      break;
    }
    case 1:
      if (timer_out(r)) {
        set_fl(r, kWoodsBossBodyVolume);
        set_step(r, 2);
        set_timer(r, 11);
      }
      // A player on the boss ends the turning at once. Otherwise the turn is still made on the
      // frame the timer runs out.
      if (player_on(r)) {
        set_fl(r, kWoodsBossBodyVolume);
        set_step(r, 2);
        set_timer(r, 11);
        sound(r, 247);
      } else {
        turn_body(r, func_80031BEC(kPlayerPos, r + 0x14, yaw(r), h(r, kTurnRate)));
      }
      break;
    case 2:
      // A timer of 11 gives 12 calls, and step 5 uses the same timer to undo them. The two counts
      // must stay equal, because the parts are moved in the model's own tables and a difference
      // would remain.
      St0a_shift_woods_model_parts(r, 0);
      if (!timer_out(r)) break;
      set_step(r, 3);
      set_timer(r, 10);
      break;
    case 3:
      if (!timer_out(r)) break;
      if (henchman) {
        const Ps1Address a = Pool_take_class20_actor();
        if (a != 0) {
          set_b(a, 0, 1);
          set_b(a, 2, 0);
          set_b(a, kRecSubtype, 0);
          set_b(a, kRecSlot, 6);
          set_b(a, 0x0F, 1);
          set_b(a, 0x0C, b(r, 1));
          work_from(r, r + 0x14, r + 0x1C, yaw(r), kHatchForward, kHenchmanUp, 0);
          place_at_work(a, r);
          // Half a turn on from the boss's heading.
          set_yaw(a, c_add(yaw(r), 2048));
        }
      } else {
        for (u32 n = 0; n < 4; ++n) {
          const Ps1Address o = func_80031518();
          // A full pool just means fewer bombs; the attack goes on as usual.
          if (o == 0) continue;
          work_from(r, r + 0x14, r + 0x1C, yaw(r), kHatchForward, kBodyUp, 0);
          std::memcpy(ps1_to_host(o + 0x14), ps1_to_host(r + kWork), 6);
          set_b(o, 0, 1);
          set_b(o, 2, 3);
          // The random part is 0 to 1,023, so the bombs leave between 1,536 and 2,559 from the
          // heading, a quarter-turn fan centred on half a turn.
          set_yaw(o, c_add(c_add(yaw(r), 1536), psyq_rand() & 0x3FF));
        }
      }
      set_step(r, 4);
      // With a henchman this wait starts counting after his signal, since step 4 leaves before it
      // reaches the timer.
      set_timer(r, ps1_r8(kPlayerRecordAddr + 0x76) != 0 ? 45 : 105);
      break;
    case 4:
      // QUIRK: without a henchman (a full pool) no signal comes and the boss
      // waits here; its body can still be hit and beaten.
      if (henchman && !(b(r, kWoodsBossSignals) & 2)) break;
      if (!timer_out(r)) break;
      set_step(r, 5);
      set_timer(r, 11);
      sound(r, 248);
      break;
    case 5:
      St0a_shift_woods_model_parts(r, 1);
      if (!timer_out(r)) break;
      clear_fl(r, kWoodsBossBodyVolume);
      // The signal is used up here, so the next henchman attack waits for a new one.
      if (henchman) clr_b(r, kWoodsBossSignals, 2);
      set_step(r, 6);
      set_timer(r, 15);
      break;
    case 6:
      if (!timer_out(r)) break;
      clear_fl(r, kWoodsBossArmourHeld);
      done(r);
      break;
    default:
      break;
  }
}

}  // namespace

// ---- Spawn, kind routine and modes ----

i32 Stg_spawn_woods_boss() {
  const Ps1Address r = Pool_take_class40_actor();
  // Nothing has been written yet when the pool is full; the caller learns of it from the 1.
  if (r == 0) return 1;
  set_b(r, 0, 1);
  set_b(r, 2, 1);
  set_b(r, kRecSubtype, 0);
  set_b(r, kRecSlot, 1);
  set_b(r, 0x0C, 1);
  set_b(r, 0x0F, 1);
  // The start position in the long form: the upper halves give x -5,376, y -1 and z 6,656. The
  // short form is then made from it.
  set_w(r, 0x1C, 0xEB000000);
  set_w(r, 0x20, 0xFFFF0000);
  set_w(r, 0x24, 0x1A000000);
  func_80030150(r + 0x1C, r + 0x14);
  set_h(r, kWoodsBossLife, 0);
  set_w(r, kMaxLife, 0);
  Hud_row_take(r, 0, 0, 80, 0x208080);
  return 0;
}
PC_R4_OVL(st0a, Stg_spawn_woods_boss, 0x8010EB40)

i32 St0a_woods_boss_obj_call(Ps1Address r) {
  // The hit words are cleared after the mode routine has read them, so a hit is counted once.
  // Clearing them first would lose it.
  stg::call({kModes, 1}, b(r, kRecMode), r, "woods boss mode table");
  set_w(r, kWoodsBossBodyHit, 0);
  set_w(r, kArm3Hit, 0);
  set_w(r, kArm8Hit, 0);
  for (u32 i = 0; i < 6; ++i) set_w(r, kWoodsBossArmourHits + 16 * i, 0);
  return 0;
}
PC_R4_OVL(st0a, St0a_woods_boss_obj_call, 0x8010BE60)

i32 St0a_woods_boss_init(Ps1Address r) {
  or_b(r, 0, 0x42);
  func_8002F9C4(r, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, kScale + 2 * a, 640);
  ps1_w16(r + kColour, 0);
  joint_colours(r, kNormal);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_yaw(r, 3072);
  // Step and facing must keep the same sign: the sign of one gives the direction round the circle,
  // that of the other which way along it the upper part looks. Stg_woods_boss_step_circle reverses
  // them together.
  set_h(r, kWoodsBossCircleStep, 12);
  set_h(r, kWoodsBossFacing, 1024);
  std::memset(ps1_to_host(r + 0x44), 0, 6);
  ps1_w16(r + kFlags, 0x180C);
  set_h(r, kWoodsBossMessages, 0);
  for (const u32 off : {kWoodsBossTimer, kWoodsBossBlasts, kStun}) set_h(r, off, 0);
  // The hand and smoke slots are taken as record addresses whenever they are not 0, so they must
  // be empty before the first step.
  for (const u32 off : {kWoodsBossBodyHit, kArm3Hit, kArm8Hit, kWoodsBossHands[0], kWoodsBossHands[1],
                        kWoodsBossSmoke[0], kWoodsBossSmoke[1]})
    set_w(r, off, 0);
  for (u32 i = 0; i < 6; ++i) set_w(r, kWoodsBossArmourHits + 16 * i, 0);
  set_h(r, kWoodsBossCoolDown, 0);
  set_h(r, kBlink, 0);
  Chase_init(r + kSight, 0, -800);
  set_upper(r, 3072);
  set_h(r, kWoodsBossSavedYaw, c_add(yaw(r), 3072) & 0xFFF);
  set_h(r, kMoveSound, 0);
  // The row gives the armour in units of 32: a byte of 20 means 640. The largest byte gives 8,160,
  // which fits the i16 field.
  const i32 armour = c_mul(param(r, kArmourByte), 32);
  set_h(r, kWoodsBossArmour, armour);
  set_h(r, kWoodsBossMaxArmour, armour);
  set_w(r, kProbe, 0);
  set_w(r, 0x10, 0);
  set_b(r, kRecMode, 1);
  enter(r, 0);
  set_b(r, 0x0B, 0);
  const i32 life = c_mul(param(r, kLifeByte), 32);
  // All four start equal, so the life messages see an undamaged body.
  for (const u32 off : {kWoodsBossLife, kWoodsBossReported, kMaxLife, kLifeBefore}) set_h(r, off, life);
  func_800322A8(r, 0, 0);
  // The first step runs in the same frame, so the boss has a pose before anything draws it.
  return Stg_woods_boss_step(r);
}
PC_R4_OVL(st0a, St0a_woods_boss_init, 0x8010BECC)

i32 Stg_woods_boss_step(Ps1Address r) {
  set_b(r, kPrevClip, b(r, kClip));
  stg::save_previous_pose(r);
  // Flashes are laid over this by the hit steps and states that follow, so one lasts a single
  // frame unless it is set again.
  joint_colours(r, kNormal);
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  Hud_life_gauge_blink_once();
  // Fixed hits come before the body-hit step so that a killing one is handled in the same frame.
  fixed_hit(r, kWoodsBossFixedHit, kFixedByte);
  fixed_hit(r, kWoodsBossBreakHit, kBreakByte);
  // Hits are settled before the state runs. If one breaks the armour or ends the fight, the state
  // it enters already runs its first step this frame.
  if (has(r, kWoodsBossArmourHitsOn)) St0a_apply_woods_boss_damage(r);
  if (has(r, kWoodsBossBodyHits)) St0a_woods_boss_damage_take(r);
  stg::call({kStates, 0}, state(r), r, "woods boss state table");
  // In 16 bits this is 0xFFFE or 0xFFFF, so the height is -2 or -1 by the lowest bit of the frame
  // counter. The long form is rebuilt from it to keep both in step.
  const i32 y = frame_counter() | 0xFFFE;
  set_h(r, 0x16, y);
  set_w(r, 0x20, static_cast<u32>(c_sll(c_s16(y), 16)));
  if (has(r, kWoodsBossDone)) {
    const u8 s = state(r);
    i32 next;
    // The states that choose left their choice in kNextState through choose. The others below come
    // to a fixed follow-up.
    if (s == 0 || s == 6) {
      next = b(r, kNextState);
    } else if (s == 3 && (b(r, kWoodsBossSignals) & 4)) {
      clr_b(r, kWoodsBossSignals, 4);
      set_fl(r, kWoodsBossWasHit);
      next = 5;
    } else if (s == 3 || s == 4 || s == 5 || s == 10) {
      // Read and cleared before the test, so a hit taken in this attack cannot influence the end
      // of a later one.
      const bool hit = has(r, kWoodsBossWasHit);
      clear_fl(r, kWoodsBossWasHit);
      if (hit && player_on(r)) {
        next = 7;
      } else {
        St0a_woods_boss_update_turn_from_player(r);
        next = 6;
      }
    } else {
      St0a_woods_boss_update_turn_from_player(r);
      next = 6;
    }
    enter(r, next);
    set_b(r, 0x0B, 0);
    clear_fl(r, kWoodsBossDone);
  }
  // This comes after the state, so a cool-down of 120 set this frame already stands at 119 when
  // the frame ends.
  for (const u32 off : {kWoodsBossCoolDown, kStun})
    if (h(r, off) != 0) set_h(r, off, c_sub(h(r, off), 1));
  // Clips are compared after the state and its follow-up have run, so a clip asked for this frame
  // also starts this frame.
  if (b(r, kClip) != b(r, kPrevClip)) Actor_anim_select_no_yaw_pose(r, b(r, kClip), 0);
  else Actor_anim_step_pose(r);
  // Written after the animation call and before the build, so that the upper part's own angle goes
  // into this frame's joints.
  ps1_w16(kScratchUpperYaw, c_u16(upper(r)));
  Actor_pose_build_yaw(r);
  // The orbs follow the hand joints, so they are placed after the pose is built; earlier, they
  // would trail by a frame.
  for (const u32 joint : {3u, 8u})
    if (held(r, joint) != 0) St0a_woods_boss_place_child_by_matrix(r, static_cast<i32>(joint));
  if (uh(r, kWoodsBossMessages) & 1) {
    if (h(r, kMoveSound) == 0) sound(r, 243);
    set_h(r, kMoveSound, c_add(h(r, kMoveSound), 1));
    // Going back to 1 and not 0 keeps the starting sound 243 from playing again. Sound 244 comes
    // on the 31st moving frame and every 30 frames after that.
    if (h(r, kMoveSound) > 30) {
      set_h(r, kMoveSound, 1);
      sound(r, 244);
    }
  } else {
    set_h(r, kMoveSound, 0);
  }
  clr_uh(r, kWoodsBossMessages, 1);
  // The frame's movement in sixteenths of a unit: 7 units along an axis are stored as 112.
  for (u32 a = 0; a < 3; ++a) set_h(r, 0x44 + 2 * a, c_mul(c_sub(h(r, 0x14 + 2 * a), h(r, 0x2C + 2 * a)), 16));
  // The defeat state can have set this just above. The boss then takes no more part in drawing,
  // contact or hit volumes.
  if (has(r, kWoodsBossGone)) return 0;
  if (drawn(r)) {
    func_8002C8CC(r, 512, 512, 1);
    func_80051B68(r, 1, 0, static_cast<i32>(param(r, kContactByte) | 0x1000000u));
    if (has(r, kWoodsBossGone)) return 0;
  }
  if (b(r, 0) & 1) {
    queue_volumes(r);
    if (has(r, kWoodsBossGone)) return 0;
  }
  life_messages(r);
  return 0;
}
PC_R4_OVL(st0a, Stg_woods_boss_step, 0x8010C0A0)

i32 St0a_woods_boss_release(Ps1Address r) {
  // MENDED: an emitter slot the full effect pool left at 0 is not written.
  for (const u32 off : kWoodsBossSmoke)
    if (w(r, off) != 0) set_b(w(r, off), kRecStep, 2);
  // Orbs still in the hands have no other holder, so they are freed here, before the record with
  // their addresses is given up.
  for (const u32 off : kWoodsBossHands)
    if (w(r, off) != 0) func_800318D8(w(r, off));
  Pool_defer_class40_free(r);
  return 0;
}
PC_R4_OVL(st0a, St0a_woods_boss_release, 0x8010CB1C)

i32 St0a_release_woods_boss_F0D4(Ps1Address r) { return St0a_woods_boss_release(r); }
PC_R4_OVL(st0a, St0a_release_woods_boss_F0D4, 0x8010F0D4)

i32 St0a_idle_woods_boss_3(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_woods_boss_3, 0x8010CBB4)

// ---- Hits ----

i32 St0a_apply_woods_boss_damage(Ps1Address r) {
  u32 sum = 0, classes = 0;
  for (u32 i = 0; i < 6; ++i) {
    const u32 hit = w(r, kWoodsBossArmourHits + 16 * i);
    // Damage from all six points is added and their class bits are merged, so one point hit by a
    // weapon lets the whole sum count.
    sum += hit & kDamageBits;
    classes |= hit & kWeaponBits;
  }
  if (sum == 0) return 0;
  if (classes == 0) {
    sound(r, 163);
    return 0;
  }
  const i32 left = c_sub(h(r, kWoodsBossArmour), static_cast<i32>(sum));
  if (left > 0) {
    set_h(r, kWoodsBossArmour, left);
  } else if (has(r, kWoodsBossArmourHeld)) {
    // One point is kept back, so the next weapon hit after the hold is over breaks the armour.
    set_h(r, kWoodsBossArmour, 1);
  } else {
    set_h(r, kWoodsBossArmour, 0);
    clear_fl(r, kWoodsBossArmourHitsOn);
    set_fl(r, kWoodsBossJustBroken);
    // The shift keeps the sign: 12 becomes 6 and -12 becomes -6, so the boss circles at half speed
    // in the same direction.
    set_h(r, kWoodsBossCircleStep, c_sra(h(r, kWoodsBossCircleStep), 1));
    for (u32 n = 0; n < 2; ++n) {
      const Ps1Address row = kSmokeRows + 8 * n;
      set_w(r, kWoodsBossSmoke[n],
            static_cast<u32>(Stg_particle_emitter_spawn_warmed(r + kJoints + 8 * kUpperJoint, ps1_r8(row),
                                                               ps1_r8(row + 1), ps1_load<i16>(row + 2),
                                                               static_cast<i32>(ps1_r32(row + 4)), 0)));
    }
    enter(r, 10);
    set_b(r, 0x0B, 0);
    func_80053A08(4, 7);
    // 0x0E marks the three armour messages as given, so none of them follows the message for the
    // break.
    or_uh(r, kWoodsBossMessages, 0x0E);
    // fixed_hit has already run this frame, so the body pays for the break at the next step.
    set_fl(r, kWoodsBossBreakHit);
  }
  sound(r, 162);
  ps1_w16(r + kJoints + 8 * kUpperJoint + 6, kFlash);
  return 0;
}
PC_R4_OVL(st0a, St0a_apply_woods_boss_damage, 0x8010EF3C)

i32 St0a_woods_boss_damage_take(Ps1Address r) {
  const u32 hit = w(r, kWoodsBossBodyHit);
  const i32 d = static_cast<i32>(hit & kDamageBits);
  // A hit with the knock-back bit does nothing to the body. The same bit counts as a weapon class
  // for the armour.
  if (d == 0 || (hit & kKnockBack)) return 0;
  if (!(hit & (0x08000000 | kFixedHitBit))) {
    sound(r, 163);
    return 0;
  }
  set_h(r, kLifeBefore, h(r, kWoodsBossLife));
  set_h(r, kWoodsBossLife, c_sub(h(r, kWoodsBossLife), static_cast<i32>(c_s16(d))));
  // An accepted hit also drops the fixed hits still waiting, including one the armour step asked
  // for earlier this frame.
  clear_fl(r, kWoodsBossFixedHit | kWoodsBossBreakHit);
  set_fl(r, kWoodsBossWasHit);
  if (h(r, kWoodsBossLife) <= 0) {
    // The defeat starts just when the player can still be made immune to hits. If that fails, the
    // body keeps 1 life and the fight goes no further.
    if (Player_disable_hits_if_alive() == 1) {
      // Without the body-hits flag this routine is not called again, so the defeat state cannot be
      // entered a second time.
      clear_fl(r, kWoodsBossBodyHits | kWoodsBossStuns);
      set_h(r, kWoodsBossLife, 0);
      enter(r, 8);
      set_b(r, 0x0B, 0);
    } else {
      set_h(r, kWoodsBossLife, 1);
    }
  }
  if (has(r, kWoodsBossStuns)) {
    // The frame's step takes 1 off this sum each frame, so hits must come close together. A hit of
    // 30 and another 20 frames later make 40, not 60.
    set_h(r, kStun, c_add(h(r, kStun), d));
    if (h(r, kStun) >= param(r, kStunByte)) {
      sound(r, 162);
      set_h(r, kStun, 0);
    }
  } else {
    sound(r, 160);
  }
  joint_colours(r, kFlash);
  set_h(r, kWoodsBossReported, h(r, kWoodsBossLife));
  return 0;
}
PC_R4_OVL(st0a, St0a_woods_boss_damage_take, 0x8010EBE8)

// ---- Choices and the circle ----

i32 St0a_woods_boss_pick_next_attack(Ps1Address r) {
  const u32 bits = uh(r, kRandom) & 0xF;
  // Out of 16 equally likely values, a player on the boss gets state 3 for 10 and state 4 for 6.
  // Otherwise state 4 comes for 9 and state 3 for 7.
  if (player_on(r)) return bits > 5 ? 3 : 4;
  return bits <= 8 ? 4 : 3;
}
PC_R4_OVL(st0a, St0a_woods_boss_pick_next_attack, 0x8010E95C)

i32 St0a_woods_boss_update_turn_from_player(Ps1Address r) {
  if (player_on(r)) {
    clear_fl(r, kWoodsBossTurned);
    return 0;
  }
  if (Bearing_in_opposed_windows_vec(r + 0x1C, h(r, kWoodsBossSavedYaw), 1024, kPlayerPosFx, h(kPlayerYaw, 0), 2048)) {
    clear_fl(r, kWoodsBossTurned);
  } else {
    // The upper part is turned half round, and the flag makes the circling state reverse its
    // direction to match.
    set_upper(r, c_add(upper(r), 2048));
    set_fl(r, kWoodsBossTurned);
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_woods_boss_update_turn_from_player, 0x8010E8A0)

i32 Stg_woods_boss_choose_attack(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    play(r, 0);
    set_timer(r, 60);
    // With the player on the boss, the countdown starts one call later.
    if (player_on(r)) return 0;
  }
  choose_frame(r);
  return 0;
}
PC_R4_OVL(st0a, Stg_woods_boss_choose_attack, 0x8010CBBC)

i32 Stg_woods_boss_step_circle(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    play(r, 1);
    if (has(r, kWoodsBossTurned)) {
      // 12 and 1,024 become -12 and -1,024, so the boss goes round the other way with its upper
      // part looking along the new path.
      set_h(r, kWoodsBossCircleStep, c_neg(h(r, kWoodsBossCircleStep)));
      set_h(r, kWoodsBossFacing, c_neg(h(r, kWoodsBossFacing)));
    }
    set_timer(r, 120);
  }
  if (step(r) <= 1) {
    // A point 128 units ahead of the upper part serves as the target. The body turns toward it by
    // at most 32 a frame and so catches up with the upper part while that keeps its facing.
    work_from(r, r + 0x14, r + 0x1C, c_add(yaw(r), upper(r)), 2048, 0, 0);
    turn_body(r, func_80031BEC(r + 0x14, r + kWork, yaw(r), 32));
    circle_on(r);
    choose_frame(r);
  }
  if (clip_event(r) != 0) sound(r, 246);
  return 0;
}
PC_R4_OVL(st0a, Stg_woods_boss_step_circle, 0x8010DD20)

// ---- Attacks ----

i32 Stg_woods_boss_step_orbit(Ps1Address r) {
  // The boss keeps circling through all steps of this attack. Just one arm's volume is on at a
  // time: arm 8 first, then arm 3.
  circle_on(r);
  switch (step(r)) {
    case 0:
      play(r, 5);
      set_step(r, 1);
      set_timer(r, 7);
      set_fl(r, kWoodsBossArm8);
      clear_fl(r, kWoodsBossArm3);
      sound(r, 252);
      break;
    case 1:
      if (!timer_ends(r)) break;
      set_step(r, 2);
      set_timer(r, 14);
      break;
    case 2:
      if (timer_ends(r)) {
        set_step(r, 3);
        set_timer(r, 16);
        set_fl(r, kWoodsBossArm3);
        clear_fl(r, kWoodsBossArm8);
        sound(r, 252);
        // The swings add up to 13 x 30, 17 x -53, -2 and 10 x 43, that is 390 - 901 - 2 + 430 =
        // -83. The body ends about 7 degrees from the heading it began with.
        turn_body(r, -53);
      } else {
        turn_body(r, 30);
      }
      break;
    case 3:
      turn_body(r, -53);
      if (!timer_ends(r)) break;
      set_step(r, 4);
      set_timer(r, 10);
      turn_body(r, -2);
      break;
    case 4:
      turn_body(r, 43);
      if (timer_ends(r)) set_step(r, 5);
      break;
    case 5:
      if (!clip_done(r)) break;
      set_h(r, kWoodsBossCoolDown, 90);
      clear_fl(r, kWoodsBossArm8 | kWoodsBossArm3);
      done(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_woods_boss_step_orbit, 0x8010CFE8)

i32 St0a_woods_boss_step_pick_side_anim(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    // The test is centred a quarter turn from the heading, so its answer picks the side: arm 3
    // with clip 6, or arm 8 with clip 7.
    if (Bearing_in_opposed_windows_vec(r + 0x1C, c_add(yaw(r), 1024), 1024, kPlayerPosFx, h(kPlayerYaw, 0), 2048)) {
      play(r, 6);
      set_fl(r, kWoodsBossArm3);
    } else {
      play(r, 7);
      set_fl(r, kWoodsBossArm8);
    }
    sound(r, 252);
  } else if (step(r) == 1 && clip_done(r)) {
    clear_fl(r, kWoodsBossWasHit | kWoodsBossArm3 | kWoodsBossArm8);
    done(r);
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_woods_boss_step_pick_side_anim, 0x8010E164)

i32 St0a_step_woods_boss_cued_animation(Ps1Address r) {
  stamp(r, false);
  return 0;
}
PC_R4_OVL(st0a, St0a_step_woods_boss_cued_animation, 0x8010DC08)

i32 St0a_step_woods_part_flash(Ps1Address r) {
  stamp(r, true);
  return 0;
}
PC_R4_OVL(st0a, St0a_step_woods_part_flash, 0x8010DAA8)

i32 St0a_woods_boss_set_anim_A(Ps1Address r) {
  // done is not called here, so the boss stays in this state until something else enters another
  // one.
  play(r, 10);
  return 0;
}
PC_R4_OVL(st0a, St0a_woods_boss_set_anim_A, 0x8010E584)

i32 St0a_woods_boss_spawn_child_at_point(Ps1Address r, i32 joint) {
  const u32 j = static_cast<u32>(joint);
  const Ps1Address o = func_80031518();
  // Stored before the test, so a full pool leaves the slot at 0, which the attacks read as an
  // empty hand.
  set_w(r, hand_slot(j), o);
  if (o == 0) return 0;
  set_b(o, 0, 1);
  set_b(o, kRecSlot, 0);
  set_b(o, 2, 2);
  set_b(o, 0x0D, 0);
  for (u32 a = 0; a < 3; ++a) {
    const i32 v = h(r, kJoints + 8 * j + 2 * a);
    set_h(o, 0x14 + 2 * a, v);
    set_w(o, 0x1C + 4 * a, static_cast<u32>(c_sll(v, 16)));
  }
  return 1;
}
PC_R4_OVL(st0a, St0a_woods_boss_spawn_child_at_point, 0x8010EE60)

i32 St0a_woods_boss_place_child_by_matrix(Ps1Address r, i32 joint) {
  const u32 j = static_cast<u32>(joint);
  const Ps1Address o = held(r, j);
  if (o == 0) return 0;
  // A point 2,000 along the joint's own y axis, turned by the joint's matrix and added to its
  // position, so the orb swings with the arm.
  const GteVectorShort down{0, 2000, 0, 0};
  GteVectorLong d{};
  ApplyMatrix(&ps1_rec<GteMatrix>(r + kMatrices + 32 * j), &down, &d);
  const i32 v[3] = {d.vx, d.vy, d.vz};
  for (u32 a = 0; a < 3; ++a) {
    const i32 p = c_add(h(r, kJoints + 8 * j + 2 * a), v[a]);
    set_h(o, 0x14 + 2 * a, p);
    // Cut to 16 bits first, so the long form wraps the same way as the short one.
    set_w(o, 0x1C + 4 * a, static_cast<u32>(c_sll(c_s16(p), 16)));
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_woods_boss_place_child_by_matrix, 0x8010ED90)

i32 Stg_woods_boss_step_spawn_attack(Ps1Address r) {
  switch (step(r)) {
    case 0:
      play(r, 2);
      set_step(r, 1);
      break;
    case 1:
      turn_to_player16(r);
      if (!clip_done(r)) break;
      set_step(r, 2);
      play(r, 3);
      St0a_woods_boss_spawn_child_at_point(r, 3);
      break;
    case 2:
      turn_to_player16(r);
      // With no orb in the hand the throw is played to its end without one, instead of waiting for
      // an orb to be ready.
      if (held(r, 3) == 0) {
        set_step(r, 4);
        play(r, 4);
      } else if (ready(r, 3)) {
        set_step(r, 3);
        play(r, 4);
        // The orb leaves the hand on the 14th frame after the throwing clip is asked for.
        set_timer(r, 14);
      }
      break;
    case 3:
      if (!timer_ends(r)) break;
      release_orb(r, 3);
      set_step(r, 4);
      break;
    case 4:
      if (!clip_done(r)) break;
      done(r);
      set_h(r, kWoodsBossCoolDown, 120);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_woods_boss_step_spawn_attack, 0x8010CE0C)

i32 Stg_woods_boss_step_wait_for_parts(Ps1Address r) {
  switch (step(r)) {
    case 0:
      play(r, 13);
      set_step(r, 1);
      break;
    case 1: {
      turn_to_player16(r);
      if (!clip_done(r)) break;
      // Both orbs are taken before the results are looked at, so a failure at one hand does not
      // stop the other. Steps 2, 3 and 4 stand for both hands, joint 3 alone and joint 8 alone.
      const bool got3 = St0a_woods_boss_spawn_child_at_point(r, 3) != 0;
      const bool got8 = St0a_woods_boss_spawn_child_at_point(r, 8) != 0;
      if (got3 && got8) {
        set_step(r, 2);
      } else if (got3) {
        set_step(r, 3);
      } else if (got8) {
        set_step(r, 4);
      } else {
        play(r, 15);
        set_step(r, 6);
      }
      break;
    }
    case 2:
    case 3:
    case 4: {
      turn_to_player16(r);
      const bool go = step(r) == 2 ? ready(r, 3) && ready(r, 8) : ready(r, step(r) == 3 ? 3 : 8);
      if (!go) break;
      set_step(r, 5);
      play(r, 14);
      break;
    }
    case 5:
      if (!clip_done(r)) break;
      play(r, 15);
      set_step(r, 6);
      // Both hands are released whatever step led here, as release_orb does nothing for an empty
      // slot.
      release_orb(r, 3);
      release_orb(r, 8);
      break;
    case 6:
      if (!clip_done(r)) break;
      done(r);
      set_h(r, kWoodsBossCoolDown, 120);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_woods_boss_step_wait_for_parts, 0x8010E590)

i32 Stg_woods_boss_step_single_attack(Ps1Address r) {
  hatch_attack(r, true);
  return 0;
}
PC_R4_OVL(st0a, Stg_woods_boss_step_single_attack, 0x8010D2F4)

i32 Stg_woods_boss_step_spread_attack(Ps1Address r) {
  hatch_attack(r, false);
  return 0;
}
PC_R4_OVL(st0a, Stg_woods_boss_step_spread_attack, 0x8010D6C0)

i32 St0a_shift_woods_model_parts(Ps1Address r, i32 close) {
  const i32 sign = close ? -1 : 1;
  const Ps1Address set = w(r, kModelSet);
  for (u32 level = 0; level < 3; ++level) {
    // The level goes into the top byte of the key: level 2 looks up 0x02010E01. All three levels
    // are moved so that the hatch stands alike in each.
    const u32 top = level << 24;
    const Ps1Address entry = ps1_from_host(Model_table_entry(set, top | 0x010E01));
    const Ps1Address second[2] = {ps1_from_host(Model_secondary_table_entry(set, top | 0x010E04)),
                                  ps1_from_host(Model_secondary_table_entry(set, top | 0x010E05))};
    // Written anew for each level, so the record is left with the entries of level 2.
    set_w(r, kHatchEntries, entry);
    set_w(r, kHatchEntries + 4, second[0]);
    set_w(r, kHatchEntries + 8, second[1]);
    // Opening takes 88 off and the line below adds 4; closing does the reverse. Over the 12 calls
    // of a hatch attack that makes 1,056 and 48.
    for (const Ps1Address s : second) set_h(s, 2, c_sub(h(s, 2), c_mul(88, sign)));
    for (const u32 off : {5u, 7u}) set_b(entry, off, c_add(b(entry, off), c_mul(4, sign)));
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_shift_woods_model_parts, 0x8010E9C8)

// ---- Defeat ----

i32 Stg_woods_boss_step_defeat(Ps1Address r) {
  // The counter runs from 0 to 15, giving eight frames of the normal colour and then eight of the
  // flash.
  ps1_w16(r + kColour, h(r, kBlink) < 8 ? kNormal : kFlash);
  set_h(r, kBlink, c_add(h(r, kBlink), 1) & 15);
  switch (step(r)) {
    case 0:
      play(r, 12);
      set_timer(r, 5);
      set_h(r, kWoodsBossBlasts, 0);
      set_step(r, 1);
      // Byte 0x0B counts the rings of explosions here and picks the row for each.
      set_b(r, 0x0B, 0);
      func_80053A08(0, 8);
      // 0x7E marks all six life messages as given, so none of them shows over the defeat message.
      or_uh(r, kWoodsBossMessages, 0x7E);
      break;
    case 1: {
      if (!timer_out(r)) break;
      const i32 n = h(r, kWoodsBossBlasts);
      const Ps1Address row = kRingRows + 8 * b(r, 0x0B);
      // Each blast is 512 sixteenths, or 32 units, above the one before and an eighth of a turn
      // further on. Eight of them, n from 0 to 7, go once round while climbing 224 units.
      work_from(r, r + 0x14, r + 0x1C, yaw(r), kHatchForward, c_neg(c_mul(n, 512)), 0);
      Position_add_rotated_offset(r + kWork, r + kWorkFx, c_mul(n, 512), ps1_load<i16>(row), ps1_load<i16>(row + 2), 0);
      burst(r, 0x41);
      set_h(r, kWoodsBossBlasts, c_add(n, 1));
      if (h(r, kWoodsBossBlasts) > 7) {
        set_h(r, kWoodsBossBlasts, 0);
        set_b(r, 0x0B, b(r, 0x0B) + 1);
        // Four rings of eight make 32 bursts. The volumes stay on until the last one.
        if (b(r, 0x0B) > 3) {
          set_step(r, 2);
          clear_fl(r, kWoodsBossArmourVolumes | kWoodsBossBodyVolume);
          play(r, 8);
        }
      }
      // A timer of 2 leaves three frames between bursts.
      set_timer(r, 2);
      break;
    }
    case 2:
      if (clip_event(r) != 0) {
        sound(r, 337);
        shake(r);
      }
      if (!clip_done(r)) break;
      set_step(r, 3);
      play(r, 9);
      break;
    case 3:
      // While this text status bit is set, clips 8 and 9 are repeated. Once it is clear the defeat
      // goes on without waiting for the clip to end.
      if (ps1_r32(kTextStatusWord) & (1u << 27)) {
        if (!clip_done(r)) break;
        play(r, 8);
        set_step(r, 2);
        break;
      }
      enter(r, 9);
      // The arena's watcher in woods_area.cpp waits for this same flag, 1540, before it fades the
      // arena out.
      func_8001DA8C(kDefeatFlag);
      Contact_clear_carry_links(r);
      // The whole flag word is replaced, so all other flags go as well, and the frame's step stops
      // early from now on.
      ps1_w16(r + kFlags, kWoodsBossGone);
      Hud_row_remove_object(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_woods_boss_step_defeat, 0x8010E254)

}  // namespace st0a
