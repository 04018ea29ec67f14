// The foe with children and its linked walker as the player fights them on
// the kit's stage: the owner makes its four lamps and the walker and steps it;
// the walker hunts the player and is knocked back and defeated, or goes
// berserk when its owner falls first; the plain form fires pairs of shots.
// Whatever the order, nothing is left in the pools but the bursts.
#include "bind/st09.h"
#include "bind/st1d.h"
#include "game/stage/enemies/linked_foes.h"

#include <algorithm>
#include <cmath>

#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kOwnerKind = 4, kWalkerKind = 5;
constexpr u32 kShot = 0x80030170, kIdle = 0x80030180;
// The walker's own kind row does nothing: its owner steps it.
i32 idle(Ps1Address) { return 0; }
i32 shot(Ps1Address r) {
  foe_log().add("shot " + std::to_string(ps1_r8(r + 3)) + " " + std::to_string(ps1_load<i16>(r + 0x64)));
  func_800318D8(r);
  return 0;
}

struct LinkedOverlay {
  u32 stage;
  Ps1Address walker_block, owner_block, rows;
  i32 (*walker_modes[5])(Ps1Address);
  i32 (*walker_states[14])(Ps1Address);
  i32 (*owner_modes[3])(Ps1Address);
  i32 (*owner_states[3])(Ps1Address);
  i32 (*owner_frame)(Ps1Address);
};
#define LINKED_OVERLAY(ns, stage, wb, ob, rows)                                                                   \
  LinkedOverlay {                                                                                                  \
    stage, wb, ob, rows,                                                                                           \
        {&ns::Stg_obj_init_links, &ns::Stg_obj_links_step_head_track, &ns::Stg_obj_links_release, nullptr,        \
         &ns::Stg_obj_links_step_spin},                                                                            \
        {&ns::Stg_obj_links_idle_wait,          &ns::Stg_walk_chase_player,         &ns::Stg_obj_links_charge_forward,  \
         &ns::Stg_obj_links_idle_hold,          &ns::Stg_timed_turn_to_target,      &ns::Stg_obj_links_spin_16_frames,  \
         &ns::Stg_obj_links_hop_back,           &ns::Stg_obj_links_hop_forward,     &ns::Stg_obj_links_timed_step_forward, \
         &ns::Stg_timed_step_back,              &ns::Stg_approach_player,           &ns::Stg_step_back_on_ground,       \
         &ns::Stg_dash_and_slide_attack,        &ns::Stg_lunge_then_turn_to_player},                               \
        {&ns::Stg_init_actor_with_children, &ns::Stg_actor_with_children_step,                                     \
         &ns::Stg_actor_with_children_release},                                                                    \
        {&ns::Stg_actor_with_children_turn_in_place, &ns::Stg_actor_with_children_defeat,                          \
         &ns::Stg_actor_with_children_launch_pair},                                                                \
        &ns::Stg_actor_with_children_frame                                                                         \
  }
const LinkedOverlay kSt09 = LINKED_OVERLAY(st09, 9, 0x8011DDD4, 0x8011DF0C, 0x8011C9A0);
const LinkedOverlay kSt1d = LINKED_OVERLAY(st1d, 0x1D, 0x80114BA0, 0x80114C7C, 0x80113FC0);

constexpr u32 kOwnerSlot = 1;
Ps1Address owner() { return kPool20.first + kOwnerSlot * kPool20.size; }
Ps1Address walker() { return ps1_r32(owner() + 0x374); }
Ps1Address lamp(u32 n) { return ps1_r32(owner() + 0x378 + 4 * (n - 1)); }
Ps1Address g_target;
u32 g_hit_value;
void hit_target() {
  const Ps1Address r = g_target;
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x334), ps1_load<i16>(r + 0x336), ps1_load<i16>(r + 0x338), 40,
                         g_hit_value);
}
std::vector<i32> only(const std::vector<i32>& ids, std::initializer_list<i32> keep) {
  std::vector<i32> out;
  for (i32 id : ids)
    if (std::find(keep.begin(), keep.end(), id) != keep.end()) out.push_back(id);
  return out;
}
u32 live_effects_of_kind(u8 kind) {
  u32 n = 0;
  for (u32 i = 0; i < kEffectSlots; ++i) {
    const auto& e = ps1_rec<EffectSlot>((i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * 72);
    if ((e.flags & 1) && e.kind == kind) ++n;
  }
  return n;
}

}  // namespace

class LinkedFoes : public FoeTest {
 public:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kShot, &shot, "shot");
    rows_.add(kIdle, &idle, "idle");
    rows_.install();
    load(kSt09);
  }
  // Both data blocks, the walker's spawn row 0 (live and drawn, the close
  // fighter at (1000, 1400) facing +z) and row -1 (the shooter), the kinds' routine list and shared parameter row: 4 hit points
  // (64), knock-back 16, charge contact 20, sight row 6.
  void load(const LinkedOverlay& o) {
    stage(o.stage);
    kit_words(o.owner_block, {game_fn_addr(o.owner_modes[0]), game_fn_addr(o.owner_modes[1]),
                              game_fn_addr(o.owner_modes[2])});
    for (u32 i = 0; i < 3; ++i) ps1_w32(o.owner_block + 0x0C + 4 * i, game_fn_addr(o.owner_states[i]));
    kit_box(o.owner_block + 0x18, -60, 60, -60, 60, -200, 0);
    kit_words(o.owner_block + 0x24, {0xFF000100});  // lamps 256 ahead and 256 behind
    for (u32 i = 0; i < 5; ++i)
      ps1_w32(o.walker_block + 4 * i, o.walker_modes[i] ? game_fn_addr(o.walker_modes[i]) : 0);
    for (u32 i = 0; i < 14; ++i) ps1_w32(o.walker_block + 0x14 + 4 * i, game_fn_addr(o.walker_states[i]));
    kit_box(o.walker_block + 0x4C, -40, 40, -40, 40, -100, 0);
    kit_words(o.walker_block + 0x58, {0xFF400C0, 0x00000808, 0x03E80000, 0x000003E8});
    for (i32 n : {0, -1}) {
      const Ps1Address row = c_add(o.rows, 20 * n);
      kit_bytes(row, std::array<u8, 8>{3, 0x20, kWalkerKind, u8(n ? 1 : 0), 0, 2, 0, 128}.data(), 8);
      kit_words(row + 8, {0, 0x0000FFFF | u32{0x3E8} << 0 << 0, 0});
      ps1_w32(row + 8, 0);
      ps1_store<i16>(row + 0x0C, 1000);
      ps1_store<i16>(row + 0x0E, -1);
      ps1_store<i16>(row + 0x10, 1400);
    }
    class20_kind(kOwnerKind, game_fn_addr(o.owner_frame));
    ps1_w32(0x801C0000 + 4 * kWalkerKind, 0x801C0140);
    ps1_w32(0x801C0140, kIdle);
    kind_params(kOwnerKind, {{4, 16, 20, 0, 0, 0, 0, 6}, {4, 16, 20, 0, 0, 0, 0, 6}});  // the walker drops row 1
    ps1_w32(0x801C0200 + 4 * kWalkerKind, 0x801C0300);
    foe_model(kOwnerKind, {{}});
    foe_model(kWalkerKind, std::vector<Clip>(34, Clip{10}), 1);
    sight_row(6, 30, 30, 16);
    classes_meet(2, 4);
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, 0, 0, 0, 0, 0, 0, 0, 0, kShot});
  }
  // The owner as its spawn row leaves it at (1000, 600): subtype 0x30 (lamp
  // byte 3), walker row `row`, link byte `link`.
  static Ps1Address spawn(u8 row, u8 link) {
    const Ps1Address r = kit_place(kPool20, kOwnerSlot, 3, kOwnerKind);
    put(r, 1000, -1, 600);
    ps1_w8(r + 3, 0x30);
    ps1_w8(r + 0x0C, row);
    ps1_w8(r + 0x0F, link);
    return r;
  }
  static std::string frames(Ps1Address r, int n, void (*f)() = nullptr) { return run(r, n, f); }
  // Hits `r` with `value` until its life is gone or `limit` tries, a hit read
  // every other frame.
  static void strike(Ps1Address r, u32 value, int times) {
    g_target = r;
    g_hit_value = value;
    for (int i = 0; i < times; ++i) {
      kit_object_frame(&hit_target);
      kit_object_frame();
    }
  }
  KitRows rows_;
};

TEST_F(LinkedFoes, TheOwnerMakesItsFourLampsAndItsWalkerAndStepsIt) {
  player_at(1000, -1, 1900, 2048);
  const Ps1Address r = spawn(0, 0);
  EXPECT_EQ(frames(r, 1), "1:1/0/0");
  const Ps1Address f = walker();
  ASSERT_NE(f, 0u);
  for (u32 n = 1; n <= 4; ++n) {
    const auto& e = ps1_rec<EffectSlot>(lamp(n));
    EXPECT_EQ(e.flags, 9);
    EXPECT_EQ(e.kind, 15);
    EXPECT_EQ(e.subtype, 1);
    EXPECT_EQ(ps1_r8(lamp(n) + 0x0C), 3);
  }
  EXPECT_EQ(ps1_r8(r + 0x0D), ps1_r8(lamp(3) + 1));
  EXPECT_EQ(ps1_r8(r + 0x0E), ps1_r8(lamp(4) + 1));
  EXPECT_EQ(ps1_r8(f + 2), kWalkerKind);
  EXPECT_EQ(ps1_r8(f + 0x0D), ps1_r8(r + 1));
  EXPECT_EQ(pos(f), (std::vector<i32>{1000, -1, 1400}));
  EXPECT_EQ(ps1_load<i16>(f + 0x56), 2048);
  // The owner steps the walker's set-up in the same frame, binding the lamps by id.
  EXPECT_EQ(ps1_r8(f + 8), 1);
  EXPECT_EQ(ps1_r32(f + 0x368), r);
  EXPECT_EQ(ps1_r32(f + 0x36C), lamp(3));
  EXPECT_EQ(ps1_r32(f + 0x370), lamp(4));
  EXPECT_EQ(ps1_r16(f + 0x328), 0x26);
  EXPECT_EQ(ps1_load<i16>(f + 0x6E), 64);
  frames(r, 1);
  // Own lamps 138 above the turning part, 256 ahead and behind; the walker's
  // 32 above its head, 64 and 16 to its sides.
  const i16* l1 = ps1_rec<EffectSlot>(lamp(1)).pos_a;
  EXPECT_EQ(l1[1], -1 - 138);
  const i32 dx = l1[0] - 1000, dz = l1[2] - 600;  // along the part's yaw of 64 (one frame of turning)
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 16.0, 1.0);
  const i16* l3 = ps1_rec<EffectSlot>(lamp(3)).pos_a;
  EXPECT_EQ(l3[1], ps1_load<i16>(f + 0x192) - 32);
  EXPECT_EQ(ps1_r8(r + 9), 0);
  EXPECT_EQ(ps1_load<i16>(r + 0x36E), 64);  // the part turns 64 a frame
}

TEST_F(LinkedFoes, TheWalkerHuntsIsKnockedBackAndDefeatedFirstThenTheOwnerFallsWithItsLamps) {
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(0, 0);
  frames(r, 1);
  const Ps1Address f = walker();
  const Ps1Address l1 = lamp(1), l3 = lamp(3), l4 = lamp(4);
  ps1_w8(l1 + 9, 5);
  // 30 idle frames, then (seen) the five-frame turn that flashes the lamps, then the chase.
  const std::string hunt = frames(f, 40);
  EXPECT_NE(hunt.find(":1/4/"), std::string::npos) << hunt;
  EXPECT_NE(hunt.find(":1/1/"), std::string::npos) << hunt;
  EXPECT_EQ(ps1_r8(l1 + 9), 0);
  EXPECT_EQ(ps1_r8(r + 0x0F) & kOwnerFlashLamps, 0);
  EXPECT_EQ(ps1_r32(f + 0x380), kPlayerRecordAddr);
  // A knock-back hit hops it away, then it recovers and turns to the player again.
  kit_take_sounds();
  strike(f, 0x08000010, 1);
  EXPECT_EQ(ps1_load<i16>(f + 0x6E), 48);
  EXPECT_EQ(only(kit_take_sounds(), {160, 162}), std::vector<i32>{162});
  EXPECT_TRUE(ps1_r8(f + 9) == 6 || ps1_r8(f + 9) == 7);
  const std::string back = frames(f, 80);
  EXPECT_NE(back.find(":1/4/"), std::string::npos) << back;
  // The killing hit: forced knock-back, hits off, five frames later the burst.
  strike(f, 0x08000040, 1);
  EXPECT_EQ(ps1_r16(f + 0x328) & 0x802, 0x800);
  EXPECT_TRUE(ps1_r8(f + 9) == 6 || ps1_r8(f + 9) == 7);
  frames(r, 4);
  EXPECT_EQ(ps1_r8(f) & 1, 0);
  EXPECT_EQ(ps1_r8(l3) & 1, 0);
  EXPECT_EQ(ps1_r8(l4) & 1, 0);
  EXPECT_EQ(ps1_r8(r + 0x0F) & kOwnerLinkedGone, kOwnerLinkedGone);
  EXPECT_EQ(foe_drops().substr(0, 10), "drop row 0");
  EXPECT_EQ(only(kit_take_sounds(), {161}), std::vector<i32>{161});
  EXPECT_EQ(live_effects_of_kind(0x80), 1u);
  // The owner no longer steps it; its own defeat: the jump, then it goes with its lamps.
  frames(r, 5);
  const i32 y0 = pos(r)[1];
  strike(r, 0x08000040, 1);
  EXPECT_EQ(ps1_r8(r + 9), 1);
  EXPECT_EQ(ps1_r8(r + 0xFB), 0xFF);  // joint 0 hidden
  EXPECT_EQ(only(kit_take_sounds(), {162}), std::vector<i32>{162});
  EXPECT_EQ(frames(r, 9), "1:1/1/1");
  EXPECT_EQ(pos(r)[1], y0 - (30 + 27 + 24 + 21 + 18 + 15 + 12 + 9 + 6 + 3));
  EXPECT_EQ(frames(r, 1), "1:1/1/2");
  EXPECT_EQ(ps1_r8(r) & 1, 0);
  EXPECT_EQ(live_effects_of_kind(15), 0u);
  EXPECT_EQ(live_effects_of_kind(0x80), 3u);
  EXPECT_NE(foe_drops(), "");
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0u);
}

TEST_F(LinkedFoes, TheOwnerDefeatedFirstTurnsItsWalkerBerserkAndWaitsHiddenUntilItIsGone) {
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(0, 0);
  frames(r, 3);
  const Ps1Address f = walker();
  strike(r, 0x08000040, 1);
  EXPECT_EQ(ps1_r8(r + 9), 1);
  frames(r, 12);  // the jump's ten frames
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  EXPECT_EQ(ps1_r8(r) & 3, 1);  // live, hidden
  EXPECT_EQ(ps1_r8(r + 0x0F) & kOwnerDefeated, kOwnerDefeated);
  EXPECT_EQ(ps1_r8(f + 8), 4);
  // The walker's flash requests no longer reach the owner's lamps.
  ps1_w8(lamp(1) + 9, 5);
  ps1_w8(r + 0x0F, ps1_r8(r + 0x0F) | kOwnerFlashLamps);
  frames(r, 1);
  EXPECT_EQ(ps1_r8(lamp(1) + 9), 5);
  EXPECT_EQ(ps1_r8(r + 0x0F) & kOwnerFlashLamps, 0);
  // Berserk: the head spins, it charges again and again.
  const i16 head = ps1_load<i16>(f + 0x364);
  const std::string mad = frames(f, 30);
  EXPECT_NE(ps1_load<i16>(f + 0x364), head);
  EXPECT_NE(mad.find(":4/2/"), std::string::npos) << mad;
  // Its defeat in this mode drops row 1; the owner goes at its next frame.
  strike(f, 0x08000040, 1);
  frames(r, 40);
  EXPECT_EQ(ps1_r8(f) & 1, 0);
  EXPECT_EQ(foe_drops().substr(0, 10), "drop row 1");
  EXPECT_EQ(ps1_r8(r) & 1, 0);
  EXPECT_EQ(live_effects_of_kind(15), 0u);
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0u);
}

TEST_F(LinkedFoes, ThePlainFormFiresOpposedPairsAndGoesWhenItsJumpEnds) {
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(0, kOwnerPlain);
  frames(r, 1);
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(ps1_r32(r + 0x374), 0u);
  EXPECT_EQ(live_effects_of_kind(15), 0u);
  EXPECT_EQ(ps1_r32(kPool20.occupancy), pool_bit(kOwnerSlot));
  // The part turns 64 a frame; at each quarter a 15-frame pause and a pair.
  frames(r, 40);
  const std::string shots = foe_logged("shot");
  EXPECT_EQ(shots.substr(0, 17), "shot 1 1024 shot ") << shots;
  EXPECT_EQ(shots.substr(17, 6), "1 3072") << shots;
  strike(r, 0x08000040, 1);
  // Ten frames rising (the hit's frame and nine more), then it goes at once.
  EXPECT_EQ(frames(r, 10), "1:1/1/1 10:1/1/2");
  EXPECT_EQ(ps1_r8(r) & 1, 0);
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0u);
}

TEST_F(LinkedFoes, WhatCannotBeTakenAtTheSetUpLeavesNothingBehind) {
  player_at(1000, -1, 1900, 0);
  // Two effect slots free: the owner frees itself and the two lamps it took.
  ps1_w32(kEffectBank0.occupancy, 0xFFFFFFFC);
  ps1_w32(kEffectBank1.occupancy, 0xFFFFFFFF);
  Ps1Address r = spawn(0, 0);
  frames(r, 1);
  EXPECT_EQ(ps1_r32(kEffectBank0.occupancy), 0xFFFFFFFCu);
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0u);
  // The class-0x20 pool full but for the owner: the owner and its four lamps go.
  SetUp();
  ps1_w32(kPool20.occupancy, 0xFFFF0000 & ~pool_bit(kOwnerSlot));
  r = spawn(0, 0);
  frames(r, 1);
  EXPECT_EQ(ps1_r32(kEffectBank0.occupancy), 0u);
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0xFFFF0000u & ~pool_bit(kOwnerSlot));
  // Row byte 0xFF: the row 20 bytes before the list, the shooter.
  SetUp();
  r = spawn(0xFF, 0);
  frames(r, 1);
  EXPECT_EQ(ps1_r8(walker() + 3), 1);
}

TEST_F(LinkedFoes, AWalkerWhoseLampWasTakenByAnotherEffectLeavesThatEffectAlone) {
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(0, 0);
  frames(r, 2);
  const Ps1Address l3 = lamp(3);
  func_80031988(l3);
  Pool_flush_pending_frees();
  const Ps1Address other = func_80031618();
  ASSERT_EQ(other, l3);
  auto& e = ps1_rec<EffectSlot>(other);
  e.flags = 1;
  e.kind = 0x80;
  e.pos_a[0] = 7;
  frames(r, 40);
  EXPECT_EQ(e.pos_a[0], 7);
  EXPECT_EQ(e.kind, 0x80);
  EXPECT_EQ(ps1_r8(walker() + 8), 1);
}

TEST_F(LinkedFoes, UnderOverlay1DTheSameFoesReadThatOverlaysData) {
  load(kSt1d);
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(0, 0);
  frames(r, 2);
  EXPECT_EQ(ps1_r32(r + 0x78), 0x80114C7Cu + 0x18);
  EXPECT_EQ(ps1_r32(walker() + 0x78), 0x80114BA0u + 0x4C);
  EXPECT_EQ(ps1_r8(walker() + 8), 1);
}

TEST_F(LinkedFoes, TheHeadFollowsThePlayerOnlyWithinItsLimitsAndAHeldSlideEndsInAQuarterTurn) {
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(0, 0);
  frames(r, 2);
  const Ps1Address f = walker();
  // Holding still (state 3), the player walks round behind it: the head stops short.
  ps1_w16(f + 9, 3);
  for (int i = 0; i < 60; ++i) {
    player_at(1000 - 400 + (i < 30 ? 0 : 10 * (i - 30)), -1, 1000, 0);
    frames(r, 1);
  }
  player_at(1000, -1, 1000, 0);  // behind: straight back from the walker facing +z
  frames(r, 60);
  const i16 head = ps1_load<i16>(f + 0x364);
  EXPECT_TRUE(head >= -1280 && head <= 1279) << head;
  EXPECT_GE(std::abs(head), 1216) << head;  // turned as far as it may, within one step of the limit
  // A held slide to the left: the landing, the hold, then yaw + 1024.
  ps1_w16(f + 0x328, ps1_r16(f + 0x328) | 0x48);
  ps1_w16(f + 9, 12);
  const i16 yaw = ps1_load<i16>(f + 0x56);
  std::string s;
  for (int i = 0; i < 60 && ps1_r8(f + 9) == 12; ++i) s += frames(r, 1);
  EXPECT_EQ(ps1_load<i16>(f + 0x56), c_angle(yaw + 1024)) << s;
  EXPECT_EQ(ps1_r16(f + 0x328) & 0x40, 0);
  EXPECT_EQ(ps1_r8(f + 9), 3);
}
