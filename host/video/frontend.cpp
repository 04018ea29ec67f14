/*
 * Turns the console's display into files, a window and a performance log. The option setters
 * validate and collect requests, pc_frontend_check tests the output names, and pc_frontend_start
 * opens everything, publishes the result in g_fe and registers the observers. From then on
 * on_vblank does the work: it writes the vblank dumps that are due, presents the picture and adds
 * a log row, in that order. Several paths end the process from inside a callback: the last dump,
 * the closed window and the frame limit. shutdown_video, registered as an exit handler, then
 * closes the log and the window.
 */
#include "host/video/frontend.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/cd/cd_drive.h"
#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "console/kernel/clock.h"
#include "console/kernel/hooks.h"
#include "console/memory/fatal.h"
#include "console/memory/memory.h"
#include "host/audio/audio.h"
#include "host/files/files.h"
#include "host/video/video.h"
#include "host/files/decimal.h"

namespace {

// Console addresses sampled for the log rows. The stage is read as a signed byte, so 0xFF is
// logged as -1; the window is a full 32-bit word.
constexpr u32 kStageAddr = 0x800C1B60;
constexpr u32 kWindowAddr = 0x80100000;

// Null until pc_frontend_start has got past its last failure, so the callbacks test it or are
// registered after it is set.
PcFrontend* g_fe;
u8 picture[PC_PICTURE_BYTES];
// Handed to setvbuf, which needs the buffer to outlive the stream. The log may stay open until the
// exit handler runs, hence static storage.
char g_log_buffer[PC_PERF_BUFFER];
// Kept outside PcFrontend because pc_frontend_set_support is called while options are taken,
// before a frontend exists.
const char* g_support_moment;
int (*g_support_written)();

// Returns nothing so that callers can write "return set(...), -1". A null err or a zero size drops
// the message but not the failure.
void set(char* err, std::size_t size, const char* msg) {
  if (err && size) std::snprintf(err, size, "%s", msg);
}

// A count of at least 1 that fits 32 bits, digits only.
bool parse_count(const char* s, std::size_t len, u32* out) {
  u32 v;
  // Zero is refused here, which lets a stored 0 mean "not given" for the scale and the GPU lead.
  if (!pc_decimal_n(s, len, 0xFFFFFFFFu, &v) || v == 0) return false;
  *out = v;
  return true;
}

bool parse_count(const char* s, u32* out) { return s && parse_count(s, std::strlen(s), out); }

// The number a moment waits for: its pass for a pass moment, otherwise its "after" count.
// pc_frontend_check compares it with the GPU lead.
u32 moment_count(const PcMoment& m) { return m.kind == PC_MOMENT_PASS ? m.pass : m.after; }

u32 gpu_lead(const PcFrontendOptions* o) { return o->dumps.gpu_lead ? o->dumps.gpu_lead : PC_GPU_LEAD_DEFAULT; }

// The output names in target order: the dumps', then the log's.
int output_names(const PcFrontendOptions* o, const char** names) {
  // Index i is dump i, and the log, if wanted, is last. label_failure and pc_frontend_start rely
  // on this order. The entries point into *o, so *o must outlive the array; callers provide
  // PC_DUMPS_MAX + 1 slots.
  int n = 0;
  for (u32 i = 0; i < o->dumps.count; ++i) names[n++] = o->dumps.dumps[i].file;
  if (o->perf_log) names[n++] = o->perf_log;
  return n;
}

void label_failure(const PcFrontendOptions* o, int failing, const char* msg, char* err, std::size_t size) {
  char label[96];
  const char* l = failing >= 0 && static_cast<u32>(failing) < o->dumps.count ? dump_label(o, failing, label)
                                                                              : "--perf-log";
  if (err && size) std::snprintf(err, size, "%s: %s", l, msg);
}

u64 thread_cpu() {
  u64 ns = 0;
  if (pc_thread_cpu_ns(&ns) != 0) ps1_fatal("--perf-log: clock_gettime failed");
  return ns;
}

// Passed as the after_dump callback, so a dump written outside on_vblank can end the run too.
void after_harness_dump() { exit_if_dumps_done(g_fe); }

// Ends the run from the window; a harness run that still owes dumps fails.
[[noreturn]] void end_closed() {
  std::fprintf(stderr, "pc_game: window closed\n");
  const u32 missed = pc_frontend_missed_dumps(g_fe);
  std::exit(missed ? 1 : 0);
}

// cpu_start was taken on entry to on_vblank. Its difference from last_cpu_ns is the CPU time spent
// since the previous row; cpu_row's difference also includes this vblank's own work. With a last
// value of 100, a start of 130 and a row time of 145, the row gets 30 and 45. The first row has no
// predecessor and logs zeros for the three differences.
void write_row(PcFrontend* fe, u32 v, u64 cpu_start, u64 row_ns, u64 render_ns, const PcVideoTiming& t) {
  PcAudioStats as{};
  if (fe->audio) pc_audio_stats(&as, fe->audio);
  const bool first = fe->rows == 0;
  const u64 cpu_row = thread_cpu();
  const int n = std::fprintf(fe->log, "%u,%u,%d,%u,%llu,%llu,%llu,%llu,%llu,%u,%d,%llu,%llu,%llu,%u\n", v,
                             pc_hooks_frames_completed(), static_cast<i8>(ps1_r8(kStageAddr)), ps1_r32(kWindowAddr),
                             static_cast<unsigned long long>(first ? 0 : row_ns - fe->last_row_ns),
                             static_cast<unsigned long long>(first ? 0 : cpu_start - fe->last_cpu_ns),
                             static_cast<unsigned long long>(first ? 0 : cpu_row - fe->last_cpu_ns),
                             static_cast<unsigned long long>(render_ns), static_cast<unsigned long long>(t.wait_ns),
                             static_cast<u32>(as.queued), static_cast<int>(as.device),
                             static_cast<unsigned long long>(as.underruns), static_cast<unsigned long long>(as.stalls),
                             static_cast<unsigned long long>(as.dropped), t.reanchors);
  if (n < 0) ps1_fatal("--perf-log: write failed");
  fe->last_row_ns = row_ns;
  fe->rows++;
  if (fe->rows == PC_PERF_ROWS_MAX) {
    std::FILE* f = fe->log;
    // Cleared before the close, so a handler that runs after a failed close does not close the
    // stream again. on_vblank also takes the null as the sign that logging has ended.
    fe->log = nullptr;
    if (std::fclose(f) != 0) ps1_fatal("--perf-log: close failed");
    std::fprintf(stderr, "pc_game: --perf-log: 216000-row limit reached; logging stopped\n");
  }
  // Read again after the row is written, which keeps the cost of logging out of the next row's CPU
  // figures.
  fe->last_cpu_ns = thread_cpu();
}

}  // namespace

// All zeros is a valid request for nothing; pc_frontend_start and gpu_lead replace a zero scale or
// lead with their defaults.
void pc_frontend_options_init(PcFrontendOptions* o) { std::memset(o, 0, sizeof *o); }

int pc_frontend_set_scale(PcFrontendOptions* o, const char* text, char* err, std::size_t size) {
  u32 v = 0;
  if (!parse_count(text, &v) || v > 8) return set(err, size, "--scale is not a count in 1..8"), -1;
  o->scale = static_cast<int>(v);
  return 0;
}

int pc_frontend_add_dump(PcFrontendOptions* o, const char* vblank, const char* file, char* err, std::size_t size) {
  u32 v = 0;
  if (!parse_count(vblank, &v)) return set(err, size, "--dump-frame: the vblank is not a count of at least 1"), -1;
  if (!file || !file[0]) return set(err, size, "--dump-frame: no file name"), -1;
  if (o->dumps.count >= PC_DUMPS_MAX) return set(err, size, "--dump-frame: more than 64 dumps"), -1;
  if (std::strlen(file) >= PC_OUT_PATH) return set(err, size, "--dump-frame: the file name is too long"), -1;
  // The slot is claimed after every check has passed, so a refused option leaves the list as it
  // was.
  PcDump& d = o->dumps.dumps[o->dumps.count++];
  std::memset(&d, 0, sizeof d);
  d.vblank = v;
  std::snprintf(d.file, sizeof d.file, "%s", file);
  return 0;
}

// Shared by the three moment options. On success the new dump is the last in the list, which is
// where the callers set its vram or gpu flag.
int add_moment(PcFrontendOptions* o, const char* option, const char* moment, const char* file, char* err,
               std::size_t size) {
  PcMoment m;
  char msg[200];
  if (pc_moment_parse(moment ? moment : "", &m, msg, sizeof msg) != 0) {
    if (err && size) std::snprintf(err, size, "%s: %s", option, msg);
    return -1;
  }
  if (!file || !file[0]) {
    if (err && size) std::snprintf(err, size, "%s: no file name", option);
    return -1;
  }
  if (o->dumps.count >= PC_DUMPS_MAX) {
    if (err && size) std::snprintf(err, size, "%s: more than 64 dumps", option);
    return -1;
  }
  if (std::strlen(file) >= PC_OUT_PATH || std::strlen(moment) >= sizeof(PcDump::moment_text)) {
    if (err && size) std::snprintf(err, size, "%s: the moment or file name is too long", option);
    return -1;
  }
  PcDump& d = o->dumps.dumps[o->dumps.count++];
  std::memset(&d, 0, sizeof d);
  d.at_moment = 1;
  d.moment = m;
  std::snprintf(d.moment_text, sizeof d.moment_text, "%s", moment);
  std::snprintf(d.file, sizeof d.file, "%s", file);
  return 0;
}

const char* moment_option(const PcDump& d) { return d.gpu ? "--dump-gpu-at" : d.vram ? "--dump-vram-at" : "--dump-at"; }

const char* dump_label(const PcFrontendOptions* o, u32 i, char buf[96]) {
  const PcDump& d = o->dumps.dumps[i];
  if (d.at_moment) std::snprintf(buf, 96, "%s %s", moment_option(d), d.moment_text);
  else std::snprintf(buf, 96, "--dump-frame %u", d.vblank);
  return buf;
}

int pc_frontend_add_moment(PcFrontendOptions* o, const char* moment, const char* file, char* err, std::size_t size) {
  return add_moment(o, "--dump-at", moment, file, err, size);
}

int pc_frontend_add_vram_moment(PcFrontendOptions* o, const char* moment, const char* file, char* err,
                                std::size_t size) {
  if (add_moment(o, "--dump-vram-at", moment, file, err, size) != 0) return -1;
  o->dumps.dumps[o->dumps.count - 1].vram = 1;
  return 0;
}

int pc_frontend_add_gpu_moment(PcFrontendOptions* o, const char* moment, const char* file, char* err,
                               std::size_t size) {
  // Looked for before anything is added, so a second capture is refused without changing the list.
  for (u32 i = 0; i < o->dumps.count; ++i)
    if (o->dumps.dumps[i].gpu) return set(err, size, "--dump-gpu-at: only one capture a run"), -1;
  if (add_moment(o, "--dump-gpu-at", moment, file, err, size) != 0) return -1;
  o->dumps.dumps[o->dumps.count - 1].gpu = 1;
  return 0;
}

int pc_frontend_set_gpu_lead(PcFrontendOptions* o, const char* text, char* err, std::size_t size) {
  u32 v = 0;
  if (!parse_count(text, &v) || v > 64) return set(err, size, "--gpu-lead is not a count in 1..64"), -1;
  o->dumps.gpu_lead = v;
  return 0;
}

// Parses FIRST:COUNT:US. For example "600:3:25000" makes vblanks 600, 601 and 602 late by 25000
// microseconds each. A null text is treated as empty and refused for want of a colon.
int pc_frontend_add_late(PcFrontendOptions* o, const char* text, char* err, std::size_t size) {
  if (o->late_count >= PC_LATE_MAX) return set(err, size, "--test-late: at most 4"), -1;
  const char* parts[3];
  std::size_t lens[3];
  const char* p = text ? text : "";
  for (int i = 0; i < 3; ++i) {
    const char* end = i < 2 ? std::strchr(p, ':') : p + std::strlen(p);
    if (!end) return set(err, size, "--test-late is not FIRST:COUNT:US"), -1;
    parts[i] = p, lens[i] = static_cast<std::size_t>(end - p);
    // At most 15 digits a part keeps the sum below 10^15, so the u64 arithmetic further down
    // cannot overflow.
    if (lens[i] < 1 || lens[i] > 15) return set(err, size, "--test-late is not FIRST:COUNT:US"), -1;
    // Steps over the colon after the first two parts, but stays on the terminator after the third.
    p = end + (i < 2);
  }
  if (std::strchr(parts[2], ':')) return set(err, size, "--test-late is not FIRST:COUNT:US"), -1;
  u64 v[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = 0;
    for (std::size_t k = 0; k < lens[i]; ++k) {
      const char c = parts[i][k];
      if (c < '0' || c > '9') return set(err, size, "--test-late is not FIRST:COUNT:US (each a count of at least 1)"), -1;
      v[i] = v[i] * 10 + static_cast<u64>(c - '0');
    }
    // The third part is exempt from the 32-bit test because its own, lower limit follows the loop.
    if (v[i] == 0 || (i < 2 && v[i] > 0xFFFFFFFFu))
      return set(err, size, "--test-late is not FIRST:COUNT:US (each a count of at least 1)"), -1;
  }
  if (v[2] > 10000000) return set(err, size, "--test-late: US is at most 10000000"), -1;
  o->late[o->late_count++] = {static_cast<u32>(v[0]), static_cast<u32>(v[1]), static_cast<u32>(v[2])};
  return 0;
}

bool pc_frontend_wanted(const PcFrontendOptions* o) { return o->window || o->dumps.count || o->perf_log; }

int pc_frontend_check(const PcFrontendOptions* o, const char* root, const PcOutName* reserved, int nreserved,
                      char* err, std::size_t size) {
  for (u32 i = 0; i < o->dumps.count; ++i) {
    const PcDump& d = o->dumps.dumps[i];
    // The capture has to start the whole lead before the moment. With --gpu-lead 4 a count of 4 is
    // refused and 5 is accepted.
    if (d.gpu && moment_count(d.moment) <= gpu_lead(o)) {
      if (err && size)
        std::snprintf(err, size,
                      "--dump-gpu-at %s: the moment's count must exceed --gpu-lead %u (the capture starts that many tops before it)",
                      d.moment_text, gpu_lead(o));
      return -1;
    }
  }
  const char* names[PC_DUMPS_MAX + 1];
  const int n = output_names(o, names);
  if (n == 0) return 0;
  // Scratch targets: just the verdict is kept, and pc_frontend_start works its own out again.
  PcOutTarget* targets = static_cast<PcOutTarget*>(std::calloc(static_cast<std::size_t>(n), sizeof(PcOutTarget)));
  if (!targets) return set(err, size, "out of memory"), -1;
  int failing = -1;
  char msg[512];
  const int rc = pc_frametargets_check(targets, n, root, names, reserved, nreserved, &failing, msg, sizeof msg);
  std::free(targets);
  if (rc != 0) label_failure(o, failing, msg, err, size);
  return rc;
}

PcFrontend* pc_frontend_start(const PcFrontendOptions* o, const char* root, const PcOutName* reserved, int nreserved,
                              char* err, std::size_t size) {
  if (err && size) err[0] = 0;
  PcFrontend* fe = static_cast<PcFrontend*>(std::calloc(1, sizeof(PcFrontend)));
  if (!fe) return set(err, size, "out of memory"), nullptr;
  // A copy, so the done flags and targets set below do not touch the caller's options.
  fe->opts = *o;
  const char* names[PC_DUMPS_MAX + 1];
  const int n = output_names(o, names);
  if (n) {
    int failing = -1;
    char msg[512];
    if (pc_frametargets_open(fe->targets, n, root, names, reserved, nreserved, &failing, msg, sizeof msg) != 0) {
      label_failure(o, failing, msg, err, size);
      std::free(fe);
      return nullptr;
    }
    for (u32 i = 0; i < o->dumps.count; ++i) {
      fe->opts.dumps.dumps[i].target = fe->targets[i];
      fe->opts.dumps.dumps[i].done = 0;
    }
  }
  if (o->window) {
    char msg[512];
    fe->video = pc_video_open_player(o->scale ? o->scale : 2, 1, o->settings, o->fullscreen, msg, sizeof msg);
    if (!fe->video) {
      if (err && size) std::snprintf(err, size, "--window: %s", msg);
      std::free(fe);
      return nullptr;
    }
    if (PcCdImage* image = pc_cd_image()) {
      static u8 font[PC_LOADING_FILE_BYTES];
      CdSector sector;
      int ok = 1;
      // Reads 17 sectors of 2048 bytes, 34816 in all, and stops at the first failure with the
      // reason left in msg. A failure here costs the text, not the run.
      for (u32 i = 0; i < 17 && ok; ++i) {
        if (pc_cd_image_read(image, PC_LOADING_LBA + static_cast<i32>(i), &sector, msg, sizeof msg) != 0) ok = 0;
        else std::memcpy(font + i * 2048, sector.data, 2048);
      }
      if (ok && pc_loading_start(font, sizeof font) != 0) ok = 0, std::snprintf(msg, sizeof msg, "not the font file");
      // What a player sees of it: only the word on black screens is missing.
      if (!ok)
        std::fprintf(stderr,
                     "pc_game: no Loading text: %s; the disc holds no font there, so the screen stays plain black "
                     "while the game loads (nothing else is missing)\n",
                     msg);
    }
  }
  // Outside the window branch, so runs with just dumps or a log get the software GPU as well.
  gpu_soft_reset();
  gpu_soft_install();
  if (o->perf_log) {
    char msg[512];
    // The log's name was added last, so its target is the one at n - 1.
    fe->log = pc_out_open(fe->targets[n - 1].path, msg, sizeof msg);
    if (!fe->log) {
      if (err && size) std::snprintf(err, size, "--perf-log: %s", msg);
      pc_video_close(fe->video);
      std::free(fe);
      return nullptr;
    }
    // Must come before the first write: setvbuf is valid only on a stream that has not been used
    // yet.
    std::setvbuf(fe->log, g_log_buffer, _IOFBF, sizeof g_log_buffer);
    std::fprintf(fe->log, "%s\n", PC_PERF_HEADER);
    if (fe->video) pc_video_measure(fe->video);
  }
  g_fe = fe;
  fe->opts.dumps.after_dump = after_harness_dump;
  // Attached by address into fe, so fe has to stay allocated for the run; shutdown_video does not
  // free it.
  pc_framedump_attach(&fe->opts.dumps);
  static bool registered = false;
  // One registration is enough, since the handler looks up g_fe when it runs.
  if (!registered) pc_win_atexit(shutdown_video), registered = true;
  pc_clock_set_vblank_observer(on_vblank);
  pc_hooks_set_pass_observer(on_pass);
  return fe;
}

// The output is borrowed: nothing here closes it. With a null one the log's audio columns are
// zeros.
void pc_frontend_audio(PcFrontend* fe, PcAudioOut* a) { fe->audio = a; }
PcFrontend* pc_frontend_active() { return g_fe; }

// The text is kept by pointer and must stay valid until the run ends. The callback answers nonzero
// once the request has been written.
void pc_frontend_set_support(const char* moment, int (*written)()) {
  g_support_moment = moment;
  g_support_written = written;
}

// Prints a line for each unfinished dump as well as counting it, so a second call would repeat the
// report.
u32 pc_frontend_missed_dumps(PcFrontend* fe) {
  if (!fe) return 0;
  u32 missed = 0;
  for (u32 i = 0; i < fe->opts.dumps.count; ++i) {
    const PcDump& d = fe->opts.dumps.dumps[i];
    if (d.done) continue;
    ++missed;
    if (d.at_moment)
      std::fprintf(stderr, "pc_game: %s %s: the run ended at pass %u\n", moment_option(d), d.moment_text, pc_hooks_frames_completed());
    else
      std::fprintf(stderr, "pc_game: --dump-frame %u: the run ended at vblank %u\n", d.vblank, pc_clock_vblanks());
  }
  return missed;
}

// Does not return once the last dump is done; otherwise it has no effect.
void exit_if_dumps_done(PcFrontend* fe) {
  if (!fe || !fe->opts.exit_after_dumps) return;
  for (u32 i = 0; i < fe->opts.dumps.count; ++i)
    if (!fe->opts.dumps.dumps[i].done) return;
  std::fprintf(stderr, "pc_game: dumps done\n");
  std::exit(0);
}

void on_vblank(u32 v) {
  PcFrontend* fe = g_fe;
  if (!fe) return;
  const u64 cpu_start = fe->log ? thread_cpu() : 0;
  PcDisplayArea area;
  pc_display_area(&area);
  for (u32 i = 0; i < fe->opts.dumps.count; ++i) {
    PcDump& d = fe->opts.dumps.dumps[i];
    // A dump is due from its vblank onward, so one whose exact vblank was not observed is taken at
    // the next one that is.
    if (d.at_moment || d.done || d.vblank > v) continue;
    d.done = 1;
    char msg[512];
    if (pc_frametarget_write(&d.target, vram, &area, msg, sizeof msg) != 0) ps1_fatal("--dump-frame %u: %s", d.vblank, msg);
    std::fprintf(stderr, "pc_game: dumped vblank %u (%ux%u%s) to %s\n", d.vblank, area.width, area.height,
                 area.rgb24 ? ", 24-bit" : "", d.target.path);
    exit_if_dumps_done(fe);
  }
  PcVideoTiming t{};
  u64 render_ns = 0, row_ns = 0;
  if (fe->video) {
    const u64 t0 = pc_video_now();
    const std::size_t n = pc_display_rgb(vram, &area, picture, sizeof picture);
    u64 late = 0;
    for (u32 i = 0; i < fe->opts.late_count; ++i) {
      const PcLate& l = fe->opts.late[i];
      // Testing v >= first before subtracting avoids first + count, which could wrap. Overlapping
      // ranges add up, and microseconds become nanoseconds.
      if (v >= l.first && v - l.first < l.count) late += static_cast<u64>(l.us) * 1000;
    }
    // Set on every vblank, zero included, so a delay does not last beyond its range.
    if (fe->opts.late_count) pc_video_set_late(fe->video, late);
    if (pc_video_pump(fe->video)) end_closed();
    if (n == 0) ps1_fatal("the window: %s", "the display area does not fit the picture buffer");
    u32 w = area.width, h = area.height;
    // Drawn into the converted picture and not into vram, after the vblank dumps were written, so
    // those dumps do not contain the text. It may also change the size to present.
    pc_loading_draw(picture, &w, &h, v);
    const u64 t1 = pc_video_now();
    char msg[512];
    if (pc_video_present(fe->video, picture, w, h, msg, sizeof msg) != 0) ps1_fatal("the window: %s", msg);
    pc_video_timing(&t, fe->video);
    // Work on both sides of the present call: conversion, event pump and text from t0 to t1, plus
    // the work time the video side reports. Its wait is logged in a separate column.
    render_ns = (t1 - t0) + t.work_ns;
    row_ns = t.end_ns;
  } else if (fe->log) {
    row_ns = pc_video_now();
  }
  if (fe->log) write_row(fe, v, cpu_start, row_ns, render_ns, t);
}

void on_frames_reached() {
  // Asked first so that unfinished dumps are reported even when the support request fails the run
  // below.
  const u32 missed = pc_frontend_missed_dumps(g_fe);
  std::fprintf(stderr, "pc_game: frames %u reached\n", pc_hooks_frames_completed());
  // A missing callback counts as not written. This case exits with 1 whether or not dumps are
  // owed.
  if (g_support_moment && !(g_support_written && g_support_written())) {
    std::fprintf(stderr, "pc_game: --support-at %s: the run ended at pass %u\n", g_support_moment,
                 pc_hooks_frames_completed());
    std::fprintf(stderr,
                 "pc_game: --support-at: the moment was not reached, so the request was never written and the SUPPORT screen was never entered\n");
    std::exit(1);
  }
  std::exit(missed ? 1 : 0);
}

void shutdown_video() {
  PcFrontend* fe = g_fe;
  if (!fe) return;
  if (fe->log) {
    std::FILE* f = fe->log;
    fe->log = nullptr;
    if (std::fclose(f) != 0) {
      std::fprintf(stderr, "pc_game: --perf-log: close failed\n");
      // The process is already exiting here, so the failure is passed on through this call and not
      // through another std::exit, which must not be called twice.
      pc_exit_fail_at_end();
    }
  }
  pc_video_close(fe->video);
  fe->video = nullptr;
}
