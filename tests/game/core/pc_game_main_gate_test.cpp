// pc_game on the main-gate disc: stage 0x1A's overlay, a game continued into
// area 2 before the gate, whose walk starts the arena intro.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/core/main_gate_disc.h"
#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;
namespace mg = main_gate_disc;

bool flag_of(const SaveImage& s, u32 n) { return (s.story_flags[n / 8] & (0x80 >> (n % 8))) != 0; }
i16 saved_i16(const u8* at) { return static_cast<i16>(at[0] | at[1] << 8); }


class PcGameMainGate : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stage_disc::Stage st = mg::build();
    add_card_screen(st, mg::kCardTexts);
    sd = std::make_unique<StageDisc>(st, mg::scene_packs());
    // A game saved in area 2 at the walk's start facing the gate, the arena
    // intro seen once (so Start may skip it), its flag 0x57 clear.
    int status = 0;
    const std::string pos = std::to_string(mg::kStartX) + ",-1," + std::to_string(mg::kStartZ) + "," +
                            std::to_string(mg::kStartYaw);
    const std::string first =
        sd->disc.run("first.json", &status,
                     {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage",
                      std::to_string(mg::kStage), "--save-entry", "2", "--save-pos", pos});
    ASSERT_EQ(status, 0) << first;
    card = sd->disc.t / "continue.mcd";
    ASSERT_NO_FATAL_FAILURE(write_edited_save(sd->disc.root / "build/pc/cards/first.mcd", card, [](SaveImage& s) {
      s.story_flags[mg::kSeenIntro / 8] |= c_u8(0x80 >> (mg::kSeenIntro % 8));
      s.life = s.life_max = 80;
      s.weapons[1] = s.weapons[3] = 1;  // the arm weapon: the kick
    }));
  }
  // A run of the continued game (in play from pass 494) with the presses
  // `more` besides and `args`, its saves on its own card; its standard error.
  std::string run(const std::string& name, const std::string& more, const std::vector<std::string>& args, int* status) {
    const std::string script = continue_presses() + more;
    const fs::path presses = sd->disc.t / (name + ".txt");
    qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
    std::vector<std::string> a = {"--press-file", presses.string(), "--save-card-from", card.string(), "--save-card",
                                  name + ".mcd"};
    a.insert(a.end(), args.begin(), args.end());
    return sd->disc.run(name + ".json", status, a);
  }
  SaveImage save(const std::string& name, u32 index) const {
    return saved(sd->disc.root / "build/pc/cards" / (name + ".mcd"), index);
  }
  std::unique_ptr<StageDisc> sd;
  fs::path card;
};

// The presses after the continue, the kicks until the foe has fallen.
std::string fight_presses() { return mg::gate_presses(1490); }

// The game continued before the gate: Cross on the trigger under the
// player starts the gate walk, which holds him, opens the gate, walks him
// through and sets flag 0x57; the area's handler starts the arena intro,
// which loads its pack and plays its stream from the disc (the run's audio
// silent until then); Start in its rows (it has been seen before) skips it:
// play goes on in area 15 at its centre, facing +z, with the arena foe and
// its HUD bar. The foe fades and comes back 768 from the centre; walked up
// to it, the player kicks it (eight a kick) until its life is gone: its
// defeat sets flag 0x58 and the title sequence plays on its streams, posing
// the player, to its end, which leaves him at the arena's entry with the
// boss before him and the boss's bar in the HUD; flag 0x6C stays clear.
// Two runs give the same RAM hashes.
TEST_F(PcGameMainGate, TheArenaIntroSkippedTheFoeKickedDownAndTheTitleSequenceBringTheBoss) {
  const std::vector<std::string> args = {
      "--trace-state", "--audio-wav", "build/gate.wav", "--dump-vram-at", "pass:1050", "build/foe.png",
      "--dump-vram-at", "pass:1890", "build/boss.png", "--save-at", "pass:525", "0", "--save-at", "pass:925", "1",
      "--save-at", "pass:1200", "2", "--save-at", "pass:1600", "3", "--save-at", "pass:1895", "4"};
  std::string err[2];
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    err[i] = run("gate" + std::to_string(i), fight_presses(), args, &status);
    ASSERT_EQ(status, 0) << err[i];
    EXPECT_EQ(trap_of(err[i]), "") << err[i];
  }
  const auto a = qor_test::read_file(sd->disc.root / "build/gate0.json"),
             b = qor_test::read_file(sd->disc.root / "build/gate1.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  // The walk and the intro hold the player in area 2; after the skip he
  // plays in area 15, until the title sequence holds him and lets him go.
  const std::string& e = err[0];
  const std::size_t cross = e.find("CROSS down at pass=520 "), start = e.find("START down at pass=880 ");
  ASSERT_NE(cross, std::string::npos) << e;
  ASSERT_NE(start, std::string::npos) << e;
  const std::size_t intro = e.find("area=2 play=0 input=0", cross), arena = e.find("area=15 play=1", start),
                    title = e.find("area=15 play=0", arena), after = e.find("area=15 play=1", title);
  EXPECT_LT(intro, start) << e;
  ASSERT_NE(title, std::string::npos) << e;
  EXPECT_NE(after, std::string::npos) << e;
  const SaveImage walk = save("gate0", 0), arena15 = save("gate0", 1), fight = save("gate0", 2),
                  titled = save("gate0", 3), boss = save("gate0", 4);
  EXPECT_FALSE(flag_of(walk, mg::kFlagIntro));
  EXPECT_EQ(walk.block_4c[5], 2);
  EXPECT_EQ(saved_i16(walk.position + 4), mg::kStartZ);
  for (const SaveImage* s : {&arena15, &fight, &titled, &boss}) {
    EXPECT_TRUE(flag_of(*s, mg::kFlagIntro));
    EXPECT_EQ(s->block_4c[5], 15);
    EXPECT_FALSE(flag_of(*s, mg::kFlagBossDown));
  }
  EXPECT_EQ(saved_i16(arena15.position), 0);
  EXPECT_EQ(saved_i16(arena15.position + 2), -1);
  EXPECT_EQ(saved_i16(arena15.position + 4), 0);
  EXPECT_EQ(arena15.yaw, 2048);
  // Kicking: the foe still up, the player where Up took him.
  EXPECT_FALSE(flag_of(fight, mg::kFlagFoeDown));
  EXPECT_EQ(saved_i16(fight.position + 4), mg::kFoeZ - 64);
  // The title sequence's first row poses the player; its end stands him at the entry again.
  EXPECT_TRUE(flag_of(titled, mg::kFlagFoeDown));
  EXPECT_EQ(saved_i16(titled.position + 2), -193);
  EXPECT_EQ(saved_i16(titled.position + 4), 1500);
  EXPECT_TRUE(flag_of(boss, mg::kFlagFoeDown));
  EXPECT_EQ(saved_i16(boss.position + 2), -1);
  EXPECT_EQ(saved_i16(boss.position + 4), 0);
  // The streams: nothing sounds before the walk; the intro's before the
  // skip; nothing in the arena before the title sequence, its streams in it.
  const fs::path wav = sd->disc.root / "build/gate.wav";
  const auto at = [&](const std::string& line) {
    const std::size_t l = e.find(line);
    EXPECT_NE(l, std::string::npos) << line;
    return kFramesPerVblank * vblank_of(e, l);
  };
  const std::size_t walked = at("CROSS down at pass=520 "), skipped = at("START down at pass=880 "),
                    in_arena = at(" on card 1 at pass=925 "), fighting = at(" on card 1 at pass=1200 "),
                    in_title = at(" on card 1 at pass=1600 "), ended = at(" on card 1 at pass=1895 ");
  EXPECT_FALSE(wav_sounds_between(wav, 0, walked));
  EXPECT_TRUE(wav_sounds_between(wav, walked, skipped));
  EXPECT_FALSE(wav_sounds_between(wav, in_arena, fighting));
  EXPECT_TRUE(wav_sounds_between(wav, in_title, ended));
  // The foe looms over the player, its bar in the HUD; after the title
  // sequence the boss stands beyond him and the bar is the boss's: its fill
  // (a pixel at the bar's point) tinted by the boss's colour word, which
  // keeps the HUD's yellow, where the foe's darker one does not.
  const u32 fill_x = mg::kBarRight - 1, bar_y = mg::kBarTop + 2;
  expect_spots(sd->disc.root / "build", {{"foe", 160, 90, Shows::kFoe},
                                         {"foe", 160, 150, Shows::kBody},
                                         {"foe", 268, bar_y, Shows::kHud},
                                         {"foe", fill_x, bar_y, Shows::kGround},
                                         {"foe", 160, 40, Shows::kSky},
                                         {"boss", 158, 100, Shows::kFoe},
                                         {"boss", 160, 150, Shows::kBody},
                                         {"boss", 268, bar_y, Shows::kHud},
                                         {"boss", fill_x, bar_y, Shows::kHud},
                                         {"boss", 240, bar_y, Shows::kSky}});
}

}  // namespace

