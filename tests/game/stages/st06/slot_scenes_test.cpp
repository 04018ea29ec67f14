// The city hall's sprite dialogue and three-slot scene played through the
// scene driver: speakers and message order, the speaker's talking clip, the
// skip and its lock, the slot routines' flag hand-overs and the closing
// request into area 1.
#include "tests/game/stages/st06/city_hall_fixture.h"

namespace city_hall {
namespace {

constexpr u8 kDialogueScene = 20, kSlotScene = 21;
constexpr Ps1Address kCameras = 0x80162000, kSlotSceneCues = 0x80123130;

class CityHallSlotScenes : public CityHallTest {
 protected:
  // The base set-up runs first, so the routine tables, cue lists and spawn records below are
  // written over whatever it leaves. Both scenes are registered here, and a test then starts one
  // by its number alone.
  void SetUp() override {
    CityHallTest::SetUp();
    KitScenePlay::scene(kDialogueScene, game_fn_addr(st06::St06_setup_or_step_sprite_dialogue));
    KitScenePlay::scene(kSlotScene, game_fn_addr(st06::St06_step_scene_and_object_slots));
    kit_words(0x801228A8, {game_fn_addr(st06::Stg_city_hall_step_three_actor_scene)});
    kit_words(0x80123188, {game_fn_addr(st06::St06_step_stage_flag_607_turn),
                           game_fn_addr(st06::St06_step_flag_608_actor_modes),
                           game_fn_addr(st06::St06_step_timed_actor_mode_flag_609)});
    // Four camera parts, each only ending.
    for (u32 p = 0; p < 4; ++p) ps1_w32(0x80122894 + 4 * p, KitScenePlay::camera_script(kCameras + 0x10 * p));
    ps1_w32(0x80123140, 0xFF000000);
    const u32 scripts = game_fn_addr(st06::Stg_step_camera_and_scene_scripts_b);
    KitScenePlay::cues(0x80122744, {{1, 0, 4, scripts}, {0xFF, 0xFF, -1, scripts}});
    KitScenePlay::cues(0x80122754, {{2, 0, 3, scripts}, {0xFF, 0xFF, -1, scripts}});
    KitScenePlay::cues(kSlotSceneCues, {{1, 0, -1, scripts}});
    // The two records lie 0x14 bytes apart (0x8012271C + 0x14 = 0x80122730) and carry the numbers
    // 0 and 1, the indexes at which the dialogue test finds their actors in scene().slots.
    spawn_record(0x8012271C, 0, kSceneActorKind, 100, 100);
    spawn_record(0x80122730, 1, kSceneActorKind, 140, 100);
  }
  static u8 sub_step() { return ps1_r8(kSceneWorkAddr + 5); }
  // Changes bit 21 of the shared text status word and keeps the other bits, since the tests also
  // read bit 27 of that word to learn whether a window is open.
  static void talk_bit(bool on) {
    const u32 w = ps1_r32(kTextStatusWord);
    ps1_w32(kTextStatusWord, on ? w | (1u << 21) : w & ~(1u << 21));
  }
};

TEST_F(CityHallSlotScenes, SpriteDialogueWaitsForPlayThenAlternatesItsSpeakersAndEndsWithTheDefaultPair) {
  KitScenePlay kit(6, game_fn_addr(st06::Stg_area_handler_run));
  kit.fade_frames = 3;
  kit.byte_field("speaker", kSceneWorkAddr + 0x0A);
  Scene_start_transition(kDialogueScene);
  // The game state's sub-state has not been set to 2 yet, so these 20 frames may place the player
  // and the actors but must leave the sub-step at 0.
  kit.play(20);
  ASSERT_EQ(ps1_r8(kSceneWorkAddr + 4), 1) << "the player was held and placed";
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x14 + 4), -140);
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x56), 2048);
  EXPECT_EQ(sub_step(), 0) << "no part before the game state's sub-state is 2";
  const Ps1Address a = scene().slots[0], b = scene().slots[1];
  ASSERT_TRUE(live(a) && live(b));
  EXPECT_EQ(ps1_r32(st06::kCityHallPairWords), a);
  EXPECT_EQ(ps1_r32(st06::kCityHallPairWords + 4), b);

  talk_bit(true);
  kit.play(1);
  EXPECT_EQ(ps1_r8(a + 0xAC) | ps1_r8(b + 0xAC), 0) << "speaker 0 marks nobody";
  talk_bit(false);

  ps1_w8(kGameStateBlockAddr + 1, 2);
  // Speaker 2 first comes up with the second message, and it stands for the actor in slot 1. Only
  // b may take clip 8 once the talk bit is on, while a keeps 0.
  kit.play_until([] { return ps1_r8(kSceneWorkAddr + 0x0A) == 2; }, 100);
  talk_bit(true);
  kit.play(2);
  EXPECT_EQ(ps1_r8(b + 0xAC), 8);
  EXPECT_EQ(ps1_r8(b + 0xAD), 255);
  EXPECT_EQ(ps1_r8(a + 0xAC), 0);
  talk_bit(false);

  EXPECT_LT(kit.play_until([] { return scene().active == 0; }, 400), 401u);
  EXPECT_EQ(kit.messages, (std::vector<i32>{12, 13, 14, 15, 16, 17, 18}));
  // The leading 0 is the value before the first message. The seven values after it pair with
  // messages 12 to 18, so the odd count makes speaker 1 both open and close the talk.
  EXPECT_EQ(kit.history("speaker"), (std::vector<i64>{0, 1, 2, 1, 2, 1, 2, 1}));
  EXPECT_EQ(kit.fades, std::vector<std::string>{}) << "the closing fade is the skip's";
  EXPECT_FALSE(live(a) || live(b)) << "the scene actors were freed";
  // The pair words are read again because the end of the scene replaces the actors: a and b now
  // name freed records, and the words must point at two new live ones.
  const Ps1Address p0 = ps1_r32(st06::kCityHallPairWords), p1 = ps1_r32(st06::kCityHallPairWords + 4);
  ASSERT_TRUE(live(p0) && live(p1));
  // Read as a little-endian halfword, this checks two bytes at once: the kind at +2 and the value
  // 1 at +3.
  EXPECT_EQ(ps1_r16(p0 + 2), 0x0100 | kSceneActorKind);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_TRUE(flag(896 + kDialogueScene));
}

TEST_F(CityHallSlotScenes, SpriteDialogueSkipClosesTheWindowAndFadesOutUntilItsLockIsSet) {
  game_block().skip_any_scene = 1;
  ps1_w8(kGameStateBlockAddr + 1, 2);
  struct Case {
    i32 skip_at_message;  // the message open when Start is pressed
    std::vector<i32> messages;
    std::vector<std::string> fades;
  };
  // A skip at message 14 cuts the list there and runs two fades. At message 18, the last one, the
  // lock is already set, so the same press changes nothing and no fade is recorded.
  const Case cases[] = {
      {14, {12, 13, 14}, {"fade 9", "fade 1"}},
      {18, {12, 13, 14, 15, 16, 17, 18}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skip_at_message);
    // Each case starts from emptied actor pools and a new kit, so actors, messages and fades of
    // the case before cannot enter its results.
    Pool_reset_actor_pools(1);
    KitScenePlay kit(6, game_fn_addr(st06::Stg_area_handler_run));
    kit.message_frames = 4;
    kit.fade_frames = 3;
    Scene_start_transition(kDialogueScene);
    const i32 m = c.skip_at_message;
    // Both the open bit and the message number are tested, so that the press falls while that very
    // message is on show.
    kit.play_until([m] { return (ps1_r32(kTextStatusWord) & (1u << 27)) && message_window(0).message == m; }, 400);
    kit.press_start(kit.frame_number() + 1);
    kit.play(1);
    if (m == 14) {
      EXPECT_EQ(ps1_r32(kTextStatusWord) & (1u << 27), 0u) << "the window closed at the skip";
      EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0B), 0x81);
      EXPECT_EQ(sub_step(), 20);
    }
    EXPECT_LT(kit.play_until([] { return scene().active == 0; }, 400), 401u);
    EXPECT_EQ(kit.messages, c.messages);
    EXPECT_EQ(kit.fades, c.fades);
    if (m == 14) EXPECT_EQ(kit.discs, std::vector<std::string>{"disc 2.0.1"}) << "the stream stopped";
    EXPECT_TRUE(live(ps1_r32(st06::kCityHallPairWords)));
    fade_kit::clear();
  }
}

class CityHallThreeSlotScene : public CityHallSlotScenes {
 protected:
  void SetUp() override {
    CityHallSlotScenes::SetUp();
    // The records of slots 3 and 4 of the stage's slot table, tracked.
    for (u32 s : {3u, 4u}) {
      const Ps1Address r = KitScenePlay::slot_record(s, kSceneActorKind, st06::kCityHallSlotTable);
      // The mask counts slots from its top bit: slot 3 gives 0x10000000 and slot 4 gives
      // 0x08000000. The first test expects the whole mask to be 0 after the scene has released
      // both records.
      ps1_w32(st06::kCityHallSpawnedMask, ps1_r32(st06::kCityHallSpawnedMask) | (0x80000000u >> s));
      rec_[s] = r;
    }
  }
  // Indexed by slot number, so only entries 3 and 4 are filled and 0 to 2 stay 0.
  Ps1Address rec_[5] = {};
};

TEST_F(CityHallThreeSlotScene, SlotRoutinesHandOverThroughTheirFlagsAndTheSceneRequestsArea1) {
  KitScenePlay kit(6, game_fn_addr(st06::Stg_area_handler_run));
  kit.fade_frames = 3;
  for (u32 f : {1540u, 1543u, 1544u, 1545u}) kit.flag_field(f);
  kit.field("yaw", [] { return h16(kPlayerRecordAddr + 0x442); });
  kit.byte_field("state3", rec_[3] + 9);
  kit.byte_field("state4", rec_[4] + 9);
  // The flags are raised before the scene starts so that its clearing can be seen. Without this,
  // the check that 1540 and 1545 are off would pass even if the scene never touched them.
  set_flags({1540, 1543, 1545});
  Scene_start_transition(kSlotScene);
  kit.play(3);
  EXPECT_EQ(kit.messages, std::vector<i32>{10});
  EXPECT_FALSE(flag(1540) || flag(1545)) << "cleared at the start";
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x14), 600);
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x18), 2100);
  EXPECT_EQ(h16(rec_[3] + 0x56), 512);
  // Message 10 closed: flag 1544 went to the slot-3 actor, which raised 1543
  // for the player's turn.
  EXPECT_EQ(ps1_r8(rec_[3] + 9), 3);
  kit.play(60);
  EXPECT_EQ(h16(kPlayerRecordAddr + 0x442), 2448 - 720);
  // The history holds the starting yaw as well as each change: 2448 down to 2448 - 15 * 48 = 1728
  // gives 16 values.
  EXPECT_EQ(kit.history("yaw").size(), 16u) << "15 steps of -48";
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), 48);

  // The other side raises 1544 twice more: the second turn, then message 11.
  kit.set_flag(kit.frame_number() + 2, 1544);
  kit.play(4);
  EXPECT_EQ(h16(rec_[3] + 0x56), 0);
  EXPECT_EQ(ps1_r8(rec_[3] + 0x0D), 1);
  kit.set_flag(kit.frame_number() + 2, 1544);
  kit.play(3);
  EXPECT_EQ(ps1_r8(rec_[3] + 9), 1);
  EXPECT_EQ(kit.messages, (std::vector<i32>{10, 11}));
  kit.play(12);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(kit.fades, std::vector<std::string>{"fade 10"});
  const StageChangeRequest& r = stage_change_request();
  EXPECT_EQ(r.mode, 2);
  EXPECT_EQ(r.target_stage, 6);
  EXPECT_EQ(r.target_area, 1);
  EXPECT_EQ(r.fade_in, 2);
  EXPECT_EQ(r.fade_out, 255);
  EXPECT_FALSE(live(rec_[3]) || live(rec_[4])) << "the tracked records were released";
  // Slot entries are 12 bytes long, and a clear bit 0 in the first byte counts as stopped.
  for (u32 s = 0; s < 3; ++s) EXPECT_EQ(ps1_r8(0x8012B990 + 12 * s) & 1, 0) << "slot " << s << " stopped";
  EXPECT_EQ(ps1_r32(st06::kCityHallSpawnedMask), 0u);
}

TEST_F(CityHallThreeSlotScene, TimedSlotRestartsItsActorAfter599FramesAndASkipWorksOnlyBeforeTheFade) {
  KitScenePlay kit(6, game_fn_addr(st06::Stg_area_handler_run));
  kit.byte_field("state4", rec_[4] + 9);
  Scene_start_transition(kSlotScene);
  kit.message_frames = 0;
  // The two checks bracket the limit: after 598 frames the actor is still in state 0, after 600 it
  // is in state 2. The history then shows that it passed through no state between them.
  kit.play(598);
  EXPECT_EQ(ps1_r8(rec_[4] + 9), 0);
  kit.play(2);
  EXPECT_EQ(ps1_r8(rec_[4] + 9), 2) << "the timer ran out on its 599th count";
  EXPECT_EQ(kit.history("state4"), (std::vector<i64>{0, 2}));

  game_block().skip_any_scene = 1;
  kit.press_start(kit.frame_number() + 1);
  // The skip takes two frames to work through: the first closes the windows, and in the second
  // step 2 consumes flag 1540 and moves on to step 3.
  kit.play(1);
  EXPECT_EQ(ps1_r32(kTextStatusWord) & (1u << 27), 0u) << "every window closed";
  kit.play(1);
  EXPECT_FALSE(flag(1540)) << "step 2 took the skip's flag";
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 6), 3);
  // The same press is repeated in step 3. Flag 1540 must stay off and the step unchanged, and the
  // single recorded fade shows that the fade was not started again.
  kit.press_start(kit.frame_number() + 1);
  kit.play(1);
  EXPECT_FALSE(flag(1540)) << "no skip while the fade runs";
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 6), 3);
  EXPECT_EQ(kit.fades, std::vector<std::string>{"fade 10"});
}

}  // namespace
}  // namespace city_hall
