// Lookups through small hand-built tables: the algorithm and every fatal text.
#include <gtest/gtest.h>

#include "console/memory/memory.h"
#include "console/memory/r4.h"

namespace {

// Distinct bodies, so that no two share an address.
volatile int g_sink;
void fa() { g_sink = 1; }
void fb() { g_sink = 2; }
void fc() { g_sink = 3; }
void st04_a() { g_sink = 4; }
void st04_b() { g_sink = 5; }
void shl_a() { g_sink = 6; }
void twin1() { g_sink = 7; }
void twin2() { g_sink = 8; }

const PcR4Cell cfa = pc_r4_cell_of(fa), cfb = pc_r4_cell_of(fb), cfc = pc_r4_cell_of(fc), cst4a = pc_r4_cell_of(st04_a),
               cst4b = pc_r4_cell_of(st04_b), cshl = pc_r4_cell_of(shl_a), ct1 = pc_r4_cell_of(twin1),
               ct2 = pc_r4_cell_of(twin2);

const PcR4Row main_rows[] = {{0x80011C90, &cfa}, {0x80020000, &cfb}, {0x80030000, &cfc}};
const char* const main_names[] = {"Game_run_frame_loop", "Fn_b", "Fn_c"};
const PcR4Missing missing[] = {{0x80068000, "__main"}, {0x80070000, "memcpy"}};
const PcR4Table main_table = {main_rows, main_names, 3, missing, 2};

const PcR4Row st04_rows[] = {{0x80100010, &cst4a}, {0x80100100, &cst4b}};
const char* const st04_names[] = {"st04:Stg_a", "st04:Stg_b"};
const PcR4Row shl_rows[] = {{0x800D8900, &cshl}};
const char* const shl_names[] = {"shl_02:Shot_a"};
const PcR4Overlay stage_ovl[] = {
    {"st00", 0x13, {nullptr, nullptr, 0, nullptr, 0}},
    {"st04", 0x17, {st04_rows, st04_names, 2, nullptr, 0}},
};
const PcR4Overlay shot_ovl[] = {{"shl_02", 0x05, {shl_rows, shl_names, 1, nullptr, 0}}};
const PcR4Window windows[] = {
    {0x800D8800, 0x80100000, shot_ovl, 1},
    {0x80100000, 0x801D8000, stage_ovl, 2},
};
const PcR4OverlaySet set = {windows, 2};
const PcFnTwin twins[] = {{&cfb, 1, &ct1}, {&cfb, 2, &ct2}};

class R4Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_r4_install(&main_table);
    pc_r4_install_overlays(&set);
    pc_r4_install_twins(twins, 2);
    ps1_w32(0x80100000, 0x17);
    ps1_w32(0x800D8800, 0x05);
  }
  void TearDown() override {
    pc_r4_install(nullptr);
    pc_r4_install_overlays(nullptr);
    pc_r4_install_twins(nullptr, 5);
    ps1_w32(0x80100000, 0);
    ps1_w32(0x800D8800, 0);
  }
};

TEST_F(R4Lookup, MainAndOverlayRows) {
  EXPECT_EQ(pc_ps1_fn(0x80011C90), fa);
  EXPECT_EQ(pc_ps1_fn(0x80030000), fc);
  EXPECT_EQ(pc_ps1_fn(0x80100100), st04_b);
  EXPECT_EQ(pc_ps1_fn(0x800D8900), shl_a);
  EXPECT_EQ(pc_ps1_fn_addr(st04_a), 0x80100010u);
  EXPECT_EQ(pc_ps1_fn_addr(fb), 0x80020000u);
}

TEST_F(R4Lookup, OverlayIdIsReadAtEveryCall) {
  EXPECT_EQ(pc_ps1_fn(0x80100010), st04_a);
  ps1_w32(0x80100000, 0x13);
  EXPECT_DEATH(pc_ps1_fn(0x80100010),
               "ps1: pc_ps1_fn: R4: 0x80100010 is not a function entry of overlay st00 \\(id 0x00000013, window "
               "0x80100000; nearest: - below, - above\\)");
}

TEST_F(R4Lookup, TwinsByCallKind) {
  EXPECT_EQ(pc_ps1_fn_as(0x80020000, 0), fb);
  EXPECT_EQ(pc_ps1_fn_as(0x80020000, 1), twin1);
  EXPECT_EQ(pc_ps1_fn_as(0x80020000, 2), twin2);
  // No twin of that kind: the routine itself.
  EXPECT_EQ(pc_ps1_fn_as(0x80011C90, 1), fa);
  EXPECT_EQ(pc_ps1_fn_as(0x80020000, 3), fb);
}

TEST_F(R4Lookup, Names) {
  EXPECT_STREQ(pc_r4_name(0x80020000), "Fn_b");
  EXPECT_STREQ(pc_r4_name(0x80100100), "st04:Stg_b");
  EXPECT_STREQ(pc_r4_name(0x80070000), "memcpy");
  EXPECT_EQ(pc_r4_name(0x80070004), nullptr);
  EXPECT_EQ(pc_r4_name(0x80100104), nullptr);
  ps1_w32(0x80100000, 0x99);
  EXPECT_EQ(pc_r4_name(0x80100100), nullptr);
}

TEST_F(R4Lookup, HostNameOfCodeAddresses) {
  u32 off = 77;
  const char* p = reinterpret_cast<const char*>(pc_ps1_fn(0x80020000));
  const char* n = pc_r4_host_name(p, &off);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(off, 0u);
  // Far past every table function: nothing, and the offset stays as it was.
  off = 77;
  uintptr_t highest = 0;
  for (const PcR4Cell* c : {&cfa, &cfb, &cfc, &cst4a, &cst4b, &cshl})
    highest = std::max(highest, reinterpret_cast<uintptr_t>(c->fn));
  EXPECT_EQ(pc_r4_host_name(reinterpret_cast<const void*>(highest + 0x4001), &off), nullptr);
  EXPECT_EQ(off, 77u);
  EXPECT_NE(pc_r4_host_name(reinterpret_cast<const void*>(highest + 0x4000), &off), nullptr);
  EXPECT_EQ(off, 0x4000u);
}

TEST_F(R4Lookup, MissesAreFatalWithTheNearestRows) {
  EXPECT_DEATH(pc_ps1_fn(0x80011C91),
               "ps1: pc_ps1_fn: R4: 0x80011C91 is not a function entry \\(nearest: Game_run_frame_loop below, Fn_b "
               "above\\)");
  EXPECT_DEATH(pc_ps1_fn(0x80000010), "nearest: - below, Game_run_frame_loop above");
  EXPECT_DEATH(pc_ps1_fn(0x80040000), "nearest: Fn_c below, - above");
  EXPECT_DEATH(pc_ps1_fn(0x80070000),
               "ps1: pc_ps1_fn: 0x80070000 is the Psy-Q library function memcpy, which has no HLE");
  EXPECT_DEATH(pc_ps1_fn(0x80100014),
               "ps1: pc_ps1_fn: R4: 0x80100014 is not a function entry of overlay st04 \\(id 0x00000017, window "
               "0x80100000; nearest: st04:Stg_a below, st04:Stg_b above\\)");
}

TEST_F(R4Lookup, WindowStates) {
  ps1_w32(0x80100000, 0);
  EXPECT_DEATH(pc_ps1_fn(0x80100010),
               "ps1: pc_ps1_fn: 0x80100010 is in the overlay window 0x80100000, which has nothing loaded \\(its first "
               "word is 0\\)");
  ps1_w32(0x80100000, 0x40);
  EXPECT_DEATH(pc_ps1_fn(0x80100010),
               "ps1: pc_ps1_fn: 0x80100010 is in the overlay window 0x80100000, which holds the id 0x00000040: no "
               "overlay table has that id \\(2 overlay\\(s\\) are linked there; the first is st00, id 0x00000013\\)");
  pc_r4_install_overlays(nullptr);
  EXPECT_DEATH(pc_ps1_fn(0x80100010),
               "ps1: pc_ps1_fn: 0x80100010 is in an overlay window: no overlay tables are installed "
               "\\(pc_r4_install_overlays\\)");
}

TEST(R4Uninstalled, LookupsFail) {
  EXPECT_DEATH(pc_ps1_fn(0x80011C90), "ps1: pc_ps1_fn: R4: no native function registered for PS1 address 0x80011C90");
  EXPECT_DEATH(pc_ps1_fn_addr(fa), "ps1: pc_ps1_fn_addr: R4: no function table installed \\(function \\w+\\)");
  pc_r4_install(&main_table);
  EXPECT_DEATH(pc_ps1_fn_addr(twin1), "ps1: pc_ps1_fn_addr: R4: function \\w+ is not in the table");
  pc_r4_install(nullptr);
}

}  // namespace
