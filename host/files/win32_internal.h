// What the Win32 sources of the host file layer share: code-page paths to the
// system's wide paths and back, errno from the system's error numbers, and
// descriptors over handles.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

#include "host/files/files.h"

// The wide form of a code-page path; false with errno set (EINVAL, or
// ENAMETOOLONG for bytes the code page does not map).
bool widen(const char* in, std::wstring* out);
// A wide path in the code page, "\" turned into "/", without best-fit
// substitution: a character the code page cannot carry is ENAMETOOLONG.
// code_page: the process's (CP_ACP) unless a test names one.
int narrow(const wchar_t* in, std::size_t len, char* out, std::size_t size, unsigned code_page = 0);

// errno for a system error number.
int errno_of(DWORD err);
// Records err as the last system error of the layer, sets errno from it; -1.
int win_fail(DWORD err);
// Sets errno and records it as the layer's failure (no system error); -1.
int errno_fail(int e);
// The system error number behind the layer's last failure on this thread.
DWORD last_system_error();

// The handle of a descriptor (a file's or a held directory's); null when none.
HANDLE fd_handle(int fd);
// A descriptor owning h (a file); -1 with errno when the table is full.
int fd_of_file(HANDLE h, int pc_flags);
// A descriptor owning a directory handle.
int fd_of_dir(HANDLE h);
bool fd_is_dir(int fd);

// Stat record from the system's information of an open object: device =
// volume serial, inode = the 64-bit file index, links, size, times.
void fill_info(const BY_HANDLE_FILE_INFORMATION& bh, PcStat* out);
// The final path of an open object: its absolute wide name without the
// "\\?\" prefix; false when the system cannot give a drive path.
bool final_path(HANDLE h, std::wstring* out);
// Whether two absolute wide paths name the same place: without case, "/" as "\".
bool same_path(const std::wstring& a, const std::wstring& b);
// The wide absolute form of a code-page path; false with errno.
bool full_wide(const char* path, std::wstring* out);
// The open handle must be of the object the absolute path names, reached
// through no reparse point; fills info. -1 with EACCES otherwise.
int checked_handle(HANDLE h, const char* full, PcStat* info);
