// The north gate stage the north-gate tests play on: stage 0x04's overlay
// over the stage kit's area map, its area handler tables naming one test row
// for every area (`area_row`), scene 9's forms, spawn lists that each put one
// class-0x20 record of kind 0x40 + n into a slot of their own, the gate
// guard group's four records and the scene-playback kit.
#pragma once
#include <memory>
#include <vector>

#include "game/stages/st04/north_gate.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

class NorthTest : public ObjectTest {
 protected:
  static constexpr Ps1Address kSpawnRows = 0x80118000;  // 0x40 bytes a list
  static constexpr Ps1Address kSpawnPairs = 0x8010C010;
  static constexpr Ps1Address kSlotTable = 0x80111D98;
  static constexpr Ps1Address kSpawnedMask = 0x8010AFBC;
  static constexpr Ps1Address kRowTable = 0x8010AEEC, kIntroTable = 0x8010AF2C;
  static constexpr Ps1Address kRowList = 0x80119800;
  static constexpr u32 kListKindBase = 0x40;

  void SetUp() override {
    ObjectTest::SetUp();
    enter(0, 0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    for (u32 n = 0; n < 60; ++n) list(n, {n % 32});
    // The guard group: kinds 0x30 + i into slots 2, 3, 4 and 5, at x = 1000 + 100 i.
    for (u32 i = 0; i < 4; ++i) {
      auto& r = ps1_rec<SceneSpawnRecord>(st04::kGuardGroup[i]);
      r = {};
      r.slot = c_u8(static_cast<i32>(2 + i));
      r.kind = c_u8(static_cast<i32>(0x30 + i));
      r.pool_class = 0x20;
      r.x = c_s16(1000 + 100 * static_cast<i32>(i));
      r.y = -1;
      r.z = c_s16(4000 + static_cast<i32>(i));
    }
    game_block().state = kStatePlay;
    KitScenePlay::scene(9, game_fn_addr(st04::Stg_dispatch_f04));
    kit_words(0x8010AFC0, {game_fn_addr(st04::St04_step_scene_script_table),
                           game_fn_addr(st04::St04_step_player_message_scene)});
  }
  void TearDown() override {
    rows_.reset();
    ObjectTest::TearDown();
  }
  std::unique_ptr<KitRows> rows_;

  static void enter(u32 a, i32 s) {
    kit_stage(4, a, s);
    kit_area_map(a);
  }
  // The area runner's tables: `intro` for every area while flag 511 is
  // clear, `row` for every sub-area and area once it is set.
  static void area_rows(u32 intro, u32 row) {
    for (u32 a = 0; a < 16; ++a) {
      ps1_w32(kIntroTable + 4 * a, intro);
      ps1_w32(kRowList + 4 * a, row);
    }
    for (u32 s = 0; s < 16; ++s) ps1_w32(kRowTable + 4 * s, kRowList);
  }

  // Spawn list n: one class-0x20 record of kind 0x40 + n per slot given.
  static void list(u32 n, std::initializer_list<u32> slots) {
    const Ps1Address rows = kSpawnRows + 0x40 * n;
    ps1_rec<SpawnListPair>(kSpawnPairs + 8 * n) = {static_cast<u32>(slots.size()), rows};
    u32 i = 0;
    for (const u32 s : slots) {
      auto& r = ps1_rec<SceneSpawnRecord>(rows + 20 * i++);
      r = {};
      r.slot = c_u8(static_cast<i32>(s));
      r.kind = c_u8(static_cast<i32>(kListKindBase + n));
      r.pool_class = 0x20;
      r.x = c_s16(100 + 10 * static_cast<i32>(s));
      r.y = -1;
      r.z = 100;
    }
  }
  // The live class-0x20 records' kinds in pool order.
  static std::vector<u32> kinds_live() {
    std::vector<u32> out;
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) != 0) out.push_back(ps1_r8(r + 2));
    }
    return out;
  }
  // The live records' list numbers (kind - 0x40) in pool order.
  static std::vector<u32> lists_live() {
    std::vector<u32> out;
    for (const u32 k : kinds_live())
      if (k >= kListKindBase) out.push_back(k - kListKindBase);
    return out;
  }
  static Ps1Address slot(u32 n) { return ps1_r32(kSlotTable + 4 * n); }
  static void set_flags(const std::vector<u32>& flags) {
    for (const u32 n : flags) func_8001DA8C(n);
  }
  static bool flag(u32 n) { return Sce_flag_test(n) != 0; }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  static u8 area_step() { return ps1_r8(kAreaOneShotWord); }
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
};
