// The burrowing creatures: the rise near the player and the burrow when
// unseen, a chase over a ledge, the charge that raises the group's alarm and
// ends in pickups, the group clock, hits and the weighted pick.
#include <string>
#include <vector>

#include "tests/game/stages/st09/junk_shop_fixture.h"

namespace {

using namespace st09;

class Burrower : public JunkShopTest {
 protected:
  static u8 alarm(i8 g = 0) { return ps1_r8(kBurrowerGroups + 2 * g + 1); }
  static void set_alarm(u8 v, i8 g = 0) { ps1_w8(kBurrowerGroups + 2 * g + 1, v); }
  // Frames with the display buffer flipping as the frame loop flips it.
  std::string frames(Ps1Address r, int n) {
    std::string out;
    u32 last = 0xFFFFFFFF;
    for (int f = 1; f <= n; ++f) {
      ps1_w8(kScratchBufferIndex, c_u8(ps1_r8(kScratchBufferIndex) ^ 1));
      kit_object_frame();
      const u32 now = ps1_r8(r + 9) << 8 | ps1_r8(r + 10);
      if (now != last) {
        out += (out.empty() ? "" : " ") + std::to_string(f) + ":" + std::to_string(now >> 8) + "/" +
               std::to_string(now & 0xFF);
        last = now;
      }
    }
    return out;
  }
  // Up and about in state `s` (step 0): neither buried nor flattened.
  static void awake(Ps1Address r, u8 s) {
    ps1_w16(r + kBurrowerFlags, c_u16((flags_of(r) & ~(kBurrowBuried | kBurrowScaled)) | kBurrowKeepsStun));
    ps1_w8(r + 9, s);
    ps1_w8(r + 10, 0);
    ps1_w16(r + kBurrowerGround, 0);
    put(r, pos(r)[0], func_80048E6C(r), pos(r)[2]);
  }
};

TEST_F(Burrower, RisesWhenThePlayerComesNearAndBurrowsAgainUnseen) {
  player_at(5000, -1, 5000, 0);
  const Ps1Address r = burrower(5000 + 1000, 5000);
  EXPECT_EQ(ps1_load<i16>(r + kBurrowerGround), -kBurrowDepth);
  EXPECT_EQ(pos(r)[1], -1 + kBurrowDepth);
  // Far: it waits buried.
  EXPECT_EQ(frames(r, 20), "1:1/0");
  // Within 362 units: it rises, faces the player, then (unseen) burrows again.
  player_at(5000 + 700, -1, 5000, 0);
  const std::string t = frames(r, 140);
  // Rise 4 frames, rise rows 4, settle 5, face the player 11, look 60; sink
  // 12, sink rows 4, flatten 3; then it waits and rises again.
  EXPECT_EQ(t, "1:1/1 4:1/2 8:1/3 13:1/4 24:1/5 84:0/0 85:0/1 96:0/2 100:0/3 103:1/0 104:1/1 107:1/2 111:1/3 "
               "116:1/4 127:1/5");
}

TEST_F(Burrower, AChaseOverALedgeDropsAndChasesOn) {
  // Cells x 0-9 one step up (floor -129): a ledge at x 5,120.
  for (u32 z = 0; z < 24; ++z)
    for (u32 x = 0; x < 10; ++x) map_->terrain(x, z, 1);
  player_at(7000, -1, 3000, 0);
  const Ps1Address r = burrower(4900, 3000);
  awake(r, 7);
  EXPECT_EQ(pos(r)[1], -129);
  const std::string t = frames(r, 80);
  EXPECT_NE(t.find(":6/0"), std::string::npos) << t;
  EXPECT_NE(t.find(":6/2"), std::string::npos) << t;
  EXPECT_EQ(ps1_r8(r + 9), 7) << t;
  EXPECT_EQ(pos(r)[1], -1);
  EXPECT_GT(pos(r)[0], 5120);
}

TEST_F(Burrower, AChargeRaisesTheGroupAlarmAndEndsInAnExplosionAndPickups) {
  player_at(5000, -1, 5000, 0);
  const Ps1Address r = burrower(5150, 5000), mate = burrower(8000, 5000);
  awake(r, 2);
  awake(mate, 2);
  const std::string t = frames(r, 1);
  EXPECT_EQ(ps1_r8(r + 9), 5) << t;
  EXPECT_EQ(alarm(), kAlarmFrames - 1);  // the group clock ran once
  frames(r, 1);
  EXPECT_EQ(ps1_r8(mate + 9), 7);  // its group mate heeds the alarm
  EXPECT_EQ(alarm(), kAlarmFrames - 2);
  const u32 before = drop_count();
  frames(r, 80);
  EXPECT_FALSE(live(r));
  EXPECT_GT(drop_count(), before);
  EXPECT_NE(effects_but_drops().size(), 0u);
}

TEST_F(Burrower, TheGroupClockFallsOncePerFrameHoweverManyRun) {
  player_at(0, -1, 0, 0);
  std::vector<Ps1Address> group;
  for (i32 i = 0; i < 3; ++i) group.push_back(burrower(8000 + 600 * i, 8000, 2));
  Ps1Address other = burrower(12000, 8000, 3);
  set_alarm(kAlarmFrames, 2);
  for (int f = 1; f <= 5; ++f) {
    ps1_w8(kScratchBufferIndex, c_u8(f & 1));
    for (Ps1Address r : group) St09_mode_actor_run(r);
    St09_mode_actor_run(other);
    EXPECT_EQ(alarm(2), kAlarmFrames - f);
  }
  EXPECT_EQ(alarm(3), 0);
}

TEST_F(Burrower, HitsByTheirWeaponBitsBlinkStunAndLife) {
  struct Case {
    const char* what;
    u16 set, clear;  // state flags
    i16 life;
    u32 hit;
    i16 life_after;
    i32 sound;
    u8 state;
  };
  const u32 weapon = 0x08000000;
  for (const Case& c : {Case{"buried", kBurrowBuried, 0, 30, weapon | 5, 30, 163, 2},
                        Case{"no weapon bit", 0, 0, 30, 5, 30, 163, 2},
                        Case{"a flinch", 0, 0, 30, weapon | 5, 25, 160, 3},
                        Case{"stun reached", 0, 0, 30, weapon | 12, 18, 162, 4},
                        Case{"the emptying hit", 0, 0, 3, weapon | 5, -2, 162, 4},
                        Case{"blinking", kBurrowBlinking, 0, 30, weapon | 1, 29, 162, 4},
                        Case{"the knock-back bit", 0, 0, 30, 0x20000000 | 1, 29, 162, 4},
                        Case{"blinking, stun not kept", kBurrowBlinking, kBurrowKeepsStun, 30, weapon | 1, 29, 162, 2},
                        Case{"stun not kept", 0, kBurrowKeepsStun, 30, weapon | 5, 25, 160, 2}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(0, -1, 0, 0);
    const Ps1Address r = burrower(3000, 3000);
    awake(r, 2);
    ps1_w16(r + kBurrowerFlags, c_u16((flags_of(r) | c.set) & ~c.clear));
    ps1_store<i16>(r + 0x6E, c.life);
    ps1_w32(r + kBurrowerHit, c.hit);
    kit_take_sounds();
    St09_damage_take_with_stun(r);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), c.life_after);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{c.sound});
    EXPECT_EQ(ps1_r8(r + 9), c.state);
    if (c.life_after <= 0) EXPECT_EQ(flags_of(r) & kBurrowTakesHits, 0);
  }
}

TEST_F(Burrower, TheWeightedPickByTheRandomWord) {
  struct Case {
    std::vector<u8> w;
    u16 roll;
    u8 state;
    i16 turn;  // 7: left as it was
  };
  for (const Case& c : {Case{{4, 4, 4, 3}, 0, 0, 7}, Case{{4, 4, 4, 3}, 4, 2, 16}, Case{{4, 4, 4, 3}, 8, 2, 16},
                        Case{{4, 4, 4, 3}, 12, 2, -16}, Case{{4, 4, 4, 3}, 15, 2, 7},
                        Case{{0, 8, 8, 0}, 15, 2, 16}, Case{{0, 0, 8, 8}, 0x7FF3, 2, 16},
                        Case{{0, 0, 0, 16}, 15, 2, -16}}) {
    SCOPED_TRACE(testing::Message() << int(c.w[3]) << " roll " << c.roll);
    weights(c.w);
    const Ps1Address r = kit_place(kPool20, 0, 1, kBurrowerKind);
    ps1_w16(r + kBurrowerRand, c.roll);
    ps1_w16(r + 0x66, 7);
    ps1_w8(r + 9, 9);
    St09_mode_pick_weighted(r);
    EXPECT_EQ(ps1_r8(r + 9), c.state);
    if (c.state == 2) EXPECT_EQ(ps1_load<i16>(r + 0x66), c.turn);
  }
}

TEST_F(Burrower, TheChargeIsNeverTakenBuriedOrInTheAirAndTheAlarmOnlyWakesTheRisen) {
  struct Case {
    u8 state;
    bool alarm;
    u8 after;
    bool heeds_after;
  };
  for (const Case& c : {Case{0, false, 0, true}, Case{1, false, 1, true}, Case{6, false, 6, true},
                        Case{2, false, 5, false}, Case{0, true, 0, false}, Case{1, true, 1, false},
                        Case{6, true, 7, false}}) {
    SCOPED_TRACE(testing::Message() << int(c.state) << (c.alarm ? " alarm" : ""));
    SetUp();
    player_at(3000, -1, 3100, 0);
    const Ps1Address r = burrower(3000, 3000);
    Actor_pools_update_distances();
    ps1_w8(r + 9, c.state);
    ps1_w8(r + 10, 0);
    if (c.alarm) set_alarm(40);
    ps1_w32(r + kBurrowerHit, 0);
    // Far from the player in the alarm cases, so that only the alarm acts.
    if (c.alarm) ps1_w32(r + 0x80, 1000000);
    St09_mode_actor_run(r);
    EXPECT_EQ(ps1_r8(r + 9), c.after);
    EXPECT_EQ((flags_of(r) & kBurrowHeedsAlarm) != 0, c.heeds_after);
  }
}

}  // namespace
