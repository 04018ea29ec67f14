// Mask and ownership files: what loads, what is refused, and what the mask
// does to the hashes at a checkpoint.
#include <gtest/gtest.h>

#include "console/memory/memory.h"
#include "harness/ramhash.h"
#include "host/files/sha1.h"
#include "temp_root.h"

namespace {

// The 41 characters hold 40 hex digits and the closing NUL, so the array converts straight to a
// string.
std::string sha1_of(const std::string& s) {
  char hex[41];
  pc_sha1_hex_of(s.data(), s.size(), hex);
  return hex;
}

// A mask file over run lines (each without its newline), header computed.
std::string mask_text(const std::vector<std::string>& runs, long words = -1) {
  // The header has to agree with the lines below it, so the body is built first, then hashed and
  // counted. A test that wants a header that disagrees passes its own word count or edits the
  // finished text.
  std::string body;
  long sum = 0;
  for (const std::string& r : runs) {
    body += r + "\n";
    unsigned addr, n;
    // The count comes from the first two fields alone, so a line with a bad keep value, window or
    // guard still adds its words. "run 0x80000000 4 0x0 0xg 0" adds 4, which keeps the header
    // consistent and leaves the bad window as the one thing to refuse.
    if (std::sscanf(r.c_str(), "run %x %u", &addr, &n) == 2) sum += n;
  }
  // The SHA-1 covers the run lines with their newlines, but neither the header nor `end`. A words
  // argument of 0 or more replaces the sum; -1 keeps it.
  return "rammask 1\nsha1 " + sha1_of(body) + "\nruns " + std::to_string(runs.size()) + " words " +
         std::to_string(words >= 0 ? words : sum) + "\n" + body + "end\n";
}

// Works like mask_text, with the SHA-1 over the cp lines only. The mask hash ties the record to
// one mask, and a count of 0 or more replaces the real number of lines, so that a test can make
// the header disagree with the body.
std::string owned_text(const std::string& mask_sha1, const std::vector<std::string>& cps, long count = -1) {
  std::string body;
  for (const std::string& c : cps) body += c + "\n";
  return "ramowned 1\nmask " + mask_sha1 + "\nsha1 " + sha1_of(body) + "\ncheckpoints " +
         std::to_string(count >= 0 ? count : static_cast<long>(cps.size())) + "\n" + body + "end\n";
}

// Each test gets its own temporary root and an open handle that has both a page file and a lines
// file. mask() and owned() write their text under fixed names and pass on the loader's result, 0
// or -1, with the reason in err. A later call replaces the file, and a test can still find the
// last mask text under m.txt.
class RamFiles : public ::testing::Test {
 protected:
  TempRoot t;
  char err[512] = "";
  PcRamHash* h = nullptr;

  void SetUp() override {
    fs::create_directories(t.at("build"));
    // ps1ram is shared by the whole test program. Bytes left by another test would change the
    // hashes and the guard counts.
    std::memset(ps1ram, 0, PS1_RAM_SIZE);
    h = pc_ramhash_open(t.root.c_str(), "build/p.json", "build/l.json", 0, 1, nullptr, err, sizeof err);
    ASSERT_NE(h, nullptr) << err;
  }
  void TearDown() override { pc_ramhash_close(h); }

  std::string file(const std::string& name, const std::string& text) {
    write_all(t.at(name), text);
    return t.at(name);
  }
  int mask(const std::string& text) { return pc_ramhash_set_mask(h, file("m.txt", text).c_str(), err, sizeof err); }
  int owned(const std::string& text) {
    return pc_ramhash_set_owned(h, file("o.txt", text).c_str(), err, sizeof err);
  }
};

// The error is only the start of the expected message; what follows it, such as a path or a
// computed hash, is not compared.
struct Refusal {
  std::string text;
  const char* error;
};

TEST_F(RamFiles, MaskFilesThatAreRefused) {
  const std::string one = "run 0x80000000 4 0xffff0000 * 0";
  std::string edited = mask_text({one});
  // Offset 9 is the last hex digit, so the keep value 0xffff0000 becomes 0xffff0001. The line
  // stays well formed and its word count still fits, which leaves the stale SHA-1 as the only
  // thing wrong.
  edited[edited.find("0xffff0000") + 9] = '1';
  std::string short_words = mask_text({"run 0x80000000 10 0x0 * 0"}, 12);
  // A window needs its 0x prefix: 14 is malformed here, while 0x14 loads in
  // RunsApplyByWindowAndLeaveTheLiveBlock. The run of 2 words at 0x801ffffc would end at
  // 0x80200004, 4 bytes past the 2 MiB of RAM. The text with a NUL gets an explicit length of 12,
  // because a plain C string would stop at the NUL and lose the last two bytes.
  const Refusal cases[] = {
      {"rammask 2\n", "not a `rammask 1` file: "},
      {"rammask 1\n", "the mask file ends inside its header: "},
      {"rammask 1\nsha1 " + std::string(40, 'A') + "\n", "the mask file's sha1 line is malformed: "},
      {"rammask 1\nsha1 " + sha1_of("") + "\n", "the mask file ends inside its header: "},
      {"rammask 1\nsha1 " + sha1_of("") + "\nruns 0 words\nend\n", "the mask file's runs line is malformed (or more than 100000 runs): "},
      {"rammask 1\nsha1 " + sha1_of("") + "\nruns 100001 words 0\nend\n", "the mask file's runs line is malformed (or more than 100000 runs): "},
      {"rammask 1\nsha1 " + sha1_of("") + "\nruns 2 words 0\n" + one + "\n", "the mask file ends before its 2 runs: "},
      {mask_text({"run 0x80000000 4 0xffff0000 *"}), "malformed run line 1 of the mask file: run 0x80000000 4"},
      {mask_text({one, "run 0x80000010 4 0x0 * 2"}), "malformed run line 2 of the mask file: "},
      {mask_text({"run 0x80000000 4 0x0 0xg 0"}), "malformed run line 1 of the mask file: "},
      {mask_text({"run 0x80000000 4 0x0 14 0"}), "malformed run line 1 of the mask file: "},
      {mask_text({one}) + "end\n", "the mask file does not end with `end` after its 1 runs: "},
      {mask_text({one}).substr(0, mask_text({one}).size() - 4), "the mask file does not end with `end` after its 1 runs: "},
      {mask_text({"run 0x80000002 1 0x0 * 0"}), "mask run 1 (0x80000002, 1 words) is outside the RAM or misaligned"},
      {mask_text({"run 0x7ffffffc 1 0x0 * 0"}), "mask run 1 (0x7ffffffc, 1 words) is outside the RAM or misaligned"},
      {mask_text({"run 0x801ffffc 2 0x0 * 0"}), "mask run 1 (0x801ffffc, 2 words) is outside the RAM or misaligned"},
      {mask_text({"run 0x80000000 0 0x0 * 0"}), "mask run 1 (0x80000000, 0 words) is outside the RAM or misaligned"},
      {mask_text({one, "run 0x80000008 1 0x0 * 0"}),
       "mask run 2 (0x80000008) is not after the end of run 1 (runs are sorted and disjoint)"},
      {short_words, "the mask file's header says 12 words, its runs hold 10"},
      {edited, "the SHA-1 of the mask file's runs is "},
      {std::string("rammask 1\n\0\n", 12), "the mask file is not text ending in a newline: "},
      {"rammask 1", "the mask file is not text ending in a newline: "},
      {"", "the mask file is not a plain file of 1 byte to 8 MiB: "},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(mask(c.text), -1);
    // With position 0, rfind can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(err).rfind(c.error, 0), 0u) << err;
    // A refusal leaves the handle without a mask, which is why one handle can serve the whole
    // table.
    EXPECT_EQ(pc_ramhash_mask_sha1(h), nullptr);
  }
  EXPECT_EQ(pc_ramhash_set_mask(h, t.at("build").c_str(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("the mask file is not a plain file of 1 byte to 8 MiB: ", 0), 0u) << err;
  // The last case left m.txt empty. With a good mask in it, the link can only be refused for being
  // a link, and the direct load at the end shows that the refusals did not use up the one mask a
  // handle takes.
  file("m.txt", mask_text({one}));
#ifndef _WIN32  // Wine makes no symbolic links
  fs::create_symlink(t.at("m.txt"), t.at("m-link.txt"));
  EXPECT_EQ(pc_ramhash_set_mask(h, t.at("m-link.txt").c_str(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("the mask file is not a plain file of 1 byte to 8 MiB: ", 0), 0u) << err;
#endif
  EXPECT_EQ(pc_ramhash_set_mask(h, t.at("m.txt").c_str(), err, sizeof err), 0) << err;
}

TEST_F(RamFiles, AnEmptyMaskLoadsAndChangesNothing) {
  ASSERT_EQ(mask(mask_text({})), 0) << err;
  // The reported hash is the one from the header, taken over the run lines and not over the whole
  // file.
  EXPECT_STREQ(pc_ramhash_mask_sha1(h), sha1_of("").c_str());
  EXPECT_EQ(pc_ramhash_mask_words(h), 0u);
  // The low byte of each word gets its offset shifted right by 4: the word at 0x50 holds 5, and
  // the pattern starts over at each 4096-byte page.
  for (u32 i = 0; i < PS1_RAM_SIZE; i += 4) ps1ram[i] = static_cast<u8>(i >> 4);
  ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err), 0) << err;
  EXPECT_EQ(pc_ramhash_checkpoint_masked(h, 0), 0u);
  static u32 pages[PC_RAMHASH_PAGES];
  // Hashes taken straight from live RAM are the reference, since a mask with no runs must give the
  // same digits in the file.
  pc_ramhash_ram(pages);
  char want[16];
  std::snprintf(want, sizeof want, "\"%08x\"", pages[5]);
  std::string json = read_all(t.at("build/p.json"));
  EXPECT_NE(json.find(want), std::string::npos);
  EXPECT_NE(json.find(" \"mask\": {\"sha1\": \"" + sha1_of("") + "\", \"runs\": 0, \"words\": 0},\n"),
            std::string::npos);
  EXPECT_NE(read_all(t.at("build/l.json")).find(" \"owned\": null,\n"), std::string::npos);
  // m.txt still holds a mask that loads, so the refusal comes from the state of the handle and not
  // from the text.
  EXPECT_EQ(pc_ramhash_set_mask(h, t.at("m.txt").c_str(), err, sizeof err), -1);
  EXPECT_STREQ(err, "the mask is set before the first checkpoint, once");
}

// The page hash of a copy of RAM with words ANDed as given.
u32 masked_page(u32 page, const std::vector<std::pair<u32, u32>>& word_keep) {
  // Static because 2 MiB on the stack could overflow it.
  static u8 copy[PS1_RAM_SIZE];
  std::memcpy(copy, ps1ram, PS1_RAM_SIZE);
  for (auto [addr, keep] : word_keep) {
    u32 w;
    std::memcpy(&w, copy + (addr - PS1_KSEG0), 4);
    // Bits set in keep survive and the rest become zero: 0x12345678 with 0xff00ff00 gives
    // 0x12005600.
    w &= keep;
    std::memcpy(copy + (addr - PS1_KSEG0), &w, 4);
  }
  return pc_ramhash_page(copy + page * 4096);
}

TEST_F(RamFiles, RunsApplyByWindowAndLeaveTheLiveBlock) {
  // Touching runs load; the last one ends exactly at the end of RAM.
  ASSERT_EQ(mask(mask_text({"run 0x80000100 2 0xff00ff00 * 0", "run 0x80000108 1 0x0 0x14 0",
                            "run 0x801ffffc 1 0x0000ffff * 0"})),
            0)
      << err;
  // The total counts 2 + 1 + 1 words, whether or not a run's window ever comes up.
  EXPECT_EQ(pc_ramhash_mask_words(h), 4u);
  for (u32 a = 0x100; a < 0x10C; a += 4) ps1_w32(PS1_KSEG0 + a, 0x12345678);
  ps1_w32(0x801FFFFC, 0xCAFEBABE);
  ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err), 0) << err;
  // Window 20 is 0x14, so the middle run applies here and adds one masked word to the 3 of the
  // main checkpoint.
  ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_CD_FINISH, 0, 20, 0, err, sizeof err), 0) << err;
  EXPECT_EQ(pc_ramhash_checkpoint_masked(h, 0), 3u);
  EXPECT_EQ(pc_ramhash_checkpoint_masked(h, 1), 4u);
  // Masking must work on a copy, because the game goes on using this RAM.
  EXPECT_EQ(ps1_r32(0x80000100), 0x12345678u);
  const u32 p0_main = masked_page(0, {{0x80000100, 0xff00ff00}, {0x80000104, 0xff00ff00}});
  const u32 p0_title = masked_page(0, {{0x80000100, 0xff00ff00}, {0x80000104, 0xff00ff00}, {0x80000108, 0}});
  const u32 p511 = masked_page(511, {{0x801FFFFC, 0xffff}});
  std::string json = read_all(t.at("build/p.json"));
  // The opening bracket ties a hash to page 0 and the closing one to page 511, the ends of a
  // checkpoint's page array.
  char hex[3][16];
  std::snprintf(hex[0], 16, "[\"%08x\"", p0_main);
  std::snprintf(hex[1], 16, "[\"%08x\"", p0_title);
  std::snprintf(hex[2], 16, "\"%08x\"]", p511);
  // Start of the second checkpoint in the file; a hash found before it belongs to the main
  // checkpoint.
  std::size_t cp1 = json.find("{\"n\": 1,");
  ASSERT_NE(cp1, std::string::npos);
  EXPECT_LT(json.find(hex[0]), cp1);
  EXPECT_GT(json.find(hex[1]), cp1);
  EXPECT_NE(json.find(hex[2]), std::string::npos);
  EXPECT_NE(p0_main, p0_title);
}

TEST_F(RamFiles, GuardedRunsFollowTheOwnershipRecord) {
  // The last field marks a run as guarded. Guarded words are masked only where the ownership
  // record does not list them, while the plain run at 0x80003000 is masked regardless.
  const std::string m = mask_text({"run 0x80002000 8 0x0000ffff * 1", "run 0x80003000 1 0x0 * 0"});
  ASSERT_EQ(mask(m), 0) << err;
  const std::string mask_sha1 = pc_ramhash_mask_sha1(h);
  EXPECT_EQ(owned(owned_text(std::string(40, '0'), {"cp 0 -"})), -1);
  EXPECT_EQ(std::string(err), "the ownership file belongs to mask " + std::string(40, '0') +
                                  ", the mask in use is " + mask_sha1);
  ASSERT_EQ(owned(owned_text(mask_sha1, {"cp 0 0x80002000:2,0x80003000:1", "cp 1 -"})), 0) << err;
  EXPECT_NE(pc_ramhash_owned_sha1(h), nullptr);
  // Each of the 8 words gets 0x1234 in its upper half, which the keep value 0x0000ffff clears.
  // Nonzero bits there in a word that is not owned count as a violation.
  for (u32 a = 0x2000; a < 0x2020; a += 4) ps1_w32(PS1_KSEG0 + a, 0x12340000u | a);
  ps1_w32(0x80002010, 0x00005678);  // within the keep mask: no violation
  ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err), 0) << err;
  // The record lists 3 words, but the one at 0x80003000 lies in a plain run and is not counted.
  EXPECT_EQ(pc_ramhash_checkpoint_owned(h, 0), 2u);
  // 8 guarded words less 2 owned leaves 6 to mask, and the one at 0x80002010 has nothing in its
  // upper half, so 5 violate.
  EXPECT_EQ(pc_ramhash_checkpoint_violations(h, 0), 5u);
  // Plain runs ignore ownership: 6 guarded words and the plain one.
  EXPECT_EQ(pc_ramhash_checkpoint_masked(h, 0), 7u);
  // Nothing is owned at checkpoint 1: all 8 guarded words and the plain one are masked, and 7 of
  // them violate.
  ASSERT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_CD_FINISH, 0, 0, 0, err, sizeof err), 0) << err;
  EXPECT_EQ(pc_ramhash_checkpoint_owned(h, 1), 0u);
  EXPECT_EQ(pc_ramhash_checkpoint_violations(h, 1), 7u);
  EXPECT_EQ(pc_ramhash_checkpoint_masked(h, 1), 9u);
  EXPECT_NE(read_all(t.at("build/p.json")).find("\"masked\": 7, \"guard_violations\": 5, \"owned_words\": 2"),
            std::string::npos);
  EXPECT_NE(read_all(t.at("build/l.json")).find("\"masked\": 9, \"guard_violations\": 7, \"owned_words\": 0"),
            std::string::npos);
  // The reference run stopped here.
  EXPECT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_CD_FINISH, 0, 0, 0, err, sizeof err), -1);
  EXPECT_NE(std::string(err).find("2"), std::string::npos);
  EXPECT_NE(std::string(err).find("(the reference run stopped earlier than this one)"), std::string::npos) << err;
  // A checkpoint beyond the record is refused before it counts, unlike one whose file cannot be
  // published.
  EXPECT_EQ(pc_ramhash_count(h), 2);
}

TEST_F(RamFiles, GuardedRunsWithoutOwnershipFailTheFirstCheckpoint) {
  ASSERT_EQ(mask(mask_text({"run 0x80002000 8 0x0 * 1"})), 0) << err;
  EXPECT_EQ(pc_ramhash_checkpoint(h, PC_RAMHASH_MAIN, 0, 0, 0, err, sizeof err), -1);
  EXPECT_STREQ(err, "the mask has guarded (loader-leftover) runs: the ownership record (--ramowned) is required");
  EXPECT_EQ(pc_ramhash_count(h), 0);
  // The check comes before any output, so not even a partial page file appears.
  EXPECT_FALSE(fs::exists(t.at("build/p.json")));
}

TEST_F(RamFiles, OwnershipFilesThatAreRefused) {
  // The order of calls is checked before the text, so this incomplete file gets the message about
  // order.
  EXPECT_EQ(owned("ramowned 1\n"), -1);
  EXPECT_STREQ(err, "the ownership record is set after the mask and before the first checkpoint, once");
  ASSERT_EQ(mask(mask_text({"run 0x80002000 8 0x0 * 1"})), 0) << err;
  const std::string ms = pc_ramhash_mask_sha1(h);
  std::string edited = owned_text(ms, {"cp 0 0x80002000:2"});
  // The run grows from 2 words to 3 and stays valid, so only the SHA-1 can give the edit away.
  edited[edited.find(":2") + 1] = '3';
  const std::string head = "ramowned 1\nmask " + ms + "\nsha1 " + sha1_of("") + "\n";
  // The checkpoint number is compared as text, so `cp 01` fails where `cp 1` is due. Owned runs
  // need a gap between them, unlike mask runs, which may touch: 0x80002000:2 ends at 0x80002008,
  // so a run starting there is refused as adjacent. A trailing comma leaves an empty run, which is
  // malformed.
  const Refusal cases[] = {
      {"ramowned 2\n", "not a `ramowned 1` file: "},
      {"ramowned 1\nmask " + ms + "\n", "the ownership file ends inside its header: "},
      {"ramowned 1\nmask x\nsha1 " + ms + "\n", "the ownership file's mask line is malformed: "},
      {"ramowned 1\nmask " + ms + "\nsha1 " + ms.substr(1) + "\n", "the ownership file's sha1 line is malformed: "},
      {head + "checkpoints 0\nend\n", "the ownership file's checkpoints line is malformed: "},
      {head + "checkpoints 1025\nend\n", "the ownership file's checkpoints line is malformed: "},
      {head + "checkpoints 1 2\nend\n", "the ownership file's checkpoints line is malformed: "},
      {owned_text(ms, {"cp 0 -"}) + "x\n", "the ownership file does not end with `end` after its checkpoints: "},
      {edited, "the SHA-1 of the ownership file's cp lines is "},
      {owned_text(ms, {"cp 0 -"}, 3), "the ownership file ends before its 3 checkpoints: "},
      {owned_text(ms, {"cp 0 -", "cp 1 -"}, 1), "the ownership file has more lines than its 1 checkpoints: "},
      {owned_text(ms, {"cp 1 -"}), "ownership line 0 is not `cp 0 <runs>`"},
      {owned_text(ms, {"cp 0 -", "cp 01 -"}), "ownership line 1 is not `cp 1 <runs>`"},
      {owned_text(ms, {"cp 0 0x8000200:1"}), "ownership line 0: malformed run 0x8000200:1"},
      {owned_text(ms, {"cp 0 0x80002000:1,"}), "ownership line 0: malformed run "},
      {owned_text(ms, {"cp 0 0x80002000:1x"}), "ownership line 0: malformed run 0x80002000:1x"},
      {owned_text(ms, {"cp 0 0x80002000:2,0x80002008:1"}),
       "ownership line 0: run 0x80002008:1 is out of order, adjacent to the one before, misaligned or outside the RAM"},
      {owned_text(ms, {"cp 0 0x80002008:1,0x80002000:1"}), "ownership line 0: run 0x80002000:1 is out of order"},
      {owned_text(ms, {"cp 0 0x80002002:1"}), "ownership line 0: run 0x80002002:1 is out of order"},
      {owned_text(ms, {"cp 0 0x80002000:0"}), "ownership line 0: run 0x80002000:0 is out of order"},
      {owned_text(ms, {"cp 0 0x801ffffc:2"}), "ownership line 0: run 0x801ffffc:2 is out of order"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(owned(c.text), -1);
    EXPECT_EQ(std::string(err).rfind(c.error, 0), 0u) << err;
    EXPECT_EQ(pc_ramhash_owned_sha1(h), nullptr);
  }
  // Ranges that are apart by a word load, so does the last word of RAM.
  ASSERT_EQ(owned(owned_text(ms, {"cp 0 0x80002000:2,0x8000200c:1,0x801ffffc:1"})), 0) << err;
}

}  // namespace
