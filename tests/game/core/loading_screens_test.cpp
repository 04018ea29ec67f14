// Loading screens through the real frame loop and the soft GPU: the kinds'
// step lists, the frozen picture and what each effect draws over it, the dark
// cover, the buffers given back and the fade that follows; the spin's quads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "game/core/core.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/kit/game_kit.h"

namespace {

u16 grey555(u32 v) { return static_cast<u16>(v | v << 5 | v << 10); }
u32 channel(u16 c) { return c & 31; }

// The boot executable's tables: the routine table in console-address order
// and one kind per effect.
enum Routine : u8 { kBegin0, kBegin, kEnd1, kEnd, kSpin, kExpand, kClose, kBands, kGrey };
void lay_loading_tables() {
  kit_words(kLoadRoutineTable,
            {game_fn_addr(Load_screen_begin_step0), game_fn_addr(Load_screen_begin_step),
             game_fn_addr(Load_screen_end_step1), game_fn_addr(Load_screen_end_step),
             game_fn_addr(Load_screen_spin_step), game_fn_addr(Load_screen_expand_ring),
             game_fn_addr(Load_screen_close_ring), game_fn_addr(Load_screen_bands_close),
             game_fn_addr(Load_screen_step_grey_overlay)});
  const u8 lists[6][4] = {{kBegin, kSpin, kEnd, kBegin0}, {kBegin0, kBands, kEnd, kBegin0},
                          {kBegin0, kClose, kEnd1, kBegin0}, {kBegin0, kExpand, kEnd, kBegin0},
                          {kBegin0, kGrey, kEnd, kBegin0}, {kBegin0, kBands, kEnd1, kBegin0}};
  kit_bytes(kLoadStepLists, lists, sizeof lists);
  // The spin: 6 x 3 points over the screen, quad k between columns k % 5 and
  // rows k / 5; raw texture, then a brighter tint, on 16-bit pages.
  for (u32 r = 0; r < 3; ++r)
    for (u32 c = 0; c < 6; ++c) kit_words(kSpinSourcePoints + 4 * (6 * r + c), {(120 * r) << 16 | 64 * c});
  for (u32 k = 0; k < 10; ++k) {
    const u8 p = static_cast<u8>(6 * (k / 5) + k % 5);
    const u8 quad[4] = {p, static_cast<u8>(p + 1), static_cast<u8>(p + 6), static_cast<u8>(p + 7)};
    kit_bytes(kSpinQuadPoints + 4 * k, quad, 4);
  }
  kit_words(kSpinColours, {0x2D808080, 0x2C404040, 0x2D808080, 0x2C404040, 0x2D808080, 0x2C404040});
  kit_words(kSpinPageBits, {0x100, 0x100, 0x100});
}

struct After {
  u8 step, sub, mode;
  i16 level, overlay;
  u32 skip, pause, prim_mode;
  u16 centre, corner;
};
std::vector<After> g_after;  // after pass n, at index n - 1
u32 g_freeze_pass;           // the top of this pass lays the frozen picture
void note(PcPassInfo info) {
  if (info.pass < 2) return;
  if (info.pass == g_freeze_pass)
    for (u32 y = 0; y < 240; ++y)
      for (u32 x = 0; x < 320; ++x) vram[y * 1024 + x] = grey555(20);
  const FadeWork& f = fade_work();
  g_after.push_back({f.step, f.sub_phase, f.mode, f.level, f.overlay, ps1_r32(kSkipDrawWord), ps1_r32(kPauseWord),
                     ps1_r32(kPrimAreaMode), kit_vram_at(160, 120), kit_vram_at(2, 2)});
}

struct Effect {
  const char* name;
  i32 type;
  u32 cover_frames;
  bool clears_prim_mode;
  bool drawn;      // the step clears the skip-draw word: its frames reach the screen
  u32 look_after;  // effect frames drawn before the picture is looked at
  // centre, corner: the pixels then, as the effect leaves them
  bool (*picture)(u16 centre, u16 corner);
};
void PrintTo(const Effect& e, std::ostream* os) { *os << e.name << " (type " << e.type << ")"; }

class LoadingScreens : public fade_kit::FrameLoopTest, public ::testing::WithParamInterface<Effect> {
 protected:
  void SetUp() override {
    FrameLoopTest::SetUp();
    lay_loading_tables();
    kit_soft_gpu();
    g_after.clear();
    g_freeze_pass = 0;
  }
};

TEST_P(LoadingScreens, TheEffectCoversTheFrozenPictureThenTheBuffersComeBackAndAFadeIsTaken) {
  const Effect& e = GetParam();
  g_freeze_pass = 3;  // the begin step has frozen drawing by then
  const u32 passes = 2 + e.cover_frames + 20;
  bool faded_in = false;
  run(
      passes,
      [&](u32 pass) {
        if (pass == 1) Fade_start_task(e.type);
        if (pass > 1 && !faded_in) {
          Fade_start_task(2);  // refused until the loading screen has ended
          faded_in = fade_work().level == 1;
        }
      },
      note);
  ASSERT_EQ(g_after.size(), passes);
  // Pass 1 draws into buffer 1: the begin step sets up at once and moves on in pass 2.
  EXPECT_EQ(g_after[0].sub, 1);
  EXPECT_EQ(g_after[0].step, 0);
  EXPECT_EQ(g_after[0].skip, 1u);
  EXPECT_EQ(g_after[0].pause, 1u);
  EXPECT_EQ(g_after[0].prim_mode, 1u);
  EXPECT_EQ(g_after[1].step, 1);
  // The effect draws from pass 3 on and covers the screen on its last frame.
  u32 covered = 0;
  for (u32 n = 1; n <= passes && !covered; ++n)
    if (g_after[n - 1].step == 2) covered = n;
  EXPECT_EQ(covered, 2 + e.cover_frames) << e.name;
  ASSERT_GT(covered, 0u);
  EXPECT_EQ(g_after[covered - 1].mode, kFadeDark);
  EXPECT_EQ(g_after[covered - 1].overlay, 1);
  EXPECT_EQ(g_after[covered - 1].level, -1);
  // The picture the effect left part way (drawn one pass after it was built).
  const After& mid = g_after[2 + e.look_after];
  EXPECT_TRUE(e.picture(mid.centre, mid.corner)) << e.name << ": centre " << std::hex << mid.centre << " corner "
                                                 << mid.corner;
  // From the cover on, the full dark rectangle blacks the screen out.
  if (e.drawn) {
    EXPECT_EQ(g_after[covered + 1].centre, 0u);
    EXPECT_EQ(g_after[covered + 1].corner, 0u);
  }
  // The end step waits for the world to be drawn into buffer 0, gives the
  // buffers back and ends with the level at 0; the fade-in is taken after that.
  u32 ended = 0;
  for (u32 n = covered; n <= passes && !ended; ++n)
    if (g_after[n - 1].level != -1) ended = n;
  ASSERT_GT(ended, covered);
  EXPECT_LE(ended, covered + 4);
  EXPECT_EQ(g_after[ended - 2].pause, 0u);
  EXPECT_EQ(g_after[ended - 1].skip, 0u);
  EXPECT_EQ(g_after[ended - 1].prim_mode, e.clears_prim_mode ? 0u : 1u);
  EXPECT_EQ(g_after[ended - 1].level, 0) << "the end step sets the level to 0";
  EXPECT_EQ(g_after[ended].level, 1) << "the fade-in of the next pass is taken";
  EXPECT_EQ(g_after.back().overlay, 0) << "the fade-in ended";
  for (u32 b = 0; b < 2; ++b) {
    const DisplayBuffer& d = ps1_rec<DisplayBuffer>(kDisplayBuffersAddr + 144 * b);
    EXPECT_EQ(d.disp.disp.y, b == 0 ? 256 : 0);
    EXPECT_EQ(d.draw.clip.y, b == 0 ? 0 : 256);
    EXPECT_EQ(d.draw.offset_y, b == 0 ? 0 : 256);
    EXPECT_EQ(d.draw.clear_bg, 1);
    EXPECT_EQ(d.draw.draw_to_display, 1);
  }
  EXPECT_EQ(thread_slot(kFadeSlot).state, kSlotFree);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LoadingScreens,
    ::testing::Values(
        // Bands darken from the edges: the top row has taken 30 frames of it, the middle nothing.
        Effect{"bands", 19, 60, false, true, 30,
               [](u16 centre, u16 corner) { return centre == grey555(20) && channel(corner) < 20; }},
        // QUIRK kept: the ring steps leave the skip-draw word set, so their
        // quadrilaterals never reach the screen, which stays frozen.
        Effect{"close ring", 20, 65, true, false, 30,
               [](u16 centre, u16 corner) { return centre == grey555(20) && corner == grey555(20); }},
        Effect{"expand ring", 21, 64, false, false, 30,
               [](u16 centre, u16 corner) { return centre == grey555(20) && corner == grey555(20); }},
        // The grey veil takes 8 (one five-bit step) a frame off everything.
        Effect{"grey veil", 22, 63, false, true, 5,
               [](u16 centre, u16 corner) { return centre == grey555(15) && corner == grey555(15); }},
        // The spin's first frames squeeze the picture into the middle.
        Effect{"spin", 16, 64, false, true, 1, [](u16, u16 corner) { return corner == grey555(20); }}),
    [](const ::testing::TestParamInfo<Effect>& info) {
      std::string n = info.param.name;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

class LoadingStart : public fade_kit::FrameLoopTest {};

TEST_F(LoadingStart, ALoadingScreenStartedOnABufferZeroFrameBeginsOneFrameLater) {
  lay_loading_tables();
  g_after.clear();
  run(4, [](u32 pass) {
    if (pass == 2) Fade_start_task(19);
  }, note);
  ASSERT_EQ(g_after.size(), 4u);
  EXPECT_EQ(g_after[1].sub, 0);
  EXPECT_EQ(g_after[1].skip, 0u);
  EXPECT_EQ(g_after[2].sub, 1);
  EXPECT_EQ(g_after[2].skip, 1u);
  EXPECT_EQ(g_after[3].step, 1);
}

class LoadingSteps : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_sine_table();
    fade_kit::lay_tables();
    lay_loading_tables();
    ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
    ClearOTagR(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + 0x70)), 8);
    Load_screen_quads_init();
  }
  static u32 point(u32 quad, u32 corner) { return ps1_r32(kSpinQuads + 40 * quad + 8 + 8 * corner); }
  static i32 px(u32 w) { return static_cast<i16>(w & 0xFFFF) - 160; }
  static i32 py(u32 w) { return static_cast<i16>(w >> 16) - 120; }
};

TEST_F(LoadingSteps, TheSpinTurnsAndZoomsTheFrozenFrameExceptVariantOneWhichOnlyZooms) {
  FadeWork& f = fade_work();
  f.variant = 1;
  f.counter = 20;  // scale 4256: about the picture's own size
  Load_screen_spin_step();
  // Quad 4's last corner is the point (320, 120), level with the centre: only zoomed, it stays level.
  EXPECT_EQ(py(point(4, 3)), 0);
  EXPECT_EQ(px(point(4, 3)), 166);
  f.variant = 0;
  f.counter = 20;
  Load_screen_spin_step();
  EXPECT_GT(py(point(4, 3)), 50) << "turned by 640";
  EXPECT_EQ(ps1_r32(kSpinQuads + 4), 0x2D808080u) << "frame 20: the first colour word";
  Load_screen_spin_step();
  // Frame 21 is not a multiple of 4: the second colour word; the page is the column's with the variant's bits.
  for (u32 k = 0; k < 10; ++k) {
    const Ps1Address q = kSpinQuads + 40 * k;
    EXPECT_EQ(ps1_r8(q + 3), 9);
    EXPECT_EQ(ps1_r32(q + 4), 0x2C404040u);
    EXPECT_EQ(ps1_r16(q + 14), GetClut(0, 496));
    EXPECT_EQ(ps1_r16(q + 22), 0x100 | k % 5) << k;
    EXPECT_EQ(ps1_r8(q + 13 + 16), k < 5 ? 120 : 239);  // v of the third corner
    EXPECT_EQ(ps1_r8(q + 12 + 8), k % 5 == 4 ? 63 : 64);  // u of the second corner
  }
  EXPECT_EQ(f.step, 0);
  // Past frame 63 the screen is covered.
  f.counter = 63;
  Load_screen_spin_step();
  EXPECT_EQ(f.step, 1);
  EXPECT_EQ(f.intensity, 255);
  EXPECT_EQ(f.overlay, 1);
  EXPECT_EQ(f.mode, kFadeDark);
}

TEST_F(LoadingSteps, TheRingsSpanTheirRadiiAlongThe32Directions) {
  auto vertex = [](u32 quad, u32 corner) {
    const u32 w = ps1_r32(kLoadShadedQuads + 36 * quad + 8 + 8 * corner);
    return std::to_string(static_cast<i16>(w & 0xFFFF)) + "," + std::to_string(static_cast<i16>(w >> 16));
  };
  FadeWork& f = fade_work();
  f.counter = 10;
  Load_screen_expand_ring();
  EXPECT_EQ(vertex(0, 0) + " " + vertex(0, 1) + " " + vertex(0, 2) + " " + vertex(0, 3), "160,120 160,120 200,120 199,127");
  EXPECT_EQ(vertex(8, 2), "160,160");
  EXPECT_EQ(ps1_r32(kLoadShadedQuads + 4), 0x3AFFFFFFu);
  EXPECT_EQ(ps1_r32(kLoadShadedQuads + 20), 0u);
  EXPECT_EQ(f.counter, 11);
  // The closing ring: from 4 x counter out to the rim at 210, then the last five frames.
  f = {};
  Load_screen_close_ring();
  EXPECT_EQ(vertex(0, 0) + " " + vertex(0, 2), "400,120 370,120");
  EXPECT_EQ(vertex(16, 0) + " " + vertex(16, 2), "-80,120 -50,120");
  EXPECT_EQ(ps1_r32(kLoadShadedQuads + 4), 0x3A000000u);
  EXPECT_EQ(ps1_r32(kLoadShadedQuads + 20), 0xFFFFFFu);
  f.counter = 1;
  Load_screen_close_ring();
  EXPECT_EQ(f.sub_phase, 2);
  EXPECT_EQ(f.counter, 5);
  Load_screen_close_ring();
  EXPECT_EQ(vertex(0, 0) + " " + vertex(0, 2), "176,120 240,120");  // m = 4: 16 and 80
  for (int i = 0; i < 4; ++i) Load_screen_close_ring();
  EXPECT_EQ(vertex(0, 0) + " " + vertex(0, 2), "160,120 176,120");
  EXPECT_EQ(f.step, 1) << "covered once m reaches 0";
}

TEST_F(LoadingSteps, AStepListThatRunsPastItsKindOrARoutineOutsideTheTableIsAFatalError) {
  kit_bytes(kLoadStepLists + 4 * 5, "\x00\x07\x09\x00", 4);
  fade_work().kind = 5;
  fade_work().step = 2;
  EXPECT_DEATH(Load_screen_task(), "kind 5 step 2 names routine 9 of the 9 at 0x800821BC");
  fade_work().step = 4;
  EXPECT_DEATH(Load_screen_task(), "loading screen kind 5 has no step 4: its list at 0x800821F4 has 4");
}

TEST_F(LoadingSteps, TheHalfwordReadersKeepTheLastBytesRead) {
  kit_bytes(0x80140001, "\x34\x12\x78\x56", 4);
  EXPECT_EQ(Load_copy_halfword(0x80140001), 0x1234);
  EXPECT_EQ(ps1_r8(kLoadCopiedBytes), 0x34);
  EXPECT_EQ(ps1_r8(kLoadCopiedBytes + 1), 0x12);
  ps1_w32(kLoadStreamPointer, 0x80140001);
  EXPECT_EQ(Load_read_stream_halfword(), 0x1234);
  EXPECT_EQ(Load_read_stream_halfword(), 0x5678);
  EXPECT_EQ(ps1_r32(kLoadStreamPointer), 0x80140005u);
  EXPECT_EQ(ps1_r8(kLoadCopiedBytes + 1), 0x56);
}

}  // namespace
