// Uptown's scenes and small actors: the reload scene played and skipped,
// the painter's idle clips, talks and camera talk (also without the kind-0x50
// actor), the painter scene played and skipped, the five-track texture
// flip-book and the eighth-scale prop.
#include <memory>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/stages/st08/uptown_fixture.h"

namespace {

// Word table by kind for class 0x20: entry 4 * k points to kind k's routine list. The introduction
// test replaces two of these entries with real routines.
constexpr Ps1Address kIdleTables = 0x801C0000;
constexpr Ps1Address kIdleList = 0x80113B1C;
constexpr u8 kPainterKind = 0x30, kKind50 = 0x50;
// Base of the scene work record. The tests read its state at + 4, the sub-state at + 5 and the cue
// at + 8.
constexpr Ps1Address W = kSceneWorkAddr;

// Registers scenes 85 and 87 with their step tables and gives the painter an idle list and a
// model, so the tests can play whole scenes frame by frame or call one actor routine at a time.
// The scene record, player record, camera record and story flags are shared by everything that
// runs, so tests that loop over cases clear what they check.
class UptownScenes : public UptownTest {
 protected:
  // Each scene's table lists its routines in the order the scene's state byte goes through them:
  // four for scene 85 (set-up, script, wait for the fade, finish) and three for scene 87. A
  // move_count of -1 stands for a camera with no move left to run, so nothing waits on it at the
  // start.
  void SetUp() override {
    UptownTest::SetUp();
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kIdleTables);
    KitScenePlay::scene(85, game_fn_addr(st08::Stg_dispatch_f04));
    kit_words(0x80113228, {game_fn_addr(st08::St08_step_scene_actor_setup),
                           game_fn_addr(st08::St08_step_scene_script_skippable),
                           game_fn_addr(st08::Stg_scene_run_until_fade_done),
                           game_fn_addr(st08::Stg_finish_uptown_reload_scene)});
    KitScenePlay::scene(87, game_fn_addr(st08::Stg_dispatch_f04_b));
    kit_words(0x8011330C, {game_fn_addr(st08::Stg_setup_painter_scene), game_fn_addr(st08::Stg_step_painter_scene),
                           game_fn_addr(st08::St08_finish_painter_lipstick_scene)});
    // The painter's idle list: clip 3 for 2 frames, clip 4 for 1, end.
    kit_bytes(kIdleList, std::vector<u8>{3, 2, 4, 1, 0xFF, 0}.data(), 6);
    KitScenePlay::camera_script(0x8011324C);
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    player_at(0, -1, 0);
    // The painter's jointed model (clips of four frames).
    std::vector<KitClip> clips(16);
    // Sixteen equal clips, so that any clip number the routines choose below 16 has data. Each has
    // four one-frame entries, with 0x80 marking the last.
    for (KitClip& c : clips) {
      for (u8 f = 0; f < 4; ++f) c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 3 ? 0 : 0x80)});
      c.poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}})};
    }
    kit_model_table(kStageModelEntryTableAddr,
                    {{0x20, kPainterKind, 0, kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}})}});
  }
  void TearDown() override {
    rows_.reset();
    UptownTest::TearDown();
  }
  // Takes a free actor and fills in only its live byte, kind and position. Bit 1 of the first byte
  // is the one the camera talk clears and sets again, so it starts set here.
  static Ps1Address actor(u8 kind, i32 x, i32 z) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 3);
    ps1_w8(r + 2, kind);
    ps1_store<i16>(r + 0x14, c_s16(x));
    ps1_store<i16>(r + 0x16, -1);
    ps1_store<i16>(r + 0x18, c_s16(z));
    return r;
  }
  static SceneWork& scene() { return ps1_rec<SceneWork>(W); }
  static bool flag(u32 n) { return Sce_flag_test(n) != 0; }
  std::unique_ptr<KitRows> rows_;
};

TEST_F(UptownScenes, ReloadSceneRunsItsCuesOrASkipToTheRequestForArea1) {
  // Record 0 is passed over by the set-up's step to the next record.
  KitScenePlay::cues(0x801132EC, {{0, 0, -1, game_fn_addr(st08::St08_idle_fade_cue)},
                                  {1, 0, 4, game_fn_addr(st08::St08_idle_fade_cue)},
                                  {2, 0, -1, game_fn_addr(st08::St08_fade_and_advance_scene_script)},
                                  {0xFF, 0, -1, game_fn_addr(st08::St08_idle_fade_cue)}});
  // The scene's spawn record fills actor slot 3, which the first frame must leave nonzero.
  auto& r = ps1_rec<SceneSpawnRecord>(0x80113238);
  r = {};
  r.slot = 3;
  r.kind = 0x60;
  r.pool_class = 0x20;
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    Pool_reset_actor_pools(1);
    for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
    // Scene n's seen flag is 896 + n, so 981 for scene 85. Without it a press of Start would not
    // skip the scene.
    if (skip) func_8001DA8C(896 + 85);  // seen before: Start may skip it
    stage_change_request() = {};
    fade_kit::clear();
    KitScenePlay kit(8, game_fn_addr(st08::Stg_area_handler_run));
    kit.byte_field("state", W + 4);
    kit.byte_field("cue", W + 8);
    Scene_start_transition(85);
    if (skip) kit.press_start(3);
    // One frame does the whole set-up and ends in state 1. The skip has not acted yet, so these
    // checks are the same in both passes.
    kit.play(1);
    EXPECT_EQ(ps1_r8(W + 4), 1);
    EXPECT_EQ(player().flags & 2, 0) << "hidden";
    EXPECT_EQ(player().mode, 3);
    EXPECT_EQ(scene().cue, 1);
    ASSERT_NE(scene().slots[3], 0u);
    EXPECT_EQ(ps1_r8(scene().slots[3] + 6) & 0x20, 0);
    kit.play_until([] { return ps1_load<i16>(kFadeBusyWord) != 0; }, 10);
    EXPECT_EQ(kit.fades.back(), "fade 10");
    // The paths differ here: played through, the script's cue starts the fade while still in state
    // 1, whereas a skip goes to state 2 along with the same fade of 10.
    EXPECT_EQ(ps1_r8(W + 4), skip ? 2 : 1);
    fade_kit::clear();
    // From here on both passes must agree on the request, flags, player and camera, so a skipped
    // scene leaves the game where a watched one does.
    kit.play_until([] { return scene().active == 0; }, 10);
    const auto& q = stage_change_request();
    EXPECT_EQ(std::vector<int>({q.mode, q.target_stage, q.target_area, q.x, q.y, q.z, q.heading, q.fade_out, q.fade_in}),
              std::vector<int>({2, 8, 1, -256, -1, 128, 0, 0xFF, 2}));
    // Flag 558 is what keeps the area's opening routine from starting scene 85 again on the next
    // entry.
    EXPECT_TRUE(flag(558));
    EXPECT_EQ(player().flags & 3, 3);
    EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  }
}

TEST_F(UptownScenes, PainterIdlesThroughItsListAndTalksByFlags) {
  const Ps1Address p = actor(kPainterKind, 100, 100);
  st08::Stg_init_animated_object(p);
  EXPECT_EQ(ps1_r8(p + 8), 1);
  EXPECT_EQ(ps1_r32(p + 0x10), 0x80113B24u);
  std::vector<int> clips;
  // The clip is read before each step, so an entry of n frames is seen n + 1 times: clip 3 with 2,
  // 1 and 0 left, clip 4 with 1 and 0, then the 0xFF end leads back to clip 3.
  for (int f = 0; f < 7; ++f) {
    clips.push_back(ps1_r8(p + 0x358));
    st08::Stg_step_painter_talk(p);
  }
  EXPECT_EQ(clips, (std::vector<int>{3, 3, 3, 4, 4, 3, 3})) << "two frames left, then one, the end goes back to entry 0";
  struct Case {
    std::vector<u32> flags;
    bool kind50;
    u8 state;
    i32 scene, message;
    bool held;  // control bit 0x40
  };
  // Flag 54 comes first and gives message 26 even with 1353 set. Without 54, flag 1353 starts
  // scene 87 in state 2; with neither, the painter goes to state 1, the camera talk, with the
  // player held.
  const Case cases[] = {
      {{54}, true, 0, -1, 26, false},       {{54, 1353}, true, 0, -1, 26, false},
      {{}, true, 1, -1, -1, true},          {{1353}, true, 2, 87, -1, false},
      {{1353}, false, 2, 87, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags.size() << " kind 0x50 " << c.kind50);
    Pool_reset_actor_pools(1);
    for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
    for (u32 n : c.flags) func_8001DA8C(n);
    scene() = {};
    player_message_request() = {};
    player().control_flags = 0;
    const Ps1Address painter = actor(kPainterKind, 100, 100);
    // 0 stands for a missing kind-0x50 actor, the same value the scene's slot 1 must hold in that
    // case.
    const Ps1Address k = c.kind50 ? actor(kKind50, 300, 100) : 0;
    // The player record's word at 0x184 names the actor being talked to; it is set before the step
    // so that the step takes up the talk.
    ps1_w32(kPlayerRecordAddr + 0x184, painter);
    st08::Stg_step_painter_talk(painter);
    EXPECT_EQ(ps1_r8(painter + 9), c.state);
    EXPECT_EQ(scene().active ? scene().scene_id : -1, c.scene);
    if (c.scene == 87) {
      EXPECT_EQ(scene().slots[0], painter);
      EXPECT_EQ(scene().slots[1], k) << "0 when no kind-0x50 actor lives";
    }
    EXPECT_EQ(player_message_request().pending ? player_message_request().message : -1, c.message);
    EXPECT_EQ((player().control_flags & 0x40) != 0, c.held);
  }
}

TEST_F(UptownScenes, CameraTalkHoldsOnTheKind50ActorOrSkipsTheHoldWithoutIt) {
  for (const bool kind50 : {true, false}) {
    SCOPED_TRACE(kind50);
    Pool_reset_actor_pools(1);
    scene() = {};
    player_message_request() = {};
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    const Ps1Address p = actor(kPainterKind, 100, 100);
    st08::Stg_init_animated_object(p);
    if (kind50) actor(kKind50, 300, 100);
    // Starts straight in the state that the talk without flags leads to, with control bit 0x40 set
    // as that talk leaves it, so the last check can see it released.
    ps1_w8(p + 9, 1);
    player().control_flags = 0x40;
    // What an earlier hold left in the camera's saved scene words.
    ps1_w32(kCameraSavedSceneActive, 1);
    // These stale values are the trap: if the routine restored the scene without having held it,
    // active would become 1 and scene_id 0x55, and the two checks after the message would fail.
    ps1_w32(kCameraSavedSceneId, 0x55);
    st08::St08_step_painter_talk_camera_on_kind_50(p);
    EXPECT_EQ(scene().active, kind50 ? 1 : 0) << "the held camera move";
    EXPECT_EQ(ps1_r8(p) & 2, 0);
    EXPECT_EQ(player().flags & 2, 0);
    // No camera step runs in this test, so the end of the move is written by hand; otherwise the
    // routine would go on waiting.
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;  // the move has run
    st08::St08_step_painter_talk_camera_on_kind_50(p);
    EXPECT_EQ(player_message_request().message, 20);
    st08::St08_step_painter_talk_camera_on_kind_50(p);
    EXPECT_EQ(ps1_r8(p + 0x0A), 2) << "waits for the request";
    // Stands in for the message being taken. While the request was pending, the third call had to
    // leave the sub-state at 2; now the fourth call may show the painter again.
    player_message_request().pending = 0;
    st08::St08_step_painter_talk_camera_on_kind_50(p);
    EXPECT_EQ(ps1_r8(p) & 2, 2);
    EXPECT_EQ(scene().active, 0) << "no restore without its hold";
    EXPECT_EQ(scene().scene_id, 0);
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    st08::St08_step_painter_talk_camera_on_kind_50(p);
    EXPECT_EQ(ps1_r8(p + 9), 0);
    EXPECT_EQ(player().control_flags & 0x40, 0);
  }
}

TEST_F(UptownScenes, PainterScenePlaysToTheMuseumDoorOrIsSkippedToTheSameEnd) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    Pool_reset_actor_pools(1);
    for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
    // Flag 1353 makes the talk start scene 87. The scene clears it at the end, so the same talk
    // does not start it twice.
    func_8001DA8C(1353);
    if (skip) func_8001DA8C(896 + 87);
    fade_kit::clear();
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    KitScenePlay kit(8, game_fn_addr(st08::Stg_area_handler_run));
    kit.byte_field("sub", W + 5);
    const Ps1Address p = actor(kPainterKind, 100, 300);
    const Ps1Address q = actor(kKind50, 300, 100);
    ps1_w32(kPlayerRecordAddr + 0x184, p);
    st08::Stg_step_painter_talk(p);
    ASSERT_EQ(scene().scene_id, 87);
    if (skip) {
      kit.press_start(3);
      kit.play_until([] { return scene().active == 0; }, 10);
      EXPECT_EQ(ps1_r8(0x80118514), 1);
      EXPECT_EQ(player().saved_pos[0], -1300);
      EXPECT_EQ(player().saved_pos[2], 1682);
    } else {
      // Lets the scene run by itself to sub-state 11, within 400 frames. The rest depends on where
      // the painter has walked, so the test puts him at each position by hand.
      kit.play_until([] { return ps1_r8(W + 5) == 11; }, 400);
      EXPECT_EQ(kit.messages, (std::vector<i32>{27, 28, 36}));
      EXPECT_EQ(ps1_r8(q), 0) << "the kind-0x50 actor leaves at sub-state 10";
      EXPECT_EQ(ps1_load<i16>(p + 0x44), 800);
      // A 16-bit read across two bytes: the low one at 0x0D is clip 2, the high one at 0x0E is the
      // 1 that asks for it to start.
      EXPECT_EQ(ps1_r16(p + 0x0D), 0x102) << "clip 2 to start";
      ps1_store<i16>(p + 0x14, -3200);
      kit.play(1);
      EXPECT_EQ(ps1_r8(W + 5), 12);
      EXPECT_EQ(ps1_load<i16>(p + 0x56), 0);
      ps1_store<i16>(p + 0x18, -500);
      kit.play(1);
      // Headings count 4096 to a full turn, so 3072 is three quarters of one; passing z -500 turns
      // him from heading 0.
      EXPECT_EQ(ps1_load<i16>(p + 0x56), 3072);
      kit.play(3);
      EXPECT_EQ(scene().active, 1) << "until it comes back past x -1999";
      // At x -3200 he is still beyond -1999 and the scene has to stay active; -1500 is past that
      // line, so the scene may finish.
      ps1_store<i16>(p + 0x14, -1500);
      kit.play_until([] { return scene().active == 0; }, 5);
    }
    EXPECT_EQ(ps1_r8(p), 0);
    EXPECT_EQ(ps1_r8(q), 0);
    // Flag 55 is the one the area's door routines wait for, so a skipped scene must set it too or
    // the museum door would stay locked.
    EXPECT_TRUE(flag(55)) << "the museum door opens";
    EXPECT_FALSE(flag(1353));
    EXPECT_TRUE(flag(744));
    EXPECT_EQ(player().saved_angle[1], 1024);
    EXPECT_EQ(kit.discs.back(), "disc 2.0.1") << "the stream stopped";
  }
}

TEST_F(UptownScenes, TextureFlipBookStepsEachTrackByItsFramesAndWrapsAtTheEnd) {
  constexpr Ps1Address kSlot = 0x8011C000, kList = 0x8011C100, kTable = 0x8011C200;
  ps1_w32(kSlot + 0x18, kList);
  // The list holds the table's address without its top byte, so the step has to put the 0x80
  // segment back before writing there.
  kit_words(kList, {0, kTable & 0x00FFFFFF, 0});
  // Every byte gets a different value from 0x80 up, so a write to the wrong place shows.
  for (u32 b = 0; b < 40; ++b) ps1_w8(kTable + b, c_u8(static_cast<i32>(0x80 + b)));
  // Track t: entries {value, frames}: (1, 3), (2, 5), end; bases 10 t + 1..4.
  for (u32 t = 0; t < 5; ++t) {
    kit_bytes(0x80118344 + 58 * t, std::vector<u8>{1, 3, 2, 5, 0xFF, 0}.data(), 6);
    kit_bytes(0x80118468 + 4 * t, std::vector<u8>{c_u8(10 * t + 1), c_u8(10 * t + 2), c_u8(10 * t + 3), c_u8(10 * t + 4)}.data(), 4);
  }
  const Ps1Address r = Pool_take_classC0_object();
  ps1_w8(r, 1);
  ps1_w32(r + 0x20, kSlot);
  // Index and frames left by track: 0 runs out onto entry 1, 1 counts down,
  // 2 runs out past the last entry onto entry 0, 3 at 0 wraps to 255.
  kit_bytes(r + 0x14, std::vector<u8>{0, 0, 1, 0, 0}.data(), 5);
  // Track 0 goes from 1 to 0 and takes entry 1 with its 5 frames. Track 2 does the same from the
  // last entry, meets 0xFF and restarts at entry 0 with 3. Track 3 is already at 0, so the byte
  // wraps to 255 and the track does not advance.
  kit_bytes(r + 0x19, std::vector<u8>{1, 3, 1, 0, 2}.data(), 5);
  st08::Stg_step_uptown_texture_frames(r);
  EXPECT_EQ(std::vector<u8>(ps1_ptr<u8>(r + 0x14), ps1_ptr<u8>(r + 0x19)), (std::vector<u8>{1, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<u8>(ps1_ptr<u8>(r + 0x19), ps1_ptr<u8>(r + 0x1E)), (std::vector<u8>{5, 2, 3, 255, 1}));
  auto row = [&](u32 t) { return std::vector<u8>(ps1_ptr<u8>(kTable + 8 * t), ps1_ptr<u8>(kTable + 8 * t + 8)); };
  // A track that advances writes base + 48 * value into the even bytes of its row and leaves the
  // odd ones alone. Track 0 now has value 2, hence + 96; track 2 has value 1, hence + 48.
  EXPECT_EQ(row(0), (std::vector<u8>{1 + 96, 0x81, 2 + 96, 0x83, 3 + 96, 0x85, 4 + 96, 0x87}));
  EXPECT_EQ(row(1), (std::vector<u8>{0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F})) << "unchanged";
  EXPECT_EQ(row(2), (std::vector<u8>{21 + 48, 0x91, 22 + 48, 0x93, 23 + 48, 0x95, 24 + 48, 0x97}));
  EXPECT_EQ(row(3)[0], 0x98);
}

TEST_F(UptownScenes, EighthScalePropFacesOneOfEightWaysWithTheModelOfKind4) {
  kit_words(0x80113FE0, {game_fn_addr(st08::St08_init_eighth_scale_actor),
                         game_fn_addr(st08::St08_idle_eighth_scale_actor_1)});
  // The only model laid is for kind 4, variant 2. The prop keeps its own kind 0x2F and takes the
  // variant from byte 3, so finding this model proves the kind was swapped just for the lookup.
  model_row(4, 2, 0x60);
  const Ps1Address r = func_80031518();
  ps1_w8(r, 1);
  ps1_w8(r + 2, 0x2F);
  ps1_w8(r + 3, 2);
  ps1_w8(r + 0x0C, 11);
  st08::St08_step_eighth_scale_actor(r);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r8(r + 2), 0x2F);
  EXPECT_EQ(ps1_r32(r + 0x88), model_of(4, 2));
  // 11 * 512 is 5632, and the mask 0xE00 leaves 1536, the same as for 3: the parameter counts
  // eighths of a turn and wraps at 8.
  EXPECT_EQ(ps1_load<i16>(r + 0x56), (11 * 512) & 0xE00);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 1024);
  EXPECT_EQ(ps1_r32(r + 0x78), 0x80113FECu);
  // The GTE matrix uses 4096 for 1.0, so 512 is one eighth.
  EXPECT_EQ(ps1_rec<GteMatrix>(r + 0x8C).m[1][1], 512);
  st08::St08_step_eighth_scale_actor(r);
  EXPECT_EQ(ps1_r8(r + 8), 1);
}

TEST_F(UptownScenes, IntroductionActorMeetsThePlayerAndBecomesItsKindsSpawn44) {
  constexpr u8 kIntroKind = 0x31, kWalkKind = 0x32;
  // Gives the two kinds their real routines in place of the idle one. Each list has eight words,
  // hence the 0x20 spacing, all with the same routine, so it runs whichever entry the actor's
  // state selects.
  for (u8 k : {kIntroKind, kWalkKind}) {
    const Ps1Address list = kIdleTables + 0x600 + 0x20 * (k - kIntroKind);
    ps1_w32(kIdleTables + 4 * k, list);
    for (u32 s = 0; s < 8; ++s)
      ps1_w32(list + 4 * s, game_fn_addr(k == kIntroKind ? st08::Stg_step_actor_introduction
                                                          : st08::St08_step_actor_motion_with_fade_message));
  }
  std::vector<KitClip> clips(16);
  for (KitClip& c : clips) {
    for (u8 f = 0; f < 4; ++f) c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 3 ? 0 : 0x80)});
    c.poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}})};
  }
  const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
  // Replaces the painter's model row from SetUp; both kinds share one set of clips.
  kit_model_table(kStageModelEntryTableAddr, {{0x20, kIntroKind, 0, d}, {0x20, kWalkKind, 0, d}});
  KitScenePlay kit(8, game_fn_addr(st08::Stg_area_handler_run));
  const Ps1Address a = actor(kIntroKind, 300, 300);
  kit.byte_field("state", a + 9);
  // The meeting turns the saved heading (2048 from state 2) toward the actor.
  kit.play_until([&] { return ps1_r8(a + 9) == 5; }, 300);
  EXPECT_EQ(player().saved_angle[1], Bearing_between_svec(kPlayerRecordAddr + 0x14, a + 0x14) & 0xFFF);
  EXPECT_NE(player().saved_angle[1], 2048);
  kit.play_until([] { return Sce_flag_test(564) != 0; }, 300);
  EXPECT_EQ(kit.messages, (std::vector<i32>{42, 43}));
  EXPECT_EQ(player().saved_pos[2], -222);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), 48);
  // The history takes the state once a frame, so state 3, passed through within the frame of state
  // 2, leaves no entry.
  EXPECT_EQ(kit.history("state"), (std::vector<i64>{1, 2, 4, 5, 6, 7, 0})) << "state 2 runs on into state 3";
  EXPECT_EQ(ps1_r32(a + 0x0C), 44u) << "the kind's spawn parameter 44";
  // State byte 8 is back at 0, so the actor initialises again, now with spawn parameter 44.
  EXPECT_EQ(ps1_r8(a + 8), 0);
  EXPECT_TRUE(Sce_flag_test(745));
  EXPECT_EQ(player().flags & 2, 2);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  // The walking actor: its message once no fade runs, and 9 units a frame along its heading.
  const Ps1Address w = actor(kWalkKind, 300, 300);
  kit.play(2);
  EXPECT_EQ(kit.messages.back(), 3);
  // Measured after two frames, once the walk is under way. Four more frames at 9 units make 36,
  // and comparing squares avoids naming the direction; in whole units 1296 comes only from 36
  // along one axis.
  const i32 x0 = ps1_load<i16>(w + 0x14), z0 = ps1_load<i16>(w + 0x18);
  kit.play(4);
  const i32 dx = ps1_load<i16>(w + 0x14) - x0, dz = ps1_load<i16>(w + 0x18) - z0;
  EXPECT_EQ(dx * dx + dz * dz, 36 * 36);
}

}  // namespace
