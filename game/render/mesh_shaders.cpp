/*
 * Turns model faces into GPU packets: vertices go through the GTE, the screen points fill a
 * packet, and the averaged depth picks the ordering table slot it is linked into. The section
 * looks take new packets and link them into the world table, while the prebuilt draws patch
 * packets stored in the part's own block and link them into a local table. The stage drivers
 * reject a model by depth, choose one of three meshes and load its matrix before running a look.
 * Looks rely on the GTE matrices and the scratchpad palette word being set beforehand.
 */
#include "game/render/mesh_shaders.h"

#include <cstddef>

#include "game/core/core.h"
#include "game/render/jointed_models.h"

namespace {

// Counts faces left out because their depth fell outside the local table; it keeps growing until
// it is reset.
u32 g_local_ot_dropped = 0;

// Compared with a quarter of the screen depth: 700 still uses mesh 0, 701 uses mesh 1, and 1801
// uses mesh 2.
constexpr i32 kNearMeshDepth = 700;
constexpr i32 kFarMeshDepth = 1800;

// A section's face arrays, 12 bytes a face: four texture coordinate pairs, then four vertex
// indices from byte 8. An array with a zero count is null, which holds because the face loops then
// never run.
struct SectionView {
  const ModelSetSection& s;
  const u8* tris;
  const u8* quads;
  explicit SectionView(Ps1Address section)
      : s(ps1_rec<ModelSetSection>(section)),
        tris(s.tri_count ? stage_bytes(s.tris, 12u * s.tri_count) : nullptr),
        quads(s.quad_count ? stage_bytes(s.quads, 12u * s.quad_count) : nullptr) {}
  // Vertices lie 8 bytes apart, but only the first 6 are read. Face indices are single bytes, so a
  // face reaches vertices 0 to 255.
  void load(u32 n, u32 index) const {
    const u8* v = stage_bytes(s.verts + 8 * index, 6);
    gte_vec(n, rec_load<i16>(v, 0), rec_load<i16>(v, 2), rec_load<i16>(v, 4));
  }
  // RTPT of the face's first three vertices.
  void project3(const u8* r) const {
    load(0, r[8]);
    load(1, r[9]);
    load(2, r[10]);
    pc_gte_cmd(kGteRtpt);
  }
  // The result is OR-ed over a texture coordinate, whose packet word carries the palette in its
  // upper half. The depth offset is read here, so it must be in the scratchpad before the look
  // starts.
  u32 palette() const { return (s.tex_word & 0xFFFF0000u) | scratch<u32>(kScratchSectionPalOffset); }
};

inline u16 uv_at(const u8* r, u32 n) { return rec_load<u16>(r, 2 * n); }

// The screen points of the last RTPT, and the fourth vertex's by RTPS.
struct Screen4 {
  u32 s[4];
};
Screen4 project4(const SectionView& v, const u8* r) {
  // The three points are copied first because RTPS shifts the screen point queue and would lose
  // the oldest. It also adds the fourth depth, which AVSZ4 needs.
  Screen4 o{{pc_gte.data[GTE_SXY0], pc_gte.data[GTE_SXY1], pc_gte.data[GTE_SXY2], 0}};
  v.load(0, r[11]);
  pc_gte_cmd(kGteRtps);
  o.s[3] = pc_gte.data[GTE_SXY2];
  return o;
}

inline u32 otz() { return pc_gte.data[GTE_OTZ]; }

u32 colour_word(const u8* table, u32 n) { return rec_load<u32>(table, 4 * n); }

// The gouraud-textured looks: indexed colours (by vertex index) or sequential
// ones (in face order).
template <bool kSequential>
void draw_tinted(Ps1Address section, Ps1Address colours, u32 tint) {
  const SectionView v(section);
  const u32 nt = v.s.tri_count, nq = v.s.quad_count;
  const u8* table = nullptr;
  if (kSequential) {
    // Three colours per triangle, then four per quad: 2 triangles and 1 quad take 10 words, and
    // the quad starts at word 6.
    if (nt + nq) table = stage_bytes(colours, 4 * (3 * nt + 4 * nq));
  } else if (v.s.vert_count) {
    table = stage_bytes(colours, 4u * v.s.vert_count);
  }
  auto colour = [&](const u8* r, u32 face_base, u32 n) {
    if (kSequential) return mesh_tint(colour_word(table, face_base + n), tint);
    const u32 index = r[8 + n];
    // Indices past the section's vertex count read on through RAM.
    return mesh_tint(rec_load<u32>(stage_bytes(colours + 4 * index, 4), 0), tint);
  };
  const u32 tex = v.s.tex_word & 0xFFFFu;
  // Bits 5 and 6 of a texture page select the semi-transparency mode. The indexed look forces mode
  // 0; the sequential one sets bit 5 and keeps bit 6.
  const u32 tpage = (kSequential ? (tex | 0x20u) : (tex & ~0x60u)) << 16;
  const u32 palette = v.palette();
  // The indexed look lets the tint's top byte add command bits: 0x02 there turns 0x34 into the
  // semi-transparent 0x36. The quad mask leaves out 0x08, which 0x3C already contains.
  const u32 tri_cmd = kSequential ? 0x36000000u : (tint & 0xCB000000u) | 0x34000000u;
  const u32 quad_cmd = kSequential ? 0x3E000000u : (tint & 0xC3000000u) | 0x3C000000u;
  for (u32 t = 0; t < nt; ++t) {
    const u8* r = v.tris + 12 * t;
    // There is no winding test in this look, so faces turned away are drawn too.
    v.project3(r);
    pc_gte_cmd(kGteAvsz3);
    const Ps1Address p = prim_take(40);
    u32* w = prim_words(p);
    // The tag's top byte counts the words after it: 40 bytes are 10 words, hence 9.
    w[0] = 9u << 24;
    w[1] = colour(r, 3 * t, 0) | tri_cmd;
    w[2] = pc_gte.data[GTE_SXY0];
    w[3] = uv_at(r, 0) | palette;
    w[4] = colour(r, 3 * t, 1);
    w[5] = pc_gte.data[GTE_SXY1];
    w[6] = uv_at(r, 1) | tpage;
    w[7] = colour(r, 3 * t, 2);
    w[8] = pc_gte.data[GTE_SXY2];
    w[9] = uv_at(r, 2);
    // Two neighbouring depths share a slot of the world table: 100 and 101 both go to 50.
    world_ot_link(otz() / 2, p);
  }
  for (u32 q = 0; q < nq; ++q) {
    const u8* r = v.quads + 12 * q;
    v.project3(r);
    const Screen4 s = project4(v, r);
    pc_gte_cmd(kGteAvsz4);
    const Ps1Address p = prim_take(52);
    u32* w = prim_words(p);
    const u32 base = 3 * nt + 4 * q;
    w[0] = 12u << 24;
    w[1] = colour(r, base, 0) | quad_cmd;
    w[2] = s.s[0];
    w[3] = uv_at(r, 0) | palette;
    w[4] = colour(r, base, 1);
    w[5] = s.s[1];
    w[6] = uv_at(r, 1) | tpage;
    w[7] = colour(r, base, 2);
    w[8] = s.s[2];
    w[9] = uv_at(r, 2);
    w[10] = colour(r, base, 3);
    w[11] = s.s[3];
    w[12] = uv_at(r, 3);
    world_ot_link(otz() / 2, p);
  }
}

// Links a face of the player's parts into the local table at depth OTZ - base.
void local_link(Ps1Address table, Ps1Address prim) {
  // The unsigned comparison below also catches faces nearer than the base: depth 90 with base 100
  // gives -10, which becomes a huge index and is dropped.
  const i32 index = c_sub(static_cast<i32>(otz()), static_cast<i32>(ps1_r32(kLocalOtBaseAddr)));
  if (static_cast<u32>(index) >= kLocalOtEntries) {
    ++g_local_ot_dropped;
    return;
  }
  ot_link_after(table + 4 * static_cast<u32>(index), prim);
}

template <bool kQuads>
void draw_prebuilt(Ps1Address part, Ps1Address table, Ps1Address verts) {
  const PlayerMeshPart& mp = ps1_rec<PlayerMeshPart>(part);
  const u32 count = kQuads ? mp.quad_count : mp.tri_count;
  if (count == 0) return;
  constexpr u32 kPrimWords = kQuads ? 10 : 8;
  // A face is two copies of its packet followed by one word of vertex indices: 17 words for a
  // triangle, 21 for a quad.
  constexpr u32 kFaceWords = 2 * kPrimWords + 1;
  const Ps1Address block = PS1_KSEG0 | ((kQuads ? mp.quads : mp.tris) & 0x00FFFFFFu);
  stage_bytes(block, 4 * kFaceWords * count);
  // Selects which of the two copies is patched, so it must be 0 or 1; 2 would land on the index
  // word.
  const u32 buffer = scratch<u8>(kScratchBufferIndex);
  auto load = [verts](u32 n, u32 index) {
    const u8* v = stage_bytes(verts + 8 * index, 6);
    gte_vec(n, rec_load<i16>(v, 0), rec_load<i16>(v, 2), rec_load<i16>(v, 4));
  };
  for (u32 f = 0; f < count; ++f) {
    const Ps1Address face = block + 4 * kFaceWords * f;
    const u32 index = ps1_r32(face + 4 * 2 * kPrimWords);
    const Ps1Address prim = face + 4 * kPrimWords * buffer;
    load(0, index & 0xFF);
    load(1, (index >> 8) & 0xFF);
    load(2, (index >> 16) & 0xFF);
    pc_gte_cmd(kGteRtpt);
    // A face turned away or seen edge-on is skipped before its packet is touched or linked.
    if (gte_nclip() <= 0) continue;
    u32* w = prim_words(prim);
    // Only the points are replaced; the texture coordinates in words 5 and 7 stay as stored in the
    // block.
    w[2] = pc_gte.data[GTE_SXY0];
    w[4] = pc_gte.data[GTE_SXY1];
    w[6] = pc_gte.data[GTE_SXY2];
    if (kQuads) {
      load(0, index >> 24);
      pc_gte_cmd(kGteRtps);
      w[8] = pc_gte.data[GTE_SXY2];
      pc_gte_cmd(kGteAvsz4);
    } else {
      pc_gte_cmd(kGteAvsz3);
    }
    // The packet is used again on later draws, so bits 16-18 are cleared first; otherwise the old
    // and new palette offsets would be OR-ed together.
    w[3] = (w[3] & ~0x70000u) | scratch<u32>(kScratchSectionPalOffset);
    // The added bit turns a triangle command into a quad command, so one scratchpad colour word
    // serves both shapes.
    w[1] = scratch<u32>(kScratchSectionColor) | (kQuads ? 0x08000000u : 0u);
    w[0] = (kPrimWords - 1) << 24 | (w[0] & 0x00FFFFFFu);
    local_link(table, prim);
  }
}

// The stage drivers: place the record's model by its matrix, then one look.
template <class Look>
void stage_model(Ps1Address placed, i32 flags, Look look) {
  const PlacedModelRecord& pm = ps1_rec<PlacedModelRecord>(placed);
  gte_load_view();
  gte_vec(0, pm.pos[0], pm.pos[1], pm.pos[2]);
  // Projects only the model's origin, with the view matrix, to get one depth for the whole model.
  pc_gte_cmd(kGteRtps);
  const u32 sz = gte_sz(3);
  const i32 d = static_cast<i32>(sz >> 2);
  // Nothing is written to the scratchpad for a rejected model. A screen depth of 4000 gives d =
  // 1000, which passes the near bound and, within the far limit, selects mesh 1.
  if (d > static_cast<i32>(scratch<u16>(kScratchFarLimit)) || d < 48) return;
  const u32 slot = d > kFarMeshDepth ? 2 : d > kNearMeshDepth ? 1 : 0;
  const u32 mesh = ps1_r32(pm.model_set + offsetof(ModelSet, mesh) + 4 * slot);
  scratch<u32>(kScratchSectionsAt) = mesh + kModelSetSectionsAt;
  scratch<u32>(kScratchSectionPalOffset) = depth_cue_word(sz >> 9);
  GteMatrix& m = scratch<GteMatrix>(kScratchJointMatrix);
  // This replaces the view matrix in the GTE, so it has to follow the depth probe above.
  view_compose(pm.m, pm.pos[0], pm.pos[1], pm.pos[2], m);
  SetRotMatrix(&m);
  SetTransMatrix(&m);
  // Without flag 0x20 the record's own section number is ignored and section 0 is drawn.
  const u32 index = (flags & 0x20) ? static_cast<u32>(pm.section) : 0;
  look(model_section_checked(mesh, index, "stage model", placed), pm);
}

}  // namespace

u32 mesh_local_ot_dropped() { return g_local_ot_dropped; }
void mesh_local_ot_dropped_reset() { g_local_ot_dropped = 0; }

void Mesh_draw_textured(Ps1Address section, u32 colour, i32 flags) {
  const SectionView v(section);
  const u32 palette = v.palette();
  const u32 tpage = (v.s.tex_word & 0xFFFFu) << 16;
  const bool both_sides = (flags & 0x40) != 0;
  const bool plain = (flags & 0x08) != 0;
  for (u32 t = 0; t < v.s.tri_count; ++t) {
    const u8* r = v.tris + 12 * t;
    v.project3(r);
    if (!both_sides && gte_nclip() <= 0) continue;
    const u32 word = 0x24000000u | colour;
    // The command byte goes through DPCS with the colour, so the faded word is still a complete
    // first packet word.
    const u32 faded = gte_dpcs(word);
    pc_gte_cmd(kGteAvsz3);
    const Ps1Address p = prim_take(32);
    u32* w = prim_words(p);
    w[0] = 7u << 24;
    w[1] = plain ? word : faded;
    w[2] = pc_gte.data[GTE_SXY0];
    w[3] = uv_at(r, 0) | palette;
    w[4] = pc_gte.data[GTE_SXY1];
    w[5] = uv_at(r, 1) | tpage;
    w[6] = pc_gte.data[GTE_SXY2];
    w[7] = uv_at(r, 2);
    world_ot_link(otz() / 2, p);
  }
  for (u32 q = 0; q < v.s.quad_count; ++q) {
    const u8* r = v.quads + 12 * q;
    v.project3(r);
    // The winding of the first three vertices decides for the whole quad.
    if (!both_sides && gte_nclip() <= 0) continue;
    const u32 word = 0x2C000000u | colour;
    // DPCS fades by the depth factor of the last projected vertex, so it runs before project4
    // replaces that with the fourth vertex's.
    const u32 faded = gte_dpcs(word);
    const Screen4 s = project4(v, r);
    pc_gte_cmd(kGteAvsz4);
    const Ps1Address p = prim_take(40);
    u32* w = prim_words(p);
    w[0] = 9u << 24;
    w[1] = plain ? word : faded;
    w[2] = s.s[0];
    w[3] = uv_at(r, 0) | palette;
    w[4] = s.s[1];
    w[5] = uv_at(r, 1) | tpage;
    w[6] = s.s[2];
    w[7] = uv_at(r, 2);
    w[8] = s.s[3];
    w[9] = uv_at(r, 3);
    world_ot_link(otz() / 2, p);
  }
}
PC_R4_FN(Mesh_draw_textured, PLACEHOLDER)

void Mesh_draw_colour_attributes(Ps1Address section, Ps1Address colours) {
  const SectionView v(section);
  const u32 nt = v.s.tri_count, nq = v.s.quad_count;
  const u8* c = (nt + nq) ? stage_bytes(colours, 4 * (3 * nt + 4 * nq)) : nullptr;
  // The colour pointer moves in the loop header, so a skipped face still uses up its 12 bytes and
  // later faces keep their own colours.
  for (u32 t = 0; t < nt; ++t, c += 12) {
    const u8* r = v.tris + 12 * t;
    v.project3(r);
    if (gte_nclip() <= 0) continue;
    pc_gte_cmd(kGteAvsz3);
    const Ps1Address p = prim_take(28);
    u32* w = prim_words(p);
    w[0] = 6u << 24;
    w[1] = colour_word(c, 0) | 0x30000000u;
    w[2] = pc_gte.data[GTE_SXY0];
    w[3] = colour_word(c, 1);
    w[4] = pc_gte.data[GTE_SXY1];
    w[5] = colour_word(c, 2);
    w[6] = pc_gte.data[GTE_SXY2];
    world_ot_link(otz() / 2, p);
  }
  // Continues from where the triangles left the colour pointer, so the order of the two loops
  // matters.
  for (u32 q = 0; q < nq; ++q, c += 16) {
    const u8* r = v.quads + 12 * q;
    v.project3(r);
    if (gte_nclip() <= 0) continue;
    const Screen4 s = project4(v, r);
    pc_gte_cmd(kGteAvsz4);
    const Ps1Address p = prim_take(36);
    u32* w = prim_words(p);
    w[0] = 8u << 24;
    w[1] = colour_word(c, 0) | 0x38000000u;
    w[2] = s.s[0];
    w[3] = colour_word(c, 1);
    w[4] = s.s[1];
    w[5] = colour_word(c, 2);
    w[6] = s.s[2];
    w[7] = colour_word(c, 3);
    w[8] = s.s[3];
    world_ot_link(otz() / 2, p);
  }
}
PC_R4_FN(Mesh_draw_colour_attributes, PLACEHOLDER)

void Mesh_draw_indexed_colours(Ps1Address section, Ps1Address colours, u32 tint, i32) {
  draw_tinted<false>(section, colours, tint);
}
PC_R4_FN(Mesh_draw_indexed_colours, PLACEHOLDER)

void Mesh_draw_sequential_colours(Ps1Address section, Ps1Address colours, u32 tint, i32) {
  draw_tinted<true>(section, colours, tint);
}
PC_R4_FN(Mesh_draw_sequential_colours, PLACEHOLDER)

void Mesh_draw_gouraud_tris(Ps1Address part, Ps1Address table, Ps1Address verts) {
  // Each packet carries one colour for the whole face, read from the scratchpad, not one per
  // vertex.
  draw_prebuilt<false>(part, table, verts);
}
PC_R4_FN(Mesh_draw_gouraud_tris, PLACEHOLDER)

void Mesh_draw_gouraud_quads(Ps1Address part, Ps1Address table, Ps1Address verts) {
  draw_prebuilt<true>(part, table, verts);
}
PC_R4_FN(Mesh_draw_gouraud_quads, PLACEHOLDER)

void Stg_model_draw_colour_attributes(Ps1Address placed, i32 flags) {
  stage_model(placed, flags, [](Ps1Address s, const PlacedModelRecord& pm) { Mesh_draw_colour_attributes(s, pm.colours); });
}
PC_R4_FN(Stg_model_draw_colour_attributes, PLACEHOLDER)

void Stg_model_draw_indexed_colours(Ps1Address placed, i32 flags) {
  stage_model(placed, flags, [flags](Ps1Address s, const PlacedModelRecord& pm) {
    // The record's colour serves as the tint, and its top byte also contributes command bits in
    // this look.
    Mesh_draw_indexed_colours(s, pm.colours, pm.colour, flags);
  });
}
PC_R4_FN(Stg_model_draw_indexed_colours, PLACEHOLDER)

void Stg_model_draw_sequential_colours(Ps1Address placed, i32 flags) {
  stage_model(placed, flags, [flags](Ps1Address s, const PlacedModelRecord& pm) {
    // Here the same colour only tints; the command bits OR-ed in are fixed.
    Mesh_draw_sequential_colours(s, pm.colours, pm.colour, flags);
  });
}
PC_R4_FN(Stg_model_draw_sequential_colours, PLACEHOLDER)
