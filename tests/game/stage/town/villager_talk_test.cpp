// Talking to villagers as the player does: the talk button through the
// player's target seek, the message request served by the player's request
// step, the text engine's window and cue bits written by the test, and the
// villager resuming its own behaviour where the talk took it.
#include <gtest/gtest.h>

#include "tests/game/stage/town/town_fixture.h"

namespace {

class VillagerTalk : public TownTest {
 protected:
  // A villager at (1000, -1, 1000) turned `off` from the bearing to the
  // player, who stands 128 in front of it (toward -z) facing it: within reach
  // of its box. Headings in these tests are given from that bearing.
  Ps1Address talker(u8 kind, u8 bits, i32 off, u8 message = 21) {
    player_at(1000, -1, 872, 2048);
    const Ps1Address r = villager(kind, {message, bits, 0, 0}, 1000, -1, 1000);
    bearing_ = Bearing_between_svec(r + 0x14, P + 0x14);
    act(r).angle[1] = c_s16(c_angle(bearing_ + off));
    frame();
    return r;
  }
  // The villager's heading from the bearing to the player.
  i32 off(Ps1Address r) const { return c_s16(c_angle(yaw(r) - bearing_ + 2048) - 2048); }
  i32 bearing_ = 0;
  static bool pending() { return player_message_request().pending != 0; }
  static bool player_drawn() { return (player().flags & 2) != 0; }
};

// Kind 5 idles (standing-time row 30 frames); it is picked 512 units turned
// away, turns to the player at 64 a frame, gestures on the text's cue, and
// after the message turns back and idles on from its step and timer.
TEST_F(VillagerTalk, APlainTalkTurnsGesturesAndResumes) {
  for (u32 stage : {0x03u, 0x1Au}) {
    SCOPED_TRACE(stage);
    SetUp();
    overlay(stage);
    const Ps1Address r = talker(5, 0x00, 512);
    ASSERT_EQ(step(r), 1);
    EXPECT_EQ(contact_types(), "1");
    talk();
    EXPECT_EQ(state(r), 4);
    EXPECT_EQ(npc(r).face_step, 1);
    EXPECT_EQ(npc(r).flags, kNpcTalking);
    EXPECT_EQ(npc(r).face_rate, 64);
    EXPECT_EQ(npc(r).select_yaw, c_angle(bearing_ + 512));
    EXPECT_TRUE(pending());
    EXPECT_EQ(player_message_request().message, 21);
    EXPECT_EQ(player_message_request().requester, r + 0x14);
    EXPECT_EQ(contact_types(), "3");
    frame();  // the player's request step opens the message and holds him
    EXPECT_TRUE(window0_open());
    EXPECT_EQ(message_window(0).message, 21);
    EXPECT_EQ(player().state, 16);
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(off(r), 448);
    frames(7);
    EXPECT_EQ(off(r), 0);  // facing the player after eight frames
    frames(3);
    EXPECT_EQ(off(r), 0);
    gesture_cue();
    frame();
    EXPECT_EQ(npc(r).face_step, 2);
    EXPECT_EQ(clip(r), 8);
    frames(9);
    EXPECT_EQ(npc(r).face_step, 2);
    frame();  // the action clip has ended
    EXPECT_EQ(npc(r).face_step, 1);
    EXPECT_EQ(clip(r), 0);
    end_message();
    frame();
    EXPECT_FALSE(pending());
    EXPECT_EQ(npc(r).face_step, 3);
    EXPECT_EQ(npc(r).flags, 0);
    frames(8);
    EXPECT_EQ(off(r), 512);
    EXPECT_EQ(state(r), 4);
    frame();
    EXPECT_EQ(state(r), 0);
    EXPECT_EQ(step(r), 1);
    EXPECT_EQ(npc(r).flags, kNpcSelectable);
    EXPECT_EQ(npc(r).timer, 30);  // as the talk found it
    frame();
    EXPECT_EQ(npc(r).timer, 29);
    EXPECT_EQ(contact_types(), "1");
  }
}

// How a plain talk ends: the frames from the message's end to the resume
// and the heading then, by the behaviour bits, the interrupted step and the
// angle to the player at the start.
TEST_F(VillagerTalk, TheTurnBackFollowsItsRules) {
  struct Case {
    const char* what;
    u8 bits;
    i32 yaw;
    u8 step, clip;  // forced before the talk (0xFF: as it stands)
    i16 yaw_in_talk;
    int frames_to_resume;
    i16 yaw_at_resume;
  } cases[] = {
      {"plain", 0x00, 512, 0xFF, 0xFF, 0, 10, 512},
      {"bit 6: no turn to the player", 0x40, 512, 0xFF, 0xFF, 512, 2, 512},
      {"bit 7: no turn back", 0x80, 512, 0xFF, 0xFF, 0, 2, 0},
      {"within 7 units: a rate of 0", 0x00, 7, 0xFF, 0xFF, 7, 2, 7},
      {"8 units: a rate of 1", 0x00, 8, 0xFF, 0xFF, 0, 10, 8},
      {"walking in a turning step", 0x01, 512, 4, 1, 0, 2, 0},
      {"walking in a walking step", 0x01, 512, 2, 1, 0, 10, 512},
      {"clip 3 in step 5", 0x01, 512, 5, 3, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    overlay(3, 200);
    const Ps1Address r = talker(5, c.bits, c.yaw);
    if (c.step != 0xFF) {
      act(r).step = c.step;
      ps1_w8(r + 0xAC, c.clip);
      ps1_w8(r + 0xAD, c.clip);
    }
    talk();
    frames(8);
    EXPECT_EQ(off(r), c.yaw_in_talk);
    gesture_cue();  // ignored with bit 6
    frames(3);
    EXPECT_EQ(clip(r), (c.bits & 0x40) ? 0 : 8);
    end_message();
    const int f = frames_until([&] { return state(r) != 4; });
    EXPECT_EQ(f, c.frames_to_resume);
    EXPECT_EQ(off(r), c.yaw_at_resume);
    if (c.step != 0xFF) EXPECT_EQ(step(r), c.step);
  }
}

// A message posted outside play is dropped: the talk ends at once.
TEST_F(VillagerTalk, ATalkOutsidePlayEndsAtOnce) {
  overlay(3);
  const Ps1Address r = talker(5, 0x00, 0);
  game_block().state = kStateSave;
  talk();
  EXPECT_FALSE(pending());
  game_block().state = kStatePlay;
  frame();
  EXPECT_EQ(npc(r).face_step, 3);
  frame();
  EXPECT_EQ(state(r), 0);
}

// Kind 52 answers from the front as a plain talk; from behind it shows the
// next message with clip 3 or 4 by the side the player stands on, then plays
// clip 5 or 6 to its end and resumes without turning.
TEST_F(VillagerTalk, KindFiftyTwoTellsFrontFromBehind) {
  struct Case {
    const char* what;
    i32 px, pz, pyaw;
    u8 face_step, clip, message, after_clip;
  } cases[] = {
      {"front", 1000, 872, 2048, 1, 0, 21, 0},
      {"behind, on its left", 990, 1128, 0, 4, 3, 22, 5},
      {"behind, on its right", 1010, 1128, 0, 4, 4, 22, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    overlay(3);
    player_at(c.px, -1, c.pz, c.pyaw);
    const Ps1Address r = villager(52, {21, 0x00, 0, 0}, 1000, -1, 1000, 0);
    frame();
    talk();
    EXPECT_EQ(state(r), 6);
    EXPECT_EQ(npc(r).face_step, c.face_step);
    EXPECT_EQ(clip(r), c.clip);
    EXPECT_EQ(player_message_request().message, c.message);
    frames(3);
    end_message();
    frame();
    EXPECT_EQ(clip(r), c.after_clip);
    if (c.face_step == 1) continue;  // the front ends as a plain talk
    EXPECT_EQ(npc(r).face_step, 5);
    EXPECT_EQ(npc(r).flags, 0);
    const int f = frames_until([&] { return state(r) == 0; });
    EXPECT_EQ(f, kClipFrames[c.after_clip]);
    EXPECT_EQ(yaw(r), 0);
    EXPECT_EQ(clip(r), 0);
  }
}

// Kind 17 talks under the camera's close-up with the player hidden; the talk
// leads to the save screen, and back in play message 220 of the fixed bank is
// shown; the player is drawn and given action 0 only once the camera is back.
TEST_F(VillagerTalk, KindSeventeenTalksUnderTheCameraThroughTheSaveScreen) {
  overlay(3);
  const Ps1Address r = talker(17, 0x00, 256);
  ps1_rec<CameraRecord>(kCameraRecordAddr).pitch = 300;
  talk();
  EXPECT_EQ(state(r), 7);
  EXPECT_EQ(npc(r).face_step, 1);
  EXPECT_EQ(player().state, 16);
  EXPECT_FALSE(player_drawn());
  EXPECT_EQ(clip(r), 1);  // kind 17 stands with clip 1
  const CameraRecord& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
  EXPECT_EQ(cam.move_dest[0], 256);
  EXPECT_EQ(cam.move_dest[1], bearing_) << "looking from the villager toward the player";
  EXPECT_EQ(cam.move_dest[2], 300 + 108) << "the camera's pitch raised by 108";
  EXPECT_EQ(cam.move_dest_point[1], -49);
  EXPECT_FALSE(pending());
  const int posted = frames_until([&] { return npc(r).face_step == 2; });
  EXPECT_EQ(posted, 17);  // once the camera's move is over
  EXPECT_TRUE(pending());
  EXPECT_EQ(player_message_request().options, 13);
  EXPECT_EQ(off(r), 0);  // turned to the player meanwhile
  frame();
  EXPECT_TRUE(window0_open());
  game_block().state = kStateSave;
  frame();
  EXPECT_EQ(npc(r).face_step, 3);
  frames(5);
  EXPECT_EQ(npc(r).face_step, 3);
  game_block().state = kStatePlay;
  frame();
  EXPECT_EQ(npc(r).face_step, 2);
  EXPECT_EQ(message_window(0).message, 220);
  frames(2);
  EXPECT_TRUE(pending());
  end_message();
  frame();
  EXPECT_EQ(npc(r).face_step, 4);
  EXPECT_EQ(cam.sub_mode, 2);  // blending back behind the player
  EXPECT_FALSE(player_drawn());  // option 4 leaves him hidden
  const int back = frames_until([&] { return state(r) == 0; });
  EXPECT_EQ(back, 17);  // the blend's 16 steps and its end
  EXPECT_EQ(func_8003A13C(), 0);
  EXPECT_TRUE(player_drawn());
  EXPECT_EQ(player().state, 0);
  EXPECT_EQ(player().step, 0);
  EXPECT_EQ(off(r), 256);
  EXPECT_EQ(clip(r), 1);
}

// Kind 73 gestures with clip 8 through its message and plays clip 9 after
// it; it resumes once clip 9 has ended and it faces its old heading.
TEST_F(VillagerTalk, KindSeventyThreeGesturesThroughItsTalk) {
  struct Case {
    i32 yaw;
    int frames_to_resume;
  } cases[] = {{512, 9}, {7, 7}};  // the turn back is the longer; the clip is
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    SetUp();
    overlay(3, 200);
    const Ps1Address r = talker(73, 0x80, c.yaw);  // bit 7 does not keep it from turning back
    talk();
    EXPECT_EQ(state(r), 8);
    EXPECT_EQ(clip(r), 8);
    frames(12);
    EXPECT_EQ(clip(r), 8);
    EXPECT_EQ(off(r), c.yaw == 7 ? 7 : 0);
    end_message();
    frame();
    EXPECT_EQ(clip(r), 9);
    EXPECT_EQ(npc(r).face_step, 2);
    const int f = frames_until([&] { return state(r) == 0; });
    EXPECT_EQ(f, c.frames_to_resume);
    EXPECT_EQ(off(r), c.yaw);
    EXPECT_EQ(clip(r), 0);
  }
}

// MENDED: a villager whose own state is the short talk talks as soon as the
// player comes near, ends at its own end step, and after a talk by selection
// goes on there too; its message is not posted again.
TEST_F(VillagerTalk, TheShortTalkEndsAtItsOwnEndStep) {
  overlay(3);
  const Ps1Address r = talker(5, 0x05, 512);
  EXPECT_EQ(state(r), 5);
  EXPECT_EQ(npc(r).face_step, 1);
  EXPECT_TRUE(pending());
  frames(4);
  end_message();
  frame();
  EXPECT_EQ(npc(r).face_step, 2);
  frames(20);
  EXPECT_EQ(state(r), 5);
  EXPECT_EQ(npc(r).face_step, 2);
  EXPECT_EQ(npc(r).flags, kNpcSelectable);
  EXPECT_FALSE(pending());
  EXPECT_EQ(off(r), 512);
  player().state = 0;
  talk();
  EXPECT_EQ(state(r), 4);
  frames(2);
  end_message();
  frames(20);
  EXPECT_EQ(state(r), 5);
  EXPECT_EQ(npc(r).face_step, 2);
  EXPECT_FALSE(pending());
}

// MENDED: a villager whose own state is the camera talk comes back to its
// end step every frame after its talk; the player is handed back once.
TEST_F(VillagerTalk, TheCameraTalkAsOwnStateHandsThePlayerBackOnce) {
  overlay(3);
  const Ps1Address r = talker(17, 0x07, 0);
  EXPECT_EQ(state(r), 7);
  EXPECT_EQ(player().state, 16);
  frames_until([&] { return npc(r).face_step == 2; });
  frame();
  end_message();
  frames_until([&] { return (npc(r).flags & kNpcSelectable) != 0; });
  EXPECT_EQ(player().state, 0);
  EXPECT_TRUE(player_drawn());
  player().state = 2;  // the player walks off
  player().step = 3;
  frames(5);
  EXPECT_EQ(state(r), 7);
  EXPECT_EQ(npc(r).face_step, 4);
  EXPECT_EQ(player().state, 2);
  EXPECT_EQ(player().step, 3);
}

}  // namespace
