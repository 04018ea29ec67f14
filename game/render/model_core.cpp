/*
 * Draws the models standing on visible map tiles, and the sections of jointed and placed models,
 * as textured primitives linked into the depth-ordered world table. For tiles, a walk empties a
 * visibility set, picks a mesh by view depth and calls a routine through a table indexed by draw
 * mode and mesh form. That routine loads the mesh's texture words into the scratchpad before its
 * entries are drawn face by face. The scratchpad also carries the arguments of the quad splitter,
 * so those slots must be filled before it is called. Model-set sections take a separate path that
 * transforms their vertices first and then builds triangles and quads by index.
 */
#include "game/render/model_core.h"

#include <algorithm>
#include <cstring>

#include "game/render/map_grid.h"

namespace {


// Both limits are inclusive on the nearer side: depth 2800 takes the near mesh, 2801 to 7200 the
// middle one, 7201 and beyond the far one.
constexpr i32 kMeshNearDepth = 2800;
constexpr i32 kMeshFarDepth = 7200;

// Packed words keep counts or flags in their top byte, so it is cut off before the segment is put
// back: 0x05123456 becomes 0x80123456.
inline Ps1Address seg80(u32 a) { return PS1_KSEG0 | (a & 0x00FFFFFFu); }

// The texture words of a mesh into the work slots. Modes 0, 2 and 3 copy
// three words whatever the count (QUIRK: a mesh with fewer copies the start
// of its entries); mode 1 copies the mesh's own count.
void copy_tex_words(Ps1Address mesh, bool all) {
  const u32 n = ps1_r32(mesh) & 0xFF;
  u32 count = 3;
  if (all) {
    // MENDED: mode 1 copied all N words (up to 255, over +0x1C8..+0x5C4 of
    // the scratchpad); an entry can only select one of the first 16.
    count = std::min(n, kModelTexWordSlots);
  }
  const u8* src = stage_bytes(mesh + 4, 4 * count);
  for (u32 i = 0; i < count; ++i) scratch<u32>(kScratchModelTexWords + 4 * i) = rec_load<u32>(src, 4 * i);
}

// Skips the header and the mesh's full texture-word count, even when fewer words were copied: a
// count of 3 puts the entries at mesh + 16.
inline Ps1Address mesh_entries(Ps1Address mesh) { return mesh + 4 + 4 * (ps1_r32(mesh) & 0xFF); }
inline u32 mesh_entry_count(Ps1Address mesh) { return (ps1_r32(mesh) >> 8) & 0x3F; }

// Screen bounds of a face in pixels, both ends inclusive.
struct FaceBox {
  i32 x0, x1, y0, y1;
};
inline FaceBox screen_box(const u32 sxy[4]) {
  FaceBox b{sx_of(sxy[0]), sx_of(sxy[0]), sy_of(sxy[0]), sy_of(sxy[0])};
  for (int i = 1; i < 4; ++i) {
    b.x0 = std::min(b.x0, sx_of(sxy[i]));
    b.x1 = std::max(b.x1, sx_of(sxy[i]));
    b.y0 = std::min(b.y0, sy_of(sxy[i]));
    b.y1 = std::max(b.y1, sy_of(sxy[i]));
  }
  return b;
}

// The see-through test of modes 1 and 2: a face near the screen centre that
// lies before the player lets the player show through it.
inline bool covers_player(const u32 sxy[4]) {
  // Overlap is judged on the bounding box against columns 151 to 169 and rows 121 to 159, so a
  // slanted face can pass without touching that area itself.
  const FaceBox b = screen_box(sxy);
  return b.x1 > 150 && b.x0 <= 169 && b.y1 > 120 && b.y0 <= 159;
}

// The unsigned casts turn negative coordinates into huge values, so one compare per axis checks
// both ends of the 320 by 240 screen.
inline bool on_screen(u32 sxy) {
  return static_cast<u32>(sx_of(sxy)) <= 319 && static_cast<u32>(sy_of(sxy)) <= 239;
}
// Tests the midpoint of two corners without dividing. Corners at x -100 and 500 are both off
// screen, but their sum of 400 is within 639, so a large face spanning the screen is kept.
inline bool pair_on_screen(u32 a, u32 b) {
  return static_cast<u32>(sx_of(a) + sx_of(b)) <= 639 && static_cast<u32>(sy_of(a) + sy_of(b)) <= 479;
}

// A face small enough on screen to draw as one quad.
inline bool small_on_screen(i32 area, const u32 s[4]) {
  // The area is the cross product of the first three corners, twice the triangle's area. Up to 512
  // the face stays whole whatever its shape, and above 2048 it does not pass here.
  if (area <= 512) return true;
  if (area > 2048) return false;
  // Between the limits the quad must be nearly a parallelogram, where plain texture mapping
  // distorts little. Half the difference of the diagonal sums must lie in -3 to 3: a difference of
  // 4 gives 2 + 3 = 5 and passes, 8 gives 7 and fails.
  const u32 dx = static_cast<u32>(c_sra(sx_of(s[0]) + sx_of(s[3]) - sx_of(s[1]) - sx_of(s[2]), 1) + 3);
  const u32 dy = static_cast<u32>(c_sra(sy_of(s[0]) + sy_of(s[3]) - sy_of(s[1]) - sy_of(s[2]), 1) + 3);
  return dx <= 6 && dy <= 6;
}

// Modes 0 and 3 behave alike here. Mode 1 skips the screen test and uses head faces as slot
// markers, mode 2 adds silhouettes of back faces, and modes 1 and 2 can make a face see-through. A
// non-continuation face sets the chain point that the continuation faces after it are linked to,
// so faces must be handled in stored order.
template <int kMode>
void model_draw_entry(Ps1Address entry) {
  const u32 w0 = ps1_r32(entry);
  const u32 w1 = ps1_r32(entry + 4);
  const u32 tex = scratch<u32>(kScratchModelTexWords + 4 * ((w0 >> 24) & 15));
  // The texture word holds the palette in its high half and the texture page in its low half. Both
  // are moved to the high half because they share a primitive word with a 16-bit UV pair.
  const u32 palette = tex & 0xFFFF0000u;
  const u32 tpage = tex << 16;
  scratch<u32>(kScratchModelPalette) = palette;
  scratch<u32>(kScratchModelTpage) = tpage;

  const u32 ss = scratch<u8>(kScratchScaleShift);
  // The entry's own shift and the global scale shift add up, while the origin takes only the
  // global one. With shift 4, scale 0 and origin y 100, a y byte of 10 gives 100 - 160 = -60.
  const u32 vshift = (w0 >> 28) + ss;
  const i32 ox = c_sll(scratch<i16>(kScratchModelOrigin), ss);
  const i32 oy = c_sll(scratch<i16>(kScratchModelOrigin + 2), ss);
  const i32 oz = c_sll(scratch<i16>(kScratchModelOrigin + 4), ss);
  const i32 player_depth = scratch<i32>(kScratchPlayerDepth);
  const u8* depth_cue = &scratch<u8>(kScratchModelDepthCue);

  const u32 count = w1 >> 24;
  const u8* faces = stage_bytes(seg80(w1), 16 * count);
  const u8* uvs = stage_bytes(seg80(w0), 8 * count);
  Ps1Address chain = kModelChainEmpty;

  for (u32 i = 0; i < count; ++i) {
    const u8* f = faces + 16 * i;
    const u32 fw = rec_load<u32>(f, 0);
    const bool cont = (fw & kFaceContinue) != 0;
    // A continuation whose head was dropped is dropped too, before any transform, since there is
    // nothing to link it after.
    if (cont && pc_hook_model_chain_no_head(chain)) continue;

    i32 vx[4], vy[4], vz[4];
    for (int v = 0; v < 4; ++v) {
      vx[v] = c_add(ox, c_sll(static_cast<i8>(f[4 + 3 * v]), vshift));
      vy[v] = c_sub(oy, c_sll(f[5 + 3 * v], vshift));
      vz[v] = c_add(oz, c_sll(static_cast<i8>(f[6 + 3 * v]), vshift));
      // These 16-bit copies are for Model_split_quad, which needs the untransformed corners to
      // subdivide the face.
      i16* mv = &scratch<i16>(kScratchModelVerts + 8 * v);
      mv[0] = c_s16(vx[v]);
      mv[1] = c_s16(vy[v]);
      mv[2] = c_s16(vz[v]);
    }
    for (u32 v = 0; v < 3; ++v) gte_vec(v, vx[v], vy[v], vz[v]);
    pc_gte_cmd(kGteRtpt);
    i32 area = gte_nclip();
    bool silhouette = false;
    if (area <= 0) {
      // An edge-on face is dropped in mode 2 even when double-sided; in the other modes a
      // double-sided one goes on with area 0.
      if (kMode == 2 && area == 0) {
        if (!cont) chain = kModelChainEmpty;
        continue;
      }
      if (fw & kFaceDoubleSided) {
        // The size test further down expects a positive area, so the sign is removed for a
        // double-sided face seen from behind.
        area = c_neg(area);
      } else if (kMode == 2) {
        silhouette = true;
      } else {
        if (!cont) chain = kModelChainEmpty;
        continue;
      }
    }

    // The screen points go into the next free primitive straight away.
    u32* pw = prim_peek(40);
    u32 s[4];
    // The three points must be read out before the fourth corner is transformed, because that
    // pushes the screen queue along by one. Its own result then appears in the last place.
    s[0] = pc_gte.data[GTE_SXY0];
    s[1] = pc_gte.data[GTE_SXY1];
    s[2] = pc_gte.data[GTE_SXY2];
    gte_vec(0, vx[3], vy[3], vz[3]);
    pc_gte_cmd(kGteRtps);
    s[3] = pc_gte.data[GTE_SXY2];
    pw[2] = s[0];
    pw[4] = s[1];
    pw[6] = s[2];
    pw[8] = s[3];
    for (int v = 0; v < 4; ++v) scratch<u32>(kScratchModelScreen + 4 * v) = s[v];
    // Keeps the face's colour and its semi-transparency bit and adds the textured-quad command
    // 0x2C. Bit 24 is masked off because in the face word it is the head flag, while in a command
    // it would turn colour shading off.
    u32 cmd = (fw & 0x02FFFFFFu) | 0x2C000000u;

    // A rejected head clears the chain so that its continuations go with it; a rejected
    // continuation leaves the chain to its siblings.
    auto reject = [&] {
      if (!cont) chain = kModelChainEmpty;
    };
    // A face is dropped when its four corners and the midpoints of both diagonals are outside the
    // screen.
    if (kMode != 1 && !(on_screen(s[0]) || on_screen(s[1]) || on_screen(s[2]) || on_screen(s[3]) ||
                        pair_on_screen(s[0], s[3]) || pair_on_screen(s[1], s[2]))) {
      reject();
      continue;
    }

    // Three corners and then one were pushed, so the four depth registers now hold corners 0 to 3
    // in order.
    const u32 z0 = gte_sz(0), z1 = gte_sz(1), z2 = gte_sz(2), z3 = gte_sz(3);
    const u32 zmax = std::max(std::max(z0, z1), std::max(z2, z3));
    const u32 zmin = std::min(std::min(z0, z1), std::min(z2, z3));
    u32 order;
    u32 cue_depth;
    if (!(fw & kFaceNoNearCull)) {
      if (zmax <= 192) {
        reject();
        continue;
      }
      // The usual sort depth lies halfway between the farthest corner and the mean. Depths 400,
      // 400, 800, 800 give (800 + 600) / 2 = 700, slot 87. A flat face would take 800 - 16 = 784,
      // slot 98. The cull above keeps the subtraction from going below zero.
      order = (fw & kFaceFlat) ? zmax - 16 : (zmax + ((z0 + z1 + z2 + z3) >> 2)) >> 1;
      cue_depth = order;
    } else {
      // Without the near cull, a flat face goes to the fixed slot 16000 / 8 = 2000. Its real
      // distance is lost there, so depth cueing uses the first corner instead.
      order = (fw & kFaceFlat) ? 16000 : zmax;
      cue_depth = (fw & kFaceFlat) ? z0 : order;
    }

    if (silhouette) {
      // Mode 2: a back face seen past the player is drawn as a dark shape.
      if (!(static_cast<i32>(zmin) > player_depth && !(fw & kFaceHead))) {
        reject();
        continue;
      }
      // The corner points were written through pw at the peeked address, so p must be that same
      // block. Taking another primitive between the peek and this call would separate them.
      const Ps1Address p = prim_take(40);
      const u16* uv = reinterpret_cast<const u16*>(uvs + 8 * i);
      pw[0] = 9u << 24;
      pw[1] = 0x2C010101u;
      pw[3] = uv[0] | palette | scratch<u32>(kScratchModelPalOffset);
      pw[5] = uv[1] | tpage;
      pw[7] = uv[2];
      pw[9] = uv[3];
      // Sorted by its farthest corner and drawn whole, without the split test. A head silhouette
      // still becomes the chain point for its continuations.
      world_ot_link(zmax >> 3, p);
      if (!cont) chain = p;
      continue;
    }

    if (kMode != 0 && kMode != 3 && !(fw & kFaceNoNearCull) && static_cast<i32>(zmax) < player_depth &&
        covers_player(s))
      cmd |= scratch<u32>(kScratchSeeThrough);

    if (!cont) {
      if (kMode == 1 && (fw & kFaceHead)) {
        // Not drawn: only names the slot its continuations go to.
        const Ps1Address slot = world_ot_slot(order >> 3);
        // The chain can hold a table slot as well as a primitive. A slot of 0 means there is no
        // place to link to, so the continuations are dropped as well.
        chain = slot != 0 ? slot : kModelChainEmpty;
        continue;
      }
      // Depth cueing is worked out for non-continuation faces. A continuation keeps the colour of
      // its own face word but uses the palette offset last left in the scratchpad, so this write
      // must come before the continuations are drawn.
      cmd = gte_dpcs(cmd);
      // One table byte covers 512 depth units at scale 0: depth 1300 reads entry 2. The mask wraps
      // the index after 32 entries, and the shift lines the byte up with the palette half of the
      // word.
      scratch<u32>(kScratchModelPalOffset) = static_cast<u32>(depth_cue[(cue_depth >> (9 + ss)) & 31]) << 16;
    }
    const u32 pal_offset = scratch<u32>(kScratchModelPalOffset);
    scratch<u32>(kScratchModelCommand) = cmd;

    // The no-split flag spares a face from splitting only while its nearest corner is beyond depth
    // 384; closer than that, the size test decides.
    bool whole = ((fw & kFaceNoSplitFar) && zmin > 384) || small_on_screen(area, s);
    // In mode 1 a face with the head bit gets this far only as a continuation. With the no-split
    // flag it is drawn whole even at close range.
    if (kMode == 1 && (fw & kFaceNoSplitFar) && (fw & kFaceHead)) whole = true;
    const u16* uv = reinterpret_cast<const u16*>(uvs + 8 * i);
    if (whole) {
      const Ps1Address p = prim_take(40);
      pw[0] = 9u << 24;
      pw[1] = cmd;
      pw[3] = uv[0] | palette | pal_offset;
      pw[5] = uv[1] | tpage;
      pw[7] = uv[2];
      pw[9] = uv[3];
      // The chain does not move on here, so several continuations are linked after the same head
      // and not after one another.
      if (cont) {
        ot_link_after(chain, p);
      } else {
        world_ot_link(order >> 3, p);
        chain = p;
      }
    } else {
      // These are the last of the splitter's arguments; the corners, screen points, command,
      // palette and page were stored earlier. A continuation is split at the chain point instead
      // of at a depth slot of its own.
      scratch<Ps1Address>(kScratchModelSlot) = cont ? chain : world_ot_slot(order >> 3);
      for (int v = 0; v < 4; ++v) scratch<u16>(kScratchModelUvs + 2 * v) = uv[v];
      const Ps1Address last = Model_split_quad();
      // For a split head, the address the splitter returns becomes the point where its
      // continuations are linked.
      if (!cont) chain = last;
    }
  }
}

template <int kMode>
void model_draw_block(Ps1Address mesh) {
  // The entries look up their texture words in the scratchpad, so the copy has to come first. The
  // next mesh overwrites them.
  copy_tex_words(mesh, kMode == 1);
  const Ps1Address entries = mesh_entries(mesh);
  const u32 n = mesh_entry_count(mesh);
  for (u32 e = 0; e < n; ++e) model_draw_entry<kMode>(entries + 8 * e);
}

template <int kMode>
void model_draw_sections(Ps1Address mesh, i32 depth) {
  copy_tex_words(mesh, kMode == 1);
  const Ps1Address entries = mesh_entries(mesh);
  // Each axis chooses one of two opposite entries: z picks 0 when the eye is before the origin and
  // 2 otherwise, x picks 3 or 1. Eye z 100 against origin 500 and eye x 900 against 200 gives the
  // pair 0 and 1.
  const bool eye_before_z = scratch<i16>(kScratchEye + 4) < scratch<i16>(kScratchModelOrigin + 4);
  const bool eye_before_x = scratch<i16>(kScratchEye) < scratch<i16>(kScratchModelOrigin);
  static constexpr u8 kOrder[2][2][2] = {{{1, 2}, {2, 3}}, {{0, 1}, {0, 3}}};
  const u8* first = kOrder[eye_before_z][eye_before_x];
  model_draw_entry<kMode>(entries + 8 * first[0]);
  model_draw_entry<kMode>(entries + 8 * first[1]);
  // This form uses fixed entry numbers and ignores the count in the header, so the mesh must hold
  // entries 0 to 5. Entry 4 is drawn from every side, entry 5 only up to the depth limit in the
  // scratchpad.
  model_draw_entry<kMode>(entries + 8 * 4);
  if (depth <= scratch<i32>(kScratchPlayerSection5)) model_draw_entry<kMode>(entries + 8 * 5);
}

// Walks one visibility set and draws the models of its tiles.
void walk_models(Ps1Address set, i32 mode) {
  ps1_w32(set, ps1_r32(set) & 0x7FFFFFFFu);  // tile 0 is never drawn
  const Ps1Address tiles = scratch<u32>(kScratchGridTiles);
  const u32 ss = scratch<u8>(kScratchScaleShift);
  for (u32 w = 0; w < 64; ++w) {
    u32 bits = ps1_r32(set + 4 * w);
    if (bits == 0) continue;
    // The set is consumed by the walk: a word is cleared once its bits are held locally, so the
    // set must be filled again before the next draw.
    ps1_w32(set + 4 * w, 0);
    for (u32 b = 0; b < 32; ++b) {
      if (!(bits & (0x80000000u >> b))) continue;
      // Bits count from the top of the word: word 2 with bit 0x04000000 set, five places down, is
      // tile 69.
      const Ps1Address tile = tiles + sizeof(MapTile) * (32 * w + b);
      const u32 xy = ps1_r32(tile);
      const u32 za = ps1_r32(tile + 4);
      scratch<u32>(kScratchModelOrigin) = xy;
      scratch<u32>(kScratchModelOrigin + 4) = za;
      gte_vec(0, static_cast<i16>(xy), static_cast<i16>(xy >> 16), static_cast<i16>(za));
      pc_gte_cmd(kGteMvmvaRtv0Tr);
      // Only the depth of the tile's origin is needed, so one matrix product replaces a full
      // projection. The shift takes the scale back out before the compare with the mesh limits.
      const i32 d = c_sra(gte_mac(3), ss);
      const u32 lod = d > kMeshFarDepth ? 2 : d <= kMeshNearDepth ? 0 : 1;
      const Ps1Address record = seg80(ps1_r32(tile + 8));
      // A non-zero tile attribute selects the mesh list at +24, zero the one at +36. The middle
      // mesh of a tile without attribute is therefore read from +40.
      const u32 mesh = ps1_r32(record + ((za >> 16) != 0 ? 24 : 36) + 4 * lod);
      // Mode 2 with a sections-form mesh gives index 9. Modes from 4 up would read past the 16
      // table entries, hence the check before the call.
      const u32 index = static_cast<u32>(mode) << 2 | mesh >> 31;
      if (index >= kModelRoutineEntries)
        ps1_fatal("model routine table: primitive mode %d is past its %u entries", mode, kModelRoutineEntries);
      game_table_fn<void(Ps1Address, i32)>(kModelRoutineTableAddr, index, "model routine table")(seg80(mesh), d);
    }
  }
}

}  // namespace

// The empty marker is 1, which is not an address that can be linked after, so continuations must
// ask this first.
u32 pc_hook_model_chain_no_head(Ps1Address chain) { return chain == kModelChainEmpty ? 1 : 0; }

// Takes its input from the scratchpad slots that the entry routine filled for the current face,
// and returns the address that later continuations are linked after.
Ps1Address Model_split_quad() {
  GridPoint c[4];
  for (int i = 0; i < 4; ++i) {
    const i16* mv = &scratch<i16>(kScratchModelVerts + 8 * i);
    c[i] = GridPoint{mv[0], mv[1], mv[2], scratch<u16>(kScratchModelUvs + 2 * i),
                     scratch<u32>(kScratchModelScreen + 4 * i)};
  }
  return split_quad_build(c, scratch<u32>(kScratchModelSlot), &scratch<u8>(kScratchModelSplitIndex),
                          scratch<u32>(kScratchModelCommand),
                          scratch<u32>(kScratchModelPalette) | scratch<u32>(kScratchModelPalOffset),
                          scratch<u32>(kScratchModelTpage));
}
PC_R4_FN(Model_split_quad, PLACEHOLDER)

Ps1Address Model_split_quad_copy() { return Model_split_quad(); }
PC_R4_FN(Model_split_quad_copy, PLACEHOLDER)

void Model_draw_entry_mode0(Ps1Address entry) { model_draw_entry<0>(entry); }
PC_R4_FN(Model_draw_entry_mode0, PLACEHOLDER)
void Model_draw_entry_mode1(Ps1Address entry) { model_draw_entry<1>(entry); }
PC_R4_FN(Model_draw_entry_mode1, PLACEHOLDER)
void Model_draw_entry_mode2(Ps1Address entry) { model_draw_entry<2>(entry); }
PC_R4_FN(Model_draw_entry_mode2, PLACEHOLDER)
void Model_draw_entry_mode3(Ps1Address entry) { model_draw_entry<3>(entry); }
PC_R4_FN(Model_draw_entry_mode3, PLACEHOLDER)

void Model_draw_block_mode0(Ps1Address mesh, i32) { model_draw_block<0>(mesh); }
PC_R4_FN(Model_draw_block_mode0, PLACEHOLDER)
void Model_draw_block_mode1(Ps1Address mesh, i32) { model_draw_block<1>(mesh); }
PC_R4_FN(Model_draw_block_mode1, PLACEHOLDER)
void Model_draw_block_mode2(Ps1Address mesh, i32) { model_draw_block<2>(mesh); }
PC_R4_FN(Model_draw_block_mode2, PLACEHOLDER)
void Model_draw_block_mode3(Ps1Address mesh, i32) { model_draw_block<3>(mesh); }
PC_R4_FN(Model_draw_block_mode3, PLACEHOLDER)

void Model_draw_sections_mode0(Ps1Address mesh, i32 depth) { model_draw_sections<0>(mesh, depth); }
PC_R4_FN(Model_draw_sections_mode0, PLACEHOLDER)
void Model_draw_sections_mode1(Ps1Address mesh, i32 depth) { model_draw_sections<1>(mesh, depth); }
PC_R4_FN(Model_draw_sections_mode1, PLACEHOLDER)
void Model_draw_sections_mode2(Ps1Address mesh, i32 depth) { model_draw_sections<2>(mesh, depth); }
PC_R4_FN(Model_draw_sections_mode2, PLACEHOLDER)
void Model_draw_sections_mode3(Ps1Address mesh, i32 depth) { model_draw_sections<3>(mesh, depth); }
PC_R4_FN(Model_draw_sections_mode3, PLACEHOLDER)

void Map_walk_models_mode01(Ps1Address set, i32 mode) { walk_models(set, mode); }
PC_R4_FN(Map_walk_models_mode01, PLACEHOLDER)
void Map_walk_models_mode23(Ps1Address set, i32 mode) { walk_models(set, mode); }
PC_R4_FN(Map_walk_models_mode23, PLACEHOLDER)

void Map_draw_visible_models() {
  const u32 mode = scratch<u8>(kScratchPrimMode);
  if (mode == 0 || mode == 1) {
    // Mode 0 is a mix: the far set is drawn in mode 0 with a split depth of 1024, the near set in
    // mode 1. The split depth is passed through the scratchpad, so it must be set before either
    // walk.
    scratch<i16>(kScratchSplitDepth) = mode == 0 ? 1024 : 0;
    Map_walk_models_mode01(kVisFarSetAddr, static_cast<i32>(mode));
    Map_walk_models_mode01(kVisNearSetAddr, 1);
  } else {
    scratch<i16>(kScratchSplitDepth) = 0;
    Map_walk_models_mode23(kVisFarSetAddr, static_cast<i32>(mode));
    Map_walk_models_mode23(kVisNearSetAddr, static_cast<i32>(mode));
  }
}
PC_R4_FN(Map_draw_visible_models, PLACEHOLDER)

// Model-set sections: the caller has loaded the matrices, the colour word
// (+0xE4) and the palette offset (+0xE0).
namespace {

// Vertices are transformed once and then shared by index, so the vertex loop must finish before
// any face is built. With bounded set, a primitive deeper than 4095 is still taken from the buffer
// but not linked, so it is not drawn; the deepest slot is then 4095 / 2 = 2047.
void section_draw(Ps1Address section, bool bounded) {
  const ModelSetSection& s = ps1_rec<ModelSetSection>(section);
  const u32 nv = s.vert_count;
  // QUIRK: a count that is not a multiple of 3 transforms the vertices after
  // the last as well, and past 128 vertices the screen points run into the
  // depths at +0x300: both stay inside RAM and the scratchpad.
  for (u32 i = 0; i < nv; i += 3) {
    for (u32 k = 0; k < 3; ++k) {
      const Ps1Address v = s.verts + 8 * (i + k);
      const u8* vb = stage_bytes(v, 6);
      gte_vec(k, rec_load<i16>(vb, 0), rec_load<i16>(vb, 2), rec_load<i16>(vb, 4));
    }
    pc_gte_cmd(kGteRtpt);
    for (u32 k = 0; k < 3; ++k) scratch<u32>(kScratchSectionScreen + 4 * (i + k)) = pc_gte.data[GTE_SXY0 + k];
    for (u32 k = 0; k < 3; ++k) scratch<u16>(kScratchSectionDepth + 2 * (i + k)) = c_u16(gte_sz(1 + k));
  }
  // The colour word is merged into the command word, so bits in its top byte would change the
  // command as well.
  const u32 color = scratch<u32>(kScratchSectionColor);
  const u32 palette = (s.tex_word & 0xFFFF0000u) | scratch<u32>(kScratchSectionPalOffset);
  // Bit 5 belongs to the page's blend mode: setting it turns averaging into addition. It matters
  // only for primitives drawn semi-transparent.
  const u32 tpage = ((s.tex_word & 0xFFFFu) | 0x20u) << 16;
  const u32 nt = s.tri_count;
  const u8* tris = nt ? stage_bytes(s.tris, 12 * nt) : nullptr;
  for (u32 t = 0; t < nt; ++t) {
    const u8* r = tris + 12 * t;
    const u32 a = r[8], b = r[9], c = r[10];
    gte_set_sxy(scratch<u32>(kScratchSectionScreen + 4 * a), scratch<u32>(kScratchSectionScreen + 4 * b),
                scratch<u32>(kScratchSectionScreen + 4 * c));
    // Faces turned away and faces without area are skipped before a primitive is taken.
    if (gte_nclip() <= 0) continue;
    // The three-point average reads depth registers 1 to 3, so register 0 is left alone; the quads
    // below fill all four.
    pc_gte.data[GTE_SZ1] = scratch<u16>(kScratchSectionDepth + 2 * a);
    pc_gte.data[GTE_SZ2] = scratch<u16>(kScratchSectionDepth + 2 * b);
    pc_gte.data[GTE_SZ3] = scratch<u16>(kScratchSectionDepth + 2 * c);
    pc_gte_cmd(kGteAvsz3);
    const u32 otz = pc_gte.data[GTE_OTZ];
    const Ps1Address p = prim_take(32);
    u32* w = prim_words(p);
    w[0] = 7u << 24;
    w[1] = 0x24000000u | color;
    w[2] = pc_gte.data[GTE_SXY0];
    w[3] = rec_load<u16>(r, 0) | palette;
    w[4] = pc_gte.data[GTE_SXY1];
    w[5] = rec_load<u16>(r, 2) | tpage;
    w[6] = pc_gte.data[GTE_SXY2];
    w[7] = rec_load<u16>(r, 4);
    if (!bounded || otz <= 4095) world_ot_link(otz / 2, p);
  }
  const u32 nq = s.quad_count;
  const u8* quads = nq ? stage_bytes(s.quads, 12 * nq) : nullptr;
  for (u32 q = 0; q < nq; ++q) {
    const u8* r = quads + 12 * q;
    const u32 a = r[8], b = r[9], c = r[10], d = r[11];
    gte_set_sxy(scratch<u32>(kScratchSectionScreen + 4 * a), scratch<u32>(kScratchSectionScreen + 4 * b),
                scratch<u32>(kScratchSectionScreen + 4 * c));
    // Facing is judged on the first three corners alone; the fourth does not take part.
    if (gte_nclip() <= 0) continue;
    pc_gte.data[GTE_SZ0] = scratch<u16>(kScratchSectionDepth + 2 * a);
    pc_gte.data[GTE_SZ1] = scratch<u16>(kScratchSectionDepth + 2 * b);
    pc_gte.data[GTE_SZ2] = scratch<u16>(kScratchSectionDepth + 2 * c);
    pc_gte.data[GTE_SZ3] = scratch<u16>(kScratchSectionDepth + 2 * d);
    pc_gte_cmd(kGteAvsz4);
    const u32 otz = pc_gte.data[GTE_OTZ];
    const Ps1Address p = prim_take(40);
    u32* w = prim_words(p);
    w[0] = 9u << 24;
    w[1] = 0x2C000000u | color;
    w[2] = pc_gte.data[GTE_SXY0];
    w[3] = rec_load<u16>(r, 0) | palette;
    w[4] = pc_gte.data[GTE_SXY1];
    w[5] = rec_load<u16>(r, 2) | tpage;
    w[6] = pc_gte.data[GTE_SXY2];
    w[7] = rec_load<u16>(r, 4);
    // The screen registers hold three points, so the fourth comes straight from the transformed
    // table.
    w[8] = scratch<u32>(kScratchSectionScreen + 4 * d);
    w[9] = rec_load<u16>(r, 6);
    if (!bounded || otz <= 4095) world_ot_link(otz / 2, p);
  }
}

// The 12-byte record or 8-byte vertex a ModelRef names.
Ps1Address ref_section(Ps1Address model_set, ModelRef ref) {
  const u32 mesh = ps1_r32(model_set + 112 + 4 * (ref >> 24));
  return mesh + kModelSetSectionsAt + 20 * ((ref >> 8) & 0xFF);
}
Ps1Address ref_record(Ps1Address model_set, ModelRef ref) {
  // A list byte of 0 means triangles and any other value quads. Reference 0x01010203 names mesh
  // slot 1, the section at mesh + 60, its quad list, and the record 36 bytes in. No part is
  // checked against the real counts.
  const Ps1Address sec = ref_section(model_set, ref);
  const u32 list = ps1_r32(sec + (((ref >> 16) & 0xFF) == 0 ? 4 : 8));
  return list + 12 * (ref & 0xFF);
}

}  // namespace

void Model_draw_jointed_block(Ps1Address section) { section_draw(section, false); }
PC_R4_FN(Model_draw_jointed_block, PLACEHOLDER)
void Model_block_draw(Ps1Address section) { section_draw(section, false); }
PC_R4_FN(Model_block_draw, PLACEHOLDER)
void Model_draw_block_bounded(Ps1Address section) { section_draw(section, true); }
PC_R4_FN(Model_draw_block_bounded, PLACEHOLDER)

u8* Model_table_entry(Ps1Address model_set, ModelRef ref) {
  const Ps1Address r = ref_record(model_set, ref);
  return const_cast<u8*>(stage_bytes(r, 12));
}
PC_R4_FN(Model_table_entry, PLACEHOLDER)

void Model_table_entry_set(Ps1Address model_set, ModelRef ref, Ps1Address source) {
  u8* dst = Model_table_entry(model_set, ref);
  const u8* src = stage_bytes(source, 8);
  // Eight bytes cover just the texture coordinates; the vertex indices from +8 on stay, so the
  // face keeps its shape and changes its picture.
  std::memmove(dst, src, 8);
}
PC_R4_FN(Model_table_entry_set, PLACEHOLDER)

u8* Model_secondary_table_entry(Ps1Address model_set, ModelRef ref) {
  // Reads the section's vertex list, so the list byte of the reference plays no part here.
  const Ps1Address sec = ref_section(model_set, ref);
  return const_cast<u8*>(stage_bytes(ps1_r32(sec + 16) + 8 * (ref & 0xFF), 8));
}
PC_R4_FN(Model_secondary_table_entry, PLACEHOLDER)

void Model_rows_copy_with_delta(Ps1Address model_set, u32 sections, i32 delta) {
  // Works on the first mesh of the set only. The low half of sections names the destination and
  // the high half the source: 0x00020005 copies section 2 to section 5.
  const u32 mesh = ps1_r32(model_set + 112);
  const Ps1Address dst = mesh + kModelSetSectionsAt + 20 * (sections & 0xFFFF);
  const Ps1Address src = mesh + kModelSetSectionsAt + 20 * (sections >> 16);
  // QUIRK: the counts are the destination's; a longer destination reads past
  // the source's lists (inside RAM).
  const u32 counts[2] = {ps1_r8(dst), ps1_r8(dst + 1)};
  for (u32 list = 0; list < 2; ++list) {
    const Ps1Address d = ps1_r32(dst + 4 + 4 * list);
    const Ps1Address s = ps1_r32(src + 4 + 4 * list);
    for (u32 i = 0; i < counts[list]; ++i) {
      // The delta is added to a whole word holding two UV pairs: 0x20083018 plus 0x00100010 gives
      // 0x20183028, moving both u values by 16. A byte that overflows carries into its neighbour.
      // The indices at +8 are not copied.
      ps1_w32(d + 12 * i, static_cast<u32>(c_add(static_cast<i32>(ps1_r32(s + 12 * i)), delta)));
      ps1_w32(d + 12 * i + 4, static_cast<u32>(c_add(static_cast<i32>(ps1_r32(s + 12 * i + 4)), delta)));
    }
  }
}
PC_R4_FN(Model_rows_copy_with_delta, PLACEHOLDER)
