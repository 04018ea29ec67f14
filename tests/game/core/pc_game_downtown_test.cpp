// pc_game on the downtown disc: stage 5's overlay, a game continued into
// its area 0, where the trial record offers its run against the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/core/downtown_disc.h"
#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;
namespace dd = downtown_disc;

class PcGameDowntown : public GameTest {};

bool flag_of(const SaveImage& s, u32 n) { return (s.story_flags[n / 8] & (0x80 >> (n % 8))) != 0; }
bool ran(const SaveImage& s, u32 message) { return flag_of(s, dd::kMark + message); }
i16 saved_i16(const u8* at) { return static_cast<i16>(at[0] | at[1] << 8); }

// Course 0's best rows before any run: 3000, 4000 and 5000 frames, held by
// names of glyphs 50, 51 and 52, level 0.
void course_rows(SaveImage& s) {
  for (u32 k = 0; k < 3; ++k) {
    BestRecordRow& r = s.best[k];
    r.value = 3000 + 1000 * k;
    for (u32 i = 0; i < 4; ++i) {
      r.holder[2 * i] = c_u8(50 + k);
      r.holder[2 * i + 1] = 0;
    }
    r.extra = 0;
  }
}

// A card whose save 0 is a game saved in area 0 at (x, z) facing `yaw` with
// course 0's best rows; the presses that continue it (in play from pass 494), then `more`.
struct Continue {
  fs::path card, presses;
};
void continue_at(StageDisc& sd, Continue* out, i16 x, i16 z, i16 yaw, const std::string& more) {
  int status = 0;
  const std::string pos = std::to_string(x) + ",0," + std::to_string(z) + "," + std::to_string(yaw);
  const std::string first =
      sd.disc.run("first.json", &status,
                  {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage", std::to_string(dd::kStage),
                   "--save-entry", "0", "--save-pos", pos});
  ASSERT_EQ(status, 0) << first;
  out->card = sd.disc.t / "continue.mcd";
  ASSERT_NO_FATAL_FAILURE(write_edited_save(sd.disc.root / "build/pc/cards/first.mcd", out->card, course_rows));
  const std::string script = continue_presses() + more;
  out->presses = sd.disc.t / "presses.txt";
  qor_test::write_file(out->presses, std::vector<unsigned char>(script.begin(), script.end()));
}

// The dumps of a run: for each moment its pass, the vertical blank it was
// taken at and the top row of the display buffer then shown.
struct Dump {
  u32 pass, vblank, top;
};
std::vector<Dump> dumps_of(const std::string& err) {
  std::vector<Dump> d;
  for (std::size_t at = err.find("pc_game: dumped moment pass:"); at != std::string::npos;
       at = err.find("pc_game: dumped moment pass:", at + 1)) {
    const std::size_t end = err.find('\n', at);
    const auto field = [&](const std::string& key) {
      const std::size_t f = err.find(key, at);
      return f < end ? static_cast<u32>(std::stoul(err.substr(f + key.size()))) : 0u;
    };
    d.push_back({field("moment pass:"), field(" vblank="), field(" sy=")});
  }
  return d;
}

// The colours at `at` (points of the shown buffer, rows from 0) of each
// dump: one python run reads them all (a run a picture costs too much).
std::vector<std::vector<u16>> shown_pixels(const fs::path& dir, const std::string& run, const std::vector<Dump>& dumps,
                                           const std::vector<std::pair<u32, u32>>& at) {
  const std::string reader = std::string("import sys\ngroups = ' '.join(sys.argv[1:]).split(' -- ')\n") +
                             "code = r\"\"\"" + kPngPixels + "\"\"\"\n" +
                             "for g in groups:\n    sys.argv = [None] + g.split()\n    exec(code, {})\n";
  const fs::path script = dir / "shown.py";
  qor_test::write_file(script, std::vector<unsigned char>(reader.begin(), reader.end()));
  std::string cmd = "python3 " + quote(script.string());
  for (std::size_t i = 0; i < dumps.size(); ++i) {
    if (i) cmd += " --";
    cmd += " " + quote((dir / (run + "-" + std::to_string(dumps[i].pass) + ".png")).string());
    for (auto [x, y] : at) cmd += " " + std::to_string(x) + "," + std::to_string(y + dumps[i].top);
  }
  int status = 0;
  const std::string out = shell(cmd + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::vector<u16>> v;
  for (std::size_t line = 0; line < out.size();) {
    std::size_t end = out.find('\n', line);
    if (end == std::string::npos) end = out.size();
    std::vector<u16> row;
    for (std::size_t p = line; p < end;) {
      std::size_t q = out.find(' ', p);
      if (q == std::string::npos || q > end) q = end;
      if (q > p) row.push_back(static_cast<u16>(std::stoul(out.substr(p, q - p))));
      p = q + 1;
    }
    v.push_back(row);
    line = end + 1;
  }
  EXPECT_EQ(v.size(), dumps.size()) << out;
  return v;
}

// The first glyph of the time display (window 2's text area at (200, 20)),
// and a row through its glyphs.
const std::pair<u32, u32> kTimeGlyph{206, 26};
// A point of the ground left of the player.
const std::pair<u32, u32> kGroundAt{40, 200};
std::vector<std::pair<u32, u32>> time_row() {
  std::vector<std::pair<u32, u32>> row;
  for (u32 x = 200; x < 290; x += 2) row.emplace_back(x, 26);
  return row;
}


// The first run's presses after the continue: Cross on the menu's first
// answer, Up held from the level message on, then the name: Up on its first
// character, Cross for each.
const char* const kFirstRun =
    "pass:560 CROSS\npass:600 UP,40\n"
    "pass:650 UP\npass:660 CROSS\npass:670 CROSS\npass:680 CROSS\n";

// The player continued away from the course (at (2000, 1000) facing -z);
// the opening message runs and the menu offers row 0; Cross takes its
// first answer, course 0: the screen fades, the player is placed at the
// course's start facing +z and the level message runs; once it closes the
// run starts, the time display counts in window 2 and the XA track plays,
// and Up held runs him through both gates. The finish ranks the time as the
// course's new best, the reward message pays the level-0 reward, the record
// message takes the name from the pad (Up on the first character, then
// Cross for each) and the course's closing message runs; the menu comes
// back with row 1. A save after it holds row 0 of course 0 with the run's
// time, which equals the frames the time display stood in window 2 (one a
// frame the run state ran), the name and level 1; the old best moved to row
// 1. Two runs give the same RAM hashes.
TEST_F(PcGameDowntown, TheFirstRunThroughBothGatesRanksANewBestPaysItsRewardAndTakesTheName) {
  stage_disc::Stage st = dd::build();
  add_card_screen(st, dd::kCardTexts);
  StageDisc sd(st);
  Continue c;
  ASSERT_NO_FATAL_FAILURE(continue_at(sd, &c, 2000, 1000, 0, kFirstRun));
  constexpr u32 kFirstDump = 596, kLastDump = 646;
  std::string err[2];
  for (int i = 0; i < 2; ++i) {
    const std::string run = i == 0 ? "a" : "b";
    std::vector<std::string> args = {"--press-file", c.presses.string(), "--save-card-from", c.card.string(),
                                     "--save-card", run + ".mcd", "--save-at", "pass:555", "0", "--save-at",
                                     "pass:606", "1", "--save-at", "pass:700", "2", "--audio-wav",
                                     "build/" + run + ".wav"};
    for (u32 p = kFirstDump; p <= kLastDump; ++p)
      args.insert(args.end(), {"--dump-vram-at", "pass:" + std::to_string(p),
                               "build/" + run + "-" + std::to_string(p) + ".png"});
    int status = 0;
    err[i] = sd.disc.run(run + ".json", &status, args);
    ASSERT_EQ(status, 0) << err[i];
    EXPECT_EQ(trap_of(err[i]), "") << err[i];
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);

  const fs::path card = sd.disc.root / "build/pc/cards/a.mcd";
  const SaveImage menu = saved(card, 0), level = saved(card, 1), after = saved(card, 2);
  // Before the answer: the opening message and the menu have run, nothing more.
  EXPECT_TRUE(ran(menu, dd::kOpening));
  EXPECT_TRUE(ran(menu, dd::kMenuMessage[0]));
  EXPECT_FALSE(ran(menu, dd::kLevel0));
  EXPECT_EQ(saved_i16(menu.position), 2000);
  EXPECT_EQ(saved_i16(menu.position + 4), 1000);
  // After it: placed at the course's start for the level message.
  EXPECT_TRUE(ran(level, dd::kLevel0));
  EXPECT_EQ(saved_i16(level.position), dd::kStartX);
  EXPECT_EQ(saved_i16(level.position + 4), dd::kStartZ);
  EXPECT_EQ(level.money, 0u);
  // After the run: a new best, paid, named; the menu back with row 1.
  for (u32 m : {dd::kNewBest, dd::kRecord, dd::kClosing, dd::kMenuMessage[1]}) EXPECT_TRUE(ran(after, m)) << m;
  for (u32 m : {dd::kWrongGate, dd::kTimeOver, dd::kFinished, dd::kLeave}) EXPECT_FALSE(ran(after, m)) << m;
  EXPECT_EQ(after.money, dd::kReward[0]);
  const BestRecordRow& best = after.best[0];
  EXPECT_EQ(best.extra, 1u) << "level 1";
  const u8 name[dd::kNameLength] = {dd::kAlphabetFirst + 1, dd::kAlphabetFirst, dd::kAlphabetFirst};
  for (u32 k = 0; k < dd::kNameLength; ++k) {
    EXPECT_EQ(best.holder[2 * k], name[k]) << k;
    EXPECT_EQ(best.holder[2 * k + 1], 0) << k;
  }
  EXPECT_EQ(after.best[1].value, 3000u);
  EXPECT_EQ(after.best[1].holder[0], 50);
  EXPECT_EQ(after.best[2].value, 4000u);
  EXPECT_EQ(after.best[2].holder[0], 51);

  // The run's frames: the dumps whose shown buffer holds the time display.
  const std::vector<Dump> dumps = dumps_of(err[0]);
  ASSERT_EQ(dumps.size(), kLastDump - kFirstDump + 1) << err[0];
  const std::vector<std::vector<u16>> seen = shown_pixels(sd.disc.root / "build", "a", dumps, {kTimeGlyph, kGroundAt});
  ASSERT_EQ(seen.size(), dumps.size());
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < dumps.size(); ++i) {
    ASSERT_EQ(seen[i].size(), 2u) << i;
    if (shows(seen[i][0]) != Shows::kSky) shown.push_back(i);
  }
  ASSERT_GE(shown.size(), 4u);
  ASSERT_GT(shown.front(), 0u) << "the display came up inside the dumps";
  ASSERT_LT(shown.back() + 1, dumps.size()) << "and went inside them";
  EXPECT_EQ(shown.back() - shown.front() + 1, shown.size()) << "one stretch";
  EXPECT_EQ(best.value, shown.size()) << "the run's time in frames";
  // The first dump lies in the fade: the ground there is darker than in the run.
  const auto sum = [](u16 c) { return (c & 31u) + (c >> 5 & 31u) + (c >> 10 & 31u); };
  EXPECT_EQ(shows(seen[shown.front()][1]), Shows::kGround);
  EXPECT_LT(sum(seen[0][1]) + 8, sum(seen[shown.front()][1]));
  // The time counts: two moments of the display differ.
  const std::vector<Dump> two = {dumps[shown.front() + 1], dumps[shown.back() - 1]};
  const auto rows = shown_pixels(sd.disc.root / "build", "a", two, time_row());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0], rows[1]);
  // The XA track: silence through the menu and the level message, sound once the run runs.
  const fs::path wav = sd.disc.root / "build/a.wav";
  const std::size_t start = kFramesPerVblank * dumps[shown.front() - 1].vblank,
                    finish = kFramesPerVblank * dumps[shown.back() + 1].vblank;
  EXPECT_FALSE(wav_sounds_between(wav, 0, start));
  EXPECT_TRUE(wav_sounds_between(wav, start, finish));
}

// The game saved after the first run (the menu back with row 1), its
// texts' marks cleared, continued: the opening runs again and the menu
// offers row 0; its first answer starts course 0 at level 1 (its level-1
// message), and Up pressed late makes the run slower. The time ranks second:
// row 1 takes it, the old row 1 moves to row 2 and row 0 stays as the first
// run left it; the plain finish pays the level-1 reward and raises the level
// to 2, the record message takes the name for row 1 (Cross for each
// character), the closing message runs and the menu comes back with row 1.
// Its second answer, the leave choice, opens the leave message, and once it
// closes the stage change request to stage 8 is filled: the play state
// takes its mode from 1 to 2 and waits in its last step until the trial
// bumps it to 3, clears story flag 2016 and lets the player go; then the
// stage entry asks for stage 8, which this disc does not hold, and the run
// stops there. Two runs to the stop agree in their RAM hashes; saves at
// moments of a third show the rows, the money and the texts.
TEST_F(PcGameDowntown, ASlowerSecondRunRanksSecondAndTheLeaveChoiceHeadsForStage8) {
  stage_disc::Stage st = dd::build();
  add_card_screen(st, dd::kCardTexts);
  StageDisc sd(st);
  Continue c;
  ASSERT_NO_FATAL_FAILURE(continue_at(sd, &c, 2000, 1000, 0, kFirstRun));
  int status = 0;
  const std::string first = sd.disc.run("first-run.json", &status,
                                        {"--press-file", c.presses.string(), "--save-card-from", c.card.string(),
                                         "--save-card", "first-run.mcd", "--save-at", "pass:700", "0"});
  ASSERT_EQ(status, 0) << first;
  const fs::path card = sd.disc.t / "second.mcd";
  ASSERT_NO_FATAL_FAILURE(write_edited_save(sd.disc.root / "build/pc/cards/first-run.mcd", card, [](SaveImage& s) {
    for (u32 n = dd::kMark; n < dd::kMark + 102; ++n) s.story_flags[n / 8] &= c_u8(~(0x80u >> (n % 8)));
  }));
  const std::string script = continue_presses() +
                             "pass:560 CROSS\npass:640 UP,30\n"
                             "pass:690 CROSS\npass:700 CROSS\npass:710 CROSS\n"
                             "pass:740 DOWN\npass:750 CROSS\n";
  const fs::path presses = sd.disc.t / "second.txt";
  qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));

  const std::string stop = "ps1: stage first set-up table: entry 8 of the table at " + hex(kStageSetupTable) + " is 0";
  std::string err;
  for (const std::string run : {"c0", "c1"}) {
    // The card in slot 1 as it stands, a copy for each run.
    const fs::path slot = sd.disc.t / (run + ".mcd");
    fs::copy_file(card, slot, fs::copy_options::overwrite_existing);
    err = sd.disc.run(run + ".json", &status,
                      {"--press-file", presses.string(), "--card1", slot.string(), "--trace-state"});
    EXPECT_NE(status, 0);
    EXPECT_EQ(trap_of(err), "") << err;
    // After the leave choice: the play state's last step, the stage entry, the stop.
    const std::size_t leave = err.find("CROSS down at pass=750 "), waits = err.find("pc_game: main state 3 step 6 at ", leave),
                      entry = err.find("pc_game: main state 1 step 1 at ", leave), at = err.find(stop);
    ASSERT_NE(leave, std::string::npos) << err;
    ASSERT_NE(waits, std::string::npos) << err;
    ASSERT_NE(entry, std::string::npos) << err;
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_LT(waits, entry);
    EXPECT_LT(entry, at);
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/c0.json"), b = qor_test::read_file(sd.disc.root / "build/c1.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);

  // Saves after the finish, after the name, and in the frame after the play state's last step began.
  const std::size_t waits = err.find("pc_game: main state 3 step 6 at pass=");
  const u32 last = static_cast<u32>(std::stoul(err.substr(waits + 37))) + 1;
  const std::string saves = sd.disc.run("s.json", &status,
                                        {"--press-file", presses.string(), "--save-card-from", card.string(),
                                         "--save-card", "s.mcd", "--save-at", "pass:680", "0", "--save-at", "pass:745",
                                         "1", "--save-at", "pass:" + std::to_string(last), "2"});
  ASSERT_EQ(status, 0) << saves;
  const fs::path at = sd.disc.root / "build/pc/cards/s.mcd";
  const SaveImage before = saved(sd.disc.root / "build/pc/cards/first-run.mcd", 0), finished = saved(at, 0),
                  named = saved(at, 1), left = saved(at, 2);
  // The finish: second place, row 0 alone, the level-1 reward paid, level 2.
  EXPECT_TRUE(ran(finished, dd::kLevel1));
  EXPECT_FALSE(ran(finished, dd::kLevel0));
  EXPECT_TRUE(ran(finished, dd::kFinished));
  EXPECT_FALSE(ran(finished, dd::kNewBest));
  EXPECT_EQ(std::memcmp(&finished.best[0], &before.best[0], 12), 0) << "row 0's time and name";
  EXPECT_EQ(finished.best[0].extra, 2u) << "level 2";
  EXPECT_GT(finished.best[1].value, before.best[0].value);
  EXPECT_LT(finished.best[1].value, before.best[1].value);
  EXPECT_EQ(std::memcmp(&finished.best[2], &before.best[1], 12), 0) << "the old row 1 moved down";
  EXPECT_EQ(finished.money, before.money + dd::kReward[1]);
  // The name for row 1; the closing message and the menu with row 1 again.
  for (u32 k = 0; k < dd::kNameLength; ++k) EXPECT_EQ(named.best[1].holder[2 * k], dd::kAlphabetFirst) << k;
  EXPECT_EQ(std::memcmp(&named.best[0], &before.best[0], 12), 0);
  for (u32 m : {dd::kRecord, dd::kClosing, dd::kMenuMessage[1]}) EXPECT_TRUE(ran(named, m)) << m;
  EXPECT_FALSE(ran(named, dd::kLeave));
  EXPECT_TRUE(flag_of(named, 2016));
  // The leave: its message, and the trial's last step took flag 2016 back.
  EXPECT_TRUE(ran(left, dd::kLeave));
  EXPECT_FALSE(flag_of(left, 2016));
  EXPECT_EQ(left.slot_stage, dd::kStage);
}

}  // namespace
