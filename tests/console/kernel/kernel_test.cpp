// Console threads as coroutines, thread blocks in console RAM, events and
// critical sections.
#include "console/kernel/kernel.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/kernel/coroutine.h"
#include "console/memory/fatal.h"
#include "console/memory/memory.h"
#include "host/files/files.h"

extern "C" u32 qor_test_regs_across(void (*fn)());
extern "C" void qor_test_clobber_and_call(void (*fn)());

namespace {

constexpr u32 kMain = PC_THREAD_HANDLE_BASE;
std::vector<std::string> g_log;

class Kernel : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    pc_kernel_init();
  }
  void TearDown() override {
    pc_coro_set_free_hook(nullptr);
    pc_kernel_init();
  }
};

void to_main() { ChangeTh(kMain); }
void ping() {
  for (int i = 0;; ++i) {
    g_log.push_back("ping " + std::to_string(i) + " on " + std::to_string(pc_kernel_current_thread() - kMain));
    ChangeTh(kMain);
  }
}

TEST_F(Kernel, InitLaysOutTheThreadBlocksInConsoleRam) {
  EXPECT_EQ(ps1_r32(0x80000108), 0x80000800u);
  EXPECT_EQ(ps1_r32(0x80000110), 0x80000810u);
  EXPECT_EQ(ps1_r32(0x80000800), 0x80000810u) << "the running thread's block";
  const u32 status[4] = {0x4000, 0x1000, 0x1000, 0x1000};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(pc_kernel_tcb_addr(i), 0x80000810u + 192 * i);
    EXPECT_EQ(ps1_r32(pc_kernel_tcb_addr(i)), status[i]);
    EXPECT_EQ(static_cast<void*>(pc_kernel_tcb(i)), ps1_to_host(0x80000810u + 192 * i));
  }
  EXPECT_EQ(pc_kernel_current_thread(), kMain);
  // Block addresses follow the kernel word at the time of use.
  ps1_w32(0x80000110, 0x80001000);
  EXPECT_EQ(pc_kernel_tcb_addr(2), 0x80001000u + 384);
  ps1_w32(0x80000110, 0x80000810);
  EXPECT_DEATH(pc_kernel_tcb(4), "ps1: pc_kernel_tcb: thread index 4 out of range");
}

TEST_F(Kernel, OpenThTakesTheFreeBlocksInOrder) {
  EXPECT_EQ(OpenTh(ping, 0x801FFF00, 0x80090000), 0xFF000001u);
  EXPECT_EQ(OpenTh(ping, 0x801FEF00, 0x80090004), 0xFF000002u);
  EXPECT_EQ(OpenTh(ping, 0x801FDF00, 0x80090008), 0xFF000003u);
  const ThreadControlBlock* b = pc_kernel_tcb(2);
  EXPECT_EQ(rec_load<u32>(b, 0), 0x4000u);
  EXPECT_EQ(rec_load<u32>(b, 120), 0x80090004u);
  EXPECT_EQ(rec_load<u32>(b, 124), 0x801FEF00u);
  EXPECT_DEATH(OpenTh(ping, 0, 0), "ps1: OpenTh: no free thread control block \\(the game's table holds 4 threads\\)");
  CloseTh(0xFF000002);
  EXPECT_EQ(ps1_r32(pc_kernel_tcb_addr(2)), 0x1000u);
  EXPECT_EQ(OpenTh(ping, 0, 0), 0xFF000002u);
}

TEST_F(Kernel, ChangeThSwitchesAndResumesWhereEachLeft) {
  const u32 t = OpenTh(ping, 0, 0);
  EXPECT_EQ(ChangeTh(kMain), 1) << "to the running thread: no switch";
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(ChangeTh(t), 1);
  EXPECT_EQ(ps1_r32(0x80000800), pc_kernel_tcb_addr(0)) << "back on the main thread";
  EXPECT_EQ(ChangeTh(t), 1);
  const std::vector<std::string> want = {"ping 0 on 1", "ping 1 on 1"};
  EXPECT_EQ(g_log, want);
}

u32 g_other;
void regs_thread() {
  for (;;) qor_test_clobber_and_call(to_main);
}
void switch_to_other() { ChangeTh(g_other); }

TEST_F(Kernel, SwitchKeepsCalleeSavedRegistersAndFloatingPointControl) {
  g_other = OpenTh(regs_thread, 0, 0);
  EXPECT_EQ(qor_test_regs_across(switch_to_other), 0u)
      << "bits: rbx rbp r12 r13 r14 r15 (Windows: rbx rbp rdi rsi r12-r15 xmm6-xmm15)";
  EXPECT_EQ(qor_test_regs_across(switch_to_other), 0u);
  // Rounding mode set on another thread stays there.
  const unsigned before = _mm_getcsr();
  unsigned short fcw_before = 0;
  __asm__ volatile("fnstcw %0" : "=m"(fcw_before));
  static unsigned seen_on_thread;
  g_other = OpenTh(
      [] {
        seen_on_thread = _mm_getcsr();
        for (;;) {
          _mm_setcsr((_mm_getcsr() & ~0x6000u) | 0x6000u);  // round toward zero
          unsigned short cw = 0x0C7F;                        // x87: truncate
          __asm__ volatile("fldcw %0" ::"m"(cw));
          ChangeTh(kMain);
        }
      },
      0, 0);
  ChangeTh(g_other);
  unsigned short fcw_after = 0;
  __asm__ volatile("fnstcw %0" : "=m"(fcw_after));
  EXPECT_EQ(_mm_getcsr() & ~0x3Fu, before & ~0x3Fu);
  EXPECT_EQ(fcw_after, fcw_before);
  EXPECT_EQ(seen_on_thread & ~0x3Fu, before & ~0x3Fu) << "a new thread starts with the creator's control word";
}

std::vector<PcCoroutine*> g_freed;
void self_closer() {
  CloseTh(pc_kernel_current_thread());
  g_log.push_back("closed, still running");
  ChangeTh(kMain);
}

TEST_F(Kernel, ThreadThatClosesItselfIsReleasedAfterItSwitchesAway) {
  g_freed.clear();
  pc_coro_set_free_hook([](PcCoroutine* co) { g_freed.push_back(co); });
  const u32 t = OpenTh(self_closer, 0, 0);
  ChangeTh(t);
  EXPECT_EQ(g_log, std::vector<std::string>{"closed, still running"});
  EXPECT_EQ(g_freed.size(), 1u);
  EXPECT_EQ(ps1_r32(pc_kernel_tcb_addr(1)), 0x1000u);
  EXPECT_EQ(pc_kernel_current_thread(), kMain);
  EXPECT_DEATH(ChangeTh(t), "ps1: ChangeTh: 0xFF000001 is not an open thread \\(pc_kernel_init not called\\?\\)");
}

void reopen_own_block() {
  CloseTh(pc_kernel_current_thread());
  OpenTh(ping, 0, 0);
}

TEST_F(Kernel, ThreadMisuseIsFatal) {
  EXPECT_DEATH(CloseTh(kMain), "ps1: CloseTh: the main thread \\(0xFF000000\\) cannot be closed");
  EXPECT_DEATH(CloseTh(0xFF000004), "ps1: CloseTh: 0xFF000004 is not an open thread");
  EXPECT_DEATH(ChangeTh(0xFF000003), "ps1: ChangeTh: 0xFF000003 is not an open thread");
  EXPECT_DEATH(ChangeTh(0x12345678), "is not an open thread");
  EXPECT_DEATH(ChangeTh(OpenTh([] {}, 0, 0)),
               "ps1: coroutine: the entry function returned \\(a kernel thread never returns\\)");
  EXPECT_DEATH(ChangeTh(OpenTh(reopen_own_block, 0, 0)),
               "ps1: OpenTh: the TCB of the running thread \\(closed, not yet switched away\\) would be reopened");
  EXPECT_DEATH(ChangeTh(OpenTh([] { pc_kernel_init(); }, 0, 0)),
               "ps1: pc_kernel_init: called from a thread other than the main one");
}

TEST_F(Kernel, CoroutineMisuseIsFatal) {
  EXPECT_DEATH(pc_coro_new(nullptr, 0), "ps1: pc_coro_new: no entry function");
  EXPECT_DEATH(pc_coro_destroy(pc_coro_main()), "ps1: pc_coro_destroy: the main coroutine cannot be destroyed");
  PcCoroutine* a = pc_coro_new(ping, 0);
  PcCoroutine* b = pc_coro_new(ping, 0);
  EXPECT_DEATH(pc_coro_switch(a, b), "ps1: pc_coro_switch: the coroutine to suspend is not the running one");
  pc_coro_destroy(b);
  EXPECT_DEATH(
      {
        PcCoroutine* c = pc_coro_new(
            [] {
              pc_coro_destroy(pc_coro_current());
              pc_coro_destroy(pc_coro_current());
            },
            0);
        pc_coro_switch(pc_coro_main(), c);
      },
      "ps1: pc_coro_destroy: the running coroutine is already destroyed");
  EXPECT_EQ(static_cast<char*>(pc_coro_stack_low(a)) - static_cast<char*>(a->map_base),
            static_cast<std::ptrdiff_t>(pc_win_stack_page()));
  EXPECT_EQ(a->stack_size, PC_CORO_DEFAULT_STACK);
  PcCoroutine* odd = pc_coro_new(ping, 5000);
  EXPECT_EQ(odd->stack_size % pc_win_stack_page(), 0u);
  EXPECT_GE(odd->stack_size, 5000u);
  pc_coro_destroy(odd);
  pc_coro_destroy(a);
}

int recurse(int n) {
  volatile char pad[512];
  pad[0] = static_cast<char>(n);
  return n == 0 ? 0 : recurse(n + 1) + pad[0];
}

TEST_F(Kernel, StackOverflowHitsTheGuardPageAndEndsWithAMessage) {
  EXPECT_DEATH(ChangeTh(OpenTh([] { recurse(1); }, 0, 0)),
               "ps1: coroutine: stack overflow: a console thread ran into the guard page below its stack");
}

// The deepest frame a runaway recursion wrote, against the lowest address
// of its stack: past the guard page, the overflow ran on into memory that
// is not the stack's before anything stopped it.
char* g_stack_low;
char* g_deepest;
int dig(int n) {
  volatile char pad[512];
  pad[0] = static_cast<char>(n);
  char* here = const_cast<char*>(&pad[0]);
  if (here < g_deepest) g_deepest = here;
  return n == 0 ? 0 : dig(n + 1) + pad[0];
}
void say_where_it_stopped() {
  const char* m = g_deepest >= g_stack_low ? "the overflow stopped at the guard page\n"
                                           : "the overflow ran past the guard page\n";
  pc_win_write(2, m, std::strlen(m));
}

TEST_F(Kernel, AnOverflowStopsAtTheGuardPageItself) {
  EXPECT_DEATH(
      {
        pc_runtime_add_signal_finalizer(say_where_it_stopped);
        ChangeTh(OpenTh(
            [] {
              g_stack_low = static_cast<char*>(pc_coro_current()->stack_low);
              g_deepest = g_stack_low + pc_coro_current()->stack_size;
              dig(1);
            },
            0, 0));
      },
      "the overflow stopped at the guard page");
}

TEST_F(Kernel, TrapReportsNameTheRunningThread) {
  EXPECT_DEATH(ChangeTh(OpenTh([] { pc_missing_lib(0); }, 0, 0)), "thread: 0xFF000001");
}

int g_handler_calls;
void count_handler() { ++g_handler_calls; }

TEST_F(Kernel, EventsDeliverByModeAndState) {
  g_handler_calls = 0;
  const u32 ready = OpenEvent(0xF0000011, 0x0004, 0x2000, nullptr);
  const u32 call = OpenEvent(0xF0000011, 0x0004, 0x1000, count_handler);
  const u32 other = OpenEvent(0xF4000001, 0x0004, 0x2000, nullptr);
  EXPECT_EQ(ready, 0xF1000000u);
  EXPECT_EQ(call, 0xF1000001u);
  DeliverEvent(0xF0000011, 0x0004);
  EXPECT_EQ(TestEvent(ready), 0) << "disabled events ignore delivery";
  EXPECT_EQ(g_handler_calls, 0);
  EnableEvent(ready);
  EnableEvent(call);
  EnableEvent(other);
  DeliverEvent(0xF0000011, 0x0004);
  DeliverEvent(0xF0000011, 0x0004);
  EXPECT_EQ(g_handler_calls, 2) << "a handler event stays enabled";
  EXPECT_EQ(TestEvent(other), 0) << "another class";
  EXPECT_EQ(TestEvent(ready), 1);
  EXPECT_EQ(TestEvent(ready), 0) << "TestEvent consumes the delivery";
  DeliverEvent(0xF0000011, 0x0004);
  EnableEvent(ready);
  EXPECT_EQ(TestEvent(ready), 0) << "EnableEvent drops a pending delivery";
  DeliverEvent(0xF0000011, 0x0004);
  UnDeliverEvent(0xF0000011, 0x0004);
  EXPECT_EQ(TestEvent(ready), 0);
  DeliverEvent(0xF0000011, 0x0004);
  DisableEvent(ready);
  EXPECT_EQ(TestEvent(ready), 0);
  CloseEvent(ready);
  EXPECT_EQ(OpenEvent(1, 2, 0x2000, nullptr), ready) << "a closed record is free again";
}

TEST_F(Kernel, EventMisuseIsFatal) {
  const char* names[] = {"EnableEvent", "DisableEvent", "CloseEvent", "TestEvent"};
  int (*calls[])(u32) = {EnableEvent, DisableEvent, CloseEvent, TestEvent};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DEATH(calls[i](0xF1000005), std::string("ps1: ") + names[i] + ": 0xF1000005 is not an open event");
    EXPECT_DEATH(calls[i](0xF1000020), std::string(names[i]) + ": 0xF1000020 is not an open event");
  }
  for (u32 i = 0; i < 32; ++i) OpenEvent(i, 0, 0x2000, nullptr);
  EXPECT_DEATH(OpenEvent(0, 0, 0, nullptr), "ps1: OpenEvent: all 32 events are open");
}

TEST_F(Kernel, CriticalSectionsOnlyCount) {
  EXPECT_EQ(PsyQ_EnterCriticalSection(), 1);
  EXPECT_EQ(PsyQ_EnterCriticalSection(), 0);
  EXPECT_EQ(pc_kernel_critical_depth(), 2u);
  PsyQ_ExitCriticalSection();
  PsyQ_ExitCriticalSection();
  PsyQ_ExitCriticalSection();
  EXPECT_EQ(pc_kernel_critical_depth(), 0u) << "an unmatched exit does not wrap";
  EXPECT_EQ(PsyQ_EnterCriticalSection(), 1);
  pc_kernel_init();
  EXPECT_EQ(pc_kernel_critical_depth(), 0u);
}

}  // namespace
