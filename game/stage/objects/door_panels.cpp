#include "game/stage/objects/door_panels.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stage/objects/tile_props.h"
#include "game/stage/objects/tile_triggers.h"

namespace {

TilePropRecord& panel_rec(Ps1Address p) { return ps1_rec<TilePropRecord>(p); }
i32 facing(const TilePropRecord& r) { return static_cast<i8>(r.spawn[0]); }
void panel_width(Ps1Address p, i32 width) {
  tile_prop_matrix(p, width, 4096, 4096, c_mul(facing(panel_rec(p)), 1024));
}

}  // namespace

namespace stg {

i32 Stg_obj_squash_run(Ps1Address panel, const DoorPanel& k) {
  if (panel_rec(panel).subtype == kDoorPanelSpawnPass) {
    k.spawn_pass();
    Pool_defer_classE0_free(panel);
    return 0;
  }
  call({k.modes, 1}, panel_rec(panel).mode, panel, "door panel mode table");
  auto& r = panel_rec(panel);
  if (Sce_flag_test(kFlagDoorChangesStage)) {
    r.colour = kDoorPanelOpaque;
    return 0;
  }
  // Its far edge lies 512 units along its width, half a turn from its facing.
  const bool between = tile_prop_between_camera_and_player(r, -512, c_mul(c_add(facing(r), 2), 1024));
  r.colour = between ? kDoorPanelDimmed : kDoorPanelOpaque;
  return 0;
}

i32 Stg_obj_squash_init(Ps1Address panel) {
  auto& r = panel_rec(panel);
  r.flags |= 2;
  r.mode = c_u8(r.mode + 1);
  return 0;
}

i32 Stg_obj_squash_x_hide(Ps1Address panel) {
  if (!tile_gate_narrow_frame(panel)) return 0;
  const auto& r = panel_rec(panel);
  tile_prop_swap(r.tile, r.alt_header);  // an opening list of 0 is not swapped in
  return 0;
}

i32 Stg_obj_regrow_x(Ps1Address panel) {
  auto& r = panel_rec(panel);
  r.sub_step = c_u8(r.sub_step - 1);
  if (r.sub_step == 0) {
    r.mode = c_u8(r.mode + 1);
    Sound_queue_command(kSoundTileGateClosed, 0, 0);
    Sce_flag_clear(kFlagTileGateMoving);
  }
  // The count goes down before the width is shown: 256 first, 4096 last.
  panel_width(panel, c_mul(c_sub(static_cast<i32>(kDoorPanelFrames), panel_rec(panel).sub_step), 256));
  return 0;
}

i32 Stg_init_and_set_tile_node(Ps1Address prop) {
  std::memset(ps1_to_host(prop + 0x30), 0, 6);
  auto& h = ps1_rec<ObjectHeader>(prop);
  h.flags |= 6;
  func_8002F9C4(prop, prop + kRecSubtype);
  ps1_w32(prop + 0x40, 0x2C808080);
  ps1_w16(prop + 0x08, 1);       // mode 1, state 0
  ps1_w8(prop + 0x0D, 40);  // one halfword 0x7828 on the console
  ps1_w8(prop + 0x0E, 120);
  const bool second = ps1_r8(prop + 0x0C) != 0;
  const i16 point[4] = {c_s16(second ? -5888 : -2304), c_s16(second ? -683 : -299), -8960, 0};
  std::memcpy(ps1_to_host(kLocalTipOverPoint), point, 8);
  const i32 tile = Map_tile_in_stage_rect(2, kLocalTipOverPoint);
  // MENDED: outside the rectangle the cell word is 0 (tile 0's list is the
  // area set-up's) and a terrain cell's is negative; only a placed tile is
  // swapped.
  if (tile >= 1) Stage_idx_swap_node(tile, kTipOverNode[second ? 1 : 0]);
  return 0;
}

i32 Stg_dispatch_tile_cube_state(Ps1Address cube, const TileCubeModes& k) {
  return call({k.modes, 1}, ps1_rec<ObjectHeader>(cube).mode, cube, "tile cube mode table");
}

i32 Stg_idle_tile_cube_5(Ps1Address) { return 0; }
i32 Stg_idle_tile_cube_6(Ps1Address) { return 0; }

}  // namespace stg
