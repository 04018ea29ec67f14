// The boat shop the boat-shop tests play on: stage 0x0D's overlay over the
// stage kit's area map, its spawn lists (each one class-0x20 record of kind
// 0x40 + n), the door point and the two part lists of its tile, the scene
// table naming the two scene trampolines with their state tables, scene
// records of class 0x20 in slots of their own, a jointed model whose clips
// run 40 keyframes, and the scene-playback kit.
#pragma once
#include <memory>
#include <vector>

#include "game/stage/objects/tile_props.h"
#include "game/stages/st0d/boat_shop.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

class BoatTest : public ObjectTest {
 protected:
  static constexpr Ps1Address kSpawnRows = 0x80118000;  // 0x40 bytes a list
  static constexpr Ps1Address kLists = 0x8010C770;      // 13 SpawnListPairs
  static constexpr Ps1Address kShutList = 0x80170000, kOpenList = 0x80170100;
  static constexpr u32 kListKindBase = 0x40;
  static constexpr u32 kRepairScene = 32, kOpeningScene = 34;

  void SetUp() override {
    ObjectTest::SetUp();
    enter(0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    for (u32 n = 0; n < 13; ++n) list(n);
    // The door point and the two part lists its tile takes.
    kit_words(st0d::kDoorPoint, {0x00000064, 0x00000064});
    kit_words(kKeyTableAddr, {st0d::kDoorShut, kShutList, st0d::kDoorOpen, kOpenList, 0, 0});
    // The XA tables of group 2: files 0 and 1, every pair list empty.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30, 31});
    kit_words(0x80090100, {0x80090200, 0x80090200});
    game_block().state = kStatePlay;
    KitScenePlay::scene(kRepairScene, game_fn_addr(st0d::Stg_dispatch_f04));
    kit_words(0x8010C840, {game_fn_addr(st0d::St0d_step_boat_repair_scene_start),
                           game_fn_addr(st0d::St0d_step_scene_callback_until_input),
                           game_fn_addr(st0d::Stg_finish_boat_shop_repair)});
    KitScenePlay::scene(kOpeningScene, game_fn_addr(st0d::Stg_dispatch_f04_b));
    kit_words(0x8010CF54, {game_fn_addr(st0d::Stg_step_boat_shop_opening),
                           game_fn_addr(st0d::St0d_step_boat_shop_opening_skippable),
                           game_fn_addr(st0d::St0d_step_boat_shop_lake_departure)});
    // The scenes' records: class 0x20, kind 0x30 + slot, in slot order.
    struct Rec {
      Ps1Address at;
      u8 slot;
    };
    static constexpr Rec kRecords[] = {{0x8010C84C, 0}, {0x8010C860, 1}, {0x8010C874, 2}, {0x8010C888, 3},
                                       {0x8010C89C, 4}, {0x8010CF60, 0}, {0x8010CF74, 5}, {0x8010CF88, 1},
                                       {0x8010CF9C, 2}, {0x8010CFB0, 6}, {0x8010CFC4, 7}, {0x8010CFD8, 8},
                                       {0x8010CFEC, 9}};
    for (const Rec& r : kRecords) record(r.at, r.slot);
  }
  void TearDown() override {
    rows_.reset();
    ObjectTest::TearDown();
  }
  std::unique_ptr<KitRows> rows_;

  static void enter(u32 a) {
    kit_stage(0x0D, a, 0);
    kit_area_map(a);
  }
  // Spawn list n (the n-th of the stage's lists): one record of kind 0x40 + n.
  static void list(u32 n) {
    const Ps1Address rows = kSpawnRows + 0x40 * n;
    ps1_rec<SpawnListPair>(kLists + 8 * n) = {1, rows};
    auto& r = ps1_rec<SceneSpawnRecord>(rows);
    r = {};
    r.slot = c_u8(static_cast<i32>(10 + n));
    r.kind = c_u8(static_cast<i32>(kListKindBase + n));
    r.pool_class = 0x20;
    r.y = -1;
  }
  // A scene record: class 0x20, kind 0x30 + slot.
  static void record(Ps1Address at, u8 slot) {
    auto& r = ps1_rec<SceneSpawnRecord>(at);
    r = {};
    r.slot = slot;
    r.kind = c_u8(0x30 + slot);
    r.pool_class = 0x20;
    r.x = c_s16(10 * slot);
    r.y = -1;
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
  static std::vector<u32> lists_live() {
    std::vector<u32> out;
    for (const u32 k : kinds_live())
      if (k >= kListKindBase) out.push_back(k - kListKindBase);
    return out;
  }
  // The live class-0x60 record of kind 0x12 (the boat), or 0.
  static Ps1Address boat() {
    for (u32 i = 0; i < kPool60.slots; ++i) {
      const Ps1Address r = kPool60.first + kPool60.size * i;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) == 0x12) return r;
    }
    return 0;
  }
  static u32 door() { return tile_at(static_cast<u32>(Map_cell_tile(st0d::kDoorPoint)) & 0xFFFF).part_list; }
  static void set_flags(const std::vector<u32>& flags) {
    for (const u32 n : flags) func_8001DA8C(n);
  }
  static bool flag(u32 n) { return Sce_flag_test(n) != 0; }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  static StageChangeRequest& req() { return stage_change_request(); }
  static u8 area_step(u32 off = 4) { return ps1_r8(kAreaWorkAddr + off); }
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  // The drive reports a stream reading (or not).
  static void reading(bool on) { ps1_w8(kCdStatusByte, on ? PC_CD_STAT_READ : 0); }
  // The type-4 (XA stream) requests among the disc requests noted.
  static std::vector<std::string> streams(const KitScenePlay& kit) {
    std::vector<std::string> out;
    for (const std::string& d : kit.discs)
      if (d.rfind("disc 4.", 0) == 0) out.push_back(d);
    return out;
  }
  // A jointed model whose 30 clips run 40 keyframes each (keyframe = frame,
  // the last one ends the clip), for the model lookup of class-0x20 kinds 0x30, 0x31 and 0x55.
  static void models() {
    std::vector<KitClip> clips(30);
    for (KitClip& c : clips)
      for (u8 f = 0; f < 40; ++f) {
        c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 39 ? 0 : 0x80)});
        c.poses.push_back(kit_pose({{0, 0, 0}}));
      }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr, {{0x20, 0x30, 0, d}, {0x20, 0x31, 0, d}, {0x20, 0x55, 0, d}});
  }
};
