// Decimal counts as the command line and the harness's files write them:
// digits only, no sign, no blanks, and a ceiling instead of an overflow.
#pragma once
#include <cstddef>
#include <cstdint>

// A run of at least one digit at p whose value is at most max (max below
// 2^32); p moves past it. false leaves out unchanged.
inline bool pc_digits(const char*& p, std::uint64_t max, std::uint32_t* out) {
  if (*p < '0' || *p > '9') return false;
  std::uint64_t v = 0;
  const char* q = p;
  for (; *q >= '0' && *q <= '9'; ++q) {
    v = v * 10 + static_cast<std::uint64_t>(*q - '0');
    if (v > max) return false;
  }
  p = q;
  *out = static_cast<std::uint32_t>(v);
  return true;
}

// The whole text of len bytes is such a count.
inline bool pc_decimal_n(const char* s, std::size_t len, std::uint64_t max, std::uint32_t* out) {
  if (len == 0) return false;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < len; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (v > max) return false;
  }
  *out = static_cast<std::uint32_t>(v);
  return true;
}

// The whole zero-terminated text is such a count.
inline bool pc_decimal(const char* s, std::uint64_t max, std::uint32_t* out) {
  const char* p = s;
  std::uint32_t v;
  if (!pc_digits(p, max, &v) || *p != 0) return false;
  *out = v;
  return true;
}
