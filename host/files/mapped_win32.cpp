// The process's address space that is reserved or committed, region by region.
#include <windows.h>

#include "host/files/files.h"

std::uint64_t pc_win_mapped_bytes() {
  std::uint64_t total = 0;
  MEMORY_BASIC_INFORMATION mb{};
  const char* at = nullptr;
  while (VirtualQuery(at, &mb, sizeof mb) == sizeof mb) {
    if (mb.State != MEM_FREE) total += mb.RegionSize;
    const char* next = static_cast<const char*>(mb.BaseAddress) + mb.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return total;
}
