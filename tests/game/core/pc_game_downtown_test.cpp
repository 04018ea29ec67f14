// pc_game on the downtown disc: stage 5's overlay, a game continued into
// its area 0, where the trial record offers its run against the clock.
#include <gtest/gtest.h>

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

// The player continued away from the course (at (2000, 1000) facing -z):
// the opening message runs and the menu offers row 0; Cross takes its
// first answer, course 0: the player is placed at the course's start and
// the level message runs. Saves before and after the answer show it; two
// runs give the same RAM hashes and meet no trap.
TEST_F(PcGameDowntown, TheMenusFirstAnswerPlacesThePlayerAtTheCoursesStart) {
  stage_disc::Stage st = dd::build();
  add_card_screen(st, dd::kCardTexts);
  StageDisc sd(st);
  Continue c;
  ASSERT_NO_FATAL_FAILURE(continue_at(sd, &c, 2000, 1000, 0, "pass:560 CROSS\n"));
  for (const std::string run : {"a", "b"}) {
    int status = 0;
    const std::string err = sd.disc.run(run + ".json", &status,
                                        {"--press-file", c.presses.string(), "--save-card-from", c.card.string(),
                                         "--save-card", run + ".mcd", "--save-at", "pass:555", "0", "--save-at",
                                         "pass:606", "1"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(trap_of(err), "") << err;
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);

  const fs::path card = sd.disc.root / "build/pc/cards/a.mcd";
  const SaveImage menu = saved(card, 0), level = saved(card, 1);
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
}

}  // namespace
