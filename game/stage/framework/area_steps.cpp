/*
 * Carries out the steps that area tables name, such as spawns, lock rows, a door and stage moves,
 * and records progress in story flags and AreaWork. A zero byte at AreaWork +4 means the area's
 * one-shot work is pending. Handlers that set flag 0x1FF let Stg_area_handler_run go on to the
 * sub-area's row in the same call. Values that differ between overlays come in as extra arguments.
 */
#include "game/stage/framework/area_steps.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"

namespace stg {
namespace {

bool one_shot_pending(Ps1Address area_work) { return ps1_r8(area_work + 4) == 0; }

}  // namespace

i32 Stg_flag_1FF_set(Ps1Address) {
  func_8001DA8C(kFlagAreaSetUp);
  return 0;
}

// With 0x238 set and 0x239 clear, this run sets 0x239 and makes the first spawn; phase_step waits
// for a later run. Flag 0x1FF is set on every path, even when nothing was due.
i32 Stg_flag_1FF_set_with_flag_238_spawn(Ps1Address area_work, const FlagPhase& f) {
  if (one_shot_pending(area_work) && Sce_flag_test(0x238)) {
    if (Sce_flag_test(0x239)) {
      f.phase_step(area_work);
    } else {
      func_8001DA8C(0x239);
      Scene_spawn_preserving_slot(f.first_spawn);
    }
  }
  func_8001DA8C(kFlagAreaSetUp);
  return 0;
}

i32 Stg_flag_1FF_set_with_flag_239_step(Ps1Address area_work, const FlagPhase& f) {
  if (one_shot_pending(area_work) && Sce_flag_test(0x239)) f.phase_step(area_work);
  func_8001DA8C(kFlagAreaSetUp);
  return 0;
}

i32 Stg_flag_1FF_set_with_flags_7E2_7E8(Ps1Address area_work) {
  if (one_shot_pending(area_work) && Sce_flag_test(0x235))
    for (u32 n : {0x7E2u, 0x7E3u, 0x7E4u, 0x7E8u}) func_8001DA8C(n);
  func_8001DA8C(kFlagAreaSetUp);
  return 0;
}

i32 Stg_area_step_mark_done(Ps1Address area_work) {
  if (one_shot_pending(area_work)) ps1_w8(area_work + 4, 0xFF);
  return 0;
}

i32 Stg_area_spawn_list_18_once(Ps1Address area_work, const SpawnLists& s) {
  if (!one_shot_pending(area_work)) return 0;
  s.spawn_list(0x18);
  ps1_w8(area_work + 4, 0xFF);
  return 0;
}

i32 Stg_area_spawn_list_20_once(Ps1Address area_work, const SpawnLists& s) {
  if (!one_shot_pending(area_work)) return 0;
  s.spawn_list(0x20);
  ps1_w8(area_work + 4, 0xFF);
  return 0;
}

i32 Stg_area_start_transition_0_on_flag_7B0(Ps1Address) {
  if (Sce_flag_test(0x7B0)) Scene_start_transition(0);
  return 0;
}

i32 Stg_clear_entry_word(Ps1Address) {
  clear_one_shot_word();
  return 0;
}

i32 Stg_entry_finish_tracking_and_flags(Ps1Address, Ps1Address lock_list) {
  apply_locks(lock_list, true);
  clear_one_shot_word();
  return 0;
}

i32 Stg_apply_scene_area_locks(Ps1Address, Ps1Address lock_list) {
  apply_locks(lock_list, false);
  clear_one_shot_word();
  return 0;
}

i32 Stg_advance_flags_23A_23B_by_timer_and_spawn(Ps1Address, const PhaseSpawns& p) {
  // Flag 0x23A is bit 0 of the phase and 0x23B bit 1. The phase is read before set_phase changes
  // them: in phase 1 with a counter of 21 the flags move to phase 2, but this call still spawns by
  // phase 1's count.
  const u32 phase = static_cast<u32>(Sce_flag_test(0x23A) + 2 * Sce_flag_test(0x23B));
  const i16 counter = ps1_load<i16>(kGameStageLoadCounter);
  auto set_phase = [](bool a, bool b) {
    a ? func_8001DA8C(0x23A) : Sce_flag_clear(0x23A);
    b ? func_8001DA8C(0x23B) : Sce_flag_clear(0x23B);
    ps1_store<i16>(kGameStageLoadCounter, 0);
  };
  if (phase == 0 && counter > 10)
    set_phase(true, false);
  else if (phase == 1 && counter > 20)
    set_phase(false, true);
  else if (phase == 2 && counter > 30)
    set_phase(true, true);
  const bool area8 = area() == 8;
  // The phase picks how many 20-byte records are spawned, not where the list starts. In phase 2,
  // area 8 reads count byte 6 and other areas byte 2.
  const u32 n = ps1_r8(p.counts + (area8 ? 4 : 0) + phase);
  const Ps1Address list = p.spawns + (area8 ? 200 : 40);
  for (u32 i = 0; i < n; ++i) Scene_spawn_preserving_slot(list + 20 * i);
  return 0;
}

i32 Stg_door_open_on_flag_7B1_at_tile(Ps1Address record) {
  if (!Sce_flag_test(0x7B1)) return 0;
  if (static_cast<u32>(Map_cell_tile(kPlayerRecordAddr + 0x14)) != ps1_r32(record + 0x44)) return 0;
  auto& h = ps1_rec<ObjectHeader>(record);
  h.mode = 2;
  h.sub_step = 16;
  func_8001DA8C(0x7B2);
  func_8001A050(261, record + 0x38);
  return 0;
}

// The request is one shared record, so the place, heading and fades are reset too; values from an
// earlier request would otherwise go along with this move.
void request_stage_move(u8 mode, u8 stage, u8 area) {
  auto& r = stage_change_request();
  r.mode = mode;
  r.target_stage = stage;
  r.target_area = area;
  r.x = r.y = r.z = 0;
  r.heading = 0;
  r.place_flag = 0;
  r.fade_in = r.fade_out = 0xFF;
}

i32 Stg_request_stage_7_entry(Ps1Address entry) {
  request_stage_move(0xFF, 7, c_u8(entry));
  return 0;
}

i32 Stg_bind_window_node_to_tile(Ps1Address, Ps1Address point) {
  Stage_idx_swap_node(Map_cell_tile(point), 0x80100000);
  return 0;
}

}  // namespace stg
