// Card services and the save and load screen.
#include "game/core/card_screens.h"

#include <cstring>

#include "console/card/card.h"
#include "console/card/cardhost.h"
#include "console/kernel/kernel.h"
#include "game/actors/memwords.h"
#include "game/core/core.h"

namespace {

struct EventRow {
  u32 cls, spec;
};
constexpr EventRow kEventRows[kCardEventCount] = {
    {PC_CARD_CLASS_SW, PC_CARD_SPEC_IOE}, {PC_CARD_CLASS_SW, PC_CARD_SPEC_ERROR},
    {PC_CARD_CLASS_SW, PC_CARD_SPEC_TIMEOUT}, {PC_CARD_CLASS_SW, PC_CARD_SPEC_NEW},
    {PC_CARD_CLASS_HW, PC_CARD_SPEC_IOE}, {PC_CARD_CLASS_HW, PC_CARD_SPEC_ERROR},
    {PC_CARD_CLASS_HW, PC_CARD_SPEC_TIMEOUT}, {PC_CARD_CLASS_HW, PC_CARD_SPEC_NEW},
};

CardScreenWork& work() { return ps1_rec<CardScreenWork>(kCardScreenWorkAddr); }

u32 event(u32 i) { return ps1_r32(kCardEventsAddr + 4 * i); }
u32 channel(i32 port) { return static_cast<u32>(port) << 4; }
u32 blocks_for(i32 bytes) { return (static_cast<u32>(bytes) + kCardBlockBytes - 1) / kCardBlockBytes; }

// MENDED: the card library answers inside each call here, so a wait that
// finds no event would spin for ever with no time passing; after this many
// rounds it ends as a time-out (no card).
constexpr u32 kCardWaitRounds = 1000;
// MENDED: a card that keeps refusing the acknowledgement is an error, not a hang.
constexpr u32 kCardClearTries = 8;

i32 wait_events(u32 first, const i32 (&order)[4][2]) {
  for (u32 round = 0; round < kCardWaitRounds; ++round)
    for (const auto& o : order)
      if (TestEvent(event(first + static_cast<u32>(o[0])))) return o[1];
  return kCardSwTimeout;  // both orders give 1 for a time-out
}

Ps1Address table_text(Ps1Address table, u32 entry, const char* what) {
  const Ps1Address text = ps1_r32(table + 4 * entry);
  if (text == 0) game_table_null(what, table, entry);
  return text;
}

// The device prefix of the port followed by `name` (a console text), as a
// console text for the card library.
Ps1Address card_path(i32 port, Ps1Address name, const char* literal = nullptr) {
  if (port != 0 && port != 1) ps1_fatal("card: port %d is not 0 or 1", port);
  u32 n = 0;
  auto append = [&](u8 c) {
    if (n + 1 >= kCardPathBytes) ps1_fatal("card: the path of a card file runs past %u bytes", kCardPathBytes - 1);
    ps1_w8(kLocalCardPath + n++, c);
  };
  const Ps1Address prefix = table_text(kCardDevicePrefixesAddr, static_cast<u32>(port), "card device prefix table");
  for (Ps1Address a = prefix; ps1_r8(a) != 0; ++a) append(ps1_r8(a));
  if (literal) {
    for (const char* c = literal; *c; ++c) append(static_cast<u8>(*c));
  } else {
    if (name == 0) ps1_fatal("card: a card file without a name");
    for (Ps1Address a = name; ps1_r8(a) != 0; ++a) append(ps1_r8(a));
  }
  ps1_w8(kLocalCardPath + n, 0);
  return kLocalCardPath;
}

// --- the screen ---

bool saving() { return work().mode == kCardModeSaving; }
u8 chosen_port() { return ps1_r8(kCardChosenPort); }
u32 status() { return ps1_r32(kTextStatusWord); }
bool chosen() { return (status() & TextStatus::kChosen) != 0; }
bool answered() { return (status() & (TextStatus::kChosen | TextStatus::kCancelled)) != 0; }
bool acknowledged() { return (status() & TextStatus::kButtonWaitEnded) != 0; }
u32 answer() { return status() & TextStatus::kAnswer; }

Ps1Address message(u32 entry) { return table_text(kCardMessageTableAddr, entry, "card message table"); }
void show(i32 window, u32 entry) { func_8005382C(window, message(entry), kMessageBare); }
void heading() { show(0, saving() ? 9 : 30); }
void card_name() { show(1, 12 + chosen_port()); }

void set_page(u8 page) {
  CardScreenWork& w = work();
  w.page = page;
  w.step = 0;
  w.damaged_slot = 0;
}

// A notice in window 2 under the heading and the card name; acknowledged,
// back to the card choice.
void notice_page(u32 entry) {
  CardScreenWork& w = work();
  if (w.step == 0) {
    Moji_work_stop_all();
    heading();
    card_name();
    show(2, entry);
    w.step = 1;
  } else if (acknowledged()) {
    set_page(kCardPageChoose);
  }
}

// True on the frame the countdown runs out.
bool counted_down() {
  CardScreenWork& w = work();
  w.countdown = c_sub(w.countdown, 1);
  return w.countdown <= 0;
}

// While a page waits for an answer: every 30 frames ask whether the card is
// still there; a time-out is a pulled card.
void presence_poll() {
  CardScreenWork& w = work();
  w.poll_timer = c_sub(w.poll_timer, 1);
  if (w.poll_timer > 0) return;
  w.poll_timer = 30;
  _card_info(channel(chosen_port()));
  if (Card_wait_sw_event() == kCardSwTimeout) set_page(kCardPageUnavailable);
}

Ps1Address file_name(u32 slot) { return table_text(kSaveFileNamesAddr, slot, "save file name table"); }
Ps1Address slot_buffer(u32 slot) { return kSaveSlotList + kSaveSlotBytes * slot; }
const SaveSlotLines& lines() { return ps1_rec<SaveSlotLines>(kSaveSlotLinesAddr); }

// MENDED: a card's stage byte indexes the place names and its time bytes go
// into a text as they are; a stage past the rows or a byte that the text
// engine reads as a command (0x84 and up) makes the save damaged instead.
bool card_text_ok(Ps1Address stage, Ps1Address time) {
  if (ps1_r8(stage) >= kPlaceNameRowCount) return false;
  for (u32 i = 0; i < kTimeTextBytes; ++i)
    if (ps1_r8(time + i) >= kFirstCommand) return false;
  return true;
}

// A line pair from a stage byte and 8 time bytes.
void fill_lines(u32 entry, u8 stage, Ps1Address time) {
  memory_copy_bytes(kPlaceNameRows + kPlaceNameBytes * stage, lines().place[entry], kPlaceNameBytes);
  memory_copy_bytes(time, lines().time[entry], kTimeTextBytes);
}

// The final check record of a sealed image ties every block's seed and
// check words together; the read-back must check intact and carry it.
constexpr Ps1Address kFinalCheckRecord = kSaveImageAddr + 0x1EF0;

bool written_image_intact(i32 card, Ps1Address name) {
  // MENDED: a write the card host could not put on disk is no save.
  if (pc_cardhost_is_dirty(static_cast<u32>(card))) return false;
  // MENDED: read the file back; anything that changed the image between the
  // seal and the write (or the card itself) shows here.
  if (Card_file_read(card, name, kSaveImageAddr, static_cast<i32>(kSaveImageBytes)) != kCardFileOk) return false;
  return Save_image_check() == kSaveIntact &&
         std::memcmp(ps1_to_host(kFinalCheckRecord), ps1_to_host(kKeptSealedCheck), 16) == 0;
}

}  // namespace

void Card_init() {
  PsyQ_EnterCriticalSection();
  for (u32 i = 0; i < kCardEventCount; ++i)
    ps1_w32(kCardEventsAddr + 4 * i, OpenEvent(kEventRows[i].cls, kEventRows[i].spec, PC_EVENT_MODE_READY, nullptr));
  for (u32 i = 0; i < kCardEventCount; ++i) EnableEvent(ps1_r32(kCardEventsAddr + 4 * i));
  PsyQ_ExitCriticalSection();
  InitCARD(1);
  StartCARD();
  _bu_init();
}
PC_R4_FN(Card_init, PLACEHOLDER)

void Card_clear_screen_work() {
  CardScreenWork& w = work();
  w.open = 0;
  w.mode = 0;
  w.page = 0;
  w.step = 0;
  w.damaged_slot = 0;
  Save_kept_clear();  // what the saves keep in console RAM goes with the screen
}
PC_R4_FN(Card_clear_screen_work, PLACEHOLDER)

i32 Card_wait_sw_event() {
  static constexpr i32 order[4][2] = {{0, kCardSwIoEnd}, {2, kCardSwTimeout}, {3, kCardSwNewCard}, {1, kCardSwError}};
  return wait_events(0, order);
}
PC_R4_FN(Card_wait_sw_event, PLACEHOLDER)

i32 Card_wait_hw_event() {
  static constexpr i32 order[4][2] = {{0, kCardHwIoEnd}, {2, kCardHwTimeout}, {1, kCardHwError}, {3, kCardHwNewCard}};
  return wait_events(4, order);
}
PC_R4_FN(Card_wait_hw_event, PLACEHOLDER)

void Card_flush_sw_events() {
  for (u32 i = 0; i < 4; ++i) TestEvent(event(i));
}
PC_R4_FN(Card_flush_sw_events, PLACEHOLDER)

void Card_flush_hw_events() {
  for (u32 i = 4; i < 8; ++i) TestEvent(event(i));
}
PC_R4_FN(Card_flush_hw_events, PLACEHOLDER)

i32 Card_ready_check(i32 port) {
  VSync(0);
  for (u32 tries = 0;; ++tries) {
    Card_flush_sw_events();
    _card_info(channel(port));
    const i32 r = Card_wait_sw_event();
    if (r == kCardSwError) return kCardError;
    if (r == kCardSwTimeout) return kCardNoCard;
    if (r == kCardSwIoEnd) break;
    Card_flush_hw_events();
    if (_card_clear(channel(port)) == 0) {
      if (tries + 1 >= kCardClearTries) return kCardError;
      continue;
    }
    if (Card_wait_hw_event() != kCardHwIoEnd) return kCardError;
    break;
  }
  Card_flush_sw_events();
  _card_load(channel(port));
  VSync(72);
  const i32 r = Card_wait_sw_event();
  if (r == kCardSwNewCard) return kCardUnformatted;
  return r == kCardSwIoEnd ? kCardReady : kCardError;
}
PC_R4_FN(Card_ready_check, PLACEHOLDER)

i32 Card_free_blocks(i32 port) {
  const Ps1Address pattern = card_path(port, 0, "*");
  if (firstfile(pattern, kLocalCardDirEntry) == 0) return static_cast<i32>(kCardUserBlocks);
  i32 bytes = static_cast<i32>(kCardUserBlocks * kCardBlockBytes);
  do {
    bytes = c_sub(bytes, static_cast<i32>(ps1_rec<CardDirEntry>(kLocalCardDirEntry).size));
  } while (nextfile(kLocalCardDirEntry) != 0);
  return c_div(bytes, static_cast<i32>(kCardBlockBytes));
}
PC_R4_FN(Card_free_blocks, PLACEHOLDER)

i32 Card_file_read(i32 port, Ps1Address name, Ps1Address buffer, i32 bytes) {
  const i32 check = Card_ready_check(port);
  if (check != kCardReady) return check;
  const i32 free_blocks = Card_free_blocks(port);
  const int h = psyq_open(card_path(port, name), 1);
  if (h < 0) return free_blocks < static_cast<i32>(blocks_for(bytes)) ? kCardFileNoSpace : kCardFileFailed;
  if (psyq_read(h, buffer, bytes) != bytes) {
    psyq_close(h);
    return kCardFileReadFailed;
  }
  psyq_close(h);
  return kCardFileOk;
}
PC_R4_FN(Card_file_read, PLACEHOLDER)

i32 Card_file_write(i32 port, Ps1Address name, Ps1Address buffer, i32 bytes) {
  const i32 check = Card_ready_check(port);
  if (check != kCardReady) return check;
  const i32 free_blocks = Card_free_blocks(port);
  const u32 blocks = blocks_for(bytes);
  int h = psyq_open(card_path(port, name), 2);
  if (h < 0) {
    h = psyq_open(card_path(port, name), blocks << 16 | PC_CARD_O_CREATE);
    if (h < 0) return free_blocks < static_cast<i32>(blocks) ? kCardFileNoSpace : kCardFileFailed;
    if (psyq_close(h) < 0) return kCardFileFailed;
    h = psyq_open(card_path(port, name), 2);
    if (h < 0) return kCardFileFailed;
  }
  if (psyq_write(h, buffer, bytes) != bytes) {
    psyq_close(h);
    return kCardFileFailed;
  }
  psyq_close(h);
  return kCardFileOk;
}
PC_R4_FN(Card_file_write, PLACEHOLDER)

i32 Card_format(i32 port) {
  if (Card_ready_check(port) == kCardNoCard) return -1;
  format(card_path(port, 0, ""));
  return Card_ready_check(port) == kCardNoCard ? -1 : 0;
}
PC_R4_FN(Card_format, PLACEHOLDER)

i32 Card_probe(i32 port) {
  _card_info(channel(port));
  switch (Card_wait_sw_event()) {
    case kCardSwIoEnd:
    case kCardSwNewCard:
      return 1;
    case kCardSwTimeout:
      return 0;
    default:
      return -1;
  }
}
PC_R4_FN(Card_probe, PLACEHOLDER)

i32 Card_probe_event(i32 port) {
  _card_info(channel(port));
  switch (Card_wait_sw_event()) {
    case kCardSwIoEnd:
      return 1;
    case kCardSwTimeout:
      return 0;
    case kCardSwNewCard:
      return 2;
    default:
      return -1;
  }
}
PC_R4_FN(Card_probe_event, PLACEHOLDER)

i32 Card_write_sector_zero(i32 port) {
  ps1_w8(kCardSectorBuffer, 0xFF);
  ps1_w8(kCardSectorBuffer + 1, 0xFF);
  Card_flush_hw_events();
  _new_card();
  _card_write(channel(port), 0, kCardSectorBuffer);
  return Card_wait_hw_event() == kCardHwIoEnd ? 1 : 0;
}
PC_R4_FN(Card_write_sector_zero, PLACEHOLDER)

i32 Card_screen_step(i32 save_request) {
  CardScreenWork& w = work();
  w.save_request = c_s16(save_request);
  w.pad_held = ps1_r16(kPad1HeldMask);
  w.pad_pressed = ps1_r16(kPad1PressedMask);
  return game_table_fn<i32()>(kCardModeTableAddr, w.mode, "card mode table")();
}
PC_R4_FN(Card_screen_step, PLACEHOLDER)

i32 Card_open_screen() {
  CardScreenWork& w = work();
  w.open = 1;
  w.mode = w.save_request != 0 ? kCardModeSaving : kCardModeLoading;
  set_page(kCardPageChoose);
  Save_slots_init();
  Card_choose_card();
  return 0;
}
PC_R4_FN(Card_open_screen, PLACEHOLDER)

i32 Card_step_save_screen() {
  game_table_fn<void()>(kCardPageTableAddr, work().page, "card page table")();
  return 0;
}
PC_R4_FN(Card_step_save_screen, PLACEHOLDER)

i32 Card_step_load_screen() {
  game_table_fn<void()>(kCardPageTableAddr, work().page, "card page table")();
  return 0;
}
PC_R4_FN(Card_step_load_screen, PLACEHOLDER)

i32 Card_close_screen() {
  CardScreenWork& w = work();
  w.open = 0;
  w.mode = w.page = w.step = w.damaged_slot = 0;
  return 1;
}
PC_R4_FN(Card_close_screen, PLACEHOLDER)

void Card_choose_card() {
  CardScreenWork& w = work();
  if (w.step == 0) {
    Moji_work_stop_all();
    show(0, saving() ? 9 : 30);
    show(1, saving() ? 10 : 31);
    show(2, saving() ? 11 : 32);
    w.step = 1;
    return;
  }
  if (!chosen()) return;
  const u32 a = answer();
  if (a <= 1) {
    ps1_w8(kCardChosenPort, c_u8(a));
    set_page(kCardPageSlots);
  } else if (a == 2) {
    w.mode = kCardModeFinished;
  }
}
PC_R4_FN(Card_choose_card, PLACEHOLDER)

void Card_load_slots() {
  CardScreenWork& w = work();
  switch (w.step) {
    case 0:
      Moji_work_stop_all();
      heading();
      card_name();
      show(2, 14);
      w.countdown = 15;
      Save_slots_init();
      w.step = 1;
      return;
    case 1: {
      if (!counted_down()) return;
      u32 missing = 0, no_space = 0;
      for (u32 i = 0; i < kSaveSlots; ++i) {
        const Ps1Address buf = slot_buffer(i);
        const i32 r = Card_file_read(chosen_port(), file_name(i), buf, static_cast<i32>(kSaveSlotBytes));
        if (r == kCardFileOk && card_text_ok(buf + kSlotStageOffset, buf + kSlotTimeOffset)) {
          fill_lines(i, ps1_r8(buf + kSlotStageOffset), buf + kSlotTimeOffset);
          ps1_w8(buf + kSlotStatusOffset, kSlotSaved);
        } else if (r == kCardNoCard) {
          set_page(kCardPageUnavailable);
          return;
        } else if (r == kCardFileNoSpace) {
          // MENDED: the no-space page only when none of the five has a file;
          // a full card that holds saves lists them so they can be overwritten.
          if (++no_space == kSaveSlots) {
            set_page(kCardPageNoSpace);
            return;
          }
          memory_copy_bytes(kEmptyFullLabel, lines().place[i], kPlaceNameBytes);
          memory_copy_bytes(kDefaultTimeText, buf + kSlotTimeOffset, kTimeTextBytes);
          memory_copy_bytes(kDefaultTimeText, lines().time[i], kTimeTextBytes);
          ps1_w8(buf + kSlotStatusOffset, kSlotEmptyCardFull);
          ps1_w8(buf + kSlotStageOffset, 0);
        } else if (r == kCardUnformatted) {
          set_page(kCardPageFormat);
          return;
        } else if (r == kCardFileFailed) {
          ps1_w8(buf + kSlotStatusOffset, kSlotEmpty);
          ++missing;
        } else {
          memory_copy_bytes(kDamagedLabel, lines().place[i], kPlaceNameBytes);
          memory_copy_bytes(kDefaultTimeText, lines().time[i], kTimeTextBytes);
          ps1_w8(buf + kSlotStatusOffset, kSlotDamaged);
          w.damaged_slot = 1;
        }
      }
      if (!saving() && missing == kSaveSlots)
        set_page(kCardPageNoSaves);
      else
        w.step = 2;
      return;
    }
    case 2:
      if (w.damaged_slot) {
        show(2, 28);
        w.step = 3;
      } else {
        set_page(kCardPageTransfer);
      }
      return;
    case 3:
      if (acknowledged()) set_page(kCardPageTransfer);
      return;
    default:
      return;
  }
}
PC_R4_FN(Card_load_slots, PLACEHOLDER)

void Card_show_unavailable_step() { notice_page(15); }
PC_R4_FN(Card_show_unavailable_step, PLACEHOLDER)

void Card_show_no_space_step() { notice_page(saving() ? 16 : 5); }
PC_R4_FN(Card_show_no_space_step, PLACEHOLDER)

void Card_show_no_saves_step() { notice_page(4); }
PC_R4_FN(Card_show_no_saves_step, PLACEHOLDER)

void Card_format_step() {
  CardScreenWork& w = work();
  switch (w.step) {
    case 0:
      Moji_work_stop_all();
      card_name();
      heading();
      show(2, saving() ? 18 : 37);
      w.step = saving() ? 1 : 5;  // a card is never formatted while loading
      w.poll_timer = 30;
      return;
    case 1:
      if (!chosen()) {
        presence_poll();
      } else if (answer() != 0) {
        set_page(kCardPageChoose);
      } else {
        show(2, 19);
        w.countdown = 15;
        w.step = 2;
      }
      return;
    case 2: {
      if (!counted_down()) return;
      if (Card_ready_check(chosen_port()) == kCardNoCard) {
        w.step = 3;
        return;
      }
      const int accepted = format(card_path(chosen_port(), 0, ""));
      // MENDED: only a card that checks ready afterwards is formatted; a
      // refused format or an error after it is a failure, not "formatted".
      w.step = accepted != 0 && Card_ready_check(chosen_port()) == kCardReady ? 4 : 3;
      return;
    }
    case 3:
      show(2, 21);
      w.step = 5;
      return;
    case 4:
      show(2, 20);
      w.step = 5;
      return;
    case 5:
      if (!acknowledged()) return;
      set_page(saving() ? kCardPageSlots : kCardPageChoose);
      return;
    default:
      return;
  }
}
PC_R4_FN(Card_format_step, PLACEHOLDER)

void Card_slot_save_load() {
  CardScreenWork& w = work();
  switch (w.step) {
    case 0:
      Moji_work_stop_all();
      heading();
      card_name();
      show(2, 22);
      w.poll_timer = 30;
      w.step = 1;
      return;
    case 1: {
      if (!answered()) {
        presence_poll();
        return;
      }
      const u32 a = answer();
      // MENDED: the answer's low byte picks one of five slots or 5 (back);
      // anything above would index past the slot list.
      if (a > kSaveSlots) return;
      ps1_w8(kChosenSlot, c_u8(a));
      if (a == kSaveSlots) {
        Sound_queue_command(131, 1, 0);
        set_page(kCardPageChoose);
        return;
      }
      const Ps1Address buf = slot_buffer(a);
      const u8 slot_status = ps1_r8(buf + kSlotStatusOffset);
      const bool accepted = saving() ? slot_status <= kSlotEmptyCardFull : slot_status == kSlotSaved;
      if (!accepted) {
        Sound_queue_command(131, 1, 0);
        return;
      }
      fill_lines(5, ps1_r8(buf + kSlotStageOffset), buf + kSlotTimeOffset);
      ps1_w8(lines().place[5] - 2, ps1_r8(kSlotDigitGlyphs + a));
      show(2, 23);
      show(3, saving() ? 24 : 33);
      w.step = 2;
      Sound_queue_command(130, 1, 0);
      return;
    }
    case 2:
      if (!chosen()) {
        presence_poll();
      } else if (answer() != 0) {
        set_page(kCardPageTransfer);
      } else {
        show(3, saving() ? 25 : 34);
        w.step = saving() ? 3 : 10;
        w.countdown = 15;
      }
      return;
    case 3: {
      // MENDED: the image shares RAM with the disc request ring: build, seal
      // and write it only while the disc queue is idle.
      if (!counted_down() || Cd_is_busy()) return;
      const u32 slot = ps1_r8(kChosenSlot);
      Save_image_build();
      Save_image_seal();
      std::memcpy(ps1_to_host(kKeptSealedCheck), ps1_to_host(kFinalCheckRecord), 16);
      const i32 r = Card_file_write(chosen_port(), file_name(slot), kSaveImageAddr, static_cast<i32>(kSaveImageBytes));
      if (r == kCardFileOk && written_image_intact(chosen_port(), file_name(slot))) {
        fill_lines(5, ps1_r8(kSaveImageAddr + kSlotStageOffset), kSaveImageAddr + kSlotTimeOffset);
        show(3, 26);
      } else if (r == kCardNoCard) {
        set_page(kCardPageUnavailable);
        return;
      } else if (r == kCardFileNoSpace) {
        set_page(kCardPageNoSpace);
        return;
      } else if (r == kCardUnformatted) {
        set_page(kCardPageFormat);
        return;
      } else {
        show(3, 27);
      }
      w.step = 4;
      return;
    }
    case 4:
      if (acknowledged()) set_page(kCardPageChoose);
      return;
    case 10: {
      // MENDED: as for the save, no disc read may land in the image while it is loaded.
      if (!counted_down() || Cd_is_busy()) return;
      const u32 slot = ps1_r8(kChosenSlot);
      const i32 r = Card_file_read(chosen_port(), file_name(slot), kSaveImageAddr, static_cast<i32>(kSaveImageBytes));
      if (r == kCardNoCard) {
        set_page(kCardPageUnavailable);
        return;
      }
      if (r == kCardUnformatted) {
        set_page(kCardPageFormat);
        return;
      }
      if (r == kCardFileOk && Save_image_check() == kSaveIntact && Save_image_fields_valid()) {
        Save_image_keep_loaded();
        show(3, 35);
        w.step = 11;
      } else {
        show(3, 36);
        w.step = 4;
      }
      return;
    }
    case 11:
      if (status() & TextStatus::kAnyOpen) {
        w.mode = kCardModeFinished;
        game_block().start_flags = c_u8(game_block().start_flags | kStartContinue);
      }
      return;
    default:
      return;
  }
}
PC_R4_FN(Card_slot_save_load, PLACEHOLDER)
