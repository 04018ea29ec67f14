// The host file layer on Windows: drive paths with "/" separators, reparse
// points and hard links refused where outputs must be plain, identity by
// volume serial and file index, and the process pieces (data root, stacks,
// symbols, mapped bytes).
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/files/confined.h"
#include "host/files/coro.h"
#include "host/files/dirfd.h"
#include "host/files/symbols.h"
#include "host/files/win32_internal.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const std::string& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// The code-page path of a wide path, "\" as "/".
std::string cp(const fs::path& p) {
  char out[PC_WIN_PATH];
  const std::wstring w = p.wstring();
  EXPECT_EQ(narrow(w.data(), w.size(), out, sizeof out), 0) << p;
  return out;
}

// A junction (mount point) at link that leads to target, or else a directory
// link; false when the system cannot show either as a reparse point.
bool make_junction(const fs::path& link, const fs::path& target) {
  auto is_reparse = [&] {
    DWORD a = GetFileAttributesW(link.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
  };
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const std::wstring sub = L"\\??\\" + fs::absolute(target).wstring();
  const std::wstring print = fs::absolute(target).wstring();
  std::vector<unsigned char> buf(8 + 8 + (sub.size() + print.size() + 2) * 2);
  auto u16 = [&](std::size_t at, std::size_t v) {
    buf[at] = static_cast<unsigned char>(v);
    buf[at + 1] = static_cast<unsigned char>(v >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buf.data(), &tag, 4);
  u16(4, buf.size() - 8);
  u16(8, 0);
  u16(10, sub.size() * 2);
  u16(12, (sub.size() + 1) * 2);
  u16(14, print.size() * 2);
  std::memcpy(buf.data() + 16, sub.c_str(), (sub.size() + 1) * 2);
  std::memcpy(buf.data() + 16 + (sub.size() + 1) * 2, print.c_str(), (print.size() + 1) * 2);
  DWORD got = 0;
  BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), static_cast<DWORD>(buf.size()), nullptr, 0, &got,
                            nullptr);
  CloseHandle(h);
  if (ok && is_reparse()) return true;
  RemoveDirectoryW(link.c_str());
  return CreateSymbolicLinkW(link.c_str(), fs::absolute(target).c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) && is_reparse();
}

// A temporary tree: dir/file, dir/hard + dir/hard2 (one file, two links),
// and junction -> dir where the file system allows it.
class WinFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() / ("qor-files-" + std::string(t->name()));
    fs::remove_all(root);
    fs::create_directories(root / "dir");
    spit(at("dir/file"), "plain");
    spit(at("dir/hard"), "shared");
    fs::create_hard_link(root / "dir/hard", root / "dir/hard2");
    junction = make_junction(root / "junction", root / "dir");
  }
  void TearDown() override {
    RemoveDirectoryW((root / "junction").c_str());
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string at(const char* rel) const { return cp(root / rel); }
  fs::path root;
  bool junction = false;
};

TEST(WinPath, NarrowRefusesWhatTheCodePageCannotCarry) {
  char out[64];
  const wchar_t plain[] = L"C:\\dir\\file.txt";
  ASSERT_EQ(narrow(plain, std::wcslen(plain), out, sizeof out), 0);
  EXPECT_STREQ(out, "C:/dir/file.txt");
  // U+4E2D is in no single-byte code page; best fit would give "?" or a
  // look-alike, another file's name.
  const wchar_t foreign[] = L"C:\\x\x4E2D.txt";
  errno = 0;
  EXPECT_EQ(narrow(foreign, std::wcslen(foreign), out, sizeof out), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  const wchar_t bestfit[] = L"C:\\\x0100.txt";  // A with macron: best fit makes it "A"
  if (GetACP() != CP_UTF8) {
    errno = 0;
    EXPECT_EQ(narrow(bestfit, std::wcslen(bestfit), out, sizeof out), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
  }
  errno = 0;
  EXPECT_EQ(narrow(plain, std::wcslen(plain), out, 8), -1) << "does not fit";
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(WinPath, NarrowKeepsDoubleByteCharactersWhoseSecondByteIsABackslash) {
  struct Case {
    unsigned code_page;
    const wchar_t* wide;
    const char* bytes;
  } cases[] = {
      {932, L"C:\\\x8868\\a", "C:/\x95\x5C/a"},                 // Shift JIS: "table"
      {932, L"D:\\\x30BD", "D:/\x83\x5C"},                        // Shift JIS: katakana so
      {950, L"C:\\\x8A31\\\x529F", "C:/\xB3\x5C/\xA5\x5C"},  // Big5
  };
  for (const Case& c : cases) {
    char out[64];
    ASSERT_EQ(narrow(c.wide, std::wcslen(c.wide), out, sizeof out, c.code_page), 0) << c.code_page;
    EXPECT_EQ(std::string(out), std::string(c.bytes)) << c.code_page;
  }
}

// "\" found and swapped by characters of the code page named, so the second
// byte of a double-byte character is left alone; in 1252 every 0x5C is one.
TEST(WinPath, SlashesAndSeparatorsByCharacter) {
  struct Case {
    unsigned code_page;
    const char* in;
    const char* slashed;
    int backslash_at;  // pc_path_find's answer, -1 for none
  } cases[] = {
      {932, "C:\\\x95\x5C\\a", "C:/\x95\x5C/a", 2},
      {932, "\x95\x5C\x83\x5C.bin", "\x95\x5C\x83\x5C.bin", -1},
      {950, "\xB3\x5C\\\xA5\x5C", "\xB3\x5C/\xA5\x5C", 2},
      {1252, "\x95\x5C.bin", "\x95/.bin", 1},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    pc_path_slashes(s.data(), c.code_page);
    EXPECT_EQ(s, c.slashed) << c.code_page << " " << c.in;
    const char* at = pc_path_find(c.in, '\\', c.code_page);
    EXPECT_EQ(at ? static_cast<int>(at - c.in) : -1, c.backslash_at) << c.code_page << " " << c.in;
  }
}

TEST(WinPath, FullpathIsADrivePathWithSlashes) {
  char out[PC_WIN_PATH];
  ASSERT_EQ(pc_win_fullpath("C:\\a\\.\\b\\..\\c", out, sizeof out), 0);
  EXPECT_STREQ(out, "C:/a/c");
  ASSERT_EQ(pc_win_fullpath("rel/x", out, sizeof out), 0);
  const std::string cwd = cp(fs::current_path());
  EXPECT_EQ(std::string(out), cwd + "/rel/x");
  EXPECT_EQ(pc_win_fullpath(std::string(300, 'a').c_str(), out, sizeof out), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(WinFiles, PlainPathChecks) {
  struct Case {
    std::string path;
    int last_may_be_missing;
    int want_errno;  // 0: accepted
  } cases[] = {
      {at("dir/file"), 0, 0},
      {at("dir"), 0, 0},
      {at("dir/missing"), 1, 0},
      {at("dir/missing"), 0, ENOENT},
      {at("nodir/missing"), 1, ENOENT},
      {at("dir/file/below"), 1, ENOTDIR},
      {at("dir/file") + ":stream", 0, EACCES},
      {at("dir/file") + "::$DATA", 0, EACCES},
  };
  for (const Case& c : cases) {
    errno = 0;
    int r = pc_win_plain_path(c.path.c_str(), c.last_may_be_missing);
    EXPECT_EQ(r, c.want_errno ? -1 : 0) << c.path;
    if (c.want_errno) EXPECT_EQ(errno, c.want_errno) << c.path;
  }
  if (!junction) GTEST_SKIP() << "this system shows no junction as a reparse point (Wine keeps links as host links)";
  errno = 0;
  EXPECT_EQ(pc_win_plain_path(at("junction/file").c_str(), 0), -1);
  EXPECT_EQ(errno, ELOOP);
  PcStat st{};
  EXPECT_EQ(pc_win_lstat(at("junction/file").c_str(), &st), -1);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(pc_win_open(at("junction/new").c_str(), PC_O_WRONLY | PC_O_CREAT | PC_O_NOLINK, 0644), -1);
  EXPECT_FALSE(fs::exists(root / "dir/new")) << "nothing was made through the junction";
}

TEST_F(WinFiles, NoLinkOpenRefusesHardLinksAndDirectoriesAndCutsOnlyAfterTheChecks) {
  errno = 0;
  EXPECT_EQ(pc_win_open(at("dir/hard").c_str(), PC_O_WRONLY | PC_O_TRUNC | PC_O_NOLINK, 0), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(slurp(at("dir/hard")), "shared") << "a refused file is not cut";
  errno = 0;
  EXPECT_EQ(pc_win_open(at("dir").c_str(), PC_O_RDONLY | PC_O_NOLINK, 0), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(pc_win_open(at("dir/absent").c_str(), PC_O_RDONLY | PC_O_NOLINK, 0), -1);
  EXPECT_EQ(errno, ENOENT);

  int fd = pc_win_open(at("dir/file").c_str(), PC_O_WRONLY | PC_O_TRUNC | PC_O_NOLINK, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pc_win_write(fd, "a\nb", 3), 3);
  pc_win_close(fd);
  EXPECT_EQ(slurp(at("dir/file")), "a\nb") << "cut, then written as bytes";
  fd = pc_win_open(at("dir/made").c_str(), PC_O_WRONLY | PC_O_CREAT | PC_O_EXCL | PC_O_NOLINK, 0644);
  ASSERT_GE(fd, 0);
  pc_win_close(fd);
  EXPECT_EQ(pc_win_open(at("dir/made").c_str(), PC_O_WRONLY | PC_O_CREAT | PC_O_EXCL | PC_O_NOLINK, 0644), -1);
  EXPECT_EQ(errno, EEXIST);
}

TEST_F(WinFiles, ExclusiveFopenModes) {
  std::FILE* f = pc_win_fopen(at("dir/new.txt").c_str(), "wx");
  ASSERT_NE(f, nullptr);
  std::fputs("line\n", f);
  std::fclose(f);
  EXPECT_EQ(slurp(at("dir/new.txt")), "line\n") << "binary: no carriage return added";
  errno = 0;
  EXPECT_EQ(pc_win_fopen(at("dir/new.txt").c_str(), "wx"), nullptr);
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  EXPECT_EQ(pc_win_fopen(at("dir/other.txt").c_str(), "rx"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(fs::exists(root / "dir/other.txt"));
  f = pc_win_fopen(at("dir/plus.txt").c_str(), "w+bx");
  ASSERT_NE(f, nullptr);
  std::fputs("xy", f);
  std::rewind(f);
  EXPECT_EQ(std::fgetc(f), 'x') << "w+ reads back";
  std::fclose(f);
}

TEST_F(WinFiles, PwriteLeavesThePositionAndRefusesBadArguments) {
  std::FILE* f = pc_win_fopen(at("dir/pw.bin").c_str(), "wbx");
  ASSERT_NE(f, nullptr);
  std::fputs("0123456789", f);
  std::fflush(f);
  const int fd = pc_win_fileno(f);
  const long before = std::ftell(f);
  EXPECT_EQ(pc_win_pwrite(fd, "ab", 2, 4), 2);
  EXPECT_EQ(std::ftell(f), before);
  std::fputs("Z", f);
  std::fclose(f);
  EXPECT_EQ(slurp(at("dir/pw.bin")), "0123ab6789Z");
  EXPECT_EQ(pc_win_pwrite(fd, "ab", 2, -1), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(pc_win_pwrite(fd, "ab", 0x100000000ull, 0), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(pc_win_pwrite(9999, "ab", 2, 0), -1);
  EXPECT_EQ(errno, EBADF);
}

// A device that is always full stands for a full disk (Wine maps the host's
// /dev/full to Z:); the message must carry the system's number.
TEST(WinFilesFull, AFullDiskIsToldByTheSystemsNumber) {
  const int fd = pc_win_open("Z:/dev/full", PC_O_WRONLY, 0);
  if (fd < 0) GTEST_SKIP() << "no device that is always full on this system";
  char block[4096] = {};
  EXPECT_EQ(pc_win_write(fd, block, sizeof block), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(pc_dir_system_error(ENOSPC), static_cast<unsigned long>(ERROR_DISK_FULL));
  pc_win_close(fd);
}

TEST_F(WinFiles, IdentityIsTheVolumeAndFileIndex) {
  std::uint64_t d1 = 0, i1 = 0, d2 = 0, i2 = 0, d3 = 0, i3 = 0;
  ASSERT_EQ(pc_win_identity(at("dir/file").c_str(), -1, &d1, &i1), 0);
  ASSERT_EQ(pc_win_identity(at("dir/hard").c_str(), -1, &d2, &i2), 0);
  EXPECT_NE(i1, i2);
  ASSERT_EQ(pc_win_identity(at("dir/hard2").c_str(), -1, &d3, &i3), 0);
  EXPECT_EQ(d2, d3);
  EXPECT_EQ(i2, i3) << "two links of one file";
  PcStat st{};
  ASSERT_EQ(pc_win_stat(at("dir/hard").c_str(), &st), 0);
  EXPECT_TRUE(pc_s_isreg(st.mode));
  EXPECT_EQ(st.nlink, 2u);
  EXPECT_EQ(st.ino, i2);
  EXPECT_EQ(st.dev, d2);
  EXPECT_EQ(st.size, 6);
  int fd = pc_win_open(at("dir/file").c_str(), PC_O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  std::uint64_t fd_dev = 0, fd_ino = 0;
  EXPECT_EQ(pc_win_identity(nullptr, fd, &fd_dev, &fd_ino), 0);
  EXPECT_EQ(fd_ino, i1);
  ASSERT_EQ(pc_win_fstat(fd, &st), 0);
  EXPECT_EQ(st.ino, i1);
  pc_win_close(fd);
  EXPECT_EQ(pc_win_fstat(fd, &st), -1);
  EXPECT_EQ(st.size, 0) << "zeroed on failure";
  // A rename keeps the file; a replaced target is another.
  ASSERT_EQ(pc_win_rename(at("dir/file").c_str(), at("dir/moved").c_str()), 0);
  ASSERT_EQ(pc_win_identity(at("dir/moved").c_str(), -1, &d2, &i2), 0);
  EXPECT_EQ(i2, i1);
  EXPECT_EQ(pc_win_rename(at("dir/absent").c_str(), at("dir/x").c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(WinFiles, RealpathOfPlainPaths) {
  char buf[PC_WIN_PATH];
  ASSERT_NE(pc_win_realpath((at("dir") + "/./file").c_str(), buf), nullptr);
  EXPECT_EQ(std::string(buf), at("dir/file"));
  char* made = pc_win_realpath(at("dir").c_str(), nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::string(made), at("dir"));
  std::free(made);
  EXPECT_EQ(pc_win_realpath(at("dir/absent").c_str(), buf), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(WinFiles, ConfinedFilesBelowAHeldDirectory) {
  int dir = pc_confined_dir_open(at("dir").c_str());
  ASSERT_GE(dir, 0);
  // Held without delete sharing: it cannot be renamed away while held.
  EXPECT_FALSE(MoveFileW((root / "dir").c_str(), (root / "dir2").c_str()));
  int fd = pc_confined_create_at(dir, "made", 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pc_confined_create_at(dir, "made", 0600), -1) << "exclusive";
  std::FILE* f = pc_confined_fd_stream(fd, "w");
  ASSERT_NE(f, nullptr);
  std::fputs("a\n", f);
  std::fclose(f);
  EXPECT_EQ(slurp(at("dir/made")), "a\n");
  PcFileStatus st{};
  ASSERT_EQ(pc_confined_status_at(dir, "hard", &st), 0);
  EXPECT_EQ(st.links, 2u);
  EXPECT_EQ(pc_confined_status_at(dir, "../dir/file", &st), -1) << "one component only";
  EXPECT_EQ(pc_confined_rename_at(dir, "made", "file"), 0);
  EXPECT_EQ(slurp(at("dir/file")), "a\n");
  EXPECT_EQ(pc_confined_unlink_at(dir, "file"), 0);
  EXPECT_FALSE(fs::exists(root / "dir/file"));
  pc_win_close(dir);
  EXPECT_TRUE(MoveFileW((root / "dir").c_str(), (root / "dir2").c_str())) << "let go";
}

TEST(WinProcess, DataRootAppDataAndEnvironment) {
  const char* root = pc_win_data_root();
  ASSERT_NE(root, nullptr);
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  EXPECT_EQ(std::string(root), cp(fs::path(exe).parent_path()));
  char app[PC_WIN_PATH];
  ASSERT_EQ(pc_win_appdata(app, sizeof app), 0);
  EXPECT_EQ(app[1], ':');
  EXPECT_EQ(std::strchr(app, '\\'), nullptr);
  EXPECT_EQ(pc_win_setenv("QOR_WIN_TEST", "one", 1), 0);
  EXPECT_EQ(pc_win_setenv("QOR_WIN_TEST", "two", 0), 0);
  EXPECT_STREQ(pc_win_getenv("QOR_WIN_TEST"), "one");
  EXPECT_EQ(pc_win_setenv("QOR_WIN_TEST", "two", 1), 0);
  EXPECT_STREQ(pc_win_getenv("QOR_WIN_TEST"), "two");
  EXPECT_EQ(pc_win_nolink(), -1);
  EXPECT_EQ(errno, EPERM);
}

TEST(WinProcess, StackRegionsHaveAGuardAndCountAsMapped) {
  const std::size_t page = pc_win_stack_page();
  const std::uint64_t before = pc_win_mapped_bytes();
  char* p = static_cast<char*>(pc_win_stack_map(64 * page, page));
  ASSERT_NE(p, nullptr);
  EXPECT_GE(pc_win_mapped_bytes(), before + 64 * page);
  MEMORY_BASIC_INFORMATION mb{};
  ASSERT_EQ(VirtualQuery(p, &mb, sizeof mb), sizeof mb);
  EXPECT_EQ(mb.Protect, static_cast<DWORD>(PAGE_READWRITE | PAGE_GUARD)) << "a guard page: its first touch faults";
  EXPECT_EQ(mb.RegionSize, page);
  ASSERT_EQ(VirtualQuery(p + page, &mb, sizeof mb), sizeof mb);
  EXPECT_EQ(mb.Protect, static_cast<DWORD>(PAGE_READWRITE));
  p[page] = 1;
  p[64 * page - 1] = 1;
  pc_win_stack_unmap(p);
  ASSERT_EQ(VirtualQuery(p, &mb, sizeof mb), sizeof mb);
  EXPECT_EQ(mb.State, static_cast<DWORD>(MEM_FREE)) << "released whole, the room below the guard too";
}

int a_named_function(int x) { return x * 3 + 1; }

TEST(WinProcess, BacktraceNamesHostFunctions) {
  char buf[256];
  const char* code = reinterpret_cast<const char*>(&a_named_function) + 4;
  ASSERT_EQ(pc_win_backtrace_name(code, buf, sizeof buf), 1) << "symbols through the debug-help library";
  EXPECT_NE(std::strstr(buf, "a_named_function"), nullptr) << buf;
  EXPECT_NE(std::strstr(buf, "+0x4"), nullptr) << buf;
  void* chain[8];
  EXPECT_GT(pc_host_backtrace(chain, 8), 0);
}

}  // namespace
