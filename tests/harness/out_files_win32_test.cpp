// A drive path is taken as it stands, never through the working folder, which
// may hold a character the code page cannot carry.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness/out_files.h"
#include "harness/ramhash.h"
#include "host/files/confined.h"
#include "host/files/sha1.h"

namespace fs = std::filesystem;

namespace {

std::string slashed(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

TEST(WinOutFiles, ADriveRootNeedsNoWorkingFolder) {
  const fs::path t = fs::temp_directory_path() / "qor-drive-root";
  std::error_code ec;
  fs::remove_all(t, ec);
  fs::create_directories(t / "root" / "build");
  const fs::path odd = t / L"\u4e2d\u6587";
  fs::create_directories(odd);
  const fs::path before = fs::current_path();
  ASSERT_TRUE(SetCurrentDirectoryW(odd.wstring().c_str()));
  char cwd[PC_OUT_PATH];
  ASSERT_NE(pc_confined_cwd(cwd, sizeof cwd), 0) << "the working folder's name fits the code page";

  const std::string root = slashed((t / "root").string());
  ASSERT_EQ(root[1], ':');
  char out[PC_OUT_PATH], err[512] = "";
  EXPECT_EQ(pc_out_confine_dir(root.c_str(), "build", out, sizeof out, err, sizeof err), 0) << err;
  EXPECT_EQ(std::string(out), root + "/build");

  PcRamHash* h = pc_ramhash_open(root.c_str(), "build/p.json", "build/l.json", 0, 1, nullptr, err, sizeof err);
  EXPECT_NE(h, nullptr) << err;
  if (h) {
    const std::string body = "run 0x80000000 4 0xffff0000 * 0\n";
    char sha[41];
    pc_sha1_hex_of(body.data(), body.size(), sha);
    std::ofstream(t / "root" / "m.txt", std::ios::binary)
        << "rammask 1\nsha1 " << sha << "\nruns 1 words 4\n" << body << "end\n";
    EXPECT_EQ(pc_ramhash_set_mask(h, (root + "/m.txt").c_str(), err, sizeof err), 0) << err;
    pc_ramhash_close(h);
  }
  SetCurrentDirectoryW(before.wstring().c_str());
  fs::remove_all(t, ec);
}

// Under a double-byte code page (tools/test-windows.sh runs these with a
// Japanese locale): U+8868 is 0x95 0x5C in Shift JIS, a second byte that is
// no separator.
TEST(WinDoubleByte, OutputPathsKeepTheCharacterWhole) {
  if (GetACP() != 932) GTEST_SKIP() << "the process code page is " << GetACP() << ", not Shift JIS";
  char out[PC_OUT_PATH];
  ASSERT_EQ(normalise("C:/base", "\x95\x5C\\x.bin", out, sizeof out), 0);
  EXPECT_EQ(std::string(out), "C:/base/\x95\x5C/x.bin");
  EXPECT_EQ(pc_out_join(out, sizeof out, "C:/dir", "\x95\x5C.wav"), 0);
  EXPECT_EQ(std::string(out), "C:/dir/\x95\x5C.wav");
  EXPECT_EQ(pc_out_join(out, sizeof out, "C:/dir", "a\\b.wav"), -1) << "a real backslash is still refused";
}

}  // namespace
