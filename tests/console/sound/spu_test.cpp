#include "console/sound/spu.h"

#include <cstring>

#include "console/sound/reverb.h"
#include "console/sound/spu_internal.h"
#include "sound_test_util.h"

using namespace sound_test;

namespace {

class Spu : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_spu_reset();
    pc_spu_observe_keys(nullptr);
    pc_spu_mix_inject(nullptr);
  }
  void TearDown() override {
    pc_spu_observe_keys(nullptr);
    pc_spu_mix_inject(nullptr);
  }
};

std::vector<u8> vag_file(const std::vector<u8>& data) {
  std::vector<u8> f(48, 0);
  auto be32 = [&](size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<u8>(v >> (24 - 8 * i));
  };
  std::memcpy(f.data(), "VAGp", 4);
  be32(4, 0x20);
  be32(12, static_cast<u32>(data.size()));
  be32(16, 44100);
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

std::vector<i16> decode_stream(const std::vector<u8>& data) {
  std::vector<i16> out(data.size() / 16 * 28);
  i32 s1 = 0, s2 = 0;
  for (size_t b = 0; b < data.size() / 16; ++b) pc_spu_adpcm_decode(&data[b * 16], &s1, &s2, &out[b * 28]);
  return out;
}

// ffmpeg's adpcm_psx decoder reads the console's block layout (header, flags,
// nibbles low first, sign extension, shift) but predicts with a truncating
// division by 64 and keeps unclamped samples as history, where the console
// rounds ((x + 32) >> 6) and keeps the clamped sample. Without prediction
// (filter 0) both must agree sample for sample; the prediction arithmetic is
// checked against ffmpeg's XA decoder below. ffmpeg also zeroes blocks whose
// flag bits 0-2 are all set, so those are left out.
TEST(Adpcm, BlockLayoutMatchesFfmpegVag) {
  Lcg rng{12345};
  std::vector<u8> data;
  for (int b = 0; b < 13 * 8; ++b) {
    data.push_back(static_cast<u8>(b % 13));  // every shift 0..12, filter 0
    data.push_back(static_cast<u8>(b % 7 == 6 ? 0 : (b % 7)));
    for (int i = 0; i < 14; ++i) data.push_back(static_cast<u8>(rng.next()));
  }
  const auto path = scratch_dir("adpcm") / "layout.vag";
  write_file(path, vag_file(data));
  const auto ref = ffmpeg_decode(path, "-f vag");
  const auto mine = decode_stream(data);
  ASSERT_EQ(ref.size(), mine.size());
  for (size_t i = 0; i < mine.size(); ++i) ASSERT_EQ(mine[i], ref[i]) << "sample " << i << " of block " << i / 28;
}

// ffmpeg's XA decoder predicts exactly as the console does (rounded, with
// clamped history) and knows the fifth filter pair (122, -60), so sound RAM
// blocks recast as mono XA units check every filter, shift 0..12 and the
// clamping of loud data, history carried from block to block.
TEST(Adpcm, PredictionMatchesFfmpegXa) {
  Lcg rng{777};
  std::vector<u8> blocks;
  const int sectors = 3, units = sectors * 18 * 8;
  for (int b = 0; b < units; ++b) {
    const u8 filter = static_cast<u8>(rng.next() % 5);
    const u8 shift = static_cast<u8>(b % 4 == 0 ? rng.next() % 4 : 6 + rng.next() % 7);
    blocks.push_back(static_cast<u8>(filter << 4 | shift));
    blocks.push_back(0);
    for (int i = 0; i < 14; ++i) blocks.push_back(static_cast<u8>(rng.next()));
  }
  std::vector<u8> file;
  for (int s = 0; s < sectors; ++s) {
    std::vector<u8> groups(XA_GROUP_BYTES, 0);
    for (int g = 0; g < 18; ++g)
      for (int u = 0; u < 8; ++u) {
        const u8* blk = &blocks[((s * 18 + g) * 8 + u) * 16];
        u8* group = &groups[g * 128];
        group[4 + u] = group[8 + u] = blk[0];
        if (u < 4) group[u] = group[4 + u];  // the header's copies, as a disc has them
        for (int n = 0; n < 28; ++n) {
          const u8 nib = (n & 1) ? blk[2 + n / 2] >> 4 : blk[2 + n / 2] & 0x0F;
          u8& d = group[16 + 4 * n + u / 2];
          d = static_cast<u8>((u & 1) ? (d & 0x0F) | nib << 4 : (d & 0xF0) | nib);
        }
      }
    const auto sec = xa_sector(1, 0, 0x00, groups.data());
    file.insert(file.end(), sec.begin(), sec.end());
  }
  const auto path = scratch_dir("adpcm") / "prediction.str";
  write_file(path, file);
  const auto ref = ffmpeg_decode(path, "-f psxstr");
  const auto mine = decode_stream(blocks);
  ASSERT_EQ(ref.size(), mine.size());
  int clamped = 0;
  for (size_t i = 0; i < mine.size(); ++i) {
    ASSERT_EQ(mine[i], ref[i]) << "sample " << i << " of block " << i / 28 << " header 0x" << std::hex
                               << int(blocks[i / 28 * 16]);
    clamped += mine[i] == 32767 || mine[i] == -32768;
  }
  EXPECT_GT(clamped, 0) << "the data should reach the clamp";
}

TEST(Adpcm, ReservedShiftsAndFilters) {
  struct Case {
    u8 header, same_as;
  } cases[] = {{0x0D, 0x09}, {0x0E, 0x09}, {0x0F, 0x09}, {0x53, 0x03}, {0x63, 0x03}, {0x7C, 0x0C}};
  Lcg rng{5};
  u8 block[16], ref[16];
  for (int i = 2; i < 16; ++i) block[i] = static_cast<u8>(rng.next());
  for (const Case& c : cases) {
    std::memcpy(ref, block, 16);
    block[0] = c.header;
    block[1] = 0x06;
    ref[0] = c.same_as;
    i16 a[28], b[28];
    i32 s1 = 1000, s2 = -700, r1 = 1000, r2 = -700;
    EXPECT_EQ(pc_spu_adpcm_decode(block, &s1, &s2, a), 0x06);
    pc_spu_adpcm_decode(ref, &r1, &r2, b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << std::hex << int(c.header);
    EXPECT_EQ(s1, r1);
    EXPECT_EQ(s2, r2);
  }
}

TEST_F(Spu, SoundRamAccessBounds) {
  u8 buf[64] = {1, 2, 3};
  struct Case {
    u32 address, length;
    bool null;
    int want;
  } cases[] = {
      {0, 16, false, 0},       {0x7FFF0, 16, false, 0}, {0x7FFF1, 16, false, -1}, {0x80000, 0, false, -1},
      {0x7FFFF, 0, true, 0},   {0x100, 4, true, -1},    {0, 0x80001, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc_spu_write(c.address, c.null ? nullptr : buf, c.length), c.want) << std::hex << c.address;
    EXPECT_EQ(pc_spu_read(c.address, c.null ? nullptr : buf, c.length), c.want) << std::hex << c.address;
  }
  pc_spu_ram_clear();
  const u8 src[4] = {0x11, 0x22, 0x33, 0x44};
  ASSERT_EQ(pc_spu_write(0x7FFFC, src, 4), 0);
  u8 back[4] = {};
  ASSERT_EQ(pc_spu_read(0x7FFFC, back, 4), 0);
  EXPECT_EQ(std::memcmp(src, back, 4), 0);
  EXPECT_EQ(pc_spu_ram_get16(0x7FFFF), 0x4433);  // halfword aligned down
  EXPECT_EQ(pc_spu_ram_get16(0xFFFFD), 0x2211);  // address wraps into sound RAM
  pc_spu_ram_set16(0x80003, 0xBEEF);
  EXPECT_EQ(spu_ram[2], 0xEF);
  EXPECT_EQ(spu_ram[3], 0xBE);
  u8 block[16];
  pc_spu_ram_block(0x7FFFC, block);
  EXPECT_EQ(block[0], 0x11);
  EXPECT_EQ(block[4], 0);  // byte 0 of sound RAM
  EXPECT_EQ(block[6], 0xEF);
  pc_spu_ram_clear();
  EXPECT_EQ(pc_spu_ram_get16(0x7FFFC), 0);
}

TEST_F(Spu, DmaRoundsToWholeBlocks) {
  struct Span {
    u32 n, want;
  } spans[] = {{0, 0}, {1, 64}, {64, 64}, {65, 128}, {0x80000, 0x80000}, {0x80001, 0x80040}};
  for (const Span& s : spans) EXPECT_EQ(pc_spu_dma_span(s.n), s.want) << s.n;

  static u8 src[0x80000];
  std::memset(src, 0x5A, sizeof src);
  struct Case {
    u32 address, source_length, length;
    bool null;
    i32 want;
  } cases[] = {
      {0x1000, 64, 1, false, 64},       {0x1000, 63, 1, false, -1},     {0x7FFC0, 64, 64, false, 64},
      {0x7FFC8, 64, 64, false, -1},     {0x80000, 64, 0, false, -1},    {0x1000, 0, 0, false, 0},
      {0x1000, 64, 1, true, -1},        {0, 0x80000, 0x80000, false, 0x80000},
      {0, 0x80040, 0x80001, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc_spu_dma_write(c.address, c.null ? nullptr : src, c.source_length, c.length), c.want)
        << std::hex << c.address << " " << c.length;
  }
  pc_spu_ram_clear();
  ASSERT_EQ(pc_spu_dma_write(0x2000, src, 64, 1), 64);
  EXPECT_EQ(spu_ram[0x2000 + 63], 0x5A);
  EXPECT_EQ(spu_ram[0x2000 + 64], 0);
}

TEST_F(Spu, VoiceSetRefusesAndMasks) {
  PcSpuVoiceAttr a{PC_SPU_SET_ALL, 0x1234, -5, 0x1000, 0x80FF, 0x1FC0, 0x1007, 0x200F};
  struct Case {
    int voice;
    u32 mask, start, repeat;
    bool null;
    int want;
  } cases[] = {
      {24, 31, 0, 0, false, -1},      {-1, 31, 0, 0, false, -1},          {0, 31, 0, 0, true, -1},
      {0, 4, 0x80000, 0, false, -1},  {0, 8, 0, 0x80000, false, -1},      {0, 3, 0x80000, 0x80000, false, 0},
      {23, 31, 0x7FFFF, 0x7FFFF, false, 0},
  };
  for (const Case& c : cases) {
    PcSpuVoiceAttr x = a;
    x.mask = c.mask;
    x.start = c.start;
    x.repeat = c.repeat;
    EXPECT_EQ(pc_spu_voice_set(c.voice, c.null ? nullptr : &x), c.want) << c.voice << " " << c.mask;
  }
  PcSpuVoiceAttr got{};
  ASSERT_EQ(pc_spu_voice_regs(23, &got), 0);
  EXPECT_EQ(got.start, 0x7FFF8u);
  EXPECT_EQ(got.repeat, 0x7FFF8u);

  // A refused call changes nothing.
  PcSpuVoiceAttr bad = a;
  bad.start = 0x80000;
  ASSERT_EQ(pc_spu_voice_set(5, &bad), -1);
  ASSERT_EQ(pc_spu_voice_regs(5, &got), 0);
  EXPECT_EQ(got.pitch, 0);

  mix.voice[5][0].counter = 0x1234;
  ASSERT_EQ(pc_spu_voice_set(5, &a), 0);
  ASSERT_EQ(pc_spu_voice_regs(5, &got), 0);
  EXPECT_EQ(got.mask, 31u);
  EXPECT_EQ(got.left, 0x1234);
  EXPECT_EQ(got.right, -5);
  EXPECT_EQ(got.pitch, 0x1000);
  EXPECT_EQ(got.adsr1, 0x80FF);
  EXPECT_EQ(got.adsr2, 0x1FC0);
  EXPECT_EQ(got.start, 0x1000u);
  EXPECT_EQ(got.repeat, 0x2008u);
  EXPECT_EQ(mix.voice[5][0].reg, 0x1234);
  EXPECT_EQ(mix.voice[5][1].reg, 0xFFFB);
  EXPECT_EQ(mix.voice[5][0].counter, 0);
  PcSpuVoiceState st;
  pc_spu_voice_state(&st, 5);
  EXPECT_EQ(st.repeat_in_use, 0x2008u);
  EXPECT_EQ(pc_spu_voice_regs(24, &got), -1);
  EXPECT_EQ(pc_spu_voice_regs(0, nullptr), -1);
  pc_spu_voice_state(&st, 24);
  EXPECT_EQ(st.current, 0u);
}

// A block of one repeated nibble at shift 12: every sample equals the nibble.
void put_block(u32 address, u8 flags, u8 nibble, u8 shift = 12) {
  u8 b[16];
  b[0] = shift;
  b[1] = flags;
  std::memset(b + 2, nibble | nibble << 4, 14);
  ASSERT_EQ(pc_spu_write(address, b, 16), 0);
}

void set_voice(int v, u32 start, u16 pitch, u16 adsr1 = 0x00FF, u16 adsr2 = 0x0000, i16 vol = 0x3FFF) {
  PcSpuVoiceAttr a{PC_SPU_SET_ALL, vol, vol, pitch, adsr1, adsr2, start, start};
  ASSERT_EQ(pc_spu_voice_set(v, &a), 0);
}

u32 g_key_on, g_key_mask, g_key_calls;
void key_seen(int on, u32 mask) {
  g_key_on = static_cast<u32>(on);
  g_key_mask = mask;
  ++g_key_calls;
}

TEST_F(Spu, KeyOnDecodesAtOnceAndReportsFirst) {
  put_block(0x1000, PC_ADPCM_REPEAT_START, 5);
  set_voice(3, 0x1000, 0x1000);
  voices[3].repeat_in_use = 0x4000;
  g_key_calls = 0;
  pc_spu_observe_keys(key_seen);
  pc_spu_key_on(0xFF000008);
  EXPECT_EQ(g_key_calls, 1u);
  EXPECT_EQ(g_key_on, 1u);
  EXPECT_EQ(g_key_mask, 0x000008u);
  const PcSpuVoice& v = voices[3];
  EXPECT_EQ(v.active, 1u);
  EXPECT_EQ(v.buf[0], 0);
  EXPECT_EQ(v.buf[3], 5);
  EXPECT_EQ(v.buf[30], 5);
  EXPECT_EQ(v.flags, PC_ADPCM_REPEAT_START);
  EXPECT_EQ(v.repeat_in_use, 0x1000u);  // the block's repeat-start flag
  EXPECT_EQ(v.env_phase, PC_ENV_ATTACK);
  pc_spu_key_off(0x1000008);
  EXPECT_EQ(g_key_on, 0u);
  EXPECT_EQ(g_key_mask, 0x000008u);
  EXPECT_EQ(v.env_phase, PC_ENV_RELEASE);
}

TEST_F(Spu, InterpolationOfAConstant) {
  // 4096 at every position: at fraction 0 the taps 255, 511, 256 and 0 weigh
  // it: (4096 x 4807 >> 15) + (4096 x 22963 >> 15) + (4096 x 4871 >> 15) + (4096 x -1 >> 15)
  // = 600 + 2870 + 608 - 1.
  put_block(0x1000, 0, 0x1);  // nibble 1 at shift 0 is 4096
  spu_ram[0x1000] = 0;
  set_voice(0, 0x1000, 0x1000, 0x7FFF);
  pc_spu_key_on(1);
  for (int i = 0; i < 3; ++i) voices[0].buf[i] = 4096;
  i32 out[2];
  pc_spu_voice_step(0, out);
  EXPECT_EQ(out[0], 4077);
  EXPECT_EQ(out[1], 0);  // the attack is still at level 0
  EXPECT_EQ(pc_spu_voice_step(24, out), 0);
  EXPECT_EQ(out[0], 0);
}

TEST_F(Spu, PitchIsCappedAtFourSamplesAFrame) {
  put_block(0x1000, 0, 1);
  put_block(0x1010, 0, 2);
  set_voice(0, 0x1000, 0xFFFF);
  pc_spu_key_on(1);
  i32 out[2];
  pc_spu_voice_step(0, out);
  EXPECT_EQ(voices[0].counter, 0x4000u);
  for (int i = 0; i < 6; ++i) pc_spu_voice_step(0, out);
  EXPECT_EQ(voices[0].counter, 0u);  // 7 frames of 4 samples: the next block
  EXPECT_EQ(voices[0].current, 0x1010u);
  EXPECT_EQ(voices[0].buf[0], 1);  // the old block's last three samples stay in front
  EXPECT_EQ(voices[0].buf[3], 2);
}

TEST_F(Spu, BlockFlowAtEndsAndTop) {
  struct Case {
    const char* what;
    u32 start;
    u8 flags;
    u32 next;
    u32 end_reached;
    bool muted;
  } cases[] = {
      {"continues", 0x1000, 0, 0x1010, 0, false},
      {"top of sound RAM wraps to 0", 0x7FFF0, 0, 0x00000, 0, false},
      {"end with repeat loops", 0x1000, PC_ADPCM_END | PC_ADPCM_REPEAT, 0x3000, 1, false},
      {"end without repeat mutes", 0x1000, PC_ADPCM_END, 0x3000, 1, true},
  };
  for (const Case& c : cases) {
    pc_spu_reset();
    put_block(c.start, c.flags, 3);
    put_block(c.next, PC_ADPCM_END | PC_ADPCM_REPEAT, 4);
    set_voice(0, c.start, 0x4000, 0x0000);  // fastest attack
    voices[0].repeat_in_use = 0x3000;
    pc_spu_key_on(1);
    i32 out[2];
    i32 level = 0;
    for (int i = 0; i < 7; ++i) level = pc_spu_voice_step(0, out);
    PcSpuVoiceState st;
    pc_spu_voice_state(&st, 0);
    EXPECT_EQ(st.current, c.next) << c.what;
    EXPECT_EQ(st.end_reached, c.end_reached) << c.what;
    EXPECT_EQ(voices[0].buf[3], 4) << c.what;
    EXPECT_GT(level, 0) << c.what;
    if (c.muted) {
      EXPECT_EQ(st.level, 0) << c.what;
      EXPECT_EQ(st.phase, PC_ENV_RELEASE) << c.what;
      EXPECT_EQ(voices[0].active, 1u) << c.what;
      // Still stepping: the next frame ends the release and leaves it off.
      EXPECT_EQ(pc_spu_voice_step(0, out), 0);
      pc_spu_voice_state(&st, 0);
      EXPECT_EQ(st.phase, PC_ENV_OFF);
      EXPECT_EQ(st.counter, 0x4000u);
    } else {
      EXPECT_GT(st.level, 0) << c.what;
    }
  }
}

TEST_F(Spu, KeyOnRestartsAndKeyOffOnlyReleases) {
  put_block(0x1000, PC_ADPCM_END | PC_ADPCM_REPEAT, 3);
  set_voice(0, 0x1000, 0x1000, 0x0000, 0x0000);
  pc_spu_key_on(1);
  i32 out[2];
  for (int i = 0; i < 10; ++i) pc_spu_voice_step(0, out);
  EXPECT_EQ(voices[0].env_phase, PC_ENV_SUSTAIN);
  pc_spu_key_on(1);
  EXPECT_EQ(voices[0].env_level, 0);
  EXPECT_EQ(voices[0].env_phase, PC_ENV_ATTACK);
  pc_spu_key_off(1);
  EXPECT_EQ(voices[0].env_phase, PC_ENV_RELEASE);
  voices[0].env_counter = 0x1234;
  pc_spu_key_off(1);  // already releasing
  EXPECT_EQ(voices[0].env_counter, 0x1234u);
  voices[0].env_phase = PC_ENV_OFF;
  pc_spu_key_off(1);
  EXPECT_EQ(voices[0].env_phase, PC_ENV_OFF);
  // A voice never keyed on is not active: key-off leaves it alone.
  voices[1].env_phase = PC_ENV_SUSTAIN;
  pc_spu_key_off(2);
  EXPECT_EQ(voices[1].env_phase, PC_ENV_SUSTAIN);
}

// A voice at full level with a constant sample and a fixed volume register:
// the output follows (sample x (level x volume >> 15)) >> 15, then the main volume.
TEST_F(Spu, RenderVolumesAndPhaseInversion) {
  struct Case {
    u16 voice_reg, main_reg;
    i16 want;
  } cases[] = {
      // sample 4096 (interpolated to 4077), envelope 0x7FFF.
      {0x3FFF, 0x3FFF, 4075},  // volume 0x7FFE twice
      {0x4000, 0x3FFF, -4077},  // 0x4000 is -0x8000: inverted
      {0x2000, 0x3FFF, 2037},
      {0x3FFF, 0x7FFF, -1},   // main register 0x7FFF is -2
      {0x0000, 0x3FFF, 0},
  };
  for (const Case& c : cases) {
    pc_spu_reset();
    put_block(0x1000, PC_ADPCM_END | PC_ADPCM_REPEAT, 1, 0);
    set_voice(0, 0x1000, 0, 0x7FFF, 0x1FC0, static_cast<i16>(c.voice_reg));
    pc_spu_key_on(1);
    for (int i = 0; i < 3; ++i) voices[0].buf[i] = 4096;
    voices[0].env_level = 0x7FFF;
    voices[0].env_phase = PC_ENV_SUSTAIN;  // frozen sustain
    pc_spu_main_volume(c.main_reg, c.main_reg);
    i16 out[2];
    pc_spu_render(out, 1);
    EXPECT_EQ(out[0], c.want) << std::hex << c.voice_reg << " " << c.main_reg;
    EXPECT_EQ(out[1], c.want);
  }
}

TEST_F(Spu, RenderInBulkEqualsFrameByFrame) {
  // Several voices at different pitches and envelopes, sweeping volumes, CD
  // input and reverb: one long render must equal the same frames one by one.
  auto setup = [] {
    pc_spu_reset();
    Lcg rng{99};
    for (u32 a = 0x1000; a < 0x1000 + 64 * 16; a += 16) {
      u8 b[16];
      b[0] = static_cast<u8>((rng.next() % 4) << 4 | (2 + rng.next() % 8));
      b[1] = a == 0x1000 + 63 * 16 ? PC_ADPCM_END | PC_ADPCM_REPEAT : 0;
      for (int i = 2; i < 16; ++i) b[i] = static_cast<u8>(rng.next());
      pc_spu_write(a, b, 16);
    }
    // A one-shot waveform: its end block has no repeat flag and mutes the voice.
    for (u32 a = 0x8000; a < 0x8000 + 8 * 16; a += 16) {
      u8 b[16];
      b[0] = 0x14;
      b[1] = a == 0x8000 + 7 * 16 ? PC_ADPCM_END : 0;
      for (int i = 2; i < 16; ++i) b[i] = static_cast<u8>(rng.next());
      pc_spu_write(a, b, 16);
    }
    for (int v = 0; v < 24; v += 2) {
      const u16 vol = v % 4 ? static_cast<u16>(0x8000 | 0x2C) : 0x3000;
      const u32 start = v % 6 == 0 ? 0x8000u : 0x1000u + static_cast<u32>(v) * 32;
      PcSpuVoiceAttr a{PC_SPU_SET_ALL, static_cast<i16>(vol), 0x2000, static_cast<u16>(0x0800 + v * 0x180),
                       static_cast<u16>(0x0A00 | v), static_cast<u16>(v == 12 ? 0x1FC0 : v % 4 ? 0x4E8A : 0x0B0A), start, 0x1000};
      pc_spu_voice_set(v, &a);
    }
    for (u32 r = 0; r < 32; ++r) pc_spu_reverb_reg_write(0x1C0 + 2 * r, 0x0040 + r * 0x31);
    pc_spu_reverb_reg_write(0x184, 0x3000);
    pc_spu_reverb_reg_write(0x186, 0x3000);
    pc_spu_reverb_reg_write(0x198, 0x5555);
    pc_spu_reverb_reg_write(0x1AA, 0x80);
    pc_spu_reverb_reg_write(0x1A2, 0xE000);
    pc_spu_main_volume(0x3FFF, 0x9020);  // the right side sweeps down from 0
    std::vector<i16> cd(2 * 300);
    for (size_t i = 0; i < cd.size(); ++i) cd[i] = static_cast<i16>(i * 97);
    pc_spu_cd_input(cd.data(), 300, 0x4000, 0x7FFF);
    pc_spu_key_on(0xFFFFFF);
  };
  // Halfway some voices are keyed off: their release runs in both renders.
  constexpr u32 N = 3000;
  setup();
  std::vector<i16> bulk(2 * N);
  PcSpuVoiceState bulk_state[2][24];
  pc_spu_render(bulk.data(), N / 2);
  for (int v = 0; v < 24; ++v) pc_spu_voice_state(&bulk_state[0][v], v);
  pc_spu_key_off(0x555555);
  pc_spu_render(&bulk[N], N / 2);
  for (int v = 0; v < 24; ++v) pc_spu_voice_state(&bulk_state[1][v], v);
  setup();
  std::vector<i16> single(2 * N);
  auto same_state = [&](int half) {
    for (int v = 0; v < 24; ++v) {
      PcSpuVoiceState st;
      pc_spu_voice_state(&st, v);
      EXPECT_EQ(std::memcmp(&st, &bulk_state[half][v], sizeof st), 0) << "voice " << v << " half " << half;
    }
  };
  for (u32 f = 0; f < N; ++f) {
    if (f == N / 2) {
      same_state(0);
      pc_spu_key_off(0x555555);
    }
    // Setting the ADSR words again changes nothing but makes the next tick a full one.
    for (int v = 0; v < 24; ++v) {
      PcSpuVoiceAttr a;
      pc_spu_voice_regs(v, &a);
      a.mask = PC_SPU_SET_ADSR;
      pc_spu_voice_set(v, &a);
    }
    pc_spu_render(&single[2 * f], 1);
  }
  same_state(1);
  for (u32 i = 0; i < 2 * N; ++i) ASSERT_EQ(bulk[i], single[i]) << "frame " << i / 2;
  int nonzero = 0;
  for (i16 s : bulk) nonzero += s != 0;
  EXPECT_GT(nonzero, static_cast<int>(N));
}

TEST_F(Spu, CdInputRingAndVolume) {
  std::vector<i16> frames(2 * PC_SPU_CD_RING_FRAMES + 20, 0x4000);
  EXPECT_EQ(pc_spu_cd_input(frames.data(), PC_SPU_CD_RING_FRAMES + 10, -0x8000, 0x4000), PC_SPU_CD_RING_FRAMES);
  EXPECT_EQ(pc_spu_cd_input(frames.data(), 5, -0x8000, 0x4000), 0u);
  i16 vol[2];
  pc_spu_cd_volume(vol);
  EXPECT_EQ(vol[0], -0x8000);
  EXPECT_EQ(vol[1], 0x4000);
  pc_spu_main_volume(0x3FFF, 0x3FFF);
  i16 out[4];
  pc_spu_render(out, 2);
  EXPECT_EQ(pc_spu_cd_queued(), PC_SPU_CD_RING_FRAMES - 2);
  EXPECT_EQ(pc_spu_cd_input(frames.data(), 5, -0x8000, 0x4000), 2u);
  // 0x4000 x -0x8000 >> 15 = -0x4000; then x 0x7FFE >> 15.
  EXPECT_EQ(out[0], (-0x4000 * 0x7FFE) >> 15);
  EXPECT_EQ(out[1], (0x2000 * 0x7FFE) >> 15);
  // A null buffer only sets the volume.
  EXPECT_EQ(pc_spu_cd_input(nullptr, 4, 1, 2), 0u);
  pc_spu_cd_volume(vol);
  EXPECT_EQ(vol[1], 2);
}

TEST_F(Spu, FullScaleProductsSaturate) {
  // CD -0x8000 at CD volume -0x8000 is +1.0; main -0x8000 on a -0x8000 mix likewise.
  const i16 f[2] = {-0x8000, -0x8000};
  pc_spu_cd_input(f, 1, -0x8000, 0);
  pc_spu_main_volume(0x4000, 0x4000);  // -0x8000
  i16 out[2];
  pc_spu_render(out, 1);
  EXPECT_EQ(out[0], -0x7FFF);  // 0x7FFF x -0x8000 >> 15
  static i32 pairs[25][2] = {{-0x9000, 0x9000}};
  pc_spu_mix_inject(pairs);
  pc_spu_render(out, 1);
  EXPECT_EQ(out[0], 0x7FFF);  // the mix clamps to -0x8000 first
  EXPECT_EQ(out[1], -0x7FFF);
}

TEST_F(Spu, InjectedVoicesAndSends) {
  static i32 pairs[25][2];
  for (int v = 0; v < 24; ++v) {
    pairs[v][0] = 100 * (v + 1);
    pairs[v][1] = -50;
  }
  pc_spu_reverb_reg_write(0x1AA, 0x80);
  pc_spu_reverb_reg_write(0x198, 0x0003);
  pc_spu_reverb_reg_write(0x1C0 + 2 * RV_vLIN, 0x7FFF);
  pc_spu_reverb_reg_write(0x184, 0x7FFF);
  pc_spu_reverb_reg_write(0x1A2, 0xF000);
  set_voice(0, 0x1000, 0x1000);
  pc_spu_key_on(0x7);
  pc_spu_main_volume(0x3FFF, 0x3FFF);
  pc_spu_mix_inject(pairs);
  i16 out[2];
  pc_spu_render(out, 1);
  EXPECT_EQ(pc_spu_voice_send_mask(), 0x3u);
  // Dry sum 100 x (1 + ... + 24) = 30,000; the reverb's first output is tiny.
  EXPECT_EQ(out[0], static_cast<i16>(((30000 + pairs[24][0]) * 0x7FFE) >> 15));
  EXPECT_EQ(out[1], static_cast<i16>(((-1200 + pairs[24][1]) * 0x7FFE) >> 15));
  EXPECT_EQ(voices[0].counter, 0u);  // voices are not stepped
}

TEST_F(Spu, SendLatchesAtTheNextFrame) {
  pc_spu_reverb_reg_write(0x198, 0x0001);
  pc_spu_key_on(1);
  pc_spu_reverb_reg_write(0x1AA, 0x80);
  i16 out[2];
  pc_spu_render(out, 1);
  EXPECT_EQ(pc_spu_voice_send_mask(), 1u);
  // The mask changes nothing until the voice is keyed on again.
  pc_spu_reverb_voice(0, 0);
  pc_spu_render(out, 1);
  EXPECT_EQ(pc_spu_voice_send_mask(), 1u);
  pc_spu_key_on(1);
  pc_spu_render(out, 1);
  EXPECT_EQ(pc_spu_voice_send_mask(), 0u);
}

TEST_F(Spu, VolumeLevels) {
  pc_spu_mix_voice_volume(2, 0x1000, 0x7000);
  pc_spu_main_volume(0x0123, 0x8000);
  i16 out[2];
  pc_spu_render(out, 1);
  i32 l[2];
  pc_spu_volume_level(2, l);
  EXPECT_EQ(l[0], 0x2000);
  EXPECT_EQ(l[1], -0x2000);
  pc_spu_volume_level(24, l);
  EXPECT_EQ(l[0], 0x0246);
  EXPECT_EQ(l[1], 0x3800);  // a linear increasing sweep at shift 0: +7 << 11
  pc_spu_volume_level(25, l);
  EXPECT_EQ(l[0], 0);
  pc_spu_mix_voice_volume(24, 0x1000, 0x1000);  // ignored
  pc_spu_volume_level(-1, l);
  EXPECT_EQ(l[1], 0);
}

}  // namespace
