#include "host/files/symbols.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
pthread_mutex_t g_sym_lock = PTHREAD_MUTEX_INITIALIZER;

// The process's modules as libdw sees them, made at the first lookup. Their
// full symbol tables name static and internal functions, which the dynamic
// symbol table (dladdr) leaves out and so names after an unrelated one.
Dwfl* g_dwfl;
bool g_dwfl_tried;

Dwfl* process_modules() {
  if (g_dwfl_tried) return g_dwfl;
  g_dwfl_tried = true;
  static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, nullptr};
  Dwfl* d = dwfl_begin(&callbacks);
  if (!d) return nullptr;
  if (dwfl_linux_proc_report(d, getpid()) != 0 || dwfl_report_end(d, nullptr, nullptr) != 0) {
    dwfl_end(d);
    return nullptr;
  }
  g_dwfl = d;
  return d;
}

// The symbol holding `probe` and its start: from the full symbol table, else
// from the dynamic one.
const char* symbol_of(const void* probe, std::uintptr_t* start) {
  const auto at = reinterpret_cast<std::uintptr_t>(probe);
  if (Dwfl* d = process_modules())
    if (Dwfl_Module* m = dwfl_addrmodule(d, at)) {
      GElf_Off off = 0;
      GElf_Sym sym;
      if (const char* name = dwfl_module_addrinfo(m, at, &off, &sym, nullptr, nullptr, nullptr)) {
        *start = at - off;
        return name;
      }
    }
  Dl_info info{};
  if (dladdr(probe, &info) && info.dli_sname) {
    *start = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
    return info.dli_sname;
  }
  return nullptr;
}

}  // namespace

int pc_host_backtrace(void** out, int max) {
  if (!out || max <= 0) return 0;
  // One extra slot for this frame, which the caller does not want.
  void* buf[256];
  int want = max + 1 < 256 ? max + 1 : 256;
  int n = ::backtrace(buf, want);
  if (n <= 1) return 0;
  int count = n - 1 < max ? n - 1 : max;
  std::memcpy(out, buf + 1, sizeof(void*) * static_cast<std::size_t>(count));
  return count;
}

int pc_win_backtrace_name(const void* code, char* buf, std::size_t size) {
  if (!buf || size == 0) return 0;
  buf[0] = 0;
  pthread_mutex_lock(&g_sym_lock);
  int ok = 0;
  // A return address after a call that never returns lies past its function's
  // end; the byte before it is still inside.
  const void* probe = static_cast<const char*>(code) - 1;
  std::uintptr_t start = 0;
  if (const char* sname = symbol_of(probe, &start)) {
    int status = -1;
    char* plain = abi::__cxa_demangle(sname, nullptr, nullptr, &status);
    const char* name = (status == 0 && plain) ? plain : sname;
    unsigned long long off = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(code) - start);
    std::snprintf(buf, size, "%s+0x%llx", name, off);
    std::free(plain);
    ok = 1;
  }
  pthread_mutex_unlock(&g_sym_lock);
  return ok;
}
