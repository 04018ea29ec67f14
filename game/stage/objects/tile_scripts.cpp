#include "game/stage/objects/tile_scripts.h"

#include "game/actors/player_requests.h"
#include "game/actors/pools.h"
#include "game/core/game_states.h"
#include "game/core/node_choices.h"
#include "game/core/stage_entry.h"
#include "game/core/story_flags.h"
#include "game/core/text_windows.h"
#include "game/stage/objects/table_rows.h"
#include "game/stage/objects/texture_anim.h"
#include "game/stage/objects/tile_props.h"

namespace {

// Entry n of script s: {u8 control, s8 frame}. Neither index is bounded: a
// script without its end code runs on through the stage data, as it did.
Ps1Address script_of(const stg::TileScript& k, i8 s) {
  return ps1_r32(static_cast<Ps1Address>(c_add(static_cast<i32>(k.scripts), c_mul(4, s))));
}
Ps1Address entry_of(Ps1Address script, i8 n) {
  return static_cast<Ps1Address>(c_add(static_cast<i32>(script), c_mul(2, n)));
}

// Starts script s at its first entry; every entry lasts the first's control byte.
void start_script(TileScriptRecord& r, const stg::TileScript& k, i8 s) {
  r.script = s;
  r.position = 0;
  r.counter = ps1_r8(script_of(k, s));
}

// The event's script plays until its position has reached the fifth entry.
// QUIRK: a script that stops or loops before it never gets there, and the
// event keeps the player held (stage data decides).
bool event_script_done(Ps1Address record, const stg::TileScript& k) {
  stg::Stg_tile_script_step(record, k);
  return ps1_rec<TileScriptRecord>(record).position >= kTileEventScriptEnd;
}

}  // namespace

namespace stg {

i32 Stg_variant_state_dispatch(Ps1Address record, const TileScript& k) {
  const TileScriptRecord& r = ps1_rec<TileScriptRecord>(record);
  const Ps1Address states = ps1_r32(k.states + 4 * r.subtype);
  return call({states, 1}, r.mode, record, "tile script state table");
}

i32 Stg_tile_script_init(Ps1Address record, const TileScript& k) {
  TileScriptRecord& r = ps1_rec<TileScriptRecord>(record);
  r.model = func_8003AC24(ps1_r32(k.keys + 4 * r.subtype));
  if (r.model == 0) {
    func_800319F4(record);
    return 0;
  }
  start_script(r, k, r.subtype == 0 ? 0 : r.subtype == 2 ? 3 : 1);
  r.mode = c_u8(r.mode + 1);
  return 0;
}

i32 Stg_tile_script_step(Ps1Address record, const TileScript& k) {
  TileScriptRecord& r = ps1_rec<TileScriptRecord>(record);
  const Ps1Address script = script_of(k, r.script);
  Ps1Address e = entry_of(script, r.position);
  if (ps1_r8(e) == kTileScriptStop) return 0;
  Stage_node_pair_read(kLocalTileNodePair, model_slot_of(r.model), 0, ps1_r8(k.pairs + r.subtype));
  const Ps1Address row = ps1_r32(kLocalTileNodePair + 8);
  r.counter = c_u8(r.counter - 1);
  if (r.counter == 0) {
    r.position = c_s8(r.position + 1);
    e = entry_of(script, r.position);
    if (ps1_r8(e) == kTileScriptLoop) {
      r.position = 0;
      e = script;
    } else if (ps1_r8(e) == kTileScriptStop) {
      return 0;
    }
    // QUIRK: every entry lasts as long as the first; the others' control bytes only continue.
    r.counter = ps1_r8(script);
  }
  // The row is written every frame the script runs, not only when it changes.
  Table_copy_row8(kLocalTileRow, k.frames, c_s8(ps1_r8(e + 1)));
  Table_set_row8(row, 0, kLocalTileRow);
  return 0;
}

i32 Stg_tile_script_wait_flag_60D(Ps1Address record) {
  if (Sce_flag_test(kFlagTileEvent) == 0) return 0;
  TileScriptRecord& r = ps1_rec<TileScriptRecord>(record);
  r.mode = c_u8(r.mode + 1);
  r.event_step = 0;
  return 0;
}

i32 Stg_tile_script_event_run(Ps1Address record, const TileScript& k) {
  TileScriptRecord& r = ps1_rec<TileScriptRecord>(record);
  switch (r.event_step) {
    case 0: {
      if (func_80042238(kPlayerRecordAddr) == 0) break;
      PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
      p.scripted_clip = kTileEventPlayerClip;
      p.mode = 3;
      p.state = 0;
      ps1_w32(kPlayerRecordAddr + 0x0C, 0);
      r.event_step = 1;
      break;
    }
    case 1:
      if (event_script_done(record, k)) r.event_step = 2;
      break;
    case 2:
      Stg_tile_event_post_request();
      r.event_step = 3;
      break;
    case 3:
      if ((ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0) break;
      start_script(r, k, 2);
      r.event_step = 4;
      break;
    case 4:
      if (event_script_done(record, k)) r.event_step = 5;
      break;
    case 5: {
      func_80042314(kPlayerRecordAddr);
      PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
      p.flags = c_u8(p.flags | 2);
      Sce_flag_clear(kFlagTileEvent);
      start_script(r, k, 1);
      r.mode = 1;
      break;
    }
    default:
      break;
  }
  return 0;
}

i32 Stg_tile_event_choices_done() {
  if (game_block().stage == kTileEventNoStage) return 0;
  if (Sce_flag_test(kFlagTileEventBlocked) != 0) return 0;
  if (Sce_flag_test(kFlagTileEventNeedA) == 0 || Sce_flag_test(kFlagTileEventNeedB) == 0) return 0;
  for (i32 node : kTileEventNodes)
    if (Stage_choice_get_for_stage(kTileEventChoiceStage, node) != kTileEventChoiceWanted) return 0;
  return 1;
}

void Stg_tile_event_post_request() {
  if (Stg_tile_event_choices_done() == 0) {
    func_80063BC8(0, MessageOption::kKeepAction, 0, kMessageTileEventNot);
  } else if (Sce_flag_test(kFlagTileEventSeen) != 0) {
    func_80063BC8(0, MessageOption::kKeepAction, 0, kMessageTileEventAgain);
  } else {
    func_80063BC8(0, MessageOption::kKeepAction, 0, kMessageTileEventFirst);
    for (u32 f : kFlagsTileEventFirst) func_8001DA8C(f);
    game_block().parked_car = 0;
  }
}

}  // namespace stg
