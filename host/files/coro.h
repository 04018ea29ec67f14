// Machine-level pieces of the coroutines: stack memory with a guard page, the
// context switch, and the bounds of the current stack as the host tracks them.
#pragma once
#include <cstddef>

// The system page size.
std::size_t pc_win_stack_page();
// A read-write region of size bytes whose lowest guard bytes are inaccessible
// (on Windows guard pages, with room below them to report the fault).
// Null with errno ENOMEM when the region cannot be had, and EACCES when the
// guard could not be set (the region is released again).
void* pc_win_stack_map(std::size_t size, std::size_t guard);
// Releases a region of pc_win_stack_map.
void pc_win_stack_unmap(void* base);
// Called (on the alternate signal stack) when a fault lands in a guard page,
// after the message is written and before the process aborts. Must be
// async-signal-safe.
using PcWinStackOverflowHook = void (*)();
void pc_win_stack_set_overflow_hook(PcWinStackOverflowHook fn);

// The stack bounds the host keeps for the running stack. On this host only the
// address sanitizer keeps such a record; fake is its fake-stack handle.
struct PcWinStackBounds {
  void* base;     // top
  void* limit;    // lowest usable address
  void* dealloc;  // the mapping base
  void* fake;
};
// Before a switch: tells the host that the stack of to becomes current. from's
// fake stack is dropped when leaving for good (the stack is about to go away).
void pc_win_stack_leave(PcWinStackBounds* from, const PcWinStackBounds* to, bool for_good);
// After a switch, on the stack that now runs: completes the change and gives
// the bounds of the stack that was left (0 when the host does not know them).
void pc_win_stack_arrived(PcWinStackBounds* self, void** left_limit, std::size_t* left_size);
// Whether the host keeps such a record at all: where it keeps none the two
// calls above do nothing, and a switch leaves them out.
#if defined(__unix__) && !defined(__SANITIZE_ADDRESS__)
inline constexpr bool PC_WIN_STACK_RECORD = false;
#else
inline constexpr bool PC_WIN_STACK_RECORD = true;
#endif

// Lays out the first frame of a new stack whose 16-byte aligned top is given:
// 256 zeroed bytes, the current floating-point control state, and the entry
// trampoline as the return slot. Returns the stack pointer to switch to.
void* pc_win_coro_prepare(void* top);

extern "C" {
// Saves the callee-saved registers and the floating-point control state on the
// current stack, stores the stack pointer at *save, loads resume and restores
// its state.
void pc_win_coro_switch(void** save, void* resume);
// The first return address of a new stack: calls pc_win_start, which never returns.
void pc_be_trampoline();
// Defined by the coroutine layer above.
[[noreturn]] void pc_win_start();
}
