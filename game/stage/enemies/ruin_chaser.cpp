/*
 * Steps one foe record a frame at a time: the mode byte picks a routine from the overlay's block,
 * and the frame update in turn calls the routine of the state byte. Damage is read before the
 * state routine and the hit test is queued after the move, so a hit found in one frame is acted on
 * in the next. States hand over through small starters that set clip, speeds, timers and state
 * together. The struck path can cut in on a state, and its landing decides between getting up and
 * defeat.
 */
#include "game/stage/enemies/ruin_chaser.h"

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

// Recent damage added up; it drains by one on every fourth frame count and is emptied by a throw.
constexpr u32 kStunMemory = 0xB2;
constexpr u32 kSightProbe = 0x4E0;
constexpr u32 kSightResult = 0x4F0;
constexpr u32 kGroundFlags = 0x4F4;
constexpr u32 kBodyPos = 0x4F8;
constexpr u32 kHitWordOff = 0x500;
constexpr u32 kHitSource = 0x508;
constexpr u32 kContact = 0x510;
// Chase frames left until the sight result is asked again; see the chase routine.
constexpr u32 kInterest = 0x514;
constexpr u32 kCoolDown = 0x516;
constexpr u32 kOnScreen = 0x518;
constexpr u32 kTurn = 0x51A;

const KindParamRecord& params(Ps1Address r) {
  return ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable40, b(r, 2), 0));
}
bool seen(Ps1Address r) { return w(r, kSightResult) != 0; }
bool on_screen(Ps1Address r) { return b(r, 6) & 0x80; }
void clip_to(Ps1Address r, i32 clip) { func_800322A8(r, clip, 0); }
void advance(Ps1Address r) { func_80032488(r); }
void move_by_speeds(Ps1Address r) { func_8002FEA4(r, h(r, 0x44), h(r, 0x46), h(r, 0x48)); }
// The vertical speed at 0x46 and its per-frame gain at 0x4E are zeroed too, so nothing left from a
// throw carries into a ground state.
void speeds(Ps1Address r, i32 forward) {
  set_h(r, 0x44, forward);
  set_h(r, 0x46, 0);
  set_h(r, 0x4E, 0);
}
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void count_down(Ps1Address r, u32 off) {
  if (h(r, off) != 0) set_h(r, off, h(r, off) - 1);
}

}  // namespace

i32 Stg_dispatch_actor_chaser(Ps1Address r, const ChaserDataBlock& d) {
  return call({d.block, 1}, b(r, kRecMode), r, "chaser mode table");
}

i32 Stg_actor_chaser_init(Ps1Address r, const ChaserDataBlock& d) {
  auto& a = ps1_rec<BigActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0x4210;
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  or_b(r, 0, 2);
  std::memset(ps1_to_host(r + 0x44), 0, 12);
  func_8002F9C4(r, 0);
  Chase_init(r + kSightProbe, 7, -96);
  set_w(r, 0x78, d.block + 0x0C);
  set_h(r, kStunMemory, 0);
  set_b(r, 0x74, 0);
  // Eight bytes cover the sight result and the ground flags; the same length at the contact word
  // also clears the interest and cool-down halfwords.
  std::memset(ps1_to_host(r + kSightResult), 0, 8);
  std::memset(ps1_to_host(r + kHitWordOff), 0, 8);
  std::memset(ps1_to_host(r + kContact), 0, 8);
  // Life is kept in sixteenths: 10 hit points give 160. Current and full life start equal, and the
  // idle state takes any difference as a sign of having been struck.
  const i32 life = params(r).hit_points * 16;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  clip_to(r, 3);
  set_b(r, kRecMode, 1);
  return 0;
}

i32 Stg_actor_chaser_frame_update(Ps1Address r, const ChaserDataBlock& d) {
  save_previous_pose(r);
  ps1_rec<BigActorRecord>(r).colour = 0x4210;
  // Last frame's clip is copied before a state routine can change it; the keep-frame helper
  // compares against this copy.
  set_b(r, 0xAD, b(r, 0xAC));
  set_b(r, 0x75, b(r, 0x74));
  if (b(r, 0x0D) != 0) Stg_take_hit_knock_back_part_0(r);
  // With byte 0x0C zero the sight test is skipped and the player counts as seen.
  set_w(r, kSightResult, b(r, 0x0C) != 0 ? static_cast<u32>(func_8003648C(r + kSightProbe, r)) : 1u);
  call({d.block + 0x18, 1}, state(r), r, "chaser state table");
  // A defeat inside the state routine sets mode 2, so no ground check or hit test follows for a
  // finished record.
  if (b(r, kRecMode) == 2) return 0;
  Stg_actor_chaser_check_wall_and_ground(r);
  if (b(r, 0x0D) != 0) Stg_actor_queue_hit_test_part_0(r);
  if (drawn(r)) func_8002C8CC(r, 280, 512, 0);
  return 0;
}

i32 Stg_take_hit_knock_back(Ps1Address r) {
  if (b(r, 0x0D) != 0) Stg_take_hit_knock_back_part_0(r);
  return 0;
}

// The low 24 bits of the hit word are the damage. It comes off the life and goes into the stun
// memory, and either one running out of room starts the throw of state 6.
i32 Stg_take_hit_knock_back_part_0(Ps1Address r) {
  if ((frame_counter() & 3) == 0) count_down(r, kStunMemory);
  const i32 damage = static_cast<i32>(w(r, kHitWordOff) & 0xFFFFFF);
  if (damage == 0) return 0;
  // While already being thrown it loses no life and gathers no stun; the hit makes a different
  // sound.
  if (state(r) == 6) {
    sound(r, kSoundEnemyNoDamage);
    return 0;
  }
  set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
  set_h(r, kStunMemory, c_add(h(r, kStunMemory), damage));
  sound(r, kSoundEnemyHit);
  ps1_rec<BigActorRecord>(r).colour = 0x7FFF;
  // With a knock-back value of 3 the limit is 48: two quick hits of 20 reach 40 and only flash, a
  // third passes it and throws. A hit that takes the last life throws as well, because defeat is
  // decided on landing.
  if (h(r, 0x6E) > 0 && h(r, kStunMemory) < params(r).knock_back * 16) return 0;
  if (h(r, 0x6E) <= 0) set_h(r, 0x6E, 0);
  clip_to(r, 11);
  set_h(r, kStunMemory, 0);
  // Drops the charge's contact value in case the throw broke off a charge.
  set_w(r, kContact, 0);
  const i32 c = func_80031F84(r + 0x14, r + kHitSource, yaw(r), 0);
  // One word store fills two halfwords: 0x44 gets 0xFC00, which is -1024 (backward), and 0x46 gets
  // 0xFF00, which is -256 (upward).
  set_w(r, 0x44, 0xFF00FC00u);
  set_b(r, 0x74, 1);
  set_h(r, 0x4E, 64);
  const i32 reaction = c & 0xFFFF;
  // The low half is the new yaw, turned by half a turn (2048 of 4096) when the high half is 0. The
  // speed is negative, so the body flies against whichever yaw results.
  set_yaw(r, (c >> 16) == 0 ? c_add(reaction, 2048) : reaction);
  func_8002FEA4(r, -1024, -256, h(r, 0x48));
  set_h(r, 0x46, h(r, 0x46) + h(r, 0x4E));
  enter(r, 6);
  return 0;
}

i32 Stg_actor_chaser_check_wall_and_ground(Ps1Address r) {
  set_w(r, kGroundFlags, map_move_ground_flags(r));
  return 0;
}

i32 Stg_actor_queue_hit_test(Ps1Address r) {
  if (b(r, 0x0D) != 0) Stg_actor_queue_hit_test_part_0(r);
  return 0;
}

i32 Stg_actor_queue_hit_test_part_0(Ps1Address r) {
  std::memcpy(ps1_to_host(r + kBodyPos), ps1_to_host(r + 0x14), 8);
  // The test point is raised 128 above the record's y, so a sphere of radius 128 just reaches down
  // to it.
  set_h(r, kBodyPos + 2, h(r, 0x16) - 128);
  // Cleared once this frame's damage has been read; otherwise the same hit would count again next
  // frame.
  set_w(r, kHitWordOff, 0);
  func_800341BC(r + kBodyPos, 128, 0, 0x8000, b(r, 1), r + kHitWordOff, w(r, kContact) | 0x04080000u, 0x800000, 0);
  return 0;
}

// Leaves the cool-down alone, unlike the return below. A charge ends through here, so its 60 still
// has to run down in the chase before the next attack.
i32 Stg_actor_enter_phase1_clip_0F(Ps1Address r) {
  clip_to(r, 15);
  set_h(r, kInterest, 60);
  speeds(r, 512);
  enter(r, 1);
  return 0;
}

i32 Stg_actor_return_to_chase(Ps1Address r) {
  set_h(r, kCoolDown, 0);
  return Stg_actor_enter_phase1_clip_0F(r);
}

i32 Stg_actor_enter_phase2_clip_01(Ps1Address r) {
  clip_to(r, 1);
  set_h(r, kInterest, 120);
  speeds(r, 256);
  enter(r, 2);
  return 0;
}

i32 Stg_actor_start_spark_attack(Ps1Address r) {
  clip_to(r, 6);
  speeds(r, 0);
  enter(r, 4);
  return 0;
}

i32 Stg_actor_start_charge(Ps1Address r) {
  clip_to(r, 9);
  set_h(r, kCoolDown, 60);
  set_h(r, 0x4E, 0);
  set_h(r, 0x44, 1024);
  // Contact carries the charge value until the run's clip ends or a throw clears it.
  set_w(r, kContact, params(r).family[0] | 0x1000000u);
  sound(r, kSoundChaserCharge);
  enter(r, 5);
  return 0;
}

i32 Stg_actor_anim_then_return_to_chase(Ps1Address r) {
  if (!clip_ended(r)) {
    advance(r);
    return 0;
  }
  return Stg_actor_return_to_chase(r);
}

i32 Stg_actor_set_anim_keep_frame(Ps1Address r, i32 clip) {
  if (clip == b(r, 0xAD)) {
    advance(r);
    return 0;
  }
  // The new clip starts at the old clip's current frame, so the motion does not jump back to the
  // start.
  func_800322A8(r, clip, b(r, 0xA4));
  set_step(r, step(r) + 1);
  return 0;
}

i32 Stg_actor_idle_until_hit(Ps1Address r) {
  const bool full = h(r, 0x6E) == h(r, 0xB0);
  if ((b(r, 0x0D) == 0 || !seen(r)) && full) {
    advance(r);
    return 0;
  }
  clip_to(r, 4);
  set_step(r, 1);
  return 0;
}

i32 Stg_actor_chase_lead_in(Ps1Address r) {
  if (!clip_ended(r)) {
    advance(r);
    move_by_speeds(r);
    return 0;
  }
  clip_to(r, 2);
  set_step(r, 1);
  return 0;
}

// Turns up to 32 a frame and runs. An attack needs the cool-down at 0, 30 frames in a row on
// screen, the player near enough and in front.
i32 Stg_actor_chase_player(Ps1Address r) {
  turn_to_player(r, 32);
  const bool facing = faces_player(r, 1024, 2048);
  if (on_screen(r)) {
    if (h(r, kOnScreen) < 30) set_h(r, kOnScreen, h(r, kOnScreen) + 1);
    if (h(r, kCoolDown) != 0) {
      set_h(r, kCoolDown, h(r, kCoolDown) - 1);
    } else if (h(r, kOnScreen) >= 30 && player_dist(r) <= 640000 && facing) {
      // Values 7 to 15 charge and 0 to 6 throw sparks: 9 chances in 16 against 7.
      if ((psyq_rand() & 15) > 6)
        Stg_actor_start_charge(r);
      else
        Stg_actor_start_spark_attack(r);
      return 0;
    }
  } else {
    set_h(r, kOnScreen, 0);
    count_down(r, kCoolDown);
  }
  const i16 interest = h(r, kInterest);
  set_h(r, kInterest, interest - 1);
  // The old value is tested, so 1 means the count has just run out: from 60, sight is asked on the
  // 60th frame. Seen refills it, unseen drops to the walk.
  if (interest == 1) {
    if (seen(r)) {
      set_h(r, kInterest, 60);
    } else {
      Stg_actor_enter_phase2_clip_01(r);
      // The return skips the move below, so the first walking step is made here.
      func_8002FEA4(r, 256, 0, h(r, 0x48));
      return 0;
    }
  }
  const i32 turned = yaw(r) - h(r, 0x5E);
  // A yaw change within 16 keeps the straight run; 32 one way picks clip 7, 32 the other way clip
  // 8.
  const i32 clip = (turned >= -16 && turned <= 16) ? 2 : turned > 0 ? 7 : 8;
  if (clip != b(r, 0xAC))
    func_800322A8(r, clip, b(r, 0xA4));
  else
    advance(r);
  move_by_speeds(r);
  if (b(r, 0xA4) == 2) sound(r, kSoundChaserRun);
  return 0;
}

i32 Stg_actor_walk_toward_player(Ps1Address r) {
  turn_to_player(r, 64);
  if (seen(r) && on_screen(r)) {
    if (psyq_rand() & 1) {
      Stg_actor_start_spark_attack(r);
    } else {
      Stg_actor_return_to_chase(r);
      func_8002FEA4(r, 512, 0, h(r, 0x48));
    }
    return 0;
  }
  advance(r);
  move_by_speeds(r);
  if (b(r, 0xA4) == 5 || b(r, 0xA4) == 19) sound(r, kSoundChaserWalk);
  return 0;
}

i32 Stg_step_actor_chaser_mode_03_idle(Ps1Address) { return 0; }

i32 Stg_actor_spark_attack_backstep(Ps1Address r) {
  turn_to_player(r, 128);
  if (clip_ended(r)) {
    clip_to(r, 5);
    set_step(r, 1);
    return 0;
  }
  // The speed is set at these clip frames and holds between them: fast back from 3, slower from 9,
  // standing from 11.
  switch (b(r, 0xA4)) {
    case 3: set_h(r, 0x44, -1536); break;
    case 9: set_h(r, 0x44, -1024); break;
    case 11: set_h(r, 0x44, 0); break;
    default: break;
  }
  advance(r);
  move_by_speeds(r);
  return 0;
}

i32 Stg_actor_spark_attack_run(Ps1Address r) {
  switch (step(r)) {
    case 0: return Stg_actor_spark_attack_backstep(r);
    case 1: {
      const Ps1Address s = func_80031518();
      // With no free record the spark is left out, but the step still moves on so the attack ends
      // normally.
      if (s != 0) {
        auto& o = ps1_rec<ObjectRecord>(s);
        o.flags = 1;
        o.kind = 5;
        o.subtype = 0;
        set_b(s, 0x0F, b(r, 1));
        for (int a = 0; a < 3; ++a) {
          o.pos[a] = h(r, 0x188 + 2 * a);
          o.pos_fx[a] = c_sll(o.pos[a], 16);
        }
      }
      sound(r, kSoundChaserSpark);
      set_step(r, 2);
      return 0;
    }
    default: return Stg_actor_anim_then_return_to_chase(r);
  }
}

i32 Stg_actor_charge_until_anim_end(Ps1Address r) {
  if (!clip_ended(r)) {
    advance(r);
    move_by_speeds(r);
    return 0;
  }
  clip_to(r, 10);
  set_w(r, kContact, 0);
  // The side is drawn once and held for the whole turn that follows.
  set_h(r, kTurn, (psyq_rand() & 1) ? 32 : -32);
  set_step(r, 1);
  return 0;
}

i32 Stg_actor_turn_until_anim_end(Ps1Address r) {
  if (!clip_ended(r)) {
    set_yaw(r, c_add(yaw(r), h(r, kTurn)));
    advance(r);
    return 0;
  }
  return Stg_actor_enter_phase1_clip_0F(r);
}

i32 Stg_fall_arc_then_check_life(Ps1Address r) {
  if (b(r, 0x74) != 0) {
    // Byte 0x74 marks the flight: while it is set the body moves and its vertical speed gains
    // 0x4E, and the first frame it reads 0 is the landing.
    set_b(r, 0x74, 1);
    move_by_speeds(r);
    set_h(r, 0x46, h(r, 0x46) + h(r, 0x4E));
    advance(r);
    return 0;
  }
  sound(r, kSoundChaserLanding);
  if (h(r, 0x6E) > 0) {
    clip_to(r, 12);
    set_step(r, 1);
    return 0;
  }
  burst_at(r + 0x14, 0);
  Stage_pickup_drop_first(r, r + 0x14);
  set_step(r, 0);
  // The frame update looks for this mode right after the state call and stops.
  set_b(r, kRecMode, 2);
  set_b(r, kRecState, 0);
  return 0;
}

i32 Stg_actor_wait_anim_end_start_clip_0D(Ps1Address r) {
  if (!clip_ended(r)) {
    advance(r);
    return 0;
  }
  clip_to(r, 13);
  set_step(r, 2);
  return 0;
}

i32 Stg_actor_get_up_turn_then_chase(Ps1Address r) {
  if (!clip_ended(r)) {
    advance(r);
    return 0;
  }
  // A quarter turn is taken off the yaw in the same frame that the chase clip replaces this one.
  set_yaw(r, c_sub(yaw(r), 1024));
  return Stg_actor_return_to_chase(r);
}

}  // namespace stg
