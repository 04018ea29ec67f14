/*
 * Runs one walking foe for a frame: the mode routine updates sight and damage, runs the handler of
 * the current state, and chooses the next state when that handler raises kEnemyStateDone. The
 * handlers share one step byte, one sub-step byte, one timer and one contact value in the record,
 * so a state must be entered with its steps at zero. Movement goes through the map and ground
 * checks, which fall back on the pose saved at the start of the frame. A hit takes effect before
 * the state handler runs, so it can switch the state within the same frame. Defeat is a flag with
 * a short countdown, kept apart from the states.
 */
#include "game/stage/enemies/ruin_walker.h"

#include <cstring>
#include <cstdlib>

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

constexpr u32 kFlags = 0x328, kRand = 0x32A, kTimer = 0x32C, kRow = 0x32E, kContact = 0x330, kMemory = 0x332;
constexpr u32 kBodyPos = 0x334, kHit = 0x33C, kHitSource = 0x344, kHitKind = 0x34A, kProbe = 0x34C;
constexpr u32 kFireCool = 0x35C, kLungeCool = 0x35E, kCountdown = 0x360, kFlag = 0x362, kHopTable = 0x364;
constexpr u32 kBurst = 0x368, kLastTurn = 0x36C, kPlayerSide = 0x36E, kMapResult = 0x370, kLastShot = 0x374;
// The last two are neighbouring halfwords, which setup clears together with one four-byte memset
// at 0x64.
constexpr u32 kNextState = 0x0E, kTurnRate = 0x66, kChargeLimit = 0x64;

u16 flags(Ps1Address r) { return uh(r, kFlags); }
void set_flags(Ps1Address r, u32 bits) { or_uh(r, kFlags, bits); }
void clear_flags(Ps1Address r, u32 bits) { clr_uh(r, kFlags, bits); }
bool seen(Ps1Address r) { return flags(r) & kWalkerSeen; }
bool scripted(Ps1Address r) { return b(r, kRecSubtype) & 0x20; }
// The row is picked by the record's kind byte and by kRow, which setup makes 0 or 1, so the two
// variants of a kind can differ in damage limits, contact values and cooldowns.
u8 param(Ps1Address r, u32 byte) {
  return ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), static_cast<u32>(h(r, kRow))) + byte);
}
void contact(Ps1Address r, i32 v) { ps1_w16(r + kContact, c_u16(v)); }
i16 timer(Ps1Address r) { return h(r, kTimer); }
void set_timer(Ps1Address r, i32 v) { set_h(r, kTimer, v); }
// Lowers the timer; its new value.
i16 tick(Ps1Address r) {
  // A timer set to n gives n calls that return 0 or more, and the next one returns -1. With 29 the
  // calls return 28 down to 0, and the thirtieth is negative. Handlers that test the old value
  // with t <= 1 instead end on call n.
  set_timer(r, timer(r) - 1);
  return timer(r);
}
// Only raises the flag. The state changes after the handler has returned, in
// Stg_actor_mode_update, so code after this call still runs in the old state.
void finish(Ps1Address r) { set_flags(r, kEnemyStateDone); }
void next_clip(Ps1Address r) { set_b(r, 0xAC, b(r, 0xAC) + 1); }
void forward(Ps1Address r, i32 d) { func_8002FEA4(r, d, 0, 0); }
// The result is kept because callers test several bits of it afterwards: 0xF00 for walls and
// 0x1000 for the floor.
void map_move(Ps1Address r) { set_w(r, kMapResult, func_8004B414(r)); }
bool wall(Ps1Address r) { return w(r, kMapResult) & 0xF00; }
void event_sound(Ps1Address r, i32 id) {
  if (clip_event(r) == 1) func_8001A050(id, r + 0x14);
}
void keep_turn(Ps1Address r, i32 limit) { set_h(r, kLastTurn, turn_to_player(r, limit)); }

// Y on the ground under the new position; a drop of more than 32 from the
// previous y is a ledge and the move is undone. True at a ledge.
bool ground_check(Ps1Address r) {
  // The absolute difference is compared, so a rise of more than 32 is undone as well: from 100,
  // both 60 and 140 are refused.
  const i32 g = func_80048E6C(r);
  put_on_ground(r, g);
  if (std::abs(g - h(r, 0x2E)) <= 32) return false;
  // The short position and the fixed-point position must go back together; restoring one alone
  // would leave the two disagreeing at the next move.
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
  return true;
}
// Goes through state 1 and leaves the state that follows in kNextState, which the mode update
// reads when state 1 finishes.
void turn_then(Ps1Address r, i32 next) {
  set_b(r, kRecSubStep, 0);
  enter(r, 1);
  set_b(r, kNextState, next);
}

}  // namespace

i32 Stg_actor_frame_update(Ps1Address r, const Walker& wk) {
  // The clip is noted before the mode routine so that the comparison below can tell whether a
  // handler changed it. The pose is saved here too, since ground_check restores it later in the
  // frame.
  set_b(r, 0xAD, b(r, 0xAC));
  save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  ps1_w16(r + kRand, c_u16(psyq_rand()));
  call({wk.block, 0}, b(r, kRecMode), r, "ruin walker mode table");
  if (b(r, 0xAC) != b(r, 0xAD))
    func_800322A8(r, b(r, 0xAC), 0);
  else
    func_80032488(r);
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
  // The hit word's address is handed over with the body and the word is cleared just below, so a
  // hit found in the next frame has been written after that clear.
  if ((b(r, 0) & 1) && (flags(r) & kWalkerBodyQueued)) {
    std::memcpy(ps1_to_host(r + kBodyPos), ps1_to_host(r + 0x180), 8);
    func_800341BC(r + kBodyPos, 80, 0, 0x8000, b(r, 1), r + kHit, uh(r, kContact) | 0x04880000u, 0x800000, 0);
  }
  set_w(r, kHit, 0);
  return 0;
}

// Fills the record, then sets mode 1 so that the next frame update takes the second entry of the
// mode table. Life comes from a row byte and the level in byte 0x0F: a byte of 10 with level 2
// gives 10 x 16 x 3 = 480.
i32 Stg_actor_setup(Ps1Address r, const Walker& wk) {
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  or_b(r, 0, 2);
  std::memset(ps1_to_host(r + 0x64), 0, 4);
  std::memset(ps1_to_host(r + 0x44), 0, 8);
  func_8002F9C4(r, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0;
  contact(r, 0);
  std::memset(ps1_to_host(r + kHit), 0, 8);
  // A scripted walker starts with no flags, so it queues no body and takes no hits.
  ps1_w16(r + kFlags, scripted(r) ? 0 : kWalkerCanBeHit | kWalkerBodyQueued | kWalkerKnockBack);
  set_timer(r, 0);
  set_h(r, kRow, (b(r, 0x0C) >> 4) & 1);
  Chase_init(r + kProbe, param(r, 15), -96);
  set_h(r, kCountdown, 4);
  set_h(r, kLastTurn, 0);
  set_h(r, kFireCool, 0);
  set_h(r, kLungeCool, 0);
  set_w(r, kBurst, 0);
  set_w(r, kMapResult, 0);
  set_h(r, kFlag, h(r, 0x1A));
  set_w(r, 0x10, 0);
  set_w(r, 0x78, wk.block + 0x38);
  // QUIRK: the product reaches 255 x 16 x 128 = 522,240 and is stored in 16
  // bits, as the stage data was tuned for: large multipliers wrap.
  const i32 life = c_mul(c_mul(param(r, 8), 16), (b(r, 0x0F) & 0x7F) + 1);
  // 0x6E is the life that hits lower, 0xB2 later receives the life from before the latest hit, and
  // 0xB0 keeps the starting value here.
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  set_b(r, kRecMode, 1);
  // Subtype bit 0x40 starts the foe in state 8, 32 units lower, instead of on the ground. Y grows
  // downward, and both forms of the position are moved by the same amount.
  if (b(r, kRecSubtype) & 0x40) {
    enter(r, 8, 0);
    set_b(r, kRecSubStep, 0);
    set_h(r, 0x16, h(r, 0x16) + 32);
    set_w(r, 0x20, static_cast<u32>(c_add(static_cast<i32>(w(r, 0x20)), 32 << 16)));
    set_b(r, 0xAC, 12);
  } else {
    put_on_ground(r, func_80048E6C(r));
    enter(r, 0);
    set_b(r, 0xAC, 0);
  }
  a.colour = 0x4210;
  return 0;
}

i32 Stg_actor_mode_update(Ps1Address r, const Walker& wk) {
  // The probe is not run for scripted walkers, so they never count as having seen the player.
  if (!scripted(r) && func_8003648C(r + kProbe, r) != 0)
    set_flags(r, kWalkerSeen);
  else
    clear_flags(r, kWalkerSeen);
  // Must come before the state call: a state entered by the hit then runs at once.
  if (flags(r) & kWalkerCanBeHit) Stg_actor_take_hit(r, wk);
  call({wk.block + 0x0C, 1}, state(r), r, "ruin walker state table");
  if (flags(r) & kEnemyStateDone) {
    // The order decides. State 1 goes where turn_then asked, state 6 with 50 life or less goes to
    // 5, a foe that sees the player goes to 9, and otherwise the choice is random.
    const u8 st = state(r);
    if (st == 1)
      enter(r, b(r, kNextState));
    else if (st == 6 && h(r, 0x6E) <= 50)
      enter(r, 5);
    else if (seen(r))
      enter(r, 9);
    else
      Stg_turn_pick_weighted(r, wk);
    clr_b(r, kRecSubtype, 0x40);
    set_step(r, 0);
    set_b(r, kRecSubStep, 0);
    clear_flags(r, kEnemyStateDone);
  }
  // kMemory holds recent damage and fades by one a frame. With a threshold of 60, a hit of 40
  // followed ten frames later by one of 25 gives 30 + 25 = 55, which does not knock back.
  for (u32 off : {kFireCool, kLungeCool, kMemory})
    if (h(r, off) != 0) set_h(r, off, h(r, off) - 1);
  if (flags(r) & kWalkerDefeat) {
    // Setup leaves the count at 4, so the burst comes on the fifth frame, counting the one with
    // the fatal hit. Stg_bounce_update sets it to 0 to burst in the same frame.
    set_h(r, kCountdown, h(r, kCountdown) - 1);
    if (h(r, kCountdown) < 0) {
      set_w(r, kBurst, burst_at(r + 0x14, 0x41));
      func_80031824(r);
      Stage_pickup_drop_row(r, r + 0x180, h(r, kRow));
      func_8001A050(kSoundEnemyDefeat, r + 0x180);
    }
  }
  return 0;
}

i32 Stg_turn_pick_weighted(Ps1Address r, const Walker& wk) {
  // A number from 0 to 15 is compared with the running sum of three weights. Weights 6, 4, 4 give
  // straight for 0 to 5, a turn of 16 for 6 to 9, -16 for 10 to 13, and state 0 for 14 and 15.
  const i32 pick = uh(r, kRand) & 15;
  i32 total = 0;
  static constexpr i32 kTurns[3] = {0, 16, -16};
  for (u32 i = 0; i < 3; ++i) {
    total += ps1_r8(wk.block + 0x68 + i);
    if (total > pick) {
      enter(r, 2);
      set_h(r, kTurnRate, kTurns[i]);
      return 1;
    }
  }
  enter(r, 0);
  return 1;
}

// The low 24 bits of the hit word are the damage and the high bits its type. Damage without any of
// the bits in 0x38000000 only makes a sound. Otherwise life falls, and the knockback flag decides
// whether the state may be interrupted.
i32 Stg_actor_take_hit(Ps1Address r, const Walker& wk) {
  const u32 hit = w(r, kHit);
  i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 1;
  if (!(hit & 0x38000000)) {
    func_8001A050(kSoundEnemyNoDamage, r + 0x14);
    return 1;
  }
  const i32 threshold = param(r, 9);
  set_h(r, 0xB2, h(r, 0x6E));
  set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
  if (h(r, 0x6E) <= 0) {
    // No further hit is taken after this one. Setting the flag and raising the damage to the
    // threshold sends the fatal hit down the knockback path, even if the current state had
    // switched knockback off.
    clear_flags(r, kWalkerCanBeHit);
    set_flags(r, kWalkerKnockBack | kWalkerDefeat);
    damage = threshold;
  }
  const bool knock_bit = hit & 0x20000000;
  if (flags(r) & kWalkerKnockBack) {
    set_h(r, kMemory, c_add(h(r, kMemory), damage));
    const bool knock = knock_bit || h(r, kMemory) >= threshold;
    if (!knock) {
      // A light hit interrupts only row 0, and not when it is already in state 6; row 1 carries on
      // with what it was doing.
      if (h(r, kRow) == 0) {
        if (state(r) != 6) {
          enter(r, 6);
          set_b(r, kRecSubStep, 0);
        }
      }
      func_8001A050(kSoundEnemyHit, r + 0x14);
    } else if (state(r) == 5) {
      // State 5 is not broken off by a knock; it checks life itself and finishes when none is
      // left.
      func_8001A050(kSoundEnemyHit, r + 0x14);
    } else {
      func_8001A050(kSoundEnemyKnockBack, r + 0x14);
      const i32 y = yaw(r);
      i32 bearing;
      if (b(r, kHitKind) & 1) {
        bearing = Bearing_between_svec(r + 0x14, r + kHitSource);
        // Angles have 4096 steps to a turn, and this test is true within a quarter turn. A
        // difference of 200 gives 1224, bit 0x800 clear, so the foe faces the source; 2000 gives
        // 3024, bit set, so it turns its back to it.
        const bool ahead = (c_add(c_sub(y, bearing), 1024) & 0x800) == 0;
        set_yaw(r, ahead ? bearing : c_add(bearing, 2048));
        enter(r, ahead ? 7 : 8);
      } else {
        bearing = Bearing_between_svec(wk.block + 0x6C, r + kHitSource);
        // The pairing of states is reversed in this form: a yaw along the bearing leads to 8 and
        // one against it to 7.
        const bool along = (c_add(c_sub(bearing, y), 1024) & 0x800) == 0;
        set_yaw(r, along ? bearing : c_add(bearing, 2048));
        enter(r, along ? 8 : 7);
      }
      set_h(r, kLastTurn, bearing);
      set_b(r, kRecSubStep, 0);
      // Starting again from zero means that the next knock has to build up the whole threshold.
      set_h(r, kMemory, 0);
    }
  } else {
    // With knockback off, the damage is not added to the memory and the state stays; the threshold
    // affects nothing but the choice of sound.
    const bool plain = !knock_bit && h(r, kMemory) < threshold;
    func_8001A050(plain || state(r) == 5 ? kSoundEnemyHit : kSoundEnemyKnockBack, r + 0x14);
  }
  clr_b(r, kRecSubtype, 0x40);
  // Lasts a single frame, because the frame update sets the colour back before it runs the mode
  // routine.
  ps1_rec<ActorRecord>(r).colour = 0x7FFF;
  return 1;
}

i32 Stg_actor_wait_or_wake(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_b(r, 0xAC, 0);
      // Subtype bit 0x80 selects the sleeping start. It is cleared at once, so later visits to
      // this state are a plain pause of 30 timer calls.
      set_step(r, (b(r, kRecSubtype) & 0x80) ? 2 : 1);
      clr_b(r, kRecSubtype, 0x80);
      contact(r, 0);
      set_timer(r, 29);
      break;
    case 1:
      if (tick(r) < 0) finish(r);
      break;
    case 2: {
      // Left set on waking, so that the first charge takes its length from byte 0x0D; the charge
      // then clears it.
      set_flags(r, kWalkerWoken);
      const bool wake = scripted(r) ? Sce_flag_test(static_cast<u16>(h(r, kFlag))) != 0
                                    : player_dist(r) <= 0x31FFFF || (w(r, kHit) & 0xFFFFFF) != 0;
      if (wake) {
        set_b(r, kRecSubStep, 0);
        enter(r, 3);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

i32 Stg_actor_turn_to_player(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_b(r, 0xAC, 1);
    const i32 d = func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 2048);
    // An eighth of the angle becomes the limit per frame. keep_turn runs on nine frames, the first
    // and last included, so 803 gives a limit of 100 and the ninth turn covers the remainder lost
    // in the shift.
    set_h(r, kTurnRate, static_cast<i32>(static_cast<u32>(std::abs(d)) >> 3));
    contact(r, 0);
    set_timer(r, 7);
  } else if (tick(r) < 0) {
    finish(r);
  }
  keep_turn(r, h(r, kTurnRate));
  return 0;
}

i32 Stg_actor_wander_walk(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_b(r, 0xAC, 1);
    contact(r, 0);
  }
  event_sound(r, kSoundWalkerStep);
  set_yaw(r, c_add(yaw(r), h(r, kTurnRate)));
  forward(r, 52);
  map_move(r);
  // A ledge or wall takes precedence over sight: the foe first turns in state 1, then goes to 4 if
  // it sees the player or back to 2. Short circuiting skips the wall test at a ledge.
  if (ground_check(r) || wall(r))
    turn_then(r, seen(r) ? 4 : 2);
  else if (seen(r))
    finish(r);
  return 0;
}

namespace {

void charge_run(Ps1Address r) {
  // This hit bit ends the run before any movement is made in the frame.
  if (w(r, kHit) & 0x02000000) {
    enter(r, 6);
    set_b(r, kRecSubStep, 0);
    return;
  }
  turn_to_player(r, h(r, kChargeLimit));
  forward(r, 768);
  map_move(r);
  if (ground_check(r)) {
    // ground_check has already put the foe back, and bit 0x40 makes the hops use the ledge table,
    // the slower speed and a contact value.
    or_b(r, kRecSubtype, 0x40);
    enter(r, 8);
    set_b(r, kRecSubStep, 0);
    set_timer(r, -1);
  } else if (wall(r)) {
    // A negative timer makes the next frame fall through step 3 into step 4 and end the charge
    // there.
    set_timer(r, -1);
  }
}

void charge_end_count(Ps1Address r) {
  if (scripted(r)) func_80031824(r);
  if (tick(r) < 0) {
    finish(r);
    set_h(r, kFireCool, 30);
  }
}

}  // namespace

// Waits in two short steps, runs, then counts out an ending. The run lasts as many frames as the
// timer set in step 2: with 45, step 3 runs for 42 frames and step 4 for the last 3, unless a
// wall, ledge or hit cuts it short.
i32 Stg_actor_charge_at_player(Ps1Address r) {
  if (w(r, kHit) & 0x02000000) contact(r, 0);
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_h(r, kChargeLimit, 0);
      set_timer(r, 5);
      set_b(r, 0xAC, 2);
      contact(r, param(r, 10));
      [[fallthrough]];
    case 1:
      if (tick(r) < 0) {
        set_step(r, 2);
        set_timer(r, 4);
      }
      break;
    case 2: {
      const i16 t = timer(r);
      set_timer(r, t - 1);
      if (t <= 1) {
        set_step(r, 3);
        func_8001A050(kSoundWalkerCharge, r + 0x14);
        if (flags(r) & kWalkerWoken) {
          clear_flags(r, kWalkerWoken);
          set_timer(r, b(r, 0x0D));
        } else {
          set_timer(r, 45);
        }
      }
      break;
    }
    case 3:
      if (timer(r) > 3) {
        set_timer(r, timer(r) - 1);
        charge_run(r);
        break;
      }
      set_step(r, 4);
      // The turn limit is 0 for the main run and rises to 256 for the last frames, letting the foe
      // swing toward the player at the end.
      set_h(r, kChargeLimit, 256);
      [[fallthrough]];
    case 4:
      if (tick(r) < 0) {
        next_clip(r);
        set_step(r, 5);
        set_timer(r, 10);
        contact(r, 0);
        if (scripted(r)) {
          func_80031824(r);
          charge_end_count(r);
        } else {
          // The scripted branch has already ticked once from 10, so both kinds leave this frame
          // with 9.
          set_timer(r, 9);
        }
      } else {
        charge_run(r);
      }
      break;
    case 5:
      charge_end_count(r);
      break;
    default:
      break;
  }
  return 0;
}

// Steps back for 13 frames, fires, recoils and walks forward again. Row 1 fires as soon as the
// retreat ends, while row 0 waits 15 frames first. The shot comes from the copy's own spawn
// routine.
i32 Stg_actor_back_off_and_fire(Ps1Address r, const Walker& wk) {
  auto fire = [&] {
    next_clip(r);
    set_step(r, 3);
    set_timer(r, 11);
    wk.spawn_shot(r);
  };
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_b(r, 0xAC, 21);
      set_timer(r, 13);
      contact(r, 0);
      func_8001A050(kSoundWalkerBackOff, r + 0x14);
      [[fallthrough]];
    case 1:
      if (tick(r) >= 0) {
        forward(r, -112);
        // The result is ignored: at a ledge the step is undone and the foe stays in place while
        // the timer runs on.
        ground_check(r);
      } else if (h(r, kRow) == 1) {
        fire();
      } else {
        set_step(r, 2);
        set_timer(r, 15);
      }
      break;
    case 2: {
      const i16 t = timer(r);
      set_timer(r, t - 1);
      if (t <= 1) fire();
      break;
    }
    case 3:
      if (tick(r) >= 0) {
        // The recoil dies away with the timer: -320 on the first frame, then -288, down to 0, for
        // 1760 in all. The forward steps afterwards give back six times 224, or 1344.
        forward(r, -(timer(r) * 32));
      } else {
        set_step(r, 4);
        set_timer(r, 5);
        forward(r, 224);
      }
      break;
    case 4:
      if (tick(r) >= 0) {
        forward(r, 224);
        ground_check(r);
      } else {
        finish(r);
        set_h(r, kFireCool, param(r, 12));
      }
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_actor_spawn_shot(Ps1Address r) {
  const Ps1Address shot = func_80031518();
  set_w(r, kLastShot, shot);
  // With no object available the attack plays on without a shot, and kLastShot stays 0.
  if (shot == 0) return 0;
  return Stg_actor_spawn_shot_part_0(r, shot);
}

i32 Stg_actor_spawn_shot_part_0(Ps1Address r, Ps1Address shot) {
  auto& s = ps1_rec<ObjectRecord>(shot);
  s.flags = 1;
  // Heights are in 16.16 form and y grows downward, so 0x500000 puts the shot 80 units above the
  // foe's origin and 0x3C0000 puts it 60 above.
  const i32 wy = static_cast<i32>(w(r, 0x20));
  if (h(r, kRow) == 1) {
    s.kind = 9;
    s.subtype = 3;
    s.pos_fx[1] = c_sub(wy, 0x500000);
  } else {
    s.kind = 6;
    s.subtype = 0;
    s.pos_fx[1] = c_sub(wy, 0x3C0000);
    set_w(shot, 0x9C, 32);
    set_w(shot, 0xA0, 16);
    func_8001A050(kSoundWalkerShot, r + 0x14);
  }
  s.pos_fx[0] = static_cast<i32>(w(r, 0x1C));
  s.pos_fx[2] = static_cast<i32>(w(r, 0x24));
  set_h(shot, 0x64, yaw(r));
  func_80030150(shot + 0x1C, shot + 0x14);
  Position_add_rotated_offset(shot + 0x14, shot + 0x1C, yaw(r), 1760, 0, 0);
  return 0;
}

i32 Stg_bounce_update(Ps1Address r) {
  if (w(r, kHit) & 0x02000000) contact(r, 0);
  switch (step(r)) {
    case 0: {
      set_step(r, 1);
      set_b(r, 0xAC, 4);
      set_h(r, 0x46, 32);
      set_h(r, 0x4E, 16);
      // Velocity points opposite to the yaw. A full sine of 4096 becomes -4096 / 128 = -32.
      set_h(r, 0x44, c_sra(c_neg(rsin(yaw(r))), 7));
      set_h(r, 0x48, c_sra(c_neg(rcos(yaw(r))), 7));
      set_timer(r, 115);
      // While this is off, hits still cost life but do not build up knockback memory.
      clear_flags(r, kWalkerKnockBack);
      contact(r, param(r, 10));
      break;
    }
    case 1: {
      event_sound(r, kSoundWalkerLunge);
      if (tick(r) < 0 || (w(r, kHit) & 0x02000000)) {
        set_step(r, 2);
        contact(r, 0);
        set_timer(r, 1);
        break;
      }
      if (h(r, 0x6E) <= 0) {
        finish(r);
        break;
      }
      auto& a = ps1_rec<ActorRecord>(r);
      // The timer starts at 115, so the first 15 frames, with values 114 to 100, have no sideways
      // movement.
      if (timer(r) < 100) {
        a.pos_fx[0] = c_add(a.pos_fx[0], h(r, 0x44));
        a.pos_fx[2] = c_add(a.pos_fx[2], h(r, 0x48));
      }
      if (a.pos[1] != func_80048E6C(r)) {
        a.pos_fx[1] = c_add(a.pos_fx[1], h(r, 0x46));
        set_h(r, 0x46, h(r, 0x46) + h(r, 0x4E));
      } else {
        set_h(r, 0x46, 32);
      }
      func_80030150(r + 0x1C, r + 0x14);
      map_move(r);
      const u32 m = w(r, kMapResult);
      if (m & 0xF00) {
        func_8001A050(kSoundWalkerBounce, r + 0x14);
        const i32 x = h(r, 0x44), z = h(r, 0x48);
        // The sign is forced by the side touched instead of being flipped, so touching the same
        // wall on two frames in a row cannot send the foe back into it.
        if (m & 0x100) set_h(r, 0x44, -std::abs(x));
        if (m & 0x200) set_h(r, 0x44, std::abs(x));
        if (m & 0x400) set_h(r, 0x48, -std::abs(z));
        if (m & 0x800) set_h(r, 0x48, std::abs(z));
      }
      break;
    }
    case 2:
      if (tick(r) < 0) {
        // The bounce ends in defeat by itself. With the countdown at 0, the mode update bursts the
        // foe right after this handler returns.
        set_flags(r, kEnemyStateDone | kWalkerDefeat);
        set_h(r, 0x6E, 0);
        set_h(r, kCountdown, 0);
      }
      break;
    default:
      break;
  }
  return 0;
}

// Fall speed climbs from 1 to 10 in ten frames and then holds, scaled by 128 for the move.
// Touching the floor earlier does not end the state: the timer must be negative too, so the
// eleventh frame is the earliest finish.
i32 Stg_actor_drop_to_floor(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_b(r, 0xAC, 6);
    set_timer(r, 9);
    contact(r, 0);
    set_h(r, 0x46, 1);
  } else if (step(r) == 1) {
    if (tick(r) < 0)
      set_step(r, 2);
    else
      set_h(r, 0x46, 10 - timer(r));
  }
  func_8002FEA4(r, 0, c_mul(h(r, 0x46), 128), 0);
  map_move(r);
  if ((w(r, kMapResult) & 0x1000) && timer(r) < 0) finish(r);
  return 0;
}

namespace {

bool ledge_walker(Ps1Address r) { return b(r, kRecSubtype) & 0x40; }

// Plays five hops from a table of byte pairs: the hop's timer, then the value its vertical speed
// is measured from. The sub-step indexes the table and rises by 2 per landing, so it has to be 0
// on entry; reaching 10 ends the series.
void hops(Ps1Address r, const Walker& wk, bool back) {
  const i32 speed = back ? -16 : ledge_walker(r) ? 8 : 16;
  switch (step(r)) {
    case 0: {
      clear_flags(r, kWalkerKnockBack);
      set_step(r, 1);
      contact(r, 0);
      Ps1Address table;
      if (back) {
        set_b(r, 0xAC, 7);
        table = wk.block + 0x44;
        if (h(r, 0x6E) <= 0) clear_flags(r, kWalkerBodyQueued | kWalkerKnockBack);
      } else {
        set_b(r, 0xAC, 12);
        if (ledge_walker(r)) {
          table = wk.block + 0x5C;
          contact(r, param(r, 11));
          ps1_w16(r + kRand, 7);
        } else {
          table = wk.block + 0x50;
        }
        if (h(r, 0x6E) <= 0) clear_flags(r, kWalkerBodyQueued);
      }
      set_h(r, 0x44, speed);
      set_w(r, kHopTable, table);
      set_timer(r, ps1_r8(table));
      break;
    }
    case 1:
    case 2: {
      if (tick(r) < 0 && step(r) == 1) set_step(r, 2);
      const Ps1Address table = w(r, kHopTable);
      // With a pair of 6 and 3, the first tick gives (3 - 5) x 8 = -16, upward, then -8, 0 and 8.
      // The timer keeps falling below zero, so the descent speeds up until the floor is met.
      const i32 vy = c_mul(ps1_r8(table + b(r, kRecSubStep) + 1) - timer(r), 8);
      set_h(r, 0x46, vy);
      func_8002FEA4(r, c_mul(h(r, 0x44), 16), c_mul(vy, 16), 0);
      map_move(r);
      const u32 m = w(r, kMapResult);
      // A wall stops sideways movement for the rest of this hop; the next landing restores the
      // speed.
      if (m & 0xF00) set_h(r, 0x44, 0);
      if (!(m & 0x1000)) break;
      func_8001A050(kSoundWalkerBounce, r + 0x14);
      set_b(r, kRecSubStep, b(r, kRecSubStep) + 2);
      if (b(r, kRecSubStep) > 9) {
        // A foe with no life left skips the recovery clip and the turn toward the player.
        if (h(r, 0x6E) > 0) {
          set_step(r, 3);
          set_b(r, 0xAC, 17);
          set_timer(r, 18);
        } else {
          finish(r);
        }
        break;
      }
      set_step(r, 1);
      next_clip(r);
      set_h(r, 0x44, speed);
      set_timer(r, ps1_r8(table + b(r, kRecSubStep)));
      // Knockback is off during the first hop and back on after a landing that leads to another,
      // so a later hop can be interrupted.
      set_flags(r, kWalkerKnockBack);
      break;
    }
    case 3:
      if (tick(r) >= 0)
        keep_turn(r, 128);
      else
        set_flags(r, kEnemyStateDone | kWalkerKnockBack);
      break;
    default:
      break;
  }
}

}  // namespace

i32 Stg_actor_hops_back(Ps1Address r, const Walker& wk) {
  hops(r, wk, true);
  return 0;
}

i32 Stg_actor_hops_forward(Ps1Address r, const Walker& wk) {
  hops(r, wk, false);
  return 0;
}

i32 Stg_actor_approach_pick_attack(Ps1Address r) {
  // The bearing from the player to the foe, taken relative to the player's yaw: near zero means
  // that the player is facing the foe.
  set_h(r, kPlayerSide, c_sub(Bearing_between_svec(kPlayerPos, r + 0x14), h(kPlayerYaw, 0)));
  if (step(r) == 0) {
    set_step(r, 1);
    set_b(r, 0xAC, 1);
    set_timer(r, 90);
    contact(r, 0);
  }
  const u32 d = player_dist(r);
  if (d > 0x480000 && seen(r)) {
    // Beyond this distance a foe that sees the player goes to state 3 before taking a step.
    enter(r, 3);
    set_b(r, kRecSubStep, 0);
    return 0;
  }
  keep_turn(r, 32);
  forward(r, 52);
  map_move(r);
  event_sound(r, kSoundWalkerStep);
  if (ground_check(r) || wall(r)) {
    turn_then(r, 4);
  } else if (h(r, kLungeCool) == 0 && d <= 73727) {
    // The nearer attack is tested first, so it wins when both are ready.
    clear_flags(r, kEnemyStateDone);
    enter(r, 10);
    set_b(r, kRecSubStep, 0);
  } else if (h(r, kFireCool) == 0 && d <= 0x11FFFF && h(r, kLastTurn) >= -15 && h(r, kLastTurn) <= 15 &&
             (c_add(h(r, kPlayerSide), 1024) & 0x800) == 0) {
    // Needs more than range: the cooldown must be over, the last turn within 15 either way, and
    // the player facing the foe to within a quarter turn.
    enter(r, 4);
    set_b(r, kRecSubStep, 0);
  } else if (!seen(r)) {
    finish(r);
  }
  return 0;
}

i32 Stg_actor_walk_at_player_timed(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_timer(r, 45);
    set_b(r, 0xAC, 4);
    contact(r, param(r, 10));
  }
  event_sound(r, kSoundWalkerLunge);
  const i16 t = timer(r);
  set_timer(r, t - 1);
  // The old value is tested and the entry frame counts, so the attack lasts 45 frames; the
  // cooldown set here then keeps the approach from choosing it again at once.
  if (t <= 1) {
    finish(r);
    set_h(r, kLungeCool, 45);
  }
  keep_turn(r, 32);
  forward(r, 52);
  map_move(r);
  // The result is not used: a ledge holds the foe in place but does not end the attack.
  ground_check(r);
  return 0;
}

}  // namespace stg
