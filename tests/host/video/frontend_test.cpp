// The front end driven by a stand-in frame loop that only advances emulated
// time (two vertical blanks a pass).
#include "host/video/frontend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../harness/temp_root.h"
#include "console/cd/cd_drive.h"
#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "console/kernel/clock.h"
#include "console/kernel/hooks.h"
#include "console/memory/memory.h"
#include "host/files/png.h"
#include "host/video/video.h"
#include "tools/disc_fixture.h"

namespace {

void vblanks(u32 n) {
  for (u32 i = 0; i < n; ++i) pc_clock_advance(PC_TICKS_PER_VBLANK);
}

// Passes of the stand-in loop: each waits two vertical blanks, then counts.
void passes(u32 n) {
  for (u32 i = 0; i < n; ++i) {
    vblanks(2);
    pc_hook_frame();
  }
}

// A 320 x 240 display at (0, 0) with a known picture.
void show_picture() {
  gpu_soft_gp1(0x03000000);  // display on
  gpu_soft_gp1(0x05000000);  // start 0, 0
  gpu_soft_gp1(0x08000001);  // 320 x 240, 15-bit
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x)
      vram[y * PC_VRAM_WIDTH + x] = static_cast<u16>((x & 31) | ((y & 31) << 5) | (((x + y) & 31) << 10));
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  for (std::string f; std::getline(ss, f, ',');) out.push_back(f);
  return out;
}

#ifndef _WIN32
// The PNG decoded by ImageMagick, as raw RGB.
std::string png_rgb(const std::string& path) {
  const std::string raw = path + ".rgb";
  if (std::system(("convert '" + path + "' -depth 8 'rgb:" + raw + "'").c_str()) != 0) return "";
  return read_all(raw);
}
#endif

struct Frontend : ::testing::Test {
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    pc_clock_reset();
    pc_frontend_options_init(&o);
  }
  void TearDown() override {
    shutdown_video();
    pc_clock_set_vblank_observer(nullptr);
    pc_hooks_set_pass_observer(nullptr);
    pc_video_set_clock(nullptr);
  }
  PcFrontend* start() {
    char err[512] = "";
    PcFrontend* fe = pc_frontend_start(&o, tmp.root.c_str(), nullptr, 0, err, sizeof err);
    EXPECT_NE(fe, nullptr) << err;
    return fe;
  }
  TempRoot tmp;
  PcFrontendOptions o;
};

TEST(FrontendOptions, RefusedTexts) {
  PcFrontendOptions o;
  pc_frontend_options_init(&o);
  char err[256];
  using Fn = int (*)(PcFrontendOptions*, const char*, char*, std::size_t);
  const struct {
    Fn fn;
    const char* text;
    const char* message;  // null: accepted
  } cases[] = {
      {pc_frontend_set_scale, "0", "--scale is not a count in 1..8"},
      {pc_frontend_set_scale, "9", "--scale is not a count in 1..8"},
      {pc_frontend_set_scale, "3x", "--scale is not a count in 1..8"},
      {pc_frontend_set_scale, "8", nullptr},
      {pc_frontend_set_gpu_lead, "65", "--gpu-lead is not a count in 1..64"},
      {pc_frontend_set_gpu_lead, "", "--gpu-lead is not a count in 1..64"},
      {pc_frontend_set_gpu_lead, "64", nullptr},
      {pc_frontend_add_late, "100:3:5000", nullptr},
      {pc_frontend_add_late, "100:3", "--test-late is not FIRST:COUNT:US"},
      {pc_frontend_add_late, "100:3:5:1", "--test-late is not FIRST:COUNT:US"},
      {pc_frontend_add_late, "1234567890123456:1:1", "--test-late is not FIRST:COUNT:US"},
      {pc_frontend_add_late, "100::5", "--test-late is not FIRST:COUNT:US"},
      {pc_frontend_add_late, "0:3:5", "--test-late is not FIRST:COUNT:US (each a count of at least 1)"},
      {pc_frontend_add_late, "1:-3:5", "--test-late is not FIRST:COUNT:US (each a count of at least 1)"},
      {pc_frontend_add_late, "1:3:10000001", "--test-late: US is at most 10000000"},
      {pc_frontend_add_late, "1:3:10000000", nullptr},
      {pc_frontend_add_late, "7:1:1", nullptr},
      {pc_frontend_add_late, "8:1:1", nullptr},
      {pc_frontend_add_late, "9:1:1", "--test-late: at most 4"},
  };
  for (const auto& c : cases) {
    err[0] = 0;
    const int rc = c.fn(&o, c.text, err, sizeof err);
    if (c.message) {
      EXPECT_EQ(rc, -1) << c.text;
      EXPECT_STREQ(err, c.message) << c.text;
    } else {
      EXPECT_EQ(rc, 0) << c.text << ": " << err;
    }
  }
  EXPECT_EQ(o.scale, 8);
  EXPECT_EQ(o.late[0].first, 100u);
  EXPECT_EQ(o.late[0].us, 5000u);

  EXPECT_EQ(pc_frontend_add_dump(&o, "0", "a.png", err, sizeof err), -1);
  EXPECT_STREQ(err, "--dump-frame: the vblank is not a count of at least 1");
  EXPECT_EQ(pc_frontend_add_dump(&o, "5", "", err, sizeof err), -1);
  EXPECT_STREQ(err, "--dump-frame: no file name");
  EXPECT_EQ(pc_frontend_add_moment(&o, "pass:x", "a.png", err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("--dump-at: ", 0), 0u) << err;
  ASSERT_EQ(pc_frontend_add_gpu_moment(&o, "pass:9", "a.gpu", err, sizeof err), 0);
  EXPECT_EQ(pc_frontend_add_gpu_moment(&o, "pass:12", "b.gpu", err, sizeof err), -1);
  EXPECT_STREQ(err, "--dump-gpu-at: only one capture a run");
  for (int i = 1; i < 64; ++i) ASSERT_EQ(pc_frontend_add_dump(&o, "5", "a.png", err, sizeof err), 0);
  EXPECT_EQ(pc_frontend_add_dump(&o, "5", "a.png", err, sizeof err), -1);
  EXPECT_STREQ(err, "--dump-frame: more than 64 dumps");
  EXPECT_EQ(pc_frontend_add_moment(&o, "pass:5", "a.png", err, sizeof err), -1);
  EXPECT_STREQ(err, "--dump-at: more than 64 dumps");
  char label[96];
  EXPECT_STREQ(dump_label(&o, 0, label), "--dump-gpu-at pass:9");
  EXPECT_STREQ(dump_label(&o, 1, label), "--dump-frame 5");
  EXPECT_TRUE(pc_frontend_wanted(&o));
  pc_frontend_options_init(&o);
  EXPECT_FALSE(pc_frontend_wanted(&o));
}

TEST_F(Frontend, CheckNamesTheOptionThatFails) {
  char err[512];
  ASSERT_EQ(pc_frontend_add_gpu_moment(&o, "cd:2+3", "build/scene.gpu", err, sizeof err), 0);
  EXPECT_EQ(pc_frontend_check(&o, tmp.root.c_str(), nullptr, 0, err, sizeof err), -1);
  EXPECT_STREQ(err,
               "--dump-gpu-at cd:2+3: the moment's count must exceed --gpu-lead 3 (the capture starts that many tops "
               "before it)");
  ASSERT_EQ(pc_frontend_set_gpu_lead(&o, "2", err, sizeof err), 0);
  EXPECT_EQ(pc_frontend_check(&o, tmp.root.c_str(), nullptr, 0, err, sizeof err), 0) << err;

  ASSERT_EQ(pc_frontend_add_dump(&o, "7", "build/a.png", err, sizeof err), 0);
  ASSERT_EQ(pc_frontend_add_dump(&o, "9", "build/a.png", err, sizeof err), 0);
  EXPECT_EQ(pc_frontend_check(&o, tmp.root.c_str(), nullptr, 0, err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("--dump-frame 9: ", 0), 0u) << err;
  o.dumps.count = 2;
  o.perf_log = "build/scene.gpu";
  EXPECT_EQ(pc_frontend_check(&o, tmp.root.c_str(), nullptr, 0, err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("--perf-log: ", 0), 0u) << err;
}

TEST_F(Frontend, DumpsThenTheRunEnds) {
  char err[256];
  // The dying run is a new process: the root must be the same in both.
  const std::string root = QOR_BINARY_DIR "/tests/host/video/dumps-root";
  fs::remove_all(root);
  fs::create_directories(root + "/build");
  ASSERT_EQ(pc_frontend_add_dump(&o, "1", "build/first.png", err, sizeof err), 0);
  ASSERT_EQ(pc_frontend_add_dump(&o, "3", "build/third.png", err, sizeof err), 0);
  o.exit_after_dumps = 1;
  EXPECT_EXIT(
      {
        ASSERT_NE(pc_frontend_start(&o, root.c_str(), nullptr, 0, err, sizeof err), nullptr) << err;
        show_picture();
        vblanks(1);
        std::fprintf(stderr, "after the first\n");
        vblanks(1);
        std::fprintf(stderr, "after the second\n");
        vblanks(1);
        std::fprintf(stderr, "not reached\n");
      },
      ::testing::ExitedWithCode(0),
      "dumped vblank 1 \\(320x240\\) to .*first.png\\s+after the first\\s+after the second\\s+pc_game: dumped vblank 3 "
      "\\(320x240\\) to .*third.png\\s+pc_game: dumps done\\s*$");
  show_picture();
  PcDisplayArea area = {0, 0, 320, 240, 0, 0};
  std::string want(320 * 240 * 3, 0);
  pc_display_rgb(vram, &area, reinterpret_cast<u8*>(want.data()), want.size());
  for (const char* f : {"first.png", "third.png"}) {
    const std::string path = root + "/build/" + f;
#ifdef _WIN32
    // No pngcheck or ImageMagick here: the file must be the encoder's own PNG
    // of the displayed picture (the encoder is checked against both on Linux).
    const std::string ref = path + ".ref";
    std::FILE* r = std::fopen(ref.c_str(), "wb");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(pc_png_write_rgb(r, reinterpret_cast<const u8*>(want.data()), 320, 240), 0);
    std::fclose(r);
    EXPECT_TRUE(read_all(path) == read_all(ref)) << f << " does not hold the displayed picture";
#else
    EXPECT_EQ(std::system(("pngcheck -q '" + path + "'").c_str()), 0) << f;
    EXPECT_TRUE(png_rgb(path) == want) << f << " does not hold the displayed picture";
#endif
  }
}

TEST_F(Frontend, FrameLimitReportsMissedDumps) {
  char err[256];
  ASSERT_EQ(pc_frontend_add_dump(&o, "50", "build/late.png", err, sizeof err), 0);
  ASSERT_EQ(pc_frontend_add_moment(&o, "pass:40", "build/m.png", err, sizeof err), 0);
  ASSERT_EQ(pc_frontend_add_vram_moment(&o, "pass:41", "build/v.png", err, sizeof err), 0);
  EXPECT_EXIT(
      {
        start();
        pc_hooks_set_frame_limit(3, on_frames_reached);
        passes(10);
      },
      ::testing::ExitedWithCode(1),
      "pc_game: --dump-frame 50: the run ended at vblank 8\npc_game: --dump-at pass:40: the run ended at pass 3\n"
      "pc_game: --dump-vram-at pass:41: the run ended at pass 3\npc_game: frames 3 reached\n");
  pc_hooks_set_frame_limit(0, nullptr);
}

TEST_F(Frontend, ClosingTheWindow) {
  char err[256];
  o.window = 1;
  // Escape while the Loading overlay shows: a plain run ends with code 0.
  EXPECT_EXIT(
      {
        start();
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.key = SDLK_ESCAPE;
        e.key.scancode = SDL_SCANCODE_ESCAPE;
        e.key.down = true;
        SDL_PushEvent(&e);
        vblanks(3);
      },
      ::testing::ExitedWithCode(0), "pc_game: window closed\n");
  // A run that still owes a dump fails and says which.
  ASSERT_EQ(pc_frontend_add_dump(&o, "500", "build/never.png", err, sizeof err), 0);
  EXPECT_EXIT(
      {
        start();
        vblanks(2);
        SDL_Event e{};
        e.type = SDL_EVENT_QUIT;
        SDL_PushEvent(&e);
        vblanks(1);
      },
      ::testing::ExitedWithCode(1), "pc_game: window closed\npc_game: --dump-frame 500: the run ended at vblank 3\n");
}

TEST_F(Frontend, PerformanceLogWithoutAWindow) {
  o.perf_log = "build/perf.csv";
  ps1_w8(0x800C1B60, 0xFD);
  ps1_w32(0x80100000, 0x00C0FFEE);
  start();
  passes(3);
  vblanks(1);
  shutdown_video();
  const auto lines = lines_of(tmp.at("build/perf.csv"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], PC_PERF_HEADER);
  EXPECT_EQ(lines[0], "vblank,pass,stage,window,interval_ns,game_cpu_ns,thread_cpu_ns,render_present_ns,wait_ns,"
                      "queued_frames,device,underruns,stalls,dropped,reanchors");
  for (u32 i = 1; i < lines.size(); ++i) {
    const auto f = fields(lines[i]);
    ASSERT_EQ(f.size(), 15u) << lines[i];
    EXPECT_EQ(f[0], std::to_string(i));
    // The stand-in loop reports a pass at its top, after two blanks.
    EXPECT_EQ(f[1], std::to_string(i < 5 ? 0 : (i - 1) / 2 - 1)) << "passes completed before this blank";
    EXPECT_EQ(f[2], "-3") << "the stage byte is signed";
    EXPECT_EQ(f[3], std::to_string(0x00C0FFEE));
    if (i == 1) {
      EXPECT_EQ(f[4] + f[5] + f[6], "000") << "the first row has no intervals";
    }
    EXPECT_EQ(f[7] + f[8] + f[9] + f[10] + f[11] + f[12] + f[13] + f[14], "00000000")
        << "no window, no audio: " << lines[i];
  }
  ps1_w8(0x800C1B60, 0);
  ps1_w32(0x80100000, 0);
}

u64 g_now = 5000000000;
u64 fake_now() { return g_now; }
void fake_sleep(u64 ns) { g_now += ns; }

TEST_F(Frontend, PerformanceLogOfAPacedWindow) {
  PcVideoClock c = {fake_now, fake_sleep};
  pc_video_set_clock(&c);
  o.window = 1;
  o.scale = 1;
  o.perf_log = "build/perf.csv";
  char err[256];
  ASSERT_EQ(pc_frontend_add_late(&o, "4:2:5000", err, sizeof err), 0);
  start();
  vblanks(7);
  shutdown_video();
  const auto lines = lines_of(tmp.at("build/perf.csv"));
  ASSERT_EQ(lines.size(), 8u);
  const u64 F = PC_VIDEO_FRAME_NS;
  // vblank: interval, wait, re-anchors
  const struct {
    u64 interval, wait;
    u32 reanchors;
  } rows[] = {{0, 0, 0}, {F, F, 0}, {F, F, 0}, {F + 5000000, F + 5000000, 1}, {F + 5000000, F + 5000000, 2},
              {F, F, 2}, {F, F, 2}};
  for (u32 i = 0; i < 7; ++i) {
    const auto f = fields(lines[i + 1]);
    ASSERT_EQ(f.size(), 15u);
    EXPECT_EQ(f[4], std::to_string(rows[i].interval)) << "vblank " << i + 1;
    EXPECT_EQ(f[8], std::to_string(rows[i].wait)) << "vblank " << i + 1;
    EXPECT_EQ(f[14], std::to_string(rows[i].reanchors)) << "vblank " << i + 1;
  }
}

TEST_F(Frontend, PerformanceLogStopsAtItsRowLimit) {
  o.perf_log = "build/perf.csv";
  start();
  testing::internal::CaptureStderr();
  vblanks(PC_PERF_ROWS_MAX + 5);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("pc_game: --perf-log: 216000-row limit reached; logging stopped\n"), std::string::npos);
  const auto lines = lines_of(tmp.at("build/perf.csv"));
  ASSERT_EQ(lines.size(), PC_PERF_ROWS_MAX + 1);
  EXPECT_EQ(fields(lines.back())[0], "216000");
}

void card_finalizer() { std::fprintf(stderr, "card finalized\n"); }

TEST_F(Frontend, ALogThatCannotCloseFailsTheRunAfterTheOtherHandlers) {
  o.perf_log = "build/perf.csv";
  EXPECT_EXIT(
      {
        std::atexit(card_finalizer);
        PcFrontend* fe = start();
        // The disk fills up under the log.
        std::fclose(fe->log);
        fe->log = std::fopen("/dev/full", "w");
        vblanks(3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "pc_game: --perf-log: close failed\ncard finalized\n");
}

// A font page with glyphs drawn in: texel (x, y) in the layout the disc uses.
struct Font {
  std::vector<u8> file = std::vector<u8>(PC_LOADING_FILE_BYTES, 0);
  Font() {
    const u32 header[][2] = {{0, 3}, {4, 0x8000}, {12, 960}, {16, 256}, {20, 2}, {24, 8}};
    for (auto& h : header)
      for (int b = 0; b < 4; ++b) file[h[0] + b] = static_cast<u8>(h[1] >> (8 * b));
    colour(1, 31, 31, 31);
    colour(2, 31, 0, 0);
  }
  void colour(u32 i, u32 r, u32 g, u32 b) {
    const u32 c = r | g << 5 | b << 10;
    file[0x7F00 + 2 * i] = static_cast<u8>(c), file[0x7F00 + 2 * i + 1] = static_cast<u8>(c >> 8);
  }
  void texel(u32 x, u32 y, u32 v) {
    const u32 sector = 1 + (y / 32) * 2 + x / 128;
    const u32 half = ((y & 31) << 5) | ((x >> 2) & 31);
    u8* p = &file[sector * 2048 + half * 2];
    u32 w = p[0] | p[1] << 8;
    w = (w & ~(15u << ((x & 3) * 4))) | v << ((x & 3) * 4);
    p[0] = static_cast<u8>(w), p[1] = static_cast<u8>(w >> 8);
  }
  // Glyph of text code n: a bar `width` columns wide, top row in colour 2.
  void glyph(u32 n, u32 width) {
    for (u32 y = 0; y < 12; ++y)
      for (u32 x = 0; x < width; ++x) texel((n % 21) * 12 + x, (n / 21) * 12 + y, y == 0 ? 2 : 1);
  }
};

TEST(LoadingOverlay, DrawsTheTextUntilThePictureShows) {
  Font font;
  const u32 codes[] = {32, 63, 48, 51, 56, 61, 54, 94};
  const u32 widths[] = {5, 6, 6, 6, 2, 6, 6, 3};
  for (int i = 0; i < 8; ++i) font.glyph(codes[i], widths[i]);
  ASSERT_EQ(pc_loading_start(font.file.data(), font.file.size()), 0);

  std::vector<u8> pic(PC_PICTURE_BYTES, 0);
  const u32 letters = 5 + 6 + 6 + 6 + 2 + 6 + 6;
  const struct {
    u32 vblank, dots;
  } cases[] = {{0, 1}, {19, 1}, {20, 2}, {45, 3}, {60, 1}};
  for (const auto& c : cases) {
    u32 w = 640, h = 480;
    std::fill(pic.begin(), pic.end(), 0);
    ASSERT_EQ(pc_loading_draw(pic.data(), &w, &h, c.vblank), 1);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
    const u32 x0 = 308 - letters - 9;
    auto px = [&](u32 x, u32 y) { return &pic[(y * 320 + x) * 3]; };
    EXPECT_EQ(px(x0 - 1, 220)[0], 0);
    EXPECT_EQ(px(x0, 216)[0], 255);
    EXPECT_EQ(px(x0, 216)[1], 0) << "the palette colour of the top row";
    EXPECT_EQ(px(x0, 217)[1], 255);
    EXPECT_EQ(px(x0, 227)[2], 255);
    EXPECT_EQ(px(x0, 228)[2], 0) << "rows 216 to 227 only";
    const u32 end = x0 + letters + 3 * c.dots;
    EXPECT_EQ(px(end - 1, 220)[0], 255) << c.vblank;
    EXPECT_EQ(px(end, 220)[0], 0) << c.vblank;
  }
  u32 w = 320, h = 240;
  pic[1000] = 1;
  EXPECT_EQ(pc_loading_draw(pic.data(), &w, &h, 0), 0) << "the game shows a picture";
  std::fill(pic.begin(), pic.end(), 0);
  EXPECT_EQ(pc_loading_draw(pic.data(), &w, &h, 0), 0) << "and the overlay never returns";

  Font bad;
  bad.file[20] = 3;
  EXPECT_EQ(pc_loading_start(bad.file.data(), bad.file.size()), -1);
  EXPECT_EQ(pc_loading_start(font.file.data(), font.file.size() - 1), -1);
  EXPECT_EQ(pc_loading_draw(pic.data(), &w, &h, 0), 0) << "a refused file leaves no overlay";
}

// The font page read from the disc at start: the overlay shows on a black screen.
TEST_F(Frontend, LoadingTextFromTheDisc) {
  Font font;
  const u32 codes[] = {32, 63, 48, 51, 56, 61, 54, 94};
  for (u32 c : codes) font.glyph(c, 4);
  // A raw BIN whose sectors from LBA 1888 carry the page as their user data.
  qor_test::TempDir dir;
  std::vector<unsigned char> bin(static_cast<std::size_t>(PC_LOADING_LBA + 17) * 2352, 0);
  for (u32 i = 0; i < 17; ++i)
    std::memcpy(&bin[(PC_LOADING_LBA + i) * 2352 + 24], &font.file[i * 2048], 2048);
  qor_test::write_file(dir.path / "disc.bin", bin);
  const fs::path cue = dir.path / "disc.cue";
  qor_test::write_text(cue, "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
  char err[256];
  ASSERT_EQ(pc_cd_open_image(cue.string().c_str(), err, sizeof err), 0) << err;
  o.window = 1;
  o.scale = 1;
  testing::internal::CaptureStderr();
  start();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("no Loading text"), std::string::npos) << said;
  vblanks(1);
  u32 w = 0, h = 0;
  const u8* last = pc_video_last(pc_frontend_active()->video, &w, &h);
  ASSERT_NE(last, nullptr);
  ASSERT_EQ(w, 320u);
  const u32 x0 = 308 - 4 * 10;
  EXPECT_EQ(last[(216 * 320 + x0) * 3], 255) << "the first glyph's top row";
  EXPECT_EQ(last[(216 * 320 + x0 - 1) * 3], 0);
}

// A disc too short to hold the font page (the project's test discs): one
// line says what a player misses, and the window opens all the same.
TEST_F(Frontend, ADiscWithoutTheFontSaysWhatIsMissing) {
  qor_test::TempDir dir;
  qor_test::write_file(dir.path / "disc.bin", std::vector<unsigned char>(20 * 2352, 0));
  const fs::path cue = dir.path / "disc.cue";
  qor_test::write_text(cue, "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
  char err[256];
  ASSERT_EQ(pc_cd_open_image(cue.string().c_str(), err, sizeof err), 0) << err;
  o.window = 1;
  o.scale = 1;
  testing::internal::CaptureStderr();
  start();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("\npc_game: no Loading text: sector 1888 is past the end of the image (20 sectors); the disc "
                      "holds no font there, so the screen stays plain black while the game loads (nothing else is "
                      "missing)\n"),
            std::string::npos)
      << said;
}

}  // namespace
