// pc_game on the ending disc: a game continued into stage 0x1E plays the
// ending's scene and its credits, then the epilogue's stage 0x15 to the
// hand-back to the title.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/game/core/ending_disc.h"
#include "tests/game/core/stage_run.h"

namespace {

using namespace stage_run;
using title_disc::colour;

class PcGameEnding : public GameTest {};

// A game saved in stage 0x1E's area 0 with a clear time of 1:23:45,
// continued (in play from pass 494): the area's handler starts scene 0x4C,
// which hides and holds the player, asks for its stream and fades in once the
// drive reads it; after its first cue row the close fades out, reads the
// credits' pack (data pack 203: its sprite texels arrive in video memory),
// asks for the credits' stream and scrolls the 165-row list up the screen, a
// line a frame, each row's sprite in its column (column 1 spans x 32-287, so
// x 40 shows its rows alone, 54 lines apart, each 16 lines tall); when the
// list has passed its last row the disc audio fades out and the scene asks
// for stage 0x15, area 0.
// The stage entry reads the epilogue's map pack, which brings its overlay
// (the window's word names overlay 0x28), and its installer runs. Scene 0x4A
// starts on its stream, its cast row moves to area 1, and the close shows the
// first picture, then the second with the clear time in window 0. Start
// while the second picture has not yet stood its 300 frames does nothing;
// pressed again after them, it fades the picture out and
// the title task takes slot 0 back at title state 0: the title pack brings
// the title screen's pictures (and the ending's overlay) again, and the title
// screen shows. Alike in two runs, without a trap or a fatal error.
TEST_F(PcGameEnding, TheEndingPlaysItsCreditsAndTheEpilogueHandsBackToTheTitle) {
  ending_disc::Disc d = ending_disc::build();
  add_card_screen(d.stage, ending_disc::kCardTexts);
  StageDisc sd(d.stage, d.packs);
  // The glyphs and widths the disc's text tables give the clock's digits and separator.
  std::vector<u8> digit_glyphs;
  for (u32 n = 0; n < 10; ++n) digit_glyphs.push_back(ps1_r8(kTextDigitGlyphs + n));
  const auto width_of = [](u8 glyph) { return ps1_r8(kGlyphWidthTable + glyph); };

  int status = 0;
  const std::string pos = std::to_string(stage_disc::kEnterX) + ",0," + std::to_string(stage_disc::kEnterZ) + ",0";
  const std::string first =
      sd.disc.run("first.json", &status,
                  {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage",
                   std::to_string(ending_disc::kStage), "--save-entry", "0", "--save-pos", pos});
  ASSERT_EQ(status, 0) << first;
  const u32 clear_time = 30 * (3600 * 1 + 60 * 23 + 45);
  const fs::path cleared = sd.disc.t / "cleared.mcd";
  write_edited_save(sd.disc.root / "build/pc/cards/first.mcd", cleared, [&](SaveImage& s) {
    for (u32 i = 0; i < 4; ++i) s.block_10[4 + i] = c_u8(clear_time >> (8 * i));
  });
  const fs::path presses = sd.disc.t / "presses.txt";
  // Start on the second picture (shown by pass 4300) before its 300 frames, then after them.
  const std::string early_start = "4310", start_at = "4500";
  const std::string script = continue_presses() + "pass:" + early_start + " START\npass:" + start_at + " START\n";
  qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
  std::string err[2];
  std::vector<unsigned char> hashes[2];
  const std::vector<const char*> moments = {"560", "1000", "1009", "4000", "4300", "4800"};
  for (int i = 0; i < 2; ++i) {
    const std::string run = i == 0 ? "a" : "b";
    std::vector<std::string> args = {"--press-file", presses.string(), "--save-card-from", cleared.string(),
                                     "--save-card", run + ".mcd", "--save-at", "pass:9000", "0", "--trace-state",
                                     "--checkpoints", "1000", "--frames", "5000"};
    for (const char* p : moments)
      args.insert(args.end(), {"--dump-vram-at", std::string("pass:") + p, "build/" + run + p + ".png"});
    err[i] = sd.disc.run(run + ".json", &status, args);
    EXPECT_EQ(status, 0) << err[i];
    EXPECT_EQ(trap_of(err[i]), "") << err[i];
    EXPECT_EQ(err[i].find("ps1: "), std::string::npos) << err[i];
    EXPECT_NE(err[i].find("pc_game: frames 5000 reached"), std::string::npos) << err[i];
    hashes[i] = qor_test::read_file(sd.disc.root / "build" / (run + ".json"));
  }
  ASSERT_FALSE(hashes[0].empty());
  EXPECT_TRUE(hashes[0] == hashes[1]);

  // In play in stage 0x1E, the stage change asked for after the list's 165
  // rows of 18 frames each; stage 0x15 with its own overlay; after Start the
  // title pack's overlay in the window again.
  const auto pass_at = [&](std::size_t at) { return std::stoi(err[0].substr(err[0].find("pass=", at) + 5)); };
  const std::size_t play = err[0].find("main state 3 step 2 at pass="),
                    change = err[0].find("main state 3 step 3 at pass=", play),
                    epilogue = err[0].find("stage visit pass=", change);
  ASSERT_NE(play, std::string::npos) << err[0];
  ASSERT_NE(change, std::string::npos) << err[0];
  EXPECT_GT(pass_at(change) - pass_at(play), static_cast<int>(ending_disc::kListFrames));
  const std::size_t loaded = err[0].find("stage=21 win=40 ", epilogue), title = err[0].find("stage=21 win=49 ", loaded);
  ASSERT_NE(loaded, std::string::npos) << err[0];
  ASSERT_NE(title, std::string::npos) << err[0];
  // The hand-back follows the second Start by the fade-out and the title
  // pack's read, long before the picture's 1,500 frames; the first did nothing.
  const int back = pass_at(err[0].rfind("stage visit pass=", title));
  EXPECT_GT(back, std::stoi(start_at));
  EXPECT_LT(back, std::stoi(start_at) + 60);

  const u16 sprite = colour(496, ending_disc::kSpriteTexel) & 0x7FFF, texels = 0x1111 * ending_disc::kSpriteTexel & 0x7FFF;
  const u16 picture[2] = {ending_disc::kPictureColour[0], ending_disc::kPictureColour[1]};
  struct Spot {
    std::string moment;
    u32 x, y;
    u16 want;
  };
  std::vector<Spot> spots = {
      // Before the close: no credits.
      {"560", 40, 45, 0},
      {"560", 40, 99, 0},
      // The credits: column 1's rows over lines 38-53 and 92-107 (the other
      // buffer a frame apart, a line off), 9 frames later 8 lines higher.
      {"1000", 40, 45, sprite},
      {"1000", 40, 99, sprite},
      {"1000", 40, 30, 0},
      {"1009", 40, 37, sprite},
      {"1009", 40, 91, sprite},
      {"1009", 40, 50, 0},
      // The epilogue's pictures over the whole screen, the second around the clear time's window.
      {"4000", 0, 0, picture[0]},
      {"4000", 319, 239, picture[0]},
      {"4000", 52, 106, picture[0]},
      {"4300", 0, 0, picture[1]},
      {"4300", 319, 239, picture[1]},
      {"4300", 160, 150, picture[1]},
      // Back at the title: its lower quads, the background.
      {"4800", 60, 180, static_cast<u16>(colour(497, 3) & 0x7FFF)},
      {"4800", 10, 50, static_cast<u16>(colour(498, 1) & 0x7FFF)},
  };
  // The clear time in window 0, 01:23:45: each glyph's middle in its own colour of the font's palette 0.
  const u8 separator = ending_disc::kTimeSeparator;
  const std::vector<u8> shown = {digit_glyphs[0], digit_glyphs[1], separator,       digit_glyphs[2],
                                 digit_glyphs[3], separator,       digit_glyphs[4], digit_glyphs[5]};
  u32 x = ending_disc::kTimeX;
  for (const u8 g : shown) {
    spots.push_back({"4300", x + 6, ending_disc::kTimeY + 6u, static_cast<u16>(kit_font_colour(0, 1 + g % 15) & 0x7FFF)});
    x += width_of(g);
  }
  for (const char* m : moments) {
    std::vector<std::pair<u32, u32>> at;
    std::vector<u16> want;
    for (const Spot& s : spots)
      if (s.moment == m)
        for (u32 top : {0u, 256u}) {
          at.emplace_back(s.x, top + s.y);
          want.push_back(s.want);
        }
    // The credits' sprite texels in video memory (where the logo page is clear): not yet, then from the pack.
    if (std::stoi(m) < 2000) {
      at.emplace_back(330, 260);
      want.push_back(std::string(m) == "560" ? 0 : texels);
    }
    EXPECT_EQ(png_pixels(sd.disc.root / "build" / (std::string("a") + m + ".png"), at), want) << m;
  }
}

}  // namespace
