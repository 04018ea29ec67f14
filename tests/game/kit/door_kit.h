// Test kit for door passages over map tiles: a stage's grid window whose
// tiles carry part ids, the map pack's key table, the overlay's tile-prop
// table with its node lists and offset tables, prop models, the player moved
// between cells, and the door flags driven as the map trigger and the door
// scene drive them.
#pragma once
#include <utility>
#include <vector>

#include "game/stage/objects/objects.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/stage_kit.h"

class KitDoorMap {
 public:
  static constexpr Ps1Address kKindTable = 0x80170000;  // the class-0xE0 kind table
  static constexpr Ps1Address kData = 0x80171000;       // headers, node lists, prop models
  static constexpr Ps1Address kTileData = 0x80172000;   // KitMap's tile models, 1,536 tiles' room
  static constexpr Ps1Address kCells = 0x801A0000;      // room for 32,768 cells

  // Stage `stage` area `area` entered: cleared pools (with their ids), the
  // sine table, a width x depth grid of open cells whose cell (0, 0) covers
  // world x and z 0-511, the tile array at the tile index's address, an
  // empty sound queue and an empty key table.
  KitDoorMap(u32 stage, u32 area, u32 width, u32 depth)
      : map_(width, depth, kCells, kTileIndexAddr, kTileData) {
    Pool_reset_actor_pools(1);
    kit_stage(stage, area);
    kit_math_tables();
    kit_sound_queue_reset();
    ps1_w32(kScratchKindTableE0, kKindTable);
    ps1_w32(kStageModelEntryTableAddr, 0);
    game_block().tile_prop_counter = 0;  // as the area entry leaves it
  }

  // Map tile n at cell (cx, cz), its part-list header naming part id `part`.
  void tile(u32 cx, u32 cz, u32 n, u32 part, i16 y = -64) {
    map_.tile_cell(cx, cz, n, y, {});
    ps1_w32(tile_header_kseg0(tile_at(n).part_list), part);
  }
  // Another cell that shows tile n.
  void cell(u32 cx, u32 cz, i16 word) { map_.cell(cx, cz, word); }
  u32 header(u32 n) const { return tile_at(n).part_list; }
  u32 part_id(u32 n) const { return tile_part_id(header(n)); }

  // A part-list header of the stage data whose part id is `part`.
  Ps1Address part_list(u32 part) {
    const Ps1Address a = take(32);
    ps1_w32(a, part);
    return a;
  }
  // The map pack's key table: the rows, then the zero row.
  void keys(const std::vector<std::pair<u32, u32>>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      kit_words(kKeyTableAddr + 8 * static_cast<u32>(i), {rows[i].first, rows[i].second});
    kit_words(kKeyTableAddr + 8 * static_cast<u32>(rows.size()), {0, 0});
  }
  // The overlay's tile-prop table at `table`: one row for this stage and area
  // (after a row for another area) naming `nodes`, then the end row.
  void tile_props(Ps1Address table, Ps1Address nodes) {
    const u32 stage = ps1_r8(kGameStageArea), area = ps1_r8(kGameStageArea + 1);
    kit_words(table, {stage | ((area + 1) & 0xFF) << 8, kData + 0xF00, stage | area << 8, nodes, 0xFF});
  }
  // A node list of the plain passes (key 0 after the last node).
  Ps1Address nodes(const std::vector<TileNode>& list) {
    const Ps1Address a = take(16 * (static_cast<u32>(list.size()) + 1));
    for (std::size_t i = 0; i < list.size(); ++i) ps1_rec<TileNode>(a + 16 * static_cast<u32>(i)) = list[i];
    return a;
  }
  // The model row of class 0xE0, `kind` and `variant`, answering with `model`.
  void model_row(u8 kind, u8 variant, Ps1Address model) {
    const u32 n = ps1_r32(kStageModelEntryTableAddr);
    const u32 key = 0xE0u | static_cast<u32>(kind) << 8 | static_cast<u32>(variant) << 16;
    kit_words(kStageModelEntryTableAddr + 4 + 16 * n, {key, model, 0, 0});
    ps1_w32(kStageModelEntryTableAddr, n + 1);
  }
  // A box model whose first part's list 1 holds four faces (12 bytes each,
  // uv bytes 0-7, then the 0xEE bytes the cube never touches); returns the
  // model, `faces` gets the first face.
  Ps1Address box_model(Ps1Address* faces) {
    const Ps1Address model = take(0x80), mesh = take(64), f = take(48);
    ps1_w32(model + 0x70, mesh);
    ps1_w32(mesh + 20 + 8, f);
    for (u32 i = 0; i < 4; ++i) kit_words(f + 12 * i + 8, {0xEEEEEEEE});
    if (faces) *faces = f;
    return model;
  }
  // Routine `routine` for class-0xE0 kind `kind`.
  void kind(u8 kind, u32 routine) { ps1_w32(kKindTable + 4u * kind, routine); }

  // The player standing at a world point; in_cell: the middle of a cell.
  void player_at(i32 x, i32 z) {
    auto& p = ps1_rec<GteVectorShort>(kPlayerRecordAddr + 0x14);
    p = {c_s16(x), -64, c_s16(z), 0};
  }
  void player_in(u32 cx, u32 cz) { player_at(static_cast<i32>(512 * cx + 256), static_cast<i32>(512 * cz + 256)); }

  // The door flags. The map trigger sets 1969 when the player uses an
  // unlocked door of the exit table, and 1968 for a door that changes the
  // stage; the door scene sets 1969 as each of its passages starts and
  // clears it as each ends, and clears 1968 once the player is through.
  static void map_trigger_door() { func_8001DA8C(kFlagDoorPassage); }
  static void map_trigger_stage_door() { func_8001DA8C(kFlagDoorChangesStage); }
  static void door_scene_passage(bool on) { on ? func_8001DA8C(kFlagDoorPassage) : Sce_flag_clear(kFlagDoorPassage); }
  static void door_scene_through() { Sce_flag_clear(kFlagDoorChangesStage); }

  // One frame of the class-0xE0 pool as the play step walks it, then the
  // frame's frees.
  static void frame() {
    Actor_step_pool_E0();
    Pool_flush_pending_frees();
  }

  // Stage data of the test's own.
  Ps1Address take(u32 n) {
    const Ps1Address a = next_;
    next_ += (n + 15) & ~15u;
    return a;
  }

 private:
  KitMap map_;
  Ps1Address next_ = kData;
};

// The live class-0xE0 records, in slot order.
inline std::vector<Ps1Address> kit_live_props() {
  std::vector<Ps1Address> out;
  for (u32 i = 0; i < kPoolE0.slots; ++i) {
    const Ps1Address a = kPoolE0.first + i * kPoolE0.size;
    if (ps1_r8(a) & 1) out.push_back(a);
  }
  return out;
}
