// pc_game on a written disc: a boot executable whose data tables name this
// build's routines (tools/mkboot.py), a data pack, the start-up into the frame
// loop through the main table, and RAM-hash runs that repeat exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "console/card/card.h"
#include "console/card/card_image.h"
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/core/boot_disc.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/core/stage_disc.h"
#include "tests/game/core/title_disc.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/pack_builder.h"
#include "tests/game/kit/text_kit.h"
#include "tools/disc_fixture.h"

namespace {

using namespace boot_disc;

// A window run's X server of its own. The GL driver's allocations outlive its
// unloading where the leak checker cannot name them; our own code's leaks show
// in the headless runs.
std::string window_wrapper() {
  return "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " +
         quote(QOR_SOURCE_DIR "/tests/support/xvfb_run.sh") + " ";
}

// Where a game started on these discs stops: they hold no stage.
std::string no_stage_setup(u32 stage) {
  return "ps1: stage first set-up table: entry " + std::to_string(stage) + " of the table at 0x8008980C is 0";
}

// The title tables and what a game's start reads besides: the weapons' level
// rows (every weapon shares one set, maximum energy 100 + level).
constexpr Ps1Address kWeaponRows = 0x80031100;
std::vector<std::string> game_tables() {
  std::vector<std::string> args = title_tables();
  std::vector<i32> rows;
  for (i32 level = 0; level < 8; ++level) rows.insert(rows.end(), {level, 100 + level, 0, 0});
  args.insert(args.end(), {"--words", hex(kWeaponLevelTables) + "=" + words(std::vector<u32>(16, kWeaponRows)),
                           "--halves", hex(kWeaponRows) + "=" + halves(rows)});
  return args;
}

// The build's tables give the routines' console addresses.
class PcGameDisc : public GameTest {};

TEST_F(PcGameDisc, StartUpEntersTheFrameLoopThroughTheMainTableAndStopsWhereTheDiscHoldsNoTitlePack) {
  struct Case {
    u32 debug_trap;
    const char* stop;
    const char* where;
  } cases[] = {
      // The boot task reads the boot and text packs, then hands slot 0 to the
      // title task, which resets the HUD and reads the title's pack: this disc
      // holds none, and the empty sectors it reads are no pack.
      {0, "ps1: data pack 20, chunk 1 (sector 0 of the pack)", ""},
      // A set trap word skips the crash handler and ends the first pass in the break trap.
      {1, "ps1: break 1, 0: the game's break trap", ""},
  };
  for (const Case& c : cases) {
    BootDisc disc(boot_tables(c.debug_trap));
    int status = 0;
    const std::string err = disc.run("h.json", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find(c.stop), std::string::npos) << err;
    EXPECT_NE(err.find(c.where), std::string::npos) << err;
    EXPECT_TRUE(fs::is_regular_file(disc.root / "build/h.json"));
  }
}

TEST_F(PcGameDisc, TwoRunsOnTheSameDiscWriteTheSameRamHashes) {
  BootDisc disc(boot_tables(1));
  int status = 0;
  disc.run("a.json", &status);
  disc.run("b.json", &status);
  const auto a = qor_test::read_file(disc.root / "build/a.json"), b = qor_test::read_file(disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  const std::string text(a.begin(), a.end());
  EXPECT_NE(text.find("\"exe_sha1\": \"" + disc.sha1 + "\""), std::string::npos) << text.substr(0, 300);
}


// The pass at which the title screen stands still, its lower quads shown.
constexpr const char* kTitleShown = "pass:100";
constexpr const char* kTitleFrames = "110";

// The title disc: the boot task hands slot 0 to the title task, which reads
// the title pack and asks for the title music, and the title picture is drawn
// into both display buffers of video memory. The same run twice on its cue
// sheet, on its CHD and under the window front end passes the same RAM at
// every checkpoint and draws the same video memory.
TEST_F(PcGameDisc, TheTitleIsDrawnFromItsPackTheSameOnCueChdAndInAWindow) {
  BootDisc disc(title_tables(), {{kTitlePack, "TITLE.PAK", 320, title_disc::pack(true)}});
  qor_test::make_chd(disc.cue, disc.t / "disc.chd");
  const struct {
    const char* name;
    std::vector<std::string> source;
    std::string wrapper;
  } runs[] = {
      {"cue", {}, ""},
      {"again", {}, ""},
      {"chd", {"--chd", (disc.t / "disc.chd").string()}, ""},
      {"window", {"--window"}, window_wrapper()},
  };
  std::vector<std::string> texts;
  std::vector<std::vector<unsigned char>> pictures;
  for (const auto& r : runs) {
    int status = 0;
    std::vector<std::string> extra = r.source;
    const std::string png = std::string("build/") + r.name + ".png";
    extra.insert(extra.end(), {"--frames", kTitleFrames, "--dump-vram-at", kTitleShown, png});
    const std::string err = disc.run(std::string(r.name) + ".json", &status, extra, r.wrapper);
    EXPECT_EQ(status, 0) << r.name << err;
    EXPECT_NE(err.find(std::string("pc_game: dumped moment ") + kTitleShown + " (1024x512) to "), std::string::npos)
        << err;
    const auto bytes = qor_test::read_file(disc.root / (std::string("build/") + r.name + ".json"));
    texts.emplace_back(bytes.begin(), bytes.end());
    pictures.push_back(qor_test::read_file(disc.root / png));
  }
  // Before the frame loop, then after the boot, text and title packs' reads.
  std::size_t finished = 0;
  for (std::size_t at = 0; (at = texts[0].find("\"kind\": \"cd_finish\"", at)) != std::string::npos; ++at)
    ++finished;
  EXPECT_EQ(finished, 3u) << texts[0].substr(0, 2000);
  EXPECT_NE(texts[0].find("\"kind\": \"main\""), std::string::npos);
  for (std::size_t i = 1; i < texts.size(); ++i) {
    EXPECT_TRUE(texts[i] == texts[0]) << runs[i].name;
    EXPECT_TRUE(pictures[i] == pictures[0]) << runs[i].name;
  }

  // In each buffer (drawn at y 0 and y 256): the background halves, the
  // second mirrored, the logo and the lower quads in their palettes' colours;
  // and the palette rows as the live bank uploaded them.
  using title_disc::colour;
  const struct {
    u32 x, y;
    u16 want;
  } spots[] = {{10, 50, colour(498, 1)},  {150, 50, colour(498, 4)}, {170, 50, colour(498, 4)},
               {310, 50, colour(498, 1)}, {160, 140, colour(496, 9)}, {60, 180, colour(497, 3)}};
  std::vector<std::pair<u32, u32>> at;
  std::vector<u16> want;
  for (u32 top : {0u, 256u})
    for (const auto& s : spots) {
      at.emplace_back(s.x, top + s.y);
      want.push_back(s.want & 0x7FFF);
    }
  for (auto [row, i] : {std::pair{496u, 9u}, {497u, 3u}, {498u, 4u}}) {
    at.emplace_back(i, row);
    want.push_back(colour(row, i) & 0x7FFF);
  }
  EXPECT_EQ(png_pixels(disc.root / "build/cue.png", at), want);
}

// Scripted presses on the title disc: Start on the title screen opens the
// menu, Down and Up move between its tabs, Cross on the first starts a new
// game: the main game task's first state resets the player and the stage
// entry stops where the disc holds no stage.
TEST_F(PcGameDisc, ScriptedPressesOpenTheTitleMenuAndANewGameRunsToTheStageThisDiscLacks) {
  BootDisc disc(game_tables(), {{kTitlePack, "TITLE.PAK", 320, title_disc::pack(true)}});
  const fs::path presses = disc.t / "presses.txt";
  const std::string text = "pass:300 DOWN\npass:330 UP\n# the new game\npass:360 CROSS\n";
  qor_test::write_file(presses, std::vector<unsigned char>(text.begin(), text.end()));
  int status = 0;
  const std::string err =
      disc.run("h.json", &status,
               {"--press", "pass:200", "START", "--press-file", presses.string(), "--dump-vram-at", "pass:320",
                "build/tab1.png", "--dump-vram-at", "pass:350", "build/tab0.png"});
  EXPECT_NE(status, 0);
  // The new game's stage entry, well before the title's countdown would have
  // started an attract stage: stage 0's set-up routine is stage data.
  EXPECT_NE(err.find(no_stage_setup(0)), std::string::npos) << err;
  EXPECT_EQ(err.find("pc_missing_func"), std::string::npos) << err;
  EXPECT_NE(err.find("press 4 pass:360 CROSS down at pass=360 "), std::string::npos) << err;
  // The menu after Down, then after Up: the current tab in palette x 32, the other in x 16.
  using title_disc::colour;
  for (const char* shot : {"tab1", "tab0"}) {
    SCOPED_TRACE(shot);
    const bool tab1 = shot == std::string("tab1");
    std::vector<std::pair<u32, u32>> at;
    std::vector<u16> want;
    for (u32 top : {0u, 256u}) {
      at.insert(at.end(), {{110, top + 155}, {110, top + 170}});
      want.push_back(colour(497, (tab1 ? 16 : 32) + 3) & 0x7FFF);
      want.push_back(colour(497, (tab1 ? 32 : 16) + 3) & 0x7FFF);
    }
    EXPECT_EQ(png_pixels(disc.root / "build" / (std::string(shot) + ".png"), at), want);
  }
}

// The WAV's frames as a list of the first frame with any sound and the
// loudest sample, read with Python's wave module.
constexpr const char* kWavLoudness = R"PY(
import array, sys, wave
w = wave.open(sys.argv[1], "rb")
assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 44100), w.getparams()
a = array.array("h", w.readframes(w.getnframes()))
first = next((i // 2 for i, v in enumerate(a) if v), -1)
print(w.getnframes(), first, max(abs(v) for v in a))
)PY";

// The title path's sounds on the title disc: the title pack loads a bank and
// a sequence, and the menu's accept sound, which the disc's sound id table
// names as that sequence, plays it when Start opens the menu.
TEST_F(PcGameDisc, StartOnTheTitlePlaysTheSequenceOfItsSoundIntoTheWav) {
  std::vector<std::string> tables = title_tables();
  std::string entry;
  for (u8 b : title_disc::music_entry()) entry += (entry.empty() ? "" : ",") + std::to_string(b);
  tables.insert(tables.end(), {"--bytes", hex(kSoundIdTableAddr + 4 * title_disc::kMusicId) + "=" + entry});
  BootDisc disc(tables, {{kTitlePack, "TITLE.PAK", 320, title_disc::pack(true, true)}});
  int status = 0;
  const std::string out = disc.run("h.json", &status,
                                   {"--press", "pass:200", "START", "--frames", "260", "--audio-wav",
                                    "build/title.wav", "--trace-sound"});
  ASSERT_EQ(status, 0) << out;
  // The sequence opened on the bank's library id and played; its two notes
  // keyed the tone at its centre pitch and an octave above.
  EXPECT_NE(out.find(" SsSeqOpen " + std::to_string(static_cast<i32>(kSequenceDataBase)) + " 0 "), std::string::npos)
      << out.substr(0, 4000);
  EXPECT_NE(out.find(" SsSeqPlay "), std::string::npos);
  const std::size_t c = out.find(" pitch=0x1000 "), octave = out.find(" pitch=0x2000 ");
  EXPECT_NE(c, std::string::npos);
  EXPECT_NE(octave, std::string::npos);
  EXPECT_LT(c, octave);
  // Silent until the press, then sounding.
  const fs::path script = disc.t / "loud.py";
  qor_test::write_file(script, std::vector<unsigned char>(kWavLoudness, kWavLoudness + std::strlen(kWavLoudness)));
  const std::string wav = shell("python3 " + quote(script.string()) + " " +
                                    quote((disc.root / "build/title.wav").string()),
                                &status);
  ASSERT_EQ(status, 0) << wav;
  u32 frames = 0, peak = 0;
  i64 first = 0;
  ASSERT_EQ(std::sscanf(wav.c_str(), "%u %ld %u", &frames, &first, &peak), 3) << wav;
  // 260 passes of two vertical blanks of 735 frames.
  EXPECT_GT(frames, 260u * 2 * 735 - 2000);
  // The press at pass 200: no sound before it.
  EXPECT_GT(first, 199 * 2 * 735);
  EXPECT_GT(peak, 1000u);
}

// Playing through the window: the launcher opens on the player settings'
// disc, a click on Start runs the game in its window, and the title it draws
// is the headless run's.
TEST_F(PcGameDisc, TheLauncherStartsTheTitleDiscAndItsWindowDrawsTheHeadlessRunsTitle) {
  BootDisc disc(title_tables(), {{kTitlePack, "TITLE.PAK", 320, title_disc::pack(true)}});
  std::string supported = QOR_SUPPORTED_EXE_SHA1;
  for (char& c : supported) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!supported.empty() && supported != disc.sha1)
    GTEST_SKIP() << "the launcher takes only discs of this build's supported digest " << supported;
  int status = 0;
  const std::string headless =
      disc.run("headless.json", &status, {"--frames", kTitleFrames, "--dump-vram-at", kTitleShown, "build/headless.png"});
  ASSERT_EQ(status, 0) << headless;
  const fs::path config = disc.t / "config";
  fs::create_directories(config / "qor-pc");
  const std::string settings = "[game]\ndisc=" + disc.cue.string() + "\n";
  qor_test::write_file(config / "qor-pc/config.ini", std::vector<unsigned char>(settings.begin(), settings.end()));
  fs::create_directories(disc.t / "data");
  const std::string out =
      shell("cd " + quote(disc.t.path.string()) + " && HOME=" + quote((disc.t / "home").string()) +
                " XDG_CONFIG_HOME=" + quote(config.string()) + " XDG_DATA_HOME=" + quote((disc.t / "data").string()) +
                " " + window_wrapper() + "python3 " +
                quote(QOR_SOURCE_DIR "/tests/game/core/launcher_start.py") + " " + quote(QOR_BINARY_DIR "/pc_game") +
                " --data-root " + quote(disc.root.string()) + " --launcher --exe-sha1 " + disc.sha1 +
                " --frames " + kTitleFrames + " --dump-vram-at " + kTitleShown + " build/launched.png",
            &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\nexit 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find(std::string("pc_game: frames ") + kTitleFrames + " reached"), std::string::npos) << out;
  const auto launched = qor_test::read_file(disc.root / "build/launched.png");
  ASSERT_FALSE(launched.empty()) << out;
  EXPECT_TRUE(launched == qor_test::read_file(disc.root / "build/headless.png"));
}

// The save files' names, as the boot executable holds them.
constexpr Ps1Address kNameTexts = kSaveNameTexts;
std::string save_name(u32 slot) { return kit_save_name(slot); }

std::vector<std::string> save_tables() {
  std::vector<std::string> args = boot_tables(0);
  auto text = [&](Ps1Address at, const std::string& s) {
    std::string bytes;
    for (char c : s + std::string(1, '\0')) bytes += (bytes.empty() ? "" : ",") + std::to_string(int(c));
    args.insert(args.end(), {"--bytes", hex(at) + "=" + bytes});
    return at;
  };
  std::vector<u32> names;
  for (u32 i = 0; i < kSaveSlots; ++i) names.push_back(text(kNameTexts + 32 * i, save_name(i)));
  args.insert(args.end(), {"--words", hex(kSaveFileNamesAddr) + "=" + words({names[0], names[1], names[2], names[3],
                                                                             names[4]})});
  args.insert(args.end(), {"--words", hex(kCardDevicePrefixesAddr) + "=" +
                                          words({text(kNameTexts + 0xA0, "bu00:"), text(kNameTexts + 0xA8, "bu10:")})});
  // The saved stage keeps no node choices.
  args.insert(args.end(), {"--bytes", hex(kStageChoiceSlotBytes + 9) + "=255"});
  return args;
}

// The title disc with the card screen: this build's card and text handlers,
// the save names and device prefixes, slot lines and labels in the boot
// executable (bytes the kits lay, read back from RAM), and in the title pack
// the screen's texts: a window with one glyph that stays, or, for the card,
// slot and yes/no questions, one answer waiting for Cross.
constexpr Ps1Address kCardTexts = 0x80152000;
struct ContinueDisc {
  std::vector<std::string> boot;
  std::vector<u8> pack;
};
ContinueDisc continue_disc() {
  const std::vector<u8> before(ps1ram, ps1ram + PS1_RAM_SIZE);
  kit_text_tables();
  kit_card_tables();
  const std::vector<u8> texts = kit_card_screen_texts(kCardTexts);
  // The save at a moment reads the names before the title pack is in.
  lay_save_names();
  ps1_w8(kStageChoiceSlotBytes + 9, 0xFF);
  ContinueDisc d{game_tables(), title_disc::pack(true, false, kCardTexts, texts)};
  const std::vector<std::string> bytes = stage_disc::boot_bytes_args(before);
  d.boot.insert(d.boot.end(), bytes.begin(), bytes.end());
  return d;
}

// Continue: a save written at a moment, then a run on a card holding it that
// presses through the title menu's continue entry and the card screen (card
// 1, the first slot, yes): the save loads, the main game task restores the
// continued game and its stage entry stops where the disc holds no stage.
// With a card without the save the same presses never leave the title.
TEST_F(PcGameDisc, ASaveWrittenAtAMomentIsContinuedThroughTheTitleMenuAndTheCardScreen) {
  const ContinueDisc cd = continue_disc();
  BootDisc disc(cd.boot, {{kTitlePack, "TITLE.PAK", 320, cd.pack}});
  int status = 0;
  const std::string saved = disc.run("save.json", &status,
                                     {"--save-at", "pass:3", "0", "--save-card", "game.mcd", "--save-stage", "9",
                                      "--save-entry", "2"});
  ASSERT_EQ(status, 0) << saved;
  ASSERT_NE(saved.find("pc_game: saved " + save_name(0) + " on card 1 at pass="), std::string::npos) << saved;
  ASSERT_NE(saved.find(" stage=9 window=0x00000000: result 0"), std::string::npos) << saved;
  fs::copy_file(disc.root / "build/pc/cards/game.mcd", disc.t / "saved.mcd");
  // Start, Down to the continue entry, Cross; then Cross now and then for the card screen's questions.
  std::string script = "pass:100 START\npass:160 DOWN\npass:190 CROSS\n";
  for (u32 p = 260; p <= 700; p += 30) script += "pass:" + std::to_string(p) + " CROSS\n";
  const fs::path presses = disc.t / "presses.txt";
  qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
  const std::vector<std::string> run = {"--press-file", presses.string(), "--frames", "800"};
  std::vector<std::string> with_save = run, without = run;
  with_save.insert(with_save.end(), {"--card1", (disc.t / "saved.mcd").string()});
  without.push_back("--card1-scratch");
  const std::string continued = disc.run("continued.json", &status, with_save);
  EXPECT_NE(status, 0);
  // The continued game's stage entry: the saved stage 9, which this disc does not hold.
  EXPECT_NE(continued.find(no_stage_setup(9)), std::string::npos) << continued;
  EXPECT_EQ(continued.find("pc_missing_func"), std::string::npos) << continued;
  EXPECT_EQ(continued.find("frames 800 reached"), std::string::npos) << continued;
  const std::string stayed = disc.run("stayed.json", &status, without);
  EXPECT_EQ(status, 0) << stayed;
  EXPECT_NE(stayed.find("pc_game: frames 800 reached"), std::string::npos) << stayed;
  EXPECT_EQ(stayed.find("pc_missing_func"), std::string::npos) << stayed;
}

// Bytes of a card's save file.
std::vector<u8> card_file(const fs::path& card, const std::string& name) {
  const auto bytes = qor_test::read_file(card);
  EXPECT_EQ(bytes.size(), PC_CARD_IMAGE_SIZE) << card;
  KitCard c;
  std::memcpy(c.image->bytes, bytes.data(), std::min<std::size_t>(bytes.size(), PC_CARD_IMAGE_SIZE));
  return c.file(name, kSaveImageBytes);
}

// The save image's ranges that a continue takes into the player record and
// the GameStateBlock, which a save built from the continued game writes back
// from there: {offset, bytes}.
struct SavedRange {
  u32 at, n;
  const char* what;
};
constexpr SavedRange kContinuedRanges[] = {
    {0x128, 12, "game words +0x10 to +0x1B"},
    {0x184, 12, "money and spending"},
    {0x190, 12, "damage total, stage, area, sub-area, chapter, options"},
    {0x19C, 2, "game bytes +0x58, +0x59"},
    {0x1CE, 2, "maximum life"},
    {0x1D0, 4, "game halfwords +0x60, +0x62"},
    {0x1D4, 3, "stagger threshold, abilities, armour"},
    {0x1D8, 5, "weapon ids, selected slot, shield requests"},
    {0x1DE, 2, "player halfword +0x44E"},
    {0x204, 4, "game bytes +0x78 to +0x7B"},
    {0x208, 36, "equipped and owned parts"},
    {0x1C80, 128, "player bytes +0x474"},
    {0x1D00, 36, "game counters +0x28 to +0x4B"},
};

// The continued game holds the saved one's state: the save of the first run,
// its player and game fields given values, is continued; a save written from
// the continued game right after its first state (the player and the game
// state restored, the stage not yet entered) holds the same fields, the life
// at its maximum and the selected weapon refilled.
TEST_F(PcGameDisc, TheContinuedGameHoldsThePlayerAndGameStateOfTheSave) {
  const ContinueDisc cd = continue_disc();
  BootDisc disc(cd.boot, {{kTitlePack, "TITLE.PAK", 320, cd.pack}});
  int status = 0;
  const std::string saved = disc.run("save.json", &status,
                                     {"--save-at", "pass:3", "0", "--save-card", "game.mcd", "--save-stage", "9",
                                      "--save-entry", "2"});
  ASSERT_EQ(status, 0) << saved;
  // The save's fields given values, then sealed again as the game seals it.
  std::vector<u8> image = card_file(disc.root / "build/pc/cards/game.mcd", save_name(0));
  ASSERT_EQ(image.size(), kSaveImageBytes);
  for (const SavedRange& r : kContinuedRanges)
    for (u32 i = 0; i < r.n; ++i) image[r.at + i] = static_cast<u8>(0x11 + 7 * (r.at + i));
  image[0x194] = 9;      // the saved stage and area stay
  image[0x195] = 2;
  image[0x197] = 5;      // a chapter within the 12 sub-area rows
  image[0x198] = 1;      // pad layout 1 of the two
  image[0x1CE] = 150;    // maximum life 150
  image[0x1CF] = 0;
  // Weapon ids, armour and part ids within what a load takes as a game's save.
  const u8 weapons[4] = {4, 1, 5, 1};  // special, normal, the selected slot, +0x173
  std::copy(weapons, weapons + 4, image.begin() + 0x1D8);
  image[0x1D6] = 2;
  const u8 equipped[4] = {3, 7, 12, 0xAA};
  std::copy(equipped, equipped + 4, image.begin() + 0x208);
  for (u32 i = 0; i < 32; ++i) image[0x20C + i] = static_cast<u8>(32 - i);
  for (u32 i = 0; i < 256; ++i) image[0x22C + i] = static_cast<u8>(i ^ 0x5A);
  for (u32 w = 0; w < 16; ++w)  // the level bytes within the 8 rows of each level table
    for (u32 k = 0; k < 4; ++k) image[0x22C + 8 * w + k] &= 7;
  image[0x22C + 8 * 5 + 1] = 3;  // at energy level 3
  kit_bytes(kSaveImageAddr, image.data(), kSaveImageBytes);
  Save_image_seal();
  ASSERT_EQ(Save_image_check(), kSaveIntact);
  image.assign(ps1_ptr<u8>(kSaveImageAddr), ps1_ptr<u8>(kSaveImageAddr) + kSaveImageBytes);
  {
    const auto bytes = qor_test::read_file(disc.root / "build/pc/cards/game.mcd");
    KitCard c;
    std::memcpy(c.image->bytes, bytes.data(), PC_CARD_IMAGE_SIZE);
    c.overwrite(save_name(0), image);
    qor_test::write_file(disc.t / "saved.mcd", std::vector<unsigned char>(c.image->bytes, c.image->bytes + PC_CARD_IMAGE_SIZE));
  }
  std::string script = "pass:100 START\npass:160 DOWN\npass:190 CROSS\n";
  for (u32 p = 260; p <= 700; p += 30) script += "pass:" + std::to_string(p) + " CROSS\n";
  const fs::path presses = disc.t / "presses.txt";
  qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
  // The continue's first pass in the stage entry state, after the restoring first state.
  const std::string traced = disc.run("traced.json", &status,
                                      {"--press-file", presses.string(), "--frames", "800", "--card1",
                                       (disc.t / "saved.mcd").string(), "--trace-state"});
  const std::string entry = "main state 1 step 0 at pass=";
  const std::size_t at = traced.find(entry);
  ASSERT_NE(at, std::string::npos) << traced;
  const u32 pass = static_cast<u32>(std::stoul(traced.substr(at + entry.size())));
  EXPECT_NE(traced.find(no_stage_setup(9)), std::string::npos) << traced;
  // The same run, saving at that pass onto a copy of the card.
  const std::string resaved =
      disc.run("resaved.json", &status,
               {"--press-file", presses.string(), "--frames", "800", "--save-at", "pass:" + std::to_string(pass), "1",
                "--save-card", "again.mcd", "--save-card-from", (disc.t / "saved.mcd").string()});
  ASSERT_EQ(status, 0) << resaved;
  ASSERT_NE(resaved.find("pc_game: saved " + save_name(1) + " on card 1 at pass=" + std::to_string(pass) + " "),
            std::string::npos)
      << resaved;
  const std::vector<u8> again = card_file(disc.root / "build/pc/cards/again.mcd", save_name(1));
  ASSERT_EQ(again.size(), kSaveImageBytes);
  for (const SavedRange& r : kContinuedRanges)
    EXPECT_EQ(std::vector<u8>(again.begin() + r.at, again.begin() + r.at + r.n),
              std::vector<u8>(image.begin() + r.at, image.begin() + r.at + r.n))
        << r.what;
  EXPECT_EQ(again[0x1CC] | again[0x1CD] << 8, 150) << "the life continues at its maximum";
  // The weapon slots as saved but for the selected weapon's energy: level 3's maximum of the disc's rows.
  std::vector<u8> slots(image.begin() + 0x22C, image.begin() + 0x22C + 256);
  slots[8 * 5 + 6] = 103;
  slots[8 * 5 + 7] = 0;
  EXPECT_EQ(std::vector<u8>(again.begin() + 0x22C, again.begin() + 0x22C + 256), slots);
}

// A save at a moment: the sealed image on a new card 1, its applied fields in
// it; loaded on a card screen, checked and restored into the continue.
TEST_F(PcGameDisc, SaveAtWritesASaveThatTheCardScreensLoadAndTheContinueRestores) {
  BootDisc disc(save_tables());
  int status = 0;
  const std::string out = disc.run("h.json", &status,
                                   {"--save-at", "pass:3", "2", "--save-card", "game.mcd", "--save-stage", "9",
                                    "--save-entry", "2", "--save-pos", "100,-20,300,1024"});
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("pc_game: saved BASLUS-00000QOR2 on card 1 at pass="), std::string::npos) << out;
  EXPECT_NE(out.find(": result 0"), std::string::npos) << out;
  const auto bytes = qor_test::read_file(disc.root / "build/pc/cards/game.mcd");
  ASSERT_EQ(bytes.size(), PC_CARD_IMAGE_SIZE);
  KitCard loaded;
  std::memcpy(loaded.image->bytes, bytes.data(), PC_CARD_IMAGE_SIZE);
  PcCardEntry e;
  ASSERT_EQ(mcd_find(loaded.image.get(), save_name(2).c_str(), &e), MCD_OK);
  EXPECT_EQ(e.size, 8192u);

  // That card in this process's slot 0, loaded by the load screen.
  kit_card_tables();
  kit_card_start(loaded);
  auto& work = ps1_rec<CardScreenWork>(kCardScreenWorkAddr);
  Card_screen_step(0);
  kit_text_answer(0);  // card 1
  Card_screen_step(0);
  kit_text_quiet();
  for (int i = 0; i < 40 && !(work.page == kCardPageTransfer && work.step == 1); ++i) Card_screen_step(0);
  ASSERT_EQ(work.page, kCardPageTransfer);
  kit_text_answer(2);  // the third slot
  Card_screen_step(0);
  kit_text_answer(0);  // yes
  Card_screen_step(0);
  ps1_w32(kTextStatusWord, TextStatus::kAnyOpen);
  for (int i = 0; i < 40 && work.mode != kCardModeFinished; ++i) Card_screen_step(0);
  ASSERT_EQ(work.mode, kCardModeFinished);
  EXPECT_EQ(game_block().start_flags & kStartContinue, kStartContinue);
  pc_card_reset();

  Save_image_recall_loaded();
  Game_restore_saved_work();
  EXPECT_EQ(game_block().stage, 9);
  EXPECT_EQ(game_block().area, 2);
  const StageChangeRequest& r = ps1_rec<StageChangeRequest>(kStageChangeRequestAddr);
  EXPECT_EQ(r.target_stage, 9);
  EXPECT_EQ(r.target_area, 2);
  EXPECT_EQ(static_cast<i16>(ps1_r16(kStageChangeRequestAddr + 0x08)), 100);
  EXPECT_EQ(static_cast<i16>(ps1_r16(kStageChangeRequestAddr + 0x0A)), -20);
  EXPECT_EQ(static_cast<i16>(ps1_r16(kStageChangeRequestAddr + 0x0C)), 300);
  EXPECT_EQ(r.heading, 1024);
}

}  // namespace
