// Player drawing: the colour effects, the splice of the local ordering table
// into the main one around the record's depth, the mesh parts under their
// joints' matrices (walked and drawn by the soft GPU), and the eye matrix.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/render_kit.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr Ps1Address kLocal = kSideOtA;  // buffer 0

class PlayerDraw : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    scratch<u16>(kScratchFarLimit) = 4000;
    ClearOTagR(ps1_ptr<u32>(kLocal), 512);
    ps1_w8(P, 3);
    ps1_w8(P + 6, 3);
  }
  PlayerRecord& p() { return ps1_rec<PlayerRecord>(P); }
  void at_depth(i16 z) {
    p().joint_pos[0][0] = 0;
    p().joint_pos[0][1] = 0;
    p().joint_pos[0][2] = z;
  }
  // A one-word primitive in local entry k, told apart by its word (linked
  // after the splice, as the mesh drawers link theirs).
  void local_prim(u32 k) {
    const Ps1Address at = 0x80170000 + 8 * k;
    ps1_w32(at, 1u << 24);
    ps1_w32(at + 4, k);
    ot_link_after(kLocal + 4 * k, at);
  }
  // The local primitives as the GPU meets them: "k@main entry".
  std::string walk() {
    std::string out;
    for (const KitPrim& pr : kit_world_prims()) {
      if (!out.empty()) out += ' ';
      out += std::to_string(pr.words[0]) + "@" + std::to_string(pr.slot);
    }
    return out;
  }
};

TEST_F(PlayerDraw, InvulnerabilityAndCamouflageColours) {
  ps1_w16(kPlayerWaveTableAddr + 4 * 1, 2048);
  ps1_w16(kPlayerWaveTableAddr + 4 * 2, static_cast<u16>(-4096));
  ps1_w8(kDepthCueTableAddr + 3, 5);
  struct Case {
    i16 invulnerable, camouflage;
    u8 scene;
    u16 frame;
    u32 colour;
  } cases[] = {
      {0, 0, 0, 1, 0x24808080},    {100, 0, 0, 1, 0x24DFDFDF}, {50, 0, 0, 1, 0x24808080}, {50, 0, 0, 2, 0x247F7F7F},
      {100, 0, 1, 1, 0x24808080},  {0, 100, 0, 1, 0x26808080}, {100, 100, 0, 1, 0x26DFDFDF},
      {0, 50, 0, 1, 0x24808080},   {0, 50, 0, 2, 0x26808080},
  };
  for (const Case& c : cases) {
    HudRow& life = ps1_rec<HudWork>(kHudWorkAddr).rows[kHudLife];
    life.invulnerable = c.invulnerable;
    life.camouflage = c.camouflage;
    ps1_w8(kSceneWorkAddr, c.scene);
    ps1_w16(kScratchFrameCounter, c.frame);
    at_depth(1536);
    EXPECT_EQ(Player_draw_prepare(P, kLocal), 1);
    const std::string at = std::to_string(c.invulnerable) + "/" + std::to_string(c.camouflage) + "/" +
                           std::to_string(c.scene) + " frame " + std::to_string(c.frame);
    EXPECT_EQ(scratch<u32>(kScratchSectionColor), c.colour) << at;
    EXPECT_EQ(scratch<u32>(kScratchSectionPalOffset), 5u << 16) << at << ": the depth band 384 / 128";
  }
}

// Depth 1000: local entry k stands for depth 744 + k; main entry n takes depths 2n and 2n + 1,
// the first one everything below, the last one (one past the run) everything above.
TEST_F(PlayerDraw, LocalTableSplicedAroundTheDepth) {
  at_depth(4000);
  ps1_w32(kLocalOtSpareWordAddr, 0xAAAA);
  EXPECT_EQ(Player_draw_prepare(P, kLocal), 1);
  for (u32 k : {0u, 2u, 3u, 4u, 300u, 510u, 511u}) local_prim(k);
  EXPECT_EQ(ps1_r32(kLocalOtBaseAddr), 744u);
  EXPECT_EQ(ps1_r32(kLocalOtSpareWordAddr), 0u);
  EXPECT_EQ(walk(), "511@628 510@628 300@522 4@374 3@373 2@373 0@373");
}

TEST_F(PlayerDraw, ShallowDepthsLeaveOutNegativeEntries) {
  at_depth(400);  // depth 100: local entry k is depth k - 156
  Player_draw_prepare(P, kLocal);
  for (u32 k : {10u, 155u, 156u, 157u, 200u, 510u, 511u}) local_prim(k);
  EXPECT_EQ(ps1_r32(kLocalOtBaseAddr), static_cast<u32>(-156));
  EXPECT_EQ(walk(), "511@178 510@178 200@22 157@0 156@0");
}

TEST_F(PlayerDraw, BeyondTheFarLimitNothingChanges) {
  at_depth(1536);
  scratch<u16>(kScratchFarLimit) = 383;
  local_prim(256);
  const std::vector<u8> before(ps1_ptr<u8>(kMainOts), ps1_ptr<u8>(kMainOts) + 2 * 0x4000);
  EXPECT_EQ(Player_draw_prepare(P, kLocal), 0);
  EXPECT_EQ(std::memcmp(before.data(), ps1_ptr<u8>(kMainOts), before.size()), 0);
}

// MENDED: a depth past 7,934 (far limits the game never sets) would splice
// past the main table; it is spliced as at 7,934, within the table.
TEST_F(PlayerDraw, VeryFarRecordsSpliceInsideTheMainTable) {
  scratch<u16>(kScratchFarLimit) = 9000;
  at_depth(32000);  // depth 8,000
  ClearOTagR(ps1_ptr<u32>(kMainOts + 0x4000), 4096);
  const std::vector<u8> other(ps1_ptr<u8>(kMainOts + 0x4000), ps1_ptr<u8>(kMainOts + 0x4000) + 0x4000);
  EXPECT_EQ(Player_draw_prepare(P, kLocal), 1);
  for (u32 k : {0u, 511u}) local_prim(k);
  EXPECT_EQ(ps1_r32(kLocalOtBaseAddr), 7934u - 256);
  EXPECT_EQ(walk(), "511@4095 0@3840");
  EXPECT_EQ(std::memcmp(other.data(), ps1_ptr<u8>(kMainOts + 0x4000), other.size()), 0) << "the next table is untouched";
}

// Two body parts, each a pre-built quad facing the eye, under joints 3 and 5.
TEST_F(PlayerDraw, MeshPartsUnderTheirJointsDrawIntoTheLocalTable) {
  KitStage s;
  const Ps1Address verts = s.halves({static_cast<u16>(-64), static_cast<u16>(-64), 0, 0, 64, static_cast<u16>(-64), 0,
                                     0, static_cast<u16>(-64), 64, 0, 0, 64, 64, 0, 0});
  std::vector<u32> face(21, 0);
  face[3] = kKitPaletteField | 0x0000;
  face[5] = kKitTexPage << 16 | 0x001F;
  face[7] = 0x1F00;
  face[9] = 0x1F1F;
  face[20] = 0x03020100;
  const Ps1Address quads_a = s.words(face), quads_b = s.words(face);
  const Ps1Address list = s.words({0x0100, 0, quads_a & 0xFFFFFF, verts, 0x0100, 0, quads_b & 0xFFFFFF, verts});
  // Variant 0: group 0 holds one part (joint 3), group 2 one (joint 5).
  kit_bytes(kPlayerPartCountsAddr, "\x01\x00\x01\x00\x00", 5);
  kit_words(kPlayerPartListsAddr, {list, 0, list + 16, 0, 0x80170300});
  kit_bytes(kPlayerPartJointsAddr, "\x03\x05", 2);
  for (u32 j : {3u, 5u}) {
    p().joints[j] = GteMatrix{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
    p().joint_pos[j][0] = j == 3 ? -200 : 200;
    p().joint_pos[j][2] = 1536;
  }
  at_depth(1536);
  ps1_w8(kDepthCueTableAddr + 3, 0);
  ASSERT_EQ(Player_draw_prepare(P, kLocal), 1);
  Player_draw_mesh_parts(P, kLocal);
  auto quad = [](i32 cx) {
    return std::vector<u32>{0x2C808080u,  kit_xy(cx - 16, 104), kKitPaletteField, kit_xy(cx + 16, 104),
                            kKitTexPage << 16 | 0x001F, kit_xy(cx - 16, 136), 0x1F00, kit_xy(cx + 16, 136), 0x1F1F};
  };
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[0].words, quad(210));
  EXPECT_EQ(prims[1].words, quad(110));
  EXPECT_EQ(prims[0].slot, 192) << "the depth 384 of the quads' average";
  EXPECT_EQ(scratch<u32>(kScratchSectionsAt), 0x80170300u) << "every group's list is taken, empty ones too";
  // The picture the GPU draws from the spliced tables, against the same quads built by hand.
  const u32 want = kit_reference_hash({quad(110), quad(210)});
  kit_draw_world();
  EXPECT_NE(kit_pixel(110, 120), 0);
  EXPECT_NE(kit_pixel(210, 120), 0);
  EXPECT_EQ(kit_pixel(160, 120), 0);
  kit_expect_picture("player_mesh_parts", want);
}

TEST_F(PlayerDraw, MeshVariantByWeapons) {
  kit_words(kPlayerPartListsAddr, {0x80170000, 0, 0, 0, 0x80170010});  // variant 0: groups 0 and 4
  kit_words(kPlayerPartListsAddr + 20, {0, 0, 0, 0, 0x80170100});
  kit_words(kPlayerPartListsAddr + 40, {0, 0, 0, 0, 0x80170200});
  struct Case {
    i8 special;
    u8 normal;
    Ps1Address last;
  } cases[] = {{0, 0, 0x80170010}, {5, 0, 0x80170010}, {5, 1, 0x80170100}, {0, 1, 0x80170200}};
  for (const Case& c : cases) {
    p().special_weapon = c.special;
    p().normal_weapon = c.normal;
    Player_draw_mesh_parts(P, kLocal);
    EXPECT_EQ(scratch<u32>(kScratchSectionsAt), c.last) << int(c.special) << "/" << int(c.normal);
  }
}

TEST_F(PlayerDraw, EyeMatrixLooksOutOfTheRecord) {
  kit_sine_table();
  p().pos[0] = 100;
  p().pos[1] = -50;
  p().pos[2] = 300;
  GteMatrix& out = ps1_rec<GteMatrix>(0x80170000);
  Player_build_view_matrix(0x80170000, 0, 0);
  // Yaw 0 plus half a turn: x and z flip; the eye 150 above the record.
  EXPECT_EQ(out.m[0][0], -4096);
  EXPECT_EQ(out.m[1][1], 4096);
  EXPECT_EQ(out.m[2][2], -4096);
  EXPECT_EQ(out.t[0], 100);
  EXPECT_EQ(out.t[1], 200);
  EXPECT_EQ(out.t[2], 300);
  // Record 1, its yaw and body offset adding up to the same half turn; pitch a quarter up.
  ps1_rec<PlayerRecord>(kPlayerRecord1Addr).angle[1] = 1024;
  ps1_rec<PlayerRecord>(kPlayerRecord1Addr).body_yaw_offset = 1024;
  Player_build_view_matrix(0x80170000, 1, 1024);
  EXPECT_EQ(out.m[0][0], 4096) << "yaw 1024 + 1024 + 2048 is a whole turn";
  EXPECT_EQ(out.m[1][2], -4096);
  EXPECT_EQ(out.m[2][1], 4096);
  EXPECT_EQ(out.t[0], 0);
  EXPECT_EQ(out.t[1], 0);
  EXPECT_EQ(out.t[2], 150);
}

}  // namespace
