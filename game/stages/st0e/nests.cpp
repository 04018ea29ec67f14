// Stage overlay 0x0E: the ruin gate's nests and the flying creatures they
// release. A nest near the player lets a creature out now and then with a
// spray of bursts; broken, it drops its pickups and fills the area up to
// eight creatures. A creature climbs to the ceiling, circles, swoops at the
// player along the floor and climbs again; beaten, it falls and drops its
// pickups.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/objects/objects.h"
#include "game/stages/st0e/ruin_gate.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
namespace {

using namespace stg::foe;

// Nests and creatures are records driven by a mode byte: 0 sets up, 1 steps each frame, and 2 ends
// the stepping. A nest's step applies damage, may release a creature, then registers a hit point
// whose result the next frame's damage step reads. A creature's step applies damage, refreshes the
// chase result, runs one of five states, then updates contact, hit point and drawing. Both sides
// share the live count at kLiveCreatures: whoever spawns a creature raises it, and the creature's
// release lowers it.
constexpr Ps1Address kNestModes = 0x80110508, kNestDelays = 0x80110514, kBurstJitter = 0x80110524;
// The creature state table ends where the swoop speeds begin, 20 bytes on, so it holds five 4-byte
// entries, states 0 to 4. A sixth state would run into the speeds.
constexpr Ps1Address kCreatureStates = 0x801103B0, kCreatureProbe = 0x801103A4, kSwoopSpeeds = 0x801103C4;
constexpr Ps1Address kLocalBurstPoint = kGameLocalsAddr + 0xF40;  // 8 bytes: three i16
// These are 1500 squared less one and 2500 squared, so the distances they are compared with are
// squared ones. The gap between them keeps a creature released near the limit from being dropped
// at once.
constexpr u32 kNearPlayer = 2249999, kFarFromPlayer = 6250000;
constexpr i32 kSoundHit = 160, kSoundRelease = 343, kSoundSwoop = 344;
// Y grows downward: the ceiling is the smaller number, and a negative Y speed climbs.
constexpr i32 kCeiling = -812, kFloor = -512;
// Nest words.
constexpr u32 kNestDamage = 0x6E, kNestHitPoint = 0xE0, kNestHit = 0xE8, kNestCountdown = 0xF0;
// Creature words.
constexpr u32 kChase = 0x348, kChaseResult = 0x358, kContact = 0x35C, kNearPoint = 0x360, kHit = 0x368,
              kNearFlags = 0x370, kSwoopSpeed = 0x374, kCircle = 0x376, kTimer = 0x378;
constexpr u32 kMapContact = 1, kOffGround = 2;

i16 live() { return ps1_load<i16>(kLiveCreatures); }
void set_live(i32 n) { ps1_store<i16>(kLiveCreatures, c_s16(n)); }
u8 kind_byte(Ps1Address class_word, Ps1Address r, u32 off) { return ps1_r8(kind_param_row(class_word, b(r, 2), 0) + off); }
void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
// The height is held twice, as an i16 and as a word with 16 fraction bits, and both must agree.
// For -812 the word becomes 0xFCD40000.
void put_y(Ps1Address r, i32 y) {
  set_h(r, 0x16, y);
  set_w(r, 0x20, static_cast<u32>(c_sll(y, 16)));
}
void move(Ps1Address r) { func_8002FEA4(r, h(r, 0x44), h(r, 0x46), h(r, 0x48)); }
// The flag was stored at the end of the previous frame's step, so a state routine reacts to
// contact one frame after the move that caused it.
bool in_contact(Ps1Address r) { return (w(r, kContact) & kMapContact) != 0; }
bool chasing(Ps1Address r) { return w(r, kChaseResult) != 0; }
// This only requests a clip. The creature's step compares it with the copy saved at 0xAD and
// starts the new clip after the state routine has run.
void set_clip(Ps1Address r, i32 c) { set_b(r, 0xAC, c); }
void speeds(Ps1Address r, i32 x, i32 y) {
  set_h(r, 0x44, x);
  set_h(r, 0x46, y);
}
void draw_swoop_speed(Ps1Address r) { set_h(r, kSwoopSpeed, ps1_load<i16>(kSwoopSpeeds + 2 * (psyq_rand() & 3))); }
// Counts the move timer down; true while it runs.
bool timer_runs(Ps1Address r) {
  // With 60 loaded, the first 59 calls return true; the 60th reaches 0 and returns false.
  set_h(r, kTimer, h(r, kTimer) - 1);
  return h(r, kTimer) > 0;
}

}  // namespace

// ---- the nest ----

i32 St0e_dispatch_velmora_burst_actor(Ps1Address r) {
  return stg::call({kNestModes, 1}, b(r, kRecMode), r, "nest mode table");
}
PC_R4_OVL(st0e, St0e_dispatch_velmora_burst_actor, 0x801085D4)

i32 St0e_init_velmora_burst_actor(Ps1Address r) {
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  or_b(r, 0, 6);
  std::memset(ps1_to_host(r + 0x44), 0, 12);
  func_8002F9C4(r, 0);
  set_b(r, 0x74, 0);
  set_w(r, 0x78, 0);
  set_h(r, kNestDamage, 0);
  set_w(r, kNestHit, 0);
  // A zero countdown makes the first step with the player near and room for a creature release one
  // at once, as the count drops to -1.
  set_h(r, kNestCountdown, 0);
  set_w(r, kRecMode, 1);  // mode 1; state, step and sub-step 0
  return 0;
}
PC_R4_OVL(st0e, St0e_init_velmora_burst_actor, 0x80108610)

i32 Stg_step_velmora_burst_actor(Ps1Address r) {
  stg::save_previous_pose(r);
  set_w(r, 0xB4, 0x808080);
  // Damage comes first because it reads the hit word left since the last frame, which is cleared
  // further down. It can also set mode 2, and then the nest must neither release, register nor
  // draw again.
  St0e_apply_burst_actor_damage(r);
  if (b(r, kRecMode) == 2) return 0;
  St0e_step_velmora_proximity_bursts(r);
  std::memcpy(ps1_to_host(r + kNestHitPoint), ps1_to_host(r + 0x14), 6);
  // The hit point sits 128 above the nest's origin.
  set_h(r, kNestHitPoint + 2, c_sub(h(r, 0x16), 128));
  // Cleared after the damage step has read it and before its address is registered again, so a hit
  // counts once.
  set_w(r, kNestHit, 0);
  func_800341BC(r + kNestHitPoint, 128, 0, 0x8000, b(r, 1), r + kNestHit, 0x4080000, 0, 0);
  std::memcpy(ps1_to_host(r + 0xAC), ps1_to_host(r + 0x14), 6);
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x8C);
  RotMatrix(&ps1_rec<GteVectorShort>(r + 0x54), &m);
  // GTE scale uses 4096 for 1.0, so 512 draws the model at one eighth. The rotation must be built
  // first, since ScaleMatrix scales the matrix already there.
  GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
  if (drawn(r)) func_8002C8CC(r, 128, 512, 0);
  return 0;
}
PC_R4_OVL(st0e, Stg_step_velmora_burst_actor, 0x80108694)

i32 St0e_apply_burst_actor_damage(Ps1Address r) {
  // The low 24 bits carry the damage amount; the upper bits are flags and must not be added to the
  // total.
  const u32 damage = w(r, kNestHit) & 0xFFFFFF;
  if (damage == 0) return 0;
  set_h(r, kNestDamage, c_add(h(r, kNestDamage), static_cast<i32>(damage)));
  sound_at(r, kSoundHit);
  set_w(r, 0xB4, 0xFFFFFF);
  // Nest damage counts up from 0 to a limit of 16 times the kind's byte: a byte of 5 breaks the
  // nest at 80. Creatures use the same offset the other way round, as life counting down.
  if (h(r, kNestDamage) < 16 * kind_byte(kKindParamTable60, r, 8)) return 0;
  burst_at(r + 0x14, 0);
  Stage_pickup_drop_first(r, r + 0x14);
  // MENDED: the fill took creatures until the count read 8 and counted each
  // take, also one that found the pool full (and wrote into no record); it
  // stops at the first refused take and counts only creatures made.
  while (live() < kMostCreatures) {
    if (St0e_spawn_child_at_pos(r) == 0) break;
    set_live(live() + 1);
  }
  // Each call makes six bursts, so a broken nest shows twelve.
  Stg_spawn_velmora_scattered_bursts(r);
  Stg_spawn_velmora_scattered_bursts(r);
  sound_at(r, kSoundRelease);
  set_b(r, kRecStep, 0);
  set_b(r, kRecMode, 2);
  return 0;
}
PC_R4_OVL(st0e, St0e_apply_burst_actor_damage, 0x80108820)

i32 St0e_step_velmora_proximity_bursts(Ps1Address r) {
  // The countdown stands still while the player is away or eight creatures live, and resumes from
  // where it stopped.
  if (w(r, 0x80) > kNearPlayer || live() >= kMostCreatures) return 0;
  set_h(r, kNestCountdown, h(r, kNestCountdown) - 1);
  if (h(r, kNestCountdown) > 0) return 0;
  set_h(r, kNestCountdown, ps1_load<i16>(kNestDelays + 2 * (psyq_rand() & 7)));
  sound_at(r, kSoundRelease);
  // MENDED: a release that found the pool full still counted a creature;
  // the count now rises only for one made.
  const bool made = St0e_spawn_child_at_pos(r) != 0;
  Stg_spawn_velmora_scattered_bursts(r);
  if (made) set_live(live() + 1);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_velmora_proximity_bursts, 0x80108980)

i32 St0e_spawn_child_at_pos(Ps1Address r) {
  // MENDED: a full pool gave the console's take a null record that the
  // creature's fields were written through; nothing is made or written.
  const Ps1Address c = Pool_take_class20_actor();
  if (c == 0) return 0;
  auto& a = ps1_rec<ObjectHeader>(c);
  a.flags = 1;
  a.kind = kCreatureKind;
  a.subtype = 0;
  // One word write zeroes mode, state, step and sub-step, so the new record's first dispatch picks
  // mode 0, its setup.
  set_w(c, kRecMode, 0);
  // The whole-unit position and its 12-byte fixed-point twin are copied together; with only one
  // copied they would disagree.
  std::memcpy(ps1_to_host(c + 0x14), ps1_to_host(r + 0x14), 6);
  std::memcpy(ps1_to_host(c + 0x1C), ps1_to_host(r + 0x1C), 12);
  std::memset(ps1_to_host(c + 0x54), 0, 6);
  // Callers should compare with 0 only: console addresses begin at 0x80000000 and turn negative as
  // i32. Raising the live count is left to the caller.
  return static_cast<i32>(c);
}
PC_R4_OVL(st0e, St0e_spawn_child_at_pos, 0x80108A44)

i32 Stg_spawn_velmora_scattered_bursts(Ps1Address r) {
  // Three burst types, two of each, every one with its own random offset per axis. The single
  // scratch point is refilled before each spawn.
  for (i32 type = 7; type <= 9; ++type)
    for (int n = 0; n < 2; ++n) {
      for (u32 a = 0; a < 3; ++a) {
        const i16 jitter = ps1_load<i16>(kBurstJitter + 2 * (psyq_rand() & 7));
        ps1_store<i16>(kLocalBurstPoint + 2 * a, c_s16(c_add(h(r, 0x14 + 2 * a), jitter)));
      }
      Stg_fx_spawn_radial_burst(0, type, 1, static_cast<i32>(kLocalBurstPoint));
    }
  return 0;
}
PC_R4_OVL(st0e, Stg_spawn_velmora_scattered_bursts, 0x80108AE4)

// ---- the creature ----

i32 St0e_init_spawned_child_actor(Ps1Address r) {
  or_b(r, 0, 2);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0x4210;
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  // The mask leaves multiples of 128 from 0 to 3968, giving 32 possible headings out of a
  // 4096-unit turn.
  set_h(r, 0x56, c_mul(psyq_rand(), 128) & 0xF80);
  std::memset(ps1_to_host(r + 0x44), 0, 12);
  // Clears 34 bytes, from the chase result through the i16 timer. The chase block before it is
  // left to Chase_init; a field added after the timer would need a longer clear.
  std::memset(ps1_to_host(r + kChaseResult), 0, kTimer + 2 - kChaseResult);
  func_8002F9C4(r, 0);
  Chase_init(r + kChase, 9, -96);
  set_w(r, 0x78, kCreatureProbe);
  set_b(r, 0x74, 1);
  const i32 life = 16 * kind_byte(kKindParamTable20, r, 8);
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  // Replaces the height copied from the nest, so a creature starts at floor level wherever its
  // nest hangs.
  put_y(r, kFloor);
  func_800322A8(r, 3, 0);
  set_b(r, kRecMode, 1);
  // It starts as it climbs again after a swoop.
  return St0e_reset_move_state(r);
}
PC_R4_OVL(st0e, St0e_init_spawned_child_actor, 0x80104DF8)

i32 St0e_step_spawned_child_actor(Ps1Address r) {
  stg::save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  // Saved before anything can request another clip, so the comparison below sees a change made by
  // the damage step or by the state routine.
  set_b(r, 0xAD, clip(r));
  // A creature left far behind goes to mode 2 without burst or pickups, unless bit 0x80 of byte 6
  // holds it.
  if (player_dist(r) >= kFarFromPlayer && (b(r, 6) & 0x80) == 0) {
    set_b(r, kRecMode, 2);
    return 0;
  }
  St0e_apply_child_hit_damage(r);
  // Must precede the state call, since chasing() reads this word to decide whether a swoop may
  // begin.
  set_w(r, kChaseResult, static_cast<u32>(func_8003648C(r + kChase, r)));
  stg::call({kCreatureStates, 1}, state(r), r, "creature state table");
  if (b(r, kRecMode) == 2) return 0;
  if (clip(r) == b(r, 0xAD))
    func_80032488(r);
  else
    func_800322A8(r, clip(r), 0);
  St0e_update_move_contact_flags(r);
  // A beaten creature is no longer registered, so it can neither be hit nor strike while it falls.
  if (h(r, 0x6E) > 0) St0e_add_actor_near_entry(r);
  if (drawn(r)) func_8002C8CC(r, 64, 512, 0);
  // MENDED: the hit word is cleared after the frame (the next frame's damage
  // step reads what the pair pass wrote); kept, one hit would strike every frame.
  set_w(r, kHit, 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_spawned_child_actor, 0x80104F10)

i32 St0e_apply_child_hit_damage(Ps1Address r) {
  if (h(r, 0x6E) <= 0) return 0;
  const u32 hit = w(r, kHit), damage = hit & 0xFFFFFF;
  // Damage counts only when at least one of bits 27 to 29 is set as well; other contacts leave
  // life alone.
  if ((hit & 0x38000000) == 0 || damage == 0) return 0;
  set_h(r, 0x6E, c_sub(h(r, 0x6E), static_cast<i32>(damage)));
  sound_at(r, kSoundHit);
  ps1_rec<ActorRecord>(r).colour = 0x7FFF;
  if (h(r, 0x6E) > 0) return 0;
  set_b(r, 0x74, 1);
  // The death fall adds this 64 to the Y speed each frame. From -640 the creature rises for ten
  // frames, then drops faster and faster.
  set_h(r, 0x4E, 64);
  set_clip(r, 4);
  set_h(r, 0x6E, 0);
  speeds(r, 0, -640);
  enter(r, 4);
  return 0;
}
PC_R4_OVL(st0e, St0e_apply_child_hit_damage, 0x801050A0)

i32 St0e_update_move_contact_flags(Ps1Address r) {
  u32 f = 0;
  if (func_8004B414(r) & 0xF00) f |= kMapContact;
  if (b(r, 0x74) == 0) f |= kOffGround;
  set_w(r, kContact, f);
  return 0;
}
PC_R4_OVL(st0e, St0e_update_move_contact_flags, 0x80105148)

i32 St0e_add_actor_near_entry(Ps1Address r) {
  std::memcpy(ps1_to_host(r + kNearPoint), ps1_to_host(r + 0x14), 6);
  func_800341BC(r + kNearPoint, 64, 0, 0x8000, b(r, 1), r + kHit, w(r, kNearFlags) | 0x4000000, 0, 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_add_actor_near_entry, 0x801051B0)

i32 St0e_start_child_move_substate_3(Ps1Address r) {
  if (!chasing(r)) return 0;
  // From circling, the swoop begins at step 0 with a short climb, and the attack flags wait until
  // that clip ends. From state 2 the wind-up is already done, so it enters at step 1 with the
  // flags set at once.
  if (state(r) == 1) {
    set_clip(r, 1);
    speeds(r, 384, -240);
    set_h(r, 0x4E, 0);
    sound_at(r, kSoundSwoop);
    set_step(r, 0);
  } else {
    speeds(r, 384, 0);
    set_h(r, 0x4E, 0);
    set_w(r, kNearFlags, kind_byte(kKindParamTable20, r, 10));
    set_step(r, 1);
  }
  set_h(r, kTimer, 60);
  set_b(r, kRecState, 3);
  return 0;
}
PC_R4_OVL(st0e, St0e_start_child_move_substate_3, 0x80105228)

i32 St0e_step_child_rise_to_ceiling(Ps1Address r) {
  move(r);
  St0e_clamp_actor_below_ceiling(r);
  if (clip_ended(r)) St0e_start_child_turn_countdown(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_child_rise_to_ceiling, 0x801052EC)

i32 St0e_step_child_turn_countdown(Ps1Address r) {
  // The count starts at 128 and yaw gains 32 a call, so 127 calls turn 4064 units, just short of a
  // full turn. A swoop may start from the 64th call on, after half a turn; if none does, the 128th
  // call moves on to state 2.
  set_h(r, kCircle, h(r, kCircle) - 1);
  if (h(r, kCircle) == 0) {
    St0e_enter_rising_mode(r);
    return 0;
  }
  set_yaw(r, yaw(r) + 32);
  if (h(r, kCircle) <= 64 && chasing(r)) St0e_start_child_move_substate_3(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_child_turn_countdown, 0x80105344)

i32 St0e_step_velocity_actor(Ps1Address r) {
  move(r);
  St0e_clamp_actor_to_floor(r);
  // Step 0 plays the wind-up clip, and step 1 flies level until something ends the move.
  if (step(r) == 0) {
    St0e_step_child_until_contact(r);
  } else if (step(r) == 1) {
    St0e_step_timed_substate(r);
  }
  return 0;
}
PC_R4_OVL(st0e, St0e_step_velocity_actor, 0x801053AC)

i32 St0e_step_child_until_contact(Ps1Address r) {
  if (clip_ended(r)) {
    set_clip(r, 2);
    // States 2 and 3 share this wind-up, but only the swoop at the player, state 3, takes on the
    // kind's attack flags.
    if (state(r) == 3) set_w(r, kNearFlags, kind_byte(kKindParamTable20, r, 10));
    set_step(r, step(r) + 1);
    set_h(r, 0x46, 0);
  } else if (b(r, 0xA4) == 9) {
    // At value 9 of this byte the climb turns into a descent; the floor clamp stops it at -512.
    set_h(r, 0x46, 240);
  }
  return 0;
}
PC_R4_OVL(st0e, St0e_step_child_until_contact, 0x80105414)

i32 St0e_step_timed_substate(Ps1Address r) {
  // Contact is tested first, so the timer does not count on a frame that ends the move anyway.
  // Otherwise the swoop is tried each frame and does nothing until the chase result is nonzero.
  if (!in_contact(r) && timer_runs(r)) {
    St0e_start_child_move_substate_3(r);
    return 0;
  }
  St0e_reset_move_state(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_timed_substate, 0x80105490)

i32 St0e_step_turn_to_player_and_move(Ps1Address r) {
  turn_to_player(r, 96);
  move(r);
  St0e_clamp_actor_to_floor(r);
  if (step(r) == 0)
    St0e_step_child_until_contact(r);
  else if (step(r) == 1)
    St0e_test_child_move_end(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_turn_to_player_and_move, 0x801054F0)

i32 St0e_test_child_move_end(Ps1Address r) {
  // Taken before the test so that the timer counts on every call, whatever else ends the swoop: a
  // hit bit, map contact or time running out.
  const bool runs = timer_runs(r);
  if ((w(r, kHit) & 0x06000000) == 0 && runs && !in_contact(r)) return 0;
  St0e_reset_move_state(r);
  // The reset does not touch the attack flags. Left set, they would still be registered while the
  // creature climbs and circles.
  set_w(r, kNearFlags, 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_test_child_move_end, 0x80105580)

i32 St0e_step_child_death_fall(Ps1Address r) {
  if (!in_contact(r)) {
    move(r);
    set_h(r, 0x46, c_add(h(r, 0x46), h(r, 0x4E)));
    return 0;
  }
  burst_at(r + 0x14, 0);
  Stage_pickup_drop_first(r, r + 0x14);
  set_step(r, 0);
  // The creature's step returns right after this state when it sees mode 2, so the record is not
  // registered or drawn again.
  set_b(r, kRecMode, 2);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_child_death_fall, 0x801055F8)

i32 St0e_reset_move_state(Ps1Address r) {
  set_clip(r, 3);
  speeds(r, 256, -240);
  set_h(r, 0x4E, 0);
  // The speed is drawn here but used only later, when St0e_enter_rising_mode copies it into the
  // forward speed.
  draw_swoop_speed(r);
  enter(r, 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_reset_move_state, 0x801056B8)

i32 St0e_start_child_turn_countdown(Ps1Address r) {
  set_h(r, kCircle, 128);
  set_clip(r, 0);
  set_b(r, kRecState, 1);
  return 0;
}
PC_R4_OVL(st0e, St0e_start_child_turn_countdown, 0x8010571C)

i32 St0e_enter_rising_mode(Ps1Address r) {
  set_clip(r, 1);
  set_h(r, 0x46, -240);
  set_h(r, kTimer, 60);
  set_h(r, 0x4E, 0);
  set_b(r, kRecState, 2);
  set_h(r, 0x44, h(r, kSwoopSpeed));
  return 0;
}
PC_R4_OVL(st0e, St0e_enter_rising_mode, 0x80105738)

i32 St0e_clamp_actor_below_ceiling(Ps1Address r) {
  // Only heights above the ceiling, meaning smaller than -812, are pulled back. The forward speed
  // is kept, so the creature glides along it.
  if (h(r, 0x16) >= kCeiling) return 0;
  put_y(r, kCeiling);
  set_h(r, 0x46, 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_clamp_actor_below_ceiling, 0x8010576C)

i32 St0e_clamp_actor_to_floor(Ps1Address r) {
  if (h(r, 0x16) < kFloor + 1) return 0;
  put_y(r, kFloor);
  set_h(r, 0x46, 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_clamp_actor_to_floor, 0x80105798)

i32 St0e_free_spawned_child_actor(Ps1Address r) {
  // Pairs with the count raised at the spawn. A creature released without this would hold one of
  // the eight places for good, and the nests would fall silent early.
  set_live(live() - 1);
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_free_spawned_child_actor, 0x801057C4)

}  // namespace st0e

namespace st0e {
// Entry 40 is 0x80110398. Three addresses fit before the probe data at 0x801103A4, matching modes
// 0 to 2.
inline constexpr stg::Pick kCreatureModes{kRecMode, {0x801102F8 + 4 * 40, 1}};
}  // namespace st0e
PC_R4_OVL_REC(st0e, St0e_dispatch_spawned_child_actor_state, 0x80104DBC, stg::Stg_dispatch_state, st0e::kCreatureModes)
