// Strip scrolls through the soft GPU: the rows each strip shows after a
// frame's moves (linked at entry 6 of the display buffer's table), in every
// overlay that links them, stage 0b's four strips, and stage 1e's picture
// list by the sprite quads it links each frame.
#include <algorithm>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "game/core/core.h"
#include "game/stage/objects/objects.h"
#include "game/stages/st09/st09.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st11/st11.h"
#include "game/stages/st14/st14.h"
#include "game/stages/st1e/st1e.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr Ps1Address kPrimArea = 0x80180000, kRecord = 0x800A2D08;
constexpr u32 kFlagStrip = 700;

// Source pixel of strip `tag`: its column and row.
u16 source_px(u32 tag, i32 column, i32 row) { return static_cast<u16>(tag << 11 | row << 4 | column); }
void lay_strip(u32 tag, i32 x, i32 y, i32 w, i32 h) {
  for (i32 r = 0; r < h; ++r)
    for (i32 i = 0; i < w; ++i) {
      vram[(y + r) * 1024 + x + i] = source_px(tag, i, r);
      vram[(y - h + r) * 1024 + x + i] = 0;
    }
}
// The offset the rows y - h .. y - 1 show the strip at (source row o first,
// wrapping), or -1 when they show no rotation of it.
i32 shown(u32 tag, i32 x, i32 y, i32 w, i32 h) {
  const i32 o = (kit_vram_at(x, y - h) >> 4) & 0x7F;
  for (i32 j = 0; j < h; ++j)
    for (i32 i = 0; i < w; ++i)
      if (kit_vram_at(x + i, y - h + j) != source_px(tag, i, (o + j) % h)) return -1;
  return o;
}
void clear_shown(i32 x, i32 y, i32 w, i32 h) {
  for (i32 j = 0; j < h; ++j)
    for (i32 i = 0; i < w; ++i) vram[(y - h + j) * 1024 + x + i] = 0;
}

class VramScrolls : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_soft_gpu();
    ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
  }
  DisplayBuffer& buffer() { return ps1_rec<DisplayBuffer>(kDisplayBuffersAddr); }
  // One frame: a cleared table, the routine, the table drawn; the moves it
  // linked at entry 6 (each 24 bytes of the primitive area).
  u32 frame(i32 (*fn)(Ps1Address)) {
    ClearOTagR(buffer().ot, 8);
    ps1_w32(kScratchPrimArea, kPrimArea);
    fn(kRecord);
    u32 moves = 0;
    const u32 end = ps1_arena_off(&buffer().ot[5]);
    for (u32 p = buffer().ot[6] & 0xFFFFFF; p != end; p = ps1_r32(0x80000000u | p) & 0xFFFFFF) ++moves;
    EXPECT_EQ(ps1_r32(kScratchPrimArea), kPrimArea + 24 * moves);
    DrawOTag(&buffer().ot[7]);
    return moves;
  }
  StripScrollRecord& record() { return ps1_rec<StripScrollRecord>(kRecord); }
};

struct StripOverlay {
  u32 stage;
  Ps1Address strips;
  i32 (*init)(Ps1Address);
  i32 (*scroll)(Ps1Address);
};
const StripOverlay kStripOverlays[] = {
    {0x09, 0x8011E3E0, st09::Stg_vram_strip_scroll_init, st09::Stg_vram_strip_scroll},
    {0x0E, 0x80110C1C, st0e::Stg_vram_strip_scroll_init, st0e::Stg_vram_strip_scroll},
    {0x11, 0x8010E230, st11::Stg_vram_strip_scroll_init, st11::Stg_vram_strip_scroll},
    {0x14, 0x801161B0, st14::Stg_vram_strip_scroll_init, st14::Stg_vram_strip_scroll},
};

// Descriptor 1 of the overlay: the main strip at (640, 128), the companion
// at (656, 96), `step` a frame, enabled by kFlagStrip.
constexpr i32 kMainX = 640, kMainY = 128, kCompX = 656, kCompY = 96;
void lay_descriptor(const StripOverlay& o, u8 step) {
  ps1_rec<StripDescriptor>(o.strips + 12) = {kMainX, kMainY, kCompX, kCompY, step, 0, kFlagStrip};
  lay_strip(1, kMainX, kMainY, 16, 64);
  lay_strip(2, kCompX, kCompY, 8, 32);
}

// Each frame shows the main strip at the offset and the companion at half
// of it, a wrap copy only where the offset needs one; the offset moves by the
// step either way, AND 63.
TEST_F(VramScrolls, TheStripScrollShowsBothStripsRotated) {
  for (const StripOverlay& o : kStripOverlays) {
    for (u8 up : {u8{0}, u8{1}}) {
      SCOPED_TRACE(std::to_string(o.stage) + (up ? " raising" : " lowering"));
      SetUp();
      kit_stage(o.stage, 0);
      lay_descriptor(o, 3);
      func_8001DA8C(kFlagStrip);
      ps1_w8(kRecord + 3, 1);
      kit_words(kRecord + 8, {0xFFFF0500});
      o.init(kRecord);
      EXPECT_EQ(record().mode, 1);
      EXPECT_EQ(record().state, 0);
      EXPECT_EQ(record().offset[0], 0);
      EXPECT_EQ(record().offset[1], 0);
      record().offset[kStripDirection] = up;
      record().offset[kStripChoice] = 0;
      std::vector<i32> offsets;
      for (u32 f = 0; f < 24; ++f) {
        const i32 at = record().offset[0];
        offsets.push_back(at);
        clear_shown(kMainX, kMainY, 16, 64);
        clear_shown(kCompX, kCompY, 8, 32);
        const u32 moves = frame(o.scroll);
        ASSERT_EQ(shown(1, kMainX, kMainY, 16, 64), at) << "frame " << f;
        ASSERT_EQ(shown(2, kCompX, kCompY, 8, 32), at >> 1) << "frame " << f;
        EXPECT_EQ(moves, (at != 0 ? 2u : 1u) + (at > 1 ? 2u : 1u)) << "offset " << at;
      }
      const std::vector<i32> want_up = {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33,
                                        36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 2, 5};
      const std::vector<i32> want_down = {0, 61, 58, 55, 52, 49, 46, 43, 40, 37, 34, 31,
                                          28, 25, 22, 19, 16, 13, 10, 7, 4, 1, 62, 59};
      EXPECT_EQ(offsets, up ? want_up : want_down);
    }
  }
}

// The strip choice picks the strips; with its flag clear the scroll waits
// and keeps its offset.
TEST_F(VramScrolls, TheStripChoiceAndTheFlagGateTheCopies) {
  struct Case {
    const char* what;
    u8 choice;
    bool flag;
    bool main, companion;
  } const cases[] = {
      {"only the main strip", kStripOnlyMain, true, true, false},
      {"only the companion", kStripOnlyCompanion, true, false, true},
      {"both", 7, true, true, true},
      {"flag clear", 0, false, false, false},
  };
  const StripOverlay& o = kStripOverlays[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    kit_stage(o.stage, 0);
    lay_descriptor(o, 5);
    if (c.flag) func_8001DA8C(kFlagStrip);
    ps1_w8(kRecord + 3, 1);
    record().offset[0] = 20;
    record().offset[kStripDirection] = 1;
    record().offset[kStripChoice] = c.choice;
    const u32 moves = frame(o.scroll);
    EXPECT_EQ(moves, (c.main ? 2u : 0u) + (c.companion ? 2u : 0u));
    EXPECT_EQ(shown(1, kMainX, kMainY, 16, 64), c.main ? 20 : -1);
    EXPECT_EQ(shown(2, kCompX, kCompY, 8, 32), c.companion ? 10 : -1);
    EXPECT_EQ(record().offset[0], c.flag ? 25 : 20);
  }
}

// Stage 0b: four fixed strips, each offset falling by its step from its wrap
// value to 0 and round again.
TEST_F(VramScrolls, Stage0bScrollsItsFourStrips) {
  kit_stage(0x0B, 0);
  struct Strip {
    i32 x, y, w, h;
  } const strips[4] = {{720, 320, 16, 64}, {712, 288, 8, 32}, {880, 320, 16, 64}, {872, 352, 8, 32}};
  for (u32 s = 0; s < 4; ++s) lay_strip(s + 1, strips[s].x, strips[s].y, strips[s].w, strips[s].h);
  std::vector<std::vector<i32>> offsets(4);
  for (u32 f = 0; f < 34; ++f) {
    u32 copies = 0;
    for (u32 s = 0; s < 4; ++s) {
      offsets[s].push_back(record().offset[s]);
      copies += record().offset[s] != 0 ? 2 : 1;
      clear_shown(strips[s].x, strips[s].y, strips[s].w, strips[s].h);
    }
    EXPECT_EQ(frame(st0b::Stg_scroll_vram_strips), copies);
    for (u32 s = 0; s < 4; ++s)
      ASSERT_EQ(shown(s + 1, strips[s].x, strips[s].y, strips[s].w, strips[s].h), offsets[s].back())
          << "strip " << s + 1 << " frame " << f;
  }
  std::vector<i32> one = {0};
  for (i32 v = 62; v >= 0; v -= 2) one.push_back(v);
  one.push_back(62);
  std::vector<i32> two = {0};
  for (i32 v = 31; v >= 0; --v) two.push_back(v);
  two.push_back(31);
  EXPECT_EQ(offsets[0], one);
  EXPECT_EQ(offsets[1], two);
  EXPECT_EQ(offsets[2], one);
  EXPECT_EQ(offsets[3], two);
}

// --- stage 1e's picture list ---

constexpr Ps1Address kRows = 0x8010563C, kScrollSprites = 0x80105330;

class SpriteList : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_stage(0x1E, 0);
    ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
    // Sprite n: texels 0 .. 8n, page n, so each quad names its sprite.
    for (u32 n = 1; n < 16; ++n)
      kit_bytes(kScrollSprites + 4 * n, std::vector<u8>{0, 0, c_u8(8 * n), c_u8(n)}.data(), 4);
  }
  static SpriteListRecord& list() { return ps1_rec<SpriteListRecord>(kRecord); }
  static void rows(const std::vector<std::vector<u8>>& r) {
    for (u32 i = 0; i < r.size(); ++i) kit_bytes(kRows + 4 * i, r[i].data(), 4);
  }
  // The sprites of one frame as "placement:sprite@y", in the order drawn:
  // the quads the list linked at entry 2 of the display buffer's table.
  static std::string frame() {
    auto& ot = ps1_rec<DisplayBuffer>(kDisplayBuffersAddr).ot;
    ClearOTagR(ot, 8);
    ps1_w32(kScratchPrimArea, kPrimArea);
    st1e::Stg_scroll_sprite_list(kRecord);
    std::vector<std::string> drawn;
    const u32 end = ps1_arena_off(&ot[1]);
    for (u32 p = ot[2] & 0xFFFFFF; p != end; p = ps1_r32(0x80000000u | p) & 0xFFFFFF) {
      const Ps1Address q = 0x80000000u | p;
      const i32 left = ps1_load<i16>(q + 8), top = ps1_load<i16>(q + 10), right = ps1_load<i16>(q + 16);
      const u32 sprite = ps1_r16(q + 0x16);
      i32 placement = -1;  // by where the quad stands
      if (left == 32 && right == 287)
        placement = 1;
      else if (left == 176 && right == 303)
        placement = 2;
      else if (right == 144 && 144 - left == 8 * static_cast<i32>(sprite))
        placement = 0;
      drawn.insert(drawn.begin(), std::to_string(placement) + ":" + std::to_string(sprite) + "@" + std::to_string(top));
    }
    std::string s;
    for (const std::string& d : drawn) s += (s.empty() ? "" : " ") + d;
    return s;
  }
};

// From row 0 (as the list's init leaves it) the first row enters at line 258
// at once and rises a line a frame; a new row every 18 frames, held back by
// the newest row's pauses, which leave a gap of 18 lines each above it.
TEST_F(SpriteList, RowsRiseAndPausesLeaveGaps) {
  rows({{1, 0, 2, 0}, {0, 3, 0, 2}, {4, 4, 4, 0}});
  list().mode = 1;
  std::vector<std::string> at;
  for (u32 f = 1; f <= 73; ++f) {
    const std::string s = frame();
    if (f == 1 || f == 18 || f == 19 || f == 37 || f == 72 || f == 73) at.push_back(s);
  }
  EXPECT_EQ(at, (std::vector<std::string>{"0:1@258 2:2@258", "0:1@241 2:2@241", "1:3@258 0:1@240 2:2@240",
                                          "1:3@240 0:1@222 2:2@222", "1:3@205 0:1@187 2:2@187",
                                          "0:4@258 1:4@258 2:4@258 1:3@204 0:1@186 2:2@186"}));
  EXPECT_EQ(list().row, 2);
  EXPECT_EQ(list().count, 73);
  EXPECT_EQ(list().mode, 1);
}

// Before its first row (a negative row word) the list only counts frames; the
// row before the table decides the first entry, 18 frames on.
TEST_F(SpriteList, ANegativeRowWaitsForTheFirstEntry) {
  rows({{5, 0, 0, 0}});
  ps1_w8(kRows - 1, 0);
  list().mode = 1;
  list().row = -1;
  for (u32 f = 1; f <= 18; ++f) EXPECT_EQ(frame(), "") << f;
  EXPECT_EQ(list().row, 0);
  EXPECT_EQ(frame(), "0:5@258");
}

// Rows above stop at the screen's top (a row may start at line -17 at most),
// below row 0 nothing is drawn; the list ends once row 165 is reached.
TEST_F(SpriteList, RowsStopAtTheTopAndTheListEnds) {
  std::vector<std::vector<u8>> r(166, std::vector<u8>{0, 7, 0, 0});
  rows(r);
  list().mode = 1;
  list().row = 20;
  list().count = 18 * 50;
  const std::string s = frame();
  EXPECT_EQ(s.substr(0, 7), "1:7@258");
  EXPECT_EQ(s.substr(s.rfind(' ') + 1), "1:7@-12") << "16 rows: the next would start at -30";
  EXPECT_EQ(std::count(s.begin(), s.end(), '@'), 16);
  list().row = 3;
  list().count = 18 * 50 + 5;
  EXPECT_EQ(frame(), "1:7@253 1:7@235 1:7@217 1:7@199");
  list().row = 164;
  list().count = 18 * 60 + 16;
  frame();
  EXPECT_EQ(list().mode, 1);
  frame();
  EXPECT_EQ(list().row, 165);
  EXPECT_EQ(list().mode, 2);
}

}  // namespace
