// Writes the project's own richest playable stage disc into a folder, as a
// cue sheet with its BIN and as a CHD, for a newcomer to play:
//   demo_disc DIR   (tools/demo_disc.sh DIR builds this first)
// It is the stage disc the game tests write, kept instead of deleted.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/game/core/demo_disc.h"
#include "tests/game/core/stage_run.h"

namespace {

namespace fs = std::filesystem;
fs::path g_out;

class DemoDisc : public GameTest {};

TEST_F(DemoDisc, Write) {
  stage_run::StageDisc sd(stage_disc::build(demo_disc::kLayout));
  fs::create_directories(g_out);
  const fs::path bin = g_out / (std::string(demo_disc::kName) + ".bin"),
                 cue = g_out / (std::string(demo_disc::kName) + ".cue");
  // The BIN beside its cue sheet, which names it by its own name.
  fs::copy_file(sd.disc.t / "disc.bin", bin, fs::copy_options::overwrite_existing);
  qor_test::write_text(cue, "FILE \"" + bin.filename().string() + "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
  qor_test::make_chd(cue, g_out / (std::string(demo_disc::kName) + ".chd"));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: demo_disc DIR (writes DIR/%s.cue, .bin and .chd)\n", demo_disc::kName);
    return 2;
  }
  g_out = fs::absolute(argv[1]);
  GTEST_FLAG_SET(brief, true);
  const int failed = RUN_ALL_TESTS();
  if (failed) {
    std::fprintf(stderr, "demo_disc: the disc was not written\n");
    return 1;
  }
  const std::string base = (g_out / demo_disc::kName).string();
  std::printf("demo_disc: wrote %s.cue (with %s.bin) and %s.chd\nplay it: tools/play.sh %s.cue\n", base.c_str(),
              base.c_str(), base.c_str(), base.c_str());
  return 0;
}
