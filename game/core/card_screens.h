// The memory-card layer: card services over the card library (each blocks in
// the calling task until the library signals one of its events) and the save
// and load screen, a mode/page/step machine run one step per frame.
#pragma once
#include "game/core/gamecode.h"

// Eight event handles: software I/O end, error, timeout, new card, then the
// same four of the hardware class.
inline constexpr Ps1Address kCardEventsAddr = 0x80098708;
inline constexpr u32 kCardEventCount = 8;

struct CardScreenWork {
  /* 0x00 */ u16 open;
  /* 0x02 */ i16 save_request;
  /* 0x04 */ u8 mode;
  /* 0x05 */ u8 page;
  /* 0x06 */ u8 step;
  /* 0x07 */ u8 damaged_slot;
  /* 0x08 */ u16 pad_held;
  /* 0x0A */ u16 pad_pressed;
  /* 0x0C */ i32 countdown;
  /* 0x10 */ i32 poll_timer;
};
QOR_AT(CardScreenWork, open, 0x00);
QOR_AT(CardScreenWork, save_request, 0x02);
QOR_AT(CardScreenWork, mode, 0x04);
QOR_AT(CardScreenWork, page, 0x05);
QOR_AT(CardScreenWork, step, 0x06);
QOR_AT(CardScreenWork, damaged_slot, 0x07);
QOR_AT(CardScreenWork, pad_held, 0x08);
QOR_AT(CardScreenWork, pad_pressed, 0x0A);
QOR_AT(CardScreenWork, countdown, 0x0C);
QOR_AT(CardScreenWork, poll_timer, 0x10);
QOR_SIZE(CardScreenWork, 0x14);
inline constexpr Ps1Address kCardScreenWorkAddr = 0x80098910;

// Boot executable tables: CardModeTable (handlers by mode), CardPageTable
// (by page), CardDevicePrefixes (the text of each port's device, "bu00:" and
// "bu10:"), SaveFileNames (the file name of each slot).
inline constexpr Ps1Address kCardModeTableAddr = 0x8008FD10;       // 4 entries
inline constexpr Ps1Address kCardPageTableAddr = 0x8008FD20;       // 7 entries
inline constexpr Ps1Address kCardDevicePrefixesAddr = 0x8008FA5C;  // 2 text addresses
inline constexpr Ps1Address kSaveFileNamesAddr = 0x800980AC;       // 5 text addresses
inline constexpr Ps1Address kCardChosenPort = 0x80098A48;      // u8, 0 or 1

// What the card services hand the card library by address (see kGameLocalsAddr).
inline constexpr Ps1Address kLocalCardPath = kGameLocalsAddr + 0x100;  // 32 bytes
inline constexpr u32 kCardPathBytes = 32;
inline constexpr Ps1Address kLocalCardDirEntry = kGameLocalsAddr + 0x120;  // 40 bytes: CardDirEntry

inline constexpr Ps1Address kCardSectorBuffer = 0x8009AB30;  // 128 bytes
inline constexpr u32 kCardBlockBytes = 8192;
inline constexpr u32 kCardUserBlocks = 15;

enum CardMode : u8 { kCardModeClosed = 0, kCardModeSaving = 1, kCardModeLoading = 2, kCardModeFinished = 3 };
enum CardPage : u8 {
  kCardPageChoose = 0,
  kCardPageSlots = 1,
  kCardPageUnavailable = 2,
  kCardPageNoSpace = 3,
  kCardPageFormat = 4,
  kCardPageTransfer = 5,
  kCardPageNoSaves = 6,
};

// Card check codes and file results.
inline constexpr i32 kCardReady = 0, kCardNoCard = 1, kCardError = 3, kCardUnformatted = 4;
inline constexpr i32 kCardFileOk = 0, kCardFileNoSpace = 2, kCardFileReadFailed = 3, kCardFileFailed = -1;

// Wait results: the software and hardware orders differ.
inline constexpr i32 kCardSwIoEnd = 0, kCardSwTimeout = 1, kCardSwNewCard = 2, kCardSwError = 3;
inline constexpr i32 kCardHwIoEnd = 0, kCardHwTimeout = 1, kCardHwError = 2, kCardHwNewCard = 3;

// Card services.
void Card_init();
i32 Card_wait_sw_event();
i32 Card_wait_hw_event();
void Card_flush_sw_events();
void Card_flush_hw_events();
i32 Card_ready_check(i32 port);
i32 Card_free_blocks(i32 port);
i32 Card_file_read(i32 port, Ps1Address name, Ps1Address buffer, i32 bytes);
i32 Card_file_write(i32 port, Ps1Address name, Ps1Address buffer, i32 bytes);
i32 Card_format(i32 port);
i32 Card_probe(i32 port);
i32 Card_probe_event(i32 port);
i32 Card_write_sector_zero(i32 port);

// The screen.
i32 Card_screen_step(i32 save_request);
void Card_clear_screen_work();
i32 Card_open_screen();
i32 Card_step_save_screen();
i32 Card_step_load_screen();
i32 Card_close_screen();
void Card_choose_card();
void Card_load_slots();
void Card_show_unavailable_step();
void Card_show_no_space_step();
void Card_format_step();
void Card_slot_save_load();
void Card_show_no_saves_step();
