#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/render_kit.h"

namespace {

constexpr u32 kTex = kKitPaletteField | kKitTexPage | 0x40;  // semi-transparency mode bits set

// A triangle facing the eye, the same turned away, and a facing quad, at depth 1536.
KitSection three_faces() {
  KitSection k;
  k.verts = {{-64, -64, 1536}, {64, -64, 1536}, {-64, 64, 1536}, {64, 64, 1536}};
  k.tris = {{{0x0201, 0x0403, 0x0605}, {0, 1, 2}}, {{0x0201, 0x0403, 0x0605}, {0, 2, 1}}};
  k.quads = {{{0x1211, 0x1413, 0x1615, 0x1817}, {0, 1, 2, 3}}};
  k.tex_word = kTex;
  return k;
}

class MeshTest : public RenderTest {
 protected:
  KitStage stage;
  Ps1Address section = 0;
  void SetUp() override {
    RenderTest::SetUp();
    stage = KitStage{};
    section = kit_model_set_mesh(stage, {three_faces()}) + kModelSetSectionsAt;
    scratch<u32>(kScratchSectionPalOffset) = 0x30000;
  }
  std::vector<u32> codes() {
    std::vector<u32> c;
    for (const auto& p : kit_world_prims()) c.push_back(p.code());
    return c;
  }
};

TEST(MeshTint, ChannelsScaleBy128AndKeepTheirLowByte) {
  struct Case {
    u32 colour, tint, want;
  } cases[] = {{0x0000C8, 0x0000C8, 0x000038}, {0x808080, 0x808080, 0x808080}, {0x102030, 0x400080, 0x080030},
               {0xFFFFFF, 0x000000, 0x000000}, {0x00FF00, 0x00FF00, 0x00FC00}};
  for (const Case& c : cases) EXPECT_EQ(mesh_tint(c.colour, c.tint), c.want) << std::hex << c.colour << " " << c.tint;
}

// The textured look: back faces dropped unless flag bit 6; the colour faded
// (or as given with flag bit 3); palette offset and the section's own page.
TEST_F(MeshTest, TexturedLook) {
  Mesh_draw_textured(section, 0x404040, 0);
  auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[0].words[0], 0x2C404040u);
  EXPECT_EQ(prims[1].words, (std::vector<u32>{0x24404040u, kit_xy(144, 104), kKitPaletteField | 0x30000 | 0x0201,
                                              kit_xy(176, 104), (kKitTexPage | 0x40) << 16 | 0x0403,
                                              kit_xy(144, 136), 0x0605}));
  EXPECT_EQ(prims[1].slot, static_cast<i32>(((341 * 3 * 1536) >> 12) / 2));
  SetUp();
  Mesh_draw_textured(section, 0x404040, 0x40);
  EXPECT_EQ(codes(), (std::vector<u32>{0x2C, 0x24, 0x24}));
  // With fog, each face fades by its own depth; flag bit 3 keeps the colour.
  SetUp();
  SetFarColor(0, 0, 0);
  SetFogNear(100, 384);
  Mesh_draw_textured(section, 0x808080, 0);
  EXPECT_NE(kit_world_prims().at(0).words[0], 0x2C808080u);
  SetUp();
  SetFarColor(0, 0, 0);
  SetFogNear(100, 384);
  Mesh_draw_textured(section, 0x808080, 0x08);
  EXPECT_EQ(kit_world_prims().at(0).words[0], 0x2C808080u);
}

// Attribute colours: gouraud without texture; the table advances over
// rejected faces too.
TEST_F(MeshTest, ColourAttributesSkipBackFacesButNotTheirColours) {
  const Ps1Address colours = stage.words({0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x34});
  Mesh_draw_colour_attributes(section, colours);
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[0].words, (std::vector<u32>{0x38000031u, kit_xy(144, 104), 0x32, kit_xy(176, 104), 0x33,
                                              kit_xy(144, 136), 0x34, kit_xy(176, 136)}));
  EXPECT_EQ(prims[1].words[0], 0x30000011u);
  EXPECT_EQ(prims[1].words[4], 0x13u);
}

// Indexed colours: every face, colours by vertex index, tinted; the tint's
// command bits pass into the command; the page loses its mode bits.
// Sequential colours: face order, fixed semi-transparent commands, the page
// keeps its bits with 0x20.
TEST_F(MeshTest, IndexedAndSequentialColours) {
  const Ps1Address by_vertex = stage.words({0x0000C8, 0x000080, 0x008000, 0x800000});
  Mesh_draw_indexed_colours(section, by_vertex, 0x028080C8u, 0);
  auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 3u);
  EXPECT_EQ(prims[0].words, (std::vector<u32>{0x3E000038u, kit_xy(144, 104), kKitPaletteField | 0x30000 | 0x1211,
                                              0x0000C8, kit_xy(176, 104), kKitTexPage << 16 | 0x1413, 0x008000,
                                              kit_xy(144, 136), 0x1615, 0x800000, kit_xy(176, 136), 0x1817}));
  EXPECT_EQ(prims[1].code(), 0x36u) << "the face turned away is drawn";
  EXPECT_EQ(prims[1].words[3], 0x008000u) << "its second vertex is vertex 2";

  SetUp();
  const Ps1Address in_order = stage.words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Mesh_draw_sequential_colours(section, in_order, 0xFF808080u, 0);
  prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 3u);
  EXPECT_EQ(prims[0].words[0], 0x3E000007u);
  EXPECT_EQ(prims[0].words[9], 10u);
  EXPECT_EQ(prims[0].words[5], (kKitTexPage | 0x60) << 16 | 0x1413);
  EXPECT_EQ(prims[1].words[0], 0x36000004u);
  EXPECT_EQ(prims[2].words[0], 0x36000001u);
}

// A tint whose top byte makes the command a copy or upload code: the GPU
// takes it as such, and nothing outside video memory changes.
TEST_F(MeshTest, CommandCodesFromTheTintChangeNothingOutsideVideoMemory) {
  const Ps1Address by_vertex = stage.words({0x808080, 0x808080, 0x808080, 0x808080});
  for (u32 top : {0x80u, 0xC0u, 0x08u}) {
    SetUp();
    const Ps1Address colours = stage.words({0x808080, 0x808080, 0x808080, 0x808080});
    Mesh_draw_indexed_colours(section, colours, top << 24 | 0x808080u, 0);
    const auto prims = kit_world_prims();
    ASSERT_EQ(prims.size(), 3u);
    EXPECT_EQ(prims[2].code(), (top & 0xCB) | 0x34);
    std::vector<u8> ram(ps1ram, ps1ram + PS1_RAM_SIZE);
    std::vector<u8> pad(g_scratch, g_scratch + PS1_SCRATCH_SIZE);
    kit_draw_world();
    EXPECT_EQ(std::memcmp(ram.data(), ps1ram, PS1_RAM_SIZE), 0) << std::hex << top;
    EXPECT_EQ(std::memcmp(pad.data(), g_scratch, PS1_SCRATCH_SIZE), 0) << std::hex << top;
  }
  (void)by_vertex;
}

// The player's pre-built primitives: the current buffer's copy filled in and
// linked at OTZ minus the base; indices outside the 512 entries dropped.
TEST_F(MeshTest, PrebuiltPrimitivesIntoTheLocalTable) {
  const Ps1Address verts = stage.halves({static_cast<u16>(-64), static_cast<u16>(-64), 1536, 0, 64,
                                         static_cast<u16>(-64), 1536, 0, static_cast<u16>(-64), 64, 1536, 0, 64, 64,
                                         1536, 0});
  std::vector<u32> tri_block(17 * 2, 0);
  for (u32 f = 0; f < 2; ++f) {
    for (u32 b = 0; b < 2; ++b) tri_block[17 * f + 8 * b + 3] = 0x00070000u | kKitPaletteField | 0x0201;
    tri_block[17 * f + 16] = f == 0 ? 0x020100 : 0x010200;  // the second faces away
  }
  std::vector<u32> quad_block(21, 0);
  quad_block[20] = 0x03020100;
  const Ps1Address tris = stage.words(tri_block);
  const Ps1Address quads = stage.words(quad_block);
  const Ps1Address part = stage.words({0x0102, tris & 0xFFFFFF, quads & 0xFFFFFF, verts});
  const Ps1Address table = 0x8009BF88 + 2048;
  ClearOTagR(ps1_ptr<u32>(table), 512);
  scratch<u8>(kScratchBufferIndex) = 1;
  scratch<u32>(kScratchSectionColor) = 0x24556677;
  const u32 otz3 = (341 * 3 * 1536) >> 12, otz4 = (256 * 4 * 1536) >> 12;
  ps1_w32(kLocalOtBaseAddr, otz3 - 100);
  mesh_local_ot_dropped_reset();
  Mesh_draw_gouraud_tris(part, table, verts);
  Mesh_draw_gouraud_quads(part, table, verts);
  const auto prims = kit_walk(table + 4 * 511, table, 512);
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[0].at, quads + 40);
  EXPECT_EQ(prims[0].slot, static_cast<i32>(otz4 - (otz3 - 100)));
  EXPECT_EQ(prims[0].words[0], 0x2C556677u);
  EXPECT_EQ(prims[0].words[7], kit_xy(176, 136));
  EXPECT_EQ(prims[1].at, tris + 32);
  EXPECT_EQ(prims[1].slot, 100);
  EXPECT_EQ(prims[1].words, (std::vector<u32>{0x24556677u, kit_xy(144, 104), kKitPaletteField | 0x30000 | 0x0201,
                                              kit_xy(176, 104), 0, kit_xy(144, 136), 0}));
  EXPECT_EQ(ps1_r32(tris + 8), 0u) << "buffer 0's copy is left alone";
  EXPECT_EQ(mesh_local_ot_dropped(), 0u);

  // Depths outside the table above the base are dropped and counted.
  for (i32 base : {static_cast<i32>(otz3) + 1, static_cast<i32>(otz4) - 512}) {
    ClearOTagR(ps1_ptr<u32>(table), 512);
    mesh_local_ot_dropped_reset();
    ps1_w32(kLocalOtBaseAddr, static_cast<u32>(base));
    Mesh_draw_gouraud_tris(part, table, verts);
    Mesh_draw_gouraud_quads(part, table, verts);
    EXPECT_EQ(mesh_local_ot_dropped(), 1u) << base;
    EXPECT_EQ(kit_walk(table + 4 * 511, table, 512).size(), 1u) << base;
  }
}

// The stage drivers: placed by their own matrix with the scaled translation,
// drawn between depth 48 and the far limit whatever the scale shift.
TEST_F(MeshTest, StageDriversNearLimitAndSection) {
  struct Case {
    i16 z;
    u32 shift;
    bool drawn;
  } cases[] = {{4 * 48, 0, true}, {4 * 48 - 1, 0, false}, {4 * 48, 2, true}, {4 * 47, 2, false}, {4 * 1000, 0, true},
               {4 * 1001, 0, false}};
  for (const Case& c : cases) {
    SetUp();
    kit_view(0, 0, 0, 0, 0, c.shift);
    scratch<u16>(kScratchFarLimit) = 1000;
    const Ps1Address mesh = section - kModelSetSectionsAt;
    const Ps1Address set = kit_model_set(stage, {mesh, mesh, mesh});
    const Ps1Address colours = stage.words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const Ps1Address placed = stage.alloc(52);
    PlacedModelRecord& pm = ps1_rec<PlacedModelRecord>(placed);
    pm.model_set = set;
    pm.m[0][0] = pm.m[1][1] = pm.m[2][2] = 4096;
    pm.pos[2] = c.z;
    pm.colour = 0x808080;
    pm.colours = colours;
    Stg_model_draw_sequential_colours(placed, 0);
    EXPECT_EQ(kit_world_prims().size(), c.drawn ? 3u : 0u) << c.z << " shift " << c.shift;
  }
}

}  // namespace
