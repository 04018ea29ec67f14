#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo for the FIFO fixture

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/files/files.h"
#include "host/files/files_internal.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// A temporary tree with real links:
//   dir/file, dir/hard + dir/hard2 (one file, two links), dirlink -> dir,
//   filelink -> dir/file, dangling -> missing
class FilesTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qor-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    fs::create_directory(root / "dir");
    spit(root / "dir/file", "plain");
    spit(root / "dir/hard", "shared");
    fs::create_hard_link(root / "dir/hard", root / "dir/hard2");
    fs::create_directory_symlink(root / "dir", root / "dirlink");
    fs::create_symlink(root / "dir/file", root / "filelink");
    fs::create_symlink(root / "missing", root / "dangling");
  }
  void TearDown() override { fs::remove_all(root); }
  std::string at(const char* rel) const { return (root / rel).string(); }
  fs::path root;
};

TEST(FilesPath, FullpathNormalisesByName) {
  std::string cwd = fs::current_path().string();
  struct Case {
    const char* in;
    std::string want;
  } cases[] = {
      {"/a/./b/../c", "/a/c"},
      {"/../x", "/x"},
      {"//a//b/", "/a/b/"},
      {"/", "/"},
      {"x/y", cwd + "/x/y"},
      {"x/..", cwd},
  };
  for (const auto& c : cases) {
    char out[4096];
    ASSERT_EQ(pc_win_fullpath(c.in, out, sizeof out), 0) << c.in;
    EXPECT_EQ(out, c.want) << c.in;
  }
  char small[8];
  errno = 0;
  EXPECT_EQ(pc_win_fullpath("/abcdefgh", small, sizeof small), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  errno = 0;
  EXPECT_EQ(pc_win_fullpath("", small, sizeof small), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(FilesPath, NarrowRefusesWhatItCannotCarry) {
  char out[8];
  EXPECT_EQ(narrow("/a/b", 4, out, sizeof out), 0);
  EXPECT_STREQ(out, "/a/b");
  // A zero byte inside would silently name a shorter path.
  errno = 0;
  EXPECT_EQ(narrow("/a\0b", 4, out, sizeof out), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  errno = 0;
  EXPECT_EQ(narrow("/abcdefgh", 9, out, sizeof out), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  // A backslash is an ordinary name byte here and stays one.
  EXPECT_EQ(narrow("a\\b", 3, out, sizeof out), 0);
  EXPECT_STREQ(out, "a\\b");
}

TEST_F(FilesTree, PlainPathChecksEveryComponent) {
  struct Case {
    const char* rel;
    int last_may_be_missing;
    int err;  // 0 = accepted
  } cases[] = {
      {"dir/file", 0, 0},
      {"dir", 0, 0},
      {"dir/../dir/file", 0, 0},
      {"dirlink/file", 0, ELOOP},
      {"filelink", 0, ELOOP},
      {"dangling", 1, ELOOP},
      {"dir/missing", 0, ENOENT},
      {"dir/missing", 1, 0},
      {"nodir/missing", 1, ENOENT},
      {"dir/file/below", 0, ENOTDIR},
      {"dir/file/below", 1, ENOTDIR},
  };
  for (const auto& c : cases) {
    errno = 0;
    int r = pc_win_plain_path(at(c.rel).c_str(), c.last_may_be_missing);
    if (c.err == 0) {
      EXPECT_EQ(r, 0) << c.rel << " errno " << errno;
    } else {
      EXPECT_EQ(r, -1) << c.rel;
      EXPECT_EQ(errno, c.err) << c.rel;
    }
  }
}

TEST_F(FilesTree, StatFollowsLstatRefusesLinks) {
  PcStat st{};
  ASSERT_EQ(pc_win_stat(at("filelink").c_str(), &st), 0);
  EXPECT_TRUE(pc_s_isreg(st.mode));
  EXPECT_EQ(st.size, 5);

  ASSERT_EQ(pc_win_lstat(at("dir/hard").c_str(), &st), 0);
  EXPECT_EQ(st.nlink, 2u);
  EXPECT_EQ(st.size, 6);
  ASSERT_EQ(pc_win_lstat(at("dir").c_str(), &st), 0);
  EXPECT_TRUE(pc_s_isdir(st.mode));

  errno = 0;
  EXPECT_EQ(pc_win_lstat(at("dirlink/file").c_str(), &st), -1);
  EXPECT_EQ(errno, ELOOP);

  PcStat z;
  std::memset(&z, 0x5A, sizeof z);
  EXPECT_EQ(pc_win_fstat(-1, &z), -1);
  EXPECT_EQ(z.size, 0);
  EXPECT_EQ(z.ino, 0u);
}

TEST_F(FilesTree, IdentityOfPathAndDescriptorAgree) {
  std::uint64_t dev = 0, ino = 0, fdev = 1, fino = 1;
  ASSERT_EQ(pc_win_identity(at("dir/file").c_str(), -1, &dev, &ino), 0);
  int fd = pc_win_open(at("dir/file").c_str(), PC_O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pc_win_identity(nullptr, fd, &fdev, &fino), 0);
  pc_win_close(fd);
  EXPECT_EQ(dev, fdev);
  EXPECT_EQ(ino, fino);
  // The hard links are one file.
  std::uint64_t d1, i1, d2, i2;
  ASSERT_EQ(pc_win_identity(at("dir/hard").c_str(), -1, &d1, &i1), 0);
  ASSERT_EQ(pc_win_identity(at("dir/hard2").c_str(), -1, &d2, &i2), 0);
  EXPECT_EQ(i1, i2);
  EXPECT_NE(i1, ino);

  errno = 0;
  EXPECT_EQ(pc_win_identity(at("filelink").c_str(), -1, &dev, &ino), -1);
  EXPECT_EQ(errno, ELOOP);
  errno = 0;
  EXPECT_EQ(pc_win_identity(nullptr, -1, &dev, &ino), -1);
  EXPECT_EQ(errno, EACCES);
}

TEST_F(FilesTree, NoLinkOpenRefusesLinksAndDirectories) {
  ASSERT_EQ(::mkfifo(at("dir/fifo").c_str(), 0600), 0);
  struct Case {
    const char* rel;
    int flags;
    int err;
  } cases[] = {
      {"dir/hard", PC_O_RDWR | PC_O_TRUNC, EACCES},  // a second hard link
      {"dir", PC_O_RDONLY, EACCES},
      {"dir", PC_O_WRONLY, EACCES},
      {"dir/fifo", PC_O_WRONLY, EACCES},  // refused, not waited on
      {"dir/fifo", PC_O_RDONLY, EACCES},
      {"filelink", PC_O_RDONLY, ELOOP},
      {"dirlink/file", PC_O_RDONLY, ELOOP},
      {"dangling", PC_O_WRONLY | PC_O_CREAT, ELOOP},
      {"dir/missing", PC_O_RDONLY, ENOENT},
      {"dir/file", PC_O_WRONLY | PC_O_CREAT | PC_O_EXCL, EEXIST},
  };
  for (const auto& c : cases) {
    errno = 0;
    int fd = pc_win_open(at(c.rel).c_str(), c.flags | PC_O_NOLINK, 0600);
    EXPECT_EQ(fd, -1) << c.rel;
    EXPECT_EQ(errno, c.err) << c.rel;
    if (fd >= 0) pc_win_close(fd);
  }
  // The refused truncation left the shared file whole, and nothing was made
  // where the dangling link points.
  EXPECT_EQ(slurp(root / "dir/hard2"), "shared");
  EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(FilesTree, NoLinkOpenCreatesAndTruncatesPlainFiles) {
  int fd = pc_win_open(at("dir/new").c_str(), PC_O_WRONLY | PC_O_CREAT | PC_O_EXCL | PC_O_NOLINK, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pc_win_write(fd, "hello", 5), 5);
  pc_win_close(fd);
  EXPECT_EQ(slurp(root / "dir/new"), "hello");

  fd = pc_win_open(at("dir/new").c_str(), PC_O_RDWR | PC_O_TRUNC | PC_O_NOLINK, 0);
  ASSERT_GE(fd, 0);
  PcStat st{};
  ASSERT_EQ(pc_win_fstat(fd, &st), 0);
  EXPECT_EQ(st.size, 0);
  pc_win_close(fd);

  fd = pc_win_open(at("dir/file").c_str(), PC_O_RDONLY | PC_O_NOLINK, 0);
  ASSERT_GE(fd, 0);
  char buf[8] = {};
  EXPECT_EQ(pc_win_read(fd, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "plain");
  pc_win_close(fd);
}

TEST_F(FilesTree, ExclusiveFopen) {
  std::FILE* f = pc_win_fopen(at("dir/x").c_str(), "wbx");
  ASSERT_NE(f, nullptr);
  std::fputs("one", f);
  std::fclose(f);
  EXPECT_EQ(slurp(root / "dir/x"), "one");
  EXPECT_EQ(fs::status(root / "dir/x").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  struct Case {
    const char* rel;
    const char* mode;
    int err;
  } cases[] = {
      {"dir/x", "wx", EEXIST},
      {"dangling", "wx", EEXIST},  // never through a link
      {"dir/y", "rx", EINVAL},
      {"dir/y", "ax", EINVAL},
  };
  for (const auto& c : cases) {
    errno = 0;
    EXPECT_EQ(pc_win_fopen(at(c.rel).c_str(), c.mode), nullptr) << c.rel << " " << c.mode;
    EXPECT_EQ(errno, c.err) << c.rel << " " << c.mode;
  }
  EXPECT_EQ(slurp(root / "dir/x"), "one");
  EXPECT_FALSE(fs::exists(root / "dir/y"));
  EXPECT_FALSE(fs::exists(root / "missing"));

  f = pc_win_fopen(at("dir/z").c_str(), "w+x");
  ASSERT_NE(f, nullptr);
  std::fputs("rw", f);
  std::rewind(f);
  char back[4] = {};
  EXPECT_EQ(std::fread(back, 1, 2, f), 2u);
  EXPECT_STREQ(back, "rw");
  std::fclose(f);
}

TEST_F(FilesTree, PwriteKeepsTheStreamPosition) {
  std::FILE* f = pc_win_fopen(at("dir/p").c_str(), "w+x");
  ASSERT_NE(f, nullptr);
  std::fputs("abcdefgh", f);
  std::fflush(f);
  long before = std::ftell(f);
  EXPECT_EQ(pc_win_pwrite(pc_win_fileno(f), "XY", 2, 4), 2);
  EXPECT_EQ(std::ftell(f), before);
  std::fputs("!", f);
  std::fclose(f);
  EXPECT_EQ(slurp(root / "dir/p"), "abcdXYgh!");

  int fd = pc_win_open(at("dir/p").c_str(), PC_O_RDWR, 0);
  ASSERT_GE(fd, 0);
  errno = 0;
  EXPECT_EQ(pc_win_pwrite(fd, "a", 1, -1), -1);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(pc_win_pwrite(fd, "a", 0x100000000ull, 0), -1);
  EXPECT_EQ(errno, EINVAL);
  pc_win_close(fd);
  errno = 0;
  EXPECT_EQ(pc_win_pwrite(fd, "a", 1, 0), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST_F(FilesTree, RenameReplaces) {
  spit(root / "dir/a", "new");
  ASSERT_EQ(pc_win_rename(at("dir/a").c_str(), at("dir/file").c_str()), 0);
  EXPECT_EQ(slurp(root / "dir/file"), "new");
  EXPECT_FALSE(fs::exists(root / "dir/a"));
  errno = 0;
  EXPECT_EQ(pc_win_rename(at("dir/a").c_str(), at("dir/b").c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(pc_win_rename(at("dir/file").c_str(), at("nodir/b").c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  // A file onto a non-empty folder.
  errno = 0;
  EXPECT_EQ(pc_win_rename(at("dir/file").c_str(), root.string().c_str()), -1);
  EXPECT_EQ(errno, EACCES);
}

TEST_F(FilesTree, RealpathNeedsAnExistingPlainPath) {
  char buf[PC_WIN_PATH];
  std::string rel = at("dir/../dir/file");
  ASSERT_EQ(pc_win_realpath(rel.c_str(), buf), buf);
  EXPECT_EQ(std::string(buf), at("dir/file"));
  char* fresh = pc_win_realpath(at("dir").c_str(), nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(std::string(fresh), at("dir"));
  std::free(fresh);
  errno = 0;
  EXPECT_EQ(pc_win_realpath(at("filelink").c_str(), buf), nullptr);
  EXPECT_EQ(errno, ELOOP);
  errno = 0;
  EXPECT_EQ(pc_win_realpath(at("dir/missing").c_str(), buf), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

TEST(FilesLines, GetlineKeepsLineFeedsAndGrows) {
  std::string text = "a\nbb\n\n" + std::string(1000, 'z') + "\nlast";
  text.insert(1, 1, '\0');  // a zero byte is counted, not a terminator
  std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
  ASSERT_NE(f, nullptr);
  char* buf = nullptr;
  std::size_t cap = 0;
  std::vector<std::string> got;
  pc_ssize n;
  while ((n = pc_win_getline(&buf, &cap, f)) >= 0) got.emplace_back(buf, static_cast<std::size_t>(n));
  std::fclose(f);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], std::string("a\0\n", 3));
  EXPECT_EQ(got[1], "bb\n");
  EXPECT_EQ(got[2], "\n");
  EXPECT_EQ(got[3], std::string(1000, 'z') + "\n");
  EXPECT_EQ(got[4], "last");
  EXPECT_EQ(cap, 1024u);  // 128 doubled three times
  std::free(buf);

  char empty[1];
  f = ::fmemopen(empty, 0, "r");
  ASSERT_NE(f, nullptr);
  buf = nullptr;
  cap = 0;
  EXPECT_EQ(pc_win_getline(&buf, &cap, f), -1);
  std::fclose(f);
  std::free(buf);
}

TEST(FilesRoots, DataRootDefaultsToTheProgramFolder) {
  const char* root = pc_win_data_root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(std::string(root), fs::canonical("/proc/self/exe").parent_path().string());

  std::string tmpl = (fs::temp_directory_path() / "qor-root-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  std::string file = tmpl + "/f";
  spit(file, "x");
  errno = 0;
  EXPECT_EQ(pc_win_set_data_root(file.c_str()), -1);
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(pc_win_set_data_root((std::string(tmpl) + "/missing").c_str()), -1);
  ASSERT_EQ(pc_win_set_data_root((std::string(tmpl) + "/").c_str()), 0);
  EXPECT_EQ(std::string(pc_win_data_root()), tmpl);
  fs::remove_all(tmpl);
}

TEST(FilesRoots, AppdataFollowsTheDesktopRules) {
  std::string keep_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  std::string keep_xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  char out[4096];
  pc_win_setenv("XDG_CONFIG_HOME", "/xdg/conf", 1);
  ASSERT_EQ(pc_win_appdata(out, sizeof out), 0);
  EXPECT_STREQ(out, "/xdg/conf");
  pc_win_setenv("XDG_CONFIG_HOME", "rel", 1);
  pc_win_setenv("HOME", "/home/someone", 1);
  ASSERT_EQ(pc_win_appdata(out, sizeof out), 0);
  EXPECT_STREQ(out, "/home/someone/.config");
  pc_win_setenv("HOME", "relative", 1);
  if (pc_win_appdata(out, sizeof out) == 0) {
    EXPECT_EQ(out[0], '/');  // the system's record of the user's home
    EXPECT_NE(std::string(out).find("/.config"), std::string::npos);
  }
  char tiny[4];
  pc_win_setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(pc_win_appdata(tiny, sizeof tiny), -1);
  // setenv without overwrite keeps what is there.
  pc_win_setenv("HOME", "/other", 0);
  EXPECT_STREQ(std::getenv("HOME"), "/home/someone");
  pc_win_setenv("HOME", keep_home.c_str(), 1);
  pc_win_setenv("XDG_CONFIG_HOME", keep_xdg.c_str(), 1);
}

TEST(FilesRoots, MappedBytesSeeANewRegion) {
  std::uint64_t before = pc_win_mapped_bytes();
  ASSERT_GT(before, 0u);
  const std::size_t big = 64u << 20;
  void* p = std::malloc(big);  // large enough to be its own mapping
  ASSERT_NE(p, nullptr);
  std::uint64_t during = pc_win_mapped_bytes();
  std::free(p);
  EXPECT_GE(during, before + big);
}

}  // namespace
