// Foe shots as the player meets them: the enemy shot kind flying over the
// kit's map through the class-0x60 walk, and the aimed-shot module's start,
// flight, sphere and effects under two overlays' bindings.
#include <cmath>

#include "bind/st09.h"
#include "bind/st0a.h"
#include "bind/st13.h"
#include "bind/st17.h"
#include "tests/game/kit/weapon_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kModeDispatch = 0x80030100, kImpactMode = 0x80030110;
constexpr Ps1Address kShotModes = 0x801C0600, kShotKinds = 0x801C0700;
constexpr u32 kShotKind = 6;

i32 shot_modes(Ps1Address r) { return stg::call({kShotModes, 1}, ps1_r8(r + 8), r, "test shot modes"); }
i32 impact_mode(Ps1Address r) {
  foe_log().add("impact");
  func_800318D8(r);
  return 0;
}

class EnemyShot : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kModeDispatch, &shot_modes, "shot_modes");
    rows_.add(kImpactMode, &impact_mode, "impact_mode");
    rows_.install();
    stage(9);
    kit_words(kShotModes, {game_fn_addr(&st09::Stg_enemy_shot_init), game_fn_addr(&st09::Stg_enemy_shot_fly_aimed),
                           game_fn_addr(&st09::Stg_enemy_shot_fly_kind1), game_fn_addr(&st09::Stg_enemy_shot_fly_kind2),
                           kImpactMode});
    kit_stage_table(kScratchKindTable60, kShotKinds, {0, 0, 0, 0, 0, 0, kModeDispatch});
    kit_bytes(0x8011E2D0, kAnim, sizeof kAnim);
  }
  // A shot as a foe fires it: flags 1, the kind, the subtype, its 16.16 position and yaw.
  static Ps1Address fire(u8 subtype, i32 x, i32 y, i32 z, i32 yaw, u8 param = 0) {
    const Ps1Address s = func_80031518();
    auto& o = ps1_rec<ObjectRecord>(s);
    o.flags = 1;
    o.kind = kShotKind;
    o.subtype = subtype;
    o.spawn[0] = param;
    for (int a = 0; a < 3; ++a) o.pos_fx[a] = c_sll(a == 0 ? x : a == 1 ? y : z, 16);
    ps1_store<i16>(s + 0x64, c_s16(yaw));
    return s;
  }
  static constexpr u8 kAnim[8] = {0x10, 0x11, 0x20, 0x21, 0x30, 0x31, 0x40, 0x41};
  KitRows rows_;
};

TEST_F(EnemyShot, AnAimedShotReachesThePlayersHeightAsItCoversTheDistanceAndPuffsEveryOtherFrame) {
  player_at(200, -1, 200, 0);
  ps1_store<i16>(kPlayerRecordAddr + kPlayerShotHeight, -96);
  const Ps1Address s = fire(0, 200, -41, 560, 0);  // 362 units from the player: 11 frames
  kit_object_frame();
  const auto& o = ps1_rec<ObjectRecord>(s);
  EXPECT_EQ(o.mode, 1);
  EXPECT_EQ(o.vel[0], 0);
  EXPECT_EQ(o.vel[1], -5);  // (-96 - -41) / 11
  EXPECT_EQ(o.vel[2], -36);
  EXPECT_EQ(ps1_r8(s + 0x0B), 120);
  EXPECT_EQ(ps1_r16(s + 0x96), 0x20E0);
  EXPECT_EQ(o.flags, 0x23);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyShot});
  for (i32 f = 1; f <= 11; ++f) {
    SCOPED_TRACE(f);
    u32 spheres = 0;
    static u32* seen;
    seen = &spheres;
    kit_object_frame([] { *seen = ps1_r32(kNearObjectCountAddr); });
    EXPECT_EQ(pos(s), (std::vector<i32>{200, -41 - 5 * f, 560 - 36 * f}));
    EXPECT_EQ(spheres, 1u);
    const u8 st = static_cast<u8>((2 * f) % 8);
    EXPECT_EQ(ps1_r8(s + 0x0A), st);
    EXPECT_EQ(ps1_r8(s + 0x96), kAnim[st]);
    EXPECT_EQ(ps1_r8(s + 0x9A), (8 * f) % 64);
    // A puff at the previous frame's draw position on the first flight frame and every second one after.
    const auto fx = effects_but_drops();
    ASSERT_EQ(fx.size(), static_cast<std::size_t>((f + 1) / 2));
    if (f % 2 == 1)
      EXPECT_EQ(fx.back(), "15/4 f1 @200," + std::to_string(-41 - 5 * (f - 1)) + "," + std::to_string(560 - 36 * (f - 1)));
  }
  EXPECT_EQ(pos(s)[1], -96);  // the player's height after 11 frames
}

TEST_F(EnemyShot, StraightShotsFlyAlongTheirYawForSixtyFramesOrEndAtOnceInsideAWall) {
  player_at(1000, -1, 1000, 0);
  struct Case {
    u8 subtype, param;
    i32 x, z;
    i32 frames_alive;  // frames the record stays live after its start frame
    i32 step;          // units a frame along -x (yaw 1024)
  } cases[] = {
      {1, 0, 2000, 1200, 59, 32},
      {2, 3, 2000, 1200, 59, 3},  // spawn parameter x 16 sixteenths
      {1, 0, 1700, 200, -1, 0},   // starts inside the wall cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtype * 100 + c.x);
    SetUp();
    player_at(1000, -1, 1000, 0);
    const Ps1Address s = fire(c.subtype, c.x, -41, c.z, 1024, c.param);
    kit_object_frame();
    if (c.frames_alive < 0) {
      EXPECT_EQ(ps1_r8(s), 0);  // freed before its first flight
      EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
      continue;
    }
    EXPECT_EQ(ps1_r8(s + 8), c.subtype + 1);
    EXPECT_EQ(ps1_load<i16>(s + 0x56), 1024);
    for (i32 f = 1; f <= c.frames_alive; ++f) kit_object_frame();
    EXPECT_EQ(pos(s), (std::vector<i32>{c.x - c.step * c.frames_alive, -41, c.z}));
    EXPECT_EQ(ps1_r8(s) & 1, 1);
    kit_object_frame();  // the lifetime was 1
    EXPECT_EQ(ps1_r8(s), 0);
  }
}

TEST_F(EnemyShot, AShotThatMeetsASphereHandingBit02EndsInTheNextFrameAndHeavyShotsHitHarder) {
  player_at(200, -1, 200, 0);
  classes_meet(5, 1);
  const Ps1Address s = fire(3, 200, -41, 400, 0);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(s + 0x0D), 40);
  EXPECT_EQ(ps1_r32(s + 0x8C), 0x2C8080FFu);
  kit_object_frame([] { weapon_sphere(200, -41, 360, 40, 0x02000001, 1); });  // a catching sphere in its path
  EXPECT_EQ(ps1_r32(kWeaponHit) & 0xFFFFFF, 40u);  // the heavy shot handed its damage
  EXPECT_EQ(ps1_r8(s + 8), 1);  // the hit word is read one frame late
  kit_object_frame();
  EXPECT_EQ(ps1_r8(s + 8), 4);
  EXPECT_EQ(ps1_r16(s + 0x96), 0x4000);
  kit_object_frame();
  EXPECT_EQ(foe_logged("impact"), "impact");
}

TEST_F(EnemyShot, EachOverlaysCopyAnimatesFromItsOwnTable) {
  struct Ovl {
    u32 stage;
    i32 (*init)(Ps1Address), (*fly)(Ps1Address);
    Ps1Address anim;
  } ovls[] = {{9, &st09::Stg_enemy_shot_init, &st09::Stg_enemy_shot_fly_aimed, 0x8011E2D0},
              {0x13, &st13::Stg_enemy_shot_init, &st13::Stg_enemy_shot_fly_aimed, 0x801175A4}};
  for (const Ovl& v : ovls) {
    SCOPED_TRACE(v.stage);
    SetUp();
    stage(v.stage);
    kit_bytes(0x8011E2D0, kAnim, sizeof kAnim);
    const u8 other[8] = {0x50, 0x51, 0x60, 0x61, 0x70, 0x71, 0x80, 0x81};
    kit_bytes(0x801175A4, other, sizeof other);
    player_at(200, -1, 200, 0);
    const Ps1Address s = fire(0, 200, -41, 560, 0);
    v.init(s);
    v.fly(s);
    const u8* want = v.anim == 0x8011E2D0 ? kAnim : other;
    EXPECT_EQ(ps1_r8(s + 0x96), want[2]);  // step 2's pair
    EXPECT_EQ(ps1_r8(s + 0x97), want[3]);
  }
}

class AimedShot : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    object_model(0x60, 0x82);
    object_model(0x10, 0x82);
  }
  static Ps1Address foe_shot(u8 subtype, i32 yaw, i32 pitch) {
    const Ps1Address s = func_80031518();
    auto& o = ps1_rec<ObjectRecord>(s);
    o.flags = 1;
    o.subtype = subtype;
    for (int a = 0; a < 3; ++a) o.pos_fx[a] = c_sll(a == 1 ? -41 : 1000, 16);
    ps1_store<i16>(s + 0x64, c_s16(yaw));
    ps1_store<i16>(s + 0x66, c_s16(pitch));
    return s;
  }
};

TEST_F(AimedShot, AFoesCopyStartsAheadAtAHundredUnitsAFrameWithItsOverlaysCollisionVector) {
  struct Ovl {
    u32 stage;
    i32 (*init)(Ps1Address);
    u32 vec;
  } ovls[] = {{0x0A, &st0a::Stg_shot_init, 0x80116560}, {0x17, &st17::Stg_shot_init, 0x8011C23C}};
  for (const Ovl& v : ovls) {
    SCOPED_TRACE(v.stage);
    SetUp();
    stage(v.stage);
    kit_weapon_rows(2, {{0, 0, 20, 0}});
    const Ps1Address s = foe_shot(0x41, 0, 0);
    kit_words(s + 0x4C, {0x11112222, 0x33334444});
    v.init(s);
    // The extra x and z steps are halfwords: the halfwords after them are left.
    EXPECT_EQ(ps1_r32(s + 0x4C), 0x11110000u);
    EXPECT_EQ(ps1_r32(s + 0x50), 0x33330000u);
    EXPECT_EQ(ps1_r32(s + 0x78), v.vec);
    const auto& o = ps1_rec<ObjectRecord>(s);
    const double speed = std::hypot(o.vel[0], o.vel[1], o.vel[2]);
    EXPECT_NEAR(speed, 100 * 256, 40);  // 100 units a frame in 1/256 units
    EXPECT_LT(o.vel[2], 0);  // yaw 0 flies toward -z (the scatter is a few units)
    EXPECT_EQ(o.pos_fx[2], c_add(c_sll(1000, 16), c_mul(o.vel[2], 448)));
    EXPECT_EQ(o.kind, 46);
    EXPECT_EQ(ps1_r8(s + 0x0B), 20);
    EXPECT_EQ(o.mode, 1);
    EXPECT_EQ(ps1_r32(s + 0x88), 0x801C0800u);  // the model of kind 0x82 bound
    // The muzzle flash turns by the subtype; the foe's sphere sweeps from one step ahead.
    const auto fx = effects_but_drops();
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0].substr(0, 7), "133/16 ");
    EXPECT_EQ(ps1_load<i16>(kEffectBank0.first + 0x40), c_angle(c_sub(0, 1024)));
    EXPECT_EQ(ps1_r32(kNearObjectCountAddr), 2u);
    EXPECT_EQ(ps1_r32(kNearObjectValuesAddr), 0x08000005u);
    EXPECT_EQ(ps1_rec<NearObjectEntry>(kNearObjectQueueAddr).flags >> 13, 5);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundAimedShot});
  }
}

TEST_F(AimedShot, APlayersShotHandsItsSlotValueOrTheKickValueMovesForItsRangeAndEndsOnImpact) {
  stage(0x0A);
  struct Case {
    u8 normal_weapon, class_choice;
    u32 value, cls;
  } cases[] = {{0, 0, 0x08001000, 2}, {1, 1, 0x08000007, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normal_weapon);
    SetUp();
    stage(0x0A);
    // Weapon 2 at hit and range level 1.
    kit_weapon_rows(2, {{1, 0, 9, 0}, {7, 0, 2, 0}});
    kit_weapon_slot(kPlayerRecordAddr, 2, {1, 0, 1, 0, 0}, 0);
    ps1_w8(kPlayerRecordAddr + kPlayerNormalWeapon, c.normal_weapon);
    const Ps1Address s = Pool_take_child_effect_slot();
    ps1_w8(s, 1);
    ps1_w8(s + 0x0C, c.class_choice);
    for (int a = 0; a < 3; ++a) ps1_store<i32>(s + 0x1C + 4 * a, c_sll(a == 1 ? -41 : 500, 16));
    st0a::Stg_shot_init(s);
    EXPECT_EQ(ps1_r32(kNearObjectValuesAddr), c.value);
    EXPECT_EQ(ps1_rec<NearObjectEntry>(kNearObjectQueueAddr).flags >> 13, c.cls);
    EXPECT_NEAR(std::hypot(ps1_load<i16>(s + 0x44), ps1_load<i16>(s + 0x46), ps1_load<i16>(s + 0x48)), 100 * 256, 40);
    EXPECT_EQ(ps1_load<i32>(s + 0x24), c_sll(500, 16));  // the player's shot starts where it was made
    for (i32 f = 1; f <= 2; ++f) {
      Nearobj_state_clear();
      const i32 z = ps1_load<i32>(s + 0x24);
      st0a::Stg_update_aimed_shot(s);
      EXPECT_EQ(ps1_load<i32>(s + 0x24), c_add(z, c_mul(ps1_load<i16>(s + 0x48), 256)));
      EXPECT_EQ(ps1_r32(kNearObjectCountAddr), 2u);
    }
    const u32 fx_before = static_cast<u32>(effects_but_drops().size());
    st0a::Stg_update_aimed_shot(s);  // the range has run out: freed without an effect
    EXPECT_EQ(ps1_r32(kPool10.pending) != 0, true);
    EXPECT_EQ(effects_but_drops().size(), fx_before);
  }
  // An impact (a contact hit result) frees the shot with the impact effect, phase 1.
  const Ps1Address s = Pool_take_child_effect_slot();
  ps1_w8(s, 1);
  st0a::Stg_shot_init(s);
  ps1_store<i16>(s + 0x7C, 0x0101);
  st0a::Stg_update_aimed_shot(s);
  const auto fx = effects_but_drops();
  ASSERT_EQ(fx.size(), 3u);  // the last case's flash, this shot's flash, its impact
  EXPECT_EQ(fx[2].substr(0, 6), "133/1 ");
}
}  // namespace
