// The woods cut scenes' actors on stage 0x0A, run by the object frames
// through the overlay's subtype and mode tables against a scene record
// written as the cue script leaves it: the walker and the answering actor
// taking turns, the answer's sprite rows, the talking actor's faces and the
// rising object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0a/woods_scene_actors.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

using namespace st0a;

// kScripts is the base of eleven 16-byte script slots that SetUp fills, so a script's address
// tells its row: row 9 lies at 0x801C3400 + 0x90 = 0x801C3490.
constexpr Ps1Address kIdleRow = 0x80008200, kEmptyMesh = 0x801C3000, kScripts = 0x801C3400;
constexpr u32 kWalkerKind = 4, kTimedKind = 2, kRisingKind = 5;
constexpr u8 kClipFrames = 40;

// The tests play the cue script's part themselves: they write the scene record by hand, place
// actors in the pools and step them with kit_object_frame, then read modes, hand-offs and speeds
// straight from the records.
class WoodsSceneActorsTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x0A);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    rows_->install();
    constexpr Ps1Address kTable20 = 0x801C0000, kTable40 = 0x801C0080, kLists = 0x801C1000;
    ps1_w32(kScratchKindTable20, kTable20);
    ps1_w32(kScratchKindTable40, kTable40);
    // Every kind first points at the shared list of idle slots. This must come before the
    // kind_list calls, which replace the entries of the three kinds under test; other kinds, such
    // as 31, stay idle.
    for (u32 k = 0; k < 32; ++k) {
      ps1_w32(kTable20 + 4 * k, kLists);
      ps1_w32(kTable40 + 4 * k, kLists);
    }
    for (u32 slot = 0; slot < 64; ++slot) ps1_w32(kLists + 4 * slot, kIdleRow);
    kind_list(kTable20, kWalkerKind, fn(St0a_step_woods_scene_actor));
    kind_list(kTable20, kRisingKind, fn(Stg_step_woods_rising_actor));
    kind_list(kTable40, kTimedKind, fn(St0a_update_timed_scene_actor));
    kit_words(kWoodsWalkerSubtypes,
              {fn(St0a_set_woods_actor_anim_19_wait_scene_5), fn(St0a_set_woods_actor_anim_9_move_on_scene_5),
               fn(St0a_step_woods_scene_actor_mode), fn(St0a_step_woods_partner_mode)});
    // A row's position is the mode number in the record's byte 8, so mode 4 is the backstep with
    // the hand-off and mode 5 the retreat.
    kit_words(kFirstWalkerModes,
              {fn(St0a_set_woods_actor_anim_10_wait_scene_4), fn(Stg_step_woods_actor_climb),
               fn(Stg_step_woods_actor_approach_and_turn), fn(St0a_step_woods_actor_timed_pause),
               fn(St0a_step_woods_actor_backstep_handoff), fn(Stg_step_woods_actor_retreat)});
    kit_words(kSecondWalkerModes, {fn(Stg_step_woods_actor_turn_entry), fn(Stg_step_woods_partner_climb),
                                   fn(Stg_step_woods_partner_turn_away), fn(Stg_step_woods_partner_descent)});
    kit_words(kTimedActorSubtypes, {fn(Stg_step_timed_scene_actor), fn(Stg_step_scene_actor_reply)});
    // Expression row k of either table names script pair k: scripts that
    // hold one value (the rows' copies find no rows to write).
    for (u32 k = 0; k < 11; ++k) {
      kit_bytes(kScripts + 16 * k, std::array<u8, 4>{u8(k), 0xFF, 0, 0}.data(), 4);
      for (Ps1Address t : {kExpressionsA0, kExpressionsB0, kExpressionsA1, kExpressionsB1})
        ps1_w32(t + 4 * k, kScripts + 16 * k);
    }
    // Each point takes 8 bytes with x in the low half and y in the high half of its first word.
    // Point 2 is therefore x +10, y -20, and z stays 0.
    for (u32 i = 0; i < 6; ++i) kit_words(kReplyPointOffsets + 8 * i, {u32{c_u16(-10 * i)} << 16 | 5 * i, 0});
    // Clips of 40 frames that end.
    std::vector<Clip> clips(24, Clip{kClipFrames, {}, false});
    foe_model(kWalkerKind, clips, 0, 0x20);
    foe_model(kTimedKind, clips, 2, 0x40);
    for (u32 row : {0u, 2u}) ps1_w32(kKitAnimData + 0x2000 * row + 0x100 + 112, kEmptyMesh);
    // The rising object's model is the walker's, from the area model table.
    ModelEntryRow rising = ps1_load<ModelEntryRow>(kStageModelEntryTableAddr + 4);
    rising.kind = kRisingKind;
    ps1_w32(kAreaModelEntryTableAddr, 1);
    ps1_rec<ModelEntryRow>(kAreaModelEntryTableAddr + 4) = rising;
    player_at(20000, -1, 20000, 0);
  }
  void TearDown() override {
    rows_.reset();
    FoeTest::TearDown();
  }
  std::unique_ptr<KitRows> rows_;
  template <class F>
  static u32 fn(F* f) {
    return game_fn_addr(f);
  }
  // Kind `kind`'s own routine list, its frame routine at every slot.
  static void kind_list(Ps1Address table, u32 kind, u32 routine) {
    // Each list fills 0x100 bytes (64 slots of 4), so neighbouring kinds abut without overlapping;
    // the extra 0x800 keeps class 0x40 lists apart. Kind 4 of class 0x20 gets 0x801C1500, kind 2
    // of class 0x40 gets 0x801C1B00.
    const Ps1Address list = 0x801C1100 + 0x100 * kind + (table == 0x801C0080 ? 0x800 : 0);
    ps1_w32(table + 4 * kind, list);
    for (u32 slot = 0; slot < 64; ++slot) ps1_w32(list + 4 * slot, routine);
  }
  // Leaves the hand-off byte alone, so a test can change cue and frame count without disturbing
  // whose turn it is.
  static void scene(u8 sub_cue, u32 frames, u8 cue_step) {
    ps1_w8(kSceneWorkAddr + 9, sub_cue);
    ps1_w32(kSceneWorkAddr + 0x10, frames);
    ps1_w8(kSceneWorkAddr + 6, cue_step);
  }
  static u8 handoff() { return ps1_r8(kSceneWorkAddr + kSceneHandOff); }
  // Sets only the live byte, kind, subtype and position; the first object frame does the actor's
  // own set-up. The pool needs a free record, as the result is not checked.
  static Ps1Address actor20(u32 kind, u8 subtype, i32 x, i32 z) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, c_u8(kind));
    ps1_w8(r + 3, subtype);
    put(r, x, -1, z);
    return r;
  }
  static Ps1Address actor40(u8 subtype, i32 x, i32 z) {
    const Ps1Address r = Pool_take_class40_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kTimedKind);
    ps1_w8(r + 3, subtype);
    put(r, x, -1, z);
    return r;
  }
  static u8 mode(Ps1Address r) { return ps1_r8(r + 8); }
  static Ps1Address script_a(Ps1Address r) { return ps1_r32(r + kTimedCursor + 4); }
};

TEST_F(WoodsSceneActorsTest, WalkerAndAnswerHandOffOneTwoThree) {
  scene(1, 0, 4);  // the walker's wait is over at once
  // Subtype 2 selects the walker's mode table and subtype 1 the reply routine.
  const Ps1Address walker = actor20(kWalkerKind, 2, 1024, 1024), answer = actor40(1, 700, 1024);
  std::vector<std::pair<int, u8>> changes;
  int answer_clip18 = -1, walker_back_from = -1, f = 0;
  u8 last = handoff();
  // Stops when the walker begins its retreat; the limit of 600 frames ends the loop if a hand-off
  // never comes.
  for (f = 1; f <= 600 && mode(walker) < 5; ++f) {
    kit_object_frame();
    // Assigning last inside the push records each new value once, with the frame after which it
    // was seen.
    if (handoff() != last) changes.push_back({f, last = handoff()});
    if (answer_clip18 < 0 && mode(answer) == 5) answer_clip18 = f;
    if (walker_back_from < 0 && mode(walker) == 4 && ps1_r8(walker + 9) == 2) walker_back_from = f;
  }
  // Has to be an assertion, since the lines below index three entries.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].second, 1);
  EXPECT_EQ(changes[1].second, 2);
  EXPECT_EQ(changes[2].second, 3);
  // The answer's clip 18 runs 31 frames before the walker may go on.
  ASSERT_GT(answer_clip18, 0);
  // If mode 5 is first seen after frame 100, the third hand-off must be seen after frame 131.
  EXPECT_EQ(changes[2].first - answer_clip18, 31);
  EXPECT_LE(walker_back_from, changes[2].first);
  EXPECT_EQ(mode(walker), 5) << "the retreat follows";
  // Its sprite rows follow six points round it and go when its clip 18 ends.
  const Ps1Address rows = ps1_r32(answer + kTimedCursor + kCursorRowTable);
  ASSERT_NE(rows, 0u);
  EXPECT_EQ(ps1_r8(rows + 0x0C), 63);
  // Point 2 is the actor's own position, 700 and -1, plus the offsets +10 and -20 laid in SetUp.
  EXPECT_EQ(ps1_load<i16>(answer + kTimedCursor + kCursorPoints + 8 * 2), 700 + 10);
  EXPECT_EQ(ps1_load<i16>(answer + kTimedCursor + kCursorPoints + 8 * 2 + 2), -1 - 20);
  for (int g = 0; g < 60 && mode(answer) < 8; ++g) kit_object_frame();
  EXPECT_EQ(mode(answer), 8);
  EXPECT_EQ(ps1_r8(rows) & 1, 0) << "its sprite rows freed";
}

TEST_F(WoodsSceneActorsTest, AnswerWithoutSpriteRowsPlaysOnWhenThePoolIsFull) {
  // Fills all sixteen class 0x20 records before the answer's first frame, when it would take its
  // row record. The answer itself comes from the class 0x40 pool and is still placed.
  for (u32 i = 0; i < 16; ++i) kit_place(kPool20, i, 1, 31);
  scene(1, 0, 0);
  const Ps1Address answer = actor40(1, 700, 1024);
  kit_object_frame();
  EXPECT_EQ(ps1_r32(answer + kTimedCursor + kCursorRowTable), 0u);
  // No walker is here to take its turns, so the hand-off and the answer's mode are set by hand to
  // carry it past the waiting.
  ps1_w8(kSceneWorkAddr + kSceneHandOff, 2);
  ps1_w8(answer + 8, 3);
  for (int f = 0; f < 80 && mode(answer) < 8; ++f) kit_object_frame();
  EXPECT_EQ(mode(answer), 8);
  // Sixteen set bits, one for each filler record: reaching mode 8 with a row pointer of 0 must not
  // clear any of them.
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0xFFFF0000u) << "no record freed in its place";
}

TEST_F(WoodsSceneActorsTest, TalkingActorChangesFaceOnFrameCountsInAnySubCue) {
  scene(0, 0, 0);
  const Ps1Address talker = actor40(0, 700, 1024);
  kit_object_frame();
  EXPECT_EQ(mode(talker), 1);
  EXPECT_EQ(script_a(talker), kScripts);
  // Jumps straight to the mode that watches the frame count; the cases then share this one talker,
  // so their order matters.
  ps1_w8(talker + 8, 13);
  struct Case {
    u8 sub_cue;
    u32 frame;
    u32 row;
    u8 mode;
  };
  // Rows 9 and 10 alternate, so a mark that failed to act would leave the previous case's script
  // and be noticed. The sub-cue differs each time to show that it plays no part.
  for (const Case c : {Case{3, 10, 9, 13}, Case{0, 100, 10, 13}, Case{6, 260, 9, 13}, Case{2, 310, 10, 13},
                       Case{5, 350, 9, 14}}) {
    SCOPED_TRACE(c.frame);
    scene(c.sub_cue, c.frame, 0);
    kit_object_frame();
    EXPECT_EQ(script_a(talker), kScripts + 16 * c.row);
    // The second script of the pair. All four expression tables hold the same pointer in row k, so
    // both scripts compare equal to it.
    EXPECT_EQ(ps1_r32(talker + kTimedCursor + 8), kScripts + 16 * c.row);
    EXPECT_EQ(mode(talker), c.mode);
  }
  // Frames between the marks leave the face as it is.
  scene(6, 355, 0);
  // The mark at 350 moved the talker on to mode 14, so mode 13 is restored to have the count of
  // 355 judged by the same routine. Row 9 is the face left from 350.
  ps1_w8(talker + 8, 13);
  kit_object_frame();
  EXPECT_EQ(script_a(talker), kScripts + 16 * 9);
}

TEST_F(WoodsSceneActorsTest, RisingObjectAcceleratesThreeFramesThenOnlyClimbsFaster) {
  scene(0, 0, 0);
  const Ps1Address r = actor20(kRisingKind, 0, 1024, 1024);
  kit_object_frame();
  kit_object_frame();
  EXPECT_EQ(mode(r), 1);
  // With sub-cue 0 the object stays in mode 1; sub-cue 4 takes it to mode 2, and the later frame
  // count of 150 to mode 3, where the climb is measured.
  scene(4, 0, 0);
  kit_object_frame();
  ASSERT_EQ(mode(r), 2);
  scene(4, 150, 0);
  kit_object_frame();
  ASSERT_EQ(mode(r), 3);
  // Each frame it moves by its speeds after their steps, in whole units (16 f, -16 u sixteenths).
  std::vector<i32> forward, up, ahead, climb;
  for (int f = 0; f < 6; ++f) {
    const i32 x = ps1_load<i16>(r + 0x14), y = ps1_load<i16>(r + 0x16), z = ps1_load<i16>(r + 0x18);
    kit_object_frame();
    forward.push_back(ps1_load<i16>(r + kRisingForward));
    up.push_back(ps1_load<i16>(r + kRisingUp));
    const i32 dx = ps1_load<i16>(r + 0x14) - x, dz = ps1_load<i16>(r + 0x18) - z;
    // The squared ground distance needs neither the heading nor a root: a forward speed of 10 must
    // give 100.
    ahead.push_back(dx * dx + dz * dz);
    // Up is negative y, so the old y minus the new one is the height gained, which must equal the
    // up speed: 15 in the first frame, 3 more in each later one.
    climb.push_back(y - ps1_load<i16>(r + 0x16));
  }
  EXPECT_EQ(forward, (std::vector<i32>{8, 10, 12, 12, 12, 12}));
  EXPECT_EQ(up, (std::vector<i32>{15, 18, 21, 24, 27, 30}));
  EXPECT_EQ(ahead, (std::vector<i32>{64, 100, 144, 144, 144, 144}));
  EXPECT_EQ(climb, up);
}

}  // namespace
