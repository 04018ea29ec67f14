// Downtown's raid scenes through the real scene driver: scene 12's message
// timing, the first attack scene played to its end by its slot routines'
// flag hand-offs, skips in every step reaching the same closing path, and
// slot routines that meet an empty slot word.
#include <map>

#include "console/pad/pad.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

constexpr Ps1Address kCueEmpty = 0x80106514;  // st05's empty cue handler's row

class DowntownRaid : public DowntownTest {
 protected:
  void SetUp() override {
    DowntownTest::SetUp();
    scene_routine(12, &st05::St05_run_scene_0C_with_slots);
    scene_routine(14, &st05::St05_run_scene_0E_with_slots);
    kit_words(0x8012F458, {game_fn_addr(&st05::Stg_step_title_controller_scene),
                           game_fn_addr(&st05::Stg_step_title_continue),
                           game_fn_addr(&st05::Stg_step_attack_item_scene)});
    kit_words(0x80130638, {
                              game_fn_addr(&st05::St05_step_flag_606),
                              game_fn_addr(&st05::St05_step_flag_607),
                              game_fn_addr(&st05::St05_step_flag_608),
                              game_fn_addr(&st05::St05_step_flag_609),
                              game_fn_addr(&st05::Stg_step_raid_intro_player),
                              game_fn_addr(&st05::Stg_step_raid_dialogue_actor_1),
                              game_fn_addr(&st05::Stg_step_raid_dialogue_actor_2),
                              game_fn_addr(&st05::Stg_step_raid_dialogue_actor_3),
                              game_fn_addr(&st05::Stg_step_raid_player_approach),
                              game_fn_addr(&st05::Stg_step_raid_deploy_actor_1),
                              game_fn_addr(&st05::Stg_step_raid_deploy_actor_2),
                              game_fn_addr(&st05::Stg_step_raid_deploy_actor_3),
                          });
    // Cue scripts of empty handlers: scene 12's one record; the attack
    // scene's records, moved on twice by the talk, once by the step routine,
    // and then to the one with sub-cue 9 by the first deploy.
    cue_script(0x80130184, {{1, 0}});
    cue_script(0x80130224, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 9}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}});
    list(0, {{0, kActorKind, 0x20, 0, 0}, {1, kActorKind, 0x20, 0, 0}, {2, kActorKind, 0x20, 0, 0},
             {3, kActorKind, 0x20, 0, 0}});
    list(1, {{6, kActorKind, 0x20, 0, 0}});
    list(3, {{0, kActorKind, 0x20, 0, 0}, {1, kActorKind, 0x20, 0, 0}, {2, kActorKind, 0x20, 0, 0}});
    list(4, {{0, kActorKind, 0x20, 0, 0}, {1, kActorKind, 0x20, 0, 0}, {2, kActorKind, 0x20, 0, 0},
             {3, kActorKind, 0x20, 600, 6000}, {4, kActorKind, 0x20, 700, 6000}, {5, kActorKind, 0x20, 800, 6000}});
    list(5, {{7, kActorKind, 0x20, 0, 0}});
    ps1_w8(kPlayerRecordAddr + 0xA7, 0x80);  // his clips have ended
  }
  void cue_script(Ps1Address at, std::initializer_list<std::pair<u8, u8>> rows) {
    Ps1Address a = at;
    for (auto [cue, sub] : rows) {
      const u8 head[4] = {cue, sub, 0xFF, 0xFF};
      kit_bytes(a, head, 4);
      ps1_w32(a + 4, kCueEmpty);
      a += 8;
    }
    const u8 end[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    kit_bytes(a, end, 8);
  }
  void start(u8 id, u8 param) {
    Scene_start_transition(id);
    ps1_w8(kSceneWorkAddr + 4, param);
  }
  // One frame: the game's sub-state, Start pressed or not, the mixer serving
  // a pending fade unless `fading`, then the scene driver. A window that
  // opened is closed by the player `close_after` frames later. Returns the
  // message opened this frame, or -1.
  i32 frame(bool start_pressed = false, bool fading = false) {
    ps1_w8(kGameStateBlockAddr + 1, sub_state_);
    ps1_rec<PadState>(kPadState1).pressed = start_pressed ? PAD_START : 0;
    ps1_w8(kMixerFadeByte, fading ? 1 : 0);
    if (open_for_ >= 0 && ++open_for_ > close_after_) {
      Moji_stop_slot(0);
      ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) & ~TextStatus::kAnyOpen);
      open_for_ = -1;
    }
    const u16 before = message_window(0).message;
    const bool was_open = ps1_r32(kTextStatusWord) & TextStatus::open_bit(0);
    Scene_step_transition();
    kit_stage_frame();
    const bool now_open = ps1_r32(kTextStatusWord) & TextStatus::open_bit(0);
    if (now_open && (!was_open || message_window(0).message != before)) {
      open_for_ = 0;
      return message_window(0).message;
    }
    return -1;
  }
  u8 step() const { return ps1_r8(kSceneWorkAddr + 6); }
  u8 sub_state_ = 0;
  i32 open_for_ = -1, close_after_ = 4;
};

TEST_F(DowntownRaid, Scene12OpensItsMessagesOnTheirFramesAndCountsItsEndOnlyWithoutAMixerFade) {
  start(12, 0);
  std::vector<std::pair<u32, i32>> messages;
  u32 sub2 = 0, closed16 = 0, closed18 = 0, end = 0, counted = 0;
  std::map<u32, std::vector<u8>> states;  // the four actors' states by the message opened
  for (u32 f = 0; f < 400 && scene().active; ++f) {
    if (f == 5) sub_state_ = 2, sub2 = f;
    // A mixer fade runs for 10 frames while the scene counts its end.
    const bool fading = step() == 10 && f >= closed18 + 3 && f < closed18 + 13;
    const u8 before = step();
    const i32 m = frame(false, fading);
    if (m >= 0) messages.push_back({f, m});
    if (before == 6 && step() == 7) closed16 = f;
    if (before == 9 && step() == 10) closed18 = f;
    if (before == 10 && !fading) ++counted;
    if (!scene().active) end = f;
    if (m >= 0)
      for (u32 s = 0; s < 4; ++s) states[static_cast<u32>(m)].push_back(ps1_rec<ObjectHeader>(slot_rec(s)).state);
  }
  ASSERT_EQ(messages.size(), 4u);
  struct Want {
    i32 message;
    u32 frame;
  };
  // Message 15 on the 31st count from the frame the sub-state reads 2, 16
  // when 15's window is seen closed, 17 70 frames after 16's window is seen
  // closed, 18 when 17's is.
  const Want want[] = {{15, sub2 + 30}, {16, sub2 + 30 + 5}, {17, closed16 + 70}, {18, closed16 + 70 + 5}};
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].second, want[i].message);
    EXPECT_EQ(messages[i].first, want[i].frame);
  }
  EXPECT_EQ(counted, 137u) << "frames counted after message 18's window closed";
  EXPECT_EQ(end, closed18 + 137 + 10);
  // The slot routines follow the flags of the messages: 1542 drives actor 0
  // through states 1, 0 and 2; 1543-1545 set the others going.
  EXPECT_EQ(states[15], (std::vector<u8>{1, 0, 0, 0}));
  EXPECT_EQ(states[16], (std::vector<u8>{0, 1, 1, 1}));
  EXPECT_EQ(states[17], (std::vector<u8>{0, 1, 1, 1}));
  EXPECT_EQ(states[18], (std::vector<u8>{2, 1, 1, 1}));
  // The closing path.
  EXPECT_TRUE(flag(5));
  EXPECT_EQ(ps1_r32(st05::kSpawned.mask), 0x02000000u) << "list 1";
  EXPECT_EQ(ps1_r8(kMixerFadeByte), 32);
  EXPECT_EQ(ps1_load<i16>(st05::kCdVolumeLevel), 127);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_TRUE(flag(896 + 12));
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(ps1_r8(st05::kSceneSlots.slots + 12 * k), 0) << k;
}

TEST_F(DowntownRaid, ASkipInEveryStepOfScene12ReachesTheClosingPath) {
  for (u8 at = 3; at <= 9; ++at) {
    SCOPED_TRACE(static_cast<int>(at));
    SetUp();
    flag_on(896 + 12);  // seen before: skippable
    start(12, 0);
    sub_state_ = 2;
    bool skipped = false;
    u32 f = 0;
    for (; f < 600 && scene().active; ++f) frame(!skipped && step() == at && (skipped = true));
    ASSERT_TRUE(skipped);
    EXPECT_EQ(scene().active, 0);
    EXPECT_TRUE(flag(5));
    EXPECT_EQ(ps1_r32(st05::kSpawned.mask), 0x02000000u) << "list 1";
    EXPECT_EQ(ps1_r32(kTextStatusWord) & TextStatus::open_bit(0), 0u);
    TearDown();
  }
}

// The first attack scene played to its end: its four dialogue slots pass the
// talk on by flags, the second half's approach and three deploy routines set
// the actors down from their carriers, and the scene closes with flag 9.
TEST_F(DowntownRaid, FirstAttackScenePlaysItsTalkAndDeploysToTheEnd) {
  start(14, 1);
  std::vector<i32> messages;
  std::vector<u32> flags_at_walk;
  u32 f = 0;
  bool walked = false;
  i32 approach_moves = 0;
  for (; f < 3000 && scene().active; ++f) {
    if (f == 2) sub_state_ = 2;
    // Actor 0 signals the end of its talk pose (its kind routine's flag).
    if (ps1_r32(st05::kSceneSlots.slots + 12 + 4) == game_fn_addr(&st05::Stg_step_raid_dialogue_actor_1) &&
        ps1_r8(st05::kSceneSlots.slots + 12 + 2) == 6)
      flag_on(1567);
    const Ps1Address slot0 = st05::kSceneSlots.slots;
    const bool intro = ps1_r32(slot0 + 4) == game_fn_addr(&st05::Stg_step_raid_intro_player);
    const u8 intro_step = ps1_r8(slot0 + 2);
    const i32 z = ps1_load<i32>(kPlayerRecordAddr + 0x430);
    const i32 m = frame();
    if (m >= 0) messages.push_back(m);
    if (intro && intro_step == 13 && ps1_r8(slot0 + 2) == 14 && !walked) {
      walked = true;
      for (u32 fl : {1547u, 1548u, 1549u}) flags_at_walk.push_back(static_cast<u32>(flag(fl)));
    }
    if (ps1_r32(slot0 + 4) == game_fn_addr(&st05::Stg_step_raid_player_approach) &&
        ps1_load<i32>(kPlayerRecordAddr + 0x430) != z && ps1_r8(slot0 + 2) == 2)
      ++approach_moves;
  }
  ASSERT_EQ(scene().active, 0) << "the scene ends";
  EXPECT_TRUE(walked);
  // After the last walk starts, dialogue 3 has taken 1548 and 1547, 1549 stay.
  EXPECT_EQ(flags_at_walk, (std::vector<u32>{1, 0, 1}));
  EXPECT_TRUE(flag(1547) && flag(1549));
  // The talk in the order its flags pass it on, then the deploys' messages
  // and the closing message.
  EXPECT_EQ(messages, (std::vector<i32>{7, 6, 9, 8, 10, 11, 12, 13, 22, 23, 24, 25, 14, 15, 0, 1, 2, 3, 4}));
  EXPECT_EQ(approach_moves, 35) << "frames moved by 512 before the pause";
  EXPECT_TRUE(flag(9));
  EXPECT_EQ(step(), 7);
  EXPECT_EQ(ps1_r32(st05::kSpawned.mask), 0x01000000u) << "list 5";
}

TEST_F(DowntownRaid, ASkipInEachStepOfTheFirstAttackSceneReachesTheSameClose) {
  for (u8 at = 2; at <= 4; ++at) {
    SCOPED_TRACE(static_cast<int>(at));
    SetUp();
    flag_on(896 + 14);
    start(14, 1);
    sub_state_ = 2;
    bool skipped = false;
    std::vector<i32> messages;
    for (u32 f = 0; f < 3000 && scene().active; ++f) {
      // The other side of the hand-shakes, so that every step is reached soon.
      if (step() == 2 || step() == 4) flag_on(1551);
      if (step() == 3 && f % 8 == 0) func_8001F158();
      const i32 m = frame(!skipped && step() == at && (skipped = true));
      if (skipped && m >= 0) messages.push_back(m);
    }
    ASSERT_TRUE(skipped);
    EXPECT_EQ(scene().active, 0);
    EXPECT_TRUE(flag(9));
    EXPECT_FALSE(flag(1551));
    EXPECT_EQ(messages, std::vector<i32>{4});
    EXPECT_EQ(ps1_r32(st05::kSpawned.mask), 0x01000000u) << "list 5";
    EXPECT_EQ(ps1_load<i32>(kPlayerRecordAddr + 0x430), 7587 << 16);
    TearDown();
  }
}

TEST_F(DowntownRaid, SecondAttackSceneShowsItsMessageAndHandsFlag1568ToTheArea) {
  ps1_store<i16>(kPlayerRecordAddr + 0x14, 321);
  ps1_store<i32>(kPlayerRecordAddr + 0x1C, 321 << 16);
  ps1_store<i16>(kPlayerRecordAddr + 0x56, 777);
  flag_on(1546);
  start(14, 2);
  EXPECT_EQ(frame(), 40);
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x438), 321);
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x442), 777);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), 53);
  EXPECT_FALSE(flag(1546));
  u32 f = 1;
  while (scene().active && f < 50) frame(), ++f;
  EXPECT_EQ(f, 7u) << "window closed on frame 5, seen on 5, closed on 6";
  EXPECT_TRUE(flag(1568) && flag(1325));
}

// A list that found its pool full leaves slot words of 0: the slot routines
// go on by their flags and leave the missing records alone.
TEST_F(DowntownRaid, SlotRoutinesSkipAnEmptySlotWord) {
  const Ps1Address slot = st05::kSceneSlots.slots;
  for (u32 s = 0; s < 6; ++s) ps1_w32(st05::kSlotTable + 4 * s, 0);
  struct Case {
    i32 (*fn)(Ps1Address);
    u32 flag;
    u8 step_after;
  };
  const Case cases[] = {{&st05::St05_step_flag_606, 1542, 1},
                        {&st05::St05_step_flag_607, 1543, 1},
                        {&st05::Stg_step_raid_dialogue_actor_1, 1547, 1},
                        {&st05::Stg_step_raid_dialogue_actor_3, 1549, 1}};
  for (const Case& c : cases) {
    ps1_w16(slot + 2, 0);
    flag_on(c.flag);
    c.fn(slot);
    EXPECT_EQ(ps1_r8(slot + 2), c.step_after);
    EXPECT_FALSE(flag(c.flag));
  }
  ps1_w8(slot + 2, 3);
  ps1_w16(slot + 8, 1);
  st05::Stg_step_raid_deploy_actor_1(slot);  // sets actor 0 down from carrier 5: both missing
  EXPECT_EQ(ps1_r8(slot + 2), 4);
}

}  // namespace
}  // namespace downtown
