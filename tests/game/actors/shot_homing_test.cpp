// The homing shot and the pickup attraction fired in a small scene: the shot
// locked on by the screen pick to a foe's sphere, its turn toward the foe a
// frame at a time, the lock lost when the foe stops registering, the hit read
// a frame late, the impact and the trail; the attraction pulling the pickups
// near the player while its button is held and ending with its energy.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/shot_scene_kit.h"

namespace {

constexpr i16 kHit = 0x12;
constexpr i32 kSpeed = 40;  // units a frame at range level 1
constexpr double kTurnLimit = 15.0;

struct Vec {
  double x, y, z;
};
Vec dir_of(const ShotRecord& s) { return {double(s.vel[0]), double(s.vel[1]), double(s.vel[2])}; }
double length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec v) {
  const double l = length(v);
  return {v.x / l, v.y / l, v.z / l};
}
double degrees_between(Vec a, Vec b) {
  return std::acos(std::fmin(1.0, dot(unit(a), unit(b)))) * 180.0 / std::numbers::pi;
}

class HomingShot : public ShotScene {
 protected:
  void SetUp() override {
    ShotScene::SetUp();
    kit_words(kHomingShotModeTable, {game_fn_addr(&shl_08::Shl08_initialize_homing_shot),
                                     game_fn_addr(&shl_08::Shl08_update_homing_shot)});
    kit_box(kHomingShotProbe, 0, 0, 0, 0, 0, 0);
    // Speeds by range level: 24, 40; impact sizes by hit level: 0, 2.
    kit_words(kHomingShotSpeeds, {24u | kSpeed << 16});
    kit_words(kHomingShotImpactSizes, {0x0200});
    kit_words(kHomingShotTrailColours, {0x00F0F0F0, 0x00C0C0C0, 0x00909090, 0x00606060, 0x00303030});
    kit_model_table(kStageModelEntryTableAddr, {{0x10, kSceneShotKind, 0, {0x80170000, 0, 0}}});
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
  }
  // Fired with range `range` (frames), locked on to `target` when given: its
  // sphere is in the queue when the screen pick makes the shot.
  Ps1Address fire_homing(Ps1Address target, i16 range = 30, i16 energy = 10) {
    Actor_step_pool_20();
    const i32 entry = target ? entry_of(target) : -1;
    const Ps1Address s = fire(kHomingShotWeapon, {1, 0, 1, 0, 0}, energy, kHit, range, entry);
    Nearobj_collide_pairs();
    Pool_flush_pending_frees();
    return s;
  }
  static i32 entry_of(Ps1Address rec) {
    for (u32 i = 0; i < ps1_r32(kNearObjectCountAddr); ++i)
      if ((ps1_r32(kNearObjectQueueAddr + 12 * i + 8) & 0x7FFFFF) == ((rec + kSceneFoeHitWord) & 0x7FFFFF))
        return static_cast<i32>(i);
    return -1;
  }
  static void move_foe(Ps1Address f, i32 dx, i32 dy, i32 dz) {
    const auto& p = ps1_rec<PlayerRecord>(P);
    auto& o = ps1_rec<ObjectRecord>(f);
    o.pos[0] = c_s16(p.pos[0] + dx), o.pos[1] = c_s16(p.pos[1] + dy), o.pos[2] = c_s16(p.pos[2] + dz);
  }
  static void remove_foe(Ps1Address f) {
    ps1_w8(f, 0);
    ps1_w32(kPool20.occupancy, ps1_r32(kPool20.occupancy) & ~pool_bit((f - kPool20.first) / kPool20.size));
  }
  // Every marker slot names a record that takes the target words.
  static void marker_holders() {
    for (u32 i = 0; i < kMarkerSlots; ++i) ps1_w32(kMarkerTableAddr + 4 * i, kHolder);
  }
  static constexpr Ps1Address kHolder = 0x80122000;
  static bool holds_slot(i32 slot) { return (ps1_r32(kMarkerMaskAddr) & (0x80000000u >> slot)) != 0; }
  static u32 impacts() {
    u32 n = 0;
    for (const auto& e : kit_live_effects()) n += e.rfind("128/2 f5", 0) == 0;
    return n;
  }
  static i16 energy() { return ps1_load<i16>(P + kPlayerWeaponSlots + 8 * kHomingShotWeapon + 6); }
};

// The step of each flight frame is the speed, and each turn is within the limit.
void expect_flight_step(const ShotRecord& s, Vec before, int f) {
  const Vec step{double(s.pos[0] - s.prev_pos[0]), double(s.pos[1] - s.prev_pos[1]), double(s.pos[2] - s.prev_pos[2])};
  EXPECT_NEAR(length(step), kSpeed, 1.5) << f;  // the unit direction is good to 1%
  EXPECT_LE(degrees_between(before, dir_of(s)), kTurnLimit + 0.2) << f;
}

TEST_F(HomingShot, ItTurnsTowardItsMarkedTargetAndEndsAtAHitAWallOrItsRange) {
  struct Case {
    const char* what;
    bool marked;
    i32 dx, dz;
    i16 range;
    bool hits, impact;
    int end_frame;  // 0: any frame within the range
  };
  // The muzzle is 40 ahead of the player (z 2008); the wall from z 1535.
  const Case cases[] = {
      {"marked, ahead", true, 0, -300, 30, true, true, 0},
      {"marked, to the side", true, 400, -350, 30, true, true, 0},
      {"unmarked, to the side", false, 400, -350, 10, false, false, 12},
      {"marked, out of range", true, 0, -440, 5, false, false, 7},
      {"marked, behind a wall", true, 0, -1200, 30, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address f = foe(0, 0);
    move_foe(f, c.dx, -100, c.dz);
    const Ps1Address s = fire_homing(c.marked ? f : 0, c.range);
    ASSERT_NE(s, 0u);
    const auto& r = ps1_rec<ShotRecord>(s);
    const i32 slot = r.marker;
    EXPECT_EQ(r.subtype, c.marked ? kShotHoldsMarker : 0);
    EXPECT_EQ(energy(), 9);
    frame();
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(r.count_0b, c.range);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kHomingShotSound});
    if (c.marked) {
      EXPECT_EQ(r.subtype, kShotHoldsMarker);  // the target registered: the lock is kept
      EXPECT_TRUE(holds_slot(slot));
    }
    const std::vector<i16> start(r.vel, r.vel + 3);
    int end = 0;
    for (int fr = 2; fr <= 40 && live(s); ++fr) {
      const Vec before = dir_of(r);
      frame();
      if (!live(s)) {
        end = fr;
        break;
      }
      expect_flight_step(r, before, fr);
      if (!c.marked) EXPECT_EQ(std::vector<i16>(r.vel, r.vel + 3), start) << fr;
    }
    const auto hits = hits_of(f);
    if (c.hits) {
      ASSERT_EQ(hits.size(), 1u);
      EXPECT_EQ(hits[0].second & 0xFF000000u, kShotValueProjectile);
      EXPECT_EQ(hits[0].first, end);  // the shot reads the same pass's hit in the same frame
    } else {
      EXPECT_TRUE(hits.empty());
    }
    EXPECT_NE(end, 0);
    if (c.end_frame) EXPECT_EQ(end, c.end_frame);
    EXPECT_EQ(impacts(), c.impact ? 1u : 0u);
    if (c.marked) EXPECT_FALSE(holds_slot(slot));
    EXPECT_TRUE(kit_take_sounds().empty());
    TearDown();
  }
}

Vec way_of(const ShotRecord& s, Ps1Address target) {
  const auto& o = ps1_rec<ObjectRecord>(target);
  return {double(o.pos[0] - s.pos[0]), double(o.pos[1] - s.pos[1]), double(o.pos[2] - s.pos[2])};
}

// A target 52 degrees off the line of fire: each frame the shot turns part of
// the way toward it, and once within the limit it faces it.
TEST_F(HomingShot, EachFrameTheShotTurnsTowardItsTargetUntilItFacesIt) {
  const Ps1Address f = foe(0, 0);
  move_foe(f, 400, -100, -350);
  const Ps1Address s = fire_homing(f);
  frame();
  const auto& r = ps1_rec<ShotRecord>(s);
  double off = degrees_between(dir_of(r), way_of(r, f));
  EXPECT_GT(off, 45.0);
  bool faced = false;
  for (int fr = 2; fr <= 9; ++fr) {
    SCOPED_TRACE(fr);
    const Vec before = dir_of(r);
    const double was = off;
    frame();
    const double turn = degrees_between(before, dir_of(r));
    off = degrees_between(dir_of(r), way_of(r, f));
    EXPECT_LE(turn, kTurnLimit + 0.2);
    if (fr == 2) EXPECT_GT(turn, 10.0);
    if (was > 2.0) EXPECT_LT(off, was);
    faced = faced || off < 2.0;
  }
  EXPECT_TRUE(faced);
  EXPECT_TRUE(hits_of(f).empty());
}

TEST_F(HomingShot, TargetsFarAwayOnAnAxisSteerItLikeNearOnes) {
  // Along (1, 1, -1) from the muzzle: 28,000 on each axis squares past 2^31.
  double turns[2];
  for (int i = 0; i < 2; ++i) {
    const i32 k = i == 0 ? 280 : 28000;
    SCOPED_TRACE(k);
    SetUp();
    const Ps1Address f = foe(0, 0);
    move_foe(f, k, -100 + k, -40 - k);
    const Ps1Address s = fire_homing(f);
    frame();
    const auto& r = ps1_rec<ShotRecord>(s);
    const Vec before = dir_of(r), way = way_of(r, f);
    frame();
    const Vec after = dir_of(r);
    turns[i] = degrees_between(before, after);
    EXPECT_GT(turns[i], 10.0);
    EXPECT_LE(turns[i], kTurnLimit + 0.2);
    // Turned in the plane of the old direction and the way to the target, toward it.
    const Vec n = unit({before.y * way.z - before.z * way.y, before.z * way.x - before.x * way.z,
                        before.x * way.y - before.y * way.x});
    EXPECT_LT(std::fabs(dot(unit(after), n)), 0.01);
    EXPECT_NEAR(degrees_between(after, way), degrees_between(before, way) - turns[i], 0.3);
    TearDown();
  }
  EXPECT_NEAR(turns[0], turns[1], 0.5);
}

TEST_F(HomingShot, ATargetThatStopsRegisteringLeavesTheShotFlyingStraight) {
  struct Case {
    const char* what;
    int gone_after;  // frames the foe registers a sphere after the shot was made
  };
  for (const Case& c : {Case{"gone before the set-up", 0}, Case{"gone in flight", 3}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address f = foe(0, 0);
    move_foe(f, 400, -100, -350);
    const Ps1Address s = fire_homing(f);
    const auto& r = ps1_rec<ShotRecord>(s);
    const i32 slot = r.marker;
    ASSERT_TRUE(holds_slot(slot));
    for (int i = 0; i < c.gone_after; ++i) frame();
    remove_foe(f);
    frame();
    EXPECT_EQ(r.subtype, 0);
    EXPECT_FALSE(holds_slot(slot));
    // Another follower takes the slot: the shot never gives it back again.
    ps1_w32(kMarkerMaskAddr, ps1_r32(kMarkerMaskAddr) | (0x80000000u >> slot));
    const std::vector<i16> straight(r.vel, r.vel + 3);
    for (int i = 0; i < 4; ++i) {
      frame();
      ASSERT_TRUE(live(s));
      EXPECT_EQ(std::vector<i16>(r.vel, r.vel + 3), straight);
    }
    EXPECT_TRUE(holds_slot(slot));
    TearDown();
  }
}

TEST_F(HomingShot, AnUnmarkedShotLeavesTheMarkersAlone) {
  // Unmarked (+0x0D = 0, subtype 0): the set-up leaves the markers alone.
  const Ps1Address s = fire_homing(0, 6);
  EXPECT_EQ(ps1_rec<ShotRecord>(s).marker, 0);
  marker_holders();
  ps1_w32(kMarkerMaskAddr, 0x800000FFu);
  frame();
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0x800000FFu);
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_FALSE(live(s));
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0x800000FFu);
}

TEST_F(HomingShot, AFailedMarkerTakeFliesStraightAndFreesNoSlot) {
  // Every slot taken: the pick leaves -1 and no homing bit.
  const Ps1Address f = foe(0, 0);
  move_foe(f, 400, -100, -350);
  marker_holders();
  ps1_w32(kMarkerMaskAddr, 0xFFFFFFFFu);
  const Ps1Address s = fire_homing(f, 4);
  EXPECT_EQ(ps1_rec<ShotRecord>(s).marker, -1);
  EXPECT_EQ(ps1_rec<ShotRecord>(s).subtype, 0);
  for (int i = 0; i < 7; ++i) frame();
  EXPECT_FALSE(live(s));
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0xFFFFFFFFu);
}

TEST_F(HomingShot, TheTrailJoinsTheShotToItsLastFourPositions) {
  const Ps1Address s = fire_homing(0);
  std::vector<std::array<i16, 3>> past;
  const auto& r = ps1_rec<ShotRecord>(s);
  for (int i = 0; i < 6; ++i) {
    past.insert(past.begin(), {r.pos[0], r.pos[1], r.pos[2]});
    ps1_w32(kEffectSpriteCountAddr, 0);
    frame();
  }
  ASSERT_EQ(ps1_r32(kEffectSpriteCountAddr), 4u);
  const u32 colours[5] = {0x00F0F0F0, 0x00C0C0C0, 0x00909090, 0x00606060, 0x00303030};
  const auto xy = [](const std::array<i16, 3>& p) { return c_u16(p[0]) | static_cast<u32>(c_u16(p[1])) << 16; };
  std::array<i16, 3> from{r.pos[0], r.pos[1], r.pos[2]};
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Ps1Address line = ps1_r32(kEffectSpriteQueueAddr + 4 * i);
    const std::array<i16, 3>& to = past[i];
    EXPECT_EQ(ps1_r32(line + 0), xy(from));
    EXPECT_EQ(ps1_r32(line + 4), colours[i + 1] | 0x52000000u);
    EXPECT_EQ(ps1_r32(line + 8), xy(to));
    EXPECT_EQ(ps1_r32(line + 12), colours[i]);
    EXPECT_EQ(ps1_r32(line + 16), static_cast<u32>(c_u16(from[2])) << 16 | c_u16(to[2]));
    EXPECT_EQ(ps1_r32(line + 24), 0xE1000020u);
    from = to;
  }
  // A full primitive queue skips the lines it has no room for.
  ps1_w32(kEffectSpriteCountAddr, kEffectSpriteQueueCap - 2);
  frame();
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), kEffectSpriteQueueCap);
  EXPECT_TRUE(live(s));
}

// Overlay 07's third routine sits at its own address and does nothing; it
// answers only while overlay 07 is loaded.
TEST_F(HomingShot, OverlaySevensEmptyRoutineAnswersOnlyWhileItIsLoaded) {
  kit_shot_overlay(kAttractionWeapon);
  EXPECT_EQ(game_fn_addr(&shl_07::func_800D8C20), 0x800D8C20u);
  EXPECT_EQ(pc_ps1_fn(0x800D8C20), reinterpret_cast<PcHostFn>(&shl_07::func_800D8C20));
  kit_shot_overlay(kHomingShotWeapon);
  EXPECT_DEATH(pc_ps1_fn(0x800D8C20), "not a function entry of overlay shl_08");
}

// The attraction: pickups within the weapon's range of the player.
class Attraction : public ShotScene {
 protected:
  static constexpr i16 kRange = 600;
  static constexpr i16 kPull = 20;
  void SetUp() override {
    ShotScene::SetUp();
    kit_words(kAttractionModeTable, {game_fn_addr(&shl_07::Shl07_initialize_attraction),
                                     game_fn_addr(&shl_07::Shl07_attract_effects)});
    // Pull steps by special level: at once, 20 units a frame.
    kit_words(kAttractionPullSteps, {static_cast<u32>(kPull) << 16});
    kit_box(kEffectCollisionRows + 12, -8, 8, -8, 8, -16, 0);
    ps1_w8(kWeaponActionRows + 12 * kAttractionWeapon + kWeaponEndKey, 10);
  }
  Ps1Address start(i8 level, i16 energy = 10, i16 range = kRange) {
    return fire(kAttractionWeapon, {0, 0, 0, 0, level}, energy, 0, range);
  }
  // A pickup at the player's position + (dx, dy, dz).
  static Ps1Address pickup(u32 slot, i32 dx, i32 dy, i32 dz, u8 kind = kPickupKind, u8 mode = 1) {
    const Ps1Address e = kit_place(kEffectBank0, slot, 5, kind);
    const auto& p = ps1_rec<PlayerRecord>(P);
    auto& fx = ps1_rec<EffectSlot>(e);
    fx.mode = mode;
    fx.step = 1;
    fx.pos_b[0] = c_s16(p.pos[0] + dx), fx.pos_b[1] = c_s16(p.pos[1] + dy), fx.pos_b[2] = c_s16(p.pos[2] + dz);
    return e;
  }
  static std::array<i32, 3> offset(Ps1Address e) {
    const auto& p = ps1_rec<PlayerRecord>(P);
    const auto& fx = ps1_rec<EffectSlot>(e);
    return {fx.pos_b[0] - p.pos[0], fx.pos_b[1] - p.pos[1], fx.pos_b[2] - p.pos[2]};
  }
  static i16 energy() { return ps1_load<i16>(P + kPlayerWeaponSlots + 8 * kAttractionWeapon + 6); }
};

TEST_F(Attraction, ItPullsThePickupsWithinItsRangeTowardThePlayerEachFrame) {
  struct Pickup {
    const char* what;
    i32 dx, dy, dz;
    u8 kind, mode;
    bool pulled;
  };
  const Pickup pickups[] = {
      {"near", 300, 0, 300, kPickupKind, 1, true},
      {"ahead, above the ground", 0, -50, -400, kPickupKind, 4, true},
      {"past the range on an axis", 700, 0, 0, kPickupKind, 1, false},
      {"in the box, past the range", 450, 0, 450, kPickupKind, 1, false},
      {"in mode 5", 100, 0, 100, kPickupKind, 5, false},
      {"not a pickup", -100, 0, 100, 0x86, 1, false},
  };
  std::vector<Ps1Address> slots;
  for (u32 i = 0; i < std::size(pickups); ++i) {
    const Pickup& k = pickups[i];
    slots.push_back(pickup(2 * i + 1, k.dx, k.dy, k.dz, k.kind, k.mode));
  }
  const Ps1Address a = start(1);
  // Slot 0 held by another follower: made without a target, the attraction leaves it.
  ps1_w32(kMarkerTableAddr, 0x80122000);
  ps1_w32(kMarkerMaskAddr, 0x800000FFu);
  frame();
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0x800000FFu);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kAttractionStartSound});
  EXPECT_EQ(energy(), 10);  // made without spending; the frames spend it
  for (int fr = 2; fr <= 4; ++fr) {
    std::vector<std::array<i32, 3>> before;
    for (Ps1Address e : slots) before.push_back(offset(e));
    frame();
    EXPECT_EQ(energy(), 10 - (fr - 1));
    for (u32 i = 0; i < slots.size(); ++i) {
      SCOPED_TRACE(std::string(pickups[i].what) + " frame " + std::to_string(fr));
      const auto now = offset(slots[i]);
      EXPECT_EQ(now[1], before[i][1]);  // it slides: y is kept
      const double was = std::hypot(before[i][0], before[i][2]), is = std::hypot(now[0], now[2]);
      if (pickups[i].pulled)
        EXPECT_NEAR(was - is, kPull, 1.5);
      else
        EXPECT_EQ(now, before[i]);
    }
  }
  EXPECT_TRUE(live(a));
  EXPECT_EQ(ps1_rec<ShotRecord>(a).count_0b, 3);
  EXPECT_TRUE(kit_take_sounds().empty());
}

// The pull goes through the map move: a pickup drawn over the raised cell
// (z 1024-1535) is lifted onto it.
TEST_F(Attraction, APickupPulledOntoARaisedCellIsLiftedOntoIt) {
  const Ps1Address e = pickup(0, 0, 0, -1048);
  start(1, 10, 1200);
  std::vector<std::array<i32, 3>> at;
  for (int fr = 1; fr <= 4; ++fr) {
    frame();
    at.push_back(offset(e));
  }
  EXPECT_EQ(at[1], (std::array<i32, 3>{0, 0, -1028}));
  ASSERT_GT(at[2][2] + kSceneZ, 1024);
  EXPECT_EQ(at[2][0], 0);
  EXPECT_LT(at[2][1], -3000);  // on top of the raised cell
  EXPECT_EQ(at[3], at[2]);     // now out of reach below it
}

TEST_F(Attraction, WithoutAPullStepOnePickupAFrameIsBroughtToThePlayer) {
  const Ps1Address first = pickup(0, 200, 0, 200), second = pickup(1, -200, 0, 300);
  start(0);
  frame();
  frame();
  const auto at = offset(first);
  EXPECT_LE(std::abs(at[0]), 16);
  EXPECT_EQ(at[1], -kAttractionDropHeight);
  EXPECT_LE(std::abs(at[2]), 16);
  EXPECT_EQ(offset(second), (std::array<i32, 3>{-200, 0, 300}));
  ps1_w8(first, 0);  // collected
  frame();
  EXPECT_EQ(offset(second)[1], -kAttractionDropHeight);
  EXPECT_LE(std::abs(offset(second)[0]), 16);
}

TEST_F(Attraction, ItEndsWithItsEnergyTheWeaponOrTheAttackClip) {
  struct Case {
    const char* what;
    i16 energy;
    void (*after_two)();
    int end_frame;
    bool end_sound;
  };
  const Case cases[] = {
      {"energy runs out", 2, [] {}, 4, true},
      {"another special weapon", kWeaponEnergyEndless, [] { ps1_rec<PlayerRecord>(P).special_weapon = 2; }, 3, false},
      {"the clip passes its end", kWeaponEnergyEndless, [] { ps1_rec<PlayerRecord>(P).upper_word[0] = 11; }, 3, true},
      {"the clip at its end", kWeaponEnergyEndless, [] { ps1_rec<PlayerRecord>(P).upper_word[0] = 10; }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address a = start(1, c.energy);
    frame();
    frame();
    kit_take_sounds();
    c.after_two();
    int end = 0;
    for (int fr = 3; fr <= 8 && !end; ++fr) {
      frame();
      if (!live(a)) end = fr;
    }
    EXPECT_EQ(end, c.end_frame);
    EXPECT_EQ(kit_take_sounds(), c.end_sound ? std::vector<i32>{kAttractionEndSound} : std::vector<i32>{});
    if (c.energy == kWeaponEnergyEndless) EXPECT_EQ(energy(), kWeaponEnergyEndless);
    else EXPECT_EQ(energy(), 0);
    TearDown();
  }
}

}  // namespace
