// Every test binary starts from the same environment (SDL's dummy drivers, the
// default trap mode, and what its CMake entry adds), whoever runs it. (The
// private temporary folder of the Linux tests is not kept here: the Windows
// tests make and remove their own folders.)
#include <string>

#include "host/files/files.h"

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
      if (eq != std::string::npos) pc_win_setenv(item.substr(0, eq).c_str(), item.substr(eq + 1).c_str(), 1);
      start = end + 1;
    }
  }
} const g_test_env;

}  // namespace
