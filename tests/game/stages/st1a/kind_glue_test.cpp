// The main gate's frame routines reach the routine their table names for the
// record's mode (or subtype) byte, the releases free their record's class at
// the frame's end, the marker spark lands at its record, and the player's
// cell-box test takes its differences as unsigned cells.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/stages/st1a/st1a.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st1a;

// The table word that stands for recorder: SetUp registers the pair, so a frame routine that picks
// this word calls recorder with its record.
constexpr Ps1Address kRecorderRow = 0x80008100;
// Kept outside the fixture because recorder is a plain function with no fixture to reach. The list
// outlives a test, so SetUp and each dispatch case clear it; otherwise earlier calls would still
// be in it.
std::vector<Ps1Address>& seen() {
  static std::vector<Ps1Address> v;
  return v;
}
i32 recorder(Ps1Address r) {
  seen().push_back(r);
  return 0;
}

class GateKindGlue : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1A, 0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kRecorderRow, recorder, "recorder");
    rows_->install();
    seen().clear();
  }
  std::unique_ptr<KitRows> rows_;
};

TEST_F(GateKindGlue, EachFrameRoutineCallsTheEntryOfItsTableForTheRecordsModeOrSubtype) {
  struct Case {
    i32 (*row)(Ps1Address);
    Ps1Address table;
    bool by_subtype;
  };
  const Case cases[] = {
      {St1a_dispatch_actor_chaser, 0x80132AD4, false},        {St1a_dispatch_animation, 0x801396BC, false},
      {St1a_dispatch_subtype_i, 0x801396C4, false},           {St1a_dispatch_camera_offset_sprite, 0x80138DB0, false},
      {St1a_dispatch_carried_shot_effect, 0x80133134, false}, {St1a_dispatch_effect_texture_frame, 0x80138F3C, false},
      {St1a_dispatch_enemy_shot, 0x80133090, false},          {St1a_dispatch_indexed_near_effect, 0x80138EE8, false},
      {St1a_dispatch_offset_sprite, 0x80138D88, false},       {St1a_dispatch_owner_aimed_mover, 0x801330DC, false},
      {St1a_dispatch_owner_orbit_sprite, 0x80138DBC, false},  {St1a_dispatch_owner_sprite, 0x80138DA4, false},
      {St1a_dispatch_spark_emitter, 0x80133084, false},       {St1a_dispatch_sparks, 0x80138D18, false},
      {St1a_dispatch_sprite_fx, 0x80138CC8, false},           {St1a_dispatch_timed_panel_effect, 0x80138D94, false},
      {St1a_dispatch_velocity_trail, 0x8013310C, false},      {St1a_dispatch_wandering_spark, 0x80138CFC, false},
      {St1a_dispatch_watch, 0x801331A8, false},               {Stg_dispatch_subtype_e, 0x80133678, true},
      {Stg_dispatch_subtype_f, 0x80133690, true},             {Stg_dispatch_subtype_g, 0x80138CF8, true},
      {Stg_dispatch_subtype_h, 0x80138D74, true},             {Stg_dispatch_subtype_i, 0x801396CC, true},
  };
  // Each table is written just before its call because the four-word ranges overlap: the one at
  // 0x80133084 ends with the word at 0x80133090, which is the first entry of another case's table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    seen().clear();
    // Entry 2 records; the other byte picks entry 3, which a wrong index would reach and stop on.
    for (u32 i = 0; i < 4; ++i) ps1_w32(c.table + 4 * i, i == 2 ? kRecorderRow : 0);
    const Ps1Address r = 0x801C0000;
    // The two bytes differ, so reading the wrong one shows. For the table at 0x80133678 the
    // subtype is 2 and the mode 3: entry 2, at 0x80133680, holds the recorder, while the mode
    // would lead to the zero at 0x80133684.
    ps1_w8(r + kRecMode, c.by_subtype ? 3 : 2);
    ps1_w8(r + kRecSubtype, c.by_subtype ? 2 : 3);
    game_fn<i32(Ps1Address)>(game_fn_addr(c.row), "frame routine")(r);
    EXPECT_EQ(seen(), std::vector<Ps1Address>{r});
  }
}

TEST_F(GateKindGlue, ReleasesFreeTheirRecordAtTheFramesEnd) {
  // The three members go together: take must draw from the same pool that taken is asked about and
  // that row gives the record back to.
  struct Case {
    i32 (*row)(Ps1Address);
    const ObjectPool* pool;
    Ps1Address (*take)();
  };
  const Case cases[] = {
      {St1a_defer_class40_free_78F0, &kPool40, Pool_take_class40_actor},
      {St1a_defer_classE0_free_7380, &kPoolE0, Pool_take_classE0_object},
      {St1a_defer_classE0_free_7F1C, &kPoolE0, Pool_take_classE0_object},
      {St1a_defer_record_10C_free_0E50, &kPool60, func_80031518},
      {St1a_defer_record_24_free_B95C, &kPoolC0, Pool_take_classC0_object},
      {St1a_defer_record_3C0_free_057C, &kPool20, Pool_take_class20_actor},
      {St1a_defer_record_3C0_free_7930, &kPool20, Pool_take_class20_actor},
      {St1a_defer_record_3C0_free_D448, &kPool20, Pool_take_class20_actor},
      {St1a_defer_record_48_free_928C, &kEffectBank0, func_80031618},
      {St1a_defer_record_48_free_95A0, &kEffectBank0, func_80031618},
      {St1a_defer_record_48_free_96F4, &kEffectBank0, func_80031618},
      {St1a_defer_record_48_free_9A04, &kEffectBank0, func_80031618},
      {St1a_defer_record_48_free_A6D4, &kEffectBank0, func_80031618},
      {St1a_defer_record_48_free_A964, &kEffectBank0, func_80031618},
  };
  for (const Case& c : cases) {
    const Ps1Address r = c.take();
    ASSERT_NE(r, 0u);
    // Sets the two low bits, so the check below sees bit 0 go from 1 to 0 by the release itself.
    ps1_w8(r, 3);
    c.row(r);
    EXPECT_EQ(ps1_r8(r) & 1, 0);
    EXPECT_TRUE(taken(*c.pool, r));  // until the frame's end
    // The release alone leaves the slot taken; this call does the end-of-frame work that gives it
    // back.
    Pool_flush_pending_frees();
    EXPECT_FALSE(taken(*c.pool, r));
  }
}

TEST_F(GateKindGlue, MarkerSparksLandAtTheRecordAndNoneIsMadeWithThePoolFull) {
  const Ps1Address r = func_80031518();
  // Three different values, two of them negative, so that swapped axes or a lost sign would show
  // in the spark's position at 0x38 to 0x3C.
  ps1_store<i16>(r + 0x14, 300);
  ps1_store<i16>(r + 0x16, -40);
  ps1_store<i16>(r + 0x18, -700);
  for (auto spawn : {St1a_fx_spawn_kind5_f3_2_at_pos, St1a_fx_spawn_kind5_f3_2_at_pos_b}) {
    const auto s = static_cast<Ps1Address>(spawn(r));
    ASSERT_NE(s, 0u);
    EXPECT_EQ(ps1_r8(s), 5);
    EXPECT_EQ(ps1_r8(s + 2), 0x80);
    EXPECT_EQ(ps1_r8(s + 3), 2);
    EXPECT_EQ(ps1_load<i16>(s + 0x38), 300);
    EXPECT_EQ(ps1_load<i16>(s + 0x3A), -40);
    EXPECT_EQ(ps1_load<i16>(s + 0x3C), -700);
  }
  fill_effect_pool(0);
  EXPECT_EQ(St1a_fx_spawn_kind5_f3_2_at_pos(r), 0);
}

TEST_F(GateKindGlue, ThePlayerIsInABoxOnlyInsideItsCellsBothWaysFromItsOrigin) {
  const Ps1Address box = 0x801C0100;
  // First cell x, first cell z, then the number of cells along x and along z. At 512 units a cell
  // the box covers x -1024..511 and z 512..1535.
  const u8 row[4] = {0xFE, 1, 3, 2};  // cells x -2..0, z 1..2
  kit_bytes(box, row, 4);
  struct Case {
    i16 x, z;
    i32 in;
  };
  // The first two cases are opposite corners; the rest lie one unit past each side. For x -1025
  // the cell is -3 and its difference from -2 is -1, a huge number when unsigned, so one
  // comparison with the width 3 rejects it. For x 512 the cell is 1 and the difference 3, also
  // out.
  for (const Case& c : {Case{-1024, 512, 1}, Case{511, 1535, 1}, Case{-1025, 512, 0}, Case{512, 512, 0},
                        Case{0, 511, 0}, Case{0, 1536, 0}}) {
    player_at(c.x, -1, c.z);
    EXPECT_EQ(Stg_player_in_box(box), c.in) << c.x << "," << c.z;
  }
}

}  // namespace
