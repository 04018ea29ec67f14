// Pad buffers as the controller ports fill them at each vertical blank.
#include "console/pad/pad.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "console/kernel/clock.h"
#include "console/memory/memory.h"

namespace {

constexpr u32 kPad1 = 0x800C0C00;
constexpr u32 kPad2 = 0x800C0D68;

class Pad : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_pad_reset();
    pc_clock_reset();
    std::memset(ps1_to_host(kPad1), 0xAA, 8);
    std::memset(ps1_to_host(kPad2), 0xAA, 8);
  }
  void TearDown() override { pc_pad_reset(); }
  static u8* buf(u32 a) { return static_cast<u8*>(ps1_to_host(a)); }
  static std::array<u8, 8> bytes(u32 a) {
    std::array<u8, 8> out;
    std::memcpy(out.data(), ps1_to_host(a), 8);
    return out;
  }
};

TEST(PadEncode, RepliesWithTheMaskInverted) {
  struct Case {
    PadMask mask;
    u8 lo, hi;
  };
  const Case cases[] = {{0, 0xFF, 0xFF}, {PAD_START, 0xF7, 0xFF}, {PAD_SQUARE, 0xFF, 0x7F},
                        {PAD_SELECT | PAD_CROSS, 0xFE, 0xBF}, {0xFFFF, 0x00, 0x00}};
  for (const Case& c : cases) {
    u8 out[4];
    EXPECT_EQ(pc_pad_encode(c.mask, out), static_cast<u16>(~c.mask));
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x41);
    EXPECT_EQ(out[2], c.lo) << c.mask;
    EXPECT_EQ(out[3], c.hi) << c.mask;
  }
}

TEST_F(Pad, PortsFillAtEveryBlankOnceStarted) {
  InitPAD(buf(kPad1), 8, buf(kPad2), 8);
  pc_pad_set_mask(PAD_START);
  pc_clock_advance(300);
  EXPECT_EQ(bytes(kPad1)[0], 0xAA) << "not started: untouched";
  StartPAD();
  EXPECT_EQ(bytes(kPad1), (std::array<u8, 8>{0x00, 0x41, 0xF7, 0xFF, 0, 0, 0, 0})) << "refreshed at once";
  EXPECT_EQ(bytes(kPad2), (std::array<u8, 8>{0xFF, 0, 0, 0, 0, 0, 0, 0})) << "port 2 never answers";
  pc_pad_set_mask(PAD_CROSS);
  EXPECT_EQ(bytes(kPad1)[3], 0xFF);
  pc_clock_advance(pc_clock_ticks_to_vblank());
  EXPECT_EQ(bytes(kPad1)[3], 0xBF);
  StopPAD();
  pc_pad_set_mask(0);
  pc_clock_advance(300);
  EXPECT_EQ(bytes(kPad1)[3], 0xBF) << "stopped: the last mask stays";
  SendPAD();
  pc_pad_refresh_now();
  EXPECT_EQ(bytes(kPad1)[3], 0xBF);
}

PadMask g_source_mask;
PadMask source() { return g_source_mask; }

TEST_F(Pad, SourceIsAskedAtEachRefresh) {
  InitPAD(buf(kPad1), 2, nullptr, 0);
  StartPAD();
  EXPECT_EQ(bytes(kPad1), (std::array<u8, 8>{0x00, 0x41, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}))
      << "a 2-byte buffer takes only the status and the id";
  EXPECT_EQ(bytes(kPad2)[0], 0xAA) << "a port without a buffer is never written";
  g_source_mask = PAD_UP | PAD_L1;
  EXPECT_EQ(pc_pad_set_source(source), nullptr);
  pc_pad_refresh_now();
  EXPECT_EQ(pc_pad_mask(), PAD_UP | PAD_L1);
  EXPECT_EQ(pc_pad_set_source(nullptr), source);
  pc_pad_set_mask(PAD_R2);
  pc_pad_vblank();
  EXPECT_EQ(pc_pad_mask(), PAD_R2);
}

TEST_F(Pad, ClearModeAndMisuse) {
  ChangeClearPAD(1);
  EXPECT_EQ(pc_pad_clear_mode(), 1);
  ChangeClearPAD(0);
  EXPECT_EQ(pc_pad_clear_mode(), 0);
  EXPECT_DEATH(ChangeClearPAD(2), "ps1: ChangeClearPAD\\(2\\): only 0 and 1 are known");
  EXPECT_DEATH(StartPAD(), "ps1: StartPAD before InitPAD");
  EXPECT_DEATH(InitPAD(buf(kPad1), -1, nullptr, 0), "ps1: InitPAD: port 1 buffer length -1 is negative");
  EXPECT_DEATH(InitPAD(buf(kPad1), 8, nullptr, 4), "ps1: InitPAD: port 2 has a length \\(4\\) and no buffer");
  // The refresh writes the whole registered length: it must lie in console RAM.
  EXPECT_DEATH(InitPAD(ps1ram + PS1_RAM_SIZE - 8, 9, nullptr, 0),
               "ps1: InitPAD: 9 bytes at 0x801FFFF8 run past the end of the block that holds them");
  EXPECT_DEATH(InitPAD(buf(kPad1), 8, g_scratch + PS1_SCRATCH_SIZE - 1, 2), "ps1: InitPAD: 2 bytes at 0x1F801FFF");
  EXPECT_EQ(InitPAD(ps1ram + PS1_RAM_SIZE - 8, 8, buf(kPad2), 8), 0);
  StartPAD();
  EXPECT_EQ(ps1ram[PS1_RAM_SIZE - 7], 0x41);
  EXPECT_EQ(InitPAD(buf(kPad1), 8, buf(kPad2), 8), 0);
  pc_pad_set_mask(PAD_START);
  ChangeClearPAD(1);
  pc_pad_reset();
  EXPECT_EQ(pc_pad_mask(), 0);
  EXPECT_EQ(pc_pad_clear_mode(), 0);
  EXPECT_DEATH(StartPAD(), "StartPAD before InitPAD");
}

}  // namespace
