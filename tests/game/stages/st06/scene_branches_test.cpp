// The city hall's intro, the raid's branch scene, the second intro and the
// scene with two disc loads, through the scene driver: their steps through
// the stage's step tables, the streams they wait for, the skips they take or
// ignore by SceneWork +0x0A, the fed pad input and the cue handlers' writes.
#include "game/stages/st06/raid.h"
#include "tests/game/stages/st06/city_hall_fixture.h"

namespace city_hall {
namespace {

using namespace st06;

// The ids handed to Scene_start_transition. Each also selects the flag that ended() reads, 896
// plus the id: 912 for the branch scene, 926, 927 and 928 for the others.
constexpr u8 kIntro = 30, kBranch = 16, kSecondIntro = 31, kCdScene = 32;
constexpr Ps1Address kCameraMotion = kSceneCameraScriptAddr - 0xC0;
constexpr Ps1Address kCueRows = 0x80164000;  // the tests' variant cue rows, 0x100 a variant

// SetUp writes into PS1 memory what the scenes read: step tables, blank camera scripts, spawn
// records and stream tables. A test then writes its cue rows, starts a scene with play_scene(),
// plays frames up to a stream wait, turns reading() on to let the scene past it, and checks the
// step bytes of SceneWork along with the discs, messages and fades the kit collected.
class SceneBranches : public CityHallTest {
 protected:
  void SetUp() override {
    CityHallTest::SetUp();
    // The step byte at SceneWork +4 indexes this table, so the order of the entries is part of the
    // test: 0 sets up, 1 steps the cues, 2 finishes.
    kit_words(0x801231D4, {game_fn_addr(St06_setup_city_hall_intro), game_fn_addr(St06_step_intro_cues_until_skip),
                           game_fn_addr(Stg_finish_city_hall_intro)});
    // Two paths share this table. After the selection at step 0, variants 0-3 go through steps 1-3
    // (load, cutscene, finish), while variant 4 jumps to steps 4-6 and their own setup, script and
    // finish.
    kit_words(0x80123490,
              {game_fn_addr(St06_select_city_hall_scene_branch), game_fn_addr(St06_step_load_variant_scene_script),
               game_fn_addr(St06_step_skippable_cutscene), game_fn_addr(St06_finish_city_hall_initial_scene),
               game_fn_addr(St06_setup_city_hall_scene_script), game_fn_addr(St06_step_city_hall_scene_script),
               game_fn_addr(St06_finish_city_hall_scene)});
    kit_words(0x801239E8, {game_fn_addr(St06_setup_scene_with_cd_loads), game_fn_addr(Stg_run_scene_script),
                           game_fn_addr(St06_finish_cd_scene)});
    KitScenePlay::scene(kIntro, game_fn_addr(Stg_dispatch_f04));
    KitScenePlay::scene(kBranch, game_fn_addr(Stg_dispatch_f04_b));
    // This scene is registered with its step routine itself, so it has no step table among those
    // written above.
    KitScenePlay::scene(kSecondIntro, game_fn_addr(St06_step_intro));
    KitScenePlay::scene(kCdScene, game_fn_addr(Stg_dispatch_f04_c));
    for (Ps1Address c : {0x801231F4u, 0x80123250u, 0x80123944u, 0x80123A30u, 0x80123A80u, 0x80163F00u})
      KitScenePlay::camera_script(c);
    // Three parallel tables indexed by the variant: camera script, cue rows and stream. The camera
    // script is the same blank one for all five; the stream word differs in its low byte, the pair
    // number, so a test can tell from the disc read which variant was loaded.
    for (u32 v = 0; v < 5; ++v) {
      ps1_w32(0x801238CC + 4 * v, 0x80163F00);
      ps1_w32(0x801238E0 + 4 * v, kCueRows + 0x100 * v);
      ps1_w32(0x801238F4 + 4 * v, 0x20000020 + v);
    }
    const std::pair<Ps1Address, u8> spawns[] = {{0x801231E0, 0}, {0x80123908, 0}, {0x80123930, 1}, {0x8012391C, 2},
                                                {0x801239F4, 0}, {0x80123A08, 1}, {0x80123A1C, 2}};
    for (const auto& [at, s] : spawns) spawn_record(at, s, kSceneActorKind);
    // The raid scene's flyer: a class-0x40 record in slot 0, idle.
    spawn_record(0x801234AC, 0, kSceneActorKind);
    ps1_w8(0x801234AC + 3, 0x40);
    // The class-0x40 lookup borrows the table already in place for class 0x20, so the flyer's kind
    // finds the same handler there. The base SetUp must have run first, as the pointer is copied
    // at this moment.
    ps1_w32(kScratchKindTable40, ps1_r32(kScratchKindTable20));
    // The XA tables of groups 0 and 2: group 0's files 0-11, group 2's file
    // 0, each with one pair list of 0x30 pairs.
    for (u32 f = 0; f < 12; ++f) {
      // File f gets the value 30 + f, and each file shares one list whose word i is 100 + i. A
      // stream's numbers can thus be worked out by hand: file 11, pair 10 gives 41 and, from word
      // 20, 120.
      ps1_w32(0x80090000 + 4 * f, 30 + f);
      ps1_w32(0x80090100 + 4 * f, 0x80090200);
    }
    kit_words(0x80090080, {50});
    kit_words(0x80090180, {0x80090200});
    for (u32 i = 0; i < 0x60; ++i) ps1_w32(0x80090200 + 4 * i, 100 + i);
    kit_words(kXaGroupFileTable, {0x80090000, 0, 0x80090080});
    game_block().skip_any_scene = 1;
    area_rows(0, 0, kKitIdleActorRow, kKitIdleActorRow);  // no area work once a scene ends
    kit_words(kXaGroupEntryTable, {0x80090100, 0, 0x80090180});
  }
  static u8 layer_flags(u32 n) { return ps1_r8(kBackdropLayersAddr + n * kBackdropLayerSize); }
  static u32 idle() { return game_fn_addr(St06_step_city_hall_actor_cue_00_idle); }
  static u8 step() { return ps1_r8(kSceneWorkAddr + 4); }
  static u8 sub() { return ps1_r8(kSceneWorkAddr + 5); }
  static u8 flags0a() { return ps1_r8(kSceneWorkAddr + 0x0A); }
  // Stands in for the drive. The scenes here stay in their load step until the status byte shows a
  // read in progress, so a test holds a scene at its stream wait by leaving this off.
  static void reading(bool on) { ps1_w8(kCdStatusByte, on ? PC_CD_STAT_READ : 0); }
  static i32 camera_base() { return ps1_rec<SceneCameraMotion>(kCameraMotion).base[0]; }
  // Starts the scene but plays no frame. The read status is cleared first, so a test that wants
  // the stream ready at once has to call reading(true) after this, not before. The traced field
  // packs step and sub-step into one number, 0x21 being step 2, sub-step 1.
  std::unique_ptr<KitScenePlay> play_scene(u8 id) {
    auto kit = std::make_unique<KitScenePlay>(6, game_fn_addr(Stg_area_handler_run));
    kit->fade_frames = 3;
    kit->serve_mix_fades = true;
    kit->field("step", [] { return step() * 16 + sub(); });
    reading(false);
    Scene_start_transition(id);
    return kit;
  }
  static bool ended(u8 id) { return Sce_flag_test(896u + id) != 0; }
};

TEST_F(SceneBranches, BranchPicksItsVariantByTheCueFlags) {
  struct Case {
    std::vector<u32> flags;
    u8 before, variant, step;
    bool seen;  // flag 1578 afterwards
  };
  // 1574 wins over 1570 and 1571 and is the one case that goes to step 4. Among 1571-1573 the
  // highest flag set decides: 1571 with 1572 gives variant 2, and adding 1573 gives 3. Picking
  // variant 0 sets 1578, which is why the second row ends with the flag on though it began without
  // it.
  const Case cases[] = {
      {{1574, 1570, 1571}, 0, 4, 4, false},
      {{1570}, 2, 0, 1, true},
      {{1570, 1578, 1571}, 0, 1, 1, true},
      {{1571, 1572}, 0, 2, 1, false},
      {{1573}, 0, 3, 1, false},
      {{1571, 1572, 1573}, 0, 3, 1, false},
      {{}, 2, 2, 1, false},            // none: the variant as it was
      {{1570, 1578}, 3, 3, 1, true},  // variant 0 only once
  };
  KitScenePlay kit(6, game_fn_addr(Stg_area_handler_run));  // the player standing
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "case with variant " << int(k.variant));
    clear_flags();
    set_flags(k.flags);
    ps1_w8(kSceneWorkAddr + 4, 0);
    // A non-zero sub-step beforehand, so that the 0 expected below shows the selection cleared it.
    ps1_w8(kSceneWorkAddr + 5, 7);
    ps1_w8(kSceneWorkAddr + 0x0B, k.before);
    // The selection may need more than one call; the loop stops once the step leaves 0, and its
    // limit keeps a selection that never finishes from hanging the test.
    for (u32 i = 0; i < 8 && step() == 0; ++i) St06_select_city_hall_scene_branch(kSceneWorkAddr);
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0B), k.variant);
    EXPECT_EQ(step(), k.step);
    EXPECT_EQ(sub(), 0);
    EXPECT_EQ(flag(1578), k.seen);
  }
}

// A variant of 0-3 loads its stream, then plays its script; a skip ends it.
TEST_F(SceneBranches, BranchVariantWaitsForItsStreamAndTakesASkip) {
  // 1572 selects variant 2, hence the rows at +0x200 below. 1569 is set only to show that the
  // scene's finish clears it.
  set_flags({1569, 1572});
  // The third value of a row is its length in frames, -1 for no limit, and the 0xFF row ends the
  // script. With an unlimited first row only the skip can end this scene.
  KitScenePlay::cues(kCueRows + 0x200, {{1, 0, -1, idle()}, {0xFF, 0xFF, -1, idle()}});
  auto kit = play_scene(kBranch);
  kit->play(4);
  EXPECT_EQ(step(), 1);
  // 50 is the entry of group 2's file 0; pair 0x22 starts at word 68 of the shared list, and 100 +
  // 68 = 168.
  EXPECT_EQ(kit->discs, (std::vector<std::string>{"disc 4.50.168"})) << "the variant's stream, pair 0x22";
  reading(true);
  kit->play(1);
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(ps1_r32(kSceneWorkAddr + 0xA4), kCueRows + 0x200);
  EXPECT_EQ(player().flags & 2, 0) << "hidden";
  kit->play(5);
  EXPECT_EQ(step(), 2);
  // The press is booked for the next frame to be played, so it has to be set up before the play()
  // call that should see it.
  kit->press_start(kit->frame_number() + 1);
  kit->play(3);
  EXPECT_TRUE(ended(kBranch));
  EXPECT_FALSE(flag(1569));
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
}

// Variant 4 (after flag 1574) ignores skips while +0x0A bit 7 holds; its cue
// handler clears the bit at frame 2 of its row. The skipped end puts the
// flyer down and hands it over.
TEST_F(SceneBranches, BranchVariantFourIgnoresSkipsUntilItsCueAllowsThem) {
  // 1574 takes the path through steps 4-6. reading() stays off in this test, as this path reaches
  // its script without waiting for the drive.
  set_flags({1569, 1574});
  KitScenePlay::cues(kCueRows + 0x400, {{1, 0, 1, idle()},
                                        {2, 0, 8, game_fn_addr(St06_place_city_hall_linked_actor)},
                                        {3, 0, -1, game_fn_addr(St06_enable_scene_skip_at_frame_2)},
                                        {0xFF, 0xFF, -1, idle()}});
  auto kit = play_scene(kBranch);
  kit->play(4);
  EXPECT_EQ(step(), 5);
  EXPECT_EQ(flags0a(), 0x80);
  const Ps1Address flyer = scene_slot(0);
  ASSERT_NE(flyer, 0u);
  EXPECT_EQ(h16(flyer + 0x16), -1800) << "placed at frame 0 of its row";
  kit->press_start(kit->frame_number() + 1);
  kit->play(2);
  EXPECT_EQ(step(), 5) << "skip ignored while bit 7 is set";
  EXPECT_EQ(flags0a(), 0x81) << "though noted";
  // No second press is made. Bit 0 has held the skip since the ignored press, so the script closes
  // in the very frame in which the cue handler clears bit 7.
  kit->play_until([] { return (flags0a() & 0x80) == 0; }, 20);
  EXPECT_EQ(step(), 6) << "the noted skip goes through once the bit is clear";
  kit->play(2);
  EXPECT_TRUE(ended(kBranch));
  // Counts the live class-0x40 records of kind 13 at the put-down place. Exactly one shows that
  // the handover happened and was not repeated.
  u32 handed = 0;
  for (u32 i = 0; i < kPool40.slots; ++i) {
    const Ps1Address r = kPool40.first + kPool40.size * i;
    if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == 13 && h16(r + 0x14) == 512 && h16(r + 0x18) == 2048) ++handed;
  }
  EXPECT_EQ(handed, 1u) << "the flyer handed over where it was put down";
  EXPECT_EQ(ps1_r8(flyer), 0) << "freed";
  EXPECT_EQ(player().flags & 2, 2);
}

TEST_F(SceneBranches, IntroStepsOnlyItsCueRecordAndEndsWithItsMessage) {
  // Two rows of four frames, one without and one with the camera handler, then the end. The frame
  // counts below follow these lengths.
  KitScenePlay::cues(0x80123468, {{1, 0, 4, idle()},
                                  {2, 0, 4, game_fn_addr(St06_step_scene_camera_script_2878)},
                                  {0xFF, 0xFF, -1, idle()}});
  auto kit = play_scene(kIntro);
  kit->play(4);
  EXPECT_EQ(sub(), 4);
  EXPECT_EQ(player().control_flags & 0x20, 0x20) << "input from the scripted block";
  EXPECT_EQ(h16(kCdVolumeLevel), 110);
  EXPECT_EQ(kit->discs, (std::vector<std::string>{"disc 4.41.120"})) << "file 11's pair 10";
  EXPECT_EQ(h16(kPlayerRecordAddr + kPose + 4), -9600) << "placed";
  reading(true);
  kit->play(1);
  EXPECT_EQ(step(), 1);
  // A speed of 1 turns the base position into a counter: it grows by one for each frame in which
  // the camera script is stepped.
  ps1_rec<SceneCameraMotion>(kCameraMotion).base_vel[0] = 1;
  const i32 b = camera_base();
  kit->play(3);
  EXPECT_EQ(camera_base(), b) << "the idle row: the camera script is not stepped";
  kit->play(4);
  EXPECT_EQ(camera_base(), b + 4) << "the camera row steps it";
  kit->play(1);
  // Sub-step 0 of the finish is the one that places the player, needed after a skip. A natural end
  // passes over it, so the position saved below must stay as it is.
  EXPECT_EQ(step() * 16 + sub(), 0x21) << "a natural end starts the finish at sub-step 1";
  const i16 z = h16(kPlayerRecordAddr + kPose + 4);
  kit->play(8);
  EXPECT_EQ(h16(kPlayerRecordAddr + kPose + 4), z) << "not placed again";
  EXPECT_EQ(kit->messages, (std::vector<i32>{11}));
  EXPECT_EQ(kit->sounds.back(), 9);
  EXPECT_TRUE(ended(kIntro));
}

TEST_F(SceneBranches, IntroSkipPlacesThePlayerAndTakesTheCameraBack) {
  KitScenePlay::cues(0x80123468, {{1, 0, -1, idle()}, {0xFF, 0xFF, -1, idle()}});
  auto kit = play_scene(kIntro);
  reading(true);
  kit->play(5);
  // Set to 0 so that the 1 expected later can only come from the scene's finish.
  ps1_w8(kCameraModeByte, 0);
  kit->press_start(kit->frame_number() + 1);
  kit->play(1);
  EXPECT_EQ(step() * 16 + sub(), 0x20);
  EXPECT_EQ(flags0a(), 1);
  kit->play(2);
  EXPECT_EQ(h16(kPlayerRecordAddr + kPose), -1837);
  EXPECT_EQ(pose_yaw(), 2568);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  kit->play(8);
  EXPECT_TRUE(ended(kIntro));
}

// The intro's cue rows feed the player's own held mask (with his pad mask in
// frames 105-117) through the scripted input block up to frame 119; the
// camera row feeds it from frame 305.
TEST_F(SceneBranches, IntroFeedsTheHeldMaskByTheRowsFrames) {
  ps1_w32(kSceneCameraScriptAddr, 0x80163F00);
  // The two masks share no bit, so the combined value shows both parts: 0x1234 | 0x4000 = 0x5234.
  ps1_w16(kPlayerRecordAddr + 0x124, 0x1234);
  ps1_w16(kPlayerRecordAddr + 0x12A, 0x4000);
  struct Case {
    u32 frame;
    u16 input, camera_feed;
  };
  // Frames on both sides of each change: 104/105 and 117/118 for the pad mask, 119/120 for the end
  // of the feed, 304/305 for the start of the camera row's feed.
  for (const Case k : {Case{0, 0x1234, 0}, Case{104, 0x1234, 0}, Case{105, 0x5234, 0}, Case{117, 0x5234, 0},
                       Case{118, 0x1234, 0}, Case{119, 0x1234, 0}, Case{120, 0, 0}, Case{304, 0, 0},
                       Case{305, 0, 0x1234}}) {
    SCOPED_TRACE(k.frame);
    ps1_w32(kSceneWorkAddr + 0x10, k.frame);
    // Filled with ones so that an expected 0 proves the handler wrote 0 and did not just leave the
    // block alone. It is refilled before the second handler, which writes the same block.
    ps1_w16(kScriptedHeld, 0xFFFF);
    Stg_step_intro_player_input(kSceneWorkAddr);
    EXPECT_EQ(ps1_r16(kScriptedHeld), k.input);
    ps1_w16(kScriptedHeld, 0xFFFF);
    St06_step_camera_feed_input_from_131(kSceneWorkAddr);
    EXPECT_EQ(ps1_r16(kScriptedHeld), k.camera_feed);
  }
  ps1_w32(kSceneWorkAddr + 0x10, 0);
  // The loop above has already run this handler at frame 0, so the flags are cleared to show that
  // this call sets bit 0x10.
  player().control_flags = 0;
  Stg_step_intro_player_input(kSceneWorkAddr);
  EXPECT_EQ(h16(kPlayerRecordAddr + kPose), -2052);
  EXPECT_EQ(player().control_flags & 0x10, 0x10);
}

// The second intro takes a skip only while +0x0A is exactly 1, and ends in a
// move within the stage to area 5.
TEST_F(SceneBranches, SecondIntroSkipsOnlyWhileItsFlagsByteIsOne) {
  KitScenePlay::cues(0x801239C0, {{1, 0, -1, idle()}, {0xFF, 0xFF, -1, idle()}});
  auto kit = play_scene(kSecondIntro);
  kit->play(3);
  EXPECT_EQ(step(), 2);
  reading(true);
  kit->play(1);
  EXPECT_EQ(step(), 3);
  // Here the byte is 1 before any press: in this scene 1 is the state that permits a skip, whereas
  // in the branch scene bit 0 records that one was asked for.
  EXPECT_EQ(flags0a(), 1);
  const u8 drawn = player().flags & 2;
  kit->play(32);
  EXPECT_EQ(step(), 4);
  EXPECT_NE(player().flags & 2, drawn) << "the drawn bit toggles at the count of 32";
  ps1_w8(kSceneWorkAddr + 0x0A, 0x81);
  kit->press_start(kit->frame_number() + 1);
  kit->play(2);
  EXPECT_EQ(step(), 4) << "0x81 is not 1";
  ps1_w8(kSceneWorkAddr + 0x0A, 1);
  kit->press_start(kit->frame_number() + 1);
  kit->play(1);
  EXPECT_EQ(step(), 5);
  // Only the first seven characters are compared, which leaves the rest of the recorded fade out
  // of the check.
  EXPECT_EQ(kit->fades.back().substr(0, 7), "fade 10");
  kit->play_until([] { return ps1_r8(kSceneWorkAddr) == 0; }, 20);
  EXPECT_TRUE(ended(kSecondIntro));
  const StageChangeRequest& r = stage_change_request();
  EXPECT_EQ(r.mode, 0xFF);
  EXPECT_EQ(r.target_stage, 6);
  EXPECT_EQ(r.target_area, 5);
  EXPECT_EQ(r.fade_in, 2);
  EXPECT_EQ(player().flags & 3, 0);
}

// The scene with two disc loads: a pack, then a stream once the fade and the
// queue are done; a skip noted during the loads carries into the script.
TEST_F(SceneBranches, CdSceneLoadsThenPlaysAndASkipDuringTheLoadsCarriesOver) {
  KitScenePlay::cues(0x80123E80, {{1, 0, -1, idle()}, {0xFF, 0xFF, -1, idle()}});
  // The scene copies this byte into the flags of backdrop layer 0, checked two frames in; by the
  // scene's end the layer's flags are 3.
  ps1_w8(0x80123EF0, 0x02);
  ps1_w16(0x80123EF2, 77);
  auto kit = play_scene(kCdScene);
  kit->play(2);
  EXPECT_EQ(flags0a(), 0x80);
  EXPECT_EQ(layer_flags(0), 0x02);
  kit->press_start(kit->frame_number() + 1);
  kit->play(1);
  EXPECT_EQ(flags0a(), 0x81);
  // Enough frames for the three-frame fade and both disc requests. The scene then waits at
  // sub-step 3, since the drive does not report a read yet.
  kit->play(6);
  EXPECT_EQ(sub(), 3);
  EXPECT_EQ(kit->discs.size(), 2u) << "pack 98, then the stream";
  reading(true);
  kit->play(1);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(flags0a(), 1) << "bit 7 dropped, the skip kept";
  kit->play(1);
  // The only row has no frame limit, so the script can close this early only because of the press
  // made during the loads.
  EXPECT_EQ(step(), 2) << "the script closes on the carried skip";
  kit->play_until([] { return ps1_r8(kSceneWorkAddr) == 0; }, 20);
  EXPECT_TRUE(ended(kCdScene));
  EXPECT_EQ(stage_change_request().target_area, 2);
  EXPECT_EQ(layer_flags(0), 0x03);
}

// The slot-1 actor's states and hold byte by the cue handlers' frames.
TEST_F(SceneBranches, CdSceneCueHandlersDriveTheSceneActor) {
  const Ps1Address a = KitScenePlay::slot_record(1, kSceneActorKind);
  const Ps1Address c = KitScenePlay::slot_record(2, kSceneActorKind);
  struct Case {
    i32 (*handler)(Ps1Address);
    u32 frame;
    i32 state;  // -1: kept
    i32 hold;   // +0x0D afterwards (-1: kept at 5)
  };
  // A handler acts on certain frames only, so some rows check that a call changes little or
  // nothing: at frame 50 the first handler clears the hold byte but keeps the state, and at 451,
  // one past its last cue, it keeps both.
  const Case cases[] = {
      {St06_step_scene_actor_modes_2_to_4, 0, 2, -1},  {St06_step_scene_actor_modes_2_to_4, 50, -1, 0},
      {St06_step_scene_actor_modes_2_to_4, 120, 3, 0}, {St06_step_scene_actor_modes_2_to_4, 450, 4, 0},
      {St06_step_scene_actor_modes_2_to_4, 451, -1, -1}, {St06_step_scene_actor_mode_5_cue, 0, 5, -1},
      {St06_step_scene_actor_mode_5_cue, 30, -1, 0},   {St06_step_scene_actor_modes_6_and_7, 0, 6, 0},
      {St06_step_scene_actor_modes_6_and_7, 30, 7, 0}, {St06_step_scene_actor_mode_cues, 0, 9, 6},
      {St06_step_scene_actor_mode_cues, 110, -1, 0},   {St06_step_scene_actor_mode_cues, 190, 10, 0},
      {St06_step_scene_actor_mode_cues, 250, 11, 0},   {St06_start_scene_actor_mode_C, 0, 12, 0},
      {St06_start_scene_actor_mode_D, 0, 13, 0},       {St06_step_scene_actor_modes_E_to_11, 0, 14, 0},
      {St06_step_scene_actor_modes_E_to_11, 360, 15, 0}, {St06_step_scene_actor_modes_E_to_11, 400, 16, 0},
      {St06_step_scene_actor_modes_E_to_11, 480, 17, 0}, {St06_start_scene_actor_mode_12_at_50, 50, -1, -1},
      {St06_start_scene_actor_mode_12_at_50, 80, 18, 0}, {St06_start_scene_actor_mode_1, 1, 1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << k.frame << " state " << k.state);
    // Marker values that no row expects as a result, so a byte left alone can be told from one
    // written. They are set again for each row, which makes the rows independent of their order.
    ps1_w8(a + 9, 0x77);
    ps1_w8(a + 0x0A, 9);
    ps1_w8(a + 0x0D, 5);
    ps1_w32(kSceneWorkAddr + 0x10, k.frame);
    k.handler(kSceneWorkAddr);
    EXPECT_EQ(ps1_r8(a + 9), k.state < 0 ? 0x77 : k.state);
    // Entering a state also resets the byte at +0x0A. Where the state is kept, that byte is not
    // checked.
    if (k.state >= 0) EXPECT_EQ(ps1_r8(a + 0x0A), 0);
    EXPECT_EQ(ps1_r8(a + 0x0D), k.hold < 0 ? 5 : k.hold);
  }
  EXPECT_EQ(ps1_r8(c), 0) << "the slot-2 actor freed at the state-9 cue";
  // The layer cues.
  ps1_w8(0x80123EF6, 0x03);
  ps1_w16(0x80123EF8, 40);
  ps1_w32(kSceneWorkAddr + 0x10, 0);
  // At frame 0 this puts the actor in state 8 and gives layers 1-4 the flags byte and the halfword
  // written above; the halfword is checked on layer 4.
  St06_cue_spawn_and_set_entries_1_to_4(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(a + 9), 8);
  for (u32 n = 1; n <= 4; ++n) EXPECT_EQ(layer_flags(n), 3);
  EXPECT_EQ(ps1_r16(kBackdropLayersAddr + 4 * kBackdropLayerSize + 0x20), 40);
  // The state-9 cue at frame 0 clears the flags of the same four layers, so it has to run after
  // the cue that set them or the zeros would prove nothing.
  St06_step_scene_actor_mode_cues(kSceneWorkAddr);
  for (u32 n = 1; n <= 4; ++n) EXPECT_EQ(layer_flags(n), 0);
  // The area request of the first cue and of the entry routine.
  St06_start_scene_actor_mode_1(kSceneWorkAddr);
  EXPECT_EQ(stage_change_request().mode, 0xFF);
  EXPECT_EQ(stage_change_request().target_area, 3);
  // The argument becomes the target area. 7 differs from the 3 requested just before, so the check
  // cannot pass on the older request.
  EXPECT_EQ(St06_set_stage_6_entry_request(7), 0);
  EXPECT_EQ(stage_change_request().target_area, 7);
  EXPECT_EQ(stage_change_request().fade_in, 255);
}

}  // namespace
}  // namespace city_hall
