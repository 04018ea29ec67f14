#include <windows.h>

#include "host/files/files.h"

int pc_thread_cpu_ns(std::uint64_t* out) {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return -1;
  auto ticks = [](const FILETIME& t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  *out = (ticks(kernel) + ticks(user)) * 100u;
  return 0;
}
