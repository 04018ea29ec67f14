// The subcity's streets as the play state runs them: the area locks and the
// key doors that open once both enemy pools are empty, the locked door's
// message, the transfer doors, the street messages, the key count, the music
// fade at a sequence's end, the re-entry request and the facing props.
#include <gtest/gtest.h>

#include "tests/game/stages/st1d/subcity_fixture.h"

namespace {

using namespace st1d;

inline constexpr Ps1Address kLockStep = kAreaWorkAddr + 4;
inline constexpr u32 kLockFlag = 2016;

TEST_F(SubcityTest, AreaLocksHoldUntilTheAreaIsCleared) {
  for (u32 a = 0; a < 3; ++a) {
    SCOPED_TRACE(a);
    SetUp();
    enter(a);
    KitScenePlay kit = play();
    kit.byte_field("step", kLockStep);
    kit.flag_field(kLockFlag);
    kit.set_flag(5, kSubcityClearedFlags[(a + 1) % 3]);  // another area's: no effect
    kit.set_flag(8, kSubcityClearedFlags[a]);
    EXPECT_EQ(kit.play(10), (std::vector<std::string>{"1: step=1 f2016=1", "8: step=255 f2016=0"}));
    // Opened once, the area never locks again.
    SetUp();
    enter(a);
    func_8001DA8C(kSubcityOpenFlags[a]);
    KitScenePlay again = play();
    again.byte_field("step", kLockStep);
    again.flag_field(kLockFlag);
    EXPECT_EQ(again.play(5), (std::vector<std::string>{"1: step=255 f2016=0"}));
  }
}

// The key door: after its 10-frame start it opens, with its sound, its open
// flag and the area's cleared flag, once neither enemy pool holds a record.
TEST_F(SubcityTest, KeyDoorOpensOnceBothEnemyPoolsAreEmpty) {
  struct Case {
    std::vector<u32> classes;
    int opens;  // the frame it opens
  } cases[] = {{{}, 12}, {{0x20}, 31}, {{0x40}, 31}, {{0x20, 0x40}, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classes.size());
    SetUp();
    enter(1);
    std::vector<Ps1Address> foes;
    for (u32 cls : c.classes) foes.push_back(enemy(cls));
    const Ps1Address d = door(0);
    KitScenePlay kit = play();
    kit.byte_field("mode", d + kRecMode);
    kit.flag_field(kLockFlag);
    kit.on_frame(30, [&] {
      for (u32 i = 0; i < foes.size(); ++i) c.classes[i] == 0x40 ? Pool_defer_class40_free(foes[i]) : func_80031824(foes[i]);
    });
    const u32 at = kit.play_until([&] { return ps1_r8(d + kRecMode) == 3; }, 60);
    EXPECT_EQ(at, static_cast<u32>(c.opens));
    EXPECT_EQ(ps1_r8(d + kRecSubStep), 16);
    EXPECT_TRUE(flag(103));
    EXPECT_TRUE(flag(subcity_cleared_flag(1)));
    EXPECT_EQ(std::count(kit.sounds.begin(), kit.sounds.end(), 261), 1);
    kit.play(1);
    EXPECT_FALSE(flag(kLockFlag));  // the area's lock let go
  }
}

// An open flag set before (the area opened on an earlier visit) opens the
// door at once, enemies or not, and sets no cleared flag.
TEST_F(SubcityTest, AnOpenedAreasDoorOpensAtOnce) {
  enter(2);
  func_8001DA8C(104);
  enemy(0x20);
  const Ps1Address d = door(0);
  KitScenePlay kit = play();
  kit.play(2);
  EXPECT_EQ(ps1_r8(d + kRecMode), 3);
  EXPECT_FALSE(flag(1560));
  EXPECT_FALSE(flag(kLockFlag));
}

// Only areas 0-2 have a cleared flag: a key door elsewhere opens on empty
// pools and sets none.
TEST_F(SubcityTest, AKeyDoorPastArea2OpensWithoutAClearedFlag) {
  enter(4);
  const Ps1Address d = door(0);
  KitScenePlay kit = play();
  ASSERT_LE(kit.play_until([&] { return ps1_r8(d + kRecMode) == 3; }, 60), 60u);
  EXPECT_FALSE(flag(0));
}

// Examining the locked door shows message 2 once a game (flag 101); each
// look is answered (the examined word cleared).
TEST_F(SubcityTest, LockedDoorMessageOncePerGame) {
  enter(0);
  enemy(0x20);
  const Ps1Address d = door(0);
  KitScenePlay kit = play();
  kit.on_frame(5, [&] { examine(d); });  // during its start delay: kept for later
  kit.on_frame(15, [&] { examine(d); });
  kit.on_frame(25, [&] { examine(d); });
  kit.play(30);
  EXPECT_EQ(kit.messages, (std::vector<i32>{2}));
  EXPECT_TRUE(flag(kSubcityLockedMessageFlag));
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
  EXPECT_EQ(ps1_r8(d + kRecMode), 7);
  // Another area's door on a later visit stays silent.
  enter(1);
  const Ps1Address other = door(0, 600, 600);
  KitScenePlay later = play();
  later.on_frame(15, [&] { examine(other); });
  later.play(20);
  EXPECT_TRUE(later.messages.empty());
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
}

// A transfer door examined while the player's input is free holds it,
// starts fade 10 and sets flag 95; then it waits for that flag.
TEST_F(SubcityTest, TransferDoorHoldsThePlayerAndFades) {
  enter(3);
  const Ps1Address d = door(1);
  KitScenePlay kit = play();
  kit.on_frame(3, [&] { examine(d); });
  kit.byte_field("mode", d + kRecMode);
  kit.flag_field(kSubcityTransferFlag);
  EXPECT_EQ(kit.play(5), (std::vector<std::string>{"1: mode=7 f95=0", "3: mode=6 f95=1 fade 10", "4: mode=7"}));
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40, 0x40);
  // Held already: the look is answered and nothing else happens.
  Sce_flag_clear(kSubcityTransferFlag);
  examine(d);
  kit.play(2);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
  EXPECT_FALSE(flag(kSubcityTransferFlag));
  EXPECT_EQ(ps1_r8(d + kRecMode), 7);
}

TEST_F(SubcityTest, StreetMessagesFirstOnTheWayInThenAtTheStreetsEnd) {
  const Ps1Address c = control(kStreetKind);
  KitScenePlay kit = play();
  kit.byte_field("state", c + kRecState);
  kit.byte_field("mode", c + kRecMode);
  kit.on_frame(4, [] { ps1_store<i16>(kPlayerRecordAddr + 0x18, kZLimit); });      // not below the limit yet
  kit.on_frame(6, [] { ps1_store<i16>(kPlayerRecordAddr + 0x18, kZLimit - 1); });
  kit.set_flag(12, kStreetFlag);
  EXPECT_EQ(kit.play(20), (std::vector<std::string>{"1: state=1 mode=0", "6: state=2 m1", "8: state=3",
                                                    "12: state=4", "13: state=5 m3", "15: mode=1"}));
  EXPECT_TRUE(flag(kSubcityFirstMessageFlag));
  // A later street: no first message; a street already done: nothing.
  Sce_flag_clear(kStreetFlag);
  const Ps1Address next = control(kStreetKind);
  KitScenePlay second = play();
  second.byte_field("state", next + kRecState);
  EXPECT_EQ(second.play(3), (std::vector<std::string>{"1: state=3"}));
  func_8001DA8C(kStreetFlag);
  const Ps1Address done = control(kStreetKind);
  second.play(1);
  EXPECT_EQ(ps1_r8(done + kRecMode), 1);
  second.play(3);
  EXPECT_EQ(second.messages, (std::vector<i32>{3}));  // the waiting record's end of street only
}

// The key count at a street's end: message 3 + the keys found, and with
// all three the story flag 43 and the next chapter, once.
TEST_F(SubcityTest, KeyCountMessageAndAllKeysOnce) {
  for (u32 keys = 0; keys <= 3; ++keys) {
    SCOPED_TRACE(keys);
    SetUp();
    for (u32 k = 0; k < keys; ++k) func_8001DA8C(kKeyFlags[(k + 1) % 3]);
    const u8 chapter = game_block().chapter;
    const Ps1Address c = control(kKeyKind);
    KitScenePlay kit = play();
    kit.byte_field("state", c + kRecState);
    kit.byte_field("mode", c + kRecMode);
    kit.set_flag(4, kStreetFlag);
    kit.on_frame(4, [] { func_80053A08(0, 9); });  // the street's own message first
    const std::string shown = "m" + std::to_string(3 + keys);
    EXPECT_EQ(kit.play(12), (std::vector<std::string>{"1: state=1 mode=0", "4: state=2 m9", "6: state=3",
                                                      "7: state=4 " + shown, "9: mode=1"}));
    EXPECT_EQ(flag(kSubcityAllKeysFlag), keys == 3);
    EXPECT_EQ(game_block().chapter, c_u8(chapter + (keys == 3 ? 1 : 0)));
    // The street done, a later count ends at once.
    Sce_flag_clear(kSubcityAllKeysFlag);
    const Ps1Address again = control(kKeyKind);
    kit.play(5);
    EXPECT_EQ(ps1_r8(again + kRecMode), 1);
    EXPECT_FALSE(flag(kSubcityAllKeysFlag));
    EXPECT_EQ(game_block().chapter, c_u8(chapter + (keys == 3 ? 1 : 0)));
  }
}

TEST_F(SubcityTest, SequenceEndFadesTheMusic) {
  const Ps1Address c = control(kFadeKind);
  KitScenePlay kit = play();
  kit.serve_mix_fades = true;
  kit.byte_field("mode", c + kRecMode);
  kit.set_flag(3, kSequenceFlag);
  EXPECT_EQ(kit.play(6), (std::vector<std::string>{"1: mode=0", "3: mix 16", "4: mode=1"}));
}

// The re-entry request: the current area's row placed into the request
// (read byte by byte), then the player let go once the play state takes it.
TEST_F(SubcityTest, ReentryRequestsTheAreasRowAndReleasesThePlayer) {
  enter(1);
  const u8 row[10] = {0xE8, 0x03, 0xCE, 0xFF, 0x30, 0xF8, 0x00, 0x04, 4, 0};  // 1000, -50, -2000, 1024, area 4
  kit_bytes(0x80115258 + 10, row, sizeof row);
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  const Ps1Address c = control(kReentryKind);
  KitScenePlay kit = play();
  kit.on_frame(1, [] { func_80042238(kPlayerRecordAddr); });
  kit.byte_field("request", kStageChangeRequestAddr + 0x14);
  kit.byte_field("mode", c + kRecMode);
  kit.byte_field("area", kGameStageArea + 1);
  EXPECT_EQ(kit.play(4), (std::vector<std::string>{"1: request=1 mode=0 area=1", "2: request=3 mode=2",
                                                   "3: request=0 area=4"}));
  const StageChangeRequest& q = stage_change_request();
  EXPECT_EQ(q.target_stage, 0x1D);
  EXPECT_EQ(q.x, 1000);
  EXPECT_EQ(q.y, -50);
  EXPECT_EQ(q.z, -2000);
  EXPECT_EQ(q.heading, 1024);
  EXPECT_EQ(q.fade_out, 0xFF);
  EXPECT_EQ(q.fade_in, 2);
  EXPECT_EQ(q.place_flag, 0);
  EXPECT_EQ(p.no_hit, 0);
}

// The facing props: dim while the player faces their way, within 940 units
// of angle (yaw 0 for the first kind; the spawn byte's quarter for the second).
TEST_F(SubcityTest, FacingPropsDimWhileThePlayerFacesTheirWay) {
  const Ps1Address a = Pool_take_classE0_object();
  const Ps1Address b = Pool_take_classE0_object();
  ps1_w8(a, 1);
  ps1_w8(b, 1);
  ps1_w8(b + 0x0C, 1);  // faces a quarter turn
  ps1_w8(b + kRecMode, 3);
  ps1_w32(0x80115000 + 4 * 3, kIdleRow);
  struct Case {
    i16 yaw;
    bool a_dim, b_dim;
  } cases[] = {{0, true, false},     {939, true, true},      {940, false, true},     {1024, false, true},
               {1963, false, true}, {1964, false, false},   {3156, false, false},   {3157, true, false},
               {4095, true, false}, {85, true, true},       {84, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    ps1_store<i16>(kPlayerRecordAddr + 0x56, c.yaw);
    Subcity_step_spawn_rows_or_facing_tint(a);
    Subcity_step_spawn_nodes_or_facing_tint(b);
    EXPECT_EQ(ps1_r32(a + 0x40), c.a_dim ? 0x2404040u : 0x808080u);
    EXPECT_EQ(ps1_r32(b + 0x40), c.b_dim ? 0x2404040u : 0x808080u);
  }
  EXPECT_EQ(ps1_r8(a + kRecMode), 1);
  EXPECT_EQ(ps1_r8(a) & 2, 2);
}

// The key door's tile gets its part list back from the record.
TEST_F(SubcityTest, KeyDoorTileRestoreGivesBackThePartList) {
  const Ps1Address d = door(0);
  ps1_store<i32>(d + 0x44, 7);
  ps1_w32(d + 0x2C, 0x80123450);
  Subcity_restore_key_door_node(d);
  EXPECT_EQ(ps1_r32(kTileIndexAddr + 12 * 7 + 8), 0x80123450u);
  EXPECT_EQ(ps1_r8(d + kRecMode), 2);
}

}  // namespace
