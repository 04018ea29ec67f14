// The ruin stages' props and gadgets as the player meets them: the tip-over
// prop falling when he comes close in front of it (and the map tile it
// swaps), the spinning prop with its companion and attached effects, the
// gate that asks its question and shrinks away on the first answer, the
// switch gate's matrix and the lift's stage-change request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "game/stage/objects/ruin_props.h"
#include "game/stages/st00/st00.h"
#include "game/stages/st09/st09.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "game/stages/st1a/st1a.h"
#include "game/stages/st1d/st1d.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

// Every record made by prop() carries this kind. The spin tests also lay its models for subtypes 0
// and 1, and expect a companion to come out with the same kind.
constexpr u8 kKind = 0x21;
constexpr Ps1Address P = kPlayerRecordAddr;
constexpr Ps1Address kSpotTable = 0x80150000;  // rectangle 2's tile words
constexpr Ps1Address kFallen0 = 0x80150100, kFallen1 = 0x80150120, kStanding = 0x80150140;
// The two spots need different tile numbers so that a test can tell which one was swapped. Neither
// may be 0, because a word of 0 counts as no tile.
constexpr u32 kSpotTile0 = 5, kSpotTile1 = 6;

// One stage's routines and the two guest tables that drive them. frame picks a routine from modes
// (set-up, run, release) by the record's mode, and run picks one from states (contact, tip, idle)
// by its state. Tests call frame, so both lookups are exercised.
struct TipOverlay {
  u32 stage;
  Ps1Address modes, states;
  StgRoutine *frame, *run, *contact, *tip, *idle, *release;
};
// The last row has no idle routine of its own, and tip_stage() puts kStage14Idle into that stage's
// state table instead.
const TipOverlay kTipOverlays[] = {
    {0x0E, 0x8011065C, 0x80110668, &st0e::Stg_player_contact_frame_update, &st0e::Stg_player_contact_state_run,
     &st0e::Stg_player_contact, &st0e::Stg_player_contact_tip_over, &st0e::Stg_player_contact_idle_after_tip_over,
     &st0e::Stg_player_contact_release},
    {0x13, 0x80117778, 0x80117784, &st13::Stg_player_contact_frame_update, &st13::Stg_player_contact_state_run,
     &st13::Stg_player_contact, &st13::Stg_player_contact_tip_over, &st13::Stg_player_contact_idle_after_tip_over,
     &st13::Stg_player_contact_release},
    {0x14, 0x80115538, 0x80115544, &st14::Stg_player_contact_frame_update, &st14::Stg_player_contact_state_run,
     &st14::Stg_player_contact, &st14::Stg_player_contact_tip_over, nullptr, &st14::Stg_player_contact_release},
};

i32 stage14_idle(Ps1Address) { return 0; }  // stage 14's own empty state
i32 gate_setup(Ps1Address) { return 0; }
// Guest addresses for the two host functions above. The overlay tables hold guest addresses, so a
// plain host function has to be registered under one before a table can name it.
constexpr u32 kStage14Idle = 0x80040010, kSetUp = 0x80040020;

class RuinPropsTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    rows_.add(kStage14Idle, &stage14_idle, "stage14_idle");
    rows_.add(kSetUp, &gate_setup, "gate_setup");
    rows_.install();
    kit_player(1800, -1, 1800);
  }
  KitRows rows_;

  static i16 h(Ps1Address a) { return ps1_load<i16>(a); }
  // A fresh class-0xE0 record (its id kept) of the test's kind.
  static Ps1Address prop(u32 slot, i16 x, i16 y, i16 z, u8 subtype = 0) {
    const Ps1Address at = kPoolE0.first + slot * kPoolE0.size;
    // The id is saved first because the memset wipes the whole record, and later checks compare
    // against it: an attached effect carries its prop's id. Clearing the rest lets a loop reuse
    // one slot without state left from the previous case.
    const u8 id = ps1_r8(at + 1);
    std::memset(ps1_to_host(at), 0, kPoolE0.size);
    ps1_w8(at + 1, id);
    const Ps1Address r = kit_place(kPoolE0, slot, 1, kKind);
    ps1_w8(r + kRecSubtype, subtype);
    ps1_store<i16>(r + 0x38, x);
    ps1_store<i16>(r + 0x3A, y);
    ps1_store<i16>(r + 0x3C, z);
    return r;
  }
  static void player_yaw(i32 yaw) { ps1_store<i16>(P + 0x56, c_s16(yaw)); }
  static void player_to(i32 x, i32 z) {
    kit_player(x, -1, z);
  }

  // Stage `o`'s overlay with the tip-over tables laid, rectangle 2 of the
  // sub-grid table over both tile spots and the key table's fallen headers.
  static void tip_stage(const TipOverlay& o, i16 spot0 = kSpotTile0, i16 spot1 = kSpotTile1) {
    kit_stage(o.stage, 0);
    kit_words(o.modes, {kSetUp, game_fn_addr(o.run), game_fn_addr(o.release)});
    // Order matters here: the state byte indexes this table, so 0 is contact, 1 the fall and 2 the
    // rest after it.
    kit_words(o.states, {game_fn_addr(o.contact), game_fn_addr(o.tip), o.idle ? game_fn_addr(o.idle) : kStage14Idle});
    // Spot 1 (-5888, -8960) is cell (52, 46), spot 0 (-2304, -8960) cell (59, 46).
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + 8 * 2) = {52, 46, 8, 1, kSpotTable};
    for (u32 i = 0; i < 8; ++i) ps1_store<i16>(kSpotTable + 2 * i, 0);
    // The rectangle starts at cell x 52 and is 8 wide and 1 high. Spot 0 at cell 59 is therefore
    // word 59 - 52 = 7, and spot 1 at cell 52 is word 0. The other words stay 0, so a wrong cell
    // finds no tile.
    ps1_store<i16>(kSpotTable + 2 * 7, spot0);
    ps1_store<i16>(kSpotTable, spot1);
    // Pairs of key and header, closed by a 0 pair. The two fallen keys lead to different headers,
    // so a swap also shows which spot's key was looked up.
    kit_words(kKeyTableAddr, {0x61302, kStanding, TipOver::kFallenKey0, kFallen0, TipOver::kFallenKey1, kFallen1, 0, 0});
    // Puts tiles 0 to 7 back to standing. That covers both spot tiles and tile 0, which must stay
    // as it is when the table word is 0.
    for (u32 t = 0; t < 8; ++t) tile_at(t).part_list = kStanding;
  }
  // A standing tip-over prop at (0, -1, 0) facing `heading` (its front is heading + 1024).
  static Ps1Address tip_prop(i32 heading, u8 spot = 0) {
    const Ps1Address r = prop(3, 0, -1, 0);
    // Mode 1 goes straight to the run routine, past the stubbed set-up, and the cleared state byte
    // selects contact.
    ps1_w8(r + kRecMode, 1);
    ps1_w8(r + 0x0C, spot);
    ps1_store<i16>(r + 0x32, c_s16(heading));
    return r;
  }
};

// In front is toward the prop's heading + 1024: for heading 0 the -x side.
TEST_F(RuinPropsTest, TipOverFallsForAPlayerCloseInFrontWhicheverWayHeFaces) {
  // Player position and yaw against a prop at the origin, with the outcome expected after one
  // frame.
  struct Case {
    i32 heading, x, z, yaw;
    bool falls;
  };
  // The first four cases vary the yaw alone and all fall, so his facing does not count. The others
  // bracket the limits: 100 to the side falls and 300 does not, 899 ahead falls and 950 does not.
  // The last four turn the prop, for example heading 1024, whose front is +z, so (0, 500) falls
  // and (-500, 0) does not.
  const Case cases[] = {
      {0, -500, 0, 0, true},       {0, -500, 0, 1024, true},   {0, -500, 0, 2048, true},
      {0, -500, 0, 3072, true},    {0, -500, 100, 0, true},    {0, -500, -100, 0, true},
      {0, -500, 300, 0, false},    {0, -500, -300, 0, false},  {0, 500, 0, 0, false},
      {0, 0, 500, 0, false},       {0, -899, 0, 0, true},      {0, -950, 0, 0, false},
      {0, -1500, 0, 0, false},     {1024, 0, 500, 0, true},    {1024, -500, 0, 0, false},
      {3072, 0, -500, 2048, true}, {2048, 500, 0, 1024, true},
  };
  tip_stage(kTipOverlays[0]);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "heading " << c.heading << " at " << c.x << "," << c.z << " yaw " << c.yaw);
    // The stage is laid once for all cases, so a tile swapped by an earlier case has to be stood
    // up again here.
    tile_at(kSpotTile0).part_list = kStanding;
    const Ps1Address r = tip_prop(c.heading);
    player_to(c.x, c.z);
    player_yaw(c.yaw);
    // Empties the sound list so that the check below sees this frame's sounds alone.
    kit_take_sounds();
    st0e::Stg_player_contact_frame_update(r);
    EXPECT_EQ(ps1_r8(r + kRecState), c.falls ? 1 : 0);
    EXPECT_EQ(tile_at(kSpotTile0).part_list, c.falls ? kFallen0 : kStanding);
    EXPECT_EQ(kit_take_sounds(), c.falls ? std::vector<i32>{373} : std::vector<i32>{});
    EXPECT_EQ(h(r + 0x34), 0);  // the fall itself starts on the next frame
  }
}

// The contact frame swaps the tile and plays the sound, the next 13 frames turn the prop, and the
// remaining frames must change nothing. Both spots are run in all three stages.
TEST_F(RuinPropsTest, TipOverFallsAQuarterTurnIn13FramesAndSwapsItsTileOnce) {
  for (const TipOverlay& o : kTipOverlays) {
    for (u8 spot : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "stage " << o.stage << " spot " << int(spot));
      tip_stage(o);
      const Ps1Address r = tip_prop(0, spot);
      const u32 tile = spot == 0 ? kSpotTile0 : kSpotTile1, other = spot == 0 ? kSpotTile1 : kSpotTile0;
      player_to(-400, 0);
      o.frame(r);
      EXPECT_EQ(tile_at(tile).part_list, spot == 0 ? kFallen0 : kFallen1);
      EXPECT_EQ(tile_at(other).part_list, kStanding);
      tile_at(tile).part_list = kStanding;  // any later swap would show
      std::vector<i32> fall;
      for (int f = 0; f < 20; ++f) {
        o.frame(r);
        // Keeps a value only when it differs from the last one. The 20 frames outlast the fall by
        // 7, so any movement after the quarter turn would add entries and fail the comparison.
        if (fall.empty() || fall.back() != h(r + 0x34)) fall.push_back(h(r + 0x34));
      }
      // The angle drops by 0x50 a frame from 0, taken as 0x1000. Twelve steps give 0x1000 - 12 *
      // 0x50 = 0xC40. A thirteenth full step would reach 0xBF0, so the last one stops at 0xC00, a
      // quarter turn back.
      const std::vector<i32> want = {0xFB0, 0xF60, 0xF10, 0xEC0, 0xE70, 0xE20, 0xDD0,
                                     0xD80, 0xD30, 0xCE0, 0xC90, 0xC40, 0xC00};
      EXPECT_EQ(fall, want);
      EXPECT_EQ(ps1_r8(r + kRecState), 2);
      EXPECT_EQ(tile_at(tile).part_list, kStanding);
      // Fallen a quarter turn about z: x goes to y (the rotation part only).
      const auto* m = static_cast<const i16*>(ps1_to_host(r + 0x18));
      // With 4096 as 1.0, a quarter turn about z empties the diagonal except m[8] and leaves m[1]
      // and m[3] at full size. Their signs are not checked.
      EXPECT_EQ(m[0], 0);
      EXPECT_EQ(std::abs(m[1]), 4096);
      EXPECT_EQ(std::abs(m[3]), 4096);
      EXPECT_EQ(m[8], 4096);
      // One sound for the contact frame and the 20 after it. Taking it also empties the list for
      // the next spot.
      EXPECT_EQ(kit_take_sounds(), std::vector<i32>{373});
    }
  }
}

// A word that names no tile does not stop the prop: it still goes to state 1, just without a swap.
// A real tile whose fallen key is absent from the table halts the program instead.
TEST_F(RuinPropsTest, TipOverSwapsOnlyATileNumberAndStopsOnAMissingKey) {
  // MENDED: 0 (outside the rectangle) and a terrain cell's negative word are no tiles.
  for (i16 word : {0, -3}) {
    tip_stage(kTipOverlays[1], word);
    const u32 before = tile_at(0).part_list;
    const Ps1Address r = tip_prop(0);
    player_to(-400, 0);
    st13::Stg_player_contact_frame_update(r);
    EXPECT_EQ(ps1_r8(r + kRecState), 1) << word;
    EXPECT_EQ(tile_at(0).part_list, before) << word;
  }
  tip_stage(kTipOverlays[2]);
  // Replaces the key table with one that has the standing key alone, so the lookup for spot 0 runs
  // into the closing 0 pair.
  kit_words(kKeyTableAddr, {0x61302, kStanding, 0, 0});
  const Ps1Address r = tip_prop(0);
  player_to(-400, 0);
  // The death test runs the call in a child process, so the halt and any writes before it do not
  // reach this process.
  EXPECT_DEATH(st14::Stg_player_contact_frame_update(r), "Stage_idx_swap_node: id 0x60302 is not in the stage's id table");
}

// State 2 must hold even with the player standing where a fresh prop would fall. Setting mode 2
// then makes the same frame routine reach the release row.
TEST_F(RuinPropsTest, TipOverModesRunTheStatesAndReleaseFreesTheRecord) {
  for (const TipOverlay& o : kTipOverlays) {
    tip_stage(o);
    const Ps1Address r = tip_prop(0);
    ps1_w8(r + kRecState, 2);
    player_to(-400, 0);
    o.frame(r);
    EXPECT_EQ(ps1_r8(r + kRecState), 2) << o.stage;  // fallen for good
    ps1_w8(r + kRecMode, 2);
    o.frame(r);
    EXPECT_EQ(ps1_r8(r), 0) << o.stage;
    // Release clears the record's first byte at once, but the slot is checked after the pending
    // frees are flushed, since that is when it goes back to the pool.
    Pool_flush_pending_frees();
    EXPECT_FALSE(taken(kPoolE0, r)) << o.stage;
  }
}

// One stage's spin routines, its scale vector and the address of its seven-entry effect table. The
// table belongs to the stage and not to a prop, which the release and second-prop tests below
// depend on.
struct SpinOverlay {
  u32 stage;
  Ps1Address scale, effects;
  StgRoutine *init, *turn, *release;
};
const SpinOverlay kSpinOverlays[] = {
    {0x0E, 0x801105C4, 0x80110D58, &st0e::Stg_spin_object_init, &st0e::Stg_spin_object_turn_step,
     &st0e::Stg_spin_object_release},
    {0x14, 0x801154A0, 0x801162E0, &st14::Stg_spin_object_init, &st14::Stg_spin_object_turn_step,
     &st14::Stg_spin_object_release},
};

class SpinPropTest : public RuinPropsTest {
 protected:
  // Lays the scale (1.0, 2.0, 0.5 with 4096 as 1.0), an empty effect table, and one model for the
  // prop and one for its companion. The table must start at 0 because tests read a 0 entry as an
  // effect that was not made.
  void spin_stage(const SpinOverlay& o) {
    stage_effects(o.stage, {});
    kit_words(o.scale, {4096, 8192, 2048});
    for (u32 i = 0; i < 7; ++i) ps1_w32(o.effects + 4 * i, 0);
    model_row(kKind, 0, 0xE0);
    model_row(kKind, 1, 0xE0);
  }
  // A copy of the table's seven words, taken so that a test can still find the effects after a
  // release has zeroed the table or a second prop has overwritten it.
  static std::vector<Ps1Address> table(const SpinOverlay& o) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < 7; ++i) out.push_back(ps1_r32(o.effects + 4 * i));
    return out;
  }
};

TEST_F(SpinPropTest, SetUpTakesACompanionAndSevenEffects) {
  for (const SpinOverlay& o : kSpinOverlays) {
    SCOPED_TRACE(o.stage);
    spin_stage(o);
    const Ps1Address r = prop(2, 100, -20, 300);
    // A nonzero angle beforehand, so that the 0 expected below proves the set-up clears it.
    ps1_w32(r + Spinner::kAngle, 77);
    o.init(r);
    EXPECT_EQ(ps1_r8(r), 7);
    EXPECT_EQ(ps1_r32(r + 0x14), model_of(kKind, 0));
    EXPECT_EQ(ps1_r32(r + 0x40), 0x02808080u);
    EXPECT_EQ(ps1_r32(r + Spinner::kAngle), 0u);
    EXPECT_EQ(ps1_r8(r + kRecMode), 1);
    const Ps1Address c = ps1_r32(r + Spinner::kCompanion);
    ASSERT_NE(c, 0u);
    // This byte tells whether a companion was obtained: 1 here, and 0 in the full-pool test, where
    // the companion link is 0 too.
    EXPECT_EQ(ps1_r8(r + 0x0D), 1);
    EXPECT_EQ(ps1_r8(c), 7);
    EXPECT_EQ(ps1_r8(c + 2), kKind);
    EXPECT_EQ(ps1_r8(c + kRecSubtype), 1);
    EXPECT_EQ(ps1_r32(c + 0x0C), 0u);
    EXPECT_EQ(ps1_r8(c + kRecMode), 1);  // it skips the set-up
    EXPECT_EQ(ps1_r32(c + 0x14), model_of(kKind, 1));
    EXPECT_EQ(ps1_r32(c + 0x40), 0x2C808080u);
    EXPECT_EQ(h(c + 0x38), 100);
    EXPECT_EQ(h(c + 0x3A), -20);
    EXPECT_EQ(h(c + 0x3C), 300);
    const std::vector<Ps1Address> t = table(o);
    for (Ps1Address s : t) {
      ASSERT_NE(s, 0u);
      EXPECT_EQ(ps1_r8(s), 1);
      EXPECT_EQ(ps1_r8(s + 2), 0x18);
      EXPECT_EQ(ps1_r8(s + 3), 0);
      // The effect stores the id of the prop it was made for.
      EXPECT_EQ(ps1_r8(s + 0x0C), ps1_r8(r + 1));
    }
    // A set drops duplicates, so a size of 7 means that no effect slot was entered twice.
    EXPECT_EQ(std::set<Ps1Address>(t.begin(), t.end()).size(), 7u);
    // The companion at mode 1 only turns: a second companion or effects never come.
    o.turn(c);
    EXPECT_EQ(table(o), t);
  }
}

// Three free effect slots and no free class-0xE0 slot: the set-up must take what it can get, write
// 0 for the rest and still move on to mode 1.
TEST_F(SpinPropTest, SetUpWithFullPoolsLeavesZeroEntriesAndNoCompanion) {
  const SpinOverlay& o = kSpinOverlays[0];
  spin_stage(o);
  fill_effect_pool(3);
  for (u32 s = 0; s < kPoolE0.slots; ++s)
    if (s != 2) kit_place(kPoolE0, s, 1, 0x40);
  const Ps1Address r = prop(2, 0, 0, 0);
  o.init(r);
  const std::vector<Ps1Address> t = table(o);
  // Seven entries less the three free slots leave 4 zeros. The checks on entries 0, 2 and 3 show
  // that the table is filled from the front.
  EXPECT_EQ(std::count(t.begin(), t.end(), 0u), 4);
  EXPECT_NE(t[0], 0u);
  EXPECT_NE(t[2], 0u);
  EXPECT_EQ(t[3], 0u);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
  EXPECT_EQ(ps1_r32(r + Spinner::kCompanion), 0u);
  EXPECT_EQ(ps1_r8(r + kRecMode), 1);
  // A subtype-1 prop takes no effects.
  spin_stage(o);
  // Empties the pools filled above, because this prop is expected to get a companion although it
  // takes no effects.
  Pool_reset_actor_pools(1);
  const Ps1Address one = prop(4, 0, 0, 0, 1);
  o.init(one);
  EXPECT_EQ(table(o), std::vector<Ps1Address>(7, 0));
  EXPECT_NE(ps1_r32(one + Spinner::kCompanion), 0u);
}

// The angle grows by 4096 / 128 = 32 a frame, so frame 32 stands at 1024, a quarter turn, and
// frame 128 at a full one.
TEST_F(SpinPropTest, TurnsAFullTurnIn128FramesScaledByTheStageVector) {
  const SpinOverlay& o = kSpinOverlays[1];
  spin_stage(o);
  const Ps1Address r = prop(2, 0, 0, 0);
  o.init(r);
  // Fills the 12 translation bytes with junk, so that the zeros checked at the end must have been
  // written by the turn step.
  for (u32 a = 0x2C; a < 0x38; ++a) ps1_w8(r + a, 0xAA);
  const auto m = [&](u32 i) { return h(r + 0x18 + 2 * i); };
  for (int f = 1; f <= 128; ++f) {
    o.turn(r);
    if (f == 32) {  // a quarter turn: x goes to -z, z to x; columns scaled by (1, 2, 0.5)
      EXPECT_EQ(m(0), 0);
      // Column 2 is scaled by 0.5, so m(2) has size 2048, while m(6) in column 0 keeps 4096. The
      // product below adds that their signs are opposite, as in any rotation, without fixing the
      // direction of the turn.
      EXPECT_EQ(std::abs(m(2)), 2048);
      EXPECT_EQ(m(4), 8192);
      EXPECT_EQ(std::abs(m(6)), 4096);
      EXPECT_EQ(m(8), 0);
      EXPECT_EQ(m(2) * m(6), -2048 * 4096);
    }
  }
  // The angle is stored unwrapped: 4096 after a full turn, not 0, although the matrix is back at
  // its starting pose.
  EXPECT_EQ(ps1_r32(r + Spinner::kAngle), 4096u);
  EXPECT_EQ(m(0), 4096);
  EXPECT_EQ(m(4), 8192);
  EXPECT_EQ(m(8), 2048);
  EXPECT_EQ(m(2), 0);
  for (u32 a = 0x2C; a < 0x38; a += 4) EXPECT_EQ(ps1_r32(r + a), 0u);  // zero translation
  // The companion keeps its own angle.
  EXPECT_EQ(ps1_r32(ps1_r32(r + Spinner::kCompanion) + Spinner::kAngle), 0u);
}

// Release works from two sources: the record's own companion link, and the stage's effect table,
// which it zeroes. Released from the prop, both go. Released from the companion, the prop stays
// but the table's effects still go.
TEST_F(SpinPropTest, ReleaseFreesTheCompanionAndTheStagesEffects) {
  const SpinOverlay& o = kSpinOverlays[0];
  spin_stage(o);
  const Ps1Address r = prop(2, 0, 0, 0);
  o.init(r);
  const Ps1Address c = ps1_r32(r + Spinner::kCompanion);
  // Copied before the release, which zeroes the table and would leave no way to find the seven
  // slots again.
  const std::vector<Ps1Address> t = table(o);
  o.release(r);
  EXPECT_EQ(table(o), std::vector<Ps1Address>(7, 0));
  Pool_flush_pending_frees();
  EXPECT_FALSE(taken(kPoolE0, r));
  EXPECT_FALSE(taken(kPoolE0, c));
  for (Ps1Address s : t) EXPECT_EQ(ps1_r8(s), 0);

  // A companion released alone frees the effects the table names, not its prop.
  const Ps1Address r2 = prop(2, 0, 0, 0);
  o.init(r2);
  const Ps1Address c2 = ps1_r32(r2 + Spinner::kCompanion);
  const std::vector<Ps1Address> t2 = table(o);
  o.release(c2);
  Pool_flush_pending_frees();
  EXPECT_TRUE(taken(kPoolE0, r2));
  EXPECT_FALSE(taken(kPoolE0, c2));
  EXPECT_EQ(table(o), std::vector<Ps1Address>(7, 0));
  for (Ps1Address s : t2) EXPECT_EQ(ps1_r8(s), 0);
}

// Pins what sharing one table means: the second set-up replaces all seven entries, so a release by
// either prop acts on the second's effects.
TEST_F(SpinPropTest, ASecondSubtype0PropOverwritesTheSharedEffectTable) {
  const SpinOverlay& o = kSpinOverlays[1];
  spin_stage(o);
  const Ps1Address first = prop(2, 0, 0, 0), second = prop(5, 0, 0, 0);
  o.init(first);
  const std::vector<Ps1Address> t1 = table(o);
  o.init(second);
  const std::vector<Ps1Address> t2 = table(o);
  // No address occurs in both copies, because the first prop's effects still hold their slots when
  // the second takes its own.
  for (Ps1Address s : t2) EXPECT_EQ(std::count(t1.begin(), t1.end(), s), 0);
  o.release(first);  // frees the second's effects; the first's stay taken
  Pool_flush_pending_frees();
  for (Ps1Address s : t2) EXPECT_EQ(ps1_r8(s), 0);
  for (Ps1Address s : t1) EXPECT_EQ(ps1_r8(s), 1);
}

// The offset is passed in the order z, y, x and written as x, y, z. The cases fit x' = x cos a - z
// sin a and z' = -z cos a - x sin a, with y unchanged. At angle 1024 and z 48 that gives x' = -48
// and z' = 0; at 512 and z 100 both come to about -71.
TEST_F(RuinPropsTest, HeadingOffsetTurnsTheLocalOffsetAboutY) {
  struct Case {
    i32 angle, z, y, x;
    i16 want[3];
  };
  const Case cases[] = {
      {0, 48, -72, 0, {0, -72, -48}},      {0, -48, -72, 0, {0, -72, 48}},
      {1024, 48, -72, 0, {-48, -72, 0}},   {1024, -48, -72, 0, {48, -72, 0}},
      {0, 0, 5, 30, {30, 5, 0}},           {2048, 10, 0, 30, {-30, 0, 10}},
      {3072, -10, 0, 30, {-10, 0, 30}},    {512, 100, 0, 0, {-71, 0, -71}},
  };
  const Ps1Address out = 0x80150200;
  using Fn = i32(Ps1Address, i32, i32, i32, i32);
  // The seven stages' routines share one signature and must agree on the same cases, so a change
  // to one of them has to be made in the others.
  for (Fn* fn : {&st00::Stg_turn_offset_by_heading, &st09::Stg_turn_offset_by_heading,
                 &st0e::Stg_turn_offset_by_heading, &st13::Stg_turn_offset_by_heading,
                 &st14::Stg_turn_offset_by_heading, &st1a::Stg_turn_offset_by_heading,
                 &st1d::Stg_turn_offset_by_heading}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.angle << " " << c.z << " " << c.y << " " << c.x);
      EXPECT_EQ(static_cast<Ps1Address>(fn(out, c.angle, c.z, c.y, c.x)), out);
      // A difference of 1 is allowed for rounding: the 512 case is 70.7 before it becomes a whole
      // number.
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(h(out + 2 * a), c.want[a], 1) << a;
    }
  }
}

// One stage's gate routines and mode table, with the story flags it uses: wait makes it put its
// question, ask must be set for an answer of 0 to count, and done is set once it has shrunk away.
// refusal_clears_wait tells whether a refusal also clears wait.
struct GateOverlay {
  u32 stage;
  Ps1Address modes;
  StgRoutine *frame, *shrink, *lift;
  u32 wait, ask, done;
  bool refusal_clears_wait;
};
const GateOverlay kGateOverlays[] = {
    {0x0E, 0x8011068C, &st0e::Stg_switch_gate_frame_update, &st0e::Stg_scene_flag_wait_and_shrink,
     &st0e::Stg_set_camera_by_stage, 1544, 1547, 30, true},
    {0x13, 0x801177A8, &st13::Stg_switch_gate_frame_update, &st13::Stg_scene_flag_wait_and_shrink,
     &st13::Stg_set_camera_by_stage, 1541, 1544, 39, false},
    {0x14, 0x80115568, &st14::Stg_switch_gate_frame_update, &st14::Stg_scene_flag_wait_and_shrink,
     &st14::Stg_set_camera_by_stage, 1541, 1544, 39, true},
};

class RuinGateTest : public RuinPropsTest {
 protected:
  // The gate at full height, waiting in its mode 1 and linked to `link`.
  static Ps1Address gate(const GateOverlay& o, Ps1Address link) {
    kit_stage(o.stage, 0);
    // Mode 1 is the wait-and-shrink routine. Mode 2 gets the empty stub, so a finished gate can be
    // examined without its real release running.
    kit_words(o.modes, {kSetUp, game_fn_addr(o.shrink), kSetUp});
    kit_words(kFadeStartLevels, {0x00FF00FF});
    // Two speeds to a word, low half first: 0x00200010 holds 16 and then 32. A fade of type 8 has
    // low bits 0 and so takes 16.
    kit_words(kFadeSpeeds, {0x00200010, 0x00400030});  // 16, 32, 48, 64 by the type's low bits
    // Tests build several gates in one run, and a finished one starts a fade. Closing its thread
    // and clearing its work area keeps that fade out of the next case.
    if (thread_slot(kFadeSlot).state != kSlotFree) Thread_close_slot(kFadeSlot);
    fade_work() = FadeWork{};
    Moji_work_stop_all();
    const Ps1Address r = prop(6, 200, -1, 400);
    ps1_w8(r + 1, 0x16);
    ps1_w8(r + kRecMode, 1);
    ps1_store<i32>(r + RuinGate::kHeight, 4096);
    ps1_w32(r + RuinGate::kLink, link);
    kit_text_quiet();
    return r;
  }
  static u8 control() { return ps1_r8(P + 0xBD); }
  static i32 height(Ps1Address r) { return ps1_load<i32>(r + RuinGate::kHeight); }
  // Clears the near-object state before the step, so that what is found there afterwards comes
  // from this frame and does not pile up over a loop.
  static void frame(const GateOverlay& o, Ps1Address r) {
    Nearobj_state_clear();
    o.frame(r);
  }
};

// Follows the gate through its whole course: idle, question open, answer taken, shrinking, done.
// It runs with and without a linked record, because the last step passes mode 2 on through the
// link.
TEST_F(RuinGateTest, GateAsksOnTheWaitingFlagAndShrinksAwayOnTheFirstAnswer) {
  for (const GateOverlay& o : kGateOverlays) {
    for (bool linked : {true, false}) {
      SCOPED_TRACE(testing::Message() << "stage " << o.stage << (linked ? " linked" : " alone"));
      // The story flags outlast a gate, so they are cleared here. Otherwise the previous case's
      // wait flag would open the question on the first frame.
      std::memset(ps1_to_host(kStoryFlagsAddr), 0, sizeof(StoryFlags));
      const Ps1Address companion = prop(7, 0, 0, 0);
      ps1_w8(companion + kRecMode, 1);
      // Marks a low RAM byte, so that a write made through a link of 0 shows up in the check
      // further down.
      ps1ram[8] = 0x5A;
      const Ps1Address r = gate(o, linked ? companion : 0);
      kit_take_sounds();
      frame(o, r);
      EXPECT_EQ(spheres(), std::vector<std::string>{"8000/148 04000001 g22"});
      EXPECT_EQ(ps1_r8(r + kRecStep), 0);
      EXPECT_EQ(message_window(0).flags, 0);

      func_8001DA8C(o.wait);
      frame(o, r);
      EXPECT_EQ(ps1_r8(r + kRecStep), 1);
      EXPECT_EQ(control() & PlayerControl::kNoInput, PlayerControl::kNoInput);
      EXPECT_EQ(message_window(0).message, 9);
      EXPECT_NE(message_window(0).flags & TextFlag::kOpen, 0);

      // The question is open: nothing is decided, whatever the flags.
      func_8001DA8C(o.ask);
      // Reports window 0 as open. While it is, the gate may neither read an answer nor start to
      // shrink.
      ps1_w32(kTextStatusWord, TextStatus::kAnyOpen | TextStatus::open_bit(0));
      for (int f = 0; f < 5; ++f) frame(o, r);
      EXPECT_EQ(height(r), 4096);
      EXPECT_EQ(ps1_r8(r + kRecStep), 1);

      kit_text_answer(0);
      // The height falls by 64 a frame, so 4096 takes exactly 64 frames. At 0 the gate is still in
      // mode 1 with done clear; finishing takes one more frame.
      for (int f = 0; f < 64; ++f) frame(o, r);
      EXPECT_EQ(height(r), 0);
      EXPECT_EQ(ps1_r8(r + kRecMode), 1);
      EXPECT_EQ(kit_take_sounds(), std::vector<i32>{378});
      EXPECT_EQ(Sce_flag_test(o.done), 0);
      frame(o, r);
      // The finishing frame does several things together: mode 2, the player's control given back,
      // done set, the linked record moved to mode 2 and the fade started.
      EXPECT_EQ(ps1_r8(r + kRecMode), 2);
      EXPECT_EQ(control() & PlayerControl::kNoInput, 0);
      EXPECT_EQ(Sce_flag_test(o.done), 1);
      EXPECT_EQ(ps1_r8(companion + kRecMode), linked ? 2 : 1);
      EXPECT_EQ(ps1ram[8], 0x5A);  // MENDED: link 0 touches no RAM byte
      EXPECT_EQ(fade_work().level, 0xFF);
      EXPECT_EQ(fade_work().mode, kFadeDark);
      EXPECT_EQ(fade_work().speed, 16);  // type 8
      EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
    }
  }
}

// There are two ways to be refused: answer 1, or answer 0 while the ask flag is clear. Both return
// the gate to step 0 at full height with the player's control restored.
TEST_F(RuinGateTest, ARefusalReArmsTheGateAndStage13AsksAgainAtOnce) {
  for (const GateOverlay& o : kGateOverlays) {
    // Answer 1 with the asking flag set, and answer 0 with it clear.
    for (bool ask : {true, false}) {
      SCOPED_TRACE(testing::Message() << "stage " << o.stage << (ask ? " answer 1" : " not asking"));
      std::memset(ps1_to_host(kStoryFlagsAddr), 0, sizeof(StoryFlags));
      const Ps1Address r = gate(o, 0);
      func_8001DA8C(o.wait);
      if (ask) func_8001DA8C(o.ask);
      frame(o, r);
      ASSERT_EQ(ps1_r8(r + kRecStep), 1);
      kit_text_answer(ask ? 1 : 0);
      frame(o, r);
      EXPECT_EQ(ps1_r8(r + kRecStep), 0);
      EXPECT_EQ(control() & PlayerControl::kNoInput, 0);
      EXPECT_EQ(height(r), 4096);
      EXPECT_EQ(Sce_flag_test(o.wait), o.refusal_clears_wait ? 0 : 1);
      // Wipes the message number, so that a 9 after the next frame can only come from a new
      // question.
      message_window(0).message = 0;
      frame(o, r);
      // Where the refusal left wait set, as in stage 0x13, step 0 sees it on the very next frame
      // and asks again. The other two stages wait until the flag is raised anew.
      EXPECT_EQ(ps1_r8(r + kRecStep), o.refusal_clears_wait ? 0 : 1);
      EXPECT_EQ(message_window(0).message, o.refusal_clears_wait ? 0 : 9);
    }
  }
}

// The ask flag is tested throughout the shrink and not just at the answer. Clearing it halfway
// counts as a refusal, but the height already lost is kept.
TEST_F(RuinGateTest, ClearingTheAskingFlagMidShrinkReArmsTheGateAtItsHeight) {
  const GateOverlay& o = kGateOverlays[2];
  std::memset(ps1_to_host(kStoryFlagsAddr), 0, sizeof(StoryFlags));
  const Ps1Address r = gate(o, 0);
  func_8001DA8C(o.wait);
  func_8001DA8C(o.ask);
  frame(o, r);
  kit_text_answer(0);
  kit_take_sounds();
  for (int f = 0; f < 10; ++f) frame(o, r);
  // Ten frames at 64 each take off 640, leaving 3456.
  EXPECT_EQ(height(r), 4096 - 640);
  Sce_flag_clear(o.ask);
  frame(o, r);
  EXPECT_EQ(ps1_r8(r + kRecStep), 0);
  EXPECT_EQ(height(r), 4096 - 640);
  EXPECT_EQ(Sce_flag_test(o.wait), 0);
  // Asked again and accepted, it shrinks on from there without a second sound.
  func_8001DA8C(o.wait);
  func_8001DA8C(o.ask);
  frame(o, r);
  kit_text_answer(0);
  // From 3456 the rest takes 3456 / 64 = 54 frames. Had the height been reset to 4096, it would
  // not be 0 here.
  for (int f = 0; f < 54; ++f) frame(o, r);
  EXPECT_EQ(height(r), 0);
  frame(o, r);
  EXPECT_EQ(ps1_r8(r + kRecMode), 2);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{378});
}

// The height scales the matrix's y axis alone. At half height m(4) is 2048, while m(2) and m(6)
// keep the full 4096 of a quarter turn about y.
TEST_F(RuinGateTest, SwitchGateTurnsAQuarterAndScalesItsHeight) {
  for (const GateOverlay& o : kGateOverlays) {
    const Ps1Address r = gate(o, 0);
    ps1_store<i32>(r + RuinGate::kHeight, 2048);
    frame(o, r);  // waiting: the mode routine only queues its sphere
    const auto m = [&](u32 i) { return h(r + 0x18 + 2 * i); };
    EXPECT_EQ(m(0), 0) << o.stage;
    EXPECT_EQ(m(4), 2048) << o.stage;
    EXPECT_EQ(std::abs(m(2)), 4096) << o.stage;
    EXPECT_EQ(std::abs(m(6)), 4096) << o.stage;
    EXPECT_EQ(m(8), 0) << o.stage;
    EXPECT_EQ(height(r), 2048) << o.stage;  // the rotation part only
  }
}

// The lift fills in a stage-change request from the current stage, and in stage 0x13 from the
// branch byte as well: 0 leads to stage 0x0A, 7 to area 12 of stage 0x13. Stage 0x0E gives the
// same target for 0 and 1.
TEST_F(RuinGateTest, LiftRequestsTheStageItsStageLeadsTo) {
  struct Case {
    const GateOverlay* o;
    u8 branch;
    u8 stage, area;
    i16 x, y, z, heading;
  };
  const Case cases[] = {
      {&kGateOverlays[0], 0, 0x0C, 0, 3052, -1, 5117, 0},
      {&kGateOverlays[0], 1, 0x0C, 0, 3052, -1, 5117, 0},
      {&kGateOverlays[2], 1, 0x0B, 2, -512, -257, -625, 0},
      {&kGateOverlays[1], 0, 0x0A, 0, -6656, -1537, 6112, 0},
      {&kGateOverlays[1], 7, 0x13, 12, 0, -1, -448, 0x800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.o->stage << " branch " << int(c.branch));
    const Ps1Address r = gate(*c.o, 0);
    ps1_w8(RuinGate::kLiftBranchByte, c.branch);
    ps1_w8(r + kRecState, 3);
    StageChangeRequest& q = stage_change_request();
    // Fills the request with 0x77 first. Fields the lift sets must lose the pattern, and key_x
    // must still read 0x7777.
    std::memset(&q, 0x77, sizeof q);
    kit_take_sounds();
    c.o->lift(r);
    EXPECT_EQ(q.mode, 1);
    EXPECT_EQ(q.place_flag, 0);
    EXPECT_EQ(q.target_stage, c.stage);
    EXPECT_EQ(q.target_area, c.area);
    EXPECT_EQ(q.x, c.x);
    EXPECT_EQ(q.y, c.y);
    EXPECT_EQ(q.z, c.z);
    EXPECT_EQ(q.heading, c.heading);
    EXPECT_EQ(q.fade_in, 2);
    EXPECT_EQ(q.fade_out, 0xFF);
    EXPECT_EQ(q.key_x, 0x7777);  // the key-door fields are not the lift's
    // The state moves on by one, from 3 to 4, in the same call that makes the request and plays
    // the sound.
    EXPECT_EQ(ps1_r8(r + kRecState), 4);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{377});
  }
}

}  // namespace
