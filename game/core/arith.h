// Console integer arithmetic. The game's compiled code ran on a 32-bit MIPS
// CPU: adds and multiplies wrap, variable shifts use the low five bits of the
// amount, right shifts of signed values are arithmetic, and the compiler's
// divide checks end in the break trap. Every such operation in game code goes
// through these helpers, so none of them is undefined behaviour in C++.
#pragma once
#include "console/kernel/hooks.h"
#include "console/memory/types.h"

// Wrapping arithmetic on 32-bit words (addu, subu, mult's low word).
inline constexpr i32 c_add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
inline constexpr i32 c_sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
inline constexpr i32 c_mul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
inline constexpr i32 c_neg(i32 a) { return static_cast<i32>(0u - static_cast<u32>(a)); }

// The full 64-bit product (mult), for code that reads hi.
inline constexpr i64 c_mul64(i32 a, i32 b) { return static_cast<i64>(a) * b; }

// Shifts with the hardware's amount rule (sllv, srlv, srav: amount & 31).
inline constexpr i32 c_sll(i32 x, u32 n) { return static_cast<i32>(static_cast<u32>(x) << (n & 31)); }
inline constexpr u32 c_srl(u32 x, u32 n) { return x >> (n & 31); }
inline constexpr i32 c_sra(i32 x, u32 n) { return x >> (n & 31); }  // arithmetic since C++20

// Truncating stores and sign- or zero-extending loads of narrow fields.
inline constexpr i16 c_s16(i32 x) { return static_cast<i16>(static_cast<u16>(static_cast<u32>(x))); }
inline constexpr u16 c_u16(i32 x) { return static_cast<u16>(static_cast<u32>(x)); }
inline constexpr i8 c_s8(i32 x) { return static_cast<i8>(static_cast<u8>(static_cast<u32>(x))); }
inline constexpr u8 c_u8(i32 x) { return static_cast<u8>(static_cast<u32>(x)); }

// Angles: 4096 to a turn, kept in 12 bits.
inline constexpr i32 c_angle(i32 a) { return static_cast<i32>(static_cast<u32>(a) & 0xFFFu); }

// Division as the compiled code did it: a zero divisor is break 7; the
// quotient that overflows (INT_MIN / -1) is break 6.
inline i32 c_div(i32 a, i32 b) {
  if (b == 0) pc_hook_break_trap(7, 0);
  if (b == -1 && a == INT32_MIN) pc_hook_break_trap(6, 0);
  return a / b;
}
inline i32 c_rem(i32 a, i32 b) {
  if (b == 0) pc_hook_break_trap(7, 0);
  if (b == -1 && a == INT32_MIN) pc_hook_break_trap(6, 0);
  return a % b;
}
inline u32 c_divu(u32 a, u32 b) {
  if (b == 0) pc_hook_break_trap(7, 0);
  return a / b;
}
inline u32 c_remu(u32 a, u32 b) {
  if (b == 0) pc_hook_break_trap(7, 0);
  return a % b;
}
