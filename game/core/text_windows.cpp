/*
 * Runs five message windows that type out byte-coded text and draw it through the console's
 * ordering table. Each frame Moji_run_windows takes the windows in number order: parse_pass moves
 * read_pos forward through glyphs and commands, then draw_pass replays the page from its start up
 * to read_pos. Bytes from 0x84 up go through the parse and draw handler tables, lower ones are
 * glyphs. Windows share the status word, the cursor word and the primitive area. Moji_work_reset
 * numbers the windows and func_8005382C opens one; the frame animations at the end keep their
 * progress in the window record between frames.
 */
#include "game/core/text_windows.h"

#include <cstdio>

#include "console/cd/cd_lib.h"
#include "console/gpu/libgpu.h"
#include "game/core/core.h"
#include "game/core/text_commands.h"

namespace {

// Returns a reference into console RAM, so changes made through it and through ps1_w32 on
// kTextStatusWord reach the same word.
u32& status() { return *static_cast<u32*>(ps1_to_host(kTextStatusWord)); }

constexpr u32 kTextOtBase = offsetof(DisplayBuffer, ot);
constexpr u32 kParseStepLimit = 0x10000;  // a text that never stops inside one pass
constexpr u32 kDrawStepLimit = 0x10000;

// Queues the CD request only for a window that has kStream set, so closing a plain text window
// leaves the CD queue alone.
void stop_stream_if_started(const MessageWindow& w) {
  if (w.flags & TextFlag::kStream) Cd_enqueue_2(0, 1, 0);
}

// A draw-area primitive over a rectangle, from the frame's primitive area.
void add_draw_area(const MessageWindow& w, i32 x, i32 y, i32 width, i32 height) {
  const Ps1Address p = text_take_prim(12);
  // The rectangle is a scratch record at a fixed console address, overwritten by each call;
  // SetDrawArea encodes it into the packet at once, so nothing may keep a pointer to it.
  VramRect& r = ps1_rec<VramRect>(kLocalTextRect);
  r.x = c_s16(x);
  r.y = c_s16(y);
  r.w = c_s16(width);
  r.h = c_s16(height);
  SetDrawArea(ps1_to_host(p), &r);
  text_add_prim(w, p);
}

// abr selects the blending of semi-transparent primitives: 0 averages with the background, 1 adds,
// 2 subtracts. The same packet selects the font's texture page, which the glyph sprites need
// because a sprite carries no page of its own.
void add_draw_mode(const MessageWindow& w, u32 abr) {
  const Ps1Address p = text_take_prim(12);
  SetDrawMode(ps1_to_host(p), 0, 0, GetTPage(0, static_cast<i32>(abr), kTextFontX, kTextFontY), nullptr);
  text_add_prim(w, p);
}

// Builds a 12 by 12 sprite by hand: a tag with length 4, then colour, position, texture
// coordinates with palette, and size. The font has 21 cells a row, so glyph 25 is column 4, row 1,
// giving u = 48 and v = 12. The multiplication by 0x010101 copies the shade into red, green and
// blue.
void add_glyph(const MessageWindow& w, u32 c) {
  const Ps1Address p = text_take_prim(20);
  const u32 clut = ps1_r16(kFontColourTable + 2 * w.colour);
  ps1_w32(p, 4u << 24);
  ps1_w32(p + 4, 0x64000000u | 0x010101u * w.shade);
  ps1_w32(p + 8, static_cast<u32>(c_u16(w.draw_x)) | static_cast<u32>(c_u16(w.draw_y)) << 16);
  ps1_w32(p + 12, (12 * (c % 21)) | (12 * (c / 21)) << 8 | clut << 16);
  ps1_w32(p + 16, 12u | 12u << 16);
  text_add_prim(w, p);
}

// Advances the reading position until a handler stops the pass, a glyph's delay has to run, or the
// window closes. The delay counts frames: with speed 2 it is set to 2 after a glyph, drops to 1 on
// the next frame, which returns, and reaches 0 on the one after, when the next glyph is read.
void parse_pass(Ps1Address wa) {
  auto& w = ps1_rec<MessageWindow>(wa);
  for (u32 step = 0;; ++step) {
    if (!(w.flags & TextFlag::kOpen)) return;  // a command closed the window
    const u32 c = ps1_r8(w.read_pos);
    // Speed 0 text and jump commands can loop without leaving the pass, so the step limit turns an
    // endless text into a fatal message instead of a hang.
    if (step >= kParseStepLimit) text_fail(w, c, "parse pass does not stop");
    if (c >= 0x84) {
      // MENDED: bytes past the last command read beyond the handler table.
      if (c > kLastCommand) text_fail(w, c, "no such text command");
      const i32 r = game_table_fn<i32(Ps1Address)>(kTextParseTable, c, "text parse table")(wa);
      if (r == 0 && (w.speed != 0 || (w.flags & TextFlag::kStop))) return;
      continue;
    }
    w.delay = c_s16(w.delay - 1);
    if (w.delay > 0) return;
    w.read_pos += 1;
    // Fast forward halves the delay, rounding down: speed 3 becomes 1, and speed 1 becomes 0,
    // which reads on within this pass. It is blocked while the window streams.
    const bool fast = !(w.flags & TextFlag::kNoFastForward) && (w.held & 0x1000) && !(w.flags & TextFlag::kStream);
    w.delay = static_cast<i16>(fast ? w.speed / 2 : w.speed);
    if (w.delay == 0) {
      w.flags |= TextFlag::kTyped;
      continue;
    }
    // kTyped limits the blip: once it is set, later glyphs stay silent until the flag is cleared.
    if (!(w.flags & (TextFlag::kNoBlip | TextFlag::kTyped)) && !(w.flags & TextFlag::kStream)) {
      Sound_queue_command(0x84, 0, 100);
      w.flags |= TextFlag::kTyped;
    }
    return;
  }
}

// Rebuilds the drawing state from the page start on each call, because the draw handlers change
// position, colour and shade as they go. AddPrim puts a primitive at the head of its ordering
// table entry, so within a layer the last one added is drawn first. The full clip area added here
// thus takes effect after the glyphs and undoes the window clipping that run_window adds later.
void draw_pass(Ps1Address wa) {
  auto& w = ps1_rec<MessageWindow>(wa);
  const DisplayBuffer& buf = ps1_rec<DisplayBuffer>(frame_current_buffer());
  add_draw_area(w, buf.draw.clip.x, buf.draw.clip.y, buf.draw.clip.w, buf.draw.clip.h);
  w.shade = 0x80;
  w.answer_index = 0;
  w.draw_depth = 0;
  w.draw_x = w.x;
  w.draw_y = c_s16(w.y + w.scroll);
  w.draw_pos = w.page;
  w.colour = w.base_colour;
  for (u32 step = 0; w.draw_pos != w.read_pos; ++step) {
    const u32 c = ps1_r8(w.draw_pos);
    if (step >= kDrawStepLimit) text_fail(w, c, "draw pass does not reach the reading position");
    if (c >= 0x84) {
      if (c > kLastCommand) text_fail(w, c, "no such text command");
      game_table_fn<void(Ps1Address)>(kTextDrawTable, c, "text draw table")(wa);
      continue;
    }
    if (!(w.flags & TextFlag::kHideGlyphs)) add_glyph(w, c);
    // The pen moves by the glyph's own width, not the 12-pixel cell, and does so even when
    // kHideGlyphs suppresses the sprite, so the layout stays the same.
    w.draw_x = c_s16(w.draw_x + ps1_r8(kGlyphWidthTable + c));
    w.draw_pos += 1;
  }
}

void run_window(u32 n) {
  const Ps1Address wa = message_window_addr(n);
  auto& w = ps1_rec<MessageWindow>(wa);
  u32& st = status();
  if (!(w.flags & TextFlag::kOpen)) {
    st &= ~TextStatus::no_pad_bit(n);
    return;
  }
  st |= TextStatus::open_bit(n) | TextStatus::kAnyOpen;
  // Zeroed input makes the parse handlers see no buttons while an answer is awaited or the pad is
  // barred for this window.
  if ((st & TextStatus::kAnswerWait) || (st & TextStatus::no_pad_bit(n))) {
    w.held = w.pressed = 0;
  } else {
    w.held = ps1_r16(kPad1HeldMask);
    w.pressed = ps1_r16(kPad1PressedMask);
  }
  // Has to come before parse_pass: dropping kStream here lets the held button speed up the text in
  // this same frame.
  if ((w.flags & TextFlag::kStream) && !(w.flags & TextFlag::kNoFastForward) && (w.held & 0x1000) && Cd_is_reading()) {
    w.flags &= ~TextFlag::kStream;
    Cd_enqueue_2(0, 1, 0);
  }
  // A window that a command closed this frame is still drawn once.
  parse_pass(wa);
  // Text at speed 0 without kStop is parsed but not drawn this frame.
  if (w.speed != 0 || (w.flags & TextFlag::kStop)) {
    draw_pass(wa);
    // The draw area is given in video memory coordinates, where the second buffer starts at row
    // 256; the glyph positions are not shifted. A window at y = 150 is clipped from row 406 in
    // that buffer.
    const i32 row = frame_buffer_index() ? 256 : 0;
    add_draw_area(w, w.x, row + w.y, 12 * w.width, 12 * w.height);
  }
  if (w.flags & TextFlag::kAnimRuns) {
    if (w.anim >= kTextAnimCount) text_fail(w, 0x93, "frame animation number out of range");
    // The entries used here start at kTextAnimCount, so the range check on anim keeps the index
    // inside that second group. What is added now is drawn before the window's clip area on the
    // same layer, so a frame can reach beyond the text rectangle and still lie under the glyphs.
    game_table_fn<void(Ps1Address)>(kTextAnimTable, kTextAnimCount + w.anim, "text animation table")(wa);
  }
  w.flags &= ~TextFlag::kFrameEnd;
  // One cursor byte for each of windows 0-3: window 2 lands in bits 16-23. Window 4 has no room in
  // the word and is left out.
  if (n < 4) ps1_w32(kTextCursorWord, ps1_r32(kTextCursorWord) | static_cast<u32>(w.cursor) << (8 * n));
}

// Sets the frame corners to a rectangle relative to x, y.
void set_frame(MessageWindow& w, i32 left, i32 top, i32 right, i32 bottom) {
  const i32 v[8] = {left, top, right, top, left, bottom, right, bottom};
  for (u32 i = 0; i < 8; ++i) w.frame[i] = c_s16(v[i]);
}
// Width and height count 12-pixel cells: 20 cells with margin 8 give a frame from -8 to 248
// across.
void frame_around_text(MessageWindow& w, i32 m) { set_frame(w, -m, -m, 12 * w.width + m, 12 * w.height + m); }

}  // namespace

// Does not return, so callers use the checked value right after it without another branch.
[[noreturn]] void text_fail(const MessageWindow& w, u32 byte, const char* what) {
  char msg[128];
  std::snprintf(msg, sizeof msg, "text window %d: %s (byte 0x%02X)", w.number, what, byte);
  ps1_fatal(msg);
}

// Takes space by moving the shared scratch pointer forward; nothing is given back singly. The size
// must include the 4-byte tag.
Ps1Address text_take_prim(u32 bytes) {
  const Ps1Address p = ps1_r32(kScratchPrimArea);
  ps1_w32(kScratchPrimArea, p + bytes);
  ps1_rec<PrimitivePacket>(p);
  return p;
}

void text_check_layer(const MessageWindow& w) {
  // MENDED: the layer byte comes from text (0xD8): outside the 8 entries it is a fatal error.
  if (w.layer < 0 || w.layer > 7) text_fail(w, 0xD8, "layer out of range");
}

// Links the packet at the head of the layer's entry, so callers add primitives in the reverse of
// the order in which they should be drawn.
void text_add_prim(const MessageWindow& w, Ps1Address prim) {
  text_check_layer(w);
  AddPrim(static_cast<u32*>(ps1_to_host(frame_current_buffer() + kTextOtBase + 4 * w.layer)),
          ps1_to_host(prim));
}

u32 text_window_operand(const MessageWindow& w, u32 byte, u32 n) {
  // MENDED: window numbers from text index the five windows and the status bits.
  if (n >= kMessageWindowCount) text_fail(w, byte, "window operand out of range");
  return n;
}

// Accepts the three MIPS views of main memory, with top bits 0, 0x80000000 or 0xA0000000, and
// compares the lower 29 bits with the RAM size. Zero is refused separately because it would pass
// both tests. The address comes back unchanged, segment included.
Ps1Address text_checked_target(const MessageWindow& w, u32 byte, Ps1Address at) {
  // MENDED: a jump or call target must be text in console RAM.
  const u32 seg = at & 0xE0000000u;
  if ((seg != 0x80000000u && seg != 0xA0000000u && seg != 0) || (at & 0x1FFFFFFFu) >= PS1_RAM_SIZE || at == 0)
    text_fail(w, byte, "jump or call target outside console RAM");
  return at;
}

// With a bank, message m is a 16-bit offset from the bank start, read at bank + 2 * m; both the
// slot and the resulting address are checked. Without one, m picks entry m + 1 of the call table,
// so message 5 is read at byte 24.
Ps1Address text_message_address(const MessageWindow& w, u32 byte, u32 m) {
  if (w.bank != 0) return text_checked_target(w, byte, w.bank + ps1_r16(text_checked_target(w, byte, w.bank + 2 * m)));
  return text_checked_target(w, byte, ps1_r32(kTextCallTable + 4 * (m + 1)));
}

void text_sound(i32 id) { Sound_queue_command(id, 0, 100); }

void Moji_run_windows() {
  if ((status() & TextStatus::kSuppressed) || ps1_r32(kNoTextWord) != 0) return;
  ps1_w32(kTextCursorWord, 0);
  // Must come before the loop: only the kKept bits survive from the last frame, and run_window
  // sets the open bits again for windows still open. Clearing the cursor word first matters
  // likewise, since run_window only ORs into it.
  status() &= TextStatus::kKept;
  for (u32 n = 0; n < kMessageWindowCount; ++n) run_window(n);
  const Ps1Address p = text_take_prim(12);
  SetDrawMode(ps1_to_host(p), 0, 0, GetTPage(0, 0, kTextFontX, kTextFontY), nullptr);
  // Byte 12 is entry 3, the layer a newly opened window gets. Being added last, this packet is
  // drawn first there and selects the font page ahead of that layer's glyphs.
  AddPrim(static_cast<u32*>(ps1_to_host(frame_current_buffer() + kTextOtBase + 12)), ps1_to_host(p));
  ps1_w32(kTextFrameCounter, ps1_r32(kTextFrameCounter) + 1);
}
PC_R4_FN(Moji_run_windows, PLACEHOLDER)

i32 func_8005382C_part_0(i32 window, Ps1Address address, i32 message) {
  auto& w = ps1_rec<MessageWindow>(message_window_addr(static_cast<u32>(window)));
  stop_stream_if_started(w);
  // Opening one of windows 0-3 also closes window 4 and ends its stream.
  if (window < 4) {
    auto& w4 = message_window(4);
    if (w4.flags & TextFlag::kOpen) stop_stream_if_started(w4);
    w4.flags = 0;
    w4.message = kMessageBare;
  }
  w.flags = TextFlag::kOpen;
  w.colour = 0;
  w.speed = 1;
  w.message = c_u16(message);
  // A delay of 0 falls to -1 in the next parse pass, so the first glyph appears without a wait.
  w.delay = 0;
  w.x = w.y = 0;
  w.unk_0C[0] = w.unk_0C[1] = 0;
  w.base_colour = 0;
  Ps1Address text = address;
  if (static_cast<u32>(message) == kMessageBare) {
    w.bank = 0;
  } else {
    w.bank = address;
    text = address + ps1_r16(address + 2 * static_cast<u32>(message));
  }
  w.page = w.read_pos = w.draw_pos = text;
  w.layer = 3;
  w.cursor = w.answers = w.answer_index = 0;
  w.width = w.height = 0;
  w.scroll_step = 2;
  w.shade = 0x80;
  w.line_colour = w.colour;
  w.parse_depth = 0;
  w.scroll = 0;
  w.margin[1] = 0;
  status() |= TextStatus::kAnyOpen | TextStatus::open_bit(static_cast<u32>(window));
  return 1;
}
PC_R4_FN_NAMED(func_8005382C_part_0, "func_8005382C.part.0", PLACEHOLDER)

i32 func_8005382C(i32 window, Ps1Address address, i32 message) {
  // MENDED: callers (and text commands) pass window numbers; outside 0-4 is a fatal error.
  if (window < 0 || window >= static_cast<i32>(kMessageWindowCount)) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "text window %d: no such window to open message %d in", window, message);
    ps1_fatal(msg);
  }
  if ((status() & TextStatus::kSuppressed) || ps1_r32(kNoTextWord) != 0) return 0;
  return func_8005382C_part_0(window, address, message);
}
PC_R4_FN(func_8005382C, 0x8005382C)

i32 func_80053A08(i32 window, i32 message) { return func_8005382C(window, kFixedBankAddr, message); }
PC_R4_FN(func_80053A08, 0x80053A08)

void Moji_start_row_message(i32 row, i32 kind, i32 value, i32 window) {
  const u32 t = ps1_r16(kMessageRowTable + 2 * static_cast<u32>(row));
  u32 entry;
  switch (kind) {
    case 0:
      ps1_w8(kTextCallIndex, c_u8(value));
      entry = t + 1;
      break;
    case 1:
      ps1_w32(kTextPrice, static_cast<u32>(value));
      entry = t + 2;
      break;
    case 2:
      entry = t;
      break;
    default:
      return;
  }
  func_8005382C(window, ps1_r32(kTextCallTable + 4 * entry), static_cast<i32>(kMessageBare));
}
PC_R4_FN(Moji_start_row_message, PLACEHOLDER)

void Moji_stop_slot(i32 n) {
  auto& w = message_window(static_cast<u32>(n));
  stop_stream_if_started(w);
  w.message = kMessageBare;
  w.flags = 0;
  // Besides the window's own open bit, this clears bits 17-21 and kChosen whichever window is
  // stopped.
  status() &= ~(TextStatus::open_bit(static_cast<u32>(n)) | (0x1Fu << 17) | TextStatus::kChosen);
}
PC_R4_FN(Moji_stop_slot, PLACEHOLDER)

void Moji_work_stop_all() {
  bool stream = false;
  for (u32 n = 0; n < kMessageWindowCount; ++n) {
    auto& w = message_window(n);
    stream = stream || (w.flags & TextFlag::kStream);
    w.flags = 0;
    w.message = kMessageBare;
  }
  if (stream) Cd_enqueue_2(0, 1, 0);
  status() = 0;
}
PC_R4_FN(Moji_work_stop_all, PLACEHOLDER)

void Moji_work_reset() {
  Cd_enqueue_6(kTextPack);
  Cd_wait_idle();
  for (u32 n = 0; n < kMessageWindowCount; ++n) {
    auto& w = message_window(n);
    w.number = static_cast<i16>(n);
    w.flags = 0;
    w.read_pos = w.page = 0;
  }
  ps1_w32(kTextCursorWord, 0);
  status() = 0;
  ps1_w32(kTextFrameCounter, 0);
}
PC_R4_FN(Moji_work_reset, PLACEHOLDER)

void Moji_set_call_index(i32 v) { ps1_w8(kTextCallIndex, c_u8(v)); }
PC_R4_FN(Moji_set_call_index, PLACEHOLDER)
void Moji_set_price(i32 v) { ps1_w32(kTextPrice, static_cast<u32>(v)); }
PC_R4_FN(Moji_set_price, PLACEHOLDER)
void Moji_set_number_value(i32 v) { ps1_w32(kTextNumberValue, static_cast<u32>(v)); }
PC_R4_FN(Moji_set_number_value, PLACEHOLDER)
void Moji_set_text_param(i32 v) { ps1_w32(kTextParam, static_cast<u32>(v)); }
PC_R4_FN_NAMED(Moji_set_text_param, "Moji_set_text_param.1", PLACEHOLDER)
void Moji_set_timer_value(i32 v) { ps1_w32(kTextTimerValue, static_cast<u32>(v)); }
PC_R4_FN(Moji_set_timer_value, PLACEHOLDER)

u32 Moji_read_u16(Ps1Address at) { return ps1_r8(at) | static_cast<u32>(ps1_r8(at + 1)) << 8; }
PC_R4_FN(Moji_read_u16, PLACEHOLDER)
u32 Moji_read_u32(Ps1Address at) { return Moji_read_u16(at) | Moji_read_u16(at + 2) << 16; }
PC_R4_FN(Moji_read_u32, PLACEHOLDER)

void Moji_write_number(i32 blank, u32 value, Ps1Address at) {
  const u8 blank_glyph = ps1_r8(kBlankGlyphTable + static_cast<u32>(blank));
  bool lead = true;
  for (u32 i = 0; i < 6; ++i) {
    const u32 d = ps1_r32(kDigitDivisorTable + 4 * i);
    const u32 digit = c_divu(value, d) % 10;
    if (digit != 0) lead = false;
    ps1_w8(at + i, lead ? blank_glyph : ps1_r8(kTextDigitGlyphs + digit));
  }
  ps1_w8(at + 6, ps1_r8(kTextDigitGlyphs));
}
PC_R4_FN(Moji_write_number, PLACEHOLDER)

void Moji_write_two_digits(i32 value, Ps1Address out) {
  const u32 v = static_cast<u32>(value) % 100;
  ps1_w8(out, v / 10 == 0 ? kGlyphZeroLead : ps1_r8(kTextDigitGlyphs + v / 10));
  ps1_w8(out + 1, ps1_r8(kTextDigitGlyphs + v % 10));
}
PC_R4_FN(Moji_write_two_digits, PLACEHOLDER)

void Moji_format_clear_time() {
  // The clear time (block +0x14, set when the game is cleared), not the running play time.
  const u32 s = game_block().unk_14 / 30;
  const Ps1Address t = kClearTimeText;
  const u32 parts[3] = {s / 3600, s / 60 % 60, s % 60};
  for (u32 i = 0; i < 3; ++i) {
    ps1_w8(t + 8 + 3 * i, ps1_r8(kTextDigitGlyphs + parts[i] / 10 % 10));
    ps1_w8(t + 9 + 3 * i, ps1_r8(kTextDigitGlyphs + parts[i] % 10));
  }
}
PC_R4_FN(Moji_format_clear_time, PLACEHOLDER)

void Timer_write_glyphs(i32 frames, Ps1Address out) {
  const u32 f = static_cast<u32>(frames);
  const u32 s = f / 30;
  ps1_w8(out, ps1_r8(kTextDigitGlyphs + s / 60 % 10));
  ps1_w8(out + 2, ps1_r8(kTextDigitGlyphs + s % 60 / 10));
  ps1_w8(out + 3, ps1_r8(kTextDigitGlyphs + s % 10));
  ps1_w8(out + 5, ps1_r8(kTextDigitGlyphs + f % 30 / 3));
  ps1_w8(out + 6, ps1_r8(kTextDigitGlyphs + f % 3 * 3));
}
PC_R4_FN(Timer_write_glyphs, PLACEHOLDER)

void Moji_build_window_prims(Ps1Address window, i32 colour_set) {
  auto& w = ps1_rec<MessageWindow>(window);
  const Ps1Address set = kFrameColourTable + 6 * static_cast<u32>(colour_set);
  const u32 c0 = ps1_r8(set) | ps1_r8(set + 1) << 8 | ps1_r8(set + 2) << 16;
  const u32 c1 = ps1_r8(set + 3) | ps1_r8(set + 4) << 8 | ps1_r8(set + 5) << 16;
  for (u32 i = 0; i < 2; ++i) {
    // A flat quadrilateral is five words after its tag: the colour and four corners.
    const Ps1Address p = text_take_prim(24);
    ps1_w32(p, 5u << 24);
    ps1_w32(p + 4, 0x2A000000u | (i == 0 ? c0 : c1));
    w.background[i] = p;
  }
  for (u32 i = 0; i < 4; ++i) {
    const Ps1Address p = text_take_prim(36);
    ps1_w32(p, 8u << 24);
    ps1_w32(p + 4, 0x38000000u | c0);
    ps1_w32(p + 12, c1);
    ps1_w32(p + 20, c0);
    ps1_w32(p + 28, c1);
    w.edges[i] = p;
  }
}
PC_R4_FN(Moji_build_window_prims, PLACEHOLDER)

void Moji_draw_window_background(Ps1Address window) {
  const auto& w = ps1_rec<MessageWindow>(window);
  if (w.anim >= kTextAnimCount) text_fail(w, 0x93, "frame animation number out of range");
  text_draw_background(window, ps1_r8(kFrameColourSetTable + w.anim));
}
PC_R4_FN(Moji_draw_window_background, PLACEHOLDER)

void text_draw_background(Ps1Address window, i32 colour_set) {
  auto& w = ps1_rec<MessageWindow>(window);
  // The right side is recomputed on each drawing, so a change of width shows at once; width 10
  // with margin 8 gives 128.
  w.frame[2] = w.frame[6] = c_s16(w.margin[0] + 12 * w.width);
  Moji_build_window_prims(window, colour_set);
  auto xy = [&](u32 corner, i32 dx, i32 dy) {
    return static_cast<u32>(c_u16(w.x + w.frame[2 * corner] + dx)) |
           static_cast<u32>(c_u16(w.y + w.frame[2 * corner + 1] + dy)) << 16;
  };
  // Edges: top, bottom, left, right, each from its corner line to a pixel outside.
  const u32 edge[4][4] = {
      {xy(0, 0, -1), xy(1, 0, -1), xy(0, 0, 0), xy(1, 0, 0)},
      {xy(2, 0, 0), xy(3, 0, 0), xy(2, 0, 1), xy(3, 0, 1)},
      {xy(0, -1, 0), xy(0, 0, 0), xy(2, -1, 0), xy(2, 0, 0)},
      {xy(1, 0, 0), xy(1, 1, 0), xy(3, 0, 0), xy(3, 1, 0)},
  };
  for (u32 i = 0; i < 4; ++i) {
    // A shaded edge alternates colour and corner words, so its corners are 8 bytes apart; the flat
    // background below has them 4 apart.
    for (u32 v = 0; v < 4; ++v) ps1_w32(w.edges[i] + 8 + 8 * v, edge[i][v]);
    text_add_prim(w, w.edges[i]);
  }
  for (u32 i = 0; i < 2; ++i) {
    for (u32 v = 0; v < 4; ++v) ps1_w32(w.background[i] + 8 + 4 * v, xy(v, 0, 0));
    text_add_prim(w, w.background[i]);
    // Each blend mode is added after its quadrilateral so that it is drawn before it. On screen
    // the second colour is subtracted first, then the first colour is averaged over it, and the
    // edges follow. The mode left behind is 0 with the font page, ready for the glyphs.
    add_draw_mode(w, i == 0 ? 0 : 2);
  }
}

// Opens the frame from a line at mid-height, one step per call, and folds it again from phase 2.
// Height 4 and margin 8 start at 24; the top moves to 16, 8 and 0, and the fourth step reaches -8
// and finishes.
void Moji_sub_00_frame_unfold(Ps1Address window) {
  auto& w = ps1_rec<MessageWindow>(window);
  w.flags |= TextFlag::kStop;
  const i32 right = 12 * w.width;
  switch (w.phase) {
    case 0: {
      const i16 m = ps1_r8(w.read_pos + 2);
      w.margin[0] = w.margin[1] = m;
      w.anim_step = 8;
      // Saved before kNoFastForward is forced on for the animation; phase 1 puts the earlier
      // setting back when it ends.
      w.saved_no_ff = w.flags & TextFlag::kNoFastForward;
      w.flags |= TextFlag::kAnimRuns | TextFlag::kNoFastForward | TextFlag::kStop;
      const i32 mid = 6 * w.height;
      set_frame(w, -m, mid, right + m, mid);
      w.phase = 1;
      break;
    }
    case 1: {
      const i32 top = w.frame[1] - w.anim_step, bottom = w.frame[5] + w.anim_step;
      if (top <= -w.margin[0]) {
        // The reading position passes the three-byte command only now, so until the frame is fully
        // open the parser still stands on it.
        w.read_pos += 3;
        ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) | TextStatus::kPageEnded);
        w.flags = (w.flags & ~TextFlag::kNoFastForward) | (w.saved_no_ff & TextFlag::kNoFastForward);
        w.flags |= TextFlag::kAnimClosing | TextFlag::kStop;
        frame_around_text(w, w.margin[0]);
        w.phase = 2;
      } else {
        w.frame[1] = w.frame[3] = c_s16(top);
        w.frame[5] = w.frame[7] = c_s16(bottom);
      }
      break;
    }
    default: {
      const i32 top = w.frame[1] + w.anim_step, bottom = w.frame[5] - w.anim_step;
      w.frame[1] = w.frame[3] = c_s16(top);
      w.frame[5] = w.frame[7] = c_s16(bottom);
      // Folding ends once the edges have crossed, and clearing kAnimRuns stops run_window from
      // calling the animation.
      if (bottom < top) w.flags &= ~(TextFlag::kAnimClosing | TextFlag::kAnimRuns);
      break;
    }
  }
}
PC_R4_FN(Moji_sub_00_frame_unfold, PLACEHOLDER)

void Moji_sub_08_frame_unfold(Ps1Address window) { Moji_sub_00_frame_unfold(window); }
PC_R4_FN(Moji_sub_08_frame_unfold, PLACEHOLDER)

void Moji_sub_01_frame_anim(Ps1Address window) {
  auto& w = ps1_rec<MessageWindow>(window);
  w.flags |= TextFlag::kStop;
  switch (w.phase) {
    case 0:
      w.flash[0] = w.flash[1] = w.flash[2] = 0;
      // Corners are relative to the window, so subtracting its position makes the frame cover the
      // whole 320 by 240 screen.
      set_frame(w, -w.x, -w.y, 320 - w.x, 240 - w.y);
      w.saved_no_ff = w.flags & TextFlag::kNoFastForward;
      w.flags |= TextFlag::kAnimRuns | TextFlag::kNoFastForward | TextFlag::kStop;
      w.phase = 1;
      break;
    case 1:
      // The level climbs by 8 over 15 calls to 120 and the next call moves past the command. Phase
      // 2 steps down the same way and goes to 0 from 8, so the byte cannot wrap. Unlike the
      // unfolding frame, kPageEnded is not set.
      if (w.flash[0] >= 120) {
        w.read_pos += 3;
        w.flags = (w.flags & ~TextFlag::kNoFastForward) | (w.saved_no_ff & TextFlag::kNoFastForward);
        w.flags |= TextFlag::kAnimClosing | TextFlag::kStop;
        w.phase = 2;
      } else {
        for (u32 i = 0; i < 3; ++i) w.flash[i] = c_u8(w.flash[i] + 8);
      }
      break;
    default:
      if (w.flash[0] <= 8) {
        w.flash[0] = w.flash[1] = w.flash[2] = 0;
        w.flags &= ~(TextFlag::kAnimClosing | TextFlag::kAnimRuns);
      } else {
        for (u32 i = 0; i < 3; ++i) w.flash[i] = c_u8(w.flash[i] - 8);
      }
      break;
  }
}
PC_R4_FN(Moji_sub_01_frame_anim, PLACEHOLDER)

void Moji_sub_03_frame_place(Ps1Address window) {
  auto& w = ps1_rec<MessageWindow>(window);
  w.flags |= TextFlag::kStop;
  if (w.phase == 0) {
    w.flags |= TextFlag::kAnimClosing | TextFlag::kAnimRuns;
    const i16 m = ps1_r8(w.read_pos + 2);
    w.margin[0] = w.margin[1] = m;
    frame_around_text(w, m);
    w.read_pos += 3;
    ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) | TextStatus::kPageEnded);
    w.phase = 2;
  } else {
    w.flags &= ~(TextFlag::kAnimClosing | TextFlag::kAnimRuns);
  }
}
PC_R4_FN(Moji_sub_03_frame_place, PLACEHOLDER)

void Moji_frame_step(Ps1Address window) { Moji_sub_03_frame_place(window); }
PC_R4_FN(Moji_frame_step, PLACEHOLDER)

void Moji_sub_0A_frame_flash(Ps1Address window) {
  auto& w = ps1_rec<MessageWindow>(window);
  w.flags |= TextFlag::kStop;
  // Added first, so drawn last: it restores averaging after the quadrilateral. The additive mode
  // added at the end is drawn first, so the flash colour brightens what lies behind it, and level
  // 0 leaves the picture unchanged.
  add_draw_mode(w, 0);
  const Ps1Address p = text_take_prim(24);
  ps1_w32(p, 5u << 24);
  ps1_w32(p + 4, 0x2A000000u | w.flash[0] | w.flash[1] << 8 | w.flash[2] << 16);
  for (u32 v = 0; v < 4; ++v)
    ps1_w32(p + 8 + 4 * v, static_cast<u32>(c_u16(w.x + w.frame[2 * v])) |
                               static_cast<u32>(c_u16(w.y + w.frame[2 * v + 1])) << 16);
  text_add_prim(w, p);
  add_draw_mode(w, 1);
}
PC_R4_FN(Moji_sub_0A_frame_flash, PLACEHOLDER)
