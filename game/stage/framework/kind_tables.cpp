/*
 * Installs an overlay's six kind tables in the scratchpad and runs records through routine tables,
 * where a byte of the record picks the entry that stg::call resolves. Some dispatchers add work
 * after the routine, such as a shadow, a clip step or clearing a field. The zero-or-other-state
 * routines split on the step byte: one side is written here or passed in as step0, the other is
 * the binding's routine or the code here.
 */
#include "game/stage/framework/kind_tables.h"

#include <cstdio>
#include <cstring>

#include "game/actors/actors.h"
#include "game/stage/framework/framework.h"

namespace stg {

void call_miss(const Table& t, u32 index, u32 fn, const char* what) {
  if (fn == 0) game_table_null(what, t.table, index);
  // The table first, then the tables' own report with the nearest routines.
  std::fprintf(stderr, "pc_game: %s 0x%08X entry %u holds 0x%08X, no routine of the loaded tables\n", what, t.table,
               index, fn);
  pc_ps1_fn(fn);
  // stg::call uses its cell pointer right after call_miss, and that pointer is null here, so
  // control must not come back even if the lookup above returns.
  ps1_fatal("%s 0x%08X entry %u: 0x%08X", what, t.table, index, fn);
}

namespace {

void write_tables(const KindTables& k) {
  ps1_w32(kScratchKindTable20, k.class20);
  ps1_w32(kScratchKindTable40, k.class40);
  ps1_w32(kScratchKindTable60, k.class60);
  ps1_w32(kScratchKindTableEffects, k.effects);
  ps1_w32(kScratchKindTableC0, k.classC0);
  ps1_w32(kScratchKindTableE0, k.classE0);
}

// The frame update dispatchers: routine by one byte, shadow when drawn, and
// the clip held on the first frame (marker byte 0 becomes 1).
i32 frame_update(Ps1Address record, const Table& t, u32 index_byte, u32 marker_byte) {
  auto& h = ps1_rec<ObjectHeader>(record);
  // Has to come before the routine, which may move the record; afterwards the old pose would be
  // lost.
  save_previous_pose(record);
  call(t, ps1_r8(record + index_byte), record, "stage frame update table");
  if (h.flags & 2) func_8002C8CC(record, 48, 512, 0);
  // The marker is read after the routine has run, so a routine that sets it to 0 holds the clip
  // for this frame again, and one that raises it from 0 skips the hold.
  if (ps1_r8(record + marker_byte) == 0) {
    ps1_w8(record + marker_byte, 1);
    return 0;
  }
  func_80032488(record);
  return 0;
}

// State 1 step 0 in one halfword store, then clip `clip` from frame 0.
void restart_as_hit(Ps1Address record, bool clear_516) {
  if (clear_516) ps1_w16(record + 0x516, 0);
  func_800322A8(record, 15, 0);
  ps1_w16(record + 0x514, 60);
  // The word store also clears the halfword at +0x46, which the hop uses as its vertical speed.
  ps1_w32(record + 0x44, 512);
  ps1_w16(record + 0x4E, 0);
  ps1_w16(record + kRecState, 1);
}

}  // namespace

void save_previous_pose(Ps1Address record) {
  u8* p = static_cast<u8*>(ps1_to_host(record));
  // The first two copies move the 24 bytes from +0x14 to +0x2C. Source and target adjoin without
  // overlapping, as memcpy requires.
  std::memcpy(p + 0x2C, p + 0x14, 8);
  std::memcpy(p + 0x34, p + 0x1C, 16);
  std::memcpy(p + 0x5C, p + 0x54, 8);
}

void Stg_install_kind_handlers(const KindTables& k) { write_tables(k); }

void Stg_install_object_tables(const KindTables& k) {
  write_tables(k);
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).special_weapon = 0;
}

i32 Stg_dispatch_state(Ps1Address record, const Pick& p) {
  return call(p.t, ps1_r8(record + p.byte), record, "stage dispatch table");
}

i32 Stg_dispatch_and_queue_contact(Ps1Address record, const PickThen& p) {
  call(p.t, ps1_r8(record + kRecMode), record, "stage mode table");
  p.then(record);
  return 0;
}

i32 Stg_run_state_clear_f35C(Ps1Address record, const Table& t) {
  call(t, ps1_r8(record + kRecMode), record, "stage mode table");
  // Cleared after the call, so the mode routine still sees the bits set since the last run.
  ps1_w32(record + 0x35C, 0);
  return 0;
}

i32 Stg_run_state_clear_f48(Ps1Address record, const Table& t) {
  call(t, ps1_r8(record + kRecMode), record, "stage mode table");
  ps1_w32(record + 0x48, 0);
  return 0;
}

i32 Stg_kind_dispatch_frame_update(Ps1Address record, const Table& t) {
  return frame_update(record, t, kRecSubtype, kRecState);
}

i32 Stg_state_dispatch_frame_update(Ps1Address record, const Table& t) {
  return frame_update(record, t, kRecMode, kRecStep);
}

i32 Stg_set_mode_1(Ps1Address record) {
  ps1_rec<ObjectHeader>(record).mode = 1;
  return 0;
}

i32 Stg_advance_record_state(Ps1Address record) {
  auto& h = ps1_rec<ObjectHeader>(record);
  h.mode = c_u8(h.mode + 1);
  return 0;
}

i32 Stg_advance_from_state_0_clear_fAC(Ps1Address record) {
  auto& h = ps1_rec<ObjectHeader>(record);
  if (h.step != 0) return 0;
  h.step = 1;
  ps1_w8(record + 0xAC, 0);
  return 0;
}

i32 Stg_step_subtype_idle(Ps1Address) { return 0; }

i32 Stg_dispatch_zero_or_other_state_call(Ps1Address record, const StepZero& s) {
  return ps1_rec<ObjectHeader>(record).step == 0 ? s.step0(record) : s.other(record);
}

// The hop launch written out in place (the copies of stages 0x14 and 0x1A).
i32 Stg_dispatch_zero_or_other_state_hop_in_place(Ps1Address record, const StepZero& s) {
  auto& h = ps1_rec<ObjectHeader>(record);
  if (h.step != 0) return s.other(record);
  if (ps1_r8(record + 0x35C) & 1) {
    ps1_w16(record + 0x44, 0);
    ps1_w16(record + 0x48, 0);
  }
  // Zero at +0x74 means the launch is still due. The launch raises the step, so `other` takes over
  // on the next call; if +0x74 is already set, step 0 stays and the record keeps moving at its
  // stored speeds.
  if (ps1_r8(record + 0x74) == 0) {
    ps1_w16(record + 0x44, 64);
    ps1_store<i16>(record + 0x46, h.state == 6 ? -224 : -160);
    ps1_w16(record + 0x4E, 32);
    h.step = 1;
  }
  ps1_w8(record + 0x74, 1);
  func_8002FEA4(record, ps1_load<i16>(record + 0x44), ps1_load<i16>(record + 0x46), ps1_load<i16>(record + 0x48));
  // The move uses the speed before this addition: a launch at -160 moves by -160 and leaves -128.
  ps1_store<i16>(record + 0x46, c_s16(ps1_load<i16>(record + 0x46) + ps1_load<i16>(record + 0x4E)));
  return 0;
}

i32 Stg_dispatch_zero_or_other_state_rise(Ps1Address record, const StepZero& s) {
  auto& h = ps1_rec<ObjectHeader>(record);
  if (h.step != 0) return s.other(record);
  const i16 pitch = c_s16(ps1_load<i16>(record + 0x54) + 32);
  ps1_store<i16>(record + 0x54, pitch);
  // The test is for equality, so the pitch must reach 192 exactly in steps of 32; from 0 that
  // takes six calls.
  if (pitch == 192) h.step = 1;
  return 0;
}

i32 Stg_dispatch_zero_or_other_state_turn(Ps1Address record, const StepZero& s) {
  auto& h = ps1_rec<ObjectHeader>(record);
  if (h.step != 0) return s.other(record);
  const i32 turn = func_80031BEC(record + 0x14, kPlayerRecordAddr + 0x14, ps1_load<i16>(record + 0x56), 128);
  // The mask keeps the yaw within 0 to 0xFFF: 0xFF0 plus 0x20 gives 0x010. A turn of 0 ends the
  // step.
  if (turn != 0)
    ps1_store<i16>(record + 0x56, c_s16(c_add(ps1_load<i16>(record + 0x56), turn) & 0xFFF));
  else
    h.step = c_u8(h.step + 1);
  return 0;
}

i32 Stg_dispatch_zero_or_other_state_idle_until_hit(Ps1Address record, const StepZero& s) {
  // Here step0 is the binding's set-up and must raise the step for the code below to run; `other`
  // is not used. A nonzero byte at +0xA7 ends the idling and puts the step back to 0 along with
  // state 1.
  if (ps1_rec<ObjectHeader>(record).step == 0) return s.step0(record);
  if (ps1_r8(record + 0xA7) == 0)
    func_80032488(record);
  else
    restart_as_hit(record, true);
  return 0;
}

i32 Stg_dispatch_zero_or_other_state_charge(Ps1Address record, const StepZero& s) {
  if (ps1_rec<ObjectHeader>(record).step == 0) return s.step0(record);
  if (ps1_r8(record + 0xA7) == 0) {
    ps1_store<i16>(record + 0x56,
                   c_s16(c_add(ps1_load<i16>(record + 0x56), ps1_load<i16>(record + 0x51A)) & 0xFFF));
    func_80032488(record);
  } else {
    // Unlike the idle form, this leaves +0x516 as it was.
    restart_as_hit(record, false);
  }
  return 0;
}

// Stage 0x00's pose step: clip 23 from frame 0 and two joint-table entries.
i32 Stg_dispatch_zero_or_other_state_pose(Ps1Address record, const StepZero& s) {
  auto& h = ps1_rec<ObjectHeader>(record);
  if (h.step != 0) return s.other(record);
  ps1_w8(record + 0xAC, 23);
  func_800322A8(record, 23, 0);
  // Raised in the same call, so the clip is started once and `other` runs from the next call.
  h.step = c_u8(h.step + 1);
  ps1_w8(record + 0x108, 20);
  ps1_w8(record + 0x114, 21);
  return 0;
}

}  // namespace stg
