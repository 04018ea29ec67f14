// The effect kinds every stage can use without code of its own: the generic
// effect of explosions, blasts and impacts (0x80), the growing model (0x81),
// the animated, puff and scaled sprites (0x82-0x84) and the shot effect
// (0x85). The main effect table reaches them through the mode and state
// tables of the boot executable.
#pragma once
#include "game/core/gamecode.h"

// Mode and state tables of the boot executable (console routine addresses).
inline constexpr Ps1Address kEffectModeTableAddr = 0x8008A208;         // kind 0x80, 3 by mode
inline constexpr Ps1Address kEffectStateTableAddr = 0x8008A214;        // kind 0x80, 3 by state
inline constexpr Ps1Address kGrowingModelModeTableAddr = 0x8008A220;   // kind 0x81, 5 by mode
inline constexpr Ps1Address kAnimatedSpriteModeTableAddr = 0x8008A250; // kind 0x82, 2 by mode
inline constexpr Ps1Address kPuffSpriteModeTableAddr = 0x8008A258;     // kind 0x83, 5 by mode
inline constexpr Ps1Address kScaledSpriteModeTableAddr = 0x8008A288;   // kind 0x84, 2 by mode
inline constexpr Ps1Address kShotEffectModeTableAddr = 0x8008A290;     // kind 0x85, by mode

// Kind 0x80: growth rows of 16 bytes (4 entries of i16 speed, i16
// acceleration), the damage and model-kind bytes by the signed +0x0D / +0x0E.
inline constexpr Ps1Address kEffectGrowthRowsAddr = 0x8008A138;
inline constexpr Ps1Address kEffectDamageBytesAddr = 0x80097DDC;
inline constexpr Ps1Address kEffectModelKindBytesAddr = 0x80097DE0;
// The hit word every generic effect's sphere names.
inline constexpr Ps1Address kEffectHitWordAddr = 0x800986C0;

// Kinds 0x82 and 0x84: six (u, v) cells, six durations, sizes by frames lived.
inline constexpr Ps1Address kAnimatedSpriteCellsAddr = 0x8008A234;
inline constexpr Ps1Address kAnimatedSpriteDurationsAddr = 0x8008A240;
inline constexpr Ps1Address kAnimatedSpriteSizesAddr = 0x8008A248;
inline constexpr Ps1Address kScaledSpriteCellsAddr = 0x8008A26C;
inline constexpr Ps1Address kScaledSpriteDurationsAddr = 0x8008A278;
inline constexpr Ps1Address kScaledSpriteSizesAddr = 0x8008A280;
// Kind 0x83: four phase durations per subtype.
inline constexpr Ps1Address kPuffDurationsAddr = 0x80097DE4;
// Kind 0x85: the ShotEffectRows by subtype, then the sequence cells by mode - 5.
inline constexpr Ps1Address kShotEffectRowsAddr = 0x80097DF0;
inline constexpr u32 kShotEffectRows = 16;
inline constexpr Ps1Address kShotSequenceCellsAddr = 0x80097E08;

// The sprite kinds' texture page and palette unless a row says otherwise.
inline constexpr u16 kEffectSpriteTpage = 0x002E, kEffectSpriteClut = 0x3D48;

// Sounds.
inline constexpr i32 kSoundEffectStart = 161, kSoundEffectBlast = 164, kSoundSpriteStart = 155,
                     kSoundShotSequence = 289;

// A shot effect's start row.
struct ShotEffectRow {
  /* 0x00 */ u32 tpage_clut;  // texture page low half, CLUT high half
  /* 0x04 */ u32 colour;
  /* 0x08 */ u8 u;
  /* 0x09 */ u8 v;
  /* 0x0A */ u8 size;
  /* 0x0B */ u8 first_mode;
};
QOR_AT(ShotEffectRow, tpage_clut, 0x00);
QOR_AT(ShotEffectRow, colour, 0x04);
QOR_AT(ShotEffectRow, u, 0x08);
QOR_AT(ShotEffectRow, v, 0x09);
QOR_AT(ShotEffectRow, size, 0x0A);
QOR_AT(ShotEffectRow, first_mode, 0x0B);
QOR_SIZE(ShotEffectRow, 12);

void StgFx_dispatch_effect(Ps1Address slot);
void StgFx_init_effect(Ps1Address slot);
void StgFx_step_effect(Ps1Address slot);
void StgFx_finish_effect(Ps1Address slot);
void StgFx_idle_effect_substate_1(Ps1Address slot);
void StgFx_idle_effect_substate_2(Ps1Address slot);
void StgFx_dispatch_growing_model(Ps1Address slot);
void StgFx_init_growing_model(Ps1Address slot);
void StgFx_step_growing_model(Ps1Address slot);
void StgFx_finish_growing_model(Ps1Address slot);
void StgFx_idle_growing_model_3(Ps1Address slot);
void StgFx_idle_growing_model_4(Ps1Address slot);
void StgFx_dispatch_animated_sprite(Ps1Address slot);
void StgFx_init_animated_sprite(Ps1Address slot);
void StgFx_step_animated_sprite(Ps1Address slot);
void StgFx_dispatch_sprite(Ps1Address slot);
void StgFx_init_sprite(Ps1Address slot);
void StgFx_step_sprite_phase_1(Ps1Address slot);
void StgFx_step_sprite_phase_2(Ps1Address slot);
void StgFx_step_sprite_phase_3(Ps1Address slot);
void StgFx_countdown_free(Ps1Address slot);
void StgFx_dispatch_scaled_sprite(Ps1Address slot);
void StgFx_init_scaled_sprite(Ps1Address slot);
void StgFx_step_scaled_sprite(Ps1Address slot);
void StgFx_dispatch_shot_effect(Ps1Address slot);
void StgFx_init_shot_effect(Ps1Address slot);
void StgFx_prepare_shot_effect(Ps1Address slot);
void StgFx_launch_shot_effect(Ps1Address slot);
void StgFx_move_shot_effect(Ps1Address slot);
void StgFx_free_shot_effect(Ps1Address slot);
void StgFx_begin_shot_sprite(Ps1Address slot);
void StgFx_advance_shot_sprite(Ps1Address slot);
void StgFx_finish_shot_sprite(Ps1Address slot);

// What the main effect kinds share: calls mode-table entry [mode] of `table`
// with the slot; the eight position bytes copied from one place to another.
void effect_run_mode(Ps1Address slot, Ps1Address table, const char* what);
void effect_copy_position(Ps1Address to, Ps1Address from);
