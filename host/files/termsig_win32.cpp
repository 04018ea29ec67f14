// Requests to end the process on Windows: the console's control events
// (Ctrl+C, Ctrl+Break, closing the console, logoff, shutdown) arrive on a
// thread of the system's own, where files can be written; SIGINT and SIGTERM
// of the C runtime are only recorded.
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "host/files/termsig.h"
#include "host/files/win32_internal.h"

namespace {

std::atomic<int> g_request;
PcTermWatch g_watch;
bool g_sigint_ignored;
bool g_exiting;

// A console event is recorded as this bit and its number.
constexpr int kConsoleEvent = 0x100;

bool ends_process(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
         event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

void on_signal(int sig) {
  g_request.store(sig);
  std::signal(sig, on_signal);
}

BOOL WINAPI on_console(DWORD event) {
  if (!ends_process(event)) return FALSE;
  if (event == CTRL_C_EVENT && g_sigint_ignored) return TRUE;
  g_request.store(kConsoleEvent | static_cast<int>(event));
  if (g_watch) g_watch();
  // The main thread's card call acts on the request and ends the process;
  // returning would let the system end it first.
  Sleep(INFINITE);
  return TRUE;
}

BOOL WINAPI exit_on_console(DWORD event) {
  if (!ends_process(event)) return FALSE;
  if (event == CTRL_C_EVENT && g_sigint_ignored) return TRUE;
  ExitProcess(128 + event);
}

}  // namespace

int pc_term_install(PcTermWatch watch, bool* sigint_ignored) {
  g_watch = watch;
  g_sigint_ignored = false;
  for (int sig : {SIGINT, SIGTERM}) {
    auto old = std::signal(sig, on_signal);
    if (old == SIG_IGN) {
      std::signal(sig, SIG_IGN);
      if (sig == SIGINT) g_sigint_ignored = true;
    }
  }
  if (sigint_ignored) *sigint_ignored = g_sigint_ignored;
  if (!SetConsoleCtrlHandler(on_console, TRUE)) return win_fail(GetLastError());
  return 0;
}

void pc_term_exit_on_signal(bool on) {
  if (on == g_exiting) return;
  g_exiting = on;
  SetConsoleCtrlHandler(exit_on_console, on ? TRUE : FALSE);
}

int pc_term_take() { return g_request.exchange(0); }
int pc_term_pending() { return g_request.load(); }
int pc_term_status(int request) { return 128 + (request & (kConsoleEvent - 1)); }
