// Test kit for the main executable's effect kinds: the boot executable's
// main effect table entries and the kinds' mode and state tables, laid with
// this build's routines as a disc holds them.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/objects/objects.h"
#include "tests/game/kit/game_kit.h"

// The main effect table's entries for kinds 0x80-0x87 and their mode and
// state tables. The debris pieces' rest modes (2-4), which the disc chooses,
// are a one-frame countdown, a countdown of the sub-step's 255 and the release.
inline void kit_main_effect_tables() {
  const auto kind = [](u32 k, u32 routine) { ps1_w32(kMainEffectKindTableAddr + 4 * k, routine); };
  kind(0x80, game_fn_addr(StgFx_dispatch_effect));
  kind(0x81, game_fn_addr(StgFx_dispatch_growing_model));
  kind(0x82, game_fn_addr(StgFx_dispatch_animated_sprite));
  kind(0x83, game_fn_addr(StgFx_dispatch_sprite));
  kind(0x84, game_fn_addr(StgFx_dispatch_scaled_sprite));
  kind(0x85, game_fn_addr(StgFx_dispatch_shot_effect));
  kind(0x86, game_fn_addr(StgFx_dispatch_spray));
  kind(0x87, game_fn_addr(Stage_pickup_update));
  kit_words(kEffectModeTableAddr,
            {game_fn_addr(StgFx_init_effect), game_fn_addr(StgFx_step_effect), game_fn_addr(StgFx_finish_effect)});
  kit_words(kEffectStateTableAddr, {game_fn_addr(Stage_fade_step), game_fn_addr(StgFx_idle_effect_substate_1),
                                    game_fn_addr(StgFx_idle_effect_substate_2)});
  kit_words(kGrowingModelModeTableAddr,
            {game_fn_addr(StgFx_init_growing_model), game_fn_addr(StgFx_step_growing_model),
             game_fn_addr(StgFx_finish_growing_model), game_fn_addr(StgFx_idle_growing_model_3),
             game_fn_addr(StgFx_idle_growing_model_4)});
  kit_words(kAnimatedSpriteModeTableAddr,
            {game_fn_addr(StgFx_init_animated_sprite), game_fn_addr(StgFx_step_animated_sprite)});
  kit_words(kPuffSpriteModeTableAddr,
            {game_fn_addr(StgFx_init_sprite), game_fn_addr(StgFx_step_sprite_phase_1),
             game_fn_addr(StgFx_step_sprite_phase_2), game_fn_addr(StgFx_step_sprite_phase_3),
             game_fn_addr(StgFx_countdown_free)});
  kit_words(kScaledSpriteModeTableAddr,
            {game_fn_addr(StgFx_init_scaled_sprite), game_fn_addr(StgFx_step_scaled_sprite)});
  // Shot effect: the launch route (modes 1-4), then a three-cell sequence (5-7).
  kit_words(kShotEffectModeTableAddr,
            {game_fn_addr(StgFx_init_shot_effect), game_fn_addr(StgFx_prepare_shot_effect),
             game_fn_addr(StgFx_launch_shot_effect), game_fn_addr(StgFx_move_shot_effect),
             game_fn_addr(StgFx_free_shot_effect), game_fn_addr(StgFx_begin_shot_sprite),
             game_fn_addr(StgFx_advance_shot_sprite), game_fn_addr(StgFx_finish_shot_sprite)});
  kit_words(kSprayModeTableAddr,
            {game_fn_addr(StgFx_spray_start), game_fn_addr(StgFx_spray_move), game_fn_addr(StgFx_countdown_next),
             game_fn_addr(StgFx_countdown_next), game_fn_addr(StgFx_spray_release),
             game_fn_addr(StgFx_spray_start_hop), game_fn_addr(StgFx_spray_hop), game_fn_addr(StgFx_spray_finish)});
  kit_words(kPickupModeTableAddr,
            {game_fn_addr(Stage_pickup_start), game_fn_addr(Stage_pickup_move), game_fn_addr(Stage_pickup_wait),
             game_fn_addr(Stage_pickup_blink), game_fn_addr(Stage_pickup_free), game_fn_addr(Stage_pickup_take_hop),
             game_fn_addr(Stage_pickup_take_rise), game_fn_addr(Stage_pickup_take_end)});
}
