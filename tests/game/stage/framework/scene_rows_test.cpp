// Scene rows and cues as a cut scene plays them: the cue handlers act on
// their exact frames, the scene script closes with its fades, and the
// stage-start scene hands over to the next stage once everything is quiet.
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "bind/st0c.h"
#include "bind/st15.h"
#include "console/pad/pad.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0e/st0e.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

// Plays cue handlers and scene scripts of several stages against emulated PS1 memory and checks
// what they leave there after each frame. The fixture writes a row list, registers host functions
// under code addresses and starts the script. A test then either calls a handler and steps the row
// counter after it, or writes that counter by hand to pick a frame. Handlers, script stepper and
// tests share one scene record, the player record and the sound and disc queues, so leftovers from
// one part of a test carry into the next unless it resets them.
KitCallLog g_rows_log;
// The code addresses are keys that SetUp registers with rows_; tables in emulated memory can then
// hold them and the stage code reaches the host functions through them.
constexpr Ps1Address kCueRoutine = 0x80030300, kPlayerCue0 = 0x80030310;
constexpr Ps1Address kRows = 0x80177000, kCamera = 0x80177100;

// Logs the row's frame counter and not a plain call mark, so the joined text shows both how often
// the handler ran and on which frames. Two calls with a step between them give "row 0 row 1".
i32 logging_cue(Ps1Address scene) {
  g_rows_log.add("row " + std::to_string(ps1_r32(scene + 0x10)));
  return 0;
}
// A player cue routine: walks the saved position 2 units along x a frame.
i32 player_cue_0(Ps1Address p) {
  // Positions here are 16.16 fixed point, so 2 << 16 is two whole units.
  ps1_store<i32>(p + 0x428, c_add(ps1_load<i32>(p + 0x428), 2 << 16));
  // Half a unit a frame, so the rounding of this second position shows up in the player cue test.
  ps1_store<i32>(p + 0x1C, c_add(ps1_load<i32>(p + 0x1C), 0x8000));
  return 0;
}

// Returns a reference into emulated memory, so a write through it and a raw ps1_w8 on
// kSceneWorkAddr reach the same record.
SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }

class SceneRows : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The log is a global that outlives a single test, so it has to be emptied for each one.
    g_rows_log = {};
    rows_.add(kCueRoutine, &logging_cue, "logging_cue");
    rows_.add(kPlayerCue0, &player_cue_0, "player_cue_0");
    rows_.install();
    Pool_reset_actor_pools(0);
    kit_words(kCamera, {0xFFFFFFFF});
    ps1_w32(kSceneCameraScriptAddr, kCamera);
    kit_sound_queue_reset();
    // The boot executable's fade tables: full start levels, a few steps.
    for (u32 i = 0; i < 2; ++i) ps1_store<i16>(kFadeStartLevels + 2 * i, 255);
    for (u32 i = 0; i < 4; ++i) ps1_store<i16>(kFadeSpeeds + 2 * i, 16);
  }
  // A one-row scene whose handler is `handler`, then the end row.
  void one_row(u32 handler, i16 frames) {
    // A row takes 8 bytes: the cue number, a zero byte, the length in frames with its low byte
    // first, then the handler's address. For 300 frames the length bytes are 0x2C and 0x01.
    const u8 head[4] = {1, 0, static_cast<u8>(frames), static_cast<u8>(frames >> 8)};
    kit_bytes(kRows, head, 4);
    ps1_w32(kRows + 4, handler);
    const u8 end[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    kit_bytes(kRows + 8, end, 4);
    Scene_start_script(kRows, kCamera);
    Scene_reset_script_counters();
    // Set last, as the start and reset calls come first; a test that needs another value in this
    // byte must write it after one_row returns.
    scene().active = 1;
  }
  KitRows rows_;
};

TEST_F(SceneRows, LinkedActorCuesStepItsStatesOnTheirFramesAndEndTheScene) {
  kit_stage(0x0E, 0);
  const Ps1Address actor = kit_place(kPool20, 0, 3, 1), part = kit_place(kPool60, 0, 3, 2);
  // A nonzero step is planted so that the reset to 0 on entering state 1 at frame 5 can be seen.
  ps1_rec<ObjectHeader>(actor).step = 9;
  ps1_store<i16>(actor + 0x14, 640);
  scene().slots[0] = actor;
  scene().slots[1] = part;
  // The row is longer than the 206 frames played, so the end row is not reached while the cue is
  // under test.
  one_row(game_fn_addr(&st0e::Stg_cue_linked_actor_phases_1_to_3), 300);
  // one_row left 1 here; 3 sets bit 1 as well, so the check after the loop can tell that the cue
  // cleared it and kept bit 0.
  scene().active = 3;
  std::vector<u32> sounds;
  for (u32 f = 0; f <= 205; ++f) {
    SCOPED_TRACE(f);
    // The queue's write pointer is compared before and after the cue, which gives the frame of
    // each sound; the ids alone would not show the timing.
    const u32 queued = ps1_r32(kSoundCommandWritePtr);
    st0e::Stg_cue_linked_actor_phases_1_to_3(kSceneWorkAddr);
    if (ps1_r32(kSoundCommandWritePtr) != queued) sounds.push_back(f);
    // Stepped after the cue, so the cue sees counter f in pass f. Swapping the two would shift
    // each expected frame by one.
    Scene_step_script_record();
    const u8 want = f < 5 ? 0 : f < 67 ? 1 : f < 141 ? 2 : 3;
    ASSERT_EQ(ps1_rec<ObjectHeader>(actor).state, want);
    if (f == 5) EXPECT_EQ(ps1_rec<ObjectHeader>(actor).step, 0) << "a state starts at step 0";
    ASSERT_EQ(ps1_rec<ObjectHeader>(part).mode, f < 205 ? 0 : 2);
  }
  EXPECT_EQ(sounds, (std::vector<u32>{9, 25, 41, 57, 72, 85}));
  EXPECT_EQ(kit_sound_queue_ids(), std::vector<i32>(6, 144));
  EXPECT_EQ(scene().active, 1) << "the scene byte keeps only its bit 0";

  one_row(game_fn_addr(&st0e::Stg_cue_linked_actor_phase_4), 40);
  // Passes 0 to 30 stay inside the 40-frame row, and the actor still has state 3 from the first
  // cue when this one begins.
  for (u32 f = 0; f < 31; ++f) {
    st0e::Stg_cue_linked_actor_phase_4(kSceneWorkAddr);
    Scene_step_script_record();
  }
  EXPECT_EQ(ps1_rec<ObjectHeader>(actor).state, 4);
}

TEST_F(SceneRows, MoveRequestCuesNameTheirAreaByStageAndActOnExactFrames) {
  struct Case {
    u32 stage;
    i32 (*cue)(Ps1Address);
    u8 area;
  };
  // The same handler appears under two stages with different areas: the entry-and-fx cue asks for
  // area 6 in stage 0x0B and area 1 in stage 0x0C, so the area has to come from the current stage.
  for (const Case& c : {Case{0x0B, &st0b::Stg_cue_request_entry_and_spawn_fx, 6},
                        Case{0x0C, &st0b::Stg_cue_request_entry_and_spawn_fx, 1},
                        Case{0x0B, &st0b::Stg_cue_request_entry_clear_link, 2},
                        Case{0x0C, &st0b::Stg_cue_request_entry_two_links, 2},
                        Case{0x0B, &st0b::Stg_cue_request_entry_two_links, 7}}) {
    SCOPED_TRACE(c.stage * 100 + c.area);
    kit_stage(c.stage, 3);
    // Clearing the request for each case makes mode 0 mean that nothing was asked for; otherwise
    // the previous case's 0xFF would still be there.
    stage_change_request() = {};
    // Frame 1 is tried before frame 0, because once frame 0 has filled the request a silent later
    // frame could not be told from one that asks again.
    scene().frames_in_record = 1;
    c.cue(kSceneWorkAddr);
    EXPECT_EQ(stage_change_request().mode, 0) << "only on the row's first frame";
    scene().frames_in_record = 0;
    c.cue(kSceneWorkAddr);
    const auto& r = stage_change_request();
    EXPECT_EQ(r.mode, 0xFF);
    EXPECT_EQ(r.target_stage, c.stage);
    EXPECT_EQ(r.target_area, c.area);
    EXPECT_EQ(r.fade_in, 0xFF);
    EXPECT_EQ(r.fade_out, 0xFF);
  }

  // The fx cue over its row: slot 0 drawn at once, the effect at frame 5,
  // states at 114 and 172.
  kit_stage(0x0B, 0);
  const Ps1Address actor = kit_place(kPool20, 0, 1, 1);
  scene().slots[0] = actor;
  one_row(game_fn_addr(&st0b::Stg_cue_request_entry_and_spawn_fx), 200);
  for (u32 f = 0; f < 180; ++f) {
    SCOPED_TRACE(f);
    // Goes through the row handler dispatcher here and not straight to the cue, so the address
    // stored in the row is used too.
    st0b::Stg_run_row_handler(kSceneWorkAddr);
    Scene_step_script_record();
    ASSERT_EQ(ps1_r8(actor) & 2, 2);
    ASSERT_EQ(ps1_r32(kEffectBank0.occupancy) != 0, f >= 5);
    // State 1 lasts from frame 114 to 171 and the actor is back in state 0 at 172, so both edges
    // are checked inside the 180 frames played.
    ASSERT_EQ(ps1_rec<ObjectHeader>(actor).state, f >= 114 && f < 172 ? 1 : 0);
  }
  const Ps1Address fx = kEffectBank0.first;
  EXPECT_EQ(ps1_r8(fx + 2), 5);
  EXPECT_EQ(ps1_load<i16>(fx + 0x0C), 5);
  EXPECT_EQ(ps1_r8(fx + 0x0E), 2);
  EXPECT_EQ(ps1_load<i16>(fx + 0x1E), -366);
}

TEST_F(SceneRows, LinkCuesActOnTheirExactFramesOnly) {
  kit_stage(0x0C, 0);
  const Ps1Address a = kit_place(kPool20, 1, 1, 1), b = kit_place(kPool20, 2, 1, 1);
  scene().slots[0] = a;
  // Slots 0 and 1 name the same actor, so whichever of them a cue reaches, the result is read from
  // a; slot 2 has its own actor b.
  scene().slots[1] = a;
  scene().slots[2] = b;
  // A snapshot taken after each call, so that single frames can be compared once the whole run is
  // over.
  struct Seen {
    u8 player_flags, a_state, b_state;
    u16 cue;
  };
  std::vector<Seen> two, clear;
  ps1_w8(kPlayerRecordAddr, 1);
  for (u32 f = 0; f <= 75; ++f) {
    // The counter is written directly and no script step runs, so each call sees exactly frame f
    // whatever the row list holds.
    scene().frames_in_record = f;
    st0b::Stg_cue_request_entry_two_links(kSceneWorkAddr);
    two.push_back({ps1_r8(kPlayerRecordAddr), ps1_rec<ObjectHeader>(a).state, ps1_rec<ObjectHeader>(b).state,
                   ps1_r16(kPlayerRecordAddr + 0x0C)});
  }
  // Samples both ends of the run and the first frame of each change: the states switch at 15 and
  // the player's cue at 70.
  for (u32 f : {0u, 15u, 70u, 75u}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(two[f].a_state, f < 15 ? 0 : 1);
    EXPECT_EQ(two[f].b_state, f < 15 ? 0 : 1);
    EXPECT_EQ(two[f].cue, f < 70 ? 0 : 2);
  }
  EXPECT_EQ(ps1_r8(b) & 2, 2);
  for (u32 f = 0; f <= 25; ++f) {
    scene().frames_in_record = f;
    st0b::Stg_cue_request_entry_clear_link(kSceneWorkAddr);
    // The two state fields are filled with 0 because the checks on this run read just the player's
    // flags and cue.
    clear.push_back({ps1_r8(kPlayerRecordAddr), 0, 0, ps1_r16(kPlayerRecordAddr + 0x0C)});
  }
  EXPECT_EQ(ps1_r8(a) & 2, 0) << "slot 0 hidden";
  EXPECT_EQ(clear[0].cue, 3);
  // Bit 0 of the player's flags is off from frame 1 through 19 and on again from 20; frame 0 still
  // shows it set.
  for (u32 f : {0u, 1u, 19u, 20u, 25u}) EXPECT_EQ(clear[f].player_flags & 1, f >= 1 && f < 20 ? 0 : 1) << f;
}

TEST_F(SceneRows, PlacePlayerCueUsesTheStagesSpotAndHandsTheCueOnAtFrameTen) {
  // A braced list in a range-for needs one common tuple type, so the stages and coordinates are
  // all unsigned. As 16.16 values the first spot is (-512, -257, -512) and the second (3072, -1,
  // 5120).
  for (auto [stage, cue, x, y, z] : {std::tuple{0x0Bu, &st0b::Stg_cue_request_entry_place_player, 0xFE000000u,
                                                0xFEFF0000u, 0xFE000000u},
                                     std::tuple{0x0Cu, &st0c::Stg_cue_request_entry_place_player, 0x0C000000u,
                                                0xFFFF0000u, 0x14000000u}}) {
    SCOPED_TRACE(stage);
    kit_stage(stage, 0);
    // 9 is neither cue the handler writes, so its survival through frame 9 proves that the
    // hand-over to cue 1 waits for frame 10.
    ps1_w16(kPlayerRecordAddr + 0x0C, 9);
    for (u32 f = 0; f <= 10; ++f) {
      scene().frames_in_record = f;
      cue(kSceneWorkAddr);
      if (f == 9) EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x0C), 9);
    }
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x428), x);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x42C), y);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x430), z);
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x442), 2048);
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x0C), 1);
  }
}

TEST_F(SceneRows, SceneScriptClosesWithFadeTwentyAtTheEndAndEightOnASkip) {
  kit_stage(6, 0);
  // Rows ended: no handler, fade 20 (a loading-screen fade).
  one_row(kCueRoutine, 1);
  // Puts the cursor on the end row and the cue at 0xFF by hand, the state of a script whose rows
  // have run out, so the empty log proves that the row handler was not called.
  scene().cursor = kRows + 8;
  scene().cue = 0xFF;
  st06::Stg_run_scene_script(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + kScenePhase), 1);
  EXPECT_EQ(fade_work().mode, kFadeLoading);
  EXPECT_EQ(g_rows_log.joined(), "");

  // A skip during a row: the row's handler runs once more, then fade 8.
  fade_work() = {};
  // The log has to be empty still, since the skip check below counts handler runs from here.
  EXPECT_EQ(g_rows_log.joined(), "");
  one_row(kCueRoutine, 50);
  // The first half left the phase at 1; the skip has to be seen from a scene that is still
  // playing.
  ps1_w8(kSceneWorkAddr + kScenePhase, 0);
  st06::Stg_run_scene_script(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + kScenePhase), 0) << "no skip yet";
  // The earlier run had neither the permission nor the button, so it went on playing; both are set
  // now, and the next run closes the scene.
  game_block().skip_any_scene = 1;
  ps1_rec<PadState>(kPadState1).pressed = PAD_START;
  st06::Stg_run_scene_script(kSceneWorkAddr);
  EXPECT_EQ(g_rows_log.joined(), "row 0 row 1");
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + kScenePhase), 1);
  EXPECT_EQ(fade_work().mode, kFadeDark);
  EXPECT_EQ(scene().frames_in_record, 2u) << "the cue script still steps";
}

TEST_F(SceneRows, PlayerCueRunsTheCueRoutineAndRoundsBothPositionsEveryFrame) {
  kit_stage(6, 0);
  kit_words(0x801245AC, {kPlayerCue0});
  // 0x7FFF is just under half a unit, so rounding must drop it: after frame 1 the value is
  // 0x27FFF, which rounds to 2.
  ps1_store<i32>(kPlayerRecordAddr + 0x428, 0x7FFF);
  for (i32 f = 1; f <= 3; ++f) {
    st06::Stg_cue_player_run(kPlayerRecordAddr);
    EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x438), 2 * f);
    // The other position gains half a unit a frame and halves round up, so frames 1, 2 and 3 give
    // 1, 1 and 2.
    EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x14), (f * 0x8000 + 0x8000) >> 16);
  }
}

TEST_F(SceneRows, SceneSlotsResetStartAndStopAndTheEighthSlotIsTheLast) {
  kit_stage(6, 0);
  constexpr Ps1Address kSlots = 0x8012B990;
  // Fills eight 12-byte slots and the end byte at offset 96 with a nonzero pattern, so the zeros
  // found later must have been written by the reset.
  std::memset(ps1_to_host(kSlots), 0xEE, 12 * 8 + 1);
  // Script 3 is the fourth word of the stage's script table, the one the start call below asks
  // for.
  kit_words(0x80123188, {0, 0, 0, 0x80178000});
  st06::Stg_scene_slots_reset();
  for (u32 i = 0; i < 8; ++i) {
    const auto& s = ps1_rec<SceneSlot>(kSlots + 12 * i);
    EXPECT_EQ(s.active, 0);
    EXPECT_EQ(s.number, i);
    EXPECT_EQ(s.counter, 0);
  }
  EXPECT_EQ(ps1_r8(kSlots + 96), 0);
  // Plants 44 in slot 7's counter, at byte 2 of the slot, so that the start call has something to
  // clear.
  ps1_w16(kSlots + 12 * 7 + 2, 44);
  st06::Stg_scene_slot_start(7, 3);
  EXPECT_EQ(ps1_rec<SceneSlot>(kSlots + 84).active, 1);
  EXPECT_EQ(ps1_rec<SceneSlot>(kSlots + 84).counter, 0);
  EXPECT_EQ(ps1_rec<SceneSlot>(kSlots + 84).script, 0x80178000u);
  st06::Stg_scene_slot_stop(7);
  EXPECT_EQ(ps1_rec<SceneSlot>(kSlots + 84).active, 0);
  EXPECT_EQ(ps1_rec<SceneSlot>(kSlots + 84).script, 0x80178000u);
  // Past the eighth slot a start or a stop touches neither the end byte nor what follows it.
  std::memset(ps1_to_host(kSlots + 96), 0xEE, 24);
  // Offsets 96 to 119 are where slots 8 and 9 would lie. 0x108 has the low byte 8, so it covers a
  // number that would also land there if cut to a byte.
  for (u32 slot : {8u, 9u, 0x108u}) {
    st06::Stg_scene_slot_start(slot, 3);
    st06::Stg_scene_slot_stop(slot);
  }
  for (u32 i = 96; i < 120; ++i) EXPECT_EQ(ps1_r8(kSlots + i), 0xEE) << i;
}

TEST_F(SceneRows, StageStartSceneWaitsForTheMusicFadeBeforeItMovesToTheNextStage) {
  kit_stage(0x0B, 0);
  kit_words(0x80120314, {kPlayerCue0});
  // Its cue rows: one row of 3 frames, then the end.
  const u8 head[4] = {1, 0, 3, 0};
  kit_bytes(0x80120324, head, 4);
  ps1_w32(0x80120328, kCueRoutine);
  const u8 end[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  kit_bytes(0x8012032C, end, 4);
  kit_words(0x80120214, {0xFFFFFFFF});
  // Enters the scene at the phase that starts the rows, skipping the player hold and the stream
  // start that come before it.
  ps1_w8(kSceneWorkAddr + kScenePhase, 3);
  scene().active = 1;
  ps1_w8(kSoundFadeByte, 1);  // the music fade is still pending
  // Points the write pointer at the queue's start, so the first request made can be read back from
  // the queue's first word.
  ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
  ps1_store<i32>(kPlayerRecordAddr + 0x428, 100 << 16);
  for (u32 f = 0; f < 12; ++f) {
    SCOPED_TRACE(f);
    // The three row frames are 0 to 2 and phase 5 begins at frame 3. The screen fade then holds
    // the scene until here, and the music fade alone holds it from 5 to 7.
    if (f == 5) fade_work().level = 0;  // the closing fade has run its course
    if (f == 8) ps1_w8(kSoundFadeByte, 0);
    st0b::Stg_stage_start_step(kSceneWorkAddr);
    if (f == 0) {
      EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), 0x80120214u);
      EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 8), 0x0103);
    }
    const u8 phase = ps1_r8(kSceneWorkAddr + kScenePhase);
    ASSERT_EQ(phase, f < 3 ? 4 : 5);
    // The screen fade holds the scene, then the music fade.
    ASSERT_EQ(scene().active, f < 8 ? 1 : 0);
    // Frame 8 is the release; another step would run on an inactive scene and could disturb the
    // results read below.
    if (f == 8) break;
  }
  const auto& r = stage_change_request();
  EXPECT_EQ(r.mode, 2);
  EXPECT_EQ(r.target_stage, 0x14);
  EXPECT_EQ(r.z, -29440);
  EXPECT_EQ(r.fade_in, 2);
  EXPECT_EQ(g_rows_log.joined(), "row 0 row 1 row 2");
  // Released: live and drawn again, the held mode's state 3 takes him back to play.
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr), 3);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 6), 3);
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 8), 0x0303);
  EXPECT_EQ(ps1_r32(kDiscQueueAddr), 2u) << "the stream is stopped";
}

}  // namespace

namespace {

TEST_F(SceneRows, StageStartSceneHoldsThePlayerQueuesItsStreamAndCountsDownBeforeItsRows) {
  kit_stage(0x0C, 0);
  ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
  // The boot executable's XA tables: group 2, file 0 is disc file 5, its
  // pair 14 the stream's sectors.
  ps1_w32(0x80088F9C + 4 * 2, 0x8017E000);
  ps1_w32(0x8017E000, 5);
  ps1_w32(0x80088EF8 + 4 * 2, 0x8017E100);
  ps1_w32(0x8017E100, 0x8017E200);
  // Each pair takes two words, so pair 14 starts 8 * 14 = 112 bytes into the list.
  kit_words(0x8017E200 + 8 * 14, {100, 180});
  // The player is live and still running.
  ps1_w8(kPlayerRecordAddr, 1);
  // Low byte first: byte 8 becomes 1 and byte 9 becomes 2. Clearing byte 9 later is what makes the
  // player count as idle.
  ps1_w16(kPlayerRecordAddr + 8, 0x0201);
  st0c::Stg_stage_start_step(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + kScenePhase), 0) << "the player is not idle yet";
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD), 0x40) << "held: input off";
  ps1_w8(kPlayerRecordAddr + 9, 0);
  st0c::Stg_stage_start_step(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + kScenePhase), 1);
  EXPECT_EQ(ps1_r32(kDiscQueueAddr), 4u) << "an XA stream request";
  EXPECT_EQ(ps1_r32(kDiscQueueAddr + 4), 5u) << "stage 0x0C's stream: group 2, file 0";
  st0c::Stg_stage_start_step(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + kScenePhase), 1) << "the stream has not started";
  // The phase waits for the drive to report reading; the step that sees it loads the counter with
  // 23.
  ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
  st0c::Stg_stage_start_step(kSceneWorkAddr);
  EXPECT_EQ(ps1_r32(kSceneWorkAddr + kSceneCounter), 23u);
  // The countdown takes 23 further steps: the phase is 2 for steps 1 to 22 and turns 3 on the
  // last, when the rows may begin.
  for (u32 i = 1; i <= 23; ++i) {
    st0c::Stg_stage_start_step(kSceneWorkAddr);
    ASSERT_EQ(ps1_r8(kSceneWorkAddr + kScenePhase), i < 23 ? 2 : 3) << i;
  }
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 255) << "held: no hits";
}

TEST_F(SceneRows, RunUntilFadeDoneStepsTheSceneOnceNoFadeRunsAndStartSevenSpawnsItsRecords) {
  kit_stage(0x0B, 0);
  one_row(kCueRoutine, 10);
  // With the fade busy the row still runs but the phase stays 0; the second call, with the word
  // cleared, runs the row again and moves on.
  ps1_store<i16>(kFadeBusyWord, 1);
  st0b::Stg_scene_run_until_fade_done(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + kScenePhase), 0);
  ps1_store<i16>(kFadeBusyWord, 0);
  st0b::Stg_scene_run_until_fade_done(kSceneWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + kScenePhase), 1);
  EXPECT_EQ(g_rows_log.joined(), "row 0 row 1");

  // Stage 0x15's scene start: its cue list and camera script, and the seven
  // records from its spawn list, one per scene slot 0-6.
  kit_stage(0x15, 0);
  for (u32 i = 0; i < 7; ++i) {
    const u8 head[4] = {static_cast<u8>(i), 3, 0, 0xE0};
    kit_bytes(0x80102A00 + 20 * i, head, 4);
  }
  st15::Stg_start_scene_script_and_spawn_7();
  EXPECT_EQ(scene().cursor, 0x80102A78u);
  EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), 0x801027B8u);
  // Pool slots are marked from the top bit down, so seven records in slots 0 to 6 set bits 31 to
  // 25, which is 0xFE000000.
  EXPECT_EQ(ps1_r32(kPoolE0.occupancy), 0xFE000000u);
  EXPECT_EQ(scene().slots[6], kPoolE0.first + 6 * kPoolE0.size);
}

}  // namespace
