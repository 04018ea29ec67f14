// The card host's texts and path forms on a POSIX host: symbolic links stand
// for the reparse points of Windows, errno for its error numbers.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "console/card/cardhost_internal.h"

const char* const kCardNotPlain =
    "%s: card must be an unchanged plain raw 131072-byte image (no symbolic link or hard link)";
const char* const kCardDirNotPlain = "%s: card directory is a symbolic link, not a directory, or too deep";

std::size_t card_drive_length(const char*) { return 0; }
std::size_t card_root_length(const char* path) { return path[0] == '/' ? 1 : 0; }

void card_short_name(const char* name, char* out, std::size_t size) {
  // Paths here carry no drive prefix: the short form is the name itself.
  std::snprintf(out, size, "%s", name);
}

void report_not_saved(u32 card, int e) {
  std::fprintf(stderr, "pc_game: card %u: NOT SAVED, %s (errno %lu) (retry at next call and exit)\n", card,
               std::strerror(e), static_cast<unsigned long>(e));
}

void report_install_failure(int e) {
  std::fprintf(stderr, "pc_game: cannot install console card finalizer (%s, errno %lu)\n", std::strerror(e),
               static_cast<unsigned long>(e));
}

int error_errno(char* err, std::size_t size, const char* path, int e) {
  return error(err, size, "%s: %s (errno %d) (use --card1-scratch/--card2-scratch for a read-only copy)", path,
               std::strerror(e), e);
}

// The player's card 1 under the XDG data folder, as the player paths name it.
int pc_cardhost_default_path(char* out, std::size_t size, char* err, std::size_t err_size) {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  int n;
  if (data && data[0] == '/')
    n = std::snprintf(out, size, "%s/qor-pc/card1.mcd", data);
  else if (home && home[0] == '/')
    n = std::snprintf(out, size, "%s/.local/share/qor-pc/card1.mcd", home);
  else
    return error(err, err_size, "neither XDG_DATA_HOME nor HOME is an absolute path: give --card1 PATH or --no-card1");
  if (n < 0 || static_cast<std::size_t>(n) >= size) return error(err, err_size, "default card path is too long");
  return 0;
}


namespace {
std::recursive_mutex& card_lock() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}
}  // namespace

void card_lock_take() { card_lock().lock(); }
void card_lock_release() { card_lock().unlock(); }
