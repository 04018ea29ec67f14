// Scene 8's five forms played through the scene-playback kit: to their end,
// and skipped early and late (they end through different steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/game/stages/st03/forest_fixture.h"

namespace {

// Plays each form of scene 8 frame by frame through the playback kit and checks the steps,
// messages, sounds, flags, camera mode and player pose that come out. The base fixture builds the
// kit and registers fields whose changes are recorded while it plays; each derived fixture then
// writes the lists and scripts its form reads. Arrival lets the area handler start the scene,
// while the others call start() last, once their tables are in place. The skip tests set flag 904
// and schedule Start, then compare the step the scene ends through.
class LandingScene : public ForestTest {
 protected:
  void SetUp() override {
    ForestTest::SetUp();
    kit_sine_table();
    // The area runner: the intro sets flag 511, the row handler of area 0 is given per test.
    kit_words(0x80115124, {game_fn_addr(st03::Stg_flag_1FF_set), game_fn_addr(st03::Stg_flag_1FF_set)});
    kit_words(0x801150E4, {kHandlerRows});
    row_handler(game_fn_addr(st03::St03_idle_area_entry_4FA0_0));
    kit = std::make_unique<KitScenePlay>(3, game_fn_addr(st03::Stg_area_handler_run));
    // With sub-state 1 the arrival stays in step 3, as one of its tests checks, so 2 is set here
    // for all forms.
    game_block().sub_state = 2;
    player_at(1000, -1, 1000);
    kit->field("step", [] { return ps1_r8(kSceneWorkAddr + 6); });
    kit->field("active", [] { return ps1_r8(kSceneWorkAddr); });
    kit->field("cam", [] { return ps1_r8(kCameraModeByte); });
    // The slot is looked up again on each read because records can be replaced while the scene
    // plays; an empty slot reads -1. The index is captured by value since the lambdas outlive the
    // loop.
    for (u32 n = 0; n < 6; ++n)
      kit->field("s" + std::to_string(n), [n] {
        const Ps1Address r = slot(n);
        return r ? static_cast<i64>(ps1_r8(r + 9)) : -1;
      });
  }
  // Entry 0 of the handler table points at kHandlerRows, so rewriting this one word swaps the
  // handler of area 0 without touching the table.
  static void row_handler(u32 row) { kit_words(kHandlerRows, {row}); }
  // Scene 8 in form v started by hand, the slot records of lists `slots` in place.
  void start(u32 v) {
    // The form byte goes in after the start call but before any frame is played, so the scene's
    // first step already finds the chosen form.
    Scene_start_transition(8);
    ps1_w8(kSceneWorkAddr + 4, c_u8(static_cast<i32>(v)));
  }
  // Spawns list n now (the slot records the scene drives).
  static void spawn(u32 n) { st03::Stg_spawn_list_by_index(static_cast<i32>(n)); }
  // The history takes a value only when it changes: a step held for many frames appears once, and
  // one entered and left within a single frame does not appear.
  std::vector<i64> steps() const { return kit->history("step"); }
  std::vector<i64> states(u32 n) const { return kit->history("s" + std::to_string(n)); }
  static u8 step() { return ps1_r8(kSceneWorkAddr + 6); }

  std::unique_ptr<KitScenePlay> kit;
};

// ---- the arrival ----
class Arrival : public LandingScene {
 protected:
  void SetUp() override {
    LandingScene::SetUp();
    // The landing handler starts the scene itself, which is why no start() call follows.
    row_handler(game_fn_addr(st03::Stg_step_forest_landing_area));
    list(0, {0, 1});
    cue_script(0x80115FB4, {{1, 0, -1, step_scripts()}, {0xFF, 0, -1, idle_cue()}});
    KitScenePlay::camera_script(0x80115FC4);
    // The third field counts frames: sub-cue 0 of cue 1 gives way to sub-cue 1 after 5, while a
    // row with -1 has no count and stays until the cue is advanced.
    cue_script(0x8011600C, {{1, 0, 5, step_scripts()},
                            {1, 1, -1, step_scripts()},
                            {2, 0, -1, step_scripts()},
                            {0xFF, 0, -1, idle_cue()}});
    KitScenePlay::camera_script(0x80116034);
  }
};

TEST_F(Arrival, PlaysFromTheFirstVisitToItsEnd) {
  // The active byte is also 0 before the handler has started the scene, so the condition asks for
  // the scene's seen flag too (896 + 8 = 904).
  const u32 n = kit->play_until([] { return scene().active == 0 && Sce_flag_test(904); }, 400);
  // A wait that runs out gives a count above its limit, so this bound is the timeout check.
  ASSERT_LE(n, 400u);
  EXPECT_EQ(steps(), (std::vector<i64>{3, 4, 5, 6, 7, 8, 10, 11})) << "the second cue advance ends the script";
  EXPECT_EQ(kit->messages, (std::vector<i32>{1, 2, 3, 4}));
  EXPECT_EQ(states(1), (std::vector<i64>{0, 3, 0, 3, 4, 0})) << "last: the list's new record";
  EXPECT_EQ(states(0), (std::vector<i64>{0, 1, 0}));
  EXPECT_TRUE(flag(3));
  EXPECT_FALSE(flag(10));
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  // There is one entry per live record, so list 0 with its two records shows up twice.
  EXPECT_EQ(lists_live(), (std::vector<u32>{0, 0})) << "list 0 again";
  // The player stood where the scene placed him, then was released.
  const auto& p = player();
  EXPECT_EQ(p.saved_pos[0], -4584);
  EXPECT_EQ(p.saved_angle[1], 1255);
}

TEST_F(Arrival, WaitsForThePlayStateWhileTheCueRunsAndTheSkipStays) {
  set_flags({904});  // seen before: the scene may be skipped
  game_block().sub_state = 1;
  kit->play(20);
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(scene().frames_in_script, 20u) << "the cue steps the scripts every frame";
  // Frame numbers are absolute, so an input for the coming frame is the current number plus 1.
  kit->press_start(kit->frame_number() + 1);
  kit->play(3);
  EXPECT_EQ(scene().active, 0);
  // Flag 10 tells a skip from a full play, which leaves it clear; flag 3 is set by both.
  EXPECT_TRUE(flag(10));
  EXPECT_TRUE(flag(3));
  EXPECT_EQ(player().saved_angle[1], 1255);
  EXPECT_EQ(kit->sounds, (std::vector<i32>{264}));
}

TEST_F(Arrival, ASkipIsTakenInStepsThreeToTenOnly) {
  // Flag 904 lets a seen scene be skipped; Start on every frame.
  set_flags({904});
  for (u32 f = 1; f <= 200; ++f) kit->press_start(f);
  kit->play(1);
  EXPECT_EQ(step(), 11) << "the first frame reaches step 3 and takes the skip";
  // Start is pressed on this frame too, but step 11 is past the range that takes a skip, so the
  // scene runs its ending.
  kit->play(1);
  EXPECT_EQ(scene().active, 0);
  EXPECT_TRUE(flag(10));
  EXPECT_TRUE(kit->messages.empty());
}

// ---- the police car ----
class PoliceCar : public LandingScene {
 protected:
  void SetUp() override {
    LandingScene::SetUp();
    list(1, {3});
    // The scene drives an actor in slot 3, and area 0 has only the idle handler here, so the list
    // is spawned by hand.
    spawn(1);
    // The turn point straight ahead of the player.
    ps1_store<i16>(0x801164DC, 1000);
    ps1_store<i16>(0x801164DE, -1);
    ps1_store<i16>(0x801164E0, 1600);
    // Needs the player's position and the turn point written first. Both have x 1000, with z 1000
    // and 1600, and the yaw is set to that bearing so the player starts out facing the point and
    // has no turn to make.
    ps1_w16(kPlayerRecordAddr + 0x56, c_u16(Bearing_between_svec(kPlayerRecordAddr + 0x14, 0x801164DC)));
    cue_script(0x8011614C, {{1, 1, 12, step_scripts()}, {0xFF, 0, -1, idle_cue()}});
    KitScenePlay::camera_script(0x80116164);
    start(1);
  }
};

TEST_F(PoliceCar, PlaysToItsEnd) {
  // Starts from a mode other than 1, so that the 1 read at the end proves the scene wrote it.
  ps1_w8(kCameraModeByte, 3);
  const u32 n = kit->play_until([] { return scene().active == 0; }, 200);
  ASSERT_LE(n, 200u);
  // Step 6 is absent because the full play goes from 5 straight to 7; the early skip is what ends
  // through 6.
  EXPECT_EQ(steps(), (std::vector<i64>{2, 3, 4, 5, 7}));
  EXPECT_EQ(kit->messages, (std::vector<i32>{31, 32}));
  EXPECT_EQ(kit->sounds, (std::vector<i32>{270}));
  EXPECT_TRUE(flag(4));
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  // The pose turned by 32 a frame once the countdown of sub-cue 1 ran out.
  EXPECT_EQ(player().saved_angle[1], 0);
  EXPECT_EQ(lists_live(), (std::vector<u32>{1}));
}

// Facing 80 away from the turn point, the player's pose turns toward it under
// clip 13: 32 (the limit), then the remaining 48 whole (below twice the
// limit); once he faces it, clip 48 and message 31.
TEST_F(PoliceCar, ThePoseTurnsTowardTheTurnPointBeforeTheFirstMessage) {
  const i32 facing = ps1_load<i16>(kPlayerRecordAddr + 0x56);
  ps1_w16(kPlayerRecordAddr + 0x56, c_u16(c_angle(facing + 80)));
  // The held player's scripted-pose mode takes his angles from the pose each frame.
  kit->each_frame = [] {
    if (ps1_r8(kPlayerRecordAddr + 8) == 3) Actor_step_scripted_pose(kPlayerRecordAddr);
  };
  kit->field("clip", [] { return player().scripted_clip; });
  kit->field("pose yaw", [] { return player().saved_angle[1]; });
  ASSERT_LE(kit->play_until([] { return step() == 3; }, 60), 60u);
  EXPECT_EQ(player().saved_angle[1], facing);
  const std::vector<i64> yaws = kit->history("pose yaw");
  // Just the last three yaws are compared, because the pose can hold other values before the turn
  // begins.
  EXPECT_EQ(std::vector<i64>(yaws.end() - 3, yaws.end()),
            (std::vector<i64>{c_angle(facing + 80), c_angle(facing + 48), facing}));
  const std::vector<i64> clips = kit->history("clip");
  EXPECT_NE(std::find(clips.begin(), clips.end(), 13), clips.end()) << "clip 13 while turning";
  EXPECT_EQ(clips.back(), 48);
  EXPECT_EQ(kit->messages, (std::vector<i32>{31}));
}

TEST_F(PoliceCar, AnEarlySkipEndsThroughStepSixAndLeavesTheCamera) {
  ps1_w8(kCameraModeByte, 3);
  set_flags({904});
  kit->press_start(1);
  kit->play(3);
  EXPECT_EQ(steps(), (std::vector<i64>{6, 7}));
  EXPECT_EQ(ps1_r8(kCameraModeByte), 3) << "step 6 leaves the camera mode";
  EXPECT_TRUE(flag(4));
  EXPECT_EQ(player().saved_pos[0], -2496);
}

TEST_F(PoliceCar, ALateSkipEndsThroughStepFiveAndRestoresTheFollowCamera) {
  ps1_w8(kCameraModeByte, 3);
  set_flags({904});
  kit->message_frames = 0;  // message 31 stays open: step 3 waits
  kit->play_until([] { return step() == 3; }, 40);
  // Letting the window close is what moves the scene on to step 4, so the skip is pressed at a
  // known point.
  kit->message_frames = 1;
  kit->play_until([] { return step() == 4; }, 10);
  kit->press_start(kit->frame_number() + 1);
  kit->play(4);
  // The trace equals that of the full play, since a late skip joins the regular ending at step 5.
  EXPECT_EQ(steps(), (std::vector<i64>{2, 3, 4, 5, 7}));
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_TRUE(flag(4));
}

// ---- the city-gate unlock ----
class CityGate : public LandingScene {
 protected:
  void SetUp() override {
    LandingScene::SetUp();
    list(1, {1, 3, 4, 5});
    spawn(1);
    cue_script(0x801161D0, {{1, 0, -1, step_scripts()}, {2, 0, -1, step_scripts()}, {3, 0, -1, step_scripts()},
                            {0xFF, 0, -1, idle_cue()}});
    KitScenePlay::camera_script(0x801161F8);
    start(2);
  }
};

TEST_F(CityGate, PlaysWithItsActorsHandShakesToItsEnd) {
  // The slot-3 actor arrives (flag 1542) a few frames after it was sent.
  kit->play_until([] { return step() == 4; }, 200);
  // Step 4 waits for flag 1542, so the scene has to be standing there before the flag is
  // scheduled.
  ASSERT_EQ(step(), 4);
  EXPECT_EQ(ps1_r8(slot(1) + 0x0C), ps1_r8(slot(3) + 1)) << "slot 1 walks to slot 3";
  kit->set_flag(kit->frame_number() + 3, 1542);
  const u32 n = kit->play_until([] { return scene().active == 0; }, 1000);
  ASSERT_LE(n, 1000u);
  // Step 12 does not appear: it is the ending of an early skip.
  EXPECT_EQ(steps(), (std::vector<i64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(kit->messages, (std::vector<i32>{45, 46, 47, 49, 51}));
  EXPECT_EQ(kit->sounds, (std::vector<i32>{271}));
  EXPECT_TRUE(flag(0));
  EXPECT_EQ(player().angle[1], 1740) << "written to the player in step 9";
  EXPECT_EQ(player().saved_angle[1], 2048) << "the pose yaw of step 10, not taken";
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
}

TEST_F(CityGate, AnEarlySkipEndsThroughStepTwelveALateOneThroughEleven) {
  struct Case {
    u32 skip_at_step;
    i64 end_step;
  } cases[] = {{1, 12}, {4, 11}};
  for (const Case& c : cases) {
    // Each case needs its own start: this builds a new kit with empty histories and starts the
    // form again, on top of the SetUp that gtest has already run.
    SetUp();
    set_flags({904});
    kit->play_until([&] { return step() == c.skip_at_step; }, 200);
    ASSERT_EQ(step(), c.skip_at_step);
    kit->press_start(kit->frame_number() + 1);
    kit->play(3);
    EXPECT_EQ(steps().back(), c.end_step) << "skip at step " << c.skip_at_step;
    EXPECT_EQ(scene().active, 0);
    EXPECT_TRUE(flag(0));
    EXPECT_EQ(player().saved_pos[0], -2601);
    EXPECT_EQ(player().control_flags & 0x40, 0);
    EXPECT_NE(player().flags & 2, 0) << "shown again";
  }
}

// ---- the citizens card ----
class CitizensCard : public LandingScene {
 protected:
  void SetUp() override {
    LandingScene::SetUp();
    list(13, {0, 1, 2});
    // List 14 is only filled in at this point; list 13 is the one live when the scene starts.
    list(14, {1, 2, 3});
    spawn(13);
    cue_script(0x8011642C, {{1, 0, -1, step_scripts()}, {2, 0, -1, step_scripts()}, {3, 0, -1, step_scripts()},
                            {0xFF, 0, -1, idle_cue()}});
    KitScenePlay::camera_script(0x8011644C);
    // Timed sounds at delays 300 and 200, then one past the end of the count.
    kit_words(0x801164E4, {(400u << 16) | 300u, (401u << 16) | 200u, (402u << 16) | 50u});
    start(3);
  }
};

TEST_F(CitizensCard, PlaysItsTimedSoundsAndEndsOnTheActorsFlag) {
  kit->play_until([] { return step() == 11; }, 1000);
  ASSERT_EQ(step(), 11);
  // Each row holds the sound in its high half and the delay in its low half. The count runs down,
  // so 400 plays at 300 and 401 at 200, and the count ends before 50 would play 402.
  EXPECT_EQ(kit->sounds, (std::vector<i32>{336, 336, 336, 336, 400, 401, 21})) << "the row at 50 is never reached";
  kit->set_flag(kit->frame_number() + 2, 1543);
  kit->play_until([] { return step() == 16; }, 400);
  // The same flag serves two waits, in step 11 and again in step 16, so it has to be set a second
  // time.
  kit->set_flag(kit->frame_number() + 2, 1543);
  const u32 n = kit->play_until([] { return scene().active == 0; }, 100);
  ASSERT_LE(n, 100u);
  EXPECT_EQ(kit->messages, (std::vector<i32>{95, 53, 54, 55, 57}));
  EXPECT_TRUE(flag(6));
  EXPECT_TRUE(flag(11));
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
}

TEST_F(CitizensCard, ASkipSetsTheActorsFlagAndEndsThroughSixteenOrSeventeen) {
  struct Case {
    u32 skip_at_step, end_step;
  } cases[] = {{1, 17}, {4, 16}};
  for (const Case& c : cases) {
    SetUp();
    set_flags({904});
    kit->play_until([&] { return step() == c.skip_at_step; }, 300);
    kit->press_start(kit->frame_number() + 1);
    // Plays exactly one frame, because flag 1543 can only be seen between the frame that sets it
    // and the one that takes it.
    kit->play(1);
    EXPECT_EQ(step(), c.end_step);
    EXPECT_TRUE(flag(1543)) << "the skip's own hand-shake, taken on the next frame";
    kit->play(1);
    EXPECT_EQ(scene().active, 0) << "skip at " << c.skip_at_step;
    EXPECT_TRUE(flag(6));
    EXPECT_EQ(player().saved_pos[0], 6274);
  }
}

// ---- the officer ----
class Officer : public LandingScene {
 protected:
  void SetUp() override {
    LandingScene::SetUp();
    list(11, {0, 1});
    // Neither list is spawned by hand; the scene brings in its own records, and after a skip those
    // of list 12 are live.
    list(12, {0, 1});
    cue_script(0x801162EC, {{1, 0, -1, step_scripts()}, {2, 0, 6, step_scripts()}, {0xFF, 0, -1, idle_cue()}});
    KitScenePlay::camera_script(0x8011630C);
    KitScenePlay::camera_script(0x8011639C);
    start(4);
  }
};

TEST_F(Officer, PlacementsAndSlotYawsFollowFlag22) {
  struct Case {
    bool flag_22;
    i16 start_x, slot0_yaw, slot1_yaw;
  } cases[] = {{false, 5899, 1895, 1831}, {true, 7388, 3000, 2048}};
  for (const Case& c : cases) {
    SetUp();
    // Has to come after SetUp and before the first frame, because that frame already picks the
    // start position by this flag.
    if (c.flag_22) set_flags({22});
    kit->play(1);
    EXPECT_EQ(player().saved_pos[0], c.start_x);
    kit->play_until([] { return step() == 5; }, 300);
    ASSERT_EQ(step(), 5);
    EXPECT_EQ(static_cast<i16>(ps1_r16(slot(0) + 0x56)), c.slot0_yaw);
    EXPECT_EQ(static_cast<i16>(ps1_r16(slot(1) + 0x56)), c.slot1_yaw);
    const u32 n = kit->play_until([] { return scene().active == 0; }, 400);
    EXPECT_LE(n, 400u) << "flag 22 " << c.flag_22;
    EXPECT_TRUE(flag(23));
    EXPECT_EQ(kit->messages, (std::vector<i32>{94, 71}));
  }
}

TEST_F(Officer, ASkipPlacesThePlayerByFlag22AndEndsAfterTheWindow) {
  set_flags({904});
  kit->press_start(2);
  kit->play(2);
  EXPECT_EQ(step(), 7);
  // Flag 22 is clear in this test, so this is the position for the clear case.
  EXPECT_EQ(player().saved_pos[0], 5648);
  EXPECT_EQ(player().saved_angle[1], 4047);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(lists_live(), (std::vector<u32>{12, 12}));
  // Step 7 holds the scene until the window is done, so the end comes a few frames after the skip.
  kit->play(3);
  EXPECT_EQ(scene().active, 0);
  EXPECT_TRUE(flag(23));
}

}  // namespace
