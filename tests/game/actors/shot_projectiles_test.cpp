// The aimed, accelerating and fanned shots fired by the player in a small
// scene: the fire bit set by the weapon step, the shot made by the screen pick
// late in the frame, its overlay's set-up and flight in the next frames' walk
// of pool 0x10, the hits of the sphere pass read a frame late.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/stage_kit.h"
#include "tests/game/kit/weapon_kit.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr u8 kShotKind = 0x31;
constexpr i32 kX = 768, kZ = 1560, kShotY = -100;  // cell (1, 3); the wall cell is (1, 2): z 1024-1535
constexpr u32 kHitValue = 0x13;

class ShotScene : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    map_.emplace(4, 4);
    map_->terrain_all(0);
    foe_ = 0;
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    Hit_queues_reset();
    kit_sound_queue_reset();
    place(kX, kShotY, kZ, 0);
    // Shots (class 2) and foe bodies (class 4) meet.
    ps1_w8(kClassMatrixAddr + 2, 0x80 >> 4);
    ps1_w8(kClassMatrixAddr + 4, 0x80 >> 2);
    ps1_w32(kMainKindTableAddr + 4 * kShotKind, kShotEntryAddr);
    kit_model_table(kStageModelEntryTableAddr, {{0x10, kShotKind, 0, {0x80170000, 0, 0, 0}}});
  }
  // Special weapon w equipped, its overlay loaded with its mode table and probe.
  void arm(i32 w, Ps1Address mode_table, std::vector<u32> modes, Ps1Address probe, i16 range, std::array<i8, 5> levels,
           i16 energy = 10) {
    ps1_w8(P + kPlayerSpecialWeaponId, c_u8(w));
    ps1_w8(kWeaponActionRows + 12 * static_cast<u32>(w) + kWeaponShotKind, kShotKind);
    kit_weapon_rows(w, std::vector<std::array<i16, 4>>(8, {static_cast<i16>(kHitValue), 99, range, 0}));
    kit_weapon_slot(P, w, levels, energy);
    kit_shot_overlay(static_cast<u32>(w));
    for (u32 i = 0; i < modes.size(); ++i) ps1_w32(mode_table + 4 * i, modes[i]);
    kit_box(probe, 0, 0, 0, 0, 0, 0);
  }
  // The player at (x, z) facing `yaw`, its weapon joint at height y.
  void place(i32 x, i32 y, i32 z, i16 yaw) {
    kit_player(x, -1, z);
    ps1_rec<PlayerRecord>(P).angle[1] = yaw;
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(P + 0x3C8 + 2 * a, c_s16(a == 0 ? x : a == 1 ? y : z));
  }
  void wall() { map_->terrain(1, 2, 31); }
  // A foe body 40 across, `ahead` units along the line of fire.
  void target(i32 ahead) {
    foe_ = Pool_take_class20_actor();
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(foe_ + 0x14 + 2 * a, c_s16(a == 0 ? kX : a == 1 ? kShotY : kZ - ahead));
  }
  // One frame in the play step's order; `fire` sets the weapon step's fire bit.
  void frame(bool fire = false) {
    Contact_run_queue();
    if (foe_) {
      ps1_w32(foe_ + 0x100, 0);  // the foe read last frame's hit
      Nearobj_append_pair(foe_ + 0x14, 40, foe_ + 0x14, 40, 0, 0x8000, ps1_r8(foe_ + 1), foe_ + 0x100, 0x04000003, 0,
                          0x80);
    }
    Actor_step_pool_10();
    if (fire) ps1_w8(P + kPlayerWeaponAction, kWeaponFireSpecial);
    Nearobj_collide_pairs();
    ps1_w8(P + kPlayerWeaponAction, 0);
    Pool_flush_pending_frees();
  }
  std::vector<Ps1Address> live_shots() const {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kPool10.slots; ++i) {
      const Ps1Address r = kPool10.first + kPool10.size * i;
      if (ps1_r8(r) & 1) out.push_back(r);
    }
    return out;
  }
  ShotRecord& first() {
    const auto s = live_shots();
    EXPECT_FALSE(s.empty());
    return ps1_rec<ShotRecord>(s.empty() ? kPool10.first : s[0]);
  }
  i16 energy(i32 w) const { return ps1_load<i16>(P + kPlayerWeaponSlots + 8 * static_cast<u32>(w) + 6); }
  u32 foe_hit() const { return foe_ ? ps1_r32(foe_ + 0x100) : 0; }

  std::optional<KitMap> map_;
  Ps1Address foe_ = 0;
};

// The accelerating shot: 8 more units a frame for 15 frames, freed after its range.
TEST_F(ShotScene, AcceleratingShotHitsInRangeRunsOutPastItAndStopsAtAWall) {
  struct Case {
    const char* what;
    i32 ahead;
    bool wall;
    u32 hit_frame;  // 0: never
    u32 end_frame;
    bool impact;
  };
  // Flight frame k (frame k + 1) leaves the shot 4k(k + 1) units out.
  for (const Case& c : {Case{"in range", 200, false, 7, 8, true}, Case{"out of range", 600, false, 0, 12, false},
                        Case{"behind a wall", 200, true, 0, 5, true}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    arm(3, kShl03ModeTable, {game_fn_addr(shl_03::Shl03_initialize_shot), game_fn_addr(shl_03::Shl03_update_shot)},
        kShl03Probe, 10, {1, 0, 0, 0, 0});
    kit_bytes(kShl03RadiusByHitLevel, std::vector<u8>{16, 20, 24}.data(), 3);
    kit_bytes(kShl03ImpactByHitLevel, std::vector<u8>{0, 1, 2}.data(), 3);
    if (c.wall) wall();
    target(c.ahead);
    frame(true);
    EXPECT_EQ(energy(3), 9);
    ASSERT_EQ(live_shots().size(), 1u);
    EXPECT_EQ(first().mode, 0);
    u32 hit_at = 0, trails = 0;
    for (u32 f = 1; f <= 14 && !live_shots().empty(); ++f) {
      frame();
      if (foe_hit() && !hit_at) {
        hit_at = f;
        EXPECT_EQ(foe_hit(), 0x88000000u | 2 * kHitValue);  // both spheres of the sweep met it
      }
      if (live_shots().empty()) {
        EXPECT_EQ(f, c.end_frame);
        break;
      }
      const ShotRecord& s = first();
      const i32 k = static_cast<i32>(f) - 1;
      EXPECT_EQ(s.pos[2], kZ - 4 * k * (k + 1)) << f;
      EXPECT_EQ(s.pos[0], kX);
      EXPECT_EQ(s.vel[2], -2048 * k) << f;
      EXPECT_EQ(s.radius, 20);
      EXPECT_EQ(s.side, kShotSideSprite);
      EXPECT_EQ(s.sprite_cell[0], (s.count_0b & 1) ? 0xA0 : 0x80);
      trails = 0;
      for (const auto& e : kit_live_effects()) trails += e.rfind("131/1", 0) == 0;
      EXPECT_EQ(trails, static_cast<u32>(f) / 2) << f;  // a puff on every odd count
    }
    EXPECT_TRUE(live_shots().empty());
    EXPECT_EQ(hit_at, c.hit_frame);
    u32 impacts = 0;
    for (const auto& e : kit_live_effects()) impacts += e.rfind("128/2 f5", 0) == 0;
    EXPECT_EQ(impacts, c.impact ? 1u : 0u);
    auto sounds = kit_take_sounds();
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds.empty() ? 0 : sounds[0], kSoundShl03Fire);
  }
}

TEST_F(ShotScene, AcceleratingShotStopsGainingSpeedAfterFifteenFrames) {
  arm(3, kShl03ModeTable, {game_fn_addr(shl_03::Shl03_initialize_shot), game_fn_addr(shl_03::Shl03_update_shot)},
      kShl03Probe, 40, {0, 0, 0, 0, 0}, kWeaponEnergyEndless);
  map_.emplace(4, 16);
  map_->terrain_all(0);
  place(kX, kShotY, 300, 2048);  // toward +z, across open ground
  frame(true);
  EXPECT_EQ(energy(3), kWeaponEnergyEndless);
  // No lock-on target: no marker held, so the set-up gives no slot back (slot
  // 0 here is another shot's).
  EXPECT_EQ(first().subtype, 0);
  EXPECT_EQ(first().marker, 0);
  ps1_w32(kMarkerMaskAddr, 0x80000001u);
  ps1_w32(kMarkerTableAddr, 0x80120000);
  ps1_w32(kMarkerTableAddr + 4 * 31, 0x80120000);
  frame();
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0x80000001u);
  for (u32 f = 2; f <= 18; ++f) frame();
  EXPECT_EQ(first().vel[2], 2048 * kShl03Accelerations);
  EXPECT_EQ(first().accel[2], 2048);
  EXPECT_EQ(first().launch_dir[2], 4096);
  EXPECT_EQ(first().pos[2], 300 + 4 * 15 * 16 + 2 * 8 * 15);
}

TEST_F(ShotScene, AimedShotFliesItsRangeAtOneHundredUnitsAndHitsAFrameLate) {
  struct Case {
    const char* what;
    i32 ahead;
    bool wall;
    u32 hit_frame, end_frame;
  };
  // Range 5: moves on flight frames 1-5 (frames 2-6) and is freed on the next.
  for (const Case& c : {Case{"in range", 300, false, 3, 4}, Case{"out of range", 900, false, 0, 7},
                        Case{"behind a wall", 300, true, 0, 3}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    arm(2, kShl02ModeTable,
        {game_fn_addr(shl_02::Shl_initialize_aimed_shot), game_fn_addr(shl_02::Shl_update_aimed_shot)}, kShl02Probe, 5,
        {0, 0, 0, 2, 0});
    ps1_w8(P + kPlayerNormalWeaponId, 1);
    if (c.wall) wall();
    target(c.ahead);
    frame(true);
    frame();  // set-up: the launch flash, the sphere at the muzzle
    const ShotRecord& s = first();
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.count_0b, 5);
    const double speed = std::hypot(s.vel[0], s.vel[1], s.vel[2]) / 256.0;
    EXPECT_NEAR(speed, 100.0, 0.2);
    EXPECT_LE(std::abs(s.vel[0]), 25600 * 17 / 4096 + 1);  // yaw spread -4..+2 of 4096
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundShl02Fire});
    u32 hit_at = 0, end_at = 0;
    for (u32 f = 2; f <= 9 && !end_at; ++f) {
      frame();
      if (foe_hit() && !hit_at) {
        hit_at = f;
        EXPECT_EQ(foe_hit(), 0x08000000u | 2 * kHitValue);
      }
      if (live_shots().empty()) end_at = f;
    }
    EXPECT_EQ(hit_at, c.hit_frame);
    EXPECT_EQ(end_at, c.end_frame);
    u32 flashes = 0;
    for (const auto& e : kit_live_effects()) flashes += e.rfind("133/", 0) == 0;
    EXPECT_EQ(flashes, c.hit_frame || c.wall ? 2u : 1u);  // launch, and impact unless it ran out
  }
}

TEST_F(ShotScene, AimedShotSpeedAndSpreadByLevelAndAFoesCopyKeepsItsOwn) {
  struct Case {
    const char* what;
    std::array<i8, 5> levels;
    u8 subtype;
    i32 units;
    i32 spread;  // the yaw offset's bounds
  };
  for (const Case& c : {Case{"slow, narrow", {0, 0, 0, 2, 0}, 0, 100, 4}, Case{"fast, wide", {0, 0, 0, 3, 2}, 0, 120, 16},
                        Case{"a foe's copy", {0, 0, 0, 3, 2}, kShotFoeCopy, 100, 8}}) {
    SCOPED_TRACE(c.what);
    i32 lo = 99, hi = -99;
    for (int n = 0; n < 24; ++n) {
      SetUp();
      arm(2, kShl02ModeTable, {game_fn_addr(shl_02::Shl_initialize_aimed_shot)}, kShl02Probe, 5, c.levels);
      for (int k = 0; k < 3 * n; ++k) psyq_rand();
      const Ps1Address shot = Pool_take_child_effect_slot();
      auto& s = ps1_rec<ShotRecord>(shot);
      s.flags = 1;
      s.kind = kShotKind;
      s.subtype = c.subtype;
      s.yaw = 4096 + 1024;  // 12 bits of it: facing -x
      s.pos_fx[0] = kX << 16;
      s.pos_fx[1] = kShotY << 16;
      s.pos_fx[2] = kZ << 16;
      shl_02::Shl_initialize_aimed_shot(shot);
      const double units = std::hypot(s.vel[0], s.vel[1], s.vel[2]) / 256.0;
      EXPECT_NEAR(units, c.units, 0.3);
      const double yaw = std::atan2(-s.vel[0], -s.vel[2]) * 2048.0 / std::numbers::pi - 1024.0;
      lo = std::min(lo, static_cast<i32>(std::lround(yaw)));
      hi = std::max(hi, static_cast<i32>(std::lround(yaw)));
      // A foe's copy starts one and three quarters frames ahead.
      EXPECT_NEAR(kX - s.pos[0], c.subtype ? 1.75 * units : 0, 1.0);
    }
    EXPECT_GE(lo, -c.spread);
    EXPECT_LE(hi, c.spread - 2);
    EXPECT_LT(lo, hi);
  }
}

TEST_F(ShotScene, FanThrowsThreeFiveOrSevenShotsUnderGravityAndAFullPoolFewer) {
  struct Case {
    i8 level;
    u32 free_slots;
    std::vector<i32> offsets;
  };
  for (const Case& c : {Case{0, 16, {0, 128, -128}}, Case{1, 16, {0, 128, -128, 256, -256}},
                        Case{2, 16, {0, 128, -128, 256, -256, 384, -384}}, Case{2, 3, {0, 128, -128}}}) {
    SCOPED_TRACE(c.offsets.size());
    SetUp();
    arm(6, kShl06ModeTable,
        {game_fn_addr(shl_06::Shl06_initialize_spread_shots), game_fn_addr(shl_06::Shl06_update_shot)}, kShl06Probe,
        40, {0, 0, 0, 0, c.level});
    kit_words(kShl06CellFrames, {0x11, 0x12, 0x21, 0x22, 0x31, 0x32, 0x41, 0x42, 0x51, 0x52, 0x61, 0x62});
    for (u32 i = 0; i + c.free_slots < kPool10.slots; ++i) ps1_w8(Pool_take_child_effect_slot(), 0);  // held by others
    frame(true);
    frame();
    const auto shots = live_shots();
    ASSERT_EQ(shots.size(), c.offsets.size());
    EXPECT_EQ(energy(6), 9);  // one energy for the whole fan
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundShl06Fire});
    std::vector<i32> seen;
    for (Ps1Address a : shots) {
      const ShotRecord& s = ps1_rec<ShotRecord>(a);
      EXPECT_EQ(s.mode, 1);
      EXPECT_EQ(s.accel[1], 0x200);
      if (a == shots[0]) {  // the others, later in the pool, flew once in the same walk
        EXPECT_EQ(s.sprite_cell[0], 0x11);
        EXPECT_EQ(s.sprite_cell[1], 0x12);
      }
      // Speed: the range plus 0-31 units a frame.
      const double units = std::hypot(s.vel[0], s.vel[1], s.vel[2]) / 256.0;
      EXPECT_GE(units, 39.5);
      EXPECT_LE(units, 71.5);
      // Thrown 16-31 steps under the aim pitch of 0: upward, to fall in an arc.
      const double pitch = std::atan2(s.launch_dir[1], std::hypot(s.launch_dir[0], s.launch_dir[2])) * 2048.0 / std::numbers::pi;
      EXPECT_GE(std::lround(pitch), -32);
      EXPECT_LE(std::lround(pitch), -15);
      seen.push_back(static_cast<i32>(std::lround(std::atan2(-s.launch_dir[0], -s.launch_dir[2]) * 2048.0 / std::numbers::pi)));
    }
    // The aimed one, then each offset plus 0-31, each shot matching one.
    for (i32 o : c.offsets) {
      auto it = std::find_if(seen.begin(), seen.end(),
                             [o](i32 y) { return o == 0 ? std::abs(y) <= 1 : y >= o - 1 && y <= o + 32; });
      EXPECT_NE(it, seen.end()) << o;
      if (it != seen.end()) seen.erase(it);
    }
  }
}

TEST_F(ShotScene, FanShotsFallAnimateAndEndAfterNinetyFramesOrOnAHit) {
  arm(6, kShl06ModeTable,
      {game_fn_addr(shl_06::Shl06_initialize_spread_shots), game_fn_addr(shl_06::Shl06_update_shot)}, kShl06Probe, 0,
      {3, 0, 0, 0, 0});
  kit_words(kShl06CellFrames, {0x11, 0x12, 0x21, 0x22, 0x31, 0x32, 0x41, 0x42, 0x51, 0x52, 0x61, 0x62});
  // High above open ground toward +z: nothing in reach for 90 frames.
  map_.emplace(4, 8);
  map_->terrain_all(0);
  place(1024, -20000, 300, 2048);
  frame(true);
  frame();
  const Ps1Address a = live_shots()[0];
  const ShotRecord& s = ps1_rec<ShotRecord>(a);
  const i16 vy0 = s.vel[1];
  for (u32 f = 1; f <= 7; ++f) {
    frame();
    EXPECT_EQ(s.vel[1], c_s16(vy0 + 0x200 * static_cast<i32>(f)));
    EXPECT_EQ(s.sprite_cell[0], 0x11 + 0x10 * (f % 6));
  }
  for (u32 f = 8; f <= 89; ++f) frame();
  EXPECT_EQ(live_shots().size(), 3u);
  frame();  // the two later in the pool set off in the set-up's walk: their 90 frames are up
  EXPECT_EQ(live_shots(), std::vector<Ps1Address>{a});
  frame();
  EXPECT_TRUE(live_shots().empty());
  EXPECT_TRUE(kit_live_effects().empty());  // ran out: no impact
  // A hit received in the sphere pass ends a shot in the next frame, its
  // impact sized by the hit level and kept to 2.
  SetUp();
  arm(6, kShl06ModeTable,
      {game_fn_addr(shl_06::Shl06_initialize_spread_shots), game_fn_addr(shl_06::Shl06_update_shot)}, kShl06Probe, 20,
      {3, 0, 0, 0, 0});
  frame(true);
  frame();
  const Ps1Address b = live_shots()[0];
  ps1_w32(b + 0xC4, 0x04000003);
  frame();
  EXPECT_EQ(live_shots().size(), 2u);
  const auto fx = kit_live_effects();
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_EQ(fx[0].substr(0, 8), "128/2 f5");
  for (u32 i = 0; i < 64; ++i) {
    const Ps1Address e = kEffectBank0.first + 72 * i;  // both banks, one after the other
    if (ps1_r8(e) & 1) EXPECT_EQ(ps1_r8(e + 0x0D), 2);
  }
}

}  // namespace

namespace {

TEST_F(ShotScene, FanShotSpeedKeepsOnlyItsLowSixteenBitsAsOnTheConsole) {
  arm(6, kShl06ModeTable,
      {game_fn_addr(shl_06::Shl06_initialize_spread_shots), game_fn_addr(shl_06::Shl06_update_shot)}, kShl06Probe,
      2048, {0, 0, 0, 0, 0});
  frame(true);
  frame();
  // 2048-2079 units a frame would be some 0x80000 of velocity: the low 16
  // bits of d x speed / 16 are what the aimed shot keeps.
  const ShotRecord& s = first();
  EXPECT_EQ(s.mode, 1);
  i32 speed = 0;
  for (i32 v = 2048; v < 2080 && !speed; ++v) {
    bool all = true;
    for (u32 a = 0; a < 3; ++a) all = all && s.vel[a] == static_cast<i16>(s.launch_dir[a] * v / 16);
    if (all) speed = v;
  }
  EXPECT_NE(speed, 0);
  EXPECT_LT(std::hypot(s.vel[0], s.vel[1], s.vel[2]) / 256.0, 128.0);
}

TEST_F(ShotScene, AShotMeetingABreakableTileDamagesItByItsOverlaysAmount) {
  struct Case {
    i32 weapon;
    Ps1Address table, probe;
    u32 init, update;
    i32 left;
  };
  const Case cases[] = {
      {2, kShl02ModeTable, kShl02Probe, game_fn_addr(shl_02::Shl_initialize_aimed_shot),
       game_fn_addr(shl_02::Shl_update_aimed_shot), 100},
      {3, kShl03ModeTable, kShl03Probe, game_fn_addr(shl_03::Shl03_initialize_shot),
       game_fn_addr(shl_03::Shl03_update_shot), 68},
      {6, kShl06ModeTable, kShl06Probe, game_fn_addr(shl_06::Shl06_initialize_spread_shots),
       game_fn_addr(shl_06::Shl06_update_shot), 100 - 3 * 32},  // the whole fan of three meets it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    SetUp();
    arm(c.weapon, c.table, {c.init, c.update}, c.probe, 30, {0, 0, 0, 0, 0});
    // Map tile 1 fills the cell ahead from the ground to 400 up; it has 100 hit points.
    map_->tile_cell(1, 2, 1, 0, {{0, 512, 0, 512, {{-400, 0, 0x02, 0x0003}}}});
    tile_at(1).attribute = 100;
    for (u32 f = 0; f < 8; ++f) frame(f == 0);
    EXPECT_TRUE(live_shots().empty());
    EXPECT_EQ(tile_at(1).attribute, c.left);
  }
}

}  // namespace
