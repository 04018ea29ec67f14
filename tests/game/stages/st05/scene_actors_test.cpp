// Downtown's scene actors driven as the scenes drive them (state bytes,
// SceneWork's sub-cue and frame counts written on chosen frames): the cue
// actor's clips and its signal to the scene, the offset actor's blink, clips
// and waypoint walk (its arrival flag seen only by records stepped later in
// that frame), the mode object turning body then head, the vertical actor's
// waits on the scene, the talking actor's actions and the release routines.
#include <cstdlib>

#include "bind/st05.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr Ps1Address kKinds = 0x801D0000, kLists = 0x801D0100;
constexpr u8 kCueKind = 1, kOffsetKind = 2, kModeKind = 3, kVerticalKind = 4, kTalkKind = 5, kTalkLater = 12,
             kObserverKind = 6;
constexpr Ps1Address kObserverRow = 0x80030400, kIdleStepRow = 0x80030410;
constexpr Ps1Address kWaypoints = 0x80130B24;

KitCallLog g_seen;
// Notes its pool slot and whether the walker's flag is set when it steps.
void observer(Ps1Address r) {
  g_seen.add(std::to_string((r - kPool20.first) / kPool20.size) + (Sce_flag_test(1563) ? "+" : "-"));
}
void idle_step(Ps1Address) {}

class SceneActors : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    g_seen = {};
    rows_.add(kObserverRow, &observer, "observer");
    rows_.add(kIdleStepRow, &idle_step, "idle_step");
    rows_.install();
    stage(5);
    ps1_w32(kScratchKindTable20, kKinds);
    kind(kCueKind, &st05::St05_scene_cue_actor_run);
    kind(kOffsetKind, &st05::St05_dispatch_offset_actor);
    kind(kModeKind, &st05::St05_dispatch_mode_object);
    kind(kVerticalKind, &st05::St05_update_objcall_counter_object);
    kind(kTalkKind, &st05::St05_update_objcall_mode_object);
    kind(kTalkLater, &st05::St05_update_objcall_mode_object);
    for (u32 s = 0; s < 16; ++s) ps1_w32(kLists + 0x40 * kObserverKind + 4 * s, kObserverRow);
    ps1_w32(kKinds + 4 * kObserverKind, kLists + 0x40 * kObserverKind);
    tables({0x80130AF0, {&st05::St05_play_anim_C_on_ground_once, &st05::St05_step_actor_animation_pair,
                         &st05::St05_step_actor_cue_scene_3_then_free}});
    tables({0x80130AFC, {&st05::St05_init_offset_actor, &st05::St05_offset_actor_frame_update,
                         &st05::St05_defer_record_3C0_free_BE44}});
    tables({0x80130B08, {&st05::St05_step_actor_animation_timer, &st05::St05_step_offset_actor_animation_13,
                         &st05::St05_step_offset_actor_animation_21, &st05::St05_step_flag_waypoint_walk}});
    tables({0x80131320, {&st05::St05_init_mode_object, &st05::St05_update_mode_object,
                         &st05::St05_defer_record_3C0_free_00BC}});
    tables({0x8013132C, {&st05::Stg_run_turn_countdown, &st05::St05_step_raid_actor_animation_11,
                         &st05::St05_step_raid_actor_animation_12, &st05::St05_step_raid_actor_animation_13,
                         &st05::Stg_advance_from_state_0_clear_fAC_b}});
    kit_words(0x80131344, {game_fn_addr(&st05::St05_init_scene_actor_vertical_motion),
                           game_fn_addr(&st05::St05_step_scene_actor_vertical_coast),
                           game_fn_addr(&st05::St05_step_scene_actor_counter_rise),
                           game_fn_addr(&st05::St05_step_scene_actor_counter_fall),
                           game_fn_addr(&st05::St05_step_vertical_accelerate)});
    tables({0x80131358, {&st05::St05_init_mode_actor_anim_9, &st05::func_80110A00}});
    kit_box(0x80130B18, -20, 20, -20, 20, -40, 0);
    // Clips of 6 frames (the last ends the clip) for every kind; kind 0's
    // model for the talking actor.
    u32 row = 0;
    for (u8 k : {kCueKind, kOffsetKind, kModeKind, kVerticalKind, u8{0}}) foe_model(k, std::vector<Clip>(43, Clip{6}), row++);
    // Waypoint of subtype 1: (1000, 1600), turning 64 a frame.
    ps1_store<i16>(kWaypoints + 8, 1000);
    ps1_store<i16>(kWaypoints + 8 + 4, 1600);
    ps1_store<i16>(kWaypoints + 8 + 6, 64);
    player_at(1500, -1, 1000, 0);
  }
  static void kind(u8 k, i32 (*fn)(Ps1Address)) {
    ps1_w32(kKinds + 4 * k, kLists + 0x40 * k);
    for (u32 s = 0; s < 16; ++s) ps1_w32(kLists + 0x40 * k + 4 * s, game_fn_addr(fn));
  }
  struct Table {
    Ps1Address at;
    std::vector<i32 (*)(Ps1Address)> rows;
  };
  static void tables(const Table& t) {
    for (std::size_t i = 0; i < t.rows.size(); ++i) ps1_w32(t.at + 4 * i, game_fn_addr(t.rows[i]));
  }
  static Ps1Address spawn(u32 slot, u8 kind, u8 subtype, i32 x, i32 y, i32 z, u8 state = 0) {
    const Ps1Address r = kit_place(kPool20, slot, 1, kind);
    ps1_w8(r + 3, subtype);
    ps1_w8(r + 9, state);
    put(r, x, y, z);
    return r;
  }
  // Frames run until `done` holds (at most `limit`); the frames run.
  static int frames_until(const std::function<bool()>& done, int limit = 300) {
    for (int f = 1; f <= limit; ++f) {
      kit_object_frame();
      if (done()) return f;
    }
    return -1;
  }
  static void scene_at(u8 sub_cue, u32 frames) {
    ps1_w8(kSceneWorkAddr + 9, sub_cue);
    ps1_w32(kSceneWorkAddr + 0x10, frames);
  }
  KitRows rows_;
};

TEST_F(SceneActors, TheCueActorLandsPlaysItsClipsSignalsTheSceneAndIsFreed) {
  const Ps1Address r = spawn(2, kCueKind, 0, 1000, 0, 1000);
  // Mode 0: on the ground (y raised by the ground height), clip 12 to its end.
  const std::string t = run(r, 60);
  // Clip 12 of 6 frames, clip 13 of 6, then clip 42 for 32 frames.
  EXPECT_EQ(t, "1:0/1/0 7:1/0/0 8:1/1/0 14:1/2/0 15:1/3/0 47:2/0/0");
  EXPECT_EQ(pos(r)[1], -1);
  // Mode 2: the scene's byte +7 becomes 3 on its third frame, clip 14 after the 15th, then freed.
  ps1_w8(kSceneWorkAddr + 7, 0);
  const Ps1Address again = spawn(3, kCueKind, 0, 1000, -1, 1200);
  func_8002F9C4(again, 0);  // bound in its mode 0
  ps1_w8(again + 8, 2);
  std::vector<u8> scene7;
  for (int f = 0; f < 30; ++f) {
    kit_object_frame();
    scene7.push_back(ps1_r8(kSceneWorkAddr + 7));
  }
  EXPECT_EQ(scene7[1], 0);
  EXPECT_EQ(scene7[2], 3);
  EXPECT_EQ(ps1_r8(again), 0) << "freed once clip 14 ended";
}

TEST_F(SceneActors, TheOffsetActorBlinksPlaysItsClipsAndEndsWithItsSoundOnce) {
  struct Case {
    u8 state;
    std::vector<i64> parts;  // the part byte's values in order
    u8 clip_after;
    std::vector<i32> sounds;
  } cases[] = {
      {0, {9, 10, 9}, 0, {}},     // open 11 frames, closed 6, then open again for 16-79
      {1, {10, 9}, 0, {}},        // closed for clip 19, open once it ends
      {2, {7}, 33, {218}},        // the jump clip and its sound, once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.state));
    SetUp();
    const Ps1Address r = spawn(2, kOffsetKind, 0, 1000, -1, 1000);
    kit_object_frame();  // set-up and its first frame
    EXPECT_EQ(ps1_r32(r + 0x78), 0x80130B18u);
    EXPECT_EQ(ps1_load<i16>(r + 0x374 + 4), 1000 - 16) << "its point 16 ahead (yaw 0: -z)";
    ps1_w8(r + 9, c.state);  // the scene's order
    ps1_w16(r + 10, 0);
    kit_take_sounds();
    std::vector<i64> parts;
    for (int f = 0; f < 30; ++f) {
      kit_object_frame();
      if (parts.empty() || ps1_r8(r + 0x110) != parts.back()) parts.push_back(ps1_r8(r + 0x110));
    }
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(ps1_r8(r + 0xAC), c.clip_after);
    std::vector<i32> sounds;
    for (i32 s : kit_take_sounds())
      if (s != 215) sounds.push_back(s);
    EXPECT_EQ(sounds, c.sounds);
  }
}

TEST_F(SceneActors, TheWaypointWalkersFlagIsSeenOnlyByRecordsSteppedLaterInThatFrame) {
  kit_words(0x8012F458, {kIdleStepRow});  // the raid scene's step 0
  ps1_w8(kSceneWorkAddr + 4, 0);
  spawn(1, kObserverKind, 0, 0, -1, 0);
  const Ps1Address walker = spawn(4, kOffsetKind, 1, 1000, -1, 1000);
  spawn(9, kObserverKind, 0, 0, -1, 0);
  kit_object_frame();
  ps1_w8(walker + 9, 3);  // the scene sends it to its waypoint
  ps1_w16(walker + 10, 0);
  int arrived = 0;
  for (int f = 1; f <= 200 && !arrived; ++f) {
    g_seen = {};
    st05::St05_run_scene_0E_with_slots(kSceneWorkAddr);  // clears 1561-1564 after its slots
    kit_object_frame();
    if (ps1_r8(walker + 10) == 2) arrived = f;
  }
  ASSERT_GT(arrived, 0);
  EXPECT_EQ(g_seen.joined(), "1- 9+") << "the earlier slot steps before the arrival";
  const i32 dx = pos(walker)[0] - 1000, dz = pos(walker)[2] - 1600;
  EXPECT_LT(dx * dx + dz * dz, 2048);
  EXPECT_EQ(ps1_r8(walker + 0xAC), 0);
  EXPECT_EQ(ps1_load<i16>(walker + 0x44), 0);
  g_seen = {};
  st05::St05_run_scene_0E_with_slots(kSceneWorkAddr);
  kit_object_frame();
  EXPECT_EQ(g_seen.joined(), "1- 9-") << "gone in the next frame";
}

TEST_F(SceneActors, TheModeObjectTurnsItsBodyThenItsHeadToThePlayer) {
  player_at(1500, -1, 1500, 0);
  const Ps1Address r = spawn(2, kModeKind, 0, 1000, -1, 1000, 0);
  ps1_store<i16>(r + 0x56, 0);
  ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
  kit_object_frame();
  EXPECT_EQ(ps1_load<i16>(r + 0x374), -3580);
  EXPECT_EQ(ps1_load<i16>(r + 0x378), 400);
  ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
  const std::string t = run(r, 70);
  EXPECT_EQ(t, "1:1/0/1 40:1/0/2 41:1/0/3 61:1/0/4") << t;
  EXPECT_EQ(ps1_r32(kContactQueueWriteAddr), kContactQueueAddr + 12 * 64) << "a contact request every frame, while there is room";
  EXPECT_EQ(ps1_r32(kContactQueueAddr), r);
  // Body and head together face the player.
  const i32 facing = c_angle(ps1_load<i16>(r + 0x56) + ps1_load<i16>(r + 0x372));
  EXPECT_EQ(func_80031BEC(r + 0x14, kPlayerRecordAddr + 0x14, facing, 2048), 0);
  EXPECT_NE(ps1_load<i16>(r + 0x372), 0) << "the head did part of the turn";
  EXPECT_EQ(ps1_load<i16>(0x1F800132), ps1_load<i16>(r + 0x372)) << "the head's yaw in joint slot 2";
}

TEST_F(SceneActors, TheModeObjectsClipStatesSignalTheirEnds) {
  struct Case {
    u8 state;
    u8 clip;
    const char* end;  // mode/state/step once the clip has ended
    bool flag1567;
  } cases[] = {{1, 17, "1/1/2", true}, {2, 18, "1/2/2", false}, {3, 19, "1/4/1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.state));
    SetUp();
    const Ps1Address r = spawn(2, kModeKind, 0, 1000, -1, 1000, 0);
    kit_object_frame();
    ps1_w8(r + 9, c.state);
    ps1_w16(r + 10, 0);
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 0xAC), c.clip);
    for (int f = 0; f < 12; ++f) kit_object_frame();
    EXPECT_EQ(std::to_string(ps1_r8(r + 8)) + "/" + std::to_string(ps1_r8(r + 9)) + "/" +
                  std::to_string(ps1_r8(r + 10)),
              c.end);
    EXPECT_EQ(Sce_flag_test(1567) != 0, c.flag1567);
  }
}

TEST_F(SceneActors, TheVerticalActorWaitsOnTheScenesSubCuesWhateverItsOwnPace) {
  scene_at(0, 0);
  const Ps1Address r = spawn(2, kVerticalKind, 0, 1000, 0, 1000);
  const Ps1Address v = r + 0x348;
  kit_object_frame();
  EXPECT_EQ(pos(r)[1], -1 - 1216) << "set up 1216 above the ground";
  // Its descent slows by half a unit every 16 frames until it coasts.
  const int coast = frames_until([v] { return ps1_r32(v + 4) <= 0x8000; });
  EXPECT_EQ(coast, 16 * 16);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  struct Wait {
    u8 sub_cue;
    u32 frames;
    u8 mode;  // after a frame at that point of the scene
  };
  auto wait = [&](const Wait& w) {
    SCOPED_TRACE(::testing::Message() << int(w.sub_cue) << "/" << w.frames);
    scene_at(w.sub_cue, w.frames);
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 8), w.mode);
  };
  for (const Wait& w : {Wait{3, 500, 1}, Wait{4, 120, 1}, Wait{4, 121, 2}}) wait(w);
  // The rise: tilting until 1536, when it tells the scene (byte +7 := 1).
  scene_at(5, 0);
  const int rise = frames_until([] { return ps1_r8(kSceneWorkAddr + 7) != 0; }, 100);
  ASSERT_GT(rise, 0);
  EXPECT_EQ(ps1_load<i16>(v + 8), 1536);
  EXPECT_EQ(ps1_r8(r + 8), 2);
  for (const Wait& w : {Wait{5, 500, 2}, Wait{6, 10, 2}, Wait{6, 11, 3}, Wait{6, 50, 3}, Wait{6, 51, 4}}) wait(w);
  // Mode 3 tilts back; mode 4 rises away faster and faster.
  const i16 y0 = pos(r)[1];
  for (int f = 0; f < 10; ++f) kit_object_frame();
  EXPECT_EQ(pos(r)[1], y0 - 10) << "a unit a frame at speeds 1-1.5";
  EXPECT_EQ(ps1_r32(v + 4), 0x20000u) << "0x8000 more every 5th frame";
}

TEST_F(SceneActors, TheRiseLeavesItsTiltWhereTheSceneFindsIt) {
  scene_at(0, 0);
  const Ps1Address r = spawn(2, kVerticalKind, 0, 1000, 0, 1000);
  const Ps1Address v = r + 0x348;
  kit_object_frame();
  ps1_w8(r + 8, 2);
  ps1_w32(v + 8, 0xE0000);
  ps1_w8(kSceneWorkAddr + 7, 0);
  std::vector<i16> tilt;
  for (int f = 0; f < 40 && ps1_r8(kSceneWorkAddr + 7) == 0; ++f) {
    kit_object_frame();
    tilt.push_back(ps1_load<i16>(v + 8));
  }
  ASSERT_GE(tilt.size(), 3u);
  EXPECT_EQ(tilt[0], 14);
  EXPECT_EQ(tilt[1], 28);
  EXPECT_EQ(tilt.back(), 1536);
  EXPECT_EQ(ps1_load<i16>(v + 0x0A), 14);
  EXPECT_EQ(ps1_load<i16>(0x1F800130), 1536) << "the tilt in joint slot 2's x angle";
  for (int f = 0; f < 5; ++f) kit_object_frame();
  EXPECT_EQ(ps1_load<i16>(v + 8), 1536) << "held once the scene was told";
}

TEST_F(SceneActors, TheTalkingActorBecomesKind12AndWalksTalksOrSpins) {
  struct Case {
    u8 action;
    std::vector<i64> parts;
    i32 moved;  // units moved in 20 frames
    i32 turned;
  } cases[] = {{0, {7}, 12 * 21, 0}, {1, {6, 7, 6, 7, 6}, 0, 0}, {2, {7}, 0, c_angle(256 * 20)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.action));
    SetUp();
    const Ps1Address r = spawn(2, kTalkKind, 0, 1000, -1, 1000);
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 2), kTalkLater);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(ps1_r16(r + 0x348), 1);
    ps1_w8(r + 10, c.action);
    ps1_w8(r + 11, 0);
    std::vector<i64> parts;
    for (int f = 0; f < 21; ++f) {
      kit_object_frame();
      if (parts.empty() || ps1_r8(r + 0x110) != parts.back()) parts.push_back(ps1_r8(r + 0x110));
    }
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(std::abs(pos(r)[2] - 1000), c.moved);
    EXPECT_EQ(c_angle(ps1_load<i16>(r + 0x56)), c.turned);
  }
}

TEST_F(SceneActors, ReleaseRoutinesFreeTheirRecordsAtTheFramesEnd) {
  struct Case {
    i32 (*release)(Ps1Address);
    bool big;
  } cases[] = {{&st05::St05_defer_record_3C0_free_BE44, false},
               {&st05::St05_defer_record_3C0_free_00BC, false},
               {&st05::St05_defer_class40_free_0B78, true}};
  for (const Case& c : cases) {
    SetUp();
    const ObjectPool& pool = c.big ? kPool40 : kPool20;
    const Ps1Address r = kit_place(pool, 1, 3, kOffsetKind);
    c.release(r);
    EXPECT_EQ(ps1_r8(r), 0) << "neither stepped nor drawn for the rest of the frame";
    EXPECT_NE(ps1_r32(pool.pending) & (0x80000000u >> 1), 0u);
    Pool_flush_pending_frees();
    EXPECT_EQ(ps1_r32(pool.occupancy) & (0x80000000u >> 1), 0u);
  }
}

}  // namespace
