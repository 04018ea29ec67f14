/*
 * Carries out the command bytes embedded in message text, in two families that walk the same bytes
 * separately. Parse handlers move read_pos and change window or game state; draw handlers move
 * draw_pos and place what is shown. Both must step over a command by the same length, or the two
 * positions drift apart. A parse handler that waits leaves read_pos alone, returns 0 and keeps its
 * progress in the window's flags and delay. For choices, parsing counts the answers, drawing moves
 * the cursor, and a closing command reads the buttons and reports through the shared status word.
 */
#include "game/core/text_commands.h"

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

using namespace TextFlag;

MessageWindow& win(Ps1Address wa) { return ps1_rec<MessageWindow>(wa); }
// One word serves all windows, so an answer given in one window can be tested by a command in
// another.
u32& status() { return *static_cast<u32*>(ps1_to_host(kTextStatusWord)); }
// Operand offsets count from the command byte itself, so the first operand is k = 1. The 16-bit
// form below is sign-extended; flag numbers are read unsigned with Moji_read_u16 instead.
u32 op8(const MessageWindow& w, u32 k) { return ps1_r8(w.read_pos + k); }
i32 op16(const MessageWindow& w, u32 k) { return static_cast<i16>(Moji_read_u16(w.read_pos + k)); }
u32 dop8(const MessageWindow& w, u32 k) { return ps1_r8(w.draw_pos + k); }
u32 cmd(const MessageWindow& w) { return ps1_r8(w.read_pos); }

i32 advance(MessageWindow& w, u32 n) {
  w.read_pos += n;
  return 1;
}
void draw_advance(MessageWindow& w, u32 n) { w.draw_pos += n; }

// A command that waits a number of frames: true once they have passed.
bool waited(MessageWindow& w, i32 frames) {
  // kStarted records that delay has been loaded. With frames = 3 the result is false on three
  // calls and true on the fourth; with 0 or less it is true at once. A handler that sets kStarted
  // again after a true result passes straight through on its next call, because delay is already
  // 0.
  if (!(w.flags & kStarted)) {
    w.delay = c_s16(frames);
    w.flags |= kStarted;
  }
  if (w.delay > 0) {
    w.delay = c_s16(w.delay - 1);
    w.flags |= kStop;
    return false;
  }
  w.flags &= ~kStarted;
  return true;
}

void clear_page_state(MessageWindow& w) {
  w.colour = w.base_colour = 0;
  w.answers = 0;
}

// page moves with read_pos, so the target text begins a page of its own.
void goto_text(MessageWindow& w, Ps1Address at) {
  w.page = w.read_pos = at;
}

// Jump to message m of the window's bank (or call-table text m + 1): false for 255.
bool jump(MessageWindow& w, u32 m, bool clear) {
  if (m == 255) return false;
  const u32 byte = cmd(w);
  w.message = c_u16(m);
  goto_text(w, text_message_address(w, byte, m));
  if (clear) clear_page_state(w);
  return true;
}
// len is the whole command, used only when the target byte is 255. Clearing drops the colours and
// the answers counted so far; the flag branch 9C turns it off, so a branch in the middle of a list
// of answers keeps them. The call stack is not touched, so a jump inside a called text leaves the
// pending return in place.
i32 jump_or_advance(MessageWindow& w, u32 m, u32 len, bool clear = true) {
  if (!jump(w, m, clear)) advance(w, len);
  return 1;
}

// len covers the command byte and its operands, so the return lands on the command after the call.
// The error byte and the target are worked out while read_pos still points at the call.
void push_parse(MessageWindow& w, u32 len, Ps1Address target) {
  // MENDED: the call stacks hold eight returns; more is a fatal error, not an overrun.
  if (w.parse_depth >= kTextStackDepth) text_fail(w, cmd(w), "text calls nested deeper than 8");
  w.parse_stack[w.parse_depth++] = w.read_pos + len;
  w.read_pos = text_checked_target(w, cmd(w), target);
}
// Drawing has a stack of its own because it can stand in a different text, at another depth, than
// parsing does.
void push_draw(MessageWindow& w, u32 len, Ps1Address target) {
  if (w.draw_depth >= kTextStackDepth) text_fail(w, dop8(w, 0), "text calls nested deeper than 8");
  w.draw_stack[w.draw_depth++] = w.draw_pos + len;
  w.draw_pos = text_checked_target(w, dop8(w, 0), target);
}

Ps1Address call_table(const MessageWindow& w, u32 byte, u32 entry) {
  return text_checked_target(w, byte, ps1_r32(kTextCallTable + 4 * entry));
}
Ps1Address table_text(const MessageWindow& w, u32 byte, Ps1Address table, u32 entry) {
  return text_checked_target(w, byte, ps1_r32(table + 4 * entry));
}

Ps1Address variable(const MessageWindow& w, u32 byte, u32 n) {
  // MENDED: the variable's address comes from a table indexed by text; it must be console RAM.
  return text_checked_target(w, byte, ps1_r32(kTextVariableTable + 4 * n));
}

void open_in(const MessageWindow& w, u32 byte, u32 window, Ps1Address bank, u32 message) {
  func_8005382C(static_cast<i32>(text_window_operand(w, byte, window)), bank, static_cast<i32>(message));
}
// Opens message m of this window's bank in another window, or call-table text m + 1 for a bare text.
void open_help(const MessageWindow& w, u32 byte, u32 window, u32 m) {
  if (w.bank != 0)
    open_in(w, byte, window, w.bank, m);
  else
    open_in(w, byte, window, ps1_r32(kTextCallTable + 4 * (m + 1)), kMessageBare);
}

// Past the end the result is 0xFF, the same value list_clear_from writes, so callers have one test
// for an empty line.
u32 list_entry(u32 i) { return i < kAnswerListSize ? ps1_r8(kAnswerListAddr + i) : 0xFF; }
u32 list_base() { return ps1_r8(kAnswerListBase); }
u32 list_count() { return ps1_r32(kAnswerListCount); }
u32 list_under_cursor(const MessageWindow& w) { return list_entry(list_base() + w.cursor); }
// Lists of kind 1 number their entries from item 32: entry 3 is item 35 (0x23) and entry 5 is item
// 37 (0x25), the numbers the purchase code tests.
u32 item_number(u32 entry) { return entry + (ps1_r8(kAnswerListKind) == 1 ? 32 : 0); }
// The mask keeps the index within 128 prices, so an empty line's 0xFF yields some price from the
// table and not an error.
u32 item_price(u32 item) { return ps1_r16(kShopPriceTable + 2 * (item & 0x7F)); }
bool selling() { return Sce_flag_test(kFlagSelling) != 0; }

PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
i16& player_life() { return *static_cast<i16*>(ps1_to_host(kPlayerRecordAddr + kPlayerLifeOffset)); }
i16& player_life_max() { return *static_cast<i16*>(ps1_to_host(kPlayerRecordAddr + 0xB0)); }

// The direction a held or newly pressed pad moves a cursor this frame.
u32 cursor_direction(MessageWindow& w) {
  constexpr u32 kDirs = 0xF0;
  // x & -x keeps the lowest set bit, so two directions at once give one: up and right, 0x30, give
  // 0x10, up. Call this once a frame for a window, since each call with a direction held counts
  // towards the repeat.
  if (w.pressed & kDirs) {
    w.cursor_timer = 0;
    return w.pressed & kDirs & (0u - (w.pressed & kDirs));
  }
  if (w.held & kDirs) {
    // The first repeat 13 frames after the press, then every second frame.
    w.cursor_timer = c_u16(w.cursor_timer + 1);
    if (w.cursor_timer > 12) {
      // QUIRK: set back to 11, not 12: only so does the held cursor move every
      // second frame after the first repeat, as the menus are told to.
      w.cursor_timer = 11;
      return w.held & kDirs & (0u - (w.held & kDirs));
    }
  }
  return 0;
}
constexpr u32 kUp = 0x10, kRight = 0x20, kDown = 0x40, kLeft = 0x80, kStart = 0x08, kCancel = 0x1000,
              kConfirm = 0x4000;

// kWhole and kList elements name their four neighbours in whole bytes, the others in half bytes.
// kScroll and kList also move the list's base at the edges, kList by two entries and kScroll by
// one. kToggle edits a text variable in place.
enum class CursorKind { kPlain, kScroll, kToggle, kWhole, kList };

// Five lines are the visible part of a list, the same five that cursor_draw adds to the base
// before it lets the list scroll down.
void list_scroll_arrows() {
  if (list_count() > 5) {
    Screen_fx_start(0, 0x20003);
    Screen_fx_start(1, 0x20004);
  }
}

// The draw side of one answer element (len bytes, then the cursor cell).
void cursor_draw(Ps1Address wa, u32 len, CursorKind kind) {
  auto& w = win(wa);
  const u32 i = w.answer_index;
  // Numbers the elements in drawing order; the one whose number equals the cursor is the only one
  // that reads the pad.
  w.answer_index = c_u8(w.answer_index + 1);
  // The cell is the text byte right after the element. The cursor is shown by writing its glyph
  // into the text there, and since draw_pos ends on that byte, it is the next thing drawn.
  const Ps1Address cell = w.draw_pos + len;
  u32 up, down, left, right;
  if (kind == CursorKind::kWhole || kind == CursorKind::kList) {
    up = dop8(w, 1), down = dop8(w, 2), left = dop8(w, 3), right = dop8(w, 4);
  } else {
    // Half bytes: 0x31 followed by 0x02 means left 3, right 1, up 0, down 2.
    left = dop8(w, 1) >> 4, right = dop8(w, 1) & 15, up = dop8(w, 2) >> 4, down = dop8(w, 2) & 15;
  }
  ps1_w8(cell, kCmdSpace12);
  if (i != w.cursor) {
    w.shade = 80;
  } else if (w.flags & (kAnswersTyping | kCursorDrawn)) {
    // The cursor shows but the pad is ignored while answers are still being parsed, or while
    // kCursorDrawn says the pad has already been read.
    ps1_w8(cell, kGlyphCursor);
    w.shade = 128;
  } else {
    const u32 dir = cursor_direction(w);
    const u32 old = w.cursor;
    const bool list = kind == CursorKind::kScroll || kind == CursorKind::kList;
    const u32 step = kind == CursorKind::kList ? 2 : 1;
    u32 target = dir == kUp ? up : dir == kDown ? down : dir == kLeft ? left : dir == kRight ? right : 0xFF;
    bool scrolled = false;
    // At the top or bottom line the list moves under a cursor that stays put. With 9 entries, base
    // 2 and the cursor on the last of 5 answers, down passes 9 > 7 and the base grows by the step.
    // Going up stops at 0 even when the step is larger than the base.
    if (list && dir == kUp && w.cursor == 0 && list_base() > 0) {
      ps1_w8(kAnswerListBase, list_base() > step ? list_base() - step : 0);
      scrolled = true, target = 0xFF;
    } else if (list && dir == kDown && w.cursor + 1u == w.answers && list_count() > list_base() + 5) {
      ps1_w8(kAnswerListBase, list_base() + step);
      scrolled = true, target = 0xFF;
    }
    // Neighbour numbers at or above the answer count mean no move that way. An idle pad gives 0xFF
    // and drops out by the same test.
    if (target < w.answers) w.cursor = c_u8(target);
    // Left writes 0, right writes 1 and confirm flips the value. The last answer is left out of
    // the flip, because confirm there closes the choice in Moji_cmd_97_choice_select.
    if (kind == CursorKind::kToggle) {
      const Ps1Address v = variable(w, 0xAD, dop8(w, 3));
      const u32 before = ps1_r8(v);
      if (dir == kLeft) ps1_w8(v, 0);
      if (dir == kRight) ps1_w8(v, 1);
      if ((w.pressed & kConfirm) && w.cursor + 1u != w.answers) ps1_w8(v, ps1_r8(v) ? 0 : 1);
      if (ps1_r8(v) != before && w.cursor + 1u != w.answers) text_sound(130);
      const u32 help = text_window_operand(w, 0xAD, dop8(w, 4));
      const u32 msg = dop8(w, 5 + (ps1_r8(v) ? 1 : 0));
      // Reopened only when the message differs or the window is closed; without the test the help
      // text would start over each frame.
      if (message_window(help).message != msg || !(message_window(help).flags & kOpen)) open_help(w, 0xAD, help, msg);
    }
    if (list) {
      list_scroll_arrows();
      if (w.pressed & kCancel) text_sound(131);
    }
    ps1_w8(cell, kGlyphCursor);
    w.flags |= kCursorDrawn;
    w.marker = cell;
    w.shade = 128;
    if (w.cursor != old || scrolled) {
      text_sound(129);
      // Bit 17 plus the window number tells the game that this window's cursor moved: window 2
      // sets bit 19. Moji_cmd_D7_choice clears the bit when the element is parsed.
      if (kind == CursorKind::kWhole || kind == CursorKind::kList)
        ps1_w32(kAnswerNoticeWord, ps1_r32(kAnswerNoticeWord) | 1u << (17 + w.number));
    }
  }
  // The status bit hides the cursor glyph without moving the cursor. Moji_cmd_D9_choice_answer
  // sets or clears it from the open bit of window 0.
  if (kind == CursorKind::kWhole && (status() & TextStatus::kVariant)) ps1_w8(cell, kCmdSpace12);
  // The marked entry blinks: its cell shows the cursor glyph on odd frames, wherever the cursor
  // itself stands.
  if (kind == CursorKind::kList && list_entry(list_base() + i) == ps1_r8(kAnswerListMarked) &&
      (frame_counter() & 1))
    ps1_w8(cell, kGlyphCursor);
  // Last, because the operands and the toggle's variable above are read relative to draw_pos.
  draw_advance(w, len);
}

// One answer element's parse side.
i32 answer_element(Ps1Address wa, u32 len, u32 kind_flags) {
  auto& w = win(wa);
  // kAnswersTyping keeps cursor_draw off the pad until the closing command clears it. len stops
  // short of the cursor cell, which is then parsed as an ordinary text byte, and it must match the
  // len given to cursor_draw for the same element.
  w.flags |= kAnswersTyping | kind_flags;
  w.answers = c_u8(w.answers + 1);
  w.cursor_timer = 0;
  return advance(w, len);
}

// The window's number as the status bit shift of a text operand.
void set_chosen(u32 answer, u32 bit) { status() = (status() & ~TextStatus::kAnswer) | (answer & 0xFF) | bit; }

// The shared wait of the answer commands: flag 22 cleared, a 5-frame settle.
bool settled(MessageWindow& w, i16 frames = 5) {
  // Unlike waited, this leaves kStarted set when it returns true, so later calls are true at once
  // and the caller polls the buttons each frame. With 5 frames it is false five times and true
  // from the sixth call on.
  w.flags &= ~kAnswersTyping;
  w.flags |= kStop;
  if (!(w.flags & kStarted)) {
    w.delay = frames;
    w.flags |= kStarted;
  }
  if (w.delay > 0) {
    w.delay = c_s16(w.delay - 1);
    return false;
  }
  return true;
}

// Ten for each unit that counter A lacks against counter B: A = 3 and B = 7 give 40.
u32 count_fee() { return c_mul(static_cast<i32>(ps1_r8(kShopCounterB)) - ps1_r8(kShopCounterA), 10); }

// The weapon row state of the text parameter's record: 0 none, 1 not equipped, 2 equipped.
u32 weapon_row_state(const MessageWindow& w, u32 byte, u32 row, u32* level) {
  if (row >= 32) text_fail(w, byte, "weapon row out of range");
  const WeaponSlot& s = player().weapons[row];
  *level = s.levels[0] & 7;
  if (!Sce_flag_test(kFlagOwnedItemBase + row)) return 0;
  const i32 r = static_cast<i32>(row);  // below 32
  return (player().normal_weapon == r || player().special_weapon == r) ? 2 : 1;
}

// A row is 16 bytes: a word at +0, drawn as a time or a number, and the name as halfword glyphs
// from +4. Row 2 starts at byte 32.
Ps1Address best_record_row(const MessageWindow& w, u32 byte, u32 row) {
  // MENDED: the row comes from text or game code; past the 15 rows is a fatal error.
  if (row >= kBestRecordRowCount) text_fail(w, byte, "record row out of range");
  return kBestRecordRows + 16 * row;
}

// Lists the set bits of bytes, most significant first.
u32 list_set_bits(Ps1Address bytes, u32 n_bytes) {
  // The entry is the bit's position counted from the top of the first byte: 0x90 lists 0 and 3 and
  // returns 2. Entries after the count keep their old values, so a caller that needs them empty
  // must clear them.
  u32 count = 0;
  for (u32 i = 0; i < 8 * n_bytes && count < kAnswerListSize; ++i)
    if (ps1_r8(bytes + i / 8) & (0x80u >> (i & 7))) ps1_w8(kAnswerListAddr + count++, c_u8(i));
  return count;
}
void list_clear_from(u32 from) {
  for (u32 i = from; i < kAnswerListSize; ++i) ps1_w8(kAnswerListAddr + i, 0xFF);
}

}  // namespace

// ---- parse handlers ----

i32 Moji_cmd_nop(Ps1Address) { return 0; }
PC_R4_FN(Moji_cmd_nop, PLACEHOLDER)
i32 Moji_cmd_skip1(Ps1Address wa) { return advance(win(wa), 1); }
PC_R4_FN(Moji_cmd_skip1, PLACEHOLDER)
i32 Moji_cmd_skip2(Ps1Address wa) { return advance(win(wa), 2); }
PC_R4_FN(Moji_cmd_skip2, PLACEHOLDER)
i32 Moji_cmd_skip3(Ps1Address wa) { return advance(win(wa), 3); }
PC_R4_FN(Moji_cmd_skip3, PLACEHOLDER)
i32 Moji_cmd_skip5(Ps1Address wa) { return advance(win(wa), 5); }
PC_R4_FN(Moji_cmd_skip5, PLACEHOLDER)

i32 Moji_cmd_84_wait_stop(Ps1Address wa) {
  auto& w = win(wa);
  if (!waited(w, op16(w, 1))) return 0;
  // Reached after the operand's wait. A frame animation still running is stepped once a frame
  // until its routine clears kAnimRuns, and only then does the window close below.
  if (w.flags & kAnimRuns) {
    w.flags |= kStop | kHideGlyphs | kVariant;
    w.flags |= kStarted;  // keep waiting at zero frames until the frame has closed
    if (w.anim >= kTextAnimCount) text_fail(w, 0x84, "frame animation number out of range");
    game_table_fn<void(Ps1Address)>(kTextAnimTable, w.anim, "text animation table")(wa);
    return 0;
  }
  // The window ends here: read_pos stays on the command, and kOpen is dropped. The CD request is
  // made only for a window in which command 8F began a stream.
  if (w.flags & kStream) Cd_enqueue_2(0, 1, 0);
  w.message = kMessageBare;
  w.flags &= ~(kOpen | kStarted | kVariant | kStream);
  return 0;
}
PC_R4_FN(Moji_cmd_84_wait_stop, PLACEHOLDER)

i32 Moji_cmd_86_newline(Ps1Address wa) {
  auto& w = win(wa);
  w.lines = c_u8(w.lines + 1);
  return advance(w, 1);
}
PC_R4_FN(Moji_cmd_86_newline, PLACEHOLDER)

namespace {
// The next page begins right after the command, in the colour the old page ended with. Callers
// arrive with kStarted clear, so the delay of 5 is not taken for a command's own wait; the next
// waiting command loads its own count.
void new_page(MessageWindow& w, u32 len) {
  w.cursor = w.answers = 0;
  w.delay = 5;
  w.read_pos += len;
  w.page = w.read_pos;
  w.base_colour = w.colour;
  status() |= TextStatus::kPageEnded;
}
}  // namespace

i32 Moji_cmd_87_wait_color(Ps1Address wa) {
  auto& w = win(wa);
  if (!waited(w, op16(w, 1))) return 0;
  new_page(w, 3);
  return 0;
}
PC_R4_FN(Moji_cmd_87_wait_color, PLACEHOLDER)

i32 Moji_cmd_8A_speed(Ps1Address wa) {
  auto& w = win(wa);
  w.speed = c_u8(op16(w, 1));
  // delay is loaded as well, so the new speed counts at once and not after the old delay has run
  // out.
  w.delay = static_cast<i16>(w.speed);
  return advance(w, 3);
}
PC_R4_FN(Moji_cmd_8A_speed, PLACEHOLDER)

i32 Moji_cmd_8B_wait(Ps1Address wa) {
  auto& w = win(wa);
  if (!waited(w, op16(w, 1))) return 0;
  return advance(w, 3);
}
PC_R4_FN(Moji_cmd_8B_wait, PLACEHOLDER)

i32 Moji_cmd_8C_window_rect(Ps1Address wa) {
  auto& w = win(wa);
  w.x = c_s16(op16(w, 1));
  w.y = c_s16(op16(w, 3));
  w.width = c_u8(op8(w, 5));
  w.height = c_u8(op8(w, 6));
  return advance(w, 7);
}
PC_R4_FN(Moji_cmd_8C_window_rect, PLACEHOLDER)

i32 Moji_cmd_8D_wait_window(Ps1Address wa) {
  auto& w = win(wa);
  const auto& other = message_window(text_window_operand(w, 0x8D, op8(w, 1)));
  // A window closing under command 84 carries kVariant, so this wait ends when the other window
  // begins to close, not when it has gone.
  if ((other.flags & kOpen) && !(other.flags & kVariant)) {
    w.flags |= kStop;
    return 0;
  }
  return advance(w, 2);
}
PC_R4_FN(Moji_cmd_8D_wait_window, PLACEHOLDER)

i32 Moji_cmd_8E_sound_request(Ps1Address wa) {
  auto& w = win(wa);
  pc_hook_sound_request(op16(w, 1));
  return advance(w, 3);
}
PC_R4_FN(Moji_cmd_8E_sound_request, PLACEHOLDER)

i32 Moji_cmd_8F_cd_load(Ps1Address wa) {
  auto& w = win(wa);
  // kStarted keeps the request from being queued again on each waiting frame. The wait is for
  // reading to begin, not to end; kStream then marks the window for commands 84, 9F and A4.
  if (!(w.flags & kStarted)) {
    Cd_enqueue_4_id(Moji_read_u32(w.read_pos + 1));
    w.flags |= kStarted;
  }
  if (!Cd_is_reading()) {
    w.flags |= kStop;
    return 0;
  }
  w.flags = (w.flags & ~kStarted) | kStream;
  w.delay = 5;
  status() |= TextStatus::kStreamStarted;
  return advance(w, 5);
}
PC_R4_FN(Moji_cmd_8F_cd_load, PLACEHOLDER)

i32 Moji_cmd_90_call(Ps1Address wa) {
  auto& w = win(wa);
  push_parse(w, 2, text_message_address(w, 0x90, op8(w, 1)));
  return 1;
}
PC_R4_FN(Moji_cmd_90_call, PLACEHOLDER)

i32 Moji_cmd_91_return(Ps1Address wa) {
  auto& w = win(wa);
  // MENDED: a return without a call is a fatal error, not a read below the stack.
  if (w.parse_depth == 0) text_fail(w, 0x91, "text return without a call");
  w.read_pos = w.parse_stack[--w.parse_depth];
  return 1;
}
PC_R4_FN(Moji_cmd_91_return, PLACEHOLDER)

i32 Moji_cmd_93_sub(Ps1Address wa) {
  auto& w = win(wa);
  const u32 n = op8(w, 1);
  // MENDED: the animation number indexes a 27-entry table in three parts of nine.
  if (n >= kTextAnimCount) text_fail(w, 0x93, "frame animation number out of range");
  // An animation cut off while closing starts again from phase 0. read_pos is not moved in this
  // handler, so getting past the command is left to the animation routine.
  if (w.flags & kAnimClosing) {
    w.phase = 0;
    w.flags &= ~kAnimClosing;
  }
  w.anim = c_u8(n);
  game_table_fn<void(Ps1Address)>(kTextAnimTable, n, "text animation table")(wa);
  return 0;
}
PC_R4_FN(Moji_cmd_93_sub, PLACEHOLDER)

i32 Moji_cmd_94_set_bit27(Ps1Address wa) {
  win(wa).flags |= kNoFastForward;
  return advance(win(wa), 1);
}
PC_R4_FN(Moji_cmd_94_set_bit27, PLACEHOLDER)
i32 Moji_cmd_98_clear_bit27(Ps1Address wa) {
  win(wa).flags &= ~kNoFastForward;
  return advance(win(wa), 1);
}
PC_R4_FN(Moji_cmd_98_clear_bit27, PLACEHOLDER)
i32 Moji_cmd_A1_set_bit29(Ps1Address wa) {
  win(wa).flags |= kNoBlip;
  return advance(win(wa), 1);
}
PC_R4_FN(Moji_cmd_A1_set_bit29, PLACEHOLDER)
i32 Moji_cmd_A2_clear_bit29(Ps1Address wa) {
  win(wa).flags &= ~kNoBlip;
  return advance(win(wa), 1);
}
PC_R4_FN(Moji_cmd_A2_clear_bit29, PLACEHOLDER)

i32 Moji_cmd_96_choice(Ps1Address wa) { return answer_element(wa, 3, kPlainChoice); }
PC_R4_FN(Moji_cmd_96_choice, PLACEHOLDER)

i32 Moji_cmd_97_choice_select(Ps1Address wa) {
  auto& w = win(wa);
  const u32 byte = cmd(w);
  const u32 op = op8(w, 1);
  if (!(w.flags & kStarted)) {
    // Bits 0x40, 0x20 and 0x10 pick a remembered cursor, the highest one set winning. The plain
    // start value is used only when all three are clear, so it can be 0 to 15. Bit 0x80 allows
    // cancel.
    if (op & 0x40)
      w.cursor = w.remembered[0];
    else if (op & 0x20)
      w.cursor = w.remembered[1];
    else if (op & 0x10)
      w.cursor = w.remembered[2];
    else
      w.cursor = c_u8(op & 0x3F);
    w.delay = 5;
    w.flags |= kStarted;
    if (op & 0x80) w.flags |= kCancelAllowed;
  }
  w.flags &= ~kAnswersTyping;
  w.flags |= kStop;
  status() |= TextStatus::kAnswerWait;
  // Buttons are not looked at during these five frames.
  if (w.delay > 0) {
    w.delay = c_s16(w.delay - 1);
    return 0;
  }
  const u32 last = w.answers ? w.answers - 1u : 0u;
  i32 answer = -1;
  // On a toggle line confirm flips the variable in cursor_draw, so it may close the choice only
  // from the last line.
  const bool toggle_only_cancel = (w.flags & kToggleChoice) && w.cursor != last;
  // Cancel answers with the last line wherever the cursor stands. Start does the same below, but
  // only in the start menu state.
  if ((op & 0x80) && (w.pressed & kCancel)) {
    answer = static_cast<i32>(last);
    text_sound(131);
  } else if (!toggle_only_cancel && (w.pressed & kConfirm)) {
    answer = w.cursor;
    text_sound(130);
  } else if (!toggle_only_cancel && game_block().state == kStateStartMenu && (w.pressed & kStart)) {
    answer = static_cast<i32>(last);
    text_sound(131);
  }
  if (answer < 0) {
    w.shade = 128;
    return 0;
  }
  // Sorting does not end the choice: read_pos and kStarted stay as they are, and the same answers
  // are live again next frame.
  if (byte == 0xEA && answer >= 1 && answer <= 4) {
    switch (answer) {
      case 1: Varnock_sort_parts_by_stat1(); break;
      case 2: Varnock_sort_parts_by_stat2(); break;
      case 3: Varnock_sort_parts_by_stat3(); break;
      default: Varnock_sort_parts_by_stat4(); break;
    }
    return 0;
  }
  // 0xE8 reports the list entry under the cursor in place of the line number; the jump further
  // down still goes by line number.
  const u32 value = byte == 0xE8 ? list_under_cursor(w) : static_cast<u32>(answer);
  set_chosen(value, TextStatus::kChosen);
  // The glyph was written into the text by cursor_draw, so it has to be taken out of the text
  // again, or it would show the next time this text is used.
  if (w.marker != 0) ps1_w8(text_checked_target(w, byte, w.marker), kCmdSpace12);
  // The same bits that chose the starting cursor say where to store it. Slot 0 also keeps the list
  // base, since a line number in a scrolled list means nothing without it.
  if (op & 0x40) {
    w.remembered[0] = w.cursor;
    ps1_w8(kAnswerListBaseKept, c_u8(list_base()));
  }
  if (op & 0x20) w.remembered[1] = w.cursor;
  if (op & 0x10) w.remembered[2] = w.cursor;
  w.delay = 5;
  w.flags = (w.flags & ~kStarted) | kAnswersTyping;
  // Copied first, because jump clears the count. With three answers the command is five bytes:
  // command, options and three targets. Answer 1 reads byte 3, and a target of 255 goes on to the
  // byte after the fifth.
  const u32 n = w.answers;
  if (!jump(w, op8(w, 2 + static_cast<u32>(answer)), true)) advance(w, 2 + n);
  return 0;
}
PC_R4_FN(Moji_cmd_97_choice_select, PLACEHOLDER)

i32 Moji_cmd_99_text_request(Ps1Address wa) {
  auto& w = win(wa);
  if (!(status() & TextStatus::kSuppressed)) open_help(w, 0x99, op8(w, 1), op8(w, 2));
  return advance(w, 3);
}
PC_R4_FN(Moji_cmd_99_text_request, PLACEHOLDER)

i32 Moji_cmd_9A_sce_flag_set(Ps1Address wa) {
  auto& w = win(wa);
  func_8001DA8C(Moji_read_u16(w.read_pos + 1));
  return advance(w, 3);
}
PC_R4_FN(Moji_cmd_9A_sce_flag_set, PLACEHOLDER)
i32 Moji_cmd_9B_sce_flag_clear(Ps1Address wa) {
  auto& w = win(wa);
  Sce_flag_clear(Moji_read_u16(w.read_pos + 1));
  return advance(w, 3);
}
PC_R4_FN(Moji_cmd_9B_sce_flag_clear, PLACEHOLDER)
i32 Moji_cmd_9C_sce_flag_branch(Ps1Address wa) {
  auto& w = win(wa);
  const bool set = Sce_flag_test(Moji_read_u16(w.read_pos + 1)) != 0;
  return jump_or_advance(w, op8(w, set ? 3 : 4), 5, false);
}
PC_R4_FN(Moji_cmd_9C_sce_flag_branch, PLACEHOLDER)

i32 Moji_cmd_9D_scroll_after_delay(Ps1Address wa) {
  auto& w = win(wa);
  // First call only: the line being written has no newline yet, so it is counted here.
  // entry_index, elsewhere the entry cursor, is borrowed for the distance.
  if (!(w.flags & kStarted)) {
    w.lines = c_u8(w.lines + 1);
    w.entry_index = 0;  // pixels scrolled
  }
  if (!waited(w, op16(w, 1))) return 0;
  // Setting kStarted again with delay 0 lets waited pass on each scrolling frame and keeps the
  // line from being counted twice. Two lines are 24 pixels: at a step of 4 the scroll takes six
  // frames.
  w.flags |= kStarted | kStop;  // scrolling: the counter is spent
  w.delay = 0;
  const i32 total = 12 * w.lines;
  w.entry_index = c_s16(w.entry_index + w.scroll_step);
  w.scroll = c_s16(w.scroll - w.scroll_step);
  if (w.entry_index < total) return 0;
  w.flags &= ~kStarted;
  w.entry_index = 0;
  w.lines = 0;
  // The scrolled lines leave with the old page, so the offset goes back to where it was and the
  // new page is not displaced.
  w.scroll = c_s16(w.scroll + total);
  new_page(w, 3);
  return 0;
}
PC_R4_FN(Moji_cmd_9D_scroll_after_delay, PLACEHOLDER)

i32 Moji_cmd_9F_wait_button(Ps1Address wa) {
  auto& w = win(wa);
  if (!waited(w, 9)) return 0;
  // Tested after a fixed wait of nine frames. It reads held buttons, so one kept down from before
  // is enough, and a window with a stream needs none.
  if ((w.flags & kStream) || (w.held & 0xF000)) {
    status() |= TextStatus::kButtonWaitEnded;
    return advance(w, 1);
  }
  w.flags |= kStarted | kStop;
  // The prompt is on for eight frames in every sixteen, at the window's bottom right corner. x
  // fills the low nine bits and y the eight above: x = 200, y = 100 pack to 51400.
  if (!(ps1_r32(kTextFrameCounter) & 8)) {
    const i32 x = w.x + 12 * w.width - 4, y = w.y + 12 * w.height - 4;
    Debug_text_append(static_cast<u32>(x & 0x1FF) | static_cast<u32>(y & 0xFF) << 9, kTextPromptText);
  }
  return 0;
}
PC_R4_FN(Moji_cmd_9F_wait_button, PLACEHOLDER)

i32 Moji_cmd_A4_wait_frames(Ps1Address wa) {
  auto& w = win(wa);
  // Only a window with a stream waits; in others the count is skipped and the text goes on at
  // once.
  if ((w.flags & kStream) && !waited(w, op16(w, 1))) return 0;
  w.flags &= ~kStarted;
  return advance(w, 3);
}
PC_R4_FN(Moji_cmd_A4_wait_frames, PLACEHOLDER)

i32 Moji_cmd_A5_aim_camera(Ps1Address wa) {
  auto& w = win(wa);
  // The move is set up once. Yaw is the bearing from the look-at point to the player plus an
  // operand, and pitch the current shot pitch plus another, so the text gives offsets and not
  // fixed angles.
  if (!(w.flags & kStarted)) {
    auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
    const PlayerRecord& p = player();
    const i32 bearing = Math_heading_xz(cam.look_at[0], cam.look_at[2], p.pos[0], p.pos[2]);
    // The text's word is the camera record's scene halfword: the mode byte and
    // the follow variant after it. The move form below reads the new mode.
    ps1_w16(kCameraRecordAddr + 0x04, c_u16(op16(w, 1)));
    Ps1Address point = kLocalTextCameraPoint;
    ps1_w32(point, static_cast<u32>(cam.look_at[0]));
    ps1_w32(point + 4, static_cast<u32>(c_add(cam.look_at[1], op16(w, 9))));
    ps1_w32(point + 8, static_cast<u32>(cam.look_at[2]));
    const i32 yaw = c_add(bearing, op16(w, 5)), pitch = c_add(Camera_get_shot_pitch(), op16(w, 7));
    if (cam.mode == 3)
      Camera_move_start(point, op16(w, 3), yaw, pitch);
    else
      Camera_move_start_scene_hold(point, op16(w, 3), yaw, pitch);
    w.flags |= kStarted | kCameraAimed;
  }
  // Holds the text for as long as this returns nonzero. kCameraAimed stays set afterwards, until
  // command A9 ends the move and restores the scene.
  if (func_8003A13C()) {
    w.flags |= kStop;
    return 0;
  }
  w.flags &= ~kStarted;
  return advance(w, 11);
}
PC_R4_FN(Moji_cmd_A5_aim_camera, PLACEHOLDER)

i32 Moji_cmd_A6_stage_jump(Ps1Address wa) {
  auto& w = win(wa);
  const GameStateBlock& b = game_block();
  const bool here = static_cast<u8>(b.stage) == op8(w, 1) && b.area == op8(w, 2);
  return jump_or_advance(w, op8(w, here ? 3 : 4), 5);
}
PC_R4_FN(Moji_cmd_A6_stage_jump, PLACEHOLDER)

i32 Moji_cmd_A7_screen_fx(Ps1Address wa) {
  auto& w = win(wa);
  // The 32-bit parameter is part of the command even when an effect is stopped, so the length is
  // nine bytes either way.
  if (op16(w, 1) != 0)
    Screen_fx_stop(op16(w, 3));
  else
    Screen_fx_start(op16(w, 3), static_cast<i32>(Moji_read_u32(w.read_pos + 5)));
  return advance(w, 9);
}
PC_R4_FN(Moji_cmd_A7_screen_fx, PLACEHOLDER)

i32 Moji_cmd_A8_wait_on_draw_handler(Ps1Address wa) {
  auto& w = win(wa);
  // Steps the running frame animation as command 84 does, but afterwards goes on with the text and
  // leaves the window open.
  if (w.flags & kAnimRuns) {
    w.flags |= kHideGlyphs | kStop;
    if (w.anim >= kTextAnimCount) text_fail(w, 0xA8, "frame animation number out of range");
    game_table_fn<void(Ps1Address)>(kTextAnimTable, w.anim, "text animation table")(wa);
    return 0;
  }
  return advance(w, 1);
}
PC_R4_FN(Moji_cmd_A8_wait_on_draw_handler, PLACEHOLDER)

i32 Moji_cmd_A9_clear_bit16(Ps1Address wa) {
  auto& w = win(wa);
  Camera_move_end_scene_restore();
  w.flags &= ~kCameraAimed;
  return advance(w, 1);
}
PC_R4_FN(Moji_cmd_A9_clear_bit16, PLACEHOLDER)

i32 Moji_cmd_AC_var_set(Ps1Address wa) {
  auto& w = win(wa);
  ps1_w8(variable(w, 0xAC, op8(w, 1)), c_u8(op8(w, 2)));
  return advance(w, 3);
}
PC_R4_FN(Moji_cmd_AC_var_set, PLACEHOLDER)

i32 Moji_cmd_AD_choice_toggle(Ps1Address wa) { return answer_element(wa, 7, kToggleChoice); }
PC_R4_FN(Moji_cmd_AD_choice_toggle, PLACEHOLDER)

i32 Moji_cmd_AF_newline_n(Ps1Address wa) {
  auto& w = win(wa);
  w.lines = c_u8(w.lines + 1);
  return advance(w, 2);
}
PC_R4_FN(Moji_cmd_AF_newline_n, PLACEHOLDER)

i32 Moji_cmd_B2_wait_life_charge(Ps1Address wa) {
  auto& w = win(wa);
  i16& life = player_life();
  const i16 max = player_life_max();
  // Fills by 2 a frame, and the text moves on only on the call that finds life full: 61 of 64
  // becomes 63, then 64, and the third call advances.
  if (life < max) {
    life = c_s16(life + 2 > max ? max : life + 2);
    w.flags |= kStop;
    return 0;
  }
  return advance(w, 1);
}
PC_R4_FN(Moji_cmd_B2_wait_life_charge, PLACEHOLDER)

i32 Moji_cmd_B3_wait_weapon_charge(Ps1Address wa) {
  auto& w = win(wa);
  const u32 slot = player().weapon_selected;
  if (slot >= 32) text_fail(w, 0xB3, "weapon slot out of range");
  const i32 max = Weapon_get_slot_max_charge(kPlayerRecordAddr, static_cast<i32>(slot));
  WeaponSlot& s = player().weapons[slot];
  // A maximum of 0x7FFF or more is passed over, since energy is stored in 16 bits. Otherwise 16 a
  // frame are added, the last step cut to the maximum.
  if (max >= 0x7FFF || s.energy >= max) return advance(w, 1);
  s.energy = c_s16(s.energy + 16 > max ? max : s.energy + 16);
  w.flags |= kStop;
  return 0;
}
PC_R4_FN(Moji_cmd_B3_wait_weapon_charge, PLACEHOLDER)

i32 Moji_cmd_B4_release_gauge(Ps1Address wa) {
  auto& w = win(wa);
  // Costs one frame at most: the byte is cleared here, so the next call finds it zero and
  // advances.
  if (ps1_r8(kHudLifeRow + 0x0F) != 0) {
    ps1_w8(kHudLifeRow + 0x0F, 0);
    ps1_w8(kHudLifeRow + 0x0D, 3);
    ps1_w8(kHudLifeRow + 0x09, 6);
    w.flags |= kStop;
    return 0;
  }
  return advance(w, 1);
}
PC_R4_FN(Moji_cmd_B4_release_gauge, PLACEHOLDER)

i32 Moji_cmd_B5_jump_2cond(Ps1Address wa) {
  auto& w = win(wa);
  const bool hold = ps1_r8(kHudLifeRow + 0x0F) != 0;
  const u32 slot = player().weapon_selected;
  if (slot >= 32) text_fail(w, 0xB5, "weapon slot out of range");
  const i32 max = Weapon_get_slot_max_charge(kPlayerRecordAddr, static_cast<i32>(slot));
  const bool full = max >= 0x7FFF || player().weapons[slot].energy >= max;
  w.delay = 5;
  // Bytes 1 and 2 serve a set gauge byte, 3 and 4 a clear one; in each pair the second is for a
  // full weapon.
  return jump_or_advance(w, op8(w, hold ? (full ? 2 : 1) : (full ? 4 : 3)), 5);
}
PC_R4_FN(Moji_cmd_B5_jump_2cond, PLACEHOLDER)

i32 Moji_cmd_B7_read_scroll_choice(Ps1Address wa) {
  auto& w = win(wa);
  // This byte lies beyond the element and its cursor cell, and is overwritten in the text before
  // parsing gets there.
  ps1_w8(w.read_pos + 5, ps1_r8(kListColourByte));
  // answers is still this line's own number here; answer_element raises it, so the order matters.
  ps1_w8(kTextCallIndex, c_u8(item_number(list_entry(list_base() + w.answers))));
  return answer_element(wa, 3, kListChoice);
}
PC_R4_FN(Moji_cmd_B7_read_scroll_choice, PLACEHOLDER)

i32 Moji_cmd_B8_answer_list_build(Ps1Address wa) {
  auto& w = win(wa);
  const u32 kind = ps1_r8(kAnswerListKind) & 1;
  const u32 a = ps1_r16(kShopListBitOffsets + 2 * kind);
  const u32 items = kind == 0 ? 32 : 96;
  const bool sell = selling();
  u32 count = 0;
  for (u32 i = 0; i < items && count < kAnswerListSize; ++i) {
    // Two flags decide an entry, 128 apart. Buying offers what has the first and lacks the second;
    // selling needs both.
    const bool on = Sce_flag_test(a + i) != 0, taken = Sce_flag_test(a - 128 + i) != 0;
    bool offer;
    if (sell) {
      const u32 item = item_number(i);
      offer = on && taken && (kind == 0 || (item >= 32 && item <= 35) || (item >= 56 && item <= 75) || item >= 81);
    } else {
      offer = on && !taken;
      // Two goods stay on sale after they are bought. Entry 3 is item 0x23, which raises maximum
      // life, and is offered until that maximum is 160. Entry 5 is item 0x25, which raises counter
      // B, and is offered while the counter is between 1 and 98.
      if (kind == 1 && i == 3) offer = offer || player_life_max() != 160;
      if (kind == 1 && i == 5) offer = offer || !(ps1_r8(kShopCounterB) == 0 || ps1_r8(kShopCounterB) >= 99);
    }
    if (offer) ps1_w8(kAnswerListAddr + count++, c_u8(i));
  }
  list_clear_from(count);
  ps1_w32(kAnswerListCount, count);
  // Short lists have texts of their own: an empty one takes byte 2, one entry byte 6, four entries
  // byte 3. From five entries on the text simply continues after the command.
  if (count == 0) return jump_or_advance(w, op8(w, 2), 7);
  if (count <= 4) return jump_or_advance(w, op8(w, 7 - count), 7);
  return advance(w, 7);
}
PC_R4_FN(Moji_cmd_B8_answer_list_build, PLACEHOLDER)

i32 Moji_cmd_B9_request_text_if_choice(Ps1Address wa) {
  auto& w = win(wa);
  if ((status() & TextStatus::kAnswer) == op8(w, 1)) open_help(w, 0xB9, op8(w, 2), op8(w, 3));
  return advance(w, 4);
}
PC_R4_FN(Moji_cmd_B9_request_text_if_choice, PLACEHOLDER)

i32 Moji_cmd_BA_copy_game_word(Ps1Address wa) {
  auto& w = win(wa);
  w.number_value = game_block().money;
  return advance(w, 1);
}
PC_R4_FN(Moji_cmd_BA_copy_game_word, PLACEHOLDER)

i32 Moji_cmd_BB_request_text_if_var(Ps1Address wa) {
  auto& w = win(wa);
  if (ps1_r8(variable(w, 0xBB, op8(w, 1))) == op8(w, 2)) open_help(w, 0xBB, op8(w, 3), op8(w, 4));
  return advance(w, 5);
}
PC_R4_FN(Moji_cmd_BB_request_text_if_var, PLACEHOLDER)

i32 Moji_cmd_BC_try_pay_list_price(Ps1Address wa) {
  auto& w = win(wa);
  // The operand shifts the entry to its item number, wrapping at a byte: entry 3 with operand 32
  // is item 35. The full price is stored for the text even when selling, and the cannot-pay byte
  // is then always 0.
  const u32 item = c_u8(list_under_cursor(w) + op8(w, 1));
  ps1_w8(kShopItem, c_u8(item));
  ps1_w32(kTextPrice, item_price(item));
  ps1_w8(kShopCannotPay, (!selling() && Game_krenn_cannot_pay(c_neg(static_cast<i32>(item_price(item))))) ? 1 : 0);
  return advance(w, 2);
}
PC_R4_FN(Moji_cmd_BC_try_pay_list_price, PLACEHOLDER)

i32 Moji_cmd_BD_apply_shop_price(Ps1Address wa) {
  auto& w = win(wa);
  const u32 item = ps1_r8(kShopItem);
  const i32 price = static_cast<i32>(item_price(item));
  if (selling()) {
    // A sale credits a quarter, rounded down: 250 gives 62. The flag is cleared before the levels
    // are rebuilt.
    Game_krenn_add(price / 4, 0, 0);
    Sce_flag_clear(kFlagOwnedItemBase + item);
    Varnock_levels_rebuild();
  } else {
    Game_krenn_add(-price, 0, 0);
    func_8001DA8C(kFlagOwnedItemBase + item);
    // Some items act at once. 0x23 adds 16 to maximum life and to life, life no further than the
    // new maximum. 0x24 sets both counters to 3. 0x25 adds one to counter B and fills counter A up
    // to it.
    if (item == 0x23) {
      player_life_max() = c_s16(player_life_max() + 16);
      player_life() = c_s16(player_life() + 16 > player_life_max() ? player_life_max() : player_life() + 16);
    } else if (item == 0x24) {
      ps1_w8(kShopCounterA, 3);
      ps1_w8(kShopCounterB, 3);
    } else if (item == 0x25) {
      ps1_w8(kShopCounterB, c_u8(ps1_r8(kShopCounterB) + 1));
      ps1_w8(kShopCounterA, ps1_r8(kShopCounterB));
    }
  }
  return advance(w, 1);
}
PC_R4_FN(Moji_cmd_BD_apply_shop_price, PLACEHOLDER)

i32 Moji_cmd_BF_jump(Ps1Address wa) {
  auto& w = win(wa);
  // 0xD5 carries a count and that many targets, and picks one at random: with n = 3 and a random
  // 10 the pick is 1, byte 3 of the command. The other form goes to byte 2 and does not read byte
  // 1.
  if (cmd(w) == 0xD5) {
    // MENDED: a count of 0 would divide by zero; the one division helper traps on it.
    const u32 n = op8(w, 1);
    const u32 pick = static_cast<u32>(c_remu(static_cast<u32>(psyq_rand()), n));
    return jump_or_advance(w, op8(w, 2 + pick), 2 + n);
  }
  return jump_or_advance(w, op8(w, 2), 3);
}
PC_R4_FN(Moji_cmd_BF_jump, PLACEHOLDER)

i32 Moji_cmd_C1_call(Ps1Address wa) {
  auto& w = win(wa);
  push_parse(w, 1, call_table(w, 0xC1, kCallTableIndexed + ps1_r8(kTextCallIndex)));
  return 1;
}
PC_R4_FN(Moji_cmd_C1_call, PLACEHOLDER)

i32 Moji_cmd_call_selected(Ps1Address wa) {
  auto& w = win(wa);
  const u32 n = ps1_r8(kTextCallIndex);
  // This flag call is made on the parse side alone; the draw handler for the same text only
  // follows the call, so redrawing does not repeat it.
  func_8001DA8C(kFlagOwnedItemBase + n);
  push_parse(w, 1, call_table(w, cmd(w), kCallTableIndexed + n));
  return 1;
}
PC_R4_FN(Moji_cmd_call_selected, PLACEHOLDER)

i32 Moji_cmd_C2_branch_on_counts(Ps1Address wa) {
  auto& w = win(wa);
  return jump_or_advance(w, op8(w, ps1_r8(kShopCounterA) != ps1_r8(kShopCounterB) ? 2 : 1), 3);
}
PC_R4_FN(Moji_cmd_C2_branch_on_counts, PLACEHOLDER)

i32 Moji_cmd_C3_branch_on_funds(Ps1Address wa) {
  auto& w = win(wa);
  u32 k;
  // Byte 1 is for a fee that can be paid in full. Byte 3 needs the level word at 128 or more and
  // enough to pay at least 1; whatever is left goes to byte 2.
  if (!Game_krenn_cannot_pay(c_neg(count_fee())))
    k = 1;
  else
    k = (static_cast<i32>(ps1_r32(kFadeLevelWordC1B70)) < 128 || Game_krenn_cannot_pay(-1)) ? 2 : 3;
  return jump_or_advance(w, op8(w, k), 4);
}
PC_R4_FN(Moji_cmd_C3_branch_on_funds, PLACEHOLDER)

i32 Moji_cmd_C4_charge_count_fee(Ps1Address wa) {
  auto& w = win(wa);
  // A nonzero operand charges number_value, such as the amount typed into command E9. Zero charges
  // the full fee of count_fee: A = 3 and B = 7 give -40. Counter A is filled up to B in both
  // cases.
  if (op8(w, 1) != 0)
    Game_krenn_add(-static_cast<i32>(w.number_value), 0, 0);
  else
    Game_krenn_add(c_mul(static_cast<i32>(ps1_r8(kShopCounterA)) - ps1_r8(kShopCounterB), 10), 0, 0);
  ps1_w8(kShopCounterA, ps1_r8(kShopCounterB));
  return advance(w, 2);
}
PC_R4_FN(Moji_cmd_C4_charge_count_fee, PLACEHOLDER)

i32 Moji_cmd_C8_add_price_krenn(Ps1Address wa) {
  Game_krenn_add(static_cast<i32>(ps1_r32(kTextPrice)), 0, 0);
  return advance(win(wa), 1);
}
PC_R4_FN(Moji_cmd_C8_add_price_krenn, PLACEHOLDER)
i32 Moji_cmd_D2_pay_price_krenn(Ps1Address wa) {
  Game_krenn_add(-static_cast<i32>(ps1_r32(kTextPrice)), 0, 0);
  return advance(win(wa), 1);
}
PC_R4_FN(Moji_cmd_D2_pay_price_krenn, PLACEHOLDER)

i32 Moji_cmd_C9_call_by_answer(Ps1Address wa) {
  auto& w = win(wa);
  // The mask turns an empty line's 0xFF into table entry 127.
  push_parse(w, 2, table_text(w, 0xC9, kAnswerTextTable, list_entry(op8(w, 1)) & 0x7F));
  return 1;
}
PC_R4_FN(Moji_cmd_C9_call_by_answer, PLACEHOLDER)

i32 Moji_cmd_CA_flag_count_jump(Ps1Address wa) {
  auto& w = win(wa);
  const u32 n = list_set_bits(kFlagByteCA, 1);
  // An entry 8 follows the ones found but is not included in the stored count.
  ps1_w8(kAnswerListAddr + n, 8);
  ps1_w32(kAnswerListCount, n);
  // QUIRK: the target is byte n of the command, so with no bit set it is the
  // command byte itself (message 0xCA); the eight targets serve 1 to 8 bits.
  return jump_or_advance(w, op8(w, n), 9);
}
PC_R4_FN(Moji_cmd_CA_flag_count_jump, PLACEHOLDER)

i32 Moji_cmd_CB_answer_via_list(Ps1Address wa) {
  // The answer so far is a line number; it is replaced by the list entry on that line. Running
  // this twice would look the entry up as if it were a line again.
  set_chosen(list_entry(status() & TextStatus::kAnswer), 0);
  return advance(win(wa), 1);
}
PC_R4_FN(Moji_cmd_CB_answer_via_list, PLACEHOLDER)

i32 Moji_cmd_CC_copy_name_glyphs(Ps1Address wa) {
  auto& w = win(wa);
  const Ps1Address row = best_record_row(w, 0xCC, ps1_r32(kTextParam));
  // The three glyphs go into the text right behind the command, which counts as one byte long, so
  // they are read next as ordinary characters.
  for (u32 i = 0; i < 3; ++i) ps1_w8(w.read_pos + 1 + i, c_u8(ps1_r16(row + 4 + 2 * i)));
  return advance(w, 1);
}
PC_R4_FN(Moji_cmd_CC_copy_name_glyphs, PLACEHOLDER)

namespace {
// Name and number entry share the element layout: n 3-byte glyph elements
// (byte 2 the glyph) just before the command.
Ps1Address entry_glyph(const MessageWindow& w, u32 n, u32 i) { return w.read_pos - 3 * (n - i) + 2; }
// An element's shade is the byte before its glyph. With n = 3 the first glyph is at read_pos - 7
// and the last at read_pos - 1.
void entry_shades(const MessageWindow& w, u32 n, u32 shade) {
  for (u32 i = 0; i < n; ++i) ps1_w8(entry_glyph(w, n, i) - 1, c_u8(shade));
}
}  // namespace

i32 Moji_cmd_CE_name_entry(Ps1Address wa) {
  auto& w = win(wa);
  const u32 n = op8(w, 1);
  // MENDED: the name is stored as u16 glyphs from +4 of a 16-byte row: at most six.
  if (n == 0 || n > 6) text_fail(w, 0xCE, "name length out of range");
  const Ps1Address row = best_record_row(w, 0xCE, ps1_r32(kTextParam));
  if (!(w.flags & kStarted)) {
    w.entry_index = 0;
    w.flags |= kStarted;
  }
  w.flags |= kStop;
  const u32 i = static_cast<u32>(w.entry_index);
  const Ps1Address g = entry_glyph(w, n, i);
  const u32 dir = cursor_direction(w);
  // The name is edited in the text itself. A glyph that is not in the alphabet counts as its first
  // entry and steps on from there; both ends wrap around.
  if (dir == kUp || dir == kDown) {
    u32 k = 0;
    while (k < kNameAlphabetSize && ps1_r8(kNameAlphabet + k) != ps1_r8(g)) ++k;
    if (k == kNameAlphabetSize) k = 0;
    k = dir == kUp ? (k + 1) % kNameAlphabetSize : (k + kNameAlphabetSize - 1) % kNameAlphabetSize;
    ps1_w8(g, ps1_r8(kNameAlphabet + k));
    text_sound(129);
  }
  if ((w.pressed & (kRight | kConfirm))) {
    text_sound(130);
    w.entry_index = c_s16(w.entry_index + 1);
  } else if ((w.pressed & (kLeft | kCancel)) && w.entry_index > 0) {
    text_sound(131);
    w.entry_index = c_s16(w.entry_index - 1);
  }
  // Moving right past the last character finishes the entry. Only now is the name copied from the
  // text into the record row, one halfword a glyph.
  if (static_cast<u32>(w.entry_index) >= n) {
    for (u32 k = 0; k < n; ++k) ps1_w16(row + 4 + 2 * k, ps1_r8(entry_glyph(w, n, k)));
    entry_shades(w, n, 128);
    w.flags &= ~kStarted;
    return advance(w, 2);
  }
  entry_shades(w, n, 80);
  // The edited character pulses between 96 and 144, 2 a frame.
  const u32 t = ps1_r32(kTextFrameCounter) % 48;
  ps1_w8(entry_glyph(w, n, static_cast<u32>(w.entry_index)) - 1, c_u8(t < 24 ? 96 + 2 * t : 144 - 2 * (t - 24)));
  return 0;
}
PC_R4_FN(Moji_cmd_CE_name_entry, PLACEHOLDER)

i32 Moji_cmd_E9_number_entry(Ps1Address wa) {
  auto& w = win(wa);
  const u32 n = op8(w, 1);
  if (n == 0 || n > 6) text_fail(w, 0xE9, "number length out of range");
  if (!(w.flags & kStarted)) {
    // Starts on the last digit, but never beyond the fifth: n = 3 starts at index 2, n = 6 at
    // index 4.
    w.entry_index = c_s16(n > 4 ? 4 : n - 1);
    w.flags |= kStarted;
  }
  w.flags |= kStop;
  auto digit_at = [&](u32 i) {
    const u32 g = ps1_r8(entry_glyph(w, n, i));
    for (u32 d = 0; d < 10; ++d)
      if (ps1_r8(kTextDigitGlyphs + d) == g) return d;
    return 0u;
  };
  u32 value = 0;
  // The number is read back from the glyphs, highest digit first, and a glyph that is no digit
  // counts as 0. It is taken before this frame's change, so the cannot-pay byte and a confirm go
  // by the digits as they stood.
  for (u32 i = 0; i < n; ++i) value = value * 10 + digit_at(i);
  const u32 i = static_cast<u32>(w.entry_index);
  const u32 dir = cursor_direction(w);
  if (dir == kUp || dir == kDown) {
    // Adding 9 modulo 10 steps down without going below zero: 0 becomes 9. Neighbouring digits are
    // not changed.
    const u32 d = (digit_at(i) + (dir == kUp ? 1 : 9)) % 10;
    ps1_w8(entry_glyph(w, n, i), ps1_r8(kTextDigitGlyphs + d));
    text_sound(129);
  } else if (dir == kLeft && i > 0) {
    w.entry_index = c_s16(i - 1);
  } else if (dir == kRight && i + 1 < n) {
    w.entry_index = c_s16(i + 1);
  }
  ps1_w8(kShopCannotPay, Game_krenn_cannot_pay(c_neg(static_cast<i32>(value))) ? 1 : 0);
  const bool confirm = (w.pressed & kConfirm) != 0, cancel = (w.pressed & kCancel) != 0;
  // Zero cannot be confirmed: a sound plays and the entry stays open.
  if (confirm && value == 0) {
    text_sound(454);
    return 0;
  }
  if (confirm || cancel) {
    // Cancel also ends the command, with number_value at 0, so the text that follows can tell it
    // from a confirmed amount.
    if (cancel) value = 0;
    w.number_value = value;
    // The digits are written over the start of the answer list, so list entries from before this
    // command must not be relied on afterwards.
    Moji_write_number(2, value, kAnswerListAddr);
    entry_shades(w, n, 128);
    w.flags &= ~kStarted;
    return advance(w, 2);
  }
  entry_shades(w, n, 80);
  ps1_w8(entry_glyph(w, n, static_cast<u32>(w.entry_index)) - 1, 128);
  return 0;
}
PC_R4_FN(Moji_cmd_E9_number_entry, PLACEHOLDER)

i32 Moji_cmd_D0_call(Ps1Address wa) {
  auto& w = win(wa);
  push_parse(w, 2, call_table(w, 0xD0, kCallTableIndexed + op8(w, 1)));
  return 1;
}
PC_R4_FN(Moji_cmd_D0_call, PLACEHOLDER)

i32 Moji_cmd_D1_patch_weapon_text(Ps1Address wa) {
  auto& w = win(wa);
  u32 level = 0;
  const u32 state = weapon_row_state(w, 0xD1, op8(w, 1), &level);
  // Eight bytes behind the command are replaced with the text for the row's state and then read as
  // ordinary text. For an equipped weapon the last of them becomes the level digit.
  for (u32 i = 0; i < 8; ++i) ps1_w8(w.read_pos + 2 + i, ps1_r8(kWeaponStateTexts + 8 * state + i));
  if (state == 2) ps1_w8(w.read_pos + 2 + 7, ps1_r8(kTextDigitGlyphs + level));
  return advance(w, 2);
}
PC_R4_FN(Moji_cmd_D1_patch_weapon_text, PLACEHOLDER)

i32 Moji_cmd_D4_call_by_weapon_row(Ps1Address wa) {
  auto& w = win(wa);
  u32 level = 0;
  const u32 state = weapon_row_state(w, 0xD4, op8(w, 1), &level);
  // Set only while parsing. The draw handler works out the state again and must arrive at the same
  // one of the three messages to stay in step.
  if (state == 2) status() |= TextStatus::kVariant;
  push_parse(w, 5, text_message_address(w, 0xD4, op8(w, 2 + state)));
  return 1;
}
PC_R4_FN(Moji_cmd_D4_call_by_weapon_row, PLACEHOLDER)

i32 Moji_cmd_D7_choice(Ps1Address wa) {
  auto& w = win(wa);
  // Cleared here so that a set bit means the cursor moved after this element was parsed.
  ps1_w32(kAnswerNoticeWord, ps1_r32(kAnswerNoticeWord) & ~(1u << (17 + w.number)));
  return answer_element(wa, 5, kPlainChoice);
}
PC_R4_FN(Moji_cmd_D7_choice, PLACEHOLDER)

i32 Moji_cmd_D8_layer(Ps1Address wa) {
  auto& w = win(wa);
  w.layer = c_s8(op8(w, 1));
  text_check_layer(w);
  return advance(w, 2);
}
PC_R4_FN(Moji_cmd_D8_layer, PLACEHOLDER)

i32 Moji_cmd_D9_choice_answer(Ps1Address wa) {
  auto& w = win(wa);
  if (status() & TextStatus::open_bit(0))
    status() |= TextStatus::kVariant;
  else
    status() &= ~TextStatus::kVariant;
  // After the settle this command never moves on by itself: the buttons are polled each frame and
  // the answer goes out through the status word, with one bit for chosen and another for
  // cancelled.
  if (!settled(w)) return 0;
  w.flags |= kStarted;
  if (w.pressed & kConfirm)
    set_chosen(w.cursor, TextStatus::kChosen);
  else if (w.pressed & kCancel)
    set_chosen(w.answers ? w.answers - 1u : 0u, TextStatus::kCancelled);
  return 0;
}
PC_R4_FN(Moji_cmd_D9_choice_answer, PLACEHOLDER)

i32 Moji_cmd_DA_call_if_flag(Ps1Address wa) {
  auto& w = win(wa);
  const u32 flag = Moji_read_u16(w.read_pos + 1);
  // Entry 0 is the text for a clear flag. A set flag uses its low 11 bits plus one: flag 5 gives
  // entry 6.
  const u32 entry = Sce_flag_test(flag) ? 1 + (flag & 0x7FF) : 0;
  push_parse(w, 3, table_text(w, 0xDA, kFlagTextTable, entry));
  return 1;
}
PC_R4_FN(Moji_cmd_DA_call_if_flag, PLACEHOLDER)

i32 Moji_cmd_DC_list_choice_answer(Ps1Address wa) {
  auto& w = win(wa);
  const u32 e = list_under_cursor(w);
  if (!settled(w, 4)) {
    // During the settle the notice word shows the entry under the cursor, moved up by 64: entry 3
    // gives 67. An empty line stays 0xFF and is not shifted.
    ps1_w32(kAnswerNoticeWord, e == 0xFF ? 0xFF : e + 64);
    return 0;
  }
  w.flags |= kStarted;
  Screen_fx_stop(0);
  Screen_fx_stop(1);
  if (w.pressed & kConfirm) {
    set_chosen(e == 0xFF ? 0xFF : e + 64, TextStatus::kChosen);
    return 0;
  }
  const u32 last_base = ps1_r32(kTextParam);
  // Both arrow effects were stopped above and are started anew to suit the base. In the middle of
  // the list both run; at base 0 only the one for going on is started, in slot 0. The text
  // parameter holds the highest base.
  if (list_base() > 0) {
    Screen_fx_start(0, 0x2001A);
    if (list_base() < last_base) Screen_fx_start(1, 0x2001B);
  } else if (last_base != 0) {
    Screen_fx_start(0, 0x2001B);
  }
  return 0;
}
PC_R4_FN(Moji_cmd_DC_list_choice_answer, PLACEHOLDER)

i32 Moji_cmd_DD_list_choice(Ps1Address wa) {
  ps1_w8(kAnswerListMarked, 255);
  return answer_element(wa, 5, kListChoice | kPlainChoice);
}
PC_R4_FN(Moji_cmd_DD_list_choice, PLACEHOLDER)

i32 Moji_cmd_DF_answer_list_clear(Ps1Address wa) {
  ps1_w8(kAnswerListBase, 0);
  list_clear_from(0);
  return advance(win(wa), 1);
}
PC_R4_FN(Moji_cmd_DF_answer_list_clear, PLACEHOLDER)

i32 Moji_cmd_E0_call_by_list_answer(Ps1Address wa) {
  auto& w = win(wa);
  push_parse(w, 1, table_text(w, 0xE0, kAnswerTextTable, list_under_cursor(w) & 0x7F));
  return 1;
}
PC_R4_FN(Moji_cmd_E0_call_by_list_answer, PLACEHOLDER)

namespace {
// The part a 0xE1 element names: an owned part of the list, or the one equipped in a slot.
u32 scenario_part(const MessageWindow& w, Ps1Address at) {
  // A nonzero first operand means a line of the owned list, counted from the list base and wrapped
  // at 32. Zero means one of the three equipped slots.
  const u32 b1 = ps1_r8(at + 1), b2 = ps1_r8(at + 2);
  if (b1 != 0) return ps1_r8(kOwnedPartListAddr + ((list_base() + b2) & 31));
  if (b2 >= 3) text_fail(w, 0xE1, "part slot out of range");
  return ps1_r8(kEquippedPartsAddr + b2);
}
}  // namespace

i32 Moji_cmd_E1_call_by_scenario_list(Ps1Address wa) {
  auto& w = win(wa);
  const u32 part = scenario_part(w, w.read_pos);
  // For an equipped slot the text byte just before the command is rewritten: 3 when this slot is
  // under the cursor and the status has kVariant, which E2 sets on confirm, otherwise 0. It has to
  // happen before the call moves read_pos.
  if (op8(w, 1) == 0)
    ps1_w8(w.read_pos - 1, (status() & TextStatus::kVariant) && op8(w, 2) == w.cursor ? 3 : 0);
  push_parse(w, 3, table_text(w, 0xE1, kPartTextTable, part & 31));
  return 1;
}
PC_R4_FN(Moji_cmd_E1_call_by_scenario_list, PLACEHOLDER)

i32 Moji_cmd_E2_answer_branch(Ps1Address wa) {
  auto& w = win(wa);
  // The first call returns the cursor to the slot remembered from the last visit.
  if (!(w.flags & kStarted)) w.cursor = w.remembered[0];
  const u32 slot = w.cursor < 3 ? w.cursor : 0;
  // Packs both parts for the game: owned part 9 over equipped part 4 gives 0x10904, with bit 16
  // marking the word as filled.
  ps1_w32(kAnswerNoticeWord, 1u << 16 | ps1_r8(kOwnedPartListAddr + ((list_base() + w.cursor) & 31)) << 8 |
                                 ps1_r8(kEquippedPartsAddr + slot));
  if (!settled(w)) return 0;
  w.flags |= kStarted;
  if (w.pressed & (kCancel | 0x08)) {
    w.remembered[0] = w.cursor;
    open_help(w, 0xE2, op8(w, 3), op8(w, 4));
  } else if (w.pressed & kConfirm) {
    w.remembered[0] = w.cursor;
    open_help(w, 0xE2, op8(w, 1), op8(w, 2));
    status() |= 1u << 15 | TextStatus::kVariant;
  }
  return 0;
}
PC_R4_FN(Moji_cmd_E2_answer_branch, PLACEHOLDER)

namespace {
// The second half of the exchange begun in E2: remembered slot 0 still holds the equipped slot
// chosen there, while the cursor now runs over the owned list. The two bytes trade places, so no
// part is lost, and the levels are rebuilt afterwards.
i32 swap_parts(Ps1Address wa, Ps1Address list) {
  auto& w = win(wa);
  if (!settled(w)) return 0;
  w.flags |= kStarted;
  const u32 i = (list_base() + w.cursor) & 31;
  const u32 slot = w.remembered[0] < 3 ? w.remembered[0] : 0;
  if (w.pressed & kConfirm) {
    const u8 a = ps1_r8(list + i), b = ps1_r8(kEquippedPartsAddr + slot);
    ps1_w8(list + i, b);
    ps1_w8(kEquippedPartsAddr + slot, a);
    Varnock_levels_rebuild();
    text_sound(130);
    open_help(w, cmd(w), op8(w, 1), op8(w, 2));
  } else if (w.pressed & kCancel) {
    text_sound(131);
    open_help(w, cmd(w), op8(w, 3), op8(w, 4));
  } else if (list_base() > 0) {
    Screen_fx_start(0, 0x2001A);
  }
  return 0;
}
}  // namespace

i32 Moji_cmd_E4_answer_swap(Ps1Address wa) { return swap_parts(wa, kOwnedPartListAddr); }
PC_R4_FN(Moji_cmd_E4_answer_swap, PLACEHOLDER)
i32 Moji_cmd_EC_swap_answers(Ps1Address wa) { return swap_parts(wa, kOwnedPartListAddr + 16); }
PC_R4_FN(Moji_cmd_EC_swap_answers, PLACEHOLDER)

i32 Moji_cmd_E6_build_stock_choices(Ps1Address wa) {
  auto& w = win(wa);
  const GameStateBlock& b = game_block();
  u32 n = 0;
  auto add = [&](u32 e) { ps1_w8(kAnswerListAddr + n++, c_u8(e)); };
  // A stock line appears only when it is not already full, and the first four also need their
  // flag. Entry 6 is always added last, so the list is never empty.
  if (Sce_flag_test(573) && b.counter_28 != 500) add(0);
  if (Sce_flag_test(574) && b.counter_2c != 200) add(1);
  if (Sce_flag_test(575) && b.counter_30 != 250) add(2);
  if (Sce_flag_test(576) && b.counter_34 != 200) add(3);
  if (static_cast<u32>(b.unit_count_66) * 150 != b.unit_counter_38) add(5);
  if (static_cast<u32>(b.unit_count_67) * 180 != b.unit_counter_3c) add(4);
  add(6);
  list_clear_from(n);
  ps1_w32(kAnswerListCount, n);
  // One text for each list length, longest first: with operand 40, seven entries go to message 39
  // and a single one to message 45.
  jump(w, c_u8(op8(w, 1) - n + 6), true);
  return 1;
}
PC_R4_FN(Moji_cmd_E6_build_stock_choices, PLACEHOLDER)

namespace {
// What is lacking up to the limit. These limits repeat those in Moji_cmd_E6_build_stock_choices
// and must change together with them. A counter_28 of 380 lacks 120; a unit count of 2 with 200 in
// its counter lacks 100.
u32 stock_missing(u32 e) {
  const GameStateBlock& b = game_block();
  switch (e) {
    case 0: return 500 - b.counter_28;
    case 1: return 200 - b.counter_2c;
    case 2: return 250 - b.counter_30;
    case 3: return 200 - b.counter_34;
    case 5: return b.unit_count_66 * 150u - b.unit_counter_38;
    case 4: return b.unit_count_67 * 180u - b.unit_counter_3c;
    default: return 0;
  }
}
}  // namespace

i32 Moji_cmd_E7_call_stock_choice(Ps1Address wa) {
  auto& w = win(wa);
  const u32 e = list_entry(op8(w, 1)) & 7;
  const Ps1Address text = table_text(w, 0xE7, kStockTextTable, e);
  // The amount is written into the text about to be called, so it must come before the call. The
  // draw handler writes nothing and relies on this.
  Moji_write_number(0, stock_missing(e), text);
  push_parse(w, 2, text);
  return 1;
}
PC_R4_FN(Moji_cmd_E7_call_stock_choice, PLACEHOLDER)

i32 Moji_cmd_EB_jump_by_fade_level(Ps1Address wa) {
  auto& w = win(wa);
  const u32 v = ps1_r32(kFadeLevelWordC1B70);
  // Both bounds are included in the range.
  return jump_or_advance(w, op8(w, v >= op8(w, 1) && v <= op8(w, 2) ? 3 : 4), 5);
}
PC_R4_FN(Moji_cmd_EB_jump_by_fade_level, PLACEHOLDER)

// ---- draw handlers ----

void Moji_draw_skip1(Ps1Address wa) { draw_advance(win(wa), 1); }
PC_R4_FN(Moji_draw_skip1, PLACEHOLDER)
void Moji_draw_skip2(Ps1Address wa) { draw_advance(win(wa), 2); }
PC_R4_FN(Moji_draw_skip2, PLACEHOLDER)
void Moji_draw_skip3(Ps1Address wa) { draw_advance(win(wa), 3); }
PC_R4_FN(Moji_draw_skip3, PLACEHOLDER)
void Moji_draw_skip4(Ps1Address wa) { draw_advance(win(wa), 4); }
PC_R4_FN(Moji_draw_skip4, PLACEHOLDER)
void Moji_draw_skip5(Ps1Address wa) { draw_advance(win(wa), 5); }
PC_R4_FN(Moji_draw_skip5, PLACEHOLDER)
void Moji_draw_skip6(Ps1Address wa) { draw_advance(win(wa), 6); }
PC_R4_FN(Moji_draw_skip6, PLACEHOLDER)
void Moji_draw_skip7(Ps1Address wa) { draw_advance(win(wa), 7); }
PC_R4_FN(Moji_draw_skip7, PLACEHOLDER)
void Moji_draw_skip9(Ps1Address wa) { draw_advance(win(wa), 9); }
PC_R4_FN(Moji_draw_skip9, PLACEHOLDER)
void Moji_draw_skip11(Ps1Address wa) { draw_advance(win(wa), 11); }
PC_R4_FN(Moji_draw_skip11, PLACEHOLDER)

void Moji_draw_skip_element(Ps1Address wa) {
  auto& w = win(wa);
  // Follows the parse lengths of Moji_cmd_BF_jump: 0xD5 is two bytes plus its targets, the others
  // three.
  draw_advance(w, dop8(w, 0) == 0xD5 ? dop8(w, 1) + 2 : 3);
}
PC_R4_FN(Moji_draw_skip_element, PLACEHOLDER)

namespace {
// Returns to the window's left edge and to the line colour, so a colour set by command 89 lasts
// only to the end of its line.
void newline(MessageWindow& w, i32 dy, u32 len) {
  w.draw_x = w.x;
  w.draw_y = c_s16(w.draw_y + dy);
  w.colour = w.line_colour;
  draw_advance(w, len);
}
}  // namespace

void Moji_draw_86_newline(Ps1Address wa) { newline(win(wa), 12, 1); }
PC_R4_FN(Moji_draw_86_newline, PLACEHOLDER)
void Moji_draw_AF_newline_n(Ps1Address wa) { newline(win(wa), static_cast<i8>(dop8(win(wa), 1)), 2); }
PC_R4_FN(Moji_draw_AF_newline_n, PLACEHOLDER)

void Moji_draw_89_color(Ps1Address wa) {
  auto& w = win(wa);
  w.colour = c_u8(dop8(w, 1));
  draw_advance(w, 2);
}
PC_R4_FN(Moji_draw_89_color, PLACEHOLDER)

void Moji_draw_90_call(Ps1Address wa) {
  auto& w = win(wa);
  push_draw(w, 2, text_message_address(w, 0x90, dop8(w, 1)));
}
PC_R4_FN(Moji_draw_90_call, PLACEHOLDER)

void Moji_draw_91_return(Ps1Address wa) {
  auto& w = win(wa);
  if (w.draw_depth == 0) text_fail(w, 0x91, "text return without a call");
  w.draw_pos = w.draw_stack[--w.draw_depth];
}
PC_R4_FN(Moji_draw_91_return, PLACEHOLDER)

void Moji_draw_93_sub(Ps1Address wa) {
  auto& w = win(wa);
  const u32 n = dop8(w, 1);
  if (n >= kTextAnimCount) text_fail(w, 0x93, "frame animation number out of range");
  // The table's third part holds the draw routines: animation 4 is entry 4 when parsed and entry
  // 22 here.
  game_table_fn<void(Ps1Address)>(kTextAnimTable, 2 * kTextAnimCount + n, "text animation table")(wa);
  draw_advance(w, 3);
}
PC_R4_FN(Moji_draw_93_sub, PLACEHOLDER)

void Moji_draw_96_choice_cursor(Ps1Address wa) { cursor_draw(wa, 3, CursorKind::kPlain); }
PC_R4_FN(Moji_draw_96_choice_cursor, PLACEHOLDER)
void Moji_draw_B7_scroll_choice_cursor(Ps1Address wa) { cursor_draw(wa, 3, CursorKind::kScroll); }
PC_R4_FN(Moji_draw_B7_scroll_choice_cursor, PLACEHOLDER)
void Moji_draw_AD_choice_toggle_cursor(Ps1Address wa) { cursor_draw(wa, 7, CursorKind::kToggle); }
PC_R4_FN(Moji_draw_AD_choice_toggle_cursor, PLACEHOLDER)
void Moji_draw_D7_choice_cursor(Ps1Address wa) { cursor_draw(wa, 5, CursorKind::kWhole); }
PC_R4_FN(Moji_draw_D7_choice_cursor, PLACEHOLDER)
void Moji_draw_DD_list_cursor(Ps1Address wa) { cursor_draw(wa, 5, CursorKind::kList); }
PC_R4_FN(Moji_draw_DD_list_cursor, PLACEHOLDER)

void Moji_draw_97_skip_choice(Ps1Address wa) {
  auto& w = win(wa);
  // The length depends on the answers counted while parsing, one target byte for each.
  draw_advance(w, w.answers + 2u);
}
PC_R4_FN(Moji_draw_97_skip_choice, PLACEHOLDER)

void Moji_draw_A0_advance_x(Ps1Address wa) {
  auto& w = win(wa);
  w.draw_x = c_s16(w.draw_x + static_cast<i16>(Moji_read_u16(w.draw_pos + 1)));
  draw_advance(w, 3);
}
PC_R4_FN(Moji_draw_A0_advance_x, PLACEHOLDER)

void Moji_draw_ED_advance12(Ps1Address wa) {
  auto& w = win(wa);
  w.draw_x = c_s16(w.draw_x + 12);
  draw_advance(w, 1);
}
PC_R4_FN(Moji_draw_ED_advance12, PLACEHOLDER)

void Moji_draw_DB_glyph_pos(Ps1Address wa) {
  auto& w = win(wa);
  // These replace the draw position outright; they are not offsets from the window.
  w.draw_x = c_s16(static_cast<i16>(Moji_read_u16(w.draw_pos + 1)));
  w.draw_y = c_s16(static_cast<i16>(Moji_read_u16(w.draw_pos + 3)));
  draw_advance(w, 5);
}
PC_R4_FN(Moji_draw_DB_glyph_pos, PLACEHOLDER)

void Moji_draw_AE_var_shade(Ps1Address wa) {
  auto& w = win(wa);
  // Full shade when the variable equals the operand, half otherwise, which shows the current
  // setting among several.
  w.shade = ps1_r8(variable(w, 0xAE, dop8(w, 1))) == dop8(w, 2) ? 128 : 64;
  draw_advance(w, 3);
}
PC_R4_FN(Moji_draw_AE_var_shade, PLACEHOLDER)

void Moji_draw_B0_shade(Ps1Address wa) {
  auto& w = win(wa);
  w.shade = c_u8(dop8(w, 1));
  draw_advance(w, 2);
}
PC_R4_FN(Moji_draw_B0_shade, PLACEHOLDER)

void Moji_draw_B6_select_list_entry(Ps1Address wa) {
  auto& w = win(wa);
  const u32 e = list_under_cursor(w);
  // Command C1 reads this index, so a call after this one shows the text of the item under the
  // cursor. It is written for an empty line too; only the help text below is skipped then.
  ps1_w8(kTextCallIndex, c_u8(item_number(e)));
  if ((w.flags & kListChoice) && e != 0xFF) {
    const u32 help = text_window_operand(w, 0xB6, dop8(w, 1)), msg = c_u8(dop8(w, 2) + e);
    if (message_window(help).message != msg || !(message_window(help).flags & kOpen)) open_help(w, 0xB6, help, msg);
  }
  draw_advance(w, 3);
}
PC_R4_FN(Moji_draw_B6_select_list_entry, PLACEHOLDER)

void Moji_draw_BA_copy_game_word(Ps1Address wa) {
  auto& w = win(wa);
  // The digits go into the text right behind the one-byte command, so they are drawn next.
  Moji_write_number(0, w.number_value, w.draw_pos + 1);
  draw_advance(w, 1);
}
PC_R4_FN(Moji_draw_BA_copy_game_word, PLACEHOLDER)

void Moji_draw_C0_write_price(Ps1Address wa) {
  auto& w = win(wa);
  const u32 price = item_price(item_number(list_under_cursor(w)));
  // A quarter of the price when selling, the same amount Moji_cmd_BD_apply_shop_price credits.
  Moji_write_number(0, selling() ? price / 4 : price, w.draw_pos + 1);
  draw_advance(w, 1);
}
PC_R4_FN(Moji_draw_C0_write_price, PLACEHOLDER)

void Moji_draw_price_number(Ps1Address wa) {
  auto& w = win(wa);
  Moji_write_number(1, ps1_r32(kTextPrice), w.draw_pos + 1);
  draw_advance(w, 1);
}
PC_R4_FN(Moji_draw_price_number, PLACEHOLDER)

void Moji_draw_C5_write_count_fee(Ps1Address wa) {
  auto& w = win(wa);
  Moji_write_number(1, count_fee(), w.draw_pos + 1);
  draw_advance(w, 1);
}
PC_R4_FN(Moji_draw_C5_write_count_fee, PLACEHOLDER)

void Moji_draw_C1_call(Ps1Address wa) {
  auto& w = win(wa);
  push_draw(w, 1, call_table(w, dop8(w, 0), kCallTableIndexed + ps1_r8(kTextCallIndex)));
}
PC_R4_FN(Moji_draw_C1_call, PLACEHOLDER)
void Moji_draw_C7_call(Ps1Address wa) { Moji_draw_C1_call(wa); }
PC_R4_FN(Moji_draw_C7_call, PLACEHOLDER)

void Moji_draw_D0_call(Ps1Address wa) {
  auto& w = win(wa);
  push_draw(w, 2, call_table(w, 0xD0, kCallTableIndexed + dop8(w, 1)));
}
PC_R4_FN(Moji_draw_D0_call, PLACEHOLDER)

void Moji_draw_C9_call_by_answer(Ps1Address wa) {
  auto& w = win(wa);
  push_draw(w, 2, table_text(w, 0xC9, kAnswerTextTable, list_entry(dop8(w, 1)) & 0x7F));
}
PC_R4_FN(Moji_draw_C9_call_by_answer, PLACEHOLDER)

void Moji_draw_CD_write_number_glyphs(Ps1Address wa) {
  auto& w = win(wa);
  const Ps1Address out = w.draw_pos + 3;
  switch (dop8(w, 1)) {
    case 0: Timer_write_glyphs(static_cast<i32>(ps1_r32(kTextTimerValue)), out); break;
    case 1: Timer_write_glyphs(static_cast<i32>(ps1_r32(best_record_row(w, 0xCD, dop8(w, 2)))), out); break;
    case 2:
    case 3: {
      // Modes 2 and 3 fill five bytes after the command with one glyph and put two digits behind
      // them. Only the last two digits of the value show: 123 appears as 23.
      const u32 v = dop8(w, 1) == 2 ? ps1_r32(best_record_row(w, 0xCD, dop8(w, 2))) : ps1_r32(kTextNumberValue);
      for (u32 i = 0; i < 5; ++i) ps1_w8(w.draw_pos + 3 + i, 198);
      Moji_write_two_digits(static_cast<i32>(v % 100), w.draw_pos + 8);
      break;
    }
    case 4: Moji_format_clear_time(); break;
    default: break;
  }
  draw_advance(w, 3);
}
PC_R4_FN(Moji_draw_CD_write_number_glyphs, PLACEHOLDER)

void Moji_draw_D4_call_by_weapon_row(Ps1Address wa) {
  auto& w = win(wa);
  u32 level = 0;
  const u32 state = weapon_row_state(w, 0xD4, dop8(w, 1), &level);
  push_draw(w, 5, text_message_address(w, 0xD4, dop8(w, 2 + state)));
}
PC_R4_FN(Moji_draw_D4_call_by_weapon_row, PLACEHOLDER)

namespace {
// The message is the second operand plus the offset, wrapped to a byte, so the help texts of a
// list must follow each other in the bank. As in the toggle, the window is reopened only on a
// change.
void help_request(Ps1Address wa, u32 byte, u32 offset) {
  auto& w = win(wa);
  const u32 help = text_window_operand(w, byte, dop8(w, 1)), msg = c_u8(dop8(w, 2) + offset);
  if (message_window(help).message != msg || !(message_window(help).flags & kOpen)) open_help(w, byte, help, msg);
  draw_advance(w, 3);
}
}  // namespace

void Moji_draw_D6_text_request(Ps1Address wa) { help_request(wa, 0xD6, win(wa).cursor); }
PC_R4_FN(Moji_draw_D6_text_request, PLACEHOLDER)
void Moji_draw_DE_list_text_request(Ps1Address wa) { help_request(wa, 0xDE, list_under_cursor(win(wa))); }
PC_R4_FN(Moji_draw_DE_list_text_request, PLACEHOLDER)
void Moji_draw_E3_scenario_text_request(Ps1Address wa) {
  const auto& w = win(wa);
  // Part numbers start at 1, hence the minus one: operand 30 with part 4 opens message 33.
  const u32 part = ps1_r8(kOwnedPartListAddr + ((list_base() + w.cursor) & 31));
  help_request(wa, 0xE3, part - 1);
}
PC_R4_FN(Moji_draw_E3_scenario_text_request, PLACEHOLDER)
void Moji_draw_E5_short_list_text_request(Ps1Address wa) {
  const auto& w = win(wa);
  // The list base is left out, so this suits lists that do not scroll, such as the stock choices.
  help_request(wa, 0xE5, list_entry(w.cursor));
}
PC_R4_FN(Moji_draw_E5_short_list_text_request, PLACEHOLDER)

void Moji_draw_DA_call_if_flag(Ps1Address wa) {
  auto& w = win(wa);
  const u32 flag = Moji_read_u16(w.draw_pos + 1);
  push_draw(w, 3, table_text(w, 0xDA, kFlagTextTable, Sce_flag_test(flag) ? 1 + (flag & 0x7FF) : 0));
}
PC_R4_FN(Moji_draw_DA_call_if_flag, PLACEHOLDER)

void Moji_draw_DF_answer_list_build(Ps1Address wa) {
  // The list is filled while drawing, from 64 flag bits; the parse handler of the same command
  // only empties it and sets the base to 0.
  const u32 n = list_set_bits(kFlagBytesDF, 8);
  list_clear_from(n);
  ps1_w32(kAnswerListCount, n);
  draw_advance(win(wa), 1);
}
PC_R4_FN(Moji_draw_DF_answer_list_build, PLACEHOLDER)

void Moji_draw_E0_call_by_list_answer(Ps1Address wa) {
  auto& w = win(wa);
  push_draw(w, 1, table_text(w, 0xE0, kAnswerTextTable, list_under_cursor(w) & 0x7F));
}
PC_R4_FN(Moji_draw_E0_call_by_list_answer, PLACEHOLDER)

void Moji_draw_E1_call_by_scenario_list(Ps1Address wa) {
  auto& w = win(wa);
  push_draw(w, 3, table_text(w, 0xE1, kPartTextTable, scenario_part(w, w.draw_pos) & 31));
}
PC_R4_FN(Moji_draw_E1_call_by_scenario_list, PLACEHOLDER)

void Moji_draw_E7_call_stock_choice(Ps1Address wa) {
  auto& w = win(wa);
  push_draw(w, 2, table_text(w, 0xE7, kStockTextTable, list_entry(dop8(w, 1)) & 7));
}
PC_R4_FN(Moji_draw_E7_call_stock_choice, PLACEHOLDER)

void Moji_draw_card_mode_background(Ps1Address wa) {
  auto& w = win(wa);
  text_draw_background(wa, ps1_r32(kCardScreenWorkAddr) ? 4 : 0);
  // Leaves animation 7 as the window's own, the one that commands 84 and A8 step while kAnimRuns
  // is set.
  w.anim = 7;
  draw_advance(w, 1);
}
PC_R4_FN(Moji_draw_card_mode_background, PLACEHOLDER)
