// pc_game on the stage disc: the stage's cut scenes, started the ways the
// game starts them, as far as this build reaches, and the sounds of its
// play from the stage's own bank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;

class PcGameStageScene : public GameTest {};

// A scene's stream request on a boot without stream tables: its fatal error.
const std::string kNoStreamTables = "ps1: Cd_enqueue_4_id: stream id ";
// A run that stops in a fatal error (no trap) starting `message` after the line
// `after`.
void expect_stop_after(const std::string &err, const std::string &after, const std::string &message) {
  const std::size_t mark = err.find(after), stop = err.find(message);
  ASSERT_NE(mark, std::string::npos) << err;
  ASSERT_NE(stop, std::string::npos) << err;
  EXPECT_GT(stop, mark) << err;
  EXPECT_EQ(trap_of(err), "") << err;
}

// The scene disc: the way in's end in area 1 is a facing passage whose row
// starts scene 24 in place of the change the first time it is used; the
// boot's scene table names the stage's ruin-exit scene for it. Cross there,
// facing the row's way, starts the scene: it holds the player, stops the
// sound slots and asks for its voice stream 0x20000001, which this disc's
// boot has no stream tables for, so the run stops on that request's fatal
// error, alike in two runs. Turned past an eighth of a turn, the same Cross
// finds no row: no scene, no change, play goes on. Saves written just before
// and just after the press show story flag 40, the row's first-use mark:
// clear before, and after it set only where the scene started.
TEST_F(PcGameStageScene, TheWayOutsFirstUseStartsTheRuinExitSceneInPlaceOfTheChange) {
  stage_disc::Stage st = stage_disc::build({.scene = true});
  add_save_names(st);
  StageDisc sd(st);
  const struct {
    const char *name;
    std::vector<std::string> turn;
    bool starts;
    std::vector<Spot> spots;
  } cases[] = {
      // Facing -z as he arrived: the stripe ahead, the passage's cell (a map
      // tile, no ground drawn) dark at his feet.
      {"facing",
       {},
       true,
       {{"facing", 160, 160, Shows::kBody},
        {"facing", 40, 140, Shows::kGround},
        {"facing", 40, 170, Shows::kStripe},
        {"facing", 280, 170, Shows::kStripe},
        {"facing", 60, 210, Shows::kSky},
        {"facing", 260, 210, Shows::kSky},
        {"facing", 160, 40, Shows::kSky}}},
      // Turned left: open ground where the stripe was.
      {"turned",
       {"--press", "pass:500", "LEFT,40"},
       false,
       {{"turned", 160, 160, Shows::kBody},
        {"turned", 40, 170, Shows::kGround},
        {"turned", 280, 170, Shows::kGround},
        {"turned", 100, 210, Shows::kSky},
        {"turned", 160, 40, Shows::kSky}}},
  };
  // Story flag 40 marks the row's scene as started: its first use only.
  const auto flag_40 = [](const SaveImage &s) { return (s.story_flags[40 / 8] & (0x80 >> (40 % 8))) != 0; };
  for (const auto &c : cases) {
    std::vector<std::string> args = kNewGame;
    args.insert(args.end(), {"--press", "pass:400", "CROSS"});
    args.insert(args.end(), c.turn.begin(), c.turn.end());
    args.insert(args.end(), {"--press", "pass:560", "CROSS"});
    {
      // The saves end the run once written, before the scene's handler runs.
      std::vector<std::string> saves = args;
      const std::string card = std::string(c.name) + ".mcd";
      saves.insert(saves.end(), {"--save-at", "pass:559", "0", "--save-at", "pass:561", "1", "--save-card", card});
      int status = 0;
      const std::string err = sd.disc.run(std::string(c.name) + "-saves.json", &status, saves);
      ASSERT_EQ(status, 0) << err;
      EXPECT_NE(err.find("pc_game: saved " + kit_save_name(1) + " on card 1 at pass=561 "), std::string::npos) << err;
      const fs::path at = sd.disc.root / "build/pc/cards" / card;
      EXPECT_FALSE(flag_40(saved(at, 0))) << c.name;
      EXPECT_EQ(flag_40(saved(at, 1)), c.starts) << c.name;
    }
    args.insert(args.end(), {"--dump-vram-at", "pass:556", "build/" + std::string(c.name) + ".png", "--frames", "660"});
    for (int i = 0; i < (c.starts ? 2 : 1); ++i) {
      int status = 0;
      const std::string err = sd.disc.run(c.name + std::to_string(i) + ".json", &status, args);
      ASSERT_NE(err.find("CROSS down at pass=560 "), std::string::npos) << c.name << err;
      if (c.starts) {
        EXPECT_NE(status, 0);
        expect_stop_after(err, "CROSS down at pass=560 ", kNoStreamTables + "0x20000001");
        EXPECT_EQ(err.find("frames 660 reached"), std::string::npos) << err;
      } else {
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(trap_of(err), "") << err;
        EXPECT_NE(err.find("pc_game: frames 660 reached"), std::string::npos) << err;
      }
    }
    if (c.starts) {
      const auto a = qor_test::read_file(sd.disc.root / "build/facing0.json"),
                 b = qor_test::read_file(sd.disc.root / "build/facing1.json");
      ASSERT_FALSE(a.empty());
      EXPECT_TRUE(a == b);
    }
    expect_spots(sd.disc.root / "build", c.spots);
  }
}

// The stage's own way into its scenes: its frame routine is the scene
// starter, which starts the scene of the first set flag of its list (the
// opening area's entry has just set flag 0x604, the intro's). On the disc
// whose frame slot names it, the intro starts in play, waits for the area's
// fade-in, holds the player and asks for its voice stream 0x20000003: the run
// stops on that request's fatal error (the boot has no stream tables), before
// the way in.
TEST_F(PcGameStageScene, TheStagesSceneStarterStartsTheIntroInPlay) {
  StageDisc sd(stage_disc::build({.scene_starter = true}));
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--trace-state", "--frames", "500"});
  int status = 0;
  const std::string err = sd.disc.run("s.json", &status, args);
  EXPECT_NE(status, 0);
  expect_stop_after(err, "pc_game: main state 3 step 0 at ", kNoStreamTables + "0x20000003");
  // Play goes on only to its step after the area's fade-in.
  const std::size_t play = err.find("pc_game: main state 3 step 0 at "),
                    faded_in = err.find("pc_game: main state", play + 1);
  ASSERT_NE(faded_in, std::string::npos) << err;
  EXPECT_EQ(err.substr(faded_in, 30), "pc_game: main state 3 step 2 a") << err;
  EXPECT_EQ(err.find("pc_game: main state", faded_in + 1), std::string::npos) << err;
  EXPECT_EQ(err.find("CROSS down at pass=400"), std::string::npos) << err;
}

// The number after `key` on the line at `at` (0 when it has none).
u32 field(const std::string &err, std::size_t at, const std::string &key) {
  const std::size_t end = err.find('\n', at), f = err.find(key, at);
  if (f == std::string::npos || f > end) return 0;
  return static_cast<u32>(std::stoul(err.substr(f + key.size()), nullptr, key.back() == 'x' ? 16 : 10));
}

// The vertical blanks at which voice 16 is keyed on, from a --trace-sound run.
std::vector<u32> step_key_ons(const std::string &err) {
  std::vector<u32> at;
  for (std::size_t line = err.find("pc_game: snd key vblank="); line != std::string::npos;
       line = err.find("pc_game: snd key vblank=", line + 1)) {
    const std::size_t end = err.find('\n', line);
    const std::size_t on = err.find(" on mask=0x", line);
    if (on == std::string::npos || on > end) continue;
    if (field(err, line, " on mask=0x") & (1u << stage_disc::kStepVoice)) at.push_back(field(err, line, "vblank="));
  }
  return at;
}


// The stage's sounds: the disc whose area pack carries the stage's bank, the
// run's footfalls on its loop's frames 1 and 5 naming a voice of that bank.
// Up held runs the player forward: from his first footfall on, voice 16 is
// keyed on every fourth frame (eight vertical blanks), none before the press,
// and the run's audio is not silent; two runs give the same RAM hashes. The
// same run on a disc whose packs hold no bank starts nothing and stays silent.
TEST_F(PcGameStageScene, TheRunsFootfallsPlayTheToneOfTheStageBankInItsAreaPack) {
  for (const bool bank : {true, false}) {
    // Each disc is laid out from zeroed RAM, as the game test starts.
    std::fill(ps1ram, ps1ram + PS1_RAM_SIZE, 0);
    StageDisc sd(stage_disc::build({.footsteps = true, .sound_bank = bank}));
    std::vector<std::string> args = kNewGame;
    args.insert(args.end(), {"--press", "pass:400", "CROSS", "--press", "pass:570", "UP,30", "--trace-sound",
                             "--audio-wav", "build/run.wav", "--frames", "660"});
    for (int i = 0; i < (bank ? 2 : 1); ++i) {
      int status = 0;
      const std::string err = sd.disc.run("run" + std::to_string(i) + ".json", &status, args);
      ASSERT_EQ(status, 0) << err;
      EXPECT_NE(err.find("pc_game: frames 660 reached"), std::string::npos) << err;
      const std::size_t down = err.find("UP down at pass=570 ");
      ASSERT_NE(down, std::string::npos) << err;
      const u32 pressed = field(err, down, " vblank=");
      ASSERT_NE(pressed, 0u) << err;
      const std::vector<u32> ons = step_key_ons(err);
      if (bank) {
        ASSERT_GE(ons.size(), 2u) << err;
        EXPECT_GT(ons[0], pressed);
        EXPECT_EQ(ons[1], ons[0] + 8);
        EXPECT_TRUE(wav_sounds(sd.disc.root / "build/run.wav"));
      } else {
        EXPECT_TRUE(ons.empty()) << err;
        EXPECT_FALSE(wav_sounds(sd.disc.root / "build/run.wav"));
      }
    }
    if (bank) {
      const auto a = qor_test::read_file(sd.disc.root / "build/run0.json"),
                 b = qor_test::read_file(sd.disc.root / "build/run1.json");
      ASSERT_FALSE(a.empty());
      EXPECT_TRUE(a == b);
    }
  }
}

}  // namespace

namespace {

using namespace stage_run;

class PcGameRuinExit : public GameTest {};

bool story_flag(const SaveImage &s, u32 n) { return (s.story_flags[n / 8] & (0x80 >> (n % 8))) != 0; }
// The saved point's x and z.
i16 saved_x(const SaveImage &s) { return static_cast<i16>(s.position[0] | s.position[1] << 8); }
i16 saved_z(const SaveImage &s) { return static_cast<i16>(s.position[4] | s.position[5] << 8); }

// The ruin-exit disc with the attack disc's walker in area 1 (its shot kind
// a row that frees the shot at once), continued where a new game stands at
// the passage of area 1, before the walker reaches him. Play goes on: the
// stage's scene starter finds no flag of its list set. The walker's lunge
// costs him two hits of its contact damage and knocks him off the passage;
// he turns back, walks onto it and, facing its way, Cross starts the
// ruin-exit scene: the player held, the scene's voice stream read from the
// disc (the run's audio not silent), the scene camera over its two actors.
// At the end of its rows (or at Start: a new game's option lets every scene
// be skipped) the fade, the life refilled, the seen flag set, the scene's
// flag clear and the change to area 4 at its origin, under the black of the
// closing fade. Area 4's entry flag starts the stage's leaving scene, whose
// fade-in shows the flyer over the ground, bobbing between two pictures
// half its period apart. Saves at moments show the place, life and flags;
// two runs of each give the same RAM hashes.
TEST_F(PcGameRuinExit, TheRuinExitScenePlaysItsStreamAndActorsThenChangesToArea4) {
  stage_disc::Stage st =
      stage_disc::build({.scene = true, .ruin_exit = true, .attack = true, .foe_shot_vanishes = true});
  add_card_screen(st);
  StageDisc sd(st);
  int status = 0;
  std::vector<std::string> args = kNewGame;
  args.insert(args.end(), {"--press", "pass:400", "CROSS", "--save-at", "pass:470", "0", "--save-card", "first.mcd"});
  const std::string first = sd.disc.run("first.json", &status, args);
  ASSERT_EQ(status, 0) << first;
  const fs::path played = sd.disc.root / "build/pc/cards/first.mcd";
  const SaveImage start = saved(played, 0);
  const u16 full = start.life_max;
  ASSERT_GT(full, 2 * stage_disc::kFoeContact);
  EXPECT_EQ(start.life, full);
  EXPECT_EQ(saved_x(start), stage_disc::kEnterX);
  EXPECT_EQ(saved_z(start), stage_disc::kEnterZ);
  const std::string script = continue_presses();
  const fs::path presses = sd.disc.t / "presses.txt";
  qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
  const struct {
    const char *name;
    std::vector<std::string> more;
    std::vector<u32> saves;  // passes of saves 0, 1, ...
  } cases[] = {
      {"rows",
       {"--dump-vram-at", "pass:738", "build/rows.png", "--dump-vram-at", "pass:928", "build/up.png", "--dump-vram-at",
        "pass:960", "build/down.png"},
       {738, 828, 961}},
      {"skip", {"--press", "pass:728", "START"}, {828}},
  };
  for (const auto &c : cases) {
    // Knocked off the passage by the lunge, facing the way he came: a turn
    // toward the passage, the walk onto it, a turn to face its way, Cross.
    std::vector<std::string> run = {"--press-file", presses.string(), "--save-card-from", played.string(),
                                    "--press", "pass:600", "RIGHT,11", "--press", "pass:615", "UP,14",
                                    "--press", "pass:630", "RIGHT,11", "--press", "pass:648", "CROSS",
                                    "--audio-wav", "build/" + std::string(c.name) + ".wav"};
    run.insert(run.end(), c.more.begin(), c.more.end());
    for (u32 i = 0; i < c.saves.size(); ++i)
      run.insert(run.end(), {"--save-at", "pass:" + std::to_string(c.saves[i]), std::to_string(i)});
    for (int i = 0; i < 2; ++i) {
      std::vector<std::string> each = run;
      each.insert(each.end(), {"--save-card", c.name + std::to_string(i) + ".mcd"});
      const std::string err = sd.disc.run(c.name + std::to_string(i) + ".json", &status, each);
      ASSERT_EQ(status, 0) << err;
      EXPECT_EQ(trap_of(err), "") << err;
      EXPECT_NE(err.find("CROSS down at pass=648 "), std::string::npos) << err;
    }
    const auto a = qor_test::read_file(sd.disc.root / ("build/" + std::string(c.name) + "0.json")),
               b = qor_test::read_file(sd.disc.root / ("build/" + std::string(c.name) + "1.json"));
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << c.name;
    EXPECT_TRUE(wav_sounds(sd.disc.root / ("build/" + std::string(c.name) + ".wav"))) << c.name;
  }
  const fs::path cards = sd.disc.root / "build/pc/cards";
  const auto on_passage = [](const SaveImage &s) {
    const i32 lo = 512 * stage_disc::kSceneCell, hi = lo + 512;
    return saved_x(s) >= lo && saved_x(s) < hi && saved_z(s) >= lo && saved_z(s) < hi;
  };
  // Playing its rows: held on the passage, hurt, the row's mark set, not yet seen.
  const SaveImage rows = saved(cards / "rows0.mcd", 0);
  EXPECT_TRUE(story_flag(rows, 40));
  EXPECT_FALSE(story_flag(rows, stage_disc::kSceneSeenFlag));
  EXPECT_TRUE(on_passage(rows)) << saved_x(rows) << "," << saved_z(rows);
  EXPECT_EQ(rows.life, full - 2 * stage_disc::kFoeContact);
  // 90 frames later its 150 frames of rows still run; 223 frames later it
  // has ended in area 4, his life full again, the leaving scene's flag set.
  const SaveImage later = saved(cards / "rows0.mcd", 1);
  EXPECT_TRUE(on_passage(later));
  EXPECT_FALSE(story_flag(later, stage_disc::kSceneSeenFlag));
  EXPECT_EQ(later.life, rows.life);
  const SaveImage ended = saved(cards / "rows0.mcd", 2);
  EXPECT_EQ(ended.life, full);
  EXPECT_TRUE(story_flag(ended, stage_disc::kSceneSeenFlag));
  EXPECT_FALSE(story_flag(ended, stage_disc::kExitFlag));
  EXPECT_TRUE(story_flag(ended, stage_disc::kLeaveFlag));
  EXPECT_EQ(saved_x(ended), 0);
  EXPECT_EQ(saved_z(ended), 0);
  // Start skips its rows: 100 frames later the change is done, the life refilled.
  const SaveImage skipped = saved(cards / "skip0.mcd", 0);
  EXPECT_EQ(skipped.life, full);
  EXPECT_EQ(saved_x(skipped), 0);
  EXPECT_EQ(saved_z(skipped), 0);
  expect_spots(sd.disc.root / "build", {
                                           // The two actors, the sky between and above them, the stripe behind.
                                           {"rows", 110, 70, Shows::kFoe},
                                           {"rows", 220, 70, Shows::kFoe},
                                           {"rows", 160, 70, Shows::kSky},
                                           {"rows", 160, 10, Shows::kSky},
                                           {"rows", 160, 112, Shows::kStripe},
                                           // Area 4: the flyer high over the ground, then low.
                                           {"up", 160, 100, Shows::kFoe},
                                           {"up", 160, 132, Shows::kGround},
                                           {"up", 60, 100, Shows::kGround},
                                           {"up", 160, 200, Shows::kGround},
                                           {"up", 160, 20, Shows::kSky},
                                           {"down", 160, 100, Shows::kGround},
                                           {"down", 160, 132, Shows::kFoe},
                                       });
}

}  // namespace
