// Held directories and files below them on Windows. A directory is opened
// without following a reparse point and without delete sharing, so while it
// is held neither it nor (held in turn) its parents can be renamed or swapped
// for a junction; a name below it is reached through its final path.
#include "host/files/dirfd.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/files/win32_internal.h"

namespace {

constexpr DWORD kDirAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// MENDED: '\\' looked for by characters: in a double-byte code page 0x5C is
// also a second byte, and such a folder name was refused.
bool plain_name(const char* name) {
  return name && *name && std::strcmp(name, "..") != 0 && !std::strpbrk(name, "/:") && !pc_path_find(name, '\\');
}

// The code-page path of name below a held directory ("." is the directory).
// The directory's final path comes wide and is narrowed strictly
// (GetFinalPathNameByHandleA would give best-fit look-alikes of characters
// outside the code page: another name).
bool below(int dir, const char* name, std::string* out) {
  HANDLE h = fd_handle(dir);
  if (!h || !fd_is_dir(dir)) {
    errno_fail(EBADF);
    return false;
  }
  if (!plain_name(name)) {
    errno_fail(EINVAL);
    return false;
  }
  std::wstring held;
  if (!final_path(h, &held)) {
    win_fail(GetLastError());
    return false;
  }
  char base[PC_WIN_PATH + 16];
  if (narrow(held.data(), held.size(), base, sizeof base) != 0) return false;
  std::string path = base;
  if (std::strcmp(name, ".") != 0) {
    if (path.back() != '/') path += '/';
    path += name;
  }
  *out = path;
  return true;
}

HANDLE open_dir(const std::string& path, DWORD access) {
  HANDLE h = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A link that cannot be opened as itself is a link all the same, not a
    // missing directory.
    const DWORD attr = GetFileAttributesA(path.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
      errno_fail(ELOOP);
      return h;
    }
    win_fail(err);
    return h;
  }
  BY_HANDLE_FILE_INFORMATION bh{};
  if (!GetFileInformationByHandle(h, &bh)) {
    win_fail(GetLastError());
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  if ((bh.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    errno_fail(bh.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT ? ELOOP : ENOTDIR);
    return INVALID_HANDLE_VALUE;
  }
  // A link the system followed anyway (Wine keeps links as host links)
  // shows in the final path: the directory held must be the one named.
  std::wstring held, named;
  if (!final_path(h, &held) || !widen(path.c_str(), &named) || !same_path(held, named)) {
    CloseHandle(h);
    errno_fail(ELOOP);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

}  // namespace

int pc_dir_open_root(const char* root) {
  // "X:/" (the drive of the path whose chain is held).
  if (!root || !((root[0] | 0x20) >= 'a' && (root[0] | 0x20) <= 'z') || root[1] != ':' || root[2] != '/')
    return errno_fail(EINVAL);
  std::string wide = {root[0], ':', '/'};
  HANDLE h = open_dir(wide, kDirAccess);
  if (h == INVALID_HANDLE_VALUE) return -1;
  return fd_of_dir(h);
}

int pc_dir_open_at(int dir, const char* name, bool readable) {
  (void)readable;
  std::string wide;
  if (!below(dir, name, &wide)) return -1;
  HANDLE h = open_dir(wide, kDirAccess);
  if (h == INVALID_HANDLE_VALUE) return -1;
  return fd_of_dir(h);
}

int pc_dir_make_at(int dir, const char* name) {
  std::string wide;
  if (!below(dir, name, &wide)) return -1;
  return CreateDirectoryA(wide.c_str(), nullptr) ? 0 : win_fail(GetLastError());
}

int pc_dir_writable(int dir) {
  // The right to add files and subdirectories, asked of the system.
  std::string wide;
  if (!below(dir, ".", &wide)) return -1;
  HANDLE h = open_dir(wide, kDirAccess | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY);
  if (h == INVALID_HANDLE_VALUE) return errno == ELOOP || errno == ENOTDIR ? -1 : win_fail(last_system_error());
  CloseHandle(h);
  return 0;
}

int pc_dir_final_path(int dir, char* out, std::size_t size) {
  std::string path;
  if (!below(dir, ".", &path)) return -1;
  if (path.size() >= size) return errno_fail(ENAMETOOLONG);
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 0;
}

int pc_dir_is_network(int dir) {
  std::string wide;
  if (!below(dir, ".", &wide)) return -1;
  const char root[] = {wide[0], ':', '/', 0};
  return GetDriveTypeA(root) == DRIVE_REMOTE ? 1 : 0;
}

int pc_file_open_at(int dir, const char* name, int flags, int mode) {
  (void)mode;
  std::string wide;
  if (!below(dir, name, &wide)) return -1;
  DWORD access = GENERIC_READ;
  if ((flags & PC_O_ACCMODE) == PC_O_WRONLY) access = GENERIC_WRITE;
  if ((flags & PC_O_ACCMODE) == PC_O_RDWR) access = GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  if ((flags & PC_O_CREAT) && (flags & PC_O_EXCL))
    disposition = CREATE_NEW;
  else if (flags & PC_O_CREAT)
    disposition = OPEN_ALWAYS;
  // A file made new here is written through to the disk.
  DWORD attrs = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  if (disposition == CREATE_NEW) attrs |= FILE_FLAG_WRITE_THROUGH;
  DWORD before = GetFileAttributesA(wide.c_str());
  if (before != INVALID_FILE_ATTRIBUTES && (before & FILE_ATTRIBUTE_DIRECTORY) &&
      !(before & FILE_ATTRIBUTE_REPARSE_POINT))
    return errno_fail(EISDIR);
  HANDLE h = CreateFileA(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, attrs, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win_fail(GetLastError());
  BY_HANDLE_FILE_INFORMATION bh{};
  if (!GetFileInformationByHandle(h, &bh)) {
    DWORD err = GetLastError();
    CloseHandle(h);
    return win_fail(err);
  }
  if (bh.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    return errno_fail(bh.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT ? ELOOP : EISDIR);
  }
  if ((flags & PC_O_TRUNC) && !SetEndOfFile(h)) {
    DWORD err = GetLastError();
    CloseHandle(h);
    return win_fail(err);
  }
  return fd_of_file(h, flags);
}

int pc_stat_at(int dir, const char* name, PcStat* out) {
  std::string wide;
  if (!below(dir, name, &wide)) return -1;
  HANDLE h = CreateFileA(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win_fail(GetLastError());
  BY_HANDLE_FILE_INFORMATION bh{};
  BOOL ok = GetFileInformationByHandle(h, &bh);
  DWORD err = GetLastError();
  CloseHandle(h);
  if (!ok) return win_fail(err);
  fill_info(bh, out);
  return 0;
}

int pc_unlink_at(int dir, const char* name) {
  std::string wide;
  if (!below(dir, name, &wide)) return -1;
  if (DeleteFileA(wide.c_str())) return 0;
  DWORD err = GetLastError();
  // MENDED: a read-only file is removed as unlink removes one; a temporary
  // copy of a read-only card was left behind and refused every later save.
  const DWORD attr = GetFileAttributesA(wide.c_str());
  if (err == ERROR_ACCESS_DENIED && attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY) &&
      !(attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
      SetFileAttributesA(wide.c_str(), attr & ~FILE_ATTRIBUTE_READONLY)) {
    if (DeleteFileA(wide.c_str())) return 0;
    err = GetLastError();
    SetFileAttributesA(wide.c_str(), attr);
  }
  return win_fail(err);
}

int pc_file_set_mode(int fd, std::uint32_t mode) {
  // Windows keeps one permission bit of its own: read-only.
  if (mode & 0200) return 0;
  HANDLE h = fd_handle(fd);
  FILE_BASIC_INFO info{};
  if (!h || !GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) return win_fail(GetLastError());
  info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  return SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info) ? 0 : win_fail(GetLastError());
}

int pc_rename_at(int dir, const char* from, const char* to, bool replace) {
  std::string a, b;
  if (!below(dir, from, &a) || !below(dir, to, &b)) return -1;
  DWORD how = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExA(a.c_str(), b.c_str(), how) ? 0 : win_fail(GetLastError());
}

int pc_lock_first_byte(int fd) {
  HANDLE h = fd_handle(fd);
  if (!h) return errno_fail(EBADF);
  OVERLAPPED ov{};
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) return 0;
  win_fail(GetLastError());
  errno = EAGAIN;
  return -1;
}

unsigned long pc_dir_system_error(int e) {
  // The system's number when it is what the failure was; else errno.
  DWORD last = last_system_error();
  return last && errno_of(last) == e ? last : static_cast<unsigned long>(e);
}
