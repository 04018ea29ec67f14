/*
 * Prepares the emulated console for each test and fills its RAM with tables that game code reads.
 * SetUp clears memory first, so anything written by kit_words, kit_bytes or the table builders has
 * to come after it. The installed function table, the pass observer and the primitive sink are
 * global settings, so whatever swaps one in relies on its own cleanup or on TearDown to put it
 * back.
 */
#include "tests/game/kit/game_kit.h"

#include <algorithm>
#include <csetjmp>
#include <cmath>
#include <numbers>
#include <cstring>

#include "console/card/card.h"
#include "console/kernel/clock.h"
#include "console/gte/geom.h"
#include "console/gpu/gpu.h"
#include "console/kernel/kernel.h"
#include "console/sound/sndlib.h"
#include "console/sound/spu.h"

void GameTest::SetUp() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_r4_install_twins(pc_fn_twins, pc_r4_twin_count);
  pc_clock_reset();
  pc_kernel_init();
  // The sound library and processor as a fresh start has them.
  pc_snd_observe_calls(nullptr);
  pc_spu_observe_keys(nullptr);
  pc_snd_reset();
  pc_spu_reset();
  // No card inserted and the library not started, as at power-on.
  pc_card_reset();
}

void GameTest::TearDown() {
  gpu_set_prim_sink(nullptr, nullptr);
  pc_kernel_init();
  pc_r4_install(&pc_r4_main_table);
}

void kit_words(Ps1Address at, std::initializer_list<u32> words) {
  for (u32 w : words) {
    ps1_w32(at, w);
    at += 4;
  }
}

void kit_bytes(Ps1Address at, const void* data, std::size_t n) {
  void* p = ps1_to_host(at);
  // The whole span is checked before the copy, since only the first address was translated to a
  // host pointer.
  ps1_check_span("kit_bytes", p, n);
  if (n) std::memcpy(p, data, n);  // an empty vector's data() may be null
}

void kit_sine_table() {
  // The end point is included: entry 1024 is sin(pi/2), stored as 4096.
  for (u32 i = 0; i <= 1024; ++i)
    ps1_store<i16>(GTE_SINE_TABLE + 2 * i, static_cast<i16>(std::lround(4096 * std::sin(i * std::numbers::pi / 2048))));
}

void kit_math_tables() {
  kit_sine_table();
  for (u32 i = 0; i < 10; ++i) {
    const i32 a =
        static_cast<i32>(std::lround(std::atan(std::ldexp(1.0, -static_cast<int>(i))) * 2048 / std::numbers::pi));
    // The cosine list takes only the first six angles, the arctangent list all ten. Entry 0 is
    // atan(1), an eighth of a turn, so 512; entry 1 is atan(0.5), 302.
    if (i < 6) ps1_store<i32>(GTE_COS_CORDIC_ANGLES + 4 * i, a);
    ps1_store<i32>(GTE_ATAN_CORDIC_ANGLES + 4 * i, a);
  }
}

void KitRows::add_cell(u32 address, const PcR4Cell& cell, const char* name) {
  cells_.push_back(cell);
  // The row keeps a pointer to its cell, which stays valid because a deque does not move its
  // elements when it grows at the end.
  extra_.push_back(PcR4Row{address, &cells_.back()});
  extra_names_.emplace_back(name);
}

void KitRows::install() {
  const PcR4Table& m = pc_r4_main_table;
  struct Entry {
    PcR4Row row;
    const char* name;
  };
  std::vector<Entry> all;
  for (u32 i = 0; i < m.count; ++i) all.push_back({m.rows[i], m.names[i]});
  for (std::size_t i = 0; i < extra_.size(); ++i) {
    // A test row takes the place of a build row at the same address.
    std::erase_if(all, [&](const Entry& e) { return e.row.address == extra_[i].address; });
    all.push_back({extra_[i], extra_names_[i].c_str()});
  }
  // Rows go in by ascending address, and the erase above leaves one row per address; of two test
  // rows at one address, the later add wins.
  std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.row.address < b.row.address; });
  rows_.clear();
  names_.clear();
  for (const Entry& e : all) {
    rows_.push_back(e.row);
    names_.push_back(e.name);
  }
  // The table only points into rows_, names_ and the strings of extra_names_, so this object must
  // outlive its installation; the destructor reinstalls the main table.
  table_ = PcR4Table{rows_.data(), names_.data(), static_cast<u32>(rows_.size()), m.missing, m.missing_count};
  pc_r4_install(&table_);
  installed_ = true;
}

KitRows::~KitRows() {
  if (installed_) pc_r4_install(&pc_r4_main_table);
}

std::string KitCallLog::joined() const {
  std::string s;
  for (const auto& c : calls) {
    if (!s.empty()) s += ' ';
    s += c;
  }
  return s;
}

namespace {
std::jmp_buf g_passes_done;
PcPassObserver g_pass_observer;
u32 g_passes_wanted;
void kit_pass_top(PcPassInfo info) {
  if (g_pass_observer) g_pass_observer(info);
  // The top of the pass after the last one: back to the test (the frame loop
  // runs on the main thread, so nothing but its plain locals is left behind).
  if (info.pass > g_passes_wanted) std::longjmp(g_passes_done, 1);
}
}  // namespace

void kit_run_passes(void (*main_fn)(), u32 passes, PcPassObserver observer) {
  g_pass_observer = observer;
  g_passes_wanted = passes;
  pc_hooks_set_frame_limit(0, nullptr);  // counts passes from 0
  PcPassObserver old = pc_hooks_set_pass_observer(kit_pass_top);
  // A longjmp from kit_pass_top lands here with a non-zero value, skips main_fn and falls through
  // to the restore. The local old stays valid because it is not changed after setjmp.
  if (setjmp(g_passes_done) == 0) main_fn();
  pc_hooks_set_pass_observer(old);
  g_pass_observer = nullptr;
}

void kit_soft_gpu() {
  gpu_soft_reset();
  gpu_soft_install();
}

// Coordinates wrap at 1024 by 512, so x 1030 reads column 6.
u16 kit_vram_at(u32 x, u32 y) { return vram[(y & 511) * 1024 + (x & 1023)]; }

u32 kit_vram_hash(u32 x, u32 y, u32 w, u32 h) {
  u32 hash = 2166136261u;
  for (u32 j = 0; j < h; ++j)
    for (u32 i = 0; i < w; ++i) {
      const u16 p = kit_vram_at(x + i, y + j);
      // Low byte first, then high, so the hash does not depend on host byte order.
      hash = (hash ^ (p & 0xFF)) * 16777619u;
      hash = (hash ^ (p >> 8)) * 16777619u;
    }
  return hash;
}
