// The tables the build gathered: sorted, unique, inside their ranges, and every
// row found again from its host function.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/memory/memory.h"
#include "console/memory/r4.h"

namespace {

void check_table(const PcR4Table& t, u32 lo, u32 hi, const std::string& what) {
  for (u32 i = 0; i < t.count; ++i) {
    SCOPED_TRACE(what + " row " + t.names[i]);
    EXPECT_GE(t.rows[i].address, lo);
    EXPECT_LT(t.rows[i].address, hi);
    EXPECT_NE(t.rows[i].host(), nullptr);
    if (i) {
      EXPECT_LT(t.rows[i - 1].address, t.rows[i].address);
    }
  }
}

TEST(R4Tables, SortedUniqueAndInRange) {
  check_table(pc_r4_main_table, 0x80010000, PC_R4_SHOT_WINDOW, "main");
  ASSERT_EQ(pc_r4_overlay_set.count, 3u);
  std::set<u32> ids;
  for (u32 w = 0; w < pc_r4_overlay_set.count; ++w) {
    const PcR4Window& win = pc_r4_overlay_set.windows[w];
    for (u32 o = 0; o < win.count; ++o) {
      const PcR4Overlay& ov = win.overlays[o];
      EXPECT_TRUE(ids.insert(ov.id).second) << ov.name;
      // The window's first word names the loaded overlay: no function there.
      check_table(ov.table, win.start + 4, win.end, ov.name);
      for (u32 i = 0; i < ov.table.count; ++i)
        EXPECT_EQ(std::string(ov.table.names[i]).rfind(std::string(ov.name) + ":", 0), 0u) << ov.table.names[i];
    }
  }
  for (u32 i = 1; i < pc_r4_main_table.missing_count; ++i)
    EXPECT_LT(pc_r4_main_table.missing[i - 1].address, pc_r4_main_table.missing[i].address);
}

TEST(R4Tables, WindowsAndOverlaysAsLinked) {
  const PcR4Window* w = pc_r4_overlay_set.windows;
  EXPECT_EQ(w[0].start, 0x800D8800u);
  EXPECT_EQ(w[0].count, 12u);
  EXPECT_STREQ(w[0].overlays[0].name, "shl_02");
  EXPECT_EQ(w[0].overlays[0].id, 5u);
  EXPECT_EQ(w[0].overlays[11].id, 0x10u);
  EXPECT_EQ(w[1].start, 0x80100000u);
  EXPECT_EQ(w[1].end, 0x801D8000u);
  EXPECT_EQ(w[1].count, 31u);
  EXPECT_STREQ(w[1].overlays[4].name, "st04");
  EXPECT_EQ(w[1].overlays[4].id, 0x17u);
  EXPECT_EQ(w[1].overlays[30].id, 0x31u);
  EXPECT_STREQ(w[2].overlays[0].name, "support");
  EXPECT_EQ(w[2].overlays[0].id, 0x801D8858u);
}

TEST(R4Tables, EveryRowRoundTrips) {
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_r4_install_twins(pc_fn_twins, pc_r4_twin_count);
  const PcR4Table& m = pc_r4_main_table;
  ASSERT_GT(m.count, 0u);
  for (u32 i = 0; i < m.count; ++i) {
    PcHostFn f = m.rows[i].host();
    EXPECT_EQ(pc_ps1_fn(pc_ps1_fn_addr(f)), f) << m.names[i];
    EXPECT_STREQ(pc_r4_name(m.rows[i].address), m.names[i]);
  }
  for (u32 w = 0; w < pc_r4_overlay_set.count; ++w) {
    const PcR4Window& win = pc_r4_overlay_set.windows[w];
    for (u32 o = 0; o < win.count; ++o) {
      const PcR4Overlay& ov = win.overlays[o];
      ps1_w32(win.start, ov.id);
      for (u32 i = 0; i < ov.table.count; ++i) {
        PcHostFn f = ov.table.rows[i].host();
        EXPECT_EQ(pc_ps1_fn(ov.table.rows[i].address), f) << ov.table.names[i];
        EXPECT_EQ(pc_ps1_fn_find(ov.table.rows[i].address), f) << ov.table.names[i];
      }
    }
    ps1_w32(win.start, 0);
  }
}

// Only the loaded overlay's rows answer in a window; nothing answers while the
// window is empty, and an address of no row finds nothing.
TEST(R4Tables, FindAnswersOnlyForTheLoadedOverlay) {
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  for (u32 w = 0; w < pc_r4_overlay_set.count; ++w) {
    const PcR4Window& win = pc_r4_overlay_set.windows[w];
    for (u32 o = 0; o < win.count; ++o) {
      const PcR4Table& t = win.overlays[o].table;
      if (t.count == 0) continue;
      const u32 a = t.rows[0].address;
      ps1_w32(win.start, 0);
      EXPECT_EQ(pc_ps1_fn_find(a), nullptr) << t.names[0];
      for (u32 other = 0; other < win.count; ++other) {
        ps1_w32(win.start, win.overlays[other].id);
        const PcR4Table& ot = win.overlays[other].table;
        bool row_there = false;
        for (u32 i = 0; i < ot.count; ++i) row_there |= ot.rows[i].address == a;
        if (other == o) {
          EXPECT_EQ(pc_ps1_fn_find(a), t.rows[0].host()) << t.names[0];
        } else if (!row_there) {
          EXPECT_EQ(pc_ps1_fn_find(a), nullptr) << t.names[0] << " with " << win.overlays[other].name;
        }
      }
    }
    ps1_w32(win.start, 0);
  }
  EXPECT_EQ(pc_ps1_fn_find(0x80011C91), nullptr);
}

}  // namespace
