// pc_game on a written disc: a boot executable whose data tables name this
// build's routines (tools/mkboot.py), its packs on a disc (tools/mkdisc.py),
// headless runs with RAM hashes, and the tables the title path reads.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/pack_builder.h"
#include "tools/disc_fixture.h"

namespace boot_disc {

namespace fs = qor_test::fs;
using qor_test::quote;
using qor_test::shell;

inline std::string hex(u32 v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

inline std::string words(const std::vector<u32>& ws) {
  std::string s;
  for (u32 w : ws) s += (s.empty() ? "" : ",") + hex(w);
  return s;
}

struct BootDisc {
  qor_test::TempDir t;
  fs::path root, cue;
  std::string sha1;

  // A pack of the disc file table: its entry, its file name and first sector.
  struct Pack {
    u32 entry;
    std::string name;
    u32 lba;
    std::vector<u8> bytes;
  };

  // An XA track: its entry of the disc file table, file name, first sector,
  // its sound groups (2,304 bytes each, one Form 2 sector) on XA channel 1.
  struct Xa {
    u32 entry;
    std::string name;
    u32 lba;
    std::vector<u8> groups;
  };

  // The boot executable of `boot_args` (mkboot.py) with the boot pack as
  // entry 29 of the disc file table, the fixed message bank as entry 30 and
  // `packs` and `xa` tracks besides.
  explicit BootDisc(std::vector<std::string> boot_args, std::vector<Pack> packs = {}, const std::vector<Xa>& xa = {}) {
    root = t / "root";
    fs::create_directories(root / "build");
    packs.push_back({29, "BOOT.PAK", 300, kit::PackBuilder().raw(0x80140000, disc_game::pattern(3000, 29)).end()});
    // The text pack that the text windows' reset waits for: the fixed message bank.
    packs.push_back({30, "TEXT.PAK", 310, kit::PackBuilder().raw(kFixedBankAddr, disc_game::pattern(600, 30)).end()});
    std::vector<std::string> files = {"--sectors", "600"};
    for (const Pack& p : packs) {
      const fs::path path = t / p.name;
      qor_test::write_file(path, std::vector<unsigned char>(p.bytes.begin(), p.bytes.end()));
      boot_args.insert(boot_args.end(),
                       {"--file-entry", std::to_string(p.entry) + "=" + std::to_string(p.lba) + "," + path.string()});
      files.insert(files.end(), {"--file", p.name + "=" + path.string() + ",lba=" + std::to_string(p.lba)});
    }
    for (const Xa& x : xa) {
      const fs::path path = t / (x.name + ".XA");
      qor_test::write_file(path, std::vector<unsigned char>(x.groups.begin(), x.groups.end()));
      const u32 sectors = static_cast<u32>((x.groups.size() + 2303) / 2304);
      boot_args.insert(boot_args.end(), {"--words", hex(DiscFileTable::kAddr + 12 * x.entry) + "=" +
                                                        words({x.lba, sectors * 2048, 0})});
      files.insert(files.end(), {"--xa", x.name + "=" + path.string() + ",channel=1,lba=" + std::to_string(x.lba)});
    }
    std::string cmd = "python3 " + quote(QOR_SOURCE_DIR "/tools/mkboot.py");
    for (const std::string& a : boot_args) cmd += " " + quote(a);
    int status = 0;
    const std::string out = shell(cmd + " " + quote((t / "text.bin").string()), &status);
    EXPECT_EQ(status, 0) << out;
    files.insert(files.begin(), {"--exe", "QUENDRAL.EXE=" + (t / "text.bin").string()});
    cue = t / "disc.cue";
    auto on_disc = qor_test::make_disc(cue, files);
    EXPECT_EQ(on_disc["BOOT.PAK"].lba, 300);
    // The executable's bytes as the disc holds them, for its digest.
    std::vector<unsigned char> bin = qor_test::read_file(t / "disc.bin"), exe;
    const qor_test::DiscFile& f = on_disc["QUENDRAL.EXE"];
    for (unsigned at = 0; at < f.size; at += 2048) {
      auto first = bin.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(f.lba) + at / 2048) * 2352 + 24);
      exe.insert(exe.end(), first, first + std::min<unsigned>(2048, f.size - at));
    }
    qor_test::write_file(t / "exe.bin", exe);
    sha1 = shell("sha1sum " + quote((t / "exe.bin").string()), &status).substr(0, 40);
  }

  // A headless run with RAM hashes; its standard error.
  // `wrapper` runs pc_game (an X server of its own for a window run).
  std::string run(const std::string& hash_name, int* status, const std::vector<std::string>& extra = {},
                  const std::string& wrapper = "") const {
    std::string cmd = "cd " + quote(t.path.string()) + " && HOME=" + quote((t / "home").string()) + " " + wrapper +
                      quote(QOR_BINARY_DIR "/pc_game") + " --data-root " + quote(root.string()) + " --exe-sha1 " +
                      sha1 + " --ramhash build/" + hash_name;
    // The cue sheet unless the extra arguments name the CHD.
    if (std::find(extra.begin(), extra.end(), "--chd") == extra.end()) cmd += " --cue " + quote(cue.string());
    for (const std::string& a : extra) cmd += " " + quote(a);
    fs::create_directories(t / "home");
    return shell(cmd, status);
  }
};

inline std::vector<std::string> boot_tables(u32 debug_trap) {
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

// The save files' names and the card device prefixes, in boot data after
// the card tables, where --save-at and the card screens read them.
inline constexpr Ps1Address kSaveNameTexts = 0x8008FD40;
inline void lay_save_names() {
  for (u32 i = 0; i < kSaveSlots; ++i) {
    kit_card_text(kSaveNameTexts + 32 * i, kit_save_name(i));
    ps1_w32(kSaveFileNamesAddr + 4 * i, kSaveNameTexts + 32 * i);
  }
  kit_card_text(kSaveNameTexts + 0xA0, "bu00:");
  kit_card_text(kSaveNameTexts + 0xA8, "bu10:");
  kit_words(kCardDevicePrefixesAddr, {kSaveNameTexts + 0xA0, kSaveNameTexts + 0xA8});
}

inline std::string halves(const std::vector<i32>& hs) {
  std::string s;
  for (i32 h : hs) s += (s.empty() ? "" : ",") + std::to_string(h);
  return s;
}

// What the title path dispatches through besides the boot tables: the title
// states, the game states, the fades and loading screens, the sound handlers,
// the title scene's objects and camera, the palette upload rectangles and the
// sine table.
inline constexpr Ps1Address kTitleObjectList = 0x80031000;
inline std::vector<std::string> title_tables() {
  std::vector<std::string> args = boot_tables(0);
  auto add = [&](const char* opt, Ps1Address at, const std::string& values) {
    args.insert(args.end(), {opt, hex(at) + "=" + values});
  };
  add("--words", kTitleStateTable,
      words({game_fn_addr(Title_start_scene), game_fn_addr(Title_start_scene), game_fn_addr(Title_step_scene_hold),
             game_fn_addr(Title_toggle_stage), game_fn_addr(Title_menu_step), game_fn_addr(Title_continue_step),
             game_fn_addr(Title_message_step)}));
  add("--words", kGameStateTable,
      words({game_fn_addr(Game_init_state), game_fn_addr(Game_entry_state), game_fn_addr(Game_spawn_state),
             game_fn_addr(Game_play_state), game_fn_addr(Start_menu_state), game_fn_addr(Support_screen_state),
             game_fn_addr(Game_save_state), 0, 0, game_fn_addr(Game_over_state), game_fn_addr(Game_over_alt_state)}));
  add("--words", kLoadRoutineTable,
      words({game_fn_addr(Load_screen_begin_step0), game_fn_addr(Load_screen_begin_step),
             game_fn_addr(Load_screen_end_step1), game_fn_addr(Load_screen_end_step),
             game_fn_addr(Load_screen_spin_step), game_fn_addr(Load_screen_expand_ring),
             game_fn_addr(Load_screen_close_ring), game_fn_addr(Load_screen_bands_close),
             game_fn_addr(Load_screen_step_grey_overlay)}));
  std::string steps;
  for (u32 kind = 0; kind < 8; ++kind) steps += std::string(steps.empty() ? "" : ",") + "0,7,3,0";
  add("--bytes", kLoadStepLists, steps);
  add("--halves", kFadeStartLevels, halves({1, -1}));
  add("--halves", kFadeSpeeds, halves({8, 16, 32, 64}));
  add("--words", kFadeModeTable,
      words({game_fn_addr(Fade_task), game_fn_addr(Fade_task), game_fn_addr(Load_screen_task)}));
  add("--words", kSoundHandlerTableAddr,
      words({game_fn_addr(Sound_command_start_sequence), game_fn_addr(Sound_command_start_sep),
             game_fn_addr(Sound_command_start_voices)}));
  // The title objects' routines come from the disc: this one's objects end at once.
  add("--words", kTitleKindTable, words({kTitleObjectList}));
  add("--words", kTitleObjectList, words({game_fn_addr(func_80031824)}));
  // The live palette bank's upload rectangles.
  add("--halves", kClutUploadRectLow, halves({0, 240, 256, 16}));
  add("--halves", kClutUploadRectHigh, halves({0, 496, 256, 16}));
  // The title camera looks at the origin from behind and above.
  add("--words", kTitleCameraEye, words({0, static_cast<u32>(-600), static_cast<u32>(-1200)}));
  add("--words", kTitleCameraTarget, words({0, 0, 0}));
  std::vector<i32> sine;
  for (u32 i = 0; i <= 1024; ++i) sine.push_back(static_cast<i32>(std::lround(4096 * std::sin(i * std::numbers::pi / 2048))));
  add("--halves", GTE_SINE_TABLE, halves(sine));
  return args;
}

// Colours of a PNG picture at points, as 15-bit colours without the mask
// bit, read with Python's zlib.
inline constexpr const char* kPngPixels = R"PY(
import struct, sys, zlib
b = open(sys.argv[1], "rb").read()
assert b[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat, ihdr = 8, b"", None
while pos < len(b):
    n, = struct.unpack_from(">I", b, pos)
    kind, data = b[pos + 4:pos + 8], b[pos + 8:pos + 8 + n]
    if kind == b"IHDR": ihdr = struct.unpack(">IIBBBBB", data)
    if kind == b"IDAT": idat += data
    pos += 12 + n
w, h = ihdr[0], ihdr[1]
assert ihdr[2:] == (8, 2, 0, 0, 0), ihdr
raw = zlib.decompress(idat)
out = []
for xy in sys.argv[2:]:
    x, y = map(int, xy.split(","))
    assert raw[y * (1 + 3 * w)] == 0
    r, g, bl = raw[y * (1 + 3 * w) + 1 + 3 * x:][:3]
    out.append(str((r >> 3) | (g >> 3) << 5 | (bl >> 3) << 10))
print(" ".join(out))
)PY";

inline std::vector<u16> png_pixels(const fs::path& png, const std::vector<std::pair<u32, u32>>& at) {
  const fs::path script = png.parent_path() / "pixels.py";
  qor_test::write_file(script, std::vector<unsigned char>(kPngPixels, kPngPixels + std::strlen(kPngPixels)));
  std::string cmd = "python3 " + quote(script.string()) + " " + quote(png.string());
  for (auto [x, y] : at) cmd += " " + std::to_string(x) + "," + std::to_string(y);
  int status = 0;
  const std::string out = shell(cmd + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  std::vector<u16> v;
  for (std::size_t p = 0; p < out.size();) {
    std::size_t q = out.find_first_of(" \n", p);
    if (q == std::string::npos) q = out.size();
    if (q > p) v.push_back(static_cast<u16>(std::stoul(out.substr(p, q - p))));
    p = q + 1;
  }
  return v;
}

}  // namespace boot_disc
