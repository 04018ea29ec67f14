#include "console/sound/xa.h"

#include <cstring>

#include "console/cd/cd_drive.h"
#include "console/sound/sound_clock.h"
#include "console/sound/spu.h"
#include "console/sound/spu_internal.h"
#include "sound_test_util.h"

using namespace sound_test;

namespace {

// 18 sound groups of loud random data: parameters with filters 0-3 and
// shifts 0-12 (ffmpeg reads four filter bits and treats reserved shifts as 12,
// where the console masks two bits and takes 9), so both decoders see the same.
std::vector<u8> random_groups(Lcg& rng) {
  std::vector<u8> g(XA_GROUP_BYTES);
  for (auto& b : g) b = static_cast<u8>(rng.next());
  for (int n = 0; n < 18; ++n) {
    u8* h = &g[n * 128];
    for (int u = 0; u < 8; ++u) h[4 + u] = static_cast<u8>((rng.next() % 4) << 4 | rng.next() % 13);
    for (int u = 0; u < 4; ++u) h[u] = h[4 + u], h[12 + u] = h[8 + u];
  }
  return g;
}

TEST(XaDecode, MatchesFfmpegBothRatesMonoAndStereo) {
  struct Case {
    const char* name;
    u8 coding;
    u32 channels, rate;
  } cases[] = {
      {"mono37800", 0x00, 1, 37800},
      {"stereo37800", 0x01, 2, 37800},
      {"mono18900", 0x04, 1, 18900},
      {"stereo18900", 0x05, 2, 18900},
  };
  for (const Case& c : cases) {
    Lcg rng{static_cast<u32>(c.coding) * 31u + 3u};
    std::vector<u8> file;
    std::vector<i16> mine;
    PcXaState st{};
    for (int s = 0; s < 4; ++s) {
      const auto groups = random_groups(rng);
      const auto sec = xa_sector(1, 2, c.coding, groups.data());
      file.insert(file.end(), sec.begin(), sec.end());
      i16 buf[PC_XA_MAX_SAMPLES];
      PcXaInfo info{};
      ASSERT_EQ(pc_xa_decode_sector(&st, sec.data(), buf, &info), 0) << c.name;
      EXPECT_EQ(info.channels, c.channels);
      EXPECT_EQ(info.rate, c.rate);
      EXPECT_EQ(info.frames, 4032u / c.channels);
      mine.insert(mine.end(), buf, buf + PC_XA_MAX_SAMPLES);
    }
    const auto path = scratch_dir("xa") / (std::string(c.name) + ".str");
    write_file(path, file);
    const auto ref = ffmpeg_decode(path, "-f psxstr");
    ASSERT_EQ(ref.size(), mine.size()) << c.name;
    for (size_t i = 0; i < mine.size(); ++i) ASSERT_EQ(mine[i], ref[i]) << c.name << " sample " << i;
  }
}

TEST(XaDecode, CodingBytes) {
  struct Case {
    u8 coding;
    int result;
    u32 channels, rate, frames;
  } cases[] = {
      {0x00, 0, 1, 37800, 4032}, {0x01, 0, 2, 37800, 2016}, {0x04, 0, 1, 18900, 4032}, {0x05, 0, 2, 18900, 2016},
      {0x10, 0, 1, 37800, 2016}, {0x11, 0, 2, 37800, 1008}, {0x14, 0, 1, 18900, 2016}, {0x02, -1, 0, 0, 0},
      {0x03, -1, 0, 0, 0},       {0x08, -1, 0, 0, 0},       {0x20, -1, 0, 0, 0},       {0xC0, 0, 1, 37800, 4032},
  };
  std::vector<u8> groups(XA_GROUP_BYTES, 0);
  for (const Case& c : cases) {
    PcXaState st{};
    i16 buf[PC_XA_MAX_SAMPLES];
    PcXaInfo info{};
    const auto sec = xa_sector(0, 0, c.coding, groups.data());
    EXPECT_EQ(pc_xa_decode_sector(&st, sec.data(), buf, &info), c.result) << std::hex << int(c.coding);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.rate, c.rate);
    EXPECT_EQ(info.frames, c.frames);
    EXPECT_EQ(st.valid, c.result == 0 ? 1u : 0u);
  }
}

TEST(XaDecode, EightBitUnits) {
  std::vector<u8> g(XA_GROUP_BYTES, 0);
  g[4] = 0x08;  // unit 0: filter 0, shift 8: the sample is the byte
  g[5] = 0x18;  // unit 1: filter 1, shift 8
  g[6] = 0x04;  // unit 2: shift 4: byte x 16
  g[16 + 0] = 0x7F;
  g[16 + 4] = 0x80;
  g[16 + 4 * 27] = 64;    // unit 0's last sample
  g[16 + 1] = 0;          // unit 1, sample 0: prediction only
  g[16 + 4 + 1] = 0xFF;   // unit 1, sample 1: -1 plus prediction
  g[16 + 2] = 0xFE;       // unit 2, sample 0: -2 x 16
  {
    PcXaState st{};
    i16 buf[PC_XA_MAX_SAMPLES];
    PcXaInfo info{};
    const auto sec = xa_sector(0, 0, 0x10, g.data());
    ASSERT_EQ(pc_xa_decode_sector(&st, sec.data(), buf, &info), 0);
    EXPECT_EQ(buf[0], 127);
    EXPECT_EQ(buf[1], -128);
    EXPECT_EQ(buf[27], 64);
    EXPECT_EQ(buf[28], 60);                                // (60 x 64 + 32) >> 6
    EXPECT_EQ(buf[29], ((60 * 60 + 32) >> 6) - 1);         // 56 - 1
    EXPECT_EQ(buf[56], ((0 * 60 + 32) >> 6) - 32);         // unit 2 is filter 0 again
  }
  {
    // Stereo: units 0 and 2 are left, 1 and 3 right, each side its own history.
    PcXaState st{};
    i16 buf[PC_XA_MAX_SAMPLES];
    PcXaInfo info{};
    const auto sec = xa_sector(0, 0, 0x11, g.data());
    ASSERT_EQ(pc_xa_decode_sector(&st, sec.data(), buf, &info), 0);
    EXPECT_EQ(info.frames, 1008u);
    EXPECT_EQ(buf[0], 127);
    EXPECT_EQ(buf[1], 0);   // right, unit 1 sample 0: no history on the right yet
    EXPECT_EQ(buf[2], -128);
    EXPECT_EQ(buf[3], -1);
    EXPECT_EQ(buf[54], 64);  // frame 27 left
    EXPECT_EQ(buf[56], -32);  // frame 28 left: unit 2
  }
}

struct SinkLog {
  int outputs = 0, mixed_calls = 0;
  u32 channels = 0, frames = 0, rate = 0;
  std::vector<i16> last_mixed;
};

void log_output(const i16*, u32 channels, u32 frames, u32 rate, void* user) {
  auto* l = static_cast<SinkLog*>(user);
  ++l->outputs;
  l->channels = channels;
  l->frames = frames;
  l->rate = rate;
}

int log_mixed(const i16* frames, u32 count, u32, void* user) {
  auto* l = static_cast<SinkLog*>(user);
  ++l->mixed_calls;
  l->last_mixed.assign(frames, frames + 2 * count);
  return 77;
}

TEST(XaSink, CountsStreamChangesAndRefusals) {
  static PcXaSink sink;
  SinkLog log;
  pc_xa_sink_init(&sink, log_output, log_mixed, &log);
  Lcg rng{42};
  const auto g1 = random_groups(rng), g2 = random_groups(rng);
  const u8 unity[4] = {0x80, 0, 0x80, 0};
  const auto a = xa_sector(1, 0, 0x01, g1.data());
  const auto b = xa_sector(1, 0, 0x01, g2.data());
  const auto b_other_channel = xa_sector(1, 1, 0x01, g2.data());
  EXPECT_EQ(pc_xa_sink_raw_sector(a.data(), &sink, unity), 77);
  EXPECT_EQ(log.channels, 2u);
  EXPECT_EQ(log.frames, 2016u);
  EXPECT_EQ(log.rate, 37800u);
  pc_xa_sink_raw_sector(b.data(), &sink, unity);
  EXPECT_EQ(sink.stream_changes, 0u);
  // The second sector continued the first one's history...
  PcXaState fresh{};
  i16 alone[PC_XA_MAX_SAMPLES];
  pc_xa_decode_sector(&fresh, b.data(), alone, nullptr);
  EXPECT_NE(std::memcmp(alone, sink.buffer, sizeof alone), 0);
  // ...and a change of channel starts from a clean history.
  pc_xa_sink_raw_sector(b_other_channel.data(), &sink, unity);
  EXPECT_EQ(sink.stream_changes, 1u);
  EXPECT_EQ(std::memcmp(alone, sink.buffer, sizeof alone), 0);
  const auto bad = xa_sector(1, 1, 0x02, g2.data());
  pc_xa_sink_raw_sector(bad.data(), &sink, unity);
  EXPECT_EQ(sink.sectors_refused, 1u);
  EXPECT_EQ(sink.sectors_decoded, 3u);
  EXPECT_EQ(sink.frames_decoded, 3u * 2016);
  EXPECT_EQ(log.outputs, 3);
  // Unity mix is the decoded audio; an all-zero mix is silence.
  for (int i = 0; i < 2 * 2016; ++i) ASSERT_EQ(log.last_mixed[i], sink.buffer[i]) << i;
  const u8 zero[4] = {0, 0, 0, 0};
  pc_xa_sink_raw_sector(b_other_channel.data(), &sink, zero);
  for (i16 s : log.last_mixed) ASSERT_EQ(s, 0);
}

TEST(XaMix, Volumes) {
  struct Case {
    u8 m[4];
    u32 channels;
    i16 in[2];
    i16 out[2];
  } cases[] = {
      {{0x80, 0, 0x80, 0}, 2, {1000, -2000}, {1000, -2000}},
      {{0x40, 0, 0x80, 0}, 2, {1000, -2000}, {500, -2000}},
      {{0, 0x80, 0, 0x80}, 2, {1000, -2000}, {-2000, 1000}},       // swapped
      {{0x80, 0x80, 0x80, 0x80}, 2, {30000, 10000}, {32767, 32767}},  // clamped
      {{0x80, 0x80, 0x80, 0x80}, 1, {-20000, 0}, {-32768, -32768}},   // mono feeds both inputs
      {{0x7F, 0, 0x7F, 0}, 1, {-3, 0}, {-3, -3}},                     // -381 >> 7 rounds down
  };
  for (const Case& c : cases) {
    i16 out[2];
    pc_xa_mix(c.m, c.in, c.channels, 1, out);
    EXPECT_EQ(out[0], c.out[0]);
    EXPECT_EQ(out[1], c.out[1]);
  }
}

struct Emitted {
  std::vector<u32> chunks;
  std::vector<i16> frames;
};
void collect(i16* f, u32 n, void* user) {
  auto* e = static_cast<Emitted*>(user);
  e->chunks.push_back(n);
  e->frames.insert(e->frames.end(), f, f + 2 * n);
}

TEST(XaResample, RatioAndChunks) {
  struct Case {
    u32 rate, channels, frames, made;
    std::vector<u32> chunks;
  } cases[] = {
      {37800, 1, 6, 7, {7}},
      {37800, 2, 5, 0, {}},
      {18900, 1, 3, 7, {7}},
      {18900, 2, 4, 7, {7}},  // the fourth frame's two pushes wait for four more
      {37800, 2, 3000, 3500, {1024, 1024, 1024, 428}},
      {44100, 1, 600, 0, {}},
      {37800, 3, 600, 0, {}},
      {37800, 1, 0, 0, {}},
  };
  std::vector<i16> in(2 * 3000, 100);
  for (const Case& c : cases) {
    static PcXaResampler r;
    pc_xa_resampler_reset(&r);
    Emitted e;
    EXPECT_EQ(pc_xa_resample(&r, in.data(), c.channels, c.frames, c.rate, collect, &e), c.made) << c.rate;
    EXPECT_EQ(e.chunks, c.chunks) << c.rate << " " << c.frames;
    EXPECT_EQ(r.frames_out, c.made);
  }
}

// An impulse read through the zigzag rows: the k-th newest input is weighed by
// tap k of each row, so the outputs after 6, 12 and 18 inputs are taps 5, 11 and 17.
TEST(XaResample, ZigzagTapsNewestFirst) {
  static PcXaResampler r;
  pc_xa_resampler_reset(&r);
  std::vector<i16> in(18, 0);
  in[0] = 32767;
  Emitted e;
  ASSERT_EQ(pc_xa_resample(&r, in.data(), 1, 18, 37800, collect, &e), 21u);
  const i16 want[21] = {-2,    2,    -5,   4,   9,     25,  -68,  // (tap x 32767) >> 15
                        8,     305,  -926, 2487, -6016, 21471, 21471,
                        -6016, 2487, -926, 305,  8,     -68,  25};
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(e.frames[2 * i], want[i]) << i;
    EXPECT_EQ(e.frames[2 * i + 1], want[i]) << i;  // mono feeds both sides
  }
}

u32 to_cd_ring(void*, const i16* samples, u32 frames) { return pc_spu_cd_input(samples, frames, 0x3FFF, 0x3FFF); }

// The whole road: the drive's sink function, the decoder, the resampler, the
// drive's CD mix and the sound clock's CD input into the sound processor's ring.
TEST(XaRoad, DriveSectorsReachTheCdRing) {
  pc_spu_reset();
  const PcSoundSink sound{nullptr, nullptr, to_cd_ring, nullptr};
  ASSERT_EQ(pc_sound_set_sink(&sound), 1);
  static PcXaSink sink;
  static PcXaResampler resampler;
  pc_xa_resampler_reset(&resampler);
  pc_xa_sink_init(&sink, pc_xa_to_sound, nullptr, &resampler);
  pc_xa_sink_install(&sink);
  PcCdXaSink fn = nullptr;
  void* ctx = nullptr;
  pc_cd_get_xa_sink(&fn, &ctx);
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(ctx, &sink);

  Lcg rng{8};
  const auto groups = random_groups(rng);
  const auto raw = xa_sector(1, 0, 0x01, groups.data());
  static CdSector cs;
  std::memcpy(&cs, raw.data(), sizeof cs);
  const PcCdXaSector xs{1000, 0x01640001u, &cs};

  const u8 unity[4] = {0x80, 0, 0x80, 0};
  pc_cd_drive_set_mix(unity);
  fn(ctx, &xs);
  EXPECT_EQ(sink.sectors_decoded, 1u);
  EXPECT_EQ(pc_spu_cd_queued(), 2352u);  // 2,016 frames at 37,800 Hz are 2,352 at 44,100
  int loud = 0;
  for (u32 i = 0; i < 2352; ++i) loud += mix.cd_ring[i][0] != 0;
  EXPECT_GT(loud, 2000);

  const u8 zero[4] = {0, 0, 0, 0};
  pc_cd_drive_set_mix(zero);
  fn(ctx, &xs);
  EXPECT_EQ(pc_spu_cd_queued(), 2u * 2352);  // silent, but it fills the ring
  for (u32 i = 2352; i < 2 * 2352; ++i) {
    ASSERT_EQ(mix.cd_ring[i][0], 0) << i;
    ASSERT_EQ(mix.cd_ring[i][1], 0) << i;
  }

  pc_xa_sink_remove();
  pc_cd_get_xa_sink(&fn, &ctx);
  EXPECT_EQ(fn, nullptr);
  pc_sound_set_sink(nullptr);
  pc_cd_drive_set_mix(unity);
}

}  // namespace
