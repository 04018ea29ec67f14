// The four cooperative task slots: each a console kernel thread that the frame
// loop switches to once a frame, and the boot task that slot 0 starts with.
#pragma once
#include "game/core/gamecode.h"

struct ThreadSlot {
  /* 0x00 */ u16 state;  // kSlot* values; bit 0x40 is set and cleared on its own
  /* 0x02 */ i16 sleep_frames;
  /* 0x04 */ u8 pad_04[4];
  /* 0x08 */ u32 thread;
  /* 0x0C */ u32 tcb;
  /* 0x10 */ u32 stack_top;
  /* 0x14 */ u8 pad_14[0x30];
  /* 0x44 */ u32 gp;
  /* 0x48 */ u8 pad_48[0x18];
  /* 0x60 */ u16 work[8];
  /* 0x70 */ u8 stop_callbacks;  // vertical-blank handling stopped while the task runs
  /* 0x71 */ u8 work_bytes[15];
};
QOR_AT(ThreadSlot, state, 0x00);
QOR_AT(ThreadSlot, sleep_frames, 0x02);
QOR_AT(ThreadSlot, thread, 0x08);
QOR_AT(ThreadSlot, tcb, 0x0C);
QOR_AT(ThreadSlot, stack_top, 0x10);
QOR_AT(ThreadSlot, gp, 0x44);
QOR_AT(ThreadSlot, work, 0x60);
QOR_AT(ThreadSlot, stop_callbacks, 0x70);
QOR_AT(ThreadSlot, work_bytes, 0x71);
QOR_SIZE(ThreadSlot, 128);

inline constexpr u16 kSlotFree = 0, kSlotSleeping = 1, kSlotOpened = 2, kSlotReady = 4, kSlotRunning = 127;
inline constexpr u16 kSlotFlag40 = 0x40;

inline constexpr u32 kThreadSlotCount = 4;
// Slot 0 holds the boot, title and main game tasks; the fade task, which also
// runs the loading screens, opens slot 2. Nothing opens slots 1 and 3.
inline constexpr i32 kSlotGameTask = 0, kSlotFadeTask = 2;
inline constexpr Ps1Address kThreadSlotsAddr = 0x801F8100;
inline constexpr Ps1Address kThreadSlotsLast = 0x801F82FF;
inline constexpr Ps1Address kCurrentSlotPtr = 0x801F8300;  // the slot being run, slot 0 outside the runner
inline constexpr Ps1Address kSlotStackTop0 = 0x801FEC00;   // + 0x400 a slot
inline constexpr Ps1Address kReopenFlag = 0x800979D8;
inline constexpr Ps1Address kReopenEntry = 0x80098158;
inline constexpr Ps1Address kSlotWordsSource = 0x80080870;  // 9 words copied at set-up
inline constexpr Ps1Address kSlotWordsDest = 0x801F8000;
inline constexpr u32 kSlotWordCount = 9;
inline constexpr u32 kSlotTcbStatusOffset = 148;  // register word 35 of the thread block
inline constexpr u32 kSlotTcbStatus = 0x40000404;
inline constexpr Ps1Address kBootTaskRecord = 0x80098B1C;  // its first byte is the state
inline constexpr Ps1Address kBootHandlerTable = 0x80080894;
inline constexpr u32 kBootSleepOneFrame = 0x00010001;  // state 1, one frame, as one word
inline constexpr Ps1Address kScratchByte74 = 0x1F800074;  // cleared by the boot task
// The title task's three start words.
inline constexpr Ps1Address kTitleStartWord = 0x80098AA8;

using TaskEntry = void (*)();

inline Ps1Address thread_slot_addr(u32 slot) { return kThreadSlotsAddr + 128 * slot; }
inline ThreadSlot& thread_slot(u32 slot) { return ps1_rec<ThreadSlot>(thread_slot_addr(slot)); }
inline ThreadSlot& thread_current_slot() { return ps1_rec<ThreadSlot>(ps1_r32(kCurrentSlotPtr)); }

void Thread_init_slots();
void Thread_open_slot(i32 slot, TaskEntry entry);
void Thread_slots_run();
void Thread_yield_with_value(i32 n);
void Thread_exit();
void Thread_close_slot(i32 slot);
void Thread_request_reopen(TaskEntry entry);
void Thread_set_slot_flag_40(i32 slot);
void Thread_clear_slot_flag_40(i32 slot);
void Thread_clear_slot_tail();
void Thread_load_slot_program();
void Thread_reload_current_program();

// The console moved its stack around heavy routines; the host keeps its own.
void Stack_switch_scratchpad();
void Stack_restore_scratchpad();
void Stack_switch_high();
void Stack_restore_high();
i32 Stack_test_below_limit();

// The boot task of slot 0 and the handlers its table names.
void Boot_run_task();
// Each is called through the table with the task's record.
void Boot_init_task(Ps1Address record);
void Boot_start_title_task(Ps1Address record);
void Boot_idle_task_state(Ps1Address record);

// Boot_init_task's primitives: two draw modes and two black full-screen rectangles.
inline constexpr Ps1Address kBootDrawMode0 = 0x80098A10, kBootDrawMode1 = 0x80098A1C;
inline constexpr Ps1Address kBootRect0 = 0x80098A28, kBootRect1 = 0x80098A38;
