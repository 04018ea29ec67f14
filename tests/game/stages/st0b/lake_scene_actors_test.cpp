// The lake's scene actors: the four script families' set-ups by cue and their
// face schedules by cue-row frame (sub-cue limits, restarts by a state
// write), the faces in the model rows, the plain figures below scene slot 0
// and with a sprite-row table, and the figures swaying on the waves.
#include <gtest/gtest.h>

#include <vector>

#include "game/stages/st0b/st0b.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st0b;

constexpr u8 kKind = 0x30;
constexpr Ps1Address kScripts = 0x80160000;  // row n of family f: scripts at kScripts + 0x400 f + 0x20 n
struct Family {
  Ps1Address states, a, b;
  u32 rows;
};
constexpr Family kV{0x8011A420, 0x8011A520, 0x8011A548, 10}, kW{0x8011A570, 0x8011A6E4, 0x8011A720, 15},
    kX{0x8011A75C, 0x8011A8D0, 0x8011A904, 13}, kY{0x8011A938, 0x8011AA90, 0x8011AAC0, 12};
constexpr Family kFamilies[4] = {kV, kW, kX, kY};

// Section n's rows hold (n << 8 | n) in every corner: the copy moves them by the cell's offset.
constexpr u16 base_uv(u32 n) { return static_cast<u16>(n << 8 | n); }

class LakeSceneActors : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x0B, 0);
    KitStage s;
    std::vector<KitSection> sections(0x14);
    for (u32 n = 0x0F; n <= 0x13; ++n) sections[n].quads = {KitQuad{{base_uv(n), base_uv(n), base_uv(n), base_uv(n)}, {0, 0, 0, 0}}};
    mesh_ = kit_model_set_mesh(s, sections);
    std::vector<KitClip> clips(16);
    for (u32 c = 0; c < clips.size(); ++c)
      for (u8 f = 0; f < 4; ++f) {
        clips[c].frames.push_back(KitFrame{f, 1, 0, c_u8(f + 1 < 4 ? 0 : 0x80)});
        clips[c].poses.push_back(kit_pose({{0, 0, 0}}));
      }
    const KitAnimData d = kit_anim_data(clips, std::vector<KitBone>(10), {{0, 0, 0}}, kKitAnimData, {mesh_, 0, 0});
    kit_model_table(kStageModelEntryTableAddr, {{0x40, kKind, 0, d}, {0x40, kKind, 1, d}, {0x20, kKind, 0, d}});
    // Each family's rows: script A shows cell 2n + 1, B cell 2n + 2, then hold.
    for (u32 f = 0; f < 4; ++f)
      for (u32 n = 0; n < kFamilies[f].rows; ++n) {
        const Ps1Address a = kScripts + 0x400 * f + 0x20 * n, b = a + 0x10;
        kit_words(a, {(2 * n + 1) | 0x3FFFu << 16});
        kit_words(b, {(2 * n + 2) | 0x3FFFu << 16});
        ps1_w32(kFamilies[f].a + 4 * n, a);
        ps1_w32(kFamilies[f].b + 4 * n, b);
      }
    cue(0, 0, 0);
  }
  static void cue(u8 cue, u8 sub_cue, u32 frames) {
    auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    w.cue = cue;
    w.sub_cue = sub_cue;
    w.frames_in_record = frames;
  }
  // A class-0x40 actor of the given frame routine, its state table naming `states`.
  static Ps1Address actor(u32 frame_row, const Family& f, std::vector<u32> states, u8 subtype = 0) {
    stage_kind(kScratchKindTable40, kKind, frame_row);
    for (u32 i = 0; i < states.size(); ++i) ps1_w32(f.states + 4 * i, states[i]);
    const Ps1Address r = Pool_take_class40_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kKind);
    ps1_w8(r + 3, subtype);
    func_8002F9C4(r, r + 3);
    // The faces of row 0 until a performance starts its own.
    auto& c = ps1_rec<HalfwordScriptPairCursor>(r + 0x4E0);
    c.previous_a = c.previous_b = -1;
    c.script_a = ps1_r32(f.a);
    c.script_b = ps1_r32(f.b);
    return r;
  }
  static void frame() {
    ps1_w32(kShadowCountAddr, 0);
    Actor_step_pool_40();
    Actor_step_pool_20();
    Pool_flush_pending_frees();
  }
  // The row of family f that the cursor's script A comes from (-1: none).
  static i32 row_of(Ps1Address r, u32 f) {
    const u32 a = ps1_r32(r + 0x4EC);
    if (a < kScripts + 0x400 * f || a >= kScripts + 0x400 * (f + 1)) return -1;
    return static_cast<i32>((a - kScripts - 0x400 * f) / 0x20);
  }
  static i16 h(Ps1Address a) { return ps1_load<i16>(a); }
  Ps1Address mesh_ = 0;
};

// The set-ups by cue: clip, script row, place and state; another cue only
// dresses the actor and raises its hold, its faces as they were.
TEST_F(LakeSceneActors, TheCuedSetUpsPickClipRowPlaceAndState) {
  struct Case {
    u32 init, frame_row, family;
    u8 cue, clip, state;
    i32 row;
    i16 x, z;
  };
  const u32 v_init = game_fn_addr(St0b_init_variant_script_actor), x_init = game_fn_addr(Stg_init_lake_cued_actor);
  const u32 v_frame = game_fn_addr(St0b_variant_script_actor_update), x_frame = game_fn_addr(St0b_lake_cued_actor_update);
  const Case cases[] = {
      {v_init, v_frame, 0, 0, 8, 1, 3, 1000, 1000},   {v_init, v_frame, 0, 3, 10, 3, 4, 260, 210},
      {v_init, v_frame, 0, 5, 11, 4, 7, 260, 210},    {v_init, v_frame, 0, 2, 0xFF, 0, 0, 1000, 1000},
      {x_init, x_frame, 2, 0, 8, 1, 1, 1000, 1000},   {x_init, x_frame, 2, 3, 12, 5, 6, 255, 400},
      {x_init, x_frame, 2, 5, 13, 6, 8, 255, 400},    {x_init, x_frame, 2, 1, 0xFF, 0, 0, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " cue " << int{c.cue});
    SetUp();
    const Ps1Address r = actor(c.frame_row, kFamilies[c.family], {c.init});
    ps1_store<i16>(r + 0x14, 1000);
    ps1_store<i16>(r + 0x18, 1000);
    ps1_w8(r + 0xAC, 0xFF);
    ps1_w8(r + 0x0D, 2);
    cue(c.cue, 0, 0);
    frame();
    EXPECT_EQ(ps1_r8(r + 9), c.state);
    EXPECT_EQ(ps1_r8(r + 0xAC), c.clip);
    EXPECT_EQ(row_of(r, c.family), c.row);
    EXPECT_EQ(h(r + 0x14), c.x);
    EXPECT_EQ(h(r + 0x18), c.z);
    EXPECT_EQ(ps1_r8(r + 0x0D), 3) << "the hold raised";
    EXPECT_EQ(ps1_r8(r) & 2, 2) << "drawn";
    EXPECT_EQ(h(r + 0x158), 512);
  }
}

// Schedules by frame of the cue row: the rows each performance restarts, the
// counter it clears or counts, and the sub-cue it is limited to. A state
// written again (step 0) restarts the clip and the first row.
TEST_F(LakeSceneActors, PerformancesRestartTheirFaceRowsAtTheirFrames) {
  struct Case {
    const char* name;
    u32 frame_row, family, state_row;
    u8 clip, sub_cue;
    i32 first;
    std::vector<std::pair<u32, i32>> at;  // frame -> row after it
  };
  const Case cases[] = {
      {"V 0b in sub-cue 1", game_fn_addr(St0b_variant_script_actor_update), 0,
       game_fn_addr(St0b_step_animation_0b_variant_script_cues), 11, 1, 7, {{31, 7}, {32, 8}, {300, 9}}},
      {"V 0b in sub-cue 0", game_fn_addr(St0b_variant_script_actor_update), 0,
       game_fn_addr(St0b_step_animation_0b_variant_script_cues), 11, 0, 7, {{32, 7}, {300, 7}}},
      {"W 3", game_fn_addr(St0b_script_actor_A570_update), 1, game_fn_addr(St0b_step_animation_3_script_cues), 3, 0,
       5, {{80, 7}, {100, 6}, {155, 12}, {180, 5}, {300, 8}, {320, 13}, {365, 14}, {400, 10}}},
      {"X timed in sub-cue 0", game_fn_addr(St0b_lake_cued_actor_update), 2,
       game_fn_addr(Stg_step_lake_actor_timed_cues), 13, 0, 8, {{20, 11}, {50, 8}, {80, 9}, {240, 12}, {400, 10}}},
      {"X timed in sub-cue 1", game_fn_addr(St0b_lake_cued_actor_update), 2,
       game_fn_addr(Stg_step_lake_actor_timed_cues), 13, 1, 8, {{20, 8}, {80, 8}}},
      {"Y 4", game_fn_addr(St0b_step_mode_and_payload), 3, game_fn_addr(St0b_step_animation_4_script_cues), 4, 0, 7,
       {{25, 6}, {40, 7}, {170, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const Ps1Address r = actor(c.frame_row, kFamilies[c.family], {0, c.state_row});
    ps1_w16(r + 9, 1);  // state 1, step 0
    ps1_w8(r + 0x0C, 9);
    cue(0, c.sub_cue, 0);
    frame();
    EXPECT_EQ(ps1_r8(r + 0xAC), c.clip);
    EXPECT_EQ(row_of(r, c.family), c.first);
    EXPECT_EQ(ps1_r8(r + 0x0A), 1);
    for (const auto& [f, row] : c.at) {
      cue(0, c.sub_cue, f);
      frame();
      EXPECT_EQ(row_of(r, c.family), row) << "frame " << f;
    }
    // Written again: the first row and the clip from frame 0.
    ps1_w16(r + 9, 1);
    cue(0, c.sub_cue, 1);
    frame();
    EXPECT_EQ(row_of(r, c.family), c.first);
    EXPECT_EQ(ps1_r8(r + 0x0A), 1);
  }
  // The timed cues' counter: cleared at 50, counted at 57 and 285.
  const Ps1Address r = actor(game_fn_addr(St0b_lake_cued_actor_update), kX, {0, game_fn_addr(Stg_step_lake_actor_timed_cues)});
  ps1_w16(r + 9, 1);
  ps1_w8(r + 0x0C, 5);
  std::vector<u8> counts;
  for (u32 f : {0u, 50u, 57u, 100u, 285u}) {
    cue(0, 0, f);
    frame();
    counts.push_back(ps1_r8(r + 0x0C));
  }
  EXPECT_EQ(counts, (std::vector<u8>{5, 0, 1, 1, 2}));
}

// The face the scripts show lands in the model's rows: family V's pair in
// sections 0x0F and 0x11 (cells 51 x 55, five columns), family Y's in 0x10
// and 0x12 (cells 42 x 64, six columns); Y's faces wait while the scene
// pauses (SceneWork byte 7).
TEST_F(LakeSceneActors, FacesReachTheModelRowsAndFamilyYWaitsWhileTheScenePauses) {
  const auto offset = [this](u32 shown) {
    const Ps1Address sec = mesh_ + kModelSetSectionsAt + 20 * shown;
    return ps1_r32(ps1_r32(sec + 8)) - base_uv(shown + 1) * 0x10001u;
  };
  const auto packed = [](u32 n, u32 w, u32 h, u32 cols) {
    const u32 u = n % cols * w, v = n / cols * h;
    return v << 24 | u << 16 | v << 8 | u;
  };
  actor(game_fn_addr(St0b_variant_script_actor_update), kV,
                             {game_fn_addr(St0b_init_variant_script_actor), game_fn_addr(St0b_step_animation_8_script_rows_3_0)});
  frame();  // cue 0: row 3 (cells 7 and 8)
  EXPECT_EQ(offset(0x0F), packed(7, 51, 55, 5));
  EXPECT_EQ(offset(0x11), packed(8, 51, 55, 5));

  SetUp();
  const Ps1Address y = actor(game_fn_addr(St0b_step_mode_and_payload), kY,
                             {game_fn_addr(St0b_start_mode_1_anim_1_script_row_0_b),
                              game_fn_addr(St0b_step_animation_1_script_cues)});
  ps1_w8(kSceneWorkAddr + 7, 1);
  frame();
  EXPECT_EQ(row_of(y, 3), 0);
  const Ps1Address quad10 = ps1_r32(mesh_ + kModelSetSectionsAt + 20 * 0x10 + 8);
  EXPECT_EQ(ps1_r32(quad10), base_uv(0x10) * 0x10001u) << "paused: the rows keep their cell";
  ps1_w8(kSceneWorkAddr + 7, 0);
  frame();
  EXPECT_EQ(offset(0x10), packed(1, 42, 64, 6));
  EXPECT_EQ(offset(0x12), packed(2, 42, 64, 6));
}

// The plain figures: placed 922 below scene slot 0's record (an empty slot
// leaves them where they are); the figure with a sprite-row table hides
// joints 3-8 and marks its table, and a full pool leaves it without one.
TEST_F(LakeSceneActors, PlainFiguresStandBelowSlot0AndTakeTheirRowTableWhenThereIsOne) {
  const Ps1Address lead = Pool_take_class40_actor();
  ps1_store<i16>(lead + 0x16, -300);
  ps1_store<i32>(lead + 0x20, -300 << 16);
  ps1_store<i16>(lead + 0x14, 40);
  ps1_store<i16>(lead + 0x18, 50);
  const Ps1Address r = Pool_take_class40_actor();
  ps1_store<i16>(r + 0x14, 7);
  ps1_w8(r + 0x0D, 4);
  St0b_place_below_first_spawned_actor(r);
  EXPECT_EQ(h(r + 0x14), 7) << "slot 0 empty";
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
  ps1_rec<SceneWork>(kSceneWorkAddr).slots[0] = lead;
  St0b_place_below_first_spawned_actor(r);
  EXPECT_EQ(h(r + 0x14), 40);
  EXPECT_EQ(h(r + 0x16), 622);
  EXPECT_EQ(ps1_load<i32>(r + 0x20), 622 << 16);
  EXPECT_EQ(h(r + 0x18), 50);

  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    SetUp();
    const Ps1Address f = Pool_take_class40_actor();
    ps1_w8(f, 1);
    ps1_w8(f + 2, kKind);
    if (full)
      while (const Ps1Address t = Pool_take_class20_actor()) ps1_w8(t, 1);
    St0b_init_actor_rowtab_mode_3(f);
    EXPECT_EQ(ps1_r8(f + 9), 3);
    for (u32 j = 0; j < 10; ++j) EXPECT_EQ(ps1_r8(f + 0xFB + 4 * j), j >= 3 && j <= 8 ? 0xFF : 0) << j;
    const Ps1Address table = ps1_r32(f + 0x380);
    EXPECT_EQ(table == 0, full);
    if (table) EXPECT_EQ(ps1_r8(table + 0x0C), 7);
  }
}

// The swaying figures: parameter 0 rides the wave at base 0 until its phase
// (0) sets the drift in cue 2, then drifts by its bytes; parameter 2 rides
// its own part of the wave and drifts only along z.
TEST_F(LakeSceneActors, SwayingFiguresRideTheWaveAndDriftInCue2) {
  for (u32 i = 0; i < 64; ++i) ps1_w16(0x800BBCF8 + 2 * i, c_u16(static_cast<i32>(i) << 8));
  const i16 bases[5] = {-10, -20, -30, -40, -50};
  for (u32 p = 0; p < 5; ++p) ps1_store<i16>(0x80100278 + 2 * p, bases[p]);
  kit_words(0x8011B4A8, {game_fn_addr(St0b_step_lake_sway_phase_0), game_fn_addr(St0b_step_lake_sway_phase_1),
                         game_fn_addr(St0b_step_lake_sway_phase_2), game_fn_addr(St0b_step_lake_sway_phase_3)});
  stage_kind(kScratchKindTable20, kKind, game_fn_addr(Stg_step_lake_scene_sway));
  const auto figure = [](u8 param) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kKind);
    ps1_w8(r + 0x0C, param);
    ps1_w8(r + 0x0E, 3);
    ps1_w8(r + 0x0F, c_u8(-2));
    ps1_store<i16>(r + 0x16, 0);
    ps1_store<i16>(r + 0x18, 100);
    return r;
  };
  // Cue 1: no drift; the wave by the counter.
  cue(1, 0, 0);
  const Ps1Address a = figure(0), b = figure(2);
  frame();
  frame();
  EXPECT_EQ(ps1_r8(a + 9), 1);
  EXPECT_EQ(h(a + 0x16), 1 - 10) << "counter 1";
  EXPECT_EQ(h(b + 0x16), 2 * 7 + 1 - 30);
  // Phase 2 drifts from frame 100 of cue 2, that frame on: y still the
  // wave, z back by -2 a frame.
  cue(2, 0, 100);
  frame();
  EXPECT_EQ(ps1_r8(b + 0x0D), 1);
  EXPECT_EQ(h(b + 0x18), 102);
  cue(2, 0, 101);
  frame();
  EXPECT_EQ(h(b + 0x18), 104);
  EXPECT_EQ(h(b + 0x16), 2 * 7 + 3 - 30);
  cue(2, 0, 280);
  frame();
  EXPECT_EQ(ps1_r8(b + 0x0D), 0) << "off at 280";
  // Phase 0 drifts when its first call falls in cue 2.
  SetUp();
  for (u32 i = 0; i < 64; ++i) ps1_w16(0x800BBCF8 + 2 * i, c_u16(static_cast<i32>(i) << 8));
  kit_words(0x8011B4A8, {game_fn_addr(St0b_step_lake_sway_phase_0)});
  stage_kind(kScratchKindTable20, kKind, game_fn_addr(Stg_step_lake_scene_sway));
  cue(2, 0, 0);
  const Ps1Address c = figure(0);
  frame();
  EXPECT_EQ(ps1_r8(c + 0x0D), 1);
  const i16 y = h(c + 0x16);
  frame();
  EXPECT_EQ(h(c + 0x16), y - 3);
  EXPECT_EQ(h(c + 0x18), 104);
}

}  // namespace
