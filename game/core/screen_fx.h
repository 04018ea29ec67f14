// Four screen-effect slots that text commands and menus start: each runs its
// routine once a frame from the frame loop, and an effect may freeze the
// world's records while it lasts.
#pragma once
#include "game/core/gamecode.h"

struct ScreenFxSlot {
  /* 0x00 */ u8 active;
  /* 0x01 */ u8 freeze;   // the effect froze the world when it started
  /* 0x02 */ u8 routine;  // index into the screen-effect routine table
  /* 0x03 */ u8 pad_03;
  /* 0x04 */ u8 parameter;
  /* 0x05 */ u8 caller_byte;  // bits 16-23 of the start argument
  /* 0x06 */ u8 pad_06[2];
  /* 0x08 */ u32 word;
};
QOR_AT(ScreenFxSlot, active, 0x00);
QOR_AT(ScreenFxSlot, freeze, 0x01);
QOR_AT(ScreenFxSlot, routine, 0x02);
QOR_AT(ScreenFxSlot, parameter, 0x04);
QOR_AT(ScreenFxSlot, caller_byte, 0x05);
QOR_AT(ScreenFxSlot, word, 0x08);
QOR_SIZE(ScreenFxSlot, 12);

// One entry of the effect table: the routine index and the parameter use their low bytes.
struct ScreenFxEntry {
  /* 0x00 */ u16 routine;
  /* 0x02 */ u16 parameter;
  /* 0x04 */ u32 word;
};
QOR_AT(ScreenFxEntry, routine, 0x00);
QOR_AT(ScreenFxEntry, parameter, 0x02);
QOR_AT(ScreenFxEntry, word, 0x04);
QOR_SIZE(ScreenFxEntry, 8);

inline constexpr Ps1Address kScreenFxSlotsAddr = 0x800C3528;  // the stage-change request follows
inline constexpr u32 kScreenFxSlots = 4;
inline constexpr Ps1Address kScreenFxRoutineTable = 0x8008DD64;  // called with the slot
inline constexpr Ps1Address kScreenFxTable = 0x8008ECDC;         // ScreenFxEntry by effect

inline Ps1Address screen_fx_slot_addr(u32 n) { return kScreenFxSlotsAddr + sizeof(ScreenFxSlot) * n; }

void Screen_fx_clear_slots();
void Screen_fx_start(i32 slot, i32 argument);
void Screen_fx_step();
void Screen_fx_stop(i32 n);
