// The real frame loop, run for a few passes over RAM laid out as the boot
// executable lays it, with recording routines in the boot task's table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/card/card.h"
#include "console/gpu/gpu.h"
#include "console/kernel/clock.h"
#include "console/kernel/kernel.h"
#include "console/sound/sndlib.h"
#include "console/pad/pad.h"
#include "game/actors/actors.h"
#include "game/render/render.h"
#include "game/core/core.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/pack_builder.h"
#include "tests/game/kit/text_kit.h"

namespace {

constexpr Ps1Address kHandlerRow = 0x80030000;
constexpr Ps1Address kPrimAreas = 0x80120000;  // one 0x4000-byte area per table entry

using Handler = void (*)(u32 pass);
Handler g_handler;
u32 g_pass;  // passes of the boot task so far

constexpr Ps1Address kScreenFxRow = 0x80030010;
void screen_fx_routine(Ps1Address) { stand_in_log().add("screen_fx"); }

void boot_handler(Ps1Address) {
  ++g_pass;
  stand_in_log().add("boot");
  if (g_handler) g_handler(g_pass);
}

// On a written disc: the disc loader's set-up needs a drive with a disc in it.
class FrameLoop : public disc_game::DiscGame {
 protected:
  void SetUp() override {
    DiscGame::SetUp();
    kit_sine_table();
    stand_ins_reset();
    // The sound driver's set-up and its frame step (the mixer's main volume).
    stand_in_sound_calls({SND_SsInit, SND_SsSetMVol});
    g_handler = nullptr;
    g_pass = 0;
    rows_.add(kHandlerRow, boot_handler, "boot_handler");
    rows_.add(kScreenFxRow, screen_fx_routine, "screen_fx_routine");
    rows_.install();
    kit_words(kBootHandlerTable, {kHandlerRow});
    for (u32 i = 0; i < 4; ++i) kit_words(kPrimAreaTable + 4 * i, {kPrimAreas + 0x4000 * i});
  }
  KitRows rows_;
};

std::vector<u32> g_seen;

TEST_F(FrameLoop, StartsOnceThenRunsEveryPassInItsOrder) {
  make_disc({"--sectors", "200"});
  // An active screen effect shows where the pass runs the screen effects.
  kit_words(kScreenFxRoutineTable, {kScreenFxRow});
  ps1_w8(screen_fx_slot_addr(0), 1);
  kit_run_passes(Game_run_frame_loop, 2);
  EXPECT_EQ(stand_in_log().joined(),
            "SsInit "
            "boot SsSetMVol screen_fx "
            "boot SsSetMVol screen_fx");
  // The crash handler's event is open (the trap word is 0); the debug text
  // queue was emptied at set-up and after each pass's drawing.
  EXPECT_EQ(ps1_r32(kCrashEventHandle), PC_EVENT_HANDLE_BASE);
  // The card set-up opened and enabled its eight events after it.
  for (u32 i = 0; i < kCardEventCount; ++i) EXPECT_EQ(ps1_r32(kCardEventsAddr + 4 * i), PC_EVENT_HANDLE_BASE + 1 + i);
  EXPECT_EQ(pc_card_model()->init_count, 1u);
  EXPECT_EQ(ps1_r32(kDebugTextWritePtr), kDebugTextQueueAddr);
  EXPECT_EQ(ps1_r8(kScratchVblankQuota), 2);
  EXPECT_EQ(ps1_r8(kDisplayHold), 1);
  EXPECT_EQ(frame_counter(), 2);
  EXPECT_EQ(ps1_r16(kPad1 + 0x34), 0x4001);
  EXPECT_EQ(ps1_r16(kPad2 + 0x34), 0x4001);
  EXPECT_EQ(static_cast<i16>(ps1_r16(kCosTable)), 4096);
  EXPECT_EQ(static_cast<i16>(ps1_r16(kCosTable + 2 * 32)), -4096);
  EXPECT_EQ(static_cast<i16>(ps1_r16(kSinTable + 2 * 16)), 4096);
  // Two flips: back on buffer 0, whose tables were cleared for this pass.
  EXPECT_EQ(frame_buffer_index(), 0);
  EXPECT_EQ(frame_current_buffer(), kDisplayBuffersAddr);
  EXPECT_EQ(ps1_r32(kScratchMainOt), kMainOts);
  EXPECT_EQ(ps1_r32(kMainOts), 0x00FFFFFFu);
  EXPECT_EQ(ps1_r32(kMainOts + 4 * 4095), (kMainOts + 4 * 4094) & 0xFFFFFF);
  EXPECT_EQ(ps1_r32(kSideOtA + 4 * 511), (kSideOtA + 4 * 510) & 0xFFFFFF);
  // The text windows ran in both passes: the font's draw mode is the pass's one primitive.
  EXPECT_EQ(ps1_r32(kScratchPrimArea), kPrimAreas + 12);
  EXPECT_EQ(ps1_r32(kTextFrameCounter), 2u);
  // Buffer 0 draws at the top and shows the bottom half; buffer 1 the other way.
  for (u32 i = 0; i < 2; ++i) {
    const DisplayBuffer& b = ps1_rec<DisplayBuffer>(kDisplayBuffersAddr + 144 * i);
    EXPECT_EQ(b.draw.clip.y, i == 0 ? 0 : 256) << i;
    EXPECT_EQ(b.disp.disp.y, i == 0 ? 256 : 0) << i;
    EXPECT_EQ(b.disp.disp.w, 320);
    EXPECT_EQ(b.draw.clip.h, 240);
    EXPECT_EQ(b.draw.clear_bg, 1);
    EXPECT_EQ(b.draw.dither, 0);
    EXPECT_EQ(b.draw.draw_to_display, 0);
  }
}

// What each call of a pass leaves where the test sees it, logged in the order
// it happens: the pass's top; the previous picture shown (the display area,
// then the ordering table's primitives: the text's draw mode and what the
// effects and the fade put there); the pads; the task slots; the sound
// driver's main volume; the text windows (a parse handler); the screen
// effects; the live palette bank's two uploads.
constexpr Ps1Address kTextRow = 0x80030020;
i32 text_handler(Ps1Address) {
  stand_in_log().add("text");
  return 0;
}
void order_tap(u32 kind, const u32* words, u32, void*) {
  if (kind == PC_GPU_TAP_GP1 && (words[0] >> 24) == 0x05) stand_in_log().add("display");
  if (kind == PC_GPU_TAP_OT_PRIM) stand_in_log().add("ot_prim");
  if (kind == PC_GPU_TAP_UPLOAD) stand_in_log().add("upload");
}
void order_pass(PcPassInfo info) { stand_in_log().add("pass" + std::to_string(info.pass)); }
void order_pads() { stand_in_log().add("pads"); }

TEST_F(FrameLoop, EveryCallOfAPassInItsOrder) {
  make_disc({"--sectors", "200"});
  kit_soft_gpu();
  gpu_soft_set_tap(order_tap, nullptr);
  const PcHookFn pads_before = pc_hooks_set_pads_update(order_pads);
  rows_.add(kTextRow, text_handler, "text_handler");
  rows_.install();
  kit_text_tables();
  kit_words(kTextParseTable + 4 * 0xB1, {kTextRow});
  kit_words(kScreenFxRoutineTable, {kScreenFxRow});
  ps1_w8(screen_fx_slot_addr(0), 1);
  // The live palette bank's two rows of 256 colours, as the boot executable places them.
  for (Ps1Address rect : {kClutUploadRectLow, kClutUploadRectHigh})
    kit_words(rect, {rect == kClutUploadRectLow ? 480u << 16 : 481u << 16, 1u << 16 | 256u});
  g_handler = [](u32 pass) {
    if (pass != 1) return;
    ps1_w8(kDisplayHold, 0);  // the picture is shown from the next pass on
    kit_text({0xB1}, 0x80150000);
    func_8005382C(0, 0x80150000, 255);
  };
  kit_run_passes(Game_run_frame_loop, 2, order_pass);
  pc_hooks_set_pads_update(pads_before);
  gpu_soft_set_tap(nullptr, nullptr);
  EXPECT_EQ(stand_in_log().joined(),
            "SsInit "
            "pass1 pads boot SsSetMVol text screen_fx upload upload "
            "pass2 display ot_prim ot_prim ot_prim pads boot SsSetMVol text screen_fx upload upload "
            "pass3");
}

TEST_F(FrameLoop, EachPassWaitsForTheQuotaUnlessALongPassUsedItUp) {
  make_disc({"--sectors", "200"});
  g_seen.clear();
  g_handler = [](u32 pass) {
    g_seen.push_back(pc_clock_vblanks());
    g_seen.push_back(ps1_r32(kVblankCount));
    if (pass == 2)
      for (int i = 0; i < 3; ++i) pc_clock_advance(pc_clock_ticks_to_vblank());
    if (pass == 4) ps1_w8(kScratchVblankQuota, 4);  // the game-over curtain's quota
  };
  kit_run_passes(Game_run_frame_loop, 5);
  ASSERT_EQ(g_seen.size(), 10u);
  // Vertical blanks between the boot task's calls: the wait of 2, then 3 spent
  // in pass 2 and no wait, then 2, then the quota of 4 set in pass 4.
  EXPECT_EQ(g_seen[2] - g_seen[0], 2u);
  EXPECT_EQ(g_seen[4] - g_seen[2], 3u);
  EXPECT_EQ(g_seen[6] - g_seen[4], 2u);
  EXPECT_EQ(g_seen[8] - g_seen[6], 4u);
  for (u32 i = 1; i < 10; i += 2) EXPECT_EQ(g_seen[i], 0u) << "the count restarts at every pass";
  // The vertical-blank function returns the count it has just raised.
  ps1_w32(kVblankCount, 6);
  EXPECT_EQ(Frame_vsync_cb(), 7u);
  EXPECT_EQ(ps1_r32(kVblankCount), 7u);
}

// A tile of the test's own colour, drawn with its own drawing area and offset.
void link_tile(u32 x, u32 y, u16 colour555) {
  const Ps1Address p = ps1_r32(kScratchPrimArea);
  ps1_w32(kScratchPrimArea, p + 32);
  kit_words(p, {0x03000000, 0xE3000000, 0xE4000000 | 511u << 10 | 1023u, 0xE5000000});
  const u32 r = (colour555 & 31) << 3, g = (colour555 >> 5 & 31) << 3, b = (colour555 >> 10 & 31) << 3;
  kit_words(p + 16, {0x03000000, 0x60000000 | b << 16 | g << 8 | r, y << 16 | x, 8u << 16 | 8u});
  u32* head = static_cast<u32*>(ps1_to_host(frame_current_buffer() + kDisplayBufferOtHead));
  AddPrim(head, ps1_to_host(p + 16));
  AddPrim(head, ps1_to_host(p));
}

std::vector<std::string> g_display;
void note_display(PcPassInfo) {
  PcDisplayArea a;
  pc_display_area(&a);
  g_display.push_back(std::to_string(a.y));
}

TEST_F(FrameLoop, TheDisplayHoldKeepsTheEnvironmentsOffTheScreenButTablesAreDrawn) {
  make_disc({"--sectors", "200"});
  kit_soft_gpu();
  gpu_soft_gp1(0x05000000u | 100u << 10);  // the display starts elsewhere
  g_display.clear();
  g_seen.clear();
  g_handler = [](u32 pass) {
    if (pass == 1) link_tile(600, 300, 0x001F);
    if (pass == 2) g_seen.push_back(kit_vram_hash(600, 300, 8, 8));
    if (pass == 3) ps1_w8(kDisplayHold, 0);  // as the opening scene of stage 01 does
  };
  const u32 before = kit_vram_hash(600, 300, 8, 8);
  for (u32 y = 300; y < 308; ++y)
    for (u32 x = 600; x < 608; ++x) vram[y * 1024 + x] = 0x001F;
  const u32 red = kit_vram_hash(600, 300, 8, 8);
  for (u32 y = 300; y < 308; ++y)
    for (u32 x = 600; x < 616; ++x) vram[y * 1024 + x] = 0x7C00;
  ASSERT_NE(before, red);
  kit_run_passes(Game_run_frame_loop, 5, note_display);
  // The table of pass 1 was drawn in pass 2 while the hold was set.
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0], red) << std::hex << kit_vram_at(600, 300);
  EXPECT_EQ(kit_vram_at(608, 300), 0x7C00u);
  // Held through pass 3; then each pass shows the buffer the one before built.
  std::string shown;
  for (const std::string& y : g_display) shown += y + " ";
  EXPECT_EQ(shown, "100 100 100 100 0 256 ");
}

TEST_F(FrameLoop, PadsAreReadEveryPassAndAMissingPadGetsTheNoPadFields) {
  make_disc({"--sectors", "200"});
  g_handler = [](u32 pass) {
    if (pass == 1) {
      for (u32 off = 0x24; off <= 0x2B; ++off) ps1_w8(kPad2 + off, 0x5A);
      ps1_w32(kPad2 + 0x30, 0x12345678);
      pc_pad_set_mask(0x0008);
    }
    if (pass == 2) {
      stand_in_log().add("held=" + std::to_string(ps1_r16(kPad1 + 0x26)) +
                         " pressed=" + std::to_string(ps1_r16(kPad1 + 0x2A)) +
                         " type=" + std::to_string(ps1_r8(kPad1 + 0x24)));
      std::string pad2;
      for (u32 off = 0x24; off <= 0x2B; ++off) pad2 += std::to_string(ps1_r8(kPad2 + off)) + ",";
      stand_in_log().add("pad2=" + pad2 + std::to_string(ps1_r32(kPad2 + 0x30)));
    }
  };
  kit_run_passes(Game_run_frame_loop, 2);
  pc_pad_set_mask(0);
  const auto& calls = stand_in_log().calls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "held=8 pressed=8 type=4"), calls.end()) << stand_in_log().joined();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "pad2=255,0,0,0,0,0,0,0,0"), calls.end()) << stand_in_log().joined();
}

TEST_F(FrameLoop, TheFrameCounterWrapsAndThePrimitiveAreaFollowsModeAndBuffer) {
  make_disc({"--sectors", "200"});
  ps1_w16(kScratchFrameCounter, 65535);
  g_seen.clear();
  g_handler = [](u32 pass) {
    g_seen.push_back(ps1_r32(kScratchPrimArea));
    if (pass == 1) ps1_w32(kPrimAreaMode, 1);
  };
  kit_run_passes(Game_run_frame_loop, 3);
  EXPECT_EQ(frame_counter(), 2);
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0], kPrimAreas + 0x4000 * 1);  // mode 0, buffer 1
  EXPECT_EQ(g_seen[1], kPrimAreas + 0x4000 * 2);  // mode 1, buffer 0
  EXPECT_EQ(g_seen[2], kPrimAreas + 0x4000 * 3);  // mode 1, buffer 1
}

TEST_F(FrameLoop, ASetDebugTrapWordSkipsTheCrashHandlerAndEndsThePassInTheBreakTrap) {
  make_disc({"--sectors", "200"});
  ps1_w32(kDebugTrapWord, 1);
  EXPECT_DEATH(kit_run_passes(Game_run_frame_loop, 1), "break 1, 0");
  ps1_w32(kDebugTrapWord, 0);
  kit_words(kBootHandlerTable, {0});
  EXPECT_DEATH(kit_run_passes(Game_run_frame_loop, 1),
               "boot task handler table: entry 0 of the table at 0x80080894 is 0");
}

// The boot executable's own boot table: set-up, then the title task.
struct BootSeen {
  std::string log;
  u32 queue_type = 0, queue_pack = 0;
  std::vector<u8> data;
} g_boot_seen;
void note_boot(PcPassInfo) {
  // The top of the pass after the title task's first: the boot task is done.
  // The title task's first call is the HUD reset, which shows the HUD.
  if (!g_boot_seen.log.empty() || ps1_r32(kHudSlideState) != kSlideShown) return;
  g_boot_seen.log = stand_in_log().joined();
  g_boot_seen.queue_type = ps1_r32(kDiscQueueAddr);
  g_boot_seen.queue_pack = ps1_r32(kDiscQueueAddr + 4);
  g_boot_seen.data = disc_game::ram_bytes(0x80140000, 4);
}

TEST_F(FrameLoop, TheBootTaskSetsUpThenHandsSlotZeroToTheTitleTask) {
  kit_words(kBootHandlerTable,
            {game_fn_addr(Boot_init_task), game_fn_addr(Boot_start_title_task), game_fn_addr(Boot_idle_task_state)});
  // The boot data pack, entry 29 of the disc's file table.
  const std::vector<u8> boot_data = disc_game::pattern(3000, 29);
  // The text pack the text windows' reset waits for: the fixed message bank.
  const std::vector<u8> bank = disc_game::pattern(600, 30);
  make_disc({"--sectors", "200", "--file", file_arg("BOOT.PAK", kit::PackBuilder().raw(0x80140000, boot_data).end()),
             "--file", file_arg("TEXT.PAK", kit::PackBuilder().raw(kFixedBankAddr, bank).end()), "--file",
             file_arg("TITLE.PAK", kit::PackBuilder().end())});
  list(29, "BOOT.PAK");
  list(30, "TEXT.PAK");
  // The title's pack, empty here, and a title that stays in its first state.
  list(20, "TITLE.PAK");
  kit_words(kTitleStateTable, {game_fn_addr(Title_reset_task_state)});
  kit_words(kTitleStartWord, {7, 7, 7});
  kit_words(kCardScreenWorkAddr, {0x00010001, 0x03050201});  // a screen left open: the boot task closes it
  ps1_w8(kScratchByte74, 9);
  GameStateBlock& b = game_block();
  b.unk_10 = b.unk_14 = 5;
  b.unk_58 = 5;
  g_boot_seen = {};
  kit_run_passes(Game_run_frame_loop, 120, note_boot);
  const std::string pass = "SsSetMVol";
  // The text reset waits in the boot task's set-up until its pack is read.
  const std::string head = "SsInit " + pass + " ";
  const std::string tail = pass + " " + pass + " " + pass;
  ASSERT_GT(g_boot_seen.log.size(), head.size() + tail.size());
  EXPECT_EQ(g_boot_seen.log.substr(0, head.size()), head);
  EXPECT_EQ(g_boot_seen.log.substr(g_boot_seen.log.size() - tail.size()), tail);
  const std::string middle = g_boot_seen.log.substr(head.size(), g_boot_seen.log.size() - head.size() - tail.size());
  for (std::size_t at = 0; at < middle.size(); at += pass.size() + 1) EXPECT_EQ(middle.substr(at, pass.size()), pass);
  EXPECT_EQ(ps1_r8(kBootTaskRecord), 1);  // the title task replaced the boot task in state 1
  EXPECT_EQ(b.mode, 1);
  EXPECT_EQ(b.unk_10, 0u);
  EXPECT_EQ(b.unk_14, 0u);
  EXPECT_EQ(b.unk_58, 0);
  for (u16 h : b.unk_70) EXPECT_EQ(h, 0xFFFF);
  EXPECT_EQ(ps1_r8(kScratchByte74), 0);
  EXPECT_EQ(ps1_r16(kCardScreenWorkAddr), 0);
  EXPECT_EQ(ps1_r32(kCardScreenWorkAddr + 4), 0u);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(ps1_r32(kTitleStartWord + 4 * i), 0u);
  // The boot data pack: queued by the set-up, read through the disc queue while
  // the title task runs.
  EXPECT_EQ(g_boot_seen.queue_type, 6u);
  EXPECT_EQ(g_boot_seen.queue_pack, 29u);
  EXPECT_EQ(g_boot_seen.data, std::vector<u8>(4, 0));
  EXPECT_EQ(disc_game::ram_bytes(0x80140000, boot_data.size()), boot_data);
  EXPECT_EQ(disc_game::ram_bytes(kFixedBankAddr, bank.size()), bank);
  for (u32 n = 0; n < kMessageWindowCount; ++n) EXPECT_EQ(message_window(n).number, static_cast<i16>(n));
  EXPECT_FALSE(Cd_is_busy());
  // Two draw modes and two black full-screen rectangles for the fades.
  EXPECT_EQ(ps1_r32(kBootDrawMode0 + 4), 0xE1000000u | GetTPage(2, 2, 0, 0));
  EXPECT_EQ(ps1_r32(kBootDrawMode1 + 4), 0xE1000000u | GetTPage(2, 2, 0, 0));
  for (Ps1Address r : {kBootRect0, kBootRect1}) {
    EXPECT_EQ(ps1_r8(r + 3), 3);
    EXPECT_EQ(ps1_r32(r + 4), 0x62000000u);
    EXPECT_EQ(ps1_r32(r + 8), 0u);
    EXPECT_EQ(ps1_r32(r + 12), 240u << 16 | 320u);
  }
}

TEST(HostArguments, EachNumberTakesOneEightByteSlot) {
  const i64 slots[3] = {-5, 0x7FFFFFFF, static_cast<i64>(0x1234567880000000)};
  const u8* cursor = reinterpret_cast<const u8*>(slots);
  EXPECT_EQ(pc_va_s32(&cursor), -5);
  EXPECT_EQ(pc_va_s32(&cursor), 0x7FFFFFFF);
  EXPECT_EQ(pc_va_s32(&cursor), INT32_MIN);  // the low half of the slot
  EXPECT_EQ(cursor, reinterpret_cast<const u8*>(slots) + 24);
}

}  // namespace
