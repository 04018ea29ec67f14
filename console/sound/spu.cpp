// Voices, envelopes, volumes, sound RAM and the mix of the sound processor.
#include "console/sound/spu.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "console/sound/reverb.h"
#include "console/sound/spu_internal.h"

alignas(64) u8 spu_ram[PC_SPU_RAM_SIZE];
PcSpuVoice voices[PC_SPU_VOICES];
PcSpuMix mix;

namespace {

constexpr u32 RAM_MASK = PC_SPU_RAM_SIZE - 1;
constexpr u32 VOICE_MASK = 0xFFFFFF;
constexpr u32 BLOCK_END = 28u << 12;  // pitch counter at the end of a decoded block
constexpr u32 MAX_STEP = 0x4000;      // at most four samples an output frame
constexpr int RENDER_BLOCK = 128;     // frames mixed per voice pass

// ADPCM prediction filters (f0, f1); 5 to 7 predict nothing.
constexpr i32 adpcm_filters[8][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}, {0, 0}, {0, 0}, {0, 0}};

PcSpuKeyObserver key_observer;
i32 (*inject)[2];

bool voice_ok(int v) { return v >= 0 && v < PC_SPU_VOICES; }

// A shift above 12 is reserved and acts as 9.
int adpcm_shift(u8 header) {
  const int s = header & 0x0F;
  return s > 12 ? 9 : s;
}

using BlockDecoder = u8 (*)(const u8*, i32*, i32*, i16*);

// Decodes the block at v.current into out (28 samples).
template <BlockDecoder Decode = pc_spu_adpcm_decode>
inline void decode_current(PcSpuVoice& v, i16* out) {
  u8 block[16];
  const u8* src = spu_ram + v.current;
  if (v.current > PC_SPU_RAM_SIZE - 16) [[unlikely]] {  // a block that runs over the top wraps to 0
    pc_spu_ram_block(v.current, block);
    src = block;
  }
  v.flags = Decode(src, &v.hist1, &v.hist2, out);
  if (v.flags & PC_ADPCM_REPEAT_START) v.repeat_in_use = v.current;
}
void decode_current(PcSpuVoice& v) { decode_current(v, v.buf + 3); }

// An end block without the repeat flag silences the voice but leaves it running.
void mute_at_end(PcSpuVoice& v) {
  v.env_phase = PC_ENV_RELEASE;
  v.env_level = 0;
  v.env_counter = 0;
}

// Leaves the current block for the next one by its flags; returns whether the
// envelope was muted.
inline bool leave_block(PcSpuVoice& v) {
  if (v.flags & PC_ADPCM_END) {
    v.end_reached = 1;
    v.current = v.repeat_in_use;
    if (!(v.flags & PC_ADPCM_REPEAT)) {
      mute_at_end(v);
      return true;
    }
    return false;
  }
  v.current = (v.current + 16) & RAM_MASK;
  return false;
}

// Moves to the next block and decodes it into out; returns whether the
// envelope was muted.
template <BlockDecoder Decode = pc_spu_adpcm_decode>
inline bool next_block(PcSpuVoice& v, i16* out) {
  const bool muted = leave_block(v);
  decode_current<Decode>(v, out);
  return muted;
}
bool next_block(PcSpuVoice& v) {
  v.buf[0] = v.buf[28];
  v.buf[1] = v.buf[29];
  v.buf[2] = v.buf[30];
  return next_block(v, v.buf + 3);
}

// The four weights of each fraction side by side, oldest sample first.
struct GaussRow {
  i16 w[4];
};
constexpr auto make_gauss_rows() {
  std::array<GaussRow, 256> rows{};
  for (int k = 0; k < 256; ++k) rows[k] = {{gauss[255 - k], gauss[511 - k], gauss[256 + k], gauss[k]}};
  return rows;
}
alignas(64) constexpr std::array<GaussRow, 256> gauss_rows = make_gauss_rows();

// No row weighs more than 32,643 / 32,768 in all (counting negative weights
// as positive), so four 16-bit samples never sum past 16 bits: the clamp of
// the interpolated sample can never act.
constexpr bool interpolation_fits_16_bits() {
  for (const GaussRow& r : gauss_rows) {
    int total = 0;
    for (i16 w : r.w) total += w < 0 ? -w : w;
    // Each product is floored on its own: up to 4 below the exact sum.
    if (32768 * total / 32768 + 4 > 32767) return false;
  }
  return true;
}
static_assert(interpolation_fits_16_bits());

inline i32 interpolate_at(const i16* buf, u32 counter) {
  const i16* b = buf + (counter >> 12);
  const i16* g = gauss_rows[(counter >> 4) & 0xFF].w;
  return ((b[0] * g[0]) >> 15) + ((b[1] * g[1]) >> 15) + ((b[2] * g[2]) >> 15) + ((b[3] * g[3]) >> 15);
}
inline i32 interpolate(const PcSpuVoice& v) { return interpolate_at(v.buf, v.counter); }

inline u32 pitch_step(const PcSpuVoice& v) { return v.pitch < MAX_STEP ? v.pitch : MAX_STEP; }

inline void advance(PcSpuVoice& v) {
  v.counter += pitch_step(v);
  if (v.counter < BLOCK_END) return;
  v.counter -= BLOCK_END;
  next_block(v);
}

// Rates above shift 11 move the counter more slowly instead of the level by less.
struct Rate {
  i32 delta;
  i32 increment;
};
constexpr Rate rate_of(int shift, int step) {
  const int up = 11 - shift;
  return {up > 0 ? step * (1 << up) : step, 0x8000 >> (shift > 11 ? shift - 11 : 0)};
}

// Exponential increase slows down to a quarter above level 0x6000.
constexpr void slow_above_6000(Rate& r, int shift) {
  if (shift <= 9) {
    r.increment = 0x8000;
    r.delta /= 4;
  } else if (shift == 10) {
    r.increment = 0x4000;
    r.delta /= 2;
  } else {
    r.increment = r.increment / 4 > 0 ? r.increment / 4 : 1;
  }
}

// How a rate moves with the level within its phase: not at all, in proportion
// to it (from base), or where the level passes 0x6000.
enum class RateKind : u8 { fixed, scaled, above_6000 };

// The step and counter increment of the envelope's next tick.
struct EnvRate {
  i32 delta;
  i32 increment;
  bool still;
  RateKind kind = RateKind::fixed;
  i32 base = 0;
};

// A phase's rate as its register bits give it: delta is the base of a scaled
// rate, the slow pair the rate of an exponential increase above 0x6000, and
// an increment of 0 a phase that stands still.
struct PhaseRate {
  i16 delta;
  u16 increment;
  i16 slow_delta;
  u16 slow_increment;
  RateKind kind;
};
constexpr PhaseRate phase_rate(int shift, int step, bool exponential, bool decreasing, bool still) {
  if (still) return {0, 0, 0, 0, RateKind::fixed};
  Rate r = rate_of(shift, step);
  if (r.increment < 1) r.increment = 1;
  const auto d = static_cast<i16>(r.delta);
  const auto inc = static_cast<u16>(r.increment);
  if (exponential && decreasing) return {d, inc, d, inc, RateKind::scaled};
  if (!exponential) return {d, inc, d, inc, RateKind::fixed};
  Rate slow = r;
  slow_above_6000(slow, shift);
  return {d, inc, static_cast<i16>(slow.delta), static_cast<u16>(slow.increment), RateKind::above_6000};
}

// Every setting of each phase's register bits, worked out once: the attack
// from ADSR1 bits 8-15, the decay from bits 4-7, the sustain from ADSR2 bits
// 6-15 and the release from bits 0-5.
struct EnvRateTables {
  PhaseRate attack[256];
  PhaseRate decay[16];
  PhaseRate sustain[1024];
  PhaseRate release[64];
};
constexpr EnvRateTables make_env_rates() {
  EnvRateTables t{};
  for (u32 k = 0; k < 256; ++k) {
    const u32 a1 = k << 8;
    t.attack[k] = phase_rate((a1 >> 10) & 0x1F, 7 - ((a1 >> 8) & 3), a1 >> 15, false, ((a1 >> 8) & 0x7F) == 0x7F);
  }
  for (u32 k = 0; k < 16; ++k) t.decay[k] = phase_rate(static_cast<int>(k), -8, true, true, false);
  for (u32 k = 0; k < 1024; ++k) {
    const u32 a2 = k << 6;
    const bool decreasing = (a2 >> 14) & 1;
    const int step = decreasing ? static_cast<int>((a2 >> 6) & 3) - 8 : 7 - static_cast<int>((a2 >> 6) & 3);
    t.sustain[k] = phase_rate((a2 >> 8) & 0x1F, step, a2 >> 15, decreasing, ((a2 >> 6) & 0x7F) == 0x7F);
  }
  for (u32 k = 0; k < 64; ++k) t.release[k] = phase_rate(k & 0x1F, -8, (k >> 5) & 1, true, (k & 0x1F) == 31);
  return t;
}
constexpr EnvRateTables env_rates = make_env_rates();

inline EnvRate env_rate(const PcSpuVoice& v) {
  const PhaseRate* p;
  switch (v.env_phase) {
    case PC_ENV_ATTACK: p = &env_rates.attack[v.adsr1 >> 8]; break;
    case PC_ENV_DECAY: p = &env_rates.decay[(v.adsr1 >> 4) & 0x0F]; break;
    case PC_ENV_SUSTAIN: p = &env_rates.sustain[v.adsr2 >> 6]; break;
    case PC_ENV_RELEASE: p = &env_rates.release[v.adsr2 & 0x3F]; break;
    default: return {0, 0, true};
  }
  if (!p->increment) return {0, 0, true};
  if (p->kind == RateKind::scaled)  // rounds toward minus infinity
    return {(p->delta * v.env_level) >> 15, p->increment, false, RateKind::scaled, p->delta};
  if (p->kind == RateKind::above_6000 && v.env_level > 0x6000)
    return {p->slow_delta, p->slow_increment, false, RateKind::above_6000};
  return {p->delta, p->increment, false, p->kind};
}

// Between two level changes an envelope tick only adds the increment to the
// counter, and the phase test that failed after the last change fails again;
// those ticks are counted down instead of worked out. A full tick runs at each
// level change, after each phase change and at the start of a render.
struct EnvRun {
  u32 skip;
  u32 increment;
  // The vector path keeps the rate of the run's end tick (with what it was
  // worked out from) for that tick.
  i32 delta;
  i32 level;
  u32 phase;
  u16 adsr1, adsr2;
  bool rated;
  RateKind kind;
  i32 base;
};
// Kept from one render to the next; dropped by every call that changes a
// voice's envelope from outside the mix.
EnvRun env_runs[PC_SPU_VOICES];
void drop_run(const PcSpuVoice* v) {
  if (v >= voices && v < voices + PC_SPU_VOICES) env_runs[v - voices] = {0, 0};
}

inline void env_apply(PcSpuVoice& v, const EnvRate& r) {
  if (!r.still) {
    v.env_counter += static_cast<u32>(r.increment);
    if (v.env_counter & 0x8000) {
      v.env_counter &= 0x7FFF;
      v.env_level = std::clamp(v.env_level + r.delta, 0, 0x7FFF);
    }
  }
  switch (v.env_phase) {
    case PC_ENV_ATTACK:
      if (v.env_level == 0x7FFF) {
        v.env_phase = PC_ENV_DECAY;
        v.env_counter = 0;
      }
      break;
    case PC_ENV_DECAY:
      if ((static_cast<i32>(v.adsr1 & 0x0F) + 1) * 2048 >= v.env_level) {
        v.env_phase = PC_ENV_SUSTAIN;
        v.env_counter = 0;
      }
      break;
    case PC_ENV_RELEASE:
      if (v.env_level == 0) {
        v.env_phase = PC_ENV_OFF;
        v.env_counter = 0;
      }
      break;
    default:
      break;
  }
}

// One envelope tick by the rules; the mix runs it at each level change.
void env_tick(PcSpuVoice& v) {
  if (v.env_phase == PC_ENV_OFF) return;
  env_apply(v, env_rate(v));
}

inline void env_tick_run(PcSpuVoice& v, EnvRun& e) {
  if (e.skip) {
    --e.skip;
    v.env_counter += e.increment;
    return;
  }
  const u32 phase = v.env_phase;
  env_tick(v);
  if (v.env_phase != phase) return;  // the new phase's first tick runs in full
  const EnvRate r = env_rate(v);
  if (r.still) {
    e = {~0u, 0};
    return;
  }
  const u32 inc = static_cast<u32>(r.increment);
  e = {(0x8000 - v.env_counter + inc - 1) / inc - 1, inc};
}

// Where the kept rate changes the level at every tick by a fixed step (the
// counter wraps each time and stays put), a tick is that step alone until the
// level reaches the point where the phase ends (stop) or, for an exponential
// increase, passes 0x6000.
struct LevelSteps {
  bool on;
  bool watch_6000;
  i32 stop;
};
inline LevelSteps level_steps(const PcSpuVoice& v, const EnvRun& e) {
  const bool on = e.rated && e.skip == 0 && e.increment == 0x8000 && e.kind != RateKind::scaled &&
                  e.phase == v.env_phase && e.level == v.env_level && e.adsr1 == v.adsr1 && e.adsr2 == v.adsr2 &&
                  v.env_counter < 0x8000 &&
                  (v.env_phase == PC_ENV_ATTACK || v.env_phase == PC_ENV_SUSTAIN || v.env_phase == PC_ENV_RELEASE);
  const i32 stop = v.env_phase == PC_ENV_ATTACK ? 0x7FFF : v.env_phase == PC_ENV_RELEASE ? 0 : -1;
  return {on, e.kind == RateKind::above_6000, stop};
}

// The run up to the next level change after a tick, with the rate of the tick
// that ends it kept.
inline void keep_rate(const PcSpuVoice& v, EnvRun& e) {
  const EnvRate r = env_rate(v);
  if (r.still) {
    e = {~0u, 0};
    return;
  }
  const u32 inc = static_cast<u32>(r.increment);
  const u32 skip = (0x8000 - v.env_counter + inc - 1) / inc - 1;
  e = {skip, inc, r.delta, v.env_level, v.env_phase, v.adsr1, v.adsr2, true, r.kind, r.base};
}

// The same at a run's end tick, from the kept rate where nothing it depends
// on has changed since.
inline void env_tick_run_rated(PcSpuVoice& v, EnvRun& e) {
  const u32 phase = v.env_phase;
  if (e.rated && e.phase == phase && e.level == v.env_level && e.adsr1 == v.adsr1 && e.adsr2 == v.adsr2)
    env_apply(v, EnvRate{e.delta, static_cast<i32>(e.increment), false});
  else
    env_tick(v);
  e.rated = false;
  if (v.env_phase != phase) return;
  keep_rate(v, e);
}

// The same where the kept rate holds, with the next tick's rate worked out
// from the kept one where only the level moves it (as a run of ticks that each
// change the level has it). Returns false, having done nothing, where the
// kept rate may not hold.
inline bool env_tick_kept(PcSpuVoice& v, EnvRun& e) {
  if (!e.rated || e.phase != v.env_phase || e.level != v.env_level || e.adsr1 != v.adsr1 || e.adsr2 != v.adsr2)
    return false;
  const i32 before = v.env_level;
  env_apply(v, EnvRate{e.delta, static_cast<i32>(e.increment), false});
  if (v.env_phase != e.phase) {  // the new phase's first tick runs in full
    e.rated = false;
    return true;
  }
  if (e.kind == RateKind::scaled) {
    e.delta = (e.base * v.env_level) >> 15;
  } else if (e.kind == RateKind::above_6000 && (before > 0x6000) != (v.env_level > 0x6000)) {
    keep_rate(v, e);
    return true;
  }
  e.level = v.env_level;
  e.skip = (0x8000 - v.env_counter + e.increment - 1) / e.increment - 1;
  return true;
}

inline void vol_tick(PcSpuSide& s) {
  if (!(s.reg & 0x8000))
    s.level = static_cast<i16>(static_cast<u16>(s.reg << 1));
  else
    pc_spu_sweep_tick(&s);
}

// Levels are at most 0x7FFF and volumes at least -0x8000, so here the
// product never reaches the saturating case and the result fits 16 bits.
inline i32 voice_contribution(i32 sample, i32 env_level, i32 side_level) {
  return (sample * ((env_level * side_level) >> 15)) >> 15;
}

// The voice step of one frame: envelope tick, sample, pitch step; the sample
// and the envelope level it is weighed by.
struct VoiceSample {
  i32 sample, level;
};
inline VoiceSample voice_step(PcSpuVoice& v, u32 step, EnvRun& env) {
  env_tick_run(v, env);
  const VoiceSample s{interpolate(v), v.env_level};
  const u32 counter = v.counter + step;
  v.counter = counter;
  if (counter >= BLOCK_END) [[unlikely]] {
    v.counter = counter - BLOCK_END;
    if (next_block(v)) env.skip = 0;  // the muted envelope's next tick runs in full
  }
  return s;
}

template <bool Send>
inline void mix_frame(VoiceSample s, i32 left, i32 right, i32* dry, i32* wet, int f) {
  const i32 cl = voice_contribution(s.sample, s.level, left);
  const i32 cr = voice_contribution(s.sample, s.level, right);
  dry[f] += cl;
  dry[RENDER_BLOCK + f] += cr;
  if constexpr (Send) {
    wet[f] += cl;
    wet[RENDER_BLOCK + f] += cr;
  }
}

// A sweeping volume moves every frame: frame by frame.
template <bool Send>
__attribute__((noinline)) void render_voice_sweeping(PcSpuVoice& v, PcSpuSide& l, PcSpuSide& r, int n, i32* dry,
                                                     i32* wet, EnvRun& env) {
  const u32 step = pitch_step(v);
  for (int f = 0; f < n; ++f) {
    // The volume ticks after the voice step; the envelope level it weighs is the step's.
    const VoiceSample s = voice_step(v, step, env);
    vol_tick(l);
    vol_tick(r);
    mix_frame<Send>(s, l.level, r.level, dry, wet, f);
  }
}

// Fixed volumes cannot change during a render, and between two envelope steps
// and two blocks nothing but the sample position moves: such runs of frames
// are mixed in one tight loop.
template <bool Send>
__attribute__((noinline)) void render_voice_fixed(PcSpuVoice& v, i32 left, i32 right, int n, i32* __restrict dry,
                                                  i32* __restrict wet, EnvRun& env) {
  const u32 step = pitch_step(v);
  int f = 0;
  while (f < n) {
    if (env.skip == 0) {
      mix_frame<Send>(voice_step(v, step, env), left, right, dry, wet, f);
      ++f;
      continue;
    }
    u32 len = static_cast<u32>(n - f);
    if (env.skip < len) len = env.skip;
    if (step) {
      const u32 to_end = (BLOCK_END - 1 - v.counter) / step + 1;
      if (to_end < len) len = to_end;
    }
    const i32 gl = (v.env_level * left) >> 15;
    const i32 gr = (v.env_level * right) >> 15;
    u32 c = v.counter;
    if (gl | gr) {
      const i16* buf = v.buf;
      i32* dl = dry + f;
      i32* dr = dry + RENDER_BLOCK + f;
      i32* wl = wet + f;
      i32* wr = wet + RENDER_BLOCK + f;
      for (u32 j = 0; j < len; ++j, c += step) {
        const i32 sample = interpolate_at(buf, c);
        const i32 cl = (sample * gl) >> 15;
        const i32 cr = (sample * gr) >> 15;
        dl[j] += cl;
        dr[j] += cr;
        if constexpr (Send) {
          wl[j] += cl;
          wr[j] += cr;
        }
      }
    } else {
      c += len * step;  // silent: only the position moves
    }
    env.skip -= len;
    v.env_counter += len * env.increment;
    v.counter = c;
    if (c >= BLOCK_END) {
      v.counter = c - BLOCK_END;
      if (next_block(v)) env.skip = 0;
    }
    f += static_cast<int>(len);
  }
}

#if defined(__x86_64__)
#define QOR_SPU_WIDE 1
#define QOR_AVX2 __attribute__((target("avx2,bmi,bmi2")))

// The wide path takes a render block of a fixed-volume voice in two passes.
// The first runs the envelope and block steps as above, run by run, decoding
// each block the voice reaches into one stream behind the previous one and
// noting each frame's two gains. Positions then advance by the pitch step
// from frame to frame across the whole stream, so the second pass
// interpolates and mixes eight frames at a time.
// The vector decoder, called straight from the vector path.
QOR_AVX2 u8 adpcm_decode_wide(const u8* block, i32* s1, i32* s2, i16* out);

constexpr int STREAM_SAMPLES = 3 + 28 * 21;
// From anywhere in a block: the blocks a render block can reach, and the
// samples its last group of eight frames can read.
static_assert(28 * ((BLOCK_END - 1 + RENDER_BLOCK * MAX_STEP) / BLOCK_END) + 31 <= STREAM_SAMPLES);
static_assert(((BLOCK_END - 1 + (RENDER_BLOCK + 7) * MAX_STEP) >> 12) + 4 <= STREAM_SAMPLES);
struct WideScratch {
  alignas(32) i16 stream[STREAM_SAMPLES];
  alignas(32) i32 gain[2][RENDER_BLOCK + 8];  // fills run up to seven past their end
};
WideScratch scratch;

QOR_AVX2 inline void fill_gains(int f, u32 len, i32 gl, i32 gr) {
  const __m256i l = _mm256_set1_epi32(gl), r = _mm256_set1_epi32(gr);
  for (u32 j = 0; j < len; j += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(scratch.gain[0] + f + j), l);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(scratch.gain[1] + f + j), r);
  }
}

// The frames a run of level steps (see LevelSteps) keeps from level, its
// first included: up to the step that would reach the stop or, watched, pass
// 0x6000. ~0u where no step ends it (the level held at a clamp).
inline u32 steps_to_break(i32 level, i32 delta, const LevelSteps& s) {
  if (delta == 0) return level == s.stop ? 1u : ~0u;
  u32 j = ~0u;
  // The first step at which the level reaches t, upwards or downwards.
  auto up = [&](i32 t) { j = std::min(j, t <= level ? 1u : static_cast<u32>((t - level + delta - 1) / delta)); };
  auto down = [&](i32 t) { j = std::min(j, t >= level ? 1u : static_cast<u32>((level - t - delta - 1) / -delta)); };
  if (delta > 0) {
    if (s.stop == 0x7FFF) up(0x7FFF);
    if (s.watch_6000 && level <= 0x6000) up(0x6001);
  } else {
    if (s.stop == 0) down(0);
    if (s.watch_6000 && level > 0x6000) down(0x6000);
  }
  return j;
}

// The gains of m frames from f whose levels step by delta from level
// (clamped as the ticks clamp them), eight at a time; whether any is not 0.
QOR_AVX2 inline bool step_gains(int f, u32 m, i32 level, i32 delta, i32 left, i32 right) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i d = _mm256_set1_epi32(delta), top = _mm256_set1_epi32(0x7FFF), zero = _mm256_setzero_si256();
  const __m256i l = _mm256_set1_epi32(left), r = _mm256_set1_epi32(right);
  const __m256i group = _mm256_set1_epi32(8 * delta);
  __m256i lv = _mm256_add_epi32(_mm256_set1_epi32(level), _mm256_mullo_epi32(lane, d));
  __m256i seen = zero;
  const __m256i count = _mm256_set1_epi32(static_cast<i32>(m));
  for (u32 j = 0; j < m; j += 8, lv = _mm256_add_epi32(lv, group)) {
    const __m256i at = _mm256_max_epi32(_mm256_min_epi32(lv, top), zero);
    const __m256i gl = _mm256_srai_epi32(_mm256_mullo_epi32(at, l), 15);
    const __m256i gr = _mm256_srai_epi32(_mm256_mullo_epi32(at, r), 15);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(scratch.gain[0] + f + j), gl);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(scratch.gain[1] + f + j), gr);
    // Lanes past m are written (and later overwritten) but not counted.
    const __m256i in = _mm256_cmpgt_epi32(count, _mm256_add_epi32(lane, _mm256_set1_epi32(static_cast<i32>(j))));
    seen = _mm256_or_si256(seen, _mm256_and_si256(in, _mm256_or_si256(gl, gr)));
  }
  return !_mm256_testz_si256(seen, seen);
}

// An attack whose every tick moves the level (the counter wraps at each tick
// and stays put) is known from its level alone: a step a tick up to 0x6000
// and, for an exponential one, the slower step above, until the tick that
// reaches the top and starts the decay.
struct AttackSteps {
  i32 level;  // before the first tick
  i32 d, ds;  // the step while the level is at most 0x6000, and above
  u32 fast;   // ticks at d (~0u where the steps are the same)
  u32 ticks;  // up to the top
};
inline bool attack_steps(const PcSpuVoice& v, AttackSteps& a) {
  if (v.env_phase != PC_ENV_ATTACK || v.env_counter >= 0x8000 || v.env_level < 0) return false;
  const PhaseRate& p = env_rates.attack[v.adsr1 >> 8];
  if (p.increment != 0x8000 || p.slow_increment != 0x8000) return false;
  const i32 l = v.env_level, d = p.delta, ds = p.slow_delta;  // both above 0 here
  a = {l, d, ds, ds == d ? ~0u : l > 0x6000 ? 0u : static_cast<u32>((0x6000 - l) / d + 1), 1};
  if (l < 0x7FFF) a.ticks = static_cast<u32>((0x7FFF - l + d - 1) / d);
  if (a.ticks > a.fast) {
    const i32 at = l + static_cast<i32>(a.fast) * d;
    a.ticks = a.fast + static_cast<u32>((0x7FFF - at + ds - 1) / ds);
  }
  return true;
}
// The level after t ticks (t at most ticks).
inline i32 attack_level(const AttackSteps& a, u32 t) {
  const i32 x = t <= a.fast ? a.level + static_cast<i32>(t) * a.d
                            : a.level + static_cast<i32>(a.fast) * a.d + static_cast<i32>(t - a.fast) * a.ds;
  return std::min(x, 0x7FFF);
}

// What the first pass found of a block's gains.
enum class Gains { silent, constant, per_frame };

// The gains of a run of frames are written out only once they change: the
// gains of the block's last run (all of it where they never change) are left
// in run_l, run_r, and where they change the frame that run starts from in
// held_from, with the gains written out up to the next group of eight.
QOR_AVX2 Gains wide_steps(PcSpuVoice& v, i32 left, i32 right, int n, EnvRun& env, u32 step, i32& run_l, i32& run_r,
                          int& held_from) {
  std::memcpy(scratch.stream, v.buf, sizeof v.buf);
  i16* window = scratch.stream;
  u32 c = v.counter;
  bool any = false;
  int from = 0;  // the frame run_l, run_r hold from
  run_l = run_r = 0;
  int f = 0;
  while (f < n) {
    u32 len = 1;
    AttackSteps attack;
    if (env.skip != 0) [[likely]] {
      len = static_cast<u32>(n - f);
      if (env.skip < len) len = env.skip;
      if (step) {
        const u32 to_end = (BLOCK_END - 1 - c) / step + 1;
        if (to_end < len) len = to_end;
      }
      env.skip -= len;
      v.env_counter += len * env.increment;
    } else if (f + 1 < n && c + step < BLOCK_END && attack_steps(v, attack)) {
      // The attack's frames in this block up to the one that reaches the top,
      // all but the last (which goes on as below) written out at once.
      if (f > from) fill_gains(from, static_cast<u32>(f - from), run_l, run_r);
      const u32 in_block = step ? (BLOCK_END - 1 - c) / step + 1 : ~0u;
      const u32 m = std::min({attack.ticks, static_cast<u32>(n - f), in_block});
      const u32 written = m - 1, first = std::min(attack.fast, written);
      if (first) any |= step_gains(f, first, attack.level + attack.d, attack.d, left, right);
      if (written > first)
        any |= step_gains(f + static_cast<int>(first), written - first, attack_level(attack, first + 1), attack.ds,
                          left, right);
      v.env_level = attack_level(attack, m);
      if (m == attack.ticks) {
        v.env_phase = PC_ENV_DECAY;
        v.env_counter = 0;
      }
      env.rated = false;  // the next tick runs in full
      c += written * step;
      f += static_cast<int>(written);
      from = f;
      run_l = (v.env_level * left) >> 15;
      run_r = (v.env_level * right) >> 15;
    } else {
      if (!env_tick_kept(v, env)) env_tick_run_rated(v, env);
      if (env.skip == 0 && f + 1 < n && c + step < BLOCK_END) {
        // Ticks that change the level frame after frame (an attack, a fast
        // release) have their gains written out as they come, up to the last
        // such frame, which goes on as below.
        if (f > from) fill_gains(from, static_cast<u32>(f - from), run_l, run_r);
        i32 gl, gr;
        LevelSteps steps = level_steps(v, env);
        do {
          if (steps.on) {
            // The frames up to the step that breaks the run, or to the last
            // one the loop may take, in one go.
            const u32 to_block = step ? (BLOCK_END - 1 - c) / step : ~0u;
            const u32 to_pos = std::min(static_cast<u32>(n - 1 - f), to_block);
            const u32 to_level = steps_to_break(v.env_level, env.delta, steps);
            const u32 m = std::min(to_level, to_pos);
            const i32 level = v.env_level;
            any |= step_gains(f, m, level, env.delta, left, right);
            const i32 last = std::clamp(level + static_cast<i32>(m - 1) * env.delta, 0, 0x7FFF);
            gl = (last * left) >> 15;
            gr = (last * right) >> 15;
            c += m * step;
            f += static_cast<int>(m);
            if (to_pos < to_level) {  // the loop ends with the level stepped once more
              v.env_level = env.level = std::clamp(last + env.delta, 0, 0x7FFF);
              break;
            }
            v.env_level = env.level = last;
          } else {
            gl = (v.env_level * left) >> 15;
            gr = (v.env_level * right) >> 15;
            scratch.gain[0][f] = gl;
            scratch.gain[1][f] = gr;
            any |= (gl | gr) != 0;
            c += step;
            ++f;
          }
          if (!env_tick_kept(v, env)) env_tick_run_rated(v, env);
          steps = level_steps(v, env);
        } while (env.skip == 0 && f + 1 < n && c + step < BLOCK_END);
        from = f;
        run_l = gl;
        run_r = gr;
      }
    }
    const i32 gl = (v.env_level * left) >> 15;
    const i32 gr = (v.env_level * right) >> 15;
    if (gl != run_l || gr != run_r) {
      if (f > from) fill_gains(from, static_cast<u32>(f - from), run_l, run_r);
      from = f;
      run_l = gl;
      run_r = gr;
    }
    any |= (gl | gr) != 0;
    c += len * step;
    if (c >= BLOCK_END) {
      c -= BLOCK_END;
      window += 28;
      if (next_block<adpcm_decode_wide>(v, window + 3)) env.skip = 0;
    }
    f += static_cast<int>(len);
  }
  v.counter = c;
  std::memcpy(v.buf, window, sizeof v.buf);
  if (!any) return Gains::silent;
  if (from == 0) return Gains::constant;
  held_from = std::min((from + 7) & ~7, n);
  if (held_from > from) fill_gains(from, static_cast<u32>(held_from - from), run_l, run_r);
  return Gains::per_frame;
}

// Four samples times their four weights, each product floored on its own:
// bits 15..30 of the 32-bit product, from its high and low halves.
QOR_AVX2 inline __m256i floored_products(__m256i s, __m256i w) {
  const __m256i hi = _mm256_mulhi_epi16(s, w);
  const __m256i lo = _mm256_mullo_epi16(s, w);
  return _mm256_or_si256(_mm256_slli_epi16(hi, 1), _mm256_srli_epi16(lo, 15));
}

// The gains of a block: one pair for all its frames, or a pair a frame.
struct BlockGains {
  i32 left, right;                  // when held
  const i32 *per_left, *per_right;  // or else
};

// The last group may reach past the block's frames: what it adds there is
// never read. With Hold, positions past c_last are read at c_last (for
// samples read where they are, with nothing behind them).
template <bool Hold, bool HeldGains>
QOR_AVX2 inline __attribute__((always_inline)) void wide_mix(const i16* stream, u32 c0, u32 step, int n,
                                                             i32* __restrict sum, const BlockGains& g, u32 c_last = 0) {
  // Lanes hold frames 0, 1, 4, 5, 2, 3, 6, 7: each half gathers four frames
  // whose sums come out in order from one horizontal add.
  const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  __m256i c = _mm256_add_epi32(_mm256_set1_epi32(static_cast<i32>(c0)),
                               _mm256_mullo_epi32(order, _mm256_set1_epi32(static_cast<i32>(step))));
  const __m256i group = _mm256_set1_epi32(static_cast<i32>(8 * step));
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i row_mask = _mm256_set1_epi32(0xFF);
  const auto* samples = reinterpret_cast<const long long*>(stream);
  const auto* rows = reinterpret_cast<const long long*>(gauss_rows.data());
  const __m256i last = _mm256_set1_epi32(static_cast<i32>(c_last));
  const __m256i held_l = _mm256_set1_epi32(g.left), held_r = _mm256_set1_epi32(g.right);
  for (int f = 0; f < n; f += 8, c = _mm256_add_epi32(c, group)) {
    const __m256i held = Hold ? _mm256_min_epu32(c, last) : c;
    const __m256i at = _mm256_srli_epi32(held, 12);
    const __m256i row = _mm256_and_si256(_mm256_srli_epi32(held, 4), row_mask);
    const __m128i at_a = _mm256_castsi256_si128(at), at_b = _mm256_extracti128_si256(at, 1);
    const __m128i row_a = _mm256_castsi256_si128(row), row_b = _mm256_extracti128_si256(row, 1);
    const __m256i pa = _mm256_madd_epi16(
        floored_products(_mm256_i32gather_epi64(samples, at_a, 2), _mm256_i32gather_epi64(rows, row_a, 8)), ones);
    const __m256i pb = _mm256_madd_epi16(
        floored_products(_mm256_i32gather_epi64(samples, at_b, 2), _mm256_i32gather_epi64(rows, row_b, 8)), ones);
    const __m256i sample = _mm256_hadd_epi32(pa, pb);
    const __m256i gl = HeldGains ? held_l : _mm256_load_si256(reinterpret_cast<const __m256i*>(g.per_left + f));
    const __m256i gr = HeldGains ? held_r : _mm256_load_si256(reinterpret_cast<const __m256i*>(g.per_right + f));
    const __m256i cl = _mm256_srai_epi32(_mm256_mullo_epi32(sample, gl), 15);
    const __m256i cr = _mm256_srai_epi32(_mm256_mullo_epi32(sample, gr), 15);
    auto add = [](i32* p, __m256i x) QOR_AVX2 {
      auto* q = reinterpret_cast<__m256i*>(p);
      _mm256_store_si256(q, _mm256_add_epi32(_mm256_load_si256(q), x));
    };
    add(sum + f, cl);
    add(sum + RENDER_BLOCK + f, cr);
  }
}

// The main volume of whole groups of eight frames; returns the frames done.
// With both factors in 16 bits only -1 x -1 overflows 1.15, to 0x8000: the
// saturating pack gives 0x7FFF, as the saturating product does.
QOR_AVX2 int wide_out(i16* out, int n, const i32* dry_l, const i32* dry_r, i32 main_l, i32 main_r) {
  const __m256i ml = _mm256_set1_epi32(main_l), mr = _mm256_set1_epi32(main_r);
  const __m256i top = _mm256_set1_epi32(0x7FFF), bottom = _mm256_set1_epi32(-0x8000);
  auto side = [&](const i32* d, __m256i m) QOR_AVX2 {
    const __m256i x = _mm256_max_epi32(_mm256_min_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(d)), top), bottom);
    return _mm256_srai_epi32(_mm256_mullo_epi32(x, m), 15);
  };
  for (int f = 0; f < n; f += 8) {
    const __m256i l = side(dry_l + f, ml), r = side(dry_r + f, mr);
    // Frames in order within each half, left before right.
    const __m256i lr = _mm256_packs_epi32(_mm256_unpacklo_epi32(l, r), _mm256_unpackhi_epi32(l, r));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * f), lr);
  }
  return n;
}

// Both sides of whole groups of eight frames (the arrays are cleared that far).
QOR_AVX2 void add_wet_to_dry(i32* dry, const i32* wet, int n) {
  for (int side = 0; side < 2; ++side)
    for (int f = 0; f < n; f += 8) {
      auto* d = reinterpret_cast<__m256i*>(dry + side * RENDER_BLOCK + f);
      const auto* w = reinterpret_cast<const __m256i*>(wet + side * RENDER_BLOCK + f);
      _mm256_store_si256(d, _mm256_add_epi32(_mm256_load_si256(d), _mm256_load_si256(w)));
    }
}

// The vector path mixes each voice into one sum (see render_block).
__attribute__((noinline)) QOR_AVX2 void render_voice_fixed_wide(PcSpuVoice& v, i32 left, i32 right, int n, i32* sum,
                                                                EnvRun& env) {
  const u32 step = pitch_step(v);
  const u32 c0 = v.counter;
  BlockGains g{0, 0, scratch.gain[0], scratch.gain[1]};
  int held = 0;
  switch (wide_steps(v, left, right, n, env, step, g.left, g.right, held)) {
    case Gains::silent: break;
    case Gains::constant: wide_mix<false, true>(scratch.stream, c0, step, n, sum, g); break;
    case Gains::per_frame:
      // Frames from the last run's first whole group of eight on take its
      // gains held.
      wide_mix<false, false>(scratch.stream, c0, step, held, sum, g);
      if (held < n) wide_mix<false, true>(scratch.stream, c0 + static_cast<u32>(held) * step, step, n - held, sum + held, g);
      break;
  }
}

// The same where the envelope run holds and the position stays inside the
// decoded block (renders of a clock tick or so): nothing but the position
// moves, and the samples are read where they are, the last frame's position
// standing in past the end. Returns false, having done nothing, elsewhere.
QOR_AVX2 inline bool render_voice_held_wide(PcSpuVoice& v, i32 left, i32 right, int n, i32* sum, EnvRun& env) {
  const u32 step = pitch_step(v);
  const u32 c0 = v.counter;
  const u32 frames = static_cast<u32>(n);
  if (env.skip < frames || c0 + frames * step >= BLOCK_END) return false;
  env.skip -= frames;
  v.env_counter += frames * env.increment;
  v.counter = c0 + frames * step;
  const BlockGains g{(v.env_level * left) >> 15, (v.env_level * right) >> 15, nullptr, nullptr};
  if (g.left | g.right) wide_mix<true, true>(v.buf, c0, step, n, sum, g, c0 + (frames - 1) * step);
  return true;
}

bool wide_supported() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"); }
#else
bool wide_supported() { return false; }
#endif

bool wide_from_env() {
  const char* e = std::getenv("QOR_SPU_REFERENCE");
  const bool reference = e && e[0] == '1' && e[1] == 0;
  return !reference && wide_supported();
}
bool g_wide = wide_from_env();

// A voice at level 0 whose envelope is off or in release adds nothing until it
// is keyed on again (a release never raises the level), and key-on starts its
// decode afresh: the vector path only walks its block flags and pitch
// counter, which the registers show, and leaves its samples and decode
// history where they are.
inline bool idle(const PcSpuVoice& v) {
  return v.env_level == 0 && v.active && (v.env_phase == PC_ENV_OFF || v.env_phase == PC_ENV_RELEASE);
}

// m envelope ticks as env_tick_run gives them. A release at level 0 ends at
// its first full tick; off, a tick only counts the run down (and, at its end,
// starts the standing one).
inline void idle_ticks(PcSpuVoice& v, EnvRun& e, u32 m) {
  for (; m && v.env_phase != PC_ENV_OFF; --m) env_tick_run(v, e);
  if (!m) return;
  if (m <= e.skip) {
    e.skip -= m;
    v.env_counter += m * e.increment;
    return;
  }
  v.env_counter += e.skip * e.increment;
  m -= e.skip + 1;
  e = {~0u, 0};
  e.skip -= m;
}

// The block step of next_block without the decode: the flags are the
// block's second byte (never past the top of sound RAM).
inline bool walk_block(PcSpuVoice& v) {
  const bool muted = leave_block(v);
  v.flags = spu_ram[v.current + 1];
  if (v.flags & PC_ADPCM_REPEAT_START) v.repeat_in_use = v.current;
  return muted;
}

// The voice steps of n frames of an idle voice (its volumes are the caller's).
__attribute__((noinline)) void walk_idle(PcSpuVoice& v, int n, EnvRun& env) {
  const u32 step = pitch_step(v);
  u32 c = v.counter;
  u32 left = static_cast<u32>(n);
  while (left) {
    u32 len = left;
    if (step) len = std::min(len, (BLOCK_END - 1 - c) / step + 1);
    idle_ticks(v, env, len);
    c += len * step;
    left -= len;
    if (c >= BLOCK_END) {
      c -= BLOCK_END;
      if (walk_block(v)) env.skip = 0;  // the muted envelope's next tick runs in full
    }
  }
  v.counter = c;
}

// Voices that are silent or sweep.
template <bool Send>
__attribute__((noinline)) void render_voice_unfixed(PcSpuVoice& v, PcSpuSide& l, PcSpuSide& r, int n, i32* dry,
                                                    i32* wet, EnvRun& env) {
  if (!v.active) {
    // Silent, but a sweeping volume still moves (a fixed one is set at once).
    const bool fixed = !(l.reg & 0x8000) && !(r.reg & 0x8000);
    for (int f = 0; f < (fixed ? 1 : n); ++f) {
      vol_tick(l);
      vol_tick(r);
    }
    return;
  }
  if (g_wide && idle(v)) {
    for (int f = 0; f < n; ++f) {
      vol_tick(l);
      vol_tick(r);
    }
    walk_idle(v, n, env);
    return;
  }
  render_voice_sweeping<Send>(v, l, r, n, dry, wet, env);
}

template <bool Send>
void render_voice(int vi, int n, i32* dry, i32* wet, EnvRun& env) {
  PcSpuVoice& v = voices[vi];
  PcSpuSide& l = mix.voice[vi][0];
  PcSpuSide& r = mix.voice[vi][1];
  if (!v.active || (l.reg & 0x8000) || (r.reg & 0x8000)) {
    render_voice_unfixed<Send>(v, l, r, n, dry, wet, env);
    return;
  }
  vol_tick(l);
  vol_tick(r);
#ifdef QOR_SPU_WIDE
  if (!Send && g_wide) {
    // An idle voice inside its block takes the held path (it adds nothing
    // there); across blocks it is walked.
    if (!render_voice_held_wide(v, l.level, r.level, n, dry, env)) {
      if (idle(v))
        walk_idle(v, n, env);
      else
        render_voice_fixed_wide(v, l.level, r.level, n, dry, env);
    }
    return;
  }
#endif
  render_voice_fixed<Send>(v, l.level, r.level, n, dry, wet, env);
}

// The voices of a render block on the vector path; false where it is not taken.
bool render_voices_wide(i32* dry, i32* wet, int n) {
#ifdef QOR_SPU_WIDE
  if (g_wide) {
    // Sending voices are mixed into the wet sums only, which then join the
    // dry ones: one sum a frame less for each of them.
    bool sent = false;
    for (int i = 0; i < PC_SPU_VOICES; ++i) {
      sent |= voices[i].send != 0;
      render_voice<false>(i, n, voices[i].send ? wet : dry, nullptr, env_runs[i]);
    }
    if (sent) add_wet_to_dry(dry, wet, n);
    return true;
  }
#endif
  (void)dry;
  (void)wet;
  (void)n;
  return false;
}

void latch_sends() {
  const bool enable = rv.write_enable != 0;
  for (int i = 0; i < PC_SPU_VOICES; ++i) {
    PcSpuVoice& v = voices[i];
    if (!v.send_latch) continue;
    v.send = enable && ((rv.voice_mask >> i) & 1);
    v.send_latch = 0;
  }
}

void render_block(i16* out, int n) {
  // Only the frames in use (in whole groups of eight for the vector path) are
  // cleared: the clock renders a few frames at a time.
  alignas(64) i32 dry[2][RENDER_BLOCK];
  alignas(64) i32 wet[2][RENDER_BLOCK];
  const size_t used = static_cast<size_t>((n + 7) & ~7) * sizeof(i32);
  for (int side = 0; side < 2; ++side) {
    std::memset(dry[side], 0, used);
    std::memset(wet[side], 0, used);
  }
  if (inject) {
    for (int f = 0; f < n; ++f)
      for (int i = 0; i < PC_SPU_VOICES; ++i) {
        dry[0][f] += inject[i][0];
        dry[1][f] += inject[i][1];
        if (voices[i].send) {
          wet[0][f] += inject[i][0];
          wet[1][f] += inject[i][1];
        }
      }
  } else if (!render_voices_wide(dry[0], wet[0], n)) {
    for (int i = 0; i < PC_SPU_VOICES; ++i) {
      if (voices[i].send)
        render_voice<true>(i, n, dry[0], wet[0], env_runs[i]);
      else
        render_voice<false>(i, n, dry[0], wet[0], env_runs[i]);
    }
  }
  // CD audio joins the dry mix only; it never reaches the reverb.
  for (int f = 0; f < n && mix.cd_count; ++f) {
    const i16* cd = mix.cd_ring[mix.cd_read];
    mix.cd_read = mix.cd_read + 1 == PC_SPU_CD_RING_FRAMES ? 0 : mix.cd_read + 1;
    --mix.cd_count;
    dry[0][f] += mul_q15_sat(cd[0], mix.cd_left);
    dry[1][f] += mul_q15_sat(cd[1], mix.cd_right);
  }
  if (rv.active && g_wide && !inject) {
    pc_spu_reverb_mix(wet[0], wet[1], dry[0], dry[1], n);
  } else if (rv.active) {
    for (int f = 0; f < n; ++f) {
      i32 o[2];
      pc_spu_reverb_frame(clamp16(wet[0][f]), clamp16(wet[1][f]), o);
      dry[0][f] += o[0];
      dry[1][f] += o[1];
      if (inject) {
        inject[24][0] = o[0];
        inject[24][1] = o[1];
      }
    }
  } else if (inject) {
    inject[24][0] = inject[24][1] = 0;
  }
  int f = 0;
#ifdef QOR_SPU_WIDE
  if (g_wide && !(mix.main[0].reg & 0x8000) && !(mix.main[1].reg & 0x8000)) {
    vol_tick(mix.main[0]);
    vol_tick(mix.main[1]);
    f = wide_out(out, n & ~7, dry[0], dry[1], mix.main[0].level, mix.main[1].level);
  }
#endif
  for (; f < n; ++f) {
    vol_tick(mix.main[0]);
    vol_tick(mix.main[1]);
    out[2 * f] = static_cast<i16>(clamp16(mul_q15_sat(clamp16(dry[0][f]), mix.main[0].level)));
    out[2 * f + 1] = static_cast<i16>(clamp16(mul_q15_sat(clamp16(dry[1][f]), mix.main[1].level)));
  }
}

}  // namespace

namespace {
u8 adpcm_decode_plain(const u8* block, i32* s1, i32* s2, i16* out) {
  const int shift = adpcm_shift(block[0]);
  const int filter = (block[0] >> 4) & 7;
  // The nibble terms first (independent of each other), then the prediction chain.
  i32 t[28];
  for (int n = 0; n < 28; ++n) {
    const u8 byte = block[2 + n / 2];
    const u16 nibble = (n & 1) ? byte >> 4 : byte & 0x0F;
    t[n] = static_cast<i16>(static_cast<u16>(nibble << 12)) >> shift;
  }
  const i32 f0 = adpcm_filters[filter][0], f1 = adpcm_filters[filter][1];
  i32 a = *s1, b = *s2;
  if (f0 == 0 && f1 == 0) {
    // No prediction: a term is within 16 bits already.
    for (int n = 0; n < 28; ++n) out[n] = static_cast<i16>(t[n]);
    a = t[27];
    b = t[26];
  } else {
    // (x >> 6) + t == (x + 64 t) >> 6: everything but f0 x a is added off the
    // chain from one sample to the next, and the clamp is a rarely taken branch.
    for (int n = 0; n < 28; ++n) {
      const i32 rest = f1 * b + 32 + t[n] * 64;
      i32 s = (f0 * a + rest) >> 6;
      if (static_cast<u32>(s + 0x8000) > 0xFFFF) [[unlikely]]
        s = s < 0 ? -0x8000 : 0x7FFF;
      out[n] = static_cast<i16>(s);
      b = a;
      a = s;
    }
  }
  *s1 = a;
  *s2 = b;
  return block[1];
}

#ifdef QOR_SPU_WIDE
// The prediction chain of a block with its filter's factors as constants (the
// filter without a second factor needs one product a sample). Kept out of line:
// inlined into the switch, the loads of rest are hoisted in front of it.
template <i32 F0, i32 F1>
__attribute__((noinline)) void unclamped_chain(u32 a, u32 b, const i32* rest, i32* s) {
#pragma GCC unroll 28
  for (int n = 0; n < 28; ++n) {
    const i32 x =
        static_cast<i32>(static_cast<u32>(F0) * a + static_cast<u32>(F1) * b + static_cast<u32>(rest[n])) >> 6;
    s[n] = x;
    b = a;
    a = static_cast<u32>(x);
  }
}

// The nibble terms of a block eight at a time, then the prediction chain
// without its clamp (wrapping, so nothing is undefined): the first sample out
// of range was still worked out right, and the chain is redone from there
// with the clamp. Loud blocks are the only ones that need it.
QOR_AVX2 u8 adpcm_decode_wide(const u8* block, i32* s1, i32* s2, i16* out) {
  const int shift = adpcm_shift(block[0]);
  const int filter = (block[0] >> 4) & 7;
  const __m128i data = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), 2);
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i lo = _mm_and_si128(data, low4), hi = _mm_and_si128(_mm_srli_epi16(data, 4), low4);
  const __m128i n0 = _mm_unpacklo_epi8(lo, hi), n1 = _mm_unpackhi_epi8(lo, hi);  // samples 0..15, 16..31
  const __m128i zero = _mm_setzero_si128(), count = _mm_cvtsi32_si128(shift);
  // A nibble in the top four bits of a word, shifted down with its sign.
  auto terms = [&](__m128i bytes) QOR_AVX2 { return _mm_sra_epi16(_mm_slli_epi16(bytes, 4), count); };
  const __m128i t[4] = {terms(_mm_unpacklo_epi8(zero, n0)), terms(_mm_unpackhi_epi8(zero, n0)),
                        terms(_mm_unpacklo_epi8(zero, n1)), terms(_mm_unpackhi_epi8(zero, n1))};
  const i32 f0 = adpcm_filters[filter][0], f1 = adpcm_filters[filter][1];
  if (f0 == 0 && f1 == 0) {
    for (int k = 0; k < 3; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * k), t[k]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 24), t[3]);
    *s1 = out[27];
    *s2 = out[26];
    return block[1];
  }
  alignas(32) i32 rest[32];
  alignas(32) i32 s[32];
  const __m256i round = _mm256_set1_epi32(32);
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k)
    _mm256_store_si256(reinterpret_cast<__m256i*>(rest + 8 * k),
                       _mm256_add_epi32(_mm256_slli_epi32(_mm256_cvtepi16_epi32(t[k]), 6), round));
  const u32 a = static_cast<u32>(*s1), b = static_cast<u32>(*s2);
  switch (filter) {
    case 1: unclamped_chain<adpcm_filters[1][0], adpcm_filters[1][1]>(a, b, rest, s); break;
    case 2: unclamped_chain<adpcm_filters[2][0], adpcm_filters[2][1]>(a, b, rest, s); break;
    case 3: unclamped_chain<adpcm_filters[3][0], adpcm_filters[3][1]>(a, b, rest, s); break;
    default: unclamped_chain<adpcm_filters[4][0], adpcm_filters[4][1]>(a, b, rest, s); break;
  }
  s[28] = s[29] = s[30] = s[31] = 0;
  const __m256i top = _mm256_set1_epi32(0x7FFF), bottom = _mm256_set1_epi32(-0x8000);
  __m256i v[4];
  for (int k = 0; k < 4; ++k) v[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s + 8 * k));
  const __m256i least = _mm256_min_epi32(_mm256_min_epi32(v[0], v[1]), _mm256_min_epi32(v[2], v[3]));
  const __m256i most = _mm256_max_epi32(_mm256_max_epi32(v[0], v[1]), _mm256_max_epi32(v[2], v[3]));
  const __m256i any_off = _mm256_or_si256(_mm256_cmpgt_epi32(most, top), _mm256_cmpgt_epi32(bottom, least));
  // Packing saturates, which is the clamp of any sample redone below.
  const __m256i p01 = _mm256_permute4x64_epi64(_mm256_packs_epi32(v[0], v[1]), 0xD8);
  const __m256i p23 = _mm256_permute4x64_epi64(_mm256_packs_epi32(v[2], v[3]), 0xD8);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), p01);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm256_castsi256_si128(p23));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 24), _mm256_extracti128_si256(p23, 1));
  if (_mm256_testz_si256(any_off, any_off)) [[likely]] {
    *s1 = s[27];
    *s2 = s[26];
    return block[1];
  }
  int first = 0;
  while (static_cast<u32>(s[first]) + 0x8000u <= 0xFFFFu) ++first;  // one of the 28 is out of range
  i32 pa = first > 0 ? s[first - 1] : *s1;
  i32 pb = first > 1 ? s[first - 2] : first == 1 ? *s1 : *s2;
  for (int n = first; n < 28; ++n) {
    const i32 x = clamp16((f0 * pa + f1 * pb + rest[n]) >> 6);
    out[n] = static_cast<i16>(x);
    pb = pa;
    pa = x;
  }
  *s1 = pa;
  *s2 = pb;
  return block[1];
}
#endif
}  // namespace

u8 pc_spu_adpcm_decode(const u8* block, i32* s1, i32* s2, i16* out) {
#ifdef QOR_SPU_WIDE
  if (g_wide) return adpcm_decode_wide(block, s1, s2, out);
#endif
  return adpcm_decode_plain(block, s1, s2, out);
}

void pc_spu_env_tick(PcSpuVoice* v) {
  env_tick(*v);
  drop_run(v);
}

void pc_spu_sweep_tick(PcSpuSide* s) {
  const u16 reg = s->reg;
  const bool exponential = (reg >> 14) & 1;
  const bool decreasing = (reg >> 13) & 1;
  const bool negative = (reg >> 12) & 1;
  const int shift = (reg >> 2) & 0x1F;
  const bool frozen = (reg & 0x7F) == 0x7F;
  const int step = reg & 3;
  Rate r = rate_of(shift, decreasing == negative ? 7 - step : step - 8);
  if (exponential && decreasing)
    r.delta = s->level * r.delta / 32768;  // truncates toward zero, unlike the envelope
  else if (exponential && !decreasing && s->level > 0x6000)
    slow_above_6000(r, shift);
  if (frozen)
    r.increment = 0;
  else if (r.increment == 0)
    r.increment = 1;
  s->counter += r.increment;
  if (!(s->counter & 0x8000)) return;
  s->counter = 0;
  i32 level = s->level + r.delta;
  if (!decreasing)
    level = std::min(level, 0x7FFF);
  else if (negative)
    level = std::min(level, 0);
  else
    level = std::max(level, 0);
  s->level = std::max(level, -0x8000);
}

int pc_spu_voice_set(int voice, const PcSpuVoiceAttr* a) {
  if (!voice_ok(voice) || !a) return -1;
  if ((a->mask & PC_SPU_SET_START) && a->start > RAM_MASK) return -1;
  if ((a->mask & PC_SPU_SET_REPEAT) && a->repeat >= PC_SPU_RAM_SIZE) return -1;
  PcSpuVoice& v = voices[voice];
  if (a->mask & PC_SPU_SET_VOLUME) {
    v.vol_left = a->left;
    v.vol_right = a->right;
    mix.voice[voice][0].reg = static_cast<u16>(a->left);
    mix.voice[voice][0].counter = 0;
    mix.voice[voice][1].reg = static_cast<u16>(a->right);
    mix.voice[voice][1].counter = 0;
  }
  if (a->mask & PC_SPU_SET_PITCH) v.pitch = a->pitch;
  if (a->mask & PC_SPU_SET_START) v.start = a->start & ~7u;
  if (a->mask & PC_SPU_SET_REPEAT) v.repeat = v.repeat_in_use = a->repeat & ~7u;
  if (a->mask & PC_SPU_SET_ADSR) {
    drop_run(&v);
    v.adsr1 = a->adsr1;
    v.adsr2 = a->adsr2;
  }
  return 0;
}

void pc_spu_key_on(u32 mask) {
  mask &= VOICE_MASK;
  if (key_observer) key_observer(1, mask);
  for (int i = 0; i < PC_SPU_VOICES; ++i) {
    if (!((mask >> i) & 1)) continue;
    PcSpuVoice& v = voices[i];
    drop_run(&v);
    v.current = v.start;
    v.active = 1;
    v.send_latch = 1;
    v.counter = 0;
    v.hist1 = v.hist2 = 0;
    std::memset(v.buf, 0, sizeof v.buf);
    v.end_reached = 0;
    v.env_phase = PC_ENV_ATTACK;
    v.env_level = 0;
    v.env_counter = 0;
    decode_current(v);
  }
}

void pc_spu_key_off(u32 mask) {
  mask &= VOICE_MASK;
  if (key_observer) key_observer(0, mask);
  for (int i = 0; i < PC_SPU_VOICES; ++i) {
    PcSpuVoice& v = voices[i];
    if (!((mask >> i) & 1) || !v.active) continue;
    if (v.env_phase >= PC_ENV_ATTACK && v.env_phase <= PC_ENV_SUSTAIN) {
      drop_run(&v);
      v.env_phase = PC_ENV_RELEASE;
      v.env_counter = 0;
    }
  }
}

i32 pc_spu_voice_step(int voice, i32 out[2]) {
  out[0] = out[1] = 0;
  if (!voice_ok(voice)) return 0;
  PcSpuVoice& v = voices[voice];
  if (!v.active) return 0;
  pc_spu_env_tick(&v);  // outside the mix: drops the voice's run
  const i32 sample = interpolate(v);
  const i32 level = v.env_level;
  out[0] = sample;
  out[1] = (sample * level) >> 15;
  advance(v);
  return level;
}

void pc_spu_render(i16* out, u32 frames) {
  if (!out || !frames) return;
  // Sends change only at key-on, between renders: latching at the first frame
  // is latching at every frame.
  latch_sends();
  while (frames) {
    const int n = frames < static_cast<u32>(RENDER_BLOCK) ? static_cast<int>(frames) : RENDER_BLOCK;
    render_block(out, n);
    out += 2 * n;
    frames -= static_cast<u32>(n);
  }
}

void pc_spu_main_volume(u16 left, u16 right) {
  mix.main[0].reg = left;
  mix.main[0].counter = 0;
  mix.main[1].reg = right;
  mix.main[1].counter = 0;
}

void pc_spu_mix_voice_volume(int voice, u16 left, u16 right) {
  if (!voice_ok(voice)) return;
  mix.voice[voice][0].reg = left;
  mix.voice[voice][1].reg = right;
}

void pc_spu_volume_level(int n, i32 out[2]) {
  out[0] = out[1] = 0;
  const PcSpuSide* s = voice_ok(n) ? mix.voice[n] : n == PC_SPU_VOICES ? mix.main : nullptr;
  if (!s) return;
  out[0] = s[0].level;
  out[1] = s[1].level;
}

int pc_spu_voice_regs(int voice, PcSpuVoiceAttr* out) {
  if (!voice_ok(voice) || !out) return -1;
  const PcSpuVoice& v = voices[voice];
  *out = {PC_SPU_SET_ALL, v.vol_left, v.vol_right, v.pitch, v.adsr1, v.adsr2, v.start, v.repeat};
  return 0;
}

void pc_spu_voice_state(PcSpuVoiceState* out, int voice) {
  if (!out) return;
  *out = {};
  if (!voice_ok(voice)) return;
  const PcSpuVoice& v = voices[voice];
  *out = {v.env_level, v.env_phase, v.end_reached, v.current, v.repeat_in_use, v.counter};
}

u32 pc_spu_voice_send_mask() {
  u32 m = 0;
  for (int i = 0; i < PC_SPU_VOICES; ++i)
    if (voices[i].send) m |= 1u << i;
  return m;
}

int pc_spu_read(u32 address, void* dst, u32 length) {
  if (address > RAM_MASK || length > PC_SPU_RAM_SIZE - address) return -1;
  if (length == 0) return 0;
  if (!dst) return -1;
  std::memcpy(dst, spu_ram + address, length);
  return 0;
}

int pc_spu_write(u32 address, const void* src, u32 length) {
  if (address > RAM_MASK || length > PC_SPU_RAM_SIZE - address) return -1;
  if (length == 0) return 0;
  if (!src) return -1;
  std::memcpy(spu_ram + address, src, length);
  return 0;
}

// Transfers move whole 64-byte blocks.
u32 pc_spu_dma_span(u32 n) {
  if (n > PC_SPU_RAM_SIZE) return PC_SPU_RAM_SIZE + 64;
  return (n + 63) & ~63u;
}

i32 pc_spu_dma_write(u32 address, const void* src, u32 source_length, u32 length) {
  const u32 span = pc_spu_dma_span(length);
  if (length > PC_SPU_RAM_SIZE || source_length < span || address > RAM_MASK || span > PC_SPU_RAM_SIZE - address)
    return -1;
  if (length == 0) return 0;
  if (!src) return -1;
  std::memcpy(spu_ram + address, src, span);
  return static_cast<i32>(span);
}

u16 pc_spu_ram_get16(u32 address) {
  const u32 a = address & 0x7FFFE;
  return static_cast<u16>(spu_ram[a] | spu_ram[a + 1] << 8);
}

void pc_spu_ram_set16(u32 address, u16 value) {
  const u32 a = address & 0x7FFFE;
  spu_ram[a] = static_cast<u8>(value);
  spu_ram[a + 1] = static_cast<u8>(value >> 8);
}

void pc_spu_ram_block(u32 address, u8 out[16]) {
  for (u32 k = 0; k < 16; ++k) out[k] = spu_ram[(address + k) & RAM_MASK];
}

void pc_spu_ram_clear() { std::memset(spu_ram, 0, sizeof spu_ram); }

void pc_spu_reset() {
  for (EnvRun& e : env_runs) e = {0, 0};
  pc_spu_ram_clear();
  std::memset(voices, 0, sizeof voices);
  std::memset(&mix, 0, sizeof mix);
  pc_spu_reverb_reset();
}

void pc_spu_observe_keys(PcSpuKeyObserver fn) { key_observer = fn; }

void pc_spu_mix_inject(i32 (*buffer)[2]) { inject = buffer; }

void pc_spu_use_wide(int on) { g_wide = on && wide_supported(); }
int pc_spu_wide() { return g_wide ? 1 : 0; }

u32 pc_spu_cd_input(const i16* frames, u32 count, i16 volume_left, i16 volume_right) {
  mix.cd_left = volume_left;
  mix.cd_right = volume_right;
  if (!frames || !count) return 0;
  const u32 room = PC_SPU_CD_RING_FRAMES - mix.cd_count;
  const u32 take = count < room ? count : room;
  u32 w = mix.cd_read + mix.cd_count;
  if (w >= PC_SPU_CD_RING_FRAMES) w -= PC_SPU_CD_RING_FRAMES;
  for (u32 i = 0; i < take; ++i) {
    mix.cd_ring[w][0] = frames[2 * i];
    mix.cd_ring[w][1] = frames[2 * i + 1];
    if (++w == PC_SPU_CD_RING_FRAMES) w = 0;
  }
  mix.cd_count += take;
  return take;
}

void pc_spu_cd_volume(i16 out[2]) {
  out[0] = mix.cd_left;
  out[1] = mix.cd_right;
}

u32 pc_spu_cd_queued() { return mix.cd_count; }
