// Door panels through door passages: the cycle of their modes with the tile's
// part-list header, sounds and flags frame by frame, the stage-door variant,
// two panels sharing the moving flag, the spawn-pass record, the dimming
// between camera and player; the tip-over prop's tile swap and the tile
// cube's frame routine.
#include <cstring>
#include <string>
#include <vector>

#include "game/stages/st03/st03.h"
#include "game/stages/st04/st04.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st09/st09.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st11/st11.h"
#include "game/stages/st12/st12.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "game/stages/st19/st19.h"
#include "game/stages/st1a/st1a.h"
#include "game/stages/st1b/st1b.h"
#include "tests/game/kit/door_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

// One set of door routines under test. lay() installs run as the routine of the tile-prop kind and
// writes rows word by word into the table at modes, so mode m sits at modes + 4 * m; tile_props
// matters just to the spawn-pass test.
struct Overlay {
  const char* what;
  u32 stage;
  Ps1Address modes, tile_props;
  i32 (*run)(Ps1Address);
  std::vector<u32> rows;  // modes 0-5
};
// Rows follow the mode numbers: 0 set up, 1 wait for a passage, 2 shrink, 3 stay hidden, 4 regrow,
// 5 put the tile back. The routines of modes 3 and 5 are parameters, so a namespace that names
// them differently can still use the macro.
#define DOOR_ROWS(o, start, restore)                                                                           \
  {game_fn_addr(o::Stg_obj_squash_init), game_fn_addr(o::Stg_door_open_on_flag_7B1_at_tile),                   \
   game_fn_addr(o::Stg_obj_squash_x_hide), game_fn_addr(o::start), game_fn_addr(o::Stg_obj_regrow_x),          \
   game_fn_addr(o::restore)}
// The list is a function-local static, so the pointer lay() keeps to an entry stays valid for the
// whole run. Tests that need a single overlay take entry 0, so the order matters to them.
const std::vector<Overlay>& overlays() {
  static const std::vector<Overlay> o = {
      {"0E", 0x0E, 0x80110B24, 0x801109D4, st0e::Stg_obj_squash_run,
       DOOR_ROWS(st0e, Stg_obj_regrow_start_on_flags, Stg_tile_trigger_restore_node)},
      {"13", 0x13, 0x80117C94, 0x80117B44, st13::Stg_obj_squash_run,
       DOOR_ROWS(st13, Stg_obj_regrow_start_on_flags, Stg_tile_trigger_restore_node)},
      {"14", 0x14, 0x801159C8, 0x80115878, st14::Stg_obj_squash_run,
       DOOR_ROWS(st14, Stg_obj_regrow_start_on_flags, Stg_tile_trigger_restore_node)},
      {"1A", 0x1A, 0x801335A8, 0x80133458, st1a::Stg_obj_squash_run,
       DOOR_ROWS(st1a, Stg_obj_regrow_start_on_flags, Stg_tile_trigger_restore_node)},
      {"09", 0x09, 0x8011E914, 0x8011E7C4, st09::Stg_obj_squash_run,
       {game_fn_addr(st09::Stg_obj_squash_init), game_fn_addr(st09::Stg_door_open_on_flag_7B1_at_tile_b),
        game_fn_addr(st09::Stg_obj_squash_x_hide), game_fn_addr(st09::Stg_tile_trigger_start_close),
        game_fn_addr(st09::Stg_obj_regrow_x), game_fn_addr(st09::Stg_tile_trigger_restore_node)}},
      // Stage 09's second link of the modes, laid in the same table.
      {"09, second link", 0x09, 0x8011E914, 0x8011E7C4, st09::Stg_obj_squash_run,
       {game_fn_addr(st09::Stg_obj_squash_init_E5CC), game_fn_addr(st09::Stg_door_open_on_flag_7B1_at_tile),
        game_fn_addr(st09::Stg_obj_squash_x_hide_E5CC), game_fn_addr(st09::Stg_tile_trigger_start_close),
        game_fn_addr(st09::Stg_obj_regrow_x_E5CC), game_fn_addr(st09::Stg_tile_trigger_restore_node_2)}},
  };
  return o;
}

TilePropRecord& panel(Ps1Address a) { return ps1_rec<TilePropRecord>(a); }
i16 width(Ps1Address a) { return panel(a).matrix[0][0]; }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }
// Turns the matrix into text, row by row, so one comparison covers every element and a failure
// prints both matrices in full.
std::string matrix_of(Ps1Address a) {
  std::string s;
  for (const auto& row : panel(a).matrix)
    for (i16 v : row) s += std::to_string(v) + " ";
  return s;
}
// The expected matrix for a panel of width w, where 4096 is full size. It is built in scratch
// memory at 0x801F0000, which the next call overwrites; the text returned is a copy. A facing
// counts quarter turns, so facing 1 gives an angle of 1024 out of 4096.
std::string panel_matrix(i32 facing, i32 w) {
  tile_prop_matrix(0x801F0000, w, 4096, 4096, facing * 1024);
  return matrix_of(0x801F0000);
}

// A 3 x 3 window with the panels' tile 3 at cell (1, 1), its opening part
// list `open_`; the camera 1,500 units south of the tile looking north.
class DoorPanels : public ObjectTest {
 protected:
  // Must run before place(), which reads the tile's header and open_ from the map made here. Tests
  // call it again for each overlay inside one fixture, so it builds a new map and writes the mode
  // table afresh.
  void lay(const Overlay& o) {
    ov_ = &o;
    m_ = std::make_unique<KitDoorMap>(o.stage, 0, 3, 3);
    m_->tile(1, 1, 3, 0x1300);
    open_ = m_->part_list(0x300);
    m_->kind(kKindTileProp, game_fn_addr(o.run));
    for (u32 i = 0; i < o.rows.size(); ++i) ps1_w32(o.modes + 4 * i, o.rows[i]);
    for (u8 v : {0, 1}) m_->model_row(kKindTileProp, v, 0x80191000 + v);
    kit_view(640, -100, -732, 0, 0);
    m_->player_in(0, 0);
    // These flags outlive a pass of the overlay loop. A passage or stage door left over from the
    // previous overlay would otherwise open or hold the new panel.
    for (u32 f : {kFlagDoorChangesStage, kFlagDoorPassage, kFlagTileGateMoving}) Sce_flag_clear(f);
  }
  // A panel on tile 3 as the spawn pass leaves it.
  Ps1Address place(u32 slot, u8 facing = 1, u8 serial = 5, i16 x = 768) {
    std::memset(ps1_to_host(kPoolE0.first + slot * kPoolE0.size + 2), 0, kPoolE0.size - 2);  // its id kept
    const Ps1Address a = kit_place(kPoolE0, slot, kTilePropSpawnFlags, kKindTileProp);
    auto& p = panel(a);
    p.subtype = 0;
    p.spawn[0] = facing;
    p.spawn[1] = serial;
    tile_prop_matrix(a, 4096, 4096, 4096, facing * 1024);
    // The two headers the panel switches between: the one the tile has now, restored at the end of
    // the cycle, and the open list. Placing a panel while its tile is open would save the wrong
    // one.
    p.saved_header = m_->header(3);
    p.alt_header = open_;
    p.pos[0] = x;
    p.pos[1] = -64;
    p.pos[2] = 768;
    p.tile = 3;
    return a;
  }
  const Overlay* ov_ = nullptr;
  std::unique_ptr<KitDoorMap> m_;
  Ps1Address open_ = 0;
};

// One whole cycle for each overlay. A passage alone does not start it: the player must also stand
// in the panel's own cell, which is why the first trigger, with the player in cell (0, 0), leaves
// the panel in mode 1.
TEST_F(DoorPanels, APassageShrinksThePanelOpensTheTileAndItRegrowsWhenThePlayerLeaves) {
  for (const Overlay& o : overlays()) {
    SCOPED_TRACE(o.what);
    lay(o);
    const Ps1Address p = place(0);
    const u32 own = m_->header(3);
    KitDoorMap::frame();
    EXPECT_EQ(panel(p).mode, 1);
    EXPECT_EQ(panel(p).flags, 7);
    KitDoorMap::map_trigger_door();  // a door of another cell
    KitDoorMap::frame();
    EXPECT_EQ(panel(p).mode, 1);
    m_->player_in(1, 1);
    KitDoorMap::frame();
    ASSERT_EQ(panel(p).mode, 2);
    EXPECT_TRUE(flag(kFlagTileGateMoving));
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundTileGateOpen});

    // 4096 first, 256 last; the tile opens with the last frame.
    for (i32 f = 16; f >= 1; --f) {
      SCOPED_TRACE(f);
      // Checked before the frame runs, so the tile must still have its own header going into the
      // 16th shrinking frame, and the open list appears only after it.
      EXPECT_EQ(m_->header(3), own);
      KitDoorMap::frame();
      EXPECT_EQ(matrix_of(p), panel_matrix(1, 256 * f));
      // With f = 1, the 16th frame, the moving flag falls and bit 2 of the panel's flags goes off,
      // which hides the panel. Up to f = 2 both are still set.
      EXPECT_EQ(flag(kFlagTileGateMoving), f != 1);
      EXPECT_EQ(panel(p).flags & 2, f == 1 ? 0 : 2);
    }
    EXPECT_EQ(panel(p).mode, 3);
    EXPECT_EQ(m_->header(3), open_);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundTileGateOpened});

    for (u32 i = 0; i < 5; ++i) KitDoorMap::frame();  // hidden while the player stays
    EXPECT_EQ(panel(p).mode, 3);
    EXPECT_EQ(panel(p).flags & 2, 0);
    m_->player_in(2, 1);
    KitDoorMap::frame();
    // This frame only starts the closing: it ends the passage, raises the moving flag and shows
    // the panel again. The first regrowing step, 256 wide, comes one frame later.
    ASSERT_EQ(panel(p).mode, 4);
    EXPECT_FALSE(flag(kFlagDoorPassage));
    EXPECT_TRUE(flag(kFlagTileGateMoving));
    EXPECT_EQ(panel(p).flags & 2, 2);
    EXPECT_EQ(width(p), 0);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundTileGateClose});

    // 256 first, 4096 last; the tile stays open until mode 5.
    for (i32 f = 1; f <= 16; ++f) {
      SCOPED_TRACE(f);
      KitDoorMap::frame();
      EXPECT_EQ(matrix_of(p), panel_matrix(1, 256 * f));
      EXPECT_EQ(m_->header(3), open_);
      EXPECT_EQ(flag(kFlagTileGateMoving), f != 16);
    }
    EXPECT_EQ(panel(p).mode, 5);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundTileGateClosed});
    // Mode 5 takes a frame of its own: it gives the tile its saved header back and returns to mode
    // 0. The frame after that runs the set-up again, leaving the panel in mode 1, ready for
    // another passage.
    KitDoorMap::frame();
    EXPECT_EQ(m_->header(3), own);
    EXPECT_EQ(panel(p).mode, 0);
    KitDoorMap::frame();
    EXPECT_EQ(panel(p).mode, 1);
  }
}

TEST_F(DoorPanels, ForAStageDoorTheHiddenPanelWaitsForTheDoorSceneToEndThePassage) {
  for (const Overlay& o : overlays()) {
    SCOPED_TRACE(o.what);
    lay(o);
    const Ps1Address p = place(0);
    KitDoorMap::frame();
    KitDoorMap::map_trigger_stage_door();
    KitDoorMap::door_scene_passage(true);
    m_->player_in(1, 1);
    // One frame to notice the passage and enter mode 2, then 16 frames of shrinking, so the panel
    // is hidden after 17.
    for (u32 i = 0; i < 17; ++i) KitDoorMap::frame();
    ASSERT_EQ(panel(p).mode, 3);
    m_->player_in(2, 1);
    for (u32 i = 0; i < 3; ++i) KitDoorMap::frame();
    EXPECT_EQ(panel(p).mode, 3);  // off the tile, but the passage runs
    KitDoorMap::door_scene_passage(false);
    m_->player_in(1, 1);  // where the player stands no longer counts
    KitDoorMap::frame();
    EXPECT_EQ(panel(p).mode, 4);
    EXPECT_TRUE(flag(kFlagDoorChangesStage));
    EXPECT_EQ(panel(p).colour, kDoorPanelOpaque);
  }
}

// Both panels share one moving flag with no count of its users. Panel a notices the passage one
// frame before b, so a's last shrinking step clears the flag while b has a step left.
TEST_F(DoorPanels, TheFirstPanelToFinishClearsTheMovingFlag) {
  lay(overlays()[0]);
  const Ps1Address a = place(0), b = place(1);
  KitDoorMap::frame();
  panel(b).mode = 0;  // b starts a frame later
  KitDoorMap::map_trigger_door();
  m_->player_in(1, 1);
  KitDoorMap::frame();
  EXPECT_EQ(panel(a).mode, 2);
  EXPECT_EQ(panel(b).mode, 1);
  // Panel a uses these 16 frames to shrink fully. Panel b spends the first on entering mode 2 and
  // shrinks for 15, which leaves its sub-step at 16 - 15 = 1.
  for (u32 i = 0; i < 16; ++i) KitDoorMap::frame();
  EXPECT_EQ(panel(a).mode, 3);
  EXPECT_EQ(panel(b).mode, 2);
  EXPECT_EQ(panel(b).sub_step, 1);
  EXPECT_FALSE(flag(kFlagTileGateMoving));  // though b still shrinks
  KitDoorMap::frame();
  EXPECT_EQ(panel(b).mode, 3);
}

TEST_F(DoorPanels, ASpawnPassRecordPlacesThePanelsOfItsTilesAndFreesItself) {
  for (const Overlay& o : overlays()) {
    // The second-link entry has the same stage, tables and run routine as the plain 09 entry, so
    // it is recognised by its mode 0 routine.
    if (o.rows[0] == game_fn_addr(st09::Stg_obj_squash_init_E5CC)) continue;
    SCOPED_TRACE(o.what);
    lay(o);
    // The node names its open list by key 0x55, and the key table turns that into open_, the value
    // expected in each new panel's alt_header. The node's 0x1300 is the word lay() gave tile 3.
    m_->keys({{0x55, open_}});
    m_->tile_props(o.tile_props, m_->nodes({{0x55, 0x1300, 0, 0, 0, {0x01, 0x13}}}));
    const Ps1Address s = kit_place(kPoolE0, 7, kTilePropSpawnFlags, kKindTileProp);
    panel(s).subtype = kDoorPanelSpawnPass;
    KitDoorMap::frame();
    EXPECT_FALSE(taken(kPoolE0, s));
    const std::vector<Ps1Address> live = kit_live_props();
    ASSERT_EQ(live.size(), 2u);
    for (Ps1Address p : live) {
      EXPECT_EQ(panel(p).kind, kKindTileProp);
      EXPECT_EQ(panel(p).tile, 3);
      EXPECT_EQ(panel(p).alt_header, open_);
      // The new panels have not run yet when the frame ends; their set-up is left to a later
      // frame.
      EXPECT_EQ(panel(p).mode, 0);
    }
  }
}

// A zero alt_header must not be written to the tile. The panel still runs through its modes and
// hides, but the tile keeps the header it had.
TEST_F(DoorPanels, OpeningATileWhoseListIsMissingKeepsTheTilesHeader) {
  lay(overlays()[0]);
  const Ps1Address p = place(0, 1, 9);
  const u32 own = m_->header(3);
  panel(p).alt_header = 0;  // the node's key was not in the key table
  KitDoorMap::frame();
  KitDoorMap::map_trigger_door();
  m_->player_in(1, 1);
  for (u32 i = 0; i < 17; ++i) KitDoorMap::frame();
  EXPECT_EQ(panel(p).mode, 3) << "opened";
  EXPECT_EQ(m_->header(3), own);
}

TEST_F(DoorPanels, DimmedBetweenTheCameraAndThePlayerUnlessAStageDoorRuns) {
  struct Case {
    const char* what;
    // The line from the camera to the player decides the case by where it crosses z 768. For a
    // player at (1000, 1300) that is x 640 + 360 * 1500 / 2032, about 905, inside the span 768 to
    // 1280. For x 1600 it is about 1348, past the end. With the panel at 640, a player at x 640
    // meets the very edge, which does not count, and one at x 700 crosses at about 684, inside.
    i32 px, pz;
    u8 facing;
    i16 x;  // the panel's x; its span reaches 512 east at facing 0
    bool stage_door, dimmed;
  };
  // The camera looks north from (640, -732); the panel stands at z 768.
  for (const Case& c : {Case{"behind the panel", 1000, 1300, 0, 768, false, true},
                        Case{"behind, a stage door running", 1000, 1300, 0, 768, true, false},
                        Case{"beside the panel", 1600, 1300, 0, 768, false, false},
                        Case{"in front of the panel", 1000, 300, 0, 768, false, false},
                        Case{"behind, the panel edge-on", 1000, 1300, 1, 768, false, false},
                        Case{"behind, on the line of sight of its edge", 640, 1300, 0, 640, false, false},
                        Case{"behind, just inside its edge", 700, 1300, 0, 640, false, true}})
    for (const Overlay& o : overlays()) {
      SCOPED_TRACE(testing::Message() << c.what << " " << o.what);
      lay(o);
      const Ps1Address p = place(0, c.facing, 5, c.x);
      if (c.stage_door) KitDoorMap::map_trigger_stage_door();
      m_->player_at(c.px, c.pz);
      // A single frame is enough, as the colour is already chosen in the frame that runs mode 0.
      KitDoorMap::frame();
      EXPECT_EQ(panel(p).colour, c.dimmed ? kDoorPanelDimmed : kDoorPanelOpaque);
    }
}

// Through the soft GPU: a panel of one textured square (a full-bright
// texel) drawn with the colour its test chose, over a black screen.
TEST_F(DoorPanels, APanelIsDrawnSeeThroughForAViewThroughItAndSolidBesideIt) {
  struct Case {
    const char* what;
    i32 px;
    // A 15-bit pixel: five bits each of red, green and blue from the bottom up, so 7 << 5 is green
    // 7, with the mask bit on top.
    u16 centre;  // the picture's pixel at the panel's centre
  };
  // Dimmed: the texel at half brightness (green 31 x 0x40 / 0x80 = 15),
  // then averaged with the black behind it (semi-transparency mode 0): 7,
  // the texel's mask bit kept.
  for (const Case& c : {Case{"seen through", 1000, 0x8000 | 7 << 5}, Case{"beside it", 1600, kKitTexel}}) {
    SCOPED_TRACE(c.what);
    kit_render_setup();  // an empty screen and world table
    lay(overlays()[0]);
    KitStage stage;
    KitSection square;
    square.verts = {{-64, -64, 0}, {64, -64, 0}, {-64, 64, 0}, {64, 64, 0}};
    square.quads = {{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}}};
    square.tex_word = kKitPaletteField | kKitTexPage;
    const Ps1Address mesh = kit_model_set_mesh(stage, {square});
    const Ps1Address p = place(0, 0);
    panel(p).model = kit_model_set(stage, {mesh, mesh, mesh});
    m_->player_at(c.px, 1300);
    // The frame has to come before the draw, since it sets the colour and the flags that the draw
    // uses.
    KitDoorMap::frame();
    Model_draw_placed(p + 0x14, panel(p).flags);
    const auto prims = kit_world_prims();
    ASSERT_EQ(prims.size(), 1u);
    // Words 1 and 7 of a flat textured quad hold its first and fourth corners, x in the low half
    // and y in the high half. These corners lie opposite each other, so their mean is the centre.
    const u32 tl = prims[0].words[1], br = prims[0].words[7];
    const i32 cx = (static_cast<i16>(tl) + static_cast<i16>(br)) / 2;
    const i32 cy = (static_cast<i16>(tl >> 16) + static_cast<i16>(br >> 16)) / 2;
    kit_draw_world();
    EXPECT_EQ(kit_pixel(cx, cy), c.centre);
    EXPECT_EQ(kit_pixel(static_cast<i16>(tl) - 2, cy), 0);  // outside the panel
  }
}

// The prop's set-up looks up the cell word under one of two points. A positive word is a tile
// number, and that tile gets the standing shape's header; 0 and negative words change no tile,
// while the record itself is set up the same way in every case.
TEST_F(DoorPanels, TheTipOverPropSwapsItsTileToTheStandingShapeOnlyWhereATileLies) {
  struct Case {
    const char* what;
    u8 which;
    i16 word;  // the rectangle's cell word under its point
    bool swapped;
  };
  using SetUp = i32 (*)(Ps1Address);
  for (SetUp set_up : {SetUp{st0e::Stg_init_and_set_tile_node}, SetUp{st13::Stg_init_and_set_tile_node},
                       SetUp{st14::Stg_init_and_set_tile_node}})
    for (const Case& c : {Case{"the first tile", 0, 5, true}, Case{"the second tile", 1, 6, true},
                          Case{"outside the tiles", 0, 0, false}, Case{"a terrain cell", 1, -3, false}}) {
      SCOPED_TRACE(c.what);
      // Rectangle 2 covers cells x 52-59 at z 46: the second point's cell
      // first, the first point's last.
      kit_words(kStageSubgridTableAddr + 16, {52 | 46 << 8 | 8 << 16 | 1 << 24, 0x80190000});
      for (u32 i = 0; i < 8; ++i) ps1_w16(0x80190000 + 2 * i, 0);
      // Offset 14 is cell 7, x 59, for the first point; offset 0 is x 52 for the second. The other
      // cells stay 0, so reading the wrong cell finds no tile.
      ps1_w16(0x80190000 + (c.which ? 0 : 14), c_u16(c.word));
      kit_words(kKeyTableAddr, {0x61302, 0x80191100, 0x61402, 0x80191200, 0, 0});
      // Every tile gets a header of its own, so a swap that hits the wrong tile shows up below.
      for (u32 t = 0; t < 8; ++t) ps1_w32(tile_addr(t) + 8, 0x80191000 + t);
      model_row(0x2E, 2, 0xE0);
      const Ps1Address r = kit_place(kPoolE0, 3, 1, 0x2E);
      ps1_w8(r + 3, 2);
      ps1_w8(r + 0x0C, c.which);
      // Filled with nonzero words so that the zero checks below prove the set-up clears these
      // fields.
      kit_words(r + 0x30, {0x11111111, 0x22222222});
      set_up(r);
      EXPECT_EQ(ps1_r8(r), 7);
      EXPECT_EQ(ps1_r32(r + 0x14), model_of(0x2E, 2));
      EXPECT_EQ(ps1_r32(r + 0x40), 0x2C808080u);
      EXPECT_EQ(ps1_r16(r + 0x08), 1);
      EXPECT_EQ(ps1_r8(r + 0x0D), 40);
      EXPECT_EQ(ps1_r8(r + 0x0E), 120);
      EXPECT_EQ(ps1_r32(r + 0x30), 0u);
      EXPECT_EQ(ps1_r16(r + 0x34), 0);
      for (u32 t = 0; t < 8; ++t) {
        const bool swapped = c.swapped && t == static_cast<u32>(c.word);
        EXPECT_EQ(ps1_r32(tile_addr(t) + 8), swapped ? (c.which ? 0x80191200u : 0x80191100u) : 0x80191000u + t)
            << t;
      }
    }
}

// The log is a function-local static because the mode routines are plain function pointers and
// cannot carry a reference to it.
std::vector<std::string>& cube_calls() {
  static std::vector<std::string> c;
  return c;
}
template <u32 N>
i32 cube_mode(Ps1Address r) {
  cube_calls().push_back(std::to_string(N) + "@" + std::to_string(r & 0xFFFF));
  return 0;
}

TEST_F(DoorPanels, TheTileCubeRunsTheRoutineOfItsModeAndModesFiveAndSixDoNothing) {
  struct Cube {
    u32 stage;
    Ps1Address modes;
    i32 (*run)(Ps1Address);
    u32 idle5, idle6;
  };
// The run routine and the two idle routines come from the stage's namespace; the address is that
// of the stage's own mode table.
#define CUBE(o, stage, at) \
  Cube { stage, at, o::Stg_dispatch_tile_cube_state, game_fn_addr(o::Stg_idle_tile_cube_5), game_fn_addr(o::Stg_idle_tile_cube_6) }
  const Cube cubes[] = {CUBE(st03, 0x03, 0x80117460), CUBE(st04, 0x04, 0x8010CBB8), CUBE(st05, 0x05, 0x80137618),
                        CUBE(st06, 0x06, 0x801258E8), CUBE(st08, 0x08, 0x801140FC), CUBE(st10, 0x10, 0x801148E8),
                        CUBE(st11, 0x11, 0x8010E14C), CUBE(st12, 0x12, 0x80108B68), CUBE(st19, 0x19, 0x8011822C),
                        CUBE(st1b, 0x1B, 0x8010EB24)};
#undef CUBE
  KitRows rows;
  // Modes 0 to 4 point at made-up addresses bound to logging functions, so the test sees which
  // entry was called and with which record. Modes 5 and 6 keep the stage's real routines.
  rows.add(0x80FF0000, cube_mode<0>);
  rows.add(0x80FF0004, cube_mode<1>);
  rows.add(0x80FF0008, cube_mode<2>);
  rows.add(0x80FF000C, cube_mode<3>);
  rows.add(0x80FF0010, cube_mode<4>);
  rows.install();
  for (const Cube& c : cubes) {
    SCOPED_TRACE(c.stage);
    kit_stage(c.stage, 0);
    kit_words(c.modes, {0x80FF0000, 0x80FF0004, 0x80FF0008, 0x80FF000C, 0x80FF0010, c.idle5, c.idle6});
    const Ps1Address r = kit_place(kPoolE0, 2, 5, 0x31);
    cube_calls().clear();
    for (u8 m = 0; m < 7; ++m) {
      // The mode is set by hand for each turn, as the logging functions do not advance it. The
      // copy is taken after this write, so the comparison shows only what the routine changed.
      ps1_w8(r + 8, m);
      std::vector<u8> before(80);
      std::memcpy(before.data(), ps1_to_host(r), 80);
      c.run(r);
      if (m >= 5) EXPECT_EQ(std::memcmp(before.data(), ps1_to_host(r), 80), 0) << int(m);
    }
    const std::string at = std::to_string(r & 0xFFFF);
    // Exactly five entries in mode order: a dispatch off by one, a wrong record or a logged call
    // from modes 5 and 6 would all change the list.
    EXPECT_EQ(cube_calls(), (std::vector<std::string>{"0@" + at, "1@" + at, "2@" + at, "3@" + at, "4@" + at}));
  }
}

}  // namespace
