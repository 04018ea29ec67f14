// Stage overlay 0x0A: the woods boss's henchman, who walks out of the open
// hatch with a bomb above his head, throws it at the player and walks back
// (or, knocked back, drops it and hurries home), and the four homing bombs
// the boss scatters, which climb, hover, home in on the player and drop.
#include "game/stages/st0a/woods_henchmen.h"

#include <algorithm>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0a/woods_boss.h"

namespace st0a {
namespace {

using namespace stg::foe;

constexpr i32 kSoundFootfall = 215, kSoundStagger = 218;
constexpr i32 kSoundBombLaunch = 249, kSoundBombHum = 250, kSoundBombDrop = 251;
constexpr u32 kBombKind = 6;           // the stage's throwable
constexpr u8 kBombCarried = 0x81, kBombThrown = 0x80;
constexpr i32 kBurstSubtype = 0x42;  // kind word 0x4280
constexpr Ps1Address kLocalShadowPoint = kGameLocalsAddr + 0xE10;  // 8 bytes: three i16

bool has(Ps1Address r, u16 bits) { return (uh(r, kHenchFlags) & bits) != 0; }
void set_flags(Ps1Address r, u16 bits) { or_uh(r, kHenchFlags, bits); }
void clear_flags(Ps1Address r, u16 bits) { clr_uh(r, kHenchFlags, bits); }
i16 timer(Ps1Address r) { return h(r, kHenchTimer); }
// Lowers the step timer; true once it has gone below 0.
bool timer_below_zero(Ps1Address r) {
  // A timer set to 10 gives true on the 11th call, when it goes from 0 to -1. The walk out and the
  // walk home both count this way, so both take 11 steps.
  set_h(r, kHenchTimer, timer(r) - 1);
  return timer(r) < 0;
}
void set_clip(Ps1Address r, i32 c) { set_b(r, 0xAC, c); }
void sound_at(i32 id, Ps1Address r) { func_8001A050(id, r + 0x14); }
Ps1Address boss(Ps1Address r) { return w(r, kHenchBoss); }
void signal_boss(Ps1Address r, u32 bit) { or_b(boss(r), kWoodsBossSignals, bit); }
// A yaw of 4096 is a full turn, so 2048 more is the boss's heading turned right round. The stagger
// walks with a negative forward amount from this yaw.
i32 away_from_boss(Ps1Address r) { return c_add(yaw(boss(r)), 2048); }
Ps1Address bomb(Ps1Address r) { return w(r, kHenchBomb); }
// The henchman's stun threshold and life sit in the third row of its kind.
u8 kind_byte(Ps1Address r, u32 off) { return ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + off); }

// The carried or dropped bomb on its way: throwable mode 0 with its heading
// and the two words of its flight.
void let_go(Ps1Address r, i32 heading, u32 lift) {
  const Ps1Address t = bomb(r);
  // The bomb address stays in the record after release and is 0 if none was taken, so callers test
  // kHenchCarrying before they come here.
  set_b(t, kRecMode, 0);
  set_h(t, 0x64, heading);
  set_w(t, 0x9C, 32);
  set_w(t, 0xA0, lift);
}

// Moves the henchman on and carries the bomb above his head.
void walk(Ps1Address r, i32 forward) {
  // Each step out adds one to kHenchWalked and each step home takes one off, so a knock-back at
  // any point knows how many steps remain to the hatch.
  set_h(r, kHenchWalked, h(r, kHenchWalked) + 1);
  func_8002FEA4(r, forward, 0, 0);
  if (!has(r, kHenchCarrying)) return;
  const Ps1Address t = bomb(r);
  set_w(t, 0x1C, w(r, 0x1C));
  // The height comes from his whole-unit y less 100, shifted into 16.16, while x and z are copied
  // with their fractions. The loop below then rounds all three into the bomb's i16 position, so
  // both forms agree.
  set_w(t, 0x20, static_cast<u32>(c_sll(h(r, 0x16) - 100, 16)));
  set_w(t, 0x24, w(r, 0x24));
  for (u32 a = 0; a < 3; ++a) set_h(t, 0x14 + 2 * a, fx_round(static_cast<i32>(w(t, 0x1C + 4 * a))));
}

i32 turn_toward_point(Ps1Address r, Ps1Address point, i32 limit) {
  // Returns the turn applied as well as storing it, which lets callers see when the target is
  // faced: the throw waits for a turn smaller than its limit, the walk home for a turn of 0.
  const i32 turn = func_80031BEC(r + 0x14, point, yaw(r), limit);
  set_yaw(r, c_add(yaw(r), turn));
  return turn;
}

// ---- homing bomb ----

void bomb_move(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) {
    // Velocity is in 1/256 units a frame and the position is 16.16, hence the shift by 8: a
    // velocity of 5120 moves 20 units. The i16 position and its copy are taken from the sum, so
    // the fraction is kept only in the long form.
    const i32 v = c_add(static_cast<i32>(w(r, 0x1C + 4 * a)), c_sll(h(r, kHomingVel + 2 * a), 8));
    set_w(r, 0x1C + 4 * a, static_cast<u32>(v));
    set_h(r, 0x14 + 2 * a, c_sra(v, 16));
    set_h(r, kHomingPosCopy + 2 * a, c_sra(v, 16));
  }
}
void bomb_heading_speed(Ps1Address r) {
  const i32 heading = yaw(r);
  // rsin and rcos give 4096 for one, so the level speed is 5 * 4096 / 4 = 5120, or 20 units a
  // frame. The vertical speed is zeroed too, so a caller that wants climb must add it afterwards.
  set_h(r, kHomingVel, -c_div(c_mul(5, rsin(heading)), 4));
  set_h(r, kHomingVel + 2, 0);
  set_h(r, kHomingVel + 4, -c_div(c_mul(5, rcos(heading)), 4));
}
void bomb_accel(Ps1Address r, i32 y) {
  set_h(r, kHomingAccel, 0);
  set_h(r, kHomingAccel + 2, y);
  set_h(r, kHomingAccel + 4, 0);
}
void bomb_matrix(Ps1Address r) {
  const GteVectorShort angles{h(r, 0x54), h(r, 0x56), h(r, 0x58), 0};
  GteMatrix& m = ps1_rec<GteMatrix>(r + kHomingMatrix);
  // The rotation is built afresh before scaling, because ScaleMatrix works on the matrix in place
  // and would shrink it again each frame. 512 against 4096 for one gives an eighth.
  RotMatrixYXZ(&angles, &m);
  const GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
}
// Cycles through models 0, 1 and 2; model 3 is left for the fall.
void bomb_next_frame(Ps1Address r) { set_b(r, kHomingFrame, (b(r, kHomingFrame) + 1) % 3); }
void bomb_hum(Ps1Address r) {
  // Bit 1 of the frame counter asks for the sound on two frames and skips the next two.
  if (ps1_r16(kScratchFrameCounter) & 2) sound_at(kSoundBombHum, r);
}
bool bomb_timer_out(Ps1Address r) {
  set_b(r, kHomingTimer, b(r, kHomingTimer) - 1);
  return b(r, kHomingTimer) == 0;
}
void bomb_burst(Ps1Address r) {
  St0a_spawn_kind_5_fx_at_actor(r);
  func_800318D8(r);
}

}  // namespace

// ---- henchman ----

i32 St0a_brunnik_obj_call(Ps1Address r) {
  // The hit word is cleared only after the mode has run, since St0a_brunnik_run reads it near its
  // start. A hit is thus taken once, and the word is empty for whatever the volume queued in that
  // run reports.
  stg::call({kHenchModes, 1}, b(r, kRecMode), r, "henchman mode table");
  set_w(r, kHenchHit, 0);
  return 0;
}
PC_R4_OVL(st0a, St0a_brunnik_obj_call, 0x80103FE4)

i32 St0a_brunnik_init(Ps1Address r) {
  or_b(r, 0, 2);
  func_8002F9C4(r, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0x4210;
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_h(r, kHenchFlags, kHenchVolumeOn | kHenchHits | kHenchStuns);
  std::memset(ps1_to_host(r + 0x64), 0, 4);
  std::memset(ps1_to_host(r + 0x44), 0, 6);
  std::memset(ps1_to_host(r + kHenchTimer), 0, 8);
  std::memset(ps1_to_host(r + kHenchHit), 0, 8);
  Chase_init(r + kHenchSight, 0, -96);
  // The spawn position is kept as the point he turns to after the throw.
  std::memcpy(ps1_to_host(r + kHenchHome), ps1_to_host(r + 0x14), 8);
  set_w(r, kHenchBomb, 0);
  // The boss's address is looked up once from byte 0x0C. Signals, the stagger's yaw and the
  // dropped bomb's heading all read through it, so it must be set before the first run.
  set_w(r, kHenchBoss, func_80036294(b(r, 0x0C)));
  const u8 life = kind_byte(r, 0x28);
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  set_w(r, 0x78, kHenchProbe);
  set_w(r, 0x10, 0);
  set_b(r, kRecMode, 1);
  enter(r, 2);
  set_clip(r, 0);
  func_800322A8(r, 0, 0);
  // Runs the first state on the spawn frame too, so flags, state, clip and boss must all be in
  // place by now.
  return St0a_brunnik_run(r);
}
PC_R4_OVL(st0a, St0a_brunnik_init, 0x80104030)

i32 St0a_brunnik_run(Ps1Address r) {
  stg::save_previous_pose(r);
  // Remembers the clip as the frame begins. If a state or a hit changes it, the comparison further
  // down starts the new clip instead of advancing the old one.
  set_b(r, 0xAD, clip(r));
  // Resets the tint before damage is looked at, so the white a hit writes lasts for a single
  // frame.
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  set_h(r, kHenchRand, psyq_rand());
  if (func_8003648C(r + kHenchSight, r) != 0) {
    set_flags(r, kHenchSeesPlayer);
  } else {
    clear_flags(r, kHenchSeesPlayer);
  }
  // Damage comes before the state call, so a knock-back enters state 1 and plays its first step in
  // the same frame.
  if (has(r, kHenchHits)) St0a_brunnik_damage_take(r);
  stg::call({kHenchStates, 1}, state(r), r, "henchman state table");
  if (has(r, kHenchDone)) {
    // States 1 and 2, the knock-back and the one he spawns in, end with the henchman himself being
    // given up. Another state that sets kHenchDone would only have its steps reset.
    if (state(r) == 1 || state(r) == 2) func_80031824(r);
    set_b(r, kRecStep, 0);
    set_b(r, kRecSubStep, 0);
    clear_flags(r, kHenchDone);
  }
  // Stun drains by one a frame, so hits must follow closely to add up: 10 points of stun are gone
  // after 10 frames.
  if (h(r, kHenchStun) != 0) set_h(r, kHenchStun, h(r, kHenchStun) - 1);
  if (clip(r) != b(r, 0xAD)) {
    func_800322A8(r, clip(r), 0);
  } else {
    func_80032488(r);
  }
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
  if ((b(r, 0) & 1) && has(r, kHenchVolumeOn)) {
    std::memcpy(ps1_to_host(r + kHenchVolume), ps1_to_host(r + 0x14), 8);
    // The hit volume's centre is 40 units above his origin. It is queued last, from the position
    // after this frame's movement, and its result lands in kHenchHit.
    set_h(r, kHenchVolume + 2, h(r, 0x16) - 40);
    func_800341BC(r + kHenchVolume, 40, 0, 0x8000, b(r, 1), r + kHenchHit, 0x4000000, 0x800000, 0);
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_brunnik_run, 0x80104154)

i32 St0a_defer_record_3C0_free_43B8(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st0a, St0a_defer_record_3C0_free_43B8, 0x801043B8)

i32 Stg_step_brunnik_bomb_throw(Ps1Address r) {
  if (clip_event(r) != 0) sound_at(kSoundFootfall, r);
  switch (step(r)) {
    case 0: {
      set_clip(r, 9);
      set_step(r, 1);
      set_h(r, kHenchTimer, 10);
      set_h(r, kHenchWalked, 0);
      // No free record gives 0. He then makes the whole trip empty-handed, as kHenchCarrying stays
      // clear and the later steps test it.
      const Ps1Address t = func_80031518();
      set_w(r, kHenchBomb, t);
      if (t != 0) {
        ps1_w8(t, 1);
        set_b(t, 2, kBombKind);
        set_b(t, kRecSubtype, kBombCarried);
        set_b(t, kRecMode, 4);
        set_flags(r, kHenchCarrying);
      }
    }
      // Falling through takes the first walking step at once, so the timer of 10 gives 11 steps of
      // 192 and kHenchWalked ends at 11.
      [[fallthrough]];
    case 1:
      if (timer_below_zero(r)) set_step(r, 2);
      walk(r, 192);
      break;
    case 2:
      // A turn at the limit of 128 means he is still coming round; a smaller one has brought him
      // to face the player, and the throw clip may start.
      if (const i32 turn = turn_toward_point(r, kPlayerPos, 128); turn >= -127 && turn <= 127) {
        set_step(r, 3);
        set_clip(r, 48);
        set_h(r, kHenchTimer, 15);
      }
      break;
    case 3:
      // This timer stops at 0, not below it, so the bomb leaves on the 15th frame of the throw
      // clip.
      set_h(r, kHenchTimer, timer(r) - 1);
      if (timer(r) != 0) break;
      if (has(r, kHenchCarrying)) {
        set_b(bomb(r), kRecSubtype, kBombThrown);
        let_go(r, yaw(r), 12);
        // From here the bomb is no longer his: with the flag clear, a later knock-back neither
        // drops nor removes it.
        clear_flags(r, kHenchCarrying);
      }
      set_clip(r, 9);
      set_step(r, 4);
      break;
    case 4:
      if (turn_toward_point(r, r + kHenchHome, 128) == 0) {
        set_step(r, 5);
        set_h(r, kHenchTimer, 10);
      }
      break;
    case 5:
      // Counting the steps down here keeps the number right if he is knocked back on his way home.
      set_h(r, kHenchWalked, h(r, kHenchWalked) - 1);
      if (timer_below_zero(r)) set_step(r, 6);
      func_8002FEA4(r, 192, 0, 0);
      break;
    case 6:
      set_flags(r, kHenchDone);
      signal_boss(r, 2);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_brunnik_bomb_throw, 0x801043F8)

i32 Stg_step_brunnik_hit_reaction(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_clip(r, 37);
      // With kHenchStuns clear, further hits still sound and flash but cannot start the stagger
      // again. Step 3 sets it back.
      clear_flags(r, kHenchStuns);
      set_b(r, kHenchKnocked, 7);
      set_yaw(r, away_from_boss(r));
      set_h(r, kHenchTimer, 4);
      sound_at(kSoundStagger, r);
      break;
    case 1:
      if (!timer_below_zero(r)) break;
      set_clip(r, 38);
      set_step(r, 2);
      // The carrying flag stays set although the bomb is let go, because step 2 uses it to remove
      // the bomb and tell the boss it was dropped.
      if (has(r, kHenchCarrying)) let_go(r, yaw(boss(r)), 4);
      break;
    case 2:
      // The way back takes as many steps as the way out: the frame the
      // count runs out only ends the walk.
      set_h(r, kHenchWalked, h(r, kHenchWalked) - 1);
      // If he was 11 steps out, the count runs 10 to 0 over 11 backward steps, and the twelfth
      // frame, at -1, moves on. With no steps taken the walk is skipped.
      if (h(r, kHenchWalked) >= 0) {
        func_8002FEA4(r, -176, 0, 0);
        break;
      }
      set_step(r, 3);
      if (has(r, kHenchCarrying)) {
        func_800318D8(bomb(r));
        clear_flags(r, kHenchCarrying);
        signal_boss(r, 4);
      }
      break;
    case 3:
      set_flags(r, kHenchDone | kHenchStuns);
      signal_boss(r, 2);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_brunnik_hit_reaction, 0x80104740)

i32 St0a_brunnik_damage_take(Ps1Address r) {
  const u32 hit = w(r, kHenchHit);
  // The low 24 bits are the damage and the bits above them describe the hit. Damage with none of
  // bits 27 to 29 set only makes the no-damage sound.
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 0;
  if ((hit & 0x38000000) == 0) {
    sound_at(kSoundEnemyNoDamage, r);
    return 0;
  }
  bool knocked = false;
  if (has(r, kHenchStuns)) {
    set_h(r, kHenchStun, c_add(h(r, kHenchStun), damage));
    // Bit 29 knocks him back at once; otherwise the stun gathered so far must reach the kind's
    // threshold. His life is not lowered here.
    knocked = (hit & 0x20000000) != 0 || h(r, kHenchStun) >= kind_byte(r, 0x29);
  }
  if (knocked) {
    sound_at(kSoundEnemyKnockBack, r);
    enter(r, 1);
    set_h(r, kHenchStun, 0);
    set_yaw(r, away_from_boss(r));
  } else {
    sound_at(kSoundEnemyHit, r);
  }
  ps1_rec<ActorRecord>(r).colour = 0x7FFF;
  return 0;
}
PC_R4_OVL(st0a, St0a_brunnik_damage_take, 0x8010490C)

// ---- homing bomb ----

i32 St0a_woods_homing_object_obj_call(Ps1Address r) {
  // A burst frees the record at frame end only: its mode, sphere and
  // shadow still run this frame.
  if (b(r, kRecMode) != 0) St0a_prepare_pose_or_destroy(r);
  stg::call({kHomingModes, 1}, b(r, kRecMode), r, "homing bomb mode table");
  St0a_register_woods_homing_object_near(r);
  set_w(r, 0x88, w(r, kHomingModels + 4 * b(r, kHomingFrame)));
  std::memcpy(ps1_to_host(kLocalShadowPoint), ps1_to_host(r + 0x14), 6);
  ps1_store<i16>(kLocalShadowPoint + 2, c_s16(h(r, 0x16) + 800));
  Shadow_queue_at_ground(kLocalShadowPoint, 32, 512, 0);
  return 0;
}
PC_R4_OVL(st0a, St0a_woods_homing_object_obj_call, 0x8011105C)

i32 Stg_init_woods_homing_object(Ps1Address r) {
  or_b(r, 0, 6);
  set_w(r, kHomingNearResult, 0);
  set_w(r, kHomingNearResult + 4, 0);
  set_w(r, 0x78, kHomingProbe);
  for (u32 i = 0; i < 4; ++i) {
    set_b(r, kRecSubtype, i);
    // Each lookup leaves its model at 0x88, so the four subtypes are loaded in turn and their
    // models kept aside. The frame number later picks one without another lookup.
    func_8002F9C4(r, r + kRecSubtype);
    set_w(r, kHomingModels + 4 * i, w(r, 0x88));
  }
  set_w(r, kHomingColour, 0x808080);
  set_h(r, 0x1A, 0);
  for (u32 a = 0; a < 3; ++a) {
    set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(h(r, 0x14 + 2 * a), 16)));
    set_h(r, kHomingPosCopy + 2 * a, h(r, 0x14 + 2 * a));
  }
  bomb_matrix(r);
  bomb_heading_speed(r);
  bomb_accel(r, -384);
  set_b(r, kRecMode, 1);
  set_b(r, kHomingFrame, 0);
  // 20 to 27 frames of climb, so bombs scattered together do not turn in step.
  set_b(r, kHomingTimer, 20 + (psyq_rand() & 7));
  set_h(r, kHomingHitResult, 0);
  // 10 to 41, used four times over as the drop distance: 40 to 164 units from the player.
  set_b(r, kHomingNear, 10 + (psyq_rand() & 0x1F));
  St0a_register_woods_homing_object_near(r);
  sound_at(kSoundBombLaunch, r);
  return 0;
}
PC_R4_OVL(st0a, Stg_init_woods_homing_object, 0x80111118)

i32 Stg_step_woods_homing_object_launch(Ps1Address r) {
  bomb_move(r);
  // Speed changes after the move, so the first frame has no climb. With -384, or 1.5 units a
  // frame, 20 frames rise 1.5 * (0 + 1 + ... + 19) = 285 units.
  for (u32 a = 0; a < 3; ++a) set_h(r, kHomingVel + 2 * a, h(r, kHomingVel + 2 * a) + h(r, kHomingAccel + 2 * a));
  if (bomb_timer_out(r)) {
    set_b(r, kRecMode, 2);
    set_b(r, kHomingTimer, 40 + (psyq_rand() & 0xF));
  }
  bomb_next_frame(r);
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_homing_object_launch, 0x801112C0)

i32 Stg_step_woods_homing_object_turn(Ps1Address r) {
  // The bomb hangs still here and only its yaw changes, by up to 64 a frame. The last frame allows
  // 2048, half a turn, so it sets off facing the player's aim point.
  turn_toward_point(r, kPlayerAimPoint, 64);
  if (bomb_timer_out(r)) {
    set_b(r, kRecMode, 3);
    set_b(r, kHomingTimer, 100 + (psyq_rand() & 0x1F));
    turn_toward_point(r, kPlayerAimPoint, 2048);
  }
  bomb_next_frame(r);
  bomb_hum(r);
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_homing_object_turn, 0x801113CC)

i32 Stg_step_woods_homing_object(Ps1Address r) {
  turn_toward_point(r, kPlayerAimPoint, 32);
  bomb_heading_speed(r);
  bomb_move(r);
  const i32 reach = c_mul(4, static_cast<i8>(b(r, kHomingNear)));
  // player_dist is compared with the square of the reach: a kHomingNear of 10 gives 40, so 1600.
  // The timer is tested first and therefore counts on every frame.
  if (bomb_timer_out(r) || player_dist(r) < static_cast<u32>(c_mul(reach, reach))) {
    set_b(r, kRecMode, 4);
    // Clearing the velocity stops the level flight, so the bomb drops straight down from where it
    // is.
    std::memset(ps1_to_host(r + kHomingVel), 0, 6);
    bomb_accel(r, 384);
    set_b(r, kHomingTimer, 240);
    sound_at(kSoundBombDrop, r);
  }
  bomb_next_frame(r);
  bomb_hum(r);
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_homing_object, 0x801114D0)

i32 St0a_step_homing_object_fall(Ps1Address r) {
  bomb_move(r);
  set_h(r, kHomingVel, h(r, kHomingVel) + h(r, kHomingAccel));
  // The fall gains 1.5 units a frame and is held at 12800, or 50 units a frame, which it reaches
  // on the 34th frame.
  set_h(r, kHomingVel + 2, std::min(h(r, kHomingVel + 2) + 384, 12800));
  set_h(r, kHomingVel + 4, h(r, kHomingVel + 4) + h(r, kHomingAccel + 4));
  if (bomb_timer_out(r)) {
    bomb_burst(r);
    return 0;
  }
  set_b(r, kHomingFrame, 3);
  Hit_queue_target(r);
  return 0;
}
PC_R4_OVL(st0a, St0a_step_homing_object_fall, 0x80111680)

i32 St0a_prepare_pose_or_destroy(Ps1Address r) {
  // Any one of the near volume's result, a contact found by the probe, or a queued hit's result
  // bursts the bomb. The near result was written since the last frame's registration.
  if ((w(r, kHomingNearResult) & 0x1A000000) != 0 || Contact_probe_actor(r) != 0 || h(r, kHomingHitResult) != 0) {
    bomb_burst(r);
    return 1;
  }
  // Saves the position in both forms before the mode moves the bomb, so the record keeps last
  // frame's place beside the new one.
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 8);
  std::memcpy(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 16);
  bomb_matrix(r);
  return 0;
}
PC_R4_OVL(st0a, St0a_prepare_pose_or_destroy, 0x80111788)

i32 St0a_register_woods_homing_object_near(Ps1Address r) {
  func_800341BC(r + 0x14, 32, 0, 0x8000, b(r, 1), r + kHomingNearResult, 0x4000005, 0, 0);
  return 0;
}
PC_R4_OVL(st0a, St0a_register_woods_homing_object_near, 0x80111864)

i32 St0a_spawn_kind_5_fx_at_actor(Ps1Address r) {
  return static_cast<i32>(burst_at(r + 0x14, kBurstSubtype));
}
PC_R4_OVL(st0a, St0a_spawn_kind_5_fx_at_actor, 0x801118B4)

}  // namespace st0a

PC_R4_OVL_REC(st0a, Stg_advance_from_state_0_clear_fAC, 0x801043D8, stg::Stg_advance_from_state_0_clear_fAC)
