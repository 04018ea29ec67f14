// The airship departure's cast: the angle-driven groups through their step
// tables (the drift's double-precision ramps, the spin's reloads, the climb's
// sparks and tumbling prop), the sequence actor's cell sequences and the bank
// it gives the airship, the selector actor and the flight-motion loop, over
// clip models laid as stage data.
#include <gtest/gtest.h>

#include <vector>

#include "game/stages/st02/airship.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kActorRoutines = 0x801074C0, kFlightMotion = 0x80107AAC;
constexpr Ps1Address kSequenceTable = 0x801076FC, kTriggersC = 0x80107868, kTriggersD = 0x801078D0;
constexpr Ps1Address kBank13 = 0x801079E4, kBank4 = 0x80107A26, kBank7 = 0x80107A6C;
constexpr Ps1Address kClipData = 0x80120000, kSecondModel = 0x80150000, kRowModel = 0x80158000;
constexpr u32 kClipFrames = 80;

u8 step_of(Ps1Address r) { return ps1_r8(r + 0x0A); }
i32 fx(Ps1Address r, u32 off) { return ps1_load<i32>(r + off); }
i16 h16(Ps1Address a) { return ps1_load<i16>(a); }

// Live effect slots of stage kind `kind` (the sparks are kind 7).
u32 live_effects(u8 kind) {
  u32 n = 0;
  for (const ObjectPool* b : {&kEffectBank0, &kEffectBank1})
    for (u32 i = 0; i < b->slots; ++i) {
      const Ps1Address s = b->first + b->size * i;
      if ((ps1_r8(s) & 1) && ps1_r8(s + 2) == kind) ++n;
    }
  return n;
}

class AirshipCast : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x02, 0);
    kit_math_tables();
    // 11 clips of 80 frames numbered 0-79 (the last loops), one joint; kind 0
    // as variant 0 and, on a second model set, variant 1.
    std::vector<KitClip> clips(11);
    for (KitClip& c : clips)
      for (u32 f = 0; f < kClipFrames; ++f) {
        c.frames.push_back(KitFrame{c_u8(f), 1, 0, c_u8(f + 1 < kClipFrames ? 0 : 0x80)});
        c.poses.push_back(kit_pose({{0, 0, 0}}));
      }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}}, kClipData);
    KitAnimData d1 = d;
    d1.model = kSecondModel;
    kit_bytes(kSecondModel, ps1_ptr<u8>(d.model), 124);
    kit_model_table(kStageModelEntryTableAddr, {{0x20, 0, 0, d}, {0x20, 0, 1, d1}, {0xE0, 0x0D, 0, d}});
  }
  static Ps1Address actor() {
    const Ps1Address r = Pool_take_class20_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 3);
    return r;
  }
  // Entry `i` of the scene actor routine table names `row`.
  static void routine(u32 i, StgRoutine* row) { ps1_w32(kActorRoutines + 4 * i, game_fn_addr(row)); }
  static void frames(StgRoutine* kind, Ps1Address r, u32 n) {
    for (u32 i = 0; i < n; ++i) kind(r);
  }
};

// The drift: 180 frames of ramps each added in double precision and cut
// toward zero into its 32-bit field. While a field is negative the cut gains
// the fraction, once positive it loses it: x angle ends at 19, not at the
// -160 that whole-number adds give. The i16 angles take the integer parts.
TEST_F(AirshipCast, DriftRampsAreDoublePrecisionSumsCutTowardZero) {
  routine(0, st02::St02_init_drift_actor_angles);
  routine(1, st02::Stg_scene_step_actor_drift);
  routine(2, st02::St02_idle_drift_actor_2);
  const Ps1Address r = actor();
  st02::St02_scene_step_drifting_actor(r);
  EXPECT_EQ(step_of(r), 1u);
  EXPECT_EQ(fx(r, 0x48), -3072 << 16);
  EXPECT_EQ(h16(r + 0x56), -3072);
  frames(st02::St02_scene_step_drifting_actor, r, 179);
  EXPECT_EQ(step_of(r), 1u) << "one frame of the 180 left";
  st02::St02_scene_step_drifting_actor(r);
  EXPECT_EQ(step_of(r), 2u);
  EXPECT_EQ(fx(r, 0x1C), -41942880);
  EXPECT_EQ(fx(r, 0x44), 19);
  EXPECT_EQ(fx(r, 0x48), -150994812);
  EXPECT_EQ(fx(r, 0x4C), -43);
  EXPECT_EQ(h16(r + 0x54), 0);
  EXPECT_EQ(h16(r + 0x56), -2304);
  EXPECT_EQ(h16(r + 0x58), -1);
  EXPECT_EQ(h16(r + 0x14), -640) << "the position rounded";
  frames(st02::St02_scene_step_drifting_actor, r, 5);
  EXPECT_EQ(fx(r, 0x1C), -41942880) << "idle from step 2";
}

// The spin: a one-frame arm, then 45 frames of spin per countdown, the step
// raised at each reload; its two sparks come on frames whose global frame
// counter ends in binary 11, whatever the record's own counter says.
TEST_F(AirshipCast, SpinReloadsItsCountdownAndSparksByTheFrameCounter) {
  routine(9, st02::St02_init_spin_actor_angles);
  routine(10, st02::St02_scene_arm_spin_countdown);
  routine(11, st02::St02_scene_step_actor_spin);
  routine(12, st02::St02_idle_spin_actor_3);
  const Ps1Address r = actor();
  std::vector<u32> spark_frames;
  for (u16 fc = 100; fc < 150; ++fc) {
    ps1_w16(kScratchFrameCounter, fc);
    const u32 before = live_effects(7);
    st02::Stg_scene_step_spinning_actor(r);
    const u32 made = live_effects(7) - before;
    EXPECT_TRUE(made == 0 || made == 2) << fc;
    if (made) spark_frames.push_back(fc);
  }
  EXPECT_EQ(spark_frames, (std::vector<u32>{103, 107, 111, 115, 119, 123, 127, 131, 135, 139, 143, 147}));
  // Frame 100 inits, 101 arms (45), 102-146 spin and 146 reloads.
  EXPECT_EQ(step_of(r), 3u);
  EXPECT_EQ(ps1_r8(r + 0x0C), 45u);
  EXPECT_EQ(fx(r, 0x48), c_sub(1024 << 16, c_mul(45, 0x17DDDD)));
  EXPECT_EQ(fx(r, 0x4C), c_add(-256 << 16, c_mul(45, 0x111111)));
  // The spin step alone reloads every time it runs out.
  ps1_w8(r + 0x0A, 2);
  ps1_w8(r + 0x0C, 2);
  st02::St02_scene_step_actor_spin(r);
  st02::St02_scene_step_actor_spin(r);
  EXPECT_EQ(step_of(r), 3u);
  EXPECT_EQ(ps1_r8(r + 0x0C), 45u);
}

// The climb: sparks on the odd counts 71-99 (three each, whatever the frame
// counter), the tumbling prop at count 90 at the offset turned by the yaw,
// then the departure at 160 units a frame for 50 frames, sparking on its odd
// counts; the prop falls on an arc with its shadow.
TEST_F(AirshipCast, ClimbSparksOnOddCountsAndDropsATumblingProp) {
  routine(13, st02::St02_init_actor_half_turn_y);
  routine(14, st02::St02_scene_step_actor_pre_departure);
  routine(15, st02::Stg_scene_step_actor_departure);
  routine(16, st02::St02_idle_departing_actor_3);
  const Ps1Address r = actor();
  ps1_store<i32>(r + 0x1C, 1000 << 16);
  ps1_w16(r + 0x56, 1024);  // a quarter turn: local z becomes world x
  ps1_w16(kScratchFrameCounter, 0);
  std::vector<u32> spark_counts;
  Ps1Address prop = 0;
  for (u32 i = 0; i < 101; ++i) {
    const u32 before = live_effects(7);
    st02::Stg_scene_step_ascending_actor(r);
    if (live_effects(7) != before) spark_counts.push_back(ps1_r8(r + 0x0C));
    if (!prop && ps1_r32(kPoolE0.occupancy)) prop = kPoolE0.first;
    if (i == 1) EXPECT_EQ(h16(r + 0x56), 2048) << "the half turn copied from the 16.16 yaw";
  }
  ASSERT_NE(prop, 0u);
  std::vector<u32> odd;
  for (u32 n = 71; n <= 99; n += 2) odd.push_back(n);
  EXPECT_EQ(spark_counts, odd);
  EXPECT_EQ(live_effects(7), 45u);
  EXPECT_EQ(step_of(r), 2u);
  EXPECT_EQ(ps1_r8(r + 0x0C), 50u);
  EXPECT_EQ(fx(r, 0x20), c_mul(100, 0xA0000));
  EXPECT_EQ(ps1_r8(prop + 2), 0x0Du);
  EXPECT_EQ(ps1_r32(prop + 0x40), 0x808080u);
  // Spawned at count 90: the record then stood at z 89 x 160 with the 2048
  // yaw of its 16.16 angles copied, so (0, 500, 600) turned is (0, 500, -600).
  EXPECT_EQ(h16(prop + 0x38), 1000);
  EXPECT_EQ(h16(prop + 0x3A), 500 + 89 * 10);
  EXPECT_EQ(h16(prop + 0x3C), -600 + 89 * 160);
  const i16 x0 = h16(prop + 0x38), y0 = h16(prop + 0x3A), z0 = h16(prop + 0x3C);
  ps1_w32(kShadowCountAddr, 0);
  st02::St02_step_tumbling_arc_fx(prop);
  st02::St02_step_tumbling_arc_fx(prop);
  EXPECT_EQ(ps1_r8(prop) & 6, 6u);
  EXPECT_EQ(ps1_r32(prop + 0x14), kClipData) << "its model by selector 0";
  EXPECT_EQ(h16(prop + 0x38), x0 - 46);
  EXPECT_EQ(h16(prop + 0x3C), z0 - 104);
  // Speeds -16 + 0x53A0/65536 and then twice that: integer parts -16 and -16.
  EXPECT_EQ(h16(prop + 0x3A), y0 - 32);
  EXPECT_EQ(fx(prop, 0x44), -16 * 65536 + 2 * 0x53A0);
  EXPECT_EQ(h16(prop + 0x0E), 2048 + 128);
  EXPECT_EQ(h16(prop + 0x10), -80);
  EXPECT_EQ(ps1_r32(kShadowCountAddr), 2u);
  // The departure: 50 frames, sparking on its odd counts (49, 47, ...).
  func_8002EE90(0x40, 0x80);
  Pool_flush_pending_frees();
  frames(st02::Stg_scene_step_ascending_actor, r, 10);
  EXPECT_EQ(live_effects(7), 3u * 5);
  EXPECT_EQ(fx(r, 0x24), c_mul(100 + 10, 0xA00000));
  frames(st02::Stg_scene_step_ascending_actor, r, 39);
  EXPECT_EQ(step_of(r), 2u);
  st02::Stg_scene_step_ascending_actor(r);
  EXPECT_EQ(step_of(r), 3u);
}

// The sequence actor's cell sequences: trigger rows start the first sequence
// (table entry index + 72) and the second (index + 82) on their cue and
// sub-cue frame; values are cells of 51 x 55 in 5 columns copied into rows
// 0x10 and 0x12; an entry of duration 0 holds for good.
TEST_F(AirshipCast, SequencesStartOnTheirTriggersAndAZeroDurationHolds) {
  // A model set whose sections 0x10 and 0x12 each copy one row from 0x11 / 0x13.
  const Ps1Address mesh = kRowModel + 0x100;
  ps1_w32(kRowModel + 112, mesh);
  for (u32 s = 0x10; s <= 0x13; ++s) {
    const Ps1Address sec = mesh + kModelSetSectionsAt + 20 * s;
    kit_bytes(sec, std::vector<u8>{1, 0, 0, 0}.data(), 4);
    ps1_w32(sec + 4, kRowModel + 0x800 + 0x40 * s);
  }
  const auto row_word = [&](u32 s) { return ps1_r32(kRowModel + 0x800 + 0x40 * s); };
  // Sequence 1 of the first: cells 7 (2 frames), 3 (duration 0: holds).
  // Sequence 0 of the second: cells 4 (1 frame), 9 (1 frame), then back 2.
  kit_words(kSequenceTable + 4 * 73, {0x80107000});
  kit_words(0x80107000, {7 | (2u << 16), 3 | (0u << 16)});
  kit_words(kSequenceTable + 4 * 82, {0x80107100});
  kit_words(0x80107100, {4 | (1u << 16), 9 | (1u << 16), 0 | (0xFFFEu << 16)});
  // Triggers: cue 0x0102 frame 3 starts index 1 of the first; cue 0x0102
  // frame 5 index 0 of the second.
  kit_bytes(kTriggersC, std::vector<u8>{0x02, 0x01, 3, 0, 1, 0, 0xFF, 0xFF}.data(), 8);
  kit_bytes(kTriggersD, std::vector<u8>{0x02, 0x01, 5, 0, 0, 0, 0xFF, 0xFF}.data(), 8);
  const Ps1Address r = actor();
  st02::Stg_init_sequence_actor_cd(r);
  ps1_w32(r + 0x88, kRowModel);
  ps1_w16(kSceneCuePair, 0x0102);
  const auto cell = [](u32 n) { return Math_pack_divmod_scaled(n, 51, 55, 5); };
  ASSERT_NE(cell(7), Math_pack_divmod_scaled(7, 42, 51, 6)) << "the grid matters";
  std::vector<u32> a, b;
  for (u32 f = 0; f < 12; ++f) {
    ps1_w32(kSceneFramesInSubCue, f);
    st02::Stg_step_sequence_triggers_cd(r);
    a.push_back(row_word(0x10));
    b.push_back(row_word(0x12));
  }
  // Started at frame 3 on cell 7 and stepped: count 1; frame 4 count 2 = 2,
  // on to cell 3, which holds (count 1 each frame, never 0).
  EXPECT_EQ(a, (std::vector<u32>{0, 0, 0, cell(7), cell(3), cell(3), cell(3), cell(3), cell(3), cell(3), cell(3),
                                 cell(3)}));
  EXPECT_EQ(ps1_r32(0x8010A610), 0x80107004u);
  EXPECT_EQ(ps1_r16(0x8010A614), 1u);
  // The second starts on cell 4 and steps past it in its start frame; the
  // back jump's own entry shows for a frame before the jump.
  EXPECT_EQ(b, (std::vector<u32>{0, 0, 0, 0, 0, cell(9), cell(0), cell(9), cell(0), cell(9), cell(0), cell(9)}));
}

// The bank the sequence actor gives the airship in scene slot 4 by its clip
// and frame number: table values negated for clips 1-4 and 7 (frames below
// 31), fixed values else; clip 7 from frame 31 turns on by -284 a frame and
// lets go, clip 9 lets go from frame 18.
TEST_F(AirshipCast, TheAirshipBanksByTheActorsClipAndFrame) {
  for (u32 f = 0; f < 33; ++f) {  // the tables lie back to back
    ps1_w16(kBank13 + 2 * f, c_u16(10 + f));
    ps1_w16(kBank4 + 2 * f, c_u16(100 + f));
    ps1_w16(kBank7 + 2 * f, c_u16(200 + f));
  }
  const Ps1Address ship = actor(), r = actor();
  ps1_rec<SceneWork>(kSceneWorkAddr).slots[4] = ship;
  func_8002F9C4(r, 0);
  struct Case {
    u8 clip, frame;
    i16 bank_before, bank, hold;
  } cases[] = {
      {0, 5, 77, 77, 1},    {1, 5, 0, -15, 1},   {3, 12, 0, -22, 1},  {4, 5, 0, -105, 1},
      {5, 5, 0, 318, 1},    {6, 5, 0, -63, 1},   {7, 30, 0, -230, 1}, {7, 31, 500, 216, 0},
      {8, 5, 0, -318, 1},   {9, 17, 0, -318, 1}, {9, 18, 0, -318, 0}, {10, 5, 77, 77, 1},
  };
  for (const Case& c : cases) {
    func_800322A8(r, c.clip, c.frame);
    ps1_w16(ship + 0x58, c_u16(c.bank_before));
    ps1_w8(ship + 0x0C, 0);
    st02::Stg_sync_linked_roll_to_anim(r);
    EXPECT_EQ(h16(ship + 0x58), c.bank) << int(c.clip) << "/" << int(c.frame);
    EXPECT_EQ(ps1_r8(ship + 0x0C), c.hold) << int(c.clip) << "/" << int(c.frame);
  }
  ps1_rec<SceneWork>(kSceneWorkAddr).slots[4] = 0;
  st02::Stg_sync_linked_roll_to_anim(r);  // an empty slot is left alone
}

// The selector actor binds the model its selector names and restarts clip 0
// only when the selector changed since the last bind.
TEST_F(AirshipCast, ASelectorActorIsReboundOnlyWhenItsSelectorChanges) {
  const Ps1Address r = actor();
  ps1_w8(r + 0x0C, 1);
  ps1_w8(r + 0x0D, 0);
  st02::St02_init_actor_rotation_and_scale(r);
  EXPECT_EQ(ps1_r32(r + 0x88), kSecondModel);
  EXPECT_EQ(ps1_r8(r + 0x0D), 1u);
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210u);
  func_800322A8(r, 2, 9);
  ps1_w32(r + 0x88, 0x8017F000);  // marks a bind
  st02::St02_scene_reload_entry_on_key_change(r);
  EXPECT_EQ(ps1_r32(r + 0x88), 0x8017F000u) << "unchanged: not rebound";
  EXPECT_EQ(ps1_r8(r + 0xAC), 2u) << "nor its clip restarted";
  ps1_w8(r + 0x0C, 0);
  st02::St02_scene_reload_entry_on_key_change(r);
  EXPECT_EQ(ps1_r32(r + 0x88), kClipData);
  EXPECT_EQ(ps1_r8(r + 0xAC), 0u);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0u);
}

// The flight-motion object alternates its two loops: 30 frames of clip 1
// (after the frame its counter stood at 29, state 1), clip 2 until frame
// number 71 (state 0 again).
TEST_F(AirshipCast, FlightMotionAlternatesItsTwoLoops) {
  kit_words(kFlightMotion, {game_fn_addr(st02::Stg_step_flight_motion_sequence_1),
                            game_fn_addr(st02::Stg_step_flight_motion_sequence_2),
                            game_fn_addr(st02::Stg_step_flight_motion_sequence_3)});
  const Ps1Address r = actor();
  ps1_store<i32>(r + 0x20, (7 << 16) | 0x8000);
  std::vector<u32> states;
  for (u32 i = 0; i < 200; ++i) {
    st02::St02_scene_update_actor_c(r);
    if (states.empty() || states.back() != ps1_r8(r + 9)) states.push_back(ps1_r8(r + 9));
    if (i == 30) EXPECT_EQ(ps1_r8(r + 9), 0u);
    if (i == 31) EXPECT_EQ(ps1_r8(r + 9), 1u) << "the frame its counter stood at 29";
    if (i == 102) EXPECT_EQ(ps1_r8(r + 9), 1u);
    if (i == 103) EXPECT_EQ(ps1_r8(r + 9), 0u) << "clip 2 at frame number 71";
  }
  EXPECT_EQ(states, (std::vector<u32>{0, 1, 0, 1}));
  EXPECT_EQ(h16(r + 0x16), 8) << "the position rounded";
  EXPECT_EQ(ps1_r32(r + 0x88), kClipData);
}

}  // namespace
