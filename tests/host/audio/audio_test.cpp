#include "host/audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../harness/temp_root.h"
#include "console/cd/cd_drive.h"
#include "console/kernel/clock.h"
#include "console/sound/sound_clock.h"
#include "harness/wav.h"

namespace {

std::vector<i16> constant(u32 frames, i16 v) { return std::vector<i16>(2 * frames, v); }

void put(PcAudioOut* a, u32 frames, i16 v = 1000) {
  const auto f = constant(frames, v);
  pc_audio_put(a, f.data(), frames);
}

std::vector<i16> pull(PcAudioOut* a, u32 frames) {
  std::vector<i16> out(2 * frames);
  pc_audio_test_pull(a, out.data(), frames);
  return out;
}

u64 queued(const PcAudioOut* a) {
  PcAudioStats s;
  pc_audio_stats(&s, a);
  return s.queued;
}

TEST(AudioOut, TargetLatency) {
  const struct {
    int latency;
    u32 target;
  } cases[] = {{0, 2940}, {100, 882}, {882, 882}, {3000, 3000}, {7938, 7938}, {10000, 7938}};
  for (const auto& c : cases) {
    PcAudioOut* a = pc_audio_test_open_drc(c.latency);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->target, c.target) << c.latency;
    EXPECT_EQ(a->limit, 4 * c.target) << c.latency;
    pc_audio_close(a, 0);
  }
  char err[64] = "x";
  EXPECT_EQ(pc_audio_open(0, 0, nullptr, err, sizeof err), nullptr) << "neither a device nor a WAV";
  EXPECT_STREQ(err, "");
  PcAudioOut* null = pc_audio_open_null();
  EXPECT_EQ(null->target, 2940u);
  EXPECT_EQ(null->limit, 11760u);
  put(null, 100);
  EXPECT_EQ(queued(null), 0u) << "a null output discards";
  pc_audio_close(null, 0);
}

TEST(AudioOut, RingKeepsFramesAndDropsAtItsLimit) {
  PcAudioOut* a = pc_audio_test_open_ring();
  std::vector<i16> f(2 * 12000);
  for (u32 i = 0; i < 12000; ++i) f[2 * i] = static_cast<i16>(i), f[2 * i + 1] = static_cast<i16>(-static_cast<int>(i));
  pc_audio_put(a, f.data(), 12000);
  PcAudioStats s;
  pc_audio_stats(&s, a);
  EXPECT_EQ(s.queued, 11760u);
  EXPECT_EQ(s.dropped, 240u);
  std::vector<i16> out(2 * 12000);
  ASSERT_EQ(pc_audio_test_drain(a, out.data(), 12000), 11760u);
  for (u32 i = 0; i < 11760; i += 97) {
    EXPECT_EQ(out[2 * i], static_cast<i16>(i));
    EXPECT_EQ(out[2 * i + 1], static_cast<i16>(-static_cast<int>(i)));
  }
  // Round the ring's end more than once.
  for (int k = 0; k < 8; ++k) {
    pc_audio_put(a, f.data(), 10000);
    ASSERT_EQ(pc_audio_test_drain(a, out.data(), 10000), 10000u);
    EXPECT_EQ(out[2 * 9999], 9999);
  }
  EXPECT_EQ(pc_audio_test_drain(a, out.data(), 1), 0u);
  pc_audio_close(a, 0);
}

TEST(AudioOut, SoundSinkFillsTheRingInEmulatedTime) {
  pc_clock_reset();
  pc_sound_reset();
  pc_sound_clock_reset();
  PcAudioOut* a = pc_audio_test_open_ring();
  pc_audio_install(a);
  for (int i = 0; i < 10; ++i) pc_clock_advance(PC_TICKS_PER_VBLANK);
  pc_sound_sync();
  EXPECT_EQ(a->rendered, 7350u) << "4.9 frames a tick";
  EXPECT_EQ(queued(a), 7350u);
  testing::internal::CaptureStderr();
  pc_audio_close(a, 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("pc_game: audio: 7350 frames over 1500 ticks from tick 0 (10 vblanks); WAV data 0 bytes; "
                       "device 0 frames, 0 dropped;", 0), 0u) << said;
  EXPECT_EQ(said.find("output:"), std::string::npos) << "no device was started";
}

TEST(AudioOut, EverythingRenderedGoesToTheWav) {
  TempRoot tmp;
  char err[512];
  PcWavWriter* w = pc_wav_open(tmp.root.c_str(), "build/out.wav", err, sizeof err);
  ASSERT_NE(w, nullptr) << err;
  PcAudioOut* a = pc_audio_open(0, 0, w, err, sizeof err);
  ASSERT_NE(a, nullptr) << err;
  EXPECT_EQ(pc_audio_wav(a), w);
  pc_clock_reset();
  pc_sound_reset();
  pc_sound_clock_reset();
  pc_audio_install(a);
  for (int i = 0; i < 20; ++i) pc_clock_advance(PC_TICKS_PER_VBLANK);
  pc_sound_sync();
  std::vector<i16> ramp(2 * 3000);
  for (u32 i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<i16>(i * 7);
  pc_audio_put(a, ramp.data(), 3000);
  EXPECT_EQ(queued(a), 0u) << "no device: nothing in the ring";
  testing::internal::CaptureStderr();
  EXPECT_EQ(pc_audio_close(a, 1), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("WAV data 70800 bytes;"), std::string::npos) << said;
  // 14,700 rendered frames and the 3,000 put, read back by Python's reader
  // (on Windows from the file's own fields: no Python there).
#ifdef _WIN32
  const std::string wav = read_all(tmp.at("build/out.wav"));
  ASSERT_EQ(wav.size(), 44u + 70800u);
  auto u16_at = [&](std::size_t at) { return static_cast<unsigned>(static_cast<u8>(wav[at]) | static_cast<u8>(wav[at + 1]) << 8); };
  auto u32_at = [&](std::size_t at) { return u16_at(at) | u16_at(at + 2) << 16; };
  EXPECT_EQ(wav.substr(0, 4) + wav.substr(8, 8), "RIFFWAVEfmt ");
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(u16_at(22), 2u) << "channels";
  EXPECT_EQ(u16_at(34), 16u) << "bits";
  EXPECT_EQ(u32_at(24), 44100u) << "rate";
  EXPECT_EQ(u32_at(40), 17700u * 4) << "frames";
  EXPECT_EQ(static_cast<i16>(u16_at(44 + 2 * (2 * 14700 + 1))), 7);
  EXPECT_EQ(static_cast<i16>(u16_at(wav.size() - 2)), -23543);
#else
  const std::string cmd = "python3 -c \"import wave,sys; f=wave.open(sys.argv[1]); d=f.readframes(f.getnframes()); "
                          "import struct; s=struct.unpack('<%dh' % (len(d)//2), d); "
                          "print(f.getnchannels(), f.getsampwidth(), f.getframerate(), f.getnframes(), s[2*14700+1], s[-1])\" " +
                          tmp.at("build/out.wav");
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[256] = "";
  ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
  pclose(p);
  EXPECT_STREQ(line, "2 2 44100 17700 7 -23543\n");
#endif
}

void card_finalizer() { std::fprintf(stderr, "card finalized\n"); }

TEST(AudioOut, AFailedWavFailsTheRunAfterTheOtherHandlers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempRoot tmp;
  EXPECT_EXIT(
      {
        std::atexit(card_finalizer);
        char err[512];
        PcWavWriter* w = pc_wav_open(tmp.root.c_str(), "build/out.wav", err, sizeof err);
        if (!w) std::_Exit(3);
        pc_wav_test_fail_after(w, 4096);  // the disk fills up after 1,024 frames
        audio = pc_audio_open(0, 0, w, err, sizeof err);
        std::atexit(close_audio);
        std::vector<i16> f(2 * 2000, 5);
        pc_audio_put(audio, f.data(), 2000);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "pc_game: audio: .*\\s+card finalized");
}

TEST(AudioOut, XaSinkOnTheDriveWhileInstalled) {
  PcAudioOut* a = pc_audio_test_open_ring();
  pc_audio_install_xa(a);
  PcCdXaSink fn = nullptr;
  void* ctx = nullptr;
  pc_cd_get_xa_sink(&fn, &ctx);
  EXPECT_NE(fn, nullptr);
  EXPECT_EQ(ctx, &a->xa);
  EXPECT_EQ(a->xa.user, &a->xa_resampler);
  EXPECT_EQ(a->xa.output, pc_xa_to_sound);
  pc_audio_close(a, 0);
  pc_cd_get_xa_sink(&fn, &ctx);
  EXPECT_EQ(fn, nullptr) << "closing removes the XA sink";
}

TEST(AudioOut, StartFadeInLowWatermarkAndStall) {
  PcAudioOut* a = pc_audio_test_open_drc(882);  // starts at 882 + 1,470 frames
  auto out = pull(a, 512);
  for (i16 s : out) ASSERT_EQ(s, 0);
  EXPECT_EQ(a->state, PC_DRC_WAITING);
  put(a, 2351);
  pull(a, 128);
  EXPECT_EQ(a->state, PC_DRC_WAITING) << "one frame short";
  EXPECT_EQ(queued(a), 2351u);
  put(a, 1);
  out = pull(a, 512);
  EXPECT_EQ(a->state, PC_DRC_RUNNING);
  // Fade-in over 256 frames, then full level.
  for (u32 i = 1; i < 256; ++i) EXPECT_LE(out[2 * (i - 1)], out[2 * i]) << i;
  EXPECT_LT(out[2 * 255], 1000);
  for (u32 i = 260; i < 512; ++i) ASSERT_EQ(out[2 * i], 1000) << i;
  EXPECT_LE(queued(a), 2352u - 512u) << "well above the target it plays at least at speed";

  // Below 408 frames at an update: fade out, then silence until refilled.
  while (queued(a) >= 408) pull(a, 128);
  out = pull(a, 128 + 256 + 128);
  PcAudioStats s;
  pc_audio_stats(&s, a);
  EXPECT_EQ(a->state, PC_DRC_STALLED);
  EXPECT_EQ(s.stalls, 1u);
  EXPECT_EQ(s.underruns, 0u);
  EXPECT_GT(s.silent, 0u);
  for (u32 i = 128 + 256 + 1; i < 512; ++i) ASSERT_EQ(out[2 * i], 0) << i;
  const u64 left = queued(a);
  pull(a, 256);
  EXPECT_EQ(queued(a), left) << "a stalled output takes nothing from the ring";

  put(a, 2352 - static_cast<u32>(left));
  pull(a, 128);
  EXPECT_EQ(a->state, PC_DRC_RUNNING) << "refilled to target + 1,470";
  pc_audio_close(a, 0);
}

TEST(AudioOut, UnderrunFadesOut) {
  PcAudioOut* a = pc_audio_test_open_drc(882);
  pc_audio_test_set_watermark(a, 0);
  put(a, 2352);
  PcAudioStats s;
  for (int i = 0; i < 200; ++i) {
    pull(a, 1);
    pc_audio_stats(&s, a);
    if (s.underruns) break;
    pull(a, 63);
  }
  EXPECT_EQ(queued(a), 0u);
  EXPECT_EQ(s.underruns, 1u);
  EXPECT_EQ(a->state, PC_DRC_FADING);
  auto out = pull(a, 512);
  pc_audio_stats(&s, a);
  EXPECT_EQ(s.stalls, 1u);
  EXPECT_EQ(s.underruns, 1u) << "counted once";
  EXPECT_EQ(out[2 * 511], 0);
  pc_audio_close(a, 0);
}

// The controller in a steady state: the game keeps the ring at one fill.
double steady_ratio(u32 target, u32 fill) {
  PcAudioOut* a = pc_audio_test_open_drc(static_cast<int>(target));
  put(a, target + PC_AUDIO_START_MARGIN);
  pull(a, 128);
  for (int i = 0; i < 400; ++i) {
    const u64 q = queued(a);
    if (q < fill) put(a, fill - static_cast<u32>(q));
    pull(a, 128);
  }
  const double r = a->ratio;
  pc_audio_close(a, 0);
  return r;
}

TEST(AudioOut, RateFollowsTheFill) {
  EXPECT_EQ(steady_ratio(2940, 2940), 1.0) << "on the target the ratio stays 1";
  EXPECT_EQ(steady_ratio(2940, 3 * 2940 + 128), 1.05) << "a full ring plays faster, up to 1.05";
  const double slow = steady_ratio(2940, 1000);
  EXPECT_LT(slow, 0.95) << "a low ring plays slower";
  EXPECT_GE(slow, 0.5);
}

// Frame k of what the game writes in the fractional-phase test: a parabola in
// runs of 360 frames (Hermite interpolation carries a parabola exactly, so the
// wave between frames is known), then runs of 4 frames at either limit.
constexpr u64 kCurveFrames = 3 * 360 * 8;
i32 fractional_wave(u64 k) {
  if (k < kCurveFrames) {
    const i32 m = static_cast<i32>(k % 360) - 180;
    return m * m - 32000;
  }
  return (k / 4) % 2 ? -32768 : 32767;
}

TEST(AudioOut, ResamplesBetweenFramesAtAFractionalPhase) {
  PcAudioOut* a = pc_audio_test_open_drc(882);
  u64 put_frames = 0;
  auto top_up = [&] {  // keep the ring at its limit: the ratio climbs to 1.05
    std::vector<i16> f;
    for (u64 q = queued(a); q < a->limit; ++q, ++put_frames) {
      const i32 v = fractional_wave(put_frames);
      f.push_back(static_cast<i16>(v));
      f.push_back(static_cast<i16>(-v - 1));  // the right side mirrored, inside 16 bits
    }
    pc_audio_put(a, f.data(), static_cast<u32>(f.size() / 2));
  };
  int curve_checked = 0, clamped_checked = 0, fractional = 0;
  for (int i = 0; i < 12000; ++i) {
    top_up();
    const double t = a->phase;
    // The four frames taken last: the output lies between the second and third.
    const u64 at = a->read.load() - 3;
    const bool settled = a->state == PC_DRC_RUNNING && a->fade == PC_AUDIO_FADE && a->ratio == 1.05;
    i16 out[2];
    pc_audio_test_pull(a, out, 1);
    if (!settled || at < 1) continue;
    if (t > 0.01 && t < 0.99) ++fractional;
    if (at + 2 < kCurveFrames && (at - 1) / 360 == (at + 2) / 360) {
      const double m = static_cast<double>(at % 360) + t - 180;
      const double ideal = m * m - 32000;
      ASSERT_LE(std::abs(out[0] - ideal), 0.5 + 1e-9) << "frame " << at << " phase " << t;
      ASSERT_LE(std::abs(out[1] - (-ideal - 1)), 0.5 + 1e-9) << "frame " << at << " phase " << t;
      ++curve_checked;
    } else if (at >= kCurveFrames && at / 4 == (at + 1) / 4) {
      // Between two frames of one run: the curve overshoots the limit near the
      // run's ends and must stop there, not wrap to the other sign.
      const i16 want = fractional_wave(at) > 0 ? 32767 : -32768;
      ASSERT_EQ(out[0], want) << "frame " << at << " phase " << t;
      ++clamped_checked;
    }
  }
  EXPECT_GT(curve_checked, 4000);
  EXPECT_GT(clamped_checked, 1000);
  EXPECT_GT(fractional, 5000) << "at 1.05 the phase is mostly between frames";
  pc_audio_close(a, 0);
}

TEST(AudioOut, DummyDevicePullsOnItsThread) {
  SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
  char err[256];
  PcAudioOut* a = pc_audio_open(1, 882, nullptr, err, sizeof err);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->device_started) << err;
  PcAudioStats s;
  pc_audio_stats(&s, a);
  EXPECT_EQ(s.device, 1u);
  put(a, 3000);
  for (int i = 0; i < 400 && a->read.load() == 0; ++i) SDL_Delay(5);
  EXPECT_GT(a->read.load(), 0u) << "the device thread drains the ring";
  EXPECT_EQ(pc_audio_test_pause(a, 1), 0);
  EXPECT_EQ(pc_audio_test_pause(a, 0), 0);
  testing::internal::CaptureStderr();
  pc_audio_close(a, 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("pc_game: audio: output: underruns "), std::string::npos) << said;
}

}  // namespace
