/*
 * Sets up the console's services, then runs the endless pass that paces and draws the game. A pass
 * waits for enough vertical blanks, sends off the picture built in the pass before, reads the
 * pads, switches to the other display buffer and empties its ordering tables. Only then do the
 * task slots and the per-frame services run, filling those tables for the next pass. The
 * vertical-blank callback and the pass share the blank count: one raises it, the other clears it.
 * Set-up has to finish before the first task slot is opened.
 */
#include "game/core/frame_loop.h"

#include <cstring>

#include "console/gte/geom.h"
#include "console/kernel/hooks.h"
#include "console/pad/pad.h"
#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

DisplayBuffer& display_buffer(u32 index) { return ps1_rec<DisplayBuffer>(kDisplayBuffersAddr + sizeof(DisplayBuffer) * index); }

u32* host_words(Ps1Address a) { return static_cast<u32*>(ps1_to_host(a)); }

// The draw-environment bytes and screen row both set-up paths give a buffer.
void buffer_env_defaults(DisplayBuffer& b) {
  b.draw.dither = 0;
  b.draw.draw_to_display = 0;
  b.draw.clear_bg = 1;
  b.draw.clear_r = b.draw.clear_g = b.draw.clear_b = 0;
  b.disp.screen.y = 0;
}

void clear_small_ot(Ps1Address buffer) { ClearOTagR(host_words(buffer + offsetof(DisplayBuffer, ot)), 8); }


void frame_pass() {
  pc_hook_frame();
  // With a quota of 2, a pass starts no sooner than the second blank since the count was last
  // cleared. The idle hook runs at least once, even when the quota is already met.
  const u32 quota = ps1_r8(kScratchVblankQuota);
  do {
    pc_hook_idle(ps1_r32(kVblankCount) < quota);
  } while (ps1_r32(kVblankCount) < quota);
  ps1_w32(kVblankCount, 0);

  const u32 lines = static_cast<u32>(VSync(1));
  ps1_w32(kVsyncLinesA, lines);
  ps1_w32(kVsyncLinesB, lines);
  ps1_w32(kDrawSyncResult, static_cast<u32>(DrawSync(1)));
  // The DrawSync(1) above only polls; this one waits, so that ResetGraph(1) finds no drawing left
  // to cancel.
  DrawSync(0);
  ResetGraph(1);

  // The picture built in the previous pass.
  Ps1Address buf = frame_current_buffer();
  // The hold skips both environments, but the ordering table is still drawn unless its own skip
  // word is set.
  if (ps1_r8(kDisplayHold) == 0) {
    DisplayBuffer& b = ps1_rec<DisplayBuffer>(buf);
    PutDispEnv(&b.disp);
    PutDrawEnv(&b.draw);
  }
  Cd_flush_marked_image_pages();
  if (ps1_r32(kSkipDrawWord) == 0) DrawOTag(host_words(buf + kDisplayBufferOtHead));

  pc_hook_pads_update();
  frame_read_pad(kPad1);
  frame_read_pad(kPad2);

  // Flips 0 to 1 and back. Everything below must use the new index, since the old buffer's
  // primitives may still be drawing.
  const u8 index = frame_buffer_index() ^ 1;
  ps1_w8(kScratchBufferIndex, index);
  buf = kDisplayBuffersAddr + sizeof(DisplayBuffer) * index;
  ps1_w32(kCurrentDisplayBuffer, buf);
  const Ps1Address main_ot = kMainOts + 0x4000 * index;
  ps1_w32(kScratchMainOt, main_ot);
  clear_small_ot(buf);
  ClearOTagR(host_words(main_ot), kMainOtEntries);
  ClearOTagR(host_words(kSideOtA + 0x800 * index), kSideOtEntries);
  ClearOTagR(host_words(kSideOtB + 0x800 * index), kSideOtEntries);
  // Two words per mode, one per buffer: mode 1 with buffer 1 reads word 3, at byte 12.
  ps1_w32(kScratchPrimArea, ps1_r32(kPrimAreaTable + 4 * (ps1_r32(kPrimAreaMode) * 2 + index)));

  Thread_slots_run();
  pc_hook_cpu_threads();

  Sound_frame_step();
  Cd_supervise();
  Debug_draw_text();
  Moji_run_windows();
  Screen_fx_step();
  // Waits for the DrawOTag started in this pass before the stage image step.
  DrawSync(0);
  Fade_draw_overlay();
  Stage_image_upload();

  if (ps1_r32(kDebugTrapWord) != 0) pc_hook_break_trap(1, 0);
  ps1_w16(kScratchFrameCounter, c_u16(frame_counter() + 1));
}

}  // namespace

// Pads whose status byte says none get the no-pad fields; the others the game's reader.
void frame_read_pad(Ps1Address pad) {
  if (ps1_r8(pad) == 0xFF) {
    ps1_w32(pad + 0x30, 0);
    ps1_w8(pad + 0x24, 0xFF);
    for (u32 off = 0x25; off <= 0x2B; ++off) ps1_w8(pad + off, 0);
  } else {
    Pad_update(pad);
  }
}

// Does not return. The slot is opened after Game_system_init because that call initialises the
// slots.
void Game_run_frame_loop() {
  if (ps1_r32(kDebugTrapWord) == 0) Debug_install_crash_handler();
  Game_system_init();
  Thread_open_slot(kSlotGameTask, Boot_run_task);
  for (;;) frame_pass();
}
PC_R4_FN(Game_run_frame_loop, 0x80011C90)

void Game_system_init() {
  ResetCallback();
  Cd_loader_init();
  ResetGraph(3);
  ps1_w8(kDisplayHold, 1);
  SetVideoMode(0);
  InitGeom();
  SetGeomOffset(160, 120);
  SetGeomScreen(384);

  // The address pairs overlap and together span 0x800C0C00 to 0x800C1488.
  Memory_range_zero(0x800C0C00, 0x800C10C8);
  Memory_range_zero(0x800C0D68, 0x800C1230);
  Memory_range_zero(0x800C0FC0, 0x800C1488);

  InitPAD(static_cast<u8*>(ps1_to_host(kPad1)), 8, static_cast<u8*>(ps1_to_host(kPad2)), 8);
  ps1_w16(kPad1 + 0x34, 0x4001);
  ps1_w16(kPad2 + 0x34, 0x4001);
  StartPAD();
  Card_init();
  Sound_init();
  ChangeClearPAD(0);

  Game_display_setup();
  Thread_init_slots();

  ps1_w32(kFrameWordD9B00, 0);
  // Address and index must name the same buffer; the first pass sends buffer 0 and builds in
  // buffer 1.
  ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
  ps1_w8(kScratchBufferIndex, 0);
  ps1_w8(kScratchVblankQuota, 2);
  VSyncCallback(frame_vsync_tick);
  ps1_w32(kPauseWord, 0);
  ps1_w32(kPrimAreaMode, 0);

  // A full turn is 4096 units, so 64 entries step by 64: entry 16 is 1024, a quarter turn, with
  // cosine 0 and sine 4096.
  for (u32 i = 0; i < 64; ++i) {
    ps1_w16(kCosTable + 2 * i, c_u16(rcos(static_cast<i32>(64 * i))));
    ps1_w16(kSinTable + 2 * i, c_u16(rsin(static_cast<i32>(64 * i))));
  }
  Debug_clear_text_queue();
}
PC_R4_FN(Game_system_init, PLACEHOLDER)

void Game_display_setup() {
  // Buffer 0 draws at the top and shows the bottom; buffer 1 the other way round.
  for (u32 i = 0; i < 2; ++i) {
    DisplayBuffer& b = display_buffer(i);
    SetDefDrawEnv(&b.draw, 0, i == 0 ? 0 : 256, 320, 240);
    SetDefDispEnv(&b.disp, 0, i == 0 ? 256 : 0, 320, 240);
    clear_small_ot(kDisplayBuffersAddr + sizeof(DisplayBuffer) * i);
    // Must follow the SetDef calls, which would overwrite these fields.
    buffer_env_defaults(b);
  }
}
PC_R4_FN(Game_display_setup, PLACEHOLDER)

i32 Game_buf_reset(Ps1Address buffer) {
  clear_small_ot(buffer);
  buffer_env_defaults(ps1_rec<DisplayBuffer>(buffer));
  return 0;
}
PC_R4_FN(Game_buf_reset, PLACEHOLDER)

// The console callback returned the new count; the kernel never read it.
u32 Frame_vsync_cb() {
  const u32 n = ps1_r32(kVblankCount) + 1;
  ps1_w32(kVblankCount, n);
  return n;
}
PC_R4_FN(Frame_vsync_cb, PLACEHOLDER)
void frame_vsync_tick() { Frame_vsync_cb(); }

// Reads four bytes but advances eight, one argument slot: successive calls read at offsets 0, 8
// and 16.
i32 pc_va_s32(const u8** cursor) {
  i32 v;
  std::memcpy(&v, *cursor, sizeof v);
  *cursor += 8;
  return v;
}
