// RAM page hashes: the files as Python's json module reads them, the hash
// values against Python's own computation over the same RAM, the stop rule
// and the failures.
#include "harness/ramhash.h"

#include <gtest/gtest.h>

#include "console/memory/memory.h"
#include "temp_root.h"

namespace {

// Python: checks a pages file (and a lines file) against RAM dumps cpN.bin
// and prints a summary of the checkpoints.
const char kCheckScript[] = R"PY(
import json, struct, sys
pages_path, dumps, lines_path = sys.argv[1], sys.argv[2], sys.argv[3]
d = json.load(open(pages_path))
assert d["schema"] == 1 and d["side"] == "pc", d
h = d["hash"]
assert h["algorithm"] == "fnv1a32-words" and h["offset"] == "0x811c9dc5" and h["prime"] == "0x01000193", h
assert h["page_size"] == 4096 and h["pages"] == 512 and h["ram_base"] == "0x80000000", h
def fnv(words):
    x = 0x811C9DC5
    for w in words:
        x = ((x ^ w) * 0x01000193) & 0xFFFFFFFF
    return x
lines = json.load(open(lines_path)) if lines_path != "-" else None
if lines:
    assert lines["kind"] == "lines" and lines["hash"]["line_size"] == 64 and lines["hash"]["lines_per_page"] == 64
    assert len(lines["checkpoints"]) == len(d["checkpoints"])
for i, cp in enumerate(d["checkpoints"]):
    assert cp["n"] == i and cp["state"] == "PC"
    words = [w for (w,) in struct.iter_unpack("<I", open("%s/cp%d.bin" % (dumps, i), "rb").read())]
    want = ["%08x" % fnv(words[p * 1024:(p + 1) * 1024]) for p in range(512)]
    assert cp["pages"] == want, "checkpoint %d pages differ" % i
    if lines:
        lc = lines["checkpoints"][i]
        assert lc["n"] == i and len(lc["pages"]) == 512
        for p in range(0, 512, 37):
            want_row = "".join("%08x" % fnv(words[p * 1024 + j * 16:p * 1024 + j * 16 + 16]) for j in range(64))
            assert lc["pages"][p] == want_row, "checkpoint %d page %d lines differ" % (i, p)
print(json.dumps([d["pc"], d["mask"], d["owned"], d["selection"]] +
                 [[c["kind"], c["frame"], c["window"], c["stage"]] for c in d["checkpoints"]]))
)PY";

class RamHash : public ::testing::Test {
 protected:
  TempRoot t;
  char err[512] = "";
  // Carries on from one scribble to the next, so each call writes a new sequence. A new fixture
  // per test starts it at 1 again, which keeps the data repeatable.
  u32 seed = 1;

  void SetUp() override {
    fs::create_directories(t.at("build/rh"));
    fs::create_directories(t.at("dumps"));
  }

  // The argument sets how many bytes are written, 4096 for each page, not where they go: the
  // writes scatter over the whole RAM and may hit the same byte twice.
  void scribble(u32 pages) {
    for (u32 i = 0; i < pages * 4096; i++) {
      // A linear congruential step that relies on unsigned wraparound. From seed 1 it gives
      // 0x41C67EA6, so the first write puts 0xC6 at offset 0x1C67E.
      seed = seed * 1103515245u + 12345u;
      ps1ram[(seed >> 8) % PS1_RAM_SIZE] = static_cast<u8>(seed >> 16);
    }
  }

  void dump(int n) {
    // Binary mode keeps Windows from expanding newline bytes, which would shift the words Python
    // reads. The stream closes on return, so the dump is complete before the script opens it.
    std::ofstream out(t.at("dumps/cp" + std::to_string(n) + ".bin"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(ps1ram), PS1_RAM_SIZE);
  }
};

TEST_F(RamHash, FilesHoldEveryCheckpointWithPythonsHashes) {
  std::memset(ps1ram, 0, PS1_RAM_SIZE);
  // The limit of 3 counts cd_finish checkpoints only, so the loop below needs four rounds, main
  // included, to meet the stop rule.
  PcRamHash* h = pc_ramhash_open(t.root.c_str(), "build/rh/pages.json", "build/rh/lines.json", 3, 1,
                                 "0123456789abcdef0123456789abcdef01234567", err, sizeof err);
  ASSERT_NE(h, nullptr) << err;
  const u32 windows[] = {0, 7, 20, 0x12345678};
  // Stages are signed and appear in the file as plain numbers, while windows appear as eight hex
  // digits.
  const i32 stages[] = {-1, 0, 5, 127};
  for (int n = 0; n < 4; n++) {
    scribble(n == 0 ? 3 : 40);
    // The dump must sit between the scribble and the checkpoint, with no write to RAM after it;
    // otherwise Python would hash other bytes than the checkpoint did.
    dump(n);
    // Checked before every checkpoint, so the rule must not hold early; it may first hold after
    // the fourth.
    ASSERT_EQ(pc_ramhash_done(h), 0);
    ASSERT_EQ(pc_ramhash_checkpoint(h, n ? PC_RAMHASH_CD_FINISH : PC_RAMHASH_MAIN, 100u * n + 1, windows[n],
                                    stages[n], err, sizeof err),
              0)
        << err;
  }
  EXPECT_EQ(pc_ramhash_done(h), 1);
  EXPECT_EQ(pc_ramhash_count(h), 4);
  EXPECT_EQ(std::string(pc_ramhash_path(h)), t.at("build/rh/pages.json"));
  EXPECT_TRUE(leftovers(t.at("build/rh")).empty());
  std::string out;
  // The script recomputes the page hashes of each checkpoint and the line hashes of every 37th
  // page, and a failed assertion there ends it with a nonzero status. What it prints on success is
  // compared below.
  ASSERT_EQ(run_python(kCheckScript, {t.at("build/rh/pages.json"), t.at("dumps"), t.at("build/rh/lines.json")}, &out),
            0)
      << out;
  EXPECT_EQ(out,
            "[{\"exe_sha1\": \"0123456789abcdef0123456789abcdef01234567\", \"complete\": true}, null, null, "
            "{\"max_checkpoints\": 3, \"margin\": 1}, [\"main\", 1, \"0x00000000\", -1], "
            "[\"cd_finish\", 101, \"0x00000007\", 0], [\"cd_finish\", 201, \"0x00000014\", 5], "
            "[\"cd_finish\", 301, \"0x12345678\", 127]]\n");
  pc_ramhash_close(h);
}

TEST_F(RamHash, StopRule) {
  // One run of the stop rule: the two settings, the window at each cd_finish checkpoint and the
  // point where the run should be done.
  struct StopCase {
    int max;
    int margin;
    std::vector<u32> windows;  // of the cd_finish checkpoints
    int done_at;               // cd_finish checkpoints when done first holds; 0 = never
  };
  // With max 0 there is no fixed limit, and the rule waits for window 20 and then for margin more
  // checkpoints. In the third case it comes at checkpoint 3 and margin 1 makes it 4. In the fifth
  // it comes at 1 and margin 2 makes it 3, so the second 20 does not start the wait again. Without
  // a 20 the run is never done.
  const StopCase cases[] = {
      {3, 1, {0, 0, 0, 0}, 3},
      {1, 0, {20, 0}, 1},
      {0, 1, {0, 0, 20, 0, 0}, 4},
      {0, 0, {0, 0, 20, 0}, 3},
      {0, 2, {20, 20, 0, 0}, 3},
      {0, 1, {0, 0, 0, 0}, 0},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.max << " margin " << c.margin);
    // Starting from an empty directory ensures that the p.json read at the end was written by this
    // case's handle.
    fs::remove_all(t.at("build/rh"));
    fs::create_directories(t.at("build/rh"));
    PcRamHash* h = pc_ramhash_open(t.root.c_str(), "build/rh/p.json", nullptr, c.max, c.margin, nullptr, err,
                                   sizeof err);
    ASSERT_NE(h, nullptr) << err;
    EXPECT_EQ(pc_ramhash_done(h), 0);
    // A title window at the main checkpoint does not count.
    ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 20, 0, err, sizeof err), 0) << err;
    int done_at = 0;
    for (std::size_t i = 0; i < c.windows.size(); i++) {
      ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_CD_FINISH, 0, c.windows[i], 0, err, sizeof err), 0) << err;
      // Only the first time counts. The loop goes on afterwards, since checkpoints are still
      // accepted once the rule holds.
      if (!done_at && pc_ramhash_done(h)) done_at = static_cast<int>(i + 1);
    }
    EXPECT_EQ(done_at, c.done_at);
    // The flag in the file and the answer of pc_ramhash_done have to agree, also in the case that
    // never finishes.
    bool complete = read_all(t.at("build/rh/p.json")).find("\"complete\": true") != std::string::npos;
    EXPECT_EQ(complete, pc_ramhash_done(h) == 1);
    pc_ramhash_close(h);
  }
}

TEST_F(RamHash, RefusalsAtOpenAndCheckpoint) {
  // Names that differ only in case count as one file, because on a file system that ignores case
  // the two outputs would overwrite each other.
  EXPECT_EQ(pc_ramhash_open(t.root.c_str(), "build/rh/p.json", "build/rh/P.JSON", 0, 1, nullptr, err, sizeof err),
            nullptr);
  EXPECT_EQ(std::string(err), "the lines file is the page-hash file: " + t.at("build/rh/p.json"));
  // 1023 is the largest useful value: with the main checkpoint it makes 1024, the most a run may
  // take.
  EXPECT_EQ(pc_ramhash_open(t.root.c_str(), "build/rh/p.json", nullptr, 1024, 1, nullptr, err, sizeof err), nullptr);
  EXPECT_STREQ(err, "--checkpoints and --margin must be in 0..1023");
  EXPECT_EQ(pc_ramhash_open(t.root.c_str(), "build/rh/p.json", nullptr, 0, 1024, nullptr, err, sizeof err), nullptr);
  EXPECT_EQ(pc_ramhash_open(t.root.c_str(), "elsewhere/p.json", nullptr, 0, 1, nullptr, err, sizeof err), nullptr);
  EXPECT_EQ(std::string(err).rfind("not under the data root's build/ directory: ", 0), 0u) << err;

  PcOutName names[2];
  int n = 0;
  // This call only resolves and checks the names, page file first and lines file second, and must
  // create nothing.
  ASSERT_EQ(pc_ramhash_names(t.root.c_str(), "build/rh/p.json", "build/rh/l.json", names, &n, err, sizeof err), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(std::string(names[1].real), t.at("build/rh/l.json"));
  EXPECT_FALSE(fs::exists(t.at("build/rh/p.json")));

  PcRamHash* h = pc_ramhash_open(t.root.c_str(), "build/rh/p.json", nullptr, 0, 1, nullptr, err, sizeof err);
  ASSERT_NE(h, nullptr) << err;
  // A checkpoint of the wrong kind is refused without being counted, so the main checkpoint that
  // follows is still number 0.
  EXPECT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_CD_FINISH, 0, 0, 0, err, sizeof err), -1);
  EXPECT_STREQ(err, "checkpoint 0: kind cd_finish is out of order (main first, then cd_finish only)");
  ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err), 0) << err;
  EXPECT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err), -1);
  EXPECT_STREQ(err, "checkpoint 1: kind main is out of order (main first, then cd_finish only)");
  // The result deleted behind the run's back: the next checkpoint fails and counts.
  fs::remove(t.at("build/rh/p.json"));
  EXPECT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_CD_FINISH, 0, 0, 0, err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "changed since the start of the run: " + t.at("build/rh/p.json"));
  // Main and the failed publish make 2; the two refused for their kind are not in it.
  EXPECT_EQ(pc_ramhash_count(h), 2);
  // The missing file must stay missing: a failed publish does not create it anew.
  EXPECT_FALSE(fs::exists(t.at("build/rh/p.json")));
  EXPECT_TRUE(leftovers(t.at("build/rh")).empty());
  pc_ramhash_close(h);
}

// A lines file that cannot be published leaves the page file as it was: it
// never says "complete" beside stale lines.
TEST_F(RamHash, AFailedLinesPublishLeavesThePageFileBehind) {
  // With a limit of 1 the first cd_finish checkpoint is the one that would turn "complete" to
  // true, so a page file published too early would show here.
  PcRamHash* h =
      pc_ramhash_open(t.root.c_str(), "build/rh/p.json", "build/rh/l.json", 1, 1, nullptr, err, sizeof err);
  ASSERT_NE(h, nullptr) << err;
  ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err), 0) << err;
  const std::string pages = read_all(t.at("build/rh/p.json"));
  EXPECT_NE(pages.find("\"complete\": false"), std::string::npos);
  fs::remove(t.at("build/rh/l.json"));
  EXPECT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_CD_FINISH, 1, 0, 0, err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "changed since the start of the run: " + t.at("build/rh/l.json"));
  // Byte for byte the same, which holds only if the lines file is published before the page file.
  EXPECT_EQ(read_all(t.at("build/rh/p.json")), pages);
  EXPECT_TRUE(leftovers(t.at("build/rh")).empty());
  pc_ramhash_close(h);
}

TEST_F(RamHash, TheCheckpointAfterThe1024thFails) {
  // With no limit and window 0 throughout, the stop rule never holds, so only the cap can end the
  // run.
  PcRamHash* h = pc_ramhash_open(t.root.c_str(), "build/rh/p.json", nullptr, 0, 1, nullptr, err, sizeof err);
  ASSERT_NE(h, nullptr) << err;
  ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err), 0) << err;
  // Without its file every later publish fails at once, and the checkpoints
  // still count: the limit is reached without writing 1,024 growing files.
  fs::remove(t.at("build/rh/p.json"));
  // Main was checkpoint 0, so these are 1 to 1023 and bring the count to 1024.
  for (int i = 1; i < 1024; i++) {
    ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_CD_FINISH, 0, 0, 0, err, sizeof err), -1) << i;
    ASSERT_EQ(std::string(err).rfind("changed since the start of the run: ", 0), 0u) << err;
  }
  EXPECT_EQ(pc_ramhash_count(h), 1024);
  // The cap is checked before the publish, so the message differs from the one in the loop
  // although the file is still gone.
  EXPECT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_CD_FINISH, 0, 0, 0, err, sizeof err), -1);
  EXPECT_STREQ(err, "more than 1024 checkpoints without the stop rule being met");
  pc_ramhash_close(h);
}

TEST(RamHashValues, PagesLinesAndTheLiveBlock) {
  u8 zero[4096] = {};
  u32 want = 0x811C9DC5u;
  // XOR with a zero word changes nothing, so a zero page leaves just the offset times the prime to
  // the power of 1024, modulo 2^32.
  for (int i = 0; i < 1024; i++) want *= 0x01000193u;
  EXPECT_EQ(pc_ramhash_page(zero), want);
  // One word: (offset ^ w) * prime, the word read little-endian.
  const u8 word[4] = {0x78, 0x56, 0x34, 0x12};
  // There is one multiplication for each 32-bit word, not one for each byte as in ordinary FNV-1a.
  EXPECT_EQ(fnv_words(word, 4), (0x811C9DC5u ^ 0x12345678u) * 0x01000193u);
  // i * 7 repeats every 256 bytes and would make all pages alike; adding the page number sets
  // neighbours apart, which the last check of this test needs.
  for (u32 i = 0; i < PS1_RAM_SIZE; i++) ps1ram[i] = static_cast<u8>(i * 7 + (i >> 12));
  static u32 pages[PC_RAMHASH_PAGES], lines[PC_RAMHASH_LINES];
  pc_ramhash_ram(pages);
  pc_ramhash_ram_lines(lines);
  for (u32 p : {0u, 1u, 300u, 511u}) {
    EXPECT_EQ(pages[p], pc_ramhash_page(ps1ram + p * 4096));
    for (u32 j : {0u, 63u}) EXPECT_EQ(lines[p * 64 + j], pc_ramhash_line(ps1ram + p * 4096 + j * 64));
  }
  EXPECT_NE(pages[0], pages[1]);
}

TEST_F(RamHash, ExitIfDonePrintsTheCountAndEndsWithZero) {
  PcRamHash* h = pc_ramhash_open(t.root.c_str(), "build/rh/p.json", nullptr, 0, 1, nullptr, err, sizeof err);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err), 0);
  // Anchored at both ends, so any further output fails the match.
  std::string want = "^pc_game: ramhash: 1 checkpoints written to " + t.at("build/rh/p.json") + "\n$";
  // The statement runs in a child process and the matcher sees only its stderr, so dup2 sends
  // stdout there too. exit_if_done takes no handle and works on the one the module keeps since the
  // open.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        exit_if_done();
      },
      ::testing::ExitedWithCode(0), want);
  pc_ramhash_close(h);
}

// Runs in the child of a death test. Status 3 means the setup failed and 4 that on_cd_finish
// returned, which it must not do after a failed checkpoint.
void cd_finish_after_the_file_went_away(const std::string& root) {
  char err[256];
  PcRamHash* h = pc_ramhash_open(root.c_str(), "build/rh/p.json", nullptr, 0, 1, nullptr, err, sizeof err);
  if (!h || pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err) != 0) std::exit(3);
  fs::remove(root + "/build/rh/p.json");
  on_cd_finish();
  std::exit(4);
}

TEST_F(RamHash, AFailingCheckpointAfterADiscReadIsFatal) {
  // A nonzero status alone would not do, as 3 and 4 are nonzero too; the message shows that the
  // right failure ended the process.
  EXPECT_DEATH(cd_finish_after_the_file_went_away(t.root),
               "ps1: ramhash: changed since the start of the run: .*/build/rh/p.json");
}

void cd_finish_until_done(const std::string& root) {
  char err[256];
  PcRamHash* h = pc_ramhash_open(root.c_str(), "build/rh/p.json", nullptr, 2, 1, nullptr, err, sizeof err);
  if (!h || pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err) != 0) std::exit(3);
  dup2(2, 1);
  // on_cd_finish takes no arguments and reads window and stage from RAM, so they are planted
  // there. The stage is a signed byte: 0xFD comes out as -3.
  ps1_w32(PC_RAMHASH_WINDOW_ADDR, 0x14);
  ps1_w8(PC_RAMHASH_STAGE_ADDR, 0xFD);
  on_cd_finish();
  // Shows that the first call returned; the second reaches the limit of 2 and must end the
  // process.
  std::fprintf(stderr, "after the first\n");
  on_cd_finish();
  std::exit(4);
}

TEST_F(RamHash, DiscReadCheckpointsEndTheRunWhenTheStopRuleHolds) {
  // Main and two cd_finish checkpoints make the 3 in the message.
  EXPECT_EXIT(cd_finish_until_done(t.root), ::testing::ExitedWithCode(0),
              "^after the first\npc_game: ramhash: 3 checkpoints written to .*/build/rh/p.json\n$");
  // The child wrote this file before it exited; the parent shares only the disk with it.
  std::string json = read_all(t.at("build/rh/p.json"));
  EXPECT_NE(json.find("\"state\": \"PC\", \"window\": \"0x00000014\", \"stage\": -3"),
            std::string::npos);
  EXPECT_NE(json.find("\"complete\": true"), std::string::npos);
}

}  // namespace
