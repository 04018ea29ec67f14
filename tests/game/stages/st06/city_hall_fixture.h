// The city hall the city hall tests play on: stage 0x06's overlay over the
// stage kit's area map, the area handler tables naming the tests' rows, spawn
// lists that each put class-0x20 records of kind 0x40 + n into their slots
// (records that free themselves when released), a scene stand-in that notes
// the scenes started, the clip models of the forest tests and the
// scene-playback kit.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st06/city_hall.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace city_hall {

inline constexpr Ps1Address kSpawnRows = 0x80160000;  // 0x100 bytes a list
inline constexpr Ps1Address kRowSets = 0x80161000;    // row handlers of a sub-area by area
inline constexpr Ps1Address kSceneStandIn = 0x80008100;
inline constexpr Ps1Address kSceneActorRow = 0x80008110;
inline constexpr u32 kListKindBase = 0x40;
// Kind 0x30: a scene actor that leaves mode 0 on its first frame and frees
// itself when released.
inline constexpr u8 kSceneActorKind = 0x30;
inline void scene_actor(Ps1Address r) {
  if (ps1_r8(r + 8) == 0) ps1_w8(r + 8, 1);
  if (ps1_r8(r + 8) == 2) func_80031824(r);
}

inline KitCallLog g_scenes;
// A scene that notes its id and ends at once.
inline i32 scene_stand_in(Ps1Address w) {
  g_scenes.add(std::to_string(ps1_r8(w + 1)));
  ps1_w8(w, 0);
  return 0;
}

// A scene that runs its current cue row, then both scripts (the cut scene's
// running step).
inline constexpr Ps1Address kCueSceneRow = 0x80008120;
inline i32 cue_scene(Ps1Address w) {
  st06::Stg_run_row_handler_b(w);
  st06::Stg_step_camera_and_scene_scripts_b();
  return 0;
}

inline SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
inline PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline void set_flags(const std::vector<u32>& flags) {
  for (const u32 n : flags) func_8001DA8C(n);
}
inline void clear_flags() {
  for (u32 b = 0; b < 256; ++b) ps1_w8(kStoryFlagsAddr + b, 0);
}
inline u8 area_step() { return ps1_r8(kAreaOneShotWord); }
inline bool live(Ps1Address r) { return r != 0 && (ps1_r8(r) & 1) != 0; }
inline Ps1Address slot(u32 n) { return st06::slot_table_record(n); }
using st06::h16;

class CityHallTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    g_scenes = {};
    enter(0, 0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kSceneStandIn, scene_stand_in, "scene_stand_in");
    rows_->add(kSceneActorRow, scene_actor, "scene_actor");
    rows_->add(kCueSceneRow, cue_scene, "cue_scene");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    ps1_w32(kKitKindTables + 4 * kSceneActorKind, kKitKindTables + 0x600);
    for (u32 s = 0; s < 8; ++s) ps1_w32(kKitKindTables + 0x600 + 4 * s, kSceneActorRow);
    // Class-0xC0 kinds idle.
    ps1_w32(kScratchKindTableC0, kKitKindTables + 0x800);
    for (u32 k = 0; k < 0x20; ++k) ps1_w32(kKitKindTables + 0x800 + 4 * k, kKitIdleActorRow);
    for (u32 n = 0; n < 8; ++n) list(n, {});
    for (u32 id = 0; id < 100; ++id) KitScenePlay::scene(id, kSceneStandIn);
    game_block().state = kStatePlay;
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;  // no camera move runs
  }
  void TearDown() override {
    rows_.reset();
    ObjectTest::TearDown();
  }
  std::unique_ptr<KitRows> rows_;

  // The stage's area `a`, sub-area `s` entered: its bytes and map.
  static void enter(u32 a, i32 s) {
    kit_stage(6, a, s);
    kit_area_map(a);
  }
  // Spawn list n: one class-0x20 record of kind 0x40 + n per slot given, at
  // x 100 + 10 x slot.
  static void list(u32 n, std::initializer_list<u32> slots) {
    const Ps1Address rows = kSpawnRows + 0x100 * n;
    ps1_rec<SpawnListPair>(st06::kCityHallSpawnLists + 8 * n) = {static_cast<u32>(slots.size()), rows};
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
  // The intro handler of area `a` and the row handler of (sub-area, area).
  static void area_rows(u32 sub, u32 a, u32 row, u32 intro) {
    ps1_w32(0x80122610 + 4 * sub, kRowSets + 0x40 * sub);
    ps1_w32(kRowSets + 0x40 * sub + 4 * a, row);
    ps1_w32(0x80122650 + 4 * a, intro);
  }
  // A SceneSpawnRecord of a class-0x20 record of `kind` into scene slot `slot`.
  static void spawn_record(Ps1Address at, u8 slot, u8 kind, i16 x = 200, i16 z = 200) {
    auto& r = ps1_rec<SceneSpawnRecord>(at);
    r = {};
    r.slot = slot;
    r.kind = kind;
    r.pool_class = 0x20;
    r.x = x;
    r.y = -1;
    r.z = z;
  }
  // A 20-byte ActorSourceRow: kind, routine set, subtype, spawn bytes, position, yaw.
  static void source_row(Ps1Address at, u8 kind, u8 set, u8 subtype, u32 spawn, i16 x, i16 z, i16 yaw) {
    const u8 head[8] = {0, kind, set, 0x20, subtype, 0, 0, 0};
    kit_bytes(at, head, 8);
    ps1_w32(at + 8, spawn);
    const i16 v[4] = {x, -1, z, yaw};
    for (u32 i = 0; i < 4; ++i) ps1_store<i16>(at + 12 + 2 * i, v[i]);
  }
  // The live class-0x20 records' kinds in pool order.
  static std::vector<u32> kinds_live() {
    std::vector<u32> out;
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) & 1) out.push_back(ps1_r8(r + 2));
    }
    return out;
  }
  // 24 clips of 4 frames each as the model of kind 0 of class 0x20, and an
  // actor of that model taken at a point (drawn, mode 0).
  static void models() {
    std::vector<KitClip> clips(24);
    for (KitClip& c : clips) {
      for (u8 f = 0; f < 4; ++f) c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 3 ? 0 : 0x80)});
      c.poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}})};
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr, {{0x20, 0, 0, d}});
  }
  static Ps1Address actor(i32 x, i32 z, i32 yaw = 0) {
    const Ps1Address r = Pool_take_class20_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 3);
    func_8002F9C4(r, 0);
    const i32 at[3] = {x, -1, z};
    for (u32 i = 0; i < 3; ++i) {
      ps1_w16(r + 0x14 + 2 * i, c_u16(at[i]));
      ps1_w32(r + 0x1C + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
    }
    ps1_w16(r + 0x56, c_u16(yaw));
    return r;
  }
  // Takes every free class-0x20 record but `leave`.
  static void fill_pool20(u32 leave) {
    const u32 free = kPool20.slots - static_cast<u32>(__builtin_popcount(ps1_r32(kPool20.occupancy)));
    for (u32 i = leave; i < free; ++i) {
      const Ps1Address r = Pool_take_class20_actor();
      ps1_w8(r, 1);
      ps1_w8(r + 2, 0x7F);
    }
  }
};

}  // namespace city_hall
