// Emulated time: charges, vertical blanks and their fixed order, the latch,
// the SDK waits, the hook points and the determinism of a scripted run.
#include "console/kernel/clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/cd/cd_drive.h"
#include "console/gte/gte.h"
#include "console/kernel/hooks.h"
#include "console/pad/pad.h"
#include "console/sound/sound_clock.h"

namespace {

std::vector<std::string> g_log;
void note(const std::string& s) { g_log.push_back(s); }

void reset_all() {
  g_log.clear();
  pc_clock_set_vblank_observer(nullptr);
  pc_hooks_set_pass_observer(nullptr);
  pc_hooks_set_input_observer(nullptr);
  pc_hooks_set_checkpoint(nullptr);
  pc_hooks_set_pads_update(nullptr);
  pc_hooks_set_frame_limit(0, nullptr);
  pc_cpu_time_enable(1);
  pc_cpu_setup_charge_enable(1);
  pc_sound_set_sink(nullptr);
  pc_sound_set_tick_observer(nullptr);
  pc_sound_reset();
  pc_pad_reset();
  pc_clock_reset();
}

class Clock : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
  void TearDown() override { reset_all(); }
};

TEST_F(Clock, ChargesCarryTenthsOfACycleIntoTicks) {
  const u64 t0 = pc_clock_now();
  pc_cpu_time_charge(37000);
  pc_cpu_time_charge(631);
  EXPECT_EQ(pc_clock_now(), t0) << "37,631 units are less than a tick";
  pc_cpu_time_charge(1);
  EXPECT_EQ(pc_clock_now(), t0 + 1);
  pc_cpu_time_charge(37631);
  EXPECT_EQ(pc_clock_now(), t0 + 1) << "the tick left no remainder";
  pc_cpu_time_charge_n(0, 100000);
  EXPECT_EQ(pc_clock_now(), t0 + 1);
  pc_cpu_time_charge_n(3, 37632);
  EXPECT_EQ(pc_clock_now(), t0 + 4);
  pc_cpu_time_charge(4000000000u);  // far above one tick, on top of the 37,631 left
  EXPECT_EQ(pc_clock_now(), t0 + 4 + (37631ull + 4000000000ull) / 37632);
}

u64 g_handler_exit;
void charging_game() {
  pc_cpu_time_charge(2 * 37632);
  g_handler_exit = pc_clock_now();
}

// Ticks come out of the remainder one at a time, so a handler's own charge
// uses up the ticks its caller still had pending.
TEST_F(Clock, ChargeAcrossABlankWhoseHandlerChargesToo) {
  pc_clock_advance(pc_clock_ticks_to_vblank() - 1);
  const u64 blank = pc_clock_now() + 1;
  VSyncCallback(charging_game);
  pc_cpu_time_charge(3 * 37632);
  EXPECT_EQ(g_handler_exit, blank + 4) << "the handler's two ticks and the two its caller still had pending";
  EXPECT_EQ(pc_clock_now(), blank + 4);
  VSyncCallback(nullptr);
}

TEST_F(Clock, ChargingOffMovesNothingAndEnablingClearsTheRemainder) {
  const u64 t0 = pc_clock_now();
  pc_cpu_time_charge(37000);
  pc_cpu_time_enable(0);
  EXPECT_EQ(pc_cpu_time_enabled(), 0u);
  pc_cpu_time_charge(100000);
  EXPECT_EQ(pc_clock_now(), t0);
  pc_cpu_time_enable(1);
  pc_cpu_time_charge(37631);
  EXPECT_EQ(pc_clock_now(), t0) << "the 37,000 units were dropped";
}

TEST_F(Clock, SetupChargePointsObeyTheirSwitch) {
  struct Case {
    void (*point)();
    u32 units;
  };
  const Case cases[] = {
      {pc_hook_cpu_idx_record, 210}, {pc_hook_cpu_idx_hed_step, 372}, {pc_hook_cpu_light_item, 1100},
      {pc_hook_cpu_light_prim, 5150}, {pc_hook_cpu_light_skip, 240},   {[] { pc_hook_cpu_mask_halfword(1); }, 325},
      {[] { pc_hook_cpu_mask_halfword(0); }, 126}, {pc_hook_cpu_clear_word, 70}, {pc_hook_cpu_copy_byte, 179},
      {pc_hook_cpu_sector_copy, 37250}, {pc_hook_cpu_vab_body, 66380},
  };
  for (const Case& c : cases) {
    // Calls until the clock moves measure the point's charge exactly.
    pc_cpu_time_enable(1);
    const u64 t0 = pc_clock_now();
    u32 calls = 0;
    while (pc_clock_now() == t0) {
      c.point();
      ++calls;
    }
    EXPECT_EQ(calls, (37632 + c.units - 1) / c.units) << c.units;
  }
  pc_cpu_setup_charge_enable(0);
  pc_cpu_time_enable(1);
  const u64 t0 = pc_clock_now();
  for (int i = 0; i < 1000; ++i) {
    pc_hook_cpu_light_prim();
    pc_hook_cpu_idx_record();
    pc_hook_cpu_mask_halfword(1);
  }
  EXPECT_EQ(pc_clock_now(), t0);
  pc_hook_cpu_sector_copy();
  pc_hook_cpu_sector_copy();
  EXPECT_EQ(pc_clock_now(), t0 + 1) << "game-work charges do not depend on the set-up switch";
}

TEST_F(Clock, ThreadChargeCountsTransformsSinceTheLastCall) {
  pc_hook_cpu_threads();  // settle the transform count
  pc_cpu_time_enable(1);
  const u64 t0 = pc_clock_now();
  for (int i = 0; i < 10; ++i) pc_gte_cmd(pc_gte_word(0x30, 1));  // RTPT
  pc_gte_cmd(pc_gte_word(0x01, 1));  // RTPS: a single vertex does not count
  // 26,342 + 10 x 6,840 = 94,742 units: 2 ticks and 19,478 left
  pc_hook_cpu_threads();
  EXPECT_EQ(pc_clock_now(), t0 + 2);
  pc_cpu_time_charge(37632 - 19478 - 1);
  EXPECT_EQ(pc_clock_now(), t0 + 2);
  pc_cpu_time_charge(1);
  EXPECT_EQ(pc_clock_now(), t0 + 3);
  pc_cpu_time_enable(1);
  pc_hook_cpu_threads();  // no transforms since: 26,342 only
  EXPECT_EQ(pc_clock_now(), t0 + 3);
}

TEST_F(Clock, VsyncPollChargesOrTicksAndReportsLines) {
  const u64 t0 = pc_clock_now();
  int polls = 0;
  while (pc_clock_now() == t0) {
    VSync(1);
    ++polls;
  }
  EXPECT_EQ(polls, 58);  // 650 units a poll
  pc_cpu_time_enable(0);
  const u64 t1 = pc_clock_now();
  const int lines = VSync(1);
  EXPECT_EQ(pc_clock_now(), t1 + 1) << "with charging off a poll still moves time";
  EXPECT_EQ(static_cast<u32>(lines), static_cast<u32>((t1 + 1) * 263 / 150));
}

TEST_F(Clock, VsyncWaitsCountBlanksSinceThePreviousWait) {
  VSync(0);
  EXPECT_EQ(pc_clock_ticks_to_vblank(), 150u) << "a wait ends on the vertical blank";
  const u32 n0 = pc_clock_vblanks();
  const int lines = VSync(0);
  EXPECT_EQ(pc_clock_vblanks(), n0 + 1);
  EXPECT_EQ(lines, 263);
  pc_clock_advance(300);  // two blanks pass on their own
  const u64 t = pc_clock_now();
  EXPECT_EQ(VSync(2), 526) << "two blanks were already counted";
  EXPECT_EQ(pc_clock_now(), t);
  VSync(2);
  EXPECT_EQ(pc_clock_vblanks(), n0 + 5) << "the reference moved to the previous wait";
  ResetCallback();
  pc_clock_advance(150);
  VSync(3);
  EXPECT_EQ(pc_clock_vblanks(), n0 + 8) << "ResetCallback set the reference";
}

void log_render(void*, u32 frames) { note("render " + std::to_string(frames)); }
void log_seq(void*) { note("seq"); }
void log_observer(u32 n) { note("observer " + std::to_string(n)); }
void log_game() { note("game"); }
PadMask log_source() {
  note("pads");
  return PAD_START;
}

TEST_F(Clock, VerticalBlankWorkRunsInItsFixedOrder) {
  VSync(0);
  const PcSoundSink sink{nullptr, log_render, nullptr, log_seq};
  pc_sound_set_sink(&sink);
  u8 pad1[8], pad2[8];
  pc_pad_init(pad1, 8, pad2, 8);
  pc_pad_start();
  pc_pad_set_source(log_source);
  pc_clock_set_vblank_observer(log_observer);
  VSyncCallback(log_game);
  g_log.clear();
  const u32 n = pc_clock_vblanks() + 1;
  pc_clock_advance(150);  // the blank falls on the target tick
  const std::vector<std::string> want = {"render 735", "pads", "observer " + std::to_string(n), "game", "seq"};
  EXPECT_EQ(g_log, want);
  EXPECT_EQ(pad1[2], 0xF7);
}

int g_game_depth, g_game_max_depth, g_game_calls;
void nesting_game() {
  ++g_game_calls;
  ++g_game_depth;
  if (g_game_depth > g_game_max_depth) g_game_max_depth = g_game_depth;
  note("game in");
  if (g_game_calls == 1) pc_clock_advance(pc_clock_ticks_to_vblank());  // waits for a blank inside its own handling
  note("game out");
  --g_game_depth;
}

TEST_F(Clock, BlankInsideItsOwnHandlingIsLatchedNotNested) {
  VSync(0);
  const PcSoundSink sink{nullptr, nullptr, nullptr, log_seq};
  pc_sound_set_sink(&sink);
  u8 pad1[4];
  pc_pad_init(pad1, 4, nullptr, 0);
  pc_pad_start();
  pc_pad_set_source(log_source);
  pc_clock_set_vblank_observer(log_observer);
  g_game_depth = g_game_max_depth = g_game_calls = 0;
  VSyncCallback(nesting_game);
  g_log.clear();
  const u32 n = pc_clock_vblanks();
  const u64 ticks0 = pc_sound_seq_ticks();
  pc_clock_advance(150);
  const std::vector<std::string> want = {
      "pads", "observer " + std::to_string(n + 1), "game in",
      "pads", "observer " + std::to_string(n + 2), "game out",  // counted inside, handler held back
      "seq",  "game in", "game out", "seq"};
  EXPECT_EQ(g_log, want);
  EXPECT_EQ(g_game_max_depth, 1);
  EXPECT_EQ(pc_sound_seq_ticks(), ticks0 + 2);
}

TEST_F(Clock, StoppedHandlingRendersSoundButCountsNoBlank) {
  VSync(0);
  const PcSoundSink sink{nullptr, log_render, nullptr, log_seq};
  pc_sound_set_sink(&sink);
  pc_clock_set_vblank_observer(log_observer);
  EXPECT_EQ(StopCallback(), 1);
  g_log.clear();
  const u32 n = pc_clock_vblanks();
  pc_clock_advance(300);
  EXPECT_EQ(pc_clock_vblanks(), n);
  const std::vector<std::string> want = {"render 735", "render 735"};
  EXPECT_EQ(g_log, want);
  EXPECT_DEATH(VSync(0), "ps1: VSync: the callbacks are stopped \\(StopCallback\\) and no vblank will come");
  EXPECT_DEATH(VSync(2), "ResetCallback first");
  ResetCallback();
  pc_clock_advance(150);
  EXPECT_EQ(pc_clock_vblanks(), n + 1);
}

void rewait(u32) { pc_clock_advance(150); }

TEST_F(Clock, DeathOnBadModesAndEndlessNesting) {
  EXPECT_DEATH(VSync(-1), "ps1: VSync\\(-1\\): only 0, 1 and n >= 2 are implemented");
  EXPECT_DEATH(SetVideoMode(1), "ps1: SetVideoMode\\(1\\): only 0 \\(NTSC\\) is implemented");
  EXPECT_EQ(SetVideoMode(0), 0);
  EXPECT_DEATH(
      {
        pc_clock_set_vblank_observer(rewait);
        pc_clock_advance(150);
      },
      "ps1: clock: time moved from 17 calls nested in one another");
  EXPECT_DEATH(pc_hook_break_trap(7, 0), "ps1: break 7, 0: the game's break trap");
}

TEST_F(Clock, ResetPutsTheNextBlankOnTheNextMultipleAndHooksTheDrive) {
  pc_clock_advance(7);
  pc_clock_reset();
  EXPECT_EQ(pc_clock_vblanks(), 0u);
  EXPECT_EQ((pc_clock_now() + pc_clock_ticks_to_vblank()) % 150, 0u);
  EXPECT_GT(pc_clock_ticks_to_vblank(), 0u);
  EXPECT_EQ(pc_cd_set_time_hook(nullptr), &pc_clock_advance);
  pc_clock_reset();
  pc_clock_release();
  EXPECT_EQ(pc_cd_set_time_hook(nullptr), nullptr);
}

void log_input(PcPassInfo i) {
  note("input " + std::to_string(i.pass) + "/" + std::to_string(i.checkpoints) + "/" +
       std::to_string(i.since_checkpoint));
}
void log_pass(PcPassInfo i) { note("pass " + std::to_string(i.pass)); }
void log_limit() { note("limit"); }
void log_checkpoint() { note("checkpoint"); }

TEST_F(Clock, PassHooksReportInOrderAndStopAfterTheLimit) {
  pc_hooks_set_frame_limit(3, log_limit);
  pc_hooks_set_input_observer(log_input);
  pc_hooks_set_pass_observer(log_pass);
  pc_hooks_set_checkpoint(log_checkpoint);
  EXPECT_EQ(pc_hooks_frames_completed(), 0u);
  pc_hook_frame();
  pc_hook_frame();
  pc_hook_checkpoint();
  pc_hook_frame();
  pc_hook_frame();
  const std::vector<std::string> want = {"input 1/0/0", "pass 1",      "input 2/0/0", "pass 2", "checkpoint",
                                         "input 3/1/1", "pass 3",      "input 4/1/2", "pass 4", "limit"};
  EXPECT_EQ(g_log, want);
  EXPECT_EQ(pc_hooks_frames_completed(), 3u);
  pc_hooks_set_frame_limit(0, nullptr);
  EXPECT_EQ(pc_hooks_frames_completed(), 0u);
}

TEST_F(Clock, IdleAndPadsUpdateHooks) {
  VSync(0);
  const u64 t = pc_clock_now();
  pc_hook_idle(0);
  EXPECT_EQ(pc_clock_now(), t);
  pc_hook_idle(1);
  EXPECT_EQ(pc_clock_now(), t + 150);
  pc_hook_pads_update();  // nothing installed
  EXPECT_EQ(pc_hooks_set_pads_update(log_checkpoint), nullptr);
  pc_hook_pads_update();
  EXPECT_EQ(g_log, std::vector<std::string>{"checkpoint"});
}

TEST(Hooks, ParseFrames) {
  struct Case {
    const char* text;
    int result;
    u32 value;
  };
  const Case cases[] = {{"1", 0, 1},          {"2147483647", 0, 2147483647u}, {"007", 0, 7},
                        {"0", -1, 99},        {"", -1, 99},                   {"+5", -1, 99},
                        {"-5", -1, 99},       {"5 ", -1, 99},                 {" 5", -1, 99},
                        {"2147483648", -1, 99}, {"99999999999999999999", -1, 99}, {"1x", -1, 99}};
  for (const Case& c : cases) {
    u32 v = 99;
    EXPECT_EQ(pc_hooks_parse_frames(c.text, &v), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  u32 v = 99;
  EXPECT_EQ(pc_hooks_parse_frames(nullptr, &v), -1);
}

}  // namespace
