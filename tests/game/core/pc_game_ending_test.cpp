// pc_game on the ending disc: a game continued into stage 0x1E plays the
// ending's scene and its credits to the request for the epilogue's stage.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/game/core/ending_disc.h"
#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;
using title_disc::colour;

class PcGameEnding : public GameTest {};

// A game saved in stage 0x1E's area 0, continued (in play from pass 494):
// the area's handler starts scene 0x4C, which hides and holds the player, asks
// for its stream and fades in once the drive reads it; after its first cue
// row the close fades out, reads the credits' pack (data pack 203: its sprite
// texels arrive in video memory), asks for the credits' stream and scrolls
// the 165-row list up the screen, a line a frame, each row's sprite in its
// column (column 1 spans x 32-287, so x 40 shows its rows alone, 54 lines
// apart, each 16 lines tall); when the list has passed its last row the disc audio fades out and
// the scene asks for stage 0x15, area 0. The epilogue's stage is not on this
// disc: the run stops with the stage set-up's fatal error for it (its row 21
// of the first set-up table is empty), alike in two runs, without a trap.
TEST_F(PcGameEnding, TheEndingPlaysItsSceneAndCreditsToTheEpiloguesRequest) {
  stage_disc::Stage st = ending_disc::build();
  add_card_screen(st, ending_disc::kCardTexts);
  StageDisc sd(st, {{ending_disc::kCreditsPack, "CREDITS.PAK", 1450, ending_disc::credits_pack()}});
  int status = 0;
  const std::string pos = std::to_string(stage_disc::kEnterX) + ",0," + std::to_string(stage_disc::kEnterZ) + ",0";
  const std::string first =
      sd.disc.run("first.json", &status,
                  {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage",
                   std::to_string(ending_disc::kStage), "--save-entry", "0", "--save-pos", pos});
  ASSERT_EQ(status, 0) << first;
  const fs::path presses = sd.disc.t / "presses.txt";
  const std::string script = continue_presses();
  qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
  const std::string stop = "ps1: stage first set-up table: entry 21 of the table at 0x8008980C is 0";
  std::string err[2];
  std::vector<unsigned char> hashes[2];
  const std::vector<const char*> moments = {"560", "1000", "1009"};
  for (int i = 0; i < 2; ++i) {
    const std::string run = i == 0 ? "a" : "b";
    // The save at a moment past the stop only names the card the continue reads.
    std::vector<std::string> args = {"--press-file", presses.string(), "--save-card-from",
                                     (sd.disc.root / "build/pc/cards/first.mcd").string(), "--save-card", run + ".mcd",
                                     "--save-at", "pass:9000", "0", "--trace-state", "--checkpoints", "1000",
                                     "--frames", "4500"};
    for (const char* p : moments)
      args.insert(args.end(), {"--dump-vram-at", std::string("pass:") + p, "build/" + run + p + ".png"});
    err[i] = sd.disc.run(run + ".json", &status, args);
    EXPECT_NE(status, 0) << err[i];
    EXPECT_EQ(trap_of(err[i]), "") << err[i];
    // In play in stage 0x1E, the stage change asked for, then the stop.
    const std::size_t play = err[i].find("main state 3 step 2 at pass="),
                      change = err[i].find("main state 3 step 3 at pass=", play), at = err[i].find(stop, change);
    ASSERT_NE(play, std::string::npos) << err[i];
    ASSERT_NE(change, std::string::npos) << err[i];
    EXPECT_NE(at, std::string::npos) << err[i];
    EXPECT_EQ(err[i].find("pc_game: frames 4500 reached"), std::string::npos) << err[i];
    hashes[i] = qor_test::read_file(sd.disc.root / "build" / (run + ".json"));
  }
  ASSERT_FALSE(hashes[0].empty());
  EXPECT_TRUE(hashes[0] == hashes[1]);
  // The change comes after the list's 165 rows of 18 frames each.
  const auto pass_of = [&](const std::string& line) {
    const std::size_t at = err[0].find(line);
    return at == std::string::npos ? 0 : std::stoi(err[0].substr(at + line.size()));
  };
  EXPECT_GT(pass_of("main state 3 step 3 at pass=") - pass_of("main state 3 step 2 at pass="),
            static_cast<int>(ending_disc::kListFrames));

  const u16 sprite = colour(496, ending_disc::kSpriteTexel) & 0x7FFF, texels = 0x1111 * ending_disc::kSpriteTexel & 0x7FFF;
  const struct {
    const char* moment;
    u32 x, y;
    u16 want;
  } spots[] = {
      // Before the close: no credits.
      {"560", 40, 45, 0},
      {"560", 40, 99, 0},
      // The credits: column 1's rows over lines 38-53 and 92-107 (the other
      // buffer a frame apart, a line off), 9 frames later 8 lines higher.
      {"1000", 40, 45, sprite},
      {"1000", 40, 99, sprite},
      {"1000", 40, 30, 0},
      {"1009", 40, 37, sprite},
      {"1009", 40, 91, sprite},
      {"1009", 40, 50, 0},
  };
  for (const char* m : moments) {
    std::vector<std::pair<u32, u32>> at;
    std::vector<u16> want;
    for (const auto& s : spots)
      if (std::string(s.moment) == m)
        for (u32 top : {0u, 256u}) {
          at.emplace_back(s.x, top + s.y);
          want.push_back(s.want);
        }
    // The credits' sprite texels in video memory (where the logo page is clear): not yet, then from the pack.
    at.emplace_back(330, 260);
    want.push_back(std::string(m) == "560" ? 0 : texels);
    EXPECT_EQ(png_pixels(sd.disc.root / "build" / (std::string("a") + m + ".png"), at), want) << m;
  }
}

}  // namespace
