// The opening ruin's own actors: the lifting craft's rise, sprite cues, turn
// and carried player (with and without free effect slots), the bobbing
// flyer's wave and its row without a period, and the lurking creature's
// wait, lunge and change of kind, its hits as spawned and its hit step.
#include <gtest/gtest.h>

#include "tests/game/stages/st00/ruin_fixture.h"

namespace {

constexpr u8 kCraftKind = 0x21, kFlyerKind = 0x22, kLurkerKind = 0x23;
constexpr Ps1Address kKeptPair = 0x80122450;

class RuinActors : public RuinTest {
 protected:
  void SetUp() override {
    RuinTest::SetUp();
    actor_models({kCraftKind, kFlyerKind, kLurkerKind});
  }
};

// 500 frames of rise after the timer's frame, then 128 frames of cues: the
// kept pair (subtype 0) released and replaced by subtype 1 on the cues' 100th
// frame, a third pair (subtype 2, not kept) on the 124th, the kept pair
// released on the 128th, then the turn. The player (scene slot 0) moves up
// with the craft all along. With every effect slot in use the flight is the
// same, nothing is kept and the releases touch no slot.
TEST_F(RuinActors, LiftingCraftRisesRunsItsSpriteCuesAndCarriesThePlayer) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "all effect slots in use" : "free effect slots");
    SetUp();
    table(0x8011BF24, {st00::St00_step_states_and_carry_contact});
    table(0x8011BF10, {st00::St00_set_paired_effect_timer, st00::St00_step_rise_spawn_effect_pair_on_timer,
                       st00::St00_step_paired_effect_cues, st00::St00_step_turn_and_move});
    const Ps1Address r = actor(kCraftKind);
    ps1_store<i32>(r + 0x20, -100 << 16);
    ps1_rec<SceneWork>(kSceneWorkAddr).slots[0] = kPlayerRecordAddr;
    const i32 player_y0 = s32_at(kPlayerRecordAddr + 0x20);
    const u32 filled = full ? fill_effects() : 0;
    st00::Stg_init_or_step_object(r);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(s16_at(r + 0x56), 3072);
    EXPECT_EQ(ps1_r16(r + 0x158), 0x200);
    EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210);
    std::vector<u32> step_at;  // the frame each step began
    u32 pair_kept = 0, replaced = 0, third = 0;
    for (u32 f = 1; f <= 640; ++f) {
      const u8 step = ps1_r8(r + 0x0A);
      st00::Stg_init_or_step_object(r);
      if (ps1_r8(r + 0x0A) != step) step_at.push_back(f);
      if (!full && !pair_kept && effects_of(6, 0) == 2) pair_kept = f;
      if (!full && !replaced && effects_of(6, 1) == 2) replaced = f;
      if (!full && !third && effects_of(6, 2) == 2) third = f;
      if (f == 501) EXPECT_EQ(s32_at(r + 0x20), (-100 << 16) - 500 * 0x30750);
      if (f == 629) EXPECT_EQ(s32_at(r + 0x20), (-100 << 16) - 500 * 0x30750 - 128 * 0x10750);
    }
    EXPECT_EQ(step_at, (std::vector<u32>{1, 501, 629}));
    // The cues turn it by 3 a frame, then 11 frames of the flight by 12.
    EXPECT_EQ(s16_at(r + 0x56), 3072 + 3 * 128 + 12 * 11);
    // The player went up as far as the craft did.
    EXPECT_EQ(s32_at(kPlayerRecordAddr + 0x20) - player_y0, s32_at(r + 0x20) - (-100 << 16));
    if (full) {
      EXPECT_EQ(ps1_r32(kKeptPair), 0u);
      EXPECT_EQ(ps1_r32(kKeptPair + 4), 0u);
      EXPECT_EQ(filled, kEffectSlots);
      EXPECT_EQ(effects_of(0x7F), kEffectSlots);
      for (u32 i = 0; i < 32; ++i) EXPECT_EQ(ps1_r8(kEffectBank0.first + 72 * i + 8), 0) << i;
    } else {
      EXPECT_EQ(pair_kept, 501u);
      EXPECT_EQ(replaced, 501u + 100);
      EXPECT_EQ(third, 501u + 124);
      // Both kept pairs released (mode 2), the third pair untouched.
      EXPECT_EQ(effects_of(6), 6u);
      const u32 a = ps1_r32(kKeptPair), b = ps1_r32(kKeptPair + 4);
      ASSERT_NE(a, 0u);
      EXPECT_EQ(ps1_r8(a + 3), 1);
      EXPECT_EQ(ps1_r8(a + 8), 2);
      EXPECT_EQ(ps1_r8(b + 8), 2);
      EXPECT_EQ(ps1_load<i16>(a + 0x2C), 330);
      EXPECT_EQ(ps1_load<i16>(b + 0x2C), -330);
    }
  }
}

// The flyer's row (16 bytes by subtype) places it and sets its wave: with a
// period of 4 the phase steps a quarter turn a frame, so y runs base, +amp,
// base, -amp; with a period of 1 it stays at the base y. Its yaw turns by the
// row's yaw speed and it moves forward at the row's speed.
TEST_F(RuinActors, BobbingFlyerWavesOverItsPeriodAndAPeriodOfOneKeepsTheBaseY) {
  const struct {
    i16 period;
    std::vector<i16> ys;
  } cases[] = {{4, {-300, -200, -300, -400, -300, -200}}, {1, {-300, -300, -300, -300}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    SetUp();
    const Ps1Address row = 0x8011BF60 + 16 * 2;
    const i16 words[8] = {1000, -300, 2000, 1024, 64, 16, 100, c.period};
    for (u32 i = 0; i < 8; ++i) ps1_store<i16>(row + 2 * i, words[i]);
    const Ps1Address r = actor(kFlyerKind, 2);
    st00::Stg_init_or_step_object_b(r);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(ps1_r8(r) & 2, 2);
    EXPECT_EQ(s32_at(r + 0x1C), 1000 << 16);
    EXPECT_EQ(s16_at(r + 0x14), 1000);
    EXPECT_EQ(s16_at(r + 0x1E4), 4096 / c.period);
    std::vector<i16> ys;
    for (u32 f = 0; f < c.ys.size(); ++f) {
      st00::Stg_init_or_step_object_b(r);
      ys.push_back(s16_at(r + 0x16));
    }
    EXPECT_EQ(ys, c.ys);
    EXPECT_EQ(s16_at(r + 0x56), 1024 + 16 * static_cast<i32>(c.ys.size()));
    // Facing +z-ish turns: it has moved away from its start.
    EXPECT_NE(s32_at(r + 0x1C) | s32_at(r + 0x24), (1000 << 16) | (2000 << 16));
  }
}

// MENDED: the console divided by the row's period of 0 (its break trap); here
// it is a fatal error naming the row and the subtype.
TEST_F(RuinActors, BobbingFlyerRowWithoutAPeriodIsAFatalError) {
  const Ps1Address r = actor(kFlyerKind, 1);
  EXPECT_DEATH(st00::Stg_init_or_step_object_b(r), "bobbing flyer row 0x8011BF70 \\(subtype 1\\) has period 0");
}

class Lurker : public RuinActors {
 protected:
  void SetUp() override {
    RuinActors::SetUp();
    table(0x8011C000, {st00::St00_matrix_actor_setup, st00::St00_step_actor_contact_dispatch,
                       st00::St00_defer_record_3C0_free_66B8});
    table(0x8011C00C, {st00::St00_matrix_actor_wait_until_near, st00::St00_matrix_actor_dash_and_stretch});
    // Kind parameters: the record of the creature's kind holds its life at byte 8.
    ps1_w32(0x80098844, 0x801E0000);
    ps1_w32(0x801E0000 + 4 * kLurkerKind, 0x801E0100);
    ps1_w8(0x801E0100 + 8, 40);
    r = actor(kLurkerKind);
    st00::St00_matrix_actor_frame_update(r);
  }
  void frame(u32 distance) {
    ps1_w32(r + 0x80, distance);
    st00::St00_matrix_actor_frame_update(r);
  }
  Ps1Address r = 0;
};

// Set up flat (scale z 0) with flags 0x2C and its kind's life; beyond 320,000
// it waits, at exactly 320,000 it lunges: nine frames of stretch (eight slow
// moves of +256, one fast of +2,048) to full depth, and at the end of the
// lunge's last frame it is kind 3, subtype 0x40, mode and state 0.
TEST_F(Lurker, WaitsUntilExactlyInReachThenLungesStretchingAndChangesKind) {
  EXPECT_EQ(ps1_r16(r + 0x348), 0x2C);
  EXPECT_EQ(s32_at(r + 0x384), 0);
  EXPECT_EQ(s16_at(r + 0x6E), 40);
  EXPECT_EQ(ps1_r32(r + 8), 1u);
  EXPECT_EQ(ps1_r32(r + 0x78), 0x8011C014u);
  for (u32 i = 0; i < 5; ++i) frame(320001);
  EXPECT_EQ(ps1_r8(r + 9), 0);
  frame(320000);
  EXPECT_EQ(ps1_r8(r + 9), 1);
  EXPECT_EQ(ps1_r8(r + 0x0A), 0);
  const i32 x0 = s32_at(r + 0x1C), z0 = s32_at(r + 0x24);
  std::vector<i32> depth;
  for (u32 i = 0; i < 9; ++i) {
    frame(1000000);
    depth.push_back(s32_at(r + 0x384));
  }
  EXPECT_EQ(depth, (std::vector<i32>{256, 512, 768, 1024, 1280, 1536, 1792, 2048, 4096}));
  EXPECT_EQ(ps1_r16(r + 2), 0x4003);
  EXPECT_EQ(ps1_r16(r + 8), 0);
  EXPECT_EQ(ps1_r16(r + 0x0A), 0);
  EXPECT_EQ(ps1_r16(r + 0x348) & 1, 0);
  EXPECT_TRUE(s32_at(r + 0x1C) != x0 || s32_at(r + 0x24) != z0);
}

// As spawned (no routine of the stage sets bit 1), a hit word the contact
// pass wrote is queued with the hit volume and cleared each frame, never
// applied: the life stays, no sound.
TEST_F(Lurker, HitsAsSpawnedAreQueuedAndClearedButNeverApplied) {
  for (u32 i = 0; i < 3; ++i) {
    kit_take_sounds();
    ps1_w32(r + 0x35C, 0x18000000 | 25);
    frame(1000000);
    EXPECT_EQ(ps1_r32(r + 0x35C), 0u);
    EXPECT_EQ(s16_at(r + 0x6E), 40);
    EXPECT_TRUE(kit_take_sounds().empty());
  }
  // The hit volume sits at the first joint, its point copied to +0x354.
  EXPECT_EQ(ps1_load<i16>(r + 0x354), ps1_load<i16>(r + 0x180));
}

// The hit step: nothing without damage; sound 163 on any damage, and only that
// while the class bits 27-28 are clear; with them the life falls (the old life
// kept), a flash, and a life of exactly 0 (or less) defeats: state 1, step
// and sub-step 0, flags bits 1 and 2 cleared and bit 2 set.
TEST_F(Lurker, HitStepAppliesClassedDamageAndDefeatsAtZeroLife) {
  const struct {
    const char* name;
    u32 hit;
    i16 life;
    bool sound, defeated;
  } cases[] = {
      {"no damage", 0x18000000, 40, false, false},
      {"class bits clear", 25, 40, true, false},
      {"damaged", 0x08000000 | 25, 15, true, false},
      {"exactly to zero", 0x10000000 | 40, 0, true, true},
      {"past zero", 0x18000000 | 90, -50, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ps1_w16(r + 0x348, 0x2E);  // bit 1 too
    ps1_w8(r + 0x0B, 5);
    ps1_w32(r + 0x35C, c.hit);
    kit_take_sounds();
    st00::St00_apply_hit_damage(r);
    EXPECT_EQ(s16_at(r + 0x6E), c.life);
    EXPECT_EQ(kit_take_sounds(), c.sound ? std::vector<i32>{163} : std::vector<i32>{});
    const bool applied = c.life != 40;
    EXPECT_EQ(ps1_r16(r + 0x15E), applied ? 0x7FFF : 0x4210);
    if (applied) EXPECT_EQ(s16_at(r + 0xB2), 40);
    EXPECT_EQ(ps1_r8(r + 9), c.defeated ? 1 : 0);
    EXPECT_EQ(ps1_r8(r + 0x0B), c.defeated ? 0 : 5);
    EXPECT_EQ(ps1_r16(r + 0x348), c.defeated ? 0x2C : 0x2E);
  }
}

}  // namespace
