// The mix runs inside every vertical blank: 24 sounding voices with reverb,
// rendered a vertical blank (735 frames) at a time. Pitches are spread over
// 0x0400..0x0F80 (11 to 43 kHz samples, as instrument banks are), or over
// 0x1000..0x3E00 for the high-pitch case where block decoding dominates.
#include <benchmark/benchmark.h>

#include "console/sound/reverb.h"
#include "console/sound/spu.h"
#include "console/sound/spu_internal.h"

namespace {

void setup_voices(bool reverb, u16 pitch0 = 0x0400, u16 pitch_step = 0x0080) {
  pc_spu_reset();
  u32 seed = 1;
  // 64 looping waveforms of 32 blocks each.
  for (u32 w = 0; w < 64; ++w) {
    for (u32 b = 0; b < 32; ++b) {
      u8 blk[16];
      blk[0] = static_cast<u8>(((w + b) % 4) << 4 | (4 + (w + b) % 6));
      blk[1] = b == 0 ? PC_ADPCM_REPEAT_START : b == 31 ? PC_ADPCM_END | PC_ADPCM_REPEAT : 0;
      for (int i = 2; i < 16; ++i) {
        seed = seed * 1664525u + 1013904223u;
        blk[i] = static_cast<u8>(seed >> 24);
      }
      pc_spu_write(0x1000 + (w * 32 + b) * 16, blk, 16);
    }
  }
  for (int v = 0; v < PC_SPU_VOICES; ++v) {
    PcSpuVoiceAttr a{PC_SPU_SET_ALL, 0x1800, 0x1400, static_cast<u16>(pitch0 + v * pitch_step), 0x8A3F, 0xDF0A,
                     0x1000u + static_cast<u32>(v) * 32 * 16, 0};
    a.repeat = a.start;
    pc_spu_voice_set(v, &a);
  }
  if (reverb) {
    u16 regs[RV_COUNT], start;
    pc_spu_reverb_preset(5, regs, &start);
    for (int r = 0; r < RV_COUNT; ++r) pc_spu_reverb_reg_write(0x1C0 + 2 * static_cast<u32>(r), regs[r]);
    pc_spu_reverb_reg_write(0x184, 0x3000);
    pc_spu_reverb_reg_write(0x186, 0x3000);
    pc_spu_reverb_reg_write(0x198, 0xFFFF);
    pc_spu_reverb_reg_write(0x19A, 0xFF);
    pc_spu_reverb_reg_write(0x1AA, 0x80);
    pc_spu_reverb_reg_write(0x1A2, start);
  }
  pc_spu_main_volume(0x3FFF, 0x3FFF);
  pc_spu_key_on(0xFFFFFF);
}

void render_vblanks(benchmark::State& state) {
  static i16 out[2 * 735];
  u64 frames = 0;
  for (auto _ : state) {
    pc_spu_render(out, 735);
    benchmark::DoNotOptimize(out);
    frames += 735;
  }
  state.SetItemsProcessed(static_cast<i64>(frames));
  // Emulated seconds per wall second.
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}

void BM_spu_24_voices_reverb(benchmark::State& state) {
  setup_voices(true);
  render_vblanks(state);
}
BENCHMARK(BM_spu_24_voices_reverb);

void BM_spu_24_voices_reverb_high_pitch(benchmark::State& state) {
  setup_voices(true, 0x1000, 0x0200);
  render_vblanks(state);
}
BENCHMARK(BM_spu_24_voices_reverb_high_pitch);

void BM_spu_24_voices_dry(benchmark::State& state) {
  setup_voices(false);
  render_vblanks(state);
}
BENCHMARK(BM_spu_24_voices_dry);

void BM_spu_reverb_only(benchmark::State& state) {
  setup_voices(true);
  pc_spu_key_off(0xFFFFFF);
  for (int v = 0; v < PC_SPU_VOICES; ++v) voices[v].env_level = 0, voices[v].env_phase = PC_ENV_OFF;
  render_vblanks(state);
}
BENCHMARK(BM_spu_reverb_only);

}  // namespace

namespace {

// The reverb network alone, a frame at a time.
void BM_reverb_frame(benchmark::State& state) {
  setup_voices(true);
  i32 out[2];
  i32 in = 0;
  for (auto _ : state) {
    pc_spu_reverb_frame(in, -in, out);
    in = (in + 977) & 0x3FFF;
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_reverb_frame);

}  // namespace

namespace {

// The sound clock renders what each clock advance owes: a tick is 4.9 frames.
void BM_spu_24_voices_reverb_per_tick(benchmark::State& state) {
  setup_voices(true);
  static i16 out[2 * 5];
  u64 frames = 0;
  u32 tenths = 0;
  for (auto _ : state) {
    tenths += 49;
    const u32 n = tenths / 10;
    tenths %= 10;
    pc_spu_render(out, n);
    benchmark::DoNotOptimize(out);
    frames += n;
  }
  state.SetItemsProcessed(static_cast<i64>(frames));
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_spu_24_voices_reverb_per_tick);

}  // namespace
