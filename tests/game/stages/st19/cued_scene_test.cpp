// The cue-table scene played as the play state runs it, with its XA stream
// answered through the drive's reading bit: its steps to the re-entry of the
// stage, a skip, the weapon ids it keeps, its cue handlers on the script
// actors, and each script actor state on the scene's frames.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/game/stages/st19/scene_fixture.h"

namespace {

using namespace st19;

class CuedScene : public SceneTest {
 protected:
  static constexpr u32 kScene = 67;
  static constexpr u8 kActorKind = 0x60;
  static constexpr Ps1Address kRoutines40 = kKinds40 + 0x800;
  static constexpr Ps1Address kHalfScripts = 0x8011B400;

  void SetUp() override {
    SceneTest::SetUp();
    KitScenePlay::scene(kScene, game_fn_addr(St19_step_cd_cued_scene));
    // The script actors: class 0x40, kind 0x60, run by their frame routine.
    ps1_w32(kKinds40 + 4 * kActorKind, kRoutines40);
    ps1_w32(kRoutines40, game_fn_addr(St19_early_script_actor_frame_update));
    for (u32 n = 0; n < 3; ++n) {
      auto& r = ps1_rec<SceneSpawnRecord>(kCuedSpawns[n]);
      r = {};
      r.slot = c_u8(static_cast<i32>(n + 1));
      r.kind = kActorKind;
      r.pool_class = 0x40;
      r.x = c_s16(static_cast<i32>(100 * n));
      r.y = -1;
      r.z = 500;
    }
    states();
    scene_actor_models({kActorKind});
    halfword_scripts({0x80119AE0, 0x80119B60}, kHalfScripts);
  }
  // The state table: 0 the start, then the state routines in the order below.
  static std::vector<StgRoutine*> state_rows() {
    return {St19_init_early_script_actor,         St19_step_actor_negative_z_until_script_1_cue,
            St19_step_actor_clip_04_script_cues,  St19_step_actor_clip_05_script_cues,
            St19_select_actor_script_by_stage_id, St19_step_actor_clip_06_script_cues,
            St19_step_actor_script_11_cues,       St19_step_actor_clip_07_script_cues,
            St19_step_actor_clip_08_script_cues,  St19_place_script_actor_at_z_300,
            St19_step_actor_clip_09_script_cues,  St19_step_actor_clip_0A_script_cues,
            St19_select_late_actor_script_cues,   St19_step_actor_clip_01_slide_z};
  }
  static void states() {
    const auto rows = state_rows();
    for (u32 s = 0; s < 0x40; ++s)
      ps1_w32(kCuedActorStates + 4 * s, game_fn_addr(rows[s < rows.size() ? s : 0]));
  }
  static u32 clip_of(Ps1Address r) { return ps1_r8(r + 0xAC); }
  static u32 entry_of(Ps1Address r) { return ps1_r16(r + kActorCursor) / 16; }
  static bool restarted(Ps1Address r) { return ps1_r16(r + kActorCursor) % 16 == 1; }

  void start(const std::vector<KitCue>& cues) {
    KitScenePlay::cues(kCuedCues, cues);
    kit_->fade_frames = 3;
    kit_->byte_field("step", kSceneWorkAddr + 4);
    ps1_w8(kPlayerRecordAddr + 0x170, 4);
    ps1_w8(kPlayerRecordAddr + 0x171, 2);
    Scene_start_transition(kScene);
  }
  static std::vector<u32> weapons() { return {ps1_r8(kPlayerRecordAddr + 0x170), ps1_r8(kPlayerRecordAddr + 0x171)}; }
};

// Played through, skipped once its cue script runs, or never ended: the
// weapon ids come back only with the stage request of its last step.
TEST_F(CuedScene, PlaysToTheStageReentryAndGivesTheWeaponsBack) {
  struct Case {
    const char* name;
    bool skip;
    bool end;  // the cue script ends
  };
  for (const Case& c : std::vector<Case>{{"played", false, true}, {"skipped", true, false}, {"unended", false, false}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    func_8001DA8C(896 + kScene);
    start({{0, 0, static_cast<i16>(c.end ? 60 : -1), game_fn_addr(St19_actor_cue_00_restart_linked_actor_states)}, {0xFF, 0, -1, 0}});
    ps1_w8(kFieldMixFadeByte, 1);
    kit_->play(3);
    EXPECT_EQ(scene().unk_04 & 0xFF, 0u) << "waits for the mix fade";
    ps1_w8(kFieldMixFadeByte, 0);
    kit_->play(1);
    EXPECT_EQ(weapons(), (std::vector<u32>{0, 0}));
    EXPECT_EQ((std::vector<i32>{pose(0), pose(1), pose(2), h(kPlayerRecordAddr + 0x442), pose_clip()}),
              (std::vector<i32>{560, -1, 380, 1024, 48}));
    kit_->play(4);
    EXPECT_EQ(disc_types(), (std::vector<u32>{6, 4})) << "pack 182, then the stream";
    EXPECT_NE(kit_->discs[0].find(".182."), std::string::npos) << kit_->discs[0];
    kit_->play(5);
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 3) << "waits on the drive's reading bit";
    reading(true);
    kit_->play(7);
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 7) << "five frames of delay, then the fade and the set-up";
    EXPECT_EQ(kit_->fades.back(), "fade 5");
    EXPECT_EQ(player().flags & 2, 2);
    // The set-up: nine and twelve kind-0x1B effects by index, three actors.
    std::vector<std::pair<i32, i32>> fx;
    for (const Ps1Address e : effects_of(0x1B)) fx.push_back({ps1_r8(e + 3), ps1_r8(e + 0x0C)});
    std::vector<std::pair<i32, i32>> want;
    for (i32 i = 0; i < 9; ++i) want.push_back({0, i});
    for (i32 i = 0; i < 12; ++i) want.push_back({1, i});
    EXPECT_EQ(fx, want);
    for (u32 n = 1; n <= 3; ++n) ASSERT_NE(slot(n), 0u) << n;
    if (c.skip) kit_->press_start(kit_->frame_number() + 5);
    const u32 frames = kit_->play_until([] { return scene().active == 0; }, 120);
    const StageChangeRequest& r = stage_change_request();
    if (!c.end && !c.skip) {
      EXPECT_EQ(frames, 121u) << "the scene stays";
      EXPECT_EQ(weapons(), (std::vector<u32>{0, 0})) << "left cleared";
      EXPECT_EQ(r.mode, kRequestNone);
      continue;
    }
    EXPECT_EQ(kit_->fades.back(), "fade 11");
    EXPECT_EQ(weapons(), (std::vector<u32>{4, 2}));
    EXPECT_EQ((std::vector<i32>{r.mode, r.target_stage, r.target_area, r.fade_in, r.fade_out, r.x, r.z}),
              (std::vector<i32>{kRequestChange, 0x19, 3, 2, 0xFF, 0, 0}));
    EXPECT_EQ((std::vector<i32>{pose(0), pose(1), pose(2), h(kPlayerRecordAddr + 0x442)}),
              (std::vector<i32>{260, -1, 380, 0}));
    EXPECT_EQ(kit_->discs.back().rfind("disc 2.", 0), 0u) << "the stream stopped";
  }
}

// The fade that a skip starts must end before the request is made.
TEST_F(CuedScene, SkipWaitsForItsFadeBeforeTheRequest) {
  func_8001DA8C(896 + kScene);
  start({{0, 0, -1, game_fn_addr(St19_actor_cue_00_restart_linked_actor_states)}, {0xFF, 0, -1, 0}});
  reading(true);
  kit_->play(20);
  ASSERT_EQ(ps1_r8(kSceneWorkAddr + 4), 7);
  kit_->fade_frames = 0;
  kit_->press_start(kit_->frame_number() + 1);
  kit_->play(10);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 10);
  EXPECT_EQ(stage_change_request().mode, kRequestNone) << "fade 11 still runs";
  fade_kit::clear();
  kit_->play(1);
  EXPECT_EQ(stage_change_request().mode, kRequestChange);
}

// The first cue clears the three actors' state bytes, then restarts slot 2
// every 20 frames and slot 1 on its own frames (the restarts are seen by
// the step byte they clear).
TEST_F(CuedScene, FirstCueRestartsTheActorsOnItsFrames) {
  start({{0, 0, 300, game_fn_addr(St19_actor_cue_00_restart_linked_actor_states)}, {0xFF, 0, -1, 0}});
  reading(true);
  std::vector<u32> restarts[4];
  kit_->each_frame = [&restarts] {
    for (u32 n = 1; n <= 3; ++n) {
      if (slot(n) == 0) continue;
      if (ps1_r8(slot(n) + 10) == 0) restarts[n].push_back(scene().frames_in_record - 1);
      ps1_w8(slot(n) + 10, 0x55);
    }
  };
  kit_->play(340);
  EXPECT_EQ(restarts[2], (std::vector<u32>{40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240}));
  EXPECT_EQ(restarts[1], (std::vector<u32>{50, 70, 90, 110, 130, 150, 210, 230, 250}));
  EXPECT_EQ(restarts[3], std::vector<u32>{});
  EXPECT_EQ(ps1_r8(slot(3) + 9), 1) << "slot 3 started (its state byte cleared), never restarted";
  EXPECT_EQ(ps1_r8(slot(2) + 9), 1);
}

// The cue handlers on their frames: slot n := s restarts a state with step
// 0, a step write leaves the state, joint parts, shown and hidden, and the
// player's pose and texture cursors; an empty slot word is skipped.
TEST_F(CuedScene, CueHandlersWriteTheirSlotsOnTheirFrames) {
  struct Case {
    StgRoutine* handler;
    u32 t;
    std::vector<u32> slots;  // state << 8 | step of slots 1, 2, 3 after the call
  };
  constexpr u32 kX = 0xEE;  // untouched: the records start in state 0xEE, step 0xEE
  auto ss = [](u32 state, u32 step) { return state << 8 | step; };
  const u32 same = ss(kX, kX);
  const std::vector<Case> cases{
      {St19_actor_cue_01_restart_single_actor, 30, {ss(2, 0), same, same}},
      {St19_actor_cue_06_advance_linked_actor_state, 25, {ss(8, 0), same, same}},
      {St19_actor_cue_06_advance_linked_actor_state, 170, {ss(8, 2), same, same}},
      {St19_actor_cue_06_advance_linked_actor_state, 350, {ss(8, 3), same, same}},
      {St19_actor_cue_06_advance_linked_actor_state, 440, {ss(8, 4), same, same}},
      {St19_actor_cue_07_set_linked_actor_states, 0, {ss(10, 0), ss(2, 0), same}},
      {St19_actor_cue_07_set_linked_actor_states, 5, {ss(kX, 2), ss(kX, 2), same}},
      {St19_actor_cue_08_set_linked_actor_state, 10, {ss(kX, 2), same, same}},
      {St19_actor_cue_09_set_linked_actor_states, 0, {ss(12, 0), ss(3, 0), ss(1, 0)}},
      {St19_actor_cue_09_set_linked_actor_states, 85, {same, ss(4, 0), ss(kX, 2)}},
      {St19_actor_cue_09_set_linked_actor_states, 152, {same, same, ss(2, 0)}},
      {St19_actor_cue_0A_select_scripts_and_set_linked_actor_states, 400, {ss(15, 0), ss(7, 0), ss(3, 0)}},
      {St19_actor_cue_0F_set_linked_actor_states, 110, {same, same, ss(kX, 2)}},
      {St19_actor_cue_11_advance_three_linked_actors, 0, {ss(18, 0), ss(11, 0), ss(5, 0)}},
      {St19_actor_cue_11_advance_three_linked_actors, 160, {ss(kX, 1), ss(kX, 3), same}},
      {St19_actor_cue_11_advance_three_linked_actors, 185, {ss(kX, 2), ss(kX, 1), same}},
      {St19_actor_cue_11_advance_three_linked_actors, 230, {same, same, ss(5, 0)}},
      {St19_actor_cue_11_advance_three_linked_actors, 231, {same, same, same}},
  };
  Stg_script_cursor1_select(0);
  Stg_script_cursor2_select(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(game_fn_addr(c.handler)) + " t " + std::to_string(c.t));
    for (u32 n = 1; n <= 3; ++n) {
      const Ps1Address r = 0x801C0000 + 0x600 * n;
      scene().slots[n] = r;
      ps1_w8(r, 1);
      ps1_w16(r + 9, 0xEEEE);
    }
    scene().frames_in_record = c.t;
    c.handler(kSceneWorkAddr);
    for (u32 n = 1; n <= 3; ++n) EXPECT_EQ(ps1_r8(slot(n) + 9) << 8 | ps1_r8(slot(n) + 10), c.slots[n - 1]) << n;
  }
  // Joint parts and shown bits, the player's pose and cursors.
  scene().frames_in_record = 182;
  St19_actor_cue_06_advance_linked_actor_state(kSceneWorkAddr);
  EXPECT_EQ((std::vector<u32>{ps1_r8(slot(1) + joint_part(5)), ps1_r8(slot(1) + joint_part(8))}), (std::vector<u32>{20, 21}));
  scene().frames_in_record = 88;
  St19_actor_cue_09_set_linked_actor_states(kSceneWorkAddr);
  EXPECT_EQ((std::vector<u32>{ps1_r8(slot(1) + joint_part(5)), ps1_r8(slot(1) + joint_part(8))}), (std::vector<u32>{5, 8}));
  scene().frames_in_record = 0;
  for (u32 n = 1; n <= 3; ++n) ps1_w8(slot(n), 3);
  St19_actor_cue_01_restart_single_actor(kSceneWorkAddr);
  EXPECT_EQ((std::vector<u32>{ps1_r8(slot(1)), ps1_r8(slot(2)), ps1_r8(slot(3))}), (std::vector<u32>{3, 1, 1})) << "2 and 3 hidden";
  for (u32 n = 1; n <= 3; ++n) ps1_w8(slot(n), 1);
  EXPECT_EQ(pose(0), 260);
  St19_actor_cue_00_restart_linked_actor_states(kSceneWorkAddr);
  EXPECT_EQ((std::vector<u32>{ps1_r8(slot(1)), ps1_r8(slot(2)), ps1_r8(slot(3))}), (std::vector<u32>{3, 3, 3}));
  for (const auto& [t, cells, clip] : std::vector<std::tuple<u32, std::pair<u32, u32>, u32>>{
           {0, {0, 0}, 128}, {1, {3, 0}, 128}, {10, {4, 0}, 128}, {40, {4, 4}, 132}}) {
    scene().frames_in_record = t;
    St19_actor_cue_0A_select_scripts_and_set_linked_actor_states(kSceneWorkAddr);
    EXPECT_EQ((std::pair<u32, u32>{ps1_r8(kPlayerRecordAddr + 0x168), ps1_r8(kPlayerRecordAddr + 0x169)}), cells) << t;
    EXPECT_EQ(pose_clip(), clip) << t;
  }
  for (u32 t = 0; t < 12; ++t) {
    scene().frames_in_record = t;
    St19_actor_cue_03_slide_player_and_select_script(kSceneWorkAddr);
  }
  EXPECT_EQ(pose(0), 260 - 3 * 12) << "slid 3 a frame before frame 12";
  // An empty slot: its writes are skipped.
  scene().slots[2] = 0;
  scene().frames_in_record = 0;
  St19_actor_cue_07_set_linked_actor_states(kSceneWorkAddr);
  EXPECT_EQ(ps1_r16(slot(1) + 9), 10u);
}

// Each script actor state on the scene's frames-in-cue counter: what its
// step 0 sets and on which frames it restarts its scripts with which entry.
TEST_F(CuedScene, ScriptActorStatesSwitchScriptsOnTheirFrames) {
  struct Case {
    u32 state;
    std::vector<i32> at_start;  // clip, x, z, yaw after the first frame (-1: not set by it)
    std::vector<std::pair<u32, u32>> restarts;  // frame, entry
  };
  const std::vector<Case> cases{
      {2, {4, -100, 100, 1024}, {{0, 4}, {10, 8}, {22, 7}}},
      {3, {5, -1, -1, -1}, {{0, 7}, {10, 8}}},
      {4, {-1, -1, -1, -1}, {{5, 11}, {20, 12}, {40, 11}, {90, 13}, {105, 14}}},
      {5, {6, -1, -1, -1}, {{10, 15}, {30, 15}}},
      {6, {-1, -1, -1, -1}, {{1, 17}, {30, 17}, {50, 17}, {80, 17}}},
      {7, {7, -1, -1, -1}, {{0, 18}, {5, 19}, {60, 18}}},
      {8, {8, -1, -1, -1}, {{0, 20}, {30, 21}, {135, 22}, {140, 23}, {150, 23}}},
      {9, {-1, -1, 300, -1}, {}},
      {10, {9, -1, 100, -1}, {{0, 24}, {10, 25}, {80, 26}, {105, 25}, {170, 24}}},
      {11, {-1, -1, -1, -1}, {{10, 25}, {105, 24}}},
      {12, {-1, -1, -1, -1}, {{155, 27}, {170, 28}, {200, 29}}},
      {13, {1, 60, 150 - 8, 0}, {{0, 31}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state));
    SetUp();
    const Ps1Address r = Scene_spawn_record(kCuedSpawns[0]);
    ASSERT_NE(r, 0u);
    St19_early_script_actor_frame_update(r);  // the start: state 1, step 1, clip 2, entry 0
    ASSERT_EQ(ps1_r16(r + 9), 0x0101u);
    EXPECT_EQ(clip_of(r), 2u);
    ps1_w8(r + kActorHold, 1);
    ps1_w16(r + 9, c_u16(static_cast<i32>(c.state)));  // as a cue handler restarts it
    std::vector<std::pair<u32, u32>> seen;
    for (u32 t = 0; t <= 210; ++t) {
      scene().frames_in_record = t;
      St19_early_script_actor_frame_update(r);
      if (t == 0) {
        const std::vector<i32> got{static_cast<i32>(clip_of(r)), h(r + 0x14), h(r + 0x18), h(r + 0x56)};
        for (u32 i = 0; i < 4; ++i)
          if (c.at_start[i] != -1) EXPECT_EQ(got[i], c.at_start[i]) << "field " << i;
        if (c.at_start[0] != -1) EXPECT_EQ(ps1_r8(r + kActorHold), 0) << "let go";
      }
      if (restarted(r)) seen.push_back({t, entry_of(r)});
    }
    EXPECT_EQ(seen, c.restarts);
  }
}

// The slides: the first state moves z back 3 a frame until frame 90 (then
// entry 1), starts clip 3 at 155; the last one slides 8 a frame; joint parts.
TEST_F(CuedScene, ScriptActorSlidesAndJointParts) {
  const Ps1Address r = Scene_spawn_record(kCuedSpawns[0]);
  St19_early_script_actor_frame_update(r);
  ps1_w16(r + 9, 1);
  std::vector<i32> z;
  for (u32 t = 80; t <= 160; ++t) {
    scene().frames_in_record = t;
    St19_early_script_actor_frame_update(r);
    z.push_back(h(r + 0x18));
    if (t == 155) EXPECT_EQ(clip_of(r), 3u);
  }
  EXPECT_EQ(z[0], 500 - 3);
  EXPECT_EQ(z[9], 500 - 30) << "frame 89 still slides";
  EXPECT_EQ(z[10], 500 - 30) << "frame 90 stops it";
  EXPECT_EQ(z.back(), 500 - 30);
  EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x24)), (500 - 30) * 65536);
  // Joint parts: state 2 (clip 4) sets joint 4's, state 12 joint 7's at 155, state 13 joint 7's.
  for (const auto& [state, joint, part] : std::vector<std::tuple<u32, u32, u8>>{{2, 4, 19}, {3, 4, 4}, {12, 7, 20}, {13, 7, 7}}) {
    ps1_w16(r + 9, c_u16(static_cast<i32>(state)));
    scene().frames_in_record = 155;
    St19_early_script_actor_frame_update(r);
    EXPECT_EQ(ps1_r8(r + joint_part(joint)), part) << state;
  }
}

}  // namespace
