// Hit spheres meeting in the frame pass, markers told where their target
// is, and the player's nearest-target pick with its hold.
#include <gtest/gtest.h>

#include "tests/game/kit/actor_kit.h"

namespace {

constexpr Ps1Address kPt = 0x80120000;  // centres: 8 bytes each
constexpr Ps1Address kHitA = 0x80120100, kHitB = 0x80120110;

class NearObjects : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    Nearobj_state_clear();
    ps1_w8(kClassMatrixAddr + 1, 0x80 >> 4);  // class 1 meets class 4
    ps1_w8(kClassMatrixAddr + 2, 0x80 >> 4);  // the player picks class 4
  }
  static Ps1Address pt(u32 n, i32 x, i32 y, i32 z) {
    const Ps1Address a = kPt + 8 * n;
    ps1_rec<GteVectorShort>(a) = {c_s16(x), c_s16(y), c_s16(z), 0};
    return a;
  }
  static u32 hit(Ps1Address h) { return ps1_rec<HitWord>(h).result; }
};

TEST_F(NearObjects, SpheresMeetWhenTheirRadiiReachAndOwnersDiffer) {
  struct Case {
    i32 bx, by, bz;
    u32 group_b;
    bool meet;
  };
  const Case cases[] = {
      {144, 0, 0, 2, true},    // 72 + 72 exactly
      {145, 0, 0, 2, false},   // rejected before sampling
      {102, 102, 0, 2, false}, // within the box, outside the sum: 144.25 apart
      {101, 101, 0, 2, true},
      {0, 0, 0, 1, false},     // same owner never meets
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bx * 1000 + c.by);
    SetUp();
    ASSERT_EQ(func_800341BC(pt(0, 0, 0, 0), 72, 0, 1 << 13, 1, kHitA, 0x08000005, 0x800000, 0), 1);
    ASSERT_EQ(func_800341BC(pt(1, c.bx, c.by, c.bz), 72, 0, 4 << 13, static_cast<i32>(c.group_b), kHitB,
                            0x04000003, 0, 0),
              1);
    Nearobj_collide_pairs();
    EXPECT_EQ(hit(kHitA), c.meet ? 0x04000003u : 0u);
    EXPECT_EQ(hit(kHitB), c.meet ? 0x08000005u : 0u);
    if (c.meet) {  // A asked for the other's centre
      EXPECT_EQ(ps1_rec<HitWord>(kHitA).point[0], c.bx);
      EXPECT_EQ(ps1_rec<HitWord>(kHitA).kind, 1);
    }
    EXPECT_EQ(ps1_r32(kNearObjectCountAddr), 0u);  // emptied for the next frame
  }
}

TEST_F(NearObjects, AMovingSphereMeetsATargetItPassesAndImmunityKeepsTheDamageOff) {
  // A shot from (-45, -45) to (45, 45) sweeps (code 1: samples at 0, 4/8, 8/8)
  // past a target at 0: its ends are out of reach, its middle is not.
  ASSERT_EQ(Nearobj_append_pair(pt(0, -45, 0, -45), 16, pt(1, 45, 0, 45), 16, 1 << 9, 1 << 13, 1, kHitA,
                                0x08000010, 0x800000, 0),
            1);
  // The target is immune to class 1 (bit 23 - 1).
  func_800341BC(pt(2, 0, 0, 0), 40, 0, 4 << 13, 7, kHitB, 0x04400002, 0, 0);
  Nearobj_collide_pairs();
  EXPECT_EQ(hit(kHitB), 0x08000000u);  // attacker bits without damage
  EXPECT_EQ(hit(kHitA), 0x04000002u);
  // A moving attacker's motion (start minus end) into the target's word? Only
  // A asked for a contact point: the target's centre.
  EXPECT_EQ(ps1_rec<HitWord>(kHitA).kind, 1);
}

TEST_F(NearObjects, TheQueueRefusesPastItsRoomAndMarkersFollowTheirTarget) {
  for (int i = 0; i < 63; ++i) ASSERT_EQ(func_800341BC(pt(0, 0, 0, 0), 8, 0, 0, 1, kHitA, 0, 0, 0), 1);
  EXPECT_EQ(Nearobj_append_pair(pt(0, 0, 0, 0), 8, pt(1, 0, 0, 0), 8, 0, 0, 1, kHitA, 0, 0, 0), 0);
  EXPECT_EQ(func_800341BC(pt(0, 0, 0, 0), 8, 0, 0, 1, kHitA, 0, 0, 0), 1);
  EXPECT_EQ(func_800341BC(pt(0, 0, 0, 0), 8, 0, 0, 1, kHitA, 0, 0, 0), 0);
  ps1_w32(kNearObjectCountAddr, 0);
  // A follower takes a slot on B and is told B's centre when B registers.
  constexpr Ps1Address kFollower = kPool10.first;
  ASSERT_EQ(Nearobj_slot_take(kFollower, kHitB), 0);
  EXPECT_EQ(ps1_r32(kHitB + 4), 0x80000000u);
  func_800341BC(pt(3, 11, 22, 33), 8, 0, 0, 2, kHitB, 0, 0, 0);
  EXPECT_EQ(ps1_load<i16>(kFollower + 0xBE), 22);
  for (int i = 1; i < 24; ++i) ASSERT_EQ(Nearobj_slot_take(kFollower, kHitA), i);
  EXPECT_EQ(Nearobj_slot_take(kFollower, kHitA), -1);
  Nearobj_mask_clear(5);
  EXPECT_EQ(Nearobj_slot_take(kFollower, kHitA), 5);
}

TEST_F(NearObjects, TheNearestSeenTargetIsPickedAndHeldFor24Frames) {
  Pool_reset_actor_pools(1);
  ps1_w32(kPlayerPresenceMaskAddr, pool_bit(0));
  ps1_w8(kPlayerRecordAddr, 1);
  const Ps1Address far_foe = kit_place(kPool20, 0, 1), near_foe = kit_place(kPool20, 1, 1);
  const u32 id_far = ps1_r8(far_foe + 1), id_near = ps1_r8(near_foe + 1);
  ps1_w32(kHitA + 4, 1);  // both seen by player 0
  ps1_w32(kHitB + 4, 1);
  auto frame = [&](bool with_near) {
    func_800341BC(pt(0, 900, 0, 0), 40, 0, 4 << 13, static_cast<i32>(id_far), kHitA, 0, 0, 0);
    if (with_near) func_800341BC(pt(1, 300, 0, 0), 40, 0, 4 << 13, static_cast<i32>(id_near), kHitB, 0, 0, 0);
    const Ps1Address r = Nearobj_pick_nearest(kPlayerRecordAddr);
    ps1_w32(kNearObjectCountAddr, 0);
    return r;
  };
  EXPECT_EQ(frame(false), far_foe);
  for (int i = 0; i < 23; ++i) EXPECT_EQ(frame(true), 0u) << i;  // the nearer owner is refused while held
  EXPECT_EQ(frame(true), near_foe);
  // 2001 away on one axis is never a candidate; an unseen one goes to the probes.
  ps1_w32(kHitB + 4, 0);
  func_800341BC(pt(0, 2001, 0, 0), 40, 0, 4 << 13, static_cast<i32>(id_far), kHitA, 0, 0, 0);
  func_800341BC(pt(1, 300, 0, 0), 40, 0, 4 << 13, static_cast<i32>(id_near), kHitB, 0, 0, 0);
  EXPECT_EQ(Nearobj_pick_nearest(kPlayerRecordAddr), 0u);
  EXPECT_EQ(ps1_r8(kLockOnProbeListAddr + 6), id_near);
  EXPECT_EQ(ps1_r32(kLockOnProbeCountAddr), 1u);
}

}  // namespace
