// Stage overlay 0x0B: the lake's flier (kind 0x32): it holds its height over
// the water inside the lake's box (and climbs out of sight beyond it), runs
// straight, turns toward the player and sways, leans and sprays while it sees
// him, and when shot down falls with smoke and bursts into the lake.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/objects/pickups.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
namespace {
using namespace stg::foe;

constexpr Ps1Address kFlierModes = 0x8011B43C, kFlierStates = 0x8011B448;
constexpr Ps1Address kFlierProbe = 0x8011B454, kSwayTable = 0x8011B460;
constexpr Ps1Address kJointSlot1 = 0x1F800128;  // lean, then roll two words on

// Flier fields (record offsets, the family area from +0x308).
constexpr u32 kFx = 0x30C, kFlags = 0x31C, kRandom = 0x31E, kTimer = 0x320, kFrames = 0x324, kVolume = 0x326,
              kClimb = 0x328, kSink = 0x32A, kFallSpeed = 0x32C, kRunBudget = 0x32E, kCruise = 0x330,
              kSway = 0x332, kMoveResult = 0x334, kOnGround = 0x338, kGroundFound = 0x33C, kHit = 0x340,
              kProbe = 0x348;
constexpr u16 kDone = 0x1, kDamage = 0x2, kStruck = 0x4, kTurnDown = 0x8, kTurnUp = 0x10, kSpotted = 0x20,
              kLeant = 0x40, kBeaten = 0x80, kFalling = 0x100, kNearSound = 0x200;
constexpr i32 kSoundNear = 336, kSoundSplash = 333;
// Heights grow downward, so a smaller y is higher: climbing subtracts from y and falling adds to
// it.
constexpr i32 kOutOfSight = -2000;

u16 fl(Ps1Address r) { return uh(r, kFlags); }
void set_fl(Ps1Address r, u32 v) { ps1_w16(r + kFlags, c_u16(v)); }
void or_fl(Ps1Address r, u32 bits) { set_fl(r, fl(r) | bits); }
void clr_fl(Ps1Address r, u32 bits) { set_fl(r, fl(r) & ~bits); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void advance(Ps1Address r, i32 speed) { func_8002FEA4(r, speed, 0, 0); }
i16 lean(Ps1Address r) { return h(r, 0x54); }
i16 roll(Ps1Address r) { return h(r, 0x58); }
// Every table function takes the record and its family area at +0x308, so a function put in either
// table must keep this two-argument form.
void call2(Ps1Address table, u32 index, Ps1Address r, Ps1Address fam, const char* what) {
  game_table_fn<i32(Ps1Address, Ps1Address)>(table, index, what)(r, fam);
}
// The mask clears the done bit and both turn bits. Setting done again makes the state step return
// the flier to its straight run, and with the turn bits gone the roll can level out.
void finish_turn(Ps1Address r) { set_fl(r, (fl(r) & 0xFFE6) | kDone); }
// The burst the fall throws off, scattered 0-63 on each axis from the flier,
// on the ground and in the water alike.
void fall_burst(Ps1Address r) {
  const Ps1Address point = kGameLocalsAddr + 0x920;
  for (u32 a = 0; a < 3; ++a) set_h(point, 2 * a, c_add(h(r, 0x14 + 2 * a), psyq_rand() & 63));
  burst_at(point, 0x42);
}
// Without a free effect slot the puff is skipped, and its random number is not drawn either.
void smoke(Ps1Address r) {
  const Ps1Address fx = func_80031618();
  if (fx == 0) return;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 1;
  e.kind = 0x0B;
  e.subtype = 3;
  ps1_w32(fx + 0x0C, 0x8140000);
  std::memcpy(e.pos_a, ps1_to_host(r + 0x14), 6);
  ps1_w8(fx + 9, c_u8(psyq_rand() & 15));
}

}  // namespace

// Runs one frame: the mode function, then the clip and pose, then the ground and movement checks.
// Those results are stored after the mode has run, so the states read the values of the frame
// before.
i32 St0b_step_ground_probe_actor_dispatch(Ps1Address r) {
  const Ps1Address fam = r + 0x308;
  stg::save_previous_pose(r);
  // Saved before the mode runs, so that a new clip shows up as a difference afterwards. The mode
  // code can also write 0xFF here, which differs from its clips 0 to 3 and so starts the current
  // clip afresh.
  set_b(r, 0xAD, clip(r));
  // Put back each frame ahead of the mode, so the 0x7FFF written by a damaging hit lasts for that
  // frame only.
  ps1_w16(r + 0x15E, 0x4210);
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  call2(kFlierModes, b(r, kRecMode), r, fam, "lake flier mode table");
  const bool changed = clip(r) != b(r, 0xAD);
  if ((fl(r) & kBeaten) || clip(r) == 1) {
    if (changed)
      func_800322A8(r, clip(r), 0);
    else
      func_80032488(r);
  } else {
    if (changed)
      Actor_anim_select_no_yaw_pose(r, clip(r), 0);
    else
      Actor_anim_step_pose(r);
    ps1_store<i16>(kJointSlot1, lean(r));
    // Lean wins over roll: the roll reaches the joint only while the lean is exactly 0.
    ps1_store<i16>(kJointSlot1 + 4, c_s16(lean(r) == 0 ? roll(r) : 0));
    Actor_pose_build_yaw(r);
  }
  const i32 ground = func_80048E6C(r);
  set_w(r, kOnGround, 0);
  const u32 res = func_8004B414(r);
  set_w(r, kMoveResult, res);
  if (!(res & 0x1000) && h(r, 0x16) == ground) set_w(r, kOnGround, 1);
  set_w(r, kGroundFound, ground != -1 ? 1 : 0);
  func_800341BC(r + 0x180, 192, 0, 0x8000, b(r, 1), r + kHit, c_add(h(r, kVolume), 0x5880000), 0x800000,
                fl(r) & kBeaten);
  // Cleared after its address has been passed on, so whatever the damage step finds next frame was
  // written in between.
  set_w(r, kHit, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_ground_probe_actor_dispatch, 0x8010CEE0)

i32 St0b_init_ground_probe_actor(Ps1Address r, Ps1Address) {
  const u8 p0 = b(r, 0x0C), p1 = b(r, 0x0D), p2 = b(r, 0x0E);
  const Ps1Address kind = kind_param_row(kKindParamTable20, b(r, 2), 0);
  set_w(r, kFx, 0);
  set_fl(r, kDamage);
  set_h(r, kTimer, 0);
  set_h(r, kFrames, 0);
  set_h(r, kVolume, ps1_r8(kind + 10));
  set_h(r, kClimb, 8);
  set_h(r, kSink, 8);
  set_h(r, kFallSpeed, 0);
  // A p1 of 2 gives a budget of 1024. The straight run takes 48 a frame, so it drops below zero on
  // the 22nd frame and the turn begins. The field is read as signed, which leaves room for p1 up
  // to 63.
  set_h(r, kRunBudget, p0 == 1 ? (p1 & 0x7F) * 512 : 0);
  // A p2 of 0 cruises at -1700 and a p2 of 3 at -1100, so larger values fly lower.
  set_h(r, kCruise, c_sub(c_mul(p2, 200), 1700));
  set_h(r, kSway, -1);
  for (u32 off : {kMoveResult, kOnGround, kGroundFound, kHit, kHit + 4}) set_w(r, off, 0);
  Chase_init(r + kProbe, 11, 0);
  or_b(r, 0, 2);
  func_8002F9C4(r, 0);
  set_h(r, 0x64, 0);
  set_b(r, 0xAC, 0);
  set_b(r, 0xAD, 0xFF);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0x4210;
  const i32 life = c_mul(ps1_r8(kind + 11), 16);
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_w(r, 0x78, kFlierProbe);
  set_b(r, kRecMode, 1);
  enter(r, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_ground_probe_actor, 0x8010D118)

i32 St0b_apply_pending_damage(Ps1Address r, Ps1Address) {
  const u32 hit = w(r, kHit);
  if ((hit & 0xFFFFFF) == 0) {
    clr_fl(r, kStruck);
    return 0;
  }
  if (hit & 0x18000000) {
    set_h(r, 0xB2, h(r, 0x6E));
    set_h(r, 0x6E, c_sub(h(r, 0x6E), static_cast<i32>(hit & 0xFFFF)));
    // Keeps the high flags plus struck and leant, and drops the damage flag, so later hits no
    // longer count. Done is set so that the state step moves on to the fall this same frame.
    if (h(r, 0x6E) <= 0) set_fl(r, (fl(r) & 0xFF00) | (fl(r) & (kStruck | kLeant)) | kBeaten | kDone);
    sound(r, kSoundEnemyHit);
    ps1_w16(r + 0x15E, 0x7FFF);
  } else {
    sound(r, kSoundEnemyNoDamage);
  }
  or_fl(r, kStruck);
  return 0;
}
PC_R4_OVL(st0b, St0b_apply_pending_damage, 0x8010D494)

i32 St0b_ramp_f54_and_spawn_effect_pairs(Ps1Address r, Ps1Address) {
  const bool hit_clip = clip(r) == 1;
  if (hit_clip || !(fl(r) & kSpotted)) {
    set_h(r, kFrames, 0);
    clr_fl(r, hit_clip ? kLeant | kSpotted : kLeant);
    if (lean(r) > 0) set_h(r, 0x54, std::max(lean(r) - 32, 0));
  } else if (!(fl(r) & kLeant)) {
    set_h(r, 0x54, std::min(lean(r) + 32, 512));
    if (lean(r) >= 512) or_fl(r, kLeant);
  } else {
    if ((uh(r, kFrames) & 3) == 0) Stg_spawn_effect_pair_below(r);
    set_h(r, kFrames, h(r, kFrames) + 1);
  }
  const u32 d = player_dist(r);
  // Two limits keep the sound from repeating at the edge: it plays once inside 0x90000 (768
  // squared) and is armed again only beyond 0x240000 (1536 squared).
  if (d <= 0x8FFFF) {
    if (!(fl(r) & kNearSound)) {
      or_fl(r, kNearSound);
      sound(r, kSoundNear);
    }
  } else if (d > 0x240000) {
    clr_fl(r, kNearSound);
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_ramp_f54_and_spawn_effect_pairs, 0x8010D558)

i32 St0b_step_turn_lean_sway(Ps1Address r, Ps1Address) {
  if (fl(r) & kTurnUp) {
    set_yaw(r, yaw(r) + 32);
    if (roll(r) >= -127) set_h(r, 0x58, roll(r) - 8);
    set_h(r, kSway, -1);
  } else if (fl(r) & kTurnDown) {
    set_yaw(r, yaw(r) - 32);
    if (roll(r) < 128) set_h(r, 0x58, roll(r) + 8);
    set_h(r, kSway, -1);
  } else if (h(r, kSway) < 0) {
    if (roll(r) > 0) set_h(r, 0x58, std::max(roll(r) - 8, 0));
    if (roll(r) < 0) set_h(r, 0x58, std::min(roll(r) + 8, 0));
    if (roll(r) == 0) set_h(r, kSway, (uh(r, kRandom) >> 4) & 3);
  } else {
    const i32 i = h(r, kSway);
    set_h(r, 0x58, ps1_load<i16>(kSwayTable + 2 * static_cast<u32>(i % 36)));
    // The mask wraps 0x7FFF to 0, because a negative index would mean levelling.
    set_h(r, kSway, (i + 1) & 0x7FFF);
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_turn_lean_sway, 0x8010D8D0)

i32 St0b_step_vertical_toward_limit(Ps1Address r, Ps1Address) {
  const i32 x = h(r, 0x14), z = h(r, 0x18);
  // Inside the box x runs from -6655 to 15871 and z from -12287 to 9215.
  const bool outside = std::abs(x - 4608) > 11263 || z < -12287 || z > 9215;
  const i32 target = outside ? kOutOfSight : h(r, kCruise), y = h(r, 0x16);
  if (target < y) {
    set_h(r, kClimb, std::min(h(r, kClimb) + 8, 32));
    set_h(r, kSink, 8);
    put_on_ground(r, std::max(target, y - h(r, kClimb)));
  } else if (target > y) {
    set_h(r, kSink, std::min(h(r, kSink) + 8, 32));
    set_h(r, kClimb, 8);
    put_on_ground(r, std::min(target, y + h(r, kSink)));
  } else {
    set_h(r, kClimb, 8);
    set_h(r, kSink, 8);
    put_on_ground(r, y);
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_vertical_toward_limit, 0x8010DA20)

i32 St0b_step_flagged_substates(Ps1Address r, Ps1Address fam) {
  if (fl(r) & kDamage) St0b_apply_pending_damage(r, fam);
  if (!(fl(r) & kBeaten)) {
    St0b_ramp_f54_and_spawn_effect_pairs(r, fam);
    St0b_step_turn_lean_sway(r, fam);
    St0b_step_vertical_toward_limit(r, fam);
  }
  switch (clip(r)) {
    case 0:
      if (fl(r) & kStruck) set_b(r, 0xAC, 1);
      if (fl(r) & kFalling) set_b(r, 0xAC, 2);
      break;
    case 1:
      if (clip_ended(r)) {
        if (fl(r) & kStruck)
          set_b(r, 0xAD, 0xFF);  // the hit clip again
        else
          set_b(r, 0xAC, 0);
      }
      // Tested last so that the fall overrides both a repeated hit clip and the return to clip 0.
      if (fl(r) & kFalling) set_b(r, 0xAC, 2);
      break;
    case 2:
      if (clip_ended(r)) set_b(r, 0xAC, 3);
      break;
    default:
      break;
  }
  call2(kFlierStates, state(r), r, fam, "lake flier state table");
  if (!(fl(r) & kDone)) return 0;
  const bool down = (fl(r) & kBeaten) != 0;
  switch (state(r)) {
    case 0:
      set_b(r, kRecState, down ? 2 : 1);
      break;
    case 1:
      set_b(r, kRecState, down ? 2 : 0);
      break;
    case 2:
      set_b(r, kRecMode, 2);
      break;
    default:
      break;
  }
  // Each state does its set-up in step 0, so the step must be back at 0 before the next state
  // runs.
  set_step(r, 0);
  clr_fl(r, kDone);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_flagged_substates, 0x8010D288)

i32 St0b_defer_record_3C0_free_E34C(Ps1Address r, Ps1Address) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_defer_record_3C0_free_E34C, 0x8010E34C)

i32 St0b_step_lake_advance_and_turn_flags(Ps1Address r, Ps1Address) {
  if (step(r) == 0) {
    // Gives 90 to 129 frames. The count runs on below zero, and a flier with p0 of 2 may turn only
    // from then on.
    set_h(r, kTimer, static_cast<i32>(uh(r, kRandom) % 40u) + 90);
    set_step(r, 1);
  }
  const bool spotted = func_8003648C(r + kProbe, r) != 0;
  advance(r, 768);
  if (h(r, kRunBudget) >= 0) set_h(r, kRunBudget, h(r, kRunBudget) - 48);
  if (spotted)
    or_fl(r, kSpotted);
  else
    clr_fl(r, kSpotted);
  const u8 p0 = b(r, 0x0C);
  // A nonzero byte 0x0F, which the encounter sets on fliers 4 to 7 near the end of the waves,
  // stops further turns toward the player, so the flier keeps going straight.
  if (p0 == 2 && !spotted && h(r, kTimer) < 0 && b(r, 0x0F) == 0) {
    const i32 turn = func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 2048);
    or_fl(r, turn > 0 ? kTurnUp | kDone : kTurnDown | kDone);
  }
  // The mask also drops the spotted flag, which the turning state never refreshes, so the lean
  // eases off during the turn.
  if (p0 == 1 && h(r, kRunBudget) < 0) set_fl(r, (fl(r) & 0xFFD6) | kTurnDown | kDone);
  set_h(r, kTimer, h(r, kTimer) - 1);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_advance_and_turn_flags, 0x8010DC28)

i32 St0b_step_timed_contact_advance(Ps1Address r, Ps1Address) {
  const u8 p0 = b(r, 0x0C);
  if (step(r) == 0) {
    set_h(r, kTimer, p0 == 1 ? 64 : (uh(r, kRandom) & 31) | 64);
    set_step(r, 1);
  }
  advance(r, 288);
  if (p0 == 1 || b(r, 0x0F) == 1) {
    Chase_reset(r + kProbe);
    if (h(r, kTimer) == 0) {
      // With p0 now 0 neither turn condition can hold again, so the flier runs straight until it
      // is beaten or freed.
      set_b(r, 0x0C, 0);
      finish_turn(r);
    }
  } else if (p0 == 2) {
    func_8003648C(r + kProbe, r);
    if (Stg_actor_faces_player(r) != 0 || h(r, kTimer) == 0) finish_turn(r);
  }
  set_h(r, kTimer, h(r, kTimer) - 1);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_timed_contact_advance, 0x8010DDD8)

i32 Stg_step_lake_actor_descent_burst(Ps1Address r, Ps1Address) {
  const u8 s = step(r);
  switch (s) {
    case 0:
      burst_at(r + 0x14, 0x41);
      sound(r, kSoundEnemyDefeat);
      set_h(r, kTimer, 120);
      set_h(r, kFallSpeed, 8);
      or_fl(r, kFalling);
      set_h(r, kFrames, 0);
      set_step(r, 1);
      break;
    case 1: {
      const i32 n = h(r, kFrames);
      if (n == 10) set_h(r, kFallSpeed, 8);
      if (n == 30) set_h(r, kFallSpeed, 12);
      if (n == 50) set_h(r, kFallSpeed, 16);
      // The forward drift stops after 60 frames, while the drop goes on at 16 a frame.
      if (n < 60) advance(r, 256);
      put_on_ground(r, c_add(h(r, 0x16), h(r, kFallSpeed)));
      set_h(r, kFrames, n + 1);
      if (w(r, kOnGround) != 0 || (w(r, kMoveResult) & 0x1000)) {
        set_h(r, kTimer, 0);
        set_step(r, 2);
      }
      break;
    }
    case 2: {
      const i32 n = h(r, kTimer);
      if (w(r, kOnGround) != 0) {
        // On the ground this bursts at counts 0 and 4; in the water there is one burst and one
        // splash, at count 0.
        if ((n & 3) == 0) {
          fall_burst(r);
          sound(r, kSoundEnemyDefeat);
        }
      } else if (n == 0) {
        fall_burst(r);
        const Ps1Address e = func_80031618();
        if (e != 0) {
          ps1_w8(e, 5);
          ps1_w8(e + 2, 0x10);
          ps1_w8(e + 3, 5);
          set_h(e, 0x38, h(r, 0x14));
          // The splash takes the flier's x and z but sits at height 0, however deep the flier has
          // sunk.
          set_h(e, 0x3A, 0);
          set_h(e, 0x3C, h(r, 0x18));
        }
        sound(r, kSoundSplash);
      }
      if (n == 2) clr_b(r, 0, 2);
      if (n == 7) set_step(r, 3);
      set_h(r, kTimer, n + 1);
      break;
    }
    case 3:
      or_fl(r, kDone);
      break;
    default:
      break;
  }
  // Uses the step read at the start, so the frame that hits the ground or water still leaves
  // smoke.
  if (s <= 1) smoke(r);
  return 0;
}
PC_R4_OVL(st0b, Stg_step_lake_actor_descent_burst, 0x8010DEF4)

}  // namespace st0b
