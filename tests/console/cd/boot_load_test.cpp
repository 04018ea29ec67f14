// The boot load from an attached disc through the emulated drive, from cue/BIN
// and from a CHD of the same BIN.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/cd/cd_lib.h"
#include "console/cd/iso.h"
#include "console/memory/memory.h"
#include "tools/disc_fixture.h"

namespace {

using namespace qor_test;

// Builds a disc image with an executable and a data file, boots the executable through the
// emulated drive and checks what lands in console RAM. The fixture fills both files from one byte
// pattern and takes the executable's digest from the raw image, so the loader is compared with a
// value it did not compute. Both tests attach an image and fill RAM with 0xCC before loading, so
// untouched bytes stay recognisable. The linked bounds give the bss range that a successful load
// must clear.
constexpr u32 kLinkedStart = 0x80098158, kLinkedEnd = 0x800C5688;

struct BootDisc : ::testing::Test {
  TempDir t;
  std::vector<unsigned char> text = std::vector<unsigned char>(300000);
  std::map<std::string, DiscFile> files;
  std::string sha;

  void SetUp() override {
    // i * 13 repeats after 256 bytes, so i >> 10 shifts the pattern by one per KiB and a
    // neighbouring sector read by mistake shows up. The added 1 makes the first byte 1, not 0.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<unsigned char>(i * 13 + (i >> 10) + 1);
    write_file(t / "text", text);
    files = make_disc(t / "d.cue", {"--exe", "QUENDRAL.EXE=" + (t / "text").string() + ",text=0x80010000",
                                    "--file", "OTHER.DAT=" + (t / "text").string()});
    // The EXE's bytes as the disc holds them, for an independent digest.
    const std::vector<unsigned char> bin = read_file(t / "d.bin");
    const DiscFile e = files.at("QUENDRAL.EXE");
    std::vector<unsigned char> exe;
    for (u32 k = 0; k * 2048 < e.size; ++k)
      exe.insert(exe.end(), bin.begin() + (e.lba + k) * 2352 + 24, bin.begin() + (e.lba + k) * 2352 + 24 + 2048);
    // The loop copies whole sectors, so whatever lies beyond the file's recorded size is cut
    // before hashing.
    exe.resize(e.size);
    write_file(t / "exe", exe);
    int status;
    sha = shell("sha1sum " + quote((t / "exe").string()), &status).substr(0, 40);
    ASSERT_EQ(status, 0);
  }

  void attach(const fs::path& p) {
    char err[256];
    ASSERT_EQ(pc_cd_open_image(p.string().c_str(), err, sizeof err), 0) << err;
    ASSERT_NE(pc_cd_image(), nullptr);
  }

  void expect_loaded(const PcBootExe& out) {
    EXPECT_EQ(out.lba, files.at("QUENDRAL.EXE").lba);
    EXPECT_EQ(out.size, files.at("QUENDRAL.EXE").size);
    EXPECT_STREQ(out.sha1, sha.c_str());
    EXPECT_EQ(out.header.text_address, 0x80010000u);
    const u32 text_size = out.header.text_size;
    // 300,000 bytes round up to 147 sectors, 301,056 bytes, which leaves 1,056 bytes of zero
    // padding.
    EXPECT_EQ(text_size, (300000u + 2047) / 2048 * 2048);
    EXPECT_STREQ(out.bss.source, "linked");
    EXPECT_EQ(out.bss.address, kLinkedStart);
    EXPECT_EQ(out.bss.size, kLinkedEnd - kLinkedStart);
    // The text as in the file (padded with zeros to whole sectors), the bss
    // cleared, the rest untouched.
    EXPECT_EQ(std::memcmp(ps1ram + 0x10000, text.data(), text.size()), 0);
    EXPECT_EQ(ps1ram[0x10000 + text_size - 1], 0);
    EXPECT_EQ(ps1ram[0x10000 + text_size], 0xCC);
    // The mask turns an address into a RAM offset, 0x80098158 into 0x98158. A step of 97 samples
    // the range, and ASSERT stops at the first byte that was not cleared.
    for (u32 a = kLinkedStart & 0x1FFFFF; a < (kLinkedEnd & 0x1FFFFF); a += 97) ASSERT_EQ(ps1ram[a], 0) << std::hex << a;
    EXPECT_EQ(ps1ram[kLinkedEnd & 0x1FFFFF], 0xCC);
    EXPECT_EQ(ps1ram[0xFFFF], 0xCC);
  }
};

TEST_F(BootDisc, LoadsFromCueAndFromChd) {
  make_chd(t / "d.cue", t / "d.chd");
  for (const char* image : {"d.cue", "d.chd"}) {
    attach(t / image);
    std::memset(ps1ram, 0xCC, sizeof ps1ram);
    // An upper-case digest must match too, while the loader still reports it in lower case.
    std::string upper = sha;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    PcBootExe out{};
    char err[256] = "";
    const u64 before = pc_cd_now();
    ASSERT_EQ(pc_exe_boot_load("QUENDRAL.EXE", upper.c_str(), kLinkedStart, kLinkedEnd, &out, err, sizeof err), 0)
        << image << ": " << err;
    expect_loaded(out);
    EXPECT_GT(pc_cd_now(), before) << "the reads went through the drive's clock";
  }
}

TEST_F(BootDisc, AttachedImageLookupsAndFailures) {
  attach(t / "d.cue");
  char err[256];
  PcBootExe out{};
  std::memset(ps1ram, 0xCC, sizeof ps1ram);
  ASSERT_EQ(CdInit(), 1);
  ASSERT_EQ(pc_cd_iso_find("other.dat", &out, err, sizeof err), 0) << err;
  EXPECT_EQ(out.lba, files.at("OTHER.DAT").lba);
  u8* bytes = nullptr;
  ASSERT_EQ(pc_cd_iso_read_file("OTHER.DAT", 1, 1 << 20, &out, &bytes, err, sizeof err), 0) << err;
  EXPECT_EQ(std::memcmp(bytes, text.data(), text.size()), 0);
  std::free(bytes);
  EXPECT_EQ(pc_cd_iso_read_file("OTHER.DAT", 1, 1000, &out, &bytes, err, sizeof err), -1);
  EXPECT_STREQ(err, "OTHER.DAT: implausible size 300000 (expected 1 to 1000)");

  std::string wrong(40, '0');
  EXPECT_EQ(pc_exe_boot_load("QUENDRAL.EXE", wrong.c_str(), kLinkedStart, kLinkedEnd, &out, err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "QUENDRAL.EXE at LBA " + std::to_string(files.at("QUENDRAL.EXE").lba) +
                                  " has another SHA-1 than expected (this is not the disc image the build was made "
                                  "for)");
  EXPECT_EQ(ps1ram[0x10000], 0xCC) << "nothing is loaded after a refusal";
  // Equal bounds make an empty range; the address itself lies inside the 2 MiB of RAM, so
  // emptiness is what gets refused.
  EXPECT_EQ(pc_exe_boot_load("QUENDRAL.EXE", nullptr, 0x80100000, 0x80100000, &out, err, sizeof err), -1);
  EXPECT_STREQ(err,
               "the header has no bss range and the linked bounds 0x80100000..0x80100000 are empty or outside RAM");
  EXPECT_EQ(pc_exe_boot_load("NOPE.EXE", nullptr, kLinkedStart, kLinkedEnd, &out, err, sizeof err), -1);
  EXPECT_STREQ(err, "\"NOPE.EXE\" is not in the root directory");
}

}  // namespace
