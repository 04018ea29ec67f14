// The city hall's hover machine and scene walker: the height band and the
// climb toward the player, the travel along the line of stops with its
// landing and the mirrored stop pick, the hunt's bombs, the fall, burst and
// wreck, and the walker's selection, walk and head turn with their flags.
#include "tests/game/stages/st06/raid_fixture.h"

namespace city_hall {
namespace {

using namespace st06;

constexpr u16 kSeen = 1u << 7, kTravel = 1u << 8, kOnLine = 1u << 9;

class HoverMachine : public RaidTest {
 protected:
  void SetUp() override {
    RaidTest::SetUp();
    routines(kHoverMachineTable, {{0, game_fn_addr(St06_init_scene_path_actor)},
                                  {1, game_fn_addr(St06_step_scene_path_actor)},
                                  {2, game_fn_addr(St06_step_actor_effect_burst)},
                                  {3, game_fn_addr(St06_step_actor_timed_visibility)},
                                  {4, game_fn_addr(St06_set_f32C_flag_1)},
                                  {5, game_fn_addr(St06_steer_by_player_side_and_spawn_kind_6)},
                                  {6, game_fn_addr(Stg_path_mover_step)},
                                  {7, game_fn_addr(St06_step_path_mover_fall)}});
    clip_models(0x20, kHoverKind, 13, {1}, 7);
    kind20(kScratchKindTable20, kHoverKind, game_fn_addr(St06_step_actor_with_variant_dispatch));
    // Subtype 0's line: A (0, -208, 300), B (4000, -208, 300), stops every 500 from 500.
    const i16 ends[8] = {0, -208, 300, 0, 4000, -208, 300, 0};
    for (u32 i = 0; i < 8; ++i) ps1_w16(kHoverPathRows + 2 * i, static_cast<u16>(ends[i]));
    for (u32 s = 0; s < 8; ++s) ps1_w16(kHoverPathRows + 16 + 8 * s, static_cast<u16>(500 + 500 * s));
  }
  static Ps1Address hover(i32 x, i32 y, i32 z, u32 spawn = 0) {
    const Ps1Address r = spawn20(kHoverKind, 0, spawn, x, y, z);
    kit_stage_frame();
    return r;
  }
  static u16 flags(Ps1Address r) { return ps1_r16(r + kMachFlags); }
  static void set_flags(Ps1Address r, u16 f) { ps1_w16(r + kMachFlags, f); }
  static u8 sub(Ps1Address r) { return ps1_r8(r + 0x0B); }
  static std::vector<Ps1Address> bombs() {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kPool60.slots; ++i) {
      const Ps1Address b = kPool60.first + kPool60.size * i;
      if ((ps1_r8(b) & 1) && ps1_r8(b + 2) == 6) out.push_back(b);
    }
    return out;
  }
};

// The band holds the machine between -1616 and -1584 in steps of 16; ground
// above it puts it back and 16 higher than it was.
TEST_F(HoverMachine, TheHeightBandHoldsBetweenMinus1616AndMinus1584) {
  floor_at(300, 300);
  struct Case {
    i32 y, after;
  } cases[] = {{-1700, -1684}, {-1617, -1601}, {-1616, -1616}, {-1600, -1600},
               {-1584, -1584}, {-1583, -1599}, {-1400, -1416}, {100, 84}};
  for (const Case& c : cases) {
    const Ps1Address r = spawn20(kHoverKind, 0, 0, 300, c.y, 300);
    place(r, 300, c.y == 100 ? 100 : c.y, 300, 0);
    ps1_w16(r + 0x2E, static_cast<u16>(c.y));
    St06_step_actor_height_in_band(r);
    EXPECT_EQ(y_of(r), c.after) << c.y;
    EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x20)) >> 16, c.after) << "16.16 y";
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// Near the seen player the machine comes down to him only while above him,
// and rises out of ground it has sunk into.
TEST_F(HoverMachine, TheClimbTowardThePlayerStopsAtHisHeight) {
  floor_at(300, 300);
  struct Case {
    i32 y, player_y, after;
  } cases[] = {{-600, -1, -584}, {-600, -700, -600}, {-10, -1, -10}, {40, -1, 24}};
  for (const Case& c : cases) {
    player_at(300, c.player_y, 300);
    const Ps1Address r = spawn20(kHoverKind, 0, 0, 300, c.y, 300);
    St06_step_actor_height_toward_player(r);
    EXPECT_EQ(y_of(r), c.after) << c.y << " / " << c.player_y;
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// A stop picked equal to the last one is mirrored to 7 minus it.
TEST_F(HoverMachine, ARepeatedStopPickIsMirrored) {
  struct Case {
    u8 rand, prev, stop;
  } cases[] = {{3, 3, 4}, {3, 5, 3}, {0, 0, 7}, {0x0F, 7, 0}, {0x0D, 2, 5}};
  for (const Case& c : cases) {
    const Ps1Address r = spawn20(kHoverKind, 0, 0, 300, -1600, 300);
    ps1_w32(r + 0x364, kHoverPathRows);
    ps1_w8(r + 0x0B, 3);
    ps1_w8(r + 0xA7, 0xFF);
    ps1_w8(r + 0x36C, c.prev);
    ps1_w16(r + kMachRand, c.rand);
    Stg_path_mover_step(r);
    EXPECT_EQ(ps1_r8(r + 0x36B), c.stop) << int{c.rand} << "/" << int{c.prev};
    EXPECT_EQ(ps1_r8(r + 0x36C), c.stop);
    EXPECT_EQ(sub(r), 4);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// Landed, the machine asks for its linked actor with spawn byte 0 = 8 as one
// halfword, so the variant byte beside it is cleared too.
TEST_F(HoverMachine, TheLandingRequestClearsTheVariantByte) {
  const Ps1Address r = spawn20(kHoverKind, 0, 0, 300, -1600, 300);
  ps1_w32(r + 0x364, kHoverPathRows);
  ps1_w8(r + 0x0B, 2);
  ps1_w8(r + 0xA7, 0xFF);
  ps1_w8(r + 0x0C, 0x40);
  ps1_w8(r + 0x0D, 3);
  Stg_path_mover_step(r);
  EXPECT_EQ(sub(r), 3);
  EXPECT_EQ(ps1_r8(r + 0x0C), 8);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
}

// The hunt drops a bomb only on the frame its timer reloads (random & 15
// plus 24), with the player within 1023 and no scene running; a full
// class-0x60 pool drops none and plays no drop sound.
TEST_F(HoverMachine, BombsFallOnlyAsTheTimerReloadsWithNoScene) {
  floor_at(300, 300);
  struct Case {
    const char* what;
    u32 distance;
    bool scene;
    u32 pool_left;
    std::vector<u32> frames;
  } cases[] = {{"near", 1023, false, 32, {0, 25, 50}},
               {"too far", 1024, false, 32, {}},
               {"in a scene", 500, true, 32, {}},
               {"full pool", 500, false, 0, {}}};
  for (const Case& c : cases) {
    const Ps1Address r = spawn20(kHoverKind, 0, 0, 300, -1600, 300);
    ps1_w8(r + 9, 1);
    ps1_w8(r + 0x0B, 1);
    ps1_w32(r + 0x360, c.distance);
    scene_on(c.scene);
    for (u32 i = c.pool_left; i < 32; ++i) EXPECT_NE(func_80031518(), 0u);
    sounds();
    std::vector<u32> at;
    u32 drop_sounds = 0;
    for (u32 f = 0; f < 60; ++f) {
      st06::keep_previous_pose(r);
      ps1_w16(r + kMachRand, 0x30);  // reloads with 24
      const size_t before = bombs().size();
      St06_steer_by_player_side_and_spawn_kind_6(r);
      if (bombs().size() != before) at.push_back(f);
      for (const i32 s : sounds()) drop_sounds += s == 232 ? 1 : 0;
    }
    EXPECT_EQ(at, c.frames) << c.what;
    EXPECT_EQ(drop_sounds, c.frames.size()) << c.what;
    for (const Ps1Address b : bombs()) {
      EXPECT_EQ(ps1_r8(b + 3), 0x80);
      EXPECT_EQ(h16(b + 0x16), h16(r + 0x180 + 2)) << "at joint 0";
    }
    scene_on(false);
    for (u32 i = 0; i < kPool60.slots; ++i) func_800318D8(kPool60.first + kPool60.size * i);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// A free machine asked to travel flies to its end point, lands, asks for a
// linked actor, climbs back to -1600, reverses and goes on; the hunt takes
// over once the player is seen.
TEST_F(HoverMachine, TheTravelFliesToTheEndLandsAndClimbsBack) {
  floor_at(300, 300);
  const Ps1Address r = hover(2000, -1600, 300);
  EXPECT_EQ(mode(r), 1);
  EXPECT_EQ(ps1_r32(r + 0x364), kHoverPathRows);
  ps1_w8(r + 0x36A, 1);  // toward A
  set_flags(r, static_cast<u16>(flags(r) | kTravel));
  sounds();
  std::vector<u8> subs;
  std::vector<i32> heard;
  i32 lowest = -1600;
  bool asked = false;
  for (u32 f = 0; f < 300; ++f) {
    kit_stage_frame();
    if (subs.empty() || subs.back() != sub(r)) subs.push_back(sub(r));
    for (const i32 s : sounds()) heard.push_back(s);
    lowest = std::max(lowest, y_of(r));
    if (ps1_r8(r + 0x0C) & 2) {
      asked = true;
      EXPECT_EQ(x_of(r), 0);
      ps1_w8(r + 0x0C, 0);
    }
  }
  EXPECT_EQ(state(r), 2);
  EXPECT_EQ((std::vector<u8>(subs.begin(), subs.begin() + 9)), (std::vector<u8>{0, 6, 7, 8, 9, 1, 5, 3, 4}));
  EXPECT_TRUE(asked) << "the attach request at the end point";
  EXPECT_EQ(lowest, -208) << "landed on the end point's height";
  EXPECT_EQ(ps1_r8(r + 0x36A), 0) << "reversed";
  for (const i32 s : {230, 231, 229}) EXPECT_TRUE(has(heard, s)) << s;
  set_flags(r, static_cast<u16>((flags(r) | kSeen | kOnLine) & ~kTravel));
  ps1_w16(r + kMachFlags, static_cast<u16>(flags(r) | 1));
  kit_stage_frame();
  EXPECT_EQ(state(r), 1) << "seen: hunt";
  EXPECT_EQ(flags(r) & kOnLine, 0);
}

// Destroyed in flight it falls to the ground, bursts at seven joints and
// leaves a wreck (kind 0, subtype 1) 192 above joint 0 and its pickups; a
// full class-0x20 pool still drops the pickups.
TEST_F(HoverMachine, TheDestroyedMachineFallsBurstsAndLeavesAWreck) {
  floor_at(300, 300);
  for (const bool full : {false, true}) {
    const Ps1Address r = hover(300, -1600, 300);
    ps1_w32(kKindParams + 0x800, 0x00000001);  // one money pickup
    ps1_w32(r + kMachHit, 0x08000000 | 500);
    sounds();
    for (u32 f = 0; f < 100 && mode(r) != 2; ++f) kit_stage_frame();
    EXPECT_EQ(mode(r), 2);
    EXPECT_EQ(ps1_r8(r + 0x0C) & 4, 4) << "the destroyed request";
    EXPECT_GT(y_of(r), -1 - 320 - 50);
    if (full) fill_pool20(0);
    for (u32 f = 0; f < 5; ++f) kit_stage_frame();
    EXPECT_EQ(ps1_r8(r + 0x0C) & 1, 1);
    std::vector<u32> kinds = kinds_live();
    const bool wreck = std::count(kinds.begin(), kinds.end(), 0u) == 1;
    EXPECT_EQ(wreck, !full);
    EXPECT_EQ(kit_live_effects().size(), 1u + 7u + 1u) << "the fall's burst, seven bursts, the pickup";
    for (u32 i = 0; i < kEffectSlots; ++i)
      func_80031988((i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size);
    for (u32 i = 0; i < kPool20.slots; ++i) func_80031824(kPool20.first + kPool20.size * i);
    Pool_flush_pending_frees();
  }
}

class SceneWalker : public RaidTest {
 protected:
  void SetUp() override {
    RaidTest::SetUp();
    routines(kWalkerTable, {{0, game_fn_addr(St06_init_offset_waypoint_actor)},
                            {1, game_fn_addr(St06_step_state_object_and_draw)},
                            {2, game_fn_addr(St06_defer_record_3C0_free_21A8)},
                            {3, kKitIdleActorRow},
                            {4, game_fn_addr(St06_step_actor_walk_to_flag_608)},
                            {5, game_fn_addr(St06_step_turn_to_point_flag_609)}});
    clip_models(0x20, kWalkerKind, 4, {1, 3});
    kind20(kScratchKindTable20, kWalkerKind, game_fn_addr(St06_dispatch_offset_waypoint_actor));
    floor_at(300, 300);
  }
};

// The walker starts selectable in front of its start point; the player's
// selection raises flag 1541 and is taken back only while it is selectable.
TEST_F(SceneWalker, SelectionRaisesFlag1541OnlyWhileSelectable) {
  const Ps1Address w = spawn20(kWalkerKind, 0, 0, 300, -1, 300, 1024);
  kit_stage_frame();
  EXPECT_EQ(mode(w), 1);
  EXPECT_EQ(ps1_r8(w + 0x348), 2);
  EXPECT_EQ(h16(w + 0x354), 300 - 16) << "256 sixteenths ahead along yaw 1024";
  EXPECT_EQ(h16(w + 0x358), 300);
  for (const bool selectable : {false, true}) {
    clear_flags();
    ps1_w8(w + 0x348, selectable ? 2 : 0);
    player().reach_target = w;
    kit_stage_frame();
    EXPECT_EQ(flag(1541), selectable);
    EXPECT_EQ(player().reach_target, selectable ? 0u : w);
  }
  // The state that waits on the selection takes it whatever the bit says.
  clear_flags();
  ps1_w8(w + 0x348, 0);
  player().reach_target = w;
  EXPECT_EQ(St06_unbind_player_and_set_flag_605(w), 1);
  EXPECT_TRUE(flag(1541));
  EXPECT_EQ(player().reach_target, 0u);
}

// Sent to walk, it turns toward its variant's point, walks there and raises
// 1544; sent to look, it turns its head to the head point and raises 1545.
TEST_F(SceneWalker, TheWalkAndTheHeadTurnEndInTheirFlags) {
  // Variant 1: the point (900, ?, 300), turn rate 64, arrival within 20.
  ps1_w16(kWalkerTargetX + 8, 900);
  ps1_w16(kWalkerTargetZ + 8, 300);
  ps1_w16(kWalkerTurnRate + 8, 64);
  ps1_w32(kWalkerArrival + 4, 400);
  ps1_w16(kWalkerHeadPoint, 300);
  ps1_w16(kWalkerHeadPoint + 4, 1300);
  const Ps1Address w = spawn20(kWalkerKind, 0, 0x0100, 300, -1, 300, 0);
  kit_stage_frame();
  ps1_w16(w + 9, 1);  // the walk state, step 0
  sounds();
  u32 f = 0;
  for (; f < 400 && !flag(1544); ++f) kit_stage_frame();
  EXPECT_TRUE(flag(1544));
  EXPECT_NEAR(x_of(w), 900, 20);
  EXPECT_NEAR(z_of(w), 300, 20);
  EXPECT_EQ(h16(w + 0x44), 0);
  EXPECT_GT(f, 200u) << "44 sixteenths a frame";
  ps1_w16(w + 9, 2);  // the head turn
  for (f = 0; f < 200 && !flag(1545); ++f) kit_stage_frame();
  EXPECT_TRUE(flag(1545));
  const i32 look = c_angle(c_add(h16(w + 0x56), h16(w + 0x352)));
  const i32 want = Bearing_between_svec(w + 0x14, kWalkerHeadPoint);
  EXPECT_EQ(look, want);
}

}  // namespace
}  // namespace city_hall
