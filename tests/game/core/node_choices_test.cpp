// Node choices over a tile index laid out as a map pack lays it: the slots,
// their application to the tiles at stage entry and folding back, and the
// town stages' contribution levels.
#include <gtest/gtest.h>

#include <cstring>

#include "game/core/core.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/game_kit.h"

namespace {

constexpr Ps1Address kLists = 0x80180000;
constexpr Ps1Address kSlots = 0x800BD3BC;
constexpr Ps1Address kSavedBlock = 0x800BD3B8;  // one word before the slots

class NodeChoicesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stand_ins_reset();
    std::memset(ps1_to_host(kStageChoiceSlotBytes), 0xFF, 31);
    ps1_w8(kStageChoiceSlotBytes + 9, 2);
    ps1_w8(kStageChoiceSlotBytes + 5, 4);
    ps1_w8(kStageChoiceSlotBytes + 6, 5);
    game_block().stage = 9;
    Stage_choice_init(0);
  }
  // Part list i with its kind word and part record word.
  u32 part_list(u32 i, u32 kind, u32 record_word = 0x40000000) {
    const Ps1Address pl = kLists + 0x40 * i;
    kit_words(pl, {kind});
    ps1_w32(pl + 0x18, pl + 0x30);
    ps1_w32(pl + 0x30, record_word);
    return pl;
  }
  void tile(u32 n, u32 pl, u16 hp = 50) {
    tile_at(n).part_list = pl;
    tile_at(n).attribute = hp;
  }
  // Every tile from 1 to 2,047 placed, of a kind no rule names.
  void full_index() {
    const u32 pl = part_list(63, 0x00090000);
    for (u32 n = 1; n < 2048; ++n) tile(n, pl);
  }
  i32 state(i32 stage, u32 n) { return Stage_choice_get_for_stage(stage, static_cast<i32>(n)); }
};

TEST_F(NodeChoicesTest, StatesAreTwoBitsOfTheStagesSlot) {
  tile(17, part_list(0, 0x00010000), 5);
  EXPECT_EQ(Stage_choice_set(9, 17, 1), 0);
  EXPECT_EQ(ps1_r32(kSlots + 2 * 512 + 4), 0xFFFFFFF7u);  // node 17: bits 2-3 of word 1
  EXPECT_EQ(Stage_choice_get(17), 1);
  EXPECT_EQ(Stage_choice_get_packed(17), 1);
  tile_at(17).attribute = 0x3000;  // no hit points: 0 whatever the slot holds
  EXPECT_EQ(Stage_choice_get(17), 0);
  EXPECT_EQ(Stage_choice_get_packed(17), 1);
  EXPECT_EQ(Stage_choice_increment(9, 17), 1);
  EXPECT_EQ(state(9, 17), 2);
  EXPECT_EQ(Stage_choice_increment(9, 17), 1);
  EXPECT_EQ(Stage_choice_increment(9, 17), 0);  // at 3 it stays
  EXPECT_EQ(state(9, 17), 3);
  // No slot, or a negative node: -1.
  for (i32 r : {Stage_choice_get_for_stage(3, 17), Stage_choice_set(3, 17, 0), Stage_choice_increment(3, 17),
                Stage_choice_get(-1), Stage_choice_get_for_stage(9, -5)})
    EXPECT_EQ(r, -1);
  game_block().stage = 3;
  EXPECT_EQ(Stage_choice_get(17), -1);
  // Slots of other stages are apart.
  Stage_choice_set(5, 17, 0);
  EXPECT_EQ(state(9, 17), 3);
  EXPECT_EQ(ps1_r32(kSlots + 4 * 512 + 4), 0xFFFFFFF3u);
}

TEST_F(NodeChoicesTest, InitFillsOrRestoresTheSavedSlots) {
  for (u32 i = 0; i < kNodeChoiceBytes; ++i) ps1_w8(kSavedNodeChoicesAddr + i, static_cast<u8>(i * 13));
  Stage_choice_init(1);
  EXPECT_EQ(std::memcmp(ps1_to_host(kSavedNodeChoicesAddr), ps1_to_host(kSavedBlock), kNodeChoiceBytes), 0);
  Stage_choice_init(0);
  for (u32 i = 0; i < kNodeChoiceBytes; ++i) ASSERT_EQ(ps1_r8(kSavedBlock + i), 0xFF);
  // The block ends one word before the slots do: the last word of slot 6 is
  // left as it was.
  EXPECT_EQ(ps1_r32(kSlots + 7 * 512 - 4), 0u);
  ps1_w8(kStageChoiceSlotBytes + 7, 6);
  EXPECT_EQ(state(7, 2047), 0);
  EXPECT_EQ(state(7, 2031), 3);
}

TEST_F(NodeChoicesTest, NodesAndSlotsOutsideTheSlotsAreFatal) {
  EXPECT_DEATH(Stage_choice_set(9, 2048, 1), "node 2048 is outside the 2,048 nodes of a slot");
  ps1_w8(kStageChoiceSlotBytes + 9, 7);
  EXPECT_DEATH(Stage_choice_get_for_stage(9, 3), "stage 9: node choice slot 7 is above the seven slots");
}

TEST_F(NodeChoicesTest, ApplyingChoicesSetsHitPointsAndReplacementPartLists) {
  for (u32 i = 0; i < 16; ++i) {
    ps1_w32(kChoiceReplacementIds + 4 * i, 0x100 + i);
    kit_words(kStageIdTableAddr + 8 * i, {0x100 + i, 0x80190000 + 0x10 * i});
  }
  tile(1, part_list(1, 0x00020000, 0x00008000));  // entry 2
  tile(2, part_list(2, 0x00020000, 0x00004000));  // entry 1
  tile(3, part_list(3, 0x00020000));
  tile(4, part_list(4, 0x00020000));
  Stage_choice_set(9, 1, 1);
  Stage_choice_set(9, 2, 2);
  Stage_choice_set(9, 3, 0);
  const u32 kept = tile_at(4).part_list;
  Stage_idx_apply_choices();
  EXPECT_EQ(tile_at(1).attribute, 100);
  EXPECT_EQ(tile_at(1).part_list, 0x80190000u + 0x10 * 2);        // group 0 (state 1), entry 2
  EXPECT_EQ(tile_at(2).attribute, 200);
  EXPECT_EQ(tile_at(2).part_list, 0x80190000u + 0x10 * (4 + 1));  // group 1 (state 2), entry 1
  EXPECT_EQ(tile_at(3).attribute, 0);
  EXPECT_EQ(tile_at(4).attribute, 50);
  EXPECT_EQ(tile_at(4).part_list, kept);
  EXPECT_EQ(tile_at(0).part_list, 1u);  // the walk ended at tile 5: tile 0 stays marked

  // Over a whole index tile 0's word goes back to 0; in a town stage the 0x8100
  // family takes the later groups; a stage without a slot is left alone.
  full_index();
  game_block().stage = 5;
  tile(7, part_list(5, 0x81000300));
  Stage_choice_set(5, 7, 1);
  Stage_idx_apply_choices();
  EXPECT_EQ(tile_at(0).part_list, 0u);
  EXPECT_EQ(tile_at(7).part_list, 0x80190000u + 0x10 * 8);  // group 2, entry 0
  game_block().stage = 3;
  tile_at(0).part_list = 0;
  Stage_idx_apply_choices();
  EXPECT_EQ(tile_at(0).part_list, 0u);
}

TEST_F(NodeChoicesTest, SavingFoldsTheTilesIntoTheirStatesGroupByGroup) {
  Stage_choice_set(9, 1, 1);
  Stage_choice_set(9, 2, 2);
  Stage_choice_set(9, 3, 1);
  Stage_choice_set(9, 17, 0);
  tile(1, part_list(1, 0x00020000, 0x0FFFFFFF));  // a plain record: 3
  tile(2, part_list(2, 0x00020000), 0);            // broken: 0
  tile(3, part_list(3, 0x00020000));               // keeps its state
  for (u32 n = 4; n < 20; ++n) tile(n, part_list(4, 0x00020000), 0);
  Stage_idx_save_choices();
  EXPECT_EQ(state(9, 1), 3);
  EXPECT_EQ(state(9, 2), 0);
  EXPECT_EQ(state(9, 3), 1);
  EXPECT_EQ(state(9, 15), 0);
  EXPECT_EQ(state(9, 17), 0);  // the group the walk ended in was not stored
  EXPECT_EQ(state(9, 18), 3);
  EXPECT_EQ(tile_at(0).part_list, 1u);
  full_index();
  Stage_idx_save_choices();
  EXPECT_EQ(tile_at(0).part_list, 0u);
}

TEST_F(NodeChoicesTest, RecordLevelsFollowTheContributionAgainstThePrice) {
  struct Case {
    u32 contribution;
    i32 first_state;
    i32 level;
    u32 left;
    i32 flag, bonus;
  };
  const Case cases[] = {
      {0, 2, 0, 0, 1, 0},     {100, 2, 1, 100, 1, 0}, {101, 2, 2, 101, 1, 0}, {200, 2, 3, 0, 0, 1},
      {250, 1, 2, 250, 1, 0}, {7, 0, 1, 7, 1, 0},     {0, 0, 0, 0, 1, 0},
  };
  full_index();
  const u32 pl = part_list(1, 0x00330000);
  for (u32 n : {10u, 20u, 30u}) tile(n, pl);
  for (const Case& c : cases) {
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    ps1_w32(0x80020000, c.contribution);
    for (u32 n : {10u, 20u, 30u}) Stage_choice_set(9, n, n == 10 ? c.first_state : 3);
    Stage_apply_record_level(0x80020000, 200, 0x00330000, 9, 576);
    for (u32 n : {10u, 20u, 30u}) EXPECT_EQ(state(9, n), c.level) << c.contribution << " " << n;
    EXPECT_EQ(ps1_r32(0x80020000), c.left) << c.contribution;
    EXPECT_EQ(Sce_flag_test(576), c.flag) << c.contribution;
    EXPECT_EQ(Sce_flag_test(582), c.bonus) << c.contribution;
  }
  // A first tile at 3 ends it with nothing changed.
  Stage_choice_set(9, 10, 3);
  Stage_choice_set(9, 20, 1);
  ps1_w32(0x80020000, 200);
  Stage_apply_record_level(0x80020000, 200, 0x00330000, 9, 576);
  EXPECT_EQ(state(9, 20), 1);
  EXPECT_EQ(ps1_r32(0x80020000), 200u);
}

TEST_F(NodeChoicesTest, TheUnitRuleTakesWholeUnitsOnly) {
  game_block().stage = 5;
  game_block().choice_setup_stage5 = 1;
  ps1_w32(0x80089F64, 0x00440000);  // the record kind: no tiles
  ps1_w32(0x80089F68, 0x00550000);
  const u32 pl = part_list(1, 0x00550000);
  for (u32 n = 1; n <= 5; ++n) tile(n, pl);
  const i32 before[] = {0, 0, 1, 2, 3}, after[] = {1, 0, 2, 3, 3};
  for (u32 n = 1; n <= 5; ++n) Stage_choice_set(5, n, before[n - 1]);
  ps1_w32(0x800C1B48, 299);
  ps1_w8(0x800C1B77, 4);
  Stage_choice_setup();
  for (u32 n = 1; n <= 5; ++n) EXPECT_EQ(state(5, n), after[n - 1]) << n;
  EXPECT_EQ(ps1_r32(0x800C1B48), 149u);
  EXPECT_EQ(ps1_r8(0x800C1B77), 3);
  EXPECT_EQ(game_block().choice_setup_stage5, 0);
}

TEST_F(NodeChoicesTest, TheCityHallLevelSetsItsSevenTilesFromTheLevelRow) {
  game_block().stage = 6;
  full_index();
  for (u32 i = 0; i < 4 * 7; ++i) ps1_w8(kCityHallLevelRows + i, static_cast<u8>((i / 7 + i % 7) & 3));
  for (u32 sub = 0; sub < 7; ++sub) tile(100 + sub, part_list(1 + sub, 0x00040000 | sub << 8));
  Stage_choice_set(6, 104, 2);  // the deciding tile (sub-number 4)
  ps1_w32(0x800C1B38, 500);
  Stage_apply_city_hall_level(0x800C1B38, 500, 0x00040000);
  for (u32 sub = 0; sub < 7; ++sub) EXPECT_EQ(state(6, 100 + sub), static_cast<i32>((3 + sub) & 3)) << sub;
  EXPECT_EQ(ps1_r32(0x800C1B38), 0u);
  EXPECT_EQ(Sce_flag_test(579), 1);
  EXPECT_EQ(Sce_flag_test(573), 0);
  // The deciding tile at 3 ends it.
  Stage_choice_set(6, 104, 3);
  Stage_choice_set(6, 100, 0);
  ps1_w32(0x800C1B38, 10);
  Stage_apply_city_hall_level(0x800C1B38, 500, 0x00040000);
  EXPECT_EQ(state(6, 100), 0);
}

TEST_F(NodeChoicesTest, TaggedCountsAndCounterResets) {
  tile(1, part_list(1, 0x00770100), 0);
  tile(2, part_list(2, 0x00770200), 0);
  tile(3, part_list(3, 0x8FFF0000), 0);
  tile(4, part_list(4, 0x00770000), 9);  // hit points left: not counted
  Stage_count_tagged_records(0x80020000, 0x0077, 0x8FFF);
  EXPECT_EQ(ps1_r8(0x80020000), 3);
  ps1_w32(0x80020004, 55);
  Stage_choice_set(9, 1, 0);
  Stage_choice_set(9, 2, 0);
  Stage_reset_tagged_counter(0x80020004, 0x00770000);
  EXPECT_EQ(ps1_r32(0x80020004), 55u);  // no tile of the tag with a choice above 0
  Stage_choice_set(9, 2, 2);
  Stage_reset_tagged_counter(0x80020004, 0x00770000);
  EXPECT_EQ(ps1_r32(0x80020004), 0u);
}

}  // namespace
