// Stage overlay 0x17: battle 1's five formation flyers (class 0x20, kind 50,
// slot 3): their entry behind the carrier, the spiral, the pair weave once
// two or one are left, the velocity moves with their shot pairs, the hits
// that bring them down and the crash that reports them gone to the battle
// controller.
#include <cstdlib>

#include "console/gte/geom.h"
#include "game/stages/st17/air_battle.h"

namespace st17 {
namespace {

using stg::foe::b;
using stg::foe::clr_uh;
using stg::foe::h;
using stg::foe::or_uh;
using stg::foe::set_b;
using stg::foe::set_h;
using stg::foe::set_w;
using stg::foe::uh;
using stg::foe::w;

using FlyerStep = i32(Ps1Address record, Ps1Address work);

// Three runs of routines share one table: modes from entry 2, states from entry 5 and steps from
// entry 7. Mode 1 is entry 3 and step 3 is entry 10, so another mode or state would run into the
// next group.
constexpr u32 kModes = 2, kStates = 5, kSteps = 7;

// Record fields.
constexpr u32 kIndex = 0x0C, kSlot = 0x0D, kGroupSize = 0x0E, kRegrouped = 0x0F;
constexpr u32 kX = 0x14, kY = 0x16, kZ = 0x18;
constexpr u32 kVelX = 0x44, kVelY = 0x46, kVelZ = 0x48;
constexpr u32 kRoll = 0x58, kLife = 0x6E, kPlayerDist = 0x80;
// The clip end byte reads 0xFF once a clip has run out; the clip changes below wait for that
// value.
constexpr u32 kClipEnd = 0xA7, kClipWanted = 0xAC, kClipShown = 0xAD;
constexpr u32 kMaxLife = 0xB0, kPrevLife = 0xB2, kColour = 0x15E, kFirstJoint = 0x180;
// The work area lies inside the record, so it goes when the record is released.
constexpr u32 kWork = 0x308;
// Work area fields.
constexpr u32 kController = 0x00, kFlags = 0x04, kRandom = 0x06, kHitValue = 0x08, kFireCount = 0x0A;
// The main counter counts up in the timed patterns and down in the entry's waits, so each user
// sets it before starting.
constexpr u32 kWobble = 0x0C, kCount = 0x0E, kCount2 = 0x10;
constexpr u32 kAccX = 0x12, kAccY = 0x14, kAccZ = 0x16;
// Radius and script share one halfword. The spiral zeroes it as the radius in its setup and the
// velocity moves store their script choice in theirs, so neither may rely on a value from the
// other step.
constexpr u32 kRadiusRate = 0x18, kRadius = 0x1A, kScript = 0x1A, kAngle = 0x1C, kAngleStep = 0x1E;
constexpr u32 kSnapPoint = 0x20, kHitWord = 0x28, kSight = 0x30;

constexpr u16 kPhaseDone = 0x01, kTakesHits = 0x02, kHitNow = 0x04, kFiring = 0x08, kDestroyed = 0x10,
              kCrashing = 0x20, kSnapNow = 0x40, kNearPassed = 0x80;

constexpr u16 kColourNormal = 0x4210, kColourFlash = 0x7FFF;

// The shot's turned forward and its rounded form (console stack locals, the
// ones the circling boss's shots use).
constexpr Ps1Address kLocalTurn = kGameLocalsAddr + 0xE08;         // 16 bytes
constexpr Ps1Address kLocalTurnRounded = kGameLocalsAddr + 0xE18;  // 8 bytes

bool has(Ps1Address work, u16 f) { return (uh(work, kFlags) & f) != 0; }
// The init routine doesn't write this word; it must already hold the controller's address when the
// flyer first runs.
Ps1Address controller(Ps1Address work) { return w(work, kController); }
u8 sub_step(Ps1Address r) { return b(r, kRecSubStep); }
void set_sub_step(Ps1Address r, i32 s) { set_b(r, kRecSubStep, s); }
void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + kX); }

void set_velocity(Ps1Address r, i32 x, i32 y, i32 z) {
  set_h(r, kVelX, x);
  set_h(r, kVelY, y);
  set_h(r, kVelZ, z);
}
void set_acceleration(Ps1Address work, i32 x, i32 y, i32 z) {
  set_h(work, kAccX, x);
  set_h(work, kAccY, y);
  set_h(work, kAccZ, z);
}
// Velocity += acceleration, position += velocity.
void accelerate_and_move(Ps1Address r, Ps1Address work) {
  for (u32 a = 0; a < 3; ++a) {
    // The velocity changes first, so a new acceleration already counts in the same frame: from
    // rest, 2 gives moves of 2, 4 and 6.
    set_h(r, kVelX + 2 * a, c_add(h(r, kVelX + 2 * a), h(work, kAccX + 2 * a)));
    set_h(r, kX + 2 * a, c_add(h(r, kX + 2 * a), h(r, kVelX + 2 * a)));
  }
}
void move(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) set_h(r, kX + 2 * a, c_add(h(r, kX + 2 * a), h(r, kVelX + 2 * a)));
}
// A pattern counter that runs down: true once it stands at 0, else one less.
bool ran_down(Ps1Address work, u32 counter) {
  // A count of 8 returns false eight times and true on the ninth call; a count of 0 passes at
  // once. It stays at 0, so the caller has to leave the wait or set a new count.
  if (h(work, counter) == 0) return true;
  set_h(work, counter, h(work, counter) - 1);
  return false;
}
// The pattern frame counter's value this frame; it counts on.
i32 tick(Ps1Address work) {
  const i32 n = h(work, kCount);
  set_h(work, kCount, c_add(n, 1));
  return n;
}

// The near-pass sound as the flyer sweeps past the player.
void near_pass(Ps1Address r, Ps1Address work) {
  // The two limits keep the sound from repeating: it plays below the lower one and is armed again
  // only above the upper one. Between them the flag stays as it is.
  const u32 d = w(r, kPlayerDist);
  if (d < 0x90000 && !has(work, kNearPassed)) {
    or_uh(work, kFlags, kNearPassed);
    sound_at(r, 336);
  } else if (d > 0x240000) {
    clr_uh(work, kFlags, kNearPassed);
  }
}

// The wobbles' roll once the flyer flies level: set 0 or 1 by slot bit 0.
void bank(Ps1Address r, Ps1Address work) {
  // Sideways motion leans the flyer by 8 a frame, 12 frames from level to the limit of 96. Only
  // the sign of the velocity counts, which is why the spiral stores just 1 or -1 there.
  const i32 vx = h(r, kVelX), roll = h(r, kRoll);
  if (vx < 0) {
    set_h(r, kRoll, roll - 8 < -96 ? -96 : roll - 8);
    // -1 means that no wobble is running. Once the sideways motion stops, the roll first returns
    // to 0 and then a new start is drawn.
    set_h(work, kWobble, -1);
  } else if (vx > 0) {
    set_h(r, kRoll, roll + 8 > 96 ? 96 : roll + 8);
    set_h(work, kWobble, -1);
  } else if (h(work, kWobble) == -1) {
    if (roll > 0) {
      set_h(r, kRoll, roll - 8 < 0 ? 0 : roll - 8);
    } else if (roll < 0) {
      set_h(r, kRoll, roll + 8 > 0 ? 0 : roll + 8);
    } else {
      const i32 rnd = uh(work, kRandom);
      // Starts at 0 to 3 for even slots and at 18 to 21 for odd ones, half of the 36-entry cycle
      // apart, so neighbours don't rock in step.
      set_h(work, kWobble, (b(r, kSlot) & 1) == 0 ? (rnd & 0x30) >> 4 : 18 + ((rnd >> 6) & 3));
    }
  } else {
    const i32 i = h(work, kWobble);
    set_h(r, kRoll, ps1_load<i16>(kFlyerRollTable + 2 * static_cast<u32>(c_rem(i, 36))));
    // The mask keeps the index from turning negative, where -1 would read as no wobble.
    set_h(work, kWobble, (i + 1) & 0x7FFF);
  }
}

}  // namespace

// ---- Frame routine, modes --------------------------------------------------

i32 St17_step_model_actor_and_register_near(Ps1Address r) {
  const Ps1Address work = r + kWork;
  // Remembers last frame's clip before the mode routine may ask for another. A difference
  // afterwards selects the clip anew; equal values just step it on.
  set_b(r, kClipShown, b(r, kClipWanted));
  // The normal colour is restored ahead of the damage step, so a hit flash lasts one frame unless
  // another hit follows.
  ps1_w16(r + kColour, kColourNormal);
  keep_previous_pose(r);
  // Drawn once a frame; the wobble, the spiral and the script choice take their bits from this one
  // value.
  set_h(work, kRandom, psyq_rand());
  game_table_fn<FlyerStep>(kFlyerTable, kModes + b(r, kRecMode), "formation flyer modes", 1)(r, work);
  for (u32 a = 0; a < 3; ++a) set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(h(r, kX + 2 * a), 16)));
  const u8 clip = b(r, kClipWanted), shown = b(r, kClipShown);
  if (clip != 0) {
    if (clip != shown)
      Actor_anim_select_no_yaw_pose(r, clip, 0);
    else
      Actor_anim_step_pose(r);
  } else {
    // Runs in clip 0 only, after the state has set this frame's sideways velocity.
    bank(r, work);
    if (shown != 0)
      Actor_anim_select_no_yaw_pose(r, 0, 0);
    else
      Actor_anim_step_pose(r);
  }
  Actor_pose_build_yxz(r);
  // A destroyed flyer passes 0x80 as the last argument, from flag 0x10 shifted left by 3; others
  // pass 0. The hit word is cleared after this call, so the next frame's damage step reads what
  // came in between.
  func_800341BC(r + kFirstJoint, 220, 0, 0x8000, b(r, 1), work + kHitWord, uh(work, kHitValue) | 0x5880000u,
                0x800000, (uh(work, kFlags) & kDestroyed) << 3);
  set_w(work, kHitWord, 0);
  return 0;
}
PC_R4_OVL(st17, St17_step_model_actor_and_register_near, 0x80103108)

i32 St17_init_model_actor_work(Ps1Address r, Ps1Address work) {
  // Clears the hit flag as well, so the flyer takes no damage until the end of its entry sets it.
  ps1_w16(work + kFlags, 0);
  set_h(work, kWobble, -1);
  for (const u32 off : {kFireCount, kCount, kCount2}) set_h(work, off, 0);
  set_acceleration(work, 0, 0, 0);
  const Ps1Address row = kind_param_row(kKindParamTable20, b(r, 2), 0);
  ps1_w16(work + kHitValue, ps1_r8(row + 10));
  Chase_init(work + kSight, 0, -96);
  set_b(r, 0, b(r, 0) | 2);
  func_8002F9C4(r, 0);
  set_b(r, kClipWanted, 0);
  // The value matches no requested clip, so the frame routine selects clip 0 on this first frame
  // instead of stepping a clip that was not started.
  set_b(r, kClipShown, 255);
  set_velocity(r, 0, 0, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, 0x158 + 2 * a, 512);
  ps1_w16(r + kColour, kColourNormal);
  set_w(r, 0x78, kFlyerProbeRow);
  // The parameter row gives life in units of 16; a byte of 5 makes 80.
  const i32 life = c_mul(ps1_r8(row + 12), 16);
  set_h(r, kLife, life);
  set_h(r, kMaxLife, life);
  set_h(r, kPrevLife, life);
  set_b(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st17, St17_init_model_actor_work, 0x801033E4)

// Damage, the clip the flags ask for, the state's routine; a finished state
// moves the fight on to the crash and the crash on to mode 2.
i32 St17_step_model_actor_flags_and_phase(Ps1Address r, Ps1Address work) {
  // Damage comes first, so a fatal hit sets its flags before the clip choice and the phase change
  // below.
  if (has(work, kTakesHits)) St17_apply_hit_damage_and_flash(r, work);
  switch (b(r, kClipWanted)) {
    case 1:
      if (has(work, kDestroyed)) {
        // A destroyed flyer no longer runs the damage step, so nothing else would clear this flag,
        // and clip 0 would go straight back to clip 1.
        clr_uh(work, kFlags, kHitNow);
        set_b(r, kClipWanted, 0);
      } else if (has(work, kCrashing)) {
        set_b(r, kClipWanted, 2);
      } else if (b(r, kClipEnd) == 0xFF) {
        if (has(work, kHitNow)) {
          // Still being hit as the clip ends: making the shown clip differ from the wanted one
          // restarts clip 1 from its beginning.
          set_b(r, kClipShown, 255);
        } else {
          set_b(r, kClipWanted, 0);
        }
      }
      break;
    case 2:
      if (b(r, kClipEnd) == 0xFF) set_b(r, kClipWanted, 3);
      break;
    case 0:
      if (has(work, kCrashing))
        set_b(r, kClipWanted, 2);
      else if (has(work, kHitNow))
        set_b(r, kClipWanted, 1);
      break;
    default: break;
  }
  game_table_fn<FlyerStep>(kFlyerTable, kStates + b(r, kRecState), "formation flyer states", 1)(r, work);
  // On the frame of a fatal hit the fight's routine has still run once; the crash starts with the
  // next frame.
  if (has(work, kPhaseDone)) {
    if (b(r, kRecState) == 0)
      set_b(r, kRecState, 1);
    else if (b(r, kRecState) == 1)
      set_b(r, kRecMode, 2);
    // The step bytes are shared by the fight and the crash, so the crash must find them at 0 to
    // begin with its burst.
    set_b(r, kRecStep, 0);
    set_sub_step(r, 0);
    clr_uh(work, kFlags, kPhaseDone);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_model_actor_flags_and_phase, 0x80103520)

// Gone: its bit in the controller's mask, then freed.
i32 St17_set_link_bit_and_release(Ps1Address r, Ps1Address work) {
  const Ps1Address c = controller(work);
  // The bit is set before the release because its number comes from this record. Index 3 sets
  // 0x08, and the mask is one byte wide.
  set_b(c, kCtlMask, b(c, kCtlMask) | (1u << (b(r, kIndex) & 31)));
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st17, St17_set_link_bit_and_release, 0x801036B4)

// A player weapon's hit costs life (life 0 brings the flyer down); other
// touches only ping.
i32 St17_apply_hit_damage_and_flash(Ps1Address r, Ps1Address work) {
  const u32 hit = w(work, kHitWord);
  // The low 24 bits are the damage and the bits above tell the kind of hit. With no damage the
  // flag drops, which lets the hit clip end.
  if ((hit & 0xFFFFFF) == 0) {
    clr_uh(work, kFlags, kHitNow);
    return 0;
  }
  if (hit & 0x18000000) {
    set_h(r, kPrevLife, h(r, kLife));
    set_h(r, kLife, c_sub(h(r, kLife), static_cast<i32>(hit & 0xFFFFFF)));
    // The mask drops phase-done, takes-hits, firing and destroyed; 0x11 then sets phase-done and
    // destroyed. The state change follows in the same frame and further hits are ignored.
    if (h(r, kLife) < 1) ps1_w16(work + kFlags, c_u16((uh(work, kFlags) & 0xFFE4) | 0x11));
    sound_at(r, kSoundEnemyHit);
    ps1_w16(r + kColour, kColourFlash);
  } else {
    sound_at(r, kSoundEnemyNoDamage);
  }
  // Set for harmless touches too, so they also start the hit clip and interrupt the fire.
  or_uh(work, kFlags, kHitNow);
  return 0;
}
PC_R4_OVL(st17, St17_apply_hit_damage_and_flash, 0x8010483C)

// ---- The fight -------------------------------------------------------------

i32 St17_step_air_battle_part(Ps1Address r, Ps1Address work) {
  func_8003648C(work + kSight, r);
  game_table_fn<FlyerStep>(kFlyerTable, kSteps + b(r, kRecStep), "formation flyer steps", 1)(r, work);
  if (b(r, kClipWanted) == 1) {
    // The hit clip cancels the volley altogether: fire resumes only when a pattern sets the flag
    // at its next firing mark.
    clr_uh(work, kFlags, kFiring);
    set_h(work, kFireCount, 0);
  } else if (has(work, kFiring)) {
    // Fires on every fourth frame, starting with the first. Script 0 has the flag on for its
    // frames 48 to 89, 42 frames, which gives 11 pairs if no hit interrupts them.
    if ((uh(work, kFireCount) & 3) == 0) St17_spawn_air_battle_part_effect_pair(r, work);
    set_h(work, kFireCount, uh(work, kFireCount) + 1);
  } else {
    set_h(work, kFireCount, 0);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_air_battle_part, 0x801036EC)

// The shot's glow: a 64-unit sprite of texels (0xC0, 0x40)-(0xDF, 0x5F).
i32 St17_queue_textured_quad_at_point(Ps1Address point) {
  const Ps1Address p = Effect_take_sprite_primitive();
  if (p == 0) return 0;
  auto& s = ps1_rec<EffectSpritePrimitive>(p);
  s.colour = 0x2C808080;
  s.x = ps1_load<i16>(point);
  s.y = ps1_load<i16>(point + 2);
  s.z = static_cast<u32>(static_cast<i32>(ps1_load<i16>(point + 4)));
  s.uv0_clut = 0x3D0840C0;
  s.uv1_tpage = 0x000E40DF;
  s.half_size = 0x40;
  s.uv2 = 0x5FC0;
  s.draw_flags = kSpriteNoDepthCue;
  s.uv3 = 0x5FDF;
  return 0;
}
PC_R4_OVL(st17, St17_queue_textured_quad_at_point, 0x80104B34)

// Two shots from the wings, flying along the heading.
i32 St17_spawn_air_battle_part_effect_pair(Ps1Address r, Ps1Address) {
  const i32 yaw = h(r, 0x56);
  Ps1Address second = 0;
  for (i32 side : {1088, -1088}) {
    const Ps1Address shot = func_80031518();
    // With no record free this side is skipped and the other one is still tried.
    if (shot == 0) continue;
    set_b(shot, 0, 3);
    set_b(shot, 2, 1);
    set_b(shot, kRecSlot, 0);
    set_b(shot, 0x0F, 52);
    // MENDED: the turned offset was worked out in the shot's own +0x44..+0x4F,
    // leaving its upper words on +0x4A..+0x4F past the velocity halfwords.
    Offset_rotate_y(kLocalTurn, yaw, 1536, 0, 0);
    func_80030150(kLocalTurn, kLocalTurnRounded);
    const i32 fx = ps1_load<i16>(kLocalTurnRounded), fz = ps1_load<i16>(kLocalTurnRounded + 4);
    // The flyer's fixed-point words are refreshed after the mode routine, so at this point they
    // still give its place before this frame's move.
    for (u32 a = 0; a < 3; ++a) set_w(shot, 0x1C + 4 * a, w(r, 0x1C + 4 * a));
    Position_add_rotated_offset(shot + kX, shot + 0x1C, yaw, 3200, 3328, side);
    // The product is stored in a halfword, so each rounded component has to stay within -128 to
    // 127.
    set_velocity(shot, c_mul(fx, 256), 0, c_mul(fz, 256));
    St17_queue_textured_quad_at_point(shot + kX);
    if (side < 0) second = shot;
  }
  // The sound belongs to the second shot; without one it plays at the flyer.
  func_8001A050(208, second != 0 ? second + kX : r + kX);
  return 0;
}
PC_R4_OVL(st17, St17_spawn_air_battle_part_effect_pair, 0x80104900)

// ---- Step 0: the entry -----------------------------------------------------

i32 St17_step_part_entry(Ps1Address r, Ps1Address work) {
  static constexpr i16 kHoldZ[kFlyers] = {2048, 2560, 2560, 3072, 3072};
  // Both waits of each flyer add up to 16, so they climb at different times yet are all ready for
  // the controller together.
  static constexpr i16 kWaits[kFlyers][2] = {{0, 16}, {8, 8}, {8, 8}, {16, 0}, {16, 0}};
  // Used for 128 frames: 4 moves a flyer by 512 and 8 by 1024. The fixed y velocity of 4 lowers
  // all of them from -2048 to -1536, the height of the spiral's axis.
  static constexpr i16 kSpread[kFlyers][2] = {{0, 0}, {4, 0}, {-4, 4}, {8, 4}, {-8, 8}};
  const Ps1Address c = controller(work);
  const u32 i = b(r, kIndex) < kFlyers ? b(r, kIndex) : 0;
  // A nonzero mark cuts the entry short during sub-steps 1 to 5. Sub-step 6 then waits for the
  // mark to become 2, and 7 puts the flyer at the height and depth the normal climb would have
  // reached.
  if (sub_step(r) >= 1 && sub_step(r) <= 5 && b(c, kCtlSkipMark) != 0) set_sub_step(r, 6);
  switch (sub_step(r)) {
    case 0:
      set_h(r, kVelX, 0);
      set_h(work, kCount, 0);
      set_h(work, kCount2, 0);
      set_sub_step(r, 1);
      [[fallthrough]];
    case 1:
      if (b(c, kRecState) == 2) set_sub_step(r, 2);
      break;
    case 2:
      set_h(r, kZ, h(r, kZ) - 128);
      // The counter is compared after counting, so this is the 96th frame and the flyer has gone
      // 96 * 128 = 12288 units in -z before it is moved to its hold depth.
      if (tick(work) + 1 == 96) {
        set_h(r, kY, 0);
        set_h(r, kZ, kHoldZ[i]);
        set_h(work, kCount, kWaits[i][0]);
        set_h(work, kCount2, kWaits[i][1]);
        set_sub_step(r, 3);
      }
      break;
    case 3:
      if (ran_down(work, kCount)) set_sub_step(r, 4);
      break;
    case 4:
      set_h(r, kY, h(r, kY) - 16);
      // From 0 at 16 a frame this takes 128 frames.
      if (h(r, kY) < -2047) {
        set_h(r, kY, -2048);
        set_sub_step(r, 5);
      }
      if (h(r, kVelY) > 2) set_h(r, kVelY, h(r, kVelY) - 1);
      break;
    case 5:
      if (ran_down(work, kCount2)) set_sub_step(r, 8);
      break;
    case 6:
      if (b(c, kCtlSkipMark) == 2) set_sub_step(r, 7);
      break;
    case 7:
      set_h(r, kZ, kHoldZ[i]);
      set_h(r, kY, -2048);
      set_sub_step(r, 8);
      break;
    case 8:
      if (b(c, kRecState) == 3) {
        set_h(work, kCount, 128);
        set_velocity(r, kSpread[i][0], 4, kSpread[i][1]);
        set_sub_step(r, 9);
      }
      break;
    case 9:
      if (ran_down(work, kCount)) {
        set_velocity(r, 0, 0, 0);
        set_sub_step(r, 10);
      } else {
        move(r);
      }
      break;
    case 10:
      or_uh(work, kFlags, kTakesHits);
      set_velocity(r, 0, 0, 0);
      set_acceleration(work, 0, 0, 0);
      set_h(work, kCount, 0);
      // The wait also closes the depth gap. Flyer 4 stands at 3072 + 8 * 128 = 4096 and comes in
      // by 8 for 256 frames, so like the others it starts the spiral at z = 2048, 64 frames after
      // the one before it.
      set_h(work, kCount2, c_mul(static_cast<i32>(i), 64));
      set_sub_step(r, 11);
      break;
    case 11:
      if (ran_down(work, kCount2)) {
        sound_at(r, 416);
        set_h(r, kVelZ, 0);
        set_h(work, kAngle, uh(work, kRandom) & 0xF00);
        // The next step's sub-step 0 is its setup, so the sub-step has to go back with the change
        // of step.
        set_sub_step(r, 0);
        set_b(r, kRecStep, 1);
      } else {
        set_h(r, kVelZ, -8);
        move(r);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_part_entry, 0x801039E0)

// ---- Step 1: the spiral ----------------------------------------------------

namespace {

// Back on the spiral's axis, behind the carrier at the half turn.
void spiral_snap(Ps1Address r, Ps1Address work) {
  set_h(r, kX, 0);
  set_h(r, kY, -1536);
  // The counter has already moved on, so event 160 reads 161 here and the end event 320 reads 321.
  set_h(r, kZ, h(work, kCount) == 161 ? -2048 : 2048);
}

}  // namespace

// The spiral's events fall after the frame's motion, so each snap meets the
// radius at 0.
i32 St17_step_part_spiral(Ps1Address r, Ps1Address work) {
  // Taken before the setup below changes the sub-step, so the setup frame neither turns the angle
  // nor counts.
  const bool counting = sub_step(r) == 1;
  if (!counting && sub_step(r) == 0) {
    set_h(work, kCount, 0);
    set_h(work, kCount2, 0);
    set_h(work, kRadius, 0);
    set_h(work, kRadiusRate, 0);
    set_h(work, kAccZ, 0);
    const i32 rnd = uh(work, kRandom);
    // Turns by 0 to 7 a frame in either direction. A 0 makes the flyer go straight out and back
    // along one line.
    set_h(work, kAngleStep, (rnd & 1) ? (rnd >> 2) & 7 : -((rnd >> 4) & 7));
    set_sub_step(r, 1);
  } else if (counting) {
    set_h(work, kAngle, c_add(h(work, kAngle), h(work, kAngleStep)));
  }
  set_h(r, kVelZ, c_add(h(r, kVelZ), h(work, kAccZ)));
  set_h(r, kZ, c_add(h(r, kZ), h(r, kVelZ)));
  set_h(work, kRadius, c_add(h(work, kRadius), h(work, kRadiusRate)));
  const i32 radius = h(work, kRadius), angle = h(work, kAngle), last_x = h(r, kX);
  // The sine is scaled by 4096: radius 1280 at a sine of 2048 gives x = 640. In the second half
  // the radius is negative, which puts the flyer on the opposite side of the axis.
  set_h(r, kX, c_div(c_mul(radius, rsin(angle)), 4096));
  set_h(r, kY, c_sub(c_div(c_mul(radius, rcos(angle)), 4096), 1536));
  set_h(r, kVelX, h(r, kX) > last_x ? 1 : -1);
  if (counting) {
    const i32 n = tick(work);
    switch (n) {
      // The rate applies from the next frame, so 64 frames of 20 give radius 1280 by event 64, and
      // the same run of -20 closes it by event 160. Meanwhile z speeds up to -32 and slows to
      // rest, covering 4096 units, from 2048 to -2048. The second half mirrors this, so changing
      // one event means changing its partners.
      case 0: set_h(work, kAccZ, -1); set_h(work, kRadiusRate, 20); break;
      case 32: set_h(work, kAccZ, 0); break;
      case 64: set_h(work, kRadiusRate, 0); break;
      case 96: set_h(work, kRadiusRate, -20); break;
      case 128: set_h(work, kAccZ, 1); break;
      case 160: spiral_snap(r, work); break;
      case 192: set_h(work, kAccZ, 0); break;
      case 224: set_h(work, kRadiusRate, 0); break;
      case 256: set_h(work, kRadiusRate, 20); break;
      case 288: set_h(work, kAccZ, -1); break;
      case 320:
        spiral_snap(r, work);
        set_h(work, kAccZ, 0);
        set_h(work, kRadiusRate, 0);
        // Goes on only with one or two flyers left and the regroup mark set. Otherwise sub-step 0
        // starts another spiral, with a new turn rate but from the angle reached.
        if (b(r, kGroupSize) < 3 && b(r, kRegrouped) != 0) set_b(r, kRecStep, 2);
        set_sub_step(r, 0);
        break;
      default: break;
    }
  }
  near_pass(r, work);
  return 0;
}
PC_R4_OVL(st17, St17_step_part_spiral, 0x80103E6C)

// ---- Step 2: the pair weave ------------------------------------------------

i32 St17_step_part_sync(Ps1Address r, Ps1Address work) {
  const Ps1Address c = controller(work);
  // Mirrors the weave: slot 0 goes to -x, the other slot to +x.
  const i32 s = b(r, kSlot) == 0 ? -1 : 1;
  switch (sub_step(r)) {
    case 0:
      clr_uh(work, kFlags, kFiring);
      set_h(work, kCount, 0);
      set_h(work, kCount2, 0);
      set_velocity(r, 0, 0, 0);
      set_sub_step(r, 1);
      break;
    case 1: {
      const i32 n = tick(work);
      switch (n) {
        // Each push is undone by an equal one later, so all three velocities are 0 at frame 64. By
        // then the flyer has moved 768 sideways, 512 towards -y and 1248 in z.
        case 0: set_acceleration(work, s, -1, 2); break;
        case 12: set_h(work, kAccZ, 0); break;
        case 16: set_h(work, kAccX, 0); set_h(work, kAccY, 0); break;
        case 32: set_h(work, kAccY, 1); break;
        case 48: set_h(work, kAccX, -s); set_h(work, kAccY, 0); break;
        case 52: set_h(work, kAccZ, -2); break;
        case 64:
          set_acceleration(work, 0, 0, 0);
          // One decrement for each flyer as it finishes. The wait that follows reads the byte as
          // signed, so a count that falls below 0 also lets it pass.
          set_b(c, kCtlFormation, b(c, kCtlFormation) - 1);
          set_sub_step(r, 2);
          break;
        default: break;
      }
      break;
    }
    case 2:
      // Both partners are through once the controller's count is down.
      if (c_s8(b(c, kCtlFormation)) <= 0) {
        set_h(work, kCount, 0);
        set_sub_step(r, 3);
      }
      break;
    // Splits the pair in height by 256 each: slot 0 from -2048 to -1792, the other to -2304. Eight
    // frames of push, 24 of coasting and eight of braking end at rest.
    case 3: {
      const i32 n = tick(work);
      if (n == 0) set_h(work, kAccY, -s);
      if (n == 8) set_h(work, kAccY, 0);
      if (n == 32) set_h(work, kAccY, s);
      if (n == 40) {
        set_h(work, kAccY, 0);
        set_sub_step(r, 4);
      }
      break;
    }
    case 4:
      set_b(r, kRecStep, 3);
      set_sub_step(r, 0);
      break;
    default: break;
  }
  accelerate_and_move(r, work);
  return 0;
}
PC_R4_OVL(st17, St17_step_part_sync, 0x8010421C)

// ---- Step 3: the velocity moves --------------------------------------------

namespace {

i32 side_of(Ps1Address r) { return h(r, kX) < 0 ? 1 : -1; }

// Across to the other side of the carrier, a little higher or lower.
void store_snap_point(Ps1Address r, Ps1Address work) {
  // From the left the target is x = 768 and 512 less in y, from the right x = -768 and 512 more.
  // For a full pair, (-768, -1792) leads to (768, -2304), which is the partner's place, so the two
  // trade positions.
  const bool left = h(r, kX) < 0;
  set_h(work, kSnapPoint, left ? 768 : -768);
  set_h(work, kSnapPoint + 2, left ? c_sub(h(r, kY), 512) : c_add(h(r, kY), 512));
  set_h(work, kSnapPoint + 4, h(r, kZ));
}
void firing(Ps1Address work, bool on) {
  if (on)
    or_uh(work, kFlags, kFiring);
  else
    clr_uh(work, kFlags, kFiring);
}
// Read after the flyer has crossed the middle, so the push points back and brakes the swing.
i32 swing_back(Ps1Address r) { return h(r, kX) <= 0 ? 4 : -4; }

}  // namespace

// The two scripts share their sideways swing and differ in the run-in.
i32 St17_run_part_velocity_script_0(Ps1Address r, Ps1Address work) {
  // Worked out anew each frame, so its sign flips once the flyer crosses x = 0. The later y pushes
  // depend on that flip.
  const i32 sx = side_of(r);
  switch (tick(work)) {
    case 0: set_acceleration(work, 0, 0, -4); break;
    case 21: set_h(work, kAccZ, 0); break;
    case 48: firing(work, true); set_h(work, kAccZ, 4); break;
    // From x = -768, 16 frames of push and 8 of coasting reach 288. The braking from frame 73
    // covers another 480 and stops the flyer at 768, the x of its snap point.
    case 49: set_h(work, kAccX, 4 * sx); break;
    case 65: set_h(work, kAccX, 0); break;
    case 73: set_h(work, kAccX, swing_back(r)); break;
    case 89: set_h(work, kAccX, 0); break;
    case 90: firing(work, false); set_h(work, kAccZ, 0); set_h(work, kAccY, sx); break;
    case 106: set_h(work, kAccY, 0); break;
    // Brakes the z motion: 21 frames of -4 cancel the velocity of 84 left by the run-in, and the
    // whole script ends at the z it started from.
    case 117: set_h(work, kAccZ, -4); break;
    case 122: set_h(work, kAccY, -sx); break;
    case 138: return 1;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_run_part_velocity_script_0, 0x80104BBC)

i32 St17_run_part_velocity_script_1(Ps1Address r, Ps1Address work) {
  const i32 sx = side_of(r);
  switch (tick(work)) {
    case 0: set_acceleration(work, 0, 0, -3); break;
    case 32: set_h(work, kAccZ, 0); break;
    // 64 frames of 3 turn the velocity from -96 to 96, which the 32 frames from 106 bring back to
    // 0. A changed time or strength has to keep this balance, or the flyer goes on drifting after
    // the script.
    case 37: firing(work, true); set_h(work, kAccZ, 3); break;
    case 49: set_h(work, kAccX, 4 * sx); break;
    case 65: set_h(work, kAccX, 0); break;
    case 73: set_h(work, kAccX, swing_back(r)); break;
    case 89: set_h(work, kAccX, 0); break;
    case 90: set_h(work, kAccY, sx); break;
    case 101: firing(work, false); set_h(work, kAccZ, 0); break;
    case 106: set_h(work, kAccY, 0); set_h(work, kAccZ, -3); break;
    case 122: set_h(work, kAccY, -sx); break;
    case 138: return 1;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_run_part_velocity_script_1, 0x80104D78)

i32 St17_step_part_velocity_moves(Ps1Address r, Ps1Address work) {
  const auto script = [&] {
    return h(work, kScript) == 0 ? St17_run_part_velocity_script_0(r, work) : St17_run_part_velocity_script_1(r, work);
  };
  const auto end_script = [&] {
    // The accelerations are zeroed before the common move below, and the snap then puts the flyer
    // on the point stored when the script began.
    or_uh(work, kFlags, kSnapNow);
    set_acceleration(work, 0, 0, 0);
    set_h(work, kCount, 0);
    set_sub_step(r, 2);
  };
  switch (sub_step(r)) {
    case 0:
      set_acceleration(work, 0, 0, 0);
      set_h(work, kCount, 0);
      store_snap_point(r, work);
      set_h(work, kScript, uh(work, kRandom) & 1);
      set_sub_step(r, 1);
      // The script also runs on the setup frame, so its event 0 takes effect without a lost frame.
      if (script() == 1) end_script();
      break;
    case 1:
      if (script() == 1) end_script();
      break;
    case 2: {
      // Recomputed each frame on purpose of the later events: by frame 48 the flyer has crossed
      // the middle, so the same expression that pushed it across now slows it down.
      const i32 sx = side_of(r);
      switch (tick(work)) {
        // The snap point is taken before this frame's move, from the place where the script's own
        // snap left the flyer.
        case 0: set_h(work, kAccX, sx); set_h(work, kAccY, 0); store_snap_point(r, work); break;
        case 8: firing(work, true); break;
        case 32: set_h(work, kAccX, 0); set_h(work, kAccY, -sx); break;
        case 48: set_h(work, kAccY, 0); set_h(work, kAccX, sx); break;
        case 64: set_h(work, kAccY, -sx); break;
        case 72: firing(work, false); break;
        case 80:
          set_acceleration(work, 0, 0, 0);
          or_uh(work, kFlags, kSnapNow);
          set_h(work, kCount, 0);
          // Goes back to a newly drawn script. Nothing in this step leaves it; the flyer repeats
          // script and swing until its life runs out.
          set_sub_step(r, 0);
          break;
        default: break;
      }
      break;
    }
    default: break;
  }
  accelerate_and_move(r, work);
  if (has(work, kSnapNow)) {
    // Follows the move, so the stored point has the last word on the position.
    for (u32 a = 0; a < 3; ++a) set_h(r, kX + 2 * a, h(work, kSnapPoint + 2 * a));
    clr_uh(work, kFlags, kSnapNow);
  }
  near_pass(r, work);
  return 0;
}
PC_R4_OVL(st17, St17_step_part_velocity_moves, 0x80104498)

// ---- State 1: the crash ----------------------------------------------------

namespace {

// The crash moves by (+0x48, +0x46, +0x44) along the heading.
void crash_move(Ps1Address r, bool fall) {
  func_8002FEA4(r, h(r, kVelZ), fall ? h(r, kVelY) : 0, h(r, kVelX));
}
void fall_set_up(Ps1Address r, Ps1Address work) {
  // This flag is what sends the clip choice to clip 2 on the next frame.
  or_uh(work, kFlags, kCrashing);
  set_h(r, kVelZ, -512);
  set_h(r, kVelX, 0);
  set_h(r, kVelY, 128);
  set_b(r, kRecStep, 2);
}

}  // namespace

i32 St17_step_model_actor_flight(Ps1Address r, Ps1Address work) {
  switch (b(r, kRecStep)) {
    case 0:
      stg::foe::burst_at(r + kX, 0x41);
      set_h(work, kCount, 0);
      // Below this depth the flyer first sweeps outwards, away from x = 0, and falls only after
      // leaving the middle or reaching z = 1024. Farther back it falls at once.
      if (h(r, kZ) < 1024) {
        set_b(r, kRecStep, 1);
        set_h(r, kVelY, 0);
        set_h(r, kVelZ, -128);
        set_h(r, kVelX, h(r, kX) < 0 ? -256 : 256);
      } else {
        fall_set_up(r, work);
      }
      break;
    case 1:
      crash_move(r, false);
      // Either limit ends the sweep, with a second burst where the fall begins.
      if (std::abs(h(r, kX)) > 1536 || h(r, kZ) >= 1024) {
        stg::foe::burst_at(r + kX, 0x41);
        fall_set_up(r, work);
      }
      break;
    case 2:
      // Adds before moving, so the first fall frame uses 132. The counter was zeroed in step 0 and
      // the sweep leaves it alone, so the faster forward speed comes on the 60th frame of the
      // fall.
      set_h(r, kVelY, h(r, kVelY) + 4);
      if (tick(work) + 1 == 60) set_h(r, kVelZ, -1024);
      crash_move(r, true);
      // Smaller y is higher, so this is met near y = 0. The phase flag then moves the record to
      // mode 2, where it reports itself gone and is released.
      if (h(r, kY) >= -127) or_uh(work, kFlags, kPhaseDone);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_model_actor_flight, 0x801037B4)

}  // namespace st17
