// Card files on Windows: drive paths, refusals of the Windows path forms,
// reparse points and hard links, the lock, saving by one rename with the
// system's error numbers, and a run killed in the middle of a save.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/card/card.h"
#include "console/card/cardhost.h"
#include "console/card/cardhost_internal.h"
#include "console/memory/memory.h"
#include "host/files/files.h"
#include "host/files/win32_internal.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<u8>;

Bytes read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes image_bytes(const CardImage& c) { return Bytes(c.bytes, c.bytes + PC_CARD_IMAGE_SIZE); }

Bytes fresh_card() {
  auto c = std::make_unique<CardImage>();
  mcd_make_fresh(c.get());
  return image_bytes(*c);
}

Bytes card_with_save() {
  auto c = std::make_unique<CardImage>();
  mcd_make_fresh(c.get());
  u32 first;
  mcd_create(c.get(), "SAVE", 1, &first);
  return image_bytes(*c);
}

Bytes with_pattern(Bytes card, u32 n) {
  for (u32 i = 0; i < PC_CARD_BLOCK_SIZE; ++i) card[PC_CARD_BLOCK_SIZE + i] = static_cast<u8>(n * 31 + i * 7 + (i >> 8));
  return card;
}

constexpr Ps1Address kName = 0x80100000;
constexpr Ps1Address kBuf = 0x80101000;

Ps1Address text(const char* s) {
  std::memcpy(ps1_to_host(kName), s, std::strlen(s) + 1);
  return kName;
}

void null_event(u32, u32) {}
void quiet_model() {
  pc_card_reset();
  PcCardSink sink = {null_event, null_event, null_event};
  pc_card_set_sink(&sink);
}

void game_writes_save(u32 n) {
  Bytes want = with_pattern(card_with_save(), n);
  std::memcpy(ps1_to_host(kBuf), want.data() + PC_CARD_BLOCK_SIZE, PC_CARD_BLOCK_SIZE);
  int h = psyq_open(text("bu00:SAVE"), 2);
  psyq_write(h, kBuf, PC_CARD_BLOCK_SIZE);
  psyq_close(h);
}

// The code-page path of a wide path, with "/" separators.
std::string cp(const fs::path& p) {
  char out[PC_WIN_PATH];
  const std::wstring w = p.wstring();
  EXPECT_EQ(narrow(w.data(), w.size(), out, sizeof out), 0) << p;
  return out;
}

const std::string kNotPlain = ": card must be an unchanged plain raw 131072-byte image (no reparse point or hard link)";
const std::string kDirNotPlain = ": card directory is a reparse point, not a directory, or too deep";

// A folder on the system's temporary drive, named by the test alone (a child
// run of the same test finds it again).
class TempDir {
 public:
  TempDir() {
    const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / "qor-cards" / t->name();
    std::error_code ec;
    if (!std::getenv("QOR_CARD_CHILD")) fs::remove_all(path_, ec);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    if (!std::getenv("QOR_CARD_CHILD")) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string operator/(const char* name) const { return cp(path_ / name); }

 private:
  fs::path path_;
};

class WinCardHost : public ::testing::Test {
 protected:
  TempDir dir;
  char err[400] = {};
  void SetUp() override {
    pc_cardhost_close_all();
    quiet_model();
  }
  void TearDown() override {
    pc_cardhost_set_point_hook(nullptr);
    pc_cardhost_set_step_hook(nullptr);
    pc_cardhost_close_all();
  }
  int plan(u32 slot, const std::string& p, bool scratch = false) {
    err[0] = 0;
    return pc_cardhost_plan(slot, p.c_str(), scratch, err, sizeof err);
  }
  int commit() {
    err[0] = 0;
    return pc_cardhost_commit(err, sizeof err);
  }
};

TEST_F(WinCardHost, DrivePathsBecomeCanonicalAndTheDirectoriesAreMadeAtCommit) {
  std::string card = dir / "a/b/card1.mcd";
  std::string written = card;
  for (char& c : written)
    if (c == '/') c = '\\';
  ASSERT_EQ(plan(0, written), 0) << err;
  EXPECT_FALSE(fs::exists(dir.path() / "a")) << "planning makes nothing";
  EXPECT_STREQ(pc_cardhost_path(0), card.c_str());
  PcCardReservedName names[6];
  ASSERT_EQ(pc_cardhost_reserved(names, 6), 3u);
  EXPECT_EQ(std::string(names[1].name), card + ".tmp");
  EXPECT_EQ(std::string(names[2].name), card + ".lock");
  // Without the drive when the current directory is on the card's drive.
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  const bool same_drive = (cwd[0] | 0x20) == (card[0] | 0x20);
  EXPECT_EQ(std::string(names[0].short_name), same_drive ? card.substr(2) : card);
  ASSERT_EQ(commit(), 0) << err;
  EXPECT_EQ(read_file(card), fresh_card());
  EXPECT_TRUE(fs::exists(card + ".lock"));
  EXPECT_FALSE(fs::exists(card + ".tmp"));
  EXPECT_TRUE(pc_cardhost_is_open(0));
}

// Under a double-byte code page (tools/test-windows.sh runs this with a
// Japanese locale): a folder named U+8868, 0x95 0x5C in Shift JIS, written
// with backslashes, keeps its name.
TEST_F(WinCardHost, DoubleByteFolderNamesKeepTheirSecondByte) {
  if (GetACP() != 932) GTEST_SKIP() << "the process code page is " << GetACP() << ", not Shift JIS";
  fs::create_directories(dir.path() / L"\x8868");
  const std::string want = cp(dir.path() / L"\x8868" / "card1.mcd");
  ASSERT_NE(want.find("\x95\x5C/card1.mcd"), std::string::npos) << want;
  std::string written = want;
  for (std::size_t i = 0; i < written.size(); ++i)
    if (written[i] == '/') written[i] = '\\';
  ASSERT_EQ(plan(0, written), 0) << err;
  EXPECT_EQ(std::string(pc_cardhost_path(0)), want);
  ASSERT_EQ(commit(), 0) << err;
  EXPECT_TRUE(fs::exists(dir.path() / L"\x8868" / "card1.mcd"));
}

TEST_F(WinCardHost, WindowsPathFormsAreRefused) {
  fs::create_directories(dir.path() / "real");
  write_file(dir.path() / "short.mcd", Bytes(131071));
  write_file(dir.path() / "linked.mcd", fresh_card());
  fs::create_hard_link(dir.path() / "linked.mcd", dir.path() / "linked2.mcd");
  struct Row {
    std::string path;
    bool scratch;
    std::string message;  // empty: accepted
  } rows[] = {
      {dir / "CON.mcd", false, "card path has a DOS device name"},
      {dir / "real/lpt3.txt.mcd", false, "card path has a DOS device name"},
      {dir / "dot./card.mcd", false, "card path has a trailing dot/space alias"},
      {dir / "space /card.mcd", false, "card path has a trailing dot/space alias"},
      {dir / "card.mcd:stream", false,
       "card paths must be ordinary local drive paths (no UNC, device or stream names)"},
      {"//server/share/card.mcd", false,
       "card paths must be ordinary local drive paths (no UNC, device or stream names)"},
      {"\\\\?\\C:\\card.mcd", false, "card paths must be ordinary local drive paths (no UNC, device or stream names)"},
      {dir / "CARD~1/card.mcd", false, "card path has a reserved character"},
      {dir / "real/./../real/ok.mcd", false, ""},
      {dir / "short.mcd", false, dir / "short.mcd" + kNotPlain},
      {dir / "linked.mcd", false, dir / "linked.mcd" + kNotPlain},
      {dir / "linked.mcd", true, ""},
  };
  for (const Row& r : rows) {
    int got = plan(0, r.path, r.scratch);
    if (r.message.empty()) {
      EXPECT_EQ(got, 0) << r.path << ": " << err;
    } else {
      EXPECT_EQ(got, -1) << r.path;
      EXPECT_EQ(std::string(err), r.message) << r.path;
    }
    pc_cardhost_close_all();
  }
}

TEST_F(WinCardHost, PathLengthsAreMeasuredOnTheFullPath) {
  struct Row {
    std::size_t length;
    const char* message;  // empty: accepted
  } rows[] = {
      {261, ""},
      {262, "card path is too long"},
      {267, "card path is too long"},
      {268, "empty or overlong card path"},
  };
  const std::string base = dir / "d/";
  ASSERT_LT(base.size() + 5, 200u);
  for (const Row& r : rows) {
    const std::string path = base + std::string(r.length - base.size() - 4, 'n') + ".mcd";
    ASSERT_EQ(path.size(), r.length);
    EXPECT_EQ(plan(0, path), r.message[0] ? -1 : 0) << r.length << ": " << err;
    EXPECT_STREQ(err, r.message) << r.length;
    pc_cardhost_close_all();
  }
}

TEST_F(WinCardHost, AJunctionOnTheWayIsRefused) {
  fs::create_directories(dir.path() / "real");
  const fs::path link = dir.path() / "link";
  const BOOL made = CreateSymbolicLinkW(link.c_str(), (dir.path() / "real").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  const DWORD attr = GetFileAttributesW(link.c_str());
  if (!made || attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "this system shows no directory link as a reparse point (Wine keeps them as host links)";
  EXPECT_EQ(plan(0, dir / "link/card.mcd"), -1);
  EXPECT_EQ(std::string(err), dir / "link" + kDirNotPlain);
  RemoveDirectoryW(link.c_str());
}

TEST_F(WinCardHost, DefaultPathIsInTheLocalApplicationData) {
  char out[300];
  const char* had = std::getenv("LOCALAPPDATA");
  const std::string saved = had ? had : "";
  _putenv_s("LOCALAPPDATA", "C:\\Users\\p\\AppData\\Local");
  ASSERT_EQ(pc_cardhost_default_path(out, sizeof out, err, sizeof err), 0) << err;
  EXPECT_STREQ(out, "C:\\Users\\p\\AppData\\Local/qor-port/cards/card1.mcd");
  EXPECT_EQ(pc_cardhost_default_path(out, 20, err, sizeof err), -1);
  EXPECT_STREQ(err, "default card path is too long");
  _putenv_s("LOCALAPPDATA", "");
  EXPECT_EQ(pc_cardhost_default_path(out, sizeof out, err, sizeof err), -1);
  EXPECT_STREQ(err, "LOCALAPPDATA is unset: give --card1 PATH or --no-card1");
  _putenv_s("LOCALAPPDATA", saved.c_str());
}

TEST_F(WinCardHost, SecondPlanOfALockedCardIsRefused) {
  std::string card = dir / "card.mcd";
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  // Another handle of the lock file, as another run would open it.
  HANDLE other = CreateFileA((card + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED ov{};
  EXPECT_FALSE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov))
      << "the first run holds the lock";
  pc_cardhost_close_all();
  ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov));
  EXPECT_EQ(plan(0, card), -1);
  EXPECT_EQ(std::string(err), card + ": lock is unsafe or card is already in use");
  CloseHandle(other);
  EXPECT_EQ(plan(0, card), 0) << err;
}

TEST_F(WinCardHost, ASaveReplacesTheFileByOneRenameAndAFailedOneKeepsTheOld) {
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  pc_cardhost_install();
  std::uint64_t dev = 0, before = 0, after = 0;
  ASSERT_EQ(pc_win_identity(card.c_str(), -1, &dev, &before), 0);
  game_writes_save(5);
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 5));
  ASSERT_EQ(pc_win_identity(card.c_str(), -1, &dev, &after), 0);
  EXPECT_NE(after, before) << "a new file took the card's place";
  EXPECT_FALSE(fs::exists(card + ".tmp"));
  // Held open without delete sharing, the card cannot be replaced.
  HANDLE held = CreateFileA(card.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ::testing::internal::CaptureStderr();
  game_writes_save(6);
  game_writes_save(7);
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.rfind("pc_game: card 1: NOT SAVED, Windows error ", 0), 0u) << out;
  EXPECT_NE(out.find(" (retry at next call and exit)\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("NOT SAVED", 10), out.rfind("NOT SAVED")) << "reported once: " << out;
  CloseHandle(held);
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 5));
  EXPECT_TRUE(pc_cardhost_is_dirty(0));
  _card_info(0x00);  // any later call retries
  EXPECT_FALSE(pc_cardhost_is_dirty(0));
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 7));
}

// A card the player marks read-only during a run: its temporary file takes
// the attribute, so a rename that fails (here the card is held open without
// delete sharing; Windows also refuses to replace a read-only file) must
// still remove it, or every later save fails at its first step.
TEST_F(WinCardHost, AFailedSaveOfAReadOnlyCardLeavesNoTemporaryFile) {
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  pc_cardhost_install();
  ASSERT_TRUE(SetFileAttributesA(card.c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE held = CreateFileA(card.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ::testing::internal::CaptureStderr();
  game_writes_save(3);
  game_writes_save(4);
  const std::string out = ::testing::internal::GetCapturedStderr();
  CloseHandle(held);
  EXPECT_EQ(out.rfind("pc_game: card 1: NOT SAVED, Windows error ", 0), 0u) << out;
  EXPECT_FALSE(fs::exists(card + ".tmp"));
  EXPECT_EQ(read_file(card), card_with_save());
  ASSERT_TRUE(SetFileAttributesA(card.c_str(), FILE_ATTRIBUTE_NORMAL));
  _card_info(0x00);  // the next call saves
  EXPECT_FALSE(pc_cardhost_is_dirty(0));
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 4));
  EXPECT_FALSE(fs::exists(card + ".tmp"));
}

// ---- a run killed in the middle of a save, in a child process ----

int g_kill_step = -1;
const char* g_kill_point;
void kill_at_step(int step) {
  if (step == g_kill_step) TerminateProcess(GetCurrentProcess(), 9);
}
void kill_at_point(const char* p) {
  if (g_kill_point && std::strcmp(p, g_kill_point) == 0) TerminateProcess(GetCurrentProcess(), 9);
}

// The child: one run that opens the card and saves pattern n, ended by the
// system at the step or point its environment names.
TEST(WinCardHostChild, OneRun) {
  const char* card = std::getenv("QOR_CARD_CHILD");
  if (!card) GTEST_SKIP() << "run by WinCardHostKill";
  quiet_model();
  char e[400];
  if (pc_cardhost_open(0, card, false, e, sizeof e) != 0) {
    std::fprintf(stderr, "open: %s\n", e);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 2);
  }
  pc_cardhost_install();
  const char* step = std::getenv("QOR_CARD_STEP");
  const char* point = std::getenv("QOR_CARD_POINT");
  g_kill_step = step && *step ? std::atoi(step) : -1;
  g_kill_point = point && *point ? point : nullptr;
  pc_cardhost_set_step_hook(kill_at_step);
  pc_cardhost_set_point_hook(kill_at_point);
  game_writes_save(static_cast<u32>(std::atoi(std::getenv("QOR_CARD_N"))));
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), 0);
}

DWORD run_child(const std::string& card, u32 n, int step, const char* point) {
  _putenv_s("QOR_CARD_CHILD", card.c_str());
  _putenv_s("QOR_CARD_N", std::to_string(n).c_str());
  _putenv_s("QOR_CARD_STEP", step >= 0 ? std::to_string(step).c_str() : "");
  _putenv_s("QOR_CARD_POINT", point ? point : "");
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string cmd = std::string("\"") + exe + "\" --gtest_filter=WinCardHostChild.OneRun";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  DWORD code = 0xFFFFFFFF;
  if (CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  _putenv_s("QOR_CARD_CHILD", "");
  return code;
}

TEST(WinCardHostKill, KilledAtEveryStepOfASaveTheCardIsOldOrNewAndTheNextRunRecovers) {
  TempDir dir;
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  Bytes disk = read_file(card);
  struct Kill {
    int step;
    const char* point;
    bool saved;  // the card file is the new one afterwards
  } kills[] = {
      {-1, "call-end", false}, {-1, "poll-generation", false}, {-1, "polled", false}, {0, nullptr, false},
      {1, nullptr, false},     {2, nullptr, false},            {3, nullptr, false},   {4, nullptr, true},
      {5, nullptr, true},
  };
  u32 n = 0;
  for (const Kill& k : kills) {
    ++n;
    DWORD code = run_child(card, n, k.step, k.point);
    ASSERT_EQ(code, 9u) << "step " << k.step << (k.point ? k.point : "");
    Bytes now = read_file(card);
    Bytes want = k.saved ? with_pattern(card_with_save(), n) : disk;
    ASSERT_EQ(now.size(), PC_CARD_IMAGE_SIZE);
    ASSERT_TRUE(now == want) << "step " << k.step << (k.point ? k.point : "");
    disk = now;
  }
  // A clean run after all that: it starts, saves, and leaves no temporary file.
  ASSERT_EQ(run_child(card, 1000, -1, nullptr), 0u);
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 1000));
  EXPECT_FALSE(fs::exists(card + ".tmp"));
}

}  // namespace

namespace {

// The child of WinCardHostConsole: a save left pending (its temporary name
// taken), then Ctrl+C at its own console.
TEST(WinCardHostChild, CtrlC) {
  const char* card = std::getenv("QOR_CARD_CTRL");
  if (!card || !*card) GTEST_SKIP() << "run by WinCardHostConsole";
  quiet_model();
  char e[400];
  if (pc_cardhost_open(0, card, false, e, sizeof e) != 0) TerminateProcess(GetCurrentProcess(), 2);
  pc_cardhost_install();
  const std::string tmp = std::string(card) + ".tmp";
  fs::create_directory(tmp);
  game_writes_save(11);  // not saved: the temporary name is taken
  fs::remove(tmp);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  // The handler's thread saves and ends the run; give it the time it needs.
  Sleep(20000);
  TerminateProcess(GetCurrentProcess(), 3);
}

// Ctrl+C saves the change still pending and ends the run with 128 + the
// event. Of the console's events Wine raises only Ctrl+C on request, so
// Ctrl+Break and closing the console are not tried here.
TEST(WinCardHostConsole, CtrlCSavesWhatIsStillDirtyAndEndsWith128) {
  TempDir dir;
  const std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  _putenv_s("QOR_CARD_CTRL", card.c_str());
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string cmd = std::string("\"") + exe + "\" --gtest_filter=WinCardHostChild.CtrlC";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  DWORD code = 0xFFFFFFFF;
  // A console of its own, which the event reaches without this process.
  ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                             &pi));
  WaitForSingleObject(pi.hProcess, 60000);
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  _putenv_s("QOR_CARD_CTRL", "");
  EXPECT_EQ(code, 128u);
  const Bytes now = read_file(card);
  ASSERT_EQ(now.size(), PC_CARD_IMAGE_SIZE);
  EXPECT_TRUE(now == with_pattern(card_with_save(), 11));
  EXPECT_FALSE(fs::exists(card + ".tmp"));
}

}  // namespace
