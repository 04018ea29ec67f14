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
                   {"m4", 265, 138, Shows::kStripe},
                   {"m4", 280, 170, Shows::kGround},
               });
}

// A continue of a game saved in area 1 whose player holds the fan weapon
// (special weapon 6, as the support screen gives it): the area entry queues
// the weapon's pack, which brings shot overlay 06 into the shot window. R2
// held enters the aim, Down pitches it up (the aim view's camera closes in
// below his line of sight); Triangle fires: the attack clip reaches its fire
// keyframe, the shot record of the row's kind (0x86) is set up by the
// overlay, one energy of the 12 is spent, and the three shots of the fan fly
// out past his sides, drawn as the overlay's sprites, falling, until they
// meet the ground: each leaves its impact effect (kind 0x80), a square that
// grows, turning, and fades out, and play goes on.
TEST_F(PcGameStageMoves, TriangleFiresTheFanWeaponFromTheAimAndItsShotsImpactsGrowAndFade) {
  stage_disc::Stage st = stage_disc::build({.fan = true});
  add_card_screen(st);
  StageDisc sd(st);
  // A game saved in area 1, its weapon bytes then given the fan weapon and sealed again.
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--save-at", "pass:565", "0", "--save-card", "first.mcd"});
  int status = 0;
  const std::string first = sd.disc.run("first.json", &status, args);
  ASSERT_EQ(status, 0) << first;
  const fs::path fan_card = sd.disc.t / "fan.mcd";
  ASSERT_NO_FATAL_FAILURE(write_edited_save(sd.disc.root / "build/pc/cards/first.mcd", fan_card, [](SaveImage& saved_game) {
    const u8 weapons[4] = {stage_disc::kFanWeapon, 1, stage_disc::kFanWeapon, 1};  // special, normal, selected, +0x173
    std::copy(weapons, weapons + 4, saved_game.weapons);
    saved_game.player_44e = 0x0101;  // the player record's arming bytes: armed, with the special weapon
  }));

  // Start, Down to the continue entry, Cross; Cross for the card screen's
  // questions; in area 1 from pass 505: aim, pitch up, fire.
  std::string script = continue_presses();
  script += "pass:530 R2,60\npass:532 DOWN,5\npass:550 TRIANGLE,4\n";
  const fs::path presses = sd.disc.t / "presses.txt";
  qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));

  // The weapon's energy before the shot and while the fan flies.
  const std::string energy =
      sd.disc.run("energy.json", &status,
                  {"--press-file", presses.string(), "--save-card", "energy.mcd", "--save-card-from", fan_card.string(),
                   "--save-at", "pass:548", "1", "--save-at", "pass:562", "2", "--frames", "640"});
  ASSERT_EQ(status, 0) << energy;
  const fs::path energy_card = sd.disc.root / "build/pc/cards/energy.mcd";
  const SaveImage aiming = saved(energy_card, 1), fired = saved(energy_card, 2);
  auto fan_energy = [](const SaveImage& s) {
    return static_cast<i16>(s.weapon_slots[8 * stage_disc::kFanWeapon + 6] | s.weapon_slots[8 * stage_disc::kFanWeapon + 7] << 8);
  };
  EXPECT_EQ(aiming.weapons[0], stage_disc::kFanWeapon) << "the area entry arms the special weapon";
  EXPECT_EQ(fan_energy(aiming), stage_disc::kFanEnergy);
  EXPECT_EQ(fan_energy(fired), stage_disc::kFanEnergy - 1);

  // Two runs: the same RAM hashes, the same flight and the same impacts.
  std::vector<std::string> fan = {"--press-file", presses.string(), "--card1", fan_card.string()};
  for (const auto& [pass, png] : std::vector<std::pair<const char*, const char*>>{
           {"pass:528", "stand"}, {"pass:548", "aim"}, {"pass:562", "fly1"}, {"pass:567", "fly2"},
           {"pass:578", "hit1"}, {"pass:582", "hit2"}, {"pass:586", "hit3"}, {"pass:594", "hit4"}})
    fan.insert(fan.end(), {"--dump-vram-at", pass, std::string("build/") + png + ".png"});
  fan.insert(fan.end(), {"--frames", "640"});
  const std::string again = sd.disc.run("again.json", &status, fan);
  EXPECT_EQ(status, 0) << again;
  const auto flight = qor_test::read_file(sd.disc.root / "build/fly2.png");
  const auto impacts = qor_test::read_file(sd.disc.root / "build/hit3.png");
  const std::string err = sd.disc.run("fan.json", &status, fan);
  EXPECT_EQ(status, 0) << err;
  const auto hashes = qor_test::read_file(sd.disc.root / "build/fan.json");
  ASSERT_FALSE(hashes.empty());
  EXPECT_TRUE(hashes == qor_test::read_file(sd.disc.root / "build/again.json"));
  EXPECT_TRUE(flight == qor_test::read_file(sd.disc.root / "build/fly2.png"));
  EXPECT_TRUE(impacts == qor_test::read_file(sd.disc.root / "build/hit3.png"));
  EXPECT_EQ(trap_of(err), "") << err;
  EXPECT_NE(err.find("pc_game: dumped moment pass:594 "), std::string::npos) << err;
  EXPECT_NE(err.find("pc_game: frames 640 reached"), std::string::npos) << err;
  expect_spots(sd.disc.root / "build",
               {
                   // Standing after the continue, as on the new game's way in, nothing
                   // over the picture (the HUD's sprite records as the disc holds them).
                   {"stand", 160, 160, Shows::kBody},
                   {"stand", 40, 140, Shows::kGround},
                   {"stand", 100, 140, Shows::kGround},
                   {"stand", 100, 60, Shows::kSky},
                   {"stand", 40, 200, Shows::kGround},
                   // The aim view, pitched up: the ground lower on the screen, him before it.
                   {"aim", 160, 200, Shows::kBody},
                   {"aim", 40, 140, Shows::kSky},
                   {"aim", 40, 200, Shows::kStripe},
                   {"aim", 194, 174, Shows::kSky},
                   {"aim", 197, 188, Shows::kGround},
               });
  // The fan's right shot past his side, then further out and lower (the
  // pictures' first display buffer, the frame just drawn).
  const std::vector<u16> got = png_pixels(sd.disc.root / "build/fly1.png", {{194, 174}, {197, 188}});
  const std::vector<u16> later = png_pixels(sd.disc.root / "build/fly2.png", {{194, 174}, {197, 188}});
  ASSERT_EQ(got.size(), 2u);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_STREQ(name(shows(got[0])), "shot");
  EXPECT_STREQ(name(shows(got[1])), "ground");
  EXPECT_STREQ(name(shows(later[0])), "sky");
  EXPECT_STREQ(name(shows(later[1])), "shot");
  // The impacts over the sky, far and dim in the fog: grey, at one point
  // reached only once they have grown, at another fading, then gone.
  const auto grey = [&](const char* png, u32 x, u32 y) {
    const u16 c = png_pixels(sd.disc.root / "build" / (std::string(png) + ".png"), {{x, y}}).at(0);
    const u32 r = c & 31, g = (c >> 5) & 31, b = (c >> 10) & 31;
    EXPECT_TRUE(r == g && g == b) << png << " at " << x << "," << y << ": " << c;
    return r;
  };
  EXPECT_EQ(grey("hit1", 160, 100), 0u);
  EXPECT_GT(grey("hit2", 160, 100), 0u);
  const u32 grown = grey("hit2", 100, 120), fading = grey("hit3", 100, 120);
  EXPECT_GT(grown, fading);
  EXPECT_GT(fading, 0u);
  EXPECT_EQ(grey("hit4", 100, 120), 0u);
  EXPECT_EQ(grey("hit4", 160, 100), 0u);
}

}  // namespace
