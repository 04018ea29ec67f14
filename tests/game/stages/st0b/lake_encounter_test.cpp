// The lake's boat encounter: its set-up and the stage entries that make no
// boat, the trigger rows, the first crossing from the timed wait through the
// waves to its end with the bar lowered by hits on the boat, the waves' late
// messages, a wave row that never comes, the defeat from any step, the
// dialogue branch both ways, the boss fight won and lost, and full pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/stages/st0b/lake_battle_fixture.h"

namespace lake {
namespace {

bool has(const std::vector<i32>& v, i32 x) { return std::find(v.begin(), v.end(), x) != v.end(); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }
u8 state(Ps1Address c) { return ps1_r8(c + 9); }
u8 step(Ps1Address c) { return ps1_r8(c + 10); }
i64 pack(Ps1Address c) { return ps1_r8(c + 8) * 10000 + state(c) * 100 + step(c); }

class LakeEncounterTest : public LakeBattleTest {};

TEST_F(LakeEncounterTest, NoBoatWithTheBossBeatenOrAwayFromTheLake) {
  struct Case {
    bool beaten;
    u8 sub_area;
  };
  for (const Case k : {Case{true, 5}, Case{false, 4}, Case{false, 0}}) {
    SCOPED_TRACE(testing::Message() << k.beaten << " " << int(k.sub_area));
    ps1_w8(kGameSubArea, k.sub_area);
    k.beaten ? func_8001DA8C(st0b::kFlagBossBeaten) : Sce_flag_clear(st0b::kFlagBossBeaten);
    ps1_w32(st0b::kBoatWord, 0);
    auto kit = play();
    const Ps1Address c = controller();
    kit->play(1);
    EXPECT_EQ(ps1_r8(c + 8), 2);
    kit->play(1);
    EXPECT_EQ(ps1_r8(c), 0) << "freed";
    EXPECT_EQ(boat(), 0u);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st0b::kPlayerCarried), 0);
  }
}

TEST_F(LakeEncounterTest, ASceneHoldsTheSetUp) {
  auto kit = play();
  const Ps1Address c = controller();
  ps1_w8(kSceneWorkAddr, 1);
  KitScenePlay::scene(0, kIdleRow);
  kit->play(3);
  EXPECT_EQ(ps1_r8(c + 8), 0);
  EXPECT_EQ(boat(), 0u);
}

// Kind 0 wants x above the row's, kind 1 no x test, kind 0xFF nothing, any
// other x below; depth 3 wants z above, 5 (and every depth but 3 with kind 1)
// z below, any other no z test.
TEST_F(LakeEncounterTest, TriggerRowsByKindAndDepth) {
  struct Case {
    u8 kind, depth;
    i32 x, z;
    i32 want;
  };
  const std::vector<Case> cases = {
      {0, 0, 99, 0, 0},   {0, 0, 100, 0, 0},  {0, 0, 101, 0, 1}, {2, 0, 101, 0, 0},  {2, 0, 99, 0, 1},
      {2, 0, 100, 0, 0},  {0, 3, 101, 51, 1}, {0, 3, 101, 50, 0}, {0, 5, 101, 49, 1}, {0, 5, 101, 50, 0},
      {0, 7, 101, 90, 1}, {1, 0, 0, 49, 1},   {1, 0, -900, 51, 0}, {1, 7, 900, 51, 0}, {1, 3, -900, 51, 1},
      {0xFF, 0, -900, 0, 0},
  };
  const Ps1Address c = controller();
  for (u32 table = 0; table < 3; ++table) {
    const Ps1Address base = table == 0 ? st0b::kWaveTriggers : table == 1 ? st0b::kCueTriggers : st0b::kBossTriggers;
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << table << ": kind " << int(k.kind) << " depth " << int(k.depth) << " at " << k.x
                                      << "," << k.z);
      // The row tested is the one at the controller's index.
      ps1_w8(c + 0x0C, 1);
      triggers(base, 0, {{1, 3, 100, 50}, {k.kind, k.depth, 100, 50}});
      player_xz(k.x, k.z);
      EXPECT_EQ(st0b::Stg_lake_trigger_row_reached(c, static_cast<i32>(table)), k.want);
    }
  }
}

TEST_F(LakeEncounterTest, TheFirstCrossingThroughItsWavesToItsEnd) {
  // The cue row: kind 1, z above -100. Wave rows 1-13 every 2,000 units of x.
  triggers(st0b::kCueTriggers, 0, {{1, 3, 0, -100}});
  for (u32 i = 1; i <= 13; ++i) triggers(st0b::kWaveTriggers, i, {{0, 0, static_cast<i32>(2000 * i), 0}});
  for (u32 n = 0; n < st0b::kCreatures; ++n) {
    ps1_rec<LakeSpawnRow>(st0b::kCreatureSpawnRows + 8 * n) = {c_s16(100 * n), -10, c_s16(-100 * n), c_s16(n * 8)};
    kit_bytes(st0b::kCreatureParams + 8 * n, std::array<u8, 8>{u8(n % 3), 0xEE, 0xEE, 0xEE, u8(n), 1, 2, 3}.data(), 8);
  }
  for (u32 n = 0; n < st0b::kFliers; ++n) {
    ps1_rec<LakeSpawnRow>(st0b::kFlierSpawnRows + 8 * n) = {c_s16(-50 * n), -300, 40, 1024};
    kit_bytes(st0b::kFlierParams + 4 * n, std::array<u8, 4>{u8(10 + n), 7, 8, 0xEE}.data(), 4);
  }
  auto kit = play();
  const Ps1Address c = controller();
  kit->field("ctl", [c] { return pack(c); });
  kit->field("bar", [] { return health(); });
  // The boat leaves on frame 400 and runs 25 units a frame along x.
  kit->each_frame = [&] { player_xz(std::max(0, static_cast<i32>(kit->frame_number()) - 400) * 25, 0); };
  std::vector<std::vector<i64>> flier_states;

  kit->play(1);
  EXPECT_EQ(ps1_r8(c + 3), 0);
  EXPECT_EQ(ps1_load<i16>(st0b::kBoatHealthMax), kMax);
  EXPECT_EQ(health(), kMax);
  EXPECT_EQ(ps1_load<i16>(st0b::kHealthLock), 0);
  EXPECT_EQ(ps1_r8(c + 6) & 0x20, 0x20);
  ASSERT_NE(boat(), 0u);
  EXPECT_EQ(ps1_r8(boat() + 3), 1);
  EXPECT_EQ(pos(boat()), (std::vector<i32>{12800, -1, 1024}));
  EXPECT_EQ(ps1_load<i16>(boat() + 0x56), 1024);
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  EXPECT_EQ(p.pos[1], -610);
  EXPECT_EQ(p.angle[1], 1024);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + st0b::kPlayerCarrier), boat());
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st0b::kPlayerCarried), 1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st0b::kPlayerNoHit), 255);
  EXPECT_EQ(ps1_r8(st0b::kOnBoatByte), 1);
  EXPECT_EQ(ps1_r8(st0b::kCameraFlagByte), 1);
  EXPECT_TRUE(has(kit->sounds, 256));

  // Message 3 after 360 frames; the cue row at once, then the waves.
  ASSERT_LE(kit->play_until([&] { return has(kit->messages, 3); }, 400), 400u);
  EXPECT_EQ(kit->frame_number(), 361u);
  ASSERT_LE(kit->play_until([&] { return state(c) == 3; }, 5), 5u);
  EXPECT_EQ(ps1_r8(c + 0x0C), 1);

  // Wave 1 spawns creature 0 from its rows.
  ASSERT_LE(kit->play_until([] { return creature(0) != 0; }, 200), 200u);
  const Ps1Address c0 = creature(0);
  EXPECT_EQ(ps1_r8(c0 + 2), st0b::kCreatureKind);
  EXPECT_EQ(ps1_r8(c0 + 3), 0);
  EXPECT_EQ(ps1_r8(c0 + 4), 0);
  EXPECT_EQ(ps1_r32(c0 + 0x308), c);
  EXPECT_EQ(pos(c0), (std::vector<i32>{0, -10, 0}));

  // A hit on the boat lowers the bar by its damage.
  ps1_w32(boat() + 0xBC, kHitShot | 100);
  kit->play(1);
  EXPECT_EQ(health(), kMax - 100);

  ASSERT_LE(kit->play_until([] { return flier(3) != 0; }, 800), 800u);
  const Ps1Address f3 = flier(3);
  EXPECT_EQ(ps1_r16(f3 + 2), st0b::kFlierKind) << "kind 0x32, subtype 0";
  EXPECT_EQ(ps1_r8(f3 + 4), 2);
  EXPECT_EQ((std::vector<u8>{ps1_r8(f3 + 0x0C), ps1_r8(f3 + 0x0D), ps1_r8(f3 + 0x0E), ps1_r8(f3 + 0x0F)}),
            (std::vector<u8>{13, 7, 8, 0}));
  EXPECT_EQ(pos(f3), (std::vector<i32>{-150, -300, 40}));
  EXPECT_EQ(ps1_load<i16>(f3 + 0x56), 1024);
  const Ps1Address c5 = creature(5);
  ASSERT_NE(c5, 0u);
  EXPECT_EQ(ps1_r8(c5 + 3), 2);
  EXPECT_EQ((std::vector<u8>{ps1_r8(c5 + 0x0C), ps1_r8(c5 + 0x0D), ps1_r8(c5 + 0x0E), ps1_r8(c5 + 0x0F)}),
            (std::vector<u8>{5, 1, 2, 3}));
  // The next wave frees the first four fliers that still fly.
  ASSERT_LE(kit->play_until([] { return creature(7) != 0; }, 200), 200u);
  EXPECT_EQ(ps1_r8(f3) & 1, 0);

  ASSERT_LE(kit->play_until([] { return creature(25) != 0; }, 2000), 2000u);
  for (u32 n = 4; n < 8; ++n) EXPECT_EQ(ps1_r8(flier(n) + 0x0F), 1) << "flier " << n << " is told to leave";

  ASSERT_LE(kit->play_until([&] { return ps1_r8(c) == 0; }, 400), 400u);
  EXPECT_TRUE(flag(st0b::kFlagCrossed));
  EXPECT_EQ(ps1_load<i16>(st0b::kHealthLock), -1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 0) << "the player leaves hidden and unlinked";
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st0b::kPlayerCarried), 0);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st0b::kPlayerNoHit), 0);
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 8), 3);
  EXPECT_EQ(kit->messages, (std::vector<i32>{3, 1, 0, 24, 25, 26, 27, 26, 25, 26, 2}));
  for (const i32 s : {257, 14}) EXPECT_TRUE(has(kit->sounds, s)) << s;
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 10"}));
  EXPECT_EQ(kit->history("ctl"), (std::vector<i64>{10000, 10001, 10300, 10301, 10302, 10303, 10304, 10305, 10306,
                                                   10307, 10308, 10309, 10310, 10311, 10312, 10313, 10314, 10315,
                                                   10100, 10101, 10102, 10103, 10104, 10105, 20100}));

  // Locked now: a hit costs nothing.
  const i32 bar = health();
  ps1_w32(boat() + 0xBC, kHitShot | 100);
  kit->play(1);
  EXPECT_EQ(health(), bar);
}

// Message 11 waits for frame 600 of step 8 and then for the boat past z 0,
// once; message 12 is asked once, on frame 850 of step 11, with the bar above
// half.
TEST_F(LakeEncounterTest, TheWavesLateMessagesByFrameAndBar) {
  triggers(st0b::kWaveTriggers, 0, std::vector<std::vector<i32>>(14, {0xFF, 0, 0, 0}));
  struct Case {
    u8 step;
    i32 z_from;   // frame of the step from which z is above 0 (the first is 1)
    i32 bar;      // the bar at the step's start
    i32 raise_at; // frame the bar is refilled (0 never)
    i32 want_msg, want_frame;
  };
  const std::vector<Case> cases = {
      {8, 1, kMax, 0, 11, 601},          {8, 700, kMax, 0, 11, 700},         {11, 1, kMax / 2 + 1, 0, 12, 850},
      {11, 1, kMax / 2, 900, -1, 0},     {11, 1, kMax / 2, 0, -1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "step " << int(k.step) << " z from " << k.z_from << " bar " << k.bar);
    auto kit = play();
    const Ps1Address c = controller();
    kit->play(1);
    ps1_w16(c + 9, c_u16(3 | (k.step << 8)));
    ps1_w32(c + 0x1C, 0);
    ps1_store<i16>(st0b::kBoatHealth, c_s16(k.bar));
    kit->messages.clear();
    std::vector<u32> at;
    kit->each_frame = [&] {
      const i32 f = static_cast<i32>(kit->frame_number()) - 1;  // this frame of the step
      player_xz(0, f >= k.z_from ? 10 : -10);
      if (k.raise_at != 0 && f == k.raise_at) ps1_store<i16>(st0b::kBoatHealth, kMax);
    };
    for (u32 f = 1; f <= 1200; ++f) {
      const std::size_t before = kit->messages.size();
      kit->play(1);
      if (kit->messages.size() != before) at.push_back(f);
    }
    if (k.want_msg < 0) {
      EXPECT_TRUE(kit->messages.empty());
    } else {
      EXPECT_EQ(kit->messages, (std::vector<i32>{k.want_msg}));
      EXPECT_EQ(at, (std::vector<u32>{static_cast<u32>(k.want_frame)}));
    }
    EXPECT_EQ(step(c), k.step) << "a row of kind 0xFF holds the waves";
    kit->play(1);
    ps1_w8(c, 0);
    Pool_flush_pending_frees();
    Pool_reset_actor_pools(1);
  }
}

// The bar emptied in any wave step (or the wait before them) is the defeat on
// that frame; the defeat begins at its first step whatever rows were reached.
TEST_F(LakeEncounterTest, AnEmptyBarInAnyStepIsTheDefeat) {
  triggers(st0b::kWaveTriggers, 0, std::vector<std::vector<i32>>(14, {0xFF, 0, 0, 0}));
  triggers(st0b::kCueTriggers, 0, {{0xFF, 0, 0, 0}});
  std::vector<std::pair<u8, u8>> at = {{0, 0}, {0, 1}, {1, 0}, {2, 0}};
  for (u8 s = 0; s <= 15; ++s) at.push_back({3, s});
  for (u8 s = 0; s <= 3; ++s) at.push_back({4, s});
  for (const auto& [st, sp] : at) {
    SCOPED_TRACE(testing::Message() << "state " << int(st) << " step " << int(sp));
    // The fight's steps read the boss's words: the boss encounter's set-up.
    if (st == 4) {
      func_8001DA8C(st0b::kFlagCrossed);
      func_8001DA8C(st0b::kFlagBossMet);
    }
    auto kit = play();
    kit->message_frames = 3;
    const Ps1Address c = controller();
    kit->play(1);
    ps1_w16(c + 9, c_u16(st | (sp << 8)));
    ps1_w8(c + 0x0C, 9);
    ps1_w32(c + 0x1C, 0);
    ps1_store<i16>(st0b::kBoatHealth, 0);
    kit->messages.clear();
    kit->play(1);
    EXPECT_EQ(state(c), 5);
    ASSERT_LE(kit->play_until([c] { return ps1_r8(c) == 0; }, 20), 20u);
    // The step's own work of that frame comes first.
    EXPECT_EQ(std::count(kit->messages.begin(), kit->messages.end(), 18), 1);
    EXPECT_EQ(kit->messages.back(), 18);
    EXPECT_TRUE(has(kit->sounds, 257));
    EXPECT_EQ(game_block().state, kStateGameOverScript);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st0b::kPlayerNoHit), 1);
    game_block().state = kStatePlay;
    Pool_reset_actor_pools(1);
  }
}

TEST_F(LakeEncounterTest, TheDialogueBranchLeadsToTheBossOrAway) {
  triggers(st0b::kBossTriggers, 0, {{0xFF, 0, 0, 0}});
  for (const bool stayed_away : {false, true}) {
    SCOPED_TRACE(stayed_away);
    func_8001DA8C(st0b::kFlagCrossed);
    Sce_flag_clear(st0b::kFlagBossMet);
    Sce_flag_clear(st0b::kFlagLeftLake);
    stayed_away ? func_8001DA8C(1540) : Sce_flag_clear(1540);
    ps1_store<i16>(st0b::kBoatHealth, 123);
    auto kit = play();
    const Ps1Address c = controller();
    kit->field("ctl", [c] { return pack(c); });
    kit->play(1);
    EXPECT_EQ(ps1_r8(c + 3), 1);
    EXPECT_TRUE(flag(st0b::kFlagBossMet));
    EXPECT_EQ(health(), 123) << "the bar keeps what the crossing left";
    EXPECT_EQ(pos(boat()), (std::vector<i32>{2560, -1, -8192}));
    EXPECT_EQ(ps1_r8(boat() + 3), 2);
    EXPECT_EQ(ps1_r8(boat() + 6) & 0x20, 0x20);
    ASSERT_NE(boss(), 0u);
    EXPECT_EQ(ps1_r8(boss() + 2), st0b::kLakeBossKind);
    EXPECT_EQ(pos(boss()), (std::vector<i32>{-512, -1, -5632}));
    EXPECT_EQ(ps1_load<i16>(boss() + 0x56), 3072);
    EXPECT_EQ(ps1_r8(boss() + 0x0C), ps1_r8(boat() + 1));
    EXPECT_EQ(ps1_r8(boss() + 0x0F), 1);
    EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x18), -8192);
    EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x56), 1536);
    for (const i32 s : {16, 256}) EXPECT_TRUE(has(kit->sounds, s)) << s;

    if (!stayed_away) {
      ASSERT_LE(kit->play_until([c] { return state(c) == 4; }, 30), 30u);
      EXPECT_EQ(kit->messages, (std::vector<i32>{4, 6}));
      EXPECT_EQ(ps1_load<i16>(st0b::kHealthLock), 0);
      EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st0b::kPlayerControl) & st0b::kControlNoInput, 0);
      EXPECT_EQ(kit->history("ctl"), (std::vector<i64>{10200, 10201, 10202, 10203, 10400}));
    } else {
      ASSERT_LE(kit->play_until([c] { return ps1_r8(c) == 0; }, 60), 60u);
      EXPECT_EQ(kit->messages, (std::vector<i32>{4, 5}));
      EXPECT_TRUE(flag(st0b::kFlagLeftLake));
      EXPECT_EQ(ps1_load<i16>(st0b::kHealthLock), -1);
      EXPECT_EQ(kit->history("ctl"),
                (std::vector<i64>{10200, 10201, 10202, 10204, 10205, 10206, 10207, 20200}));
      EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2", "fade 10"}));
    }
    Pool_reset_actor_pools(1);
  }
}

TEST_F(LakeEncounterTest, TheBossFightWonOrLostWithTheBar) {
  triggers(st0b::kBossTriggers, 0, {{0, 0, 1000, 0}, {0, 0, 2000, 0}});
  for (const bool sunk : {false, true}) {
    SCOPED_TRACE(sunk);
    func_8001DA8C(st0b::kFlagCrossed);
    func_8001DA8C(st0b::kFlagBossMet);
    Sce_flag_clear(st0b::kFlagBossBeaten);
    ps1_w8(kGameStageArea + 1, 2);
    auto kit = play();
    kit->message_frames = 3;
    const Ps1Address c = controller();
    kit->field("ctl", [c] { return pack(c); });
    kit->play(1);
    EXPECT_EQ(ps1_r8(c + 3), 2);
    EXPECT_EQ(health(), kMax);
    ps1_store<i16>(boss() + 0x6E, 100);
    player_xz(1500, 0);
    kit->play(5);
    EXPECT_EQ(step(c), 0) << "the fight waits for area 3";
    ps1_w8(kGameStageArea + 1, 3);
    kit->play(2);
    EXPECT_EQ(kit->messages, (std::vector<i32>{7}));
    player_xz(2500, 0);
    kit->play(1);
    EXPECT_EQ(ps1_r8(boss() + 0x0E), 1);
    EXPECT_EQ(ps1_r8(c + 0x0C), 2);
    // The music: a mix fade 60 frames in, then sound 42.
    ASSERT_LE(kit->play_until([&] { return has(kit->sounds, 42); }, 70), 70u);
    EXPECT_EQ(kit->mix_fades, (std::vector<i32>{16}));
    EXPECT_EQ(ps1_r8(c + 0x0B), 2);

    ps1_store<i16>(boss() + 0x6E, 0);
    if (sunk) ps1_store<i16>(st0b::kBoatHealth, 0);
    kit->play(1);
    if (sunk) {
      EXPECT_EQ(state(c), 5) << "the boss and the boat down together is a loss";
      ASSERT_LE(kit->play_until([c] { return ps1_r8(c) == 0; }, 20), 20u);
      EXPECT_TRUE(has(kit->messages, 18));
      EXPECT_FALSE(flag(st0b::kFlagBossBeaten));
      game_block().state = kStatePlay;
    } else {
      EXPECT_EQ(ps1_load<i16>(st0b::kHealthLock), -1);
      ASSERT_LE(kit->play_until([c] { return ps1_r8(c) == 0; }, 60), 60u);
      EXPECT_EQ(kit->messages, (std::vector<i32>{7, 9, 31}));
      EXPECT_TRUE(flag(st0b::kFlagBossBeaten));
      EXPECT_EQ(ps1_r8(boss() + 8), 2) << "the boss is released";
      EXPECT_EQ(kit->history("ctl"), (std::vector<i64>{10400, 10401, 10402, 10403, 10404, 10405, 10406, 10407,
                                                       10408, 20400}));
    }
    Pool_reset_actor_pools(1);
  }
}

// MENDED: a spawn the full pool refused leaves 0 in its word, and the wave
// that frees the fliers leaves the records an earlier word named alone.
TEST_F(LakeEncounterTest, AFullPoolLeavesZeroWordsAndTheWavesSkipThem) {
  triggers(st0b::kWaveTriggers, 0, std::vector<std::vector<i32>>(14, {1, 0, 0, 100}));
  auto kit = play();
  const Ps1Address c = controller();
  kit->play(1);
  std::vector<Ps1Address> fillers;
  while (const Ps1Address r = Pool_take_class20_actor()) {
    ps1_w8(r, 1);
    ps1_w8(r + 2, st0b::kFlierKind);
    fillers.push_back(r);
  }
  for (u32 n = 0; n < 4; ++n) ps1_w32(st0b::kFlierWords + 4 * n, fillers[n]);
  ps1_w16(c + 9, 3 | (6 << 8));
  player_xz(0, 0);
  kit->play(1);
  EXPECT_EQ(step(c), 7);
  for (u32 n = 0; n < 4; ++n) EXPECT_EQ(flier(n), 0u) << n;
  kit->play(1);
  EXPECT_EQ(step(c), 8);
  for (const Ps1Address r : fillers) EXPECT_EQ(ps1_r8(r) & 1, 1) << "still live";
}

// A full pool skips the boat's or the boss's spawn and the encounter goes on:
// without a boat the player is not carried; without a boss the fight has
// nothing to wait for and ends as won.
TEST_F(LakeEncounterTest, AFullPoolSkipsTheBoatOrTheBossAndTheEncounterGoesOn) {
  {
    while (func_80031518() != 0) {
    }
    auto kit = play();
    const Ps1Address c = controller();
    kit->play(1);
    EXPECT_EQ(ps1_r32(st0b::kBoatWord), 0u);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x76), 0) << "not carried";
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0xC0), 0u);
    kit->play(5);
    EXPECT_EQ(ps1_r8(c) & 1, 1) << "the crossing runs";
    Pool_reset_actor_pools(1);
  }
  triggers(st0b::kBossTriggers, 0, {{0, 0, 1000, 0}, {0, 0, 2000, 0}});
  func_8001DA8C(st0b::kFlagCrossed);
  func_8001DA8C(st0b::kFlagBossMet);
  ps1_w8(kGameStageArea + 1, 3);
  while (Pool_take_class40_actor() != 0) {
  }
  auto kit = play();
  kit->message_frames = 3;
  const Ps1Address c = controller();
  kit->play(1);
  EXPECT_EQ(ps1_r32(st0b::kLakeBossWord), 0u);
  player_xz(1500, 0);
  kit->play(2);
  player_xz(2500, 0);
  ASSERT_LE(kit->play_until([c] { return ps1_r8(c) == 0; }, 200), 200u);
  EXPECT_TRUE(flag(st0b::kFlagBossBeaten));
  EXPECT_EQ(kit->messages, (std::vector<i32>{7, 9, 31}));
}

}  // namespace
}  // namespace lake
