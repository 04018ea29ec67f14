// The shot-overlay window and the shared shot steps: a shot kind reaches the
// loaded overlay's entry through the main kind table, a stale overlay's rows
// never answer, and the steps every overlay shares.
#include <string>

#include "bind/shl_03.h"
#include "tests/game/kit/stage_kit.h"
#include "tests/game/kit/weapon_kit.h"

namespace {

KitCallLog g_log;
i32 mode_routine(Ps1Address r) {
  g_log.add("mode " + std::to_string(ps1_r8(r + 0x08)) + " window " + std::to_string(ps1_r32(kShotWindowAddr)));
  return 0;
}
constexpr u32 kModeRoutine = 0x80030010;
constexpr u8 kShotKind = 0x31;

class Shots : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_log = {};
    rows_.add(kModeRoutine, &mode_routine, "mode_routine");
    rows_.install();
    Pool_reset_actor_pools(1);
    Hit_queues_reset();
  }
  // A shot as the player's fire leaves it: live, its kind, owner 0.
  Ps1Address shot() {
    const Ps1Address s = Pool_take_child_effect_slot();
    ps1_w8(s, 1);
    ps1_w8(s + 2, kShotKind);
    return s;
  }
  KitRows rows_;
};

TEST_F(Shots, AShotKindReachesTheLoadedOverlaysEntryAndItsModeTable) {
  ps1_w32(kMainKindTableAddr + 4 * kShotKind, kShotEntryAddr);
  const Ps1Address s = shot();
  struct Case {
    u32 weapon;
    Ps1Address mode_table;
    bool hit_target;
  };
  for (const Case& c : {Case{3, 0x800D8E34, true}, Case{4, 0x800D8C44, false}, Case{6, 0x800D90CC, true},
                        Case{7, 0x800D8C28, false}, Case{8, 0x800D90E8, true}}) {
    SCOPED_TRACE(c.weapon);
    g_log = {};
    Hit_queues_reset();
    // The weapon's pack put its overlay in the window; its data holds the mode table.
    std::memset(ps1_to_host(kShotWindowAddr), 0, 0x1000);
    kit_shot_overlay(c.weapon);
    kit_words(c.mode_table, {kModeRoutine});
    Actor_step_pool_10();
    EXPECT_EQ(g_log.joined(), "mode 0 window " + std::to_string(c.weapon + 3));
    EXPECT_EQ(ps1_r32(kHitTargetWriteAddr) != kHitTargetListAddr, c.hit_target);
  }
  EXPECT_EQ(ps1_r8(s + 0x08), 0);  // the mode routine owns the mode byte
}

TEST_F(Shots, AStaleOverlaysRoutinesNeverAnswer) {
  const u32 trail03 = game_fn_addr(&shl_03::Shl_spawn_trail_effect);
  EXPECT_TRUE(trail03 > kShotEntryAddr && trail03 < PC_R4_STAGE_WINDOW) << std::hex << trail03;
  kit_shot_overlay(3);
  EXPECT_EQ(pc_ps1_fn(trail03), reinterpret_cast<PcHostFn>(&shl_03::Shl_spawn_trail_effect));
  // Another weapon's pack replaced overlay 03: its row is gone with it.
  kit_shot_overlay(4);
  EXPECT_DEATH(pc_ps1_fn(trail03), "not a function entry of overlay shl_04");
  ps1_w32(kShotWindowAddr, 0);
  EXPECT_DEATH(pc_ps1_fn(kShotEntryAddr), "which has nothing loaded");
}

// Only a shot that took a marker slot gives one back, and only once: a shot
// fired without a target (+0x0D 0) or when none was free (-1) leaves the
// slot another shot holds.
TEST_F(Shots, OnlyTheShotThatTookAMarkerSlotGivesItBack) {
  const Ps1Address target_hits = 0x80120000;
  const Ps1Address a = shot(), b = shot(), c = shot();
  auto take = [&](Ps1Address s) {
    const i32 slot = Nearobj_slot_take(s, target_hits);
    ps1_store<i8>(s + 0x0D, c_s8(slot));
    if (slot >= 0) ps1_w8(s + 3, kShotHoldsMarker);
  };
  ps1_w32(kMarkerMaskAddr, 0xFF);
  take(a);
  ASSERT_EQ(ps1_load<i8>(a + 0x0D), 0);
  shot_release_marker(b);  // fired without a target
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0x800000FFu);
  shot_release_marker(a);
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0xFFu);
  EXPECT_EQ(ps1_r8(a + 3) & kShotHoldsMarker, 0);
  take(c);  // slot 0 again
  shot_release_marker(a);
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0x800000FFu) << "a second give-back of a's slot";
  // None free: the take leaves -1 and no slot to give back.
  ps1_w32(kMarkerMaskAddr, 0xFFFFFFFFu);
  const Ps1Address d = shot();
  take(d);
  ASSERT_EQ(ps1_load<i8>(d + 0x0D), -1);
  shot_release_marker(d);
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0xFFFFFFFFu);
}

TEST_F(Shots, DirectionTurnsStraightAheadByPitchAndTwelveBitsOfYaw) {
  kit_math_tables();
  struct Case {
    i32 pitch, yaw;
    i32 x, y, z;
  };
  // Bearing 0 is -z, 1024 -x, 3072 +x; a pitch of a quarter turn points it along +y.
  for (const Case& c : {Case{0, 0, 0, 0, -4096}, Case{0, 1024, -4096, 0, 0}, Case{0, 4096 + 3072, 4096, 0, 0},
                        Case{1024, 0, 0, 4096, 0}}) {
    SCOPED_TRACE(c.yaw);
    const GteVectorLong d = shot_direction(c.pitch, c.yaw);
    EXPECT_NEAR(d.vx, c.x, 1);
    EXPECT_NEAR(d.vy, c.y, 1);
    EXPECT_NEAR(d.vz, c.z, 1);
  }
}

TEST_F(Shots, FlightStepsMoveByVelocityAndRegisterASweepFromThePreviousPosition) {
  const Ps1Address s = shot();
  auto& r = ps1_rec<ShotRecord>(s);
  r.pos_fx[0] = 100 << 16;
  r.pos_fx[1] = -(20 << 16);
  r.pos_fx[2] = 0x7FFF0000;
  shot_positions_from_fx(s);
  shot_save_previous(s);
  r.vel[0] = 0x0180;  // 1.5 units a frame
  r.accel[1] = 0x200;
  r.vel[2] = 0x100;
  shot_accelerate(s);
  shot_move(s);
  EXPECT_EQ(r.pos_fx[0], (100 << 16) + (3 << 15));
  EXPECT_EQ(r.pos[0], 101);  // the high half, not rounded
  EXPECT_EQ(r.pos[1], -18);
  EXPECT_EQ(r.pos[2], -32768);  // the 16.16 word wraps as the console's
  EXPECT_EQ(r.prev_pos[0], 100);
  r.owner = 1;
  shot_register_sweep(s, 24, 0x88000007u);
  ASSERT_EQ(ps1_r32(kNearObjectCountAddr), 2u);
  const auto& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr);
  EXPECT_EQ(e.centre[0], 101);
  EXPECT_EQ(e.flags >> 13, 3);  // player 1's shots are class 3
  EXPECT_EQ(ps1_rec<NearObjectEntry>(kNearObjectQueueAddr + 12).centre[0], 100);
  EXPECT_EQ(ps1_r32(kNearObjectValuesAddr), 0x88000007u);
}

TEST_F(Shots, HeldWeaponsSpendOneEnergyAFrameExceptWhenEndless) {
  const Ps1Address P = kPlayerRecordAddr;
  kit_weapon_slot(P, 12, {0, 0, 0, 0, 0}, 2);
  EXPECT_EQ(shot_spend_held_energy(P, 12), 1);
  EXPECT_EQ(shot_spend_held_energy(P, 12), 0);
  kit_weapon_slot(P, 13, {0, 0, 0, 0, 0}, kWeaponEnergyEndless);
  EXPECT_EQ(shot_spend_held_energy(P, 13), kWeaponEnergyEndless);
  EXPECT_EQ(ps1_load<i16>(P + kPlayerWeaponSlots + 8 * 13 + 6), kWeaponEnergyEndless);
}

TEST_F(Shots, ImpactAndTrailEffectsAtTheShotAndNoneWhenTheSlotsAreFull) {
  const Ps1Address s = shot();
  auto& r = ps1_rec<ShotRecord>(s);
  r.pos[0] = 10;
  r.pos[1] = -20;
  r.pos[2] = 30;
  const Ps1Address impact = shot_spawn_impact(s, 2);
  ASSERT_NE(impact, 0u);
  EXPECT_EQ(ps1_r8(impact + 0x0D), 2);
  EXPECT_EQ(ps1_r8(impact + 0x0E), 1);
  ASSERT_NE(shl::Shl_spawn_trail_effect(s), 0u);
  EXPECT_EQ(kit_live_effects(), (std::vector<std::string>{"128/2 f5 @10,-20,30", "131/1 f1 @10,-20,30"}));
  while (func_80031618() != 0) {
  }
  EXPECT_EQ(shot_spawn_impact(s, 0), 0u);
  EXPECT_EQ(shl::Shl_spawn_trail_effect(s), 0u);
}

}  // namespace
