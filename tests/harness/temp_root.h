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
    // No mkdtemp: a name of this process that no folder has yet.
    fs::path made;
    for (unsigned n = 0; made.empty() && n < 1000; ++n) {
      fs::path p = fs::temp_directory_path() /
                   ("qor-harness-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
      std::error_code ec;
      if (fs::create_directory(p, ec)) made = p;
    }
    EXPECT_FALSE(made.empty());
    root = fs::canonical(made).generic_string();
#else
    std::string tmpl = (fs::temp_directory_path() / "qor-harness-XXXXXX").string();
    const char* d = mkdtemp(tmpl.data());
    EXPECT_NE(d, nullptr);
    root = fs::canonical(tmpl).string();
#endif
    fs::create_directory(root + "/build");
  }
  ~TempRoot() {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  std::string at(const std::string& rel) const { return root + "/" + rel; }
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
