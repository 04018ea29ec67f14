// Host call chains and symbol names through the system's debug-help library.
#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "host/files/symbols.h"

namespace {
std::mutex g_sym_lock;
bool g_sym_ready;
}  // namespace

int pc_host_backtrace(void** out, int max) {
  if (!out || max <= 0) return 0;
  // Skips this frame, which the caller does not want.
  USHORT n = CaptureStackBackTrace(1, static_cast<DWORD>(max < 62 ? max : 62), out, nullptr);
  return n;
}

int pc_win_backtrace_name(const void* code, char* buf, std::size_t size) {
  if (!buf || size == 0) return 0;
  buf[0] = 0;
  std::lock_guard<std::mutex> hold(g_sym_lock);
  HANDLE process = GetCurrentProcess();
  if (!g_sym_ready) {
    SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS);
    if (!SymInitialize(process, nullptr, TRUE)) return 0;
    g_sym_ready = true;
  }
  alignas(SYMBOL_INFO) char store[sizeof(SYMBOL_INFO) + 256];
  auto* sym = reinterpret_cast<SYMBOL_INFO*>(store);
  std::memset(store, 0, sizeof store);
  sym->SizeOfStruct = sizeof(SYMBOL_INFO);
  sym->MaxNameLen = 255;
  DWORD64 off = 0;
  // A return address after a call that never returns lies past its
  // function's end; the byte before it is still inside.
  const DWORD64 probe = reinterpret_cast<DWORD64>(code) - 1;
  if (!SymFromAddr(process, probe, &off, sym) || !sym->Name[0]) return 0;
  std::snprintf(buf, size, "%s+0x%llx", sym->Name, static_cast<unsigned long long>(off + 1));
  return 1;
}
