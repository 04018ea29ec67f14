// Console RAM, the scratchpad, and the translations between console addresses
// and host pointers. Every access of game code to a game record goes through here.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "console/memory/types.h"

static_assert(std::endian::native == std::endian::little, "console records are little-endian in place");

inline constexpr u32 PS1_RAM_SIZE = 0x200000;
inline constexpr u32 PS1_SCRATCH_SIZE = 0x2000;
inline constexpr u32 PS1_SCRATCH_BASE = 0x1F800000;
inline constexpr u32 PS1_KSEG0 = 0x80000000;

alignas(64) extern u8 ps1ram[PS1_RAM_SIZE];
alignas(64) extern u8 g_scratch[PS1_SCRATCH_SIZE];

// Out of line so that the hot path stays a mask and a compare.
[[noreturn]] void ps1_to_host_fail(u32 address);
[[noreturn]] void ps1_from_host_fail(const void* p);
[[noreturn]] void ps1_arena_off_fail(const void* p);

// KSEG0/KSEG1 and their mirrors: (address & 0xDF800000) == 0x80000000.
inline bool ps1_is_ram_segment(u32 a) { return (a & 0xDF800000u) == 0x80000000u; }

inline void* ps1_to_host(u32 a) {
  if (ps1_is_ram_segment(a)) [[likely]]
    return ps1ram + (a & (PS1_RAM_SIZE - 1));
  if (a - PS1_SCRATCH_BASE < PS1_SCRATCH_SIZE) return g_scratch + (a - PS1_SCRATCH_BASE);
  if (a == 0) return nullptr;
  ps1_to_host_fail(a);
}

// As ps1_to_host, for a load or store: there address 0 (a null link read
// through) is a fault like any other address outside both blocks.
inline void* ps1_to_host_access(u32 a) {
  if (ps1_is_ram_segment(a)) [[likely]]
    return ps1ram + (a & (PS1_RAM_SIZE - 1));
  if (a - PS1_SCRATCH_BASE < PS1_SCRATCH_SIZE) return g_scratch + (a - PS1_SCRATCH_BASE);
  ps1_to_host_fail(a);
}

// As ps1_to_host, but physical addresses 0..0x1FFFFF (0 included) are RAM offsets.
inline void* ps1_to_host_low(u32 a) {
  if (a < PS1_RAM_SIZE) return ps1ram + a;
  if (ps1_is_ram_segment(a)) [[likely]]
    return ps1ram + (a & (PS1_RAM_SIZE - 1));
  if (a - PS1_SCRATCH_BASE < PS1_SCRATCH_SIZE) return g_scratch + (a - PS1_SCRATCH_BASE);
  ps1_to_host_fail(a);
}

inline u32 ps1_from_host(const void* p) {
  const std::uintptr_t v = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t ram = v - reinterpret_cast<std::uintptr_t>(ps1ram);
  if (ram < PS1_RAM_SIZE) [[likely]]
    return PS1_KSEG0 + static_cast<u32>(ram);
  const std::uintptr_t sp = v - reinterpret_cast<std::uintptr_t>(g_scratch);
  if (sp < PS1_SCRATCH_SIZE) return PS1_SCRATCH_BASE + static_cast<u32>(sp);
  if (p == nullptr) return 0;
  ps1_from_host_fail(p);
}

// As ps1_from_host, but the first byte of ps1ram also gives 0.
inline u32 ps1_from_host_low(const void* p) {
  if (p == ps1ram) return 0;
  return ps1_from_host(p);
}

// The 24-bit link value ordering tables and primitive tags hold.
inline u32 ps1_arena_off(const void* p) {
  const std::uintptr_t ram = reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(ps1ram);
  if (ram < PS1_RAM_SIZE) [[likely]]
    return static_cast<u32>(ram);
  ps1_arena_off_fail(p);
}

void ps1_check_span_rest(const char* what, const void* p, std::size_t n);

// Whether n bytes at p lie wholly inside console RAM.
inline bool ps1_span_in_ram(const void* p, std::size_t n) {
  const std::uintptr_t ram = reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(ps1ram);
  return ram < PS1_RAM_SIZE && n <= PS1_RAM_SIZE - ram;
}

// The one check of a span of memory handed to a console call: a span that
// starts inside console RAM or the scratchpad must end inside the same block,
// and host memory (the caller's own, not checked further) must not reach
// into either; otherwise fatal, naming `what`.
inline void ps1_check_span(const char* what, const void* p, std::size_t n) {
  if (ps1_span_in_ram(p, n)) [[likely]]
    return;
  ps1_check_span_rest(what, p, n);
}

// Typed views of console memory. Records are packed little-endian and may be
// unaligned on the host, so loads and stores go through memcpy.
template <class T>
inline T* ps1_ptr(u32 a) {
  return static_cast<T*>(ps1_to_host(a));
}

template <class T>
inline T ps1_load(u32 a) {
  static_assert(std::is_trivially_copyable_v<T>);
  T v;
  std::memcpy(&v, ps1_to_host_access(a), sizeof v);
  return v;
}

template <class T>
inline void ps1_store(u32 a, T v) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(ps1_to_host_access(a), &v, sizeof v);
}

inline u8 ps1_r8(u32 a) { return ps1_load<u8>(a); }
inline u16 ps1_r16(u32 a) { return ps1_load<u16>(a); }
inline u32 ps1_r32(u32 a) { return ps1_load<u32>(a); }
inline void ps1_w8(u32 a, u8 v) { ps1_store<u8>(a, v); }
inline void ps1_w16(u32 a, u16 v) { ps1_store<u16>(a, v); }
inline void ps1_w32(u32 a, u32 v) { ps1_store<u32>(a, v); }

// Loads and stores at a byte offset of a host pointer into a console record.
template <class T>
inline T rec_load(const void* base, std::size_t off) {
  T v;
  std::memcpy(&v, static_cast<const u8*>(base) + off, sizeof v);
  return v;
}
template <class T>
inline void rec_store(void* base, std::size_t off, T v) {
  std::memcpy(static_cast<u8*>(base) + off, &v, sizeof v);
}
