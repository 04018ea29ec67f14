// pc_game on the title and ending disc: left idle, the title hands slot 0 to
// stage 1's self-playing run and gets it back when the run's scene ends.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/game/core/stage_run.h"
#include "tests/game/core/title_end_disc.h"

namespace {

using namespace stage_run;
using title_disc::colour;

class PcGameTitleEnd : public GameTest {};

// The pass of the trace line "stage visit" that first names `stage` after `from`, or npos.
std::size_t visit_of(const std::string& err, int stage, std::size_t from = 0) {
  const std::string mark = "pc_game: stage visit pass=";
  for (std::size_t at = err.find(mark, from); at != std::string::npos; at = err.find(mark, at + 1)) {
    const std::size_t s = err.find(" stage=", at);
    if (s != std::string::npos && std::stoi(err.substr(s + 7)) == stage) return at;
  }
  return std::string::npos;
}

// Left idle, the title screen counts down, and the title hands slot 0 to the
// game task with stage 1 in title mode. Its area handler starts scene 0x47,
// which asks for its stream and waits for the drive to read it: the title
// picture in the area's spawn list rises up the screen between its bands,
// a row every third frame (its striped rows, in palette 496's entry 9 on
// even texels, and its plain rows of entry 3, added onto the dark view), so
// that a line shows other rows of it at two moments. At the end of the
// scene's rows it hands slot 0 back with the title state after the one that
// started the run: the menu, its first tab in the current tab's palette,
// over the title's background. The same run twice gives the same RAM hashes
// and pictures; neither meets a trap.
TEST_F(PcGameTitleEnd, LeftIdleTheTitleRunsStageOnesSceneAndGetsItsSlotBack) {
  stage_disc::Stage st = title_end_disc::build_title();
  StageDisc sd(st);
  std::string err[2];
  std::vector<unsigned char> hashes[2], pictures[2];
  const std::vector<const char*> moments = {"900", "1500", "1800", "2300"};
  for (int i = 0; i < 2; ++i) {
    const std::string run = i == 0 ? "a" : "b";
    std::vector<std::string> args = {"--trace-state", "--checkpoints", "1000", "--frames", "2400"};
    for (const char* p : moments)
      args.insert(args.end(), {"--dump-vram-at", std::string("pass:") + p, "build/" + run + p + ".png"});
    int status = 0;
    err[i] = sd.disc.run(run + ".json", &status, args);
    EXPECT_EQ(status, 0) << err[i];
    EXPECT_EQ(trap_of(err[i]), "") << err[i];
    EXPECT_NE(err[i].find("pc_game: frames 2400 reached"), std::string::npos) << err[i];
    hashes[i] = qor_test::read_file(sd.disc.root / "build" / (run + ".json"));
    pictures[i] = qor_test::read_file(sd.disc.root / "build" / (run + "1800.png"));
  }
  ASSERT_FALSE(hashes[0].empty());
  EXPECT_TRUE(hashes[0] == hashes[1]);
  ASSERT_FALSE(pictures[0].empty());
  EXPECT_TRUE(pictures[0] == pictures[1]);
  // The title's stage 0, stage 1 from the hand-over, the title's stage 0 again after the scene.
  const std::size_t run = visit_of(err[0], 1), back = visit_of(err[0], 0, run);
  ASSERT_NE(run, std::string::npos) << err[0];
  EXPECT_NE(back, std::string::npos) << err[0];

  const struct {
    const char* moment;
    u32 x, y;
    u16 want;
  } spots[] = {
      // The title screen before the hand-over: its lower quads.
      {"900", 60, 180, colour(497, 3)},
      // The run: the striped rows at the fade-out band's top, an odd texel
      // clear; a band line lower down darker; nothing of the picture higher up.
      {"1500", 60, 190, colour(496, 9)},
      {"1500", 61, 190, 0},
      {"1500", 60, 120, 0},
      {"1500", 60, 160, 0},
      // Later the striped rows higher up, the plain rows below them.
      {"1800", 60, 120, colour(496, 9)},
      {"1800", 60, 160, colour(496, 3)},
      {"1800", 61, 190, colour(496, 3)},
      // Back at the title: the menu's first tab, the background.
      {"2300", 110, 155, colour(497, 32 + 3)},
      {"2300", 10, 50, colour(498, 1)},
  };
  for (const char* m : moments) {
    std::vector<std::pair<u32, u32>> at;
    std::vector<u16> want;
    for (const auto& s : spots)
      if (std::string(s.moment) == m)
        for (u32 top : {0u, 256u}) {
          at.emplace_back(s.x, top + s.y);
          want.push_back(s.want & 0x7FFF);
        }
    EXPECT_EQ(png_pixels(sd.disc.root / "build" / (std::string("a") + m + ".png"), at), want) << m;
  }
}

}  // namespace
