// Writes the project's own demo disc into a folder, as a cue sheet with its
// BIN and as a CHD, for a newcomer to play:
//   demo_disc DIR   (tools/demo_disc.sh DIR builds this first)
// It is the stage disc the game tests write, kept instead of deleted. The
// disc kits report a fault as a test assertion; here there is no test to
// run, so their failures collect in the ad hoc result and end the tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/game/core/demo_disc.h"
#include "tests/game/core/stage_run.h"

namespace {

namespace fs = std::filesystem;

// The kits' RAM and function tables as a game test starts them.
class Writer : public GameTest {
 public:
  void TestBody() override {}
  void start() { SetUp(); }
  void stop() { TearDown(); }
};

bool failed() { return ::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed(); }

std::string size_of(const fs::path& p) {
  std::error_code ec;
  const auto n = fs::file_size(p, ec);
  return ec ? "?" : std::to_string((n + 1023) / 1024) + " KiB";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: demo_disc DIR (writes DIR/%s.cue, .bin and .chd)\n", demo_disc::kName);
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const std::string base = (out / demo_disc::kName).string();
  const fs::path bin = base + ".bin", cue = base + ".cue", chd = base + ".chd";
  Writer w;
  w.start();
  {
    const demo_disc::Disc d = demo_disc::build();
    stage_run::StageDisc sd(d.stage, d.packs);
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!failed() && !ec) {
      // The BIN beside its cue sheet, which names it by its own name.
      fs::copy_file(sd.disc.t / "disc.bin", bin, fs::copy_options::overwrite_existing, ec);
      if (ec) ADD_FAILURE() << bin.string() << ": " << ec.message();
      qor_test::write_text(cue, "FILE \"" + bin.filename().string() + "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
      qor_test::make_chd(cue, chd);
    } else if (ec) {
      ADD_FAILURE() << out.string() << ": " << ec.message();
    }
  }
  w.stop();
  if (failed()) {
    std::fprintf(stderr, "demo_disc: the disc was not written\n");
    return 1;
  }
  std::printf("demo_disc: wrote %s (%s) with its cue sheet %s, and %s (%s)\n", bin.c_str(), size_of(bin).c_str(),
              cue.c_str(), chd.c_str(), size_of(chd).c_str());
  std::printf(
      "On it: the title (left alone it plays its self-running scene), and after New Game a stage: Cross at the\n"
      "start takes the way in to a walled area, where a walker waits ahead; Cross on the green pad ahead takes\n"
      "the passage to a courtyard with three walkers, a container and pickups, and back.\n"
      "play it: tools/play.sh %s   (or pc_game --play --cue %s; the keys are in docs/playing.md)\n",
      cue.c_str(), cue.c_str());
  return 0;
}
