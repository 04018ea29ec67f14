#include "game/stage/enemies/roamer.h"

#include <cstdlib>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/enemies/roamer_throws.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/objects.h"

namespace stg {
using namespace foe;

namespace {

constexpr Ps1Address kStageAndArea = 0x800C1B60;

constexpr u32 kChild = 0x380;
constexpr u32 kFlags = 0x348;
constexpr u32 kRandom = 0x34A;
constexpr u32 kTimer = 0x34C;
constexpr u32 kBlink = 0x34E;
constexpr u32 kContact = 0x350;
constexpr u32 kDamageSum = 0x352;
constexpr u32 kSphereCentre = 0x354;
constexpr u32 kHitWordOff = 0x35C;
constexpr u32 kHitSource = 0x364;
constexpr u32 kHitSourceKind = 0x36A;
constexpr u32 kSight = 0x36C;
constexpr u32 kRange = 0x37C;
constexpr u32 kForward = 0x44;
constexpr u32 kVertical = 0x46;
constexpr u32 kRiseFrames = 0x4C;
constexpr u32 kBounceFrames = 0x4E;
constexpr u32 kTurn = 0x66;
constexpr u32 kLife = 0x6E;
constexpr u32 kJoint6Section = 0x110;
constexpr u32 kSpawnCarry = 0x0C;
constexpr u32 kSpawnRepeats = 0x0D;

constexpr u32 kWallBits = 0xF00;
constexpr u32 kGroundBit = 0x1000;
constexpr u32 kStruck = 0x02000000;
constexpr u32 kKnockBackAttack = 0x20000000;
constexpr u32 kWeaponBits = 0x38000000;

// States of the family's table.
enum : u8 {
  kIdle = 0,
  kWander = 1,
  kChase = 2,
  kKeepAway = 3,
  kSpin = 4,
  kTurnToPlayer = 5,
  kLaunchChild = 6,
  kLeap = 7,
  kDefeat = 8,
  kFlinch = 9,
  kHopForward = 10,
  kHopBack = 11,
  kLedgeJump = 12,
  kRest = 13,
  kStraightRun = 14,
  kHiddenWait = 15,
  kRiseAndSink = 16,
};

u16 flags(Ps1Address r) { return uh(r, kFlags); }
bool carrying(Ps1Address r) { return b(r, kSpawnCarry) != 0; }
void finish(Ps1Address r) { or_uh(r, kFlags, kEnemyStateDone); }
bool in_reach(Ps1Address r) { return flags(r) & kRoamerInReach; }
// Timid: a calm temperament (0 or 1) with no child to throw.
bool timid(Ps1Address r) { return b(r, kRecSubtype) <= 1 && !carrying(r); }
i16 life(Ps1Address r) { return h(r, kLife); }
u16 rnd(Ps1Address r) { return uh(r, kRandom); }
u8 param(Ps1Address r, u32 byte) { return ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + byte); }
void want_clip(Ps1Address r, i32 c) { set_b(r, 0xAC, c); }
void set_timer(Ps1Address r, i32 v) { set_h(r, kTimer, v); }
// Lowers the step timer; the new value.
i32 tick(Ps1Address r) {
  set_timer(r, h(r, kTimer) - 1);
  return h(r, kTimer);
}
void begin(Ps1Address r, i32 s) {
  enter(r, s);
  set_b(r, kRecSubStep, 0);
}
void turn_round(Ps1Address r) { set_yaw(r, c_add(yaw(r), 0x800)); }
void restore_previous(Ps1Address r) {
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
}
// Both forms of y moved by `by`.
void shift_y(Ps1Address r, i32 by) {
  set_h(r, 0x16, h(r, 0x16) + by);
  set_w(r, 0x20, static_cast<u32>(c_add(static_cast<i32>(w(r, 0x20)), c_sll(by, 16))));
}
// A walk of `forward` sixteenths along the yaw put on the ground: a drop of
// more than 16 is undone and starts the ledge jump; else a wall turns it
// round. True when it went on walking.
bool walk(Ps1Address r, i32 forward) {
  func_8002FEA4(r, forward, 0, 0);
  const u32 res = func_8004B414(r);
  put_on_ground(r, func_80048E6C(r));
  if (h(r, 0x16) - h(r, 0x2E) > 16) {
    restore_previous(r);
    begin(r, kLedgeJump);
    return false;
  }
  if (res & kWallBits) {
    turn_round(r);
    return false;
  }
  return true;
}
// The move of a flight frame by the stored speeds; the map's result, a wall
// stopping the forward speed.
u32 fly(Ps1Address r) {
  func_8002FEA4(r, h(r, kForward) * 16, h(r, kVertical) * 16, 0);
  const u32 res = func_8004B414(r);
  if (res & kWallBits) set_h(r, kForward, 0);
  return res;
}
// The chase and the keep-away begin alike: the walk speed, the turn limit,
// the attack range (wider with a child to throw) and the clip.
void approach_start(Ps1Address r, i32 forward, i32 limit, i32 clip) {
  set_h(r, kForward, forward);
  set_h(r, kTurn, limit);
  set_w(r, kRange, carrying(r) ? 0x80000u : 0x8000u);
  want_clip(r, clip);
  set_step(r, 1);
}
// Facing the player within 15 inside the attack range: the throw with a
// child, else the leap; true when it started.
bool attack_if_facing(Ps1Address r) {
  const i32 s = func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 16);
  if (std::abs(s) > 15 || player_dist(r) >= w(r, kRange)) return false;
  enter(r, carrying(r) ? kLaunchChild : kLeap);
  return true;
}
// The blink of a hop or a bounce: shown, the counter on one (AND 3), and out
// of hit points hidden again whenever the counter comes round to 0.
void blink(Ps1Address r) {
  or_b(r, 0, 2);
  set_h(r, kBlink, (h(r, kBlink) + 1) & 3);
  if (life(r) <= 0 && h(r, kBlink) == 0) clr_b(r, 0, 2);
}
void end_hop(Ps1Address r) {
  or_uh(r, kFlags, kEnemyStateDone | kRoamerKnockBack);
  set_b(r, kJoint6Section, 6);
}
// A hop's step 0: a carried child is let go first (behind it for the hop
// back) and costs one more wind-up frame, run at once. True when the
// wind-up runs in this frame.
bool hop_begin(Ps1Address r, i32 clip, i32 forward, i32 child_heading) {
  set_yaw(r, yaw(r));
  set_h(r, kContact, 0);
  hop_start(r, clip, forward);
  if (!carrying(r)) return false;
  roamer_let_go_child(r, c_angle(child_heading), 32, 16);
  set_timer(r, 4);
  return true;
}

}  // namespace

i32 Stg_roamer_frame(Ps1Address r, const Roamer& m) {
  if (m.villager != nullptr && ps1_load<i16>(kStageAndArea) == 5) return m.villager(r);
  set_b(r, 0xAD, b(r, 0xAC));
  save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  call({m.block, 1}, b(r, kRecMode), r, "roamer mode table");
  if (b(r, 0xAC) == b(r, 0xAD))
    func_80032488(r);
  else
    func_800322A8(r, b(r, 0xAC), 0);
  if (drawn(r) && !(flags(r) & kRoamerNoShadow)) func_8002C8CC(r, 48, 512, 0);
  if ((b(r, 0) & 1) && (flags(r) & kRoamerSphere)) {
    std::memcpy(ps1_to_host(r + kSphereCentre), ps1_to_host(r + 0x14), 6);
    set_h(r, kSphereCentre + 2, h(r, 0x16) - 40);
    func_800341BC(r + kSphereCentre, 40, 0, 0x8000, b(r, 1), r + kHitWordOff, 0x4000000 | uh(r, kContact), 0x800000,
                  0x80);
  }
  set_w(r, kHitWordOff, 0);
  return 0;
}

i32 Stg_roamer_release(Ps1Address r) {
  // The child re-initialises under its own kind routines.
  if (carrying(r)) set_b(w(r, kChild), kRecMode, 0);
  func_80031824(r);
  return 0;
}

i32 Stg_roamer_init(Ps1Address r, const Roamer&) {
  const u8 start = b(r, kRecSubtype) & 0xF0;
  or_b(r, 0, 2);
  if (start != 0x50) {
    set_h(r, 0x54, 0);
    set_h(r, 0x58, 0);
    set_yaw(r, (b(r, kSpawnCarry) & 7) * 512);
  }
  set_h(r, 0x64, 0);
  set_b(r, kSpawnCarry, b(r, kSpawnCarry) & 0xF0);
  func_8002F9C4(r, 0);
  ps1_w16(r + kFlags, kRoamerSphere | kRoamerHits | kRoamerKnockBack);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 0x200;
  std::memset(ps1_to_host(r + kTimer), 0, 8);
  std::memset(ps1_to_host(r + kHitWordOff), 0, 8);
  Chase_init(r + kSight, 0, -96);
  set_w(r, kRange, 0x7FFFFFFF);
  const i32 hp = param(r, 8);
  set_h(r, kLife, hp);
  set_h(r, 0xB0, hp);
  set_h(r, 0xB2, hp);
  set_w(r, 0x78, 0);
  if (start != 0x50) put_on_ground(r, func_80048E6C(r));
  set_b(r, kRecMode, 1);
  struct Start {
    u8 state, clip;
  };
  static constexpr Start kStarts[] = {{kIdle, 0},       {kStraightRun, 1}, {kRest, 12},
                                      {kRiseAndSink, 10}, {kHiddenWait, 0},  {kHopBack, 37}};
  if (start <= 0x50) {
    const Start& st = kStarts[start >> 4];
    set_b(r, kRecState, st.state);
    func_800322A8(r, st.clip, 0);
  }
  if (start == 0x30 || start == 0x40) {
    clr_b(r, 0, 2);
    ps1_w16(r + kFlags, c_u16((flags(r) & ~(kRoamerSphere | kRoamerHits)) | kRoamerNoShadow));
    if (start == 0x40) set_b(r, kSpawnRepeats, 0);
  }
  set_step(r, 0);
  set_b(r, kRecSubStep, 0);
  set_b(r, kRecSubtype, b(r, kRecSubtype) & 0x0F);
  if (b(r, kSpawnCarry) != 0) roamer_make_child(r);
  a.colour = 0x4210;
  return 0;
}

i32 Stg_roamer_step(Ps1Address r, const Roamer& m) {
  if (flags(r) & kRoamerHits) Stg_roamer_check_hit(r);
  call({m.block + 0x0C, 1}, state(r), r, "roamer state table");
  if (flags(r) & kEnemyStateDone) {
    const u8 s = state(r);
    set_step(r, 0);
    set_b(r, kRecSubStep, 0);
    clr_uh(r, kFlags, kEnemyStateDone);
    if ((s == kRest || s == kStraightRun) && b(r, kSpawnRepeats) != 0) {
      set_b(r, kSpawnRepeats, b(r, kSpawnRepeats) - 1);
    } else if (s == kFlinch || s == kHopForward || s == kHopBack) {
      if (life(r) <= 0) {
        set_b(r, kRecState, kDefeat);
        clr_uh(r, kFlags, kRoamerHits);
      } else {
        set_b(r, kRecState, kTurnToPlayer);
        set_h(r, kTurn, 128);
      }
    } else if (s == kDefeat) {
      func_80031824(r);
    } else if (s == kTurnToPlayer || s == kLaunchChild || s == kLeap || in_reach(r)) {
      set_b(r, kRecState, timid(r) ? kKeepAway : kChase);
    } else if (b(r, kRecSubtype) & 1) {
      set_b(r, kRecState, kIdle);
    } else {
      set_b(r, kRecState, kWander);
      Stg_drift_pick_weighted(r, m);
    }
  }
  roamer_carry_child(r);
  if (h(r, kDamageSum) != 0) set_h(r, kDamageSum, h(r, kDamageSum) - 1);
  return 0;
}

i32 Stg_drift_pick_weighted(Ps1Address r, const Roamer& m) {
  const Ps1Address weights = m.block + ((b(r, kRecSubtype) & 1) ? 0x58 : 0x60);
  const i32 n = rnd(r) & 15;
  // The turn of each wander pick; the last two spin on the spot.
  static constexpr i16 kTurns[5] = {0, 6, -6, 16, -16};
  i32 sum = 0;
  for (u32 i = 0; i < 5; ++i) {
    sum += ps1_r8(weights + i);
    if (n >= sum) continue;
    set_h(r, kTurn, kTurns[i]);
    if (i >= 3) {
      begin(r, kSpin);
      set_timer(r, 64);
    }
    return 0;
  }
  begin(r, kIdle);
  return 0;
}

i32 Stg_roamer_check_hit(Ps1Address r) {
  const u32 hit = w(r, kHitWordOff);
  if ((hit & 0xFFFFFF) == 0 || !(hit & kWeaponBits)) return 0;
  // Hits never lower the hit points: out of them, the first weapon hit
  // counts as a knock-back's worth and the defeat follows the reaction.
  i32 dmg = static_cast<i32>(hit & 0xFFFF);
  if (life(r) <= 0) {
    clr_uh(r, kFlags, kRoamerHits);
    or_uh(r, kFlags, kRoamerKnockBack);
    dmg = param(r, 9);
  }
  if (flags(r) & kRoamerKnockBack) {
    set_h(r, kDamageSum, c_add(h(r, kDamageSum), dmg));
    if ((hit & kKnockBackAttack) || h(r, kDamageSum) >= param(r, 9) || h(r, 0x16) != func_80048E6C(r)) {
      const i32 y = yaw(r);
      if (b(r, kHitSourceKind) & 1) {
        const i32 bb = Bearing_between_svec(r + 0x14, r + kHitSource);
        // A blow from behind hops it forward, away from the attacker.
        const bool behind = c_sub(c_add(y, 0x400), bb) & 0x800;
        enter(r, behind ? kHopForward : kHopBack);
        set_yaw(r, behind ? c_add(bb, 0x800) : bb);
      } else {
        // A push direction, seen from the fixed point hits without a
        // source are measured from.
        const i32 bb = Bearing_between_svec(kHitReferencePointAddr, r + kHitSource);
        const bool against = c_add(c_sub(bb, y), 0x400) & 0x800;
        enter(r, against ? kHopBack : kHopForward);
        set_yaw(r, against ? c_add(bb, 0x800) : bb);
      }
      set_h(r, kDamageSum, 0);
      set_b(r, kRecSubStep, 0);
    } else {
      enter(r, kFlinch);
    }
  }
  ps1_rec<ActorRecord>(r).colour = 0x7FFF;
  return 0;
}

i32 Stg_roamer_idle(Ps1Address r) {
  if (step(r) == 0) {
    want_clip(r, 0);
    set_timer(r, 119);
    set_step(r, 1);
  } else if (tick(r) < 0) {
    finish(r);
  }
  return 0;
}

namespace {
// The timed wanders: step 0 starts the clip and timer and already moves.
void timed_move(Ps1Address r, i32 clip, i32 frames, i32 forward, bool curve) {
  if (step(r) == 0) {
    want_clip(r, clip);
    set_timer(r, frames);
    set_step(r, 1);
  } else if (tick(r) < 0) {
    finish(r);
    return;
  }
  if (curve) set_yaw(r, c_add(yaw(r), h(r, kTurn)));
  walk(r, forward);
}
}  // namespace

i32 Stg_roamer_move_arc_timed(Ps1Address r) {
  timed_move(r, 1, 89, 48, true);
  return 0;
}

i32 Stg_roamer_move_straight_timed(Ps1Address r) {
  timed_move(r, 10, 14, 128, false);
  return 0;
}

i32 Stg_roamer_spin(Ps1Address r) {
  if (step(r) == 0) {
    want_clip(r, 1);
    set_h(r, kContact, 0);
    set_step(r, 1);
  }
  if (tick(r) < 0)
    finish(r);
  else
    set_yaw(r, c_add(yaw(r), h(r, kTurn)));
  return 0;
}

i32 Stg_roamer_turn_relative_to_player(Ps1Address r) {
  if (step(r) == 0) {
    want_clip(r, 1);
    set_h(r, kContact, 0);
    set_step(r, 1);
  }
  // Timid roamers turn from the player's side: their back to him.
  const i32 d = timid(r) ? func_80031BEC(kPlayerPos, r + 0x14, yaw(r), h(r, kTurn))
                         : func_80031BEC(r + 0x14, kPlayerPos, yaw(r), h(r, kTurn));
  set_yaw(r, c_add(yaw(r), d));
  if (d == 0) finish(r);
  return 0;
}

i32 Stg_roamer_chase_player(Ps1Address r) {
  if (step(r) == 0) approach_start(r, 8, 16, carrying(r) ? 9 : 2);
  if (!in_reach(r)) {
    finish(r);
    return 0;
  }
  if (Bearing_in_windows_vec(kPlayerPosFx, h(kPlayerYaw, 0), 0x800, r + 0x1C, yaw(r), 0x400)) {
    // The player behind it: it turns to him first.
    enter(r, kTurnToPlayer);
    set_h(r, kTurn, 128);
    return 0;
  }
  if (attack_if_facing(r)) return 0;
  set_yaw(r, c_add(yaw(r), func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 16)));
  walk(r, h(r, kForward) * 16);
  return 0;
}

i32 Stg_roamer_approach_player(Ps1Address r) {
  if (step(r) == 0) approach_start(r, 12, 24, 9);
  if (!in_reach(r)) {
    finish(r);
    return 0;
  }
  if (attack_if_facing(r)) return 0;
  set_yaw(r, c_add(yaw(r), func_80031BEC(kPlayerPos, r + 0x14, yaw(r), 24)));
  if (walk(r, h(r, kForward) * 16) && (rnd(r) & 0x1FF) == 0) begin(r, kHopForward);
  return 0;
}

i32 Stg_roamer_leap_attack(Ps1Address r) {
  const bool struck = w(r, kHitWordOff) & kStruck;
  if (struck) set_h(r, kContact, 0);
  switch (step(r)) {
    case 0:
      want_clip(r, 21);
      set_timer(r, 14);
      set_step(r, 1);
      break;
    case 1:
      if (tick(r) >= 0) break;
      set_step(r, 2);
      set_h(r, kForward, 15);
      set_timer(r, 15);
      want_clip(r, 24);
      set_h(r, kContact, param(r, 10));
      [[fallthrough]];
    case 2: {
      const i32 t = tick(r);
      // Its sphere struck: no more ground covered for the rest of the leap.
      if (struck) set_h(r, kForward, 0);
      set_h(r, kVertical, (8 - t) * 4);
      if (fly(r) & kGroundBit) {
        want_clip(r, 23);
        set_timer(r, 15);
        set_h(r, kContact, 0);
        set_step(r, 3);
      }
      break;
    }
    case 3:
      if (tick(r) < 0) {
        set_step(r, 4);
        set_timer(r, 18);
        want_clip(r, 35);
      } else if (h(r, kForward) != 0) {
        set_h(r, kForward, h(r, kForward) - 1);
      }
      func_8002FEA4(r, h(r, kForward) * 16, 0, 0);
      func_8004B414(r);
      put_on_ground(r, func_80048E6C(r));
      if (h(r, 0x16) - h(r, 0x2E) > 16) restore_previous(r);
      break;
    case 4:
      if (tick(r) < 0) finish(r);
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_roamer_flinch(Ps1Address r) {
  if (step(r) == 0) {
    clr_uh(r, kFlags, kRoamerKnockBack);
    want_clip(r, 32);
    set_h(r, kContact, 0);
    set_b(r, kJoint6Section, 7);
    set_timer(r, 8);
    set_step(r, 1);
    return 0;
  }
  if (h(r, kTimer) <= 0) {
    want_clip(r, 8);
    set_b(r, kJoint6Section, 6);
    set_timer(r, 9);
  } else {
    set_timer(r, h(r, kTimer) - 2);
    if (h(r, kTimer) < 0) or_uh(r, kFlags, kEnemyStateDone | kRoamerKnockBack);
  }
  return 0;
}

i32 Stg_roamer_hop_forward(Ps1Address r) {
  if ((step(r) != 0 || hop_begin(r, 33, 13, yaw(r))) && hop_short_steps(r)) end_hop(r);
  blink(r);
  return 0;
}

i32 Stg_roamer_hop_back(Ps1Address r) {
  if (step(r) == 0) {
    if (!hop_begin(r, 37, -11, yaw(r) + 0x800)) {
      or_b(r, 0, 2);
      set_h(r, kBlink, 1);
      return 0;
    }
    set_h(r, kBlink, 0);
  }
  if (hop_back_steps(r)) end_hop(r);
  blink(r);
  return 0;
}

namespace {
// A move of the ledge jump; its landing, by the frame's draw, either steps
// off lightly or stumbles (dropping a carried child behind it).
void ledge_move(Ps1Address r) {
  if (!(fly(r) & kGroundBit)) return;
  if (rnd(r) & 15) {
    set_step(r, 5);
    set_timer(r, 7);
    want_clip(r, clip(r) + 2);
    return;
  }
  set_step(r, 4);
  set_timer(r, 14);
  want_clip(r, clip(r) + 3);
  set_b(r, kJoint6Section, 7);
  if (carrying(r)) roamer_let_go_child(r, c_angle(yaw(r) + 0x800), 32, 16);
}
}  // namespace

i32 Stg_roamer_jump_off_ledge(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_h(r, kContact, 0);
      want_clip(r, 16);
      set_h(r, kForward, 8);
      set_h(r, kVertical, -14);
      set_timer(r, 4);
      set_step(r, 1);
      break;
    case 1:
      if (tick(r) >= 0) break;
      set_step(r, 2);
      want_clip(r, 17);
      set_timer(r, 13);
      set_h(r, kVertical, -12);
      ledge_move(r);
      break;
    case 2: {
      const i32 t = tick(r);
      if (t >= 0) {
        set_h(r, kVertical, (7 - t) * 2);
        ledge_move(r);
        break;
      }
      set_step(r, 3);
      set_h(r, kForward, 0);
      set_h(r, kVertical, (7 - tick(r)) * 2);
      ledge_move(r);
      break;
    }
    case 3:
      set_h(r, kVertical, (7 - tick(r)) * 2);
      ledge_move(r);
      break;
    case 4:
      if (tick(r) < 0) {
        set_b(r, kJoint6Section, 6);
        set_step(r, 5);
        want_clip(r, 40);
        set_timer(r, 37);
      }
      break;
    case 5:
      if (tick(r) < 0) finish(r);
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_roamer_rest(Ps1Address r) {
  const bool called = in_reach(r);
  switch (step(r)) {
    case 0:
      set_h(r, kContact, 0);
      want_clip(r, 12);
      set_timer(r, 13);
      set_step(r, 1);
      break;
    case 1:
      if (tick(r) < 0) {
        want_clip(r, 13);
        set_timer(r, (rnd(r) & 31) + 7);
        set_step(r, 2);
      }
      break;
    case 2:
      if (tick(r) < 0) {
        want_clip(r, 14);
        set_timer(r, 6);
        set_step(r, 3);
      }
      break;
    case 3:
      if (tick(r) < 0) finish(r);
      break;
    default:
      break;
  }
  // The player coming in reach ends the rest and its repeats at once.
  if (called) {
    set_b(r, kSpawnRepeats, 0);
    finish(r);
  }
  return 0;
}

i32 Stg_roamer_defeat(Ps1Address r) {
  switch (step(r)) {
    case 0: {
      clr_uh(r, kFlags, kRoamerSphere);
      set_step(r, 1);
      set_timer(r, 64);
      set_h(r, kBlink, 0);
      set_b(r, kSpawnCarry, 0);
      want_clip(r, 0);
      set_h(r, kRiseFrames, 48);
      set_h(r, kBounceFrames, 64);
      for (u32 j = 0; j < 6; ++j) {
        const Ps1Address fx = func_80031618();
        if (fx == 0) break;
        auto& e = ps1_rec<EffectSlot>(fx);
        e.flags = 3;
        e.kind = 0x83;
        std::memcpy(e.pos_a, ps1_to_host(r + 0x180 + 8 * j), 6);
      }
      for (u32 off : {0xFBu, 0x103u, 0x107u, 0x10Bu, 0x10Fu}) set_b(r, off, 0xFF);
      Stage_pickup_drop_first(r, r + 0x180);
      return 0;
    }
    case 1: {
      const i32 t = tick(r);
      if (t <= 0)
        set_step(r, 2);
      else
        set_h(r, kVertical, (h(r, kRiseFrames) - t) * 2);
      [[fallthrough]];
    }
    case 2: {
      blink(r);
      func_8002FEA4(r, 0, h(r, kVertical) * 16, 0);
      // The map move is made from 52 higher, the body's middle.
      shift_y(r, -52);
      const u32 res = func_8004B414(r);
      shift_y(r, 52);
      if (res & kGroundBit) {
        set_b(r, kRecSubStep, b(r, kRecSubStep) + 1);
        if (b(r, kRecSubStep) >= 3) {
          set_step(r, 3);
          set_timer(r, 22);
        } else {
          or_b(r, 0, 2);
          set_step(r, 1);
          set_h(r, kRiseFrames, h(r, kRiseFrames) >> 1);
          set_h(r, kBounceFrames, h(r, kBounceFrames) >> 1);
          set_timer(r, h(r, kBounceFrames));
        }
      }
      break;
    }
    case 3:
      ps1_w8(r, b(r, 0) ^ 2);
      if (tick(r) < 0) finish(r);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace stg
