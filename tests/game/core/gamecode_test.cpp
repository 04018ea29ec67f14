// Console arithmetic, record views and dispatch through game tables.
#include <gtest/gtest.h>

#include "tests/game/kit/game_kit.h"

namespace {

// Checks the console-style integer helpers, typed records laid over emulated RAM, and calls made
// through address tables held in that RAM. The arithmetic tests need no fixture. The record and
// table tests use GameTest and first write console memory, then read it back through the helpers.
// Death tests match the message of each fatal stop.
TEST(ConsoleArithmetic, WrapsShiftsAndTruncatesAsTheCpu) {
  EXPECT_EQ(c_add(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(c_sub(INT32_MIN, 1), INT32_MAX);
  EXPECT_EQ(c_mul(0x10000, 0x10000), 0);
  // The product is -0xFFFFFFFF, which wraps to 1 in 32 bits; the right side also comes to 1.
  EXPECT_EQ(c_mul(-3, 0x55555555), static_cast<i32>(0xFFFFFFFFu - 0x55555555u * 3 + 1));
  EXPECT_EQ(c_neg(INT32_MIN), INT32_MIN);
  EXPECT_EQ(c_mul64(INT32_MIN, INT32_MIN), static_cast<i64>(1) << 62);
  // Variable shifts take the low five bits of the amount.
  EXPECT_EQ(c_sll(1, 33), 2);
  EXPECT_EQ(c_srl(0x80000000u, 32), 0x80000000u);
  EXPECT_EQ(c_sra(-8, 1), -4);
  EXPECT_EQ(c_sra(-1, 31), -1);
  // 36 & 31 is 4, hence the shift by 4 on the right.
  EXPECT_EQ(c_sra(INT32_MIN, 36), INT32_MIN >> 4);
  EXPECT_EQ(c_s16(0x18000), -32768);
  EXPECT_EQ(c_u16(-1), 0xFFFF);
  EXPECT_EQ(c_s8(0x1FF), -1);
  EXPECT_EQ(c_angle(-1), 0xFFF);
  EXPECT_EQ(c_div(-7, 2), -3);
  EXPECT_EQ(c_rem(-7, 2), -1);
  EXPECT_EQ(c_divu(7, 2), 3u);
}

TEST(ConsoleArithmeticDeath, DivideChecksEndInTheBreakTrap) {
  // Volatile forces a run-time read, so the compiler cannot fold the division by a constant zero.
  volatile i32 zero = 0;
  EXPECT_DEATH(c_div(1, zero), "break 7, 0");
  EXPECT_DEATH(c_rem(1, zero), "break 7, 0");
  EXPECT_DEATH(c_divu(1, static_cast<u32>(zero)), "break 7, 0");
  // The quotient 2^31 does not fit in an i32, so this overflow has its own break code.
  EXPECT_DEATH(c_div(INT32_MIN, -1 + zero), "break 6, 0");
}

struct Demo {
  /* 0x00 */ u16 state;
  /* 0x02 */ i16 count;
  /* 0x04 */ u32 link;
};
QOR_AT(Demo, state, 0x00);
QOR_AT(Demo, count, 0x02);
QOR_AT(Demo, link, 0x04);
QOR_SIZE(Demo, 8);

class GameCode : public GameTest {};

TEST_F(GameCode, RecordViewsReadConsoleRamInPlaceThroughMirrors) {
  ps1_w16(0x80010000, 7);
  ps1_w32(0x80010004, 0x80020000);
  EXPECT_EQ(ps1_rec<Demo>(0xA0010000).state, 7);
  // 0x12345 keeps its low half 0x2345, stored at offset 2 of the record.
  ps1_rec<Demo>(0x80010000).count = c_s16(0x12345);
  EXPECT_EQ(ps1_r16(0x80010002), 0x2345);
  EXPECT_EQ(ps1_rec<Demo>(0x1F800000 + 0x1FF8).link, 0u);  // last record that fits the scratchpad
  EXPECT_DEATH(ps1_rec<Demo>(0), "record at 0x00000000 \\(8 bytes\\) is null");
  // Eight bytes from 0x801FFFFC would end at 0x80200004, four past the 2 MB of RAM.
  EXPECT_DEATH(ps1_rec<Demo>(0x801FFFFC), "runs past the end");
  EXPECT_DEATH(ps1_rec<Demo>(0x1F801FFC), "runs past the end");
}

KitCallLog g_log;
void rec_a(u32 v) { g_log.add("a" + std::to_string(v)); }
void rec_b(u32 v) { g_log.add("b" + std::to_string(v)); }

TEST_F(GameCode, TablesOfTheDiscDispatchToRowsAndRefuseZeroEntries) {
  KitRows rows;
  rows.add(0x80030000, rec_a, "rec_a");
  rows.add(0x80030010, rec_b, "rec_b");
  rows.install();
  g_log = {};
  // The rows stand in the reverse of their registration order, so "b0 a1" shows that the table
  // words choose the routine.
  kit_words(0x80090000, {0x80030010, 0x80030000, 0});
  for (u32 i = 0; i < 2; ++i) game_table_fn<void(u32)>(0x80090000, i, "demo table")(i);
  EXPECT_EQ(g_log.joined(), "b0 a1");
  EXPECT_EQ(game_fn_addr(rec_b), 0x80030010u);
  EXPECT_DEATH(game_table_fn<void(u32)>(0x80090000, 2, "demo table"), "demo table: entry 2 of the table at 0x80090000 is 0");
  EXPECT_DEATH(game_fn<void(u32)>(0, "demo callback"), "demo callback: no routine");
}

void not_built() { GAME_PENDING(); }

TEST(GamePendingDeath, StopsInTheTrapNamingTheFunction) {
  EXPECT_DEATH(not_built(), "pc_missing_func: not_built \\(0x00000000, game function not built yet\\)");
}

}  // namespace
