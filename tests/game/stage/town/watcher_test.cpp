// The watcher of stages 04 and 10 on the town fixture: picked by the talk
// button it starts its stage's scene, faces the player and gestures while the
// scene runs, then turns back to its spot. The kind table names its frame
// step, standing in for the stage's mode dispatcher.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/game/stage/town/town_fixture.h"

namespace {

constexpr u8 kKind = 38;

class Watcher : public TownTest {
 protected:
  // A watcher at (1000, -1, 1000) facing `yaw`, set up by its init; the
  // player 128 toward -z of it.
  Ps1Address place(u32 stage, StgRoutine* init, StgRoutine* frame_fn, i32 yaw) {
    overlay(stage);
    // The state table as the stage data lays it.
    const bool s04 = stage == 4;
    ps1_w32(s04 ? 0x8010C9B8 : 0x80114668,
            game_fn_addr(s04 ? &st04::Stg_watch_turn_to_home_facing : &st10::Stg_watch_turn_to_home_facing));
    ps1_w32(s04 ? 0x8010C9BC : 0x8011466C,
            game_fn_addr(s04 ? &st04::Stg_watch_player_fidget : &st10::Stg_watch_player_fidget));
    game_block().stage = static_cast<i8>(stage);
    reach_box(stage == 4 ? 0x8010C9C0 : 0x80114670);
    kind_runs(kKind, frame_fn);
    player_at(1000, -1, 872, 2048);
    const Ps1Address r = villager(kKind, {0, 0, 0, 0}, 1000, -1, 1000, yaw);
    init(r);
    return r;
  }
  static u8 state(Ps1Address r) { return act(r).state; }
  static WatcherWork& w(Ps1Address r) { return watcher_work(r); }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  i32 off_player(Ps1Address r) const {
    const i32 b = Bearing_between_svec(r + 0x14, P + 0x14);
    return c_s16(c_angle(yaw(r) - b + 2048) - 2048);
  }
};

struct Case {
  u32 stage;
  StgRoutine *init, *frame;
  u8 scene, scene_word;
};
const Case kCases[] = {
    {0x04, &st04::Stg_watcher_init, &st04::Stg_watcher_frame_update, 9, 1},
    {0x10, &st10::Stg_watcher_init, &st10::Stg_watcher_frame_update, 29, 0},
};

// Freshly placed it faces its spot already: selectable at once. Picked from
// 1024 off, it starts the stage's scene, turns at 128 a frame, gestures when
// its countdown (8 + the frame's draw & 63) runs past 0, and when the scene
// ends turns back home at an eighth of the angle and is selectable again.
TEST_F(Watcher, PickedItWatchesThePlayerUntilTheSceneEnds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stage);
    SetUp();
    const i32 home = 1024;
    const Ps1Address r = place(c.stage, c.init, c.frame, home);
    EXPECT_EQ(act(r).mode, 1);
    EXPECT_EQ(act(r).step, 2);
    EXPECT_EQ(w(r).flags, kWatcherSelectable);
    EXPECT_EQ(w(r).facing[0], 984);  // 16 ahead along yaw 1024 (toward -x)
    EXPECT_EQ(w(r).facing[2], 1000);
    EXPECT_EQ(act(r).unk_10, static_cast<i32>(c.stage == 4 ? 0x8010C9C0 : 0x80114670));
    const i32 off = off_player(r);
    EXPECT_NEAR(off, 1024, 1);
    talk();
    EXPECT_EQ(state(r), 1);
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(scene().active, 1);
    EXPECT_EQ(scene().scene_id, c.scene);
    EXPECT_EQ(scene().unk_04, c.scene_word);
    EXPECT_EQ(w(r).flags, 0);
    EXPECT_EQ(target(r), 128);
    EXPECT_EQ(w(r).countdown, (w(r).rand & 0x3F) + 8);
    EXPECT_EQ(off_player(r), off);  // no turn in the first watching frame
    const i32 delay = w(r).countdown;
    frames(8);
    EXPECT_EQ(off_player(r), 0);
    const int gesture = frames_until([&] { return clip(r) == 8; });
    EXPECT_EQ(gesture + 8, delay + 1);  // the count runs to -1
    // The gesture clip ends; a new countdown from that frame's draw.
    ASSERT_GT(frames_until([&] { return clip(r) == 0; }), 0);
    EXPECT_EQ(w(r).countdown, (w(r).rand & 0x3F) + 8);
    scene().active = 0;
    frame();
    EXPECT_EQ(state(r), 0);
    EXPECT_EQ(act(r).step, 0);
    frame();
    EXPECT_EQ(w(r).countdown, 30);
    EXPECT_EQ(target(r), 128);
    ASSERT_GT(frames_until([&] { return (w(r).flags & kWatcherSelectable) != 0; }), 0);
    EXPECT_EQ(yaw(r), home);
    EXPECT_EQ(contact_types(), "1");
  }
}

// The stage byte is read at run time: stage 04's copy in another stage starts
// scene 29. A scene that did not start sends it home in its second frame.
TEST_F(Watcher, TheSceneByTheStageByteAndARefusedScene) {
  const Ps1Address r = place(0x04, &st04::Stg_watcher_init, &st04::Stg_watcher_frame_update, 1024);
  game_block().stage = 0x12;
  ps1_store<i16>(P + kPlayerLifeOffset, -1);  // the scene service refuses
  ps1_w32(kSceneWorkAddr + 4, 0x07060503);   // a step byte and the bytes after it
  talk();
  EXPECT_EQ(state(r), 1);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(scene().unk_04, 0x07060500u) << "only the step byte is written";
  frame();
  EXPECT_EQ(state(r), 0);
  ps1_store<i16>(P + kPlayerLifeOffset, 100);
  ASSERT_GT(frames_until([&] { return (w(r).flags & kWatcherSelectable) != 0; }), 0);
  game_block().stage = 0x12;
  talk();
  EXPECT_EQ(scene().scene_id, 29);
  EXPECT_EQ(scene().unk_04, 0u);
}

}  // namespace
