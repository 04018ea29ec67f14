// The text test kit: the boot executable's text tables laid out in RAM with
// this build's handlers at their rows, a small synthetic font page in video
// memory, and frames of the message windows with the pad held as a test says.
#pragma once
#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/game_kit.h"

// Glyph widths the kit lays: glyph c is 8 + c % 5 pixels wide.
constexpr i32 kit_glyph_width(u32 c) { return 8 + static_cast<i32>(c % 5); }
// Digit glyphs 10-19, blanks 70 (kind 0), 71 (kind 1), 72 (kind 2).
inline constexpr u8 kKitDigit0 = 10;
inline constexpr u8 kKitBlank[3] = {70, 71, 72};
// Where the kit's palettes lie: colour n is the palette at (960, 488 + n),
// below the font page and clear of both display buffers a frame loop draws
// (at x 0 their rows would lie in the second one, and drawing it would
// overwrite the colours).
inline constexpr u32 kKitFontPaletteX = 960, kKitFontPaletteY = 488;
// The kit's texts go here; call-table texts from kKitCallTexts.
inline constexpr Ps1Address kKitTextAddr = 0x80150000;
inline constexpr Ps1Address kKitCallTexts = 0x80151000;
inline constexpr Ps1Address kKitTextPrims = 0x801C0000;

// The parse and draw tables (every byte 0x84-0xED), the animation table,
// widths, palettes, digits, blanks and divisors, the variable table (variable
// n at 0x800D0000 + n) and an empty call table; a display buffer drawing
// 320 x 240 at (0, 0).
void kit_text_tables();
// The font page at (960, 256): glyph c's cell is texel index 1 + c % 15 over
// a border of index 0 one texel wide; palette n's entry i is a colour of
// its own (kit_font_colour).
void kit_text_font();
u16 kit_font_colour(u32 palette, u32 index);
// A text placed in RAM (returns its address); call-table entry n names a
// text placed with kit_call_text.
Ps1Address kit_text(const std::vector<u8>& bytes, Ps1Address at = kKitTextAddr);
void kit_call_text(u32 entry, const std::vector<u8>& bytes);
// One frame of the text windows as the frame loop runs them: pad 1 masks,
// a fresh primitive area and cleared display tables, then Moji_run_windows.
void kit_text_frame(u16 held = 0, u16 pressed = 0);

struct KitGlyph {
  i32 x, y;
  u32 glyph;
  u32 shade;
  u32 colour;  // palette row - kKitFontPaletteY
  bool operator==(const KitGlyph&) const = default;
};
// The glyph sprites of display-table entry `layer`, in text order.
std::vector<KitGlyph> kit_text_glyphs(u32 layer = 3);
