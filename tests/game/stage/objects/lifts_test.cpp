// The entry object's lifts frame by frame: the question and its facing
// window, the area lift's rise, fade and stage change, the arrival carry, the
// short lift's trip and carry back with its saved height, the long lift with
// its first-use messages and its facing rule; the burst platform stepped on;
// the stage-14 boss's landing countdown.
#include <cstring>
#include <string>
#include <vector>

#include "game/stages/st0e/st0e.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

// One stage overlay's routines and table addresses, so that the same test body can run against all
// three stages. `rows` and `burst_wait` hold function addresses to be written into the tables at
// `states` and `burst_states`, which the overlay code then reads.
struct Overlay {
  u32 stage;
  Ps1Address states, burst_states;
  i32 (*step)(Ps1Address);
  std::vector<u32> rows;  // states 0-5
  i32 (*burst_init)(Ps1Address);
  i32 (*burst_run)(Ps1Address);
  u32 burst_wait;
};
// The order is the state numbering: a row's index is the value the tests expect in `state`. So 1
// slides, 2 carries the player, 3 and 4 handle the stage change and 5 waits for text. Reordering
// the rows would send each state to the wrong routine.
#define LIFT_ROWS(o)                                                                                          \
  {game_fn_addr(o::Stg_entry_object_wait_player_use), game_fn_addr(o::Stg_lift_slide_to_limit),              \
   game_fn_addr(o::Stg_lift_carry_player), game_fn_addr(o::Stg_set_camera_by_stage),                         \
   game_fn_addr(o::Stg_entry_object_wait_camera_reset_player), game_fn_addr(o::Stg_entry_object_wait_text_start_carry)}
#define OVERLAY(o, stage, states, burst)                                                                      \
  Overlay {                                                                                                   \
    stage, states, burst, o::Stg_entry_object_step, LIFT_ROWS(o), o::Stg_burst_object_init,                   \
        o::Stg_dispatch_held_burst_phase, game_fn_addr(o::Stg_burst_object_wait_hold)                         \
  }
// The table is built on the first call. A stage other than 0x0E and 0x13 gets the stage 0x14
// entry, so a mistyped stage number is not reported here.
const Overlay& overlay(u32 stage) {
  static const Overlay o[] = {OVERLAY(st0e, 0x0E, 0x80110630, 0x80110654),
                              OVERLAY(st13, 0x13, 0x8011774C, 0x80117770),
                              OVERLAY(st14, 0x14, 0x8011550C, 0x80115530)};
  return o[stage == 0x0E ? 0 : stage == 0x13 ? 1 : 2];
}

// An address that the fixture ties to `burst_stand_in`. Written as state 1 of a burst table, it
// lets the test see that state 1 was reached without running the game's own routine.
constexpr Ps1Address kBurstRow = 0x80FF0104;
// Returns a reference, so that a test can reset the count as well as read it.
u32& burst_state_1() {
  static u32 n = 0;
  return n;
}
i32 burst_stand_in(Ps1Address) {
  ++burst_state_1();
  return 0;
}

// Refers straight into the emulated memory, so a reference taken once keeps showing the current
// values after each step. The burst platforms are read through the same record.
EntryObjectRecord& lift(Ps1Address a) { return ps1_rec<EntryObjectRecord>(a); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
// The speed is kept in an unsigned byte but is signed: a lift rising at 8 holds 248, which reads
// back as -8. Up is negative y.
i8 speed(Ps1Address a) { return static_cast<i8>(lift(a).spawn[2]); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }
// Tests the open bit before the message number, so a message left in a window that has closed
// reads as -1.
i32 window0() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) ? message_window(0).message : -1; }
// What the text engine leaves once every window has closed on an answer.
void answer(u8 a) { ps1_w32(kTextStatusWord, a); }

class Lifts : public ObjectTest {
 protected:
  // The base set-up runs first; the row for `kBurstRow` must be added before `install` is called.
  void SetUp() override {
    ObjectTest::SetUp();
    rows_.add(kBurstRow, burst_stand_in);
    rows_.install();
  }
  // Stage `stage` area `area` with its entry state table; a lift of kind
  // `kind` at (2000, y, 2000) facing heading 0, as its set-up leaves it; the
  // player standing idle before it, facing it, having chosen it.
  Ps1Address lay(u32 stage, u32 area, u8 kind, i16 y, i8 spd = 8) {
    ov_ = &overlay(stage);
    kit_stage(stage, area);
    const auto& r = ov_->rows;
    kit_words(ov_->states, {r[0], r[1], r[2], r[3], r[4], r[5]});
    kit_words(kFadeStartLevels, {255u << 16, 0x00080008, 0x00080008});
    // Several tests call `lay` repeatedly inside one test, without a fresh `SetUp`. A fade begun
    // by an earlier case could still hold its thread slot and a level, and would spoil the checks
    // that expect level 0 before the new fade.
    if (thread_slot(kFadeSlot).state != kSlotFree) Thread_close_slot(kFadeSlot);
    fade_work() = FadeWork{};
    // Clears what an earlier case left in pool slot 6, all but its first two bytes, before the
    // lift is placed there again.
    std::memset(ps1_to_host(kPoolE0.first + 6 * kPoolE0.size + 2), 0, kPoolE0.size - 2);
    const Ps1Address a = kit_place(kPoolE0, 6, 7, 0x24);
    auto& l = lift(a);
    l.unk_05 = kind;
    l.mode = 1;
    l.spawn[1] = 120;
    l.spawn[2] = static_cast<u8>(spd);
    l.limit = y;
    l.pos[0] = 2000;
    l.pos[1] = y;
    l.pos[2] = 2000;
    auto& p = player();
    p.mode = 1;
    p.state = 0;
    p.control_flags = 0;
    player_at(2000, y, 2200);
    // The player's yaw. A full turn is 4096, so 2048 is the half turn that faces a lift of heading
    // 0.
    ps1_store<i16>(kPlayerRecordAddr + 0x56, 2048);
    p.reach_target = a;
    // Writing the whole status word both clears the open bits and leaves 0, the accepting answer,
    // for lifts that ask nothing.
    answer(0);
    // Taking the sounds empties the list, so a test's first check sees only what its own frames
    // played.
    kit_take_sounds();
    return a;
  }
  // Steps the lift alone. The text windows, the fade and the stage change do not advance by
  // themselves here, so the tests play their parts by writing the answer, the fade level and the
  // request's mode.
  void frame(Ps1Address a) { ov_->step(a); }
  // The question asked and answered with `choice`: the frames up to the use.
  void ask_and_answer(Ps1Address a, u8 choice) {
    frame(a);
    frame(a);  // the window is open
    answer(choice);
    frame(a);
  }
  KitRows rows_;
  // Null until `lay` picks the stage, so `lay` must come before `frame`.
  const Overlay* ov_ = nullptr;
};

TEST_F(Lifts, TheQuestionByStageKindAndFlagAndWhatTheAnswerDoes) {
  struct Case {
    const char* what;
    u32 stage, area;
    u8 kind;
    bool lifts_work;
    i32 message;  // -1: none
    u8 answer;
    // Serves for both `state` and `step`: a use that goes ahead leaves both at 1, and a cancelled
    // one puts both back to 0.
    u8 state_after;  // 0 cancelled
  };
  // Answer 0 accepts and anything else tried here cancels. Two rows are less obvious: with the
  // lifts idle, kind 1 shows message 6 and cancels even on answer 0, and with them working it asks
  // nothing yet still reads the answer byte, so a leftover 2 cancels the use.
  for (const Case& c : {Case{"stage 0E", 0x0E, 0, 0, false, 19, 0, 1}, Case{"stage 14", 0x14, 0, 1, false, 19, 0, 1},
                        Case{"stage 0E, refused", 0x0E, 0, 0, false, 19, 1, 0},
                        Case{"stage 13 area 0, kind 0", 0x13, 0, 0, false, 23, 0, 1},
                        Case{"kind 0", 0x13, 2, 0, true, 23, 0, 1},
                        Case{"kind 1, lifts idle: refused at the use", 0x13, 2, 1, false, 6, 0, 0},
                        Case{"kind 1, lifts working: no question, answer 0", 0x13, 2, 1, true, -1, 0, 1},
                        Case{"kind 1, lifts working: no question, answer 2", 0x13, 2, 1, true, -1, 2, 0}}) {
    SCOPED_TRACE(c.what);
    const Ps1Address a = lay(c.stage, c.area, c.kind, -1);
    // `func_8001DA8C` sets the flag, the opposite of `Sce_flag_clear`. Both branches are needed
    // because the flag outlives a case.
    c.lifts_work ? func_8001DA8C(kFlagLiftsWork) : Sce_flag_clear(kFlagLiftsWork);
    frame(a);
    EXPECT_EQ(lift(a).step, 1);
    // Asking uses up the player's choice. A test that wants another use must set `reach_target`
    // again.
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(player().control_flags & PlayerControl::kNoInput, PlayerControl::kNoInput);
    EXPECT_EQ(window0(), c.message);
    if (c.message >= 0) {
      frame(a);
      EXPECT_EQ(lift(a).state, 0);  // waits while the window is open
    }
    answer(c.answer);
    frame(a);
    EXPECT_EQ(lift(a).state, c.state_after);
    EXPECT_EQ(lift(a).step, c.state_after);
    // Input stays locked from the question into the trip, and comes back at once when the use is
    // cancelled.
    EXPECT_EQ(player().control_flags & PlayerControl::kNoInput, c.state_after ? PlayerControl::kNoInput : 0);
    EXPECT_EQ(kit_take_sounds(), c.state_after ? std::vector<i32>{kSoundTripStarts} : std::vector<i32>{});
  }
}

TEST_F(Lifts, TheFacingWindowDoesNotWrapAndOnlyTheChosenLiftAsks) {
  struct Case {
    i16 heading, yaw;
    bool chosen, asks;
  };
  // Heading 0: 1568 < yaw < 2528. Heading 2000: the window would run from
  // 3568 past a full turn to 432, and compared plainly it is empty.
  for (const Case& c : {Case{0, 1568, true, false}, Case{0, 1569, true, true}, Case{0, 2527, true, true},
                        Case{0, 2528, true, false}, Case{0, 2048, false, false}, Case{2000, 3700, true, false},
                        Case{2000, 100, true, false}, Case{2000, 4000, true, false}, Case{496, 2500, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.heading << " " << c.yaw << (c.chosen ? "" : " not chosen"));
    const Ps1Address a = lay(0x0E, 0, 0, -385);
    lift(a).angles[1] = c.heading;
    ps1_store<i16>(kPlayerRecordAddr + 0x56, c.yaw);
    // The address of the next pool slot, so the player has chosen some other object.
    if (!c.chosen) player().reach_target = a + kPoolE0.size;
    frame(a);
    EXPECT_EQ(lift(a).step, c.asks ? 1 : 0);
    EXPECT_EQ(window0(), c.asks ? 19 : -1);
  }
  // Stage 13 with its entry objects switched off: nothing at all.
  const Ps1Address a = lay(0x13, 2, 0, -1);
  func_8001DA8C(kFlagEntryObjectsOff);
  frame(a);
  EXPECT_EQ(lift(a).step, 0);
  // The choice is still pending: with the flag set the step returns before using it up, unlike a
  // normal ask.
  EXPECT_EQ(player().reach_target, a);
}

TEST_F(Lifts, TheAreaLiftRises111FramesFadesAndItsStageChangeReleasesThePlayer) {
  struct Case {
    u32 stage;
    u8 to_stage, to_area;
    i16 x, y, z;
  };
  for (const Case& c : {Case{0x0E, 0x0C, 0, 3052, -1, 5117}, Case{0x14, 0x0B, 2, -512, -257, -625},
                        Case{0x13, 0x0A, 0, -6656, -1537, 6112}}) {
    SCOPED_TRACE(c.stage);
    const i16 y0 = c.stage == 0x0E ? -385 : -1;
    const Ps1Address a = lay(c.stage, 0, 0, y0);
    player().state = 3;  // dashing: the use waits until he stands
    ask_and_answer(a, 0);
    // The answer is kept while he dashes: once he stands, a single frame starts the trip without
    // asking again.
    EXPECT_EQ(lift(a).state, 0);
    player().state = 0;
    frame(a);
    EXPECT_EQ(lift(a).state, 1);
    EXPECT_EQ(speed(a), -8);
    EXPECT_EQ(lift(a).spawn[1], kAreaLiftFrames);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundTripStarts});
    // 111 frames at 8 a frame make the 888 checked next. The frame after them moves nothing; it
    // starts the fade and goes to state 3.
    for (u32 i = 0; i < 111; ++i) frame(a);
    EXPECT_EQ(lift(a).pos[1], y0 - 888);
    EXPECT_EQ(lift(a).state, 1);
    EXPECT_EQ(fade_work().level, 0);
    frame(a);
    EXPECT_EQ(lift(a).state, 3);
    EXPECT_EQ(lift(a).pos[1], y0 - 888);
    EXPECT_EQ(fade_work().level, 255);  // fade 10
    auto& req = stage_change_request();
    // The fade starts one frame before the stage change is requested.
    EXPECT_EQ(req.mode, 0);
    frame(a);
    EXPECT_EQ(lift(a).state, 4);
    EXPECT_EQ(req.mode, 1);
    EXPECT_EQ(req.target_stage, c.to_stage);
    EXPECT_EQ(req.target_area, c.to_area);
    EXPECT_EQ(req.x, c.x);
    EXPECT_EQ(req.y, c.y);
    EXPECT_EQ(req.z, c.z);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundLiftStops});
    frame(a);
    EXPECT_EQ(req.mode, 1);
    // The release needs both the request at mode 2 and the fade level at 0. The test sets them one
    // at a time to show that the first alone is not enough.
    req.mode = 2;  // the new area is reached, the fade still runs
    frame(a);
    EXPECT_EQ(req.mode, 2);
    fade_work().level = 0;
    frame(a);
    EXPECT_EQ(req.mode, 3);
    EXPECT_EQ(player().control_flags, PlayerControl::kReleased);
    // `lay` does not reset the request, and the next case expects to find mode 0 before its own
    // stage change.
    req.mode = 0;
  }
}

TEST_F(Lifts, AnArrivingPlayerIsCarriedDownToTheGround) {
  const Ps1Address a = lay(0x14, 0, 0, -1);
  // Starts in the carry state directly, as there is no use to begin an arrival.
  lift(a).state = 2;
  lift(a).pos[1] = -1 - 203;
  // The carry moves the player's saved position, not the live one. The 10 units between player and
  // lift are kept all the way, which shows that he is moved by the same step and not placed on the
  // lift.
  player().saved_pos[1] = -1 - 203 - 10;
  player().control_flags = PlayerControl::kNoInput | PlayerControl::kRestoreSaved;
  // 25 frames at 8 cover 200 of the 203 units and leave the lift at -4. One more step would reach
  // 4, past the ground at -1, so that frame ends the carry.
  for (u32 i = 0; i < 25; ++i) frame(a);
  EXPECT_EQ(lift(a).state, 2);
  EXPECT_EQ(player().saved_pos[1], -1 - 203 - 10 + 200);
  // The fixed-point copy, with 16 fraction bits, must move together with the whole-number one.
  EXPECT_EQ(player().saved_pos_fx[1], (-1 - 203 - 10 + 200) * 65536);
  frame(a);
  EXPECT_EQ(lift(a).state, 0);
  EXPECT_EQ(lift(a).pos[1], -1);  // snapped to the ground
  EXPECT_EQ(player().control_flags, PlayerControl::kReleased);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundCarryEnds});
}

TEST_F(Lifts, TheShortLiftGoesUp736SavesItsHeightAndCarriesThePlayerBack) {
  // `sub_step` chooses which of two words keeps the lift's height, so two short lifts can be
  // remembered apart.
  for (u8 word : {0, 1}) {
    SCOPED_TRACE(int(word));
    const Ps1Address saved = word ? kLiftHeightSubStep : kLiftHeight;
    const Ps1Address a = lay(0x13, 3, 1, -1);
    lift(a).sub_step = word;
    func_8001DA8C(kFlagLiftsWork);
    frame(a);
    frame(a);
    EXPECT_EQ(lift(a).state, 1);
    EXPECT_EQ(speed(a), -12);
    // 61 frames at 12 rise 732, to -733. The 62nd would pass the 736 limit, so the lift is set
    // exactly to -1 - 736 = -737.
    for (u32 i = 0; i < 61; ++i) frame(a);
    EXPECT_EQ(lift(a).state, 1);
    kit_take_sounds();
    frame(a);
    EXPECT_EQ(lift(a).state, 0);
    EXPECT_EQ(lift(a).step, 0);
    EXPECT_EQ(lift(a).pos[1], -737);
    // The kind byte records which end the lift is at: 1 at the bottom, 2 at the top. It decides
    // whether the next use rises alone or carries the player.
    EXPECT_EQ(lift(a).unk_05, 2);
    EXPECT_EQ(ps1_load<i16>(saved), -737);
    EXPECT_EQ(player().control_flags & PlayerControl::kNoInput, 0);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundLiftStops});

    // At the top, kind 2: the next use carries the player back down.
    player_at(2000, -737, 2200);
    player().reach_target = a;
    frame(a);
    frame(a);
    EXPECT_EQ(lift(a).state, 2);
    EXPECT_EQ(speed(a), 12);
    // Two bytes in one little-endian read: 3 at +0x08 and 1 at +0x09.
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x08), 0x0103);
    EXPECT_EQ(player().control_flags & PlayerControl::kRestoreSaved, PlayerControl::kRestoreSaved);
    // The carry begins from the player's current place and facing, copied into the saved fields it
    // will move.
    EXPECT_EQ(player().saved_pos[1], -737);
    EXPECT_EQ(player().saved_angle[1], 2048);
    EXPECT_EQ(player().scripted_clip, 0);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundCarryStarts});
    for (u32 i = 0; i < 61; ++i) frame(a);
    EXPECT_EQ(lift(a).state, 2);
    frame(a);
    EXPECT_EQ(lift(a).state, 0);
    // The way down takes the same 62 steps of 12, 744 in all. It passes 736 by 8 and keeps the
    // excess, so the lift rests at 7 and not at its first height of -1.
    EXPECT_EQ(lift(a).pos[1], -737 + 744);  // not snapped
    EXPECT_EQ(player().saved_pos[1], -737 + 744);
    EXPECT_EQ(lift(a).unk_05, 1);
    // A saved height of 0 stands for the lift being back at its starting end.
    EXPECT_EQ(ps1_load<i16>(saved), 0);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundCarryEnds});
  }
}

TEST_F(Lifts, TheLongLiftShowsItsFirstUseMessagesMovesOnlyAtYaw2047AndStops16BelowItsLimit) {
  const Ps1Address a = lay(0x13, 1, 0x12, 400);
  func_8001DA8C(kFlagLiftsWork);
  Sce_flag_clear(kFlagLongLiftUsed);
  frame(a);
  frame(a);  // no question: the answer byte is 0
  EXPECT_EQ(lift(a).state, 5);
  EXPECT_TRUE(flag(kFlagLongLiftUsed));
  EXPECT_EQ(window0(), 19);
  // The saved facing is already set to the one yaw at which the lift will move, before the
  // messages are done.
  EXPECT_EQ(player().saved_angle[1], kLongLiftFacing);
  frame(a);
  EXPECT_EQ(lift(a).state, 5);
  answer(0);
  frame(a);
  EXPECT_EQ(lift(a).state, 2);
  EXPECT_EQ(speed(a), 4);
  // The second message opens as the carry starts and is still open during it; state 2 does not
  // wait for it to close.
  EXPECT_EQ(window0(), 27);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundCarryStarts});

  // The yaw is compared for equality, so even the values either side of 2047 hold the lift still.
  // The carry stays in state 2 and can go on later.
  for (i16 yaw : {2046, 2048, 0}) {
    ps1_store<i16>(kPlayerRecordAddr + 0x56, yaw);
    frame(a);
    EXPECT_EQ(lift(a).pos[1], 400) << yaw;
  }
  ps1_store<i16>(kPlayerRecordAddr + 0x56, kLongLiftFacing);
  // 280 frames at 4 make the 1120 drop; the last of them also ends the carry.
  for (u32 i = 0; i < 279; ++i) frame(a);
  EXPECT_EQ(lift(a).state, 2);
  frame(a);
  EXPECT_EQ(lift(a).state, 0);
  EXPECT_EQ(lift(a).pos[1], 400 + 1120);
  EXPECT_EQ(ps1_load<i16>(kLiftHeightType2), 400 + 1120);
  // The same two-ended kind as the short lift's, with 0x10 added: 0x12 at the top and 0x11 at the
  // bottom.
  EXPECT_EQ(lift(a).unk_05, 0x11);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundCarryEnds});

  // Back up alone; an exact arrival at the limit stops 16 below it.
  lift(a).pos[1] = 400 + 1200;
  player().reach_target = a;
  answer(0);  // message 27 closed
  frame(a);
  frame(a);
  EXPECT_EQ(lift(a).state, 1);
  EXPECT_EQ(speed(a), -12);
  for (u32 i = 0; i < 99; ++i) frame(a);
  EXPECT_EQ(lift(a).state, 1);
  frame(a);
  EXPECT_EQ(lift(a).state, 0);
  EXPECT_EQ(lift(a).pos[1], 400 + 16);
  EXPECT_EQ(ps1_load<i16>(kLiftHeightType2), 0);
  EXPECT_EQ(lift(a).unk_05, 0x12);

  // Used before: the carry starts at once.
  player().reach_target = a;
  frame(a);
  frame(a);
  EXPECT_EQ(lift(a).state, 2);
  EXPECT_EQ(speed(a), 4);
  // Covers everything since the carry down ended: the whole trip up and the start of this new
  // carry.
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{kSoundTripStarts, kSoundLiftStops, kSoundCarryStarts}));
}

TEST_F(Lifts, TheBurstPlatformSteppedOnChangesItsModelAndStartsItsCount) {
  for (u32 stage : {0x0Eu, 0x13u, 0x14u}) {
    SCOPED_TRACE(stage);
    const Overlay& o = overlay(stage);
    kit_stage(stage, 0);
    // State 0 is the overlay's own routine and state 1 the counting one.
    kit_words(o.burst_states, {o.burst_wait, kBurstRow});
    burst_state_1() = 0;
    for (u8 v : {0, 2}) model_row(0x25, v, 0xE0);
    std::memset(ps1_to_host(kPoolE0.first + 8 * kPoolE0.size + 2), 0, kPoolE0.size - 2);
    const Ps1Address b = kit_place(kPoolE0, 8, 1, 0x25);
    lift(b).pos[0] = 3000;
    // Nonzero filler, so that the 0 expected in the matrix after set-up cannot simply be left from
    // the clearing above.
    kit_words(b + 0x18, {0x11111111, 0x11111111});
    ps1_w8(kPlayerRecordAddr + 0x76, 0);
    player().carrier = 0;
    // Lists the queued contacts as "type/part", twelve bytes a request, then rewinds the write
    // pointer. Each call therefore reports just what was queued since the previous one.
    auto contacts = [] {
      std::vector<std::string> out;
      for (Ps1Address c = kContactQueueAddr; c < ps1_r32(kContactQueueWriteAddr); c += 12)
        out.push_back(std::to_string(ps1_rec<ContactRequest>(c).type) + "/" +
                      std::to_string(ps1_rec<ContactRequest>(c).part));
      ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
      return out;
    };
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    kit_take_sounds();
    o.burst_init(b);
    EXPECT_EQ(lift(b).flags, 7);
    EXPECT_EQ(lift(b).matrix[0][0], 4096);
    EXPECT_EQ(lift(b).matrix[0][1], 0);
    EXPECT_EQ(lift(b).model, model_of(0x25, 0));
    EXPECT_EQ(lift(b).colour, 0x2C808080u);
    EXPECT_EQ(ps1_r16(b + 0x08), 1);
    EXPECT_EQ(contacts(), std::vector<std::string>{"5/-1"});  // state 0 ran at once

    auto& p = player();
    // Stepping on needs two things together: the carried byte at +0x76 set, and `carrier` pointing
    // to this platform. The first two runs each lack one of them and must leave the state at 0.
    ps1_w8(kPlayerRecordAddr + 0x76, 1);
    p.carrier = b + kPoolE0.size;  // on another platform
    o.burst_run(b);
    EXPECT_EQ(lift(b).state, 0);
    ps1_w8(kPlayerRecordAddr + 0x76, 0);
    p.carrier = b;  // the link left over, not carried
    o.burst_run(b);
    EXPECT_EQ(lift(b).state, 0);
    ps1_w8(kPlayerRecordAddr + 0x76, 1);
    o.burst_run(b);
    EXPECT_EQ(lift(b).state, 1);
    EXPECT_EQ(lift(b).subtype, 2);
    EXPECT_EQ(lift(b).model, model_of(0x25, 2));
    EXPECT_EQ(lift(b).spawn[1], kBurstFrames);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundBurstStepped});
    // One contact from each of the three runs, including the one that changed the state, so the
    // platform stays solid on that frame.
    EXPECT_EQ(contacts(), (std::vector<std::string>{"5/-1", "5/-1", "5/-1"}));
    // The change of state takes effect on the next run; state 1 is not entered in the same call.
    EXPECT_EQ(burst_state_1(), 0u);
    o.burst_run(b);
    EXPECT_EQ(burst_state_1(), 1u);
  }
}

// The stepping stones of stages 13 and 14, run by their overlay's kind
// routine through its mode and state tables: a player standing on one for 30
// frames keeps it solid; then it gives way (no burst routine in these
// overlays) and frees itself, the run going on.
TEST_F(Lifts, TheSteppingStoneHolds30FramesThenGivesWayAndTheRunGoesOn) {
  struct Stone {
    u32 stage;
    Ps1Address modes, states;
    StgRoutine *kind_routine, *phase_1, *release;
  };
  // The mode table sits directly before the state table: three words from 0x80117764 end at
  // 0x80117770. A fourth mode row would overwrite state 0.
  const Stone stones[] = {{0x13, 0x80117764, 0x80117770, st13::St13_dispatch_burst_object,
                           st13::St13_call_stale_tail_at_square_offsets, st13::St13_defer_classE0_free_69F4},
                          {0x14, 0x80115524, 0x80115530, st14::St14_dispatch_burst_object_b,
                           st14::St14_call_stale_tail_at_square_offsets, st14::St14_defer_classE0_free_2EC4}};
  for (const Stone& s : stones) {
    for (u8 story : {0, 1}) {
      SCOPED_TRACE(testing::Message() << s.stage << " +0x05 " << int(story));
      const Overlay& o = overlay(s.stage);
      kit_stage(s.stage, 0);
      // Indexed by mode: 0 sets up, 1 runs the states, 2 releases the slot.
      kit_words(s.modes, {game_fn_addr(o.burst_init), game_fn_addr(o.burst_run), game_fn_addr(s.release)});
      kit_words(s.states, {o.burst_wait, game_fn_addr(s.phase_1)});
      stage_kind(kScratchKindTableE0, 0x25, game_fn_addr(s.kind_routine));
      for (u8 v : {0, 2}) model_row(0x25, v, 0xE0);
      // Cleared for each pass, because the pass with a nonzero +0x05 sets it.
      Sce_flag_clear(kFlagBurstDone);
      std::memset(ps1_to_host(kPoolE0.first + 8 * kPoolE0.size + 2), 0, kPoolE0.size - 2);
      const Ps1Address b = kit_place(kPoolE0, 8, 1, 0x25);
      lift(b).unk_05 = story;
      lift(b).pos[0] = 3000;
      auto& p = player();
      ps1_w32(kPlayerPresenceMaskAddr, pool_bit(0));
      ps1_w8(kPlayerRecordAddr + 0x76, 1);
      p.carrier = b;
      ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
      kit_take_sounds();
      stage_frame();  // set-up, then stepped on at once
      ASSERT_EQ(lift(b).state, 1);
      EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundBurstStepped});
      u32 solid = 0;
      for (u32 f = 0; f < 30; ++f) {
        // With the queue rewound before each frame, a moved write pointer means that a contact was
        // queued in that very frame.
        ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
        stage_frame();
        solid += ps1_r32(kContactQueueWriteAddr) != kContactQueueAddr;
      }
      EXPECT_EQ(solid, 30u);
      EXPECT_EQ(lift(b).mode, 1);
      EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x76), 1);
      ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
      // The 31st frame after the step gives way: no contact, and the player's carried byte and
      // link are both cleared, so he is not left tied to a slot about to be freed.
      stage_frame();
      EXPECT_EQ(ps1_r32(kContactQueueWriteAddr), kContactQueueAddr);  // no longer solid
      EXPECT_EQ(lift(b).mode, 2);
      EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x76), 0);
      EXPECT_EQ(p.carrier, 0u);
      EXPECT_EQ(flag(kFlagBurstDone), story != 0);
      EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundBurstGone});
      // Mode 2 was set on the frame before; its release routine runs on this one and frees the
      // slot.
      stage_frame();
      EXPECT_FALSE(taken(kPoolE0, b));
    }
  }
}

TEST_F(Lifts, TheLandingCountdownShakesThreeTimesThenWaitsForTheEffectAndTheClip) {
  kit_stage(0x14, 0);
  kit_words(0x80115E28, {7 | 1 << 16, 2 | 9u << 16});   // timers by shake count
  kit_words(0x80115E20, {1000 | 400 << 16, 200});        // far distances
  const Ps1Address boss = kit_place(kPool40, 0, 1, 0x17);
  // Puts the boss exactly at the camera's eye, so the distance is 0 and the shake depends on the
  // far distance alone.
  for (u32 i = 0; i < 3; ++i) ps1_store<i16>(boss + 0x14 + 2 * i, scratch<i16>(kScratchEye + 2 * i));
  ps1_w16(boss + kBossLandingTimer, 0);
  ps1_w16(boss + kBossShakes, 3);
  ps1_w8(boss + 0x09, 6);
  ps1_w8(boss + 0x0A, 3);
  ps1_w8(boss + 0xAC, 9);
  auto& shake = ps1_rec<CameraRecord>(kCameraRecordAddr).shake;
  std::vector<i32> shakes;
  for (u32 f = 0; f < 40; ++f) {
    // Zeroed before each step, so every entry in the list is the shake made by that step and not
    // one still standing.
    shake = 0;
    st14::Stg_countdown_gate_step(boss);
    shakes.push_back(shake);
  }
  // Far 200, 400, 1000 at distance 0: 30 x far / (far - 100).
  std::vector<i32> want(40, 0);
  // The count drops before it indexes the tables. Count 2 gives far 200 (30 x 200 / 100 = 60) and
  // timer 2, so the next shake comes 3 frames on; count 1 gives 400 (40) and timer 1, 2 frames on;
  // count 0 gives 1000, and 33.3 is cut to 33.
  want[0] = 60, want[3] = 40, want[5] = 33;
  EXPECT_EQ(shakes, want);
  EXPECT_EQ(ps1_load<i16>(boss + kBossShakes), 0);
  // Running out of shakes is not enough to move the boss on.
  EXPECT_EQ(ps1_r8(boss + 0x09), 6);

  struct Case {
    const char* what;
    bool effect_taken;
    u8 effect_flags, clip_end;
    bool goes_on;
  };
  // An effect counts as ended when its flags are 0 or when no slot was recorded. The clip end byte
  // counts at 0x80 and at 0x81. Both conditions must hold on the same step.
  for (const Case& c : {Case{"effect live, clip ended", true, 5, 0x80, false},
                        Case{"effect ended, clip running", true, 0, 0, false},
                        Case{"effect ended, clip ended", true, 0, 0x80, true},
                        Case{"no effect slot was free, clip ended", false, 0, 0x81, true}}) {
    SCOPED_TRACE(c.what);
    // Written again for each case, since a case that goes on changes them.
    ps1_w8(boss + 0x09, 6);
    ps1_w8(boss + 0x0A, 3);
    ps1_w8(boss + 0xAC, 9);
    ps1_w32(boss + 0x44, 768 | 0xFFC0u << 16);  // forward 768, the leap's vertical speed -64
    ps1_w16(boss + 0x4E, 0xFB80);
    ps1_w16(boss + 0x570, 0x0101);
    const Ps1Address e = kEffectBank0.first + 5 * kEffectBank0.size;
    ps1_w8(e, c.effect_flags);
    ps1_w32(boss + kBossLandingEffect, c.effect_taken ? e : 0);
    ps1_w8(boss + 0xA7, c.clip_end);
    ps1_w16(boss + kBossLandingTimer, 3);
    st14::Stg_countdown_gate_step(boss);
    EXPECT_EQ(ps1_r8(boss + 0x09), c.goes_on ? 1 : 6);
    EXPECT_EQ(ps1_r8(boss + 0x0A), c.goes_on ? 0 : 3);
    EXPECT_EQ(ps1_r8(boss + 0xAC), c.goes_on ? 1 : 9);
    // 104 fills the whole word: the forward speed drops from 768 to 104 and the vertical speed in
    // the upper half becomes 0.
    EXPECT_EQ(ps1_r32(boss + 0x44), c.goes_on ? 104 : (768 | 0xFFC0u << 16));
    EXPECT_EQ(ps1_r16(boss + 0x4E), c.goes_on ? 0 : 0xFB80);
    // A timer still running does not hold the boss back: from 3 it is replaced with 114 when he
    // goes on, and otherwise just counts down to 2.
    EXPECT_EQ(ps1_r16(boss + kBossLandingTimer), c.goes_on ? 114 : 2);
    EXPECT_EQ(ps1_r16(boss + 0x570), c.goes_on ? 0 : 0x0101);
  }
}

}  // namespace
