// The player's folders, path values of the settings file and the recent list.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/files/files.h"
#include "host/settings/settings_internal.h"

int path_for(const char* xdg, const char* home_sub, const char* suffix, char* out, std::size_t size) {
  const char* dir = pc_win_getenv(xdg);
  const char* home = pc_win_getenv("HOME");
  int n = 0;
  if (absolute(dir)) {
    n = std::snprintf(out, size, "%s/qor-pc%s", dir, suffix);
  } else if (absolute(home)) {
    n = std::snprintf(out, size, "%s/%s/qor-pc%s", home, home_sub, suffix);
  } else if (home && *home) {
    return -1;  // a relative HOME is a mistake, not a reason to look elsewhere
  } else {
    char appdata[PC_USER_PATH];
    if (pc_win_appdata(appdata, sizeof appdata) != 0) return -1;
    n = std::snprintf(out, size, "%s/qor-pc%s", appdata, suffix);
  }
  return n < 0 || static_cast<std::size_t>(n) >= size ? -1 : 0;
}

int pc_user_paths(PcUserPaths* paths, char* msg, std::size_t size) {
  if (path_for("XDG_CONFIG_HOME", ".config", "/config.ini", paths->settings, PC_USER_PATH) != 0 ||
      path_for("XDG_DATA_HOME", ".local/share", "", paths->data, PC_USER_PATH) != 0) {
    std::snprintf(msg, size,
                  "player paths need absolute HOME or XDG_CONFIG_HOME/XDG_DATA_HOME, and paths shorter than %d bytes",
                  static_cast<int>(PC_USER_PATH));
    return -1;
  }
  int a = std::snprintf(paths->card1, PC_USER_PATH, "%s/card1.mcd", paths->data);
  int b = std::snprintf(paths->card2, PC_USER_PATH, "%s/card2.mcd", paths->data);
  if (a < 0 || b < 0 || static_cast<std::size_t>(a) >= PC_USER_PATH || static_cast<std::size_t>(b) >= PC_USER_PATH) {
    std::snprintf(msg, size, "the player card path is too long");
    return -1;
  }
  return 0;
}

int pc_user_ensure_parent(const char* path, char* msg, std::size_t size) {
  std::size_t len = std::strlen(path);
  if (len >= PC_USER_PATH) {
    std::snprintf(msg, size, "the player path is too long");
    return -1;
  }
  char part[PC_USER_PATH];
  for (std::size_t i = 1; i < len; ++i) {
    if (path[i] != '/' && path[i] != '\\') continue;
    if (i == 2 && path[1] == ':') continue;  // "C:/" is the drive itself
    std::memcpy(part, path, i);
    part[i] = 0;
    if (pc_win_mkdir(part) == 0) continue;
    int err = errno;
    PcStat st{};
    if (err == EEXIST) {
      if (pc_win_stat(part, &st) == 0 && pc_s_isdir(st.mode)) continue;
      err = ENOTDIR;
    }
    std::snprintf(msg, size, "cannot create player directory %s: %s", part, std::strerror(err));
    return -1;
  }
  return 0;
}

int pc_user_resolve_path(const char* path, char* out) {
  if (!path || !*path) return -1;
  return pc_win_fullpath(path, out, PC_USER_PATH);
}

int pc_user_disc_path(const char* settings_path, const char* value, char* out, std::size_t out_size) {
  if (!value || !*value || out_size == 0) return -1;
  std::size_t vlen = std::strlen(value);
  if (absolute(value)) {
    if (vlen >= out_size) return -1;
    std::memcpy(out, value, vlen + 1);
    return 0;
  }
  const char* slash = settings_path ? std::strrchr(settings_path, '/') : nullptr;
  if (!slash) return -1;
  std::size_t dir = static_cast<std::size_t>(slash - settings_path);
  if (dir + 1 + vlen >= out_size) return -1;
  std::memmove(out + dir + 1, value, vlen + 1);  // value may live in out
  std::memcpy(out, settings_path, dir);
  out[dir] = '/';
  return 0;
}

int pc_user_config_add_recent(PcUserConfig* rec, const char* disc_path) {
  char fresh[PC_USER_PATH];
  if (pc_user_resolve_path(disc_path, fresh) != 0) return -1;
  std::string kept[PC_USER_RECENT - 1];
  int count = 0;
  for (int i = 0; i < PC_USER_RECENT && count < PC_USER_RECENT - 1; ++i) {
    const char* old = rec->recent[i];
    if (!old[0]) continue;
    char abs_old[PC_USER_PATH];
    if (pc_user_resolve_path(old, abs_old) == 0 && std::strcmp(abs_old, fresh) == 0) continue;
    kept[count++] = old;
  }
  std::memset(rec->recent, 0, sizeof rec->recent);
  std::memcpy(rec->recent[0], fresh, std::strlen(fresh) + 1);
  for (int i = 0; i < count; ++i) std::memcpy(rec->recent[i + 1], kept[i].c_str(), kept[i].size() + 1);
  return 0;
}
