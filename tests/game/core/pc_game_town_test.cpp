// pc_game on the town disc: stage 0x10's overlay, a game continued into its
// area 0, where the townspeople and the objects of its spawn list live.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/core/stage_run.h"
#include "tests/game/core/town_disc.h"

namespace {

using namespace stage_run;

i16 saved_i16(const u8* at) { return static_cast<i16>(at[0] | at[1] << 8); }

class PcGameTown : public GameTest {};

// A game saved in area 0 facing +z, continued (in play from pass 494): the
// area's spawn list sets them up and they live as their states say. The
// standing villager, the box and the event object stay where they stand;
// the pacer walks its leg and gestures; the flyer rises into the sky above
// the horizon; the walker walks up to the player, stops before him, turns
// and walks off to the side. The player stands untouched: a save at a
// moment after them holds him where he was continued. Two runs, from the cue sheet and
// from the CHD, give the same RAM hashes and pictures; neither meets a trap
// (the area set-up runs no stage script that is not built).
TEST_F(PcGameTown, TheTownsPeopleStandWalkAndFlyWhereTheirStatesPutThem) {
  stage_disc::Stage st = town_disc::build();
  add_card_screen(st, town_disc::kCardTexts);
  StageDisc sd(st);
  int status = 0;
  const std::string pos = std::to_string(stage_disc::kEnterX) + ",0," + std::to_string(stage_disc::kEnterZ) + ",2048";
  const std::string first =
      sd.disc.run("first.json", &status,
                  {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage",
                   std::to_string(town_disc::kStage), "--save-entry", "0", "--save-pos", pos});
  ASSERT_EQ(status, 0) << first;
  const fs::path card = sd.disc.root / "build/pc/cards/first.mcd", presses = sd.disc.t / "presses.txt";
  const std::string script = continue_presses();
  qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
  qor_test::make_chd(sd.disc.cue, sd.disc.t / "disc.chd");

  std::string err[2];
  std::vector<unsigned char> pictures[2];
  for (int i = 0; i < 2; ++i) {
    const std::string run = i == 0 ? "a" : "b";
    std::vector<std::string> args = {"--press-file", presses.string(), "--save-card-from", card.string(),
                                     "--save-card", run + ".mcd", "--save-at", "pass:680", "0"};
    if (i == 1) args.insert(args.end(), {"--chd", (sd.disc.t / "disc.chd").string()});
    for (const char* p : {"520", "560", "580", "600", "660"})
      args.insert(args.end(), {"--dump-vram-at", std::string("pass:") + p, "build/t" + std::string(p) + ".png"});
    err[i] = sd.disc.run(run + ".json", &status, args);
    EXPECT_EQ(status, 0) << err[i];
    EXPECT_EQ(trap_of(err[i]), "") << err[i];
    EXPECT_NE(err[i].find("pc_game: saved " + kit_save_name(0) + " on card 1 at pass=680 "), std::string::npos) << err[i];
    pictures[i] = qor_test::read_file(sd.disc.root / "build/t580.png");
    const SaveImage s = saved(sd.disc.root / "build/pc/cards" / (run + ".mcd"), 0);
    EXPECT_EQ(s.slot_stage, town_disc::kStage);
    EXPECT_EQ(saved_i16(s.position), stage_disc::kEnterX);
    EXPECT_EQ(saved_i16(s.position + 4), stage_disc::kEnterZ);
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  ASSERT_FALSE(pictures[0].empty());
  EXPECT_TRUE(pictures[0] == pictures[1]);
  std::vector<Spot> spots;
  for (const char* png : {"t520", "t560", "t600", "t660"}) {
    // Those that stay: the standing villager, the box, the event object
    // (edge-on), the pacer's place; his body, the sky.
    for (const Spot& s : {Spot{png, 18, 135, Shows::kFoe}, Spot{png, 70, 135, Shows::kFoe},
                          Spot{png, 194, 135, Shows::kFoe}, Spot{png, 117, 125, Shows::kFoe},
                          Spot{png, 140, 170, Shows::kBody}, Spot{png, 40, 60, Shows::kSky}})
      spots.push_back(s);
  }
  spots.insert(spots.end(), {
                                // The walker coming, stopped before him, gone off to the side.
                                {"t520", 201, 150, Shows::kGround},
                                {"t560", 201, 150, Shows::kFoe},
                                {"t580", 201, 180, Shows::kFoe},
                                {"t660", 201, 150, Shows::kGround},
                                // The flyer high above the horizon, where the sky was.
                                {"t600", 245, 70, Shows::kFoe},
                                {"t520", 245, 70, Shows::kSky},
                            });
  expect_spots(sd.disc.root / "build", spots);
}

}  // namespace
