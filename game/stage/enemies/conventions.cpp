/*
 * Supplies frame and state routines that overlays link directly, plus the lookup of a kind's
 * parameter row. The runners pick a routine from the caller's table by a byte of the record, then
 * do the shared pose, animation or shadow work. The small wrappers return 0, except the health bar
 * lock, whose result tells whether it locked.
 */
#include "game/stage/enemies/conventions.h"

#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stage/framework/framework.h"

// Follows two pointers, then steps 16 bytes per row: kind 5, row 1 reads the word at table + 20
// and adds 16.
Ps1Address kind_param_row(Ps1Address class_table_word, u32 kind, u32 row) {
  const Ps1Address table = ps1_r32(class_table_word);
  return ps1_r32(table + 4 * kind) + 16 * row;
}

namespace stg {
namespace {

bool drawn(Ps1Address record) { return ps1_rec<ObjectHeader>(record).flags & 2; }

}  // namespace

i32 Stg_actor_slot_run(Ps1Address record, const Table& t) {
  save_previous_pose(record);
  call(t, ps1_r8(record + kRecSubtype), record, "actor subtype table");
  if (drawn(record)) func_8002C8CC(record, 12, 512, 0);
  return 0;
}

i32 Stg_actor_run_step_and_animate(Ps1Address record, const Table& t) {
  call(t, ps1_r8(record + kRecState), record, "actor state table");
  // A nonzero byte 0x0D skips this step here, but selects the unpacked pose in
  // Stg_actor_phase_update.
  if (ps1_r8(record + 0x0D) == 0) {
    func_80030150(record + 0x1C, record + 0x14);
    func_80032488(record);
  }
  return 0;
}

i32 Stg_actor_run_state_queue_shadow(Ps1Address record, const Table& t) {
  call(t, ps1_r8(record + kRecMode), record, "actor mode table");
  if (drawn(record)) func_8002C8CC(record, 60, 512, 0);
  return 0;
}

i32 Stg_actor_phase_update(Ps1Address record, const Table& t) {
  call(t, ps1_r8(record + kRecState), record, "actor state table");
  // Saved after the state routine, whereas Stg_actor_slot_run saves before its call.
  save_previous_pose(record);
  if (ps1_r8(record + 0x0D) == 0) {
    func_80032488(record);
  } else {
    Actor_anim_unpack_pose(record);
    Actor_pose_build_yaw(record);
  }
  return 0;
}

i32 Stg_take_top_classE0_slot_and_free(Ps1Address record) {
  for (i32 slot = 31; slot >= 0; --slot) {
    const Ps1Address prop = Pool_take_classE0_object_at(slot);
    if (prop == 0) continue;
    auto& h = ps1_rec<ObjectHeader>(prop);
    h.flags = 1;
    h.kind = 0;
    break;
  }
  // Runs even when the scan found no occupied slot.
  func_800319F4(record);
  return 0;
}

i32 Stg_actor_release(Ps1Address record) {
  func_80031824(record);
  return 0;
}

i32 Stg_actor_move_forward_fast(Ps1Address record) {
  func_8002FEA4(record, 256, 0, 0);
  return 0;
}

i32 Stg_health_bar_lock_if_alive(Ps1Address) {
  if (ps1_load<i16>(kStageHealthBarValue) <= 0) return 0;
  ps1_store<i16>(kTriggerLockWord, -1);
  return 1;
}

}  // namespace stg
