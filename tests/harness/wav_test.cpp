// The WAV writer: files read back by Python's wave module and sox, the size
// limit, a full disk, closing after a failure and the header fix on a signal.
#include "harness/wav.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "console/memory/fatal.h"
#include "temp_root.h"

namespace {

// Prints channels, width, rate, frames and a checksum of the samples (wave
// module), then sox's sample count.
const char kWaveScript[] = R"PY(
import subprocess, sys, wave, zlib
path = sys.argv[1]
with wave.open(path, "rb") as w:
    data = w.readframes(w.getnframes())
    print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), zlib.crc32(data))
print(subprocess.run(["sox", "--i", "-s", path], check=True, capture_output=True, text=True).stdout.strip())
)PY";

std::string wave_info(const std::string& path) {
  std::string out;
  int rc = run_python(kWaveScript, {path}, &out);
  EXPECT_EQ(rc, 0) << "wave or sox (from tools/deps.sh) refused the file or is missing: " << out;
  return out;
}

u32 le32(const std::string& s, std::size_t off) {
  return static_cast<u32>(static_cast<u8>(s[off])) | static_cast<u32>(static_cast<u8>(s[off + 1])) << 8 |
         static_cast<u32>(static_cast<u8>(s[off + 2])) << 16 | static_cast<u32>(static_cast<u8>(s[off + 3])) << 24;
}

std::vector<i16> ramp(u32 frames) {
  std::vector<i16> v(2 * frames);
  for (u32 i = 0; i < 2 * frames; i++) v[i] = static_cast<i16>(i * 37 - 20000);
  return v;
}

class Wav : public ::testing::Test {
 protected:
  TempRoot t;
  char err[512] = "";
  std::FILE* rep = std::tmpfile();
  ~Wav() override { std::fclose(rep); }
  std::string reports() {
    std::fflush(rep);
    std::rewind(rep);
    std::string s;
    char b[512];
    while (std::fgets(b, sizeof b, rep)) s += b;
    return s;
  }
  PcWavWriter* open(const char* name) {
    PcWavWriter* w = pc_wav_open(t.root.c_str(), name, err, sizeof err);
    EXPECT_NE(w, nullptr) << err;
    if (w) pc_wav_set_report(w, rep);
    return w;
  }
};

TEST_F(Wav, ThousandFramesReadBackByWaveAndSox) {
  PcWavWriter* w = open("build/a.wav");
  ASSERT_NE(w, nullptr);
  std::vector<i16> f = ramp(1000);
  EXPECT_EQ(pc_wav_write(w, f.data(), 600), 600u);
  EXPECT_EQ(pc_wav_write(w, f.data() + 1200, 400), 400u);
  EXPECT_EQ(pc_wav_write(w, f.data(), 0), 0u);
  // Valid before the close already: the header follows every block.
  std::string mid = read_all(t.at("build/a.wav"));
  EXPECT_EQ(le32(mid, 40), 4000u);
  EXPECT_EQ(pc_wav_close(w), 0);
  std::string b = read_all(t.at("build/a.wav"));
  ASSERT_EQ(b.size(), 4044u);
  EXPECT_EQ(le32(b, 4), 4036u);
  EXPECT_EQ(le32(b, 40), 4000u);
  std::string samples(reinterpret_cast<const char*>(f.data()), 4000);
  EXPECT_EQ(b.substr(44), samples);  // little-endian host: the same bytes
  u32 crc = 0;
  {
    std::string out;
    run_python("import sys, zlib; print(zlib.crc32(open(sys.argv[1], 'rb').read()[44:]))", {t.at("build/a.wav")},
               &out);
    crc = static_cast<u32>(std::stoul(out));
  }
  EXPECT_EQ(wave_info(t.at("build/a.wav")), "2 2 44100 1000 " + std::to_string(crc) + "\n1000\n");
  EXPECT_EQ(reports(), "");
}

TEST_F(Wav, HeaderCapsItsSize) {
  u8 h[PC_WAV_HEADER_BYTES];
  struct {
    u32 in, data, riff;
  } cases[] = {{0, 0, 36}, {4000, 4000, 4036}, {PC_WAV_LIMIT, PC_WAV_LIMIT, 0xFFFFFFFCu},
               {0xFFFFFFFFu, PC_WAV_LIMIT, 0xFFFFFFFCu}};
  for (auto& c : cases) {
    EXPECT_EQ(pc_wav_header(h, c.in), c.riff);
    std::string s(reinterpret_cast<char*>(h), sizeof h);
    EXPECT_EQ(le32(s, 40), c.data);
    EXPECT_EQ(le32(s, 4), c.riff);
    EXPECT_EQ(s.substr(0, 4) + s.substr(8, 8) + s.substr(36, 4), "RIFFWAVEfmt data");
  }
}

TEST_F(Wav, SizeLimitStopsOnceAndTheGameRunsOn) {
  PcWavWriter* w = open("build/l.wav");
  ASSERT_NE(w, nullptr);
  pc_wav_test_set_limit(w, 10);  // becomes 8
  std::vector<i16> f = ramp(5);
  EXPECT_EQ(pc_wav_write(w, f.data(), 5), 2u);
  EXPECT_EQ(pc_wav_stopped(w), PC_WAV_AT_LIMIT);
  EXPECT_EQ(pc_wav_write(w, f.data(), 5), 0u);
  EXPECT_EQ(pc_wav_data_bytes(w), 8u);
  EXPECT_EQ(pc_wav_messages(w), 1);
  std::string path = pc_wav_path(w);
  EXPECT_EQ(pc_wav_close(w), 0);
  EXPECT_EQ(reports(), "pc_game: --audio-wav: the WAV reached its size limit (8 data bytes: the RIFF sizes are 32 bits): "
                       "it stops here, the game runs on: " + path + "\n");
  EXPECT_EQ(read_all(path).size(), 52u);
}

TEST_F(Wav, LimitNeverBelowWhatIsWritten) {
  PcWavWriter* w = open("build/n.wav");
  ASSERT_NE(w, nullptr);
  std::vector<i16> f = ramp(4);
  pc_wav_write(w, f.data(), 4);
  pc_wav_test_set_limit(w, 4);
  EXPECT_EQ(w->limit, 16u);
  pc_wav_test_set_limit(w, 0xFFFFFFFFu);
  EXPECT_EQ(w->limit, PC_WAV_LIMIT);
  pc_wav_close(w);
}

TEST_F(Wav, FullDiskKeepsWholeBatchesAndCloseFails) {
  PcWavWriter* w = open("build/f.wav");
  ASSERT_NE(w, nullptr);
  pc_wav_test_fail_after(w, 4096);
  std::vector<i16> f = ramp(2048);
  EXPECT_EQ(pc_wav_write(w, f.data(), 2048), 1024u);
  EXPECT_EQ(pc_wav_stopped(w), PC_WAV_FAILED);
  EXPECT_EQ(pc_wav_write(w, f.data(), 10), 0u);
  EXPECT_EQ(pc_wav_any_failed(), 1);
  std::string path = pc_wav_path(w);
  EXPECT_EQ(reports(), "pc_game: --audio-wav: writing the frames failed (" + std::string(std::strerror(ENOSPC)) +
                           ") after 4096 data bytes: the WAV stops here, the game runs on: " + path + "\n");
  std::string b = read_all(path);
  ASSERT_EQ(b.size(), 44u + 4096u);
  EXPECT_EQ(le32(b, 40), 4096u);
  // Closing a failed writer leaves the header as the failure wrote it.
  {
    std::FILE* g = std::fopen(path.c_str(), "r+b");
    std::fseek(g, 40, SEEK_SET);
    std::fputs("XXXX", g);
    std::fclose(g);
  }
  EXPECT_EQ(pc_wav_close(w), -1);
  EXPECT_EQ(read_all(path).substr(40, 4), "XXXX");
}

TEST_F(Wav, OpenRefusals) {
  struct {
    const char* name;
    const char* want;
  } cases[] = {
      {"build/nodir/x.wav", "does not exist: "},
      {"x.wav", "not under the data root's build/ directory"},
      {"build/", "not a file name"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(pc_wav_open(t.root.c_str(), c.name, err, sizeof err), nullptr) << c.name;
    EXPECT_NE(std::strstr(err, c.want), nullptr) << err;
    PcOutName n;
    EXPECT_EQ(pc_wav_resolve(t.root.c_str(), c.name, &n, err, sizeof err), -1) << c.name;
  }
  PcOutName n;
  ASSERT_EQ(pc_wav_resolve(t.root.c_str(), "build/ok.wav", &n, err, sizeof err), 0) << err;
  EXPECT_EQ(std::string(n.path), t.at("build/ok.wav"));
}

// The fix-up of a writer that has been closed must not land in a file that
// later got the same descriptor number.
TEST_F(Wav, SignalFixGoesOnlyToTheArmedWriter) {
  PcWavWriter* a = open("build/a.wav");
  ASSERT_NE(a, nullptr);
  int fd_a = a->fd;
  ASSERT_EQ(pc_wav_arm_signal(a), 0);
  std::vector<i16> f = ramp(1000);
  pc_wav_write(a, f.data(), 1000);
  PcWavWriter* other = open("build/o.wav");
  EXPECT_EQ(pc_wav_arm_signal(other), -1);  // one owner at a time
  pc_wav_close(other);
  ASSERT_EQ(pc_wav_close(a), 0);
  PcWavWriter* b = open("build/b.wav");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->fd, fd_a);  // the number came back: the case that matters
  pc_wav_write(b, f.data(), 10);
  std::string before = read_all(t.at("build/b.wav"));
  pc_wav_signal_finalize();
  EXPECT_EQ(read_all(t.at("build/b.wav")), before);
  pc_wav_close(b);
}

extern "C" void on_sigint(int) {
  pc_runtime_signal_finalize();
  _exit(130);
}

// The header as the signal found it: the signal copy trails the data by at
// most one batch.
TEST_F(Wav, SigintDuringARunLeavesAMatchingHeader) {
  std::string path = t.at("build/s.wav");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char e[256];
    PcWavWriter* w = pc_wav_open(t.root.c_str(), "build/s.wav", e, sizeof e);
    if (!w || pc_wav_arm_signal(w) != 0) _exit(3);
    std::signal(SIGINT, on_sigint);
    // Long blocks: without the fix-up the header would trail by most of one.
    std::vector<i16> f = ramp(200000);
    for (int i = 0; i < 100000; i++) pc_wav_write(w, f.data(), 200000);
    _exit(4);
  }
  for (int i = 0; i < 1000 && (!fs::exists(path) || fs::file_size(path) < 2000000); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 130);
  std::string b = read_all(path);
  u32 data = le32(b, 40);
  EXPECT_EQ(le32(b, 4), data + 36);
  EXPECT_EQ(data % 4, 0u);
  EXPECT_GE(data, 2000000u - 44u - 4096u);
  EXPECT_LE(static_cast<u64>(data), b.size() - 44);
  EXPECT_LE(b.size() - 44 - data, PC_WAV_BATCH_FRAMES * 4u);
  std::string info = wave_info(path);
  std::string frames = std::to_string(data / 4);
  EXPECT_EQ(info.rfind("2 2 44100 " + frames + " ", 0), 0u) << info;
  EXPECT_NE(info.find("\n" + frames + "\n"), std::string::npos) << info;
}

}  // namespace
