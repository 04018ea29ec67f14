// The program's file and process interface: POSIX-style calls with one
// behaviour on every host. Paths are byte strings with "/" separators; every
// failure sets errno and returns -1 (or null).
//
// Outputs that must never be written through a link (harness outputs, card
// and settings files) use the "plain path" checks: every component is a real
// directory or file, none is a symbolic link, and an opened file has exactly
// one link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The stat record as the program reads it. For a regular file dev and ino are
// the file's identity (device and inode, or volume serial and file index).
struct PcStat {
  std::uint64_t dev;
  std::uint64_t ino;
  std::uint32_t mode;  // type bits below plus permission bits
  std::uint32_t nlink;
  std::int64_t size;
  std::int64_t atime;
  std::int64_t mtime;
  std::int64_t ctime;
};

inline constexpr std::uint32_t PC_S_IFMT = 0xF000;
inline constexpr std::uint32_t PC_S_IFDIR = 0x4000;
inline constexpr std::uint32_t PC_S_IFREG = 0x8000;
inline constexpr std::uint32_t PC_S_IFLNK = 0xA000;
inline constexpr bool pc_s_isdir(std::uint32_t mode) { return (mode & PC_S_IFMT) == PC_S_IFDIR; }
inline constexpr bool pc_s_isreg(std::uint32_t mode) { return (mode & PC_S_IFMT) == PC_S_IFREG; }

// Flags of pc_win_open; the layer maps them to the host's own.
inline constexpr int PC_O_RDONLY = 0x0000;
inline constexpr int PC_O_WRONLY = 0x0001;
inline constexpr int PC_O_RDWR = 0x0002;
inline constexpr int PC_O_ACCMODE = 0x0003;
inline constexpr int PC_O_APPEND = 0x0008;
inline constexpr int PC_O_CREAT = 0x0100;
inline constexpr int PC_O_TRUNC = 0x0200;
inline constexpr int PC_O_EXCL = 0x0400;
inline constexpr int PC_O_BINARY = 0x8000;  // no effect where files have no text mode
// Refuse links: the path must be plain and the file must have one link.
inline constexpr int PC_O_NOLINK = 0x20000000;

// Longest path the data root and pc_win_realpath hold, with the terminator.
inline constexpr std::size_t PC_WIN_PATH = 260;

using pc_ssize = std::ptrdiff_t;

// Absolute form of a path, "." and ".." taken out by name. ENAMETOOLONG when
// it does not fit in size bytes.
int pc_win_fullpath(const char* path, char* out, std::size_t size);
// "\" made "/" in a code-page path, and the first ch of one, as strchr: on
// Windows a double-byte character stays whole (code pages 932, 936, 949 and
// 950 use 0x5C as a second byte). code_page 0 is the process's.
void pc_path_slashes(char* path, unsigned code_page = 0);
const char* pc_path_find(const char* path, char ch, unsigned code_page = 0);
// 0 when every component of the absolute path exists as a real directory (a
// file for the last), none being a symbolic link. ENOENT for a missing
// component (success when it is the last and last_may_be_missing), ELOOP for
// a link, ENOTDIR for a non-directory before the last, EACCES otherwise.
int pc_win_plain_path(const char* path, int last_may_be_missing);

int pc_win_stat(const char* path, PcStat* out);
// pc_win_stat of a path that must be plain.
int pc_win_lstat(const char* path, PcStat* out);
// On failure the record is zeroed.
int pc_win_fstat(int fd, PcStat* out);
// The identity of a plain path, or with path null of the open descriptor.
int pc_win_identity(const char* path, int fd, std::uint64_t* dev, std::uint64_t* ino);

// open(2); with PC_O_NOLINK the path must be plain (a missing last component
// only with PC_O_CREAT) and the opened object one regular file with one link,
// else EACCES. PC_O_TRUNC truncates only after those checks.
int pc_win_open(const char* path, int flags, int mode);
// fopen(3); a mode holding "x" creates the file exclusively (mode 0600) and
// must begin with "w" (else EINVAL).
std::FILE* pc_win_fopen(const char* path, const char* mode);
// Opens a file for reading only if it is a regular file (never blocking on a
// FIFO or device): 0 with the stream, 1 when it is not a regular file, -1 with errno.
int pc_win_fopen_regular(const char* path, std::FILE** out);
// Renames, replacing an existing target. ENOENT for a missing file or path,
// EACCES for any other failure.
int pc_win_rename(const char* from, const char* to);
// Writes count bytes at offset without moving the descriptor's position; safe
// in a signal handler. EINVAL for a negative offset or more than 4 GiB, EBADF
// for a closed descriptor, EIO when the write fails.
pc_ssize pc_win_pwrite(int fd, const void* buf, std::size_t count, std::int64_t offset);
// getline(3): one line with its line feed into *buf (grown as needed); -1 at end of file
// with nothing read, or when memory runs out.
pc_ssize pc_win_getline(char** buf, std::size_t* cap, std::FILE* stream);
// realpath(3) for plain paths: the absolute form of an existing plain path, into buf (PC_WIN_PATH bytes) or
// a new buffer of that size when buf is null.
char* pc_win_realpath(const char* path, char* buf);
int pc_win_setenv(const char* name, const char* value, int overwrite);
// The value of an environment variable, or null.
const char* pc_win_getenv(const char* name);
// Removes a file; 0 or -1.
int pc_win_remove(const char* path);
// Runs fn when the process ends through exit (last registered, first run); 0 or -1.
int pc_win_atexit(void (*fn)());
// The user's application-data folder.
int pc_win_appdata(char* out, std::size_t size);
// The program's data root: the folder set by pc_win_set_data_root, else the
// folder of the program file; null when it cannot be found.
const char* pc_win_data_root();
int pc_win_set_data_root(const char* path);
// Bytes of the process's address space that are mapped.
std::uint64_t pc_win_mapped_bytes();
// Links are never created: fails with EPERM.
int pc_win_nolink();

// Descriptor and folder plumbing for callers outside the host layer.
int pc_win_close(int fd);
pc_ssize pc_win_read(int fd, void* buf, std::size_t count);
pc_ssize pc_win_write(int fd, const void* buf, std::size_t count);
// Commits a descriptor's data to the disk.
int pc_win_fsync(int fd);
int pc_win_fileno(std::FILE* stream);
// Creates one folder; EEXIST when something stands there.
int pc_win_mkdir(const char* path);
// The calling thread's CPU time in nanoseconds; 0, or -1.
int pc_thread_cpu_ns(std::uint64_t* out);
// Makes the process end with status 1 once every exit handler has run: an
// exit handler that finds a failure may not call exit itself. A run already
// ending with a larger code (given to pc_exit_with) keeps it.
void pc_exit_fail_at_end();
[[noreturn]] void pc_exit_with(int code);
