// The stage's automap: per-area cell grids whose visited state is a bit set,
// marked around the player as he walks, drawn small beside the HUD (the stage
// marker) and full screen as a game state the player scrolls with the pad.
#pragma once
#include "game/core/gamecode.h"

// One area's row of the automap table (boot executable data).
struct AutomapRow {
  /* 0x00 */ u8 stage;  // 0xFF ends the table
  /* 0x01 */ u8 area;
  /* 0x02 */ u8 width;   // cells
  /* 0x03 */ u8 height;  // cells
  /* 0x04 */ u32 visited_bits;  // console address inside MapVisitBits
  /* 0x08 */ i16 origin_x;  // world units; a cell is 512
  /* 0x0A */ i16 origin_z;
};
QOR_AT(AutomapRow, stage, 0x00);
QOR_AT(AutomapRow, area, 0x01);
QOR_AT(AutomapRow, width, 0x02);
QOR_AT(AutomapRow, height, 0x03);
QOR_AT(AutomapRow, visited_bits, 0x04);
QOR_AT(AutomapRow, origin_x, 0x08);
QOR_AT(AutomapRow, origin_z, 0x0A);
QOR_SIZE(AutomapRow, 12);

// The HUD's sprite descriptors fill this same span, and its neighbours pin
// them there (see hud.h); the rows are read from it through this one
// constant until their own place is found.
inline constexpr Ps1Address kAutomapRowsAddr = 0x8008D19C;
inline constexpr u32 kAutomapRows = 64;

// Automap state words. The state word (kAutomapWord, bit 0 mark, bit 1 draw)
// is the game-state handlers' too.
inline constexpr Ps1Address kAutomapRowIndex = 0x80098794;   // u32
inline constexpr Ps1Address kAutomapCellTypes = 0x8009878C;  // u32: the overlay's byte per cell
inline constexpr Ps1Address kAutomapBits = 0x8009882C;       // u32: the area's visited bits
inline constexpr Ps1Address kAutomapCellSize = 0x80098034;   // u32 pixels
inline constexpr Ps1Address kAutomapScrollX = 0x800986F8;    // i16, -32..32
inline constexpr Ps1Address kAutomapScrollY = 0x800986FC;    // i16
// Boot executable data: the nine neighbour offsets, signed bytes.
inline constexpr Ps1Address kAutomapNeighbourDx = 0x80098038;
inline constexpr Ps1Address kAutomapNeighbourDz = 0x80098044;
inline constexpr Ps1Address kAutomapDrawAreas = 0x80098050;    // VramRect per display buffer
inline constexpr Ps1Address kAutomapBackdropTop = 0x8009806C;  // four colour words
inline constexpr Ps1Address kAutomapBackdropBottom = 0x8009807C;
inline constexpr Ps1Address kMarkerOffByte = 0x800C1B69;  // GameStateBlock +0x59

void Map_visit_init(i32 continue_game);
void Map_overlay_select_stage_row(Ps1Address cell_types);
void Map_clear_near_bits();
void Map_step_stage_marker();
void Map_stage_marker_draw();
// Origin, size (cells), first cell and clip rectangle as x | y << 16 words.
void Map_view_draw_cells(u32 origin, u32 size, u32 first_cell, u32 clip_xy, u32 clip_wh);
void Map_draw_marker_frame(i32 x, i32 y, i32 w, i32 h);
void Map_backdrop_draw(i32 ignored);
void Map_view_state(Ps1Address block);
void Map_view_update();
void Map_view_reset();
