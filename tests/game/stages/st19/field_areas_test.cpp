// The boss field's area steps, scene actors and scene-keyed effects, run on
// stage 0x19's overlay with its tables laid out as the disc lays them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st19/boss_fixture.h"

namespace {

using namespace st19;

class BossField : public BossTest {
 protected:
  static constexpr Ps1Address kSteps = 0x800989F8;  // the area handler block
  static constexpr Ps1Address kSpawnRows = 0x80119800;
  void SetUp() override {
    BossTest::SetUp();
    // Spawn list n puts one class-0x20 record of kind 0x50 + n into slot n.
    kit_idle_class20_kinds(kScratchKindTable20, kKindRows + 0x800);
    for (u32 n = 0; n < 9; ++n) {
      ps1_rec<SpawnListPair>(kFieldSpawnLists[n]) = {1, kSpawnRows + 20 * n};
      auto& r = ps1_rec<SceneSpawnRecord>(kSpawnRows + 20 * n);
      r = {};
      r.slot = c_u8(static_cast<i32>(n));
      r.kind = c_u8(static_cast<i32>(0x50 + n));
      r.pool_class = 0x20;
      r.x = 100;
      r.y = -1;
      r.z = 100;
    }
    ps1_w32(kSteps + 4, 0);
    fade_kit::lay_tables();
  }
  static u8 step() { return ps1_r8(kSteps + 4); }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  static std::vector<u32> spawned_kinds() {
    std::vector<u32> out;
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) >= 0x50) out.push_back(ps1_r8(r + 2) - 0x50);
    }
    return out;
  }
  static void set_cue(u8 c) { ps1_w8(kFieldSceneCue, c); }
};

TEST_F(BossField, FightEndStepFinishesAtOnceWhenTheBossIsDown) {
  func_8001DA8C(kStoryFlagBossSeen);
  func_8001DA8C(kStoryFlagBossDown);
  St19_step_flag_34_transition_42(kSteps);
  EXPECT_EQ(step(), 255);
  for (int i = 0; i < 5; ++i) St19_step_flag_34_transition_42(kSteps);
  EXPECT_EQ(scene().active, 0) << "no scene";
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40, 0);
}

TEST_F(BossField, FightEndStepWaitsForTheBossThenStartsScene66) {
  St19_step_flag_34_transition_42(kSteps);
  EXPECT_EQ(step(), 0) << "flag 52 not yet set";
  func_8001DA8C(kStoryFlagBossSeen);
  St19_step_flag_34_transition_42(kSteps);
  EXPECT_EQ(step(), 1);
  St19_step_flag_34_transition_42(kSteps);
  EXPECT_EQ(step(), 1) << "waits for flag 82";
  func_8001DA8C(kStoryFlagBossDown);
  St19_step_flag_34_transition_42(kSteps);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40, 0x40);
  St19_step_flag_34_transition_42(kSteps);
  EXPECT_EQ(step(), 3);
  ps1_w16(kFieldFadeLevel, 5);
  St19_step_flag_34_transition_42(kSteps);
  EXPECT_EQ(step(), 3) << "a fade runs";
  ps1_w16(kFieldFadeLevel, 0);
  ps1_w8(kFieldMixFadeByte, 0);
  St19_step_flag_34_transition_42(kSteps);
  EXPECT_EQ(scene().active, 1);
  EXPECT_EQ(scene().scene_id, 66);
  St19_step_flag_34_transition_42(kSteps);
  EXPECT_EQ(step(), 255);
}

TEST_F(BossField, OpeningStepsStartScene65ByFlag52) {
  St19_set_flag_34_transition_41(kSteps);
  EXPECT_NE(Sce_flag_test(kStoryFlagBossSeen), 0);
  EXPECT_EQ(scene().scene_id, 65);
  EXPECT_EQ(step(), 1);
  // Seen already: the setting step does nothing, the other one starts it.
  scene() = {};
  ps1_w32(kSteps + 4, 0);
  St19_set_flag_34_transition_41(kSteps);
  EXPECT_EQ(scene().active, 0);
  St19_step_flag_34_transition_41(kSteps);
  EXPECT_EQ(scene().scene_id, 65);
  // After the fight: flag 82, input held, mix fade and fade, then scene 66.
  scene() = {};
  ps1_w32(kSteps + 4, 0);
  St19_step_flag_52_transition_42(kSteps);
  EXPECT_EQ(step(), 0);
  func_8001DA8C(kStoryFlagBossDown);
  St19_step_flag_52_transition_42(kSteps);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40, 0x40);
  St19_step_flag_52_transition_42(kSteps);
  St19_step_flag_52_transition_42(kSteps);
  EXPECT_EQ(step(), 2) << "the fade runs";
  ps1_w16(kFieldFadeLevel, 0);
  St19_step_flag_52_transition_42(kSteps);
  EXPECT_EQ(scene().scene_id, 66);
  EXPECT_EQ(step(), 3);
}

TEST_F(BossField, SpawnOnceStepsSpawnTheirListOnce) {
  struct Case {
    StgRoutine* routine;
    u32 list;
  };
  for (const Case& c : std::vector<Case>{{St19_spawn_list_set_FF_6BC0_2, 4}, {St19_spawn_list_set_FF_6BC0_3, 0},
                                         {St19_spawn_list_set_FF_6BD0_2, 5}, {St19_spawn_list_set_FF_6BD0_3, 1},
                                         {St19_spawn_list_set_FF_6BE0_2, 6}, {St19_spawn_list_set_FF_6C00_2, 8},
                                         {St19_spawn_list_set_FF_6C00_3, 3}}) {
    SetUp();
    c.routine(kSteps);
    c.routine(kSteps);
    EXPECT_EQ(spawned_kinds(), std::vector<u32>{c.list});
    EXPECT_EQ(step(), 0xFF);
  }
  for (const auto& [down, list] : std::vector<std::pair<bool, u32>>{{false, 6}, {true, 7}}) {
    SetUp();
    if (down) func_8001DA8C(kStoryFlagBossDown);
    St19_spawn_scene_actors_by_flag_52(kSteps);
    EXPECT_EQ(spawned_kinds(), std::vector<u32>{list});
  }
}

TEST_F(BossField, SceneActorHoldsItsPoseUntilItsCue) {
  const Ps1Address r = Pool_take_class20_actor();
  ps1_w8(r, 1);
  ps1_w8(r + 2, kTurretKind);
  St19_init_kind_40_scene_actor(r);
  EXPECT_EQ(ps1_r8(r + 0x0D), 1);
  EXPECT_EQ(ps1_r8(r + 0x0A), 1);
  EXPECT_EQ(h(r + 0x56), 1024);
  St19_init_kind_40_scene_actor(r);
  EXPECT_EQ(ps1_r8(r + 0x0D), 1) << "only once";
  set_cue(5);
  St19_init_kind_40_scene_actor(r);
  EXPECT_EQ(ps1_r8(r + 9), 4);
  EXPECT_EQ(ps1_r8(r + 0x0A), 0);
  // A pose step at its height, once.
  St19_pose_kind_40_actor_at_y_minus_82(r);
  EXPECT_EQ(h(r + 0x16), -130);
  set_h(r + 0x16, 5);
  St19_pose_kind_40_actor_at_y_minus_82(r);
  EXPECT_EQ(h(r + 0x16), 5);
  // The clip-9 step lets the pose go five frames into the cue.
  ps1_w8(r + 0x0A, 0);
  ps1_w8(r + 0x0D, 0);
  ps1_w32(kFieldSceneCueFrames, 4);
  St19_start_anim_9_once_a(r);
  EXPECT_EQ(ps1_r8(r + 0x0D), 1);
  ps1_w32(kFieldSceneCueFrames, 5);
  St19_start_anim_9_once_a(r);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
  // Placed once; released 45 frames into the cue.
  ps1_w8(r + 0x0A, 0);
  ps1_w8(r + 0x0D, 1);
  St19_place_kind_40_actor_and_clear_f0D_at_count_2D(r);
  EXPECT_EQ(h(r + 0x14), -1700);
  EXPECT_EQ(h(r + 0x16), -20);
  EXPECT_EQ(h(r + 0x18), -2550);
  EXPECT_EQ(ps1_r8(r + 0x0D), 1);
  ps1_w32(kFieldSceneCueFrames, 45);
  St19_place_kind_40_actor_and_clear_f0D_at_count_2D(r);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
}

TEST_F(BossField, TimedSparksDrawBetweenTheirKeysAndAReversedPairStays) {
  kit_bytes(kFieldSparkKeys, "\x03\x06\x06\x02", 4);  // spark 0: 3..6, spark 1: 6..2
  for (u32 idx : {0u, 1u}) {
    const Ps1Address s = effect(1, 0, 0, 0, 0, 0);
    ps1_w8(s + 0x0C, c_u8(static_cast<i32>(idx)));
    ps1_w16(kFieldSparkPositions + 6 * idx, c_u16(100 * static_cast<i32>(idx) + 300));
    St19_init_spark_phase_table(s);
    EXPECT_EQ(h(s + 0x1C), 100 * static_cast<i32>(idx) + 300);
    EXPECT_EQ(ps1_r8(s + 0x28 + 2 * 15), 120);
    bool freed = false;
    for (u8 c = 0; c < 10 && !freed; ++c) {
      set_cue(c);
      take_queued_prims();
      if (ps1_r8(s + 8) == 1)
        St19_sparks_wait_scene_byte(s);
      else
        St19_step_timed_sparks(s);
      freed = ps1_r8(s) == 0;  // the slot itself returns at the frame's end
      if (idx == 0 && c == 4) EXPECT_EQ(take_queued_prims().size(), 16u) << "drawing";
    }
    EXPECT_EQ(freed, idx == 0) << idx;
  }
}

TEST_F(BossField, TableModelShowsFromItsStartKeyAndGoesAtItsEndKey) {
  kit_bytes(kFieldTableModelKeys + 2, "\x02\x04", 2);  // model 1: cues 2..4
  const Ps1Address row = kFieldTableModelRows + 16;
  kit_words(row, {static_cast<u32>(c_u16(-300)) | 40u << 16, 700 | 0x1000u << 16, 0, 0x00010000});
  model_row(22, 1);
  const Ps1Address s = effect(1, 0, 0, 0, 0, 0);
  ps1_w8(s + 0x0C, 1);
  St19_init_table_model(s);
  EXPECT_EQ(ps1_r8(s + 2), 27);
  EXPECT_EQ(h(s + 0x38), -300);
  EXPECT_EQ(h(s + 0x3C), 700);
  EXPECT_EQ(ps1_r32(s + 0x40), 0x808080u);
  EXPECT_EQ(h(s + 0x18), 0x1000) << "the identity turn at scale 1";
  std::vector<std::pair<u8, u8>> modes;
  for (u8 c = 0; c < 6 && ps1_r8(s) != 0; ++c) {
    set_cue(c);
    if (ps1_r8(s + 8) == 1)
      St19_table_model_wait_scene_key_then_step_2(s);
    else
      St19_table_model_release_at_scene_key(s);
    modes.push_back({c, ps1_r8(s) == 0 ? u8{0} : ps1_r8(s + 8)});
  }
  EXPECT_EQ(modes, (std::vector<std::pair<u8, u8>>{{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 0}}));
}

TEST_F(BossField, Kind3EmitterSpawnsEveryEighthFrameAndParticlesFade) {
  // Row 0 + 2 x subtype 1 = row 2: at (500, -20, 600), size 16, drift +2 x, rise 3, grow 1.
  const Ps1Address row = kFieldKind3Rows + 32;
  kit_words(row, {500 | (static_cast<u32>(c_u16(-20)) << 16), 600});
  kit_bytes(row + 8, "\x10\x02\x03\x00\x01\x00\x00\x00", 8);
  const Ps1Address e = effect(1, 3, 1, 0, 0, 0);
  ps1_w8(e + 0x0F, 1);
  std::vector<Ps1Address> made;
  for (int f = 0; f < 17; ++f) {
    const u32 b0 = ps1_r32(kEffectBank0.occupancy), b1 = ps1_r32(kEffectBank1.occupancy);
    St19_emit_kind_03_particles(e);
    if (ps1_r32(kEffectBank0.occupancy) != b0 || ps1_r32(kEffectBank1.occupancy) != b1) made.push_back(f);
  }
  EXPECT_EQ(made, (std::vector<Ps1Address>{0, 8, 16}));
  // The newest particle: its life counts down, it rises and is freed at 0.
  Ps1Address p = 0;
  for (u32 i = 0; i < 32; ++i) {
    const Ps1Address s = kEffectBank0.first + kEffectBank0.size * i;
    if (s != e && ps1_r8(s) == 3 && ps1_r8(s + 0x0D) == 1) p = s;
  }
  ASSERT_NE(p, 0u);
  EXPECT_EQ(h(p + 0x1E), -20);
  EXPECT_LE(h(p + 0x1C), 500);
  EXPECT_GT(h(p + 0x1C), 500 - 128);
  EXPECT_EQ(h(p + 0x24), 16);
  const i32 y0 = h(p + 0x1E);
  for (int i = 0; i < 64; ++i) St19_step_kind_03_particle_motion_and_fade(p);
  EXPECT_EQ(h(p + 0x1E), y0 - 64 * 3);
  EXPECT_EQ(h(p + 0x24), 16 + 64);
  EXPECT_EQ(ps1_r32(p + 0x18), 0x2E808080u - 64 * 0x010101u);
  EXPECT_NE(ps1_r8(p), 0);
  St19_step_kind_03_particle_motion_and_fade(p);
  EXPECT_EQ(ps1_r8(p), 0) << "freed at the end of its life";
}

}  // namespace
