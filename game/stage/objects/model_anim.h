// Small animations the stage overlays share: a scene actor's gesture on each
// new text page, the frame routine of the flight scenes' animated actors, the
// take-off scene's turning prop and its actor that chains two clips, the final
// dungeon's fog fade, and the glow emitter with its brightening sprites.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// The gesture: the clip it plays once per page, and the clip it returns to.
inline constexpr u8 kGestureClip = 8;
inline constexpr u8 kClipDone = 0x80;  // control byte +0xA7: the clip reached its last entry

// The take-off actor's two clips and the frame byte that starts the second.
inline constexpr u8 kChainFirstClip = 0x1B, kChainSecondClip = 0x15, kChainCue = 53;

// The take-off prop (class 0xE0): its matrix, the z angle other code writes,
// its grey level and the colour word it draws with.
inline constexpr u32 kPropMatrixAt = 0x18, kPropTurnAt = 0x0C, kPropGreyAt = 0x0E, kPropColourAt = 0x40;
inline constexpr i16 kPropYaw = 2048;

// The fog fade record (class 0x60; only its first 52 bytes are viewed).
struct FogFadeRecord {
  /* 0x00 */ u8 pad_00[10];
  /* 0x0A */ u8 step;   // k, from 0
  /* 0x0B */ u8 steps;  // n
  /* 0x0C */ u8 pad_0c[8];
  /* 0x14 */ i16 target[4];  // red, green, blue, near
  /* 0x1C */ u8 pad_1c[16];
  /* 0x2C */ i16 start[4];
};
QOR_AT(FogFadeRecord, step, 0x0A);
QOR_AT(FogFadeRecord, steps, 0x0B);
QOR_AT(FogFadeRecord, target, 0x14);
QOR_AT(FogFadeRecord, start, 0x2C);
QOR_SIZE(FogFadeRecord, 0x34);

// The glow emitter's effect slot: subtype the pulses' form, sub-step its
// counter, spawn bytes 0 and 2 the pulses' kind and colour step index, and
// its position at +0x1C (EffectSlot pos_a).
inline constexpr u32 kGlowEvery = 16;
// A pulse as the emitter fills it (an EffectSpriteSlot drawn by draw routine 0).
inline constexpr u8 kGlowPulseFlags = 3;
inline constexpr u8 kGlowRiseHoldFall = 78, kGlowLong = 240;
inline constexpr u16 kGlowPage = 0x002E, kGlowPageIndex7 = 0x000E, kGlowPalette = 0x3D48;
inline constexpr u32 kGlowColourStart = 0x2E000000;
inline constexpr u8 kGlowU = 0xA0, kGlowV = 0x60;
inline constexpr i16 kGlowSize = 16;

namespace stg {

// An overlay's glow colour steps: u32 words by the pulse's signed index.
struct GlowPulse {
  Ps1Address steps;
};

i32 Stg_anim_8_on_window_flag(Ps1Address record);
i32 Stg_animated_actor_frame_update(Ps1Address record, const Table& modes);
i32 Stg_build_object_matrix(Ps1Address record);
i32 Stg_chain_animation_1B_15(Ps1Address record);
i32 Stg_colour_fade_step(Ps1Address record);
i32 Stg_colour_pulse_emit_step(Ps1Address record);
i32 Stg_colour_pulse_step(Ps1Address record, const GlowPulse& k);

}  // namespace stg
