#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/kit/render_kit.h"

namespace {

constexpr u32 kTex = kKitPaletteField | kKitTexPage;
constexpr u32 kGrey = 0x808080;

// A quad 128 x 128 facing the eye: x -64..64, y from origin y - 128 (top) to origin y.
KitFace facing_quad(u32 word, i32 half = 64) {
  return KitFace{word, {{{-half, 2 * half, 0}, {half, 2 * half, 0}, {-half, 0, 0}, {half, 0, 0}}}};
}

class ModelTest : public RenderTest {
 protected:
  KitStage stage;

  // One MapTile (index 1) carrying a model whose three meshes are `mesh`.
  void one_tile(Ps1Address mesh, i16 x, i16 y, i16 z, u16 attr = 1) {
    const Ps1Address model = kit_tile_model(stage, {mesh, mesh, mesh});
    kit_grid(stage, 60, 60, 4, 4, {}, {{0, 0, 0, 0, 0}, {x, y, z, attr, model}});
  }
  void mark(Ps1Address set, u32 tile) { ps1_w32(set + 4 * (tile / 32), ps1_r32(set + 4 * (tile / 32)) | 0x80000000u >> (tile % 32)); }
};

// A face straight ahead at depth 1536: every word of the primitive, its slot,
// and the picture it makes.
TEST_F(ModelTest, FacingQuadPrimitiveAndPicture) {
  const Ps1Address mesh = kit_model_mesh(stage, {kTex, 0, 0}, {{0, 0, {facing_quad(kGrey)}}});
  one_tile(mesh, 0, 64, 1536);
  mark(kVisFarSetAddr, 1);
  scratch<u8>(kScratchModelDepthCue + 3) = 0;  // band of depth 1536
  Map_draw_visible_models();

  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].slot, 1536 >> 3);
  const std::vector<u32> expect = {0x2C808080, kit_xy(144, 104), kKitPaletteField | 0x0000, kit_xy(176, 104),
                                   kKitTexPage << 16 | 0x001F, kit_xy(144, 136), 0x1F00, kit_xy(176, 136), 0x1F1F};
  EXPECT_EQ(prims[0].words, expect);
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 40);
  EXPECT_EQ(ps1_r32(kVisFarSetAddr), 0u) << "the walk clears what it visits";

  const u32 reference = kit_reference_hash({expect});
  kit_draw_world();
  EXPECT_EQ(kit_pixel(160, 120), kKitTexel);
  EXPECT_EQ(kit_pixel(150, 110), kKitTexel);
  EXPECT_EQ(kit_pixel(143, 120), 0);
  EXPECT_EQ(kit_pixel(160, 103), 0);
  kit_expect_picture("model_facing_quad", reference);
}

// The palette offset of the depth band, the mesh chosen by depth, and the
// table routine chosen by mode and mesh form.
TEST_F(ModelTest, MeshByDepthAndRoutineByForm) {
  struct Case {
    i16 z;
    u32 lod;
  } cases[] = {{2800, 0}, {2801, 1}, {7200, 1}, {7201, 2}};
  for (const Case& c : cases) {
    SetUp();
    std::array<u32, 3> meshes{};
    for (u32 l = 0; l < 3; ++l)
      meshes[l] = kit_model_mesh(stage, {kTex, 0, 0}, {{0, 0, {facing_quad(0x100000 * (l + 1))}}});
    meshes[1] = kit_sections_form(meshes[1]);
    const Ps1Address model = kit_tile_model(stage, meshes);
    kit_grid(stage, 60, 60, 4, 4, {}, {{0, 0, 0, 0, 0}, {0, 64, c.z, 5, model}});
    static KitCallLog log;
    log.calls.clear();
    KitRows rows;
    rows.add(0x80010000, +[](Ps1Address mesh, i32 d) { log.add("block " + std::to_string(mesh) + " " + std::to_string(d)); });
    rows.add(0x80010004, +[](Ps1Address mesh, i32 d) { log.add("sections " + std::to_string(mesh) + " " + std::to_string(d)); });
    rows.install();
    kit_words(kModelRoutineTableAddr, {0x80010000, 0x80010004});
    mark(kVisFarSetAddr, 1);
    Map_draw_visible_models();
    const std::string kind = c.lod == 1 ? "sections " : "block ";
    EXPECT_EQ(log.joined(), kind + std::to_string(0x80000000u | (meshes[c.lod] & 0xFFFFFF)) + " " + std::to_string(c.z))
        << "depth " << c.z;
  }
}

// Tile 0 is never drawn; set bits are walked from the far set, most
// significant bit first; both sets are left empty.
TEST_F(ModelTest, SetWalkOrder) {
  static KitCallLog log;
  log.calls.clear();
  KitRows rows;
  rows.add(0x80010000, +[](Ps1Address, i32 d) { log.add(std::to_string(d)); });
  rows.install();
  kit_words(kModelRoutineTableAddr, {0x80010000, 0, 0, 0, 0x80010000});
  std::vector<KitTile> tiles;
  const Ps1Address model = kit_tile_model(stage, {0x80100000, 0x80100000, 0x80100000});
  for (i16 i = 0; i < 40; ++i) tiles.push_back({0, 0, static_cast<i16>(1000 + i), 1, model});
  kit_grid(stage, 60, 60, 4, 4, {}, tiles);
  for (u32 t : {0u, 3u, 33u, 2u}) mark(kVisFarSetAddr, t);
  mark(kVisNearSetAddr, 5);
  Map_draw_visible_models();
  EXPECT_EQ(log.joined(), "1002 1003 1033 1005");
  for (u32 w = 0; w < 128; ++w) ASSERT_EQ(ps1_r32(kVisibilitySetsAddr + 4 * w), 0u);
  EXPECT_EQ(scratch<i16>(kScratchSplitDepth), 1024);
}

TEST_F(ModelTest, ModePastTheRoutineTableIsFatal) {
  const Ps1Address mesh = kit_model_mesh(stage, {kTex}, {{0, 0, {facing_quad(kGrey)}}});
  one_tile(mesh, 0, 64, 1536);
  mark(kVisFarSetAddr, 1);
  scratch<u8>(kScratchPrimMode) = 4;
  EXPECT_DEATH(Map_draw_visible_models(), "model routine table: primitive mode 4 is past its 16 entries");
}

// Face rules of the mode-0 entry routine, one face per case.
TEST_F(ModelTest, FaceRules) {
  // Depth of the face's greatest vertex: the quad at origin z, tilted so the
  // top edge lies `tilt` deeper.
  struct Case {
    const char* what;
    u32 word;
    i16 z;
    bool back;       // wound the other way
    size_t prims;    // primitives drawn
    i32 slot;        // slot of the first
    i32 tz = 0;      // extra view depth from the translation
  } cases[] = {
      {"greatest depth 192 is near-culled", kGrey, 192, false, 0, 0},
      {"193 is drawn", kGrey, 193, false, 1, 193 >> 3},
      {"bit 31 keeps a near face", kGrey | kFaceNoNearCull, 150, false, 1, 150 >> 3},
      {"bit 27: greatest depth - 16", kGrey | kFaceFlat, 1600, false, 1, (1600 - 16) >> 3},
      {"bits 31 and 27: far background", kGrey | kFaceFlat | kFaceNoNearCull, 1600, false, 1, 2000},
      {"back face rejected", kGrey, 1600, true, 0, 0},
      {"double-sided back face drawn", kGrey | kFaceDoubleSided, 1600, true, 1, 200},
      {"depth past the table is dropped", kGrey, 1000, false, 0, 0, 40000},
  };
  for (const Case& c : cases) {
    SetUp();
    KitFace f = facing_quad(c.word, 8);
    if (c.back) std::swap(f.v[0], f.v[1]), std::swap(f.v[2], f.v[3]);
    const Ps1Address mesh = kit_model_mesh(stage, {kTex}, {{0, 0, {f}}});
    scratch<i16>(kScratchModelOrigin + 4) = c.z;
    scratch<i16>(kScratchModelOrigin + 2) = 8;
    pc_gte_ctc2(GTE_TRZ, static_cast<u32>(c.tz));
    Model_draw_block_mode0(mesh, c.z);
    const auto prims = kit_world_prims();
    ASSERT_EQ(prims.size(), c.prims) << c.what;
    if (c.prims) {
      EXPECT_EQ(prims[0].slot, c.slot) << c.what;
    }
    EXPECT_EQ(world_ot_dropped(), c.tz ? 1u : 0u) << c.what;
    EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + (c.prims || c.tz ? 40 : 0)) << c.what;
  }
}

// A face wholly off screen whose diagonal crosses it is kept in mode 0, one
// right of the screen is not; mode 1 has no screen test at all. Both faces
// are big enough to be split into four quads.
TEST_F(ModelTest, ScreenTest) {
  // At depth 384 a unit is a pixel: corners (-240, -148), (560, -148), (-240, 360), (560, 360).
  const KitFace wide{kGrey, {{{-100, 127, 0}, {100, 127, 0}, {-100, 0, 0}, {100, 0, 0}}}};
  const KitFace right{kGrey, {{{100, 20, 0}, {120, 20, 0}, {100, 0, 0}, {120, 0, 0}}}};
  for (bool mode1 : {false, true}) {
    SetUp();
    const Ps1Address mesh = kit_model_mesh(stage, {kTex}, {{0, 2, {wide, right}}});  // shift 2: bytes x 4
    scratch<i16>(kScratchModelOrigin + 2) = 240;
    scratch<i16>(kScratchModelOrigin + 4) = 384;
    (mode1 ? Model_draw_block_mode1 : Model_draw_block_mode0)(mesh, 384);
    const auto prims = kit_world_prims();
    ASSERT_EQ(prims.size(), mode1 ? 8u : 4u) << "mode " << mode1;
    EXPECT_TRUE(std::any_of(prims.begin(), prims.end(), [](const KitPrim& p) { return p.words[1] == kit_xy(-240, -148); }));
  }
}

// Continuations hang behind their head, later ones first; a rejected head
// makes its continuations skip.
TEST_F(ModelTest, ContinuationChains) {
  auto at = [](u32 word, i32 x) {
    return KitFace{word, {{{x, 16, 0}, {x + 8, 16, 0}, {x, 0, 0}, {x + 8, 0, 0}}}};
  };
  KitFace back = at(0x000002, -40);
  std::swap(back.v[0], back.v[1]), std::swap(back.v[2], back.v[3]);
  const Ps1Address mesh = kit_model_mesh(
      stage, {kTex},
      {{0, 0,
        {at(0x000001, 0), at(0x000011 | kFaceContinue, 10), at(0x000021 | kFaceContinue, 20), back,
         at(0x000012 | kFaceContinue, 30)}}});
  scratch<i16>(kScratchModelOrigin + 2) = 8;
  scratch<i16>(kScratchModelOrigin + 4) = 1000;
  Model_draw_block_mode0(mesh, 1000);
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 3u);
  EXPECT_EQ(prims[0].words[0] & 0xFF, 0x01u);
  EXPECT_EQ(prims[1].words[0] & 0xFF, 0x21u);
  EXPECT_EQ(prims[2].words[0] & 0xFF, 0x11u);
  for (const auto& p : prims) EXPECT_EQ(p.slot, 1000 >> 3);
}

// A big near face becomes four quads and the sliver triangles that face the
// eye; a continuation after it hangs behind the last sub-quad.
TEST_F(ModelTest, SubdividedFace) {
  const KitFace big = facing_quad(kGrey, 100);
  const KitFace next{kGrey | kFaceContinue, {{{-4, 8, 0}, {4, 8, 0}, {-4, 0, 0}, {4, 0, 0}}}};
  const Ps1Address mesh = kit_model_mesh(stage, {kTex}, {{0, 0, {big, next}}});
  scratch<i16>(kScratchModelOrigin + 2) = 100;
  scratch<i16>(kScratchModelOrigin + 4) = 768;
  Model_draw_block_mode0(mesh, 768);
  const auto prims = kit_world_prims();
  // The grid of a flat square: every sliver has zero area, so only the quads.
  ASSERT_EQ(prims.size(), 5u);
  const i32 slot = prims[0].slot;
  for (const auto& p : prims) EXPECT_EQ(p.slot, slot);
  EXPECT_EQ(prims[0].words[1], kit_xy(110, 70)) << "top-left quarter starts at corner 0";
  EXPECT_EQ(prims[0].words[3], kit_xy(160, 70));
  EXPECT_EQ(prims[0].words[2] & 0xFFFF, 0x0000u);
  EXPECT_EQ(prims[0].words[4] & 0xFFFF, 0x000Fu) << "UVs halved bytewise";
  EXPECT_EQ(prims[3].words[7], kit_xy(210, 170));
  EXPECT_EQ(prims[4].words[0] & 0xFFFFFF, kGrey) << "the continuation follows the last sub-quad";
  EXPECT_EQ(prims[4].at, prims[3].at + 40);

  // The pieces cover exactly what the whole face would: no cracks, no overlap.
  const u32 reference = kit_reference_hash({{0x2C808080, kit_xy(110, 70), kKitPaletteField | 0x0000, kit_xy(210, 70),
                                             kKitTexPage << 16 | 0x001F, kit_xy(110, 170), 0x1F00, kit_xy(210, 170),
                                             0x1F1F}});
  kit_draw_world();
  kit_expect_picture("model_subdivided", reference);
}

// Sliver triangles: only those whose screen area is positive are built, as
// triangles (bit 27 of the command cleared), chained after the four quads.
TEST_F(ModelTest, SplitSlivers) {
  std::array<u8, 28> table = kKitSplitIndex;
  const std::array<u8, 12> triples = {0, 1, 2,  0, 2, 1,  6, 7, 8,  8, 7, 6};  // faces the eye, away, towards, away
  std::copy(triples.begin(), triples.end(), table.begin() + 16);
  kit_bytes(kScratchModelSplitIndex, table.data(), table.size());
  const KitFace big = facing_quad(kGrey | kFaceFlat, 100);
  const KitFace next{kGrey | kFaceContinue, {{{-4, 8, 0}, {4, 8, 0}, {-4, 0, 0}, {4, 0, 0}}}};
  const Ps1Address mesh = kit_model_mesh(stage, {kTex}, {{0, 0, {big, next}}});
  scratch<i16>(kScratchModelOrigin + 2) = 100;
  scratch<i16>(kScratchModelOrigin + 4) = 768;
  Model_draw_block_mode0(mesh, 768);
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 7u);
  std::vector<u32> codes;
  for (const auto& p : prims) codes.push_back(p.code());
  EXPECT_EQ(codes, (std::vector<u32>{0x2C, 0x2C, 0x2C, 0x2C, 0x2C, 0x24, 0x24}));
  EXPECT_EQ(prims[5].words[0], 0x24808080u) << "the face's flat-depth bit 27 cleared";
  EXPECT_EQ(prims[5].words[1], kit_xy(110, 70));
  EXPECT_EQ(prims[6].words[1], kit_xy(160, 120)) << "the centre triple";
  EXPECT_EQ(prims[4].words[0] & 0xFFFFFF, kGrey) << "the continuation follows the last sub-quad";
}

// Mode 1: a head face with bit 24 only names its slot; the see-through bit
// marks faces before the player near the screen centre.
TEST_F(ModelTest, Mode1SlotHeadAndSeeThrough) {
  const KitFace head{kFaceHead, {{{-8, 16, 0}, {8, 16, 0}, {-8, 0, 0}, {8, 0, 0}}}};
  const KitFace cont{kGrey | kFaceContinue | kFaceSemiTrans, {{{-4, 8, 0}, {4, 8, 0}, {-4, 0, 0}, {4, 0, 0}}}};
  const Ps1Address mesh = kit_model_mesh(stage, {kTex}, {{0, 0, {head, cont}}});
  scratch<i16>(kScratchModelOrigin + 2) = 8;
  scratch<i16>(kScratchModelOrigin + 4) = 1000;
  scratch<i32>(kScratchPlayerDepth) = 2000;
  Model_draw_block_mode1(mesh, 1000);
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].slot, 1000 >> 3);
  EXPECT_EQ(prims[0].words[0], 0x2E808080u | 0x02000000u);

  SetUp();
  const Ps1Address mesh2 = kit_model_mesh(stage, {kTex}, {{0, 0, {head, cont}}});
  scratch<i16>(kScratchModelOrigin + 2) = 8;
  scratch<i16>(kScratchModelOrigin + 4) = 1000;
  scratch<i32>(kScratchPlayerDepth) = 900;  // the face lies behind the player
  Model_draw_block_mode1(mesh2, 1000);
  ASSERT_EQ(kit_world_prims().size(), 1u);
  EXPECT_EQ(kit_world_prims()[0].words[0], 0x2E808080u);
}

// Mode 2: a back face past the player is a dark opaque silhouette; nearer
// than the player it is rejected, and a zero-area face always is.
TEST_F(ModelTest, Mode2Silhouette) {
  KitFace back = facing_quad(kGrey | kFaceSemiTrans, 8);
  std::swap(back.v[0], back.v[1]), std::swap(back.v[2], back.v[3]);
  for (i32 player : {500, 1500}) {
    SetUp();
    const Ps1Address mesh = kit_model_mesh(stage, {kTex}, {{0, 0, {back}}});
    scratch<i16>(kScratchModelOrigin + 2) = 8;
    scratch<i16>(kScratchModelOrigin + 4) = 1000;
    scratch<i32>(kScratchPlayerDepth) = player;
    Model_draw_block_mode2(mesh, 1000);
    const auto prims = kit_world_prims();
    if (player == 500) {
      ASSERT_EQ(prims.size(), 1u);
      EXPECT_EQ(prims[0].words[0], 0x2C010101u);
      EXPECT_EQ(prims[0].slot, 1000 >> 3);
    } else {
      EXPECT_TRUE(prims.empty());
    }
  }
}

// Mode 1 copies the mesh's own texture words, at most 16; the others three.
TEST_F(ModelTest, TextureWordCopy) {
  std::vector<u32> tex;
  for (u32 i = 0; i < 40; ++i) tex.push_back(0xA0000000u + i);
  const Ps1Address mesh = kit_model_mesh(stage, tex, {});
  scratch<u32>(kScratchModelTexWords + 4 * 16) = 0x12345678;
  Model_draw_block_mode1(mesh, 100);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(scratch<u32>(kScratchModelTexWords + 4 * i), 0xA0000000u + i);
  EXPECT_EQ(scratch<u32>(kScratchModelTexWords + 4 * 16), 0x12345678u);

  for (u32 i = 0; i < 16; ++i) scratch<u32>(kScratchModelTexWords + 4 * i) = 0;
  const Ps1Address one = kit_model_mesh(stage, {0xB0000000u}, {});
  ps1_w32(one + 8, 0xB1000000u);  // what follows the one word
  Model_draw_block_mode0(one, 100);
  EXPECT_EQ(scratch<u32>(kScratchModelTexWords), 0xB0000000u);
  EXPECT_EQ(scratch<u32>(kScratchModelTexWords + 4), 0xB1000000u) << "three words whatever the count";
}

// Sections: the eye's side picks the two sections drawn first; section 5 only
// within the player's depth + 370.
TEST_F(ModelTest, SectionsOrder) {
  std::vector<KitEntry> entries;
  for (u32 s = 0; s < 6; ++s) {
    const i32 x = -60 + 20 * static_cast<i32>(s);
    entries.push_back({0, 0, {KitFace{s + 1, {{{x, 8, 0}, {x + 8, 8, 0}, {x, 0, 0}, {x + 8, 0, 0}}}}}});
  }
  struct Case {
    i16 eye_x, eye_z;
    i32 sec5_limit;
    std::vector<u32> colours;  // draw order of equal slots: the last linked first
  } cases[] = {{-10, 0, 5000, {6, 5, 4, 1}}, {10, 0, 5000, {6, 5, 2, 1}}, {-10, 2000, 999, {5, 4, 3}},
               {10, 2000, 1000, {6, 5, 3, 2}}};
  for (const Case& c : cases) {
    SetUp();
    const Ps1Address mesh = kit_model_mesh(stage, {kTex}, entries);
    scratch<i16>(kScratchEye) = c.eye_x;
    scratch<i16>(kScratchEye + 4) = c.eye_z;
    scratch<i16>(kScratchModelOrigin + 2) = 8;
    scratch<i16>(kScratchModelOrigin + 4) = 1000;
    scratch<i32>(kScratchPlayerSection5) = c.sec5_limit;
    Model_draw_sections_mode0(mesh, 1000);
    std::vector<u32> got;
    for (const auto& p : kit_world_prims()) got.push_back(p.words[0] & 0xFF);
    EXPECT_EQ(got, c.colours) << c.eye_x << " " << c.eye_z;
  }
}

// Model-set sections: triangles and quads that face the eye, at OTZ / 2, with
// the caller's colour and palette offset; the bounded form links only up to
// OTZ 4095 but takes the space anyway.
TEST_F(ModelTest, ModelSetSection) {
  KitSection k;
  k.verts = {{-64, -64, 1536}, {64, -64, 1536}, {-64, 64, 1536}, {64, 64, 1536}, {0, 0, 1536}};  // 4: transformed with 3
  k.tris = {{{0x0201, 0x0403, 0x0605}, {0, 1, 2}}, {{0x0201, 0x0403, 0x0605}, {0, 2, 1}}};  // faces the eye, away
  k.quads = {{{0x1211, 0x1413, 0x1615, 0x1817}, {0, 1, 2, 3}}};
  k.tex_word = kTex;
  const Ps1Address mesh = kit_model_set_mesh(stage, {k});
  const Ps1Address section = mesh + kModelSetSectionsAt;
  EXPECT_EQ(ps1_r8(section + 2), 5u);
  scratch<u32>(kScratchSectionColor) = 0x404040;
  scratch<u32>(kScratchSectionPalOffset) = 0x30000;
  Model_draw_jointed_block(section);
  auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 2u);
  // Equal slots: the quad, linked last, comes first.
  const u32 otz = (341 * 3 * 1536) >> 12;
  EXPECT_EQ(prims[1].slot, static_cast<i32>(otz / 2));
  const std::vector<u32> tri = {0x24404040, kit_xy(144, 104), kKitPaletteField | 0x30000 | 0x0201, kit_xy(176, 104),
                                (kKitTexPage | 0x20) << 16 | 0x0403, kit_xy(144, 136), 0x0605};
  EXPECT_EQ(prims[1].words, tri);
  EXPECT_EQ(prims[0].slot, static_cast<i32>(((256 * 4 * 1536) >> 12) / 2));
  EXPECT_EQ(prims[0].words[0], 0x2C404040u);
  EXPECT_EQ(prims[0].words[7], kit_xy(176, 136));
  EXPECT_EQ(prims[0].words[8], 0x1817u);
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 32 + 40);
  EXPECT_EQ(scratch<u16>(kScratchSectionDepth + 2 * 4), 1536) << "the vertex after the last is transformed too";

  // Far away: OTZ past 4095 is linked by the plain form (and dropped past the
  // table) but not by the bounded one.
  SetUp();
  KitSection far;
  far.verts = {{-12000, -12000, 0}, {12000, -12000, 0}, {-12000, 12000, 0}};
  far.tris = {{{0x0201, 0x0403, 0x0605}, {0, 1, 2}}};
  far.tex_word = kTex;
  const Ps1Address sec2 = kit_model_set_mesh(stage, {far}) + kModelSetSectionsAt;
  pc_gte_ctc2(GTE_TRZ, 40000);
  Model_draw_block_bounded(sec2);
  EXPECT_TRUE(kit_world_prims().empty());
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 32);
  EXPECT_EQ(world_ot_dropped(), 0u);
  Model_block_draw(sec2);
  EXPECT_EQ(world_ot_dropped(), 1u) << "OTZ / 2 = " << (341 * 3 * 40000 >> 12) / 2;
}

// ModelRef accessors and the texture-coordinate copy of the stage scripts.
TEST_F(ModelTest, ModelRefsAndRowCopy) {
  auto rec = [](u8 base) {
    std::vector<u8> r;
    for (u8 i = 0; i < 12; ++i) r.push_back(static_cast<u8>(base + i));
    return r;
  };
  std::vector<u8> tri_rows, quad_rows;
  for (u8 i = 0; i < 3; ++i) {
    auto t = rec(static_cast<u8>(0x10 * i));
    tri_rows.insert(tri_rows.end(), t.begin(), t.end());
    auto q = rec(static_cast<u8>(0x80 + 0x10 * i));
    quad_rows.insert(quad_rows.end(), q.begin(), q.end());
  }
  const Ps1Address t0 = stage.bytes(tri_rows), q0 = stage.bytes(quad_rows);
  const Ps1Address t1 = stage.bytes(tri_rows), q1 = stage.bytes(quad_rows);
  const Ps1Address verts = stage.halves({1, 2, 3, 0, 4, 5, 6, 0});
  const Ps1Address mesh = stage.alloc(20 + 40);
  kit_words(mesh + 20, {3 | 3 << 8 | 2 << 16, t0, q0, 0, verts});
  kit_words(mesh + 40, {2 | 0 << 8, t1, q1, 0, verts});
  const Ps1Address set = kit_model_set(stage, {mesh, 0, 0});

  EXPECT_EQ(Model_table_entry(set, model_ref(0, 1, 0, 2)), ps1_ptr<u8>(q0 + 24));
  EXPECT_EQ(Model_table_entry(set, model_ref(0, 0, 1, 1)), ps1_ptr<u8>(t1 + 12));
  EXPECT_EQ(Model_secondary_table_entry(set, model_ref(0, 7, 0, 1)), ps1_ptr<u8>(verts + 8));
  const Ps1Address src = stage.words({0x11111111, 0x22222222, 0x33333333});
  Model_table_entry_set(set, model_ref(0, 0, 0, 1), src);
  EXPECT_EQ(ps1_r32(t0 + 12), 0x11111111u);
  EXPECT_EQ(ps1_r32(t0 + 16), 0x22222222u);
  EXPECT_EQ(ps1_r32(t0 + 20), 0x1B1A1918u) << "only the first 8 bytes";

  // Section 1 (2 triangles, no quads) from section 0 plus a delta.
  const u32 q1_before = ps1_r32(q1);
  Model_rows_copy_with_delta(set, 0 << 16 | 1, 0x01010101);
  EXPECT_EQ(ps1_r32(t1), ps1_r32(t0) + 0x01010101u);
  EXPECT_EQ(ps1_r32(t1 + 16), ps1_r32(t0 + 16) + 0x01010101u);
  EXPECT_EQ(ps1_r32(t1 + 20), 0x1B1A1918u) << "words 0 and 1 only";
  EXPECT_EQ(ps1_r32(t1 + 24), 0x23222120u) << "the destination's count: two records";
  EXPECT_EQ(ps1_r32(q1), q1_before) << "no quads";
}

}  // namespace
