// Uptown's area layer: the lock rows and museum door at every entry, the
// opening routines by story flags, the spawn-list and door routines, the
// entry requests and the flag-scene list ahead of the one-off actions.
#include <memory>

#include "game/stage/objects/tile_props.h"
#include "tests/game/stages/st08/uptown_fixture.h"

namespace {

// Word table for the class-0x20 kinds, filled by kit_idle_class20_kinds in SetUp, so that a
// spawned actor of such a kind has a routine to run.
constexpr Ps1Address kIdleTables = 0x801C0000;
constexpr Ps1Address kSpawnRows = 0x8011B000;  // 0x40 bytes a list
// These two are told apart by address alone: a door test puts the first on its tile and looks for
// the second after a swap.
constexpr Ps1Address kTileParts0 = 0x80190000, kTileParts1 = 0x80190100;

// Lays small lock, spawn and flag-scene tables at the addresses the area routines read, then lets
// each test drive a routine directly through the area work record. Every list and one-off record
// has its own kind, so the kinds left alive in the class-0x20 pool tell which table entry a
// routine used. The byte at area work + 4 is the routine's step, and 255 means it has finished.
class UptownArea : public UptownTest {
 protected:
  // The loop gives all eight lists one record first; lists 2, 3 and 6 are then laid again with
  // two. The order matters, since a later call for the same pair replaces its count and rows.
  void SetUp() override {
    UptownTest::SetUp();
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kIdleTables);
    // Lock numbers 4 (the museum door) and 1; sub-area s sets both of lock
    // 4's flags and lock 1's first.
    kit_bytes(0x80113128, std::vector<u8>{4, 1, 0}.data(), 3);
    // One byte per lock, in the order of the lock list. Lock n owns flags 2016 + n and 1984 + n,
    // so the 3 for lock 4 sets 2020 and 1988, while the 1 for lock 1 sets 2017 and leaves 1985
    // clear.
    for (u32 s = 0; s < 12; ++s) kit_bytes(0x80113130 + 8 * s, std::vector<u8>{3, 1}.data(), 2);
    // Lists: 0x80112F70 + 8 i holds list i, one record of kind 0x40 + i into slot 2 + i.
    for (u32 i = 0; i < 8; ++i) list(0x80112F70 + 8 * i, 0x40 + i, {c_u8(static_cast<i32>(2 + i))});
    // List 0x80112F80 fills slots 2 and 3, 0x80112F88 slots 5 and 6.
    list(0x80112F80, 0x42, {2, 3});
    list(0x80112F88, 0x43, {5, 6});
    list(0x80112FA0, 0x46, {5, 6});
    // One-off records: kind 0x50 + k into slot 10 + k.
    for (u32 k = 0; k < 6; ++k) one_off(0x80113190 + 20 * k, c_u8(static_cast<i32>(0x50 + k)), 10 + k);
    // 0xFFFF in a flag half ends the flag-scene list, so it starts empty and no flag scene gets
    // ahead of a routine unless a test lays its own rows.
    ps1_w16(0x8011297C, 0xFFFF);
    ps1_w32(kAreaWorkAddr + 4, 0);
  }
  // Undoes SetUp in reverse: the installed rows go before the base fixture is torn down.
  void TearDown() override {
    rows_.reset();
    UptownTest::TearDown();
  }
  // Clears the record before filling it, so nothing from an earlier layout stays in the fields not
  // named here. The pool class is fixed at 0x20 because kinds_live looks in that pool only.
  static void record(Ps1Address at, u8 kind, u8 slot) {
    auto& r = ps1_rec<SceneSpawnRecord>(at);
    r = {};
    r.slot = slot;
    r.kind = kind;
    r.pool_class = 0x20;
    r.x = 100;
    r.y = -1;
    r.z = 100;
  }
  static void one_off(Ps1Address at, u8 kind, u32 slot) { record(at, kind, c_u8(static_cast<i32>(slot))); }
  // Writes the records, then the {count, address} pair that points to them. The pair's distance
  // from 0x80112F70 gives the list number: 0x80112F88 is 0x18 further on, so list 3. Each list has
  // 0x40 bytes, room for three 20-byte records.
  static void list(Ps1Address pair, u8 kind, std::initializer_list<u8> slots) {
    const Ps1Address rows = kSpawnRows + 0x40 * ((pair - 0x80112F70) / 8);
    u32 i = 0;
    for (const u8 s : slots) record(rows + 20 * i++, kind, s);
    kit_words(pair, {static_cast<u32>(slots.size()), rows});
  }
  // Reads the pool in slot order, taking a nonzero first byte as live and byte 2 as the kind.
  // Expected vectors therefore depend on order, and a kind spawned twice appears twice.
  static std::vector<u32> kinds_live() {
    std::vector<u32> out;
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) != 0) out.push_back(ps1_r8(r + 2));
    }
    return out;
  }
  // Wipes all 256 flag bytes before setting the given numbers. Lock flags live in the same block,
  // so a test must set up its locks after this call, not before.
  static void flags(std::initializer_list<u32> on) {
    for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
    for (u32 n : on) func_8001DA8C(n);
  }
  static bool flag(u32 n) { return Sce_flag_test(n) != 0; }
  static u8 step() { return ps1_r8(kAreaWorkAddr + 4); }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  // Returns -1 for an idle scene record, which keeps a leftover scene_id from passing for a scene
  // that has started.
  static i32 scene_started() { return scene().active ? scene().scene_id : -1; }
  std::unique_ptr<KitRows> rows_;
};

TEST_F(UptownArea, EntryAppliesTheLockRowsOpensTheMuseumDoorOnFlag55AndResetsTheStep) {
  for (const bool f55 : {false, true}) {
    SCOPED_TRACE(f55);
    flags({1540, 1541});
    if (f55) func_8001DA8C(55);
    kit_stage(8, 0, 3);
    // Both words start nonzero, so the zeros expected below can only come from the set-up routine.
    ps1_w32(kAreaWorkAddr + 4, 0xFFFFFFFF);
    ps1_w32(kSceneSpawnMaskAddr, 0x80000000);
    st08::St08_setup_area_locks();
    // The lock row sets both flags of lock 4 in either pass; with flag 55 they end up clear all
    // the same. Lock 1 comes out alike in both passes, which shows that flag 55 touches the museum
    // door alone.
    EXPECT_EQ(flag(2020), !f55);
    EXPECT_EQ(flag(1988), !f55);
    EXPECT_TRUE(flag(2017));
    EXPECT_FALSE(flag(1985));
    EXPECT_FALSE(flag(1540));
    EXPECT_FALSE(flag(1541));
    EXPECT_EQ(ps1_r32(kAreaWorkAddr + 4), 0u);
    EXPECT_EQ(ps1_r32(kSceneSpawnMaskAddr), 0u);
  }
}

TEST_F(UptownArea, OpeningRoutinesActAtStepZeroByFlagsAndAlwaysMarkTheAreaSetUp) {
  using Fn = i32 (*)(Ps1Address);
  struct Case {
    const char* what;
    Fn fn;
    std::vector<u32> flags;
    i32 sub;
    u8 step;
    std::vector<u32> kinds;  // live class-0x20 kinds afterwards
    i32 scene;
    std::vector<u32> set, clear;  // story flags afterwards
  };
  // The cases pin down which flag wins. Scene 85 needs 557 without 558 and a sub-area other than
  // 7; in 7 the flag is dropped instead. Flag 85 picks kind 0x51 until 563 is set, after which 558
  // with 559 picks 0x50. Flag 564 changes 0x52 to 0x53, but 0x54 and 0x55 come with either.
  const Case cases[] = {
      {"558 alone", st08::St08_flag_1FF_set_with_flag_22F, {558}, 9, 0, {}, -1, {559}, {}},
      {"558 and 559", st08::St08_flag_1FF_set_with_flag_22F, {558, 559}, 9, 0, {}, -1, {559}, {}},
      {"not at step 0", st08::St08_flag_1FF_set_with_flag_22F, {558}, 9, 1, {}, -1, {}, {559}},
      {"557: scene 85", st08::St08_flag_1FF_set_with_flag_7E6, {557}, 9, 0, {}, 85, {557, 2022}, {}},
      {"557 cleared in sub-area 7", st08::St08_flag_1FF_set_with_flag_7E6, {557}, 7, 0, {}, -1, {2022}, {557}},
      {"557 after 558", st08::St08_flag_1FF_set_with_flag_7E6, {557, 558}, 9, 0, {}, -1, {2022}, {}},
      {"558 and 559", st08::St08_flag_1FF_set_with_flag_7E6, {558, 559}, 9, 0, {0x50}, -1, {2022}, {}},
      {"85 before 563", st08::St08_flag_1FF_set_with_flag_7E6, {85}, 9, 0, {0x51}, -1, {2022}, {}},
      {"85 after 563", st08::St08_flag_1FF_set_with_flag_7E6, {85, 563, 558, 559}, 9, 0, {0x50}, -1, {2022}, {}},
      {"step 1", st08::St08_flag_1FF_set_with_flag_7E6, {557, 85}, 9, 1, {}, -1, {}, {2022}},
      {"563 before 564", st08::St08_flag_1FF_set_with_flag_233_spawns, {563}, 9, 0, {0x52, 0x54, 0x55}, -1, {}, {}},
      {"563 and 564", st08::St08_flag_1FF_set_with_flag_233_spawns, {563, 564}, 9, 0, {0x53, 0x54, 0x55}, -1, {}, {}},
      {"no 563", st08::St08_flag_1FF_set_with_flag_233_spawns, {564}, 9, 0, {}, -1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Pool, scene record and flags are cleared for each case, as an actor or scene left by the one
    // before would be counted as this one's.
    Pool_reset_actor_pools(0);
    scene() = {};
    kit_stage(8, 0, c.sub);
    flags({});
    for (u32 n : c.flags) func_8001DA8C(n);
    ps1_w8(kAreaWorkAddr + 4, c.step);
    // A nonzero table entry makes the darkening visible as a change. The old value is read just
    // before the call, so the check holds whatever the earlier cases left there.
    ps1_store<i16>(0x800891B4 + 2 * 11, 16);  // the darkening step table's entry 11
    const i16 fade = ps1_load<i16>(0x800C1B70);
    EXPECT_EQ(c.fn(kAreaWorkAddr), 0);
    EXPECT_TRUE(flag(511));
    EXPECT_EQ(kinds_live(), c.kinds);
    EXPECT_EQ(scene_started(), c.scene);
    for (u32 n : c.set) EXPECT_TRUE(flag(n)) << n;
    for (u32 n : c.clear) EXPECT_FALSE(flag(n)) << n;
    // Only 563 without 564 may darken. The size test comes first because kinds is empty in many
    // cases, and kinds[0] must not be read then.
    EXPECT_EQ(ps1_load<i16>(0x800C1B70) != fade, c.kinds.size() == 3 && c.kinds[0] == 0x52) << "darkening step 11";
  }
}

TEST_F(UptownArea, DoorRoutinesSpawnTheirListReleaseItOnFlag55AndOpenLock4OnceAllowed) {
  using Fn = i32 (*)(Ps1Address);
  struct Case {
    const char* what;
    Fn fn;
    bool f55;
    std::vector<u32> kinds;
    bool swap;
  };
  // Kinds 0x42, 0x43 and 0x46 show that lists 2, 3 and 6 were used. With flag 55 set the list is
  // gone again after the first call, yet the museum door routine still swaps its tile's parts.
  const Case cases[] = {
      {"2FE0", st08::St08_spawn_list_and_clear_slot_4_flags_2FE0, false, {0x42, 0x42}, false},
      {"2FE0 after the painter", st08::St08_spawn_list_and_clear_slot_4_flags_2FE0, true, {}, false},
      {"3028 forwards", st08::St08_spawn_list_and_clear_slot_4_flags_3028, true, {}, false},
      {"lock 4 a", st08::St08_spawn_area_list_then_clear_lock_4_a, false, {0x43, 0x43}, false},
      {"lock 4 b after the painter", st08::St08_spawn_area_list_then_clear_lock_4_b, true, {}, false},
      {"museum door a", st08::St08_area_spawn_then_unlock_museum_door_a, false, {0x46, 0x46}, true},
      {"museum door a after the painter", st08::St08_area_spawn_then_unlock_museum_door_a, true, {}, true},
  };
  // The door point lies on map tile 1 (cell 0, 3).
  ps1_store<i16>(0x80100004, 100);
  ps1_store<i16>(0x80100006, -1);
  ps1_store<i16>(0x80100008, 1600);
  // The first key-table entry pairs the door point with the part list to put on its tile, so a
  // swap leaves kTileParts1 there.
  kit_words(kKeyTableAddr, {0x80100000, kTileParts1, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pool_reset_actor_pools(0);
    Scene_clear_spawned_actor_tracking();
    flags({});
    if (c.f55) func_8001DA8C(55);
    // Locks the door after the wipe in flags({}); without this, flags 2020 and 1988 would be clear
    // from the start and opening it would prove nothing.
    Scene_update_paired_slot_flags(4, 1, 1);
    tile_at(1).part_list = kTileParts0;
    ps1_w8(kAreaWorkAddr + 4, 0);
    c.fn(kAreaWorkAddr);
    // Released actors stay in the pool until the pending frees run, so the kinds can be counted
    // only after this.
    Pool_flush_pending_frees();
    EXPECT_EQ(kinds_live(), c.kinds);
    EXPECT_EQ(tile_at(1).part_list, c.swap ? kTileParts1 : kTileParts0);
    EXPECT_EQ(step(), 1);
    // The second call is the wait: flag 55 ends it at 255, otherwise the step stays at 1 with the
    // door locked until flag 549 is set and a third call is made.
    c.fn(kAreaWorkAddr);
    EXPECT_EQ(step(), c.f55 ? 255 : 1);
    EXPECT_EQ(flag(2020), !c.f55) << "the door opens with flag 55 at once";
    if (!c.f55) {
      func_8001DA8C(549);
      c.fn(kAreaWorkAddr);
      EXPECT_EQ(step(), 255);
      EXPECT_FALSE(flag(2020));
      EXPECT_FALSE(flag(1988));
    }
  }
  // The plain door wait and the spawn-once lists.
  flags({});
  Scene_update_paired_slot_flags(4, 1, 1);
  ps1_w8(kAreaWorkAddr + 4, 0);
  st08::St08_unlock_museum_door_on_flag_225_or_37(kAreaWorkAddr);
  st08::St08_unlock_museum_door_on_flag_225_or_37(kAreaWorkAddr);
  EXPECT_EQ(step(), 1);
  func_8001DA8C(55);
  st08::St08_unlock_museum_door_on_flag_225_or_37(kAreaWorkAddr);
  EXPECT_EQ(step(), 255);
  EXPECT_FALSE(flag(2020));
  Pool_reset_actor_pools(0);
  // Each routine is called twice but may spawn once. The pool is not cleared between them, so list
  // 4's kind 0x44 is followed by list 0's 0x40.
  for (auto fn : {st08::St08_spawn_list_set_FF_2FC8_5, st08::St08_spawn_list_set_FF_3010_1}) {
    ps1_w8(kAreaWorkAddr + 4, 0);
    fn(kAreaWorkAddr);
    EXPECT_EQ(step(), 255);
    fn(kAreaWorkAddr);
  }
  EXPECT_EQ(kinds_live(), (std::vector<u32>{0x44, 0x40}));
}

TEST_F(UptownArea, EntryRequestsWaitForWindow0AndFlag1543FollowsThePlayerEveryFrame) {
  struct Case {
    std::vector<u32> flags;
    bool window;
    u8 mode, stage, area;
    i16 x, z;
  };
  // The order of the requests is 1540, then 1541, then 1542: with 1540 and 1541 both set, area 3
  // wins, and 1541 beats the move to stage 5.
  const Case cases[] = {
      {{1540}, false, 2, 8, 3, 0, 0},        {{1541}, false, 2, 8, 4, 0, 0},
      {{1540, 1541}, false, 2, 8, 3, 0, 0},  {{1542}, false, 2, 5, 0, 1062, 9119},
      {{1541, 1542}, false, 2, 8, 4, 0, 0},  {{1540}, true, 0, 0, 0, 0, 0},
      {{}, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first flag " << (c.flags.empty() ? 0 : c.flags[0]) << " window " << c.window);
    Pool_reset_actor_pools(0);
    flags({});
    stage_change_request() = {};
    // A 7 that must survive every case but the move to stage 5, which sets the byte to 0.
    ps1_w8(kGameStateBlockAddr + 0x78, 7);
    ps1_w8(kAreaWorkAddr + 4, 0);
    // The first call, at step 0 with no request flag set, spawns list 1; the flags go in
    // afterwards, so the second call handles the request.
    st08::Stg_step_area_entry_requests(kAreaWorkAddr);
    EXPECT_EQ(kinds_live(), std::vector<u32>{0x41});
    for (u32 n : c.flags) func_8001DA8C(n);
    ps1_w32(kTextStatusWord, c.window ? TextStatus::open_bit(0) : 0);
    ps1_w8(kPlayerRecordAddr + 0x16B, 2);
    st08::Stg_step_area_entry_requests(kAreaWorkAddr);
    const auto& r = stage_change_request();
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.target_stage, c.stage);
    EXPECT_EQ(r.target_area, c.area);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.z, c.z);
    if (c.mode) EXPECT_EQ(std::vector<int>({r.y, r.heading, r.place_flag, r.fade_out, r.fade_in}),
                          std::vector<int>({c.stage == 5 ? -1 : 0, 0, 0, 10, 2}));
    // c.window is tested first because the last case has no flags, and flags[0] would read past
    // the end of an empty vector.
    EXPECT_EQ(flag(1540), c.window && c.flags[0] == 1540) << "cleared once the window is closed";
    EXPECT_FALSE(flag(1541));
    EXPECT_EQ(flag(512), c.stage == 5);
    EXPECT_EQ(ps1_r8(kGameStateBlockAddr + 0x78), c.stage == 5 ? 0 : 7);
    EXPECT_TRUE(flag(1543)) << "also while a message is open";
    // 2 was bit 1 alone and 0xFD is every bit except it, so the pair proves that flag 1543 follows
    // that one bit.
    ps1_w8(kPlayerRecordAddr + 0x16B, 0xFD);
    st08::Stg_step_area_entry_requests(kAreaWorkAddr);
    EXPECT_FALSE(flag(1543));
  }
}

TEST_F(UptownArea, FlagScenesComeBeforeTheOneOffSceneOrTrialEveryFrame) {
  // Each word holds the flag in its low half and the scene in its high half: 700 starts 90 and 701
  // starts 91. Rows are tried in order, so 700 wins when both are set.
  kit_words(0x8011297C, {700u | 90u << 16, 701u | 91u << 16, 0xFFFF});
  struct Case {
    std::vector<u32> flags;
    bool trial;  // else scene 81
    bool full;
    i32 scene;
    u8 step;
    bool spawned;
  };
  // A flag scene leaves the step at 0, so the one-off action is still to come. With a full pool
  // the trial controller cannot be made, yet the step goes to 255 and it is not tried again.
  const Case cases[] = {
      {{}, false, false, 81, 255, false},   {{701}, false, false, 91, 0, false},
      {{700, 701}, false, false, 90, 0, false}, {{}, true, false, -1, 255, true},
      {{700}, true, false, 90, 0, false},  {{}, true, true, -1, 255, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "trial " << c.trial << " full " << c.full);
    Pool_reset_actor_pools(0);
    flags({});
    for (u32 n : c.flags) func_8001DA8C(n);
    if (c.full)
      for (u32 i = 0; i < kPoolE0.slots; ++i) ps1_w8(Pool_take_classE0_object(), 1);
    for (u32 frame = 0; frame < 3; ++frame) {
      // Clearing the scene record each frame makes a second start show up; the step is reset on
      // frame 0 only, so scene 81 must not return in frames 1 and 2.
      scene() = {};
      if (frame == 0) ps1_w8(kAreaWorkAddr + 4, 0);
      (c.trial ? st08::St08_step_entry_requests_or_spawn_kind_33 : st08::St08_step_entry_requests_or_transition_51)(
          kAreaWorkAddr);
      if (frame == 0) EXPECT_EQ(scene_started(), c.scene);
      if (frame > 0 && c.scene == 81) EXPECT_EQ(scene_started(), -1) << "once";
    }
    EXPECT_EQ(step(), c.step);
    u32 trials = 0;
    for (u32 i = 0; i < kPoolE0.slots; ++i)
      if (ps1_r8(kPoolE0.first + kPoolE0.size * i + 2) == 0x33) ++trials;
    EXPECT_EQ(trials, c.spawned ? 1u : 0u);
  }
}

}  // namespace
