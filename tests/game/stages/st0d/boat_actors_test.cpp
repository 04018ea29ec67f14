// The boat shop's scene actors against their cue tables: the clip wanted,
// the pose held and the face scripts restarted on the cue and frame counts
// the tables name; the scene animation actor, the talker's endings, the
// animation preview and the small routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/pad/pad.h"
#include "tests/game/stages/st0d/boat_fixture.h"

namespace {

class BoatActors : public BoatTest {
 protected:
  static constexpr Ps1Address kScripts = 0x801A0000;  // one 16-byte script per face word

  void SetUp() override {
    BoatTest::SetUp();
    models();
    // Each face word names a script of its own that holds one value (no
    // cell copy), so a restart shows only in the script word.
    for (Ps1Address w = 0x8010D570; w < 0x8010D7D0; w += 4) {
      const Ps1Address s = script_of(w);
      ps1_w32(w, s);
      // The scripted actors' scripts hold on 0x3F, the scene animation actor's on 0x7E.
      kit_bytes(s, w >= 0x8010D7B8 ? "\xFF\x7E" : "\xFF\x3F", 2);
    }
    kit_words(0x8010D5D8, {game_fn_addr(st0d::St0d_dispatch_boat_shop_actor_state),
                           game_fn_addr(st0d::St0d_step_boat_shop_timed_actor)});
  }
  static Ps1Address script_of(Ps1Address word) { return kScripts + 4 * (word - 0x8010D500); }
  static u32 word_of(Ps1Address script) { return script ? (script - kScripts) / 4 + 0x8010D500 : 0; }

  static Ps1Address actor(u8 subtype) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, 0x30);
    ps1_w8(r + 3, subtype);
    return r;
  }
  static void scene_at(u16 state_sub, u16 cue_sub, u32 frame) {
    ps1_w16(kSceneWorkAddr + 4, state_sub);
    ps1_w16(kSceneWorkAddr + 8, cue_sub);
    ps1_w32(kSceneWorkAddr + 0x10, frame);
  }
  static std::string hex(u32 w) {
    char b[8];
    std::snprintf(b, sizeof b, "%X", w & 0xFFF);
    return b;
  }

  // Runs the actor through the scene's sub-cues (each to its last frame) and
  // notes each change of mode, step, wanted clip and face scripts as
  // "sub/frame: ..." (with the keyframe on a step change).
  std::vector<std::string> run(Ps1Address r, i32 (*frame)(Ps1Address), u8 first_cue,
                               const std::vector<std::pair<u8, u32>>& subs, u32 pre_frames = 3) {
    std::vector<std::string> out;
    u32 last_mode = 0xFF, last_step = 0xFF, last_clip = 0xFF, last_a = 0, last_b = 0;
    auto note = [&](const std::string& at) {
      const u32 mode = ps1_r8(r + 8), step = ps1_r8(r + 9), clip = ps1_r8(r + 0xAC);
      const u32 a = word_of(ps1_r32(r + 0x4E4)), b = word_of(ps1_r32(r + 0x4E8));
      std::string row;
      if (mode != last_mode || step != last_step)
        row += " m" + std::to_string(mode) + "." + std::to_string(step) + "@" + std::to_string(ps1_r8(r + 0xA4));
      if (clip != last_clip) row += " clip" + std::to_string(clip);
      if (a != last_a) row += " A" + hex(a);
      if (b != last_b) row += " B" + hex(b);
      if (!row.empty()) out.push_back(at + ":" + row);
      last_mode = mode, last_step = step, last_clip = clip, last_a = a, last_b = b;
    };
    for (u32 f = 0; f < pre_frames; ++f) {
      scene_at(0x0001, 0, f);
      frame(r);
      note("pre/" + std::to_string(f));
    }
    for (const auto& [sub, last] : subs)
      for (u32 f = 0; f <= last; ++f) {
        scene_at(0x0101, static_cast<u16>(first_cue | sub << 8), f);
        frame(r);
        note(std::to_string(sub) + "/" + std::to_string(f));
      }
    scene_at(0x0101, 0x0001, 0);
    frame(r);
    note("cue1");
    return out;
  }
};

TEST_F(BoatActors, FirstActorPlaysItsMotionAndSceneCueTables) {
  kit_words(0x8010D5E0, {game_fn_addr(st0d::St0d_init_boat_shop_actor_scripts),
                         game_fn_addr(st0d::St0d_step_boat_shop_actor_motion_cues),
                         game_fn_addr(st0d::St0d_step_boat_shop_actor_scene_cues)});
  const Ps1Address r = actor(0);
  // "@k": the keyframe after the frame (a clip that starts shows its start frame).
  EXPECT_EQ(run(r, st0d::St0d_run_boat_shop_script_actor, 0, {{1, 170}, {3, 180}, {4, 70}, {5, 20}, {6, 10}}),
            (std::vector<std::string>{
                "pre/0: m1.0@0 clip16 A570 B5A8",  // set-up, then the pose held at frame 0
                "1/0: m1.1@0",                    // scene state 1, sub-state 1
                "1/1: m1.2@0 clip17",
                "1/75: A590",
                "1/170: m1.3@0 clip18 A594 B5AC",
                "3/45: m1.4@0 clip19 A578 B5B0",
                "3/85: B5C0",
                "3/180: A598 B5B0",
                "4/1: m1.5@0 clip20 A59C B5CC",
                "4/27: m1.6@25",  // clip frame 25: held there
                "4/40: m1.7@25 A57C B5C8",
                "4/70: B5B4",
                "5/1: m1.8@25 clip21 A574 B5B8",  // the start frame stays 25
                "5/20: A5A0",
                "6/2: m1.9@25 clip0",
                "6/10: m1.10@25 clip2",
                "cue1: m2.0@25 clip22 A570 B5A8",
            }));
  ps1_w16(r + 0x4E2, 0);
  EXPECT_EQ(run(r, st0d::St0d_run_boat_shop_script_actor, 2, {{2, 1}, {3, 160}, {4, 1}}, 1),
            (std::vector<std::string>{
                "pre/0: m2.1@26 clip22 A570 B5A8",  // step 0 goes on at once
                "2/1: m2.2@0 clip23 A584 B5BC",
                "3/20: m2.3@0 clip24 B5D4",
                "3/32: m2.4@11",  // clip frame 11: held there
                "3/80: B5BC",
                "3/100: m2.5@11 A5A4",
                "3/160: m2.6@0 clip26",
                "4/1: m2.7@0 clip25 A58C B5B8",
            }));
}

TEST_F(BoatActors, HeldStepsKeepTheStartFrameAndMovesFollowTheCues) {
  kit_words(0x8010D5E0, {game_fn_addr(st0d::St0d_init_boat_shop_actor_scripts),
                         game_fn_addr(st0d::St0d_step_boat_shop_actor_motion_cues)});
  const Ps1Address r = actor(0);
  scene_at(0x0001, 0, 0);
  for (u32 f = 0; f < 10; ++f) st0d::St0d_run_boat_shop_script_actor(r);
  EXPECT_EQ(ps1_r8(r + 0xA4), 0) << "step 0 holds clip 16 at its start frame";
  EXPECT_EQ(ps1_r8(r + 9), 0);
  // Step 1 lifts the actor 36 sixteenths a frame until sub-cue 1, frame 1.
  scene_at(0x0101, 0x0100, 0);
  st0d::St0d_run_boat_shop_script_actor(r);
  const i32 y0 = static_cast<i32>(ps1_r32(r + 0x20));
  for (u32 f = 0; f < 3; ++f) st0d::St0d_run_boat_shop_script_actor(r);
  EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x20)) - y0, -3 * 36 * 4096);
  EXPECT_EQ(ps1_r8(r + 9), 1);
  EXPECT_EQ(ps1_r8(r + 0xA4), 3) << "the clip runs while the actor rises";
  // A cue that never comes: the table waits.
  scene_at(0x0101, 0x0200, 1);
  for (u32 f = 0; f < 50; ++f) st0d::St0d_run_boat_shop_script_actor(r);
  EXPECT_EQ(ps1_r8(r + 9), 1);
}

TEST_F(BoatActors, SecondActorPlaysItsTimedAndWalkCueTables) {
  kit_words(0x8010D5E0, {game_fn_addr(st0d::St0d_init_boat_shop_script_actor),
                         game_fn_addr(st0d::St0d_step_boat_shop_timed_actor_cues),
                         game_fn_addr(st0d::St0d_step_boat_shop_actor_walk_cues)});
  const Ps1Address r = actor(0);
  st0d::St0d_init_boat_shop_script_actor(r, kSceneWorkAddr, r + 0x4E0);
  for (u32 off = 0x186; off < 0x216; off += 16) {
    EXPECT_EQ(ps1_r16(r + off), 0x4210) << off;
    EXPECT_EQ(ps1_r16(r + off + 8), 0x4210) << off;
  }
  EXPECT_EQ(ps1_r16(r + 0x216), 0x4210);
  EXPECT_EQ(ps1_r16(r + 0x21E), 0xC210);
  ps1_w8(r + 8, 0);
  ps1_w8(r + 8, 0);
  // The timed table: its own frames, then clip ends and keyframes (the clips
  // run 40 keyframes).
  EXPECT_EQ(run(r, st0d::St0d_run_boat_shop_script_actor, 0, {{1, 200}, {3, 50}}),
            (std::vector<std::string>{
                "pre/0: m1.0@0 clip1 A714 B748",
                "1/0: m1.1@0",
                "1/1: A724",
                "1/10: B764",
                "1/40: B748",
                "1/50: m1.2@0 B764",
                "1/110: B748",
                "1/120: A718 B750",
                "1/150: m1.3@0 clip2",
                "1/190: m1.4@0 clip3",  // clip 2 ended
                "1/195: m1.5@4 A714 B764",
                "3/1: B748",
                "3/10: m1.6@4 A728",
                "3/46: m1.7@0",  // clip 3 ended: hidden until cue 1
                "cue1: m2.0@0 clip5 A71C B754",
            }));
  EXPECT_EQ(ps1_r8(r) & 2, 2) << "shown again at cue 1";
  // The walk table, to its last step that stays.
  EXPECT_EQ(run(r, st0d::St0d_run_boat_shop_script_actor, 2, {{1, 560}, {2, 1}, {3, 345}}, 1),
            (std::vector<std::string>{
                "pre/0: m2.0@0 clip5 A71C B754", "1/1: m2.1@0", "1/5: B768", "1/40: B760", "1/50: A72C B76C",
                "1/130: m2.2@9 clip6 A720 B758",  // clip 6 from frame 9
                "1/168: m2.3@0 clip7",            // 38 steps of the walk
                "1/215: m2.4@0 clip8", "1/410: m2.5@0 clip9", "1/421: m2.6@10 A730", "1/455: m2.7@10",
                "2/1: m2.8@0 clip10 A71C B754", "3/100: m2.9@0 A734", "3/120: B770", "3/136: m2.10@35",
                "3/155: B754", "3/175: m2.11@35", "3/180: B770", "3/245: B754", "3/255: B770", "3/300: B754",
                "3/320: B770", "3/345: B754",
            }));
}

TEST_F(BoatActors, PreviewClipWrapsFromThreeToZero) {
  kit_words(0x8010E4D4, {game_fn_addr(st0d::St0d_animation_preview_init),
                         game_fn_addr(st0d::St0d_animation_preview_step)});
  const Ps1Address r = actor(0);
  ps1_w8(r + 2, 0x55);
  st0d::St0d_dispatch_animation_preview(r);
  EXPECT_EQ(h(r + 0x14), -1200);
  EXPECT_EQ(h(r + 0x56), 3072);
  auto& pad = ps1_rec<PadState>(kPadState1);
  std::vector<u32> clips;
  for (u32 i = 0; i < 5; ++i) {
    pad.pressed = PAD_CIRCLE;
    st0d::St0d_dispatch_animation_preview(r);
    clips.push_back(ps1_r8(r + 0x360));
  }
  EXPECT_EQ(clips, (std::vector<u32>{1, 2, 3, 0, 1}));
  pad.pressed = 0;
  pad.held = PAD_DOWN | PAD_LEFT | PAD_L2;
  st0d::St0d_dispatch_animation_preview(r);
  EXPECT_EQ(h(r + 0x14), -1190);
  EXPECT_EQ(h(r + 0x18), -247);
  EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x24)), -247 * 65536);
}
// The talker's endings by its spawn byte +0x0E, played through the pools and
// the camera: the flag it sets, the request its row makes, whether it frees
// itself or waits for the next talk.
TEST_F(BoatActors, TalkerEndingsByTheirSpawnByte) {
  constexpr Ps1Address kRow = 0x8010E500;
  constexpr u32 kSet = 700, kTest = 701;
  struct Case {
    u8 ending;
    bool test_given, test_set;
    bool fade, flag_set, request, freed;
  } cases[] = {
      {0, false, false, false, true, true, true},   {1, false, false, true, true, true, true},
      {2, true, true, true, true, true, true},      {2, true, false, false, false, false, false},
      {2, false, false, false, true, true, true},   {3, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << "ending " << int(c.ending) << " test " << c.test_given << c.test_set);
    kit_words(0x8010C3FC, {0x8010C500});
    kit_words(0x8010C500, {game_fn_addr(st0d::St0d_step_kind_25_idle)});
    // Kind 0x31 runs the talker in every mode.
    kit_words(kKitKindTables + 4 * 0x31, {kKitKindTables + 0x500});
    for (u32 m = 0; m < 8; ++m) kit_words(kKitKindTables + 0x500 + 4 * m, {game_fn_addr(st0d::St0d_run_camera_scene_actor)});
    kit_words(0x8010E428 + 4, {40});
    kit_words(0x8010E43C + 4, {kSet});
    kit_words(0x8010E47C + 4, {c.test_given ? kTest : 0x7FFFFFFFu});
    kit_words(0x8010E468 + 4, {kRow});
    kit_words(kRow, {0xFFFF0064, 0x040000C8, 0x00030B01});  // (100, -1, 200), heading 1024, mode 1, stage 0x0B, area 3
    if (c.test_set) set_flags({kTest});
    const Ps1Address r = actor(0);
    ps1_w8(r, 3);
    ps1_w8(r + 2, 0x31);
    ps1_w8(r + 0x0D, 1);
    ps1_w8(r + 0x0E, c.ending);
    ps1_w16(r + 0x14, 300);
    ps1_w32(r + 0x1C, 300u << 16);
    KitScenePlay kit(0x0D, game_fn_addr(st0d::Stg_area_row_handler_run));
    kit.byte_field("talk", r + 9);
    kit.on_frame(3, [] { player().reach_target = kPool20.first; });
    ASSERT_EQ(r, kPool20.first);
    bool faded = false;
    for (u32 f = 0; f < 200; ++f) {
      kit.play(1);
      if (fade_work().level != 0) {
        faded = true;
        fade_kit::clear();
      }
    }
    EXPECT_EQ(kit.messages, std::vector<i32>{40});
    EXPECT_EQ(faded, c.fade);
    EXPECT_EQ(flag(kSet), c.flag_set);
    EXPECT_EQ(req().mode != 0, c.request);
    if (c.request) {
      EXPECT_EQ(req().target_stage, 0x0B);
      EXPECT_EQ(req().target_area, 3);
      EXPECT_EQ(req().x, 100);
      EXPECT_EQ(req().heading, 1024);
      EXPECT_EQ(req().fade_out, 0xFF);
      EXPECT_EQ(req().fade_in, 2);
    }
    EXPECT_EQ(ps1_r8(r) == 0, c.freed);
    const std::vector<i64> talk = kit.history("talk");
    if (c.ending == 3) {
      EXPECT_EQ(talk.back(), 2) << "waits for ever";
      EXPECT_NE(player().control_flags & 0x80, 0) << "the player stays held";
    } else if (!c.freed) {
      EXPECT_EQ(talk, (std::vector<i64>{0, 1, 2, 4, 5, 0})) << "the talk can start again";
      EXPECT_EQ(player().control_flags & 0x80, 0);
      EXPECT_EQ(player().flags & 2, 2) << "shown again";
    }
  }
}

TEST_F(BoatActors, BobbingMoverParametersAndTheSimpleAnimatedActor) {
  const Ps1Address r = actor(0);
  std::vector<KitClip> clips(1);
  clips[0].frames = {KitFrame{0, 1, 0, 0}, KitFrame{1, 1, 0, 0x80}};
  clips[0].poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}})};
  kit_model_table(kAreaModelEntryTableAddr, {{0x20, 0x30, 0, kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}}, 0x8018C000)}});
  kit_bytes(r + 0x0C, "\x03\xFE\x05\x07", 4);
  ps1_w16(r + 0x16, 0xFFF6);
  st0d::St0d_init_bobbing_mover_params(r, 0x80170000);
  EXPECT_EQ(ps1_r8(r) & 2, 2);
  EXPECT_EQ(ps1_r32(r + 0x88), 0x8018C000u) << "the area table's model";
  std::vector<i32> params;
  for (u32 i = 0; i < 6; ++i) params.push_back(h(0x80170000 + 2 * i));
  EXPECT_EQ(params, (std::vector<i32>{30, -20, 50, 7, 0, -10}));

  const Ps1Address a = actor(0);
  st0d::St0d_step_actor_anim_by_index(a);
  EXPECT_EQ(ps1_r8(a + 8), 1);
  EXPECT_EQ(ps1_r16(a + 0xAC), 0xFF00);
  EXPECT_EQ(ps1_r8(a + 0xA4), 0);
  st0d::St0d_step_actor_anim_by_index(a);
  EXPECT_EQ(ps1_r8(a + 0xA4), 1) << "later modes advance the clip";
  EXPECT_EQ(ps1_r8(a + 0xAD), 0x00) << "+0xAD follows +0xAC";
}
TEST_F(BoatActors, SceneAnimationActorFollowsItsModes) {
  const Ps1Address r = actor(0);
  EXPECT_EQ(run(r, st0d::St0d_run_scene_animation_actor, 0, {{0, 40}, {4, 180}, {5, 30}}, 0),
            (std::vector<std::string>{"0/0: m1.0@0 clip1 A7B8", "0/32: m2.0@0 clip2", "4/105: A7BC",
                                      "4/180: m3.0@0 clip3", "5/25: A7C0", "5/26: A7C4", "cue1: m4.0@32"}));
  // Mode 1 turns 22 a frame from frame 13 to 32, mode 2 moves along yaw - 440.
  EXPECT_EQ(h(r + 0x56), 4096 - 20 * 22);
  EXPECT_GT(h(r + 0x14), 32 * 46 / 16);
  EXPECT_EQ(run(r, st0d::St0d_run_scene_animation_actor, 1, {{1, 280}, {2, 280}}, 0),
            (std::vector<std::string>{"1/0: m4.0@33 clip3 A7C4", "1/120: A7C8", "1/280: m5.0@33",
                                      "2/1: m6.0@0 clip6",  // held at frame 0 until mode 7
                                      "2/150: m7.0@0", "2/230: m8.0@0 clip4 A7CC", "2/270: m9.0@0",
                                      "2/271: m10.0@1"}));
}

TEST_F(BoatActors, TimedActorRestartsItsScriptsOnItsFrames) {
  const Ps1Address r = actor(1);  // subtype 1: its own modes
  EXPECT_EQ(run(r, st0d::St0d_run_boat_shop_script_actor, 0, {{1, 140}}, 0),
            (std::vector<std::string>{"1/0: m1.0@0 clip1 A738 B774", "1/20: B780", "1/35: B774",
                                      "1/40: m2.0@0",  // clip 1 ended
                                      "1/41: m3.0@0 clip2", "1/50: B780", "1/75: B774", "1/77: A740",
                                      "1/120: A744 B784", "1/130: B77C"}));
}

TEST_F(BoatActors, PreviewSetupWaitsForThePlayerAndTheFadesAndSkipsAFullPool) {
  for (const bool full : {false, true}) {
    SetUp();
    KitScenePlay kit(0x0D, 0);  // the player standing, the fade tables laid
    if (full)
      while (Pool_take_class20_actor() != 0) {
      }
    st0d::St0d_animation_preview_setup(kAreaWorkAddr);
    EXPECT_EQ(area_step(), 1);
    EXPECT_EQ(fade_kit::started(), "fade 9");
    st0d::St0d_animation_preview_setup(kAreaWorkAddr);
    EXPECT_EQ(area_step(), 1) << "the fade runs";
    fade_kit::clear();
    st0d::St0d_animation_preview_setup(kAreaWorkAddr);
    EXPECT_EQ(area_step(), 2);
    const std::vector<u32> kinds = kinds_live();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 0x55u), full ? 0 : 1);
    EXPECT_EQ(h(kPlayerRecordAddr + 0x438), -415);
    fade_kit::clear();
    st0d::St0d_animation_preview_setup(kAreaWorkAddr);
    EXPECT_EQ(area_step(), 3);
  }
}
}  // namespace
