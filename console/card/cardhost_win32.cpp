// The card host's texts, lock and path forms on Windows: drive paths with "/"
// separators, reparse points (symbolic links, junctions) refused, failures
// told by the system's error numbers.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/card/cardhost_internal.h"
#include "host/files/confined.h"
#include "host/files/dirfd.h"

const char* const kCardNotPlain =
    "%s: card must be an unchanged plain raw 131072-byte image (no reparse point or hard link)";
const char* const kCardDirNotPlain = "%s: card directory is a reparse point, not a directory, or too deep";

namespace {

bool drive_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

INIT_ONCE g_lock_once = INIT_ONCE_STATIC_INIT;
CRITICAL_SECTION g_lock;  // recursive by nature; never deleted

BOOL CALLBACK make_lock(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&g_lock);
  return TRUE;
}

}  // namespace

void card_lock_take() {
  InitOnceExecuteOnce(&g_lock_once, make_lock, nullptr, nullptr);
  EnterCriticalSection(&g_lock);
}

void card_lock_release() { LeaveCriticalSection(&g_lock); }

std::size_t card_drive_length(const char* path) { return drive_letter(path[0]) && path[1] == ':' ? 2 : 0; }

std::size_t card_root_length(const char* path) {
  return drive_letter(path[0]) && path[1] == ':' && path[2] == '/' ? 3 : 0;
}

void card_short_name(const char* name, char* out, std::size_t size) {
  // The current directory comes wide and is narrowed strictly
  // (GetCurrentDirectoryA would give best-fit look-alikes).
  char cwd[PC_CARD_PATH_MAX + 1];
  const bool same_drive = pc_confined_cwd(cwd, sizeof cwd) == 0 && drive_letter(cwd[0]) && name[0] &&
                          (cwd[0] | 0x20) == (name[0] | 0x20);
  std::snprintf(out, size, "%s", same_drive ? name + 2 : name);
}

void report_not_saved(u32 card, int e) {
  std::fprintf(stderr, "pc_game: card %u: NOT SAVED, Windows error %lu (retry at next call and exit)\n", card,
               pc_dir_system_error(e));
}

void report_install_failure(int e) {
  std::fprintf(stderr, "pc_game: cannot install console card finalizer (Windows error %lu)\n",
               pc_dir_system_error(e));
}

int error_errno(char* err, std::size_t size, const char* path, int e) {
  return error(err, size, "%s: Windows error %lu (use --card1-scratch/--card2-scratch for a read-only copy)", path,
               pc_dir_system_error(e));
}

// The player's card 1 in the user's local application data.
int pc_cardhost_default_path(char* out, std::size_t size, char* err, std::size_t err_size) {
  const char* local = std::getenv("LOCALAPPDATA");
  if (!local || !*local) return error(err, err_size, "LOCALAPPDATA is unset: give --card1 PATH or --no-card1");
  int n = std::snprintf(out, size, "%s/qor-port/cards/card1.mcd", local);
  if (n < 0 || static_cast<std::size_t>(n) >= size) return error(err, err_size, "default card path is too long");
  return 0;
}
