// The airship interior the Skeldane tests play on: stage 0x1B's overlay over
// the stage kit's area map, every class-0x20 kind idling (freed when
// released), the stage's spawn lists each putting records of kind 0x40 + n
// into slots of their own, its one-off spawn records, a scene stand-in that
// notes its id and ends, fades that end after a few frames, and clips for
// the stage's actors.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st1b/skeldane.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace skeldane {

inline KitCallLog g_scenes;
inline constexpr Ps1Address kSceneStandIn = 0x80008010;
// Notes "id" and ends at once.
inline i32 scene_stand_in(Ps1Address w) {
  g_scenes.add(std::to_string(ps1_r8(w + 1)));
  ps1_w8(w, 0);
  return 0;
}

// The spawn lists of the area layer, in the order of their list numbers.
inline constexpr Ps1Address kLists[] = {0x8010D8C0, 0x8010D8C8, 0x8010D8D0, 0x8010D8D8, 0x8010D8E0, 0x8010D8E8,
                                        0x8010D8F0, 0x8010D8F8, 0x8010D900, 0x8010D908, 0x8010D910, 0x8010D918,
                                        0x8010D920, 0x8010D928, 0x8010D938, 0x8010D940, 0x8010D948};
inline constexpr u32 kListKindBase = 0x40;
inline u32 list_number(Ps1Address list) {
  for (u32 i = 0; i < std::size(kLists); ++i)
    if (kLists[i] == list) return i;
  return 99;
}

class SkeldaneTest : public ObjectTest {
 protected:
  static constexpr Ps1Address kSpawnRows = 0x80118000;  // 0x40 bytes a list
  static constexpr Ps1Address kRowSets = 0x80119800;    // the area row tables by sub-area

  void SetUp() override {
    ObjectTest::SetUp();
    g_scenes = {};
    enter(1, 0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kSceneStandIn, scene_stand_in, "scene_stand_in");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    for (u32 n = 0; n < std::size(kLists); ++n) list(kLists[n], {n % 16});
    // The one-off records: kinds 0x60-0x62 into slots 20-22.
    const Ps1Address records[] = {st1b::kRecordUptownReturn, st1b::kRecordEntry7Early, st1b::kRecordEntry7Late};
    for (u32 i = 0; i < 3; ++i) spawn_record(records[i], 20 + i, 0x60 + i);
    models();
    game_block().state = kStatePlay;
  }
  void TearDown() override {
    rows_.reset();
    ObjectTest::TearDown();
  }
  std::unique_ptr<KitRows> rows_;

  static void enter(u32 a, i32 s) {
    kit_stage(0x1B, a, s);
    kit_area_map(a);
  }
  static void spawn_record(Ps1Address at, u32 slot, u32 kind) {
    auto& r = ps1_rec<SceneSpawnRecord>(at);
    r = {};
    r.slot = c_u8(static_cast<i32>(slot));
    r.kind = c_u8(static_cast<i32>(kind));
    r.pool_class = 0x20;
    r.x = 200;
    r.y = -1;
    r.z = 200;
  }
  // A list: one class-0x20 record of kind 0x40 + its number per slot given.
  static void list(Ps1Address pair, std::initializer_list<u32> slots) {
    const u32 n = list_number(pair);
    const Ps1Address rows = kSpawnRows + 0x40 * n;
    ps1_rec<SpawnListPair>(pair) = {static_cast<u32>(slots.size()), rows};
    u32 i = 0;
    for (const u32 s : slots) spawn_record(rows + 20 * i++, s, kListKindBase + n);
  }
  // The area runner's tables: the row of (sub-area, area) and the area's opening routine.
  static void area_rows(u32 sub, u32 area, u32 row, u32 opening) {
    const Ps1Address rowset = kRowSets + 0x40 * sub;
    ps1_w32(0x8010D204 + 4 * sub, rowset);
    ps1_w32(rowset + 4 * area, row);
    ps1_w32(0x8010D950 + 4 * area, opening);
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
  // Fades end `frames` frames after they start, as their task would.
  static void end_fades(KitScenePlay& kit, u32 upto, u32 frames = 3) {
    auto running = std::make_shared<u32>(0);
    for (u32 f = 1; f <= upto; ++f)
      kit.on_frame(f, [running, frames] {
        if (ps1_load<i16>(kFadeBusyWord) == 0) {
          *running = 0;
        } else if (++*running > frames) {
          fade_kit::clear();
          *running = 0;
        }
      });
  }

  // 32 clips of 4 frames each (keyframe = frame, the last frame marks the
  // clip's end) as the model of kind 0 of classes 0x20 and 0x40.
  static KitAnimData models() {
    std::vector<KitClip> clips(32);
    for (KitClip& c : clips) {
      for (u8 f = 0; f < 4; ++f) c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 3 ? 0 : 0x80)});
      c.poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}})};
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr, {{0x20, 0, 0, d}, {0x40, 0, 0, d}});
    return d;
  }
  static bool flag(u32 n) { return Sce_flag_test(n) != 0; }
  static void set_flags(const std::vector<u32>& flags) {
    for (const u32 n : flags) func_8001DA8C(n);
  }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
  static u8 area_step() { return ps1_r8(kAreaWorkAddr + 4); }
};

}  // namespace skeldane
