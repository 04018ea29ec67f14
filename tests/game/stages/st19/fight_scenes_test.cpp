// The boss fight's streamed scenes played as the play state runs them: the
// opening scene's three phases with the XA stream answered through the
// drive's reading bit, its cue handlers on the real cue script, skips in
// each phase, the closing cues' in-stage moves and the closing stream cue.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/stages/st19/scene_fixture.h"

namespace {

using namespace st19;

class FightScenes : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    kit_words(kFightEntryRows, {c_u16(-500) | static_cast<u32>(c_u16(-1)) << 16, c_u16(-600) | 1024u << 16,
                                c_u16(-700) | static_cast<u32>(c_u16(-2)) << 16, c_u16(-800) | 2048u << 16,
                                c_u16(-900) | static_cast<u32>(c_u16(-3)) << 16, c_u16(-1000) | 3072u << 16});
    for (const i32 t : {27, 28, 29, 37, 38, 39}) tile_at(static_cast<u32>(t)).attribute = 0x1005;
  }
  static u32 cue_row(StgRoutine* f) { return game_fn_addr(f); }
  // The script is stepped once on the frame it starts: a one-frame record
  // first lets the next one begin at frame 0.
  static KitCue lead_in() { return {2, 0, 1, game_fn_addr(St19_step_phase_00_cue_02_idle)}; }
  static std::vector<i64> prefix(std::vector<i64> v, u32 n) {
    v.resize(std::min<std::size_t>(v.size(), n));
    return v;
  }
  static Ps1Address body() {
    const auto b = live20_of(kBodyKind);
    return b.empty() ? 0 : b.front();
  }
  // Plays until the scene has ended (at most `limit` frames); the frames played.
  u32 play_to_end(u32 limit) {
    return kit_->play_until([] { return scene().active == 0; }, limit);
  }
};

TEST_F(FightScenes, OpeningScenePlaysThroughToTheFight) {
  opening({{0, 0, 240, cue_row(St19_phase_00_cue_00_slide_player)},
           {1, 0, 100, cue_row(St19_phase_00_cue_01_slide_player)},
           {0xFF, 0, -1, 0}});
  kit_->field("clip", [] { return pose_clip(); });
  // Phase 0 spawns the pair, holds and hides the player and asks for the stream.
  kit_->play(3);
  EXPECT_NE(slot(2), 0u);
  EXPECT_NE(slot(3), 0u);
  EXPECT_EQ(player().flags & 2, 0) << "hidden";
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 8), 0x0103) << "mode 3, action 1";
  EXPECT_EQ(pose_clip(), 48);
  EXPECT_EQ(disc_types(), std::vector<u32>{4});
  // It waits on the drive's reading bit.
  kit_->play(10);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 0);
  reading(true);
  kit_->play(1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 1);
  EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), kFightCameraMain);
  EXPECT_EQ(scene().unk_0a, 0) << "0x80 masked with 3";
  // Phase 1: the slides, then the cue script's end.
  kit_->play_until([] { return ps1_r8(kSceneWorkAddr + 4) == 2; }, 400);
  EXPECT_EQ(pose(0), -846 + 4 * 99);
  EXPECT_EQ(pose_fx(0), (-846 + 4 * 99) * 65536) << "the 16.16 copy follows";
  EXPECT_EQ(pose(2), 100);
  EXPECT_EQ(h(kPlayerRecordAddr + 0x442), 3072);
  EXPECT_EQ(kit_->history("clip"), (std::vector<i64>{0, 48, 128}));
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x168), 4) << "the last pair chosen shows";
  EXPECT_EQ(kit_->fades.back(), "fade 10");
  // Phase 2: the stream stops, the pack loads, the player moves to the arena and the body comes.
  EXPECT_LT(play_to_end(30), 31u);
  EXPECT_EQ(disc_types(), (std::vector<u32>{4, 2, 6}));
  EXPECT_NE(kit_->discs.back().find(".181."), std::string::npos) << kit_->discs.back();
  const StageChangeRequest& r = stage_change_request();
  EXPECT_EQ(r.mode, kRequestMove);
  EXPECT_EQ((std::vector<i32>{r.x, r.y, r.z, r.heading, r.target_stage, r.target_area, r.fade_in, r.fade_out}),
            (std::vector<i32>{-3300, -1, -2460, 3072, 0x19, 0, 0xFF, 0xFF}));
  const Ps1Address b = body();
  ASSERT_NE(b, 0u);
  EXPECT_EQ((std::vector<i32>{h(b + 0x14), h(b + 0x16), h(b + 0x18), h(b + 0x56)}),
            (std::vector<i32>{-1000, -1, -2460, 1024}));
  EXPECT_EQ(static_cast<i32>(ps1_r32(b + 0x24)), -2460 * 65536);
  EXPECT_EQ(ps1_r8(turret_of(b) + 2), kTurretKind) << "it took its turret on its first frame";
  EXPECT_NE(std::find(kit_->sounds.begin(), kit_->sounds.end(), 38), kit_->sounds.end());
  EXPECT_EQ(kit_->fades.back(), "fade 2");
  for (const i32 t : {27, 28, 29, 37, 38, 39}) EXPECT_EQ(tile_at(static_cast<u32>(t)).attribute, 0) << t;
  EXPECT_EQ(player().flags & 3, 3) << "shown again";
  EXPECT_EQ(player().state, 3) << "released: the held mode goes back to play by itself";
  EXPECT_NE(Sce_flag_test(896 + kOpeningScene), 0);
}

// Start pressed in phase 0 only marks the flag: the stream still starts and
// the cue script ends on phase 1's first frame, its first cue run once; in
// phase 1 it ends the script where it stands.
TEST_F(FightScenes, SkipsEndTheCueScriptInEitherPhase) {
  struct Case {
    const char* name;
    u32 press;         // frame of the Start press
    u32 phase1_frames; // frames phase 1 runs
  };
  for (const Case& c : std::vector<Case>{{"phase 0", 2, 1}, {"phase 1", 20, 20 - 5}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    func_8001DA8C(896 + kOpeningScene);  // seen before: Start may skip it
    opening({lead_in(), {1, 0, 300, cue_row(St19_phase_00_cue_01_slide_player)}, {0xFF, 0, -1, 0}});
    kit_->press_start(c.press);
    kit_->on_frame(5, [] { reading(true); });
    u32 in_phase1 = 0;
    kit_->each_frame = [&in_phase1] { in_phase1 += ps1_r8(kSceneWorkAddr + 4) == 1; };
    kit_->play(40);
    EXPECT_EQ(disc_types().front(), 4u) << "the stream started";
    EXPECT_EQ(in_phase1, c.phase1_frames);
    EXPECT_EQ(pose(0), -846 + 4 * static_cast<i32>(c.phase1_frames - 1));
    EXPECT_EQ(scene().active, 0) << "phase 2 ran on";
    EXPECT_NE(body(), 0u);
  }
}

// A cue record shorter than a handler's frame never reaches that frame.
TEST_F(FightScenes, CueHandlerFramesAreExactEqualities) {
  struct Case {
    StgRoutine* handler;
    i16 duration;
    bool acted;
  };
  for (const Case& c : std::vector<Case>{{St19_phase_00_cue_03_set_player_script, 110, false},
                                         {St19_phase_00_cue_03_set_player_script, 111, true},
                                         {St19_phase_00_cue_0E_set_saved_z_and_spawn_actor, 610, false},
                                         {St19_phase_00_cue_0E_set_saved_z_and_spawn_actor, 611, true}}) {
    SCOPED_TRACE(c.duration);
    SetUp();
    opening({lead_in(), {3, 0, c.duration, cue_row(c.handler)}, {0xFF, 0, -1, 0}});
    reading(true);
    kit_->play_until([] { return ps1_r8(kSceneWorkAddr + 4) == 2; }, 700);
    if (c.handler == St19_phase_00_cue_03_set_player_script) {
      EXPECT_EQ(pose_clip() == 130, c.acted);
    } else {
      ASSERT_NE(slot(1), 0u);
      EXPECT_EQ(ps1_r8(slot(1) + 1), 0x40) << "the class-0x40 record";
      EXPECT_EQ(ps1_r8(slot(1)) == 0, c.acted) << "freed at frame 610";
      EXPECT_EQ(pose(2), 300);
    }
  }
}

// The handlers that restart the scene actors through slot 0 and slots 2 and
// 3, on the frames of their cues; an empty slot is skipped.
TEST_F(FightScenes, CueHandlersRestartTheSlotActors) {
  opening({lead_in(), {0x12, 0, 1, cue_row(St19_phase_00_cue_12_set_linked_actor_state_0D)},
           {4, 0, 60, cue_row(St19_phase_00_cue_04_start_linked_actors)},
           {5, 0, 2, cue_row(St19_phase_00_cue_05_set_saved_y_and_restart_actor)},
           {0x10, 0, 131, cue_row(St19_phase_00_cue_10_restart_actor_modes_0B_and_0C)},
           {0x13, 0, 61, cue_row(St19_phase_00_cue_13_spawn_opposed_effects)},
           {0xFF, 0, -1, 0}});
  kit_->field("s0", [] { return slot(0) ? ps1_r16(slot(0) + 9) : -1; });
  kit_->field("s2", [] { return ps1_r16(slot(2) + 9); });
  kit_->field("s3", [] { return ps1_r16(slot(3) + 9); });
  reading(true);
  kit_->play_until([] { return ps1_r8(kSceneWorkAddr + 4) == 2; }, 400);
  EXPECT_EQ(kit_->history("s0"), (std::vector<i64>{-1, 0, 2, 11, 12}));
  EXPECT_EQ(kit_->history("s2"), (std::vector<i64>{0, 1, 2}));
  EXPECT_EQ(kit_->history("s3"), (std::vector<i64>{0, 1, 2}));
  EXPECT_EQ(pose(1), -5);
  const auto fx = effects_of(5);
  ASSERT_EQ(fx.size(), 2u);
  for (u32 i = 0; i < 2; ++i) {
    EXPECT_EQ((std::vector<i32>{ps1_r8(fx[i] + 0x0C), ps1_r8(fx[i] + 0x0E), h(fx[i] + 0x1C), h(fx[i] + 0x1E)}),
              (std::vector<i32>{5, 2, 450, -622}));
  }
  EXPECT_EQ(h(fx[0] + 0x20) + h(fx[1] + 0x20), 29 - 32);
  EXPECT_EQ(scene().unk_0b, 1) << "counted up at frame 60";
  EXPECT_EQ(ps1_r32(kSceneCameraJitter), 1u << 16) << "the jitter on from then";
}

// The opening's pose and pair cues on their frames: the pairs chosen (the
// cell the pair's script shows), the pose clip, the scripted position and
// slot 0's state as each leaves them (kNone: not written by it).
TEST_F(FightScenes, CueHandlersSetThePoseThePairsAndSlotZero) {
  constexpr i32 kNone = -9999;
  struct Case {
    u8 cue;
    StgRoutine* handler;
    i16 frames;
    std::vector<i64> pairs;
    i32 clip, x, y, z, s0;
  };
  const Case cases[] = {
      {6, St19_phase_00_cue_06_select_player_script_0A, 2, {10}, 131, kNone, kNone, kNone, kNone},
      {7, St19_phase_00_cue_07_restart_actor_and_select_scripts_0A_to_0C, 21, {10, 11, 12}, 132, kNone, kNone,
       kNone, 3},
      {8, St19_phase_00_cue_08_set_saved_x_and_restart_actor, 2, {}, kNone, -300, kNone, kNone, 4},
      {9, St19_phase_00_cue_09_set_saved_x_and_select_script_0E, 2, {14}, kNone, -180, kNone, kNone, kNone},
      {0x0A, St19_phase_00_cue_0A_select_player_scripts, 93, {15, 16, 17}, 133, kNone, -7, kNone, 5},
      {0x0B, St19_phase_00_cue_0B_set_saved_x_and_restart_actor, 2, {}, kNone, -300, kNone, kNone, 6},
      {0x0C, St19_phase_00_cue_0C_set_saved_x_and_restart_actor, 21, {17, 18}, 134, -180, kNone, kNone, 7},
      {0x0D, St19_phase_00_cue_0D_set_saved_x_and_restart_actor, 2, {}, kNone, -300, kNone, kNone, 8},
      {0x0F, St19_phase_00_cue_0F_set_saved_xz_and_restart_actor, 2, {0}, kNone, -240, kNone, 100, 10},
      {0x11, St19_phase_00_cue_11_select_player_scripts, 101, {20, 25, 21}, 135, kNone, kNone, kNone, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cue);
    SetUp();
    // Cue 4 first spawns slot 0's actor.
    opening({lead_in(), {4, 0, 59, cue_row(St19_phase_00_cue_04_start_linked_actors)},
             {c.cue, 0, c.frames, cue_row(c.handler)}, {0xFF, 0, -1, 0}});
    std::vector<i64> pairs;
    i32 before[3] = {};
    u8 clip_before = 0;
    bool started = false;
    kit_->each_frame = [&] {
      if (!started && scene().cue == c.cue) {
        started = true;
        for (u32 a = 0; a < 3; ++a) before[a] = pose(a);
        clip_before = pose_clip();
      }
      const u8 p = ps1_r8(kPlayerRecordAddr + 0x168);
      if (started && (pairs.empty() || pairs.back() != p)) pairs.push_back(p);
    };
    reading(true);
    kit_->play_until([] { return ps1_r8(kSceneWorkAddr + 4) == 2; }, 400);
    ASSERT_TRUE(started);
    if (!c.pairs.empty()) {
      // The first entry is the pair shown as the cue began, unless it chose its first pair at once.
      if (pairs.size() > c.pairs.size()) pairs.erase(pairs.begin());
      EXPECT_EQ(pairs, c.pairs);
    }
    EXPECT_EQ(pose_clip(), c.clip == kNone ? clip_before : c.clip);
    EXPECT_EQ(pose(0), c.x == kNone ? before[0] : c.x);
    EXPECT_EQ(pose(1), c.y == kNone ? before[1] : c.y);
    EXPECT_EQ(pose(2), c.z == kNone ? before[2] : c.z);
    if (c.x != kNone) EXPECT_EQ(pose_fx(0), c.x << 16) << "both copies";
    if (c.s0 != kNone) {
      ASSERT_NE(slot(0), 0u);
      EXPECT_EQ(ps1_r8(slot(0) + 9), c.s0);
    }
  }
}

// The closing cues move the player within the stage by the entry rows,
// hide, show and free the pair, slide the player and fade.
TEST_F(FightScenes, ClosingCuesMoveThePlayerWithinTheStage) {
  opening({lead_in(), {0x21, 0, 10, cue_row(St19_step_phase_01_clear_actor_bits_and_request_stage)},
           {0x22, 0, 60, cue_row(St19_step_phase_02_stage_request)},
           {0x23, 0, 70, cue_row(St19_step_phase_03_linked_actor_cues)},
           {0x24, 0, 120, cue_row(St19_step_phase_04_stage_request)}, {0xFF, 0, -1, 0}});
  const StageChangeRequest& r = stage_change_request();
  kit_->field("req", [&r] { return r.x * 1000 + r.heading / 1024 * 10 + r.target_area; });
  kit_->field("pair", [] { return ps1_r8(slot(2)); });
  kit_->field("pair_state", [] { return ps1_r8(slot(2) + 9); });
  kit_->field("clip", [] { return pose_clip(); });
  reading(true);
  kit_->on_frame(2, [] { ps1_w8(slot(2), 3); });
  u32 expected_161 = 0;
  kit_->each_frame = [&expected_161] {
    if (scene().cue == 0x24 && scene().frames_in_record == 81)
      for (u32 k = 0; k < 39; ++k) expected_161 += (rand_ahead(k) & 7) == 0;
  };
  EXPECT_LT(play_to_end(600), 601u);
  EXPECT_EQ(kit_->history("req"), (std::vector<i64>{0, -500000 + 10, -700000 + 20 + 1, -900000 + 30,
                                                    -3300000 + 30}))
      << "rows 0, 1 and 2 (areas 0, 1, 0), then the arena entry";
  // (The freed slot is taken again by the body as the scene ends.)
  EXPECT_EQ(prefix(kit_->history("pair"), 5), (std::vector<i64>{1, 3, 1, 3, 0})) << "hidden, shown, freed";
  EXPECT_EQ(prefix(kit_->history("pair_state"), 3), (std::vector<i64>{0, 1, 3}));
  EXPECT_EQ(kit_->history("clip"), (std::vector<i64>{0, 48, 137, 136, 1, 48}));
  EXPECT_EQ(pose(2), -3330 + 24 * 100);
  EXPECT_EQ(std::count(kit_->fades.begin(), kit_->fades.end(), "fade 14"), 1);
  EXPECT_EQ(static_cast<u32>(std::count(kit_->sounds.begin(), kit_->sounds.end(), 161)), expected_161);
  EXPECT_GT(expected_161, 0u);
}

// The closing stream cue: the pack and the second stream, the pair spawned
// again with the first kind-0x1F pair, then the two pair cues. A skip during
// them ends the script with +0x0B still set, and phase 2 loads no pack.
TEST_F(FightScenes, ClosingStreamCueAndItsPairs) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "played");
    SetUp();
    func_8001DA8C(896 + kOpeningScene);
    opening({lead_in(), {0x25, 0, -1, cue_row(St19_step_phase_05_cd_scene)},
             {0x26, 0, 80, cue_row(St19_phase_05_cue_01_spawn_pair_and_restart_actors)},
             {0x27, 0, 100, cue_row(St19_phase_05_cue_02_spawn_pair_and_end_selector)}, {0xFF, 0, -1, 0}});
    reading(true);
    kit_->field("step", [] { return ps1_r8(kSceneWorkAddr + 5); });
    kit_->field("counter", [] { return scene().unk_0b; });
    // What stands as phase 2 begins (its first step frees the pools).
    u32 phase2_from = 0;
    std::vector<std::vector<i32>> pairs;
    std::vector<u32> pair_slots, pair_states;
    kit_->each_frame = [this, skip, &phase2_from, &pairs, &pair_slots, &pair_states] {
      if (skip && scene().cue == 0x26 && scene().frames_in_record == 10) kit_->press_start(kit_->frame_number() + 1);
      if (phase2_from != 0 || ps1_r8(kSceneWorkAddr + 4) != 2) return;
      phase2_from = static_cast<u32>(kit_->discs.size());
      for (const Ps1Address e : effects_of(0x1F)) {
        pairs.push_back({ps1_r8(e + 3), ps1_r8(e + 0x0C), ps1_r8(e + 9), ps1_r8(e + 0x0F)});
        pair_slots.push_back(e);
      }
      pair_states = {ps1_r16(slot(2) + 9), ps1_r16(slot(3) + 9)};
    };
    EXPECT_LT(play_to_end(600), 601u);
    EXPECT_EQ(kit_->history("step"), (std::vector<i64>{1, 2, 3, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5}))
        << "phase 0, the cue's own steps, phase 2";
    std::vector<u32> types = disc_types();
    const std::vector<u32> in_phase2(types.begin() + phase2_from, types.end());
    types.resize(phase2_from);
    EXPECT_EQ(types, (std::vector<u32>{4, 2, 6, 4})) << "stream, stop, pack 181, the closing stream";
    EXPECT_EQ(in_phase2, (skip ? std::vector<u32>{2} : std::vector<u32>{2, 6}));
    EXPECT_EQ(kit_->history("counter"), (skip ? std::vector<i64>{0, 1} : std::vector<i64>{0, 1, 0}));
    EXPECT_EQ((std::vector<i32>{pose(0), pose(2), h(kPlayerRecordAddr + 0x442)}), (std::vector<i32>{-3000, -2560, 3072}));
    EXPECT_EQ(std::count(kit_->fades.begin(), kit_->fades.end(), "fade 6"), 1);
    // The kind-0x1F pairs: subtype p, index 0 and 1 in +0x0C and the state
    // byte; each pool release before the next pair frees the one before.
    const i32 p = skip ? 1 : 2;
    EXPECT_EQ(pairs, (std::vector<std::vector<i32>>{{p, 0, 0, 1}, {p, 1, 1, 1}}));
    ASSERT_GE(pair_slots.size(), 2u);
    EXPECT_EQ((std::vector<u32>{ps1_r32(kFightPairSlots), ps1_r32(kFightPairSlots + 4)}),
              (std::vector<u32>{pair_slots[pair_slots.size() - 2], pair_slots.back()}));
    EXPECT_EQ(pair_states, (std::vector<u32>{5, 5})) << "the pair restarted in state 5";
  }
}

// Each closing handler writes the jitter of this frame's table entry with
// its own shift.
TEST_F(FightScenes, ClosingCuesJitterTheSceneCamera) {
  struct Case {
    StgRoutine* handler;
    u32 shift;
    u8 counter;  // +0x0B
  };
  const i32 table[4] = {1, -2, 3, -4};
  Stg_select_script_pair(0);
  for (const Case& c : std::vector<Case>{{St19_step_phase_01_clear_actor_bits_and_request_stage, 17, 0},
                                         {St19_step_phase_02_stage_request, 16, 0},
                                         {St19_step_phase_03_linked_actor_cues, 17, 0},
                                         {St19_step_phase_04_stage_request, 17, 0},
                                         {St19_step_phase_05_cd_scene, 16, 0},
                                         {St19_phase_05_cue_01_spawn_pair_and_restart_actors, 17, 0},
                                         {St19_phase_00_cue_13_spawn_opposed_effects, 16, 1},
                                         {St19_phase_05_cue_02_spawn_pair_and_end_selector, 15, 1},
                                         {St19_phase_00_cue_13_spawn_opposed_effects, 32, 0},
                                         {St19_phase_05_cue_02_spawn_pair_and_end_selector, 32, 0}}) {
    for (u32 k = 0; k < 4; ++k) {
      ps1_w32(kSceneCameraJitter, 0);
      ps1_w16(kScratchFrameCounter, c_u16(static_cast<i32>(8 + k)));
      scene().frames_in_record = 5;
      scene().unk_0b = c.counter;
      ps1_w8(kSceneWorkAddr + 5, 4);
      c.handler(kSceneWorkAddr);
      EXPECT_EQ(static_cast<i32>(ps1_r32(kSceneCameraJitter)), c.shift == 32 ? 0 : c_sll(table[k], c.shift))
          << game_fn_addr(c.handler) << " entry " << k;
    }
  }
}

// No free record: the body and the kind-0x1F slots are skipped (the slot
// table names no record), and the scene goes on.
TEST_F(FightScenes, SpawnsSkipWhenThePoolsAreFull) {
  while (Pool_take_class20_actor() != 0) {
  }
  EXPECT_EQ(St19_spawn_kind_41_actor(), 0u);
  fill_effect_pool(1);
  kit_words(kFightPairSlots, {0x12345678, 0x12345678});
  St19_spawn_kind_1F_pair(3);
  ASSERT_NE(ps1_r32(kFightPairSlots), 0u);
  EXPECT_EQ(ps1_r8(ps1_r32(kFightPairSlots) + 3), 3);
  EXPECT_EQ(ps1_r32(kFightPairSlots + 4), 0u);
}

}  // namespace
