#include "fuzz/scratch.h"

#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string g_dir;

void remove_dir() {
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
}

}  // namespace

const std::string& fuzz_scratch_dir() {
  if (g_dir.empty()) {
#ifdef _WIN32
    // No mkdtemp: a name of this process that no folder has yet.
    std::filesystem::path made;
    for (unsigned n = 0; made.empty(); ++n) {
      std::filesystem::path p = std::filesystem::temp_directory_path() /
                                ("qor-fuzz-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) made = p;
      else if (ec || n > 1000) {
        std::fprintf(stderr, "%s: cannot make a scratch folder\n", p.string().c_str());
        std::abort();
      }
    }
    g_dir = std::filesystem::canonical(made).generic_string();
#else
    std::string tmpl = (std::filesystem::temp_directory_path() / "qor-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    g_dir = std::filesystem::canonical(tmpl).string();
#endif
    std::atexit(remove_dir);
  }
  return g_dir;
}

std::string fuzz_scratch_write(const char* name, const void* data, std::size_t size) {
  std::string path = fuzz_scratch_dir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
  return path;
}
