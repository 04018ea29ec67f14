// The forest's dialog and scene actors, walkers, field actor, floater and
// prop: their states run as the stage's tables run them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/game/stages/st03/forest_fixture.h"

namespace {

// Drives actor routines directly on raw records: a test takes a record, writes the bytes, flags or
// player words that a routine reads, calls the routine once per simulated frame, and reads back
// what it left. Byte 8 of a record holds the outer step, byte 9 the state and byte 0x0A the step
// within that state, so most checks follow these three. The helpers write shared player and text
// words rather than the record, so a selection or talk bit stays set until a routine or the test
// clears it.
class ForestActors : public ForestTest {
 protected:
  // The base fixture goes first because the sine table and the player position are laid on top of
  // what it sets up. Tests that loop over cases call this again to start each case afresh.
  void SetUp() override {
    ForestTest::SetUp();
    kit_sine_table();
    player_at(1000, -1, 1000);
  }
  // Reads a halfword as signed, so 0xFFC1 compares as -63 and not as 65473.
  static i16 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  // Selection is a record address in the player's word 0x184. The dialog routines write 0 there
  // when they take it; the floater leaves it in place.
  static void select(Ps1Address r) { ps1_w32(kPlayerRecordAddr + 0x184, r); }
  // Writes the whole status word, so every bit other than bit 21 becomes 0 too.
  static void talk_bit(bool on) { ps1_w32(kTextStatusWord, on ? 1u << 21 : 0u); }
  static u8 running_clip(Ps1Address r) { return ps1_r8(r + 0xAC); }  // the clip started
};

// Selection and talk bit are both present before the first call, and that one call must reach step
// 2 with clip 8. After that the actor follows the bit alone: its fall sets flag 1540 and returns
// to clip 0, its next rise starts clip 8 again.
TEST_F(ForestActors, SupportTalkerTakesASelectionMadeInTheFrameOfTheTalkBit) {
  const Ps1Address r = actor();
  talk_bit(true);
  select(r);
  st03::Stg_step_pirell_dialog(r);
  EXPECT_EQ(running_clip(r), 8);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
  talk_bit(false);
  st03::Stg_step_pirell_dialog(r);
  EXPECT_TRUE(flag(1540));
  EXPECT_EQ(ps1_r8(r + 0x0A), 3);
  EXPECT_EQ(running_clip(r), 0);
  talk_bit(true);
  st03::Stg_step_pirell_dialog(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 4);
  EXPECT_EQ(running_clip(r), 8);
}

// The talk bit is on throughout. The call that takes the selection stops at step 1 and sets flag
// 1540; the bit counts only from the following call, unlike the support talker, which handles both
// in one.
TEST_F(ForestActors, KeeperTalkerListensOnlyAfterItsSelection) {
  const Ps1Address r = actor();
  talk_bit(true);
  st03::Stg_step_landing_skeldane_dialog(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 0) << "no selection: the talk bit alone does nothing";
  select(r);
  st03::Stg_step_landing_skeldane_dialog(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 1);
  EXPECT_TRUE(flag(1540));
  st03::Stg_step_landing_skeldane_dialog(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  EXPECT_EQ(running_clip(r), 8);
}

TEST_F(ForestActors, LeadFootstepsOnKeyframesSevenAndTwentyThree) {
  const Ps1Address r = actor();
  // 0x27 is 39, which is 32 + 7 and also 23 + 16. Its silence shows that the keyframe is compared
  // whole, not by its low bits or as a repeat every 16 frames.
  for (const auto& [keyframe, sounds] : std::vector<std::pair<u8, bool>>{{7, true}, {23, true}, {8, false}, {0x27, false}}) {
    // Empties the sound list, so that the check below sees only what this keyframe played.
    kit_take_sounds();
    ps1_w8(r + 0xA4, keyframe);
    st03::St03_play_lead_walk_sound(r);
    EXPECT_EQ(kit_take_sounds(), sounds ? std::vector<i32>{268} : std::vector<i32>{}) << int(keyframe);
  }
}

TEST_F(ForestActors, PlayerDialogActorIsFreedInAnyStepOnFlag26) {
  for (u8 step : {0, 1, 5, 14}) {
    // The flag set and the record freed by the previous pass must not carry over into the next
    // step value.
    SetUp();
    const Ps1Address r = actor();
    ps1_w8(r + 8, step);
    set_flags({26});
    st03::Stg_player_dialog_step(r);
    EXPECT_EQ(ps1_r8(r), 0) << "step " << int(step);
  }
}

// The first call only moves the actor to step 1. Taking the selection then does three things in
// one call: it moves to step 2, sets the area's step to 4 and clears the player's word.
TEST_F(ForestActors, PlayerDialogActorHandsTheSelectionToTheAreaHandler) {
  const Ps1Address r = actor();
  st03::Stg_player_dialog_step(r);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  st03::Stg_player_dialog_step(r);
  EXPECT_EQ(ps1_r8(r + 8), 1) << "waits for the selection";
  select(r);
  st03::Stg_player_dialog_step(r);
  EXPECT_EQ(ps1_r8(r + 8), 2);
  EXPECT_EQ(area_step(), 4);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
  // Five frames of countdown, then the turn toward the player, then message 13.
  for (int i = 0; i < 40 && ps1_r8(r + 8) == 2; ++i) st03::Stg_player_dialog_step(r);
  EXPECT_EQ(ps1_r8(r + 8), 3);
  st03::Stg_player_dialog_step(r);
  EXPECT_EQ(message_window(0).message, 13);
  EXPECT_EQ(ps1_r8(r + 8), 4);
}

TEST_F(ForestActors, ScriptActorStatesWaitForTheSceneCue) {
  const Ps1Address r = actor();
  st03::Stg_forest_script_walk_on_cue(r);
  // The first call enters step 1; this second one shows that the actor stays there while the flag
  // is clear.
  st03::Stg_forest_script_walk_on_cue(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 1) << "waits for flag 1545";
  set_flags({1545});
  st03::Stg_forest_script_walk_on_cue(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  EXPECT_FALSE(flag(1545)) << "the cue is taken";
  EXPECT_EQ(ps1_r8(r + 0xAC), 2);
  // It walks to the point and reports with flag 1543.
  ps1_store<i16>(0x801170A4, 600);
  ps1_store<i16>(0x801170A6, -1);
  ps1_store<i16>(0x801170A8, 900);
  // The cap of 200 calls turns an actor that never arrives into a failed check below instead of an
  // endless loop.
  for (int i = 0; i < 200 && ps1_r8(r + 0x0A) == 2; ++i) st03::Stg_forest_script_walk_on_cue(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 3);
  EXPECT_TRUE(flag(1543));
}

TEST_F(ForestActors, ScriptActorRestartClearsItsStateAfterTheStateRoutine) {
  // Both entries are filled because the record starts in state 1 and the restart takes it to state
  // 0.
  kit_words(0x8011706C, {game_fn_addr(st03::St03_step_idle), game_fn_addr(st03::St03_step_idle)});
  const Ps1Address r = actor();
  ps1_w8(r + 9, 1);
  // Bit 0 of this halfword asks for a restart. The idle routine raises the step to 1 on its first
  // call, so a final step of 0 is possible only if the clearing comes after the routine; clearing
  // first would leave 1.
  ps1_w16(r + 0x348, 1);
  st03::St03_forest_script_actor_run(r);
  EXPECT_EQ(ps1_r8(r + 9), 0);
  EXPECT_EQ(ps1_r8(r + 0x0A), 0) << "the idle state's step 1 was cleared again";
  EXPECT_EQ(ps1_r16(r + 0x348) & 1, 0);
}

// ---- walkers ----
TEST_F(ForestActors, RestartAfterAStateChangeClearsTheStateExceptForTheFastWalker) {
  struct Case {
    i32 (*run)(Ps1Address);
    Ps1Address states;
    u8 state_after;
  } cases[] = {{st03::St03_slow_walk_actor_frame_update, 0x801170EC, 0},
               {st03::St03_fast_walk_actor_frame_update, 0x80117110, 1},
               {st03::St03_fixed_point_walk_actor_frame_update, 0x8011714C, 0}};
  for (const Case& c : cases) {
    SetUp();
    // State 0 moves the walker on to state 1, step 3; the restart bit is set in the same frame.
    constexpr Ps1Address kChangeRow = 0x80008010;
    // This replaces the whole row set, so the idle actor row has to be added again beside the new
    // one.
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    // The unary plus turns the captureless lambda into a plain function pointer.
    rows_->add(kChangeRow, +[](Ps1Address r) {
      ps1_w8(r + 9, 1);
      ps1_w8(r + 0x0A, 3);
      ps1_w16(r + 0x348, 1);
    }, "change_state");
    rows_->install();
    kit_words(c.states, {kChangeRow, game_fn_addr(st03::St03_step_idle)});
    const Ps1Address r = actor();
    ps1_w8(r + 9, 0);
    c.run(r);
    // The state routine wrote state 1 and step 3. All three runners clear the step, but the fast
    // walker keeps the 1 in the state byte where the others return to 0.
    EXPECT_EQ(ps1_r8(r + 9), c.state_after);
    EXPECT_EQ(ps1_r8(r + 0x0A), 0);
    EXPECT_EQ(ps1_r16(r + 0x348) & 1, 0);
  }
}

// The fast walker's init appears twice because its first state depends on the subtype: 0 starts
// state 0 and 1 starts state 5.
TEST_F(ForestActors, WalkerInitsStartTheirKindsFirstStateAndKeepTheirSpawnPoint) {
  struct Case {
    i32 (*init)(Ps1Address);
    Ps1Address states, spawn_block;
    u8 subtype, first_state;
    i16 scale;
  } cases[] = {{st03::St03_init_slow_walk_actor, 0x801170EC, 0x8011CAB8, 0, 0, 538},
               {st03::St03_init_fast_walk_actor, 0x80117110, 0x8011CAC8, 0, 0, 512},
               {st03::St03_init_fast_walk_actor, 0x80117110, 0x8011CAC8, 1, 5, 512},
               {st03::St03_init_fixed_point_walk_actor, 0x8011714C, 0x8011CAD8, 0, 3, 471}};
  for (const Case& c : cases) {
    SetUp();
    // Each init runs its first state once, and that state can be as high as 5, so all six table
    // entries need a callable routine.
    std::vector<u32> idle(6, game_fn_addr(st03::St03_step_idle));
    for (u32 i = 0; i < 6; ++i) ps1_w32(c.states + 4 * i, idle[i]);
    const Ps1Address r = actor(600, 600);
    ps1_w8(r + 3, c.subtype);
    // A nonzero heading, so that the zero expected after the init proves it was cleared.
    ps1_w16(r + 0x56, 1024);
    c.init(r);
    SCOPED_TRACE(testing::Message() << std::hex << c.states << " subtype " << int(c.subtype));
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(ps1_r8(r + 9), c.first_state);
    EXPECT_EQ(ps1_r8(r + 0x0A), 1) << "run once: the idle state's first step";
    EXPECT_EQ(h(r + 0x158), c.scale);
    // The middle word of the saved position: height -1 in 16.16 is 0xFFFF0000.
    EXPECT_EQ(ps1_r32(c.spawn_block + 4), static_cast<u32>(-1 << 16)) << "the 16.16 spawn position kept";
    EXPECT_EQ(h(r + 0x56), 0) << "angles cleared";
    EXPECT_NE(h(r + 0x354), 600) << "the start point lies ahead of the spawn point";
  }
}

// Subtype 0 starts state 0 and subtypes 1 to 4 start the state one above their own number, so no
// subtype here starts in state 1.
TEST_F(ForestActors, ScriptActorInitStartsItsStateBySubtype) {
  std::vector<u32> idle(6, game_fn_addr(st03::St03_step_idle));
  kit_words(0x8011706C, {idle[0], idle[1], idle[2], idle[3], idle[4], idle[5]});
  for (const auto& [subtype, state] : std::vector<std::pair<u8, u8>>{{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}) {
    const Ps1Address r = actor();
    ps1_w8(r + 3, subtype);
    st03::Stg_init_forest_script_actor(r);
    EXPECT_EQ(ps1_r8(r + 8), 1) << int(subtype);
    EXPECT_EQ(ps1_r8(r + 9), state) << int(subtype);
    EXPECT_EQ(ps1_r8(r + 0xAD), subtype == 2 ? 16 : 0) << "the clip the init started, " << int(subtype);
    EXPECT_EQ(ps1_r32(r + 0x78), 0x80117084u);
  }
}

TEST_F(ForestActors, WalkerWalksToItsTargetRecordAndReportsArrival) {
  const Ps1Address target = actor(600, 1200);
  const Ps1Address r = actor(600, 600);
  // A target is named by the number in byte 1 of its record, not by its address.
  ps1_w8(r + 0x0C, ps1_r8(target + 1));
  for (int i = 0; i < 400 && ps1_r8(r + 0x0A) != 2; ++i) st03::St03_step_slow_walk_to_near_object(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  EXPECT_TRUE(flag(1542));
  EXPECT_GT(h(r + 0x18), 1150);
  // Arrival also zeroes the walking speed.
  EXPECT_EQ(h(r + 0x44), 0);
}

TEST_F(ForestActors, AWalkTargetThatIsNotLiveStillGivesItsStoredPosition) {
  const Ps1Address target = actor(900, 600);
  const Ps1Address r = actor(600, 600);
  ps1_w8(r + 0x0C, ps1_r8(target + 1));
  ps1_w8(target, 0);  // freed: its slot keeps the position
  for (int i = 0; i < 400 && ps1_r8(r + 0x0A) != 2; ++i) st03::St03_step_fast_walk_to_near_object(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  // Going from x 600 to beyond 850 means it headed for the freed record's 900; the walk does not
  // depend on the target's live byte.
  EXPECT_GT(h(r + 0x14), 850);
}

TEST_F(ForestActors, TurnThenWalkReportsTheTurnAndTheArrival) {
  const Ps1Address first = actor(1200, 600), second = actor(1200, 1200);
  const Ps1Address r = actor(600, 600);
  ps1_w8(r + 0x0C, ps1_r8(first + 1));
  ps1_w8(r + 0x0D, ps1_r8(second + 1));
  for (int i = 0; i < 200 && ps1_r8(r + 0x0A) < 2; ++i) st03::Stg_turn_then_walk_to_actor(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  EXPECT_TRUE(flag(1542));
  EXPECT_EQ(h(r + 0x14), 600) << "turned on the spot";
  // The turn and the arrival report through the same flag. Left set, it would let the arrival
  // check pass on the turn's report.
  Sce_flag_clear(1542);
  for (int i = 0; i < 400 && ps1_r8(r + 0x0A) != 4; ++i) st03::Stg_turn_then_walk_to_actor(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 4);
  EXPECT_TRUE(flag(1542));
}

// ---- the field actor ----
// Its model is its kind's variant 0, though a variant-1 row comes first.
TEST_F(ForestActors, FieldActorTakesItsKindsVariantZeroModel) {
  constexpr u8 kKind = 0x2A;
  // The table begins with a row count, and the 16-byte rows follow at offsets 4 and 20. A lookup
  // by kind alone would stop at this first row and give 0x80170000.
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4) = ModelEntryRow{0x60, kKind, 1, 0, 0x80170000, 0, 0};
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 20) = ModelEntryRow{0x60, kKind, 0, 0, 0x80171000, 0, 0};
  ps1_w32(kStageModelEntryTableAddr, 2);
  kit_words(0x801171F0, {kKitIdleActorRow});
  const Ps1Address r = actor(600, 600, true);
  ps1_w8(r + 2, kKind);
  ps1_w8(r + 3, 0);
  st03::St03_forest_actor_init(r);
  EXPECT_EQ(ps1_r32(r + 0x88), 0x80171000u);
  EXPECT_EQ(ps1_r8(r + 8), 1);
}

TEST_F(ForestActors, BouncePhasesLast32FramesAndWrapFrom3To0) {
  kit_bytes(0x80117200, "\x02\xFE\x01\xFF", 4);
  const Ps1Address r = actor(600, 600, true);
  st03::Stg_step_forest_actor_bounce(r);
  EXPECT_EQ(h(r + 0x46), -63);
  u32 calls = 0;
  while (ps1_r8(r + 0x0A) == 1 && calls < 200) {
    st03::Stg_step_forest_actor_bounce(r);
    ++calls;
  }
  EXPECT_EQ(calls, 64u) << "63 frames rising, then the first phase";
  EXPECT_EQ(h(r + 0xC2), 1);
  std::vector<i32> phases;
  // The call that ended the rise was already frame 1 of phase 1. So calls 0 to 30 finish that
  // phase, phases 2, 3 and 0 take 32 calls each up to call 126, and call 127 is the first of phase
  // 1 again.
  for (u32 i = 0; i < 32 * 4; ++i) {
    st03::Stg_step_forest_actor_bounce(r);
    if (phases.empty() || phases.back() != h(r + 0xC2)) phases.push_back(h(r + 0xC2));
    if (i == 30) EXPECT_EQ(h(r + 0xC2), 1) << "31 more frames of phase 1";
  }
  EXPECT_EQ(phases, (std::vector<i32>{1, 2, 3, 0, 1}));
}

TEST_F(ForestActors, TheRiseLasts131Calls) {
  const Ps1Address r = actor(600, 600, true);
  u32 calls = 0;
  // The step byte is still 0 before the first call, so the condition can only be tested
  // afterwards. The 131 includes both the call that enters step 1 and the one that leaves it.
  do {
    st03::St03_step_timed_actor_fall(r);
    ++calls;
  } while (ps1_r8(r + 0x0A) == 1 && calls < 500);
  EXPECT_EQ(calls, 131u);
  // One sound in the whole run, not one per call.
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{342});
}

TEST_F(ForestActors, WaypointStateWalksToItsRowAndStops) {
  const Ps1Address r = actor(600, 600, true);
  // Row 1: point (600, -1, 1000), speed 256, radius 400, turn limit 64.
  kit_words(0x80117204 + 16, {600u | (0xFFFFu << 16), 1000u | (256u << 16), 400, 64});
  ps1_w8(r + 0x0C, 1);
  ps1_w8(r + 0x0D, 1);
  for (int i = 0; i < 200 && ps1_r8(r + 0x0A) != 2; ++i) st03::Stg_step_forest_script_waypoint(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  // The speed stays at 256 after arrival, unlike the slow walker's. Standing still therefore comes
  // from the step, which the next call checks.
  EXPECT_EQ(h(r + 0x44), 256);
  const i16 z = h(r + 0x18);
  st03::Stg_step_forest_script_waypoint(r);
  EXPECT_EQ(h(r + 0x18), z) << "arrived: no more steps";
}

// ---- the floater ----
TEST_F(ForestActors, FloaterPostsAgainAfterTheMessageIsServedWhileStillSelected) {
  const Ps1Address r = actor(600, 600, true);
  ps1_w8(r + 0x0C, 33);
  st03::St03_post_player_request_when_bound(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 1);
  st03::St03_post_player_request_when_bound(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 1) << "not selected";
  select(r);
  st03::St03_post_player_request_when_bound(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  EXPECT_EQ(player_message_request().message, 33);
  EXPECT_NE(player_message_request().pending, 0);
  st03::St03_post_player_request_when_bound(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2) << "the request is pending";
  // The test stands in for whatever serves the message. The next call only returns to step 1;
  // posting again takes one more.
  player_message_request().pending = 0;
  st03::St03_post_player_request_when_bound(r);
  EXPECT_EQ(ps1_r8(r + 0x0A), 1);
  // Wiped so that the 33 below can come only from a second post.
  player_message_request().message = 0;
  st03::St03_post_player_request_when_bound(r);
  EXPECT_EQ(player_message_request().message, 33) << "still selected: posted again";
}

// ---- the prop and the dispatchers ----
TEST_F(ForestActors, EighthScalePropTurnsBySpawnByteTimes32) {
  const Ps1Address r = Pool_take_classE0_object();
  ASSERT_NE(r, 0u);
  ps1_w8(r + 0x0C, c_u8(-32));  // -1024: a quarter turn back
  // Entry 0 is the init and entry 1 the idle routine; a single dispatch runs the init, which moves
  // byte 8 on to 1.
  kit_words(0x80117488, {game_fn_addr(st03::St03_init_pool_object_eighth_scale),
                         game_fn_addr(st03::St03_idle_eighth_scale_pool_object_1)});
  st03::St03_dispatch_eighth_scale_pool_object_state(r);
  const auto& m = ps1_rec<GteMatrix>(r + 0x18);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  // 4096 stands for 1.0 in the matrix, so an eighth is 512. A turn about y leaves this element
  // alone, while the quarter turn takes the first diagonal element to 0.
  EXPECT_EQ(m.m[1][1], 512);
  EXPECT_EQ(std::abs(m.m[0][2]), 512) << "a quarter turn about y";
  EXPECT_EQ(m.m[0][0], 0);
  EXPECT_EQ(ps1_r32(r + 0x40), 0x808080u);
}

TEST_F(ForestActors, DispatchersCallTheirModeTablesByModeByte) {
  using Dispatch = i32 (*)(Ps1Address);
  const std::vector<std::pair<Dispatch, Ps1Address>> cases = {
      {st03::St03_dispatch_particle, 0x801171D8},
      {st03::St03_dispatch_five_tile_animation, 0x8011CA5C},
      {st03::St03_dispatch_life_refill, 0x8011CA64},
      {st03::St03_dispatch_slow_walk_actor, 0x801170E0},
  };
  for (const auto& [dispatch, table] : cases) {
    const Ps1Address r = actor();
    // Entry 1 frees the record, which makes the call visible as a cleared byte 0; entry 0 holds no
    // routine, so only mode 1 picking the second word gives this result.
    kit_words(table, {0, game_fn_addr(st03::St03_defer_record_3C0_free_C934)});
    ps1_w8(r + 8, 1);
    dispatch(r);
    EXPECT_EQ(ps1_r8(r), 0) << std::hex << table;
    // The free is deferred, so it is completed here before the next pass takes its own actor.
    Pool_flush_pending_frees();
  }
}

}  // namespace
