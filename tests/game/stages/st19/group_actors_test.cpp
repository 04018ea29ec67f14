// The group scene actors: the clip steps (placed, clip started, its first
// pose held until a cue handler's step 2, or played), the multi-clip steps,
// groups 09 and 0B with their script schedules on the scene's cue and
// frame, group 0A's dispatch and the halfword-script set's cue-timed clips.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/game/stages/st19/scene_fixture.h"

namespace {

using namespace st19;

class GroupActors : public SceneTest {
 protected:
  static constexpr u8 kKind = 0x61;
  void SetUp() override {
    SceneTest::SetUp();
    scene_actor_models({kKind});
    // Byte scripts: script n of a table counts 4 n + 0..3 and holds, so that
    // a restart reads 4 n + 1 after the frame's step.
    byte_scripts(0x80119CCC, 13, 0x8011B800);
    byte_scripts(0x80119D00, 8, 0x8011B900);
    byte_scripts(kGroup0BScriptsA, 12, 0x8011BA00);
    byte_scripts(kGroup0BScriptsB, 28, 0x8011BB00);
    halfword_scripts({0x80119E68}, 0x8011BD00);
  }
  static void byte_scripts(Ps1Address table, u32 count, Ps1Address at) {
    for (u32 n = 0; n < count; ++n) {
      const Ps1Address s = at + 8 * n;
      for (u32 k = 0; k < 4; ++k) ps1_w8(s + k, c_u8(static_cast<i32>(4 * n + k)));
      ps1_w8(s + 4, 0x7E);
      ps1_w32(table + 4 * n, s);
    }
  }
  // A group actor of kind 0x61, its first frame not yet run.
  static Ps1Address actor() {
    const Ps1Address r = Pool_take_class40_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 3);
    ps1_w8(r + 2, kKind);
    for (u32 a = 0; a < 3; ++a) set_actor_at(r, a, 7);
    wh(r, 0x56, 7);
    return r;
  }
  // A bound actor in state `state` of a table that names `routine`.
  static Ps1Address bound(Ps1Address table, StgRoutine* routine) {
    const Ps1Address r = actor();
    func_8002F9C4(r, 0);
    ps1_w32(table, game_fn_addr(routine));
    return r;
  }
  static u32 keyframe(Ps1Address r) { return anim_state(r).keyframe; }
  static u32 clip_of(Ps1Address r) { return anim_state(r).clip; }
};

// Step 0 places the actor and starts its clip; a hold step keeps the
// clip's first pose until step 2, a play step plays at once (walking x).
TEST_F(GroupActors, ClipStepsPlaceStartThenHoldOrPlay) {
  enum How { kHold, kPlay, kHoldAlways };
  constexpr i32 kSame = 7;
  struct Case {
    StgRoutine* routine;
    std::vector<i32> placed;  // x, y, z, yaw after step 0
    i32 clip;                 // -1: the clip is not started
    How how;
    i32 walk;
  };
  const std::vector<Case> cases{
      {St19_group_09_step_clip_02, {-90, -35, 340, -448}, 2, kHold, 0},
      {St19_group_09_step_clip_03, {-30, -1, 290, -512}, 3, kPlay, 0},
      {St19_group_09_step_clip_04, {-30, -1, 290, -960}, 4, kPlay, 0},
      {St19_group_09_place_and_step_clip_05, {-30, -1, 290, 1024}, 5, kPlay, 0},
      {St19_group_09_place_and_step_clip_06_negative_x, {-30, -1, 290, kSame}, 6, kPlay, -2},
      {St19_group_09_step_left_from_x_4B0, {-1200, kSame, kSame, kSame}, -1, kPlay, -1},
      {St19_group_09_step_clip_07, {kSame, kSame, kSame, kSame}, 7, kPlay, 0},
      {St19_group_09_step_clip_08, {kSame, kSame, kSame, kSame}, 8, kPlay, 0},
      {St19_group_09_step_clip_09, {kSame, kSame, kSame, kSame}, 9, kPlay, 0},
      {St19_step_actor_clip_02, {-80, -1, 600, -768}, 2, kHold, 0},
      {St19_step_actor_clip_03_walk_left, {-80, -1, 600, 1152}, 3, kPlay, -2},
      {St19_step_actor_left_from_x_514, {-1300, kSame, kSame, kSame}, -1, kPlay, -1},
      {St19_step_actor_clip_04, {-1650, -10, 650, kSame}, 4, kHold, 0},
      {St19_step_actor_clip_05, {-2550, kSame, 390, 512}, 5, kHold, 0},
      {St19_turn_start_animation_1_then_unpack_pose, {kSame, kSame, kSame, -1536}, 1, kHoldAlways, 0},
      {St19_turn_start_animation_1_then_unpack_pose_b, {kSame, kSame, kSame, -1536}, 1, kHoldAlways, 0},
      {Stg_step_animation_1, {kSame, kSame, kSame, kSame}, 1, kPlay, 0},
      {Stg_step_animation_1_b, {kSame, kSame, kSame, kSame}, 1, kPlay, 0},
      {St19_group_0B_hold_clip_01_pose, {kSame, kSame, kSame, -896}, 1, kHoldAlways, 0},
      {St19_group_0B_step_clip_02, {kSame, kSame, kSame, kSame}, 2, kPlay, 0},
      {St19_group_0B_step_clip_03, {kSame, kSame, kSame, -1024}, 3, kPlay, 0},
      {St19_group_0B_step_clip_04, {kSame, kSame, kSame, kSame}, 4, kPlay, 0},
      {St19_step_actor_clip_0B, {kSame, kSame, kSame, -512}, 11, kHold, 0},
      {St19_step_actor_clip_0C, {kSame, kSame, kSame, kSame}, 12, kHold, 0},
      {St19_step_actor_clip_0D, {kSame, kSame, kSame, -768}, 13, kHold, 0},
      {St19_step_actor_clip_0E, {kSame, kSame, kSame, -768}, 14, kPlay, 0},
      {St19_step_actor_clip_0F_walk_left, {kSame, kSame, kSame, 1152}, 15, kPlay, -2},
      {St19_place_actor_and_step_left, {-1250, kSame, kSame, kSame}, -1, kPlay, -1},
      {St19_step_actor_clip_10, {kSame, kSame, kSame, kSame}, 16, kPlay, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(game_fn_addr(c.routine)));
    SetUp();
    const Ps1Address r = bound(kGroup0AStates, c.routine);
    func_800322A8(r, 0, 0);
    c.routine(r);
    const i32 x0 = c.placed[0];
    std::vector<i32> placed{h(r + 0x14), h(r + 0x16), h(r + 0x18), h(r + 0x56)};
    if (c.how == kPlay) placed[0] = c_sub(placed[0], c.walk);  // step 0 frame already walked
    EXPECT_EQ(placed, c.placed);
    EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x24)), c.placed[2] * 65536) << "the 16.16 z follows";
    EXPECT_EQ(clip_of(r), c.clip < 0 ? 0u : static_cast<u32>(c.clip));
    EXPECT_EQ(ps1_r8(r + 10), 1);
    for (int f = 0; f < 3; ++f) c.routine(r);
    EXPECT_EQ(keyframe(r) > 0, c.how == kPlay) << "played from step 1";
    EXPECT_EQ(h(r + 0x14), c_add(x0, c.walk * 4));
    ps1_w8(r + 10, 2);
    for (int f = 0; f < 3; ++f) c.routine(r);
    EXPECT_EQ(keyframe(r) > 0, c.how != kHoldAlways) << "played at step 2";
  }
}

// The multi-clip steps: the step a cue handler writes picks the clip.
TEST_F(GroupActors, MultiClipStepsStartTheClipOfTheirStep) {
  struct Case {
    StgRoutine* routine;
    u8 step;
    u32 clip;
    u8 then;  // the step after
  };
  for (const Case& c : std::vector<Case>{{St19_group_09_step_clips_0A_and_0B, 0, 10, 2},
                                         {St19_group_09_step_clips_0A_and_0B, 1, 11, 3},
                                         {St19_group_0B_step_clips_05_to_0A, 0, 5, 1},
                                         {St19_group_0B_step_clips_05_to_0A, 2, 6, 1},
                                         {St19_group_0B_step_clips_05_to_0A, 3, 7, 1},
                                         {St19_group_0B_step_clips_05_to_0A, 4, 8, 1},
                                         {St19_group_0B_step_clips_05_to_0A, 5, 9, 1},
                                         {St19_group_0B_step_clips_05_to_0A, 6, 10, 1},
                                         {St19_group_0B_step_clips_11_to_13, 0, 17, 3},
                                         {St19_group_0B_step_clips_11_to_13, 1, 18, 3},
                                         {St19_group_0B_step_clips_11_to_13, 2, 19, 3}}) {
    SCOPED_TRACE(std::to_string(game_fn_addr(c.routine)) + " step " + std::to_string(c.step));
    SetUp();
    const Ps1Address r = bound(kGroup0AStates, c.routine);
    ps1_w8(r + 10, c.step);
    c.routine(r);
    EXPECT_EQ(clip_of(r), c.clip);
    EXPECT_EQ(ps1_r8(r + 10), c.then);
    for (int f = 0; f < 3; ++f) c.routine(r);
    EXPECT_EQ(keyframe(r) > 0, c.then != 2) << "step 2 of the first holds, the others play";
    if (c.routine == St19_group_09_step_clips_0A_and_0B && c.step == 0)
      EXPECT_EQ((std::vector<i32>{h(r + 0x14), h(r + 0x18), h(r + 0x56)}), (std::vector<i32>{-2650, 350, 1276}));
    if (c.routine == St19_group_0B_step_clips_11_to_13)
      EXPECT_EQ((std::vector<i32>{h(r + 0x14), h(r + 0x56)}),
                (c.step == 0 ? std::vector<i32>{-2800, -1024} : std::vector<i32>{7, 7}));
  }
}

// Groups 09 and 0B: their first frame binds the model and starts both
// scripts, then the scripts restart on the listed frames of the listed cues
// (cue 18 is past the schedules); the frame counter counts every frame.
TEST_F(GroupActors, GroupSchedulesRestartTheScriptsOnTheirCueFrames) {
  using Change = std::tuple<u32, u32, char, u32>;  // cue, frame, script, index
  struct Case {
    const char* name;
    StgRoutine* frame;
    Ps1Address states;
    std::vector<u8> cues;
    std::vector<Change> want;
  };
  const std::vector<Case> cases{
      {"group 09", St19_step_group_09_actor_cues, kGroup09States, {7, 9, 16, 18},
       {{7, 0, 'A', 0}, {7, 0, 'B', 0},  // the first frame
        {7, 1, 'A', 1}, {7, 20, 'A', 2}, {7, 20, 'B', 1}, {9, 1, 'A', 3}, {9, 24, 'A', 4}, {9, 32, 'A', 12},
        {16, 10, 'A', 10}, {16, 10, 'B', 2}, {16, 41, 'A', 10}, {16, 41, 'B', 2}, {16, 50, 'A', 10},
        {16, 70, 'A', 10}, {16, 70, 'B', 7}}},
      {"group 0B", St19_step_group_0B_actor_cues, kGroup0BStates, {1, 15, 18},
       {{1, 0, 'A', 0}, {1, 0, 'B', 27},  // the first frame
        {1, 1, 'B', 0}, {1, 10, 'B', 0}, {1, 30, 'A', 2}, {1, 30, 'B', 1}, {15, 1, 'A', 7}, {15, 1, 'B', 12},
        {15, 40, 'A', 10}, {15, 40, 'B', 14}, {15, 70, 'B', 14}, {15, 110, 'B', 26}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const Ps1Address r = actor();
    for (u32 s = 0; s < 4; ++s) ps1_w32(c.states + 4 * s, game_fn_addr(St19_step_group_0B_pose_05_idle));
    std::vector<Change> seen;
    u32 frames = 0;
    for (const u8 cue : c.cues) {
      for (u32 t = 0; t <= 120; ++t) {
        ps1_w8(kSceneWorkAddr + 8, cue);
        scene().frames_in_record = t;
        c.frame(r);
        ++frames;
        const u8 a = ps1_r8(r + kActorCursor + 0x0C), b = ps1_r8(r + kActorCursor + 0x0F);
        if (a % 4 == 1) seen.push_back({cue, t, 'A', a / 4u});
        if (b % 4 == 1) seen.push_back({cue, t, 'B', b / 4u});
      }
    }
    EXPECT_EQ(seen, c.want);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(ps1_r16(r + kActorFrames), frames);
    EXPECT_EQ(ps1_r32(r + 0x88), ps1_r32(kStageModelEntryTableAddr + 4 + 16 * (ps1_r32(kStageModelEntryTableAddr) - 1) + 4))
        << "the model bound";
    EXPECT_EQ(ps1_r16(r + 0xAC), 0u) << "clip word 0xFF00 on the first frame, its previous byte copied after";
  }
}

// Group 0A dispatches its state table after its first-frame set-up; the
// halfword set starts with clip 1 and entry 1 and switches clips and entries
// on its cue's frames, holding the clip while +0x0D is set.
TEST_F(GroupActors, GroupZeroAAndTheHalfwordSet) {
  const Ps1Address a = bound(kGroup0AStates + 4, St19_step_actor_clip_10);
  ps1_w8(a + 8, 0);
  ps1_w8(a + 9, 1);
  St19_step_group_0A_actor(a);
  EXPECT_EQ(ps1_r8(a + 8), 1);
  EXPECT_EQ(clip_of(a), 16u) << "its state ran";
  EXPECT_EQ(ps1_r16(a + 0x158), 0x200u);
  EXPECT_EQ(ps1_r16(a + 0x15E), 0x4210u);

  const Ps1Address r = actor();
  kit_words(kGroupHalfwordStates, {game_fn_addr(St19_init_group_actor_script_cursors),
                                   game_fn_addr(St19_setup_stage_entry)});
  std::vector<std::pair<u32, u32>> clips, entries;
  for (u32 t = 0; t <= 610; ++t) {
    scene().frames_in_record = t;
    const u32 before = clip_of(r);
    St19_group_actor_frame_update(r);
    if (t == 0) {
      EXPECT_EQ(ps1_r16(r + 9), 0x0101u);
      EXPECT_EQ(ps1_r32(r + 0x54), 0x04000000u);
      EXPECT_EQ(ps1_r8(r) & 2, 2);
    }
    if (t == 0 || clip_of(r) != before) clips.push_back({t, clip_of(r)});
    if (ps1_r16(r + kActorCursor) % 16 == 1) entries.push_back({t, ps1_r16(r + kActorCursor) / 16u});
  }
  EXPECT_EQ(clips, (std::vector<std::pair<u32, u32>>{{0, 1}, {186, 2}, {260, 3}, {500, 4}, {600, 5}}));
  EXPECT_EQ(entries, (std::vector<std::pair<u32, u32>>{{0, 1}, {186, 4}, {235, 5}, {260, 6}, {360, 8}, {380, 7}, {532, 8}}));
  // Held: the clip does not advance.
  ps1_w8(r + kActorHold, 1);
  const u32 k = keyframe(r);
  for (int f = 0; f < 5; ++f) St19_group_actor_frame_update(r);
  EXPECT_EQ(keyframe(r), k);
}

}  // namespace
