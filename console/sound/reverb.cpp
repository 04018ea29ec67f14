// The reverb: registers, modes, and one side of the network per output frame
// at half the output rate, with a half-band filter on the way down and up.
#include "console/sound/reverb.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "console/sound/spu.h"
#include "console/sound/spu_internal.h"

PcReverbState rv;

namespace {

// The 39-tap half-band filter between 44,100 and 22,050 Hz (symmetric).
constexpr i16 fir[PC_REVERB_TAPS] = {-1,    0, 2,    0, -10,  0, 35,    0, -103,  0,     266, 0,    -616,
                                     0,     1332, 0, -2960, 0, 10246, 16384, 10246, 0, -2960, 0,    1332,
                                     0,     -616, 0, 266,   0, -103, 0,     35,    0, -10,   0,     2,    0, -1};
constexpr bool fir_symmetric() {
  for (int k = 0; k < PC_REVERB_TAPS; ++k)
    if (fir[k] != fir[PC_REVERB_TAPS - 1 - k]) return false;
  return true;
}
static_assert(fir_symmetric(), "the windows below rely on the filter reading the same both ways");

struct Preset {
  u32 size;  // work-area bytes at the top of sound RAM
  u16 regs[RV_COUNT];
};

// The ten reverb modes of the sound library.
constexpr Preset presets[PC_REVERB_MODES] = {
    {0, {}},
    {9920, {0x007D, 0x005B, 0x6D80, 0x54B8, 0xBED0, 0x0000, 0x0000, 0xBA80, 0x5800, 0x5300, 0x04D6,
            0x0333, 0x03F0, 0x0227, 0x0374, 0x01EF, 0x0334, 0x01B5, 0x0000, 0x0000, 0x0000, 0x0000,
            0x0000, 0x0000, 0x0000, 0x0000, 0x01B4, 0x0136, 0x00B8, 0x005C, 0x8000, 0x8000}},
    {8000, {0x0033, 0x0025, 0x70F0, 0x4FA8, 0xBCE0, 0x4410, 0xC0F0, 0x9C00, 0x5280, 0x4EC0, 0x03E4,
            0x031B, 0x03A4, 0x02AF, 0x0372, 0x0266, 0x031C, 0x025D, 0x025C, 0x018E, 0x022F, 0x0135,
            0x01D2, 0x00B7, 0x018F, 0x00B5, 0x00B4, 0x0080, 0x004C, 0x0026, 0x8000, 0x8000}},
    {18496, {0x00B1, 0x007F, 0x70F0, 0x4FA8, 0xBCE0, 0x4510, 0xBEF0, 0xB4C0, 0x5280, 0x4EC0, 0x0904,
             0x076B, 0x0824, 0x065F, 0x07A2, 0x0616, 0x076C, 0x05ED, 0x05EC, 0x042E, 0x050F, 0x0305,
             0x0462, 0x02B7, 0x042F, 0x0265, 0x0264, 0x01B2, 0x0100, 0x0080, 0x8000, 0x8000}},
    {28640, {0x00E3, 0x00A9, 0x6F60, 0x4FA8, 0xBCE0, 0x4510, 0xBEF0, 0xA680, 0x5680, 0x52C0, 0x0DFB,
             0x0B58, 0x0D09, 0x0A3C, 0x0BD9, 0x0973, 0x0B59, 0x08DA, 0x08D9, 0x05E9, 0x07EC, 0x04B0,
             0x06EF, 0x03D2, 0x05EA, 0x031D, 0x031C, 0x0238, 0x0154, 0x00AA, 0x8000, 0x8000}},
    {44512, {0x01A5, 0x0139, 0x6000, 0x5000, 0x4C00, 0xB800, 0xBC00, 0xC000, 0x6000, 0x5C00, 0x15BA,
             0x11BB, 0x14C2, 0x10BD, 0x11BC, 0x0DC1, 0x11C0, 0x0DC3, 0x0DC0, 0x09C1, 0x0BC4, 0x07C1,
             0x0A00, 0x06CD, 0x09C2, 0x05C1, 0x05C0, 0x041A, 0x0274, 0x013A, 0x8000, 0x8000}},
    {63168, {0x033D, 0x0231, 0x7E00, 0x5000, 0xB400, 0xB000, 0x4C00, 0xB000, 0x6000, 0x5400, 0x1ED6,
             0x1A31, 0x1D14, 0x183B, 0x1BC2, 0x16B2, 0x1A32, 0x15EF, 0x15EE, 0x1055, 0x1334, 0x0F2D,
             0x11F6, 0x0C5D, 0x1056, 0x0AE1, 0x0AE0, 0x07A2, 0x0464, 0x0232, 0x8000, 0x8000}},
    {98368, {0x0001, 0x0001, 0x7FFF, 0x7FFF, 0x0000, 0x0000, 0x0000, 0x8100, 0x0000, 0x0000, 0x1FFF,
             0x0FFF, 0x1005, 0x0005, 0x0000, 0x0000, 0x1005, 0x0005, 0x0000, 0x0000, 0x0000, 0x0000,
             0x0000, 0x0000, 0x0000, 0x0000, 0x1004, 0x1002, 0x0004, 0x0002, 0x8000, 0x8000}},
    {98368, {0x0001, 0x0001, 0x7FFF, 0x7FFF, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x1FFF,
             0x0FFF, 0x1005, 0x0005, 0x0000, 0x0000, 0x1005, 0x0005, 0x0000, 0x0000, 0x0000, 0x0000,
             0x0000, 0x0000, 0x0000, 0x0000, 0x1004, 0x1002, 0x0004, 0x0002, 0x8000, 0x8000}},
    {15360, {0x0017, 0x0013, 0x70F0, 0x4FA8, 0xBCE0, 0x4510, 0xBEF0, 0x8500, 0x5F80, 0x54C0, 0x0371,
             0x02AF, 0x02E5, 0x01DF, 0x02B0, 0x01D7, 0x0358, 0x026A, 0x01D6, 0x011E, 0x012D, 0x00B1,
             0x011F, 0x0059, 0x01A0, 0x00E3, 0x0058, 0x0040, 0x0028, 0x0014, 0x8000, 0x8000}},
};

PcReverbRegObserver reg_observer;

constexpr u32 REG_VOL_LEFT = 0x184, REG_VOL_RIGHT = 0x186, REG_MASK_LOW = 0x198, REG_MASK_HIGH = 0x19A,
              REG_START = 0x1A2, REG_CONTROL = 0x1AA, REG_BLOCK = 0x1C0, REG_BLOCK_END = 0x1FE;
constexpr u16 CONTROL_WRITE_ENABLE = 0x80;

inline i32 sreg(int r) { return static_cast<i16>(rv.regs[r]); }

// The work-area accesses of one side, as byte offsets from the current address.
enum Tap : int {
  T_dSAME, T_mSAME_back, T_dDIFF_other, T_mDIFF_back, T_mCOMB1, T_mCOMB2, T_mCOMB3, T_mCOMB4, T_APF1_back,
  T_APF2_back, T_mSAME, T_mDIFF, T_mAPF1, T_mAPF2, T_COUNT
};

// Addresses wrap inside [base, top of sound RAM). The offsets only change with
// the registers, so they are reduced into [0, span) once, and each access
// needs one compare.
struct Plan {
  bool valid;
  u32 base;
  u32 span;
  u32 off[2][16];  // T_COUNT used; whole vectors are read
};
Plan plan;

void build_plan() {
  plan.base = rv.base;
  plan.span = PC_SPU_RAM_SIZE - rv.base;
  for (int right = 0; right < 2; ++right) {
    auto reg8 = [&](int left_reg, int right_reg) { return static_cast<i64>(rv.regs[right ? right_reg : left_reg]) * 8; };
    i64 o[T_COUNT];
    o[T_dSAME] = reg8(RV_dLSAME, RV_dRSAME);
    o[T_mSAME_back] = reg8(RV_mLSAME, RV_mRSAME) - 2;
    o[T_dDIFF_other] = reg8(RV_dRDIFF, RV_dLDIFF);
    o[T_mDIFF_back] = reg8(RV_mLDIFF, RV_mRDIFF) - 2;
    o[T_mCOMB1] = reg8(RV_mLCOMB1, RV_mRCOMB1);
    o[T_mCOMB2] = reg8(RV_mLCOMB2, RV_mRCOMB2);
    o[T_mCOMB3] = reg8(RV_mLCOMB3, RV_mRCOMB3);
    o[T_mCOMB4] = reg8(RV_mLCOMB4, RV_mRCOMB4);
    o[T_APF1_back] = reg8(RV_mLAPF1, RV_mRAPF1) - static_cast<i64>(rv.regs[RV_dAPF1]) * 8;
    o[T_APF2_back] = reg8(RV_mLAPF2, RV_mRAPF2) - static_cast<i64>(rv.regs[RV_dAPF2]) * 8;
    o[T_mSAME] = reg8(RV_mLSAME, RV_mRSAME);
    o[T_mDIFF] = reg8(RV_mLDIFF, RV_mRDIFF);
    o[T_mAPF1] = reg8(RV_mLAPF1, RV_mRAPF1);
    o[T_mAPF2] = reg8(RV_mLAPF2, RV_mRAPF2);
    for (int t = 0; t < T_COUNT; ++t) {
      i64 m = o[t] % plan.span;
      if (m < 0) m += plan.span;
      plan.off[right][t] = static_cast<u32>(m);
    }
  }
  plan.valid = true;
}

struct Side {
  const u32* off;
  u32 rel;  // current - base
  inline u32 addr(int t) const {
    u32 r = rel + off[t];
    if (r >= plan.span) r -= plan.span;
    return plan.base + r;
  }
  // Samples are little-endian, as the host is.
  inline i64 rd(int t) const {
    i16 v;
    std::memcpy(&v, spu_ram + addr(t), 2);
    return v;
  }
  inline void wr(int t, i64 value) const {
    if (!rv.write_enable) return;
    const i16 v = static_cast<i16>(clamp16(value));
    std::memcpy(spu_ram + addr(t), &v, 2);
  }
};

// The filter over the 39 newest entries of a doubled history, oldest first
// (the taps read the same both ways), padded to 40 products with a zero tap
// so that the compiler can take them eight at a time.
alignas(16) constexpr i16 fir_padded[40] = {
    -1, 0, 2, 0, -10, 0, 35, 0, -103, 0, 266, 0, -616, 0, 1332, 0, -2960, 0, 10246, 16384,
    10246, 0, -2960, 0, 1332, 0, -616, 0, 266, 0, -103, 0, 35, 0, -10, 0, 2, 0, -1, 0};
constexpr bool padded_matches() {
  for (int k = 0; k < PC_REVERB_TAPS; ++k)
    if (fir_padded[k] != fir[k]) return false;
  return fir_padded[39] == 0;
}
static_assert(padded_matches());

inline i32 filter_window(const i16* hist, u32 index) {
  const i16* w = hist + index + 1;
  i32 sum = 0;
  for (int k = 0; k < 40; ++k) sum += w[k] * fir_padded[k];
  return sum;
}

inline void push(i16* hist, u32 index, i16 v) {
  hist[index] = v;
  hist[index + PC_REVERB_TAPS] = v;
}

inline i64 m15(i64 a, i64 b) { return (a * b) >> 15; }

inline u32 current_rel() {
  if (!plan.valid || plan.base != rv.base) build_plan();
  u32 rel = rv.current - rv.base;
  if (rv.current < rv.base || rel >= plan.span) {  // only if the record was changed behind the registers' back
    i64 m = (static_cast<i64>(rv.current) - rv.base) % plan.span;
    rel = static_cast<u32>(m < 0 ? m + plan.span : m);
  }
  return rel;
}

// One side of the network; returns its output before the output volume. The
// intermediate sums are not clamped and can outgrow 32 bits.
// The network's factors as it takes them.
struct Factors {
  i64 iir, iir_rest, wall, comb[4], apf1, apf2;  // iir_rest: 0x8000 - vIIR
  static Factors from_regs() {
    const i64 iir = sreg(RV_vIIR);
    return {iir,
            0x8000 - iir,
            sreg(RV_vWALL),
            {sreg(RV_vCOMB1), sreg(RV_vCOMB2), sreg(RV_vCOMB3), sreg(RV_vCOMB4)},
            sreg(RV_vAPF1),
            sreg(RV_vAPF2)};
  }
};

template <class S>
inline __attribute__((always_inline)) i64 network(const S& sd, i64 x, const Factors& k = Factors::from_regs()) {
  const i64 vIIR = k.iir, vWALL = k.wall;

  sd.wr(T_mSAME, m15(vIIR, x + m15(vWALL, sd.rd(T_dSAME))) + m15(k.iir_rest, sd.rd(T_mSAME_back)));
  sd.wr(T_mDIFF, m15(vIIR, x + m15(vWALL, sd.rd(T_dDIFF_other))) + m15(k.iir_rest, sd.rd(T_mDIFF_back)));

  i64 y = m15(k.comb[0], sd.rd(T_mCOMB1)) + m15(k.comb[1], sd.rd(T_mCOMB2)) + m15(k.comb[2], sd.rd(T_mCOMB3)) +
          m15(k.comb[3], sd.rd(T_mCOMB4));

  const i64 vAPF1 = k.apf1, vAPF2 = k.apf2;
  const i64 a1 = sd.rd(T_APF1_back);
  y -= m15(vAPF1, a1);
  sd.wr(T_mAPF1, y);
  y = a1 + m15(vAPF1, y);
  const i64 a2 = sd.rd(T_APF2_back);
  y -= m15(vAPF2, a2);
  sd.wr(T_mAPF2, y);
  return a2 + m15(vAPF2, y);
}

i64 side_frame(int right, i64 x) { return network(Side{plan.off[right], current_rel()}, x); }

#if defined(__x86_64__)
#define QOR_REVERB_WIDE 1
#define QOR_AVX2 __attribute__((target("avx2")))

// The same frame with the filter windows sixteen products at a time and the
// work-area addresses of a side worked out all together.
alignas(32) constexpr i16 fir_padded48[48] = {
    -1, 0, 2, 0, -10, 0, 35, 0, -103, 0, 266, 0, -616, 0, 1332, 0, -2960, 0, 10246, 16384,
    10246, 0, -2960, 0, 1332, 0, -616, 0, 266, 0, -103, 0, 35, 0, -10, 0, 2, 0, -1, 0};
static_assert(sizeof(PcReverbState::in_hist[0]) / sizeof(i16) >= PC_REVERB_TAPS + 48);

// The same taps without the newest entry's: a window read before that entry
// is stored (a load over a store just made waits for it), which is then
// added on its own.
constexpr auto make_taps_before_newest() {
  std::array<i16, 48> t{};
  for (int k = 0; k < 48; ++k) t[k] = k == PC_REVERB_TAPS - 1 ? 0 : fir_padded48[k];
  return t;
}
alignas(32) constexpr std::array<i16, 48> taps_before_newest = make_taps_before_newest();
constexpr i32 newest_tap = fir[PC_REVERB_TAPS - 1];

QOR_AVX2 inline __m256i window_products(const i16* hist, u32 index, const i16* tap_row = fir_padded48) {
  const i16* w = hist + index + 1;
  const auto* taps = reinterpret_cast<const __m256i*>(tap_row);
  __m256i sum = _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)), taps[0]);
  sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16)), taps[1]));
  return _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 32)), taps[2]));
}
QOR_AVX2 inline i32 lanes_sum(__m256i v) {
  __m128i x = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4E));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xB1));
  return _mm_cvtsi128_si32(x);
}

struct WideSide {
  alignas(32) u32 addr[16];
  inline i64 rd(int t) const {
    i16 v;
    std::memcpy(&v, spu_ram + addr[t], 2);
    return v;
  }
  inline void wr(int t, i64 value) const {
    if (!rv.write_enable) return;
    const i16 v = static_cast<i16>(clamp16(value));
    std::memcpy(spu_ram + addr[t], &v, 2);
  }
};
static_assert(T_COUNT <= 16);

QOR_AVX2 inline i64 side_frame_wide(int right, i64 x, u32 rel) {
  WideSide sd;
  const __m256i r = _mm256_set1_epi32(static_cast<i32>(rel)), span = _mm256_set1_epi32(static_cast<i32>(plan.span)),
                base = _mm256_set1_epi32(static_cast<i32>(plan.base));
  for (int k = 0; k < 2; ++k) {
    // Offsets are below the span and so is rel: one subtraction wraps.
    const __m256i a = _mm256_add_epi32(r, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.off[right] + 8 * k)));
    const __m256i wrapped = _mm256_min_epu32(a, _mm256_sub_epi32(a, span));
    _mm256_store_si256(reinterpret_cast<__m256i*>(sd.addr + 8 * k), _mm256_add_epi32(wrapped, base));
  }
  return network(sd, x);
}

// rel: the current address's offset into the work area.
QOR_AVX2 inline __attribute__((always_inline)) void reverb_frame_wide(i32 left_in, i32 right_in, i32 out[2], u32 rel) {
  const u32 index = rv.index + 1 == PC_REVERB_TAPS ? 0 : rv.index + 1;
  rv.index = index;
  push(rv.in_hist[0], index, static_cast<i16>(clamp16(left_in)));
  push(rv.in_hist[1], index, static_cast<i16>(clamp16(right_in)));

  const int right = rv.count & 1;
  const i32 sum = lanes_sum(window_products(rv.in_hist[right], index));
  const i32 down = sum > 0x3FFFFFFF ? 0x7FFF : clamp16(sum >> 15);
  const i64 x = m15(down, sreg(right ? RV_vRIN : RV_vLIN));
  const i64 result = side_frame_wide(right, x, rel);
  push(rv.out_hist[right], index, static_cast<i16>(clamp16(m15(result, right ? rv.vol_right : rv.vol_left))));
  push(rv.out_hist[right ^ 1], index, 0);

  const __m256i l = window_products(rv.out_hist[0], index), rr = window_products(rv.out_hist[1], index);
  // Both sums at once: pairs of each side, then the halves.
  __m128i h = _mm256_castsi256_si128(_mm256_hadd_epi32(l, rr));
  h = _mm_add_epi32(h, _mm256_extracti128_si256(_mm256_hadd_epi32(l, rr), 1));
  h = _mm_hadd_epi32(h, h);
  out[0] = clamp16(_mm_cvtsi128_si32(h) >> 14);
  out[1] = clamp16(_mm_extract_epi32(h, 1) >> 14);

  if (right) {
    rv.current = (rv.current + 2) & 0x7FFFE;
    if (rv.current < rv.base) rv.current = rv.base;
  }
  ++rv.count;
}

QOR_AVX2 void reverb_one_wide(i32 left_in, i32 right_in, i32 out[2]) {
  reverb_frame_wide(left_in, right_in, out, current_rel());
}

// The network's sums stay within 21 bits (samples and factors of 16 bits,
// a few products and sums deep), so the clamp of a stored value is the
// saturating pack of its low 32 bits.
QOR_AVX2 inline __m128i packed_clamp(i64 value) {
  return _mm_packs_epi32(_mm_cvtsi32_si128(static_cast<i32>(value)), _mm_setzero_si128());
}
QOR_AVX2 inline void store_clamped(void* p, i64 value) { _mm_storeu_si16(p, packed_clamp(value)); }
QOR_AVX2 inline i16 clamped(i64 value) { return static_cast<i16>(_mm_extract_epi16(packed_clamp(value), 0)); }

// A side's work-area accesses at addresses worked out for both sides at once;
// writes only where the control register enables them.
template <bool Write>
struct RunSide {
  const u32* addr;
  inline i64 rd(int t) const {
    i16 v;
    std::memcpy(&v, spu_ram + addr[t], 2);
    return v;
  }
  QOR_AVX2 inline void wr(int t, i64 value) const {
    if constexpr (Write) store_clamped(spu_ram + addr[t], value);
  }
};

// Frames f0..f1 of a render block with the current address inside the work
// area: what stays put from frame to frame (registers, plan, positions) is
// held in locals, the side of each frame is known at compile time, and the
// addresses of both sides are worked out once per position.
// Frames f0..n of at most RUN_FRAMES.
constexpr int RUN_FRAMES = 128;
template <bool Write>
QOR_AVX2 void reverb_run_wide(const i32* wet_l, const i32* wet_r, i32* dry_l, i32* dry_r, int f0, int n) {
  // The inputs clamped to 16 bits ahead, eight frames at a time (packing
  // saturates).
  alignas(32) i16 in16[2][RUN_FRAMES];
  for (int k = 0; k < n; k += 8)
    for (int side = 0; side < 2; ++side) {
      const i32* src = (side ? wet_r : wet_l) + k;
      __m256i w;
      if (k + 8 <= n) {
        w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
      } else {
        // The block's last frames: never read past the caller's n.
        alignas(32) i32 tail[8] = {};
        std::memcpy(tail, src, sizeof(i32) * static_cast<size_t>(n - k));
        w = _mm256_load_si256(reinterpret_cast<const __m256i*>(tail));
      }
      const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
      _mm_store_si128(reinterpret_cast<__m128i*>(in16[side] + k), packed);
    }
  const u32 span = plan.span;
  u32 rel = rv.current - rv.base;
  u32 index = rv.index;
  const u32 count0 = rv.count;
  const i64 vin[2] = {sreg(RV_vLIN), sreg(RV_vRIN)};
  const i64 vol[2] = {rv.vol_left, rv.vol_right};
  const Factors factors = Factors::from_regs();
  const __m256i vspan = _mm256_set1_epi32(static_cast<i32>(span)),
                vbase = _mm256_set1_epi32(static_cast<i32>(plan.base));
  alignas(32) u32 addr[2][16];
  auto place = [&]() QOR_AVX2 __attribute__((always_inline)) {
    const __m256i r = _mm256_set1_epi32(static_cast<i32>(rel));
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      // Offsets are below the span and so is rel: one subtraction wraps.
      const __m256i a =
          _mm256_add_epi32(r, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&plan.off[0][0] + 8 * k)));
      const __m256i wrapped = _mm256_min_epu32(a, _mm256_sub_epi32(a, vspan));
      _mm256_store_si256(reinterpret_cast<__m256i*>(&addr[0][0] + 8 * k), _mm256_add_epi32(wrapped, vbase));
    }
  };
  auto frame = [&]<int Right>(int f) QOR_AVX2 __attribute__((always_inline)) {
    index = index + 1 == PC_REVERB_TAPS ? 0 : index + 1;
    // All three windows are read before this frame's entries are stored.
    const i16* before = taps_before_newest.data();
    const __m256i in_sum = window_products(rv.in_hist[Right], index, before);
    const __m256i l = window_products(rv.out_hist[0], index, before);
    const __m256i r = window_products(rv.out_hist[1], index, before);
    const i16 in_l = in16[0][f], in_r = in16[1][f];
    push(rv.in_hist[0], index, in_l);
    push(rv.in_hist[1], index, in_r);
    const i32 sum = lanes_sum(in_sum) + (Right ? in_r : in_l) * newest_tap;
    // Sums past 0x3FFFFFFF clamp to 0x7FFF shifted as well.
    const i64 result = network(RunSide<Write>{addr[Right]}, m15(clamped(sum >> 15), vin[Right]), factors);
    const i16 out = clamped(m15(result, vol[Right]));
    push(rv.out_hist[Right], index, out);
    push(rv.out_hist[Right ^ 1], index, 0);
    const __m256i both = _mm256_hadd_epi32(l, r);
    __m128i h = _mm_add_epi32(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
    h = _mm_hadd_epi32(h, h);
    // The other side's newest entry is 0.
    const __m128i newest = _mm_cvtsi32_si128(out * newest_tap);
    h = _mm_add_epi32(h, Right ? _mm_slli_si128(newest, 4) : newest);
    // Packing saturates: the clamp of both outputs.
    h = _mm_cvtepi16_epi32(_mm_packs_epi32(_mm_srai_epi32(h, 14), h));
    dry_l[f] += _mm_cvtsi128_si32(h);
    dry_r[f] += _mm_extract_epi32(h, 1);
    if constexpr (Right) {
      rel = rel + 2 == span ? 0 : rel + 2;
      place();
    }
  };
  place();
  int f = f0;
  if ((count0 & 1) && f < n) frame.template operator()<1>(f++);
  for (; f + 1 < n; f += 2) {
    frame.template operator()<0>(f);
    frame.template operator()<1>(f + 1);
  }
  if (f < n) frame.template operator()<0>(f++);
  rv.index = index;
  rv.count = count0 + static_cast<u32>(n - f0);
  rv.current = plan.base + rel;
}

// Whether n bytes from p are all zero.
QOR_AVX2 bool all_zero(const u8* p, u32 n) {
  auto at = [p](u32 k) QOR_AVX2 { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k)); };
  u32 k = 0;
  for (; k + 512 <= n; k += 512) {
    __m256i any = at(k);
#pragma GCC unroll 15
    for (u32 j = 32; j < 512; j += 32) any = _mm256_or_si256(any, at(k + j));
    if (!_mm256_testz_si256(any, any)) return false;
  }
  __m256i any = _mm256_setzero_si256();
  for (; k + 32 <= n; k += 32) any = _mm256_or_si256(any, at(k));
  u64 rest = 0;
  for (; k + 8 <= n; k += 8) {
    u64 w;
    std::memcpy(&w, p + k, 8);
    rest |= w;
  }
  for (; k < n; ++k) rest |= p[k];
  return _mm256_testz_si256(any, any) && rest == 0;
}

// The frames from f0 on whose input is silent while the histories and the
// work area hold only zeros: each of them reads zeros, writes zeros over
// zeros and puts out zeros, so only the positions move. Returns the first
// frame left to run.
QOR_AVX2 int skip_silence(const i32* wet_l, const i32* wet_r, int f0, int n) {
  int k = f0;
  while (k < n && (wet_l[k] | wet_r[k]) == 0) ++k;
  if (k == f0) return f0;
  if (!all_zero(reinterpret_cast<const u8*>(rv.in_hist), sizeof rv.in_hist) ||
      !all_zero(reinterpret_cast<const u8*>(rv.out_hist), sizeof rv.out_hist) ||
      !all_zero(spu_ram + plan.base, plan.span))
    return f0;
  const u32 frames = static_cast<u32>(k - f0);
  const u32 rights = (frames + (rv.count & 1)) / 2;  // the current address moves on each right frame
  rv.index = (rv.index + frames) % PC_REVERB_TAPS;
  rv.count += frames;
  rv.current = plan.base + static_cast<u32>((u64{rv.current - plan.base} + u64{rights} * 2) % plan.span);
  return k;
}

// Registers do not change within a render: the plan is checked once, and the
// current address, once inside the area, stays inside it from frame to frame.
QOR_AVX2 void reverb_mix_wide(const i32* wet_l, const i32* wet_r, i32* dry_l, i32* dry_r, int n) {
  if (n > RUN_FRAMES && rv.current == rv.base + current_rel()) {
    // Silence at the start of the render is skipped in one go: the area is
    // looked at once, not for every run of frames.
    const int f = skip_silence(wet_l, wet_r, 0, n);
    wet_l += f, wet_r += f, dry_l += f, dry_r += f, n -= f;
  }
  for (; n > RUN_FRAMES;
       n -= RUN_FRAMES, wet_l += RUN_FRAMES, wet_r += RUN_FRAMES, dry_l += RUN_FRAMES, dry_r += RUN_FRAMES)
    reverb_mix_wide(wet_l, wet_r, dry_l, dry_r, RUN_FRAMES);
  int f = 0;
  for (; f < n && rv.current != rv.base + current_rel(); ++f) {
    i32 o[2];
    reverb_frame_wide(clamp16(wet_l[f]), clamp16(wet_r[f]), o, current_rel());
    dry_l[f] += o[0];
    dry_r[f] += o[1];
  }
  f = skip_silence(wet_l, wet_r, f, n);
  if (f == n) return;
  if (rv.write_enable)
    reverb_run_wide<true>(wet_l, wet_r, dry_l, dry_r, f, n);
  else
    reverb_run_wide<false>(wet_l, wet_r, dry_l, dry_r, f, n);
}
#endif

}  // namespace

void pc_spu_reverb_mix(const i32* wet_l, const i32* wet_r, i32* dry_l, i32* dry_r, int n) {
  if (!rv.active) return;
#ifdef QOR_REVERB_WIDE
  if (pc_spu_wide()) {
    reverb_mix_wide(wet_l, wet_r, dry_l, dry_r, n);
    return;
  }
#endif
  for (int f = 0; f < n; ++f) {
    i32 o[2];
    pc_spu_reverb_frame(clamp16(wet_l[f]), clamp16(wet_r[f]), o);
    dry_l[f] += o[0];
    dry_r[f] += o[1];
  }
}

void pc_spu_reverb_frame(i32 left_in, i32 right_in, i32 out[2]) {
  if (!rv.active) {
    out[0] = out[1] = 0;
    return;
  }
#ifdef QOR_REVERB_WIDE
  if (pc_spu_wide()) {
    reverb_one_wide(left_in, right_in, out);
    return;
  }
#endif
  const u32 index = rv.index + 1 == PC_REVERB_TAPS ? 0 : rv.index + 1;
  rv.index = index;
  push(rv.in_hist[0], index, static_cast<i16>(clamp16(left_in)));
  push(rv.in_hist[1], index, static_cast<i16>(clamp16(right_in)));

  const int right = rv.count & 1;
  const i32 sum = filter_window(rv.in_hist[right], index);
  const i32 down = sum > 0x3FFFFFFF ? 0x7FFF : clamp16(sum >> 15);
  const i64 x = m15(down, sreg(right ? RV_vRIN : RV_vLIN));
  const i64 result = side_frame(right, x);
  push(rv.out_hist[right], index, static_cast<i16>(clamp16(m15(result, right ? rv.vol_right : rv.vol_left))));
  push(rv.out_hist[right ^ 1], index, 0);

  // Only every other entry of a side's history is non-zero: the gain of 2 makes up for it.
  out[0] = clamp16(filter_window(rv.out_hist[0], index) >> 14);
  out[1] = clamp16(filter_window(rv.out_hist[1], index) >> 14);

  if (right) {
    rv.current = (rv.current + 2) & 0x7FFFE;
    if (rv.current < rv.base) rv.current = rv.base;
  }
  ++rv.count;
}

void pc_spu_reverb_reg_write(u32 reg, u32 value) {
  value &= 0xFFFF;
  plan.valid = false;
  if (reg_observer) reg_observer(reg, value);
  switch (reg) {
    case REG_VOL_LEFT: rv.vol_left = static_cast<i16>(value); return;
    case REG_VOL_RIGHT: rv.vol_right = static_cast<i16>(value); return;
    case REG_MASK_LOW: rv.voice_mask = (rv.voice_mask & ~0xFFFFu) | value; return;
    case REG_MASK_HIGH: rv.voice_mask = (rv.voice_mask & 0xFFFFu) | (value & 0xFF) << 16; return;
    case REG_START:
      rv.start_reg = static_cast<u16>(value);
      rv.active = 1;
      rv.base = rv.current = value * 8;
      return;
    case REG_CONTROL:
      rv.control = static_cast<u16>(value);
      rv.write_enable = (value & CONTROL_WRITE_ENABLE) ? 1 : 0;
      return;
    default: break;
  }
  if (reg >= REG_BLOCK && reg <= REG_BLOCK_END && !(reg & 1)) rv.regs[(reg - REG_BLOCK) / 2] = static_cast<u16>(value);
}

u16 pc_spu_reverb_reg_read(u32 reg) {
  switch (reg) {
    case REG_VOL_LEFT: return static_cast<u16>(rv.vol_left);
    case REG_VOL_RIGHT: return static_cast<u16>(rv.vol_right);
    case REG_MASK_LOW: return static_cast<u16>(rv.voice_mask);
    case REG_MASK_HIGH: return static_cast<u16>(rv.voice_mask >> 16);
    case REG_START: return rv.start_reg;
    case REG_CONTROL:
      return static_cast<u16>((rv.control & ~CONTROL_WRITE_ENABLE) | (rv.write_enable ? CONTROL_WRITE_ENABLE : 0));
    default: break;
  }
  if (reg >= REG_BLOCK && reg <= REG_BLOCK_END && !(reg & 1)) return rv.regs[(reg - REG_BLOCK) / 2];
  return 0;
}

int pc_spu_reverb_preset(u32 mode, u16 regs_out[RV_COUNT], u16* start_out) {
  if (mode >= PC_REVERB_MODES || presets[mode].size == 0) return -1;
  if (regs_out) std::memcpy(regs_out, presets[mode].regs, sizeof presets[mode].regs);
  if (start_out) *start_out = static_cast<u16>((PC_SPU_RAM_SIZE - presets[mode].size) / 8);
  return 0;
}

void pc_spu_reverb_set(const PcReverbSummary* s) {
  if (!s) return;
  const bool changed = s->mode != rv.mode;
  plan.valid = false;
  rv.mode = s->mode;
  rv.vol_left = s->vol_left;
  rv.vol_right = s->vol_right;
  rv.voice_mask = s->voice_mask & 0xFFFFFF;
  rv.write_enable = s->write_enable ? 1 : 0;
  if (!changed) return;
  u16 start = 0;
  if (pc_spu_reverb_preset(s->mode, rv.regs, &start) == 0) {
    rv.start_reg = start;
    rv.base = rv.current = static_cast<u32>(start) * 8;
    rv.active = 1;
  } else {
    rv.active = 0;
  }
}

void pc_spu_reverb_get(PcReverbSummary* out) {
  if (out) std::memcpy(out, &rv, sizeof *out);
}

void pc_spu_reverb_position(u32* base, u32* current, u32* count) {
  if (base) *base = rv.base;
  if (current) *current = rv.current;
  if (count) *count = rv.count;
}

int pc_spu_reverb_active() { return rv.active ? 1 : 0; }

void pc_spu_reverb_voice(int voice, int on) {
  if (voice < 0 || voice >= PC_SPU_VOICES) return;
  if (on)
    rv.voice_mask |= 1u << voice;
  else
    rv.voice_mask &= ~(1u << voice);
}

void pc_spu_reverb_reset() {
  std::memset(&rv, 0, sizeof rv);
  plan.valid = false;
}

void pc_spu_observe_reverb_regs(PcReverbRegObserver fn) { reg_observer = fn; }
