// The picture side of a run: at every vertical blank the frame dumps that
// are due, the picture of the displayed area, the window's events, the
// Loading overlay, the paced present and a performance-log row; and the
// ends of a run that asked for dumps.
#pragma once
#include <cstddef>
#include <cstdio>

#include "console/memory/types.h"
#include "harness/framedump.h"
#include "harness/out_files.h"

struct PcUserConfig;
struct PcVideo;
struct PcAudioOut;

inline constexpr u32 PC_LATE_MAX = 4;
inline constexpr u32 PC_PERF_ROWS_MAX = 216000;  // an hour of vertical blanks
inline constexpr std::size_t PC_PERF_BUFFER = 65536;
inline constexpr std::size_t PC_PICTURE_BYTES = 640 * 480 * 3;
inline constexpr u32 PC_LOADING_FILE_BYTES = 17 * 2048;
inline constexpr i32 PC_LOADING_LBA = 1888;
inline constexpr const char* PC_PERF_HEADER =
    "vblank,pass,stage,window,interval_ns,game_cpu_ns,thread_cpu_ns,render_present_ns,wait_ns,queued_frames,device,"
    "underruns,stalls,dropped,reanchors";

struct PcLate {
  u32 first;
  u32 count;
  u32 us;
};

struct PcFrontendOptions {
  int window;
  const char* perf_log;
  int fullscreen;
  int exit_after_dumps;
  int scale;  // 0 means 2
  const PcUserConfig* settings;
  PcDumpList dumps;  // count, entries and the GPU lead
  PcLate late[PC_LATE_MAX];
  u32 late_count;
};

struct PcFrontend {
  PcFrontendOptions opts;
  PcOutTarget targets[PC_DUMPS_MAX + 1];  // the dumps', then the log's
  PcVideo* video;
  PcAudioOut* audio;
  u64 last_row_ns;
  u64 last_cpu_ns;
  std::FILE* log;
  u32 rows;
};

void pc_frontend_options_init(PcFrontendOptions* o);
int pc_frontend_set_scale(PcFrontendOptions* o, const char* text, char* err, std::size_t size);
int pc_frontend_add_dump(PcFrontendOptions* o, const char* vblank, const char* file, char* err, std::size_t size);
int pc_frontend_add_moment(PcFrontendOptions* o, const char* moment, const char* file, char* err, std::size_t size);
int pc_frontend_add_vram_moment(PcFrontendOptions* o, const char* moment, const char* file, char* err,
                                std::size_t size);
int pc_frontend_add_gpu_moment(PcFrontendOptions* o, const char* moment, const char* file, char* err,
                               std::size_t size);
int pc_frontend_set_gpu_lead(PcFrontendOptions* o, const char* text, char* err, std::size_t size);
int pc_frontend_add_late(PcFrontendOptions* o, const char* text, char* err, std::size_t size);
bool pc_frontend_wanted(const PcFrontendOptions* o);
// The moment dump of an option ("--dump-at", "--dump-vram-at" or "--dump-gpu-at"), its option and the label of dump i.
int add_moment(PcFrontendOptions* o, const char* option, const char* moment, const char* file, char* err,
               std::size_t size);
const char* moment_option(const PcDump& d);
const char* dump_label(const PcFrontendOptions* o, u32 index, char buf[96]);
// reserved: the RAM-hash outputs and card files no picture output may be.
int pc_frontend_check(const PcFrontendOptions* o, const char* root, const PcOutName* reserved, int nreserved,
                      char* err, std::size_t size);
PcFrontend* pc_frontend_start(const PcFrontendOptions* o, const char* root, const PcOutName* reserved, int nreserved,
                              char* err, std::size_t size);
void pc_frontend_audio(PcFrontend* fe, PcAudioOut* audio);
u32 pc_frontend_missed_dumps(PcFrontend* fe);
void exit_if_dumps_done(PcFrontend* fe);
void on_vblank(u32 vblank);
void on_frames_reached();
void shutdown_video();
PcFrontend* pc_frontend_active();
// The --support-at request, when one was asked for: its moment's text and
// whether it was written. on_frames_reached fails the run without it.
void pc_frontend_set_support(const char* moment, int (*written)());

int pc_loading_start(const u8* file, std::size_t size);
int pc_loading_draw(u8* rgb, u32* width, u32* height, u32 vblank);
