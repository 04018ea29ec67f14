#include "console/memory/memory.h"

#include "console/memory/fatal.h"

alignas(64) u8 ps1ram[PS1_RAM_SIZE];
alignas(64) u8 g_scratch[PS1_SCRATCH_SIZE];

void ps1_to_host_fail(u32 address) {
  ps1_fatal("ps1_to_host: address 0x%08x is not in PS1 RAM (KSEG0/KSEG1, 8 MB with the mirrors) or the scratchpad",
            address);
}

void ps1_from_host_fail(const void* p) {
  ps1_fatal("ps1_from_host: host pointer %#llx is not inside ps1ram or g_scratch",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
}

void ps1_arena_off_fail(const void* p) {
  ps1_fatal("ps1_arena_off: host pointer %p is not inside the arena [%p, %p)", p, static_cast<const void*>(ps1ram),
            static_cast<const void*>(ps1ram + PS1_RAM_SIZE));
}

void ps1_check_span_rest(const char* what, const void* p, std::size_t n) {
  const std::uintptr_t v = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t blocks[2][2] = {{reinterpret_cast<std::uintptr_t>(ps1ram), PS1_RAM_SIZE},
                                       {reinterpret_cast<std::uintptr_t>(g_scratch), PS1_SCRATCH_SIZE}};
  for (const auto& b : blocks)
    if (v - b[0] < b[1]) {
      if (n > b[1] - (v - b[0]))
        ps1_fatal("%s: %zu bytes at 0x%08X run past the end of the block that holds them", what, n, ps1_from_host(p));
      return;
    }
  for (const auto& b : blocks)
    if (v < b[0] && n > b[0] - v)
      ps1_fatal("%s: %zu bytes at host address %p reach into console memory", what, n, p);
}
