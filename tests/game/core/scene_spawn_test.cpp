// Scene spawn lists with their slot tracking and releases through the stage's
// kind routine tables, and area spawn rows, on the real object pools.
#include <gtest/gtest.h>

#include <string>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/game_kit.h"

namespace {

constexpr Ps1Address kSpawns = 0x80110000;
constexpr Ps1Address kList = 0x80110200;

KitCallLog g_log;
void release_a(Ps1Address r) { g_log.add("a:" + std::to_string(ps1_r8(r + 8)) + ":" + std::to_string(ps1_r8(r + 2))); }
void release_b(Ps1Address r) { g_log.add("b:" + std::to_string(ps1_r8(r + 8)) + ":" + std::to_string(ps1_r8(r + 2))); }

class SceneSpawnTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_log = {};
    Pool_reset_actor_pools(1);  // writes every slot's id
  }
  Ps1Address spawn(u32 i, u8 slot, u8 kind, u8 cls, i16 x = 100, i16 y = -20, i16 z = 300, i16 angle = 1024) {
    SceneSpawnRecord s{slot, kind, 2, cls, 9, {}, 0x12345678, x, y, z, angle};
    kit_bytes(kSpawns + 20 * i, &s, sizeof s);
    return kSpawns + 20 * i;
  }
  void list(u32 count) { kit_words(kList, {count, kSpawns}); }
  SceneWork& w() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  u32 mask() { return ps1_r32(kSceneSpawnMaskAddr); }
  u32 tracked(u32 s) { return ps1_r32(kSceneSpawnTrackedAddr + 4 * s); }
};

TEST_F(SceneSpawnTest, ASpawnRecordPlacesItsActorAndFillsItsSlot) {
  const Ps1Address rec = Scene_spawn_record(spawn(0, 5, 0x33, 0x20));
  ASSERT_EQ(rec, kPool20.first);
  const auto& r = ps1_rec<ActorRecord>(rec);
  EXPECT_EQ(r.flags, 1);
  EXPECT_EQ(r.kind, 0x33);
  EXPECT_EQ(r.subtype, 9);
  EXPECT_EQ(r.slot, 2);
  EXPECT_EQ(r.enable, 0x23);  // taken (3) and kept across area changes
  EXPECT_EQ(ps1_r32(rec + 0x0C), 0x12345678u);
  EXPECT_EQ(r.pos[0], 100);
  EXPECT_EQ(r.pos[1], -20);
  EXPECT_EQ(r.pos[2], 300);
  EXPECT_EQ(r.angle[1], 1024);
  EXPECT_EQ(r.pos_fx[1], -20 << 16);
  EXPECT_EQ(w().slots[5], rec);

  const Ps1Address prop = Scene_spawn_record(spawn(1, 6, 0x40, 0xE0, 1, 2, 3, 4));
  ASSERT_EQ(prop, kPoolE0.first);
  EXPECT_EQ(ps1_r32(prop + 0x38), 0x00020001u);
  EXPECT_EQ(ps1_r32(prop + 0x3C), 0x00040003u);

  EXPECT_EQ(Scene_spawn_record(spawn(2, 7, 1, 0x10)), 0u);  // not a scene class
  EXPECT_EQ(w().slots[7], 0u);
}

TEST_F(SceneSpawnTest, AListSpawnFromAFullPoolTracksTheSlotsPreviousRecord) {
  for (u32 i = 0; i < kPool40.slots; ++i) kit_place(kPool40, i, 1);
  const Ps1Address earlier = kit_place(kPool60, 4, 1, 0, 0x23);
  w().slots[3] = earlier;
  spawn(0, 1, 0x21, 0x20);
  spawn(1, 3, 0x22, 0x40);  // the class-0x40 pool is full
  spawn(2, 2, 0x23, 0x60);
  list(3);
  Scene_spawn_list(kList);
  EXPECT_EQ(mask(), 0x80000000u >> 1 | 0x80000000u >> 2 | 0x80000000u >> 3);
  EXPECT_EQ(tracked(1), kPool20.first);
  EXPECT_EQ(tracked(3), earlier);
  EXPECT_EQ(tracked(2), kPool60.first);
  EXPECT_EQ(ps1_r8(kPool20.first + 6), 3);  // tracked records lose the kept bit
  EXPECT_EQ(ps1_r8(earlier + 6), 3);

  // One entry: tracked, the kept bit left set.
  spawn(3, 9, 0x24, 0x20);
  Scene_spawn_list_entry(kList, 3);
  EXPECT_EQ(tracked(9), kPool20.first + kPool20.size);
  EXPECT_EQ(ps1_r8(tracked(9) + 6), 0x23);
  EXPECT_EQ(mask() & (0x80000000u >> 9), 0x80000000u >> 9);
}

TEST_F(SceneSpawnTest, SpawningPreservingTheSlotKeepsItsWord) {
  w().slots[4] = 0x80123450;
  const Ps1Address rec = Scene_spawn_preserving_slot(spawn(0, 4, 0x21, 0x20));
  ASSERT_NE(rec, 0u);
  EXPECT_EQ(w().slots[4], 0x80123450u);
  EXPECT_EQ(ps1_r8(rec + 6), 3);
  for (u32 i = 0; i < kPool40.slots; ++i) kit_place(kPool40, i, 1);
  EXPECT_EQ(Scene_spawn_preserving_slot(spawn(1, 4, 0x21, 0x40)), 0u);
  EXPECT_EQ(w().slots[4], 0x80123450u);
}

TEST_F(SceneSpawnTest, ReleasesGoThroughTheKindTablesOfTheRecordsClass) {
  KitRows rows;
  rows.add(0x80120100, release_a, "release_a");
  rows.add(0x80120104, release_b, "release_b");
  rows.install();
  // Class 0x20: table[kind] is a routine list, entry = header byte +4.
  kit_words(0x80121000, {0x80120100, 0x80120104});
  kit_words(0x80121100, {0, 0, 0, 0, 0, 0x80121000});
  ps1_w32(0x1F800058, 0x80121100);
  // Class 0x60: table[kind] is the routine.
  kit_words(0x80121200, {0, 0, 0, 0x80120100});
  ps1_w32(0x1F800060, 0x80121200);

  spawn(0, 0, 5, 0x20);
  ps1_w8(kSpawns + 2, 1);  // entry 1 of its list
  spawn(1, 2, 0x10, 0x20);  // kind 0x10: freed instead
  spawn(2, 4, 3, 0x60);
  spawn(3, 6, 3, 0x60);
  list(4);
  Scene_spawn_list(kList);
  const Ps1Address special = tracked(2);
  ps1_w32(kSceneSpawnTrackedAddr + 4 * 6, 0);  // names no record: only the tracking ends

  Scene_release_spawned_actor(1);  // untracked: nothing
  EXPECT_EQ(g_log.joined(), "");
  Scene_release_spawned_actors();
  EXPECT_EQ(g_log.joined(), "b:2:5 a:2:3");
  EXPECT_EQ(mask(), 0u);
  EXPECT_EQ(ps1_r8(special), 0);  // freed at the end of the frame
  EXPECT_NE(ps1_r32(kPool20.pending) & pool_bit(1), 0u);

  Scene_clear_spawned_actor_tracking();
  for (u32 s = 0; s < 32; ++s) EXPECT_EQ(tracked(s), 0u);
}

// A tracked record freed and its pool slot taken by another record since: the
// release forgets the slot and leaves the newcomer; a tracked record still the
// one spawned is released.
TEST_F(SceneSpawnTest, AReleaseSparesARecordThatRetookATrackedSlot) {
  KitRows rows;
  rows.add(0x80120100, release_a, "release_a");
  rows.install();
  kit_words(0x80121200, {0, 0, 0, 0x80120100});
  ps1_w32(0x1F800060, 0x80121200);
  spawn(0, 4, 3, 0x60);
  spawn(1, 5, 3, 0x60);
  list(2);
  Scene_spawn_list(kList);
  const Ps1Address first = tracked(4);
  func_800318D8(first);
  Pool_flush_pending_frees();
  const Ps1Address newcomer = func_80031518();
  ASSERT_EQ(newcomer, first);
  ps1_w8(newcomer, 1);
  ps1_w8(newcomer + 2, 3);
  // Spawning slot 4 again from a full pool takes nothing: the newcomer is still spared.
  while (func_80031518() != 0) {
  }
  Scene_spawn_list_entry(kList, 0);
  ASSERT_EQ(tracked(4), newcomer);
  Scene_release_spawned_actor(4);
  EXPECT_EQ(g_log.joined(), "");
  EXPECT_EQ(ps1_r8(newcomer + 8), 0);
  EXPECT_EQ(mask() & (0x80000000u >> 4), 0u);
  Scene_release_spawned_actor(5);
  EXPECT_EQ(g_log.joined(), "a:2:3");
}

TEST_F(SceneSpawnTest, AreaSpawnRowsPlaceEachClass) {
  const Ps1Address rows = 0x80112000;
  auto row = [&](u32 i, u8 flags, u8 cls, u8 kind, u8 sub, i16 x) {
    AreaSpawnRow r{flags, cls, kind, sub, 0x0706, 0, 64, 0x0A0B0C0D, x, -8, 50, 0x5555};
    kit_bytes(rows + 20 * i, &r, sizeof r);
  };
  row(0, 0x03, 0x00, 0x00, 1, 10);   // the second player record
  row(1, 0x05, 0x20, 0x41, 2, 20);
  row(2, 0x01, 0x60, 17, 0, 30);     // the parked car: not here
  row(3, 0x07, 0x80, 0x82, 1, 40);
  row(4, 0x09, 0xC0, 0x0B, 0, 50);
  row(5, 0x0B, 0xE0, 0x2F, 3, 60);
  row(6, 0x01, 0x10, 0x01, 0, 70);   // no such class: skipped
  row(7, 0x01, 0x60, 0x12, 0, 80);
  ps1_w8(rows + 20 * 8, 0xFF);
  game_block().stage = 4;
  game_block().area = 2;
  game_block().parked_car = 1;
  game_block().parked_stage = 4;
  game_block().parked_area = 3;

  func_8002EA50(rows, 0);
  EXPECT_EQ(ps1_r32(kPlayerRowMaskAddr), 0u);
  const auto& a = ps1_rec<ActorRecord>(kPool20.first);
  EXPECT_EQ(a.flags, 5);
  EXPECT_EQ(a.kind, 0x41);
  EXPECT_EQ(a.subtype, 2);
  EXPECT_EQ(ps1_r16(kPool20.first + 4), 0x0706);
  EXPECT_EQ(ps1_r32(kPool20.first + 0x0C), 0x0A0B0C0Du);
  EXPECT_EQ(a.pos[0], 20);
  EXPECT_EQ(a.prev_pos[2], 50);
  EXPECT_EQ(ps1_r16(kPool20.first + 0x1A), 0x5555);
  EXPECT_EQ(ps1_r16(kPool20.first + 0x32), 0x5555);
  EXPECT_EQ(a.pos_fx[1], -8 << 16);
  EXPECT_EQ(a.prev_pos_fx[0], 20 << 16);
  EXPECT_EQ(a.angle[1], 1024);
  EXPECT_EQ(a.prev_angle[1], 1024);
  // Only the second class-0x60 row was placed (kind 0x12).
  EXPECT_EQ(ps1_r8(kPool60.first + 2), 0x12);
  EXPECT_EQ(ps1_r32(kPool60.occupancy), pool_bit(0));
  const Ps1Address fx = kEffectBank0.first;
  EXPECT_EQ(ps1_r8(fx), 7);
  EXPECT_EQ(ps1_r16(fx + 2), 0x0182);
  EXPECT_EQ(ps1_r16(fx + 0x38), 40);
  EXPECT_EQ(ps1_r16(fx + 0x3E), 0x5555);
  EXPECT_EQ(ps1_r16(fx + 0x1C), 40);
  EXPECT_EQ(ps1_r16(fx + 0x20), 50);
  EXPECT_EQ(ps1_r16(kPoolC0.first + 0x14), 50);
  EXPECT_EQ(ps1_r32(kPoolC0.first + 0x0C), 0x0A0B0C0Du);
  EXPECT_EQ(ps1_r16(kPoolE0.first + 0x38), 60);
  EXPECT_EQ(ps1_r8(kPoolE0.first + 3), 3);

  // With the player: the second record's mask bit and fields; the car's own place.
  game_block().parked_area = 2;
  func_8002EA50(rows, 1);
  EXPECT_EQ(ps1_r32(kPlayerRowMaskAddr), 0x40000000u);
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecord1Addr);
  EXPECT_EQ(p.flags, 3);
  EXPECT_EQ(p.subtype, 1);
  EXPECT_EQ(p.pos[0], 10);
  EXPECT_EQ(ps1_r32(kPlayerRecord1Addr + 8), 0u);
  EXPECT_EQ(ps1_r8(kPool60.first + kPool60.size + 2), 17);

  // A full pool skips its row.
  for (u32 i = 0; i < kPoolC0.slots; ++i) kit_place(kPoolC0, i, 1);
  const u32 before = ps1_r32(kPoolC0.occupancy);
  func_8002EA50(rows + 20 * 4, 0);
  EXPECT_EQ(ps1_r32(kPoolC0.occupancy), before);
}

TEST_F(SceneSpawnTest, SlotsAbove31AreFatal) {
  EXPECT_DEATH(Scene_release_spawned_actor(32), "scene slot 32 is above 31");
  EXPECT_DEATH(Scene_spawn_record(spawn(0, 40, 1, 0x20)), "scene slot 40 is above 31");
}

}  // namespace
