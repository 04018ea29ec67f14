// Table calls: a row is always called through its own type, whatever type the
// caller names; the argument words reach it as its parameters, and calls it
// cannot take stop with a message naming the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "console/memory/memory.h"
#include "console/memory/r4.h"

namespace {

u32 g_seen[3];
i32 takes_record(Ps1Address r) {
  g_seen[0] = r;
  return static_cast<i32>(r) + 1;
}
i32 narrow(i16 h, u8 b) {
  g_seen[0] = static_cast<u32>(h);
  g_seen[1] = b;
  return h;
}
void two_args(u32 a, i32 b) {
  g_seen[0] = a;
  g_seen[1] = static_cast<u32>(b);
}
void no_result(Ps1Address r) { g_seen[0] = r; }
void host_text(const char* s) { g_seen[0] = s ? 1 : 0; }
i32 six_words(Ps1Address p, i32 a, i32 b, i32 c, i32 d, i32 e) { return static_cast<i32>(p) + a + b + c + d + e; }
// An overlay row may take more than four words (a spawner called directly),
// never a host value.
static_assert(pc_r4_table_callable(&six_words));
static_assert(!pc_r4_table_callable(&host_text));

const PcR4Cell c_rec = pc_r4_cell_of(&takes_record), c_narrow = pc_r4_cell_of(&narrow),
               c_two = pc_r4_cell_of(&two_args), c_void = pc_r4_cell_of(&no_result),
               c_text = pc_r4_cell_of(&host_text), c_six = pc_r4_cell_of(&six_words);
const PcR4Row rows[] = {{0x80020000, &c_rec}, {0x80020010, &c_narrow}, {0x80020020, &c_two},
                        {0x80020030, &c_void}, {0x80020040, &c_text}, {0x80020050, &c_six}};
const char* const names[] = {"Takes_record", "Narrow", "Two_args", "No_result", "Host_text", "Six_words"};
const PcR4Table table = {rows, names, 6, nullptr, 0};

class R4Call : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_r4_install(&table);
    std::fill(std::begin(g_seen), std::end(g_seen), 0xEEEEEEEEu);
  }
  void TearDown() override { pc_r4_install(nullptr); }
};

TEST_F(R4Call, ARowTakesTheCallersWordsAsItsOwnParameters) {
  // Same type; a result the caller drops; narrower and signed parameters
  // truncate the words as the callee's own loads would; fewer parameters than
  // words passed take the first ones.
  EXPECT_EQ(pc_ps1_fn_typed<i32(Ps1Address)>(0x80020000)(0x80101234), static_cast<i32>(0x80101235));
  pc_ps1_fn_typed<void(Ps1Address)>(0x80020000)(0x80105678);
  EXPECT_EQ(g_seen[0], 0x80105678u);
  EXPECT_EQ(pc_ps1_fn_typed<i32(u32, u32)>(0x80020010)(0x1234FFFEu, 0x1FFu), -2);
  EXPECT_EQ(g_seen[0], 0xFFFFFFFEu);
  EXPECT_EQ(g_seen[1], 0xFFu);
  pc_ps1_fn_typed<void(i32, i32, i32)>(0x80020020)(-5, -6, 7);
  EXPECT_EQ(g_seen[0], 0xFFFFFFFBu);
  EXPECT_EQ(g_seen[1], 0xFFFFFFFAu);
  // A routine without a result, called for one, answers 0.
  EXPECT_EQ(pc_ps1_fn_typed<i32(Ps1Address)>(0x80020030)(0x80100040), 0);
  EXPECT_EQ(g_seen[0], 0x80100040u);
}

TEST_F(R4Call, CallsARowCannotTakeStopNamingIt) {
  EXPECT_DEATH(pc_ps1_fn_typed<void(u32)>(0x80020020)(1),
               "table call: Two_args \\(0x80020020\\) is called with 1 argument\\(s\\), but it reads more arguments "
               "than the call passes \\(it takes 2\\)");
  EXPECT_DEATH(pc_ps1_fn_typed<void(u32)>(0x80020040)(1),
               "table call: Host_text \\(0x80020040\\) is called with 1 argument\\(s\\), but its arguments are not "
               "console words");
  EXPECT_DEATH(pc_ps1_fn_typed<void(u32, u32, u32, u32)>(0x80020050)(1, 2, 3, 4),
               "table call: Six_words \\(0x80020050\\) is called with 4 argument\\(s\\), but it takes more than "
               "four arguments");
}

TEST_F(R4Call, AKeptEntryMustHaveTheRowsOwnType) {
  EXPECT_EQ(pc_ps1_fn_exact<void(Ps1Address)>(0x80020030), &no_result);
  EXPECT_DEATH(pc_ps1_fn_exact<void(Ps1Address)>(0x80020000),
               "table call: Takes_record \\(0x80020000\\) is not defined with the function type its caller keeps");
}

}  // namespace
