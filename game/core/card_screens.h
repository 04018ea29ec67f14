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

void Card_init();
void Card_clear_screen_work();
