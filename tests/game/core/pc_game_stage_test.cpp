// pc_game on a written disc with a stage: a new game from the title menu
// heads for stage 0, whose overlay, area and map data the disc holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/core/boot_disc.h"
#include "tests/game/core/stage_disc.h"
#include "tests/game/core/title_disc.h"

namespace {

using namespace boot_disc;

class PcGameStage : public GameTest {};

// The title disc with stage 0: the overlay image in the title pack, as the
// opening scene leaves it in the window before the title shows.
struct StageDisc {
  explicit StageDisc(const stage_disc::Stage& st)
      : disc(boot(st), {{kTitlePack, "TITLE.PAK", 320, title_disc::pack(true, false, PC_R4_STAGE_WINDOW, st.overlay)},
                        {stage_disc::kMapPack, "MAP00.PAK", 1000, st.map},
                        {stage_disc::kAreaPack, "AREA00.PAK", 1100, st.area},
                        {stage_disc::kHeadPack, "HEAD.PAK", 1200, st.head},
                        {stage_disc::kBodyPack, "BODY.PAK", 1300, st.body}}) {}
  static std::vector<std::string> boot(const stage_disc::Stage& st) {
    std::vector<std::string> args = title_tables();
    args.insert(args.end(), st.boot.begin(), st.boot.end());
    return args;
  }
  BootDisc disc;
};

// Start, then Cross on the menu's first entry: a new game.
const std::vector<std::string> kNewGame = {"--press", "pass:200", "START", "--press", "pass:300", "CROSS"};

// The new game on the stage disc runs with the stage's overlay in the window
// into play, where the player's first step finds no mode table: the disc
// holds none of the player's tables yet. The same way twice.
TEST_F(PcGameStage, ANewGameOnTheStageDiscRunsWithItsOverlayInTheWindowIntoPlay) {
  StageDisc sd(stage_disc::build());
  std::string err[2];
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    err[i] = sd.disc.run(i == 0 ? "a.json" : "b.json", &status, kNewGame);
    EXPECT_NE(status, 0);
    EXPECT_NE(err[i].find("ps1: player mode table: entry 0 of the table at 0x80089F94 is 0"), std::string::npos)
        << err[i];
    EXPECT_EQ(err[i].find("pc_missing_func"), std::string::npos) << err[i];
    const std::size_t press = err[i].find("CROSS down at pass=300 ");
    ASSERT_NE(press, std::string::npos) << err[i];
    EXPECT_NE(err[i].substr(press, err[i].find('\n', press) - press).find(" stage=0 window=0x00000013"),
              std::string::npos)
        << err[i];
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

}  // namespace
