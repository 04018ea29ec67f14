/*
 * Runs the start menu as nested state machines. The game block's sub-state opens the menu, calls
 * the current screen's routine through a table once per step, and closes the menu when that
 * routine returns 1. Screens keep their screen, step and sub-step in one shared work record and
 * return at once while the disc or a text window is busy. Choices come back through the text
 * status word and the notice word. Pages share one path: queue a pack, wait for it, open the text,
 * act, queue the play pack and return to the opening screen.
 */
#include "game/core/start_menu.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/core/menu_prims.h"
#include "game/render/render.h"

namespace mp = menu_prims;

namespace {

// kCancel contains the Start bit, so pages that test it also leave on Start.
constexpr u16 kSelect = 0x0001, kStart = 0x0008, kL1 = 0x0400, kR1 = 0x0800, kCancel = 0x1008;
constexpr u32 kStatusItemInUse = 1u << 14;
constexpr u32 kCursorRemoves = 1u << 16, kCursorMoved1 = 1u << 18, kCursorMoved2 = 1u << 19;
constexpr u32 kPlayerMaxLifeOffset = 0xB0, kPlayerPartsOffset = 0x450;
constexpr u32 kBlockReserve = 0x7C;
constexpr u32 kStripTpage = 13, kBarTpage = 12;
constexpr u32 kStripClut = 0x3E75, kBarClut = 0x3E83, kMarkClut = 0x3E82;

// The record lives in console memory, so a reference taken here sees writes made by the other
// routines in the same step.
StartMenuWork& work_at(Ps1Address work) { return ps1_rec<StartMenuWork>(work); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
u8 player_byte(u32 off) { return ps1_r8(kPlayerRecordAddr + off); }
i16 player_life() { return static_cast<i16>(ps1_r16(kPlayerRecordAddr + kPlayerLifeOffset)); }
i16 player_max_life() { return static_cast<i16>(ps1_r16(kPlayerRecordAddr + kPlayerMaxLifeOffset)); }
u8 part_slot(u32 n) { return player_byte(kPlayerPartsOffset + n); }
// A weapon slot by number: slots past the record's table are other RAM, as on the console.
Ps1Address weapon_slot_addr(u32 slot) { return kPlayerRecordAddr + 0x4F4 + 8 * slot; }

u16 pressed() { return ps1_r16(kPad1PressedMask); }
u32 status() { return ps1_r32(kTextStatusWord); }
bool chosen() { return (status() & TextStatus::kChosen) != 0; }
u32 answer() { return status() & TextStatus::kAnswer; }
bool window_open(u32 n) { return (status() & TextStatus::open_bit(n)) != 0; }
bool disc_idle() { return Cd_is_busy() == 0; }
void sound(i32 id) { Sound_queue_command(id, 1, 0); }
bool owned(u32 flag) { return Sce_flag_test(flag) != 0; }
HudRow& life_gauge_row() { return ps1_rec<HudRow>(kHudWorkAddr); }

void menu_message(i32 window, i32 message) { func_8005382C(window, kMenuBankAddr, message); }
// The entry picks a text pointer from the table, and kMessageBare stands where menu_message passes
// a message number.
void table_text(i32 window, Ps1Address table, u32 entry) {
  func_8005382C(window, ps1_r32(table + 4 * entry), kMessageBare);
}

// Returning to screen 0 writes the first word; an action returns to its page
// step by writing step and sub-step together.
void to_screen(StartMenuWork& m, u8 screen) {
  // All four bytes are cleared because the next screen's routine starts from step 0.
  m.screen = screen;
  m.step = 0;
  m.sub_step = 0;
  m.spare = 0;
}
void to_step(StartMenuWork& m, u8 step) {
  // The sub-step is cleared so an action started from the new step begins at its first stage.
  m.step = step;
  m.sub_step = 0;
}

void close_page() {
  Moji_work_stop_all();
  Screen_fx_stop(-1);
}
// A page opens by closing what the last one showed and loading its pack.
void open_page(StartMenuWork& m, u32 pack) {
  // What the last page showed is stopped before its pack is replaced.
  close_page();
  Cd_enqueue_6(pack);
  m.step = 1;
}
// Its text opens once the pack is in.
bool page_loaded() {
  // Once idle, this also queues the seek, so a caller must leave its loading step on the first
  // true result or the seek is queued again.
  if (!disc_idle()) return false;
  Cd_enqueue_7_file(kMenuSeekFile);
  return true;
}
// The leave sequence: windows and effects closed, the play pack back.
void leave_page() {
  // Only queues the pack; moving on to a step that waits for it, or to another screen, is left to
  // the caller.
  close_page();
  Cd_enqueue_6(kMenuLeavePack);
}
void back_when_idle(StartMenuWork& m) {
  if (disc_idle()) to_screen(m, kStartScreenOpen);
}

// An action's last step: window 0 closed, back to the page's step 2.
constexpr u8 kActionWait = 9;
void action_wait(StartMenuWork& m) {
  // Window 0 still being open means the message is being read. Going back through to_step also
  // clears the sub-step for the next action.
  if (!window_open(0)) to_step(m, 2);
}
void refuse(StartMenuWork& m) {
  sound(131);
  // No message opens here, so action_wait goes back to the page on the next step unless window 0
  // is open for another reason.
  m.sub_step = kActionWait;
}
// The table byte is an offset from the base flag, so key items need not have flags in list order.
u32 key_item_flag(u32 entry) { return kFlagKeyItemBase + ps1_r8(kItemFlagTable + entry); }

void set_life(i32 v) { ps1_w16(kPlayerRecordAddr + kPlayerLifeOffset, c_u16(v)); }

}  // namespace

// ---------------------------------------------------------------------------
// Game state 4

void Start_menu_state(Ps1Address block) {
  GameStateBlock& b = ps1_rec<GameStateBlock>(block);
  switch (b.sub_state) {
    case 0:
      // Opening waits for frame buffer 1; until then nothing has been changed and the step simply
      // repeats.
      if (frame_buffer_index() != 1) return;
      ps1_w32(kSkipDrawWord, 1);
      ps1_w32(kPrimAreaMode, 1);
      Moji_work_stop_all();
      Screen_fx_clear_slots();
      Sound_key_off_voice(16);
      Sound_key_off_voice(22);
      Sound_key_off_voice(23);
      Fade_start_task(0);
      ++b.sub_state;
      break;
    case 1:
      // Drawing was held off for the opening step and is released before the first screen is
      // drawn.
      ps1_w32(kSkipDrawWord, 0);
      Start_init_menu_state();
      Cd_enqueue_2(0, 1, 0);
      ++b.sub_state;
      break;
    case 2:
      // The screen's result is added to the sub-state: 0 stays here and 1 starts closing. A result
      // of 2 would jump over sub-state 3 and its sound reload.
      b.sub_state = c_u8(b.sub_state + Start_step_menu_screen());
      break;
    case 3:
      // Drawing is held off again until the play data is back, which sub-state 4 waits for.
      ps1_w32(kSkipDrawWord, 1);
      ps1_w32(kPrimAreaMode, 0);
      Stage_sync_player_sounds();
      ++b.sub_state;
      break;
    case 4:
      if (!disc_idle()) return;
      ps1_w32(kSkipDrawWord, 0);
      Player_resume_sounds(kPlayerRecordAddr);
      player().control_flags = player().control_flags & ~0x40;
      close_page();
      b.state = kStatePlay;
      // Play resumes at sub-state 1, not at 0.
      b.sub_state = 1;
      break;
    default:
      break;
  }
}
PC_R4_FN(Start_menu_state, 0x80015FE8)

void Start_init_menu_state() {
  StartMenuWork& m = start_menu_work();
  to_screen(m, kStartScreenOpen);
  // Takes part slots 0 and 1 in one halfword; slot 2 is kept separately.
  // Start_reset_player_if_changed compares these copies with the player when the menu ends.
  m.saved_parts = ps1_r16(kPlayerRecordAddr + kPlayerPartsOffset);
  m.saved_part3 = part_slot(2);
  m.saved_special = player().special_weapon;
}
PC_R4_FN(Start_init_menu_state, PLACEHOLDER)

i32 Start_step_menu_screen() {
  // The backdrop is queued before the screen routine adds its own primitives.
  Menu_draw_backdrop();
  // The screen number indexes the table directly, so whatever sets it must stay within the table.
  return game_table_fn<i32(Ps1Address)>(kStartScreenTable, start_menu_work().screen, "start screen table")(
      kStartMenuWorkAddr);
}
PC_R4_FN(Start_step_menu_screen, PLACEHOLDER)

// ---------------------------------------------------------------------------
// Screens 0 and 1: the main list

i32 Start_open_menu_screen(Ps1Address work) {
  // Closing the windows this way also stops a stream one of them started
  // and clears the status word.
  Moji_work_stop_all();
  if (ps1_r32(kNoTextWord) == 0) table_text(0, kCardMessageTableAddr, 51);
  Screen_fx_start(0, 0x20006);
  Start_status_strip_draw();
  // This screen lasts one step. The step bytes are already zero from to_screen, so only the screen
  // number changes.
  work_at(work).screen = kStartScreenMain;
  return 0;
}
PC_R4_FN(Start_open_menu_screen, PLACEHOLDER)

i32 Start_select_main_step(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  Start_status_strip_draw();
  // A text choice wins over the buttons, and Select wins over Start when both are pressed.
  if (chosen()) {
    const u32 a = answer();
    // Answers 0 to 4 map onto consecutive pages, so answer 2 opens the third; anything above 5
    // changes nothing.
    if (a <= 4) to_screen(m, c_u8(kStartFirstPage + a));
    if (a == 5) to_screen(m, kStartScreenLeave);
  } else if (pressed() & kSelect) {
    to_screen(m, kStartScreenConfirm);
  } else if (pressed() & kStart) {
    to_screen(m, kStartScreenLeave);
  }
  return 0;
}
PC_R4_FN(Start_select_main_step, PLACEHOLDER)

i32 Start_choice_cycle(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  const u16 p = pressed();
  if (!(p & (kL1 | kR1))) return 0;
  sound(130);
  // The play pack is not queued here, because the next page queues its own pack at step 0.
  close_page();
  i32 screen = m.screen;
  if (p & kL1) {
    // Paging wraps at both ends. With L1 and R1 pressed together, L1 decides.
    screen = screen - 1 < kStartFirstPage ? kStartLastPage : screen - 1;
  } else {
    screen = screen + 1 > kStartLastPage ? kStartFirstPage : screen + 1;
  }
  m.screen = c_u8(screen);
  // Step 0 makes the new page load from the beginning, whatever step the old page was in.
  to_step(m, 0);
  return 1;
}
PC_R4_FN(Start_choice_cycle, PLACEHOLDER)

i32 Start_cancel_check(Ps1Address) {
  // The screen and step stay as they are; a result of 1 tells the caller that the leave pack has
  // been queued.
  if (!(pressed() & kCancel)) return 0;
  sound(131);
  leave_page();
  return 1;
}
PC_R4_FN(Start_cancel_check, PLACEHOLDER)

// ---------------------------------------------------------------------------
// Screen 2: the item list

namespace {

void item_question(StartMenuWork& m) {
  const u8 v = m.chosen;
  // Message 90 without a question is the fallback, and it is what values 68 to 87 get.
  i32 message = 90;
  bool question = false;
  if (v == 64) {
    question = life_gauge_row().hold != 0;
    message = question ? 80 : 88;
  } else if (v == 65) {
    const u32 s = player().weapon_selected;
    // A 0xFF level byte is tested before the energy, since such a slot gets message 59 whatever
    // its energy halfword holds.
    if (ps1_r8(weapon_slot_addr(s) + 1) == 0xFF) {
      message = 59;
    } else if (static_cast<i16>(ps1_r16(weapon_slot_addr(s) + 6)) ==
               Weapon_get_slot_max_charge(kPlayerRecordAddr, static_cast<i32>(s))) {
      // Energy already equal to the slot's maximum leaves nothing to refill, so this is a notice
      // and not a question.
      message = 58;
    } else {
      message = 82;
      question = true;
    }
  } else if (v == 66 || v == 67) {
    message = v == 66 ? 84 : 86;
    question = true;
  } else if (v >= 88) {
    message = 91;
  }
  menu_message(0, message);
  // Step 4 waits for an answer; step 5 only waits for the notice to close.
  m.step = question ? 4 : 5;
}

void item_use(StartMenuWork& m) {
  switch (m.chosen) {
    case 64:
      menu_message(0, 81);
      Hud_life_gauge_release_hold();
      break;
    case 65:
      menu_message(0, 83);
      Player_refill_selected_weapon();
      break;
    case 66:
      menu_message(0, 85);
      // The count is set, not added: using the item while it is still running puts it back to
      // 1800. Invulnerability below works the same way with 900.
      life_gauge_row().camouflage = 1800;
      break;
    case 67:
      menu_message(0, 87);
      life_gauge_row().invulnerable = 900;
      break;
    default:
      break;
  }
  // Item 66 gives base + 2. The flag is only remembered here and is cleared in step 6, after the
  // message has closed.
  m.item_flag = c_u16(kFlagItemUsedBase + m.chosen - 64);
  m.step = 6;
}

}  // namespace

// Steps 0 and 1 load the page and 2 browses. Step 3 asks or informs, 4 takes the answer, 5 and 6
// wait for the message to close, and 7 waits for the leave pack.
i32 Start_choice_list_step(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  switch (m.step) {
    case 0:
      open_page(m, kMenuPackItems);
      break;
    case 1:
      if (!page_loaded()) break;
      menu_message(1, 20);
      m.step = 2;
      break;
    case 2:
      if (chosen()) {
        m.chosen = ps1_r8(kAnswerNoticeWord);
        // 0xFF is refused with a sound, and the page stays in step 2.
        if (m.chosen == 0xFF) {
          sound(131);
        } else {
          sound(130);
          // Set with the other status bits preserved. It stays on through the question and its
          // message, and the closing step takes it off again.
          ps1_w32(kTextStatusWord, status() | kStatusItemInUse);
          m.step = 3;
        }
      } else if (pressed() & kCancel) {
        sound(131);
        leave_page();
        m.step = 7;
      } else {
        Start_choice_cycle(work);
      }
      break;
    case 3:
      item_question(m);
      break;
    case 4:
      if (!chosen()) break;
      // Answer 0 is the consent; any other answer goes to the plain wait, and nothing is used.
      if (answer() != 0) {
        m.step = 5;
      } else {
        item_use(m);
      }
      break;
    case 5:
    case 6:
      if (window_open(0)) break;
      if (m.step == 6) {
        // Reached only after item_use, so a declined question clears no flag.
        Sce_flag_clear(m.item_flag);
        m.item_flag = 0;
      }
      ps1_w32(kTextStatusWord, status() & ~kStatusItemInUse);
      m.step = 2;
      break;
    case 7:
      back_when_idle(m);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_FN(Start_choice_list_step, PLACEHOLDER)

// ---------------------------------------------------------------------------
// Screen 3: key items

i32 Start_step_choice_menu(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  switch (m.step) {
    case 0:
      open_page(m, kMenuPackItems);
      break;
    case 1:
      if (!page_loaded()) break;
      menu_message(1, 25);
      Screen_fx_start(0, 0x20002);
      m.step = 2;
      break;
    case 2:
      if (chosen()) {
        m.chosen = ps1_r8(kKeyItemEntryByte);
        // Step 3 runs again each step until the action returns to step 2; the cleared sub-step is
        // where the action starts.
        to_step(m, 3);
      } else if (pressed() & kCancel) {
        sound(131);
        leave_page();
        // The opening screen is entered straight away, while the leave pack may still be loading.
        to_screen(m, kStartScreenOpen);
      } else {
        Start_choice_cycle(work);
      }
      break;
    case 3: {
      const u8 e = m.chosen;
      if (e == 0) {
        Start_choice_refill_life(work);
      } else if (e <= 4) {
        // Entries 1 to 4 index the settings table directly. The test for 12 must come before the
        // one for 13 and below, or the support entry would only show a message.
        Start_choice_toggle_setting(work);
      } else if (e == 12) {
        Start_choice_open_support(work);
      } else if (e <= 13) {
        // Entry 5 gives 69, 6 to 8 give 70, and 9, 10, 11 and 13 give 71. The value is set again
        // each step but read only when the message opens.
        m.message_or_slot = e == 5 ? 69 : e <= 8 ? 70 : 71;
        Start_choice_show_message(work);
      } else if (e <= 17) {
        Start_choice_show_if_unlocked(work);
      }
      // QUIRK: an entry of 18 or more does nothing and the page stays here.
      break;
    }
    default:
      break;
  }
  return 0;
}
PC_R4_FN(Start_step_choice_menu, PLACEHOLDER)

void Start_choice_show_message(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  if (m.sub_step == 0) {
    // The item is checked only on the first pass; later passes just wait for the window.
    if (!owned(key_item_flag(m.chosen))) return refuse(m);
    sound(130);
    menu_message(0, m.message_or_slot);
    m.sub_step = kActionWait;
    return;
  }
  action_wait(m);
}
PC_R4_FN(Start_choice_show_message, PLACEHOLDER)

void Start_choice_show_if_unlocked(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  if (m.sub_step == 0) {
    const u32 f = key_item_flag(m.chosen);
    // The entry has three consecutive flags and one is enough. Only when all three are clear is it
    // refused.
    if (!owned(f) && !owned(f + 1) && !owned(f + 2)) return refuse(m);
    sound(130);
    menu_message(0, 71);
    m.sub_step = kActionWait;
    return;
  }
  action_wait(m);
}
PC_R4_FN(Start_choice_show_if_unlocked, PLACEHOLDER)

namespace {

// The three settings the save keeps: entry 1 the byte +0x16A, entries 2 and 3
// bits of +0x16B, entry 4 the upgrade count +0x16C.
struct Setting {
  // Counted from the start of the player record.
  u32 offset;
  u8 bit;  // 0: the whole byte
  // Message numbers, picked by the state before the toggle: the question asks about the current
  // state and the confirmation reports leaving it.
  u8 question_off, question_on, confirm_off, confirm_on;
};
// Row 0 is an unused filler that lets the key item entry number serve as the index.
constexpr Setting kSettings[5] = {{},
                                  {0x16A, 1, 50, 51, 60, 61},
                                  {0x16B, 2, 56, 57, 62, 63},
                                  {0x16B, 1, 52, 53, 54, 55},
                                  {0x16C, 0, 72, 73, 74, 75}};

bool setting_on(const Setting& s) {
  const u8 v = player_byte(s.offset);
  return s.bit != 0 ? (v & s.bit) != 0 : v != 0;
}
// Toggles the setting and opens its confirmation.
void toggle(const Setting& s) {
  // Taken before the write, since the confirmation below depends on the old state.
  const bool was_on = setting_on(s);
  const Ps1Address at = kPlayerRecordAddr + s.offset;
  if (s.bit != 0) {
    // Only the setting's own bit flips, because two settings share byte 0x16B: a value of 3 with
    // bit 2 toggled becomes 1.
    ps1_w8(at, ps1_r8(at) ^ s.bit);
  } else if (was_on) {
    ps1_w8(at, 0);
  } else {
    u8 n = 0;
    // Switching on recounts the upgrades held, so two of the three flags give 2 and none leaves
    // the byte at 0.
    for (u32 f = 1338; f <= 1340; ++f) n = c_u8(n + (owned(f) ? 1 : 0));
    ps1_w8(at, n);
  }
  menu_message(0, was_on ? s.confirm_on : s.confirm_off);
}

}  // namespace

void Start_choice_toggle_setting(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  // Entries outside 1 to 4 fall back to row 1, so the index stays inside the table.
  const Setting& s = kSettings[m.chosen >= 1 && m.chosen <= 4 ? m.chosen : 1];
  switch (m.sub_step) {
    case 0:
      if (!owned(key_item_flag(m.chosen))) return refuse(m);
      menu_message(0, setting_on(s) ? s.question_on : s.question_off);
      m.sub_step = 1;
      break;
    case 1:
      if (!chosen()) break;
      // Answer 0 makes the change; every answer then ends in the common wait.
      if (answer() == 0) toggle(s);
      m.sub_step = kActionWait;
      break;
    default:
      action_wait(m);
      break;
  }
}
PC_R4_FN(Start_choice_toggle_setting, PLACEHOLDER)

void Start_choice_toggle_mode10(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  if (m.sub_step == 0) {
    if (!owned(key_item_flag(m.chosen))) return refuse(m);
    // Flips bit 2 of byte 0x16B without asking first, unlike Start_choice_toggle_setting.
    toggle(kSettings[2]);
    m.sub_step = kActionWait;
    return;
  }
  action_wait(m);
}
PC_R4_FN(Start_choice_toggle_mode10, PLACEHOLDER)

void Start_choice_refill_life(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  GameStateBlock& b = game_block();
  switch (m.sub_step) {
    case 0: {
      if (!owned(key_item_flag(m.chosen))) return refuse(m);
      // Full life is checked before the reserve, so a full player with an empty reserve gets
      // message 64 and not 65.
      if (player_life() == player_max_life()) {
        sound(130);
        menu_message(0, 64);
        m.sub_step = kActionWait;
      } else if (b.unk_7C == 0) {
        sound(130);
        menu_message(0, 65);
        m.sub_step = kActionWait;
      } else {
        menu_message(0, 66);
        m.sub_step = 1;
      }
      break;
    }
    case 1: {
      if (!chosen()) break;
      if (answer() == 0) {
        // One reserve unit fills 16 life, and a partly filled unit counts as missing. With life 37
        // and maximum 80, floor is 32 and need is (80 - 32) / 16 = 3.
        const i32 floor = player_life() & 0xF0, max = player_max_life();
        const i32 need = c_sra(c_sub(max, floor), 4);
        // In that example a reserve of 2 gives life 32 + 32 = 64 and empties the reserve; a
        // reserve of 5 gives 80 and leaves 2.
        if (b.unk_7C < need) {
          menu_message(0, 68);
          set_life(c_add(floor, 16 * b.unk_7C));
          b.unk_7C = 0;
        } else {
          menu_message(0, 67);
          set_life(max);
          b.unk_7C = c_u8(b.unk_7C - need);
        }
      }
      m.sub_step = kActionWait;
      break;
    }
    default:
      action_wait(m);
      break;
  }
}
PC_R4_FN(Start_choice_refill_life, PLACEHOLDER)

void Start_choice_open_support(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  GameStateBlock& b = game_block();
  switch (m.sub_step) {
    case 0:
      if (!owned(key_item_flag(m.chosen))) {
        sound(131);
        // Goes straight back to the list instead of through the waiting sub-step that refuse uses.
        to_step(m, 2);
        return;
      }
      sound(130);
      menu_message(0, 76);
      m.sub_step = 1;
      break;
    case 1: {
      // The search runs once the first message has closed; its result picks the second message.
      if (window_open(0)) break;
      const i32 r = Start_choice_find_support_destination(kGameStateBlockAddr);
      menu_message(0, r == 0 ? 77 : r == 1 ? 78 : 79);
      // Only result 0 has written a destination, so only that one goes on to the journey.
      m.sub_step = r == 0 ? 2 : kActionWait;
      break;
    }
    case 2:
      // The journey to the support screen.
      if (window_open(0)) break;
      // The choices are saved before the block is switched to the destination stage.
      Stage_idx_save_choices();
      b.stage = static_cast<i8>(b.parked_stage);
      b.area = b.parked_area;
      Fade_start_task(23);
      Sound_request_mix_fade(16);
      m.sub_step = 3;
      break;
    case 3:
      // The fade requested in the previous sub-step has to finish before the slots and voices are
      // stopped.
      Sound_wait_for_fade_and_key_off();
      Sound_stop_used_slots();
      Sound_key_off_voices_15_to_23();
      ps1_w32(kSoundStatusWord, ps1_r32(kSoundStatusWord) | kSoundStatusMusicChange);
      Music_request_area_sequence();
      // The stage step precedes the area step, which relies on the pack numbers it records. Both
      // wait for the disc inside, so the whole load happens within this one sub-step.
      Stage_main_step();
      Stage_enter_selected_area();
      b.state = kStateSupport;
      // The page returns 0 afterwards, so the addition in Start_menu_state leaves this 2
      // unchanged.
      b.sub_state = 2;
      break;
    default:
      action_wait(m);
      break;
  }
}
PC_R4_FN(Start_choice_open_support, PLACEHOLDER)

i32 Start_choice_find_support_destination(Ps1Address block) {
  GameStateBlock& b = ps1_rec<GameStateBlock>(block);
  // Returns 0 with the destination stored, 1 for a stage without one, and 2 when there is no
  // parked car, the stage's flag is clear or the area does not qualify.
  if (b.parked_car == 0) return 2;
  const i32 area = b.area;
  u32 flag = 0;
  bool area_ok = true;
  // The destination defaults to area 0 of the current stage; the cases below override what
  // differs.
  i32 stage = b.stage, dest_area = 0;
  switch (b.stage) {
    case 3:
    case 27:
      flag = 792;
      area_ok = area <= 2;
      // Stages 3 and 27 share one destination entry, and flag 85 decides which of the two is used.
      stage = owned(85) ? 27 : 3;
      dest_area = 1;
      break;
    case 5:
      flag = 793;
      break;
    case 6:
    case 15:
      flag = 794;
      stage = 6;
      break;
    case 8:
      flag = 795;
      area_ok = area <= 2 || area == 5;
      break;
    case 12:
      flag = 796;
      area_ok = area == 0;
      break;
    case 18:
      flag = 799;
      break;
    case 25:
      flag = 797;
      area_ok = area >= 2;
      dest_area = 3;
      break;
    default:
      return 1;
  }
  if (!owned(flag) || !area_ok) return 2;
  // Written only on success, so a failed search keeps the earlier destination.
  b.parked_stage = c_u8(stage);
  b.parked_area = c_u8(dest_area);
  return 0;
}
PC_R4_FN(Start_choice_find_support_destination, PLACEHOLDER)

// ---------------------------------------------------------------------------
// Bars of the parts and special weapon pages

namespace {

// Fill limits of the four part bars. The drawing code compares against the same values to place
// the markers at full bars.
constexpr u8 kBarCap[4] = {70, 70, 70, 40};

void add_part(StartMenuWork& m, i32 part, bool preview) {
  // Part numbers start at 1, so 0 is an empty slot and part 1 uses the first row.
  if (part <= 0) return;
  const Ps1Address row = kVarnockPartStats + 8 * static_cast<u32>(part - 1);
  for (u32 k = 0; k < 4; ++k) {
    u8& t = preview ? m.bars[k].preview_target : m.bars[k].target;
    // Each stat point is worth 10: a target of 50 and a stat of 3 make 80, which the cap brings
    // down to 70.
    const i32 v = t + 10 * ps1_load<i8>(row + k);
    t = c_u8(v > kBarCap[k] ? kBarCap[k] : v);
  }
}

// Goes from start to target in quarters. From 20 to 60, counts 3, 2 and 1 give 30, 40 and 50.
u8 blend(u8 start, u8 target, i32 n) { return c_u8(target - c_sra(n * (target - start), 2)); }

}  // namespace

void Start_varnock_bars_add_equipped(Ps1Address work, i32 part) { add_part(work_at(work), part, false); }
PC_R4_FN(Start_varnock_bars_add_equipped, PLACEHOLDER)

void Start_varnock_bars_add_preview(Ps1Address work, i32 part) { add_part(work_at(work), part, true); }
PC_R4_FN(Start_varnock_bars_add_preview, PLACEHOLDER)

void Start_varnock_bars_sum(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  // The adders accumulate into the targets, so both sets must start from zero.
  for (u32 k = 0; k < 4; ++k) m.bars[k].target = m.bars[k].preview_target = 0;
  // The third slot counts only once its flag is set; until then its byte is ignored.
  const u32 slots = owned(kFlagThirdPartSlot) ? 3 : 2;
  const u32 cursor = ps1_r32(kAnswerNoticeWord);
  const u32 under = ps1_r8(kListLineByte);
  // The second byte of the notice word is the part under the cursor in the list.
  const u8 candidate = c_u8(cursor >> 8);
  for (u32 i = 0; i < slots; ++i) {
    const u8 part = part_slot(i);
    Start_varnock_bars_add_equipped(work, part);
    // A slot that is not being edited adds its fitted part to the preview. The edited slot adds
    // the candidate, its own part when there is no candidate, or nothing when the cursor stands on
    // removal.
    if (window_open(0) || i != under) {
      Start_varnock_bars_add_preview(work, part);
    } else if (!(cursor & kCursorRemoves)) {
      Start_varnock_bars_add_preview(work, candidate != 0 ? candidate : part);
    }
  }
}
PC_R4_FN(Start_varnock_bars_sum, PLACEHOLDER)

void Start_varnock_bars_begin_blend(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  for (StartMenuBar& b : m.bars) {
    // Starting from what is on screen keeps the bars from jumping when the cursor moves again in
    // the middle of a blend.
    b.start = b.shown;
    b.preview_start = b.preview_shown;
  }
  m.blend_count = 3;
}
PC_R4_FN(Start_varnock_bars_begin_blend, PLACEHOLDER)

void Start_varnock_bars_blend(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  const i32 n = m.blend_count;
  for (StartMenuBar& b : m.bars) {
    // Without a running blend the bar takes its target at once.
    b.shown = n > 0 ? blend(b.start, b.target, n) : b.target;
    b.preview_shown = n > 0 ? blend(b.preview_start, b.preview_target, n) : b.preview_target;
  }
  // Lowered after the loop so that all the bars use the same count in one step.
  if (n > 0) m.blend_count = c_u8(n - 1);
}
PC_R4_FN(Start_varnock_bars_blend, PLACEHOLDER)

void Start_load_bar_targets(Ps1Address work, i32 slot) {
  StartMenuWork& m = work_at(work);
  for (u32 k = 0; k < 5; ++k) {
    StartMenuBar& b = m.bars[k];
    // A negative slot means no weapon: the five bars go to zero and lose their marks.
    if (slot < 0) {
      b.target = 0;
      b.not_applicable = 0;
      continue;
    }
    const u32 s = static_cast<u32>(slot);
    const u32 kind = ps1_r16(kWeaponKindBySlot + 2 * s);
    // QUIRK: a level above 3 reads into the next stat's bytes.
    const u8 level = ps1_r8(weapon_slot_addr(s) + k);
    // A kind takes 20 bytes, five stats of four levels. Kind 2, stat 3, level 1 is byte 40 + 12 +
    // 1 = 53.
    const u8 v = ps1_r8(kWeaponStatRows + 20 * kind + 4 * k + level);
    // 0xFF becomes a full bar of 88. Start_varnock_bar_draw shows the mark only at that width, so
    // the mark waits until the blend has arrived.
    b.target = v == 0xFF ? 88 : v;
    b.not_applicable = v == 0xFF ? 1 : 0;
  }
}
PC_R4_FN(Start_load_bar_targets, PLACEHOLDER)

void Start_bar_draw(i32 x, i32 y, i32 value, i32 preview) {
  const Ps1Address e2 = mp::buffer_entry(2);
  const i32 top = preview ? y + 2 : y, v0 = preview ? 0x98 : 0x90;
  // The extra 6 keeps a short body visible even at value 0.
  const i32 end = x + value + 6;
  // A one-texel column is stretched over the body, and the next quad adds the 4-pixel end piece.
  mp::link(e2, mp::textured_quad(x, top, end, top + 5, 0x60, v0, 0x61, v0 + 5, kBarClut, kBarTpage));
  mp::link(e2, mp::textured_quad(end, top, end + 4, top + 5, 0x6F, v0, 0x73, v0 + 5, kBarClut, kBarTpage));
}
PC_R4_FN(Start_bar_draw, PLACEHOLDER)

void Start_varnock_bar_draw(i32 x, i32 y, i32 value, i32 not_applicable) {
  const Ps1Address e2 = mp::buffer_entry(2);
  // No minimum width here: at value 0 the body is empty and only the end piece shows.
  const i32 end = x + value;
  // Linked first, so drawn over the bar.
  if (not_applicable && value == 88) mp::link(e2, mp::sprite(x + 24, y, 40, 8, 0x28, 0xF8, kMarkClut));
  mp::link(e2, mp::textured_quad(x, y, end, y + 8, 0x48, 0x90, 0x49, 0x98, kBarClut, kBarTpage));
  mp::link(e2, mp::textured_quad(end, y, end + 4, y + 8, 0x4C, 0x90, 0x50, 0x98, kBarClut, kBarTpage));
}
PC_R4_FN(Start_varnock_bar_draw, PLACEHOLDER)

void Start_varnock_bars_draw(Ps1Address work, i32 special_page) {
  const StartMenuWork& m = work_at(work);
  const Ps1Address e2 = mp::buffer_entry(2);
  if (!special_page) {
    // Entry 2 draws what was linked last first: the markers go over the bars.
    for (u32 k = 0; k < 4; ++k)
      if (m.bars[k].shown == kBarCap[k])
        mp::link(e2, mp::sprite(k == 3 ? 213 : 227, 40 + 10 * static_cast<i32>(k), 24, 6, 0x28, 0xF0, kMarkClut));
    for (u32 k = 0; k < 4; ++k) {
      const i32 y = 40 + 10 * static_cast<i32>(k);
      // Linked before the preview and so drawn over it. The preview lies two pixels lower and
      // keeps its bottom edge visible under the fitted bar.
      Start_bar_draw(203, y, m.bars[k].shown, 0);
      Start_bar_draw(203, y, m.bars[k].preview_shown, 1);
    }
  } else {
    for (u32 k = 0; k < 5; ++k)
      Start_varnock_bar_draw(164, 158 + 10 * static_cast<i32>(k), m.bars[k].shown, m.bars[k].not_applicable);
    // Zero stands for a weapon that is not shown, and also for slot 0; neither gets a charge
    // reading.
    if (m.message_or_slot != 0) Start_weapon_charge_draw(m.message_or_slot);
  }
  // The sprites read the bar texture page.
  mp::link(e2, mp::draw_mode(kBarTpage));
}
PC_R4_FN(Start_varnock_bars_draw, PLACEHOLDER)

namespace {

// Digits right-aligned: the last at x + 7 (count - 1). Flag 0x100 drops the
// leading zeros, 0x200 the units digit of a zero too.
Ps1Address digits(i32 x, i32 y, i32 value, i32 flags, bool strip) {
  const i32 count = flags & 0xFF;
  u32 v = static_cast<u32>(value);
  const Ps1Address e2 = mp::buffer_entry(2);
  for (i32 i = 0; i < count; ++i) {
    const u32 d = v % 10;
    // The lowest digit comes first, so v reaching zero marks the leading zeros. Value 42 with
    // flags 0x104 at x 100 draws 2 at 121 and 4 at 114, then skips two places.
    const bool draw = (i == 0 && !(flags & 0x200)) || !(flags & 0x100) || v != 0;
    const i32 at = x + 7 * (count - 1 - i);
    if (draw) {
      mp::link(e2, strip ? mp::sprite(at, y, 8, 8, static_cast<i32>(0x60 + 8 * d), 0xB0, kStripClut)
                         : mp::sprite(at, y, 6, 8, static_cast<i32>(8 * d), 0xC0, kMarkClut));
    }
    v /= 10;
  }
  // The address where the next primitive will go, after the digits just built.
  return scratch<u32>(kScratchPrimNext);
}

}  // namespace

Ps1Address Start_pair_digits_draw(i32 x, i32 y, i32 value, i32 flags) { return digits(x, y, value, flags, false); }
PC_R4_FN(Start_pair_digits_draw, PLACEHOLDER)

Ps1Address Start_strip_digits_draw(i32 x, i32 y, i32 value, i32 flags) { return digits(x, y, value, flags, true); }
PC_R4_FN(Start_strip_digits_draw, PLACEHOLDER)

void Start_weapon_charge_draw(i32 slot) {
  const i32 max = Weapon_get_slot_max_charge(kPlayerRecordAddr, slot);
  // Slots whose maximum is 0x7FFF or more show no charge numbers.
  if (max >= 0x7FFF) return;
  const Ps1Address e2 = mp::buffer_entry(2);
  const i32 energy = static_cast<i16>(ps1_r16(weapon_slot_addr(static_cast<u32>(slot)) + 6));
  // Four fixed digits with leading zeros; they end just left of the separator sprite at 209.
  Start_pair_digits_draw(180, 140, energy, 4);
  Start_pair_digits_draw(216, 140, max, 4);
  mp::link(e2, mp::sprite(209, 140, 6, 8, 0x40, 0xF0, kMarkClut));
  mp::link(e2, mp::draw_mode(kBarTpage));
}
PC_R4_FN(Start_weapon_charge_draw, PLACEHOLDER)

void Start_status_strip_draw() {
  const Ps1Address e2 = mp::buffer_entry(2);
  mp::Chain chain(e2);
  chain.add(mp::draw_mode(kStripTpage));
  const i32 life = player_life(), max = player_max_life();
  // One cell per started 16 life: a maximum of 80 gives last = 4, five cells.
  const i32 last = c_div(max - 1, 16);
  for (i32 i = 0; i <= last; ++i) {
    i32 u = 0x70;
    // For life 37, cells 0 and 1 are full, cell 2 starts at 32 and is partly filled, and cells
    // from 48 up are empty.
    if (16 * i >= life) {
      u = 0x80;
    } else if ((life & 15) != 0 && 16 * i >= life - 16) {
      u = 0x78;
    }
    chain.add(mp::sprite(49 + 5 * i, 36, 8, 8, u, 0xB8, kStripClut));
  }
  const GameStateBlock& b = game_block();
  u32 money = b.money;
  // Digits run from right to left and stop when nothing is left, so zero money draws no digit and
  // amounts over 999999 show their last six.
  for (i32 k = 0; k < 6 && money != 0; ++k) {
    chain.add(mp::sprite(199 - 7 * k, 36, 8, 8, static_cast<i32>(0x60 + 8 * (money % 10)), 0xB0, kStripClut));
    money /= 10;
  }
  // Play time counts 30 ticks a second. 225000 ticks are 125 minutes, shown as 02 and 05; the
  // hours wrap after 99.
  const u32 minutes_all = b.play_time / 1800;
  const u32 hours = minutes_all / 60, minutes = minutes_all % 60;
  const u32 digits4[4] = {hours / 10 % 10, hours % 10, minutes / 10, minutes % 10};
  const i32 xs[4] = {262, 269, 282, 289};
  for (u32 i = 0; i < 4; ++i) chain.add(mp::sprite(xs[i], 36, 8, 8, static_cast<i32>(0x60 + 8 * digits4[i]), 0xB0, kStripClut));
}
PC_R4_FN(Start_status_strip_draw, PLACEHOLDER)

// ---------------------------------------------------------------------------
// Screen 4: arm-weapon parts

i32 Start_varnock_screen_step(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  switch (m.step) {
    case 0:
      open_page(m, kMenuPackWeapons);
      break;
    case 1:
      if (!page_loaded()) break;
      menu_message(0, 29);
      Screen_fx_start(2, 0x20007);
      // Targets are summed before the blend, and the blend sets the widths that are drawn; the
      // browsing step keeps this order.
      Start_varnock_bars_sum(work);
      Start_varnock_bars_blend(work);
      Start_varnock_bars_draw(work, 0);
      m.step = 2;
      break;
    case 2: {
      // The page leaves only on answer 2 given while window 0 is still open.
      if (chosen() && answer() == 2 && window_open(0)) {
        // Windows are not stopped here; Start_open_menu_screen does that once the pack is in.
        Cd_enqueue_6(kMenuLeavePack);
        m.step = 3;
        break;
      }
      if (!window_open(0)) {
        const u32 c = ps1_r32(kAnswerNoticeWord);
        // Which bit reports a cursor move depends on whether it stands on removal. Restarting the
        // blend without a move would hold the count at 3, and the bars would only creep towards
        // their targets.
        if (c & ((c & kCursorRemoves) ? kCursorMoved1 : kCursorMoved2)) Start_varnock_bars_begin_blend(work);
      }
      Start_varnock_bars_sum(work);
      Start_varnock_bars_blend(work);
      Start_varnock_bars_draw(work, 0);
      // Comes after the drawing, so a page change still leaves this step's bars complete.
      Start_choice_cycle(work);
      break;
    }
    case 3:
      back_when_idle(m);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_FN(Start_varnock_screen_step, PLACEHOLDER)

// ---------------------------------------------------------------------------
// Screen 5: special weapons

namespace {

void draw_weapon_bars(Ps1Address work) {
  Start_varnock_bars_blend(work);
  Start_varnock_bars_draw(work, 1);
}

void toggle_special_weapon() {
  PlayerRecord& p = player();
  const u8 sel = p.weapon_selected;
  // The checks go from no weapon selected, to arming not positive, to already switched on; only
  // the last branch switches on.
  if (sel == 0) {
    menu_message(0, 97);
  } else if (p.arming <= 0) {
    menu_message(0, 96);
  } else if (p.arming_special != 0) {
    menu_message(0, 95);
    p.arming_special = 0;
    // Zero means no special weapon. Start_reset_player_if_changed later notices a difference from
    // the value saved when the menu opened.
    p.special_weapon = 0;
  } else {
    // Set before the message that follows it is opened.
    Moji_set_call_index(sel - 128);
    menu_message(0, 94);
    p.arming_special = 1;
    p.special_weapon = static_cast<i8>(sel);
  }
}

void browse_weapon(StartMenuWork& m, Ps1Address work) {
  const u8 line = ps1_r8(kListLineByte);
  m.chosen = line;
  const i32 slot = line == 0 ? 0 : line + 1;
  const bool shown = line <= 12 && owned(kFlagWeaponOwnedBase + static_cast<u32>(slot));
  if (shown) {
    Screen_fx_start(1, 0x20009 + line);
    // Effect 0 marks the weapon currently selected and has to be stopped on the other lines.
    if (slot == player().weapon_selected) {
      Screen_fx_start(0, 0x2001C);
    } else {
      Screen_fx_stop(0);
    }
    Start_load_bar_targets(work, slot);
    m.message_or_slot = c_u8(slot);
  } else {
    // Clears the slot so that the charge numbers of the last weapon are not drawn beside an empty
    // entry.
    m.message_or_slot = 0;
    Screen_fx_start(1, 0x20016);
    Screen_fx_stop(0);
    Start_load_bar_targets(work, -1);
  }
  // The targets are set on every pass, but the blend starts only when the cursor has moved, or it
  // would not finish.
  if (ps1_r32(kAnswerNoticeWord) & kCursorMoved1) Start_varnock_bars_begin_blend(work);
  if (chosen()) {
    if (line == 13) {
      sound(130);
      m.step = 5;
    } else if (shown) {
      sound(130);
      menu_message(0, 228 + line);
      m.step = 4;
    } else {
      sound(131);
    }
  } else if (pressed() & kCancel) {
    sound(131);
    m.step = 5;
  } else {
    Start_choice_cycle(work);
  }
}

}  // namespace

// Step 2 takes the top choice: 0 browses in step 3, 1 toggles the weapon, 2 leaves through step 6.
// Steps 4 and 5 wait for window 0 and return to browsing and to step 1.
i32 Start_down_menu_step(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  switch (m.step) {
    case 0:
      open_page(m, kMenuPackWeapons);
      m.message_or_slot = 0;
      break;
    case 1:
      if (!page_loaded()) break;
      menu_message(0, player().special_weapon != 0 ? 92 : 93);
      // Step 1 also runs after a toggle or after browsing. If the list window is still open then,
      // it and its effects are not started a second time.
      if (!window_open(1)) {
        menu_message(1, 47);
        Screen_fx_start(1, 0x20009);
        Screen_fx_start(2, 0x20017);
        Screen_fx_start(3, 0x20008);
        if (player().weapon_selected == 0) Screen_fx_start(0, 0x2001C);
        Start_load_bar_targets(work, 0);
      }
      draw_weapon_bars(work);
      m.step = 2;
      break;
    case 2:
      if (chosen()) {
        const u32 a = answer();
        if (a == 1) {
          toggle_special_weapon();
          // Passing through step 1 again opens the top text anew, so it matches the changed
          // special weapon.
          m.step = 5;
        } else if (a == 2) {
          sound(131);
          leave_page();
          m.step = 6;
        } else if (a == 0) {
          sound(130);
          m.step = 3;
        }
      } else {
        Start_choice_cycle(work);
      }
      draw_weapon_bars(work);
      break;
    case 3:
      browse_weapon(m, work);
      draw_weapon_bars(work);
      break;
    case 4:
    case 5:
      // After a weapon description the list continues; otherwise the top choice is opened again.
      if (!window_open(0)) m.step = m.step == 4 ? 3 : 1;
      break;
    case 6:
      back_when_idle(m);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_FN(Start_down_menu_step, PLACEHOLDER)

// ---------------------------------------------------------------------------
// Screens 6 to 8

i32 Start_pad_layout_step(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  switch (m.step) {
    case 0:
      open_page(m, kMenuPackItems);
      break;
    case 1:
      if (!page_loaded()) break;
      table_text(0, kCardMessageTableAddr, 39);
      m.step = 2;
      break;
    case 2: {
      const bool start = (pressed() & kStart) != 0;
      if (chosen() || start) {
        // Leaving with the button plays its sound here; a choice made in the text gets none from
        // this routine.
        if (!chosen()) sound(131);
        Moji_work_stop_all();
        // The button masks are reloaded on every way out through here, so the layout held in
        // unk_54 applies from then on.
        Actor_pad_masks_load(kPlayerRecordAddr, game_block().unk_54);
        Cd_enqueue_6(kMenuLeavePack);
        m.step = 3;
      } else {
        Start_choice_cycle(work);
      }
      break;
    }
    case 3:
      back_when_idle(m);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_FN(Start_pad_layout_step, PLACEHOLDER)

i32 Start_confirm_return_to_title(Ps1Address work) {
  StartMenuWork& m = work_at(work);
  Start_status_strip_draw();
  switch (m.step) {
    case 0:
      table_text(0, kTitleTextsTable, 26);
      m.step = 1;
      break;
    case 1:
      if (!chosen()) break;
      // Both questions must be answered with 0; any other answer reopens the main list.
      if (answer() != 0) {
        to_screen(m, kStartScreenOpen);
      } else {
        table_text(0, kTitleTextsTable, 29);
        m.step = 2;
      }
      break;
    case 2:
      if (!chosen()) break;
      if (answer() != 0) {
        to_screen(m, kStartScreenOpen);
        break;
      }
      Moji_work_stop_all();
      Player_clear_request();
      Screen_fx_clear_slots();
      Card_clear_screen_work();
      Sound_key_off_voices_15_to_23();
      Sound_stop_used_slots();
      Cd_enqueue_2(0, 1, 0);
      Sce_flag_clear(510);
      // The title state is stored before the thread is reopened on Title_run_task, so the task can
      // find it when it starts.
      ps1_w32(kTitleWorkAddr, kTitleStateReturn);
      Thread_request_reopen(Title_run_task);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_FN_NAMED(Start_confirm_return_to_title, "Start_confirm_return_to_title.1", PLACEHOLDER)

i32 Start_reset_player_if_changed(Ps1Address work) {
  const StartMenuWork& m = work_at(work);
  // Compares against the copies taken when the menu opened, so a part removed and put back in its
  // slot counts as unchanged.
  const bool parts = m.saved_parts != ps1_r16(kPlayerRecordAddr + kPlayerPartsOffset) || m.saved_part3 != part_slot(2);
  const bool special = m.saved_special != player().special_weapon;
  if (parts || special) {
    Actor_action_flags_reset(kPlayerRecordAddr);
    Actor_action_set_flag0(kPlayerRecordAddr);
    // Needed only for a changed special weapon; new parts alone leave this call out.
    if (special) func_8002EE90(8, kHoldFree);
  }
  ps1_w8(kPlayerRecordAddr + kPlayerBlinkOffset, 0);
  // Returned through Start_step_menu_screen, this 1 moves Start_menu_state on to closing.
  return 1;
}
PC_R4_FN(Start_reset_player_if_changed, PLACEHOLDER)

// ---------------------------------------------------------------------------
// Screen-effect routines of the pages

namespace {

constexpr u32 kPlaceholderTexture = 0x3C484080;

u32 flags_set(u32 n) {
  u32 f = 0;
  // Gives 0 to 3 for three consecutive flags, used below both as a presence test and to pick a
  // picture.
  for (u32 i = 0; i < 3; ++i) f += owned(n + i) ? 1 : 0;
  return f;
}

}  // namespace

// Draws 16-byte rows as sprites on a grid six cells wide. The flag and kind of a row decide
// whether it shows and which texture it takes.
void Fx_grid_draw(Ps1Address slot) {
  const ScreenFxSlot& s = ps1_rec<ScreenFxSlot>(slot);
  const GameStateBlock& b = game_block();
  mp::Chain chain(mp::buffer_entry(s.caller_byte));
  chain.add(mp::draw_mode(kBarTpage));
  for (Ps1Address e = s.word;; e += 16) {
    const u16 code = ps1_r16(e);
    const u32 flag = ps1_r16(e + 2);
    // The low byte is the grid cell and the high byte the kind.
    const u32 cell = code & 0xFF, kind = code >> 8;
    // Cell 8 is column 2 of row 1: x = 88 + 34 and y = 40 + 60, plus the row's own signed offsets.
    const i32 x = static_cast<i32>(cell % 6) * 44 + static_cast<i16>(ps1_r16(e + 4)) + 34;
    const i32 y = static_cast<i32>(cell / 6) * 40 + static_cast<i16>(ps1_r16(e + 6)) + 60;
    const u32 word = ps1_r32(e + 8), size = ps1_r32(e + 12);
    const bool set = owned(flag);
    const u32 f = flags_set(flag);
    bool drawn = false;
    u32 texture = word;
    switch (kind) {
      case 0:
        drawn = true;
        // An item not held still fills its cell, with the placeholder picture.
        texture = set ? word : kPlaceholderTexture;
        break;
      case 13:
        drawn = set;
        break;
      case 1:
        drawn = true;
        texture = f == 0 ? kPlaceholderTexture : word;
        break;
      case 2:
        drawn = f >= 1;
        break;
      case 3:
        drawn = f >= 1;
        // Moves 8 texels right per further flag. With no flag f - 1 would wrap, which does no harm
        // because the sprite is not drawn.
        texture = word + 8 * (f - 1);
        break;
      case 4:
        drawn = true;
        // Same idea with pictures 32 texels wide, but the placeholder takes over when no flag is
        // set.
        texture = f == 0 ? kPlaceholderTexture : word + 32 * (f - 1);
        break;
      case 5:
      case 7: {
        const u32 value = kind == 5 ? b.unk_7C : b.unk_7D;
        // The tens digit appears only from 10 up; kinds 6 and 8 draw the units even for zero. A
        // value of 37 takes 3 here and 7 there.
        drawn = set && value >= 10;
        texture = word + 8 * (value / 10);
        break;
      }
      case 6:
      case 8: {
        const u32 value = kind == 6 ? b.unk_7C : b.unk_7D;
        drawn = set;
        texture = word + 8 * (value % 10);
        break;
      }
      case 9:
        // Kinds 9 to 12 show marks for the settings that Start_choice_toggle_setting changes, so a
        // toggle is visible on the next draw.
        drawn = set && player_byte(0x16A) != 0;
        break;
      case 10:
        drawn = set && (player_byte(0x16B) & 2) != 0;
        break;
      case 11:
        drawn = set && (player_byte(0x16B) & 1) != 0;
        break;
      case 12:
        drawn = set && player_byte(0x16C) != 0;
        break;
      default:
        break;
    }
    if (drawn) chain.add(mp::sprite(x, y, texture, size));
    // The top bit in the following row's first halfword ends the list, so the first row is handled
    // without a test and a terminator must follow the last.
    if (ps1_r16(e + 16) & 0x8000) break;
  }
}
PC_R4_FN(Fx_grid_draw, PLACEHOLDER)

void Fx_strip_draw(Ps1Address slot) {
  const ScreenFxSlot& s = ps1_rec<ScreenFxSlot>(slot);
  const GameStateBlock& b = game_block();
  mp::Chain chain(mp::buffer_entry(s.caller_byte));
  // The texture page comes from the slot's parameter, where Fx_grid_draw uses a fixed one.
  chain.add(mp::draw_mode(s.parameter));
  for (Ps1Address e = s.word;; e += 16) {
    const u32 kind = ps1_r16(e) >> 8 & 0xFF;
    const u32 pos = ps1_r32(e + 4);
    u32 texture = ps1_r32(e + 8), size = ps1_r32(e + 12);
    bool drawn = true;
    // Kind 1 is on for 16 frames and off for 16. Kind 2 changes every 15 ticks of play time, so it
    // blinks only while that clock runs.
    if (kind == 1) drawn = (frame_counter() & 0x10) == 0;
    if (kind == 2) drawn = (b.play_time / 15) % 2 == 0;
    if (kind == 3 && player_max_life() > 80) {
      // Each further 16 life above 80 adds one 5-pixel cell: a maximum of 96 gives 5 and 112 gives
      // 10.
      const i32 w = c_sra(player_max_life() - 65, 4) * 5;
      // The left texture edge moves back by as much as the width grows, so the right edge still
      // shows the same texels.
      texture = (texture & ~0xFFu) | c_u8(static_cast<i32>(texture & 0xFF) - w);
      size = (size & 0xFFFF0000u) | c_u16(static_cast<i32>(size & 0xFFFF) + w);
    }
    if (drawn) {
      const Ps1Address p = mp::sprite(0, 0, texture, size);
      // The row already stores its position packed in one word, so it replaces the zero position
      // the sprite was built with.
      prim_words(p)[2] = pos;
      chain.add(p);
    }
    // A negative first halfword in the next row is the same end mark that Fx_grid_draw tests.
    if (static_cast<i16>(ps1_r16(e + 16)) < 0) break;
  }
}
PC_R4_FN(Fx_strip_draw, PLACEHOLDER)
