// Files on a POSIX host: symbolic links stand for the links and junctions the
// plain-path checks refuse, device and inode for a file's identity.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/files/files_internal.h"
#include "host/files/posix_internal.h"

static_assert(S_IFMT == PC_S_IFMT && S_IFDIR == PC_S_IFDIR && S_IFREG == PC_S_IFREG &&
              S_IFLNK == PC_S_IFLNK);

namespace {

int close_fail(int fd, int err) {
  ::close(fd);
  errno = err;
  return -1;
}

}  // namespace

int pc_win_plain_path(const char* path, int last_may_be_missing) {
  if (!path || !*path) return pc_posix_fail(ENOENT);
  char full[4096];
  if (pc_win_fullpath(path, full, sizeof full) != 0) return -1;
  std::string cur;
  const char* p = full;
  while (*p) {
    while (*p == '/') ++p;
    if (!*p) break;
    const char* end = std::strchr(p, '/');
    if (!end) end = p + std::strlen(p);
    cur += '/';
    cur.append(p, static_cast<std::size_t>(end - p));
    const char* rest = end;
    while (*rest == '/') ++rest;
    bool last = *rest == 0;
    struct stat st{};
    if (::lstat(cur.c_str(), &st) != 0) {
      if (errno == ENOENT) return last && last_may_be_missing ? 0 : pc_posix_fail(ENOENT);
      return pc_posix_fail(EACCES);
    }
    if (S_ISLNK(st.st_mode)) return pc_posix_fail(ELOOP);
    if (!last && !S_ISDIR(st.st_mode)) return pc_posix_fail(ENOTDIR);
    p = end;
  }
  return 0;
}

int checked_handle(int fd, const char* full, PcStat* info) {
  struct stat opened{};
  if (fd < 0 || ::fstat(fd, &opened) != 0 || S_ISLNK(opened.st_mode)) return pc_posix_fail(EACCES);
  // Walk the path again after the open: a component swapped for a link in
  // between, or a different object under the name now, is refused.
  if (pc_win_plain_path(full, 0) != 0) return pc_posix_fail(EACCES);
  struct stat named{};
  if (::lstat(full, &named) != 0) return pc_posix_fail(EACCES);
  if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) return pc_posix_fail(EACCES);
  if (info) pc_posix_fill_stat(opened, info);
  return 0;
}

int pc_win_stat(const char* path, PcStat* out) {
  struct stat st{};
  if (!path || !out) return pc_posix_fail(EINVAL);
  if (::stat(path, &st) != 0) return -1;
  pc_posix_fill_stat(st, out);
  return 0;
}

int pc_win_lstat(const char* path, PcStat* out) {
  if (pc_win_plain_path(path, 0) != 0) return -1;
  char full[4096];
  if (pc_win_fullpath(path, full, sizeof full) != 0) return -1;
  return pc_win_stat(full, out);
}

int pc_win_fstat(int fd, PcStat* out) {
  if (!out) return pc_posix_fail(EINVAL);
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    std::memset(out, 0, sizeof *out);
    return -1;
  }
  pc_posix_fill_stat(st, out);
  return 0;
}

int pc_win_identity(const char* path, int fd, std::uint64_t* dev, std::uint64_t* ino) {
  PcStat info{};
  if (path) {
    if (pc_win_plain_path(path, 0) != 0) return -1;
    char full[4096];
    if (pc_win_fullpath(path, full, sizeof full) != 0) return -1;
    int h = ::open(full, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (h < 0) return pc_posix_fail(EACCES);
    int ok = checked_handle(h, full, &info);
    ::close(h);
    if (ok != 0) return pc_posix_fail(EACCES);
  } else if (pc_win_fstat(fd, &info) != 0) {
    return pc_posix_fail(EACCES);
  }
  if (dev) *dev = info.dev;
  if (ino) *ino = info.ino;
  return 0;
}

int pc_win_open(const char* path, int flags, int mode) {
  if (!path) return pc_posix_fail(EINVAL);
  if (!(flags & PC_O_NOLINK)) return ::open(path, pc_posix_open_flags(flags) | O_CLOEXEC, mode);
  char full[4096];
  if (pc_win_fullpath(path, full, sizeof full) != 0) return -1;
  if (pc_win_plain_path(full, (flags & PC_O_CREAT) != 0) != 0) return -1;
  // Truncation waits for the checks, so a refused file is never cut. A FIFO
  // must not block the open before it can be refused.
  int f = pc_posix_open_flags(flags & ~PC_O_TRUNC) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ::open(full, f, mode);
  // A directory, a link put there since the check, or a FIFO without a reader.
  if (fd < 0) return errno == EISDIR || errno == ELOOP || errno == ENXIO ? pc_posix_fail(EACCES) : -1;
  PcStat info{};
  if (checked_handle(fd, full, &info) != 0 || !pc_s_isreg(info.mode) || info.nlink != 1)
    return close_fail(fd, EACCES);
  int fl = ::fcntl(fd, F_GETFL);
  if (fl == -1 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) return close_fail(fd, errno);
  if ((flags & PC_O_TRUNC) && ::ftruncate(fd, 0) != 0) return close_fail(fd, errno);
  return fd;
}

std::FILE* pc_win_fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  if (!std::strchr(mode, 'x')) return std::fopen(path, mode);
  char m[8];
  std::size_t n = 0;
  for (const char* c = mode; *c && n < 7; ++c)
    if (*c != 'x') m[n++] = *c;
  m[n] = 0;
  if (m[0] != 'w') {
    errno = EINVAL;
    return nullptr;
  }
  bool plus = std::strchr(m, '+') != nullptr;
  int fd = ::open(path, O_CREAT | O_EXCL | O_CLOEXEC | (plus ? O_RDWR : O_WRONLY), 0600);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, plus ? "w+" : "w");
  if (!f) {
    int err = errno;
    ::close(fd);
    ::unlink(path);  // ours: it was created exclusively just now
    errno = err;
  }
  return f;
}

int pc_win_rename(const char* from, const char* to) {
  if (!from || !to) return pc_posix_fail(EINVAL);
  if (::rename(from, to) == 0) return 0;
  return pc_posix_fail(errno == ENOENT || errno == ENOTDIR ? ENOENT : EACCES);
}

pc_ssize pc_win_pwrite(int fd, const void* buf, std::size_t count, std::int64_t offset) {
  if (offset < 0 || count > 0xFFFFFFFFull) return pc_posix_fail(EINVAL);
  if (::fcntl(fd, F_GETFL) == -1) return pc_posix_fail(EBADF);
  const char* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(fd, p + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return pc_posix_fail(EIO);
    done += static_cast<std::size_t>(n);
  }
  return static_cast<pc_ssize>(done);
}

int pc_win_nolink() { return pc_posix_fail(EPERM); }

int pc_win_close(int fd) { return ::close(fd); }

pc_ssize pc_win_read(int fd, void* buf, std::size_t count) {
  for (;;) {
    ssize_t n = ::read(fd, buf, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

pc_ssize pc_win_write(int fd, const void* buf, std::size_t count) {
  for (;;) {
    ssize_t n = ::write(fd, buf, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

int pc_win_fsync(int fd) { return ::fsync(fd); }

int pc_win_fileno(std::FILE* stream) {
  if (!stream) return pc_posix_fail(EINVAL);
  return ::fileno(stream);
}

int pc_win_mkdir(const char* path) {
  if (!path) return pc_posix_fail(EINVAL);
  return ::mkdir(path, 0777);
}

const char* pc_win_getenv(const char* name) { return std::getenv(name); }

int pc_win_remove(const char* path) { return ::unlink(path); }

int pc_win_atexit(void (*fn)()) { return std::atexit(fn) == 0 ? 0 : -1; }
