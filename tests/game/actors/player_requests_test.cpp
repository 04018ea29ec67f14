// The message request over frames with the real text windows: posting,
// holding the player while the window is open, and the release.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/text_kit.h"

namespace {

constexpr u16 kConfirm = 0x4000;
constexpr Ps1Address kRequester = 0x800C8014;

PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

// Sets up a walking player in play with every text window closed, then runs the request and the
// text windows together frame by frame, so the tests see the real opening and closing times.
class PlayerMessages : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_text_tables();
    kit_text_font();
    for (u32 n = 0; n < kMessageWindowCount; ++n) {  // closed, as the system set-up leaves them
      message_window(n).number = static_cast<i16>(n);
      message_window(n).message = kMessageBare;
    }
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    for (u32 n = 0; n < kMessageWindowCount; ++n) ps1_w32(kMessageWindowBitsAddr + 4 * n, TextStatus::open_bit(n));
    // Fixed-bank message 3: a rectangle, two glyphs, then a close after three frames.
    ps1_w16(kFixedBankAddr + 2 * 3, 0x40);
    // The bank begins with halfword offsets by message number: entry 3, at byte 6, holds 0x40, so
    // the text has to lie 0x40 bytes into the bank.
    kit_text({0x8C, 16, 0, 20, 0, 10, 4, 1, 2, 0x84, 3, 0}, kFixedBankAddr + 0x40);
    game_block().state = kStatePlay;
    PlayerRecord& p = player();
    p.flags = 1 | 2;
    p.state = 2;  // walking
    p.step = 3;
    // The target and the camera flag start nonzero so that the tests can see the request clear
    // them.
    p.reach_target = 0x800C8000;
    p.camera_flag = 1;
  }
  // One play frame: the request first, then the text windows.
  void frame(u16 pressed = 0) {
    // The order matters: a window that the text step closes is first seen closed by the request
    // one frame later.
    Player_step_request();
    kit_text_frame(pressed, pressed);
  }
  bool window_open(u32 n) { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(n)) != 0; }
};

// Frames until the window closes by itself (two glyphs typed, then the close waits).
constexpr int kOpenFrames = 7;

// Option 0x01 hides the player while the window is open, 0x04 keeps him hidden afterwards, 0x08
// leaves the phase at 0 instead of moving it to 1, and 0x10 sets no_hit until the end.
TEST_F(PlayerMessages, ThePlayerIsHeldWhileTheWindowIsOpenAndLetGoAsTheOptionsSay) {
  struct Case {
    u8 options;
    bool drawn_while_open, drawn_after;
    u8 phase_after;
    u8 no_hit_while_open;
  } cases[] = {
      {0x00, true, true, 1, 0},   {0x01, false, true, 1, 0},  {0x05, false, false, 1, 0},
      {0x08, true, true, 0, 0},   {0x10, true, true, 1, 1},
  };
  for (const Case& c : cases) {
    GameTest::TearDown();
    SetUp();
    PlayerRecord& p = player();
    func_80063BC8(kRequester, c.options, 2, 3);
    frame();
    EXPECT_EQ(p.state, 16) << int(c.options);
    EXPECT_EQ(p.step, 0);
    EXPECT_EQ(p.reach_target, 0u);
    EXPECT_EQ(p.camera_flag, 0);
    EXPECT_TRUE(window_open(2));
    EXPECT_EQ(message_window(2).message, 3);
    // The frame above was the first, so six more make the seven of kOpenFrames. The window closes
    // in the last of them, after the request has already run, which is why pending is still 1
    // there.
    int f = 1;
    for (; f < kOpenFrames; ++f) {
      frame();
      ASSERT_EQ(player_message_request().pending, 1) << int(c.options) << " frame " << f;
      EXPECT_EQ((p.flags & 2) != 0, c.drawn_while_open) << int(c.options);
      EXPECT_EQ(p.no_hit, c.no_hit_while_open) << int(c.options);
      EXPECT_EQ(p.step, 0);
    }
    EXPECT_FALSE(window_open(2));
    frame();  // the first frame that finds the window closed ends the request
    EXPECT_EQ(player_message_request().pending, 0) << int(c.options);
    EXPECT_EQ(p.state, 16);
    EXPECT_EQ(p.step, c.phase_after) << int(c.options);
    EXPECT_EQ((p.flags & 2) != 0, c.drawn_after) << int(c.options);
    EXPECT_EQ(p.no_hit, 0);
    frame();  // nothing more once served
    EXPECT_EQ(p.step, c.phase_after);
  }
}

// Option 0x02 posts the request in state 2 and its first frame moves it to 3. The player's action
// 2 and phase 3 stay untouched, though the target and camera flag are still cleared.
TEST_F(PlayerMessages, KeepingTheActionLeavesItRunningAndShowsThePlayerAtTheEnd) {
  PlayerRecord& p = player();
  func_80063BC8(kRequester, 0x02 | 0x01 | 0x04 | 0x08, 2, 3);
  EXPECT_EQ(player_message_request().state, 2);
  frame();
  EXPECT_EQ(player_message_request().state, 3);
  EXPECT_EQ(p.reach_target, 0u);
  EXPECT_EQ(p.camera_flag, 0);
  EXPECT_TRUE(window_open(2));
  // This loop runs one frame longer than the one in the test above, so it includes the frame that
  // ends the request.
  for (int f = 1; f <= kOpenFrames; ++f) {
    frame();
    EXPECT_EQ(p.state, 2) << "frame " << f;
    EXPECT_EQ(p.step, 3);
  }
  EXPECT_EQ(player_message_request().pending, 0);
  EXPECT_EQ(p.flags & 2, 2) << "shown at the end whatever option 0x04 says";
}

TEST_F(PlayerMessages, AHitReactionClosesEveryWindowAndEndsTheRequestAtOnce) {
  for (const u8 reaction : {11, 12}) {
    for (const u8 options : {0x00, 0x02}) {
      GameTest::TearDown();
      SetUp();
      PlayerRecord& p = player();
      func_80063BC8(kRequester, options, 2, 3);
      // Window 0 gets a message outside the request, so its check covers more than the request's
      // own window 2. Only two of the seven frames run before the reaction, too few for the text
      // to close by itself.
      func_80053A08(0, 3);
      frame();
      frame();
      ASSERT_TRUE(window_open(2));
      p.state = reaction;
      p.step = 4;
      frame();
      EXPECT_EQ(player_message_request().pending, 0) << int(reaction) << " " << int(options);
      EXPECT_FALSE(window_open(0));
      EXPECT_FALSE(window_open(2));
      EXPECT_EQ(p.state, reaction);
      EXPECT_EQ(p.step, 4) << "only a held action moves on";
    }
  }
}

TEST_F(PlayerMessages, PostingOnlyInPlayTheLaterPostWinsAndClearingDropsIt) {
  PlayerMessageRequest& q = player_message_request();
  // The 0xEE fill shows any byte a refused post writes, and any byte an accepted one leaves unset
  // in the whole-record comparison below.
  kit_bytes(kPlayerMessageRequestAddr, std::vector<u8>(12, 0xEE).data(), 12);
  q.pending = 0;
  for (const i8 state : {kStateStageEntry, kStateAreaEntry, kStateSave}) {
    game_block().state = state;
    func_80063BC8(kRequester, 0x10, 1, 9);
    EXPECT_EQ(q.pending, 0) << int(state);
    EXPECT_EQ(q.message, 0xEE);
  }
  game_block().state = kStatePlay;
  func_80063BC8(kRequester, 0x11, 1, 9);
  func_80063BC8(kRequester + 0x100, 0x03, 4, 21);
  // Nothing of the first post remains: options 0x11, window 1 and message 9 give way to 0x03, 4
  // and 21. The third value is state 2 because 0x03 includes option 0x02.
  const PlayerMessageRequest want{1, 0x03, 2, 0, 4, 21, 0, kRequester + 0x100};
  EXPECT_EQ(std::memcmp(&q, &want, sizeof want), 0);
  Player_clear_request();
  for (u32 i = 0; i < 12; ++i) EXPECT_EQ(ps1_r8(kPlayerMessageRequestAddr + i), 0) << i;
  frame();
  EXPECT_EQ(player().state, 2) << "no request, no hold";
  EXPECT_FALSE(window_open(4));
}

}  // namespace
