// Root directory lookups and file reads on images the disc writer made, with
// crafted directory records and descriptors patched into the BIN.
#include "console/cd/iso.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/disc_fixture.h"

namespace {

// What the allocator holds for a block, at least what was asked for.
std::size_t usable_size(void* p) {
#ifdef _WIN32
  return _msize(p);
#else
  return malloc_usable_size(p);
#endif
}

using namespace qor_test;

constexpr int kRootLba = 22;  // where the writer puts the root directory

std::vector<unsigned char> exe_bytes(u32 text_address, u32 text_size, u32 file_text_bytes, u32 bss_address = 0,
                                     u32 bss_size = 0) {
  std::vector<unsigned char> f(2048 + file_text_bytes);
  std::memcpy(f.data(), "PS-X EXE", 8);
  auto put = [&](std::size_t off, u32 v) { std::memcpy(f.data() + off, &v, 4); };
  put(0x10, text_address);
  put(0x18, text_address);
  put(0x1C, text_size);
  put(0x28, bss_address);
  put(0x2C, bss_size);
  put(0x30, 0x801FFFF0);
  for (u32 i = 0; i < file_text_bytes; ++i) f[2048 + i] = static_cast<unsigned char>(i * 29 + 3);
  return f;
}

// One directory record as ISO 9660 lays it out.
std::vector<unsigned char> record(const std::string& name, u32 lba, u32 size, u8 flags, u8 length = 0) {
  std::size_t n = name.size();
  std::vector<unsigned char> r(33 + n + (n % 2 == 0));
  r[0] = length ? length : static_cast<u8>(r.size());
  std::memcpy(&r[2], &lba, 4);
  std::memcpy(&r[10], &size, 4);
  r[25] = flags;
  r[32] = static_cast<u8>(n);
  std::memcpy(&r[33], name.data(), n);
  return r;
}

struct IsoDisc : ::testing::Test {
  TempDir t;
  std::map<std::string, DiscFile> files;
  std::vector<unsigned char> bin;
  std::vector<unsigned char> exe = exe_bytes(0x80010000, 4096, 4096);

  void SetUp() override {
    write_file(t / "exe", exe);
    write_file(t / "xa", std::vector<unsigned char>(2304, 9));
    files = make_disc(t / "d.cue", {"--file", "QUENDRAL.EXE=" + (t / "exe").string(), "--xa",
                                    "SONG.XA=" + (t / "xa").string(), "--sectors", "60"});
    bin = read_file(t / "d.bin");
  }

  // The user data of one sector of the BIN (the reader checks headers, not EDC/ECC).
  unsigned char* data(int lba) { return bin.data() + lba * 2352 + 24; }

  // Root directory sector(s) replaced by these records, in order, from +0.
  void set_root(const std::vector<std::vector<unsigned char>>& recs, u32 root_bytes = 2048) {
    std::vector<unsigned char> dir(root_bytes);
    std::size_t off = 0;
    for (const auto& r : recs) {
      ASSERT_LE(off + r.size(), dir.size());
      std::memcpy(dir.data() + off, r.data(), r.size());
      off += r.size();
    }
    for (u32 k = 0; k * 2048 < root_bytes; ++k) std::memcpy(data(kRootLba + k), dir.data() + k * 2048, 2048);
    std::memcpy(data(16) + 166, &root_bytes, 4);
  }

  PcCdImage* open() {
    write_file(t / "d.bin", bin);
    char err[256];
    PcCdImage* img = pc_cd_image_open((t / "d.cue").string().c_str(), err, sizeof err);
    EXPECT_NE(img, nullptr) << err;
    return img;
  }

  // find_file's result and message (or "lba size").
  std::pair<int, std::string> find(const char* name) {
    PcCdImage* img = open();
    PcBootExe out{};
    char err[256] = "";
    int r = find_file(img, name, &out, err, sizeof err);
    pc_cd_image_close(img);
    return {r, r == 0 ? std::to_string(out.lba) + " " + std::to_string(out.size) : std::string(err)};
  }
};

TEST_F(IsoDisc, WriterDiscLookups) {
  const DiscFile e = files.at("QUENDRAL.EXE");
  const std::string where = std::to_string(e.lba) + " " + std::to_string(e.size);
  EXPECT_EQ(find("QUENDRAL.EXE"), std::make_pair(0, where));
  EXPECT_EQ(find("quendral.exe"), std::make_pair(0, where));
  EXPECT_EQ(find("QUENDRAL.EX"), std::make_pair(-1, std::string("\"QUENDRAL.EX\" is not in the root directory")));
  EXPECT_EQ(find("QUENDRAL.EXE;1"), std::make_pair(-1, std::string("\"QUENDRAL.EXE;1\" is not in the root directory")));
}

TEST_F(IsoDisc, CraftedRecords) {
  const auto dot = record(std::string(1, '\0'), kRootLba, 2048, 2);
  struct Case {
    const char* what;
    std::vector<std::vector<unsigned char>> recs;
    std::pair<int, std::string> want;
  } cases[] = {
      {"name without a version", {dot, record("QUENDRAL.EXE", 40, 5000, 0)}, {0, "40 5000"}},
      {"name followed by a 1", {dot, record("QUENDRAL.EXE1", 40, 5000, 0)},
       {-1, "\"QUENDRAL.EXE\" is not in the root directory"}},
      {"a directory of that name", {dot, record("QUENDRAL.EXE;1", 40, 2048, 2)},
       {-1, "\"QUENDRAL.EXE\" is not in the root directory"}},
      {"the first match wins", {record("Quendral.Exe;2", 41, 7, 0), record("QUENDRAL.EXE;1", 40, 5000, 0)},
       {0, "41 7"}},
      {"a record shorter than 34 bytes", {dot, record("A", 1, 1, 0, 33)}, {-1, "malformed directory record at +34"}},
      {"a name longer than its record", {dot, record("QUENDRAL.EXE;1", 40, 5000, 0, 40)},
       {-1, "malformed directory record at +34"}},
  };
  for (const Case& c : cases) {
    set_root(c.recs);
    EXPECT_EQ(find("QUENDRAL.EXE"), c.want) << c.what;
  }
  // A record that runs past the end of the directory's last sector: 45 records
  // of 44 bytes and one of 60 lead to +2040.
  std::vector<std::vector<unsigned char>> recs;
  for (int i = 0; i < 45; ++i) recs.push_back(record("F" + std::to_string(1000 + i) + ".DAT;1", 30, 1, 0));
  recs.push_back(record(std::string(26, 'P'), 30, 1, 0));
  set_root(recs);
  const std::vector<unsigned char> tail = record("QUENDRAL.EXE;1", 40, 5000, 0);
  std::memcpy(data(kRootLba) + 2040, tail.data(), 8);
  EXPECT_EQ(find("QUENDRAL.EXE"), std::make_pair(-1, std::string("malformed directory record at +2040")));
}

TEST_F(IsoDisc, RecordsContinueAfterZeroPaddingInTheNextSector) {
  // Fill sector 0 of a two-sector root to its last bytes, then zero padding, then
  // the wanted record at the start of sector 1.
  std::vector<std::vector<unsigned char>> recs;
  std::size_t used = 0;
  for (int i = 0; used + 50 <= 2048 - 20; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "F%04d.DAT;1", i);
    recs.push_back(record(name, 30, 1, 0));
    used += recs.back().size();
  }
  recs.push_back(std::vector<unsigned char>(2048 - used, 0));
  recs.push_back(record("QUENDRAL.EXE;1", 42, 2052, 0));
  set_root(recs, 4096);
  // The writer left sector 23 for the first file; give the root its second sector.
  EXPECT_EQ(find("QUENDRAL.EXE"), std::make_pair(0, std::string("42 2052")));
  EXPECT_EQ(find("F0003.DAT"), std::make_pair(0, std::string("30 1")));
}

TEST_F(IsoDisc, DescriptorAndRootChecks) {
  const std::string pvd_msg = "sector 16 is not an ISO 9660 primary volume descriptor";
  struct Case {
    std::size_t offset;  // into sector 16's data
    std::vector<unsigned char> bytes;
    std::pair<int, std::string> want;
  } cases[] = {
      {0, {2}, {-1, pvd_msg}},
      {1, {'C', 'D', '0', '0', '2'}, {-1, pvd_msg}},
      {6, {2}, {-1, pvd_msg}},
      {166, {0, 0, 0, 0}, {-1, "the root directory (extent 22, 0 bytes) is not plausible"}},
      {166, {1, 0, 0x10, 0}, {-1, "the root directory (extent 22, 1048577 bytes) is not plausible"}},
      {158, {0xFF, 0xFF, 0xFF, 0x7F}, {-1, "the root directory (extent 2147483647, 2048 bytes) is not plausible"}},
      {158, {59, 0, 0, 0}, {-1, "the root directory: sectors 59..60 lie outside the image (60 sectors)"}},
      {158, {static_cast<unsigned char>(files.at("SONG.XA").lba), 0, 0, 0},
       {-1, "the root directory: sector " + std::to_string(files.at("SONG.XA").lba) +
                " is not the expected Mode 2 Form 1 sector"}},
  };
  const std::vector<unsigned char> original = bin;
  for (const Case& c : cases) {
    bin = original;
    std::memcpy(data(16) + c.offset, c.bytes.data(), c.bytes.size());
    if (c.offset == 158 && c.bytes[0] == 59) {
      u32 two = 4096;
      std::memcpy(data(16) + 166, &two, 4);
    }
    EXPECT_EQ(find("QUENDRAL.EXE"), c.want) << c.offset;
  }
}

TEST_F(IsoDisc, UnreadableSectorIsMinusTwo) {
  PcCdImage* img = open();
  fs::resize_file(t / "d.bin", 20 * 2352);  // the root directory is gone
  PcBootExe out{};
  char err[256];
  EXPECT_EQ(find_file(img, "QUENDRAL.EXE", &out, err, sizeof err), -2);
  EXPECT_STREQ(err, "the root directory: reading sector 22 of the image failed: short read");
  int status = 7;
  EXPECT_EQ(read_exe(img, "QUENDRAL.EXE", nullptr, &out, &status, err, sizeof err), nullptr);
  EXPECT_EQ(status, -2);
  pc_cd_image_close(img);
}

TEST_F(IsoDisc, ReadFileSizeChecksAndSpareSector) {
  PcCdImage* img = open();
  PcBootExe out{};
  u8* bytes = nullptr;
  char err[256];
  ASSERT_EQ(pc_cd_iso_read_image_file(img, "QUENDRAL.EXE", 6144, 6144, &out, &bytes, err, sizeof err), 0) << err;
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::memcmp(bytes, exe.data(), exe.size()), 0);
  // The spare sector is there to be written: a whole sector past the file.
  EXPECT_GE(usable_size(bytes), 4u * 2048);
  bytes[3 * 2048 + 2047] = 1;
  std::free(bytes);
  EXPECT_EQ(pc_cd_iso_read_image_file(img, "QUENDRAL.EXE", 6145, 9000, &out, &bytes, err, sizeof err), -1);
  EXPECT_STREQ(err, "QUENDRAL.EXE: implausible size 6144 (expected 6145 to 9000)");
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(pc_cd_iso_read_image_file(img, "QUENDRAL.EXE", 0, 6143, &out, &bytes, err, sizeof err), -1);
  EXPECT_STREQ(err, "QUENDRAL.EXE: implausible size 6144 (expected 0 to 6143)");
  EXPECT_EQ(pc_cd_iso_read_image_file(img, "SONG.XA", 0, 1 << 20, &out, &bytes, err, sizeof err), -1);
  EXPECT_EQ(std::string(err),
            "SONG.XA: sector " + std::to_string(files.at("SONG.XA").lba) + " is not the expected Mode 2 Form 1 sector");
  pc_cd_image_close(img);
}

TEST_F(IsoDisc, ReadExeDigestAndSizes) {
  int status;
  std::string sha = shell("sha1sum " + quote((t / "exe").string()), &status).substr(0, 40);
  ASSERT_EQ(status, 0);
  std::string upper = sha;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  PcCdImage* img = open();
  char err[256];
  for (const std::string& expected : {std::string(), sha, upper}) {
    PcBootExe out{};
    status = 9;
    u8* bytes = read_exe(img, "QUENDRAL.EXE", expected.empty() ? nullptr : expected.c_str(), &out, &status, err,
                         sizeof err);
    ASSERT_NE(bytes, nullptr) << err;
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(out.sha1, sha.c_str());
    EXPECT_EQ(out.lba, files.at("QUENDRAL.EXE").lba);
    EXPECT_EQ(out.header.text_address, 0x80010000u);
    EXPECT_EQ(out.header.text_size, 4096u);
    EXPECT_EQ(out.header.stack_address, 0x801FFFF0u);
    std::free(bytes);
  }
  PcBootExe out{};
  std::string wrong = sha;
  wrong[39] = wrong[39] == '0' ? '1' : '0';
  EXPECT_EQ(read_exe(img, "QUENDRAL.EXE", wrong.c_str(), &out, &status, err, sizeof err), nullptr);
  EXPECT_EQ(std::string(err), "QUENDRAL.EXE at LBA " + std::to_string(files.at("QUENDRAL.EXE").lba) +
                                  " has another SHA-1 than expected (this is not the disc image the build was made "
                                  "for)");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_exe(img, "MISSING.EXE", nullptr, &out, &status, err, sizeof err), nullptr);
  EXPECT_EQ(status, -1);
  pc_cd_image_close(img);
}

TEST_F(IsoDisc, SmallestExeAndOneByteLess) {
  write_file(t / "ok", exe_bytes(0x80010000, 4, 4));
  std::vector<unsigned char> shorter = exe_bytes(0x80010000, 4, 4);
  shorter.pop_back();
  write_file(t / "short", shorter);
  make_disc(t / "d.cue", {"--file", "OK.EXE=" + (t / "ok").string(), "--file", "SHORT.EXE=" + (t / "short").string()});
  bin = read_file(t / "d.bin");
  PcCdImage* img = open();
  PcBootExe out{};
  char err[256];
  u8* bytes = read_exe(img, "OK.EXE", nullptr, &out, nullptr, err, sizeof err);
  ASSERT_NE(bytes, nullptr) << err;
  EXPECT_EQ(out.size, 2052u);
  EXPECT_EQ(out.header.text_size, 4u);
  std::free(bytes);
  EXPECT_EQ(read_exe(img, "SHORT.EXE", nullptr, &out, nullptr, err, sizeof err), nullptr);
  EXPECT_STREQ(err, "SHORT.EXE: implausible size 2051 (expected 2052 to 4194304)");
  pc_cd_image_close(img);
}

}  // namespace
