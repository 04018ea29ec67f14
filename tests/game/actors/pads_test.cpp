// The game's pad reader over a pad record's receive buffer, frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/actors/actors.h"
#include "tests/game/kit/game_kit.h"

namespace {

class Pads : public GameTest {
 protected:
  // One frame with `mask` held: the buffer as the pad library fills it, then the reader.
  static PadState& frame(u16 mask) {
    PadState& p = ps1_rec<PadState>(kPadState1);
    p.status = 0;
    p.type_byte = 0x41;
    p.raw = static_cast<u16>(~mask);
    Pad_update(kPadState1);
    return p;
  }
};

TEST_F(Pads, HeldButtonsArePressedOnTheirFirstFrameAndReleasedOnTheFrameAfter) {
  PadState& p = frame(0x4000);
  EXPECT_EQ(p.held, 0x4000);
  EXPECT_EQ(p.pressed, 0x4000);
  EXPECT_EQ(p.type, 4);
  frame(0x4000);
  EXPECT_EQ(p.pressed, 0);
  EXPECT_EQ(p.last_held, 0x4000);
  EXPECT_EQ(p.released, 0);
  frame(0);
  EXPECT_EQ(p.released, 0x4000);
  EXPECT_EQ(p.held, 0);
  frame(0);
  EXPECT_EQ(p.released, 0);
}

TEST_F(Pads, ASecondTapWithinSevenFramesIsADoubleTapForOneFrame) {
  struct Case {
    u32 second;  // the frame of the second press; the first is frame 0
    bool double_tap;
  } cases[] = {{1, false}, {2, true}, {7, true}, {8, false}};
  for (const Case& c : cases) {
    std::memset(ps1_to_host(kPadState1), 0, sizeof(PadState));
    std::string seen;
    for (u32 f = 0; f <= c.second + 1; ++f) {
      const PadState& p = frame(f == 0 || f == c.second ? 0x0010 : 0);
      seen += (p.double_tap & 0x0010) ? '1' : '0';
    }
    // Up is pressed on frames 0 and `second` only (a press the frame after
    // another is a hold, not a new press).
    std::string want(c.second + 2, '0');
    if (c.double_tap) want[c.second] = '1';
    EXPECT_EQ(seen, want) << "second press on frame " << c.second;
  }
  // After a late second press the watch starts over: a third soon after is a double tap.
  for (u32 f = 9; f <= 10; ++f) frame(f == 10 ? 0x0010 : 0);
  EXPECT_EQ(ps1_rec<PadState>(kPadState1).double_tap & 0x0010, 0x0010);
}

TEST_F(Pads, TheLevelBitToggleFollowsItsEdgesAndNoPadClearsTheMasks) {
  PadState& p = frame(0x0020);
  p.level = 1;  // set by other code
  frame(0);
  EXPECT_EQ(p.toggle, 1);
  EXPECT_EQ(p.level, 3);
  p.level = 2;
  frame(0);
  EXPECT_EQ(p.toggle, 0);
  EXPECT_EQ(p.level, 0);
  frame(0x0020);
  p.released = 0x0100;
  p.double_tap = 0x0800;
  p.extra_copy = 5;
  p.status = 0xFF;
  Pad_update(kPadState1);
  EXPECT_EQ(p.type, 0xFF);
  EXPECT_EQ(p.held, 0);
  EXPECT_EQ(p.last_held, 0);
  EXPECT_EQ(p.pressed, 0);
  EXPECT_EQ(p.extra_copy, 0u);
  // Released and double-tapped keep their values.
  EXPECT_EQ(p.released, 0x0100);
  EXPECT_EQ(p.double_tap, 0x0800);
}

}  // namespace
