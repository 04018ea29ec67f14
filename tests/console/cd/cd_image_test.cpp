// Opening cue/BIN images and reading sectors and spans from them.
#include "console/cd/cd_image.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>  // mkfifo
#endif

#include <cstring>
#include <string>
#include <vector>

#include "tools/disc_fixture.h"

namespace {

using namespace qor_test;

// Opens disc images from cue sheets, BIN files and odd paths and checks the exact error texts,
// then reads single sectors and spans from a disc written by the fixture. The first tests build
// small files by hand and pass them to one helper that turns the outcome into text. The later
// tests share a disc with one data file and one XA file and compare results with the raw BIN read
// separately. Some of them change that BIN on disk to provoke errors while reading.
const char kCue[] = "FILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";

// i * 131 repeats every 256 bytes; i >> 11 adds one per 2,048 bytes, so successive data sectors
// differ, and the seed shifts the whole pattern to keep two files apart.
std::vector<unsigned char> pattern(std::size_t n, unsigned seed) {
  std::vector<unsigned char> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((i * 131 + seed * 7 + (i >> 11)) & 0xFF);
  return v;
}

// Gives "opened" or the error message, so a case needs one string comparison. The image is closed
// here whatever the outcome; a failed open passes null to the close call, which accepts it.
std::string open_error(const std::string& p) {
  char err[1024] = "";
  PcCdImage* img = pc_cd_image_open(p.c_str(), err, sizeof err);
  pc_cd_image_close(img);
  return img ? "opened" : err;
}

TEST(CdImageOpen, RefusedFilesWithTheirMessages) {
  TempDir t;
  write_file(t / "zero.bin", {});
  // Three sectors and one byte, 7,057 bytes, so the size is no multiple of 2,352.
  write_file(t / "odd.bin", std::vector<unsigned char>(2352 * 3 + 1));
  write_text(t / "zero.cue", "FILE \"zero.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n");
  write_text(t / "odd.cue", "FILE \"odd.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n");
  write_text(t / "gone.cue", "FILE \"gone.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n");
  // A deep folder and a long name: the joined path passes 1,023 characters.
  const fs::path deep = t.path / std::string(200, 'a') / std::string(200, 'b') / std::string(200, 'c');
  fs::create_directories(deep);
  write_text(deep / "long.cue", "FILE \"" + std::string(500, 'n') + "\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n");
  write_text(t / "bad.cue", "FILE \"odd.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:02\n");
  // sizeof counts the terminating NUL, so an otherwise valid cue sheet ends in a zero byte.
  std::vector<unsigned char> nul(kCue, kCue + sizeof kCue);  // with its terminator
  write_file(t / "nulbyte.cue", nul);
  // Its content is all zero bytes, yet the expected message is about the BIN name, not about a NUL
  // byte.
  write_file(t / "raw.bin", std::vector<unsigned char>(2352 * 2));
  write_file(t / "big.BIN", std::vector<unsigned char>(2352 * 40, 'x'));  // past a cue sheet's 64 KiB, no NUL
  const std::string dir = t.path.generic_string();
  struct Case {
    const char* file;
    std::string message;
  } cases[] = {
      {"zero.cue", "\"" + dir + "/zero.bin\" is 0 bytes: not a whole number (at least one) of 2352-byte sectors"},
      {"odd.cue", "\"" + dir + "/odd.bin\" is 7057 bytes: not a whole number (at least one) of 2352-byte sectors"},
      {"gone.cue", "cannot open the image \"" + dir + "/gone.bin\" named by \"" + dir +
                       "/gone.cue\": No such file or directory"},
      {"long.cue", "the FILE path of \"" + (deep / "long.cue").string() + "\" is too long"},
      {"bad.cue", "cue line 3: INDEX 01 at 00:00:02 is not supported (the track starts at the first sector of the "
                  "file: 00:00:00)"},
      {"nulbyte.cue", "cue \"" + dir + "/nulbyte.cue\": contains a NUL byte, not a text file"},
      {"raw.bin", "\"" + dir + "/raw.bin\" is a BIN track, not a cue sheet: give the .cue file that names it"},
      {"big.BIN", "\"" + dir + "/big.BIN\" is a BIN track, not a cue sheet: give the .cue file that names it"},
      {"missing.cue", "cannot open cue \"" + dir + "/missing.cue\": No such file or directory"},
      {"missing.CHD", "CHD: " + dir + "/missing.CHD: "},  // libchdr's own text follows
  };
  for (const Case& c : cases) {
    std::string got = open_error(std::string(c.file) == "long.cue" ? (deep / c.file).string() : dir + "/" + c.file);
    // A message ending in a space is only the start of the expected text, since the library's
    // wording after it is not fixed here.
    if (c.message.back() == ' ')
      EXPECT_EQ(got.substr(0, c.message.size()), c.message) << c.file;
    else
      EXPECT_EQ(got, c.message) << c.file;
  }
}

TEST(CdImageOpen, OnlyRegularFilesAreOpened) {
  // A FIFO would block an ordinary open until a writer came: refused at once.
  TempDir t;
  // The folder has an image's extension, so it serves both as the file a cue names and as a path
  // opened directly.
  fs::create_directory(t / "dir.chd");
  write_text(t / "dir.cue", "FILE \"dir.chd\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n");
  const std::string dir = t.path.generic_string();
#ifndef _WIN32
  // The pipes have no writer, so an open that waited for one would hang the test.
  ASSERT_EQ(mkfifo((t / "pipe.bin").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((t / "pipe.cue").c_str(), 0600), 0);
  write_text(t / "fifo.cue", "FILE \"pipe.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n");
  EXPECT_EQ(open_error(dir + "/fifo.cue"),
            "cannot open the image \"" + dir + "/pipe.bin\" named by \"" + dir + "/fifo.cue\": not a regular file");
  EXPECT_EQ(open_error(dir + "/pipe.cue"), "cannot open cue \"" + dir + "/pipe.cue\": not a regular file");
#endif
  EXPECT_EQ(open_error(dir + "/dir.cue"),
            "cannot open the image \"" + dir + "/dir.chd\" named by \"" + dir + "/dir.cue\": not a regular file");
  EXPECT_EQ(open_error(dir + "/dir.chd"), "CHD: " + dir + "/dir.chd: not a regular file");
  // A name that is neither .cue nor .chd is not called a cue when it does not open.
  fs::create_directory(t / "folder");
  EXPECT_EQ(open_error(dir + "/folder"), "cannot open the disc image \"" + dir + "/folder\": not a regular file");
  EXPECT_EQ(open_error(dir + "/missing"),
            "cannot open the disc image \"" + dir + "/missing\": No such file or directory");
}

TEST(CdImageOpen, CueSizeLimitAndWhereTheBinIs) {
  TempDir t;
  fs::create_directories(t / "sub");
  write_file(t / "sub" / "d.bin", std::vector<unsigned char>(2352 * 2));
  // Exactly 65,536 bytes is read; one more is refused.
  std::string body = "FILE \"d.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n";
  std::string pad;
  // Fills up with comment lines that are each exactly n bytes long: 4 for "REM ", n - 5 letters
  // and the newline. The body has 58 bytes, which leaves 65,478: 65 lines of 1,000 and one of 478.
  // A rest below 5 bytes would become empty lines.
  while (body.size() + pad.size() < 65536) {
    std::size_t left = 65536 - body.size() - pad.size();
    std::size_t n = left > 1000 ? 1000 : left;
    pad += n >= 5 ? "REM " + std::string(n - 5, 'x') + "\n" : std::string(n, '\n');
  }
  // The padding comes first, so the sheet opens only if the file is read up to its last bytes.
  write_text(t / "sub" / "max.cue", pad + body);
  ASSERT_EQ(fs::file_size(t / "sub" / "max.cue"), 65536u);
  EXPECT_EQ(open_error((t / "sub" / "max.cue").string()), "opened");
  write_text(t / "sub" / "over.cue", "\n" + pad + body);
  EXPECT_EQ(open_error((t / "sub" / "over.cue").string()),
            "cue \"" + (t / "sub" / "over.cue").string() + "\": larger than 64 KiB, not a cue sheet");

  // An absolute FILE name is used as it is.
  write_text(t / "abs.cue", "FILE \"" + (t / "sub" / "d.bin").string() + "\" BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\n");
  EXPECT_EQ(open_error((t / "abs.cue").string()), "opened");
  // A relative FILE name is taken from the cue's folder.
  write_text(t / "rel.cue", "FILE \"sub/d.bin\" BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\n");
  char err[512];
  PcCdImage* img = pc_cd_image_open((t / "rel.cue").string().c_str(), err, sizeof err);
  ASSERT_NE(img, nullptr) << err;
  EXPECT_EQ(pc_cd_image_sector_count(img), 2u);
  EXPECT_EQ(pc_cd_image_track_count(img), 1u);
  // Start values that differ from both results, so an output left unwritten would be noticed.
  u32 first = 9, length = 9;
  EXPECT_EQ(pc_cd_image_track(img, 0, &first, &length), 0);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(pc_cd_image_track(img, 1, &first, &length), -1);
  pc_cd_image_close(img);
  pc_cd_image_close(nullptr);
}

// A disc with a data file of 5,000 bytes, which takes three sectors, and an XA file of two
// sectors. The BIN is also loaded into memory as the reference for comparisons. The fixture owns
// img and closes it in TearDown, so a test closes only the images it opens itself.
struct WrittenDisc : ::testing::Test {
  TempDir t;
  std::map<std::string, DiscFile> files;
  std::vector<unsigned char> data = pattern(5000, 1);
  std::vector<unsigned char> bin;
  PcCdImage* img = nullptr;
  void SetUp() override {
    write_file(t / "data", data);
    write_file(t / "xa", pattern(2304 * 2, 2));
    files = make_disc(t / "d.cue", {"--file", "DATA.BIN=" + (t / "data").string(), "--xa",
                                    "SONG.XA=" + (t / "xa").string()});
    bin = read_file(t / "d.bin");
    char err[512];
    img = pc_cd_image_open((t / "d.cue").string().c_str(), err, sizeof err);
    ASSERT_NE(img, nullptr) << err;
  }
  void TearDown() override { pc_cd_image_close(img); }
};

TEST_F(WrittenDisc, SectorsAreTheBinsBytes) {
  const u32 n = pc_cd_image_sector_count(img);
  ASSERT_EQ(n * 2352u, bin.size());
  CdSector s;
  // The order jumps to the last sector and back, so a read may not depend on the one before.
  for (i32 lba : {0, 16, static_cast<i32>(n) - 1, 5}) {
    ASSERT_EQ(pc_cd_image_read(img, lba, &s, nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(&s, bin.data() + lba * 2352, 2352), 0) << lba;
  }
  char err[256];
  // Both ends are checked: -1 is just before the first sector and n just after the last.
  EXPECT_EQ(pc_cd_image_read(img, -1, &s, err, sizeof err), -1);
  EXPECT_STREQ(err, "sector -1 is in the pregap, which the image does not hold");
  EXPECT_EQ(pc_cd_image_read(img, static_cast<i32>(n), &s, err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "sector " + std::to_string(n) + " is past the end of the image (" + std::to_string(n) +
                                  " sectors)");
}

TEST_F(WrittenDisc, SpanCopiesFormOneDataAndChecksEachSector) {
  const DiscFile f = files.at("DATA.BIN");
  std::vector<unsigned char> out(3 * 2048, 0xEE);
  ASSERT_EQ(image_span(img, "DATA.BIN", f.lba, 3, out.data(), nullptr, 0), 0);
  EXPECT_EQ(std::memcmp(out.data(), data.data(), data.size()), 0);
  // A count of zero succeeds without reading anything.
  EXPECT_EQ(image_span(img, "nothing", 3, 0, out.data(), nullptr, 0), 0);

  const u32 n = pc_cd_image_sector_count(img);
  const std::string count = std::to_string(n);
  const int xa = files.at("SONG.XA").lba;
  struct Case {
    i32 first;
    u32 count;
    // Without an output buffer the range is still checked, but a sector's form is not, as the
    // third and last cases show.
    bool with_out;
    int rc;
    std::string message;
  } cases[] = {
      {-1, 2, true, -1, "L: sectors -1..0 lie outside the image (" + count + " sectors)"},
      {static_cast<i32>(n) - 1, 2, true, -1,
       "L: sectors " + std::to_string(n - 1) + ".." + count + " lie outside the image (" + count + " sectors)"},
      {0, n + 1, false, -1, "L: sectors 0.." + count + " lie outside the image (" + count + " sectors)"},
      {xa - 1, 2, true, -1, "L: sector " + std::to_string(xa) + " is not the expected Mode 2 Form 1 sector"},
      {xa, 2, false, 0, ""},  // without an output the sectors are only read
  };
  // In the case that starts at xa - 1 the first sector is accepted and the message names the
  // second, the XA sector.
  for (const Case& c : cases) {
    char err[256] = "";
    std::vector<unsigned char> buf(2048 * 4);
    EXPECT_EQ(image_span(img, "L", c.first, c.count, c.with_out ? buf.data() : nullptr, err, sizeof err), c.rc)
        << c.first;
    EXPECT_EQ(std::string(err), c.message);
  }
  char err[64];
  // With no image the message comes without the label.
  EXPECT_EQ(image_span(nullptr, "L", 0, 1, nullptr, err, sizeof err), -1);
  EXPECT_STREQ(err, "no disc image is open");
}

TEST_F(WrittenDisc, SpanRefusesASectorAtTheWrongPosition) {
  // Sector 17's bytes copied over sector 18: its header says 17.
  std::vector<unsigned char> moved = bin;
  // The copy is a well-formed sector, so only its position gives it away. The span covers 16 to
  // 19; 16 and 17 pass, and 18 is the first to fail.
  std::memcpy(moved.data() + 18 * 2352, bin.data() + 17 * 2352, 2352);
  write_file(t / "d.bin", moved);
  char err[256];
  PcCdImage* m = pc_cd_image_open((t / "d.cue").string().c_str(), err, sizeof err);
  ASSERT_NE(m, nullptr) << err;
  std::vector<unsigned char> out(4 * 2048);
  EXPECT_EQ(image_span(m, "the path table", 16, 4, out.data(), err, sizeof err), -1);
  EXPECT_STREQ(err, "the path table: sector 18 is not the expected Mode 2 Form 1 sector");
  pc_cd_image_close(m);
}

TEST_F(WrittenDisc, ShortBinReadFails) {
  // The file shrinks after the image was opened.
  fs::resize_file(t / "d.bin", bin.size() - 100);
  CdSector s;
  char err[256];
  const i32 last = static_cast<i32>(pc_cd_image_sector_count(img)) - 1;
  EXPECT_EQ(pc_cd_image_read(img, last, &s, err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "reading sector " + std::to_string(last) + " of the image failed: short read");
  std::vector<unsigned char> out(2048);
  // -2 marks a failed read; a bad range or an unexpected sector gives -1. The text of the failed
  // read follows the label.
  EXPECT_EQ(image_span(img, "tail", last, 1, out.data(), err, sizeof err), -2);
  EXPECT_EQ(std::string(err), "tail: reading sector " + std::to_string(last) + " of the image failed: short read");
}

}  // namespace
