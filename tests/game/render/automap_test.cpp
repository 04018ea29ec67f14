// The automap: the area's row chosen at entry, cells marked as a scripted
// player walks over frames, the visit bits a save restores, the stage
// marker and the full-screen map through the soft GPU.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr Ps1Address kBits = kMapVisitBitsAddr + 100;
constexpr Ps1Address kTypes = 0x80172000;
constexpr i32 kWidth = 10, kHeight = 6, kOriginX = -2560, kOriginZ = -1024;
constexpr u16 kClutX = 832, kClutY = 249;  // palette 0x3E74

class AutomapTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    kit_automap_rows({{3, 2, 8, 8, kMapVisitBitsAddr, 0, 0}, {3, 1, kWidth, kHeight, kBits, kOriginX, kOriginZ}});
    const i8 dx[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1}, dz[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    kit_bytes(kAutomapNeighbourDx, dx, 9);
    kit_bytes(kAutomapNeighbourDz, dz, 9);
    kit_words(kAutomapDrawAreas, {0, 320 | 240 << 16, 256 << 16, 320 | 240 << 16});
    game_block().stage = 3;
    game_block().area = 1;
    Map_visit_init(0);
    Hud_reset_work();
  }
  static void at_cell(i32 x, i32 z, i32 yaw = 0) {
    ps1_w16(kPlayerRecordAddr + 0x14, static_cast<u16>(kOriginX + 512 * x + 256));
    ps1_w16(kPlayerRecordAddr + 0x18, static_cast<u16>(kOriginZ + 512 * z + 256));
    ps1_w16(kPlayerRecordAddr + 0x56, static_cast<u16>(yaw));
  }
  static void frame() {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    Map_step_stage_marker();
  }
  static bool visited(i32 x, i32 z) { return (ps1_r8(kBits + (x + kWidth * z) / 8) & (0x80 >> (x & 7))) == 0; }
  static void visit(i32 x, i32 z) {
    const Ps1Address b = kBits + static_cast<u32>(x + kWidth * z) / 8;
    ps1_w8(b, static_cast<u8>(ps1_r8(b) & ~(0x80 >> (x & 7))));
  }
  // Page 13's texels: each 8-texel column block of rows 129-135 and 137-143
  // has its own palette index, entry k green level k.
  static void cell_texture() {
    for (u32 v = 129; v < 144; ++v)
      for (u32 u = 0; u < 80; ++u) {
        const u32 index = v < 137 ? 1 + u / 8 : (u < 24 ? 11 + u / 8 : 15);
        u16& w = vram[v * PC_VRAM_WIDTH + 832 + u / 4];
        w = static_cast<u16>((w & ~(0xF << (4 * (u % 4)))) | index << (4 * (u % 4)));
      }
    for (u32 k = 1; k < 16; ++k) vram[kClutY * PC_VRAM_WIDTH + kClutX + k] = static_cast<u16>(k << 5);
  }
  // The green a palette index shows through the cells' grey 0xC0.
  static u16 cell_green(u32 index) { return static_cast<u16>(((index * 0xC0) >> 7) << 5); }
};

// The entered area's row is chosen by stage and area; no cell types, no row,
// or a row only after the end marker turn the automap off.
TEST_F(AutomapTest, TheAreasRowIsSelectedAtEntry) {
  struct Case {
    i8 stage;
    u8 area;
    Ps1Address types;
    u32 word, index;
    Ps1Address bits;
  } cases[] = {
      {3, 1, kTypes, 3, 1, kBits},
      {3, 2, kTypes, 3, 0, kMapVisitBitsAddr},
      {3, 1, 0, 0, 9, 0},  // no cell types: off, the rest untouched
      {4, 1, kTypes, 0, 9, 0},
  };
  for (const Case& c : cases) {
    ps1_w32(kAutomapWord, 7);
    ps1_w32(kAutomapRowIndex, 9);
    ps1_w32(kAutomapBits, 0);
    game_block().stage = c.stage;
    game_block().area = c.area;
    Map_overlay_select_stage_row(c.types);
    EXPECT_EQ(ps1_r32(kAutomapWord), c.word) << int{c.stage} << "/" << int{c.area};
    EXPECT_EQ(ps1_r32(kAutomapRowIndex), c.index);
    EXPECT_EQ(ps1_r32(kAutomapBits), c.bits);
  }
  // A row past the end marker is never reached.
  kit_automap_rows({{3, 2, 8, 8, kMapVisitBitsAddr, 0, 0}});
  ps1_w8(kAutomapRowsAddr + 24, 3);
  ps1_w8(kAutomapRowsAddr + 25, 1);
  game_block().area = 1;
  Map_overlay_select_stage_row(kTypes);
  EXPECT_EQ(ps1_r32(kAutomapWord), 0u);
}

// A walk over frames marks the 3 x 3 cells around each position, only
// inside the area; the bit is picked by the column alone, so in this
// 10-wide area cells (0, 1) and (1, 1) share the bits of (8, 0) and (9, 0).
TEST_F(AutomapTest, CellsAroundTheWalkAreMarkedOverFrames) {
  Map_overlay_select_stage_row(kTypes);
  const std::vector<std::pair<i32, i32>> walk = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}};
  for (auto [x, z] : walk) {
    at_cell(x, z);
    frame();
  }
  std::set<std::pair<i32, i32>> want;
  for (auto [x, z] : walk)
    for (i32 dz = -1; dz <= 1; ++dz)
      for (i32 dx = -1; dx <= 1; ++dx)
        if (x + dx >= 0 && z + dz >= 0) want.insert({x + dx, z + dz});
  want.insert({8, 0});  // the aliases of (0, 1) and (1, 1)
  want.insert({9, 0});
  for (i32 z = 0; z < kHeight; ++z)
    for (i32 x = 0; x < kWidth; ++x) EXPECT_EQ(visited(x, z), want.count({x, z}) == 1) << x << "," << z;
  // Nothing outside the area's 8 bytes moved.
  for (u32 i = 0; i < kMapVisitBytes; ++i)
    if (kMapVisitBitsAddr + i < kBits || kMapVisitBitsAddr + i >= kBits + 8)
      ASSERT_EQ(ps1_r8(kMapVisitBitsAddr + i), 0xFF) << i;
  // Standing beyond the far edge marks only the cells inside.
  at_cell(kWidth, kHeight);
  frame();
  EXPECT_TRUE(visited(kWidth - 1, kHeight - 1));
  EXPECT_EQ(ps1_r8(kBits + 8), 0xFF);
  // With marking off nothing more is marked.
  ps1_w32(kAutomapWord, 2);
  at_cell(6, 4);
  frame();
  EXPECT_FALSE(visited(6, 4));
}

// Continuing restores the saved bits exactly; a new game shows nothing visited.
TEST_F(AutomapTest, ContinueRestoresTheSavedBits) {
  std::vector<u8> saved(kMapVisitBytes);
  for (u8& b : saved) b = static_cast<u8>(kit_rng()());
  kit_bytes(kSaveImageAddr + 0x1280, saved.data(), saved.size());
  Map_visit_init(1);
  for (u32 i = 0; i < kMapVisitBytes; ++i) ASSERT_EQ(ps1_r8(kMapVisitBitsAddr + i), saved[i]) << i;
  ps1_w8(kMapVisitBitsAddr + kMapVisitBytes, 0x5A);
  Map_visit_init(0);
  for (u32 i = 0; i < kMapVisitBytes; ++i) ASSERT_EQ(ps1_r8(kMapVisitBitsAddr + i), 0xFF) << i;
  EXPECT_EQ(ps1_r8(kMapVisitBitsAddr + kMapVisitBytes), 0x5A);
}

// The stage marker: an 11 x 11 window around the player from (8, 96),
// clipped to (14, 36, 54 x 54); visited cells in their type's texture over
// the grey frame, the arrow on the player's cell.
TEST_F(AutomapTest, StageMarkerPicture) {
  cell_texture();
  Map_overlay_select_stage_row(kTypes);
  struct Cell {
    i32 x, z;
    u8 type;
    u32 index;  // palette index the type's texture shows
  } cells[] = {{0, 0, 1, 1}, {3, 1, 12, 13}, {8, 5, 7, 8}, {6, 2, 10, 12}, {2, 4, 0, 2}, {9, 3, 3, 4}};
  for (const Cell& c : cells) {
    visit(c.x, c.z);
    ps1_w8(kTypes + c.x + kWidth * c.z, c.type);
  }
  ps1_w8(kAutomapNeighbourDx, 100);  // marks nothing: every neighbour lies outside
  for (u32 k = 1; k < 9; ++k) ps1_w8(kAutomapNeighbourDx + k, 100);
  at_cell(4, 2, 1024);
  frame();
  kit_draw_display();
  const u16 frame_grey = 8 | 8 << 5 | 8 << 10;
  // Cell (x, z) of the window whose first cell is (-1, -3) lies at
  // (8 + 6 (x + 1), 72 - 6 z).
  for (const Cell& c : cells) {
    const i32 sx = 8 + 6 * (c.x + 1), sy = 72 - 6 * c.z;
    const u16 want = c.x == 9 ? 0 : cell_green(c.index);  // column 9 lies right of the clip
    EXPECT_EQ(kit_pixel(sx + 2, sy + 2), want) << c.x << "," << c.z;
  }
  EXPECT_EQ(kit_pixel(8 + 6 * 2 + 2, 72 - 6 * 3 + 2), frame_grey);  // (1, 3) not visited
  EXPECT_EQ(kit_pixel(13, 50), 0);  // left of the rectangle
  EXPECT_EQ(kit_pixel(20, 35), 0);  // above it
  EXPECT_EQ(kit_pixel(67, 89), frame_grey);
  EXPECT_EQ(kit_pixel(68, 89), 0);
  // The arrow over the player's cell: yellow to red, no blue.
  const u16 centre = kit_pixel(8 + 6 * 5 + 3, 72 - 12 + 3);
  EXPECT_EQ(centre & 0x1F, 0x1F);
  EXPECT_EQ(centre >> 10 & 0x1F, 0);
  // The marker-off byte draws nothing; the HUD sliding takes the marker along.
  ps1_w8(kMarkerOffByte, 1);
  frame();
  EXPECT_TRUE(kit_display_prims().empty());
  ps1_w8(kMarkerOffByte, 0);
}

// While the HUD slides the marker follows its offsets, and once its right
// edge is left of the screen nothing is drawn; shown, the offsets return.
TEST_F(AutomapTest, TheMarkerFollowsTheSlidingHud) {
  Map_overlay_select_stage_row(kTypes);
  at_cell(4, 2);
  auto frame_prim = []() -> std::vector<u32> {
    for (const KitPrim& p : kit_display_prims())
      if (p.code() == 0x2A) return p.words;
    return {};
  };
  struct Case {
    i32 hud_x;
    bool drawn;
  } cases[] = {{-40, true}, {-60, true}, {-61, false}};
  for (const Case& c : cases) {
    ps1_w32(kHudHidden, 1);
    ps1_w32(kHudOffsetX, static_cast<u32>(c.hud_x));
    ps1_w32(kHudOffsetY, 96);
    frame();
    const auto w = frame_prim();
    EXPECT_EQ(!w.empty(), c.drawn) << c.hud_x;
    EXPECT_EQ(kit_display_prims().empty(), !c.drawn) << c.hud_x;
    if (!w.empty()) EXPECT_EQ(w[1], kit_xy(c.hud_x + 6, 36));
  }
  ps1_w32(kHudHidden, 0);
  frame();
  EXPECT_EQ(static_cast<i32>(ps1_r32(kHudOffsetX)), 8);
  EXPECT_EQ(frame_prim().at(1), kit_xy(14, 36));
}

// The full-screen map: held pad directions scroll 2 pixels a frame up to
// 32; the whole area is centred on the screen over the backdrop.
TEST_F(AutomapTest, FullScreenMapScrollsAndShowsTheWholeArea) {
  cell_texture();
  Map_overlay_select_stage_row(kTypes);
  visit(0, 0);
  ps1_w8(kTypes, 1);
  kit_words(kAutomapBackdropTop, {0x00402010, 0x00402010, 0x00402010, 0x00402010});
  kit_words(kAutomapBackdropBottom, {0x00402010, 0x00402010, 0x00402010, 0x00402010});
  // The fade tables the map's fade-in reads.
  ps1_w16(kFadeStartLevels, 1);
  ps1_w16(kFadeSpeeds, 8);
  kit_words(kFadeModeTable, {game_fn_addr(Fade_task)});
  GameStateBlock& b = game_block();
  b.state = kStateSelectMap;
  b.sub_state = 0;
  Map_view_state(kGameStateBlockAddr);
  EXPECT_EQ(b.sub_state, 1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40, 0x40);
  EXPECT_EQ(fade_work().speed, 8);  // fade 0 started
  struct Step {
    u16 held;
    u32 frames;
    i16 x, y;
  } steps[] = {{0x0020, 10, 20, 0}, {0x0020, 10, 32, 0}, {0x0010 | 0x0080, 3, 26, -6}, {0x0040, 40, 26, 32}};
  for (const Step& s : steps) {
    ps1_w16(kPad1HeldMask, s.held);
    for (u32 f = 0; f < s.frames; ++f) {
      ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
      scratch<u32>(kScratchPrimNext) = kKitPrimArea;
      Map_view_state(kGameStateBlockAddr);
    }
    EXPECT_EQ(static_cast<i16>(ps1_r16(kAutomapScrollX)), s.x);
    EXPECT_EQ(static_cast<i16>(ps1_r16(kAutomapScrollY)), s.y);
  }
  kit_draw_display();
  // Cell (0, 0) of the 10 x 6 map: origin (160 + 26 - 30, 120 + 32 + 18) = (156, 170), one cell up.
  EXPECT_EQ(kit_pixel(158, 166), cell_green(1));
  EXPECT_EQ(kit_pixel(164, 166), 2 | 4 << 5 | 8 << 10);  // the backdrop beside it
  EXPECT_EQ(kit_pixel(2, 2), 2 | 4 << 5 | 8 << 10);
  // Triangle goes back to play, the player's looping sounds again: his dash runs on.
  ps1_w8(kPlayerRecordAddr + 9, 3);
  ps1_w8(kPlayerRecordAddr + 10, 4);
  kit_sound_queue_reset();
  ps1_w16(kPad1PressedMask, 0x1000);
  Map_view_state(kGameStateBlockAddr);
  EXPECT_EQ(kit_sound_queue_ids(), std::vector<i32>{140});
  EXPECT_EQ(b.state, kStatePlay);
  EXPECT_EQ(b.sub_state, 1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40, 0);
}

// MENDED: a row's visited bits must lie inside MapVisitBits.
TEST_F(AutomapTest, VisitedBitsOutsideTheSetAreFatal) {
  for (Ps1Address bits : {kMapVisitBitsAddr - 1, kMapVisitBitsAddr + kMapVisitBytes - 7, 0x80010000u}) {
    kit_automap_rows({{3, 1, kWidth, kHeight, bits, 0, 0}});
    EXPECT_DEATH(Map_overlay_select_stage_row(kTypes), "automap: visited bits at 0x\\w+ \\(8 bytes\\) outside MapVisitBits");
  }
  kit_automap_rows({{3, 1, kWidth, kHeight, kMapVisitBitsAddr + kMapVisitBytes - 8, 0, 0}});
  Map_overlay_select_stage_row(kTypes);
  EXPECT_EQ(ps1_r32(kAutomapWord), 3u);
}

}  // namespace
