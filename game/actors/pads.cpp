/*
 * Turns the raw bytes of two pad records into held, edge and double-tap masks. A record with
 * status 0xFF has its live masks cleared; otherwise Pad_update_part_0 derives the masks first,
 * because the double-tap pass reads the new pressed mask. Edges compare with the held mask left by
 * the previous call.
 */
#include "game/actors/pads.h"

#include "game/actors/player_input.h"

#include <cstring>

namespace {

// up, down, left, right, L1, R1
constexpr u16 kTapButtons[6] = {0x0010, 0x0040, 0x0080, 0x0020, 0x0400, 0x0800};
constexpr u8 kTapIdle = 0, kTapFirst = 1, kTapReported = 2;
constexpr u8 kTapWindow = 6;

}  // namespace

void Pads_update() {
  Pad_update(kPadState1);
  Pad_update(kPadState2);
}
PC_R4_FN(Pads_update, PLACEHOLDER)

void Pad_update(Ps1Address state) {
  PadState& p = ps1_rec<PadState>(state);
  if (p.status != 0xFF) {
    Pad_update_part_0(state);
    return;
  }
  // Released and double-tapped keep their values.
  p.extra_copy = 0;
  p.type = 0xFF;
  p.level = 0;
  p.held = p.last_held = p.pressed = 0;
}
PC_R4_FN(Pad_update, PLACEHOLDER)

void Pad_update_part_0(Ps1Address state) {
  PadState& p = ps1_rec<PadState>(state);
  p.type = static_cast<u8>(p.type_byte >> 4);
  p.extra_copy = p.extra;
  const u16 raw = p.raw, old = p.held;
  // Active low: old 0x0010 with raw 0xFFBF gives held 0x0040, pressed 0x0040 and released 0x0010.
  p.held = static_cast<u16>(~raw);
  p.last_held = old;
  p.pressed = static_cast<u16>(p.held & ~old);
  p.released = static_cast<u16>(old & raw);
  Pad_double_tap_update(state);
  if ((p.level & 3) == 1) p.toggle = 1;
  if ((p.level & 3) == 2) p.toggle = 0;
  p.level = static_cast<u8>((p.level & ~2u) | (p.level & 1u) << 1);
}
PC_R4_FN_NAMED(Pad_update_part_0, "Pad_update.part.0", PLACEHOLDER)

void Pad_double_tap_update(Ps1Address state) {
  for (u32 i = 0; i < 6; ++i) Pad_double_tap_button(state, kTapButtons[i], i);
}
PC_R4_FN(Pad_double_tap_update, PLACEHOLDER)

void Pad_double_tap_button(Ps1Address state, u32 mask, u32 index) {
  PadState& p = ps1_rec<PadState>(state);
  u8& st = p.tap_state[index];
  u8& count = p.tap_count[index];
  if (!(p.double_tap & mask) && (p.pressed & mask)) {
    count = 0;
    if (st == kTapIdle) {
      st = kTapFirst;
    } else if (st == kTapFirst) {
      st = kTapReported;
      p.double_tap = static_cast<u16>(p.double_tap | mask);
    }
    return;
  }
  if (st == kTapIdle) return;
  if (st == kTapFirst) {
    // The old count is tested, so six calls without a new press pass and the seventh drops to
    // idle.
    const u8 was = count++;
    if (was < kTapWindow) return;
  }
  // A reported tap reaches this on the next call, so its double_tap bit lasts one call.
  st = kTapIdle;
  p.double_tap = static_cast<u16>(p.double_tap & ~mask);
}
PC_R4_FN(Pad_double_tap_button, PLACEHOLDER)
