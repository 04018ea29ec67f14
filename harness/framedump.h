// Frame dumps at moments and the GPU capture, written at the top of a pass,
// and the picture files of every dump.
#pragma once
#include <cstddef>

#include "console/memory/types.h"
#include "harness/moment.h"
#include "harness/out_files.h"

struct PcDisplayArea;
struct PcPassInfo;

inline constexpr u32 PC_DUMPS_MAX = 64;
inline constexpr u32 PC_GPU_LEAD_DEFAULT = 3;

// One entry of the front end's dump list, in option order.
struct PcDump {
  u32 vblank;     // of a --dump-frame dump
  u32 at_moment;  // --dump-at and --dump-gpu-at
  u32 gpu;        // --dump-gpu-at
  u32 vram;       // --dump-vram-at: all of video memory, not only the displayed area
  PcMoment moment;
  char moment_text[40];  // as written on the command line
  char file[PC_OUT_PATH];
  PcOutTarget target;
  u32 done;
};

struct PcDumpList {
  PcDump dumps[PC_DUMPS_MAX];
  u32 count;
  u32 gpu_lead;  // 1..64; 0 means 3
  // The front end's end-of-dumps test, called after each dump written here.
  void (*after_dump)();
};

// The list the pass observer works through (the front end's, once started).
void pc_framedump_attach(PcDumpList* list);
void on_pass(PcPassInfo info);

// The display area of video memory as a PNG picture, published to the target.
int pc_frametarget_write(PcOutTarget* t, const u16* vram, const PcDisplayArea* area, char* err, std::size_t errsz);
// All of video memory (1024 x 512, 15-bit colours) as a PNG picture.
int pc_frametarget_write_vram(PcOutTarget* t, const u16* vram, char* err, std::size_t errsz);
int pc_frametarget_write_with(PcOutTarget* t, PcOutFill fill, void* obj, char* err, std::size_t errsz);
