// The CD drive model through the SDK calls: schedule, seeks, reads, routing,
// callbacks and their limits.
#include "console/cd/cd_lib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "console/kernel/clock.h"
#include "console/memory/memory.h"
#include "tools/disc_fixture.h"

namespace {

// Runs the CD model through its SDK calls against a generated image of 4,600 sectors and checks
// what arrives, in which order and at which tick. Sector contents follow from the LBA, so a test
// can rebuild the sector it expects. Callbacks append to a global event list, and the drive's time
// moves when a test advances it or a call waits, which makes tick differences exact. The fixture
// attaches a new image and initialises the drive before each test; a test that attaches another
// image must call CdInit again before it issues commands.
constexpr u32 kSectors = 4600;
// The sector with this LBA gets a header that claims a position 5 sectors later; -1 matches no
// sector. It is read while the image is being written, so it must be set before make_image.
i32 g_bad_header_lba = -1;

// Mode 2 Form 1 data sectors, with XA audio sectors (file 1, channel = LBA
// & 1) at 100..109.
void fill(i32 lba, u8* out) {
  std::memset(out, 0, CD_SECTOR_SIZE);
  // With the zeros around them these ten bytes form the sync pattern 00, FF ten times, 00.
  std::memset(out + 1, 0xFF, 10);
  u8 m, s, f;
  pc_cd_lba_to_msf(lba == g_bad_header_lba ? lba + 5 : lba, &m, &s, &f);
  out[12] = pc_cd_to_bcd(m);
  out[13] = pc_cd_to_bcd(s);
  out[14] = pc_cd_to_bcd(f);
  out[15] = 2;
  const bool xa = lba >= 100 && lba < 110;
  // File, channel, submode and coding byte. The format stores this subheader twice, hence the two
  // copies below.
  const u8 sub[4] = {u8(xa ? 1 : 0), u8(xa ? (lba & 1) : 0), u8(xa ? 0x64 : 0x08), u8(xa ? 0x01 : 0)};
  std::memcpy(out + 16, sub, 4);
  std::memcpy(out + 20, sub, 4);
  // Neighbouring sectors differ by 7 in every data byte, so a read that is off by one sector
  // cannot pass a comparison.
  for (int i = 0; i < 2048; ++i) out[24 + i] = static_cast<u8>(lba * 7 + i);
}

// Writes the sectors of fill as a BIN with its cue sheet and opens it.
PcCdImage* make_image(const qor_test::TempDir& dir, const std::string& name) {
  std::vector<unsigned char> bin(std::size_t{kSectors} * CD_SECTOR_SIZE);
  for (u32 lba = 0; lba < kSectors; ++lba) fill(static_cast<i32>(lba), bin.data() + std::size_t{lba} * CD_SECTOR_SIZE);
  qor_test::write_file(dir / (name + ".bin"), bin);
  qor_test::write_text(dir / (name + ".cue"),
                       "FILE \"" + name + ".bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
  char err[256] = "";
  PcCdImage* image = pc_cd_image_open((dir / (name + ".cue")).string().c_str(), err, sizeof err);
  EXPECT_NE(image, nullptr) << err;
  return image;
}

struct Event {
  std::string what;
  u64 tick;
  i32 lba;
};
// Global because the drive's callbacks are plain functions without a context argument.
std::vector<Event> g_events;

// Reads the position out of the sector in the data buffer: the first word holds minute, second,
// frame and mode. This works only while the buffer's view begins at the sector header, as in the
// 2,340-byte mode. It also uses up 12 bytes of the buffer.
i32 header_lba() {
  u32 words[3];
  CdGetSector(words, 3);
  CdPosition p;
  std::memcpy(&p, words, 4);
  return CdPosToInt(&p);
}

void on_ready(u8 status, u8*) {
  g_events.push_back({status == CdlDataReady ? "ready" : "other", pc_cd_now(), header_lba()});
}
// Records the status and the first response byte as text, so a test can check either with a string
// comparison.
void on_sync(u8 status, u8* bytes) {
  g_events.push_back({"sync " + std::to_string(status) + " " + std::to_string(bytes[0]), pc_cd_now(), 0});
}

class CdDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    g_bad_header_lba = -1;
    pc_clock_release();  // the drive alone keeps time unless a test hooks the clock
    image_ = make_image(dir_, "disc");
    ASSERT_NE(image_, nullptr);
    pc_cd_attach_image(image_);
    // The seek bit setting and the XA sink outlive a test, and a sink's context may point to a
    // local of the test that set it, so both are put back here.
    pc_cd_set_seek_bit(1);
    pc_cd_set_xa_sink(nullptr, nullptr);
    CdInit();
  }
  // The callbacks are removed and the image is detached before dir_ is destroyed along with the
  // fixture.
  void TearDown() override {
    CdReadyCallback(nullptr);
    CdSyncCallback(nullptr);
    pc_cd_attach_image(nullptr);
  }
  qor_test::TempDir dir_;
  PcCdImage* image_ = nullptr;
  // CdIntToPos adds the 150-sector lead and writes BCD, so LBA 300 becomes 00:06:00. The command
  // takes three bytes starting at minute: minute, second, sector.
  static void setloc(i32 lba) {
    CdPosition p{};
    CdIntToPos(lba, &p);
    CdControlB(CdlSetloc, &p.minute, nullptr);
  }
  static void mode(u8 m) { CdControlB(CdlSetmode, &m, nullptr); }
  // Lets the drive run until n sectors have come to the ready callback.
  static void until_ready(size_t n) {
    // Advancing tick by tick stops right at the wanted event. The guard turns a drive that
    // delivers nothing into a failure instead of an endless loop. Every entry in g_events counts,
    // so sync events have to be off or cleared first.
    for (int guard = 0; guard < 200000 && g_events.size() < n; ++guard) pc_cd_advance(1);
    ASSERT_GE(g_events.size(), n);
  }
};

TEST_F(CdDrive, InitTakesItsTimeAndSetsTheMix) {
  // Attaching, even the same image, puts the drive back to not initialised, which the next two
  // checks need.
  pc_cd_attach_image(image_);
  EXPECT_DEATH(CdControl(CdlGetstat, nullptr, nullptr), "ps1: CdControl: the drive is not initialised \\(CdInit first\\)");
  EXPECT_DEATH(CdSync(1, nullptr), "ps1: CdSync: the drive is not initialised");
  // Values that differ from the default mix, so a reset that rewrites it can be told from one that
  // does not.
  const u8 quiet[4] = {1, 2, 3, 4};
  CdMix(quiet);
  const u64 t0 = pc_cd_now();
  EXPECT_EQ(CdReset(0), 1);
  EXPECT_EQ(pc_cd_now(), t0 + 1 + 1 + 1090 + 1);
  u8 mix[4];
  pc_cd_get_mix(mix);
  EXPECT_EQ(std::memcmp(mix, quiet, 4), 0) << "CdReset(0) leaves the mix";
  CdInit();
  pc_cd_get_mix(mix);
  const u8 unity[4] = {0x80, 0, 0x80, 0};
  EXPECT_EQ(std::memcmp(mix, unity, 4), 0);
  u8 res[8] = {};
  EXPECT_EQ(CdSync(1, res), PC_CD_SYNC_COMPLETE);
  EXPECT_EQ(res[0], PC_CD_STAT_MOTOR);
  // The block of a death test runs in a separate process, so detaching the image there does not
  // affect the rest of this test.
  EXPECT_DEATH(
      {
        pc_cd_attach_image(nullptr);
        CdInit();
      },
      "ps1: CdInit: no disc image is open \\(the host calls pc_cd_open_image first\\)");
  EXPECT_DEATH(
      {
        pc_cd_attach_image(nullptr);
        CdReset(0);
      },
      "ps1: CdReset: no disc image is open");
}

TEST_F(CdDrive, AttachingAnImageReturnsTheDriveToNotInitialised) {
  pc_cd_attach_image(image_);
  EXPECT_EQ(pc_cd_image(), image_);
  EXPECT_DEATH(CdControl(CdlGetstat, nullptr, nullptr), "not initialised");
  CdInit();
  char err[256] = "";
  ASSERT_EQ(pc_cd_open_image((dir_ / "disc.cue").string().c_str(), err, sizeof err), 0) << err;
  EXPECT_NE(pc_cd_image(), image_);
#ifndef _WIN32
  // An image holds its file open: the old one's is released for the new one.
  auto open_files = [] {
    // The count includes the descriptor of the directory listing itself; it is in both counts, so
    // the comparison still holds.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
  };
  const auto held = open_files();
  ASSERT_EQ(pc_cd_open_image((dir_ / "disc.cue").string().c_str(), err, sizeof err), 0) << err;
  EXPECT_EQ(open_files(), held) << "the old image was closed for the new one";
#endif
  EXPECT_DEATH(CdControl(CdlGetstat, nullptr, nullptr), "not initialised");
  EXPECT_EQ(pc_cd_open_image((dir_ / "none.cue").string().c_str(), err, sizeof err), -1);
  EXPECT_NE(std::string(err).find("none.cue"), std::string::npos) << err;
  // The fixture's first image was closed by the opens above, so the member takes the pointer that
  // is attached now.
  image_ = pc_cd_image();
}

TEST_F(CdDrive, InvalidSetlocGivesAnErrorAndKeepsTheTarget) {
  setloc(300);
  // 0x60 is valid BCD but seconds end at 59.
  const u8 bad[3] = {0x00, 0x60, 0x00};
  u8 res[8] = {};
  CdControl(CdlSetloc, bad, res);
  EXPECT_EQ(res[0], PC_CD_STAT_MOTOR | PC_CD_STAT_ERROR);
  EXPECT_EQ(res[1], 0x10);
  EXPECT_EQ(CdSync(1, nullptr), PC_CD_SYNC_ERROR);
  CdReadyCallback(on_ready);
  // A read without a new position shows which target survived: 300, from before the refused
  // command.
  CdControl(CdlReadN, nullptr, nullptr);
  until_ready(1);
  EXPECT_EQ(g_events[0].lba, 300);
  struct Case {
    u8 pos[3];
  };
  // A low digit that is not decimal, frame 75 where 74 is the last, and a bad digit in the
  // seconds.
  for (const Case& c : {Case{{0x0A, 0x00, 0x00}}, Case{{0x00, 0x02, 0x75}}, Case{{0x00, 0x5A, 0x00}}}) {
    CdControl(CdlSetloc, c.pos, res);
    EXPECT_EQ(CdSync(0, nullptr), PC_CD_SYNC_ERROR) << int(c.pos[0]) << " " << int(c.pos[1]);
  }
}

TEST_F(CdDrive, SeekTimesAndTheLongGapAfterASeek) {
  CdSyncCallback(on_sync);
  setloc(1000);
  CdControl(CdlSeekP, nullptr, nullptr);
  CdSync(0, nullptr);
  struct Case {
    i32 target;
    u32 ticks;
  };
  // Each case starts where the one before ended. From 1000 to 1016 is 16 sectors and costs
  // nothing; 1016 to 1033 and back is 17 sectors and costs 480 ticks in either direction.
  for (const Case& c : {Case{1016, 0}, Case{1033, 480}, Case{1016, 480}}) {
    setloc(c.target);
    u8 res[8] = {};
    CdControl(CdlSeekP, nullptr, res);
    EXPECT_EQ(res[0], PC_CD_STAT_MOTOR | PC_CD_STAT_SEEK) << "the first response shows the seek";
    const u64 t = pc_cd_now();
    EXPECT_EQ(CdSync(0, res), PC_CD_SYNC_COMPLETE);
    EXPECT_EQ(pc_cd_now() - t, c.ticks) << c.target;
    EXPECT_EQ(res[0], PC_CD_STAT_MOTOR) << "the seek bit clears at completion";
  }
  // From here the list must hold ready events alone, because until_ready counts every entry.
  CdSyncCallback(nullptr);
  g_events.clear();
  CdReadyCallback(on_ready);
  CdControl(CdlReadN, nullptr, nullptr);
  const u64 t = pc_cd_now();
  until_ready(2);
  EXPECT_EQ(g_events[0].lba, 1016);
  // At single speed a sector takes 120 ticks. The first arrives after two sector times, the second
  // after the long gap of 3,600, and from the third on the normal spacing applies.
  EXPECT_EQ(g_events[0].tick - t, 240u);
  EXPECT_EQ(g_events[1].lba, 1017);
  EXPECT_EQ(g_events[1].tick - g_events[0].tick, 3600u);
  until_ready(3);
  EXPECT_EQ(g_events[2].tick - g_events[1].tick, 120u);
}

TEST_F(CdDrive, ReadAfterPauseRereadsTheLastSector) {
  // The whole-sector view is needed for on_ready to find the header; the speed bit halves the
  // sector time to 60 ticks.
  mode(PC_CD_MODE_SPEED | PC_CD_MODE_WHOLE);
  CdReadyCallback(on_ready);
  setloc(2000);
  CdControl(CdlReadN, nullptr, nullptr);
  until_ready(2);
  u8 res[8] = {};
  CdControl(CdlPause, nullptr, res);
  EXPECT_EQ(res[0], PC_CD_STAT_MOTOR | PC_CD_STAT_READ) << "the pause answers while still reading";
  CdSync(0, res);
  EXPECT_EQ(res[0], PC_CD_STAT_MOTOR);
  CdControl(CdlReadN, nullptr, nullptr);
  const u64 t = pc_cd_now();
  until_ready(4);
  // The read resumes at 2001, the last sector delivered before the pause, not at 2002. Its wait is
  // again two sector times, and no long gap follows because there was no seek.
  EXPECT_EQ(g_events[2].lba, 2001);
  EXPECT_EQ(g_events[2].tick - t, 120u) << "double speed";
  EXPECT_EQ(g_events[3].lba, 2002);
  EXPECT_EQ(g_events[3].tick - g_events[2].tick, 60u);
}

struct XaSeen {
  std::vector<u32> lbas;
  std::vector<u32> subheaders;
};
void xa_sink(void* ctx, const PcCdXaSector* s) {
  auto* seen = static_cast<XaSeen*>(ctx);
  seen->lbas.push_back(s->lba);
  seen->subheaders.push_back(s->subheader);
  // Byte 18 of the raw sector is the submode, so this also shows that the sink gets the sector
  // from its sync bytes on.
  EXPECT_EQ(reinterpret_cast<const u8*>(s->sector)[18], 0x64);
}

TEST_F(CdDrive, XaSectorsAreRoutedByModeAndFilter) {
  struct Case {
    u8 mode;
    bool sink;
    // Expected counters. A sector without a sink counts in both passed and no_sink, so the columns
    // need not add up to the two sectors read.
    u32 passed, filtered, no_sink, data;
  };
  const Case cases[] = {
      {0x48, true, 1, 1, 0, 0},   // filter on channel 1: sector 100 (channel 0) dropped
      {0x40, true, 2, 0, 0, 0},   // XA without filter: both to the sink
      {0x40, false, 2, 0, 2, 0},  // no sink: counted as such
      {0x20, true, 0, 0, 0, 2},   // not XA mode: plain data
      {0x08, true, 0, 2, 0, 0},   // filter without XA: nothing passes
  };
  for (const Case& c : cases) {
    // Starts each case from an initialised drive with its own counts. It also removes the
    // callbacks, so on_ready has to be installed afterwards.
    CdInit();
    XaSeen seen;
    pc_cd_set_xa_sink(c.sink ? xa_sink : nullptr, &seen);
    // File 1, channel 1: sector 101 matches and sector 100 does not.
    const u8 filter[2] = {1, 1};
    CdControlB(CdlSetfilter, filter, nullptr);
    mode(c.mode);
    g_events.clear();
    CdReadyCallback(on_ready);
    setloc(100);
    CdControl(CdlReadN, nullptr, nullptr);
    // 240 to the first sector, 3,600 to the second.
    pc_cd_advance(240 + 3600);
    CdControl(CdlPause, nullptr, nullptr);
    CdSync(0, nullptr);
    PcCdStats st;
    pc_cd_get_stats(&st);
    EXPECT_EQ(st.sectors_read, 2u) << int(c.mode);
    EXPECT_EQ(st.xa_passed, c.passed) << int(c.mode);
    EXPECT_EQ(st.xa_filtered, c.filtered) << int(c.mode);
    EXPECT_EQ(st.xa_no_sink, c.no_sink) << int(c.mode);
    EXPECT_EQ(st.data_delivered, c.data) << int(c.mode);
    EXPECT_EQ(g_events.size(), c.data) << int(c.mode);
    if (c.sink && c.passed) {
      EXPECT_EQ(seen.lbas.back(), 101u);
      // The bytes 01 01 64 01 read as a little-endian word.
      EXPECT_EQ(seen.subheaders.back(), 0x01640101u);
    }
  }
}

TEST_F(CdDrive, PollWhileBusyReturnsZeroAfterOneTick) {
  CdControl(CdlPause, nullptr, nullptr);  // its second response is 2 ticks away
  const u64 t = pc_cd_now();
  // Each poll costs one tick. The first finds the second response still one tick away, the next
  // one reaches it.
  EXPECT_EQ(CdSync(1, nullptr), PC_CD_SYNC_BUSY);
  EXPECT_EQ(pc_cd_now(), t + 1);
  EXPECT_EQ(CdSync(1, nullptr), PC_CD_SYNC_COMPLETE);
  EXPECT_EQ(pc_cd_now(), t + 2);
}

TEST_F(CdDrive, OnATieTheResponseComesBeforeTheSector) {
  CdReadyCallback(on_ready);
  setloc(50);
  CdControl(CdlReadN, nullptr, nullptr);
  until_ready(2);  // past the long gap after the seek
  CdSyncCallback(on_sync);
  // After the long gap sectors come every 120 ticks, so the next one is known in advance. Stopping
  // one tick short and issuing a command, which takes one tick to answer, puts both events on the
  // same tick.
  const u64 next = g_events.back().tick + 120;
  pc_cd_advance(static_cast<u32>(next - 1 - pc_cd_now()));
  const size_t before = g_events.size();
  CdControl(CdlGetstat, nullptr, nullptr);  // answered at the sector's own tick
  ASSERT_EQ(g_events.size(), before + 2);
  EXPECT_EQ(g_events[before].what.rfind("sync 2", 0), 0u);
  EXPECT_EQ(g_events[before].tick, next);
  EXPECT_EQ(g_events[before + 1].what, "ready");
  EXPECT_EQ(g_events[before + 1].tick, next);
}

u8 g_inner_status;
void ready_asks_status(u8, u8*) {
  u8 res[8] = {};
  CdControl(CdlGetstat, nullptr, res);
  g_inner_status = res[0];
}
// Each completion starts a command whose own completion calls this again, so the calls nest until
// the drive's limit ends the program.
void sync_reissues(u8, u8*) { CdControl(CdlGetstat, nullptr, nullptr); }

TEST_F(CdDrive, CallbacksMayIssueCommandsButNotWithoutEnd) {
  CdReadyCallback(ready_asks_status);
  setloc(10);
  g_inner_status = 0;
  CdControl(CdlReadN, nullptr, nullptr);
  pc_cd_advance(240);
  EXPECT_EQ(g_inner_status, PC_CD_STAT_MOTOR | PC_CD_STAT_READ);
  EXPECT_DEATH(
      {
        CdSyncCallback(sync_reissues);
        CdControl(CdlGetstat, nullptr, nullptr);
      },
      "ps1: CD callbacks nested 17 deep: a callback keeps starting what calls the next one");
}

int g_reset_kind;
void ready_resets(u8, u8*) {
  if (g_reset_kind == 0) CdReset(0);
  else if (g_reset_kind == 1) CdReset(1);
  else CdInit();
}

// A reset from inside a drive callback leaves the enclosing callback's count
// alone: later callbacks run as before.
TEST_F(CdDrive, AResetInsideACallbackKeepsTheNestingCount) {
  for (g_reset_kind = 0; g_reset_kind < 3; ++g_reset_kind) {
    g_events.clear();
    CdReadyCallback(ready_resets);
    setloc(10);
    CdControl(CdlReadN, nullptr, nullptr);
    pc_cd_advance(240);
    // Setting a callback returns the one it replaces, so null here means that none was installed
    // any more.
    EXPECT_EQ(CdReadyCallback(nullptr), nullptr) << "the reset removed the callback";
    CdSyncCallback(on_sync);
    // The drive gives up at 17 nested callbacks, so 20 in a row would reach that limit if each
    // left the count one higher.
    for (int i = 0; i < 20; ++i) {
      CdControl(CdlGetstat, nullptr, nullptr);
      pc_cd_advance(10);
    }
    EXPECT_EQ(g_events.size(), 20u) << g_reset_kind;
    CdSyncCallback(nullptr);
  }
}

TEST_F(CdDrive, DataBufferShowsTheModesViewAndGuardsItsEnd) {
  // An empty callback leaves the data buffer unread; on_ready would take its first 12 bytes.
  CdReadyCallback([](u8, u8*) {});
  struct Case {
    u8 mode;
    u32 first_byte_offset;  // in the raw sector
    int words;              // the largest read that fits
  };
  // 512 words are the 2,048 data bytes; 585 words are 2,340 bytes, everything after the 12 sync
  // bytes.
  for (const Case& c : {Case{0x00, 24, 512}, Case{0x20, 12, 585}}) {
    mode(c.mode);
    setloc(7);
    CdControl(CdlReadN, nullptr, nullptr);
    pc_cd_advance(240);
    CdControl(CdlPause, nullptr, nullptr);
    CdSync(0, nullptr);
    u8 raw[CD_SECTOR_SIZE];
    fill(7, raw);
    std::vector<u8> got(4 * c.words);
    CdGetSector(got.data(), c.words);
    EXPECT_EQ(std::memcmp(got.data(), raw + c.first_byte_offset, got.size()), 0) << int(c.mode);
  }
  // The last case read all 2,340 bytes, so even one more word is too many; the range is checked
  // before the null destination matters.
  EXPECT_DEATH(CdGetSector(nullptr, 1),
               "ps1: CdGetSector: 1 words at offset 2340 run past the 2340-byte data buffer");
  mode(0x00);
  setloc(7);
  CdControl(CdlReadN, nullptr, nullptr);
  pc_cd_advance(240);
  static u8 big[4 * 513];
  EXPECT_DEATH(CdGetSector(big, 513), "ps1: CdGetSector: 513 words at offset 0 run past the 2048-byte data buffer");
  // 65,537 would look like 1 if the count were cut to 16 bits.
  EXPECT_DEATH(CdGetSector(big, 65537), "ps1: CdGetSector: 65537 words");
  // A destination in console RAM must hold the whole copy.
  EXPECT_DEATH(CdGetSector(ps1_to_host(0x801FFFF0), 8),
               "ps1: CdGetSector: 32 bytes at 0x801FFFF0 run past the end of the block that holds them");
  CdGetSector(ps1_to_host(0x801FFFE0), 8);
  CdInit();
  EXPECT_DEATH(CdGetSector(big, 1), "ps1: CdGetSector: no sector in the data buffer \\(no INT1 has delivered one\\)");
}

TEST_F(CdDrive, GetlocReportsTrackAndDiscPositions) {
  u8 res[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  CdControl(CdlGetlocP, nullptr, res);
  EXPECT_EQ(std::vector<u8>(res, res + 8), std::vector<u8>(8, 0)) << "no position known yet";
  setloc(4567);  // 01:00:67 counted from 0, 01:02:67 on the disc
  CdControl(CdlSeekP, nullptr, nullptr);
  CdSync(0, nullptr);
  CdControl(CdlGetlocP, nullptr, res);
  // Track, index, position within the track, then position on the disc, all in BCD.
  EXPECT_EQ(std::vector<u8>(res, res + 8), (std::vector<u8>{0x01, 0x01, 0x01, 0x00, 0x67, 0x01, 0x02, 0x67}));
}

TEST_F(CdDrive, TheStatusHidesTheSeekBitOnRequest) {
  setloc(3000);
  u8 res[8];
  CdReadyCallback(on_ready);
  CdControl(CdlReadN, nullptr, nullptr);
  CdControl(CdlGetstat, nullptr, res);
  EXPECT_EQ(res[0], PC_CD_STAT_MOTOR | PC_CD_STAT_SEEK) << "still seeking: no reading bit";
  // Returns the setting it replaces. With the bit hidden, the same unfinished seek is reported as
  // reading.
  EXPECT_EQ(pc_cd_set_seek_bit(0), 1);
  CdControl(CdlGetstat, nullptr, res);
  EXPECT_EQ(res[0], PC_CD_STAT_MOTOR | PC_CD_STAT_READ);
  until_ready(1);
  pc_cd_set_seek_bit(1);
  CdControl(CdlGetstat, nullptr, res);
  EXPECT_EQ(res[0], PC_CD_STAT_MOTOR | PC_CD_STAT_READ);
}

TEST_F(CdDrive, DriveWaitsLetTheWholeConsoleTimePass) {
  pc_clock_reset();
  const u32 n = pc_clock_vblanks();
  const u64 t0 = pc_cd_now();
  CdInit();  // 1,093 ticks through the clock: every blank on the way is counted
  EXPECT_EQ(pc_cd_now(), t0 + 1093);
  // A blank falls on every multiple of 150 ticks, so 1,093 ticks cross 7 or 8 of them depending on
  // t0.
  EXPECT_EQ(pc_clock_vblanks() - n, (t0 + 1093) / 150 - t0 / 150);
  pc_clock_release();
}

TEST_F(CdDrive, BootReadCollectsSectorsThroughTheSdkCalls) {
  std::vector<u8> out(2048 * 12);
  char err[128] = "";
  ASSERT_EQ(pc_cd_hle_read(20, 12, out.data(), err, sizeof err), 0) << err;
  for (int k = 0; k < 12; ++k) {
    u8 raw[CD_SECTOR_SIZE];
    fill(20 + k, raw);
    EXPECT_EQ(std::memcmp(out.data() + 2048 * k, raw + 24, 2048), 0) << k;
  }
  // Set before make_image writes the second image: sector 23 then carries the header of 28, and
  // the read must refuse it.
  g_bad_header_lba = 23;
  pc_cd_attach_image(make_image(dir_, "bad"));
  CdInit();
  EXPECT_EQ(pc_cd_hle_read(20, 12, out.data(), err, sizeof err), -1);
  EXPECT_STREQ(err, "sector header says position 28, expected 23");
}

TEST_F(CdDrive, BootReadFromAChdMadeByChdmanMatchesTheBin) {
  std::vector<u8> from_bin(2048 * 40), from_chd(2048 * 40);
  char err[256] = "";
  ASSERT_EQ(pc_cd_hle_read(300, 40, from_bin.data(), err, sizeof err), 0) << err;
  qor_test::make_chd(dir_ / "disc.cue", dir_ / "disc.chd");
  ASSERT_EQ(pc_cd_open_image((dir_ / "disc.chd").string().c_str(), err, sizeof err), 0) << err;
  image_ = pc_cd_image();
  CdInit();
  ASSERT_EQ(pc_cd_hle_read(300, 40, from_chd.data(), err, sizeof err), 0) << err;
  EXPECT_EQ(from_chd, from_bin);
}

TEST_F(CdDrive, MisuseIsFatal) {
  const u8 p[3] = {0, 2, 0};
  struct Case {
    // Plain function pointers: the lambdas capture nothing and set up all they need themselves.
    void (*call)();
    const char* message;
  };
  const Case cases[] = {
      {[] { CdControl(0x19, nullptr, nullptr); },
       "ps1: CdControl: command 0x19 is not modelled \\(the game uses 01 02 06 09 0D 0E 11 16 1B\\)"},
      {[] { CdControlB(CdlSetloc, nullptr, nullptr); },
       "ps1: CdControlB: command 0x02 takes 3 parameter byte\\(s\\), the parameter pointer is NULL"},
      {[] {
         const u8 m = 0x84;
         CdControl(CdlSetmode, &m, nullptr);
       },
       "ps1: CdControl: Setmode 0x84: bits 0x04 \\(CDDA, AutoPause, Report, Ignore\\) are not modelled"},
      {[] { CdSync(2, nullptr); }, "ps1: CdSync: mode 2 \\(the game uses 1; 0 waits, 1 polls\\)"},
      {[] {
         // 100 minutes are 450,000 sectors; less the 150 of the lead, 449,850 is the first LBA
         // after 99:59:74.
         CdPosition pos;
         CdIntToPos(449850, &pos);
       },
       "ps1: CdIntToPos: sector 449850 is outside 00:00:00..99:59:74"},
      {[] {
         CdPosition pos;
         // -150 is 00:00:00, so -151 is the first value below the range.
         CdIntToPos(-151, &pos);
       },
       "ps1: CdIntToPos: sector -151 is outside"},
      {[] { CdMix(nullptr); }, "ps1: CdMix: NULL volume block"},
      {[] {
         CdPosition pos;
         CdIntToPos(kSectors, &pos);
         CdControl(CdlReadN, &pos.minute, nullptr);
         pc_cd_advance(300);
       },
       "ps1: CD read: sector 4600 is past the end of the image \\(4600 sectors\\)"},
  };
  // Each call runs in its own process, so the drive here is still initialised and usable for the
  // read below.
  for (const Case& c : cases) EXPECT_DEATH(c.call(), c.message);
  CdControl(CdlReadN, p, nullptr);  // a position with the read is fine
}

TEST(CdBcd, ConversionsAndPositions) {
  struct Case {
    u8 bcd;
    bool valid;
    u8 value;
  };
  for (const Case& c : {Case{0x00, true, 0}, Case{0x59, true, 59}, Case{0x99, true, 99}, Case{0x0A, false, 0},
                        Case{0xA0, false, 0}}) {
    EXPECT_EQ(pc_cd_bcd_valid(c.bcd), c.valid) << int(c.bcd);
    if (c.valid) {
      EXPECT_EQ(pc_cd_from_bcd(c.bcd), c.value);
      EXPECT_EQ(pc_cd_to_bcd(c.value), c.bcd);
    }
  }
  // Non-zero start values show that the zeros are really written.
  u8 m = 9, s = 9, f = 9;
  EXPECT_EQ(pc_cd_lba_to_msf(-150, &m, &s, &f), 0);
  EXPECT_EQ(m + s + f, 0);
  EXPECT_EQ(pc_cd_lba_to_msf(449849, &m, &s, &f), 0);
  EXPECT_EQ(m * 10000 + s * 100 + f, 995974);
  EXPECT_EQ(pc_cd_lba_to_msf(449850, &m, &s, &f), -1);
  EXPECT_EQ(pc_cd_lba_to_msf(-151, &m, &s, &f), -1);
  EXPECT_EQ(pc_cd_msf_to_lba(0, 2, 0), 0);
  CdPosition p{0, 0, 0, 0x77};
  CdIntToPos(4567, &p);
  EXPECT_EQ(p.minute, 0x01);
  EXPECT_EQ(p.second, 0x02);
  EXPECT_EQ(p.sector, 0x67);
  EXPECT_EQ(p.track, 0x77) << "the track byte is left alone";
  EXPECT_EQ(CdPosToInt(&p), 4567);
  // The digit A counts as ten, so the result is 10 seconds less the lead: LBA 600.
  const CdPosition odd{0x00, 0x0A, 0x00, 0};
  EXPECT_EQ(CdPosToInt(&odd), 10 * 75 - 150) << "not validated";
}

}  // namespace
