// Loading screens: fade mode 2. While a stage or area loads, the task of slot
// 2 walks the chosen kind's list of step routines, one call a frame: freeze
// drawing with the last picture on screen, draw an effect over it (bands,
// rings, a grey veil, a spinning zoom of the frozen frame) until the dark fade
// rectangle covers it, then give the display buffers back.
#pragma once
#include "game/core/gamecode.h"

// Tables of the boot executable.
inline constexpr Ps1Address kLoadStepLists = 0x800821E0;     // 4 routine indices per kind
inline constexpr u32 kLoadStepsPerKind = 4;
inline constexpr Ps1Address kLoadRoutineTable = 0x800821BC;  // 9 routines
inline constexpr u32 kLoadRoutineCount = 9;
inline constexpr Ps1Address kSpinSourcePoints = 0x8008214C;  // 18 x {i16 x, y}
inline constexpr u32 kSpinPointCount = 18;
inline constexpr Ps1Address kSpinQuadPoints = 0x80082194;  // 4 point numbers per quad
inline constexpr u32 kSpinQuadCount = 10;
inline constexpr Ps1Address kSpinColours = 0x80097A60;    // 2 words per variant: colour and code
inline constexpr Ps1Address kSpinPageBits = 0x80097A78;   // 1 word per variant

// Work areas.
inline constexpr Ps1Address kLoadDrawModes = 0x80098160;   // 12 bytes per display buffer
inline constexpr Ps1Address kGreyVeilRects = 0x80098178;   // 16 bytes per display buffer
inline constexpr Ps1Address kLoadShadedQuads = 0x800991D8;  // 32 x 36 bytes per display buffer
inline constexpr u32 kLoadShadedQuadsStride = 0x480;
inline constexpr u32 kLoadRingQuads = 32;
inline constexpr Ps1Address kLoadRingDirections = 0x80099AD8;  // 32 x {i16 cos, sin}
inline constexpr Ps1Address kSpinQuads = 0x80098E70;      // 10 x 40 bytes per display buffer
inline constexpr u32 kSpinQuadsStride = 400;
inline constexpr Ps1Address kSpinPoints = 0x80099190;     // the transformed points
inline constexpr Ps1Address kLoadCopiedBytes = 0x80098198;  // the last halfword read, low byte first
inline constexpr Ps1Address kLoadStreamPointer = 0x80098B60;

inline constexpr u32 kLoadTpage = 0x140;  // 16-bit page, background minus primitive

void Load_screen_task();
void Load_screen_begin_step0();
void Load_screen_begin_step();
void Load_screen_end_step();
void Load_screen_end_step1();
void Load_screen_bands_close();
void Load_screen_close_ring();
void Load_screen_expand_ring();
void Load_screen_step_grey_overlay();
void Load_screen_spin_step();
void Load_screen_quads_init();
void Load_screen_transform_points(i32 centre_x, i32 centre_y, i32 angle, i32 scale);
i32 Load_copy_halfword(Ps1Address address);
i32 Load_read_stream_halfword();
