// Press scripts from options and files, their stepping, and the pad phase
// trace's loader and its timing of mask changes.
#include "harness/press.h"

#include <gtest/gtest.h>

#include "console/kernel/hooks.h"
#include "console/pad/pad.h"
#include "harness/padphase.h"
#ifndef _WIN32
#include "support/fifo.h"
#endif
#include "temp_root.h"

namespace {

PcPassInfo at(u32 pass) { return PcPassInfo{pass, 0, 0}; }

class Press : public ::testing::Test {
 protected:
  TempRoot t;
  char err[600] = "";
  void SetUp() override { pc_pad_script_reset(); }
  void TearDown() override { pc_pad_script_reset(); }
  // The masks of passes 1..n.
  std::vector<u16> run(u32 n, std::vector<int>* changed = nullptr) {
    std::vector<u16> out;
    for (u32 p = 1; p <= n; p++) {
      int c = 0;
      out.push_back(pc_pad_script_step(at(p), &c));
      if (changed) changed->push_back(c);
    }
    return out;
  }
};

TEST_F(Press, HoldsAndOverlaps) {
  ASSERT_EQ(pc_pad_script_add("pass:100", "CROSS", err, sizeof err), 0) << err;
  std::vector<int> changed;
  std::vector<u16> m = run(110, &changed);
  for (u32 p = 1; p <= 110; p++) EXPECT_EQ(m[p - 1], p >= 100 && p <= 105 ? PAD_CROSS : 0) << p;
  for (u32 p = 1; p <= 110; p++) EXPECT_EQ(changed[p - 1], p == 100 || p == 106 ? 1 : 0) << p;
  EXPECT_EQ(pc_pad_script_fired(), 1u);
  EXPECT_EQ(pc_pad_script_released(), 1u);

  pc_pad_script_reset();
  ASSERT_EQ(pc_pad_script_add("pass:10", "CROSS", err, sizeof err), 0) << err;
  ASSERT_EQ(pc_pad_script_add("pass:11", "SQUARE,2", err, sizeof err), 0) << err;
  m = run(16);
  const u16 want[] = {0x4000, 0xC000, 0xC000, 0x4000, 0x4000, 0x4000, 0};
  for (u32 i = 0; i < 7; i++) EXPECT_EQ(m[9 + i], want[i]) << "pass " << 10 + i;
}

TEST_F(Press, EventsNameTheMomentAndButtons) {
  ASSERT_EQ(pc_pad_script_add("pass:3", "SQUARE+UP+SELECT,1", err, sizeof err), 0) << err;
  run(2);
  pc_pad_script_step(at(3), nullptr);
  ASSERT_EQ(pc_pad_script_event_count(), 1u);
  const PcPadEvent* e = pc_pad_script_event(0);
  EXPECT_EQ(e->number, 1u);
  EXPECT_EQ(e->kind, PC_PAD_EVENT_DOWN);
  EXPECT_STREQ(e->moment, "pass:3");
  EXPECT_STREQ(e->buttons, "SELECT+UP+SQUARE");
  EXPECT_EQ(pc_pad_script_event(1), nullptr);
  pc_pad_script_step(at(4), nullptr);
  PcPadEvent copy[4];
  ASSERT_EQ(pc_pad_script_events(copy, 4), 1u);
  EXPECT_EQ(copy[0].kind, PC_PAD_EVENT_UP);
  pc_pad_script_step(at(5), nullptr);
  EXPECT_EQ(pc_pad_script_event_count(), 0u);
}

// A read that never finishes leaves its press down-less; later ones still go.
TEST_F(Press, UnmetCdMomentBlocksNothing) {
  ASSERT_EQ(pc_pad_script_add("cd:5+1", "START", err, sizeof err), 0) << err;
  ASSERT_EQ(pc_pad_script_add("pass:2", "L1,1", err, sizeof err), 0) << err;
  std::vector<u16> m = run(4);
  EXPECT_EQ(m, (std::vector<u16>{0, PAD_L1, 0, 0}));
  pc_pad_script_step(PcPassInfo{5, 5, 1}, nullptr);
  EXPECT_STREQ(pc_pad_script_event(0)->moment, "cd:5+1");
  EXPECT_EQ(pc_pad_script_fired(), 2u);
}

TEST_F(Press, RefusedButtonTexts) {
  const std::string names = "(SELECT START UP RIGHT DOWN LEFT L1 L2 R1 R2 TRIANGLE CIRCLE CROSS SQUARE)";
  struct {
    const char* moment;
    const char* text;
    std::string want;
  } cases[] = {
      {"pass:1", "cross", "--press: not a button name " + names + ": cross"},
      {"pass:1", "UP+", "--press: a button name is missing after '+': UP+"},
      {"pass:1", "UP++DOWN", "--press: not a button name " + names + ": UP++DOWN"},
      {"pass:1", "L3", "--press: not a button name " + names + ": L3"},
      {"pass:1", ",5", "--press: no button: ,5"},
      {"pass:1", "UP,", "--press: no hold after ',': UP,"},
      {"pass:1", "UP,0", "--press: the hold is not a count in 1..1000000 passes: UP,0"},
      {"pass:1", "UP,1000001", "--press: the hold is not a count in 1..1000000 passes: UP,1000001"},
      {"pass:1", "UP,99999999999999999999", "--press: the hold is not a count in 1..1000000 passes: UP,99999999999999999999"},
      {"pass:1", "UP,5x", "--press: the hold is not a count in 1..1000000 passes: UP,5x"},
      {"pass:0", "UP", "--press: the moment is not pass:P or cd:N+K with counts of at least 1: pass:0"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(pc_pad_script_add(c.moment, c.text, err, sizeof err), -1) << c.text;
    EXPECT_EQ(err, c.want);
  }
  EXPECT_EQ(pc_pad_script_count(), 0u);
  ASSERT_EQ(pc_pad_script_add("pass:1", "UP,1000000", err, sizeof err), 0) << err;
}

TEST_F(Press, LivePressBounds) {
  const char* msg = "--press: a live press needs a pass of at least 1, a button and a hold in 1..1000000 passes";
  EXPECT_EQ(pc_pad_script_add_pass(0, PAD_UP, 1, err, sizeof err), -1);
  EXPECT_STREQ(err, msg);
  EXPECT_EQ(pc_pad_script_add_pass(1, 0, 1, err, sizeof err), -1);
  EXPECT_EQ(pc_pad_script_add_pass(1, PAD_UP, 1000001, err, sizeof err), -1);
  ASSERT_EQ(pc_pad_script_add_pass(7, PAD_UP, 2, err, sizeof err), 0);
  EXPECT_EQ(run(9)[7], PAD_UP);
}

TEST_F(Press, AtMostTwoHundredThousand) {
  for (u32 i = 0; i < PC_PRESS_MAX; i++) ASSERT_EQ(pc_pad_script_add_pass(i + 1, PAD_UP, 1, err, sizeof err), 0);
  EXPECT_EQ(pc_pad_script_add("pass:1", "UP", err, sizeof err), -1);
  EXPECT_STREQ(err, "--press: more than 200000 presses");
}

TEST_F(Press, Files) {
  std::string good = t.at("good.txt");
  write_all(good, "# presses\n\n  pass:5 START # go\n\tcd:1+2\tCROSS+UP,3\r\n");
  ASSERT_EQ(pc_pad_script_add_file(good.c_str(), err, sizeof err), 2) << err;
  std::string bad = t.at("bad.txt");
  write_all(bad, "pass:7 UP\npass:8 UP DOWN\n");
  EXPECT_EQ(pc_pad_script_add_file(bad.c_str(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "--press-file " + bad + ": line 2 is not `MOMENT BUTTON[+BUTTON...][,HOLD]`");
  EXPECT_EQ(pc_pad_script_count(), 2u);  // the file's first press is gone too

  struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"pass:1 UP,0\n", ": line 1: the hold is not a count in 1..1000000 passes: UP,0"},
      {"pass:1\n", ": line 1 is not `MOMENT BUTTON[+BUTTON...][,HOLD]`"},
      {std::string(1023, 'x') + "\npass:1 UP\n", ": line 1 is longer than 1022 characters"},
  };
  for (auto& c : cases) {
    write_all(bad, c.text);
    EXPECT_EQ(pc_pad_script_add_file(bad.c_str(), err, sizeof err), -1);
    EXPECT_EQ(std::string(err), "--press-file " + bad + c.want);
  }
  // The longest line, and a last line without its newline.
  write_all(bad, "pass:1 UP" + std::string(1013, ' ') + "\npass:2 DOWN");
  EXPECT_EQ(pc_pad_script_add_file(bad.c_str(), err, sizeof err), 2) << err;
  EXPECT_EQ(pc_pad_script_add_file(t.at("none.txt").c_str(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "--press-file: cannot read " + t.at("none.txt"));
#ifndef _WIN32  // no FIFOs there
  qor_test::Fifo fifo(t.at("fifo.txt"));
  ASSERT_TRUE(fifo.ok());
  EXPECT_EQ(pc_pad_script_add_file(fifo.path().c_str(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "--press-file: cannot read " + fifo.path());
#endif
}

class Phase : public ::testing::Test {
 protected:
  TempRoot t;
  char err[600] = "";
  u8 buf1[34] = {}, buf2[34] = {};
  void SetUp() override {
    pc_pad_phase_reset();
    pc_pad_reset();
    pc_pad_set_mask(0);
  }
  void TearDown() override {
    pc_pad_phase_reset();
    pc_pad_reset();
  }
  int load(const std::string& text) {
    pc_pad_set_mask(0);
    write_all(t.at("trace.txt"), text);
    return pc_pad_phase_load(t.at("trace.txt").c_str(), err, sizeof err);
  }
};

TEST_F(Phase, Loads) {
  ASSERT_EQ(load("# header\nC x\nS 1 2 3\nT\n\n  P pass=5 raw=0xFFFF\n"), 0) << err;
  EXPECT_EQ(pc_pad_phase_count(), 1u);
  EXPECT_EQ(pc_pad_phase_active(), 1);
  u16 m = 1;
  EXPECT_EQ(pc_pad_phase_lookup(5, &m), 1);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(pc_pad_phase_lookup(4, &m), 0);
  ASSERT_EQ(load("P raw=0XbFfF other=1 pass=2\nP\tpass=9 raw=0x0\n"), 0) << err;
  EXPECT_EQ(pc_pad_phase_lookup(2, &m), 1);
  EXPECT_EQ(m, 0x4000);
  EXPECT_EQ(pc_pad_phase_lookup(9, &m), 1);
  EXPECT_EQ(m, 0xFFFF);
  std::string many;
  for (int p = 1; p <= 3000; p++) many += "P pass=" + std::to_string(p * 2) + " raw=0x" + (p % 2 ? "FFFF" : "BFFF") + "\n";
  ASSERT_EQ(load(many), 0) << err;
  EXPECT_EQ(pc_pad_phase_count(), 3000u);
  EXPECT_EQ(pc_pad_phase_lookup(4000, &m), 1);
  EXPECT_EQ(m, 0x4000);
  EXPECT_EQ(pc_pad_phase_lookup(3999, &m), 0);
}

TEST_F(Phase, Refusals) {
  std::string p = t.at("trace.txt");
  struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"P pass=5 raw=0xFFFF\nP pass=5 raw=0xFFFF\n", " line 2: pass 5 is not greater than previous 5"},
      {"P pass=5 raw=0x1FFFF\n", " line 1: invalid raw value `0x1FFFF` on P line"},
      {"P pass=5 raw=0x\n", " line 1: invalid raw value `0x` on P line"},
      {"P pass=5 raw=FFFF\n", " line 1: invalid raw value `FFFF` on P line"},
      {"P pass=5 raw=0xFG\n", " line 1: invalid raw value `0xFG` on P line"},
      {"P pass=0 raw=0xFFFF\n", " line 1: invalid pass value `0` on P line"},
      {"P pass=2147483648 raw=0xFFFF\n", " line 1: invalid pass value `2147483648` on P line"},
      {"P pass=99999999999999999999999 raw=0xFFFF\n", " line 1: invalid pass value `99999999999999999999999` on P line"},
      {"P pass=5 pass=6 raw=0xFFFF\n", " line 1: duplicate pass= on P line"},
      {"P pass=5 raw=0xFFFF raw=0x1\n", " line 1: duplicate raw= on P line"},
      {"P pass=5 =3 raw=0xFFFF\n", " line 1: malformed token `=3` on P line"},
      {"P pass=5 raw=\n", " line 1: malformed token `raw=` on P line"},
      {"P pass=5 flag\n", " line 1: malformed token `flag` on P line"},
      {"P pass=5\n", " line 1: P line missing pass= or raw=0x..."},
      {"Q\n", " line 1: unexpected trace record"},
      {"P\n", " line 1: unexpected trace record"},
      {"Sx 1\n", " line 1: unexpected trace record"},
      {"# only\nS 1\n", " no pad sample (P pass=... raw=0x...) rows"},
      {"P pass=1 raw=0x0 " + std::string(4090, 'x') + "\n", " line 1 is longer than 4094 characters"},
  };
  ASSERT_EQ(load("P pass=1 raw=0xFFFF\n"), 0);
  for (auto& c : cases) {
    EXPECT_EQ(load(c.text), -1) << c.text.substr(0, 40);
    EXPECT_EQ(std::string(err), "--pad-phase-trace " + p + ":" + c.want);
  }
  EXPECT_EQ(pc_pad_phase_count(), 1u);  // a failed load keeps the trace it had
  EXPECT_EQ(pc_pad_phase_load("", err, sizeof err), -1);
  EXPECT_STREQ(err, "--pad-phase-trace: empty path");
  EXPECT_EQ(pc_pad_phase_load(t.at("none").c_str(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "--pad-phase-trace: cannot read " + t.at("none"));
#ifndef _WIN32  // no FIFOs there
  qor_test::Fifo fifo(t.at("fifo.txt"));
  ASSERT_TRUE(fifo.ok());
  EXPECT_EQ(pc_pad_phase_load(fifo.path().c_str(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "--pad-phase-trace: cannot read " + fifo.path());
#endif
}

// Each step: the pass, the scripted mask, then the mask the pads hold, the
// counters and whether the buffers are refreshed before the read.
struct Step {
  u32 pass;
  u16 scripted;
  u16 pads;
  u32 kept, early;
  bool refreshed;
};

void run_steps(const std::vector<Step>& steps, u8* buf1) {
  for (const Step& s : steps) {
    pc_pad_phase_step(s.pass, s.scripted);
    std::memset(buf1, 0xAA, 4);
    pc_pad_phase_before_sample();
    EXPECT_EQ(pc_pad_mask(), s.pads) << "pass " << s.pass;
    EXPECT_EQ(pc_pad_phase_kept_old(), s.kept) << "pass " << s.pass;
    EXPECT_EQ(pc_pad_phase_early_new(), s.early) << "pass " << s.pass;
    bool refreshed = buf1[0] != 0xAA;
    EXPECT_EQ(refreshed, s.refreshed) << "pass " << s.pass;
    if (refreshed) {
      EXPECT_EQ(buf1[3], static_cast<u8>(~s.pads >> 8)) << "pass " << s.pass;
    }
  }
}

TEST_F(Phase, TimesChangesAgainstTheTrace) {
  pc_pad_init(buf1, 34, buf2, 34);
  pc_pad_start();
  // Held while the reference shows the old buttons, applied with a refresh
  // once it shows the new ones.
  ASSERT_EQ(load("P pass=10 raw=0xFFFF\nP pass=11 raw=0xBFFF\n"), 0);
  run_steps({{9, 0, 0, 0, 0, false}, {10, 0x4000, 0, 1, 0, false}, {11, 0x4000, 0x4000, 1, 1, true},
             {12, 0x4000, 0x4000, 1, 1, false}, {13, 0, 0, 1, 1, false}},
            buf1);
  // Already new in the reference: at once, with a refresh.
  ASSERT_EQ(load("P pass=10 raw=0xBFFF\n"), 0);
  run_steps({{10, 0x4000, 0x4000, 0, 1, true}}, buf1);
  // No sample at the change: applied, no refresh.
  ASSERT_EQ(load("P pass=50 raw=0xBFFF\n"), 0);
  run_steps({{10, 0x4000, 0x4000, 0, 0, false}}, buf1);
  // Neither old nor new in the reference: applied without a refresh.
  ASSERT_EQ(load("P pass=10 raw=0x7FFF\n"), 0);
  run_steps({{10, 0x4000, 0x4000, 0, 0, false}}, buf1);
  // Held, then the script moves on while the reference shows the held mask:
  // the held mask goes now and the new one waits.
  ASSERT_EQ(load("P pass=10 raw=0xFFFF\nP pass=11 raw=0xBFFF\nP pass=12 raw=0x3FFF\n"), 0);
  run_steps({{10, 0x4000, 0, 1, 0, false}, {11, 0xC000, 0x4000, 1, 1, true}, {12, 0xC000, 0xC000, 1, 2, true}},
            buf1);
  // Held, then the sample is missing: the script's mask goes.
  ASSERT_EQ(load("P pass=10 raw=0xFFFF\n"), 0);
  run_steps({{10, 0x4000, 0, 1, 0, false}, {11, 0x4000, 0x4000, 1, 0, false}}, buf1);
  // Held, then released again before the reference moved: nothing changes.
  ASSERT_EQ(load("P pass=10 raw=0xFFFF\nP pass=11 raw=0xFFFF\n"), 0);
  run_steps({{10, 0x4000, 0, 1, 0, false}, {11, 0, 0, 1, 0, false}}, buf1);
  pc_pad_phase_reset();
  pc_pad_set_mask(0);
  pc_pad_phase_step(5, 0x4000);  // unloaded: no effect
  EXPECT_EQ(pc_pad_mask(), 0);
}

}  // namespace
