// The demo disc that tools/demo_disc.sh writes: its cue sheet and its CHD
// both play as a newcomer plays them, from the title into the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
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

// The area is walled: turned a little right and walking ahead, the player
// slides along the walls into the corner at low x and z; turned back and
// walking on, into the corner at high x and z. Each wall stops the body at
// its face less the body's half-width of 20 (the collision box widens the
// wall's box by it): x and z 532 at the walls of the first cells, 3564 at
// those of the last. Walking back from the corner he stays drawn (his body
// faces the camera then). Every picture has the ground's flagstones (more
// than one ground colour below the horizon) and, seen from the corner, the
// wall's bricks (more than one colour, none the ground's) over him.
TEST_F(DemoDiscPlay, TheAreaIsWalledAndTextured) {
  const demo_disc::Disc d = demo_disc::build();
  StageDisc sd(d.stage, d.packs);
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--press", "pass:570", "RIGHT,20", "--press", "pass:600",
                           "UP,150", "--press", "pass:760", "LEFT,40", "--press", "pass:810", "UP,200", "--press",
                           "pass:1020", "DOWN,60", "--save-card", "walls.mcd", "--save-at", "pass:755", "0",
                           "--save-at", "pass:1015", "1", "--save-at", "pass:1090", "2", "--dump-at", "pass:753",
                           "build/corner.png", "--dump-at", "pass:1085", "build/back.png", "--checkpoints", "1000", "--frames",
                           "1100"});
  int status = 0;
  const std::string err = sd.disc.run("walls.json", &status, args);
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(err.find("ps1: "), std::string::npos) << err;
  const fs::path card = sd.disc.root / "build/pc/cards/walls.mcd";
  const auto coord = [](const SaveImage& s, u32 axis) {
    return static_cast<i16>(s.position[2 * axis] | s.position[2 * axis + 1] << 8);
  };
  const SaveImage low = saved(card, 0), high = saved(card, 1), back = saved(card, 2);
  EXPECT_EQ(coord(low, 0), 532);
  EXPECT_EQ(coord(low, 2), 532);
  EXPECT_EQ(coord(high, 0), 3564);
  EXPECT_EQ(coord(high, 2), 3564);
  for (u32 axis : {0u, 2u}) {
    EXPECT_GT(coord(back, axis), 532) << axis;
    EXPECT_LT(coord(back, axis), 3564) << axis;
  }
  for (const SaveImage* s : {&low, &high, &back}) EXPECT_EQ(coord(*s, 1), -1);  // on the ground

  for (const char* png : {"corner.png", "back.png"}) {
    const std::vector<u16> body = png_pixels(sd.disc.root / "build" / png, {{160, 160}});
    ASSERT_EQ(body.size(), 1u) << png;
    EXPECT_STREQ(name(shows(body[0])), name(Shows::kBody)) << png;
  }
  // Distinct colours of a picture's rows y0..y1 (every fourth pixel, the body's columns left out).
  const auto colours = [&](const char* png, u32 y0, u32 y1) {
    std::vector<std::pair<u32, u32>> at;
    for (u32 y = y0; y < y1; y += 2)
      for (u32 x = 0; x < 320; x += 4)
        if (x < 120 || x > 200) at.emplace_back(x, y);
    std::vector<u16> got = png_pixels(sd.disc.root / "build" / png, at);
    std::sort(got.begin(), got.end());
    got.erase(std::unique(got.begin(), got.end()), got.end());
    return got;
  };
  const std::vector<u16> ground = colours("back.png", 200, 240), bricks = colours("corner.png", 0, 100);
  u32 ground_colours = 0;
  for (u16 c : ground) ground_colours += shows(c) == Shows::kGround;
  EXPECT_GT(ground_colours, 1u) << "the ground is one colour";
  EXPECT_GT(bricks.size(), 1u);
  for (u16 c : bricks) {
    EXPECT_NE(name(shows(c)), name(Shows::kGround)) << c;
    EXPECT_NE(name(shows(c)), name(Shows::kSky)) << c;
  }
}

// The passage to the courtyard: Up walks the player from the way in's end
// onto the passage's pad, Cross there changes the area (the game's own change
// request, served by the play state) and he stands in the courtyard at the
// passage row's destination; its floor is brick (more than one colour below
// the horizon, none the ground's) and its walkers wait ahead. Up walks him
// over the money crystal lying on his way back (he takes it: its 5 in his
// money), and Cross on the pad takes him back to area 1's flagstones at the
// way in's end.
TEST_F(DemoDiscPlay, ThePassageLeadsToTheCourtyardAndBack) {
  const demo_disc::Disc d = demo_disc::build();
  StageDisc sd(d.stage, d.packs);
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--press", "pass:570", "UP,14", "--press", "pass:600",
                           "CROSS", "--press", "pass:710", "UP,62", "--press", "pass:800", "CROSS", "--save-card",
                           "passage.mcd", "--save-at", "pass:595", "0", "--save-at", "pass:700", "1", "--save-at",
                           "pass:790", "2", "--save-at", "pass:900", "3", "--dump-at", "pass:698", "build/court.png",
                           "--dump-at", "pass:898", "build/back.png", "--checkpoints", "1000", "--frames", "910"});
  int status = 0;
  const std::string err = sd.disc.run("passage.json", &status, args);
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(err.find("ps1: "), std::string::npos) << err;
  const fs::path card = sd.disc.root / "build/pc/cards/passage.mcd";
  const auto at = [](const SaveImage& s) {
    return std::pair<i16, i16>{static_cast<i16>(s.position[0] | s.position[1] << 8),
                               static_cast<i16>(s.position[4] | s.position[5] << 8)};
  };
  const auto on_pad = [](std::pair<i16, i16> p) {
    return std::abs(p.first - demo_disc::kPassageX) < 256 && std::abs(p.second - demo_disc::kPassageZ) < 256;
  };
  EXPECT_TRUE(on_pad(at(saved(card, 0))));
  EXPECT_EQ(at(saved(card, 1)), std::make_pair(demo_disc::kCourtyardX, demo_disc::kCourtyardZ));
  EXPECT_EQ(saved(card, 1).money, 0u);
  EXPECT_TRUE(on_pad(at(saved(card, 2))));
  EXPECT_EQ(saved(card, 2).money, stage_disc::kMoneyReward);
  EXPECT_EQ(at(saved(card, 3)), std::make_pair(demo_disc::kBackX, demo_disc::kBackZ));

  std::map<std::string, std::map<Shows, u32>> seen;
  for (const char* png : {"court", "back"}) {
    std::vector<std::pair<u32, u32>> points;
    for (u32 y = 0; y < 240; y += 2)
      for (u32 x = 0; x < 320; x += 4)
        if (x < 120 || x > 200) points.emplace_back(x, y);  // the body's columns left out
    std::vector<u16> got = png_pixels(sd.disc.root / "build" / (std::string(png) + ".png"), points);
    ASSERT_EQ(got.size(), points.size()) << png;
    std::map<u16, Shows> floor;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ++seen[png][shows(got[i])];
      if (points[i].second >= 200) floor[got[i]] = shows(got[i]);
    }
    u32 kinds = 0;
    for (const auto& [c, what] : floor) kinds += what == (png == std::string("court") ? Shows::kOther : Shows::kGround);
    EXPECT_GT(kinds, 1u) << png << ": its floor is one colour";
  }
  EXPECT_EQ(seen["court"][Shows::kGround], 0u);
  EXPECT_GT(seen["court"][Shows::kFoe], 0u);
  EXPECT_GT(seen["back"][Shows::kGround], 0u);
}

// The courtyard's container stands at the player's side where he comes in:
// four kicks (damage 8 each) leave it standing, the fifth takes the last of
// its 34 hit points and it bursts; the money crystal it drops flies into his
// reach and he takes it.
TEST_F(DemoDiscPlay, FiveKicksBurstTheCourtyardsContainer) {
  const demo_disc::Disc d = demo_disc::build();
  StageDisc sd(d.stage, d.packs);
  static_assert(4 * 8 < stage_disc::kContainerHitPoints && 5 * 8 >= stage_disc::kContainerHitPoints);
  for (u32 kicks : {4u, 5u}) {
    std::vector<std::string> args = kNewGame;
    args.insert(args.end(), {"--press", "pass:400", "CROSS", "--press", "pass:570", "UP,14", "--press", "pass:600", "CROSS"});
    for (u32 k = 0; k < kicks; ++k) args.insert(args.end(), {"--press", "pass:" + std::to_string(720 + 20 * k), "SQUARE"});
    const std::string name = "kicks" + std::to_string(kicks);
    args.insert(args.end(), {"--save-card", name + ".mcd", "--save-at", "pass:900", "0", "--checkpoints", "1000",
                             "--frames", "910"});
    int status = 0;
    const std::string err = sd.disc.run(name + ".json", &status, args);
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(err.find("ps1: "), std::string::npos) << err;
    const SaveImage s = saved(sd.disc.root / "build/pc/cards" / (name + ".mcd"), 0);
    EXPECT_EQ(s.money, kicks == 5 ? stage_disc::kMoneyReward : 0u) << kicks;
    EXPECT_EQ(static_cast<i16>(s.position[4] | s.position[5] << 8), demo_disc::kCourtyardZ) << kicks;
  }
}

// The crystal on the floor outlasts the time the container takes: five
// kicks burst it and its crystal is taken (5), then Up walks him over the
// floor's crystal on the way to the pad (10). A pickup that settles on the
// floor vanishes by the time he gets there.
TEST_F(DemoDiscPlay, TheFloorsCrystalPaysAfterTheContainers) {
  const demo_disc::Disc d = demo_disc::build();
  StageDisc sd(d.stage, d.packs);
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--press", "pass:570", "UP,14", "--press", "pass:600", "CROSS"});
  for (u32 k = 0; k < 5; ++k) args.insert(args.end(), {"--press", "pass:" + std::to_string(720 + 20 * k), "SQUARE"});
  args.insert(args.end(), {"--press", "pass:900", "UP,62", "--save-card", "both.mcd", "--save-at", "pass:890", "0",
                           "--save-at", "pass:990", "1", "--checkpoints", "1000", "--frames", "1000"});
  int status = 0;
  const std::string err = sd.disc.run("both.json", &status, args);
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(err.find("ps1: "), std::string::npos) << err;
  const fs::path card = sd.disc.root / "build/pc/cards/both.mcd";
  EXPECT_EQ(saved(card, 0).money, stage_disc::kMoneyReward);
  EXPECT_EQ(saved(card, 1).money, 2u * stage_disc::kMoneyReward);
  EXPECT_LT(static_cast<i16>(saved(card, 1).position[4] | saved(card, 1).position[5] << 8), demo_disc::kCrystalZ);
}

}  // namespace
