#include <windows.h>
#include <xmmintrin.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/files/coro.h"

namespace {

// Guard ranges of the live stacks, read by the fault handler.
constexpr int kGuardSlots = 256;
struct GuardSlot {
  std::atomic<std::uintptr_t> base;
  std::atomic<std::uintptr_t> guard;
};
GuardSlot g_guards[kGuardSlots];
std::atomic<PcWinStackOverflowHook> g_overflow_hook;
std::atomic<bool> g_handler_installed;

// Where the system keeps the bounds of the running stack: the thread
// information block's base and limit, and the deallocation base after it
// in the thread environment block.
constexpr std::size_t kTebDeallocationStack = 0x1478;

// The thread environment block, whose first part is the information block.
char* teb() {
  char* t;
  __asm__("movq %%gs:0x30, %0" : "=r"(t));
  return t;
}
NT_TIB* tib() { return reinterpret_cast<NT_TIB*>(teb()); }
void** dealloc_slot() { return reinterpret_cast<void**>(teb() + kTebDeallocationStack); }

void put(const char* s) {
  DWORD w = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), s, static_cast<DWORD>(std::strlen(s)), &w, nullptr);
}

void put_hex(std::uintptr_t v) {
  char buf[2 + 16 + 1];
  buf[0] = '0';
  buf[1] = 'x';
  for (int i = 0; i < 16; ++i) buf[2 + i] = "0123456789abcdef"[(v >> (60 - 4 * i)) & 0xF];
  buf[18] = 0;
  put(buf);
}

// Below each stack's guard: room for the system to report the fault on the
// same stack (its report and this handler), then one page that stops all.
// A guard of PAGE_NOACCESS would leave the system no stack to report on:
// the process would end without a word (under Wine even with status 0).
constexpr std::size_t kReportRoom = 32 * 1024;

std::size_t below_guard() { return pc_win_stack_page() + kReportRoom; }

// The first touch of a guard page raises a guard-page fault (or, where the
// system counts the guard as the running stack's own, a stack overflow),
// reported on the coroutine's own stack in the room below the guard.
bool in_guard(std::uintptr_t a, bool with_room) {
  for (auto& g : g_guards) {
    const std::uintptr_t b = g.base.load(std::memory_order_relaxed);
    if (b == 0) continue;
    const std::uintptr_t lo = with_room ? b - below_guard() : b;
    if (a - lo < b - lo + g.guard.load(std::memory_order_relaxed)) return true;
  }
  return false;
}

LONG CALLBACK on_fault(EXCEPTION_POINTERS* ep) {
  const DWORD code = ep->ExceptionRecord->ExceptionCode;
  bool overflow = false;
  if ((code == EXCEPTION_GUARD_PAGE || code == EXCEPTION_ACCESS_VIOLATION) && ep->ExceptionRecord->NumberParameters >= 2)
    overflow = in_guard(static_cast<std::uintptr_t>(ep->ExceptionRecord->ExceptionInformation[1]), false);
  else if (code == EXCEPTION_STACK_OVERFLOW)
    overflow = in_guard(static_cast<std::uintptr_t>(ep->ContextRecord->Rsp), true);
  if (!overflow) return EXCEPTION_CONTINUE_SEARCH;
  if (PcWinStackOverflowHook hook = g_overflow_hook.load(std::memory_order_relaxed)) hook();
  put("ps1: coroutine: stack overflow: a console thread ran into the guard page below its stack (fault at ");
  put_hex(code == EXCEPTION_STACK_OVERFLOW ? static_cast<std::uintptr_t>(ep->ContextRecord->Rsp)
                                           : static_cast<std::uintptr_t>(ep->ExceptionRecord->ExceptionInformation[1]));
  put(")\n");
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_CONTINUE_SEARCH;
}

// The guard bytes of a live stack that begins at base; 0 for another stack.
std::size_t guard_size(void* base) {
  if (!base) return 0;
  for (auto& g : g_guards)
    if (g.base.load(std::memory_order_acquire) == reinterpret_cast<std::uintptr_t>(base))
      return g.guard.load(std::memory_order_relaxed);
  return 0;
}

void guard_add(void* base, std::size_t guard) {
  for (auto& g : g_guards) {
    if (g.base.load(std::memory_order_relaxed) == 0) {
      g.guard.store(guard, std::memory_order_relaxed);
      g.base.store(reinterpret_cast<std::uintptr_t>(base), std::memory_order_release);
      return;
    }
  }
}

void guard_remove(void* base) {
  for (auto& g : g_guards)
    if (g.base.load(std::memory_order_relaxed) == reinterpret_cast<std::uintptr_t>(base))
      g.base.store(0, std::memory_order_release);
}

}  // namespace

std::size_t pc_win_stack_page() {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  return si.dwPageSize ? si.dwPageSize : 4096;
}

void* pc_win_stack_map(std::size_t size, std::size_t guard) {
  if (size == 0 || guard >= size) {
    errno = ENOMEM;
    return nullptr;
  }
  const std::size_t below = below_guard();
  char* whole = static_cast<char*>(VirtualAlloc(nullptr, below + size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!whole) {
    errno = ENOMEM;
    return nullptr;
  }
  char* p = whole + below;
  DWORD old = 0;
  if ((guard > 0 && !VirtualProtect(p, guard, PAGE_READWRITE | PAGE_GUARD, &old)) ||
      !VirtualProtect(whole, pc_win_stack_page(), PAGE_NOACCESS, &old)) {
    VirtualFree(whole, 0, MEM_RELEASE);
    errno = EACCES;
    return nullptr;
  }
  if (!g_handler_installed.exchange(true)) AddVectoredExceptionHandler(1, on_fault);
  guard_add(p, guard);
  return p;
}

void pc_win_stack_unmap(void* base) {
  if (!base) return;
  guard_remove(base);
  VirtualFree(static_cast<char*>(base) - below_guard(), 0, MEM_RELEASE);
}

void pc_win_stack_set_overflow_hook(PcWinStackOverflowHook fn) { g_overflow_hook.store(fn); }

// The system checks unwinding (C++ exceptions) and stack growth against the
// bounds in the thread's information block: they follow every switch.
void pc_win_stack_leave(PcWinStackBounds* from, const PcWinStackBounds* to, bool for_good) {
  (void)for_good;
  NT_TIB* t = tib();
  from->base = t->StackBase;
  from->limit = t->StackLimit;
  from->dealloc = *dealloc_slot();
  t->StackBase = to->base;
  t->StackLimit = to->limit;
  // MENDED: a coroutine stack's region begins above its guard. With the
  // guard inside the region the system took its first touch for stack
  // growth, moved the guard down and let an overflow run on into the room
  // below; outside, the touch is a plain guard-page fault at the guard.
  *dealloc_slot() = static_cast<char*>(to->dealloc) + guard_size(to->dealloc);
}

void pc_win_stack_arrived(PcWinStackBounds* self, void** left_limit, std::size_t* left_size) {
  // The bounds of the stack left were taken before the switch.
  (void)self;
  *left_limit = nullptr;
  *left_size = 0;
}

void* pc_win_coro_prepare(void* top) {
  unsigned char* sp = static_cast<unsigned char*>(top) - 256;
  std::memset(sp, 0, 256);
  // The control bits only: a fresh thread starts with no exception flags raised.
  const unsigned mxcsr = _mm_getcsr() & ~0x3Fu;
  unsigned short fcw = 0;
  __asm__ volatile("fnstcw %0" : "=m"(fcw));
  std::memcpy(sp, &mxcsr, 4);
  std::memcpy(sp + 4, &fcw, 2);
  // Control state (8 bytes), xmm6-xmm15 (160), eight registers (64), return slot.
  void (*entry)() = pc_be_trampoline;
  std::memcpy(sp + 232, &entry, sizeof entry);
  return sp;
}
