#include "game/stage/framework/area_entry.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"

namespace stg {

i32 area() { return c_s8(ps1_r8(kGameStageArea + 1)); }
i32 sub_area() { return c_s8(ps1_r8(kGameSubArea)); }
void set_weapons(i32 arming) { ps1_w8(kPlayerArmingByte, c_u8(arming)); }
void clear_one_shot_word() { ps1_w32(kAreaOneShotWord, 0); }
void place_kind17(i32 stage, i32 area) {
  ps1_w8(kGameKind17Stage, c_u8(stage));
  ps1_w8(kGameKind17Area, c_u8(area));
  ps1_w8(kGameKind17Extra, 0);
}

void apply_locks(Ps1Address lock_list, bool tracking) {
  if (tracking) Scene_clear_spawned_actor_tracking();
  Scene_apply_area_lock_rows(lock_list, c_add(lock_list, c_add(8, c_mul(8, sub_area()))));
}

namespace {

// Entry `area` of a per-area table: the area byte is taken as the stage data
// gives it (no bound), read through the RAM helpers.
u32 per_area(Ps1Address table, i32 a) { return ps1_r32(c_add(table, c_mul(4, a))); }

// The routine list of the current sub-area. MENDED: the sub-area byte is signed
// and the row table has room for 16 sub-areas; a value outside them would read
// the one-shot table or the data before the row table as a list pointer, so it
// stops in a fatal error naming the table instead.
Ps1Address sub_area_row(const AreaHandlers& h) {
  const i32 s = sub_area();
  if (s < 0 || s >= kAreaRowCount)
    ps1_fatal("area row handler table 0x%08X: sub-area %d is outside its %d rows", h.rows, s, kAreaRowCount);
  const u32 row = ps1_r32(h.rows + 4 * static_cast<u32>(s));
  if (row == 0) game_table_null("area row handler table", h.rows, static_cast<u32>(s));
  return row;
}

void run_row(const AreaHandlers& h) {
  call({sub_area_row(h), h.row_form}, static_cast<u32>(area()), kAreaWorkAddr, "area row handler list");
}

void run_one_shot(const AreaHandlers& h) {
  call({h.one_shot, h.one_shot_form}, static_cast<u32>(area()), kAreaWorkAddr, "area one-shot handler table");
}

}  // namespace

void Stg_entry_setup(const AreaSetup& s) {
  const i32 a = area();
  if (s.backgrounds) Backdrop_load_layers(per_area(s.backgrounds, a));
  const auto& row = ps1_rec<StageSubgridRow>(c_add(kStageSubgridTableAddr, c_mul(8, a)));
  ps1_w8(kScratchGridOriginX, row.x);
  ps1_w8(kScratchGridOriginZ, row.z);
  ps1_w8(kScratchGridEndX, c_u8(row.x + row.width));
  ps1_w8(kScratchGridEndZ, c_u8(row.z + row.depth));
  ps1_w16(kScratchGridWidth, row.width);
  ps1_w16(kScratchGridDepth, row.depth);
  ps1_w32(kScratchGridCells, row.table);
  ps1_w32(kScratchGridTiles, kStageTileArray);
  if (s.tail) s.tail();
  ps1_w32(kScratchExitTable, per_area(s.exits, a));
  func_8002EA50(per_area(s.spawns, a), c_s8(stage_change_request().place_flag));
  Scene_apply_environment(c_add(s.env_base, c_mul(8, static_cast<i32>(per_area(s.env_index, a)))),
                          c_add(s.env_records, c_mul(40, a)));
  Map_overlay_select_stage_row(s.automap ? per_area(s.automap, a) : 0);
  if (s.after) s.after();
}

void Stg_area_handler_run(const AreaHandlers& h) {
  if (!Sce_flag_test(kFlagAreaSetUp)) run_one_shot(h);
  if (Sce_flag_test(kFlagAreaSetUp)) run_row(h);
}

void Stg_area_row_handler_run(const AreaHandlers& h) { run_row(h); }

void Stg_run_area_scene_handler(const AreaHandlers& h) {
  if (!Sce_flag_test(kFlagAreaSetUp)) {
    if (sub_area() == 11)
      func_8001DA8C(kFlagAreaSetUp);
    else
      run_one_shot(h);
  }
  if (Sce_flag_test(kFlagAreaSetUp)) run_row(h);
}

}  // namespace stg
