// Hit spheres meeting in the frame pass, markers told where their target
// is, and the player's nearest-target pick with its hold.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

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
  for (int i = 0; i < 24; ++i) EXPECT_EQ(frame(true), 0u) << i;  // the nearer owner is refused while held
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

namespace {

// The frame pass against the pair test run on every allowed pair in the
// console's order, over random queues: the same hit words, contact points
// included. Spheres start close together and sweep far apart, so that many
// pairs pass the quick reject and some still meet late in their sweeps.
TEST_F(NearObjects, ThePassWritesTheHitWordsOfThePairTestOnEveryAllowedPair) {
  constexpr Ps1Address kWords = 0x80122000;  // 64 hit words
  std::mt19937& rng = kit_rng();
  auto pick = [&](i32 lo, i32 hi) { return std::uniform_int_distribution<i32>(lo, hi)(rng); };
  u32 hits = 0, pairs = 0;
  for (int scene = 0; scene < 300; ++scene) {
    SCOPED_TRACE(scene);
    SetUp();
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[0] = -30000;  // no target picks
    for (u32 r = 0; r < 8; ++r) ps1_w8(kClassMatrixAddr + r, c_u8(pick(0, 255)));
    const i32 spread = pick(20, 600), reach = pick(0, 3000);
    for (u32 n = 0; n < 40; ++n) {
      const i32 x = pick(-spread, spread), y = pick(-spread, spread), z = pick(-spread, spread);
      const u32 cls = static_cast<u32>(pick(0, 7)) << 13, group = static_cast<u32>(pick(1, 12));
      const u32 value = static_cast<u32>(pick(0, 0xFF)) << 24 | static_cast<u32>(pick(0, 0xFF)) << 16 |
                        static_cast<u32>(pick(0, 0xFFFF));
      const u32 link = pick(0, 1) ? 0x800000 : 0;
      const Ps1Address hw = kWords + 16 * n;
      if (pick(0, 2) == 0) {
        func_800341BC(pt(2 * n, x, y, z), pick(0, 300), 0, cls, static_cast<i32>(group), hw, value, link, 0);
      } else {
        const Ps1Address end = pt(2 * n + 1, x + pick(-reach, reach), y + pick(-reach, reach), z + pick(-reach, reach));
        Nearobj_append_pair(pt(2 * n, x, y, z), pick(0, 300), end, pick(0, 300), static_cast<u32>(pick(1, 3)) << 9, cls,
                            group, hw, value, link, 0);
      }
    }
    const u32 n = ps1_r32(kNearObjectCountAddr);
    // The reference: every allowed pair through the pair test.
    std::vector<u8> queue(static_cast<const u8*>(ps1_to_host(kNearObjectQueueAddr)),
                          static_cast<const u8*>(ps1_to_host(kNearObjectQueueAddr)) + 12 * n);
    auto word = [](u32 e) { return ps1_rec<NearObjectEntry>(kNearObjectQueueAddr + 12 * e); };
    for (u32 i = 0; i < n; i += (word(i).flags >> 9 & 3) ? 2 : 1)
      for (u32 j = i + ((word(i).flags >> 9 & 3) ? 2 : 1); j < n; j += (word(j).flags >> 9 & 3) ? 2 : 1) {
        const u8 row = ps1_r8(kClassMatrixAddr + (word(i).flags >> 13));
        if ((row & (0x80u >> (word(j).flags >> 13))) && word(i).link >> 24 != word(j).link >> 24) {
          Nearobj_pair_collide(static_cast<i32>(i), static_cast<i32>(j));
          ++pairs;
        }
      }
    std::vector<u8> expected(static_cast<const u8*>(ps1_to_host(kWords)), static_cast<const u8*>(ps1_to_host(kWords)) + 16 * 40);
    for (u32 k = 0; k < 40; ++k) hits += ps1_r32(kWords + 16 * k) != 0;
    std::memset(ps1_to_host(kWords), 0, 16 * 40);
    for (u32 k = 0; k < 40; ++k) ps1_w32(kWords + 16 * k + 4, 0);
    ps1_w32(kNearObjectCountAddr, n);
    kit_bytes(kNearObjectQueueAddr, queue.data(), queue.size());
    Nearobj_collide_pairs();
    ASSERT_EQ(std::memcmp(expected.data(), ps1_to_host(kWords), expected.size()), 0);
  }
  // Most words met something, and enough pairs were tested to mean it.
  EXPECT_GT(hits, 300u * 10);
  EXPECT_GT(pairs, 300u * 300);
}

}  // namespace
