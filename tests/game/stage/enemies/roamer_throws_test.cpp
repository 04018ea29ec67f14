// The roamer's child and its hidden risers on the kit's stage: the child
// carried above its head every frame and thrown by the attack, let go on the
// release, a full class-0x60 pool, the riser's rise and sink as the stage's
// scripts drive it, the rise-and-throw of a fresh child at the player and the
// companion thrown at a target record.
#include "tests/game/stage/enemies/roamer_fixture.h"

namespace {

constexpr u32 kKind = 9;
constexpr u32 kSlot = 2;
const RoamerOverlay& kSt03 = kRoamerSt03;
const RoamerOverlay& kSt05 = kRoamerSt05;

class RoamerThrows : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRoamerChildRoutine, &roamer_child, "roamer child");
    rows_.install();
    load(kSt05);
  }
  // The overlay loaded in area 1 (stage 5's area 0 belongs to the villagers),
  // its roamer block's mode and state tables and wander weights, the roamer
  // kind (hit points 3) with a model of 49 clips, and the class-0x60 child kind.
  void load(const RoamerOverlay& o) {
    kit_stage(o.stage, 1);
    kit_area_map(1);
    for (u32 i = 0; i < 3; ++i) ps1_w32(o.block + 4 * i, game_fn_addr(o.modes[i]));
    for (u32 i = 0; i < 19; ++i) ps1_w32(o.block + 0x0C + 4 * i, game_fn_addr(o.states[i]));
    kit_bytes(o.block + 0x58, std::array<u8, 16>{}.data(), 16);
    class20_kind(kKind, game_fn_addr(o.frame));
    kind_params(kKind, {{3, 10, 6}});
    foe_model(kKind, std::vector<Clip>(49, Clip{4}));
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, 0, 0, 0, 0, 0, kRoamerChildRoutine});
  }
  // A roamer as its spawn row leaves it (mode 0), run through its init.
  static Ps1Address spawn(u8 subtype, u8 spawn0, i32 x, i32 y, i32 z) {
    const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind);
    ps1_w32(r + 8, 0);  // mode, state, step and sub-step as the take leaves them
    ps1_w8(r + 3, subtype);
    ps1_w8(r + 0x0C, spawn0);
    put(r, x, y, z);
    kit_object_frame();
    return r;
  }
  // A roamer as its init leaves it, put straight into `state`.
  static Ps1Address roamer(u8 state, i32 x, i32 y, i32 z, i32 yaw) {
    const Ps1Address r = spawn(0, 0, x, y, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    ps1_w8(r + 9, state);
    ps1_w8(r + 10, 0);
    return r;
  }
  // A riser hidden in the ground (subtype 0x40: the hidden wait).
  static Ps1Address riser(i32 x, i32 y, i32 z) { return spawn(0x40, 0, x, y, z); }
  static i16 s16(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
  static bool shown(Ps1Address r) { return ps1_r8(r) & 2; }
  static i32 fx_y(Ps1Address r) { return static_cast<i32>(ps1_r32(r + 0x20)); }
  static Ps1Address child_of(Ps1Address r) { return ps1_r32(r + 0x380); }
  // The record's i16 and 16.16 positions as "x,y,z x,y,z" (16.16 in whole units).
  static std::string where(Ps1Address r) {
    const auto& o = ps1_rec<ObjectRecord>(r);
    std::string s;
    for (int a = 0; a < 3; ++a) s += std::to_string(o.pos[a]) + (a < 2 ? "," : " ");
    for (int a = 0; a < 3; ++a) s += std::to_string(o.pos_fx[a] >> 16) + (a < 2 ? "," : "");
    return s;
  }
  static std::string at(i32 x, i32 y, i32 z) {
    const std::string p = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
    return p + " " + p;
  }
  // Where a carried child belongs: 100 over the roamer's i16 position.
  static std::string over(Ps1Address r) { return at(s16(r, 0x14), s16(r, 0x16) - 100, s16(r, 0x18)); }
  // Object frames until the roamer enters `state`, the child checked over its
  // head after each; the frames run, or -1.
  static int carried_until_state(Ps1Address r, u8 state, int limit) {
    const Ps1Address c = child_of(r);
    for (int f = 1; f <= limit; ++f) {
      kit_object_frame();
      EXPECT_EQ(where(c), over(r)) << f;
      EXPECT_EQ(ps1_r8(c + 8), kRoamerChildCarried) << f;
      if (ps1_r8(r + 9) == state) return f;
    }
    return -1;
  }
  KitRows rows_;
};

TEST_F(RoamerThrows, ASpawnedCarrierTakesItsChildAndItRidesOverItsHeadUntilTheLaunchThrowsItAlongItsYaw) {
  for (const RoamerOverlay* o : {&kSt03, &kSt05}) {
    SCOPED_TRACE(o->stage);
    SetUp();
    load(*o);
    player_at(3000, -1, 3000, 0);
    const Ps1Address r = spawn(0x00, 0x12, 600, -1, 700);
    const Ps1Address c = child_of(r);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(ps1_r8(r + 0x0C), 0x10);
    const auto& h = ps1_rec<ObjectHeader>(c);
    EXPECT_EQ(h.flags, 1);
    EXPECT_EQ(h.kind, kRoamerChildKind);
    EXPECT_EQ(h.subtype, kRoamerChildSubtype);
    EXPECT_EQ(h.mode, kRoamerChildCarried);
    EXPECT_EQ(where(c), at(600, -101, 700));
    EXPECT_EQ(ps1_r32(c + 0x9C), 32u);
    EXPECT_EQ(ps1_r32(c + 0xA0), 16u);
    ps1_w8(r + 9, 6);  // the attack, as a chase close in front starts it
    // The wind-up counts 14 frames down; the child goes in the 16th.
    for (int f = 1; f <= 15; ++f) {
      put(r, 600 + 5 * f, -1 - f, 700 - 3 * f);
      kit_object_frame();
      EXPECT_EQ(where(c), at(600 + 5 * f, -101 - f, 700 - 3 * f)) << f;
      EXPECT_EQ(ps1_r8(c + 8), kRoamerChildCarried) << f;
    }
    EXPECT_EQ(ps1_r8(r + 0xAD), 48);
    EXPECT_EQ(foe_logged("child"), "");
    kit_object_frame();
    EXPECT_EQ(foe_logged("child"), "child 1024 32/16");  // its own routine set it up in the same frame
    EXPECT_EQ(ps1_r8(r + 0x0C), 0);
    put(r, 0, -1, 0);
    // Seven frames on, the launch ends; without its child the calm roamer is
    // timid now and keeps away.
    EXPECT_EQ(run(r, 8), "1:1/6/2 8:1/3/0");
    EXPECT_EQ(where(c), at(675, -116, 655));  // left where it was let go
  }
}

TEST_F(RoamerThrows, ABoldCarrierInReachChasesThePlayerAndThrowsFromTheWiderRange) {
  player_at(1000, -1, 1500, 2048);
  const Ps1Address r = spawn(0x02, 0x14, 1000, -1, 1000);  // facing +z, the player 500 ahead
  ps1_w16(r + 0x348, ps1_r16(r + 0x348) | kRoamerInReach);
  EXPECT_EQ(carried_until_state(r, 2, 130), 121);  // after the idle
  // Out of the leap's reach (0x8000) but inside the throw's, facing him: the
  // chase's first frame starts the attack.
  EXPECT_EQ(carried_until_state(r, 6, 5), 1);
  EXPECT_EQ(ps1_r32(r + 0x37C), 0x80000u);
  EXPECT_EQ(ps1_r8(r + 0xAC), 9);
  EXPECT_EQ(carried_until_state(r, 2, 15), -1);
  EXPECT_EQ(foe_logged("child"), "");
  kit_object_frame();
  EXPECT_EQ(foe_logged("child"), "child 2048 32/16");
  EXPECT_EQ(frames_until_state(r, 2, 10), 8);  // bold still: the chase again,
  kit_object_frame();
  EXPECT_EQ(ps1_r32(r + 0x37C), 0x8000u);  // now with the leap's range
  EXPECT_EQ(ps1_r8(r + 0xAC), 2);
}

TEST_F(RoamerThrows, ReleasingACarryingRoamerHandsTheChildToItsOwnRoutineAsItIs) {
  const Ps1Address r = spawn(0x00, 0x10, 600, -1, 700);
  const Ps1Address c = child_of(r);
  ps1_store<i16>(c + 0x64, 77);
  ps1_w8(r + 8, 2);
  kit_object_frame();
  EXPECT_EQ(foe_logged("child"), "child 77 32/16");
  EXPECT_EQ(ps1_r32(kPool20.occupancy) & pool_bit(kSlot), 0u);
  const u32 child_slot = (c - kPool60.first) / kPool60.size;
  EXPECT_NE(ps1_r32(kPool60.occupancy) & pool_bit(child_slot), 0u);
}

TEST_F(RoamerThrows, WithTheChildPoolFullACarrierSpawnsEmptyHandedAndARiserHidesAgainAtOnce) {
  for (u32 i = 0; i < 32; ++i) kit_place(kPool60, i, 1, 0, 0);
  Ps1Address r = spawn(0x00, 0x10, 600, -1, 700);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r8(r + 0x0C), 0);
  EXPECT_EQ(child_of(r), 0u);
  EXPECT_EQ(run(r, 5), "1:1/0/1");  // an empty-handed idle

  r = riser(600, -1, 700);
  ps1_w8(r + 9, 17);
  ps1_w8(r + 10, 0);
  ps1_w8(r + 0x0D, 7);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 9), 15);
  EXPECT_EQ(ps1_r8(r + 10), 0);
  EXPECT_EQ(ps1_r8(r + 0x0D), 1);
  EXPECT_FALSE(shown(r));
  EXPECT_EQ(where(r), at(600, -1, 700));
  EXPECT_EQ(run(r, 3), "1:1/15/0");
}

TEST_F(RoamerThrows, AHiddenRiserRisesAndSinksOnlyWhenTheScriptWritesItsSteps) {
  for (const RoamerOverlay* o : {&kSt03, &kSt05}) {
    SCOPED_TRACE(o->stage);
    SetUp();
    load(*o);
    const Ps1Address r = spawn(0x30, 0, 600, -1, 700);
    EXPECT_EQ(run(r, 4), "1:1/16/0");
    EXPECT_FALSE(shown(r));
    ps1_w8(r + 10, 1);
    kit_object_frame();
    EXPECT_TRUE(shown(r));
    EXPECT_EQ(ps1_r8(r + 0xAC), 17);
    EXPECT_EQ(ps1_r8(r + 0x10B), 0xFF);
    EXPECT_EQ(ps1_r8(r + 0x10F), 0xFF);
    EXPECT_EQ(s16(r, 0x16), -5);
    // Seven more frames up 4 each, then it stands in step 3 until told to sink.
    EXPECT_EQ(run(r, 12), "1:1/16/2 8:1/16/3");
    EXPECT_EQ(s16(r, 0x16), -33);
    EXPECT_EQ(ps1_r8(r + 0xAC), 10);
    ps1_w8(r + 10, 4);
    EXPECT_EQ(run(r, 12), "1:1/16/5 9:1/16/6");
    EXPECT_EQ(s16(r, 0x16), 31);
    EXPECT_FALSE(shown(r));
    EXPECT_EQ(fx_y(r), -1 * 65536);  // only the i16 y moves
  }
}

TEST_F(RoamerThrows, ARiserCalledUpThrowsAFreshChildAtThePlayerWithTheSmallerLaunchAndHidesAgain) {
  player_at(-400, -1, 700, 0);  // bearing 1024 from the roamer, a quarter turn off its yaw 0
  const Ps1Address r = riser(600, -1, 700);
  ps1_w8(r, 3);
  kit_object_frame();
  EXPECT_FALSE(shown(r));  // the hidden wait keeps it out of sight
  ps1_w8(r + 9, 17);  // as the stage's script calls it up
  ps1_w8(r + 10, 0);
  kit_object_frame();
  const Ps1Address c = child_of(r);
  ASSERT_NE(c, 0u);
  const auto& h = ps1_rec<ObjectHeader>(c);
  EXPECT_EQ(h.flags, 1);
  EXPECT_EQ(h.mode, kRoamerChildCarried);
  EXPECT_EQ(h.kind, kRoamerChildKind);
  EXPECT_EQ(h.subtype, kRoamerChildSubtype);
  EXPECT_TRUE(shown(r));
  EXPECT_EQ(ps1_r8(r + 0xAC), 48);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
  // Rising 4 a frame with the child over its head, turning 64 a frame.
  for (int f = 1; f <= 14; ++f) {
    if (f > 1) kit_object_frame();
    EXPECT_EQ(where(r), at(600, -1 - 4 * f, 700)) << f;
    EXPECT_EQ(where(c), at(600, -101 - 4 * f, 700)) << f;
    EXPECT_EQ(s16(r, 0x56), 64 * f) << f;
  }
  EXPECT_EQ(foe_logged("child"), "");
  kit_object_frame();
  EXPECT_EQ(foe_logged("child"), "child 896 24/8");
  EXPECT_EQ(run(r, 26), "1:1/17/2 8:1/17/3 16:1/15/0");  // and it waits there
  EXPECT_EQ(ps1_r8(r + 0x0D), 1);
  EXPECT_FALSE(shown(r));
  EXPECT_EQ(where(r), at(600, 7, 700));  // 56 up, 64 down
  EXPECT_EQ(where(c), at(600, -157, 700));
}

TEST_F(RoamerThrows, ACompanionThrowCarriesTheCompanionUpAndAimsItOverTheTargetsFirstJoint) {
  constexpr Ps1Address kCompanion = 0x801C3000, kTarget = 0x801C3400, kOther = 0x801C3800, kWord = 0x80138094,
                       kTable = 0x801380A0;
  ps1_w32(kWord, kCompanion);
  kit_words(kTable, {kOther, kTarget});
  put(kTarget, 1600, -1, 700);
  kit_words(kTarget + 0x180, {u32(c_u16(-50)) << 16 | 1600, 700});
  ps1_w8(kTarget + 0x0D, 0);
  ps1_w8(kOther + 0x0F, 0xC1);
  kit_bytes(kCompanion + 9, std::array<u8, 3>{9, 3, 2}.data(), 3);
  const auto motion = [&] {
    return std::array<u8, 3>{ps1_r8(kCompanion + 9), ps1_r8(kCompanion + 10), ps1_r8(kCompanion + 11)};
  };

  // A riser that also holds a child of its own: the throw takes it out of its hands.
  const Ps1Address r = spawn(0x40, 0x10, 600, -1, 700);
  const Ps1Address c = child_of(r);
  ASSERT_NE(c, 0u);
  ps1_w8(r + 9, 18);
  ps1_w8(r + 0x0E, 1);
  ps1_w8(r + 0x0B, 5);
  kit_object_frame();
  EXPECT_TRUE(shown(r));
  EXPECT_EQ(ps1_r8(r + 0xAC), 48);
  EXPECT_EQ(ps1_r8(r + 0x10B), 0xFF);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
  EXPECT_EQ(motion(), (std::array<u8, 3>{5, 0, 0}));
  EXPECT_EQ(where(r), at(600, -1, 700));
  // Fifteen frames up 4, turning toward the target (bearing 3072, a quarter
  // turn the other way) with the companion held 80 over it.
  for (int f = 1; f <= 15; ++f) {
    kit_object_frame();
    EXPECT_EQ(where(r), at(600, -1 - 4 * f, 700)) << f;
    EXPECT_EQ(where(kCompanion), at(600, -81 - 4 * f, 700)) << f;
    EXPECT_EQ(s16(r, 0x56), -64 * f) << f;
    EXPECT_EQ(s16(kCompanion, 0x56), s16(r, 0x56)) << f;
  }
  kit_object_frame();
  EXPECT_EQ(motion(), (std::array<u8, 3>{2, 0, 0}));
  EXPECT_EQ(ps1_r8(r + 0x0C), 0);
  EXPECT_EQ(s16(r, 0x34C), 7);  // the throw's frame already counted one of 8
  EXPECT_EQ(where(kCompanion), at(600, -141, 700));
  // The aim point is the target's first joint raised 320; the launch is the one
  // the aim routine works out for it at speed 24.
  EXPECT_EQ((std::vector<i32>{s16(kTarget, 0xC4), s16(kTarget, 0xC6), s16(kTarget, 0xC8)}),
            (std::vector<i32>{1600, -370, 700}));
  constexpr Ps1Address kScratch = 0x801C3C00;
  kit_bytes(kScratch, static_cast<const u8*>(ps1_to_host(kCompanion + 0x14)), 6);
  const i32 frames = Math_compute_launch_velocity(kScratch, kTarget + 0xC4, kScratch + 8, kScratch + 16, 24, 0, 256);
  EXPECT_GT(frames, 0);
  EXPECT_EQ(std::memcmp(ps1_to_host(kCompanion + 0x44), ps1_to_host(kScratch + 8), 6), 0);
  EXPECT_EQ(s16(kTarget, 0xCA), s16(kScratch, 16));
  EXPECT_EQ(s16(kCompanion, 0x4E), 256);
  EXPECT_EQ(ps1_r8(kOther + 0x0F), 0x81);
  EXPECT_EQ(run(r, 16), "1:1/18/2 8:1/18/3 16:1/15/0");
  EXPECT_EQ(ps1_r8(r + 0x0B), 0);
  EXPECT_EQ(ps1_r8(r + 0x0D), 1);
  EXPECT_FALSE(shown(r));
  EXPECT_EQ(where(r), at(600, 3, 700));  // 60 up, 64 down
  EXPECT_EQ(where(c), at(600, -161, 700));  // no longer carried since the throw
  EXPECT_EQ(ps1_r8(c + 8), kRoamerChildCarried);
}

TEST_F(RoamerThrows, TheFirstFieldStageKeepsNoCompanionToThrow) {
  load(kSt03);
  const Ps1Address r = riser(600, -1, 700);
  ps1_w8(r + 9, 18);
  EXPECT_DEATH(kit_object_frame(), "no companion record");
}

}  // namespace
