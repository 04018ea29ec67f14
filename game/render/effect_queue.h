// The drawing side all effects share: sprite and line primitives taken from
// the frame's primitive area with world positions in them, drawn once a frame
// through the coprocessor into the world table; and the lens ring drawn from
// the picture in video memory.
#pragma once
#include "game/render/render_work.h"

// EffectSpriteQueue: the primitives taken this frame, in order.
inline constexpr Ps1Address kEffectSpriteQueueAddr = 0x800BE6D8;
inline constexpr Ps1Address kEffectSpriteCountAddr = 0x800988FC;
inline constexpr u32 kEffectSpriteQueueCap = 256;

inline constexpr u32 kEffectSpriteBytes = 40;
inline constexpr u32 kEffectLineBytes = 32;
// Before drawing, a sprite holds its world position and size in its corner words.
inline constexpr u32 kSpriteXY = 8, kSpriteZ = 16, kSpriteHalf = 24, kSpriteFlags = 32;
inline constexpr u8 kSpriteNoDepthCue = 0x08;
// A line's second point (x, y) sits in its tag until drawn, both depths at +16.
inline constexpr u32 kLineSecondXY = 0, kLineFirstXY = 8, kLineDepths = 16, kLineModeTag = 20;

inline constexpr Ps1Address kScratchEffectMatrix = 0x1F800100;  // identity, zero translation
inline constexpr Ps1Address kSquaresMatrixAddr = 0x80097CD4;
// Ring directions: x factor at +8i from the first, y factor at +8i from the second.
inline constexpr Ps1Address kRingDirXAddr = 0x800BAEB8;
inline constexpr Ps1Address kRingDirYAddr = 0x800BBD00;
inline constexpr u32 kRingDirections = 16;

// A sprite primitive as effects fill it: world position and size, the four
// corners' texels, the palette and page; drawing turns it into a textured quad.
struct EffectSpritePrimitive {
  /* 0x00 */ u32 tag;      // written by the drawing
  /* 0x04 */ u32 colour;   // red lowest, GPU command in the top byte
  /* 0x08 */ i16 x;
  /* 0x0A */ i16 y;
  /* 0x0C */ u32 uv0_clut;  // top-left texel, CLUT in the high half
  /* 0x10 */ u32 z;         // i16 z, the word written whole
  /* 0x14 */ u32 uv1_tpage; // top-right texel, texture page in the high half
  /* 0x18 */ u32 half_size;
  /* 0x1C */ u16 uv2;       // bottom-left texel
  /* 0x1E */ u8 pad_1e[2];
  /* 0x20 */ u32 draw_flags;  // kSpriteNoDepthCue
  /* 0x24 */ u16 uv3;       // bottom-right texel
  /* 0x26 */ u8 pad_26[2];
};
QOR_AT(EffectSpritePrimitive, colour, 0x04);
QOR_AT(EffectSpritePrimitive, x, kSpriteXY);
QOR_AT(EffectSpritePrimitive, y, 0x0A);
QOR_AT(EffectSpritePrimitive, uv0_clut, 0x0C);
QOR_AT(EffectSpritePrimitive, z, kSpriteZ);
QOR_AT(EffectSpritePrimitive, uv1_tpage, 0x14);
QOR_AT(EffectSpritePrimitive, half_size, kSpriteHalf);
QOR_AT(EffectSpritePrimitive, uv2, 0x1C);
QOR_AT(EffectSpritePrimitive, draw_flags, kSpriteFlags);
QOR_AT(EffectSpritePrimitive, uv3, 0x24);
QOR_SIZE(EffectSpritePrimitive, kEffectSpriteBytes);

// A line primitive as effects fill it: two world points with their colours
// and the draw-mode word that sets the blending; drawing projects both points,
// writes the tags and links the draw-mode packet in front of the line.
struct EffectLinePrimitive {
  /* 0x00 */ i16 second_x;  // the line's tag once drawn
  /* 0x02 */ i16 second_y;
  /* 0x04 */ u32 first_colour;  // red lowest, GPU command 0x52 (shaded, semi-transparent)
  /* 0x08 */ i16 first_x;
  /* 0x0A */ i16 first_y;
  /* 0x0C */ u32 second_colour;
  /* 0x10 */ i16 first_z;
  /* 0x12 */ i16 second_z;
  /* 0x14 */ u32 mode_tag;  // written by the drawing
  /* 0x18 */ u32 draw_mode;  // an E1 word: its bits 5-6 choose the blending
  /* 0x1C */ u32 mode_pad;   // written by the drawing
};
QOR_AT(EffectLinePrimitive, second_x, kLineSecondXY);
QOR_AT(EffectLinePrimitive, first_colour, 0x04);
QOR_AT(EffectLinePrimitive, first_x, kLineFirstXY);
QOR_AT(EffectLinePrimitive, second_colour, 0x0C);
QOR_AT(EffectLinePrimitive, first_z, kLineDepths);
QOR_AT(EffectLinePrimitive, second_z, 0x12);
QOR_AT(EffectLinePrimitive, mode_tag, kLineModeTag);
QOR_AT(EffectLinePrimitive, draw_mode, 0x18);
QOR_AT(EffectLinePrimitive, mode_pad, 0x1C);
QOR_SIZE(EffectLinePrimitive, kEffectLineBytes);

Ps1Address Effect_take_sprite_primitive();
Ps1Address Effect_take_line_primitive();
void Effect_draw_queued_sprites();
void Effect_draw_queued_squares();
void Effect_draw_radial_mesh(i32 x, i32 y, i32 inner_radius, i32 outer_radius);
