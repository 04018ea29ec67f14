#include "game/stages/st18/texture_anim.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/objects/objects.h"
#include "game/stage/objects/table_rows.h"
#include "game/stage/objects/texture_anim.h"
#include "game/stages/st18/takeoff.h"

namespace st18 {

Ps1Address Stg_spawn_type_0B(Ps1Address) {
  const Ps1Address a = Pool_take_classC0_object();
  if (a == 0) return 0;
  ControlRecord& r = ps1_rec<ControlRecord>(a);
  r.flags = 1;
  r.kind = kKindTextureAnim;
  ps1_w32(a + 0x0C, 0);
  ps1_w32(a + 0x1C, func_8003AC24(kTextureAnimModelId));
  return a;
}

// QUIRK: each texture row shows for four frames but the first, which has
// three (its ticks run 1-3, the others' 0-3); the record frees itself on
// the sixteenth call.
i32 St18_play_four_frame_uv_anim_once(Ps1Address a) {
  u8 tick = ps1_r8(a + 0x0C), frame = ps1_r8(a + 0x0D);
  if (tick < 3) {
    ++tick;
  } else {
    tick = 0;
    ++frame;
  }
  ps1_w8(a + 0x0C, tick);
  ps1_w8(a + 0x0D, frame);
  if (frame >= 4) {
    func_800319F4(a);
    return 0;
  }
  Stage_node_pair_read(kLocalTileNodePair, ps1_r32(a + 0x1C), 0, 0);
  Table_set_row8(ps1_r32(kLocalTileNodePair + 8), 0, kTextureAnimRows + 8 * frame);
  return 0;
}

}  // namespace st18
PC_R4_OVL(st18, Stg_spawn_type_0B, 0x80101D94)
PC_R4_OVL(st18, St18_play_four_frame_uv_anim_once, PLACEHOLDER)
