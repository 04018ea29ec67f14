// Files on Windows: reparse points (symbolic links and junctions) are what the
// plain-path checks refuse; the volume serial and the 64-bit file index are a
// file's identity.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>

#include "host/files/win32_internal.h"

namespace {

thread_local DWORD t_last_error;

// Held directories: descriptors from kDirBase up, beside the runtime's own.
constexpr int kDirBase = 0x40000000;
constexpr int kDirSlots = 1024;
std::atomic<HANDLE> g_dirs[kDirSlots];

int runtime_flags(int flags) {
  int f = 0;
  switch (flags & PC_O_ACCMODE) {
    case PC_O_WRONLY: f = _O_WRONLY; break;
    case PC_O_RDWR: f = _O_RDWR; break;
    default: f = _O_RDONLY; break;
  }
  if (flags & PC_O_APPEND) f |= _O_APPEND;
  if (flags & PC_O_CREAT) f |= _O_CREAT;
  if (flags & PC_O_TRUNC) f |= _O_TRUNC;
  if (flags & PC_O_EXCL) f |= _O_EXCL;
  if (flags & PC_O_BINARY) f |= _O_BINARY;
  return f | _O_NOINHERIT;
}

std::uint64_t file_time(const FILETIME& t) {
  const std::uint64_t v = (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  // 100 ns ticks since 1601 to seconds since 1970.
  return v / 10000000u - 11644473600ull;
}

DWORD access_of(int flags) {
  switch (flags & PC_O_ACCMODE) {
    case PC_O_WRONLY: return GENERIC_WRITE;
    case PC_O_RDWR: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

int close_fail(HANDLE h, int e) {
  CloseHandle(h);
  errno = e;
  return -1;
}

// The identity fields of a regular file, from its handle.
void add_identity(HANDLE h, PcStat* out) {
  BY_HANDLE_FILE_INFORMATION bh{};
  if (h == INVALID_HANDLE_VALUE || !h || !GetFileInformationByHandle(h, &bh)) return;
  if (bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
  out->dev = bh.dwVolumeSerialNumber;
  out->ino = (static_cast<std::uint64_t>(bh.nFileIndexHigh) << 32) | bh.nFileIndexLow;
  out->nlink = bh.nNumberOfLinks;
  out->size = static_cast<std::int64_t>((static_cast<std::uint64_t>(bh.nFileSizeHigh) << 32) | bh.nFileSizeLow);
}

void from_runtime_stat(const struct _stat64& st, PcStat* out) {
  out->dev = static_cast<std::uint64_t>(st.st_dev);
  out->ino = static_cast<std::uint64_t>(st.st_ino);
  out->mode = static_cast<std::uint32_t>(st.st_mode);
  out->nlink = static_cast<std::uint32_t>(st.st_nlink);
  out->size = static_cast<std::int64_t>(st.st_size);
  out->atime = static_cast<std::int64_t>(st.st_atime);
  out->mtime = static_cast<std::int64_t>(st.st_mtime);
  out->ctime = static_cast<std::int64_t>(st.st_ctime);
}

}  // namespace

int errno_of(DWORD err) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION: return EAGAIN;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_CRC: return EIO;
    default: return EACCES;
  }
}

int win_fail(DWORD err) {
  t_last_error = err;
  errno = errno_of(err);
  return -1;
}

int errno_fail(int e) {
  t_last_error = 0;
  errno = e;
  return -1;
}

DWORD last_system_error() { return t_last_error; }

HANDLE fd_handle(int fd) {
  if (fd >= kDirBase && fd < kDirBase + kDirSlots) return g_dirs[fd - kDirBase].load();
  if (fd < 0) return nullptr;
  intptr_t h = _get_osfhandle(fd);
  if (h == -1 || h == -2) return nullptr;
  return reinterpret_cast<HANDLE>(h);
}

int fd_of_file(HANDLE h, int pc_flags) {
  int f = _O_BINARY | _O_NOINHERIT;
  if ((pc_flags & PC_O_ACCMODE) == PC_O_RDONLY) f |= _O_RDONLY;
  if (pc_flags & PC_O_APPEND) f |= _O_APPEND;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), f);
  if (fd < 0) return close_fail(h, EMFILE);
  return fd;
}

int fd_of_dir(HANDLE h) {
  for (int i = 0; i < kDirSlots; ++i) {
    HANDLE none = nullptr;
    if (g_dirs[i].compare_exchange_strong(none, h)) return kDirBase + i;
  }
  return close_fail(h, EMFILE);
}

bool fd_is_dir(int fd) { return fd >= kDirBase && fd < kDirBase + kDirSlots && g_dirs[fd - kDirBase].load(); }

void fill_info(const BY_HANDLE_FILE_INFORMATION& bh, PcStat* out) {
  std::memset(out, 0, sizeof *out);
  const bool dir = (bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (bh.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    out->mode = PC_S_IFLNK | 0777;
  else
    out->mode = (dir ? PC_S_IFDIR | 0111 : PC_S_IFREG) | 0444 |
                ((bh.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0 : 0200);
  out->dev = bh.dwVolumeSerialNumber;
  out->ino = (static_cast<std::uint64_t>(bh.nFileIndexHigh) << 32) | bh.nFileIndexLow;
  out->nlink = bh.nNumberOfLinks;
  out->size = static_cast<std::int64_t>((static_cast<std::uint64_t>(bh.nFileSizeHigh) << 32) | bh.nFileSizeLow);
  out->atime = static_cast<std::int64_t>(file_time(bh.ftLastAccessTime));
  out->mtime = static_cast<std::int64_t>(file_time(bh.ftLastWriteTime));
  out->ctime = static_cast<std::int64_t>(file_time(bh.ftCreationTime));
}

bool final_path(HANDLE h, std::wstring* out) {
  std::wstring buf(MAX_PATH + 8, L'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return false;
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.assign(n + 1, L'\0');
  }
  if (buf.compare(0, 4, L"\\\\?\\") == 0) buf.erase(0, 4);
  // A drive path: letter, colon, backslash.
  if (buf.size() < 3 || !iswalpha(buf[0]) || buf[1] != L':' || buf[2] != L'\\') return false;
  *out = buf;
  return true;
}

bool same_path(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  std::wstring x = a, y = b;
  for (auto& c : x)
    if (c == L'/') c = L'\\';
  for (auto& c : y)
    if (c == L'/') c = L'\\';
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

bool full_wide(const char* path, std::wstring* out) {
  char full[PC_WIN_PATH];
  if (pc_win_fullpath(path, full, sizeof full) != 0) return false;
  return widen(full, out);
}

int pc_win_plain_path(const char* path, int last_may_be_missing) {
  if (!path || !*path) return errno_fail(ENOENT);
  char full[PC_WIN_PATH];
  if (pc_win_fullpath(path, full, sizeof full) != 0) return -1;
  if (!((full[0] | 0x20) >= 'a' && (full[0] | 0x20) <= 'z' && full[1] == ':' && full[2] == '/'))
    return errno_fail(EACCES);
  // A stream name ("file:stream") or a device form names another object.
  if (std::strchr(full + 2, ':')) return errno_fail(EACCES);
  std::size_t n = std::strlen(full);
  std::size_t i = 3;
  while (i < n) {
    std::size_t e = i;
    while (e < n && full[e] != '/') ++e;
    if (e == i) {
      ++i;
      continue;
    }
    std::size_t rest = e;
    while (rest < n && full[rest] == '/') ++rest;
    const bool last = rest >= n;
    std::wstring wide;
    if (!widen(std::string(full, e).c_str(), &wide)) return -1;
    DWORD attr = GetFileAttributesW(wide.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) {
      DWORD err = GetLastError();
      if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
        return last && last_may_be_missing ? 0 : errno_fail(ENOENT);
      return errno_fail(EACCES);
    }
    if (attr & FILE_ATTRIBUTE_REPARSE_POINT) return errno_fail(ELOOP);
    if (!last && !(attr & FILE_ATTRIBUTE_DIRECTORY)) return errno_fail(ENOTDIR);
    i = e + 1;
  }
  return 0;
}

int checked_handle(HANDLE h, const char* full, PcStat* info) {
  BY_HANDLE_FILE_INFORMATION bh{};
  if (!h || h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &bh) ||
      (bh.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return errno_fail(EACCES);
  // The object opened must be the one the name gives now: a component
  // changed between the check and the open shows in the final path.
  std::wstring opened, named;
  if (!final_path(h, &opened) || !full_wide(full, &named) || !same_path(opened, named)) return errno_fail(EACCES);
  if (info) fill_info(bh, info);
  return 0;
}

int checked_handle(int fd, const char* full, PcStat* info) { return checked_handle(fd_handle(fd), full, info); }

int pc_win_stat(const char* path, PcStat* out) {
  if (!path || !out) return errno_fail(EINVAL);
  std::wstring wide;
  if (!widen(path, &wide)) return -1;
  struct _stat64 st{};
  if (_wstat64(wide.c_str(), &st) != 0) return -1;
  from_runtime_stat(st, out);
  if (pc_s_isreg(out->mode)) {
    HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      add_identity(h, out);
      CloseHandle(h);
    }
  }
  return 0;
}

int pc_win_lstat(const char* path, PcStat* out) {
  if (pc_win_plain_path(path, 0) != 0) return -1;
  char full[PC_WIN_PATH];
  if (pc_win_fullpath(path, full, sizeof full) != 0) return -1;
  return pc_win_stat(full, out);
}

int pc_win_fstat(int fd, PcStat* out) {
  if (!out) return errno_fail(EINVAL);
  std::memset(out, 0, sizeof *out);
  HANDLE h = fd_handle(fd);
  if (fd_is_dir(fd)) {
    BY_HANDLE_FILE_INFORMATION bh{};
    if (!GetFileInformationByHandle(h, &bh)) return win_fail(GetLastError());
    fill_info(bh, out);
    return 0;
  }
  struct _stat64 st{};
  if (_fstat64(fd, &st) != 0) {
    std::memset(out, 0, sizeof *out);
    return -1;
  }
  from_runtime_stat(st, out);
  if (pc_s_isreg(out->mode)) add_identity(h, out);
  return 0;
}

int pc_win_identity(const char* path, int fd, std::uint64_t* dev, std::uint64_t* ino) {
  PcStat info{};
  if (path) {
    if (pc_win_plain_path(path, 0) != 0) return -1;
    char full[PC_WIN_PATH];
    std::wstring wide;
    if (pc_win_fullpath(path, full, sizeof full) != 0 || !widen(full, &wide)) return -1;
    HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return errno_fail(EACCES);
    int ok = checked_handle(h, full, &info);
    CloseHandle(h);
    if (ok != 0) return errno_fail(EACCES);
  } else {
    HANDLE h = fd_handle(fd);
    BY_HANDLE_FILE_INFORMATION bh{};
    if (!h || !GetFileInformationByHandle(h, &bh)) return errno_fail(EACCES);
    fill_info(bh, &info);
  }
  if (dev) *dev = info.dev;
  if (ino) *ino = info.ino;
  return 0;
}

int pc_win_open(const char* path, int flags, int mode) {
  if (!path) return errno_fail(EINVAL);
  std::wstring wide;
  if (!(flags & PC_O_NOLINK)) {
    if (!widen(path, &wide)) return -1;
    return _wopen(wide.c_str(), runtime_flags(flags), mode & (_S_IREAD | _S_IWRITE));
  }
  char full[PC_WIN_PATH];
  if (pc_win_fullpath(path, full, sizeof full) != 0) return -1;
  if (pc_win_plain_path(full, (flags & PC_O_CREAT) != 0) != 0) return -1;
  if (!widen(full, &wide)) return -1;
  DWORD disposition = OPEN_EXISTING;
  if ((flags & PC_O_CREAT) && (flags & PC_O_EXCL))
    disposition = CREATE_NEW;
  else if (flags & PC_O_CREAT)
    disposition = OPEN_ALWAYS;
  HANDLE h = CreateFileW(wide.c_str(), access_of(flags), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    // A directory cannot be opened as a file.
    return win_fail(err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_NOT_FOUND ||
                            err == ERROR_PATH_NOT_FOUND
                        ? err
                        : ERROR_ACCESS_DENIED);
  }
  PcStat info{};
  if (checked_handle(h, full, &info) != 0 || !pc_s_isreg(info.mode) || info.nlink != 1)
    return close_fail(h, EACCES);
  // Truncation waits for the checks, so a refused file is never cut.
  if (flags & PC_O_TRUNC) {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) {
      DWORD err = GetLastError();
      CloseHandle(h);
      return win_fail(err);
    }
  }
  return fd_of_file(h, flags);
}

std::FILE* pc_win_fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  std::wstring wide, wmode;
  if (!widen(path, &wide)) return nullptr;
  if (!std::strchr(mode, 'x')) {
    for (const char* c = mode; *c; ++c) wmode += static_cast<wchar_t>(*c);
    return _wfopen(wide.c_str(), wmode.c_str());
  }
  char m[8];
  std::size_t n = 0;
  for (const char* c = mode; *c && n < 7; ++c)
    if (*c != 'x') m[n++] = *c;
  m[n] = 0;
  if (m[0] != 'w') {
    errno = EINVAL;
    return nullptr;
  }
  const bool plus = std::strchr(m, '+') != nullptr;
  int fd = _wopen(wide.c_str(), _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT | (plus ? _O_RDWR : _O_WRONLY),
                  _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* f = _fdopen(fd, plus ? "w+b" : "wb");
  if (!f) {
    int err = errno;
    _close(fd);
    _wunlink(wide.c_str());  // ours: it was created exclusively just now
    errno = err;
  }
  return f;
}

int pc_win_rename(const char* from, const char* to) {
  if (!from || !to) return errno_fail(EINVAL);
  std::wstring a, b;
  if (!widen(from, &a) || !widen(to, &b)) return -1;
  if (MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  DWORD err = GetLastError();
  t_last_error = err;
  errno = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
  return -1;
}

pc_ssize pc_win_pwrite(int fd, const void* buf, std::size_t count, std::int64_t offset) {
  if (offset < 0 || count > 0xFFFFFFFFull) return errno_fail(EINVAL);
  HANDLE h = fd_handle(fd);
  if (!h || h == INVALID_HANDLE_VALUE) return errno_fail(EBADF);
  // A second handle for overlapped writing: the descriptor's own position
  // stays where it is.
  HANDLE w = ReOpenFile(h, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_OVERLAPPED);
  if (w == INVALID_HANDLE_VALUE) return errno_fail(EACCES);
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!ev) {
    CloseHandle(w);
    return errno_fail(EIO);
  }
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  ov.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  ov.hEvent = ev;
  DWORD done = 0;
  BOOL ok = WriteFile(w, buf, static_cast<DWORD>(count), nullptr, &ov);
  if (!ok && GetLastError() == ERROR_IO_PENDING) ok = TRUE;
  ok = ok && GetOverlappedResult(w, &ov, &done, TRUE);
  CloseHandle(ev);
  CloseHandle(w);
  if (!ok || done != count) return errno_fail(EIO);
  return static_cast<pc_ssize>(done);
}

int pc_win_nolink() { return errno_fail(EPERM); }

int pc_win_close(int fd) {
  if (fd >= kDirBase && fd < kDirBase + kDirSlots) {
    HANDLE h = g_dirs[fd - kDirBase].exchange(nullptr);
    if (!h) return errno_fail(EBADF);
    return CloseHandle(h) ? 0 : win_fail(GetLastError());
  }
  return _close(fd);
}

pc_ssize pc_win_read(int fd, void* buf, std::size_t count) {
  if (count > 0x7FFFFFFF) count = 0x7FFFFFFF;
  return _read(fd, buf, static_cast<unsigned>(count));
}

pc_ssize pc_win_write(int fd, const void* buf, std::size_t count) {
  if (count > 0x7FFFFFFF) count = 0x7FFFFFFF;
  const int n = _write(fd, buf, static_cast<unsigned>(count));
  if (n >= 0) return n;
  // MENDED: the system's number behind a failed write, so a full disk is told
  // as Windows error 112 and not as the C runtime's ENOSPC (28). The runtime
  // reports a write that wrote nothing with ENOSPC alone.
  const int e = errno;
  const unsigned long os = _doserrno;
  if (os && errno_of(static_cast<DWORD>(os)) == e)
    win_fail(static_cast<DWORD>(os));
  else if (e == ENOSPC)
    win_fail(ERROR_DISK_FULL);
  else
    errno_fail(e);
  return -1;
}

int pc_win_fsync(int fd) {
  // A rename is written through when it is made (MoveFileEx); a directory
  // has nothing of its own to flush.
  if (fd_is_dir(fd)) return 0;
  HANDLE h = fd_handle(fd);
  if (!h) return errno_fail(EBADF);
  return FlushFileBuffers(h) ? 0 : win_fail(GetLastError());
}

int pc_win_fileno(std::FILE* stream) {
  if (!stream) return errno_fail(EINVAL);
  return _fileno(stream);
}

int pc_win_mkdir(const char* path) {
  if (!path) return errno_fail(EINVAL);
  std::wstring wide;
  if (!widen(path, &wide)) return -1;
  return CreateDirectoryW(wide.c_str(), nullptr) ? 0 : win_fail(GetLastError());
}

const char* pc_win_getenv(const char* name) { return std::getenv(name); }

int pc_win_remove(const char* path) {
  std::wstring wide;
  if (!path || !widen(path, &wide)) return -1;
  return DeleteFileW(wide.c_str()) ? 0 : win_fail(GetLastError());
}

int pc_win_atexit(void (*fn)()) { return std::atexit(fn) == 0 ? 0 : -1; }
