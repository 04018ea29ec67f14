// The looks a model-set section can be drawn in: one faded colour over a
// texture, gouraud colours without texture, tinted per-vertex colours over a
// texture (opaque or additive), and the pre-built primitives of the player's
// body parts; and the three stage drivers that place a model by its own
// matrix and hand one section to a look.
#pragma once
#include "game/render/model_core.h"

// What the player's draw hands the gouraud routines.
struct PlayerMeshPart {
  /* 0x00 */ u8 tri_count;
  /* 0x01 */ u8 quad_count;
  /* 0x02 */ u8 pad_02[2];
  /* 0x04 */ u32 tris;   // 17 words a face: two 8-word primitives, the index word
  /* 0x08 */ u32 quads;  // 21 words a face: two 10-word primitives, the index word
  /* 0x0C */ u32 verts;
};
QOR_AT(PlayerMeshPart, tris, 0x04);
QOR_AT(PlayerMeshPart, quads, 0x08);
QOR_AT(PlayerMeshPart, verts, 0x0C);
QOR_SIZE(PlayerMeshPart, 16);

// The base depth of the player's local table: entry k stands for depth base + k.
inline constexpr Ps1Address kLocalOtBaseAddr = 0x80098550;
inline constexpr u32 kLocalOtEntries = 512;

// Faces of the gouraud routines whose index fell outside the 512-entry local
// table: dropped and counted.
// MENDED: the console wrote the link at any index, over whatever lay around
// the table.
u32 mesh_local_ot_dropped();
void mesh_local_ot_dropped_reset();

// A tint word applied to a colour: each channel x scale >> 7, kept to 8 bits.
constexpr u32 mesh_tint(u32 colour, u32 tint) {
  u32 out = 0;
  for (u32 sh = 0; sh < 24; sh += 8) out |= ((((colour >> sh) & 0xFF) * ((tint >> sh) & 0xFF)) >> 7 & 0xFF) << sh;
  return out;
}

void Mesh_draw_textured(Ps1Address section, u32 colour, i32 flags);
void Mesh_draw_colour_attributes(Ps1Address section, Ps1Address colours);
void Mesh_draw_indexed_colours(Ps1Address section, Ps1Address colours, u32 tint, i32 flags);
void Mesh_draw_sequential_colours(Ps1Address section, Ps1Address colours, u32 tint, i32 flags);
void Mesh_draw_gouraud_tris(Ps1Address part, Ps1Address table, Ps1Address verts);
void Mesh_draw_gouraud_quads(Ps1Address part, Ps1Address table, Ps1Address verts);
void Stg_model_draw_colour_attributes(Ps1Address placed, i32 flags);
void Stg_model_draw_indexed_colours(Ps1Address placed, i32 flags);
void Stg_model_draw_sequential_colours(Ps1Address placed, i32 flags);
