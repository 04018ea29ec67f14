// The leaper on the kit's stage: picks of walks and pauses, leaping off a
// ledge, turning back at a wall, swaying toward the player it sees and leaping
// at him from close in front, rebounding off what it strikes, and knocked
// spinning by a weapon hit into its burst; overlay 0x13's own states.
#include "bind/st09.h"
#include "bind/st0e.h"
#include "bind/st13.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 7;
constexpr u32 kSlot = 5;
constexpr u32 kRelease = 0x80030160, kFrame = 0x80030170;
constexpr u8 kContactValue = 25;

Ps1Address g_block;
i32 release(Ps1Address r) {
  foe_log().add("release");
  func_800318D8(r);
  return 0;
}
// The stage's frame routine of the kind: the mode routine of the mode byte.
i32 frame(Ps1Address r) { return stg::call({g_block, 1}, ps1_r8(r + 8), r, "leaper mode table"); }

struct LeaperOverlay {
  u32 stage;
  Ps1Address block;
  i32 (*init)(Ps1Address), (*update)(Ps1Address);
  i32 (*states[7])(Ps1Address);
};
// Overlay 0x13 holds 0x09's suffix at state 0 and its own rows at 4 and 5.
#define LEAPER_OVERLAY(ns, stage, block, state4, state5)                                                          \
  LeaperOverlay {                                                                                                 \
    stage, block, &ns::Stg_leaper_init, &ns::Stg_leaper_frame_update,                                             \
        {&ns::Stg_dispatch_zero_or_other_state_b, &ns::Stg_leaper_turn_back_step, &ns::Stg_leaper_wait_step,      \
         &ns::Stg_leaper_wait_step, &ns::state4, &ns::state5, &ns::Stg_leaper_hit_spin_and_explode},              \
  }
const LeaperOverlay kSt09 = LEAPER_OVERLAY(st09, 9, 0x8011E314, Stg_dispatch_zero_or_other_state_c,
                                           Stg_dispatch_zero_or_other_state_d);
const LeaperOverlay kSt13 = LEAPER_OVERLAY(st13, 0x13, 0x801175AC, Stg_dispatch_zero_or_other_state_e,
                                           Stg_dispatch_zero_or_other_state_f);
const LeaperOverlay kSt0e{0xE,
                          0x801103FC,
                          &st0e::Stg_leaper_init,
                          &st0e::Stg_leaper_frame_update,
                          {&st0e::Stg_dispatch_zero_or_other_state, &st0e::Stg_leaper_turn_back_step,
                           &st0e::Stg_leaper_wait_step, &st0e::Stg_leaper_wait_step,
                           &st0e::Stg_dispatch_zero_or_other_state_b, &st0e::Stg_dispatch_zero_or_other_state_c,
                           &st0e::Stg_leaper_hit_spin_and_explode}};

constexpr i16 kDurations[8] = {40, 50, 60, 70, 80, 90, 100, 110};

class Leaper : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRelease, &release, "release");
    rows_.add(kFrame, &frame, "leaper frame");
    rows_.install();
    load(kSt09);
  }
  // The overlay's leaper block as its stage data holds it (bob offsets 0, -1,
  // ..., -31), the kind's frame routine, its parameter row (contact 25) and a
  // sight row that sees across the area.
  void load(const LeaperOverlay& o) {
    stage(o.stage);
    g_block = o.block;
    kit_words(o.block, {game_fn_addr(o.init), game_fn_addr(o.update), kRelease});
    kit_box(o.block + 0x0C, -30, 30, -30, 30, -60, 0);
    for (u32 i = 0; i < 7; ++i) ps1_w32(o.block + 0x18 + 4 * i, game_fn_addr(o.states[i]));
    for (u32 i = 0; i < 32; ++i) ps1_store<i16>(o.block + 0x34 + 2 * i, c_s16(-static_cast<i32>(i)));
    kit_bytes(o.block + 0x74, reinterpret_cast<const u8*>(kDurations), sizeof kDurations);
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, 0, 0, 0, 0, 0, 0, kFrame});
    kind_params(kKind, {{0, 0, kContactValue}}, kKindParamTable60);
    object_model(0x60, kKind);
    sight_row(9, 30, 30, 16);
    classes_meet(2, 4);
  }
  // A leaper as its spawn row leaves it (mode 0), facing `yaw`.
  static Ps1Address spawn(i32 x, i32 y, i32 z, i32 yaw) {
    const Ps1Address r = kit_place(kPool60, kSlot, 1, kKind);
    put(r, x, y, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    return r;
  }
  // The leaper walking from step 1 (tilted), `frames` walking frames left,
  // always wobbling to the same side.
  static void walking(Ps1Address r, i16 frames) {
    ps1_w8(r + 9, 0);
    ps1_w8(r + 10, 1);
    ps1_store<i16>(r + 0x54, 192);
    ps1_store<i16>(r + 0xCE, frames);
    ps1_store<i16>(r + 0x44, 100);
  }
  static i16 s16(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
  static u32 player_dist(Ps1Address r) { return ps1_r32(r + 0x80); }
  static void far_player() { player_at(8000, -1, 8000, 0); }
  static u32 sphere_value() { return ps1_r32(kNearObjectValuesAddr); }
  KitRows rows_;
};

TEST_F(Leaper, APickDrawsAPauseForTwoValuesInSixteenElseAWalkBothFromTheDurationTable) {
  far_player();
  // Seeds whose first draws reach 13 and 14 in their low four bits, either side of the limit.
  u32 nibbles = 0;
  for (u32 seed = 1; seed <= 64; ++seed) {
    SCOPED_TRACE(seed);
    psyq_srand(seed);
    const i32 a = psyq_rand(), b = psyq_rand(), c = psyq_rand();
    nibbles |= 1u << (a & 15);
    const bool pause = (a & 15) >= 14;
    SetUp();
    const Ps1Address r = spawn(1000, -1, 1000, 0);
    psyq_srand(seed);
    kit_object_frame();
    // The pick's state ran its first frame at once, counting one frame off.
    EXPECT_EQ(ps1_r8(r + 8), 1);
    ASSERT_EQ(ps1_r8(r + 9), pause ? 2 : 0);
    if (pause) {
      EXPECT_EQ(s16(r, 0xD0), kDurations[b & 7] - 1);
    } else {
      EXPECT_EQ(ps1_r8(r + 0xCD), b & 1);
      EXPECT_EQ(s16(r, 0xCE), kDurations[c & 7]);  // the tilt-forward step does not count
      EXPECT_EQ(s16(r, 0x54), 32);
      EXPECT_EQ(s16(r, 0x44), 100);
    }
    EXPECT_EQ(ps1_r32(r + 0x78), kSt09.block + 0x0C);
  }
  ASSERT_EQ(nibbles & 0x6000u, 0x6000u) << "the seeds reach both sides of the pause limit";
}

TEST_F(Leaper, WalkingItsBodyCarriesNoContactAndItBobsOnItsDrawPosition) {
  far_player();
  const Ps1Address r = spawn(1000, -1, 1000, 0);
  kit_object_frame();
  walking(r, 50);
  static u32 value;
  static std::string shadows;
  kit_object_frame([] {
    value = sphere_value();
    shadows = kit_shadows();
  });
  EXPECT_EQ(value, 0x04080000u);
  EXPECT_NE(shadows.find("40/512/0"), std::string::npos) << shadows;
  const u8 bob = ps1_r8(r + 0xCC);
  kit_object_frame();
  EXPECT_EQ(s16(r, 0xAE), s16(r, 0x16) - bob);  // bob offset [index] of the kit's table
  EXPECT_EQ(ps1_r8(r + 0xCC), (bob + 1) & 31);
  EXPECT_EQ(ps1_r32(r + 0xB4), 0x808080u);
}

TEST_F(Leaper, WalkingOffALedgeItLeapsAndAtAWallItTurnsBackAndPicksAgain) {
  far_player();
  // On the kit's slab (top at -40, z from 1536), walking toward its edge (-z).
  Ps1Address r = spawn(256, -40, 1560, 0);
  kit_object_frame();
  walking(r, 50);
  kit_take_sounds();
  const int leapt = frames_until_state(r, 5, 20);
  ASSERT_GT(leapt, 0);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundLeaperLeap});
  EXPECT_EQ(ps1_r16(r + 0x108), kContactValue);
  EXPECT_EQ(s16(r, 0x54), 0xE80);
  // It lands below the ledge into a 30-frame pause with no contact left.
  ASSERT_GT(frames_until_state(r, 3, 60), 0);
  EXPECT_EQ(pos(r)[1], -1);
  EXPECT_EQ(ps1_r16(r + 0x108), 0);
  EXPECT_EQ(s16(r, 0xD0), 30);

  SetUp();
  far_player();
  // On the floor, walking +z into the slab's side.
  r = spawn(256, -1, 1480, 2048);
  kit_object_frame();
  walking(r, 50);
  ASSERT_GT(frames_until_state(r, 1, 20), 0);
  const std::vector<i32> at = pos(r);
  EXPECT_EQ(s16(r, 0xD6), (s16(r, 0x56) + 0x800) & 0xFFF);
  EXPECT_LE(at[2] + 30, 1536);
  // 64 a frame to the yaw behind it, levelling the tilt, then a new pick.
  // The yaw is checked on the frame of the pick: a walk picked after it wobbles the yaw.
  std::string turn;
  for (int f = 0; f < 40 && ps1_r8(r + 9) == 1; ++f) turn += run(r, 1) + " ";
  EXPECT_EQ(turn.substr(0, 7), "1:1/1/0") << turn;
  EXPECT_EQ(ps1_r8(r + 8) << 8 | ps1_r8(r + 9), 0x100) << turn;
  EXPECT_EQ(s16(r, 0x56), s16(r, 0xD6));
}

TEST_F(Leaper, SeeingThePlayerItTurnsToHimSwaysCloserAndLeapsOnlyWhenHeIsInFrontWithin200) {
  player_at(1000, -1, 1400, 0);
  Ps1Address r = spawn(1000, -1, 700, 1024);  // facing -x, the player along +z
  kit_object_frame();
  walking(r, 200);
  ASSERT_GT(frames_until_state(r, 4, 40), 0);
  EXPECT_EQ(s16(r, 0x44), 200);
  EXPECT_EQ(s16(r, 0xD2), 90);
  // Turning by at most 128 a frame, then the approach step.
  std::string approach;
  for (int f = 0; f < 120 && ps1_r8(r + 9) != 5; ++f) approach += run(r, 1) + " ";
  EXPECT_EQ(approach.substr(0, 7), "1:1/4/0") << approach;
  EXPECT_NE(approach.find("1:1/4/1"), std::string::npos) << approach;
  ASSERT_EQ(ps1_r8(r + 9), 5);
  EXPECT_LE(player_dist(r), 40000u);
  ASSERT_GT(frames_until_state(r, 3, 60), 0);
  EXPECT_EQ(pos(r)[1], -1);

  for (bool far : {false, true}) {
    SCOPED_TRACE(far);
    SetUp();
    player_at(1000, -1, 1300, 0);
    r = spawn(1000, -1, 1000, 2048);  // facing +z, at him but not yet within 200
    kit_object_frame();
    walking(r, 200);
    ASSERT_GT(frames_until_state(r, 4, 40), 0);
    run(r, 2);
    ASSERT_EQ(ps1_r8(r + 10), 1);
    // The player now behind it: no leap near, and far it gives up into a pause.
    player_at(1000, -1, far ? 300 : 900, 0);
    const std::string s = run(r, 20);
    EXPECT_EQ(s.find(":1/5/"), std::string::npos) << s;
    EXPECT_EQ(ps1_r8(r + 9), far ? 3 : 4);
  }
}

TEST_F(Leaper, ALeapThatStrikesTurnsItRoundAndItLandsWithoutItsContact) {
  player_at(1000, -1, 1150, 0);
  const Ps1Address r = spawn(1000, -1, 1000, 2048);  // facing him, within 200
  kit_object_frame();
  walking(r, 200);
  ASSERT_GT(frames_until_state(r, 5, 40), 0);
  kit_object_frame();
  const i16 yaw = s16(r, 0x56);
  ps1_w32(r + 0xF8, 0x02000000);  // its sphere struck a target in the pair pass
  static u32 value;
  kit_object_frame([] { value = sphere_value(); });
  EXPECT_EQ(ps1_r8(r + 10), 1);
  EXPECT_EQ(s16(r, 0x56), (yaw + 0x800) & 0xFFF);
  EXPECT_EQ(value, 0x04080000u);
  ps1_w32(r + 0xF8, 0x02000000);  // the rebound's fall makes no second strike
  ASSERT_GT(frames_until_state(r, 3, 60), 0);
  EXPECT_EQ(s16(r, 0x56), (yaw + 0x800) & 0xFFF);
  EXPECT_EQ(ps1_r16(r + 0x108), 0);
  EXPECT_EQ(pos(r)[1], -1);
}

u32 g_hit_value;
void hit_it() {
  const Ps1Address r = kPool60.first + kSlot * kPool60.size;
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x14) + 20, ps1_load<i16>(r + 0x16) - 40, ps1_load<i16>(r + 0x18), 40,
                         g_hit_value);
}

TEST_F(Leaper, AWeaponHitKnocksItSpinningIntoItsBurstOnceAndNoSoundIsPlayed) {
  far_player();
  const Ps1Address r = spawn(1000, -1, 1000, 0);
  kit_object_frame();
  walking(r, 200);
  kit_take_sounds();
  g_hit_value = 0x08000001;
  EXPECT_EQ(run(r, 1, &hit_it), "1:1/0/1");
  EXPECT_EQ(run(r, 1), "1:1/6/0");
  EXPECT_EQ(s16(r, 0xD4), 7);
  EXPECT_EQ(s16(r, 0x54), 192 + 512);
  // Knocked, it queues no sphere and takes no further hit.
  static u32 count;
  kit_object_frame([] { count = ps1_r32(kNearObjectCountAddr); });
  EXPECT_EQ(count, 0u);
  const std::string s = run(r, 10, &hit_it);
  EXPECT_NE(s.find(":2/0/0"), std::string::npos) << s;
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
  const std::vector<i32> at = pos(r);
  const std::string here = std::to_string(at[0]) + "," + std::to_string(at[1]) + "," + std::to_string(at[2]);
  EXPECT_EQ(effects_but_drops(), std::vector<std::string>{"128/0 f5 @" + here});
  EXPECT_EQ(foe_drops(), "drop row 0 " + here);
  EXPECT_EQ(foe_logged("release"), "release");
  EXPECT_EQ(ps1_r32(kPool60.occupancy) & pool_bit(kSlot), 0u);
}

TEST_F(Leaper, UnderOverlay0EItReadsThatOverlaysBlockIsKnockedTheSameAndLeapsByItsOwnSteps) {
  load(kSt0e);
  far_player();
  const Ps1Address r = spawn(1000, -1, 1000, 0);
  kit_object_frame();
  EXPECT_EQ(ps1_r32(r + 0x78), kSt0e.block + 0x0C);
  walking(r, 200);
  g_hit_value = 0x08000001;
  run(r, 1, &hit_it);
  EXPECT_EQ(run(r, 1), "1:1/6/0");
  EXPECT_NE(run(r, 10).find(":2/0/0"), std::string::npos);

  // That overlay's own turn and leap: it turns to the player it sees, sways
  // closer and leaps, landing into the pause.
  SetUp();
  load(kSt0e);
  player_at(1000, -1, 1150, 0);
  const Ps1Address l = spawn(1000, -1, 1000, 1024);  // facing -x, the player along +z
  kit_object_frame();
  walking(l, 200);
  ASSERT_GT(frames_until_state(l, 4, 40), 0);
  std::string s;
  for (int f = 0; f < 60 && ps1_r8(l + 9) != 5; ++f) s += run(l, 1) + " ";
  EXPECT_NE(s.find("1:1/4/1"), std::string::npos) << s;
  ASSERT_EQ(ps1_r8(l + 9), 5) << s;
  ASSERT_GT(frames_until_state(l, 3, 60), 0);
  EXPECT_EQ(s16(l, 0xD0), 30);
}

TEST_F(Leaper, InOverlay13ItWalksByThatOverlaysRiseAndTurnsApproachesAndLeapsByItsOwnStates) {
  load(kSt13);
  far_player();
  const Ps1Address r = spawn(256, -40, 1700, 0);
  u32 seed = 1;
  for (;; ++seed) {  // a seed whose first pick is a walk
    psyq_srand(seed);
    if ((psyq_rand() & 15) < 14) break;
  }
  psyq_srand(seed);
  kit_object_frame();
  ASSERT_EQ(ps1_r8(r + 9), 0);
  // The rise, not the chase its table names: tilted 32 a frame to 192, then walking.
  for (int f = 0; f < 6; ++f) kit_object_frame();
  EXPECT_EQ(s16(r, 0x54), 192);
  EXPECT_EQ(ps1_r8(r + 10), 1);

  // States 4 and 5 through the overlay's own rows at their addresses: it turns
  // to the player it sees, sways closer and leaps, landing into the pause.
  SetUp();
  load(kSt13);
  player_at(1000, -1, 1150, 0);
  const Ps1Address l = spawn(1000, -1, 1000, 1024);  // facing -x, the player along +z
  kit_object_frame();
  walking(l, 200);
  ASSERT_GT(frames_until_state(l, 4, 40), 0);
  std::string s;
  for (int f = 0; f < 60 && ps1_r8(l + 9) != 5; ++f) s += run(l, 1) + " ";
  EXPECT_EQ(s.substr(0, 7), "1:1/4/0") << s;
  EXPECT_NE(s.find("1:1/4/1"), std::string::npos) << s;
  ASSERT_EQ(ps1_r8(l + 9), 5) << s;
  ASSERT_GT(frames_until_state(l, 3, 60), 0);
  EXPECT_EQ(pos(l)[1], -1);
  EXPECT_EQ(s16(l, 0xD0), 30);
}

}  // namespace
