// The oscillating actor over frames: set up on its first frame from its spawn
// bytes (or its stage's own set-up), then forward, turning and bobbing on the
// wave table about its set-up height, with its clip running.
#include <cmath>
#include <numbers>
#include <string>

#include "game/stages/st0b/st0b.h"
#include "game/stages/st0d/st0d.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr Ps1Address kTable20 = 0x80179000, kList = 0x80179100, kModel = 0x80179400;
constexpr u8 kKind = 5;

// The wave entry as a sine of 64ths of a turn, in 4096ths.
i32 wave(i32 i) { return static_cast<i32>(std::lround(4096 * std::sin(i * std::numbers::pi / 32))); }

class OscillatingActor : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    Pool_reset_actor_pools(0);
    // The frame loop's 64-entry wave table, as its start-up fills it.
    for (u32 i = 0; i < 64; ++i) ps1_w16(kSinTable + 2 * i, c_u16(rsin(static_cast<i32>(64 * i))));
    // One clip of two frames; the area's model table binds it.
    const Ps1Address proto = kPool20.first + 3 * kPool20.size;
    kit_anim(proto, {KitClip{{KitFrame{0, 1}, KitFrame{0, 1, 0, 0xFF}}, {kit_pose({{0, 0, 0}})}}}, {KitBone{}}, {});
    for (Ps1Address table : {kAreaModelEntryTableAddr, kStageModelEntryTableAddr}) {
      const u32 row[5] = {1, 0x20u | kKind << 8, kModel, kModel + 0x100, ps1_r32(proto + 0x90)};
      kit_bytes(table, row, 20);
    }
    kit_bytes(kModel + 16, ps1_to_host(proto + 0xF8), 96);
    ps1_w32(kModel + 0x100, ps1_r32(proto + 0x9C));
    ps1_w32(kModel + 0x104, ps1_r32(ps1_r32(proto + 0xA0)));
  }
  Ps1Address place(u32 stage, StgRoutine* frame, std::array<u8, 4> spawn) {
    kit_stage(stage, 0);
    kit_stage_table(kScratchKindTable20, kTable20, {0, 0, 0, 0, 0, kList});
    kit_words(kList, {game_fn_addr(frame)});
    const Ps1Address rec = kit_place(kPool20, 0, 1, kKind);
    kit_bytes(rec + 0x0C, spawn.data(), 4);
    ps1_store<i16>(rec + 0x16, -300);
    ps1_store<i32>(rec + 0x20, -300 << 16);
    return rec;
  }
};

TEST_F(OscillatingActor, SpawnBytesSetItUpThenItTravelsTurnsAndBobsFrameByFrame) {
  // Speed 40 (2.5 units), amplitude 30, period 20 frames, turn -16.
  const Ps1Address rec = place(0x0D, &st0d::Stg_oscillating_actor_frame_update, {4, 3, 2, 0xF0});
  kit_stage_frame();
  const auto& p = ps1_rec<OscillatorParams>(rec + 0x348);
  EXPECT_EQ(ps1_r8(rec + 8), 1);
  EXPECT_EQ(p.speed, 40);
  EXPECT_EQ(p.amplitude, 30);
  EXPECT_EQ(p.period, 20);
  EXPECT_EQ(p.turn, -16);
  EXPECT_EQ(p.base, -300);
  EXPECT_EQ(ps1_r16(rec + 0x158), 512);
  EXPECT_EQ(ps1_r16(rec + 0x15E), 0x4210);
  EXPECT_EQ(ps1_r8(rec) & 2, 2);
  EXPECT_EQ(ps1_load<i32>(rec + 0x24), 0) << "the set-up frame neither moves nor bobs";
  EXPECT_EQ(ps1_r8(rec + 0xA5), 1) << "clip 0 started";

  i32 z = 0;
  for (i32 f = 0; f < 25; ++f) {
    SCOPED_TRACE(f);
    const i32 before_z = ps1_load<i32>(rec + 0x24);
    const i32 yaw = ps1_load<i16>(rec + 0x56);
    kit_stage_frame();
    // The turn comes after the move: the first step goes straight along -z.
    if (f == 0) EXPECT_EQ(ps1_load<i32>(rec + 0x24), -40 * 4096);
    EXPECT_EQ(ps1_load<i32>(rec + 0x3C), before_z) << "the previous position is saved first";
    EXPECT_EQ(ps1_load<i16>(rec + 0x56), (yaw - 16) & 0xFFF);
    const i32 y = ((wave((f % 20) * 64 / 20) * 30) >> 12) - 300;
    EXPECT_EQ(ps1_load<i16>(rec + 0x16), y);
    EXPECT_EQ(ps1_load<i32>(rec + 0x20), y * 65536);
    EXPECT_EQ(p.phase, (f + 1) % 20);
    z = ps1_load<i32>(rec + 0x24);
  }
  EXPECT_LT(z, -24 * 40 * 4096 * 9 / 10) << "it kept travelling";
}

TEST_F(OscillatingActor, PeriodZeroKeepsItsHeightPeriodOneReadsTheFirstEntry) {
  for (u8 period : {0, 1}) {
    SCOPED_TRACE(period);
    const Ps1Address rec = place(0x0D, &st0d::Stg_oscillating_actor_frame_update, {2, 5, 0, 0});
    kit_stage_frame();
    // A period of 1 frame: spawn byte 0.1 cannot say it, so write it.
    ps1_rec<OscillatorParams>(rec + 0x348).period = period;
    ps1_store<i32>(rec + 0x20, 77 << 16);
    for (int f = 0; f < 3; ++f) kit_stage_frame();
    EXPECT_EQ(ps1_load<i16>(rec + 0x16), period == 0 ? 77 : -300);
    EXPECT_EQ(ps1_rec<OscillatorParams>(rec + 0x348).phase, 0);
    EXPECT_NE(ps1_load<i32>(rec + 0x24), 0) << "it still travels";
  }
}

// Stage 0x0B's own set-up ignores the spawn bytes and writes its own by
// subtype: subtype 0 a wide circle (speed 320, turn 16), others a tighter
// one the other way (280, turn -16 from the byte 240); amplitude 50,
// period 200, at its spawned height, scaled 256.
TEST_F(OscillatingActor, StageElevenUsesItsOwnSetUpAndAPhasePastThePeriodIsFatal) {
  struct Case {
    u8 subtype;
    i16 speed, turn;
    u8 spawn0, spawn3;
  };
  for (const Case& c : {Case{0, 320, 16, 32, 16}, Case{1, 280, -16, 28, 240}}) {
    SCOPED_TRACE(static_cast<int>(c.subtype));
    SetUp();
    const Ps1Address rec = place(0x0B, &st0b::Stg_oscillating_actor_frame_update, {9, 9, 9, 9});
    ps1_w8(rec + 3, c.subtype);
    kit_stage_frame();
    const auto& p = ps1_rec<OscillatorParams>(rec + 0x348);
    EXPECT_EQ(p.speed, c.speed);
    EXPECT_EQ(p.amplitude, 50);
    EXPECT_EQ(p.period, 200);
    EXPECT_EQ(p.turn, c.turn);
    EXPECT_EQ(p.base, -300);
    EXPECT_EQ(ps1_r8(rec + 0x0C), c.spawn0);
    EXPECT_EQ(ps1_r8(rec + 0x0D), 5);
    EXPECT_EQ(ps1_r8(rec + 0x0E), 20);
    EXPECT_EQ(ps1_r8(rec + 0x0F), c.spawn3);
    EXPECT_EQ(ps1_r16(rec + 0x158), 256);
    EXPECT_EQ(ps1_r16(rec + 0x15E), 0x4210);
    kit_stage_frame();
    EXPECT_EQ(p.phase, 1);
    EXPECT_EQ(ps1_load<i32>(rec + 0x24), -c.speed * 4096);
  }
  SetUp();
  const Ps1Address rec = place(0x0B, &st0b::Stg_oscillating_actor_frame_update, {0, 0, 0, 0});
  kit_stage_frame();
  ps1_rec<OscillatorParams>(rec + 0x348).phase = 200;
  EXPECT_DEATH(st0b::Stg_step_oscillating_actor(rec, rec + 0x348),
               "oscillation phase 200 is outside its period of 200 frames");
  ps1_rec<OscillatorParams>(rec + 0x348).phase = -1;
  EXPECT_DEATH(st0d::Stg_step_oscillating_actor(rec, rec + 0x348), "oscillation phase -1 is outside");
}

}  // namespace
