/*
 * Builds small disc images on the fly and checks the result and exact message that check_disc()
 * gives for each. ps_exe() makes boot executables that differ only in their fill byte, the
 * fixture's tools pack them into CUE and CHD images, and sha1sum() supplies the digest that the
 * good disc must match. Broken images are then derived from the good one by cutting it short,
 * pointing at a missing BIN or damaging the CHD's data. The last part repeats the check without a
 * digest and through the program's own entry point.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/settings/settings.h"
#include "host/settings/settings_internal.h"
#include "tools/disc_fixture.h"

namespace {

using namespace qor_test;

// A PS-X EXE: the 2,048-byte header and `text` bytes loaded at 0x80010000.
std::vector<unsigned char> ps_exe(unsigned char fill, unsigned text = 2048) {
  std::vector<unsigned char> v(2048 + text, fill);
  std::memset(v.data(), 0, 2048);
  std::memcpy(v.data(), "PS-X EXE", 8);
  auto put32 = [&](unsigned at, unsigned x) {
    // Writes the lowest byte first, so 0x80010000 is stored as 00 00 01 80.
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<unsigned char>(x >> (8 * i));
  };
  put32(0x10, 0x80010000u);
  put32(0x18, 0x80010000u);
  put32(0x1C, text);
  put32(0x30, 0x801FFFF0u);
  return v;
}

// sha1sum's digest of a file.
std::string sha1sum(const fs::path& p) {
  int status = 0;
  std::string out = shell("sha1sum " + quote(p.generic_string()), &status);
  EXPECT_EQ(status, 0) << out;
  // The digest is the first 40 characters of sha1sum's line, ahead of the file name.
  return out.substr(0, 40);
}

TEST(DiscCheck, EveryRoadEndsInItsMessage) {
  TempDir t;
  write_file(t / "QUENDRAL.EXE", ps_exe(0x11));
  write_file(t / "OTHER.EXE", ps_exe(0x22));
  // The expected digest comes from an outside tool, so the program's own hashing is tested against
  // it and not against itself.
  std::string want = sha1sum(t / "QUENDRAL.EXE");
  make_disc(t / "good.cue", {"--file", "QUENDRAL.EXE=" + (t / "QUENDRAL.EXE").generic_string(), "--sectors", "200"});
  make_disc(t / "other.cue", {"--file", "QUENDRAL.EXE=" + (t / "OTHER.EXE").generic_string()});
  make_disc(t / "noexe.cue", {"--file", "README.TXT=" + (t / "OTHER.EXE").generic_string()});
  make_chd(t / "good.cue", t / "good.chd");
  // Cut on a sector boundary past the boot executable: every sector it holds
  // reads, but its volume declares 200.
  std::vector<unsigned char> cut = read_file(t / "good.bin");
  // 150 sectors of 2352 bytes make 352,800 bytes, while the volume inside still declares the 200
  // sectors asked for above.
  cut.resize(150 * 2352);
  write_file(t / "cut.bin", cut);
  write_text(t / "cut.cue", "FILE \"cut.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
  make_chd(t / "cut.cue", t / "cut.chd");
  write_text(t / "orphan.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
  write_text(t / "notes.txt", "just some text\n");
  write_text(t / "broken.CHD", "not really a CHD file, only text");
  write_text(t / "plain", "x");
  // A folder with a disc's extension exists but is no file, and must be told apart from a missing
  // one.
  fs::create_directory(t / "folder.cue");

  struct Case {
    std::string path;
    const char* msg;  // "" = verified
  } cases[] = {
      {(t / "good.cue").generic_string(), ""},
      {(t / "good.chd").generic_string(), ""},
      {(t / "other.cue").generic_string(), "this is not Orvanta (USA)"},
      {(t / "noexe.cue").generic_string(), "this is not Orvanta (USA)"},
      {(t / "missing.cue").generic_string(), "file not found"},
      {(t / "nodir/x.cue").generic_string(), "file not found"},
      {(t / "plain/x.cue").generic_string(), "file not found"},
      {(t / "folder.cue").generic_string(), "not a CHD or CUE file"},
      {(t / "notes.txt").generic_string(), "not a CHD or CUE file"},
      {(t / "broken.CHD").generic_string(), "cannot open this CHD file"},
      {(t / "orphan.cue").generic_string(), "cannot open the BIN file named by this CUE"},
  };
  for (const char* name : {"cut.cue", "cut.chd"}) {
    const std::string path = (t / name).generic_string();
    char msg[512];
    EXPECT_EQ(check_disc(path.c_str(), want.c_str(), msg, sizeof msg), -1) << path;
    EXPECT_EQ(std::string(msg), "cannot read this disc image: \"" + path +
                                    "\" is cut short: only 150 sectors of the 200 its volume declares are in the image");
  }
  for (const auto& c : cases) {
    // The planted text shows that a verified disc leaves an empty message, not whatever was in the
    // buffer.
    char msg[512] = "stale";
    int r = check_disc(c.path.c_str(), want.c_str(), msg, sizeof msg);
    EXPECT_EQ(r, *c.msg ? -1 : 0) << c.path << ": " << msg;
    EXPECT_STREQ(msg, c.msg) << c.path;
  }
  // A CHD whose compressed sectors are damaged (its header, track metadata
  // and hunk map intact) opens but cannot be read.
  std::vector<unsigned char> chd = read_file(t / "good.chd");
  ASSERT_GT(chd.size(), 124u);
  // CHD numbers are stored with the highest byte first, so each step shifts the value up before
  // adding a byte.
  auto be64 = [&](std::size_t at) {
    std::uint64_t x = 0;
    for (int i = 0; i < 8; ++i) x = x << 8 | chd[at + i];
    return static_cast<std::size_t>(x);
  };
  std::size_t map = be64(40), meta = be64(48);
  // The metadata entry has a 16-byte head whose bytes 5 to 7 hold the length of what follows, so
  // this is where the entry ends.
  std::size_t meta_end = meta + 16 + (chd[meta + 5] << 16 | chd[meta + 6] << 8 | chd[meta + 7]);
  ASSERT_EQ(be64(meta + 8), 0u) << "one metadata entry";
  ASSERT_LT(meta_end, map);
  // Only the bytes between the end of the metadata and the start of the map are changed. The
  // asserts above make sure that the metadata is a single entry lying before the map, so that this
  // range misses both.
  for (std::size_t i = meta_end; i < map; ++i) chd[i] ^= 0x5A;
  write_file(t / "damaged.chd", chd);
  char damaged[512];
  EXPECT_EQ(check_disc((t / "damaged.chd").generic_string().c_str(), want.c_str(), damaged, sizeof damaged), -1);
  EXPECT_EQ(std::string(damaged).rfind("cannot read this disc image: ", 0), 0u) << damaged;

  // Without a digest a readable disc with a boot executable starts, saying
  // that its digest was not checked; a disc without the executable does not.
  const char* no_digest =
      "Disc readable. This copy of the program cannot tell whether it is Orvanta (USA): it was built "
      "without the game disc's fingerprint, so any disc with a boot program starts.";
  struct Unchecked {
    std::string path;
    int result;
    const char* msg;
  } unchecked[] = {
      {(t / "good.cue").generic_string(), 0, no_digest},
      {(t / "other.cue").generic_string(), 0, no_digest},
      {(t / "noexe.cue").generic_string(), -1, "this is not Orvanta (USA)"},
      {(t / "missing.cue").generic_string(), -1, "file not found"},
  };
  // The program's own digest, when the build has one, is not the test disc's.
  char own[512];
  // This goes through the public entry point, which takes no digest from the caller. The expected
  // result therefore follows from whether the build has one.
  EXPECT_EQ(pc_user_disc_check((t / "good.cue").generic_string().c_str(), own, sizeof own), *QOR_SUPPORTED_EXE_SHA1 ? -1 : 0);
  EXPECT_STREQ(own, *QOR_SUPPORTED_EXE_SHA1 ? "this is not Orvanta (USA)" : no_digest);
  // A null digest and an empty one must behave alike. Even other.cue passes here, since its
  // executable is present and there is nothing to compare it with.
  for (const auto& c : unchecked)
    for (const char* digest : {static_cast<const char*>(nullptr), ""}) {
      char msg[512];
      EXPECT_EQ(check_disc(c.path.c_str(), digest, msg, sizeof msg), c.result) << c.path;
      EXPECT_STREQ(msg, c.msg) << c.path;
    }
}

}  // namespace
