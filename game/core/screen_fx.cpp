/*
 * Runs screen effects out of a few slots. A start copies the table entry into the slot, the frame
 * step calls the slot's routine with the slot's address while it is active, and a stop clears the
 * active byte. The freeze byte remembers whether the start made a hold call, so that the stop can
 * make its counterpart.
 */
#include "game/core/screen_fx.h"

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

using FxRoutine = void(Ps1Address);

// MENDED: the slot number came unchecked from a text command; slot 4 and up
// wrote the stage-change request and the records after it.
ScreenFxSlot& slot_checked(const char* who, i32 n) {
  if (n < 0 || n >= static_cast<i32>(kScreenFxSlots))
    ps1_fatal("%s: screen-effect slot %d is not one of the %u slots", who, n, kScreenFxSlots);
  return ps1_rec<ScreenFxSlot>(screen_fx_slot_addr(static_cast<u32>(n)));
}

}  // namespace

void Screen_fx_clear_slots() {
  for (u32 i = 0; i < kScreenFxSlots; ++i) ps1_rec<ScreenFxSlot>(screen_fx_slot_addr(i)) = {};
}
PC_R4_FN(Screen_fx_clear_slots, PLACEHOLDER)

void Screen_fx_start(i32 slot, i32 argument) {
  ScreenFxSlot& s = slot_checked("Screen_fx_start", slot);
  // An argument of 0x00050012 picks entry 0x12, hands over caller byte 5 and freezes; 0x80050012
  // does the same without the freeze, as the sign bit decides.
  const ScreenFxEntry& e = ps1_rec<ScreenFxEntry>(kScreenFxTable + sizeof(ScreenFxEntry) * (argument & 0xFF));
  s.active = 1;
  s.caller_byte = c_u8(argument >> 16);
  s.routine = c_u8(e.routine);
  s.parameter = c_u8(e.parameter);
  s.word = e.word;
  if (argument >= 0) {
    s.freeze = 1;
    func_8002EE90(0x3FF, kHoldToggleStep);
  } else {
    s.freeze = 0;
  }
}
PC_R4_FN(Screen_fx_start, PLACEHOLDER)

void Screen_fx_step() {
  if (ps1_r32(kPauseWord) != 0) return;
  for (u32 i = 0; i < kScreenFxSlots; ++i) {
    const Ps1Address at = screen_fx_slot_addr(i);
    const ScreenFxSlot& s = ps1_rec<ScreenFxSlot>(at);
    if (s.active) game_table_fn<FxRoutine>(kScreenFxRoutineTable, s.routine, "screen-effect routine table")(at);
  }
}
PC_R4_FN(Screen_fx_step, PLACEHOLDER)

void Screen_fx_stop(i32 n) {
  // A negative number stops all slots and makes the hold call whether or not one of them froze.
  if (n < 0) {
    func_8002EE90(0x3FF, kHoldSetStep);
    Screen_fx_clear_slots();
    return;
  }
  ScreenFxSlot& s = slot_checked("Screen_fx_stop", n);
  s.active = 0;
  if (s.freeze) func_8002EE90(0x3FF, kHoldSetStep);
}
PC_R4_FN(Screen_fx_stop, PLACEHOLDER)
