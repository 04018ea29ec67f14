// pc_game on the main-gate disc: the boss the title sequence brings, kicked
// to its defeat, and the finale played through to the request for stage
// 0x1B, which this disc does not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/core/main_gate_fight.h"
#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;
namespace mg = main_gate_disc;
namespace mf = main_gate_fight;

bool flag_of(const SaveImage& s, u32 n) { return (s.story_flags[n / 8] & (0x80 >> (n % 8))) != 0; }

class PcGameMainGateFight : public GameTest {};

// Moments of the run (passes).
constexpr u32 kBarFull = mf::kFightFrom, kBarLowered = 3500, kBursts = 4886, kBrightened = 5140, kSecondHalf = 5320,
              kFinaleEnded = 5768;
constexpr u32 kSeenFinale = 0x380 + 0x46;
// The kicks: every 12 frames from the boss's arrival until after its fall.
constexpr u32 kKicksFrom = mf::kFightFrom, kKicksTo = 5000, kKickEvery = 12;

// The game continued before the gate and brought to the boss (the title
// sequence's way: the walk, the arena intro skipped, the arena foe kicked
// down); then a kick every 12 frames. The boss's bar, four pixels of fill (a
// life of 4 << 8, a kick takes 8), is whole at its arrival and two pixels
// shorter by pass 3500, while the boss chooses and runs its attacks around
// the player. At its fall its joints burst; 80 frames in, flag 0x6C is set
// and the finale starts: its first stream plays from the disc over data pack
// 192; row 0x03 moves the set to area 13 with backdrop layer 3 over the sky
// under the brightening tile, rows 0x06 and 0x07 to areas 12 and 15; row
// 0x14 to area 14 with backdrop layer 2, loads pack 193 and plays the second
// stream; row 0x15 brings the set
// back to area 15, the player and the companion walk off under fade 10, and
// the finish ends the scene (its seen flag set) and asks for stage 0x1B,
// area 1. The stage set-up stops the run there with its fatal error (row 27
// of its first table is empty on this disc), alike in two runs, without a
// trap.
TEST_F(PcGameMainGateFight, KicksFellTheBossAndTheFinalePlaysToTheRequestForStage1B) {
  stage_disc::Stage st = mf::build();
  add_card_screen(st, mg::kCardTexts);
  StageDisc sd(st, mg::scene_packs());
  int status = 0;
  const std::string first = sd.disc.run("first.json", &status, mf::first_save_args());
  ASSERT_EQ(status, 0) << first;
  const fs::path card = sd.disc.t / "continue.mcd";
  ASSERT_NO_FATAL_FAILURE(write_edited_save(sd.disc.root / "build/pc/cards/first.mcd", card,
                                            [](SaveImage& s) { mf::edit_save(s); }));
  std::string script = continue_presses() + mf::to_boss_presses();
  for (u32 at = kKicksFrom; at <= kKicksTo; at += kKickEvery) script += "pass:" + std::to_string(at) + " SQUARE\n";
  const fs::path presses = sd.disc.t / "presses.txt";
  qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
  const std::string stop = "ps1: stage first set-up table: entry 27 of the table at 0x8008980C is 0";
  std::string err[2];
  for (int i = 0; i < 2; ++i) {
    const std::string run = i == 0 ? "a" : "b";
    std::vector<std::string> args = {"--press-file", presses.string(), "--card1", card.string(), "--trace-state",
                                     "--audio-wav", "build/" + run + ".wav", "--frames", "8000"};
    for (const u32 p : {kBarFull, kBarLowered, kBursts, kBrightened, kSecondHalf})
      args.insert(args.end(), {"--dump-vram-at", "pass:" + std::to_string(p),
                               "build/" + run + std::to_string(p) + ".png"});
    err[i] = sd.disc.run(run + ".json", &status, args);
    EXPECT_NE(status, 0) << err[i];
    EXPECT_EQ(trap_of(err[i]), "") << err[i];
    // In play, the stage change asked for, then the stop.
    const std::size_t change = err[i].find("main state 3 step 3 at pass="), at = err[i].find(stop, change);
    ASSERT_NE(change, std::string::npos) << err[i];
    EXPECT_NE(at, std::string::npos) << err[i];
    EXPECT_EQ(err[i].find("pc_game: frames 8000 reached"), std::string::npos) << err[i];
  }
  const auto hashes_a = qor_test::read_file(sd.disc.root / "build/a.json"),
             hashes_b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(hashes_a.empty());
  EXPECT_TRUE(hashes_a == hashes_b);

  // A save between the finale's end and the stop (a save ends its run, and
  // one written in the fight would change the fight after it): flag 0x6C
  // and the finale's seen flag set, the set back in area 15.
  const std::string saved_run =
      sd.disc.run("c.json", &status,
                  {"--press-file", presses.string(), "--save-card-from", card.string(), "--save-card", "c.mcd",
                   "--save-at", "pass:" + std::to_string(kFinaleEnded), "0"});
  ASSERT_EQ(status, 0) << saved_run;
  const SaveImage ended = saved(sd.disc.root / "build/pc/cards/c.mcd", 0);
  EXPECT_TRUE(flag_of(ended, mg::kFlagFoeDown));
  EXPECT_TRUE(flag_of(ended, mg::kFlagBossDown));
  EXPECT_TRUE(flag_of(ended, kSeenFinale));
  EXPECT_EQ(ended.block_4c[5], 15);

  // The bar: fill over x 284-287 at the boss's arrival, over 286-287 by
  // pass 3500; then sky where the second half's backdrop (the foe's colour)
  // will be and where the fall's bursts (greys) will be.
  const std::string full = "a" + std::to_string(kBarFull), lowered = "a" + std::to_string(kBarLowered),
                    bursts = "a" + std::to_string(kBursts), second = "a" + std::to_string(kSecondHalf);
  const u32 y = mf::kBarTop + 2;
  std::vector<Spot> spots = {{full.c_str(), mf::kBarRight - 5, y, Shows::kSky}};
  for (u32 x = mf::kBarRight - 4; x < mf::kBarRight; ++x) {
    spots.push_back({full.c_str(), x, y, Shows::kHud});
    spots.push_back({lowered.c_str(), x, y, x < mf::kBarRight - 2 ? Shows::kSky : Shows::kHud});
  }
  const std::vector<std::pair<u32, u32>> sky = {{40, 40}, {100, 60}, {200, 40}, {280, 60}};
  for (const auto& [x, sy] : sky) {
    spots.push_back({lowered.c_str(), x, sy, Shows::kSky});
    spots.push_back({second.c_str(), x, sy, Shows::kFoe});
  }
  expect_spots(sd.disc.root / "build", spots);
  std::vector<std::pair<u32, u32>> at;
  for (const auto& [x, sy] : sky)
    if (x < 280)
      for (u32 top : {0u, 256u}) at.emplace_back(x, top + sy);
  for (const u16 c : png_pixels(sd.disc.root / "build" / (bursts + ".png"), at)) {
    const u32 r = c & 31, g = (c >> 5) & 31, b = (c >> 10) & 31;
    EXPECT_TRUE(r == g && g == b && r >= 4) << std::hex << c;
  }
  // In area 13 the backdrop (layer 3, the same cell) lies under the
  // brightening tile: each channel 48 >> 3 above the plain backdrop's.
  const std::vector<u16> plain = png_pixels(sd.disc.root / "build" / (second + ".png"), at),
                         lit = png_pixels(sd.disc.root / "build" / ("a" + std::to_string(kBrightened) + ".png"), at);
  ASSERT_EQ(plain.size(), lit.size());
  for (std::size_t i = 0; i < plain.size(); ++i)
    for (u32 shift : {0u, 5u, 10u})
      EXPECT_EQ(lit[i] >> shift & 31, std::min(31u, (plain[i] >> shift & 31u) + 6)) << i << " " << std::hex << lit[i];

  // The streams: the fight is silent; the finale's first stream sounds
  // before its second half, the second in it.
  const std::string& e = err[0];
  const auto line = [&](const std::string& text, std::size_t from = 0) {
    const std::size_t l = e.find(text, from);
    EXPECT_NE(l, std::string::npos) << text;
    return l;
  };
  const auto dump = [&](u32 pass) { return line("dumped moment pass:" + std::to_string(pass) + " "); };
  const std::size_t scene = line("area=15 play=0", dump(kBarLowered)), change = line("main state 3 step 3 at pass=");
  const fs::path wav = sd.disc.root / "build/a.wav";
  const auto frame = [&](std::size_t l) { return kFramesPerVblank * vblank_of(e, l); };
  EXPECT_FALSE(wav_sounds_between(wav, frame(dump(kBarFull)), frame(dump(kBarLowered))));
  EXPECT_TRUE(wav_sounds_between(wav, frame(scene), frame(dump(kSecondHalf))));
  EXPECT_TRUE(wav_sounds_between(wav, frame(dump(kSecondHalf)), frame(change)));
}

}  // namespace
