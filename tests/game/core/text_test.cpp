// The message windows and the text command language, run frame by frame over
// texts laid out as message banks with the kit's handler tables, pad input
// per frame, and the glyph sprites each frame draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/sound/sndlib.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/weapon_kit.h"
#include "tests/game/kit/text_kit.h"

namespace {

using Bytes = std::vector<u8>;
// One frame of pad input. Both words go to kit_text_frame separately, so a row can give a press
// without a hold, as {0, kDown} does, and a hold without a press, as {kConfirm, 0} does.
struct Pad {
  u16 held = 0, pressed = 0;
};
// One expected value in console memory. A width of 1 or 2 reads that many bytes and any other
// width reads four. Reads are unsigned, so a negative halfword is written out as its bits: -6 is
// 0xFFFA.
struct Ram {
  Ps1Address at;
  u32 bytes;
  u32 value;
};

// These are bit masks in the pad word. kCancel is bit 12, the same button that fast-forwards text
// and stops a voice stream when held, so a row that holds it can meet more than one effect.
constexpr u16 kUp = 0x10, kRight = 0x20, kDown = 0x40, kCancel = 0x1000, kConfirm = 0x4000;
constexpr Ps1Address kVar = 0x800D0000;  // the kit's variable n is this + n
// Window records lie 196 bytes apart, so window n starts at kMessageWindowsAddr + 196 * n. Rows
// below add field offsets to these bases.
constexpr Ps1Address kWin0 = kMessageWindowsAddr, kWin1 = kMessageWindowsAddr + 196;
constexpr Ps1Address kBank = kKitTextAddr;
constexpr u32 kOpen0 = TextStatus::kAnyOpen | TextStatus::open_bit(0);

// The window rectangle every case text starts with: (16, 20), 10 x 4 cells.
Bytes R(std::initializer_list<u8> rest) {
  // Positions are 16-bit values with the low byte first, while the cell counts are single bytes.
  // This makes a prefix of 7 bytes, and the tests that compute addresses inside a text count on
  // it: the first byte passed in lands at the message's start + 7.
  Bytes b{0x8C, 16, 0, 20, 0, 10, 4};
  for (u8 x : rest) b.push_back(x);  // not insert: GCC 12 at -O3 warns of a bound it cannot reach
  return b;
}
std::vector<Pad> frames(std::size_t n) { return std::vector<Pad>(n); }
// Appends one more frame, so then(frames(10), pad) gives ten idle frames and the input in frame
// 11.
std::vector<Pad> then(std::vector<Pad> p, Pad last) {
  p.push_back(last);
  return p;
}
// The frame is counted from 1 to match the case names, so at(8, 3, pad) puts the input in p[2]
// with two idle frames before it. A frame of 0 or one above n would index outside the vector.
std::vector<Pad> at(std::size_t n, std::size_t frame, Pad pad) {
  std::vector<Pad> p(n);
  p[frame - 1] = pad;
  return p;
}
// Adds input to a frame of an existing run, which lets calls nest: at(at(8, 3, a), 8, b) presses a
// in frame 3 and b in frame 8. The run's length does not change.
std::vector<Pad> at(std::vector<Pad> p, std::size_t frame, Pad pad) {
  p[frame - 1] = pad;
  return p;
}
// Glyphs on one line from (x, y), each moving on by its width.
std::vector<KitGlyph> line(i32 x, i32 y, std::initializer_list<u32> codes, u32 shade = 128, u32 colour = 0) {
  // The x of a glyph is the sum of the widths before it. From x = 16, codes 1, 2 and 3 land at 16,
  // 25 and 35, as glyph 1 is 9 wide and glyph 2 is 10.
  std::vector<KitGlyph> g;
  for (u32 c : codes) {
    g.push_back({x, y, c, shade, colour});
    x += kit_glyph_width(c);
  }
  return g;
}
// The first list is taken by value and extended, so the order of the result is the order of the
// arguments. That matters because the glyph check compares by position.
std::vector<KitGlyph> cat(std::vector<KitGlyph> a, const std::vector<KitGlyph>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Lays out a bank as a table of 16-bit offsets from kBank, one per message, followed by the
// messages end to end. With messages of 11, 0 and 2 bytes the offsets are 6, 17 and 17: an empty
// message takes no room and shares its offset with the one after it. Offsets must fit in 16 bits.
void kit_bank(const std::vector<Bytes>& messages) {
  const u32 n = static_cast<u32>(messages.size());
  u32 off = 2 * n;
  for (u32 i = 0; i < n; ++i) {
    ps1_w16(kBank + 2 * i, static_cast<u16>(off));
    kit_text(messages[i], kBank + off);
    off += static_cast<u32>(messages[i].size());
  }
}
// Flags are numbered from the top bit of a byte. Flag 100 is byte 12 and mask 0x80 >> 4 = 0x08.
// Writing the bit directly keeps a row's setup apart from the flag commands it tests, and the
// other seven flags of the byte keep their values.
void raw_flag(u32 n, bool on) {
  const Ps1Address b = kStoryFlagsAddr + n / 8;
  const u8 bit = static_cast<u8>(0x80 >> (n & 7));
  ps1_w8(b, on ? (ps1_r8(b) | bit) : (ps1_r8(b) & ~bit));
}
// Fills the unused tail with 0xFF, so entries left from an earlier list cannot be taken for
// current ones. The count is stored separately and covers just the entries given.
void answer_list(std::initializer_list<u8> entries) {
  u32 i = 0;
  for (u8 e : entries) ps1_w8(kAnswerListAddr + i++, e);
  for (; i < kAnswerListSize; ++i) ps1_w8(kAnswerListAddr + i, 0xFF);
  ps1_w32(kAnswerListCount, static_cast<u32>(entries.size()));
}
// A second window showing a text that stops at once.
void open_idle_window(u32 n) {
  // Texts are 0x10 bytes apart, so idle windows do not overwrite one another. Message number 255
  // marks a bare text: the address is then the text itself and not a bank with an offset table.
  kit_text({0x85}, 0x80152000 + 0x10 * n);
  func_8005382C(static_cast<i32>(n), 0x80152000 + 0x10 * n, 255);
}
// The stand-ins' calls, then the sound requests queued, as one text.
std::string trace() {
  // The queue is read from its start up to the write pointer, which SetUp puts back to the start.
  // A space comes before each sound entry and none after it, so a search string ending in a space,
  // such as "Sound_queue_command(129,0,100) ", matches only when something was queued after that
  // request.
  std::string t = stand_in_log().joined();
  for (Ps1Address a = kSoundCommandQueueAddr; a < ps1_r32(kSoundCommandWritePtr); a += sizeof(SoundCommand)) {
    const SoundCommand& r = ps1_rec<SoundCommand>(a);
    t += " Sound_queue_command(" + std::to_string(r.id) + "," + std::to_string(r.a) + "," + std::to_string(r.b) + ")";
  }
  return t;
}
bool log_has(const std::string& s) { return trace().find(s) != std::string::npos; }

// One row of the table test. Rows are aggregates filled in by position, so a new field belongs at
// the end unless the rows change too. The defaults switch checks off: a zero mask with a zero want
// passes for any status, an empty log string is skipped, and glyphs left at nullopt are not
// compared, whereas an empty glyph vector demands that nothing is drawn.
struct TextCase {
  const char* name;
  std::vector<Bytes> messages;  // the bank; message 0 opens in window 0
  std::vector<Pad> pads;        // one frame each
  std::function<void()> setup;
  u32 status_mask = 0, status_want = 0;
  std::vector<Ram> ram;
  std::optional<std::vector<KitGlyph>> glyphs;  // the last frame's glyphs
  std::string log_has;
  std::string log_lacks;
  u32 layer = 3;
  std::function<void()> check;
};

// Fixture for the window tests that call the frame step directly. Its SetUp is also called by
// hand, after GameTest::TearDown, wherever one test needs several fresh starts, so SetUp must
// rebuild everything a case depends on.
class Text : public GameTest {
 protected:
  // The base class goes first because the rest writes into the console memory it prepares. Tables
  // come before the tests' own banks and setups, which may overwrite parts of them.
  void SetUp() override {
    GameTest::SetUp();
    stand_ins_reset();
    kit_weapons_endless();
    kit_text_tables();
    Debug_clear_text_queue();  // as the system set-up leaves it
    // Gives each window its own number and marks it as holding no bank message. Later checks
    // compare the message field with kMessageBare after a window closes.
    for (u32 n = 0; n < kMessageWindowCount; ++n) {
      message_window(n).number = static_cast<i16>(n);
      message_window(n).message = kMessageBare;
    }
    // Tables the commands read: three weapon texts, the name alphabet, text
    // tables whose every entry is a text that shows glyph 7 and returns.
    for (u32 s = 0; s < 3; ++s)
      for (u32 i = 0; i < 8; ++i) ps1_w8(kWeaponStateTexts + 8 * s + i, static_cast<u8>(50 + s));
    // Consecutive codes make a step in the alphabet visible as a step in the glyph: in the name
    // entry row, pressing up on glyph 30 must store 31.
    for (u32 i = 0; i < kNameAlphabetSize; ++i) ps1_w8(kNameAlphabet + i, static_cast<u8>(30 + i));
    kit_text({7, 0x91}, 0x80153F00);
    // Every screen effect's routine does nothing.
    kit_words(kScreenFxRoutineTable, {game_fn_addr(Scene_idle_handler)});
    // All three tables point at the same text, so a row that calls through any of them expects
    // glyph 7 followed by the glyph after its own command. That shows the call was made and that
    // it returned.
    for (Ps1Address table : {kAnswerTextTable, kFlagTextTable, kPartTextTable})
      for (u32 i = 0; i < 8; ++i) ps1_w32(table + 4 * i, 0x80153F00);
    // Unlike the shared text above, every stock entry has its own copy, 0x10 bytes apart. The
    // seven zero bytes are room for the seven glyphs of a number, which the stock choice writes
    // into the text before calling it.
    for (u32 i = 0; i < 8; ++i) {
      kit_text({0, 0, 0, 0, 0, 0, 0, 0x91}, 0x80153E00 + 0x10 * i);
      ps1_w32(kStockTextTable + 4 * i, 0x80153E00 + 0x10 * i);
    }
    // Both queues start empty with the write pointer at the first slot, so tests can look for the
    // first request at the queue's base address.
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
  }
};

// Runs each row from a fresh start: message 0 of the row's bank opens in window 0, one frame runs
// per pad entry, and the state after the last frame is checked. Jump rows use short messages as
// markers: message 2 (tail2) shows glyph 3 and message 3 (tail3) shows glyph 4, so the glyph drawn
// tells which operand was taken. Byte 0x85 stops a text and leaves its window open.
TEST_F(Text, TheCommandLanguageFrameByFrame) {
  const Bytes tail2 = {3, 0x85}, tail3 = {4, 0x85};
  // Rows leave their trailing fields at the defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
  const TextCase cases[] = {
      {"glyphs move on by their widths, one a frame with a blip",
       {R({1, 2, 3, 0x85})}, frames(3), nullptr, kOpen0, kOpen0, {}, line(16, 20, {1, 2, 3}),
       "Sound_queue_command(132,0,100)"},
      {"speed 0 types up to a stopping command in one frame, without a blip",
       {R({0x8A, 0, 0, 1, 2, 3, 0x8B, 10, 0, 0x85})}, frames(1), nullptr, 0, 0,
       {{kWin0 + 0x3F, 1, 0}}, line(16, 20, {1, 2, 3}), "", "Sound_queue_command"},
      {"speed 3: a glyph every third frame",
       {R({0x8A, 3, 0, 1, 2, 0x85})}, frames(6), nullptr, 0, 0, {}, line(16, 20, {1, 2})},
      {"newline, colour and the line colour",
       {R({0x89, 5, 1, 0x86, 2, 0x85})}, frames(2), nullptr, 0, 0, {{kWin0 + 0x3B, 1, 1}},
       cat(line(16, 20, {1}, 128, 5), line(16, 32, {2}))},
      {"line step, x advance, 12-pixel space and glyph position",
       {R({1, 0xAF, 20, 2, 0xA0, 30, 0, 3, 0xED, 4, 0xDB, 100, 0, 50, 0, 5, 0x85})}, frames(5), nullptr, 0, 0, {},
       std::vector<KitGlyph>{{16, 20, 1, 128, 0}, {16, 40, 2, 128, 0}, {56, 40, 3, 128, 0}, {79, 40, 4, 128, 0},
                             {100, 50, 5, 128, 0}}},
      {"shade and variable shade",
       {R({0xB0, 64, 1, 0xAE, 3, 7, 2, 0xAE, 3, 8, 3, 0x85})}, frames(3), [] { ps1_w8(kVar + 3, 7); }, 0, 0, {},
       std::vector<KitGlyph>{{16, 20, 1, 64, 0}, {25, 20, 2, 128, 0}, {35, 20, 3, 64, 0}}},
      {"a wait of 3 frames holds the next glyph",
       {R({1, 0x8B, 3, 0, 2, 0x85})}, frames(4), nullptr, 0, 0, {}, line(16, 20, {1})},
      {"after the wait the glyph follows",
       {R({1, 0x8B, 3, 0, 2, 0x85})}, frames(5), nullptr, 0, 0, {}, line(16, 20, {1, 2})},
      {"wait and close: the window and its status bits go",
       {R({1, 0x84, 2, 0})}, frames(5), nullptr, TextStatus::kAnyOpen | TextStatus::open_bit(0), 0,
       {{kWin0, 4, 0}, {kWin0 + 0xC2, 2, 255}}},
      {"the frame the wait closes the window it is still drawn",
       {R({1, 0x84, 2, 0})}, frames(4), nullptr, 0, 0, {{kWin0 + 0xC2, 2, 255}, {kWin0 + 3, 1, 0}},
       line(16, 20, {1})},
      {"wait and new page: the page starts after the command",
       {R({1, 0x89, 4, 2, 0x87, 0, 0, 3, 0x85})}, frames(8), nullptr, 0, 0, {{kWin0 + 0x3C, 1, 4}},
       line(16, 20, {3}, 128, 4)},
      {"the new page ends the page in the status word",
       {R({1, 0x87, 0, 0, 2, 0x85})}, frames(2), nullptr, TextStatus::kPageEnded, TextStatus::kPageEnded, {}},
      {"call a bank message and return",
       {R({1, 0x90, 1, 3, 0x85}), {2, 0x91}}, frames(3), nullptr, 0, 0, {{kWin0 + 0xC0, 2, 0}},
       line(16, 20, {1, 2, 3})},
      {"jump to message 2 clears the colours",
       {R({0x89, 6, 1, 0xBF, 0, 2, 9}), {}, tail2}, frames(2), nullptr, 0, 0,
       {{kWin0 + 0xC2, 2, 2}, {kWin0 + 0x3E, 1, 0}}, line(16, 20, {3})},
      {"a jump target of 255 goes on after the operands",
       {R({0xBF, 0, 255, 1, 0x85})}, frames(1), nullptr, 0, 0, {}, line(16, 20, {1})},
      {"the random form with one target",
       {R({0xD5, 1, 2, 9}), {}, tail2}, frames(1), nullptr, 0, 0, {{kWin0 + 0xC2, 2, 2}}, line(16, 20, {3})},
      {"flag branch, flag set", {R({0x9C, 100, 0, 2, 3}), {}, tail2, tail3}, frames(1), [] { raw_flag(100, true); },
       0, 0, {}, line(16, 20, {3})},
      {"flag branch, flag clear", {R({0x9C, 100, 0, 2, 3}), {}, tail2, tail3}, frames(1), nullptr, 0, 0, {},
       line(16, 20, {4})},
      {"flag set and clear", {R({0x9A, 0x20, 0x03, 0x9B, 0x21, 0x03, 1, 0x85})}, frames(1),
       [] { raw_flag(801, true); }, 0, 0, {}, line(16, 20, {1}), "", "", 3,
       [] {
         // The operands are low byte first: 0x20, 0x03 is 800 and 0x21, 0x03 is 801. Flag 801 was
         // set in the setup, so finding it clear proves that the second command did something.
         EXPECT_TRUE(Sce_flag_test(800));
         EXPECT_FALSE(Sce_flag_test(801));
       }},
      {"stage and area jump", {R({0xA6, 4, 2, 2, 3}), {}, tail2, tail3}, frames(1),
       [] {
         // Stage 4 and area 2 match the command's first two operands, so the third one, message 2,
         // is taken. The next row changes the stage to 5 and gets the fourth, message 3.
         game_block().stage = 4;
         game_block().area = 2;
       },
       0, 0, {}, line(16, 20, {3})},
      {"stage and area jump elsewhere", {R({0xA6, 4, 2, 2, 3}), {}, tail2, tail3}, frames(1),
       [] { game_block().stage = 5; }, 0, 0, {}, line(16, 20, {4})},
      {"jump by the level word", {R({0xEB, 40, 60, 2, 3}), {}, tail2, tail3}, frames(1),
       [] { ps1_w32(kFadeLevelWordC1B70, 50); }, 0, 0, {}, line(16, 20, {3})},
      {"branch on the two counters", {R({0xC2, 3, 2}), {}, tail2, tail3}, frames(1),
       [] {
         // With counter A at 1 and B at 2 the second operand is taken. It names message 2, so
         // glyph 3 is drawn; the first operand would have given glyph 4.
         ps1_w8(kShopCounterA, 1);
         ps1_w8(kShopCounterB, 2);
       },
       0, 0, {}, line(16, 20, {3})},
      {"branch on funds: the fee can be paid", {R({0xC3, 2, 3, 3}), {}, tail2, tail3}, frames(1),
       [] {
         // Only the first operand is 2 here, and the other two are 3, so glyph 3 can come from no
         // branch but the first. The counters differ by 2, a fee that 1000 covers.
         game_block().money = 1000;
         ps1_w8(kShopCounterA, 1);
         ps1_w8(kShopCounterB, 3);
       },
       0, 0, {}, line(16, 20, {3})},
      {"branch on funds: nothing can be paid", {R({0xC3, 2, 2, 3}), {}, tail2, tail3}, frames(1),
       [] {
         // The first two operands are both 2, so glyph 4 from message 3 can come only from the
         // last one. This row sets no money and puts the level word at 200.
         ps1_w8(kShopCounterA, 1);
         ps1_w8(kShopCounterB, 3);
         ps1_w32(kFadeLevelWordC1B70, 200);
       },
       0, 0, {}, line(16, 20, {3})},
      {"variable set", {R({0xAC, 5, 9, 0x85})}, frames(1), nullptr, 0, 0, {{kVar + 5, 1, 9}}},
      {"no fast-forward and no blip", {R({0x94, 0xA1, 1, 0x85})}, frames(1), nullptr, 0, 0,
       {{kWin0 + 3, 1, (TextFlag::kOpen | TextFlag::kNoFastForward | TextFlag::kNoBlip) >> 24}}, line(16, 20, {1}),
       "", "Sound_queue_command"},
      {"fast-forward and the blip back", {R({0x94, 0xA1, 0x98, 0xA2, 1, 0x85})}, frames(1), nullptr, 0, 0,
       {{kWin0 + 3, 1, TextFlag::kOpen >> 24}}, line(16, 20, {1}), "Sound_queue_command(132"},
      {"waits while another window is open", {R({0x8D, 1, 1, 0x85})}, frames(2), [] { open_idle_window(1); }, 0, 0,
       {}, std::vector<KitGlyph>{}},
      {"goes on when the other window has its flag 17", {R({0x8D, 1, 1, 0x85})}, frames(2),
       [] {
         // Same text and window as the row before, where the wait holds. The flag must be added
         // after opening, since opening a window sets its flags afresh.
         open_idle_window(1);
         message_window(1).flags |= TextFlag::kVariant;
       },
       0, 0, {}, line(16, 20, {1})},
      {"sound request", {R({0x8E, 0x10, 0x00, 0x85})}, frames(1), nullptr, 0, 0, {}, std::nullopt,
       "Sound_queue_command(16,0,0)"},
      {"text request in another window", {R({0x99, 1, 2, 0x85}), {}, tail2}, frames(1), nullptr,
       TextStatus::open_bit(1), TextStatus::open_bit(1), {{kWin1 + 0xC2, 2, 2}, {kWin1 + 0x6C, 4, kBank + 2 * 3 + 11 + 1}}},
      {"text request on the chosen answer", {R({0xB9, 1, 2, 2, 0x85}), {}, tail2}, frames(1),
       [] { ps1_w32(kTextStatusWord, 1); }, 0, 0, {{kMessageWindowsAddr + 2 * 196 + 0xC2, 2, 2}}},
      {"text request on a variable", {R({0xBB, 4, 6, 1, 2, 0x85}), {}, tail2}, frames(1),
       [] { ps1_w8(kVar + 4, 6); }, 0, 0, {{kWin1 + 0xC2, 2, 2}}},
      {"plain choice: down, then confirm takes answer 1 and jumps",
       {R({0x96, 0x00, 0x01, 0xED, 1, 0x86, 0x96, 0x00, 0x10, 0xED, 2, 0x97, 0x00, 2, 3}), {}, tail2, tail3},
       at(at(8, 3, {0, kDown}), 8, {0, kConfirm}), nullptr, 0xFF | TextStatus::kChosen, 1 | TextStatus::kChosen,
       {{kWin0 + 0xC2, 2, 3}, {kWin0 + 0x71, 1, 1}}, std::nullopt, "Sound_queue_command(129,0,100) "},
      {"plain choice while waiting: the cursor glyph and the dimmed answer",
       {R({0x96, 0x00, 0x01, 0xED, 1, 0x86, 0x96, 0x00, 0x10, 0xED, 2, 0x97, 0x00, 2, 3})}, frames(4), nullptr,
       TextStatus::kAnswerWait, TextStatus::kAnswerWait, {},
       cat(line(16, 20, {kGlyphCursor, 1}), line(28, 32, {2}, 80))},
      {"choice: cancel when allowed takes the last answer",
       {R({0x96, 0x00, 0x01, 0xED, 1, 0x96, 0x00, 0x10, 0xED, 2, 0x97, 0x80, 255, 255, 0x85})},
       at(8, 8, {0, kCancel | kConfirm}), nullptr, 0xFF | TextStatus::kChosen, 1 | TextStatus::kChosen,
       {{kWin0 + 1, 1, 0x88}}, std::nullopt, "Sound_queue_command(131"},
      {"choice starts at the remembered answer", {R({0x96, 0, 1, 0xED, 1, 0x96, 0x10, 0, 0xED, 2, 0x97, 0x40, 255, 255, 0x85})},
       frames(3), [] { message_window(0).remembered[0] = 1; }, 0, 0, {{kWin0 + 0x71, 1, 1}}},
      {"choice with the list answer (0xE8)", {R({0x96, 0, 1, 0xED, 1, 0x96, 0x10, 0, 0xED, 2, 0xE8, 0x00, 255, 255, 0x85})},
       at(8, 8, {0, kConfirm}), [] { answer_list({7, 9}); }, 0xFF | TextStatus::kChosen, 7 | TextStatus::kChosen, {}},
      {"sort choice (0xEA) sorts by the statistic and stays", {R({0x96, 0, 1, 0xED, 1, 0x96, 0x10, 0, 0xED, 2, 0xEA, 0x01, 255, 255, 0x85})},
       at(8, 8, {0, kConfirm}),
       [] {
         // Owned: empty, part 2 (stat 1 = 3), empty, part 4 (stat 1 = 5).
         const u8 owned[] = {0, 2, 0, 4};
         // Part p has its statistics at row p - 1, eight bytes a row, so parts 2 and 4 use rows 1
         // and 3. Sorting puts part 4 (5) before part 2 (3) and the empty places last: bytes 4, 2,
         // 0, 0, which read as the word 0x00000204. kChosen must stay clear, since sorting is not
         // an answer.
         kit_bytes(kOwnedPartListAddr, owned, sizeof owned);
         ps1_w8(kVarnockPartStats + 8 * 1, 3);
         ps1_w8(kVarnockPartStats + 8 * 3, 5);
       },
       TextStatus::kChosen, 0, {{kOwnedPartListAddr, 4, 0x00000204}}},
      {"answer wait: confirm after five frames", {R({0x96, 0, 1, 0xED, 1, 0x96, 0x10, 0, 0xED, 2, 0xD9})},
       at(8, 8, {0, kConfirm}), nullptr, 0xFF | TextStatus::kChosen | TextStatus::kVariant,
       TextStatus::kChosen | TextStatus::kVariant, {}},
      {"answer wait: cancel", {R({0x96, 0, 1, 0xED, 1, 0x96, 0x10, 0, 0xED, 2, 0xD9})}, at(8, 8, {0, kCancel}),
       nullptr, 0xFF | TextStatus::kCancelled, 1 | TextStatus::kCancelled, {}},
      {"whole-byte choice moves and notes the window", {R({0xD7, 0, 1, 0, 0, 0xED, 1, 0xD7, 0, 0, 0, 0, 0xED, 2, 0x97, 0, 255, 255})},
       at(4, 3, {0, kDown}), nullptr, 0, 0, {{kWin0 + 0x71, 1, 1}, {kAnswerNoticeWord, 4, 1u << 17}}},
      {"toggle answer: right sets its variable and shows its help",
       {R({0xAD, 0, 0x01, 2, 1, 2, 3, 0xED, 1, 0xAD, 0, 0x10, 2, 1, 2, 3, 0xED, 2, 0x97, 0x00, 255, 255}), {}, tail2,
        tail3},
       at(3, 3, {0, kRight}), nullptr, 0, 0, {{kVar + 2, 1, 1}, {kWin1 + 0xC2, 2, 3}}, std::nullopt,
       "Sound_queue_command(130"},
      {"scrolling list: down from the last shown entry scrolls",
       {R({0xB7, 0, 1, 0xED, 0x89, 0, 1, 0xB7, 0x10, 0, 0xED, 0x89, 0, 2, 0x97, 0x01, 255, 255})}, at(4, 4, {0, kDown}),
       [] { answer_list({0, 1, 2, 3, 4, 5, 6}); }, 0, 0,
       {{kAnswerListBase, 1, 1}, {kWin0 + 0x71, 1, 1}, {screen_fx_slot_addr(0), 2, 0x0101},
        {screen_fx_slot_addr(0) + 5, 1, 2}, {screen_fx_slot_addr(1), 2, 0x0101}, {screen_fx_slot_addr(1) + 5, 1, 2}}},
      {"list entry: up at the first entry scrolls back by two",
       {R({0xDD, 0, 1, 0, 0, 0xED, 1, 0xDD, 0, 0, 0, 0, 0xED, 2, 0x97, 0x00, 255, 255})}, at(4, 4, {0, kUp}),
       [] {
         // The list has seven entries and is scrolled to 3. Up at the first shown entry moves the
         // base to 3 - 2 = 1, and the marked entry becomes 255.
         answer_list({0, 1, 2, 3, 4, 5, 6});
         ps1_w8(kAnswerListBase, 3);
       },
       0, 0, {{kAnswerListBase, 1, 1}, {kAnswerListMarked, 1, 255}}},
      {"list answer: a confirm in the fourth frame is not taken", {R({0xDC})}, at(4, 4, {0, kConfirm}),
       [] { answer_list({3}); }, 0xFF | TextStatus::kChosen, 0, {{kAnswerNoticeWord, 4, 67}}},
      {"list answer: confirm after the four-frame settle takes entry + 64", {R({0xDC})}, at(5, 5, {0, kConfirm}),
       [] {
         // The answer reported is the list entry plus 64, so entry 3 gives 67. Three effect slots
         // are switched on to show the extent of the clean-up: the confirm clears slots 0 and 1
         // and leaves slot 2 running.
         answer_list({3});
         for (u32 n : {0u, 1u, 2u}) ps1_w8(screen_fx_slot_addr(n), 1);
       },
       0xFF | TextStatus::kChosen, 67 | TextStatus::kChosen,
       {{kAnswerNoticeWord, 4, 67}, {screen_fx_slot_addr(0), 1, 0}, {screen_fx_slot_addr(1), 1, 0},
        {screen_fx_slot_addr(2), 1, 1}}},
      {"money copied and written as glyphs", {R({0xBA, 0, 0, 0, 0, 0, 0, 0, 0x85})}, frames(7),
       [] { game_block().money = 4213; }, 0, 0, {{kWin0 + 0x40, 4, 4213}}, line(16, 20, {70, 70, 14, 12, 11, 13, 10})},
      {"price of the list entry", {R({0xC0, 0, 0, 0, 0, 0, 0, 0, 0x85})}, frames(7),
       [] {
         // Prices are halfwords indexed by the list entry, so entry 2 is read at offset 4. Digit d
         // is glyph 10 + d and a zero glyph ends the number: 350 becomes three blanks, 13, 15, 10
         // and the closing 10.
         answer_list({2});
         ps1_w16(kShopPriceTable + 4, 350);
       },
       0, 0, {}, line(16, 20, {70, 70, 70, 13, 15, 10, 10})},
      {"price number", {R({0x92, 0, 0, 0, 0, 0, 0, 0, 0x85})}, frames(7), [] { ps1_w32(kTextPrice, 42); }, 0, 0, {},
       line(16, 20, {71, 71, 71, 71, 14, 12, 10})},
      {"count fee", {R({0xC5, 0, 0, 0, 0, 0, 0, 0, 0x85})}, frames(7),
       [] {
         // Counters 2 and 5 differ by 3 and the number written is 30, ten for each count. It shows
         // as 13, 10 and then the closing zero glyph.
         ps1_w8(kShopCounterA, 2);
         ps1_w8(kShopCounterB, 5);
       },
       0, 0, {}, line(16, 20, {71, 71, 71, 71, 13, 10, 10})},
      {"number value as two digits after five blanks", {R({0xCD, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0x85})}, frames(3),
       [] { ps1_w32(kTextNumberValue, 7); }, 0, 0, {}, line(76, 20, {kGlyphZeroLead, 17})},
      {"timer as minutes, seconds and tenths", {R({0xCD, 0, 0, 0, 40, 0, 0, 40, 0, 0, 0x85})}, frames(7),
       [] { ps1_w32(kTextTimerValue, 30 * 75 + 15); }, 0, 0, {}, line(16, 20, {11, 40, 11, 15, 40, 15, 10})},
      {"call by the call index", {R({0xC1, 4, 0x85})}, frames(2),
       [] {
         // Index 2 leads to call text 57, the same entry the next row reaches with operand 2 in
         // the command itself. The called text shows glyph 3 and returns, and glyph 4 follows from
         // the caller.
         ps1_w8(kTextCallIndex, 2);
         kit_call_text(57, {3, 0x91});
       },
       0, 0, {}, line(16, 20, {3, 4})},
      {"call of a call-table entry", {R({0xD0, 2, 4, 0x85})}, frames(2), [] { kit_call_text(57, {3, 0x91}); }, 0, 0,
       {}, line(16, 20, {3, 4})},
      {"call of the selected item sets its flag", {R({0xC7, 4, 0x85})}, frames(2),
       [] {
         // The flag set is 1280 plus the index, so index 2 sets 1282. The row that buys item 3
         // checks flag 1283 by the same rule.
         ps1_w8(kTextCallIndex, 2);
         kit_call_text(57, {3, 0x91});
       },
       0, 0, {}, line(16, 20, {3, 4}), "", "", 3, [] { EXPECT_TRUE(Sce_flag_test(1282)); }},
      {"answer list: cleared, then built from the flag bytes by the draw", {R({0xDF, 1, 0x85})}, frames(1),
       [] {
         // The old entries of 9 must vanish when the list is rebuilt. Bits count from the top
         // through both bytes: 0xA0 gives 0 and 2, and 0x01 in the second byte gives 15. The list
         // is then 0, 2, 15, 0xFF, with a count of 3.
         answer_list({9, 9, 9, 9});
         ps1_w8(kFlagBytesDF, 0xA0);
         ps1_w8(kFlagBytesDF + 1, 0x01);
       },
       0, 0, {{kAnswerListAddr, 4, 0xFF0F0200}, {kAnswerListCount, 4, 3}, {kAnswerListBase, 1, 0}}},
      {"flag bits listed and counted into a jump to byte 2", {R({0xCA, 9, 2, 9, 9, 9, 9, 9, 9}), {}, tail2},
       frames(1),
       [] { ps1_w8(kFlagByteCA, 0x41); }, 0, 0, {{kAnswerListAddr, 4, 0x00080701}, {kAnswerListCount, 4, 2}}, line(16, 20, {3})},
      {"the chosen answer through the list", {R({0xCB, 0x85})}, frames(1),
       [] {
         // The low byte of the status word holds the chosen answer, here 1. The command looks it
         // up in the list and puts the entry back in its place, so the byte goes from 1 to 9.
         answer_list({5, 9});
         ps1_w32(kTextStatusWord, 1);
       },
       0xFF, 9, {}},
      {"shop list: two items offered jump to byte 5", {R({0xB8, 9, 9, 9, 9, 2, 9}), {}, tail2}, frames(1),
       [] {
         // With the offset at 1000, flags 1001, 1003 and 1004 stand for items 1, 3 and 4. Flag 875
         // takes item 3 out again, which leaves the list 1, 4 with a count of 2. The operands
         // other than byte 5 name message 9, which the bank does not have.
         ps1_w16(kShopListBitOffsets, 1000);
         for (u32 f : {1001u, 1003u, 1004u}) raw_flag(f, true);
         raw_flag(875, true);
       },
       0, 0, {{kAnswerListAddr, 4, 0xFFFF0401}, {kAnswerListCount, 4, 2}}, line(16, 20, {3})},
      {"buying: price, pay, owned flag", {R({0xBC, 0, 0xBD, 0x85})}, frames(1),
       [] {
         // Item 3 has its price at offset 6 of the halfword table. The first command records the
         // item and the price of 100, and the second pays it, so 500 becomes 400 and the owned
         // flag 1280 + 3 is set.
         answer_list({3});
         ps1_w16(kShopPriceTable + 6, 100);
         game_block().money = 500;
       },
       0, 0, {{kShopItem, 1, 3}, {kTextPrice, 4, 100}, {kShopCannotPay, 1, 0}, {kGameStateBlockAddr + 0x1C, 4, 400}},
       std::nullopt, "", "", 3, [] { EXPECT_TRUE(Sce_flag_test(1283)); }},
      {"buying what cannot be paid", {R({0xBC, 0, 0x85})}, frames(1),
       [] {
         // A price of 100 against 50 must set the cannot-pay byte. This text leaves out the paying
         // command, so the row looks at the test for funds alone.
         answer_list({3});
         ps1_w16(kShopPriceTable + 6, 100);
         game_block().money = 50;
       },
       0, 0, {{kShopCannotPay, 1, 1}}},
      {"price added, price paid, count fee charged", {R({0xC8, 0xD2, 0xD2, 0xC4, 0, 0x85})}, frames(1),
       [] {
         // The balance is checked once, after all four commands, so an error in one of them shows
         // as a wrong total and not by name. The last command also brings counter A from 5 to the
         // value of B, 3.
         ps1_w32(kTextPrice, 30);
         game_block().money = 100;
         ps1_w8(kShopCounterA, 5);
         ps1_w8(kShopCounterB, 3);
       },
       0, 0, {{kGameStateBlockAddr + 0x1C, 4, 90}, {kShopCounterA, 1, 3}}},
      {"life charge waits 2 a frame up to the maximum", {R({0xB2, 1, 0x85})}, frames(2),
       [] {
         // Life is 10 and the maximum, at +0xB0, is 14, so two frames of 2 reach it exactly. Glyph
         // 1 must not be drawn yet: the frame that fills the last points still counts as waiting.
         ps1_w16(kPlayerRecordAddr + kPlayerLifeOffset, 10);
         ps1_w16(kPlayerRecordAddr + 0xB0, 14);
       },
       0, 0, {{kPlayerRecordAddr + kPlayerLifeOffset, 2, 14}}, std::vector<KitGlyph>{}},
      {"weapon charge 16 a frame", {R({0xB3, 1, 0x85})}, frames(2),
       [] {
         // Row 2 gets a maximum of 20 and the byte at +0x172 selects that row. The charge adds 16
         // in the first frame and must stop at 20 in the second, not go on to 32. The slot is
         // found at 0x4F4 + 8 * 2, with the amount at +6.
         kit_weapon_rows(2, {{0, 20, 0, 0}});
         ps1_w8(kPlayerRecordAddr + 0x172, 2);
       },
       0, 0, {{kPlayerRecordAddr + 0x4F4 + 8 * 2 + 6, 2, 20}}, std::vector<KitGlyph>{}},
      {"weapon charge without a maximum goes on", {R({0xB3, 1, 0x85})}, frames(1), nullptr, 0, 0, {},
       line(16, 20, {1})},
      {"gauge release waits a frame", {R({0xB4, 1, 0x85})}, frames(1), [] { ps1_w8(kHudLifeRow + 0x0F, 1); }, 0, 0,
       {{kHudLifeRow + 0x0F, 1, 0}, {kHudLifeRow + 0x0D, 1, 3}, {kHudLifeRow + 0x09, 1, 6}}, std::vector<KitGlyph>{}},
      {"two-condition jump: hold clear, full", {R({0xB5, 9, 9, 9, 2}), {}, tail2}, frames(5), nullptr, 0, 0, {},
       line(16, 20, {3})},
      {"screen effect start", {R({0xA7, 0, 0, 2, 0, 6, 0, 2, 0, 0x85})}, frames(1), nullptr, 0, 0,
       {{screen_fx_slot_addr(2), 2, 0x0101}, {screen_fx_slot_addr(2) + 5, 1, 2}}},
      {"screen effect stop", {R({0xA7, 1, 0, 3, 0, 0, 0, 0, 0, 0x85})}, frames(1),
       [] { ps1_w8(screen_fx_slot_addr(3), 1); }, 0, 0, {{screen_fx_slot_addr(3), 1, 0}}},
      // The word 0x0401 is follow mode 1, variant 4; the player straight ahead
      // along +z is bearing 2048; the normal view's shot pitch is 0, whatever the
      // camera's own pitch.
      {"camera aim holds the scene, starts the move and waits while it runs",
       {R({0xA5, 0x01, 0x04, 0, 2, 0x00, 0xFF, 40, 0, 10, 0, 1, 0x85})}, frames(3),
       [] {
         // The expected values follow from the operands. The turn 0xFF00 is -256, so the bearing
         // becomes 2048 - 256 = 0x700, and the height operand 10 moves the look-at from -50 to
         // -40. The camera's pitch of 300 is there to show that it is left out: the result is the
         // operand, 40.
         kit_math_tables();
         auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
         cam.look_at[1] = -50;
         cam.pitch = 300;
         cam.mode = 3;
         ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[2] = 1000;
       },
       0, 0,
       {{kSceneWorkAddr, 1, 1}, {kSceneWorkAddr + 1, 1, 0xFF}, {kCameraRecordAddr + 0x04, 2, 0x0401},
        {kCameraRecordAddr + 0x0A, 1, 64}, {kCameraRecordAddr + 0x3C, 4, 512}, {kCameraRecordAddr + 0x40, 4, 0x700},
        {kCameraRecordAddr + 0x44, 4, 40}, {kCameraRecordAddr + 0x8C, 4, static_cast<u32>(-40)}},
       std::vector<KitGlyph>{}},
      {"camera aim in the aim view adds to its pitch; a scene-camera word moves without holding the scene",
       {R({0xA5, 0x03, 0x00, 0, 2, 0, 0, 0xF0, 0xFF, 0, 0, 1, 0x85})}, frames(1),
       [] {
         // In this view the camera's pitch does count: 300 plus the operand 0xFFF0, which is -16,
         // gives 284. The mode word is 3, and for it both scene bytes must stay 0.
         kit_math_tables();
         auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
         cam.pitch = 300;
         cam.view_kind = 3;
         ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[2] = 1000;
       },
       0, 0,
       {{kSceneWorkAddr, 1, 0}, {kSceneWorkAddr + 1, 1, 0}, {kCameraRecordAddr + 0x04, 1, 3},
        {kCameraRecordAddr + 0x44, 4, 284}}},
      {"the aim's end gives the scene back and returns the camera behind the player", {R({0xA9, 1, 0x85})},
       frames(1),
       [] {
         // The saved scene number 7 must come back into the second scene byte, and the hold in the
         // first one must drop to 0. Glyph 1 in the same frame shows that this command does not
         // wait.
         ps1_w32(kCameraSavedSceneId, 7);
         ps1_w8(kSceneWorkAddr, 1);
       },
       0, 0, {{kSceneWorkAddr, 1, 0}, {kSceneWorkAddr + 1, 1, 7}, {kCameraRecordAddr + 1, 1, 2}}, line(16, 20, {1})},
      {"voice stream: queued, then waits for the drive", {R({0x8F, 0, 0, 0, 0, 1, 0x85})}, frames(2),
       [] {
         // Builds the two look-ups for group 0, entry 0: one table leads to the word 40, the other
         // through two pointers to the pair 100, 200. The queued request must carry 40. The drive
         // is not marked as reading, so the text still waits after two frames and draws nothing.
         kit_words(kXaGroupFileTable, {0x800D1000});
         kit_words(0x800D1000, {40});
         kit_words(kXaGroupEntryTable, {0x800D1010});
         kit_words(0x800D1010, {0x800D1020});
         kit_words(0x800D1020, {100, 200});
       },
       0, 0, {{kDiscQueueAddr, 4, kDiscXaStream}, {kDiscQueueAddr + 4, 4, 40}}, std::vector<KitGlyph>{}},
      {"voice stream started once the drive reads", {R({0x8F, 0, 0, 0, 0, 1, 0x85})}, frames(1),
       [] {
         // Same tables as the row above, but the drive already reads when the text runs. One frame
         // is then enough for the status bit that says the stream has started.
         kit_words(kXaGroupFileTable, {0x800D1000});
         kit_words(0x800D1000, {40});
         kit_words(kXaGroupEntryTable, {0x800D1010});
         kit_words(0x800D1010, {0x800D1020});
         kit_words(0x800D1020, {100, 200});
         ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
       },
       TextStatus::kStreamStarted, TextStatus::kStreamStarted, {}},
      // The prompt is a debug text line at (132, 64).
      {"button wait shows the prompt", {R({0x9F, 1, 0x85})}, frames(17), nullptr, 0, 0,
       {{kDebugTextQueueAddr, 1, 0}, {kDebugTextQueueAddr + 1, 1, 132}, {kDebugTextQueueAddr + 2, 1, 64}},
       std::vector<KitGlyph>{}},
      {"button wait ends on a held button", {R({0x9F, 1, 0x85})}, then(frames(10), {kConfirm, 0}), nullptr,
       TextStatus::kButtonWaitEnded, TextStatus::kButtonWaitEnded, {}, line(16, 20, {1})},
      {"stream wait does not wait without a stream", {R({0xA4, 5, 0, 1, 0x85})}, frames(1), nullptr, 0, 0, {},
       line(16, 20, {1})},
      {"scroll after the delay moves the text up", {R({1, 0x9D, 0, 0, 2, 0x85})}, frames(4), nullptr, 0, 0,
       {{kWin0 + 0x38, 2, 0xFFFA}}, line(16, 14, {1})},
      {"frame placed around the text", {R({0x93, 3, 4, 1, 0x85})}, frames(2), nullptr, 0, 0,
       {{kWin0 + 0x88, 2, 0xFFFC}, {kWin0 + 0x94, 2, 124}, {kWin0 + 0x96, 2, 52}, {kWin0 + 0x7C, 1, 3}},
       line(16, 20, {1})},
      {"frame unfolding from the middle line", {R({0x93, 0, 4, 1, 0x85})}, frames(2), nullptr, 0, 0,
       {{kWin0 + 0x8A, 2, 0}, {kWin0 + 0x92, 2, 48}, {kWin0 + 0x8C, 2, 124}, {kWin0 + 0x7D, 1, 1}}},
      {"a draw-handler wait without an animation goes on", {R({0xA8, 1, 0x85})}, frames(1), nullptr, 0, 0, {},
       line(16, 20, {1})},
      {"layer", {R({0xD8, 5, 1, 0x85})}, frames(1), nullptr, 0, 0, {{kWin0 + 0x3D, 1, 5}}, line(16, 20, {1}), "", "",
       5},
      {"name glyphs copied from the record row", {R({0xCC, 0, 0, 0, 0x85})}, frames(3),
       [] {
         // Record rows are 16 bytes, with the name as halfwords from +4, so row 2 starts its name
         // at 32 + 4. The three zero operands are overwritten with 20, 21 and 22 before the text
         // reaches them as glyphs.
         ps1_w32(kTextParam, 2);
         for (u32 i = 0; i < 3; ++i) ps1_w16(kBestRecordRows + 32 + 4 + 2 * i, static_cast<u16>(20 + i));
       },
       0, 0, {}, line(16, 20, {20, 21, 22})},
      {"name entry: up, confirm, confirm stores the row", {R({0xB0, 128, 30, 0xB0, 128, 40, 0xCE, 2, 1, 0x85})},
       {{}, {}, {0, kUp}, {0, kConfirm}, {0, kConfirm}, {}}, [] { ps1_w32(kTextParam, 1); }, 0, 0,
       {{kBestRecordRows + 16 + 4, 2, 31}, {kBestRecordRows + 16 + 6, 2, 40}}, line(16, 20, {31, 40, 1})},
      {"number entry: up on the last digit, confirm", {R({0xB0, 128, 10, 0xB0, 128, 10, 0xE9, 2, 0x85})},
       {{}, {}, {0, kUp}, {0, kConfirm}}, nullptr, 0, 0,
       {{kWin0 + 0x40, 4, 1}, {kAnswerListAddr + 5, 2, 0x0A0B}, {kAnswerListAddr, 1, 72}}},
      {"weapon text by row state: equipped with its level", {R({0xD1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0x85})}, frames(8),
       [] {
         // Weapon row 3 is owned through flag 1280 + 3 and equipped through the byte at +0x171.
         // That picks the third state text, made of glyph 52, and its eighth glyph is replaced by
         // the level: 2 becomes glyph 12.
         raw_flag(1283, true);
         ps1_w8(kPlayerRecordAddr + 0x171, 3);
         ps1_w8(kPlayerRecordAddr + 0x4F4 + 8 * 3, 2);
       },
       0, 0, {}, line(16, 20, {52, 52, 52, 52, 52, 52, 52, 12})},
      {"call by weapon row: none", {R({0xD4, 3, 2, 3, 4, 5, 0x85}), {}, {1, 0x91}}, frames(2), nullptr, 0, 0, {},
       line(16, 20, {1, 5})},
      {"call by flag: the fixed text", {R({0xDA, 5, 0, 8, 0x85})}, frames(2), nullptr, 0, 0, {}, line(16, 20, {7, 8})},
      {"call by answer list entry", {R({0xC9, 0, 8, 0x85})}, frames(2), [] { answer_list({4}); }, 0, 0, {},
       line(16, 20, {7, 8})},
      {"call by the list entry under the cursor", {R({0xE0, 8, 0x85})}, frames(2), [] { answer_list({4}); }, 0, 0,
       {}, line(16, 20, {7, 8})},
      {"call by the equipped part; the colour operand before becomes 0",
       {R({0x89, 9, 0xE1, 0, 1, 8, 0x85})}, frames(2), [] { ps1_w8(kEquippedPartsAddr + 1, 3); }, 0, 0,
       {{kBank + 2 + 7 + 1, 1, 0}}, line(16, 20, {7, 8})},
      {"stock choice writes what is missing and calls its text", {R({0xE7, 0, 0x85})}, frames(7),
       [] {
         // Entry 2 with the counter at 100 must show 150 as missing: glyphs 11, 15, 10 and the
         // closing zero. They are written into that entry's own text, which the command then
         // calls.
         answer_list({2});
         game_block().counter_30 = 100;
       },
       0, 0, {}, line(16, 20, {70, 70, 70, 11, 15, 10, 10})},
      {"stock choices listed and counted into a jump", {R({0xE6, 0}), {}, {}, {}, tail2}, frames(1),
       [] { raw_flag(573, true); }, 0, 0, {{kAnswerListAddr, 4, 0xFFFF0600}, {kAnswerListCount, 4, 2}},
       line(16, 20, {3})},
      {"help text by the cursor", {R({0xD6, 1, 2, 0x85}), {}, tail2}, frames(1), nullptr, 0, 0,
       {{kWin1 + 0xC2, 2, 2}}},
      {"help text by the list entry", {R({0xDE, 1, 2, 0x85}), {}, tail2, tail3}, frames(1), [] { answer_list({1}); },
       0, 0, {{kWin1 + 0xC2, 2, 3}}},
      {"help text by the owned part", {R({0xE3, 1, 2, 0x85}), {}, tail2, tail3}, frames(1),
       [] { ps1_w8(kOwnedPartListAddr, 2); }, 0, 0, {{kWin1 + 0xC2, 2, 3}}},
      {"help text by the short list", {R({0xE5, 1, 2, 0x85}), {}, tail2, tail3}, frames(1), [] { answer_list({1}); },
       0, 0, {{kWin1 + 0xC2, 2, 3}}},
      {"list entry selects the call index", {R({0xB6, 1, 2, 0x85})}, frames(1),
       [] {
         // Entry 4 with list kind 1 must give index 36, which is 32 above the entry itself.
         answer_list({4});
         ps1_w8(kAnswerListKind, 1);
       },
       0, 0, {{kTextCallIndex, 1, 36}}},
      {"part slot answer: confirm opens its message and marks the status", {R({0xE2, 1, 2, 2, 3}), {}, tail2},
       at(6, 6, {0, kConfirm}), nullptr, (1u << 15) | TextStatus::kVariant, (1u << 15) | TextStatus::kVariant,
       {{kWin1 + 0xC2, 2, 2}}},
      {"part swap: confirm exchanges the parts", {R({0xE4, 1, 2, 2, 3}), {}, tail2}, at(6, 6, {0, kConfirm}),
       [] {
         // Part p has its statistics at row p - 1, so parts 5 and 7 use rows 4 and 6. The two rows
         // hold different values, so reading the weapon's levels from the part swapped out would
         // give 0x06060606 and fail. The confirm comes in frame 6, once the choice has settled.
         ps1_w8(kOwnedPartListAddr, 5);
         ps1_w8(kEquippedPartsAddr, 7);
         kit_words(kVarnockPartStats + 8 * 4, {0x04030201});  // part 5's four stats
         kit_words(kVarnockPartStats + 8 * 6, {0x06060606});  // part 7's
       },
       // The arm weapon's levels are those of the part swapped in.
       0, 0, {{kOwnedPartListAddr, 1, 7}, {kEquippedPartsAddr, 1, 5}, {kWin1 + 0xC2, 2, 2},
              {kPlayerRecordAddr + kPlayerWeaponSlots + 8, 4, 0x04030201}}},
      {"second part swap", {R({0xEC, 1, 2, 2, 3}), {}, tail2}, at(6, 6, {0, kConfirm}),
       [] { ps1_w8(kOwnedPartListAddr + 16, 5); }, 0, 0, {{kOwnedPartListAddr + 16, 1, 0}, {kEquippedPartsAddr, 1, 5}}},
      {"card-screen background", {R({0x95, 1, 0x85})}, frames(1), nullptr, 0, 0, {{kWin0 + 0x7C, 1, 7}},
       line(16, 20, {1})},
  };
#pragma GCC diagnostic pop
  // Cases share one gtest test, so memory is torn down and rebuilt by hand between them. The first
  // TearDown ends the SetUp that gtest ran, and gtest's own TearDown ends the last case.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameTest::TearDown();
    SetUp();
    kit_bank(c.messages);
    // The setup runs before the window opens, so it can change tables, the bank and the status
    // word that the opening sees. Window fields set here must be ones that opening leaves alone,
    // such as the remembered answer.
    if (c.setup) c.setup();
    // A window that does not open ends the whole test here, since the later checks of this case
    // would have no meaning.
    ASSERT_EQ(func_8005382C(0, kBank, 0), 1);
    for (const Pad& p : c.pads) kit_text_frame(p.held, p.pressed);
    EXPECT_EQ(ps1_r32(kTextStatusWord) & c.status_mask, c.status_want);
    for (const Ram& r : c.ram) {
      // Narrow reads are widened without sign, to compare with the row's 32-bit value.
      const u32 v = r.bytes == 1 ? ps1_r8(r.at) : r.bytes == 2 ? ps1_r16(r.at) : ps1_r32(r.at);
      EXPECT_EQ(v, r.value) << std::hex << "at 0x" << r.at;
    }
    if (c.glyphs) {
      // Glyphs are collected for one layer, so a text that changes its layer must name it in the
      // row. They reflect the last frame run, not the sum of all frames.
      const std::vector<KitGlyph> got = kit_text_glyphs(c.layer);
      std::string seen;
      for (const KitGlyph& g : got)
        seen += "(" + std::to_string(g.x) + "," + std::to_string(g.y) + "," + std::to_string(g.glyph) + "," +
                std::to_string(g.shade) + "," + std::to_string(g.colour) + ")";
      // Adds the glyphs actually drawn to any failure below, so a mismatch in one field can be
      // read in its context.
      SCOPED_TRACE(seen);
      EXPECT_EQ(got.size(), c.glyphs->size());
      // A wrong count does not stop the test, so the loop is bounded by both lists and compares
      // the glyphs they have in common.
      for (std::size_t i = 0; i < got.size() && i < c.glyphs->size(); ++i) {
        EXPECT_EQ(got[i].x, (*c.glyphs)[i].x) << i;
        EXPECT_EQ(got[i].y, (*c.glyphs)[i].y) << i;
        EXPECT_EQ(got[i].glyph, (*c.glyphs)[i].glyph) << i;
        EXPECT_EQ(got[i].shade, (*c.glyphs)[i].shade) << i;
        EXPECT_EQ(got[i].colour, (*c.glyphs)[i].colour) << i;
      }
    }
    if (!c.log_has.empty()) {
      EXPECT_TRUE(log_has(c.log_has)) << trace();
    }
    if (!c.log_lacks.empty()) {
      EXPECT_FALSE(log_has(c.log_lacks)) << trace();
    }
    if (c.check) c.check();
  }
}

}  // namespace

namespace {

// Texts from anywhere (cards included) never take the engine past its
// tables, stacks or the five windows: each is a fatal error naming the window.
TEST_F(Text, TextThatWouldRunPastItsBuffersIsAFatalError) {
  // The message field is a regular expression matched against the error output, which is why the
  // parentheses in it are escaped.
  struct Case {
    const char* name;
    Bytes text;
    const char* message;
  } cases[] = {
      {"a no-op at speed 0 would loop for ever", R({0x8A, 0, 0, 0x85}), "text window 0: parse pass does not stop \\(byte 0x85\\)"},
      {"nine nested calls", R({0x90, 1}), "text window 0: text calls nested deeper than 8 \\(byte 0x90\\)"},
      {"a return without a call", R({0x91}), "text window 0: text return without a call \\(byte 0x91\\)"},
      {"a random jump over no targets", R({0xD5, 0}), "break 7, 0"},
      {"a window operand past window 4", R({0x8D, 5}), "text window 0: window operand out of range \\(byte 0x8D\\)"},
      {"a text request to window 9", R({0x99, 9, 1}), "text window 0: window operand out of range \\(byte 0x99\\)"},
      {"a variable whose address is not RAM", R({0xAC, 200, 1}),
       "text window 0: jump or call target outside console RAM \\(byte 0xAC\\)"},
      {"a layer outside the 8 entries", R({0xD8, 0xF0, 1}), "text window 0: layer out of range \\(byte 0xD8\\)"},
      {"an animation past the nine", R({0x93, 9, 0}), "text window 0: frame animation number out of range \\(byte 0x93\\)"},
      {"a name row past the 15", R({0xB0, 128, 30, 0xCE, 1}), "text window 0: record row out of range \\(byte 0xCE\\)"},
      {"a call-table entry that is 0", R({0xD0, 30}), "text window 0: jump or call target outside console RAM \\(byte 0xD0\\)"},
      {"a byte past the last command", R({0xF3}), "text window 0: no such text command \\(byte 0xF3\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameTest::TearDown();
    SetUp();
    // Message 1 calls itself. A text that calls it uses one level, and its own eight calls make
    // the ninth, one more than the limit of 8.
    kit_bank({c.text, {0x90, 1}, {}, {0x85}});
    // Record rows are 0 to 14, so 15 is the first number outside. Only the name row case reads it.
    ps1_w32(kTextParam, 15);
    // Gives variable 200 an address outside console RAM for the case that writes to it.
    ps1_w32(kTextVariableTable + 4 * 200, 0x1F000000);
    ASSERT_EQ(func_8005382C(0, kBank, 0), 1);
    // The statement runs in a child process, so the death leaves this process and its memory as
    // they were. Four frames are run because some texts type a glyph before they come to the
    // failing command.
    EXPECT_DEATH(
        {
          for (int f = 0; f < 4; ++f) kit_text_frame(0, 0);
        },
        c.message);
  }
  // Windows are numbered 0 to 4, so 5 is the first bad number. This one fails on opening, before
  // any frame runs.
  EXPECT_DEATH(func_8005382C(5, kBank, 0), "text window 5: no such window to open message 0 in");
}

TEST_F(Text, MessagesOpenCloseAndSuppress) {
  kit_bank({R({1, 2, 0x85}), R({3, 0x85})});
  // Window 4 shows a text and plays a stream; opening window 2 closes it and stops the stream.
  ASSERT_EQ(func_8005382C(4, kBank, 1), 1);
  // Sets the stream flag by hand, so the stop request can be checked without starting a real
  // stream.
  message_window(4).flags |= TextFlag::kStream;
  ASSERT_EQ(func_8005382C(2, kBank, 0), 1);
  EXPECT_EQ(message_window(4).flags, 0u);
  EXPECT_EQ(message_window(4).message, kMessageBare);
  EXPECT_EQ(ps1_r32(kDiscQueueAddr), kDiscControl);
  EXPECT_EQ(ps1_r32(kDiscQueueAddr + 8), 1u);
  const MessageWindow& w = message_window(2);
  // Compared as a whole and not by bit: a freshly opened window has kOpen and no other flag.
  EXPECT_EQ(w.flags, TextFlag::kOpen);
  EXPECT_EQ(w.speed, 1);
  EXPECT_EQ(w.layer, 3);
  EXPECT_EQ(w.scroll_step, 2);
  EXPECT_EQ(w.shade, 0x80);
  EXPECT_EQ(w.bank, kBank);
  // Message 0 starts right behind the offset table, and a bank of two messages has a table of 4
  // bytes. Page start and read position begin at the same place.
  EXPECT_EQ(w.page, kBank + 4);
  EXPECT_EQ(w.read_pos, w.page);
  // Window 4's open bit stays until the next frame's windows run.
  EXPECT_EQ(ps1_r32(kTextStatusWord), TextStatus::kAnyOpen | TextStatus::open_bit(2) | TextStatus::open_bit(4));
  kit_text_frame(0, 0);
  EXPECT_EQ(ps1_r32(kTextStatusWord) & TextStatus::open_bit(4), 0u);
  // A bare text, then the fixed bank.
  kit_text({1, 0x85}, 0x80152000);
  ASSERT_EQ(func_8005382C(1, 0x80152000, 255), 1);
  EXPECT_EQ(message_window(1).bank, 0u);
  EXPECT_EQ(message_window(1).read_pos, 0x80152000u);
  // The fixed bank holds offsets from its own start, like the kit's bank, so entry 3 = 0x40 puts
  // the read position at kFixedBankAddr + 0x40.
  ps1_w16(kFixedBankAddr + 2 * 3, 0x40);
  ASSERT_EQ(func_80053A08(3, 3), 1);
  EXPECT_EQ(message_window(3).read_pos, kFixedBankAddr + 0x40);
  // Stopping one window clears its bits; text suppressed opens nothing.
  Moji_stop_slot(2);
  EXPECT_EQ(message_window(2).flags, 0u);
  EXPECT_EQ(ps1_r32(kTextStatusWord) & TextStatus::open_bit(2), 0u);
  // Two separate conditions stop a text from opening, this word and a status bit. The word is
  // cleared again before the bit is tried, so each is tested alone, and both must give a result of
  // 0.
  ps1_w32(kNoTextWord, 1);
  EXPECT_EQ(func_8005382C(0, kBank, 0), 0);
  EXPECT_EQ(message_window(0).flags, 0u);
  ps1_w32(kNoTextWord, 0);
  ps1_w32(kTextStatusWord, TextStatus::kSuppressed);
  EXPECT_EQ(func_8005382C(0, kBank, 0), 0);
  // Row messages: kind 0 sets the call index and takes text t + 1.
  ps1_w32(kTextStatusWord, 0);
  // Row 4 maps to text 10, and kind 0 takes the one after it, 11. The argument 7 goes to the call
  // index; with kind 1 below, the same argument place fills the price instead.
  ps1_w16(kMessageRowTable + 2 * 4, 10);
  kit_call_text(11, {5, 0x85});
  Moji_start_row_message(4, 0, 7, 0);
  EXPECT_EQ(ps1_r8(kTextCallIndex), 7);
  EXPECT_EQ(message_window(0).read_pos, kKitCallTexts + 0x100 * 11);
  Moji_start_row_message(4, 1, 250, 1);
  EXPECT_EQ(ps1_r32(kTextPrice), 250u);
  // Stopping all: every window closed, one stream stop for all.
  message_window(1).flags |= TextFlag::kStream;
  message_window(3).flags |= TextFlag::kStream;
  // Moves the write pointer back to the first slot, so the stop request queued next overwrites the
  // old one there and can be checked at a known address.
  ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
  Moji_work_stop_all();
  for (u32 n = 0; n < kMessageWindowCount; ++n) EXPECT_EQ(message_window(n).flags, 0u) << n;
  EXPECT_EQ(ps1_r32(kDiscQueueAddr), kDiscControl);
  // Requests are 16 bytes long, so this is the second slot. It must still be 0: two windows were
  // marked as streaming, but one stop serves both.
  EXPECT_EQ(ps1_r32(kDiscQueueAddr + 16), 0u);
  EXPECT_EQ(ps1_r32(kTextStatusWord), 0u);
}

// Two 24-byte flat quadrilaterals and four 36-byte gouraud ones, taken in a
// row from the primitive area, in the colours of the set.
TEST_F(Text, TheWindowFramePrimitivesTakeTheirSizesAndColours) {
  // A colour set is six bytes, two RGB colours, so set 2 starts at 6 * 2. Six different values
  // show which colour and which channel went where.
  const u8 set[6] = {1, 2, 3, 4, 5, 6};
  kit_bytes(kFrameColourTable + 6 * 2, set, 6);
  ps1_w32(kScratchPrimArea, 0x801A0000);
  const Ps1Address first = 0x801A0000;
  Moji_build_window_prims(kWin0, 2);
  const MessageWindow& w = message_window(0);
  for (u32 i = 0; i < 2; ++i) {
    EXPECT_EQ(w.background[i], first + 24 * i);
    // The top byte of a primitive's first word is its length in words without that word: 5 gives
    // 24 bytes, and 8 for the edges gives 36.
    EXPECT_EQ(ps1_r32(w.background[i]) >> 24, 5u) << i;
    // The command byte sits above the colour bytes in the little-endian word, so 0x2A with colour
    // 1, 2, 3 reads as 0x2A030201. The first quadrilateral takes the first colour of the set and
    // the second takes the other.
    EXPECT_EQ(ps1_r32(w.background[i] + 4), i == 0 ? 0x2A030201u : 0x2A060504u) << i;
  }
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(w.edges[i], first + 48 + 36 * i);
    EXPECT_EQ(ps1_r32(w.edges[i]) >> 24, 8u) << i;
    EXPECT_EQ(ps1_r32(w.edges[i] + 4), 0x38030201u) << i;
  }
  // The area pointer must move past everything taken: 48 bytes of backgrounds and 144 of edges. A
  // smaller step would let the next user write over the frame.
  EXPECT_EQ(ps1_r32(kScratchPrimArea), first + 48 + 4 * 36);
}

TEST_F(Text, ButtonsFastForwardAndStreams) {
  kit_bank({R({1, 2, 3, 4, 5, 6, 7, 8, 0x85})});
  // Speed 4 with button 12 held types every second frame.
  auto typed_after = [&](u32 frames, u16 held, u32 extra_flags) {
    // Starts each run from fresh memory, because typing progress and flags from the previous run
    // would change the count.
    GameTest::TearDown();
    SetUp();
    kit_bank({R({0x8A, 4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0x85})});
    func_8005382C(0, kBank, 0);
    message_window(0).flags |= extra_flags;
    for (u32 f = 0; f < frames; ++f) kit_text_frame(held, 0);
    // Turns the read position into a count of glyphs typed. The text's first glyph lies past 2
    // bytes of offset table, 7 of window rectangle and 3 of speed command. At speed 4, twelve idle
    // frames give 12 / 4 = 3.
    return message_window(0).read_pos - (kBank + 2 + 10);
  };
  EXPECT_EQ(typed_after(12, 0, 0), 3u);
  EXPECT_EQ(typed_after(12, 0x1000, 0), 5u);
  EXPECT_EQ(typed_after(12, 0x1000, TextFlag::kNoFastForward), 3u);
  // A window that ignores the pad (status bit 16 - n) sees no buttons.
  GameTest::TearDown();
  SetUp();
  kit_bank({R({1, 0x85})});
  func_8005382C(1, kBank, 0);
  // The bit is added to the status word and not written over it, so the window's open bit stays as
  // opening left it.
  ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) | TextStatus::no_pad_bit(1));
  kit_text_frame(0xF0F0, 0x4000);
  EXPECT_EQ(message_window(1).held, 0);
  EXPECT_EQ(message_window(1).pressed, 0);
  // Clears the no-pad bit, and the same input must now reach the window. The pair shows that the
  // zeros before came from the bit.
  ps1_w32(kTextStatusWord, 0);
  kit_text_frame(0xF0F0, 0x4000);
  EXPECT_EQ(message_window(1).held, 0xF0F0);
  EXPECT_EQ(message_window(1).pressed, 0x4000);
  // Holding button 12 while the window plays a voice stream stops it at once.
  message_window(1).flags |= TextFlag::kStream;
  // The drive is marked as reading, as it would be with a stream playing, before the button is
  // held.
  ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
  kit_text_frame(0x1000, 0);
  EXPECT_EQ(message_window(1).flags & TextFlag::kStream, 0u);
  EXPECT_EQ(ps1_r32(kDiscQueueAddr), kDiscControl);
  // Closed windows clear their no-pad bit; the cursor word holds the cursors of 0-3.
  message_window(1).cursor = 2;
  kit_text_frame(0, 0);
  // Each window's cursor has one byte of the word, with window 0 lowest, so a cursor of 2 in
  // window 1 reads as 2 << 8.
  EXPECT_EQ(ps1_r32(kTextCursorWord), 2u << 8);
  // Window 3 was not opened in this run, so a single frame must remove its bit.
  ps1_w32(kTextStatusWord, TextStatus::no_pad_bit(3));
  kit_text_frame(0, 0);
  EXPECT_EQ(ps1_r32(kTextStatusWord) & TextStatus::no_pad_bit(3), 0u);
}

TEST_F(Text, AHeldDirectionRepeatsAfterThirteenFramesThenEverySecond) {
  Bytes t = R({});
  for (u8 i = 0; i < 8; ++i) {
    // Each answer names its neighbours, up in the high half of the byte and down in the low half.
    // Answer 0 gives 0x01 and answer 7 gives 0x67: at the ends an answer names itself, so the
    // cursor stops there and does not wrap.
    const u8 up = i ? i - 1 : 0, down = i < 7 ? i + 1 : 7;
    t.insert(t.end(), {0x96, 0, static_cast<u8>(up << 4 | down), 0xED, static_cast<u8>(1 + i)});
  }
  // One target of 255 for each of the eight answers, so a choice would go on behind the command
  // instead of jumping.
  t.insert(t.end(), {0x97, 0x00, 255, 255, 255, 255, 255, 255, 255, 255, 0x85});
  kit_bank({t});
  func_8005382C(0, kBank, 0);
  for (int f = 0; f < 8 + 6; ++f) kit_text_frame(0, 0);  // typed, and the choice settled
  std::vector<u32> cursor;
  // The press is given in the first frame only; after it the button is just held, so later steps
  // can come only from the repeat. The press moves to 1, frame 14 gives 2, and then every second
  // frame moves one on, up to 4 in frame 18.
  kit_text_frame(kDown, kDown);
  cursor.push_back(message_window(0).cursor);
  for (int f = 0; f < 17; ++f) {
    kit_text_frame(kDown, 0);
    cursor.push_back(message_window(0).cursor);
  }
  EXPECT_EQ(cursor, (std::vector<u32>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4}));
}

// The edited character of a name pulses between 96 and 144, 2 a frame, round
// and round; the others stay at 80.
TEST_F(Text, TheEditedNameCharacterPulses) {
  // The two 0xB0 commands set the shade of the glyph behind them, and the entry changes their
  // operands inside the text itself.
  kit_bank({R({0xB0, 128, 30, 0xB0, 128, 40, 0xCE, 2, 0x85})});
  ps1_w32(kTextParam, 1);
  func_8005382C(0, kBank, 0);
  // Past 2 bytes of offset table and 7 of rectangle comes the first 0xB0, and its shade operand is
  // the byte after it. The second operand is 3 bytes on, the length of one command and its glyph.
  const Ps1Address shade0 = kBank + 2 + 7 + 1, shade1 = shade0 + 3;
  for (int f = 0; f < 3; ++f) kit_text_frame(0, 0);  // typed up to the entry
  std::vector<i32> seen;
  for (int f = 0; f < 100; ++f) {
    kit_text_frame(0, 0);
    seen.push_back(ps1_r8(shade0));
    ASSERT_EQ(ps1_r8(shade1), 80u) << f;
  }
  EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 96);
  EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 144);
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(std::abs(seen[i] - seen[i - 1]), 2) << i;
    // From 96 to 144 in steps of 2 is 24 frames and the way back is another 24, so the pulse
    // repeats after 48. The 100 frames sampled cover two full rounds.
    if (i >= 48) EXPECT_EQ(seen[i], seen[i - 48]) << i;
  }
}

TEST_F(Text, NumberGlyphWriters) {
  kit_text_tables();
  // The blank number picks the glyph in front of the number: 0 gives 70 and 1 gives 71. Zeros
  // inside a number stay digits, as 100500 shows. The seventh glyph is a fixed 10, so a value of 0
  // is six blanks and that one zero.
  struct Case {
    i32 blank;
    u32 value;
    Bytes want;
  } cases[] = {{0, 42, {70, 70, 70, 70, 14, 12, 10}},
               {1, 0, {71, 71, 71, 71, 71, 71, 10}},
               {2, 999999, {19, 19, 19, 19, 19, 19, 10}},
               {0, 100500, {11, 10, 10, 15, 10, 10, 10}}};
  for (const Case& c : cases) {
    Moji_write_number(c.blank, c.value, 0x80150000);
    EXPECT_EQ(Bytes(static_cast<u8*>(ps1_to_host(0x80150000)), static_cast<u8*>(ps1_to_host(0x80150007))), c.want)
        << c.value;
  }
  Moji_write_two_digits(7, 0x80150000);
  // The first digit is in the low byte. A tens digit of zero has its own glyph, kGlyphZeroLead,
  // where 42 uses the plain digits 14 and 12.
  EXPECT_EQ(ps1_r16(0x80150000), 17 << 8 | kGlyphZeroLead);
  Moji_write_two_digits(42, 0x80150000);
  EXPECT_EQ(ps1_r16(0x80150000), 12 << 8 | 14);
  // Times are counted in frames, 30 to the second. The clear time is 12:34:56 and the play time
  // 7:08:09, so a mix-up of the two would change the digits. The zeros between the pairs are bytes
  // the formatter leaves as they are.
  game_block().unk_14 = 30 * (3600 * 12 + 60 * 34 + 56);  // the clear time
  game_block().play_time = 30 * (3600 * 7 + 60 * 8 + 9);
  Moji_format_clear_time();
  EXPECT_EQ(Bytes(static_cast<u8*>(ps1_to_host(kClearTimeText + 8)), static_cast<u8*>(ps1_to_host(kClearTimeText + 16))),
            (Bytes{11, 12, 0, 13, 14, 0, 15, 16}));
  // Operands are read a byte at a time: no alignment.
  EXPECT_EQ(Moji_read_u16(0x80150001), 0x0A0Cu);
  // Reads what the earlier steps left in memory: byte 1 is the 12 of the number 42, and bytes 2 to
  // 4 are the 10, 15, 10 of 100500. With the low byte first that makes 0x0A0F0A0C.
  EXPECT_EQ(Moji_read_u32(0x80150001), 0x0A0F0A0Cu);
}

}  // namespace

#include "tests/game/core/disc_game.h"

namespace {

// Console addresses that stand for the two host functions below. They work only once the fixture
// has registered them and written them into the game's handler tables.
constexpr Ps1Address kOpenRow = 0x80030100, kSoundRow = 0x80030110;
u32 g_blips = 0;
// Id 0x84 is 132, the typing blip that the table test looks for in its log. Other sounds are
// ignored.
void count_sound(Ps1Address row) { g_blips += ps1_rec<SoundCommand>(row).id == 0x84; }
void open_on_first_pass(Ps1Address) {
  static u32 pass = 0;
  // The static counter outlives a run, but console memory does not, so a zero in this word marks a
  // new run and restarts the count. The window is opened in the first pass alone; opening it again
  // would start the text over.
  if (ps1_r32(0x801FF000) == 0) pass = 0;  // a new run
  ps1_w32(0x801FF000, 1);
  if (++pass == 1) func_8005382C(0, kBank, 0);
}

// The frame loop runs the windows after the tasks; the soft GPU draws what
// they added: glyph texels in the font's palette, clipped to the text area.
class TextOnFrameLoop : public disc_game::DiscGame {
 protected:
  // The handlers are added before install, and the tables that name their addresses are filled in
  // afterwards. The text tables, the soft GPU and the font come last, on top of the memory the
  // base class set up.
  void SetUp() override {
    DiscGame::SetUp();
    kit_sine_table();
    stand_ins_reset();
    rows_.add(kOpenRow, open_on_first_pass, "open_on_first_pass");
    rows_.add(kSoundRow, count_sound, "count_sound");
    rows_.install();
    kit_words(kSoundHandlerTableAddr, {kSoundRow});
    stand_in_sound_calls({SND_SsInit, SND_SsSetMVol});
    g_blips = 0;
    kit_words(kBootHandlerTable, {kOpenRow});
    // Four primitive areas of 0x4000 bytes each, end to end from 0x80120000.
    for (u32 i = 0; i < 4; ++i) kit_words(kPrimAreaTable + 4 * i, {0x80120000 + 0x4000 * i});
    kit_text_tables();
    kit_soft_gpu();
    kit_text_font();
  }
  KitRows rows_;
};

TEST_F(TextOnFrameLoop, GlyphsReachVideoMemoryAtTheirPlacesClippedToTheTextArea) {
  make_disc({"--sectors", "200"});
  // Width 3 cells: the fourth glyph lies past the clip (16 + 36 = 52).
  kit_bank({{0x8C, 16, 0, 20, 0, 3, 1, 0x89, 2, 1, 2, 3, 4, 0x85}});
  // Eight passes are enough for the four glyphs at one a frame, with passes to spare for drawing
  // the finished line.
  kit_run_passes(Game_run_frame_loop, 8);
  EXPECT_EQ(g_blips, 4u);  // a blip with each glyph, started by the sound driver's step
  // The last pass drew into the buffer shown next; the one before is on screen.
  u32 row = 0;
  // The two screen buffers start at rows 0 and 256. A texel inside the first glyph tells which of
  // them holds the text, and if both do, the lower one is used.
  for (u32 r : {0u, 256u})
    if (kit_vram_at(16 + 1, r + 20 + 1) != 0) row = r;
  const i32 x0 = 16, y0 = 20 + static_cast<i32>(row);
  i32 x = x0;
  for (u32 c : {1u, 2u, 3u}) {
    // Glyphs advance by less than their 12-pixel cells: the earlier glyph lies
    // over the first texels of the next (added later, drawn earlier).
    for (u32 t : {4u, 11u})
      EXPECT_EQ(kit_vram_at(static_cast<u32>(x) + t, static_cast<u32>(y0) + t), kit_font_colour(2, 1 + c % 15))
          << "glyph " << c << " texel " << t;
    x += kit_glyph_width(c);
  }
  // The widths 9, 10 and 11 bring x to 46, so the fourth glyph's 12-pixel cell would reach 58. It
  // must show at 48 and be cut off at 53, on either side of the clip edge at 52.
  EXPECT_LT(x, 52);  // the fourth glyph starts inside, runs past the clip
  EXPECT_EQ(kit_vram_at(53, static_cast<u32>(y0) + 5), 0);
  EXPECT_NE(kit_vram_at(static_cast<u32>(x) + 2, static_cast<u32>(y0) + 5), 0);
  EXPECT_EQ(kit_vram_at(16 + 1, static_cast<u32>(y0) + 12 + 1), 0);  // below the one-line area
}

}  // namespace

namespace {

// Four targets over 400 runs should come up about 100 times each, and the bounds allow 71 to 129.
// Memory is not rebuilt between runs, so the random state carries on from one run to the next.
// Each target message stops at once, and the window's message number tells which one was picked.
TEST_F(Text, TheRandomJumpPicksEachOfItsTargetsAlike) {
  u32 seen[4] = {};
  for (u32 run = 0; run < 400; ++run) {
    kit_bank({R({0xD5, 4, 1, 2, 3, 4}), {0x85}, {0x85}, {0x85}, {0x85}});
    func_8005382C(0, kBank, 0);
    kit_text_frame();
    const u32 m = message_window(0).message;
    ASSERT_GE(m, 1u);
    ASSERT_LE(m, 4u);
    ++seen[m - 1];
  }
  for (u32 n : seen) {
    EXPECT_GT(n, 70u);
    EXPECT_LT(n, 130u);
  }
}

}  // namespace
