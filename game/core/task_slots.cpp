/*
 * Runs four task slots as cooperative kernel threads. Thread_slots_run, on the main thread,
 * switches to each slot that is due, and the task gives control back itself by yielding, exiting
 * or asking to be reopened. Those task-side calls find their own record through the current-slot
 * pointer, so they belong inside a running task. Thread_init_slots has to come before
 * Thread_open_slot, which uses the stack top and gp it stores. The boot task is one such thread,
 * stepping a handler table by a state byte.
 */
#include "game/core/task_slots.h"

#include "console/gpu/libgpu.h"
#include "console/kernel/kernel.h"
#include "game/core/core.h"

namespace {

inline constexpr u32 kMainThread = PC_THREAD_HANDLE_BASE;

// The state is compared whole. A sleeping slot with bit 0x40 added reads 0x41, matches no case,
// and neither runs nor counts down until the bit is cleared.
bool slot_runs(ThreadSlot& s) {
  switch (s.state) {
    case kSlotSleeping:
      // Counted down before the test, so a sleep of 1 runs on the very next pass and a sleep of 3
      // on the third.
      s.sleep_frames = c_s16(s.sleep_frames - 1);
      return s.sleep_frames == 0;
    case kSlotOpened:
    case kSlotReady:
    case kSlotRunning:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Thread_init_slots() {
  const u32 gp = pc_kernel_tcb(0)->reg[28];
  for (u32 i = 0; i < kThreadSlotCount; ++i) {
    ThreadSlot& s = thread_slot(i);
    s.state = kSlotFree;
    // Slot i takes thread block i + 1, because block 0 is the main thread's.
    s.tcb = ps1_r32(PC_KERNEL_TCB_PTR) + sizeof(ThreadControlBlock) * (i + 1);
    s.stack_top = kSlotStackTop0 + 0x400 * i;
    s.gp = gp;
    ps1_w32(s.tcb + kSlotTcbStatusOffset, kSlotTcbStatus);
    s.stop_callbacks = 0;
  }
  for (u32 i = 0; i < kSlotWordCount; ++i) ps1_w32(kSlotWordsDest + 4 * i, ps1_r32(kSlotWordsSource + 4 * i));
  ps1_w32(kCurrentSlotPtr, kThreadSlotsAddr);
}
PC_R4_FN(Thread_init_slots, PLACEHOLDER)

void Thread_open_slot(i32 slot, TaskEntry entry) {
  ThreadSlot& s = thread_slot(static_cast<u32>(slot));
  PsyQ_EnterCriticalSection();
  s.thread = OpenTh(entry, s.stack_top, s.gp);
  PsyQ_ExitCriticalSection();
  s.state = kSlotOpened;
}
PC_R4_FN(Thread_open_slot, PLACEHOLDER)

void Thread_slots_run() {
  ps1_w32(kCurrentSlotPtr, kThreadSlotsAddr);
  // The slot pointer is the loop variable. After slot 3 it becomes 0x801F8300, one past the last
  // slot byte, and the loop ends.
  for (Ps1Address at = kThreadSlotsAddr; at <= kThreadSlotsLast; at = ps1_r32(kCurrentSlotPtr)) {
    ThreadSlot& s = ps1_rec<ThreadSlot>(at);
    if (slot_runs(s)) {
      if (s.stop_callbacks) StopCallback();
      // Set before the switch, so a task that comes back without writing its own state is due
      // again next pass; yield and exit overwrite it.
      s.state = kSlotRunning;
      ChangeTh(s.thread);
      if (s.stop_callbacks) {
        ResetCallback();
        VSyncCallback(frame_vsync_tick);
        s.stop_callbacks = 0;
      }
      // Done on the main thread, since a task cannot close the thread it is running on. The new
      // entry gets the same stack from its top and first runs on the next pass.
      if (ps1_r32(kReopenFlag)) {
        ps1_w32(kReopenFlag, 0);
        PsyQ_EnterCriticalSection();
        CloseTh(s.thread);
        s.thread = OpenTh(game_fn_entry<void()>(ps1_r32(kReopenEntry), "task reopen entry"), s.stack_top, s.gp);
        PsyQ_ExitCriticalSection();
      }
    }
    ps1_w32(kCurrentSlotPtr, at + sizeof(ThreadSlot));
  }
}
PC_R4_FN(Thread_slots_run, PLACEHOLDER)

void Thread_yield_with_value(i32 n) {
  // MENDED: the console kept n as a 16-bit count and counted it down to 0, so
  // 0 or less slept 65,536 - |n| frames and 65,536 or more n mod 65,536; no
  // caller means either.
  if (n <= 0 || n > 0xFFFF) ps1_fatal("Thread_yield_with_value: %d frames is not a count from 1 to 65535", n);
  ThreadSlot& s = thread_current_slot();
  s.sleep_frames = c_s16(n);
  s.state = kSlotSleeping;
  ChangeTh(kMainThread);
}
PC_R4_FN(Thread_yield_with_value, PLACEHOLDER)

void Thread_exit() {
  ThreadSlot& s = thread_current_slot();
  s.state = kSlotFree;
  PsyQ_EnterCriticalSection();
  CloseTh(s.thread);
  PsyQ_ExitCriticalSection();
  ChangeTh(kMainThread);
}
PC_R4_FN(Thread_exit, PLACEHOLDER)

void Thread_close_slot(i32 slot) {
  ThreadSlot& s = thread_slot(static_cast<u32>(slot));
  s.state = kSlotFree;
  CloseTh(s.thread);
}
PC_R4_FN(Thread_close_slot, PLACEHOLDER)

void Thread_request_reopen(TaskEntry entry) {
  ps1_w32(kReopenFlag, 1);
  ps1_w32(kReopenEntry, game_fn_addr(entry));
  ChangeTh(kMainThread);
}
PC_R4_FN(Thread_request_reopen, PLACEHOLDER)

void Thread_set_slot_flag_40(i32 slot) { thread_slot(static_cast<u32>(slot)).state |= kSlotFlag40; }
PC_R4_FN(Thread_set_slot_flag_40, PLACEHOLDER)

void Thread_clear_slot_flag_40(i32 slot) {
  thread_slot(static_cast<u32>(slot)).state &= static_cast<u16>(~kSlotFlag40);
}
PC_R4_FN(Thread_clear_slot_flag_40, PLACEHOLDER)

void Thread_clear_slot_tail() {
  // The stop_callbacks byte lies between the two work areas and is left as it is.
  ThreadSlot& s = thread_current_slot();
  for (u16& w : s.work) w = 0;
  for (u8& b : s.work_bytes) b = 0;
}
PC_R4_FN(Thread_clear_slot_tail, PLACEHOLDER)

// Both loaded task programs from the development host's file server.
void Thread_load_slot_program() { PCopen(); }
PC_R4_FN(Thread_load_slot_program, PLACEHOLDER)

void Thread_reload_current_program() { PCopen(); }
PC_R4_FN(Thread_reload_current_program, PLACEHOLDER)

void Stack_switch_scratchpad() {}
PC_R4_FN(Stack_switch_scratchpad, PLACEHOLDER)

void Stack_restore_scratchpad() {}
PC_R4_FN(Stack_restore_scratchpad, PLACEHOLDER)

void Stack_switch_high() {}
PC_R4_FN(Stack_switch_high, PLACEHOLDER)

void Stack_restore_high() {}
PC_R4_FN(Stack_restore_high, PLACEHOLDER)

i32 Stack_test_below_limit() { return 0; }
PC_R4_FN(Stack_test_below_limit, PLACEHOLDER)

void Boot_run_task() {
  ps1_w8(kBootTaskRecord, 0);
  for (i32 state = 0;; state = static_cast<i8>(ps1_r8(kBootTaskRecord))) {
    game_table_fn<void(Ps1Address)>(kBootHandlerTable, static_cast<u32>(state), "boot task handler table")(
        kBootTaskRecord);
    // One word fills two fields: the low half is state 1, sleeping, the high half one sleep frame.
    ps1_w32(ps1_r32(kCurrentSlotPtr), kBootSleepOneFrame);
    ChangeTh(kMainThread);
  }
}
PC_R4_FN(Boot_run_task, PLACEHOLDER)

namespace {

void boot_black_rect(Ps1Address at) {
  ps1_w8(at + 3, 3);  // word count
  ps1_w32(at + 4, 0x62000000);
  ps1_w32(at + 8, 0);
  ps1_w16(at + 12, 320);
  ps1_w16(at + 14, 240);
}

}  // namespace

void Boot_init_task(Ps1Address record) {
  SetDispMask(1);
  const i32 tpage = GetTPage(2, 2, 0, 0);
  SetDrawMode(ps1_to_host(kBootDrawMode0), 0, 0, tpage, nullptr);
  SetDrawMode(ps1_to_host(kBootDrawMode1), 0, 0, tpage, nullptr);
  boot_black_rect(kBootRect0);
  boot_black_rect(kBootRect1);
  Screen_fx_clear_slots();
  Moji_work_reset();
  Card_clear_screen_work();
  Cd_enqueue_6(29);
  GameStateBlock& b = game_block();
  b.mode = 1;
  ps1_w8(kScratchByte74, 0);
  b.unk_10 = 0;
  b.unk_14 = 0;
  b.unk_18 = 0;
  b.unk_1A = 0;
  b.unk_54 = 0;
  b.aim_inverted = 0;
  b.unk_58 = 0;
  b.unk_59 = 0;
  for (u16& h : b.unk_70) h = 0xFFFF;
  // The raised state byte makes Boot_run_task pick the next handler, so this set-up is done once.
  ps1_w8(record, c_u8(ps1_r8(record) + 1));
}
PC_R4_FN(Boot_init_task, PLACEHOLDER)

void Boot_start_title_task(Ps1Address) {
  // Cleared before the request, because the request switches away and this thread is then closed;
  // code after it would not run.
  for (u32 i = 0; i < 3; ++i) ps1_w32(kTitleStartWord + 4 * i, 0);
  Thread_request_reopen(Title_run_task);
}
PC_R4_FN(Boot_start_title_task, PLACEHOLDER)

void Boot_idle_task_state(Ps1Address) {}
PC_R4_FN(Boot_idle_task_state, PLACEHOLDER)
