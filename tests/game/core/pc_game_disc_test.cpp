// pc_game on a written disc: a boot executable whose data tables name this
// build's routines (tools/mkboot.py), a data pack, the start-up into the frame
// loop through the main table, and RAM-hash runs that repeat exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/card/card.h"
#include "console/card/card_image.h"
#include "game/core/core.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/pack_builder.h"
#include "tools/disc_fixture.h"

namespace {

namespace fs = qor_test::fs;
using qor_test::quote;
using qor_test::shell;

std::string hex(u32 v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

std::string words(std::initializer_list<u32> ws) {
  std::string s;
  for (u32 w : ws) s += (s.empty() ? "" : ",") + hex(w);
  return s;
}

struct BootDisc {
  qor_test::TempDir t;
  fs::path root, cue;
  std::string sha1;

  // The boot executable of `boot_args` (mkboot.py) with the boot pack as
  // entry 29 of the disc file table.
  explicit BootDisc(std::vector<std::string> boot_args) {
    root = t / "root";
    fs::create_directories(root / "build");
    const std::vector<u8> pack = kit::PackBuilder().raw(0x80140000, disc_game::pattern(3000, 29)).end();
    qor_test::write_file(t / "boot.pak", std::vector<unsigned char>(pack.begin(), pack.end()));
    // The text pack that the text windows' reset waits for: the fixed message bank.
    const std::vector<u8> text = kit::PackBuilder().raw(kFixedBankAddr, disc_game::pattern(600, 30)).end();
    qor_test::write_file(t / "text.pak", std::vector<unsigned char>(text.begin(), text.end()));
    std::string cmd = "python3 " + quote(QOR_SOURCE_DIR "/tools/mkboot.py");
    boot_args.insert(boot_args.end(), {"--file-entry", "29=300," + (t / "boot.pak").string(), "--file-entry",
                                       "30=310," + (t / "text.pak").string()});
    for (const std::string& a : boot_args) cmd += " " + quote(a);
    int status = 0;
    const std::string out = shell(cmd + " " + quote((t / "text.bin").string()), &status);
    EXPECT_EQ(status, 0) << out;
    cue = t / "disc.cue";
    auto files = qor_test::make_disc(cue, {"--exe", "QUENDRAL.EXE=" + (t / "text.bin").string(), "--file",
                                           "BOOT.PAK=" + (t / "boot.pak").string() + ",lba=300", "--file",
                                           "TEXT.PAK=" + (t / "text.pak").string() + ",lba=310", "--sectors", "400"});
    EXPECT_EQ(files["BOOT.PAK"].lba, 300);
    // The executable's bytes as the disc holds them, for its digest.
    std::vector<unsigned char> bin = qor_test::read_file(t / "disc.bin"), exe;
    const qor_test::DiscFile& f = files["QUENDRAL.EXE"];
    for (unsigned at = 0; at < f.size; at += 2048) {
      auto first = bin.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(f.lba) + at / 2048) * 2352 + 24);
      exe.insert(exe.end(), first, first + std::min<unsigned>(2048, f.size - at));
    }
    qor_test::write_file(t / "exe.bin", exe);
    sha1 = shell("sha1sum " + quote((t / "exe.bin").string()), &status).substr(0, 40);
  }

  // A headless run with RAM hashes; its standard error.
  std::string run(const std::string& hash_name, int* status, const std::vector<std::string>& extra = {}) const {
    std::string cmd = "cd " + quote(t.path.string()) + " && HOME=" + quote((t / "home").string()) + " " +
                      quote(QOR_BINARY_DIR "/pc_game") + " --data-root " + quote(root.string()) + " --cue " +
                      quote(cue.string()) + " --exe-sha1 " + sha1 + " --ramhash build/" + hash_name;
    for (const std::string& a : extra) cmd += " " + quote(a);
    fs::create_directories(t / "home");
    return shell(cmd, status);
  }
};

std::vector<std::string> boot_tables(u32 debug_trap) {
  std::vector<std::string> args = {"--words",
                                   hex(kBootHandlerTable) + "=" +
                                       words({game_fn_addr(Boot_init_task), game_fn_addr(Boot_start_title_task),
                                              game_fn_addr(Boot_idle_task_state)}),
                                   "--words", hex(kDebugTrapWord) + "=" + hex(debug_trap)};
  for (const disc_game::BootTable& t : disc_game::boot_tables()) {
    std::string list;
    for (u32 w : t.words) list += (list.empty() ? "" : ",") + hex(w);
    args.insert(args.end(), {"--words", hex(t.at) + "=" + list});
  }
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

// The save files' names, as the boot executable holds them.
constexpr Ps1Address kNameTexts = 0x8008FD40;  // boot data after the card tables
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
