#include "host/files/termsig.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<int> g_signal;
int g_pipe[2] = {-1, -1};
PcTermWatch g_watch;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void on_signal(int sig) {
  int saved = errno;
  g_signal.store(sig);
  if (g_pipe[1] >= 0) {
    char b = 1;
    ssize_t r = ::write(g_pipe[1], &b, 1);  // non-blocking; a full pipe already wakes the watcher
    (void)r;
  }
  errno = saved;
}

// MENDED: a signal was acted on only when a card call ended, so a run that
// made no more card calls ignored SIGINT, SIGTERM and SIGHUP; a watcher thread
// acts on it at once, under the card lock.
void watch_loop() {
  for (;;) {
    char b;
    ssize_t r = ::read(g_pipe[0], &b, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    if (g_watch) g_watch();
  }
}

}  // namespace

int pc_term_install(PcTermWatch watch, bool* sigint_ignored) {
  g_watch = watch;
  int result = 0;
  if (::pipe2(g_pipe, O_CLOEXEC) == 0) {
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    try {
      std::thread(watch_loop).detach();
    } catch (...) {
      ::close(g_pipe[0]);
      ::close(g_pipe[1]);
      g_pipe[0] = g_pipe[1] = -1;
      errno = EAGAIN;
      result = -1;
    }
  } else {
    result = -1;
  }
  if (sigint_ignored) *sigint_ignored = false;
  for (int sig : kSignals) {
    struct sigaction old{};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) {
      if (sig == SIGINT && sigint_ignored) *sigint_ignored = true;
      continue;
    }
    struct sigaction sa{};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
  }
  return result;
}

namespace {

struct sigaction g_before[3];
bool g_exiting;

void exit_on_signal(int sig) { ::_exit(128 + sig); }

}  // namespace

void pc_term_exit_on_signal(bool on) {
  if (on == g_exiting) return;
  g_exiting = on;
  for (int i = 0; i < 3; ++i) {
    if (!on) {
      ::sigaction(kSignals[i], &g_before[i], nullptr);
      continue;
    }
    ::sigaction(kSignals[i], nullptr, &g_before[i]);
    if (g_before[i].sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = exit_on_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(kSignals[i], &sa, nullptr);
  }
}

int pc_term_take() { return g_signal.exchange(0); }
int pc_term_pending() { return g_signal.load(); }
int pc_term_status(int request) { return 128 + request; }
