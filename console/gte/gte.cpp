// The geometry coprocessor's arithmetic: 44-bit accumulators with their
// overflow flags, IR/colour/screen saturation and the UNR division.
#include "console/gte/gte.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "console/memory/memory.h"

PcGteRegs pc_gte;

namespace {

// The GTE's unsigned Newton-Raphson (UNR) reciprocal seeds, indexed by the
// top bits of the normalised divisor: max(0, (0x40000 / (i + 0x100) + 1) / 2 - 0x101).
constexpr std::array<u8, 257> unr_table = [] {
  std::array<u8, 257> t{};
  for (int i = 0; i < 257; ++i) {
    const int v = (0x40000 / (i + 0x100) + 1) / 2 - 0x101;
    t[i] = static_cast<u8>(v < 0 ? 0 : v);
  }
  return t;
}();
static_assert(unr_table[0] == 0xFF && unr_table[0x40] == 0x99 && unr_table[0x100] == 0);

u32 rtpt_count;

// The state one command builds: its FLAG bits, the result shift and lm.
struct Work {
  u64 flag;  // wider than the registers, so that register stores cannot alias it
  u32 shift;
  bool lm;
};

constexpr i64 MAC_MAX = (i64(1) << 43) - 1;
constexpr i64 MAC_MIN = -(i64(1) << 43);

inline i32 lo16(u32 w) { return static_cast<i16>(w); }
inline i32 hi16(u32 w) { return static_cast<i16>(w >> 16); }
inline u32 sext16(u32 v) { return static_cast<u32>(static_cast<i32>(static_cast<i16>(v))); }
inline u32& dr(u32 r) { return pc_gte.data[r]; }
inline u32& cr(u32 r) { return pc_gte.ctrl[r]; }
inline i32 ir(int i) { return static_cast<i32>(dr(GTE_IR0 + i)); }  // i = 0..3
inline i32 mac(int i) { return static_cast<i32>(dr(GTE_MAC0 + i)); }

inline i64 wrap44(i64 v) { return static_cast<i64>(static_cast<u64>(v) << 20) >> 20; }

// Accumulator i (1..3): flags a sum outside 44 bits, then wraps it to 44 bits.
inline i64 check44(Work& w, int i, i64 v) {
  if (v > MAC_MAX)
    w.flag |= 1u << (31 - i);
  else if (v < MAC_MIN)
    w.flag |= 1u << (28 - i);
  return wrap44(v);
}

inline void check_mac0(Work& w, i64 v) {
  if (v > INT32_MAX)
    w.flag |= 1u << 16;
  else if (v < INT32_MIN)
    w.flag |= 1u << 15;
}

inline i32 ir_clamp(Work& w, int i, i32 v) {
  const i32 lo = w.lm ? 0 : -0x8000;
  if (v < lo) {
    w.flag |= 1u << (25 - i);
    return lo;
  }
  if (v > 0x7FFF) {
    w.flag |= 1u << (25 - i);
    return 0x7FFF;
  }
  return v;
}

inline void set_ir(int i, i32 v) { dr(GTE_IR0 + i) = static_cast<u32>(v); }
inline void set_mac(int i, i32 v) { dr(GTE_MAC0 + i) = static_cast<u32>(v); }

void mac_ir(Work& w, int i, i64 value) {
  const i32 m = static_cast<i32>(wrap44(value) >> w.shift);
  set_mac(i, m);
  set_ir(i, ir_clamp(w, i, m));
}

struct Mat {
  i32 m[3][3];
};

// Matrix mx at control registers 0, 8 or 16, or the fixed pattern of mx 3.
inline Mat load_matrix(u32 mx) {
  Mat r;
  if (mx == 3) {
    const i32 red = static_cast<i32>(dr(GTE_RGBC) & 0xFF);
    const i32 r13 = lo16(cr(GTE_R13R21));
    const i32 r22 = lo16(cr(GTE_R22R23));
    r = {{{-red * 16, red * 16, ir(0)}, {r13, r13, r13}, {r22, r22, r22}}};
    return r;
  }
  const u32* c = &pc_gte.ctrl[mx * 8];
  r = {{{lo16(c[0]), hi16(c[0]), lo16(c[1])}, {hi16(c[1]), lo16(c[2]), hi16(c[2])}, {lo16(c[3]), hi16(c[3]), lo16(c[4])}}};
  return r;
}

inline void load_vector(u32 v, i32 out[3]) {
  if (v == 3) {
    out[0] = ir(1), out[1] = ir(2), out[2] = ir(3);
    return;
  }
  out[0] = lo16(dr(2 * v)), out[1] = hi16(dr(2 * v)), out[2] = lo16(dr(2 * v + 1));
}

// With the far colour as translation, FC << 12 plus the first column's
// product is formed and flagged (44 bits, and IR as if lm were 0), then lost.
inline void mvmva_far_colour_quirk(Work& w, int i, i64 first_part) {
  const i32 lost = static_cast<i32>(check44(w, i + 1, first_part) >> w.shift);
  if (lost < -0x8000 || lost > 0x7FFF) w.flag |= 1u << (24 - i);
}

void mvmva_core(Work& w, u32 mx, u32 v, u32 cv) {
  const Mat m = load_matrix(mx);
  i32 vec[3];
  load_vector(v, vec);
  static constexpr u32 TBASE[3] = {GTE_TRX, GTE_RBK, GTE_RFC};
  for (int i = 0; i < 3; ++i) {
    const i64 t = cv == 3 ? 0 : i64(static_cast<i32>(cr(TBASE[cv] + i))) << 12;
    i64 sum;
    if (cv == 2) {
      mvmva_far_colour_quirk(w, i, t + i64(m.m[i][0]) * vec[0]);
      sum = check44(w, i + 1, i64(m.m[i][1]) * vec[1]);
    } else {
      sum = check44(w, i + 1, t + i64(m.m[i][0]) * vec[0]);
      sum = check44(w, i + 1, sum + i64(m.m[i][1]) * vec[1]);
    }
    sum = check44(w, i + 1, sum + i64(m.m[i][2]) * vec[2]);
    mac_ir(w, i + 1, sum);
  }
}

inline u32 color_byte(Work& w, i32 m, u32 bit) {
  const i32 c = m >> 4;
  if (c < 0) {
    w.flag |= bit;
    return 0;
  }
  if (c > 0xFF) {
    w.flag |= bit;
    return 0xFF;
  }
  return static_cast<u32>(c);
}

void push_color(Work& w, i32 m1, i32 m2, i32 m3) {
  const u32 r = color_byte(w, m1, 1u << 21);
  const u32 g = color_byte(w, m2, 1u << 20);
  const u32 b = color_byte(w, m3, 1u << 19);
  dr(GTE_RGB0) = dr(GTE_RGB1);
  dr(GTE_RGB1) = dr(GTE_RGB2);
  dr(GTE_RGB2) = r | g << 8 | b << 16 | (dr(GTE_RGBC) & 0xFF000000u);
}

void finish_color(Work& w, const i64 values[3]) {
  i32 m[3];
  for (int i = 0; i < 3; ++i) {
    m[i] = static_cast<i32>(check44(w, i + 1, values[i]) >> w.shift);
    set_mac(i + 1, m[i]);
  }
  push_color(w, m[0], m[1], m[2]);
  for (int i = 0; i < 3; ++i) set_ir(i + 1, ir_clamp(w, i + 1, m[i]));
}

// value + (FC - value) * IR0; the difference saturates as if lm were 0.
void interpolate(Work& w, i64 values[3]) {
  const i64 ir0 = ir(0);
  for (int i = 0; i < 3; ++i) {
    const i64 d = check44(w, i + 1, (i64(static_cast<i32>(cr(GTE_RFC + i))) << 12) - values[i]);
    i32 t = static_cast<i32>(d >> w.shift);
    if (t < -0x8000 || t > 0x7FFF) {
      w.flag |= 1u << (24 - i);
      t = t < 0 ? -0x8000 : 0x7FFF;
    }
    values[i] = check44(w, i + 1, values[i] + i64(t) * ir0);
  }
}

inline void color_times_ir(i64 values[3]) {
  const u32 c = dr(GTE_RGBC);
  for (int i = 0; i < 3; ++i) values[i] = (i64((c >> (8 * i)) & 0xFF) * ir(i + 1)) << 4;
}

[[gnu::always_inline]] inline void lit_vertex(Work& w, u32 n, int mode) {
  mvmva_core(w, 1, n, 3);
  mvmva_core(w, 2, 3, 1);
  if (mode == 0) {
    push_color(w, mac(1), mac(2), mac(3));
    return;
  }
  i64 values[3];
  color_times_ir(values);
  if (mode == 2) interpolate(w, values);
  finish_color(w, values);
}

// The commands' common case without a test per step: a translation or far
// colour v with |v| <= 2^30 makes v << 12 plus three products of 16-bit
// values (each at most 2^30 in size), or plus a colour value of 28 bits, stay
// inside 44 bits at every step, so the sums are exact and raise no
// accumulator flag. Other values take the stepwise path above. v + 2^30 has
// bit 31 clear just for those, so one test covers three or six registers.
inline u32 off_shifted3(u32 base) {
  return (cr(base) + 0x40000000u) | (cr(base + 1) + 0x40000000u) | (cr(base + 2) + 0x40000000u);
}
inline bool fits_shifted3(u32 base) { return off_shifted3(base) < 0x80000000u; }

// v clamped to lo..hi, flagging the clamp with `bit`.
inline i32 sat(Work& w, i32 v, i32 lo, i32 hi, u32 bit) {
  const i32 c = std::min(std::max(v, lo), hi);
  w.flag |= u64{c != v} << bit;
  return c;
}

// v[0..2] clamped to lo..hi, the clamp of v[i] flagged with bit - i. Values
// are mostly inside: one test for the three, hi - lo + 1 being a power of two.
[[gnu::always_inline]] inline void sat3(Work& w, i32 v[3], i32 lo, i32 hi, u32 bit) {
  const u32 span = static_cast<u32>(hi) - static_cast<u32>(lo);
  const u32 l = static_cast<u32>(lo);
  if (((static_cast<u32>(v[0]) - l) | (static_cast<u32>(v[1]) - l) | (static_cast<u32>(v[2]) - l)) <= span) [[likely]]
    return;
  for (u32 i = 0; i < 3; ++i) v[i] = sat(w, v[i], lo, hi, bit - i);
}

// The accumulators' values >> the command's shift.
inline void shifted_down(const Work& w, const i64 sum[3], i32 out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = static_cast<i32>(sum[i] >> w.shift);
}

inline i32 ir_low(const Work& w) { return w.lm ? 0 : -0x8000; }

inline void set_mac3(const i32 m[3]) {
  for (int i = 0; i < 3; ++i) set_mac(i + 1, m[i]);
}
inline void set_ir3(const i32 v[3]) {
  for (int i = 0; i < 3; ++i) set_ir(i + 1, v[i]);
}

inline void push_color_fast(Work& w, const i32 m[3]) {
  i32 c[3] = {m[0] >> 4, m[1] >> 4, m[2] >> 4};
  sat3(w, c, 0, 0xFF, 21);
  dr(GTE_RGB0) = dr(GTE_RGB1);
  dr(GTE_RGB1) = dr(GTE_RGB2);
  dr(GTE_RGB2) = static_cast<u32>(c[0] | c[1] << 8 | c[2] << 16) | (dr(GTE_RGBC) & 0xFF000000u);
}

// t << 12 (t the three registers from tbase, or none) plus m times vec.
inline void mat_vec_fast(const Mat& m, const i32 vec[3], const i64 t[3], i64 sum[3]) {
  for (int i = 0; i < 3; ++i) sum[i] = t[i] + i64(m.m[i][0]) * vec[0] + i64(m.m[i][1]) * vec[1] + i64(m.m[i][2]) * vec[2];
}

inline void shifted3(u32 base, i64 out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = i64(static_cast<i32>(cr(base + i))) << 12;
}

// MVMVA; false (nothing done) when the translation needs the stepwise path.
[[gnu::always_inline]] inline bool mvmva_fast(Work& w, u32 mx, u32 v, u32 cv) {
  static constexpr u32 TBASE[3] = {GTE_TRX, GTE_RBK, GTE_RFC};
  i64 t[3] = {0, 0, 0};
  if (cv != 3) {
    if (!fits_shifted3(TBASE[cv])) return false;
    shifted3(TBASE[cv], t);
  }
  const Mat m = load_matrix(mx);
  i32 vec[3];
  load_vector(v, vec);
  i64 sum[3];
  if (cv == 2) {
    // The far colour with the first column is flagged as IR would be, then lost.
    i64 first[3];
    i32 lost[3];
    for (int i = 0; i < 3; ++i) {
      first[i] = t[i] + i64(m.m[i][0]) * vec[0];
      sum[i] = i64(m.m[i][1]) * vec[1] + i64(m.m[i][2]) * vec[2];
    }
    shifted_down(w, first, lost);
    sat3(w, lost, -0x8000, 0x7FFF, 24);
  } else {
    mat_vec_fast(m, vec, t, sum);
  }
  i32 mac3[3];
  shifted_down(w, sum, mac3);
  set_mac3(mac3);
  sat3(w, mac3, ir_low(w), 0x7FFF, 24);
  set_ir3(mac3);
  return true;
}

// The lighting commands' last part on the colour-matrix result ir (mode 1:
// times the colour; mode 2: then towards the far colour by IR0), as
// finish_color and interpolate have it; fc the far colour << 12.
template <int Mode>
[[gnu::always_inline]] inline void colour_finish_fast(Work& w, const i32 ir_in[3], const i64 fc[3]) {
  const u32 c = dr(GTE_RGBC);
  i64 value[3];
  for (int i = 0; i < 3; ++i) value[i] = (i64((c >> (8 * i)) & 0xFF) * ir_in[i]) << 4;
  if constexpr (Mode == 2) {
    const i64 ir0 = ir(0);
    i64 diff[3];
    i32 d[3];
    for (int i = 0; i < 3; ++i) diff[i] = fc[i] - value[i];
    shifted_down(w, diff, d);
    sat3(w, d, -0x8000, 0x7FFF, 24);
    for (int i = 0; i < 3; ++i) value[i] += i64(d[i]) * ir0;
  }
  i32 m[3];
  shifted_down(w, value, m);
  set_mac3(m);
  push_color_fast(w, m);
  sat3(w, m, ir_low(w), 0x7FFF, 24);
  set_ir3(m);
}

// Vertex n lit: the light matrix times the normal, the colour matrix times
// that plus the back colour (bk << 12), then mode 0 the colour as it is.
template <int Mode>
[[gnu::always_inline]] inline void lit_vertex_fast(Work& w, u32 n, const Mat& light, const Mat& colour, const i64 bk[3],
                                                   const i64 fc[3]) {
  const i32 lo = ir_low(w);
  i32 vec[3];
  load_vector(n, vec);
  static constexpr i64 kNone[3] = {0, 0, 0};
  i64 sum[3];
  mat_vec_fast(light, vec, kNone, sum);
  i32 lit[3];
  shifted_down(w, sum, lit);
  sat3(w, lit, lo, 0x7FFF, 24);
  mat_vec_fast(colour, lit, bk, sum);
  i32 m[3];
  shifted_down(w, sum, m);
  if constexpr (Mode == 0) {
    set_mac3(m);
    push_color_fast(w, m);
    sat3(w, m, lo, 0x7FFF, 24);
    set_ir3(m);
  } else {
    sat3(w, m, lo, 0x7FFF, 24);
    colour_finish_fast<Mode>(w, m, fc);
  }
}

// NCS, NCT, NCCS, NCCT, NCDS and NCDT over `count` vertices; false (nothing
// done) when the back or far colour needs the stepwise path.
template <int Mode>
[[gnu::always_inline]] inline bool lit_fast(Work& w, u32 count) {
  if ((off_shifted3(GTE_RBK) | (Mode == 2 ? off_shifted3(GTE_RFC) : 0)) >= 0x80000000u) return false;
  const Mat light = load_matrix(1), colour = load_matrix(2);
  i64 bk[3], fc[3] = {0, 0, 0};
  shifted3(GTE_RBK, bk);
  if constexpr (Mode == 2) shifted3(GTE_RFC, fc);
  for (u32 n = 0; n < count; ++n) lit_vertex_fast<Mode>(w, n, light, colour, bk, fc);
  return true;
}

// CC (mode 1) and CDP (mode 2): the colour matrix times IR plus the back
// colour, then the colour steps.
template <int Mode>
[[gnu::always_inline]] inline bool colour_fast(Work& w) {
  if ((off_shifted3(GTE_RBK) | (Mode == 2 ? off_shifted3(GTE_RFC) : 0)) >= 0x80000000u) return false;
  i64 bk[3], fc[3] = {0, 0, 0};
  shifted3(GTE_RBK, bk);
  if constexpr (Mode == 2) shifted3(GTE_RFC, fc);
  const i32 vec[3] = {ir(1), ir(2), ir(3)};
  i64 sum[3];
  mat_vec_fast(load_matrix(2), vec, bk, sum);
  i32 irs[3];
  shifted_down(w, sum, irs);
  sat3(w, irs, ir_low(w), 0x7FFF, 24);
  colour_finish_fast<Mode>(w, irs, fc);
  return true;
}

inline u32 divide(u32 h, u32 sz, bool& overflow) {
  if (h >= sz * 2) {
    overflow = true;
    return 0x1FFFF;
  }
  overflow = false;
  const int z = std::countl_zero(static_cast<u16>(sz));
  const u64 n = u64(h) << z;
  u32 d = sz << z;
  const u32 u = unr_table[(d - 0x7FC0) >> 7] + 0x101;
  d = (0x2000080 - d * u) >> 8;
  d = (0x80 + d * u) >> 8;
  const u64 q = (n * d + 0x8000) >> 16;
  return q > 0x1FFFF ? 0x1FFFF : static_cast<u32>(q);
}

inline i32 screen_clamp(Work& w, i64 v, u32 bit) {
  if (v < -0x400) {
    w.flag |= bit;
    return -0x400;
  }
  if (v > 0x3FF) {
    w.flag |= bit;
    return 0x3FF;
  }
  return static_cast<i32>(v);
}

// IR3 of a perspective transform is clamped by lm but flagged from the
// unshifted depth >> 12 against the signed 16-bit range, whatever sf and lm are.
inline void rtps_ir3_quirk(Work& w, i64 depth_sum) {
  const i32 m3 = mac(3);
  const i32 lo = w.lm ? 0 : -0x8000;
  set_ir(3, m3 < lo ? lo : m3 > 0x7FFF ? 0x7FFF : m3);
  const i64 z = depth_sum >> 12;
  if (z < -0x8000 || z > 0x7FFF) w.flag |= 1u << 22;
}

[[gnu::always_inline]] inline void rtps_vertex(Work& w, u32 n, bool last) {
  const i32 v[3] = {lo16(dr(2 * n)), hi16(dr(2 * n)), lo16(dr(2 * n + 1))};
  const Mat r = load_matrix(0);
  i64 sum[3];
  for (int i = 0; i < 3; ++i) {
    i64 s = check44(w, i + 1, (i64(static_cast<i32>(cr(GTE_TRX + i))) << 12) + i64(r.m[i][0]) * v[0]);
    s = check44(w, i + 1, s + i64(r.m[i][1]) * v[1]);
    sum[i] = check44(w, i + 1, s + i64(r.m[i][2]) * v[2]);
    set_mac(i + 1, static_cast<i32>(sum[i] >> w.shift));
  }
  set_ir(1, ir_clamp(w, 1, mac(1)));
  set_ir(2, ir_clamp(w, 2, mac(2)));
  rtps_ir3_quirk(w, sum[2]);

  i64 z = sum[2] >> 12;
  if (z < 0 || z > 0xFFFF) {
    w.flag |= 1u << 18;
    z = z < 0 ? 0 : 0xFFFF;
  }
  dr(GTE_SZ0) = dr(GTE_SZ1);
  dr(GTE_SZ1) = dr(GTE_SZ2);
  dr(GTE_SZ2) = dr(GTE_SZ3);
  dr(GTE_SZ3) = static_cast<u32>(z);

  bool overflow;
  const i64 q = divide(cr(GTE_H) & 0xFFFF, static_cast<u32>(z), overflow);
  if (overflow) w.flag |= GTE_FLAG_DIVIDE;

  const i64 sx = q * ir(1) + static_cast<i32>(cr(GTE_OFX));
  const i64 sy = q * ir(2) + static_cast<i32>(cr(GTE_OFY));
  check_mac0(w, sx);
  check_mac0(w, sy);
  const i32 x = screen_clamp(w, sx >> 16, 1u << 14);
  const i32 y = screen_clamp(w, sy >> 16, 1u << 13);
  dr(GTE_SXY0) = dr(GTE_SXY1);
  dr(GTE_SXY1) = dr(GTE_SXY2);
  dr(GTE_SXY2) = (static_cast<u32>(x) & 0xFFFF) | static_cast<u32>(y) << 16;

  if (last) {
    const i64 dq = q * static_cast<i32>(cr(GTE_DQA)) + static_cast<i32>(cr(GTE_DQB));
    check_mac0(w, dq);
    set_mac(0, static_cast<i32>(dq));
    i64 ir0 = dq >> 12;
    if (ir0 < 0 || ir0 > 0x1000) {
      w.flag |= 1u << 12;
      ir0 = ir0 < 0 ? 0 : 0x1000;
    }
    set_ir(0, static_cast<i32>(ir0));
  }
}

// RTPS (Count 1) and RTPT (Count 3) with exact sums; false (nothing done)
// when the translation needs the stepwise path. Only the last vertex's MAC
// and IR values stay, so the earlier ones are not stored.
template <u32 Count>
[[gnu::always_inline]] inline bool rtp_fast(Work& w) {
  if (!fits_shifted3(GTE_TRX)) return false;
  const Mat r = load_matrix(0);
  i64 tr[3];
  shifted3(GTE_TRX, tr);
  const u32 h = cr(GTE_H) & 0xFFFF;
  const i64 ofx = static_cast<i32>(cr(GTE_OFX)), ofy = static_cast<i32>(cr(GTE_OFY));
  const i32 lo = ir_low(w);
  u32 sz[Count], sxy[Count];
  i32 m[3] = {}, irs[3] = {};
  i64 q = 0;
  for (u32 n = 0; n < Count; ++n) {
    i32 vec[3];
    load_vector(n, vec);
    i64 sum[3];
    mat_vec_fast(r, vec, tr, sum);
    shifted_down(w, sum, m);
    irs[0] = m[0], irs[1] = m[1], irs[2] = m[2];
    const u32 l = static_cast<u32>(lo);
    if (((static_cast<u32>(m[0]) - l) | (static_cast<u32>(m[1]) - l) | (static_cast<u32>(m[2]) - l)) > 0x7FFFu - l)
        [[unlikely]] {
      irs[0] = sat(w, m[0], lo, 0x7FFF, 24);
      irs[1] = sat(w, m[1], lo, 0x7FFF, 23);
      irs[2] = std::min(std::max(m[2], lo), 0x7FFF);  // flagged from the depth below
    }
    // Depths in 0..0x7FFF and points on the screen raise no flag: one test each.
    i64 z = sum[2] >> 12;
    if (static_cast<u64>(z) > 0x7FFF) [[unlikely]] {
      w.flag |= u64{z < -0x8000 || z > 0x7FFF} << 22 | u64{z < 0 || z > 0xFFFF} << 18;
      z = std::min<i64>(std::max<i64>(z, 0), 0xFFFF);
    }
    sz[n] = static_cast<u32>(z);
    bool overflow;
    q = divide(h, static_cast<u32>(z), overflow);
    w.flag |= u64{overflow} << 17;
    const i64 sx = q * irs[0] + ofx, sy = q * irs[1] + ofy;
    i32 x = static_cast<i32>(sx >> 16), y = static_cast<i32>(sy >> 16);
    if (static_cast<u64>((sx >> 16) + 0x400) > 0x7FF || static_cast<u64>((sy >> 16) + 0x400) > 0x7FF) [[unlikely]] {
      w.flag |= u64{sx > INT32_MAX || sy > INT32_MAX} << 16 | u64{sx < INT32_MIN || sy < INT32_MIN} << 15;
      x = screen_clamp(w, sx >> 16, 1u << 14);
      y = screen_clamp(w, sy >> 16, 1u << 13);
    }
    sxy[n] = (static_cast<u32>(x) & 0xFFFF) | static_cast<u32>(y) << 16;
  }
  set_mac3(m);
  set_ir3(irs);
  if constexpr (Count == 1) {
    dr(GTE_SZ0) = dr(GTE_SZ1);
    dr(GTE_SZ1) = dr(GTE_SZ2);
    dr(GTE_SZ2) = dr(GTE_SZ3);
    dr(GTE_SZ3) = sz[0];
    dr(GTE_SXY0) = dr(GTE_SXY1);
    dr(GTE_SXY1) = dr(GTE_SXY2);
    dr(GTE_SXY2) = sxy[0];
  } else {
    dr(GTE_SZ0) = dr(GTE_SZ3);
    dr(GTE_SZ1) = sz[0];
    dr(GTE_SZ2) = sz[1];
    dr(GTE_SZ3) = sz[2];
    dr(GTE_SXY0) = sxy[0];
    dr(GTE_SXY1) = sxy[1];
    dr(GTE_SXY2) = sxy[2];
  }
  const i64 dq = q * static_cast<i32>(cr(GTE_DQA)) + static_cast<i32>(cr(GTE_DQB));
  w.flag |= u64{dq > INT32_MAX} << 16 | u64{dq < INT32_MIN} << 15;
  set_mac(0, static_cast<i32>(dq));
  const i64 ir0 = dq >> 12;
  w.flag |= u64{ir0 < 0 || ir0 > 0x1000} << 12;
  set_ir(0, static_cast<i32>(std::min<i64>(std::max<i64>(ir0, 0), 0x1000)));
  return true;
}

void cmd_avsz(Work& w, bool four) {
  const i64 sum = four ? i64(static_cast<i32>(cr(GTE_ZSF4))) *
                             (i64(dr(GTE_SZ0)) + dr(GTE_SZ1) + dr(GTE_SZ2) + dr(GTE_SZ3))
                       : i64(static_cast<i32>(cr(GTE_ZSF3))) * (i64(dr(GTE_SZ1)) + dr(GTE_SZ2) + dr(GTE_SZ3));
  check_mac0(w, sum);
  set_mac(0, static_cast<i32>(sum));
  i64 otz = sum >> 12;
  if (otz < 0 || otz > 0xFFFF) {
    w.flag |= 1u << 18;
    otz = otz < 0 ? 0 : 0xFFFF;
  }
  dr(GTE_OTZ) = static_cast<u32>(otz);
}

void cmd_gp(Work& w, bool add) {
  const i64 ir0 = ir(0);
  i64 values[3];
  for (int i = 0; i < 3; ++i) {
    values[i] = ir0 * ir(i + 1);
    if (add) values[i] = check44(w, i + 1, values[i] + (i64(mac(i + 1)) << w.shift));
  }
  finish_color(w, values);
}

void cmd_nclip(Work& w) {
  const u32 a = dr(GTE_SXY0), b = dr(GTE_SXY1), c = dr(GTE_SXY2);
  const i64 x0 = lo16(a), y0 = hi16(a), x1 = lo16(b), y1 = hi16(b), x2 = lo16(c), y2 = hi16(c);
  const i64 v = x0 * y1 + x1 * y2 + x2 * y0 - x0 * y2 - x1 * y0 - x2 * y1;
  check_mac0(w, v);
  set_mac(0, static_cast<i32>(v));
}

void cmd_op(Work& w) {
  const i64 d1 = lo16(cr(GTE_R11R12)), d2 = lo16(cr(GTE_R22R23)), d3 = lo16(cr(GTE_R33));
  const i64 i1 = ir(1), i2 = ir(2), i3 = ir(3);
  mac_ir(w, 1, d2 * i3 - d3 * i2);
  mac_ir(w, 2, d3 * i1 - d1 * i3);
  mac_ir(w, 3, d1 * i2 - d2 * i1);
}

void cmd_sqr(Work& w) {
  for (int i = 1; i <= 3; ++i) mac_ir(w, i, i64(ir(i)) * ir(i));
}

void cmd_dpcs(Work& w, u32 color) {
  i64 values[3];
  for (int i = 0; i < 3; ++i) values[i] = i64((color >> (8 * i)) & 0xFF) << 16;
  interpolate(w, values);
  finish_color(w, values);
}

void cmd_intpl(Work& w) {
  i64 values[3];
  for (int i = 0; i < 3; ++i) values[i] = i64(ir(i + 1)) << 12;
  interpolate(w, values);
  finish_color(w, values);
}

void cmd_dpcl(Work& w) {
  i64 values[3];
  color_times_ir(values);
  interpolate(w, values);
  finish_color(w, values);
}

void cmd_cc(Work& w) {
  mvmva_core(w, 2, 3, 1);
  i64 values[3];
  color_times_ir(values);
  finish_color(w, values);
}

inline u32 lzcr_of(u32 v) {
  return static_cast<u32>(static_cast<i32>(v) < 0 ? std::countl_one(v) : std::countl_zero(v));
}

inline u32 orgb() {
  u32 out = 0;
  for (int i = 0; i < 3; ++i) {
    const i32 v = ir(i + 1);
    const u32 c = v < 0 ? 0 : v > 0xFFF ? 0x1F : static_cast<u32>(v) >> 7;
    out |= c << (5 * i);
  }
  return out;
}

inline bool is_halfword_reg(u32 r) {
  return r == GTE_VZ0 || r == GTE_VZ1 || r == GTE_VZ2 || r == GTE_OTZ || (r >= GTE_IR0 && r <= GTE_IR3) ||
         (r >= GTE_SZ0 && r <= GTE_SZ3);
}

inline u32 flag_word(u32 work) {
  return (work & GTE_FLAG_WRITABLE) | ((work & GTE_FLAG_SUMMARY_MASK) ? GTE_FLAG_ERROR : 0);
}

}  // namespace

PcGteFields pc_gte_decode(u32 word) {
  return {word & 0x3F, (word >> 19) & 1, (word >> 17) & 3, (word >> 15) & 3, (word >> 13) & 3, (word >> 10) & 1};
}

namespace {

// Every command stepwise.
[[gnu::noinline]] void cmd_stepwise(u32 word) {
  const PcGteFields f = pc_gte_decode(word);
  Work w{0, f.sf ? 12u : 0u, f.lm != 0};
  switch (f.opcode) {
    case 0x01: rtps_vertex(w, 0, true); break;
    case 0x06: cmd_nclip(w); break;
    case 0x0C: cmd_op(w); break;
    case 0x10: cmd_dpcs(w, dr(GTE_RGBC)); break;
    case 0x11: cmd_intpl(w); break;
    case 0x12: mvmva_core(w, f.mx, f.v, f.cv); break;
    case 0x13: lit_vertex(w, 0, 2); break;
    case 0x14: mvmva_core(w, 2, 3, 1), cmd_dpcl(w); break;
    case 0x16: for (u32 n = 0; n < 3; ++n) lit_vertex(w, n, 2); break;
    case 0x1B: lit_vertex(w, 0, 1); break;
    case 0x1C: cmd_cc(w); break;
    case 0x1E: lit_vertex(w, 0, 0); break;
    case 0x20: for (u32 n = 0; n < 3; ++n) lit_vertex(w, n, 0); break;
    case 0x28: cmd_sqr(w); break;
    case 0x29: cmd_dpcl(w); break;
    case 0x2A: for (int n = 0; n < 3; ++n) cmd_dpcs(w, dr(GTE_RGB0)); break;
    case 0x2D: cmd_avsz(w, false); break;
    case 0x2E: cmd_avsz(w, true); break;
    case 0x30:
      ++rtpt_count;
      rtps_vertex(w, 0, false);
      rtps_vertex(w, 1, false);
      rtps_vertex(w, 2, true);
      break;
    case 0x3D: cmd_gp(w, false); break;
    case 0x3E: cmd_gp(w, true); break;
    case 0x3F: for (u32 n = 0; n < 3; ++n) lit_vertex(w, n, 1); break;
    default: return;  // no such command: nothing changes, FLAG included
  }
  cr(GTE_FLAG) = flag_word(static_cast<u32>(w.flag));
}

// The commands with a path of exact sums: each returns false, having changed
// nothing, when its registers need the stepwise one. They are instantiated
// for each sf and lm, so that the shift and the IR floor are constants.
using FastCmd = bool (*)(u32 word);

inline Work work_of(u32 word) { return {0, (word >> 19) & 1 ? 12u : 0u, ((word >> 10) & 1) != 0}; }
inline bool done(const Work& w) {
  cr(GTE_FLAG) = flag_word(static_cast<u32>(w.flag));
  return true;
}

template <bool Sf, bool Lm>
inline Work work_as() {
  return {0, Sf ? 12u : 0u, Lm};
}

template <int Mode, u32 Count, bool Sf, bool Lm>
bool fast_lit(u32) {
  Work w = work_as<Sf, Lm>();
  return lit_fast<Mode>(w, Count) && done(w);
}

template <int Mode, bool Sf, bool Lm>
bool fast_colour(u32) {
  Work w = work_as<Sf, Lm>();
  return colour_fast<Mode>(w) && done(w);
}

template <u32 Count, bool Sf, bool Lm>
bool fast_rtp(u32) {
  Work w = work_as<Sf, Lm>();
  if (!rtp_fast<Count>(w)) return false;
  if (Count == 3) ++rtpt_count;
  return done(w);
}

// MVMVA by its matrix, vector and translation fields (bits 13-18).
template <u32 I>
bool fast_mvmva_of(u32 word) {
  Work w = work_of(word);
  return mvmva_fast(w, I >> 4, (I >> 2) & 3, I & 3) && done(w);
}
template <u32... I>
constexpr std::array<FastCmd, sizeof...(I)> mvmva_table(std::integer_sequence<u32, I...>) {
  return {&fast_mvmva_of<I>...};
}
constexpr std::array<FastCmd, 64> kFastMvmva = mvmva_table(std::make_integer_sequence<u32, 64>{});
bool fast_mvmva(u32 word) { return kFastMvmva[(word >> 13) & 0x3F](word); }

// By opcode, sf (bit 6) and lm (bit 7).
inline u32 fast_index(u32 word) { return (word & 0x3F) | ((word >> 13) & 0x40) | ((word >> 3) & 0x80); }

template <bool Sf, bool Lm>
constexpr void fast_rows(std::array<FastCmd, 256>& t) {
  const u32 k = (Sf ? 0x40 : 0) | (Lm ? 0x80 : 0);
  t[k | 0x01] = fast_rtp<1, Sf, Lm>;
  t[k | 0x12] = fast_mvmva;
  t[k | 0x13] = fast_lit<2, 1, Sf, Lm>;
  t[k | 0x14] = fast_colour<2, Sf, Lm>;
  t[k | 0x16] = fast_lit<2, 3, Sf, Lm>;
  t[k | 0x1B] = fast_lit<1, 1, Sf, Lm>;
  t[k | 0x1C] = fast_colour<1, Sf, Lm>;
  t[k | 0x1E] = fast_lit<0, 1, Sf, Lm>;
  t[k | 0x20] = fast_lit<0, 3, Sf, Lm>;
  t[k | 0x30] = fast_rtp<3, Sf, Lm>;
  t[k | 0x3F] = fast_lit<1, 3, Sf, Lm>;
}

constexpr std::array<FastCmd, 256> kFastCmds = [] {
  std::array<FastCmd, 256> t{};
  fast_rows<false, false>(t);
  fast_rows<true, false>(t);
  fast_rows<false, true>(t);
  fast_rows<true, true>(t);
  return t;
}();

}  // namespace

void pc_gte_cmd(u32 word) {
  const FastCmd fast = kFastCmds[fast_index(word)];
  if (fast && fast(word)) return;
  cmd_stepwise(word);
}

void pc_gte_mtc2(u32 reg, u32 value) {
  reg &= 31;
  switch (reg) {
    case GTE_VZ0: case GTE_VZ1: case GTE_VZ2:
    case GTE_IR0: case GTE_IR1: case GTE_IR2: case GTE_IR3:
      dr(reg) = sext16(value);
      break;
    case GTE_OTZ: case GTE_SZ0: case GTE_SZ1: case GTE_SZ2: case GTE_SZ3:
      dr(reg) = value & 0xFFFF;
      break;
    case GTE_SXYP:
      dr(GTE_SXY0) = dr(GTE_SXY1);
      dr(GTE_SXY1) = dr(GTE_SXY2);
      dr(GTE_SXY2) = value;
      break;
    case GTE_IRGB:
      dr(GTE_IR1) = (value & 0x1F) << 7;
      dr(GTE_IR2) = ((value >> 5) & 0x1F) << 7;
      dr(GTE_IR3) = ((value >> 10) & 0x1F) << 7;
      break;
    case GTE_ORGB: case GTE_LZCR:
      break;
    case GTE_LZCS:
      dr(GTE_LZCS) = value;
      dr(GTE_LZCR) = lzcr_of(value);
      break;
    default:
      dr(reg) = value;
  }
}

u32 pc_gte_mfc2(u32 reg) {
  reg &= 31;
  if (reg == GTE_SXYP) return dr(GTE_SXY2);
  if (reg == GTE_IRGB || reg == GTE_ORGB) return orgb();
  return dr(reg);
}

void pc_gte_lwc2(u32 reg, u32 address) {
  pc_gte_mtc2(reg, is_halfword_reg(reg & 31) ? ps1_load<u16>(address) : ps1_load<u32>(address));
}

void pc_gte_swc2(u32 reg, u32 address) { ps1_store<u32>(address, pc_gte_mfc2(reg)); }

void pc_gte_ctc2(u32 reg, u32 value) {
  reg &= 31;
  switch (reg) {
    case GTE_R33: case GTE_L33: case GTE_LB3: case GTE_H: case GTE_DQA: case GTE_ZSF3: case GTE_ZSF4:
      cr(reg) = sext16(value);
      break;
    case GTE_FLAG:
      cr(reg) = flag_word(value);
      break;
    default:
      cr(reg) = value;
  }
}

u32 pc_gte_cfc2(u32 reg) { return cr(reg & 31); }

void pc_gte_reset() { std::memset(&pc_gte, 0, sizeof pc_gte); }

void pc_gte_get_regs(u32 out[64]) {
  for (u32 r = 0; r < 32; ++r) out[r] = pc_gte_mfc2(r);
  for (u32 r = 0; r < 32; ++r) out[32 + r] = cr(r);
}

void pc_gte_set_regs(const u32 in[64]) {
  for (u32 r = 0; r < 32; ++r)
    if (r != GTE_SXYP && r != GTE_IRGB && r != GTE_ORGB && r != GTE_LZCR) pc_gte_mtc2(r, in[r]);
  for (u32 r = 0; r < 32; ++r) pc_gte_ctc2(r, in[32 + r]);
}

u32 pc_gte_rtpt_count() { return rtpt_count; }

const u8* pc_gte_unr_table() { return unr_table.data(); }

u32 pc_gte_divide(u32 h, u32 sz, bool* overflow) {
  bool o;
  const u32 q = divide(h & 0xFFFF, sz & 0xFFFF, o);
  if (overflow) *overflow = o;
  return q;
}
