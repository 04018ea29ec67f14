// The command processor: transfers, fills, copies, lines, rectangles, GP1,
// the status word, the tap and the ordering-table walk.
#include <algorithm>
#include <array>
#include <cstring>

#include "console/memory/memory.h"
#include "gpu_test_util.h"

namespace {

struct TapLog {
  std::vector<std::pair<u32, std::vector<u32>>> calls;
  std::vector<u32> counts;
};
void record_tap(u32 kind, const u32* words, u32 count, void* user) {
  auto* log = static_cast<TapLog*>(user);
  std::vector<u32> w;
  if (words) w.assign(words, words + count);
  log->calls.emplace_back(kind, w);
  log->counts.push_back(count);
}

class Gpu : public ::testing::Test {
 protected:
  void SetUp() override { gpu_fresh(); }
};

TEST_F(Gpu, FillRoundsToColumnsAndIgnoresAreaAndMask) {
  gp0({0xE3000000 | 10, 0xE4000000 | 20u << 10 | 20, 0xE6000003});  // small area, both mask flags
  put(8, 2, 0x8000);
  gp0({0x02000000 | 0xFF << 16 | 0x80 << 8 | 0x0F, xy(5, 2), xy(20, 3)});
  const u16 c = rgb5(0x0F >> 3, 0x80 >> 3, 0xFF >> 3);
  for (u32 y = 1; y <= 5; ++y)
    for (u32 x = 0; x <= 33; ++x) {
      const bool in = x <= 31 && y >= 2 && y <= 4;
      EXPECT_EQ(pix(x, y), in ? c : 0) << x << "," << y;
    }
  // Zero width or height writes nothing; a fill past the edge wraps.
  gp0({0x020000FF, xy(0, 100), xy(0, 4)});
  EXPECT_EQ(pix(0, 100), 0);
  gp0({0x020000FF, xy(1008, 510), xy(32, 4)});
  EXPECT_EQ(pix(1023, 511), 31);
  EXPECT_EQ(pix(15, 1), 31);
  EXPECT_EQ(pix(16, 1), 0);
  EXPECT_EQ(pix(1007, 511), 0);
}

// The row fill against the pixel-at-a-time one on every path, over fills
// that wrap at the right and bottom edges, cover whole rows, round their width
// up, or carry bits above the fields they use.
TEST_F(Gpu, FillMatchesThePlainPathOverEdgesAndWraps) {
  const struct {
    u32 pos, size;
  } cases[] = {
      {xy(0, 0), xy(320, 240)},         {xy(17, 3), xy(1, 1)},          {xy(1008, 0), xy(32, 2)},
      {xy(992, 505), xy(100, 20)},      {xy(0, 0), xy(1023, 511)},      {xy(512, 300), xy(1024, 3)},
      {0xFFFFFFFF, 0xFFFFFFFF},         {xy(48, 700), xy(0x7F0, 0xE05)}, {xy(64, 10), xy(15, 0)},
  };
  const int saved = gpu_raster_reference(), saved_wide = gpu_raster_wide();
  std::vector<u16> want(PC_VRAM_PIXELS);
  for (const auto& c : cases) {
    for (int path = 1; path >= 0; --path) {
      for (int wide = 0; wide < (path ? 1 : 2); ++wide) {
        gpu_fresh();
        gp0({0xE6000003});  // both mask flags: the fill ignores them
        gpu_raster_use_reference(path);
        gpu_raster_use_wide(wide);
        for (u32 i = 0; i < PC_VRAM_PIXELS; ++i) vram[i] = static_cast<u16>(i * 2654435761u >> 16);
        gp0({0x02123456, c.pos, c.size});
        if (path) {
          std::copy(vram, vram + PC_VRAM_PIXELS, want.begin());
          continue;
        }
        const auto bad = std::mismatch(want.begin(), want.end(), vram).first;
        EXPECT_EQ(bad, want.end()) << std::hex << c.pos << " " << c.size << " wide " << wide << ": pixel "
                                   << std::dec << (bad - want.begin()) % 1024 << "," << (bad - want.begin()) / 1024;
      }
    }
  }
  gpu_raster_use_reference(saved);
  gpu_raster_use_wide(saved_wide);
}

TEST_F(Gpu, CopyOverlappingShiftsRowsAndHonoursMask) {
  // Sideways over itself the block shifts cleanly either way: a row runs
  // right to left when the destination is to the right of the source.
  for (u32 x = 0; x < 4; ++x) put(100 + x, 50, static_cast<u16>(1 + x));
  gp0({0x80000000, xy(100, 50), xy(101, 50), xy(4, 1)});
  const u16 right[] = {1, 1, 2, 3, 4};
  for (u32 x = 0; x < 5; ++x) EXPECT_EQ(pix(100 + x, 50), right[x]) << x;
  gp0({0x80000000, xy(101, 50), xy(99, 50), xy(4, 1)});
  const u16 left[] = {1, 2, 3, 4, 3, 4};
  for (u32 x = 0; x < 6; ++x) EXPECT_EQ(pix(99 + x, 50), left[x]) << x;
  // Rows stay top to bottom: one line down over itself repeats the first row.
  for (u32 y = 0; y < 3; ++y) put(200, 70 + y, static_cast<u16>(10 + y));
  gp0({0x80000000, xy(200, 70), xy(200, 71), xy(1, 3)});
  for (u32 y = 0; y < 4; ++y) EXPECT_EQ(pix(200, 70 + y), 10) << y;
  // Check-mask keeps a protected destination, set-mask marks the copies.
  put(0, 60, 7);
  put(1, 60, 9);
  put(10, 60, 0x8000 | 5);
  gp0({0xE6000003, 0x80000000, xy(0, 60), xy(10, 60), xy(2, 1)});
  EXPECT_EQ(pix(10, 60), 0x8000 | 5);
  EXPECT_EQ(pix(11, 60), 0x8000 | 9);
  // A size of 0 is the whole width.
  gpu_fresh();
  put(5, 0, 3);
  gp0({0x80000000, xy(0, 0), xy(0, 1), xy(0, 1)});
  EXPECT_EQ(pix(5, 1), 3);
  EXPECT_EQ(pix(1023, 1), 0);
}

TEST_F(Gpu, UploadOfThreePixelsTakesTwoWordsThenCommandsRun) {
  TapLog log;
  gpu_soft_set_tap(record_tap, &log);
  const u32 words[] = {0xA0000000, xy(1022, 7), xy(3, 1), 0x00020001, 0xBEEF0003, 0x1F000000};
  EXPECT_EQ(gpu_soft_gp0(words, 6), 2u);  // the upload set-up and the 1F after the data
  EXPECT_EQ(pix(1022, 7), 1);
  EXPECT_EQ(pix(1023, 7), 2);
  EXPECT_EQ(pix(0, 7), 3);  // wraps in x, same row
  EXPECT_EQ(pix(1, 7), 0);  // the high half of the second word is dropped
  EXPECT_EQ(gpu_soft_status() >> 24 & 1, 1u);
  ASSERT_EQ(log.calls.size(), 3u);
  EXPECT_EQ(log.calls[0].first, PC_GPU_TAP_GP0);
  EXPECT_EQ(log.calls[0].second.size(), 3u);
  EXPECT_EQ(log.calls[1].first, PC_GPU_TAP_UPLOAD);
  EXPECT_EQ(log.calls[1].second, (std::vector<u32>{0x00020001, 0xBEEF0003}));
  EXPECT_EQ(log.calls[2].first, PC_GPU_TAP_GP0);
  gpu_soft_set_tap(nullptr, nullptr);
}

TEST_F(Gpu, UploadSpansBuffersAndHonoursMask) {
  put(1, 1, 0x8000);
  gp0({0xE6000003, 0xA0000000, xy(0, 0), xy(2, 2)});
  EXPECT_TRUE(gpu_soft_xfer_pending());
  gp0({0x00110010});
  EXPECT_TRUE(gpu_soft_xfer_pending());
  gp0({0x00130012});
  EXPECT_FALSE(gpu_soft_xfer_pending());
  EXPECT_EQ(pix(0, 0), 0x8010);
  EXPECT_EQ(pix(1, 0), 0x8011);
  EXPECT_EQ(pix(0, 1), 0x8012);
  EXPECT_EQ(pix(1, 1), 0x8000);  // protected
  // GP1 01 cancels an upload: the next word is a command again.
  gp0({0xA0000000, xy(0, 0), xy(2, 2)});
  gpu_soft_gp1(0x01000000);
  EXPECT_FALSE(gpu_soft_xfer_pending());
}

// An upload split over calls as a case says, on one path: what video memory,
// the transfer state, the calls' results and the tap are left with.
struct UploadCase {
  const char* what;
  u32 pos, size, mask;  // the A0 words and the E6 bits
  u32 first, every;     // words in the first call (the four set-up words and data) and each later one; 0: the rest
  bool cancel;          // a GP1 word after the first call, then a command
  u32 gp1;
};
struct UploadRun {
  std::vector<u16> vram;
  u32 index = 0, active = 0, status = 0;
  std::vector<u32> executed, pending;
  TapLog log;
};

UploadRun run_upload(const UploadCase& c, int reference) {
  gpu_fresh();
  gpu_raster_use_reference(reference);
  for (u32 i = 0; i < PC_VRAM_PIXELS; ++i) vram[i] = static_cast<u16>((i * 2654435761u) >> 11);
  UploadRun out;
  gpu_soft_set_tap(record_tap, &out.log);
  const u32 w = ((c.size - 1) & 0x3FF) + 1, h = (((c.size >> 16) - 1) & 0x1FF) + 1;
  std::vector<u32> stream = {0xE6000000 | c.mask, 0xA0000000, c.pos, c.size};
  for (u32 i = 0; i < (w * h + 1) / 2; ++i) stream.push_back((i + 1) * 0x9E3779B9u);
  stream.push_back(0x1F000000);  // the command after the data
  auto call = [&](const u32* words, u32 n) {
    out.executed.push_back(gpu_soft_gp0(words, n));
    out.pending.push_back(static_cast<u32>(gpu_soft_xfer_pending()));
  };
  const u32 total = static_cast<u32>(stream.size());
  u32 at = 0;
  for (u32 n = c.first ? c.first : total; at < total; n = c.every ? c.every : total) {
    n = std::min(n, total - at);
    call(stream.data() + at, n);
    at += n;
    if (c.cancel) {
      gpu_soft_gp1(c.gp1);
      call(&stream.back(), 1);
      break;
    }
  }
  gpu_soft_set_tap(nullptr, nullptr);
  out.vram.assign(vram, vram + PC_VRAM_PIXELS);
  out.index = g_gpu.up_index;
  out.active = g_gpu.up_active;
  out.status = gpu_soft_status();
  return out;
}

// The row path stores what the per-pixel one does, however the data is split.
TEST_F(Gpu, UploadRowsMatchThePerPixelPath) {
  const UploadCase cases[] = {
      {"palette block in one call", xy(0, 480), xy(256, 16), 0, 0, 0, false, 0},
      {"odd width past x 1023, set mask, split mid-row", xy(1022, 7), xy(3, 5), 1, 5, 3, false, 0},
      {"texture past both edges, check mask, 7 words a call", xy(960, 300), xy(64, 256), 2, 11, 7, false, 0},
      {"all of video memory from the last pixel, both bits", 0xFFFFFFFF, 0, 3, 100005, 0, false, 0},
      {"one pixel", xy(5, 5), xy(1, 1), 3, 0, 0, false, 0},
      {"odd count ending mid-word, the command in the same call", xy(100, 100), xy(5, 3), 3, 0, 0, false, 0},
      {"full-width row, split at 3 then 500 data words", xy(17, 3), xy(0, 1), 0, 7, 500, false, 0},
      {"a word a call, odd width past x 1023, check mask", xy(1021, 0), xy(7, 3), 2, 5, 1, false, 0},
      {"cancelled by GP1 01 mid-row", xy(200, 200), xy(10, 10), 0, 17, 0, true, 0x01000000},
      {"reset by GP1 00 mid-upload", xy(1020, 510), xy(8, 4), 3, 9, 0, true, 0x00000000},
  };
  const int saved = gpu_raster_reference();
  for (const auto& c : cases) {
    const UploadRun ref = run_upload(c, 1), rows = run_upload(c, 0);
    const auto diff = std::mismatch(ref.vram.begin(), ref.vram.end(), rows.vram.begin());
    EXPECT_TRUE(diff.first == ref.vram.end())
        << c.what << ": pixel " << (diff.first - ref.vram.begin()) << " is " << *diff.second << ", not " << *diff.first;
    EXPECT_EQ(rows.index, ref.index) << c.what;
    EXPECT_EQ(rows.active, ref.active) << c.what;
    EXPECT_EQ(rows.status, ref.status) << c.what;
    EXPECT_EQ(rows.executed, ref.executed) << c.what;
    EXPECT_EQ(rows.pending, ref.pending) << c.what;
    EXPECT_EQ(rows.log.calls, ref.log.calls) << c.what;
  }
  gpu_raster_use_reference(saved);
}

TEST_F(Gpu, DownloadTwoPixelsAWordThenTheLatch) {
  put(1023, 3, 0x1111);
  put(0, 3, 0x2222);
  put(1023, 4, 0x3333);
  gp0({0xC0000000, xy(1023, 3), xy(2, 2)});
  EXPECT_EQ(gpu_soft_status() >> 27 & 1, 1u);
  EXPECT_EQ(gpu_soft_gpuread(), 0x22221111u);
  EXPECT_EQ(gpu_soft_gpuread(), 0x00003333u);  // pixel (0, 4) is 0
  EXPECT_EQ(gpu_soft_status() >> 27 & 1, 0u);
  EXPECT_EQ(gpu_soft_gpuread(), 0x00003333u);  // the latch
  // An odd count: the last word has only a low half.
  gp0({0xC0000000, xy(1023, 3), xy(3, 1)});
  EXPECT_EQ(gpu_soft_gpuread(), 0x22221111u);
  EXPECT_EQ(gpu_soft_gpuread(), pix(1, 3));
}

TEST_F(Gpu, ReadVramWrapsAndRefusesBadRectangles) {
  put(1023, 511, 5);
  put(0, 0, 6);
  std::array<u16, 4> out{};
  ASSERT_EQ(gpu_soft_read_vram(1023, 511, 2, 2, out.data()), 1);
  EXPECT_EQ(out, (std::array<u16, 4>{5, 0, 0, 6}));
  const u32 bad[][4] = {{0, 0, 0, 1}, {0, 0, 1025, 1}, {0, 0, 1, 513}, {1024, 0, 1, 1}, {0, 512, 1, 1}};
  for (const auto& b : bad) EXPECT_EQ(gpu_soft_read_vram(b[0], b[1], b[2], b[3], out.data()), 0);
}

TEST_F(Gpu, VramHashIsFnv1aOfTheBytes) {
  gpu_soft_reset();
  EXPECT_EQ(gpu_soft_vram_hash(), 0x545C9DC5u);
  put(0, 0, 0x1234);
  EXPECT_EQ(gpu_soft_vram_hash(), 0x88685E6Bu);
}

TEST_F(Gpu, CutShortBuffersExecuteNothing) {
  TapLog log;
  gpu_soft_set_tap(record_tap, &log);
  gpu_soft_stats_reset();
  // A flat triangle needs 4 words; a polyline needs its terminator in the buffer.
  EXPECT_EQ(gp0({0x1F000000, 0x20FFFFFF, xy(0, 0), xy(10, 0)}), 1u);
  EXPECT_EQ(gp0({0x48FFFFFF, xy(0, 0), xy(10, 0), xy(10, 10)}), 0u);
  PcGpuStats st;
  gpu_soft_stats(&st);
  EXPECT_EQ(st.cut_short, 2u);
  EXPECT_EQ(st.gp0_commands, 1u);
  EXPECT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(coverage(0, 0, 12, 12, 0).find('#'), std::string::npos);
  gpu_soft_set_tap(nullptr, nullptr);
}

TEST_F(Gpu, CommandClassesAreCounted) {
  gpu_soft_stats_reset();
  gp0({0x00000000, 0x03000000, 0xE0000000, 0xE7000000, 0xF5000000, 0x1F000000, 0xE1000000, 0xE6000000,
       0x80000000, 0, 0, xy(1, 1)});
  PcGpuStats st;
  gpu_soft_stats(&st);
  EXPECT_EQ(st.gp0_commands, 9u);
  EXPECT_EQ(st.nops, 3u);
  EXPECT_EQ(st.unknown, 2u);
  EXPECT_EQ(st.irq_requests, 1u);
  EXPECT_EQ(st.env_commands, 2u);
  EXPECT_EQ(st.transfers, 1u);
  gpu_soft_gp1(0x20000000);
  gpu_soft_stats(&st);
  EXPECT_EQ(st.gp1_unknown, 1u);
}

TEST_F(Gpu, EnvironmentWordsAndInformationRequests) {
  gpu_soft_gp1(0x09000001);  // texture disable allowed: E1 keeps bit 11
  gp0({0xE1003FFF, 0xE2FFFFFF, 0xE3000000 | 5u << 10 | 7, 0xE4000000 | 200u << 10 | 300, 0xE5000000 | 0x7FFu << 11 | 0x400,
       0xE6000002});
  EXPECT_EQ(g_gpu.offset_x, -1024);
  EXPECT_EQ(g_gpu.offset_y, -1);
  EXPECT_EQ(g_gpu.area_x1, 7);
  EXPECT_EQ(g_gpu.area_y2, 200);
  u32 env[6];
  gpu_soft_env(env);
  EXPECT_EQ(env[0], 0xE1003FFFu);
  EXPECT_EQ(env[1], 0xE20FFFFFu);
  EXPECT_EQ(env[2], 0xE3001407u);
  EXPECT_EQ(env[4], 0xE53FFC00u);
  EXPECT_EQ(env[5], 0xE6000002u);
  const std::pair<u32, u32> info[] = {
      {0x10000002, 0x0FFFFF}, {0x10000003, 0x001407}, {0x10000004, 200u << 10 | 300},
      {0x10000005, 0x3FFC00}, {0x10000007, 2},        {0x10000008, 0},
  };
  for (const auto& [cmd, want] : info) {
    gpu_soft_gp1(cmd);
    EXPECT_EQ(gpu_soft_gpuread(), want) << std::hex << cmd;
  }
  gpu_soft_gp1(0x10000009);  // other values leave the latch
  EXPECT_EQ(gpu_soft_gpuread(), 0u);
}

TEST_F(Gpu, Gp1ResetAndDisplayState) {
  gp0({0xE1000123, 0xE6000001});
  gpu_soft_gp1(0x05000000 | 100u << 10 | 320);
  gpu_soft_gp1(0x06000000 | 3168u << 12 | 608);
  gpu_soft_gp1(0x07000000 | 256u << 10 | 16);
  gpu_soft_gp1(0x08000025);
  gpu_soft_gp1(0x03000000);
  gpu_soft_gp1(0x04000003);
  PcGpuDisplay d;
  gpu_soft_display(&d);
  EXPECT_EQ(d.start_x, 320);
  EXPECT_EQ(d.start_y, 100);
  EXPECT_EQ(d.range_x1, 608);
  EXPECT_EQ(d.range_x2, 3168);
  EXPECT_EQ(d.range_y1, 16);
  EXPECT_EQ(d.range_y2, 256);
  EXPECT_EQ(d.mode, 0x25);
  EXPECT_EQ(d.display_off, 0);
  EXPECT_EQ(d.dma_dir, 3);
  // Only bits 24-29 select the command: 0x40 is a reset.
  gpu_soft_gp1(0x40000000);
  gpu_soft_display(&d);
  EXPECT_EQ(d.display_off, 1);
  EXPECT_EQ(d.start_x, 0);
  EXPECT_EQ(d.range_x1, 0x200);
  EXPECT_EQ(d.range_x2, 0xC00);
  EXPECT_EQ(d.range_y1, 0x10);
  EXPECT_EQ(d.range_y2, 0x100);
  EXPECT_EQ(d.mode, 0);
  EXPECT_EQ(g_gpu.texpage, 0u);
  EXPECT_EQ(g_gpu.set_mask, 0u);
}

TEST_F(Gpu, StatusWordBits) {
  gpu_soft_gp1(0x00000000);
  // After reset: display off, non-interlaced, bits 26 and 28.
  EXPECT_EQ(gpu_soft_status(), 1u << 13 | 1u << 23 | 1u << 26 | 1u << 28);
  gpu_soft_gp1(0x09000001);  // lets E1 bit 11 reach status bit 15
  gp0({0xE1000A5F, 0xE6000003, 0x1F000000});
  gpu_soft_gp1(0x08000077);  // 368 bit, interlace, 24-bit, 480 lines, mode 3
  gpu_soft_gp1(0x03000000);
  gpu_soft_gp1(0x04000002);
  const u32 want = 0x25F | 1u << 11 | 1u << 12 | 1u << 15 | 1u << 16 | 3u << 17 | 0xDu << 19 | 1u << 24 | 1u << 25 |
                   1u << 26 | 1u << 28 | 2u << 29;
  EXPECT_EQ(gpu_soft_status(), want);
  // Direction 3 requests only while a download runs.
  gpu_soft_gp1(0x04000003);
  EXPECT_EQ(gpu_soft_status() >> 25 & 1, 0u);
  gp0({0xC0000000, 0, xy(2, 1)});
  EXPECT_EQ(gpu_soft_status() >> 25 & 1, 1u);
  gpu_soft_gp1(0x02000000);
  EXPECT_EQ(gpu_soft_status() >> 24 & 1, 0u);
}

TEST_F(Gpu, ResetReportsThenClearsEverything) {
  TapLog log;
  gp0({0x02FFFFFF, 0, xy(16, 16), 0xE1000010});
  gpu_soft_set_tap(record_tap, &log);
  gpu_soft_reset();
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].first, PC_GPU_TAP_RESET);
  EXPECT_EQ(log.counts[0], 0u);
  EXPECT_EQ(pix(0, 0), 0);
  PcGpuStats st;
  gpu_soft_stats(&st);
  EXPECT_EQ(st.gp0_commands, 0u);
  EXPECT_EQ(g_gpu.display.display_off, 1);
  gpu_soft_set_tap(nullptr, nullptr);
}

// Lines: the pixels of each walk, worked out from the stepping rule.
TEST_F(Gpu, LinePixels) {
  struct Case {
    i32 x0, y0, x1, y1;
    std::vector<std::pair<i32, i32>> want;
  } cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
      {0, 4, 4, 0, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
      // x minor: a value landing exactly on a pixel boundary takes the lesser pixel.
      {0, 4, 1, 0, {{0, 4}, {0, 3}, {0, 2}, {1, 1}, {1, 0}}},
      {2, 2, 2, 2, {{2, 2}}},
  };
  for (const Case& c : cases) {
    gpu_fresh();
    gp0({0x40FFFFFF, xy(c.x0, c.y0), xy(c.x1, c.y1)});
    int drawn = 0;
    for (i32 y = 0; y < 8; ++y)
      for (i32 x = 0; x < 8; ++x) drawn += pix(x, y) != 0;
    EXPECT_EQ(drawn, static_cast<int>(c.want.size())) << c.x0 << "," << c.y0 << "->" << c.x1 << "," << c.y1;
    for (auto [x, y] : c.want) EXPECT_EQ(pix(x, y), 0x7FFF) << x << "," << y;
  }
}

TEST_F(Gpu, GouraudLineStepsFromTheLesserEnd) {
  // Given from right to left: the walk starts at x 0 with that end's colour,
  // red steps 255 * 4096 / 4 from 0.5: 0.5, 64.25, 128, 191.75, 255.5.
  gp0({0x500000FF, xy(4, 0), 0x00000000, xy(0, 0)});
  const u16 want[] = {0, 64 >> 3, 128 >> 3, 191 >> 3, 31};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(pix(x, 0), want[x]) << x;
  // The step is truncated: 0 -> 47 over 6 is 32085 / 4096 a pixel, so at
  // x 3 (exactly 23.5) (2048 + 3 * 32085) >> 12 = 23, 5-bit 2 (24 would be 3).
  gp0({0x50000000, xy(0, 2), 0x0000002F, xy(6, 2)});
  EXPECT_EQ(pix(3, 2), 2);
}

TEST_F(Gpu, LineMinorAxisStepsFromTheMiddleOfThePixel) {
  // (16, 40) to (96, 43): y = 40.5 + 3k / 80, so x 29 (k 13, y 40.99) is
  // still on row 40; row 41 starts at x 30, row 42 at x 56 (k 40 lands
  // exactly on 42.0) and row 43 at x 83.
  gp0({0x40FFFFFF, xy(16, 40), xy(96, 43)});
  for (i32 x = 16; x <= 96; ++x) {
    const i32 want = x < 30 ? 40 : x < 56 ? 41 : x < 83 ? 42 : 43;
    for (i32 y = 39; y <= 44; ++y) EXPECT_EQ(pix(x, y), y == want ? 0x7FFF : 0) << x << "," << y;
  }
}

TEST_F(Gpu, OnePixelGouraudLineTakesTheStartColour) {
  const u32 cmds[] = {0x500000FF, 0x580000FF};  // line and polyline
  for (u32 cmd : cmds) {
    gpu_fresh();
    std::vector<u32> w = {cmd, xy(6, 6), 0x00FF0000, xy(6, 6)};
    if (cmd & 0x08000000) w.push_back(0x55555555);
    EXPECT_EQ(gpu_soft_gp0(w.data(), static_cast<u32>(w.size())), 1u);
    EXPECT_EQ(pix(6, 6), rgb5(31, 0, 0)) << std::hex << cmd;
    EXPECT_EQ(coverage(4, 4, 5, 5, 0), ".....\n.....\n..#..\n.....\n.....\n");
  }
}

TEST_F(Gpu, LinesAreDitheredByThePageAndBlend) {
  // Even a flat line takes the page's dither: red 6 plus row 1's 2 -2 3 -1.
  gp0({0xE1000200, 0x40000006, xy(0, 1), xy(3, 1)});
  const u16 dithered[] = {1, 0, 1, 0};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(pix(x, 1), dithered[x]) << x;
  // Semi-transparent (mode 1, additive) over red 10: 10 + 3 = 13.
  for (u32 x = 0; x < 4; ++x) put(x, 3, 10);
  gp0({0xE1000020, 0x42000018, xy(0, 3), xy(3, 3)});
  for (int x = 0; x < 4; ++x) EXPECT_EQ(pix(x, 3), 13) << x;
}

TEST_F(Gpu, PolylineAndDroppedSegments) {
  gpu_soft_stats_reset();
  // The middle segment spans 1030 in x and is dropped; the walk goes on from its end.
  gp0({0x48FFFFFF, xy(0, 0), xy(600, 0), xy(-430, 2), xy(5, 2), 0x55555555});
  EXPECT_EQ(pix(0, 0), 0x7FFF);
  EXPECT_EQ(pix(600, 0), 0x7FFF);
  for (u32 x = 0; x <= 5; ++x) EXPECT_EQ(pix(x, 2), 0x7FFF) << x;
  for (u32 x = 0; x < 1024; ++x) {
    EXPECT_EQ(pix(x, 1), 0) << x;
    if (x > 5) {
      EXPECT_EQ(pix(x, 2), 0) << x;
    }
  }
  PcGpuStats st;
  gpu_soft_stats(&st);
  EXPECT_EQ(st.dropped, 1u);
  EXPECT_EQ(st.lines, 1u);
}

TEST_F(Gpu, RectangleSizesOffsetAndClip) {
  gp0({0xE5000000 | 2u << 11 | 3});  // offset (3, 2)
  gp0({0x680000FF, xy(0, 0)});          // 1 x 1
  gp0({0x7000FF00, xy(10, 0)});         // 8 x 8
  gp0({0x78FF0000, xy(30, 0)});         // 16 x 16
  gp0({0x60FFFFFF, xy(60, 0), xy(5, 3)});
  gp0({0x60FFFFFF, xy(80, 0), xy(0, 3)});  // zero width: nothing
  EXPECT_EQ(coverage(3, 2, 1, 1, 0), "#\n");
  EXPECT_EQ(pix(2, 2), 0);
  EXPECT_EQ(pix(13, 2), rgb5(0, 31, 0));
  EXPECT_EQ(pix(20, 9), rgb5(0, 31, 0));
  EXPECT_EQ(pix(21, 9), 0);
  EXPECT_EQ(pix(48, 17), rgb5(0, 0, 31));
  EXPECT_EQ(coverage(63, 2, 6, 4, 0), "#####.\n#####.\n#####.\n......\n");
  EXPECT_EQ(pix(83, 2), 0);
  // The draw area clips.
  gp0({0xE3000000 | 101, 0xE4000000 | 3u << 10 | 104, 0xE5000000});
  gp0({0x60FFFFFF, xy(99, 0), xy(10, 10)});
  EXPECT_EQ(coverage(99, 0, 8, 5, 0), "..####..\n..####..\n..####..\n..####..\n........\n");
}

TEST_F(Gpu, TooLargeTrianglesAreDroppedBeforeTheOffset) {
  gpu_soft_stats_reset();
  gp0({0xE5000000 | 0x7FFu << 11 | 0x400});  // offset (-1024, -1)
  gp0({0x200000FF, xy(-100, 10), xy(924, 10), xy(-100, 20)});  // exactly 1024 wide: dropped
  PcGpuStats st;
  gpu_soft_stats(&st);
  EXPECT_EQ(st.dropped, 1u);
  gp0({0xE5000000});
  gp0({0x200000FF, xy(0, 10), xy(1023, 10), xy(0, 20)});  // 1023: drawn
  EXPECT_EQ(pix(0, 10), 31);
  EXPECT_EQ(pix(1000, 10), 31);
  // A quad is dropped whole when its second triangle is too large.
  gpu_fresh();
  gp0({0x280000FF, xy(0, 0), xy(10, 0), xy(0, 10), xy(10, 600)});
  EXPECT_EQ(pix(1, 1), 0);
}

// Command words no game sends, with fields at their extremes: nothing is
// fatal, and whatever they touch wraps or is clipped into video memory (the
// sanitizer build checks every access). The pixel named is where it lands.
TEST_F(Gpu, OutOfRangeFieldsStayInsideVideoMemory) {
  const u32 full_area = 0xE4FFFFFF;  // x2 1023, y2 1023: wider than video memory
  const struct {
    const char* what;
    std::vector<u32> words;
    i32 x, y;
    u16 want;
  } cases[] = {
      {"fill of every field", {0x02FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 0, 0, 0x7FFF},
      {"copy from the last pixel", {0x80000000, 0xFFFFFFFF, xy(2, 2), xy(2, 2)}, 3, 3, 0x1234},
      {"upload at the last pixel", {0xA0000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xAAAA5555, 0x00005555}, 1, 511, 0x5555},
      {"triangle past the bottom", {full_area, 0x20FFFFFF, xy(1000, 505), xy(1023, 505), xy(1000, 1000)}, 1000, 511,
       0x7FFF},
      {"rectangle of the largest size", {full_area, 0x60FFFFFF, xy(1000, 500), 0xFFFFFFFF}, 1023, 511, 0x7FFF},
      {"line past the bottom", {full_area, 0x40FFFFFF, xy(1020, 500), xy(1023, 520)}, 1022, 511, 0x7FFF},
      {"offset at its extremes", {0xE53FFFFF, 0x60FFFFFF, xy(1023, 1023), xy(2, 2)}, 1022, 511, 0},
      {"15-bit texel past the page's right edge", {0xE1000000 | 2u << 7 | 0x1F, 0x6D000000, xy(5, 5), 0xFFFFFFFF},
       5, 5, 0x4321},
      {"8-bit index past the palette row", {0xE1000000 | 1u << 7 | 0x1F, 0x6D000000, xy(5, 5), 0xFFFFFFFF}, 5, 5,
       0x2222},
      // With the x-flip, u0 0 starts at u 1: u and v 249 and 248 after the window.
      {"page and window words of all ones", {0xE1FFFFFF, 0xE2FFFFFF, 0x6D000000, xy(5, 5), 0x00000000}, 5, 5,
       0x1357},
  };
  for (const auto& c : cases) {
    gpu_fresh();
    put(0, 0, 0x1234);
    put(191, 511, 0x4321);  // 15-bit page 960, u 255: (960 + 255) & 1023
    put(63, 511, 0xFF00);   // 8-bit page 960, u 255: pixel 63, high byte 0xFF
    put(239, 511, 0x2222);  // palette at 1008: (1008 + 255) & 1023
    put(185, 504, 0x1357);  // page 960 + u 249, line 256 + v 248
    gpu_soft_gp0(c.words.data(), static_cast<u32>(c.words.size()));
    EXPECT_EQ(pix(c.x, c.y), c.want) << c.what;
  }
  // Every GP1 command number with every field set keeps the display state in range.
  for (u32 cmd = 0; cmd < 256; ++cmd) {
    gpu_soft_gp1(cmd << 24 | 0xFFFFFF);
    const PcGpuDisplay& d = g_gpu.display;
    ASSERT_TRUE(d.start_x < 1024 && d.start_y < 512 && d.mode < 128 && d.dma_dir < 4) << std::hex << cmd;
  }
  // A download from the last pixel wraps to the row's start.
  put(1023, 511, 0x0A0A);
  put(0, 511, 0x0B0B);
  gp0({0xC0000000, 0xFFFFFFFF, xy(2, 1)});
  EXPECT_EQ(gpu_soft_gpuread(), 0x0B0B0A0Au);
}

// Ordering tables in console RAM.
class OrderingTable : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu_fresh();
    gpu_set_prim_sink(nullptr, nullptr);
    gpu_default_sink_reset();
    std::memset(ps1ram, 0, 0x1000);
  }
  void TearDown() override { gpu_set_prim_sink(nullptr, nullptr); }
  static u32* at(u32 off) { return reinterpret_cast<u32*>(ps1ram + off); }
};

TEST_F(OrderingTable, DefaultSinkCountsThenSoftSinkDraws) {
  // Entry at 0x100 -> fill prim at 0x200 (3 words) -> entry 0x104 -> end, with
  // a last tag that still carries a primitive.
  *at(0x100) = 0x200;
  *at(0x200) = 3u << 24 | 0x104;
  *at(0x204) = 0x0200001F;
  *at(0x208) = 0;
  *at(0x20C) = xy(16, 1);
  *at(0x104) = 1u << 24 | 0xFFFFFF;
  *at(0x108) = 0x1F000000;
  EXPECT_EQ(gpu_walk_ot(at(0x100)), 2u);
  u32 prims = 0, words = 0;
  gpu_default_sink_stats(&prims, &words);
  EXPECT_EQ(prims, 2u);
  EXPECT_EQ(words, 4u);
  EXPECT_EQ(pix(0, 0), 0);  // the default sink never draws

  TapLog log;
  gpu_soft_install();
  gpu_soft_set_tap(record_tap, &log);
  EXPECT_EQ(gpu_walk_ot(at(0x100)), 2u);
  gpu_soft_set_tap(nullptr, nullptr);
  EXPECT_EQ(pix(15, 0), 0x1F >> 3);
  EXPECT_EQ(g_gpu.display.irq, 1);
  ASSERT_EQ(log.calls.size(), 4u);
  EXPECT_EQ(log.calls[0].first, PC_GPU_TAP_OT_PRIM);
  EXPECT_EQ(log.counts[0], 3u);
  EXPECT_EQ(log.calls[1].first, PC_GPU_TAP_GP0);
  EXPECT_EQ(log.calls[2].first, PC_GPU_TAP_OT_PRIM);
  EXPECT_EQ(log.counts[2], 1u);
}

void count_sink(const u32*, u32 count, void* user) { *static_cast<u32*>(user) += count; }

TEST_F(OrderingTable, SinkSwapReturnsThePrevious) {
  u32 n = 0;
  EXPECT_EQ(gpu_set_prim_sink(count_sink, &n), nullptr);
  *at(0x10) = 2u << 24 | 0xFFFFFF;
  gpu_walk_ot(at(0x10));
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(gpu_set_prim_sink(nullptr, nullptr), count_sink);
  EXPECT_EQ(gpu_set_prim_sink(nullptr, nullptr), nullptr);
}

using OrderingTableDeath = OrderingTable;

TEST_F(OrderingTableDeath, MalformedTablesAreFatal) {
  // A cycle ends in the fatal error, not a hang.
  *at(0x100) = 0x104;
  *at(0x104) = 0x100;
  EXPECT_DEATH(gpu_walk_ot(at(0x100)), "gpu_walk_ot: chain longer than the arena has words \\(a cycle\\?\\)");
  *at(0x104) = 0x200000;
  EXPECT_DEATH(gpu_walk_ot(at(0x100)),
               "gpu_walk_ot: bad link 0x200000 in the tag at arena offset 0x104 \\(arena size 0x200000");
  *at(0x104) = 0x102;
  EXPECT_DEATH(gpu_walk_ot(at(0x100)), "bad link 0x102 in the tag at arena offset 0x104");
  *at(0x1FFFF8) = 2u << 24 | 0xFFFFFF;  // one word left after the tag
  EXPECT_DEATH(gpu_walk_ot(at(0x1FFFF8)),
               "gpu_walk_ot: primitive at arena offset 0x1ffff8 has 2 words and ends outside the arena");
  u32 outside[2] = {0x00FFFFFF, 0};
  EXPECT_DEATH(gpu_walk_ot(outside), "gpu_walk_ot: ordering table \\w+ is not a 4-aligned address inside the arena");
  EXPECT_DEATH(gpu_walk_ot(reinterpret_cast<const u32*>(ps1ram + 2)), "is not a 4-aligned address inside the arena");
}

TEST_F(OrderingTable, LastWordOfTheArenaIsAllowed) {
  *at(0x1FFFF8) = 1u << 24 | 0xFFFFFF;
  *at(0x1FFFFC) = 0x1F000000;
  EXPECT_EQ(gpu_walk_ot(at(0x1FFFF8)), 1u);
}

}  // namespace
