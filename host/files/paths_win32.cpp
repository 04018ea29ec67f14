// Path forms, the data root and the user's folders on Windows: 8-bit paths in
// the system code page with "/" separators, over the system's wide paths.
#include <shlobj.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/files/win32_internal.h"

bool widen(const char* in, std::wstring* out) {
  if (!in) {
    errno = EINVAL;
    return false;
  }
  out->clear();
  if (!*in) return true;
  const int len = static_cast<int>(std::strlen(in));
  int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, in, len, nullptr, 0);
  if (n <= 0) {
    errno = ENAMETOOLONG;
    return false;
  }
  out->assign(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, in, len, out->data(), n);
  return true;
}

int narrow(const wchar_t* in, std::size_t len, char* out, std::size_t size, unsigned code_page) {
  if (!in || !out || size == 0) return errno_fail(EINVAL);
  if (len == 0) {
    out[0] = 0;
    return 0;
  }
  if (len > 0x7FFFFFFF) return errno_fail(ENAMETOOLONG);
  // Swapped before the conversion: in a double-byte code page 0x5C is also
  // the second byte of many characters.
  std::wstring wide(in, len);
  for (wchar_t& c : wide)
    if (c == L'\\') c = L'/';
  // Best-fit would give a look-alike character: another file's name.
  const bool utf8 = (code_page == CP_ACP ? GetACP() : code_page) == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(len), nullptr, 0, nullptr,
                              utf8 ? nullptr : &lossy);
  if (n <= 0 || lossy || static_cast<std::size_t>(n) >= size) return errno_fail(ENAMETOOLONG);
  WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(len), out, n, nullptr, utf8 ? nullptr : &lossy);
  if (lossy || std::memchr(out, 0, static_cast<std::size_t>(n))) return errno_fail(ENAMETOOLONG);
  out[n] = 0;
  return 0;
}

namespace {

// The bytes of the character at p: two for a lead byte followed by another.
std::size_t char_bytes(const char* p, unsigned code_page) {
  return IsDBCSLeadByteEx(code_page, static_cast<BYTE>(*p)) && p[1] ? 2 : 1;
}

}  // namespace

void pc_path_slashes(char* path, unsigned code_page) {
  for (char* p = path; *p; p += char_bytes(p, code_page))
    if (*p == '\\') *p = '/';
}

const char* pc_path_find(const char* path, char ch, unsigned code_page) {
  for (const char* p = path; *p; p += char_bytes(p, code_page))
    if (*p == ch) return p;
  return nullptr;
}

// The wide form, narrowed strictly: GetFullPathNameA would give best-fit
// look-alikes of characters outside the code page.
int pc_win_fullpath(const char* path, char* out, std::size_t size) {
  if (!path || !out || size == 0) return errno_fail(EINVAL);
  if (!*path) return errno_fail(ENOENT);
  std::wstring wide;
  if (!widen(path, &wide)) return -1;
  // Room for whatever out can hold: narrow refuses what does not fit.
  std::wstring full(size > MAX_PATH + 1 ? size : MAX_PATH + 1, L'\0');
  DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n == 0) return win_fail(GetLastError());
  if (n >= full.size()) return errno_fail(ENAMETOOLONG);
  return narrow(full.data(), n, out, size);
}

char* pc_win_realpath(const char* path, char* buf) {
  char full[PC_WIN_PATH];
  if (pc_win_plain_path(path, 0) != 0) return nullptr;
  if (pc_win_fullpath(path, full, sizeof full) != 0) return nullptr;
  char* out = buf;
  if (!out) {
    out = static_cast<char*>(std::malloc(PC_WIN_PATH));
    if (!out) {
      errno = ENOMEM;
      return nullptr;
    }
  }
  std::memcpy(out, full, std::strlen(full) + 1);
  return out;
}

int pc_win_setenv(const char* name, const char* value, int overwrite) {
  if (!name || !*name || std::strchr(name, '=') || !value) return errno_fail(EINVAL);
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : errno_fail(EINVAL);
}

int pc_win_appdata(char* out, std::size_t size) {
  PWSTR p = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &p) != S_OK) {
    if (p) CoTaskMemFree(p);
    return errno_fail(ENOENT);
  }
  int r = narrow(p, std::wcslen(p), out, size);
  CoTaskMemFree(p);
  return r;
}

namespace {
char g_root[PC_WIN_PATH];
bool g_root_known = false;
}  // namespace

const char* pc_win_data_root() {
  if (g_root_known) return g_root;
  std::wstring exe(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
  if (n == 0 || n >= exe.size()) return nullptr;
  std::size_t cut = n;
  while (cut > 0 && exe[cut - 1] != L'\\' && exe[cut - 1] != L'/') --cut;
  if (cut <= 1) return nullptr;
  if (narrow(exe.data(), cut - 1, g_root, sizeof g_root) != 0) return nullptr;
  g_root_known = true;
  return g_root;
}

int pc_win_set_data_root(const char* path) {
  char full[PC_WIN_PATH];
  std::wstring wide;
  if (!path || pc_win_fullpath(path, full, sizeof full) != 0 || !widen(full, &wide)) return -1;
  DWORD attr = GetFileAttributesW(wide.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return win_fail(GetLastError());
  if (!(attr & FILE_ATTRIBUTE_DIRECTORY)) return errno_fail(ENOTDIR);
  std::size_t len = std::strlen(full);
  // "C:/" stays the drive's root.
  if (len > 3 && full[len - 1] == '/') full[len - 1] = 0;
  std::memcpy(g_root, full, std::strlen(full) + 1);
  g_root_known = true;
  return 0;
}
