/*
 * Runs a walker whose state routines choose speeds, timers and the animation byte 0xAC, while the
 * update does the shared work around them. Each update first settles the hit word gathered since
 * the last one, then tests sight, runs the state, animates, rebuilds the ground flags and queues
 * the body for new hits. States 0 to 5 are idle, walk, turn, chase, dash and back off; 6 is the
 * stun hop, 7 lying and 8 the hop back up. Ground flags are rebuilt last, so a state routine reads
 * those of the previous update.
 */
#include "game/stage/enemies/dash_walker.h"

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

constexpr u32 kSightProbe = 0x348;
constexpr u32 kSightResult = 0x358;
constexpr u32 kGroundFlags = 0x35C;
constexpr u32 kBodyPos = 0x360;
constexpr u32 kHitWordOff = 0x368;
constexpr u32 kHitSource = 0x370;
constexpr u32 kContact = 0x378;
constexpr u32 kIdleTimer = 0x37C;
constexpr u32 kWalkTimer = 0x37E;
constexpr u32 kDashTimer = 0x380;
constexpr u32 kBackOffTimer = 0x382;
constexpr u32 kTargetYaw = 0x384;
constexpr u32 kDamageMemory = 0x386;
constexpr u32 kStunMemory = 0xB2;

const KindParamRecord& params(Ps1Address r) {
  return ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable20, ps1_rec<ObjectHeader>(r).kind, 0));
}
// Byte 11 of the parameter row is the ordinary contact value and byte 10 the one used while
// dashing. The word stays in force until replaced, so whatever ends a dash must put byte 11 back.
void contact_from(Ps1Address r, u32 byte) { set_w(r, kContact, ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + byte) | 0x1000000u); }
bool seen(Ps1Address r) { return w(r, kSightResult) != 0; }
u16 ground(Ps1Address r) { return uh(r, kGroundFlags); }
bool blocked(Ps1Address r) { return ground(r) & (kDashGroundWall | kDashGroundLedge); }
void move_by_speeds(Ps1Address r) { func_8002FEA4(r, h(r, 0x44), h(r, 0x46), h(r, 0x48)); }
// Clears the vertical speed and its per-update change too, so nothing left from a hop carries into
// level movement. The word at 0x48 is kept.
void set_speeds(Ps1Address r, i32 forward) {
  set_h(r, 0x44, forward);
  set_h(r, 0x46, 0);
  set_h(r, 0x4E, 0);
}
// Counts an i16 timer down; true when it was 1.
bool count_out(Ps1Address r, u32 off) {
  // A timer loaded with 16 returns true on the 16th call and is left at 0. One already at 0 goes
  // to -1 without firing, so load it before entering the state that counts it.
  const i16 t = h(r, off);
  set_h(r, off, t - 1);
  return t == 1;
}
void step_sound(Ps1Address r) {
  const u8 frame = b(r, 0xA4);
  if (frame == 0 || frame == 4) func_8001A050(kSoundDashStep, r + 0x14);
}

}  // namespace

i32 Stg_actor_run(Ps1Address r, const DashWalker& d) {
  return call({d.block, 1}, b(r, kRecMode), r, "dash walker mode table");
}

i32 Stg_actor_init(Ps1Address r, const DashWalker& d) {
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0x4210;
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  or_b(r, 0, 2);
  std::memset(ps1_to_host(r + 0x44), 0, 12);
  func_8002F9C4(r, 0);
  Chase_init(r + kSightProbe, 4, -96);
  set_b(r, 0x74, 0);
  set_w(r, 0x78, d.block + 0x0C);
  // Life is scaled by 16, as is the knock-back threshold in Stg_take_hit_stun_threshold, so both
  // compare directly with the damage in the hit word.
  const i32 life = params(r).hit_points * 16;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, kStunMemory, 0);
  // Eight bytes cover both the sight result and the ground flags, so the first state call sees
  // neither a player nor a wall.
  std::memset(ps1_to_host(r + kSightResult), 0, 8);
  std::memset(ps1_to_host(r + kHitWordOff), 0, 8);
  set_h(r, kIdleTimer, 256);
  set_h(r, kWalkTimer, 64);
  contact_from(r, 11);
  set_b(r, 0xAC, 0);
  set_b(r, kRecMode, 1);
  enter(r, 0, 0);
  set_b(r, kRecSubStep, 0);
  return 0;
}

i32 Stg_actor_update(Ps1Address r, const DashWalker& d) {
  save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  // Copied before the hit handling and the state routine, since both may change 0xAC; the
  // comparison further down then catches either change and starts the new animation.
  set_b(r, 0xAD, b(r, 0xAC));
  set_b(r, 0x75, b(r, 0x74));
  Stg_take_hit_stun_threshold(r);
  // The hit just handled may have defeated the walker; stopping here keeps it from acting or
  // queueing its body again.
  if (b(r, kRecMode) == 2) return 0;
  set_w(r, kSightResult, static_cast<u32>(func_8003648C(r + kSightProbe, r)));
  call({d.block + 0x18, 1}, state(r), r, "dash walker state table");
  if (b(r, 0xAC) != b(r, 0xAD))
    func_800322A8(r, b(r, 0xAC), 0);
  else
    func_80032488(r);
  Stg_ground_check_flags(r);
  Stg_actor_queue_near_record(r);
  if (drawn(r)) func_8002C8CC(r, 120, 512, 0);
  return 0;
}

i32 Stg_ground_check_flags(Ps1Address r) {
  ps1_w16(r + kGroundFlags, c_u16(map_move_ground_flags(r)));
  return 0;
}

i32 Stg_actor_queue_near_record(Ps1Address r) {
  std::memcpy(ps1_to_host(r + kBodyPos), ps1_to_host(r + 0x14), 8);
  set_h(r, kBodyPos + 2, h(r, 0x16) - 80);
  // Cleared before its address is handed over, so the next update reads only hits reported after
  // this call.
  set_w(r, kHitWordOff, 0);
  func_800341BC(r + kBodyPos, 80, 0, 0x8000, b(r, 1), r + kHitWordOff, w(r, kContact) | 0x04080000u, 0x800000, 0);
  return 0;
}

i32 Stg_take_hit_stun_threshold(Ps1Address r) {
  // Stun memory drains by 1 per update, so hits must come close together. With knock_back 10 the
  // threshold is 160: two hits of 80 on successive updates give 79 + 80 = 159 and just miss it.
  if (h(r, kStunMemory) != 0) set_h(r, kStunMemory, h(r, kStunMemory) - 1);
  const u32 hit = w(r, kHitWordOff);
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 0;
  // Hits during either hop only make the no-damage sound; neither life nor the two memories
  // change.
  if (state(r) == 6 || state(r) == 8) {
    func_8001A050(kSoundEnemyNoDamage, r + 0x14);
    return 0;
  }
  const KindParamRecord& p = params(r);
  const i32 threshold = p.knock_back * 16;
  const bool knock = hit & 0x20000000;
  // Only the lying state loses life. Damage taken there also adds up without draining, and
  // reaching the threshold, or a hit with the knock bit, sends the walker into the hop that gets
  // it up.
  if (state(r) == 7) {
    set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
    func_8001A050(kSoundEnemyHit, r + 0x14);
    ps1_rec<ActorRecord>(r).colour = 0x7FFF;
    if (h(r, 0x6E) <= 0) {
      foe::burst_at(r + 0x14, 0);
      Stage_pickup_drop_first(r, r + 0x14);
      set_step(r, 0);
      set_b(r, kRecMode, 2);
      set_b(r, kRecState, 0);
      return 0;
    }
    set_h(r, kDamageMemory, c_add(h(r, kDamageMemory), damage));
    if (knock || h(r, kDamageMemory) >= threshold) {
      set_b(r, 0xAC, 5);
      Stg_actor_hit_hop_start(r);
      enter(r, 8, 0);
    }
    return 0;
  }
  set_h(r, kStunMemory, c_add(h(r, kStunMemory), damage));
  if (knock || h(r, kStunMemory) >= threshold) {
    set_b(r, 0xAC, 3);
    // Starts a fresh count for the lying state that follows. The contact value is reset as well
    // because the hit may have interrupted a dash.
    set_h(r, kDamageMemory, 0);
    set_h(r, kStunMemory, 0);
    contact_from(r, 11);
    Stg_actor_hit_hop_start(r);
    enter(r, 6, 0);
  } else {
    func_8001A050(kSoundEnemyNoDamage, r + 0x14);
  }
  return 0;
}

i32 Stg_actor_hit_hop_start(Ps1Address r) {
  func_8001A050(kSoundDashStun, r + 0x14);
  const i32 c = func_80031F84(r + 0x14, r + kHitSource, yaw(r), 0);
  set_h(r, 0x44, 128);
  set_h(r, 0x46, -640);
  set_b(r, 0x74, 1);
  // The low half of the result is an angle and a nonzero high half asks for a half turn:
  // 0x00010400 gives 1024 + 2048 = 3072.
  const i32 e = c & 0xFFFF;
  set_yaw(r, (c >> 16) == 0 ? e : c_add(e, 2048));
  set_h(r, 0x4E, 64);
  // Takes the first step at once with the full upward speed, then adds the pull of 64, leaving
  // -576 for the next move.
  func_8002FEA4(r, 128, -640, h(r, 0x48));
  set_h(r, 0x46, h(r, 0x46) + 64);
  return 0;
}

i32 Stg_actor_enter_idle(Ps1Address r) {
  set_h(r, kIdleTimer, 256);
  set_b(r, 0xAC, 0);
  enter(r, 0);
  return 0;
}

i32 Stg_actor_start_walk(Ps1Address r) {
  set_b(r, 0xAC, 1);
  set_speeds(r, 24);
  set_h(r, kWalkTimer, 64);
  enter(r, 1);
  return 0;
}

i32 Stg_actor_start_turn_around(Ps1Address r) {
  set_b(r, 0xAC, 1);
  enter(r, 2);
  // Wrapped because Stg_actor_turn_to_heading ends only when the yaw equals this value exactly.
  set_h(r, kTargetYaw, c_angle(c_add(yaw(r), 2048)));
  return 0;
}

i32 Stg_actor_try_start_chase(Ps1Address r) {
  if (!seen(r)) return 0;
  set_b(r, 0xAC, 1);
  set_speeds(r, 32);
  enter(r, 3);
  return 1;
}

i32 Stg_actor_start_back_off(Ps1Address r) {
  set_b(r, 0xAC, 2);
  set_h(r, kBackOffTimer, 12);
  set_h(r, 0x44, -128);
  set_h(r, 0x4E, 0);
  enter(r, 5);
  return 0;
}

i32 Stg_actor_hop_wall_stop(Ps1Address r) {
  // Stops horizontal motion only; the vertical speed stays so the hop can still come down.
  if (ground(r) & kDashGroundWall) {
    set_h(r, 0x44, 0);
    set_h(r, 0x48, 0);
  }
  return 0;
}

i32 Stg_actor_airborne_move(Ps1Address r) {
  set_b(r, 0x74, 1);
  move_by_speeds(r);
  set_h(r, 0x46, h(r, 0x46) + h(r, 0x4E));
  return 0;
}

i32 Stg_actor_idle_wait(Ps1Address r) {
  // On the update where the timer runs out the walk wins, and sight is tried again from the walk
  // state.
  if (count_out(r, kIdleTimer))
    Stg_actor_start_walk(r);
  else
    Stg_actor_try_start_chase(r);
  return 0;
}

i32 Stg_actor_walk_step(Ps1Address r) {
  // Tested before moving, so a wall or ledge found last update turns the walker before it takes
  // another step.
  if (blocked(r)) {
    Stg_actor_start_turn_around(r);
    return 0;
  }
  if (count_out(r, kWalkTimer)) {
    Stg_actor_enter_idle(r);
    return 0;
  }
  move_by_speeds(r);
  Stg_actor_try_start_chase(r);
  return 0;
}

i32 Stg_actor_turn_to_heading(Ps1Address r) {
  if (yaw(r) == h(r, kTargetYaw)) {
    Stg_actor_start_walk(r);
    return 0;
  }
  turn_toward(r, h(r, kTargetYaw), 16);
  Stg_actor_try_start_chase(r);
  return 0;
}

i32 Stg_actor_chase_until_dash_range(Ps1Address r) {
  // Sight is not checked again here: once begun, a chase ends at a wall or ledge, in dash range,
  // or through a hit.
  if (blocked(r)) {
    Stg_actor_start_turn_around(r);
    return 0;
  }
  turn_to_player(r, 64);
  move_by_speeds(r);
  if (faces_player(r, 1024, 2048) && player_dist(r) <= 1000000) {
    set_b(r, 0xAC, 2);
    set_h(r, kDashTimer, 16);
    enter(r, 4);
  }
  return 0;
}

i32 Stg_actor_dash_windup(Ps1Address r) {
  // The aim is corrected only during these 16 updates; the dash itself never turns.
  turn_to_player(r, 64);
  step_sound(r);
  if (count_out(r, kDashTimer)) {
    set_speeds(r, 512);
    set_h(r, kDashTimer, 60);
    set_step(r, 1);
    contact_from(r, 10);
  }
  return 0;
}

i32 Stg_actor_dash_until_blocked(Ps1Address r) {
  const bool wall = ground(r) & kDashGroundWall;
  if (wall && (b(r, 6) & 0x80)) Camera_set_shake_from_distance(30, 1000, 5000, r + 0x14);
  step_sound(r);
  // Counted outside the condition below so the timer steps on each call, whatever the ground flags
  // say.
  const bool out = count_out(r, kDashTimer);
  if (!(ground(r) & kDashGroundLedge) && !out && !wall) {
    move_by_speeds(r);
    return 0;
  }
  // The forward speed of 512 stays set, but the recovery step does not move, and
  // Stg_actor_start_back_off overwrites it.
  set_b(r, 0xAC, 0);
  set_step(r, 2);
  set_h(r, kDashTimer, 48);
  contact_from(r, 11);
  return 0;
}

i32 Stg_actor_dash_recover_wait(Ps1Address r) {
  if (count_out(r, kDashTimer)) Stg_actor_start_back_off(r);
  return 0;
}

i32 Stg_actor_back_off_facing_player(Ps1Address r) {
  // A blocked retreat stands still yet keeps turning and counting, so the state still ends on
  // time.
  if (blocked(r)) set_h(r, 0x44, 0);
  if (count_out(r, kBackOffTimer)) {
    Stg_actor_start_walk(r);
    return 0;
  }
  turn_to_player(r, 128);
  move_by_speeds(r);
  return 0;
}

i32 Stg_actor_hit_hop_launch(Ps1Address r) {
  Stg_actor_hop_wall_stop(r);
  // A zero at 0x74 means the first hop has landed, so a smaller bounce follows. With 32 added per
  // move, -224 reaches 0 after 7 moves and -160 after 5.
  if (b(r, 0x74) == 0) {
    set_step(r, 1);
    set_h(r, 0x44, 64);
    set_h(r, 0x46, state(r) == 6 ? -224 : -160);
    set_h(r, 0x4E, 32);
  }
  Stg_actor_airborne_move(r);
  return 0;
}

i32 Stg_actor_hit_hop_land(Ps1Address r) {
  Stg_actor_hop_wall_stop(r);
  if (b(r, 0x74) != 0) {
    // Moves without setting 0x74 again, unlike Stg_actor_airborne_move, so the landing can be seen
    // on a later call.
    move_by_speeds(r);
    set_h(r, 0x46, h(r, 0x46) + h(r, 0x4E));
    return 0;
  }
  if (state(r) == 6) {
    set_b(r, 0xAC, 4);
    enter(r, 7);
  } else {
    set_b(r, 0xAC, 1);
    Stg_actor_start_turn_around(r);
  }
  return 0;
}

// Does nothing by itself; leaving the lying state is up to Stg_take_hit_stun_threshold.
i32 Stg_idle_chase_actor_7(Ps1Address) { return 0; }

}  // namespace stg
