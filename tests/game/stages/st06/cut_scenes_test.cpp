// The city hall's remaining scenes through the scene driver and the kit's
// stage-change answer: the chapter cut scene played through and skipped
// before and after its area change, the licence and four-actor scenes with
// their player cue routines, the walk scene (its one-way turn, and its end
// without an actor to lead) and the selection scene visiting the entries of
// flags 579 and 581.
#include <algorithm>

#include "tests/game/stages/st06/city_hall_fixture.h"

namespace city_hall {
namespace {

// The ids double as indexes: SetUp binds a handler to each with KitScenePlay::scene, and
// play_scene starts a scene by the same number.
constexpr u8 kCutScene = 23, kLicenceScene = 24, kFourActorScene = 25, kWalkScene = 26, kSelectionScene = 27;
// A kind of its own lets count_live tell the records of slots 4 and 5 from the 0x30 actors of
// slots 0 to 3, though both kinds run the same handler.
constexpr u8 kPairKind = 0x31;

// Binds the scene handlers under test and writes the tables they read at their fixed addresses;
// each test then adds its own cue rows and starts a scene with play_scene.
class CityHallScenes : public CityHallTest {
 protected:
  void SetUp() override {
    // The base must run first: it gives every scene id below 100 the scene that ends at once and
    // fills the kind tables, so bindings made before it would be overwritten.
    CityHallTest::SetUp();
    KitScenePlay::scene(kCutScene, game_fn_addr(st06::St06_cutscene_stage_step));
    KitScenePlay::scene(kLicenceScene, game_fn_addr(st06::St06_step_license_scene));
    KitScenePlay::scene(kFourActorScene, game_fn_addr(st06::St06_step_scene_actors_script));
    KitScenePlay::scene(kWalkScene, game_fn_addr(st06::Stg_dispatch_f04_d));
    KitScenePlay::scene(kSelectionScene, game_fn_addr(st06::St06_step_scene_selection_script));
    for (Ps1Address c : {0x80123F74u, 0x8012411Cu, 0x80124484u, 0x80124824u}) KitScenePlay::camera_script(c);
    // Six 20-byte spawn records stand back to back (0x80123EFC + 0x14 = 0x80123F10 and so on), so
    // their spacing must stay at 20.
    spawn_record(0x80123EFC, 0, kSceneActorKind);
    spawn_record(0x80123F10, 1, kSceneActorKind);
    spawn_record(0x80123F24, 2, kSceneActorKind);
    spawn_record(0x80123F38, 3, kSceneActorKind);
    spawn_record(0x80123F4C, 4, kPairKind);
    spawn_record(0x80123F60, 5, kPairKind);
    // Sharing the handler table at +0x600 makes the pair behave like kind 0x30: it leaves mode 0
    // on its first frame and frees itself in mode 2.
    ps1_w32(kKitKindTables + 4 * kPairKind, kKitKindTables + 0x600);
  }
  // Byte +4 of the scene work is the main step; tests that need finer progress read +5 (the walk's
  // sub-step) or +6 (the selected entry).
  static u8 step() { return ps1_r8(kSceneWorkAddr + 4); }
  // Counts over the whole class-0x20 pool instead of the scene's slots, so a record left behind or
  // spawned twice shows up as well.
  static u32 count_live(u8 kind) {
    const auto k = kinds_live();
    return static_cast<u32>(std::count(k.begin(), k.end(), kind));
  }
  // The cut scene's cue rows (the same under both of its scripts): an idle
  // row, message 58, the walk out to the area change, then in the new area
  // the four-record row, two short idle rows, message 59 and the end.
  static void cut_scene_rows() {
    const u32 idle = game_fn_addr(st06::St06_step_shared_message_scene_cue_idle);
    // Each row gives its number, a sub-number, a length in frames and a handler. With -1 the
    // length does not end the row, so something else has to move the scene on; 0xFF, 0xFF closes
    // the list.
    for (Ps1Address at : {0x801242C4u, 0x80124374u})
      KitScenePlay::cues(at, {{1, 0, -1, idle},
                              {2, 0, -1, game_fn_addr(st06::St06_step_message_3A_actor_cue)},
                              {3, 0, -1, game_fn_addr(st06::Stg_advance_player_entry1)},
                              {4, 0, 2, game_fn_addr(st06::St06_start_scene_place_player_and_spawn_4_a)},
                              {5, 0, 2, idle},
                              {6, 0, 2, idle},
                              {7, 0, -1, game_fn_addr(st06::St06_step_message_3B_actor_cue)},
                              {0xFF, 0xFF, -1, idle}});
  }
  // The watched fields are registered before the scene starts, so their histories cover it from
  // its first frame. A history keeps a value only when it changes. The caller owns the kit and
  // must hold it for as long as it plays frames.
  std::unique_ptr<KitScenePlay> play_scene(u8 id) {
    auto kit = std::make_unique<KitScenePlay>(6, game_fn_addr(st06::Stg_area_handler_run));
    kit->fade_frames = 3;
    kit->field("step", [] { return step(); });
    kit->field("request", [] { return stage_change_request().mode; });
    Scene_start_transition(id);
    return kit;
  }
};

TEST_F(CityHallScenes, CutScenePlaysAcrossTheAreaChangeAndHandsItsActorsToTheStage) {
  cut_scene_rows();
  // Set beforehand so that finding it clear at the end shows that the scene cleared it.
  set_flags({2016});
  auto kit = play_scene(kCutScene);
  const u8 chapter = game_block().chapter;
  EXPECT_LT(kit->play_until([] { return scene().active == 0; }, 600), 601u);
  EXPECT_EQ(kit->messages, (std::vector<i32>{58, 59}));
  EXPECT_EQ(ps1_r8(kGameStageArea + 1), 1) << "the change went on once the scene bumped it to 3";
  // A single rise to 2 and return to 0 means one area change; a second request would add another
  // 2, 0 to the list.
  EXPECT_EQ(kit->history("request"), (std::vector<i64>{0, 2, 0}));
  const auto steps = kit->history("step");
  // Uninterrupted play counts straight through to 11. The skip tests below see 12 to 15 before the
  // area change and 16 after it.
  EXPECT_EQ(steps, (std::vector<i64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  const Ps1Address a = scene().slots[0];
  ASSERT_TRUE(live(a));
  EXPECT_EQ(ps1_r8(a + 3), 1) << "handed over: subtype 1, mode 0 (it has run its first mode since)";
  EXPECT_EQ(ps1_r8(a + 0x0C), 70);
  EXPECT_EQ(h16(a + 0x14), 111);
  // -81 - 20 = -101, the same z the two skip tests expect, so every way through the scene leaves
  // the actor at one place.
  EXPECT_EQ(h16(a + 0x18), -81 - 20);
  // live() is false both for an empty slot and for an address whose record has been freed, so
  // either outcome passes.
  for (u32 s : {1u, 2u, 3u}) EXPECT_FALSE(live(scene().slots[s])) << s;
  EXPECT_EQ(count_live(kPairKind), 2u);
  EXPECT_TRUE(flag(44));
  EXPECT_FALSE(flag(2016));
  EXPECT_EQ(game_block().chapter, chapter + 1);
  EXPECT_EQ(player().flags & 2, 2);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
}

TEST_F(CityHallScenes, CutSceneSkippedBeforeTheAreaChangeRequestsItsAreaAndPlacesTheActorsThere) {
  cut_scene_rows();
  // Flag 1577 picks the area the skip asks for: 4 with it, 1 without.
  for (bool f1577 : {false, true}) {
    SCOPED_TRACE(f1577);
    // The first pass leaves actors, flag 44, a request and a new area byte behind. Without this
    // reset the second pass would count old pair records and find flag 44 already set.
    Pool_reset_actor_pools(1);
    clear_flags();
    stage_change_request() = {};
    ps1_w8(kGameStageArea + 1, 0);
    game_block().skip_any_scene = 1;
    if (f1577) set_flags({1577});
    auto kit = play_scene(kCutScene);
    // Waiting for text window 0 to open puts the press inside message 58, while the scene is still
    // in step 4 and no area change has been asked for.
    kit->play_until([] { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }, 100);
    kit->press_start(kit->frame_number() + 1);
    EXPECT_LT(kit->play_until([] { return scene().active == 0; }, 200), 201u);
    EXPECT_EQ(kit->messages, std::vector<i32>{58});
    EXPECT_EQ(ps1_r8(kGameStageArea + 1), f1577 ? 4 : 1);
    EXPECT_EQ(stage_change_request().fade_out, 9);
    EXPECT_EQ(stage_change_request().fade_in, 255);
    // The skip jumps from step 4 to 12, so steps 5 to 11, with message 59, do not run.
    EXPECT_EQ(kit->history("step"), (std::vector<i64>{1, 2, 3, 4, 12, 13, 14, 15}));
    EXPECT_EQ(h16(kPlayerRecordAddr + 0x14), -78);
    EXPECT_EQ(h16(kPlayerRecordAddr + 0x56), 2048);
    const Ps1Address a = scene().slots[0];
    ASSERT_TRUE(live(a));
    EXPECT_EQ(h16(a + 0x14), 111);
    EXPECT_EQ(h16(a + 0x18), -101);
    EXPECT_EQ(ps1_r8(a + 0x0C), 70);
    EXPECT_FALSE(live(scene().slots[3])) << "freed at the end";
    EXPECT_EQ(count_live(kPairKind), 2u) << "the pair spawned again after its first records were freed";
    EXPECT_TRUE(flag(44));
  }
}

TEST_F(CityHallScenes, CutSceneSkipsOnlyWhileItsSkipByteIsSetAndAfterTheChangeEndsWithoutAnotherRequest) {
  cut_scene_rows();
  game_block().skip_any_scene = 1;
  auto kit = play_scene(kCutScene);
  kit->play_until([] { return step() == 4; }, 50);
  // With the skip byte cleared, the press falls within the two frames played next and must leave
  // the scene in step 4.
  ps1_w8(kSceneWorkAddr + 0x0A, 0);
  kit->press_start(kit->frame_number() + 1);
  kit->play(2);
  EXPECT_EQ(step(), 4) << "no skip while +0x0A is 0";
  ps1_w8(kSceneWorkAddr + 0x0A, 1);
  // The walk out sets +0x0B: the scene leaves step 4 before it tests a skip.
  kit->play_until([] { return ps1_r8(kSceneWorkAddr + 0x0B) != 0; }, 400);
  // The press is due on the very frame the scene leaves step 4. Step 5 rather than 12 shows that
  // the walk out wins over the skip.
  kit->press_start(kit->frame_number() + 1);
  kit->play(1);
  EXPECT_EQ(step(), 5);
  // Step 9 with a window open is message 59 in the new area, so this press tests the skip after
  // the change.
  kit->play_until([] { return step() == 9 && (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)); }, 200);
  kit->press_start(kit->frame_number() + 1);
  EXPECT_LT(kit->play_until([] { return scene().active == 0; }, 20), 21u);
  // A skip this late closes through step 16, which makes no request of its own, as the request
  // history below confirms.
  EXPECT_EQ(kit->history("step").back(), 16);
  EXPECT_EQ(kit->history("request"), (std::vector<i64>{0, 2, 0})) << "one change only";
  const Ps1Address a = scene().slots[0];
  EXPECT_EQ(h16(a + 0x14), 111);
  EXPECT_EQ(h16(a + 0x18), -101);
  EXPECT_EQ(ps1_r8(a + 3), 1);
  for (u32 s : {1u, 2u, 3u}) EXPECT_FALSE(live(scene().slots[s]));
  EXPECT_EQ(count_live(kPairKind), 2u);
  EXPECT_TRUE(flag(44));
}

TEST_F(CityHallScenes, LicenceSceneWalksThePlayerBySubCuesAndEndsWithItsFadeStep) {
  spawn_record(0x80124434, 0, kSceneActorKind);
  spawn_record(0x80124448, 1, kSceneActorKind);
  // This table holds one word only: 0x801245AC + 4 is 0x801245B0, where the cue rows start.
  kit_words(0x801245AC, {game_fn_addr(st06::Stg_city_hall_step_scene_player)});
  const u32 idle = game_fn_addr(st06::St06_step_license_scene_cue_03_idle);
  KitScenePlay::cues(0x801245B0, {{1, 0, 3, game_fn_addr(st06::St06_place_player_for_license_scene)},
                                  {2, 1, 70, idle},
                                  {3, 5, 3, game_fn_addr(st06::St06_step_shared_license_scene_cue_idle)},
                                  {0xFF, 0xFF, -1, idle}});
  // Entry 22 of the halfword fade table is the amount the closing step adds to the light level:
  // 100 + 7 = 107 below.
  ps1_w16(kFadeStepTable + 2 * 22, 7);
  ps1_w16(kLightLevelAddr, 100);
  auto kit = play_scene(kLicenceScene);
  kit->field("player cue", [] { return ps1_r8(kPlayerRecordAddr + 0x0D); });
  kit->field("clip", [] { return ps1_r8(kPlayerRecordAddr + 0x448); });
  const u8 chapter = game_block().chapter;
  EXPECT_LT(kit->play_until([] { return scene().active == 0; }, 300), 301u);
  EXPECT_EQ(kit->history("player cue"), (std::vector<i64>{0, 1, 2, 3, 4, 5, 6}));
  // Sixty steps of 5 from -450 bring the player to x -150.
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x43C), -450 + 5 * 60);
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x442), 2048);
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{1, 2, 3, 11}));
  EXPECT_EQ(ps1_r8(kAreaWorkAddr + 5), 1);
  EXPECT_EQ(ps1_r16(kLightLevelAddr), 107);
  EXPECT_EQ(game_block().chapter, chapter + 1);
  for (u32 s : {0u, 1u}) EXPECT_EQ(ps1_r8(scene().slots[s] + 6) & 0x20, 0);
  // Both endings pass through step 11, so this flag is what separates them: clear after normal
  // play, set after a skip.
  EXPECT_FALSE(flag(1323));

  // A skip: the closing step with flag 1323.
  game_block().skip_any_scene = 1;
  auto again = play_scene(kLicenceScene);
  again->play(8);
  again->press_start(again->frame_number() + 1);
  // Row 2 alone lasts 70 frames, and at most 18 are played here, so only the skip can end the
  // scene within the limit.
  EXPECT_LT(again->play_until([] { return scene().active == 0; }, 10), 11u);
  EXPECT_TRUE(flag(1323));
  EXPECT_EQ(again->history("step").back(), 11);
}

TEST_F(CityHallScenes, FourActorSceneWaitsForThePlayersMessageAndVoiceThenFreesItsActors) {
  // Four records of 20 bytes reach from 0x801248E4 to 0x80124934, exactly where the cue rows
  // begin.
  for (u32 k = 0; k < 4; ++k) spawn_record(0x801248E4 + 20 * k, c_u8(k), kSceneActorKind);
  kit_words(0x80124954, {game_fn_addr(st06::St06_step_player_message_13_cue)});
  const u32 idle = game_fn_addr(st06::St06_step_scene_actor_setup_cue_idle);
  KitScenePlay::cues(0x80124934, {{1, 0, 3, idle}, {2, 1, -1, idle}, {0xFF, 0xFF, -1, idle}});
  // A non-zero start value makes the 0 checked at the end the scene's own doing.
  ps1_w8(kAreaOneShotWord, 255);
  // The voice clip's stream 0x00070003: group 0, file 7 (disc file 13), pair 3.
  kit_words(kXaGroupFileTable, {0x80163100});
  kit_words(0x80163100 + 4 * 7, {13});
  kit_words(kXaGroupEntryTable, {0x80163200});
  kit_words(0x80163200 + 4 * 7, {0x80163300});
  kit_words(0x80163300 + 8 * 3, {5, 40});
  // Disc file 13 starts at sector 5000 and pair 3 begins 5 sectors into it, which gives the 5005
  // in the expected seek.
  kit_words(DiscFileTable::kAddr + 12 * 13, {5000, 0x20000, 0});
  auto kit = play_scene(kFourActorScene);
  // Filled with a non-zero word after the start, so that the 0 expected below proves the scene
  // cleared it.
  ps1_w32(kPlayerRecordAddr + 0x184, 0x80100000);
  EXPECT_LT(kit->play_until([] { return scene().active == 0; }, 200), 201u);
  EXPECT_EQ(kit->messages, std::vector<i32>{19});
  EXPECT_EQ(kit->discs, std::vector<std::string>{"disc 7.0.5005"}) << "the voice clip's seek";
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x438), 518);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x0D), 5);
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{1, 11}));
  EXPECT_EQ(ps1_r8(kAreaOneShotWord), 0);
  // Four actors were spawned, so two remaining are those of slots 0 and 1.
  EXPECT_EQ(count_live(kSceneActorKind), 2u) << "the normal end frees slots 2 and 3";
}

// Adds what the walk needs beyond the other scenes: clip models for its actors, its three-entry
// handler table and idle handlers for class 0x60.
class CityHallWalkScene : public CityHallScenes {
 protected:
  void SetUp() override {
    CityHallScenes::SetUp();
    models();
    kit_words(0x801245F0, {game_fn_addr(st06::St06_setup_city_hall_scene),
                           game_fn_addr(st06::Stg_city_hall_step_scene),
                           game_fn_addr(st06::St06_step_scene_player_restore)});
    // Class-0x60 kinds idle.
    ps1_w32(kScratchKindTable60, kKitKindTables + 0x900);
    // Offset +0x900 keeps clear of the class-0xC0 row at +0x800, whose 32 words end at +0x880.
    for (u32 k = 0; k < 64; ++k) ps1_w32(kKitKindTables + 0x900 + 4 * k, kKitIdleActorRow);
  }
};

TEST_F(CityHallWalkScene, ActorLeadsThePlayerTurnsOnlyOneWayAndTheSceneEndsWithItsRequest) {
  const Ps1Address lead = actor(600, 600, 0);
  // models() supplies a model for kind 0 only, so the record is set up as kind 0 by actor() and
  // given its kind 5 afterwards.
  ps1_w8(lead + 2, 5);
  auto kit = play_scene(kWalkScene);
  kit->field("sub", [] { return ps1_r8(kSceneWorkAddr + 5); });
  // During sub-step 2 the move count is put back to -1, the fixture's value for no camera move, so
  // none stays active there.
  kit->each_frame = [] {
    if (ps1_r8(kSceneWorkAddr + 5) == 2) ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
  };
  kit->play_until([] { return ps1_r8(kSceneWorkAddr + 5) == 8; }, 200);
  EXPECT_EQ(kit->messages, (std::vector<i32>{21, 22, 108}));
  EXPECT_EQ(ps1_r8(kGameStageArea + 1), 0);
  EXPECT_EQ(kit->history("request"), (std::vector<i64>{0, 2, 0}));
  EXPECT_TRUE(flag(792) && flag(793) && flag(794));
  const Ps1Address a = scene().slots[0], o = scene().slots[1];
  ASSERT_NE(a, lead) << "a new actor in the new area";
  ASSERT_TRUE(live(a) && live(o) && live(scene().slots[2]));
  EXPECT_EQ(h16(a + 0x14), 706);
  EXPECT_EQ(h16(o + 0x14), 7647);
  EXPECT_EQ(h16(scene().slots[2] + 0x14), 8507);
  kit->play(5);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 5), 8) << "waits for the object to pass";

  // The object on the actor's +x side: the steps toward it are negative and
  // are not taken.
  st06::place_record(o, 2900, -769, 2000, 1024);
  // The actor stands at x 706, so an object at 2900 is on its +x side. That is enough to leave
  // sub-step 8, but the yaw must stay 0.
  kit->play(1);
  ASSERT_EQ(ps1_r8(kSceneWorkAddr + 5), 9);
  EXPECT_EQ(h16(a + 0x56), 0);
  st06::place_record(o, 2000, -769, 1000, 1024);  // still negative steps
  kit->play(10);
  EXPECT_EQ(h16(a + 0x56), 0);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 5), 9);
  st06::place_record(o, 200, -769, 2000, 1024);  // on the -x side: positive steps of 64 past 511
  // Watched only from here, so the history starts with the first turn taken and has no leading 0.
  kit->field("yaw", [a] { return h16(a + 0x56); });
  kit->play(8);
  // Eight frames of 64 make 512, the first value past 511; message 109 follows once the turn is
  // complete.
  EXPECT_EQ(kit->history("yaw"), (std::vector<i64>{64, 128, 192, 256, 320, 384, 448, 512}));
  EXPECT_EQ(kit->messages.back(), 109);
  EXPECT_LT(kit->play_until([] { return scene().active == 0; }, 600), 601u);
  EXPECT_EQ(kit->messages, (std::vector<i32>{21, 22, 108, 109, 110, 111, 112, 113, 114}));
  EXPECT_EQ(stage_change_request().x, 425);
  EXPECT_EQ(stage_change_request().z, 6464);
  EXPECT_EQ(stage_change_request().heading, 2048);
}

TEST_F(CityHallWalkScene, WithoutAnActorToLeadTheSceneGoesToItsClosingStep) {
  auto kit = play_scene(kWalkScene);
  EXPECT_LT(kit->play_until([] { return scene().active == 0; }, 50), 51u);
  EXPECT_EQ(kit->messages, std::vector<i32>{});
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{2}));
  // The closing step writes the same target z as the full walk, even though no actor led the
  // player.
  EXPECT_EQ(stage_change_request().z, 6464);
}

TEST_F(CityHallScenes, SelectionSceneVisitsTheEntriesOfItsFlagsInOrderAndAppliesTheirFadeSteps) {
  for (u32 e = 0; e < 3; ++e) {
    spawn_record(0x80124634 + 20 * e, c_u8(e), kSceneActorKind, c_s16(1000 + 100 * e), 0);
    // Each pose is four words: x, y, z and yaw. Three of them fill 48 bytes up to 0x8012462C,
    // where the fade indexes begin.
    kit_words(0x801245FC + 16 * e, {static_cast<u32>(200 + 10 * e), static_cast<u32>(-1), 300, 1024});
    ps1_w32(0x801247D8 + 4 * e, KitScenePlay::camera_script(0x80162800 + 0x10 * e));
    ps1_w16(0x8012462C + 2 * e, c_u16(3 + static_cast<i32>(e)));
    // Amounts 1, 2 and 4 are separate bits, so the final light level tells which entries were
    // applied.
    ps1_w16(kFadeStepTable + 2 * (3 + e), c_u16(1 << e));
  }
  ps1_w16(kLightLevelAddr, 100);
  // The opening rows, then the entries' rows from 0x801247F4: a one-frame
  // row before the message so that its row starts at frame 0.
  const u32 idle = game_fn_addr(st06::func_80107AE8);
  // Rows are 8 bytes long, so the two opening rows end at 0x801247F4. Adding or removing one would
  // shift the row at which each entry starts.
  KitScenePlay::cues(0x801247E4, {{1, 0, -1, game_fn_addr(st06::Stg_city_hall_load_scene_entry)},
                                  {1, 0, 1, idle},
                                  {2, 0, 1, idle},
                                  {2, 0, -1, game_fn_addr(st06::St06_cue_message_49_then_advance)},
                                  {3, 0, -1, game_fn_addr(st06::St06_cue_actor_text_at_start)},
                                  {4, 0, -1, game_fn_addr(st06::St06_step_message_4B_cue)},
                                  {5, 0, -1, game_fn_addr(st06::Stg_city_hall_start_selected_scene)},
                                  {0xFF, 0xFF, -1, idle}});
  // Flag 580 is left clear so that entry 1 has to be passed over.
  set_flags({579, 581});
  auto kit = play_scene(kSelectionScene);
  kit->field("entry", [] { return ps1_r8(kSceneWorkAddr + 6); });
  kit->field("pose x", [] { return h16(kPlayerRecordAddr + 0x438); });
  EXPECT_LT(kit->play_until([] { return scene().active == 0; }, 800), 801u);
  EXPECT_EQ(kit->history("entry"), (std::vector<i64>{0, 2}));
  // 200 and 220 are the poses of entries 0 and 2; entry 1's 210 must not appear.
  EXPECT_EQ(kit->history("pose x"), (std::vector<i64>{0, 200, 220}));
  // Message 75 comes only between two entries: after entry 2 no flag is left, so the list ends
  // with 74.
  EXPECT_EQ(kit->messages, (std::vector<i32>{73, 74, 75, 73, 74}));
  // Flag 579 gives bit 0 and flag 581 bit 2: 1 + 4 = 5.
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 5), 5) << "bits of 579 and 581";
  EXPECT_EQ(ps1_r16(kLightLevelAddr), 100 + 1 + 4) << "the fade steps of both bits";
  EXPECT_FALSE(flag(579) || flag(580) || flag(581));
  EXPECT_EQ(count_live(kSceneActorKind), 0u) << "each entry's actor freed";
}

// With none of flags 579-581 set the first row has no entry to load: the
// scene closes (step 4, then 5) without an actor, a message or a fade step.
TEST_F(CityHallScenes, SelectionSceneWithoutAnEntryFlagCloses) {
  ps1_w16(0x8012462C, 3);
  // Offset 6 is halfword 3, the index just given to entry 0. A fade step applied by mistake would
  // raise the light level to 101.
  ps1_w16(kFadeStepTable + 6, 1);
  ps1_w16(kLightLevelAddr, 100);
  const u32 idle = game_fn_addr(st06::func_80107AE8);
  // The second row's message cue must not run; it is there so that a scene which wrongly went on
  // would show message 73.
  KitScenePlay::cues(0x801247E4, {{1, 0, -1, game_fn_addr(st06::Stg_city_hall_load_scene_entry)},
                                  {2, 0, -1, game_fn_addr(st06::St06_cue_message_49_then_advance)},
                                  {0xFF, 0xFF, -1, idle}});
  auto kit = play_scene(kSelectionScene);
  EXPECT_LT(kit->play_until([] { return scene().active == 0; }, 200), 201u);
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{1, 2, 3, 4, 5}));
  // 255 in the entry byte means that no entry was selected.
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 6), 255);
  EXPECT_TRUE(kit->messages.empty());
  EXPECT_EQ(count_live(kSceneActorKind), 0u);
  EXPECT_EQ(ps1_r16(kLightLevelAddr), 100);
}

}  // namespace
}  // namespace city_hall
