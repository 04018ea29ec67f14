// Fades through the real frame loop (the task of slot 2, the callers polling
// the level word, the overlay's pixels through the soft GPU), the start table,
// the darkened palettes, the game-over curtain and the screen effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/game_kit.h"

namespace {

using fade_kit::FrameLoopTest;

u16 rgb555(u32 r, u32 g, u32 b) { return static_cast<u16>(r | g << 5 | b << 10); }

// A full-screen opaque tile at the head of the buffer's table, under everything else.
void link_backdrop(u16 colour) {
  const Ps1Address p = ps1_r32(kScratchPrimArea);
  ps1_w32(kScratchPrimArea, p + 16);
  const u32 r = (colour & 31) << 3, g = (colour >> 5 & 31) << 3, b = (colour >> 10 & 31) << 3;
  kit_words(p, {0x03000000, 0x60000000 | b << 16 | g << 8 | r, 0, 240u << 16 | 320u});
  AddPrim(static_cast<u32*>(ps1_to_host(frame_current_buffer() + kDisplayBufferOtHead)), ps1_to_host(p));
}

struct Seen {
  i16 intensity, level, overlay;
  u16 slot2;
  u8 phase;
};
std::vector<Seen> g_after;      // after pass n, at index n - 1
std::vector<i16> g_caller_saw;  // the level word the caller in slot 0 read, by pass
void note_fade(PcPassInfo info) {
  if (info.pass < 2) return;
  const FadeWork& f = fade_work();
  g_after.push_back({f.intensity, f.level, f.overlay, thread_slot(kFadeSlot).state, f.phase});
}

TEST_F(FrameLoopTest, AFadeOutThenAFadeInRunInSlotTwoWhileTheCallerPollsTheLevel) {
  g_after.clear();
  g_caller_saw.clear();
  u32 fade_in_pass = 0;
  run(
      42,
      [&](u32 pass) {
        g_caller_saw.push_back(fade_work().level);
        if (pass == 1) Fade_start_task(9);           // out, speed 16
        if (pass == 5) Fade_start_task(5);           // refused: a fade runs, though of another mode
        if (pass > 1 && fade_in_pass == 0 && !fade_running()) {
          fade_in_pass = pass;
          Fade_start_task(1);                        // in, speed 16
        }
      },
      note_fade);
  ASSERT_EQ(g_after.size(), 42u);
  // Rising from the pass that started it: 16 a frame, 255 on the 16th frame.
  for (u32 n = 1; n <= 15; ++n) EXPECT_EQ(g_after[n - 1].intensity, static_cast<i16>(16 * n)) << n;
  EXPECT_EQ(g_after[15].intensity, 255);
  EXPECT_EQ(g_after[15].phase, kRampHolding);
  EXPECT_EQ(fade_work().mode, kFadeDark);  // pass 5's start of a light fade was ignored
  // The task ends three frames later: the level returns to 0 and the slot is free.
  EXPECT_EQ(g_after[17].level, -1);
  EXPECT_NE(g_after[17].slot2, kSlotFree);
  EXPECT_EQ(g_after[18].level, 0);
  EXPECT_EQ(g_after[18].slot2, kSlotFree);
  EXPECT_EQ(g_after[18].overlay, 1) << "a fade-out leaves the full-colour screen";
  EXPECT_EQ(g_after[18].intensity, 255);
  // The caller runs before the fade task in each pass: it first sees 0 in pass 20.
  for (u32 pass = 2; pass <= 19; ++pass) EXPECT_EQ(g_caller_saw[pass - 1], -1) << pass;
  ASSERT_EQ(fade_in_pass, 20u);
  // The fade-in falls from 255 by 16 a frame, 0 on its 16th frame, and its end
  // three frames later takes the overlay away (its start level is exactly 1).
  EXPECT_EQ(g_after[19].intensity, 255 - 16);
  EXPECT_EQ(g_after[19].level, 1);
  EXPECT_EQ(g_after[33].intensity, 255 - 16 * 15);
  EXPECT_EQ(g_after[34].intensity, 0);
  EXPECT_EQ(g_after[36].level, 1);
  EXPECT_EQ(g_after[36].overlay, 1);
  EXPECT_EQ(g_after[37].level, 0);
  EXPECT_EQ(g_after[37].overlay, 0);
  EXPECT_EQ(g_after[37].slot2, kSlotFree);
}

// A negative speed ramps the 16-bit intensity the wrong way until it wraps
// round: -16,384 a frame passes 255 on the third frame, and the fade ends.
TEST_F(FrameLoopTest, ANegativeSpeedWrapsRoundAndTheFadeEnds) {
  ps1_w16(kFadeSpeeds + 2 * 1, 0xC000);
  g_after.clear();
  run(
      8, [](u32 pass) { if (pass == 1) Fade_start_task(9); }, note_fade);
  ASSERT_EQ(g_after.size(), 8u);
  EXPECT_EQ(g_after[0].intensity, -16384);
  EXPECT_EQ(g_after[1].intensity, -32768);
  EXPECT_EQ(g_after[2].intensity, 255);
  EXPECT_EQ(g_after[2].phase, kRampHolding);
  EXPECT_EQ(g_after[7].level, 0);
  EXPECT_EQ(g_after[7].slot2, kSlotFree);
}

// The picture each pass draws: the backdrop, then the fade rectangle over it.
std::vector<u16> g_pixels;  // the centre pixel of the picture pass n built, at index n - 1
void note_picture(PcPassInfo info) {
  // At the top of pass n + 2 the table of pass n has been drawn into its buffer.
  if (info.pass < 3) return;
  const u32 built = info.pass - 2;
  g_pixels.push_back(kit_vram_at(160, 120 + (built % 2 == 1 ? 256 : 0)));
}

TEST_F(FrameLoopTest, TheOverlaySubtractsThenAddsTheLevelOfTheFadeTableOverThePicture) {
  kit_soft_gpu();
  g_pixels.clear();
  const u16 backdrop = rgb555(20, 12, 4);
  run(
      24,
      [&](u32 pass) {
        link_backdrop(backdrop);
        if (pass == 1) Fade_start_task(10);  // dark, out, speed 32: 8 frames of ramp, 3 of hold
        if (pass == 12) Fade_start_task(14);  // light, out, speed 32
      },
      note_picture);
  ASSERT_GE(g_pixels.size(), 21u);
  // Darkening: the picture minus the level in five-bit steps, floored at 0.
  EXPECT_EQ(g_pixels[0], rgb555(16, 8, 0));  // 32
  EXPECT_EQ(g_pixels[1], rgb555(12, 4, 0));  // 64
  EXPECT_EQ(g_pixels[3], rgb555(4, 0, 0));   // 128
  EXPECT_EQ(g_pixels[7], 0u);                // 255
  EXPECT_EQ(g_pixels[10], 0u) << "held at full colour after the task ended";
  // Whitening from pass 12: plus the level, saturated at 31.
  EXPECT_EQ(g_pixels[11], rgb555(24, 16, 8));   // 32
  EXPECT_EQ(g_pixels[12], rgb555(28, 20, 12));  // 64
  EXPECT_EQ(g_pixels[19], rgb555(31, 31, 31));  // 255
  // The draw modes carry the blend of the mode: background minus or plus the rectangle.
  EXPECT_EQ(ps1_r32(kFadeDrawModes + 4), 0xE1000000u | GetTPage(2, 1, 0, 0));
}

class Fades : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    fade_kit::lay_tables();
    kit_sine_table();
  }
};

TEST_F(Fades, EachTypeStartsItsModeWithItsLevelSpeedOrLoadingKind) {
  struct Case {
    i32 type;
    const char* started;
    u8 mode;
  } cases[] = {
      {0, "fade 0", kFadeDark},     {3, "fade 3", kFadeDark},        {9, "fade 9", kFadeDark},
      {11, "fade 11", kFadeDark},   {5, "fade 5", kFadeLight},       {7, "fade 7", kFadeLight},
      {13, "fade 13", kFadeLight},  {15, "fade 15", kFadeLight},     {4, "loading 0.0", kFadeLoading},
      {12, "loading 0.0", kFadeLoading}, {16, "loading 0.0", kFadeLoading}, {17, "loading 0.1", kFadeLoading},
      {18, "loading 0.2", kFadeLoading}, {19, "loading 1.0", kFadeLoading}, {23, "loading 5.0", kFadeLoading},
      {24, "loading 0.0", kFadeLoading}, {-1, "loading 0.0", kFadeLoading},
  };
  for (const Case& c : cases) {
    fade_kit::clear();
    ps1_w32(kFadeWorkAddr + 4, 0xFFFFFFFF);
    Fade_start_task(c.type);
    EXPECT_EQ(fade_kit::started(), c.started) << c.type;
    EXPECT_EQ(fade_work().mode, c.mode) << c.type;
    if (c.mode == kFadeLoading) {
      EXPECT_EQ(fade_work().step, 0) << c.type;
      EXPECT_EQ(ps1_r32(kFadeWorkAddr + 4), 0u) << "the counter word is cleared";
    }
    // Both buffers' rectangles and draw modes, with the blend of the mode.
    const u32 rate = c.mode == kFadeLight ? 1 : 2;
    for (u32 i = 0; i < 2; ++i) {
      const Ps1Address r = kFadeRects + 16 * i, m = kFadeDrawModes + 12 * i;
      EXPECT_EQ(ps1_r8(r + 3), 3);
      EXPECT_EQ(ps1_r8(r + 7), 0x62);
      EXPECT_EQ(ps1_r32(r + 8), 0u);
      EXPECT_EQ(ps1_r32(r + 12), 240u << 16 | 320u);
      EXPECT_EQ(ps1_r8(m + 3), 2);
      EXPECT_EQ(ps1_r32(m + 4), 0xE1000000u | GetTPage(2, rate, 0, 0)) << c.type;
    }
    EXPECT_EQ(thread_slot(kFadeSlot).state, kSlotOpened);
  }
  // A start while one runs is ignored, whatever its mode.
  fade_kit::clear();
  Fade_start_task(1);
  Fade_start_task(20);
  EXPECT_EQ(fade_kit::started(), "fade 1");
}

TEST_F(Fades, AZeroSpeedInTheTableIsAFatalErrorNamingTheMode) {
  ps1_w16(kFadeSpeeds + 2 * 2, 0);
  EXPECT_DEATH(Fade_start_task(6), "fade type 6 \\(mode 1\\) has the speed 0");
  // A loading screen has no speed.
  ps1_w16(kFadeSpeeds, 0);
  Fade_start_task(4);
  EXPECT_EQ(fade_kit::started(), "loading 0.0");
}

TEST_F(Fades, TheDarkCopiesOfBothStretchesFollowTheLightLevel) {
  kit_words(kPaletteStretches, {16u | 3u << 16, 0u | 20u << 16});
  const Ps1Address stretch[2] = {kPaletteBankAddr + 512 * 3 + 2 * 16, kPaletteBankAddr + 512 * 20};
  std::vector<u16> colours(256);
  for (u16& c : colours) c = static_cast<u16>(kit_rng()());
  colours[0] = 0x8000 | rgb555(31, 7, 9);
  for (u32 s = 0; s < 2; ++s)
    for (u32 i = 0; i < 128; ++i) ps1_w16(stretch[s] + 2 * i, colours[128 * s + i]);
  ps1_w16(stretch[0] + kDarkCopyOffset + 2 * 128, 0x1234);  // just past the stretch
  struct Case {
    i16 level;
    i32 by;
  } cases[] = {{255, 0}, {65, 0}, {64, 8}, {33, 8}, {32, 18}, {0, 18}, {-1, 0}, {-300, 0}};
  for (const Case& c : cases) {
    ps1_w16(kLightLevelAddr, static_cast<u16>(c.level));
    Fade_build_darkened_palettes();
    for (u32 s = 0; s < 2; ++s)
      for (u32 i = 0; i < 128; ++i) {
        const u16 from = colours[128 * s + i];
        u16 want = from & 0x8000;
        for (u32 shift : {0u, 5u, 10u}) want |= static_cast<u16>(std::max<i32>(0, (from >> shift & 31) - c.by) << shift);
        ASSERT_EQ(ps1_r16(stretch[s] + kDarkCopyOffset + 2 * i), want) << c.level << " " << s << " " << i;
        ASSERT_EQ(ps1_r16(stretch[s] + 2 * i), from);
      }
    if (c.by == 18) EXPECT_EQ(ps1_r16(stretch[0] + kDarkCopyOffset), 0x8000 | rgb555(13, 0, 0)) << "mask bit kept";
  }
  EXPECT_EQ(ps1_r16(stretch[0] + kDarkCopyOffset + 2 * 128), 0x1234);
}

TEST_F(Fades, AFadeStepMovesTheLightLevelWithinItsRangeAndRebuildsTheCopies) {
  kit_words(kPaletteStretches, {0, 0});
  ps1_w16(kPaletteBankAddr, rgb555(20, 20, 20));
  const i16 steps[] = {20, -100, -20, 0x7FFF};
  for (u32 i = 0; i < 4; ++i) ps1_w16(kFadeStepTable + 2 * i, static_cast<u16>(steps[i]));
  struct Case {
    i16 level;
    i32 step;
    i16 want;
    u16 copy;
  } cases[] = {{250, 0, 255, rgb555(20, 20, 20)},
               {40, 1, 0, rgb555(2, 2, 2)},
               {80, 2, 60, rgb555(12, 12, 12)},
               {200, 3, 0, rgb555(2, 2, 2)}};  // the 16-bit sum wraps negative
  for (const Case& c : cases) {
    ps1_w16(kLightLevelAddr, static_cast<u16>(c.level));
    Scene_add_fade_step(c.step);
    EXPECT_EQ(static_cast<i16>(ps1_r16(kLightLevelAddr)), c.want) << c.level << " + step " << c.step;
    EXPECT_EQ(ps1_r16(kPaletteBankAddr + kDarkCopyOffset), c.copy) << c.level << " + step " << c.step;
  }
  // A step number past the 30 steps reads the halfword there; the sum is
  // still held in 0..255.
  ps1_w16(kFadeStepTable + 2 * 30, 0x4000);
  ps1_w16(kLightLevelAddr, 100);
  Scene_add_fade_step(30);
  EXPECT_EQ(ps1_r16(kLightLevelAddr), 255);
  ps1_w16(kFadeStepTable - 2, 0xFF00);
  Scene_add_fade_step(-1);
  EXPECT_EQ(ps1_r16(kLightLevelAddr), 0);
}

TEST_F(Fades, TheCurtainLeavesAnOpeningOfTwiceItsCounterAroundTheMiddle) {
  kit_soft_gpu();
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) vram[y * 1024 + x] = rgb555(9, 9, 9);
  ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
  ClearOTagR(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + 0x70)), 8);
  ps1_w32(kScratchPrimArea, 0x80120000);
  game_block().curtain = 40;
  Screen_curtain_draw();
  EXPECT_EQ(ps1_r32(kScratchPrimArea), 0x80120000u + 80);
  EXPECT_EQ(ps1_r32(kDisplayBuffersAddr + kDisplayBufferOtEntry1) & 0xFFFFFF, 0x120028u);
  const u32 env[] = {0xE3000000, 0xE4000000 | 511u << 10 | 1023u, 0xE5000000};
  gpu_soft_gp0(env, 3);
  DrawOTag(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + kDisplayBufferOtHead)));
  for (u32 x : {0u, 160u, 319u}) {
    EXPECT_EQ(kit_vram_at(x, 0), 0u) << x;
    EXPECT_EQ(kit_vram_at(x, 79), 0u) << x;
    EXPECT_EQ(kit_vram_at(x, 80), rgb555(9, 9, 9)) << x;
    EXPECT_EQ(kit_vram_at(x, 158), rgb555(9, 9, 9)) << x;
    EXPECT_EQ(kit_vram_at(x, 159), 0u) << x;
    EXPECT_EQ(kit_vram_at(x, 239), 0u) << x;
  }
  EXPECT_EQ(kit_vram_at(320, 100), 0u) << "nothing drawn past the width";
}

// Screen effects: routines of the test's own in the routine table.
constexpr Ps1Address kFxRow0 = 0x80031000, kFxRow1 = 0x80031010;
KitCallLog g_fx;
void fx0(Ps1Address slot) { g_fx.add("fx0@" + std::to_string((slot - kScreenFxSlotsAddr) / 12)); }
void fx1(Ps1Address slot) { g_fx.add("fx1@" + std::to_string((slot - kScreenFxSlotsAddr) / 12)); }

class ScreenFx : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_fx = {};
    rows_.add(kFxRow0, fx0, "fx0");
    rows_.add(kFxRow1, fx1, "fx1");
    rows_.install();
    kit_words(kScreenFxRoutineTable, {kFxRow0, kFxRow1});
    kit_words(kScreenFxTable + 8 * 3, {0x0007'0101, 0xABCD0123});  // routine 1 (high byte unused), parameter 7
    kit_words(kScreenFxTable + 8 * 4, {0x0000'0000, 0});
    kit_words(kScreenFxTable + 8 * 5, {0x0000'0002, 0});          // routine 2: the table has none
    actor_ = kit_place(kPool20, 3, 1);
  }
  u8 enable() const { return ps1_r8(actor_ + 6); }
  const ScreenFxSlot& slot(u32 n) const { return ps1_rec<ScreenFxSlot>(screen_fx_slot_addr(n)); }
  KitRows rows_;
  Ps1Address actor_ = 0;
};

TEST_F(ScreenFx, AStartFreezesTheWorldUnlessItsArgumentIsNegativeAndAStopThawsIt) {
  Screen_fx_start(1, 0x00050003);
  EXPECT_EQ(slot(1).active, 1);
  EXPECT_EQ(slot(1).caller_byte, 5);
  EXPECT_EQ(slot(1).routine, 1);
  EXPECT_EQ(slot(1).parameter, 7);
  EXPECT_EQ(slot(1).word, 0xABCD0123u);
  EXPECT_EQ(slot(1).freeze, 1);
  EXPECT_EQ(enable(), 2) << "the step bit is toggled off";
  Screen_fx_start(2, static_cast<i32>(0x80000004));
  EXPECT_EQ(slot(2).freeze, 0);
  EXPECT_EQ(enable(), 2);
  // Each frame the active slots run in order, unless a loading screen paused them.
  Screen_fx_step();
  EXPECT_EQ(g_fx.joined(), "fx1@1 fx0@2");
  ps1_w32(kPauseWord, 1);
  Screen_fx_step();
  EXPECT_EQ(g_fx.joined(), "fx1@1 fx0@2");
  ps1_w32(kPauseWord, 0);
  // Stopping the effect that did not freeze leaves the world frozen; the other thaws it.
  Screen_fx_stop(2);
  EXPECT_EQ(slot(2).active, 0);
  EXPECT_EQ(enable(), 2);
  Screen_fx_stop(1);
  EXPECT_EQ(slot(1).active, 0);
  EXPECT_EQ(enable(), 3);
  Screen_fx_step();
  EXPECT_EQ(g_fx.joined(), "fx1@1 fx0@2");
  // Stopping all thaws even when nothing had frozen, and empties the slots.
  ps1_w8(actor_ + 6, 0);
  Screen_fx_start(0, static_cast<i32>(0x80000003));
  Screen_fx_stop(-1);
  EXPECT_EQ(enable(), 1);
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(slot(i).active, 0);
  EXPECT_EQ(ps1_r32(screen_fx_slot_addr(0) + 8), 0u);
}

TEST_F(ScreenFx, ASlotOutsideTheFourOrAnEffectWithoutARoutineIsAFatalError) {
  EXPECT_DEATH(Screen_fx_start(4, 3), "Screen_fx_start: screen-effect slot 4 is not one of the 4 slots");
  EXPECT_DEATH(Screen_fx_stop(7), "Screen_fx_stop: screen-effect slot 7 is not one of the 4 slots");
  // The routine is looked up when the slot first runs, not at the start.
  Screen_fx_start(0, 5);
  EXPECT_EQ(slot(0).active, 1);
  EXPECT_EQ(slot(0).routine, 2);
  EXPECT_DEATH(Screen_fx_step(), "screen-effect routine table: entry 2 of the table at 0x8008DD64 is 0");
  EXPECT_EQ(stage_change_request().mode, 0);
}

// The frame loop runs the screen effects once a pass, after the message windows.
std::vector<std::string> g_fx_by_pass;
void note_fx(PcPassInfo info) {
  if (info.pass < 2) return;
  g_fx_by_pass.push_back(g_fx.joined());
  g_fx = {};
}

class ScreenFxLoop : public FrameLoopTest {
 protected:
  void SetUp() override {
    FrameLoopTest::SetUp();
    g_fx = {};
    g_fx_by_pass.clear();
    kit_words(kScreenFxRoutineTable, {kFxRow0});
  }
  void add_rows(KitRows& rows) override { rows.add(kFxRow0, fx0, "fx0"); }
};

TEST_F(ScreenFxLoop, TheFrameLoopRunsTheActiveEffectsEveryPassButNotWhilePaused) {
  run(5, [](u32 pass) {
    if (pass == 1) Screen_fx_start(3, static_cast<i32>(0x80000000));
    if (pass == 3) ps1_w32(kPauseWord, 1);
    if (pass == 4) ps1_w32(kPauseWord, 0);
  }, note_fx);
  ASSERT_EQ(g_fx_by_pass.size(), 5u);
  EXPECT_EQ(g_fx_by_pass[0], "fx0@3");
  EXPECT_EQ(g_fx_by_pass[1], "fx0@3");
  EXPECT_EQ(g_fx_by_pass[2], "");
  EXPECT_EQ(g_fx_by_pass[3], "fx0@3");
}

}  // namespace
