// The soft GPU: video memory, the GP0/GP1 command processor and the
// ordering-table walk. Everything runs synchronously on the main thread: a
// command has finished drawing when the call that delivered it returns.
#pragma once
#include <cstddef>

#include "console/memory/types.h"

inline constexpr u32 PC_VRAM_WIDTH = 1024;
inline constexpr u32 PC_VRAM_HEIGHT = 512;
inline constexpr u32 PC_VRAM_PIXELS = PC_VRAM_WIDTH * PC_VRAM_HEIGHT;

// 1024 x 512 pixels, row-major; bits 0-4 red, 5-9 green, 10-14 blue, 15 mask.
alignas(64) extern u16 vram[PC_VRAM_PIXELS];

struct PcGpuDisplay {
  u16 start_x;  // GP1 05 bits 0-9
  u16 start_y;  // GP1 05 bits 10-18
  u16 range_x1, range_x2;  // GP1 06
  u16 range_y1, range_y2;  // GP1 07
  u8 mode;         // GP1 08 bits 0-6
  u8 display_off;  // GP1 03 bit 0
  u8 dma_dir;      // GP1 04 bits 0-1
  u8 irq;          // set by GP0 1F, cleared by GP1 02
};
static_assert(sizeof(PcGpuDisplay) == 16);
static_assert(offsetof(PcGpuDisplay, mode) == 12 && offsetof(PcGpuDisplay, irq) == 15);

struct PcGpuStats {
  u32 gp0_commands;
  u32 nops;
  u32 unknown;
  u32 irq_requests;
  u32 polygons;
  u32 lines;
  u32 rects;
  u32 fills;
  u32 transfers;  // VRAM copies and the set-up of uploads and downloads
  u32 env_commands;  // E1-E6
  u32 textured;
  u32 dropped;  // primitives too large to draw
  u32 cut_short;  // buffers that ended inside a command
  u32 gp1_unknown;
};
static_assert(sizeof(PcGpuStats) == 14 * 4);


// Tap kinds: what the observer is shown.
enum : u32 {
  PC_GPU_TAP_GP0 = 0,      // a GP0 command before it executes: its words
  PC_GPU_TAP_GP1 = 1,      // a GP1 word before it executes
  PC_GPU_TAP_RESET = 2,    // gpu_soft_reset, before clearing
  PC_GPU_TAP_UPLOAD = 3,   // upload data words after they were stored
  PC_GPU_TAP_GPUREAD = 4,  // the word a GPUREAD returned
  PC_GPU_TAP_OT_PRIM = 5,  // an ordering-table primitive (count only) before it goes to GP0
};
using PcGpuTap = void (*)(u32 kind, const u32* words, u32 count, void* user);
using PcGpuPrimSink = void (*)(const u32* words, u32 count, void* user);

u32 gpu_soft_gp0(const u32* words, u32 count);
void gpu_soft_gp1(u32 word);
u32 gpu_soft_gpuread();
u32 gpu_soft_status();
void gpu_soft_reset();
void gp1_reset();
void gpu_soft_install();
PcGpuPrimSink gpu_set_prim_sink(PcGpuPrimSink fn, void* user);
void gpu_soft_sink(const u32* words, u32 count, void* user);
u32 gpu_walk_ot(const u32* first_tag);
void gpu_soft_set_tap(PcGpuTap fn, void* user);
void gpu_soft_env(u32 out[6]);
void gpu_soft_display(PcGpuDisplay* out);
u16* gpu_soft_vram();
int gpu_soft_xfer_pending();
int gpu_soft_read_vram(u32 x, u32 y, u32 width, u32 height, u16* out);
u32 gpu_soft_vram_hash();
void gpu_soft_stats(PcGpuStats* out);
void gpu_soft_stats_reset();
void gpu_default_sink_stats(u32* prims, u32* words);
void gpu_default_sink_reset();

// The head of a GPU primitive in console RAM: the tag (word count in its top
// byte, the link below it), then the GP0 words, the first with the command
// code in its top byte.
struct PrimitivePacket {
  u32 tag;
  u32 cmd;
};
inline constexpr std::size_t PC_PRIM_LEN_BYTE = 3;
inline constexpr std::size_t PC_PRIM_CODE_BYTE = 7;
static_assert(offsetof(PrimitivePacket, cmd) + 3 == PC_PRIM_CODE_BYTE);

// The SDK's video-memory rectangle.
struct VramRect {
  i16 x, y, w, h;
};
static_assert(sizeof(VramRect) == 8);

int image_rect_ok(const char* caller, const VramRect* rect);
u32 ot_offset(const char* caller, const u32* table, i32 entries);
u32 tex_window_word(i32 x, i32 y, i32 width, i32 height);
