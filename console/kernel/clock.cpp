#include "console/kernel/clock.h"

#include "console/cd/cd_drive.h"
#include "console/memory/fatal.h"
#include "console/memory/r4.h"
#include "console/pad/pad.h"
#include "console/sound/sound_clock.h"

namespace {

struct Clock {
  u32 vblanks;
  u64 next_vblank;
  u32 enabled = 1;
  PcVblankFn game_fn;
  PcVblankObserver observer;
  u32 running;  // the vertical-blank handler is running
  u32 latched;  // a vertical blank arrived while it ran
  u32 depth;    // clock advances nested in one another
};

struct CpuTime {
  u64 remainder;  // below PC_CPU_UNITS_PER_TICK between charges
  u32 enabled = 1;
  u32 setup_enabled = 1;
};

struct VsyncRecord {
  u32 vblanks;  // at the last full wait
  u32 lines;
};

Clock c;
CpuTime cpu;
VsyncRecord vs;

constexpr u32 kVsyncPollUnits = 650;

// A vertical blank that is reached from inside its own handling is latched:
// the handling runs once more when the current pass ends, never nested.
void vblank_work() {
  if (c.running) {
    c.latched = 1;
    return;
  }
  c.running = 1;
  do {
    c.latched = 0;
    pc_sound_vblank_cover();
    if (c.game_fn) c.game_fn();
    pc_sound_vblank_seq();
  } while (c.latched);
  c.running = 0;
}

}  // namespace

u64 pc_clock_now() { return pc_cd_now(); }
u32 pc_clock_lines() { return static_cast<u32>(pc_cd_now() * PC_LINES_PER_VBLANK / PC_TICKS_PER_VBLANK); }
u32 pc_clock_vblanks() { return c.vblanks; }
u32 pc_clock_ticks_to_vblank() {
  const u64 now = pc_cd_now();
  return now >= c.next_vblank ? 0 : static_cast<u32>(c.next_vblank - now);
}

void pc_clock_advance(u32 ticks) {
  const u64 target = pc_cd_now() + ticks;
  if (c.depth >= PC_CLOCK_MAX_DEPTH)
    ps1_fatal("clock: time moved from %u calls nested in one another (a callback keeps waiting inside a callback)",
              c.depth + 1);
  ++c.depth;
  for (;;) {
    // Drive events due by now come before anything else at this tick.
    pc_cd_advance(0);
    const u64 now = pc_cd_now();
    if (now < c.next_vblank) {
      if (now >= target) break;
      const u64 stop = c.next_vblank < target ? c.next_vblank : target;
      pc_cd_advance(static_cast<u32>(stop - now));
      continue;
    }
    c.next_vblank += PC_TICKS_PER_VBLANK;
    pc_sound_sync();
    pc_sound_vblank(c.enabled);
    if (!c.enabled) continue;
    ++c.vblanks;
    pc_pad_vblank();
    if (c.observer) c.observer(c.vblanks);
    vblank_work();
  }
  pc_sound_sync();
  --c.depth;
}

void pc_clock_reset() {
  c.vblanks = 0;
  c.enabled = 1;
  c.game_fn = nullptr;
  c.running = c.latched = c.depth = 0;
  c.next_vblank = (pc_cd_now() / PC_TICKS_PER_VBLANK + 1) * PC_TICKS_PER_VBLANK;
  pc_sound_clock_reset();
  pc_cd_set_time_hook(pc_clock_advance);
}

void pc_clock_release() { pc_cd_set_time_hook(nullptr); }

PcVblankFn pc_clock_set_vblank_fn(PcVblankFn fn) {
  PcVblankFn old = c.game_fn;
  c.game_fn = fn;
  return old;
}

PcVblankObserver pc_clock_set_vblank_observer(PcVblankObserver fn) {
  PcVblankObserver old = c.observer;
  c.observer = fn;
  return old;
}

u32 pc_clock_set_vblank_enabled(u32 enabled) {
  u32 old = c.enabled;
  c.enabled = enabled ? 1 : 0;
  return old;
}
u32 pc_clock_vblank_enabled() { return c.enabled; }

void pc_cpu_time_charge(u32 units) {
  if (!cpu.enabled) return;
  // Tick by tick from the one remainder: a charge made at a vertical blank on
  // the way takes the ticks still pending there, inside its handler.
  cpu.remainder += units;
  while (cpu.remainder >= PC_CPU_UNITS_PER_TICK) {
    cpu.remainder -= PC_CPU_UNITS_PER_TICK;
    pc_clock_advance(1);
  }
}

void pc_cpu_time_charge_n(u32 count, u32 units) {
  for (u32 i = 0; i < count; ++i) pc_cpu_time_charge(units);
}

void pc_cpu_time_enable(u32 enabled) {
  cpu.enabled = enabled ? 1 : 0;
  cpu.remainder = 0;
}
u32 pc_cpu_time_enabled() { return cpu.enabled; }
void pc_cpu_setup_charge_enable(u32 enabled) { cpu.setup_enabled = enabled ? 1 : 0; }
u32 pc_cpu_setup_charge_enabled() { return cpu.setup_enabled; }

int VSync(int mode) {
  if (mode < 0) ps1_fatal("VSync(%d): only 0, 1 and n >= 2 are implemented (the game passes 0, 1 and 0x48)", mode);
  if (mode == 1) {
    // Polling the line counter costs time, so a polling loop ends.
    if (cpu.enabled)
      pc_cpu_time_charge(kVsyncPollUnits);
    else
      pc_clock_advance(1);
    return static_cast<int>(pc_clock_lines());
  }
  const u32 start = c.vblanks;
  for (;;) {
    if (!c.enabled)
      ps1_fatal("VSync: the callbacks are stopped (StopCallback) and no vblank will come; ResetCallback first");
    // Counts may wrap: compare their signed difference.
    const i32 passed = static_cast<i32>(mode == 0 ? c.vblanks - start : c.vblanks - vs.vblanks);
    if (passed >= (mode == 0 ? 1 : mode)) break;
    pc_clock_advance(pc_clock_ticks_to_vblank());
  }
  const u32 lines = pc_clock_lines();
  const u32 since = lines - vs.lines;
  vs.vblanks = c.vblanks;
  vs.lines = lines;
  return static_cast<int>(since);
}
PC_R4_FN(VSync, PLACEHOLDER)

PcVblankFn VSyncCallback(PcVblankFn fn) { return pc_clock_set_vblank_fn(fn); }
PC_R4_FN(VSyncCallback, PLACEHOLDER)

void ResetCallback() {
  c.enabled = 1;
  c.game_fn = nullptr;
  vs.vblanks = c.vblanks;
  vs.lines = pc_clock_lines();
}
PC_R4_FN(ResetCallback, PLACEHOLDER)

int StopCallback() { return static_cast<int>(pc_clock_set_vblank_enabled(0)); }
PC_R4_FN(StopCallback, PLACEHOLDER)

int SetVideoMode(int mode) {
  if (mode != 0) ps1_fatal("SetVideoMode(%d): only 0 (NTSC) is implemented (the game passes 0)", mode);
  return 0;
}
PC_R4_FN(SetVideoMode, PLACEHOLDER)
