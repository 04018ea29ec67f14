/*
 * Remembers which map cells the player has been near and draws them, as a small window beside the
 * HUD or over the full screen. A set bit means unseen: a new game fills the bits with 0xFF, and
 * walking clears them. Map_overlay_select_stage_row has to find the area's row first, since
 * marking and drawing test the state word and use the row index, cell types and bits it stores.
 * Primitives are linked in at one ordering table entry, so what is linked later is drawn earlier
 * and the drawing code runs from front to back.
 */
#include "game/render/automap.h"

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

constexpr u32 kMarkCells = 1, kDrawCells = 2;
constexpr u32 kSaveVisitCopy = kSaveImageAddr + 0x1280;

const AutomapRow& current_row() {
  return ps1_rec<AutomapRow>(kAutomapRowsAddr + sizeof(AutomapRow) * ps1_r32(kAutomapRowIndex));
}

// MENDED: the console used a row's visited-bits address as it stood; a row
// of bad data marked cells anywhere in RAM. The area's bits must lie inside
// MapVisitBits.
Ps1Address checked_bits(Ps1Address bits, u32 width, u32 height) {
  const u32 cells = width * height;
  if (cells == 0) return bits;  // no cell is ever read or marked
  const u32 bytes = (cells - 1) / 8 + 1;
  // The start is tested first, so the subtraction giving the room left cannot go below zero. 121
  // cells need 120 / 8 + 1 = 16 bytes.
  if (bits < kMapVisitBitsAddr || bits - kMapVisitBitsAddr > kMapVisitBytes ||
      bytes > kMapVisitBitsAddr + kMapVisitBytes - bits)
    ps1_fatal("automap: visited bits at 0x%08X (%u bytes) outside MapVisitBits", bits, bytes);
  return bits;
}

// QUIRK: the bit is picked by the column alone, not by the cell index, so in
// areas whose width is not a multiple of 8 cells share bits; saves hold the
// bits as this marks them.
Ps1Address cell_byte(Ps1Address bits, i32 x, i32 z, u32 width) {
  // Callers have already rejected cells off the grid. In an area 10 cells wide, (8, 0) is index 8
  // and (0, 1) is index 10: both fall in byte 1 and both use bit 0x80, so seeing one shows the
  // other.
  return bits + static_cast<u32>(x + static_cast<i32>(width) * z) / 8;
}
u8 cell_bit(i32 x) { return static_cast<u8>(0x80 >> (x & 7)); }

// The shift by 9 divides by 512 and rounds down: 1300 units past the origin is cell 2, and 1 unit
// before it is cell -1. The result is not clamped to the grid.
void player_cell(const AutomapRow& r, i32* x, i32* z) {
  *x = c_sra(c_sub(static_cast<i16>(ps1_r16(kPlayerRecordAddr + 0x14)), r.origin_x), 9);
  *z = c_sra(c_sub(static_cast<i16>(ps1_r16(kPlayerRecordAddr + 0x18)), r.origin_z), 9);
}

i32 lo16(u32 w) { return static_cast<i16>(w); }
i32 hi16(u32 w) { return static_cast<i16>(w >> 16); }
constexpr u32 pair(i32 a, i32 b) { return (static_cast<u32>(a) & 0xFFFF) | static_cast<u32>(b) << 16; }

void link_overlay(Ps1Address p) { ot_link_after(frame_current_buffer() + kDisplayBufferOtEntry2, p); }

// Limits the primitives linked before it, which are drawn after it, up to the next area change.
void draw_area(i32 x, i32 y, i32 w, i32 h) {
  const Ps1Address p = prim_take(12);
  const VramRect r{c_s16(x), c_s16(y), c_s16(w), c_s16(h)};
  SetDrawArea(prim_words(p), &r);
  link_overlay(p);
}

// The arrow's corner r pixels out from (cx, cy) at angle a: x by sine, y by cosine, rounded.
u32 arrow_corner(i32 cx, i32 cy, i32 r, i32 a) {
  return xy_word(cx + c_sra(c_add(c_mul(r, rsin(a)), 2048), 12), cy + c_sra(c_add(c_mul(r, rcos(a)), 2048), 12));
}

// The texture cell of a cell type: a column u and a row v of 6 x 6 texels.
void cell_texture(u32 type, u32* u, u32* v) {
  // Type 1 takes column 1 but type 2 takes 17, because column 9 is kept for type 10 and for types
  // outside 1 to 19. Types 11 to 19 reuse the columns of 1 to 9 at v 137.
  auto column = [](u32 t) { return t == 1 ? 1u : 8 * t + 1; };
  if (type >= 1 && type <= 9) {
    *u = column(type);
    *v = 129;
  } else if (type >= 11 && type <= 19) {
    *u = column(type - 10);
    *v = 137;
  } else {
    *u = 9;
    *v = type == 10 ? 137 : 129;
  }
}

void clamp_scroll(Ps1Address a, i32 delta) {
  i32 v = c_add(static_cast<i16>(ps1_r16(a)), delta);
  if (v < -32) v = -32;
  if (v > 32) v = 32;
  ps1_w16(a, static_cast<u16>(v));
}

}  // namespace

void Map_visit_init(i32 continue_game) {
  // Continuing takes the bits from the save image, which must be loaded by then. Otherwise all
  // bits are set, which hides the whole map.
  if (continue_game != 0) {
    func_800176DC(kSaveVisitCopy, kMapVisitBitsAddr, kMapVisitBytes / 32);
    return;
  }
  for (u32 i = 0; i < kMapVisitBytes; ++i) ps1_w8(kMapVisitBitsAddr + i, 0xFF);
}
PC_R4_FN(Map_visit_init, PLACEHOLDER)

void Map_overlay_select_stage_row(Ps1Address cell_types) {
  // Cleared before the search, so an area without a row or cell types leaves marking and drawing
  // off instead of showing the last area.
  ps1_w32(kAutomapWord, 0);
  if (cell_types == 0) return;
  const u8 stage = static_cast<u8>(ps1_r8(kGameStateBlockAddr + 0x50));
  const u8 area = ps1_r8(kGameStateBlockAddr + 0x51);
  for (u32 i = 0; i < kAutomapRows; ++i) {
    const AutomapRow& r = ps1_rec<AutomapRow>(kAutomapRowsAddr + sizeof(AutomapRow) * i);
    if (r.stage == 0xFF) return;
    if (r.stage != stage || r.area != area) continue;
    const Ps1Address bits = checked_bits(r.visited_bits, r.width, r.height);
    ps1_w32(kAutomapRowIndex, i);
    ps1_w32(kAutomapCellTypes, cell_types);
    ps1_w32(kAutomapWord, kMarkCells | kDrawCells);
    ps1_w32(kAutomapBits, bits);
    return;
  }
}
PC_R4_FN(Map_overlay_select_stage_row, PLACEHOLDER)

void Map_clear_near_bits() {
  if ((ps1_r32(kAutomapWord) & kMarkCells) == 0) return;
  const AutomapRow& r = current_row();
  const Ps1Address bits = checked_bits(ps1_r32(kAutomapBits), r.width, r.height);
  i32 px, pz;
  player_cell(r, &px, &pz);
  for (u32 k = 0; k < 9; ++k) {
    const i32 x = px + static_cast<i8>(ps1_r8(kAutomapNeighbourDx + k));
    const i32 z = pz + static_cast<i8>(ps1_r8(kAutomapNeighbourDz + k));
    // Neighbours past an edge are skipped; a column beyond the width would otherwise land in the
    // next row's cells.
    if (x < 0 || z < 0 || x >= r.width || z >= r.height) continue;
    const Ps1Address b = cell_byte(bits, x, z, r.width);
    ps1_w8(b, static_cast<u8>(ps1_r8(b) & ~cell_bit(x)));
  }
}
PC_R4_FN(Map_clear_near_bits, PLACEHOLDER)

void Map_step_stage_marker() {
  Map_clear_near_bits();
  Map_stage_marker_draw();
}
PC_R4_FN(Map_step_stage_marker, PLACEHOLDER)

void Map_stage_marker_draw() {
  if (ps1_r8(kMarkerOffByte) != 0 || (ps1_r32(kAutomapWord) & kDrawCells) == 0) return;
  ps1_w32(kAutomapCellSize, 6);
  i32 ox = 8, oy = 96;
  if (ps1_r32(kHudHidden) != 0) {
    ox = static_cast<i32>(ps1_r32(kHudOffsetX));
    oy = static_cast<i32>(ps1_r32(kHudOffsetY));
  } else {
    ps1_w32(kHudOffsetX, 8);
    ps1_w32(kHudOffsetY, 96);
  }
  // The grid is 11 cells of 6 pixels, 66 across, and the window is 54, so one cell is cut off on
  // every side. From origin (8, 96) the window covers x 14 to 68 and y 36 to 90, with the player's
  // cell centred at (41, 63).
  const i32 rx = ox + 6, ry = oy - 60;
  if (rx + 54 < 0) return;
  i32 px, pz;
  player_cell(current_row(), &px, &pz);
  Map_view_draw_cells(pair(ox, oy), pair(11, 11), pair(px - 5, pz - 5), pair(rx, ry), pair(54, 54));
  // Linked last, so it is drawn before the clip is set and lies behind the cells.
  Map_draw_marker_frame(rx, ry, 54, 54);
}
PC_R4_FN(Map_stage_marker_draw, PLACEHOLDER)

void Map_view_draw_cells(u32 origin, u32 size, u32 first_cell, u32 clip_xy, u32 clip_wh) {
  // The origin is the bottom left corner of the first cell, and rows climb the screen as z grows.
  // Callers set the cell size and test the draw bit first.
  const i32 clip_x = lo16(clip_xy), clip_y = hi16(clip_xy), clip_w = lo16(clip_wh), clip_h = hi16(clip_wh);
  if (clip_x + clip_w < 0) return;
  const i32 ox = lo16(origin), oy = hi16(origin), fx = lo16(first_cell), fz = hi16(first_cell);
  const AutomapRow& r = current_row();
  const i32 cell = static_cast<i32>(ps1_r32(kAutomapCellSize));
  const u32 buffer = scratch<u8>(kScratchBufferIndex);

  // The player's arrow, then the buffer's whole area for what is drawn after the cells.
  i32 px, pz;
  player_cell(r, &px, &pz);
  const i32 cx = ox + (px - fx) * cell + cell / 2, cy = oy - (pz - fz) * cell - cell + cell / 2;
  const i32 yaw = static_cast<i16>(ps1_r16(kPlayerRecordAddr + 0x56));
  const Ps1Address arrow = prim_take(36);
  u32* a = prim_words(arrow);
  // The first two corners sit 128 apart in angle at radius 6 and make the narrow yellow tip; the
  // red tail corners lie 1536 to either side at radius 4. At yaw 0 the tip points down the screen,
  // towards lower z.
  a[0] = 8u << 24;
  a[1] = 0x3800FFFFu;
  a[2] = arrow_corner(cx, cy, 6, -yaw - 64);
  a[3] = 0x0000FFFFu;
  a[4] = arrow_corner(cx, cy, 6, 64 - yaw);
  a[5] = 0x000000FFu;
  a[6] = arrow_corner(cx, cy, 4, -yaw - 1536);
  a[7] = 0x000000FFu;
  a[8] = arrow_corner(cx, cy, 4, 1536 - yaw);
  link_overlay(arrow);
  const VramRect& whole = ps1_rec<VramRect>(kAutomapDrawAreas + 8 * buffer);
  draw_area(whole.x, whole.y, whole.w, whole.h);

  const Ps1Address bits = checked_bits(ps1_r32(kAutomapBits), r.width, r.height);
  const Ps1Address types = ps1_r32(kAutomapCellTypes);
  for (i32 i = 0; i < hi16(size); ++i)
    for (i32 j = 0; j < lo16(size); ++j) {
      const i32 x = fx + j, z = fz + i;
      if (x < 0 || z < 0 || x >= r.width || z >= r.height) continue;
      if (ps1_r8(cell_byte(bits, x, z, r.width)) & cell_bit(x)) continue;
      u32 u, v;
      cell_texture(ps1_r8(types + static_cast<u32>(x + r.width * z)), &u, &v);
      const i32 sx = ox + cell * j, sy = oy - cell * i - cell;
      const Ps1Address p = prim_take(40);
      u32* q = prim_words(p);
      q[0] = 9u << 24;
      q[1] = 0x2EC0C0C0u;
      q[2] = xy_word(sx, sy);
      // The palette id rides in the high half of this texture word, and the texture page in that
      // of the next one.
      q[3] = 0x3E74u << 16 | v << 8 | u;
      q[4] = xy_word(sx + cell, sy);
      q[5] = 13u << 16 | v << 8 | (u + 6);
      q[6] = xy_word(sx, sy + cell);
      q[7] = (v + 6) << 8 | u;
      q[8] = xy_word(sx + cell, sy + cell);
      q[9] = (v + 6) << 8 | (u + 6);
      link_overlay(p);
    }
  // Drawn first of all: the clip for the cells, in the buffer's half of video memory.
  draw_area(clip_x, clip_y + (buffer == 1 ? 256 : 0), clip_w, clip_h);
}
PC_R4_FN(Map_view_draw_cells, PLACEHOLDER)

void Map_draw_marker_frame(i32 x, i32 y, i32 w, i32 h) {
  const Ps1Address p = prim_take(24);
  u32* q = prim_words(p);
  q[0] = 5u << 24;
  q[1] = 0x2A808080u;
  q[2] = xy_word(x, y);
  q[3] = xy_word(x + w, y);
  q[4] = xy_word(x, y + h);
  q[5] = xy_word(x + w, y + h);
  link_overlay(p);
}
PC_R4_FN(Map_draw_marker_frame, PLACEHOLDER)

void Map_backdrop_draw(i32) {
  const Ps1Address halves[2] = {kAutomapBackdropTop, kAutomapBackdropBottom};
  for (u32 k = 0; k < 2; ++k) {
    const i32 y = 120 * static_cast<i32>(k);
    const Ps1Address p = prim_take(36);
    u32* q = prim_words(p);
    q[0] = 8u << 24;
    // The mask drops the top byte of the stored colour, which would otherwise spoil the 0x38
    // command byte.
    q[1] = 0x38000000u | (ps1_r32(halves[k]) & 0x00FFFFFFu);
    q[2] = xy_word(0, y);
    q[3] = ps1_r32(halves[k] + 4) & 0x00FFFFFFu;
    q[4] = xy_word(320, y);
    q[5] = ps1_r32(halves[k] + 8) & 0x00FFFFFFu;
    q[6] = xy_word(0, y + 120);
    q[7] = ps1_r32(halves[k] + 12) & 0x00FFFFFFu;
    q[8] = xy_word(320, y + 120);
    link_overlay(p);
  }
}
PC_R4_FN(Map_backdrop_draw, PLACEHOLDER)

void Map_view_state(Ps1Address block) {
  GameStateBlock& b = ps1_rec<GameStateBlock>(block);
  const Ps1Address control = kPlayerRecordAddr + 0xBD;
  // The first call sets up and draws nothing; the map appears from the next one. Bit 0x40 of the
  // control byte stays set until the map closes.
  if (b.sub_state == 0) {
    Map_view_reset();
    ps1_w8(control, static_cast<u8>(ps1_r8(control) | 0x40));
    Moji_work_stop_all();
    Screen_fx_clear_slots();
    Fade_start_task(0);
    for (i32 voice : {16, 22, 23}) Sound_key_off_voice(voice);
    b.sub_state = 1;
    return;
  }
  if (b.sub_state != 1) return;
  Map_view_update();
  // Either bit of the mask closes the map, after it has been drawn once more.
  if ((ps1_r16(kPad1PressedMask) & 0x1001) == 0) return;
  Player_resume_sounds(kPlayerRecordAddr);
  ps1_w8(control, static_cast<u8>(ps1_r8(control) & ~0x40));
  Moji_work_stop_all();
  Screen_fx_stop(-1);
  b.state = kStatePlay;
  b.sub_state = 1;
}
PC_R4_FN(Map_view_state, PLACEHOLDER)

void Map_view_update() {
  if ((ps1_r32(kAutomapWord) & kDrawCells) == 0) return;
  const u16 held = ps1_r16(kPad1HeldMask);
  if (held & 0x0010) clamp_scroll(kAutomapScrollY, -2);
  if (held & 0x0040) clamp_scroll(kAutomapScrollY, 2);
  if (held & 0x0080) clamp_scroll(kAutomapScrollX, -2);
  if (held & 0x0020) clamp_scroll(kAutomapScrollX, 2);
  ps1_w32(kAutomapCellSize, 6);
  const AutomapRow& r = current_row();
  const i32 sx = static_cast<i16>(ps1_r16(kAutomapScrollX)), sy = static_cast<i16>(ps1_r16(kAutomapScrollY));
  // Centres the area on (160, 120), at 3 pixels per cell to either side: 20 by 10 cells unscrolled
  // start at (100, 150) and reach (220, 90).
  Map_view_draw_cells(pair(160 + sx - 3 * r.width, 120 + sy + 3 * r.height), pair(r.width, r.height), 0,
                      pair(0, 0), pair(320, 240));
  // Linked after the cells so that it is drawn behind them.
  Map_backdrop_draw(0);
}
PC_R4_FN(Map_view_update, PLACEHOLDER)

void Map_view_reset() {
  ps1_w16(kAutomapScrollX, 0);
  ps1_w16(kAutomapScrollY, 0);
}
PC_R4_FN(Map_view_reset, PLACEHOLDER)
