// The ruin gate's zone prompts over two visits (the shown mask is the stage's
// trigger word, cleared at every entry; the off flags keep zones off), the
// lower zone of two winning, an off zone that stops the search, the dialogue
// that holds the player and the one whose zone was left while window 0 was
// busy, and the record's end.
#include <cstring>

#include "game/core/core.h"
#include "tests/game/stages/st0e/ruin_gate_fixture.h"

namespace {

using namespace st0e;

class ZonePrompts : public RuinGateTest {
 protected:
  // Boxes (cell x0, z0, width, depth): zone 0 (1, 1) and zone 2 (1, 1) 2 x 2
  // overlap; zone 1 (3, 1), zone 3 (0, 2), zone 4 (3, 3), zone 5 (0, 3).
  static constexpr i32 kAt[6][2] = {{700, 700}, {1800, 700}, {1300, 1300}, {200, 1300}, {1800, 1800}, {200, 1800}};
  static constexpr i32 kOutside[2] = {200, 200};
  static constexpr u32 kOffFlag = 0x700;  // zone n's off flag is 0x700 + n

  void SetUp() override {
    RuinGateTest::SetUp();
    const std::vector<u8> boxes = {1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 2, 2, 0, 2, 1, 1, 3, 3, 1, 1, 0, 3, 1, 1};
    kit_bytes(0x80110C90, boxes.data(), boxes.size());
    for (u32 n = 0; n < 6; ++n) {
      ps1_w32(0x80110C78 + 4 * n,
              game_fn_addr(n == 3 ? St0e_trigger_unless_flags_604_to_606 : St0e_test_prompt_zone_always));
      ps1_w32(0x80110CA8 + 4 * n, kOffFlag + n);
      ps1_w8(0x80110CC0 + n, c_u8(40 + n));
    }
    ps1_w8(0x800C1B62, 3);
    stand(kOutside[0], kOutside[1]);
  }
  // A new visit: the stage entry clears the trigger word; a fresh prompt record.
  static Ps1Address visit() {
    ps1_w32(0x800C1C84, 0);
    std::memset(ps1_to_host(kPoolC0.first), 0, kPoolC0.slots * kPoolC0.size);
    ps1_w32(kPoolC0.occupancy, 0);
    return kit_place(kPoolC0, 0, 1, kPromptKind);
  }
  static void stand(i32 x, i32 z) { player_at(x, -1, z, 0); }
  static u16 mask() { return ps1_r16(0x800C1C84); }
  // Walks into each zone in turn for 12 frames; the messages shown.
  static std::vector<i32> walk(KitScenePlay& kit, const std::vector<u32>& zones) {
    const std::size_t from = kit.messages.size();
    for (u32 z : zones) {
      stand(kAt[z][0], kAt[z][1]);
      kit.play(12);
      stand(kOutside[0], kOutside[1]);
      kit.play(3);
    }
    return std::vector<i32>(kit.messages.begin() + static_cast<long>(from), kit.messages.end());
  }
};

TEST_F(ZonePrompts, EachZoneShowsOnceAVisitAndAnOffFlagKeepsItOffOnLaterVisits) {
  KitScenePlay kit = play();
  visit();
  func_8001DA8C(kOffFlag + 1);
  EXPECT_EQ(walk(kit, {0, 0, 1, 2, 3, 4, 5, 2}), (std::vector<i32>{40, 42, 43, 44, 45}));
  EXPECT_EQ(mask(), 0x3D);
  func_8001DA8C(kOffFlag + 4);
  // Visit 2: the word was cleared; zone 4 stays off with zone 1.
  visit();
  EXPECT_EQ(walk(kit, {0, 1, 2, 3, 4, 5}), (std::vector<i32>{40, 42, 43, 45}));
  EXPECT_EQ(mask(), 0x2D);
  // Zone 3 shows only while a switch flag is clear.
  for (u32 f : {0x604u, 0x605u, 0x606u}) func_8001DA8C(f);
  visit();
  EXPECT_EQ(walk(kit, {3, 0}), (std::vector<i32>{40}));
}

TEST_F(ZonePrompts, TheLowerOfTwoZonesWinsAndAnOffOrShownZoneStopsTheSearchThatFrame) {
  KitScenePlay kit = play();
  visit();
  // Cell (1, 1) lies in zones 0 and 2: 0 shows, then 2 is never tried there.
  EXPECT_EQ(walk(kit, {0, 0}), (std::vector<i32>{40}));
  EXPECT_EQ(mask(), 1);
  // Zone 2 shows from a cell of its own.
  EXPECT_EQ(walk(kit, {2}), (std::vector<i32>{42}));
  visit();
  func_8001DA8C(kOffFlag + 0);
  EXPECT_EQ(walk(kit, {0}), (std::vector<i32>{}));
  EXPECT_EQ(mask(), 0);
}

TEST_F(ZonePrompts, ADialogueHoldsThePlayerUntilClosedAndANoticeDoesNot) {
  KitScenePlay kit = play();
  kit.message_frames = 4;
  kit.field("held", [] { return (ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40) != 0; });
  visit();
  EXPECT_EQ(walk(kit, {1, 3}), (std::vector<i32>{41, 43}));
  EXPECT_EQ(kit.history("held"), (std::vector<i64>{0, 1, 0}));
}

TEST_F(ZonePrompts, ADialogueZoneLeftWhileWindowZeroWasBusyReturnsWithoutItsBit) {
  KitScenePlay kit = play();
  visit();
  kit.play(2);
  kit.message_frames = 0;  // window 0 stays open
  func_80053A08(0, 9);
  stand(kAt[0][0], kAt[0][1]);
  kit.play(6);
  EXPECT_EQ(kit.messages, (std::vector<i32>{9}));
  const Ps1Address r = kPoolC0.first;
  EXPECT_EQ(ps1_r8(r + 9), 1);
  EXPECT_EQ(ps1_r8(r + 0x0A), 0);
  stand(kOutside[0], kOutside[1]);
  Moji_stop_slot(0);
  kit.message_frames = 2;
  kit.play(3);
  EXPECT_EQ(ps1_r8(r + 9), 0);
  EXPECT_EQ(mask(), 0);
  EXPECT_EQ(kit.messages, (std::vector<i32>{9}));
  // Back in the zone the dialogue shows.
  EXPECT_EQ(walk(kit, {0}), (std::vector<i32>{40}));
}

TEST_F(ZonePrompts, TheRecordFreesItselfOutsideArea3OrOnceAllSixAreShown) {
  struct Case {
    const char* what;
    u8 sub_area;
    u16 mask_before;
    u8 change_sub_area;  // written after the first frame (0xFF none)
  };
  for (const Case& c : {Case{"another area", 2, 0, 0xFF}, Case{"all shown", 3, 63, 0xFF}, Case{"leaving", 3, 0, 1}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    KitScenePlay kit = play();
    const Ps1Address r = visit();
    ps1_w16(0x800C1C84, c.mask_before);
    ps1_w8(0x800C1B62, c.sub_area);
    kit.play(2);
    if (c.change_sub_area != 0xFF) {
      EXPECT_EQ(ps1_r8(r) & 1, 1);
      ps1_w8(0x800C1B62, c.change_sub_area);
      kit.play(2);
    }
    EXPECT_EQ(ps1_r8(r) & 1, 0);
    EXPECT_TRUE(kit.messages.empty());
  }
}

}  // namespace
