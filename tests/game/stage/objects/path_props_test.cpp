// The lake's path follower and bobbers on stages 0B and 0D: the follower's
// start, its drive and jump rows, the switch to the main path, its damage to
// the stage health bar and its two spheres; the bobbers' bob, hold and the
// accelerating bobber's run.
#include <algorithm>
#include <cstring>
#include <string>

#include "game/stage/objects/path_props.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0d/st0d.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

Ps1Address g_rowtab = 0;  // the sprite-row table a running follower holds
constexpr u8 kKind = 0x30;
constexpr Ps1Address kStartPath = 0x8011B9EC, kStartPath1 = 0x8011B788, kMainPath = 0x8011BB48;
constexpr Ps1Address kSwitchPoint = 0x8011BBB8, kRowTab = 0x800BF118;  // a class-0xE0 record
constexpr u32 kWork = 0xCC;

class PathPropsTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    stage_effects(0x0B, {});
    g_rowtab = kRowTab;
    for (u32 i = 0; i < 64; ++i) ps1_w16(0x800BBCF8 + 2 * i, c_u16(rsin(static_cast<i32>(64 * i))));  // as start-up fills it
    kit_words(0x8011BBA0, {game_fn_addr(st0b::Stg_aim_state_start), game_fn_addr(st0b::Stg_aim_state_follow_path)});
    kit_words(0x8011BB98,
              {game_fn_addr(st0b::Stg_bob_init_spawn_fx_pair), game_fn_addr(st0b::Stg_bob_accelerate_step)});
    kit_words(0x8011BBA8, {game_fn_addr(st0b::Stg_hover_bob_init), game_fn_addr(st0b::Stg_step_stage_exit_when_bound)});
    model_row(kKind, 0, 0x60);
    for (int a = 0; a < 3; ++a) ps1_store<i32>(0x80100284 + 4 * a, 4096);
    ps1_store<i16>(kSwitchPoint, 30000);  // far away unless a test moves it
    ps1_store<i16>(kSwitchPoint + 4, 30000);
  }
  static void row(Ps1Address at, i16 jump, i16 a, i16 b, i16 yaw, i16 duration, u16 next) {
    ps1_store<PathStepRow>(at, PathStepRow{jump, a, b, yaw, duration, next});
  }
  static Ps1Address follower(i16 x, i16 z, u8 subtype = 0) {
    const Ps1Address r = kPool60.first + 2 * kPool60.size;
    const u8 id = ps1_r8(r + 1);
    std::memset(ps1_to_host(r), 0, kPool60.size);
    ps1_w8(r + 1, id);
    kit_place(kPool60, 2, 1, kKind);
    auto& o = ps1_rec<ObjectRecord>(r);
    o.subtype = subtype;
    const i16 p[3] = {x, -1, z};
    for (int a = 0; a < 3; ++a)
      o.pos[a] = o.prev_pos[a] = p[a], o.pos_fx[a] = o.prev_pos_fx[a] = c_sll(p[a], 16);
    return r;
  }
  // A follower already running its start path, standing still on a long row.
  static Ps1Address standing(i16 x, i16 z) {
    const Ps1Address r = follower(x, z);
    row(kStartPath, 0, 0, 0, 0, 100, 0);
    ps1_w8(r + kRecMode, 1);
    ps1_store<i16>(r + kWork + 4, 100);
    ps1_w32(r + kWork + 0x2C, kStartPath);
    ps1_w32(r + kWork + 0x28, g_rowtab);
    return r;
  }
  static i16 h(Ps1Address a) { return ps1_load<i16>(a); }
  static ObjectRecord& rec(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
};

TEST_F(PathPropsTest, FollowerStartsOnItsSubtypesPathAndDrivesItsRows) {
  row(kStartPath1, 0, 100, 0, 0, 1, 0xFFFF);  // the subtype-1 path is not taken
  row(kStartPath, 0, 512, 0, 1024, 4, 0);
  row(kStartPath + 12, 0, 512, 0, 1024, 2, 0xFFFF);
  const Ps1Address r = follower(1000, 1000);
  st0b::Stg_aim_frame_update(r);  // the start
  EXPECT_EQ(rec(r).mode, 1);
  EXPECT_EQ(rec(r).flags & 6, 6);
  EXPECT_EQ(rec(r).vel[0], 256);
  // Its sprite-row table: two rows at its position.
  const Ps1Address tab = ps1_r32(r + kWork + 0x28);
  ASSERT_GE(tab, kPool20.first);
  EXPECT_EQ(ps1_r8(tab + 2), kSpriteRowKind);
  EXPECT_EQ(ps1_r8(tab + 0x88 + 3), 2);
  EXPECT_EQ(ps1_r32(tab + 0x88 + 0x14 + 0x80), r + 0x14 + 8);
  EXPECT_EQ(ps1_r32(r + kWork + 0x2C), kStartPath);
  EXPECT_EQ(kit_live_effects().size(), 2u);  // the kind-0x15 pair
  EXPECT_EQ(spheres(), (std::vector<std::string>{"0000/256 02000000 g" + std::to_string(rec(r).id),
                                                  "0000/96 02000000 g" + std::to_string(rec(r).id)}));
  EXPECT_EQ(h(r + kWork + 0x3A), -641);  // the upper sphere 640 above

  // Each row reloads from the speeds the record holds, so it overshoots.
  struct Want { i16 speed, yaw; };
  const Want want[] = {{320, 256}, {384, 512}, {448, 768}, {544, 1152}, {576, 1280}, {480, 896}};
  i32 z = rec(r).pos[2];
  for (const Want& w : want) {
    ps1_w32(r + 0xBC, 0x04000010);  // hits are read and cleared by the frame
    st0b::Stg_aim_frame_update(r);
    EXPECT_EQ(rec(r).vel[0], w.speed);
    EXPECT_EQ(rec(r).angle[1], w.yaw);
    EXPECT_EQ(ps1_r32(r + 0xBC), 0u);
    if (w.yaw == 256) EXPECT_LT(rec(r).pos[2], z);  // yaw 256 still heads toward -z
    z = rec(r).pos[2];
  }
  EXPECT_EQ(ps1_r32(r + kWork + 0x2C), kStartPath + 12);  // 0xFFFF keeps its row
}

TEST_F(PathPropsTest, JumpRowCarriesThePlayerByTheFollowersOffset) {
  const Ps1Address r = standing(1000, 1000);
  row(kStartPath + 12, 1, 3000, 500, 0, 7, 0);
  row(kStartPath + 24, 0, 0, 0, 0, 5, 0x8001);
  row(kMainPath + 12, 0, 0, 0, 0, 9, 0);
  ps1_store<i16>(r + kWork + 4, 1);
  ps1_store<u16>(r + kWork + 0x0C, 0);
  player_at(1800, -1, 2500);
  st0b::Stg_aim_state_follow_path(r);
  EXPECT_EQ(rec(r).pos[0], 3000);
  EXPECT_EQ(rec(r).pos[2], 500);
  EXPECT_EQ(rec(r).prev_pos[0], 3000);
  EXPECT_EQ(player().pos[0], 3800);
  EXPECT_EQ(player().pos[2], 2000);
  EXPECT_EQ(player().pos_fx[2], c_sll(2000, 16));
  EXPECT_EQ(ps1_r32(r + kWork + 0x2C), kStartPath + 24);  // the jump row is never driven
  EXPECT_EQ(h(r + kWork + 4), 5);
  for (int f = 0; f < 5; ++f) st0b::Stg_aim_state_follow_path(r);
  EXPECT_EQ(ps1_r32(r + kWork + 0x2C), kMainPath + 12);  // next 0x8001: main path row 1
  EXPECT_EQ(h(r + kWork + 4), 9);
}

TEST_F(PathPropsTest, SwitchPointWithin63TakesTheMainPath) {
  for (const bool main_jumps : {false, true}) {
    for (const i16 d : {63, 64}) {
      row(kMainPath, main_jumps ? 1 : 0, 300, 0, 0, 40, 0);
      ps1_store<i16>(kSwitchPoint, 2000);
      ps1_store<i16>(kSwitchPoint + 4, 1000);
      const Ps1Address r = standing(c_s16(2000 - d), 1000);
      st0b::Stg_aim_state_follow_path(r);
      const bool switched = d == 63;
      EXPECT_EQ(rec(r).state, switched ? 1 : 0) << d;
      EXPECT_EQ(ps1_r32(r + kWork + 0x2C), switched ? kMainPath : kStartPath) << d;
      EXPECT_EQ(h(r + kWork + 4), switched ? 40 : 99) << d;
      // A drive row is loaded, a jump row only gives its count.
      EXPECT_EQ(h(r + kWork + 6), switched && !main_jumps ? 300 : 0) << d << main_jumps;
    }
  }
}

TEST_F(PathPropsTest, HitsTakeTheLargerDamageOffTheHealthBar) {
  struct Case { const char* what; u32 low, high; i16 lock, value, want; bool mark; Ps1Address table; };
  const Case cases[] = {
      {"one sphere", 0x04000028, 0, 0, 1000, 960, false, kRowTab},
      {"both count once, the larger", 0x04000028, 0x10000046, 0, 1000, 930, false, kRowTab},
      {"no attacker bits", 0x00000050, 0x20000050, 0, 1000, 1000, false, kRowTab},
      {"attacker bits, no damage", 0x1C000000, 0, 0, 1000, 1000, false, kRowTab},
      {"lock word", 0x04000028, 0, 1, 1000, 1000, false, kRowTab},
      {"to half", 0x04000014, 0, 0, 520, 500, true, kRowTab},
      {"just above half", 0x04000014, 0, 0, 522, 502, false, kRowTab},
      {"floored at 0", 0x080000FF, 0, 0, 30, 0, true, kRowTab},
      {"no row table", 0x04000014, 0, 0, 520, 500, false, 0},
  };
  for (const Case& c : cases) {
    g_rowtab = c.table;
    const Ps1Address r = standing(1000, 1000);
    ps1_w8(kRowTab + 0x0C, 0x80);
    ps1_store<i16>(kHealthBarLockWord, c.lock);
    ps1_store<i16>(0x800C1B6C, c.value);
    ps1_store<i16>(0x800C1B6E, 1001);  // half is 500
    ps1_w32(r + 0xBC, c.low);
    ps1_w32(r + 0xC4, c.high);
    st0b::Stg_aim_state_follow_path(r);
    EXPECT_EQ(h(0x800C1B6C), c.want) << c.what;
    EXPECT_EQ(ps1_r8(kRowTab + 0x0C), c.mark ? 0x81 : 0x80) << c.what;
  }
  // At half or below every damaging frame marks again.
  const Ps1Address r = standing(1000, 1000);
  g_rowtab = kRowTab;
  ps1_w32(r + kWork + 0x28, kRowTab);
  ps1_store<i16>(kHealthBarLockWord, 0);
  for (const i16 want : {490, 480}) {
    ps1_w8(kRowTab + 0x0C, 0);
    ps1_w32(r + 0xBC, 0x0400000A);
    st0b::Stg_aim_state_follow_path(r);
    EXPECT_EQ(h(0x800C1B6C), want);
    EXPECT_EQ(ps1_r8(kRowTab + 0x0C), 1);
  }
}

TEST_F(PathPropsTest, YawTurnsTheShortWayAndAZeroRowTakesItsTargets) {
  struct Case { i16 yaw, target, duration; i32 change; };
  const Case cases[] = {
      {0, 2048, 4, (2048 << 16) / 4},     // half a turn goes +2048
      {0, 2049, 4, -(2047 << 16) / 4},    // just over goes the other way
      {4000, 100, 2, (196 << 16) / 2},    // across 0
      {100, 4000, 8, -(196 << 16) / 8},
  };
  for (const Case& c : cases) {
    const Ps1Address r = standing(1000, 1000);
    rec(r).angle[1] = c.yaw;
    row(kStartPath, 0, 0, 0, c.target, c.duration, 0);
    st0b::Stg_aim_load_path_step(r);
    EXPECT_EQ(ps1_load<i32>(r + kWork + 0x24), c.change) << c.yaw << " to " << c.target;
  }
  const Ps1Address r = standing(1000, 1000);
  rec(r).vel[0] = 100;
  ps1_store<i32>(r + kWork + 0x10, 100 << 16);
  row(kStartPath, 0, 300, -40, 512, 0, 0);
  st0b::Stg_aim_load_path_step(r);
  EXPECT_EQ(ps1_load<i32>(r + kWork + 0x18), 0);
  EXPECT_EQ(ps1_load<i32>(r + kWork + 0x10), 300 << 16);
  EXPECT_EQ(ps1_load<i32>(r + kWork + 0x14), -(40 << 16));
  EXPECT_EQ(ps1_load<i32>(r + kWork + 0x20), 512 << 16);
}

TEST_F(PathPropsTest, StillBobberBobsFiveOver64FramesOrHolds) {
  const Ps1Address r = follower(500, 500);
  rec(r).pos[1] = -100;
  st0b::Stg_bob_init_spawn_fx_pair(r);
  EXPECT_EQ(h(r + kWork + 2), -100);
  i32 lo = 0, hi = 0;
  std::vector<i16> heights;
  for (int f = 0; f < 65; ++f) {
    st0b::Stg_bob_hover_or_hold(r);
    heights.push_back(rec(r).pos[1]);
    EXPECT_EQ(rec(r).pos_fx[1], c_sll(rec(r).pos[1], 16));
    lo = std::min<i32>(lo, rec(r).pos[1] + 100), hi = std::max<i32>(hi, rec(r).pos[1] + 100);
  }
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(heights[16], -95);  // a quarter of the way round
  EXPECT_EQ(heights[64], heights[0]);
  ps1_w8(r + 0x0C, 1);
  for (int f = 0; f < 5; ++f) {
    st0b::Stg_bob_hover_or_hold(r);
    EXPECT_EQ(rec(r).pos[1], -100);
  }
}

TEST_F(PathPropsTest, AcceleratingBobberTurnsFromSceneFrame20To119) {
  const Ps1Address r = follower(500, 500);
  st0b::Stg_bob_accelerate_frame_update(r);
  ASSERT_EQ(rec(r).mode, 1);
  rec(r).state = 1;
  rec(r).pos[1] = -7;  // mid-bob: the start puts it back at its base
  struct Want { u32 scene; i16 speed, yaw; u8 state; };
  const Want want[] = {{19, 8, 0, 2}, {20, 16, 8, 2}, {119, 24, 16, 2}, {120, 32, 16, 3}, {121, 48, 16, 3}};
  for (const Want& w : want) {
    ps1_w32(kSceneCueFrames, w.scene);
    st0b::Stg_bob_accelerate_frame_update(r);
    EXPECT_EQ(rec(r).vel[0], w.speed) << w.scene;
    EXPECT_EQ(rec(r).angle[1], w.yaw) << w.scene;
    EXPECT_EQ(rec(r).state, w.state) << w.scene;
  }
  EXPECT_EQ(ps1_r8(r + 0x0C), 1);
  EXPECT_EQ(rec(r).pos[1], -1);
  rec(r).vel[0] = 760;
  st0b::Stg_bob_accelerate_step(r);
  st0b::Stg_bob_accelerate_step(r);
  EXPECT_EQ(rec(r).vel[0], 776);  // stops adding once at 768 or more
  rec(r).state = 2;
  rec(r).vel[0] = 400;
  st0b::Stg_bob_accelerate_step(r);
  EXPECT_EQ(rec(r).vel[0], 400);
}

TEST_F(PathPropsTest, HoveringBobberBobsInEveryModeAndWaitsForTheExit) {
  const Ps1Address r = follower(500, 500);
  rec(r).pos[1] = -50;
  for (int f = 0; f < 17; ++f) st0b::Stg_hover_bob_frame_update(r);
  EXPECT_EQ(ps1_r32(r + 0x10), 0x8011BBC0u);
  EXPECT_EQ(ps1_r8(r + 0x0E), 1);
  EXPECT_EQ(rec(r).pos[1], -45);  // phase 16: the full 5 down
  EXPECT_EQ(rec(r).pos_fx[1], c_sll(-45, 16));
  // Its mode 1 is the stage exit, waiting for the player to use it.
  EXPECT_EQ(rec(r).state, 0);
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).reach_target = r;
  st0b::Stg_hover_bob_frame_update(r);
  EXPECT_EQ(rec(r).state, 1);
  EXPECT_EQ(ps1_rec<PlayerRecord>(kPlayerRecordAddr).reach_target, 0u);
}

TEST_F(PathPropsTest, Stage0DBobbersTakeTheAreaModel) {
  stage_effects(0x0D, {});
  ps1_w32(kStageModelEntryTableAddr, 0);  // only the area table has it
  model_row(kKind, 0, 0x60, kAreaModelEntryTableAddr);
  const Ps1Address r = follower(500, 500);
  st0d::Stg_bob_init_spawn_fx_pair(r);
  EXPECT_EQ(ps1_r32(r + 0x88), model_of(kKind, 0));
  EXPECT_EQ(rec(r).mode, 1);
}

}  // namespace
