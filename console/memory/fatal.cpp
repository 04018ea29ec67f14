#include "console/memory/fatal.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/memory/r4.h"
#include "host/files/symbols.h"

namespace {

PcFatalHook g_hook;
PcFinalizer g_finalizer;
std::atomic<PcFinalizer> g_signal_slots[4];
PcThreadQuery g_thread_query;

struct MissingRow {
  const char* name;
  u32 address;
  u32 size;
};

// The development kit's host file-server calls; a normal run never reaches them.
constexpr MissingRow kMissingLib[] = {
    {"PCclose", 0x8007699C, 16},
    {"PCopen", 0x8007697C, 32},
    {"PCread", 0x800769AC, 192},
};
constexpr u32 kMissingLibCount = 3;

// Game functions without a host version: none in this build.
constexpr MissingRow* kMissingFunc = nullptr;
constexpr u32 kMissingFuncCount = 0;
u8* g_missing_seen;

int g_mode;  // 0 unread, 1 abort, 2 log

int current_mode() {
  if (g_mode) return g_mode;
  const char* v = std::getenv("QOR_PC_MISSING");
  if (!v || !*v || std::strcmp(v, "abort") == 0)
    g_mode = 1;
  else if (std::strcmp(v, "log") == 0)
    g_mode = 2;
  else
    ps1_fatal("QOR_PC_MISSING=%s: the values are abort (the default) and log", v);
  return g_mode;
}

u32 backtrace(void** out, u32 max) {
  if (!out || max == 0) return 0;
  if (max > 65535) max = 65535;
  // pc_host_backtrace skips its own frame; skip ours as well.
  void* buf[80];
  int want = static_cast<int>(max + 1 < 80 ? max + 1 : 80);
  int n = pc_host_backtrace(buf, want);
  if (n <= 1) return 0;
  u32 count = static_cast<u32>(n - 1) < max ? static_cast<u32>(n - 1) : max;
  std::memcpy(out, buf + 1, sizeof(void*) * count);
  return count;
}

void where() {
  u32 handle = g_thread_query ? g_thread_query() : PC_MAIN_THREAD_HANDLE;
  std::fprintf(stderr, "  thread: 0x%08X%s\n", handle,
               handle == PC_MAIN_THREAD_HANDLE ? " (the scheduler/main thread)" : "");
  void* frames[12];
  u32 n = backtrace(frames, 12);
  for (u32 i = 0; i < n; ++i) {
    u32 off = 0;
    char sym[256];
    const char* name = pc_r4_host_name(frames[i], &off);
    const bool known = pc_win_backtrace_name(frames[i], sym, sizeof sym) != 0;
    // MENDED: the nearest table function below a return address was named
    // first, so a frame of a static or internal function (in no table) bore
    // an unrelated game function's name. The host's symbol table names the
    // real one; the table's name stands only where the two agree (the frame
    // is that game function's own) or the host knows no name.
    const char* plus = known ? std::strrchr(sym, '+') : nullptr;
    const bool same = name && plus && std::strtoull(plus + 1, nullptr, 16) == off;
    if (name && (same || !known))
      std::fprintf(stderr, "  from: %s+0x%x (nearest game function below %p)\n", name, off, frames[i]);
    else if (known)
      std::fprintf(stderr, "  from: %s (%p)\n", sym, frames[i]);
    else
      std::fprintf(stderr, "  from: %p\n", frames[i]);
  }
}

[[noreturn]] void trap_end() {
  where();
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void ps1_fatal(const char* format, ...) {
  char msg[320];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(msg, sizeof msg, format, ap);
  va_end(ap);
  if (g_hook) g_hook(msg);
  pc_runtime_signal_finalize();
  std::fprintf(stderr, "ps1: %s\n", msg);
  std::fflush(stderr);
  std::abort();
}

PcFatalHook ps1_set_fatal_hook(PcFatalHook hook) {
  PcFatalHook old = g_hook;
  g_hook = hook;
  return old;
}
PcFatalHook ps1_fatal_hook() { return g_hook; }

void pc_runtime_set_finalizer(PcFinalizer fn) { g_finalizer = fn; }

int pc_runtime_add_signal_finalizer(PcFinalizer fn) {
  for (auto& slot : g_signal_slots) {
    PcFinalizer cur = slot.load(std::memory_order_acquire);
    if (cur == fn) return 0;
    if (cur == nullptr) {
      PcFinalizer expected = nullptr;
      if (slot.compare_exchange_strong(expected, fn, std::memory_order_acq_rel)) return 0;
      if (expected == fn) return 0;
    }
  }
  return -1;
}

void pc_runtime_signal_finalize() {
  for (auto& slot : g_signal_slots)
    if (PcFinalizer f = slot.load(std::memory_order_acquire)) f();
}

void pc_runtime_finalize() {
  if (g_finalizer) g_finalizer();
  pc_runtime_signal_finalize();
}

void pc_runtime_set_thread_query(PcThreadQuery fn) { g_thread_query = fn; }

void pc_missing_lib(u32 index) {
  if (index >= kMissingLibCount)
    ps1_fatal("pc_missing_lib: stub index %u is out of range (%u stubs)", index, kMissingLibCount);
  current_mode();
  pc_runtime_finalize();
  std::fprintf(stderr, "pc_missing_lib: %s (0x%08X, a Psy-Q library function with no HLE)\n",
               kMissingLib[index].name, kMissingLib[index].address);
  trap_end();
}

int pc_missing_func(u32 index) {
  if (index >= kMissingFuncCount)
    ps1_fatal("pc_missing_func: stub index %u is out of range (%u stubs)", index, kMissingFuncCount);
  const MissingRow& row = kMissingFunc[index];
  if (current_mode() == 2) {
    if (!g_missing_seen) {
      g_missing_seen = static_cast<u8*>(std::calloc(kMissingFuncCount, 1));
      if (!g_missing_seen) ps1_fatal("pc_missing_func: out of memory");
    }
    if (!g_missing_seen[index]) {
      g_missing_seen[index] = 1;
      std::fprintf(stderr, "pc_missing_func: %s (0x%08X, %u bytes asm)\n", row.name, row.address, row.size);
    }
    return 0;
  }
  pc_runtime_finalize();
  std::fprintf(stderr, "pc_missing_func: %s (0x%08X, %u bytes asm)\n", row.name, row.address, row.size);
  trap_end();
}

void pc_missing_stop(const char* name, const char* reason) {
  u32 address = 0;
  if (const char* f = std::strstr(name, "func_")) address = static_cast<u32>(std::strtoul(f + 5, nullptr, 16));
  if (g_hook) ps1_fatal("pc_missing_func: %s (0x%08X, %s)", name, address, reason);
  current_mode();
  pc_runtime_finalize();
  std::fprintf(stderr, "pc_missing_func: %s (0x%08X, %s)\n", name, address, reason);
  trap_end();
}

void pc_hook_stale_tail(const char* name) { pc_missing_stop(name, "tail entered from a stale st0e copy"); }

void pc_hook_stale_tail_entry(const char* path, const char* text) {
  char name[160];
  const char* last = path ? std::strrchr(path, '/') : nullptr;
  if (!last) {
    std::snprintf(name, sizeof name, "%s", text);
  } else {
    const char* start = path;
    for (const char* p = last - 1; p >= path; --p)
      if (*p == '/') {
        start = p + 1;
        break;
      }
    std::snprintf(name, sizeof name, "%.*s:%s", static_cast<int>(last - start), start, text);
  }
  pc_hook_stale_tail(name);
}

void PCopen() { pc_missing_lib(1); }
void PCclose() { pc_missing_lib(0); }
void PCread() { pc_missing_lib(2); }
PC_R4_FN(PCopen, 0x8007697C)
PC_R4_FN(PCclose, 0x8007699C)
PC_R4_FN(PCread, 0x800769AC)
