// The lake ruin's bank creatures on stage 0x14: hits that only the water can
// finish, the stun total that knocks them back, the choice of the next state
// (three attacks in a row and they walk), the splashes at the shore lines,
// the waves of their attack, the sinking fall with its pickups, and a
// creature run by its frame routine through its tables with a seeded
// psyq_rand.
#include <algorithm>
#include <string>
#include <vector>

#include "game/stages/st14/lake_group.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

using namespace st14;

constexpr u32 kKind = 0x22;

class LakeGroupTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x14);
    // Hit points 2 x 16, knock-back at 2 x 4, touch 9, attack 12, sight row 1.
    kind_params(kKind, {{2, 2, 9, 12, 0, 0, 0, 1}});
    sight_row(1, 8, 30, 8);
    std::vector<Clip> clips(20);
    for (Clip& c : clips) c.frames = 4;
    foe_model(kKind, clips);
    kit_words(kGroupModes, {game_fn_addr(Stg_init_lake_group_actor), game_fn_addr(St14_step_lake_group_motion),
                            game_fn_addr(Stg_step_lake_group_actor_fall)});
    states({game_fn_addr(St14_reset_lake_group_animation)});
    class20_kind(kKind, game_fn_addr(Stg_snapshot_anim_step));
    // The waves stay where they are made (their own flight is not stepped here).
    rows_.add(kWaveRow, +[](Ps1Address) -> i32 { return 0; }, "wave");
    rows_.install();
    ps1_w32(kScratchKindTable60, kKinds60);
    ps1_w32(kKinds60 + 4 * kWaveKind, kWaveRow);
    player_at(-2000, kBankY, 3000, 0);
  }
  // The creature state table: `rows` for states 0 on, the rest idle.
  static void states(const std::vector<u32>& rows) {
    for (u32 s = 0; s < 8; ++s)
      ps1_w32(kGroupStates + 4 * s, s < rows.size() ? rows[s] : game_fn_addr(St14_reset_lake_group_animation));
  }
  // A creature set up by its init at a point.
  static Ps1Address creature(i32 x, i32 y, i32 z) {
    const Ps1Address r = kit_place(kPool20, 3, 1, kKind);
    put(r, x, y, z);
    Stg_init_lake_group_actor(r);
    return r;
  }
  static constexpr Ps1Address kWaveRow = 0x80008040, kKinds60 = 0x801C0400;
  KitRows rows_;
  static u16 flags(Ps1Address r) { return ps1_r16(r + kGroupFlags); }
  static i16 life(Ps1Address r) { return ps1_load<i16>(r + 0x6E); }
  static void hit(Ps1Address r, u32 word) { ps1_w32(r + kGroupHit, word); }
  // The live effect slots of a kind, as their +0x0C bytes.
  static std::vector<u32> splashes() {
    std::vector<u32> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == kSplashKind) out.push_back(ps1_r8(e + 0x0C));
    }
    return out;
  }
  static u32 live60(u8 kind) {
    u32 n = 0;
    for (u32 i = 0; i < kPool60.slots; ++i)
      if ((ps1_r8(kPool60.first + kPool60.size * i) & 1) && ps1_r8(kPool60.first + kPool60.size * i + 2) == kind) ++n;
    return n;
  }
};

TEST_F(LakeGroupTest, TheInitSetsLifeFromTheKindRowAndStartsInState1) {
  const Ps1Address r = creature(-2000, kBankY, 0);
  EXPECT_EQ(life(r), 32);
  EXPECT_EQ(ps1_load<i16>(r + kGroupLifeMax), 32);
  EXPECT_EQ(ps1_r16(r + 8), 0x0101);
  EXPECT_EQ(flags(r), 0x5A);
  EXPECT_EQ(ps1_r32(r + 0x78), kGroupProbeRow);
  EXPECT_EQ(ps1_load<i16>(r + 0x44), 384);
  EXPECT_EQ(ps1_r8(r + 0xAC), 1);
}

TEST_F(LakeGroupTest, OnlyTheWaterFinishesACreatureAndOnlyWeaponHitsHurt) {
  struct Case {
    const char* name;
    i32 x;
    u32 word;
    i16 life_after;
    u8 mode_after;
    std::vector<i32> sounds;
  };
  const Case cases[] = {
      {"bank, beaten", -2000, 0x08000000 | 40, 1, 1, {kSoundGroupHit}},
      {"far bank, beaten", 1000, 0x10000000 | 40, 1, 1, {kSoundGroupHit}},
      {"water edge -1024", -1024, 0x08000000 | 40, -8, 2, {kSoundGroupHit}},
      {"water edge 0", 0, 0x08000000 | 32, 0, 2, {kSoundGroupHit}},
      {"just out, x 1", 1, 0x08000000 | 40, 1, 1, {kSoundGroupHit}},
      {"a touch", -500, 40, 32, 1, {}},
      {"no damage", -500, 0x08000000, 32, 1, {}},
      {"a wound", -500, 0x08000000 | 5, 27, 1, {kSoundGroupHit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pool_reset_actor_pools(0);
    const Ps1Address r = creature(c.x, kWaterY, 0);
    kit_take_sounds();
    hit(r, c.word);
    St14_lake_group_apply_hit_damage(r);
    EXPECT_EQ(life(r), c.life_after);
    EXPECT_EQ(ps1_r8(r + 8), c.mode_after);
    EXPECT_EQ(ps1_load<i16>(r + kGroupLifeBefore), 32);
    EXPECT_EQ(kit_take_sounds(), c.sounds);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, c.sounds.empty() ? 0x4210 : 0x7FFF);
    // The fall's ring: a generic effect at its position.
    EXPECT_EQ(effects_but_drops().size(), c.mode_after == 2 ? 1u : 0u);
  }
}

TEST_F(LakeGroupTest, TheStunTotalOfKeptHitsKnocksItBackAndDrainsEachFrame) {
  const Ps1Address r = creature(-2000, kBankY, 0);
  ps1_w16(r + kGroupFlags, flags(r) | kGroupKeepsStun);
  hit(r, 0x08000000 | 5);
  St14_lake_group_apply_hit_damage(r);
  EXPECT_EQ(ps1_load<i16>(r + kGroupStun), 5);
  EXPECT_EQ(flags(r) & kGroupKnocked, 0);
  hit(r, 0x08000000 | 3);
  St14_lake_group_apply_hit_damage(r);
  EXPECT_EQ(ps1_load<i16>(r + kGroupStun), 0);  // 8 reached: knocked back, the total cleared
  EXPECT_EQ(flags(r) & (kGroupKnocked | kGroupEnded), kGroupKnocked | kGroupEnded);
  // Without the keep flag a hit leaves no total; one the act step drains.
  ps1_w16(r + kGroupFlags, flags(r) & ~(kGroupKeepsStun | kGroupKnocked | kGroupEnded));
  hit(r, 0x08000000 | 5);
  St14_lake_group_apply_hit_damage(r);
  EXPECT_EQ(ps1_load<i16>(r + kGroupStun), 0);
  ps1_store<i16>(r + kGroupStun, 3);
  St14_step_lake_group_motion(r);
  EXPECT_EQ(ps1_load<i16>(r + kGroupStun), 2);
  EXPECT_EQ(ps1_r32(r + kGroupHit), 0u);
}

TEST_F(LakeGroupTest, TheNextStateByTheEndingStateAndThreeAttacksInARowMakeItWalk) {
  struct Case {
    u8 ending;
    u16 flags;
    i16 attacks;
    u32 dist;
    u16 rand;
    u8 next;
    u16 flags_after;  // of 0x04, 0x80, 0x100, 0x200
    i16 attacks_after;
  };
  const Case cases[] = {
      {0, kGroupInCone, 0, 0x40001, 0, 5, kGroupKeepsStun, 0},
      {0, kGroupInCone, 2, 0x40000, 12, 6, kGroupKeepsStun, 2},
      {0, kGroupInCone, 2, 0x40000, 13, 5, kGroupKeepsStun, 2},
      {0, kGroupInCone | kGroupKeepsStun, 3, 0, 0, 4, 0, 3},
      {0, kGroupKeepsStun, 0, 0, 0, 4, 0, 0},
      {1, 0, 0, 0, 0, 2, 0, 0},
      {2, 0, 1, 0, 0, 4, kGroupSeen, 1},
      {3, 0, 0, 0, 0, 1, 0, 0},
      {4, kGroupSeen, 2, 0x100, 0, 6, kGroupKeepsStun, 2},
      {4, kGroupSeen, 3, 0x100, 0, 3, 0, 0},
      {4, 0, 1, 0x100, 0, 3, 0, 0},
      {5, 0, 2, 0, 0, 0, 0, 3},
      {6, 0, 0, 0, 0, 0, 0, 1},
      {7, 0, 1, 0, 0, 0, 0, 1},
      {6, kGroupKnocked, 1, 0, 0, 7, 0, 1},
  };
  const Ps1Address r = creature(-2000, kBankY, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.ending) << " flags " << c.flags << " attacks " << c.attacks);
    ps1_w8(r + 9, c.ending);
    ps1_w16(r + kGroupFlags, c.flags);
    ps1_store<i16>(r + kGroupAttacks, c.attacks);
    ps1_w32(r + 0x80, c.dist);
    ps1_w16(r + kGroupRand, c.rand);
    St14_select_group_motion_state(r);
    EXPECT_EQ(ps1_r8(r + 9), c.next);
    EXPECT_EQ(flags(r) & (kGroupKeepsStun | kGroupSeen | kGroupInCone | kGroupKnocked), c.flags_after);
    EXPECT_EQ(ps1_load<i16>(r + kGroupAttacks), c.attacks_after);
  }
}

TEST_F(LakeGroupTest, CrossingAShoreLineRaisesItsSplash) {
  struct Case {
    i32 from, to;
    std::vector<u32> splash;
  };
  const Case cases[] = {
      {-1300, -200, {3}}, {-1300, -257, {0}},  {-1300, -1281, {}}, {-1000, -256, {3}}, {-1000, -257, {}},
      {-500, -768, {1}},  {-500, -200, {3}},   {-200, -100, {}},   {256, -768, {1}},   {300, -768, {2}},
      {300, 256, {2}},    {300, 257, {}},      {-767, -767, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    Pool_reset_actor_pools(0);
    const Ps1Address r = creature(c.to, kWaterY, 40);
    ps1_store<i16>(r + 0x2C, c_s16(c.from));
    kit_take_sounds();
    St14_step_lake_group_motion(r);
    EXPECT_EQ(splashes(), c.splash);
    if (!c.splash.empty()) {
      const Ps1Address e = kEffectBank0.first;
      EXPECT_EQ(ps1_load<i16>(e + 0x38), (c.splash[0] & 2) ? 0 : -1024);
      EXPECT_EQ(ps1_load<i16>(e + 0x3A), kWaterY - 128);
      EXPECT_EQ(ps1_load<i16>(e + 0x3C), 40);
      EXPECT_EQ(kit_take_sounds(), std::vector<i32>{(c.splash[0] & 1) ? kSoundSplashOdd : kSoundSplashEven});
    }
  }
}

TEST_F(LakeGroupTest, BeatenInTheWaterItSinksLeavesFourEffectsAndItsPickupsAndGoes) {
  const Ps1Address r = creature(-500, -40, 0);
  hit(r, 0x08000000 | 40);
  St14_lake_group_apply_hit_damage(r);
  ASSERT_EQ(ps1_r8(r + 8), 2);
  states({});
  int frames = 0;
  while ((ps1_r8(r) & 1) && frames < 60) {
    kit_object_frame();
    ++frames;
  }
  EXPECT_FALSE(ps1_r8(r) & 1);
  EXPECT_GT(frames, 3);
  EXPECT_EQ(drop_count(), 1u);  // row 0: one crystal
  // The hit's ring, then one at each of four joints.
  u32 bursts = 0;
  for (const std::string& e : effects_but_drops()) bursts += e.rfind("128/", 0) == 0;
  EXPECT_EQ(bursts, 5u);
}

// The walk: along the bank away from the water to its far edge and back to
// the run-up point (or straight there when it is already beyond it), then the
// jump that sets it down in the channel's middle; the turns take 30 frames
// the shorter way.
TEST_F(LakeGroupTest, TheWalkRunsOutAlongTheBankBackToItsRunUpAndJumpsIntoTheChannel) {
  struct Case {
    i32 x;
    i16 yaw;       // at the start
    i16 facing;    // after the first turn
    i32 halfway;   // the yaw 15 frames into that turn
    bool to_edge;  // walked out past the bank's far edge first
  };
  const Case cases[] = {
      {-1500, 0, 1024, 512, true},   {-3000, 3500, 1024, (3500 + 810) & 0xFFF, true},
      {600, 2048, 3072, 2560, true}, {2000, 3072, 1024, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    SetUp();
    const u32 idle = game_fn_addr(St14_reset_lake_group_animation);
    states({idle, idle, idle, game_fn_addr(St14_step_walk_and_turn)});
    const Ps1Address r = creature(c.x, kBankY, 0);
    ps1_w16(r + 8, 0x0301);  // act, state 3
    ps1_store<i16>(r + 0x56, c.yaw);
    ps1_w16(r + kGroupFlags, kGroupClipRuns);
    i32 far_x = c.x, landed_x = 0, frames = 0;
    bool landed = false;
    for (; frames < 2000 && ps1_r8(r + 9) == 3; ++frames) {
      kit_object_frame();
      const i32 x = ps1_load<i16>(r + 0x14), y = ps1_load<i16>(r + 0x16);
      if (frames == 15) EXPECT_EQ(ps1_load<i16>(r + 0x56), c.halfway);
      if (frames == 30) EXPECT_EQ(ps1_load<i16>(r + 0x56), c.facing);
      if (!landed && y == kWaterY) {
        landed = true;
        landed_x = x;
        EXPECT_EQ(ps1_r32(r + 0x20), static_cast<u32>(kWaterY) << 16);
      }
      if (!landed) {
        if (ps1_r8(r + kRecSubStep) < 7) EXPECT_EQ(y, kBankY) << "held on the bank";
        far_x = x < kChannelMiddle ? std::min(far_x, x) : std::max(far_x, x);
      }
    }
    EXPECT_EQ(ps1_r8(r + 9), 1) << "ended: the next state";
    const bool out = c.x < kChannelMiddle ? far_x < std::min(c.x, kWestEdge) : far_x > std::max(c.x, kEastEdge);
    EXPECT_EQ(out, c.to_edge);
    EXPECT_TRUE(landed);
    EXPECT_EQ(landed_x, kChannelMiddle);
    EXPECT_EQ(ps1_load<i16>(r + 0x44), 0) << "slid to a stop";
    EXPECT_EQ(ps1_r8(r + 0xAC), 0) << "clip 0";
  }
}

TEST_F(LakeGroupTest, TheWaveAttackLaunchesThreeWavesAtItsTimerMarks) {
  states({game_fn_addr(St14_step_timed_clip_05_to_07)});
  const Ps1Address r = creature(-2000, kBankY, 0);
  ps1_w16(r + 8, 0x0001);  // act, state 0
  ps1_w16(r + kGroupFlags, kGroupClipRuns);
  kit_take_sounds();
  std::vector<u32> waves_at;
  for (int f = 1; f <= 80 && !(flags(r) & kGroupEnded); ++f) {
    const u32 before = live60(kWaveKind);
    kit_object_frame();
    if (live60(kWaveKind) != before) waves_at.push_back(static_cast<u32>(ps1_load<i16>(r + kGroupTimer)));
    if (ps1_r8(r + 9) != 0) break;
  }
  EXPECT_EQ(waves_at, (std::vector<u32>{48, 32, 16}));
  u32 sounds = 0;
  for (i32 s : kit_take_sounds()) sounds += s == kSoundWave;
  EXPECT_EQ(sounds, 3u);
}

}  // namespace
