// pc_game on the stage disc whose ruin walker attacks the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;

class PcGameStageAttack : public GameTest {};

// The attack disc: the ruin walker beside the way in's end sees the player
// as the area fades in and lunges at him, its body sphere carrying its
// contact damage. The first touch opens his closed life gauge and costs
// nothing; the next two cost the damage each, and the stagger they add up
// knocks him down (he blinks, and the lunge touches him no more). A save
// written after it holds his life, and the HUD's life gauge shows it drop.
// The hit turned his body a quarter turn (the side it came from): the picture
// just after it shows his body edge-on beside the walker. Two runs give the
// same RAM hashes and pictures. Played on, the walker's next attack is its
// shot, whose kind (class 0x60, kind 6) this overlay holds no row for: the
// run stops in the fatal error naming the table entry.
TEST_F(PcGameStageAttack, TheRuinWalkersLungeHitsThePlayerAndCostsHimLife) {
  stage_disc::Stage st = stage_disc::build({.attack = true, .life_gauge = true});
  add_save_names(st);
  StageDisc sd(st);
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--dump-vram-at", "pass:500", "build/lunge.png",
                           "--dump-vram-at", "pass:506", "build/hit.png",
                           "--dump-vram-at", "pass:540", "build/after.png", "--save-at", "pass:545", "0", "--save-card"});
  std::string err[2];
  std::vector<unsigned char> pictures[2];
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    const std::string run = i == 0 ? "a" : "b";
    std::vector<std::string> with_card = args;
    with_card.push_back(run + ".mcd");
    err[i] = sd.disc.run(run + ".json", &status, with_card);
    ASSERT_EQ(status, 0) << err[i];
    EXPECT_NE(err[i].find("pc_game: saved " + kit_save_name(0) + " on card 1 at pass=545 "), std::string::npos)
        << err[i];
    EXPECT_EQ(err[i].find("pc_missing_func"), std::string::npos) << err[i];
    pictures[i] = qor_test::read_file(sd.disc.root / "build/hit.png");
    const SaveImage s = saved(sd.disc.root / "build/pc/cards" / (run + ".mcd"), 0);
    EXPECT_GT(s.life_max, 2 * stage_disc::kFoeContact);
    EXPECT_EQ(s.life, s.life_max - 2 * stage_disc::kFoeContact);
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(pictures[0] == pictures[1]);
  const std::vector<Spot> spots = {
      // Lunging: the walker beside his body, broadside to the camera.
      {"lunge", 100, 180, Shows::kFoe}, {"lunge", 160, 160, Shows::kBody}, {"lunge", 140, 200, Shows::kBody},
      {"lunge", 40, 225, Shows::kGround}, {"lunge", 160, 40, Shows::kSky}, {"lunge", 287, 200, Shows::kHud},
      // Hit: the walker where it was, his body turned edge-on; where it stood broadside, the ground and the stripe.
      {"hit", 100, 180, Shows::kFoe}, {"hit", 158, 160, Shows::kBody}, {"hit", 140, 200, Shows::kGround},
      {"hit", 185, 160, Shows::kStripe}, {"hit", 287, 200, Shows::kHud},
      // The life gauge at the left, a segment per 16 of life: five full ones
      // before the hit; after it three, the fourth part-filled, none above.
      {"lunge", 12, 133, Shows::kHud}, {"lunge", 12, 118, Shows::kHud}, {"lunge", 12, 114, Shows::kHud},
      {"after", 12, 133, Shows::kHud}, {"after", 12, 123, Shows::kHud}, {"after", 12, 118, Shows::kStripe},
      {"after", 12, 114, Shows::kGround},
  };
  expect_spots(sd.disc.root / "build", spots);
  std::vector<std::string> on = kNewGame;
  on.insert(on.end(), {"--press", "pass:400", "CROSS", "--frames", "900"});
  int status = 0;
  const std::string played = sd.disc.run("on.json", &status, on);
  EXPECT_NE(status, 0);
  EXPECT_NE(played.find("ps1: class 0x60 kinds: entry 6 of the table at 0x8011A5D4 is 0"), std::string::npos)
      << played;
  EXPECT_EQ(played.find("pc_missing_func"), std::string::npos) << played;
  EXPECT_EQ(played.find("frames 900 reached"), std::string::npos) << played;
}

}  // namespace
