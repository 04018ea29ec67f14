#include "harness/framedump.h"

#include <cstdio>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "console/kernel/clock.h"
#include "console/kernel/hooks.h"
#include "console/memory/fatal.h"
#include "console/memory/memory.h"
#include "game/core/frame_loop.h"
#include "harness/gpucap.h"
#include "host/files/png.h"

namespace {

// 640 x 480 x 3: the largest display area.
constexpr u32 kPictureBytes = 640 * 480 * 3;
constexpr u32 kStageAddr = 0x800C1B60;
constexpr u32 kWindowAddr = 0x80100000;

u8 picture[kPictureBytes];
// The whole of video memory: what is drawn outside the displayed area too.
u8 vram_picture[PC_VRAM_WIDTH * PC_VRAM_HEIGHT * 3];
PcDumpList* dumps = nullptr;

struct Picture {
  const u8* rgb;
  u32 width, height;
};

int fill_png(std::FILE* f, void* obj, char*, std::size_t) {
  const auto* p = static_cast<const Picture*>(obj);
  return pc_png_write_rgb(f, p->rgb, p->width, p->height);
}

int fill_capture(std::FILE* f, void* obj, char* err, std::size_t errsz) {
  return gpucap_write(f, static_cast<const char*>(obj), err, errsz);
}

// The count a capture's lead is taken from: P, or K of a cd moment.
u32 moment_count(const PcMoment& m) { return m.kind == PC_MOMENT_PASS ? m.pass : m.after; }

PcMoment moment_less(PcMoment m, u32 lead) {
  if (m.kind == PC_MOMENT_PASS)
    m.pass -= lead;
  else
    m.after -= lead;
  return m;
}

void after_dump() {
  if (dumps && dumps->after_dump) dumps->after_dump();
}

void run_capture(PcDump& d, const PcPassInfo& info) {
  char err[256];
  if (!gpucap_active()) {
    const u32 lead = dumps->gpu_lead ? dumps->gpu_lead : PC_GPU_LEAD_DEFAULT;
    if (moment_count(d.moment) > lead && pc_moment_met(moment_less(d.moment, lead), info)) {
      if (gpucap_begin(err, sizeof err) != 0) ps1_fatal("--dump-gpu-at %s: %s", d.moment_text, err);
      std::printf("pc_game: GPU capture of moment %s started at pass %u (cd=%u since=%u vblank=%u)\n", d.moment_text, info.pass, info.checkpoints, info.since_checkpoint, pc_clock_vblanks());
      std::fflush(stdout);
    }
  }
  if (!gpucap_active() || !pc_moment_met(d.moment, info)) return;
  const u32 vram_hash = gpu_soft_vram_hash();
  d.done = 1;
  gpucap_end();
  PcGpuDisplay disp;
  gpu_soft_display(&disp);
  char scene[64];
  std::snprintf(scene, sizeof scene, "gpucap-%s", d.moment_text);
  if (pc_frametarget_write_with(&d.target, fill_capture, scene, err, sizeof err) != 0)
    ps1_fatal("--dump-gpu-at %s: %s", d.moment_text, err);
  std::printf("pc_game: captured GPU input up to moment %s to %s: %u words, %u primitives, pass=%u cd=%u since=%u vblank=%u vram_hash=0x%08x sx=%u sy=%u mode=%u\n",
              d.moment_text, d.target.path, gpucap_event_words(), gpucap_primitives(), info.pass, info.checkpoints,
              info.since_checkpoint, pc_clock_vblanks(), vram_hash, disp.start_x, disp.start_y, disp.mode);
  std::fflush(stdout);
  after_dump();
}

void write_moment_dump(PcDump& d, const PcPassInfo& info) {
  d.done = 1;
  PcDisplayArea area;
  pc_display_area(&area);
  PcGpuDisplay disp;
  gpu_soft_display(&disp);
  char err[256];
  if (d.vram) {
    if (pc_frametarget_write_vram(&d.target, gpu_soft_vram(), err, sizeof err) != 0)
      ps1_fatal("--dump-vram-at %s: %s", d.moment_text, err);
    area = PcDisplayArea{0, 0, PC_VRAM_WIDTH, PC_VRAM_HEIGHT, 0, 0};
  } else if (pc_frametarget_write(&d.target, gpu_soft_vram(), &area, err, sizeof err) != 0) {
    ps1_fatal("--dump-at %s: %s", d.moment_text, err);
  }
  std::fprintf(stderr, "pc_game: dumped moment %s (%ux%u%s) to %s: pass=%u cd=%u since=%u vblank=%u stage=%d window=0x%08x buf=%u counter=%u db=0x%08x off=%u sx=%u sy=%u mode=%u\n",
              d.moment_text, area.width, area.height, area.rgb24 ? ", 24-bit" : "", d.target.path, info.pass,
              info.checkpoints, info.since_checkpoint, pc_clock_vblanks(), static_cast<i8>(ps1_r8(kStageAddr)),
              ps1_r32(kWindowAddr), frame_buffer_index(), frame_counter(), frame_current_buffer(),
              disp.display_off, disp.start_x, disp.start_y, disp.mode);
  std::fflush(stderr);
  after_dump();
}

}  // namespace

void pc_framedump_attach(PcDumpList* list) { dumps = list; }

void on_pass(PcPassInfo info) {
  if (!dumps) return;
  for (u32 i = 0; i < dumps->count && i < PC_DUMPS_MAX; i++) {
    PcDump& d = dumps->dumps[i];
    if (d.done || !d.at_moment) continue;  // --dump-frame dumps belong to the vertical blank
    if (d.gpu)
      run_capture(d, info);
    else if (pc_moment_met(d.moment, info))
      write_moment_dump(d, info);
  }
}

int pc_frametarget_write(PcOutTarget* t, const u16* vram, const PcDisplayArea* area, char* err, std::size_t errsz) {
  std::size_t n = area->width && area->height ? pc_display_rgb(vram, area, picture, sizeof picture) : 0;
  if (n == 0) {
    set_err(err, errsz, "the display area %ux%u does not fit the picture buffer", area->width, area->height);
    return -1;
  }
  Picture p{picture, area->width, area->height};
  return pc_frametarget_write_with(t, fill_png, &p, err, errsz);
}

int pc_frametarget_write_vram(PcOutTarget* t, const u16* vram, char* err, std::size_t errsz) {
  const PcDisplayArea all{0, 0, PC_VRAM_WIDTH, PC_VRAM_HEIGHT, 0, 0};
  pc_display_rgb(vram, &all, vram_picture, sizeof vram_picture);
  Picture p{vram_picture, PC_VRAM_WIDTH, PC_VRAM_HEIGHT};
  return pc_frametarget_write_with(t, fill_png, &p, err, errsz);
}

int pc_frametarget_write_with(PcOutTarget* t, PcOutFill fill, void* obj, char* err, std::size_t errsz) {
  if (err && errsz) err[0] = 0;
  return publish(t, fill, obj, err, errsz);
}
