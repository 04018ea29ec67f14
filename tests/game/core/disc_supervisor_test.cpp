// The drive supervisor on written discs: file reads with their checks,
// restarts and their bound, seeks, control requests, XA streams, the
// checkpoint at the end of each request and the timing of two runs.
#include <gtest/gtest.h>

#include <cstring>

#include "console/cd/cd_lib.h"
#include "console/sound/xa.h"
#include "tests/game/core/disc_game.h"

namespace {

using namespace disc_game;

class DiscSupervisor : public DiscGame {};

TEST_F(DiscSupervisor, FileReadsPlaceTheWholeFileAndEndInOneCheckpoint) {
  const std::vector<u8> a = pattern(5000, 1), b = pattern(2048, 2), c = pattern(100, 3);
  make_disc({"--file", file_arg("A", a), "--file", file_arg("B", b), "--file", file_arg("C", c)});
  list(3, "A", first_word(a));
  list(4, "B", first_word(b));
  list(5, "C", 0xBAD);  // shorter than a sector: its check word is not tested
  Cd_loader_init();
  kit_bytes(0x80120000 + 5000, "\x5A\x5A\x5A\x5A", 4);
  Cd_enqueue_1(3, 0x80120000);
  Cd_enqueue_1(4, 0x80130000);
  Cd_enqueue_1(5, 0x80140001);
  ASSERT_LE(run_until_idle(), 2000u);
  EXPECT_EQ(ram_bytes(0x80120000, 5000), a);
  EXPECT_EQ(ram_bytes(0x80120000 + 5000, 4), std::vector<u8>(4, 0x5A));  // nothing past the file
  EXPECT_EQ(ram_bytes(0x80130000, 2048), b);
  EXPECT_EQ(ram_bytes(0x80140001, 100), c);
  ASSERT_EQ(g_checkpoints.size(), 3u);
  EXPECT_LT(g_checkpoints[0].frame, g_checkpoints[1].frame);
  EXPECT_EQ(ps1_r8(kCdReadStatus), 0);
  EXPECT_EQ(ps1_r8(kCdIdle), 1);
}

// The frames a read takes: the first after start-up waits two more, for the speed change.
TEST_F(DiscSupervisor, TheFirstReadWaitsForTheSpeedChangeAndTwoRunsFinishOnTheSameTicks) {
  const std::vector<u8> a = pattern(3 * 2048, 4);
  std::vector<std::vector<Checkpoint>> runs;
  u64 start[2] = {};
  for (int run = 0; run < 2; ++run) {
    std::memset(ps1ram, 0, sizeof ps1ram);
    install_tables();
    pc_clock_reset();
    ResetCallback();
    g_checkpoints.clear();
    g_frame = 0;
    make_disc({"--file", file_arg("A", a)}, "run" + std::to_string(run));
    list(1, "A", first_word(a));
    start[run] = pc_cd_now();
    Cd_loader_init();
    Cd_enqueue_1(1, 0x80120000);
    const u32 first = run_until_idle();
    Cd_enqueue_1(1, 0x80124000);
    const u32 second = run_until_idle();
    EXPECT_EQ(first, second + 2) << run;
    runs.push_back(g_checkpoints);
  }
  ASSERT_EQ(runs[0].size(), 2u);
  ASSERT_EQ(runs[1].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(runs[0][i].tick - start[0], runs[1][i].tick - start[1]);
    EXPECT_EQ(runs[0][i].frame, runs[1][i].frame);
    EXPECT_EQ(runs[0][i].ram, runs[1][i].ram);
  }
}

// A wrong sector or check word restarts the read from its first sector, and a
// read that always fails ends in a fatal error naming it.
struct Damage {
  const char* name;
  bool bad_header;  // the second sector's header names another position
  bool bad_check;
  const char* message;
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
const Damage kDamage[] = {
    {"check word", false, true, "error bits 0x20 at the last try\\): the file read request .* words 1 0x80120000"},
    {"sector header", true, false, "error bits 0x40 at the last try\\): the file read request"},
};

class DiscDamage : public DiscGame, public ::testing::WithParamInterface<Damage> {};

TEST_P(DiscDamage, RestartsAreBoundedAndNamed) {
  const Damage& d = GetParam();
  const std::vector<u8> a = pattern(4 * 2048, 5);
  make_disc({"--file", file_arg("A", a)});
  if (d.bad_header) {
    // The image's second sector of the file says it lies 3 sectors later.
    const auto bin = dir / "disc.bin";
    std::vector<unsigned char> bytes = qor_test::read_file(bin);
    u8 m, s, f;
    pc_cd_lba_to_msf(files.at("A").lba + 4, &m, &s, &f);
    const std::size_t at = static_cast<std::size_t>(files.at("A").lba + 1) * CD_SECTOR_SIZE + 12;
    bytes[at] = pc_cd_to_bcd(m);
    bytes[at + 1] = pc_cd_to_bcd(s);
    bytes[at + 2] = pc_cd_to_bcd(f);
    qor_test::write_file(bin, bytes);
    attach(cue);
  }
  list(1, "A", d.bad_check ? first_word(a) ^ 1 : first_word(a));
  Cd_loader_init();
  Cd_enqueue_1(1, 0x80120000);
  // A failure restarts the read from its first step: the request stays at the head.
  u32 restarts = 0, last_step = 0;
  for (int i = 0; i < 40; ++i) {
    frame();
    if (ps1_r32(kCdStep) < last_step) ++restarts;
    last_step = ps1_r32(kCdStep);
  }
  EXPECT_GE(restarts, 2u);
  EXPECT_EQ(Cd_is_busy(), 1);
  EXPECT_TRUE(g_checkpoints.empty());
  EXPECT_DEATH(run_until_idle(), d.message);
}
INSTANTIATE_TEST_SUITE_P(Reads, DiscDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.bad_header ? "Header" : "CheckWord"); });

i32 drive_lba() {
  u8 r[8] = {};
  CdControlB(CdlGetlocP, nullptr, r);
  CdPosition p{r[5], r[6], r[7], 0};
  return CdPosToInt(&p);
}

TEST_F(DiscSupervisor, SeeksNearAndFarFinishAndOnlyTheNewestWaitingSeekStays) {
  make_disc({"--sectors", "1200"});
  Cd_loader_init();
  Cd_enqueue_7(1000);  // far: completes on a later frame
  ASSERT_LE(run_until_idle(20), 20u);
  EXPECT_EQ(drive_lba(), 1000);
  Cd_enqueue_7(1010);  // near: completes inside the SeekP call
  ASSERT_LE(run_until_idle(5), 5u);
  EXPECT_EQ(drive_lba(), 1010);
  Cd_enqueue_7(100);
  Cd_enqueue_7(200);
  Cd_enqueue_7(300);  // replaces 200; 100 is the head
  ASSERT_LE(run_until_idle(40), 40u);
  EXPECT_EQ(drive_lba(), 300);
  EXPECT_EQ(g_checkpoints.size(), 4u);
}

// XA streams: the stream tables name the file and the sectors; the XA sink
// hears the stream until its end sector, then the drive pauses or repeats.
struct XaRecord {
  u32 decoded = 0;
};
void on_xa(const i16*, u32, u32, u32, void* user) { ++static_cast<XaRecord*>(user)->decoded; }

class DiscStream : public DiscGame {
 protected:
  void SetUp() override {
    DiscGame::SetUp();
    make_disc({"--xa", file_arg("MUSIC", pattern(60 * 2304, 6), ",channel=1"), "--sectors", "400"});
    kit_words(DiscFileTable::kAddr + 12 * 30, {static_cast<u32>(files.at("MUSIC").lba), files.at("MUSIC").size, 0});
    kit_words(kXaGroupFileTable + 4, {0x80090000});
    kit_words(kXaGroupEntryTable + 4, {0x80090100});
    kit_words(0x80090000, {30});
    kit_words(0x80090100, {0x80090200});
    kit_words(0x80090200, {0x01000002, 20, 0x00000002, 20});  // pair 0: channel 1; pair 1: channel 0
    pc_xa_sink_init(&sink_, on_xa, nullptr, &heard_);
    pc_xa_sink_install(&sink_);
    Cd_loader_init();
  }
  void TearDown() override {
    pc_xa_sink_remove();
    DiscGame::TearDown();
  }
  SoundMixWork& mix() { return ps1_rec<SoundMixWork>(kSoundMixWorkAddr); }
  PcXaSink sink_{};
  XaRecord heard_;
};

TEST_F(DiscStream, AStreamPlaysToItsEndSectorThenThePauseRampsTheMixDown) {
  mix().cd_control = kSoundCdHeld;
  Cd_enqueue_4_id(0x10000000);  // group 1, file 0, pair 0
  ASSERT_LE(run_until_idle(20), 20u);
  EXPECT_NE(Cd_is_reading(), 0);
  EXPECT_EQ(ps1_r8(kCdLastOp), 0);
  EXPECT_EQ(mix().cd_control & kSoundCdHeld, 0);  // ramped up to 126, then left to the mixer
  EXPECT_EQ(mix().cd_mix[0], 126);
  EXPECT_EQ(mix().cd_level, 127);
  ASSERT_EQ(g_checkpoints.size(), 1u);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(ps1_r8(kCdDriveState), 0);  // paused at the end sector
  EXPECT_EQ(Cd_is_reading(), 0);
  EXPECT_EQ(mix().cd_mix[0], 1);
  EXPECT_NE(mix().cd_control & kSoundCdHeld, 0);
  // Sectors 2..19 of the file, and at most the few read before the pass saw the end.
  EXPECT_GE(heard_.decoded, 18u);
  EXPECT_LE(heard_.decoded, 24u);
  const u32 heard = heard_.decoded;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(heard_.decoded, heard);
}

TEST_F(DiscStream, WithTheSeekBitShownTheStreamStartsOnceAPollSeesItReading) {
  const int shown = pc_cd_set_seek_bit(1);
  Cd_enqueue_4_id(0x10000000);
  const u32 frames = run_until_idle(20);
  pc_cd_set_seek_bit(shown);
  ASSERT_LE(frames, 20u);
  EXPECT_NE(Cd_is_reading(), 0);
  EXPECT_EQ(g_checkpoints.size(), 1u);
}

// QUIRK kept: after a pause without reseek a stream request does not command
// the drive, so it never reports reading: the start times out, is retried,
// and the retries end in the fatal error.
TEST_F(DiscStream, AStreamThatNeverReportsReadingTimesOut) {
  Cd_enqueue_2(0, 2, 0);
  ASSERT_LE(run_until_idle(3), 2u);
  EXPECT_EQ(ps1_r8(kCdLastOp), 2);
  Cd_enqueue_4_id(0x10000000);
  u32 frames = 0, last_step = 0;
  while (frames < 200) {
    frame();
    ++frames;
    if (ps1_r32(kCdStep) < last_step) break;  // the supervisor restarted it
    last_step = ps1_r32(kCdStep);
  }
  EXPECT_GE(frames, 150u);
  EXPECT_LT(frames, 200u);
  EXPECT_DEATH(run_until_idle(4000), "error bits 0x10 at the last try\\): the XA stream request");
}

TEST_F(DiscStream, ARepeatingStreamIsQueuedAgainAtItsEnd) {
  Cd_enqueue_4_id(0x50000000);  // repeat, group 1, file 0, pair 0
  ASSERT_LE(run_until_idle(20), 20u);
  u32 requeued = 0;
  for (int i = 0; i < 60; ++i) {
    frame();
    if (Cd_is_busy()) ++requeued;
  }
  EXPECT_GT(requeued, 0u);
  EXPECT_GE(g_checkpoints.size(), 3u);
  EXPECT_GE(heard_.decoded, 2 * 18u);
  EXPECT_NE(Cd_is_reading(), 0);
}

TEST_F(DiscStream, AnotherChannelIsFilteredOut) {
  PcCdStats before{};
  pc_cd_get_stats(&before);
  Cd_enqueue_4_id(0x10000001);  // pair 1: channel 0, the file holds channel 1
  ASSERT_LE(run_until_idle(20), 20u);
  for (int i = 0; i < 5; ++i) frame();
  PcCdStats after{};
  pc_cd_get_stats(&after);
  EXPECT_EQ(heard_.decoded, 0u);
  EXPECT_GT(after.xa_filtered, before.xa_filtered);
}

TEST_F(DiscStream, ControlRequestsStopTheStreamAndToggleTheSavedLevel) {
  Cd_enqueue_4_id(0x10000000);
  ASSERT_LE(run_until_idle(20), 20u);
  mix().cd_setting = 99;
  Cd_enqueue_2(0, 3, 0);
  ASSERT_EQ(run_until_idle(3), 1u);
  EXPECT_EQ(mix().cd_setting, 0);
  EXPECT_EQ(ps1_r8(kCdLevelSaved), 1);
  Cd_enqueue_2(0, 1, 0);
  ASSERT_LE(run_until_idle(3), 2u);
  EXPECT_EQ(ps1_r8(kCdLastOp), 1);
  EXPECT_EQ(ps1_r8(kCdDriveState), 1);
  EXPECT_EQ(Cd_is_reading(), 0);
  Cd_enqueue_2(0, 3, 0);
  ASSERT_EQ(run_until_idle(3), 1u);
  EXPECT_EQ(mix().cd_setting, 99);
  EXPECT_EQ(ps1_r8(kCdLevelSaved), 0);
  // Sub-operation 0 does nothing and stays at the head.
  Cd_enqueue_2(0, 0, 0);
  EXPECT_EQ(run_until_idle(5), 6u);
  EXPECT_EQ(g_checkpoints.size(), 4u);
}

}  // namespace
