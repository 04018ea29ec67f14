// The stage disc of a stage whose overlay holds the enemy shot kind: stage
// 0x14 (the lake ruin), its ground, player and packs those of stage 0's disc,
// the ruin walker of area 1 this overlay's copy, and its class-0x60 kind
// table naming the stage's enemy-shot glue for the walker's shot kind, with
// the glue's mode table, the shot's sprite frames and the sprite effect kind
// of the trail it leaves.
#pragma once
#include "bind/st14.h"
#include "game/stages/st14/pending.h"
#include "tests/game/core/stage_disc.h"

namespace stage_disc_shot {

inline constexpr u32 kStage = 0x14;
// The overlay's class-0x60 kind table, and the walker's shot kind (its row 0 shot).
inline constexpr Ps1Address kKinds60 = 0x80114694;
inline constexpr u32 kShotKind = 6;
// The enemy-shot glue's mode table (init, aimed, straight, straight at the
// spawn speed, release), the shot's sprite frames after it.
inline constexpr Ps1Address kShotModes = 0x80115E74, kShotFrames = 0x80115E88;
// The stage effect table, the sprite effect kind the shot trails and the
// kind's mode table (its five forms).
inline constexpr Ps1Address kEffectKinds = 0x80114754, kSpriteFxModes = 0x801159E0;
inline constexpr u32 kTrailKind = 0x0F;
// Free overlay space for the area's lists and the card screen's texts.
inline constexpr Ps1Address kLists = 0x80120000, kCardTexts = 0x80121000;

inline stage_disc::Overlay overlay_14() {
  return {kStage, game_fn_addr(st14::Stg_install_kind_handlers), game_fn_addr(st14::Stg_entry_setup),
          0, 0x80114E70, 0x80114C64, 0x80114E84, 0x80114F7C, 0x80114F4C, 0x80113F94, 0x801144F4, 0x80115A80,
          kLists, game_fn_addr(st14::Stg_actor_frame_update),
          {game_fn_addr(st14::Stg_actor_setup), game_fn_addr(st14::Stg_actor_mode_update),
           game_fn_addr(st14::Stg_actor_release)},
          {game_fn_addr(st14::Stg_actor_wait_or_wake), game_fn_addr(st14::Stg_actor_turn_to_player),
           game_fn_addr(st14::Stg_actor_wander_walk), game_fn_addr(st14::Stg_actor_charge_at_player),
           game_fn_addr(st14::Stg_actor_back_off_and_fire), game_fn_addr(st14::Stg_bounce_update),
           game_fn_addr(st14::Stg_actor_drop_to_floor), game_fn_addr(st14::Stg_actor_hops_back),
           game_fn_addr(st14::Stg_actor_hops_forward), game_fn_addr(st14::Stg_actor_approach_pick_attack),
           game_fn_addr(st14::Stg_actor_walk_at_player_timed)}};
}

// The walker further ahead and to the side than on stage 0's attack disc:
// in sight of the player, too far for its lunge, near enough for its shot.
// It fires again as soon as it has backed off, before the life gauge that
// its first shot opened closes.
inline constexpr i16 kFoeAhead = 400, kFoeAside = 120;
inline constexpr stage_disc::Layout kAttack{.attack = true, .attack_ahead = kFoeAhead, .attack_aside = kFoeAside,
                                            .foe_fire_cool = 0, .life_gauge = true};

// The disc of `layout` on this overlay. Cleared RAM first (what
// stage_disc::build says).
inline stage_disc::Stage build(stage_disc::Layout layout = kAttack) {
  ps1_w32(kKinds60 + 4 * kShotKind, game_fn_addr(st14::St14_dispatch_enemy_shot));
  kit_words(kShotModes, {game_fn_addr(st14::Stg_enemy_shot_init), game_fn_addr(st14::Stg_enemy_shot_fly_aimed),
                         game_fn_addr(st14::Stg_enemy_shot_fly_kind1), game_fn_addr(st14::Stg_enemy_shot_fly_kind2),
                         game_fn_addr(st14::Stg_enemy_shot_release)});
  // Four frames of two sprite cell bytes.
  const u8 frames[8] = {0, 0, 16, 0, 32, 0, 48, 0};
  kit_bytes(kShotFrames, frames, sizeof frames);
  ps1_w32(kEffectKinds + 4 * kTrailKind, game_fn_addr(st14::St14_dispatch_sprite_fx));
  kit_words(kSpriteFxModes, {game_fn_addr(st14::Stg_sprite_fx_init), game_fn_addr(st14::Stg_sprite_fx_fade_grow),
                             game_fn_addr(st14::Stg_sprite_fx_brighten), game_fn_addr(st14::Stg_sprite_fx_fade_shrink),
                             game_fn_addr(st14::Stg_sprite_fx_fade_spread)});
  layout.overlay = overlay_14;
  return stage_disc::build(layout);
}

}  // namespace stage_disc_shot
