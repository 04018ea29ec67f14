// The woods boss on stage 0x0A (class 0x40, kind 1), run by the object frames
// through the overlay's mode and state tables: its spawn and set-up, the
// circle about the arena centre, its choices, its hits on armour and body,
// the hatch attacks, the orbs, its messages and its defeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0a/woods_boss.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

using namespace st0a;

constexpr Ps1Address kIdleRow = 0x80008200, kKinds60 = 0x801C0400, kList20 = 0x801C0100;
constexpr Ps1Address kCentre = 0x80116248, kSmokeRows = 0x801161F8, kArmourRows = 0x80116260, kRings = 0x80116290;
constexpr Ps1Address kHatchMesh = 0x801C2000;  // three detail levels, 0x400 apart
constexpr i32 kCentreAt[3] = {-5376, -1, 5376};  // the spawn point lies 1,280 toward +z of it
// Kind row from byte 8: life 8 (256), stun 20, arm 3, fixed hit 10, contact
// 4, armour part 5, armour 2 (64), break hit 30.
const std::vector<u8> kParams = {8, 20, 3, 10, 4, 5, 2, 30};
constexpr i16 kLife = 256, kArmour = 64;
constexpr u32 kWeapon = 0x08000000, kDefeatFlagForTest = 1540;

class WoodsBossTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x0A);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    rows_->install();
    for (u32 k = 0; k < 0x20; ++k) ps1_w32(kKinds60 + 4 * k, kIdleRow);
    ps1_w32(kScratchKindTable60, kKinds60);
    kit_words(0x80116208, {fn(St0a_woods_boss_init), fn(Stg_woods_boss_step), fn(St0a_woods_boss_release)});
    kit_words(0x80116218,
              {fn(Stg_woods_boss_choose_attack), fn(Stg_woods_boss_step_spawn_attack),
               fn(St0a_woods_boss_step_pick_side_anim), fn(Stg_woods_boss_step_single_attack),
               fn(Stg_woods_boss_step_spread_attack), fn(Stg_woods_boss_step_orbit), fn(Stg_woods_boss_step_circle),
               fn(St0a_step_woods_boss_cued_animation), fn(Stg_woods_boss_step_defeat),
               fn(St0a_woods_boss_set_anim_A), fn(St0a_step_woods_part_flash),
               fn(Stg_woods_boss_step_wait_for_parts)});
    // The spawn gives slot byte 1: the boss's routine is entry 1.
    class40_kind(1, kIdleRow);
    ps1_w32(0x801C0180 + 4, fn(St0a_woods_boss_obj_call));
    // The henchman (class 0x20 kind 0, slot 6) stands still.
    class20_kind(0, kIdleRow);
    ps1_w32(kList20 + 4 * 6, kIdleRow);
    kind_params(1, {kParams}, kKindParamTable40);
    // Sixteen clips of 4 frames; clip 8's frame 1 is marked.
    std::vector<Clip> clips(16, Clip{4, {}, false});
    clips[8].cues = {{1, 0x01}};
    foe_model(1, clips, 0, 0x40);
    for (u32 a = 0; a < 3; ++a) {
      ps1_store<i16>(kCentre + 2 * a, c_s16(kCentreAt[a]));
      ps1_w32(kCentre + 8 + 4 * a, static_cast<u32>(c_sll(kCentreAt[a], 16)));
    }
    // Smoke rows: half size, growth, no warm-up, rise.
    kit_words(kSmokeRows, {0x0040u | 2u << 8, 0xFFFFFFF8u, 0x0030u | 1u << 8, 0xFFFFFFF0u});
    for (u32 i = 0; i < 6; ++i) kit_words(kArmourRows + 8 * i, {u32{c_u16(-400)} << 16 | 100 * i, 50});
    // Explosion rings: 256, 512, 768, 1024 units ahead, 16 units down each.
    for (u32 ring = 0; ring < 4; ++ring) kit_words(kRings + 8 * ring, {4096 * (ring + 1) | u32{256 * ring} << 16, 0});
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

  // The boss as the arena spawns it, after its set-up frame.
  static Ps1Address boss() {
    EXPECT_EQ(Stg_spawn_woods_boss(), 0);
    const Ps1Address r = kPool40.first;
    EXPECT_EQ(ps1_r8(r + 2), 1);
    kit_object_frame();
    return r;
  }
  static i16 hs(Ps1Address a) { return ps1_load<i16>(a); }
  static u16 flags(Ps1Address r) { return ps1_r16(r + kWoodsBossFlags); }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static u8 step(Ps1Address r) { return ps1_r8(r + 10); }
  static void enter(Ps1Address r, u8 s) {
    ps1_w8(r + 9, s);
    ps1_w8(r + 10, 0);
  }
  static void stand_on(Ps1Address r) {
    ps1_w8(kPlayerRecordAddr + 0x76, 1);
    ps1_w32(kPlayerRecordAddr + 0xC0, r);
  }
  static void player_life(i32 v) { ps1_rec<PlayerRecord>(kPlayerRecordAddr).life = c_s16(v); }
  static bool window_open(u32 n) { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(n)) != 0; }
  static void close_windows() {
    for (u32 n = 0; n < 5; ++n) Moji_stop_slot(static_cast<i32>(n));
    ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) & TextStatus::kKept);
  }
  // A fresh start between the cases of one test.
  static void reset() {
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    Hud_rows_clear();
    close_windows();
    ps1_w8(kPlayerRecordAddr + 0x76, 0);
    player_at(20000, -1, 20000, 0);
  }
  // The hatch's model entries: entry 0x010E01 and secondary entries 4 and 5
  // of section 14 for each detail level, behind the boss's model set.
  static void hatch_model(Ps1Address r) {
    const Ps1Address set = ps1_r32(r + 0x88);
    for (u32 level = 0; level < 3; ++level) {
      const Ps1Address mesh = kHatchMesh + 0x400 * level, section = mesh + 20 + 20 * 14;
      ps1_w32(set + 112 + 4 * level, mesh);
      ps1_w32(section + 8, mesh + 0x200);
      ps1_w32(section + 16, mesh + 0x300);
      ps1_w8(mesh + 0x200 + 12 + 5, 10);
      ps1_w8(mesh + 0x200 + 12 + 7, 20);
      ps1_store<i16>(mesh + 0x300 + 8 * 4 + 2, 1000);
      ps1_store<i16>(mesh + 0x300 + 8 * 5 + 2, 2000);
    }
  }
  static std::vector<i32> hatch_state() {
    std::vector<i32> v;
    for (u32 level = 0; level < 3; ++level) {
      const Ps1Address mesh = kHatchMesh + 0x400 * level;
      v.insert(v.end(), {ps1_r8(mesh + 0x200 + 12 + 5), ps1_r8(mesh + 0x200 + 12 + 7),
                         hs(mesh + 0x300 + 8 * 4 + 2), hs(mesh + 0x300 + 8 * 5 + 2)});
    }
    return v;
  }
  static std::vector<i32> pos(Ps1Address r) { return {hs(r + 0x14), hs(r + 0x16), hs(r + 0x18)}; }
  static u32 fill(Ps1Address (*take)()) {
    u32 n = 0;
    while (take() != 0) ++n;
    return n;
  }
  static int frames_until_state(Ps1Address r, u8 s, int limit) {
    for (int f = 1; f <= limit; ++f) {
      kit_object_frame();
      if (state(r) == s) return f;
    }
    return -1;
  }

  std::unique_ptr<KitRows> rows_;
};

// The spawn's record and HUD bar, the set-up's fields, and a full pool.
TEST_F(WoodsBossTest, SpawnAndSetUp) {
  const Ps1Address r = boss();
  EXPECT_EQ(ps1_r8(r + 4), 1);
  EXPECT_EQ(ps1_r8(r + 0) & 0x43, 0x43);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(hs(r + 0x14), -5376);
  EXPECT_EQ(hs(r + 0x18), 6656);
  EXPECT_EQ(hs(r + kWoodsBossLife), kLife);
  EXPECT_EQ(hs(r + 0xB0), kLife);
  EXPECT_EQ(hs(r + kWoodsBossArmour), kArmour);
  EXPECT_EQ(hs(r + kWoodsBossMaxArmour), kArmour);
  EXPECT_EQ(hs(r + 0x158), 640);
  EXPECT_EQ(hs(r + 0x56), 3072);
  EXPECT_EQ(hs(r + kWoodsBossUpperYaw), 3072);
  EXPECT_EQ(hs(r + kWoodsBossCircleStep), 12);
  EXPECT_EQ(flags(r) & 0xFFFE, 0x180C);
  EXPECT_EQ(state(r), 0);
  EXPECT_EQ(step(r), 1) << "the choosing began in the set-up frame";
  for (int n = 0; n < 3; ++n) Pool_take_class40_actor();
  EXPECT_EQ(Stg_spawn_woods_boss(), 1);
}

// The circle: 1,280 units about the centre every frame, 12 a frame the first
// way, the other way after a turn-around and at half speed once the armour
// broke (in the same direction).
TEST_F(WoodsBossTest, CirclesTheCentreByItsStep) {
  struct Case {
    bool turn, broken;
    i32 per_frame;
  };
  for (const Case c : {Case{false, false, 12}, Case{true, false, -12}, Case{false, true, 6}, Case{true, true, -6}}) {
    SCOPED_TRACE(std::to_string(c.turn) + "/" + std::to_string(c.broken));
    reset();
    const Ps1Address r = boss();
    if (c.broken) {
      ps1_w32(r + kWoodsBossArmourHits, kWeapon | 100);
      kit_object_frame();
      ASSERT_EQ(state(r), 10);
    }
    if (c.turn) {
      // The player lies behind the upper part's saved world yaw.
      ps1_w16(r + kWoodsBossSavedYaw, 2048);
      player_at(hs(r + 0x14), -1, hs(r + 0x18) - 9000, 2048);
      St0a_woods_boss_update_turn_from_player(r);
      ASSERT_NE(flags(r) & kWoodsBossTurned, 0);
      player_at(20000, -1, 20000, 0);
    }
    enter(r, 6);
    i32 total = 0, last = -1;
    for (int f = 0; f < 60; ++f) {
      kit_object_frame();
      ASSERT_EQ(state(r), 6);
      const double d = std::hypot(hs(r + 0x14) - kCentreAt[0], hs(r + 0x18) - kCentreAt[2]);
      EXPECT_NEAR(d, 1280.0, 2.0);
      const i32 g = Bearing_between_svec(kCentre, r + 0x14);
      if (last >= 0) total += c_s16(((g - last) & 0xFFF) << 4) >> 4;
      last = g;
    }
    // The bearing read back from rounded positions strays by about one a
    // frame; the step itself is exact.
    EXPECT_EQ(hs(r + kWoodsBossCircleStep), c.per_frame);
    EXPECT_NEAR(total, 59 * c.per_frame, 80);
  }
}

// The choices by the player's height, bearing and distance (the boss faces
// +x): above or below ahead 1, near ahead 2, middle distance ahead 11;
// off to the side, behind or far nothing; nothing while the cool-down runs or
// the player stands on the boss.
TEST_F(WoodsBossTest, ChoosesByThePlayersHeightBearingAndDistance) {
  struct Case {
    const char* what;
    i32 dx, dy, dz;
    bool cool, on;
    u8 state;
  };
  const Case cases[] = {
      {"near ahead", 600, 0, 0, false, false, 2},       {"middle ahead", 3000, 0, 0, false, false, 11},
      {"far ahead", 5000, 0, 0, false, false, 0},       {"above ahead", 3000, -1000, 0, false, false, 1},
      {"above, half off", 2000, -600, 1500, false, false, 1},
      {"above behind", -3000, -1000, 0, false, false, 0}, {"off the side", 2000, 0, 1000, false, false, 0},
      {"height 511", 600, -510, 0, false, false, 2},     {"cool-down", 600, 0, 0, true, false, 0},
      {"on the boss", 600, 0, 0, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    ASSERT_EQ(Stg_spawn_woods_boss(), 0);
    const Ps1Address r = kPool40.first;
    player_at(-5376 + c.dx, -1 + c.dy, 6656 + c.dz, 0);
    if (c.on) stand_on(r);
    if (c.cool) {
      // The set-up frame clears the cool-down: let it choose nothing first.
      player_at(20000, -1, 20000, 0);
      kit_object_frame();
      ps1_w16(r + kWoodsBossCoolDown, 30);
      player_at(-5376 + c.dx, -1 + c.dy, 6656 + c.dz, 0);
    }
    kit_object_frame();
    EXPECT_EQ(state(r), c.state);
    if (c.state != 0) EXPECT_EQ(hs(r + kWoodsBossSavedYaw), (3072 + 3072) & 0xFFF);
  }
}

// The timer's choice: on the boss the hatch attack with the henchman (3) when
// the random bits pass 5, else the bombs (4); off it 4 up to 8, else 3.
TEST_F(WoodsBossTest, PicksTheHatchAttackByTheRandomWord) {
  const Ps1Address r = boss();
  struct Case {
    bool on;
    u16 bits;
    i32 pick;
  };
  for (const Case c : {Case{true, 5, 4}, Case{true, 6, 3}, Case{true, 0x1F, 3}, Case{false, 8, 4},
                       Case{false, 9, 3}, Case{false, 0x30, 4}}) {
    ps1_w8(kPlayerRecordAddr + 0x76, c.on ? 1 : 0);
    ps1_w32(kPlayerRecordAddr + 0xC0, r);
    ps1_w16(r + 0x442, c.bits);
    EXPECT_EQ(St0a_woods_boss_pick_next_attack(r), c.pick) << c.on << " " << c.bits;
  }
  // Unchosen, the 60-frame timer takes the pick.
  ps1_w8(kPlayerRecordAddr + 0x76, 0);
  enter(r, 0);
  const int f = [&] {
    for (int n = 1; n <= 100; ++n) {
      kit_object_frame();
      if (state(r) == 3 || state(r) == 4) return n;
    }
    return -1;
  }();
  EXPECT_EQ(f, 61);
}

// Body hits: damage without class bits pings, a knock-back hit does nothing,
// a weapon hit costs life with the stun sound at the threshold, and a
// killing hit defeats the boss only while the player lives (else 1 is left).
TEST_F(WoodsBossTest, BodyHits) {
  const Ps1Address r = boss();
  kit_take_sounds();
  auto hit = [&](u32 word) {
    ps1_w32(r + kWoodsBossBodyHit, word);
    St0a_woods_boss_damage_take(r);
    return kit_take_sounds();
  };
  EXPECT_EQ(hit(16), std::vector<i32>{163});
  EXPECT_EQ(hs(r + kWoodsBossLife), kLife);
  EXPECT_EQ(hit(0x20000000 | kWeapon | 16), std::vector<i32>{});
  EXPECT_EQ(hs(r + kWoodsBossLife), kLife);
  EXPECT_EQ(hit(kWeapon | 16), std::vector<i32>{}) << "stun total 16 of 20";
  EXPECT_EQ(hs(r + kWoodsBossLife), kLife - 16);
  EXPECT_EQ(hs(r + 0xB2), kLife);
  EXPECT_EQ(hs(r + kWoodsBossReported), kLife - 16);
  EXPECT_NE(flags(r) & kWoodsBossWasHit, 0);
  EXPECT_EQ(ps1_r16(r + 0x180 + 8 * 5 + 6), 0x7FFF);
  EXPECT_EQ(hit(kWeapon | 16), std::vector<i32>{162});
  EXPECT_EQ(hs(r + 0x44A), 0);
  // A killing hit while the player's life is negative leaves 1.
  player_life(-1);
  EXPECT_EQ(hit(kWeapon | 500), std::vector<i32>{162});
  EXPECT_EQ(hs(r + kWoodsBossLife), 1);
  EXPECT_NE(state(r), 8);
  player_life(40);
  hit(kWeapon | 500);
  EXPECT_EQ(hs(r + kWoodsBossLife), 0);
  EXPECT_EQ(state(r), 8);
  EXPECT_EQ(flags(r) & 0x0C, 0);
  EXPECT_EQ(ps1_rec<PlayerRecord>(kPlayerRecordAddr).no_hit, 1);
}

// Armour hits: a ping without class bits; held at 1 during a hatch attack;
// spent, the armour breaks: state 10, half circling, two smoke emitters at
// joint 11, message 7 and one fixed hit on the body next frame.
TEST_F(WoodsBossTest, ArmourHitsAndTheBreak) {
  const Ps1Address r = boss();
  kit_take_sounds();
  ps1_w32(r + kWoodsBossArmourHits + 16 * 3, 40);
  kit_object_frame();
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{163});
  EXPECT_EQ(hs(r + kWoodsBossArmour), kArmour);
  ps1_w16(r + kWoodsBossFlags, flags(r) | kWoodsBossArmourHeld);
  ps1_w32(r + kWoodsBossArmourHits + 16 * 3, kWeapon | 40);
  ps1_w32(r + kWoodsBossArmourHits + 16 * 5, 0x10000000 | 40);
  kit_object_frame();
  EXPECT_EQ(hs(r + kWoodsBossArmour), 1);
  EXPECT_NE(flags(r) & kWoodsBossArmourHitsOn, 0);
  EXPECT_NE(state(r), 10);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{162});
  ps1_w16(r + kWoodsBossFlags, flags(r) & ~kWoodsBossArmourHeld);
  ps1_w32(r + kWoodsBossArmourHits, kWeapon | 1);
  kit_object_frame();
  EXPECT_EQ(hs(r + kWoodsBossArmour), 0);
  EXPECT_EQ(state(r), 10);
  EXPECT_EQ(flags(r) & kWoodsBossArmourHitsOn, 0);
  EXPECT_EQ(hs(r + kWoodsBossCircleStep), 6);
  EXPECT_TRUE(window_open(4));
  EXPECT_EQ(message_window(4).message, 7);
  EXPECT_EQ(ps1_r16(r + kWoodsBossMessages) & 0x0E, 0x0E);
  for (u32 n = 0; n < 2; ++n) {
    const Ps1Address e = ps1_r32(r + kWoodsBossSmoke[n]);
    ASSERT_NE(e, 0u);
    EXPECT_EQ(ps1_r8(e) & 1, 1);
  }
  // The burst at part 0 in the break's frame, the fixed hit (30) off the
  // body in the next.
  EXPECT_EQ(flags(r) & kWoodsBossJustBroken, 0);
  const std::vector<std::string> fx = kit_live_effects();
  EXPECT_EQ(std::count_if(fx.begin(), fx.end(), [](const std::string& s) { return s.rfind("128/66", 0) == 0; }), 1);
  EXPECT_EQ(hs(r + kWoodsBossLife), kLife);
  kit_object_frame();
  EXPECT_EQ(hs(r + kWoodsBossLife), kLife - 30);
  EXPECT_EQ(flags(r) & kWoodsBossBreakHit, 0);
  // The emitters follow parts 0 and 1.
  const Ps1Address smoke0 = ps1_r32(r + kWoodsBossSmoke[0]);
  const i16 z0 = hs(smoke0 + 0x20);
  put(r, hs(r + 0x14), hs(r + 0x16), hs(r + 0x18) + 500);
  kit_object_frame();
  EXPECT_EQ(hs(smoke0 + 0x20), z0 + 500);
  // The release ends both.
  ps1_w8(r + 8, 2);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(smoke0 + 10), 2);
  EXPECT_EQ(ps1_r8(ps1_r32(r + kWoodsBossSmoke[1]) + 10), 2);
}

// With the effect pool full the break gets no emitters: the frames after it
// and the release leave the empty slots alone.
TEST_F(WoodsBossTest, ABreakWithoutEmittersMovesAndEndsNone) {
  const Ps1Address r = boss();
  fill(func_80031618);
  ps1_w32(r + kWoodsBossArmourHits, kWeapon | 100);
  kit_object_frame();
  ASSERT_EQ(state(r), 10);
  EXPECT_EQ(ps1_r32(r + kWoodsBossSmoke[0]), 0u);
  EXPECT_EQ(ps1_r32(r + kWoodsBossSmoke[1]), 0u);
  for (int f = 0; f < 5; ++f) kit_object_frame();
  ps1_w8(r + 8, 2);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r) & 1, 0) << "freed";
}

// The life messages: with both pools past every threshold in one frame only
// the body's most severe comes (6), the armour's most severe (3) once the
// window closed, and no more after.
TEST_F(WoodsBossTest, OnlyTheMostSevereMessageOfEachPoolTheBodysFirst) {
  const Ps1Address r = boss();
  ps1_w16(r + kWoodsBossReported, 10);
  ps1_w16(r + kWoodsBossArmour, 5);
  std::vector<i32> given;
  for (int f = 0; f < 6; ++f) {
    kit_object_frame();
    if (window_open(4)) {
      given.push_back(message_window(4).message);
      close_windows();
    }
  }
  EXPECT_EQ(given, (std::vector<i32>{6, 3}));
  EXPECT_EQ(ps1_r16(r + kWoodsBossMessages) & 0x7E, 0x7E);
  // One pool at a time: the first body hit gives 4.
  reset();
  const Ps1Address s = boss();
  ps1_w16(s + kWoodsBossReported, kLife - 1);
  kit_object_frame();
  EXPECT_EQ(message_window(4).message, 4);
}

// The henchman's hatch attack: the turn away, twelve frames of opening, the
// henchman 208 ahead and 738 up facing back, the wait for its signal, twelve
// of closing (the model as it was) and the circle.
TEST_F(WoodsBossTest, HatchAttackWithTheHenchman) {
  const Ps1Address r = boss();
  hatch_model(r);
  const std::vector<i32> shut = hatch_state();
  enter(r, 3);
  int opened = 0, closed = 0;
  std::vector<i32> widest;
  Ps1Address h = 0;
  for (int f = 0; f < 200 && h == 0; ++f) {
    const std::vector<i32> before = hatch_state();
    kit_object_frame();
    if (hatch_state() != before) ++opened, widest = hatch_state();
    if (ps1_r8(kPool20.first) & 1) h = kPool20.first;
  }
  ASSERT_NE(h, 0u);
  EXPECT_EQ(opened, 12);
  EXPECT_EQ(widest, (std::vector<i32>{58, 68, 1000 - 1056, 2000 - 1056, 58, 68, -56, 944, 58, 68, -56, 944}));
  EXPECT_NE(flags(r) & kWoodsBossArmourHeld, 0);
  EXPECT_NE(flags(r) & kWoodsBossBodyVolume, 0);
  EXPECT_EQ(ps1_r8(h + 4), 6);
  EXPECT_EQ(ps1_r8(h + 0x0C), ps1_r8(r + 1));
  EXPECT_EQ(ps1_r8(h + 0x0F), 1);
  EXPECT_EQ(hs(h + 0x56), c_angle(hs(r + 0x56) + 2048));
  const double ahead = std::hypot(hs(h + 0x14) - hs(r + 0x14), hs(h + 0x18) - hs(r + 0x18));
  EXPECT_NEAR(ahead, 208.0, 1.0);
  EXPECT_NEAR(hs(h + 0x16) - hs(r + 0x16), -738, 1);
  // No signal, no end.
  for (int f = 0; f < 300; ++f) kit_object_frame();
  EXPECT_EQ(state(r), 3);
  EXPECT_EQ(step(r), 4);
  ps1_w8(r + kWoodsBossSignals, ps1_r8(r + kWoodsBossSignals) | 2);
  kit_take_sounds();
  for (int f = 0; f < 200 && state(r) == 3; ++f) {
    const std::vector<i32> before = hatch_state();
    kit_object_frame();
    if (hatch_state() != before) ++closed;
  }
  EXPECT_EQ(closed, 12);
  EXPECT_EQ(hatch_state(), shut);
  EXPECT_EQ(state(r), 6);
  EXPECT_EQ(ps1_r8(r + kWoodsBossSignals) & 2, 0);
  EXPECT_EQ(flags(r) & (kWoodsBossArmourHeld | kWoodsBossBodyVolume), 0);
}

// After the henchman dropped its bomb (bit 2) the attack goes on to state 5.
TEST_F(WoodsBossTest, TheHenchmansBombLeadsToState5) {
  const Ps1Address r = boss();
  hatch_model(r);
  enter(r, 3);
  ps1_w8(r + kWoodsBossSignals, 2 | 4);
  EXPECT_GT(frames_until_state(r, 5, 400), 0);
  EXPECT_EQ(ps1_r8(r + kWoodsBossSignals) & 4, 0);
}

// With no henchman taken (a full pool) the boss waits in step 4 for a
// signal that never comes; its body is still hit and beaten.
TEST_F(WoodsBossTest, WithoutAHenchmanItWaitsButCanBeBeaten) {
  const Ps1Address r = boss();
  hatch_model(r);
  fill(Pool_take_class20_actor);
  enter(r, 3);
  for (int f = 0; f < 600; ++f) kit_object_frame();
  EXPECT_EQ(state(r), 3);
  EXPECT_EQ(step(r), 4);
  ps1_w32(r + kWoodsBossBodyHit, kWeapon | 100);
  kit_object_frame();
  EXPECT_EQ(hs(r + kWoodsBossLife), kLife - 100);
  ps1_w32(r + kWoodsBossBodyHit, kWeapon | 500);
  kit_object_frame();
  EXPECT_EQ(state(r), 8);
}

// The bombs' hatch attack: four homing bombs (class 0x60 kind 3) 208 ahead
// and 800 up, headed a quarter turn and up to a quarter more off the boss's.
TEST_F(WoodsBossTest, HatchAttackWithFourBombs) {
  const Ps1Address r = boss();
  hatch_model(r);
  enter(r, 4);
  std::vector<Ps1Address> bombs;
  for (int f = 0; f < 100 && bombs.empty(); ++f) {
    kit_object_frame();
    for (u32 i = 0; i < 32; ++i) {
      const Ps1Address o = kPool60.first + kPool60.size * i;
      if ((ps1_r8(o) & 1) && ps1_r8(o + 2) == 3) bombs.push_back(o);
    }
  }
  ASSERT_EQ(bombs.size(), 4u);
  for (const Ps1Address o : bombs) {
    EXPECT_NEAR(hs(o + 0x16) - hs(r + 0x16), -800, 1);
    EXPECT_NEAR(std::hypot(hs(o + 0x14) - hs(r + 0x14), hs(o + 0x18) - hs(r + 0x18)), 208.0, 1.0);
    const i32 off = (hs(o + 0x56) - hs(r + 0x56) - 1536) & 0xFFF;
    EXPECT_LE(off, 0x3FF);
  }
  // The bombs variant waits for no signal.
  EXPECT_GT(frames_until_state(r, 6, 200), 0);
}

// One orb: taken into hand 3 (kind 2), held 2,000 below the hand's matrix,
// let go 14 frames after it is ready (+0x0C bit 7), then cool-down 120.
TEST_F(WoodsBossTest, OneOrbFromHand3) {
  const Ps1Address r = boss();
  enter(r, 1);
  Ps1Address orb = 0;
  for (int f = 0; f < 40 && orb == 0; ++f) {
    kit_object_frame();
    orb = ps1_r32(r + kWoodsBossHands[0]);
  }
  ASSERT_NE(orb, 0u);
  EXPECT_EQ(ps1_r8(orb + 2), 2);
  kit_object_frame();
  EXPECT_EQ(step(r), 2) << "waiting for the orb";
  ps1_w8(orb + 0x0C, 1);
  kit_object_frame();
  EXPECT_EQ(step(r), 3);
  int held = 0;
  while (ps1_r32(r + kWoodsBossHands[0]) != 0 && held < 40) ++held, kit_object_frame();
  EXPECT_EQ(held, 14);
  EXPECT_EQ(ps1_r8(orb + 0x0C), 0x81);
  EXPECT_GT(frames_until_state(r, 6, 40), 0);
  EXPECT_EQ(hs(r + kWoodsBossCoolDown), 119);
}

// Two orbs with none to take: clip 15 plays and the state ends.
TEST_F(WoodsBossTest, TwoOrbStateWithNoOrbPlaysClip15AndEnds) {
  const Ps1Address r = boss();
  fill(func_80031518);
  enter(r, 11);
  std::vector<u8> clips;
  for (int f = 0; f < 40 && state(r) == 11; ++f) {
    kit_object_frame();
    if (clips.empty() || clips.back() != ps1_r8(r + 0xAC)) clips.push_back(ps1_r8(r + 0xAC));
  }
  EXPECT_EQ(state(r), 6);
  EXPECT_EQ(clips, (std::vector<u8>{13, 15}));
  EXPECT_EQ(ps1_r32(r + kWoodsBossHands[0]), 0u);
  EXPECT_EQ(ps1_r32(r + kWoodsBossHands[1]), 0u);
}

// The defeat: message 8 in window 0, 32 explosions in four rings of eight,
// each 32 units above the last of its ring; once window 0 is closed story
// flag 1540, state 9 and nothing more.
TEST_F(WoodsBossTest, DefeatExplodes32TimesAndSetsFlag1540) {
  const Ps1Address r = boss();
  ps1_w32(r + kWoodsBossBodyHit, kWeapon | 1000);
  kit_object_frame();
  ASSERT_EQ(state(r), 8);
  kit_object_frame();
  EXPECT_TRUE(window_open(0));
  EXPECT_EQ(message_window(0).message, 8);
  std::vector<std::string> blasts;
  for (int f = 0; f < 200 && step(r) < 2; ++f) kit_object_frame();
  for (const std::string& e : kit_live_effects())
    if (e.rfind("128/65", 0) == 0) blasts.push_back(e);
  EXPECT_EQ(blasts.size(), 32u);
  std::vector<i32> heights;
  for (u32 i = 0; i < 8; ++i) heights.push_back(ps1_load<i16>(kEffectBank0.first + 72 * i + 0x3A));
  const i32 y0 = hs(r + 0x16) & ~1;
  for (u32 i = 0; i < 8; ++i) EXPECT_NEAR(heights[i] - y0, -32 * static_cast<i32>(i), 2) << i;
  EXPECT_EQ(Sce_flag_test(kDefeatFlagForTest), 0);
  for (int f = 0; f < 50; ++f) kit_object_frame();
  EXPECT_EQ(state(r), 8) << "window 0 still open";
  close_windows();
  EXPECT_GT(frames_until_state(r, 9, 50), 0);
  EXPECT_NE(Sce_flag_test(kDefeatFlagForTest), 0);
  EXPECT_EQ(flags(r), kWoodsBossGone);
}

// Circling sounds its steps: 243 as it starts moving, 244 every 30 frames on.
TEST_F(WoodsBossTest, CirclingPlaysItsMovingSounds) {
  const Ps1Address r = boss();
  enter(r, 6);
  kit_take_sounds();
  std::vector<int> at243, at244;
  for (int f = 1; f <= 70; ++f) {
    kit_object_frame();
    for (const i32 id : kit_take_sounds()) {
      if (id == 243) at243.push_back(f);
      if (id == 244) at244.push_back(f);
    }
  }
  EXPECT_EQ(at243, std::vector<int>{1});
  EXPECT_EQ(at244, (std::vector<int>{31, 61}));
}

// The sweep while circling: the joint-8 arm for 21 frames while the heading
// turns +30 a frame, the joint-3 arm for 27 while it turns -53 and back +43;
// 83 short of where it began, then cool-down 90.
TEST_F(WoodsBossTest, OrbitSweepSwingsBothArms) {
  const Ps1Address r = boss();
  enter(r, 5);
  const i16 yaw0 = hs(r + 0x56);
  int arm8 = 0, arm3 = 0;
  kit_take_sounds();
  for (int f = 0; f < 100 && state(r) == 5; ++f) {
    kit_object_frame();
    if (flags(r) & kWoodsBossArm8) ++arm8;
    if (flags(r) & kWoodsBossArm3) ++arm3;
    EXPECT_FALSE((flags(r) & kWoodsBossArm8) && (flags(r) & kWoodsBossArm3));
  }
  EXPECT_EQ(state(r), 6);
  EXPECT_EQ(arm8, 21);
  EXPECT_EQ(arm3, 27);
  EXPECT_EQ(c_angle(hs(r + 0x56) - yaw0), c_angle(-83));
  EXPECT_EQ(hs(r + kWoodsBossCoolDown), 89);
  const std::vector<i32> sounds = kit_take_sounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 252), 2);
}

// The side swing: toward the player's side, clip 6 with the joint-3 arm on
// the heading + 1,024 side, else clip 7 with the joint-8 arm; it ends with
// the clip and clears the hit mark.
TEST_F(WoodsBossTest, SideSwingTowardThePlayer) {
  struct Case {
    i32 dz;
    u8 clip;
    u16 arm;
  };
  for (const Case c : {Case{-3000, 6, kWoodsBossArm3}, Case{3000, 7, kWoodsBossArm8}}) {
    SCOPED_TRACE(c.dz);
    reset();
    const Ps1Address r = boss();
    player_at(hs(r + 0x14), -1, hs(r + 0x18) + c.dz, c.dz < 0 ? 0 : 2048);
    ps1_w16(r + kWoodsBossFlags, flags(r) | kWoodsBossWasHit);
    enter(r, 2);
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 0xAC), c.clip);
    EXPECT_EQ(flags(r) & (kWoodsBossArm3 | kWoodsBossArm8), c.arm);
    EXPECT_GT(frames_until_state(r, 6, 20), 0);
    EXPECT_EQ(flags(r) & (kWoodsBossArm3 | kWoodsBossArm8 | kWoodsBossWasHit), 0);
  }
}

// The stamp: clips 12, 8 and 11, the thud and shake on clip 8's marked frame;
// the break's reaction also sounds 161 and 162, takes the fixed hit of byte
// +0x0B (10), flashes every joint through clip 8 and cools down 120.
TEST_F(WoodsBossTest, StampAndTheBreaksReaction) {
  for (const bool reaction : {false, true}) {
    SCOPED_TRACE(reaction);
    reset();
    const Ps1Address r = boss();
    enter(r, reaction ? 10 : 7);
    kit_take_sounds();
    std::vector<u8> clips;
    std::vector<i32> sounds;
    int step2 = 0, flashed = 0;
    for (int f = 0; f < 40 && state(r) != 6; ++f) {
      const bool in_step2 = step(r) == 2;
      kit_object_frame();
      if (clips.empty() || clips.back() != ps1_r8(r + 0xAC)) clips.push_back(ps1_r8(r + 0xAC));
      if (in_step2) {
        ++step2;
        bool all = true;
        for (u32 j = 0; j < 15; ++j) all = all && ps1_r16(r + 0x180 + 8 * j + 6) == 0x7FFF;
        flashed += all;
      }
      for (const i32 id : kit_take_sounds()) sounds.push_back(id);
    }
    EXPECT_EQ(state(r), 6);
    EXPECT_EQ(clips, (std::vector<u8>{12, 8, 11}));
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 337), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 161), reaction ? 1 : 0);
    EXPECT_GT(step2, 0);
    EXPECT_EQ(flashed, reaction ? step2 : 0);
    EXPECT_EQ(hs(r + kWoodsBossLife), reaction ? kLife - 10 : kLife);
    EXPECT_EQ(hs(r + kWoodsBossCoolDown), reaction ? 119 : 0);
  }
}

// Hit during a hatch attack while the player stands on the boss: the hatch
// opens at once (sound 247), the launch waits 45 frames, and the stamp (7)
// follows.
TEST_F(WoodsBossTest, AHitWhileThePlayerStandsOnItLeadsToTheStamp) {
  const Ps1Address r = boss();
  hatch_model(r);
  stand_on(r);
  enter(r, 4);
  kit_take_sounds();
  kit_object_frame();
  kit_object_frame();
  EXPECT_EQ(step(r), 2);
  const std::vector<i32> sounds = kit_take_sounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 247), 1);
  while (step(r) < 4) kit_object_frame();
  EXPECT_EQ(hs(r + kWoodsBossTimer), 45);
  ps1_w32(r + kWoodsBossBodyHit, kWeapon | 8);
  EXPECT_GT(frames_until_state(r, 7, 200), 0);
}

}  // namespace
