// The main gate's stage props on stage 0x1A, walked through the class-0xE0
// pool as the play step walks it while a synthetic scene timeline runs:
// panels that turn, fold and flash red on given sub-cues and frames (and stay
// where they are when a skip passes their sub-cue over), lifting blocks, the
// gate with its mirrored half, the turning piece with its partner, the
// sinking block's 436 units and its second brake, and their matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/stages/st1a/st1a.h"
#include "tests/game/kit/stage_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st1a;

constexpr Ps1Address kKindsE0 = 0x801C4000;
constexpr Ps1Address kPanelModes = 0x80133234, kPanelSteps = 0x8013323C, kPanelAngleZ = 0x80133264;
constexpr Ps1Address kLiftModes = 0x801335C0, kLiftSteps = 0x801335C8;
constexpr Ps1Address kGateModes = 0x8013366C, kGateSetups = 0x80133678, kGateSteps = 0x80133690;
constexpr Ps1Address kSinkModes = 0x801336B8, kSinkStates = 0x801336C0, kSinkScale = 0x8010069C;

// One stretch of a scene: sub-cue s for frames 0 to frames - 1 of its row.
struct Stretch {
  u8 sub_cue;
  u32 frames;
};

class GateProps : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1A, 0);
    ps1_w32(kScratchKindTableE0, kKindsE0);
    ps1_w32(kKindsE0 + 4 * 0x26, game_fn_addr(MainGate_step_kind_26_quad_actor));
    ps1_w32(kKindsE0 + 4 * 0x31, game_fn_addr(MainGate_step_kind_31_vertical_effect));
    ps1_w32(kKindsE0 + 4 * 0x37, game_fn_addr(Stg_dispatch_and_queue_contact));
    ps1_w32(kKindsE0 + 4 * 0x3B, game_fn_addr(MainGate_step_kind_3B_vertical_actor));
    ps1_w32(kKindsE0 + 4 * 0x40, game_fn_addr(MainGate_init_effect_matrix));
    kit_words(kPanelModes, {game_fn_addr(MainGate_init_quad_actor_transform), game_fn_addr(Stg_dispatch_subtype)});
    kit_words(kPanelSteps,
              {game_fn_addr(MainGate_step_quad_actor_angle_y_cues), game_fn_addr(MainGate_turn_quad_angle_y_on_cues_06_0D),
               game_fn_addr(MainGate_step_timed_red_quad_and_ramp), game_fn_addr(MainGate_shrink_quad_scale_y_on_cue_06_0E),
               game_fn_addr(MainGate_shrink_quad_scale_y_on_cue_06_0A),
               game_fn_addr(MainGate_shrink_quad_scale_y_on_cue_05_08),
               game_fn_addr(MainGate_step_quad_actor_6_scale_y_cues), game_fn_addr(MainGate_step_quad_actor_7_scale_y_cues),
               game_fn_addr(MainGate_step_quad_actor_8_scale_y_cues)});
    for (u32 s = 0; s < 9; ++s) ps1_store<i16>(kPanelAngleZ + 2 * s, 0);
    kit_words(kLiftModes, {game_fn_addr(MainGate_init_kind_31_vertical_effect), game_fn_addr(Stg_dispatch_subtype_b)});
    kit_words(kLiftSteps,
              {game_fn_addr(MainGate_lower_kind_31_effect_on_cue_19), game_fn_addr(MainGate_raise_kind_31_effect_on_cue_04)});
    kit_words(kGateModes, {game_fn_addr(Stg_dispatch_subtype_e), game_fn_addr(Stg_dispatch_subtype_f),
                           game_fn_addr(St1a_defer_classE0_free_7F1C)});
    kit_words(kGateSetups, {game_fn_addr(MainGate_init_kind_37_variant_0), game_fn_addr(MainGate_init_kind_37_variant_1),
                            game_fn_addr(MainGate_init_kind_37_particle_source),
                            game_fn_addr(MainGate_init_kind_37_variant_3), game_fn_addr(MainGate_init_kind_37_variants_4_5),
                            game_fn_addr(MainGate_init_kind_37_variants_4_5)});
    // The gate's own step (its walk) stands idle here.
    kit_words(kGateSteps, {game_fn_addr(MainGate_step_kind_37_variant_4_5_idle),
                           game_fn_addr(MainGate_step_kind_37_variant_1_follow_link),
                           game_fn_addr(MainGate_step_kind_37_variant_2_advance_angle),
                           game_fn_addr(MainGate_step_kind_37_variant_3_copy_link_angle),
                           game_fn_addr(MainGate_step_kind_37_variant_4_5_idle),
                           game_fn_addr(MainGate_step_kind_37_variant_4_5_idle)});
    kit_words(kSinkModes, {game_fn_addr(MainGate_init_kind_3B_vertical_actor),
                           game_fn_addr(MainGate_run_kind_3B_vertical_phase)});
    kit_words(kSinkStates, {game_fn_addr(MainGate_step_kind_3B_initial_vertical_motion),
                            game_fn_addr(MainGate_step_cue_0F_vertical_motion)});
    kit_words(kSinkScale, {4096, 2048, 4096});
    // Models of every kind and variant the set-ups bind.
    for (const u32 kind : {0x26u, 0x31u, 0x37u, 0x16u, 0x29u, 0x40u})
      for (u32 v = 0; v < 9; ++v) model_row(kind, v, 0xE0);
    scene(0, 0);
  }
  static void scene(u8 sub_cue, u32 frame) {
    auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    w.sub_cue = sub_cue;
    w.frames_in_record = frame;
  }
  // A prop of `kind` and `subtype` at (x, y, z), mode 0, as a spawn list makes it.
  static Ps1Address prop(u8 kind, u8 subtype, i16 x = 0, i16 y = 0, i16 z = 0) {
    const Ps1Address r = Pool_take_classE0_object();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kind);
    ps1_w8(r + 3, subtype);
    ps1_store<i16>(r + 0x38, x);
    ps1_store<i16>(r + 0x3A, y);
    ps1_store<i16>(r + 0x3C, z);
    return r;
  }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static i16 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
  static i16 m(Ps1Address r, u32 i, u32 j) { return ps1_load<i16>(r + 0x18 + 6 * i + 2 * j); }
  // The scene runs the stretches one after another; `each` after every frame's walk.
  template <typename F>
  static void play(const std::vector<Stretch>& timeline, F each) {
    for (const Stretch& s : timeline) {
      for (u32 f = 0; f < s.frames; ++f) {
        scene(s.sub_cue, f);
        ps1_w32(kEffectSpriteCountAddr, 0);
        kit_stage_frame();
        each(s.sub_cue, f);
      }
    }
  }
  // The (sub-cue, frame) of each state change of `r` along the timeline.
  static std::vector<std::string> state_changes(Ps1Address r, const std::vector<Stretch>& timeline) {
    std::vector<std::string> out;
    u8 last = state(r);
    play(timeline, [&](u8 s, u32 f) {
      if (state(r) == last) return;
      last = state(r);
      out.push_back(std::to_string(s) + "/" + std::to_string(f) + ":" + std::to_string(last));
    });
    return out;
  }
};

// The folding panels: a mark and half height on the first trigger, nothing
// from 6/30, 128 a frame; a timeline whose sub-cue was skipped leaves them be.
TEST_F(GateProps, PanelsFoldOnTheirTriggersAndStayWhenTheirSubCueIsSkipped) {
  struct Case {
    u8 subtype;
    std::vector<Stretch> timeline;
    std::vector<std::string> changes;
    i16 scale;
  };
  const std::vector<Stretch> scene_through{{4, 40}, {5, 40}, {6, 60}};
  const std::vector<Stretch> skipped_6{{4, 40}, {5, 40}, {7, 60}};
  const Case cases[] = {
      {3, scene_through, {"4/0:0", "6/14:1", "6/16:2", "6/30:3", "6/46:4"}, 0},
      {4, scene_through, {"4/0:0", "6/10:1", "6/12:2", "6/30:3", "6/46:4"}, 0},
      {5, scene_through, {"4/0:0", "5/8:1", "5/10:2", "6/30:3", "6/46:4"}, 0},
      {6, scene_through, {"4/0:0", "6/12:1", "6/14:2", "6/30:3", "6/46:4"}, 0},
      {7, scene_through, {"4/0:0", "6/8:1", "6/10:2", "6/30:3", "6/46:4"}, 0},
      {8, scene_through, {"4/0:0", "4/8:1", "4/10:2", "6/30:3", "6/46:4"}, 0},
      {3, skipped_6, {"4/0:0"}, 4096},
      {8, skipped_6, {"4/0:0", "4/8:1", "4/10:2"}, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.subtype) + (c.timeline.back().sub_cue == 7 ? " skipped" : ""));
    SetUp();
    const Ps1Address r = prop(0x26, c.subtype);
    ps1_w8(r + 9, 7);  // the set-up frame writes state 0
    EXPECT_EQ(state_changes(r, c.timeline), c.changes);
    EXPECT_EQ(h(r, 0x4A), c.scale);
    EXPECT_EQ(m(r, 1, 1), c.scale) << "the matrix's y scale";
    EXPECT_EQ(m(r, 0, 0), 4096);
    EXPECT_EQ(ps1_r8(r) & 6, 6);
    EXPECT_EQ(ps1_r32(r + 0x40), 0x808080u);
  }
}

// The fold frame by frame from the first trigger (6/14) and from 6/30, and
// the mark it makes: an effect of kind 0x1C naming the panel and its subtype.
TEST_F(GateProps, APanelsScaleGoesByThousandsThenByOneTwentyEights) {
  const Ps1Address r = prop(0x26, 3);
  std::vector<i16> after_14, after_30;
  play({{6, 50}}, [&](u8, u32 f) {
    if (f >= 14 && f <= 16) after_14.push_back(h(r, 0x4A));
    if (f >= 30 && f <= 47) after_30.push_back(h(r, 0x4A));
  });
  EXPECT_EQ(after_14, (std::vector<i16>{4096, 3072, 2048}));
  std::vector<i16> fold;
  for (i32 k = 0; k <= 16; ++k) fold.push_back(c_s16(2048 - 128 * k));
  fold.push_back(0);
  EXPECT_EQ(after_30, fold);
  std::vector<std::string> marks;
  for (const std::string& e : kit_live_effects())
    if (e.rfind("28/", 0) == 0) marks.push_back(e);
  ASSERT_EQ(marks.size(), 1u) << ::testing::PrintToString(kit_live_effects());
  bool named = false;
  for (u32 i = 0; i < kEffectSlots; ++i) {
    const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
    if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == 0x1C)
      named = ps1_r8(e + 0x0C) == ps1_r8(r + 1) && ps1_r8(e + 0x0D) == 3;
  }
  EXPECT_TRUE(named);
}

// Subtypes 0 and 1 turn 1,280 one way or the other from 6/60, 10 a frame,
// and back from 13/20; angle z comes from the subtype's table entry.
TEST_F(GateProps, TurningPanelsTurnOutAndBack) {
  for (const u8 subtype : {0, 1}) {
    SCOPED_TRACE(subtype);
    SetUp();
    ps1_store<i16>(kPanelAngleZ + 2 * subtype, 300);
    const Ps1Address r = prop(0x26, subtype);
    const i32 sign = subtype == 0 ? 1 : -1;
    i16 out = 0;
    const std::vector<std::string> changes = state_changes(r, {{6, 200}, {13, 200}});
    EXPECT_EQ(changes, (std::vector<std::string>{"6/60:1", "6/188:2", "13/20:3", "13/148:4"}));
    EXPECT_EQ(h(r, 0x4C), 0);
    EXPECT_EQ(h(r, 0x4E), 300);
    SetUp();
    ps1_store<i16>(kPanelAngleZ + 2 * subtype, 0);
    const Ps1Address q = prop(0x26, subtype);
    play({{6, 200}}, [&](u8, u32 f) {
      if (f == 100) out = h(q, 0x4C);
    });
    EXPECT_EQ(out, sign * 400);
    EXPECT_EQ(h(q, 0x4C), sign * 1280);
    // Turned 1,280 about y: the x axis goes toward -z (x turned by rcos, rsin).
    EXPECT_EQ(m(q, 0, 0), rcos(sign * 1280));
  }
}

// Subtype 2 flashes red in sub-cue 3, frames 5 to 53, then its angle z runs
// up 16 a frame to exactly 1,024 from 3/63.
TEST_F(GateProps, TheRedPanelFlashesInSubCue3AndThenTurnsItsAngleZ) {
  const Ps1Address r = prop(0x26, 2, 100, -50, 700);
  std::vector<std::pair<u32, u32>> levels;  // (frame, red) of the flashes
  std::vector<KitSprite> first;
  play({{2, 20}, {3, 140}, {4, 10}}, [&](u8 s, u32 f) {
    const std::vector<KitSprite> q = kit_queued_sprites();
    if (q.empty()) return;
    EXPECT_EQ(s, 3);
    levels.push_back({f, q[0].colour & 0xFF});
    if (first.empty()) first = q;
  });
  ASSERT_EQ(levels.size(), 49u);
  EXPECT_EQ(levels.front(), (std::pair<u32, u32>{5, 0}));
  EXPECT_EQ(levels[15], (std::pair<u32, u32>{20, 120}));
  EXPECT_EQ(levels[16], (std::pair<u32, u32>{21, 128}));
  EXPECT_EQ(levels[32], (std::pair<u32, u32>{37, 128}));
  EXPECT_EQ(levels[33], (std::pair<u32, u32>{38, 120}));
  EXPECT_EQ(levels.back(), (std::pair<u32, u32>{53, 0}));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].colour & 0xFFFFFF00u, 0x2E000000u);
  EXPECT_EQ(first[0].x, 76);
  EXPECT_EQ(first[0].y, -14);
  EXPECT_EQ(static_cast<i16>(first[0].z), 684);
  EXPECT_EQ(first[0].clut, 0x3D48);
  EXPECT_EQ(first[0].tpage, 0x002E);
  EXPECT_EQ(h(r, 0x4E), 1024);
  EXPECT_EQ(state(r), 2);
  // 4,512 in each axis, turned 1,024 about z: the x axis becomes y.
  EXPECT_EQ(m(r, 2, 2), 4512);
  EXPECT_EQ(m(r, 0, 0), 0);
}

// With the frame's 256 sprites taken the flash has nowhere to go: nothing
// is written, and the panel goes on.
TEST_F(GateProps, NoSpriteLeftMeansNoFlashThatFrame) {
  const Ps1Address r = prop(0x26, 2);
  scene(3, 0);
  kit_stage_frame();
  scene(3, 10);
  ps1_w32(kEffectSpriteCountAddr, kEffectSpriteQueueCap);
  const u32 next = scratch<u32>(kScratchPrimNext);
  kit_stage_frame();
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), kEffectSpriteQueueCap);
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), next);
  EXPECT_EQ(state(r), 0);
}

// The lifting blocks: subtype 0 lowers from 256 to 0 in eight frames from
// 25/5; subtype 1 rises 8 a frame from 4/85 and stops at 256.
TEST_F(GateProps, LiftingBlocksMoveOnTheirCues) {
  const Ps1Address down = prop(0x31, 0, 0, 0, 0);
  ps1_w8(down + 0x0C, 16);  // 1,024 about y
  EXPECT_EQ(state_changes(down, {{4, 100}, {25, 20}}), (std::vector<std::string>{"25/5:1", "25/13:2"}));
  EXPECT_EQ(h(down, 0x3A), 0);
  EXPECT_EQ(m(down, 0, 0), 0);
  EXPECT_EQ(std::abs(m(down, 0, 2)), 4096);
  SetUp();
  const Ps1Address up2 = prop(0x31, 1, 0, 0, 0);
  EXPECT_EQ(state_changes(up2, {{4, 200}}), (std::vector<std::string>{"4/85:1", "4/117:2"}));
  EXPECT_EQ(h(up2, 0x3A), 256);
  EXPECT_EQ(m(up2, 0, 0), 4096);
}

// The gate makes its other half 1,024 along x, linked both ways; the half
// follows the gate's width and mode and is not drawn at width 0; its matrix
// is scaled by the width and turned 2,048.
TEST_F(GateProps, TheGatesOtherHalfFollowsItsWidthAndMode) {
  const Ps1Address gate = prop(0x37, 0, -512, -1, 3000);
  kit_stage_frame();
  const Ps1Address half = ps1_r32(gate + 0x44);
  ASSERT_NE(half, 0u);
  EXPECT_EQ(ps1_r32(half + 0x44), gate);
  EXPECT_EQ(ps1_r8(half + 3), 1);
  EXPECT_EQ(h(half, 0x38), 512);
  EXPECT_EQ(h(half, 0x3C), 3000);
  kit_stage_frame();
  EXPECT_EQ(ps1_r8(half + 0x0D), 1);
  EXPECT_EQ(m(gate, 0, 0), 4096);
  EXPECT_EQ(m(half, 0, 0), -4096);
  EXPECT_EQ(m(half, 2, 2), -4096);
  struct Step {
    u8 width;
    i16 scale;
    bool drawn;
  };
  for (const Step& s : {Step{16, 2048, true}, Step{1, 128, true}, Step{0, 0, false}}) {
    ps1_w8(gate + 0x0E, s.width);
    kit_stage_frame();
    EXPECT_EQ(ps1_r8(half + 0x0E), s.width);
    EXPECT_EQ((ps1_r8(half) & 2) != 0, s.drawn) << int{s.width};
    EXPECT_EQ(m(half, 0, 0), -s.scale);
  }
  // The gate released: its half copies mode 2 and goes the frame after.
  ps1_w8(gate + 8, 2);
  kit_stage_frame();
  kit_stage_frame();
  EXPECT_EQ(ps1_r8(half) & 1, 0);
}

// The turning piece: with none of flags 0x57, 0x58 and 0x6C it makes its
// partner and twelve kind-0x18 effects and turns 8 a frame, the partner with
// it; once any of them is set it is not made at all.
TEST_F(GateProps, TheTurningPieceIsNotMadeOnceTheArenaHasBegun) {
  for (const u32 flag : {0u, 0x57u, 0x58u, 0x6Cu}) {
    SCOPED_TRACE(flag);
    SetUp();
    if (flag) func_8001DA8C(flag);
    const Ps1Address piece = prop(0x37, 2, 0, -100, 1024);
    kit_stage_frame();
    std::vector<std::string> sparks;
    for (const std::string& e : kit_live_effects())
      if (e.rfind("24/1", 0) == 0) sparks.push_back(e);
    if (flag) {
      EXPECT_EQ(ps1_r8(piece + 8), 2);
      EXPECT_EQ(ps1_r32(piece + 0x44), 0u);
      EXPECT_TRUE(sparks.empty());
      kit_stage_frame();
      EXPECT_EQ(ps1_r8(piece) & 1, 0) << "released";
      continue;
    }
    EXPECT_EQ(sparks.size(), 12u) << ::testing::PrintToString(kit_live_effects());
    EXPECT_EQ(ps1_r32(piece + 0x40), 0x02808080u);
    const Ps1Address partner = ps1_r32(piece + 0x44);
    ASSERT_NE(partner, 0u);
    EXPECT_EQ(ps1_r32(partner + 0x44), piece);
    for (int f = 0; f < 600; ++f) kit_stage_frame();
    EXPECT_EQ(ps1_r32(piece + 0x48), (8 * 600) & 0xFFF);
    EXPECT_EQ(ps1_r32(partner + 0x48), ps1_r32(piece + 0x48));
    EXPECT_EQ(ps1_r32(partner + 0x40), 0x2C808080u);
    EXPECT_EQ(ps1_r8(partner + 2), 0x37);
    EXPECT_EQ(ps1_r8(partner + 3), 3);
    const i32 a = static_cast<i32>(ps1_r32(piece + 0x48));
    // Both scaled by 1,536 and turned by the one angle.
    EXPECT_EQ(m(piece, 1, 1), 1536);
    EXPECT_NEAR(m(piece, 0, 0), 1536 * rcos(a) / 4096, 4);
    for (u32 i = 0; i < 3; ++i)
      for (u32 j = 0; j < 3; ++j) EXPECT_EQ(m(partner, i, j), m(piece, i, j));
  }
}

// The sinking block: 4 units a frame for 103 frames counting its set-up's,
// then 3, 2 and 1 for four frames each: 436 units. From 15/600 it brakes
// again and keeps the speed it had at 15/616.
TEST_F(GateProps, TheSinkingBlockMoves436UnitsAndBrakesAgainOnItsCue) {
  const Ps1Address r = prop(0x3B, 0, 0, -200, 0);
  std::vector<i16> moves;
  i16 y = -200;
  play({{14, 200}}, [&](u8, u32) {
    moves.push_back(c_s16(h(r, 0x3A) - y));
    y = h(r, 0x3A);
  });
  EXPECT_EQ(h(r, 0x3A) + 200, 436);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), 4), 103);
  for (const i16 v : {3, 2, 1}) EXPECT_EQ(std::count(moves.begin(), moves.end(), v), 4) << v;
  EXPECT_EQ(state(r), 1);
  EXPECT_EQ(m(r, 0, 0), -4096);
  EXPECT_EQ(m(r, 1, 1), 2048);
  // The second brake: the speed falls from 0 to -4 and is kept.
  play({{14, 700}, {15, 600}}, [](u8, u32) {});
  EXPECT_EQ(h(r, 0x3A), 236);
  play({{15, 700}}, [](u8, u32) {});
  EXPECT_EQ(static_cast<i8>(ps1_r8(r + 0x0D)), -4);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  EXPECT_EQ(ps1_r8(r + 0x0C), 0);
}

// The plain posed prop keeps an identity matrix.
TEST_F(GateProps, ThePlainPropKeepsTheIdentity) {
  const Ps1Address r = prop(0x40, 1);
  ps1_store<i16>(r + 0x18 + 2, 77);
  kit_stage_frame();
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(m(r, i, j), i == j ? 4096 : 0);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r32(r + 0x40), 0x808080u);
}

// Through the soft GPU: the red panel's flash is a red sprite added to the
// picture at the panel's place (its texels all white), and nothing without a
// sprite to put it in.
TEST_F(GateProps, TheRedFlashAsAPicture) {
  for (const bool room : {true, false}) {
    SCOPED_TRACE(room);
    SetUp();
    prop(0x26, 2, 24, -36, 1016);  // the flash at (0, 0, 1000), straight ahead
    play({{3, 1}}, [](u8, u32) {});
    scene(3, 25);
    ps1_w32(kEffectSpriteCountAddr, room ? 0 : kEffectSpriteQueueCap);
    kit_stage_frame();
    if (!room) ps1_w32(kEffectSpriteCountAddr, 0);
    Effect_draw_queued_sprites();
    for (u32 y = 0; y < 256; ++y)
      for (u32 x = 896; x < 960; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
    vram[245 * PC_VRAM_WIDTH + 129] = 0xFFFF;
    kit_draw_world();
    u32 red = 0, other = 0;
    for (i32 y = 0; y < 240; ++y)
      for (i32 x = 0; x < 320; ++x) {
        const u16 p = kit_pixel(x, y);
        if (p == 0) continue;
        ((p & 0x1F) != 0 && (p & 0x7FE0) == 0 ? red : other) += 1;
      }
    EXPECT_EQ(other, 0u);
    if (room) {
      EXPECT_GT(red, 0u);
      EXPECT_EQ(kit_pixel(160, 120) & 0x7FFF, 31) << "full red at the centre";
    } else {
      EXPECT_EQ(red, 0u);
    }
  }
}

}  // namespace
