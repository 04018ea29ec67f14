// Two screen-space effects of the airship flight scenes (stage 02): the glow,
// a chain of additive squares along the line from a light point through the
// screen centre, and the burst, four additive sprites round a point that
// rises a line a frame to the top of the screen. Both build their own
// packets into entry 2 of the display buffer's small table.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// One square of the glow chain (stage 02 data, 10 rows written by the set-up).
struct GlowElement {
  /* 0x00 */ u8 active;
  /* 0x01 */ u8 cell;   // texels u cell x 64 + 64 .. + 127
  /* 0x02 */ i16 k;     // hundredths along the line from the centre to the light
  /* 0x04 */ u8 half;   // half size in pixels
  /* 0x05 */ u8 rgb[3];
};
QOR_AT(GlowElement, cell, 0x01);
QOR_AT(GlowElement, k, 0x02);
QOR_AT(GlowElement, half, 0x04);
QOR_AT(GlowElement, rgb, 0x05);
QOR_SIZE(GlowElement, 8);
inline constexpr u32 kGlowElements = 10, kGlowRowsSet = 8;
inline constexpr i32 kScreenCentreX = 160, kScreenCentreY = 120;
inline constexpr u16 kGlowChainPage = 0x3B, kGlowChainClut = 0x7F48;
inline constexpr u16 kBurstPage = 0x2E, kBurstClut = 0x3C48;
inline constexpr u32 kFlightPacketCommand = 0x2E;  // textured quad, semi-transparent
inline constexpr u32 kFlightBurstColour = kFlightPacketCommand << 24 | 0x202020;

// One sprite of a burst: as the layout table holds it (offsets from the
// burst's point) and as the step hands it to the draw (screen position).
struct BurstSprite {
  /* 0x00 */ u8 cell;  // texels u cell x 32 + 32 .. + 63
  /* 0x01 */ u8 pad_01[3];
  /* 0x04 */ i16 x;
  /* 0x06 */ i16 y;
  /* 0x08 */ i16 height;
  /* 0x0A */ i16 width;
};
QOR_AT(BurstSprite, x, 0x04);
QOR_AT(BurstSprite, y, 0x06);
QOR_AT(BurstSprite, height, 0x08);
QOR_AT(BurstSprite, width, 0x0A);
QOR_SIZE(BurstSprite, 12);
inline constexpr u32 kBurstSprites = 4;
inline constexpr u8 kBurstKindFlight = 7, kBurstSubtype = 3;
inline constexpr Ps1Address kLocalBurstSprite = kGameLocalsAddr + 0x7F0;  // 12 bytes: BurstSprite

namespace stg {

// Stage 02's glow element table and burst layout table.
struct FlightFx {
  Ps1Address glow;
  Ps1Address burst_rows;
};

i32 Stg_glow_update(Ps1Address record, const FlightFx& k);
i32 Stg_glow_init(Ps1Address record, const FlightFx& k);
i32 Stg_glow_draw(Ps1Address record, const FlightFx& k);
void Stg_burst_spawn(i32 x, i32 y, i32 z);
i32 Stg_burst_step(Ps1Address record, const FlightFx& k);
i32 Stg_burst_draw(Ps1Address sprite);

}  // namespace stg
