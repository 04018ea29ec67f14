/*
 * Runs a patrolling foe, and its ghost form of subtype 2, through nested rows of one routine
 * table: mode, then state, then the step inside the state. The per-frame step first settles
 * damage, or else lets sight and distance choose the state, then calls the state's routine,
 * follows the ground and queues the body and strike spheres. Steps share the timer, target yaw and
 * flag byte in the record, so each one must leave them ready for the next. The ghost also fades
 * through three colour counters, and its drawing bit is dropped when they run out.
 */
#include "game/stage/enemies/ruin_patrol.h"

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

constexpr u32 kLegEnd = 0x0D, kLookSide = 0x0E, kLegMark = 0x0F, kRed = 0x64, kGreen = 0x65, kBlue = 0x66;
constexpr u32 kShown = 0x67, kBodyValue = 0x73, kMapResult = 0xC4, kAttackValue = 0xC8, kFlags = 0xCA;
// The random number is drawn once a frame, so every choice made in that frame sees the same value.
constexpr u32 kChaseCount = 0xCB, kMemory = 0x1D8, kRand = 0x1DA, kHitCount = 0x1DC, kHitWindow = 0x1DD;
constexpr u32 kTimeOut = 0x1DE, kNearPos = 0x348, kHit = 0x350, kHitSource = 0x358, kStrikeHit = 0x360;
// The target yaw has two uses: the goal of a half turn, and the starting yaw of a quarter turn.
constexpr u32 kProbe = 0x368, kLegPos = 0x378, kTarget = 0x380, kTurnLimit = 0x382, kLegCount = 0x384;
// The hold counts frames during which a ghost's fade waits.
constexpr u32 kTimer = 0x385, kCoolDown = 0x386, kHold = 0x387, kLimbScale = 0x395;

// Entries of the PatrolRoutineTable.
constexpr u32 kStates = 4, kPatrolSteps = 13, kApproachSteps = 20, kHopSteps = 32, kWithdrawSteps = 35;

bool ghost(Ps1Address r) { return b(r, kRecSubtype) == 2; }
u8 pflags(Ps1Address r) { return b(r, kFlags); }
void set_pf(Ps1Address r, u32 bits) { or_b(r, kFlags, bits); }
void clear_pf(Ps1Address r, u32 bits) { clr_b(r, kFlags, bits); }
u8 param(Ps1Address r, u32 byte) { return ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + byte); }
void clip(Ps1Address r, i32 n) { func_800322A8(r, n, 0); }
void speed(Ps1Address r, i32 v) { set_h(r, 0x44, v); }
void forward(Ps1Address r) { func_8002FEA4(r, h(r, 0x44), 0, 0); }
bool wall(Ps1Address r) { return w(r, kMapResult) & 0xF00; }
u16& colour(Ps1Address r) { return ps1_rec<ActorRecord>(r).colour; }
bool facing(Ps1Address r) { return faces_player(r, 1024, 1024); }
bool rand_even(Ps1Address r) { return (h(r, kRand) & 1) == 0; }
// Leg counter 0 with the step timer at `t` (one halfword store).
void leg(Ps1Address r, i32 t) {
  set_b(r, kLegCount, 0);
  set_b(r, kTimer, t);
}
// A half turn's clip: 13 toward the greater number, 14 toward the smaller.
void half_turn(Ps1Address r) {
  // The goal is wrapped first and then compared as a plain number: yaw 1000 gives 3048 and clip
  // 13, yaw 3000 gives 952 and clip 14.
  const i32 target = c_angle(c_add(yaw(r), 2048));
  set_h(r, kTarget, target);
  clip(r, target > yaw(r) ? 13 : 14);
}
// 16 in each channel packs to 0x4210, the plain colour set at the start of a frame.
void neutral(Ps1Address r) {
  set_b(r, kRed, 16);
  set_b(r, kGreen, 16);
  set_b(r, kBlue, 16);
}
void invisible(Ps1Address r) {
  set_b(r, kBlue, 0);
  // Bit 15 together with blue 0 is the pair the frame code tests before it drops the drawing bit.
  colour(r) = 0x8000;
  set_b(r, kRed, 0);
  set_b(r, kGreen, 0);
}
u16 compose(Ps1Address r) {
  // Five bits each: red lowest, then green, then blue. 16, 16, 16 gives 0x4210.
  return c_u16((b(r, kGreen) & 31) << 5 | (b(r, kRed) & 31) | (b(r, kBlue) & 31) << 10);
}

// Red and green go first, then blue. From 16 they lose 4 a call and reach 0 on the fourth; the
// fifth takes red below 0, which sets bit 15 and starts blue down by 1 a call, reaching 0 on the
// twentieth. The colour is packed before the counters change, so it shows the step before.
void fade_out(Ps1Address r) {
  colour(r) = compose(r);
  // The signed byte is needed: 0 less 4 is stored as 252 and has to read as -4.
  const i8 red = c_s8(b(r, kRed) - 4);
  set_b(r, kRed, red);
  if (red < 0) {
    colour(r) = c_u16(colour(r) | 0x8000);
    set_b(r, kRed, 0);
    set_b(r, kGreen, 0);
    if (b(r, kBlue) != 0) set_b(r, kBlue, b(r, kBlue) - 1);
  } else {
    set_b(r, kGreen, b(r, kGreen) - 4);
  }
}

// The fade-out in reverse. From 0, blue climbs by 1 with bit 15 set; the sixteenth call reaches
// 16, clears the bit and starts red and green up by 4.
void fade_in(Ps1Address r) {
  u16 c = c_u16(compose(r) | 0x8000);
  set_b(r, kBlue, b(r, kBlue) + 1);
  if (b(r, kBlue) > 15) {
    set_b(r, kBlue, 16);
    c = c_u16(c & 0x7FFF);
    // Tests for exactly 16, so red has to stay a multiple of 4 or it would step past the stop.
    if (b(r, kRed) != 16) {
      set_b(r, kRed, b(r, kRed) + 4);
      set_b(r, kGreen, b(r, kGreen) + 4);
    }
  }
  colour(r) = c;
}

// Toward the target yaw by `by` a frame (down when it is the smaller
// number); true on it. Turns that the look makes go by the look side.
bool turn_to_target(Ps1Address r, i32 by) { return turn_toward(r, h(r, kTarget), by); }
bool quarter_turn(Ps1Address r, i32 by) {
  const bool up = b(r, kLookSide) == 1;
  // The target must hold the yaw from before the turn, or the goal would move along with it. The
  // step has to divide 1024, as the end is an exact match: 64 takes 16 steps, and the call after
  // them reports true.
  const i32 goal = c_angle(c_add(h(r, kTarget), up ? 1024 : -1024));
  if (yaw(r) == goal) return true;
  set_yaw(r, c_add(yaw(r), up ? by : -by));
  return false;
}

void timed_chase(Ps1Address r) {
  // The step routine comes here again on each frame of the chase, so the count is zeroed only when
  // the flag was clear; a plain reset would hold it at 0.
  if (!(pflags(r) & kPatrolTimedChase)) {
    set_pf(r, kPatrolTimedChase);
    set_b(r, kChaseCount, 0);
  }
  enter(r, 0, 6);
}

void attack(Ps1Address r) {
  if (ghost(r)) {
    // The ghost enters at step 5 with its colours at 0 to fade in first, and joins the solid
    // form's step 0 afterwards.
    enter(r, 3, 5);
    set_b(r, kRed, 0);
    set_b(r, kGreen, 0);
    set_b(r, kBlue, 0);
  } else {
    enter(r, 3, 0);
  }
  set_h(r, kTurnLimit, 128);
}

void hop_away(Ps1Address r) {
  enter(r, 5, 0);
  clip(r, 6);
  // Keeps the hop from being taken for a landing while the feet are still near the ground; the
  // airborne step clears it at the top.
  set_pf(r, kPatrolRising);
}

}  // namespace

i32 Stg_actor_variant_run(Ps1Address r, const Patrol& p) {
  save_previous_pose(r);
  // Reset every frame, so a hit flash lasts only as long as hits keep setting it.
  colour(r) = 0x4210;
  set_h(r, kRand, psyq_rand());
  // Taken before the mode call, so the frame that runs set-up in mode 0 leaves out the ghost's
  // sound and drawing handling.
  const bool g = ghost(r) && b(r, kRecMode) != 0;
  if (g) or_b(r, 0, 2);
  call({p.table, p.mode_form}, b(r, kRecMode), r, "ruin patrol mode table");
  if (g) {
    // MENDED: the appear sound plays once as red rises above 0, as the shown
    // flag is for; queued every frame red is above 0 it would restart each frame.
    if (b(r, kShown) && b(r, kRed) == 0) {
      func_8001A050(kSoundGhostVanishes, r + 0x14);
      set_b(r, kShown, 0);
    } else if (!b(r, kShown) && c_s8(b(r, kRed)) > 0) {
      func_8001A050(kSoundGhostAppears, r + 0x14);
      set_b(r, kShown, 1);
    }
    if ((colour(r) & 0x8000) && b(r, kBlue) == 0) clr_b(r, 0, 2);
  }
  if (ghost(r) && (w(r, kHit) & 0xFFFFFF)) colour(r) = 0x7FFF;
  // The mode routine has used this word by now; left in place, the same damage would be taken
  // again next frame.
  set_w(r, kHit, 0);
  return 0;
}

i32 Stg_actor_variant_init(Ps1Address r, const Patrol& p) {
  Actor_reset_13_joint_scales(r);
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  // The kind byte is swapped just for the binding call and put back after it. The restore has to
  // come before the parameter reads below, which pick their row by this byte.
  if (p.bind_kind) set_b(r, 2, p.bind_kind);
  func_8002F9C4(r, 0);
  if (p.bind_kind) set_b(r, 2, p.kind);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = p.scale;
  a.colour = 0;
  set_w(r, 0x78, p.table - 12);
  // Four bytes: the three colour counters and the shown mark.
  std::memset(ps1_to_host(r + kRed), 0, 4);
  std::memset(ps1_to_host(r + 0x70), 0, 8);
  set_b(r, kCoolDown, 0);
  set_b(r, kFlags, 0);
  set_h(r, kMemory, 0);
  set_b(r, kHitCount, 0);
  set_b(r, kHitWindow, 30);
  set_b(r, kBodyValue, param(r, 10));
  ps1_w16(r + kAttackValue, param(r, 11));
  Chase_init(r + kProbe, 5, -96);
  set_b(r, kRecMode, 1);
  const i32 life = param(r, 8) * 16;
  // Three copies: current life, full life, and the life before the latest hit.
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  // Subtype 0 starts walking at once; the others stand in mode 3 until something moves them to
  // mode 1.
  if (b(r, kRecSubtype) == 0) {
    set_b(r, kLegMark, 0);
    speed(r, p.walk_speed);
    enter(r, 0, 0);
    set_b(r, 0xAC, 1);
  } else {
    set_b(r, kRecMode, 3);
    speed(r, p.run_speed);
    set_b(r, 0xAC, 0);
  }
  a.colour = 0x4210;
  set_h(r, 0x4E, p.gravity);
  leg(r, 120);
  clip(r, b(r, 0xAC));
  // Cleared before the first step runs, so old record contents are not read as damage.
  set_w(r, kHit, 0);
  Stg_actor_variant_step(r, p);
  return 0;
}

i32 Stg_actor_variant_release(Ps1Address r) {
  func_80031824(r);
  return 0;
}

// Plays its standing clip until the player is near, or starts at once in one particular stage
// area, and then comes in by hopping.
i32 Stg_actor_variant_wait_player_near(Ps1Address r) {
  if (player_dist(r) <= 0x80000 || ps1_r16(kGameStageArea) == kPatrolDropInStageArea) {
    set_b(r, kRecMode, 1);
    hop_away(r);
  } else {
    func_80032488(r);
  }
  // Also done on the frame it wakes; the hop keeps a ghost with blue at 0 invisible, so it arrives
  // unseen.
  if (ghost(r)) invisible(r);
  return 0;
}

// Damage has priority: the choice by sight further down is skipped on a frame with a hit. Whatever
// state results is run in this same frame.
i32 Stg_actor_variant_step(Ps1Address r, const Patrol& p) {
  clear_pf(r, kPatrolSeen);
  if (func_8003648C(r + kProbe, r) != 0) set_pf(r, kPatrolSeen);
  if (b(r, kHitWindow) != 0) set_b(r, kHitWindow, b(r, kHitWindow) - 1);
  if (h(r, kMemory) != 0) set_h(r, kMemory, h(r, kMemory) - 1);
  const u32 hit = w(r, kHit);
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage != 0) {
    // Only hits taken during the approach count toward the hop away.
    if (state(r) == 1) set_b(r, kHitCount, b(r, kHitCount) + 1);
    set_h(r, 0xB2, h(r, 0x6E));
    set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
    // The memory drains by 1 a frame. With a limit of 40 and hits of 24 ten frames apart it holds
    // 24, then 14 + 24 = 38, then 28 + 24 = 52, so the third hit knocks it back.
    set_h(r, kMemory, c_add(h(r, kMemory), damage));
    if (h(r, 0x6E) <= 0) {
      enter(r, 7);
      // Stops the limb spheres from being queued for a foe that is out of life.
      clear_pf(r, kPatrolStrike);
    } else {
      colour(r) = 0x7FFF;
      // This bit of the hit word forces a knock-back whatever the memory holds. A foe in the hop
      // state is still not knocked.
      bool knock = hit & 0x20000000;
      if (!(pflags(r) & kPatrolKnocked) && h(r, kMemory) >= param(r, 9)) knock = true;
      if (knock && state(r) != 5) {
        func_8001A050(kSoundEnemyKnockBack, r + 0x14);
        enter(r, 6);
        set_b(r, kHitCount, 0);
        set_b(r, kHitWindow, 30);
        clear_pf(r, kPatrolLanded);
        set_pf(r, kPatrolKnocked);
        set_h(r, kMemory, 0);
        const i32 c = func_80031F84(r + 0x14, r + kHitSource, yaw(r), 0);
        clear_pf(r, kPatrolStrike);
        speed(r, p.knock_speed);
        set_h(r, 0x46, -p.knock_speed);
        // The yaw becomes the low half plus a half turn. The high half picks the flight: 0 starts
        // step 0, which moves against the yaw, anything else step 1, which moves along it.
        set_yaw(r, c_add(c & 0xFFFF, 2048));
        if ((c >> 16) == 0) {
          set_step(r, 0);
          clip(r, 8);
        } else {
          set_step(r, 1);
          clip(r, 10);
        }
      } else {
        func_8001A050(kSoundEnemyHit, r + 0x14);
        if (b(r, kHitWindow) != 0) {
          // Two counted hits inside one window make it hop away.
          if (b(r, kHitCount) == 2 && state(r) != 5) hop_away(r);
        } else {
          // A hit after the window has run out opens a new one of 30 frames and is not counted
          // itself. If it came while the player was not in front, the foe turns round through step
          // 4.
          set_b(r, kHitCount, 0);
          set_b(r, kHitWindow, 30);
          if (!facing(r) && state(r) != 8) {
            enter(r, 6, 4);
            clip(r, 13);
          }
        }
      }
    }
  } else if ((state(r) <= 1 || state(r) == 6 || state(r) == 7) && !(pflags(r) & kPatrolKnocked)) {
    // The cool-down runs only on this path, so frames with damage and states such as the close
    // attack do not shorten it.
    if (b(r, kCoolDown) != 0) set_b(r, kCoolDown, b(r, kCoolDown) - 1);
    const bool ready = player_dist(r) <= p.close_dist && b(r, kCoolDown) == 0;
    if ((pflags(r) & kPatrolSeen) && state(r) == 0) {
      if (facing(r)) {
        // With the player in front: beyond the far distance approach, within the close distance
        // and cooled down attack, otherwise follow.
        if (player_dist(r) > p.far_dist) {
          enter(r, 1, 0);
        } else if (ready) {
          attack(r);
        } else {
          timed_chase(r);
          set_h(r, kTurnLimit, 16);
          // The solid form stops for state 4 at first sight. The engaged flag keeps that from
          // repeating until the patrol resumes and clears it.
          if (!ghost(r) && !(pflags(r) & kPatrolEngaged)) {
            enter(r, 4);
            clip(r, 5);
            clear_pf(r, kPatrolTimedChase);
            set_pf(r, kPatrolEngaged | kPatrolStrike);
          }
        }
      } else {
        timed_chase(r);
        set_h(r, kTurnLimit, 16);
        // Checked after the chase is set up, so an attack that is ready replaces it.
        if (ready) {
          clear_pf(r, kPatrolTimedChase);
          attack(r);
        }
      }
      if (state(r) == 0 && step(r) == 6 && b(r, 0xAC) != 1) clip(r, 1);
    } else if (!(pflags(r) & kPatrolSeen) && state(r) == 0 && step(r) == 6) {
      // The player was lost during the chase: back to walking with a fresh leg of 120 frames.
      speed(r, p.walk_speed);
      set_step(r, 0);
      set_b(r, kLegMark, 0);
      leg(r, 120);
      clear_pf(r, kPatrolEngaged | kPatrolTimedChase);
    }
  }
  call({p.table, 1}, kStates + state(r), r, "ruin patrol state table");
  const u8 ev = clip_event(r);
  if (ev & 4)
    func_8001A050(kSoundPatrolEventA, r + 0x14);
  else if (ev & 8)
    func_8001A050(kSoundPatrolEventB, r + 0x14);
  // States 5 to 7 are left out; the hop and knock-back routines do their own ground work, and
  // snapping here would cut their flight short.
  if (state(r) < 5 || state(r) > 7) Stg_actor_ground_follow(r);
  std::memcpy(ps1_to_host(r + kNearPos), ps1_to_host(r + 0x180), 8);
  if (ghost(r) && (colour(r) & 0x8000) && b(r, kBlue) == 0) clr_b(r, 0, 2);
  const u32 extra = ghost(r) && !drawn(r) ? 0x80 : 0;
  func_800341BC(r + kNearPos, p.body_radius, 0, 0x8000, b(r, 1), r + kHit,
                static_cast<u32>(static_cast<i32>(c_s8(b(r, kBodyValue)))) | 0x04080000u, 0x800000, extra);
  if (pflags(r) & kPatrolStrike) {
    // Joints 2 and 4 each carry a strike sphere. The offset is turned by the joint's matrix and
    // added to its position; for joint 2 these lie at 0x228 and 0x190.
    for (u32 joint : {2u, 4u}) {
      const GteVectorShort local{0, p.strike_y, p.strike_z, 0};
      GteVectorLong out{};
      ApplyMatrix(&ps1_rec<GteMatrix>(r + 0x1E8 + 32 * joint), &local, &out);
      const Ps1Address jp = r + 0x180 + 8 * joint;
      set_h(r, kNearPos, c_add(h(jp, 0), out.vx));
      set_h(r, kNearPos + 2, c_add(h(jp, 2), out.vy));
      set_h(r, kNearPos + 4, c_add(h(jp, 4), out.vz));
      func_800341BC(r + kNearPos, p.strike_radius, 0, 0x8000, b(r, 1), r + kStrikeHit,
                    uh(r, kAttackValue) | 0x05080000u, 0, 0x80);
    }
  }
  if (!ghost(r) && drawn(r)) func_8002C8CC(r, 160, 512, 0);
  return 0;
}

i32 Stg_actor_ground_follow(Ps1Address r) {
  func_80032488(r);
  set_w(r, kMapResult, func_8004B414(r));
  const i32 g = func_80048E6C(r);
  // Greater y is lower. Ground 10 below the y at 0x2E is snapped to, ground 20 below starts a fall
  // through the hop state; ground above is snapped to as well.
  if (c_sub(g, h(r, 0x2E)) > 15) {
    enter(r, 5, 0);
    clip(r, 6);
  } else {
    put_on_ground(r, g);
  }
  return 0;
}

i32 Stg_actor_patrol_step(Ps1Address r, const Patrol& p) {
  call({p.table, 1}, kPatrolSteps + step(r), r, "ruin patrol walk steps");
  // Runs on every patrol frame, so a ghost that keeps walking fades from view.
  if (ghost(r)) fade_out(r);
  return 0;
}

i32 Stg_actor_patrol_walk(Ps1Address r, const Patrol& p) {
  // A wall ends the leg at once, whatever the timer says.
  if (wall(r)) {
    set_step(r, 5);
    half_turn(r);
    p.turn_back(r);
    return 0;
  }
  forward(r);
  if (b(r, kTimer) != 0) {
    set_b(r, kTimer, b(r, kTimer) - 1);
    return 0;
  }
  // The leg ends on a clip event, so the walk is not broken off in mid stride.
  if (clip_event(r) != 1) return 0;
  // An odd number looks aside now. An even one right after a look (mark 3, count 0) walks one more
  // leg and clears the mark; at the end of that leg an even number raises the count to 1, so it
  // looks either way.
  if (rand_even(r)) {
    if (b(r, kLegMark) == 0) set_b(r, kLegCount, b(r, kLegCount) + 1);
    if (b(r, kLegCount) != 1) {
      set_b(r, kTimer, 120);
      set_b(r, kLegMark, 0);
      return 0;
    }
  }
  set_step(r, 3);
  set_b(r, kLookSide, 0);
  set_b(r, kLegMark, 3);
  set_b(r, kLegEnd, 128);
  std::memcpy(ps1_to_host(r + kLegPos), ps1_to_host(r + 0x14), 8);
  leg(r, 10);
  // The quarter turn measures its goal from this yaw.
  set_h(r, kTarget, yaw(r));
  return 0;
}

i32 Stg_actor_reaction_turn_quarter(Ps1Address r) {
  if (quarter_turn(r, 64)) {
    set_step(r, 2);
    set_b(r, kTimer, 5);
  }
  return 0;
}

i32 Stg_actor_patrol_resume_walk(Ps1Address r, const Patrol& p) {
  const u8 t = b(r, kTimer);
  set_b(r, kTimer, t - 1);
  if (t == 1) {
    // The next sight of the player can then trigger state 4 again.
    clear_pf(r, kPatrolEngaged);
    speed(r, p.walk_speed);
    set_b(r, kTimer, 120);
    set_step(r, 0);
    clip(r, 1);
  }
  return 0;
}

i32 Stg_actor_patrol_look_start(Ps1Address r) {
  set_step(r, 1);
  set_b(r, kTimer, 10);
  const bool up = rand_even(r);
  // Side 1 turns toward greater yaw with clip 14, side 0 toward smaller with clip 13.
  set_b(r, kLookSide, up ? 1 : 0);
  clip(r, up ? 14 : 13);
  return 0;
}

i32 Stg_actor_patrol_wait_timer(Ps1Address r) {
  set_b(r, kTimer, b(r, kTimer) - 1);
  if (b(r, kTimer) == 0) set_step(r, 1);
  return 0;
}

i32 Stg_actor_patrol_turn_back(Ps1Address r) {
  // A half turn at 128 a frame takes 16 frames.
  if (!turn_to_target(r, 128)) return 0;
  set_step(r, 0);
  clear_pf(r, kPatrolEngaged);
  speed(r, 80);
  set_b(r, kLegMark, 0);
  set_b(r, kLegCount, 0);
  clip(r, 1);
  return 0;
}

i32 Stg_chase_player_timed(Ps1Address r) {
  // Other states borrow this routine to run at the player, so the count runs only in the patrol's
  // chase step. A ghost leaves for the approach on its 180th frame there; the solid form has no
  // such limit.
  if (ghost(r) && state(r) == 0 && step(r) == 6) {
    set_b(r, kChaseCount, b(r, kChaseCount) + 1);
    if (b(r, kChaseCount) > 179) {
      clear_pf(r, kPatrolTimedChase);
      set_b(r, kChaseCount, 0);
      enter(r, 1, 0);
      return 0;
    }
  }
  turn_to_player(r, h(r, kTurnLimit));
  forward(r);
  return 0;
}

i32 Stg_state_tint_step(Ps1Address r, const Patrol& p) {
  call({p.table, 1}, kApproachSteps + step(r), r, "ruin patrol approach steps");
  if (!ghost(r)) return 0;
  // The start and aim steps set the hold to 1 on each of their frames, which keeps the ghost
  // invisible until the run begins.
  if (b(r, kHold) != 0) {
    set_b(r, kHold, b(r, kHold) - 1);
    invisible(r);
  } else {
    fade_in(r);
  }
  return 0;
}

i32 Stg_actor_approach_start(Ps1Address r) {
  clip(r, 0);
  set_b(r, kTimer, 10);
  set_b(r, kTimeOut, 90);
  set_step(r, 1);
  set_b(r, kHold, 1);
  return 0;
}

i32 Stg_actor_approach_aim(Ps1Address r) {
  set_b(r, kHold, 1);
  if (b(r, kTimer) != 0) {
    set_b(r, kTimer, b(r, kTimer) - 1);
    turn_to_player(r, 128);
    return 0;
  }
  clip(r, 2);
  set_step(r, 2);
  speed(r, 480);
  set_h(r, kTurnLimit, 16);
  if (ghost(r)) {
    // Seven invisible frames, this one included, and then the fade-in starts from colour 0.
    set_b(r, kHold, 7);
    set_b(r, kRed, 0);
    set_b(r, kGreen, 0);
    set_b(r, kBlue, 0);
  }
  return 0;
}

// Runs while the player is in front and the 90 frames last, and lunges once he is within reach. A
// ghost out of time hops away; otherwise the foe runs on for a while and gives up.
i32 Stg_actor_approach_chase(Ps1Address r, const Patrol& p) {
  if (facing(r) && b(r, kTimeOut) != 0) {
    set_b(r, kTimeOut, b(r, kTimeOut) - 1);
    if (player_dist(r) > p.lunge_dist) {
      Stg_chase_player_timed(r);
      return 0;
    }
    enter(r, 2);
    set_pf(r, kPatrolStrike);
    clip(r, 4);
    if (p.lunge_sound) func_8001A050(kSoundPatrolLunge, r + 0x14);
    // The lunge strikes with parameter 12; the close attack puts parameter 11 back for itself.
    ps1_w16(r + kAttackValue, param(r, 12));
    p.lunge(r);
    return 0;
  }
  if (ghost(r) && b(r, kTimeOut) == 0) {
    hop_away(r);
    return 0;
  }
  set_pf(r, kPatrolTimedChase);
  set_step(r, 3);
  set_b(r, kTimer, 20);
  set_b(r, kChaseCount, 0);
  p.give_up(r);
  return 0;
}

i32 Stg_actor_approach_give_up(Ps1Address r) {
  if (wall(r)) {
    speed(r, 80);
    enter(r, 0, 5);
    half_turn(r);
    // The first part of the turn is made in this frame.
    Stg_actor_patrol_turn_back(r);
    return 0;
  }
  if (b(r, kTimer) != 0) {
    set_b(r, kTimer, b(r, kTimer) - 1);
  } else if (clip_event(r) == 1) {
    // Only the state byte is written, so the step number carries over into the patrol's rows.
    set_b(r, kRecState, 0);
    speed(r, 80);
    return 0;
  }
  forward(r);
  return 0;
}

i32 Stg_actor_approach_return_after_wait(Ps1Address r) {
  set_b(r, kTimer, b(r, kTimer) - 1);
  if (b(r, kTimer) == 0) {
    enter(r, 0, 4);
    speed(r, 80);
  }
  return 0;
}

i32 Stg_actor_update_fade(Ps1Address r, const Patrol& p) {
  // It runs on, turning up to 32 a frame, until the clip reports an event; from then on it stays
  // where it is.
  if (clip_event(r) == 0) {
    set_h(r, kTurnLimit, 32);
    Stg_chase_player_timed(r);
  }
  if (ghost(r)) {
    fade_in(r);
    if (clip_ended(r)) enter(r, 8, 0);
    return 0;
  }
  if (!clip_ended(r)) return 0;
  set_b(r, kRecState, 0);
  speed(r, p.walk_speed);
  set_h(r, kTurnLimit, 16);
  // Keeps the next attack 60 counted frames away.
  set_b(r, kCoolDown, 60);
  clear_pf(r, kPatrolStrike);
  set_pf(r, kPatrolTimedChase);
  set_b(r, kChaseCount, 0);
  return 0;
}

i32 Stg_actor_close_face_player(Ps1Address r) {
  // A non-zero result means it is still turning; the strike waits until it faces the player.
  if (turn_to_player(r, h(r, kTurnLimit)) != 0) return 0;
  set_pf(r, kPatrolStrike);
  clip(r, 3);
  ps1_w16(r + kAttackValue, param(r, 11));
  set_step(r, 1);
  return 0;
}

i32 Stg_actor_close_wait_event(Ps1Address r) {
  if (clip_event(r) == 2) set_step(r, 2);
  return 0;
}

i32 Stg_actor_close_ramp_up(Ps1Address r) {
  // The limb scale grows by 8 a frame until the clip event, then shrinks by 8 back to its resting
  // 32. Ten frames up reach 112 and take ten to undo.
  set_b(r, kLimbScale, b(r, kLimbScale) + 8);
  if (clip_event(r) == 1) set_step(r, 3);
  return 0;
}

i32 Stg_actor_close_ramp_down(Ps1Address r) {
  set_b(r, kLimbScale, b(r, kLimbScale) - 8);
  if (b(r, kLimbScale) <= 32) {
    // The limbs stop striking as soon as they are back to size, before the clip is over.
    clear_pf(r, kPatrolStrike);
    set_step(r, 4);
  }
  return 0;
}

i32 Stg_actor_close_end(Ps1Address r) {
  if (!clip_ended(r)) return 0;
  set_b(r, kCoolDown, 60);
  if (ghost(r))
    enter(r, 8, 0);
  else
    enter(r, 0, 6);
  if (pflags(r) & kPatrolTimedChase) set_b(r, kChaseCount, 0);
  set_h(r, kTurnLimit, 16);
  clip(r, 1);
  return 0;
}

i32 Stg_actor_fade_step(Ps1Address r) {
  clip(r, 5);
  set_step(r, 6);
  fade_in(r);
  return 0;
}

i32 Stg_actor_face_player_fade(Ps1Address r) {
  turn_to_player(r, h(r, kTurnLimit));
  // The ghost's lead-in ends here and goes on with the same step 0 the solid form started from.
  if (clip_ended(r)) set_step(r, 0);
  fade_in(r);
  return 0;
}

i32 Stg_actor_face_player_fadeout(Ps1Address r) {
  turn_to_player(r, h(r, kTurnLimit));
  if (clip_ended(r)) enter(r, 1, 0);
  if (ghost(r)) fade_out(r);
  return 0;
}

i32 Stg_actor_hop_step(Ps1Address r, const Patrol& p) {
  call({p.table, 1}, kHopSteps + step(r), r, "ruin patrol hop steps");
  if (ghost(r)) {
    if (b(r, kBlue) != 0)
      fade_out(r);
    else
      invisible(r);
  }
  func_80032488(r);
  set_w(r, kMapResult, func_8004B414(r));
  const i32 g = func_80048E6C(r);
  // On the way up the ground is ignored; without this the first frames of a hop would be snapped
  // back down.
  if (pflags(r) & kPatrolRising) return 0;
  if (c_sub(g, h(r, 0x2E)) < 16) {
    // Landing is handled once; the later frames of step 2 just keep it on the ground.
    if (state(r) == 5 && step(r) != 2) {
      set_step(r, 2);
      clip(r, 7);
      set_b(r, 0x74, 0);
    }
    put_on_ground(r, g);
  } else if (state(r) != 5) {
    // The step routine may have ended the hop in this very call; with no ground close below, the
    // fall starts over.
    enter(r, 5, 0);
    clip(r, 6);
  }
  return 0;
}

i32 Stg_actor_hop_start(Ps1Address r) {
  // The jump waits for the clip to reach its take-off event.
  if (clip_event(r) != 1) return 0;
  set_step(r, 1);
  set_h(r, 0x46, -512);
  set_b(r, 0x74, 1);
  func_8001A050(kSoundPatrolHop, r + 0x14);
  return 0;
}

i32 Stg_actor_hop_airborne(Ps1Address r) {
  func_8002FEA4(r, h(r, 0x44), h(r, 0x46), 0);
  set_h(r, 0x46, h(r, 0x46) + h(r, 0x4E));
  // The top of the hop: -512 with a gravity of 32 gets here after 16 frames. Landing is allowed
  // from now on.
  if (h(r, 0x46) >= 0) {
    if (b(r, kHitCount) == 2) turn_to_player(r, 16);
    clear_pf(r, kPatrolRising);
  }
  return 0;
}

i32 Stg_actor_hop_end(Ps1Address r) {
  if (!clip_ended(r)) return 0;
  clip(r, 1);
  set_b(r, kLegMark, 0);
  clear_pf(r, kPatrolEngaged | kPatrolStrike);
  speed(r, 80);
  enter(r, 0, 0);
  leg(r, 120);
  return 0;
}

// Steps 0 and 1 are the flight, 2 the landing, 3 getting up, and 4 a turn toward the player with
// no flight at all.
i32 Stg_actor_knockback_step(Ps1Address r, const Patrol& p) {
  if (ghost(r)) fade_in(r);
  switch (step(r)) {
    case 0:
    case 1: {
      const i32 along = step(r) == 0 ? c_add(yaw(r), 2048) : yaw(r);
      Position_add_rotated_offset(r + 0x14, r + 0x1C, along, h(r, 0x44), h(r, 0x46), 0);
      set_h(r, 0x46, h(r, 0x46) + h(r, 0x4E));
      break;
    }
    case 2:
      if (clip_ended(r)) {
        clip(r, 12);
        set_step(r, 3);
      }
      break;
    case 3:
    case 4:
      if (clip_ended(r)) {
        // Must be asked before the flags are cleared below. A ghost that was knocked withdraws;
        // one that merely turned round goes back to patrol.
        if (ghost(r) && (pflags(r) & kPatrolKnocked)) {
          enter(r, 8, 0);
        } else {
          clip(r, 1);
          enter(r, 0, 0);
        }
        speed(r, p.walk_speed);
        set_b(r, kLegMark, 0);
        leg(r, 120);
        // Clearing the knocked flag lets the memory knock it back again and reopens the choice by
        // sight.
        set_b(r, kFlags, 0);
        // A knock can break off the close attack halfway through its limb growth.
        set_b(r, kLimbScale, 32);
      } else if (step(r) == 4) {
        turn_to_player(r, 128);
      }
      break;
    default:
      break;
  }
  func_80032488(r);
  set_w(r, kMapResult, func_8004B414(r));
  const i32 g = func_80048E6C(r);
  if ((pflags(r) & kPatrolKnocked) && !(pflags(r) & kPatrolLanded) && h(r, 0x16) == g) {
    // The clip depends on the flight step, so it is chosen before the step is overwritten; the
    // landed flag keeps this from running twice.
    clip(r, step(r) != 0 ? 11 : 9);
    set_pf(r, kPatrolLanded);
    set_step(r, 2);
  }
  return 0;
}

i32 Stg_actor_defeat_release(Ps1Address r) {
  // Pickups depend on the burst's result, but the record leaves play either way.
  if (burst_at(r + 0x180, 0x40) != 0) Stage_pickup_drop_first(r, r + 0x180);
  clr_b(r, 0, 2);
  set_b(r, kRecMode, 2);
  return 0;
}

i32 Stg_actor_reaction_step(Ps1Address r, const Patrol& p) {
  call({p.table, p.withdraw_form}, kWithdrawSteps + step(r), r, "ruin patrol withdraw steps");
  if (b(r, kHold) != 0) {
    set_b(r, kHold, b(r, kHold) - 1);
    // Full colour while the hold lasts; the fade-out begins when it reaches 0.
    colour(r) = 0x4210;
  } else {
    fade_out(r);
  }
  return 0;
}

i32 Stg_actor_reaction_begin(Ps1Address r) {
  const bool odd = !rand_even(r);
  clip(r, odd ? 13 : 14);
  set_b(r, kLookSide, odd ? 0 : 1);
  set_h(r, kTarget, yaw(r));
  set_step(r, 1);
  set_b(r, kHold, 1);
  neutral(r);
  return 0;
}

i32 Stg_actor_reaction_turn_hold_tint(Ps1Address r) {
  if (quarter_turn(r, 64)) {
    set_step(r, 2);
    set_b(r, kTimer, 5);
  }
  // Renewed each frame, so the ghost stays fully visible while it turns and the fade later starts
  // from 16.
  set_b(r, kHold, 1);
  neutral(r);
  return 0;
}

i32 Stg_actor_reaction_run_start(Ps1Address r) {
  clip(r, 2);
  set_step(r, 3);
  speed(r, 480);
  set_h(r, kTurnLimit, 16);
  // Fifteen frames of the run, this one included, are shown in full colour before the fade.
  set_b(r, kHold, 15);
  neutral(r);
  return 0;
}

i32 Stg_actor_reaction_run(Ps1Address r) {
  forward(r);
  // The run ends at a wall or once the player is far enough behind; then it turns half round and
  // rejoins the patrol.
  if (!wall(r) && player_dist(r) <= 0x200000) return 0;
  half_turn(r);
  set_step(r, 4);
  return 0;
}

i32 Stg_actor_reaction_turn_back(Ps1Address r) {
  if (!turn_to_target(r, 128)) return 0;
  set_b(r, kLegMark, 0);
  clear_pf(r, kPatrolEngaged);
  speed(r, 80);
  enter(r, 0, 0);
  set_b(r, kLegCount, 0);
  clip(r, 1);
  return 0;
}

}  // namespace stg
