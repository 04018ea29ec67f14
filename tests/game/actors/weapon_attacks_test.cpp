// Weapon attacks on a flat floor: the fire keyframe, the follow-up window,
// the energy that bars a follow-up, lunge and recoil slides, the kick's push
// back, the attack requests and selections, and the kick record's sphere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/stage_kit.h"
#include "tests/game/kit/weapon_kit.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr i32 kX = 2048, kZ = 2048;

void action_row(u32 weapon, std::vector<u8> bytes) {
  for (u32 i = 0; i < bytes.size(); ++i) ps1_w8(kWeaponActionRows + 12 * weapon + i, bytes[i]);
}
u8 b(u32 field) { return ps1_r8(P + field); }
i16 weapon_move() { return ps1_load<i16>(P + kPlayerWeaponMove); }

class WeaponAttacks : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    KitMap map(4, 4);
    map.terrain_all(0);
    kit_player(kX, -200, kZ);
    kit_player(kX, func_80048E6C(P), kZ);
    kit_weapons_endless();
  }
  // One action step of the weapon with the upper-body layer at keyframe k.
  static void at_key(void (*step)(Ps1Address), u8 k, u8 control = 0) {
    ps1_w8(P + kPlayerUpperKey, k);
    ps1_w8(P + kPlayerUpperControl, control);
    step(P);
  }
};

TEST_F(WeaponAttacks, TheShotLeavesOnTheFireKeyAndAHeldButtonAsksForTheFollowUpInItsWindow) {
  // Arm weapon: fire on 3, follow-up from 5 + the rate offset 1, window closes on 8.
  struct Case {
    const char* what;
    u8 has_follow_up;
    i16 energy;
    bool held, ready;
    const char* want;  // per frame from key 0: step, fire bits, follow-up request
  } cases[] = {
      {"held and ready", 1, 10, true, true, "0/0/0 0/0/0 0/0/0 2/20/0 2/0/0 2/0/0 3/0/1"},
      {"held, not ready", 1, 10, true, false, "0/0/0 0/0/0 0/0/0 2/20/0 2/0/0 2/0/0 3/0/0 3/0/0 4/0/0"},
      {"not held", 1, 10, false, true, "0/0/0 0/0/0 0/0/0 2/20/0 2/0/0 2/0/0 3/0/0 3/0/0 4/0/0"},
      {"no follow-up in the row", 0, 10, true, true, "0/0/0 0/0/0 0/0/0 2/20/0 4/0/0 4/0/0 4/0/0 4/0/0 4/0/0"},
      {"no energy left", 1, 0, true, true, "0/0/0 0/0/0 0/0/0 2/20/0 4/0/0 4/0/0 4/0/0 4/0/0 4/0/0"},
  };
  for (const Case& c : cases) {
    SetUp();
    action_row(1, {3, 5, 8, c.has_follow_up});
    kit_weapon_rows(1, {{0, 0x7FFF, 0, 9}, {0, 0x7FFF, 0, 1}});
    kit_weapon_slot(P, 1, {0, 0, 0, 1, 0}, c.energy);
    ps1_w8(P + kPlayerNormalWeaponId, 1);
    ps1_w16(P + kPlayerNormalMask, 0x0040);
    ps1_w16(P + kPlayerSpecialMask, 0x0080);
    ps1_w16(P + kPlayerInputHeld, c.held ? 0x0040 : 0x0080);
    ps1_w8(P + kPlayerWeaponReady, c.ready ? 0x05 : 0x03);
    Weapon_apply_attack_selection(P, 4);
    EXPECT_EQ(b(kPlayerWeaponAction), 0x86);
    std::string got;
    for (u8 k = 0; k < 9 && b(kPlayerWeaponAction) != 0; ++k) {
      at_key(Weapon_step_normal_attack, k);
      if (!got.empty()) got += ' ';
      char buf[32];
      std::snprintf(buf, sizeof buf, "%u/%x/%u", b(kPlayerWeaponStep), b(kPlayerWeaponAction) & 0x30,
                    b(kPlayerFollowUp));
      got += buf;
    }
    EXPECT_EQ(got, c.want) << c.what;
    if (std::string(c.want).back() == '1') {
      EXPECT_EQ(b(kPlayerWeaponAction), 0) << c.what;  // the machine starts the follow-up
      continue;
    }
    at_key(Weapon_step_normal_attack, 9);
    EXPECT_EQ(b(kPlayerWeaponAction), 0x86) << c.what;  // the clip still plays
    at_key(Weapon_step_normal_attack, 9, 0xFF);
    EXPECT_EQ(b(kPlayerWeaponAction), 0) << c.what;
    EXPECT_EQ(b(kPlayerFollowUp), 0) << c.what;
  }
}

TEST_F(WeaponAttacks, LungeAndRecoilSlideThePlayerAlongItsFacing) {
  struct Case {
    const char* what;
    void (*step)(Ps1Address);
    u8 vehicle;
    std::vector<i16> moves;  // +0x44 after each frame, keys 0..7, the clip holding from key 7
    i32 travelled;           // along -z (facing 0), in position units
  } cases[] = {
      {"lunge", Weapon_step_special_lunge, 0, {144, 144, 144, 0, 0, 96, 96, 0}, (3 * 144 + 2 * 96) / 16},
      {"lunge on the boat", Weapon_step_special_lunge, 1, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"recoil", Weapon_step_special_recoil, 0, {0, 0, -544, -320, -96, 0, 0, 0}, -(544 + 320 + 96) / 16},
  };
  for (const Case& c : cases) {
    SetUp();
    action_row(3, {2, 3, 5});
    ps1_w8(P + kPlayerSpecialWeaponId, 3);
    ps1_w8(kVehicleByteAddr, c.vehicle);
    Weapon_apply_attack_selection(P, 6);
    std::vector<i16> got;
    for (u8 k = 0; k < 8; ++k) {
      at_key(c.step, k, k == 7 ? 0xFF : 0);
      got.push_back(weapon_move());
      if (k == 2) EXPECT_EQ(b(kPlayerWeaponAction) & 0x10, 0x10) << c.what;
    }
    EXPECT_EQ(got, c.moves) << c.what;
    EXPECT_EQ(b(kPlayerWeaponAction), 0) << c.what;
    EXPECT_NEAR(kZ - kit_pl().pos[2], c.travelled, 1) << c.what;
    EXPECT_EQ(kit_pl().pos[0], kX) << c.what;
  }
}

TEST_F(WeaponAttacks, AKickThatConnectedPushesThePlayerBackThenEasesOff) {
  action_row(0, {1, 2, 3, 0});
  ps1_w8(P + kPlayerNormalWeaponId, 0);
  Weapon_apply_attack_selection(P, 5);
  at_key(Weapon_step_normal_attack, 1);
  ps1_w32(P + kPlayerKickConnected, 1);  // the kick met something in between
  std::vector<i16> got;
  for (int f = 0; f < 8; ++f) {
    at_key(Weapon_step_normal_attack, 2);
    got.push_back(weapon_move());
  }
  EXPECT_EQ(got, (std::vector<i16>{-768, -640, -512, -384, -256, -128, 0, 0}));
  EXPECT_EQ(ps1_r32(P + kPlayerKickConnected), 0u);
  EXPECT_EQ(kit_pl().pos[2], kZ + (768 + 640 + 512 + 384 + 256 + 128) / 16);
  // The special side leaves the word for the kick's finish; on the boat nothing moves.
  ps1_w8(P + kPlayerSpecialWeaponId, 0);
  ps1_w32(P + kPlayerKickConnected, 1);
  ps1_w8(kVehicleByteAddr, 1);
  const i16 z = kit_pl().pos[2];
  at_key(Weapon_step_special_attack, 2);
  EXPECT_EQ(weapon_move(), 0);
  EXPECT_EQ(kit_pl().pos[2], z);
  ps1_w8(kVehicleByteAddr, 0);
  at_key(Weapon_step_special_attack, 2);
  EXPECT_EQ(weapon_move(), -768);
  EXPECT_EQ(ps1_r32(P + kPlayerKickConnected), 1u);
}

TEST_F(WeaponAttacks, RequestsBySituationAndTheSelectionsTheyApply) {
  struct Case {
    i32 selection, context, may_move;
    u8 action, travel;
    i32 result;
    u8 weapon_action, upper_clip, action_after;
  } cases[] = {
      {4, 0, 0, 0, 0, 1, 0x82, 0x60, 0},   // standing: whole body
      {6, 0, 0, 0, 0, 1, 0x41, 0x40, 0},
      {4, 1, 1, 2, 1, 1, 0x86, 0x63, 2},   // running, quadrant 1
      {6, 1, 1, 8, 3, 1, 0x45, 0x42, 8},   // running jump, quadrant 3
      {4, 1, 0, 2, 0, 0, 0x00, 0x00, 0},   // may not move: the player stops
      {4, 2, 0, 7, 0, 0, 0x00, 0x00, 7},   // in the air: refused, nothing changed
      {4, 2, 1, 7, 0, 1, 0x86, 0x60, 7},
      {4, 3, 0, 7, 0, 1, 0x00, 0x00, 7},   // another context: nothing
      {0, 1, 1, 2, 0, 1, 0x86, 0x00, 2},   // a follow-up sets the byte alone
  };
  for (const Case& c : cases) {
    SetUp();
    ps1_w8(P + 0x09, c.action);
    ps1_w16(P + 0x0A, 0x0303);
    ps1_w8(P + kPlayerTravelQuadrant, c.travel);
    EXPECT_EQ(Weapon_dispatch_attack_request(P, c.selection, c.context, c.may_move), c.result) << c.context;
    EXPECT_EQ(b(kPlayerWeaponAction), c.weapon_action) << c.selection << "/" << c.context;
    EXPECT_EQ(b(kPlayerUpperClip), c.upper_clip) << c.selection << "/" << c.context;
    EXPECT_EQ(b(0x09), c.action_after);
    EXPECT_EQ(ps1_r16(P + 0x0A), c.action_after == 0 && c.action != 0 ? 0 : 0x0303);
  }
  // A whole-body attack asks the body layer for the clip when it is settled.
  SetUp();
  anim_state(P).prev_clip = anim_state(P).clip = 5;
  Weapon_apply_attack_selection(P, 5);
  EXPECT_EQ(anim_state(P).clip, 0x60);
  SetUp();
  anim_state(P).prev_clip = 4;
  anim_state(P).clip = 5;
  Weapon_apply_attack_selection(P, 7);
  EXPECT_EQ(anim_state(P).clip, 5);  // a body clip change is pending: left alone
}

TEST_F(WeaponAttacks, WeaponIdsPastTheRoutineTablesAreFatal) {
  ps1_w8(P + kPlayerNormalWeaponId, 2);
  EXPECT_DEATH(Weapon_dispatch_normal(P), "normal weapon routine table: weapon id 2 outside its 2 entries");
  ps1_w8(P + kPlayerSpecialWeaponId, 14);
  EXPECT_DEATH(Weapon_dispatch_special(P), "special weapon routine table: weapon id 14 outside its 14 entries");
  // Inside, the table's routine runs with the record.
  kit_words(kSpecialWeaponRoutineTable + 4 * 13, {game_fn_addr(Weapon_step_special_recoil)});
  action_row(13, {0});
  ps1_w8(P + kPlayerSpecialWeaponId, 13);
  Weapon_dispatch_special(P);
  EXPECT_EQ(weapon_move(), -544);
}

}  // namespace

namespace {

class Kick : public WeaponAttacks {
 protected:
  Ps1Address kick_ = 0, foe_ = 0;
  void SetUp() override {
    WeaponAttacks::SetUp();
    Pool_reset_actor_pools(1);
    kit_player(kX, -200, kZ);
    kit_player(kX, func_80048E6C(P), kZ);
    Nearobj_state_clear();
    Hit_queues_reset();
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    kit_sound_queue_reset();
    ps1_w8(kClassMatrixAddr + 4, 0x80 >> 2);  // foe bodies meet the player's kick
    ps1_w8(kClassMatrixAddr + 2, 0x80 >> 4);
    // The feet: joint 11 ahead of the player, joint 14 beside it.
    for (u32 a = 0; a < 3; ++a) {
      ps1_store<i16>(P + kPlayerSpecialFoot + 2 * a, c_s16(kit_pl().pos[a] + (a == 2 ? -60 : 0)));
      ps1_store<i16>(P + kPlayerNormalFoot + 2 * a, c_s16(kit_pl().pos[a] + (a == 0 ? 60 : 0)));
    }
    kick_ = Pool_take_child_effect_slot();
    ps1_w8(kick_, 1);
    ps1_w8(kick_ + 0x0C, 0);       // the player's
    ps1_store<i8>(kick_ + 0x0D, -1);  // no marker slot was free
    ps1_w8(kick_ + 0x1A, 1);       // special side
    foe_ = Pool_take_class20_actor();
  }
  // The foe's body sphere 40 across at (x, z), as its own step registers it.
  void foe_sphere(i32 x, i32 z) {
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(foe_ + 0x14 + 2 * a, c_s16(a == 0 ? x : a == 2 ? z : kit_pl().pos[1]));
    Nearobj_append_pair(foe_ + 0x14, 40, foe_ + 0x14, 40, 0, 0x8000, ps1_r8(foe_ + 1), foe_ + 0x100, 0x04000003, 0,
                        0x80);
  }
};

TEST_F(Kick, ItsSphereSweepsToTheFootAndAHitReachesTheFoeAndTheKickAFrameLate) {
  ps1_w32(kMarkerMaskAddr, 0xFFFFFFFFu);
  Weapon_kick_init(kick_);
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0xFFFFFFFFu);  // no slot: no marker bit cleared
  ps1_w32(kMarkerMaskAddr, 0);
  EXPECT_EQ(ps1_r8(kick_ + 0x08), 1);
  EXPECT_EQ(ps1_r8(kick_ + 0x0B), 11);
  EXPECT_EQ(ps1_load<i16>(kick_ + 0x14 + 4), kZ - 60);  // joint 11, the special side
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kKickSound});
  ASSERT_EQ(ps1_r32(kNearObjectCountAddr), 2u);
  EXPECT_EQ(ps1_r32(kNearObjectValuesAddr), 0x28000008u);
  EXPECT_EQ(ps1_rec<NearObjectEntry>(kNearObjectQueueAddr).flags >> 13, 2);
  // Frame 1: the foe stands at the foot; the pair pass writes both hit words.
  foe_sphere(kX, kZ - 60);
  Nearobj_collide_pairs();
  EXPECT_EQ(ps1_r32(foe_ + 0x100), 0x28000010u);  // both spheres of the sweep met it: 8 each
  // Frame 2: the kick reads its hit, leaves its effect and tells the player.
  Nearobj_state_clear();
  kit_words(kKickRoutineTable, {game_fn_addr(Weapon_kick_init), game_fn_addr(Weapon_kick_step),
                                game_fn_addr(Weapon_kick_finish)});
  Weapon_kick_dispatch(kick_);
  EXPECT_EQ(ps1_r8(kick_ + 0x08), 2);
  EXPECT_EQ(ps1_r32(P + kPlayerKickConnected), 1u);
  const auto fx = kit_live_effects();
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_EQ(fx[0].substr(0, 4), "132/");
  Weapon_kick_dispatch(kick_);
  EXPECT_EQ(ps1_r32(P + kPlayerKickConnected), 0u);
  EXPECT_NE(ps1_r32(kPool10.pending), 0u);
}

}  // namespace
