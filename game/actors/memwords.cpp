#include "game/actors/memwords.h"

#include <cstring>

namespace {

// A host view of n bytes of console memory, checked whole.
u8* span(const char* what, Ps1Address a, std::size_t n) {
  auto* p = static_cast<u8*>(ps1_to_host(a));
  if (p == nullptr) ps1_fatal("%s: null address", what);
  ps1_check_span(what, p, n);
  return p;
}

// Copies whole blocks upward, at least one: the console loops test after the
// first block. Returns the number of blocks copied.
i32 copy_blocks(const char* what, Ps1Address source, Ps1Address destination, i32 n, std::size_t block) {
  const i32 blocks = n < 1 ? 1 : n;
  const std::size_t bytes = static_cast<std::size_t>(blocks) * block;
  const u8* s = span(what, source, bytes);
  u8* d = span(what, destination, bytes);
  for (std::size_t i = 0; i < bytes; i += block) std::memmove(d + i, s + i, block);
  return blocks;
}

}  // namespace

void Memory_copy_words(Ps1Address source, Ps1Address destination, i32 n) {
  // MENDED: the console loop counted down to zero after the first copy, so a
  // count of 0 or less ran over all of memory; it now copies nothing.
  if (n <= 0) return;
  const std::size_t bytes = static_cast<std::size_t>(n) * 4;
  const u8* s = span("Memory_copy_words", source, bytes);
  u8* d = span("Memory_copy_words", destination, bytes);
  // Word by word upward, as the console did, also where the ranges overlap.
  for (std::size_t i = 0; i < bytes; i += 4) std::memcpy(d + i, s + i, 4);
}
PC_R4_FN(Memory_copy_words, PLACEHOLDER)

i32 Memory_copy_blocks16(Ps1Address source, Ps1Address destination, i32 n) {
  copy_blocks("Memory_copy_blocks16", source, destination, n, 16);
  return c_mul(n, 16);
}
PC_R4_FN(Memory_copy_blocks16, PLACEHOLDER)

i32 func_800176DC(Ps1Address source, Ps1Address destination, i32 count) {
  return c_mul(copy_blocks("func_800176DC", source, destination, count, 32), 32);
}
PC_R4_FN(func_800176DC, 0x800176DC)

void Memory_range_zero(Ps1Address first, Ps1Address last) {
  // MENDED: last below first ran unbounded on the console; it clears nothing.
  if (last < first) return;
  const std::size_t bytes = static_cast<std::size_t>(last - first) + 4;
  u8* p = span("Memory_range_zero", first, bytes);
  for (std::size_t i = 0; i < bytes; i += 4) {
    std::memset(p + i, 0, 4);
    pc_hook_cpu_clear_word();
  }
}
PC_R4_FN(Memory_range_zero, PLACEHOLDER)

void Memory_range_clear(Ps1Address first, Ps1Address last) {
  if (last < first) return;
  const std::size_t bytes = static_cast<std::size_t>(last - first) + 4;
  std::memset(span("Memory_range_clear", first, bytes), 0xFF, bytes);
}
PC_R4_FN(Memory_range_clear, PLACEHOLDER)

u32 Memory_range_is_clear(Ps1Address first, Ps1Address last) {
  if (last < first) return 0;
  const std::size_t bytes = static_cast<std::size_t>(last - first) + 4;
  const u8* p = span("Memory_range_is_clear", first, bytes);
  for (std::size_t i = 0; i < bytes; i += 4)
    if (rec_load<u32>(p, i) != 0xFFFFFFFFu) return 0xFFFFFFFFu;
  return 0;
}
PC_R4_FN(Memory_range_is_clear, PLACEHOLDER)

void Memory_clear_mask_bits(Ps1Address mask, Ps1Address destination) {
  const u8* m = span("Memory_clear_mask_bits", mask, 256);
  u8* d = span("Memory_clear_mask_bits", destination, 256);
  for (std::size_t i = 0; i < 256; i += 4) rec_store<u32>(d, i, rec_load<u32>(d, i) & ~rec_load<u32>(m, i));
}
PC_R4_FN(Memory_clear_mask_bits, PLACEHOLDER)
