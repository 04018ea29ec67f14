// Card files on the host: planning, locking, saving by one rename, the ends of
// a run (exit, signals, SIGKILL in the middle of a save) and the card paths.
#include "console/card/cardhost.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/card/card.h"
#include "console/card/cardhost_internal.h"
#include "console/memory/memory.h"
#include "host/files/files.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<u8>;

Bytes read_file(const fs::path& p) {
  // The file is read in binary to its end. A file that cannot be opened gives an empty vector
  // rather than an error, so a missing card shows up in a test as a failed comparison.
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& p, const Bytes& b) {
  // The existing file is truncated and written in place, so it keeps its inode. Tests that need
  // the card to become another file must write a second file and rename it over the first.
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Copies the whole image, so the result stays usable after the host closes the card it came from.
Bytes image_bytes(const CardImage& c) { return Bytes(c.bytes, c.bytes + PC_CARD_IMAGE_SIZE); }

Bytes fresh_card() {
  // The image is 131072 bytes, so it is kept on the heap rather than on the stack.
  auto c = std::make_unique<CardImage>();
  mcd_make_fresh(c.get());
  return image_bytes(*c);
}

// A fresh card holding the one-block file SAVE.
Bytes card_with_save() {
  auto c = std::make_unique<CardImage>();
  mcd_make_fresh(c.get());
  u32 first;
  // On a fresh card the file lands in block 1, directly after the directory block. with_pattern
  // and game_writes_save count on that and do not look at first.
  mcd_create(c.get(), "SAVE", 1, &first);
  return image_bytes(*c);
}

// The SAVE block filled for save number n.
Bytes with_pattern(Bytes card, u32 n) {
  // The low eight bits are kept. For n = 1, byte 0 is 31, byte 1 is 38 and byte 256 is 31 + 1792 +
  // 1 = 1824, stored as 32, so the shifted term makes each run of 256 bytes differ from the one
  // before. Because 31 is odd, two save numbers give the same block exactly when they are equal
  // modulo 256, which means 256 patterns cover every n.
  for (u32 i = 0; i < PC_CARD_BLOCK_SIZE; ++i) card[PC_CARD_BLOCK_SIZE + i] = static_cast<u8>(n * 31 + i * 7 + (i >> 8));
  return card;
}

constexpr Ps1Address kName = 0x80100000;
// Lies 0x1000 bytes above kName, so a name of up to 4095 characters and its terminator cannot run
// into the data to be written.
constexpr Ps1Address kBuf = 0x80101000;

Ps1Address text(const char* s) {
  // There is one name buffer, and the next call overwrites it, so the returned address must be
  // used before text is called again. The copy includes the terminating zero.
  std::memcpy(ps1_to_host(kName), s, std::strlen(s) + 1);
  return kName;
}

void null_event(u32, u32) {}
// Puts the card model back to its start state with a sink whose three callbacks do nothing, so
// events raised by card calls have no effect on a test. It must come before a card is opened.
void quiet_model() {
  pc_card_reset();
  PcCardSink sink = {null_event, null_event, null_event};
  pc_card_set_sink(&sink);
}

// The game's save: SAVE written whole with the pattern of save n.
void game_writes_save(u32 n) {
  // The directory block is taken from card_with_save and only the SAVE block goes to the game's
  // memory. The tests then compare the whole file with with_pattern(card_with_save(), n), so they
  // also catch a write that touches anything outside that block.
  Bytes want = with_pattern(card_with_save(), n);
  std::memcpy(ps1_to_host(kBuf), want.data() + PC_CARD_BLOCK_SIZE, PC_CARD_BLOCK_SIZE);
  // SAVE must already exist on the card in slot 0. The results of the three calls are not checked
  // here; the callers judge the save by the file on disk and by the slot's dirty state. The
  // pattern stays in kBuf afterwards, and later writes to a scratch card reuse it.
  int h = psyq_open(text("bu00:SAVE"), 2);
  psyq_write(h, kBuf, PC_CARD_BLOCK_SIZE);
  psyq_close(h);
}

class TempDir {
 public:
  TempDir() {
    // Named by the test alone: a death test's child runs the test again and must find the same folder.
    const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::path(QOR_BINARY_DIR) / "test-cards" / (std::string(t->test_suite_name()) + "." + t->name());
    // Clears what an earlier run or a killed child left, so each test starts with an empty folder.
    // A death test's child that runs the test again also passes here and wipes the folder, which
    // is why such tests write their card files before the death statement, where the child repeats
    // it.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The error code form keeps a failed removal from throwing out of a destructor. Children that
  // end by exit, _exit or a signal do not run this for the test's local folder, so the parent can
  // still read the files they left.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // Joins with one slash and gives a string, so an expected message that starts with a path can be
  // written in one go, as in dir / "short.mcd: card must be ...".
  std::string operator/(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

class CardHost : public ::testing::Test {
 protected:
  TempDir dir;
  char err[400] = {};
  // The host's slots and the model are process-wide, so both are put back before each test.
  // FinalizeSavesWhatADeferredSaveLeft depends on this: save hooks left installed by an earlier
  // test would save during the card call and spoil its check.
  void SetUp() override {
    pc_cardhost_close_all();
    quiet_model();
  }
  // The hooks are cleared before the cards are closed, so a hook from this test cannot act on the
  // closing or on a later test, even when an assertion ended the test early.
  void TearDown() override {
    pc_cardhost_set_point_hook(nullptr);
    pc_cardhost_set_step_hook(nullptr);
    pc_cardhost_close_all();
  }
  int plan(u32 slot, const std::string& p, bool scratch = false) {
    // Emptied first, so a message found afterwards belongs to this call and not to an earlier
    // refusal. The same holds for commit.
    err[0] = 0;
    return pc_cardhost_plan(slot, p.c_str(), scratch, err, sizeof err);
  }
  int commit() {
    err[0] = 0;
    return pc_cardhost_commit(err, sizeof err);
  }
};

TEST_F(CardHost, MissingCardAndDirectoriesAreMadeAtCommit) {
  std::string card = dir / "a/b/card1.mcd";
  ASSERT_EQ(plan(0, card), 0) << err;
  EXPECT_FALSE(fs::exists(dir.path() / "a")) << "planning makes nothing";
  EXPECT_STREQ(pc_cardhost_path(0), card.c_str());
  PcCardReservedName names[6];
  // A card that is saved reserves three names in a fixed order: the card, its temporary file and
  // its lock file. They are reserved at planning, before a single one of them exists.
  ASSERT_EQ(pc_cardhost_reserved(names, 6), 3u);
  EXPECT_EQ(std::string(names[0].name), card);
  EXPECT_EQ(std::string(names[1].name), card + ".tmp");
  EXPECT_EQ(std::string(names[2].name), card + ".lock");
  EXPECT_STREQ(names[2].short_name, names[2].name);
  ASSERT_EQ(commit(), 0) << err;
  EXPECT_EQ(read_file(card), fresh_card());
  EXPECT_TRUE(fs::exists(card + ".lock"));
  EXPECT_FALSE(fs::exists(card + ".tmp"));
  EXPECT_TRUE(pc_cardhost_is_open(0));
  // The model works directly on the host's image, so what a game call changes is at once what the
  // host would save.
  EXPECT_EQ(pc_card_model()->slot[0].image, pc_cardhost_image(0));
  EXPECT_TRUE(pc_card_model()->slot[0].new_card);
  // Slot 1 was not planned and slot 2 does not exist. Asking about either gives null or an empty
  // string instead of failing.
  EXPECT_EQ(pc_cardhost_image(1), nullptr);
  EXPECT_STREQ(pc_cardhost_path(2), "");
}

TEST_F(CardHost, ExistingCardIsLoaded) {
  std::string card = dir / "card.mcd";
  Bytes b = with_pattern(card_with_save(), 9);
  write_file(card, b);
  // Open plans and commits in one step; the tests that need to act between the two call plan and
  // commit themselves.
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  EXPECT_EQ(image_bytes(*pc_cardhost_image(0)), b);
}

TEST_F(CardHost, PlanRefusals) {
  // One byte short of the required 131072.
  write_file(dir / "short.mcd", Bytes(131071));
  write_file(dir / "linked.mcd", fresh_card());
  // Now the file has two names. A save by rename would give only one of them the new contents, so
  // a saved card is refused, while a scratch card, which is not written back, is accepted.
  fs::create_hard_link(dir / "linked.mcd", dir / "linked2.mcd");
  write_file(dir / "target.mcd", fresh_card());
  fs::create_symlink(dir / "target.mcd", dir / "symlink.mcd");
  fs::create_directory(dir / "isdir.mcd");
  write_file(dir / "tmpdir.mcd", fresh_card());
  // The card itself is in order; only the name its save would need is taken. That matters to a
  // saved card and not to a scratch one, as the two tmpdir.mcd rows show.
  fs::create_directory(dir / "tmpdir.mcd.tmp");
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "linkdir");
  write_file(dir / "real/x.mcd", fresh_card());
  write_file(dir / "file", Bytes(3));
  ASSERT_EQ(::mkfifo((dir / "fifo.mcd").c_str(), 0600), 0);
  // Each row is planned alone in slot 0. The two long paths meet different limits: 301 characters
  // count as overlong at once, while 263 pass that first check and are refused later as too long.
  struct Row {
    std::string path;
    bool scratch;
    std::string message;  // empty: accepted
  } rows[] = {
      {dir / "short.mcd", false, dir / "short.mcd: card must be an unchanged plain raw 131072-byte image (no symbolic link or hard link)"},
      {dir / "linked.mcd", false, dir / "linked.mcd: card must be an unchanged plain raw 131072-byte image (no symbolic link or hard link)"},
      {dir / "linked.mcd", true, ""},
      {dir / "symlink.mcd", false, dir / "symlink.mcd: card must be an unchanged plain raw 131072-byte image (no symbolic link or hard link)"},
      {dir / "isdir.mcd", false, dir / "isdir.mcd: card must be an unchanged plain raw 131072-byte image (no symbolic link or hard link)"},
      {dir / "fifo.mcd", true, dir / "fifo.mcd: card must be an unchanged plain raw 131072-byte image (no symbolic link or hard link)"},
      {dir / "fifo.mcd", false, dir / "fifo.mcd: card must be an unchanged plain raw 131072-byte image (no symbolic link or hard link)"},
      {dir / "tmpdir.mcd", false, dir / "tmpdir.mcd.tmp: temporary name is a directory"},
      {dir / "tmpdir.mcd", true, ""},
      {dir / "linkdir/x.mcd", false, dir / "linkdir: card directory is a symbolic link, not a directory, or too deep"},
      {dir / "file/x.mcd", false, dir / "file: card directory is a symbolic link, not a directory, or too deep"},
      {dir / "save.GME", false, "foreign card format: use a raw .mcd image"},
      {dir / "save.vmp", false, "foreign card format: use a raw .mcd image"},
      {dir / "save.psv", true, "foreign card format: use a raw .mcd image"},
      {"", false, "empty or overlong card path"},
      {"/" + std::string(300, 'a'), false, "empty or overlong card path"},
      {"/" + std::string(262, 'a'), false, "card path is too long"},
  };
  ::alarm(60);  // a FIFO opened for reading would wait for a writer for ever
  for (const Row& r : rows) {
    int got = plan(0, r.path, r.scratch);
    if (r.message.empty()) {
      EXPECT_EQ(got, 0) << r.path << ": " << err;
    } else {
      EXPECT_EQ(got, -1) << r.path;
      EXPECT_EQ(std::string(err), r.message) << r.path;
      // A refusal must leave the slot closed.
      EXPECT_FALSE(pc_cardhost_is_open(0));
    }
    // An accepted row leaves slot 0 planned, and without this the next row would be refused as
    // already planned, whatever its path.
    pc_cardhost_close_all();
  }
  ::alarm(0);
  // Slot 0 stays planned from here, so a second path for it is refused although the path is good.
  // Slot 2 is refused because the slots are 0 and 1.
  ASSERT_EQ(plan(0, dir / "ok.mcd"), 0);
  EXPECT_EQ(plan(0, dir / "ok2.mcd"), -1);
  EXPECT_STREQ(err, "card slot is invalid or already planned");
  EXPECT_EQ(pc_cardhost_plan(2, (dir / "ok3.mcd").c_str(), false, err, sizeof err), -1);
  EXPECT_STREQ(err, "card slot is invalid or already planned");
  // No buffer: still -1.
  EXPECT_EQ(pc_cardhost_plan(1, "", false, nullptr, 0), -1);
}

TEST_F(CardHost, CardReplacedBetweenPlanAndCommitIsRefused) {
  std::string card = dir / "card.mcd";
  write_file(card, fresh_card());
  ASSERT_EQ(plan(0, card), 0) << err;
  write_file(dir / "other.mcd", fresh_card());
  // The new file holds the same bytes as the old one, so the refusal rests on which file it is and
  // not on what it contains.
  fs::rename(dir / "other.mcd", card);  // another file now
  EXPECT_EQ(commit(), -1);
  EXPECT_EQ(std::string(err), card + ": card must be an unchanged plain raw 131072-byte image (no symbolic link or hard link)");
  EXPECT_FALSE(pc_cardhost_is_open(0));
  PcCardReservedName names[6];
  // A failed commit also gives up the plan, so no names stay reserved.
  EXPECT_EQ(pc_cardhost_reserved(names, 6), 0u);
}

TEST_F(CardHost, TwoCardsStayApart) {
  std::string one = dir / "one.mcd";
  write_file(one, fresh_card());
  ASSERT_EQ(plan(0, one), 0);
  EXPECT_EQ(plan(1, one), -1);
  EXPECT_STREQ(err, "the two cards are the same file");
  // Slot 0 holds one.mcd, one.mcd.tmp and one.mcd.lock. A second card with one of those names
  // would be overwritten by the first card's save or be used as its lock.
  EXPECT_EQ(plan(1, one + ".tmp"), -1);
  EXPECT_STREQ(err, "the two cards have overlapping reserved names");
  // Differs from the reserved one.mcd.lock only in case, so names that match apart from case count
  // as overlapping.
  EXPECT_EQ(plan(1, dir / "ONE.MCD.lock"), -1);
  EXPECT_STREQ(err, "the two cards have overlapping reserved names");
  // The three refusals above left slot 1 free, so this plan can still succeed.
  ASSERT_EQ(plan(1, dir / "two.mcd", true), 0) << err;
  PcCardReservedName names[6];
  ASSERT_EQ(pc_cardhost_reserved(names, 6), 4u);  // a scratch card reserves only its own name
  EXPECT_EQ(std::string(names[3].name), dir / "two.mcd");
  // Four names are reserved but there is room for two: the result is the number written, which
  // does not exceed the room given.
  EXPECT_EQ(pc_cardhost_reserved(names, 2), 2u);
}

TEST_F(CardHost, ChangingCallReplacesTheFileByOneRename) {
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  pc_cardhost_install();
  PcStat before{};
  ASSERT_EQ(pc_win_stat(card.c_str(), &before), 0);
  _card_info(0x00);  // changes nothing
  EXPECT_EQ(pc_cardhost_writes(0), 0u);
  game_writes_save(5);
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 5));
  EXPECT_EQ(pc_cardhost_writes(0), 1u);  // the write; open and close change nothing
  EXPECT_FALSE(pc_cardhost_is_dirty(0));
  PcStat after{};
  ASSERT_EQ(pc_win_stat(card.c_str(), &after), 0);
  // The old card still exists while its replacement is being written, so the two cannot share an
  // inode number. Rewriting the file in place would have kept the number.
  EXPECT_NE(after.ino, before.ino) << "a new file took the card's place";
  EXPECT_FALSE(fs::exists(card + ".tmp"));
}

TEST_F(CardHost, FailedSaveIsReportedOnceKeepsTheOldFileAndIsRetried) {
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  pc_cardhost_install();
  // This has to follow the open, because planning refuses a card whose temporary name is a
  // directory.
  fs::create_directory(card + ".tmp");  // the save cannot make its temporary file
  ::testing::internal::CaptureStderr();
  game_writes_save(1);
  // The two saves make six card calls, and the image is dirty from the first write on. The text
  // expected below holds a single line, so repeated failures for the same reason are not reported
  // again.
  game_writes_save(2);
  std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "pc_game: card 1: NOT SAVED, Is a directory (errno 21) (retry at next call and exit)\n");
  EXPECT_EQ(read_file(card), card_with_save());
  EXPECT_TRUE(pc_cardhost_is_dirty(0));
  fs::remove(card + ".tmp");
  _card_info(0x00);  // any later call retries
  EXPECT_FALSE(pc_cardhost_is_dirty(0));
  // The retry writes the image as it stands now, so the file goes straight to save 2, and save 1
  // does not reach the disk.
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 2));
}

std::string g_tmp_to_remove;
void remove_tmp_before_rename(int n) {
  // Step 3 is the last one before the rename: in the kill table further down, a run killed at step
  // 3 leaves the old card and one killed at step 4 leaves the new one. The file is complete by
  // then, so it is the rename that fails, with errno 2.
  if (n == 3) ::unlink(g_tmp_to_remove.c_str());
}

// Failures once the temporary file is made: the card file stays the previous
// whole version, the temporary file goes, and the save is tried again.
TEST_F(CardHost, FailuresAfterTheTemporaryFileIsMadeKeepTheOldCard) {
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  pc_cardhost_install();
  // A full disk: the second half of the image does not fit.
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim{};
        lim.rlim_cur = lim.rlim_max = PC_CARD_IMAGE_SIZE / 2;
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) std::_Exit(3);
        game_writes_save(1);
        std::_Exit(pc_cardhost_is_dirty(0) ? 1 : 0);
      },
      ::testing::ExitedWithCode(1), "card 1: NOT SAVED, File too large \\(errno 27\\)");
  // The size limit of 65536 bytes and the dirty image belonged to the child, so the parent's slot
  // is still clean. With SIGXFSZ ignored, the write past the limit returns an error instead of
  // killing the child, and _Exit keeps exit handlers from trying the save again.
  EXPECT_EQ(read_file(card), card_with_save());
  EXPECT_FALSE(fs::exists(card + ".tmp"));
  // The rename fails: the written temporary file is gone from under it.
  g_tmp_to_remove = card + ".tmp";
  pc_cardhost_set_step_hook(remove_tmp_before_rename);
  ::testing::internal::CaptureStderr();
  game_writes_save(2);
  std::string out = ::testing::internal::GetCapturedStderr();
  // Cleared before the retry, or the hook would remove the next temporary file as well.
  pc_cardhost_set_step_hook(nullptr);
  EXPECT_EQ(out, "pc_game: card 1: NOT SAVED, No such file or directory (errno 2) (retry at next call and exit)\n");
  EXPECT_EQ(read_file(card), card_with_save());
  EXPECT_TRUE(pc_cardhost_is_dirty(0));
  _card_info(0x00);
  EXPECT_FALSE(pc_cardhost_is_dirty(0));
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 2));
}

// Another run that takes the card's lock after this one planned it.
TEST_F(CardHost, ALockTakenBetweenPlanAndCommitIsRefused) {
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  ASSERT_EQ(plan(0, card), 0) << err;
  // O_CREAT is needed because planning does not make the lock file.
  int fd = ::open((card + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  // Zeroed as a whole because an open file description lock requires l_pid to be 0.
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  // This kind of lock belongs to the open file and not to the process, so it conflicts with the
  // host's own attempt even though both are made by this test. An ordinary fcntl lock would not
  // conflict within one process. The descriptor stays open until commit has been refused, because
  // closing it drops the lock.
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
  EXPECT_EQ(commit(), -1);
  EXPECT_EQ(std::string(err), card + ": lock is unsafe or card is already in use");
  EXPECT_FALSE(pc_cardhost_is_open(0));
  ::close(fd);
  EXPECT_EQ(read_file(card), card_with_save());
}

TEST_F(CardHost, SaveKeepsTheCardFilesPermissions) {
  // This mask would turn a new file's 0660 into 0640, so the 0660 round passes only if the save
  // sets the mode itself instead of relying on the mode given at creation.
  const mode_t saved_mask = ::umask(022);
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0660), fs::perms(0604)}) {
    // Frees slot 0 from the round before; otherwise the open would be refused as already planned.
    pc_cardhost_close_all();
    std::string card = dir / "card.mcd";
    write_file(card, card_with_save());
    fs::permissions(card, mode);
    ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
    pc_cardhost_install();
    game_writes_save(3);
    EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 3));
    EXPECT_EQ(fs::status(card).permissions() & fs::perms::all, mode) << std::oct << static_cast<int>(mode);
  }
  ::umask(saved_mask);
}

// After the rename, the directory is flushed; if that fails the save failed.
int g_dir_fd = -1, g_dir_saved = -1;
void break_dir_flush(int step) {
  // Step 4 comes after the rename, so the new contents already have the card's name when the flush
  // fails. The slot must stay dirty all the same, since the rename may not have reached the disk.
  if (step != 4) return;
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  // Keeps the real directory open under another number, so the test can put it back before the
  // retry.
  g_dir_saved = ::dup(g_dir_fd);
  ::dup2(p[0], g_dir_fd);  // fsync of a pipe fails with EINVAL
  ::close(p[0]);
  ::close(p[1]);
}

TEST_F(CardHost, FailedDirectoryFlushIsAFailedSave) {
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  pc_cardhost_install();
  // The descriptor the host itself holds. The hook swaps what this number refers to, and the host
  // goes on using the number unaware.
  g_dir_fd = card_dir(pc_cardhost_slot(0));
  ASSERT_GE(g_dir_fd, 0);
  pc_cardhost_set_step_hook(break_dir_flush);
  ::testing::internal::CaptureStderr();
  game_writes_save(1);
  std::string out = ::testing::internal::GetCapturedStderr();
  pc_cardhost_set_step_hook(nullptr);
  ::dup2(g_dir_saved, g_dir_fd);
  ::close(g_dir_saved);
  EXPECT_EQ(out, "pc_game: card 1: NOT SAVED, Invalid argument (errno 22) (retry at next call and exit)\n");
  EXPECT_TRUE(pc_cardhost_is_dirty(0));
  _card_info(0x00);  // the retry goes through
  EXPECT_FALSE(pc_cardhost_is_dirty(0));
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 1));
}

TEST_F(CardHost, FinalizeSavesAndReports) {
  std::string card = dir / "card.mcd";
  std::string scratch = dir / "scratch.mcd";
  write_file(card, card_with_save());
  write_file(scratch, card_with_save());
  ASSERT_EQ(plan(0, card), 0) << err;
  // Slot 1 is a scratch card: it is loaded from its file, but changes to it are counted and
  // dropped.
  ASSERT_EQ(plan(1, scratch, true), 0) << err;
  ASSERT_EQ(commit(), 0) << err;
  pc_cardhost_install();
  fs::create_directory(card + ".tmp");
  ::testing::internal::CaptureStderr();
  game_writes_save(3);
  // The scratch card: two changing calls.
  int h = psyq_open(text("bu10:NEWFILE"), (1u << 16) | PC_CARD_O_CREATE);
  // The open above created a one-block file, which is a changing call, and this write is the
  // second, which gives the count of 2. Opening a file that already exists does not count.
  psyq_write(h, kBuf, 16);
  // Takes the NOT SAVED line of the failed save out of the way, so the text captured next holds
  // the final reports alone.
  std::string during = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(pc_cardhost_discarded(1), 2u);
  EXPECT_TRUE(pc_cardhost_is_scratch(1));
  ::testing::internal::CaptureStderr();
  pc_cardhost_finalize();
  pc_cardhost_finalize();  // once only
  std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "pc_game: card 1: the last changes are NOT saved (" + card +
                     ")\npc_game: card 2 was a scratch card: 2 card call(s) changed it and the changes were NOT saved\n");
  EXPECT_EQ(read_file(scratch), card_with_save());
  // The directory still blocks the temporary name, so the final attempt fails too and the previous
  // card remains.
  EXPECT_EQ(read_file(card), card_with_save());
  (void)during;
}

TEST_F(CardHost, FinalizeSavesWhatADeferredSaveLeft) {
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  // Without the hooks nothing is saved during the call; the finalizer polls and saves.
  game_writes_save(4);
  EXPECT_EQ(read_file(card), card_with_save());
  pc_cardhost_install();
  pc_cardhost_finalize();
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 4));
}

TEST_F(CardHost, NewAndSeededCards) {
  std::string root = dir.path().string();
  // The name must be one plain component and the subdirectory must stay relative. "a/../b" is
  // refused for its "..", although it would end up inside the root.
  struct Bad {
    const char* sub;
    const char* name;
  } bad[] = {{"cards", ""}, {"cards", "."}, {"cards", ".."}, {"cards", "a/b"}, {"cards", "a\\b"},
             {"cards", "a:b"}, {"/abs", "x.mcd"}, {"x:y", "x.mcd"}, {"a/../b", "x.mcd"}};
  for (const Bad& b : bad) {
    EXPECT_EQ(pc_cardhost_plan_new(0, root.c_str(), b.sub, b.name, err, sizeof err), -1) << b.sub << " " << b.name;
    EXPECT_STREQ(err, "new card needs a plain name and relative subdirectory");
  }
  EXPECT_EQ(pc_cardhost_plan_new(0, root.c_str(), "cards", std::string(300, 'n').c_str(), err, sizeof err), -1);
  EXPECT_STREQ(err, "new card path is too long");
  // The refused plans above left slot 0 unplanned, so there is no new card to seed yet.
  EXPECT_EQ(pc_cardhost_seed_new(0, (dir / "x").c_str(), err, sizeof err), -1);
  EXPECT_STREQ(err, "seed needs a planned new card");

  write_file(dir / "exists.mcd", fresh_card());
  // An empty subdirectory is allowed and means the root itself; the refusal here is for the
  // existing file.
  EXPECT_EQ(pc_cardhost_plan_new(0, root.c_str(), "", "exists.mcd", err, sizeof err), -1);
  EXPECT_STREQ(err, "new card already exists");
  EXPECT_FALSE(pc_cardhost_is_open(0));

  Bytes source = with_pattern(card_with_save(), 7);
  write_file(dir / "source.mcd", source);
  ASSERT_EQ(pc_cardhost_plan_new(0, root.c_str(), "build/pc/cards", "run.mcd", err, sizeof err), 0) << err;
  // A refused seed leaves the plan standing, so after the missing file and the FIFO the same plan
  // still accepts a good source.
  EXPECT_EQ(pc_cardhost_seed_new(0, (dir / "missing.mcd").c_str(), err, sizeof err), -1);
  EXPECT_STREQ(err, "seed must be an existing raw card");
  ASSERT_EQ(::mkfifo((dir / "fifo.mcd").c_str(), 0600), 0);
  ::alarm(60);  // a FIFO opened for reading would wait for a writer for ever
  EXPECT_EQ(pc_cardhost_seed_new(0, (dir / "fifo.mcd").c_str(), err, sizeof err), -1);
  ::alarm(0);
  EXPECT_EQ(std::string(err),
            dir / "fifo.mcd: card must be an unchanged plain raw 131072-byte image (no symbolic link or hard link)");
  ASSERT_EQ(pc_cardhost_seed_new(0, (dir / "source.mcd").c_str(), err, sizeof err), 0) << err;
  ASSERT_EQ(commit(), 0) << err;
  // Commit makes the three directories and writes the seed's bytes where an unseeded card would
  // get a fresh image.
  EXPECT_EQ(read_file(dir / "build/pc/cards/run.mcd"), source);
  EXPECT_EQ(read_file(dir / "source.mcd"), source);
}

TEST_F(CardHost, NewCardCreatedBetweenPlanAndCommitIsNotOverwritten) {
  std::string root = dir.path().string();
  ASSERT_EQ(pc_cardhost_plan_new(0, root.c_str(), "", "run.mcd", err, sizeof err), 0) << err;
  // A valid card image that differs from a fresh one, so overwriting it would be seen in the
  // comparison.
  Bytes theirs = with_pattern(card_with_save(), 3);
  write_file(dir / "run.mcd", theirs);
  EXPECT_EQ(commit(), -1);
  EXPECT_EQ(read_file(dir / "run.mcd"), theirs);
}

TEST_F(CardHost, DefaultPath) {
  char out[80];
  struct Saved {
    const char* name;
    std::string value;
    // Tells a variable that was unset from one that was set to an empty string, so each can be
    // restored as it was.
    bool set;
  } saved[] = {{"XDG_DATA_HOME", "", false}, {"HOME", "", false}};
  for (Saved& v : saved)
    if (const char* x = std::getenv(v.name)) v.value = x, v.set = true;
  // A relative or empty value counts as if it were not set: "relative" falls through to HOME, and
  // an empty or relative HOME then leaves nothing to use.
  struct Case {
    const char* data;  // null: unset
    const char* home;
    const char* path;  // null: refused
  } cases[] = {
      {"/data", "/home/p", "/data/qor-pc/card1.mcd"},
      {nullptr, "/home/p", "/home/p/.local/share/qor-pc/card1.mcd"},
      {"relative", "/home/p", "/home/p/.local/share/qor-pc/card1.mcd"},
      {"", "", nullptr},
      {nullptr, "home/p", nullptr},
  };
  for (const Case& c : cases) {
    if (c.data) ::setenv("XDG_DATA_HOME", c.data, 1); else ::unsetenv("XDG_DATA_HOME");
    if (c.home) ::setenv("HOME", c.home, 1); else ::unsetenv("HOME");
    int r = pc_cardhost_default_path(out, sizeof out, err, sizeof err);
    if (c.path) {
      EXPECT_EQ(r, 0) << err;
      EXPECT_STREQ(out, c.path);
    } else {
      EXPECT_EQ(r, -1);
      EXPECT_STREQ(err, "neither XDG_DATA_HOME nor HOME is an absolute path: give --card1 PATH or --no-card1");
    }
  }
  ::setenv("XDG_DATA_HOME", "/data", 1);
  // "/data/qor-pc/card1.mcd" has 22 characters and needs 23 bytes with its terminator, so 20 bytes
  // are too few.
  EXPECT_EQ(pc_cardhost_default_path(out, 20, err, sizeof err), -1);
  EXPECT_STREQ(err, "default card path is too long");
  for (const Saved& v : saved)
    if (v.set) ::setenv(v.name, v.value.c_str(), 1); else ::unsetenv(v.name);
}

TEST_F(CardHost, ScratchWithoutPathIsAFreshCardInMemory) {
  ASSERT_EQ(pc_cardhost_plan(1, nullptr, true, err, sizeof err), 0);
  ASSERT_EQ(commit(), 0);
  EXPECT_EQ(image_bytes(*pc_cardhost_image(1)), fresh_card());
  PcCardReservedName names[6];
  EXPECT_EQ(pc_cardhost_reserved(names, 6), 0u);
  // A missing path is accepted for a scratch card alone; a card that is to be saved needs a file.
  EXPECT_EQ(pc_cardhost_plan(0, nullptr, false, err, sizeof err), -1);
  EXPECT_STREQ(err, "empty or overlong card path");
}

TEST_F(CardHost, DirectorySwappedForALinkAfterCommitDoesNotRedirectTheSave) {
  fs::create_directories(dir.path() / "cards");
  fs::create_directories(dir.path() / "elsewhere");
  std::string card = dir / "cards/card.mcd";
  write_file(card, card_with_save());
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  pc_cardhost_install();
  // The host opened the card's directory at commit and saves through that descriptor. The
  // descriptor follows the directory to its new name, so the save lands in moved, and the link now
  // standing at the old path is not consulted.
  fs::rename(dir.path() / "cards", dir.path() / "moved");
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "cards");
  game_writes_save(6);
  EXPECT_EQ(read_file(dir / "moved/card.mcd"), with_pattern(card_with_save(), 6));
  EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}

// A second run on a card whose lock the first run holds.
TEST_F(CardHost, LockedCardIsRefused) {
  std::string card = dir / "card.mcd";
  // Takes the lock and holds it until close_all. The lock goes with the open file, which parent
  // and child share after the fork, so the child closing its copy does not release it. The refusal
  // already comes at planning, before a commit.
  ASSERT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
  EXPECT_EXIT(
      {
        // The child shares the parent's lock; forget it and plan anew as another run would.
        pc_cardhost_close_all();
        char e[400];
        int r = pc_cardhost_plan(0, card.c_str(), false, e, sizeof e);
        std::fprintf(stderr, "%s\n", e);
        std::exit(r == -1 ? 1 : 0);
      },
      ::testing::ExitedWithCode(1), "card.mcd: lock is unsafe or card is already in use");
  // Once the first run lets go, the card can be planned again.
  pc_cardhost_close_all();
  EXPECT_EQ(pc_cardhost_open(0, card.c_str(), false, err, sizeof err), 0) << err;
}

TEST(CardPaths, NormalizeAndItsRefusals) {
  // The device check looks at the part before the first dot and ignores case, so "lpt3.txt.mcd" is
  // caught, while COM10 and CONSOLE are not device names. The \x01 string is split in two because
  // the following b would otherwise be read as a hex digit.
  struct Row {
    std::string path;
    std::string message;  // empty: planned
  } rows[] = {
      {"CON.mcd", "card path has a DOS device name"},
      {"lpt3.txt.mcd", "card path has a DOS device name"},
      {"dir./card.mcd", "card path has a trailing dot/space alias"},
      {"dir /card.mcd", "card path has a trailing dot/space alias"},
      {"card.mcd:stream", "card paths must be ordinary local drive paths (no UNC, device or stream names)"},
      {"//server/share/card.mcd", "card paths must be ordinary local drive paths (no UNC, device or stream names)"},
      {"\\\\server\\share\\card.mcd", "card paths must be ordinary local drive paths (no UNC, device or stream names)"},
      {"a~b/card.mcd", "card path has a reserved character"},
      {"a|b/card.mcd", "card path has a reserved character"},
      {"a\x01" "b/card.mcd", "card path has a reserved character"},
      {"COM10.mcd", ""},
      {"CONSOLE.mcd", ""},
  };
  char err[400];
  for (const Row& r : rows) {
    // This test has no fixture, so it resets the host and the model itself, and an accepted row
    // must free slot 0 for the next. Planning makes nothing, so the relative paths leave no files
    // in the current directory.
    pc_cardhost_close_all();
    quiet_model();
    err[0] = 0;  // each row's own message, not the one before
    int got = pc_cardhost_plan(0, r.path.c_str(), false, err, sizeof err);
    if (r.message.empty()) {
      EXPECT_EQ(got, 0) << r.path << ": " << err;
    } else {
      EXPECT_EQ(got, -1) << r.path;
      EXPECT_STREQ(err, r.message.c_str()) << r.path;
    }
  }
  pc_cardhost_close_all();
}

TEST_F(CardHost, BackslashesDotsAndRelativePathsBecomeCanonical) {
  fs::create_directories(dir.path() / "x/y");
  std::string rel = fs::relative(dir.path(), fs::current_path()).string();
  // Read step by step, the tail is x, then "." which is dropped, y, ".." which takes y away, y
  // again and card.mcd, so x/y/card.mcd remains. The relative start is made absolute.
  std::string messy = rel + "\\x\\.\\y\\..\\y\\card.mcd";
  ASSERT_EQ(plan(0, messy), 0) << err;
  EXPECT_EQ(std::string(pc_cardhost_path(0)), fs::canonical(dir.path()).string() + "/x/y/card.mcd");
}

// ---- the ends of a run, in child processes ----

int g_kill_step = -1;
const char* g_kill_point;
void kill_at_step(int step) {
  // SIGKILL cannot be caught, so no exit handler or signal handling gets a chance to finish the
  // save.
  if (step == g_kill_step) std::raise(SIGKILL);
}
void kill_at_point(const char* p) {
  // A null name means no kill at a point; the parent leaves it null, and run_child sets it in the
  // child.
  if (g_kill_point && std::strcmp(p, g_kill_point) == 0) std::raise(SIGKILL);
}

// One run of the program: open the card, save once with pattern n. Never returns.
[[noreturn]] void run_once(const std::string& card, u32 n) {
  // The child starts with a copy of the parent's memory, so the model is reset before the card is
  // opened.
  quiet_model();
  char e[400];
  if (pc_cardhost_open(0, card.c_str(), false, e, sizeof e) != 0) {
    std::fprintf(stderr, "open: %s\n", e);
    ::_exit(2);
  }
  pc_cardhost_install();
  // Set after the open, so only the card calls of the save can set off the kill. The _exit at the
  // end skips exit handlers, which means a saved file was saved by the card calls and not by the
  // finalizer.
  pc_cardhost_set_step_hook(kill_at_step);
  pc_cardhost_set_point_hook(kill_at_point);
  game_writes_save(n);
  ::_exit(0);
}

int run_child(const std::string& card, u32 n, int step, const char* point_name) {
  // Empties the stdio buffers before the fork, so the child does not hold a copy of unwritten
  // output that could be printed twice.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    g_kill_step = step;
    g_kill_point = point_name;
    run_once(card, n);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // This is the raw wait status, to be taken apart with the WIF macros: a signal for a kill that
  // happened, exit code 2 for a card that could not be opened.
  return status;
}

TEST(CardHostKill, KilledAtEveryStepOfASaveTheCardIsOldOrNewAndTheNextRunRecovers) {
  TempDir dir;
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  // The contents the card must still have if the next run dies before its rename.
  Bytes disk = read_file(card);
  // Each row gives a step or a point, with -1 or null for the one not used. The rename lies
  // between steps 3 and 4, which is where saved turns true.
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
  for (int round = 0; round < 4; ++round) {
    for (const Kill& k : kills) {
      ++n;
      // In round 0, runs 1 to 7 leave the first card, run 8 puts pattern 8 in place and run 9
      // pattern 9; run 10, the first of round 1, must then still find 9. Each child also has to
      // get past the temporary and lock files of the one killed before it, or it would end with
      // code 2 instead of the signal.
      int status = run_child(card, n, k.step, k.point);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
          << "round " << round << " step " << k.step << (k.point ? k.point : "") << " status " << status;
      Bytes now = read_file(card);
      Bytes want = k.saved ? with_pattern(card_with_save(), n) : disk;
      ASSERT_EQ(now.size(), PC_CARD_IMAGE_SIZE);
      ASSERT_TRUE(now == want) << "round " << round << " step " << k.step << (k.point ? k.point : "");
      // Carries the checked contents into the next run, so an old card means the last completed
      // save and not the first card.
      disk = now;
    }
  }
  // A clean run after all that: it starts, saves, and leaves no temporary file.
  int status = run_child(card, 1000, -1, nullptr);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 1000));
  EXPECT_FALSE(fs::exists(card + ".tmp"));
}

// Saves in a loop, killed from outside at random moments.
TEST(CardHostKill, KilledAtRandomMomentsTheCardIsAlwaysOneWholeSave) {
  TempDir dir;
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  // A fixed seed gives the same sequence of delays on each run, though where in a save the kill
  // falls still depends on the machine.
  std::mt19937 rng(12345);
  const Bytes base = card_with_save();
  for (int round = 0; round < 25; ++round) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      quiet_model();
      char e[400];
      if (pc_cardhost_open(0, card.c_str(), false, e, sizeof e) != 0) {
        std::fprintf(stderr, "open: %s\n", e);
        ::_exit(2);
      }
      pc_cardhost_install();
      // Loops until the parent kills it. The rounds use different numbers: round 1 starts at
      // 100001, which is 161 modulo 256 and so has the pattern of save 161.
      for (u32 n = 1;; ++n) game_writes_save(round * 100000 + n);
    }
    // Waits from 2000 to 21999 microseconds, so a kill can fall in the opening of the card as well
    // as in one of the saves.
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 20000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << " status " << status;
    Bytes now = read_file(card);
    ASSERT_EQ(now.size(), PC_CARD_IMAGE_SIZE) << "round " << round;
    // Outside the SAVE block the card is unchanged; the block is one save's pattern.
    ASSERT_TRUE(std::equal(now.begin(), now.begin() + PC_CARD_BLOCK_SIZE, base.begin())) << round;
    ASSERT_TRUE(std::equal(now.begin() + 2 * PC_CARD_BLOCK_SIZE, now.end(), base.begin() + 2 * PC_CARD_BLOCK_SIZE));
    bool whole = false;
    // Patterns repeat every 256 saves, so trying 0 to 255 covers whatever number the child had
    // reached. A block mixed from two different saves matches none of them.
    for (u32 n = 0; n < 256 && !whole; ++n) {
      Bytes p = with_pattern(base, n);
      whole = std::equal(now.begin() + PC_CARD_BLOCK_SIZE, now.begin() + 2 * PC_CARD_BLOCK_SIZE,
                         p.begin() + PC_CARD_BLOCK_SIZE);
    }
    // A child killed before the first save of all leaves the starting card, whose SAVE block is
    // not one of the patterns.
    if (now != base) {
      ASSERT_TRUE(whole) << "round " << round << ": the SAVE block mixes two saves";
    }
  }
}

void raise_sigint_at_poll(const char* p) {
  // This point lies inside a card call and before the save; a run killed outright here leaves the
  // old card. The signal therefore arrives with changes still unsaved.
  if (std::strcmp(p, "poll-generation") == 0) std::raise(SIGINT);
}

TEST(CardHostSignal, SigintDuringACardCallEndsTheRunAfterItsSave) {
  // The child runs the test from its start in a fresh process instead of continuing from a bare
  // fork, which would copy the calling thread alone. The code above the death statement therefore
  // runs in the child too, on the same folder.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  EXPECT_EXIT(
      {
        quiet_model();
        char e[400];
        if (pc_cardhost_open(0, card.c_str(), false, e, sizeof e) != 0) std::exit(2);
        pc_cardhost_install();
        pc_cardhost_set_point_hook(raise_sigint_at_poll);
        game_writes_save(8);
        std::exit(3);
      },
      ::testing::ExitedWithCode(130), "");
  // The exit code 130 is 128 plus SIGINT's 2. Code 3 would mean that the card call returned and
  // the run went on in spite of the signal.
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 8));
}

TEST(CardHostSignal, SigtermBetweenCallsSavesWhatIsStillDirty) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  std::string card = dir / "card.mcd";
  // The child's save fails while the temporary name is taken and leaves the card dirty. The name
  // is free again when SIGTERM comes, so the run can save before it ends with 143, which is 128
  // plus 15. Code 3 would mean that 20 seconds passed without the signal ending the run.
  write_file(card, card_with_save());
  EXPECT_EXIT(
      {
        quiet_model();
        char e[400];
        if (pc_cardhost_open(0, card.c_str(), false, e, sizeof e) != 0) std::exit(2);
        pc_cardhost_install();
        fs::create_directory(card + ".tmp");
        game_writes_save(9);  // not saved: the temporary name is taken
        fs::remove(card + ".tmp");
        std::raise(SIGTERM);
        // The watcher ends the run; give it the time it needs.
        std::this_thread::sleep_for(std::chrono::seconds(20));
        std::exit(3);
      },
      ::testing::ExitedWithCode(143), "NOT SAVED");
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 9));
}

// The watcher thread acting on a signal prints the exit reports as any exit does.
TEST(CardHostSignal, SigtermReportsWhatItCouldNotSave) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  std::string card = dir / "card.mcd", scratch = dir / "scratch.mcd";
  write_file(card, card_with_save());
  // The child opens the SAVE file that already exists here, so its write is the one changing call
  // in the report; FinalizeSavesAndReports counts two because it creates its file first.
  write_file(scratch, card_with_save());
  EXPECT_EXIT(
      {
        quiet_model();
        char e[400];
        if (pc_cardhost_plan(0, card.c_str(), false, e, sizeof e) != 0 ||
            pc_cardhost_plan(1, scratch.c_str(), true, e, sizeof e) != 0 || pc_cardhost_commit(e, sizeof e) != 0)
          std::exit(2);
        pc_cardhost_install();
        fs::create_directory(card + ".tmp");  // every save of card 1 fails
        game_writes_save(11);
        int h = psyq_open(text("bu10:SAVE"), 2);
        psyq_write(h, kBuf, PC_CARD_BLOCK_SIZE);
        psyq_close(h);
        std::raise(SIGTERM);
        std::this_thread::sleep_for(std::chrono::seconds(20));
        std::exit(3);
      },
      ::testing::ExitedWithCode(143),
      "card 1: the last changes are NOT saved \\(.*card\\.mcd\\).*card 2 was a scratch card: 1 card call\\(s\\) "
      "changed it and the changes were NOT saved");
  // The temporary name stays taken to the end, so the last attempt at the signal fails as well and
  // the old card must survive.
  EXPECT_EQ(read_file(card), card_with_save());
  EXPECT_EQ(read_file(scratch), card_with_save());
}

TEST(CardHostSignal, NormalExitSavesWhatIsStillDirty) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  std::string card = dir / "card.mcd";
  write_file(card, card_with_save());
  EXPECT_EXIT(
      {
        quiet_model();
        char e[400];
        if (pc_cardhost_open(0, card.c_str(), false, e, sizeof e) != 0) std::exit(2);
        pc_cardhost_install();
        fs::create_directory(card + ".tmp");
        game_writes_save(10);
        fs::remove(card + ".tmp");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "NOT SAVED, Is a directory \\(errno 21\\)");
  // The child's message shows that the save during the card call failed, so these bytes can only
  // have been written on the way out through exit.
  EXPECT_EQ(read_file(card), with_pattern(card_with_save(), 10));
}

}  // namespace
