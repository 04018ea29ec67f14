// The city hall's flyer: the scene's hand-over with its life bar, its hits
// (held at 1 while the player is dead or a child is launched), the choice
// after the pursuit, the child launch on a full pool, the ray through
// breakable tiles and a hit that holds it back, a scripted fight on the kit
// map through pursuit, dive, child, pieces, ray, defeat and wreck; the scene
// flight actor by its cue frames and the texture-row prop.
#include <algorithm>
#include <string>

#include "tests/game/stages/st06/raid_fixture.h"

namespace city_hall {
namespace {

using namespace st06;

constexpr Ps1Address kFlyerTable = 0x801255A0;
constexpr Ps1Address kExitPoint = 0x801258B8, kAreaRect = 0x801258C0, kPieceAngles = 0x801258C8,
                     kPieceJoints = 0x801258D4, kPropTable = 0x801258DC;
constexpr u8 kFlyerKind = 13, kChildKind = 46, kWreckKind = 47;
constexpr u32 kFlags = 0x440, kCool = 0x44C, kLeave = 0x44E, kBodyHit = 0x458, kRayHit = 0x4BC,
              kChild = 0x4C4, kChildren = 0x4C8;
constexpr u16 kTakeHits = 1u << 2, kStun = 1u << 3, kHitNow = 1u << 8, kLeaving = 1u << 10, kNoRay = 1u << 11;

class Flyer : public RaidTest {
 protected:
  void SetUp() override {
    RaidTest::SetUp();
    routines(kFlyerTable, {{185, game_fn_addr(St06_init_flyer_then_update)},
                           {186, game_fn_addr(Stg_update_flyer)},
                           {187, game_fn_addr(St06_defer_class40_free_7784)},
                           {188, game_fn_addr(St06_hold_flyer_anim_0)},
                           {189, game_fn_addr(Stg_step_flyer_attack)},
                           {190, game_fn_addr(St06_step_flyer_launch_child)},
                           {191, game_fn_addr(St06_step_flyer_release_pieces)},
                           {192, game_fn_addr(St06_step_flyer_impact)},
                           {193, game_fn_addr(St06_run_ray_hit_fx_sequence)},
                           {194, game_fn_addr(Stg_step_flyer_pursuit)},
                           {183, game_fn_addr(St06_init_scene_actor_flight)},
                           {184, game_fn_addr(Stg_step_scene_actor_flight)}});
    clip_models(0x40, kFlyerKind, 13, {1}, 12);
    kind20(kScratchKindTable40, kFlyerKind, game_fn_addr(St06_step_flyer_modes));
    kind_row(4, 50, 9, 40);  // 128 hit points, stun at 50, tile damage 40
    // The exit point, the area (cells 60-67 both ways), six pieces from joints 0-5.
    const i16 exit[3] = {0, -600, 3000};
    for (u32 a = 0; a < 3; ++a) ps1_w16(kExitPoint + 2 * a, static_cast<u16>(exit[a]));
    const i16 rect[4] = {60, 60, 8, 8};
    for (u32 a = 0; a < 4; ++a) ps1_w16(kAreaRect + 2 * a, static_cast<u16>(rect[a]));
    for (u32 i = 0; i < 6; ++i) {
      ps1_w16(kPieceAngles + 2 * i, static_cast<u16>(100 * i));
      ps1_w8(kPieceJoints + i, static_cast<u8>(i));
    }
    ps1_w8(kStageChoiceSlotBytes + 6, 1);
  }
  // The flyer handed over from a scene record at (x, y, z).
  static Ps1Address flyer(i32 x, i32 y, i32 z, i32 yaw = 0) {
    const Ps1Address src = spawn20(0x7F, 0, 0, x, y, z, yaw);
    EXPECT_EQ(St06_spawn_class_0D_at_actor(src), 0);
    func_80031824(src);
    const Ps1Address f = kPool40.first;
    EXPECT_EQ(ps1_r8(f + 2), kFlyerKind);
    frame();
    return f;
  }
  static void frame() {
    Actor_pools_update_distances();
    kit_stage_frame();
  }
  static u16 flags(Ps1Address f) { return ps1_r16(f + kFlags); }
  static void set_flags(Ps1Address f, u16 v) { ps1_w16(f + kFlags, v); }
  static i16 life(Ps1Address f) { return static_cast<i16>(ps1_r16(f + 0x6E)); }
  static std::vector<Ps1Address> live60(u8 kind, u8 subtype) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kPool60.slots; ++i) {
      const Ps1Address p = kPool60.first + kPool60.size * i;
      if ((ps1_r8(p) & 1) && ps1_r8(p + 2) == kind && ps1_r8(p + 3) == subtype) out.push_back(p);
    }
    return out;
  }
  static Ps1Address live20(u8 kind) {
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address p = kPool20.first + kPool20.size * i;
      if ((ps1_r8(p) & 1) && ps1_r8(p + 2) == kind) return p;
    }
    return 0;
  }
  // An 8 x 10-cell floor with a wall of breakable tiles (taller than the
  // flight) across cells 1-3 of row 4 (z 2048-2559).
  static void breakable_wall(u16 hp) {
    KitMap map(8, 10, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    map.terrain_all(0);
    for (u32 c = 0; c < 3; ++c)
      map.tile_cell(c + 1, 4, c + 1, 0, {{0, 512, 0, 512, {{-3000, 0, 0x02, 0x0003}}}}, hp);
  }
  static u16 tile_hp(u32 n) { return ps1_r16(kStageTileArray + 12 * n + 6) & 0xFFF; }
};

// The hand-over takes a class-0x40 record with a HUD bar row; the first
// frames set it up in the pursuit with 32 points per unit of the kind row.
TEST_F(Flyer, TheHandOverStartsThePursuitWithALifeBar) {
  floor_at(300, 300);
  const Ps1Address f = flyer(300, -600, 300, 1024);
  EXPECT_EQ(ps1_r8(f + 8), 1);
  EXPECT_EQ(ps1_r8(f + 9), 6);
  EXPECT_EQ(life(f), 128);
  EXPECT_EQ(ps1_r32(f + 0xB0), 128u * 0x10001u);
  EXPECT_EQ(flags(f) & 0x26, 0x26);
  const HudRow& row = ps1_rec<HudRow>(hud_row_addr(2));
  EXPECT_EQ(ps1_r32(hud_row_addr(2) + 0x20), f);
  EXPECT_EQ(ps1_r32(hud_row_addr(2) + 0x10), 0x305880u);
  (void)row;
  // Four flyers fill the pool: the fifth hand-over reports it.
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(St06_spawn_class_0D_at_actor(f), 0);
  EXPECT_EQ(St06_spawn_class_0D_at_actor(f), 1);
}

// Lethal damage defeats the flyer only while the player is alive and no
// child is being launched; else it keeps 1 point. Damage without attacker
// bits plays 163; the stun sum plays 162 at the threshold or on knock-back.
TEST_F(Flyer, LethalDamageHoldsAtOneWhileThePlayerIsDeadOrAChildLaunches) {
  floor_at(300, 300);
  struct Case {
    const char* what;
    u8 state;
    i16 player_life, life;
    u32 hit;
    i16 after;
    u8 state_after;
    i32 sound;
  } cases[] = {
      {"defeated", 6, 100, 20, 0x08000030, 0, 4, 160},
      {"player dead", 6, -1, 20, 0x08000030, 1, 6, 0},
      {"launching a child", 2, 100, 20, 0x08000030, 1, 2, 0},
      {"no attacker bits", 6, 100, 20, 0x40000030, 20, 6, 163},
      {"stun below the threshold", 6, 100, 100, 0x08000010, 84, 6, 0},
      {"knock-back bit", 6, 100, 100, 0x28000010, 84, 6, 162},
  };
  for (const Case& c : cases) {
    const Ps1Address f = flyer(300, -600, 300);
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).life = c.player_life;
    ps1_w8(kPlayerRecordAddr + 0x449, 0);
    ps1_w8(f + 9, c.state);
    ps1_w16(f + 0x6E, static_cast<u16>(c.life));
    set_flags(f, static_cast<u16>(flags(f) | kStun));
    ps1_w32(f + kBodyHit, c.hit);
    sounds();
    St06_apply_hit_damage_mode_4(f);
    EXPECT_EQ(life(f), c.after) << c.what;
    EXPECT_EQ(ps1_r8(f + 9), c.state_after) << c.what;
    const std::vector<i32> s = sounds();
    if (c.sound) EXPECT_TRUE(has(s, c.sound)) << c.what;
    else EXPECT_TRUE(s.empty()) << c.what;
    if (c.state_after == 4) {
      EXPECT_EQ(flags(f) & (kTakeHits | kStun), 0) << c.what;
      EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 1) << "the player is made immune";
    }
    if (c.hit & 0x38000000) EXPECT_EQ(flags(f) & (kHitNow | kNoRay), kHitNow | kNoRay) << c.what;
    Pool_defer_class40_free(f);
    Pool_flush_pending_frees();
    Hud_rows_clear();
  }
}

// The pursuit's choice once the cool-down is over: a near player brings the
// dive; a hit far away the child launch, or the pieces when two children are
// out or the player is beyond 0x1FFFFF.
TEST_F(Flyer, ThePursuitChoosesByDistanceHitAndChildren) {
  floor_at(300, 300);
  struct Case {
    u32 d2;
    bool hit;
    u16 children;
    i32 next;  // -1: the pursuit goes on
  } cases[] = {{0x7FFFF, false, 0, 1},    {0x80000, false, 0, -1}, {0x80000, true, 0, 2},
               {0x80000, true, 2, 3},     {0x1FFFFF, true, 1, 2},  {0x200000, true, 0, 3},
               {0x7FFFF, true, 2, 1}};
  for (const Case& c : cases) {
    const Ps1Address f = flyer(300, -600, 300);
    ps1_w8(f + 10, 2);
    ps1_w16(f + kCool, 0);
    ps1_w32(f + 0x80, c.d2);
    ps1_w16(f + kChildren, c.children);
    set_flags(f, static_cast<u16>((flags(f) & ~kHitNow) | (c.hit ? kHitNow : 0)));
    Stg_step_flyer_pursuit(f);
    EXPECT_EQ((flags(f) & 1) != 0, c.next >= 0) << std::hex << c.d2 << " " << c.children;
    if (c.next >= 0) {
      EXPECT_EQ(ps1_r8(f + 0x0D), c.next) << std::hex << c.d2 << " " << c.children;
      EXPECT_EQ(ps1_r16(f + kCool), 30);
    }
    Pool_defer_class40_free(f);
    Pool_flush_pending_frees();
    Hud_rows_clear();
  }
}

// A child launch on a full class-0x20 pool goes on without a child to wait for.
TEST_F(Flyer, AChildLaunchOnAFullPoolGoesOnAtOnce) {
  floor_at(300, 300);
  for (const bool full : {false, true}) {
    const Ps1Address f = flyer(300, -600, 300);
    ps1_w8(f + 9, 2);
    ps1_w8(f + 10, 0);
    if (full) fill_pool20(0);
    std::vector<u8> steps;
    for (u32 n = 0; n < 40 && ps1_r8(f + 9) == 2; ++n) {
      frame();
      if (steps.empty() || steps.back() != ps1_r8(f + 10)) steps.push_back(ps1_r8(f + 10));
    }
    const Ps1Address child = live20(kChildKind);
    EXPECT_EQ(child != 0, !full);
    EXPECT_EQ(ps1_r32(f + kChild), child);
    if (!full) {
      EXPECT_EQ(ps1_r8(f + 9), 2) << "waits on the child's spawn byte";
      ps1_w8(child + 0x0C, 1);
      for (u32 n = 0; n < 10 && ps1_r8(f + 9) == 2; ++n) frame();
    }
    EXPECT_EQ(ps1_r8(f + 9), 6) << "back to the pursuit";
    EXPECT_EQ(ps1_r16(f + kChildren), 1);
    EXPECT_GE(ps1_r16(f + kCool), 55);
    for (u32 i = 0; i < kPool20.slots; ++i) func_80031824(kPool20.first + kPool20.size * i);
    Pool_defer_class40_free(f);
    Pool_flush_pending_frees();
    Hud_rows_clear();
  }
}

// The ray attack tests the ray on each strike frame: every hit damages the
// tile once more; a hit on the flyer (flag bit 11) holds the next strike's
// ray back and ends the attack.
TEST_F(Flyer, TheRayBreaksThroughTilesUntilItMissesOrTheFlyerIsHit) {
  for (const bool hit_first : {false, true}) {
    breakable_wall(1000);
    // Facing the wall across -z, the ray's end inside it.
    const Ps1Address f = flyer(768, -600, 2472 + 128, 0);
    ps1_w32(kSceneWorkAddr, 0);
    ps1_w8(f + 9, 5);
    ps1_w8(f + 10, 2);
    ps1_w16(f + 0x4C2, 0);
    set_flags(f, static_cast<u16>(flags(f) & ~kTakeHits));
    u32 strikes = 0;
    for (u32 n = 0; n < 6 && ps1_r8(f + 10) == 2; ++n) {
      if (hit_first && n == 2) {
        ps1_w32(f + kBodyHit, 0x08000001);
        St06_apply_hit_damage_mode_4(f);
      }
      ps1_w8(f + 0xA6, 1);
      St06_run_ray_hit_fx_sequence(f);
      strikes += ps1_r8(f + 10) == 2 ? 1 : 0;
    }
    EXPECT_EQ(strikes, hit_first ? 2u : 6u);
    EXPECT_EQ(tile_hp(1), hit_first ? 920 : 760);
    EXPECT_EQ(ps1_r32(f + kRayHit) & 0xFFFF, 1u) << "the tile ahead";
    EXPECT_EQ(kit_live_effects().size(), strikes);
    for (u32 i = 0; i < kEffectSlots; ++i)
      func_80031988((i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size);
    Pool_defer_class40_free(f);
    Pool_flush_pending_frees();
    Hud_rows_clear();
  }
}

// Offsets along a heading are sixteenths of a unit: the ray ends 2048 / 16
// = 128 ahead, the dive aims 4352 / 16 = 272 from the player toward the
// flyer; neither moves the flyer or the player.
TEST_F(Flyer, TheRayAndTheDiveAimReachTheirDistanceInSixteenths) {
  const struct {
    i32 z;
    i32 hit;
  } rays[] = {{2650, 1}, {2700, 0}};  // the wall's far face at z 2559
  for (const auto& c : rays) {
    SCOPED_TRACE(c.z);
    breakable_wall(1000);
    const Ps1Address f = flyer(768, -600, c.z, 0);
    ps1_w16(f + 0x4C2, 0);
    const u32 fx_z = ps1_r32(f + 0x24);
    EXPECT_EQ(St06_test_heading_ray_hit(f), c.hit);
    EXPECT_EQ(ps1_r32(f + 0x24), fx_z);
    Pool_defer_class40_free(f);
    Pool_flush_pending_frees();
    Hud_rows_clear();
  }
  breakable_wall(1000);
  const Ps1Address f = flyer(768, -600, 3000, 0);
  player_at(768, -1, 2000);
  ps1_w8(f + 9, 1);
  ps1_w8(f + 10, 2);
  ps1_w16(f + 0x444, 16);
  Stg_step_flyer_attack(f);
  EXPECT_EQ(h16(f + 0x478), 768);
  EXPECT_EQ(h16(f + 0x478 + 4), 2000 + 272);
  EXPECT_EQ(static_cast<i32>(ps1_r32(kPlayerRecordAddr + 0x24)) >> 16, 2000) << "the player stays";
}

// A fight on the kit map, frame by frame: the flyer dives at the near
// player, launches two children at hits from afar, then must release its
// pieces; facing the wall behind the player it breaks through it with its
// ray; a lethal hit brings it down and leaves its wreck.
TEST_F(Flyer, AScriptedFightRunsEveryAttackToTheWreck) {
  clip_models(0x40, kFlyerKind, 13, {1}, 12, {9});
  // A 10 x 10-cell floor with a wall of breakable tiles (hit points 80) in
  // column 1, rows 3-6.
  KitMap map(10, 10, kKitAreaCells, kStageTileArray, kKitAreaTileData);
  map.terrain_all(0);
  for (u32 c = 0; c < 4; ++c)
    map.tile_cell(1, 3 + c, c + 1, 0, {{0, 512, 0, 512, {{-3000, 0, 0x02, 0x0003}}}}, 80);
  const i16 rect[4] = {64, 64, 10, 10};
  for (u32 a = 0; a < 4; ++a) ps1_w16(kAreaRect + 2 * a, static_cast<u16>(rect[a]));
  player_at(4000, -1, 2860);
  const Ps1Address f = flyer(4000, -600, 2560);
  ps1_w16(f + kCool, 60);  // no choice on the first aim
  std::vector<u8> states{ps1_r8(f + 9)};
  std::vector<i32> heard;
  u32 children = 0, hits = 0;
  enum Phase { kDive, kChildren, kPieces, kRay, kDefeat } phase = kDive;
  bool wreck_seen = false;
  for (u32 n = 0; n < 3000 && !wreck_seen; ++n) {
    const u8 st = ps1_r8(f + 9), step = ps1_r8(f + 10);
    if (phase == kDive && std::count(states.begin(), states.end(), 1) > 0 && st == 6) phase = kChildren;
    if (phase == kChildren && children == 2 && st == 6) phase = kPieces;
    if (phase == kPieces && !live60(0, 3).empty() && st == 6) phase = kRay;
    if (phase == kRay && std::count(states.begin(), states.end(), 5) > 0 && st == 6) phase = kDefeat;
    // Near the flyer for the dive; 1,100 away (behind it from the wall)
    // while it is hit; beyond the wall for the ray.
    const i32 fx = h16(f + 0x14), fz = h16(f + 0x18), away = fz < 2560 ? 1 : -1;
    if (phase == kDive) player_at(fx, -1, fz + 300 * away);
    if (phase == kChildren || phase == kPieces) player_at(fx, -1, fz + 1100 * away);
    if (phase == kRay) player_at(0, -1, 2560);
    const bool choosing = st == 6 && step == 2 && ps1_r16(f + kCool) == 0;
    if ((phase == kChildren || phase == kPieces) && choosing) {
      ps1_w32(f + kBodyHit, 0x08000001);
      ++hits;
    }
    if (phase == kDefeat && st == 6) ps1_w32(f + kBodyHit, 0x08000000 | 500);
    // A launched child sets its spawn byte once it has left.
    if (const Ps1Address c = live20(kChildKind); c && ps1_r8(c + 0x0C) == 0) {
      ps1_w8(c + 0x0C, 1);
      ++children;
      ps1_w8(c + 2, 0x7E);
    }
    frame();
    Stage_idx_drain_break_cells();
    for (const i32 id : sounds()) heard.push_back(id);
    if ((ps1_r8(f) & 1) && ps1_r8(f + 9) != states.back()) states.push_back(ps1_r8(f + 9));
    wreck_seen = live20(kWreckKind) != 0;
  }
  auto order = [&](std::initializer_list<u8> want) {
    auto at = states.begin();
    for (const u8 w : want) {
      at = std::find(at, states.end(), w);
      if (at == states.end()) return false;
    }
    return true;
  };
  std::string seen;
  for (const u8 v : states) seen += std::to_string(v) + " ";
  EXPECT_TRUE(order({6, 1, 6, 2, 6, 2, 6, 3, 6, 5, 6, 4})) << seen;
  EXPECT_EQ(children, 2u);
  EXPECT_GE(hits, 3u);
  EXPECT_EQ(live60(0, 3).size(), 6u) << "six pieces";
  for (const Ps1Address p : live60(0, 3)) EXPECT_EQ(ps1_r32(p + 0xB8), 0x800B5558u);
  // Two ray hits of 40 broke the wall, its joined tiles with it.
  for (u32 n = 1; n <= 4; ++n) EXPECT_EQ(tile_hp(n), 0u) << n;
  for (const i32 id : {253, 321, 163 - 3}) EXPECT_TRUE(has(heard, id)) << id;
  ASSERT_TRUE(wreck_seen) << seen;
  const Ps1Address w = live20(kWreckKind);
  EXPECT_EQ(ps1_r8(w + 0x0C), 255);
  EXPECT_EQ(ps1_r8(f) & 1, 0) << "the flyer is freed";
  EXPECT_EQ(ps1_r32(hud_row_addr(2) + 0x20), 0u) << "its life bar row is gone";
  const i32 want = Bearing_between_svec(f + 0x14, kGameLocalsAddr + 0xD38);
  EXPECT_EQ(h16(w + 0x56), want);
  EXPECT_EQ(h16(kGameLocalsAddr + 0xD38), -2873);
  EXPECT_EQ(static_cast<i32>(ps1_r32(w + 0x20)) >> 16, h16(f + 0x16)) << "the wreck 128 above the fall's end";
}

// Leaving: outside the area rectangle, once the exit node is chosen, the
// flyer heads for the exit point; a wall's touch calls it back.
TEST_F(Flyer, ItLeavesOutsideTheAreaOnceTheExitNodeIsChosen) {
  floor_at(300, 300, {{3, 3, 50}});
  const i16 exit[3] = {c_s16(cell_mid_x(3)), -600, c_s16(cell_mid_z(3))};
  for (u32 a = 0; a < 3; ++a) ps1_w16(kExitPoint + 2 * a, static_cast<u16>(exit[a]));
  const i16 rect[4] = {70, 70, 4, 4};  // the flyer's cell (64) lies outside
  for (u32 a = 0; a < 4; ++a) ps1_w16(kAreaRect + 2 * a, static_cast<u16>(rect[a]));
  const Ps1Address f = flyer(300, -600, 300);
  EXPECT_EQ(ps1_r32(f + 0x4CC), 1u) << "the exit point's tile";
  EXPECT_EQ(St06_check_outside_area(f), 1);
  frame();
  EXPECT_EQ(flags(f) & kLeaving, 0) << "the exit node is not chosen yet";
  Stage_choice_set(6, 1, 1);
  frame();
  EXPECT_NE(flags(f) & kLeaving, 0);
  EXPECT_EQ(ps1_r16(f + kLeave), 179);
  EXPECT_EQ(h16(f + 0x490), exit[0]) << "the pursuit's target is the exit";
  EXPECT_EQ(h16(f + 0x494), exit[2]);
  ps1_w8(f + 10, 2);
  ps1_w32(f + 0x4B8, 0x100);  // an x wall touched on the last move
  Stg_step_flyer_pursuit(f);
  EXPECT_EQ(flags(f) & kLeaving, 0);
  EXPECT_EQ(ps1_r16(f + 0x4C0), 1);
  // Inside the rectangle it stays.
  for (u32 a = 0; a < 2; ++a) ps1_w16(kAreaRect + 2 * a, 62);
  EXPECT_EQ(St06_check_outside_area(f), 0);
}

// The scene flight actor by its cue frames: it waits, bobs on its base
// height, rises, flies off with its speed growing and comes down to -1200.
TEST_F(Flyer, TheSceneFlightFollowsTheCueFrames) {
  floor_at(300, 300);
  const Ps1Address r = spawn20(0x7F, 0, 0, 300, -100, 300);
  kit_model_table(kAreaModelEntryTableAddr, {{0x20, 0x7F, 0, kit_anim_data({KitClip{{KitFrame{0, 1, 0, 0xFF}}, {kit_pose({{0, 0, 0}})}}}, {KitBone{}}, {{0, 0, 0}}, kKitAnimData + 0x8000)}});
  ps1_w8(r + 8, 0);
  struct Cue {
    u8 sub;
    u32 frames;
  } script[] = {{0, 92}, {1, 151}, {2, 30}, {3, 200}};
  std::vector<u8> states;
  std::vector<i32> ys;
  for (const Cue& c : script) {
    for (u32 fr = 0; fr < c.frames; ++fr) {
      ps1_w8(kSceneWorkAddr + 9, c.sub);
      ps1_w32(kSceneWorkAddr + 0x10, fr);
      St06_update_scene_flight_actor(r);
      if (states.empty() || states.back() != ps1_r8(r + 9)) states.push_back(ps1_r8(r + 9));
      ys.push_back(h16(r + 0x16));
    }
  }
  EXPECT_EQ(states, (std::vector<u8>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(h16(r + 0x442), -101) << "the base height: ground -1 plus its own y";
  EXPECT_EQ(ys.back(), -1200);
  EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), -2240) << "the flight's top";
  EXPECT_LT(h16(r + 0x18), 300 - 1000) << "it flew off along its yaw";
}

// The texture-row prop moves its 32 rows' u, v bytes by 4 a frame and back
// by 28 once row 0 reaches 160.
TEST_F(Flyer, TheTextureRowPropScrollsAndWraps) {
  // A model whose section 0, part 0, list 1 holds 32 entries of 12 bytes.
  const Ps1Address model = 0x80178000, section = 0x80178100, list = 0x80178200;
  ps1_w32(model + 0x70, section);
  ps1_w32(section + 24 + 4, list);
  for (u32 i = 0; i < 32; ++i)
    for (u32 b = 0; b < 8; b += 2) ps1_w8(list + 12 * i + b, static_cast<u8>(148 + i % 2));
  kit_model_table(kStageModelEntryTableAddr, {{0xE0, 9, 0, KitAnimData{model, 0, 0, 0}}});
  routines(kPropTable, {{0, game_fn_addr(St06_init_identity_bank_actor)},
                        {1, game_fn_addr(St06_step_model_byte_cycle)},
                        {2, game_fn_addr(St06_defer_classE0_free_8E90)}});
  const Ps1Address p = Pool_take_classE0_object();
  ps1_w8(p, 1);
  ps1_w8(p + 2, 9);
  St06_dispatch_model_byte_cycle(p);
  EXPECT_EQ(ps1_r32(p + 0x40), 0x02808080u);
  EXPECT_EQ(ps1_r16(p + 0x18), 4096);
  std::vector<u32> row0, row1;
  for (u32 n = 0; n < 5; ++n) {
    St06_dispatch_model_byte_cycle(p);
    row0.push_back(ps1_r8(list));
    row1.push_back(ps1_r8(list + 12 + 6));
  }
  EXPECT_EQ(row0, (std::vector<u32>{152, 156, 160, 132, 136}));
  EXPECT_EQ(row1, (std::vector<u32>{153, 157, 161, 133, 137})) << "every row follows row 0";
  EXPECT_EQ(ps1_r8(p + 0x0D), 20);
}

}  // namespace
}  // namespace city_hall
