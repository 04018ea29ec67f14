// The stage-06 talkers: one talk on a link as the player has it, with the
// stage's mode dispatcher stood in for by the test (the link's subtype table
// names the mode routine of the talker's current mode each frame).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/game/stage/town/town_fixture.h"

namespace {

constexpr u8 kKind = 36;
constexpr u8 kTalkerHeld = 0x80;

struct Link {
  StgRoutine* frame;
  StgRoutine* modes[5];
  Ps1Address subtypes, reach, target_yaw;
};
const Link kLinks[] = {
    {&st06::Stg_talker_frame_update_1AD8,
     {&st06::Stg_talker_init_keep_f09_513C, &st06::Stg_talker_wait_select_5130,
      &st06::Stg_talker_turn_to_player_request_513C, &st06::Stg_talker_wait_request_done_513C,
      &st06::Stg_talker_turn_back_release_513C},
     0x80125150, 0x80125158, 0x8012BA08},
    {&st06::Stg_talker_frame_update_1B48,
     {&st06::Stg_talker_init_keep_f09_53DC, &st06::Stg_talker_wait_select_53D0,
      &st06::Stg_talker_turn_to_player_request_53DC, &st06::Stg_talker_wait_request_done_53DC,
      &st06::Stg_talker_turn_back_release_53DC},
     0x801253F0, 0x801253F8, 0x8012BA70},
};

class Talker : public TownTest {
 protected:
  // The frame with the link's subtype-0 entry naming the current mode's routine.
  void tframe(bool talk = false) {
    const u8 m = act(r_).mode;
    ps1_w32(link_->subtypes, m < 5 ? game_fn_addr(link_->modes[m]) : 0);
    frame(talk);
  }
  template <class F>
  int tframes_until(F done, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
      tframe();
      if (done()) return f;
    }
    return -1;
  }
  std::string turn_steps() {
    std::string out;
    for (int f = 0; f < 40; ++f) {
      const i16 before = yaw(r_);
      tframe();
      const i32 s = std::abs(c_s16(c_angle(yaw(r_) - before + 2048) - 2048));
      if (s == 0) break;
      out += (out.empty() ? "" : " ") + std::to_string(s);
    }
    return out;
  }
  u8 mode() const { return act(r_).mode; }
  u32 anim_frame() const { return ps1_r32(r_ + 0x98); }
  static bool held() { return (player().control_flags & kTalkerHeld) != 0; }
  static bool drawn() { return (player().flags & 2) != 0; }
  const Link* link_ = nullptr;
  Ps1Address r_ = 0;
};

// Set up with its idle clip (spawn +0x0E) and home yaw; asked to restart the
// clip it does so; picked, it holds the player with 0x80, turns at 128 a
// frame toward the bearing taken at the pick, requests its spawn message,
// talks as contact type 3, turns back home after the camera blend and idles
// in clip 0.
TEST_F(Talker, ATalkOnEachLink) {
  for (const Link& l : kLinks) {
    SCOPED_TRACE(l.subtypes);
    SetUp();
    overlay(0x06);
    link_ = &l;
    reach_box(l.reach);
    kind_runs(kKind, l.frame);
    player_at(1000, -1, 872, 2048);
    r_ = villager(kKind, {33, 0, 2, 0}, 1000, -1, 1000);
    const i32 bearing = Bearing_between_svec(r_ + 0x14, P + 0x14);
    const i32 home = c_angle(bearing + 1000);
    act(r_).angle[1] = c_s16(home);
    tframe();
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(act(r_).unk_10, static_cast<i32>(l.reach));
    EXPECT_EQ(act(r_).prev_angle[1], home);
    EXPECT_EQ(target(r_), 128);
    EXPECT_EQ(clip(r_), 2);
    EXPECT_EQ(contact_types(), "1");
    tframe();
    EXPECT_NE(anim_frame(), ps1_r32(r_ + 0x94));  // the idle clip runs
    act(r_).spawn[1] = 1;
    tframe();
    EXPECT_EQ(act(r_).spawn[1], 0);
    EXPECT_EQ(anim_frame(), ps1_r32(r_ + 0x94));

    ps1_store<i16>(r_ + 0x180, 990);
    ps1_store<i16>(r_ + 0x182, -60);
    ps1_store<i16>(r_ + 0x184, 1010);
    tframe(true);
    EXPECT_EQ(mode(), 2);
    EXPECT_TRUE(held());
    EXPECT_FALSE(drawn());
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(clip(r_), 1);
    EXPECT_EQ(ps1_load<i16>(l.target_yaw), bearing);
    EXPECT_EQ(ps1_load<i32>(kLocalTalkerCamera + 4), -92);
    EXPECT_EQ(func_8003A13C(), 1);
    // The player moved after the pick: the turn keeps the bearing taken then.
    player().pos[0] = 1300;
    EXPECT_EQ(turn_steps(), "128 128 128 128 128 128 128 104");
    ASSERT_GT(tframes_until([&] { return mode() == 3; }), 0);
    EXPECT_EQ(yaw(r_), bearing);
    EXPECT_EQ(act(r_).state, 1);
    EXPECT_EQ(clip(r_), 8);
    EXPECT_EQ(player_message_request().options, 3);
    EXPECT_EQ(player_message_request().message, 33);
    tframe();
    EXPECT_TRUE(window0_open());
    EXPECT_EQ(contact_types(), "3");
    end_message();
    tframe();
    EXPECT_EQ(mode(), 4);
    EXPECT_EQ(clip(r_), 1);
    ASSERT_GT(tframes_until([&] { return mode() == 1; }), 0);
    EXPECT_EQ(yaw(r_), home);
    EXPECT_EQ(act(r_).state, 0);
    EXPECT_FALSE(held());
    EXPECT_TRUE(drawn());
    EXPECT_EQ(clip(r_), 0);
    EXPECT_EQ(contact_types(), "1");
  }
}

// The subtype table holds two entries with the ReachBox after them: subtype
// 2 reads the box as a routine address and stops in the trap naming the table.
TEST_F(Talker, ASubtypeBeyondTheTableStops) {
  overlay(0x06);
  kind_runs(kKind, &st06::Stg_talker_frame_update_1AD8);
  reach_box(0x80125158);
  const Ps1Address r = villager(kKind, {33, 0, 2, 0}, 1000, -1, 1000, 0, 0, 2);
  (void)r;
  EXPECT_DEATH(frame(), "talker subtype table");
}

}  // namespace
