/*
 * Runs a ground foe as a state machine in which state routines set a done flag and the update
 * routine chooses what follows. A frame goes from the step routine through the mode table to the
 * update, which refreshes the sight probe, applies hits, runs the state and then handles the done
 * flag; animation and the hit sphere come last. States talk to the rest through fields: the clip
 * number, the contact value carried by the sphere, the timer and the flag word. Throws, drops and
 * struck leaps all lead into state 4, the fall.
 */
#include "game/stage/enemies/kind_actor.h"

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

constexpr u32 kFlags = 0x348, kRand = 0x34A, kTimer = 0x34C, kCount = 0x34E, kContact = 0x350, kMemory = 0x352;
constexpr u32 kCentre = 0x354, kHit = 0x35C, kHitLink = 0x360, kHitSource = 0x364, kHitKind = 0x36A, kProbe = 0x36C;
constexpr u32 kStoryFlag = 0x37C, kCountdown = 0x37E;
constexpr u32 kForward = 0x44, kVertical = 0x46, kAccel = 0x4C, kGravity = 0x4E, kTurn = 0x66;

u16 flags(Ps1Address r) { return uh(r, kFlags); }
void set_flags(Ps1Address r, u32 bits) { or_uh(r, kFlags, bits); }
void clear_flags(Ps1Address r, u32 bits) { clr_uh(r, kFlags, bits); }
void finish(Ps1Address r) { set_flags(r, kEnemyStateDone); }
u8 param(Ps1Address r, u32 byte) { return ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + byte); }
u16 rnd(Ps1Address r) { return uh(r, kRand); }
i16 timer(Ps1Address r) { return h(r, kTimer); }
void set_timer(Ps1Address r, i32 v) { set_h(r, kTimer, v); }
// Lowers the timer; its new value.
i16 tick(Ps1Address r) {
  set_timer(r, timer(r) - 1);
  return timer(r);
}
void set_clip(Ps1Address r, i32 c) { set_b(r, 0xAC, c); }
// Both forms of the position, the 16-bit one and the fixed-point one, must go back together. This
// relies on save_previous_pose having run at the start of the frame.
void restore(Ps1Address r) {
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
}
void turn_round(Ps1Address r) { set_yaw(r, c_add(yaw(r), 0x800)); }
// The map move and the ground height under the new position; the move's
// result. The y change from the previous frame is left for the caller.
u32 move_on_ground(Ps1Address r) {
  const u32 res = func_8004B414(r);
  put_on_ground(r, func_80048E6C(r));
  return res;
}
// Positive means the ground fell away, since y grows downward.
i32 rise(Ps1Address r) { return h(r, 0x16) - h(r, 0x2E); }
// A step whose ground differs by more than 32 from the previous y is undone.
void step_keeping_level(Ps1Address r, i32 forward) {
  func_8002FEA4(r, forward, 0, 0);
  move_on_ground(r);
  const i32 d = rise(r);
  if (d > 32 || d < -32) restore(r);
}
void play(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }

// A walking move: walls and rises of more than 32 turn it round; a drop of
// more than 32 throws it into the fall. True when it fell.
bool walk_move(Ps1Address r, i32 forward) {
  func_8002FEA4(r, forward, 0, 0);
  // After a wall the restored y equals the previous one, so the rise below is 0 and the foe is not
  // turned a second time.
  if (move_on_ground(r) & 0xF00) {
    restore(r);
    turn_round(r);
  }
  const i32 d = rise(r);
  if (d > 32) {
    restore(r);
    return true;
  }
  if (d < -32) {
    restore(r);
    turn_round(r);
  }
  return false;
}

void launch(Ps1Address r) {
  // Bits 0-1 of the random number give a forward speed of 0, 128, 256 or 384. Bits 4-5 choose
  // vertical speed and gravity as a pair: 16 with 16, -240 with 48, -496 with 80 or -752 with 112,
  // so a higher throw is also pulled down harder. The flag is cleared, so later launches take the
  // fixed throw, whose rise of 256 is used up after four frames of 64.
  if (flags(r) & kKindActorDropIn) {
    const i32 v = rnd(r);
    set_h(r, kForward, c_sll(v, 7) & 0x180);
    set_h(r, kVertical, (1 - (v & 0x30)) * 16);
    set_h(r, kGravity, ((c_sra(v, 3) & 6) | 1) * 16);
    clear_flags(r, kKindActorDropIn);
  } else {
    set_yaw(r, yaw(r));
    set_h(r, kForward, 512);
    set_h(r, kVertical, -256);
    set_h(r, kGravity, 64);
  }
  set_timer(r, 15);
  set_h(r, kCount, 0);
  set_h(r, kContact, 0);
  // With knock-back off, hits in the air still cost life but cannot restart the throw; the second
  // landing turns it on again.
  clear_flags(r, kKindActorKnockBack | kKindActorProbe);
}

void fly(Ps1Address r) {
  // The move uses the speed from before gravity is added, so the first frame flies at the full
  // launch speed.
  func_8002FEA4(r, h(r, kForward), h(r, kVertical), 0);
  set_h(r, kVertical, c_add(h(r, kVertical), h(r, kGravity)));
  const u32 res = func_8004B414(r);
  if (res & 0xF00) set_h(r, kForward, 0);
  if (!(res & 0x1000)) return;
  set_h(r, kCount, h(r, kCount) + 1);
  // The first landing becomes a short slide in step 2, from which the fall routine bounces it once
  // more.
  if (h(r, kCount) == 1) {
    set_step(r, 2);
    set_clip(r, 5);
    set_h(r, kForward, 240);
    set_h(r, kVertical, 0);
    set_h(r, kGravity, 0);
    set_timer(r, 2);
  } else {
    // The second landing ends the fall with knock-back handling back on.
    set_flags(r, kEnemyStateDone | kKindActorKnockBack);
  }
}

}  // namespace

i32 Stg_kind_actor_step(Ps1Address r, const KindActor& k) {
  // States just write the clip number; comparing it with this copy after the mode call decides
  // which animation call is made. Choosing the clip that is already set therefore counts as no
  // change.
  set_b(r, 0xAD, b(r, 0xAC));
  save_previous_pose(r);
  // The colour is reset before the mode routine runs, so the bright colour set by a hit shows for
  // that frame and is gone in the next.
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  // One random number is drawn per frame and shared by every read in it, so choices made in the
  // same frame are not independent.
  ps1_w16(r + kRand, c_u16(psyq_rand()));
  call({k.block, 0}, b(r, kRecMode), r, "kind actor mode table");
  if (b(r, 0xAC) != b(r, 0xAD))
    func_800322A8(r, b(r, 0xAC), 0);
  else
    func_80032488(r);
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
  if ((b(r, 0) & 1) && (flags(r) & kKindActorSphere)) {
    // The sphere carries the contact value in the low bits of its word; the leap raises that value
    // and the other states set it to 0.
    std::memcpy(ps1_to_host(r + kCentre), ps1_to_host(r + 0x180), 8);
    func_800341BC(r + kCentre, 48, 0, 0x8000, b(r, 1), r + kHit, 0x04880000u | uh(r, kContact), 0x800000, 0);
  }
  set_w(r, kHit, 0);
  return 0;
}

i32 Stg_kind_actor_init(Ps1Address r, const KindActor& k) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_w(r, 0x64, 0);
  func_8002F9C4(r, 0);
  // These eight bytes are the timer, count, contact and memory fields.
  std::memset(ps1_to_host(r + kTimer), 0, 8);
  ps1_w16(r + kFlags, kKindActorTakesHits | kKindActorSphere | kKindActorKnockBack);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  set_w(r, kHit, 0);
  set_w(r, kHitLink, 0);
  Chase_init(r + kProbe, param(r, 15), -96);
  set_h(r, kCountdown, 4);
  ps1_w16(r + kStoryFlag, uh(r, 0x1A));
  set_h(r, 0x1A, 0);
  // Life is kept three times: the current value at 0x6E, the value before the last hit at 0xB2 and
  // the starting value at 0xB0.
  const i32 life = param(r, 8);
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  set_w(r, 0x10, 0);
  set_w(r, 0x78, k.block + 0x24);
  set_b(r, kRecMode, 1);
  set_clip(r, 0);
  const u8 sub = b(r, kRecSubtype);
  // While its story flag is unset, subtype 1 waits in the fall state at step 255, with the bit the
  // fall routine later sets again cleared and with neither hits nor sphere. Once the flag is set
  // at spawn, it starts wandering on the ground instead.
  if (sub == 1 && Sce_flag_test(uh(r, kStoryFlag)) == 0) {
    clr_b(r, 0, 2);
    enter(r, 4, 255);
    clear_flags(r, kKindActorTakesHits | kKindActorSphere);
    set_flags(r, kKindActorDropIn);
  } else {
    put_on_ground(r, func_80048E6C(r));
    if (sub == 0) {
      enter(r, 0);
    } else {
      enter(r, 1);
      set_h(r, kTurn, 0);
    }
  }
  a.colour = 0x4210;
  return 0;
}

i32 Stg_kind_actor_update(Ps1Address r, const KindActor& k) {
  // The spotted flag is refreshed only while the probe is on; otherwise it keeps its last value.
  if (flags(r) & kKindActorProbe) {
    if (func_8003648C(r + kProbe, r) != 0)
      set_flags(r, kKindActorSpotted);
    else
      clear_flags(r, kKindActorSpotted);
  }
  // Hits come before the state call, so a throw entered here already runs its first step in this
  // frame.
  if (flags(r) & kKindActorTakesHits) Stg_slot_hit_reaction(r);
  call({k.block + 0x0C, 1}, state(r), r, "kind actor state table");
  // A finished look-round leads to the chase if the player was spotted, a fall or leap leads to
  // the look-round, and the rest is drawn by weight.
  if (flags(r) & kEnemyStateDone) {
    const u8 s = state(r);
    if (s == 3 && (flags(r) & kKindActorSpotted))
      enter(r, 2);
    else if (s == 4 || s == 5)
      enter(r, 3);
    else
      Stg_react_pick_weighted(r, k);
    set_step(r, 0);
    set_b(r, kRecSubStep, 0);
    clear_flags(r, kEnemyStateDone);
  }
  // The damage memory fades by 1 a frame, so only hits close together add up to a throw.
  if (h(r, kMemory) != 0) set_h(r, kMemory, h(r, kMemory) - 1);
  if (flags(r) & kKindActorDefeated) {
    // The countdown starts at 4 and must go below 0, so the burst comes on the fifth update,
    // counting the one with the fatal hit.
    set_h(r, kCountdown, h(r, kCountdown) - 1);
    if (h(r, kCountdown) < 0) {
      burst_at(r + 0x14, 0x41);
      func_80031824(r);
      Stage_pickup_drop_first(r, r + 0x180);
      func_8001A050(kSoundEnemyDefeat, r + 0x180);
    }
  }
  return 0;
}

i32 Stg_kind_actor_release(Ps1Address r) {
  func_80031824(r);
  return 0;
}

i32 Stg_react_pick_weighted(Ps1Address r, const KindActor& k) {
  // The draw of 0-15 is held against running sums: with weights 4, 4, 4 and 2, a draw of 5 passes
  // 4 and stops at 8, picking 1. A draw of 14 or 15 reaches no sum and leaves pick at 4, which
  // wanders on with the turn rate already stored.
  const i32 n = rnd(r) & 15;
  i32 sum = 0;
  i32 pick = 4;
  for (i32 i = 0; i < 4; ++i) {
    sum += ps1_r8(k.block + 0x30 + static_cast<u32>(i));
    if (n < sum) {
      pick = i;
      break;
    }
  }
  if (pick == 0) {
    enter(r, 3);
    return 1;
  }
  enter(r, 1);
  if (pick == 1 || pick == 2) set_h(r, kTurn, 16);
  if (pick == 3) set_h(r, kTurn, -16);
  return 1;
}

i32 Stg_slot_hit_reaction(Ps1Address r) {
  const u32 hit = w(r, kHit);
  i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 1;
  // Damage without one of these three bits costs no life and just plays the no-damage sound.
  if (!(hit & 0x38000000)) {
    play(r, kSoundEnemyNoDamage);
    return 1;
  }
  const i32 threshold = param(r, 9);
  set_h(r, 0xB2, h(r, 0x6E));
  set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
  if (h(r, 0x6E) <= 0) {
    // The mask drops hit handling, so nothing more is counted during the countdown. Knock-back is
    // forced on and the damage raised to the threshold, so the fatal hit throws the foe even if it
    // was small.
    ps1_w16(r + kFlags, c_u16((flags(r) & 0xFF75) | kKindActorKnockBack | kKindActorDefeated));
    damage = threshold;
  }
  const bool knock_bit = hit & 0x20000000;
  if (flags(r) & kKindActorKnockBack) {
    // With a threshold of 10, hits of 6 in two successive frames give 6, fade to 5, then 11, and
    // throw it; five frames apart they reach only 7.
    set_h(r, kMemory, c_add(h(r, kMemory), damage));
    if (knock_bit || h(r, kMemory) >= threshold) {
      play(r, kSoundEnemyKnockBack);
      if (b(r, kHitKind) & 1) {
        i32 e = Bearing_between_svec(r + 0x14, r + kHitSource);
        // The yaw is put on the line to the source, using whichever end is within a quarter turn
        // of the present yaw. A difference of 0x600 becomes 0xA00 here, has bit 0x800 set and is
        // flipped by half a turn; 0x200 becomes 0x600 and stays.
        if (c_add(c_sub(e, yaw(r)), 1024) & 0x800) e = c_add(e, 0x800);
        set_yaw(r, e);
      } else {
        // A direction source is seen as from the fixed point, as the hit
        // direction class reads it.
        set_yaw(r, Bearing_between_svec(r + kHitSource, kHitReferencePointAddr));
      }
      enter(r, 4);
      set_h(r, kMemory, 0);
    } else {
      play(r, kSoundEnemyHit);
    }
  } else {
    play(r, knock_bit || h(r, kMemory) >= threshold ? kSoundEnemyKnockBack : kSoundEnemyHit);
  }
  ps1_rec<ActorRecord>(r).colour = 0x7FFF;
  return 1;
}

i32 Stg_kind_actor_wait(Ps1Address r) {
  if (step(r) == 0) {
    clear_flags(r, kKindActorProbe);
    set_clip(r, 0);
    set_h(r, kContact, 0);
    set_timer(r, 59);
    set_step(r, 1);
    return 0;
  }
  if (tick(r) < 0) finish(r);
  return 0;
}

i32 Stg_kind_actor_wander(Ps1Address r) {
  if (step(r) == 0) {
    clear_flags(r, kKindActorProbe);
    set_clip(r, 1);
    set_h(r, kForward, 48);
    set_h(r, kAccel, 4);
    set_h(r, kContact, 0);
    // The timer is also lowered in this setup frame, giving 51 frames in all: one stride of 25
    // moves and one of 26. Each stride starts again at 48 and gains 4 a move.
    set_timer(r, 50);
    set_h(r, kCount, 24);
    set_step(r, 1);
  } else {
    set_h(r, kCount, h(r, kCount) - 1);
    if (h(r, kCount) < 0) {
      set_h(r, kCount, 25);
      set_h(r, kForward, 48);
    }
  }
  set_yaw(r, c_add(yaw(r), h(r, kTurn)));
  const i32 forward = h(r, kForward);
  set_h(r, kForward, c_add(forward, h(r, kAccel)));
  // The early return keeps the done flag unset, which would otherwise replace the fall just
  // entered.
  if (walk_move(r, forward)) {
    enter(r, 4);
    return 0;
  }
  if (tick(r) < 0) finish(r);
  return 0;
}

i32 Stg_kind_actor_chase(Ps1Address r) {
  if (step(r) == 0) {
    set_clip(r, 2);
    set_h(r, kContact, 0);
    set_timer(r, 11);
    set_step(r, 1);
  } else if (tick(r) < 0) {
    set_timer(r, 12);
  }
  turn_to_player(r, 48);
  // The stride is the clip frame's own length byte.
  if (walk_move(r, clip_event(r))) {
    enter(r, 4);
    return 0;
  }
  // The leap is tested before the loss of sight, so a close player in front is leapt at even if
  // the probe has just lost him.
  if (player_dist(r) <= 124999 && faces_player(r, 64, 0x400)) {
    enter(r, 5);
    return 0;
  }
  if (!(flags(r) & kKindActorSpotted)) {
    clear_flags(r, kKindActorProbe);
    finish(r);
  }
  return 0;
}

i32 Stg_kind_actor_back_off_advance(Ps1Address r) {
  if (step(r) == 0) {
    set_clip(r, 7);
    set_timer(r, 12);
    set_h(r, kContact, 0);
    Chase_reset(r + kProbe);
    set_step(r, 1);
  }
  if (step(r) == 1) {
    const i16 t = tick(r);
    // The timer values 11 down to 3 give nine backward steps of 80, 720 in all, and the last
    // frames stand still.
    if (t > 2) step_keeping_level(r, -80);
    if (t < 0) {
      set_flags(r, kKindActorProbe);
      set_step(r, 2);
      set_timer(r, 5);
      set_clip(r, 12 + (rnd(r) & 1));
    }
    return 0;
  }
  if (step(r) == 2) {
    if (tick(r) >= 0) return 0;
    set_step(r, 3);
    set_clip(r, b(r, 0xAC) + 2);
    set_timer(r, (rnd(r) & 7) + 8);
    // When the test holds the foe looks round 1 to 4 times, otherwise 3 to 10 times.
    const bool facing = Bearing_in_opposed_windows_vec(r + 0x1C, yaw(r), 0x400, kPlayerPosFx, h(kPlayerYaw, 0), 0x800);
    set_h(r, kCount, facing ? (rnd(r) & 3) + 1 : (rnd(r) & 7) + 3);
  }
  if (step(r) == 3) {
    if (tick(r) >= 0) {
      // Spotting the player cuts the looking short: the current timer runs out, the count drops
      // below 0 and the advance begins.
      if (flags(r) & kKindActorSpotted) set_h(r, kCount, 0);
      return 0;
    }
    set_h(r, kCount, h(r, kCount) - 1);
    if (h(r, kCount) >= 0) {
      set_clip(r, b(r, 0xAC) ^ 1);
      set_timer(r, (rnd(r) & 7) + 7);
      return 0;
    }
    set_step(r, 4);
    set_clip(r, b(r, 0xAC) + 2);
    set_timer(r, 13);
  }
  if (step(r) == 4) {
    // Fourteen steps of 51 make 714, nearly undoing the 720 it backed away.
    step_keeping_level(r, 51);
    if (tick(r) < 0) finish(r);
  }
  return 0;
}

i32 Stg_kind_actor_fall(Ps1Address r) {
  switch (step(r)) {
    case 255:
      // A hidden foe stays at step 255 until the flag is set; hits and the sphere must be switched
      // on here because init left them off.
      if (Sce_flag_test(uh(r, kStoryFlag)) != 1) return 0;
      or_b(r, 0, 2);
      set_step(r, 1);
      set_clip(r, 4);
      set_flags(r, kKindActorTakesHits | kKindActorSphere);
      launch(r);
      fly(r);
      return 0;
    case 0:
      set_step(r, 1);
      set_clip(r, 4);
      launch(r);
      fly(r);
      return 0;
    case 1:
      fly(r);
      return 0;
    case 2:
      // The timer of 2 allows two sliding frames; the third starts the smaller bounce and returns
      // to step 1.
      if (tick(r) >= 0) {
        func_8002FEA4(r, h(r, kForward), h(r, kVertical), 0);
        func_8004B414(r);
        return 0;
      }
      set_step(r, 1);
      set_h(r, kForward, 136);
      set_h(r, kVertical, -240);
      set_h(r, kGravity, 48);
      fly(r);
      return 0;
    default:
      return 0;
  }
}

i32 Stg_kind_actor_leap(Ps1Address r) {
  // The hit word is still readable here because the step routine clears it after the state has
  // run.
  const bool struck = w(r, kHit) & 0x02000000;
  if (struck) set_h(r, kContact, 0);
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_clip(r, 7);
      set_timer(r, 9);
      clear_flags(r, kKindActorProbe);
      set_h(r, kContact, param(r, 10));
      return 0;
    case 1:
      if (tick(r) >= 0) {
        step_keeping_level(r, -80);
      } else {
        set_step(r, 2);
        set_clip(r, 8);
        set_timer(r, 10);
      }
      return 0;
    case 2:
      if (tick(r) >= 0) return 0;
      set_step(r, 3);
      set_timer(r, -3);
      set_clip(r, 9);
      func_8002FEA4(r, 1600, -1440, 0);
      func_8004B414(r);
      play(r, kSoundKindActorLeap);
      return 0;
    case 3: {
      // The timer counts up from -3, so dy runs -16, -4, 0, 4, 16, 36: a curve that rises, hangs
      // and then falls ever faster. It is added to both the 16-bit and the 16.16 height to keep
      // them equal.
      const i32 t = timer(r) + 1;
      set_timer(r, t);
      const i32 dy = c_mul(t >= 0 ? 4 : -4, c_mul(t, t));
      set_h(r, 0x16, h(r, 0x16) + dy);
      set_w(r, 0x20, static_cast<u32>(c_add(static_cast<i32>(w(r, 0x20)), c_sll(dy, 16))));
      func_8002FEA4(r, 880, 0, 0);
      const u32 res = func_8004B414(r);
      if (res & 0xF00) set_h(r, kForward, 0);
      if (res & 0x1000) {
        set_step(r, 4);
        set_clip(r, 10);
        set_timer(r, 10);
        set_h(r, kContact, 0);
      }
      // This comes after the landing test, so a strike in the landing frame still ends in the
      // fall, facing the other way.
      if (struck) {
        enter(r, 4);
        set_b(r, kRecSubStep, 0);
        set_h(r, kContact, 0);
        turn_round(r);
      }
      return 0;
    }
    case 4:
      step_keeping_level(r, 160);
      // Ten steps of 160 carry the foe on after landing before the state is done.
      if (tick(r) == 0) finish(r);
      return 0;
    default:
      return 0;
  }
}

}  // namespace stg
