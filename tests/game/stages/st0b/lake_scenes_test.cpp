// The lake's area handlers and scenes: the scenes and spawn lists started by
// the encounter's flags, each scene played to its move or stage change and
// skipped, the disc transition's held frames, and the cue routines by their
// frames: slot states and holds, the swaps with their frees, spawns and
// moves, the camera's shake and jitter with the flash, the splashes and the
// boat's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/stages/st0b/lake_scenes_fixture.h"

namespace lake {
namespace {

bool has(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }
// The reference points into the emulated memory at the address the fixture's slot() and
// scene_active() read, so assigning an empty value here wipes the live scene record for them too.
SceneWork& work() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
// The expected lists in the tests below follow this field order. {2, 0x0D, 0, 1800, -129, -40, 0,
// 0, 2, 0xFF} reads as mode 2, stage 0x0D, area 0, position (1800, -129, -40), heading 0, place
// flag 0, fade in 2, fade out 0xFF.
std::vector<i32> request_place() {
  const auto& r = stage_change_request();
  return {r.mode, r.target_stage, r.target_area, r.x, r.y, r.z, r.heading, r.place_flag, r.fade_in, r.fade_out};
}

// Calls a handler once per row on a wiped scene record and compares what it left behind. No frame
// is played, so a row can name a scene by its number alone.
TEST_F(LakeScenesTest, TheAreaHandlersTurnTheEncounterFlagsIntoScenesAndLists) {
  using st0b::kFlagBossBeaten, st0b::kFlagBossMet, st0b::kFlagCrossed, st0b::kFlagLeftLake;
  // step and second are bytes 4 and 5 of the area work, before and after the call. flags lists the
  // flags that stand during the row.
  struct Case {
    const char* name;
    StgRoutine* handler;
    u8 step, second;
    std::vector<u32> flags;
    i32 scene;  // -1: none
    u8 step_after, second_after;
    i32 list_slot;  // the slot its spawn list filled, -1: none
  };
  // In "crossing done" the handler starts at step 1 with the crossing flag set, requests scene 33
  // and parks its step at 255. In "crossing not done" the same step finds another flag set and
  // stays at 1.
  const std::vector<Case> cases = {
      {"crossing to come", st0b::St0b_step_lake_flag_transition, 0, 0, {}, -1, 1, 0, -1},
      {"boss met", st0b::St0b_step_lake_flag_transition, 0, 0, {kFlagBossMet, kFlagCrossed}, -1, 2, 0, -1},
      {"crossing not done", st0b::St0b_step_lake_flag_transition, 1, 0, {kFlagLeftLake}, -1, 1, 0, -1},
      {"crossing done", st0b::St0b_step_lake_flag_transition, 1, 0, {kFlagCrossed}, 33, 255, 0, -1},
      {"not left", st0b::St0b_step_lake_flag_transition, 2, 0, {kFlagCrossed}, -1, 2, 0, -1},
      {"left the lake", st0b::St0b_step_lake_flag_transition, 2, 0, {kFlagLeftLake}, 38, 255, 0, -1},
      {"boss beaten", st0b::St0b_step_lake_flag_1D_transition, 0, 0, {kFlagBossBeaten}, 35, 0, 255, -1},
      {"boss stands", st0b::St0b_step_lake_flag_1D_transition, 0, 0, {}, -1, 0, 0, -1},
      {"beaten, seen", st0b::St0b_step_lake_flag_1D_transition, 0, 255, {kFlagBossBeaten}, -1, 0, 255, -1},
      {"shop open, boat ready", st0b::St0b_step_lake_battle_setup, 0, 0, {39, 84}, -1, 255, 0, 10},
      {"shop open", st0b::St0b_step_lake_battle_setup, 0, 0, {39}, -1, 255, 0, 11},
      {"arrived", st0b::St0b_step_lake_battle_setup, 0, 0, {41}, -1, 255, 0, 10},
      {"to arrive", st0b::St0b_step_lake_battle_setup, 0, 0, {}, -1, 1, 0, 10},
      {"arrival", st0b::St0b_step_lake_battle_setup, 1, 0, {41}, 39, 255, 0, -1},
      {"arrival waits", st0b::St0b_step_lake_battle_setup, 1, 0, {84}, -1, 1, 0, -1},
      {"the list once", st0b::St0b_spawn_list_set_FF_97D4_2, 0, 0, {}, -1, 255, 0, 10},
      {"the list done", st0b::St0b_spawn_list_set_FF_97D4_2, 255, 0, {}, -1, 255, 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // This list covers the flags used in the table. A new row with another flag needs it added
    // here, or the flag stays set for the rows after it.
    for (const u32 f : {kFlagCrossed, kFlagBossMet, kFlagBossBeaten, kFlagLeftLake, 39u, 41u, 84u}) Sce_flag_clear(f);
    for (const u32 f : k.flags) func_8001DA8C(f);
    // With the slots at zero, a nonzero word in slot 10 or 11 afterwards can come only from this
    // call.
    work() = {};
    Pool_reset_actor_pools(1);
    ps1_w8(kAreaWorkAddr + 4, k.step);
    ps1_w8(kAreaWorkAddr + 5, k.second);
    k.handler(kAreaWorkAddr);
    // An empty record has scene id 0, so the id counts only while the record is active; otherwise
    // the rows without a scene would read 0 instead of -1.
    EXPECT_EQ(work().active ? work().scene_id : -1, k.scene);
    EXPECT_EQ(ps1_r8(kAreaWorkAddr + 4), k.step_after);
    EXPECT_EQ(ps1_r8(kAreaWorkAddr + 5), k.second_after);
    // The fixture's two lists hold one record each, for slots 10 and 11, so the filled slot tells
    // which list was spawned. Both slots are checked: the other must stay empty, and with -1 both
    // must.
    for (const u32 s : {10u, 11u})
      EXPECT_EQ(work().slots[s] != 0, static_cast<i32>(s) == k.list_slot) << "slot " << s;
  }
  // None of the four bytes is zero beforehand, so a reset that missed one would show.
  ps1_w32(kAreaWorkAddr + 4, 0x12345678);
  st0b::St0b_reset_spawn_tracking_and_entry_word(kAreaWorkAddr);
  EXPECT_EQ(ps1_r32(kAreaWorkAddr + 4), 0u);
}

TEST_F(LakeScenesTest, TheLakeEntryPlayedOrSkippedToTheBoatsDeck) {
  // The first row's 120 frames reach past frame 100, where its routine lets slot 0 go. The second
  // row's 60 frames reach past its routine's holds on frames 40 and 50. The 0xFF row closes the
  // list.
  KitScenePlay::cues(kEntryMain, {{0, 0, 120, game_fn_addr(st0b::St0b_step_scene_overlay_fade)},
                                  {1, 0, 60, game_fn_addr(st0b::St0b_cue_mode_2_then_clear_f0D_at_28_32)},
                                  {0xFF, 0, -1, kIdleRow}});
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    Pool_reset_actor_pools(1);
    // Both low bits stand before the scene and must stand again after it, however it ended.
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).flags = 3;
    ps1_w8(0x80119D04, 5);  // the wash's level
    reading(true);
    auto kit = scenes();
    kit->byte_field("wash", 0x80119D04);
    // State times ten plus the hold byte: 90 is state 9 without a hold, 1 is state 0 held, 20 is
    // state 2 let go. An empty slot gives -1.
    kit->field("s0", [] { return slot(0) ? ps1_r8(slot(0) + 9) * 10 + ps1_r8(slot(0) + 0x0D) : -1; });
    // The guide waits (hold 1) until the first cue lets it go.
    kit->on_frame(8, [] { ps1_w8(slot(0) + 0x0D, 1); });
    // The seen flag, 896 + 33 = 929, is set for the second pass alone, so the first pass runs
    // without it.
    if (skip) {
      skippable(kEntryScene);
      kit->press_start(20);
    }
    Scene_start_transition(kEntryScene);
    ASSERT_LE(kit->play_until([] { return !scene_active(); }, 400), 400u);
    // Both passes must give the same disc commands, so a skip still stops the stream and loads the
    // second pack. In "disc 4.30.1026", 30 is the fixture's disc file for file 0 of the group, and
    // 1026 is word 26 of the entry table, which holds 1000 plus its index.
    EXPECT_EQ(kit->discs, (std::vector<std::string>{"disc 6.125.0", "disc 4.30.1026", "disc 2.0.1", "disc 6.126.0"}))
        << "pack 125, stream 0x2000000D, its stop, pack 126";
    EXPECT_EQ(kit->moves, (std::vector<u32>{0, 2}));
    // Mode is 0 because the last request was a move within the stage, which the kit served; the
    // place it asked for is still in the record.
    EXPECT_EQ(request_place(), (std::vector<i32>{0, 0x0B, 2, 2560, -610, -8192, 1536, 0, 0xFF, 0xFF}));
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 3);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st0b::kPlayerCarried), 0);
    EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
    if (!skip) {
      // A history holds a value when it changes, not one per frame, so the countdown from 5 gives
      // six entries however long each level lasts.
      EXPECT_EQ(kit->history("wash"), (std::vector<i64>{5, 4, 3, 2, 1, 0}));
      // State 9 at once, then the new guide (its slot word names the freed
      // record's place again) held, let go on frame 100, state 2 at cue 1.
      EXPECT_EQ(kit->history("s0"), (std::vector<i64>{90, 0, 1, 0, 20}));
      EXPECT_TRUE(has(kit->fades, "loading 2.0")) << "the script's end fades out";
    } else {
      EXPECT_TRUE(has(kit->fades, "fade 8"));
      // The skip ended the scene before the cue number ever left 0, so the routine of cue 1 never
      // ran.
      EXPECT_EQ(kit->history("cue"), (std::vector<i64>{0}));
    }
  }
}

// A skip during cue 2 does not cut the disc transition short: it is noted and
// ends the scene once the second part's cast stands.
TEST_F(LakeScenesTest, TheBoatArrivalWaitsForItsSecondStreamAndHoldsASkipThen) {
  // The 2000 frames of cue 2 are more than the scene uses: its routine moves the script on by
  // itself at frame 500 of the stream.
  KitScenePlay::cues(kArrivalMain, {{0, 0, 40, game_fn_addr(st0b::St0b_cue_set_actor_mode_3)},
                                    {1, 0, 30, game_fn_addr(st0b::St0b_cue_increment_actor_f0D)},
                                    {2, 0, 2000, game_fn_addr(st0b::Stg_step_lake_disc_transition)},
                                    {3, 0, 20, game_fn_addr(st0b::St0b_cue_set_actor_mode_4)},
                                    {0xFF, 0, -1, kIdleRow}});
  // Set before the loop, so a skip is allowed in both passes and the passes differ by the button
  // presses alone.
  skippable(kArrivalScene);
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    Pool_reset_actor_pools(1);
    // The first pass ends with a stage change request that the kit leaves standing; it must be
    // gone before the second pass.
    stage_change_request().mode = kRequestNone;
    reading(true);
    // Read anew in each pass, because each ending raises the chapter by one.
    const u8 chapter = game_block().chapter;
    auto kit = scenes();
    Scene_start_transition(kArrivalScene);
    // Bytes 4 and 5 of the record, the phase and its step, read together: both are 1.
    ASSERT_LE(kit->play_until([] { return work().cue == 2 && work().unk_04 == 0x0101; }, 200), 200u);
    // The drive stops reading while the next pack loads.
    reading(false);
    // Start is pressed 1, 8, 15 and so on up to 57 frames from here. The 40 held frames and the 20
    // after the drive reads again make at least 60, so the presses all fall before the second cast
    // stands.
    if (skip)
      for (u32 f = 1; f <= 60; f += 7) kit->press_start(kit->frame_number() + f);
    ASSERT_LE(kit->play_until([] { return ps1_r8(kSceneWorkAddr + 5) == 2; }, 30), 30u);
    // Forty frames are twice what this step needs once the drive reads, so a count still at 1
    // shows a real hold and not a slow start.
    kit->play(40);
    // The script's step after the cue routine counts the one frame again.
    EXPECT_EQ(work().frames_in_record, 1u) << "no frames pass before the stream plays";
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 1) << "the scene goes on";
    reading(true);
    const u32 on = kit->frame_number();
    // The test on the phase byte stops the loop if the skip ends the scene too early. The frame
    // count below would then be wrong.
    ASSERT_LE(kit->play_until([] { return ps1_r8(kSceneWorkAddr + 5) == 3 || ps1_r8(kSceneWorkAddr + 4) != 1; }, 40),
              40u);
    EXPECT_EQ(kit->frame_number() - on, 20u);
    for (const u32 s : {0u, 1u, 2u, 3u, 5u, 6u}) EXPECT_NE(slot(s), 0u) << s;
    // This is the bit the boat shop test holds set to lock out a skip. It must be clear here, or
    // the noted skip could not end the scene.
    EXPECT_EQ(work().unk_0a & 0x80, 0) << "the flags keep only the skip bit";
    if (!skip) {
      // Frame 500 of the stream moves the script on at once.
      ASSERT_LE(kit->play_until([] { return work().cue == 3; }, 600), 600u);
      // Counted from the frame the drive read again, so the 20 frames until the cast stood are
      // part of the 500.
      EXPECT_EQ(kit->frame_number() - on, 500u);
    }
    ASSERT_LE(kit->play_until([] { return !scene_active(); }, 600), 600u);

    // Two rounds of pack, stream and stop. The skipped pass gives the same list, since the skip
    // takes effect after the second stream has started.
    std::vector<std::string> discs = {"disc 6.127.0", "disc 4.30.1024", "disc 2.0.1", "disc 6.128.0", "disc 4.30.1032",
                                      "disc 2.0.1"};
    EXPECT_EQ(kit->discs, discs);
    // The move to area 1 belongs to the part that a skip cuts off. The final request is a stage
    // change, mode 2, even though it names stage 0x0B again, so it is not among the moves.
    EXPECT_EQ(kit->moves, (skip ? std::vector<u32>{4} : std::vector<u32>{4, 1}));
    EXPECT_EQ(request_place(), (std::vector<i32>{2, 0x0B, 2, -512, -257, -768, 2048, 0, 2, 0xFF}));
    EXPECT_EQ(game_block().chapter, chapter + 1);
    EXPECT_EQ(ps1_r8(st0b::kOnBoatByte), 0);
    EXPECT_EQ(has(kit->fades, "fade 8"), skip);
    EXPECT_EQ(has(kit->fades, "fade 10"), !skip);
  }
}

TEST_F(LakeScenesTest, ASkipOutsideTheDiscTransitionEndsTheArrival) {
  // The first cue lasts 400 frames, longer than the 100 allowed below, so the scene can end in
  // time only through the skip.
  KitScenePlay::cues(kArrivalMain, {{0, 0, 400, game_fn_addr(st0b::St0b_cue_set_actor_mode_3)},
                                    {0xFF, 0, -1, kIdleRow}});
  skippable(kArrivalScene);
  reading(true);
  auto kit = scenes();
  Scene_start_transition(kArrivalScene);
  ASSERT_LE(kit->play_until([] { return ps1_r8(kSceneWorkAddr + 4) == 1; }, 200), 200u);
  // The press is counted from the frame on which phase 1 was first seen, so it falls in an
  // ordinary cue and not in the lead-in.
  kit->press_start(kit->frame_number() + 3);
  ASSERT_LE(kit->play_until([] { return !scene_active(); }, 100), 100u);
  EXPECT_LT(kit->frame_number(), 100u);
  EXPECT_TRUE(has(kit->fades, "fade 8"));
  EXPECT_EQ(stage_change_request().mode, kRequestChange);
}

// The three passes must end in the same request and clear the same flag. They differ in the speed
// history and in the view left behind.
TEST_F(LakeScenesTest, TheBoatShopReturnPlayedOrSkippedToStage0D) {
  KitScenePlay::cues(kShopMain, {{0, 0, 200, game_fn_addr(st0b::St0b_step_scene_offset_ramp)},
                                 {1, 0, 100, game_fn_addr(st0b::St0b_step_scene_offset_with_cues)},
                                 {0xFF, 0, -1, kIdleRow}});
  struct Case {
    const char* name;
    // locked holds the skip lock bit set. Start is still pressed in that pass, and the scene must
    // then run exactly as if played.
    bool skip, locked;
  };
  for (const Case k : {Case{"played", false, false}, Case{"skipped", true, false}, Case{"skip locked", true, true}}) {
    SCOPED_TRACE(k.name);
    Pool_reset_actor_pools(1);
    // Set again in each pass, because the scene's end clears it and the check below would
    // otherwise pass without the scene doing anything.
    func_8001DA8C(st0b::kFlagLeftLake);
    // A marker value: a skip overwrites it with 3584, while a scene played through leaves the 1.
    scratch<i16>(kScratchFarLimit) = 1;
    skippable(kShopScene);
    reading(true);
    auto kit = scenes();
    kit->field("speed", [] { return ps1_load<i32>(0x8012034C); });
    Scene_start_transition(kShopScene);
    ASSERT_LE(kit->play_until([] { return ps1_r8(kSceneWorkAddr + 4) == 1; }, 20), 20u);
    // The address is kept because the boat's position is read again after the scene is over.
    const Ps1Address boat = slot(0);
    ASSERT_NE(boat, 0u);
    EXPECT_EQ(ps1_r8(boat + 6) & 0x20, 0) << "the shop's boat is not kept across areas";
    const std::vector<i32> start = pos(boat);
    // This replaces the fixture's hook, so it must call new_frame itself or the primitive area
    // would not start over. The bit is set again on each frame, so a routine that clears it cannot
    // open the skip.
    if (k.locked) kit->each_frame = [] {
      new_frame();
      work().unk_0a |= 0x80;
    };
    if (k.skip) kit->press_start(kit->frame_number() + 10);
    ASSERT_LE(kit->play_until([] { return !scene_active(); }, 400), 400u);
    EXPECT_EQ(request_place(), (std::vector<i32>{2, 0x0D, 0, 1800, -129, -40, 0, 0, 2, 0xFF}));
    EXPECT_FALSE(flag(st0b::kFlagLeftLake));
    EXPECT_TRUE(has(kit->discs, "disc 4.31.1016"));
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 3);
    const bool skipped = k.skip && !k.locked;
    EXPECT_EQ(scratch<i16>(kScratchFarLimit), skipped ? 3584 : 1) << "the view preset after a skip";
    const std::vector<i64> speeds = kit->history("speed");
    if (!skipped) {
      // 400 down by 8 while above 200; from the cue's frame 116 up by 16
      // while below 960 (the last step passes it).
      std::vector<i64> want;
      // 26 values from 400 to 200: at 208 the speed is still above 200 and takes one more step
      // down.
      for (i64 v = 400; v >= 200; v -= 8) want.push_back(v);
      // 48 values, the first being 200 + 16. At 952 the speed is still below 960, so one more step
      // gives 968.
      for (i64 v = 216; v <= 968; v += 16) want.push_back(v);
      EXPECT_EQ(speeds, want);
      EXPECT_NE(pos(boat), start) << "the boat moves by the speed";
    } else {
      // The skip cuts the ramp short soon after it starts, so the check asks just for some fall
      // from 400.
      EXPECT_LT(speeds.back(), 400);
    }
  }
}

// Slot records 0-6 stand in state 0x33, step 0x44, hold 1; the routine runs on
// frame f of its cue row. "n:s/t/h" is slot n's state, step and hold where
// they changed.
TEST_F(LakeScenesTest, CueRoutinesSetSlotStatesAndHoldsOnTheirFrames) {
  using namespace st0b;
  struct Case {
    StgRoutine* routine;
    u32 frame;
    std::string want;
  };
  // 51 and 68 are the starting 0x33 and 0x44 in decimal. "0:2/0/0" is a new state with step and
  // hold back at 0, "1:51/68/0" a hold let go and nothing else, "0:7/68/2" a new state that keeps
  // its step and raises the hold from 1 to 2. Rows with an empty text run on a frame where nothing
  // may change.
  const std::vector<Case> cases = {
      {St0b_cue_mode_2_then_clear_f0D_at_28_32, 0, "0:2/0/0"},
      {St0b_cue_mode_2_then_clear_f0D_at_28_32, 40, "1:51/68/0"},
      {St0b_cue_mode_2_then_clear_f0D_at_28_32, 50, "2:51/68/0"},
      {St0b_cue_mode_2_then_clear_f0D_at_28_32, 41, ""},
      {St0b_cue_clear_f0D_at_0A, 10, "1:51/68/0"},
      {St0b_cue_clear_f0D_at_0A, 0, ""},
      {St0b_cue_set_two_actor_modes, 0, "0:5/0/1 1:4/68/1"},
      {St0b_step_lake_entry_actor_modes, 0, "0:6/0/1"},
      {St0b_step_lake_entry_actor_modes, 80, "0:7/0/1"},
      {St0b_step_lake_entry_actor_modes, 260, "0:8/0/1"},
      {St0b_step_lake_entry_actor_modes, 81, ""},
      {St0b_cue_child_mode_5, 0, "1:5/0/1"},
      {St0b_cue_set_actor_mode_2, 0, "1:2/0/0"},
      {St0b_step_cue_set_child_mode_2, 0, "6:2/0/0"},
      {St0b_cue_set_actor_mode_3, 0, "0:3/0/0"},
      {St0b_cue_set_actor_mode_4, 0, "0:4/0/0"},
      {St0b_cue_set_actor_mode_4, 1, ""},
      {St0b_cue_increment_actor_f0D, 0, "0:51/68/2"},
      {St0b_cue_set_actor_mode_7_clear_second_f0D, 0, "0:7/68/2"},
      {St0b_cue_set_actor_mode_7_clear_second_f0D, 30, "1:51/68/0"},
      {St0b_cue_actor_and_spawn, 150, "0:51/68/0"},
      {St0b_step_scene_overlay_fade, 100, "0:51/68/0"},
  };
  const auto slot_text = [](u32 n) {
    const Ps1Address r = slot(n);
    return std::to_string(ps1_r8(r + 9)) + "/" + std::to_string(ps1_r8(r + 10)) + "/" + std::to_string(ps1_r8(r + 0x0D));
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << game_fn_addr(k.routine) << " frame " << k.frame);
    Pool_reset_actor_pools(1);
    work() = {};
    // All seven slots start alike, so a routine that writes to the wrong slot shows up in the
    // text.
    for (u32 n = 0; n < 7; ++n) {
      const Ps1Address r = KitScenePlay::slot_record(n, 0x50);
      ps1_w8(r + 9, 0x33);
      ps1_w8(r + 10, 0x44);
      ps1_w8(r + 0x0D, 1);
    }
    work().frames_in_record = k.frame;
    k.routine(kSceneWorkAddr);
    std::string got;
    for (u32 n = 0; n < 7; ++n)
      if (slot_text(n) != "51/68/1") got += (got.empty() ? "" : " ") + std::to_string(n) + ":" + slot_text(n);
    EXPECT_EQ(got, k.want);
    // Empty slot words (spawns the full pool refused) are passed over.
    work() = {};
    work().frames_in_record = k.frame;
    k.routine(kSceneWorkAddr);
  }
}

// The swaps free the records of their slots by the pools that made them,
// spawn the next cast and move within the stage on their cue row's first
// frame.
TEST_F(LakeScenesTest, TheSwapCuesFreeSpawnAndMove) {
  using namespace st0b;
  // slots gives the records standing beforehand, and move is the area asked for, or -1 for no
  // move.
  struct Case {
    const char* name;
    StgRoutine* routine;
    std::vector<std::pair<u32, u8>> slots;  // slot, class
    std::vector<u32> freed, spawned;
    i32 move;
  };
  // In "five and three" slots 1 and 2 are in both lists: their old records are freed and new ones
  // take over the slots.
  const std::vector<Case> cases = {
      {"reload", St0b_cue_release_actors_and_reload_stage, {{0, 0x40}, {1, 0x40}, {2, 0x20}}, {0, 1, 2}, {}, 2},
      {"five and three", St0b_cue_release_five_and_spawn_three_actors,
       {{1, 0x40}, {2, 0x20}, {3, 0x20}, {4, 0x20}, {5, 0x20}}, {1, 2, 3, 4, 5}, {0, 1, 2}, 0},
      {"entry 5", St0b_cue_release_actors_request_stage0b_entry5, {{0, 0x40}, {1, 0x40}, {6, 0x20}}, {0, 1, 6}, {0}, 5},
      {"swap", St0b_step_cue_swap_actors, {{0, 0x40}, {1, 0x40}}, {0, 1}, {0, 5, 6}, 5},
      {"entry 1", St0b_cue_release_actors_request_stage0b_entry1, {{0, 0x20}, {5, 0x60}, {6, 0x20}}, {0, 5, 6}, {0, 1},
       1},
      {"seven", St0b_cue_swap_actors_spawn_seven_request_entry5, {{0, 0x40}, {1, 0x40}}, {0, 1}, {0, 1, 2, 3, 4, 5, 6},
       5},
      {"five", St0b_cue_spawn_five_entries, {}, {}, {1, 2, 3, 4, 5}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Pool_reset_actor_pools(1);
    work() = {};
    stage_change_request().mode = kRequestNone;
    std::vector<Ps1Address> before(7, 0);
    for (const auto& [n, cls] : k.slots) {
      // The class picks the pool the record is taken from, as the routines must give each record
      // back to the pool it came from.
      const Ps1Address r = cls == 0x40 ? Pool_take_class40_actor() : cls == 0x60 ? func_80031518() : Pool_take_class20_actor();
      // The low bit set here is the one tested after the call: clear means freed.
      ps1_w8(r, 3);
      work().slots[n] = before[n] = r;
    }
    // The emptied record leaves frames_in_record at 0, the first frame of the row, on which these
    // routines act.
    k.routine(kSceneWorkAddr);
    std::vector<u32> freed, spawned;
    for (u32 n = 0; n < 7; ++n) {
      if (before[n] != 0 && (ps1_r8(before[n]) & 1) == 0) freed.push_back(n);
      // A spawn shows as a different address in the slot. A new record in the very place of the
      // old one would count neither as freed nor as spawned, so both lists rely on that place not
      // being handed out again within the call.
      if (work().slots[n] != before[n] && work().slots[n] != 0) spawned.push_back(n);
    }
    EXPECT_EQ(freed, k.freed);
    EXPECT_EQ(spawned, k.spawned);
    const auto& r = stage_change_request();
    // The area counts only with a move request. The mode was reset above, so "five" does not pick
    // up the move to area 5 asked for by the row before it.
    EXPECT_EQ(r.mode == kRequestMove ? r.target_area : -1, k.move);
    if (k.move >= 0) EXPECT_EQ(r.target_stage, 0x0B);
  }
  // The three come once, states 3, 2 and 0, while the cue stands at frame 0.
  Pool_reset_actor_pools(1);
  work() = {};
  St0b_cue_release_five_and_spawn_three_actors(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(slot(0) + 9), 3);
  EXPECT_EQ(ps1_r8(slot(1) + 9), 2);
  EXPECT_EQ(ps1_r8(slot(2) + 9), 0);
  const Ps1Address first = slot(0);
  St0b_cue_release_five_and_spawn_three_actors(kSceneWorkAddr);
  // The same address in slot 0 shows that the second call on frame 0 put no new record there.
  EXPECT_EQ(slot(0), first);
  // The boss of the arrival's last part stands in state 2 with its step kept.
  Pool_reset_actor_pools(1);
  work() = {};
  St0b_cue_release_actors_request_stage0b_entry5(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(slot(0) + 9), 2);
}

TEST_F(LakeScenesTest, TheFlashShakesTheCameraAndTheJitterFollows) {
  // Two 16-bit values to a word, the low half first: 0x0014000A is 10, then 20. The first two
  // words are the flash's shake, the last two the jitter's.
  kit_words(0x8011A2C0, {0x0014000A, 0x0028001E, 0xFFFEFFFF, 0xFFFCFFFD});  // 10 20 30 40 -1 -2 -3 -4
  // The word is 16.16 fixed point, so the shift leaves whole units: 0x50000 gives 5.
  const auto lift = [] { return ps1_load<i32>(0x800BC7D4) >> 16; };
  std::string flash;
  work() = {};
  for (u32 f = 0; f <= 70; ++f) {
    work().frames_in_record = f;
    // The shake picks its value by this counter and not by the cue's frame. Keeping the two equal
    // makes the expected index f & 3.
    ps1_w16(kScratchFrameCounter, c_u16(static_cast<i32>(f)));
    new_frame();
    const u32 prims = scratch<u32>(kScratchPrimNext);
    st0b::St0b_step_scene_cue_color_flash(kSceneWorkAddr);
    // A drawn wash shows as a moved primitive pointer, which is why the pointer is set back and
    // read just before the call.
    const bool washed = scratch<u32>(kScratchPrimNext) != prims;
    if (f >= 28) flash += std::to_string(lift()) + (washed ? "w " : " ");
  }
  // The shake from frame 30 by the frame counter; the wash on frames 35-54,
  // 58 and 62.
  std::string want;
  const i32 shake[4] = {10, 20, 30, 40};
  for (u32 f = 28; f <= 70; ++f) {
    const bool wash = (f >= 35 && f < 55) || f == 58 || f == 62;
    // Frame 30 gives 30 & 3 = 2, so the shake begins with 30, then 40 on frame 31 and 10 on frame
    // 32.
    want += std::to_string(f >= 30 ? shake[f & 3] : 0) + (wash ? "w " : " ");
  }
  EXPECT_EQ(flash, want);

  std::vector<i32> jitter;
  for (u32 f = 0; f <= 252; ++f) {
    work().frames_in_record = f;
    ps1_w16(kScratchFrameCounter, c_u16(static_cast<i32>(f)));
    // A lift of 5 is put in first, so the 0 expected on frame 0 shows that the routine clears it.
    if (f == 0) ps1_store<i32>(0x800BC7D4, 0x50000);
    st0b::St0b_step_cued_jitter(kSceneWorkAddr);
    if (f == 0 || f == 179 || (f >= 180 && f <= 183) || f >= 249) jitter.push_back(lift());
  }
  // Frame 180 has index 0 and gives -1. Frame 249 has index 1 and gives -2, and from frame 250 the
  // lift is 0 again.
  EXPECT_EQ(jitter, (std::vector<i32>{0, 0, -1, -2, -3, -4, -2, 0, 0, 0}));
}

TEST_F(LakeScenesTest, SplashesAndSpraysOnTheirFramesFromTheSeededDraws) {
  // Three rows of x, y, z and an unused fourth half: 0xFFF60064 is 100 and -10, and 0x00000032 is
  // 50 and 0. They match spray_rows.
  kit_words(0x8011A2D0, {0xFFF60064, 0x00000032, 0xFF380190, 0x0000FF9C, 0x012C0000, 0x000003E8});
  const i16 spray_rows[3][3] = {{100, -10, 50}, {400, -200, -100}, {0, 300, 1000}};
  static constexpr i16 kSplash[8][3] = {{-184, -100, -500}, {100, -700, 200},  {220, -120, -10}, {-180, -200, 250},
                                        {130, -150, -300},  {-220, -420, -220}, {-200, -400, -300}, {-41, -800, 120}};
  // The expected list draws from the same seed as the routine, so the number and order of draws
  // are tested too: two for a spray, then three for the splash of the same frame.
  psyq_srand(7);
  std::vector<std::string> want;
  for (u32 f = 0; f <= 100; ++f) {
    const bool with_spray = f == 20 || f == 28 || f == 36 || f == 40 || f == 48 || f == 56 || f == 60 || f == 68 || f == 76;
    if (with_spray) {
      // dx is drawn before dy, since the declarations are evaluated in order. Drawing inside the
      // string expression would not fix that order.
      const i32 dx = psyq_rand() & 31, dy = psyq_rand() & 31;
      // Integer division picks the row: frames 20, 28 and 36 give row 0, 40 to 56 row 1 and 60 to
      // 76 row 2.
      const i16* row = spray_rows[f / 20 - 1];
      want.push_back(std::to_string(f) + " 65 3 " + std::to_string(row[0] + dx) + "," + std::to_string(row[1] + dy) +
                     "," + std::to_string(row[2] - 31));
    }
    if (with_spray || f == 10 || f == 30 || f == 52 || f == 70 || f == 80 || f == 88) {
      // Each coordinate has its own draw, so a splash can take x, y and z from three different
      // rows of the table.
      const i32 x = psyq_rand() & 7, y = psyq_rand() & 7, z = psyq_rand() & 7;
      want.push_back(std::to_string(f) + " 64 0 " + std::to_string(kSplash[x][0]) + "," + std::to_string(kSplash[y][1]) +
                     "," + std::to_string(kSplash[z][2]));
    }
  }
  psyq_srand(7);
  work() = {};
  std::vector<std::string> got;
  for (u32 f = 0; f <= 100; ++f) {
    work().frames_in_record = f;
    st0b::Stg_spawn_lake_scene_effects(kSceneWorkAddr);
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address s = kEffectBank0.first + 72 * i;
      // The scan goes by slot order, so on a frame with both effects the spray must stand in a
      // lower slot than the splash to match the expected order.
      if (ps1_r8(s) != 5) continue;
      EXPECT_EQ(ps1_r8(s + 2), 0x80);
      got.push_back(std::to_string(f) + " " + std::to_string(ps1_r8(s + 3)) + " " + std::to_string(ps1_r8(s + 0x0D)) +
                    " " + std::to_string(ps1_load<i16>(s + 0x38)) + "," + std::to_string(ps1_load<i16>(s + 0x3A)) +
                    "," + std::to_string(ps1_load<i16>(s + 0x3C)));
      // The effect is given up once it has been read, so the next frame's scan does not list it
      // again.
      func_80031988(s);
    }
    Pool_flush_pending_frees();
  }
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace lake
