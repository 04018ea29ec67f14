// The game's main function: one-time set-up, then one pass per game frame for
// ever, over two display buffers.
#pragma once
#include "console/gpu/libgpu.h"
#include "game/core/gamecode.h"

struct DisplayBuffer {
  /* 0x00 */ DisplayEnvRecord disp;
  /* 0x14 */ DrawEnvRecord draw;
  /* 0x70 */ u32 ot[8];  // cleared in reverse: the head is ot[7]
};
QOR_AT(DisplayBuffer, disp, 0x00);
QOR_AT(DisplayBuffer, draw, 0x14);
QOR_AT(DisplayBuffer, ot, 0x70);
QOR_SIZE(DisplayBuffer, 144);

inline constexpr Ps1Address kDisplayBuffersAddr = 0x800C0C48;
inline constexpr u32 kDisplayBufferOtHead = 0x8C;
inline constexpr u32 kDisplayBufferOtEntry1 = 0x74;  // drawn after all but the last entry: fades
inline constexpr u32 kDisplayBufferOtEntry2 = 0x78;  // the game-over picture, loading screens
inline constexpr u32 kDisplayBufferOtEntry4 = 0x80;  // the world's ordering table
inline constexpr u32 kDisplayBufferOtEntry6 = 0x88;  // video-memory moves of the strip scrolls

// Scratchpad words.
inline constexpr Ps1Address kScratchBufferIndex = 0x1F800000;  // u8: the buffer being built
inline constexpr Ps1Address kScratchVblankQuota = 0x1F800001;  // u8: vertical blanks a pass
inline constexpr Ps1Address kScratchFrameCounter = 0x1F800002;  // u16 FrameCounter
inline constexpr Ps1Address kScratchMainOt = 0x1F80003C;       // u32: the current main ordering table
inline constexpr Ps1Address kScratchPrimArea = 0x1F800070;     // u32: next free primitive address

// Console words of the frame loop.
inline constexpr Ps1Address kVblankCount = 0x80098888;
inline constexpr Ps1Address kCurrentDisplayBuffer = 0x80098934;
inline constexpr Ps1Address kDisplayHold = 0x80098A8C;  // u8: while set the environments are not put
inline constexpr Ps1Address kSkipDrawWord = 0x80098810;  // while set the ordering table is not drawn
inline constexpr Ps1Address kPrimAreaMode = 0x80098864;
inline constexpr Ps1Address kPrimAreaTable = 0x800806EC;  // entry mode x 2 + buffer index
inline constexpr Ps1Address kDebugTrapWord = 0x80097864;
inline constexpr Ps1Address kVsyncLinesA = 0x800D9BD0, kVsyncLinesB = 0x800D9BCC;
inline constexpr Ps1Address kDrawSyncResult = 0x80098A90;
inline constexpr Ps1Address kMainOts = 0x800A4D40;  // 4,096 entries a buffer, 0x4000 bytes apart
inline constexpr u32 kMainOtEntries = 4096;
inline constexpr Ps1Address kSideOtA = 0x8009BF88, kSideOtB = 0x8009AE48;  // 512 entries, 0x800 apart
inline constexpr u32 kSideOtEntries = 512;
inline constexpr Ps1Address kPad1 = 0x800C0C00, kPad2 = 0x800C0D68;
inline constexpr Ps1Address kFrameWordD9B00 = 0x800D9B00;
inline constexpr Ps1Address kPauseWord = 0x80098824;
inline constexpr Ps1Address kCosTable = 0x800BAEB0, kSinTable = 0x800BBCF8;  // 64 x i16, angles 0, 64, ...

inline u8 frame_buffer_index() { return ps1_r8(kScratchBufferIndex); }
inline Ps1Address frame_current_buffer() { return ps1_r32(kCurrentDisplayBuffer); }
inline u16 frame_counter() { return ps1_r16(kScratchFrameCounter); }
// The main ordering table goes into entry 4 of the display buffer's small
// table: its tail takes the link entry 4 held, entry 4 links to its head.
inline void frame_splice_main_ot() {
  const Ps1Address entry4 = frame_current_buffer() + kDisplayBufferOtEntry4;
  const Ps1Address main_ot = ps1_r32(kScratchMainOt);
  const u32 link4 = ps1_r32(entry4), first = ps1_r32(main_ot);
  ps1_w32(main_ot, (first & 0xFF000000u) | (link4 & 0x00FFFFFFu));
  ps1_w32(entry4, (link4 & 0xFF000000u) | ((main_ot + 4 * (kMainOtEntries - 1)) & 0x00FFFFFFu));
}

[[noreturn]] void Game_run_frame_loop();
void Game_system_init();
void Game_display_setup();
i32 Game_buf_reset(Ps1Address buffer);
u32 Frame_vsync_cb();
// The kernel's vertical-blank hook takes no result: this calls the above.
void frame_vsync_tick();
// A pass's pad refresh: the no-pad fields, or the game's reader.
void frame_read_pad(Ps1Address pad);
// The next 32-bit argument of a host argument list; the cursor moves on one 8-byte slot.
i32 pc_va_s32(const u8** cursor);
