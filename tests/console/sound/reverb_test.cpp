#include "console/sound/reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/sound/spu.h"
#include "console/sound/spu_internal.h"

namespace {

class Reverb : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_spu_reset();
    pc_spu_observe_reverb_regs(nullptr);
  }
  void TearDown() override { pc_spu_observe_reverb_regs(nullptr); }
};

void reg(int r, u16 v) { pc_spu_reverb_reg_write(0x1C0 + 2 * static_cast<u32>(r), v); }
i16 sample_at(u32 a) { return static_cast<i16>(pc_spu_ram_get16(a)); }
void put_sample(u32 a, i16 v) { pc_spu_ram_set16(a, static_cast<u16>(v)); }

u32 g_seen_reg, g_seen_value;
void seen(u32 r, u32 v) {
  g_seen_reg = r;
  g_seen_value = v;
}

TEST_F(Reverb, RegistersWriteAndRead) {
  pc_spu_observe_reverb_regs(seen);
  struct Case {
    u32 reg, value;
    u16 read;
  } cases[] = {
      {0x184, 0x12345, 0x2345}, {0x186, 0x8001, 0x8001}, {0x198, 0xFFFF, 0xFFFF}, {0x19A, 0x1FF, 0x00FF},
      {0x1A2, 0xE000, 0xE000},  {0x1C0, 0x007D, 0x007D}, {0x1FE, 0x8000, 0x8000}, {0x1C1, 0x1111, 0},
      {0x1A0, 0x2222, 0},       {0x200, 0x3333, 0},
  };
  for (const Case& c : cases) {
    pc_spu_reverb_reg_write(c.reg, c.value);
    EXPECT_EQ(g_seen_reg, c.reg);
    EXPECT_EQ(g_seen_value, c.value & 0xFFFF);
    EXPECT_EQ(pc_spu_reverb_reg_read(c.reg), c.read) << std::hex << c.reg;
  }
  EXPECT_EQ(rv.voice_mask, 0xFFFFFFu);
  EXPECT_EQ(rv.regs[RV_dAPF1], 0x007D);
  EXPECT_EQ(rv.regs[RV_vRIN], 0x8000);
  EXPECT_TRUE(pc_spu_reverb_active());
  u32 base, current, count;
  pc_spu_reverb_position(&base, &current, &count);
  EXPECT_EQ(base, 0x70000u);
  EXPECT_EQ(current, 0x70000u);
  // Control: bit 7 is the write enable, read back from it.
  pc_spu_reverb_reg_write(0x1AA, 0xC0FF);
  EXPECT_EQ(rv.write_enable, 1u);
  EXPECT_EQ(pc_spu_reverb_reg_read(0x1AA), 0xC0FF);
  rv.write_enable = 0;
  EXPECT_EQ(pc_spu_reverb_reg_read(0x1AA), 0xC07F);
  pc_spu_reverb_voice(20, 0);
  pc_spu_reverb_voice(24, 0);
  EXPECT_EQ(pc_spu_reverb_reg_read(0x19A), 0x00EF);
  pc_spu_reverb_voice(20, 1);
  EXPECT_EQ(pc_spu_reverb_reg_read(0x19A), 0x00FF);
}

TEST_F(Reverb, PresetsAndSummary) {
  u16 regs[RV_COUNT];
  u16 start = 0;
  EXPECT_EQ(pc_spu_reverb_preset(0, regs, &start), -1);
  EXPECT_EQ(pc_spu_reverb_preset(10, regs, &start), -1);
  struct Case {
    u32 mode;
    u16 start;
    u16 first, wall, last;
  } cases[] = {
      {1, (0x80000 - 9920) / 8, 0x007D, 0xBA80, 0x8000}, {2, (0x80000 - 8000) / 8, 0x0033, 0x9C00, 0x8000},
      {7, (0x80000 - 98368) / 8, 0x0001, 0x8100, 0x8000}, {8, (0x80000 - 98368) / 8, 0x0001, 0x0000, 0x8000},
      {9, (0x80000 - 15360) / 8, 0x0017, 0x8500, 0x8000},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(pc_spu_reverb_preset(c.mode, regs, &start), 0);
    EXPECT_EQ(start, c.start) << c.mode;
    EXPECT_EQ(regs[RV_dAPF1], c.first) << c.mode;
    EXPECT_EQ(regs[RV_vWALL], c.wall) << c.mode;
    EXPECT_EQ(regs[RV_vRIN], c.last) << c.mode;
  }

  PcReverbSummary s{3, 0x1000, -0x1000, 0xFF00FFFF, 1};
  pc_spu_reverb_set(&s);
  EXPECT_TRUE(pc_spu_reverb_active());
  EXPECT_EQ(rv.base, 0x80000u - 18496);
  EXPECT_EQ(rv.regs[RV_mLSAME], 0x0904);
  PcReverbSummary got{};
  pc_spu_reverb_get(&got);
  EXPECT_EQ(got.mode, 3u);
  EXPECT_EQ(got.vol_right, -0x1000);
  EXPECT_EQ(got.voice_mask, 0x0000FFFFu);
  EXPECT_EQ(got.write_enable, 1u);
  // The same mode again keeps the work area where it is.
  rv.current = rv.base + 100;
  pc_spu_reverb_set(&s);
  EXPECT_EQ(rv.current, rv.base + 100);
  s.mode = 0;
  pc_spu_reverb_set(&s);
  EXPECT_FALSE(pc_spu_reverb_active());
  s.mode = 12;
  pc_spu_reverb_set(&s);
  EXPECT_FALSE(pc_spu_reverb_active());
}

TEST_F(Reverb, InactiveGivesSilenceAndDoesNotAdvance) {
  i32 out[2] = {5, 5};
  pc_spu_reverb_frame(1000, 1000, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(rv.count, 0u);
}

// With the all-pass gains at 0 the network's result is the sample read at
// mAPF2 - dAPF2. Write enable is clear, so sound RAM never changes: one sample
// there is seen by the first left frame only (the address moves on). The
// output filter then spreads the one history entry over 39 frames: frame t
// gives 5000 x fir[t] >> 14 on the left and nothing on the right.
TEST_F(Reverb, OutputFilterSpreadsOneSide) {
  pc_spu_reverb_reg_write(0x1A2, 0xF000);  // base 0x78000
  reg(RV_mLAPF2, 0x0100);
  reg(RV_dAPF2, 0x0080);
  pc_spu_reverb_reg_write(0x184, 0x4000);
  pc_spu_reverb_reg_write(0x186, 0x4000);
  put_sample(0x78000 + 0x400, 10000);  // (0x100 - 0x80) x 8
  u8 before[64];
  pc_spu_read(0x78000, before, sizeof before);
  struct Want {
    int frame;
    i32 left;
  } wants[] = {{0, -1},   {4, -4},      {6, 10}, {16, -904}, {18, 3126},
               {19, 5000}, {20, 3126}, {38, -1}, {39, 0},    {60, 0}};
  std::vector<i32> left, right;
  for (int f = 0; f <= 60; ++f) {
    i32 out[2];
    pc_spu_reverb_frame(0, 0, out);
    left.push_back(out[0]);
    right.push_back(out[1]);
  }
  for (const Want& w : wants) EXPECT_EQ(left[w.frame], w.left) << "frame " << w.frame;
  for (int f = 0; f <= 60; ++f) {
    EXPECT_EQ(right[f], 0) << f;
    if (f % 2 && f != 19) {
      EXPECT_EQ(left[f], 0) << f;  // taps of odd age are 0 except the centre
    }
  }
  u8 after[64];
  pc_spu_read(0x78000, after, sizeof after);
  EXPECT_EQ(std::memcmp(before, after, sizeof after), 0);
  EXPECT_EQ(sample_at(0x78400), 10000);
}

// The input side: an impulse of 20000 on the left, vLIN and vIIR 0x7FFF and
// everything else 0. Each left frame t writes s(t) = (0x7FFF x x(t) >> 15) +
// (1 x s(t - 2) >> 15) at current + mLSAME x 8, current moving 2 bytes a pair
// of frames, with x(t) = (20000 x fir[t] >> 15) x 0x7FFF >> 15:
// x(12) = -376, s(12) = -376; x(14) = 811, s(14) = 810 - 1; x(16) = -1807,
// s(16) = -1807; x(18) = 6252, s(18) = 6251 - 1.
TEST_F(Reverb, InputFilterAndSameSideWrite) {
  pc_spu_reverb_reg_write(0x1A2, 0xF000);
  pc_spu_reverb_reg_write(0x1AA, 0x80);
  reg(RV_vLIN, 0x7FFF);
  reg(RV_vIIR, 0x7FFF);
  reg(RV_mLSAME, 0x0200);
  reg(RV_mLDIFF, 0x0400);
  reg(RV_mLAPF1, 0x0600);
  reg(RV_mLAPF2, 0x0700);
  reg(RV_mRSAME, 0x0800);
  reg(RV_mRDIFF, 0x0900);
  reg(RV_mRAPF1, 0x0A00);
  reg(RV_mRAPF2, 0x0B00);
  for (int f = 0; f < 40; ++f) {
    i32 out[2];
    pc_spu_reverb_frame(f == 0 ? 20000 : 0, 0, out);
  }
  struct Want {
    int frame;
    i16 v;
  } wants[] = {{0, -1}, {2, -1}, {12, -376}, {14, 809}, {16, -1807}, {18, 6250}};
  for (const Want& w : wants) EXPECT_EQ(sample_at(0x78000 + 0x1000 + static_cast<u32>(w.frame)), w.v) << w.frame;
  EXPECT_EQ(sample_at(0x78000 + 0x2000 + 18), 6250);  // the different-side write takes x as well
  EXPECT_EQ(sample_at(0x78000 + 0x4000 + 18), 0);     // the right side got no input
}

TEST_F(Reverb, CurrentAddressWrapsToBase) {
  pc_spu_reverb_reg_write(0x1A2, 0xFFFE);  // base 0x7FFF0
  std::vector<u32> seen;
  for (int f = 0; f < 18; ++f) {
    i32 out[2];
    pc_spu_reverb_frame(0, 0, out);
    u32 current;
    pc_spu_reverb_position(nullptr, &current, nullptr);
    seen.push_back(current);
  }
  const u32 want[18] = {0x7FFF0, 0x7FFF2, 0x7FFF2, 0x7FFF4, 0x7FFF4, 0x7FFF6, 0x7FFF6, 0x7FFF8, 0x7FFF8,
                        0x7FFFA, 0x7FFFA, 0x7FFFC, 0x7FFFC, 0x7FFFE, 0x7FFFE, 0x7FFF0, 0x7FFF0, 0x7FFF2};
  for (int f = 0; f < 18; ++f) EXPECT_EQ(seen[f], want[f]) << f;
  u32 count;
  pc_spu_reverb_position(nullptr, nullptr, &count);
  EXPECT_EQ(count, 18u);
}

// Work-area offsets past the top come back in at the base, never below it.
TEST_F(Reverb, WorkAreaAccessWrapsInsideTheArea) {
  pc_spu_reverb_reg_write(0x1A2, 0xFF00);  // base 0x7F800, 2 KiB
  pc_spu_reverb_reg_write(0x1AA, 0x80);
  reg(RV_vLIN, 0x7FFF);
  reg(RV_vIIR, 0x7FFF);
  reg(RV_mLSAME, 0x0110);  // 0x880 bytes on: 0x80 past the end of the area
  reg(RV_mRSAME, 0x0110);
  reg(RV_mLAPF2, 0x0001);
  reg(RV_mRAPF2, 0x0001);
  reg(RV_dAPF2, 0x0002);  // mAPF2 - dAPF2 = -8 bytes: wraps down to the top
  put_sample(0x7FFF8, 12345);
  pc_spu_reverb_reg_write(0x184, 0x7FFF);
  i32 out[2];
  for (int f = 0; f < 19; ++f) pc_spu_reverb_frame(f == 0 ? 30000 : 0, 0, out);
  EXPECT_NE(sample_at(0x7F800 + 0x80 + 18), 0);
  EXPECT_EQ(sample_at(0x7F000 + 0x80 + 18), 0);
  // The first left frame read 12345 from the top of the area (the frame's output history).
  EXPECT_EQ(rv.out_hist[0][1], static_cast<i16>((12345 * 0x7FFF) >> 15));
}

// The vector path skips frames whose input is silent while the histories and
// the work area hold only zeros. Over a run of silence, sound starting inside
// a block, its tail (which settles into a residue of -1s and never dies out),
// the area cleared by a transfer, and a stray sample stored into it later, it
// puts out what the plain path does and leaves the same record and work area
// after every block. Over areas of two sizes, writes on and off.
TEST_F(Reverb, SilenceMatchesThePlainPathBeforeAndAfterSound) {
  const int saved = pc_spu_wide();
  pc_spu_use_wide(1);
  if (!pc_spu_wide()) GTEST_SKIP() << "no vector path on this processor";
  struct Run {
    std::vector<i32> out;
    std::vector<std::vector<u8>> states;  // the record and the area after each block
    std::vector<bool> zero;               // the area held only zeros after the block
  };
  for (const u32 mode : {1u, 9u})
    for (const bool write : {true, false}) {
      auto run = [&](bool wide) {
        pc_spu_reset();
        pc_spu_use_wide(wide);
        u16 regs[RV_COUNT], start;
        EXPECT_EQ(pc_spu_reverb_preset(mode, regs, &start), 0);
        for (int r = 0; r < RV_COUNT; ++r) reg(r, regs[r]);
        pc_spu_reverb_reg_write(0x184, 0x6000);
        pc_spu_reverb_reg_write(0x186, 0x5000);
        pc_spu_reverb_reg_write(0x1AA, write ? 0x80 : 0);
        pc_spu_reverb_reg_write(0x1A2, start);
        if (!write) put_sample(PC_SPU_RAM_SIZE - 64, 777);  // without writes the area keeps it
        const u32 base = static_cast<u32>(start) * 8;
        Run r;
        u32 seed = 5;
        for (int block = 0; block < 150; ++block) {
          if (block == 80) {
            const std::vector<u8> zeros(PC_SPU_RAM_SIZE - base);
            pc_spu_write(base, zeros.data(), static_cast<u32>(zeros.size()));
          }
          if (block == 120) put_sample(PC_SPU_RAM_SIZE - 2 * static_cast<u32>(block), -3);
          const int n = block % 3 == 0 ? 735 : 128 + block;
          std::vector<i32> wl(n), wr(n), dl(n, 1), dr(n, -1);
          for (int f = 0; f < n; ++f) {
            seed = seed * 1664525u + 1013904223u;
            const bool sound = (block == 10 && f >= n / 2) || (block > 10 && block < 14);
            wl[f] = sound ? static_cast<i16>(seed >> 16) : 0;
            wr[f] = sound ? static_cast<i16>(seed) * 3 : 0;  // past 16 bits: clamped
          }
          pc_spu_reverb_mix(wl.data(), wr.data(), dl.data(), dr.data(), n);
          for (int f = 0; f < n; ++f) r.out.insert(r.out.end(), {dl[f], dr[f]});
          std::vector<u8> st(sizeof rv + PC_SPU_RAM_SIZE - base);
          std::memcpy(st.data(), &rv, sizeof rv);
          std::memcpy(st.data() + sizeof rv, spu_ram + base, PC_SPU_RAM_SIZE - base);
          r.zero.push_back(std::all_of(st.begin() + sizeof rv, st.end(), [](u8 b) { return b == 0; }));
          r.states.push_back(std::move(st));
        }
        return r;
      };
      const Run plain = run(false), fast = run(true);
      const std::string what = "mode " + std::to_string(mode) + (write ? " writing" : " not writing");
      ASSERT_EQ(plain.out.size(), fast.out.size());
      for (size_t i = 0; i < plain.out.size(); ++i)
        ASSERT_EQ(plain.out[i], fast.out[i]) << what << " frame " << i / 2 << " side " << i % 2;
      for (size_t b = 0; b < plain.states.size(); ++b)
        ASSERT_TRUE(plain.states[b] == fast.states[b]) << what << " block " << b;
      // The area is silent after the clear until the stray sample; writing,
      // also before the sound (never in its tail) and again once the stray
      // sample's echoes have died out; without writes, the samples stay.
      for (int b = 0; b <= 120; ++b) {
        const bool want = (b >= 80 && b < 120) || (write && b < 10);
        EXPECT_EQ(plain.zero[b], want) << what << " block " << b;
      }
      EXPECT_EQ(plain.zero.back(), write) << what;
    }
  pc_spu_use_wide(saved);
}

}  // namespace
