// Whether a file the player chose is an image of the supported disc.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/cd/cd_image.h"
#include "console/cd/iso.h"
#include "host/files/files.h"
#include "host/settings/settings_internal.h"

namespace {

const char* const kNoDigest =
    "Disc readable. This copy of the program cannot tell whether it is Orvanta (USA): it was built "
    "without the game disc's fingerprint, so any disc with a boot program starts.";

int say(char* msg, std::size_t size, const char* text) {
  std::snprintf(msg, size, "%s", text);
  return -1;
}

// The file name's last extension is ".chd" in any case.
bool chd_named(const char* path) {
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '/');
  if (!dot || (slash && dot < slash) || std::strlen(dot) != 4) return false;
  const char* want = ".chd";
  for (int i = 0; i < 4; ++i)
    if ((dot[i] | 0x20) != want[i]) return false;
  return true;
}

}  // namespace

int check_disc(const char* path, const char* expected_sha1, char* msg, std::size_t size) {
  PcStat st{};
  if (!path || pc_win_stat(path, &st) != 0)
    return say(msg, size, errno == ENOENT || errno == ENOTDIR ? "file not found" : "cannot access this file");
  if (!pc_s_isreg(st.mode)) return say(msg, size, "not a CHD or CUE file");
  char err[1024];
  PcCdImage* image = pc_cd_image_open(path, err, sizeof err);
  if (!image) {
    // A cue sheet whose track file is missing says so in the image layer's words.
    if (std::strncmp(err, "cannot open the image ", 22) == 0)
      return say(msg, size, "cannot open the BIN file named by this CUE");
    if (std::strstr(err, kCdImageCutShort)) {
      std::snprintf(msg, size, "cannot read this disc image: %s", err);
      return -1;
    }
    return say(msg, size, chd_named(path) ? "cannot open this CHD file" : "not a CHD or CUE file");
  }
  PcBootExe exe{};
  int status = 0;
  bool can_compare = expected_sha1 && *expected_sha1;
  u8* bytes = read_exe(image, "QUENDRAL.EXE", can_compare ? expected_sha1 : nullptr, &exe, &status, err, sizeof err);
  pc_cd_image_close(image);
  if (bytes) {
    std::free(bytes);
    // MENDED: a build without the supported disc's digest refused every disc;
    // it cannot tell this disc from another, so it starts whatever holds a
    // boot executable, as the command line does, and says so.
    if (!can_compare) {
      std::snprintf(msg, size, "%s", kNoDigest);
      return 0;
    }
    if (size) msg[0] = 0;
    return 0;
  }
  if (status == -2) {
    std::snprintf(msg, size, "cannot read this disc image: %s", err);
    return -1;
  }
  return say(msg, size, "this is not Orvanta (USA)");
}

int pc_user_disc_check(const char* disc_path, char* msg, std::size_t size) {
  return check_disc(disc_path, QOR_SUPPORTED_EXE_SHA1, msg, size);
}
