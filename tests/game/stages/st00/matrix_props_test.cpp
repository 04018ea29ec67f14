// The opening ruin's matrix props on the stage effect walk, over the
// overlay's subtype, phase and sequence tables as the disc lays them: the
// hand-held piece, the lift of scene slot 10, the fall and landing, and the
// scaling prop.
#include <vector>

#include "game/render/model_core.h"
#include "game/stages/st00/ruin_fx.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st00;

constexpr u8 kPropKind = 0x10;
constexpr Ps1Address kSubtypes = 0x8011CAC0, kAttachPhases = 0x8011CA10, kMotionPhases = 0x8011CA58,
                     kLiftSteps = 0x8011CA3C, kFallPhases = 0x8011CA8C, kFallSteps = 0x8011CA78;
constexpr Ps1Address kEyeY = 0x800BC744;
constexpr Ps1Address kSlot0Actor = 0x8009F108, kSlot10Actor = 0x8009F108 + 960;

class MatrixProps : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    stage_effects(0, {{kPropKind, game_fn_addr(Stg_init_or_step_object_f)},
                      {kDustKind, game_fn_addr(St00_idle_periodic_emitter_kind_2)},
                      {kJitterKind, game_fn_addr(St00_idle_periodic_emitter_kind_2)}});
    kit_words(kSubtypes, {game_fn_addr(St00_dispatch_attachment_transform_phase),
                          game_fn_addr(St00_dispatch_matrix_motion_phase),
                          game_fn_addr(St00_dispatch_fall_land_phase),
                          game_fn_addr(St00_dispatch_texture_scroll_phase)});
    kit_words(kAttachPhases, {game_fn_addr(St00_step_spin_matrix_about_y), game_fn_addr(St00_step_slot0_offset_attachment)});
    kit_words(kMotionPhases, {game_fn_addr(St00_reset_identity_matrix), 0, game_fn_addr(St00_dispatch_state)});
    kit_words(kLiftSteps, {game_fn_addr(St00_init_rise_set_scene_obj_mode_1),
                           game_fn_addr(St00_step_vertical_offset_to_minus_32),
                           game_fn_addr(St00_idle_scene_object_vertical_motion)});
    kit_words(kFallPhases, {game_fn_addr(St00_idle_landing_phase), game_fn_addr(Stg_dispatch_state_o)});
    kit_words(kFallSteps, {game_fn_addr(St00_init_fall_velocity), game_fn_addr(St00_step_fall_to_y0_then_land_fx),
                           game_fn_addr(St00_scroll_back_16_and_advance_a), game_fn_addr(St00_step_y_shake_countdown_b),
                           game_fn_addr(St00_idle_landing_sequence)});
    ps1_w32(kSceneWorkAddr + 0x24, kSlot0Actor);
    ps1_w32(kSceneWorkAddr + 0x24 + 40, kSlot10Actor);
  }
  static Ps1Address prop(u8 subtype, u8 state, i16 y = 0) {
    const Ps1Address p = effect(1, kPropKind, subtype, 40, y, -60);
    ps1_w8(p + kRecState, state);
    return p;
  }
  static i16 y_of(Ps1Address p) { return ps1_load<i16>(p + 0x3A); }
};

// The set-up: drawn, with bit 3 for subtypes 0 and 10; subtype 8 binds its
// model with no variant; a unit matrix in every case.
TEST_F(MatrixProps, SetUpFlagsModelAndUnitMatrix) {
  model_row(kPropKind, 0);
  model_row(kPropKind, 8);
  struct Case {
    u8 subtype, flags;
    u32 model;
  };
  for (const Case c : {Case{0, 0xF, 0}, Case{10, 0xF, 0}, Case{3, 7, 0}, Case{8, 7, model_of(kPropKind, 0)}}) {
    SCOPED_TRACE(c.subtype);
    const Ps1Address p = effect(1, kPropKind, c.subtype, 0, 0, 0);
    kit_words(p + 0x18, {0x11111111, 0x11111111, 0x11111111, 0x11111111, 0x11111111});
    St00_init_object_unit_scale(p);
    EXPECT_EQ(ps1_r8(p), c.flags);
    EXPECT_EQ(ps1_r32(p + 0x14), c.model);
    EXPECT_EQ(ps1_r8(p + kRecMode), 1);
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(ps1_load<i16>(p + 0x18 + 2 * i), i % 4 == 0 ? 4096 : 0) << i;
    func_80031988(p);
    Pool_flush_pending_frees();
  }
}

TEST_F(MatrixProps, HandHeldPieceIsAPureTurnAtTheHandOrFreedOnRequest) {
  for (const bool release : {false, true}) {
    SCOPED_TRACE(release);
    SetUp();
    // The hand joint's matrix: no turn, and a translation the product must not keep.
    kit_words(kSlot0Actor + 0x2A0, {0x00001000, 0, 0x00001000, 0, 0x00001000, 1000, 2000, 3000});
    kit_words(kSlot0Actor + 0x198, {0xFF380064, 0x012C});  // (100, -200, 300)
    const Ps1Address p = prop(0, 1);
    ps1_w8(p + 0x0C, release ? 1 : 0);
    kit_words(p + 0x2C, {0x11111111, 0x22222222, 0x33333333});
    stage_frame();  // the set-up
    EXPECT_EQ(ps1_r8(p) & 6, 6);
    stage_frame();
    if (release) {
      EXPECT_FALSE(live(p));
      continue;
    }
    for (u32 a = 0; a < 3; ++a) EXPECT_EQ(ps1_r32(p + 0x2C + 4 * a), 0u) << a;
    // A quarter turn about x takes the offset (80, 0, -320) to (80, 320, 0).
    EXPECT_EQ(ps1_load<i16>(p + 0x38), 180);
    EXPECT_EQ(ps1_load<i16>(p + 0x3A), 120);
    EXPECT_EQ(ps1_load<i16>(p + 0x3C), 300);
    EXPECT_EQ(ps1_r32(p + 0x40), 0x2808080u);
  }
}

TEST_F(MatrixProps, LiftEndsOnItsFortiethFrameFiftyUnitsUpAndHandsSlotTenBack) {
  ps1_w16(kSlot10Actor + kRecState, 0x0305);
  const Ps1Address p = prop(1, 2);
  stage_frame();  // the set-up
  stage_frame();  // the lift's start
  EXPECT_EQ(ps1_r16(kSlot10Actor + kRecState), 1);
  std::vector<i32> ys;
  while (ps1_r8(p + kRecStep) == 1 && ys.size() < 100) {
    stage_frame();
    ys.push_back(y_of(p));
  }
  ASSERT_EQ(ys.size(), 40u);
  EXPECT_EQ(ys[0], -2);  // 1.25 units a frame, the integer half
  EXPECT_EQ(ys.back(), -50);
  EXPECT_EQ(ps1_r16(kSlot10Actor + kRecState), 0);
}

TEST_F(MatrixProps, FallFromOneUnitLandsOnItsFirstFrameWithDustAndOneFrameBump) {
  ps1_store<i32>(kEyeY, 0x01000000);
  const Ps1Address p = prop(2, 1, 1);
  stage_frame();  // the set-up
  stage_frame();  // the fall's start
  stage_frame();  // it lands
  EXPECT_EQ(ps1_load<i32>(kEyeY), 0x01100000);
  u32 dust = 0;
  for (u32 i = 0; i < 32; ++i)
    if (const Ps1Address s = kEffectBank0.first + kEffectBank0.size * i; (ps1_r8(s) & 1) && ps1_r8(s + 2) == kDustKind) {
      ++dust;
      EXPECT_EQ(ps1_load<i16>(s + 0x1C), 40);
      EXPECT_EQ(ps1_load<i16>(s + 0x1E), 0);
      EXPECT_EQ(ps1_load<i16>(s + 0x20), -60);
      EXPECT_EQ(ps1_r16(s + 0x0C), 4);
    }
  EXPECT_EQ(dust, 1u);
  stage_frame();  // the bump back
  EXPECT_EQ(ps1_load<i32>(kEyeY), 0x01000000);
  std::vector<i32> ys;
  for (u32 f = 0; f < 18; ++f) {
    stage_frame();
    ys.push_back(y_of(p));
  }
  EXPECT_EQ(ys.back(), 0);
  for (u32 f = 0; f + 1 < ys.size(); ++f) EXPECT_EQ(ys[f] == 2 || ys[f] == -2, true) << f;
  EXPECT_EQ(ps1_r8(p + kRecStep), 4);
}

// The scaling prop: shrinking stops at exactly 10 percent; told to grow at
// 100 percent it is done on the same frame.
TEST_F(MatrixProps, ScalingPropStopsAtItsEnds) {
  constexpr Ps1Address kStates = 0x8011C94C;
  kit_words(kStates, {game_fn_addr(St00_scaling_object_take_queued_substate),
                      game_fn_addr(St00_scaling_object_step_toward_10_percent),
                      game_fn_addr(St00_scaling_object_step_toward_100_percent)});
  model_row(0x30, 0, 0xE0);
  const Ps1Address r = kit_place(kPoolE0, 0, 1, 0x30);
  Stg_init_or_step_object_e(r);
  ASSERT_EQ(ps1_r8(r + 0x0D), 100);
  ps1_w8(r + 0x0C, 2);  // queued: grow
  Stg_init_or_step_object_e(r);
  EXPECT_EQ(ps1_r8(r + kRecState), 2);
  Stg_init_or_step_object_e(r);
  EXPECT_EQ(ps1_r8(r + kRecState), 0);
  EXPECT_EQ(ps1_r8(r + 0x0C), 0);
  EXPECT_EQ(ps1_r8(r + 0x0D), 100);
  EXPECT_EQ(ps1_load<i16>(r + 0x18), 4096);
  ps1_w8(r + kRecState, 1);
  ps1_w8(r + 0x0C, 1);
  u32 frames = 0;
  while (ps1_r8(r + kRecState) == 1 && frames < 200) {
    Stg_init_or_step_object_e(r);
    ++frames;
  }
  EXPECT_EQ(frames, 90u);
  EXPECT_EQ(ps1_r8(r + 0x0D), 10);
  EXPECT_EQ(ps1_r8(r + 0x0C), 0);
  EXPECT_EQ(ps1_load<i16>(r + 0x18), 409);
  EXPECT_EQ(ps1_load<i16>(r + 0x28), 409);
}

// The scrolled piece's texture: one of six (U, V) frames every third frame
// on its model's two faces, 18 frames in all.
TEST_F(MatrixProps, TextureFramesChangeEveryThirdFrameOverSix) {
  constexpr Ps1Address kScrollPhases = 0x8011CAB8, kScrollSteps = 0x8011CAA0, kFrames = 0x8011CA94;
  constexpr Ps1Address kModelSet = 0x80179000, kMesh = 0x80179100, kEntries = 0x80179200;
  kit_words(kScrollPhases, {game_fn_addr(St00_idle_texture_scroll_phase), game_fn_addr(Stg_dispatch_state_p)});
  kit_words(kScrollSteps, {game_fn_addr(St00_step_reset_counters), game_fn_addr(St00_step_model_texture_frames),
                           game_fn_addr(St00_idle_texture_scroll_sequence)});
  kit_words(kFrames, {0x20100000, 0x40304050, 0x00608070});  // (0, 0), (0x10, 0x20), (0x50, 0x40), ...
  ps1_w32(kModelSet + 112, kMesh);
  ps1_w32(kMesh + kModelSetSectionsAt + 8, kEntries);  // section 0, list 1
  const Ps1Address p = prop(3, 1);
  ps1_w32(p + 0x14, kModelSet);
  stage_frame();  // the set-up
  stage_frame();  // the counters reset
  std::vector<u32> changed;
  std::vector<std::vector<u8>> faces;
  u32 last = 0;
  for (u32 f = 1; f <= 20; ++f) {
    stage_frame();
    const u32 now = ps1_r32(kEntries + 12) ^ ps1_r32(kEntries + 16) ^ ps1_r32(kEntries);
    if (f == 1 || now != last) changed.push_back(f);
    last = now;
    if (f % 3 == 0 && f <= 18) {
      std::vector<u8> b;
      for (u32 i = 0; i < 8; ++i) b.push_back(ps1_r8(kEntries + 12 + i));  // entry 0x10001
      for (u32 i = 0; i < 8; ++i) b.push_back(ps1_r8(kEntries + i));       // entry 0x10000
      faces.push_back(b);
    }
  }
  EXPECT_EQ(changed, (std::vector<u32>{1, 3, 6, 9, 12, 15, 18}));
  ASSERT_EQ(faces.size(), 6u);
  // Frame 2, (U, V) = (0x50, 0x40): u of corners 1 and 3 U + 1, 2 and 4 U + 31; v 47, 16, 62, 1.
  EXPECT_EQ(faces[2], (std::vector<u8>{0x51, 0x40 + 47, 0x50 + 31, 0x40 + 16, 0x51, 0x40 + 62, 0x50 + 31, 0x41,
                                       0x50 + 31, 0x40 + 62, 0x50 + 62, 0x41, 0x50 + 31, 0x40 + 47, 0x50 + 62,
                                       0x40 + 16}));
  EXPECT_EQ(faces[0][0], 1);
  EXPECT_EQ(ps1_r8(p + kRecStep), 2);
}

}  // namespace
