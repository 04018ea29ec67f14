// Story flags with their linked flags, group operations, the area-lock rows and
// the scene skip request, on the flag block at its console address.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/game_kit.h"

namespace {

// Returns the numbers of the flags now set, in ascending order. It scans the whole block, so
// comparing its result with an exact list also catches a flag set by mistake.
std::vector<u32> flags_set() {
  std::vector<u32> out;
  for (u32 n = 0; n < kStoryFlagCount; ++n)
    if (ps1_r8(kStoryFlagsAddr + n / 8) & (0x80 >> (n % 8))) out.push_back(n);
  return out;
}

class StoryFlagsTest : public GameTest {};

TEST_F(StoryFlagsTest, FlagsAreBitsOfTheBlockMostSignificantFirst) {
  // Flag n sits in byte n / 8 under the mask 0x80 >> (n % 8). Flags 0 and 7 make 0x80 | 0x01 =
  // 0x81 in byte 0, and 2047 is the lowest bit of byte 255.
  func_8001DA8C(0);
  func_8001DA8C(7);
  func_8001DA8C(2047);
  EXPECT_EQ(ps1_r8(kStoryFlagsAddr), 0x81);
  EXPECT_EQ(ps1_r8(kStoryFlagsAddr + 255), 0x01);
  EXPECT_EQ(Sce_flag_test(7), 1);
  EXPECT_EQ(Sce_flag_test(6), 0);
  Sce_flag_clear(7);
  EXPECT_EQ(ps1_r8(kStoryFlagsAddr), 0x80);
}

TEST_F(StoryFlagsTest, SettingAFlagSetsItsLinkedFlags) {
  struct Case {
    u32 n;
    std::vector<u32> set;
  };
  // A mirrored flag brings along the one 128 above it, as in 1344 + 128 = 1472. Others have links
  // of their own: 1339 sets 1468, which is 129 above.
  const Case cases[] = {
      {1344, {1344, 1472}},  // mirrored
      {1347, {1347, 1475}},
      {1348, {1348}},  // the unmirrored stretch 1348-1367
      {1367, {1367}},
      {1368, {1368, 1496}},
      {1407, {1407, 1535}},
      {1312, {1312}},
      {1320, {1320, 1410, 1411, 1412, 1413, 1414, 1415, 1473, 1474}},
      {42, {42, 1408, 1409, 1475}},
      {81, {81, 1416, 1417, 1466}},
      {1339, {1339, 1468}},
      {1408, {1408}},
      {1216, {1216}},
  };
  for (const Case& c : cases) {
    // Links set by the previous case would otherwise show up in this case's list.
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    func_8001DA8C(c.n);
    EXPECT_EQ(flags_set(), c.set) << "flag " << c.n;
  }
}

TEST_F(StoryFlagsTest, PartFlagsEnterTheOwnedListAndClearingRemovesAndUnequips) {
  // A part is stored as its number plus one, so zero can mark an empty entry. The length is passed
  // because the bytes contain a zero.
  kit_bytes(kOwnedPartListAddr, "\x03\x00\x09", 3);  // part 2 owned, a gap, part 8 owned
  kit_bytes(kEquippedPartsAddr, "\x03\x06\x06", 3);
  // Flag 1280 + 5 stands for part 5, stored as 6, and its mirror is 1285 + 128 = 1413.
  func_8001DA8C(1285);
  EXPECT_EQ(flags_set(), (std::vector<u32>{1285, 1413}));
  EXPECT_EQ(ps1_r8(kOwnedPartListAddr + 1), 6);  // the first empty entry
  EXPECT_EQ(ps1_r8(kOwnedPartListAddr + 3), 0);

  Sce_flag_clear(1285);
  EXPECT_EQ(flags_set(), (std::vector<u32>{1413}));  // the mirror stays
  EXPECT_EQ(ps1_r8(kOwnedPartListAddr + 1), 0);
  EXPECT_EQ(ps1_r8(kOwnedPartListAddr + 0), 3);
  // Only the first equipped byte holding the part is cleared.
  EXPECT_EQ(ps1_r8(kEquippedPartsAddr + 0), 3);
  EXPECT_EQ(ps1_r8(kEquippedPartsAddr + 1), 0);
  EXPECT_EQ(ps1_r8(kEquippedPartsAddr + 2), 6);

  // A full list takes no entry; the flags are still set.
  std::memset(ps1_to_host(kOwnedPartListAddr), 0x20, 32);
  func_8001DA8C(1311);
  EXPECT_EQ(Sce_flag_test(1311) + Sce_flag_test(1439), 2);
  for (u32 i = 0; i < 32; ++i) EXPECT_EQ(ps1_r8(kOwnedPartListAddr + i), 0x20);
}

TEST_F(StoryFlagsTest, UpgradeFlagsRecountOnlyANonZeroCount) {
  func_8001DA8C(1466);
  func_8001DA8C(1338);
  EXPECT_EQ(ps1_r8(kUpgradeCountAddr), 0);
  // Links can clear as well: setting 1338 sets 1467 and drops 1466, set just before.
  EXPECT_EQ(flags_set(), (std::vector<u32>{1338, 1467}));

  // 9 matches no real count. The result of 2 shows that the set flags are counted afresh, since
  // adding one would give 10.
  ps1_w8(kUpgradeCountAddr, 9);
  func_8001DA8C(1340);  // 1338 and 1340 now set
  EXPECT_EQ(ps1_r8(kUpgradeCountAddr), 2);
  EXPECT_EQ(Sce_flag_test(1468), 0);

  std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
  ps1_w8(kUpgradeCountAddr, 5);
  func_8001DA8C(1338);
  EXPECT_EQ(ps1_r8(kUpgradeCountAddr), 1);
}

TEST_F(StoryFlagsTest, SelectInGroupKeepsOneFlagOfTheGroup) {
  // Sets neighbours on both sides of the group 736-747, so clearing too wide a range would show.
  for (u32 n = 730; n < 755; ++n) func_8001DA8C(n);
  Sce_flag_select_in_group(740);
  std::vector<u32> want;
  for (u32 n = 730; n < 755; ++n)
    if (n < 736 || n > 747 || n == 740) want.push_back(n);
  EXPECT_EQ(flags_set(), want);
  Sce_flag_select_in_group(748);  // outside the group: all twelve cleared
  for (u32 n = 736; n <= 747; ++n) EXPECT_EQ(Sce_flag_test(n), 0) << n;
  // 748 was already set by the loop above, and the call leaves it so.
  EXPECT_EQ(Sce_flag_test(748), 1);
}

TEST_F(StoryFlagsTest, InitCopiesTheSaveOrStartsANewGame) {
  // The values wrap at 256 but do not repeat, because 7 is odd, so a byte copied to the wrong
  // place is noticed.
  for (u32 i = 0; i < 256; ++i) ps1_w8(kSavedStoryFlagsAddr + i, static_cast<u8>(i * 7 + 1));
  Sce_flag_init(1);
  for (u32 i = 0; i < 256; ++i) ASSERT_EQ(ps1_r8(kStoryFlagsAddr + i), static_cast<u8>(i * 7 + 1));

  // The copied save still fills the block here, so the exact list also shows that its other flags
  // are cleared.
  Sce_flag_init(0);
  EXPECT_EQ(flags_set(), (std::vector<u32>{1216, 1418, 1419, 1420, 1421, 1422, 1423, 1443, 1444, 1472}));
}

TEST_F(StoryFlagsTest, AreaLockRowsSetClearOrKeepTheirPairs) {
  // Rows 1-8 with every kind of state: 8 rows are read, and nothing past them.
  for (u32 r = 1; r <= 9; ++r) {
    // Both flags of each row start set, so a row that is kept or not reached reads 1 and 1.
    func_8001DA8C(1984 + r);
    func_8001DA8C(2016 + r);
  }
  kit_bytes(0x80020000, "\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
  // State 1 sets the lock flag alone, 3 sets both, 0 and 2 clear both, and 0xFF keeps them. Row 9
  // has state 0 and would be cleared if it were read.
  kit_bytes(0x80020010, "\x01\x03\x00\xFF\x02\x01\x03\x00\x00", 9);
  Scene_apply_area_lock_rows(0x80020000, 0x80020010);
  const int lock[] = {1, 1, 0, 1, 0, 1, 1, 0, 1};
  const int silence[] = {0, 1, 0, 1, 0, 0, 1, 0, 1};
  for (u32 r = 1; r <= 9; ++r) {
    EXPECT_EQ(Sce_flag_test(2016 + r), lock[r - 1]) << "row " << r;
    EXPECT_EQ(Sce_flag_test(1984 + r), silence[r - 1]) << "row " << r;
  }
  // A zero row ends the list early.
  kit_bytes(0x80020000, "\x0A\x00\x0B", 3);
  kit_bytes(0x80020010, "\x01\x01\x01", 3);
  Scene_apply_area_lock_rows(0x80020000, 0x80020010);
  EXPECT_EQ(Sce_flag_test(2026), 1);
  // Row 11 has state 1, so its flag would be set had the list gone on past the zero.
  EXPECT_EQ(Sce_flag_test(2027), 0);

  Scene_update_paired_slot_flags(31, 1, 1);
  EXPECT_EQ(Sce_flag_test(2047) + Sce_flag_test(2015), 2);
  Scene_update_paired_slot_flags(31, 1, 0);
  // The lock flag counts double, so 2 means lock set and silence clear; a plain sum could not tell
  // which one is set. In the next call silence is asked for without the lock, and both end up
  // clear.
  EXPECT_EQ(Sce_flag_test(2047) * 2 + Sce_flag_test(2015), 2);
  Scene_update_paired_slot_flags(31, 0, 1);
  EXPECT_EQ(Sce_flag_test(2047) + Sce_flag_test(2015), 0);
}

TEST_F(StoryFlagsTest, SkipNeedsStartAndTheScenesFlagOrTheSkipAnyByte) {
  struct Case {
    u16 newly;
    u8 any;
    bool flag;
    i32 want;
  };
  // Start is bit 0x0008. 0xFFF7 is every bit except that one, so it gives no skip even with both
  // permissions present.
  const Case cases[] = {
      {0x0008, 0, true, 1}, {0x0008, 0, false, 0}, {0x0008, 1, false, 1},
      {0x0001, 1, true, 0}, {0xFFF7, 1, true, 0},
  };
  for (const Case& c : cases) {
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    ps1_w16(0x800C0C00 + 0x2A, c.newly);
    game_block().skip_any_scene = c.any;
    ps1_rec<SceneWork>(kSceneWorkAddr).scene_id = 37;
    // The skip flag of scene n is 896 + n, here 933.
    if (c.flag) func_8001DA8C(896 + 37);
    EXPECT_EQ(Scene_check_skip_request(), c.want) << c.newly << " " << int(c.any) << " " << c.flag;
  }
}

TEST_F(StoryFlagsTest, NumbersOutsideTheFlagSetAreFatal) {
  // EXPECT_DEATH runs its statement in a child process, so the test goes on after each fatal call.
  EXPECT_DEATH(Sce_flag_test(2048), "story flag 2048 is outside the 2,048 story flags");
  EXPECT_DEATH(func_8001DA8C(0xFFFF), "story flag 65535 is outside");
  EXPECT_DEATH(Sce_flag_clear(4096), "story flag 4096 is outside");
  EXPECT_DEATH(Scene_update_paired_slot_flags(32, 1, 0), "area-lock row 32 is above 31");
  // Row 5 is valid and comes first, so the failure shows that later rows are checked too: 0x40 is
  // 64.
  kit_bytes(0x80020000, "\x05\x40", 2);
  kit_bytes(0x80020010, "\x01\x01", 2);
  EXPECT_DEATH(Scene_apply_area_lock_rows(0x80020000, 0x80020010), "area-lock row 64 is above 31");
}

}  // namespace
