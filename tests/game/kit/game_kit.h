// The test kit of game code: console RAM laid out as the disc lays it, the
// function tables with rows of the test's own, and a seeded random source.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "console/kernel/hooks.h"
#include "game/core/gamecode.h"

// Zeroed RAM and scratchpad, the build's function tables installed, the
// kernel and clock reset. Derive game tests from it.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Writes console function addresses (or any words) at a console address, as a
// table of the boot executable's data would hold them.
void kit_words(Ps1Address at, std::initializer_list<u32> words);
// Copies bytes into console RAM at a console address.
void kit_bytes(Ps1Address at, const void* data, std::size_t n);

// The boot executable's quarter-wave sine table (1,025 entries of 4096 sin),
// which rsin and rcos read from console RAM.
void kit_sine_table();
// The sine table and the CORDIC angle lists (atan(2^-i), 4096 to a turn) that
// the arctangent and cosine routines read.
void kit_math_tables();

// Rows at addresses the test chooses, merged into the build's main table while
// the object lives: a dispatch table can then name recording routines.
class KitRows {
 public:
  KitRows() = default;
  KitRows(const KitRows&) = delete;
  KitRows& operator=(const KitRows&) = delete;
  ~KitRows();
  template <class F>
  void add(u32 address, F* fn, const char* name = "kit_row") {
    add_cell(address, pc_r4_cell_of(fn), name);
  }
  void install();  // after the last add

 private:
  void add_cell(u32 address, const PcR4Cell& cell, const char* name);
  std::deque<PcR4Cell> cells_;
  std::vector<PcR4Row> extra_;
  std::vector<std::string> extra_names_;
  std::vector<PcR4Row> rows_;
  std::vector<const char*> names_;
  PcR4Table table_{};
  bool installed_ = false;
};

// The calls recording routines saw, in order.
struct KitCallLog {
  std::vector<std::string> calls;
  void add(const std::string& what) { calls.push_back(what); }
  std::string joined() const;
};

// Runs a game main function that never returns (the frame loop) for `passes`
// frame-loop passes and comes back to the test at the top of the next pass.
// An observer, if given, sees the top of every pass, the last one included.
void kit_run_passes(void (*main_fn)(), u32 passes, PcPassObserver observer = nullptr);

// Puts the soft GPU (reset, video memory cleared) behind the graphics library, as
// a run with pictures has it; without it ordering tables are only counted.
// The test's end takes it away again.
void kit_soft_gpu();
// The FNV-1a hash of a video-memory rectangle, for picture checks of what the
// soft GPU drew.
u32 kit_vram_hash(u32 x, u32 y, u32 w, u32 h);
// One video-memory pixel.
u16 kit_vram_at(u32 x, u32 y);

// A seeded random source for tests that fill records with arbitrary values.
inline std::mt19937& kit_rng() {
  static std::mt19937 rng(0x51A7E);
  return rng;
}
