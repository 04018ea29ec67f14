// Confined outputs: name resolution, publishing by one rename, in-place
// opens and the collision checks.
#include "harness/out_files.h"

#include <gtest/gtest.h>

#include "harness/ramhash.h"
#include "temp_root.h"

namespace {

struct ResolveCase {
  const char* name;  // "@" stands for the root
  const char* error;  // null: resolves
};

class OutFiles : public ::testing::Test {
 protected:
  TempRoot t;
  char err[512] = "";

  void SetUp() override {
    fs::create_directories(t.at("build/a/b"));
    fs::create_directories(t.at("outside"));
    fs::create_directories(t.at("buildx/a"));
    fs::create_directory_symlink(t.at("build/a"), t.at("build/link"));
    fs::create_directory(t.at("build/dir"));
    write_all(t.at("build/two"), "x");
    fs::create_hard_link(t.at("build/two"), t.at("build/two-b"));
    write_all(t.at("outside/target"), "keep");
    fs::create_symlink(t.at("outside/target"), t.at("build/sym.png"));
    // Names that differ from build/ and from the root only in case.
    fs::create_directories(t.at("BUILD/a"));
    fs::create_directories(t.at("Build/a"));
  }

  std::string expand(const char* name) {
    std::string s = name;
    if (s.rfind("@", 0) == 0) s = t.root + s.substr(1);
    return s;
  }
};

TEST_F(OutFiles, ResolvesOnlyPlainDestinationsUnderBuild) {
  const ResolveCase cases[] = {
      {"build/x.png", nullptr},
      {"build/a/b/x.png", nullptr},
      {"@/build/a/x.png", nullptr},
      {"build/sub/../a/x.png", "does not exist: "},
      {"build/a/../x.png", nullptr},
      {"buildx/a/x.png", "not under the data root's build/ directory: "},
      {"../build/a/x.png", "not under the data root's build/ directory: "},
      {"/tmp/x.png", "not under the data root's build/ directory: "},
      {"x.png", "not under the data root's build/ directory: "},
      {"build/../../x.png", "does not resolve to a place under the data root's build/ directory: "},
      {"build/link/x.png", "not an existing plain directory (no symbolic link allowed): "},
      {"build/missing/x.png", "does not exist: "},
      {"build/a/", "not a file name: "},
      {"build/..", "not a file name: "},
      {"build/.pcout-x", "names starting with \".pcout-\" are the temporary files' (pick another name): "},
      {"build/.PCOUT-x", "names starting with \".pcout-\" are the temporary files' (pick another name): "},
      {"build/dir", "exists and is not a plain file: "},
      {"build/two", "not a plain file with a single link: "},
      {"build/sym.png", "cannot examine ("},
      {"build/a:b.png", "path too long: "},
      // The file system tells case apart: these are other directories.
      {"BUILD/x.png", "not under the data root's build/ directory: "},
      {"Build/a/x.png", "not under the data root's build/ directory: "},
      {"@/BUILD/a/x.png", "not under the data root's build/ directory: "},
      {"build/../BUILD/x.png", "does not resolve to a place under the data root's build/ directory: "},
      {"build/a/../../Build/a/x.png", "does not resolve to a place under the data root's build/ directory: "},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    PcOutTarget target;
    err[0] = 0;
    int r = check_one(&target, t.root.c_str(), expand(c.name).c_str(), err, sizeof err);
    if (!c.error) {
      EXPECT_EQ(r, 0) << err;
      EXPECT_EQ(target.state.exists, 0u);
      EXPECT_STREQ(target.root, t.root.c_str());
    } else {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(std::string(err).rfind(c.error, 0), 0u) << err;
    }
  }
}

TEST_F(OutFiles, LongFileNamesHaveTheirTwoMessages) {
  std::string name = "build/" + std::string(256, 'n');
  PcOutTarget target;
  ASSERT_EQ(check_one(&target, t.root.c_str(), name.c_str(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("the file name is too long: ", 0), 0u) << err;
  PcRamHashOutput out;
  ASSERT_EQ(resolve_output(&out, t.root.c_str(), name.c_str(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("the file name is 256 characters: too long (the file system's limit is 255): ", 0),
            0u)
      << err;
}

TEST_F(OutFiles, RelativeNamesAreTakenUnderTheRootWhateverTheWorkingDirectory) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(t.at("outside").c_str()), 0);
  PcOutTarget target;
  int r = check_one(&target, t.root.c_str(), "build/a/x.png", err, sizeof err);
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_EQ(r, 0) << err;
  EXPECT_EQ(std::string(target.path), t.at("build/a/x.png"));
  EXPECT_EQ(std::string(target.real), t.at("build/a/x.png"));
  EXPECT_EQ(std::string(target.dir), t.at("build/a"));
}

TEST_F(OutFiles, BuildItselfMustBeAPlainDirectory) {
  TempRoot other;
  fs::remove(other.at("build"));
  fs::create_directory(other.at("real-build"));
  fs::create_directory_symlink(other.at("real-build"), other.at("build"));
  PcOutTarget target;
  ASSERT_EQ(check_one(&target, other.root.c_str(), "build/x.png", err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("build/ is not a plain directory (for ", 0), 0u) << err;
}

TEST_F(OutFiles, AbsolutePathsMatchTheRootExactly) {
  // Two roots whose names differ only in case: an output named under one is
  // not under the other, and neither is a directory confined to it.
  fs::create_directories(t.at("case/Root/build"));
  fs::create_directories(t.at("case/ROOT/build"));
  const std::string root = t.at("case/Root");
  PcOutTarget target;
  EXPECT_EQ(check_one(&target, root.c_str(), t.at("case/ROOT/build/x.png").c_str(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("not under the data root's build/ directory: ", 0), 0u) << err;
  char dir[PC_OUT_PATH];
  EXPECT_EQ(pc_out_confine_dir(root.c_str(), t.at("case/ROOT/build").c_str(), dir, sizeof dir, err, sizeof err), -1);
  EXPECT_EQ(pc_out_confine_dir(root.c_str(), "BUILD", dir, sizeof dir, err, sizeof err), -1);
  ASSERT_EQ(pc_out_confine_dir(root.c_str(), t.at("case/Root/build").c_str(), dir, sizeof dir, err, sizeof err), 0)
      << err;
  EXPECT_EQ(std::string(dir), t.at("case/Root/build"));
}

TEST_F(OutFiles, AMissingBuildDirectorySaysSo) {
  TempRoot other;
  fs::remove(other.at("build"));
  PcOutTarget target;
  ASSERT_EQ(check_one(&target, other.root.c_str(), "build/x.png", err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "the data root's build/ directory does not exist (for " + other.at("build") + ")");
  write_all(other.at("build"), "a file");
  ASSERT_EQ(check_one(&target, other.root.c_str(), "build/x.png", err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "build/ is not a plain directory (for " + other.at("build") + ")");
}

TEST_F(OutFiles, RootThroughALinkIsRefused) {
  fs::create_directory_symlink(t.root, t.at("outside/root-link"));
  PcOutTarget target;
  std::string root = t.at("outside/root-link");
  ASSERT_EQ(check_one(&target, root.c_str(), "build/x.png", err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "cannot resolve the data root: " + root);
}

int fill_text(std::FILE* f, void* obj, char*, std::size_t) {
  return std::fputs(static_cast<const char*>(obj), f) >= 0 ? 0 : -1;
}

TEST_F(OutFiles, PublishReplacesTheDestinationWholeAndLeavesNoTemporary) {
  PcOutTarget target;
  ASSERT_EQ(pc_frametarget_open(&target, t.root.c_str(), "build/a/out.txt", err, sizeof err), 0) << err;
  ASSERT_EQ(publish(&target, fill_text, const_cast<char*>("first"), err, sizeof err), 0) << err;
  EXPECT_EQ(read_all(t.at("build/a/out.txt")), "first");
  EXPECT_EQ(target.state.exists, 1u);
  ASSERT_EQ(publish(&target, fill_text, const_cast<char*>("second"), err, sizeof err), 0) << err;
  EXPECT_EQ(read_all(t.at("build/a/out.txt")), "second");
  EXPECT_TRUE(leftovers(t.at("build/a")).empty());
  PcOutState now;
  ASSERT_EQ(pc_out_final_state(t.at("build/a/out.txt").c_str(), &now, err, sizeof err), 0);
  EXPECT_EQ(now.index, target.state.index);
  EXPECT_EQ(now.volume, target.state.volume);
}

TEST_F(OutFiles, ADestinationChangedDuringTheRunIsNotOverwritten) {
  struct Step {
    const char* what;
    void (*change)(const TempRoot&);
  };
  const Step steps[] = {
      {"deleted", [](const TempRoot& r) { fs::remove(r.at("build/res.txt")); }},
      {"replaced", [](const TempRoot& r) {
         fs::remove(r.at("build/res.txt"));
         write_all(r.at("build/res.txt"), "theirs");
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    fs::remove(t.at("build/res.txt"));
    PcOutTarget target;
    ASSERT_EQ(check_one(&target, t.root.c_str(), "build/res.txt", err, sizeof err), 0) << err;
    ASSERT_EQ(publish(&target, fill_text, const_cast<char*>("ours"), err, sizeof err), 0) << err;
    s.change(t);
    std::string before = fs::exists(t.at("build/res.txt")) ? read_all(t.at("build/res.txt")) : "";
    ASSERT_EQ(publish(&target, fill_text, const_cast<char*>("again"), err, sizeof err), -1);
    EXPECT_EQ(std::string(err), "changed since the start of the run: " + t.at("build/res.txt"));
    EXPECT_EQ(fs::exists(t.at("build/res.txt")) ? read_all(t.at("build/res.txt")) : "", before);
    EXPECT_TRUE(leftovers(t.at("build")).empty());
  }
  // Made by someone else after it was resolved as absent.
  PcOutTarget target;
  ASSERT_EQ(check_one(&target, t.root.c_str(), "build/new.txt", err, sizeof err), 0) << err;
  write_all(t.at("build/new.txt"), "theirs");
  EXPECT_EQ(publish(&target, fill_text, const_cast<char*>("ours"), err, sizeof err), -1);
  EXPECT_EQ(read_all(t.at("build/new.txt")), "theirs");
}

int fill_fails(std::FILE* f, void* obj, char* err, std::size_t errsz) {
  std::fputs("half", f);
  if (obj) set_err(err, errsz, "%s", static_cast<const char*>(obj));
  return -1;
}

TEST_F(OutFiles, AFailedFillLeavesTheDestinationAndNoTemporary) {
  PcOutTarget target;
  ASSERT_EQ(check_one(&target, t.root.c_str(), "build/f.txt", err, sizeof err), 0);
  ASSERT_EQ(publish(&target, fill_text, const_cast<char*>("good"), err, sizeof err), 0);
  ASSERT_EQ(publish(&target, fill_fails, nullptr, err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("writing the temporary file failed: " + t.at("build/.pcout-"), 0), 0u) << err;
  ASSERT_EQ(publish(&target, fill_fails, const_cast<char*>("own words"), err, sizeof err), -1);
  EXPECT_STREQ(err, "own words");
  EXPECT_EQ(read_all(t.at("build/f.txt")), "good");
  EXPECT_TRUE(leftovers(t.at("build")).empty());
}

struct Swap {
  const TempRoot* t;
  void (*act)(const TempRoot&);
};

int fill_then_swap(std::FILE* f, void* obj, char*, std::size_t) {
  auto* s = static_cast<Swap*>(obj);
  std::fputs("payload", f);
  s->act(*s->t);
  return 0;
}

TEST_F(OutFiles, ALinkSwappedInDuringAPublishCannotRedirectIt) {
  // The directory becomes a link to a place outside while the file is written.
  {
    PcOutTarget target;
    ASSERT_EQ(check_one(&target, t.root.c_str(), "build/a/b/x.txt", err, sizeof err), 0) << err;
    Swap s{&t, [](const TempRoot& r) {
             fs::rename(r.at("build/a/b"), r.at("build/a/moved"));
             fs::create_directory_symlink(r.at("outside"), r.at("build/a/b"));
           }};
    publish(&target, fill_then_swap, &s, err, sizeof err);
    EXPECT_FALSE(fs::exists(t.at("outside/x.txt")));
    EXPECT_TRUE(leftovers(t.at("outside")).empty());
    EXPECT_TRUE(leftovers(t.at("build/a/moved")).empty());
    // The next publish sees the link and refuses.
    ASSERT_EQ(publish(&target, fill_text, const_cast<char*>("x"), err, sizeof err), -1);
    EXPECT_EQ(std::string(err).rfind("not an existing plain directory (no symbolic link allowed): ", 0), 0u) << err;
    EXPECT_FALSE(fs::exists(t.at("outside/x.txt")));
  }
  // The destination itself becomes a link to a file outside.
  {
    PcOutTarget target;
    ASSERT_EQ(check_one(&target, t.root.c_str(), "build/y.txt", err, sizeof err), 0) << err;
    Swap s{&t, [](const TempRoot& r) { fs::create_symlink(r.at("outside/target"), r.at("build/y.txt")); }};
    ASSERT_EQ(publish(&target, fill_then_swap, &s, err, sizeof err), -1);
    EXPECT_EQ(std::string(err).rfind("cannot examine (", 0), 0u) << err;
    EXPECT_EQ(read_all(t.at("outside/target")), "keep");
    EXPECT_TRUE(leftovers(t.at("build")).empty());
  }
}

TEST_F(OutFiles, InPlaceOpensRefuseLinksAndKeepOrTruncate) {
  write_all(t.at("build/log.txt"), "old contents");
  char e2[256];
  std::FILE* f = pc_out_open_keep(t.at("build/log.txt").c_str(), err, sizeof err);
  ASSERT_NE(f, nullptr) << err;
  std::fputs("NEW", f);
  std::fclose(f);
  EXPECT_EQ(read_all(t.at("build/log.txt")), "NEW contents");
  f = pc_out_open(t.at("build/log.txt").c_str(), err, sizeof err);
  ASSERT_NE(f, nullptr) << err;
  std::fputs("z", f);
  std::fclose(f);
  EXPECT_EQ(read_all(t.at("build/log.txt")), "z");
  f = pc_out_open(t.at("build/fresh.txt").c_str(), err, sizeof err);
  ASSERT_NE(f, nullptr) << err;
  std::fclose(f);
  struct stat st;
  ASSERT_EQ(stat(t.at("build/fresh.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u & ~umask(022));

  EXPECT_EQ(pc_out_open(t.at("build/sym.png").c_str(), err, sizeof err), nullptr);
  EXPECT_EQ(std::string(err).rfind("cannot write (", 0), 0u) << err;
  EXPECT_EQ(read_all(t.at("outside/target")), "keep");
  EXPECT_EQ(pc_out_open(t.at("build/link/x.txt").c_str(), e2, sizeof e2), nullptr);
  EXPECT_EQ(std::string(e2).rfind("cannot write (", 0), 0u) << e2;
  EXPECT_FALSE(fs::exists(t.at("build/a/x.txt")));
  EXPECT_EQ(pc_out_open_keep(t.at("build/two").c_str(), err, sizeof err), nullptr);
  EXPECT_EQ(std::string(err), "not a plain file with a single link: " + t.at("build/two"));
}

TEST_F(OutFiles, TargetListsRefuseCollisions) {
  PcOutName reserved[2];
  int n = 0;
  ASSERT_EQ(pc_ramhash_names(t.root.c_str(), "build/Pages.json", nullptr, reserved, &n, err, sizeof err), 0) << err;
  ASSERT_EQ(n, 1);
  struct ListCase {
    std::vector<const char*> names;
    int failing;  // -1: accepted
    const char* error;
  };
  const ListCase cases[] = {
      {{"build/a.png", "build/a/b.png"}, -1, nullptr},
      {{"build/a.png", "build/b.png", "build/a.png"}, 2, "the destination is the one of dump 1 as well: "},
      {{"build/a.png", "build/a/../a.png"}, 1, "the destination is the one of dump 1 as well: "},
      {{"build/a.png", "build/pages.JSON"}, 1,
       "the destination is one of the files the RAM hash output writes (a result or its temporary file), or a "
       "memory card's file (image, temporary file or lock): "},
      {{"build/a.png", "buildx/b.png"}, 1, "not under the data root's build/ directory: "},
  };
  for (const ListCase& c : cases) {
    PcOutTarget targets[3];
    int failing = -7;
    int r = pc_frametargets_open(targets, static_cast<int>(c.names.size()), t.root.c_str(), c.names.data(), reserved,
                                 n, &failing, err, sizeof err);
    if (c.failing < 0) {
      EXPECT_EQ(r, 0) << err;
    } else {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(failing, c.failing);
      EXPECT_EQ(std::string(err).rfind(c.error, 0), 0u) << err;
    }
  }
  EXPECT_TRUE(leftovers(t.at("build")).empty());
}

TEST(OutNames, JoinsNormalisationAndComparisons) {
  char buf[300];
  std::strcpy(buf, "/a");
  ASSERT_EQ(join3(buf, sizeof buf, buf, "/", "b"), 0);
  EXPECT_STREQ(buf, "/a/b");
  EXPECT_EQ(join3(buf, 5, "/ab", "/", "c"), -1);
  EXPECT_EQ(pc_out_join(buf, sizeof buf, "/d", "x\\y"), -1);
  EXPECT_EQ(pc_out_join(buf, sizeof buf, "/d", "c:x"), -1);
  struct NormCase {
    const char* base;
    const char* path;
    const char* want;
  };
  const NormCase norms[] = {
      {"/r", "build/x", "/r/build/x"},
      {"/r", "/abs/x", "/abs/x"},
      {"/r", "\\abs\\x", "/abs/x"},
      {"/r", "C:\\x", "C:/x"},
      {"/r", "..\\b", "/r/../b"},
  };
  for (const NormCase& c : norms) {
    ASSERT_EQ(normalise(c.base, c.path, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, c.want);
  }
  std::string too_long(259, 'x');
  EXPECT_EQ(normalise("/r", too_long.c_str(), buf, sizeof buf), -1);

  EXPECT_EQ(pc_out_name_reserved(".PcOut-abc"), 1);
  EXPECT_EQ(pc_out_name_reserved("pcout-abc"), 0);
  PcOutName a{}, b{};
  std::strcpy(a.path, "/r/build/A.png");
  std::strcpy(a.real, "/x/build/A.png");
  std::strcpy(b.path, "/r/build/a.PNG");
  std::strcpy(b.real, "/y");
  EXPECT_EQ(pc_out_name_same(&a, &b), 1);
  std::strcpy(b.path, "/q");
  EXPECT_EQ(pc_out_name_same(&a, &b), 0);
  EXPECT_EQ(pc_out_name_listed("/q", "/X/BUILD/a.png", &a, 1), 1);
  EXPECT_EQ(pc_out_name_listed("/q", "/z", &a, 1), 0);
}

TEST_F(OutFiles, TemporaryFilesAreNewPrivateAndUnique) {
  char p1[PC_OUT_PATH], p2[PC_OUT_PATH];
  int a = pc_out_tmp_create(t.at("build").c_str(), p1, sizeof p1, err, sizeof err);
  int b = pc_out_tmp_create(t.at("build").c_str(), p2, sizeof p2, err, sizeof err);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  close(a);
  close(b);
  EXPECT_STRNE(p1, p2);
  EXPECT_EQ(std::string(p1).rfind(t.at("build/.pcout-"), 0), 0u);
  EXPECT_EQ(std::strlen(p1), t.at("build/.pcout-").size() + 6);
  struct stat st;
  ASSERT_EQ(stat(p1, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(pc_out_tmp_create(t.at("build/link").c_str(), p1, sizeof p1, err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("cannot create a temporary file (", 0), 0u) << err;
}

}  // namespace
