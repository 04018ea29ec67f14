// Downtown as its scripts meet it: stage 5 loaded over the kit's area map, a
// class-0x20 and a class-0x60 kind whose routines log their release, spawn
// lists of those kinds, the stage's scene routines in the scene table and
// its area routine in the stage trigger table, the player standing idle.
#pragma once
#include <string>
#include <vector>

#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace downtown {

inline KitCallLog g_log, g_scenes;
inline constexpr Ps1Address kActorRoutine = 0x80030100, kPropRoutine = 0x80030110;
inline constexpr Ps1Address kTable20 = 0x80170000, kList4 = 0x80170100, kTable60 = 0x80170200;
inline constexpr Ps1Address kSceneStandIn = 0x80030200, kIdleRoutine = 0x80030210;
inline constexpr Ps1Address kTableE0 = 0x80170300;
inline constexpr Ps1Address kLists = 0x80171000;
inline constexpr u8 kActorKind = 4, kPropKind = 2;

inline std::string slot_of(Ps1Address rec) { return std::to_string(ps1_r8(rec + 4)); }
// Kind 4 (class 0x20): frees itself when released.
inline void actor_routine(Ps1Address rec) {
  auto& h = ps1_rec<ObjectHeader>(rec);
  if (h.mode == 0) h.mode = 1;
  if (h.mode != 2) return;
  g_log.add("release " + std::to_string(ps1_r8(rec + 1)));
  func_80031824(rec);
}
inline void prop_routine(Ps1Address rec) {
  auto& h = ps1_rec<ObjectHeader>(rec);
  if (h.mode != 2) return;
  g_log.add("release prop " + std::to_string(ps1_r8(rec + 1)));
  func_800318D8(rec);
}

inline void idle_routine(Ps1Address) {}
// A stage frame routine that does nothing (no area runner).
inline constexpr Ps1Address kNoAreaRoutine = 0x80030220;
inline void no_area_routine() {}
// A scene that notes "id/parameter" and ends at once.
inline i32 scene_stand_in(Ps1Address w) {
  g_scenes.add(std::to_string(ps1_r8(w + 1)) + "/" + std::to_string(ps1_r8(w + 4)));
  ps1_w8(w, 0);
  return 0;
}

struct Spawn {
  u8 slot, kind, cls;
  i16 x, z;
};

inline SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
inline u8 area_step() { return ps1_r8(kAreaWorkAddr + 4); }
inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline void flag_on(u32 n) { func_8001DA8C(n); }

class DowntownTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_log = g_scenes = {};
    rows_.add(kIdleRoutine, &idle_routine, "idle_routine");
    rows_.add(kSceneStandIn, &scene_stand_in, "scene_stand_in");
    rows_.add(kNoAreaRoutine, &no_area_routine, "no_area_routine");
    rows_.add(kActorRoutine, &actor_routine, "actor_routine");
    rows_.add(kPropRoutine, &prop_routine, "prop_routine");
    rows_.install();
    kit_math_tables();
    Pool_reset_actor_pools(0);
    kit_stage(5, 0, 0);
    kit_area_map(0);
    kit_stage_table(kScratchKindTable20, kTable20, {0, 0, 0, 0, kList4});
    kit_words(kList4, {kActorRoutine});
    kit_stage_table(kScratchKindTable60, kTable60, {0, 0, kPropRoutine});
    // The kind-0x32 prop that stands for a list.
    kit_stage_table(kScratchKindTableE0, kTableE0, {});
    ps1_w32(kTableE0 + 4 * 0x32, kIdleRoutine);
    kit_sound_queue_reset();
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    ps1_w32(kDiscQueueHeadPtr, kDiscQueueAddr);
    ps1_w32(kStageTriggerTable + 4 * 5, game_fn_addr(&st05::Stg_run_area_scene_handler));
  }
  // Spawn list n of the overlay.
  void list(u32 n, std::initializer_list<Spawn> rows) {
    const Ps1Address at = kLists + 0x100 * n;
    Ps1Address a = at;
    for (const Spawn& s : rows) {
      const u8 b[8] = {s.slot, s.kind, 0, s.cls, 0, 0, 0, 0};
      kit_bytes(a, b, 8);
      ps1_w32(a + 8, 0);
      const i16 pos[4] = {s.x, -1, s.z, 0};
      for (u32 i = 0; i < 4; ++i) ps1_store<i16>(a + 12 + 2 * i, pos[i]);
      a += 20;
    }
    kit_words(st05::kSpawnListTable.pairs + 8 * n, {static_cast<u32>(rows.size()), at});
  }
  // The scene routine of scene `id`.
  void scene_routine(u32 id, i32 (*fn)(Ps1Address)) { ps1_w32(kSceneRoutineTable + 4 * id, game_fn_addr(fn)); }
  // The row routine of (sub-area, area) and the opening routine of an area.
  void area_rows(u32 sub, u32 area, i32 (*row)(Ps1Address), i32 (*opening)(Ps1Address)) {
    const Ps1Address rowset = 0x80173000 + 0x20 * sub;
    ps1_w32(0x80130930 + 4 * sub, rowset);
    ps1_w32(rowset + 4 * area, game_fn_addr(row));
    ps1_w32(0x80130970 + 4 * area, game_fn_addr(opening));
  }
  Ps1Address slot_rec(u32 s) const { return st05::slot_record(s); }
  KitRows rows_;
};

}  // namespace downtown
