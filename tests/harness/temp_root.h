// A throw-away data root with its build/ directory, removed afterwards.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

struct TempRoot {
  std::string root;
  TempRoot() {
#ifdef _WIN32
    // Named by the test and by how many roots it has made: a death test's
    // child (a new process here) runs the test from its start again and must
    // find the same root, which it neither empties nor removes.
    static std::string last_test;
    static unsigned made;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside";
    for (char& c : test)
      if (c == '/') c = '_';
    if (test != last_test) {
      last_test = test;
      made = 0;
    }
    child_ = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const fs::path p = fs::temp_directory_path() / ("qor-harness-" + test + "-" + std::to_string(made++));
    std::error_code ec;
    if (!child_) fs::remove_all(p, ec);
    fs::create_directories(p, ec);
    EXPECT_FALSE(ec) << p.string();
    root = fs::canonical(p).generic_string();
#else
    std::string tmpl = (fs::temp_directory_path() / "qor-harness-XXXXXX").string();
    const char* d = mkdtemp(tmpl.data());
    EXPECT_NE(d, nullptr);
    root = fs::canonical(tmpl).string();
#endif
    fs::create_directory(root + "/build");
  }
  ~TempRoot() {
    if (child_) return;
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  std::string at(const std::string& rel) const { return root + "/" + rel; }
  bool child_ = false;
};

inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_all(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Names in a directory that belong to the temporary files.
inline std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    if (n.rfind(".pcout-", 0) == 0) out.push_back(n);
  }
  return out;
}

// The Python interpreter the build found; a test that needs it fails without it.
inline std::string python() {
  const char* p = std::getenv("QOR_PYTHON");
  return p && *p ? p : "python3";
}

inline int run_python(const std::string& script, const std::vector<std::string>& args, std::string* out) {
  std::string name = (fs::temp_directory_path() / "qor-harness-py-XXXXXX").string();
  char* tmpl = name.data();
  int fd = mkstemp(tmpl);
  if (fd < 0) return -1;
  close(fd);
  write_all(tmpl, script);
  std::string cmd = python() + " " + tmpl;
  for (auto& a : args) cmd += " '" + a + "'";
  cmd += " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  out->clear();
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
  int rc = pclose(p);
  std::remove(tmpl);
  return rc;
}
