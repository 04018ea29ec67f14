// The airship's talk actors as the play step runs them: the crew member who
// turns to the player for its message and back afterwards, and the facing
// exchange under a held camera.
#include <gtest/gtest.h>

#include "tests/game/stages/st1b/skeldane_fixture.h"

namespace skeldane {
namespace {

using namespace st1b;

// Builds a stage whose dispatch tables, models and face rows are laid by hand, so that talk actors
// run through the real scene step instead of isolated calls. The set-up links two actors into
// those tables: a class 0x40 crew member and a class 0x20 actor for the facing exchange. Tests
// take a record from a pool, place it, play frames through the kit and read its state back. The
// last test calls the step routine directly to isolate one camera value.
class SkeldaneTalk : public SkeldaneTest {
 protected:
  static constexpr Ps1Address kClass40Tables = 0x801D0800, kMesh = 0x80118E00, kRows = 0x80118F00;
  static constexpr u8 kFacingKind = 5;
  void SetUp() override {
    SkeldaneTest::SetUp();
    area_rows(0, 1, game_fn_addr(&Skeldane_step_area_05_idle), game_fn_addr(&Skeldane_check_entry_8_story));
    // The crew member's model carries face rows: section 0x10 shows one row
    // of each list, section 0x11 holds their sources.
    const KitAnimData d = models();
    kit_model_table(kStageModelEntryTableAddr, {{0x20, 0, 0, d}, {0x40, 0, 0, d}, {0x20, kFacingKind, 0, d}});
    ps1_w32(d.model + 0x70, kMesh);
    text_windows();
    // Sections are 20 bytes apart, so the source section directly follows the shown one. Bytes 0
    // and 1 hold the row counts of the two lists, and the words at 4 and 8 point to their rows.
    const Ps1Address shown = kMesh + kModelSetSectionsAt + 20 * 0x10, source = shown + 20;
    ps1_w8(shown, 1);
    ps1_w8(shown + 1, 1);
    kit_words(shown + 4, {kRows, kRows + 0x10});
    kit_words(source + 4, {kRows + 0x20, kRows + 0x30});
    // All four words differ, so a swapped list or row shows up: the first list should end up with
    // 0x11 at kRows, the second with 0x44 at kRows + 0x14.
    kit_words(kRows + 0x20, {0x11, 0x22});
    kit_words(kRows + 0x30, {0x33, 0x44});
    // Class 0x40: every kind runs the crew member's frame routine.
    ps1_w32(kScratchKindTable40, kClass40Tables);
    // All eight kinds share one list, so the crew member runs the same routine whichever of them
    // its record carries.
    for (u32 k = 0; k < 8; ++k) ps1_w32(kClass40Tables + 4 * k, kClass40Tables + 0x100);
    ps1_w32(kClass40Tables + 0x100, game_fn_addr(&Skeldane_update_talk_actor));
    kit_words(kTalkActorModes, {game_fn_addr(&Skeldane_init_talk_actor), game_fn_addr(&Skeldane_step_talk_actor),
                                game_fn_addr(&St1b_defer_class40_free_9028)});
    kit_words(kTalkActorStates, {game_fn_addr(&st1b::Stg_dispatch_state), game_fn_addr(&Skeldane_run_talk_actor_state)});
    kit_words(0x8010E910, {game_fn_addr(&Skeldane_set_actor_idle_timer), game_fn_addr(&Skeldane_count_actor_idle_timer),
                           game_fn_addr(&Stg_idle_anim_wait_b)});
    // Sixteen distinct pauses, 10 to 25.
    for (u32 i = 0; i < 16; ++i) ps1_w8(kIdlePauses + i, c_u8(static_cast<i32>(10 + i)));
    // The position in this table is the sub-state number the tests read: 0 begins the turn, 1
    // turns, 2 plays the clip, 3 restores the heading.
    kit_words(kTalkSubStates, {game_fn_addr(&Skeldane_begin_actor_talk_turn), game_fn_addr(&Skeldane_step_talk_actor_turn),
                               game_fn_addr(&Skeldane_step_talk_actor_anim_09),
                               game_fn_addr(&Skeldane_restore_talk_actor_heading)});
    // The facing-dialogue actor's kind.
    ps1_w32(kKitKindTables + 4 * kFacingKind, kKitKindTables + 0x500);
    for (u32 s = 0; s < 8; ++s) ps1_w32(kKitKindTables + 0x500 + 4 * s, game_fn_addr(&Skeldane_update_facing_dialogue_actor));
    kit_words(kFacingActorModes, {game_fn_addr(&Skeldane_init_facing_dialogue_actor), game_fn_addr(&Skeldane_step_facing_dialogue)});
    player_at(0, -1, 600);
  }
  // Writes the position twice, as 16-bit units and as 32-bit values with 16 fraction bits, and
  // both must agree: x = 300 is stored as 300 and as 0x012C0000.
  static Ps1Address place(Ps1Address r, i32 x, i32 z, i32 yaw) {
    ps1_w8(r, 3);
    const i32 at[3] = {x, -1, z};
    for (u32 i = 0; i < 3; ++i) {
      ps1_store<i16>(r + 0x14 + 2 * i, c_s16(at[i]));
      ps1_store<i32>(r + 0x1C + 4 * i, c_sll(at[i], 16));
    }
    ps1_w16(r + kRecYaw, c_u16(yaw));
    return r;
  }
  static Ps1Address crew(i32 yaw) {
    const Ps1Address r = place(Pool_take_class40_actor(), 0, 0, yaw);
    ps1_w8(r + 0x0C, 33);  // its message
    return r;
  }
  // Counts only entries below the write cursor. Setting the cursor back to the queue's start
  // therefore empties it for the next count.
  static u32 contacts_of(Ps1Address r) {
    u32 n = 0;
    for (Ps1Address a = kContactQueueAddr; a < ps1_r32(kContactQueueWriteAddr); a += sizeof(ContactRequest))
      if (ps1_r32(a) == r) ++n;
    return n;
  }
  static i32 yaw_of(Ps1Address r) { return ps1_load<i16>(r + kRecYaw); }
};

// Yaw has 4096 units to a turn, so going from 1024 to 2048 is a quarter turn.
TEST_F(SkeldaneTalk, CrewMemberTurnsToThePlayerAtARateFixedAtTheStartAndBackAfterItsMessage) {
  const Ps1Address r = crew(1024);  // the player is at a bearing of 2048
  KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
  kit.message_frames = 8;
  kit.field("state", [r] { return ps1_r8(r + kRecState); });
  kit.field("sub", [r] { return ps1_r8(r + kTalkSub); });
  kit.play(3);
  EXPECT_EQ(ps1_r16(r + kTalkFlags), kTalkArmed);
  EXPECT_EQ(ps1_r32(kRows), 0x11u) << "the face rows back on the atlas's first frame";
  EXPECT_EQ(ps1_r32(kRows + 0x14), 0x44u);
  // Taken before the talk starts, because the turn rate must stay an eighth of this first angle
  // even as the remaining angle shrinks. An angle of 1024 gives a rate of 128.
  const i32 step0 = func_80031BEC(r + 0x14, kPlayerPosAddr, yaw_of(r), 2048);
  ps1_w32(kPlayerRecordAddr + kPlayerSelected, r);
  // The talk flag of the message's text lights the nodding clip.
  kit.on_frame(6, [] { ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) | (1u << 21)); });
  kit.on_frame(7, [] { ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) & ~(1u << 21)); });
  std::vector<i32> talking_contacts;
  u32 frames = 0;
  i32 furthest = 1024;
  const i32 rate = (step0 < 0 ? -step0 : step0) / 8;
  while (frames < 60) {
    // Empties the queue before each frame, so the count covers that frame alone.
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    kit.play(1);
    ++frames;
    if (ps1_r16(r + kTalkFlags) & kTalking) talking_contacts.push_back(static_cast<i32>(contacts_of(r)));
    furthest = std::max(furthest, yaw_of(r));
    if (ps1_r8(r + kTalkSub) == 1 || ps1_r8(r + kTalkSub) == 2) EXPECT_EQ(ps1_load<i16>(r + kTalkTurnRate), rate);
    // Sub-state 3 alone is not the end: the actor is armed again only once its heading is
    // restored.
    if (ps1_r8(r + kTalkSub) == 3 && (ps1_r16(r + kTalkFlags) & kTalkArmed)) break;
  }
  EXPECT_EQ(kit.messages, (std::vector<i32>{33}));
  // The 2 between the two 1s is the nodding clip, entered when the talk bit is set and left when
  // it is cleared.
  EXPECT_EQ(kit.history("sub"), (std::vector<i64>{0, 1, 2, 1, 3}));
  // Without this check the comparison below would also pass on an empty list.
  EXPECT_FALSE(talking_contacts.empty());
  EXPECT_EQ(talking_contacts, std::vector<i32>(talking_contacts.size(), 0)) << "no contact request while talked to";
  EXPECT_GT(furthest, 1024 + rate) << "it turned toward the player";
  EXPECT_EQ(yaw_of(r), 1024) << "back at its saved heading";
  EXPECT_EQ(ps1_r8(r + kRecState), 1);
  ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
  kit.play(1);
  EXPECT_EQ(contacts_of(r), 1u);
}

TEST_F(SkeldaneTalk, WithFlag78TheCrewMemberKeepsFacingThePlayerAfterTheTalk) {
  func_8001DA8C(78);
  const Ps1Address r = crew(1024);
  KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
  kit.message_frames = 30;
  kit.play(2);
  ps1_w32(kPlayerRecordAddr + kPlayerSelected, r);
  kit.play_until([r] { return ps1_r8(r + kTalkSub) == 3; }, 80);
  // Read as soon as sub-state 3 is reached, before a turn back could have moved it.
  const i32 facing = yaw_of(r);
  EXPECT_GT(facing, 1024);
  kit.play(1);
  EXPECT_EQ(ps1_r16(r + kTalkFlags) & kTalkArmed, kTalkArmed) << "re-armed at once";
  // Ten further frames would expose a slow return to the old heading.
  kit.play(10);
  EXPECT_EQ(yaw_of(r), facing);
}

TEST_F(SkeldaneTalk, FacingExchangeOpensMessage53OnTheFirstFrameBothTurnsAreDoneAndNoCameraMoveRuns) {
  const Ps1Address r = place(Pool_take_class20_actor(), 300, 300, 0);
  // The kind byte selects the facing actor's step list, so it must be written before the first
  // frame is played.
  ps1_w8(r + 2, kFacingKind);
  KitScenePlay kit(0x1B, game_fn_addr(&st1b::Stg_run_area_scene_handler));
  kit.message_frames = 5;
  // The held player's scripted-pose mode takes his angles from the pose each frame.
  kit.each_frame = [] {
    if (ps1_r8(kPlayerRecordAddr + 8) == 3) Actor_step_scripted_pose(kPlayerRecordAddr);
  };
  struct Frame {
    i32 yaw, pose_yaw;
    bool moving;
    u8 step;
  };
  std::vector<Frame> seen;
  for (u32 f = 0; f < 150 && ps1_r8(r + kRecSlot) != 1; ++f) {
    kit.play(1);
    // The camera state is sampled after the frame, so it is what the actor sees in the next one.
    seen.push_back({yaw_of(r), ps1_load<i16>(kPlayerRecordAddr + kPoseYaw), func_8003A13C() != 0, ps1_r8(r + kRecStep)});
  }
  ASSERT_EQ(ps1_r8(r + kRecSlot), 1) << "the exchange ended";
  EXPECT_EQ(kit.messages, (std::vector<i32>{53}));
  // The message opens in the first frame whose turns stood still while no
  // camera move ran as the actor looked (the move as the frame before left it).
  size_t opened = 0;
  while (seen[opened].step < 3) ++opened;
  size_t first_still = 0;
  // Frame k qualifies if it began in step 2, neither yaw changed during it and the camera was at
  // rest after frame k - 1. If the yaws match in frames 9 and 10 but the camera still moved after
  // 9, frame 10 does not count.
  for (size_t k = 1; k < seen.size(); ++k)
    if (seen[k - 1].step == 2 && seen[k].yaw == seen[k - 1].yaw && seen[k].pose_yaw == seen[k - 1].pose_yaw &&
        !seen[k - 1].moving) {
      first_still = k;
      break;
    }
  EXPECT_EQ(opened, first_still);
  EXPECT_GT(opened, 3u) << "the turns took some frames";
  EXPECT_EQ(ps1_r8(r + kRecMode), 0) << "restarts from its set-up";
  EXPECT_EQ(ps1_r8(r + kRecStep), 0);
  EXPECT_EQ(player().flags & 2, 2);
}

// The camera swings in at the camera's current pitch, its whole word.
TEST_F(SkeldaneTalk, FacingExchangeCameraKeepsTheWholePitchWord) {
  const Ps1Address r = place(Pool_take_class20_actor(), 300, 300, 0);
  // Enters at step 1 with the fade word at zero, so a single call reaches the camera move.
  ps1_w8(r + kRecStep, 1);
  ps1_store<i16>(kFadeBusyWord, 0);
  auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
  // Needs more than 16 bits: a halfword copy would leave 0x2345.
  cam.pitch = 0x12345;
  Skeldane_step_facing_dialogue(r);
  EXPECT_EQ(ps1_r8(r + kRecStep), 2);
  EXPECT_EQ(cam.move_dest[2], 0x12345);
}

}  // namespace
}  // namespace skeldane
