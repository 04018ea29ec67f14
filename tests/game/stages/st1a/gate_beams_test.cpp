// The main gate's class-0x60 shots and parts over the stage kit's area map
// (open ground over x, z 0-2047, a wall cell at x 1536-2047, z 0-511): the
// beam growing to its full length or cut at the wall with its capsules, the
// trail projectile until high ground, the hit spheres, the velocity matrix,
// the scaled pose, and the foe parts dropping, flying off and coming back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/render/render.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st1a;

constexpr u8 kBeamKind = 0x20, kTrailKind = 0x21, kPartKind = 0x34;

class GateShots : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1A, 0);
    kit_area_map(0);
    model_row(kBeamKind, 0, 0x60);
  }
  // A class-0x60 record of `kind` at (x, y, z).
  static Ps1Address record60(u8 kind, i16 x, i16 y, i16 z) {
    const Ps1Address r = func_80031518();
    EXPECT_NE(r, 0u);
    auto& o = ps1_rec<ObjectRecord>(r);
    o.flags = 1;
    o.kind = kind;
    o.pos[0] = x, o.pos[1] = y, o.pos[2] = z;
    for (u32 a = 0; a < 3; ++a) o.pos_fx[a] = c_sll(o.pos[a], 16);
    return r;
  }
  // An owner whose matrix turns the beam's own quarter-turn pitch back: the beam lies along -z.
  static Ps1Address owner(i16 x, i16 z) {
    const Ps1Address o = record60(0x40, x, -100, z);
    const GteVectorShort a{-1024, 0, 0, 0};
    GteMatrix m{};
    RotMatrixYXZ(&a, &m);
    for (u32 i = 0; i < 3; ++i)
      for (u32 j = 0; j < 3; ++j) ps1_store<i16>(o + 0x8C + 6 * i + 2 * j, m.m[i][j]);
    return o;
  }
  static Ps1Address beam(Ps1Address o) {
    const Ps1Address b = record60(kBeamKind, 0, 0, 0);
    ps1_w8(b + 0x0C, ps1_r8(o + 1));
    scratch<u16>(kScratchFrameCounter) = 0;  // no spin: z angle 0
    MainGate_init_owner_aimed_mover(b);
    return b;
  }
  static u32 effects_of(u8 kind) {
    u32 n = 0;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == kind) ++n;
    }
    return n;
  }
  static i16 h(Ps1Address a) { return ps1_load<i16>(a); }
};

// In the open the beam grows by 8 a frame to 64 and lies along -z from just
// behind its owner (15 d kept to 16 bits puts it 16 behind, not 240 ahead),
// 120 units a step; its capsules are queued each step.
TEST_F(GateShots, ABeamGrowsToItsFullLengthInTheOpen) {
  // Open ground of 20 x 20 cells: room for 64 steps.
  ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 20, 20, kKitAreaCells};
  KitMap map(20, 20, kKitAreaCells, kStageTileArray, kKitAreaTileData);
  map.terrain_all();
  const Ps1Address o = owner(5000, 9000);
  const Ps1Address b = beam(o);
  EXPECT_EQ(ps1_r8(b) & 0x46, 0x46);
  EXPECT_EQ(ps1_r32(b + 0x78), 0x801330D0u);
  EXPECT_EQ(h(b + 0x18), 9000 + 16);
  EXPECT_EQ(h(b + 0x48), -30720) << "a step of -120 units along z";
  EXPECT_EQ(h(b + 0x44), 0);
  std::vector<u8> lengths;
  for (int f = 0; f < 9; ++f) {
    ps1_w32(kNearObjectCountAddr, 0);
    MainGate_step_owner_aimed_mover(b);
    lengths.push_back(ps1_r8(b + 0x0F));
  }
  EXPECT_EQ(lengths, (std::vector<u8>{8, 16, 24, 32, 40, 48, 56, 64, 64}));
  EXPECT_EQ(effects_of(0x1E), 0u);
  EXPECT_EQ(ps1_r32(b + 0xB4), 0x02202020u);
  // Eight capsules of two ends each at full length; the matrix's z scale is 64 x 64.
  EXPECT_EQ(ps1_r32(kNearObjectCountAddr), 16u);
  EXPECT_NEAR(std::hypot(h(b + 0x8C + 4), std::hypot(h(b + 0x8C + 10), h(b + 0x8C + 16))), 64 * 64, 8);
  // Something touched segment 0: the beam lights up.
  ps1_w8(b + 0xCC + 3, 0x40);
  EXPECT_EQ(MainGate_any_cc_slot_tag_length_set(b), 1);
  MainGate_step_owner_aimed_mover(b);
  EXPECT_EQ(ps1_r32(b + 0xB4), 0x02404040u);
  // Its stop byte frees it.
  ps1_w8(b + 0x0E, 1);
  MainGate_step_owner_aimed_mover(b);
  EXPECT_EQ(ps1_r8(b) & 1, 0);
}

// At the wall: the beam's first step into the wall cell (z below 512) cuts
// it there, with a kind-0x1E effect at the last free point every frame.
TEST_F(GateShots, ABeamIsCutWhereTheMapBlocksIt) {
  struct Case {
    i16 z;
    u8 length;
  };
  for (const Case& c : {Case{550, 1}, Case{680, 2}}) {
    SCOPED_TRACE(c.z);
    SetUp();
    const Ps1Address b = beam(owner(1800, c.z));
    for (u32 f = 0; f < 3; ++f) {
      MainGate_step_owner_aimed_mover(b);
      EXPECT_EQ(ps1_r8(b + 0x0F), c.length) << f;
    }
    EXPECT_EQ(effects_of(0x1E), 3u) << "one a frame";
    u32 seen = 0;
    for (u32 i = 0; i < 32; ++i) {
      const Ps1Address a = kEffectBank0.first + i * kEffectBank0.size;
      if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == 0x1E) {
        EXPECT_EQ(ps1_r8(a + 3), 1);
        EXPECT_EQ(h(a + 0x20), c.z + 16 - 120 * (c.length - 1)) << "the last free point";
        ++seen;
      }
    }
    EXPECT_EQ(seen, 3u);
  }
}

// The trail projectile moves by its speed (x 4096 in 16.16) each frame,
// leaving a kind-0x1D effect (+0x0E 1 unless subtype 2), until it stands
// over ground higher than 17.
TEST_F(GateShots, TheTrailProjectileLeavesEffectsUntilHighGround) {
  for (const u8 subtype : {0, 2}) {
    SCOPED_TRACE(static_cast<int>(subtype));
    SetUp();
    const Ps1Address r = record60(kTrailKind, 1800, -100, 900);
    ps1_w8(r + 3, subtype);
    ps1_store<i16>(r + 0x48, -1600);  // 100 units a frame along -z
    u32 frames = 0;
    while ((ps1_r8(r) & 1) && frames < 20) {
      MainGate_step_velocity_trail_until_probe(r);
      ++frames;
    }
    // z 800, 700, 600, 500 (over the wall cell): freed on the next frame.
    EXPECT_EQ(frames, 5u);
    EXPECT_EQ(effects_of(0x1D), 4u);
    const Ps1Address e = kEffectBank0.first;
    EXPECT_EQ(ps1_r8(e + 3), 2);
    EXPECT_EQ(ps1_r8(e + 0x0E), subtype != 2 ? 1 : 0);
    // Flags 5: drawn as a placed model at the projectile's position.
    EXPECT_EQ(ps1_r8(e), 5);
    const auto& drawn = ps1_rec<PlacedModelRecord>(e + 0x14);
    EXPECT_EQ(drawn.pos[0], 1800);
    EXPECT_EQ(drawn.pos[1], -100);
    EXPECT_EQ(drawn.pos[2], 800);
    EXPECT_EQ(h(r + 0xB0), 500) << "the position copy";
  }
}

// The spheres: the thrown shot's 64 at 0x04000040; the homing trail's half
// its size, its value by the game mode; both clear their hit word.
TEST_F(GateShots, HitSpheresTakeTheirRadiusAndValue) {
  const Ps1Address r = record60(kTrailKind, 100, -50, 100);
  ps1_store<i16>(r + 0xB2, 200);
  ps1_w32(r + 0xC4, 0x08000005);
  ps1_w32(kNearObjectCountAddr, 0);
  MainGate_queue_scaled_motion_near_object(r);
  EXPECT_EQ(ps1_r32(r + 0xC4), 0u);
  for (const u8 mode : {1, 2}) {
    game_block().mode = mode;
    MainGate_queue_homing_trail_near_object(r);
  }
  const auto s = spheres();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].substr(0, 17), "A000/64 04000040 ");
  EXPECT_EQ(s[1].substr(0, 18), "A000/100 040A0040 ");
  EXPECT_EQ(s[2].substr(0, 18), "A000/100 040A0060 ");
}

// The velocity matrix points the shot's -z along its flight, pitched by
// +0x0B x 128, scaled by its size; the scaled pose takes the kind-0x31
// model of its subtype, becomes kind 0x35 and scales by the stage's vector.
TEST_F(GateShots, VelocityAndPoseMatrices) {
  const Ps1Address r = record60(kTrailKind, 0, 0, 0);
  ps1_store<i16>(r + 0xB2, 4096);
  ps1_store<i16>(r + 0x44, 300);
  ps1_store<i16>(r + 0x48, 400);
  MainGate_set_matrix_from_velocity(r);
  const auto m = [&](u32 i, u32 j) { return h(r + 0x8C + 6 * i + 2 * j); };
  // -z of the model: the matrix's third column, negated.
  EXPECT_NEAR(-m(0, 2) / 4096.0, 0.6, 0.01);
  EXPECT_NEAR(-m(2, 2) / 4096.0, 0.8, 0.01);
  EXPECT_NEAR(m(1, 2), 0, 2);

  model_row(0x31, 1, 0x60);
  kit_words(0x80133198, {2048, 4096, 8192});
  const Ps1Address p = record60(0x31, 10, 20, 30);
  ps1_w8(p + 3, 1);
  MainGate_update_scaled_actor_pose(p);
  EXPECT_EQ(ps1_r8(p + 2), 0x35);
  EXPECT_EQ(ps1_r32(p + 0x88), model_of(0x31, 1));
  EXPECT_EQ(ps1_r8(p + 8), 1);
  EXPECT_EQ(h(p + 0x8C), 2048);
  EXPECT_EQ(h(p + 0x8C + 8), 4096);
  EXPECT_EQ(h(p + 0x8C + 16), 8192);
  ps1_store<i16>(p + 0x16, -77);
  MainGate_update_scaled_actor_pose(p);
  EXPECT_EQ(ps1_load<i32>(p + 0x20), -77 << 16);
  EXPECT_EQ(h(p + 0xAE), -77);
}

// A dropped part falls by a step fixed at the start (the owner's height over
// its ground, less 32, over 8 frames), waits for the owner's lift bit, rises
// back and settles at its joint, telling the owner.
TEST_F(GateShots, ADroppedPartFallsWaitsAndComesBackToItsJoint) {
  const Ps1Address o = record60(0x40, 500, -532, 500);
  ps1_store<i16>(o + 0x182 + 8 * 2, -540);  // joint 2's y
  const Ps1Address r = record60(kPartKind, 500, -532, 500);
  ps1_w32(r + 0xF0, o);
  ps1_w8(r + 0x0D, 2);
  std::vector<i16> ys;
  for (int f = 0; f < 9; ++f) {
    MainGate_step_foe_part_drop_and_return(r);
    ys.push_back(h(r + 0x16));
    if (f == 2) ps1_store<i16>(o + 0x16, -1000);  // the owner moving does not change the step
  }
  EXPECT_EQ(h(r + 0x4E), -70) << "(-532 + 1 - 32) / 8";
  EXPECT_EQ(ys.front(), -462);
  EXPECT_EQ(ys[7], -532 + 8 * 70);
  EXPECT_EQ(ys[8], ys[7]) << "waits on the ground";
  ps1_w8(o + 0x0F, 0x80);
  for (int f = 0; f < 9; ++f) MainGate_step_foe_part_drop_and_return(r);
  EXPECT_EQ(h(r + 0x16), -532);
  EXPECT_EQ(ps1_r16(r + 0xBC) & 0x10, 0) << "not yet at its joint";
  MainGate_step_foe_part_drop_and_return(r);
  EXPECT_EQ(h(r + 0x16), -540);
  EXPECT_EQ(ps1_r16(r + 0xBC) & 0x11, 0x11) << "finished, following its joint";
  EXPECT_EQ(ps1_r8(o + 0x0F) & 0x10, 0x10);
}

// A thrown part flies along its owner's yaw for distance / 112 frames, fades
// out over four more, hides and counts itself thrown; once called back it
// reappears at its joint and brightens back in four frames.
TEST_F(GateShots, AThrownPartFliesFadesAndReattaches) {
  struct Case {
    i16 player_x;
    u32 flight;  // frames before the fade
  };
  // 1176 is 10.5 x 112: ten frames of flight, whatever the distance's rounding.
  for (const Case& c : {Case{500, 1}, Case{500 + 1176, 11}}) {
    SCOPED_TRACE(c.player_x);
    SetUp();
    player_at(c.player_x, -1, 500);
    const Ps1Address o = record60(0x40, 500, -200, 500);
    ps1_store<i16>(o + 0x56, 0);
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(o + 0x180 + 8 * 4 + 2 * a, c_s16(10 * (a + 1)));
    const Ps1Address r = record60(kPartKind, 500, -200, 500);
    ps1_w32(r + 0xF0, o);
    ps1_w8(r + 0x0D, 4);
    kit_take_sounds();
    u32 frames = 0;
    while (ps1_r8(r + 0x0A) < 2 && frames < 30) {
      MainGate_move_and_reattach_foe_part(r);
      ++frames;
    }
    EXPECT_EQ(frames, c.flight);
    EXPECT_EQ(ps1_r32(r + 0xB4), 0x2E505050u);
    EXPECT_EQ(h(r + 0x18), 500 - 96 * static_cast<i32>(c.flight)) << "96 a frame along -z";
    for (int f = 0; f < 5; ++f) MainGate_move_and_reattach_foe_part(r);
    EXPECT_EQ(ps1_r8(r + 0x0A), 3);
    EXPECT_EQ(ps1_r8(r) & 2, 0) << "hidden";
    EXPECT_EQ(ps1_r8(o + 0x0C), 1);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{474, 475}));
    MainGate_move_and_reattach_foe_part(r);
    EXPECT_EQ(ps1_r8(r + 0x0A), 3) << "waits for the call back";
    ps1_w8(o + 0x0E, 4);
    MainGate_move_and_reattach_foe_part(r);
    EXPECT_EQ(ps1_r8(r) & 2, 2) << "shown";
    EXPECT_EQ(ps1_r16(r + 0xBC) & 0x40, 0x40) << "at its joint";
    EXPECT_EQ(h(r + 0x14), 10);
    EXPECT_EQ(h(r + 0x18), 30);
    for (int f = 0; f < 5; ++f) MainGate_move_and_reattach_foe_part(r);
    EXPECT_EQ(ps1_r32(r + 0xB4), 0x808080u);
    EXPECT_EQ(ps1_r16(r + 0xBC) & 0x11, 0x11) << "finished, following its joint";
    EXPECT_EQ(ps1_r8(o + 0x0F) & 0x10, 0x10);
  }
}

}  // namespace
