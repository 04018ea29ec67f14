// The game's per-frame pad reader: held, newly pressed, released and
// double-tapped masks of a pad's record from its receive buffer.
#pragma once
#include "game/core/gamecode.h"

struct PadState {
  /* 0x00 */ u8 status;  // 0xFF: no pad
  /* 0x01 */ u8 type_byte;
  /* 0x02 */ u16 raw;  // the button mask, active low
  /* 0x04 */ u32 extra;
  /* 0x08 */ u8 pad_08[0x1C];
  /* 0x24 */ u8 type;    // type byte >> 4; 0xFF when no pad
  /* 0x25 */ u8 level;   // bit 0 current level, bit 1 last frame's
  /* 0x26 */ u16 held;
  /* 0x28 */ u16 last_held;
  /* 0x2A */ u16 pressed;
  /* 0x2C */ u16 released;
  /* 0x2E */ u16 double_tap;
  /* 0x30 */ u32 extra_copy;
  /* 0x34 */ u8 pad_34[2];
  /* 0x36 */ u8 toggle;
  /* 0x37 */ u8 pad_37;
  /* 0x38 */ u8 tap_state[6];
  /* 0x3E */ u8 pad_3E[2];
  /* 0x40 */ u8 tap_count[6];
  /* 0x46 */ u8 pad_46[2];
};
QOR_AT(PadState, status, 0x00);
QOR_AT(PadState, type_byte, 0x01);
QOR_AT(PadState, raw, 0x02);
QOR_AT(PadState, extra, 0x04);
QOR_AT(PadState, type, 0x24);
QOR_AT(PadState, level, 0x25);
QOR_AT(PadState, held, 0x26);
QOR_AT(PadState, last_held, 0x28);
QOR_AT(PadState, pressed, 0x2A);
QOR_AT(PadState, released, 0x2C);
QOR_AT(PadState, double_tap, 0x2E);
QOR_AT(PadState, extra_copy, 0x30);
QOR_AT(PadState, toggle, 0x36);
QOR_AT(PadState, tap_state, 0x38);
QOR_AT(PadState, tap_count, 0x40);
QOR_SIZE(PadState, 0x48);

inline constexpr Ps1Address kPadState1 = 0x800C0C00, kPadState2 = 0x800C0D68;

void Pad_update(Ps1Address state);
void Pad_double_tap_update(Ps1Address state);
void Pad_double_tap_button(Ps1Address state, u32 mask, u32 index);
