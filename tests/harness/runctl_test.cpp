// The run-control observer: saves through the game's routines by address,
// forced states, support requests, presses, state-trace lines, and the
// tracing link's options and refusal.
#include "harness/runctl.h"

#include <gtest/gtest.h>

#include "console/card/cardhost.h"
#include "console/kernel/clock.h"
#include "console/kernel/hooks.h"
#include "console/memory/memory.h"
#include "console/memory/r4.h"
#include "console/pad/pad.h"
#include "harness/padphase.h"
#include "harness/press.h"
#include "harness/spusnap.h"
#include "harness/vrel.h"
#include "harness/wav.h"
#include "host/files/files.h"
#include "temp_root.h"

// The tracing link is refused on every platform; the message names the build.
#ifdef _WIN32
#define QOR_VREL_BUILD "Windows"
#else
#define QOR_VREL_BUILD "Linux"
#endif

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Only the pass number varies and the other two fields stay zero, so the tests reach their moments
// by counting passes alone.
PcPassInfo at(u32 pass) { return PcPassInfo{pass, 0, 0}; }

// Stand-ins for the game's save routines, in a table of their own.
struct Fake {
  int builds, seals, writes, reads;
  int result;
  int busy_passes;  // Cd_is_busy answers 1 this many times
  bool flip_on_read;  // the file reads back with one byte changed
  std::string name;
  std::vector<u8> data;
  // What fake_build found in console RAM while it ran. The checks use these copies because the
  // real cells have their old values back by the time a test can look.
  int stage_seen, area_seen;
  i16 x_seen, yaw_seen;
  u8 car_seen[3];
} fake;

// Notes the state that the save would capture, then fills the image. The forced values must
// therefore be in RAM before this routine is called, not merely before the write.
void fake_build() {
  fake.builds++;
  fake.stage_seen = ps1_r8(PC_GAME_STATE_BLOCK + GSB_STAGE);
  fake.area_seen = ps1_r8(PC_GAME_STATE_BLOCK + GSB_AREA);
  fake.x_seen = static_cast<i16>(ps1_r16(PC_PLAYER_RECORD + 0x14));
  fake.yaw_seen = static_cast<i16>(ps1_r16(PC_PLAYER_RECORD + 0x56));
  for (int i = 0; i < 3; i++) fake.car_seen[i] = ps1_r8(PC_GAME_STATE_BLOCK + GSB_CAR_PARKED + i);
  // The pattern depends on the build count, which was raised above, so two builds never give equal
  // images in a row. In the first image byte 7935 is 7935 * 3 + 1 = 23806, cut to 254.
  for (u32 i = 0; i < PC_SAVE_IMAGE_BYTES; i++) ps1_w8(PC_SAVE_IMAGE + i, static_cast<u8>(i * 3 + fake.builds));
}
void fake_seal() { fake.seals++; }
// Keeps the file in host memory and then spoils the image it came from. A read-back check that
// compared the file with what is left in console RAM would see 0xEE bytes and fail, so the caller
// needs its own copy of the sealed image.
i32 fake_write(i32 port, Ps1Address name, Ps1Address data, i32 bytes) {
  fake.writes++;
  EXPECT_EQ(port, 0);
  fake.name = ps1_ptr<const char>(name);
  fake.data.assign(ps1_ptr<const u8>(data), ps1_ptr<const u8>(data) + bytes);
  // The ring overwrites the image memory after the write.
  std::memset(ps1_ptr<u8>(data), 0xEE, static_cast<std::size_t>(bytes));
  return fake.result;
}
// Gives back the bytes that fake_write kept, and expects the same port, name and length as the
// write. It reports success even with flip_on_read set, so the changed byte 100 can be noticed
// only by comparing the contents.
i32 fake_read(i32 port, Ps1Address name, Ps1Address data, i32 bytes) {
  fake.reads++;
  EXPECT_EQ(port, 0);
  EXPECT_EQ(fake.name, ps1_ptr<const char>(name));
  EXPECT_EQ(static_cast<std::size_t>(bytes), fake.data.size());
  std::memcpy(ps1_ptr<u8>(data), fake.data.data(), fake.data.size());
  if (fake.flip_on_read) ps1_w8(data + 100, ps1_r8(data + 100) ^ 1);
  return 0;
}
// The count drops after the test, so 2 gives the answers 1, 1, 0 and then stays at 0 as it goes
// negative. With one question per pass, a save due at pass 3 goes out at pass 5.
i32 fake_busy() { return fake.busy_passes-- > 0 ? 1 : 0; }

constexpr int kRows = 5;
// Same order as names below: SetUp pairs the two arrays by index, so a routine added to one needs
// its place in the other and a larger kRows.
const PcR4Cell cells[kRows] = {pc_r4_cell_of(&fake_build), pc_r4_cell_of(&fake_seal), pc_r4_cell_of(&fake_write),
                               pc_r4_cell_of(&fake_read), pc_r4_cell_of(&fake_busy)};
const char* const names[kRows] = {"Save_image_build", "Save_image_seal", "Card_file_write", "Card_file_read",
                                  "Cd_is_busy"};

class RunControl : public ::testing::Test {
 protected:
  TempRoot t;
  char err[400] = "";
  PcR4Row rows[kRows];
  const char* row_names[kRows];
  PcR4Table table{};

  // The modules keep their state in globals, so each test starts by resetting them. Console RAM is
  // cleared too, which is why most expected lines read stage=0 and window=0x00000000.
  void SetUp() override {
    std::memset(ps1ram, 0, PS1_RAM_SIZE);
    pc_runctl_reset();
    pc_pad_script_reset();
    pc_pad_phase_reset();
    pc_pad_reset();
    pc_clock_reset();
    pc_wav_test_clear_failed();
    pc_spu_snap_reset();
    fake = Fake{};
    // The routines are found by their names, whatever addresses their rows have.
    for (int k = 0; k < kRows; k++) {
      // Rows lie 16 bytes apart from 0x80020000, so the fifth is at 0x80020040. The addresses
      // themselves mean nothing to the tests.
      rows[k] = PcR4Row{0x80020000u + 0x10u * static_cast<u32>(k), &cells[k]};
      row_names[k] = names[k];
    }
    // The table points into the fixture's own arrays, so it may stay installed only as long as the
    // fixture lives.
    table = PcR4Table{rows, row_names, kRows, nullptr, 0};
    pc_r4_install(&table);
    // Save file names in console RAM, through the name table.
    const char* files[5] = {"BASLUS-00000QOR0", "BASLUS-00000QOR1", "BASLUS-00000QOR2", "BASLUS-00000QOR3",
                            "BASLUS-00000QOR4"};
    // Names lie 32 bytes apart and table entries 4 bytes apart. Index 4 thus has its text at
    // 0x80010080 and its entry at offset 16, the two places the bounds test overwrites.
    for (u32 i = 0; i < 5; i++) {
      u32 a = 0x80010000 + 32 * i;
      std::memcpy(ps1_ptr<char>(a), files[i], std::strlen(files[i]) + 1);
      ps1_w32(PC_SAVE_NAME_TABLE + 4 * i, a);
    }
  }
  void TearDown() override {
    // Must come before the fixture goes away, since the installed table and its rows are members
    // of it.
    pc_r4_install(nullptr);
    pc_runctl_reset();
    pc_pad_script_reset();
    pc_pad_phase_reset();
  }
  // A save at a pass with nothing forced: -1 leaves the stage, entry and car fields as the game
  // has them. Tests fill in just the values they want to force.
  PcSaveAt save_at(u32 pass, i32 index) {
    PcSaveAt s{};
    s.moment = PcMoment{PC_MOMENT_PASS, pass, 0, 0};
    s.index = index;
    s.stage = s.entry = s.car_stage = s.car_area = -1;
    return s;
  }
  // A new card 1 under the data root, as --save-card makes it.
  void new_card() {
    // Called inside the exit tests' statements, so the card is planned and committed in the child
    // process and the parent still has none afterwards.
    fs::create_directories(t.at("build/pc/cards"));
    ASSERT_EQ(pc_cardhost_plan_new(0, t.root.c_str(), "build/pc/cards", "save.mcd", err, sizeof err), 0) << err;
    ASSERT_EQ(pc_cardhost_commit(err, sizeof err), 0) << err;
  }
};

TEST_F(RunControl, SavesApplyTheirValuesAndRestoreThem) {
  ps1_w8(PC_GAME_STATE_BLOCK + GSB_STAGE, 4);
  ps1_w8(PC_GAME_STATE_BLOCK + GSB_AREA, 2);
  ps1_w16(PC_PLAYER_RECORD + 0x14, 111);
  ps1_w16(PC_PLAYER_RECORD + 0x1A, 0x5151);  // the halfword after z comes back too
  ps1_w16(PC_PLAYER_RECORD + 0x56, 222);
  // Two saves are queued because the last one ends the run. With b still due at pass 200, the
  // first can be written and its effects checked in this process.
  PcSaveAt a = save_at(100, 0), b = save_at(200, 1);
  a.stage = b.stage = 9;
  a.has_position = 1;
  a.x = -5;
  a.angle = 1024;
  a.car_stage = 12;
  a.car_area = 3;
  ASSERT_EQ(pc_runctl_add_save(a, err, sizeof err), 0);
  ASSERT_EQ(pc_runctl_add_save(b, err, sizeof err), 0);
  CaptureStdout();
  // Stops between the two moments: a is written at pass 100 and b is still waiting at 150.
  for (u32 p = 1; p <= 150; p++) on_input_pass(at(p));
  std::string out = GetCapturedStdout();
  // The line shows stage=9 although the game's own stage is 4, so it is made while the forced
  // stage is still in place.
  EXPECT_EQ(out, "pc_game: saved BASLUS-00000QOR0 on card 1 at pass=100 cd=0 since=0 vblank=0 stage=9 "
                 "window=0x00000000: result 0\n");
  EXPECT_EQ(fake.builds, 1);
  EXPECT_EQ(fake.seals, 1);
  EXPECT_EQ(fake.stage_seen, 9);
  EXPECT_EQ(fake.area_seen, 2);
  EXPECT_EQ(fake.x_seen, -5);
  EXPECT_EQ(fake.yaw_seen, 1024);
  // Giving a car stage also sets the parked byte to 1, with the stage and area in the two bytes
  // after it. All of this is undone after the save, as the check for 0 further down shows.
  EXPECT_EQ(fake.car_seen[0], 1);
  EXPECT_EQ(fake.car_seen[1], 12);
  EXPECT_EQ(fake.car_seen[2], 3);
  EXPECT_EQ(fake.name, "BASLUS-00000QOR0");
  ASSERT_EQ(fake.data.size(), PC_SAVE_IMAGE_BYTES);
  EXPECT_EQ(fake.data[7935], static_cast<u8>(7935 * 3 + 1));
  EXPECT_EQ(fake.reads, 1) << "the written file is read back";
  // The game goes on as if nothing had happened.
  EXPECT_EQ(ps1_r8(PC_GAME_STATE_BLOCK + GSB_STAGE), 4);
  EXPECT_EQ(ps1_r16(PC_PLAYER_RECORD + 0x14), 111);
  EXPECT_EQ(ps1_r16(PC_PLAYER_RECORD + 0x1A), 0x5151);
  EXPECT_EQ(ps1_r16(PC_PLAYER_RECORD + 0x56), 222);
  EXPECT_EQ(ps1_r8(PC_GAME_STATE_BLOCK + GSB_CAR_PARKED), 0);
  // The last save ends the run once card 1 is on disk.
  EXPECT_EXIT(
      {
        new_card();
        for (u32 p = 151; p <= 200; p++) on_input_pass(at(p));
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RunControl, FailedWritesAndUnsavedCardsEndWithOne) {
  // The second save, at pass 5, shows that a failed write ends the run at once: the first child is
  // given passes up to 3 only, so it has to exit while a save is still due.
  ASSERT_EQ(pc_runctl_add_save(save_at(3, 2), err, sizeof err), 0);
  ASSERT_EQ(pc_runctl_add_save(save_at(5, 3), err, sizeof err), 0);
  fake.result = 2;  // no room
  EXPECT_EXIT(
      {
        new_card();
        for (u32 p = 1; p <= 3; p++) on_input_pass(at(p));
      },
      ::testing::ExitedWithCode(1), "");
  // The first child's passes left no trace in this process, so both saves are still due here and
  // the second child can start again from pass 1.
  fake.result = 0;
  // Written by the game, but no card file behind it.
  EXPECT_EXIT(
      {
        for (u32 p = 1; p <= 5; p++) on_input_pass(at(p));
      },
      ::testing::ExitedWithCode(1), "card 1 is not saved on disk");
}

// A run whose WAV stopped on a failure does not end with success.
TEST_F(RunControl, AFailedOutputTurnsSuccessIntoOne) {
  // The baseline before anything has failed: the code passes through unchanged.
  EXPECT_EXIT(pc_runctl_exit(0), ::testing::ExitedWithCode(0), "");
  PcWavWriter* w = pc_wav_open(t.root.c_str(), "build/x.wav", err, sizeof err);
  ASSERT_NE(w, nullptr) << err;
  pc_wav_set_report(w, nullptr);
  // With 0 the very next write fails. The writer is closed before the exit is tried, so the
  // failure has to be remembered outside it, and SetUp clears that memory for the next test.
  pc_wav_test_fail_after(w, 0);
  i16 frame[2] = {1, 2};
  pc_wav_write(w, frame, 1);
  pc_wav_close(w);
  EXPECT_EXIT(pc_runctl_exit(0), ::testing::ExitedWithCode(1), "an output of the run failed");
  // Only a success is turned into 1. A code that already reports an error is kept, so 2 stays 2.
  EXPECT_EXIT(pc_runctl_exit(2), ::testing::ExitedWithCode(2), "");
  // An output that fails in an exit handler (the sound's WAV at its close)
  // turns success into 1 and keeps a set-up error's 2.
  EXPECT_EXIT(
      {
        pc_exit_fail_at_end();
        pc_runctl_exit(2);
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(
      {
        pc_exit_fail_at_end();
        pc_runctl_exit(0);
      },
      ::testing::ExitedWithCode(1), "");
}

// The image shares its memory with the disc request ring: a met moment waits
// for the queue to be idle, and a file that does not read back as sealed is
// a failed save.
TEST_F(RunControl, SavesWaitForAnIdleDiscQueueAndCheckTheFileReadsBack) {
  ASSERT_EQ(pc_runctl_add_save(save_at(3, 0), err, sizeof err), 0);
  ASSERT_EQ(pc_runctl_add_save(save_at(9, 1), err, sizeof err), 0);
  // Passes 3 and 4 find the queue busy and pass 5 finds it idle. The line therefore says pass=5,
  // the pass of the write and not the one asked for.
  fake.busy_passes = 2;
  CaptureStdout();
  for (u32 p = 1; p <= 5; p++) on_input_pass(at(p));
  EXPECT_EQ(GetCapturedStdout(),
            "pc_game: saved BASLUS-00000QOR0 on card 1 at pass=5 cd=0 since=0 vblank=0 stage=0 "
            "window=0x00000000: result 0\n");
  // One build in all: the image is not touched on the two busy passes, when it would overwrite
  // requests in the ring.
  EXPECT_EQ(fake.builds, 1);
  // Affects the second save, due at pass 9. Its write still answers 0, so the mismatch in the
  // read-back is what has to end the run with 1.
  fake.flip_on_read = true;
  EXPECT_EXIT(
      {
        new_card();
        for (u32 p = 6; p <= 9; p++) on_input_pass(at(p));
      },
      ::testing::ExitedWithCode(1), "BASLUS-00000QOR1 on card 1 does not read back as written");
}

// A save whose moment comes while an earlier one waits for the disc is
// written right after it, not lost.
TEST_F(RunControl, SavesDueWhileTheDiscIsBusyAreWrittenInTurn) {
  ASSERT_EQ(pc_runctl_add_save(save_at(3, 0), err, sizeof err), 0);
  ASSERT_EQ(pc_runctl_add_save(save_at(4, 1), err, sizeof err), 0);
  // Keeps the run going: without a save still due, the one written second at pass 5 would be the
  // last and would end the process.
  ASSERT_EQ(pc_runctl_add_save(save_at(90, 2), err, sizeof err), 0);
  fake.busy_passes = 2;
  CaptureStdout();
  // Both saves come out on pass 5, in the order of their moments. The passes up to 8 show that
  // neither is written again.
  for (u32 p = 1; p <= 8; p++) on_input_pass(at(p));
  EXPECT_EQ(GetCapturedStdout(),
            "pc_game: saved BASLUS-00000QOR0 on card 1 at pass=5 cd=0 since=0 vblank=0 stage=0 "
            "window=0x00000000: result 0\n"
            "pc_game: saved BASLUS-00000QOR1 on card 1 at pass=5 cd=0 since=0 vblank=0 stage=0 "
            "window=0x00000000: result 0\n");
  EXPECT_EQ(fake.builds, 2);
}

TEST_F(RunControl, SaveNamesStayInsideTheirBounds) {
  // Each death test below runs pass 1 in a child, so in this process the save stays due and the
  // same pass can be tried again with another bad name.
  ASSERT_EQ(pc_runctl_add_save(save_at(1, 4), err, sizeof err), 0);
  std::memset(ps1_ptr<char>(0x80010000 + 128), 'A', 21);  // no end within 20 characters
  EXPECT_DEATH(on_input_pass(at(1)), "is not a text of at most 20 characters");
  // The name starts 4 bytes before the end of RAM and has no terminator there. The search must
  // stop at the end of the block even though 20 characters have not been read.
  ps1_w32(PC_SAVE_NAME_TABLE + 16, 0x801FFFFC);  // runs into the end of the block
  std::memset(ps1ram + PS1_RAM_SIZE - 4, 'B', 4);
  EXPECT_DEATH(on_input_pass(at(1)), "is not a text of at most 20 characters");
  // This is the console's scratchpad, a valid address on the machine but outside main RAM.
  ps1_w32(PC_SAVE_NAME_TABLE + 16, 0x1F800000);
  EXPECT_DEATH(on_input_pass(at(1)), "is not in the RAM block");
  // Exactly 20 characters and a terminator are accepted: the run gets past the name and ends only
  // because no card file is there.
  std::memset(ps1_ptr<char>(0x80010000 + 128), 'A', 20);
  ps1_w8(0x80010000 + 128 + 20, 0);
  ps1_w32(PC_SAVE_NAME_TABLE + 16, 0x80010000 + 128);
  EXPECT_EXIT(on_input_pass(at(1)), ::testing::ExitedWithCode(1), "card 1 is not saved");
  // The name table has five entries, 0 to 4, so index 5 is refused when the save is added and not
  // when it is due.
  EXPECT_EQ(pc_runctl_add_save(save_at(1, 5), err, sizeof err), -1);
}

TEST_F(RunControl, StateAtAndItsParsing) {
  PcStateAt s;
  // Covers both sides of the range, an empty text, and a number too large for 32 bits, which must
  // be refused and not wrap into range. Each message repeats the text as it was given.
  struct {
    const char *moment, *state, *sub, *want;
  } bad[] = {
      {"pass:1", "256", "0", "--state-at: STATE is not 0..255: 256"},
      {"pass:1", "", "0", "--state-at: STATE is not 0..255: (empty)"},
      {"pass:1", "3", "-1", "--state-at: SUB is not 0..255: -1"},
      {"pass:1", "3", "99999999999", "--state-at: SUB is not 0..255: 99999999999"},
      {"soon", "3", "0", "--state-at: the moment is not pass:P or cd:N+K with counts of at least 1: soon"},
  };
  for (auto& c : bad) {
    EXPECT_EQ(pc_state_at_parse(c.moment, c.state, c.sub, &s, err, sizeof err), -1);
    EXPECT_STREQ(err, c.want);
  }
  ASSERT_EQ(pc_state_at_parse("pass:50", "6", "2", &s, err, sizeof err), 0);
  // The record and the one byte after it get a marker. Afterwards byte 19 must be 0 and byte 20
  // still 0x77, which shows that the clearing stops exactly at the record's end.
  for (u32 i = 0; i < PC_CARD_SCREEN_WORK_BYTES; i++) ps1_w8(PC_CARD_SCREEN_WORK + i, 0x77);
  ps1_w8(PC_CARD_SCREEN_WORK + PC_CARD_SCREEN_WORK_BYTES, 0x77);
  pc_runctl_set_state_at(s);
  CaptureStdout();
  // Runs ten passes beyond the moment, and the single expected line shows that the state is forced
  // once and not on every later pass.
  for (u32 p = 1; p <= 60; p++) on_input_pass(at(p));
  EXPECT_EQ(GetCapturedStdout(),
            "pc_game: state-at state 6 sub 2 (screen record zeroed) at pass=50 cd=0 since=0 vblank=0 stage=0 "
            "window=0x00000000\n");
  EXPECT_EQ(ps1_r8(PC_GAME_STATE_BLOCK), 6);
  EXPECT_EQ(ps1_r8(PC_GAME_STATE_BLOCK + 1), 2);
  EXPECT_EQ(ps1_r8(PC_CARD_SCREEN_WORK + 19), 0);
  EXPECT_EQ(ps1_r8(PC_CARD_SCREEN_WORK + 20), 0x77);
  // State 3 does not clear the record, unlike state 6 above: the call answers 0 and the first byte
  // keeps its 1.
  u8 g[256] = {}, w[20] = {1};
  EXPECT_EQ(pc_state_at_apply(PcStateAt{{}, 3, 1}, g, w), 0);
  EXPECT_EQ(w[0], 1);
}

TEST_F(RunControl, SupportAt) {
  PcMoment m;
  EXPECT_EQ(pc_support_at_parse("pass:x", &m, err, sizeof err), -1);
  EXPECT_EQ(std::string(err).rfind("--support-at: the moment is not", 0), 0u);
  ASSERT_EQ(pc_support_at_parse("pass:4", &m, err, sizeof err), 0);
  // The moment's text is kept beside its parsed form, so that a request that was never made can be
  // named at the end. It reads as missed from here until the request is written.
  pc_runctl_set_support_at(m, "pass:4");
  EXPECT_STREQ(pc_runctl_support_missed(), "pass:4");
  // RAM is still zero, so the game is in state 0 at pass 4. The request is refused with the set-up
  // error's code 2 instead of being written where it has no meaning.
  EXPECT_EXIT(
      {
        for (u32 p = 1; p <= 4; p++) on_input_pass(at(p));
      },
      ::testing::ExitedWithCode(2),
      "pc_game: setup error: --support-at: the game is in state 0 \\(sub 0\\), not in state 3 \\(in a stage\\): "
      "nothing written at pass=4");
  // State 3 is the one that accepts a request. The sub state is only reported, so 7 is as good as
  // any other value.
  ps1_w8(PC_GAME_STATE_BLOCK, 3);
  ps1_w8(PC_GAME_STATE_BLOCK + 1, 7);
  CaptureStdout();
  for (u32 p = 1; p <= 6; p++) on_input_pass(at(p));
  EXPECT_EQ(GetCapturedStdout(),
            "pc_game: support-at request 1 (state 3 sub 7) at pass=4 cd=0 since=0 vblank=0 stage=0 window=0x00000000\n");
  EXPECT_EQ(ps1_r8(PC_GAME_STATE_BLOCK + GSB_RESULT_REQUEST), 1);
  EXPECT_EQ(pc_runctl_support_missed(), nullptr);
}

TEST_F(RunControl, PressesPrintAndReachThePads) {
  // A length of 2 holds the buttons for passes 2 and 3, and the release comes at pass 4. The
  // printed names follow a fixed order, START+CROSS, whatever order they were given in.
  ASSERT_EQ(pc_pad_script_add("pass:2", "CROSS+START,2", err, sizeof err), 0);
  CaptureStdout();
  for (u32 p = 1; p <= 5; p++) {
    on_input_pass(at(p));
    EXPECT_EQ(pc_pad_mask(), p >= 2 && p <= 3 ? (PAD_CROSS | PAD_START) : 0) << p;
  }
  EXPECT_EQ(GetCapturedStdout(),
            "pc_game: press 1 pass:2 START+CROSS down at pass=2 cd=0 since=0 vblank=0 stage=0 window=0x00000000\n"
            "pc_game: pad mask 0x4008 (press) at pass=2 cd=0 since=0 vblank=0 stage=0 window=0x00000000\n"
            "pc_game: press 1 pass:2 START+CROSS up at pass=4 cd=0 since=0 vblank=0 stage=0 window=0x00000000\n"
            "pc_game: pad mask 0x0000 (release) at pass=4 cd=0 since=0 vblank=0 stage=0 window=0x00000000\n");
  // With a phase trace the trace decides: held while it shows no buttons.
  pc_pad_script_reset();
  pc_pad_set_mask(0);
  ASSERT_EQ(pc_pad_script_add("pass:2", "CROSS", err, sizeof err), 0);
  // Pad bits are 0 for a pressed button, so 0xFFFF means none. At pass 2 the mask stays 0 although
  // the press is due, and at pass 3, for which the trace has no line, CROSS arrives.
  write_all(t.at("trace"), "P pass=2 raw=0xFFFF\n");
  ASSERT_EQ(pc_pad_phase_load(t.at("trace").c_str(), err, sizeof err), 0) << err;
  CaptureStdout();
  on_input_pass(at(1));
  on_input_pass(at(2));
  EXPECT_EQ(pc_pad_mask(), 0);
  on_input_pass(at(3));
  EXPECT_EQ(pc_pad_mask(), PAD_CROSS);
  // The text is not needed, but the capture has to be ended before another can start.
  GetCapturedStdout();
}

TEST_F(RunControl, StateTrace) {
  pc_runctl_set_trace_state(1);
  // The same word appears in two forms: win=20 in decimal and window=0x00000014 in hex.
  ps1_w32(PC_STAGE_WINDOW_WORD, 20);
  // The stage byte is read as signed, so 0xFF is printed as -1.
  ps1_w8(PC_GAME_STATE_BLOCK + GSB_STAGE, 0xFF);
  CaptureStdout();
  on_input_pass(at(1));
  // Nothing has changed since pass 1, so this pass must add no line at all.
  on_input_pass(at(2));
  EXPECT_EQ(GetCapturedStdout(),
            "pc_game: stage visit pass=1 stage=-1 win=20 area=0 play=0 input=0\n"
            "pc_game: state at pass=1 cd=0 since=0 vblank=0 stage=-1 window=0x00000014\n"
            "pc_game: main state 0 step 0 at pass=1 cd=0 since=0 vblank=0 stage=-1 window=0x00000014\n"
            "pc_game: seq 0/0 playing 0 at pass=1 cd=0 since=0 vblank=0 stage=-1 window=0x00000014\n"
            "pc_game: museum flags pass=1 flag36=0 flag37=0 flag549=0 flag7e4=0\n");
  // In play with a button other than the system ones down; two flags set.
  ps1_w8(PC_GAME_STATE_BLOCK, 3);
  // These cells, together with state 3 above, turn play from 0 to 1 in the visit line.
  ps1_w8(PC_PLAYER_RECORD, 1);
  ps1_w8(PC_PLAYER_RECORD + 6, 3);
  ps1_w16(PC_PLAYER_RECORD + 0x6E, 10);
  // Flags count from the high bit of each byte. Flag 55 (0x37) is byte 6, mask 0x01, and flag 2020
  // (0x7e4) is byte 252, mask 0x08.
  ps1_w8(PC_STORY_FLAGS + 55 / 8, 0x80 >> (55 & 7));
  ps1_w8(PC_STORY_FLAGS + 2020 / 8, 0x80 >> (2020 & 7));
  // Due on the very pass that is traced: input=1 shows that presses reach the pads before the
  // visit line is made.
  ASSERT_EQ(pc_pad_script_add("pass:3", "UP", err, sizeof err), 0);
  CaptureStdout();
  on_input_pass(at(3));
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("pc_game: stage visit pass=3 stage=-1 win=20 area=0 play=1 input=1\n"), std::string::npos) << out;
  // Stage and window are as before, so their line is not repeated, while the main state has gone
  // from 0 to 3 and gets a new one.
  EXPECT_EQ(out.find("pc_game: state at"), std::string::npos) << out;
  EXPECT_NE(out.find("pc_game: main state 3 step 0 at pass=3"), std::string::npos) << out;
  EXPECT_NE(out.find("pc_game: museum flags pass=3 flag36=0 flag37=1 flag549=0 flag7e4=1\n"), std::string::npos) << out;
}

TEST(Vrel, OptionsAndRefusal) {
  PcVrelOptions o;
  int seen = 0;
  char err[300];
  // took is the number of arguments used up, the option itself included, or -1 for a refusal. The
  // refused values lie just past a limit where there is one: 2147483648, selector 256, group 4, a
  // ninth record.
  struct {
    std::vector<const char*> args;
    int took;
    const char* want;
  } cases[] = {
      {{"--vrel-log", "x.log"}, 2, nullptr},
      {{"--vrel-live", "s", "a"}, 3, nullptr},
      {{"--vrel-live", "s"}, -1, "unknown or incomplete argument: --vrel-live"},
      {{"--vrel-frob"}, -1, "unknown or incomplete argument: --vrel-frob"},
      {{"--vrel-step"}, -1, "unknown or incomplete argument: --vrel-step"},
      {{"--vrel-record"}, 1, nullptr},
      {{"--vrel-step", "8"}, 2, nullptr},
      {{"--vrel-wait", "2147483648"}, -1, "--vrel-from/-step/-end-pass/-wait is not a count (digits, at most 2147483647)"},
      {{"--vrel-from", "1x"}, -1, "--vrel-from/-step/-end-pass/-wait is not a count (digits, at most 2147483647)"},
      {{"--vrel-ramdump", "5,7-9"}, 2, nullptr},
      {{"--vrel-ramdump", "9-7"}, -1,
       "--vrel-ramdump is not a list of passes P or ranges A-B (1 <= A <= B, comma-separated, at most 64)"},
      {{"--vrel-ramdump", "0"}, -1,
       "--vrel-ramdump is not a list of passes P or ranges A-B (1 <= A <= B, comma-separated, at most 64)"},
      {{"--vrel-ramdump", "5,"}, -1, "--vrel-ramdump is not a list of passes P or ranges A-B (comma-separated, at most 64)"},
      {{"--vrel-foe-sel", "0x1F,255"}, 2, nullptr},
      {{"--vrel-foe-sel", "256"}, -1,
       "--vrel-foe-sel is not a list of selectors 0..255 (comma-separated, decimal or 0x hex)"},
      {{"--vrel-wrec", "3:0x7FF,0:1"}, 2, nullptr},
      {{"--vrel-wrec", "4:1"}, -1, "--vrel-wrec is not a list of GROUP:RECORD (group 0..3, record 0..0x7FF)"},
      {{"--vrel-wrec", "0:1,0:2,0:3,0:4,0:5,0:6,0:7,0:8,0:9"}, -1,
       "--vrel-wrec is not a list of GROUP:RECORD (group 0..3, record 0..0x7FF, at most 8)"},
  };
  // All cases share one option set, so the accepted ones add up and the checks after the loop also
  // show that later refusals did not disturb them.
  for (auto& c : cases) {
    EXPECT_EQ(pc_vrel_option(&o, &seen, c.args.data(), static_cast<int>(c.args.size()), err, sizeof err), c.took)
        << c.args[0];
    if (c.want) {
      EXPECT_STREQ(err, c.want);
    }
  }
  EXPECT_EQ(o.step, 8u);
  // No accepted case sets the wait, so this is its default, untouched by the refused 2147483648.
  EXPECT_EQ(o.wait, 120u);
  EXPECT_STREQ(o.log, "x.log");
  EXPECT_EQ(o.record, 1u);
  // One bit per selector in 32-bit words: 0x1F is word 0, bit 31, and 255 is word 7, bit 31.
  EXPECT_EQ(o.sel[0], 1u << 31);
  EXPECT_EQ(o.sel[7], 1u << 31);
  // Group and record share one number, with the group above the 11 record bits: 3:0x7FF becomes
  // 0x1FFF.
  EXPECT_EQ(o.wrec[0], 3 << 11 | 0x7FF);
  EXPECT_EQ(o.ramdump[1][1], 9u);
  EXPECT_EQ(pc_vrel_start(&o, "/", err, sizeof err), -1);
  EXPECT_STREQ(err, "the Vrel link is not supported in the " QOR_VREL_BUILD " build yet (M11: named pipes)");
  EXPECT_EQ(pc_vrel_active() + pc_vrel_recording(), 0);
  // Starts with text in it, so the check shows that the call empties the buffer when there is no
  // link.
  char text[4] = "abc";
  pc_vrel_state_text(text, sizeof text);
  EXPECT_STREQ(text, "");
  // Brings back the defaults over the values set by the loop: step goes from 8 to 6 and the log
  // name to null.
  pc_vrel_options_init(&o);
  EXPECT_EQ(o.step, 6u);
  EXPECT_EQ(o.log, nullptr);
}

}  // namespace
