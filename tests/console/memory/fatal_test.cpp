// The ways out: messages, their order against the hook and the finalizers.
#include "console/memory/fatal.h"
#include "console/memory/r4.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void say(const char* s) { ssize_t r = write(2, s, strlen(s)); (void)r; }
void hook_line(const char* msg) {
  say("hook<");
  say(msg);
  say(">\n");
}
void fin_main() { say("finalizer\n"); }
void sig_a() { say("signal-a\n"); }
void sig_b() { say("signal-b\n"); }
void sig_c() {}
void sig_d() {}
void sig_e() {}

TEST(FatalDeath, MessageHookAndSignalFinalizersInOrder) {
  EXPECT_DEATH(
      {
        pc_runtime_set_finalizer(fin_main);
        pc_runtime_add_signal_finalizer(sig_a);
        pc_runtime_add_signal_finalizer(sig_b);
        ps1_set_fatal_hook(hook_line);
        ps1_fatal("device %s command 0x%02X", "gpu", 0xE7);
      },
      "^hook<device gpu command 0xE7>\nsignal-a\nsignal-b\nps1: device gpu command 0xE7\n$");
}

TEST(FatalDeath, LongMessagesAreCutAt319) {
  std::string want = "ps1: " + std::string(319, 'x') + "\n$";
  EXPECT_DEATH(ps1_fatal("%s", std::string(400, 'x').c_str()), want);
}

TEST(Fatal, HookSwapReturnsThePrevious) {
  EXPECT_EQ(ps1_set_fatal_hook(hook_line), nullptr);
  EXPECT_EQ(ps1_fatal_hook(), hook_line);
  EXPECT_EQ(ps1_set_fatal_hook(nullptr), hook_line);
}

void fill_slots_then_finalize() {
  int r[7] = {pc_runtime_add_signal_finalizer(sig_a), pc_runtime_add_signal_finalizer(sig_b),
              pc_runtime_add_signal_finalizer(sig_c), pc_runtime_add_signal_finalizer(sig_b),
              pc_runtime_add_signal_finalizer(sig_d), pc_runtime_add_signal_finalizer(sig_e),
              pc_runtime_add_signal_finalizer(sig_a)};
  bool ok = r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0 && r[4] == 0 && r[5] == -1 && r[6] == 0;
  pc_runtime_finalize();
  std::exit(ok ? 0 : 1);
}

TEST(FatalDeath, FourSignalSlots) {
  // In a child so that the slots this test fills stay out of the others.
  EXPECT_EXIT(fill_slots_then_finalize(), ::testing::ExitedWithCode(0), "^signal-a\nsignal-b\n$");
}

TEST(TrapDeath, MissingLibraryFinalizesThenReports) {
  EXPECT_DEATH(
      {
        pc_runtime_set_finalizer(fin_main);
        pc_runtime_add_signal_finalizer(sig_a);
        PCopen();
      },
      "^finalizer\nsignal-a\npc_missing_lib: PCopen \\(0x8007697C, a Psy-Q library function with no HLE\\)\n"
      "  thread: 0xFF000000 \\(the scheduler/main thread\\)\n  from: ");
}

TEST(TrapDeath, LogModeDoesNotSpareALibraryCall) {
  EXPECT_DEATH(
      {
        setenv("QOR_PC_MISSING", "log", 1);
        PCread();
      },
      "pc_missing_lib: PCread \\(0x800769AC");
  EXPECT_DEATH(PCclose(), "pc_missing_lib: PCclose \\(0x8007699C");
}

TEST(TrapDeath, BadModeAndIndexes) {
  EXPECT_DEATH(
      {
        setenv("QOR_PC_MISSING", "loud", 1);
        PCopen();
      },
      "ps1: QOR_PC_MISSING=loud: the values are abort \\(the default\\) and log");
  EXPECT_DEATH(pc_missing_lib(3), "ps1: pc_missing_lib: stub index 3 is out of range \\(3 stubs\\)");
  EXPECT_DEATH(pc_missing_func(0), "ps1: pc_missing_func: stub index 0 is out of range \\(0 stubs\\)");
}

TEST(TrapDeath, ThreadReportNamesTheRunningThread) {
  EXPECT_DEATH(
      {
        pc_runtime_set_thread_query([]() -> u32 { return 0xFF000002u; });
        pc_missing_stop("func_80012345", "test");
      },
      "pc_missing_func: func_80012345 \\(0x80012345, test\\)\n  thread: 0xFF000002\n  from: ");
}

TEST(TrapDeath, StaleTailNamesTheOverlayFolder) {
  EXPECT_DEATH(pc_hook_stale_tail_entry("/src/game/stages/st13/st13_scene.cpp", "func_8010D9F8"),
               "pc_missing_func: st13:func_8010D9F8 \\(0x8010D9F8, tail entered from a stale st0e copy\\)\n");
  EXPECT_DEATH(pc_hook_stale_tail_entry("noslash.cpp", "Stg_x"),
               "pc_missing_func: Stg_x \\(0x00000000, tail entered from a stale st0e copy\\)\n");
  // With a hook the stop goes through the fatal path.
  EXPECT_DEATH(
      {
        ps1_set_fatal_hook(hook_line);
        pc_hook_stale_tail("st14:func_80101000");
      },
      "hook<pc_missing_func: st14:func_80101000 \\(0x80101000, tail entered from a stale st0e copy\\)>\n"
      "ps1: pc_missing_func: st14:func_80101000");
}

// A file's own (static) function, in no function table and not in the
// dynamic symbol table.
__attribute__((noinline, optimize("no-optimize-sibling-calls"))) void stop_in_a_static_function() {
  pc_missing_stop("func_80012345", "test");
}

TEST(TrapDeath, HostCallersAreNamed) {
  // This test's own frames are not in a function table: the host's symbols name them.
  EXPECT_DEATH(PCopen(), "  from: [^\n]*PCopen[^\n]*\\+0x[0-9a-f]+ \\(0x[0-9a-f]+\\)\n");
  // A static function is named as itself, even with a table function just
  // below it; a frame of the table function itself keeps the table's name.
  static PcR4Cell below;
  below.fn = reinterpret_cast<PcHostFn>(reinterpret_cast<std::uintptr_t>(&stop_in_a_static_function) - 0x10);
  static const PcR4Row rows[] = {{0x80011000, &below}};
  static const char* const names[] = {"Game_unrelated"};
  static const PcR4Table table = {rows, names, 1, nullptr, 0};
  EXPECT_DEATH(
      {
        pc_r4_install(&table);
        stop_in_a_static_function();
      },
      "pc_missing_func: func_80012345 \\(0x80012345, test\\)\n  thread: [^\n]*\n"
      "(  from: [^\n]*\n)*  from: \\(anonymous namespace\\)::stop_in_a_static_function\\(\\)\\+0x[0-9a-f]+ "
      "\\(0x[0-9a-f]+\\)\n");
  below.fn = reinterpret_cast<PcHostFn>(&stop_in_a_static_function);
  EXPECT_DEATH(
      {
        pc_r4_install(&table);
        stop_in_a_static_function();
      },
      "  from: Game_unrelated\\+0x[0-9a-f]+ \\(nearest game function below 0x[0-9a-f]+\\)\n");
}

}  // namespace
