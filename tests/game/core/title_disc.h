// The title pack a written disc holds for the title task: palettes of rows
// 496-498, the logo and piece page at (320, 256) and the background at
// (576, 256), each filled so that a drawn pixel tells which texel it shows.
#pragma once
#include <vector>

#include "console/sound/snd_test_util.h"
#include "game/core/core.h"
#include "tests/game/kit/pack_builder.h"

namespace title_disc {

// The music: a bank of one square-wave tone centred on note 60 in bank slot
// 0, and a sequence of notes 60 then 72 as data id 5 in sequence-data slot 0;
// sound id kMusicId names it in the sound id table.
inline constexpr u8 kMusicBank = 3, kMusicData = 5;
inline constexpr u32 kMusicBodyAt = 0x2000;  // sound RAM
inline constexpr i32 kMusicId = 130;         // the title menu's accept sound
// The sound id table entry: a sequence (handler 0) of the bank and data id,
// sequence slot 0 at priority 4, endless.
inline std::vector<u8> music_entry() { return {kMusicBank, kMusicData, 0x04, 0}; }

// Colours of the title's palettes: row 496 the logo, 497 the 4-bit pieces
// (16 entries at x 0, 16, 32), 498 the background.
inline u16 colour(u32 row, u32 i) { return static_cast<u16>(0x8000 | (row - 490) << 10 | (i & 31) << 5 | (i >> 5)); }

// `clear_hold`: a last chunk of one raw byte clears the display hold, as on
// the player's disc the first stage's opening scene has done before the title
// shows, so that the frame loop puts the buffers' environments. `music`: the
// bank and the sequence besides; `raw` bytes at `raw_at` as well.
inline std::vector<u8> pack(bool clear_hold = false, bool music = false, Ps1Address raw_at = 0,
                            const std::vector<u8>& raw = {}) {
  // A chunk a palette row (a chunk marks only its first row).
  std::vector<u16> palettes[3];
  for (u32 r = 0; r < 3; ++r)
    for (u32 i = 0; i < 256; ++i) palettes[r].push_back(i == 0 && r != 1 ? 0 : colour(496 + r, i));
  // The logo as 8-bit texels over v 0-159 (index 0, clear, above v 100, index
  // 9 below), 4-bit texels of index 3 from v 160.
  std::vector<u16> page(128 * 256);
  for (u32 v = 0; v < 256; ++v)
    for (u32 x = 0; x < 128; ++x) page[v * 128 + x] = v >= 160 ? 0x3333 : v >= 100 ? 0x0909 : 0x0000;
  // The background: 8-bit texels u / 40 + 1.
  std::vector<u16> back(96 * 160);
  for (u32 v = 0; v < 160; ++v)
    for (u32 x = 0; x < 96; ++x) back[v * 96 + x] = static_cast<u16>((2 * x / 40 + 1) | ((2 * x + 1) / 40 + 1) << 8);
  kit::PackBuilder b;
  b.image(kChunkImage, 0, 496, 256, 1, palettes[0])
      .image(kChunkImage, 0, 497, 256, 1, palettes[1])
      .image(kChunkImage, 0, 498, 256, 1, palettes[2])
      .tiled(320, 256, 4, 8, page)
      .tiled(576, 256, 3, 5, back);
  if (music) {
    snd_test::ProgramSpec program;
    program.tones[0].volume = 100;
    const snd_test::Bytes vab = snd_test::vab_file({program}, {32}, snd_test::square_wave());
    const snd_test::Bytes events = {0x00, 0x90, 60, 100, 0x30, 0x80, 60, 0, 0x00, 0x90, 72, 100,
                                    0x30, 0x80, 72, 0,   0x00, 0xFF, 0x2F, 0x00};
    b.bank(0, kMusicBank, kMusicBodyAt, vab, static_cast<u32>(vab.size()) - 32)
        .seq(0, kMusicData, 0, snd_test::seq_file(48, 500000, events));
  }
  if (!raw.empty()) b.raw(raw_at, raw);
  if (clear_hold) b.raw(kDisplayHold, {0});
  return b.end();
}

}  // namespace title_disc
