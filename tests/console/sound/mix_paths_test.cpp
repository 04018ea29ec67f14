// The mix's vector path against the plain one: the same scripted runs of
// varied voices must give every output sample and every voice's state alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/sound/reverb.h"
#include "console/sound/spu.h"
#include "console/sound/spu_internal.h"
#include "sound_test_util.h"

using namespace sound_test;

namespace {

struct MixRun {
  std::vector<i16> out;
  std::vector<u8> state;  // voices and the reverb record after the run
};

// The voices as they stand, but for the samples and decode history of a voice
// at level 0 with its envelope off or in release: the vector path leaves
// those behind (they are never heard, and key-on clears them), the plain one
// decodes on.
std::vector<u8> voice_state() {
  PcSpuVoice v[PC_SPU_VOICES];
  std::memcpy(v, voices, sizeof v);
  for (PcSpuVoice& x : v)
    if (x.active && x.env_level == 0 && (x.env_phase == PC_ENV_OFF || x.env_phase == PC_ENV_RELEASE)) {
      x.hist1 = x.hist2 = 0;
      std::memset(x.buf, 0, sizeof x.buf);
    }
  std::vector<u8> out(sizeof v);
  std::memcpy(out.data(), v, sizeof v);
  return out;
}

// Waveforms of every filter and shift with looping, one-shot (muting) and
// mid-waveform repeat points; voices at pitches from 0 to past the cap, with
// envelopes of every phase kind, fixed and sweeping volumes; reverb on or
// off, over work areas of every size; CD input; keys on and off and registers
// changed between renders of varied lengths.
MixRun run_script(u32 seed, bool wide) {
  pc_spu_reset();
  pc_spu_use_wide(wide);
  Lcg rng{seed};
  auto pick = [&](u32 n) { return rng.next() % n; };
  constexpr u32 WAVES = 16, BASE = 0x1000;
  u32 wave_blocks[WAVES];
  u32 at = BASE;
  for (u32 w = 0; w < WAVES; ++w) {
    const u32 blocks = 1 + pick(12);
    wave_blocks[w] = at;
    const u32 kind = pick(3);  // 0 loop, 1 one-shot, 2 loop from a later block
    for (u32 b = 0; b < blocks; ++b) {
      u8 blk[16];
      blk[0] = static_cast<u8>(pick(8) << 4 | pick(16));  // reserved filters and shifts too
      blk[1] = 0;
      if (kind == 2 && b == blocks / 2) blk[1] |= PC_ADPCM_REPEAT_START;
      if (b + 1 == blocks) blk[1] |= kind == 1 ? PC_ADPCM_END : PC_ADPCM_END | PC_ADPCM_REPEAT;
      // Every fourth script has full-scale waveforms only: the mix clamps.
      const bool full = seed % 4 == 0;
      if (full) blk[0] = 0;
      const bool loud = full || pick(4) == 0;
      for (int i = 2; i < 16; ++i) blk[i] = static_cast<u8>(loud ? (pick(2) || full ? 0x88 : 0x77) : rng.next());
      pc_spu_write(at, blk, 16);
      at += 16;
    }
  }
  auto set_voice = [&](int v) {
    static constexpr u16 pitches[] = {0, 1, 0x0400, 0x1000, 0x3FFF, 0x4000, 0x7000};
    PcSpuVoiceAttr a{};
    a.mask = PC_SPU_SET_ALL;
    a.pitch = pick(3) ? static_cast<u16>(pick(0x4800)) : pitches[pick(7)];
    auto volume = [&]() -> i16 {
      const u32 k = pick(6);
      if (k == 0) return static_cast<i16>(0x8000 | pick(0x8000));  // sweeping
      if (k == 1) return 0;
      return static_cast<i16>(pick(0x8000));  // bit 14 set inverts
    };
    a.left = volume();
    a.right = volume();
    if (seed % 4 == 0 && pick(2)) a.left = a.right = 0x3FFF;
    a.adsr1 = static_cast<u16>(rng.next());
    a.adsr2 = static_cast<u16>(rng.next());
    const u32 w = pick(WAVES);
    a.start = wave_blocks[w];
    a.repeat = wave_blocks[pick(WAVES)];
    pc_spu_voice_set(v, &a);
  };
  for (int v = 0; v < PC_SPU_VOICES; ++v) set_voice(v);
  if (pick(3)) {
    u16 regs[RV_COUNT], start;
    pc_spu_reverb_preset(1 + pick(9), regs, &start);
    for (int r = 0; r < RV_COUNT; ++r) pc_spu_reverb_reg_write(0x1C0 + 2 * static_cast<u32>(r), regs[r]);
    pc_spu_reverb_reg_write(0x184, pick(0x8000));
    pc_spu_reverb_reg_write(0x186, pick(0x10000));
    pc_spu_reverb_reg_write(0x198, rng.next() & 0xFFFF);
    pc_spu_reverb_reg_write(0x19A, rng.next() & 0xFF);
    pc_spu_reverb_reg_write(0x1AA, pick(4) ? 0x80 : 0);
    // Now and then a work area of a few bytes at the top: every access wraps.
    pc_spu_reverb_reg_write(0x1A2, pick(5) ? start : 0xFFFE - pick(4));
  }
  // 0x4000 is a level of -0x8000: with a clamped mix the product saturates.
  if (seed % 4 == 0)
    pc_spu_main_volume(0x4000, 0x4000);
  else
    pc_spu_main_volume(static_cast<u16>(pick(0x8000)), static_cast<u16>(pick(0x10000)));
  std::vector<i16> cd(2 * 400);
  for (i16& s : cd) s = static_cast<i16>(rng.next());
  pc_spu_cd_input(cd.data(), 400, static_cast<i16>(rng.next()), static_cast<i16>(rng.next()));
  pc_spu_key_on(rng.next() & 0xFFFFFF);

  MixRun r;
  for (int step = 0; step < 40; ++step) {
    static constexpr u32 lengths[] = {1, 5, 7, 8, 127, 128, 129, 735};
    const u32 n = pick(3) ? lengths[pick(8)] : 1 + pick(300);
    const size_t old = r.out.size();
    r.out.resize(old + 2 * n);
    pc_spu_render(&r.out[old], n);
    switch (pick(6)) {
      case 0: pc_spu_key_on(rng.next() & 0xFFFFFF); break;
      case 1: pc_spu_key_off(rng.next() & 0xFFFFFF); break;
      case 2: set_voice(static_cast<int>(pick(PC_SPU_VOICES))); break;
      case 3: pc_spu_mix_voice_volume(static_cast<int>(pick(PC_SPU_VOICES)), static_cast<u16>(rng.next()), 0); break;
      case 4:  // the record's position moved below the work area behind the registers' back
        if (rv.base) rv.current = pick(rv.base) & ~1u;
        break;
      default: break;
    }
  }
  r.state = voice_state();
  r.state.resize(sizeof voices + sizeof rv);
  std::memcpy(r.state.data() + sizeof voices, &rv, sizeof rv);
  return r;
}

// Where two states part: the voice and the byte within it, or the reverb's byte.
std::string first_difference(const std::vector<u8>& a, const std::vector<u8>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      if (i >= sizeof voices) return "reverb byte " + std::to_string(i - sizeof voices);
      return "voice " + std::to_string(i / sizeof(PcSpuVoice)) + " byte " + std::to_string(i % sizeof(PcSpuVoice));
    }
  return a.size() == b.size() ? "none" : "size";
}

class MixPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = pc_spu_wide();
    pc_spu_use_wide(1);
    if (!pc_spu_wide()) GTEST_SKIP() << "no vector path on this processor";
  }
  void TearDown() override { pc_spu_use_wide(saved_); }
  int saved_ = 0;
};

TEST_F(MixPaths, VectorMixEqualsPlainMix) {
  int sounding = 0;
  for (u32 seed = 1; seed <= 60; ++seed) {
    const MixRun plain = run_script(seed, false);
    const MixRun fast = run_script(seed, true);
    ASSERT_EQ(plain.out.size(), fast.out.size());
    for (size_t i = 0; i < plain.out.size(); ++i)
      ASSERT_EQ(plain.out[i], fast.out[i]) << "seed " << seed << " frame " << i / 2 << " side " << i % 2;
    ASSERT_TRUE(plain.state == fast.state) << "seed " << seed << ": " << first_difference(plain.state, fast.state);
    for (i16 s : plain.out) sounding += s != 0;
  }
  EXPECT_GT(sounding, 100000);  // the runs are not silence
}

}  // namespace

namespace {

// Every filter and shift, quiet and loud data (loud blocks clamp, at any
// sample of the block), history from the whole 16-bit range.
TEST_F(MixPaths, VectorDecodeEqualsPlainDecode) {
  Lcg rng{4242};
  for (int b = 0; b < 20000; ++b) {
    u8 block[16];
    block[0] = static_cast<u8>(rng.next());
    block[1] = static_cast<u8>(rng.next());
    const u32 loud_from = 2 + rng.next() % 20;
    for (u32 i = 2; i < 16; ++i)
      block[i] = static_cast<u8>(i >= loud_from ? (rng.next() & 1 ? 0x77 : 0x88) : rng.next());
    const i32 h1 = static_cast<i16>(rng.next()), h2 = static_cast<i16>(rng.next());
    i16 out[2][28];
    i32 s1[2] = {h1, h1}, s2[2] = {h2, h2};
    u8 flags[2];
    for (int wide = 0; wide < 2; ++wide) {
      pc_spu_use_wide(wide);
      flags[wide] = pc_spu_adpcm_decode(block, &s1[wide], &s2[wide], out[wide]);
    }
    ASSERT_EQ(flags[0], flags[1]);
    for (int n = 0; n < 28; ++n) ASSERT_EQ(out[0][n], out[1][n]) << "block " << b << " sample " << n;
    ASSERT_EQ(s1[0], s1[1]) << "block " << b;
    ASSERT_EQ(s2[0], s2[1]) << "block " << b;
  }
}

}  // namespace

namespace {

// Set cases of what can happen inside a render block, each rendered on both
// paths over blocks of varied lengths with a key-off part way: envelopes whose
// every tick changes the level (and so go through their phases inside a
// block), exponential attacks across 0x6000, a one-shot waveform ending (and
// muting its voice) inside a block, loops from a repeat address inside the
// waveform, sweeping volumes, reverb on and off.
struct EventCase {
  const char* name;
  u16 adsr1, adsr2;
  u8 last_flags;      // of the waveform's last block
  bool repeat_start;  // the waveform loops from its third block
  u16 left, right;    // volume registers
  bool reverb;
  i32 release_from = -1;  // where set, the voices start in release at this level
  i32 attack_from = -1;   // where set, the voices start their attack at this level
  u32 key_on_again = 0;   // voices keyed on again after the second render
};

MixRun run_case(const EventCase& c, bool wide) {
  pc_spu_reset();
  pc_spu_use_wide(wide);
  Lcg rng{77};
  constexpr u32 BASE = 0x2000, BLOCKS = 6;
  for (u32 b = 0; b < BLOCKS; ++b) {
    u8 blk[16];
    blk[0] = static_cast<u8>((b % 5) << 4 | (2 + b));
    blk[1] = b + 1 == BLOCKS ? c.last_flags : (c.repeat_start && b == 2 ? PC_ADPCM_REPEAT_START : 0);
    for (int i = 2; i < 16; ++i) blk[i] = static_cast<u8>(rng.next());
    pc_spu_write(BASE + 16 * b, blk, 16);
  }
  static constexpr u16 pitches[] = {0x0800, 0x1000, 0x1C00, 0x3FFF};
  for (int v = 0; v < 4; ++v) {
    PcSpuVoiceAttr a{
        PC_SPU_SET_ALL, static_cast<i16>(c.left), static_cast<i16>(c.right), pitches[v], c.adsr1, c.adsr2, BASE, BASE};
    pc_spu_voice_set(v, &a);
  }
  if (c.reverb) {
    u16 regs[RV_COUNT], start;
    pc_spu_reverb_preset(3, regs, &start);
    for (int r = 0; r < RV_COUNT; ++r) pc_spu_reverb_reg_write(0x1C0 + 2 * static_cast<u32>(r), regs[r]);
    pc_spu_reverb_reg_write(0x184, 0x2000);
    pc_spu_reverb_reg_write(0x186, 0x2000);
    pc_spu_reverb_reg_write(0x198, 0x5);
    pc_spu_reverb_reg_write(0x1AA, 0x80);
    pc_spu_reverb_reg_write(0x1A2, start);
  }
  pc_spu_main_volume(0x3FFF, 0x3FFF);
  pc_spu_key_on(0xF);
  if (c.release_from >= 0)
    for (int v = 0; v < 4; ++v) voices[v].env_phase = PC_ENV_RELEASE, voices[v].env_level = c.release_from;
  if (c.attack_from >= 0)
    for (int v = 0; v < 4; ++v) voices[v].env_level = c.attack_from;
  MixRun r;
  static constexpr u32 lengths[] = {1, 7, 128, 300, 735, 129, 5, 735};
  for (int step = 0; step < 8; ++step) {
    if (step == 2) pc_spu_key_on(c.key_on_again);
    if (step == 4) pc_spu_key_off(0x5);
    const size_t old = r.out.size();
    r.out.resize(old + 2 * lengths[step]);
    pc_spu_render(&r.out[old], lengths[step]);
  }
  r.state = voice_state();
  return r;
}

TEST_F(MixPaths, EventsInsideABlockMixAlikeOnBothPaths) {
  const EventCase cases[] = {
      // Linear attack at the fastest rate, decay at the fastest, sustain at half.
      {"every tick moves the level", 0x0007, 0x4020 | 0x0A00 | 0x04, PC_ADPCM_END | PC_ADPCM_REPEAT, false, 0x3000,
       0x2000, false},
      {"exponential attack across 0x6000", 0x8000 | 2 << 10 | 1 << 8 | 0x2F, 0x8300 | 0x0A,
       PC_ADPCM_END | PC_ADPCM_REPEAT, false, 0x3FFF, 0x3FFF, true},
      {"one-shot ends inside a block", 0x000F, 0x1F00 | 0x1F, PC_ADPCM_END, false, 0x3FFF, 0x1000, false},
      {"loop from a repeat address", 0x0A3F, 0xDF0A, PC_ADPCM_END | PC_ADPCM_REPEAT, true, 0x2000, 0x3000, true},
      {"exponential release at the fastest", 0x00FF, 0x7F00 | 0x20, PC_ADPCM_END | PC_ADPCM_REPEAT, true, 0x3FFF,
       0x3FFF, true},
      {"sweeping volumes", 0x0A3F, 0xDF0A, PC_ADPCM_END | PC_ADPCM_REPEAT, false, 0x8000 | 0x0040 | 0x10,
       0xE000 | 0x0020 | 0x05, true},
      // Sustains whose every tick moves the level: up to the top and held
      // there, down to 0 and held there, and exponentially up across 0x6000.
      {"linear sustain rising into the clamp", 0x0002, 0x0000 | 0x1F,
       PC_ADPCM_END | PC_ADPCM_REPEAT, false, 0x3FFF, 0x2000, false},
      {"linear sustain falling into the clamp", 0x0007, 0x4000 | 7 << 8 | 0x1F, PC_ADPCM_END | PC_ADPCM_REPEAT, false, 0x3000,
       0x3FFF, true},
      {"linear release landing exactly on 0", 0x0000, 0x0007, PC_ADPCM_END | PC_ADPCM_REPEAT, false, 0x3FFF, 0x3FFF,
       false, 0x4000},
      {"exponential sustain rising across 0x6000", 0x0001, 0x8000 | 2 << 8 | 0x1F,
       PC_ADPCM_END | PC_ADPCM_REPEAT, false, 0x3FFF, 0x3FFF, true},
      // Attacks whose every tick moves the level, over many blocks and
      // renders: keyed off part way, keyed on again part way, from a level
      // whose steps land exactly on 0x6000, from above 0x6000, and one whose
      // exponential part above 0x6000 ticks every other frame.
      {"linear attack keyed off part way", 11 << 10 | 0x3F, 0x000A, PC_ADPCM_END | PC_ADPCM_REPEAT, false, 0x3FFF,
       0x2000, true},
      {"exponential attack keyed on again part way", 0x8000 | 9 << 10 | 0x0F, 0xDF0A, PC_ADPCM_END | PC_ADPCM_REPEAT,
       true, 0x3FFF, 0x3FFF, false, -1, -1, 0x6},
      {"fast attack keyed on again in its sustain", 0x0000 | 1 << 8 | 0x3F, 0x0A05, PC_ADPCM_END | PC_ADPCM_REPEAT,
       false, 0x3000, 0x3FFF, true, -1, -1, 0xF},
      {"exponential attack landing on 0x6000", 0x8000 | 9 << 10 | 0x0F, 0x1F00 | 0x1F, PC_ADPCM_END | PC_ADPCM_REPEAT,
       false, 0x3FFF, 0x3FFF, true, -1, 0x6000 - 28 * 100},
      {"exponential attack from above 0x6000 onto the top", 0x8000 | 4 << 10 | 2 << 8 | 0x3F, 0x8300 | 0x0A,
       PC_ADPCM_END | PC_ADPCM_REPEAT, false, 0x3FFF, 0x2000, false, -1, 0x7FFF - 160 * 25},
      {"exponential attack slowing to every other tick", 0x8000 | 10 << 10 | 0x0F, 0x1F00 | 0x1F,
       PC_ADPCM_END | PC_ADPCM_REPEAT, false, 0x3FFF, 0x3FFF, true, -1, 0x5800},
      {"one-shot ends inside an attack", 0x8000 | 8 << 10 | 0x0F, 0x1F00 | 0x1F, PC_ADPCM_END, false, 0x3FFF, 0x3FFF,
       false},
      // Voices released from level 0 fall silent at their first tick and keep
      // walking their blocks: looping, ending a one-shot (muted into release
      // and off again), under sweeping volumes, with reverb; some are keyed on
      // again part way through a block, and voice 0 of those released again
      // down to silence.
      {"silent voices looping", 0x000F, 0x1F00, PC_ADPCM_END | PC_ADPCM_REPEAT, true, 0x3FFF, 0x2000, true, 0, -1,
       0x3},
      {"silent voices ending a one-shot", 0x000F, 0x1F00, PC_ADPCM_END, false, 0x3FFF, 0x3FFF, false, 0, -1, 0x9},
      {"silent voices ending a one-shot past a repeat start", 0x000F, 0x1F00, PC_ADPCM_END, true, 0x2000, 0x3FFF,
       true, 0, -1, 0x1},
      {"silent voices under a sweeping volume", 0x000F, 0x1F00, PC_ADPCM_END, true, 0x8000 | 0x0040 | 0x10, 0x3FFF,
       false, 0, -1, 0x3},
  };
  for (const EventCase& c : cases) {
    const MixRun plain = run_case(c, false);
    const MixRun fast = run_case(c, true);
    ASSERT_EQ(plain.out.size(), fast.out.size());
    int sounding = 0;
    for (size_t i = 0; i < plain.out.size(); ++i) {
      ASSERT_EQ(plain.out[i], fast.out[i]) << c.name << ": frame " << i / 2 << " side " << i % 2;
      sounding += plain.out[i] != 0;
    }
    EXPECT_TRUE(plain.state == fast.state) << c.name << ": " << first_difference(plain.state, fast.state);
    EXPECT_GT(sounding, 200) << c.name << ": the case sounds";
  }
}

}  // namespace
