// Path forms, the data root and the user's folders on a POSIX host.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/files/files_internal.h"

int narrow(const char* in, std::size_t len, char* out, std::size_t size) {
  if (!in || !out || size == 0) {
    errno = EINVAL;
    return -1;
  }
  if (len >= size || std::memchr(in, 0, len) != nullptr) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(out, in, len);
  out[len] = 0;
  return 0;
}

void pc_path_slashes(char* path, unsigned) {
  for (char* p = path; *p; ++p)
    if (*p == '\\') *p = '/';
}

const char* pc_path_find(const char* path, char ch, unsigned) { return std::strchr(path, ch); }

int pc_win_fullpath(const char* path, char* out, std::size_t size) {
  if (!path || !out || size == 0) {
    errno = EINVAL;
    return -1;
  }
  if (!*path) {
    errno = ENOENT;
    return -1;
  }
  std::string whole;
  if (path[0] != '/') {
    std::vector<char> cwd(4096);
    while (!::getcwd(cwd.data(), cwd.size())) {
      if (errno != ERANGE || cwd.size() >= (1u << 20)) return -1;
      cwd.resize(cwd.size() * 2);
    }
    whole = cwd.data();
    whole += '/';
  }
  whole += path;
  // "." and ".." are taken out by name, so the path checked is the path opened.
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < whole.size()) {
    std::size_t j = whole.find('/', i);
    if (j == std::string::npos) j = whole.size();
    std::string comp = whole.substr(i, j - i);
    if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(std::move(comp));
    }
    i = j + 1;
  }
  std::string result;
  for (const auto& p : parts) {
    result += '/';
    result += p;
  }
  if (result.empty() || whole.back() == '/') result += '/';
  return narrow(result.data(), result.size(), out, size);
}

char* pc_win_realpath(const char* path, char* buf) {
  char full[PC_WIN_PATH];
  if (pc_win_plain_path(path, 0) != 0) return nullptr;
  if (pc_win_fullpath(path, full, sizeof full) != 0) return nullptr;
  char* out = buf;
  if (!out) {
    out = static_cast<char*>(std::malloc(PC_WIN_PATH));
    if (!out) {
      errno = ENOMEM;
      return nullptr;
    }
  }
  std::memcpy(out, full, std::strlen(full) + 1);
  return out;
}

int pc_win_setenv(const char* name, const char* value, int overwrite) {
  return ::setenv(name, value, overwrite);
}

namespace {

// The folder the desktop keeps the user's settings in: XDG_CONFIG_HOME, else
// .config in HOME, else in the home folder the system records for the user.
int config_home(char* out, std::size_t size) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return narrow(xdg, std::strlen(xdg), out, size);
  std::string home;
  const char* env = std::getenv("HOME");
  if (env && env[0] == '/') {
    home = env;
  } else {
    std::vector<char> scratch(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, scratch.data(), scratch.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/') {
      errno = ENOENT;
      return -1;
    }
    home = found->pw_dir;
  }
  home += "/.config";
  return narrow(home.data(), home.size(), out, size);
}

char g_root[PC_WIN_PATH];
bool g_root_known = false;

}  // namespace

int pc_win_appdata(char* out, std::size_t size) { return config_home(out, size); }

const char* pc_win_data_root() {
  if (g_root_known) return g_root;
  char raw[4096];
  ssize_t n = ::readlink("/proc/self/exe", raw, sizeof raw);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof raw) return nullptr;
  std::size_t cut = static_cast<std::size_t>(n);
  while (cut > 0 && raw[cut - 1] != '/') --cut;
  if (cut == 0) return nullptr;
  if (narrow(raw, cut - 1, g_root, sizeof g_root) != 0) return nullptr;
  g_root_known = true;
  return g_root;
}

int pc_win_set_data_root(const char* path) {
  char full[PC_WIN_PATH];
  if (!path || pc_win_fullpath(path, full, sizeof full) != 0) return -1;
  struct stat st{};
  if (::stat(full, &st) != 0) return -1;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return -1;
  }
  std::size_t len = std::strlen(full);
  if (len > 1 && full[len - 1] == '/') full[len - 1] = 0;
  std::memcpy(g_root, full, std::strlen(full) + 1);
  g_root_known = true;
  return 0;
}
