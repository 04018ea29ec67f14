// The lake battle laid over the foe fixture's stage 0x0B in sub-area 5: the
// encounter controller's mode and state tables of this build's rows, kind
// tables (the controller of class 0xC0, the boat of class 0x60 on its own
// path follower over a path that stands still, creatures that leave after
// 100 frames, fliers and a boss that stay where they are put), the boat's
// kind parameters and the trigger rows a test lays.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st0b/lake_battle.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace lake {

inline constexpr Ps1Address kIdleRow = 0x80008100, kCreatureRow = 0x80008110, kSceneRow = 0x80008120,
                             kNoAreaRow = 0x80008130;
inline i32 idle(Ps1Address) { return 0; }
inline void no_area() {}
// A creature of a wave leaves after 100 frames (counted in its sub-step).
inline i32 short_lived(Ps1Address r) {
  ps1_w8(r + kRecSubStep, ps1_r8(r + kRecSubStep) + 1);
  if (ps1_r8(r + kRecSubStep) >= 100) func_80031824(r);
  return 0;
}
inline KitCallLog g_scenes;
inline i32 scene_stand_in(Ps1Address w) {
  g_scenes.add(std::to_string(ps1_r8(w + 1)));
  ps1_w8(w, 0);
  return 0;
}

inline constexpr Ps1Address kTables = 0x801E0000;
inline constexpr Ps1Address kTable20 = kTables, kTable40 = kTables + 0x200, kTable60 = kTables + 0x400;
inline constexpr Ps1Address kTableC0 = kTables + 0x600, kIdleList = kTables + 0x800, kCreatureList = kTables + 0x840;
inline constexpr Ps1Address kParamTable = kTables + 0xA00, kParamRow = kTables + 0xC00;
inline constexpr u8 kControllerKind = 3;
// The boat's row: 40 x 16 = 640 health, HUD mode 3.
inline constexpr u8 kBarByte = 40, kHudMode = 3;
inline constexpr i32 kMax = kBarByte * 16;
inline constexpr u32 kHitShot = 0x08000000;

inline Ps1Address boat() { return ps1_r32(st0b::kBoatWord); }
inline Ps1Address boss() { return ps1_r32(st0b::kLakeBossWord); }
inline i32 health() { return ps1_load<i16>(st0b::kBoatHealth); }
inline Ps1Address creature(u32 n) { return ps1_r32(st0b::kCreatureWords + 4 * n); }
inline Ps1Address flier(u32 n) { return ps1_r32(st0b::kFlierWords + 4 * n); }

class LakeBattleTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    g_scenes = {};
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, &idle, "idle");
    rows_->add(kCreatureRow, &short_lived, "short_lived");
    rows_->add(kSceneRow, &scene_stand_in, "scene_stand_in");
    rows_->add(kNoAreaRow, &no_area, "no_area");
    rows_->install();
    stage(0x0B);
    ps1_w8(kGameSubArea, 5);
    player_at(0, 0, 0, 0);
    kit_sound_queue_reset();

    for (u32 s = 0; s < 8; ++s) {
      ps1_w32(kIdleList + 4 * s, kIdleRow);
      ps1_w32(kCreatureList + 4 * s, kCreatureRow);
    }
    for (u32 k = 0; k < 0x80; ++k) {
      ps1_w32(kTable20 + 4 * k, kIdleList);
      ps1_w32(kTable40 + 4 * k, kIdleList);
      ps1_w32(kTable60 + 4 * k, kIdleRow);
      ps1_w32(kTableC0 + 4 * k, kIdleRow);
    }
    ps1_w32(kTable20 + 4 * st0b::kCreatureKind, kCreatureList);
    ps1_w32(kTable60 + 4 * st0b::kBoatKind, game_fn_addr(st0b::Stg_aim_frame_update));
    ps1_w32(kTableC0 + 4 * kControllerKind, game_fn_addr(st0b::St0b_dispatch_lake_boat_encounter));
    ps1_w32(kScratchKindTable20, kTable20);
    ps1_w32(kScratchKindTable40, kTable40);
    ps1_w32(kScratchKindTable60, kTable60);
    ps1_w32(kScratchKindTableC0, kTableC0);

    kit_words(st0b::kEncounterModes,
              {game_fn_addr(st0b::Stg_setup_lake_boat_encounter), game_fn_addr(st0b::Stg_lake_step_run),
               game_fn_addr(st0b::St0b_defer_record_24_free_6A68)});
    kit_words(st0b::kEncounterStates,
              {game_fn_addr(st0b::Stg_lake_wait_encounter_cue), game_fn_addr(st0b::Stg_lake_finish_spawn_waves),
               game_fn_addr(st0b::Stg_lake_step_encounter_branch), game_fn_addr(st0b::Stg_lake_step_spawn_waves),
               game_fn_addr(st0b::Stg_lake_step_hud_encounter),
               game_fn_addr(st0b::St0b_show_message_12_then_set_game_work_0A)});

    // The boat's follower: both start paths one row that stands still, the
    // main path's switch point far away, a unit draw scale.
    kit_words(0x8011BBA0, {game_fn_addr(st0b::Stg_aim_state_start), game_fn_addr(st0b::Stg_aim_state_follow_path)});
    for (const Ps1Address path : {0x8011B788u, 0x8011B9ECu}) {
      ps1_store<i16>(path + 0, 0);
      ps1_store<i16>(path + 8, 30000);
      ps1_w16(path + 10, 0xFFFF);
    }
    kit_words(0x8011BBB8, {0x7FFF7FFF, 0x7FFF});
    kit_words(0x80100284, {4096, 4096, 4096});
    object_model(0x60, st0b::kBoatKind);

    ps1_w32(kKindParamTable60, kParamTable);
    ps1_w32(kParamTable + 4 * st0b::kBoatKind, kParamRow);
    ps1_w8(kParamRow + 8, kBarByte);
    ps1_w8(kParamRow + 10, kHudMode);
  }

  // The encounter controller as the area's spawn list leaves it.
  static Ps1Address controller() {
    const Ps1Address c = Pool_take_classC0_object();
    EXPECT_NE(c, 0u);
    ps1_w8(c, 1);
    ps1_w8(c + 2, kControllerKind);
    return c;
  }
  // The play kit with no area runner; fades end after 3 frames and mix fades
  // are served.
  static std::unique_ptr<KitScenePlay> play() {
    auto kit = std::make_unique<KitScenePlay>(0x0B, kNoAreaRow);
    kit->fade_frames = 3;
    kit->serve_mix_fades = true;
    return kit;
  }
  // Trigger rows {kind, depth, x, z} from row `first` of a table.
  static void triggers(Ps1Address table, u32 first, const std::vector<std::vector<i32>>& rows) {
    for (u32 i = 0; i < rows.size(); ++i) {
      auto& r = ps1_rec<LakeTriggerRow>(table + 6 * (first + i));
      r.kind = c_u8(rows[i][0]);
      r.depth = c_u8(rows[i][1]);
      r.x = c_s16(rows[i][2]);
      r.z = c_s16(rows[i][3]);
    }
  }
  static void player_xz(i32 x, i32 z) {
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.pos[0] = c_s16(x);
    p.pos[2] = c_s16(z);
  }

  std::unique_ptr<KitRows> rows_;
};

}  // namespace lake
