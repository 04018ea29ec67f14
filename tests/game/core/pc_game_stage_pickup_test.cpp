// pc_game on the stage disc with a pickup lying in area 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;

class PcGameStagePickup : public GameTest {};

i16 saved_i16(const u8* at) { return static_cast<i16>(at[0] | at[1] << 8); }

// The pickup disc: area 1's spawn list lays a life pickup (effect kind 0x87)
// on the ground ahead of the way in's end. A save written as the area fades
// in, the run ending with it before the pickup's first frame, holds the
// player at the way in's end, his life full and no money: the area change is
// done. Up (pressed later) walks him onto the pickup, hidden behind his body
// until he reaches it: he takes it, it hops up before him, a dark square
// over his body, and is gone; play goes on. Two runs give the same RAM
// hashes and pictures.
TEST_F(PcGameStagePickup, UpWalksThePlayerOntoTheLifePickupAndHeTakesIt) {
  stage_disc::Stage st = stage_disc::build({.pickup = true});
  add_save_names(st);
  StageDisc sd(st);
  std::vector<std::string> entered = kNewGame;
  entered.insert(entered.end(), {"--press", "pass:400", "CROSS", "--save-at", "pass:469", "0", "--save-card", "in.mcd"});
  int status = 0;
  const std::string in = sd.disc.run("in.json", &status, entered);
  ASSERT_EQ(status, 0) << in;
  EXPECT_NE(in.find("pc_game: saved " + kit_save_name(0) + " on card 1 at pass=469 "), std::string::npos) << in;
  EXPECT_EQ(in.find("pc_missing_func"), std::string::npos) << in;
  const SaveImage s = saved(sd.disc.root / "build/pc/cards/in.mcd", 0);
  EXPECT_EQ(saved_i16(s.position), stage_disc::kEnterX);
  EXPECT_EQ(saved_i16(s.position + 4), stage_disc::kEnterZ);
  EXPECT_GT(s.life_max, 0);
  EXPECT_EQ(s.life, s.life_max);
  EXPECT_EQ(s.money, 0u);

  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--press", "pass:480", "UP,30", "--dump-vram-at", "pass:486",
                           "build/walk.png", "--dump-vram-at", "pass:494", "build/take.png", "--dump-vram-at",
                           "pass:498", "build/taken.png", "--frames", "700"});
  std::string err[2];
  std::vector<unsigned char> take[2];
  for (int i = 0; i < 2; ++i) {
    err[i] = sd.disc.run(i == 0 ? "a.json" : "b.json", &status, args);
    EXPECT_EQ(status, 0) << err[i];
    EXPECT_EQ(trap_of(err[i]), "") << err[i];
    EXPECT_NE(err[i].find("UP down"), std::string::npos) << err[i];
    EXPECT_NE(err[i].find("pc_game: frames 700 reached"), std::string::npos) << err[i];
    take[i] = qor_test::read_file(sd.disc.root / "build/take.png");
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(take[0] == take[1]);
  expect_spots(sd.disc.root / "build", {{"walk", 155, 170, Shows::kBody},
                                        {"take", 155, 170, Shows::kSky},
                                        {"take", 160, 200, Shows::kSky},
                                        {"taken", 155, 170, Shows::kBody},
                                        {"taken", 160, 200, Shows::kBody}});
}

// The attack disc with the life pickup lying off the walker's far side:
// the walker's lunge hurts the player (two hits of its contact damage) and
// knocks him back toward the way in; Up then walks him back past where he
// stood and over the pickup, and he takes it: a save just before the walk
// holds him hurt, one after it his life higher by the pickup's 16. Without
// the walk he lies hurt where the hit left him. Two runs give the same RAM
// hashes. (Played on, the walker's shot finds no kind row in this overlay:
// the runs end with the last save, before it.)
TEST_F(PcGameStagePickup, TheHurtPlayerWalksOverTheLifePickupAndTakesIt) {
  stage_disc::Stage st =
      stage_disc::build({.attack = true, .life_gauge = true, .pickup = true, .pickup_dx = 220, .pickup_dz = 40});
  add_save_names(st);
  StageDisc sd(st);
  const auto run = [&](const std::string& name, bool walk) {
    std::vector<std::string> args = kNewGame;
    args.insert(args.end(), {"--press", "pass:400", "CROSS"});
    if (walk) args.insert(args.end(), {"--press", "pass:540", "UP,30"});
    args.insert(args.end(), {"--save-at", "pass:535", "0", "--save-at", "pass:570", "1", "--save-card", name + ".mcd"});
    int status = 0;
    const std::string err = sd.disc.run(name + ".json", &status, args);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(trap_of(err), "") << err;
    EXPECT_NE(err.find("pc_game: saved " + kit_save_name(1) + " on card 1 at pass=570 "), std::string::npos) << err;
    const fs::path card = sd.disc.root / "build/pc/cards" / (name + ".mcd");
    return std::pair{saved(card, 0), saved(card, 1)};
  };
  const auto [hurt, healed] = run("a", true);
  ASSERT_GT(hurt.life_max, 2 * stage_disc::kFoeContact + stage_disc::kLifeReward);
  EXPECT_EQ(hurt.life, hurt.life_max - 2 * stage_disc::kFoeContact);
  EXPECT_EQ(healed.life, hurt.life + stage_disc::kLifeReward);
  EXPECT_EQ(healed.money, 0u);
  // He walked from where the hit left him, past the way in's end.
  EXPECT_GT(saved_i16(healed.position), stage_disc::kEnterX);
  EXPECT_LT(saved_i16(hurt.position), stage_disc::kEnterX);

  run("b", true);
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);

  const auto [lying, still] = run("c", false);
  EXPECT_EQ(still.life, hurt.life);
  EXPECT_EQ(saved_i16(still.position), saved_i16(hurt.position));
}

}  // namespace
