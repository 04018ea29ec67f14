// The one fade service every screen change goes through: a full-screen
// semi-transparent rectangle on top of each frame whose intensity the task of
// slot 2 ramps up or down (subtracted: darkening, added: whitening). The same
// start call opens the loading screens in that slot. Beside it: the darkened
// palette copies of dim lighting and the game-over curtain.
#pragma once
#include "game/core/gamecode.h"

struct FadeWork {
  /* 0x00 */ u8 mode;  // kFadeDark, kFadeLight, kFadeLoading
  /* 0x01 */ union {
    u8 phase;  // modes 0 and 1: kRampFalling, kRampRising, kRampHolding
    u8 kind;   // mode 2: the loading-screen kind
  };
  /* 0x02 */ u8 step;  // mode 2: index into the kind's step list
  /* 0x03 */ union {
    u8 sub_phase;  // mode 2: sub-phase of the current step
    u8 variant;    // mode 2: the spin's variant
  };
  /* 0x04 */ u8 counter;  // first byte of a word cleared at every loading-screen start
  /* 0x05 */ u8 pad_05[3];
  /* 0x08 */ i16 overlay;  // the rectangle is drawn while non-zero
  /* 0x0A */ i16 level;    // 0 idle; the start level of a fade; -1 a loading screen
  /* 0x0C */ i16 speed;    // intensity per frame; the hold count at the end of a ramp
  /* 0x0E */ i16 intensity;  // 0..255
};
QOR_AT(FadeWork, mode, 0x00);
QOR_AT(FadeWork, phase, 0x01);
QOR_AT(FadeWork, kind, 0x01);
QOR_AT(FadeWork, step, 0x02);
QOR_AT(FadeWork, sub_phase, 0x03);
QOR_AT(FadeWork, variant, 0x03);
QOR_AT(FadeWork, counter, 0x04);
QOR_AT(FadeWork, overlay, 0x08);
QOR_AT(FadeWork, level, 0x0A);
QOR_AT(FadeWork, speed, 0x0C);
QOR_AT(FadeWork, intensity, 0x0E);
QOR_SIZE(FadeWork, 16);

inline constexpr Ps1Address kFadeWorkAddr = 0x80098A68;
inline constexpr u8 kFadeDark = 0, kFadeLight = 1, kFadeLoading = 2;
inline constexpr u8 kRampFalling = 0, kRampRising = 1, kRampHolding = 2;
inline constexpr u32 kFadeSlot = 2;  // the task slot of fades and loading screens

// One draw mode (12 bytes) and one rectangle (16 bytes) per display buffer.
inline constexpr Ps1Address kFadeDrawModes = 0x80098A10;
inline constexpr Ps1Address kFadeRects = 0x80098A28;

// Tables of the boot executable.
inline constexpr Ps1Address kFadeStartLevels = 0x80097A44;  // 2 x i16, by bit 3 of the type
inline constexpr Ps1Address kFadeSpeeds = 0x80097A48;       // 4 x i16, by the type's low two bits
inline constexpr Ps1Address kFadeModeTable = 0x80082140;    // task routine by mode

// Dim lighting: the light level and the two palette stretches that get
// darkened copies 32 rows further in the palette bank.
inline constexpr Ps1Address kLightLevelAddr = 0x800C1B70;    // i16, GameStateBlock +0x60
inline constexpr Ps1Address kPaletteStretches = 0x80097A38;  // 2 x {u16 first colour, u16 row}
inline constexpr Ps1Address kPaletteBankAddr = 0x8008F168;   // rows of 256 colours
inline constexpr u32 kDarkCopyOffset = 0x4000;
inline constexpr Ps1Address kFadeStepTable = 0x800891B4;  // i16 by step number
inline constexpr u32 kFadeStepCount = 30;                 // the heading table follows at 0x800891F0

inline FadeWork& fade_work() { return ps1_rec<FadeWork>(kFadeWorkAddr); }
// What every caller polls: non-zero while a fade or a loading screen runs.
inline bool fade_running() { return fade_work().level != 0; }

void Fade_start_task(i32 type);
void Fade_dispatch_task();
void Fade_task();
void Fade_draw_overlay();
void Fade_build_darkened_palettes();
void Scene_add_fade_step(i32 n);
void Screen_curtain_draw();
