// The application-menu entry of a Linux desktop: a desktop file under
// $XDG_DATA_HOME/applications and the icon under the hicolor theme, each
// written whole into a temporary file and renamed into place.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/files/confined.h"
#include "host/files/files.h"
#include "host/files/png.h"
#include "host/startup.h"
#include "host/video/icon.h"

namespace {

// Names the desktop file and the icon file, and is also the Icon value in the entry. The desktop
// finds the icon by that name, so the three must stay the same.
constexpr const char* kAppId = "org.qor1.Orvanta";
// Sets the pixel buffer, the PNG's size and the theme folder's name together, so a change here
// keeps them in step.
constexpr int kIconSize = 256;

// Takes the error number as a value because errno may have changed by the time the message is
// written.
int fail(char* msg, std::size_t size, const std::string& what, int err) {
  std::snprintf(msg, size, "%s: %s", what.c_str(), std::strerror(err));
  return -1;
}

// The folder that holds applications/ and icons/: the parent of the
// player's data folder.
int data_home(std::string* out, char* msg, std::size_t size) {
  PcUserPaths paths;
  if (pc_user_paths(&paths, msg, size) != 0) return -1;
  std::string data = paths.data;
  std::size_t slash = data.rfind('/');
  // A slash at position 0 would make the parent the root folder, so that is refused along with a
  // path without a slash. "/home/u/.local/share/game" gives "/home/u/.local/share".
  if (slash == std::string::npos || slash == 0) {
    std::snprintf(msg, size, "cannot place the app menu entry beside %s", paths.data);
    return -1;
  }
  *out = data.substr(0, slash);
  return 0;
}

// Install and uninstall both build their paths with these two functions, so what one writes the
// other can find.
std::string desktop_path(const std::string& home) { return home + "/applications/" + kAppId + ".desktop"; }
std::string icon_path(const std::string& home) {
  return home + "/icons/hicolor/" + std::to_string(kIconSize) + "x" + std::to_string(kIconSize) + "/apps/" + kAppId +
         ".png";
}

// The Exec value: the program quoted as the desktop-entry rules ask (a
// backslash before '"', '`', '$' and '\' inside the quotes), then the
// string escape of the key file (every '\' doubled) and '%' doubled.
bool exec_value(const char* exe, std::string* out) {
  std::string quoted = "\"";
  for (const char* p = exe; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // A control character such as a line break would end the Exec line early, so the path is
    // refused.
    if (c < 0x20 || c == 0x7F) return false;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += static_cast<char>(c);
  }
  quoted += '"';
  out->clear();
  // This pass must follow the quoting, since it also doubles the backslashes added there. A '$' in
  // the path becomes \$ and then \\$, a single backslash ends up as four, and "50%" becomes
  // "50%%".
  for (char c : quoted) {
    if (c == '\\') *out += '\\';
    if (c == '%') *out += '%';
    *out += c;
  }
  *out += " --play";
  return true;
}

using Fill = bool (*)(std::FILE* f, const void* obj);

// Writes a temporary file beside path and renames it over path.
int publish(const std::string& path, Fill fill, const void* obj, char* msg, std::size_t size) {
  if (pc_user_ensure_parent(path.c_str(), msg, size) != 0) return -1;
  std::string tmp;
  std::FILE* f = nullptr;
  // A name already in use leads to another try, up to 100 times. A different error would come back
  // with a new name too, so it ends the loop.
  for (int attempt = 0; attempt < 100 && !f; ++attempt) {
    char x[6];
    pc_confined_random_chars(x, 6);
    // The temporary file lies in the target's own folder so that the rename stays within one file
    // system. x has no ending NUL, hence the explicit length.
    tmp = path.substr(0, path.rfind('/') + 1) + ".qor-desktop." + std::string(x, 6);
    // The "x" makes the open fail when the file exists, so another file is not overwritten.
    f = pc_win_fopen(tmp.c_str(), "wbx");
    if (!f && errno != EEXIST) break;
  }
  if (!f) return fail(msg, size, "cannot create a file beside " + path, errno);
  int err = 0;
  // The order is flush, sync, close, rename, so the final name appears after the data has been
  // written out. EIO stands in when errno is 0; otherwise such a failure would count as success.
  if (!fill(f, obj) || std::fflush(f) != 0) err = errno ? errno : EIO;
  if (!err && pc_win_fsync(pc_win_fileno(f)) != 0) err = errno ? errno : EIO;
  // The close runs even after an error, to release the file, but the first error is the one kept.
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
  if (!err && pc_win_rename(tmp.c_str(), path.c_str()) != 0) err = errno ? errno : EIO;
  if (err) {
    pc_win_remove(tmp.c_str());
    return fail(msg, size, "cannot write " + path, err);
  }
  return 0;
}

}  // namespace

void pc_usage_host_lines(std::FILE* f) {
  std::fputs("Linux: [--data-root DIR] (default: the folder that holds pc_game)\n", f);
  std::fputs("usage: pc_game --install-desktop | --uninstall-desktop (alone: the Linux app menu entry)\n", f);
}

int pc_desktop_install(const char* exe_path, char* msg, std::size_t size) {
  std::string home;
  if (data_home(&home, msg, size) != 0) return -1;
  std::string exec;
  if (!exec_value(exe_path, &exec)) {
    std::snprintf(msg, size, "the program's path holds a control character: %s", exe_path);
    return -1;
  }
  // Four bytes per pixel, 262,144 in all. The cast makes the product a size_t from the first
  // factor on.
  std::vector<unsigned char> px(static_cast<std::size_t>(kIconSize) * kIconSize * 4);
  if (pc_desktop_icon_pixels(kIconSize, px.data()) != 0) {
    std::snprintf(msg, size, "cannot draw the icon");
    return -1;
  }
  std::string entry = std::string("[Desktop Entry]\nType=Application\nName=Orvanta (PC port)\nExec=") + exec +
                      "\nIcon=" + kAppId + "\nTerminal=false\nCategories=Game;\n";
  std::string icon = icon_path(home), desktop = desktop_path(home);
  // The icon goes first, so the entry does not appear before the icon it names. If writing the
  // entry fails, the icon stays. The lambda captures nothing, as a plain Fill pointer requires,
  // and gets its data through obj.
  if (publish(icon, [](std::FILE* f, const void* obj) {
        return pc_png_write_rgba(f, static_cast<const unsigned char*>(obj), kIconSize, kIconSize) == 0;
      }, px.data(), msg, size) != 0)
    return -1;
  if (publish(desktop, [](std::FILE* f, const void* obj) {
        const std::string* s = static_cast<const std::string*>(obj);
        return std::fwrite(s->data(), 1, s->size(), f) == s->size();
      }, &entry, msg, size) != 0)
    return -1;
  std::printf("pc_game: app menu entry: %s\npc_game: icon: %s\n", desktop.c_str(), icon.c_str());
  return 0;
}

int pc_desktop_uninstall(char* msg, std::size_t size) {
  std::string home;
  if (data_home(&home, msg, size) != 0) return -1;
  for (const std::string& path : {desktop_path(home), icon_path(home)}) {
    // A file that is already gone is not an error, so uninstalling twice succeeds. Another failure
    // stops the loop, and the icon, second in the list, is then left in place.
    if (pc_win_remove(path.c_str()) == 0)
      std::printf("pc_game: removed %s\n", path.c_str());
    else if (errno != ENOENT)
      return fail(msg, size, "cannot remove " + path, errno);
  }
  return 0;
}
