// The --trace-sound lines, and sound-RAM snapshots taken at sequencer ticks
// of a clock-driven run.
#include <gtest/gtest.h>

#include "console/kernel/clock.h"
#include "console/sound/reverb.h"
#include "console/sound/seq.h"
#include "console/sound/sound_clock.h"
#include "console/sound/spu.h"
#include "harness/soundtrace.h"
#include "harness/spusnap.h"
#include "temp_root.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

TEST(SoundTrace, CallAndKeyLines) {
  pc_spu_reset();
  pc_clock_reset();
  // The right volume of -2 is printed as its 16 bits, 0xfffe.
  PcSpuVoiceAttr a{PC_SPU_SET_ALL, 0x3FFF, -2, 0x1000, 0x80FF, 0x1FC0, 0x1230, 0x1230};
  ASSERT_EQ(pc_spu_voice_set(2, &a), 0);
  // The last 8-byte unit of the 512 KB sound RAM, on the last of the 24 voices, so both the
  // address and the voice number are tried at their upper ends.
  a.start = 0x7FFF8;
  a.pitch = 0x0800;
  ASSERT_EQ(pc_spu_voice_set(23, &a), 0);
  CaptureStdout();
  on_sound_call(0, 1, -2, 3, 4);
  // The extra bits 24 to 26 stand for no voice and must be dropped: the mask is printed as
  // 0x800004. A key-on also prints one line for each voice in it, lowest first, while the key-off
  // below prints only its mask.
  on_sound_key(1, (1u << 2) | (1u << 23) | 0x7000000u);
  on_sound_key(0, 1u << 2);
  EXPECT_EQ(GetCapturedStdout(),
                "pc_game: snd call vblank=0 tick=0 in=0 SsInit 1 -2 3 4\n"
                "pc_game: snd key vblank=0 tick=0 in=0 on mask=0x800004\n"
                "pc_game: snd voice vblank=0 tick=0 v=2 start=0x01230 pitch=0x1000 adsr1=0x80ff adsr2=0x1fc0 "
                "vl=0x3fff vr=0xfffe\n"
                "pc_game: snd voice vblank=0 tick=0 v=23 start=0x7fff8 pitch=0x0800 adsr1=0x80ff adsr2=0x1fc0 "
                "vl=0x3fff vr=0xfffe\n"
                "pc_game: snd key vblank=0 tick=0 in=0 off mask=0x000004\n");
}

// Two loops of one sequence: each rewind names the tick of the loop end
// before it; other sequences and accesses out of range print nothing.
TEST(SoundTrace, RewindLines) {
  pc_snd_seq_reset();
  pc_sound_trace_reset();
  // Events are followed only for sequences that exist, so access 1 is opened with two of them and
  // the test uses the second.
  accesses[1].open = 1;
  accesses[1].sequences = 2;
  PcSndSequence& s = accesses[1].seq[1];
  CaptureStdout();
  on_sound_event(1, 1, 40, 0x90, 60, 100);
  // A loop end is controller 99 with value 30, on any channel: this one is on channel 3, the later
  // ones on channel 0. It prints nothing yet, as the rewind shows only when the loop count goes
  // up.
  on_sound_event(1, 1, 96, 0xB3, 99, 30);  // loop end
  s.loops = 1;
  // The first event after the count rose prints the line, with tick 96 from the loop end and not
  // its own 97.
  on_sound_event(1, 1, 97, 0x90, 60, 100);
  on_sound_event(1, 1, 150, 0xB0, 99, 20);  // loop start: not an end
  on_sound_event(1, 1, 190, 0xB0, 99, 30);
  // The loop count is still 1, so the end seen at tick 190 is held back until the event at 192.
  on_sound_event(1, 1, 191, 0x80, 60, 0);
  s.loops = 2;
  on_sound_event(1, 1, 192, 0x90, 60, 100);
  // The count has not moved since the event before, so the second rewind is not printed again.
  on_sound_event(1, 1, 193, 0x90, 60, 100);
  // 32 is out of range, first as the access and then as the sequence. Neither may index the
  // tables.
  on_sound_event(32, 1, 194, 0xB0, 99, 30);
  on_sound_event(1, 32, 194, 0xB0, 99, 30);
  EXPECT_EQ(GetCapturedStdout(),
            "pc_game: snd rewind vblank=0 tick=96 acc=1 seq=1 n=1\n"
            "pc_game: snd rewind vblank=0 tick=190 acc=1 seq=1 n=2\n");
  // The accesses are global, so the one opened above would otherwise stay open for later tests.
  pc_snd_seq_reset();
}

class Snaps : public ::testing::Test {
 protected:
  TempRoot t;
  char err[600] = "";
  // Does nothing: the tests need a sink that has a tick callback, not one that acts on it.
  static void tick(void*) {}
  void SetUp() override {
    pc_spu_snap_reset();
    pc_spu_reset();
    pc_spu_reverb_reset();
    pc_clock_reset();
    fs::create_directory(t.at("build/snaps"));
  }
  void TearDown() override {
    pc_spu_snap_reset();
    pc_sound_set_sink(nullptr);
  }
  void sink(bool with_tick) {
    PcSoundSink s{nullptr, nullptr, nullptr, with_tick ? tick : nullptr};
    pc_sound_set_sink(&s);
  }
  std::vector<std::string> files() {
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(t.at("build/snaps"))) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(Snaps, ListsAndTheirRefusals) {
  // The lists are parsed one after another with no reset between them. The two accepted ones leave
  // 4 vblanks, and each refused one must add nothing.
  struct {
    const char* list;
    const char* want;  // null: accepted
  } cases[] = {
      {"100,200-202", nullptr},
      {"", nullptr},
      {"5-3", "--spu-snaps: bad range in '5-3'"},
      {"5-", "--spu-snaps: bad range in '5-'"},
      {"1,,2", "--spu-snaps: '1,,2' is not a list of vblanks (A,B-C)"},
      {"1;2", "--spu-snaps: '1;2' is not a list of vblanks (A,B-C)"},
      {"1,", "--spu-snaps: '1,' is not a list of vblanks (A,B-C)"},
      {"-1", "--spu-snaps: '-1' is not a list of vblanks (A,B-C)"},
      {"4294967295", "--spu-snaps: '4294967295' is not a list of vblanks (A,B-C)"},
      {"1-513", "--spu-snaps: more than 512 vblanks"},
      {"0-4294967294", "--spu-snaps: more than 512 vblanks"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(pc_spu_snap_parse(c.list, err, sizeof err), c.want ? -1 : 0) << c.list;
    if (c.want) {
      EXPECT_STREQ(err, c.want);
    }
  }
  ASSERT_EQ(pc_spu_snap_dir(t.root.c_str(), "build/snaps", err, sizeof err), 0) << err;
  PcOutName list[8];
  // Five names: snaps.txt and one for each of 100, 200, 201 and 202. A vblank left behind by a
  // refused list would raise the count.
  EXPECT_EQ(pc_spu_snap_names(list, 0, 8, err, sizeof err), 5) << err;
  EXPECT_EQ(std::string(list[0].path), t.at("build/snaps/snaps.txt"));
  EXPECT_EQ(std::string(list[4].path), t.at("build/snaps/spuram-202.bin"));

  pc_spu_snap_reset();
  // The limit holds for all lists together: 300 and 300 are each within 512, but their sum is not.
  std::string three_hundred = "1-300";
  EXPECT_EQ(pc_spu_snap_parse(three_hundred.c_str(), err, sizeof err), 0);
  EXPECT_EQ(pc_spu_snap_parse("1000-1299", err, sizeof err), -1);
  EXPECT_STREQ(err, "--spu-snaps: more than 512 vblanks");
}

TEST_F(Snaps, NamesJoinTheRunsOutputs) {
  ASSERT_EQ(pc_spu_snap_parse("7,7,8", err, sizeof err), 0);
  ASSERT_EQ(pc_spu_snap_dir(t.root.c_str(), "build/snaps", err, sizeof err), 0) << err;
  PcOutName list[8] = {};
  std::snprintf(list[0].path, sizeof list[0].path, "%s", t.at("build/run.wav").c_str());
  std::snprintf(list[0].real, sizeof list[0].real, "%s", t.at("build/run.wav").c_str());
  EXPECT_EQ(pc_spu_snap_names(list, 1, 8, err, sizeof err), 4) << err;  // one name for the vblank listed twice
  // The same path as the snapshot of vblank 8, so one output would overwrite the other. The names
  // are checked before anything is written.
  std::snprintf(list[0].path, sizeof list[0].path, "%s", t.at("build/snaps/spuram-8.bin").c_str());
  EXPECT_EQ(pc_spu_snap_names(list, 1, 8, err, sizeof err), -1);
  EXPECT_EQ(std::string(err), t.at("build/snaps/spuram-8.bin") +
                                  " is also another output of the run (a RAM-hash result, the WAV or a memory card's "
                                  "file)");
  EXPECT_EQ(pc_spu_snap_names(list, 1, 3, err, sizeof err), -1);  // no room
  EXPECT_EQ(pc_spu_snap_dir(t.root.c_str(), "elsewhere", err, sizeof err), -1);
}

TEST_F(Snaps, WrittenAtTicksOfTheListedVblanks) {
  for (u32 i = 0; i < PC_SPU_RAM_SIZE; i += 2) pc_spu_ram_set16(i, static_cast<u16>(i * 7 + 1));
  // The register holds the work area's start in units of 8 bytes: 0x7E000 / 8 = 0xFC00, which
  // comes back as mbase in snaps.txt.
  pc_spu_reverb_reg_write(0x1A2, 0x7E000 / 8);
  pc_spu_reverb_reg_write(0x184, 0x1234);
  pc_spu_reverb_reg_write(0x186, 0xFEDC);
  // Each voice is one bit in eon: bits 3 and 20 give 0x100008.
  pc_spu_reverb_voice(3, 1);
  pc_spu_reverb_voice(20, 1);
  ASSERT_EQ(pc_spu_snap_parse("3,3,5", err, sizeof err), 0);
  ASSERT_EQ(pc_spu_snap_parse("9", err, sizeof err), 0);  // never reached
  ASSERT_EQ(pc_spu_snap_dir(t.root.c_str(), "build/snaps", err, sizeof err), 0) << err;
  // Left from an earlier run. The install must empty it, or the new lines would follow old ones.
  write_all(t.at("build/snaps/snaps.txt"), "old\n");
  sink(true);
  ASSERT_EQ(pc_spu_snap_install(err, sizeof err), 0) << err;
  EXPECT_EQ(read_all(t.at("build/snaps/snaps.txt")), "");
  // Seven vblanks pass 3 and 5 but not 9. Vblank 3 was listed twice and still gives one file and
  // one line.
  pc_clock_advance(PC_TICKS_PER_VBLANK * 7);
  EXPECT_EQ(files(), (std::vector<std::string>{"snaps.txt", "spuram-3.bin", "spuram-5.bin"}));
  // A snapshot holds the reverb work area only, from its base to the end of sound RAM: 0x80000 -
  // 0x7E000 = 8192 bytes.
  std::string want(reinterpret_cast<const char*>(spu_ram) + 0x7E000, 8192);
  EXPECT_EQ(read_all(t.at("build/snaps/spuram-3.bin")).size(), 8192u);
  EXPECT_EQ(read_all(t.at("build/snaps/spuram-3.bin")), want);
  std::string lines = read_all(t.at("build/snaps/snaps.txt"));
  EXPECT_EQ(lines.rfind("snap 3 base=0x7e000 cur=0x", 0), 0u) << lines;
  EXPECT_NE(lines.find(" vlout=0x1234 vrout=0xfedc eon=0x100008 spucnt=0x"), std::string::npos) << lines;
  EXPECT_NE(lines.find(" mbase=0xfc00\nsnap 5 base=0x7e000 "), std::string::npos) << lines;
  EXPECT_EQ(pc_spu_snap_written(), 2);
  CaptureStderr();
  report_spu_snaps();
  EXPECT_EQ(GetCapturedStderr(), "pc_game: --spu-snaps: 2 written\n");
}

TEST_F(Snaps, NoTickNoSnapshot) {
  ASSERT_EQ(pc_spu_snap_parse("2", err, sizeof err), 0);
  ASSERT_EQ(pc_spu_snap_dir(t.root.c_str(), "build/snaps", err, sizeof err), 0) << err;
  sink(false);
  ASSERT_EQ(pc_spu_snap_install(err, sizeof err), 0) << err;
  // Vblank 2 goes by, but snapshots are taken at sequencer ticks and this sink has none. The
  // result is a count of 0 and not an error, and snaps.txt is there because the install makes it.
  pc_clock_advance(PC_TICKS_PER_VBLANK * 4);
  CaptureStderr();
  report_spu_snaps();
  EXPECT_EQ(GetCapturedStderr(), "pc_game: --spu-snaps: 0 written\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"snaps.txt"}));
}

// The failure stops the later snapshots, and the run that ends normally
// afterwards (std::exit(0), as every end of a run does) ends with 1.
TEST_F(Snaps, AWriteFailureStopsTheRestAndFailsTheRun) {
  ASSERT_EQ(pc_spu_snap_parse("2,4", err, sizeof err), 0);
  ASSERT_EQ(pc_spu_snap_dir(t.root.c_str(), "build/snaps", err, sizeof err), 0) << err;
  // A directory under the snapshot's own name makes the write fail when its vblank comes, while
  // the install below still succeeds.
  fs::create_directory(t.at("build/snaps/spuram-2.bin"));
  sink(true);
  ASSERT_EQ(pc_spu_snap_install(err, sizeof err), 0) << err;
  EXPECT_EXIT(
      {
        pc_clock_advance(PC_TICKS_PER_VBLANK * 5);
        report_spu_snaps();
        std::fprintf(stderr, "failed=%d\n", pc_spu_snap_failed());
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^pc_game: --spu-snaps: spuram-2.bin: cannot write \\(.*\\s+"
      "pc_game: --spu-snaps: 0 written, stopped by a write error\\s+failed=1\\s*$");
  // The child worked in the same directory, so its files can be checked from here: nothing was
  // written for vblank 4 after the failure at 2.
  EXPECT_FALSE(fs::exists(t.at("build/snaps/spuram-4.bin")));

  pc_spu_snap_reset();
  EXPECT_EQ(pc_spu_snap_install(err, sizeof err), 0);  // nothing wanted: nothing to do
  ASSERT_EQ(pc_spu_snap_parse("2", err, sizeof err), 0);
  // The reset dropped the directory along with the list, so a new list alone is not enough to
  // install.
  EXPECT_EQ(pc_spu_snap_install(err, sizeof err), -1);
  EXPECT_STREQ(err, "--spu-snaps needs its directory");
}

}  // namespace
