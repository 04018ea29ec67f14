// The ending's cast: its clip actors and their shadows, the posed actor and
// its hold byte, the model refresh by selector, the state routines' steps by
// frame number, the props placed from their table and the outward-moving
// effect, over clip models laid as stage data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/stages/st1e/st1e.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kRoutines = 0x80104A38, kPropPositions = 0x801052EC;
constexpr Ps1Address kClipData = 0x80120000, kSecondModel = 0x80150000;
constexpr u32 kClipFrames = 64;

u8 step_of(Ps1Address r) { return ps1_r8(r + 0x0A); }
u8 hold_of(Ps1Address r) { return ps1_r8(r + 0x0D); }
u8 clip_of(Ps1Address r) { return ps1_r8(r + 0xAC); }
// The number of the clip frame the record stands on (the frame's first byte).
u8 frame_of(Ps1Address r) { return ps1_r8(ps1_r32(r + 0x98)); }

class EndingCast : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1E, 0);
    // 22 clips of 64 frames numbered 0-63 (the last loops to 0), one joint:
    // kind 0's model (variant 0), and a second model set as its variant 9.
    std::vector<KitClip> clips(22);
    for (KitClip& c : clips) {
      for (u32 f = 0; f < kClipFrames; ++f) {
        c.frames.push_back(KitFrame{c_u8(f), 1, 0, c_u8(f + 1 < kClipFrames ? 0 : 0x80)});
        c.poses.push_back(kit_pose({{0, 0, 0}}));
      }
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}}, kClipData);
    KitAnimData d9 = d;
    d9.model = kSecondModel;
    kit_bytes(kSecondModel, ps1_ptr<u8>(d.model), 124);
    kit_model_table(kStageModelEntryTableAddr, {{0x20, 0, 0, d}, {0x20, 0, 9, d9}});
  }
  static Ps1Address actor(u8 flags = 3) {
    const Ps1Address r = Pool_take_class20_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, flags);
    return r;
  }
  static Ps1Address bound_actor() {
    const Ps1Address r = actor();
    func_8002F9C4(r, 0);
    func_800322A8(r, 0, 0);
    return r;
  }
  static void clear_shadows() { ps1_w32(kShadowCountAddr, 0); }
};

// The clip actors (six kinds share one routine): the first frame binds the
// model at scale 512 with the normal tint and starts clip 1; every frame the
// clip runs on, the position is rounded and, only while drawn, a shadow of
// size 50 is queued.
TEST_F(EndingCast, ClipActorsAnimateAndQueueTheirShadowWhileDrawn) {
  for (StgRoutine* kind : {st1e::Ending_step_kind_09_effect, st1e::Ending_step_kind_13_effect,
                           st1e::Ending_step_kind_17_effect, st1e::Ending_step_kind_26_effect,
                           st1e::Ending_step_kind_34_effect, st1e::Ending_step_kind_38_effect}) {
    const Ps1Address r = actor();
    ps1_store<i32>(r + 0x1C, (300 << 16) | 0x8000);
    clear_shadows();
    kind(r);
    EXPECT_EQ(ps1_r8(r + 8), 1u);
    EXPECT_EQ(ps1_r32(r + 0x88), kClipData);
    EXPECT_EQ(ps1_r16(r + 0x158), 512u);
    EXPECT_EQ(ps1_r16(r + 0x15C), 512u);
    EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210u);
    EXPECT_EQ(clip_of(r), 1u);
    EXPECT_EQ(frame_of(r), 1u) << "started at 0, one frame on";
    EXPECT_EQ(ps1_load<i16>(r + 0x14), 301);
    EXPECT_EQ(ps1_r32(kShadowCountAddr), 1u);
    EXPECT_EQ(kit_shadows().substr(kit_shadows().find(' ') + 1, 3), "50/");
    ps1_w8(r, 1);
    clear_shadows();
    kind(r);
    EXPECT_EQ(frame_of(r), 2u);
    EXPECT_EQ(ps1_r32(kShadowCountAddr), 0u) << "hidden: no shadow";
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// The state actors restart their clip on every state a cue writes (the write
// clears the step): clip 0 in state 0, clip 1 in any other.
TEST_F(EndingCast, StateActorsRestartTheirClipOnEveryStateWrite) {
  for (StgRoutine* kind : {st1e::Ending_step_kind_2D_effect, st1e::Ending_step_kind_5C_effect}) {
    const Ps1Address r = actor();
    for (u32 i = 0; i < 5; ++i) kind(r);
    EXPECT_EQ(clip_of(r), 0u);
    EXPECT_EQ(frame_of(r), 5u);
    EXPECT_EQ(ps1_r16(r + 0x15A), 512u);
    ps1_w16(r + 9, 3);  // state 3, step 0
    kind(r);
    EXPECT_EQ(clip_of(r), 1u);
    EXPECT_EQ(frame_of(r), 1u);
    ps1_w16(r + 9, 0);
    kind(r);
    kind(r);
    EXPECT_EQ(clip_of(r), 0u);
    EXPECT_EQ(frame_of(r), 2u);
  }
}

// The posed actor: its movement routine (entry mode + 5) runs every frame;
// unless held, the position is rounded and the clip advances, with the three
// angles in state 4 and the yaw alone otherwise; held, the 16.16 position
// moves on while the shown one and the pose wait.
TEST_F(EndingCast, PosedActorMovesEvenWhenHeldAndUsesAllAnglesInState4) {
  kit_words(kRoutines, {game_fn_addr(st1e::Ending_step_actor_movement_mode_00_idle)});
  kit_words(kRoutines + 4 * 5, {game_fn_addr(st1e::Ending_step_actor_movement_mode_00_idle),
                                game_fn_addr(st1e::Ending_move_actor_forward_slow),
                                game_fn_addr(st1e::Ending_turn_and_move_actor),
                                game_fn_addr(st1e::Ending_step_actor_z_rotation)});
  const Ps1Address r = bound_actor();
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, 4096);  // joints at unit scale
  ps1_w8(r + 8, 1);  // forward slow
  ps1_w16(r + 0x54, 1024);
  st1e::Ending_step_actor_pose(r);
  EXPECT_EQ(ps1_load<i32>(r + 0x24), -8 << 16) << "128 sixteenths ahead: -z at yaw 0";
  EXPECT_EQ(ps1_load<i16>(r + 0x18), -8);
  EXPECT_EQ(frame_of(r), 1u);
  EXPECT_EQ(ps1_load<i16>(r + 0x1E8 + 8), 4096) << "yaw alone: the y row is untouched";
  // Held: the move still runs (and rounds what it moves), the clip waits; a
  // 16.16 change of its own is not rounded until the hold ends.
  ps1_w8(r + 0x0D, 1);
  for (u32 i = 0; i < 3; ++i) st1e::Ending_step_actor_pose(r);
  EXPECT_EQ(ps1_load<i32>(r + 0x24), -32 << 16);
  EXPECT_EQ(frame_of(r), 1u) << "held: the clip waits";
  ps1_w8(r + 8, 0);  // idle movement
  ps1_store<i32>(r + 0x1C, 20 << 16);
  st1e::Ending_step_actor_pose(r);
  EXPECT_EQ(ps1_load<i16>(r + 0x14), 0) << "held: the shown position waits";
  ps1_w8(r + 0x0D, 0);
  ps1_w8(r + 9, 4);
  st1e::Ending_step_actor_pose(r);
  EXPECT_EQ(ps1_load<i16>(r + 0x14), 20) << "caught up";
  EXPECT_EQ(frame_of(r), 2u);
  EXPECT_EQ(ps1_load<i16>(r + 0x1E8 + 8), 0) << "state 4: the x angle's quarter turn turns the pose";
  // The turning move: 2.78 units up, 10 more yaw, then the slow move; the z spin.
  ps1_w8(r + 8, 2);
  ps1_w16(r + 0x56, 0);
  const i32 y = ps1_load<i32>(r + 0x20);
  st1e::Ending_step_actor_pose(r);
  EXPECT_EQ(ps1_load<i32>(r + 0x20), y - 0x2C71C);
  EXPECT_EQ(ps1_load<i16>(r + 0x56), 10);
  ps1_w8(r + 8, 3);
  st1e::Ending_step_actor_pose(r);
  st1e::Ending_step_actor_pose(r);
  EXPECT_EQ(ps1_load<i16>(r + 0x58), 568);
}

// A new model selector binds its model on the next frame, once; then the
// state routine of the state byte runs.
TEST_F(EndingCast, ANewSelectorBindsItsModelOnce) {
  kit_words(kRoutines, {game_fn_addr(st1e::Ending_start_actor_anim_02_at_3B)});
  const Ps1Address r = actor();
  func_8002F9C4(r, 0);
  st1e::Ending_init_entry_mode_actor(r);
  EXPECT_EQ(ps1_r8(r + 8), 1u);
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210u);
  EXPECT_EQ(clip_of(r), 2u);
  EXPECT_EQ(frame_of(r), 59u);
  ps1_w8(r + 0x0E, 9);
  st1e::Ending_refresh_model_and_step_actor(r);
  EXPECT_EQ(ps1_r32(r + 0x88), kSecondModel);
  EXPECT_EQ(ps1_r8(r + 0x0F), 9u);
  ps1_w32(r + 0x88, kClipData);
  st1e::Ending_refresh_model_and_step_actor(r);
  EXPECT_EQ(ps1_r32(r + 0x88), kClipData) << "bound already";
}

// The state routines by their step and the current frame number: each row
// sets the step and frame, calls the routine and reads step, hold, clip,
// frame and the 16.16 x and z moved in that call.
TEST_F(EndingCast, StateRoutinesStepOnTheirFrameNumbers) {
  struct Row {
    u8 step;
    u8 frame;  // the frame number the record stands on before the call
    u8 want_step, want_hold;
    i32 want_clip = -1, want_frame = -1;  // -1: unchanged
    i32 dx = 0, dz = 0;
  };
  struct Case {
    const char* name;
    StgRoutine* routine;
    std::vector<Row> rows;
  };
  const std::vector<Case> cases = {
      {"chain 01", st1e::Ending_chain_actor_anim_01,
       {{0, 5, 1, 7, 1, 0}, {1, 0, 1, 7}, {2, 1, 2, 7}, {2, 0, 3, 7, 2, 0}, {3, 33, 3, 7}, {3, 34, 4, 7, 3, 35},
        {4, 0, 4, 7}}},
      {"02 at 59", st1e::Ending_start_actor_anim_02_at_3B, {{0, 5, 1, 7, 2, 59}, {1, 0, 1, 7}}},
      {"04", st1e::Ending_step_actor_anim_04, {{0, 5, 1, 7, 4, 0}, {1, 43, 1, 7}, {1, 44, 2, 7, 3, 35}, {2, 44, 2, 7}}},
      {"10", st1e::Ending_step_actor_anim_10,
       {{0, 5, 1, 1, 16, 0}, {1, 9, 1, 1}, {2, 8, 2, 0}, {2, 9, 3, 1}, {3, 9, 3, 1}, {4, 0, 4, 0}}},
      {"11", st1e::Ending_step_actor_anim_11,
       {{0, 5, 1, 0, 17, 0}, {1, 8, 1, 0}, {1, 9, 2, 1}, {2, 20, 2, 1}, {3, 19, 3, 0}, {3, 20, 4, 0},
        {4, 60, 4, 0, -1, -1, 0x28000}, {4, 61, 5, 0, -1, -1, 0x28000}, {5, 61, 5, 0}}},
      {"12", st1e::Ending_step_actor_anim_12,
       {{0, 5, 1, 0, 18, 0}, {1, 18, 1, 0, -1, -1, 110850, -40346}, {1, 19, 2, 0, -1, -1, 110850, -40346},
        {2, 29, 3, 0, -1, -1, 76979, -28018}, {3, 48, 3, 0}, {3, 49, 4, 1}, {4, 0, 4, 1}, {5, 0, 5, 0}}},
      {"13", st1e::Ending_step_actor_anim_13,
       {{0, 5, 1, 0, 19, 0}, {1, 23, 1, 0}, {1, 24, 2, 0, 20, 0}, {2, 11, 2, 0}, {3, 11, 4, 0, 21, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ps1Address r = bound_actor();
    ps1_w8(r + 0x0D, 7);
    for (const Row& row : c.rows) {
      SCOPED_TRACE(testing::Message() << "step " << int{row.step} << " frame " << int{row.frame});
      ps1_w8(r + 0x0A, row.step);
      // Stand on frame `row.frame` of clip 5, a clip no routine starts.
      func_800322A8(r, 5, row.frame);
      const i32 x = ps1_load<i32>(r + 0x1C), z = ps1_load<i32>(r + 0x24);
      c.routine(r);
      EXPECT_EQ(step_of(r), row.want_step);
      EXPECT_EQ(hold_of(r), row.want_hold);
      EXPECT_EQ(clip_of(r), row.want_clip < 0 ? 5 : row.want_clip);
      EXPECT_EQ(frame_of(r), row.want_frame < 0 ? row.frame : row.want_frame);
      EXPECT_EQ(ps1_load<i32>(r + 0x1C) - x, row.dx);
      EXPECT_EQ(ps1_load<i32>(r + 0x24) - z, row.dz);
    }
  }
}

// Props: placed from the position table by subtype, drawn with their
// subtype's model, every frame a unit matrix scaled to 512 and a shadow.
TEST_F(EndingCast, PropsStandAtTheirTablePositionsWithAFixedShadow) {
  kit_bytes(kPropPositions + 6 * 2, std::vector<u8>{0x2C, 0x01, 0xFF, 0xFF, 0x90, 0x01}.data(), 6);
  ObjectTest::model_row(0x2A, 2, 0xE0);
  for (StgRoutine* routine : {st1e::Ending_init_shadow_position, st1e::Ending_queue_fixed_shadow}) {
    const Ps1Address p = kit_place(kPoolE0, 0, 1, 0x2A);
    ps1_w8(p + 3, 2);
    ps1_w8(p + 8, 0);
    std::memset(ps1_ptr<u8>(p + 0x18), 0x55, 32);
    clear_shadows();
    routine(p);
    EXPECT_EQ(ps1_r8(p) & 7, 7u);
    EXPECT_EQ(ps1_r8(p + 8), 1u);
    EXPECT_EQ(ps1_r32(p + 0x40), 0x808080u);
    EXPECT_EQ(ps1_load<i16>(p + 0x38), 300);
    EXPECT_EQ(ps1_load<i16>(p + 0x3A), -1);
    EXPECT_EQ(ps1_load<i16>(p + 0x3C), 400);
    if (routine == st1e::Ending_queue_fixed_shadow) {
      const GteMatrix& m = ps1_rec<GteMatrix>(p + 0x18);
      EXPECT_EQ(m.m[0][0], 512);
      EXPECT_EQ(m.m[1][1], 512);
      EXPECT_EQ(m.m[2][2], 512);
      EXPECT_EQ(m.m[0][1], 0);
      EXPECT_EQ(m.t[0], 0);
      EXPECT_EQ(kit_shadows().substr(0, 8), "300,-1,4");
    } else {
      EXPECT_EQ(ps1_r32(kShadowCountAddr), 0u);
    }
  }
}

// The outward-moving effect: taken with its centre (y written 0 whatever the
// record held), it binds its subtype's model on its first frame and moves
// outward along its angle by its step in whole units a frame; a full pool
// gives no record.
TEST_F(EndingCast, RadialEffectMovesOutwardAlongItsAngle) {
  ObjectTest::model_row(0x38, 1, 0x60);
  const Ps1Address point = 0x80106000;
  kit_words(point, {static_cast<u32>(-200), 700});
  const Ps1Address slot0 = kPool60.first;
  ps1_store<i32>(slot0 + 0xD0, 12345);
  const Ps1Address r = static_cast<Ps1Address>(st1e::Stg_spawn_radial_effect_38(point, 1024, 3, 1));
  ASSERT_EQ(r, slot0);
  EXPECT_EQ(ps1_r8(r + 2), 0x38u);
  EXPECT_EQ(ps1_r8(r + 3), 1u);
  EXPECT_EQ(ps1_load<i32>(r + 0xD0), 0);
  for (u32 f = 1; f <= 4; ++f) st1e::Stg_step_radial_effect(r);
  EXPECT_EQ(ps1_r8(r + 8), 1u);
  EXPECT_EQ(ps1_r8(r) & 6, 6u);
  EXPECT_EQ(ps1_r32(r + 0xB4), 0x808080u);
  EXPECT_EQ(ps1_load<i16>(r + 0xDC), 12);
  EXPECT_EQ(ps1_load<i32>(r + 0x1C), (-200 + 12) << 16) << "a quarter turn: all along x";
  EXPECT_EQ(ps1_load<i32>(r + 0x24), 700 << 16);
  EXPECT_EQ(ps1_load<i16>(r + 0x14), -188);
  EXPECT_EQ(ps1_load<i16>(r + 0xAC), -188);
  EXPECT_EQ(ps1_load<i16>(r + 0xAE), 0);
  EXPECT_EQ(ps1_load<i16>(r + 0xB0), 700);
  EXPECT_EQ(ps1_load<i16>(r + 0x8C), 4096);
  EXPECT_EQ(ps1_load<i16>(r + 0x8C + 8), 4096);
  ps1_w16(r + 0xDE, 0);
  st1e::Stg_step_radial_effect(r);
  EXPECT_EQ(ps1_load<i16>(r + 0x18), 715) << "angle 0: along z";
  for (u32 i = 1; i < 32; ++i) ps1_w8(func_80031518(), 1);
  EXPECT_EQ(st1e::Stg_spawn_radial_effect_38(point, 0, 1, 0), 0);
}

// The vertex-schedule actors point their trigger cursors at their lists.
TEST_F(EndingCast, VertexScheduleActorsSetTheirTriggerCursors) {
  const Ps1Address a = actor();
  st1e::Stg_init_vertex_schedules_a(a);
  EXPECT_EQ(ps1_r32(0x801098F8), 0x80104CFCu);
  EXPECT_EQ(ps1_r32(0x801098FC), 0x80104D8Cu);
  const Ps1Address b = actor();
  st1e::Stg_init_vertex_schedules_b(b);
  EXPECT_EQ(ps1_r32(0x80109910), 0x80105164u);
  EXPECT_EQ(ps1_r32(0x80109914), 0x801051E8u);
  for (const Ps1Address r : {a, b}) {
    EXPECT_EQ(ps1_r8(r + 8), 1u);
    EXPECT_EQ(ps1_r16(r + 0x158), 512u);
    EXPECT_EQ(ps1_r32(r + 0x88), kClipData);
  }
}

}  // namespace
