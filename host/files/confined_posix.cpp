#include "host/files/confined.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

void fill_status(const struct stat& st, PcFileStatus* out) {
  out->type = S_ISREG(st.st_mode) ? PC_FILE_REGULAR : S_ISDIR(st.st_mode) ? PC_FILE_DIRECTORY : PC_FILE_OTHER;
  out->links = static_cast<u32>(st.st_nlink);
  out->size = static_cast<u64>(st.st_size);
  out->volume = static_cast<u64>(st.st_dev);
  out->index = static_cast<u64>(st.st_ino);
}

// File systems hand a freed inode number to the next new file at once; the
// birth time tells the two apart.
u64 with_birth(u64 ino, const struct statx& sx) {
  if (!(sx.stx_mask & STATX_BTIME)) return ino;
  u64 birth = static_cast<u64>(sx.stx_btime.tv_sec) * 1000000000ull + sx.stx_btime.tv_nsec;
  return ino ^ (birth * 0x9E3779B97F4A7C15ull);
}

// statx where it works, else the plain stat; flags as for fstatat.
int status_of(int dir, const char* name, int flags, PcFileStatus* out, bool* is_link) {
  struct statx sx;
  if (::statx(dir, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
    *is_link = S_ISLNK(sx.stx_mode);
    out->type = S_ISREG(sx.stx_mode) ? PC_FILE_REGULAR : S_ISDIR(sx.stx_mode) ? PC_FILE_DIRECTORY : PC_FILE_OTHER;
    out->links = sx.stx_nlink;
    out->size = sx.stx_size;
    out->volume = (static_cast<u64>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    out->index = with_birth(sx.stx_ino, sx);
    return 0;
  }
  if (errno != ENOSYS) return -1;
  struct stat st;
  if (::fstatat(dir, name, &st, flags) != 0) return -1;
  *is_link = S_ISLNK(st.st_mode);
  fill_status(st, out);
  return 0;
}

void close_keep_errno(int fd) {
  int e = errno;
  ::close(fd);
  errno = e;
}

// One step down from a directory descriptor: the component must be a
// directory itself, not a link to one.
int step_into(int dir, const char* name) {
  int fd = ::openat(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    close_keep_errno(fd);
    return -1;
  }
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
    return -1;
  }
  return fd;
}

// Splits an absolute path into its parent directory and last component.
int split_last(const char* abs_path, char* parent, std::size_t psize, const char** name) {
  if (!abs_path || abs_path[0] != '/') {
    errno = EINVAL;
    return -1;
  }
  const char* slash = std::strrchr(abs_path, '/');
  std::size_t plen = static_cast<std::size_t>(slash - abs_path);
  if (plen == 0) plen = 1;  // the parent is "/"
  if (plen >= psize) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(parent, abs_path, plen);
  parent[plen] = 0;
  *name = slash + 1;
  return 0;
}

// Walks the components of an absolute path below "/": every component but
// the last must be a directory; with last_any the last may be any non-link.
// Optionally builds the path with "." and ".." resolved.
int walk(const char* abs_path, bool last_any, char* out, std::size_t size) {
  if (!abs_path || abs_path[0] != '/') {
    errno = EINVAL;
    return -1;
  }
  int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t olen = 0;
  if (out) {
    if (size < 2) {
      ::close(fd);
      errno = ENAMETOOLONG;
      return -1;
    }
    out[0] = '/';
    out[1] = 0;
    olen = 1;
  }
  const char* p = abs_path;
  char comp[256];
  while (*p) {
    while (*p == '/') p++;
    if (!*p) break;
    const char* e = p;
    while (*e && *e != '/') e++;
    std::size_t n = static_cast<std::size_t>(e - p);
    if (n >= sizeof comp) {
      ::close(fd);
      errno = ENAMETOOLONG;
      return -1;
    }
    std::memcpy(comp, p, n);
    comp[n] = 0;
    const char* rest = e;
    while (*rest == '/') rest++;
    bool last = *rest == 0;
    p = e;
    if (std::strcmp(comp, ".") == 0) continue;
    if (last && last_any && std::strcmp(comp, "..") != 0) {
      struct stat st;
      if (::fstatat(fd, comp, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        close_keep_errno(fd);
        return -1;
      }
      if (S_ISLNK(st.st_mode)) {
        ::close(fd);
        errno = ELOOP;
        return -1;
      }
    } else {
      int next = step_into(fd, comp);
      ::close(fd);
      if (next < 0) return -1;
      fd = next;
    }
    if (out) {
      if (std::strcmp(comp, "..") == 0) {
        while (olen > 1 && out[olen - 1] != '/') olen--;
        if (olen > 1) olen--;
        out[olen] = 0;
      } else {
        std::size_t need = olen + (olen > 1 ? 1 : 0) + n;
        if (need >= size) {
          ::close(fd);
          errno = ENAMETOOLONG;
          return -1;
        }
        if (olen > 1) out[olen++] = '/';
        std::memcpy(out + olen, comp, n);
        olen += n;
        out[olen] = 0;
      }
    }
  }
  return fd;
}

}  // namespace

int pc_confined_cwd(char* out, std::size_t size) {
  if (!out || size == 0 || !::getcwd(out, size)) return -1;
  return 0;
}

int pc_confined_dir_open(const char* abs_dir) { return walk(abs_dir, false, nullptr, 0); }

int pc_confined_status_at(int dir, const char* name, PcFileStatus* out) {
  bool link = false;
  if (status_of(dir, name, AT_SYMLINK_NOFOLLOW, out, &link) != 0) return -1;
  if (link) {
    errno = ELOOP;
    return -1;
  }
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
  char parent[4096];
  const char* name;
  if (split_last(abs_path, parent, sizeof parent, &name) != 0) return -1;
  int dir = pc_confined_dir_open(parent);
  if (dir < 0) return -1;
  int r;
  if (*name) {
    r = pc_confined_status_at(dir, name, out);
  } else {
    bool link;
    r = status_of(dir, "", AT_EMPTY_PATH, out, &link);
  }
  close_keep_errno(dir);
  return r;
}

int pc_confined_realpath(const char* abs_path, char* out, std::size_t size) {
  int fd = walk(abs_path, true, out, size);
  if (fd < 0) return -1;
  ::close(fd);
  return 0;
}

int pc_confined_create_at(int dir, const char* name, int mode) {
  return ::openat(dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

namespace {
// Opened without blocking (a FIFO in the way must not hang the run), then
// made blocking again.
int open_nonblocking_at(int dir, const char* name, int flags, int mode) {
  int fd = ::openat(dir, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    close_keep_errno(fd);
    return -1;
  }
  return fd;
}
}  // namespace

int pc_confined_open_write_at(int dir, const char* name, int mode) {
  return open_nonblocking_at(dir, name, O_WRONLY | O_CREAT, mode);
}

int pc_confined_open_read(const char* abs_path) {
  char parent[4096];
  const char* name;
  if (split_last(abs_path, parent, sizeof parent, &name) != 0) return -1;
  int dir = pc_confined_dir_open(parent);
  if (dir < 0) return -1;
  int fd = open_nonblocking_at(dir, name, O_RDONLY, 0);
  close_keep_errno(dir);
  return fd;
}

int pc_confined_rename_at(int dir, const char* from, const char* to) { return ::renameat(dir, from, dir, to); }

int pc_confined_unlink_at(int dir, const char* name) { return ::unlinkat(dir, name, 0); }

int pc_confined_fd_status(int fd, PcFileStatus* out) {
  bool link;
  return status_of(fd, "", AT_EMPTY_PATH, out, &link);
}

int pc_confined_fd_sync(int fd) { return ::fsync(fd); }

int pc_confined_fd_truncate(int fd, u64 size) { return ::ftruncate(fd, static_cast<off_t>(size)); }

long pc_confined_fd_read(int fd, void* buf, std::size_t count) {
  for (;;) {
    ssize_t r = ::read(fd, buf, count);
    if (r >= 0 || errno != EINTR) return static_cast<long>(r);
  }
}

int pc_confined_fd_close(int fd) { return ::close(fd); }

std::FILE* pc_confined_fd_stream(int fd, const char* mode) { return ::fdopen(fd, mode); }

int pc_confined_stream_fd(std::FILE* f) { return ::fileno(f); }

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
  if (::getrandom(&v, sizeof v, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof v)) return v;
  // No entropy yet: time, process and a counter still differ per attempt.
  static std::atomic<u64> counter{0};
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  v = static_cast<u64>(ts.tv_nsec) ^ (static_cast<u64>(ts.tv_sec) << 30) ^ (static_cast<u64>(::getpid()) << 48);
  return v ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
}
