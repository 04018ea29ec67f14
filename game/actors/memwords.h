// Word-block memory routines over console memory (word-aligned addresses).
#pragma once
#include "game/core/gamecode.h"

void Memory_copy_words(Ps1Address source, Ps1Address destination, i32 n);
i32 Memory_copy_blocks16(Ps1Address source, Ps1Address destination, i32 n);
// Copies count 32-byte blocks (at least one); returns the bytes copied.
i32 func_800176DC(Ps1Address source, Ps1Address destination, i32 count);
void Memory_range_zero(Ps1Address first, Ps1Address last);
void Memory_range_clear(Ps1Address first, Ps1Address last);
// 0 when every word from first to last is 0xFFFFFFFF, else 0xFFFFFFFF.
u32 Memory_range_is_clear(Ps1Address first, Ps1Address last);
void Memory_clear_mask_bits(Ps1Address mask, Ps1Address destination);

// n bytes from source to destination, one at a time (fields at any offset).
inline void memory_copy_bytes(Ps1Address source, Ps1Address destination, u32 n) {
  for (u32 i = 0; i < n; ++i) ps1_w8(destination + i, ps1_r8(source + i));
}

// Memory_range_is_clear as a plain predicate, for new callers.
inline bool memory_words_all_ones(Ps1Address first, Ps1Address last) { return Memory_range_is_clear(first, last) == 0; }
