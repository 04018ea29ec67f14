// The gunner on the kit's stage: patrols and turns home at walls, sees the
// player and fires single shots, bursts and volleys paced by its clip marks,
// turns to look after light hits, is knocked back by heavy ones (once until
// it recovers) and is defeated in nine bursts with its pickups.
#include "game/stage/enemies/gunner.h"

#include <algorithm>
#include <cmath>

#include "bind/st1a.h"
#include "bind/st1d.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 7;
constexpr u32 kRelease = 0x800301C0, kShot = 0x800301D0;
constexpr u32 kSlot = 4;

i32 release(Ps1Address r) {
  foe_log().add("release");
  func_80031824(r);
  return 0;
}
// The shot kind: notes its spawn byte 3 and frees itself.
i32 shot(Ps1Address r) {
  foe_log().add("shot " + std::to_string(ps1_r8(r + 0x0F)));
  func_800318D8(r);
  return 0;
}

struct GunnerOverlay {
  u32 stage;
  Ps1Address block;
  i32 (*run)(Ps1Address), (*init)(Ps1Address), (*update)(Ps1Address);
  i32 (*states[6])(Ps1Address);
  i32 (*picks[3])(Ps1Address);
};
#define GUNNER_OVERLAY(ns, stage, block)                                                                           \
  GunnerOverlay {                                                                                                 \
    stage, block, &ns::Stg_gunner_run, &ns::Stg_init_actor_record, &ns::Stg_gunner_update,                        \
        {&ns::Stg_gunner_wander,     &ns::Stg_gunner_turn_home,         &ns::Stg_gunner_attack_step,              \
         &ns::Stg_gunner_face_player, &ns::Stg_gunner_recover_to_attack, &ns::Stg_gunner_defeat_bursts},          \
    {                                                                                                             \
      &ns::Stg_gunner_pick_attack, &ns::Stg_gunner_pick_attack_no_volley, &ns::Stg_gunner_pick_attack_mostly_single \
    }                                                                                                             \
  }
const GunnerOverlay kSt1a = GUNNER_OVERLAY(st1a, 0x1A, 0x80131F14);
const GunnerOverlay kSt1d = GUNNER_OVERLAY(st1d, 0x1D, 0x80114DC0);

Ps1Address gunner() { return kPool20.first + kSlot * kPool20.size; }
u32 g_value;
void hit_it() {
  const Ps1Address r = gunner();
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x180), ps1_load<i16>(r + 0x182) - 46, ps1_load<i16>(r + 0x184), 40,
                         g_value);
}

class Gunner : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRelease, &release, "release");
    rows_.add(kShot, &shot, "shot");
    rows_.install();
    load(kSt1a);
  }
  // The family data block, the kind's row (4 hit points: 128; knock-back at
  // 16 x 2 accumulated; contact 9) and clips: 0 standing, 1 walking with
  // footstep marks, 2 single shots (fire mark on frame 3, stop mark on 15),
  // 3 to 8 the burst's and the volley's, 9 the knock-back.
  void load(const GunnerOverlay& o) {
    o_ = &o;
    stage(o.stage);
    const Ps1Address m = o.block;
    kit_words(m, {game_fn_addr(o.init), game_fn_addr(o.update), kRelease});
    for (u32 i = 0; i < 6; ++i) ps1_w32(m + 0x0C + 4 * i, game_fn_addr(o.states[i]));
    for (u32 i = 0; i < 3; ++i) ps1_w32(m + 0x24 + 4 * i, game_fn_addr(o.picks[i]));
    for (u32 k = 0; k < 8; ++k) kit_bytes(m + 0x30 + 2 * k, std::array<u8, 2>{u8(k % 5), u8(10 + k)}.data(), 2);
    for (u32 i = 0; i < 16; ++i) ps1_store<i16>(m + 0x40 + 2 * i, c_s16(1536 + 64 * i + (o.stage == 0x1D ? 32 : 0)));
    kit_box(m + 0x60, -60, 60, -60, 60, -200, 0);
    class20_kind(kKind, game_fn_addr(o.run));
    kind_params(kKind, {{4, 2, 9}});
    std::vector<Clip> clips(10);
    clips[0].loop = true;
    clips[1] = {30, {{5, 0x40}, {20, 0x40}}, true};
    clips[2] = {30, {{3, 1}, {15, 4}}};
    for (u32 c : {3u, 5u, 6u, 8u}) clips[c].frames = 10;
    clips[4].loop = true;
    clips[7] = {20, {{2, 0x08}, {9, 0x10}, {14, 0x20}}, true};
    clips[9].frames = 20;
    // One model row for each variant the subtypes name.
    for (u8 v = 0; v < 3; ++v) {
      foe_model(kKind, clips, v);
      ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * v).variant = v;
    }
    sight_row(7, 30, 30, 16);
    classes_meet(2, 4);
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, kShot});
  }
  static Ps1Address spawn(i32 x, i32 z, i32 yaw, u8 subtype = 0) {
    const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind);
    ps1_w8(r + 3, subtype);
    put(r, x, -1, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    return r;
  }
  // In the attack state with `attack` picked, its clip started, as the pick leaves it.
  static void attacking(Ps1Address r, u8 attack) {
    ps1_w8(r + 9, 2);
    ps1_w8(r + 0x0B, attack);
    ps1_w8(r + 0x0E, 0);
    ps1_w8(r + 0x1DC, 0);
    ps1_store<i16>(r + 0x1D8, 0);
    const u8 clip = attack == 1 ? 2 : attack == 2 ? 3 : 6;
    ps1_w16(r + 0xAC, c_u16(clip | clip << 8));
    func_800322A8(r, clip, 0);
  }
  // Frames (from 1) in which a shot was logged, with its spawn byte 3, until
  // the attack in progress is over.
  static std::vector<std::pair<int, std::string>> shots(Ps1Address r, int frames) {
    std::vector<std::pair<int, std::string>> out;
    for (int f = 1; f <= frames && ps1_r8(r + 0x0B) != 0; ++f) {
      const std::size_t before = foe_log().calls.size();
      kit_object_frame();
      for (std::size_t i = before; i < foe_log().calls.size(); ++i)
        if (foe_log().calls[i].rfind("shot", 0) == 0) out.emplace_back(f, foe_log().calls[i]);
    }
    return out;
  }
  const GunnerOverlay* o_ = nullptr;
  KitRows rows_;
};

TEST_F(Gunner, SpawnedAwakeItQueuesItsBodyAboveJointZeroAndPatrolsWithoutAnAttack) {
  player_at(300, -1, 1800, 0);  // behind it, far off
  const Ps1Address r = spawn(800, 600, 0);
  static u32 value;
  static i16 centre_y;
  static i32 radius;
  kit_object_frame();  // the init
  kit_object_frame([] {
    value = ps1_r32(kNearObjectValuesAddr);
    const auto& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr);
    centre_y = e.centre[1];
    radius = (e.flags & 0x1FF) * 4;
  });
  EXPECT_EQ(ps1_r8(r + 0x3B4), kGunnerActive | kGunnerAwake);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 128);
  EXPECT_EQ(ps1_r8(r + 0x73), 9);
  EXPECT_EQ(ps1_r32(r + 0x78), kSt1a.block + 0x60);
  EXPECT_EQ(ps1_load<i16>(r + 0x3AC), 2048);
  EXPECT_EQ(ps1_r8(r + 0x360 + 6), 7);
  EXPECT_EQ(value, 0x04080009u);
  EXPECT_EQ(centre_y, -47);
  EXPECT_EQ(radius, 224);
  for (int f = 0; f < 300; ++f) {
    kit_object_frame();
    ASSERT_LE(ps1_r8(r + 9), 1) << f;
  }
  EXPECT_NE(pos(r), (std::vector<i32>{800, -1, 600}));
}

TEST_F(Gunner, AtAWallItTurnsRoundByThirtyTwoAFrameToTheWayItCameThenPatrolsAgain) {
  player_at(300, -1, 1800, 0);
  const Ps1Address r = spawn(256, 1300, 2048);  // facing +z, the slab's side at z 1536
  kit_object_frame();
  ps1_w8(r + 10, 3);  // walking straight
  ps1_store<i16>(r + 0x1D8, 120);
  int turned_at = 0, home_at = 0;
  for (int f = 1; f <= 200 && !home_at; ++f) {
    kit_object_frame();
    if (!turned_at && ps1_r8(r + 9) == 1) turned_at = f;
    if (turned_at && ps1_r8(r + 9) == 0) home_at = f;
  }
  ASSERT_GT(turned_at, 0);
  EXPECT_EQ(pos(r)[2], 1536 - 60);  // held off by its probe box
  EXPECT_EQ(ps1_load<i16>(r + 0x3AC), 0);
  EXPECT_EQ(ps1_load<i16>(r + 0x56), 0);
  EXPECT_EQ(home_at - turned_at, 64);  // 64 turns of 32 from the wall frame, then the frame that sees it home
}

TEST_F(Gunner, ThePicksChooseTheAttackAndItsClipFromTheRandomValue) {
  const Ps1Address r = spawn(800, 600, 0);
  kit_object_frame();
  struct Pick {
    int index;
    u8 (*expect)(u32 n);
  };
  const Pick picks[] = {
      {0, [](u32 n) -> u8 { return (n & 7) == 0 ? 1 : (n & 7) <= 4 ? 2 : 3; }},
      {1, [](u32 n) -> u8 { return (n & 15) <= 4 ? 1 : 2; }},
      {2, [](u32 n) -> u8 { return (n & 4) == 0 ? 1 : (n & 7) <= 5 ? 2 : 3; }},
  };
  const u8 clip_of[4] = {0, 2, 3, 6};
  for (const Pick& p : picks) {
    for (u32 n = 0; n < 32; ++n) {
      SCOPED_TRACE(std::to_string(p.index) + "/" + std::to_string(n));
      ps1_w8(r + 0x0B, 0);
      ps1_w8(r + 0x0E, 2);
      ps1_w8(r + 0x1DC, 9);
      ps1_w16(r + 0x3B2, c_u16(n));
      o_->picks[p.index](r);
      EXPECT_EQ(ps1_r8(r + 0x0B), p.expect(n));
      EXPECT_EQ(ps1_r8(r + 0xAC), clip_of[p.expect(n)]);
      EXPECT_EQ(ps1_r8(r + 0x0E), 0);
      EXPECT_EQ(ps1_r8(r + 0x1DC), 0);
    }
    // An attack in progress is kept.
    ps1_w8(r + 0x0B, 0);
    ps1_w16(r + 0x3B2, 0);
    o_->picks[p.index](r);
    ps1_w16(r + 0x3B2, 7);
    o_->picks[p.index](r);
    EXPECT_EQ(ps1_r8(r + 0x0B), 1);
  }
}

TEST_F(Gunner, SeeingThePlayerItWalksAtHimAndAttacks) {
  player_at(800, -1, 1300, 0);
  const Ps1Address r = spawn(800, 600, 2048);
  int f = 0;
  while (ps1_r8(r + 9) != 2 && ++f < 60) kit_object_frame();
  ASSERT_EQ(ps1_r8(r + 9), 2);
  const i32 z = pos(r)[2];
  kit_object_frame();
  EXPECT_EQ(pos(r)[2], z + 20);  // 320 sixteenths toward him
  f = 0;
  while (ps1_r8(r + 0x0B) == 0 && ++f < 60) kit_object_frame();
  EXPECT_NE(ps1_r8(r + 0x0B), 0);
}

TEST_F(Gunner, EachAttackFiresAtItsOwnPace) {
  struct Case {
    const char* name;
    u8 subtype, attack;
    int shots;
    int spacing;  // frames between shots within a salvo
    const char* logged;
    int volleys;
  };
  const Case cases[] = {
      {"single, subtype 0", 0, 1, 3, 5, "shot 16", 0},   // marks 3 to 15: delay 4
      {"single, subtype 2", 2, 1, 4, 3, "shot 16", 0},   // delay 2
      {"burst", 0, 2, 6, 4, "shot 16", 0},               // every fourth frame for 24
      {"volley, subtype 0", 0, 3, 16, 0, "shot 9", 4},   // count 17
      {"volley, subtype 1", 1, 3, 20, 0, "shot 9", 5},   // count 21
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    player_at(800, -1, 1300, 0);
    const Ps1Address r = spawn(800, 600, 2048, c.subtype);
    kit_object_frame();
    attacking(r, c.attack);
    kit_take_sounds();
    const auto fired = shots(r, 250);
    ASSERT_EQ(static_cast<int>(fired.size()), c.shots);
    for (const auto& s : fired) EXPECT_EQ(s.second, c.logged);
    const std::vector<i32> sounds = kit_take_sounds();
    if (c.volleys == 0) {
      for (std::size_t i = 1; i < fired.size(); ++i) EXPECT_EQ(fired[i].first - fired[i - 1].first, c.spacing) << i;
      EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kSoundGunnerShot), c.shots);
    } else {
      // Four shots a frame, 31 frames apart.
      for (std::size_t i = 4; i < fired.size(); ++i)
        EXPECT_EQ(fired[i].first - fired[i - 4].first, 31) << i;
      EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kSoundGunnerVolley), c.volleys);
      EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kSoundGunnerShot), 0);
      EXPECT_GT(std::count(sounds.begin(), sounds.end(), 447), 0);
    }
    EXPECT_EQ(ps1_r8(r + 0x0B), 0);  // done: the walking clip and a pause
    EXPECT_EQ(ps1_r8(r + 0xAC), 1);
  }
}

TEST_F(Gunner, ABurstShotFliesAtThePlayersHitSphereAndAVolleyShotIsLobbedAlongItsAngle) {
  player_at(800, -1, 1300, 0);
  ps1_store<i16>(kPlayerRecordAddr + 0x3EA, -60);  // the player's joint 8
  const Ps1Address r = spawn(800, 600, 2048);
  kit_object_frame();
  ps1_w8(r + 0x0E, 0);
  ps1_w8(r + 0x0B, 2);
  const Ps1Address s = kPool60.first;
  st1a::Stg_gunner_fire_shot(r, 1);
  EXPECT_EQ(ps1_r8(s), 3);
  EXPECT_EQ(ps1_r8(s + 2), 1);
  EXPECT_EQ(ps1_r8(s + 0x0F), 16);
  const i32 dist = 700;
  // From 85 ahead of joint 0 straight on at his distance, at his joint 8 + 48.
  EXPECT_EQ(ps1_load<i16>(s + 0x18), 600 + 85);
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0xC4), 800);
  EXPECT_NEAR(ps1_load<i16>(kPlayerRecordAddr + 0xC8), 600 + 85 + dist, 2);
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0xC6), -12);
  EXPECT_GT(ps1_load<i16>(s + 0x48), 0);  // velocity toward +z
  // Volley shots: no shot sound, and the aim point lies along the overlay's
  // volley angle at a random reach, level with the start.
  for (const GunnerOverlay* o : {&kSt1a, &kSt1d}) {
    SCOPED_TRACE(o->stage);
    load(*o);
    kit_take_sounds();
    ps1_w8(r + 0x1DE, 5);
    for (u16 n : {0, 1000}) {
      ps1_w16(r + 0x3B2, n);
      Pool_flush_pending_frees();
      func_800318D8(s);
      Pool_flush_pending_frees();
      (o == &kSt1a ? st1a::Stg_gunner_fire_shot : st1d::Stg_gunner_fire_shot)(r, 2);
      EXPECT_EQ(ps1_r8(s + 0x0F), 9);
      const double dx = ps1_load<i16>(kPlayerRecordAddr + 0xC4) - ps1_load<i16>(s + 0x14);
      const double dz = ps1_load<i16>(kPlayerRecordAddr + 0xC8) - ps1_load<i16>(s + 0x18);
      const i32 angle = ps1_load<i16>(o->block + 0x40 + 10);
      const double a = (2048 + angle) * 2 * M_PI / 4096;
      const double reach = (n & 1023) + 128;
      EXPECT_NEAR(dx, std::sin(a) * reach, 2);
      EXPECT_NEAR(dz, std::cos(a) * reach, 2);
      EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0xC6), ps1_load<i16>(s + 0x16));
    }
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
  }
}

TEST_F(Gunner, LightHitsTurnItToLookButOnlySoundDuringAnAttackAndHeavyOnesKnockItBackOnce) {
  player_at(300, -1, 1800, 0);
  const Ps1Address r = spawn(800, 600, 0);
  kit_object_frame();
  kit_take_sounds();
  // Light: state 3 and white.
  g_value = 0x08000005;
  kit_object_frame(&hit_it);
  kit_object_frame();
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 123);
  EXPECT_EQ(ps1_r8(r + 9), 3);
  EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x7FFF);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyHit});
  // During an attack: the sound only.
  attacking(r, 2);
  kit_object_frame(&hit_it);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(ps1_r8(r + 0x0B), 2);
  EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x4210);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyHit});
  // Accumulated to 32 (the 10 before has decayed to 6): knocked back.
  g_value = 0x0800001A;
  kit_object_frame(&hit_it);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 9), 4);
  EXPECT_EQ(ps1_r8(r + 0xAC), 9);
  EXPECT_TRUE(ps1_r8(r + 0x3B4) & kGunnerKnocked);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyKnockBack});
  // Another heavy hit before the recovery only sounds 160.
  g_value = 0x08000020;
  kit_object_frame(&hit_it);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 9), 4);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyHit});
  // The knock-back clip ends: it recovers into the attack, bit 2 cleared.
  int f = 0;
  while (ps1_r8(r + 9) == 4 && ++f < 40) kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_FALSE(ps1_r8(r + 0x3B4) & kGunnerKnocked);
  EXPECT_TRUE(ps1_r8(r + 0x3B4) & kGunnerAwake);
}

TEST_F(Gunner, DefeatedItBurstsNineTimesFiveFramesApartAtItsJointsAndDropsItsPickups) {
  for (const GunnerOverlay* o : {&kSt1a, &kSt1d}) {
    SCOPED_TRACE(o->stage);
    SetUp();
    load(*o);
    player_at(300, -1, 1800, 0);
    const Ps1Address r = spawn(800, 600, 0);
    kit_object_frame();
    EXPECT_EQ(ps1_r32(r + 0x78), o->block + 0x60);
    kit_take_sounds();
    g_value = 0x08000080;
    kit_object_frame(&hit_it);
    std::vector<int> bursts;
    for (int f = 1; f <= 60 && (ps1_r8(r) & 1); ++f) {
      const auto before = effects_but_drops().size();
      kit_object_frame();
      if (effects_but_drops().size() > before) bursts.push_back(f);
      if (f == 1) {
        EXPECT_EQ(ps1_r8(r + 9), 5);
        EXPECT_FALSE(ps1_r8(r + 0x3B4) & kGunnerActive);
      }
    }
    EXPECT_EQ(bursts, (std::vector<int>{1, 6, 11, 16, 21, 26, 31, 36, 41}));
    std::vector<int> sizes;
    for (u32 i = 0; i < 32; ++i) {
      const auto& e = ps1_rec<EffectSlot>(kEffectBank0.first + i * kEffectBank0.size);
      if ((e.flags & 1) && e.kind != 0x87) {  // the bursts, not the dropped crystal
        EXPECT_EQ(e.kind, 0x80);
        EXPECT_EQ(e.subtype, 0x40);
        sizes.push_back(ps1_r8(kEffectBank0.first + i * kEffectBank0.size + 0x0D));
      }
    }
    EXPECT_EQ(sizes, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 3}));
    EXPECT_NE(foe_drops(), "");
    EXPECT_EQ(foe_logged("release"), "release");
    EXPECT_FALSE(ps1_r8(r) & 1);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
  }
}

}  // namespace
