// pc_game on a written disc: a boot executable whose data tables name this
// build's routines (tools/mkboot.py), a data pack, the start-up into the frame
// loop through the main table, and RAM-hash runs that repeat exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/core.h"
#include "tests/game/core/disc_game.h"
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
  std::string run(const std::string& hash_name, int* status) const {
    const std::string cmd = "cd " + quote(t.path.string()) + " && HOME=" + quote((t / "home").string()) +
                            " " + quote(QOR_BINARY_DIR "/pc_game") + " --data-root " + quote(root.string()) +
                            " --cue " + quote(cue.string()) + " --exe-sha1 " + sha1 + " --ramhash build/" + hash_name;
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

}  // namespace
