// Debug text, the debug menu and the crash screen.
#include "game/core/debug_screens.h"

#include <cstdarg>
#include <string>

#include "console/gpu/libgpu.h"
#include "console/kernel/hooks.h"
#include "console/kernel/kernel.h"
#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

u32 write_pos() { return ps1_r32(kDebugTextWritePtr); }
// Checked both when a line is added and when the queue is drawn. While either word is set, nothing
// is queued and Debug_draw_text returns before it rewinds the queue, so lines already there wait.
bool text_suppressed() {
  return (ps1_r32(kTextStatusWord) & TextStatus::kSuppressed) != 0 || ps1_r32(kDebugSuppressWord) != 0;
}

// A console string, at most `limit` bytes.
std::string console_string(Ps1Address at, u32 limit) {
  std::string s;
  for (u32 i = 0; i < limit; ++i) {
    const u8 c = ps1_r8(at + i);
    if (c == 0) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

// Also the cap on formats and unbounded %s strings read from console memory, so an unterminated
// one cannot run on without end.
constexpr u32 kQueueBytes = kDebugTextQueueEnd - kDebugTextQueueAddr;

// The digits of a number as the formatter writes them.
std::string format_number(u32 flags, u32 value, i32 width) {
  // The low four bits hold the base minus one: 9 gives decimal, 15 hexadecimal, 7 octal, 1 binary.
  const u32 base = (flags & 15) + 1;
  u32 mag = value;
  // Bits 4 to 11 carry the character for a non-negative signed number, ' ' or '+', or zero for
  // none. A negative value replaces it with '-', and unsigned conversions drop it.
  char sign = static_cast<char>((flags >> 4) & 0xFF);
  if (flags & kDebugNumSigned) {
    if (static_cast<i32>(value) < 0) {
      // Negating as unsigned also holds for 0x80000000, whose magnitude 2147483648 does not fit an
      // i32.
      mag = 0u - value;
      sign = '-';
    }
  } else {
    sign = 0;
  }
  std::string digits;
  // Digits come out lowest first, hence the insert at the front. The test at the end gives the
  // value 0 one digit rather than an empty text.
  do {
    digits.insert(digits.begin(), static_cast<char>(ps1_r8(kDebugDigits + mag % base)));
    mag /= base;
  } while (mag != 0);
  const std::string signed_digits = sign ? std::string(1, sign) + digits : digits;
  // The sign counts towards the width, and a number wider than the field is not cut. For -5 in
  // width 4 the pad is 2: "-5  " left-aligned, "-005" with zeros, "  -5" otherwise.
  const i32 pad = width > static_cast<i32>(signed_digits.size()) ? width - static_cast<i32>(signed_digits.size()) : 0;
  if (flags & kDebugNumLeft) return signed_digits + std::string(static_cast<std::size_t>(pad), ' ');
  // Zeros go between the sign and the digits, so the sign is added apart from signed_digits here.
  if (flags & kDebugNumZero)
    return (sign ? std::string(1, sign) : std::string()) + std::string(static_cast<std::size_t>(pad), '0') + digits;
  return std::string(static_cast<std::size_t>(pad), ' ') + signed_digits;
}

// The text of a line from its format and arguments.
std::string format_line(const std::string& f, va_list ap) {
  std::string out;
  // The size test runs between items only, so one long %s can still overshoot it; append_line
  // makes the exact check on the finished text.
  for (std::size_t i = 0; i < f.size() && out.size() < kQueueBytes; ++i) {
    const char c = f[i];
    // '$' reaches characters beyond plain text: "$A" gives 65 + 62 = 127 and "$\" gives 92 + 62 =
    // 154. "$$" is a literal dollar. Before any other character the index steps back, so "$%d"
    // still converts its number.
    if (c == '$') {
      if (++i >= f.size()) break;
      const char n = f[i];
      if (n == '$')
        out.push_back('$');
      else if (n >= 'A' && n <= '\\')
        out.push_back(static_cast<char>(n + 62));
      else
        --i;  // the '$' is dropped, the character stays
      continue;
    }
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (++i >= f.size()) break;
    u32 flags = 0;
    // Only one flag character is read.
    switch (f[i]) {
      // The sign character is stored from bit 4 up, where format_number picks it out again.
      case ' ': flags = u32{' '} << 4; ++i; break;
      case '+': flags = u32{'+'} << 4; ++i; break;
      case '-': flags = kDebugNumLeft; ++i; break;
      case '0': flags = kDebugNumZero; ++i; break;
      default: break;
    }
    i32 width = 0;
    if (i < f.size() && f[i] == '*') {
      // A negative width from the arguments adds no padding, as every use tests for a width
      // greater than the text.
      width = va_arg(ap, i32);
      ++i;
    } else {
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') width = width * 10 + (f[i++] - '0');
    }
    // An 'l' changes nothing, since each argument is read as 32 bits anyway.
    if (i < f.size() && f[i] == 'l') ++i;
    if (i >= f.size()) break;
    const char conv = f[i];
    switch (conv) {
      case 'd': case 'i': out += format_number(flags | kDebugNumSigned | 9, va_arg(ap, u32), width); break;
      case 'u': out += format_number(flags | 9, va_arg(ap, u32), width); break;
      case 'x': case 'X': out += format_number(flags | 15, va_arg(ap, u32), width); break;
      case 'o': out += format_number(flags | 7, va_arg(ap, u32), width); break;
      case 'b': out += format_number(flags | 1, va_arg(ap, u32), width); break;
      case 'c': out.push_back(static_cast<char>(va_arg(ap, u32))); break;
      case 's': {
        // The argument is a console address, not a host pointer. A positive width is both maximum
        // and minimum: with width 8, an eleven-character string is cut to 8 and a three-character
        // one gets five spaces after it.
        const std::string s = console_string(va_arg(ap, u32), width > 0 ? static_cast<u32>(width) : kQueueBytes);
        out += s;
        if (width > static_cast<i32>(s.size())) out.append(static_cast<std::size_t>(width) - s.size(), ' ');
        break;
      }
      case '%': out.push_back('%'); break;
      // An unknown conversion prints its own letter and takes no argument, so later conversions
      // still match theirs.
      default: out.push_back(conv); break;
    }
  }
  return out;
}

// Queues one record: two bytes of x, one of y, one of colour, the text and a zero. Debug_draw_text
// walks these records back to back, so the layout must change in both places.
void append_line(u32 position, const std::string& format, va_list ap) {
  if (text_suppressed()) return;
  // A line with tag 0 shows on every page, any other tag only while its page is current. The
  // choice is made here, not at drawing, so page 0 shows untagged lines only.
  const u8 tag = ps1_r8(kDebugPageTag);
  if (tag != 0 && tag != ps1_r8(kDebugCurrentPage)) return;
  const u32 at = write_pos();
  // Must come before the size test below, whose unsigned subtraction would wrap if the position
  // were past the end.
  if (at >= kDebugTextQueueEnd) return;
  const std::string text = format_line(format, ap);
  // MENDED: the end was not checked inside a line; a line that would run
  // past the queue is dropped whole.
  if (text.size() + 5 > kDebugTextQueueEnd - at) return;
  // A position packs x in bits 0-8, y in bits 9-16 and colour in bits 17-19. An x of 300 is stored
  // as the bytes 1 and 44.
  const u32 x = position & 0x1FF;
  ps1_w8(at, static_cast<u8>(x >> 8));
  ps1_w8(at + 1, static_cast<u8>(x));
  ps1_w8(at + 2, static_cast<u8>(position >> 9));
  ps1_w8(at + 3, static_cast<u8>((position >> 17) & 7));
  for (std::size_t i = 0; i < text.size(); ++i) ps1_w8(at + 4 + static_cast<u32>(i), static_cast<u8>(text[i]));
  ps1_w8(at + 4 + static_cast<u32>(text.size()), 0);
  // The pointer moves only once the record is complete. A two-character text takes 4 + 2 + 1 = 7
  // bytes.
  ps1_w32(kDebugTextWritePtr, at + 5 + static_cast<u32>(text.size()));
}

// A line of the debug screens' own formats.
void host_line(u32 position, const char* format, ...) {
  // The format is a host string here, but a %s argument must still be a console address, as both
  // entry points share append_line.
  va_list ap;
  va_start(ap, format);
  append_line(position, format, ap);
  va_end(ap);
}

// Takes packets by moving a shared pointer forward; nothing is given back singly. The crash loop
// sets the pointer anew for each frame.
Ps1Address take_prim(u32 bytes) {
  const Ps1Address p = ps1_r32(kScratchPrimArea);
  ps1_w32(kScratchPrimArea, p + bytes);
  return p;
}

// Entry 0 ends a table cleared by ClearOTagR, so what is linked here is drawn last, over the rest
// of that table.
u32* buffer_entry0() {
  return static_cast<u32*>(ps1_to_host(frame_current_buffer() + offsetof(DisplayBuffer, ot)));
}

void glyph(i32 x, i32 y, u8 c, u32 palette) {
  // Characters from 95 up start again at cell 0 and are told apart by palette alone: '!' (33) and
  // '_' (95) use the same cell.
  const i32 code = c < 95 ? c - 33 : c - 95;
  const Ps1Address p = take_prim(16);
  // The tag's top byte is the packet length in words after the tag. The next word's 0x74 is the
  // GPU command for an 8 x 8 textured sprite, with 0x808080 leaving its colours unchanged.
  ps1_w32(p, 3u << 24);
  ps1_w32(p + 4, 0x74808080u);
  ps1_w16(p + 8, c_u16(x));
  ps1_w16(p + 10, c_u16(y));
  // Glyphs lie in two columns, even codes at u 240 and odd ones at 248, with the row in v. 'A' is
  // code 32, so u 240 and v 128; 'B' is code 33, so u 248 in the same row.
  ps1_w8(p + 12, (code & 1) ? 248 : 240);
  ps1_w8(p + 13, static_cast<u8>(8 * (c_sra(code, 1) & 31)));
  ps1_w16(p + 14, ps1_r16(kDebugPalettes + 2 * (palette + (c >= 95 ? 8 : 0))));
  AddPrim(buffer_entry0(), ps1_to_host(p));
}

void page_keys() {
  // Works from the second pad: Select must be held, then Up goes to the next page and Down to the
  // previous one.
  const u16 held = ps1_r16(kPad2 + 0x26), pressed = ps1_r16(kPad2 + 0x2A);
  if (!(held & 0x0001)) return;
  i32 page = ps1_r8(kDebugCurrentPage);
  i32 step = 0;
  for (const auto& [button, dir] : {std::pair<u16, i32>{0x0010, 1}, {0x0040, -1}}) {
    // A new press steps at once and restarts the shared count. Holding then counts 16 calls, after
    // which the page steps on every call.
    if (pressed & button) {
      step = dir;
      ps1_w8(kDebugPageRepeat, 0);
    } else if (held & button) {
      const u8 r = ps1_r8(kDebugPageRepeat);
      if (r >= 16)
        step = dir;
      else
        ps1_w8(kDebugPageRepeat, c_u8(r + 1));
    }
  }
  page += step;
  if (page > 30) page = 0;
  if (page < 0) page = 30;
  ps1_w8(kDebugCurrentPage, static_cast<u8>(page));
}

}  // namespace

// Moving the pointer back is what empties the queue. The tag and the page also return to 0, so
// following lines show until a tag is set.
void Debug_clear_text_queue() {
  ps1_w8(kDebugTextQueueAddr, 0);
  ps1_w32(kDebugTextWritePtr, kDebugTextQueueAddr);
  ps1_w8(kDebugPageTag, 0);
  ps1_w8(kDebugCurrentPage, 0);
}
PC_R4_FN(Debug_clear_text_queue, PLACEHOLDER)

void Debug_text_append(u32 position, Ps1Address format, ...) {
  va_list ap;
  va_start(ap, format);
  append_line(position, console_string(format, kQueueBytes), ap);
  va_end(ap);
}
PC_R4_FN(Debug_text_append, PLACEHOLDER)

i32 Debug_text_format_number(u32 flags, u32 value, Ps1Address destination, i32 width) {
  // Writes no terminating zero; the caller has to use the returned length to find the end.
  const std::string s = format_number(flags, value, width);
  for (std::size_t i = 0; i < s.size(); ++i) ps1_w8(destination + static_cast<u32>(i), static_cast<u8>(s[i]));
  return static_cast<i32>(s.size());
}
PC_R4_FN(Debug_text_format_number, PLACEHOLDER)

void Debug_draw_text() {
  if (text_suppressed()) return;
  // Keys are read before the empty-queue test, so the page can change even when the current one
  // has no lines.
  page_keys();
  const u32 end = write_pos();
  if (end == kDebugTextQueueAddr) return;
  // Every tenth call that has text moves the rainbow's starting colour on by one, cycling 0 to 4,
  // so the colours appear to crawl along the text.
  u32 frame = ps1_r32(kDebugRainbowFrame) + 1;
  if (frame > 9) {
    frame = 0;
    const u32 start = ps1_r32(kDebugRainbowStart) + 1;
    ps1_w32(kDebugRainbowStart, start > 4 ? 0 : start);
  }
  ps1_w32(kDebugRainbowFrame, frame);
  for (Ps1Address line = kDebugTextQueueAddr; line < end;) {
    const i32 x0 = (ps1_r8(line) & 1) << 8 | ps1_r8(line + 1);
    const i32 y0 = ps1_r8(line + 2);
    const u8 colour = ps1_r8(line + 3);
    i32 x = x0, y = y0;
    Ps1Address at = line + 4;
    for (; at < end; ++at) {
      const u8 c = ps1_r8(at);
      if (c == 0) {
        // Rainbow mode ends with its line, so an unmatched code 7 does not colour the next one.
        ps1_w32(kDebugRainbowFlag, 0);
        break;
      }
      // Codes below 32 move the pen or switch modes: 8 goes back one cell, 9 forward four cells
      // with no tab stops, 10 returns to the line's own x, and 11 moves down keeping x. A space
      // only advances and uses no packet.
      switch (c) {
        case 7:
          ps1_w32(kDebugRainbowFlag, ps1_r32(kDebugRainbowFlag) ^ 1);
          ps1_w32(kDebugRainbowPos, ps1_r32(kDebugRainbowStart));
          break;
        case 8: x -= 8; break;
        case 9: x += 32; break;
        case 10: x = x0; y += 8; break;
        case 11: y += 8; break;
        case 12: case 13: break;
        case 32: x += 8; break;
        default: {
          u32 palette = colour;
          if (ps1_r32(kDebugRainbowFlag)) {
            const u32 pos = ps1_r32(kDebugRainbowPos);
            // The five rainbow colours replace the line's colour, one per drawn glyph; spaces do
            // not use one up.
            palette = ps1_r8(kDebugRainbowColours + pos);
            ps1_w32(kDebugRainbowPos, pos >= 4 ? 0 : pos + 1);
          }
          glyph(x, y, c, palette);
          x += 8;
        }
      }
    }
    line = at + 1;
  }
  // AddPrim puts a packet at the front of its entry, so the draw mode, added last, runs before the
  // glyphs. They need that: a sprite packet has no texture page of its own, and 31 selects it.
  const Ps1Address mode = take_prim(12);
  SetDrawMode(ps1_to_host(mode), 0, 0, 31, nullptr);
  AddPrim(buffer_entry0(), ps1_to_host(mode));
  // The queue lasts for one drawing; text that should stay on screen must be queued again every
  // frame.
  ps1_w32(kDebugTextWritePtr, kDebugTextQueueAddr);
}
PC_R4_FN(Debug_draw_text, PLACEHOLDER)

// ---- The debug menu ----

namespace {

constexpr u16 kUp = 0x0010, kRight = 0x0020, kDown = 0x0040, kLeft = 0x0080, kStart = 0x0008, kCircle = 0x2000,
              kCross = 0x4000;

DebugMenuWork& menu_work(Ps1Address m) { return ps1_rec<DebugMenuWork>(m); }
// Page numbers 0-4 (normal, special, headgear, pad layout, size) to their records.
u8* page_record(DebugMenuWork& w, u32 page) {
  // Only the first two differ from their page number: page 0 keeps its state in record 1 and page
  // 1 in record 0.
  static constexpr u32 kRecord[5] = {1, 0, 2, 3, 4};
  return w.pages[kRecord[page]];
}

void run_pages(Ps1Address m) {
  // All five pages run on each call, so all draw their lines, while page_step gives input only to
  // the selected one.
  for (u32 i = 0; i < 5; ++i) game_table_fn<void(Ps1Address)>(kDebugPageHandlers, i, "debug page table")(m);
}

PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

void highlight(Ps1Address lines, u32 count, u32 chosen) {
  // A line is 16 bytes: a position word, then its text from byte 4. Bit 18 is the middle bit of
  // the position's colour field, so lighting a line raises its colour number by 2.
  for (u32 i = 0; i < count; ++i) {
    const u32 w = ps1_r32(lines + 16 * i);
    ps1_w32(lines + 16 * i, i == chosen ? w | (1u << 18) : w & ~(1u << 18));
  }
}

// The page machine shared by all pages: state 0 opens, 2 re-enters, 1 runs, 3 applies.
void page_step(Ps1Address m, u32 page, Ps1Address lines, u32 count, u32 current, bool repeat,
               void (*apply)(u32 chosen)) {
  // In a page's record r[0] is the state, r[1] the cursor line and r[2] the chosen line. States 0
  // and 2 fall through to 1, so a page is drawn in the same call that opens it.
  DebugMenuWork& w = menu_work(m);
  u8* r = page_record(w, page);
  const u32 last = count - 1;
  switch (r[0]) {
    case 0:
      r[2] = static_cast<u8>(current);
      highlight(lines, count, r[2]);
      r[0] = 2;
      [[fallthrough]];
    case 2:
      r[1] = static_cast<u8>(w.line_cursor > last ? last : w.line_cursor);
      r[0] = 1;
      [[fallthrough]];
    case 1: {
      // The first character of each text is the cursor column, blanked on every line before '>' is
      // set on one.
      for (u32 i = 0; i < count; ++i) ps1_w8(lines + 16 * i + 4, ' ');
      if (w.selected == page) {
        i32 cursor = r[1];
        u16 move = 0;
        // Compared for equality, so a press together with any other button moves nothing.
        if (w.pressed == kDown || w.pressed == kUp) {
          move = w.pressed;
          if (repeat) ps1_w32(kDebugRepeatWord, 0);
        } else if (repeat && w.pressed == 0 && (w.held == kDown || w.held == kUp)) {
          const u32 n = ps1_r32(kDebugRepeatWord) + 1;
          ps1_w32(kDebugRepeatWord, n);
          // Held without a new press, the cursor starts to move on the seventeenth call and then
          // moves on every call.
          if (n > 16) move = w.held;
        }
        if (move == kDown) cursor = cursor >= static_cast<i32>(last) ? 0 : cursor + 1;
        if (move == kUp) cursor = cursor <= 0 ? static_cast<i32>(last) : cursor - 1;
        // Circle only records and lights the choice; the game's value changes when
        // Debug_menu_close puts the page in state 3.
        if (w.pressed == kCircle) {
          r[2] = static_cast<u8>(cursor);
          highlight(lines, count, r[2]);
        }
        r[1] = static_cast<u8>(cursor);
        w.line_cursor = r[1];
      }
      ps1_w8(lines + 16 * r[1] + 4, '>');
      // Tag 0 keeps the menu visible whichever debug page is current; the old tag is put back for
      // other text.
      const u8 saved_tag = ps1_r8(kDebugPageTag);
      ps1_w8(kDebugPageTag, 0);
      for (u32 i = 0; i < count; ++i) Debug_text_append(ps1_r32(lines + 16 * i), lines + 16 * i + 4);
      ps1_w8(kDebugPageTag, saved_tag);
      break;
    }
    case 3:
      // An unchanged choice is skipped, which also avoids the sound reload that some apply steps
      // set off.
      if (r[2] != current) apply(r[2]);
      break;
    default:
      break;
  }
}

void sync_sounds() {
  Stage_sync_player_sounds();
  Cd_yield_until_idle();
}

}  // namespace

void Debug_menu_step(Ps1Address menu) {
  DebugMenuWork& w = menu_work(menu);
  // The pad is copied once per step, so all pages act on the same input. Debug_menu_open leaves
  // handler 1 and Debug_menu_select sets 2 to leave the menu.
  w.pressed = ps1_r16(kPad1PressedMask);
  w.held = ps1_r16(kPad1HeldMask);
  game_table_fn<void(Ps1Address)>(kDebugMenuHandlers, w.handler, "debug menu table")(menu);
}
PC_R4_FN(Debug_menu_step, PLACEHOLDER)

void Debug_menu_open(Ps1Address menu) {
  DebugMenuWork& w = menu_work(menu);
  w.root = 0;
  for (u32 i = 8; i < 16; ++i) ps1_w8(menu + i, 0);
  // State 0 makes the run below read each value afresh from the game, dropping choices left from
  // an earlier opening.
  for (auto& p : w.pages) p[0] = p[1] = p[2] = p[3] = 0;
  run_pages(menu);
  w.handler = 1;
  func_8005382C(0, ps1_r32(kCardMessageTableAddr + 4), 255);
  func_8005382C(1, ps1_r32(kCardMessageTableAddr + 8), 255);
}
PC_R4_FN(Debug_menu_open, PLACEHOLDER)

void Debug_menu_select(Ps1Address menu) {
  DebugMenuWork& w = menu_work(menu);
  if (w.pressed & (kStart | kCross)) {
    // Only the handler changes here; the pages run once more and the choices are applied on the
    // next step.
    w.handler = 2;
    w.pressed = 0;
  } else if (w.pressed & (kRight | kLeft)) {
    if (w.pressed & kRight)
      w.page_cursor = w.page_cursor >= 4 ? 0 : c_u8(w.page_cursor + 1);
    else
      w.page_cursor = w.page_cursor == 0 ? 4 : c_u8(w.page_cursor - 1);
    // State 2 makes the newly selected page take over the shared cursor line. Page 4 is left out
    // and keeps the cursor it had.
    if (w.page_cursor != 4) page_record(w, w.page_cursor)[0] = 2;
  }
  w.selected = w.page_cursor;
  run_pages(menu);
}
PC_R4_FN(Debug_menu_select, PLACEHOLDER)

i32 Debug_menu_close(Ps1Address menu) {
  DebugMenuWork& w = menu_work(menu);
  w.root = 0;
  for (u32 i = 8; i < 16; ++i) ps1_w8(menu + i, 0);
  // State 3 on every page applies all changed choices in one run, in the order of the handler
  // table.
  for (auto& p : w.pages) p[0] = 3;
  run_pages(menu);
  return 1;
}
PC_R4_FN(Debug_menu_close, PLACEHOLDER)

void Debug_menu_clear_root_word() { ps1_w32(kDebugMenuWorkAddr, 0); }
PC_R4_FN(Debug_menu_clear_root_word, PLACEHOLDER)

void Dbg_menu_step_normal_weapon(Ps1Address menu) {
  page_step(menu, 0, kDebugLinesNormal, 2, player().normal_weapon, false, [](u32 v) {
    player().unk_173 = static_cast<u8>(v);
    player().normal_weapon = static_cast<u8>(v);
    sync_sounds();
  });
}
PC_R4_FN(Dbg_menu_step_normal_weapon, PLACEHOLDER)

void Dbg_menu_step_special_weapon(Ps1Address menu) {
  page_step(menu, 1, kDebugLinesSpecial, 14, static_cast<u8>(player().special_weapon), true, [](u32 v) {
    player().special_weapon = static_cast<i8>(v);
    player().weapon_selected = static_cast<u8>(v);
    if (v != 0) player().arming_special = 1;
  });
}
PC_R4_FN(Dbg_menu_step_special_weapon, PLACEHOLDER)

void Dbg_menu_step_headgear(Ps1Address menu) {
  page_step(menu, 2, kDebugLinesHeadgear, 2, static_cast<u8>(player().stagger_threshold), false, [](u32 v) {
    player().stagger_threshold = static_cast<i8>(v);
    sync_sounds();
  });
}
PC_R4_FN(Dbg_menu_step_headgear, PLACEHOLDER)

void Dbg_menu_step_pad_layout(Ps1Address menu) {
  page_step(menu, 3, kDebugLinesPad, 2, ps1_rec<GameStateBlock>(kGameStateBlockAddr).unk_54, false, [](u32 v) {
    Actor_pad_masks_load(kPlayerRecordAddr, static_cast<i32>(v));
    ps1_rec<GameStateBlock>(kGameStateBlockAddr).unk_54 = static_cast<u8>(v);
  });
}
PC_R4_FN(Dbg_menu_step_pad_layout, PLACEHOLDER)

void Dbg_menu_step_size_choice(Ps1Address menu) {
  page_step(menu, 4, kDebugLinesSize, 2, player().abilities, false, [](u32 v) {
    // Replaces the whole byte with 0 or 1, whatever it held before.
    player().abilities = static_cast<u8>(v);
    sync_sounds();
  });
}
PC_R4_FN(Dbg_menu_step_size_choice, PLACEHOLDER)

// ---- The crash screen ----

void Debug_install_crash_handler() {
  // Opening and enabling happen with interrupts off, so the event cannot arrive before its handle
  // is stored.
  PsyQ_EnterCriticalSection();
  const u32 handle = OpenEvent(kCrashEventClass, kCrashEventSpec, kCrashEventMode, Debug_draw_crash_screen);
  ps1_w32(kCrashEventHandle, handle);
  EnableEvent(handle);
  PsyQ_ExitCriticalSection();
}
PC_R4_FN(Debug_install_crash_handler, PLACEHOLDER)

namespace {

constexpr u16 kSelect = 0x0001, kTriangle = 0x1000, kSquare = 0x8000;

struct CrashContext {
  u32 reg[32];
  u32 epc, hi, lo, sr, cause;
  u32 names[16];
};

void crash_buffers() {
  for (u32 i = 0; i < 2; ++i) {
    DisplayBuffer& b = ps1_rec<DisplayBuffer>(kDisplayBuffersAddr + sizeof(DisplayBuffer) * i);
    // Each buffer draws into the half that the other one displays: buffer 0 draws at y 0 and shows
    // y 256, buffer 1 the reverse.
    SetDefDrawEnv(&b.draw, 0, i == 0 ? 0 : 256, 320, 240);
    SetDefDispEnv(&b.disp, 0, i == 0 ? 256 : 0, 320, 240);
    b.draw.draw_to_display = 1;
    b.draw.dither = 0;
    b.draw.clear_bg = 1;
  }
}

void crash_registers(const CrashContext& c) {
  // The exception code starts at bit 2 of the cause register; the mask keeps it to 0-15, the size
  // of the names table. Code 9 is a break instruction.
  const u32 code = (c.cause >> 2) & 15;
  if (code == 9) {
    // A break instruction carries its number in bits 6 to 25, read from the instruction at the
    // exception address. Two numbers have messages of their own; others are printed in the second
    // one's place.
    const u32 brk = ps1_r32(c.epc) >> 6 & 0xFFFFF;
    if (brk == 6144 || brk == 7168) {
      const Ps1Address line = brk == 6144 ? kCrashBreak6144 : kCrashBreak7168;
      Debug_text_append(ps1_r32(line), ps1_r32(line + 4));
    } else {
      host_line(ps1_r32(kCrashBreak7168), "BREAK %d", brk);
    }
  }
  // 37 labels cover the 32 registers and the five words after them.
  for (u32 i = 0; i < 37; ++i) {
    const Ps1Address e = kCrashLabels + 8 * i;
    Debug_text_append(debug_position(ps1_r8(e), ps1_r8(e + 1), ps1_r8(e + 2)), ps1_r32(e + 4));
  }
  // Registers 0-19 fill the left column from y 32. Registers 20-31 fill the right one down to y
  // 120, and the last five words follow from y 128.
  for (u32 i = 0; i < 20; ++i) host_line(56 | (32 + 8 * i) << 9, "%08x", c.reg[i]);
  for (u32 i = 20; i < 32; ++i) host_line(216 | (32 + 8 * (i - 20)) << 9, "%08x", c.reg[i]);
  const u32 tail[5] = {c.epc, c.hi, c.lo, c.sr, c.cause};
  for (u32 i = 0; i < 5; ++i) host_line(216 | (128 + 8 * i) << 9, "%08x", tail[i]);
}

}  // namespace

void Debug_draw_crash_screen() {
  CrashContext c{};
  // The kernel's process block points to the current thread's block, where the registers were
  // saved: 32 words from 0x08 end at 0x88, where the exception address begins.
  const Ps1Address tcb = ps1_r32(ps1_r32(PC_KERNEL_PROCESS_PTR));
  for (u32 i = 0; i < 32; ++i) c.reg[i] = ps1_r32(tcb + 0x08 + 4 * i);
  c.epc = ps1_r32(tcb + 0x88);
  c.hi = ps1_r32(tcb + 0x8C);
  c.lo = ps1_r32(tcb + 0x90);
  c.sr = ps1_r32(tcb + 0x94);
  c.cause = ps1_r32(tcb + 0x98);
  for (u32 i = 0; i < 16; ++i) c.names[i] = ps1_r32(kCrashNames + 4 * i);
  // Each view keeps its own address, one starting in main RAM and one in the scratchpad; Triangle
  // swaps between them.
  u32 views[2] = {0x80000000u, 0x1F800000u};
  u32 chosen = 0, view = 0;
  // The loop below waits for vertical blanks, which depend on interrupts, so the critical section
  // has to end first.
  PsyQ_ExitCriticalSection();
  crash_buffers();
  ps1_w32(kDebugSuppressWord, 0);
  ps1_w32(kDebugWord97C3C, 0);
  // Never returns. Each pass shows the buffer built by the previous pass, then switches to the
  // other and builds that.
  for (;;) {
    pc_hook_frame();
    VSync(0);
    DisplayBuffer& b = ps1_rec<DisplayBuffer>(frame_current_buffer());
    PutDispEnv(&b.disp);
    PutDrawEnv(&b.draw);
    DrawOTag(static_cast<const u32*>(ps1_to_host(frame_current_buffer() + kDisplayBufferOtHead)));
    frame_read_pad(kPad1);
    frame_read_pad(kPad2);
    const u8 index = frame_buffer_index() ^ 1;
    ps1_w8(kScratchBufferIndex, index);
    const Ps1Address buf = kDisplayBuffersAddr + sizeof(DisplayBuffer) * index;
    ps1_w32(kCurrentDisplayBuffer, buf);
    ClearOTagR(static_cast<u32*>(ps1_to_host(buf + offsetof(DisplayBuffer, ot))), 8);
    const Ps1Address main_ot = kMainOts + 0x4000 * index;
    ps1_w32(kScratchMainOt, main_ot);
    ClearOTagR(static_cast<u32*>(ps1_to_host(main_ot)), kMainOtEntries);
    // Packets start over in an area of this buffer's own, so the one just sent to the GPU is not
    // overwritten while it is drawn.
    ps1_w32(kScratchPrimArea, kCrashPrimAreas + 0x20000 * index);
    // Draws the text queued during the previous pass and empties the queue; the lines added below
    // appear one pass later.
    Debug_draw_text();
    const u32 code = (c.cause >> 2) & 15;
    Debug_text_append(ps1_r32(kCrashNameLine), ps1_r32(kCrashNameLine + 4), c.names[code], c.epc);
    const u16 pressed = ps1_r16(kPad2 + 0x2A);
    // View 0 shows the registers; 1, 2 and 3 show memory as words, halfwords and bytes, passed on
    // as kinds 0 to 2.
    if (pressed & kSelect) view = (view + 1) & 3;
    if (pressed & kTriangle) chosen ^= 1;
    if (view != 0) {
      // Debug_move_memory_cursor works on a word in console memory, so the host copy goes through
      // this cell and back.
      const Ps1Address cell = kGameLocalsAddr + 0x20;  // the address word the cursor moves
      ps1_w32(cell, views[chosen]);
      Debug_move_memory_cursor(cell);
      views[chosen] = ps1_r32(cell);
      Debug_mem_view_draw(views[chosen], static_cast<i32>(view) - 1);
    } else {
      crash_registers(c);
    }
  }
}
PC_R4_FN(Debug_draw_crash_screen, PLACEHOLDER)

void Debug_mem_view_draw(u32 address, i32 kind) {
  // Sixteen lines of 8 bytes show 128 bytes; the address limits in Debug_move_memory_cursor depend
  // on this size.
  for (u32 line = 0; line < 16; ++line) {
    const u32 a = address + 8 * line;
    const u32 pos = 16 | (40 + 8 * line) << 9;
    if (kind == 0) {
      Debug_text_append(pos, kCrashWordFormat, a, ps1_r32(a), ps1_r32(a + 4));
    } else if (kind == 1) {
      Debug_text_append(pos, kCrashHalfFormat, a, ps1_r16(a), ps1_r16(a + 2), ps1_r16(a + 4), ps1_r16(a + 6));
    } else {
      host_line(pos, "%08x %02x %02x %02x %02x %02x %02x %02x %02x", a, ps1_r8(a), ps1_r8(a + 1), ps1_r8(a + 2),
                ps1_r8(a + 3), ps1_r8(a + 4), ps1_r8(a + 5), ps1_r8(a + 6), ps1_r8(a + 7));
    }
  }
}
PC_R4_FN(Debug_mem_view_draw, PLACEHOLDER)

void Debug_move_memory_cursor(Ps1Address address_cell) {
  const u16 held = ps1_r16(kPad2 + 0x26);
  // Steps count lines of 8 bytes, so Square moves 16 lines, exactly one screen. With several
  // buttons held, the largest step wins.
  const u32 step = (held & kCircle) ? 4096 : (held & kCross) ? 256 : (held & kSquare) ? 16 : 1;
  const u32 old = ps1_r32(address_cell);
  u32 a = old;
  if (held & kUp) a -= step * 8;
  if (held & kDown) a += step * 8;
  // The upper limits lie 0x80 bytes below the end of each area, so a full screen still fits:
  // 0x801FFF80 + 0x80 = 0x80200000.
  const bool ram = a >= 0x80000000u && a <= 0x801FFF80u;
  const bool scratch = a >= 0x1F800000u && a <= 0x1F800380u;
  // A move that would leave both areas is dropped whole, not clamped, so a large step near an end
  // does nothing while a smaller one may still work.
  ps1_w32(address_cell, ram || scratch ? a : old);
}
PC_R4_FN(Debug_move_memory_cursor, PLACEHOLDER)

void Debug_toggle_trap_flag() {
  // Needs all four 0x0F00 buttons held on the first pad and Circle on the second. These are held
  // masks, so the word flips on every call while the buttons stay down.
  if ((ps1_r16(kPad1HeldMask) & 0x0F00) == 0x0F00 && (ps1_r16(kPad2 + 0x26) & kCircle))
    ps1_w32(kDebugTrapWord, ps1_r32(kDebugTrapWord) ^ 1);
}
PC_R4_FN(Debug_toggle_trap_flag, PLACEHOLDER)

void Cpu_break_1_6() { pc_hook_break_trap(1, 6); }
PC_R4_FN(Cpu_break_1_6, PLACEHOLDER)
