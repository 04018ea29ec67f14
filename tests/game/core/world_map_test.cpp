// The island map screen over frames: the opening, the page flips with the
// packs they read from a written disc, the leave back to play, the marker's
// place by stage, and one picture through the soft GPU.
#include <gtest/gtest.h>

#include <vector>

#include "console/gpu/gpu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/core/screen_frames.h"

namespace {

using screen_frames::kPackMarker;

constexpr u16 kLeft = 0x0080, kRight = 0x0020, kL1 = 0x0400, kR1 = 0x0800, kCross = 0x4000, kTriangle = 0x1000,
              kStart = 0x0008, kSelect = 0x0001;
// The page packs as the test's boot table lists them: early pages, then late.
constexpr u32 kPagePacks[5] = {40, 41, 42, 43, 44};

class WorldMap : public screen_frames::ScreenGame {
 protected:
  void SetUp() override {
    ScreenGame::SetUp();
    stand_ins_reset();
    fade_kit::lay_tables();
    for (u32 i = 0; i < 5; ++i) ps1_w16(kIslandMapPagePacks + 2 * i, static_cast<u16>(kPagePacks[i]));
    marker_packs({21, 33, 35, 40, 41, 42, 43, 44});
    game_block().state = kStateSelectScreen;
    game_block().stage = 5;
  }
  std::vector<i32> run(u16 pressed = 0) {
    return step([] { Island_map_screen_state(kGameStateBlockAddr); }, pressed);
  }
  // Frames until the screen shows a page (sub-state 2, step 0).
  void open() {
    for (u32 n = 0; n < 200 && !(game_block().sub_state == 2 && map().step == 0); ++n) run();
    ASSERT_EQ(game_block().sub_state, 2);
  }
  // One press, then frames until the page is loaded again.
  std::vector<i32> press(u16 pressed) {
    const std::vector<i32> sounds = run(pressed);
    for (u32 n = 0; n < 200 && map().step != 0; ++n) run();
    return sounds;
  }
  static IslandMapWork& map() { return ps1_rec<IslandMapWork>(kIslandMapWorkAddr); }
  static u8 control() { return ps1_r8(kPlayerRecordAddr + kPlayerControlOffset); }
};

TEST_F(WorldMap, OpeningHoldsThePlayerAndLoadsTheMapPackOfTheChapter) {
  for (const u8 sub_area : {u8{8}, u8{9}}) {
    game_block().sub_state = 0;
    game_block().sub_area = sub_area;
    ps1_w32(kPackMarker, 0);
    map().page = 2;
    run();
    EXPECT_EQ(control() & 0x40, 0x40);
    EXPECT_EQ(fade_kit::started(), "fade 0");
    open();
    EXPECT_EQ(ps1_r32(kPackMarker), sub_area > 8 ? 35u : 33u);
    EXPECT_EQ(map().late_map, sub_area > 8 ? 1 : 0);
    EXPECT_EQ(map().page, 0);
  }
}

struct PageRow {
  u16 pressed;
  u8 page;               // after the press
  std::vector<i32> sounds;
  u32 pack;              // the pack read last
};

TEST_F(WorldMap, PagesFlipAndWrapOnTheEarlyMap) {
  open();
  const std::vector<PageRow> rows = {
      {kLeft, 1, {130}, 41},          // below page 0: the last page
      {kRight, 0, {130}, 40},         // past the last: page 0
      {kCross | kL1, 0, {}, 40},      // a next and a previous together: nothing
      {kR1, 1, {130}, 41},
      {kL1, 0, {130}, 40},
      {kRight | kCross, 1, {130}, 41},  // two buttons of one group: one page
      {0, 1, {}, 41},
  };
  for (const PageRow& r : rows) {
    SCOPED_TRACE(r.pressed);
    EXPECT_EQ(press(r.pressed), r.sounds);
    EXPECT_EQ(map().page, r.page);
    EXPECT_EQ(ps1_r32(kPackMarker), r.pack);
    EXPECT_EQ(game_block().sub_state, 2);
  }
}

TEST_F(WorldMap, TheLateMapRunsThroughThreePagesOfItsOwnPacks) {
  game_block().sub_area = 12;
  open();
  const std::vector<PageRow> rows = {
      {kRight, 1, {130}, 43}, {kRight, 2, {130}, 44}, {kRight, 0, {130}, 42},
      {kLeft, 2, {130}, 44},  {kL1, 1, {130}, 43},
  };
  for (const PageRow& r : rows) {
    SCOPED_TRACE(r.pressed);
    EXPECT_EQ(press(r.pressed), r.sounds);
    EXPECT_EQ(map().page, r.page);
    EXPECT_EQ(ps1_r32(kPackMarker), r.pack);
  }
}

TEST_F(WorldMap, NothingIsDrawnWhileAPageLoads) {
  open();
  run(kRight);
  ASSERT_NE(map().step, 0);
  while (map().step != 0) {
    run();
    if (map().step != 0) EXPECT_TRUE(kit_display_prims().empty());
  }
}

TEST_F(WorldMap, LeavingReturnsToPlayOnlyAfterThePlayPackIsRead) {
  for (const u16 leave : {kSelect, kStart, kTriangle}) {
    SCOPED_TRACE(leave);
    stand_ins_reset();
    game_block().state = kStateSelectScreen;
    game_block().sub_state = 0;
    open();
    EXPECT_EQ(run(static_cast<u16>(leave | kRight)), std::vector<i32>{131});
    EXPECT_EQ(game_block().sub_state, 3);
    EXPECT_EQ(control() & 0x40, 0);
    ps1_w16(kPlayerRecordAddr + 9, 0x0403);  // the map opened in the middle of a dash
    u32 frames = 0;
    std::vector<i32> sounds;
    while (game_block().state != kStatePlay && frames < 200) {
      EXPECT_TRUE(stand_in_log().calls.empty());
      sounds = run();
      ++frames;
    }
    EXPECT_EQ(ps1_r32(kPackMarker), 21u);
    EXPECT_FALSE(Cd_is_busy());
    EXPECT_EQ(game_block().sub_state, 1);
    EXPECT_EQ(sounds, std::vector<i32>{140}) << "the dash's looping sound again";
  }
}

// The marker stands at its index's position word: a table of stage, area
// and the index that must be shown (-1: none).
TEST_F(WorldMap, TheMarkerStandsAtThePlaceOfTheStage) {
  for (u32 i = 0; i < 32; ++i)
    ps1_w32(kIslandMapMarkerPositions + 4 * i, (static_cast<u32>(40 + 3 * i) << 16) | (20 + 5 * i));
  struct Row {
    i8 stage;
    u8 area;
    i32 index;
  };
  const Row rows[] = {{5, 0, 5},  {3, 2, 2},   {3, 7, 3},  {27, 1, 1},  {27, 4, 3}, {15, 0, 6},
                      {19, 2, 10}, {28, 0, 8}, {12, 3, 12}, {23, 0, -1}, {29, 1, -1}};
  ps1_w16(kScratchFrameCounter, 3);
  Island_map_reset();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stage);
    game_block().stage = r.stage;
    game_block().area = r.area;
    step([] { Island_map_step(); });
    const auto prims = kit_display_prims();
    ASSERT_EQ(prims.size(), r.index < 0 ? 1u : 2u);
    EXPECT_EQ(prims[0].words[1], kit_xy(32, 0));  // the map is drawn first
    if (r.index < 0) continue;
    const i32 x = 20 + 5 * r.index, y = 40 + 3 * r.index;
    const KitPrim& m = prims[1];
    EXPECT_EQ(m.words[0], 0x2C808080u);
    EXPECT_EQ(m.words[1], kit_xy(x + 24, y - 8));
    EXPECT_EQ(m.words[7], kit_xy(x + 39, y + 7));
    EXPECT_EQ(m.words[2] & 0xFFFF, 0xF030u);  // u = 3 x 16, v 0xF0
  }
}

// The map page's texels: index (u + 2 v) & 0xFF, palette entry i a colour of its own.
u8 texel(u32 u, u32 v) { return static_cast<u8>((u + 2 * v) & 0xFF); }
u16 colour(u32 i) { return static_cast<u16>(0x8000 | ((i * 0x0421 + (i >> 3)) & 0x7FFF)); }

TEST_F(WorldMap, PictureOfAPageWithTheMarker) {
  for (u32 v = 0; v < 256; ++v)
    for (u32 u = 0; u < 256; u += 2)
      vram[v * PC_VRAM_WIDTH + 768 + u / 2] = static_cast<u16>(texel(u, v) | texel(u + 1, v) << 8);
  for (u32 i = 0; i < 256; ++i) vram[250 * PC_VRAM_WIDTH + i] = colour(i);
  ps1_w32(kIslandMapMarkerPositions + 4 * 5, (100u << 16) | 150);
  ps1_w16(kScratchFrameCounter, 6);  // marker frame u 0x60
  Island_map_reset();
  step([] { Island_map_step(); });
  kit_draw_display();
  for (const auto& [x, y] : std::vector<std::pair<u32, u32>>{{32, 0}, {40, 10}, {200, 30}, {286, 239}, {100, 200}})
    EXPECT_EQ(kit_pixel(static_cast<i32>(x), static_cast<i32>(y)), colour(texel(x - 32, y))) << x << "," << y;
  for (u32 j = 0; j < 15; ++j)
    for (u32 i = 0; i < 15; ++i)
      ASSERT_EQ(kit_pixel(static_cast<i32>(174 + i), static_cast<i32>(92 + j)), colour(texel(0x60 + i, 0xF0 + j)))
          << i << "," << j;
  EXPECT_EQ(kit_pixel(10, 100), 0);  // left of the map
  kit_expect_picture("island_map", 0x49ce53bc);
}

}  // namespace
