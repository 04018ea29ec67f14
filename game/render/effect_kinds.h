// Three effect kinds of the main executable: the blast (a growing, spinning,
// fading model that is a near object while it lasts, or a debris spray), the
// radial lines from the player's hand, and the row-stepped sprite.
#pragma once
#include "game/core/gamecode.h"

// Dispatch tables of the boot executable (console function addresses).
inline constexpr Ps1Address kBlastModeTableAddr = 0x8008A708;   // 4 routines by mode
inline constexpr Ps1Address kBlastStateTableAddr = 0x8008A718;  // 3 routines by state
inline constexpr Ps1Address kRadialModeTableAddr = 0x8008A724;  // 3 routines by mode
inline constexpr Ps1Address kRowsModeTableAddr = 0x8008A76C;    // 3 routines by mode
// Spray rows: u32 sprite word, u8 for +0x24, u8 frames (0 ends), u8 for +0x22, u8 for +0x23.
inline constexpr Ps1Address kBlastSprayRowsAddr = 0x8008A6C8;
// Row-effect rows: s16 for +0x22, s16 for +0x23, u8 frames (128 ends); two forms.
inline constexpr Ps1Address kRowsFirstFormAddr = 0x8008A730;
inline constexpr Ps1Address kRowsSecondFormAddr = 0x8008A748;
// The hit-word block the blast's near-object spheres name.
inline constexpr Ps1Address kBlastHitWordAddr = 0x800986D8;

// EffectSlot fields these kinds use.
inline constexpr u32 kFxMode = 0x08, kFxState = 0x09, kFxCount = 0x0A, kFxFrame = 0x0B, kFxParam = 0x0C,
                     kFxRowFrames = 0x0E, kFxSprite = 0x14, kFxDescriptor = 0x18, kFxMatrix = 0x18,
                     kFxOrigin = 0x1C, kFxValue22 = 0x22, kFxValue23 = 0x23, kFxValue24 = 0x24, kFxRayAngles = 0x28,
                     kFxRayCounters = 0x38, kFxPos = 0x38, kFxSize = 0x3E, kFxColour = 0x40, kFxSpeed = 0x44,
                     kFxAccel = 0x46;

// Sounds.
inline constexpr i32 kSoundBlast = 161, kSoundRadialHum = 141, kSoundRadialEnd = 143;

void Effect_88_dispatch(Ps1Address slot);
void Effect_radial_dispatch(Ps1Address slot);
void Effect_8A_dispatch(Ps1Address slot);
void Effect_scale_start(Ps1Address slot);
void Effect_scale_draw_step(Ps1Address slot);
void Effect_scale_step_fade(Ps1Address slot);
void Effect_scale_noop_substate_1(Ps1Address slot);
void Effect_scale_noop_substate_2(Ps1Address slot);
void Effect_scale_release(Ps1Address slot);
void Effect_scale_spray_init(Ps1Address slot);
void Effect_scale_spray_phase(Ps1Address slot);
void Effect_scale_spray_step(Ps1Address slot);
i32 Effect_radial_check_gate(Ps1Address slot);
void Effect_radial_init(Ps1Address slot);
void Effect_draw_radial_lines(Ps1Address slot);
void Effect_radial_release(Ps1Address slot);
void Effect_8A_init_rows(Ps1Address slot);
void Effect_8A_step_rows(Ps1Address slot);
void Effect_8A_release(Ps1Address slot);

// The blast's colour word for a grey level: code 0x02, then blue, green and
// red all equal to the level.
u32 blast_grey(i32 level);
