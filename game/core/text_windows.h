// The five message windows: opening and closing messages, the per-frame parse
// and draw passes over the text byte language, the frame animations and the
// glyph and number writers the text commands share.
#pragma once
#include "game/core/gamecode.h"

struct MessageWindow {
  /* 0x00 */ u32 flags;
  /* 0x04 */ i16 delay;        // frames to the next glyph, or a command's counter
  /* 0x06 */ i16 number;       // 0-4
  /* 0x08 */ i16 x;
  /* 0x0A */ i16 y;
  /* 0x0C */ i16 unk_0C[2];
  /* 0x10 */ i16 draw_x;
  /* 0x12 */ i16 draw_y;
  /* 0x14 */ u32 draw_pos;
  /* 0x18 */ u32 draw_stack[8];
  /* 0x38 */ i16 scroll;
  /* 0x3A */ u8 scroll_step;
  /* 0x3B */ u8 lines;
  /* 0x3C */ u8 base_colour;
  /* 0x3D */ i8 layer;
  /* 0x3E */ u8 colour;
  /* 0x3F */ u8 speed;         // frames a glyph, 0 = the whole text at once
  /* 0x40 */ u32 number_value;
  /* 0x44 */ u32 bank;         // MessageBank, 0 for a bare text
  /* 0x48 */ u32 page;
  /* 0x4C */ u32 parse_stack[8];
  /* 0x6C */ u32 read_pos;
  /* 0x70 */ u8 line_colour;
  /* 0x71 */ u8 cursor;
  /* 0x72 */ u8 answers;
  /* 0x73 */ u8 answer_index;  // answers met by this draw pass
  /* 0x74 */ u32 marker;       // the cursor cell of the answer under the cursor
  /* 0x78 */ u8 shade;
  /* 0x79 */ u8 remembered[3];
  /* 0x7C */ u8 anim;
  /* 0x7D */ u8 phase;
  /* 0x7E */ u8 width;         // 12-pixel cells
  /* 0x7F */ u8 height;
  /* 0x80 */ u32 saved_no_ff;
  /* 0x84 */ u8 pad_84;
  /* 0x85 */ u8 anim_step;
  /* 0x86 */ i16 entry_index;
  /* 0x88 */ i16 frame[8];     // corners TL, TR, BL, BR as (x, y) relative to x, y
  /* 0x98 */ u32 background[2];
  /* 0xA0 */ u32 edges[4];
  /* 0xB0 */ u8 flash[4];
  /* 0xB4 */ i16 margin[2];
  /* 0xB8 */ u16 held;
  /* 0xBA */ u16 pressed;
  /* 0xBC */ u16 cursor_timer;
  /* 0xBE */ u16 draw_depth;
  /* 0xC0 */ u16 parse_depth;
  /* 0xC2 */ u16 message;      // 255 none
};
QOR_AT(MessageWindow, delay, 0x04);
QOR_AT(MessageWindow, number, 0x06);
QOR_AT(MessageWindow, x, 0x08);
QOR_AT(MessageWindow, draw_x, 0x10);
QOR_AT(MessageWindow, draw_pos, 0x14);
QOR_AT(MessageWindow, draw_stack, 0x18);
QOR_AT(MessageWindow, scroll, 0x38);
QOR_AT(MessageWindow, scroll_step, 0x3A);
QOR_AT(MessageWindow, lines, 0x3B);
QOR_AT(MessageWindow, base_colour, 0x3C);
QOR_AT(MessageWindow, layer, 0x3D);
QOR_AT(MessageWindow, colour, 0x3E);
QOR_AT(MessageWindow, speed, 0x3F);
QOR_AT(MessageWindow, number_value, 0x40);
QOR_AT(MessageWindow, bank, 0x44);
QOR_AT(MessageWindow, page, 0x48);
QOR_AT(MessageWindow, parse_stack, 0x4C);
QOR_AT(MessageWindow, read_pos, 0x6C);
QOR_AT(MessageWindow, line_colour, 0x70);
QOR_AT(MessageWindow, cursor, 0x71);
QOR_AT(MessageWindow, answers, 0x72);
QOR_AT(MessageWindow, answer_index, 0x73);
QOR_AT(MessageWindow, marker, 0x74);
QOR_AT(MessageWindow, shade, 0x78);
QOR_AT(MessageWindow, remembered, 0x79);
QOR_AT(MessageWindow, anim, 0x7C);
QOR_AT(MessageWindow, phase, 0x7D);
QOR_AT(MessageWindow, width, 0x7E);
QOR_AT(MessageWindow, height, 0x7F);
QOR_AT(MessageWindow, saved_no_ff, 0x80);
QOR_AT(MessageWindow, anim_step, 0x85);
QOR_AT(MessageWindow, entry_index, 0x86);
QOR_AT(MessageWindow, frame, 0x88);
QOR_AT(MessageWindow, background, 0x98);
QOR_AT(MessageWindow, edges, 0xA0);
QOR_AT(MessageWindow, flash, 0xB0);
QOR_AT(MessageWindow, margin, 0xB4);
QOR_AT(MessageWindow, held, 0xB8);
QOR_AT(MessageWindow, pressed, 0xBA);
QOR_AT(MessageWindow, cursor_timer, 0xBC);
QOR_AT(MessageWindow, draw_depth, 0xBE);
QOR_AT(MessageWindow, parse_depth, 0xC0);
QOR_AT(MessageWindow, message, 0xC2);
QOR_SIZE(MessageWindow, 196);

inline constexpr Ps1Address kMessageWindowsAddr = 0x800BB6B8;
inline constexpr u32 kMessageWindowCount = 5;
inline constexpr u32 kTextStackDepth = 8;
inline constexpr Ps1Address message_window_addr(u32 n) { return kMessageWindowsAddr + 196 * n; }
inline MessageWindow& message_window(u32 n) { return ps1_rec<MessageWindow>(message_window_addr(n)); }

// Window flags.
namespace TextFlag {
inline constexpr u32 kOpen = 1u << 31;
inline constexpr u32 kTyped = 1u << 30;      // a glyph was typed this frame
inline constexpr u32 kNoBlip = 1u << 29;
inline constexpr u32 kStop = 1u << 28;       // stop parsing this frame
inline constexpr u32 kNoFastForward = 1u << 27;
inline constexpr u32 kAnimRuns = 1u << 26;
inline constexpr u32 kAnimClosing = 1u << 25;
inline constexpr u32 kStarted = 1u << 24;    // the current command's counter is valid
inline constexpr u32 kCursorDrawn = 1u << 23;
inline constexpr u32 kAnswersTyping = 1u << 22;
inline constexpr u32 kHideGlyphs = 1u << 20;
inline constexpr u32 kStream = 1u << 18;
inline constexpr u32 kVariant = 1u << 17;
inline constexpr u32 kCameraAimed = 1u << 16;
inline constexpr u32 kPlainChoice = 0x0800, kListChoice = 0x2000, kToggleChoice = 0x4000, kCancelAllowed = 0x8000;
inline constexpr u32 kFrameEnd = kTyped | kStop | kCursorDrawn;  // cleared at the end of every frame
}  // namespace TextFlag

// TextStatusWord bits (the word's address is kTextStatusWord, game_states.h).
namespace TextStatus {
inline constexpr u32 kAnyOpen = 1u << 31;
inline constexpr u32 kChosen = 1u << 30;
inline constexpr u32 kCancelled = 1u << 29;
inline constexpr u32 kSuppressed = 1u << 22;
inline constexpr u32 kPageEnded = 1u << 21;
inline constexpr u32 kStreamStarted = 1u << 20;
inline constexpr u32 kButtonWaitEnded = 1u << 19;
inline constexpr u32 kAnswerWait = 1u << 18;
inline constexpr u32 kVariant = 1u << 17;
inline constexpr u32 kAnswer = 0xFF;
inline constexpr u32 open_bit(u32 n) { return 1u << (27 - n); }
inline constexpr u32 no_pad_bit(u32 n) { return 1u << (16 - n); }
// What survives the start of a frame.
inline constexpr u32 kKept = kCancelled | (1u << 28) | kSuppressed | kVariant | (1u << 16) | 0xFFFF;
}  // namespace TextStatus

// Words of the text engine.
inline constexpr Ps1Address kTextCursorWord = 0x80098B2C;
inline constexpr Ps1Address kTextFrameCounter = 0x80098960;
inline constexpr Ps1Address kNoTextWord = 0x80098824;
inline constexpr Ps1Address kTextCallIndex = 0x80098830;   // u8
inline constexpr Ps1Address kTextPrice = 0x80098AF4;       // u32
inline constexpr Ps1Address kTextParam = 0x800989D4;       // u32
// The design names no place for these two; they sit before the cursor word.
inline constexpr Ps1Address kTextNumberValue = 0x80098B24;  // u32
inline constexpr Ps1Address kTextTimerValue = 0x80098B28;   // u32

// A MessageText is a byte string in RAM: bytes below 0x84 are glyphs of the
// 12 x 12 font, bytes 0x84-0xED commands with their operands. A MessageBank
// is u16 offsets from its start, one a message, then the texts.
inline constexpr u32 kFirstCommand = 0x84;

// Banks.
inline constexpr Ps1Address kFixedBankAddr = 0x80153000;
inline constexpr Ps1Address kMenuBankAddr = 0x801F2000;
inline constexpr Ps1Address kSupportBankAddr = 0x801E4000;
inline constexpr u32 kMessageBare = 255;  // the address is the text itself
inline constexpr u32 kTextPack = 30;

// Boot-executable tables.
inline constexpr Ps1Address kTextParseTable = 0x8008A91C;    // + 4 x byte
inline constexpr Ps1Address kTextDrawTable = 0x8008AAC4;     // + 4 x byte
inline constexpr Ps1Address kTextAnimTable = 0x8008AAC0;     // 27 entries: start, per-frame, draw
inline constexpr u32 kTextAnimCount = 9;
inline constexpr Ps1Address kGlyphWidthTable = 0x8008AE7C;   // u8 per byte value
inline constexpr Ps1Address kFontColourTable = 0x80097F30;   // u16 palette id per colour
inline constexpr Ps1Address kDigitDivisorTable = 0x8008AF24;  // 6 x u32
// Three blank glyphs by kind, in the four bytes between the divisors and the row table.
inline constexpr Ps1Address kBlankGlyphTable = 0x8008AF3C;
inline constexpr Ps1Address kMessageRowTable = 0x8008AF40;   // u16 per row
inline constexpr Ps1Address kTextCallTable = 0x8008CACC;     // TextAddressTable: console addresses of texts
inline constexpr Ps1Address kTextDigitGlyphs = 0x8008D028;   // 10 glyphs
// The frame colours: only read. Their places are this build's reading of the
// boot executable's data and are to be confirmed against the disc.
inline constexpr Ps1Address kFrameColourSetTable = 0x8008AF70;  // u8 set by animation number
inline constexpr Ps1Address kFrameColourTable = 0x8008B008;     // 6 bytes a colour set
inline constexpr Ps1Address kTextPromptText = 0x80097F60;
inline constexpr u32 kTextFontX = 960, kTextFontY = 256;
inline constexpr u8 kGlyphCursor = 96, kGlyphZeroLead = 79, kCmdSpace12 = 0xED;
inline constexpr u32 kLastCommand = 0xED;

// The fixed time text of Moji_format_clear_time.
inline constexpr Ps1Address kClearTimeText = 0x80097FD4;

// Frame-loop side.
void Moji_run_windows();
// Opening and closing.
i32 func_8005382C(i32 window, Ps1Address address, i32 message);
i32 func_8005382C_part_0(i32 window, Ps1Address address, i32 message);
i32 func_80053A08(i32 window, i32 message);
void Moji_start_row_message(i32 row, i32 kind, i32 value, i32 window);
void Moji_stop_slot(i32 n);
void Moji_work_stop_all();
void Moji_work_reset();
// Values the commands print.
void Moji_set_call_index(i32 v);
void Moji_set_price(i32 v);
void Moji_set_number_value(i32 v);
void Moji_set_text_param(i32 v);
void Moji_set_timer_value(i32 v);
// Operands and glyph writers.
u32 Moji_read_u16(Ps1Address at);
u32 Moji_read_u32(Ps1Address at);
void Moji_write_number(i32 blank, u32 value, Ps1Address at);
void Moji_write_two_digits(i32 value, Ps1Address out);
void Moji_format_clear_time();
void Timer_write_glyphs(i32 frames, Ps1Address out);
// Window frames and their animations.
void Moji_build_window_prims(Ps1Address window, i32 colour_set);
void Moji_draw_window_background(Ps1Address window);
void Moji_sub_00_frame_unfold(Ps1Address window);
void Moji_sub_01_frame_anim(Ps1Address window);
void Moji_sub_03_frame_place(Ps1Address window);
void Moji_sub_08_frame_unfold(Ps1Address window);
void Moji_sub_0A_frame_flash(Ps1Address window);
void Moji_frame_step(Ps1Address window);

// Shared by the command handlers (text_commands.cpp).
[[noreturn]] void text_fail(const MessageWindow& w, u32 byte, const char* what);
void text_add_prim(const MessageWindow& w, Ps1Address prim);
void text_check_layer(const MessageWindow& w);
void text_draw_background(Ps1Address window, i32 colour_set);
Ps1Address text_take_prim(u32 bytes);
u32 text_window_operand(const MessageWindow& w, u32 byte, u32 n);
Ps1Address text_checked_target(const MessageWindow& w, u32 byte, Ps1Address at);
Ps1Address text_message_address(const MessageWindow& w, u32 byte, u32 m);
void text_sound(i32 id);
