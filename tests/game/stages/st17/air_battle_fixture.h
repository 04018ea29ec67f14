// The air battle laid over the foe fixture's stage 0x17: the overlay's
// routine tables of the battle controller, the carrier and the formation
// flyers named by this build's rows, the kind tables (controller and
// scroller of class 0xC0, carrier, flyers and their counter of class 0x20,
// bosses that stand still of class 0x40), the kind parameter rows, the
// carrier's and flyers' models, the area row handler and scenes 52-55 that
// end at once, noting their ids.
#pragma once
#include <string>
#include <vector>

#include "game/stages/st17/air_battle.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace air_battle {

inline KitCallLog g_scenes;
inline constexpr Ps1Address kIdleRow = 0x80008100, kSceneRow = 0x80008110;
inline i32 idle(Ps1Address) { return 0; }
inline i32 scene_stand_in(Ps1Address w) {
  g_scenes.add(std::to_string(ps1_r8(w + 1)));
  ps1_w8(w, 0);
  return 0;
}

inline constexpr Ps1Address kTables = 0x801E0000;  // clear of the kit's primitive area
inline constexpr Ps1Address kTable20 = kTables, kTable40 = kTables + 0x200, kTable60 = kTables + 0x400;
inline constexpr Ps1Address kTableC0 = kTables + 0x600, kIdleList = kTables + 0x800;
inline constexpr Ps1Address kCarrierList = kTables + 0x840, kFlyerList = kTables + 0x880;
inline constexpr Ps1Address kParamTable = kTables + 0xA00, kParamRows = kTables + 0xC00;
inline constexpr Ps1Address kAreaRowSet = kTables + 0xD00;
inline constexpr u8 kControllerKind = 3, kScrollerKind = 4;
inline constexpr u32 kCarrierKind = 10, kFlyerKind = 50, kCounterKind = 102;
// The carrier's row: 50 << 5 = 1,600 health, HUD mode 3, a refill of 10 x 32;
// the flyers': hit value 7 and 4 x 16 = 64 life.
inline constexpr u8 kCarrierHealthByte = 50, kCarrierRefill = 10, kFlyerLifeByte = 4;

inline Ps1Address carrier() { return ps1_r32(st17::kCarrierWord); }
inline Ps1Address boss() { return ps1_r32(st17::kBossWord); }
inline i32 health() { return ps1_load<i16>(st17::kHullHealth); }
inline u32 carrier_hit_word(u32 i) { return carrier() + st17::kCarrierWork + st17::kCarrierHitWords + 8 * i; }

class AirBattleTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    g_scenes = {};
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, &idle, "idle");
    rows_->add(kSceneRow, &scene_stand_in, "scene_stand_in");
    rows_->install();
    stage(0x17);
    player_at(0, -1473, -256, 2048);
    kit_sound_queue_reset();

    for (u32 s = 0; s < 8; ++s) {
      ps1_w32(kIdleList + 4 * s, kIdleRow);
      ps1_w32(kCarrierList + 4 * s, kIdleRow);
      ps1_w32(kFlyerList + 4 * s, kIdleRow);
    }
    ps1_w32(kCarrierList + 4, game_fn_addr(st17::St17_step_type_0A_sub_1_actor));
    ps1_w32(kFlyerList + 12, game_fn_addr(st17::St17_step_model_actor_and_register_near));
    for (u32 k = 0; k < 0x80; ++k) {
      ps1_w32(kTable20 + 4 * k, kIdleList);
      ps1_w32(kTable40 + 4 * k, kIdleList);
      ps1_w32(kTable60 + 4 * k, kIdleRow);
      ps1_w32(kTableC0 + 4 * k, kIdleRow);
    }
    ps1_w32(kTable20 + 4 * kCarrierKind, kCarrierList);
    ps1_w32(kTable20 + 4 * kFlyerKind, kFlyerList);
    ps1_w32(kTableC0 + 4 * kControllerKind, game_fn_addr(st17::St17_dispatch_entry_variant));
    ps1_w32(kTableC0 + 4 * kScrollerKind, game_fn_addr(st17::Stg_dispatch_subtype_d));
    ps1_w32(kScratchKindTable20, kTable20);
    ps1_w32(kScratchKindTable40, kTable40);
    ps1_w32(kScratchKindTable60, kTable60);
    ps1_w32(kScratchKindTableC0, kTableC0);

    kit_words(st17::kControllerTable + 4 * 11,
              {game_fn_addr(st17::St17_select_entry_variant_and_dispatch), game_fn_addr(st17::Stg_dispatch_subtype_c),
               game_fn_addr(st17::St17_show_message_10_then_play_sound_182),
               game_fn_addr(st17::St17_defer_record_24_free_5014), game_fn_addr(st17::St17_step_player_entry_pose),
               game_fn_addr(st17::St17_place_player_for_entry_mode_2),
               game_fn_addr(st17::St17_place_player_for_entry_mode_3), game_fn_addr(st17::St17_step_air_battle_605),
               game_fn_addr(st17::St17_step_air_battle_606), game_fn_addr(st17::St17_step_air_battle_607),
               game_fn_addr(st17::St17_step_record_scroll)});
    kit_words(st17::kCarrierTable + 4 * 29,
              {game_fn_addr(st17::St17_init_row_table), game_fn_addr(st17::St17_step_row_table_hits)});
    kit_words(st17::kFlyerTable + 4 * 2,
              {game_fn_addr(st17::St17_init_model_actor_work), game_fn_addr(st17::St17_step_model_actor_flags_and_phase),
               game_fn_addr(st17::St17_set_link_bit_and_release), game_fn_addr(st17::St17_step_air_battle_part),
               game_fn_addr(st17::St17_step_model_actor_flight), game_fn_addr(st17::St17_step_part_entry),
               game_fn_addr(st17::St17_step_part_spiral), game_fn_addr(st17::St17_step_part_sync),
               game_fn_addr(st17::St17_step_part_velocity_moves)});
    // Wobble roll n is 4n - 70.
    for (u32 n = 0; n < 36; ++n) ps1_store<i16>(st17::kFlyerRollTable + 2 * n, c_s16(4 * static_cast<i32>(n) - 70));

    ps1_w32(kKindParamTable20, kParamTable);
    ps1_w32(kParamTable + 4 * kCarrierKind, kParamRows);
    ps1_w32(kParamTable + 4 * kFlyerKind, kParamRows + 0x10);
    ps1_w8(kParamRows + 8, kCarrierHealthByte);
    ps1_w8(kParamRows + 10, 3);
    ps1_w8(kParamRows + 11, kCarrierRefill);
    ps1_w8(kParamRows + 0x10 + 10, 7);
    ps1_w8(kParamRows + 0x10 + 12, kFlyerLifeByte);

    // The carrier's two clips in the area model table; the flyers' four
    // (flying loops, hit, crash and wreck end) in the stage's.
    foe_model(kCarrierKind, {{60, {}, true}, {60, {}, true}}, 0);
    ps1_w32(kAreaModelEntryTableAddr, 1);
    ps1_rec<ModelEntryRow>(kAreaModelEntryTableAddr + 4) = ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4);
    ps1_w32(kStageModelEntryTableAddr, 0);
    foe_model(kFlyerKind, {{30, {}, true}, {6}, {10}, {10, {}, true}}, 1);

    ps1_w32(0x8011AEA4, kAreaRowSet);
    ps1_w32(kAreaRowSet, game_fn_addr(st17::St17_step_air_battle_transitions));
    for (u32 id = 52; id <= 55; ++id) KitScenePlay::scene(id, kSceneRow);
    new_frame();
  }

  // What the frame loop does before the frame step: the effect sprites'
  // queue and primitive area begin again.
  static void new_frame() {
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
  }
  // One frame of the stage pools.
  static void frame() {
    new_frame();
    kit_stage_frame();
  }

  // The battle controller as the scenes' spawn lists leave it.
  static Ps1Address controller() {
    const Ps1Address c = Pool_take_classC0_object();
    EXPECT_NE(c, 0u);
    ps1_w8(c, 1);
    ps1_w8(c + 2, kControllerKind);
    return c;
  }
  // The play kit on the stage's area row runner; fades end after 3 frames and
  // mix fades are served.
  static std::unique_ptr<KitScenePlay> play() {
    auto kit = std::make_unique<KitScenePlay>(0x17, game_fn_addr(st17::Stg_area_row_handler_run));
    kit->fade_frames = 3;
    kit->serve_mix_fades = true;
    return kit;
  }

  std::unique_ptr<KitRows> rows_;
};

}  // namespace air_battle
