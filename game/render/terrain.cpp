/*
 * Draws the flat ground tiles of the map grid and marks which placed tile models are in view. A
 * pass empties the near-tile queue, runs its chosen cells through Map_cell_cull, then settles the
 * two visibility sets and draws the queue. Negative cell words are terrain, which
 * Tile_draw_by_depth draws at once from one of three meshes or queues when close, so that
 * own-texture quads can be split; other words only set a visibility bit. Most state travels
 * through the scratchpad. Map_cell_cull relies on the unscaled translation being loaded, so
 * whoever loads the scaled one for drawing must put it back.
 */
#include "game/render/terrain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/actors/actors.h"
#include "game/render/camera.h"
#include "game/render/map_grid.h"
#include "game/render/model_core.h"
#include "game/render/world_draw.h"

namespace {


// The face currently being split: the model pass's face slots, free while
// the terrain is drawn.
constexpr Ps1Address kScratchFaceScreen = 0x1F800160;
constexpr Ps1Address kScratchFaceVerts = 0x1F800198;
constexpr Ps1Address kScratchFaceCommand = 0x1F800154;

// Unscaled view depths that choose the treatment of a terrain tile: up to 1024 it is queued, up to
// 2800 it uses mesh 0, up to 7200 mesh 1, and beyond that mesh 2.
constexpr i32 kQueueDepth = 1024;
constexpr i32 kNearDepth = 2800;
constexpr i32 kFarDepth = 7200;

// Drops the top byte, where mesh words keep a count or a shift, and leaves the address.
inline Ps1Address seg80(u32 a) { return PS1_KSEG0 | (a & 0x00FFFFFFu); }
// Cell 64 gives 64 * 512 - 32512 = 256, so world 0 is the border between cells 63 and 64. This is
// the 64 that reappears in the scan bounds.
inline i32 cell_centre(i32 cell) { return c_sub(c_mul(cell, 512), 0x7F00); }
// Bits 8-12 of the word count steps of 128 units, negated: 0x8300 holds 3 steps and gives -384.
inline i32 step_height(i32 word) { return c_neg(static_cast<i32>((static_cast<u32>(word) >> 1) & 0xF80)); }

struct Grid {
  // The first cell in memory is (x0, z0); x1 and z1 are exclusive, and width is the row stride in
  // cells.
  i32 x0, z0, x1, z1;
  i32 width;
  Ps1Address cells;
};
inline Grid grid() {
  return Grid{scratch<u8>(kScratchGridOriginX), scratch<u8>(kScratchGridOriginZ), scratch<u8>(kScratchGridEndX),
              scratch<u8>(kScratchGridEndZ),
              scratch<u16>(kScratchGridWidth), scratch<u32>(kScratchGridCells)};
}
inline i32 cell_word(const Grid& g, i32 col, i32 row) {
  // Sign extension turns bit 15 into the terrain test (word < 0). The index is not checked, so
  // callers must stay inside the grid bounds.
  return static_cast<i16>(ps1_r16(g.cells + 2 * static_cast<u32>(c_add(c_sub(col, g.x0), c_mul(c_sub(row, g.z0), g.width)))));
}

inline void load_raw_translation() { gte_load_translation(&scratch<i32>(kScratchViewTransRaw)); }
inline void load_scaled_translation() { gte_load_translation(&scratch<i32>(kScratchViewMatrix + 0x14)); }

// View x and depth of a world point under the loaded rotation and translation.
inline void view_of(i32 x, i32 y, i32 z) {
  // The results are left in MAC1 (x) and MAC3 (depth), to be read before the next coprocessor
  // command.
  gte_vec(0, x, y, z);
  pc_gte_cmd(kGteMvmvaRtv0Tr);
}

inline Ps1Address tile_mesh_set(i32 word) {
  // Bit 7 marks a tile with its own mesh set and texture; bits 2-6 then pick its table entry. The
  // other tiles share the default set.
  if (word & 0x80) return ps1_r32(kTileMeshTableAddr + 8 * ((static_cast<u32>(word) >> 2) & 31) + 4);
  return kDefaultTileMeshSetAddr;
}

inline u32 depth_cue_offset(i32 band) {
  // The byte lands in bits 16-23, the low byte of the palette half of a primitive's first texture
  // word.
  return static_cast<u32>(ps1_r8(kLiveEnvironmentAddr + (static_cast<u32>(band) & 31))) << 16;
}

bool g_warned_tile_index = false;

// Both variants project, cull and shade each face alike. The subdivided one also splits
// own-texture quads through Tile_split_quad and gives up the tile at the first back-facing quad. A
// face flagged as a continuation is linked right behind the last base face, so it is painted over
// it.
template <bool kSubdivided>
void tile_draw(Ps1Address mesh_uvs, Ps1Address position, i32 word) {
  const u32 uv_word = ps1_r32(mesh_uvs);
  const u32 face_word = ps1_r32(mesh_uvs + 4);
  const u32 ss = scratch<u8>(kScratchScaleShift);
  // Vertex offsets are signed bytes, widened by the mesh's own shift (top four bits of the UV
  // word) plus the view's scale shift. The position gets only the scale shift, which is why the
  // scaled translation must be loaded.
  const u32 vshift = (uv_word >> 28) + ss;
  const i32 cx = c_sll(ps1_load<i16>(position), ss);
  const i32 cy = c_sll(ps1_load<i16>(position + 2), ss);
  const i32 cz = c_sll(ps1_load<i16>(position + 4), ss);
  const bool own_texture = (word & 0x80) != 0;
  const bool near_uvs = (word & 0x8000) != 0;
  const u32 pal_offset = scratch<u32>(kScratchTilePalOffset);
  // With this flag, tiles at height 0 or greater y all go to one far slot instead of being sorted
  // by depth.
  const bool ground_far = (scratch<u8>(kScratchEnvFlags) & 1) && cy >= 0;

  u32 palette, tpage, cell = 0, second = 0;
  if (own_texture) {
    // The word before the UV address carries the palette in its high half and the texture page in
    // its low half.
    const u32 tw = ps1_r32(mesh_uvs - 4);
    scratch<u32>(kScratchTileTexWord) = tw;
    palette = tw & 0xFFFF0000u;
    tpage = tw << 16;
  } else {
    const Ps1Address e = kTileTextureTableAddr + 8 * ((static_cast<u32>(word) >> 2) & 31);
    const u32 first = ps1_r32(e);
    second = ps1_r32(e + 4);
    scratch<u32>(kScratchTileTexWord) = first;
    scratch<u32>(kScratchTileEntryWord) = second;
    palette = first & 0xFFFF0000u;
    tpage = kTileTexturePage << 16;
    cell = first & 0xFF;
  }
  scratch<u32>(kScratchTilePalette) = palette;
  scratch<u32>(kScratchTileTpage) = tpage;

  const u32 count = face_word >> 24;
  const u8* faces = stage_bytes(seg80(face_word), 16 * count);
  const u8* uvs = stage_bytes(seg80(uv_word), 8 * count);
  const u32 rot = static_cast<u32>(word) & 3;
  // True while the last base face was drawn; otherwise its continuations have nothing to attach to
  // and are skipped.
  bool chain_ok = false;
  Ps1Address chain = 0;

  for (u32 i = 0; i < count; ++i) {
    const u8* f = faces + 16 * i;
    const u32 fw = rec_load<u32>(f, 0);
    const bool cont = (fw & kTileFaceContinue) != 0;
    const bool tri = (fw & kTileFaceTriangle) != 0;
    if (cont && !chain_ok) continue;

    i32 vx[4], vz[4];
    for (int v = 0; v < 4; ++v) {
      i32 dx = c_sll(static_cast<i8>(f[4 + 3 * v]), vshift);
      i32 dz = c_sll(static_cast<i8>(f[6 + 3 * v]), vshift);
      // Bit 0 turns the offset a quarter and bit 1 a half: (10, 4) becomes (4, -10) for 1, (-10,
      // -4) for 2 and (-4, 10) for 3.
      if (rot & 1) {
        const i32 t = dx;
        dx = dz;
        dz = c_neg(t);
      }
      if (rot & 2) {
        dx = c_neg(dx);
        dz = c_neg(dz);
      }
      vx[v] = c_add(cx, dx);
      vz[v] = c_add(cz, dz);
    }
    for (u32 v = 0; v < 3; ++v) gte_vec(v, vx[v], cy, vz[v]);
    pc_gte_cmd(kGteRtpt);
    i32 area = gte_nclip();
    if (area <= 0) {
      if (fw & kTileFaceDoubleSided) {
        area = c_neg(area);
      } else {
        if (kSubdivided && !tri) return;  // a back-facing quad ends the near tile
        // A culled base face takes its continuations with it.
        if (!cont) chain_ok = false;
        continue;
      }
    }

    // Only looks at the next free primitive. Nothing may call prim_take before the one below, or
    // pw and p would be different primitives.
    u32* pw = prim_peek(40);
    u32 s[4];
    // These must be saved before the fourth corner is projected, because that command shifts the
    // screen and depth queues.
    s[0] = pc_gte.data[GTE_SXY0];
    s[1] = pc_gte.data[GTE_SXY1];
    s[2] = pc_gte.data[GTE_SXY2];
    u32 zmax = std::max(std::max(gte_sz(1), gte_sz(2)), gte_sz(3));
    if (!tri) {
      gte_vec(0, vx[3], cy, vz[3]);
      pc_gte_cmd(kGteRtps);
      s[3] = pc_gte.data[GTE_SXY2];
      zmax = std::max(zmax, gte_sz(3));
    } else {
      s[3] = 0;
    }
    // Keeps the colour and the two low command bits, and replaces the face flags above them with
    // the textured triangle or quad command. The fade uses the depth cue of the corner projected
    // last.
    const u32 cmd = gte_dpcs((fw & 0x03FFFFFFu) | (tri ? 0x24000000u : 0x2C000000u));

    // Texture coordinates: the face's own, or a 32 x 32 cell of page 29.
    u32 uv[4];
    const u16* rec = reinterpret_cast<const u16*>(uvs + 8 * i);
    if (own_texture) {
      for (int v = 0; v < 4; ++v) uv[v] = rec[v];
    } else {
      u32 n = cell;
      // The four faces before the last four take their cells from the second word. With 12 faces,
      // faces 4-7 use bytes 0-3; with 6, faces 0 and 1 use bytes 2 and 3.
      if (near_uvs && count > 4 && i + 4 < count && i + 8 >= count) n = (second >> (8 * (i + 8 - count))) & 0xFF;
      // Cells lie eight to a row: cell 10 starts at u 64, v 32.
      const u32 cu = (n & 7) * 32, cv = (n >> 3) * 32;
      if (near_uvs) {
        for (int v = 0; v < 4; ++v)
          uv[v] = ((cu + (rec[v] & 0xFF)) & 0xFF) | ((cv + (rec[v] >> 8)) & 0xFF) << 8;
      } else {
        // Without near UVs, each face shows the whole cell, corner to corner (0 to 31).
        static constexpr u32 kFull[4] = {0x0000, 0x001F, 0x1F00, 0x1F1F};
        for (int v = 0; v < 4; ++v) uv[v] = ((cu + (kFull[v] & 0xFF)) | (cv + (kFull[v] >> 8)) << 8) & 0xFFFF;
      }
    }
    for (int v = 0; v < 4; ++v) scratch<u16>(kScratchTileUvs + 2 * v) = c_u16(uv[v]);

    // The farthest corner decides the slot, eight depth units to each. Depths from 32768 up fall
    // past the table and are dropped.
    const u32 slot_n = ground_far ? kFarBackgroundSlot : zmax >> 3;
    if (kSubdivided && own_texture && !tri) {
      for (int v = 0; v < 4; ++v) {
        i16* mv = &scratch<i16>(kScratchFaceVerts + 8 * v);
        mv[0] = c_s16(vx[v]);
        mv[1] = c_s16(cy);
        mv[2] = c_s16(vz[v]);
        scratch<u32>(kScratchFaceScreen + 4 * v) = s[v];
      }
      scratch<u32>(kScratchFaceCommand) = cmd;
      // A slot past the table gives 0. The pieces are still built but linked nowhere, and
      // continuations hung on them vanish too.
      scratch<Ps1Address>(kScratchTileChain) = cont ? chain : world_ot_slot(slot_n);
      const Ps1Address last = Tile_split_quad();
      // Continuations do not move the chain, so each goes directly behind the base, ahead of those
      // linked earlier.
      if (!cont) {
        chain = last;
        chain_ok = true;
      }
      continue;
    }

    // Triangles also take 40 bytes, though only the first 32 are filled.
    const Ps1Address p = prim_take(40);
    pw[0] = (tri ? 7u : 9u) << 24;
    pw[1] = cmd;
    pw[2] = s[0];
    pw[3] = palette | pal_offset | uv[0];
    pw[4] = s[1];
    pw[5] = tpage | uv[1];
    pw[6] = s[2];
    pw[7] = uv[2];
    if (!tri) {
      pw[8] = s[3];
      pw[9] = uv[3];
    }
    if (cont) {
      ot_link_after(chain, p);
    } else {
      world_ot_link(slot_n, p);
      chain = p;
      chain_ok = true;
      scratch<Ps1Address>(kScratchTileChain) = p;
    }
  }
}

// Step 7 of the pass: tiles marked in both sets are drawn from the far set only.
void finish_pass() {
  Memory_clear_mask_bits(kVisFarSetAddr, kVisNearSetAddr);
  // Runs after the cells are scanned, when the queue holds the close tiles of the whole pass.
  Map_draw_queued_tiles();
}

}  // namespace

// Tests one cell against depth limit and view width, then draws terrain or marks a model tile. The
// margin widens the test at every depth, to allow for a tile's size around its centre.
void Map_cell_cull(i32 column, i32 row, i32 word, i32 margin) {
  const i32 x = cell_centre(column);
  const i32 z = cell_centre(row);
  const bool terrain = word < 0;
  const Ps1Address tile = scratch<u32>(kScratchGridTiles) + sizeof(MapTile) * static_cast<u32>(word);
  const i32 y = terrain ? step_height(word) : ps1_load<i16>(tile + offsetof(MapTile, y));
  view_of(x, y, z);
  const i32 vz = gte_mac(3);
  const i32 vx = gte_mac(1);
  // The limit is stored as depth / 4, hence the shift.
  if (c_sra(vz, 2) >= scratch<i16>(kScratchDepthLimit)) return;
  // The half width grows by 106/256 of the depth, about 22.5 degrees to each side. At depth 4096
  // with margin 400 it is 1696 + 400 = 2096. Behind the eye only the margin counts, so close cells
  // there still pass.
  const i32 reach = c_add(margin, c_sra(c_mul(c_sra(std::max(vz, 0), 2), 106), 6));
  if (std::abs(static_cast<i64>(vx)) > reach) return;
  if (terrain) {
    Tile_draw_by_depth(column, row, word);
    return;
  }
  const u32 n = static_cast<u32>(word);
  if (n >= kVisibilityBits) {
    // MENDED: the sets hold 2,048 tiles; a higher index set a bit past them.
    if (!g_warned_tile_index) {
      std::fprintf(stderr, "pc_game: map tile %u is past the %u of the visibility sets; its model is not drawn\n", n,
                   kVisibilityBits);
      g_warned_tile_index = true;
    }
    return;
  }
  const Ps1Address set = vz < scratch<i16>(kScratchSplitDepth) ? kVisNearSetAddr : kVisFarSetAddr;
  const Ps1Address w = set + 4 * (n >> 5);
  // Bits run from the top down: tile 33 is 0x40000000 in word 1. The OR lets several cells name
  // the same tile.
  ps1_w32(w, ps1_r32(w) | (0x80000000u >> (n & 31)));
}
PC_R4_FN(Map_cell_cull, PLACEHOLDER)

void Tile_draw_by_depth(i32 column, i32 row, i32 word) {
  const i32 x = cell_centre(column);
  const i32 y = step_height(word);
  const i32 z = cell_centre(row);
  view_of(x, y, z);
  const i32 vz = gte_mac(3);
  const Ps1Address set = tile_mesh_set(word);
  u32 lod;
  // Clearing bit 15 makes tile_draw use whole-cell UVs; only mesh 0 and queued tiles keep the full
  // word.
  i32 draw_word = word & 0x7FFF;
  if (vz > kFarDepth) {
    lod = 2;
  } else if (vz > kNearDepth) {
    lod = 1;
  } else if (vz > kQueueDepth) {
    lod = 0;
    draw_word = word;
  } else {
    const u32 n = ps1_r32(kTileDrawQueueCountAddr);
    // When the queue is full, the tile is left out of this pass.
    if (n < kTileDrawQueueMax) {
      // Column 70, row 65 and word 0x8304 pack to 0x46418304.
      ps1_w32(kTileDrawQueueAddr + 4 * n,
              static_cast<u32>(column) << 24 | (static_cast<u32>(row) & 0xFF) << 16 | c_u16(word));
      ps1_w32(kTileDrawQueueCountAddr, n + 1);
    }
    return;
  }
  scratch<u32>(kScratchTilePalOffset) = depth_cue_offset(c_sra(vz, 9));
  i16* origin = &scratch<i16>(kScratchTileOrigin);
  origin[0] = c_s16(x);
  origin[1] = c_s16(y);
  origin[2] = c_s16(z);
  const Ps1Address mesh = ps1_r32(set + 24 + 4 * lod);
  // tile_draw shifts coordinates by the scale, so it needs the scaled translation; the next cell's
  // depth test needs the raw one again.
  load_scaled_translation();
  Tile_draw(mesh + 8, kScratchTileOrigin, draw_word);
  load_raw_translation();
}
PC_R4_FN(Tile_draw_by_depth, PLACEHOLDER)

void Tile_draw(Ps1Address mesh_uvs, Ps1Address position, i32 word) { tile_draw<false>(mesh_uvs, position, word); }
PC_R4_FN(Tile_draw, PLACEHOLDER)

void Tile_draw_subdivided(Ps1Address mesh_uvs, Ps1Address position, i32 word) {
  tile_draw<true>(mesh_uvs, position, word);
}
PC_R4_FN(Tile_draw_subdivided, PLACEHOLDER)

Ps1Address Tile_split_quad() {
  // All input comes from scratchpad slots that tile_draw fills just before the call, except the
  // palette offset, which is set before the tile is drawn. The returned last sub-quad becomes the
  // chain for continuations.
  GridPoint c[4];
  for (int i = 0; i < 4; ++i) {
    const i16* mv = &scratch<i16>(kScratchFaceVerts + 8 * i);
    c[i] = GridPoint{mv[0], mv[1], mv[2], scratch<u16>(kScratchTileUvs + 2 * i), scratch<u32>(kScratchFaceScreen + 4 * i)};
  }
  return split_quad_build(c, scratch<u32>(kScratchTileChain), &scratch<u8>(kScratchTileSplitIndex),
                          scratch<u32>(kScratchFaceCommand),
                          scratch<u32>(kScratchTilePalette) | scratch<u32>(kScratchTilePalOffset),
                          scratch<u32>(kScratchTileTpage));
}
PC_R4_FN(Tile_split_quad, PLACEHOLDER)

void Map_draw_queued_tiles() {
  const u32 n = std::min(ps1_r32(kTileDrawQueueCountAddr), kTileDrawQueueMax);
  for (u32 i = 0; i < n; ++i) {
    const u32 q = ps1_r32(kTileDrawQueueAddr + 4 * i);
    const i32 word = static_cast<i16>(q & 0xFFFF);
    const i32 x = cell_centre(static_cast<i32>(q >> 24));
    const i32 y = step_height(word);
    const i32 z = cell_centre(static_cast<i32>((q >> 16) & 0xFF));
    load_raw_translation();
    // Depth is measured again because the queue stores only the cell and its word. It can be
    // negative here, since a tile slightly behind the eye may still be queued.
    view_of(x, y, z);
    scratch<u32>(kScratchTilePalOffset) = depth_cue_offset(c_div(gte_mac(3), 512));
    i16* origin = &scratch<i16>(kScratchTileOrigin);
    origin[0] = c_s16(x);
    origin[1] = c_s16(y);
    origin[2] = c_s16(z);
    const Ps1Address mesh = ps1_r32(tile_mesh_set(word) + 24);
    load_scaled_translation();
    Tile_draw_subdivided(mesh + 8, kScratchTileOrigin, word);
  }
  load_raw_translation();
}
PC_R4_FN(Map_draw_queued_tiles, PLACEHOLDER)

namespace {

inline bool in_near_window(i32 col, i32 row) {
  const i16* nw = &scratch<i16>(kScratchNearWindow);
  // The slots hold first column, first row, end column and end row; the ends are exclusive.
  return col >= nw[0] && col < nw[2] && row >= nw[1] && row < nw[3];
}
inline i32 camera_yaw() { return ps1_rec<CameraRecord>(kCameraRecordAddr).view_angles[1]; }

}  // namespace

namespace {

// The view wedge, one line of cells at a time: rows (each a run of columns)
// or columns (each a run of rows). The runs widen by the two edge slopes
// from the line K cells ahead of the eye.
void scan_wedge(bool by_rows, i32 col0, i32 col1, i32 row0, i32 row1) {
  const Grid g = grid();
  // True for yaw from 2560 up through the wrap to 511 (4096 to a turn). It swaps the slopes so
  // that a is always the low edge of the run and b the high one.
  const bool alt = (c_sra(c_sub(camera_yaw(), 512), 8) & 8) != 0;
  const i32 a = scratch<i16>(alt ? kScratchEdgeSlope1 : kScratchEdgeSlope2);
  const i32 b = scratch<i16>(alt ? kScratchEdgeSlope2 : kScratchEdgeSlope1);
  // Includes the 64-cell bias. 62 is used when looking towards higher lines and 65 towards lower
  // ones, so the wedge starts slightly behind the eye either way.
  const i32 k = (alt == by_rows) ? 62 : 65;
  const i32 eye_x = c_div(c_add(scratch<i16>(kScratchEye), 256), 512);
  const i32 eye_z = c_div(c_add(scratch<i16>(kScratchEye + 4), 256), 512);
  // Lines run along the scan axis; runs across it.
  const i32 run_eye = by_rows ? eye_x : eye_z;
  const i32 line_eye = by_rows ? eye_z : eye_x;
  const i32 line0 = by_rows ? row0 : col0, line1 = by_rows ? row1 : col1;
  const i32 run0 = by_rows ? col0 : row0, run1 = by_rows ? col1 : row1;
  const i32 d = c_sub(c_add(k, line_eye), line0);
  i32 pa = c_mul(d, a), pb = c_mul(d, b);
  for (i32 line = line0; line < line1; ++line) {
    // The run is five cells wide at the start and then spreads. Four lines on, with slopes near
    // 1695 and -1695, the offsets are -1 and 1, giving cells 60 to 66 from the eye. Clamping keeps
    // cell_word inside the grid.
    const i32 lo = std::clamp(c_add(c_add(run_eye, c_div(pa, 4096)), 61), run0, run1);
    const i32 hi = std::clamp(c_add(c_add(run_eye, c_div(pb, 4096)), 66), run0, run1);
    for (i32 run = lo; run < hi; ++run) {
      const i32 col = by_rows ? run : line, row = by_rows ? line : run;
      // Map_draw_tiles handles these cells itself; without the skip they would be drawn twice.
      if (in_near_window(col, row)) continue;
      const i32 w = cell_word(g, col, row);
      if (w != 0) Map_cell_cull(col, row, w, 400);
    }
    pa = c_sub(pa, a);
    pb = c_sub(pb, b);
  }
}

}  // namespace

void Map_scan_rows(i32 col0, i32 col1, i32 row0, i32 row1) { scan_wedge(true, col0, col1, row0, row1); }
PC_R4_FN(Map_scan_rows, PLACEHOLDER)

void Map_scan_columns(i32 col0, i32 col1, i32 row0, i32 row1) { scan_wedge(false, col0, col1, row0, row1); }
PC_R4_FN(Map_scan_columns, PLACEHOLDER)

void Map_draw_tiles() {
  // Must come before any cell is tested, since Tile_draw_by_depth appends to this count.
  ps1_w32(kTileDrawQueueCountAddr, 0);
  load_raw_translation();
  const u32 ss = scratch<u8>(kScratchScaleShift);
  const bool alt = (scratch<u8>(kScratchEnvFlags) & 4) && ss <= 2;
  scratch<i16>(kScratchDepthLimit) = c_s16(static_cast<i32>(ps1_r32((alt ? kDepthLimitTableAltAddr : kDepthLimitTableAddr) + 4 * ss)));

  const CameraRecord& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
  const i32 pitch = cam.view_angles[0];
  const i32 yaw = cam.view_angles[1];
  const Grid g = grid();
  const i32 eye_x = scratch<i16>(kScratchEye);
  const i32 eye_z = scratch<i16>(kScratchEye + 4);

  i32 sy = rsin(yaw), cy = rcos(yaw);
  if (sy == 4096) sy = 4095;
  if (sy == -4096) sy = -4095;
  if (cy == 4096) cy = 4095;
  if (cy == -4096) cy = -4095;
  const i32 cp = std::abs(rcos(pitch));
  const i32 r = 2 * cp;
  // The box to scan is centred ahead of the eye and shrinks as the view tilts. Level at yaw 0 from
  // the origin, the centre is column 64, row 79 and w is 16, giving columns 48-79 and rows 63-94
  // before grid limits. Straight down it is empty.
  const i32 ahead_col = c_add(c_div(c_add(eye_x, c_div(c_mul(sy, r), 4096)), 512), 64);
  const i32 ahead_row = c_add(c_div(c_add(eye_z, c_div(c_mul(cy, r), 4096)), 512), 64);
  const i32 w = cp / 256;
  const i32 col0 = std::max(ahead_col - w, g.x0), col1 = std::min(ahead_col + w, g.x1);
  const i32 row0 = std::max(ahead_row - w, g.z0), row1 = std::min(ahead_row + w, g.z1);

  // The near window surrounds the look-at point and grows as the view tilts: 6 cells across when
  // level, 28 when straight down.
  const i32 u = std::abs(rsin(pitch)) / 352;
  const i32 at_col = c_div(c_add(cam.look_at[0], 256), 512);
  const i32 at_row = c_div(c_add(cam.look_at[2], 256), 512);
  i16* nw = &scratch<i16>(kScratchNearWindow);
  nw[0] = c_s16(std::max(at_col + 61 - u, g.x0));
  nw[2] = c_s16(std::min(at_col + 67 + u, g.x1));
  nw[1] = c_s16(std::max(at_row + 61 - u, g.z0));
  nw[3] = c_s16(std::min(at_row + 67 + u, g.z1));

  const i32 a = c_angle(yaw - 256), b = c_angle(yaw + 256);
  // Rows are scanned when the view is within 45 degrees of the z axis, columns otherwise. Each
  // edge then stays within about 67.5 degrees of the scan axis, so the divisor cannot reach zero
  // and the slope fits 16 bits. A slope of 4096 is one cell per line.
  if (c_sra(c_sub(yaw, 512), 8) & 4) {
    scratch<i16>(kScratchEdgeSlope1) = c_s16(c_div(c_sll(rsin(a) + 1, 12), -rcos(a) - 1));
    scratch<i16>(kScratchEdgeSlope2) = c_s16(c_div(c_sll(rsin(b) + 1, 12), -rcos(b) - 1));
    Map_scan_rows(col0, col1, row0, row1);
  } else {
    scratch<i16>(kScratchEdgeSlope1) = c_s16(c_div(c_sll(rcos(a) + 1, 12), -rsin(a) - 1));
    scratch<i16>(kScratchEdgeSlope2) = c_s16(c_div(c_sll(rcos(b) + 1, 12), -rsin(b) - 1));
    Map_scan_columns(col0, col1, row0, row1);
  }

  for (i32 row = nw[1]; row < nw[3]; ++row)
    for (i32 col = nw[0]; col < nw[2]; ++col) Map_cell_cull(col, row, cell_word(g, col, row), 600);
  finish_pass();
}
PC_R4_FN(Map_draw_tiles, PLACEHOLDER)

void Map_window_draw() {
  ps1_w32(kTileDrawQueueCountAddr, 0);
  load_raw_translation();
  const Grid g = grid();
  // Tests the whole grid window without a wedge, with a wider margin. The depth limit is not set
  // here: the value already in the scratchpad applies.
  for (i32 row = g.z0; row < g.z1; ++row)
    for (i32 col = g.x0; col < g.x1; ++col) Map_cell_cull(col, row, cell_word(g, col, row), 800);
  finish_pass();
}
PC_R4_FN(Map_window_draw, PLACEHOLDER)
