// The homing shot over the frame walkers: it turns onto the foe whose sphere
// its marker follows, meets it in the pair pass, and both sides read their
// hit words a frame later. The effect starters of the player's actions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "game/core/sound_driver.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/weapon_kit.h"

namespace {

constexpr u32 kShotKind = 3;
constexpr Ps1Address kFoeLists = 0x80121000, kFoeList = 0x80121040;
constexpr u32 kFoeRoutine = 0x80121F00;  // a kit row
constexpr u32 kFoeHitWord = 0xC4;
constexpr u32 kFoeValue = 0x04000003;
constexpr u8 kSpeed = 64;  // sixteenths: 64 units a frame

struct FoeLog {
  std::vector<std::pair<int, u32>> hits;  // frame, hit word read at the step
  bool registers = true;
};
FoeLog g_foe;
int g_frame = 0;

// A foe's step as the enemy routines do it: read and clear the hit word, then
// register its body sphere.
void foe_step(Ps1Address rec) {
  HitWord& h = ps1_rec<HitWord>(rec + kFoeHitWord);
  if (h.result != 0) g_foe.hits.push_back({g_frame, h.result});
  h.result = 0;
  if (g_foe.registers)
    func_800341BC(rec + 0x14, 64, 0, 4 << 13, ps1_r8(rec + 1), rec + kFoeHitWord, kFoeValue, 0, 0);
}

class Homing : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    // The arm weapon at level 0 (its range level also picks the speed).
    kit_weapon_rows(1, {{0x12, 0, 40, 0}});
    g_foe = {};
    g_frame = 0;
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    Hit_queues_reset();
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    map_ = std::make_unique<KitMap>(8, 8);
    map_->terrain_all();
    kit_box(kHomingCollisionVecAddr, 0, 0, 0, 0, 0, 0);
    ps1_w8(kClassMatrixAddr + 4, 0x80 >> 2);  // foe bodies meet the player's shots
    ps1_w8(kHomingSpeedTableAddr, kSpeed);
    ps1_w8(kHomingRadiusTableAddr, 24);
    ps1_w32(kHomingDrawWordTableAddr, 0x12345678);
    kit_words(kHomingModeTableAddr, {game_fn_addr(Projectile_init_homing), game_fn_addr(Projectile_step_homing),
                                     game_fn_addr(Projectile_homing_setup_nop)});
    ps1_w32(kMainKindTableAddr + 4 * kShotKind, game_fn_addr(Projectile_dispatch_homing));
    rows_ = std::make_unique<KitRows>();
    rows_->add(kFoeRoutine, foe_step, "foe_step");
    rows_->install();
    kit_stage_table(kScratchKindTable20, kFoeLists, {kFoeList});
    kit_words(kFoeList, {kFoeRoutine});
  }
  void TearDown() override {
    rows_.reset();
    GameTest::TearDown();
  }
  Ps1Address foe(i32 x, i32 z) {
    const Ps1Address f = kit_place(kPool20, 0, 1);
    auto& r = ps1_rec<ObjectRecord>(f);
    r.pos[0] = c_s16(x), r.pos[1] = -200, r.pos[2] = c_s16(z);
    return f;
  }
  // The shot as the player's shot start leaves it, yaw 0 (toward -z),
  // following the foe's hit word when one is given.
  Ps1Address shot(i32 x, i32 z, Ps1Address follow) {
    const Ps1Address s = kit_place(kPool10, 0, 1, kShotKind);
    auto& r = ps1_rec<HomingShot>(s);
    r.pos[0] = c_s16(x), r.pos[1] = -200, r.pos[2] = c_s16(z);
    for (int a = 0; a < 3; ++a) r.pos_fx[a] = r.pos[a] << 16;
    r.prev_pos[2] = 999;  // a stale position of the slot's last user
    if (follow) {
      const i32 slot = Nearobj_slot_take(s, follow + kFoeHitWord);
      r.spawn[1] = c_u8(slot);
      r.subtype = kHomingHoming;
    }
    return s;
  }
  // One frame in the frame step's order.
  static void frame() {
    ++g_frame;
    Actor_step_pool_20();
    Contact_run_queue();
    Actor_step_pool_10();
    Nearobj_collide_pairs();
    Pool_flush_pending_frees();
  }
  static double turn_degrees(const i16* a, const i16* b) {
    const double c = (a[0] * double(b[0]) + a[1] * double(b[1]) + a[2] * double(b[2])) /
                     (std::hypot(a[0], a[1], a[2]) * std::hypot(b[0], b[1], b[2]));
    return std::acos(std::fmin(1.0, c)) * 180.0 / M_PI;
  }
  std::unique_ptr<KitMap> map_;
  std::unique_ptr<KitRows> rows_;
};

TEST_F(Homing, TheInitAimsTheShotFillsItsFieldsAndRegistersItsSphere) {
  const Ps1Address s = shot(1000, 2000, 0);
  ps1_w8(s + 0x0A, 1);  // step: the second shape word
  u8& refill = ps1_rec<HudRow>(hud_row_addr(kHudWeapon)).hold;
  refill = 9;
  frame();
  const auto& r = ps1_rec<HomingShot>(s);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(r.flags, 0x2B);
  EXPECT_EQ(r.enable & 0x20, 0x20);
  EXPECT_EQ(r.dir[0], 0);
  EXPECT_EQ(r.dir[2], -4096);
  EXPECT_EQ(r.vel[2], -4096 * kSpeed / 16);
  EXPECT_EQ(r.collision_vec, kHomingCollisionVecAddr);
  EXPECT_EQ(ps1_r16(s + 0x1A), 0x6208);
  EXPECT_EQ(ps1_r16(s + 0x32), 0x6208);
  EXPECT_EQ(r.draw_word, 0x12345678u);
  EXPECT_EQ(r.draw_colour, 0x2E808080u);
  EXPECT_EQ(r.draw_flags, 0x60C0);
  EXPECT_EQ(r.radius, 24);
  EXPECT_EQ(r.prev_pos[2], 2000);  // the first sphere sweeps nowhere
  EXPECT_EQ(refill, 0);  // the weapon gauge's refill starts over
  const auto& cmd = ps1_rec<SoundCommand>(kSoundCommandQueueAddr);
  EXPECT_EQ(cmd.id, 154);
  EXPECT_EQ(cmd.kind, 1);  // at the shot's position
}

TEST_F(Homing, AShotTurnsOntoItsTargetMeetsItAndBothReadTheHitAFrameLater) {
  const Ps1Address f = foe(1300, 1100);  // a little off the line of flight
  const Ps1Address s = shot(1000, 2000, f);
  const u32 slot_bit = 0x80000000u >> ps1_r8(s + 0x0D);
  const auto& r = ps1_rec<HomingShot>(s);
  frame();  // the init
  ASSERT_EQ(r.subtype, kHomingHoming);
  ps1_w16(kLocalHomingWork + 6, 0x5A5A);  // what an earlier user of the locals left
  i16 before[3] = {r.dir[0], r.dir[1], r.dir[2]};
  int met = 0;
  for (int f_ = 0; f_ < 20 && met == 0; ++f_) {
    frame();
    if (r.flags == 0) break;
    EXPECT_LE(turn_degrees(before, r.dir), 15.5) << "age " << int(r.sub_step);
    EXPECT_EQ(r.dir[3], 0) << "age " << int(r.sub_step);  // also where the turn takes the way whole
    for (int a = 0; a < 3; ++a) before[a] = r.dir[a];
    if (ps1_rec<HitWord>(s + 0xC4).result != 0) met = g_frame;
  }
  ASSERT_NE(met, 0);
  // The pair pass wrote both words at the end of the frame they met.
  EXPECT_EQ(ps1_rec<HitWord>(s + 0xC4).result, kFoeValue);
  EXPECT_EQ(ps1_rec<HitWord>(f + kFoeHitWord).result, 0x08000000u | 0x12u);
  EXPECT_TRUE(g_foe.hits.empty());
  EXPECT_NE(r.flags, 0);
  frame();
  // The next frame both read them: the foe its damage, the shot its end.
  ASSERT_EQ(g_foe.hits.size(), 1u);
  EXPECT_EQ(g_foe.hits[0].first, met + 1);
  EXPECT_EQ(g_foe.hits[0].second, 0x08000012u);
  EXPECT_EQ(r.flags, 0);
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr) & slot_bit, 0u);
  const auto& e = ps1_rec<EffectSlot>(kEffectBank0.first);
  EXPECT_EQ(e.flags, 9);
  EXPECT_EQ(e.kind, 0x82);
  EXPECT_EQ(e.spawn[0], 0);  // met a sphere
  EXPECT_EQ(e.pos_a[0], r.pos[0]);
}

TEST_F(Homing, TheTurnLimitShrinksWithAgeAndALostTargetLeavesTheShotStraight) {
  struct Case {
    const char* what;
    int target_gone_at;  // frame from which the foe does not register; 0 never
  };
  for (const Case c : {Case{"target far to the side", 0}, Case{"target gone after two frames", 3},
                       Case{"target gone before the init", 1}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address f = foe(4000, 3000);  // square to the flight at the start
    const Ps1Address s = shot(1000, 3000, f);
    const u32 slot_bit = 0x80000000u >> ps1_r8(s + 0x0D);
    const auto& r = ps1_rec<HomingShot>(s);
    i16 before[3] = {0, 0, -4096};
    for (int n = 1; n <= 14; ++n) {
      if (c.target_gone_at != 0 && n >= c.target_gone_at) g_foe.registers = false;
      const i16 speed_before[3] = {r.vel[0], r.vel[1], r.vel[2]};
      frame();
      ASSERT_NE(r.flags, 0) << n;
      const int age = r.sub_step;
      const double turn = turn_degrees(before, r.dir);
      const bool homing = c.target_gone_at == 0 ? age <= 9 : n < c.target_gone_at;
      if (n == 1 || !homing) {
        EXPECT_LT(turn, 0.01) << n;  // the init flies straight ahead; a lost target flies straight on
        if (n > 1) {
          EXPECT_EQ(r.vel[0], speed_before[0]) << n;  // with its last speed
          EXPECT_EQ(r.vel[2], speed_before[2]) << n;
        }
      } else {
        // The step leans on the part of the way across the flight, which
        // shrinks as the shot comes round.
        const double limit = age < 4 ? 15 : age <= 8 ? 2 : 1;
        EXPECT_LE(turn, limit * 1.05) << "age " << age;
        EXPECT_GE(turn, limit * 0.4) << "age " << age;
      }
      const bool holds = c.target_gone_at == 0 ? age < 9 : n < c.target_gone_at;
      EXPECT_EQ(r.subtype, holds ? kHomingHoming : 0) << n;
      EXPECT_EQ((ps1_r32(kMarkerMaskAddr) & slot_bit) != 0, holds) << n;
      for (int a = 0; a < 3; ++a) before[a] = r.dir[a];
    }
  }
}

TEST_F(Homing, TheShotEndsOnTheMapAndAtItsRange) {
  // Into a raised cell: the map stops it, with end kind 1.
  map_->terrain(1, 2, 4);
  const Ps1Address s = shot(700, 1700, 0);
  for (int n = 0; n < 6 && ps1_r8(s) != 0; ++n) frame();
  EXPECT_EQ(ps1_r8(s), 0);
  EXPECT_EQ(ps1_r8(kEffectBank0.first + 0x0C), 1);
  EXPECT_EQ(ps1_r8(kEffectBank0.first + 2), 0x82);

  // At its range it goes without an effect: the frame after the age reached it.
  SetUp();
  kit_weapon_rows(1, {{0x12, 0, 5, 0}});
  const Ps1Address t = shot(1000, 3800, 0);
  ps1_w8(kHomingSpeedTableAddr, 8);  // slow enough to stay on the map
  int n = 0;
  while (ps1_r8(t) != 0 && n < 10) {
    frame();
    ++n;
  }
  EXPECT_EQ(n, 1 + 6);  // the init, five frames of flight, the end
  EXPECT_EQ(ps1_r8(kEffectBank0.first), 0);
}

TEST_F(Homing, EffectStartersPlaceTheirSlotsAtThePlayersPoints) {
  const Ps1Address slot = kEffectBank0.first;
  ps1_w8(kPlayerRecordAddr + 0x0A, 5);  // step 5: point 2 of the table at +0x3A8
  kit_words(kPlayerRecordAddr + 0x3A8 + 16, {0x00220011, 0x00440033});
  Actor_init_effect_80(kPlayerRecordAddr, slot);
  EXPECT_EQ(ps1_r8(slot), 7);
  EXPECT_EQ(ps1_r8(slot + 2), 0x80);
  EXPECT_EQ(ps1_r8(slot + 3), 2);
  EXPECT_EQ(ps1_r32(slot + 0x38), 0x00220011u);
  EXPECT_EQ(ps1_r32(slot + 0x3C), 0x00440033u);

  struct Case {
    i32 which;
    u32 at;
  };
  for (const Case c : {Case{0, 0x14}, Case{1, 0x418}, Case{2, 0x400}, Case{3, 0}}) {
    SCOPED_TRACE(c.which);
    std::memset(ps1_to_host(slot), 0, 72);
    if (c.at) kit_words(kPlayerRecordAddr + c.at, {0x00200100 + c.at, 0x00000300});  // x, y 32, z
    Actor_init_effect_83(kPlayerRecordAddr, slot, c.which);
    EXPECT_EQ(ps1_r8(slot), 3);
    EXPECT_EQ(ps1_r8(slot + 2), 0x83);
    EXPECT_EQ(ps1_load<i16>(slot + 0x1C), c.at ? i16(0x100 + c.at) : 0);
    EXPECT_EQ(ps1_load<i16>(slot + 0x1E), c.at ? 48 : 0);  // y + 16
    EXPECT_EQ(ps1_load<i16>(slot + 0x20), c.at ? 0x300 : 0);
  }
}

}  // namespace
