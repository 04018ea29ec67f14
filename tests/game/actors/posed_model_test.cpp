// A jointed actor posed from its clip and drawn by the jointed-model
// renderer: the primitives and the soft GPU's picture.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/render_kit.h"

namespace {

constexpr u32 kTex = kKitPaletteField | kKitTexPage;

// A quad of 128 x 64 facing the eye, centred on its joint.
KitSection wide_section() {
  KitSection k;
  k.verts = {{-64, -32, 0}, {64, -32, 0}, {-64, 32, 0}, {64, 32, 0}};
  k.quads = {{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}}};
  k.tex_word = kTex;
  return k;
}

class PosedModel : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    scratch<u16>(kScratchFarLimit) = 4000;
  }
};

// Two joints: joint 0 at the record, joint 1 200 along x and turned a
// quarter about z by the keyframe, so its wide quad stands upright.
TEST_F(PosedModel, PoseBuildThenJointedDrawShowsEachJointUnderItsMatrix) {
  KitStage stage;
  const Ps1Address mesh = kit_model_set_mesh(stage, {wide_section()});
  const Ps1Address rec = kit_place(kPool20, 4, 0x02, 1, 0x02);
  ps1_w8(rec + 1, 0x24);
  for (u32 a = 0; a < 3; ++a) ps1_w16(rec + 0x158 + 2 * a, 4096);
  ps1_w16(rec + 0x15E, 0x7C1F);
  kit_words(rec + 0x14, {static_cast<u16>(-100), 1536});
  kit_anim(rec, {KitClip{{KitFrame{0, 4}}, {kit_pose({{0, 0, 0}, {0, 0, 0}, {0, 0, 1024}})}}},
           {KitBone{0, 0, 0}, KitBone{0, 0, 1}}, {{0, 0, 0}, {200, 0, 0}}, kKitAnimData, {mesh, mesh, mesh});
  func_800322A8(rec, 0, 0);
  Model_draw_jointed(rec);
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 2u);
  auto quad = [](std::array<u32, 4> xy) {
    return std::vector<u32>{0x2CF800F8u, xy[0], kTex & 0xFFFF0000u, xy[1], (kKitTexPage | 0x20) << 16 | 0x1F,
                            xy[2], 0x1F00, xy[3], 0x1F1F};
  };
  // Joint 1 at x 100: its corners (x, y) turned to (-y, x).
  const auto upright = quad({kit_xy(185 + 8, 120 - 16), kit_xy(185 + 8, 120 + 16), kit_xy(185 - 8, 120 - 16),
                             kit_xy(185 - 8, 120 + 16)});
  const auto flat = quad({kit_xy(135 - 16, 120 - 8), kit_xy(135 + 16, 120 - 8), kit_xy(135 - 16, 120 + 8),
                          kit_xy(135 + 16, 120 + 8)});
  EXPECT_EQ(prims[0].words, upright);
  EXPECT_EQ(prims[1].words, flat);
  const u32 want = kit_reference_hash({flat, upright});
  kit_draw_world();
  EXPECT_NE(kit_pixel(135 + 14, 120), 0);
  EXPECT_EQ(kit_pixel(135, 120 + 12), 0) << "the flat quad is 16 high";
  EXPECT_NE(kit_pixel(185, 120 + 14), 0) << "the upright quad is 32 high";
  EXPECT_EQ(kit_pixel(185 + 12, 120), 0);
  kit_expect_picture("posed_jointed_model", want);
}

}  // namespace
