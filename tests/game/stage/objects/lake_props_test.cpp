// The lake's and the boat shop's props and exits: the turning prop's set-up,
// turn and z rotation, its slides out and back through the phase
// dispatchers, the subtype dispatcher, the exit object used by the player
// (message, fade, story flag, stage-change request or re-arming) and the
// request that moves the player to another area of the stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/stage/objects/lake_props.h"
#include "game/stage/objects/moving_props.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0c/st0c.h"
#include "game/stages/st0d/st0d.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

// The tests call the stage routines directly on records in console memory and read the results
// back by offset. Each table-driven test runs the same expectations over the routines of two
// stages: it selects the stage, writes the tables the routines look up, resets the record in its
// pool slot, then makes one call per frame. For both the turning prop and the exit, the record's
// state byte decides what a frame does, so the tests either write it to start a phase or count
// calls until it changes. Tables must be filled before the first call.
constexpr Ps1Address P = kPlayerRecordAddr;
constexpr u8 kKind = 0x2A;

// One row per stage, so that each expectation is checked against both stages' own routines; steps
// is the address where a test writes the table of step routines.
struct TurnOverlay {
  u32 stage;
  Ps1Address steps;
  StgRoutine *frame, *turn, *turn_unless_0, *slide_minus, *slide_plus, *return_minus, *return_plus;
  void (*entry)(i32);
};
// The initialisers are positional and the seven routine pointers share one type, so a swapped pair
// would still compile. Keep them in the field order of TurnOverlay.
#define TURN_OVERLAY(ns, stage, steps)                                                                        \
  TurnOverlay {                                                                                               \
    stage, steps, &ns::Stg_turn_z_variant_update, &ns::Stg_turn_z_step, &ns::Stg_turn_z_unless_mode_0,          \
        &ns::Stg_turn_z_offset_slide_xminus_down, &ns::Stg_turn_z_offset_slide_xplus_up,                        \
        &ns::Stg_turn_z_offset_return_xminus_down, &ns::Stg_turn_z_offset_return_xplus_up,                      \
        &ns::Stg_request_entry_in_current_stage                                                               \
  }
const TurnOverlay kTurnOverlays[] = {TURN_OVERLAY(st0b, 0x0B, 0x8011C42C), TURN_OVERLAY(st0c, 0x0C, 0x8010D83C)};
#undef TURN_OVERLAY

class LakePropsTest : public ObjectTest {
 protected:
  // Reads signed, because offsets such as -200 have to compare as negative numbers.
  static i16 h(Ps1Address a) { return ps1_load<i16>(a); }
  // Each call reuses the same slot of the pool, so the whole record is zeroed first; otherwise the
  // mode, state and offsets of the previous case would carry over. Byte 1 is saved and put back
  // around the clearing. Subtype and angle are written last, after kit_place has filled in the
  // record.
  static Ps1Address turning(u8 subtype, i16 angle = 0) {
    const Ps1Address at = kPoolE0.first + 3 * kPoolE0.size;
    const u8 id = ps1_r8(at + 1);
    std::memset(ps1_to_host(at), 0, kPoolE0.size);
    ps1_w8(at + 1, id);
    const Ps1Address r = kit_place(kPoolE0, 3, 3, kKind);
    ps1_w8(r + kRecSubtype, subtype);
    ps1_store<i16>(r + TurnZ::kAngle, angle);
    return r;
  }
  // The step table: subtype 0 turns, 1 turns unless its state is 0.
  static void turn_stage(const TurnOverlay& o) {
    kit_stage(o.stage, 0);
    kit_words(o.steps, {game_fn_addr(o.turn), game_fn_addr(o.turn_unless_0)});
    model_row(kKind, 0, 0xE0);
    model_row(kKind, 1, 0xE0);
  }
  // Element i of the 3x3 rotation matrix at 0x18, row by row: 0, 4 and 8 are the diagonal, 1 and 3
  // the pair that a turn about z fills. 4096 stands for 1.0.
  static i16 m(Ps1Address r, u32 i) { return ps1_load<i16>(r + 0x18 + 2 * i); }
};

TEST_F(LakePropsTest, TurningPropSetsUpOnceAndTurnsAboutZ) {
  for (const TurnOverlay& o : kTurnOverlays) {
    SCOPED_TRACE(o.stage);
    turn_stage(o);
    const Ps1Address r = turning(1, 1024);
    // A nonzero value, so that the 0 expected after the first frame must have been written by the
    // set-up.
    ps1_store<i16>(r + 0x10, 55);
    // Overwrites the zeros left by turning(), so that the three zero words checked below prove a
    // write.
    for (u32 a = 0x2C; a < 0x38; ++a) ps1_w8(r + a, 0xAA);
    o.frame(r);  // state 0: subtype 1 holds still
    EXPECT_EQ(ps1_r8(r) & 4, 4);
    EXPECT_EQ(ps1_r8(r + kRecMode), 1);
    EXPECT_EQ(h(r + 0x10), 0);
    EXPECT_EQ(ps1_r32(r + TurnZ::kColour), 0x808080u);
    EXPECT_EQ(ps1_r32(r + 0x14), model_of(kKind, 1));
    EXPECT_EQ(h(r + TurnZ::kAngle), 1024);
    // A quarter turn about z: x goes to y.
    EXPECT_EQ(m(r, 0), 0);
    EXPECT_EQ(m(r, 4), 0);
    EXPECT_EQ(m(r, 8), 4096);
    // The sign is left open here; the next check only asks that the two off-diagonal elements are
    // opposite, as in any rotation about z.
    EXPECT_EQ(std::abs(m(r, 1)), 4096);
    EXPECT_EQ(m(r, 1), -m(r, 3));
    for (u32 a = 0x2C; a < 0x38; a += 4) EXPECT_EQ(ps1_r32(r + a), 0u);
    ps1_w8(r + kRecState, 1);
    // Clearing the model word makes a second binding visible: it would come back nonzero after the
    // next frame.
    ps1_w32(r + 0x14, 0);
    o.frame(r);
    EXPECT_EQ(h(r + TurnZ::kAngle), 1024 + 17);
    EXPECT_EQ(ps1_r32(r + 0x14), 0u);  // bound only once
    EXPECT_EQ(ps1_r8(r + kRecMode), 1);

    const Ps1Address t = turning(0);
    // 241 steps of 17 give 4097, one unit past a full turn of 4096. The stored angle is therefore
    // not wrapped, and the first frame, which does the set-up, already turns as well.
    for (int f = 0; f < 241; ++f) o.frame(t);
    EXPECT_EQ(h(t + TurnZ::kAngle), 17 * 241);  // a whole turn and one step
    EXPECT_EQ(m(t, 0), rcos(17 * 241));
  }
}

TEST_F(LakePropsTest, SlidesOutAndBackThroughThePhaseDispatchers) {
  // The plus-x phases slide up and return down, the minus-x ones the other way.
  kit_stage(0x0B, 0);
  // Four phases indexed by the state byte: rest, slide out, rest out, return. The return entry is
  // the minus-x routine, since it has to undo the plus-x slide.
  kit_words(0x8011C40C, {game_fn_addr(st0b::Stg_idle_turn_z_offset_xplus_0),
                         game_fn_addr(st0b::Stg_turn_z_offset_slide_xplus_up),
                         game_fn_addr(st0b::Stg_idle_turn_z_offset_xplus_2),
                         game_fn_addr(st0b::Stg_turn_z_offset_return_xminus_down)});
  kit_words(0x8011C41C, {game_fn_addr(st0b::Stg_idle_turn_z_offset_xminus_0),
                         game_fn_addr(st0b::Stg_turn_z_offset_slide_xminus_down),
                         game_fn_addr(st0b::Stg_idle_turn_z_offset_xminus_2),
                         game_fn_addr(st0b::Stg_turn_z_offset_return_xplus_up)});
  // Subtypes 2 and 3 reach their phase tables through this table, so a frame passes through two
  // lookups: subtype first, then state.
  kit_words(0x8011C42C, {game_fn_addr(st0b::Stg_turn_z_step), game_fn_addr(st0b::Stg_turn_z_unless_mode_0),
                         game_fn_addr(st0b::Stg_dispatch_turn_z_offset_xplus_phase),
                         game_fn_addr(st0b::Stg_dispatch_turn_z_offset_xminus_phase)});
  model_row(kKind, 2, 0xE0);
  model_row(kKind, 3, 0xE0);
  struct Case {
    u8 subtype;
    i16 out_x, out_y;
  };
  // A slide moves 2 in x and 1 in y per frame, so 100 frames give 200 and -100 for subtype 2, and
  // the mirror image for subtype 3.
  for (const Case& c : {Case{2, 200, -100}, Case{3, -200, 100}}) {
    SCOPED_TRACE(int(c.subtype));
    const Ps1Address r = turning(c.subtype);
    for (int f = 0; f < 30; ++f) st0b::Stg_turn_z_variant_update(r);
    EXPECT_EQ(h(r + TurnZ::kOffsetX), 0);  // phase 0 rests
    // The test starts the slide by writing the state.
    ps1_w8(r + kRecState, 1);
    // After 99 frames the offsets stand one step short, at 198 and -99 for subtype 2. Splitting
    // off the last frame pins the change of state to the hundredth.
    for (int f = 0; f < 99; ++f) st0b::Stg_turn_z_variant_update(r);
    EXPECT_EQ(ps1_r8(r + kRecState), 1);
    st0b::Stg_turn_z_variant_update(r);
    EXPECT_EQ(h(r + TurnZ::kOffsetX), c.out_x);
    EXPECT_EQ(h(r + TurnZ::kOffsetY), c.out_y);
    EXPECT_EQ(ps1_r8(r + kRecState), 2);
    for (int f = 0; f < 30; ++f) st0b::Stg_turn_z_variant_update(r);
    EXPECT_EQ(h(r + TurnZ::kOffsetX), c.out_x);  // phase 2 rests out
    ps1_w8(r + kRecState, 3);
    for (int f = 0; f < 100; ++f) st0b::Stg_turn_z_variant_update(r);
    EXPECT_EQ(h(r + TurnZ::kOffsetX), 0);
    EXPECT_EQ(h(r + TurnZ::kOffsetY), 0);
    EXPECT_EQ(ps1_r8(r + kRecState), 0);
    // The prop was placed at angle 0 and is still there: none of the phases turns it.
    EXPECT_EQ(h(r + TurnZ::kAngle), 0);
  }
}

// The ends are equality tests: y = 100, y = -100, y = 0 for the returns down
// and x = 0 for the return up, whatever the start.
TEST_F(LakePropsTest, SlidesEndOnlyWhereTheirCoordinateEqualsTheEnd) {
  struct Case {
    int step;  // 0 slide minus-down, 1 slide plus-up, 2 return minus-down, 3 return plus-up
    i16 x, y;
    int frames;  // until the state changes, or 0: not within 300 frames
    i16 end_x, end_y;
    u8 state_after;
  };
  // Starting at 50, 40, step 0 needs 60 frames to bring y to 100, and x ends at 50 - 120 = -70.
  // Starting at y = 101 it is already past the end and moves away, so the state stays. Step 3 from
  // x = -20 ends after 10 frames with y still at 90, because that routine tests x.
  const Case cases[] = {
      {0, 0, 0, 100, -200, 100, 2},   {0, 50, 40, 60, -70, 100, 2},   {0, 0, 101, 0, 0, 0, 1},
      {1, 0, 0, 100, 200, -100, 2},   {1, 0, -101, 0, 0, 0, 1},       {2, 200, -100, 100, 0, 0, 0},
      {2, 10, -30, 30, -50, 0, 0},    {2, 0, 5, 0, 0, 0, 3},          {3, -200, 100, 100, 0, 0, 0},
      {3, -20, 100, 10, 0, 90, 0},    {3, 7, 0, 0, 0, 0, 3},
  };
  for (const TurnOverlay& o : kTurnOverlays) {
    StgRoutine* steps[] = {o.slide_minus, o.slide_plus, o.return_minus, o.return_plus};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "stage " << o.stage << " step " << c.step << " from " << c.x << "," << c.y);
      const Ps1Address r = turning(2);
      // Slides run in state 1 and returns in state 3; the loop below watches for the byte to leave
      // this value.
      const u8 before = c.step < 2 ? 1 : 3;
      ps1_w8(r + kRecState, before);
      ps1_store<i16>(r + TurnZ::kOffsetX, c.x);
      ps1_store<i16>(r + TurnZ::kOffsetY, c.y);
      int f = 0;
      while (f < 300 && ps1_r8(r + kRecState) == before) {
        // Called directly, without the dispatchers, so the phase tables need not be filled here.
        steps[c.step](r);
        ++f;
      }
      // For these rows the end position is not compared; the 0, 0 in their end columns is a
      // filler.
      if (c.frames == 0) {
        EXPECT_EQ(ps1_r8(r + kRecState), before);
        continue;
      }
      EXPECT_EQ(f, c.frames);
      EXPECT_EQ(h(r + TurnZ::kOffsetX), c.end_x);
      EXPECT_EQ(h(r + TurnZ::kOffsetY), c.end_y);
      EXPECT_EQ(ps1_r8(r + kRecState), c.state_after);
    }
  }
}

TEST_F(LakePropsTest, EntryRequestMovesThePlayerWithinTheStage) {
  for (const TurnOverlay& o : kTurnOverlays) {
    kit_stage(o.stage, 1);
    StageChangeRequest& q = stage_change_request();
    // The fill pattern shows which fields the request leaves alone: x still reads 0x5555
    // afterwards.
    std::memset(&q, 0x55, sizeof q);
    o.entry(3);
    EXPECT_EQ(q.mode, 0xFF);
    EXPECT_EQ(q.place_flag, 0);
    EXPECT_EQ(q.target_stage, o.stage);
    EXPECT_EQ(q.target_area, 3);
    EXPECT_EQ(q.fade_in, 0xFF);
    EXPECT_EQ(q.fade_out, 0xFF);
    EXPECT_EQ(q.x, 0x5555);  // the player keeps his place
  }
}

// The addresses of the tables an exit looks up by its index, and of the table the variant
// dispatcher looks up by subtype.
struct ExitOverlay {
  u32 stage;
  Ps1Address variants, messages, flags, destinations, conditions;
  StgRoutine *exit, *dispatch;
};
const ExitOverlay kExitOverlays[] = {
    {0x0B, 0x8011BB84, 0x8011BBCC, 0x8011BBE0, 0x8011BC18, 0x8011BC2C, &st0b::Stg_step_stage_exit_when_bound,
     &st0b::Stg_variant_dispatch},
    {0x0D, 0x8010DBCC, 0x8010DC14, 0x8010DC28, 0x8010DC60, 0x8010DC74, &st0d::Stg_step_stage_exit_when_bound,
     &st0d::Stg_variant_dispatch},
};

std::vector<std::string> g_variant_calls;
// Logs both arguments as text, so that one comparison checks the number of calls and their values
// together.
i32 variant_row(Ps1Address r, Ps1Address block) {
  char b[40];
  std::snprintf(b, sizeof b, "%08X %08X", r, block);
  g_variant_calls.push_back(b);
  return 0;
}
constexpr u32 kVariantRow = 0x80040040;

TEST_F(LakePropsTest, VariantDispatchPassesTheRecordAndItsBlock) {
  KitRows rows;
  rows.add(kVariantRow, &variant_row, "variant_row");
  rows.install();
  for (const ExitOverlay& o : kExitOverlays) {
    kit_stage(o.stage, 0);
    // The routine sits in the third word, to be picked by subtype 2; a dispatcher using another
    // index would leave the log empty.
    kit_words(o.variants, {0, 0, kVariantRow});
    const Ps1Address r = kit_place(kPool60, 5, 1, kKind);
    ps1_w8(r + kRecSubtype, 2);
    g_variant_calls.clear();
    o.dispatch(r);
    char want[40];
    // The second argument must point 0xCC bytes into the record.
    std::snprintf(want, sizeof want, "%08X %08X", r, r + 0xCC);
    EXPECT_EQ(g_variant_calls, std::vector<std::string>{want}) << o.stage;
  }
}

constexpr Ps1Address kDestination = 0x80150000;
constexpr u32 kNone = LakeExit::kNone;

class LakeExitTest : public LakePropsTest {
 protected:
  void SetUp() override {
    LakePropsTest::SetUp();
    kit_player(0, -1, 0);
    kit_words(kFadeStartLevels, {0x00FF00FF});
    // Each word packs two 16-bit speeds, low half first: 0x00200010 gives 16 then 32. Fade type 10
    // has low bits 2 and so picks the third speed, 48.
    kit_words(kFadeSpeeds, {0x00200010, 0x00400030});  // 16, 32, 48, 64 by the type's low bits
    ps1_rec<ExitDestination>(kDestination) = ExitDestination{-640, -33, 1200, 0x400, 2, 0x0D, 1, 0};
  }
  // Exit `index` of overlay `o`, spawned with `armed`, its table entries M, F, D, K.
  static Ps1Address exit_object(const ExitOverlay& o, i8 index, u8 armed, u32 m, u32 f, u32 d, u32 k) {
    kit_stage(o.stage, 0);
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, sizeof(StoryFlags));
    // All five entries get a value no test expects before the one under test is written, so a
    // lookup with the wrong index shows up. Five is also the limit: the flag table starts 0x14
    // bytes after the message table.
    for (Ps1Address t : {o.messages, o.flags, o.destinations, o.conditions})
      for (u32 i = 0; i < 5; ++i) ps1_w32(t + 4 * i, 0xDEAD);
    const u32 at = 4 * static_cast<u32>(index);
    ps1_w32(o.messages + at, m);
    ps1_w32(o.flags + at, f);
    ps1_w32(o.destinations + at, d);
    ps1_w32(o.conditions + at, k);
    // Same slot and same reset as in turning(), with the index and armed bytes written after
    // kit_place.
    const Ps1Address r = kPool60.first + 6 * kPool60.size;
    const u8 id = ps1_r8(r + 1);
    std::memset(ps1_to_host(r), 0, kPool60.size);
    ps1_w8(r + 1, id);
    kit_place(kPool60, 6, 1, kKind);
    ps1_w8(r + LakeExit::kIndex, static_cast<u8>(index));
    ps1_w8(r + LakeExit::kArmed, armed);
    // An earlier pass may have left a fade running; its slot is closed before the fade work is
    // reset, so that it cannot disturb the next pass.
    if (thread_slot(kFadeSlot).state != kSlotFree) Thread_close_slot(kFadeSlot);
    fade_work() = FadeWork{};
    Moji_work_stop_all();
    // With the request zeroed, a mode of 0 later means that no stage change was asked for.
    std::memset(&stage_change_request(), 0, sizeof(StageChangeRequest));
    return r;
  }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(P); }
  static u8 state(Ps1Address r) { return ps1_r8(r + kRecState); }
  // The player uses the exit: his selection names it for a frame.
  static void use(const ExitOverlay& o, Ps1Address r) {
    player().reach_target = r;
    o.exit(r);
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(player().control_flags & PlayerControl::kNoInput, PlayerControl::kNoInput);
  }
  // Frames until the state byte reads `s` (at most 10).
  static int until(const ExitOverlay& o, Ps1Address r, u8 s) {
    int f = 0;
    while (state(r) != s && f < 10) o.exit(r), ++f;
    return f;
  }
};

TEST_F(LakeExitTest, UsedExitShowsItsMessageSetsItsFlagAndRequestsTheDestination) {
  for (const ExitOverlay& o : kExitOverlays) {
    SCOPED_TRACE(o.stage);
    // Without a condition the exit goes from state 2 straight to 4, skipping the fade in state 3.
    const Ps1Address r = exit_object(o, 1, 1, 31, 700, kDestination, kNone);
    for (int f = 0; f < 5; ++f) o.exit(r);
    EXPECT_EQ(state(r), 0);  // waits for the player
    use(o, r);
    EXPECT_EQ(state(r), 1);
    o.exit(r);
    EXPECT_EQ(message_window(0).message, 31);
    EXPECT_EQ(state(r), 2);
    ps1_w32(kTextStatusWord, TextStatus::kAnyOpen | TextStatus::open_bit(0));
    for (int f = 0; f < 5; ++f) o.exit(r);
    EXPECT_EQ(state(r), 2);  // until window 0 has closed
    // Another window is still open here, so the exit must be watching the bit of window 0 and not
    // kAnyOpen.
    ps1_w32(kTextStatusWord, TextStatus::kAnyOpen | TextStatus::open_bit(1));
    o.exit(r);
    EXPECT_EQ(state(r), 4);
    o.exit(r);
    EXPECT_EQ(state(r), 5);
    EXPECT_EQ(player().control_flags & PlayerControl::kNoInput, 0);
    // Input is already back in state 5, but the flag and the request wait for the next frame.
    EXPECT_EQ(Sce_flag_test(700), 0);
    o.exit(r);
    EXPECT_EQ(Sce_flag_test(700), 1);
    const StageChangeRequest& q = stage_change_request();
    EXPECT_EQ(q.mode, 2);
    EXPECT_EQ(q.target_stage, 0x0D);
    EXPECT_EQ(q.target_area, 1);
    EXPECT_EQ(q.x, -640);
    EXPECT_EQ(q.y, -33);
    EXPECT_EQ(q.z, 1200);
    EXPECT_EQ(q.heading, 0x400);
    EXPECT_EQ(q.place_flag, 0);
    EXPECT_EQ(q.fade_in, 2);
    EXPECT_EQ(q.fade_out, 0xFF);
    EXPECT_EQ(ps1_r8(r), 0);
    // The exit has cleared its first byte, but the slot is checked as free only after the pending
    // frees have been carried out.
    Pool_flush_pending_frees();
    EXPECT_FALSE(taken(kPool60, r));
  }
}

TEST_F(LakeExitTest, ASetConditionFadesOutFirstAndIndex4EntersWithoutAFadeIn) {
  for (const ExitOverlay& o : kExitOverlays) {
    SCOPED_TRACE(o.stage);
    const Ps1Address r = exit_object(o, 4, 1, kNone, 701, kDestination, 650);
    // 650 is this exit's condition entry. The test with 651 makes no such call, and its exit
    // neither fades nor leaves.
    func_8001DA8C(650);
    use(o, r);
    o.exit(r);  // no message
    EXPECT_EQ(message_window(0).flags, 0u);
    EXPECT_EQ(state(r), 2);
    o.exit(r);
    EXPECT_EQ(state(r), 3);
    EXPECT_EQ(fade_work().level, 0xFF);
    EXPECT_EQ(fade_work().speed, 48);  // type 10
    for (int f = 0; f < 3; ++f) o.exit(r);
    EXPECT_EQ(state(r), 3);  // while the fade runs
    // Ends the fade by hand; the exit waits in state 3 until the level has dropped, then needs two
    // frames to reach state 5.
    fade_work().level = 0;
    EXPECT_EQ(until(o, r, 5), 2);
    o.exit(r);
    EXPECT_EQ(Sce_flag_test(701), 1);
    EXPECT_EQ(stage_change_request().mode, 2);
    // The destination record holds a fade-in of 2, which exit 4 replaces with 0xFF.
    EXPECT_EQ(stage_change_request().fade_in, 0xFF);
    EXPECT_EQ(ps1_r8(r), 0);
  }
}

TEST_F(LakeExitTest, AClearConditionNeverLeavesAndSetsNoFlag) {
  const ExitOverlay& o = kExitOverlays[0];
  const Ps1Address r = exit_object(o, 0, 1, kNone, 702, kDestination, 651);
  // Repeated uses show that arming itself again does not let the exit leave while its condition
  // stays clear.
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    use(o, r);
    // Two frames after the use, state 1 has led to 2 and then to 4. The armed byte is now 0, which
    // sends state 5 back to waiting instead of leaving.
    EXPECT_EQ(until(o, r, 4), 2);
    EXPECT_EQ(ps1_r8(r + LakeExit::kArmed), 0);
    EXPECT_EQ(fade_work().level, 0);
    EXPECT_EQ(until(o, r, 0), 2);  // state 5 arms it and waits again
    EXPECT_EQ(ps1_r8(r + LakeExit::kArmed), 1);
    EXPECT_EQ(Sce_flag_test(702), 0);
    EXPECT_EQ(stage_change_request().mode, 0);
    EXPECT_EQ(ps1_r8(r), 1);
  }
}

TEST_F(LakeExitTest, AnUnarmedExitIsArmedByItsFirstUseWhichAlsoSetsTheFlag) {
  const ExitOverlay& o = kExitOverlays[1];
  const Ps1Address r = exit_object(o, 2, 0, kNone, 703, kDestination, kNone);
  use(o, r);
  // The four frames run through states 2, 4 and 5 and back to 0; this first use sets the flag but
  // requests nothing.
  EXPECT_EQ(until(o, r, 0), 4);
  EXPECT_EQ(Sce_flag_test(703), 1);
  EXPECT_EQ(ps1_r8(r + LakeExit::kArmed), 1);
  EXPECT_EQ(stage_change_request().mode, 0);
  // Cleared so that the second use has to set it again to pass.
  Sce_flag_clear(703);
  use(o, r);
  EXPECT_EQ(until(o, r, 5), 3);
  o.exit(r);
  EXPECT_EQ(Sce_flag_test(703), 1);  // set again on the leaving pass
  EXPECT_EQ(stage_change_request().mode, 2);
  EXPECT_EQ(ps1_r8(r), 0);
}

TEST_F(LakeExitTest, AnExitWithoutDestinationOrFlagOnlyFreesItself) {
  const ExitOverlay& o = kExitOverlays[0];
  const Ps1Address r = exit_object(o, 3, 1, kNone, kNone, kNone, kNone);
  // exit_object has zeroed the story flags, so any flag set by the exit would differ from this
  // block. The comparison reads sizeof(StoryFlags) bytes, which must not exceed 256.
  const u8 before[256] = {};
  use(o, r);
  EXPECT_EQ(until(o, r, 5), 3);
  o.exit(r);
  EXPECT_EQ(std::memcmp(ps1_to_host(kStoryFlagsAddr), before, sizeof(StoryFlags)), 0);
  EXPECT_EQ(stage_change_request().mode, 0);
  EXPECT_EQ(ps1_r8(r), 0);
}

}  // namespace
