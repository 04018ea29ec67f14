// The lake ruin's area rows and its two scenes played through the
// scene-playback kit: the door scene that flag 1968 keeps starting, the arena
// row from its spawn to the opened locks, scene 37 to flag 1321 (played and
// skipped) and scene 40 to the boss it creates, also from a full pool.
#include <algorithm>

#include "game/core/core.h"
#include "tests/game/stages/st14/lake_ruin_fixture.h"

namespace {

using namespace st14;

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
bool has(const std::vector<i32>& v, i32 s) { return std::find(v.begin(), v.end(), s) != v.end(); }
bool locked(u32 r) { return Sce_flag_test(2016 + r) != 0 && Sce_flag_test(1984 + r) != 0; }
bool unlocked(u32 r) { return Sce_flag_test(2016 + r) == 0 && Sce_flag_test(1984 + r) == 0; }
u32 live40() {
  u32 n = 0;
  for (u32 s = 0; s < kPool40.slots; ++s) n += ps1_r8(kPool40.first + kPool40.size * s) & 1;
  return n;
}

TEST_F(LakeRuinTest, WithFlag1968EachRowStartsScene0FirstAndTheArenaRowDoesNothingElse) {
  struct Case {
    const char* what;
    i32 (*row)(Ps1Address);
    u8 step;
    bool starts;
    u8 step_after;
  };
  for (const Case& c : {Case{"entry 0, first frame", St14_step_entry_0_flag_7B0_transition, 0, false, 1},
                        Case{"entry 0", St14_step_entry_0_flag_7B0_transition, 1, true, 1},
                        Case{"entry 3", St14_step_entry_3_flag_7B0_transition, 1, true, 1},
                        Case{"arena, spawn step", St14_step_scenes_25_and_28, 0, true, 0},
                        Case{"arena, waiting for flag 39", St14_step_scenes_25_and_28, 1, true, 1},
                        Case{"arena, at the entrance", St14_step_scenes_25_and_28, 2, true, 2},
                        Case{"arena, fight", St14_step_scenes_25_and_28, 3, true, 3}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    func_8001DA8C(1968);
    func_8001DA8C(39);
    func_8001DA8C(80);
    player_at(kEntrance[0], kEntrance[1], kEntrance[2], 0);
    ps1_w8(0x800C1CA4, 7);
    ps1_w8(kAreaWorkAddr + 4, c.step);
    for (int f = 0; f < 3; ++f) {
      ps1_w8(kSceneWorkAddr, 0);
      c.row(kAreaWorkAddr);
      if (c.step == 0 && c.row != St14_step_scenes_25_and_28 && f == 0) {
        EXPECT_FALSE(scene_active());
        EXPECT_EQ(ps1_r8(0x800C1CA4), 0);
        continue;
      }
      EXPECT_TRUE(scene_active()) << f;
      EXPECT_EQ(ps1_rec<SceneWork>(kSceneWorkAddr).scene_id, 0);
    }
    EXPECT_EQ(area_step(), c.step_after == 0 && c.step == 0 && c.row != St14_step_scenes_25_and_28 ? 1 : c.step_after);
    EXPECT_EQ(live40() + (ps1_r8(kPool60.first) & 1), 0u);
    EXPECT_EQ(Sce_flag_test(65), 0);
  }
  // Without the flag the entry rows wait.
  SetUp();
  ps1_w8(kAreaWorkAddr + 4, 1);
  St14_step_entry_3_flag_7B0_transition(kAreaWorkAddr);
  EXPECT_FALSE(scene_active());
}

TEST_F(LakeRuinTest, EnteredAgainAfterTheBossWasBeatenTheArenaSpawnsNothingAndStartsNoScene) {
  func_8001DA8C(80);
  func_8001DA8C(39);
  player_at(kEntrance[0], kEntrance[1], kEntrance[2], 0);
  KitScenePlay kit = play();
  kit.play(10);
  EXPECT_EQ(area_step(), 255);
  EXPECT_FALSE(scene_active());
  EXPECT_TRUE(kit.messages.empty());
  for (u32 s = 0; s < kPool60.slots; ++s) EXPECT_EQ(ps1_r8(kPool60.first + kPool60.size * s) & 1, 0);
  EXPECT_EQ(live40(), 0u);
}

TEST_F(LakeRuinTest, Scene37PlaysItsStreamAndCuesToItsEndAndSetsFlag1321) {
  KitScenePlay kit = play();
  kit.byte_field("area", kAreaWorkAddr + 4);
  kit.byte_field("step", kSceneWorkAddr + 4);
  kit.byte_field("sub", kSceneWorkAddr + 5);
  kit.byte_field("player", kPlayerRecordAddr);
  kit.flag_field(1321);
  kit.set_flag(3, 39);
  kit.on_frame(12, [] { reading(true); });
  std::vector<std::string> trace = kit.play(6);
  ASSERT_EQ(area_step(), 2) << ::testing::PrintToString(trace);
  EXPECT_EQ(ps1_rec<SceneWork>(kSceneWorkAddr).scene_id, 37);
  // The area's record is the examinable object, set up in mode 1.
  const Ps1Address object = kPool60.first;
  EXPECT_EQ(ps1_r8(object + 2), kObjectKind);
  EXPECT_EQ(ps1_r8(object + 8), 1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 0);  // hidden and held
  ASSERT_NE(slot(0), 0u);
  ASSERT_NE(slot(1), 0u);
  EXPECT_EQ(ps1_r8(slot(0) + 2), kSceneActorKind);
  EXPECT_EQ(ps1_r8(slot(1) + 2), kSlot1Kind);
  const Ps1Address actor = slot(0);
  const u32 played = kit.play_until([] { return !scene_active(); }, 600);
  ASSERT_LE(played, 600u);
  EXPECT_EQ(Sce_flag_test(1321), 1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 3);
  EXPECT_EQ(ps1_r8(actor) & 1, 0);  // slot 0's actor freed
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(kit.mix_fades, (std::vector<i32>{16, 32}));
  EXPECT_EQ(stream_files(kit), (std::vector<u32>{31})) << ::testing::PrintToString(kit.discs);
  EXPECT_TRUE(has(kit.fades, "fade 1")) << ::testing::PrintToString(kit.fades);
  EXPECT_TRUE(has(kit.fades, "fade 10"));
  EXPECT_TRUE(has(kit.fades, "fade 2"));
  EXPECT_FALSE(has(kit.fades, "fade 8"));
  // The stream started only once the drive read: the cue script's frames.
  EXPECT_GE(played + 6, static_cast<u32>(12 + kScene37Cue0 + kScene37Cue1));
}

TEST_F(LakeRuinTest, SkippingScene37OnceSkippableEndsTheSlot1ActorAndFadesWithType8) {
  game_block().skip_any_scene = 1;
  KitScenePlay kit = play();
  kit.set_flag(1, 39);
  kit.on_frame(8, [] { reading(true); });
  kit.press_start(40);
  kit.play(39);
  ASSERT_EQ(ps1_r8(kSceneWorkAddr + 4), 1);
  const Ps1Address side = slot(1);
  ASSERT_NE(side, 0u);
  kit.play(1);
  EXPECT_EQ(ps1_r8(side) & 1, 0);  // mode 2: it freed itself
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 2);
  EXPECT_TRUE(has(kit.fades, "fade 8")) << ::testing::PrintToString(kit.fades);
  kit.play_until([] { return !scene_active(); }, 60);
  EXPECT_EQ(Sce_flag_test(1321), 1);
  EXPECT_FALSE(has(kit.fades, "fade 10"));
}

TEST_F(LakeRuinTest, Scene40MovesItsActorByCueAndEndsByCreatingTheBossWhoseDefeatOpensTheArena) {
  func_8001DA8C(39);
  ps1_w8(kAreaWorkAddr + 4, 2);
  player_at(kEntrance[0], kEntrance[1], kEntrance[2], 0);
  KitScenePlay kit = play();
  kit.byte_field("sub", kSceneWorkAddr + 5);
  kit.field("y", [] { return slot(0) ? ps1_load<i16>(slot(0) + 0x16) : 0; });
  kit.field("z", [] { return slot(0) ? ps1_load<i16>(slot(0) + 0x18) : 0; });
  kit.field("state", [] { return slot(0) ? ps1_r8(slot(0) + 9) : -1; });
  kit.on_frame(6, [] { reading(true); });
  kit.play(1);
  EXPECT_EQ(Sce_flag_test(65), 1);
  EXPECT_EQ(ps1_rec<SceneWork>(kSceneWorkAddr).scene_id, 40);
  EXPECT_TRUE(locked(3));
  EXPECT_TRUE(locked(5));
  EXPECT_EQ(area_step(), 3);
  const u32 played = kit.play_until([] { return !scene_active(); }, 800);
  ASSERT_LE(played, 800u);
  EXPECT_EQ(stream_files(kit), (std::vector<u32>{30})) << ::testing::PrintToString(kit.discs);
  EXPECT_TRUE(has(kit.sounds, 40));
  EXPECT_EQ(kit.history("state"), (std::vector<i64>{-1, 0, 1, 2, 3, 4}));
  EXPECT_EQ(ps1_r8(slot(0)) & 1, 0);  // the scene actor freed
  // Up 6 a frame for the 100 frames from cue frame 235, down 3 a frame for
  // the 100 frames of cue 2 before state 4, then state 4's path.
  const std::vector<i64> ys = kit.history("y");
  ASSERT_GE(ys.size(), 3u);
  EXPECT_EQ(ys[1], 800);
  EXPECT_EQ(*std::min_element(ys.begin() + 1, ys.end()), 800 - 600);
  const Ps1Address boss = lake_boss();
  ASSERT_NE(boss, 0u);
  EXPECT_EQ(ps1_r8(boss + 2), kBossKind);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 3);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);

  // The fight: beaten, the boss sets flag 80 and the arena row gives message
  // 16 and opens the locks.
  kit.play(2);
  ASSERT_EQ(ps1_r8(boss + 8), 1);
  ps1_w32(boss + kBossVolumeHits, 0x02000000u | 500);
  kit.play_until([] { return Sce_flag_test(kFlagBossBeaten) != 0; }, 100);
  kit.play(2);
  EXPECT_EQ(kit.messages, (std::vector<i32>{16}));
  EXPECT_EQ(area_step(), 255);
  EXPECT_TRUE(unlocked(3));
  EXPECT_TRUE(unlocked(5));
  EXPECT_EQ(lake_boss(), 0u);
}

TEST_F(LakeRuinTest, WithTheClass40PoolFullTheBossComesOnTheFirstArenaFrameAfterTheScene) {
  // Three records hold the other slots; the scene actor takes the last one.
  ps1_w32(kKind40 + 4 * 0x31, kKind40 + 0x88);
  ps1_w32(kKind40 + 0x88, kKitIdleActorRow);
  for (u32 s = 1; s < kPool40.slots; ++s) kit_place(kPool40, s, 1, 0x31);
  func_8001DA8C(39);
  ps1_w8(kAreaWorkAddr + 4, 2);
  player_at(kEntrance[0], kEntrance[1], kEntrance[2], 0);
  KitScenePlay kit = play();
  kit.on_frame(6, [] { reading(true); });
  kit.press_start(30);  // skip to the end
  game_block().skip_any_scene = 1;
  const u32 played = kit.play_until([] { return !scene_active(); }, 800);
  ASSERT_LE(played, 800u);
  EXPECT_EQ(lake_boss(), 0u);  // the take met the full pool
  kit.play(1);
  const Ps1Address boss = lake_boss();
  ASSERT_NE(boss, 0u);
  kit.play(1);
  EXPECT_EQ(ps1_r8(boss + 8), 1);
  EXPECT_EQ(area_step(), 3);
  kit.play(3);
  EXPECT_EQ(lake_boss(), boss);  // and only one
  EXPECT_EQ(live40(), 4u);
}

}  // namespace
