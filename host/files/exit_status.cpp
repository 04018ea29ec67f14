#include <cstdio>
#include <cstdlib>

#include "host/files/files.h"

namespace {

int g_failed;
int g_code;  // what the run asked to end with

void finish() {
  if (!g_failed) return;
  std::fflush(nullptr);
  std::_Exit(g_code > 1 ? g_code : 1);
}

// Registered before main, so it runs after every handler registered later.
[[maybe_unused]] const int g_registered = std::atexit(finish);

}  // namespace

void pc_exit_fail_at_end() { g_failed = 1; }

void pc_exit_with(int code) {
  g_code = code;
  std::exit(code);
}
