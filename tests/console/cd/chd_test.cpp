// CHD images made by chdman from the disc writer's BINs read back the BIN's
// sectors; malformed track metadata (edited in by chdman) is refused.
#include <gtest/gtest.h>
#include <libchdr/chd.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/cd/cd_image.h"
#include "console/cd/cd_image_internal.h"
#include "tools/disc_fixture.h"

// The test links with --wrap=chd_read to count the hunk reads.
extern "C" chd_error __real_chd_read(chd_file* chd, uint32_t hunknum, void* buffer);
static int g_chd_reads;
extern "C" chd_error __wrap_chd_read(chd_file* chd, uint32_t hunknum, void* buffer) {
  ++g_chd_reads;
  return __real_chd_read(chd, hunknum, buffer);
}

namespace {

using namespace qor_test;

const char kMeta200[] = "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:200 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0";

struct ChdDisc : ::testing::Test {
  TempDir t;
  std::vector<unsigned char> bin;
  std::map<std::string, DiscFile> files;

  void SetUp() override {
    std::vector<unsigned char> data(9000), xa(2304 * 3);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + (i >> 8));
    for (std::size_t i = 0; i < xa.size(); ++i) xa[i] = static_cast<unsigned char>(i * 3 + 1);
    write_file(t / "data", data);
    write_file(t / "xa", xa);
    files = make_disc(t / "d.cue", {"--file", "DATA.BIN=" + (t / "data").string(), "--xa",
                                    "SONG.XA=" + (t / "xa").string(), "--sectors", "200"});
    bin = read_file(t / "d.bin");
    ASSERT_EQ(bin.size(), 200u * 2352);
  }

  PcCdImage* open(const fs::path& p) {
    char err[512] = "";
    PcCdImage* img = pc_cd_image_open(p.string().c_str(), err, sizeof err);
    EXPECT_NE(img, nullptr) << err;
    return img;
  }

  std::string open_error(const fs::path& p) {
    char err[512] = "";
    PcCdImage* img = pc_cd_image_open(p.string().c_str(), err, sizeof err);
    pc_cd_image_close(img);
    return img ? "opened" : err;
  }

  // An uncompressed copy whose first track's CHT2 text is replaced.
  fs::path with_meta(const std::string& tag, const std::string& text) {
    fs::path p = t / "edited.chd";
    make_chd(t / "d.cue", p, "-c none");
    chd_meta(p, "delmeta", "CHT2", 0);
    if (!text.empty()) chd_meta(p, "addmeta", tag, 0, text);
    return p;
  }
};

TEST_F(ChdDisc, EverySectorEqualsTheBin) {
  make_chd(t / "d.cue", t / "d.chd");
  fs::copy_file(t / "d.chd", t / "UPPER.CHD");
  fs::copy_file(t / "d.chd", t / "by-magic.img");
  for (const char* name : {"d.chd", "UPPER.CHD", "by-magic.img"}) {
    PcCdImage* img = open(t / name);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(pc_cd_image_sector_count(img), 200u) << name;
    ASSERT_EQ(pc_cd_image_track_count(img), 1u);
    CdSector s;
    for (i32 lba = 0; lba < 200; ++lba) {
      ASSERT_EQ(pc_cd_image_read(img, lba, &s, nullptr, 0), 0) << lba;
      ASSERT_EQ(std::memcmp(&s, bin.data() + lba * 2352, 2352), 0) << name << " sector " << lba;
    }
    char err[256];
    EXPECT_EQ(pc_cd_image_read(img, 200, &s, err, sizeof err), -1);
    EXPECT_STREQ(err, "sector 200 is past the end of the image (200 sectors)");
    EXPECT_EQ(pc_cd_image_read(img, -1, &s, err, sizeof err), -1);
    EXPECT_STREQ(err, "sector -1 is in the pregap, which the image does not hold");
    std::vector<unsigned char> out(5 * 2048);
    EXPECT_EQ(image_span(img, "DATA.BIN", files.at("DATA.BIN").lba, 5, out.data(), err, sizeof err), 0) << err;
    EXPECT_EQ(std::memcmp(out.data(), bin.data() + files.at("DATA.BIN").lba * 2352 + 24, 2048), 0);
    pc_cd_image_close(img);
  }
}

TEST_F(ChdDisc, AdjacentSectorsComeFromOneHunkRead) {
  make_chd(t / "d.cue", t / "d.chd");
  PcCdImage* img = open(t / "d.chd");
  ASSERT_NE(img, nullptr);
  const u32 per_hunk = img->hunk_size / 2448;
  ASSERT_GE(per_hunk, 2u);
  CdSector s;
  g_chd_reads = 0;
  ASSERT_EQ(pc_cd_image_read(img, 0, &s, nullptr, 0), 0);
  ASSERT_EQ(pc_cd_image_read(img, 1, &s, nullptr, 0), 0);
  EXPECT_EQ(g_chd_reads, 1);
  for (u32 k = 2; k < per_hunk; ++k) ASSERT_EQ(pc_cd_image_read(img, static_cast<i32>(k), &s, nullptr, 0), 0);
  EXPECT_EQ(g_chd_reads, 1);
  ASSERT_EQ(pc_cd_image_read(img, static_cast<i32>(per_hunk), &s, nullptr, 0), 0);
  EXPECT_EQ(g_chd_reads, 2);
  ASSERT_EQ(pc_cd_image_read(img, 0, &s, nullptr, 0), 0);
  EXPECT_EQ(g_chd_reads, 3);
  pc_cd_image_close(img);
}

TEST_F(ChdDisc, UnstoredPregapReadsAsZeroSectors) {
  write_text(t / "pg.cue", "FILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n");
  make_chd(t / "pg.cue", t / "pg.chd");
  PcCdImage* img = open(t / "pg.chd");
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(pc_cd_image_sector_count(img), 350u);
  u32 first = 9, length = 0;
  ASSERT_EQ(pc_cd_image_track(img, 0, &first, &length), 0);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(length, 350u);
  CdSector s;
  const std::vector<unsigned char> zero(2352);
  for (i32 lba : {0, 149}) {
    std::memset(&s, 0xAA, sizeof s);
    ASSERT_EQ(pc_cd_image_read(img, lba, &s, nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(&s, zero.data(), 2352), 0) << lba;
  }
  for (i32 lba : {150, 151, 349}) {
    ASSERT_EQ(pc_cd_image_read(img, lba, &s, nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(&s, bin.data() + (lba - 150) * 2352, 2352), 0) << lba;
  }
  pc_cd_image_close(img);
}

TEST_F(ChdDisc, SecondAudioTrackIsByteSwappedBack) {
  std::vector<unsigned char> audio(2352 * 30);
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<unsigned char>(i * 5 + (i >> 9));
  write_file(t / "a.bin", audio);
  write_text(t / "two.cue", "FILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
                            "FILE \"a.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
  make_chd(t / "two.cue", t / "two.chd");
  PcCdImage* img = open(t / "two.chd");
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(pc_cd_image_track_count(img), 2u);
  u32 first = 0, length = 0;
  ASSERT_EQ(pc_cd_image_track(img, 1, &first, &length), 0);
  EXPECT_EQ(first, 200u);
  EXPECT_EQ(length, 30u);
  EXPECT_EQ(pc_cd_image_sector_count(img), 230u);
  CdSector s;
  for (i32 k : {0, 1, 29}) {
    ASSERT_EQ(pc_cd_image_read(img, 200 + k, &s, nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(&s, audio.data() + k * 2352, 2352), 0) << k;
  }
  ASSERT_EQ(pc_cd_image_read(img, 199, &s, nullptr, 0), 0);
  EXPECT_EQ(std::memcmp(&s, bin.data() + 199 * 2352, 2352), 0);
  pc_cd_image_close(img);
}

TEST_F(ChdDisc, TrackMetadataChecks) {
  const std::string seq = "CHD: track 1: expected sequential raw CD tracks";
  const std::string storage = "CHD: missing CD metadata or inconsistent track storage size";
  struct Case {
    const char* tag;
    std::string text;
    std::string result;  // "opened" or the message
    u32 sectors;
  } cases[] = {
      {"CHT2", kMeta200, "opened", 200},
      {"CHTR", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:200", "opened", 200},
      {"CHT2", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:200 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:50", "opened",
       250},
      {"CHT2", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:10 PREGAP:20 PGTYPE:VMODE2_RAW PGSUB:RW POSTGAP:0", seq, 0},
      {"CHT2", "TRACK:2 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:200 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0", seq, 0},
      {"CHT2", "TRACK:1 TYPE:MODE2_FORM1 SUBTYPE:NONE FRAMES:200 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0", seq, 0},
      {"CHT2", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:RAW FRAMES:200 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0", seq, 0},
      {"CHT2", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:0 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0", seq, 0},
      {"CHT2", std::string(kMeta200) + " ", seq, 0},
      {"CHT2", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:200", seq, 0},
      {"CHTR", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:4294967296", seq, 0},
      {"CHT2", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:196 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0", storage, 0},
      {"CHT2", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:204 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0",
       "CHD: track extents exceed the image or LBA range", 0},
      {"CHT2", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:200 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:2147483400",
       "CHD: track extents exceed the image or LBA range", 0},
      {"CHT2", "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:200 PREGAP:0 PGTYPE:MODE1 PGSUB:" + std::string(200, 'N') +
                   " POSTGAP:0",
       "CHD: invalid CD track metadata", 0},
      {"CHT2", "", storage, 0},
  };
  for (const Case& c : cases) {
    fs::path p = with_meta(c.tag, c.text);
    char err[512] = "";
    PcCdImage* img = pc_cd_image_open(p.string().c_str(), err, sizeof err);
    EXPECT_EQ(img ? std::string("opened") : std::string(err), c.result) << c.tag << " " << c.text.substr(0, 120);
    if (img) {
      EXPECT_EQ(pc_cd_image_sector_count(img), c.sectors);
      if (c.sectors > 200) {
        CdSector s;
        std::memset(&s, 0x55, sizeof s);
        ASSERT_EQ(pc_cd_image_read(img, 200, &s, nullptr, 0), 0);
        EXPECT_EQ(s.sync[0] | s.mode | s.data[100], 0);  // postgap sectors read as zeros
      }
    }
    pc_cd_image_close(img);
  }
}

TEST_F(ChdDisc, NotACdChd) {
  write_file(t / "raw.dat", std::vector<unsigned char>(1 << 16, 7));
  int status;
  std::string out = shell("chdman createraw -i " + quote((t / "raw.dat").string()) + " -o " +
                              quote((t / "raw.chd").string()) + " -hs 4096 -us 512",
                          &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(open_error(t / "raw.chd"), "CHD: expected 2448-byte CD frames and whole-frame hunks (at most 64 MiB)");
  // The magic alone makes a file a CHD; libchdr's text says why it is not one.
  write_text(t / "fake.bin", std::string("MComprHD") + std::string(100, 'x'));
  std::string got = open_error(t / "fake.bin");
  const std::string head = "CHD: " + (t / "fake.bin").string() + ": ";
  EXPECT_EQ(got.substr(0, head.size()), head);
  EXPECT_GT(got.size(), head.size());
}

TEST(ChdUint, StrictDecimal) {
  struct Case {
    const char* text;
    int rc;
    u32 value;
  } cases[] = {{"0", 0, 0},           {"4294967295", 0, 4294967295u}, {"4294967296", -1, 0}, {"", -1, 0},
               {"12a", -1, 0},        {"-1", -1, 0},                  {" 1", -1, 0},         {"007", 0, 7},
               {"99999999999999999999", -1, 0}};
  for (const Case& c : cases) {
    u32 v = 12345;
    EXPECT_EQ(chd_uint(c.text, &v), c.rc) << c.text;
    if (c.rc == 0) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
