// pc_game runs on the written stage disc: the disc's files, the presses of
// a new game, what a drawn pixel shows, and saves written at moments.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/core/boot_disc.h"
#include "tests/game/core/stage_disc.h"
#include "tests/game/core/title_disc.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/kit/text_kit.h"

namespace stage_run {

using namespace boot_disc;

// The title disc with stage 0: the overlay image in the title pack, as the
// opening scene leaves it in the window before the title shows.
struct StageDisc {
  // `more` packs besides the stage's (data packs its scripts queue).
  explicit StageDisc(const stage_disc::Stage& st, const std::vector<BootDisc::Pack>& more = {})
      : disc(boot(st), with(packs(st), more), xa(st)) {}
  static std::vector<BootDisc::Pack> with(std::vector<BootDisc::Pack> p, const std::vector<BootDisc::Pack>& more) {
    p.insert(p.end(), more.begin(), more.end());
    return p;
  }
  static std::vector<BootDisc::Xa> xa(const stage_disc::Stage& st) {
    std::vector<BootDisc::Xa> x;
    for (const stage_disc::Stage::Xa& a : st.xa) x.push_back({a.entry, a.name, a.lba, a.groups});
    return x;
  }
  static std::vector<BootDisc::Pack> packs(const stage_disc::Stage& st) {
    std::vector<BootDisc::Pack> p = {{kTitlePack, "TITLE.PAK", 320, title_disc::pack(true, false, PC_R4_STAGE_WINDOW, st.overlay)},
                                     {stage_disc::kMapPack, "MAP00.PAK", 1000, st.map},
                                     {stage_disc::kAreaPack, "AREA00.PAK", 1100, st.area},
                                     {stage_disc::kHeadPack, "HEAD.PAK", 1200, st.head},
                                     {stage_disc::kBodyPack, "BODY.PAK", 1300, st.body}};
    if (!st.shot.empty()) p.push_back({stage_disc::kShotPack, "SHOT06.PAK", 1400, st.shot});
    return p;
  }
  static std::vector<std::string> boot(const stage_disc::Stage& st) {
    std::vector<std::string> args = title_tables();
    args.insert(args.end(), st.boot.begin(), st.boot.end());
    return args;
  }
  BootDisc disc;
};

// Start, then Cross on the menu's first entry: a new game.
inline const std::vector<std::string> kNewGame = {"--press", "pass:200", "START", "--press", "pass:300", "CROSS"};

// What a drawn pixel shows, told by its colour's channels: the sky left
// black, the ground, the stripe across it, the player's body, the foe, the
// HUD, a shot's sprite (grey), the kick's hit sprite (its yellow added to
// what lies behind it).
enum class Shows { kSky, kGround, kStripe, kBody, kFoe, kHud, kShot, kFlash, kOther };
inline const char* name(Shows s) {
  static const char* const names[] = {"sky", "ground", "stripe", "body", "foe", "hud", "shot", "flash", "other"};
  return names[static_cast<int>(s)];
}
inline Shows shows(u16 c) {
  const u32 r = c & 31, g = (c >> 5) & 31, b = (c >> 10) & 31;
  if (r + g + b < 3) return Shows::kSky;
  if (r > 12 && r == g && g == b) return Shows::kShot;
  if (r > 20 && g > 20 && b < 12) return Shows::kHud;
  if (r > 28 && g > 28 && b < 30) return Shows::kFlash;
  if (r > g && g > b) return Shows::kGround;
  if (g > b && b > r) return Shows::kStripe;
  if (r > 2 * g && r > 2 * b) return Shows::kBody;
  if (b > r && r > 2 * g) return Shows::kFoe;
  return Shows::kOther;
}

// The save files' names and the card device prefixes in the disc's boot
// data: what a save at a moment (--save-at) needs of the boot executable.
inline void add_save_names(stage_disc::Stage& st) {
  const std::vector<u8> before(ps1ram, ps1ram + PS1_RAM_SIZE);
  lay_save_names();
  const std::vector<std::string> bytes = stage_disc::boot_bytes_args(before);
  st.boot.insert(st.boot.end(), bytes.begin(), bytes.end());
}

// The card screen of a continue besides: this build's text and card
// handlers and the save names in the boot executable, and the screen's texts
// in free space of the overlay image that the title pack brings.
inline constexpr Ps1Address kCardTexts = 0x80114000;
inline void add_card_screen(stage_disc::Stage& st, Ps1Address at = kCardTexts) {
  const std::vector<u8> before(ps1ram, ps1ram + PS1_RAM_SIZE);
  kit_text_tables();
  kit_card_tables();
  const std::vector<u8> texts = kit_card_screen_texts(at);
  std::copy(texts.begin(), texts.end(), st.overlay.begin() + (at - PC_R4_STAGE_WINDOW));
  lay_save_names();
  const std::vector<std::string> bytes = stage_disc::boot_bytes_args(before);
  st.boot.insert(st.boot.end(), bytes.begin(), bytes.end());
}

// The vertical blank of the trace line at `at` of a run's standard error.
inline u32 vblank_of(const std::string& err, std::size_t at) {
  const std::size_t f = err.find(" vblank=", at);
  return f == std::string::npos ? 0 : static_cast<u32>(std::stoul(err.substr(f + 8)));
}

// Whether a WAV file's sample frames from `from` to `to` hold anything but silence.
inline bool wav_sounds_between(const fs::path& wav, std::size_t from, std::size_t to) {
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
inline bool wav_sounds(const fs::path& wav) { return wav_sounds_between(wav, 0, SIZE_MAX / 8); }
inline constexpr std::size_t kFramesPerVblank = 735;  // 44,100 Hz at 60 vertical blanks a second

// Save `index` of the card a run wrote.
inline SaveImage saved(const fs::path& card, u32 index) {
  const auto bytes = qor_test::read_file(card);
  SaveImage s{};
  if (bytes.size() != PC_CARD_IMAGE_SIZE) {
    ADD_FAILURE() << card << " holds " << bytes.size() << " bytes";
    return s;
  }
  KitCard c;
  std::memcpy(c.image->bytes, bytes.data(), PC_CARD_IMAGE_SIZE);
  const std::vector<u8> image = c.file(kit_save_name(index), kSaveImageBytes);
  if (image.size() == sizeof s) std::memcpy(&s, image.data(), sizeof s);
  return s;
}

// A press file's lines that continue a game from the title: Start, Down to
// the continue entry, Cross; Cross for the card screen's questions (card 1,
// the first slot, yes). The continued game plays in its area from pass 494,
// later when the area entry loads a weapon's pack besides.
inline std::string continue_presses() {
  std::string script = "pass:200 START\npass:260 DOWN\npass:290 CROSS\n";
  for (u32 p = 360; p <= 480; p += 30) script += "pass:" + std::to_string(p) + " CROSS\n";
  return script;
}

// The card `from` with its save 0 changed by `edit` and sealed again as the
// game seals it, written to `to`.
inline void write_edited_save(const fs::path& from, const fs::path& to, const std::function<void(SaveImage&)>& edit) {
  const auto bytes = qor_test::read_file(from);
  ASSERT_EQ(bytes.size(), PC_CARD_IMAGE_SIZE) << from;
  KitCard card;
  std::memcpy(card.image->bytes, bytes.data(), PC_CARD_IMAGE_SIZE);
  std::vector<u8> image = card.file(kit_save_name(0), kSaveImageBytes);
  ASSERT_EQ(image.size(), kSaveImageBytes);
  kit_bytes(kSaveImageAddr, image.data(), kSaveImageBytes);
  edit(ps1_rec<SaveImage>(kSaveImageAddr));
  Save_image_seal();
  ASSERT_EQ(Save_image_check(), kSaveIntact);
  image.assign(ps1_ptr<u8>(kSaveImageAddr), ps1_ptr<u8>(kSaveImageAddr) + kSaveImageBytes);
  card.overwrite(kit_save_name(0), image);
  qor_test::write_file(to, std::vector<unsigned char>(card.image->bytes, card.image->bytes + PC_CARD_IMAGE_SIZE));
}

// What the pictures (PNG files in `dir`) show at points of both display buffers.
struct Spot {
  const char* png;
  u32 x, y;
  Shows want;
};
inline void expect_spots(const fs::path& dir, const std::vector<Spot>& spots) {
  std::vector<std::string> pngs;
  for (const Spot& s : spots)
    if (std::find(pngs.begin(), pngs.end(), s.png) == pngs.end()) pngs.push_back(s.png);
  for (const std::string& png : pngs) {
    std::vector<std::pair<u32, u32>> at;
    std::vector<Shows> want;
    for (const Spot& s : spots)
      if (png == s.png)
        for (u32 top : {0u, 256u}) {
          at.emplace_back(s.x, top + s.y);
          want.push_back(s.want);
        }
    const std::vector<u16> got = png_pixels(dir / (png + ".png"), at);
    ASSERT_EQ(got.size(), want.size()) << png;
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_STREQ(name(shows(got[i])), name(want[i])) << png << " at " << at[i].first << "," << at[i].second;
  }
}

// The trap line of a run's standard error: "pc_missing_func: NAME", or
// nothing when the run met no trap.
inline std::string trap_of(const std::string& err) {
  const std::size_t at = err.find("pc_missing_func: ");
  return at == std::string::npos ? "" : err.substr(at, err.find(' ', at + 17) - at);
}

// A run that stops in the trap naming `name` after the line `after` (a
// press, a state step) was written.
inline void expect_trap_after(const std::string& err, const std::string& after, const std::string& name) {
  const std::size_t mark = err.find(after), trap = err.find("pc_missing_func: ");
  ASSERT_NE(mark, std::string::npos) << err;
  ASSERT_NE(trap, std::string::npos) << err;
  EXPECT_GT(trap, mark) << err;
  EXPECT_EQ(trap_of(err), "pc_missing_func: " + name) << err;
}

}  // namespace stage_run
