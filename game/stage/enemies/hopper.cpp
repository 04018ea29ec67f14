/*
 * Moves a small foe that waits, runs from the player, hops when hit and, once beaten, is thrown
 * about and drops pickups. Stg_actor_shadow_step is the frame's core: it takes the hit, calls the
 * state routine, turns a finished state into the next, then updates the clip and registers the hit
 * sphere. State routines report their end with kEnemyStateDone and share kTimer, the speeds at
 * +0x44 and +0x46 and the sub-step byte. The last routines are a facing test and a plain set-up
 * and frame update for actors driven by a mode table that the caller passes in.
 */
#include "game/stage/enemies/hopper.h"

#include <cstdlib>
#include <cstring>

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

constexpr u32 kFlags = 0x348;
constexpr u32 kRandom = 0x34A;
// Init clears eight bytes from here, which takes in kDamageSum.
constexpr u32 kTimer = 0x34C;
constexpr u32 kDamageSum = 0x352;
constexpr u32 kSphereCentre = 0x354;
constexpr u32 kHitWordOff = 0x35C;
constexpr u32 kHitSource = 0x364;
constexpr u32 kSight = 0x36C;
constexpr u32 kDrops = 0x37C;
constexpr u32 kDespawnDelay = 0x37E;
constexpr u32 kJoint6Section = 0x110;

constexpr u32 kWallBits = 0xF00;
constexpr u32 kGroundBit = 0x1000;

u16 flags(Ps1Address r) { return uh(r, kFlags); }
void set_flags(Ps1Address r, u32 v) { ps1_w16(r + kFlags, c_u16(v)); }
u32 damage(Ps1Address r) { return w(r, kHitWordOff) & 0xFFFFFF; }
void want_clip(Ps1Address r, i32 c) { set_b(r, 0xAC, c); }
void set_speeds(Ps1Address r, i32 forward, i32 vertical) {
  set_h(r, 0x44, forward);
  set_h(r, 0x46, vertical);
}
void restart_state(Ps1Address r) {
  set_step(r, 0);
  set_b(r, kRecSubStep, 0);
}
void finish_hop(Ps1Address r) {
  // Turns hits and knock-backs on again together with the done flag, so a foe that started with
  // hits off can be hurt after its first hop.
  or_uh(r, kFlags, kEnemyStateDone | kHopperKnockBack | kHopperHitsOn);
  set_b(r, kJoint6Section, 6);
}
// Up to four effect slots at the joints named by `joints`, each 12 higher
// than the last; stops at the first slot that is not free.
void joint_bursts(Ps1Address r, Ps1Address joints, u8 flag_byte, u8 subtype) {
  for (u32 i = 0; i < 4; ++i) {
    const Ps1Address fx = func_80031618();
    if (fx == 0) return;
    auto& e = ps1_rec<EffectSlot>(fx);
    e.flags = flag_byte;
    e.kind = 0x83;
    e.subtype = subtype;
    const Ps1Address joint = r + 0x180 + 8 * ps1_r8(joints + i);
    e.pos_a[0] = h(joint, 0);
    e.pos_a[1] = c_s16(h(joint, 2) - 12 * static_cast<i32>(i));
    e.pos_a[2] = h(joint, 4);
  }
}
// Turned to the side the hit came from (the front half as it is, the back
// half turned round).
void face_hit(Ps1Address r) {
  // A result above 0xFFFF marks the back half; take_hit reads the same mark to choose between its
  // two hops.
  const i32 d = func_80031F84(r + 0x14, r + kHitSource, yaw(r), 0);
  set_yaw(r, static_cast<u32>(d) <= 0xFFFF ? d : c_add(d, 0x800));
}

}  // namespace

i32 Stg_hopper_init(Ps1Address r, const Hopper& hp) {
  or_b(r, 0, 2);
  func_8002F9C4(r, 0);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  std::memset(ps1_to_host(r + 0x44), 0, 8);
  set_h(r, 0x64, 0);
  set_w(r, 0x10, 0);
  std::memset(ps1_to_host(r + kTimer), 0, 8);
  std::memset(ps1_to_host(r + kHitWordOff), 0, 8);
  set_h(r, kDrops, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 0x200;
  a.colour = 0x4210;
  set_flags(r, 0x010E);
  Chase_init(r + kSight, 0, -96);
  set_h(r, kDespawnDelay, 300);
  const i32 life = ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable20, b(r, 2), 1)).hit_points;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  set_w(r, 0x78, hp.states + 0x14);
  const u8 sub = b(r, kRecSubtype);
  // Subtypes 0, 1 and 2 start in states 0, 2 and 3; with a higher one the mode, state and first
  // clip stay as they were.
  if (sub <= 2) {
    set_b(r, kRecMode, 1);
    enter(r, sub == 0 ? 0 : sub == 1 ? 2 : 3);
    if (sub == 1) clr_uh(r, kFlags, kHopperHitsOn);
    func_800322A8(r, 0, 0);
  }
  // Runs a whole frame at once, so the foe already has its clip step and hit sphere in the frame
  // of its set-up.
  Stg_actor_shadow_step(r, hp);
  return 0;
}

i32 Stg_actor_shadow_step(Ps1Address r, const Hopper& hp) {
  set_b(r, 0xAD, b(r, 0xAC));
  save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  // Both flags are needed: one goes off for good on defeat, the other is off until the first hop
  // of subtype 1 ends.
  if ((flags(r) & (kHopperHits | kHopperHitsOn)) == (kHopperHits | kHopperHitsOn))
    Stg_actor_shadow_take_hit(r, {hp.states + 0x34});
  call({hp.states, 1}, state(r), r, "hopper state table");
  if (flags(r) & kEnemyStateDone) {
    const u8 s = state(r);
    // A finished waiting or hopping state leads to the run in state 4. State 3 is not in the list,
    // so a beaten foe stays in it.
    if (s == 0 || s == 1 || s == 2 || s == 4) set_b(r, kRecState, 4);
    restart_state(r);
    clr_uh(r, kFlags, kEnemyStateDone);
  }
  // For the first 300 frames distance does not matter; after that a foe far from the player is
  // released unless bit 7 of byte 6 is set.
  if (h(r, kDespawnDelay) != 0)
    set_h(r, kDespawnDelay, h(r, kDespawnDelay) - 1);
  else if (player_dist(r) > 0x800000 && !(b(r, 6) & 0x80))
    func_80031824(r);
  // Fades by one a frame, so small hits add up to a knock-back only when they come close together.
  if (h(r, kDamageSum) != 0) set_h(r, kDamageSum, h(r, kDamageSum) - 1);
  if (b(r, 0xAC) == b(r, 0xAD))
    func_80032488(r);
  else
    func_800322A8(r, b(r, 0xAC), 0);
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
  if ((b(r, 0) & 1) && (flags(r) & kHopperSphere)) {
    std::memcpy(ps1_to_host(r + kSphereCentre), ps1_to_host(r + 0x14), 6);
    // Heights grow downward, so this lifts the centre 40 above the foe's position.
    set_h(r, kSphereCentre + 2, h(r, 0x16) - 40);
    func_800341BC(r + kSphereCentre, 40, 0, 0x8000, b(r, 1), r + kHitWordOff, 0x4000000, 0x800000, 0x80);
  }
  return 0;
}

i32 Stg_actor_shadow_release(Ps1Address r) {
  func_80031824(r);
  return 0;
}

// Takes life and picks the reaction: defeat goes to state 3, a knock-back to state 1 or 2, and a
// lesser hit restarts the current state.
i32 Stg_actor_shadow_take_hit(Ps1Address r, const HopperHit& hh) {
  const u32 hit = w(r, kHitWordOff);
  const i32 dmg = static_cast<i32>(hit & 0xFFFFFF);
  if (dmg == 0) return 1;
  if (!(hit & 0x38000000)) {
    func_8001A050(kSoundEnemyNoDamage, r + 0x14);
    return 1;
  }
  set_h(r, 0xB2, h(r, 0x6E));
  set_h(r, 0x6E, c_sub(h(r, 0x6E), dmg));
  if (h(r, 0x6E) <= 0) {
    // With the knock-back flag cleared, the defeat leaves through the early return below, so state
    // 3 is not replaced by a hop.
    clr_uh(r, kFlags, kHopperHits | kHopperKnockBack);
    set_h(r, 0x6E, -1);
    set_h(r, 0xB2, -1);
    joint_bursts(r, hh.defeat_joints, 1, 3);
    set_b(r, kRecSubStep, 0);
    enter(r, 3);
  }
  if (!(flags(r) & kHopperKnockBack)) {
    func_8001A050(kSoundEnemyHit, r + 0x14);
    ps1_rec<ActorRecord>(r).colour = 0x7FFF;
    return 1;
  }
  set_h(r, kDamageSum, c_add(h(r, kDamageSum), dmg));
  const i32 threshold = ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable20, b(r, 2), 1)).knock_back;
  // Bit 0x20000000 knocks back whatever the sum. Otherwise a threshold of 10 is reached by two
  // hits of 6 three frames apart: 6 fades to 3, but 3 + 6 is 9 and falls short, while one frame
  // apart 5 + 6 is 11.
  if ((hit & 0x20000000) || h(r, kDamageSum) >= threshold) {
    func_8001A050(kSoundEnemyKnockBack, r + 0x14);
    const i32 d = func_80031F84(r + 0x14, r + kHitSource, yaw(r), 0);
    set_yaw(r, c_add(d & 0xFFFF, 0x800));
    // The yaw is set from the hit's bearing first; the mark above the low 16 bits then chooses
    // state 2 for the front half and state 1 for the back.
    set_b(r, kRecState, static_cast<u32>(d) < 0x10000 ? 2 : 1);
    set_h(r, kDamageSum, 0);
  }
  restart_state(r);
  ps1_rec<ActorRecord>(r).colour = 0x7FFF;
  return 1;
}

i32 Stg_hopper_wait_hit(Ps1Address r) {
  if (step(r) == 0) {
    want_clip(r, 0);
    set_step(r, 1);
  } else if ((flags(r) & kHopperWake) || damage(r) != 0) {
    or_uh(r, kFlags, kEnemyStateDone);
  }
  return 0;
}

i32 Stg_hopper_hop_short(Ps1Address r) {
  if (step(r) == 0)
    hop_start(r, 33, 13);
  else if (hop_short_steps(r))
    finish_hop(r);
  return 0;
}

i32 Stg_hopper_hop_back(Ps1Address r) {
  if (step(r) == 0)
    hop_start(r, 37, -11);
  else if (hop_back_steps(r))
    finish_hop(r);
  return 0;
}

// Steps 1 and 2 are the flight and end with a ground contact each, step 3 waits for the clip, and
// step 4 lies on the ground until a hit with bit 0x20000000 throws it again.
i32 Stg_hopper_bounce_drop(Ps1Address r, const Hopper& hp) {
  if (step(r) == 4) {
    if (w(r, kHitWordOff) & 0x20000000) {
      face_hit(r);
      // The switch below reads the step again, so the new throw starts in this frame.
      set_step(r, 0);
    } else {
      const u8 sub = b(r, kRecSubStep);
      // Lying, the timer runs round 0 to 63. Sub-step 2 waits for the byte at +0x22 and bursts at
      // the four joints listed from +0x2C; after the third pickup the bursts stop.
      if (h(r, kTimer) == ps1_r8(hp.states + 0x20 + sub) && h(r, kDrops) <= 2) {
        joint_bursts(r, hp.states + 0x24 + 4 * sub, 3, 0);
        set_b(r, kRecSubStep, (sub + 1) & 3);
      }
      set_h(r, kTimer, (h(r, kTimer) + 1) & 63);
    }
  }
  switch (step(r)) {
    case 0:
      want_clip(r, 4);
      set_step(r, 1);
      set_b(r, kRecSubStep, 0);
      // Clearing kHopperLanded lets the first landing of this throw count once; kHopperBounced is
      // kept from earlier throws.
      set_flags(r, (flags(r) & ~(kHopperHits | kHopperKnockBack | kHopperLanded)) | kHopperDown);
      set_b(r, kJoint6Section, 7);
      set_h(r, kTimer, 0);
      set_speeds(r, 256, -768);
      set_h(r, 0x4E, 128);
      func_8001A050(kSoundEnemyKnockBack, r + 0x14);
      [[fallthrough]];
    case 1:
    case 2: {
      func_8002FEA4(r, h(r, 0x44), h(r, 0x46), 0);
      set_h(r, 0x46, h(r, 0x46) + h(r, 0x4E));
      const u32 res = func_8004B414(r);
      if (res & kWallBits) set_yaw(r, c_add(yaw(r), 0x800));
      if (res & kGroundBit) {
        if (!(flags(r) & kHopperLanded)) {
          or_uh(r, kFlags, kHopperLanded);
          // The first throw only sets kHopperBounced. From the second on, the first landing of a
          // throw gives a pickup, up to three in all.
          if ((flags(r) & kHopperBounced) && h(r, kDrops) <= 2) {
            set_h(r, kDrops, h(r, kDrops) + 1);
            Stage_pickup_drop_row(r, r + 0x14, 1);
          }
          or_uh(r, kFlags, kHopperBounced);
        }
        func_8001A050(kSoundHopperLanding, r + 0x14);
        set_step(r, step(r) + 1);
        set_speeds(r, 96, -512);
      }
      break;
    }
    case 3:
      if (b(r, 0xA4) == 0) {
        want_clip(r, 5);
        set_step(r, 4);
        set_b(r, kRecSubStep, 0);
      }
      break;
    default:
      break;
  }
  // Written last in each frame of this state, over the colour that the frame update set.
  ps1_rec<ActorRecord>(r).colour = 0x190C;
  return 0;
}

i32 Stg_hopper_chase_player(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_h(r, 0x44, 192);
    set_h(r, 0x66, 24);
    want_clip(r, 9);
    return 0;
  }
  // Turned toward the bearing from the player to itself: its back to him.
  set_yaw(r, c_add(yaw(r), func_80031BEC(kPlayerPos, r + 0x14, yaw(r), 24)));
  func_8002FEA4(r, h(r, 0x44), 0, 0);
  const u32 res = func_8004B414(r);
  put_on_ground(r, func_80048E6C(r));
  // At a wall, or where the ground height changes by more than 16 in a frame, it goes back to
  // where the frame began and turns round.
  if ((res & kWallBits) || std::abs(h(r, 0x16) - h(r, 0x2E)) > 16) {
    std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
    std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
    set_yaw(r, c_add(yaw(r), 0x800));
  }
  // One chance in 512 each frame to break the run with a hop in state 1.
  if ((uh(r, kRandom) & 0x1FF) == 0) {
    enter(r, 1);
    set_b(r, kRecSubStep, 0);
  }
  return 0;
}

i32 Stg_actor_faces_player(Ps1Address r) {
  // True within 79 units of the bearing, just under 7 degrees with 4096 units to a turn.
  const i32 bearing = Bearing_between_vec(r + 0x1C, kPlayerPosFx);
  // QUIRK: a plain difference, not wrapped at a full turn.
  return std::abs(yaw(r) - bearing) <= 79 ? 1 : 0;
}

i32 Stg_actor_init_with_anim_f0E(Ps1Address r) {
  or_b(r, 0, 2);
  func_8002F9C4(r, 0);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 6);
  // The previous position is made equal to the current one, in halfwords and in fixed point, so
  // the first frame sees no movement.
  for (u32 a = 0; a < 3; ++a) {
    const u32 fx = static_cast<u32>(c_sll(h(r, 0x14 + 2 * a), 16));
    set_w(r, 0x1C + 4 * a, fx);
    set_w(r, 0x34 + 4 * a, fx);
  }
  set_h(r, 0x5C, 0);
  set_h(r, 0x5E, yaw(r));
  set_h(r, 0x60, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 0x200;
  a.colour = 0x4210;
  for (u32 off : {0x78u, 0x10u, 0x44u, 0x48u, 0x4Cu, 0x50u}) set_w(r, off, 0);
  enter(r, 0);
  func_800322A8(r, static_cast<i8>(b(r, 0x0E)), 0);
  set_b(r, kRecMode, b(r, kRecMode) + 1);
  set_b(r, 0x0D, 0);
  return 0;
}

i32 Stg_actor_step_shadow_and_hit(Ps1Address r, const Table& modes) {
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
  call(modes, b(r, kRecMode), r, "actor mode table");
  // The state is read after the mode routine, so a change made in this frame already decides
  // between 3 and 1.
  func_80051B68(r, state(r) != 0 ? 3 : 1, -1, 0);
  return 0;
}

}  // namespace stg
