// pc_game on the written stage disc: the player's moves in area 1, read
// back from saves written at moments (his position, heading and weapon
// energy as the game saves them) and from the display buffers' pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;

i16 coord(const SaveImage& s, u32 axis) { return static_cast<i16>(s.position[2 * axis] | s.position[2 * axis + 1] << 8); }

class PcGameStageMoves : public GameTest {};

// In area 1, standing at the way in's end: Circle jumps him off the ground
// and he lands where he stood; Left held turns him in place toward
// decreasing yaw, Right held back and past his first heading. Saves at the
// moments give his position and yaw; the pictures show the follow camera
// rising with him (the ground lower on the screen) and the stripe across
// the ground tilted one way, then the other, as he turns.
TEST_F(PcGameStageMoves, CircleJumpsThePlayerAndLeftAndRightTurnHimInPlace) {
  stage_disc::Stage st = stage_disc::build();
  add_save_names(st);
  StageDisc sd(st);
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--press", "pass:570", "CIRCLE,4", "--press", "pass:605",
                           "LEFT,10", "--press", "pass:630", "RIGHT,20", "--save-card", "moves.mcd"});
  // Saves 0-4 and pictures m0-m4: standing, mid-jump, landed, turned left, turned right;
  // the run ends with the last save.
  const char* const saves[] = {"565", "580", "600", "625", "660"};
  const char* const dumps[] = {"565", "580", "600", "625", "655"};
  for (u32 i = 0; i < 5; ++i)
    args.insert(args.end(), {"--save-at", std::string("pass:") + saves[i], std::to_string(i), "--dump-vram-at",
                             std::string("pass:") + dumps[i], "build/m" + std::to_string(i) + ".png"});
  int status = 0;
  const std::string err = sd.disc.run("moves.json", &status, args);
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(err.find("pc_missing_func"), std::string::npos) << err;
  const fs::path card = sd.disc.root / "build/pc/cards/moves.mcd";
  const SaveImage stand = saved(card, 0), air = saved(card, 1), landed = saved(card, 2), left = saved(card, 3),
                  right = saved(card, 4);
  EXPECT_EQ(coord(stand, 0), stage_disc::kEnterX);
  EXPECT_EQ(coord(stand, 2), stage_disc::kEnterZ);
  EXPECT_EQ(stand.yaw, 0);
  // Mid-jump well above the ground (y grows downward), straight up; then back on it.
  EXPECT_LT(coord(air, 1), coord(stand, 1) - 48);
  EXPECT_EQ(coord(air, 0), coord(stand, 0));
  EXPECT_EQ(coord(air, 2), coord(stand, 2));
  for (u32 a = 0; a < 3; ++a) EXPECT_EQ(coord(landed, a), coord(stand, a)) << a;
  EXPECT_EQ(landed.yaw, 0);
  // Nine frames of turning at a rate that grows by 4 a frame: 4 + 8 + ... + 36
  // toward decreasing yaw; then Right stops that rate and turns him the other
  // way, past where he started. He stays where he stood.
  EXPECT_EQ(left.yaw, 4096 - 180);
  EXPECT_GT(right.yaw, 0);
  EXPECT_LT(right.yaw, 2048);
  for (const SaveImage* s : {&left, &right})
    for (u32 a = 0; a < 3; ++a) EXPECT_EQ(coord(*s, a), coord(stand, a)) << a;

  expect_spots(sd.disc.root / "build",
               {
                   // Standing: the far edge of the grid above, the stripe ahead level across the screen.
                   {"m0", 160, 160, Shows::kBody},
                   {"m0", 40, 140, Shows::kGround},
                   {"m0", 40, 200, Shows::kGround},
                   {"m0", 40, 165, Shows::kStripe},
                   {"m0", 280, 165, Shows::kStripe},
                   // Mid-jump the camera rises with him: the ground and the stripe lie lower on the screen.
                   {"m1", 160, 160, Shows::kBody},
                   {"m1", 40, 140, Shows::kSky},
                   {"m1", 40, 200, Shows::kStripe},
                   // Landed: the standing picture again.
                   {"m2", 40, 140, Shows::kGround},
                   {"m2", 40, 165, Shows::kStripe},
                   {"m2", 40, 200, Shows::kGround},
                   // Turned toward decreasing yaw: the stripe rises on the left, sinks on the right.
                   {"m3", 160, 160, Shows::kBody},
                   {"m3", 40, 144, Shows::kStripe},
                   {"m3", 280, 186, Shows::kStripe},
                   {"m3", 40, 180, Shows::kGround},
                   // Turned back and past: tilted the other way.
                   {"m4", 40, 190, Shows::kStripe},
                   {"m4", 280, 138, Shows::kStripe},
                   {"m4", 280, 170, Shows::kGround},
               });
}

}  // namespace
