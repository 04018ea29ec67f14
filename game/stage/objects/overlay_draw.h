// Drawing that stage scripts and object routines call directly, outside the
// effect pool: full-screen colour washes and stage 0a's woods fade linked into
// the display buffer's small table, stage 1e's scroll sprite, stage 1a's
// radial bands closing in on a point, the slot emitters' sprites and stage
// 0e's turning billboards with their three spheres.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// A full-screen rectangle: the first 16 bytes of a 40-byte primitive.
inline constexpr u32 kScreenPrimBytes = 40;
inline constexpr u32 kScreenRectCommand = 0x62;  // semi-transparent flat rectangle
inline constexpr i16 kScreenWidth = 320, kScreenHeight = 240;

// The woods fade: a ramp runs over counter values 0-24, then reports done.
inline constexpr u8 kWoodsRampFrames = 25;
inline constexpr u8 kWoodsFull = 50;           // the grey of the full fade
inline constexpr i32 kWoodsSubtractPage = 0x4F;  // blend mode 2, subtractive

// One sprite of stage 1e's scroll sprite table (overlay data); sprite 0 is
// never drawn.
struct ScrollSpriteEntry {
  /* 0x00 */ u8 left_u;
  /* 0x01 */ u8 top_v;
  /* 0x02 */ u8 right_u;
  /* 0x03 */ u8 page;
};
QOR_AT(ScrollSpriteEntry, top_v, 0x01);
QOR_AT(ScrollSpriteEntry, right_u, 0x02);
QOR_AT(ScrollSpriteEntry, page, 0x03);
QOR_SIZE(ScrollSpriteEntry, 4);
inline constexpr u32 kScrollSpriteColour = 0x2C808080;  // opaque, texture unchanged
inline constexpr u16 kScrollSpriteClut = 0x7C00;
inline constexpr i32 kScrollSpriteHeight = 16;
inline constexpr i32 kScrollRightEdge = 144;  // placement 0 ends here

// One band of stage 1a's radial bands (overlay data, 24 rows).
struct RadialBandRow {
  /* 0x00 */ i16 start_age;
  /* 0x02 */ i16 radius;
  /* 0x04 */ i16 angle;  // 12-bit
  /* 0x06 */ i16 height;
};
QOR_AT(RadialBandRow, radius, 0x02);
QOR_AT(RadialBandRow, angle, 0x04);
QOR_AT(RadialBandRow, height, 0x06);
QOR_SIZE(RadialBandRow, 8);
inline constexpr u32 kRadialBandRows = 24;
inline constexpr i32 kRadialBandLife = 16;  // drawn on ages start + 1 .. start + 15
inline constexpr u32 kRadialBandAges = 0x4B2;   // the caller's signed age bytes, one per centre
inline constexpr u32 kRadialBandCentres = 0x4A0;  // the caller's word: its array of 268-byte records

// Stage 0e's stacked billboards: three spheres along z.
inline constexpr u32 kBillboardFlag = 1551;
inline constexpr i16 kBillboardTurn = 30;
inline constexpr i32 kBillboardRadius = 120, kBillboardSpacing = 180;
inline constexpr u32 kBillboardPoint = 0xCC, kBillboardHitWord = 0xD4, kBillboardValueByte = 0x73;

// A textured four-point polygon on the screen (the SDK's POLY_FT4 layout:
// corners top-left, top-right, bottom-left, bottom-right), taken from the
// primitive area and linked into the current display buffer's table entry at
// byte offset `entry` (kDisplayBufferOtEntry1, ...).
struct ScreenQuad {
  i32 left, top, right, bottom;
  u32 colour;  // command byte on top
  u8 u0, u1, v0, v1;
  u16 clut, page;
};
void screen_quad_link(const ScreenQuad& q, u32 entry);

namespace stg {

// Stage 0a's woods fade counter (u8).
struct WoodsFade {
  Ps1Address counter;
};
// Stage 1e's scroll sprite table.
struct ScrollSprites {
  Ps1Address entries;
};
// Stage 1a's radial band rows.
struct RadialBands {
  Ps1Address rows;
};
// The spiral's half sizes (s32, by the slot's signed byte +0x0D).
struct SlotSizes {
  Ps1Address sizes;
};

// Stage 0b links the colour wash twice, as Stg_draw_color_overlay_a and
// Stg_draw_color_overlay_b.
void Stg_draw_color_overlay(i32 red, i32 green, i32 blue, i32 mode);
i32 Stg_draw_woods_scene_fade(i32 type, const WoodsFade& k);
void Stg_draw_scroll_sprite(i32 placement, i32 sprite, i32 y, const ScrollSprites& k);
i32 Stg_draw_radial_bands(Ps1Address record, i32 centre, const RadialBands& k);
i32 Stg_draw_slot_pair_spiral(Ps1Address slot, i32 angle, i32 step, const SlotSizes& k);
i32 Stg_draw_slot_pair_spread(Ps1Address slot, i32 angle, i32 step);
i32 Stg_draw_slot_single(Ps1Address slot, i32 angle, i32 step);
i32 Stg_draw_velmora_stacked_billboards(Ps1Address record);

}  // namespace stg
