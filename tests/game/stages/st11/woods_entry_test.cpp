// The woods entry field: its lists once, the pair it releases, and the woods
// entry spawn by story flags, also through its second call form.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/stages/st11/st11.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

// Both tests call SetUp() again inside their loops, so each step here must be repeatable. A second
// SetUp builds the new KitRows before the old one is destroyed, and installs it after that.
class WoodsEntry : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x11, 0, 0);
    kit_area_map(0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    const Ps1Address lists[5] = {0x80109B8C, 0x80109B94, 0x80109B9C, 0x80109BA4, 0x80109BAC};
    for (u32 n = 0; n < 5; ++n) {
      // List n: records of kind 0x40 + n in slots 2 n and 2 n + 1 (list 1: slots 0 and 1).
      const Ps1Address rows = 0x80118000 + 0x40 * n;
      ps1_rec<SpawnListPair>(lists[n]) = {2, rows};
      // Each record takes 20 bytes, so a list's two fill 40 of the 64 bytes between lists. For n =
      // 3 the slots are 6 and 7, both of kind 0x43.
      for (u32 i = 0; i < 2; ++i) record(rows + 20 * i, c_u8(static_cast<i32>(n == 1 ? i : 2 * n + i)),
                                         c_u8(static_cast<i32>(0x40 + n)));
    }
    // The entry spawn's two records use slots 20 and 21, clear of the lists' slots 0 to 9. Their
    // different kinds show which of the two was spawned.
    record(0x8010E1B8, 20, 0x31);
    record(0x8010E1CC, 21, 0x32);
  }
  void TearDown() override {
    rows_.reset();
    ObjectTest::TearDown();
  }
  std::unique_ptr<KitRows> rows_;

  static void record(Ps1Address at, u8 slot, u8 kind) {
    auto& r = ps1_rec<SceneSpawnRecord>(at);
    r = {};
    r.slot = slot;
    r.kind = kind;
    r.pool_class = 0x20;
  }
  // Walks the pool in slot order, taking a non-zero byte 0 as live and byte 2 as the kind. The
  // expected vectors therefore depend on slot order as well as on content.
  static std::vector<u32> kinds_live() {
    std::vector<u32> out;
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) != 0) out.push_back(ps1_r8(r + 2));
    }
    return out;
  }
};

TEST_F(WoodsEntry, ListsSpawnOnceAndTheSetupReleasesSlotsZeroAndOne) {
  using Row = i32 (*)(Ps1Address);
  const Row rows[5] = {st11::St11_spawn_list_9B8C_once, st11::St11_spawn_list_9B94_once,
                       st11::St11_spawn_list_9B9C_once, st11::St11_spawn_list_9BA4_once,
                       st11::St11_spawn_list_9BAC_once};
  for (u32 n = 0; n < 5; ++n) {
    SetUp();
    rows[n](kAreaWorkAddr);
    // The second call must find the one-shot byte set and add nothing: two records, not four.
    rows[n](kAreaWorkAddr);
    EXPECT_EQ(kinds_live(), (std::vector<u32>{0x40 + n, 0x40 + n})) << n;
    EXPECT_EQ(ps1_r8(kAreaOneShotWord), 1);
  }
  SetUp();
  st11::Stg_setup_brishen_entry_and_release_pair(kAreaWorkAddr);
  // Flushed after each call, so that a free still pending does not leave a released record counted
  // as live.
  Pool_flush_pending_frees();
  st11::Stg_setup_brishen_entry_and_release_pair(kAreaWorkAddr);
  Pool_flush_pending_frees();
  EXPECT_TRUE(kinds_live().empty()) << "list 0x9B94's two records released at once";
}

TEST_F(WoodsEntry, EntrySpawnFollowsItsFlagsAndAlwaysSetsFlag511) {
  // Kind 0x31 needs flag 539 set and 555 clear, while kind 0x32 needs only 572 clear. A step of 1
  // suppresses both, yet flag 511 is still expected.
  struct Case {
    u8 step;
    std::vector<u32> flags;
    std::vector<u32> kinds;
  } cases[] = {
      {0, {539}, {0x31, 0x32}}, {0, {539, 555}, {0x32}}, {0, {}, {0x32}},
      {0, {539, 572}, {0x31}},  {0, {572}, {}},          {1, {539}, {}},  // a later run of the area: nothing
  };
  for (const bool twin : {false, true})
    for (const Case& c : cases) {
      SetUp();
      for (const u32 n : c.flags) func_8001DA8C(n);
      // Written after SetUp(), which would otherwise undo the case's step.
      ps1_w32(kAreaOneShotWord, c.step);
      const i32 r = twin ? game_fn<i32(Ps1Address)>(game_fn_addr(st11::Stg_spawn_brishen_entry_flag_records),
                                                    "entry spawn", 1)(kAreaWorkAddr)
                         : st11::Stg_spawn_brishen_entry_flag_records(kAreaWorkAddr);
      EXPECT_EQ(r, 0);
      EXPECT_EQ(kinds_live(), c.kinds) << int(c.step) << " " << c.flags.size() << (twin ? " twin" : "");
      EXPECT_TRUE(Sce_flag_test(511));
    }
}

}  // namespace
