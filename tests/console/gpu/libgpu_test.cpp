// The graphics library entry points: the words they send, the records they
// fill, the time they charge, and the picture of the displayed area.
#include "console/gpu/libgpu.h"

#include <cstring>
#include <functional>

#include "console/kernel/clock.h"
#include "console/memory/memory.h"
#include "gpu_test_util.h"

namespace {

// CPU time charged since charge_start(), read off the emulated clock: whole
// ticks, plus the remainder found by topping it up one unit at a time.
u64 g_tick0 = 0;
// Zeroes the clock, turns CPU time on and stores the starting tick, so that charged() measures
// from here. Each measurement needs its own call first, because charged() itself moves the clock.
void charge_start() {
  pc_clock_reset();
  pc_cpu_time_enable(1);
  g_tick0 = pc_clock_now();
}
// If r units are left over after the last whole tick, the loop charges PC_CPU_UNITS_PER_TICK - r
// units before the tick changes, so the formula gives whole ticks times the tick size plus r. With
// nothing charged the loop runs a full tick and the result is 0. The top-up stays on the clock, so
// a second call without charge_start() would count it as well.
u64 charged() {
  const u64 t = pc_clock_now();
  u64 top = 0;
  while (pc_clock_now() == t) {
    pc_cpu_time_charge(1);
    ++top;
  }
  return (t - g_tick0) * PC_CPU_UNITS_PER_TICK + PC_CPU_UNITS_PER_TICK - top;
}

// A log of tap calls in the order they came. Tests clear calls between steps, because nothing here
// empties it.
struct Words {
  std::vector<std::pair<u32, std::vector<u32>>> calls;  // kind, words
  // A GP1 call is a single command word, so the first word stands for the whole call and the
  // result is a flat list.
  std::vector<u32> gp1() const {
    std::vector<u32> out;
    for (const auto& c : calls)
      if (c.first == PC_GPU_TAP_GP1) out.push_back(c.second[0]);
    return out;
  }
  // Keeps one inner vector per call rather than joining them, so a test can check how the words
  // were grouped as well as their values.
  std::vector<std::vector<u32>> gp0() const {
    std::vector<std::vector<u32>> out;
    for (const auto& c : calls)
      if (c.first == PC_GPU_TAP_GP0) out.push_back(c.second);
    return out;
  }
  size_t count(u32 kind) const {
    size_t n = 0;
    for (const auto& c : calls) n += c.first == kind;
    return n;
  }
};
// Tap callback; user is the Words that tap() registered. The words are copied, so the log does not
// depend on the caller's buffer afterwards. A call with a null pointer is still logged, with no
// words, and so still counts in count().
void record(u32 kind, const u32* w, u32 n, void* user) {
  static_cast<Words*>(user)->calls.emplace_back(kind, w ? std::vector<u32>(w, w + n) : std::vector<u32>());
}

class Lib : public ::testing::Test {
 protected:
  // Only the first 64 KB of console RAM are cleared. The low offsets the tests use for tables,
  // packets and images all lie there; tests that work at the end of RAM write what they need
  // themselves.
  void SetUp() override {
    gpu_fresh();
    gpu_soft_install();
    charge_start();
    std::memset(ps1ram, 0, 0x10000);
  }
  // The tap holds a pointer to w_, which dies with the fixture, so it has to be removed before the
  // next test draws.
  void TearDown() override {
    gpu_soft_set_tap(nullptr, nullptr);
    gpu_set_prim_sink(nullptr, nullptr);
  }
  void tap() { gpu_soft_set_tap(record, &w_); }
  // Turns an offset in console RAM into a host pointer. Ordering-table links and the values
  // AddPrim returns are these same offsets, so ram<u32>(0x400) appears in a link as 0x400.
  template <class T>
  static T* ram(u32 off) {
    return reinterpret_cast<T*>(ps1ram + off);
  }
  Words w_;
};

TEST_F(Lib, ClearOTagLinksForwardAndClearOTagRBackward) {
  u32* ot = ram<u32>(0x100);
  EXPECT_EQ(ClearOTag(ot, 3), ot + 2);
  // Links are arena offsets, not host pointers: entry 0 at 0x100 points to entry 1 at 0x104. The
  // last entry holds the end marker 0x00FFFFFF.
  EXPECT_EQ(ot[0], 0x104u);
  EXPECT_EQ(ot[1], 0x108u);
  EXPECT_EQ(ot[2], 0x00FFFFFFu);
  EXPECT_EQ(charged(), 0u);
  charge_start();
  // The reverse table ends at entry 0, so drawing has to start from its highest entry, as
  // DrawOTag(ot + n - 1) does in the tests below.
  EXPECT_EQ(ClearOTagR(ot, 3), ot);
  EXPECT_EQ(ot[0], 0x00FFFFFFu);
  EXPECT_EQ(ot[1], 0x100u);
  EXPECT_EQ(ot[2], 0x104u);
  // Together with the one-entry case below, this fits 2380 units plus 10 per entry: 2410 for
  // three, 2390 for one. The forward version charges nothing.
  EXPECT_EQ(charged(), 2410u);
  charge_start();
  ClearOTagR(ot, 1);  // only the end marker
  EXPECT_EQ(ot[0], 0x00FFFFFFu);
  // Still the link from the three-entry call: clearing one entry must not write beyond it.
  EXPECT_EQ(ot[1], 0x100u);
  EXPECT_EQ(charged(), 2390u);
}

using LibDeath = Lib;
// EXPECT_DEATH runs its statement in a child process and matches the pattern against what that
// prints to stderr, so the fatal calls leave this process's state untouched.
TEST_F(LibDeath, BadTablesAndRectanglesAreFatal) {
  EXPECT_DEATH(ClearOTagR(ram<u32>(0x100), 0), "ps1: ClearOTagR: ordering table \\w+ has 0 entries");
  // Three entries from 0x1FFFF8 take 12 bytes and would end at 0x200004, four bytes past the 2 MB
  // of RAM.
  EXPECT_DEATH(ClearOTag(ram<u32>(0x1FFFF8), 3),
               "ps1: ClearOTag: ordering table \\w+ with 3 entries is not a 4-aligned range inside the arena");
  EXPECT_DEATH(ClearOTag(reinterpret_cast<u32*>(ps1ram + 2), 1), "is not a 4-aligned range inside the arena");
  // One column over the 1,024 that VRAM has; the 1x513 rectangle below is one line over its 512.
  const VramRect big{0, 0, 1025, 1};
  EXPECT_DEATH(MoveImage(&big, 0, 0), "ps1: MoveImage: rectangle 1025x1 is larger than VRAM");
  EXPECT_DEATH(ClearImage(nullptr, 0, 0, 0), "ps1: ClearImage: NULL rectangle");
  const VramRect r{0, 0, 4, 4};
  EXPECT_DEATH(LoadImage(&r, nullptr), "ps1: LoadImage: NULL data pointer");
  EXPECT_DEATH(StoreImage(&r, nullptr), "ps1: StoreImage: NULL data pointer");
  const VramRect tall{0, 0, 1, 513};
  EXPECT_DEATH(StoreImage(&tall, ps1ram), "ps1: StoreImage: rectangle 1x513 is larger than VRAM");
  EXPECT_DEATH(PutDrawEnv(nullptr), "ps1: PutDrawEnv: NULL environment");
  EXPECT_DEATH(PutDispEnv(nullptr), "ps1: PutDispEnv: NULL environment");
}

// Spans that start inside console RAM but run past its end, also when the
// address came through a segment mirror: the call stops, naming itself.
TEST_F(LibDeath, SpansLeavingTheRamBlockAreFatal) {
  auto at = [](u32 address) { return ps1_to_host(address); };
  // At two bytes a pixel these are 32, 16 and 6 bytes, the sizes the messages name. The first case
  // has 16 bytes left before the end of RAM and needs 32; the KSEG1 case has 8 left and needs 16;
  // the RAM mirror case has 4 left and needs 6.
  const VramRect r4x4{0, 0, 4, 4}, r4x2{0, 0, 4, 2}, r3x1{0, 0, 3, 1};
  const struct {
    const char* what;
    // The call is held back in a function object so that it first runs inside EXPECT_DEATH, in the
    // child process, and not while the table is being built.
    std::function<void()> call;
    // A regular expression: \w+ stands in for addresses, which depend on where the host placed the
    // memory, and for some of the sizes.
    const char* message;
  } cases[] = {
      {"LoadImage at the end", [&] { LoadImage(&r4x4, at(0x801FFFF0)); },
       "ps1: LoadImage: 32 bytes at 0x\\w+ run past the end of the block that holds them"},
      {"StoreImage via KSEG1", [&] { StoreImage(&r4x2, at(0xA01FFFF8)); },
       "ps1: StoreImage: 16 bytes at 0x\\w+ run past the end of the block that holds them"},
      {"StoreImage via a RAM mirror", [&] { StoreImage(&r3x1, at(0x805FFFFC)); },
       "ps1: StoreImage: 6 bytes at 0x\\w+ run past the end of the block that holds them"},
      {"LoadImage from the scratchpad's end", [&] { LoadImage(&r4x4, at(0x1F801FF0)); },
       "ps1: LoadImage: 32 bytes at 0x\\w+ run past the end of the block that holds them"},
      {"MoveImage rectangle", [&] { MoveImage(static_cast<VramRect*>(at(0x801FFFFC)), 0, 0); },
       "ps1: MoveImage: 8 bytes at 0x\\w+ run past the end of the block that holds them"},
      {"PutDrawEnv", [&] { PutDrawEnv(static_cast<DrawEnvRecord*>(at(0x801FFFC0))); },
       "ps1: PutDrawEnv: 92 bytes at 0x\\w+ run past the end of the block that holds them"},
      {"PutDispEnv", [&] { PutDispEnv(static_cast<DisplayEnvRecord*>(at(0xA01FFFF0))); },
       "ps1: PutDispEnv: 20 bytes at 0x\\w+ run past"},
      {"SetDefDrawEnv", [&] { SetDefDrawEnv(static_cast<DrawEnvRecord*>(at(0x801FFFC0)), 0, 0, 320, 240); },
       "ps1: SetDefDrawEnv: \\w+ bytes at 0x\\w+ run past"},
      {"SetDefDispEnv", [&] { SetDefDispEnv(static_cast<DisplayEnvRecord*>(at(0x801FFFF0)), 0, 0, 320, 240); },
       "ps1: SetDefDispEnv: \\w+ bytes at 0x\\w+ run past"},
      {"AddPrim entry", [&] { AddPrim(reinterpret_cast<u32*>(ps1ram + 0x1FFFFE), ram<u32>(0x400)); },
       "ps1: AddPrim: 4 bytes at 0x\\w+ run past"},
      {"SetDrawMove", [&] { SetDrawMove(at(0x801FFFF0), &r4x4, 0, 0); },
       "ps1: SetDrawMove: 24 bytes at 0x\\w+ run past"},
      {"SetDrawArea", [&] { SetDrawArea(at(0x801FFFF8), &r4x4); }, "ps1: SetDrawArea: \\w+ bytes at 0x\\w+ run past"},
      {"SetDrawMode", [&] { SetDrawMode(at(0x801FFFF8), 0, 0, 0, nullptr); }, "ps1: SetDrawMode: \\w+ bytes at 0x\\w+ run past"},
      {"SetTile", [&] { SetTile(at(0x801FFFFC)); }, "ps1: SetTile: \\w+ bytes at 0x\\w+ run past"},
      {"SetSemiTrans", [&] { SetSemiTrans(at(0x801FFFFC), 1); }, "ps1: SetSemiTrans: \\w+ bytes at 0x\\w+ run past"},
      {"ClearOTagR via KSEG1", [&] { ClearOTagR(static_cast<u32*>(at(0xA01FFFF8)), 3); },
       "ps1: ClearOTagR: ordering table \\w+ with 3 entries is not a 4-aligned range inside the arena"},
      {"ClearOTag via a RAM mirror", [&] { ClearOTag(static_cast<u32*>(at(0x807FFFFC)), 2); },
       "ps1: ClearOTag: ordering table \\w+ with 2 entries"},
      {"DrawOTag primitive at the end",
       [&] {
         // A tag that announces two words after itself, 12 bytes in all, where only 8 remain: the
         // tag and the first word fit, the second does not. The end marker as its link means only
         // the length can stop the walk.
         rec_store<u32>(at(0x801FFFF8), 0, 2u << 24 | 0xFFFFFF);
         DrawOTag(static_cast<u32*>(at(0x801FFFF8)));
       },
       "gpu_walk_ot: primitive at arena offset 0x1ffff8 has 2 words and ends outside the arena"},
  };
  for (const auto& c : cases) EXPECT_DEATH(c.call(), c.message) << c.what;
}

// The same calls with spans that end exactly at the end of RAM, or lie in
// host memory of their own, go through.
TEST_F(Lib, SpansUpToTheEndOfRamAndHostRecordsAreTaken) {
  // 2 x 2 pixels are 8 bytes, so a span from 0x1FFFF8 ends exactly at 0x200000. Pixel (1, 1) is
  // the last halfword of RAM, at 0x1FFFFE.
  const VramRect r2x2{0, 0, 2, 2};
  put(0, 0, 0x1111);
  put(1, 1, 0x2222);
  StoreImage(&r2x2, ps1_to_host(0xA01FFFF8));
  EXPECT_EQ(rec_load<u16>(ps1ram, 0x1FFFFE), 0x2222);
  LoadImage(&r2x2, ps1ram + 0x1FFFF8);
  const VramRect at_end{0, 0, 1, 1};
  // The rectangle record is itself 8 bytes and now fills the last bytes of RAM, so this checks the
  // span of the argument rather than of image data.
  std::memcpy(ps1ram + 0x1FFFF8, &at_end, sizeof at_end);
  MoveImage(reinterpret_cast<VramRect*>(ps1ram + 0x1FFFF8), 5, 5);
  // LoadImage put back the same pixels StoreImage had read, so (0, 0) still holds 0x1111 when
  // MoveImage copies it.
  EXPECT_EQ(pix(5, 5), 0x1111);
  u16 host[4] = {0x0101, 0x0202, 0x0303, 0x0404};
  LoadImage(&r2x2, host);
  EXPECT_EQ(pix(1, 1), 0x0404);
  DisplayEnvRecord d;
  SetDefDispEnv(&d, 0, 0, 320, 240);
  EXPECT_EQ(PutDispEnv(&d), &d);
}

TEST_F(Lib, DrawOTagDrawsDeepestEntriesFirst) {
  u32* ot = ram<u32>(0x100);
  ClearOTagR(ot, 8);
  // Two fills over the same pixels: entry 6 is walked before entry 2.
  auto fill = [&](u32 off, u32 colour) {
    // A fill packet: the tag's top byte counts the three words after it, then come the command
    // with its colour, the corner and the size.
    u32* p = ram<u32>(off);
    p[0] = 3u << 24;
    p[1] = 0x02000000 | colour;
    p[2] = xy(0, 0);
    p[3] = xy(16, 2);
    return p;
  };
  EXPECT_EQ(AddPrim(ot + 2, fill(0x400, 0x0000F8)), 0x400u);
  EXPECT_EQ(AddPrim(ot + 6, fill(0x500, 0xF80000)), 0x500u);
  // Entry 2 pointed to entry 1, at 0x100 + 4 = 0x104. AddPrim moves that link into the primitive,
  // which keeps the rest of the table reachable, and leaves the length byte as it was.
  EXPECT_EQ(ram<u32>(0x400)[0], 3u << 24 | 0x104);  // the primitive took the entry's old link
  charge_start();
  // The result counts primitives that carry words; the eight table entries, whose length is 0, are
  // walked but not counted.
  EXPECT_EQ(DrawOTag(ot + 7), 2);
  EXPECT_EQ(charged(), 4240u);
  // Red sits in the low byte of the colour, so 0x0000F8 is red 31. Its fill hangs on entry 2,
  // which is reached after entry 6, and so covers the blue one.
  EXPECT_EQ(pix(0, 0), rgb5(31, 0, 0));
  EXPECT_EQ(g_gpu.display.dma_dir, 2);
  // A primitive added in front of another at the same entry is drawn first.
  ClearOTagR(ot, 8);
  AddPrim(ot + 3, fill(0x400, 0x0000F8));
  AddPrim(ot + 3, fill(0x500, 0xF80000));
  DrawOTag(ot + 7);
  // The blue fill was added last, so it heads the list at entry 3 and is drawn first; the red one
  // ends up on top.
  EXPECT_EQ(pix(0, 0), rgb5(31, 0, 0));
}

TEST_F(Lib, LoadImageWordsAndRoundTrip) {
  tap();
  u16* src = ram<u16>(0x1000);
  for (u32 i = 0; i < 32; ++i) src[i] = static_cast<u16>(0x1000 + i);
  const VramRect small{100, 20, 4, 4};  // 32 bytes: no DMA mode for the data
  LoadImage(&small, src);
  EXPECT_EQ(w_.gp1(), (std::vector<u32>{0x04000000}));
  ASSERT_EQ(w_.gp0().size(), 2u);
  EXPECT_EQ(w_.gp0()[0], (std::vector<u32>{0x01000000}));
  EXPECT_EQ(w_.gp0()[1], (std::vector<u32>{0xA0000000, xy(100, 20), xy(4, 4)}));
  // Column 3 of row 3 in a 4-wide image is index 3 * 4 + 3 = 15, the last pixel sent.
  EXPECT_EQ(pix(103, 23), 0x100F);
  w_.calls.clear();
  const VramRect more{100, 20, 4, 8};  // 64 bytes
  LoadImage(&more, src);
  // From this size on, a second GP1 word switches the transfer mode for the data; the 32-byte
  // image above sent only the first.
  EXPECT_EQ(w_.gp1(), (std::vector<u32>{0x04000000, 0x04000002}));
  EXPECT_EQ(pix(103, 27), 0x101F);
  // Big images go in chunks of 1,024 bytes.
  w_.calls.clear();
  const VramRect big{0, 100, 32, 17};  // 1,088 bytes
  LoadImage(&big, ps1ram);
  // 32 * 17 * 2 = 1,088 bytes, so one upload of 1,024 and one of 64, which is the 16 words checked
  // next.
  EXPECT_EQ(w_.count(PC_GPU_TAP_UPLOAD), 2u);
  EXPECT_EQ(w_.calls.back().second.size(), 16u);
  // An odd pixel count: the last word's high half goes as 0, not the pixel after the image.
  w_.calls.clear();
  const VramRect three{200, 20, 3, 1};
  LoadImage(&three, src);
  EXPECT_EQ(w_.calls.back().first, PC_GPU_TAP_UPLOAD);
  EXPECT_EQ(w_.calls.back().second, (std::vector<u32>{0x10011000, 0x00001002}));
  // StoreImage reads it back, two pixels a word; an odd count ends in a half word.
  u16* dst = ram<u16>(0x2000);
  // A filler pattern, so that a write past the three halfwords of the odd image would show in
  // dst[3].
  std::memset(dst, 0xAB, 16);
  const VramRect odd{101, 21, 3, 1};
  StoreImage(&odd, dst);
  // (101, 21) is column 1, row 1 of the 4-wide image loaded at (100, 20): index 5, so 0x1005.
  EXPECT_EQ(dst[0], 0x1005);
  EXPECT_EQ(dst[1], 0x1006);
  EXPECT_EQ(dst[2], 0x1007);
  EXPECT_EQ(dst[3], 0xABAB);  // nothing past the image
  // Empty rectangles do nothing.
  w_.calls.clear();
  const VramRect empty{0, 0, 0, 5};
  EXPECT_EQ(LoadImage(&empty, src), 0);
  EXPECT_EQ(StoreImage(&empty, dst), 0);
  EXPECT_TRUE(w_.calls.empty());
}

TEST_F(Lib, MoveAndClearImage) {
  put(10, 10, 0x1234);
  const VramRect r{10, 10, 1, 1};
  tap();
  MoveImage(&r, 20, 30);
  EXPECT_EQ(w_.gp0().back(), (std::vector<u32>{0x80000000, xy(10, 10), xy(20, 30), xy(1, 1)}));
  EXPECT_EQ(pix(20, 30), 0x1234);
  const VramRect c{32, 0, 16, 2};
  ClearImage(&c, 0xFF, 0x80, 0x08);
  // The colour is packed with red lowest: 0xFF, 0x80, 0x08 become 0x0880FF under the command byte.
  // In VRAM each channel keeps its top five bits, 31, 16 and 1.
  EXPECT_EQ(w_.gp0().back(), (std::vector<u32>{0x020880FF, xy(32, 0), xy(16, 2)}));
  EXPECT_EQ(pix(47, 1), rgb5(31, 16, 1));
  // A negative height counts as empty, just like a zero width: neither call may send a word.
  const VramRect none{0, 0, 5, -1};
  w_.calls.clear();
  MoveImage(&none, 0, 0);
  ClearImage(&none, 1, 2, 3);
  EXPECT_TRUE(w_.calls.empty());
}

TEST_F(Lib, PutDrawEnvPacketAndClear) {
  auto* env = ram<DrawEnvRecord>(0x3000);
  // The clear is a fill (02h) when both x and the width are multiples of 64, and a plain tile
  // (60h) otherwise, as for x 32 or width 300. Width 1,024 is a multiple too, but it is first cut
  // to 1,023 and so takes the tile.
  const struct {
    i16 x, w;
    u32 first;  // the clear command
  } cases[] = {{0, 320, 0x02000000}, {0, 256, 0x02000000}, {0, 512, 0x02000000}, {64, 256, 0x02000000},
               {32, 256, 0x60000000}, {0, 300, 0x60000000}, {0, 1024, 0x60000000}};
  for (const auto& c : cases) {
    gpu_fresh();
    charge_start();
    // Filling the record with 0xEE first shows that each packet word checked below was really
    // written.
    std::memset(env, 0xEE, sizeof *env);
    SetDefDrawEnv(env, c.x, 240, c.w, 240);
    // This has to follow SetDefDrawEnv, which switches the clear off.
    env->clear_bg = 1;
    env->clear_r = 0x10;
    env->clear_g = 0x20;
    env->clear_b = 0x30;
    EXPECT_EQ(PutDrawEnv(env), env);
    EXPECT_EQ(charged(), 12480u);
    EXPECT_EQ(env->tag, 9u << 24 | 0xFFFFFF);
    // The second word holds the inclusive bottom-right corner, so y 240 with height 240 gives 479.
    // A tile is moved by the drawing offset, which here equals the clip corner, hence its (0, 0);
    // a fill ignores the offset and needs the absolute corner.
    const u32 want[9] = {
        0xE3000000u | 240u << 10 | static_cast<u32>(c.x),
        0xE4000000u | 479u << 10 | static_cast<u32>(c.x + c.w - 1 > 1023 ? 1023 : c.x + c.w - 1),
        0xE5000000u | 240u << 11 | static_cast<u32>(c.x),
        0xE1000000u | 10 | 1u << 9 | 1u << 10,  // page 10, dither, draw to display (height <= 256)
        0xE2000000u,
        0xE6000000u,
        c.first | 0x302010,
        c.first == 0x02000000 ? xy(c.x, 240) : xy(0, 0),  // the rectangle is placed through the offset
        static_cast<u32>(c.w > 1023 ? 1023 : c.w) | 240u << 16,
    };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(env->packet[i], want[i]) << "x " << c.x << " w " << c.w << " word " << i;
    EXPECT_EQ(pix(c.x, 240), rgb5(2, 4, 6));
    // The size word holds at most 1,023 columns: a 1,024-wide clip keeps its last one.
    const i32 right = c.w > 1023 ? 1022 : c.x + c.w - 1;
    EXPECT_EQ(pix(right, 479), rgb5(2, 4, 6));
    EXPECT_EQ(pix(right + 1, 479), 0);
    EXPECT_EQ(g_gpu.offset_x, c.x);
    EXPECT_EQ(g_gpu.area_y2, 479);
  }
  // Without the clear: six words; clamped corners and the texture window.
  env->clear_bg = 0;
  // The left edge -5 clamps to 0, the right edge -5 + 2000 - 1 = 1994 to 1023, and the bottom edge
  // 500 + 20 - 1 = 519 to 511.
  env->clip = VramRect{-5, 500, 2000, 20};
  // Window offsets count in units of 8: 64 gives 8 and 32 gives 4. Width 32 gives the mask (-32 &
  // 255) >> 3 = 28, and height 0 gives 0.
  env->tex_window = VramRect{64, 32, 32, 0};
  env->dither = 0;
  // Any nonzero value has to set just bit 10 of the page word; 7 must not spill into the bits
  // beside it.
  env->draw_to_display = 7;
  PutDrawEnv(env);
  EXPECT_EQ(env->tag, 6u << 24 | 0xFFFFFF);
  EXPECT_EQ(env->packet[0], 0xE3000000u | 500u << 10);
  EXPECT_EQ(env->packet[1], 0xE4000000u | 511u << 10 | 1023);
  EXPECT_EQ(env->packet[3], 0xE1000000u | 10 | 1u << 10);
  EXPECT_EQ(env->packet[4], 0xE2000000u | 4u << 15 | 8u << 10 | 28);
}

TEST_F(Lib, PutDispEnvRangesAndModes) {
  auto* env = ram<DisplayEnvRecord>(0x3000);
  // A zero screen width or height stands for the default span, 2,560 units or 240 lines. Ends are
  // taken from the start before it is clamped: screen x -20 puts the start at 608 - 200 = 408,
  // raised to 500, while the end is 408 + 2560 = 2968. Likewise y -30 gives a start of -14, raised
  // to 16, and an end of 226. Starts and ends beyond the right or bottom limit stop at 3290, and
  // at 256 and 258.
  const struct {
    VramRect disp, screen;
    u8 interlace, rgb24;
    // The GP1 words in sending order: display start, horizontal range, vertical range, mode. In
    // the 640x480 case the mode is 0x37 although its interlace flag is 0: a 480-line picture sets
    // the interlace bit by itself.
    u32 w5, w6, w7, w8;
  } cases[] = {
      {{0, 0, 320, 240}, {0, 0, 0, 0}, 0, 0, 0x05000000, 0x06000000 | 3168u << 12 | 608, 0x07000000 | 256u << 10 | 16,
       0x08000001},
      {{320, 256, 256, 240}, {0, 0, 0, 0}, 0, 0, 0x05000000 | 256u << 10 | 320, 0x06000000 | 3168u << 12 | 608,
       0x07000000 | 256u << 10 | 16, 0x08000000},
      {{0, 0, 368, 480}, {10, 8, 300, 0}, 1, 0, 0x05000000, 0x06000000 | 3290u << 12 | 708,
       0x07000000 | 258u << 10 | 24, 0x08000064},
      {{0, 0, 640, 480}, {-20, -30, 0, 0}, 0, 1, 0x05000000, 0x06000000 | 2968u << 12 | 500,
       0x07000000 | 226u << 10 | 16, 0x08000037},
      {{0, 0, 512, 240}, {300, 250, 4, 1}, 0, 0, 0x05000000, 0x06000000 | 3290u << 12 | 3290,
       0x07000000 | 258u << 10 | 256, 0x08000002},
  };
  for (const auto& c : cases) {
    *env = DisplayEnvRecord{c.disp, c.screen, c.interlace, c.rgb24, {0, 0}};
    w_.calls.clear();
    tap();
    charge_start();
    EXPECT_EQ(PutDispEnv(env), env);
    EXPECT_EQ(charged(), 7010u);
    EXPECT_EQ(w_.gp1(), (std::vector<u32>{c.w5, c.w6, c.w7, c.w8})) << c.disp.w << "x" << c.disp.h;
  }
}

TEST_F(Lib, DefaultEnvironments) {
  auto* d = ram<DrawEnvRecord>(0x3000);
  // A nonzero filler tells fields the function sets to 0 apart from those it leaves alone, such as
  // the clear colour.
  std::memset(d, 0x55, sizeof *d);
  EXPECT_EQ(SetDefDrawEnv(d, 0, 256, 320, 480), d);
  EXPECT_EQ(d->clip.x, 0);
  EXPECT_EQ(d->clip.y, 256);
  EXPECT_EQ(d->clip.w, 320);
  EXPECT_EQ(d->clip.h, 480);
  EXPECT_EQ(d->offset_x, 0);
  EXPECT_EQ(d->offset_y, 256);
  EXPECT_EQ(d->tex_window.w, 0);
  EXPECT_EQ(d->tpage, 10);
  EXPECT_EQ(d->dither, 1);
  EXPECT_EQ(d->draw_to_display, 0);  // taller than 256
  EXPECT_EQ(d->clear_bg, 0);
  EXPECT_EQ(d->clear_r, 0x55);  // the clear colour is left as it was
  auto* e = ram<DisplayEnvRecord>(0x3100);
  std::memset(e, 0x55, sizeof *e);
  SetDefDispEnv(e, 0, 240, 320, 240);
  EXPECT_EQ(e->disp.y, 240);
  EXPECT_EQ(e->disp.w, 320);
  // An all-zero screen rectangle is what PutDispEnv turns into the default display range.
  EXPECT_EQ(e->screen.x, 0);
  EXPECT_EQ(e->screen.h, 0);
  EXPECT_EQ(e->interlace, 0);
  EXPECT_EQ(e->pad[1], 0);
}

TEST_F(Lib, PrimitiveHelpers) {
  u8* p = ram<u8>(0x4000);
  std::memset(p, 0, 32);
  // A tag with a link and no length: the helper must write only the top byte and keep 0x123456, so
  // a primitive already in a list stays linked.
  rec_store<u32>(p, 0, 0x00123456);
  const VramRect area{-3, 100, 2000, 20};
  SetDrawArea(p, &area);
  EXPECT_EQ(rec_load<u32>(p, 0), 0x02123456u);
  EXPECT_EQ(rec_load<u32>(p, 4), 0xE3000000u | 100u << 10);
  EXPECT_EQ(rec_load<u32>(p, 8), 0xE4000000u | 119u << 10 | 1023);
  const VramRect win{16, 0, 32, 256};
  // Only bits 0 to 8 and bit 11 of the page argument get through, so 0x1FFF becomes 0x9FF; bit 10
  // comes from the draw-to-display argument instead.
  SetDrawMode(p, 1, 0, 0x1FFF, &win);
  EXPECT_EQ(rec_load<u32>(p, 4), 0xE1000000u | 0x9FF | 1u << 10);
  EXPECT_EQ(rec_load<u32>(p, 8), 0xE2000000u | 2u << 10 | 28);
  // A dither argument of 5 still sets just bit 9, and without a window the second word is 0 rather
  // than a window command.
  SetDrawMode(p, 0, 5, 0, nullptr);
  EXPECT_EQ(rec_load<u32>(p, 4), 0xE1000200u);
  EXPECT_EQ(rec_load<u32>(p, 8), 0u);
  const VramRect mv{1, 2, 3, 4};
  SetDrawMove(p, &mv, 50, 60);
  EXPECT_EQ(p[3], 5);
  const u32 want[] = {0x01000000, 0x80000000, xy(1, 2), xy(50, 60), xy(3, 4)};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rec_load<u32>(p, 4 + 4 * i), want[i]);
  // An empty rectangle gives length 0, so the packet can stay in a list and DrawOTag passes over
  // it without sending anything.
  const VramRect flat{1, 2, 0, 4};
  SetDrawMove(p, &flat, 50, 60);
  EXPECT_EQ(p[3], 0);
  SetTile(p);
  EXPECT_EQ(p[3], 3);
  // Byte 7 is the top byte of the first word after the tag, which is the command. SetSemiTrans
  // switches bit 1 of it, 0x60 to 0x62 and back.
  EXPECT_EQ(p[7], 0x60);
  SetSemiTrans(p, 1);
  EXPECT_EQ(p[7], 0x62);
  SetSemiTrans(p, 0);
  EXPECT_EQ(p[7], 0x60);
  // A CLUT id is x / 16 in the low six bits with y above them, so 256 gives 16, and x 15 rounds
  // down to column 0.
  const struct {
    i32 x, y;
    u16 want;
  } cluts[] = {{0, 480, 480 << 6}, {256, 481, 16 | 481 << 6}, {1008, 511, 63 | 511 << 6}, {15, 0, 0}};
  for (const auto& c : cluts) EXPECT_EQ(GetClut(c.x, c.y), c.want) << c.x << "," << c.y;
  // The page id is built from x / 64, y's 256 bit at bit 4, the rate at bit 5, the depth at bit 7
  // and y's 512 bit at bit 11. A rate of 7 is cut to its low two bits, 3.
  const struct {
    i32 depth, rate, x, y;
    u16 want;
  } pages[] = {{0, 0, 640, 0, 10}, {2, 1, 960, 256, 2 << 7 | 1 << 5 | 15 | 1 << 4}, {1, 7, 64, 512, 1 << 7 | 3 << 5 | 1 | 1 << 11}};
  for (const auto& c : pages) EXPECT_EQ(GetTPage(c.depth, c.rate, c.x, c.y), c.want);
}

TEST_F(Lib, TextureWindowWords) {
  // In the last case the offsets are 8 / 8 = 1 and 248 / 8 = 31, and the masks (-8 & 255) >> 3 =
  // 31 for the width and (-64 & 255) >> 3 = 24 for the height. A size of 0 and one of 256 both
  // give mask 0, no window.
  const struct {
    i32 x, y, w, h;
    u32 want;
  } cases[] = {
      {0, 0, 32, 32, 0xE2000000 | 28 << 5 | 28},
      {0, 0, 0, 256, 0xE2000000},
      {8, 248, 8, 64, 0xE2000000 | 31u << 15 | 1 << 10 | 24 << 5 | 31},
  };
  for (const auto& c : cases) EXPECT_EQ(tex_window_word(c.x, c.y, c.w, c.h), c.want) << c.w << "x" << c.h;
}

TEST_F(Lib, ResetGraphModes) {
  // Mode 8 behaves like 0, and 2 like 3. Mode 1 sends the same words as 3 but also charges 2310
  // units, as much as DrawSync(0) does.
  const struct {
    i32 mode;
    std::vector<u32> gp1;
    bool e1;
    u64 charge;
  } cases[] = {
      {0, {0x00000000, 0x10000007}, true, 0},  {1, {0x02000000, 0x01000000}, false, 2310},
      {3, {0x02000000, 0x01000000}, false, 0}, {5, {0x00000000}, false, 0},
      {2, {0x02000000, 0x01000000}, false, 0}, {8, {0x00000000, 0x10000007}, true, 0},
  };
  for (const auto& c : cases) {
    w_.calls.clear();
    tap();
    charge_start();
    EXPECT_EQ(ResetGraph(c.mode), 0);
    EXPECT_EQ(w_.gp1(), c.gp1) << "mode " << c.mode;
    EXPECT_EQ(w_.gp0().size(), c.e1 ? 1u : 0u) << "mode " << c.mode;
    if (c.e1) {
      EXPECT_EQ(g_gpu.texpage, 0x3000u);
    }
    EXPECT_EQ(charged(), c.charge) << "mode " << c.mode;
  }
}

TEST_F(Lib, DrawSyncAndDisplayMask) {
  // Paired by index with modes below: only modes 0 and 1 charge time; 2 and -1 return at no cost.
  const u64 charges[] = {2310, 1310, 0, 0};
  const i32 modes[] = {0, 1, 2, -1};
  for (int i = 0; i < 4; ++i) {
    charge_start();
    EXPECT_EQ(DrawSync(modes[i]), 0);
    EXPECT_EQ(charged(), charges[i]);
  }
  SetDispMask(1);
  // The stored flag is the inverse of the argument: a mask of 1 shows the picture.
  EXPECT_EQ(g_gpu.display.display_off, 0);
  SetDispMask(0);
  EXPECT_EQ(g_gpu.display.display_off, 1);
}

TEST_F(Lib, DisplayArea) {
  // 480 lines need bits 2 and 5 together, so 0x24 gives 480 while 0x04 and 0x20 alone give 240.
  // Bit 6 overrides the width in the low bits: 0x41 is 368 wide, not 320. Bit 4 selects 24-bit
  // colour.
  const struct {
    u32 mode;
    u16 w, h;
    u8 rgb24;
  } cases[] = {{0x00, 256, 240, 0}, {0x01, 320, 240, 0}, {0x02, 512, 240, 0}, {0x03, 640, 240, 0},
               {0x41, 368, 240, 0}, {0x24, 256, 480, 0}, {0x04, 256, 240, 0}, {0x20, 256, 240, 0},
               {0x31, 320, 240, 1}};
  for (const auto& c : cases) {
    gpu_soft_gp1(0x08000000 | c.mode);
    gpu_soft_gp1(0x05000000 | 12u << 10 | 34);
    gpu_soft_gp1(0x03000000);
    PcDisplayArea a;
    pc_display_area(&a);
    EXPECT_EQ(a.width, c.w) << std::hex << c.mode;
    EXPECT_EQ(a.height, c.h) << std::hex << c.mode;
    EXPECT_EQ(a.rgb24, c.rgb24);
    EXPECT_EQ(a.x, 34);
    EXPECT_EQ(a.y, 12);
    EXPECT_EQ(a.display_off, 0);
  }
}

TEST_F(Lib, DisplayRgb) {
  put(1023, 511, rgb5(31, 1, 16) | 0x8000);
  put(0, 511, rgb5(0, 2, 8));
  put(1023, 0, 0x1234);
  put(0, 0, 0xABCD);
  // The area starts on the very last pixel of VRAM, so its second column wraps to x 0 and its
  // second row to y 0.
  const PcDisplayArea a{1023, 511, 2, 2, 0, 0};
  // One byte more than a 2 x 2 picture needs; the last one is a guard that must stay 0x77.
  u8 buf[13];
  std::memset(buf, 0x77, sizeof buf);
  EXPECT_EQ(pc_display_rgb(vram, &a, buf, 11), 0u);  // one byte short
  EXPECT_EQ(buf[0], 0x77);
  ASSERT_EQ(pc_display_rgb(vram, &a, buf, sizeof buf), 12u);
  // Five bits widen to eight as v << 3 | v >> 2: 31 gives 255, 1 gives 8, 16 gives 132. Bit 15 of
  // a pixel has no effect on the result.
  const u8 want[12] = {255, 8, 132, 0, 16, 66, 0xA5, 0x8C, 0x21, 0x6B, 0xF7, 0x52};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(buf[i], want[i]) << i;
  EXPECT_EQ(buf[12], 0x77);
  // 24-bit: the bytes as they lie, low byte first, from pixel x on.
  const PcDisplayArea b{1023, 0, 2, 1, 1, 0};
  put(1, 0, 0x5678);
  ASSERT_EQ(pc_display_rgb(vram, &b, buf, 6), 6u);
  // Two 24-bit pixels are six bytes, or three halfwords, taken from columns 1023, 0 and 1: the
  // wrap applies here as well.
  const u8 want24[6] = {0x34, 0x12, 0xCD, 0xAB, 0x78, 0x56};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(buf[i], want24[i]) << i;
  // Display off: all black.
  const PcDisplayArea off{0, 0, 2, 2, 0, 1};
  ASSERT_EQ(pc_display_rgb(vram, &off, buf, 12), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(buf[i], 0) << i;
}

// A frame as the game builds it: environments, a cleared buffer, an ordering
// table of a sprite, a gouraud triangle and a line; the same picture on both
// rasteriser paths.
TEST_F(Lib, WholeFrameOnBothPaths) {
  std::vector<u8> pics[2];
  // The choice of rasteriser is global, so it is saved here and put back after the loop for the
  // tests that follow.
  const int saved = gpu_raster_reference();
  for (int path = 0; path < 2; ++path) {
    gpu_raster_use_reference(path);
    gpu_fresh();
    gpu_soft_install();
    gpu_raster_use_reference(path);
    ResetGraph(0);
    // A 4-bit sprite texture: index = u & 15 over the CLUT's greys.
    for (u32 v = 0; v < 16; ++v)
      for (u32 i = 0; i < 4; ++i) ram<u16>(0x6000)[v * 4 + i] = static_cast<u16>(0x3210 + 0x4444 * i);
    const VramRect tex{640, 0, 4, 16};
    LoadImage(&tex, ram<u16>(0x6000));
    // Entry 0 is colour 0, which is transparent when textured; the other greys are 2 * i, so that
    // each index can be told apart.
    for (u32 i = 0; i < 16; ++i) ram<u16>(0x6100)[i] = static_cast<u16>(i ? rgb5(2 * i, 2 * i, 2 * i) : 0);
    const VramRect clut{0, 480, 16, 1};
    LoadImage(&clut, ram<u16>(0x6100));
    auto* disp = ram<DisplayEnvRecord>(0x3000);
    auto* draw = ram<DrawEnvRecord>(0x3100);
    SetDefDispEnv(disp, 0, 0, 320, 240);
    SetDefDrawEnv(draw, 0, 0, 320, 240);
    draw->clear_bg = 1;
    // Only blue is set, because SetDefDrawEnv leaves the clear colour alone and SetUp has zeroed
    // the rest. 0x40 is 5-bit blue 8, which reads back as 8 * 8 + 2 = 66.
    draw->clear_b = 0x40;
    PutDispEnv(disp);
    PutDrawEnv(draw);
    SetDispMask(1);
    u32* ot = ram<u32>(0x100);
    ClearOTagR(ot, 4);
    u32* spr = ram<u32>(0x400);  // textured 16 x 16 sprite, semi-transparent off
    spr[0] = 3u << 24;
    spr[1] = 0x7C808080;
    spr[2] = xy(100, 50);
    spr[3] = static_cast<u32>(GetClut(0, 480)) << 16;
    u32* tri = ram<u32>(0x440);
    tri[0] = 6u << 24;
    tri[1] = 0x300000FF;
    tri[2] = xy(90, 40);
    tri[3] = 0x0000FF00;
    tri[4] = xy(130, 60);
    tri[5] = 0x00FF0000;
    tri[6] = xy(95, 80);
    u32* mode = ram<u32>(0x480);
    // The sprite packet carries a CLUT id but no page, so the page has to be set by a primitive
    // walked before it.
    SetDrawMode(mode, 1, 1, GetTPage(0, 0, 640, 0), nullptr);
    u32* line = ram<u32>(0x4A0);
    line[0] = 3u << 24;
    line[1] = 0x40FFFFFF;
    line[2] = xy(0, 0);
    line[3] = xy(319, 239);
    AddPrim(ot + 3, tri);   // deepest: drawn first
    AddPrim(ot + 1, spr);   // over the triangle
    AddPrim(ot + 1, mode);  // in front of the sprite at the same entry: its page first
    AddPrim(ot + 0, line);
    EXPECT_EQ(DrawOTag(ot + 3), 4);
    PcDisplayArea a;
    pc_display_area(&a);
    ASSERT_EQ(a.width, 320);
    pics[path].resize(320 * 240 * 3);
    ASSERT_EQ(pc_display_rgb(vram, &a, pics[path].data(), pics[path].size()), pics[path].size());
    // Background, the sprite's greys over the triangle, the line on top.
    auto rgb = [&](int x, int y) {
      const u8* p = &pics[path][(y * 320 + x) * 3];
      return std::array<u8, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(5, 200), (std::array<u8, 3>{0, 0, 66}));
    EXPECT_EQ(rgb(103, 50), (std::array<u8, 3>{49, 49, 49}));  // index 3: grey 6
    EXPECT_NE(rgb(100, 51), rgb(5, 200));  // index 0 is transparent: the triangle shows
    EXPECT_NE(rgb(100, 51), rgb(101, 51));
    // The middle of the white diagonal, well clear of the sprite and the triangle.
    EXPECT_EQ(rgb(160, 120), (std::array<u8, 3>{255, 255, 255}));
  }
  gpu_raster_use_reference(saved);
  EXPECT_EQ(pics[0], pics[1]);
}

}  // namespace

namespace {

// A frame that layers through the mask bit: a sprite drawn with set-mask,
// then check-mask and a half-transparent tile over the whole screen. The
// sprite's pixels keep their colour; everything else is averaged with grey.
TEST_F(Lib, MaskedSpriteUnderATransparentTile) {
  u32* ot = ram<u32>(0x100);
  ClearOTagR(ot, 3);
  u32* clear = ram<u32>(0x400);
  clear[0] = 3u << 24;
  clear[1] = 0x02F80000;  // blue 31
  clear[2] = xy(0, 0);
  clear[3] = xy(64, 32);
  u32* mask_on = ram<u32>(0x420);
  mask_on[0] = 1u << 24;
  mask_on[1] = 0xE6000001;
  u32* sprite = ram<u32>(0x430);
  sprite[0] = 3u << 24;
  sprite[1] = 0x600000F8;  // red 31, 8 x 4 at (10, 10)
  sprite[2] = xy(10, 10);
  sprite[3] = xy(8, 4);
  u32* check = ram<u32>(0x440);
  check[0] = 1u << 24;
  // Writing 2 turns check-mask on and set-mask off at once, so the tile leaves bit 15 clear in the
  // pixels it draws.
  check[1] = 0xE6000002;
  u32* mode = ram<u32>(0x448);
  SetDrawMode(mode, 0, 0, GetTPage(0, 0, 0, 0), nullptr);  // rate 0: average
  u32* tile = ram<u32>(0x460);
  tile[0] = 3u << 24;
  tile[1] = 0x62808080;  // grey 16, semi-transparent
  tile[2] = xy(0, 0);
  tile[3] = xy(64, 32);
  AddPrim(ot + 2, clear);
  AddPrim(ot + 1, sprite);
  // Added after the sprite at the same entry, so it is walked first. The same reversal at entry 0
  // gives check, mode, tile; the whole order is clear, mask_on, sprite, check, mode, tile.
  AddPrim(ot + 1, mask_on);
  AddPrim(ot + 0, tile);
  AddPrim(ot + 0, mode);
  AddPrim(ot + 0, check);
  EXPECT_EQ(DrawOTag(ot + 2), 6);
  for (i32 y = 0; y < 32; ++y)
    for (i32 x = 0; x < 64; ++x) {
      const bool in_sprite = x >= 10 && x < 18 && y >= 10 && y < 14;
      // Averaging blue 31 with grey 16 gives (0 + 16) / 2 = 8 for red and green, and (31 + 16) / 2
      // = 23 for blue. Sprite pixels keep red 31, plus the bit 15 that protected them.
      ASSERT_EQ(pix(x, y), in_sprite ? 0x8000 | rgb5(31, 0, 0) : rgb5(8, 8, 23)) << x << "," << y;
    }
  EXPECT_EQ(pix(64, 0), 0);
}

}  // namespace
