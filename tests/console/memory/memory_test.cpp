#include "console/memory/memory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Translate, NullAndLowForms) {
  EXPECT_EQ(ps1_to_host(0), nullptr);
  EXPECT_EQ(ps1_to_host_low(0), ps1ram);
  EXPECT_EQ(ps1_from_host(nullptr), 0u);
  EXPECT_EQ(ps1_from_host_low(ps1ram), 0u);
  EXPECT_EQ(ps1_from_host(ps1ram), 0x80000000u);
  EXPECT_EQ(ps1_to_host_low(0x1FFFFF), ps1ram + 0x1FFFFF);
}

TEST(Translate, MirrorsAndSegments) {
  struct Case {
    u32 address;
    u32 offset;
  } cases[] = {
      {0x80000000, 0},        {0x80200000, 0},        {0xA0000010, 0x10},     {0x807FFFFC, 0x1FFFFC},
      {0xA07FFFFF, 0x1FFFFF}, {0x80123456, 0x123456}, {0xA0600004, 0x4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ps1_to_host(c.address), ps1ram + c.offset) << std::hex << c.address;
    EXPECT_EQ(ps1_to_host_low(c.address), ps1ram + c.offset) << std::hex << c.address;
  }
}

TEST(Translate, ScratchpadBounds) {
  EXPECT_EQ(ps1_to_host(0x1F800000), g_scratch);
  EXPECT_EQ(ps1_to_host(0x1F801FFF), g_scratch + 0x1FFF);
  EXPECT_EQ(ps1_from_host(g_scratch + 0x58), 0x1F800058u);
  EXPECT_EQ(ps1_from_host_low(g_scratch), 0x1F800000u);
}

TEST(Translate, WayBackIsCanonical) {
  EXPECT_EQ(ps1_from_host(ps1_to_host(0xA0012345)), 0x80012345u);
  EXPECT_EQ(ps1_from_host(ps1_to_host(0x80612345)), 0x80012345u);
  EXPECT_EQ(ps1_arena_off(ps1ram + 0x1FFFFF), 0x1FFFFFu);
  EXPECT_EQ(ps1_arena_off(ps1_to_host(0x80098934)), 0x98934u);
}

TEST(Translate, TypedAccessIsLittleEndianAndUnaligned) {
  ps1_w32(0x80001001, 0x11223344);
  EXPECT_EQ(ps1_r8(0x80001001), 0x44);
  EXPECT_EQ(ps1_r16(0x80001003), 0x1122);
  EXPECT_EQ(ps1_r32(0xA0001001), 0x11223344u);
  ps1_w16(0x1F800002, 0xBEEF);
  EXPECT_EQ(g_scratch[2], 0xEF);
  EXPECT_EQ(g_scratch[3], 0xBE);
}

TEST(Span, InsideABlockOrOutsideBoth) {
  static u8 host_buffer[64];
  ps1_check_span("t", ps1ram, PS1_RAM_SIZE);
  ps1_check_span("t", ps1ram + PS1_RAM_SIZE - 4, 4);
  ps1_check_span("t", g_scratch + 0x1FF0, 16);
  ps1_check_span("t", host_buffer, sizeof host_buffer);  // not console memory: the caller's own
  EXPECT_DEATH(ps1_check_span("LoadImage", ps1ram + PS1_RAM_SIZE - 4, 5),
               "ps1: LoadImage: 5 bytes at 0x801FFFFC run past the end of the block that holds them");
  EXPECT_DEATH(ps1_check_span("t", g_scratch + 0x1FF0, 17), "ps1: t: 17 bytes at 0x1F801FF0 run past");
  EXPECT_DEATH(ps1_check_span("t", ps1ram + 1, SIZE_MAX), "ps1: t: 18446744073709551615 bytes at 0x80000001 run past");
  // Host memory of its own must not reach into either block.
  const std::uintptr_t ram = reinterpret_cast<std::uintptr_t>(ps1ram);
  const std::uintptr_t scratch = reinterpret_cast<std::uintptr_t>(g_scratch);
  const std::uintptr_t before = ram - 4 - scratch < PS1_SCRATCH_SIZE ? scratch - 4 : ram - 4;
  EXPECT_DEATH(ps1_check_span("t", reinterpret_cast<const void*>(before), 8),
               "ps1: t: 8 bytes at host address \\w+ reach into console memory");
}

using TranslateDeath = ::testing::Test;

TEST(TranslateDeath, AddressesOutsideBothBlocks) {
  const char* msg = "ps1: ps1_to_host: address 0x%08x is not in PS1 RAM \\(KSEG0/KSEG1, 8 MB with the mirrors\\) or the scratchpad";
  char want[256];
  for (u32 a : {0x80800000u, 0x00000010u, 0x1F802000u, 0x1F7FFFFFu, 0xC0000000u}) {
    std::snprintf(want, sizeof want, msg, a);
    EXPECT_DEATH(ps1_to_host(a), want) << std::hex << a;
  }
  std::snprintf(want, sizeof want, msg, 0x00200000u);
  EXPECT_DEATH(ps1_to_host_low(0x00200000), want);
}

TEST(TranslateDeath, LoadsAndStoresThroughAddressZero) {
  // A null link read through stops in the fatal error, not in a host crash.
  const char* want = "ps1: ps1_to_host: address 0x00000000 is not in PS1 RAM";
  EXPECT_DEATH(ps1_r32(0), want);
  EXPECT_DEATH(ps1_r8(0), want);
  EXPECT_DEATH(ps1_w16(0, 1), want);
  EXPECT_EQ(ps1_to_host(0), nullptr);
}

TEST(TranslateDeath, HostPointersOutsideBothBlocks) {
  static u8 elsewhere[4];
  EXPECT_DEATH(ps1_from_host(elsewhere), "ps1: ps1_from_host: host pointer \\w+ is not inside ps1ram or g_scratch");
  EXPECT_DEATH(ps1_arena_off(g_scratch),
               "ps1: ps1_arena_off: host pointer \\w+ is not inside the arena \\[\\w+, \\w+\\)");
}

}  // namespace
