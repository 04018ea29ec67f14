// The turn and north scenes in their phases, the skippable scenes 96 and 97
// and the player cue routines, played through the scene-playback kit.
#include <gtest/gtest.h>

#include <memory>

#include "tests/game/stages/st03/forest_fixture.h"

namespace {

// These tests play scenes 28, 31, 96 and 97 frame by frame through the playback kit and check the
// phase and step bytes in the scene work, the actors in its slots and the player's final place. A
// typical test starts the scene, plays until a given step, then forces a position or yaw so that
// the next frame meets the condition under test. Handler tables and scripts have to be in memory
// before a scene starts, so each derived SetUp fills them first. The cue routines and the north
// trigger are called directly, without playing frames.
class ForestScene : public ForestTest {
 protected:
  void SetUp() override {
    ForestTest::SetUp();
    kit_sine_table();
    kit_words(0x80115124, {game_fn_addr(st03::Stg_flag_1FF_set)});
    // The area's handler is reached through two tables: this word points to the list for the area,
    // and the list's first word names the idle entry for sub-area 0.
    kit_words(0x801150E4, {kHandlerRows});
    kit_words(kHandlerRows, {game_fn_addr(st03::St03_idle_area_entry_4FA0_0)});
    kit = std::make_unique<KitScenePlay>(3, game_fn_addr(st03::Stg_area_handler_run));
    game_block().sub_state = 2;
    player_at(1000, -1, 1000);
    // The name given here is the key under which history("phase") later returns the values the
    // phase byte went through.
    kit->field("phase", [] { return ps1_r8(kSceneWorkAddr + 4); });
  }
  // In scenes 28 and 31 the phase picks the routine from a table of three: 0 sets up, 1 steps, 2
  // finishes. The next byte counts the steps inside the current phase.
  static u8 phase() { return ps1_r8(kSceneWorkAddr + 4); }
  static u8 phase_step() { return ps1_r8(kSceneWorkAddr + 5); }
  static i16 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  std::unique_ptr<KitScenePlay> kit;
};

// ---- scene 28 ----
class TurnScene : public ForestScene {
 protected:
  // The two masks differ so that the held word shows which of the player's two direction entries
  // the scene copied.
  static constexpr u16 kMaskA = 0x2000, kMaskB = 0x8000;
  // The masks go into the player record after the base set-up and before any frame is played,
  // since the scene takes one of them while it runs.
  void SetUp() override {
    ForestScene::SetUp();
    ps1_w16(kPlayerRecordAddr + 0x128, kMaskA);
    ps1_w16(kPlayerRecordAddr + 0x12A, kMaskB);
    Scene_start_transition(28);
  }
  // Slot 0 is filled while the scene runs, so this is read again at each use and is valid once the
  // actor has been spawned.
  static Ps1Address actor() { return scene().slots[0]; }
  static u16 held() { return ps1_r16(st03::kScriptedHeld); }
};

// A yaw of 2048 or more takes mask A, a smaller one mask B. At exactly 2048 the player already
// faces the right way, so the direction is taken and then dropped one frame later; 2049 and 2047
// keep holding theirs.
TEST_F(TurnScene, TheHeldDirectionFollowsTheYawAndAYawOf2048StopsAtOnce) {
  struct Case {
    i16 yaw;
    u16 taken, after;
  } cases[] = {{2048, kMaskA, 0}, {2049, kMaskA, kMaskA}, {2047, kMaskB, kMaskB}, {1000, kMaskB, kMaskB}};
  for (const Case& c : cases) {
    SetUp();
    // The yaw has to be written between SetUp, which rebuilds the player, and the first frame, in
    // which the scene may already read it.
    ps1_w16(kPlayerRecordAddr + 0x56, static_cast<u16>(c.yaw));
    kit->play_until([] { return phase_step() == 2; }, 20);
    ASSERT_EQ(phase_step(), 2);
    EXPECT_EQ(held(), c.taken) << c.yaw;
    EXPECT_EQ(h(actor() + 0x44), 800);
    EXPECT_EQ(ps1_r8(actor() + 0x0E), 2) << "walking clip requested";
    kit->play(1);
    EXPECT_EQ(held(), c.after) << c.yaw;
  }
}

TEST_F(TurnScene, PlaysToItsEndOnceThePlayerHasTurnedAndTheActorStopped) {
  ps1_w16(kPlayerRecordAddr + 0x56, 2048);
  kit->play_until([] { return phase_step() == 2; }, 20);
  const Ps1Address a = actor();
  ASSERT_NE(a, 0u);
  EXPECT_EQ(ps1_r8(a + 2), 0x24);
  EXPECT_EQ(ps1_r8(a + 4), 4);
  EXPECT_EQ(h(a + 0x18), 23775);
  // The player's turn is complete from the start, so the step can be waiting for nothing but the
  // actor.
  kit->play(3);
  EXPECT_EQ(phase_step(), 2) << "the actor still walks";
  // Moving the actor by hand saves it the walk of 5976 units from 23775 and puts it where the next
  // frame ends the step.
  ps1_w16(a + 0x18, 17799);
  kit->play(1);
  EXPECT_EQ(phase_step(), 3);
  const u32 n = kit->play_until([] { return scene().active == 0; }, 40);
  ASSERT_LE(n, 40u);
  EXPECT_EQ(kit->messages, (std::vector<i32>{109, 104}));
  EXPECT_EQ(h(a + 0x18), 16700);
  EXPECT_EQ(ps1_r8(a + 0x0C), 105);
  EXPECT_EQ(ps1_r8(a + 4), 0) << "starts over as its routine-set-0 form";
  EXPECT_EQ(player().saved_pos[2], 16510);
  EXPECT_EQ(ps1_r8(st03::kTurnSkippedAddr), 0);
  // Flag 896 + n belongs to scene n, 924 here. A full play sets it at the end, and the skip tests
  // set it beforehand so that the start button is accepted.
  EXPECT_TRUE(flag(896 + 28));
}

TEST_F(TurnScene, ASkipInTheStepPhasePlacesThePlayerInTheFinish) {
  set_flags({896 + 28});
  ps1_w16(kPlayerRecordAddr + 0x56, 1000);
  kit->play(2);
  // The kit takes an absolute frame number. Two frames have been played, so the press falls into
  // the single frame played next.
  kit->press_start(3);
  kit->play(1);
  EXPECT_EQ(phase(), 2);
  // This byte hands the skip over to the finish phase, which then has to place the player itself
  // because the turn was cut short. After a normal play it reads 0.
  EXPECT_EQ(ps1_r8(st03::kTurnSkippedAddr), 1);
  kit->play(2);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(player().pos[2], 16510);
  EXPECT_EQ(player().angle[1], 2048);
  EXPECT_EQ(h(actor() + 0x18), 16700);
  // The skip interrupts a turn that was holding mask B, so the finish must let go of the direction
  // or the player would go on turning.
  EXPECT_EQ(held(), 0);
}

TEST_F(TurnScene, WithNoFreeRecordTheSceneDrivesNoActor) {
  while (const Ps1Address r = Pool_take_class20_actor()) ps1_w8(r, 1);
  const Ps1Address stale = kPool20.first;
  scene().slots[0] = stale;  // a word an earlier scene left
  ps1_w16(kPlayerRecordAddr + 0x56, 2048);
  const u32 n = kit->play_until([] { return scene().active == 0; }, 40);
  ASSERT_LE(n, 40u);
  // The failed spawn has to overwrite the slot with 0. The old word points to a record that looks
  // live, and the next two checks show that the scene didn't touch it.
  EXPECT_EQ(scene().slots[0], 0u);
  EXPECT_EQ(h(stale + 0x44), 0);
  EXPECT_EQ(ps1_r8(stale + 0x0C), 0);
  EXPECT_EQ(kit->messages, (std::vector<i32>{109, 104}));
}

// ---- scene 31 ----
class NorthScene : public ForestScene {
 protected:
  void SetUp() override {
    ForestScene::SetUp();
    // Unlike scene 28, this scene takes over an actor that the area row has already spawned. It
    // must therefore exist, have its clips and stand at its starting point before the scene
    // starts.
    st03::St03_spawn_kind_09_actor_4F7C_0(kAreaWorkAddr);
    north = kPool20.first;
    bind_anim(north);
    ps1_w16(north + 0x14, 100);
    ps1_w16(north + 0x18, static_cast<u16>(-21111));
    Scene_start_transition(31);
  }
  Ps1Address north = 0;
};

// The walk is tested in two legs: the actor turns when it reaches a z mark, then is freed once its
// x is far enough. Its position is forced before each leg so that a single frame decides it.
TEST_F(NorthScene, TheActorWalksAwayIsFreedAndTheChapterAdvances) {
  const u8 chapter = ps1_r8(kGameStateBlockAddr + 0x53);
  kit->play_until([] { return phase_step() == 2; }, 20);
  EXPECT_EQ(scene().slots[0], north);
  EXPECT_EQ(h(north + 0x44), 800);
  EXPECT_EQ(player().saved_pos[0], -2834);
  // The turn at the mark adds a quarter circle: 2048 + 1024 = 3072.
  ps1_w16(north + 0x56, 2048);
  ps1_w16(north + 0x18, static_cast<u16>(-15139));
  kit->play(1);
  EXPECT_EQ(h(north + 0x56), 3072) << "turned at the z mark";
  kit->play(2);
  EXPECT_EQ(phase(), 1) << "x still at 100";
  ps1_w16(north + 0x14, 301);
  kit->play(1);
  EXPECT_EQ(ps1_r8(north), 0);
  EXPECT_EQ(phase(), 1) << "the free is seen on the next call";
  // The actor is freed in one frame and the scene notices the free record in the next, so the
  // phase changes one frame late.
  kit->play(1);
  EXPECT_EQ(phase(), 2);
  kit->play(2);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(ps1_r8(kGameStateBlockAddr + 0x53), chapter + 1);
  EXPECT_EQ(kit->messages, (std::vector<i32>{112}));
}

TEST_F(NorthScene, ASkipFreesTheActorAndPlacesThePlayer) {
  set_flags({896 + 31});
  kit->play(1);
  kit->press_start(2);
  kit->play(3);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(ps1_r8(north), 0);
  EXPECT_EQ(player().pos[2], -21129);
  EXPECT_EQ(player().angle[1], 2048);
}

// The scene starts below -20819, so -20819 itself is refused and -20820 accepted. A start also
// moves byte 8 of the actor from 1 to 2.
TEST_F(NorthScene, TheActorsZTestIsStrict) {
  for (const auto& [z, starts] : std::vector<std::pair<i32, bool>>{{-20819, false}, {-20820, true}}) {
    // SetUp has already started scene 31, so without this the first case would read as a start.
    scene().active = 0;
    ps1_w8(north + 8, 1);
    player_at(1000, -1, z);
    st03::St03_trigger_north_forest_scene(north);
    EXPECT_EQ(scene().active == 1 && scene().scene_id == 31, starts) << z;
    EXPECT_EQ(ps1_r8(north + 8), starts ? 2 : 1);
  }
}

// ---- scenes 96 and 97 ----
class ScriptedScene : public ForestScene {
 protected:
  // The scripts are kept to a few short rows so that the scenes end within the 40-frame limit. A
  // row with cue 0xFF closes each one. Scene 96's script includes sub-cue 1 because the player's
  // routine speaks its message there.
  void SetUp() override {
    ForestScene::SetUp();
    kit_words(0x80116790, {game_fn_addr(st03::Stg_step_forest_dialog_player)});
    kit_words(0x80116860, {game_fn_addr(st03::Stg_step_forest_approach_player)});
    const u32 idle = game_fn_addr(st03::St03_idle_flag_45_scene_cue);
    cue_script(0x80116768, {{1, 0, 4, idle}, {1, 1, 4, idle}, {0xFF, 0, -1, idle}});
    KitScenePlay::camera_script(0x801166C0);
    cue_script(0x80116810, {{1, 0, 4, idle}, {0xFF, 0, -1, idle}});
    KitScenePlay::camera_script(0x80116794);
  }
};

TEST_F(ScriptedScene, Scene96EndsWithTheSupportRequestAndFlag69) {
  Scene_start_transition(96);
  const u32 n = kit->play_until([] { return scene().active == 0; }, 40);
  ASSERT_LE(n, 40u);
  // A script that runs to its end goes from phase 1 straight to 11. Phase 10 appears when the
  // scene is skipped.
  EXPECT_EQ(kit->history("phase"), (std::vector<i64>{1, 11}));
  EXPECT_EQ(ps1_r8(st03::kGameResultRequest), 1);
  EXPECT_TRUE(flag(69));
  EXPECT_EQ(kit->messages, (std::vector<i32>{179})) << "the player's cue routine, at sub-cue 1";
}

TEST_F(ScriptedScene, Scene96SkipWinsOverTheScriptsEndInTheSameFrame) {
  set_flags({896 + 96});
  Scene_start_transition(96);
  const u32 n = kit->play_until([] { return scene().cue == 0xFF; }, 40);
  ASSERT_LE(n, 40u);
  // The script has just reached its 0xFF row, so the next frame sees both the end and the button.
  // Phase 10 afterwards shows that the button is handled first.
  kit->press_start(kit->frame_number() + 1);
  kit->play(1);
  EXPECT_EQ(phase(), 10);
  kit->play(2);
  EXPECT_EQ(scene().active, 0);
  EXPECT_TRUE(flag(69));
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
}

TEST_F(ScriptedScene, Scene97SpawnsItsActorsAndASkipReleasesThem) {
  // The two spawn rows follow each other at 20 bytes: 0x801167E8 + 0x14 = 0x801167FC.
  for (const auto& [at, slot, kind] : std::vector<std::tuple<Ps1Address, u8, u8>>{{0x801167E8, 0, 0x60},
                                                                                   {0x801167FC, 1, 0x61}}) {
    auto& r = ps1_rec<SceneSpawnRecord>(at);
    r = {};
    r.slot = slot;
    r.kind = kind;
    r.pool_class = 0x20;
  }
  set_flags({896 + 97});
  Scene_start_transition(97);
  kit->play(2);
  // The addresses are copied before the skip so that the records can still be checked after the
  // scene has let them go. The skip frees the one in slot 1, while the one in slot 0 is moved to
  // state 8.
  const Ps1Address a0 = scene().slots[0], a1 = scene().slots[1];
  ASSERT_NE(a0, 0u);
  ASSERT_NE(a1, 0u);
  EXPECT_EQ(ps1_r8(a0 + 6) & 0x20, 0);
  kit->press_start(3);
  kit->play(3);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(ps1_r8(a1), 0) << "slot 1 freed";
  EXPECT_EQ(ps1_r8(a0 + 8), 8);
  EXPECT_TRUE(flag(1322));
  EXPECT_EQ(kit->history("phase"), (std::vector<i64>{1, 10, 11}));
}

// ---- the player cue routines ----
TEST_F(ForestScene, DialogPlayerSpeaksOnItsSubCues) {
  const Ps1Address p = kPlayerRecordAddr;
  scene().cursor = cue_script(kCueRows, {{1, 0, -1, idle_cue()}, {1, 1, -1, idle_cue()}, {1, 2, -1, idle_cue()}});
  // Any nonzero word will do here; the first step has to clear it.
  ps1_w32(p + 0x184, 0x80001234);
  auto at = [&](u8 sub_cue) {
    ps1_w8(kSceneWorkAddr + 9, sub_cue);
    st03::Stg_step_forest_dialog_player(p);
    return ps1_r8(p + 0x0D);
  };
  EXPECT_EQ(at(0), 1);
  EXPECT_EQ(player().saved_pos[0], 5879);
  EXPECT_EQ(ps1_r32(p + 0x184), 0u);
  EXPECT_EQ(at(0), 2) << "waits for sub-cue 1";
  EXPECT_EQ(at(1), 3);
  EXPECT_TRUE(st03::window0_open());
  EXPECT_EQ(at(1), 3) << "window open";
  // Nothing else closes the window in this test, so stopping text slot 0 stands for the player
  // finishing the message. The routine then also moves the cue cursor on by one row of 8 bytes.
  Moji_stop_slot(0);
  EXPECT_EQ(at(1), 4);
  EXPECT_EQ(scene().cursor, kCueRows + 8) << "the cue moved on";
  EXPECT_EQ(at(4), 4);
  EXPECT_EQ(at(5), 5);
  EXPECT_EQ(at(6), 6);
  Moji_stop_slot(0);
  EXPECT_EQ(at(6), 7);
}

TEST_F(ForestScene, ApproachPlayerTurnsToItsPointThenWalks) {
  const Ps1Address p = kPlayerRecordAddr;
  ps1_store<i16>(0x80100108, 1000);
  ps1_store<i16>(0x8010010A, -1);
  ps1_store<i16>(0x8010010C, 2000);
  // The yaw is set to the exact bearing of the target point, so the turning step finds nothing
  // left to turn and passes in one call.
  ps1_w16(p + 0x56, c_u16(Bearing_between_svec(p + 0x14, 0x80100108)));
  st03::Stg_step_forest_approach_player(p);
  EXPECT_EQ(ps1_r8(p + 0x0D), 2);
  EXPECT_EQ(player().saved_pos[0], 5963);
  EXPECT_EQ(player().scripted_clip, 48);
  st03::Stg_step_forest_approach_player(p);
  EXPECT_EQ(ps1_r8(p + 0x0D), 2);
  // Step 2 holds until the script reaches sub-cue 3. The two calls after this take the routine
  // through step 3 to step 4.
  ps1_w8(kSceneWorkAddr + 9, 3);
  st03::Stg_step_forest_approach_player(p);
  st03::Stg_step_forest_approach_player(p);
  EXPECT_EQ(ps1_r8(p + 0x0D), 4) << "already facing";
  for (int i = 0; i < 10; ++i) st03::Stg_step_forest_approach_player(p);
  EXPECT_EQ(ps1_r8(p + 0x0D), 5);
  const i32 before = player().saved_pos_fx[2];
  st03::Stg_step_forest_approach_player(p);
  EXPECT_NE(player().saved_pos_fx[2], before) << "walks 80 forward a frame";
}

}  // namespace
