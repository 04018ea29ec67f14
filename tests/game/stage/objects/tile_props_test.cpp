// The map-tile key table, the prop passes over the grid window and the steps
// that put a tile's header back or swap in its alternative.
#include <string>

#include "console/sound/sndlib.h"
#include "game/stages/st00/st00.h"
#include "game/stages/st09/st09.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "game/stages/st1a/st1a.h"
#include "game/stages/st1d/st1d.h"
#include "tests/game/kit/door_kit.h"


namespace {

using TileProps = GameTest;

// The reference points into the emulated memory, so a write through it changes the record the game
// code reads, and a reference held across a call shows what that call changed.
TilePropRecord& prop(Ps1Address a) { return ps1_rec<TilePropRecord>(a); }
u8 counter() { return game_block().tile_prop_counter; }

// The rotation a facing gives (identity turned about Y by facing x 1024).
std::string matrix_text(Ps1Address p) {
  // Flattening the matrix to text lets one comparison cover its elements, and a failure prints
  // both matrices in full.
  std::string s;
  for (const auto& row : prop(p).matrix)
    for (i16 v : row) s += std::to_string(v) + " ";
  return s;
}
// The expected matrix is built by tile_prop_matrix, so a match shows that the record was given
// this facing and X scale. 4096 stands for a scale of one. The scratch record at 0x801F0000 is
// overwritten on each call, so nothing may be kept there.
std::string facing_matrix(i32 facing, i32 sx = 4096) {
  Ps1Address scratch = 0x801F0000;
  tile_prop_matrix(scratch, sx, 4096, 4096, facing * 1024);
  return matrix_text(scratch);
}

TEST_F(TileProps, KeyTableAnswersTheFirstRowUpToItsZeroRowOrTwoThousandRows) {
  // The words are key and value pairs. Key 0x100 appears in rows 0 and 2 with different values,
  // which shows that the search stops at its first match. Row 3 has a key but a zero value, and
  // that value is what hides the 0x400 row behind it.
  kit_words(kKeyTableAddr, {0x100, 0x80171000, 0x200, 0x80172000, 0x100, 0x80173000, 0x300, 0, 0x400, 0x80174000});
  struct Case {
    u32 key, value;
  };
  for (const Case& c : {Case{0x100, 0x80171000},  // the first of two rows
                        Case{0x200, 0x80172000}, Case{0x300, 0},  // its own value ends the table
                        Case{0x400, 0},                           // past the zero row
                        Case{0x999, 0}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(func_8003AC24(c.key), c.value);
  }
  // A table without its zero row: 2,048 rows are read, no more.
  for (u32 i = 0; i < kKeyTableRows + 1; ++i) kit_words(kKeyTableAddr + 8 * i, {0x10000 + i, 0x80180000 + i});
  // The last row inside the limit is still found. The row after it was filled with a nonzero value
  // too, so the 0 expected for its key can come from the row limit and not from an empty row.
  EXPECT_EQ(func_8003AC24(0x10000 + kKeyTableRows - 1), 0x80180000 + kKeyTableRows - 1);
  EXPECT_EQ(func_8003AC24(0x10000 + kKeyTableRows), 0u);
}

// Stage 09's pass over a 4 x 3 window: tiles 1 and 2 share part id 0x100,
// tile 3 has 0x200, tile 4 a part id no node names.
struct PassScene {
  KitDoorMap m{0x09, 2, 4, 3};
  Ps1Address panel = 0, open = 0;
  PassScene() {
    // The arguments are column, row, tile index, part id and, for tile 2, a height. A cell is 512
    // units wide, so tile 2 at (2, 1) is expected at x 1024, z 512. Tiles given no height are
    // expected at -64.
    m.tile(0, 0, 1, 0x100);
    m.tile(2, 1, 2, 0x100, -300);
    m.tile(1, 2, 3, 0x200);
    m.tile(3, 2, 4, 0x777);
    panel = m.take(0x20);
    open = m.part_list(0x5000);
    // The four subtypes get model addresses four bytes apart, so a prop that looked up the wrong
    // subtype shows up in its model field.
    m.model_row(kKindTileProp, 2, panel);
    m.model_row(kKindTileProp, 1, panel + 4);
    m.model_row(kKindTileProp, 0, panel + 8);
    m.model_row(kKindTileProp, 3, panel + 12);
    // Node key 0x5000 gets a value and 0x6000 is left out, so tile 3's props must end up with an
    // alternative header of 0.
    m.keys({{0x5000, open}});
    // A node holds its key, the part id to match, an x, y, z offset and one byte for each prop of
    // the pair. The high nibble is the subtype and the low nibble the facing: 0x21 is subtype 2 at
    // facing 1, 0x30 is subtype 3 at facing 0.
    const Ps1Address nodes =
        m.nodes({{0x5000, 0x100, 16, -8, 32, {0x21, 0x13}}, {0x6000, 0x200, -16, 0, 0, {0x02, 0x30}}});
    m.tile_props(0x8011E7C4, nodes);
    // An offset entry is one word with x in the low half and z in the high half. Both are cut to
    // 16 bits first, so the sign of one cannot spill into the other.
    for (i32 f = 0; f < 4; ++f)
      kit_words(0x8011E904 + 4 * static_cast<u32>(f),
                {static_cast<u32>(c_u16(100 * (f + 1))) | static_cast<u32>(c_u16(-10 * (f + 1))) << 16});
  }
};

TEST_F(TileProps, SpawnPassMakesAPairForEveryNodeMatchingATilesPartId) {
  // The headers are read before the pass, since they are the values the props must have saved.
  PassScene s;
  const u32 h1 = s.m.header(1), h2 = s.m.header(2), h3 = s.m.header(3);
  // Starting at 5 rather than 0 shows that serials continue from the stored counter. The two props
  // of a pair share a serial, and tile 4 matches no node and uses none, so three matching tiles
  // take it from 5 to 8.
  game_block().tile_prop_counter = 5;
  st09::Stg_spawn_pass();
  struct Want {
    u8 subtype, facing, serial;
    i16 x, y, z;
    i32 tile;
    u32 saved, alt, model;
  };
  // Facing f adds the offset table's entry f: (100 (f + 1), -10 (f + 1)).
  const Want want[] = {
      {2, 1, 5, 0 + 16 + 200, -64 - 8, 0 + 32 - 20, 1, h1, s.open, s.panel},
      {1, 3, 5, 0 + 16 + 400, -64 - 8, 0 + 32 - 40, 1, h1, s.open, s.panel + 4},
      {2, 1, 6, 1024 + 16 + 200, -300 - 8, 512 + 32 - 20, 2, h2, s.open, s.panel},
      {1, 3, 6, 1024 + 16 + 400, -300 - 8, 512 + 32 - 40, 2, h2, s.open, s.panel + 4},
      {0, 2, 7, 512 - 16 + 300, -64, 1024 - 30, 3, h3, 0, s.panel + 8},  // key 0x6000 is absent
      {3, 0, 7, 512 - 16 + 100, -64, 1024 - 10, 3, h3, 0, s.panel + 12},
  };
  // A position is the tile's, plus the node's offset, plus the facing's offset. For tile 2's first
  // prop, x is 1024 + 16 + 200 = 1240, y is -300 - 8 = -308 and z is 512 + 32 - 20 = 524.
  const auto props = kit_live_props();
  ASSERT_EQ(props.size(), std::size(want));
  for (std::size_t i = 0; i < props.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& p = prop(props[i]);
    const Want& w = want[i];
    EXPECT_EQ(p.flags, kTilePropSpawnFlags);
    EXPECT_EQ(p.kind, kKindTileProp);
    EXPECT_EQ(p.subtype, w.subtype);
    EXPECT_EQ(p.spawn[0], w.facing);
    EXPECT_EQ(p.spawn[1], w.serial);
    EXPECT_EQ(p.pos[0], w.x);
    EXPECT_EQ(p.pos[1], w.y);
    EXPECT_EQ(p.pos[2], w.z);
    EXPECT_EQ(p.tile, w.tile);
    EXPECT_EQ(p.saved_header, w.saved);
    EXPECT_EQ(p.alt_header, w.alt);
    EXPECT_EQ(p.model, w.model);
    EXPECT_EQ(matrix_text(props[i]), facing_matrix(w.facing));
  }
  EXPECT_EQ(counter(), 8);
  EXPECT_EQ(s.m.header(1), h1);  // the pass swaps nothing
}

TEST_F(TileProps, SpawnPassCountsANodeWhoseRecordsAreTakenAndSkipsOnlyTheMissingProp) {
  struct Case {
    u32 free;  // class-0xE0 records left
    std::size_t made;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.free);
    PassScene s;
    // Filler records occupy the pool until c.free slots remain. They are live as well, which is
    // why their number is subtracted from the live count below.
    for (u32 i = 0; i < kPoolE0.slots - c.free; ++i) kit_place(kPoolE0, i, 1, 0x50);
    st09::Stg_spawn_pass();
    EXPECT_EQ(kit_live_props().size() - (kPoolE0.slots - c.free), c.made);
    // The counter advances once for each of the three matching tiles even when no record could be
    // taken. With three slots free, half of the six props are made and the count is the same.
    EXPECT_EQ(counter(), 3);
  }
}

TEST_F(TileProps, SpawnPassReadsTheFirstNodeOfAnEmptyListAndNothingWithoutItsRowOrRows) {
  {
    PassScene s;
    // This replaces the scene's node list with one whose first key is already 0. That node is
    // still compared, and its part id 0x200 belongs to tile 3, so one pair appears and the counter
    // moves by one.
    s.m.tile_props(0x8011E7C4, s.m.nodes({{0, 0x200, 0, 0, 0, {0x00, 0x00}}}));
    st09::Stg_spawn_pass();
    EXPECT_EQ(kit_live_props().size(), 2u);  // tile 3's pair only
    EXPECT_EQ(counter(), 1);
  }
  {
    PassScene s;
    ps1_w8(kGameStageArea + 1, 3);  // no row for area 3
    st09::Stg_spawn_pass();
    EXPECT_TRUE(kit_live_props().empty());
  }
  {
    PassScene s;
    ps1_w8(kScratchGridEndZ, ps1_r8(kScratchGridOriginZ));  // a window without rows
    st09::Stg_spawn_pass();
    EXPECT_TRUE(kit_live_props().empty());
  }
}

TEST_F(TileProps, EveryOverlaysPassReadsItsOwnTablesAndKind) {
  struct Case {
    u32 stage;
    void (*pass)();
    Ps1Address table, offsets;
    u8 kind;
  };
  for (const Case& c : {Case{0x09, st09::Stg_spawn_pass, 0x8011E7C4, 0x8011E904, kKindTileProp},
                        Case{0x0E, st0e::Stg_spawn_pass, 0x801109D4, 0x80110B14, kKindTileProp},
                        Case{0x13, st13::Stg_spawn_pass, 0x80117B44, 0x80117C84, kKindTileProp},
                        Case{0x14, st14::Stg_spawn_pass, 0x80115878, 0x801159B8, kKindTileProp},
                        Case{0x1A, st1a::Stg_spawn_pass, 0x80133458, 0x80133598, kKindTileProp},
                        Case{0x1D, st1d::Stg_spawn_pass, 0x80114FD0, 0x80114FF0, kKindTilePropStage1D}}) {
    SCOPED_TRACE(c.stage);
    KitDoorMap m(c.stage, 1, 2, 2);
    m.tile(1, 1, 7, 0xABC);
    m.model_row(c.kind, 0, 0x80190000);
    // Both pair bytes are 0x01, subtype 0 at facing 1, so a single model row and a single offset
    // entry serve both props.
    m.tile_props(c.table, m.nodes({{0x1, 0xABC, 0, 0, 0, {0x01, 0x01}}}));
    // Entry 1 of the offset table is four bytes in. The word 0x00200010 gives x 0x10 and z 0x20,
    // added to the 512 that column 1 and row 1 contribute.
    kit_words(c.offsets + 4, {0x00200010});
    c.pass();
    const auto props = kit_live_props();
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(prop(props[0]).kind, c.kind);
    EXPECT_EQ(prop(props[1]).pos[0], 512 + 0x10);
    EXPECT_EQ(prop(props[1]).pos[2], 512 + 0x20);
  }
}

TEST_F(TileProps, Class21PassGivesSubtypesZeroAndOneWithTheirOwnOffsets) {
  KitDoorMap m(0x09, 0, 3, 1);
  m.tile(2, 0, 5, 0x300);
  m.model_row(kKindTilePropClass21, 0, 0x80190000);
  m.model_row(kKindTilePropClass21, 1, 0x80190010);
  // Here the two bytes are plain facings, 2 and 5, and the subtype comes from the position in the
  // pair. The offset table therefore has eight bytes per facing, four for each subtype: facing 5,
  // subtype 1 lies at 8 * 5 + 4 = 44.
  m.tile_props(0x8011E55C, m.nodes({{0x77, 0x300, 8, 0, 8, {0x02, 0x05}}}));
  m.keys({{0x77, 0x80191000}});
  kit_words(0x8011E5AC + 8 * 2, {0x00030001});      // facing 2, subtype 0: (1, 3)
  kit_words(0x8011E5AC + 8 * 5 + 4, {0x00070005});  // facing 5, subtype 1: (5, 7)
  st09::Stg_spawn_pass_class21();
  const auto props = kit_live_props();
  ASSERT_EQ(props.size(), 2u);
  for (u32 k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const auto& p = prop(props[k]);
    EXPECT_EQ(p.kind, kKindTilePropClass21);
    EXPECT_EQ(p.subtype, k);
    EXPECT_EQ(p.spawn[0], k == 0 ? 2 : 5);
    EXPECT_EQ(p.pos[0], 1024 + 8 + (k == 0 ? 1 : 5));
    EXPECT_EQ(p.pos[2], 8 + (k == 0 ? 3 : 7));
    EXPECT_EQ(p.model, k == 0 ? 0x80190000u : 0x80190010u);
    EXPECT_EQ(p.alt_header, 0x80191000u);
    EXPECT_EQ(matrix_text(props[k]), facing_matrix(k == 0 ? 2 : 5));
  }
  EXPECT_EQ(counter(), 1);
}

// Stage 1D's nodes pass: group A keyed by 0xA0 / 0xA1 (node 0) and 0xA2
// (node 1), group B by the scratch key as group A leaves it.
struct NodesScene {
  KitDoorMap m{0x1D, 0, 4, 1};
  Ps1Address a0b = 0, a1b = 0, b0b = 0, b1b = 0;
  static constexpr Ps1Address kScratchKey = 0x8011A758;
  NodesScene() {
    a0b = m.part_list(0xB0);
    a1b = m.part_list(0xB1);
    b0b = m.part_list(0xC0);
    b1b = m.part_list(0xC1);
    // Two sorts of key share this table. The 0xB and 0xC keys give the part lists that get swapped
    // into the tile, while a node's own match key gives the alternative header its prop stores.
    m.keys({{0xB0, a0b}, {0xB1, a1b}, {0xC0, b0b}, {0xC1, b1b}, {0xA0, 0x801A0000}, {0xA2, 0x801A2000},
            {0xA2 + 0x100, 0x801A3000}});
    // The model row is chosen by the variant 4 to 7, not by the prop's subtype of 0 or 2, so the
    // model address tells which node made a prop.
    for (u8 v : {4, 5, 6, 7}) m.model_row(kKindTilePropNodes, v, 0x80190000 + v);
    const Ps1Address nodes = m.take(64);
    // row 0: A0, B0; row 1: A1, B1
    ps1_rec<TileKeyNode>(nodes + 0) = {0xA0, 0xB0, 10, {}, 20, 1, 4};
    // The nodes are 16 bytes each and a row holds its group A node followed by its group B node,
    // so group A's second node is 32 bytes after its first. The last two numbers are the facing
    // and the variant.
    ps1_rec<TileKeyNode>(nodes + 16) = {0xA2, 0xC0, 30, {}, 40, 2, 6};
    ps1_rec<TileKeyNode>(nodes + 32) = {0xA2, 0xB1, 50, {}, 60, 3, 5};
    ps1_rec<TileKeyNode>(nodes + 48) = {0xA2 + 0x100, 0xC1, 70, {}, 80, 0, 7};
    m.tile_props(0x80115220, nodes);
  }
};

TEST_F(TileProps, NodesPassSwapsBeforeItTakesAndItsLastSwapStands) {
  // The second round runs with a full pool. The tile must end with the same header as in the
  // first, because the swaps do not depend on getting a record.
  for (u32 free : {32u, 0u}) {
    SCOPED_TRACE(free);
    NodesScene s;
    s.m.tile(0, 0, 1, 0x55);  // no group
    s.m.tile(1, 0, 2, 0xA0);  // group A by key A of node 0, then group B by A1's key A
    s.m.tile(2, 0, 3, 0xA0);  // group A again: spawned once only
    // The flag is set beforehand so that finding it clear afterwards proves the pass cleared it.
    func_8001DA8C(kFlagTileNodesPass);
    for (u32 i = 0; i < kPoolE0.slots - free; ++i) kit_place(kPoolE0, i, 1, 0x50);
    const u32 h1 = s.m.header(1), h3 = s.m.header(3);
    st1d::Stg_spawn_pass_nodes();
    EXPECT_FALSE(Sce_flag_test(kFlagTileNodesPass));
    EXPECT_EQ(s.m.header(1), h1);
    // A0's swap (B0), then A1's (B1); group B, tested against A1's key A
    // (0xA2 = B0's key A), swaps C0 and then C1.
    EXPECT_EQ(s.m.header(2), s.b1b);
    // Tile 3 carries group A's part id as well, but the group has already been used by tile 2, so
    // its header is not swapped either.
    EXPECT_EQ(s.m.header(3), h3);
    EXPECT_EQ(ps1_r32(NodesScene::kScratchKey), 0xA0u);  // tile 3's part id
    if (free == 0) {
      EXPECT_EQ(kit_live_props().size(), kPoolE0.slots);
      continue;
    }
    struct Want {
      u8 subtype, variant, facing;
      i16 x, z;
      u32 saved, alt;
    };
    // Each prop saves the header as its own swap left it.
    const Want want[] = {{0, 4, 1, 512 + 10, 20, s.a0b, 0x801A0000}, {2, 5, 3, 512 + 50, 60, s.a1b, 0x801A2000},
                         {0, 6, 2, 512 + 30, 40, s.b0b, 0x801A2000}, {2, 7, 0, 512 + 70, 80, s.b1b, 0x801A3000}};
    const auto props = kit_live_props();
    ASSERT_EQ(props.size(), std::size(want));
    for (std::size_t i = 0; i < props.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& p = prop(props[i]);
      const Want& w = want[i];
      EXPECT_EQ(p.kind, kKindTilePropNodes);
      EXPECT_EQ(p.subtype, w.subtype);
      EXPECT_EQ(p.spawn[1], w.variant);
      EXPECT_EQ(p.spawn[0], w.facing);
      EXPECT_EQ(p.pos[0], w.x);
      EXPECT_EQ(p.pos[1], -64);
      EXPECT_EQ(p.pos[2], w.z);
      EXPECT_EQ(p.tile, 2);
      EXPECT_EQ(p.saved_header, w.saved);
      EXPECT_EQ(p.alt_header, w.alt);
      EXPECT_EQ(p.model, 0x80190000u + w.variant);
    }
    // Unlike the passes tested above, this one leaves the shared counter alone and puts the node's
    // variant where they put the serial.
    EXPECT_EQ(counter(), 0);
  }
}

TEST_F(TileProps, NodesPassSkipsASwapToAMissingKeyAndTheTileKeepsItsHeader) {
  NodesScene s;
  s.m.tile(1, 0, 2, 0xA0);
  // The key table is laid again with one row, so the lookups for the later swaps give 0.
  s.m.keys({{0xB0, s.a0b}});  // B1, C0 and C1 missing
  st1d::Stg_spawn_pass_nodes();
  EXPECT_EQ(s.m.header(2), s.a0b) << "A0's swap stands; the swaps to 0 are skipped";
  for (const Ps1Address p : kit_live_props()) EXPECT_EQ(prop(p).saved_header, s.a0b);
}

TEST_F(TileProps, EveryRestoreCopyPutsTheSavedHeaderBackAndRestarts) {
  for (auto* restore : {st09::Stg_tile_trigger_restore_node, st09::Stg_tile_trigger_restore_node_2,
                        st09::Stg_tile_trigger_restore_node_3, st00::Stg_tile_trigger_restore_node,
                        st0e::Stg_tile_trigger_restore_node, st13::Stg_tile_trigger_restore_node,
                        st14::Stg_tile_trigger_restore_node, st1a::Stg_tile_trigger_restore_node}) {
    PassScene s;
    const u32 h2 = s.m.header(2);
    st09::Stg_spawn_pass();
    // Records 0 and 1 are tile 1's pair, so index 2 is the first prop of tile 2.
    const Ps1Address p = kit_live_props()[2];  // tile 2's first
    tile_at(2).part_list = prop(p).alt_header;  // as an opened panel leaves it
    // Mode 5 is where the restore tick leaves a prop, and being nonzero it makes the return to 0
    // visible.
    prop(p).mode = 5;
    restore(p);
    EXPECT_EQ(s.m.header(2), h2);
    EXPECT_EQ(prop(p).mode, 0);
  }
}

TEST_F(TileProps, RestoreTickNarrowsOverSixteenFramesThenSwapsInTheAlternative) {
  PassScene s;
  // The record is set up by hand in the pool's first slot and the spawn pass is not run, so the
  // scene supplies just the tiles and the alternative part list.
  const Ps1Address p = kPoolE0.first;
  auto& r = prop(p);
  r.flags = 3;
  r.spawn[0] = 1;
  r.tile = 1;
  r.alt_header = s.open;
  r.sub_step = 16;
  r.mode = 4;
  const u32 h1 = s.m.header(1);
  // The header and the key-off count are checked before the tick, so both must stay untouched
  // through the first fifteen calls. The X scale is 256 times the frames left: 4096 on the first
  // call, 256 on the sixteenth, which also makes the swap.
  for (i32 f = 16; f >= 1; --f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(s.m.header(1), h1);
    EXPECT_EQ(pc_snd_record(SND_SsUtKeyOffV)->count, 0u);
    st1d::Stg_tile_restore_tick(p);
    EXPECT_EQ(matrix_text(p), facing_matrix(1, 256 * f));
  }
  EXPECT_EQ(s.m.header(1), s.open);
  EXPECT_EQ(r.mode, 5);
  // Flags go from 3 to 1, so the last tick drops bit 1 and leaves bit 0 set.
  EXPECT_EQ(r.flags, 1);
  EXPECT_EQ(pc_snd_record(SND_SsUtKeyOffV)->count, 1u);
  EXPECT_EQ(pc_snd_record(SND_SsUtKeyOffV)->args[0], static_cast<u32>(kVoiceTileRestore));
}

TEST_F(TileProps, RestoreTickKeepsTheTilesHeaderForAnAlternativeOfZero) {
  PassScene s;
  const Ps1Address p = kPoolE0.first;
  prop(p).tile = 3;
  // One frame left makes this single tick the final one. The mode still moves on to 5 although no
  // header is swapped.
  prop(p).sub_step = 1;
  prop(p).mode = 4;
  const u32 h3 = s.m.header(3);
  st1d::Stg_tile_restore_tick(p);
  EXPECT_EQ(s.m.header(3), h3);
  EXPECT_EQ(prop(p).mode, 5);
}

}  // namespace
