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
// The vertical blank of the trace line at `at`.
u32 vblank_of(const std::string& err, std::size_t at) {
  const std::size_t f = err.find(" vblank=", at);
  return f == std::string::npos ? 0 : static_cast<u32>(std::stoul(err.substr(f + 8)));
}

// Whether a WAV file's samples from frame `from` to `to` hold anything but silence.
bool wav_sounds_between(const fs::path& wav, std::size_t from, std::size_t to) {
  const std::vector<unsigned char> b = qor_test::read_file(wav);
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const u32 n = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | static_cast<u32>(b[at + 7]) << 24;
    if (std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + 4) == "data") {
      for (std::size_t i = at + 8 + 4 * from; i < at + 8 + 4 * to && i < at + 8 + n && i < b.size(); ++i)
        if (b[i] != 0) return true;
      return false;
    }
    at += 8 + n;
  }
  ADD_FAILURE() << wav << " has no data chunk";
  return false;
}
constexpr std::size_t kFramesPerVblank = 735;  // 44,100 Hz at 60 vertical blanks a second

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

// The game continued before the gate: Cross on the trigger under the
// player starts the gate walk, which holds him, opens the gate, walks him
// through and sets flag 0x57; the area's handler starts the arena intro,
// which loads its pack and plays its stream from the disc (the run's audio
// silent until then); Start in its rows (it has been seen before) skips it:
// play goes on in area 15 at its centre, facing +z. Two runs give the same
// RAM hashes.
TEST_F(PcGameMainGate, TheGateWalkStartsTheArenaIntroWhoseSkipLeavesThePlayerInArea15) {
  const std::vector<std::string> args = {"--trace-state", "--audio-wav", "build/intro.wav", "--save-at", "pass:525", "0",
                                         "--save-at", "pass:860", "1", "--save-at", "pass:950", "2"};
  std::string err[2];
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    err[i] = run("intro" + std::to_string(i), "pass:520 CROSS\npass:880 START\n", args, &status);
    ASSERT_EQ(status, 0) << err[i];
    EXPECT_EQ(trap_of(err[i]), "") << err[i];
  }
  const auto a = qor_test::read_file(sd->disc.root / "build/intro0.json"),
             b = qor_test::read_file(sd->disc.root / "build/intro1.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  // The walk and the intro hold the player in area 2; after the skip he plays in area 15.
  const std::size_t cross = err[0].find("CROSS down at pass=520 "),
                    start = err[0].find("START down at pass=880 ");
  ASSERT_NE(cross, std::string::npos) << err[0];
  ASSERT_NE(start, std::string::npos) << err[0];
  const std::size_t scene = err[0].find("area=2 play=0 input=0", cross), arena = err[0].find("area=15 play=1", start);
  EXPECT_LT(scene, start) << err[0];
  EXPECT_NE(arena, std::string::npos) << err[0];
  const SaveImage walked = save("intro0", 0), intro = save("intro0", 1), arena15 = save("intro0", 2);
  EXPECT_FALSE(flag_of(walked, mg::kFlagIntro));
  EXPECT_EQ(saved_i16(walked.position + 4), mg::kStartZ);
  EXPECT_TRUE(flag_of(intro, mg::kFlagIntro));
  EXPECT_EQ(intro.block_4c[5], 2) << "the intro's set in area 2";
  EXPECT_EQ(arena15.block_4c[5], 15);
  EXPECT_EQ(saved_i16(arena15.position), 0);
  EXPECT_EQ(saved_i16(arena15.position + 2), -1);
  EXPECT_EQ(saved_i16(arena15.position + 4), 0);
  EXPECT_EQ(arena15.yaw, 2048);
  EXPECT_FALSE(flag_of(arena15, mg::kFlagFoeDown));
  // The stream: nothing sounds before the walk, the intro's stream before the skip.
  const fs::path wav = sd->disc.root / "build/intro.wav";
  const std::size_t at_cross = kFramesPerVblank * vblank_of(err[0], cross),
                    at_start = kFramesPerVblank * vblank_of(err[0], start);
  EXPECT_FALSE(wav_sounds_between(wav, 0, at_cross));
  EXPECT_TRUE(wav_sounds_between(wav, at_cross, at_start));
}

}  // namespace
