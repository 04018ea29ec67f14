#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "console/gpu/libgpu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/kit/render_kit.h"

namespace {

class WorldTest : public RenderTest {
 protected:
  KitStage stage;
  void SetUp() override {
    RenderTest::SetUp();
    stage = KitStage{};
  }

  Ps1Address environment(u16 fog_near, u8 flags = 0, u16 mode = 0) {
    std::vector<u8> e(40);
    for (u8 i = 0; i < 32; ++i) e[i] = i / 4;
    e[32] = 10, e[33] = 20, e[34] = 30, e[35] = flags;
    e[36] = static_cast<u8>(fog_near), e[37] = static_cast<u8>(fog_near >> 8);
    e[38] = static_cast<u8>(mode), e[39] = static_cast<u8>(mode >> 8);
    return stage.bytes(e);
  }
  // The DQA SetFogNear gives for a near distance, read back from the coprocessor.
  static u32 dqa_for(i32 near) {
    SetFogNear(near, 384);
    return pc_gte_cfc2(GTE_DQA);
  }
};

TEST_F(WorldTest, ApplyEnvironment) {
  std::vector<u32> tex(64);
  for (u32 i = 0; i < 64; ++i) tex[i] = 0x1000 + i;
  const Ps1Address t = stage.words(tex);
  const Ps1Address e = environment(1200, 5, 0x0102);
  Scene_apply_environment(t, e);
  EXPECT_EQ(ps1_r32(kTileTextureTableAddr + 4 * 63), 0x103Fu);
  for (Ps1Address copy : {kStageEnvironmentAddr, kCurrentEnvironmentAddr, kLiveEnvironmentAddr}) {
    EXPECT_EQ(ps1_r8(copy + 31), 7u);
    EXPECT_EQ(ps1_r16(copy + 36), 1200u);
    EXPECT_EQ(ps1_r16(copy + 38), 0x0102u);
  }
  EXPECT_EQ(scratch<u8>(kScratchEnvFlags), 5u);
  EXPECT_EQ(pc_gte_cfc2(GTE_RFC), 10u << 4);
  EXPECT_EQ(pc_gte_cfc2(GTE_BFC), 30u << 4);
  const u32 dqa = pc_gte_cfc2(GTE_DQA);
  EXPECT_EQ(dqa, dqa_for(1200));
  EXPECT_EQ(static_cast<i32>(dqa), 1200 * -320 / 384);
}

// The view presets: scale shift, both limits and the fog near they give.
TEST_F(WorldTest, FogPresets) {
  struct Case {
    void (*preset)();
    u16 stage_near;
    u8 shift;
    i16 limit;
    i32 near;
  } cases[] = {
      {Fog_first_setup, 6553, 0, 3584, 6553},   {Fog_second_setup, 6553, 1, 1664, 13106},
      {Fog_second_setup, 6554, 1, 1664, 6554},  {Fog_third_setup, 3276, 2, 768, 13104},
      {Fog_third_setup, 3277, 2, 768, 3277},
  };
  for (const Case& c : cases) {
    ps1_w16(kStageEnvironmentAddr + 36, c.stage_near);
    c.preset();
    EXPECT_EQ(scratch<u8>(kScratchScaleShift), c.shift);
    EXPECT_EQ(scratch<i16>(kScratchFarLimit), c.limit);
    EXPECT_EQ(scratch<i16>(kScratchDepthLimit), c.limit);
    const u32 dqa = pc_gte_cfc2(GTE_DQA);
    EXPECT_EQ(dqa, dqa_for(c.near)) << c.stage_near;
  }
  Fog_set_depth_limit(1234);
  EXPECT_EQ(scratch<i16>(kScratchDepthLimit), 1234);
}

TEST_F(WorldTest, FarColourAndRestore) {
  Scene_apply_environment(stage.alloc(256), environment(1000));
  Fog_set_far_color_and_near(1, 2, 3, 2000);
  const Ps1Address out = stage.alloc(8);
  Fog_get_far_color_and_near(out);
  EXPECT_EQ(ps1_r16(out), 1u);
  EXPECT_EQ(ps1_r16(out + 4), 3u);
  EXPECT_EQ(ps1_r16(out + 6), 2000u);
  EXPECT_EQ(pc_gte_cfc2(GTE_GFC), 2u << 4);
  EXPECT_EQ(ps1_r16(kStageEnvironmentAddr + 36), 1000u) << "the stage copy stays";
  Fog_restore_stage();
  Fog_get_far_color_and_near(out);
  EXPECT_EQ(ps1_r16(out), 10u);
  EXPECT_EQ(ps1_r16(out + 6), 1000u);
  EXPECT_EQ(pc_gte_cfc2(GTE_RFC), 10u << 4);
  EXPECT_EQ(pc_gte_cfc2(GTE_DQA), dqa_for(1000));
}

// The bake: each face's colour becomes the lit grey of its normal; a face
// with bit 26 and not bit 24 keeps its colour.
TEST_F(WorldTest, LightBake) {
  kit_math_tables();
  Light_reset_defaults();
  EXPECT_EQ(ps1_r16(LightSettings::kDirections + 8 + 4), static_cast<u16>(-2364));
  EXPECT_EQ(ps1_r8(LightSettings::kColors + 4), 96u);
  EXPECT_EQ(ps1_r32(LightSettings::kBackColor + 8), 160u);

  // Floor faces: edges (0, 0, 10) and (10, 0, 0) make the normal +y, swapped -y.
  auto floor = [](u32 word, bool plus_y) {
    return plus_y ? KitFace{word, {{{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {0, 0, 0}}}}
                  : KitFace{word, {{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {0, 0, 0}}}};
  };
  const u32 skip = 1u << 26, head = 1u << 24;
  const Ps1Address mesh = kit_model_mesh(
      stage, {0},
      {{0, 0, {floor(0x123456 | skip, true), floor(0x123456 | skip | head, true), floor(0x80000000, true), floor(0, false)}}});
  const Ps1Address model = kit_tile_model(stage, {mesh, mesh, mesh});
  kit_words(kStageModelTableAddr, {7, model, 0, 0});
  Light_stage_models();

  // The same lights through the geometry library, from the normal's direction.
  auto lit = [](i32 ny) {
    const GteVectorLong n{0, ny, 0, 0};
    GteVectorShort unit{};
    VectorNormalS(&n, &unit);
    const GteColor grey{0x80, 0x80, 0x80, 0};
    GteColor out{};
    NormalColorCol(&unit, &grey, &out);
    return static_cast<u32>(out.r) | static_cast<u32>(out.g) << 8 | static_cast<u32>(out.b) << 16;
  };
  const Ps1Address faces = (ps1_r32(mesh + 12) & 0xFFFFFF) | PS1_KSEG0;
  EXPECT_EQ(ps1_r32(faces), 0x123456u | skip) << "skipped";
  EXPECT_EQ(ps1_r32(faces + 16), skip | head | lit(100));
  EXPECT_EQ(ps1_r32(faces + 32), 0x80000000u | lit(100));
  EXPECT_EQ(ps1_r32(faces + 48), lit(-100));
  EXPECT_NE(lit(100), lit(-100));

  // The support screen's six meshes: the same bake over the list at 0x801F6048.
  const Ps1Address fixed = kit_model_mesh(stage, {0}, {{0, 0, {floor(0, false)}}});
  for (u32 m = 0; m < 6; ++m) ps1_w32(kFixedModelMeshesAddr + 4 * m, m == 5 ? fixed : mesh);
  Light_fixed_models();
  EXPECT_EQ(ps1_r32((ps1_r32(fixed + 12) & 0xFFFFFF) | PS1_KSEG0), lit(-100));
}

// Layers: a null source keeps the slot; fixed-speed layers start at their base.
TEST_F(WorldTest, LoadLayers) {
  auto source = [&](u8 flags, u8 kind, i16 base_x, i16 base_y) {
    const Ps1Address s = stage.halves({static_cast<u16>(flags | kind << 8), 4, 3, 0x1D, 0x7800, 5,
                                       static_cast<u16>(base_x), static_cast<u16>(base_y), 0x2010, 0x0630, 0x0201,
                                       0, 0, 0, 0, 0});
    stage.words(std::vector<u32>(12, 0));  // the 4 x 3 map
    return s;
  };
  BackdropLayer& kept = ps1_rec<BackdropLayer>(kBackdropLayersAddr + 56 * 3);
  kept.flags = 2;
  kept.width = 99;
  ps1_w32(kBackdropFrameCountAddr, 50);
  const Ps1Address fixed = source(3, 1, 40, 70), parallax = source(1, 0, 40, 70);
  const Ps1Address list = stage.words({fixed, parallax, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Backdrop_load_layers(list);
  EXPECT_EQ(scratch<u32>(kScratchLayerList), list);
  const BackdropLayer& a = ps1_rec<BackdropLayer>(kBackdropLayersAddr);
  EXPECT_EQ(a.flags, 3);
  EXPECT_EQ(a.width, 4);
  EXPECT_EQ(a.height, 3);
  EXPECT_EQ(a.tpage, 0x1D);
  EXPECT_EQ(a.palette, 0x7800);
  EXPECT_EQ(a.speed_x, 5);
  EXPECT_EQ(a.color[0], 0x10);
  EXPECT_EQ(a.color[2], 0x30);
  EXPECT_EQ(a.priority, 6);
  EXPECT_EQ(a.semi_trans, 1);
  EXPECT_EQ(a.semi_mode, 2);
  EXPECT_EQ(a.tile_map, fixed + 32);
  EXPECT_EQ(a.scroll_x, 40 << 16);
  EXPECT_EQ(a.prev_scroll_y, 70 << 16);
  EXPECT_EQ(a.int_x, 40);
  EXPECT_EQ(a.prev_int, 40u | 70u << 16);
  const BackdropLayer& b = ps1_rec<BackdropLayer>(kBackdropLayersAddr + 56);
  EXPECT_EQ(b.scroll_x, 0) << "parallax layers keep their scroll";
  EXPECT_EQ(kept.width, 99);
  EXPECT_EQ(kept.flags, 2);
  EXPECT_EQ(ps1_r32(kBackdropFrameCountAddr), 0u);

  // A move within the stage during a scene keeps every layer as it is.
  ps1_w8(kStageChangeRequestAddr + offsetof(StageChangeRequest, mode), kRequestMove);
  ps1_w8(kSceneWorkAddr, 1);
  ps1_w32(kBackdropFrameCountAddr, 9);
  Backdrop_load_layers(stage.words(std::vector<u32>(11, 0)));
  EXPECT_EQ(scratch<u32>(kScratchLayerList), list);
  EXPECT_EQ(ps1_r32(kBackdropFrameCountAddr), 9u);
}

// Drawing a layer: rows of 32 x 32 sprites over the screen, 10 or 11 a row,
// the map wrapping, the draw mode first, hung into the priority slot.
TEST_F(WorldTest, DrawLayerSprites) {
  struct Case {
    i16 ix, iy;
    u32 per_row, rows;
    i32 first_x, first_y;
    u32 first_entry;  // map index of the first sprite
  } cases[] = {{0, 0, 10, 8, 0, 0, 0}, {5, 0, 11, 8, -5, 0, 0}, {96, 37, 10, 8, 0, -5, 1 * 4 + 3}};
  for (const Case& c : cases) {
    SetUp();
    std::vector<u32> map(4 * 3);
    for (u32 i = 0; i < map.size(); ++i) map[i] = 0x100 * i;
    const Ps1Address m = stage.words(map);
    BackdropLayer& l = ps1_rec<BackdropLayer>(kBackdropLayersAddr + 56 * 2);
    l.flags = 2;
    l.width = 4;
    l.height = 3;
    l.int_x = c.ix;
    l.int_y = c.iy;
    l.tile_map = m;
    l.palette = 0x1E0;
    l.tpage = 0x1D;
    l.semi_mode = 1;
    l.semi_trans = 1;
    l.color[0] = 0x80, l.color[1] = 0x40, l.color[2] = 0x20;
    l.priority = 6;
    Backdrop_draw_layers();
    const auto prims = kit_display_prims();
    ASSERT_EQ(prims.size(), 1 + c.per_row * c.rows) << c.ix;
    EXPECT_EQ(prims[0].words, (std::vector<u32>{0xE1000000u | 1 << 5 | 0x1D, 0}));
    EXPECT_EQ(prims[0].slot, 6);
    EXPECT_EQ(prims[1].words[0], 0x66204080u);
    EXPECT_EQ(prims[1].words[1], kit_xy(c.first_x, c.first_y));
    EXPECT_EQ(prims[1].words[2], 0x100 * c.first_entry + (0x1E0u << 14));
    EXPECT_EQ(prims[1].words[3], 0x00200020u);
    EXPECT_EQ(prims[c.per_row].words[1], kit_xy(c.first_x + 32 * static_cast<i32>(c.per_row - 1), c.first_y));
    // The fifth sprite of a row wraps to the map's first column.
    const u32 col4 = (c.ix / 32 + 4) % 4;
    EXPECT_EQ(prims[5].words[2] - (0x1E0u << 14), 0x100 * ((c.iy / 32) * 4 + col4)) << c.ix;
    EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 20 * (1 + c.per_row * c.rows));
  }
}

// The skip word stops both the world and the layers; a scrolling layer
// reaches the scroll wrap of the title code.
TEST_F(WorldTest, SkipWordAndScroll) {
  ps1_w32(kWorldSkipWordAddr, 1);
  ps1_rec<BackdropLayer>(kBackdropLayersAddr).flags = 3;
  Scene_draw_step();
  Backdrop_draw_layers();
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea);
  EXPECT_TRUE(kit_display_prims().empty());
  ps1_w32(kWorldSkipWordAddr, 0);
  // A fixed-speed layer of 4 x 2 cells scrolls past its right edge and above its top.
  BackdropLayer& l = ps1_rec<BackdropLayer>(kBackdropLayersAddr);
  l.flags = 1;
  l.kind = 1;
  l.width = 4;
  l.height = 2;
  l.scroll_x = (128 << 16) - 256;
  l.speed_x = 3;
  l.speed_y = -1;
  Backdrop_draw_layers();
  EXPECT_EQ(l.scroll_x, 512);
  EXPECT_EQ(l.scroll_y, (64 << 16) - 256);
  EXPECT_EQ(l.int_x, 0);
  EXPECT_EQ(l.int_y, 63);
  l.width = 0;
  // A parallax layer divides by its squared width: 0 is the divide trap, as on the console.
  ps1_rec<BackdropLayer>(kBackdropLayersAddr).kind = 0;
  EXPECT_DEATH(Backdrop_draw_layers(), "break 7, 0");
}

// The primitive area ends at the next record of RAM; a table slot past the
// world table is dropped and counted.
TEST_F(WorldTest, PrimitiveAreaEnd) {
  EXPECT_EQ(prim_area_end_for(kKitPrimArea), 0x801D8000u);
  EXPECT_EQ(prim_take(40), kKitPrimArea);
  scratch<u32>(kScratchPrimNext) = 0x801D8000 - 40;
  EXPECT_EQ(prim_take(40), 0x801D8000u - 40);
  EXPECT_DEATH(prim_take(4), "primitive area: 4 bytes at 0x801D8000 would pass its end at 0x801D8000");
  scratch<u32>(kScratchPrimNext) = 0x801D8000 - 20;
  EXPECT_DEATH(prim_take(40), "40 bytes at 0x801D7FEC would pass its end at 0x801D8000");
  // The next pass may start the other buffer's area right at this one's end.
  scratch<u16>(0x1F800002) = 1;
  scratch<u32>(kScratchPrimNext) = 0x801D8000;
  EXPECT_EQ(prim_take(40), 0x801D8000u);
  EXPECT_EQ(g_prim_window.limit, 0x801E4000u);
  scratch<u32>(kScratchPrimNext) = 0x1F800000;
  EXPECT_DEATH(prim_take(40), "not a console RAM address");
}

// One frame of the world: terrain, then the models of the marked tiles, with
// the per-frame scratchpad words it leaves for the other renderers.
TEST_F(WorldTest, WholeFrame) {
  kit_math_tables();
  kit_render_boot_tables();
  const Ps1Address env = environment(5000, 0, 0);
  std::vector<u32> tex(64, 0);
  tex[0] = kKitPaletteField | 0;
  Scene_apply_environment(stage.words(tex), env);
  for (u32 i = 0; i < 32; ++i) ps1_w8(kLiveEnvironmentAddr + i, 0);
  kit_no_fog();

  const KitFace ground{kTileFaceDoubleSided | 0x808080, {{{-128, 0, 127}, {127, 0, 127}, {-128, 0, -128}, {127, 0, -128}}}};
  std::array<u32, 3> tm{};
  for (u32 l = 0; l < 3; ++l) tm[l] = kit_tile_mesh(stage, 0, 1, {ground});
  kit_words(kDefaultTileMeshSetAddr, {0, 0, 0, 0, 0, 0, tm[0], tm[1], tm[2]});
  // A wall on tile 1: a quad facing the eye, 256 wide and 256 high.
  const KitFace wall{0x404081, {{{-64, 64, 0}, {64, 64, 0}, {-64, 0, 0}, {64, 0, 0}}}};
  const Ps1Address mesh = kit_model_mesh(stage, {kKitPaletteField | kKitTexPage}, {{0, 1, {wall}}});
  const Ps1Address model = kit_tile_model(stage, {mesh, mesh, mesh});
  std::vector<i16> cells(16 * 16, static_cast<i16>(0x8000));
  cells[(66 - 56) * 16 + (64 - 56)] = 1;
  kit_grid(stage, 56, 56, 16, 16, cells, {{0, 0, 0, 0, 0}, {256, 0, kit_cell_centre(66), 1, model}});
  kit_view(256, -700, kit_cell_centre(60), 0, -250);
  ps1_rec<CameraRecord>(kCameraRecordAddr).look_at[2] = kit_cell_centre(62);
  PlayerRecord& player = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  player.pos[0] = 256;
  player.pos[1] = 0;
  player.pos[2] = static_cast<i16>(kit_cell_centre(63));
  ps1_w8(kSceneWorkAddr, 1);

  Scene_draw_step();
  EXPECT_EQ(scratch<u32>(kScratchSeeThrough), 0u) << "a scene runs";
  EXPECT_EQ(scratch<i32>(kScratchPlayerSection5), scratch<i32>(kScratchPlayerDepth) + 370);
  EXPECT_GT(scratch<i32>(kScratchPlayerDepth), 0);
  EXPECT_EQ(scratch<i16>(kScratchSplitDepth), 1024);
  EXPECT_EQ(ps1_r32(kVisFarSetAddr) | ps1_r32(kVisNearSetAddr), 0u) << "the model pass empties the sets";
  const auto prims = kit_world_prims();
  ASSERT_GT(prims.size(), 50u);
  // The wall on tile 1, nearer than the ground behind it.
  i32 wall_slot = -1, deepest = 0;
  for (const auto& p : prims) {
    if ((p.words[0] & 0xFFFFFF) == 0x404081) wall_slot = p.slot;
    deepest = std::max(deepest, p.slot);
  }
  EXPECT_GT(wall_slot, 0);
  EXPECT_LT(wall_slot, deepest);
  kit_draw_world();
  kit_expect_picture("world_frame", 0xd1a3d12fu);
}

}  // namespace
