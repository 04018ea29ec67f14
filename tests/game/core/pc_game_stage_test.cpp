// pc_game on a written disc with a stage: a new game from the title menu
// heads for stage 0, whose overlay, area and map data the disc holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;

class PcGameStage : public GameTest {};

// The new game on the stage disc, the stage's overlay in the window: the way
// in with Cross, the area's fade-in, the player standing on the ground with
// the stripe ahead, the HUD's weapon gauge drawn; Up held walks him forward,
// over the stripe, the follow camera behind; a kick of the arm weapon meets
// nothing on open ground and play goes on. Both display buffers show it;
// a second run, from the disc's CHD, gives the same RAM hashes and pictures.
TEST_F(PcGameStage, ANewGameEntersTheStageAndUpWalksThePlayerForward) {
  StageDisc sd(stage_disc::build());
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--dump-vram-at", "pass:560", "build/stand.png", "--press",
                           "pass:570", "UP,12", "--dump-vram-at", "pass:620", "build/walk.png", "--press", "pass:622",
                           "SQUARE", "--frames", "660"});
  // The second run reads the same disc as a CHD.
  qor_test::make_chd(sd.disc.cue, sd.disc.t / "disc.chd");
  std::string err[2];
  std::vector<unsigned char> pictures[2];
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    std::vector<std::string> extra = args;
    if (i == 1) extra.insert(extra.end(), {"--chd", (sd.disc.t / "disc.chd").string()});
    err[i] = sd.disc.run(i == 0 ? "a.json" : "b.json", &status, extra);
    ASSERT_EQ(status, 0) << err[i];
    EXPECT_NE(err[i].find("pc_game: frames 660 reached"), std::string::npos) << err[i];
    EXPECT_EQ(err[i].find("pc_missing_func"), std::string::npos) << err[i];
    const std::size_t press = err[i].find("CROSS down at pass=300 ");
    ASSERT_NE(press, std::string::npos) << err[i];
    EXPECT_NE(err[i].substr(press, err[i].find('\n', press) - press).find(" stage=0 window=0x00000013"),
              std::string::npos)
        << err[i];
    pictures[i] = qor_test::read_file(sd.disc.root / "build/walk.png");
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(pictures[0] == pictures[1]);
  const std::vector<Spot> spots = {
      // Standing at the way in's end: his body at the centre, the ground at
      // his feet, the stripe beyond, the sky above the far edge of the grid.
      {"stand", 160, 160, Shows::kBody},   {"stand", 40, 215, Shows::kGround}, {"stand", 40, 165, Shows::kStripe},
      {"stand", 280, 165, Shows::kStripe}, {"stand", 160, 40, Shows::kSky},
      // The weapon gauge of the HUD at the lower right, an endless weapon's sprite.
      {"stand", 287, 200, Shows::kHud},    {"walk", 287, 200, Shows::kHud},
      // Walked forward: the stripe under the camera, him still ahead of it.
      {"walk", 40, 215, Shows::kStripe},   {"walk", 160, 160, Shows::kBody},   {"walk", 160, 40, Shows::kSky},
  };
  expect_spots(sd.disc.root / "build", spots);
}

// The stage disc with the ruin walker in area 1: it stands beside the way
// in's end as the area fades in, drawn by its model in its colour, and it
// starts its first shot at once, whose kind (class 0x60, kind 6) this
// overlay has no row for in this build: the run stops in the fatal error
// naming the table entry.
TEST_F(PcGameStage, TheAreasRuinWalkerStandsBesideThePlayerAndItsFirstShotFindsNoKindRow) {
  StageDisc sd(stage_disc::build({.foe = true}));
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--dump-vram-at", "pass:476", "build/foe.png", "--frames", "700"});
  int status = 0;
  const std::string err = sd.disc.run("h.json", &status, args);
  EXPECT_NE(status, 0);
  EXPECT_NE(err.find("ps1: class 0x60 kinds: entry 6 of the table at 0x8011A5D4 is 0"), std::string::npos) << err;
  EXPECT_EQ(err.find("frames 700 reached"), std::string::npos) << err;
  EXPECT_NE(err.find("pc_game: dumped moment pass:476 "), std::string::npos) << err;
  // The walker to the right of the player's body, both on the ground.
  const std::vector<std::pair<u32, u32>> at = {{250, 140}, {160, 160}, {40, 215}};
  const std::vector<u16> got = png_pixels(sd.disc.root / "build/foe.png", at);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_STREQ(name(shows(got[0])), "foe");
  EXPECT_STREQ(name(shows(got[1])), "body");
  EXPECT_STREQ(name(shows(got[2])), "ground");
}

// The fight disc: the ruin walker waits just ahead of the way in's end, at
// the player's side, facing him. Square fires the arm weapon, whose row names
// the kick: the kick meets the walker and leaves its hit sprite (effect kind
// 0x84), a flash that grows and shrinks over six cells at his feet, and play
// goes on. (On open ground the same kick meets nothing: the walk above ends
// with one.)
TEST_F(PcGameStage, TheArmWeaponsKickHitsTheRuinWalkerAndLeavesItsHitSprite) {
  StageDisc sd(stage_disc::build({.fight = true}));
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--dump-vram-at", "pass:556", "build/face.png", "--press",
                           "pass:560", "SQUARE", "--dump-vram-at", "pass:566", "build/kick.png", "--dump-vram-at",
                           "pass:572", "build/hit.png", "--dump-vram-at", "pass:578", "build/after.png", "--frames", "640"});
  int status = 0;
  const std::string err = sd.disc.run("k.json", &status, args);
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(trap_of(err), "") << err;
  EXPECT_NE(err.find("pc_game: frames 640 reached"), std::string::npos) << err;
  // Just before the kick: the walker beside the player's body, both on the
  // ground, in both display buffers. The kick's flash at his feet, and gone.
  expect_spots(sd.disc.root / "build", {{"face", 100, 170, Shows::kFoe}, {"face", 160, 160, Shows::kBody},
                                        {"face", 220, 170, Shows::kStripe}, {"face", 40, 225, Shows::kGround},
                                        {"face", 160, 40, Shows::kSky}, {"kick", 205, 232, Shows::kGround},
                                        {"hit", 205, 232, Shows::kFlash}, {"hit", 160, 160, Shows::kBody},
                                        {"after", 205, 232, Shows::kGround}});
}

// The walker waits further ahead: from the way in's end it stands small
// beyond the player; Up held walks him up to it, past the stripe, until it
// looms at his side, and Square's kick meets it. With or without the walk
// play goes on to the frame limit.
TEST_F(PcGameStage, ThePlayerWalksUpToTheWaitingWalkerAndKicksIt) {
  StageDisc sd(stage_disc::build({.fight = true, .fight_ahead = 300}));
  for (const bool walk : {true, false}) {
    std::vector<std::string> args = kNewGame;
    args.insert(args.end(), {"--press", "pass:400", "CROSS", "--dump-vram-at", "pass:556", "build/far.png"});
    if (walk)
      args.insert(args.end(), {"--press", "pass:560", "UP,12", "--dump-vram-at", "pass:598", "build/near.png",
                               "--dump-vram-at", "pass:606", "build/kicked.png", "--dump-vram-at", "pass:612",
                               "build/struck.png"});
    args.insert(args.end(), {"--press", "pass:600", "SQUARE", "--frames", "700"});
    int status = 0;
    const std::string err = sd.disc.run(walk ? "walk.json" : "stay.json", &status, args);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(trap_of(err), "") << err;
    EXPECT_NE(err.find("pc_game: frames 700 reached"), std::string::npos) << err;
  }
  expect_spots(sd.disc.root / "build",
               {// From the way in's end: the walker small beyond him, the stripe and the ground at its side.
                {"far", 115, 150, Shows::kFoe}, {"far", 100, 158, Shows::kStripe}, {"far", 95, 200, Shows::kGround},
                {"far", 160, 160, Shows::kBody}, {"far", 40, 200, Shows::kGround}, {"far", 160, 40, Shows::kSky},
                // Walked up: the walker large at his side, the stripe under the camera.
                {"near", 115, 150, Shows::kFoe}, {"near", 100, 158, Shows::kFoe}, {"near", 95, 200, Shows::kFoe},
                {"near", 160, 160, Shows::kBody}, {"near", 40, 200, Shows::kStripe}, {"near", 160, 40, Shows::kSky},
                // The kick's flash over the stripe at his feet.
                {"kicked", 190, 232, Shows::kStripe}, {"struck", 190, 232, Shows::kFlash}});
}

// Two kicks defeat the walker: the first, as in the walk above, knocks it
// away to his left; Left turns him toward it, Up walks him up to it where it
// stands on its feet again, and the second kick (its life 16, two kicks of
// damage 8) defeats it: the flash, then its burst, a grey square over the
// horizon, and its four money crystals scatter from it. Two fly through his
// reach and are taken at once, and a save after holds their money (5 each)
// and his life untouched. Two runs without the save give the same RAM hashes
// and pictures.
TEST_F(PcGameStage, TwoKicksDefeatTheWalkerAndTheSaveHoldsTheMoneyOfItsCrystals) {
  stage_disc::Stage st = stage_disc::build({.fight = true, .fight_ahead = 300, .fight_aside = 60});
  add_save_names(st);
  StageDisc sd(st);
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--press", "pass:560", "UP,12", "--press", "pass:600", "SQUARE",
                           "--press", "pass:620", "LEFT,24", "--press", "pass:660", "UP,12", "--press", "pass:700",
                           "SQUARE"});
  std::vector<std::string> saving = args;
  saving.insert(saving.end(), {"--save-at", "pass:716", "0", "--save-at", "pass:760", "1", "--save-card", "s.mcd"});
  int status = 0;
  const std::string err = sd.disc.run("s.json", &status, saving);
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(trap_of(err), "") << err;
  const fs::path card = sd.disc.root / "build/pc/cards/s.mcd";
  const SaveImage burst = saved(card, 0), after = saved(card, 1);
  EXPECT_EQ(burst.money, 0u);
  EXPECT_EQ(after.money, 10u);
  EXPECT_GT(after.life_max, 0);
  EXPECT_EQ(after.life, after.life_max);

  args.insert(args.end(), {"--dump-vram-at", "pass:704", "build/met.png", "--dump-vram-at", "pass:710", "build/struck.png",
                           "--dump-vram-at", "pass:716", "build/burst.png", "--frames", "760"});
  std::string out[2];
  std::vector<unsigned char> burst_png[2];
  for (int i = 0; i < 2; ++i) {
    out[i] = sd.disc.run(i == 0 ? "a.json" : "b.json", &status, args);
    EXPECT_EQ(status, 0) << out[i];
    EXPECT_EQ(trap_of(out[i]), "") << out[i];
    EXPECT_NE(out[i].find("pc_game: frames 760 reached"), std::string::npos) << out[i];
    burst_png[i] = qor_test::read_file(sd.disc.root / "build/burst.png");
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(burst_png[0] == burst_png[1]);
  expect_spots(sd.disc.root / "build",
               {// Walked up to it again: the walker just beside his body.
                {"met", 129, 165, Shows::kFoe}, {"met", 160, 160, Shows::kBody}, {"met", 160, 40, Shows::kSky},
                // The second kick's flash at his feet; then the burst above where the walker stood,
                // and the stripe seen there.
                {"struck", 190, 205, Shows::kFlash}, {"burst", 120, 100, Shows::kShot},
                {"burst", 129, 165, Shows::kStripe}, {"burst", 160, 40, Shows::kSky}});
}

// The same fight played on: of the four crystals its burst scatters, the two
// that missed him fly up into the sky and fall to lie off his left and
// right, blinking (drawn in one frame, gone the next); Left and Up walk him
// over the one on his left, Right and Up over the other, and a save after
// holds the money of all four, his life untouched. Two runs without the
// walk, standing where he kicked, give the same RAM hashes and pictures.
TEST_F(PcGameStage, TheWalkersOtherCrystalsLieBlinkingAndHeWalksOverThem) {
  stage_disc::Stage st = stage_disc::build({.fight = true, .fight_ahead = 300, .fight_aside = 60});
  add_save_names(st);
  StageDisc sd(st);
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--press", "pass:560", "UP,12", "--press", "pass:600", "SQUARE",
                           "--press", "pass:620", "LEFT,24", "--press", "pass:660", "UP,12", "--press", "pass:700",
                           "SQUARE"});
  std::vector<std::string> saving = args;
  saving.insert(saving.end(), {"--press", "pass:725", "LEFT,12", "--press", "pass:739", "UP,10", "--press", "pass:752",
                               "RIGHT,26", "--press", "pass:781", "UP,12", "--save-at", "pass:760", "0", "--save-at",
                               "pass:900", "1", "--save-card", "s.mcd"});
  int status = 0;
  const std::string err = sd.disc.run("s.json", &status, saving);
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(trap_of(err), "") << err;
  const fs::path card = sd.disc.root / "build/pc/cards/s.mcd";
  const SaveImage one = saved(card, 0), all = saved(card, 1);
  EXPECT_EQ(one.money, 2u * stage_disc::kMoneyReward + stage_disc::kMoneyReward);
  EXPECT_EQ(all.money, 4u * stage_disc::kMoneyReward);
  EXPECT_EQ(all.life, all.life_max);

  args.insert(args.end(), {"--dump-vram-at", "pass:724", "build/flying.png", "--dump-vram-at", "pass:736", "build/lit.png",
                           "--dump-vram-at", "pass:738", "build/unlit.png", "--frames", "900"});
  std::string out[2];
  std::vector<unsigned char> lit[2];
  for (int i = 0; i < 2; ++i) {
    out[i] = sd.disc.run(i == 0 ? "a.json" : "b.json", &status, args);
    EXPECT_EQ(status, 0) << out[i];
    EXPECT_EQ(trap_of(out[i]), "") << out[i];
    EXPECT_NE(out[i].find("pc_game: frames 900 reached"), std::string::npos) << out[i];
    lit[i] = qor_test::read_file(sd.disc.root / "build/lit.png");
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(lit[0] == lit[1]);
  // Flying: the two crystals grey against the sky.
  expect_spots(sd.disc.root / "build", {{"flying", 111, 60, Shows::kShot}, {"flying", 180, 55, Shows::kShot}});
  // Lying: the right one's light over the stripe in one frame, the bare stripe the next.
  const auto red = [&](const char* png) {
    const std::vector<u16> c = png_pixels(sd.disc.root / "build" / png, {{240, 145}, {240, 256 + 145}});
    return std::pair{c.at(0) & 31, c.at(1) & 31};
  };
  const auto [on0, on1] = red("lit.png");
  const auto [off0, off1] = red("unlit.png");
  EXPECT_GT(on0, off0 + 8);
  EXPECT_GT(on1, off1 + 8);
}

// The container disc: a shootable container stands where the fight disc's
// walker waits. Each kick flashes it for one frame, brighter than its colour
// before and after; four kicks (damage 8 each) leave it standing, the fifth
// takes its last hit points: it bursts, fading out over the next frames
// until the stripe behind it shows, and the money crystal it drops flies
// into his reach and is taken: a save after holds its money. Two runs give
// the same RAM hashes and pictures.
TEST_F(PcGameStage, FiveKicksBurstTheContainerAndHeTakesTheCrystalItDrops) {
  stage_disc::Stage st = stage_disc::build({.container = true});
  add_save_names(st);
  StageDisc sd(st);
  const auto kicks = [](u32 n) {
    std::vector<std::string> args = kNewGame;
    args.insert(args.end(), {"--press", "pass:400", "CROSS"});
    for (u32 k = 0; k < n; ++k) args.insert(args.end(), {"--press", "pass:" + std::to_string(480 + 20 * k), "SQUARE"});
    return args;
  };
  static_assert(4 * 8 < stage_disc::kContainerHitPoints && 5 * 8 >= stage_disc::kContainerHitPoints);
  int status = 0;
  for (u32 n : {4u, 5u}) {
    std::vector<std::string> saving = kicks(n);
    const std::string card = "k" + std::to_string(n) + ".mcd";
    saving.insert(saving.end(), {"--save-at", "pass:700", "0", "--save-card", card});
    const std::string err = sd.disc.run("s.json", &status, saving);
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(trap_of(err), "") << err;
    EXPECT_EQ(saved(sd.disc.root / "build/pc/cards" / card, 0).money, n == 5 ? stage_disc::kMoneyReward : 0u) << n;
  }

  std::vector<std::string> args = kicks(5);
  args.insert(args.end(), {"--dump-vram-at", "pass:486", "build/standing.png", "--dump-vram-at", "pass:488",
                           "build/flashed.png", "--dump-vram-at", "pass:490", "build/again.png", "--frames", "700"});
  std::string out[2];
  std::vector<unsigned char> flashed[2];
  for (int i = 0; i < 2; ++i) {
    out[i] = sd.disc.run(i == 0 ? "a.json" : "b.json", &status, args);
    EXPECT_EQ(status, 0) << out[i];
    EXPECT_EQ(trap_of(out[i]), "") << out[i];
    EXPECT_NE(out[i].find("pc_game: frames 700 reached"), std::string::npos) << out[i];
    flashed[i] = qor_test::read_file(sd.disc.root / "build/flashed.png");
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(flashed[0] == flashed[1]);
  // The first kick's flash: the container's red channel in the frame drawn last (buffer 0).
  const auto red = [&](const char* png) { return png_pixels(sd.disc.root / "build" / png, {{110, 150}}).at(0) & 31; };
  EXPECT_GT(red("flashed.png"), red("standing.png"));
  EXPECT_EQ(red("again.png"), red("standing.png"));

  args = kicks(5);
  args.insert(args.end(), {"--dump-vram-at", "pass:566", "build/kicked.png", "--dump-vram-at", "pass:568",
                           "build/fading.png", "--dump-vram-at", "pass:574", "build/gone.png", "--frames", "600"});
  const std::string err = sd.disc.run("c.json", &status, args);
  EXPECT_EQ(status, 0) << err;
  expect_spots(sd.disc.root / "build", {{"standing", 110, 150, Shows::kFoe}, {"kicked", 110, 150, Shows::kFoe},
                                        {"gone", 110, 150, Shows::kStripe}, {"gone", 160, 160, Shows::kBody}});
  // Fading: in the frame drawn last, neither its colour nor the stripe behind it.
  const u16 fading = png_pixels(sd.disc.root / "build/fading.png", {{110, 150}}).at(0);
  EXPECT_STRNE(name(shows(fading)), name(Shows::kFoe));
  EXPECT_STRNE(name(shows(fading)), name(Shows::kStripe));
}

// The gate disc: two tile gates on the cell of the way in's end. Standing
// there, the gate just behind him stands between him and the follow camera:
// it is drawn dimmed, half-transparent, so his body shows through it and the
// gate ahead of him shows through it at its own full colour. Up walks him
// past the gate ahead: the one behind is out of sight, and the one ahead now
// stands between, dimmed, the stripe showing through it. Two runs give the
// same RAM hashes and pictures.
TEST_F(PcGameStage, AGateBetweenTheCameraAndThePlayerIsDrawnDimmed) {
  stage_disc::Stage st = stage_disc::build({.gates = true});
  StageDisc sd(st);
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--dump-vram-at", "pass:480", "build/standing.png",
                           "--press", "pass:490", "UP,24", "--dump-vram-at", "pass:506", "build/walked.png",
                           "--frames", "540"});
  std::string out[2];
  std::vector<unsigned char> walked[2];
  int status = 0;
  for (int i = 0; i < 2; ++i) {
    out[i] = sd.disc.run(i == 0 ? "a.json" : "b.json", &status, args);
    EXPECT_EQ(status, 0) << out[i];
    EXPECT_EQ(trap_of(out[i]), "") << out[i];
    EXPECT_NE(out[i].find("pc_game: frames 540 reached"), std::string::npos) << out[i];
    walked[i] = qor_test::read_file(sd.disc.root / "build/walked.png");
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(walked[0] == walked[1]);
  struct Rgb {
    u32 r, g, b;
  };
  const auto at = [&](const char* png, u32 x, u32 y) {
    const u16 c = png_pixels(sd.disc.root / "build" / png, {{x, y}}).at(0);
    return Rgb{c & 31u, c >> 5 & 31u, c >> 10 & 31u};
  };
  // Standing: his body through the dimmed gate, red but darker than his body's colour.
  const Rgb body = at("standing.png", 160, 160);
  EXPECT_STREQ(name(shows(png_pixels(sd.disc.root / "build/standing.png", {{160, 160}}).at(0))), name(Shows::kBody));
  EXPECT_LT(body.r, (stage_disc::kBody & 31u) - 4);
  // The dimmed gate alone, dark; the gate ahead through it, bright.
  const Rgb dim = at("standing.png", 60, 200), ahead = at("standing.png", 110, 100);
  EXPECT_LT(dim.r + dim.g + dim.b, 24u);
  EXPECT_GT(ahead.r + ahead.b, dim.r + dim.b + 24);
  // Walked: the stripe through the gate ahead, its green still above red, but not the stripe's own colour.
  const Rgb through = at("walked.png", 60, 200);
  EXPECT_GT(through.g, through.r);
  EXPECT_LT(through.g, (stage_disc::kStripe >> 5 & 31u) - 4);
  expect_spots(sd.disc.root / "build", {{"walked", 160, 160, Shows::kBody}});
}

}  // namespace
