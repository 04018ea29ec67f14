// The generic enemy wrappers on the overlays' rows: subtype runner, phase
// update, the class-0xE0 hand-over, the health-bar lock; the kind parameter rows.
#include <string>

#include "game/stage/enemies/enemies.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {
KitCallLog g_log;
// Logs the word at +0x2C, not the current x at +0x14, so the number shows when the wrapper saved
// the pose: the current x means before this call, an older value means after it.
i32 subtype_routine(Ps1Address r) {
  g_log.add("routine " + std::to_string(ps1_r16(r + 0x2C)));  // sees the saved previous x
  return 0;
}
constexpr u32 kRoutine = 0x80030040;
}  // namespace

class EnemyWrappers : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_log = {};
    rows_.add(kRoutine, &subtype_routine, "subtype_routine");
    rows_.install();
  }
  KitRows rows_;
};

TEST_F(EnemyWrappers, SlotRunSavesThePoseRunsTheSubtypeAndShadowsWhenDrawn) {
  kit_stage(0x13, 0);
  const Ps1Address rec = kit_place(kPool20, 2, 3);
  ps1_w8(rec + 3, 4);
  // The table holds one 4-byte routine address per subtype, so subtype 4 is read at 4 * 4 = 16
  // bytes in.
  ps1_w32(0x80118440 + 16, kRoutine);
  ps1_w16(rec + 0x14, 321);
  st13::Stg_actor_slot_run(rec);
  EXPECT_EQ(g_log.joined(), "routine 321");
  EXPECT_EQ(kit_shadows(), "321,32767,0 12/512/0 32767") << "the shadow under a drawn record (no map: ground at 32767)";
  g_log = {};
  ps1_w8(rec, 1);  // not drawn
  st13::Stg_actor_slot_run(rec);
  EXPECT_EQ(g_log.joined(), "routine 321");
  // The one shadow counted is still the first run's: the second run called the routine but queued
  // none.
  EXPECT_EQ(ps1_r32(kShadowCountAddr), 1u);
}

TEST_F(EnemyWrappers, PhaseUpdateRebuildsThePoseWithoutTheClipWhileItKeepsThePose) {
  kit_stage(0x14, 0);
  const Ps1Address rec = kit_place(kPool20, 0, 3);
  ps1_w32(0x80115D9C, kRoutine);
  ps1_w16(rec + 0x14, 9);
  // Clip 0: one keyframe whose root offset is 5 along x, held 3 frames.
  kit_anim(rec, {KitClip{{KitFrame{0, 3}}, {kit_pose({{5, 0, 0}})}}}, {KitBone{}}, {});
  for (u32 a = 0; a < 3; ++a) ps1_w16(rec + 0x158 + 2 * a, 4096);
  kit_sine_table();
  func_800322A8(rec, 0, 0);
  st14::Stg_actor_phase_update(rec);
  EXPECT_EQ(g_log.joined(), "routine 0");  // the pose is saved after the routine
  EXPECT_EQ(ps1_r16(rec + 0x2C), 9);
  EXPECT_EQ(ps1_r8(rec + 0xA5), 2u) << "the clip stepped";
  // The built x is the record's x plus eight times the clip's root offset: 9 + 40 = 49 here, and
  // 20 + 40 = 60 after the move below.
  EXPECT_EQ(ps1_r16(rec + 0x180), 9u + 5 * 8) << "and the pose was built";
  g_log = {};
  // A nonzero byte here makes the update skip the clip step, yet the pose must still follow the
  // record to its new x.
  ps1_w8(rec + 0x0D, 1);
  ps1_w16(rec + 0x14, 20);
  st14::Stg_actor_phase_update(rec);
  EXPECT_EQ(g_log.joined(), "routine 9");
  EXPECT_EQ(ps1_r8(rec + 0xA5), 2u) << "the clip keeps its frame";
  EXPECT_EQ(ps1_r16(rec + 0x180), 20u + 5 * 8) << "the pose is unpacked and built again";
}

TEST_F(EnemyWrappers, TopClassE0SlotIsTakenWhenFreeAndTheControlRecordFreedEither) {
  kit_stage(0x13, 0);
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    // Slot n is bit 31 - n, so the low four bits are slots 28 to 31. Taking the highest free slot
    // turns 0xFFFFFFF0 into 0xFFFFFFF1.
    ps1_w32(kPoolE0.occupancy, full ? 0xFFFFFFFFu : 0xFFFFFFF0u);  // slots 28-31 free unless full
    // Both passes place the control record in slot 5, so a bit left pending by the first would
    // hide a missing free in the second.
    ps1_w32(kPoolC0.pending, 0);
    const Ps1Address ctl = kit_place(kPoolC0, 5, 1);
    st13::Stg_take_top_classE0_slot_and_free(ctl);
    EXPECT_EQ(ps1_r32(kPoolE0.occupancy), full ? 0xFFFFFFFFu : 0xFFFFFFF1u);  // slot 31 is bit 0
    if (!full) {
      const Ps1Address prop = kPoolE0.first + 31 * kPoolE0.size;
      EXPECT_EQ(ps1_r8(prop), 1);      // live, not drawn
      EXPECT_EQ(ps1_r8(prop + 2), 0);  // kind 0
    }
    EXPECT_EQ(ps1_r32(kPoolC0.pending), pool_bit(5));  // the control record freed at frame end
  }
}

TEST_F(EnemyWrappers, HealthBarLocksTheTriggersOnlyWhileAboveZero) {
  for (i16 bar : {i16{0}, i16{-5}, i16{1}}) {
    SCOPED_TRACE(bar);
    // Seeded with 7, which is neither 0 nor the lock's -1, so an untouched word can be told from a
    // written one.
    ps1_store<i16>(kTriggerLockWord, 7);
    ps1_store<i16>(kStageHealthBarValue, bar);
    EXPECT_EQ(st0b::Stg_health_bar_lock_if_alive(0), bar > 0 ? 1 : 0);
    EXPECT_EQ(ps1_load<i16>(kTriggerLockWord), bar > 0 ? -1 : 7);
  }
}

TEST_F(EnemyWrappers, KindParamRowThroughTheClassTable) {
  ps1_w32(kKindParamTable20, 0x80170000);
  // Two lookups: the class table gives kind 6's rows at 4 * 6, and row 1 lies 0x10 bytes past
  // their start.
  ps1_w32(0x80170000 + 4 * 6, 0x80170100);
  ps1_rec<KindParamRecord>(0x80170110).hit_points = 12;
  EXPECT_EQ(kind_param_row(kKindParamTable20, 6, 1), 0x80170110u);
  EXPECT_EQ(ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable20, 6, 1)).hit_points, 12);
}
