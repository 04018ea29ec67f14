// Files reached without following any link: directories are opened one
// component at a time from "/", and files are made, opened, renamed and
// removed relative to such a directory, so that a link swapped in after a
// check cannot redirect a write. Every call returns -1 with errno set on
// failure (ELOOP for a link, ENOENT for a missing component).
#pragma once
#include <cstddef>
#include <cstdio>

#include "console/memory/types.h"

struct PcFileStatus {
  u32 type;  // PC_FILE_*
  u32 links;
  u64 size;
  u64 volume;  // device of the file system holding it
  u64 index;   // the file's number on that device, mixed with its birth time
               // where the file system keeps one: a new file that reuses a
               // freed number is another file
};
inline constexpr u32 PC_FILE_REGULAR = 1;
inline constexpr u32 PC_FILE_DIRECTORY = 2;
inline constexpr u32 PC_FILE_OTHER = 3;

// The working directory ("/" separators); 0 or -1.
int pc_confined_cwd(char* out, std::size_t size);

// A directory descriptor for an absolute path none of whose components is a
// link; "." and ".." are taken as the file system has them.
int pc_confined_dir_open(const char* abs_dir);
// Status of a name in a directory, never following a link (a link is ELOOP).
int pc_confined_status_at(int dir, const char* name, PcFileStatus* out);
// The identity (volume and index as in PcFileStatus) of a name in a directory.
int pc_confined_identity_at(int dir, const char* name, u64* volume, u64* index);
// The same for an absolute path: every component is walked without links.
int pc_confined_status_path(const char* abs_path, PcFileStatus* out);
// The absolute path with "." and ".." removed when every component exists
// and none is a link; 0 or -1 (ENAMETOOLONG when it does not fit).
int pc_confined_realpath(const char* abs_path, char* out, std::size_t size);

// A new file (exclusive creation), open for reading and writing.
int pc_confined_create_at(int dir, const char* name, int mode);
// A file open for writing, created when absent, never truncated here.
int pc_confined_open_write_at(int dir, const char* name, int mode);
// A file open for reading, its path walked without links.
int pc_confined_open_read(const char* abs_path);
int pc_confined_rename_at(int dir, const char* from, const char* to);
int pc_confined_unlink_at(int dir, const char* name);

int pc_confined_fd_status(int fd, PcFileStatus* out);
int pc_confined_fd_sync(int fd);
int pc_confined_fd_truncate(int fd, u64 size);
long pc_confined_fd_read(int fd, void* buf, std::size_t count);
int pc_confined_fd_close(int fd);
// A stream over the descriptor (the stream then owns it), or null.
std::FILE* pc_confined_fd_stream(int fd, const char* mode);
int pc_confined_stream_fd(std::FILE* f);

// A fresh random number for unique temporary names.
u64 pc_confined_random();
// n random letters and digits for a temporary file's name (no terminator).
void pc_confined_random_chars(char* out, int n);
