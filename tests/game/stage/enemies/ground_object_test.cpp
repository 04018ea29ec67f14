// The ground object on the kit's stage: watching, rounds of shots, the guard
// stance whose sphere pushes it back or shoves it, body hits read a frame
// late that knock it back once the damage builds up, the walk home of a guard
// (immune) and the last knock-back that breaks it and drops its pickups.
#include "bind/st09.h"
#include "bind/st13.h"
#include "game/stage/enemies/ground_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 8;
constexpr u32 kShot = 0x800301E0;
constexpr u32 kSlot = 5;

// The shot kind: notes itself and frees itself.
i32 shot(Ps1Address r) {
  foe_log().add("shot " + std::to_string(ps1_r8(r)) + "/" + std::to_string(ps1_r8(r + 3)) + " yaw " +
                std::to_string(ps1_load<i16>(r + 0x64)));
  func_800318D8(r);
  return 0;
}

using Fn = i32 (*)(Ps1Address);
struct GroundOverlay {
  u32 stage;
  Ps1Address block;
  Fn run, modes[8];
  Fn attack[6], stance[3], knock[4], walk[4];
};
#define GROUND_OVERLAY(ns, stage, block)                                                                        \
  GroundOverlay {                                                                                              \
    stage, block, &ns::Stg_ground_obj_run,                                                                     \
        {&ns::Stg_ground_obj_init, &ns::Stg_ground_obj_mode1_watch, &ns::Stg_ground_obj_mode2_run,             \
         &ns::Stg_ground_obj_mode3_run, &ns::Stg_ground_obj_mode4_pushed, &ns::Stg_ground_obj_mode5_run,       \
         &ns::Stg_ground_obj_mode6_run, &ns::Stg_ground_obj_mode7_release},                                    \
        {&ns::Stg_ground_obj_mode2_start, &ns::Stg_ground_obj_mode2_pick_turn_anim,                            \
         &ns::Stg_ground_obj_mode2_aim_at_player, &ns::Stg_ground_obj_mode2_fire_shot,                         \
         &ns::Stg_ground_obj_mode2_after_shot, &ns::Stg_ground_obj_mode2_repeat},                              \
        {&ns::Stg_ground_obj_mode3_start, &ns::Stg_ground_obj_mode3_count_down, &ns::Stg_ground_obj_mode3_end}, \
        {&ns::Stg_ground_obj_mode5_start, &ns::Stg_ground_obj_mode5_hop_back, &ns::Stg_ground_obj_mode5_slide, \
         &ns::Stg_push_step},                                                                                  \
    {                                                                                                          \
      &ns::Stg_ground_obj_mode6_start, &ns::Stg_ground_obj_mode6_set_walk_frames, &ns::Stg_ground_obj_mode6_walk, \
          &ns::Stg_ground_obj_mode6_end                                                                        \
    }                                                                                                          \
  }
const GroundOverlay kSt09 = GROUND_OVERLAY(st09, 9, 0x8011E0E4);
const GroundOverlay kSt13 = GROUND_OVERLAY(st13, 0x13, 0x80118520);

Ps1Address object() { return kPool20.first + kSlot * kPool20.size; }
u32 g_value;
i32 g_ahead, g_side;  // the weapon's place: units ahead of joint 0 along the yaw, and to the side
i32 g_radius = 20;
void hit_it() {
  const Ps1Address r = object();
  const double a = (ps1_load<i16>(r + 0x56)) * 2 * M_PI / 4096;
  // A bearing b points along (-sin b, -cos b).
  const i32 x = ps1_load<i16>(r + 0x180) + static_cast<i32>(std::lround(-std::sin(a) * g_ahead - std::cos(a) * g_side));
  const i32 z = ps1_load<i16>(r + 0x184) + static_cast<i32>(std::lround(-std::cos(a) * g_ahead + std::sin(a) * g_side));
  FoeTest::weapon_sphere(x, ps1_load<i16>(r + 0x182), z, g_radius, g_value);
}

class GroundObject : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kShot, &shot, "shot");
    rows_.install();
    load(kSt09);
  }
  // The family data block and the kind's row: 3 hit points (48), body
  // knock-back above 20 accumulated, guard shove above 30, contact values 6
  // (body) and 4 (guard). Clips of 10 frames; 1, 8 and 16 of 30 (footsteps
  // on their frames 5 and 20); 5 and 8 loop.
  void load(const GroundOverlay& o) {
    o_ = &o;
    stage(o.stage);
    const Ps1Address p = o.block;
    kit_box(p, -60, 60, -60, 60, -200, 0);
    for (u32 i = 0; i < 8; ++i) ps1_w32(p + 0x0C + 4 * i, game_fn_addr(o.modes[i]));
    for (u32 i = 0; i < 6; ++i) ps1_w32(p + 0x2C + 4 * i, game_fn_addr(o.attack[i]));
    for (u32 i = 0; i < 3; ++i) ps1_w32(p + 0x44 + 4 * i, game_fn_addr(o.stance[i]));
    for (u32 i = 0; i < 4; ++i) ps1_w32(p + 0x50 + 4 * i, game_fn_addr(o.knock[i]));
    for (u32 i = 0; i < 4; ++i) ps1_w32(p + 0x60 + 4 * i, game_fn_addr(o.walk[i]));
    class20_kind(kKind, game_fn_addr(o.run));
    kind_params(kKind, {{3, 20, 30, 6, 4}});
    std::vector<Clip> clips(17, Clip{10});
    for (u32 c : {1u, 8u, 16u}) clips[c].frames = 30;
    clips[5].loop = clips[8].loop = true;
    foe_model(kKind, clips);
    sight_row(3, 30, 30, 16);
    classes_meet(2, 4);
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, 0, 0, 0, 0, 0, 0, 0, 0, kShot});
  }
  static Ps1Address spawn(i32 x, i32 z, i8 heading, u8 subtype = 0) {
    const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind);
    ps1_w8(r + 3, subtype);
    ps1_w8(r + 0x0C, static_cast<u8>(heading));
    put(r, x, -1, z);
    return r;
  }
  static void in(Ps1Address r, u8 mode, u8 step = 0) {
    ps1_w8(r + 8, mode);
    ps1_w8(r + 9, step);
  }
  static u8 mode(Ps1Address r) { return ps1_r8(r + 8); }
  // One hit: the weapon's sphere in one frame, read in the next.
  static void hit(u32 value, i32 ahead, i32 side = 0, i32 radius = 20) {
    g_value = value;
    g_ahead = ahead;
    g_side = side;
    g_radius = radius;
    kit_object_frame(&hit_it);
    kit_object_frame();
  }
  const GroundOverlay* o_ = nullptr;
  KitRows rows_;
};

TEST_F(GroundObject, SpawnedItFacesItsSpawnHeadingOnTheGroundWithItsBodySphere) {
  struct Case {
    i8 heading;
    i32 yaw;
  };
  for (const Case c : {Case{0, 0}, Case{5, 0xA00}, Case{-1, 0xE00}, Case{9, 0x200}}) {
    SCOPED_TRACE(c.heading);
    SetUp();
    player_at(300, -1, 1800, 0);
    const Ps1Address r = spawn(800, 600, c.heading);
    put(r, 800, -30, 600);
    kit_object_frame();
    EXPECT_EQ(ps1_load<i16>(r + 0x56), c.yaw);
    EXPECT_EQ(pos(r)[1], -1);
  }
  const Ps1Address r = object();
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 48);
  EXPECT_EQ(ps1_r32(r + 0x78), kSt09.block);
  EXPECT_EQ(ps1_r16(r + 0x348), kGroundObjSpheres);
  EXPECT_EQ(ps1_r8(r + 0x388 + 6), 3);
  EXPECT_EQ(ps1_load<i16>(r + 0x398), 800);
  EXPECT_EQ(ps1_load<i16>(r + 0x39C), 600);
  static u32 value, count;
  kit_object_frame([] {
    value = ps1_r32(kNearObjectValuesAddr);
    count = ps1_r32(kNearObjectCountAddr);
  });
  EXPECT_EQ(value, 0x04880006u);
  EXPECT_EQ(count, 1u);
}

TEST_F(GroundObject, AfterWatchingItFiresRoundsThenARoamerWalksOnAndAGuardRaisesItsGuard) {
  for (u8 subtype : {0, 1}) {
    SCOPED_TRACE(subtype);
    SetUp();
    player_at(800, -1, 1300, 0);
    const Ps1Address r = spawn(800, 600, 4, subtype);  // facing +z, toward the player
    kit_object_frame();
    int f = 0;
    std::vector<u8> modes;
    while (++f < 400 && (modes.empty() || modes.back() < 3)) {
      kit_object_frame();
      if (modes.empty() || modes.back() != mode(r)) modes.push_back(mode(r));
    }
    EXPECT_EQ(modes, (std::vector<u8>{1, 2, u8(subtype ? 3 : 6)}));
    const std::string shots = foe_logged("shot");

    // Shots (live, kind 9, subtype 3) along its yaw, which faces the player.
    int n = 0;
    for (const std::string& call : foe_log().calls) {
      int yaw = 0;
      if (std::sscanf(call.c_str(), "shot 1/3 yaw %d", &yaw) != 1) continue;
      ++n;
      EXPECT_NEAR(yaw, 2048, 2);
    }
    EXPECT_GE(n, 1) << shots;
  }
}

TEST_F(GroundObject, GuardHitsPushItBackWithoutDamageAndAShoveFollowsABlowOrTooManyOfThem) {
  struct Case {
    const char* name;
    std::vector<u32> hits;
    int pushed;  // how many push it back 25
    bool shoved;
  };
  const Case cases[] = {
      {"one light blow", {0x0800000A}, 1, false},
      {"a knock-back blow", {0x28000001}, 0, true},
      {"four of 10: above 30", {0x0800000A, 0x0800000A, 0x0800000A, 0x0800000A}, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    player_at(800, -1, 1800, 0);
    const Ps1Address r = spawn(800, 600, 4, 1);  // facing +z
    kit_object_frame();
    in(r, 3, 0);
    kit_object_frame();
    ASSERT_TRUE(ps1_r16(r + 0x348) & kGroundObjGuard);
    kit_take_sounds();
    for (u32 v : c.hits) hit(v, 180, 0, 10);  // in front: the guard sphere only
    // 25 back from each push, away from the blow (toward -z).
    EXPECT_EQ(pos(r)[2], 600 - 25 * c.pushed);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 48);
    const std::vector<i32> sounds = kit_take_sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kSoundEnemyNoDamage), static_cast<long>(c.hits.size()));
    EXPECT_EQ(mode(r), c.shoved ? 4 : 3);
    if (c.shoved) {
      EXPECT_FALSE(ps1_r16(r + 0x348) & kGroundObjGuard);
      const i32 z = pos(r)[2];
      for (int f = 0; f < 9; ++f) kit_object_frame();
      EXPECT_EQ(pos(r)[2], z - 7 * 5 - 9);  // the shove's speeds: 0 for three frames, then 7s and a 9
      for (int f = 0; f < 20 && mode(r) == 4; ++f) kit_object_frame();
      EXPECT_EQ(mode(r), 6);  // at the clip's end a guard walks home
    }
  }
}

TEST_F(GroundObject, BodyDamageBuildsUpToAKnockBackThatHopsItAwayFromTheBlow) {
  player_at(800, -1, 1800, 0);
  const Ps1Address r = spawn(800, 600, 4);  // a roamer facing +z
  kit_object_frame();
  kit_take_sounds();
  // 12: below 20, a light hit: the round starts, white, 160.
  hit(0x0800000C, 0);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 36);
  EXPECT_EQ(mode(r), 2);
  EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x7FFF);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyHit});
  // 9 more: 21 exceeds 20: knocked back by a blow from the front.
  hit(0x08000009, 40);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 27);
  EXPECT_EQ(mode(r), 5);
  EXPECT_EQ(ps1_r16(r + 0x35A), 0);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyKnockBack});
  std::string clips;
  u8 last = 0xFF;
  i32 lowest = 0;
  for (int f = 0; f < 60 && mode(r) == 5; ++f) {
    kit_object_frame();
    if (ps1_r8(r + 0xAC) != last) clips += std::to_string(last = ps1_r8(r + 0xAC)) + " ";
    lowest = std::min(lowest, pos(r)[1]);
  }
  EXPECT_EQ(clips, "13 14 15 ");  // the front clips
  EXPECT_TRUE(ps1_r16(r + 0x348) & kGroundObjFromFront);
  EXPECT_LT(lowest, -50);                // it hopped
  EXPECT_LT(pos(r)[2], 600 - 56 * 5);    // away from the blow
  EXPECT_EQ(pos(r)[1], -1);
  EXPECT_EQ(mode(r), 2);  // a roamer goes back to its round
  // A later heavy blow from behind still takes the front clips.
  hit(0x08000015, -40);
  EXPECT_TRUE(ps1_r16(r + 0x348) & kGroundObjFromBehind);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 0xAC), 13);
}

TEST_F(GroundObject, AGuardFarFromHomeWalksBackImmuneForExactlyTheFramesItNeeds) {
  player_at(300, -1, 1800, 0);
  const Ps1Address r = spawn(800, 600, 0, 1);
  kit_object_frame();
  put(r, 800, -1, 860);  // 260 off its post along z
  ps1_store<i16>(r + 0x56, 3000);
  kit_take_sounds();
  kit_object_frame();
  EXPECT_EQ(mode(r), 6);
  int walking = 0;
  for (int f = 0; f < 200 && mode(r) == 6; ++f) {
    if (f % 10 == 5) {
      g_value = 0x08000010;
      g_ahead = 0;
      g_side = 0;
      g_radius = 20;
      kit_object_frame(&hit_it);
    } else {
      kit_object_frame();
    }
    if (ps1_r8(r + 9) == 2) ++walking;

  }
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 48);  // immune on the way
  const std::vector<i32> sounds = kit_take_sounds();
  EXPECT_GT(std::count(sounds.begin(), sounds.end(), kSoundEnemyNoDamage), 0);
  EXPECT_GT(std::count(sounds.begin(), sounds.end(), kSoundGroundObjStep), 0);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kSoundEnemyHit), 0);
  // Facing home (toward -z), 6 a frame along z and none along x: 260 / 6 = 43 frames.
  EXPECT_LE(std::abs(((ps1_load<i16>(r + 0x56) + 2048) & 0xFFF) - 2048), 1);
  EXPECT_EQ(pos(r)[2], 860 - 6 * 43);
  EXPECT_EQ(pos(r)[0], 800);
  EXPECT_GE(walking, 43);
}

TEST_F(GroundObject, TheLastKnockBackBreaksItAndItsPickupsDrop) {
  for (const GroundOverlay* o : {&kSt09, &kSt13}) {
    SCOPED_TRACE(o->stage);
    SetUp();
    load(*o);
    player_at(800, -1, 1800, 0);
    const Ps1Address r = spawn(800, 600, 4);
    kit_object_frame();
    EXPECT_EQ(ps1_r32(r + 0x78), o->block);
    kit_take_sounds();
    hit(0x08000040, 0);  // 64 against 48: no hit points left, never below 0
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 0);
    EXPECT_EQ(mode(r), 5);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEnemyKnockBack});
    int f = 0;
    while (mode(r) == 5 && ++f < 60) kit_object_frame();
    EXPECT_EQ(mode(r), 7);
    const std::vector<i32> at = pos(r);
    const std::string here = std::to_string(at[0]) + "," + std::to_string(at[1]) + "," + std::to_string(at[2]);
    EXPECT_EQ(effects_but_drops(), std::vector<std::string>{"128/65 f5 @" + here});
    EXPECT_EQ(foe_drops(), "");
    kit_object_frame();
    EXPECT_NE(foe_drops(), "");
    EXPECT_FALSE(ps1_r8(r) & 1);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
  }
}

}  // namespace
