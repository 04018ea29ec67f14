// The task slots over kernel threads, driven the way the frame loop drives them:
// one runner call a frame.
#include <gtest/gtest.h>

#include "console/kernel/clock.h"
#include "console/kernel/kernel.h"
#include "game/core/core.h"
#include "tests/game/kit/game_kit.h"

namespace {

KitCallLog g_log;
// Counts from 1, because frames() increments it before the runner call. It and g_log are globals
// since a task body takes no argument to reach the fixture through.
u32 g_frame;  // the frame the runner is in, as the tests count them

class TaskSlots : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_log = {};
    g_frame = 0;
    Thread_init_slots();
  }
  // Runs the slots for frames 1..n.
  void frames(u32 n) {
    for (u32 i = 0; i < n; ++i) {
      ++g_frame;
      Thread_slots_run();
    }
  }
};

// N is both the log tag and the sleep count, so yielder<3> started in frame 1 logs again in frames
// 4 and 7.
template <int N>
void yielder() {
  for (;;) {
    g_log.add("y" + std::to_string(N) + "@" + std::to_string(g_frame));
    Thread_yield_with_value(N);
  }
}

void stays_running() {
  for (;;) {
    g_log.add("r@" + std::to_string(g_frame));
    // No yield is called, so the slot's state stays running and the next pass resumes just after
    // this switch.
    ChangeTh(PC_THREAD_HANDLE_BASE);  // back to the runner without a sleep
  }
}

void second_task() {
  for (;;) {
    g_log.add("second@" + std::to_string(g_frame));
    Thread_yield_with_value(1);
  }
}

void reopener() {
  g_log.add("first@" + std::to_string(g_frame));
  Thread_request_reopen(second_task);
  // The expected log has no such entry: the reopen request does not come back to the task that
  // made it.
  g_log.add("first resumed");
}

void exits_once() {
  g_log.add("exit@" + std::to_string(g_frame));
  Thread_exit();
  g_log.add("exit resumed");
}

TEST_F(TaskSlots, SetUpGivesEachSlotItsBlockStackAndStatusWord) {
  // Ten source words against a copy of nine: the ninth lands at offset 32, and the word at offset
  // 36 must stay 0.
  kit_words(kSlotWordsSource, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // The slots take their gp from register 28 of block 0, so it must be set before the init is run
  // again.
  pc_kernel_tcb(0)->reg[28] = 0x80012345;
  Thread_init_slots();
  for (u32 i = 0; i < kThreadSlotCount; ++i) {
    const ThreadSlot& s = thread_slot(i);
    EXPECT_EQ(s.state, kSlotFree);
    // Block 0 is passed over, so slot 0 gets the block 192 bytes in. Stack tops climb by 0x400,
    // from 0x801FEC00 for slot 0 to 0x801FF000 for slot 1.
    EXPECT_EQ(s.tcb, PC_KERNEL_TCB_ARRAY + 192 * (i + 1));
    EXPECT_EQ(s.stack_top, 0x801FEC00 + 0x400 * i);
    EXPECT_EQ(s.gp, 0x80012345u);
    EXPECT_EQ(ps1_r32(s.tcb + 148), 0x40000404u);
  }
  EXPECT_EQ(ps1_r32(kSlotWordsDest + 32), 9u);
  EXPECT_EQ(ps1_r32(kSlotWordsDest + 36), 0u);  // nine words only
  EXPECT_EQ(ps1_r32(kCurrentSlotPtr), kThreadSlotsAddr);
}

TEST_F(TaskSlots, SleepCountsSkipFramesAndSlotsRunInOrder) {
  // Slot 2 is opened first, so the log shows that order follows the slot index and not the order
  // of opening.
  Thread_open_slot(2, yielder<1>);
  Thread_open_slot(0, yielder<3>);
  frames(7);
  // Slot 0 before slot 2 within a frame; a sleep of 3 skips two frames.
  EXPECT_EQ(g_log.joined(), "y3@1 y1@1 y1@2 y1@3 y3@4 y1@4 y1@5 y1@6 y3@7 y1@7");
  EXPECT_EQ(thread_slot(0).state, kSlotSleeping);
  // After a pass the pointer rests 512 bytes past the start of the slots; it is not put back to
  // slot 0.
  EXPECT_EQ(ps1_r32(kCurrentSlotPtr), kThreadSlotsAddr + 4 * 128);
}

TEST_F(TaskSlots, ATaskLeftRunningRunsAgainNextFrame) {
  Thread_open_slot(1, stays_running);
  frames(3);
  EXPECT_EQ(g_log.joined(), "r@1 r@2 r@3");
  EXPECT_EQ(thread_slot(1).state, kSlotRunning);
}

TEST_F(TaskSlots, AReopenReplacesTheTaskBeforeTheNextSlotAndStartsItNextFrame) {
  KitRows rows;
  // The reopen entry is kept as a 32-bit address, so second_task needs a row that ties it to one.
  rows.add(0x80030020, second_task, "second_task");
  rows.install();
  Thread_open_slot(0, reopener);
  Thread_open_slot(1, yielder<1>);
  frames(3);
  EXPECT_EQ(g_log.joined(), "first@1 y1@1 second@2 y1@2 second@3 y1@3");
  // The pass clears the flag once the request is served but leaves the entry address in place.
  EXPECT_EQ(ps1_r32(kReopenFlag), 0u);
  EXPECT_EQ(ps1_r32(kReopenEntry), 0x80030020u);
}

TEST_F(TaskSlots, ExitFreesTheSlotAndCloseStopsAnother) {
  Thread_open_slot(0, exits_once);
  Thread_open_slot(3, yielder<1>);
  frames(2);
  EXPECT_EQ(thread_slot(0).state, kSlotFree);
  Thread_close_slot(3);
  frames(2);
  EXPECT_EQ(g_log.joined(), "exit@1 y1@1 y1@2");
  EXPECT_EQ(thread_slot(3).state, kSlotFree);
  // Both kernel threads are gone: a new task can take either block.
  Thread_open_slot(1, yielder<1>);
  Thread_open_slot(2, yielder<1>);
  frames(1);
  // Three entries from before the close, plus one from each of the two new tasks.
  EXPECT_EQ(g_log.calls.size(), 5u);
}

TEST_F(TaskSlots, Flag40HoldsASlotUntilCleared) {
  Thread_open_slot(0, yielder<1>);
  frames(1);
  Thread_set_slot_flag_40(0);
  frames(2);
  Thread_clear_slot_flag_40(0);
  frames(1);
  // Held, the count is not touched: it runs on the first frame after the clear.
  EXPECT_EQ(g_log.joined(), "y1@1 y1@4");
}

u32 g_vblank_seen;
void count_vblank() { ++g_vblank_seen; }
void advances_a_vblank() {
  for (;;) {
    // Moves the clock exactly to the next vblank, so the vblank falls while the task is running.
    pc_clock_advance(pc_clock_ticks_to_vblank());
    Thread_yield_with_value(1);
  }
}

TEST_F(TaskSlots, TheStopFlagStopsVblankHandlingWhileTheTaskRunsThenRestoresTheFrameCallback) {
  g_vblank_seen = 0;
  VSyncCallback(count_vblank);
  Thread_open_slot(0, advances_a_vblank);
  thread_slot(0).stop_callbacks = 1;
  frames(1);
  EXPECT_EQ(g_vblank_seen, 0u);
  // The flag lasts for one run only, so the next frame's vblank is handled again.
  EXPECT_EQ(thread_slot(0).stop_callbacks, 0);
  // The frame loop's own callback is back: it counts into the pass's word.
  ps1_w32(kVblankCount, 0);
  frames(1);
  EXPECT_EQ(ps1_r32(kVblankCount), 1u);
  EXPECT_EQ(g_vblank_seen, 0u);
}

TEST_F(TaskSlots, ClearingTheTailKeepsTheStopFlag) {
  ThreadSlot& s = thread_slot(0);
  // Nonzero fill in each element makes one that the clear misses show up.
  for (u16& w : s.work) w = 0xABCD;
  for (u8& b : s.work_bytes) b = 0x5A;
  s.stop_callbacks = 1;
  Thread_clear_slot_tail();
  for (u16 w : s.work) EXPECT_EQ(w, 0);
  for (u8 b : s.work_bytes) EXPECT_EQ(b, 0);
  EXPECT_EQ(s.stop_callbacks, 1);
}

// The count comes through memory because a task has no parameters; a test must write the word
// before it runs a frame.
void yields_bad_count() { Thread_yield_with_value(static_cast<i32>(ps1_r32(0x80010000))); }

TEST_F(TaskSlots, ALongSleepCountsDownThroughTheSixteenBitWrap) {
  ps1_w32(0x80010000, 40000);
  Thread_open_slot(0, yields_bad_count);
  frames(1);
  // The field is signed 16-bit, so 40000 is stored as 40000 - 65536 = -25536. Counting down passes
  // -32768, wraps to 32767 and goes on towards zero, so a negative count still means sleeping.
  EXPECT_EQ(thread_slot(0).sleep_frames, c_s16(40000));
  thread_slot(0).sleep_frames = 2;  // as it is 39,998 frames later
  frames(1);
  EXPECT_EQ(thread_slot(0).state, kSlotSleeping);
  EXPECT_EQ(thread_slot(0).sleep_frames, 1);
}

TEST_F(TaskSlots, AYieldOfNoFramesIsAFatalErrorNamingTheValue) {
  struct Case {
    i32 n;
    const char* message;
  } cases[] = {{0, "Thread_yield_with_value: 0 frames is not a count from 1 to 65535"},
               {-3, "Thread_yield_with_value: -3 frames"},
               {65536, "Thread_yield_with_value: 65536 frames"}};
  for (const Case& c : cases) {
    ps1_w32(0x80010000, static_cast<u32>(c.n));
    Thread_open_slot(0, yields_bad_count);
    // The death check runs the frame in a child process, so the parent's slots and g_frame are
    // unchanged and the next case starts from the same frame.
    EXPECT_DEATH(frames(1), c.message) << c.n;
  }
}

void boot_state0(Ps1Address record) {
  g_log.add("s0@" + std::to_string(g_frame));
  // The record's first byte is the state, and it picks the table entry for the next frame.
  ps1_w8(record, 2);
}
void boot_state2(Ps1Address record) {
  g_log.add("s2@" + std::to_string(g_frame));
  ps1_w8(record, 3);
}

TEST_F(TaskSlots, TheBootTaskCallsItsTableByStateOnceAFrame) {
  KitRows rows;
  rows.add(0x80030000, boot_state0, "boot_state0");
  rows.add(0x80030010, boot_state2, "boot_state2");
  rows.install();
  // State 0 moves to 2 and state 2 to 3, so the empty entry 1 is never reached; entry 3 is reached
  // in the third frame and is fatal.
  kit_words(kBootHandlerTable, {0x80030000, 0, 0x80030010, 0});
  Thread_open_slot(0, Boot_run_task);
  frames(2);
  EXPECT_EQ(g_log.joined(), "s0@1 s2@2");
  EXPECT_EQ(thread_slot(0).state, kSlotSleeping);
  EXPECT_EQ(thread_slot(0).sleep_frames, 1);
  // State 3 has no routine on this disc.
  EXPECT_DEATH(frames(1), "boot task handler table: entry 3 of the table at 0x80080894 is 0");
}

}  // namespace
