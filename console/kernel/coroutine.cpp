#include "console/kernel/coroutine.h"

#include <cerrno>
#include <cstdlib>

#include "console/memory/fatal.h"

namespace {

PcCoroutine g_main;
PcCoroutine* g_running = &g_main;
PcCoroutine* g_live;
PcCoroutine* g_pending;
PcCoroutine* g_switch_from;
PcCoroFreeHook g_free_hook;
bool g_exit_registered;

void unlink(PcCoroutine* co) {
  if (co->prev)
    co->prev->next = co->next;
  else if (g_live == co)
    g_live = co->next;
  if (co->next) co->next->prev = co->prev;
  co->prev = co->next = nullptr;
}

void release(PcCoroutine* co) {
  unlink(co);
  pc_win_stack_unmap(co->map_base);
  if (g_free_hook) g_free_hook(co);
  std::free(co);
}

void release_pending() {
  if (PcCoroutine* p = g_pending) {
    g_pending = nullptr;
    release(p);
  }
}

// On the stack that has just been switched to: finish the host's side of the
// switch and remember the bounds of the stack that was left.
void arrived() {
  if constexpr (PC_WIN_STACK_RECORD) {
    void* lo = nullptr;
    std::size_t n = 0;
    pc_win_stack_arrived(&g_running->bounds, &lo, &n);
    if (g_switch_from && lo) {
      g_switch_from->bounds.limit = lo;
      g_switch_from->bounds.base = static_cast<char*>(lo) + n;
    }
    g_switch_from = nullptr;
  }
  release_pending();
}

}  // namespace

extern "C" void pc_win_start() {
  arrived();
  g_running->entry();
  ps1_fatal("coroutine: the entry function returned (a kernel thread never returns)");
}

PcCoroutine* pc_coro_new(PcCoroEntry entry, u64 stack_size) {
  if (!entry) ps1_fatal("pc_coro_new: no entry function");
  const std::size_t page = pc_win_stack_page();
  std::size_t size = stack_size ? static_cast<std::size_t>(stack_size) : PC_CORO_DEFAULT_STACK;
  size = (size + page - 1) / page * page;
  void* base = pc_win_stack_map(size + page, page);
  if (!base) {
    if (errno == EACCES) ps1_fatal("pc_coro_new: cannot protect the guard page");
    ps1_fatal("pc_coro_new: cannot map a %zu-byte stack", size);
  }
  auto* co = static_cast<PcCoroutine*>(std::calloc(1, sizeof(PcCoroutine)));
  if (!co) {
    pc_win_stack_unmap(base);
    ps1_fatal("pc_coro_new: out of memory");
  }
  co->entry = entry;
  co->map_base = base;
  co->map_size = size + page;
  co->stack_low = static_cast<char*>(base) + page;
  co->stack_size = size;
  void* top = static_cast<char*>(co->stack_low) + size;
  co->sp = pc_win_coro_prepare(top);
  co->bounds.base = top;
  co->bounds.limit = co->stack_low;
  co->bounds.dealloc = base;
  co->next = g_live;
  if (g_live) g_live->prev = co;
  g_live = co;
  if (!g_exit_registered) {
    g_exit_registered = true;
    std::atexit(pc_coro_release_all);
  }
  return co;
}

void pc_coro_switch(PcCoroutine* from, PcCoroutine* to) {
  if (from != g_running) ps1_fatal("pc_coro_switch: the coroutine to suspend is not the running one");
  if (from == to) return;
  if (to->destroyed) ps1_fatal("pc_coro_switch: the coroutine to run has been destroyed");
  g_running = to;
  const bool for_good = from->destroyed != 0;
  if (for_good) g_pending = from;
  if constexpr (PC_WIN_STACK_RECORD) {
    g_switch_from = from;
    pc_win_stack_leave(&from->bounds, &to->bounds, for_good);
  }
  pc_win_coro_switch(&from->sp, to->sp);
  arrived();
}

void pc_coro_destroy(PcCoroutine* co) {
  if (co == &g_main) ps1_fatal("pc_coro_destroy: the main coroutine cannot be destroyed");
  if (co == g_running) {
    if (co->destroyed) ps1_fatal("pc_coro_destroy: the running coroutine is already destroyed");
    co->destroyed = 1;
    return;
  }
  if (co->destroyed) ps1_fatal("pc_coro_destroy: the coroutine is already destroyed");
  release(co);
}

PcCoroutine* pc_coro_current() { return g_running; }
PcCoroutine* pc_coro_main() { return &g_main; }
void* pc_coro_stack_low(const PcCoroutine* co) { return co->stack_low; }
void pc_coro_set_free_hook(PcCoroFreeHook fn) { g_free_hook = fn; }

void pc_coro_release_all() {
  release_pending();
  PcCoroutine* co = g_live;
  while (co) {
    PcCoroutine* next = co->next;
    if (co != g_running) release(co);
    co = next;
  }
}
