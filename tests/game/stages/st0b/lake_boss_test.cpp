// The lake boss on stage 0x0B (class 0x40, kind 0x0C) and its companion
// (class 0x20, kind 0x31), run by the object frames through the overlay's
// mode, state and handler tables: its set-up, the arrival along the route,
// the rise and the chase, the fight's parts and hits, the limb attack, the
// turrets, the offset shots, the held object, its messages and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stages/st0b/lake_boss.h"
#include "game/stages/st0b/st0b.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

using namespace st0b;

constexpr u8 kBossKind = 0x0C, kCompanionKind = 0x31, kBoatKind = 0x12;
constexpr Ps1Address kIdleRow = 0x80008200, kEndingRow = 0x80008210, kKinds60 = 0x801C0400;
constexpr u8 kArea = 2;
constexpr Ps1Address kWaypoints = 0x8011AB24 + 32 * kArea, kRise = 0x8011ABA4, kFlashJoints = 0x8011ABDC;
constexpr Ps1Address kSchedule = 0x8011AAF0, kShotOffset = 0x8011ABE4;
constexpr Ps1Address kWaveTable = 0x800BBCF8;
// Kind row from byte 8: life 4 (128), stun 20, limbs 2 (64), turrets 1
// (32), 3 hits drop the held object, held cool-down 10, attack flags 0x21.
const std::vector<u8> kParams = {4, 20, 2, 1, 3, 10, 0x21};
constexpr i16 kLimbHp = 64, kTurretHp = 32, kLife = 128;
constexpr i32 kBoatAt[3] = {6000, -1, 6000};

class LakeBossTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x0B);
    // The battle's area: the route rows of areas 0 and 1 would lie over the
    // handler table and the probe row.
    ps1_rec<GameStateBlock>(kGameStateBlockAddr).area = kArea;
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    // A companion state that ends at once: state 1 step 3 with bit 0.
    rows_->add(kEndingRow, +[](Ps1Address c) -> i32 {
      ps1_w8(c + 9, 1);
      ps1_w8(c + 10, 3);
      ps1_w8(c + 11, 7);
      ps1_w16(c + 0x348, ps1_r16(c + 0x348) | 1);
      return 0;
    }, "ending state");
    rows_->install();
    for (u32 k = 0; k < 0x20; ++k) ps1_w32(kKinds60 + 4 * k, kIdleRow);
    ps1_w32(kScratchKindTable60, kKinds60);
    kit_words(0x8011AAF8, {fn(Stg_init_lake_multipart_actor), fn(Stg_update_multi_part_actor),
                           fn(St0b_free_multi_part_actor_and_child), fn(St0b_step_bobbing_lake_actor)});
    kit_words(0x8011AB08, {fn(St0b_step_multipart_actor_approach_cues), fn(Stg_waypoint_component_step),
                           fn(Stg_step_lake_actor_animation_attack), fn(St0b_step_timed_player_chase)});
    kit_words(0x8011AB1C, {fn(St0b_spawn_burst_at_linked_record), fn(St0b_on_part_1_destroyed),
                           fn(St0b_spawn_effect_and_advance), fn(St0b_spawn_burst_at_sub_point),
                           fn(St0b_on_part_4_destroyed), fn(St0b_init_turret_sweep), fn(St0b_step_turret_sweep_fire),
                           fn(St0b_init_child_spawn_bursts), fn(St0b_step_child_spawn_bursts),
                           fn(St0b_init_lake_child_spawn), fn(Stg_step_lake_child_spawn)});
    kit_words(0x8011B42C, {fn(St0b_init_lake_multipart_companion), fn(St0b_step_lake_multipart_companion),
                           fn(St0b_defer_record_3C0_free_CEA0)});
    ps1_w32(0x8011B438, kIdleRow);
    // The encounter spawns the boss with slot byte 1: its routine is entry 1.
    class40_kind(kBossKind, kIdleRow);
    ps1_w32(0x801C0180 + 4, fn(St0b_step_multipart_clear_damage));
    class20_kind(kCompanionKind, fn(St0b_dispatch_lake_multipart_companion));
    kind_params(kBossKind, {kParams}, kKindParamTable40);
    // Clips: 0 and 3 idle (3 loops, its frame 2 cues sound 1), 1 and 2 the
    // limb attacks (a burst from joint 5 or 6 at frame 4, sounds 1 and 2).
    foe_model(kBossKind, {Clip{10, {}, false}, Clip{8, {{4, 0x51}}, false}, Clip{8, {{4, 0x62}}, false},
                          Clip{6, {{2, 0x01}}, true}},
              0, 0x40);
    foe_model(kCompanionKind, {Clip{6, {}, true}}, 1, 0x20);
    // Route of the area: three waypoints, then the end point (marker -1).
    const i32 rows[4][4] = {{0, 0, -3000, 0}, {3000, 0, -3000, 0}, {3000, 0, 0, 0}, {3000, 0, 300, -1}};
    for (u32 i = 0; i < 4; ++i)
      for (u32 a = 0; a < 4; ++a) ps1_store<i16>(kWaypoints + 8 * i + 2 * a, c_s16(rows[i][a]));
    kit_words(0x8011AB5C, {0xFFFF0000u, 0x00000000u});  // start (0, -1, 0), yaw 0
    // The rise: 3 frames then joints 0 and 1; 2, joints 3 4 5; 2, joints 6 7; 2, joint 8.
    const std::vector<std::vector<u8>> rise = {{3, 0, 0, 1, 255}, {2, 0, 3, 4, 5, 255}, {2, 0, 6, 7, 255}, {2, 0, 8, 255}};
    for (u32 i = 0; i < 4; ++i) kit_bytes(kRise + 8 * i, rise[i].data(), rise[i].size());
    const std::vector<u8> sweep = {16, 240, 32, 224, 16, 240, 32, 224};  // signed steps
    kit_bytes(0x8011ABC4, sweep.data(), sweep.size());
    kit_words(0x8011AB54, {u32{c_u16(-8)} << 16, 20});           // companion offset (0, -8, 20)
    kit_words(0x8011ABCC, {0, 10});                           // muzzle (0, 0, 10)
    kit_words(0x8011ABD4, {u32{c_u16(-20)} << 16, 30});           // held object (0, -20, 30)
    kit_words(kShotOffset, {10, 20});                         // offset shot (10, 0, 20)
    kit_bytes(kFlashJoints, std::vector<u8>{0, 4, 6, 8, 7}.data(), 5);
    kit_bytes(kSchedule, std::vector<u8>{2, 5, 3, 4, 1, 6}.data(), 6);
    for (u32 i = 0; i < 64; ++i) ps1_w16(kWaveTable + 2 * i, c_u16(static_cast<i32>(i % 8) << 8));
    boat_ = func_80031518();
    ps1_w8(boat_, 1);
    ps1_w8(boat_ + 2, kBoatKind);
    put(boat_, kBoatAt[0], kBoatAt[1], kBoatAt[2]);
    player_at(20000, -1, 20000, 0);
  }
  void TearDown() override {
    rows_.reset();
    FoeTest::TearDown();
  }
  template <class F>
  static u32 fn(F* f) {
    return game_fn_addr(f);
  }

  // The boss as the encounter spawns it, after its set-up frame.
  Ps1Address boss(u8 subtype, i32 x = -512, i32 z = -5632, i32 yaw = 3072) {
    const Ps1Address r = Pool_take_class40_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kBossKind);
    ps1_w8(r + 3, subtype);
    ps1_w8(r + 4, 1);
    put(r, x, -1, z);
    ps1_w16(r + 0x56, c_u16(yaw));
    ps1_w8(r + 0x0C, ps1_r8(boat_ + 1));
    ps1_w8(r + 0x0F, 1);
    kit_object_frame();
    return r;
  }
  // The fight's boss facing yaw 0 at the origin.
  Ps1Address fighter() { return boss(1, 0, 0, 0); }

  static u16 flags(Ps1Address r) { return ps1_r16(r + kLakeBossFlags); }
  static void set_flags(Ps1Address r, u16 f) { ps1_w16(r + kLakeBossFlags, f); }
  static LakeBossPart& part(Ps1Address r, u32 p) { return ps1_rec<LakeBossPart>(r + kLakeBossParts[p]); }
  static LakeBossHandlerSlot& held_slot(Ps1Address r) { return ps1_rec<LakeBossHandlerSlot>(r + kLakeBossHeldSlot); }
  static Ps1Address companion(Ps1Address r) { return ps1_r32(r + kLakeBossCompanion); }
  static u8 mode(Ps1Address r) { return ps1_r8(r + 8); }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static u8 step(Ps1Address r) { return ps1_r8(r + 10); }
  static i16 hs(Ps1Address a) { return ps1_load<i16>(a); }
  static bool hidden(Ps1Address r, u32 k) { return ps1_r8(r + 0xF8 + 4 * k + 3) == 255; }
  // A weapon's hit on part p as the pair pass leaves it for the next frame.
  static void hit(Ps1Address r, u32 p, u32 damage, u32 bits = 0x08000000) { part(r, p).hit = bits | damage; }
  // The player `d` away from the record at bearing `e`, so that the
  // record's windows about `e` see him.
  static void player_seen_from(Ps1Address r, i32 e, i32 d) {
    player_at(hs(r + 0x14) - (d * rsin(e) >> 12), -1, hs(r + 0x18) - (d * rcos(e) >> 12), 0);
  }
  static i16 yaw(Ps1Address r) { return hs(r + 0x56); }
  // Limbs and turrets gone (the routines' own ends), the core waiting.
  static void parts_gone(Ps1Address r) {
    for (u32 p = 1; p <= 4; ++p) part(r, p).hp = 0;
    set_flags(r, c_u16((flags(r) & ~0x3C) | kLakeBossCoreWaits));
  }
  // Live class-0x60 records of a kind.
  static std::vector<Ps1Address> records60(u8 kind) {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < 32; ++s) {
      const Ps1Address a = kPool60.first + kPool60.size * s;
      if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == kind) out.push_back(a);
    }
    return out;
  }
  static u32 live_companions() {
    u32 n = 0;
    for (u32 s = 0; s < 16; ++s) {
      const Ps1Address a = kPool20.first + kPool20.size * s;
      n += (ps1_r8(a) & 1) && ps1_r8(a + 2) == kCompanionKind;
    }
    return n;
  }
  static u32 live_effects(const std::string& prefix) {
    u32 n = 0;
    for (const std::string& e : kit_live_effects()) n += e.rfind(prefix, 0) == 0;
    return n;
  }
  static bool window4_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(4)) != 0; }

  std::unique_ptr<KitRows> rows_;
  Ps1Address boat_ = 0;
};

// The set-up: subtype 0 starts the arrival (mode 3, route), subtype 1 the
// fight (mode 1, facing) with flag 0x2000, each turning the burst slot off
// in its first step; both hold the boat's address,
// take lives from the kind row and a companion of kind 0x31 that carries the
// boss's id. Without a free class-0x20 record the boss frees itself.
TEST_F(LakeBossTest, TheSetUpStartsTheArrivalOrTheFightWithItsCompanion) {
  struct Case {
    u8 subtype;
    u8 mode, state;
    u16 flags;
  };
  for (const Case& c : {Case{0, 3, 1, 0x427C}, Case{1, 1, 0, 0x627C}}) {
    SCOPED_TRACE(static_cast<int>(c.subtype));
    SetUp();
    const Ps1Address r = boss(c.subtype);
    EXPECT_EQ(mode(r), c.mode);
    EXPECT_EQ(state(r), c.state);
    EXPECT_EQ(flags(r) & ~0x0001, c.flags);
    EXPECT_EQ(ps1_r32(r + kLakeBossHeld), boat_);
    EXPECT_EQ(hs(r + 0x6E), kLife);
    EXPECT_EQ(hs(r + 0xB0), kLife);
    EXPECT_EQ(part(r, 0).hp, kLife);
    EXPECT_EQ(part(r, 0).hp_copy, kLife);
    for (u32 p = 1; p <= 4; ++p) EXPECT_EQ(part(r, p).hp, p <= 2 ? kLimbHp : kTurretHp) << p;
    EXPECT_EQ(ps1_r32(r + 0x78), 0x8011AB48u);
    for (u32 a = 0; a < 3; ++a) EXPECT_EQ(hs(r + 0x158 + 2 * a), 640);
    const Ps1Address comp = companion(r);
    ASSERT_NE(comp, 0u);
    EXPECT_EQ(ps1_r8(comp + 2), kCompanionKind);
    EXPECT_EQ(ps1_r8(comp + 0x0C), ps1_r8(r + 1));
    kit_object_frame();
    EXPECT_EQ(mode(comp), 1) << "the companion ran its set-up";
    EXPECT_EQ(hs(comp + 0x158), 512);
  }
  SetUp();
  while (Pool_take_class20_actor() != 0) {
  }
  const Ps1Address r = boss(1);
  EXPECT_EQ(ps1_r8(r) & 1, 0) << "freed in its set-up frame";
  EXPECT_EQ(ps1_r32(r + kLakeBossCompanion), 0u);
}

// The arrival: the route from the start point through waypoints 0-2
// (bursts near the player and the burst slot on while heading for
// waypoint 2), the rise at the end point showing the schedule's joints row
// by row, the chase of 1450 frames, and then the fight's set-up (mode 1,
// state 0) with a second companion.
TEST_F(LakeBossTest, TheArrivalRunsTheRouteRisesChasesAndSetsUpTheFight) {
  const Ps1Address r = boss(0);
  EXPECT_EQ(hs(r + 0x14), 0) << "from the start point";
  EXPECT_EQ(hs(r + 0x18), -(384 + 32) / 16) << "its first move toward waypoint 0";
  for (const u32 k : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u}) EXPECT_TRUE(hidden(r, k)) << k;
  EXPECT_FALSE(hidden(r, 2));
  EXPECT_EQ(ps1_r32(r + 0x460), kSchedule + 2);
  std::vector<i16> reached;
  bool bursts_before_2 = false, bursts_to_2 = false;
  int f = 0;
  for (; f < 1500 && step(r) == 1; ++f) {
    const i16 n = hs(r + 0x384);
    kit_object_frame();
    if (hs(r + 0x384) != n && step(r) == 1) reached.push_back(hs(r + 0x384));
    if (step(r) == 1) (hs(r + 0x384) == 2 ? bursts_to_2 : bursts_before_2) |= (flags(r) & kLakeBossBursts) != 0;
  }
  ASSERT_EQ(step(r), 2) << "the end point reached";
  EXPECT_EQ(reached, (std::vector<i16>{1, 2}));
  EXPECT_FALSE(bursts_before_2);
  EXPECT_TRUE(bursts_to_2);
  EXPECT_EQ(ps1_r32(r + 0x454), kWaypoints + 24);
  EXPECT_GT(live_effects("16/"), 0u) << "the bursts near the player";
  // The rise: joints appear row by row.
  std::vector<std::vector<bool>> shown;
  for (int g = 0; g < 12; ++g) {
    kit_object_frame();
    std::vector<bool> s;
    for (u32 k = 0; k < 9; ++k) s.push_back(!hidden(r, k));
    shown.push_back(s);
  }
  auto only = [](std::vector<u32> ks) {
    std::vector<bool> s(9, false);
    s[2] = true;
    for (u32 k : ks) s[k] = true;
    return s;
  };
  EXPECT_EQ(shown[1], only({})) << "three frames of row 0";
  EXPECT_EQ(shown[2], only({0, 1}));
  EXPECT_EQ(shown[4], only({0, 1, 3, 4, 5}));
  EXPECT_EQ(shown[6], only({0, 1, 3, 4, 5, 6, 7}));
  EXPECT_EQ(shown[8], only({0, 1, 3, 4, 5, 6, 7, 8}));
  int g = 0;
  for (; g < 100 && state(r) == 1; ++g) kit_object_frame();
  ASSERT_EQ(state(r), 3) << "the chase once it came to rest";
  EXPECT_EQ(hs(r + 0x44), 0);
  EXPECT_EQ(ps1_r32(r + 0x460), kSchedule + 4);
  // The chase lasts past 1450 frames, then the set-up runs again.
  int chase = 0;
  for (; chase < 1600 && mode(r) == 3; ++chase) kit_object_frame();
  EXPECT_EQ(chase, 1452);
  EXPECT_EQ(ps1_r8(r + 3), 1);
  kit_object_frame();
  EXPECT_EQ(mode(r), 1);
  EXPECT_TRUE(state(r) == 0 || state(r) == 2) << "facing, or at once attacking the player it chased";
  EXPECT_NE(flags(r) & kLakeBossFightStart, 0);
  EXPECT_EQ(live_companions(), 2u) << "the arrival's companion stays";
}

// The route's reach box: the boss counts a waypoint reached with its x and
// z from 512 below to 511 above the waypoint's.
TEST_F(LakeBossTest, TheRouteReachBoxRunsFromMinus512To511) {
  struct Case {
    i32 dx, dz;
    bool reached;
  };
  for (const Case& c : {Case{-512, 0, true}, Case{511, 0, true}, Case{512, 0, false}, Case{-513, 0, false},
                        Case{0, -512, true}, Case{0, 511, true}, Case{0, 512, false}, Case{0, -513, false}}) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dz));
    SetUp();
    const Ps1Address r = boss(0);
    // Standing still on the route (speed 0 with the player near).
    ps1_w16(r + 0x384, 0);
    ps1_store<i16>(r + 0x44, 0);
    put(r, c.dx, -1, -3000 + c.dz);
    player_at(c.dx, -1, -2000, 0);
    kit_object_frame();
    EXPECT_EQ(hs(r + 0x14), c.dx) << "it did not move";
    EXPECT_EQ(hs(r + 0x384), c.reached ? 1 : 0);
  }
}

// Hits on a part: no weapon class bits only ping (163, the part keeps its
// hit points); a weapon's damage lowers them (160) and flashes the part's
// joints; at 0 the part's alive bit goes, its routine hides its joints,
// counts the progress and leaves a burst; a core hit sets the boss's life.
TEST_F(LakeBossTest, AHitPingsDamagesOrDestroysAPart) {
  struct Case {
    const char* why;
    u32 part, damage, bits;
    i16 hp;
    std::vector<i32> sounds;
    bool destroyed;
    std::vector<u32> hidden;
  };
  for (const Case& c : {Case{"no class bits", 1, 16, 0, kLimbHp, {163}, false, {}},
                        Case{"a weapon", 1, 16, 0x08000000, kLimbHp - 16, {160}, false, {}},
                        Case{"limb 1 down", 1, 80, 0x08000000, 0, {160}, true, {3, 4}},
                        Case{"limb 2 down", 2, 64, 0x10000000, 0, {160}, true, {5, 6}},
                        Case{"turret 3 down", 3, 40, 0x08000000, 0, {160}, true, {8}},
                        Case{"turret 4 down", 4, 32, 0x08000000, 0, {160}, true, {7}},
                        Case{"the core", 0, 28, 0x08000000, kLife - 28, {160}, false, {}}}) {
    SCOPED_TRACE(c.why);
    SetUp();
    const Ps1Address r = fighter();
    kit_take_sounds();
    hit(r, c.part, c.damage, c.bits);
    kit_object_frame();
    EXPECT_EQ(part(r, c.part).hp, c.hp);
    const std::vector<i32> sounds = kit_take_sounds();
    for (const i32 s : {160, 162, 163}) {
      const bool want = std::find(c.sounds.begin(), c.sounds.end(), s) != c.sounds.end();
      EXPECT_EQ(std::find(sounds.begin(), sounds.end(), s) != sounds.end(), want) << s;
    }
    const u16 bit = c.part == 0 ? 0 : lake_boss_alive_bit(c.part);
    if (bit) EXPECT_EQ((flags(r) & bit) == 0, c.destroyed);
    EXPECT_EQ(ps1_r8(r + 0x0D), c.destroyed ? 1 : 0) << "progress";
    for (const u32 k : c.hidden) EXPECT_TRUE(hidden(r, k)) << k;
    EXPECT_EQ(live_effects("128/66"), c.destroyed ? 1u : 0u) << "the part's burst";
    if (c.part == 0) EXPECT_EQ(hs(r + 0x6E), c.hp) << "the life follows the core";
    if (c.bits != 0 && !c.destroyed && c.part != 0)
      EXPECT_EQ(ps1_r16(r + 0x180 + 8 * 4 + 6), 0x7FFF) << "the flash on joint 4";
  }
}

// A hit with the stun flag on: knock-back or an accumulation that reaches
// byte 9 stuns (162) and clears the accumulator.
TEST_F(LakeBossTest, AStunNeedsTheFlagAndAKnockBackOrEnoughDamage) {
  struct Case {
    bool stun_flag;
    u32 bits, damage;
    i16 before;
    i32 sound;
  };
  for (const Case& c : {Case{false, 0x28000000, 4, 0, 160}, Case{true, 0x28000000, 4, 0, 162},
                        Case{true, 0x08000000, 4, 0, 160}, Case{true, 0x08000000, 4, 17, 162}}) {
    SetUp();
    const Ps1Address r = fighter();
    if (c.stun_flag) set_flags(r, flags(r) | kLakeBossStuns);
    ps1_store<i16>(r + 0x38A, c.before);
    kit_take_sounds();
    hit(r, 1, c.damage, c.bits);
    kit_object_frame();
    const std::vector<i32> s = kit_take_sounds();
    EXPECT_NE(std::find(s.begin(), s.end(), c.sound), s.end()) << c.stun_flag << " " << c.before;
  }
}

// With both limbs gone and a turret left the boss stays in state 0 however
// the player stands; with a limb it turns to the attack once he is ahead.
TEST_F(LakeBossTest, WithoutLimbsButATurretTheBossStaysFacing) {
  for (const bool limb : {false, true}) {
    SCOPED_TRACE(limb);
    SetUp();
    const Ps1Address r = fighter();
    if (!limb) {
      hit(r, 1, 64);
      hit(r, 2, 64);
      kit_object_frame();
      ASSERT_EQ(flags(r) & 0x0C, 0);
    }
    bool left = false;
    for (int f = 0; f < 300; ++f) {
      player_seen_from(r, yaw(r), 3000);
      kit_object_frame();
      left |= state(r) != 0;
    }
    EXPECT_EQ(left, limb);
    EXPECT_NE(flags(r) & 0x30, 0) << "the turrets still live";
  }
}

// The limb attack: clips 1 and 2 take turns while both limbs live; at the
// clip's burst cue an effect comes out of the cued joint, a burst lands
// 256 to 640 units from the player with its radial pieces, and the attack
// volume sits on the player; when the clip ends with the player ahead the
// attack runs again, else the boss turns back to facing.
TEST_F(LakeBossTest, TheLimbAttackAlternatesClipsAndThrowsBurstsNearThePlayer) {
  const Ps1Address r = fighter();
  std::vector<u8> clips;
  bool burst_checked = false;
  for (int f = 0; f < 60; ++f) {
    player_seen_from(r, yaw(r), 3000);
    const u8 was = step(r);
    kit_object_frame();
    if (state(r) == 2 && step(r) == 2 && (clips.empty() || clips.back() != ps1_r8(r + 0xAC)))
      clips.push_back(ps1_r8(r + 0xAC));
    if (state(r) == 2 && was == 2 && step(r) == 3 && !burst_checked) {
      burst_checked = true;
      EXPECT_EQ(live_effects("15/3"), 1u) << "the cued joint's effect";
      EXPECT_EQ(live_effects("17/"), 8u) << "the radial burst";
      u32 splashes = 0;
      for (const std::string& e : kit_live_effects()) {
        if (e.rfind("16/", 0) != 0) continue;
        i32 x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(e.c_str() + e.find('@') + 1, "%d,%d,%d", &x, &y, &z), 3);
        if (std::hypot(x - hs(r + 0x14), z - hs(r + 0x18)) < 1) continue;  // its own wake
        const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
        const double d = std::hypot(x - p.pos[0], z - p.pos[2]);
        EXPECT_GE(d, 255.0);
        EXPECT_LE(d, 641.0);
        EXPECT_EQ(y, -1);
        ++splashes;
      }
      EXPECT_EQ(splashes, 2u);
    }
  }
  EXPECT_TRUE(burst_checked);
  ASSERT_GE(clips.size(), 2u);
  EXPECT_EQ(clips[0], 1);
  EXPECT_EQ(clips[1], 2);
  // The player out of sight: back to facing after the clip.
  player_seen_from(r, yaw(r) + 2048, 3000);
  int f = 0;
  for (; f < 40 && state(r) != 0; ++f) {
    player_seen_from(r, yaw(r) + 2048, 3000);
    kit_object_frame();
  }
  EXPECT_EQ(state(r), 0);
}

// The turrets sweep and fire while they live: kind-6 shots with sound 325,
// each carrying its direction and the distances to the player.
TEST_F(LakeBossTest, TheTurretsSweepAndFireShots) {
  const Ps1Address r = fighter();
  hit(r, 1, 64);
  hit(r, 2, 64);
  kit_object_frame();
  kit_take_sounds();
  std::vector<Ps1Address> shots;
  for (int f = 0; f < 600 && shots.empty(); ++f) {
    player_seen_from(r, yaw(r) + 2048 - 96, 2400);
    kit_object_frame();
    shots = records60(6);
  }
  ASSERT_FALSE(shots.empty());
  const Ps1Address s = shots[0];
  EXPECT_EQ(ps1_r8(s), 3);
  EXPECT_EQ(ps1_r8(s + 3), 0x80);
  EXPECT_LT(ps1_r32(s + 0x64), 4096u);
  EXPECT_NEAR(static_cast<double>(ps1_r32(s + 0x9C)), 2400.0 / 24, 2.0);
  const std::vector<i32> sounds = kit_take_sounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), 325), sounds.end());
  // Turrets gone: no more shots.
  hit(r, 3, 32);
  hit(r, 4, 32);
  kit_object_frame();
  for (Ps1Address a : records60(6)) func_800318D8(a);
  for (int f = 0; f < 300; ++f) {
    player_seen_from(r, yaw(r) + 2048 - 96, 2400);
    kit_object_frame();
  }
  EXPECT_TRUE(records60(6).empty());
}

// Once limbs and turrets are gone the core waits for the player ahead, then
// turns hittable: the companion is drawn with the core's volume, the burst
// slot fires offset shots by the schedule (sides alternating, aimed at the
// player's point, sound 324) and the held-object cycle starts.
TEST_F(LakeBossTest, TheCoreTurnsHittableAndTheBurstSlotFiresOffsetShots) {
  const Ps1Address r = fighter();
  for (u32 p = 1; p <= 4; ++p) {
    hit(r, p, 64);
    kit_object_frame();
  }
  EXPECT_EQ(flags(r) & 0x3C, 0);
  EXPECT_NE(flags(r) & kLakeBossCoreWaits, 0);
  EXPECT_EQ(ps1_r8(r + 0x0D), 4);
  player_seen_from(r, yaw(r) + 2048, 3000);
  kit_object_frame();
  EXPECT_EQ(flags(r) & kLakeBossCoreActive, 0) << "not while he is behind";
  EXPECT_NE(flags(r) & kLakeBossBursts, 0) << "facing with no parts: bursts on";
  player_seen_from(r, yaw(r), 3000);
  kit_object_frame();
  EXPECT_NE(flags(r) & kLakeBossCoreActive, 0);
  EXPECT_EQ(flags(r) & kLakeBossCoreWaits, 0);
  EXPECT_EQ(ps1_r8(companion(r)) & 2, 2) << "the core shown";
  EXPECT_EQ(ps1_r8(r + 0x0D), 5) << "the held-object cycle counts in";
  EXPECT_EQ(flags(r) & kLakeBossJointColours, 0);
  // The schedule's first pair: 2 shots 5 frames apart, then 120 frames rest.
  std::vector<std::vector<i32>> shots;
  std::vector<Ps1Address> seen;
  for (int f = 0; f < 40; ++f) {
    kit_object_frame();
    for (Ps1Address s : records60(0)) {
      if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
      seen.push_back(s);
      EXPECT_EQ(ps1_r8(s + 3), 4);
      EXPECT_EQ(ps1_r32(s + 0xB8), 0x800B5558u);
      shots.push_back({hs(s + 0x14), hs(s + 0x18)});
    }
  }
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[0], shots[1]) << "one from each side";
  EXPECT_GT(hs(r + 0x38C), 80) << "the rest after the pair";
}

// The held object: taken when the player stands behind the companion,
// held at the offset; three hits drop it (freed), and a destroyed part drops
// it that same frame. MENDED: with the class-0x60 pool full the slot waits
// in step 1 and the boat, whose address the word holds, is never freed.
TEST_F(LakeBossTest, TheHeldObjectIsTakenHeldAndDroppedByHits) {
  struct Case {
    const char* why;
    bool pool_full;
    std::vector<u32> damages;  // core hits, one a frame
    bool dropped;
  };
  for (const Case& c : {Case{"two hits", false, {1, 1}, false}, Case{"three hits", false, {1, 1, 1}, true},
                        Case{"the core destroyed", false, {kLife}, true},
                        Case{"pool full", true, {1, 1, 1, 1}, false}}) {
    SCOPED_TRACE(c.why);
    SetUp();
    const Ps1Address r = fighter();
    parts_gone(r);
    player_seen_from(r, yaw(r), 3000);
    kit_object_frame();
    ASSERT_NE(flags(r) & kLakeBossCoreActive, 0);
    std::vector<Ps1Address> filler;
    if (c.pool_full)
      while (const Ps1Address a = func_80031518()) filler.push_back(a);
    for (int f = 0; f < 3; ++f) {
      player_seen_from(companion(r), yaw(r) + 2048, 2000);
      kit_object_frame();
    }
    if (c.pool_full) {
      EXPECT_EQ(held_slot(r).step, 1) << "waits for a record";
      EXPECT_EQ(flags(r) & kLakeBossHolding, 0);
      EXPECT_EQ(ps1_r32(r + kLakeBossHeld), boat_);
    } else {
      ASSERT_EQ(held_slot(r).step, 2);
      ASSERT_NE(flags(r) & kLakeBossHolding, 0);
    }
    const Ps1Address held = ps1_r32(r + kLakeBossHeld);
    for (const u32 d : c.damages) {
      hit(r, 0, d);
      kit_object_frame();
    }
    EXPECT_EQ(ps1_r8(boat_) & 1, 1) << "the boat stays";
    EXPECT_EQ(hs(boat_ + 0x14), kBoatAt[0]) << "and where it was";
    if (!c.pool_full) {
      EXPECT_EQ((ps1_r8(held) & 1) == 0, c.dropped);
      EXPECT_EQ((flags(r) & kLakeBossHolding) == 0, c.dropped);
    }
    if (c.pool_full) {
      func_800318D8(filler.back());
      kit_object_frame();  // the slot's frame returns at the frame end
      player_seen_from(companion(r), yaw(r) + 2048, 2000);
      kit_object_frame();
      EXPECT_EQ(held_slot(r).step, 2) << "a record free again: taken";
      EXPECT_NE(ps1_r32(r + kLakeBossHeld), boat_);
    }
  }
}

// The held object let go by its own byte +0x0C: the slot rests byte 13
// frames and starts again.
TEST_F(LakeBossTest, AReleasedObjectRestsTheSlotForTheCoolDown) {
  const Ps1Address r = fighter();
  parts_gone(r);
  player_seen_from(r, yaw(r), 3000);
  kit_object_frame();
  for (int f = 0; f < 3; ++f) {
    player_seen_from(companion(r), yaw(r) + 2048, 2000);
    kit_object_frame();
  }
  const Ps1Address o = ps1_r32(r + kLakeBossHeld);
  ASSERT_EQ(held_slot(r).step, 2);
  EXPECT_EQ(ps1_r8(o + 2), 2);
  ps1_w8(o + 0x0C, 0x81);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(o + 0x0C), 1);
  EXPECT_EQ(flags(r) & kLakeBossHolding, 0);
  EXPECT_EQ(held_slot(r).step, 3);
  int rest = 0;
  for (; rest < 30 && held_slot(r).step == 3; ++rest) kit_object_frame();
  EXPECT_EQ(rest, 11);
}

// Messages in window 4 as the progress rises, each once: 13 at 0, 10 at 1,
// none at 2, 14 at 3 and 16 past 3 (clearing flag 0x2000); only with the
// encounter's enable byte and no window open.
TEST_F(LakeBossTest, ProgressMessagesComeOnceEachInWindow4) {
  const Ps1Address r = fighter();
  kit_object_frame();
  EXPECT_FALSE(window4_open()) << "not before the encounter enables them";
  ps1_w8(r + 0x0E, 1);
  std::vector<u16> opened;
  for (u8 progress : {0, 0, 1, 2, 3, 4, 5}) {
    ps1_w8(r + 0x0D, progress);
    kit_object_frame();
    if (window4_open()) {
      opened.push_back(message_window(4).message);
      Moji_stop_slot(4);
      ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) & TextStatus::kKept);  // as a text frame starts
    }
  }
  EXPECT_EQ(opened, (std::vector<u16>{13, 10, 14, 16}));
  EXPECT_EQ(flags(r) & kLakeBossFightStart, 0);
  EXPECT_EQ(ps1_r16(r + 0x458), 0x0F);
}

// The companion's set-up: 512 scale, angles cleared, the point 256 ahead of
// it; each frame a state that ends (bit 0 of +0x348) leaves it in state 0,
// step 0, sub-step 0 with the bit cleared.
TEST_F(LakeBossTest, TheCompanionStartsAheadAndEndsItsStatesByBit0) {
  const Ps1Address r = boss(1, 0, 0, 1024);
  const Ps1Address c = companion(r);
  kit_object_frame();
  EXPECT_EQ(mode(c), 1);
  EXPECT_EQ(hs(c + 0x56), 0);
  EXPECT_EQ(std::hypot(hs(c + 0x354) - hs(c + 0x14), hs(c + 0x358) - hs(c + 0x18)), 16.0) << "256 sixteenths";
  ps1_w32(0x8011B438, kEndingRow);
  kit_object_frame();
  EXPECT_EQ(state(c), 0);
  EXPECT_EQ(step(c), 0);
  EXPECT_EQ(ps1_r8(c + 11), 0);
  EXPECT_EQ(ps1_r16(c + 0x348) & 1, 0);
}

// The end: the core's destruction leaves the life at 0, hides the core and
// leaves a burst at the companion; mode 2 frees the boss and the companion.
TEST_F(LakeBossTest, TheCoresEndAndTheRelease) {
  const Ps1Address r = fighter();
  parts_gone(r);
  player_seen_from(r, yaw(r), 3000);
  kit_object_frame();
  const Ps1Address comp = companion(r);
  ASSERT_EQ(ps1_r8(comp) & 2, 2);
  hit(r, 0, kLife + 5);
  kit_object_frame();
  EXPECT_EQ(hs(r + 0x6E), 0);
  EXPECT_EQ(flags(r) & kLakeBossCoreActive, 0);
  EXPECT_EQ(ps1_r8(comp) & 2, 0);
  EXPECT_EQ(live_effects("128/66"), 1u);
  ps1_w8(r + 8, 2);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r) & 1, 0);
  EXPECT_EQ(ps1_r8(comp) & 1, 0);
}

}  // namespace
