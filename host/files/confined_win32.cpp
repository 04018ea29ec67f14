// Files reached without following any reparse point on Windows. A directory
// is held open without delete sharing, so it cannot be renamed or removed
// while held; a name below it is opened through the directory's final path
// and the object opened must have the final path asked for.
#include "host/files/confined.h"

#include <windows.h>
// bcrypt.h needs windows.h first.
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "host/files/win32_internal.h"

namespace {

constexpr DWORD kShareNoDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void fill_status(const BY_HANDLE_FILE_INFORMATION& bh, PcFileStatus* out) {
  out->type = (bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PC_FILE_DIRECTORY : PC_FILE_REGULAR;
  out->links = bh.nNumberOfLinks;
  out->size = (static_cast<u64>(bh.nFileSizeHigh) << 32) | bh.nFileSizeLow;
  out->volume = bh.dwVolumeSerialNumber;
  out->index = (static_cast<u64>(bh.nFileIndexHigh) << 32) | bh.nFileIndexLow;
}

// One component: no separator, no stream name, not "." or "..".
bool plain_name(const char* name) {
  return name && *name && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && !std::strpbrk(name, "/\\:");
}

// The wide path of name below an open directory.
bool below(int dir, const char* name, std::wstring* out) {
  if (!plain_name(name)) {
    errno_fail(EINVAL);
    return false;
  }
  HANDLE h = fd_handle(dir);
  std::wstring base, leaf;
  if (!h || !fd_is_dir(dir)) {
    errno_fail(EBADF);
    return false;
  }
  if (!final_path(h, &base)) {
    win_fail(GetLastError());
    return false;
  }
  if (!widen(name, &leaf)) return false;
  if (base.back() != L'\\') base += L'\\';
  *out = base + leaf;
  return true;
}

// Opens wide as asked, never through a reparse point (ELOOP), and checks
// that the object opened is the one named.
HANDLE open_checked(const std::wstring& wide, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                    BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = CreateFileW(wide.c_str(), access, share, nullptr, disposition,
                         flags | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    win_fail(GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  BY_HANDLE_FILE_INFORMATION bh{};
  std::wstring opened;
  if (!GetFileInformationByHandle(h, &bh)) {
    win_fail(GetLastError());
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  if (bh.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    CloseHandle(h);
    errno_fail(ELOOP);
    return INVALID_HANDLE_VALUE;
  }
  if (!final_path(h, &opened) || !same_path(opened, wide)) {
    CloseHandle(h);
    errno_fail(EACCES);
    return INVALID_HANDLE_VALUE;
  }
  if (info) *info = bh;
  return h;
}

int file_fd(HANDLE h, const BY_HANDLE_FILE_INFORMATION& bh, int pc_flags) {
  if (bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    CloseHandle(h);
    return errno_fail(EISDIR);
  }
  return fd_of_file(h, pc_flags);
}

}  // namespace

int pc_confined_cwd(char* out, std::size_t size) {
  if (!out || size == 0) return errno_fail(EINVAL);
  std::wstring cwd(32768, L'\0');
  DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data());
  if (n == 0 || n >= cwd.size()) return win_fail(GetLastError());
  return narrow(cwd.data(), n, out, size);
}

int pc_confined_dir_open(const char* abs_dir) {
  if (pc_win_plain_path(abs_dir, 0) != 0) return -1;
  std::wstring wide;
  if (!full_wide(abs_dir, &wide)) return -1;
  if (wide.size() > 3 && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  BY_HANDLE_FILE_INFORMATION bh{};
  HANDLE h = open_checked(wide, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES, kShareNoDelete,
                          OPEN_EXISTING, 0, &bh);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (!(bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    return errno_fail(ENOTDIR);
  }
  return fd_of_dir(h);
}

int pc_confined_status_at(int dir, const char* name, PcFileStatus* out) {
  std::wstring wide;
  if (!below(dir, name, &wide)) return -1;
  BY_HANDLE_FILE_INFORMATION bh{};
  HANDLE h = open_checked(wide, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, 0, &bh);
  if (h == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(h);
  fill_status(bh, out);
  return 0;
}

int pc_confined_identity_at(int dir, const char* name, u64* volume, u64* index) {
  PcFileStatus st;
  if (pc_confined_status_at(dir, name, &st) != 0) return -1;
  *volume = st.volume;
  *index = st.index;
  return 0;
}

int pc_confined_status_path(const char* abs_path, PcFileStatus* out) {
  if (pc_win_plain_path(abs_path, 0) != 0) return -1;
  std::wstring wide;
  if (!full_wide(abs_path, &wide)) return -1;
  if (wide.size() > 3 && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  BY_HANDLE_FILE_INFORMATION bh{};
  HANDLE h = open_checked(wide, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, 0, &bh);
  if (h == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(h);
  fill_status(bh, out);
  return 0;
}

int pc_confined_realpath(const char* abs_path, char* out, std::size_t size) {
  if (pc_win_plain_path(abs_path, 0) != 0) return -1;
  return pc_win_fullpath(abs_path, out, size);
}

int pc_confined_create_at(int dir, const char* name, int mode) {
  (void)mode;
  std::wstring wide;
  if (!below(dir, name, &wide)) return -1;
  BY_HANDLE_FILE_INFORMATION bh{};
  HANDLE h = open_checked(wide, GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, &bh);
  if (h == INVALID_HANDLE_VALUE) return -1;
  return file_fd(h, bh, PC_O_RDWR);
}

int pc_confined_open_write_at(int dir, const char* name, int mode) {
  (void)mode;
  std::wstring wide;
  if (!below(dir, name, &wide)) return -1;
  BY_HANDLE_FILE_INFORMATION bh{};
  HANDLE h = open_checked(wide, GENERIC_WRITE, kShareAll, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, &bh);
  if (h == INVALID_HANDLE_VALUE) return -1;
  return file_fd(h, bh, PC_O_WRONLY);
}

int pc_confined_open_read(const char* abs_path) {
  if (pc_win_plain_path(abs_path, 0) != 0) return -1;
  std::wstring wide;
  if (!full_wide(abs_path, &wide)) return -1;
  BY_HANDLE_FILE_INFORMATION bh{};
  HANDLE h = open_checked(wide, GENERIC_READ, kShareAll, OPEN_EXISTING, 0, &bh);
  if (h == INVALID_HANDLE_VALUE) return -1;
  return file_fd(h, bh, PC_O_RDONLY);
}

int pc_confined_rename_at(int dir, const char* from, const char* to) {
  std::wstring a, b;
  if (!below(dir, from, &a) || !below(dir, to, &b)) return -1;
  if (MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return win_fail(GetLastError());
}

int pc_confined_unlink_at(int dir, const char* name) {
  std::wstring wide;
  if (!below(dir, name, &wide)) return -1;
  return DeleteFileW(wide.c_str()) ? 0 : win_fail(GetLastError());
}

int pc_confined_fd_status(int fd, PcFileStatus* out) {
  HANDLE h = fd_handle(fd);
  BY_HANDLE_FILE_INFORMATION bh{};
  if (!h) return errno_fail(EBADF);
  if (!GetFileInformationByHandle(h, &bh)) return win_fail(GetLastError());
  fill_status(bh, out);
  return 0;
}

int pc_confined_fd_sync(int fd) { return pc_win_fsync(fd); }

int pc_confined_fd_truncate(int fd, u64 size) {
  HANDLE h = fd_handle(fd);
  if (!h) return errno_fail(EBADF);
  // Sets the end without moving the descriptor's position.
  FILE_END_OF_FILE_INFO eof{};
  eof.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return SetFileInformationByHandle(h, FileEndOfFileInfo, &eof, sizeof eof) ? 0 : win_fail(GetLastError());
}

long pc_confined_fd_read(int fd, void* buf, std::size_t count) { return static_cast<long>(pc_win_read(fd, buf, count)); }

int pc_confined_fd_close(int fd) { return pc_win_close(fd); }

std::FILE* pc_confined_fd_stream(int fd, const char* mode) {
  // Streams carry bytes as they are: no line-end translation.
  char m[8];
  std::size_t n = 0;
  for (const char* c = mode; *c && n < 6; ++c)
    if (*c != 'b') m[n++] = *c;
  m[n++] = 'b';
  m[n] = 0;
  return _fdopen(fd, m);
}

int pc_confined_stream_fd(std::FILE* f) { return _fileno(f); }

void pc_confined_random_chars(char* out, int n) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  u64 r = 0;
  for (int i = 0; i < n; ++i) {
    if (i % 8 == 0) r = pc_confined_random();  // 62^8 < 2^64: eight characters a draw
    out[i] = kChars[r % 62];
    r /= 62;
  }
}

u64 pc_confined_random() {
  u64 v = 0;
  if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&v), sizeof v, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0) return v;
  static std::atomic<u64> counter{0};
  LARGE_INTEGER t{};
  QueryPerformanceCounter(&t);
  v = static_cast<u64>(t.QuadPart) ^ (static_cast<u64>(GetCurrentProcessId()) << 48);
  return v ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
}
