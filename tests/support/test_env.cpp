// Every test binary starts from the same environment (SDL's dummy drivers, the
// default trap mode, and what its CMake entry adds), whoever runs it, and
// leaves the temporary folder as it found it: its tests (and every process
// they start) get a private TMPDIR, which must be empty again at the end.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct TestEnv {
  TestEnv() {
    const std::string all = QOR_TEST_ENV;
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find('|', start);
      if (end == std::string::npos) end = all.size();
      const std::string item = all.substr(start, end - start);
      const std::size_t eq = item.find('=');
      if (eq != std::string::npos) setenv(item.substr(0, eq).c_str(), item.substr(eq + 1).c_str(), 1);
      start = end + 1;
    }
  }
} const g_test_env;

// A death test's child started again as a process of its own ("threadsafe"
// style); it ends without its fixture's clean-up.
bool death_test_child() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return args.find("--gtest_internal_run_death_test") != std::string::npos;
}

constexpr const char* kChildren = "death-test-children";
std::string g_private_dir;
pid_t g_owner;

// At exit, after the clean-ups the tests registered themselves: what is
// left fails the run, and the folder goes all the same. A death test's
// forked child that exits runs this too, and leaves it to its parent.
void check_private_tmp() {
  if (getpid() != g_owner) return;
  namespace fs = std::filesystem;
  std::string left;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_private_dir, ec))
    if (e.path().filename() != kChildren) left += " " + e.path().filename().string();
  fs::remove_all(g_private_dir, ec);
  if (left.empty()) return;
  std::fprintf(stderr, "left in the temporary folder by this binary's tests:%s\n", left.c_str());
  std::fflush(stderr);
  _exit(1);
}

// Made when the tests start (not when the binary only lists them). A death
// test's child, started again with the variable set, works in a folder of
// its parent's, which the parent removes without counting it.
class PrivateTmp : public ::testing::Environment {
 public:
  void SetUp() override {
    if (const char* parent = std::getenv("QOR_TEST_TMP")) {
      if (!death_test_child()) return;
      const std::filesystem::path dir = std::filesystem::path(parent) / kChildren;
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      setenv("TMPDIR", dir.c_str(), 1);
      return;
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "qor-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      ADD_FAILURE() << "cannot make a private temporary folder " << tmpl;
      return;
    }
    g_private_dir = tmpl;
    g_owner = getpid();
    setenv("QOR_TEST_TMP", tmpl.c_str(), 1);
    setenv("TMPDIR", tmpl.c_str(), 1);
    std::atexit(check_private_tmp);
  }
};

[[maybe_unused]] ::testing::Environment* const g_private_tmp = ::testing::AddGlobalTestEnvironment(new PrivateTmp);

}  // namespace
