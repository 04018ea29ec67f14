// Directories held open by descriptor, and files opened, renamed and removed
// relative to them without following symbolic links, so that a directory
// swapped for a link after it was checked cannot redirect a write. Every
// failure sets errno and returns -1.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/files/files.h"

// The root of the file system that holds path ("/", or the drive of "X:/...").
int pc_dir_open_root(const char* path);
// One directory below an open one; a symbolic link or a non-directory gives
// ELOOP or ENOTDIR. With readable, the descriptor can also be flushed.
int pc_dir_open_at(int dir, const char* name, bool readable);
// Makes one directory below an open one; EEXIST when something stands there.
int pc_dir_make_at(int dir, const char* name);
// 0 when files can be added to the directory, else EACCES.
int pc_dir_writable(int dir);
// The absolute path of an open directory.
int pc_dir_final_path(int dir, char* out, std::size_t size);
// 1 when the directory lives on a network file system, 0 when not.
int pc_dir_is_network(int dir);

// Opens a file below an open directory, never through a final symbolic link
// (ELOOP). flags are the PC_O_* of files.h.
int pc_file_open_at(int dir, const char* name, int flags, int mode);
// stat of a name below an open directory, not following a final link
// (PC_S_IFLNK in the mode then).
int pc_stat_at(int dir, const char* name, PcStat* out);
int pc_unlink_at(int dir, const char* name);
// Sets an open file's permission bits exactly (the creation mask aside).
int pc_file_set_mode(int fd, std::uint32_t mode);
// Renames within one directory; without replace an existing target gives EEXIST.
int pc_rename_at(int dir, const char* from, const char* to, bool replace);
// An exclusive lock of the file's first byte, held by this descriptor until
// it is closed, refused at once (EAGAIN) when another descriptor holds it,
// in this process or another.
int pc_lock_first_byte(int fd);
// The system's error number behind the last failure of these calls (errno
// where the system has no other).
unsigned long pc_dir_system_error(int e);
