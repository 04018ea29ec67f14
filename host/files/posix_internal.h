// What the POSIX sources of the host file layer share: the host's open flags
// for PC_O_*, the stat record filled from the host's, and errno failures.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "host/files/files.h"

inline int pc_posix_open_flags(int flags) {
  int f = 0;
  switch (flags & PC_O_ACCMODE) {
    case PC_O_WRONLY: f = O_WRONLY; break;
    case PC_O_RDWR: f = O_RDWR; break;
    default: f = O_RDONLY; break;
  }
  if (flags & PC_O_APPEND) f |= O_APPEND;
  if (flags & PC_O_CREAT) f |= O_CREAT;
  if (flags & PC_O_TRUNC) f |= O_TRUNC;
  if (flags & PC_O_EXCL) f |= O_EXCL;
  return f;
}

inline void pc_posix_fill_stat(const struct stat& st, PcStat* out) {
  out->dev = static_cast<std::uint64_t>(st.st_dev);
  out->ino = static_cast<std::uint64_t>(st.st_ino);
  out->mode = static_cast<std::uint32_t>(st.st_mode);
  out->nlink = static_cast<std::uint32_t>(st.st_nlink);
  out->size = static_cast<std::int64_t>(st.st_size);
  out->atime = static_cast<std::int64_t>(st.st_atime);
  out->mtime = static_cast<std::int64_t>(st.st_mtime);
  out->ctime = static_cast<std::int64_t>(st.st_ctime);
}

// Sets errno; -1.
inline int pc_posix_fail(int e) {
  errno = e;
  return -1;
}
