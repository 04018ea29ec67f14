// The lake ruin's zone hints over two visits (the flag-backed zones shown
// once a game, the others once a visit), the watcher's pause while window 0
// is open, its bypass and its end, and the examinable object that answers
// once.
#include <algorithm>
#include <cstring>

#include "game/core/core.h"
#include "tests/game/stages/st14/lake_ruin_fixture.h"

namespace {

using namespace st14;

class LakeZones : public LakeRuinTest {
 protected:
  static constexpr u8 kWatcherKind = 0x0B;
  static constexpr Ps1Address kKindC0 = 0x801C2300;
  // Cells of the zones: 0 (-1, -12), 2 (0, -12), 3 (1, -12) in area 2 only,
  // 4 (-2, -12) in area 3, 6 (0, -11); zone 1 has no box of its own, zone 5's
  // covers the whole area.
  static constexpr i32 kZoneAt[7][2] = {{-300, -5900}, {0, 0}, {300, -5900}, {700, -5900},
                                        {-700, -5900}, {0, 0}, {300, -5400}};
  static constexpr i32 kOutside[2] = {-900, -4800};

  void SetUp() override {
    LakeRuinTest::SetUp();
    using namespace st14;
    ps1_w32(kScratchKindTableC0, kKindC0);
    ps1_w32(kKindC0 + 4 * kWatcherKind, game_fn_addr(St14_dispatch_lake_message));
    kit_words(0x801161F4, {game_fn_addr(St14_init_zone_mask_from_flags), game_fn_addr(St14_dispatch_lake_message_phase),
                           game_fn_addr(St14_defer_record_24_free_2DAC)});
    kit_words(0x80116200, {game_fn_addr(Stg_select_lake_area_message), game_fn_addr(St14_step_cell_message)});
    kit_words(0x80116208, {game_fn_addr(St14_test_message_cell), game_fn_addr(Stg_check_lake_message_bypass),
                           game_fn_addr(St14_test_message_cell_set_flag_6E),
                           game_fn_addr(St14_test_message_cell_set_flag_5D),
                           game_fn_addr(St14_test_message_cell_flag_521_clear),
                           game_fn_addr(Stg_test_flag529_scene_zero),
                           game_fn_addr(St14_test_message_cell_set_flag_5E)});
    const std::vector<u8> rows = {0xFF, 0xF4, 1, 1, 0xFF,  0x40, 0x40, 0, 0, 0xFF,  0x00, 0xF4, 1, 1, 0xFF,
                                  0x01, 0xF4, 1, 1, 2,     0xFE, 0xF4, 1, 1, 3,     0xC0, 0xC0, 128, 128, 0xFF,
                                  0x00, 0xF5, 1, 1, 0xFF};
    kit_bytes(0x80116224, rows.data(), rows.size());
    kit_bytes(0x80116248, std::vector<u8>{50, 51, 52, 53, 54, 55, 56}.data(), 7);
    ps1_w8(kAreaWorkAddr + 4, 255);  // the arena row done: only the watcher runs
    stand(kOutside[0], kOutside[1]);
  }
  // A new visit: the stage entry clears the trigger word; a fresh watcher.
  static Ps1Address visit() {
    ps1_w32(0x800C1C84, 0);
    std::memset(ps1_to_host(kPoolC0.first), 0, kPoolC0.slots * kPoolC0.size);
    ps1_w32(kPoolC0.occupancy, 0);
    return kit_place(kPoolC0, 0, 1, kWatcherKind);
  }
  static void stand(i32 x, i32 z) { player_at(x, -1, z, 0); }
  static void in_zone(u32 z) { stand(kZoneAt[z][0], kZoneAt[z][1]); }
  static u16 mask() { return ps1_r16(0x800C1C84); }
  // Walks through the zones in order, 12 frames in each; the messages shown.
  static std::vector<i32> walk(KitScenePlay& kit, const std::vector<u32>& zones) {
    const std::size_t from = kit.messages.size();
    for (u32 z : zones) {
      in_zone(z);
      kit.play(12);
      stand(kOutside[0], kOutside[1]);
      kit.play(4);
    }
    return std::vector<i32>(kit.messages.begin() + static_cast<long>(from), kit.messages.end());
  }
};

TEST_F(LakeZones, FlagBackedHintsShowOnceAGameAndTheOthersOnceAVisit) {
  KitScenePlay kit = play();
  visit();
  kit.play(4);
  EXPECT_TRUE(kit.messages.empty());
  // Visit 1: zones 0, 2 and 3 (again 0 and 2); 4 lies in another area; 6
  // waits for story flag 65.
  EXPECT_EQ(walk(kit, {0, 0, 2, 3, 4, 6, 2}), (std::vector<i32>{50, 52, 53}));
  EXPECT_EQ(Sce_flag_test(110), 1);
  EXPECT_EQ(Sce_flag_test(93), 1);
  EXPECT_EQ(mask(), 0x0D);
  // Scene 37's flag shows zone 5 wherever the player stands, once no scene runs.
  func_8001DA8C(1321);
  kit.play(6);
  EXPECT_EQ(kit.messages.back(), 55);

  // Visit 2: the word is cleared; the flag-backed zones 2 and 3 stay shown,
  // zones 0 and 5 show again; 6 shows now that the arena was entered.
  func_8001DA8C(65);
  visit();
  kit.play(2);
  EXPECT_EQ(mask(), 0x5C);
  EXPECT_EQ(walk(kit, {2, 3, 0}), (std::vector<i32>{55, 50}));
  // Flag 65 marks zone 6 shown, yet its test still runs: flag 94.
  EXPECT_EQ(walk(kit, {6}), (std::vector<i32>{}));
  EXPECT_EQ(Sce_flag_test(94), 1);

  // With flag 94 the watcher marks everything shown and frees itself.
  func_8001DA8C(94);
  const Ps1Address w = visit();
  kit.play(2);
  EXPECT_EQ(mask(), 111);
  EXPECT_EQ(ps1_r8(w) & 1, 0);
}

TEST_F(LakeZones, ZoneSixSetsFlag94AndZonesThreeAndSixHoldThePlayersInputWhileTheirHintShows) {
  func_8001DA8C(1329);  // zones 0 and 1 already shown
  KitScenePlay kit = play();
  kit.message_frames = 4;
  visit();
  kit.field("input held", [] { return (ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40) != 0; });
  EXPECT_EQ(walk(kit, {0, 3}), (std::vector<i32>{53}));
  EXPECT_EQ(kit.history("input held"), (std::vector<i64>{0, 1, 0}));
  func_8001DA8C(65);
  EXPECT_EQ(walk(kit, {6}), (std::vector<i32>{56}));
  EXPECT_EQ(Sce_flag_test(94), 1);
  EXPECT_EQ(kit.history("input held"), (std::vector<i64>{0, 1, 0, 1, 0}));
}

TEST_F(LakeZones, TheBypassShowsItsHintAnywhereAndWindowZeroOpenPausesTheWatcher) {
  KitScenePlay kit = play();
  visit();
  kit.play(2);
  func_8001DA8C(1330);  // set during the visit: zone 1's hint comes at once
  kit.play(6);
  EXPECT_EQ(kit.messages, (std::vector<i32>{51}));
  EXPECT_EQ(mask() & 2, 2);

  kit.message_frames = 0;  // window 0 stays open
  func_80053A08(0, 9);
  in_zone(2);
  kit.play(10);
  EXPECT_EQ(kit.messages, (std::vector<i32>{51, 9}));
  Moji_stop_slot(0);
  kit.message_frames = 2;
  kit.play(4);
  EXPECT_EQ(kit.messages, (std::vector<i32>{51, 9, 52}));
}

TEST_F(LakeZones, TheExaminableObjectAnswersOnceWithMessage10) {
  KitScenePlay kit = play();
  Scene_spawn_record(0x80115074);
  kit.play(2);
  const Ps1Address object = kPool60.first;
  ASSERT_EQ(ps1_r8(object + 8), 1);
  EXPECT_EQ(ps1_r32(object + 0x10), 0x80115EB4u);
  EXPECT_EQ(ps1_r32(object + 0xB4), 0x808080u);
  EXPECT_EQ(ps1_rec<GteMatrix>(object + 0x8C).m[1][1], 512);
  for (int look = 0; look < 2; ++look) {
    SCOPED_TRACE(look);
    ps1_w32(kPlayerRecordAddr + 0x184, object);
    const u32 played = kit.play_until([&] { return ps1_r8(object + 8) == 1 && ps1_r32(kPlayerRecordAddr + 0x184) == 0; }, 60);
    if (look == 0) {
      ASSERT_LE(played, 60u);
      EXPECT_EQ(kit.messages, (std::vector<i32>{10}));
      EXPECT_EQ(Sce_flag_test(1589), 1);
      EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), 0x30);
      EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 2, 2);
    } else {
      EXPECT_EQ(played, 61u);  // the word stays: nothing answers
      EXPECT_EQ(kit.messages, (std::vector<i32>{10}));
    }
  }
}

}  // namespace
