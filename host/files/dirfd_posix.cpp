#include "host/files/dirfd.h"
#include "host/files/posix_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// File-system magic numbers of network file systems (statfs f_type).
constexpr unsigned long kNetworkFs[] = {
    0x6969,      // NFS
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x517B,      // SMB
    0x564C,      // NCP
    0x6B414653,  // AFS
    0x5346414F,  // OpenAFS
    0x01021997,  // 9P
    0x73757245,  // Coda
    0x00C36400,  // Ceph
    0x47504653,  // GPFS
    0x0BD00BD0,  // Lustre
};

}  // namespace

int pc_dir_open_root(const char*) { return ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

int pc_dir_open_at(int dir, const char* name, bool readable) {
#ifdef O_PATH
  int mode = readable ? O_RDONLY : O_PATH;
#else
  int mode = O_RDONLY;
  (void)readable;
#endif
  int fd = ::openat(dir, name, mode | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    ::close(fd);
    return pc_posix_fail(ENOTDIR);
  }
  return fd;
}

int pc_dir_make_at(int dir, const char* name) { return ::mkdirat(dir, name, 0777); }

int pc_dir_writable(int dir) { return ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : pc_posix_fail(EACCES); }

int pc_dir_final_path(int dir, char* out, std::size_t size) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
  if (size == 0) return pc_posix_fail(ENAMETOOLONG);
  ssize_t n = ::readlink(link, out, size);
  if (n < 0) return -1;
  if (static_cast<std::size_t>(n) >= size) return pc_posix_fail(ENAMETOOLONG);
  out[n] = 0;
  return 0;
}

int pc_dir_is_network(int dir) {
  struct statfs fs{};
  if (::fstatfs(dir, &fs) != 0) return -1;
  for (unsigned long magic : kNetworkFs)
    if (static_cast<unsigned long>(fs.f_type) == magic) return 1;
  return 0;
}

int pc_file_open_at(int dir, const char* name, int flags, int mode) {
  // MENDED: opened for reading, a FIFO in a card's place waited for a writer
  // for ever; open without blocking, then block again as the caller expects.
  int fd = ::openat(dir, name, pc_posix_open_flags(flags) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                    static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  int fl = ::fcntl(fd, F_GETFL);
  if (fl == -1 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) {
    int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

int pc_stat_at(int dir, const char* name, PcStat* out) {
  struct stat st{};
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  pc_posix_fill_stat(st, out);
  return 0;
}

int pc_unlink_at(int dir, const char* name) { return ::unlinkat(dir, name, 0); }

int pc_file_set_mode(int fd, std::uint32_t mode) { return ::fchmod(fd, static_cast<mode_t>(mode & 07777)); }

int pc_rename_at(int dir, const char* from, const char* to, bool replace) {
  if (replace) return ::renameat(dir, from, dir, to);
  if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // File systems without the flag: a hard link refuses an existing target too.
  if (::linkat(dir, from, dir, to, 0) != 0) return -1;
  ::unlinkat(dir, from, 0);
  return 0;
}

int pc_lock_first_byte(int fd) {
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  // Locks of the open file description: they conflict inside one process too
  // and are not dropped when another descriptor of the file is closed.
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  if (errno == EACCES) errno = EAGAIN;
  return -1;
}

unsigned long pc_dir_system_error(int e) { return static_cast<unsigned long>(e); }
