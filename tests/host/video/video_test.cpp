// The window on SDL's dummy video driver: no screen needed.
#include "host/video/video.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/settings/settings.h"
#include "host/video/pad_sdl.h"

namespace {

u64 g_now = 1000000000;
u64 fake_now() { return g_now; }
void fake_sleep(u64 ns) { g_now += ns; }

struct Window : ::testing::Test {
  void SetUp() override {
    PcVideoClock c = {fake_now, fake_sleep};
    pc_video_set_clock(&c);
  }
  void TearDown() override {
    pc_video_close(v);
    pc_video_set_clock(nullptr);
  }
  void open(const PcUserConfig* cfg = nullptr, int pace = 1) {
    char err[256];
    v = pc_video_open_player(1, pace, cfg, 0, err, sizeof err);
    ASSERT_NE(v, nullptr) << err;
  }
  int present(u32 w = 320, u32 h = 240) {
    std::vector<u8> px(static_cast<std::size_t>(w) * h * 3, 0x40);
    char err[256] = "";
    const int rc = pc_video_present(v, px.data(), w, h, err, sizeof err);
    EXPECT_EQ(rc, 0) << err;
    return rc;
  }
  static void push_key(SDL_Scancode s, SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.scancode = s;
    e.key.key = k;
    e.key.down = down;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
  }
  PcVideo* v = nullptr;
};

TEST_F(Window, OpeningErrors) {
  char err[256];
  for (int scale : {0, 9, -1}) {
    EXPECT_EQ(pc_video_open(scale, 1, err, sizeof err), nullptr);
    EXPECT_EQ(std::string(err), "the window scale " + std::to_string(scale) + " is not in 1..8");
  }
}

TEST_F(Window, SizeTitleAndSettings) {
  const struct {
    int filter, fit;
    SDL_ScaleMode mode;
    SDL_RendererLogicalPresentation logical;
  } cases[] = {{0, 0, SDL_SCALEMODE_NEAREST, SDL_LOGICAL_PRESENTATION_LETTERBOX},
               {1, 1, SDL_SCALEMODE_LINEAR, SDL_LOGICAL_PRESENTATION_INTEGER_SCALE},
               {0, 2, SDL_SCALEMODE_NEAREST, SDL_LOGICAL_PRESENTATION_STRETCH},
               {0, 7, SDL_SCALEMODE_NEAREST, SDL_LOGICAL_PRESENTATION_LETTERBOX}};
  for (const auto& c : cases) {
    PcUserConfig cfg;
    pc_user_config_init(&cfg);
    cfg.filter = c.filter;
    cfg.fit = c.fit;
    cfg.monitor = 9;  // no such display: the primary one
    char err[256];
    v = pc_video_open_player(3, 1, &cfg, 0, err, sizeof err);
    ASSERT_NE(v, nullptr) << err;
    int w = 0, h = 0;
    SDL_GetWindowSize(v->window, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    EXPECT_STREQ(SDL_GetWindowTitle(v->window), "Orvanta (PC port)");
    EXPECT_STREQ(SDL_GetAppMetadataProperty(SDL_PROP_APP_METADATA_IDENTIFIER_STRING), "org.qor1.Orvanta");
    EXPECT_TRUE(SDL_GetWindowFlags(v->window) & SDL_WINDOW_RESIZABLE);
    present(256, 240);
    SDL_ScaleMode mode;
    ASSERT_TRUE(SDL_GetTextureScaleMode(v->texture, &mode));
    EXPECT_EQ(mode, c.mode);
    int lw = 0, lh = 0;
    SDL_RendererLogicalPresentation logical;
    SDL_GetRenderLogicalPresentation(v->renderer, &lw, &lh, &logical);
    EXPECT_EQ(logical, c.logical);
    EXPECT_EQ(lw, 256);
    EXPECT_EQ(lh, 240);
    pc_video_close(v);
    v = nullptr;
  }
}

struct Attempt {
  int attempt;
  u32 display, first_display_now;
};
std::vector<Attempt> g_attempts;
int fail_the_first_attempt(int attempt, u32 display) {
  int count = 0;
  SDL_DisplayID* ids = SDL_GetDisplays(&count);
  g_attempts.push_back({attempt, display, ids && count > 0 ? ids[0] : 0u});
  SDL_free(ids);
  return attempt != 0;
}

// The EGL retry restarts SDL's video; the window goes on the display as the
// restart numbers it.
TEST_F(Window, TheRetryAfterAFailedStartUsesTheDisplayOfTheRestart) {
  PcUserConfig cfg;
  pc_user_config_init(&cfg);
  cfg.monitor = 1;
  g_attempts.clear();
  pc_video_set_attempt_hook(fail_the_first_attempt);
  char err[256];
  v = pc_video_open_player(1, 1, &cfg, 1, err, sizeof err);
  pc_video_set_attempt_hook(nullptr);
  SDL_ResetHint(SDL_HINT_VIDEO_FORCE_EGL);
  ASSERT_NE(v, nullptr) << err;
  ASSERT_EQ(g_attempts.size(), 2u);
  for (const Attempt& a : g_attempts) {
    EXPECT_NE(a.display, 0u) << a.attempt;
    EXPECT_EQ(a.display, a.first_display_now) << a.attempt;
  }
  EXPECT_EQ(SDL_GetDisplayForWindow(v->window), g_attempts[1].display);
}

TEST_F(Window, TextureFollowsThePictureSize) {
  open();
  char err[256];
  u8 px[3] = {};
  EXPECT_EQ(pc_video_present(v, px, 0, 240, err, sizeof err), -1);
  EXPECT_STREQ(err, "an empty picture");
  present(320, 240);
  SDL_Texture* first = v->texture;
  present(320, 240);
  EXPECT_EQ(v->texture, first) << "the same size keeps the texture";
  present(640, 480);
  EXPECT_EQ(v->tex_width, 640u);
  int lw = 0, lh = 0;
  SDL_GetRenderLogicalPresentation(v->renderer, &lw, &lh, nullptr);
  EXPECT_EQ(lw, 640);
  EXPECT_EQ(lh, 480);
  u32 w = 0, h = 0;
  const u8* last = pc_video_last(v, &w, &h);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(w, 640u);
  EXPECT_EQ(last[640 * 480 * 3 - 1], 0x40);
  EXPECT_EQ(pc_video_presented(v), 3u);
}

TEST_F(Window, PacingAgainstTheWallClock) {
  open();
  pc_video_measure(v);
  const u64 t0 = g_now;
  const u64 F = PC_VIDEO_FRAME_NS;
  // Each step: wall time the game spent before the present, a test delay,
  // and the wait and re-anchor count expected.
  const struct {
    u64 before;
    u64 late;
    u64 wait;
    u32 reanchors;
    const char* what;
  } steps[] = {
      {0, 0, 0, 0, "the first present goes at once"},
      {1000000, 0, F - 1000000, 0, "then one frame after it"},
      {0, 0, F, 0, "on schedule"},
      {F + 10000000, 0, 0, 0, "late, but within two frames: no wait, schedule kept"},
      {0, 0, 15000000, 0, "the catch-up present keeps 15 ms from the last one"},
      {3 * F, 0, 0, 1, "more than two frames late re-anchors"},
      {0, 0, F, 1, "a full frame after the re-anchor"},
      {0, 5000000, F + 5000000, 2, "a test delay adds to the wait and re-anchors"},
      {0, 0, F, 2, "paced from the delayed present"},
  };
  u64 expected_end = t0;
  for (const auto& s : steps) {
    g_now += s.before;
    const u64 start = g_now;
    if (s.late) pc_video_set_late(v, s.late);
    present();
    PcVideoTiming t;
    pc_video_timing(&t, v);
    EXPECT_EQ(t.wait_ns, s.wait) << s.what;
    EXPECT_EQ(t.reanchors, s.reanchors) << s.what;
    EXPECT_EQ(t.end_ns, start + s.wait) << s.what;
    EXPECT_EQ(t.work_ns, 0u) << "the fake clock stands still outside waits";
    expected_end = t.end_ns;
  }
  EXPECT_GT(expected_end, t0);
}

// The 15 ms floor gives back the shortest present of the last eight (at most
// 15 ms): a machine whose presents take 4 ms waits only 11 ms after one. The
// durations are laid into the history as earlier presents would have left them.
TEST_F(Window, PacingFloorTakesTheShortestRecentPresent) {
  constexpr u64 ms = 1000000;
  const struct {
    u32 presents;
    u64 durations[PC_VIDEO_HISTORY];
    u64 deadline_after_end;  // deadline relative to the last present's end
    u64 wait_until;          // expected end of the wait, relative to the same
    const char* what;
  } cases[] = {
      {8, {9 * ms, 4 * ms, 6 * ms, 12 * ms, 5 * ms, 7 * ms, 8 * ms, 10 * ms}, 2 * ms, 11 * ms,
       "15 ms less the shortest of eight"},
      {3, {6 * ms, 9 * ms, 7 * ms, 1 * ms, 1 * ms, 1 * ms, 1 * ms, 1 * ms}, 2 * ms, 9 * ms,
       "only the presents made so far count"},
      {8, {20 * ms, 30 * ms, 16 * ms, 25 * ms, 20 * ms, 18 * ms, 40 * ms, 17 * ms}, 2 * ms, 2 * ms,
       "slow presents give back at most 15 ms: the deadline holds"},
      {8, {9 * ms, 4 * ms, 6 * ms, 12 * ms, 5 * ms, 7 * ms, 8 * ms, 10 * ms}, 13 * ms, 13 * ms,
       "a deadline after the floor is kept"},
  };
  open();
  pc_video_measure(v);
  for (const auto& c : cases) {
    const u64 last_end = g_now;
    v->presents = c.presents;
    v->history[0] = last_end;
    for (int i = 0; i < PC_VIDEO_HISTORY; ++i) v->history[1 + i] = c.durations[i];
    v->deadline = last_end + c.deadline_after_end;
    present();
    PcVideoTiming t;
    pc_video_timing(&t, v);
    EXPECT_EQ(t.end_ns, last_end + c.wait_until) << c.what;
    EXPECT_EQ(v->history[(c.presents % PC_VIDEO_HISTORY) + 1], 0u) << c.what << ": this present's duration";
    EXPECT_EQ(v->history[0], t.end_ns) << c.what;
  }
}

TEST_F(Window, UnpacedPresentsNeverWait) {
  open(nullptr, 0);
  pc_video_measure(v);
  const u64 t0 = g_now;
  for (int i = 0; i < 5; ++i) present();
  EXPECT_EQ(g_now, t0);
}

TEST_F(Window, EventsCloseToggleAndReachThePad) {
  open();
  push_key(SDL_SCANCODE_F11, SDLK_F11, true);
  push_key(SDL_SCANCODE_F11, SDLK_F11, true, true);
  push_key(SDL_SCANCODE_F11, SDLK_F11, false);
  push_key(SDL_SCANCODE_Z, SDLK_Z, true);
  EXPECT_EQ(pc_video_pump(v), 0);
  EXPECT_TRUE(SDL_GetWindowFlags(v->window) & SDL_WINDOW_FULLSCREEN) << "held F11 toggles once";
  EXPECT_EQ(pc_pad_sdl_mask(), PAD_CROSS) << "other keys go to the pad input";
  push_key(SDL_SCANCODE_F11, SDLK_F11, true);
  pc_video_pump(v);
  EXPECT_FALSE(SDL_GetWindowFlags(v->window) & SDL_WINDOW_FULLSCREEN);

  push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
  EXPECT_EQ(pc_video_pump(v), 1);
  EXPECT_EQ(pc_video_pump(v), 1) << "closed stays closed";
  pc_video_close(v);
  open();
  SDL_Event e{};
  e.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
  e.window.windowID = SDL_GetWindowID(v->window);
  SDL_PushEvent(&e);
  EXPECT_EQ(pc_video_pump(v), 1);
}

}  // namespace
