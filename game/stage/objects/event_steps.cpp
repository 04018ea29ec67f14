/*
 * Runs an event object's mode routine each frame, then queues a test centred 80 units off its
 * position in y that reports into its hit word. The two tests below tell a mode routine whether an
 * actor faces the object and which event a selection starts.
 */
#include "game/stage/objects/event_steps.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/binding.h"

namespace stg {
namespace {
constexpr u32 kPos = 0x38;
i16 h(Ps1Address a) { return ps1_load<i16>(a); }
}  // namespace

i32 Stg_step_and_queue_near_entry(Ps1Address r, const EventSteps& k) {
  func_80051B68(r, 7, 0, 0);
  call({k.modes, 1}, ps1_r8(r + kRecMode), r, "event object mode table");
  ps1_store<i16>(kLocalEventCentre, h(r + kPos));
  ps1_store<i16>(kLocalEventCentre + 2, c_s16(c_sub(h(r + kPos + 2), 80)));
  ps1_store<i16>(kLocalEventCentre + 4, h(r + kPos + 4));
  func_800341BC(kLocalEventCentre, 100, 0, 0x8000, ps1_r8(r + 1), r + EventObject::kHitWord, 0x04000000, 0, 0x80);
  // Cleared after the mode routine has read it, so a hit is acted on in one frame only.
  ps1_w32(r + EventObject::kHitWord, 0);
  return 0;
}

i32 Stg_player_in_reach(Ps1Address r, Ps1Address actor) {
  // Subtype 3 gives 2048; the mask keeps only quarter turns.
  const i32 front = c_sub(c_mul(ps1_r8(r + kRecSubtype), 1024), 1024) & 0xC00;
  return Bearing_in_opposed_windows_svec(r + kPos, front, EventObject::kReachWindow, actor + 0x14,
                                         h(actor + 0x56), EventObject::kReachWindow);
}

i32 Stg_selected_react(Ps1Address r) {
  // Only a test: the selection is left standing for the state that acts on it.
  if (ps1_rec<PlayerRecord>(kPlayerRecordAddr).reach_target != r) return 0;
  // Bit 1 is tested first: bits 3 give state 0 and value 203, not 202.
  const u8 bits = ps1_r8(r + EventObject::kEventBits);
  u8 state = EventObject::kStateNone, value = EventObject::kValueNone;
  if (bits & 2) {
    state = EventObject::kStateBit1, value = EventObject::kValueBit1;
  } else if (bits & 1) {
    state = EventObject::kStateBit0, value = EventObject::kValueBit0;
  }
  ps1_w8(r + kRecState, state);
  ps1_w8(r + kRecSubStep, value);
  return 1;
}

}  // namespace stg
