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
// done. The pickup's frame routine,
// which takes a pickup the player touches and pays its reward, is not built
// yet: in the area's first frame the main effect walk reaches it and the run
// stops in the trap naming it, before Up (pressed later) walks him onto it.
// Two runs to the stop give the same RAM hashes.
TEST_F(PcGameStagePickup, TheAreasFirstFrameStopsInTheLifePickupsFrameRoutine) {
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
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--press", "pass:480", "UP,30", "--frames", "700"});
  std::string err[2];
  for (int i = 0; i < 2; ++i) {
    err[i] = sd.disc.run(i == 0 ? "a.json" : "b.json", &status, args);
    EXPECT_NE(status, 0);
    expect_trap_after(err[i], "CROSS down at pass=400 ", "Stage_pickup_update");
    EXPECT_EQ(err[i].find("UP down"), std::string::npos) << err[i];
    EXPECT_EQ(err[i].find("frames 700 reached"), std::string::npos) << err[i];
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
}

}  // namespace
