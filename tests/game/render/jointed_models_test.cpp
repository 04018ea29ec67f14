#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

#include "game/core/core.h"
#include "tests/game/kit/jointed_kit.h"

namespace {

constexpr u32 kTex = kKitPaletteField | kKitTexPage;

// A quad of 2 x half facing the eye, centred on the joint.
KitSection facing_section(i16 half = 64, u32 tex = kTex) {
  KitSection k;
  k.verts = {{static_cast<i16>(-half), static_cast<i16>(-half), 0}, {half, static_cast<i16>(-half), 0},
             {static_cast<i16>(-half), half, 0}, {half, half, 0}};
  k.quads = {{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}}};
  k.tex_word = tex;
  return k;
}

class JointedTest : public RenderTest {
 protected:
  KitStage stage;
  Ps1Address mesh[3] = {};
  Ps1Address set = 0;

  void SetUp() override {
    RenderTest::SetUp();
    stage = KitStage{};
    // Three meshes told apart by their sections' palette rows; two sections each.
    for (u32 m = 0; m < 3; ++m)
      mesh[m] = kit_model_set_mesh(stage, {facing_section(64, kTex + (m << 22)), facing_section(32, kTex + (m << 22))});
    set = kit_model_set(stage, {mesh[0], mesh[1], mesh[2]});
    scratch<u16>(kScratchFarLimit) = 4000;
  }
};

// Two joints of one model: each joint's section under its own matrix and
// position, the model colour on both, the culling bit set on the record.
TEST_F(JointedTest, JointsDrawTheirSectionsUnderTheirMatrices) {
  KitJoint a{0, 0, {-200, 0, 1536}, 0};
  KitJoint b{1, 0, {200, 0, 1536}, 0};
  b.m = GteMatrix{{{-4096, 0, 0}, {0, 4096, 0}, {0, 0, -4096}}, 0, {0, 0, 0}};  // turned half a turn about y
  const Ps1Address rec = kit_jointed(kPool20, 3, set, {0, 0, 1536}, 0x7C1F, {a, b});
  Model_draw_jointed(rec);
  EXPECT_EQ(ps1_r8(rec + 6), 0x82u);
  EXPECT_EQ(scratch<u32>(kScratchSectionsAt), mesh[0] + kModelSetSectionsAt);
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 1u) << "the turned joint's quad faces away";
  // 0x7C1F: red 31, green 0, blue 31.
  EXPECT_EQ(prims[0].words[0], 0x2CF800F8u);
  EXPECT_EQ(prims[0].words[1], kit_xy(160 - 50 - 16, 120 - 16));
  EXPECT_EQ(prims[0].words[7], kit_xy(160 - 50 + 16, 120 + 16));
  EXPECT_EQ(prims[0].slot, static_cast<i32>(((256 * 4 * 1536) >> 12) / 2));

  // Unturned, the second joint draws its smaller section on the right.
  SetUp();
  const Ps1Address r2 = kit_jointed(kPool20, 3, set, {0, 0, 1536}, 0x7C1F, {a, KitJoint{1, 0, {200, 0, 1536}, 0}});
  Model_draw_jointed(r2);
  const auto p2 = kit_world_prims();
  ASSERT_EQ(p2.size(), 2u);
  EXPECT_EQ(p2[0].words[1], kit_xy(160 + 50 - 8, 120 - 8));
  auto quad = [](i32 cx, i32 h) {
    return std::vector<u32>{0x2CF800F8u, kit_xy(cx - h, 120 - h), kTex & 0xFFFF0000u, kit_xy(cx + h, 120 - h),
                            (kKitTexPage | 0x20) << 16 | 0x1F, kit_xy(cx - h, 120 + h), 0x1F00,
                            kit_xy(cx + h, 120 + h), 0x1F1F};
  };
  EXPECT_EQ(p2[1].words, quad(110, 16));
  EXPECT_EQ(p2[0].words, quad(210, 8));
  // The reference first: it clears the screen after itself.
  const u32 want = kit_reference_hash({quad(110, 16), quad(210, 8)});
  kit_draw_world();
  EXPECT_NE(kit_pixel(160 - 50, 120), 0);
  EXPECT_NE(kit_pixel(160 + 50, 120), 0);
  EXPECT_EQ(kit_pixel(160, 120), 0);
  kit_expect_picture("jointed_two_joints", want);
}

// Model colour 0: every joint fades its own 5-5-5 colour (bit 15 becomes the
// semi-transparency bit); a hidden joint is skipped and the next one drawn.
TEST_F(JointedTest, PerJointColoursAndHiddenJoints) {
  const Ps1Address rec = kit_jointed(kPool40, 1, set, {0, 0, 1536}, 0,
                                     {KitJoint{0, 0, {-300, 0, 1536}, 0x001F}, KitJoint{0, -1, {0, 0, 1536}, 0x03E0},
                                      KitJoint{1, 0, {300, 0, 1536}, 0x8000 | 0x7C00}});
  Model_draw_jointed(rec);
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 2u);
  // Same slot: the last linked comes first.
  EXPECT_EQ(prims[0].words[0], 0x2E000000u | 0xF80000u);
  EXPECT_EQ(prims[1].words[0], 0x2C0000F8u);
  EXPECT_EQ(sx_of(prims[1].words[1]), 160 - 75 - 16);
}

// The culling and the level of detail by d = screen depth / 4.
TEST_F(JointedTest, CullingAndLevelOfDetail) {
  struct Case {
    i32 d;
    i16 x;        // origin x at depth 4d
    u8 flags;
    u32 shift;
    u8 env;
    i32 mesh;     // -1: culled
  } cases[] = {
      {384, 0, 0x02, 0, 0, 0},
      {700, 0, 0x02, 0, 0, 0},     {701, 0, 0x02, 0, 0, 1},   {1800, 0, 0x02, 0, 0, 1},
      {1801, 0, 0x02, 0, 0, 2},    {701, 0, 0x02, 0, 8, 2},   {1000, 0, 0x02, 0, 0, 1},
      {4000, 0, 0x02, 0, 0, 2},    {4001, 0, 0x02, 0, 0, -1}, {4001, 0, 0x42, 0, 0, -1},
      {47, 0, 0x02, 0, 0, -1},     {48, 0, 0x02, 0, 0, 0},    {23, 0, 0x02, 1, 0, -1},
      {24, 0, 0x02, 1, 0, 0},      {11, 0, 0x02, 2, 0, -1},   {12, 0, 0x02, 2, 0, 0},
      // Off screen: drawn only with flag bit 6, and then only nearer than the far limit.
      {400, -3000, 0x02, 0, 0, -1}, {400, -3000, 0x42, 0, 0, 0}, {3999, -30000, 0x42, 0, 0, 2},
      {4000, -30000, 0x42, 0, 0, -1}, {10, 0, 0x42, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    kit_view(0, 0, 0, 0, 0, c.shift);
    scratch<u8>(kScratchEnvFlags) = c.env;
    scratch<u32>(kScratchSectionsAt) = 0;
    const Ps1Address rec =
        kit_jointed(kPool20, 0, set, {c.x, 0, static_cast<i16>(4 * c.d)}, 0x7FFF, {KitJoint{0, 0, {0, 0, 1536}, 0}},
                    c.flags, 0x82);
    Model_draw_jointed(rec);
    const std::string at = "d " + std::to_string(c.d) + " x " + std::to_string(c.x) + " flags " +
                           std::to_string(c.flags) + " shift " + std::to_string(c.shift);
    if (c.mesh < 0) {
      EXPECT_EQ(ps1_r8(rec + 6), 0x02u) << at;
      EXPECT_TRUE(kit_world_prims().empty()) << at;
    } else {
      EXPECT_EQ(ps1_r8(rec + 6), 0x82u) << at;
      EXPECT_EQ(scratch<u32>(kScratchSectionsAt), mesh[c.mesh] + kModelSetSectionsAt) << at;
      EXPECT_EQ(kit_world_prims().size(), 1u) << at;
    }
  }
}

// The depth-cue band of the origin is the palette offset of every face.
TEST_F(JointedTest, PaletteOffsetFromTheOriginsDepthBand) {
  ps1_w8(kDepthCueTableAddr + 3, 5);
  const Ps1Address rec = kit_jointed(kPool20, 0, set, {0, 0, 4 * 400}, 0x7FFF, {KitJoint{0, 0, {0, 0, 1536}, 0}});
  Model_draw_jointed(rec);
  EXPECT_EQ(scratch<u32>(kScratchSectionPalOffset), 5u << 16);
  EXPECT_EQ(kit_world_prims().at(0).words[2], (kTex & 0xFFFF0000u) | 5u << 16);
}

// The pool walk: class 0x40 from the last slot, then class 0x20 from the
// last; only records drawn in both bytes; nothing while the world is skipped.
TEST_F(JointedTest, PoolWalkOrderAndSkip) {
  const KitJoint j{0, 0, {0, 0, 1536}, 0};
  const Ps1Address a = kit_jointed(kPool20, 2, set, {0, 0, 1600}, 0x001F, {j});
  const Ps1Address b = kit_jointed(kPool20, 9, set, {0, 0, 1600}, 0x03E0, {j});
  const Ps1Address c = kit_jointed(kPool40, 0, set, {0, 0, 1600}, 0x7C00, {j});
  const Ps1Address d = kit_jointed(kPool40, 3, set, {0, 0, 1600}, 0x7FFF, {j}, 0x02, 0x01);
  ps1_w32(kWorldSkipWordAddr, 1);
  Model_draw_jointed_pools();
  EXPECT_TRUE(kit_world_prims().empty());
  ps1_w32(kWorldSkipWordAddr, 0);
  Model_draw_jointed_pools();
  std::vector<u32> order;
  for (const auto& p : kit_world_prims()) order.push_back(p.words[0] & 0xFFFFFF);
  // One slot: the last drawn comes first.
  EXPECT_EQ(order, (std::vector<u32>{0x0000F8, 0x00F800, 0xF80000}));
  EXPECT_EQ(ps1_r8(a + 6) & 0x80, 0x80u);
  EXPECT_EQ(ps1_r8(b + 6) & 0x80, 0x80u);
  EXPECT_EQ(ps1_r8(c + 6) & 0x80, 0x80u);
  EXPECT_EQ(ps1_r8(d + 6), 0x01u);
  EXPECT_LT(ps1_r32(kJointedLines40Addr), 4u);
  EXPECT_LT(ps1_r32(kJointedLines20Addr), 4u);
}

// On stage 0x17 the sections are drawn bounded: OTZ past 4095 is not linked
// (its space is taken all the same).
TEST_F(JointedTest, StageSeventeenDrawsBounded) {
  ps1_w8(kGameStateBlockAddr + 0x50, 0x17);
  kit_jointed(kPool20, 0, set, {0, 0, 1600}, 0x7FFF, {KitJoint{0, 0, {0, 0, 20000}, 0}});
  Model_draw_jointed_pools();
  EXPECT_TRUE(kit_world_prims().empty());
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), kKitPrimArea + 40);
  ps1_w8(kGameStateBlockAddr + 0x50, 0x16);
  Model_draw_jointed_pools();
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].slot, 5000 / 2);
}

// The older draw over 1,376-byte records: its own offsets, the flags byte
// alone, no flag-bit-6 rule; walked from the last record of each area down.
TEST_F(JointedTest, OlderLayoutDrawsFromItsOwnOffsets) {
  auto old_record = [this](Ps1Address rec, u8 flags, i16 x, u16 colour) {
    ps1_w8(rec, flags);
    ps1_w16(rec + 0x0C, static_cast<u16>(x));
    ps1_w16(rec + 0x10, 1600);
    ps1_w32(rec + 0x80, set);
    ps1_w16(rec + 0x55E, colour);
    ps1_w8(rec + 0x4F8, 1);     // joint 0: section 1
    ps1_w8(rec + 0x4F9, 1);     // one joint
    ps1_w16(rec + 0x438, static_cast<u16>(x));
    ps1_w16(rec + 0x43C, 1536);
    GteMatrix& m = ps1_rec<GteMatrix>(rec + 0x138);
    m = GteMatrix{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
  };
  const Ps1Address last_big = kOldJointedBigEnd - kOldJointedSize;
  const Ps1Address first_small = kOldJointedSmallEnd - 16 * kOldJointedSize;
  old_record(last_big, 0x02, 0, 0x001F);
  old_record(first_small, 0x02, 0, 0x03E0);
  old_record(kOldJointedSmallEnd - kOldJointedSize, 0x42, -3000, 0x7C00);  // off screen: bit 6 does not help
  old_record(kOldJointedSmallEnd - 2 * kOldJointedSize, 0x01, 0, 0x7FFF);  // not drawn
  Model_draw_jointed_pools_unflagged();
  std::vector<u32> order;
  for (const auto& p : kit_world_prims()) order.push_back(p.words[0]);
  EXPECT_EQ(order, (std::vector<u32>{0x2C00F800u, 0x2C0000F8u}));
  EXPECT_EQ(kit_world_prims().at(0).words[1], kit_xy(160 - 8, 120 - 8)) << "section 1";
}

using JointedDeath = JointedTest;

// A joint count past the record's matrices, and a joint naming a section
// whose lists are not in RAM, stop naming the record.
TEST_F(JointedDeath, JointCountAndSectionIndexAreChecked) {
  std::vector<KitJoint> many(14, KitJoint{0, 0, {0, 0, 1536}, 0});
  const Ps1Address small = kit_jointed(kPool20, 1, set, {0, 0, 1536}, 0x7FFF, many);
  char want[120];
  std::snprintf(want, sizeof want, "jointed model of record 0x%08X: 14 joints, the record holds 13", small);
  EXPECT_DEATH(Model_draw_jointed(small), want);
  many.resize(24);
  const Ps1Address big = kit_jointed(kPool40, 1, set, {0, 0, 1536}, 0x7FFF, many);
  Model_draw_jointed(big);  // 24 fit a 1,444-byte record
  EXPECT_EQ(kit_world_prims().size(), 24u);

  // Section 5 of a two-section mesh: zeroed RAM after it with counts written.
  const Ps1Address junk = mesh[0] + kModelSetSectionsAt + 20 * 5;
  ps1_w8(junk, 1);
  ps1_w32(junk + 4, 0x00001234);
  const Ps1Address r = kit_jointed(kPool20, 2, set, {0, 0, 1536}, 0x7FFF, {KitJoint{5, 0, {0, 0, 1536}, 0}});
  std::snprintf(want, sizeof want, "jointed model 0x%08X: section 5 of mesh 0x%08X is not a section", r, mesh[0]);
  EXPECT_DEATH(Model_draw_jointed(r), want);
}

// Billboards: a 32 x 32 texel square around the projected centre, corners 2
// and 3 mirrored through the centre; rotated by the coarse tables.
TEST_F(JointedTest, BillboardCornersTextureAndCommand) {
  auto billboard = [this] {
    for (u32 i = 0; i < 64; ++i) {
      ps1_w16(kCoarseSineAddr + 2 * i, static_cast<u16>(rsin(64 * static_cast<i32>(i))));
      ps1_w16(kCoarseCosineAddr + 2 * i, static_cast<u16>(rcos(64 * static_cast<i32>(i))));
    }
    const Ps1Address b = stage.words({kTex, 0x2C808080u, 0, 0, 0});
    ps1_w16(b + 12, 1536);
    ps1_w16(b + 14, 0x2010);  // u 16, v 32
    ps1_w16(b + 16, 64);
    ps1_w16(b + 18, 16);      // a quarter turn when rotated
    return b;
  };
  Ps1Address bb = billboard();
  ps1_w8(kDepthCueTableAddr + 3, 2);
  Model_draw_billboard(bb, 0);
  auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].slot, 1536 >> 3);
  const std::vector<u32> want = {0x2C808080u,       kit_xy(144, 104), (kTex & 0xFFFF0000u) | 0x2010,
                                 kit_xy(176, 104),  kKitTexPage << 16 | 0x202F,
                                 kit_xy(144, 136),  0x3F10,
                                 kit_xy(176, 136),  0x3F2F};
  EXPECT_EQ(prims[0].words, want);
  EXPECT_EQ(scratch<u32>(kScratchSectionPalOffset), 2u << 16);
  kit_draw_world();
  EXPECT_EQ(kit_pixel(160, 120), kKitTexel);

  // Rotated a quarter turn (sine 4096, cosine 0): corner 0 goes to the top-right.
  SetUp();
  bb = billboard();
  Model_draw_billboard(bb, 0x20);
  prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].words[1], kit_xy(176, 104));
  EXPECT_EQ(prims[0].words[3], kit_xy(176, 136));
  EXPECT_EQ(prims[0].words[5], kit_xy(144, 104));
  EXPECT_EQ(prims[0].words[7], kit_xy(144, 136));

  // Flag bit 3: the colour as given with the quad command, no depth cue.
  SetUp();
  bb = billboard();
  ps1_w32(bb + 4, 0x00405060);
  Model_draw_billboard(bb, 0x08);
  EXPECT_EQ(kit_world_prims().at(0).words[0], 0x2C405060u);
}

// The billboard's depth window: nearer than 192 or beyond four far limits is not drawn.
TEST_F(JointedTest, BillboardDepthWindow) {
  scratch<u16>(kScratchFarLimit) = 500;
  struct Case {
    i16 z;
    u32 shift;
    bool drawn;
  } cases[] = {{191, 0, false}, {192, 0, true}, {2000, 0, true}, {2001, 0, false}, {47, 2, false}, {48, 2, true}};
  for (const Case& c : cases) {
    SetUp();
    scratch<u16>(kScratchFarLimit) = 500;
    kit_view(0, 0, 0, 0, 0, c.shift);
    const Ps1Address bb = stage.words({kTex, 0x2C808080u, 0, static_cast<u32>(static_cast<u16>(c.z)), 0x00040000});
    Model_draw_billboard(bb, 0x08);
    EXPECT_EQ(kit_world_prims().size(), c.drawn ? 1u : 0u) << c.z << " shift " << c.shift;
  }
}

// A billboard's colour top byte becomes the command when faded: copy and
// upload codes reach the GPU as such and change nothing outside video memory.
TEST_F(JointedTest, BillboardCommandCodesFromDataChangeNothingOutsideVideoMemory) {
  for (u32 top : {0x80u, 0xA0u, 0xC0u, 0xE1u}) {
    SetUp();
    const Ps1Address bb = stage.words({kTex, top << 24 | 0x808080u, 0, 1536, 0x00000040});
    Model_draw_billboard(bb, 0);
    const auto prims = kit_world_prims();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].code(), top);
    std::vector<u8> ram(ps1ram, ps1ram + PS1_RAM_SIZE);
    std::vector<u8> pad(g_scratch, g_scratch + PS1_SCRATCH_SIZE);
    kit_draw_world();
    EXPECT_EQ(std::memcmp(ram.data(), ps1ram, PS1_RAM_SIZE), 0) << std::hex << top;
    EXPECT_EQ(std::memcmp(pad.data(), g_scratch, PS1_SCRATCH_SIZE), 0) << std::hex << top;
  }
}

// A placed model: its own matrix and position under the view, the section
// of +42 with flag bit 5, the palette offset forms, the textured look.
TEST_F(JointedTest, PlacedModelSectionsAndPaletteForms) {
  ps1_w8(kDepthCueTableAddr + 3, 0x0B);  // 11: row form ((11 / 4) << 6) | (11 & 3) = 0x83
  auto make = [this] {
    const Ps1Address at = stage.alloc(52);
    PlacedModelRecord& pm = ps1_rec<PlacedModelRecord>(at);
    pm.model_set = set;
    pm.m[0][0] = pm.m[1][1] = pm.m[2][2] = 4096;
    pm.pos[2] = 1536;
    pm.section = 1;
    pm.colour = 0xFF3F2F1F;
    return at;
  };
  struct Case {
    i32 flags;
    u32 pal;
    i32 half;
  } cases[] = {{0, 0x0B0000, 16}, {0x08, 0, 16}, {0x80, 0x830000, 16}, {0x20, 0x0B0000, 8}, {0x28, 0, 8}};
  for (const Case& c : cases) {
    SetUp();
    ps1_w8(kDepthCueTableAddr + 3, 0x0B);
    Model_draw_placed(make(), c.flags);
    const auto prims = kit_world_prims();
    ASSERT_EQ(prims.size(), 1u) << c.flags;
    EXPECT_EQ(prims[0].words[0], 0x2E3F2F1Fu) << "colour AND 0x02FFFFFF, quad command";
    EXPECT_EQ(prims[0].words[2], (kTex & 0xFFFF0000u) | c.pal) << c.flags;
    EXPECT_EQ(prims[0].words[1], kit_xy(160 - c.half, 120 - c.half)) << c.flags;
  }
}

// A joint drawn as an object of its own: matrix, section, position and the
// joint's count byte handed over.
TEST_F(JointedTest, JointRecordTakesTheJointsMatrixSectionAndPosition) {
  KitJoint j2{1, 0, {10, -20, 30}, 0};
  j2.m.m[0][1] = 77;
  const Ps1Address src = kit_jointed(kPool40, 0, set, {0, 0, 1536}, 0, {KitJoint{}, KitJoint{}, j2});
  ps1_w8(src + kJointedTable + 4 * 2 + 1, 0x33);
  const Ps1Address dst = kit_place(kPool60, 0, 0x03);
  Model_init_joint_record(src, dst, 2);
  EXPECT_EQ(ps1_r16(dst + 0x8C + 2), 77u);
  EXPECT_EQ(ps1_r32(dst + 0x88), mesh[0] + kModelSetSectionsAt + 40);
  EXPECT_EQ(ps1_r32(dst + 0xB4), 0x808080u);
  EXPECT_EQ(ps1_r32(dst + 0xB8), src);
  EXPECT_EQ(static_cast<i16>(ps1_r16(dst + 0x16)), -20);
  EXPECT_EQ(static_cast<i16>(ps1_r16(dst + 0xAE)), -20);
  EXPECT_EQ(ps1_r32(dst + 0x20), 0xFFEC0000u);
  EXPECT_EQ(ps1_r8(dst + 0x0B), 0x33u);
  EXPECT_EQ(ps1_r8(src + kJointedTable + 4 * 2 + 1), 0xFFu);
  EXPECT_EQ(ps1_r8(src + kJointedCount), 3u);
}

}  // namespace
