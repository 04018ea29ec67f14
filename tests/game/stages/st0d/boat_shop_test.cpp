// The boat shop's area layer (lists once, the door and the boat, the
// flag-driven moves and scenes), its stage-change requests, the repair scene
// to its reload and the opening scene to the lake.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/stages/st0d/boat_fixture.h"

namespace {

using Row = i32 (*)(Ps1Address);

class BoatShop : public BoatTest {};

// Each row runs twice on the same area work and must leave exactly one live list, the number in
// `list`. The step byte it leaves at 1 is its record of having spawned; some rows keep that byte
// at 4, others at 5.
TEST_F(BoatShop, AreaRowsSpawnTheirListOnceAndSetTheDoorAndBoat) {
  // A table marker for rows that must leave the door alone, not a door value: the check below then
  // compares with the door as it stood before the row ran.
  constexpr u32 kNoDoor = 0;
  struct Case {
    Row row;
    u32 list;
    u32 step_at;  // the step byte the row keeps
    u8 step;
    u32 door;
    bool boat;
  } cases[] = {
      {st0d::St0d_spawn_area_list_and_boat_shop_mode_0_once_a, 0, 4, 1, kShutList, false},
      {st0d::St0d_spawn_area_list_and_boat_shop_mode_0_once_b, 0, 4, 1, kShutList, false},
      {st0d::St0d_spawn_list_and_set_flags_7E1_7E3_C30C, 1, 5, 1, kNoDoor, false},
      {st0d::St0d_spawn_list_and_set_flags_7E1_7E3_C354, 4, 5, 1, kNoDoor, false},
      {st0d::St0d_spawn_list_and_tile_mode_3_C36C, 5, 4, 1, kOpenList, true},
      {st0d::St0d_spawn_list_and_tile_mode_3_C384, 5, 4, 1, kOpenList, true},
      {st0d::St0d_spawn_list_and_tile_mode_3_C39C, 7, 4, 1, kOpenList, true},
      {st0d::St0d_spawn_list_and_tile_mode_3_C3B4, 9, 4, 1, kOpenList, true},
      {st0d::St0d_spawn_list_and_tile_mode_3_C3CC, 11, 4, 1, kOpenList, true},
      {st0d::St0d_spawn_list_once_C36C, 6, 4, 1, kNoDoor, false},
      {st0d::St0d_spawn_list_once_C384, 6, 4, 1, kNoDoor, false},
      {st0d::St0d_spawn_list_once_C39C, 8, 4, 1, kNoDoor, false},
      {st0d::St0d_spawn_list_once_C3B4, 10, 4, 1, kNoDoor, false},
      {st0d::St0d_spawn_list_once_C3CC, 12, 4, 1, kNoDoor, false},
      {st0d::St0d_step_entry_flag_606_transition, 2, 4, 1, kShutList, false},
      {st0d::St0d_step_entry_flag_605_transition, 3, 4, 1, kOpenList, true},
  };
  for (const Case& c : cases) {
    // gtest calls SetUp once per TEST_F, so the loop calls it again; otherwise the list and step
    // bytes of the previous case could still be there when this row runs.
    SetUp();
    SCOPED_TRACE(testing::Message() << "list " << c.list);
    const u32 before = door();
    c.row(kAreaWorkAddr);
    c.row(kAreaWorkAddr);
    EXPECT_EQ(lists_live(), std::vector<u32>{c.list}) << "once";
    EXPECT_EQ(area_step(c.step_at), c.step);
    // Reads the other of the two step bytes, 5 when the row keeps 4 and the reverse. It must still
    // be 0, or a row that keeps its step there would find it already advanced.
    EXPECT_EQ(area_step(c.step_at == 4 ? 5 : 4), 0);
    EXPECT_EQ(door(), c.door == kNoDoor ? before : c.door);
    EXPECT_EQ(boat() != 0, c.boat);
  }
}

// Story flag 49 holds back lock flag 2017 and flag 50 holds back 2019, independently of each
// other: with {49} alone 2017 stays clear and 2019 is set, with {50} alone it is the reverse. Both
// rows must agree on all four combinations.
TEST_F(BoatShop, LockRowsSetTheLockFlagsTheirStoryFlagsHaveNotOpened) {
  struct Case {
    std::vector<u32> flags;
    bool f2017, f2019;
  } cases[] = {{{}, true, true}, {{49}, false, true}, {{50}, true, false}, {{49, 50}, false, false}};
  for (const Row row : {Row{st0d::St0d_spawn_list_and_set_flags_7E1_7E3_C324},
                        Row{st0d::St0d_spawn_list_and_set_flags_7E1_7E3_C33C}})
    for (const Case& c : cases) {
      SetUp();
      set_flags(c.flags);
      row(kAreaWorkAddr);
      EXPECT_EQ(flag(2017), c.f2017) << c.flags.size();
      EXPECT_EQ(flag(2019), c.f2019) << c.flags.size();
    }
}

// The form settles door and boat together: 2 and 3 open the door, 0 and 4 shut it and place
// nothing. With form 2, flag 18 changes the boat's byte 0x0D from 1 to 0; form 3 gives 2. The
// full-pool case shows that the door opens even when no record is left for the boat.
TEST_F(BoatShop, BoatTileFormsPlaceTheBoatByStoryFlag18AndOpenTheDoor) {
  struct Case {
    i32 form;
    bool f18;
    bool full_pool;
    i32 spawn_d;  // -1: no boat
    u32 door;
  } cases[] = {{2, false, false, 1, kOpenList}, {2, true, false, 0, kOpenList}, {3, false, false, 2, kOpenList},
               {3, true, true, -1, kOpenList},  {0, false, false, -1, kShutList}, {4, false, false, -1, kShutList}};
  for (const Case& c : cases) {
    SetUp();
    if (c.f18) set_flags({18});
    // Takes records until the call returns 0, so the tile routine finds none free and has to carry
    // on without a boat.
    if (c.full_pool)
      while (func_80031518() != 0) {
      }
    st0d::Stg_configure_boat_shop_tile(c.form);
    SCOPED_TRACE(testing::Message() << "form " << c.form << " flag 18 " << c.f18);
    EXPECT_EQ(door(), c.door);
    const Ps1Address b = boat();
    // An assert, because the reads below need a real record address. A spawn_d of -1 turns the
    // condition round and requires that there is no boat.
    ASSERT_EQ(b != 0, c.spawn_d >= 0);
    if (b == 0) continue;
    EXPECT_EQ(ps1_r8(b), 1);
    EXPECT_EQ(ps1_r8(b + 3), 3);
    EXPECT_EQ(ps1_r8(b + 0x0C), 0);
    EXPECT_EQ(ps1_r8(b + 0x0D), c.spawn_d);
    EXPECT_EQ(h(b + 0x14), 1792);
    EXPECT_EQ(h(b + 0x16), -1);
    // The 32-bit position is 16.16 fixed point: -1194 sits in the upper half and the fraction must
    // be 0.
    EXPECT_EQ(static_cast<i32>(ps1_r32(b + 0x24)), -1194 * 65536);
  }
}

// The calls separate the two conditions: the first spawns the list, the second finds no flag, the
// third has the flag but an open window, the fourth has both in order and makes the request. Flag
// 1542 is not set again in between, so the blocked third call must leave it set for the fourth.
TEST_F(BoatShop, RepairTalkFlagMovesToTheBackRoomOnceTheWindowShuts) {
  st0d::St0d_step_entry_flag_606_transition(kAreaWorkAddr);
  st0d::St0d_step_entry_flag_606_transition(kAreaWorkAddr);
  EXPECT_EQ(req().mode, 0) << "no flag 1542 yet";
  set_flags({1542});
  ps1_w32(kTextStatusWord, TextStatus::open_bit(0));
  st0d::St0d_step_entry_flag_606_transition(kAreaWorkAddr);
  EXPECT_EQ(req().mode, 0) << "window 0 still open";
  ps1_w32(kTextStatusWord, 0);
  st0d::St0d_step_entry_flag_606_transition(kAreaWorkAddr);
  EXPECT_FALSE(flag(1542));
  EXPECT_EQ(area_step(), 2);
  EXPECT_EQ(req().mode, 2);
  EXPECT_EQ(req().target_stage, 0x0D);
  EXPECT_EQ(req().target_area, 4);
  EXPECT_EQ(req().fade_out, 10);
  EXPECT_EQ(req().fade_in, 2);
}

TEST_F(BoatShop, FirstVisitSceneStartsOncePerGameAndDepartureWaitsForItsFlag) {
  for (u32 i = 0; i < 3; ++i) {
    st0d::St0d_step_first_visit_flag_11_transition(kAreaWorkAddr);
    if (i == 0) {
      EXPECT_EQ(scene().active, 1);
      EXPECT_EQ(scene().scene_id, kRepairScene);
      EXPECT_TRUE(flag(17));
      EXPECT_TRUE(flag(746));
    }
    scene().active = 0;
    scene().scene_id = 0;
  }
  EXPECT_EQ(scene().scene_id, 0) << "scene 32 only once";

  // The first call takes the spawn step and the second is the waiting step, so neither may start a
  // scene while flag 1541 is clear. With the flag set, the next call starts the opening scene and
  // leaves the step at 255.
  st0d::St0d_step_entry_flag_605_transition(kAreaWorkAddr);
  st0d::St0d_step_entry_flag_605_transition(kAreaWorkAddr);
  EXPECT_EQ(scene().active, 0);
  set_flags({1541});
  st0d::St0d_step_entry_flag_605_transition(kAreaWorkAddr);
  EXPECT_EQ(scene().scene_id, kOpeningScene);
  EXPECT_EQ(area_step(), 255);
}

// The first argument of the entry request picks a fade set: 0 gives mode and fades 0xFF, 1 gives
// mode 1 with fades 8 and 2, 2 gives mode 1 with 10 and 2. The second argument is the target area;
// the position doesn't depend on either.
TEST_F(BoatShop, RequestRoutinesWriteTheirRequests) {
  struct Case {
    std::function<void()> call;
    u8 mode, stage, area;
    i32 x, y, z;
    u8 fade_out, fade_in;
  } cases[] = {
      {[] { st0d::St0d_set_stage_entry_request(0x0B, 3); }, 2, 0x0B, 3, 0, 0, 0, 10, 2},
      {[] { st0d::St0d_set_boat_shop_entry_request(0, 1); }, 0xFF, 0x0D, 1, 1800, -129, -40, 0xFF, 0xFF},
      {[] { st0d::St0d_set_boat_shop_entry_request(1, 2); }, 1, 0x0D, 2, 1800, -129, -40, 8, 2},
      {[] { st0d::St0d_set_boat_shop_entry_request(2, 0); }, 1, 0x0D, 0, 1800, -129, -40, 10, 2},
      // Another fade set leaves mode and fades as they were.
      {[] { st0d::St0d_set_boat_shop_entry_request(3, 4); }, 0x77, 0x0D, 4, 1800, -129, -40, 0x66, 0x55},
      {[] { st0d::St0d_load_boat_shop_stage_request(5); }, 0xFF, 0x0D, 5, 1792, -604, -1194, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    // Cleared, then filled with marker values. A field the routine skips keeps 0x77, 0x66 or 0x55,
    // which is how fade set 3 is told from the sets that write.
    req() = {};
    req().mode = 0x77;
    req().fade_out = 0x66;
    req().fade_in = 0x55;
    // Non-zero, so that the 0 expected below for heading and place_flag can only come from the
    // routine writing them.
    req().heading = 99;
    req().place_flag = 1;
    c.call();
    SCOPED_TRACE(testing::Message() << "area " << int(c.area));
    EXPECT_EQ(req().mode, c.mode);
    EXPECT_EQ(req().target_stage, c.stage);
    EXPECT_EQ(req().target_area, c.area);
    EXPECT_EQ(req().x, c.x);
    EXPECT_EQ(req().y, c.y);
    EXPECT_EQ(req().z, c.z);
    EXPECT_EQ(req().heading, 0);
    EXPECT_EQ(req().place_flag, 0);
    EXPECT_EQ(req().fade_out, c.fade_out);
    EXPECT_EQ(req().fade_in, c.fade_in);
  }
  // The preview pose: no request, the player's pose block.
  req() = {};
  st0d::St0d_set_preview_player_pose();
  EXPECT_EQ(req().mode, 0);
  EXPECT_EQ(h(kPlayerRecordAddr + 0x438), -415);
  EXPECT_EQ(static_cast<i32>(ps1_r32(kPlayerRecordAddr + 0x430)), -237 * 65536);
  EXPECT_EQ(h(kPlayerRecordAddr + 0x442), 1024);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), 0);
  EXPECT_EQ(player().control_flags & 0x10, 0x10);
  // One 16-bit read covers two bytes: in little-endian order byte 8 must be 3 and byte 9 must be
  // 1.
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 8), 0x0103);
}

// ---- The repair scene ----
class RepairScene : public BoatTest {
 protected:
  static constexpr u32 kCue = 0x80008100;
  // Writes what the scene needs ahead of its reload: two camera scripts and a one-row cue script
  // with an idle handler. The script at 0x8010CEEC is not written here; each test calls cues() for
  // it before kit() starts the scene.
  void SetUp() override {
    BoatTest::SetUp();
    KitScenePlay::camera_script(0x8010C8B0);
    KitScenePlay::camera_script(0x8010C90C);
    KitScenePlay::cues(0x8010C8FC, {{0, 0, -1, game_fn_addr(st0d::St0d_step_boat_shop_entry_cue_00_idle)}});
  }
  // The reload's cue script: `rows`, then the end.
  static void cues(std::vector<KitCue> rows) {
    rows.push_back({0xFF, 0, -1, game_fn_addr(st0d::St0d_step_boat_shop_entry_cue_02_idle)});
    KitScenePlay::cues(0x8010CEEC, rows);
  }
  // `read_from` is the frame on which the disc stream begins to read. The reload's cue script
  // starts one frame later, so this number sets the timing of everything after it. A number beyond
  // the frames played means that the stream never reads.
  std::unique_ptr<KitScenePlay> kit(u32 read_from) {
    auto k = std::make_unique<KitScenePlay>(0x0D, game_fn_addr(st0d::Stg_area_row_handler_run));
    k->byte_field("state", kSceneWorkAddr + 4);
    k->byte_field("mode", kStageChangeRequestAddr + 0x14);
    k->on_frame(read_from, [] { reading(true); });
    k->on_frame(2, [] { ps1_w8(kMixerFadeByte, 0); });  // the music's mix fade has ended
    // Started last, so that the watches and frame hooks are in place before the scene's first
    // step.
    Scene_start_transition(kRepairScene);
    return k;
  }
};

// The cue row lasts 100 frames, but its handler asks for the reload on the cue's 60th, so the
// scene ends before the row runs out. Fade-out 10 marks this way out; a skip would give 8.
TEST_F(RepairScene, PlaysToTheCueHandlersReloadAtFrame60) {
  cues({{0, 0, 100, game_fn_addr(st0d::St0d_cue_clear_flag_2_and_set_entry)}});
  auto k = kit(6);
  u32 area_entries = 0;
  k->enter_area = [&] { ++area_entries; };
  k->play_until([] { return scene().active == 0; }, 200);
  EXPECT_EQ(k->history("state"), (std::vector<i64>{1, 2})) << "the player is held on the first frame";
  EXPECT_EQ(streams(*k).size(), 1u);
  EXPECT_EQ(ps1_r32(kCdStreamId), 0x20000012u);
  // A history keeps changes, not frames: 0 until the request, 2 while it is pending, 0 again after
  // the entry.
  EXPECT_EQ(k->history("mode"), (std::vector<i64>{0, 2, 0})) << "taken at once, bumped to 3 and entered";
  EXPECT_EQ(area_entries, 1u);
  EXPECT_EQ(req().target_area, 0);
  EXPECT_EQ(req().fade_out, 10);
  EXPECT_EQ(req().fade_in, 2);
  EXPECT_EQ(game_block().chapter, 1);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  // The scene's two records are gone with the scene's pools.
  EXPECT_TRUE(kinds_live().empty());
  // Frame 6 reads: the cue script starts on frame 7 and its 60th frame is 67.
  EXPECT_GE(k->frame_number(), 67u);
}

// The stream would read from frame 1000, but play stops at 120. That is well past frame 67, where
// the reload is due when reading starts on frame 6, so a script that didn't wait would already
// have made its request.
TEST_F(RepairScene, WaitsForTheStreamToReadBeforeItsCueScript) {
  cues({{0, 0, 100, game_fn_addr(st0d::St0d_cue_clear_flag_2_and_set_entry)}});
  auto k = kit(1000);
  k->play(120);
  EXPECT_EQ(scene().active, 1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 5), 0);
  EXPECT_EQ(req().mode, 0) << "the reload's cue never ran";
  ASSERT_EQ(streams(*k).size(), 1u);
  // rfind from position 0 is a starts-with test: it gives 0 for a matching prefix and npos
  // otherwise.
  EXPECT_EQ(k->discs.front().rfind("disc 4.", 0), 0u) << "the stream is the first request";
}

// Reading from frame 3 starts the script on frame 4, so the cue handler's own request isn't due
// before frame 64. Mode 2 at frame 20, the last one played, therefore comes from the skip.
TEST_F(RepairScene, SkipRequestsTheReloadAtOnceWithFadeOut8) {
  cues({{0, 0, 100, game_fn_addr(st0d::St0d_cue_clear_flag_2_and_set_entry)}});
  set_flags({StoryFlagNumbers::kSceneSkipBase + kRepairScene});
  auto k = kit(3);
  k->press_start(2);  // before the script starts: not looked at
  k->press_start(20);
  k->play(20);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 2);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0A) & 1, 1);
  EXPECT_EQ(req().fade_out, 8);
  EXPECT_EQ(req().mode, 2) << "taken at once";
  k->play_until([] { return scene().active == 0; }, 10);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(k->history("mode"), (std::vector<i64>{0, 2, 0}));
}

TEST_F(RepairScene, SkipIsRefusedWhileACueFadeHoldsBit7) {
  cues({{0, 0, 40, game_fn_addr(st0d::St0d_step_boat_shop_cue_fade)},
        {1, 0, -1, game_fn_addr(st0d::St0d_step_boat_shop_spawn_cue)}});
  // The skip flag is set here too, so a refused Start is down to bit 7 and not to a missing flag.
  set_flags({StoryFlagNumbers::kSceneSkipBase + kRepairScene});
  auto k = kit(1);
  // The shift leaves bit 7 alone as 0 or 1, so changes in the byte's other bits add nothing to the
  // history.
  k->field("blocked", [] { return ps1_r8(kSceneWorkAddr + 0x0A) >> 7; });
  // Frame 2 starts the script; its cue fades out at frame 30 (frame 32), the
  // next cue fades in at once (frame 42); Start while the bit is set is refused.
  for (const u32 f : {40u, 50u}) k->press_start(f);
  // Ends the fade-out before the Start at frame 40, which is still refused: the bit is held across
  // the gap between the two fades, until the fade-in is over.
  k->on_frame(38, [] { fade_kit::clear(); });
  k->on_frame(55, [] { fade_kit::clear(); });
  k->play(60);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 1) << "Start at 40 and 50 refused";
  EXPECT_EQ(k->history("blocked"), (std::vector<i64>{0, 1, 0}));
  EXPECT_EQ(req().mode, 0);
  EXPECT_EQ(k->fades, (std::vector<std::string>{"fade 10", "fade 2"}));
  k->press_start(61);
  k->play(1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 2) << "the fade-in handler cleared the bit";
  EXPECT_EQ(req().fade_out, 8);
}

// ---- The opening scene ----
class OpeningScene : public BoatTest {
 protected:
  void SetUp() override {
    BoatTest::SetUp();
    for (const Ps1Address a : {0x8010D000u, 0x8010D278u, 0x8010D05Cu, 0x8010D2C4u}) KitScenePlay::camera_script(a);
    KitScenePlay::cues(0x8010D04C, {{0, 0, -1, game_fn_addr(st0d::St0d_step_boat_shop_first_visit_cue_00_idle)}});
    // The trip: the crew freed and the boat loaded, then the trip out (fade at 221).
    const std::vector<KitCue> trip = {
        {0, 0, 10, game_fn_addr(st0d::St0d_cue_free_actors_and_load_3)},
        {1, 0, 240, game_fn_addr(st0d::St0d_step_boat_shop_entry_short_fade)},
        {0xFF, 0, -1, game_fn_addr(st0d::St0d_step_boat_shop_entry_cue_03_idle)}};
    // Both trip scripts get the same rows, so the two visits differ in what the scene code does
    // and not in the length or order of their cues.
    KitScenePlay::cues(0x8010D258, trip);
    KitScenePlay::cues(0x8010D430, trip);
  }
  // Unlike the repair scene's kit, this one has no hook for the stream: the test adds it, because
  // here the stream comes after a fade and, on the first visit, a data pack.
  std::unique_ptr<KitScenePlay> kit() {
    auto k = std::make_unique<KitScenePlay>(0x0D, game_fn_addr(st0d::Stg_area_row_handler_run));
    k->byte_field("state", kSceneWorkAddr + 4);
    k->byte_field("sub", kSceneWorkAddr + 5);
    k->on_frame(2, [] { ps1_w8(kMixerFadeByte, 0); });  // the music's mix fade has ended
    Scene_start_transition(kOpeningScene);
    return k;
  }
};

// Flag 18 tells a later visit from the first, and either visit leaves it set. It decides the
// stream number, the data pack and byte 0x0B, while target, fades and the ride stay the same. Flag
// 1540 is set beforehand to show that the scene clears it.
TEST_F(OpeningScene, FirstAndLaterVisitsPlayTheirScriptsToTheLake) {
  for (const bool later : {false, true}) {
    SetUp();
    if (later) set_flags({18});
    set_flags({1540});
    auto k = kit();
    // The fade ends on frame 8, the pack is served on 10, the stream reads from 14.
    k->on_frame(8, [] { fade_kit::clear(); });
    // Moves the queue's head up to its write pointer, so that the queue counts as served without a
    // disc.
    k->on_frame(10, [] { ps1_w32(kDiscQueueHeadPtr, ps1_r32(kDiscQueueWritePtr)); });
    k->on_frame(14, [] { reading(true); });
    Ps1Address carrier = 0;
    // Read while the scene runs, because by the end the player is no longer carried, as the check
    // of that byte shows.
    k->on_frame(5, [&] { carrier = player().carrier; });
    // The trip's fade-out ends three frames after it starts.
    k->on_frame(300, [] { fade_kit::clear(); });
    k->play_until([] { return scene().active == 0; }, 400);
    SCOPED_TRACE(testing::Message() << (later ? "later visit" : "first visit"));
    EXPECT_EQ(scene().active, 0);
    EXPECT_TRUE(flag(18));
    EXPECT_FALSE(flag(1540));
    // Afterwards flag 18 can't tell the visits apart, since the first one has set it too; this
    // byte still can.
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0B), later ? 1 : 0);
    EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr) != 0, true);
    const std::vector<std::string> xa = streams(*k);
    EXPECT_EQ(xa.size(), 1u);
    EXPECT_EQ(ps1_r32(kCdStreamId), later ? 0x20000015u : 0x20000014u);
    u32 packs = 0;
    for (const std::string& d : k->discs) packs += d.rfind("disc 6.", 0) == 0;
    EXPECT_EQ(packs, later ? 0u : 1u) << "the data pack only on the first trip";
    EXPECT_NE(carrier, 0u) << "the player rides the boat";
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st0d::kPlayerCarried), 0);
    EXPECT_EQ(req().mode, 2);
    EXPECT_EQ(req().target_stage, 0x0B);
    EXPECT_EQ(req().target_area, 2);
    EXPECT_EQ(req().x, 12800);
    EXPECT_EQ(req().heading, 1024);
    // 0xFF where the repair scene's request has fade 10: here the trip's cue has already run its
    // own "fade 10", the last entry in the list of fades.
    EXPECT_EQ(req().fade_out, 0xFF);
    EXPECT_EQ(req().fade_in, 2);
    EXPECT_EQ(player().flags & 3, 0);
    EXPECT_EQ(k->fades, (std::vector<std::string>{"fade 2", "fade 10"}));
  }
}

}  // namespace
