// pc_game on the stage disc of a stage whose overlay holds the enemy shot
// kind (stage 0x14): a continued game in its area 1, where the ruin walker
// fires at the player and its shots meet him.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/core/stage_disc_shot.h"
#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;

constexpr u16 kLife = 80;
constexpr u16 kShotDamage = 20;  // the walker's aimed shot

// A game saved in stage 0x14's area 1 at the way in's end, facing on, with
// life 80 of 80, on a card; and the presses that continue it.
struct Continue {
  fs::path card, presses;
};
void continue_in_area_1(StageDisc& sd, Continue* out) {
  int status = 0;
  const std::string first = sd.disc.run(
      "first.json", &status,
      {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage", std::to_string(stage_disc_shot::kStage),
       "--save-entry", "1", "--save-pos",
       std::to_string(stage_disc::kEnterX) + ",0," + std::to_string(stage_disc::kEnterZ) + ",0"});
  ASSERT_EQ(status, 0) << first;
  out->card = sd.disc.t / "continue.mcd";
  ASSERT_NO_FATAL_FAILURE(
      write_edited_save(sd.disc.root / "build/pc/cards/first.mcd", out->card, [](SaveImage& s) { s.life_max = kLife; }));
  const std::string script = continue_presses();
  out->presses = sd.disc.t / "presses.txt";
  qor_test::write_file(out->presses, std::vector<unsigned char>(script.begin(), script.end()));
}

class PcGameStageShot : public GameTest {};

// The walker ahead of the player, off his left, sees him: it walks at him
// and, in front of him, too far for its lunge, backs off and fires its shot,
// a class-0x60 record of the walker's shot kind, whose routine in this
// overlay's kind table is the stage's enemy-shot glue: the shot flies,
// trailing the stage's sprite effects, meets his body's sphere and ends.
// The first shot opens his closed life gauge and costs nothing, but he
// slides back from it; the second, fired while the gauge is still open,
// costs him its damage, and its stagger knocks him down: he is thrown far
// back, lands and gets up. The run goes on to the frame limit without a
// trap. Saves at moments hold his life and where he stands: full life before
// the first shot, full life slid back after it, the damage taken and thrown
// back after the second. The pictures show the walker before the shot, the
// life gauge dropped while he is thrown, and the sky over the ground at the
// top of the throw. Two runs give the same RAM hashes and pictures.
TEST_F(PcGameStageShot, TheLakeRuinWalkersShotsMeetThePlayerKnockHimBackAndCostHimLife) {
  stage_disc::Stage st = stage_disc_shot::build();
  add_card_screen(st, stage_disc_shot::kCardTexts);
  StageDisc sd(st);
  Continue c;
  ASSERT_NO_FATAL_FAILURE(continue_in_area_1(sd, &c));
  std::string err[2];
  std::vector<unsigned char> pictures[2];
  for (int i = 0; i < 2; ++i) {
    const std::string run = i == 0 ? "a" : "b";
    int status = 0;
    err[i] = sd.disc.run(run + ".json", &status,
                         {"--press-file", c.presses.string(), "--card1", c.card.string(), "--dump-vram-at",
                          "pass:572", "build/aim.png", "--dump-vram-at", "pass:642", "build/thrown.png",
                          "--dump-vram-at", "pass:647", "build/flung.png", "--frames", "900"});
    EXPECT_EQ(status, 0) << err[i];
    EXPECT_NE(err[i].find("pc_game: frames 900 reached"), std::string::npos) << err[i];
    EXPECT_EQ(err[i].find("pc_missing_func"), std::string::npos) << err[i];
    for (const char* png : {"aim", "thrown", "flung"}) {
      const auto bytes = qor_test::read_file(sd.disc.root / "build" / (std::string(png) + ".png"));
      ASSERT_FALSE(bytes.empty()) << png;
      pictures[i].insert(pictures[i].end(), bytes.begin(), bytes.end());
    }
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(pictures[0] == pictures[1]);

  int status = 0;
  const std::string saving = sd.disc.run(
      "save.json", &status,
      {"--press-file", c.presses.string(), "--save-card-from", c.card.string(), "--save-card", "hits.mcd",
       "--save-at", "pass:572", "0", "--save-at", "pass:600", "1", "--save-at", "pass:700", "2"});
  ASSERT_EQ(status, 0) << saving;
  EXPECT_EQ(saving.find("pc_missing_func"), std::string::npos) << saving;
  const fs::path card = sd.disc.root / "build/pc/cards/hits.mcd";
  const SaveImage before = saved(card, 0), slid = saved(card, 1), thrown = saved(card, 2);
  const auto at = [](const SaveImage& s, u32 axis) {
    i16 v;
    std::memcpy(&v, s.position + 2 * axis, 2);
    return static_cast<i32>(v);
  };
  for (const SaveImage* s : {&before, &slid, &thrown}) EXPECT_EQ(s->life_max, kLife);
  EXPECT_EQ(before.life, kLife);
  EXPECT_EQ(at(before, 0), stage_disc::kEnterX);
  EXPECT_EQ(at(before, 2), stage_disc::kEnterZ);
  // The walker lies toward -z: each hit pushes him the other way, and turns him an eighth of a quarter.
  EXPECT_EQ(slid.life, kLife);
  EXPECT_GT(at(slid, 2), stage_disc::kEnterZ + 16);
  EXPECT_EQ(std::abs(static_cast<i16>(slid.yaw)), 128);
  EXPECT_EQ(thrown.life, kLife - kShotDamage);
  EXPECT_GT(at(thrown, 2), at(slid, 2) + 200);

  expect_spots(sd.disc.root / "build",
               {
                   // The walker ahead off his left, the sky above it; his body; the ground.
                   {"aim", 75, 140, Shows::kFoe},
                   {"aim", 75, 100, Shows::kSky},
                   {"aim", 155, 160, Shows::kBody},
                   {"aim", 110, 140, Shows::kGround},
                   {"aim", 40, 225, Shows::kGround},
                   {"aim", 250, 100, Shows::kSky},
                   // The life gauge's five full segments.
                   {"aim", 12, 133, Shows::kHud},
                   {"aim", 12, 113, Shows::kHud},
                   // Thrown back: his body before the camera, the walker far off at the left edge;
                   // the gauge's three full segments, the fourth part-filled, none above.
                   {"thrown", 155, 160, Shows::kBody},
                   {"thrown", 8, 150, Shows::kFoe},
                   {"thrown", 12, 133, Shows::kHud},
                   {"thrown", 12, 123, Shows::kHud},
                   {"thrown", 12, 118, Shows::kStripe},
                   {"thrown", 12, 113, Shows::kSky},
                   // At the top of the throw the nearest ground projects far below the screen,
                   // in the bottom buffer past row 1023: both buffers show the sky over the ground.
                   {"flung", 100, 40, Shows::kSky},
                   {"flung", 250, 60, Shows::kSky},
                   {"flung", 100, 200, Shows::kGround},
               });
}

// The same walker blind (its sight reaches nowhere) waits where it stands
// and never fires: the continued game plays on to the frame limit.
TEST_F(PcGameStageShot, TheLakeRuinWalkerThatCannotSeeThePlayerNeverFires) {
  stage_disc::Stage st = stage_disc_shot::build({.fight = true, .fight_ahead = stage_disc_shot::kFoeAhead});
  add_card_screen(st, stage_disc_shot::kCardTexts);
  StageDisc sd(st);
  Continue c;
  ASSERT_NO_FATAL_FAILURE(continue_in_area_1(sd, &c));
  int status = 0;
  const std::string err =
      sd.disc.run("blind.json", &status,
                  {"--press-file", c.presses.string(), "--card1", c.card.string(), "--frames", "900"});
  EXPECT_EQ(status, 0) << err;
  EXPECT_NE(err.find("pc_game: frames 900 reached"), std::string::npos) << err;
  EXPECT_EQ(err.find("pc_missing_func"), std::string::npos) << err;
}

}  // namespace
