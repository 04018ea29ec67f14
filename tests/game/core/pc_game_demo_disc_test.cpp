// The demo disc that tools/demo_disc.sh writes: its cue sheet and its CHD
// both play as a newcomer plays them, from the title into the stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/core/demo_disc.h"
#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;

// New Game, Cross for the way in, Up walks: the run reaches its frame limit
// without a trap on either image, with the same RAM hashes. After New Game
// the screen stays black (a new game asks for no fade-in: the first stage's
// opening scene would bring the picture in) until Cross takes the way in,
// whose area change fades in: the player on the ground, the HUD drawn, and
// no pixel of the ground left undrawn where neighbouring cells meet.
TEST(DemoDisc, ItsCueSheetAndItsChdPlay) {
  qor_test::TempDir t;
  const fs::path dir = t / "my discs", root = t / "root";
  int status = 0;
  const std::string wrote = shell(quote(QOR_BINARY_DIR "/tools/demo_disc") + " " + quote(dir.string()), &status);
  ASSERT_EQ(status, 0) << wrote;
  EXPECT_NE(wrote.find("tools/play.sh " + (dir / demo_disc::kName).string() + ".cue"), std::string::npos) << wrote;
  fs::create_directories(root / "build");
  fs::create_directories(t / "home");
  std::vector<unsigned char> hashes[2];
  for (int i = 0; i < 2; ++i) {
    const std::string image = (dir / demo_disc::kName).string() + (i == 0 ? ".cue" : ".chd");
    std::string cmd = "cd " + quote(t.path.string()) + " && HOME=" + quote((t / "home").string()) + " " +
                      quote(QOR_BINARY_DIR "/pc_game") + " --data-root " + quote(root.string()) +
                      (i == 0 ? " --cue " : " --chd ") + quote(image) + " --ramhash build/h" + std::to_string(i) + ".json";
    std::vector<std::string> args = kNewGame;
    args.insert(args.end(), {"--dump-at", "pass:380", "build/before.png", "--press", "pass:400", "CROSS",
                             "--dump-vram-at", "pass:560", "build/stand.png", "--dump-at", "pass:560",
                             "build/shown.png", "--press", "pass:570", "UP,12", "--checkpoints", "1000", "--frames", "660"});
    for (const std::string& a : args) cmd += " " + quote(a);
    const std::string err = shell(cmd, &status);
    ASSERT_EQ(status, 0) << image << "\n" << err;
    EXPECT_NE(err.find("pc_game: frames 660 reached"), std::string::npos) << err;
    EXPECT_EQ(err.find("pc_missing_func"), std::string::npos) << err;
    hashes[i] = qor_test::read_file(root / "build" / ("h" + std::to_string(i) + ".json"));
  }
  ASSERT_FALSE(hashes[0].empty());
  EXPECT_TRUE(hashes[0] == hashes[1]);
  expect_spots(root / "build", {{"stand", 160, 160, Shows::kBody}, {"stand", 40, 215, Shows::kGround},
                                {"stand", 287, 200, Shows::kHud}});
  std::vector<std::pair<u32, u32>> before, ground;
  for (u32 y = 0; y < 240; y += 40)
    for (u32 x = 0; x < 320; x += 40) before.emplace_back(x, y);
  // Rows below the far cells' edge, where the view crosses cell edges at a slant.
  for (u32 y : {150u, 165u, 185u, 200u, 215u, 238u})
    for (u32 x = 0; x < 320; ++x) ground.emplace_back(x, y);
  for (const u16 c : png_pixels(root / "build/before.png", before)) EXPECT_EQ(name(shows(c)), name(Shows::kSky)) << c;
  const std::vector<u16> got = png_pixels(root / "build/shown.png", ground);
  ASSERT_EQ(got.size(), ground.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NE(name(shows(got[i])), name(Shows::kSky)) << "undrawn at " << ground[i].first << "," << ground[i].second;
}

class DemoDiscPlay : public GameTest {};

// What a player reaches besides the stage, on the disc as the writer lays
// it: left idle, the title hands slot 0 to stage 1's self-playing run and
// gets it back at the end of the run's scene; in play, Start opens the start
// menu (game state 4) and Start on its main list leaves it, back to play
// (state 3 from sub-state 1); a continue from a card without a save shows
// the card screen's notice, which Cross acknowledges, and the card choice's
// last answer (back) returns to the title menu, where New Game starts play.
// No run stops.
TEST_F(DemoDiscPlay, TheTitleRunTheStartMenuAndAContinueWithoutASave) {
  const demo_disc::Disc d = demo_disc::build();
  StageDisc sd(d.stage, d.packs);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> marks;  // trace lines in this order
  } cases[] = {
      {"idle", {"--no-card1", "--frames", "2400"}, {"stage=1 win=", "stage=0 win="}},
      {"menu",
       {"--no-card1", "--press", "pass:200", "START", "--press", "pass:300", "CROSS", "--press", "pass:400", "CROSS",
        "--press", "pass:600", "START", "--press", "pass:700", "START", "--frames", "800"},
       {"pad mask 0x0008 (press) at pass=600", "main state 4 step 0", "pad mask 0x0008 (press) at pass=700",
        "main state 4 step 3", "main state 3 step 1"}},
      // Continue; card 1; the notice; Down twice to back; Up to New Game.
      {"continue",
       {"--card1-scratch", "--press", "pass:200", "START", "--press", "pass:260", "DOWN", "--press", "pass:290", "CROSS",
        "--press", "pass:400", "CROSS", "--press", "pass:500", "CROSS", "--press", "pass:600", "DOWN", "--press",
        "pass:640", "DOWN", "--press", "pass:700", "CROSS", "--press", "pass:850", "UP", "--press", "pass:900", "CROSS",
        "--frames", "1000"},
       {"pad mask 0x4000 (press) at pass=900", "main state 3 step 0"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--trace-state", "--checkpoints", "1000"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    int status = 0;
    const std::string err = sd.disc.run(std::string(c.name) + ".json", &status, args);
    EXPECT_EQ(status, 0) << c.name << "\n" << err;
    EXPECT_EQ(err.find("ps1: "), std::string::npos) << c.name << "\n" << err;
    EXPECT_NE(err.find("pc_game: frames " + args.back() + " reached"), std::string::npos) << c.name << "\n" << err;
    std::size_t at = 0;
    for (const std::string& m : c.marks) {
      at = err.find(m, at);
      ASSERT_NE(at, std::string::npos) << c.name << ": no " << m << " in order\n" << err;
    }
  }
}

}  // namespace
