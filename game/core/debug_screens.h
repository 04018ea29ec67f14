// The developer facilities kept in the game: the debug text layer (a queue of
// positioned lines drawn in 8 x 8 glyphs on top of every frame; the text
// engine's button mark uses it), the debug menu that edits the player's
// equipment, and the crash screen of the CPU exception event.
#pragma once
#include "game/core/gamecode.h"

// The queue: 4-byte headers (bit 8 of x, x, y, colour), text, a 0.
inline constexpr Ps1Address kDebugTextQueueAddr = 0x800BEAD8;
inline constexpr Ps1Address kDebugTextQueueEnd = 0x800BEF88;
struct DebugTextQueue {
  /* 0x000 */ u8 bytes[kDebugTextQueueEnd - kDebugTextQueueAddr];
};
QOR_AT(DebugTextQueue, bytes, 0x000);
QOR_SIZE(DebugTextQueue, 1200);
inline constexpr Ps1Address kDebugTextWritePtr = 0x8009893C;
inline constexpr Ps1Address kDebugPageTag = 0x800987D4;     // u8: 0 every page
inline constexpr Ps1Address kDebugCurrentPage = 0x800987DC; // u8: 0-30
inline constexpr Ps1Address kDebugPageRepeat = 0x80097C40;  // u8
inline constexpr Ps1Address kDebugRainbowFlag = 0x80098340, kDebugRainbowPos = 0x80098344;
inline constexpr Ps1Address kDebugRainbowFrame = 0x80098348, kDebugRainbowStart = 0x8009834C;
inline constexpr Ps1Address kDebugSuppressWord = 0x80098824;
inline constexpr Ps1Address kDebugWord97C3C = 0x80097C3C;
// Boot executable data.
inline constexpr Ps1Address kDebugDigits = 0x80097C64;    // 16 characters
inline constexpr Ps1Address kDebugPalettes = 0x80097C44;  // 16 u16: 0-7 below 95, 8-15 the others
inline constexpr Ps1Address kDebugRainbowColours = 0x80089888;  // 5 bytes

// Position words: x bits 0-8, y bits 9-16, colour bits 17-19.
inline constexpr u32 debug_position(u32 x_cell, u32 y_cell, u32 colour) {
  return x_cell * 8 | y_cell * 4096 | colour * 131072;
}

// Flags of the number formatter.
inline constexpr u32 kDebugNumLeft = 1u << 31, kDebugNumZero = 1u << 30, kDebugNumSigned = 1u << 27;

void Debug_clear_text_queue();
void Debug_text_append(u32 position, Ps1Address format, ...);
i32 Debug_text_format_number(u32 flags, u32 value, Ps1Address destination, i32 width);
void Debug_draw_text();

// The debug menu.
struct DebugMenuWork {
  /* 0x00 */ u32 root;
  /* 0x04 */ u16 pressed;
  /* 0x06 */ u16 held;
  /* 0x08 */ u8 handler;  // 0 open, 1 select, 2 close
  /* 0x09 */ u8 page_cursor;
  /* 0x0A */ u8 pad_0a[2];
  /* 0x0C */ u8 selected;
  /* 0x0D */ u8 line_cursor;
  /* 0x0E */ u8 pad_0e[2];
  /* 0x10 */ u8 pages[5][8];  // special weapon, normal weapon, headgear, pad layout, size
};
QOR_AT(DebugMenuWork, root, 0x00);
QOR_AT(DebugMenuWork, pressed, 0x04);
QOR_AT(DebugMenuWork, held, 0x06);
QOR_AT(DebugMenuWork, handler, 0x08);
QOR_AT(DebugMenuWork, page_cursor, 0x09);
QOR_AT(DebugMenuWork, selected, 0x0C);
QOR_AT(DebugMenuWork, line_cursor, 0x0D);
QOR_AT(DebugMenuWork, pages, 0x10);
QOR_SIZE(DebugMenuWork, 0x38);
inline constexpr Ps1Address kDebugMenuWorkAddr = 0x800C4C10;
inline constexpr Ps1Address kDebugMenuHandlers = 0x8008DBD4;  // by the handler byte
inline constexpr Ps1Address kDebugPageHandlers = 0x8008DBE0;  // five
inline constexpr Ps1Address kDebugRepeatWord = 0x80098700;
// Page lines: {position word, 12 text bytes}.
inline constexpr Ps1Address kDebugLinesNormal = 0x8008DCD4, kDebugLinesSpecial = 0x8008DBF4,
                            kDebugLinesHeadgear = 0x8008DCF4, kDebugLinesPad = 0x8008DD14,
                            kDebugLinesSize = 0x8008DD34;
// The CardMessageTable: text addresses of the card screens' messages; the
// menu shows entries 1 and 2.
inline constexpr Ps1Address kCardMessageTableAddr = 0x8008CAC8;

void Debug_menu_step(Ps1Address menu);
void Debug_menu_open(Ps1Address menu);
void Debug_menu_select(Ps1Address menu);
i32 Debug_menu_close(Ps1Address menu);
void Debug_menu_clear_root_word();
void Dbg_menu_step_normal_weapon(Ps1Address menu);
void Dbg_menu_step_special_weapon(Ps1Address menu);
void Dbg_menu_step_headgear(Ps1Address menu);
void Dbg_menu_step_pad_layout(Ps1Address menu);
void Dbg_menu_step_size_choice(Ps1Address menu);

// The crash screen.
inline constexpr u32 kCrashEventClass = 0xF0000010, kCrashEventSpec = 0x1000, kCrashEventMode = 0x1000;
inline constexpr Ps1Address kCrashEventHandle = 0x800988D8;
inline constexpr Ps1Address kCrashNames = 0x80010000;      // 16 text addresses by exception code
inline constexpr Ps1Address kCrashNameLine = 0x80080858;   // position word, format
inline constexpr Ps1Address kCrashBreak7168 = 0x80080860;  // position word, format
inline constexpr Ps1Address kCrashBreak6144 = 0x80080868;  // position word, format
inline constexpr Ps1Address kCrashLabels = 0x80080730;     // 37 x {x cell, y cell, colour, spare, text}
inline constexpr Ps1Address kCrashWordFormat = 0x800979AC, kCrashHalfFormat = 0x800979BC;
inline constexpr Ps1Address kCrashPrimAreas = 0x801B8000;  // 0x20000 a buffer

void Debug_install_crash_handler();
[[noreturn]] void Debug_draw_crash_screen();
void Debug_mem_view_draw(u32 address, i32 kind);
void Debug_move_memory_cursor(Ps1Address address_cell);
void Debug_toggle_trap_flag();
[[noreturn]] void Cpu_break_1_6();
