// pc_game on the forest disc: stage 0x03's overlay, a game continued into
// the landing site at a first visit, where the area's handler starts the
// arrival scene: watched to its end, and skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/core/forest_disc.h"
#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;

i16 saved_i16(const u8* at) { return static_cast<i16>(at[0] | at[1] << 8); }
bool flag_of(const SaveImage& s, u32 n) { return (s.story_flags[n / 8] & (0x80 >> (n % 8))) != 0; }

// The story flags the runs read: the arrival's end (3), its skip (10), the
// scene's played mark (896 + 8), a walker's arrival (1542), the lock rows'
// flags (locks 2 and 5 engaged, 5's message silenced, 2's not).
constexpr u32 kArrived = 3, kSkipped = 10, kPlayed = 904, kWalkerThere = 1542;
constexpr u32 kLockedA = 2016 + forest_disc::kLockA, kLockedB = 2016 + forest_disc::kLockB,
              kSilentA = 1984 + forest_disc::kLockA, kSilentB = 1984 + forest_disc::kLockB;

class PcGameForest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stage_disc::Stage st = forest_disc::build();
    add_card_screen(st, forest_disc::kCardTexts);
    sd = std::make_unique<StageDisc>(st);
    // A game saved in the landing site (area 0) east of the arrival point,
    // facing -z, with the scene-skip byte a new game sets, on a card.
    int status = 0;
    const std::string pos = std::to_string(forest_disc::kStartX) + ",0," + std::to_string(forest_disc::kStartZ) + ",0";
    const std::string first =
        sd->disc.run("first.json", &status,
                     {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage",
                      std::to_string(forest_disc::kStage), "--save-entry", "0", "--save-pos", pos});
    ASSERT_EQ(status, 0) << first;
    card = sd->disc.t / "continue.mcd";
    ASSERT_NO_FATAL_FAILURE(write_edited_save(sd->disc.root / "build/pc/cards/first.mcd", card, [](SaveImage& s) {
      s.life_max = 80;
      s.block_58[2] = 1;
    }));
  }
  // Two runs of the continued game (in play from pass 494) with the presses
  // `more` besides and `args`, each writing its saves to its own card; the
  // second reads the disc from the CHD. Their standard error; both end
  // normally without a trap and give the same RAM hashes.
  std::vector<std::string> twice(const std::string& more, const std::vector<std::string>& args) {
    const std::string script = continue_presses() + more;
    const fs::path presses = sd->disc.t / "presses.txt";
    qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
    qor_test::make_chd(sd->disc.cue, sd->disc.t / "disc.chd");
    std::vector<std::string> errs;
    for (const std::string run : {"a", "b"}) {
      std::vector<std::string> a = {"--press-file", presses.string(), "--save-card-from", card.string(),
                                    "--save-card", run + ".mcd"};
      a.insert(a.end(), args.begin(), args.end());
      if (run == "b") a.insert(a.end(), {"--chd", (sd->disc.t / "disc.chd").string()});
      int status = 0;
      errs.push_back(sd->disc.run(run + ".json", &status, a));
      EXPECT_EQ(status, 0) << errs.back();
      EXPECT_EQ(trap_of(errs.back()), "") << errs.back();
    }
    const auto a = qor_test::read_file(sd->disc.root / "build/a.json"), b = qor_test::read_file(sd->disc.root / "build/b.json");
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
    return errs;
  }
  SaveImage save(const std::string& run, u32 index) const {
    return saved(sd->disc.root / "build/pc/cards" / (run + ".mcd"), index);
  }
  std::unique_ptr<StageDisc> sd;
  fs::path card;
};

// The first visit, watched: the area entry applies the lock rows; the
// landing site's handler spawns list 0 (its two walkers), makes the landing
// emitters and starts the arrival. The scene holds the player and places
// him at the landing point, its camera looks down on the site from its
// script (the walkers, the player and the emitters' dark puffs below it,
// ground where the follow view has sky), and it opens messages 1 to 4 in the
// window over that view, each showing its own glyph and closed with Cross;
// the fixed-point walker the scene restarts slot 0 as
// walks to its point and says so (flag 1542). At the end the player walks
// again with the follow camera behind him (his body, the sky above the
// horizon, both buffers alike, no window left), facing the scene's heading,
// and flags 3 and 904 are set. Saves before and after tell it; two runs agree.
TEST_F(PcGameForest, TheArrivalPlaysToItsEndWithItsMessagesClosedByCross) {
  const std::string crosses = "pass:600 CROSS\npass:640 CROSS\npass:680 CROSS\npass:720 CROSS\n";
  twice(crosses, {"--save-at", "pass:560", "0", "--save-at", "pass:800", "1", "--dump-vram-at", "pass:590",
                  "build/message1.png", "--dump-vram-at", "pass:621", "build/scene.png", "--dump-vram-at",
                  "pass:760", "build/follow.png"});
  for (const std::string run : {"a", "b"}) {
    const SaveImage held = save(run, 0), after = save(run, 1);
    // Held and placed at the landing point; nothing of the end yet.
    EXPECT_EQ(saved_i16(held.position), forest_disc::kArrivalX);
    EXPECT_EQ(saved_i16(held.position + 4), forest_disc::kArrivalZ);
    for (u32 n : {kArrived, kPlayed, kSkipped}) EXPECT_FALSE(flag_of(held, n)) << n;
    for (u32 n = 1; n <= 4; ++n) EXPECT_FALSE(flag_of(held, forest_disc::kMark + n)) << n;
    // The lock rows of the area entry.
    for (const SaveImage* s : {&held, &after}) {
      EXPECT_TRUE(flag_of(*s, kLockedA));
      EXPECT_TRUE(flag_of(*s, kLockedB));
      EXPECT_FALSE(flag_of(*s, kSilentA));
      EXPECT_TRUE(flag_of(*s, kSilentB));
    }
    // The end: messages 1 to 4 ran, flags 3 and 904, no skip; where he stands.
    for (u32 n = 1; n <= 4; ++n) EXPECT_TRUE(flag_of(after, forest_disc::kMark + n)) << n;
    EXPECT_FALSE(flag_of(after, forest_disc::kMark + 0));
    EXPECT_TRUE(flag_of(after, kArrived));
    EXPECT_TRUE(flag_of(after, kPlayed));
    EXPECT_FALSE(flag_of(after, kSkipped));
    EXPECT_TRUE(flag_of(after, kWalkerThere));
    EXPECT_EQ(saved_i16(after.position), forest_disc::kArrivalX);
    EXPECT_EQ(saved_i16(after.position + 4), forest_disc::kArrivalZ);
    EXPECT_EQ(after.yaw, forest_disc::kArrivalYaw);
  }
  // The scene camera's view while messages 1 and 2 stand open: the puffs
  // dark at the site's west, the player, a walker, the stripe, ground up to
  // the picture's top edge, and ground through the clear border of the
  // window's first glyph cell.
  const fs::path dir = sd->disc.root / "build";
  // The middle of the window's first glyph cell (12 pixels each way).
  const u32 glyph_x = forest_disc::kWindowX + 6, glyph_y = forest_disc::kWindowY + 6;
  std::vector<Spot> scene;
  for (const char* png : {"message1", "scene"})
    for (const Spot& s : {Spot{png, 100, 80, Shows::kSky}, Spot{png, 150, 95, Shows::kBody},
                          Spot{png, 163, 132, Shows::kFoe}, Spot{png, 60, 150, Shows::kStripe},
                          Spot{png, 250, 100, Shows::kGround}, Spot{png, 250, 10, Shows::kGround},
                          Spot{png, forest_disc::kWindowX, glyph_y, Shows::kGround}})
      scene.push_back(s);
  expect_spots(dir, scene);
  // The window shows the open message's own glyph in the font's colour 0, in both buffers.
  for (const auto& [png, n] : {std::pair<const char*, u32>{"message1", 1}, {"scene", 2}}) {
    const u16 want = kit_font_colour(0, 1 + forest_disc::message_glyph(n) % 15) & 0x7FFF;
    const std::vector<u16> got =
        png_pixels(dir / (std::string(png) + ".png"), {{glyph_x, glyph_y}, {glyph_x, 256 + glyph_y}});
    ASSERT_EQ(got.size(), 2u) << png;
    for (u16 c : got) EXPECT_EQ(c, want) << png;
  }
  // The follow view after the end, in both buffers: his body, the sky above
  // the horizon, the ground before him, a walker of list 0 spawned again,
  // and the sky where the window stood.
  expect_spots(dir, {{"follow", 155, 170, Shows::kBody},
                     {"follow", 160, 40, Shows::kSky},
                     {"follow", 250, 200, Shows::kGround},
                     {"follow", 20, 225, Shows::kFoe},
                     {"follow", glyph_x, glyph_y, Shows::kSky}});
}

// The same first visit with Start pressed while the cue part runs (the
// skip byte of a new game lets any scene be skipped): the scene ends through
// its skip before its first message. The player stands at the landing
// point facing the scene's heading, flags 3, 10 and 904 are set, and the
// scene's walkers are released and list 0 spawned again: slot 0 stands
// as the slow walker it spawns as, so the fixed-point walk the scene had
// started never arrives (flag 1542 stays clear), and a walker stands again
// at the spawn point in the follow view, which is back in both buffers.
// Two runs agree.
TEST_F(PcGameForest, StartInTheCuePartSkipsTheArrivalToItsEnd) {
  twice("pass:530 START\n", {"--save-at", "pass:700", "0", "--dump-vram-at", "pass:600", "build/skipped.png"});
  for (const std::string run : {"a", "b"}) {
    const SaveImage s = save(run, 0);
    EXPECT_EQ(saved_i16(s.position), forest_disc::kArrivalX);
    EXPECT_EQ(saved_i16(s.position + 2), -1);
    EXPECT_EQ(saved_i16(s.position + 4), forest_disc::kArrivalZ);
    EXPECT_EQ(s.yaw, forest_disc::kArrivalYaw);
    for (u32 n : {kArrived, kSkipped, kPlayed}) EXPECT_TRUE(flag_of(s, n)) << n;
    EXPECT_FALSE(flag_of(s, kWalkerThere));
    for (u32 n = 0; n <= 4; ++n) EXPECT_FALSE(flag_of(s, forest_disc::kMark + n)) << n;
  }
  expect_spots(sd->disc.root / "build", {{"skipped", 155, 170, Shows::kBody},
                                         {"skipped", 160, 40, Shows::kSky},
                                         {"skipped", 250, 200, Shows::kGround},
                                         {"skipped", 20, 225, Shows::kFoe}});
}

}  // namespace
