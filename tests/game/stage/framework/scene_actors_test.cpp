// Scene actors as a cut scene plays them: texture-cell scripts started by
// trigger rows on the scene's cue and frame and stepped every frame over the
// model's rows, clip starters, the sine bob and the scene-model step.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "game/stages/st00/st00.h"
#include "game/stages/st0d/st0d.h"
#include "game/stages/st18/st18.h"
#include "game/stages/st1b/st1b.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {
KitCallLog g_scene_actor_log;
}

namespace {

constexpr Ps1Address kStateRoutine = 0x80030500, kModeRoutine = 0x80030510;
constexpr Ps1Address kTable20 = 0x8017B000, kList6 = 0x8017B100, kModelSet = 0x8017C000, kMesh = 0x8017C100;
constexpr Ps1Address kRows = 0x8017C400, kScripts = 0x8017C800;
constexpr u8 kKind = 6;

i32 state_routine(Ps1Address) {
  g_scene_actor_log.add("state");
  return 0;
}
// A mode routine of stage 0x0D's scene model table: switches to clip 1 on
// its third call.
i32 mode_routine(Ps1Address record, Ps1Address scene, Ps1Address block) {
  g_scene_actor_log.add("mode scene " + std::to_string(scene == kSceneWorkAddr) + " +" + std::to_string(block - record));
  if (++ps1_rec<ObjectHeader>(record).sub_step == 3) ps1_w8(record + 0xAC, 1);
  return 0;
}

class SceneActors : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_scene_actor_log = {};
    rows_.add(kStateRoutine, &state_routine, "state_routine");
    rows_.add(kModeRoutine, &mode_routine, "mode_routine");
    rows_.install();
    kit_math_tables();
    Pool_reset_actor_pools(0);
    // Two clips of held frames; the stage's model table binds them with the
    // model set whose sections 0x10-0x13 carry one texture row each.
    const Ps1Address proto = kPool20.first + 5 * kPool20.size;
    kit_anim(proto, {KitClip{{KitFrame{0, 0}}, {kit_pose({{0, 0, 0}})}}, KitClip{{KitFrame{0, 0}}, {kit_pose({{1, 0, 0}})}}},
             {KitBone{}}, {});
    const u32 row[5] = {1, 0x20u | kKind << 8, kModelSet, kModelSet + 0x200, ps1_r32(proto + 0x90)};
    kit_bytes(kStageModelEntryTableAddr, row, 20);
    kit_bytes(kModelSet + 16, ps1_to_host(proto + 0xF8), 96);
    ps1_w32(kModelSet + 112, kMesh);
    ps1_w32(kModelSet + 0x200, ps1_r32(proto + 0x9C));
    ps1_w32(kModelSet + 0x204, ps1_r32(ps1_r32(proto + 0xA0)));
    ps1_w32(kModelSet + 0x208, ps1_r32(ps1_r32(proto + 0xA0) + 4));
    for (u32 s = 0x10; s <= 0x13; ++s) kit_words(kMesh + 20 + 20 * s, {1, kRows + 16 * s, 0, 0, 0});
  }
  // The texture cell section `s` shows: its row word is the source's (0)
  // plus the packed cell.
  u32 cell(u32 s, i32 w, i32 h, u32 columns) const {
    const u32 word = ps1_r32(kRows + 16 * s);
    const u32 u = word & 0xFF, v = (word >> 8) & 0xFF;
    return v / static_cast<u32>(h) * columns + u / static_cast<u32>(w);
  }
  KitRows rows_;
};

void script(Ps1Address at, std::initializer_list<std::pair<u8, i16>> entries) {
  for (auto [c, d] : entries) {
    ps1_w8(at, c);
    ps1_store<i16>(at + 2, d);
    at += 4;
  }
}
void triggers(Ps1Address at, std::initializer_list<std::array<u16, 3>> rows) {
  for (const auto& r : rows) {
    for (u32 i = 0; i < 3; ++i) ps1_w16(at + 2 * i, r[i]);
    at += 6;
  }
  ps1_w8(at, 0xFF);
}

TEST_F(SceneActors, TriggerRowsStartSlotScriptsOnTheirCueAndFrameAndTheScriptsStepTheCells) {
  kit_stage(0x18, 0);
  kit_stage_table(kScratchKindTable20, kTable20, {0, 0, 0, 0, 0, 0, kList6});
  kit_words(kList6, {game_fn_addr(&st18::Stg_init_and_run_object_b)});
  kit_words(0x801027C8, {kStateRoutine});
  // Pair 0x10: cell 7 for 2 frames, 8 and 9 for 1, then a jump entry (its own
  // cell 0 shown for a frame) back 2 entries; a second row on the same cue
  // and frame. Pair 0x12: cell 4, held.
  script(kScripts, {{7, 2}, {8, 1}, {9, 1}, {0, -2}});
  script(kScripts + 0x40, {{4, 0}});
  kit_words(0x80102618 + 4, {kScripts});
  kit_words(0x8010264C, {kScripts + 0x40});
  triggers(0x80102688, {{0x0102, 3, 1}, {0x0102, 3, 1}});
  triggers(0x801026DC, {{0x0103, 0, 0}});
  const Ps1Address rec = kit_place(kPool20, 0, 1, kKind);

  struct Frame {
    u16 cue;
    u32 frame;
    u32 a, b;  // cells shown by pairs 0x10 and 0x12
  };
  const Frame frames[] = {
      {0x0102, 2, 0, 0}, {0x0102, 3, 7, 0}, {0x0102, 4, 8, 0}, {0x0102, 5, 9, 0}, {0x0102, 6, 0, 0},
      {0x0103, 0, 8, 4}, {0x0103, 1, 9, 4}, {0x0103, 2, 0, 4}, {0x0103, 3, 8, 4},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.cue * 1000 + f.frame);
    ps1_w16(kSceneCuePair, f.cue);
    ps1_w32(kSceneFramesInSubCue, f.frame);
    kit_stage_frame();
    EXPECT_EQ(cell(0x10, 51, 55, 5), f.a);
    EXPECT_EQ(cell(0x12, 51, 55, 5), f.b);
  }
  EXPECT_EQ(ps1_r32(0x801078DC), 0x80102688u + 6) << "the second row on the same frame never fires";
  EXPECT_EQ(ps1_r8(rec + 8), 1);
  EXPECT_EQ(ps1_r16(rec + 0x158), 512);
  EXPECT_EQ(ps1_r32(rec + 0x88), kModelSet);
  EXPECT_EQ(g_scene_actor_log.calls.size(), std::size(frames)) << "the state routine ran every frame";
}

TEST_F(SceneActors, SequencesHoldOnADurationOfZeroAndJumpBackOnANegativeOne) {
  kit_stage(0x00, 0);
  const Ps1Address rec = kit_place(kPool20, 0, 1, kKind);
  ps1_w32(rec + 0x88, kModelSet);
  script(kScripts, {{2, 1}, {5, 2}, {1, -2}});
  script(kScripts + 0x40, {{3, 1}, {11, 0}});
  kit_words(0x8011C2A8, {kScripts});
  kit_words(0x8011C2E0, {0, kScripts + 0x40});
  triggers(0x8017D000, {});
  ps1_w32(0x80122470, 0x8017D000);
  ps1_w32(0x80122474, 0x8017D000);
  st00::Stg_start_sequence_a(rec, 0);
  st00::Stg_start_sequence_b(rec, 1);
  std::vector<u32> a, b;
  for (int f = 0; f < 7; ++f) {
    a.push_back(cell(0x10, 42, 51, 6));
    b.push_back(cell(0x12, 42, 51, 6));
    st00::Stg_step_sequence_triggers_ab(rec);
  }
  // a: 2 for a frame, 5 for two, then 1, whose -2 goes back to the first
  // entry: its frame is counted at once and the next cell comes.
  EXPECT_EQ(a, (std::vector<u32>{2, 5, 5, 1, 5, 5, 1}));
  EXPECT_EQ(b, (std::vector<u32>{3, 11, 11, 11, 11, 11, 11}));
}

TEST_F(SceneActors, ClipStartersStartOnceAndTheSineBobSwingsTwentyUnitsAboutMinus1000) {
  kit_stage(0x18, 0);
  const Ps1Address rec = kit_place(kPool20, 0, 1, kKind);
  func_8002F9C4(rec, 0);
  ps1_w8(rec + 0xAC, 0);
  st18::Stg_start_animation_1(rec);
  EXPECT_EQ(ps1_r8(rec + 0xAC), 1);
  ps1_w8(rec + 0xAC, 9);
  st18::Stg_start_animation_1(rec);
  EXPECT_EQ(ps1_r8(rec + 0xAC), 9) << "step 1: nothing";

  ps1_w8(rec + 0x0A, 0);
  ps1_store<i32>(rec + 0x20, 5);
  st18::Stg_step_sine_height(rec);
  EXPECT_EQ(ps1_load<i32>(rec + 0x20), 5) << "step 0 only arms the counter";
  for (i32 n = 1; n <= 300; ++n) {
    st18::Stg_step_sine_height(rec);
    const i32 s = static_cast<i32>(std::lround(4096 * std::sin(2 * std::numbers::pi * (n % 64) / 64)));
    ASSERT_EQ(ps1_load<i32>(rec + 0x20), 320 * s - 1000 * 65536) << n;
  }
}

TEST_F(SceneActors, SceneModelStepCallsItsModeWithTheSceneAndScriptsAndRestartsAChangedClip) {
  kit_stage(0x0D, 0);
  kit_words(0x8010D440, {0, kModeRoutine});
  const Ps1Address rec = kit_place(kPool20, 0, 1, kKind);
  func_8002F9C4(rec, 0);
  func_800322A8(rec, 0, 0);
  ps1_rec<ObjectHeader>(rec).mode = 1;
  ps1_store<i16>(rec + 0x14, 44);
  // The script block at +0x4E0: A shows 3, 4 and holds; B loops on 9.
  kit_bytes(kScripts, std::vector<u8>{3, 4, 0x7E, 9, 0x7F}.data(), 5);
  kit_words(rec + 0x4E0, {0, kScripts, kScripts + 3, 0x0000FF00, 0x0000FF00});
  for (int f = 0; f < 4; ++f) st0d::Stg_step_scene_model_scripts_and_animation(rec);
  EXPECT_EQ(g_scene_actor_log.joined(),
            "mode scene 1 +1248 mode scene 1 +1248 mode scene 1 +1248 mode scene 1 +1248");
  EXPECT_EQ(cell(0x10, 42, 51, 6), 4u) << "the block is stepped every frame";
  EXPECT_EQ(cell(0x12, 42, 51, 6), 9u);
  EXPECT_EQ(ps1_r8(rec + 0xAC), 1);
  EXPECT_EQ(ps1_r8(rec + 0xAD), 1);
  EXPECT_EQ(ps1_r32(rec + 0x94), ps1_r32(ps1_r32(rec + 0x90) + 4)) << "clip 1 started";
  EXPECT_EQ(ps1_load<i16>(rec + 0x2C), 44) << "the pose was saved";
}

TEST_F(SceneActors, InitAndRunSetsUpOnceThenRunsItsStageStepEveryCall) {
  kit_stage(0x1B, 0);
  kit_words(0x8010E71C, {kStateRoutine});  // the _b copy's state table
  const Ps1Address rec = kit_place(kPool20, 0, 1, kKind);
  for (int i = 0; i < 3; ++i) st1b::Stg_init_and_run_object_b(rec);
  EXPECT_EQ(ps1_r8(rec + 8), 1);
  EXPECT_EQ(ps1_r8(rec) & 2, 2);
  EXPECT_EQ(ps1_r16(rec + 0x15A), 512);
  EXPECT_EQ(ps1_r16(rec + 0x15E), 0x4210);
  EXPECT_EQ(ps1_r32(rec + 0x94), ps1_r32(ps1_r32(rec + 0x90))) << "clip 0 started";
  EXPECT_EQ(g_scene_actor_log.joined(), "state state state");
}

}  // namespace
