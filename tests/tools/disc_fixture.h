// Test discs: cue/BIN images written by tools/mkdisc.py and CHDs made from them by chdman.
//
// The Windows build cannot run those Linux programs. With QOR_FIXTURES set,
// the Linux build keeps, after each command, the test folder the command
// wrote into and its output, under QOR_FIXTURES/<suite>.<test>/<n>/; the
// Windows build then runs no command but lays that folder back in place.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qor_test {

namespace fs = std::filesystem;

struct DiscFile {
  int lba;
  unsigned size;
};

inline std::vector<unsigned char> read_file(const fs::path& p);
inline void write_text(const fs::path& p, const std::string& text);

// The live test folders, newest last: a command's folder is the one it names.
inline std::vector<fs::path>& temp_dirs() {
  static std::vector<fs::path> dirs;
  return dirs;
}

// Where the current command's recorded folder lies: "" without QOR_FIXTURES.
inline fs::path fixture_slot() {
  const char* root = std::getenv("QOR_FIXTURES");
  if (!root || !*root) return {};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
  std::replace(test.begin(), test.end(), '/', '_');
  static std::string last;
  static int n;
  if (test != last) {
    last = test;
    n = 0;
  }
  return fs::path(root) / test / std::to_string(n++);
}

inline const fs::path* command_dir(const std::string& cmd) {
  const auto& dirs = temp_dirs();
  for (auto it = dirs.rbegin(); it != dirs.rend(); ++it)
    if (cmd.find(it->string()) != std::string::npos || cmd.find(it->generic_string()) != std::string::npos)
      return &*it;  // named in either form of its separators
  return nullptr;
}

// Runs a shell command; its standard output, and its exit status in *status.
inline std::string shell(const std::string& cmd, int* status) {
  const fs::path slot = fixture_slot();
  const fs::path* dir = command_dir(cmd);
  std::string out;
#ifdef _WIN32
  *status = -1;
  if (slot.empty()) return "no QOR_FIXTURES folder for: " + cmd;
  std::vector<unsigned char> text = read_file(slot / "output");
  std::error_code ec;
  if (!fs::exists(slot / "output", ec)) return "no recorded fixture " + slot.string() + " for: " + cmd;
  out.assign(text.begin(), text.end());
  std::vector<unsigned char> code = read_file(slot / "status");
  *status = std::atoi(std::string(code.begin(), code.end()).c_str());
  if (dir && fs::exists(slot / "dir", ec))
    fs::copy(slot / "dir", *dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) out += "\ncannot lay back " + slot.string() + ": " + ec.message();
  return out;
#else
  std::FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = ::pclose(p);
  if (!slot.empty()) {
    fs::remove_all(slot);
    fs::create_directories(slot);
    write_text(slot / "output", out);
    write_text(slot / "status", std::to_string(*status));
    if (dir) fs::copy(*dir, slot / "dir", fs::copy_options::recursive);
  }
  return out;
#endif
}

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline void write_file(const fs::path& p, const std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(p.string().c_str(), "wb");
  ASSERT_NE(f, nullptr) << p;
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
}

inline void write_text(const fs::path& p, const std::string& text) {
  write_file(p, std::vector<unsigned char>(text.begin(), text.end()));
}

inline std::vector<unsigned char> read_file(const fs::path& p) {
  std::vector<unsigned char> v;
  if (std::FILE* f = std::fopen(p.string().c_str(), "rb")) {
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
    std::fclose(f);
  }
  return v;
}

// mkdisc.py with the given arguments (see its usage); the files and where they lie.
inline std::map<std::string, DiscFile> make_disc(const fs::path& cue, const std::vector<std::string>& args) {
  std::string cmd = "python3 " + quote(QOR_SOURCE_DIR "/tools/mkdisc.py") + " " + quote(cue.string());
  for (const std::string& a : args) cmd += " " + quote(a);
  int status;
  std::string out = shell(cmd, &status);
  std::map<std::string, DiscFile> files;
  EXPECT_EQ(status, 0) << cmd << "\n" << out;
  char name[256];
  int lba;
  unsigned size;
  for (std::size_t pos = 0; pos < out.size();) {
    std::size_t end = out.find('\n', pos);
    std::string line = out.substr(pos, end - pos);
    if (std::sscanf(line.c_str(), "%255s %d %u", name, &lba, &size) == 3) files[name] = DiscFile{lba, size};
    pos = end == std::string::npos ? out.size() : end + 1;
  }
  return files;
}

// chdman createcd; extra options such as "-c none" (an uncompressed CHD that
// chdman can edit). chdman 0.251 writes compressed CHDs of under about 100
// sectors that it cannot read back itself: give such discs --sectors 200.
inline void make_chd(const fs::path& cue, const fs::path& chd, const std::string& extra = "") {
  int status;
  std::string out = shell("command -v chdman", &status);
  ASSERT_EQ(status, 0) << "chdman is not installed (mame-tools; tools/deps.sh installs it)";
  fs::remove(chd);
  std::string cmd = "chdman createcd -i " + quote(cue.string()) + " -o " + quote(chd.string()) + " " + extra;
  out = shell(cmd, &status);
  ASSERT_EQ(status, 0) << cmd << "\n" << out;
}

// chdman's metadata edits on an uncompressed CHD.
inline void chd_meta(const fs::path& chd, const std::string& op, const std::string& tag, int index,
                     const std::string& text = "") {
  std::string cmd = "chdman " + op + " -i " + quote(chd.string()) + " -t " + tag + " -ix " + std::to_string(index);
  if (op == "addmeta") cmd += " -vt " + quote(text);
  int status;
  std::string out = shell(cmd, &status);
  ASSERT_EQ(status, 0) << cmd << "\n" << out;
}

// A fresh directory per test, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised suite's name holds a '/': one folder, not two.
    std::string name = "qor-" + std::string(info ? info->test_suite_name() : "t") + "-" + (info ? info->name() : "x") +
                       "-" + std::to_string(::getpid());
    std::replace(name.begin(), name.end(), '/', '_');
    path = fs::temp_directory_path() / name;
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(path);
    temp_dirs().push_back(path);
  }
  ~TempDir() {
    auto& dirs = temp_dirs();
    dirs.erase(std::find(dirs.begin(), dirs.end(), path));
    // On Windows a disc image still attached keeps its file.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  fs::path operator/(const std::string& s) const { return path / s; }
};

}  // namespace qor_test
