// Stage overlay 0x00, the opening ruin's own actors: the lifting craft that
// rises with its exhaust sprites and flies off carrying the player, the
// bobbing flyer, the lurking creature that lunges and turns into another
// kind, and the release routines of families built elsewhere.
#include "console/gte/geom.h"
#include "console/memory/fatal.h"
#include "game/stage/objects/source_effects.h"
#include "game/stages/st00/ruin.h"

namespace st00 {
namespace {

// Three actors are driven here from raw console records: a mode byte picks set-up or running, and
// for the craft and the creature state and step bytes then pick handlers from overlay tables. A
// handler moves on by changing those bytes, so the next dispatch lands elsewhere. The craft's
// steps share a countdown in the record and two overlay words naming its current sprites. The
// creature's frame routine saves last frame's pose, runs the mode handler, then updates clip,
// scale and hit volume, so handlers only leave values and flags behind.
constexpr stg::Table kCraftStates{0x8011BF24, 1}, kCraftSteps{0x8011BF10, 1};
constexpr stg::Table kLurkerModes{0x8011C000, 1}, kLurkerStates{0x8011C00C, 1};
constexpr Ps1Address kCraftSprites = 0x80122450;  // two words: the kept exhaust pair
constexpr Ps1Address kFlyerRows = 0x8011BF60;
constexpr Ps1Address kLurkerProbeRow = 0x8011C014;
constexpr Ps1Address kKindParamTableWord = 0x80098844;
constexpr i32 kLungeDistance = 320000;

// Lurking creature work block.
constexpr u32 kLurkFlags = 0x348, kLurkRandom = 0x34A, kLurkTimer = 0x34C, kLurkValue = 0x350, kLurkCount = 0x352,
              kLurkPoint = 0x354, kLurkHit = 0x35C, kLurkProbe = 0x36C, kLurkScale = 0x37C;
// State handlers raise kDone and the dispatcher clears it once it has moved the state on.
// kHitVolume and kScaled switch on parts of the frame update, and kInSight is refreshed only while
// kSightOn is set.
enum : u16 { kDone = 1, kHitPending = 2, kDefeatMark = 4, kHitVolume = 8, kInSight = 0x10, kScaled = 0x20, kSightOn = 0x40 };
// Bobbing flyer work block.
constexpr u32 kYawSpeed = 0x1D8, kBaseY = 0x1DA, kPhase = 0x1E0, kPeriod = 0x1E2, kPhaseStep = 0x1E4, kAmplitude = 0x1E6;

u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void set_b(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }
i16 h(Ps1Address r, u32 off) { return s16_at(r + off); }
void set_h(Ps1Address r, u32 off, i32 v) { ps1_w16(r + off, c_u16(v)); }
void step_up(Ps1Address r) { set_b(r, kRecStep, b(r, kRecStep) + 1u); }
void copy(Ps1Address to, Ps1Address from, u32 n) { std::memmove(ps1_to_host(to), ps1_to_host(from), n); }

// Scale 0x200 on three axes and the colour halfword, as one 64-bit store.
void scale_and_colour(Ps1Address r, u16 colour) {
  // The axes take +0x158, +0x15A and +0x15C, so the colour at +0x15E completes the eight bytes.
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x158 + 2 * i, 0x200);
  set_h(r, 0x15E, colour);
}
// +0x1C holds three 16.16 words and +0x14 the whole-unit halfwords derived from them, so this has
// to follow a change to the former.
void round_position(Ps1Address r) { func_80030150(r + 0x1C, r + 0x14); }
// The position and angles before this frame's move.
void keep_previous(Ps1Address r) {
  copy(r + 0x34, r + 0x1C, 16);
  copy(r + 0x5C, r + 0x54, 8);
}

// ---- Lifting craft ----
u32 kept_sprite(u32 n) { return ps1_r32(kCraftSprites + 4 * n); }
// The words are not cleared here, and a zero word is skipped, so a spawn that returned 0 needs no
// special care.
void release_kept_pair() {
  for (u32 n = 0; n < 2; ++n)
    if (const u32 s = kept_sprite(n)) ps1_w8(s + kRecMode, 2);
}
// A pair of exhaust sprites of `subtype` at (+-330, 10, z); kept in the
// overlay words when `keep`.
void take_pair(Ps1Address r, i32 subtype, i32 z, bool keep) {
  const u32 a = static_cast<u32>(StgFx_spawn_attached(r, 330, 10, z, subtype));
  const u32 c = static_cast<u32>(StgFx_spawn_attached(r, -330, 10, z, subtype));
  if (!keep) return;
  ps1_w32(kCraftSprites, a);
  ps1_w32(kCraftSprites + 4, c);
}
// The timer +0x0C lowered by one; its new value.
i32 tick(Ps1Address r) {
  // The count is stored as a halfword and read back, so each call costs one count: call it once a
  // frame and keep the result.
  set_h(r, 0x0C, h(r, 0x0C) - 1);
  return h(r, 0x0C);
}
void rise(Ps1Address r, i32 step) { set_s32(r + 0x20, c_sub(s32_at(r + 0x20), step)); }
void turn(Ps1Address r, i32 by) { set_h(r, 0x56, h(r, 0x56) + by); }

// The craft's running branch: its state, the position rounded, the clip advanced.
i32 run_craft_state_round_and_advance(Ps1Address r) {
  // The state handler moves the fixed-point position, so rounding comes after it; otherwise the
  // whole-unit position would lag a frame.
  stg::call(kCraftStates, b(r, kRecState), r, "lifting craft state");
  St00_round_pos_from_fix_a(r);
  func_80032488(r);
  return 0;
}

// ---- Lurking creature ----
u16 lurk_flags(Ps1Address r) { return ps1_r16(r + kLurkFlags); }
void set_lurk_flags(Ps1Address r, u32 v) { ps1_w16(r + kLurkFlags, c_u16(v)); }
// To ScaleMatrix 4096 is full size, so each call adds a sixteenth to the third axis.
void slow_move(Ps1Address r) {
  func_8002FEA4(r, 64, 0, 0);
  set_s32(r + kLurkScale + 8, c_add(s32_at(r + kLurkScale + 8), 256));
}

}  // namespace

i32 St00_init_scaled_actor_anim_0(Ps1Address r) {
  func_8002F9C4(r, 0);
  set_b(r, 0xAC, 0);
  scale_and_colour(r, 0x4210);
  set_h(r, 0x56, 3072);
  func_800322A8(r, 0, 0);
  set_b(r, kRecMode, b(r, kRecMode) + 1u);
  return 0;
}

i32 Stg_step_actor_animation(Ps1Address r) { return run_craft_state_round_and_advance(r); }

i32 Stg_init_or_step_object(Ps1Address r) {
  // Set-up raises the mode from 0, so it runs once and later calls take the running branch.
  return b(r, kRecMode) == 0 ? St00_init_scaled_actor_anim_0(r) : Stg_step_actor_animation(r);
}

i32 St00_idle_actor_animation_mode(Ps1Address) { return 0; }

i32 St00_set_paired_effect_timer(Ps1Address r) {
  set_h(r, 0x0C, 500);
  step_up(r);
  return 0;
}

i32 St00_step_rise_spawn_effect_pair_on_timer(Ps1Address r) {
  rise(r, 0x30750);
  // The rise comes before this test, so the frame that ends the wait still climbs.
  if (tick(r) != 0) return 0;
  set_h(r, 0x0C, 128);
  take_pair(r, 0, 580, true);
  step_up(r);
  return 0;
}

i32 St00_step_paired_effect_cues(Ps1Address r) {
  // From a count of 128, t is 28 on the 100th call, 4 on the 124th and 0 on the 128th.
  const i32 t = tick(r);
  rise(r, 0x10750);
  turn(r, 3);
  if (t == 28) {
    // Release first: take_pair overwrites both words, and the old pair could no longer be reached.
    release_kept_pair();
    take_pair(r, 1, 580, true);
  } else if (t == 4) {
    // This pair is not kept, so the words still name the pair taken at 28, which is what the
    // release at 0 reaches.
    take_pair(r, 2, 520, false);
  } else if (t == 0) {
    release_kept_pair();
    step_up(r);
  }
  return 0;
}

i32 St00_step_turn_and_move(Ps1Address r) {
  // The step byte is left alone, so this handler repeats until something else changes it.
  turn(r, 12);
  func_8002FEA4(r, 2304, -250, 0);
  return 0;
}

i32 St00_round_pos_from_fix_a(Ps1Address r) {
  round_position(r);
  return 0;
}

i32 St00_step_states_and_carry_contact(Ps1Address r) {
  // Must precede the step handler, which moves the craft; afterwards the old pose would be lost.
  keep_previous(r);
  stg::call(kCraftSteps, b(r, kRecStep), r, "lifting craft step");
  // The player is carried after the step, when the record holds both the old and the new pose. An
  // empty slot carries nobody.
  if (const Ps1Address player = ps1_rec<SceneWork>(kSceneWorkAddr).slots[0]) Contact_carry_actor_pose(player, r);
  return 0;
}

// ---- Bobbing flyer ----

i32 Stg_init_bobbing_object(Ps1Address r) {
  set_b(r, 0, b(r, 0) | 2u);
  func_8002F9C4(r, 0);
  const u32 subtype = b(r, kRecSubtype);
  // Rows are 16 bytes of halfwords: x, y, z, yaw, forward speed, yaw speed, amplitude, period.
  // Subtype 2 reads from 0x8011BF80.
  const Ps1Address row = kFlyerRows + 16 * subtype;
  for (u32 axis = 0; axis < 3; ++axis) set_s32(r + 0x1C + 4 * axis, c_sll(s16_at(row + 2 * axis), 16));
  // The step routine rebuilds the height from this copy every frame, so the bob cannot drift.
  set_h(r, kBaseY, s16_at(row + 2));
  set_h(r, 0x56, s16_at(row + 6));
  set_h(r, 0x44, s16_at(row + 8));
  set_h(r, kYawSpeed, s16_at(row + 10));
  set_h(r, kAmplitude, s16_at(row + 12));
  const i16 period = s16_at(row + 14);
  set_h(r, kPeriod, period);
  round_position(r);
  ps1_w32(r + 0x46, 0);
  func_800322A8(r, 0, 0);
  scale_and_colour(r, 0x4210);
  set_h(r, kPhase, 0);
  // MENDED: a row with period 0 stopped the console in the division's break
  // trap; it is a fault of the stage data, reported as such.
  if (period == 0) ps1_fatal("bobbing flyer row 0x%08X (subtype %u) has period 0", row, subtype);
  // A full turn is 4096, and the division truncates: period 120 gives 34, so the last phase, 119,
  // reaches angle 4046 before the wrap to 0.
  set_h(r, kPhaseStep, 4096 / period);
  set_b(r, kRecMode, b(r, kRecMode) + 1u);
  return 0;
}

i32 Stg_step_bobbing_object(Ps1Address r) {
  func_8002FEA4(r, h(r, 0x44), 0, 0);
  // The mask keeps the yaw in 0 to 4095 for negative speeds too: 10 - 20 becomes 4086.
  set_h(r, 0x56, (h(r, 0x56) + h(r, kYawSpeed)) & 0xFFF);
  // rsin returns 4096 for 1.0, so the shift by 12 brings the product back to units: amplitude 20
  // peaks at 20.
  const i32 wave = c_sra(c_mul(h(r, kAmplitude), rsin(c_mul(h(r, kPhase), h(r, kPhaseStep)))), 12);
  // Written after the move, so the height is base plus wave whatever the move left there.
  set_h(r, 0x16, c_add(wave, h(r, kBaseY)));
  const i32 period = h(r, kPeriod);
  // A period of 0 cannot get past the set-up.
  set_h(r, kPhase, period != 0 ? (h(r, kPhase) + 1) % period : 0);
  func_80032488(r);
  return 0;
}

i32 Stg_init_or_step_object_b(Ps1Address r) {
  return b(r, kRecMode) == 0 ? Stg_init_bobbing_object(r) : Stg_step_bobbing_object(r);
}

// ---- Lurking creature ----

i32 St00_matrix_actor_frame_update(Ps1Address r) {
  copy(r + 0x2C, r + 0x14, 8);
  keep_previous(r);
  // The clip number is noted before the handler runs; the comparison below then starts a clip only
  // when the handler changed it, and otherwise advances the current one.
  set_b(r, 0xAD, b(r, 0xAC));
  // Resetting the colour ahead of the handler limits the 0x7FFF hit colour to a single frame.
  set_h(r, 0x15E, 0x4210);
  set_h(r, kLurkRandom, psyq_rand());
  stg::call(kLurkerModes, b(r, kRecMode), r, "lurking creature mode");
  if (b(r, 0xAC) != b(r, 0xAD)) func_800322A8(r, b(r, 0xAC), 0);
  else func_80032488(r);
  // Set-up leaves the third scale at 0, so the body is flat along that axis until the dash
  // stretches it.
  if (lurk_flags(r) & kScaled) {
    const GteVectorLong v{s32_at(r + kLurkScale), s32_at(r + kLurkScale + 4), s32_at(r + kLurkScale + 8), 0};
    ScaleMatrix(reinterpret_cast<GteMatrix*>(ps1_to_host(r + 0x208)), &v);
  }
  func_8002C8CC(r, 48, 512, 0);
  if (lurk_flags(r) & kHitVolume) {
    copy(r + kLurkPoint, r + 0x180, 8);
    func_800341BC(r + kLurkPoint, 80, 0, 0x8000, b(r, 1), r + kLurkHit, 0x4880000u | ps1_r16(r + kLurkValue), 0x800000,
                  128);
  }
  // Cleared after the handler has read it, so one blow is not counted again next frame.
  ps1_w32(r + kLurkHit, 0);
  return 0;
}

i32 St00_matrix_actor_setup(Ps1Address r) {
  set_b(r, 0, b(r, 0) | 2u);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  ps1_w32(r + 0x64, 0);
  func_8002F9C4(r, 0);
  set_lurk_flags(r, kDefeatMark | kHitVolume | kScaled);
  scale_and_colour(r, 0);
  set_s32(r + kLurkScale, 4096);
  set_s32(r + kLurkScale + 4, 4096);
  set_s32(r + kLurkScale + 8, 0);
  // Eight bytes from +0x34C clear the timer, the value and the count together.
  std::memset(ps1_to_host(r + kLurkTimer), 0, 8);
  std::memset(ps1_to_host(r + kLurkHit), 0, 8);
  Chase_init(r + kLurkProbe, 0, -96);
  // Two loads: a fixed word holds the table's address, and the kind byte picks a pointer from that
  // table. Byte 8 of the block is the starting life, 0 to 255.
  const Ps1Address params = ps1_r32(ps1_r32(kKindParamTableWord) + 4 * b(r, 2));
  const u8 life = ps1_r8(params + 8);
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  ps1_w32(r + 0x78, kLurkerProbeRow);
  ps1_w32(r + 0x10, 0);
  // As a word store this puts 1 in the mode byte at +8 and zeroes the three bytes after it.
  ps1_w32(r + 8, 1);
  func_800322A8(r, 0, 0);
  set_b(r, 0xFF, 255);
  set_h(r, 0x15E, 0x4210);
  return 0;
}

i32 St00_step_actor_contact_dispatch(Ps1Address r) {
  if (lurk_flags(r) & kSightOn) {
    const bool seen = func_8003648C(r + kLurkProbe, r) != 0;
    set_lurk_flags(r, seen ? lurk_flags(r) | kInSight : lurk_flags(r) & ~kInSight);
  }
  // Damage goes before the state dispatch, so a defeat that changes the state is acted on in the
  // same call.
  if (lurk_flags(r) & kHitPending) St00_apply_hit_damage(r);
  stg::call(kLurkerStates, b(r, kRecState), r, "lurking creature state");
  if (const i16 n = h(r, kLurkCount)) set_h(r, kLurkCount, n - 1);
  if ((lurk_flags(r) & kDone) == 0) return 0;
  if (b(r, kRecState) == 0) {
    set_b(r, kRecState, 1);
  } else if (b(r, kRecState) == 1) {
    ps1_w16(r + 2, 0x4003);  // kind 3, subtype 0x40
    // The halfword store also clears the byte after the mode, so the record starts over from mode
    // 0 as its new kind.
    ps1_w16(r + kRecMode, 0);
  }
  // Step 0 makes the next state's handler run its first-call branch.
  ps1_w16(r + kRecStep, 0);
  set_lurk_flags(r, lurk_flags(r) & ~kDone);
  return 0;
}

i32 St00_defer_record_3C0_free_66B8(Ps1Address r) {
  func_80031824(r);
  return 0;
}

i32 St00_matrix_actor_wait_until_near(Ps1Address r) {
  if (b(r, kRecStep) == 0) {
    set_b(r, kRecStep, 1);
    set_b(r, 0xAC, 0);
    set_h(r, kLurkValue, 0);
  }
  // The comparison is unsigned and includes 320000 itself. Only the flag is raised; the dispatcher
  // changes the state.
  if (ps1_r32(r + 0x80) <= static_cast<u32>(kLungeDistance)) set_lurk_flags(r, lurk_flags(r) | kDone);
  return 0;
}

i32 St00_matrix_actor_dash_and_stretch(Ps1Address r) {
  if (b(r, kRecStep) == 0) {
    set_b(r, kRecStep, 1);
    set_b(r, 0xAC, 0);
    set_b(r, 0xFF, 0);
    set_h(r, kLurkValue, 0);
    set_h(r, kLurkTimer, 7);
    slow_move(r);
    return 0;
  }
  // The timer of 7 allows seven more slow moves, at 6 down to 0. With the first call that makes
  // eight, stretching the scale to 8 * 256 = 2048; the call reaching -1 adds the last 2048, for
  // 4096.
  set_h(r, kLurkTimer, h(r, kLurkTimer) - 1);
  if (h(r, kLurkTimer) >= 0) {
    slow_move(r);
    return 0;
  }
  func_8002FEA4(r, 512, 0, 0);
  set_s32(r + kLurkScale + 8, c_add(s32_at(r + kLurkScale + 8), 2048));
  set_lurk_flags(r, lurk_flags(r) | kDone);
  return 0;
}

i32 St00_apply_hit_damage(Ps1Address r) {
  const u32 hit = ps1_r32(r + kLurkHit);
  // The low 24 bits are the damage, and at least one of the bits in 0x18000000 must be set for
  // life to be lost. A word of 0x0800000C takes 12, so life 30 becomes 18.
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 0;
  func_8001A050(163, r + 0x14);
  if ((hit & 0x18000000) == 0) return 0;
  // +0xB2 keeps the life from before this blow, so it must be copied before the subtraction.
  set_h(r, 0xB2, h(r, 0x6E));
  const i32 life = c_sub(h(r, 0x6E), damage);
  set_h(r, 0x6E, life);
  set_h(r, 0x15E, 0x7FFF);
  if (life > 0) return 0;
  set_b(r, kRecSubStep, 0);
  // The halfword store sets state 1 and clears the step after it, so that state begins from its
  // first call.
  ps1_w16(r + kRecState, 1);
  set_lurk_flags(r, (lurk_flags(r) & ~6u) | kDefeatMark);
  return 0;
}

// ---- Releases of families built elsewhere ----

i32 St00_defer_record_3C0_free_2864(Ps1Address r) {
  func_80031824(r);
  return 0;
}
// The body matches other releases, but each has its own overlay address and therefore its own
// function.
i32 St00_defer_record_3C0_free_7384(Ps1Address r) {
  func_80031824(r);
  return 0;
}
i32 St00_defer_class40_free_ACE8(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}

}  // namespace st00

// Each row ties a routine to its overlay address; the release names end in the last four digits of
// theirs.
PC_R4_OVL(st00, Stg_init_or_step_object, 0x80104474)
PC_R4_OVL(st00, St00_init_scaled_actor_anim_0, 0x801044B4)
PC_R4_OVL(st00, St00_idle_actor_animation_mode, 0x80104524)
PC_R4_OVL(st00, St00_set_paired_effect_timer, 0x8010452C)
PC_R4_OVL(st00, St00_step_rise_spawn_effect_pair_on_timer, 0x80104544)
PC_R4_OVL(st00, St00_step_paired_effect_cues, 0x801045EC)
PC_R4_OVL(st00, St00_step_turn_and_move, 0x80104730)
PC_R4_OVL(st00, St00_round_pos_from_fix_a, 0x80104764)
PC_R4_OVL(st00, St00_step_states_and_carry_contact, 0x8010478C)
PC_R4_OVL(st00, Stg_step_actor_animation, 0x80104808)
PC_R4_OVL(st00, Stg_init_or_step_object_b, 0x8010602C)
PC_R4_OVL(st00, Stg_init_bobbing_object, 0x8010606C)
PC_R4_OVL(st00, Stg_step_bobbing_object, 0x80106218)
PC_R4_OVL(st00, St00_matrix_actor_frame_update, 0x801062EC)
PC_R4_OVL(st00, St00_matrix_actor_setup, 0x8010648C)
PC_R4_OVL(st00, St00_step_actor_contact_dispatch, 0x80106584)
PC_R4_OVL(st00, St00_defer_record_3C0_free_66B8, 0x801066B8)
PC_R4_OVL(st00, St00_matrix_actor_wait_until_near, 0x801066D8)
PC_R4_OVL(st00, St00_matrix_actor_dash_and_stretch, 0x8010673C)
PC_R4_OVL(st00, St00_apply_hit_damage, 0x80106800)
PC_R4_OVL(st00, St00_defer_record_3C0_free_2864, 0x80102864)
PC_R4_OVL(st00, St00_defer_record_3C0_free_7384, 0x80107384)
PC_R4_OVL(st00, St00_defer_class40_free_ACE8, 0x8010ACE8)
