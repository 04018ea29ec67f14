// The opening ruin's scene actors on the stage pool walk, bound to clip
// models as the stage model table binds them: waits for an animation frame,
// the player's position written by the actors that act for him (held or
// not), and the sprite tracks started by trigger rows.
#include <vector>

#include "game/stage/framework/scene_actors.h"
#include "game/stages/st00/ruin_fx.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st00;

constexpr u8 kActorKind = 5;
constexpr Ps1Address kEmptyMesh = 0x80179000;  // sections without rows: the tracks' copies change nothing
constexpr Ps1Address kPublishedStates = 0x8011C4DC, kStepsF = 0x8011C4C4;

class SceneActors : public ObjectTest {
 protected:
  // Clip 0 counts frames 0, 1, ... 39 except `skip`; every clip a copy.
  void models(i32 skip) {
    KitClip c;
    for (u32 f = 0; f < 40; ++f)
      if (static_cast<i32>(f) != skip) c.frames.push_back(KitFrame{static_cast<u8>(f), 1});
    for (u32 k = 0; k < 40; ++k) c.poses.push_back(kit_pose({{0, 0, 0}}));
    kit_model_table(kStageModelEntryTableAddr,
                    {{0x20, kActorKind, 0,
                      kit_anim_data(std::vector<KitClip>(2, c), {KitBone{}}, {}, kKitAnimData, {kEmptyMesh, 0, 0})}});
  }
  Ps1Address actor(u32 row, Ps1Address steps0) {
    stage_kind(kScratchKindTable20, kActorKind, row);
    kit_words(kPublishedStates, {game_fn_addr(Stg_dispatch_state_f)});
    kit_words(kStepsF, {steps0, game_fn_addr(St00_idle_anim_1F_sequence)});
    // The sequence triggers' rows end at once.
    kit_words(0x8011C338, {0xFF});
    kit_words(0x8011C3A4, {0xFF});
    const Ps1Address r = kit_place(kPool20, 0, 1, kActorKind);
    ps1_store<i32>(r + 0x1C, 100 << 16);
    ps1_store<i32>(r + 0x20, -50 << 16);
    ps1_store<i32>(r + 0x24, 300 << 16);
    kit_words(r + 0x14, {0xFFCE0064, 300});
    return r;
  }
  static u8 frame_no(Ps1Address r) { return ps1_r8(ps1_r32(r + 0x98)); }
};

TEST_F(SceneActors, WaitForAFrameTheClipSkipsWaitsOn) {
  struct Case {
    i32 skip;
    bool advances;
  };
  for (const Case c : {Case{-1, true}, Case{9, false}}) {
    SCOPED_TRACE(c.skip);
    SetUp();
    models(c.skip);
    const Ps1Address r = actor(game_fn_addr(St00_step_scene_actor_and_publish_position),
                               game_fn_addr(St00_wait_anim_frame_9));
    for (u32 f = 0; f < 30; ++f) kit_stage_frame();
    EXPECT_GT(frame_no(r), 20);
    EXPECT_EQ(ps1_r8(r + kRecStep), c.advances ? 1 : 0);
  }
}

TEST_F(SceneActors, PublishingActorWritesThePlayersPositionEveryFrameHeldOrNot) {
  models(-1);
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held);
    SetUp();
    models(-1);
    const Ps1Address r = actor(game_fn_addr(St00_step_scene_actor_and_publish_position),
                               game_fn_addr(St00_step_actor_move_z));
    kit_stage_frame();  // the set-up
    ps1_w8(r + 0x0C, held ? 1 : 0);
    const u8 f0 = frame_no(r);
    for (u32 f = 1; f <= 5; ++f) {
      kit_stage_frame();
      EXPECT_EQ(ps1_load<i16>(r + 0x18), 300 + 5 * static_cast<i32>(f));
      EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x18), ps1_load<i16>(r + 0x18)) << f;
      EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x14), 100);
      EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x16), -50);
      EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x30), ps1_load<i16>(r + 0x18) - 5) << f;
    }
    EXPECT_EQ(frame_no(r), held ? f0 : f0 + 5);
  }
}

// A track whose next entry lasts 0 frames stays on it; one that lasts -1
// goes back an entry.
TEST_F(SceneActors, SpriteTrackHoldsOnADurationZeroEntryAndLoopsOnANegativeOne) {
  models(-1);
  const Ps1Address r = actor(game_fn_addr(St00_step_scene_actor_and_publish_position),
                             game_fn_addr(St00_idle_anim_1F_sequence));
  kit_stage_frame();
  constexpr Ps1Address kHold = 0x8011E000, kLoop = 0x8011E100;
  kit_words(kHold, {0x00020001, 0x00000002});          // cell 1 for 2 frames, then cell 2 for good
  kit_words(kLoop, {0x00010003, 0x00020004, 0xFFFF0000});  // 3 for 1, 4 for 2, back one
  kit_words(0x8011C5CC, {kHold});
  kit_words(0x8011C5F4, {0, kLoop});
  Stg_start_sprite_sequence_a(r, 0);
  Stg_start_sprite_sequence_b(r, 1);
  std::vector<u32> a, b;
  for (u32 f = 0; f < 8; ++f) {
    Stg_step_sprite_sequences(r);
    a.push_back(ps1_r32(0x80122478) - kHold);
    b.push_back(ps1_r32(0x80122480) - kLoop);
  }
  EXPECT_EQ(a, (std::vector<u32>{0, 4, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(b, (std::vector<u32>{4, 4, 4, 4, 4, 4, 4, 4}));
}

// The fade-in actor's trigger rows start its tracks on their cue and frame
// only, one row at a time, until the end row.
TEST_F(SceneActors, TriggerRowsStartTracksOnTheirCueAndFrame) {
  models(-1);
  const Ps1Address r = actor(game_fn_addr(St00_step_scene_actor_fade_in_and_publish_position),
                             game_fn_addr(St00_idle_anim_1F_sequence));
  kit_words(0x8011C72C, {game_fn_addr(Stg_dispatch_state_f)});
  // Track a: rows (cue 0x0102, frame 5, index 1) and (0x0102, 9, 0), then the end.
  kit_words(0x8011C630, {0x00050102, 0x01020001, 0x00000009, 0xFF});
  kit_words(0x8011C684, {0xFF});
  kit_words(0x8011C5CC, {0x8011E000, 0x8011E100});
  kit_words(0x8011E000, {0x00000001});
  kit_words(0x8011E100, {0x00000002});
  kit_stage_frame();  // the set-up
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x2108);
  struct Step {
    u16 cue;
    u32 frame;
    Ps1Address cursor;
  };
  const Step steps[] = {{0x0102, 4, 0}, {0x0101, 5, 0}, {0x0102, 5, 0x8011E100}, {0x0102, 5, 0x8011E100},
                        {0x0102, 9, 0x8011E000}, {0x0102, 9, 0x8011E000}};
  for (const Step& st : steps) {
    ps1_w16(kSceneCuePair, st.cue);
    ps1_w32(kSceneFramesInSubCue, st.frame);
    kit_stage_frame();
    EXPECT_EQ(ps1_r32(0x80122478), st.cursor) << st.cue << "/" << st.frame;
  }
  EXPECT_EQ(ps1_r32(0x80122488), 0x8011C630u + 12);

  // Sub-step 1: a step brighter every fourth frame up to the normal grey.
  ps1_w8(r + kRecSubStep, 1);
  u32 frames = 0;
  while (ps1_r8(r + kRecSubStep) == 1 && frames < 100) {
    kit_stage_frame();
    ++frames;
  }
  EXPECT_EQ(frames, 32u);
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210);
}

}  // namespace
