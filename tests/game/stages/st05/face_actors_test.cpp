// Downtown's face-script scene actors run as the scenes run them: each mode's
// routine from the overlay's mode table with its clip, the face pairs read
// back from the model's eye and mouth section rows, the scene's cue bytes
// that move them on, and the dust and smoke they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stage/objects/value_scripts.h"
#include "game/stages/st05/face_actors.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st05;
using namespace st05::face_actor;

constexpr u8 kKind = 0x22;
constexpr u8 kEndingClip = 1, kLongClip = 20, kLoopingClip = 21, kStepClip = 22;
constexpr Ps1Address kScripts = 0x801D2000;

// Each shown section's source is the next one up, laid from small u, v.
constexpr u16 base_uv(u32 section) { return static_cast<u16>(section << 8 | (section - 0x0E)); }
// The packed offset of cell n in the 51 x 55 atlas of five columns.
u32 packed(u32 n) {
  const u32 u = n % 5 * 51, v = n / 5 * 55;
  return v << 24 | u << 16 | v << 8 | u;
}
// Face pair n shows eye cell 2n + 1 and mouth cell 2n + 2.
u32 eye_of(u32 n) { return 2 * n + 1; }
u32 mouth_of(u32 n) { return 2 * n + 2; }

class FaceActors : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(5, 0);
    stage_kind(kScratchKindTable40, kKind, game_fn_addr(St05_step_scene_actor_frame));
    // Model: sections 0x0F-0x13 with one triangle and quad each; clips of
    // four frames that end, one of twenty, one that loops and one whose
    // second frame carries a sound flag.
    KitStage s;
    std::vector<KitSection> sections(0x14);
    for (u32 n = 0x0F; n <= 0x13; ++n) {
      const u16 b = base_uv(n);
      sections[n].tris = {KitTri{{b, b, b}, {0, 0, 0}}};
      sections[n].quads = {KitQuad{{b, b, b, b}, {0, 0, 0, 0}}};
    }
    mesh_ = kit_model_set_mesh(s, sections);
    std::vector<KitClip> clips(30);
    for (u32 c = 0; c < clips.size(); ++c) {
      const u8 n = c == kLongClip ? 20 : 4;
      for (u8 f = 0; f < n; ++f) {
        const u8 end = c == kLoopingClip ? 0x80 : 0xFF;
        clips[c].frames.push_back(KitFrame{f, 1, c_u8(c == kStepClip && f == 1 ? 1 : 0), c_u8(f + 1 < n ? 0 : end)});
        clips[c].poses.push_back(kit_pose({{0, 0, 0}}));
      }
    }
    const KitAnimData d = kit_anim_data(clips, std::vector<KitBone>(3), {{0, 0, 0}}, kKitAnimData, {mesh_, 0, 0});
    kit_model_table(kStageModelEntryTableAddr, {{0x40, kKind, 0, d}});
    // Face pairs 0-6.
    for (u32 n = 0; n < 7; ++n) {
      const Ps1Address eye = kScripts + 0x20 * n, mouth = eye + 0x10;
      kit_words(eye, {eye_of(n) | 0x3FFFu << 16});
      kit_words(mouth, {mouth_of(n) | 0x3FFFu << 16});
      ps1_w32(kEyeScripts + 4 * n, eye);
      ps1_w32(kMouthScripts + 4 * n, mouth);
    }
    const i8 dust_x[8] = {10, 20, 30, 40, -10, -20, -30, -40}, dust_z[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    kit_bytes(kDustX, dust_x, 8);
    kit_bytes(kDustZ, dust_z, 8);
    for (u32 i = 0; i < 8; ++i) {
      ps1_w8(kSmokeX + i, c_u8(i));
      ps1_w8(kSmokeY + i, c_u8(-static_cast<i32>(i)));
      ps1_w8(kSmokeZ + i, c_u8(2 * i));
    }
  }
  // The chain: routine and clip of each mode.
  static void chain(const std::vector<std::pair<i32 (*)(Ps1Address, Ps1Address), u8>>& modes) {
    for (u32 m = 0; m < modes.size(); ++m) {
      ps1_w32(kFaceActorModes + 4 * m, game_fn_addr(modes[m].first));
      ps1_w8(kFaceActorClips + m, modes[m].second);
    }
  }
  // An actor at (x, -1, z) in `mode`, its model bound and face pair 0 set as
  // its landing leaves them.
  static Ps1Address actor(u8 mode, i32 x = 1000, i32 z = 1000) {
    const Ps1Address r = Pool_take_class40_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 3);
    ps1_w8(r + 2, kKind);
    ps1_w8(r + 8, mode);
    const i32 at[3] = {x, -1, z};
    for (u32 i = 0; i < 3; ++i) {
      ps1_w16(r + 0x14 + 2 * i, c_u16(at[i]));
      ps1_w32(r + 0x1C + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
    }
    func_8002F9C4(r, r + 3);
    St05_init_halfword_table_pair(r + kFaceCursor, 0);
    return r;
  }
  static void frame() {
    ps1_w32(kShadowCountAddr, 0);
    Actor_step_pool_40();
    Pool_flush_pending_frees();
  }
  // The shown section's rows as an offset from its source's (all four words agree).
  u32 offset(u32 shown) const {
    const Ps1Address sec = mesh_ + kModelSetSectionsAt + 20 * shown;
    const Ps1Address tri = ps1_r32(sec + 4), quad = ps1_r32(sec + 8);
    const u32 src = base_uv(shown + 1) * 0x10001u;
    const u32 d = ps1_r32(tri) - src;
    EXPECT_EQ(ps1_r32(quad) - src, d);
    EXPECT_EQ(ps1_r32(quad + 4) - src, d);
    return d;
  }
  // The face pair the model's rows show (-1 when they match none).
  i32 face_shown() const {
    for (u32 n = 0; n < 7; ++n)
      if (offset(0x0F) == packed(eye_of(n)) && offset(0x11) == packed(mouth_of(n))) return static_cast<i32>(n);
    return -1;
  }
  static u8 mode(Ps1Address r) { return ps1_r8(r + 8); }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  static void cue(u8 sub_cue, u32 frames) {
    auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    w.sub_cue = sub_cue;
    w.frames_in_record = frames;
  }
  Ps1Address mesh_ = 0;
};

TEST_F(FaceActors, TimedFacesShowInTheEyeAndMouthRows) {
  chain({{St05_step_scene_actor_timed_tables, kLoopingClip}});
  const Ps1Address r = actor(0);
  // Pair 5 from the first frame; 2 at counts 5, 20, 80; 5 at 10, 70, 135
  // (count k is seen on frame k + 2).
  const std::vector<std::pair<u32, i32>> at = {{1, 5},  {6, 5},  {7, 2},  {11, 2},  {12, 5},  {21, 5},
                                               {22, 2}, {71, 2}, {72, 5}, {81, 5},  {82, 2}, {136, 2},
                                               {137, 5}, {200, 5}};
  u32 f = 0;
  for (const auto& [frame_no, pair] : at) {
    while (f < frame_no) {
      frame();
      ++f;
    }
    EXPECT_EQ(face_shown(), pair) << "frame " << f;
  }
  EXPECT_EQ(mode(r), 0);
}

TEST_F(FaceActors, TheTurnTakesSceneByteSevenOnce) {
  chain({{St05_step_scene_actor_turn_after_animation, kEndingClip},
         {St05_step_scene_actor_exit_animation, kEndingClip}});
  const Ps1Address a = actor(0), b = actor(0);
  ps1_w16(a + 0x56, 100);
  frame();
  EXPECT_EQ(face_shown(), 3);
  ps1_w8(kSceneWorkAddr + 7, 3);
  frame();
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 7), 4);
  EXPECT_EQ(state(a), 1);
  EXPECT_EQ(state(b), 0);
  // The first plays its clip to the end, turns and moves on; its exit frees it.
  for (u32 i = 0; i < 8 && mode(a) == 0; ++i) frame();
  EXPECT_EQ(mode(a), 1);
  EXPECT_EQ(h(a + 0x56), 228);
  for (u32 i = 0; i < 8 && taken(kPool40, a); ++i) frame();
  EXPECT_FALSE(taken(kPool40, a));
  EXPECT_EQ(state(b), 0);
  ps1_w8(kSceneWorkAddr + 7, 3);
  frame();
  EXPECT_EQ(state(b), 1);
}

TEST_F(FaceActors, ALoopingClipHoldsItsModeForEver) {
  // Each routine that waits for its clip's end, over a clip that ends and one that loops.
  struct Case {
    const char* what;
    i32 (*routine)(Ps1Address, Ps1Address);
    u8 start_state;
  };
  const Case cases[] = {{"turn", St05_step_scene_actor_turn_after_animation, 1},
                        {"sparkles", St05_step_actor_move_with_sparkles, 0},
                        {"timed cue", St05_step_timed_cue_animation, 0},
                        {"exit", St05_step_scene_actor_exit_animation, 0}};
  for (const Case& c : cases)
    for (const u8 clip : {kEndingClip, kLoopingClip}) {
      SCOPED_TRACE(std::string(c.what) + (clip == kLoopingClip ? " looping" : ""));
      SetUp();
      chain({{c.routine, clip}, {St05_step_scene_actor_timed_tables, kLoopingClip}});
      const Ps1Address r = actor(0);
      ps1_w8(r + 9, c.start_state);
      if (c.start_state != 0) func_800322A8(r, clip, 0);
      for (u32 f = 0; f < 300; ++f) frame();
      const bool moved_on = !taken(kPool40, r) || mode(r) == 1;
      EXPECT_EQ(moved_on, clip == kEndingClip);
    }
}

TEST_F(FaceActors, LandsWithDustAndWaitsForItsCue) {
  chain({{St05_step_scene_actor_intro, kEndingClip}, {St05_step_scene_actor_exit_animation, kEndingClip}});
  const Ps1Address r = actor(0);
  ps1_w8(r, 1);
  ps1_w16(r + 0x16, c_u16(-30));  // held above the ground by its spawn
  const u32 calls = psyq_rand_calls();
  frame();
  EXPECT_EQ(ps1_r8(r) & 2, 2);
  EXPECT_EQ(h(r + 0x16), -31);
  EXPECT_EQ(h(r + 0x158), 0x200);
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210);
  EXPECT_EQ(face_shown(), 0);
  // Eight dust puffs at the offsets, two draws each (height, then byte +9).
  const std::vector<std::string> fx = kit_live_effects();
  ASSERT_EQ(fx.size(), 8u);
  EXPECT_EQ(fx[0].substr(0, 13), "11/1 f1 @1010");
  EXPECT_EQ(draws_since(calls), 16u);
  // The scene puts it in state 3: smoke at keyframe 9 would need a longer clip;
  // it moves on only on the cue's first frame with SceneWork +5 at 4.
  ps1_w16(r + 9, 0x0003);
  ps1_w8(kSceneWorkAddr + 5, 4);
  cue(0, 2);
  for (u32 f = 0; f < 10; ++f) frame();
  EXPECT_EQ(mode(r), 0);
  cue(1, 1);
  frame();
  EXPECT_EQ(mode(r), 0);
  cue(0, 1);
  frame();
  EXPECT_EQ(mode(r), 1);
}

TEST_F(FaceActors, FullEffectPoolSkipsThePuffsAndTheirDraws) {
  chain({{St05_step_scene_actor_intro, kEndingClip}});
  const Ps1Address r = actor(0);
  fill_effect_pool(3);
  const u32 calls = psyq_rand_calls();
  frame();
  EXPECT_EQ(draws_since(calls), 6u);  // only the three puffs that found a slot
  fill_effect_pool(0);
  St05_spawn_eight_effects_above(r);
  St05_spawn_effect_at_fixed_y(r);
  EXPECT_EQ(draws_since(calls), 6u);
}

TEST_F(FaceActors, SmokeAtTheFirstCueFramesWithFacePairOne) {
  chain({{St05_tab_obj_run_tables_0_and_1, kLoopingClip}});
  const Ps1Address r = actor(0, 2000, 3000);
  cue(0, 0);
  frame();
  EXPECT_EQ(face_shown(), 0);
  std::size_t puffs = kit_live_effects().size();
  EXPECT_EQ(puffs, 8u);  // smoke above it
  for (const u32 n : {14u, 24u, 40u}) {
    St05_init_halfword_table_pair(r + kFaceCursor, 0);
    cue(0, n - 1);
    frame();
    EXPECT_EQ(face_shown(), 0) << n;
    EXPECT_EQ(kit_live_effects().size(), puffs);
    cue(0, n);
    const u32 calls = psyq_rand_calls();
    frame();
    EXPECT_EQ(face_shown(), 1);
    EXPECT_EQ(draws_since(calls), 2u);
    ASSERT_EQ(kit_live_effects().size(), ++puffs);
    const std::string one = kit_live_effects().back();
    EXPECT_EQ(one.substr(0, 8), "11/0 f1 ");
    EXPECT_NE(one.find(",-132,"), std::string::npos) << one;
  }
}

TEST_F(FaceActors, WalksTowardPlusZUntilItsClipHolds) {
  chain({{St05_step_actor_animated_advance, kStepClip}, {St05_step_scene_actor_timed_tables, kLoopingClip}});
  const Ps1Address r = actor(0, 500, 500);
  kit_take_sounds();
  for (u32 f = 0; f < 10 && mode(r) == 0; ++f) frame();
  EXPECT_EQ(mode(r), 1);
  EXPECT_EQ(h(r + 0x56), 2048);
  // Three frames of the clip and one more step at its held end.
  EXPECT_EQ(h(r + 0x18), 500 + 4 * 4);
  EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x24)), (500 << 16) + 4 * 278045);
  const std::vector<i32> sounds = kit_take_sounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 273), 1);
}

}  // namespace
