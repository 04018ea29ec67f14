// Opening a file that must be a regular file: a device or a pipe named where
// an image is expected is refused without touching it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "host/files/win32_internal.h"

int pc_win_fopen_regular(const char* path, std::FILE** out) {
  *out = nullptr;
  std::wstring wide;
  if (!widen(path, &wide)) return -1;
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    // A directory opens only with backup semantics: it is not a regular file.
    DWORD attr = GetFileAttributesW(wide.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) return 1;
    return win_fail(err);
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return 1;
  }
  int fd = fd_of_file(h, PC_O_RDONLY);
  if (fd < 0) return -1;
  std::FILE* f = _fdopen(fd, "rb");
  if (!f) {
    int e = errno;
    _close(fd);
    errno = e;
    return -1;
  }
  *out = f;
  return 0;
}
