// The lake's three scenes on the lake battle's stage for the scene-playback
// kit: scenes 33, 38 and 39 in the scene table on the overlay's phase
// dispatchers and their phase tables of this build's rows, camera scripts
// that only end, cue rows a test lays, the scenes' spawn records (idling
// class-0x20, 0x40 and 0x60 records of kind 0x50 + slot), the XA tables of
// stream group 2 and the area handlers' spawn lists.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/game/kit/render_kit.h"
#include "tests/game/stages/st0b/lake_battle_fixture.h"

namespace lake {

inline constexpr u32 kEntryScene = 33, kShopScene = 38, kArrivalScene = 39;
// Cue rows of the scenes' scripts.
inline constexpr Ps1Address kEntryOpening = 0x80119C9C, kEntryMain = 0x80119CAC;
inline constexpr Ps1Address kArrivalOpening = 0x8011A238, kArrivalMain = 0x8011A248;
inline constexpr Ps1Address kShopOpening = 0x8011A410, kShopMain = 0x8011A394;

class LakeScenesTest : public LakeBattleTest {
 protected:
  void SetUp() override {
    LakeBattleTest::SetUp();
    using namespace st0b;
    kit_render_setup();  // the colour washes' ordering tables
    // The XA tables of group 2: files 0 and 1 are disc files 30 and 31.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30, 31});
    kit_words(0x80090100, {0x80090200, 0x80090200});
    for (u32 i = 0; i < 40; ++i) ps1_w32(0x80090200 + 4 * i, 1000 + i);
    game_block().stage = 0x0B;

    KitScenePlay::scene(kEntryScene, game_fn_addr(Stg_dispatch_f04));
    KitScenePlay::scene(kArrivalScene, game_fn_addr(Stg_dispatch_f04_b));
    KitScenePlay::scene(kShopScene, game_fn_addr(Stg_dispatch_f04_c));
    kit_words(0x801198A0, {game_fn_addr(Stg_step_lake_entry_cd), game_fn_addr(Stg_run_scene_script),
                           game_fn_addr(St0b_step_lake_stage_reload_request)});
    kit_words(0x80119D08, {game_fn_addr(St0b_step_lake_scene_intro),
                           game_fn_addr(St0b_step_skippable_boat_arrival_scene),
                           game_fn_addr(St0b_finish_lake_boat_arrival)});
    kit_words(0x8011A2E8, {game_fn_addr(St0b_step_entry_scene_table_switch), game_fn_addr(St0b_scene_step_until_choice),
                           game_fn_addr(Stg_scene_run_until_fade_done),
                           game_fn_addr(St0b_finish_scene_and_request_boat_shop)});
    for (const Ps1Address c : {0x80119960u, 0x801199B0u, 0x80119DDCu, 0x80119E2Cu, 0x8011A3C4u, 0x8011A30Cu})
      KitScenePlay::camera_script(c);
    for (const Ps1Address c : {kEntryOpening, kArrivalOpening, kShopOpening}) KitScenePlay::cues(c, {{0, 0, -1, kIdleRow}});

    // Spawn records: slot n's record is of kind 0x50 + n.
    spawn_record(0x801198AC, 0, 0x40);
    spawn_record(0x801198C0, 1, 0x40);
    spawn_record(0x801198D4, 2, 0x20);
    for (u32 i = 0; i < 5; ++i) spawn_record(0x801198FC + 20 * i, 1 + i, i == 0 ? 0x40 : 0x20);
    spawn_record(0x80119D14, 0, 0x40);
    spawn_record(0x80119D28, 1, 0x40);
    spawn_record(0x80119D3C, 6, 0x20);
    spawn_record(0x80119D50, 0, 0x40);
    for (u32 i = 0; i < 5; ++i) spawn_record(0x80119D64 + 20 * i, i, 0x20);
    spawn_record(0x80119DC8, 5, 0x60);
    spawn_record(0x8011A2F8, 0, 0x20);
    // The area handlers' lists: one record each, slots 10 and 11.
    kit_words(0x80119890, {1, 0x801C4000, 1, 0x801C4020});
    spawn_record(0x801C4000, 10, 0x20);
    spawn_record(0x801C4020, 11, 0x20);
  }

  static void spawn_record(Ps1Address at, u8 slot, u8 cls) {
    auto& s = ps1_rec<SceneSpawnRecord>(at);
    s = {};
    s.slot = slot;
    s.kind = c_u8(0x50 + slot);
    s.pool_class = cls;
    s.x = c_s16(100 * slot);
    s.y = -1;
    s.z = c_s16(-100 * slot);
  }
  // What the frame loop does before the frame step: the primitive area
  // begins again.
  static void new_frame() { scratch<u32>(kScratchPrimNext) = kKitPrimArea; }
  // The kit with moves within the stage served, fades ending after 3 frames.
  std::unique_ptr<KitScenePlay> scenes() {
    for (u32 i = 0; i < 64; ++i) ps1_w32(kDiscQueueAddr + 4 * i, 0);  // no words of an earlier run's requests
    auto kit = play();
    kit->each_frame = new_frame;
    kit->serve_moves = true;
    kit->field("phase", [] { return ps1_r8(kSceneWorkAddr + 4) * 100 + ps1_r8(kSceneWorkAddr + 5); });
    kit->field("cue", [] { return ps1_r8(kSceneWorkAddr + 8); });
    return kit;
  }
  static void reading(bool on) { ps1_w8(kCdStatusByte, on ? PC_CD_STAT_READ : 0); }
  static Ps1Address slot(u32 n) { return ps1_rec<SceneWork>(kSceneWorkAddr).slots[n]; }
  static bool scene_active() { return ps1_r8(kSceneWorkAddr) != 0; }
  // The scene's skip is allowed: it has been seen before.
  static void skippable(u32 scene) { func_8001DA8C(896 + scene); }
};

}  // namespace lake
