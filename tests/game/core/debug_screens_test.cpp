// Debug text through the soft GPU, the debug menu on a laid-out player and
// state block, and the crash screen entered through its kernel event.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "console/kernel/kernel.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/game_kit.h"

namespace {

// fmt() lays its strings out from here, clear of the primitives at kPrims and of the scratch
// output that some tests place at 0x80170000.
constexpr Ps1Address kFormats = 0x80150000;  // formats laid out by the tests
constexpr Ps1Address kPrims = 0x80160000;

// One decoded entry of the debug text queue, with x and y in pixels. The defaulted comparison lets
// a test check a whole queue with a single EXPECT_EQ.
struct Line {
  u32 x, y, colour;
  std::string text;
  bool operator==(const Line&) const = default;
};

class DebugScreensTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stand_ins_reset();
    const char digits[] = "0123456789abcdef";
    kit_bytes(kDebugDigits, digits, 16);
    // Each palette gets a recognisable value, so the CLUT halfword of a drawn sprite tells which
    // palette was picked: 0x7C06 is palette 6.
    for (u32 i = 0; i < 16; ++i) ps1_w16(kDebugPalettes + 2 * i, static_cast<u16>(0x7C00 + i));
    kit_bytes(kDebugRainbowColours, std::vector<u8>{3, 4, 5, 6, 7}.data(), 5);
    Debug_clear_text_queue();
    ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
    // ClearOTagR chains the entries backwards and puts the end mark in entry 0, so entry0() finds
    // an empty list until something is linked there.
    ClearOTagR(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + offsetof(DisplayBuffer, ot))), 8);
    ps1_w32(kScratchPrimArea, kPrims);
  }
  // A format in console RAM.
  Ps1Address fmt(const std::string& s) {
    // The size plus one copies the terminating NUL too, which ends the format in console RAM.
    kit_bytes(next_format_, s.c_str(), s.size() + 1);
    const Ps1Address a = next_format_;
    // Rounds the string and its NUL up to a whole word, so formats do not overlap: "HI" takes 4
    // bytes, "ROBOT" takes 8.
    next_format_ += (static_cast<u32>(s.size()) + 4) & ~3u;
    return a;
  }
  // Walks the queue from its start to the write pointer. An entry is four bytes (x high, x low, y,
  // colour) followed by NUL-terminated text, with no padding before the next entry.
  static std::vector<Line> queued() {
    std::vector<Line> out;
    for (Ps1Address a = kDebugTextQueueAddr; a < ps1_r32(kDebugTextWritePtr);) {
      // x needs two bytes because it can pass 255: 300 is stored as 1 and 0x2C.
      Line l{static_cast<u32>(ps1_r8(a) << 8 | ps1_r8(a + 1)), ps1_r8(a + 2), ps1_r8(a + 3), {}};
      a += 4;
      while (ps1_r8(a) != 0) l.text.push_back(static_cast<char>(ps1_r8(a++)));
      out.push_back(l);
      // Steps over the NUL to the next entry's first byte.
      ++a;
    }
    return out;
  }
  // Formats one line through the real append path and reads it back. The queue is cleared first so
  // that q[0] is this line, and a refused line comes back as "<dropped>" instead of an
  // out-of-range read.
  static std::string text_of(Ps1Address format, u32 a = 0, u32 b = 0) {
    Debug_clear_text_queue();
    Debug_text_append(0, format, a, b);
    const auto q = queued();
    return q.empty() ? "<dropped>" : q[0].text;
  }
  // The display buffer's entry 0, in draw order: command word and the three after it.
  static std::vector<std::vector<u32>> entry0() {
    std::vector<std::vector<u32>> prims;
    // A primitive's tag word holds the next address in its low 24 bits and the count of following
    // words in its top 8. The 0x80000000 segment is lost in the link and has to be put back before
    // reading.
    u32 at = ps1_r32(kDisplayBuffersAddr + offsetof(DisplayBuffer, ot)) & 0xFFFFFF;
    // 0xFFFFFF ends the chain. The cap of 2000 keeps a chain that loops on itself from hanging the
    // test.
    while (at != 0xFFFFFF && prims.size() < 2000) {
      const Ps1Address p = 0x80000000 | at;
      const u32 n = ps1_r32(p) >> 24;
      std::vector<u32> words;
      for (u32 i = 1; i <= n; ++i) words.push_back(ps1_r32(p + 4 * i));
      prims.push_back(words);
      at = ps1_r32(p) & 0xFFFFFF;
    }
    return prims;
  }
  // Starts at kFormats again in each test, since gtest builds a new fixture object for each one.
  Ps1Address next_format_ = kFormats;
};

TEST_F(DebugScreensTest, NumbersFollowTheirFlagsAndWidth) {
  // The value is passed as a raw 32-bit word, as the console code takes it, so negative numbers
  // are cast. The table covers the padding flags, the bases, a number wider than its field
  // (printed whole) and the most negative value, whose magnitude does not fit a signed word.
  struct Case {
    const char* format;
    u32 value;
    const char* text;
  } cases[] = {
      {"%5d", static_cast<u32>(-42), "  -42"},
      {"%05d", static_cast<u32>(-42), "-0042"},
      {"%-5d|", static_cast<u32>(-42), "-42  |"},
      {"%+d", 42, "+42"},
      {"% d", 42, " 42"},
      {"%+05d", 42, "  +42"},  // one flag only: the 0 is part of the width
      {"%x", 0xBEEF, "beef"},
      {"%08X", 0x1F, "0000001f"},
      {"%o", 8, "10"},
      {"%b", 5, "101"},
      {"%u", 0xFFFFFFFF, "4294967295"},
      {"%2d", 12345, "12345"},
      {"%ld", 7, "7"},
      {"%i", static_cast<u32>(-2147483647 - 1), "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(fmt(c.format), c.value), c.text) << c.format;
  // The formatter itself: characters written.
  EXPECT_EQ(Debug_text_format_number(kDebugNumSigned | kDebugNumZero | 9, static_cast<u32>(-42), 0x80170000, 5), 5);
  // The length is given explicitly, so the check does not depend on the formatter writing a NUL
  // after the digits.
  EXPECT_EQ(std::string(static_cast<const char*>(ps1_to_host(0x80170000)), 5), "-0042");
  // The low bits of the first argument are the base less one: 9 gave decimal above and 15 gives
  // hex here. 0x123456 has six hex digits, so a width of 2 does not cut it and 6 is returned.
  EXPECT_EQ(Debug_text_format_number(15, 0x123456, 0x80170000, 2), 6);
}

TEST_F(DebugScreensTest, TextConversionsAndEscapes) {
  const Ps1Address word = fmt("ROBOT");
  struct Case {
    std::string format;
    u32 a, b;
    std::string text;
  } cases[] = {
      {"$$", 0, 0, "$"},
      {"a$Ab$\\c", 0, 0, std::string("a\x7F") + "b\x9A" + "c"},
      {"$q", 0, 0, "q"},
      {"100%%", 0, 0, "100%"},
      {"%q", 0, 0, "q"},
      {"[%c]", 'Z', 0, "[Z]"},
      {"[%s]", word, 0, "[ROBOT]"},
      {"[%3s]", word, 0, "[ROB]"},
      {"[%7s]", word, 0, "[ROBOT  ]"},
      {"[%*d]", 4, 9, "[   9]"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(fmt(c.format), c.a, c.b), c.text) << c.format;
}

TEST_F(DebugScreensTest, LinesKeepTheirPositionOrAreDropped) {
  const Ps1Address hello = fmt("HI");
  // The position word packs x in bits 0 to 8, y in bits 9 to 16 and the colour from bit 17.
  // debug_position() takes character cells of 8 pixels, so cell (2, 3) below comes back as (16,
  // 24).
  Debug_text_append(300 | 17 << 9 | 5 << 17, hello);
  Debug_text_append(debug_position(2, 3, 1), hello);
  EXPECT_EQ(queued(), (std::vector<Line>{{300, 17, 5, "HI"}, {16, 24, 1, "HI"}}));
  EXPECT_EQ(ps1_r8(kDebugTextQueueAddr), 1);  // bit 8 of x 300
  // Suppressed text, or a line of another page, is dropped.
  struct Case {
    // A nonzero tag ties a line to the page of that number, so tag 3 is kept on page 3 and dropped
    // on page 4. Tag 0 is kept on page 9 too.
    u32 status, suppress;
    u8 tag, page;
    bool kept;
  } cases[] = {{TextStatus::kSuppressed, 0, 0, 0, false}, {0, 1, 0, 0, false}, {0, 0, 3, 4, false},
               {0, 0, 3, 3, true}, {0, 0, 0, 9, true}};
  for (const Case& c : cases) {
    Debug_clear_text_queue();
    // All four inputs are written for each case, so nothing carries over from the case before.
    ps1_w32(kTextStatusWord, c.status);
    ps1_w32(kDebugSuppressWord, c.suppress);
    ps1_w8(kDebugPageTag, c.tag);
    ps1_w8(kDebugCurrentPage, c.page);
    Debug_text_append(0, hello);
    EXPECT_EQ(queued().size(), c.kept ? 1u : 0u) << c.status << c.suppress << int(c.tag) << int(c.page);
  }
}

TEST_F(DebugScreensTest, AFullQueueDropsLinesThatWouldNotFit) {
  // 95 characters, 4 header bytes and the NUL make an entry of exactly 100 bytes.
  const std::string long_text(95, 'A');
  const Ps1Address f = fmt(long_text);
  for (int i = 0; i < 20; ++i) Debug_text_append(0, f);
  // 12 lines of 100 bytes fill the 1,200 bytes exactly; the rest are dropped.
  EXPECT_EQ(queued().size(), 12u);
  // An entry that ends exactly on the end of the queue is still accepted.
  EXPECT_EQ(ps1_r32(kDebugTextWritePtr), kDebugTextQueueEnd);
  // A line that would cross the end is dropped whole, and nothing past the end is written.
  Debug_clear_text_queue();
  // This entry takes 1150 + 5 = 1155 of the 1200 bytes and leaves 45, too few for the 100-byte
  // line that follows.
  const Ps1Address a = fmt(std::string(1150, 'B'));
  Debug_text_append(0, a);
  // A marker just past the queue, which a partly written line would overwrite.
  ps1_w32(kDebugTextQueueEnd, 0x5A5A5A5A);
  Debug_text_append(0, f);
  EXPECT_EQ(queued().size(), 1u);
  EXPECT_EQ(ps1_r32(kDebugTextQueueEnd), 0x5A5A5A5Au);
  // The refused line left the write pointer where it was, so a 7-byte entry still fits in the
  // remaining 45 bytes.
  Debug_text_append(0, fmt("CD"));
  EXPECT_EQ(queued().size(), 2u);
}

// Follows the pen through the control characters. 0x08 steps back one cell, so 'a' lands on the
// second glyph at x 16; the tab takes the pen from 24 to 56; 0x0A returns to the line's start one
// row down; 0x0B goes down a row and keeps x. The pair 0x0C 0x0D leaves the pen at 24, and the
// space moves it to 32 without a sprite. That makes seven sprites and one draw mode.
TEST_F(DebugScreensTest, DrawingLinksOneSpritePerGlyphOnTopAndEmptiesTheQueue) {
  // '!' glyph 0, '"' glyph 1, 'a' (97) glyph 2 of the second half; controls move the pen.
  Debug_text_append(debug_position(1, 2, 6), fmt(std::string("!\"") + "\x08" + "a\x09!\x0A!\x0B!\x0C\x0D !"));
  Debug_draw_text();
  const auto prims = entry0();
  ASSERT_EQ(prims.size(), 8u);
  // Head of the entry: the draw mode of texture page 31, then the glyphs, last first.
  EXPECT_EQ(prims[0][0] & 0xFF0007FF, 0xE100001Fu);
  // The third glyph comes from the second half of the font, which is one row lower (v 8) and uses
  // the palette 8 further on: colour 6 gives 0x7C0E.
  struct Glyph {
    u32 x, y, u, v, clut;
  } want[] = {{8, 16, 240, 0, 0x7C06},  {16, 16, 248, 0, 0x7C06}, {16, 16, 240, 8, 0x7C0E},
              {56, 16, 240, 0, 0x7C06}, {8, 24, 240, 0, 0x7C06},  {16, 32, 240, 0, 0x7C06},
              {32, 32, 240, 0, 0x7C06}};
  for (u32 i = 0; i < 7; ++i) {
    // Each glyph is linked in front of the one before it, so the first character is at index 7 and
    // the last at index 1, behind the draw mode.
    const auto& w = prims[7 - i];
    ASSERT_EQ(w.size(), 3u);
    // Command 0x74 is a textured 8x8 sprite, and the colour 0x808080 leaves the texture's
    // brightness unchanged.
    EXPECT_EQ(w[0], 0x74808080u) << i;
    EXPECT_EQ(w[1], want[i].y << 16 | want[i].x) << i;
    EXPECT_EQ(w[2], want[i].clut << 16 | want[i].v << 8 | want[i].u) << i;
  }
  // Drawing also rewinds the queue. Without that, the same lines would be drawn again next frame.
  EXPECT_EQ(ps1_r32(kDebugTextWritePtr), kDebugTextQueueAddr);
  // An empty queue draws nothing.
  ps1_w32(kScratchPrimArea, kPrims);
  ClearOTagR(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + offsetof(DisplayBuffer, ot))), 8);
  Debug_draw_text();
  EXPECT_TRUE(entry0().empty());
}

// Character 0x07 switches the rainbow on and, the second time, off again. While it is on, each
// glyph takes the next of the five rainbow colours, wrapping after the last.
TEST_F(DebugScreensTest, TheRainbowTakesItsColoursInTurn) {
  ps1_w32(kDebugRainbowStart, 3);
  ps1_w32(kDebugRainbowFrame, 9);  // wraps this frame: the start colour moves on to 4
  Debug_text_append(debug_position(0, 0, 1), fmt("\x07!!!\x07!"));
  Debug_draw_text();
  const auto prims = entry0();
  ASSERT_EQ(prims.size(), 5u);
  std::vector<u32> cluts;
  // Reads the sprites from last to first to get them back in text order; prims[0] is the draw mode
  // and is left out.
  for (u32 i = 4; i >= 1; --i) cluts.push_back(prims[i][2] >> 16);
  // Rainbow positions 4, 0, 1 give colours 7, 3, 4; then the line's own colour 1.
  EXPECT_EQ(cluts, (std::vector<u32>{0x7C07, 0x7C03, 0x7C04, 0x7C01}));
  EXPECT_EQ(ps1_r32(kDebugRainbowStart), 4u);
  EXPECT_EQ(ps1_r32(kDebugRainbowFrame), 0u);
}

TEST_F(DebugScreensTest, TheGlyphsReachVideoMemoryThroughTheSoftGpu) {
  kit_soft_gpu();
  // The font's 4-bit page 31 (x 960, y 256): glyph 0 at u 240, v 0 all index 1;
  // glyph 1 at u 248 index 2. Palette 6's colours at its CLUT.
  std::vector<u16> font(64 * 16, 0);
  for (u32 y = 0; y < 8; ++y)
    for (u32 x = 0; x < 16; ++x) {
      const u32 px = 240 + x;  // texel column
      const u32 index = x < 8 ? 1 : 2;
      // A 4-bit page packs four texels in a halfword, the leftmost in the lowest bits. Texel 245
      // is halfword 61, shifted by 4.
      font[y * 64 + px / 4] |= static_cast<u16>(index << (4 * (px % 4)));
    }
  VramRect page{960, 256, 64, 16};
  LoadImage(&page, font.data());
  const u16 clut = GetClut(0, 480);
  // Replaces the made-up palette 6 of SetUp() with a real CLUT at (0, 480), because the text below
  // is drawn in colour 6.
  ps1_w16(kDebugPalettes + 2 * 6, clut);
  // In the 15-bit format red is in the low five bits, so index 1 is red and index 2 is green. The
  // two glyphs can then be told apart on screen.
  const u16 colours[16] = {0, 0x001F, 0x03E0};
  VramRect cr{0, 480, 16, 1};
  LoadImage(&cr, colours);
  DisplayBuffer& b = ps1_rec<DisplayBuffer>(kDisplayBuffersAddr);
  // A drawing area at the origin makes screen positions equal to video memory positions, which the
  // pixel checks below rely on.
  SetDefDrawEnv(&b.draw, 0, 0, 320, 240);
  PutDrawEnv(&b.draw);
  Debug_text_append(debug_position(4, 5, 6), fmt("!\""));
  Debug_draw_text();
  // The list is entered at its head and runs down to entry 0, where the text is linked.
  DrawOTag(static_cast<const u32*>(ps1_to_host(kDisplayBuffersAddr + kDisplayBufferOtHead)));
  for (u32 y = 40; y < 48; ++y) {
    // The mask drops bit 15, which is not part of the colour.
    for (u32 x = 32; x < 40; ++x) EXPECT_EQ(kit_vram_at(x, y) & 0x7FFF, 0x001F) << x << "," << y;
    for (u32 x = 40; x < 48; ++x) EXPECT_EQ(kit_vram_at(x, y) & 0x7FFF, 0x03E0) << x << "," << y;
  }
  EXPECT_EQ(kit_vram_at(48, 40), 0);
}

TEST_F(DebugScreensTest, Pad2TurnsThePagesWhileSelectIsHeld) {
  Debug_text_append(0, fmt("X"));
  // Page turning happens inside Debug_draw_text(), so a frame is the two pad 2 masks, held and
  // newly pressed, followed by one draw.
  auto frame = [](u16 held, u16 pressed) {
    ps1_w16(kPad2 + 0x26, held);
    ps1_w16(kPad2 + 0x2A, pressed);
    Debug_draw_text();
    return ps1_r8(kDebugCurrentPage);
  };
  EXPECT_EQ(frame(0x0010, 0x0010), 0);  // without Select nothing
  EXPECT_EQ(frame(0x0011, 0x0010), 1);
  EXPECT_EQ(frame(0x0041, 0x0040), 0);
  EXPECT_EQ(frame(0x0041, 0x0040), 30);  // wraps
  // Held: after 16 frames, one page a frame.
  frame(0x0011, 0x0010);
  // The press above took the page from 30 round to 0, so the first page other than 0 marks the
  // first repeat while the button stays held.
  u32 moved_at = 0;
  for (u32 f = 1; f <= 20 && moved_at == 0; ++f)
    if (frame(0x0011, 0) != 0) moved_at = f;
  EXPECT_EQ(moved_at, 17u);
}

// ---- The debug menu ----

constexpr Ps1Address kMenu = kDebugMenuWorkAddr;

// Adds the tables the menu dispatches through and the lines its pages print. The tests then drive
// it one step at a time through Debug_menu_step().
class DebugMenuTest : public DebugScreensTest {
 protected:
  void SetUp() override {
    DebugScreensTest::SetUp();
    // The order matters, since menu().handler indexes this table: 0 opens, 1 selects and 2 closes.
    kit_words(kDebugMenuHandlers, {game_fn_addr(Debug_menu_open), game_fn_addr(Debug_menu_select),
                                   game_fn_addr(Debug_menu_close)});
    kit_words(kDebugPageHandlers, {game_fn_addr(Dbg_menu_step_normal_weapon), game_fn_addr(Dbg_menu_step_special_weapon),
                                   game_fn_addr(Dbg_menu_step_headgear), game_fn_addr(Dbg_menu_step_pad_layout),
                                   game_fn_addr(Dbg_menu_step_size_choice)});
    lines(kDebugLinesNormal, 2, 0);
    lines(kDebugLinesSpecial, 14, 1);
    lines(kDebugLinesHeadgear, 2, 2);
    lines(kDebugLinesPad, 2, 3);
    lines(kDebugLinesSize, 2, 4);
    // A write pointer at the queue's start means that nothing is queued, so the first request
    // lands in the first slot.
    kit_words(kDiscQueueWritePtr, {kDiscQueueAddr});
    kit_words(kCardMessageTableAddr + 4, {0x80158000, 0x80158100});
  }
  // Lays out n records of 16 bytes: a position word, then the text. The text starts with a space
  // because the menu puts its '>' cursor in that byte.
  static void lines(Ps1Address at, u32 n, u32 column) {
    for (u32 i = 0; i < n; ++i) {
      ps1_w32(at + 16 * i, debug_position(column * 6, i, 0));
      const std::string t = " L" + std::to_string(column) + "-" + std::to_string(i);
      kit_bytes(at + 16 * i + 4, t.c_str(), t.size() + 1);
    }
  }
  // One frame of the menu. A pressed button also counts as held unless held is given, so step(0,
  // mask) stands for a button kept down from earlier. The queue is cleared first, so it shows this
  // step's lines alone.
  static void step(u16 pressed, u16 held = 0) {
    ps1_w16(kPad1PressedMask, pressed);
    ps1_w16(kPad1HeldMask, held ? held : pressed);
    Debug_clear_text_queue();
    Debug_menu_step(kMenu);
  }
  static DebugMenuWork& menu() { return ps1_rec<DebugMenuWork>(kMenu); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
  // The special weapon page's line marked with the cursor, and the highlighted one.
  static i32 marked(Ps1Address at, u32 n, char mark) {
    for (u32 i = 0; i < n; ++i)
      if (mark == '>' ? ps1_r8(at + 16 * i + 4) == '>' : (ps1_r32(at + 16 * i) >> 18 & 1) != 0)
        return static_cast<i32>(i);
    return -1;
  }
};

TEST_F(DebugMenuTest, OpensOnPagesThatShowTheCurrentValues) {
  // Differs from the normal weapon's value, so a page that read the wrong field would highlight
  // the wrong line.
  player().special_weapon = 5;
  player().normal_weapon = 1;
  menu().handler = 0;
  step(0);
  EXPECT_EQ(menu().handler, 1);
  EXPECT_EQ(marked(kDebugLinesSpecial, 14, 'h'), 5);
  EXPECT_EQ(marked(kDebugLinesNormal, 2, 'h'), 1);
  // The card screens' entries 1 and 2 in windows 0 and 1.
  EXPECT_EQ(message_window(0).read_pos, 0x80158000u);
  EXPECT_EQ(message_window(1).read_pos, 0x80158100u);
  EXPECT_NE(message_window(1).flags & TextFlag::kOpen, 0u);
  // Each page prints its lines, the cursor line marked.
  step(0);
  const auto q = queued();
  // 2 + 14 + 2 + 2 + 2 lines: all five pages are printed, not just the selected one.
  EXPECT_EQ(q.size(), 22u);
  EXPECT_EQ(q[0].text, ">L0-0");
  EXPECT_EQ(q[0].colour, 0u);
  EXPECT_EQ(ps1_r32(kDebugLinesNormal + 16) >> 18 & 1, 1u);
}

TEST_F(DebugMenuTest, TheSpecialWeaponPageWrapsRepeatsAndApplies) {
  // The first step runs the open handler and moves on to handler 1, so buttons count from the
  // second step.
  step(0);  // open
  step(0x0020);  // Right: page 1, the special weapon
  EXPECT_EQ(menu().selected, 1);
  step(0x0010);  // Up from line 0 wraps to 13
  EXPECT_EQ(marked(kDebugLinesSpecial, 14, '>'), 13);
  step(0x0040);
  EXPECT_EQ(marked(kDebugLinesSpecial, 14, '>'), 0);
  // Held Down: moves once a frame after 16 frames.
  u32 frames = 0;
  while (marked(kDebugLinesSpecial, 14, '>') == 0 && frames < 30) {
    step(0, 0x0040);
    ++frames;
  }
  EXPECT_EQ(frames, 17u);
  // Choosing moves the highlight; the player's fields are checked after the menu has closed.
  step(0x2000);  // Circle chooses line 1
  EXPECT_EQ(marked(kDebugLinesSpecial, 14, 'h'), 1);
  // The other pages ignore the keys.
  EXPECT_EQ(marked(kDebugLinesNormal, 2, '>'), 0);
  step(0x4000);  // Cross: close on the next step
  EXPECT_EQ(menu().handler, 2);
  step(0);
  // The line number is the weapon's value. The close step also selects the special weapon and sets
  // arming_special.
  EXPECT_EQ(player().special_weapon, 1);
  EXPECT_EQ(player().weapon_selected, 1);
  EXPECT_EQ(player().arming_special, 1);
  EXPECT_EQ(menu().handler, 0);
  EXPECT_EQ(menu().pages[0][0], 3);
}

TEST_F(DebugMenuTest, TwoLinePagesApplyWithASoundSync) {
  kit_words(kHeadgearPacks, {0x00220021});
  step(0);
  step(0x0020);
  step(0x0020);  // page 2: headgear
  EXPECT_EQ(menu().selected, 2);
  step(0x0040);
  step(0x2000);
  Thread_init_slots();
  // Closing waits on the disc queue inside a task.
  Thread_open_slot(1, [] {
    // Start asks for the close as Cross does in the test above, and the next step carries it out.
    step(0x0008);
    step(0);
    // The task must not return from its entry function, so it yields for good once the menu is
    // done.
    for (;;) Thread_yield_with_value(1);
  });
  Thread_slots_run();
  EXPECT_EQ(player().stagger_threshold, 1);
  EXPECT_EQ(ps1_r32(kDiscQueueAddr + 4), 0x22u);  // the headgear's pack queued
  // The page cursor wraps both ways; the size page is not re-entered.
  EXPECT_EQ(menu().page_cursor, 0);
  // Puts the menu straight back in its select state, without another pass through the open
  // handler.
  menu().handler = 1;
  step(0x0080);
  EXPECT_EQ(menu().page_cursor, 4);
  EXPECT_EQ(menu().pages[4][0], 3);  // the size page is not re-entered
  step(0x0020);
  EXPECT_EQ(menu().page_cursor, 0);
  EXPECT_EQ(menu().pages[1][0], 1);
  menu().root = 7;
  Debug_menu_clear_root_word();
  EXPECT_EQ(menu().root, 0u);
}

// ---- The crash screen ----

constexpr Ps1Address kTcb = 0x80000900;
constexpr Ps1Address kBreakAt = 0x80030000;

// Builds the thread state the crash screen reads, a break instruction at the stopped address and
// the screen's text tables. It then installs the handler, so a test needs only to deliver the
// event.
class CrashScreenTest : public DebugScreensTest {
 protected:
  void SetUp() override {
    DebugScreensTest::SetUp();
    // The running thread's block, through the kernel's pointer.
    kit_words(PC_KERNEL_PROCESS_PTR, {0x80000800});
    kit_words(0x80000800, {kTcb});
    // Each register holds its own number in the low half, so a value printed in the wrong place
    // shows at once.
    for (u32 i = 0; i < 32; ++i) ps1_w32(kTcb + 8 + 4 * i, 0x11110000 + i);
    // 0x88 is 8 + 32 * 4, right behind the registers. The first word is the address where
    // execution stopped; the last is the cause, with the exception code from bit 2 up, so 9 << 2
    // selects the name EXC9.
    kit_words(kTcb + 0x88, {kBreakAt, 0xAAAA0001, 0xBBBB0002, 0xCCCC0003, 9 << 2});
    // The low six bits 0x0D make this a break instruction and the code sits from bit 6 up. The
    // screen reads it at the stopped address to choose between the two break messages.
    kit_words(kBreakAt, {7168u << 6 | 0x0D});
    for (u32 i = 0; i < 16; ++i) kit_words(kCrashNames + 4 * i, {fmt("EXC" + std::to_string(i))});
    kit_words(kCrashNameLine, {debug_position(1, 1, 2), fmt("%s AT %08x")});
    kit_words(kCrashBreak7168, {debug_position(1, 2, 2), fmt("DIVIDE BY ZERO")});
    kit_words(kCrashBreak6144, {debug_position(1, 2, 2), fmt("OVERFLOW")});
    // 32 registers and the five words after them. The first 20 labels go down column 1 from row 4
    // and the rest stand in column 21.
    for (u32 i = 0; i < 37; ++i) {
      const u8 e[4] = {static_cast<u8>(i < 20 ? 1 : 21), static_cast<u8>(4 + (i < 20 ? i : i < 32 ? i - 20 : i - 16)),
                       3, 0};
      kit_bytes(kCrashLabels + 8 * i, e, 4);
      kit_words(kCrashLabels + 8 * i + 4, {fmt("R" + std::to_string(i))});
    }
    kit_bytes(kCrashWordFormat, "%08x %08x %08x", 15);
    kit_bytes(kCrashHalfFormat, "%08x %04x", 10);
    ps1_w8(kPad1, 0xFF);
    ps1_w8(kPad2, 0xFF);
    Debug_install_crash_handler();
  }
  static void crash() { DeliverEvent(kCrashEventClass, kCrashEventSpec); }
};

TEST_F(CrashScreenTest, TheEventShowsTheExceptionAndTheRegisters) {
  EXPECT_EQ(ps1_r32(kCrashEventHandle), PC_EVENT_HANDLE_BASE);
  EXPECT_EQ(pc_kernel_critical_depth(), 0u);
  // Left on, this would drop every line of the crash text, so the screen has to clear it first;
  // the check near the end confirms that.
  ps1_w32(kDebugSuppressWord, 1);
  kit_run_passes(crash, 2);
  // The lines of the first pass wait in the queue for the second's drawing.
  const auto q = queued();
  // Two heading lines, 37 labels and 37 values, in that order. More lines may follow, hence the
  // lower bound.
  ASSERT_GE(q.size(), 2u + 37 + 37);
  EXPECT_EQ(q[0], (Line{8, 8, 2, "EXC9 AT 80030000"}));
  EXPECT_EQ(q[1], (Line{8, 16, 2, "DIVIDE BY ZERO"}));
  EXPECT_EQ(q[2], (Line{8, 32, 3, "R0"}));
  EXPECT_EQ(q[2 + 37], (Line{56, 32, 0, "11110000"}));
  EXPECT_EQ(q[2 + 37 + 19], (Line{56, 32 + 8 * 19, 0, "11110013"}));
  // Value 20 starts the second column: back at y 32, with x 216. Its text ends in 14 because 20 is
  // printed in hex.
  EXPECT_EQ(q[2 + 37 + 20], (Line{216, 32, 0, "11110014"}));
  EXPECT_EQ(q[2 + 37 + 32], (Line{216, 128, 0, "80030000"}));
  EXPECT_EQ(q[2 + 37 + 36], (Line{216, 160, 0, "00000024"}));
  EXPECT_EQ(ps1_r32(kDebugSuppressWord), 0u);
  // The buffers as the crash screen sets them: each draws on what it shows.
  const DisplayBuffer& b0 = ps1_rec<DisplayBuffer>(kDisplayBuffersAddr);
  const DisplayBuffer& b1 = ps1_rec<DisplayBuffer>(kDisplayBuffersAddr + sizeof(DisplayBuffer));
  EXPECT_EQ(b0.disp.disp.y, 256);
  EXPECT_EQ(b0.draw.clip.y, 0);
  EXPECT_EQ(b1.disp.disp.y, 0);
  EXPECT_EQ(b1.draw.clip.y, 256);
  EXPECT_EQ(b0.draw.draw_to_display, 1);
  EXPECT_EQ(b1.draw.clear_bg, 1);
  // The primitive pointer must have moved from kPrims into the crash screen's own area, which
  // spans 0x40000 bytes here.
  EXPECT_GE(ps1_r32(kScratchPrimArea), kCrashPrimAreas);
  EXPECT_LT(ps1_r32(kScratchPrimArea), kCrashPrimAreas + 0x40000);
}

TEST_F(CrashScreenTest, MemoryViewsShowWordsHalfwordsOrBytes) {
  // The bytes lie in memory as 04 03 02 01, so the first halfword reads 0304 and the byte view
  // starts with 04.
  kit_words(0x80000000, {0x01020304, 0x05060708});
  struct Case {
    u32 kind;
    const char* first;
  } cases[] = {{1, "80000000 01020304 05060708"}, {2, "80000000 0304"},
               {3, "80000000 04 03 02 01 08 07 06 05"}};
  for (const Case& c : cases) {
    Debug_clear_text_queue();
    Debug_mem_view_draw(0x80000000, static_cast<i32>(c.kind) - 1);
    const auto q = queued();
    // 16 lines, 8 pixels apart: y runs from 40 to 40 + 15 * 8 = 160.
    ASSERT_EQ(q.size(), 16u);
    EXPECT_EQ(q[0], (Line{16, 40, 0, c.first}));
    EXPECT_EQ(q[15].y, 160u);
  }
}

TEST_F(CrashScreenTest, TheMemoryCursorStepsByTheHeldButtonAndStaysInItsArea) {
  const Ps1Address cell = 0x80170000;
  // Down and Up move by 8 bytes, or by 0x80, 0x800 or 0x8000 with 0x8000, 0x4000 or 0x2000 also
  // held. The highest addresses, 0x801FFF80 and 0x1F800380, leave 0x80 bytes before the end of RAM
  // and of the scratchpad. A move that would leave the area is not made at all: 0x1F800008 less
  // 0x800 stays put instead of stopping at 0x1F800000.
  struct Case {
    u32 from;
    u16 held;
    u32 to;
  } cases[] = {
      {0x80001000, 0x0040, 0x80001008},          {0x80001000, 0x0010, 0x80000FF8},
      {0x80001000, 0x8040, 0x80001080},          {0x80001000, 0x4040, 0x80001800},
      {0x80000000, 0x2040, 0x80008000},          {0x80000000, 0x0010, 0x80000000},
      {0x801FFF80, 0x0040, 0x801FFF80},          {0x801FFF78, 0x0040, 0x801FFF80},
      {0x1F800380, 0x0040, 0x1F800380},          {0x1F800000, 0x0040, 0x1F800008},
      {0x1F800008, 0x4010, 0x1F800008},          {0x80001000, 0x0000, 0x80001000},
  };
  for (const Case& c : cases) {
    ps1_w32(cell, c.from);
    ps1_w16(kPad2 + 0x26, c.held);
    Debug_move_memory_cursor(cell);
    EXPECT_EQ(ps1_r32(cell), c.to) << std::hex << c.from << " " << c.held;
  }
}

TEST_F(CrashScreenTest, TheTrapFlagAndTheBreakRoutine) {
  // Half of the combination: these pad 1 buttons alone must leave the flag as it is.
  ps1_w16(kPad1HeldMask, 0x0F00);
  Debug_toggle_trap_flag();
  EXPECT_EQ(ps1_r32(kDebugTrapWord), 0u);  // pad 2's Circle as well
  ps1_w16(kPad2 + 0x26, 0x2000);
  Debug_toggle_trap_flag();
  EXPECT_EQ(ps1_r32(kDebugTrapWord), 1u);
  Debug_toggle_trap_flag();
  EXPECT_EQ(ps1_r32(kDebugTrapWord), 0u);
  // The break ends the process, so gtest runs it in a child process and matches "break" against
  // its error output.
  EXPECT_DEATH(Cpu_break_1_6(), "break");
}

}  // namespace
