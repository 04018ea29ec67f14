// Talks with the talk NPC and the talk object as the player has them: the
// selection written by the player's target seek (or by a scene for the set-up
// that leaves no ReachBox), the real camera hold and blend, the message
// request served by the player's step, window 0 as the text engine leaves it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/game/stage/town/town_fixture.h"

namespace {

constexpr u8 kKind = 36;
constexpr u8 kHeld = 0x40;

class Talk : public TownTest {
 protected:
  // A record of kind `kind` run by `fn` at (1000, -1, 1000), turned `off`
  // from the bearing to the player, who stands 128 in front of it (within
  // reach of a box), with message `message`; its first frame runs.
  Ps1Address talker(StgRoutine* fn, i32 off, u8 message = 21) {
    kind_runs(kKind, fn);
    player_at(1000, -1, 872, 2048);
    const Ps1Address r = villager(kKind, {message, 0, 0, 0}, 1000, -1, 1000);
    bearing_ = Bearing_between_svec(r + 0x14, P + 0x14);
    act(r).angle[1] = c_s16(c_angle(bearing_ + off));
    frame();
    // The joint-0 point the draw leaves.
    ps1_store<i16>(r + 0x180, 1003);
    ps1_store<i16>(r + 0x182, -70);
    ps1_store<i16>(r + 0x184, 997);
    return r;
  }
  i32 off(Ps1Address r) const { return c_s16(c_angle(yaw(r) - bearing_ + 2048) - 2048); }
  i32 bearing_ = 0;
  static u8 mode(Ps1Address r) { return act(r).mode; }
  static bool held() { return (player().control_flags & kHeld) != 0; }
  static bool drawn() { return (player().flags & 2) != 0; }
  static bool moving() { return func_8003A13C() == 1; }
  static bool pending() { return player_message_request().pending != 0; }
  static i32 word(Ps1Address a) { return ps1_load<i32>(a); }
  // The held camera point written at the selection.
  static void expect_camera_point(Ps1Address at) {
    EXPECT_EQ(word(at), 1003);
    EXPECT_EQ(word(at + 4), -102);
    EXPECT_EQ(word(at + 8), 997);
  }
  // Frames of the turn, each "|step|" the yaw moved, until the yaw stands.
  std::string turn_steps(Ps1Address r) {
    std::string out;
    for (int f = 0; f < 40; ++f) {
      const i16 before = yaw(r);
      frame();
      const i32 s = std::abs(c_s16(c_angle(yaw(r) - before + 2048) - 2048));
      if (s == 0) break;
      out += (out.empty() ? "" : " ") + std::to_string(s);
    }
    return out;
  }
};

struct NpcOverlay {
  u32 stage;
  StgRoutine* step;
  Ps1Address probe, camera;
};
const NpcOverlay kNpcOverlays[] = {
    {0x03, &st03::Stg_talk_npc_step, 0x801170D4, 0x8011CAA8},
    {0x06, &st06::Stg_talk_npc_step, 0x80125178, 0x8012BA10},
    {0x12, &st12::Stg_talk_npc_step, 0x80109388, 0x8010E55C},
};

// The talk NPC has no ReachBox, so the talk button does not pick it; a scene
// that writes the selection does. From straight behind (2047 off) it turns at
// 255 a frame with the last step taking the rest, opens message 42 in window
// 0 once it faces the player and the camera hold has arrived, and after the
// window closes and the camera is back behind the player releases him and
// can be selected again.
TEST_F(Talk, TheTalkNpcTalksWhenSelectedAndAgainAfterwards) {
  for (const NpcOverlay& o : kNpcOverlays) {
    SCOPED_TRACE(o.stage);
    SetUp();
    overlay(o.stage);
    const Ps1Address r = talker(o.step, 2047);
    EXPECT_EQ(mode(r), 1);
    EXPECT_EQ(act(r).unk_10, 0);
    EXPECT_EQ(act(r).collision_vec, o.probe);
    EXPECT_EQ(act(r).vel[0], 128);
    EXPECT_EQ(act(r).scale[1], 512);
    EXPECT_EQ(act(r).colour, 0x4210);
    EXPECT_EQ(contact_types(), "1");
    talk();
    EXPECT_EQ(mode(r), 1);
    EXPECT_EQ(player().reach_target, 0u);

    frame(false, r);
    EXPECT_EQ(mode(r), 2);
    EXPECT_EQ(target(r), 255);  // the turn rate: 2047 >> 3
    EXPECT_TRUE(held());
    EXPECT_FALSE(drawn());
    EXPECT_EQ(player().reach_target, 0u);
    expect_camera_point(o.camera);
    EXPECT_TRUE(moving());
    EXPECT_EQ(turn_steps(r), "255 255 255 255 255 255 255 262");
    EXPECT_EQ(off(r), 0);
    EXPECT_EQ(mode(r), 2);  // facing, but the camera still moves
    const int opened = frames_until([&] { return mode(r) == 3; });
    ASSERT_GT(opened, 0);
    EXPECT_FALSE(moving());
    EXPECT_TRUE(window0_open());
    EXPECT_EQ(message_window(0).message, 42);
    EXPECT_EQ(clip(r), 8);
    frames(5);
    EXPECT_EQ(mode(r), 3);
    end_message();
    frame();
    EXPECT_EQ(mode(r), 4);
    EXPECT_TRUE(moving());  // the blend back behind the player
    EXPECT_TRUE(held());
    ASSERT_GT(frames_until([&] { return mode(r) == 1; }), 0);
    EXPECT_FALSE(moving());
    EXPECT_FALSE(held());
    EXPECT_TRUE(drawn());
    EXPECT_EQ(contact_types(), "1");
    frame(false, r);
    EXPECT_EQ(mode(r), 2);
  }
}

// Below 8 units off the rate is 0: no turn, the message opens as the camera
// arrives. A scene release that sets mode 2 makes an unselected NPC talk.
TEST_F(Talk, TheTalkNpcBelowEightUnitsAndOnASceneRelease) {
  overlay(0x03);
  const Ps1Address r = talker(&st03::Stg_talk_npc_step, 7);
  frame(false, r);
  EXPECT_EQ(target(r), 0);
  ASSERT_GT(frames_until([&] { return mode(r) == 3; }), 0);
  EXPECT_EQ(off(r), 7);
  EXPECT_EQ(message_window(0).message, 42);

  SetUp();
  overlay(0x03);
  const Ps1Address s = talker(&st03::Stg_talk_npc_step, 0);
  act(s).mode = 2;
  frame();
  EXPECT_EQ(mode(s), 3);
  EXPECT_TRUE(window0_open());
  EXPECT_EQ(message_window(0).message, 42);
}

// The chosen message goes through the request (options 3), and the talk ends
// when the request is no longer pending, whatever window 0 shows.
TEST_F(Talk, TheChosenMessageIsRequestedAndWaitedFor) {
  struct Case {
    u32 stage;
    StgRoutine* step;
    Ps1Address reach, camera;
    u8 message;
  };
  for (const Case& c : {Case{0x04, &st04::Stg_talk_npc_step_via_request, 0x8010C98C, 0x80111D50, 63},
                        Case{0x0F, &st0f::Stg_talk_npc_step_via_request, 0x80106138, 0x801061B0, 34}}) {
    SCOPED_TRACE(c.stage);
    SetUp();
    overlay(c.stage);
    func_8001DA8C(1550);  // stage 4's gate warning given: its chooser's 63; stage 0x0F's first talk: 34
    reach_box(c.reach);
    const Ps1Address r = talker(c.step, 1024);
    act(r).angle[1] = c_s16(c_angle(bearing_ + 1024));  // after a set-up that may set its own yaw
    EXPECT_EQ(mode(r), 1);
    talk();
    EXPECT_EQ(mode(r), 2);
    EXPECT_TRUE(held());
    EXPECT_EQ(target(r), 128);
    expect_camera_point(c.camera);
    ASSERT_GT(frames_until([&] { return mode(r) == 3; }), 0);
    EXPECT_EQ(off(r), 0);
    EXPECT_TRUE(pending());
    EXPECT_EQ(player_message_request().options, 3);
    EXPECT_EQ(player_message_request().message, c.message);
    EXPECT_EQ(player_message_request().requester, r + 0x14);
    frame();
    EXPECT_TRUE(window0_open());
    EXPECT_EQ(message_window(0).message, c.message);
    end_message();
    frame();
    EXPECT_EQ(mode(r), 4);
    ASSERT_GT(frames_until([&] { return mode(r) == 1; }), 0);
    EXPECT_FALSE(held());
    EXPECT_TRUE(drawn());
  }
}

// The talk object never turns; it posts its spawn message (options 5) once
// the camera has arrived. The player's step serves the request before the
// pools, so window 0 is open by the object's next frame and it waits on it.
// The answer is the low byte of the text status, stale or not: non-zero
// releases the player and sets the object up again; 0 keeps him held and
// hands the area back to its intro.
TEST_F(Talk, TheTalkObjectHandsBackOnItsAnswer) {
  struct Case {
    u32 stage;
    StgRoutine* step;
    Ps1Address reach, camera;
    u8 answer;
  };
  for (const Case& c : {Case{0x03, &st03::Stg_talk_object_step, 0x8011716C, 0x8011CAE8, 1},
                        Case{0x1B, &st1b::Stg_talk_object_step, 0x8010E7B4, 0x80113E74, 0},
                        Case{0x03, &st03::Stg_talk_object_step, 0x8011716C, 0x8011CAE8, 0}}) {
    SCOPED_TRACE(c.stage * 10 + c.answer);
    SetUp();
    overlay(c.stage);
    reach_box(c.reach);
    ps1_w8(0x800989FC, 0xAA);
    func_8001DA8C(0x1FF);
    const Ps1Address r = talker(c.step, 512, 33);
    EXPECT_EQ(state(r), 1);
    EXPECT_EQ(act(r).unk_10, static_cast<i32>(c.reach));
    EXPECT_EQ(clip(r), 3);
    act(r).mode = 2;  // a scene release does nothing to it
    frame();
    EXPECT_EQ(state(r), 1);
    EXPECT_FALSE(pending());
    talk();
    EXPECT_EQ(state(r), 2);
    EXPECT_TRUE(held());
    expect_camera_point(c.camera);
    ASSERT_GT(frames_until([&] { return state(r) == 3; }), 0);
    EXPECT_FALSE(moving());
    EXPECT_EQ(player_message_request().options, 5);
    EXPECT_EQ(player_message_request().message, 33);
    frame();
    EXPECT_TRUE(window0_open());
    EXPECT_EQ(state(r), 3);
    ps1_w8(kTextStatusWord, c.answer);
    end_message();
    frame();
    EXPECT_EQ(state(r), 4);
    ASSERT_GT(frames_until([&] { return state(r) != 4; }), 0);
    EXPECT_EQ(off(r), 512);
    EXPECT_TRUE(drawn());
    if (c.answer != 0) {
      EXPECT_EQ(state(r), 0);
      EXPECT_FALSE(held());
      EXPECT_EQ(ps1_r8(0x800989FC), 0xAA);
      EXPECT_EQ(Sce_flag_test(0x1FF), 1);
      frame();
      EXPECT_EQ(state(r), 1);
    } else {
      EXPECT_EQ(state(r), 5);
      EXPECT_TRUE(held());
      EXPECT_EQ(ps1_r8(0x800989FC), 0);
      EXPECT_EQ(Sce_flag_test(0x1FF), 0);
      frames(3);
      EXPECT_EQ(state(r), 5);
      EXPECT_EQ(contact_types(), "1");
    }
  }
}

}  // namespace
