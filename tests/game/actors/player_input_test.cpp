// The player-type records' input word from pad 1 or the scripted blocks, the
// saved-block restore, and the pad masks of a layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/kit/anim_kit.h"

// The mode routine the mode table names for these tests: it records which
// record stepped with which input word.
std::vector<std::string>& mode_steps() {
  static std::vector<std::string> v;
  return v;
}
void kit_mode_routine(Ps1Address record) {
  const PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  char s[64];
  std::snprintf(s, sizeof s, "%u:%04X/%04X/%04X/%04X", p.id, p.input[0], p.input[1], p.input[2], p.input[3]);
  mode_steps().push_back(s);
}

namespace {

PlayerRecord& player(Ps1Address r = kPlayerRecordAddr) { return ps1_rec<PlayerRecord>(r); }

class PlayerInput : public GameTest {
 protected:
  KitRows rows_;
  void SetUp() override {
    GameTest::SetUp();
    mode_steps().clear();
    constexpr u32 kRoutine = 0x80030000;
    rows_.add(kRoutine, kit_mode_routine, "kit_mode_routine");
    rows_.install();
    kit_words(kPlayerModeTableAddr, {kRoutine, kRoutine, kRoutine, kRoutine});
    for (const Ps1Address r : {kPlayerRecordAddr, kPlayerRecord1Addr}) kit_player_clips(r, 0x80170000);
    for (const Ps1Address r : {kPlayerRecordAddr, kPlayerRecord1Addr}) {
      player(r).id = r == kPlayerRecordAddr ? 0 : 1;
      player(r).flags = player(r).enable = 3;
    }
    // The four halves of pad 1, pad 2 and the two scripted blocks, told apart by their high nibble.
    for (const auto& [block, tag] :
         {std::pair{kPadState1, 0x1000u}, std::pair{kPadState2, 0x2000u}, std::pair{ScriptedPadInput::kPlayer, 0x3000u},
          std::pair{ScriptedPadInput::kSecond, 0x4000u}})
      for (u32 half = 0; half < 5; ++half) ps1_w16(block + 0x26 + 2 * half, static_cast<u16>(tag | (half + 1)));
  }
  std::string step() {
    mode_steps().clear();
    Player_step_input();
    std::string s;
    for (const std::string& m : mode_steps()) s += (s.empty() ? "" : " ") + m;
    return s;
  }
};

TEST_F(PlayerInput, TheInputWordComesFromPadOneTheScriptedBlocksOrNothing) {
  struct Case {
    u8 control, control1;
    const char* want;
  } cases[] = {
      // Pad 1's held, pressed, released and double-tapped; never its last-held half, never pad 2.
      {0x00, 0x00, "0:1001/1003/1004/1005 1:4001/4003/4004/4005"},
      {0x20, 0x20, "0:3001/3003/3004/3005 1:4001/4003/4004/4005"},
      {0x60, 0x40, "0:0000/0000/0000/0000 1:0000/0000/0000/0000"},
      {0x80, 0x00, "0:1001/1003/1004/1005 1:4001/4003/4004/4005"},
  };
  for (const Case& c : cases) {
    player().control_flags = c.control;
    player(kPlayerRecord1Addr).control_flags = c.control1;
    EXPECT_EQ(step(), c.want) << int(c.control);
  }
  // A record not live, or not stepped, gets no input and no step.
  player().input[0] = 0xBEEF;
  player().enable = 2;
  player(kPlayerRecord1Addr).flags = 2;
  EXPECT_EQ(step(), "");
  EXPECT_EQ(player().input[0], 0xBEEF);
}

TEST_F(PlayerInput, TheSavedBlockIsRestoredOnceWhenInputIsOffOrScripted) {
  struct Case {
    u8 control;
    bool restored;
  } cases[] = {{0x50, true}, {0x30, true}, {0x10, false}, {0x40, false}};
  for (const Case& c : cases) {
    PlayerRecord& p = player();
    p.pos[0] = 1;
    p.pos_fx[2] = 2;
    p.angle[1] = 3;
    p.saved_pos[0] = 100;
    p.saved_pos_fx[2] = 200 << 16;
    p.saved_angle[1] = 300;
    p.control_flags = c.control;
    step();
    EXPECT_EQ(p.pos[0], c.restored ? 100 : 1) << int(c.control);
    EXPECT_EQ(p.pos_fx[2], c.restored ? 200 << 16 : 2) << int(c.control);
    EXPECT_EQ(p.angle[1], c.restored ? 300 : 3) << int(c.control);
    EXPECT_EQ(p.control_flags, c.restored ? c.control & ~0x10 : c.control) << int(c.control);
    // The next frame leaves the position alone.
    p.pos[0] = 7;
    step();
    EXPECT_EQ(p.pos[0], 7) << int(c.control);
  }
}

TEST_F(PlayerInput, ALayoutGivesTheSixteenMasksAndTheQuadrantMasks) {
  // Layout 1: forward 0x10, back 0x40, mask 4 0x80, mask 5 0x20, then masks of their own.
  for (u32 i = 0; i < 16; ++i) ps1_w16(kPadLayoutTableAddr + 32 + 2 * i, static_cast<u16>(0x0100u + i));
  for (const auto& [i, m] : {std::pair{0u, 0x10}, {1u, 0x40}, {4u, 0x80}, {5u, 0x20}})
    ps1_w16(kPadLayoutTableAddr + 32 + 2 * i, static_cast<u16>(m));
  Actor_pad_masks_load(kPlayerRecordAddr, 1);
  const PlayerRecord& p = player();
  EXPECT_EQ(p.pad_masks[10], 0x010A);
  EXPECT_EQ(p.pad_masks[15], 0x010F);
  const u16 want[4][4] = {{0x50, 0x10, 0xA0, 0x20}, {0xA0, 0x80, 0x50, 0x10}, {0x50, 0x40, 0xA0, 0x80},
                          {0xA0, 0x20, 0x50, 0x40}};
  for (u32 q = 0; q < 4; ++q)
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(p.quadrant_masks[q][k], want[q][k]) << q << "," << k;
  // The table holds two layouts; the weapon routine tables follow it. A byte
  // past them loads layout 0.
  for (u32 i = 0; i < 16; ++i) ps1_w16(kPadLayoutTableAddr + 2 * i, static_cast<u16>(0x0200u + i));
  for (i32 layout : {2, -1}) {
    Actor_pad_masks_load(kPlayerRecordAddr, layout);
    EXPECT_EQ(p.pad_masks[0], 0x0200) << layout;
    EXPECT_EQ(p.pad_masks[15], 0x020F) << layout;
  }
}

TEST_F(PlayerInput, PadsUpdateRefreshesBothPadsAndANoPadReadsAsNoButtons) {
  PadState& p1 = ps1_rec<PadState>(kPadState1);
  PadState& p2 = ps1_rec<PadState>(kPadState2);
  p1 = {};
  p2 = {};
  p1.raw = static_cast<u16>(~0x4000);
  p1.type_byte = 0x41;
  p2.status = 0xFF;
  p2.held = 0x20;
  Pads_update();
  EXPECT_EQ(p1.pressed, 0x4000);
  EXPECT_EQ(p2.type, 0xFF);
  EXPECT_EQ(p2.held, 0);
}

}  // namespace
