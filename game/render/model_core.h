// Static models on map tiles and the two model formats of the stage data:
// tile-model meshes of textured quads, and model sets of triangle and quad
// sections that the jointed and placed models draw.
#pragma once
#include "game/render/render_work.h"

// What a MapTile's +8 address points to. Bit 31 of a mesh address selects the
// sections form; the address itself is its low 24 bits in the 0x80 segment.
struct TileModelRecord {
  /* 0x00 */ u32 unk_00;
  /* 0x04 */ u32 parts_attr;   // collision groups when the attribute is non-zero
  /* 0x08 */ u32 parts_plain;  // collision groups otherwise
  /* 0x0C */ u8 pad_0C[12];
  /* 0x18 */ u32 mesh_attr[3];   // near, middle, far (attribute non-zero)
  /* 0x24 */ u32 mesh_plain[3];  // near, middle, far (attribute zero)
};
QOR_AT(TileModelRecord, parts_attr, 0x04);
QOR_AT(TileModelRecord, parts_plain, 0x08);
QOR_AT(TileModelRecord, mesh_attr, 0x18);
QOR_AT(TileModelRecord, mesh_plain, 0x24);
QOR_SIZE(TileModelRecord, 48);

// A tile-model mesh: the header word (bits 0-7 texture-word count N, bits
// 8-13 entry count), N texture words (palette high, texture page low), then
// the entries. The sections form has six entries.
struct ModelMesh {
  /* 0x00 */ u32 header;
};
QOR_SIZE(ModelMesh, 4);

struct ModelMeshEntry {
  /* 0x00 */ u32 uvs;    // bits 0-23 UV records, 24-27 texture word, 28-31 coordinate shift
  /* 0x04 */ u32 faces;  // bits 0-23 faces, 24-31 face count
};
QOR_AT(ModelMeshEntry, faces, 0x04);
QOR_SIZE(ModelMeshEntry, 8);

// A face: its word, then four vertices of three bytes (x signed, y unsigned
// and subtracted, z signed).
struct ModelFace {
  /* 0x00 */ u32 word;
  /* 0x04 */ u8 vert[12];
};
QOR_AT(ModelFace, vert, 0x04);
QOR_SIZE(ModelFace, 16);

// Face-word bits of tile-model faces.
inline constexpr u32 kFaceHead = 1u << 24;         // mode 1: sets the chain slot only; mode 2: no silhouette
inline constexpr u32 kFaceSemiTrans = 1u << 25;
inline constexpr u32 kFaceFlat = 1u << 27;         // depth M - 16, or the far background slot with bit 31
inline constexpr u32 kFaceContinue = 1u << 28;
inline constexpr u32 kFaceNoSplitFar = 1u << 29;
inline constexpr u32 kFaceDoubleSided = 1u << 30;
inline constexpr u32 kFaceNoNearCull = 1u << 31;

// A model set of the jointed and placed models: near, middle and far meshes.
struct ModelSet {
  /* 0x00 */ u8 pad_00[112];
  /* 0x70 */ u32 mesh[3];
};
QOR_AT(ModelSet, mesh, 0x70);
QOR_SIZE(ModelSet, 124);

// One section of a model-set mesh (sections from mesh +20).
struct ModelSetSection {
  /* 0x00 */ u8 tri_count;
  /* 0x01 */ u8 quad_count;
  /* 0x02 */ u8 vert_count;
  /* 0x03 */ u8 unk_03;
  /* 0x04 */ u32 tris;   // 12-byte records: uv0-uv2, a spare halfword, indices at +8..+10
  /* 0x08 */ u32 quads;  // 12-byte records: uv0-uv3, indices at +8..+11
  /* 0x0C */ u32 tex_word;
  /* 0x10 */ u32 verts;  // 8 bytes each: i16 x, y, z, pad
};
QOR_AT(ModelSetSection, quad_count, 0x01);
QOR_AT(ModelSetSection, vert_count, 0x02);
QOR_AT(ModelSetSection, tris, 0x04);
QOR_AT(ModelSetSection, quads, 0x08);
QOR_AT(ModelSetSection, tex_word, 0x0C);
QOR_AT(ModelSetSection, verts, 0x10);
QOR_SIZE(ModelSetSection, 20);
inline constexpr u32 kModelSetSectionsAt = 20;

// A packed name of one record of a model set: bits 24-31 mesh slot, 16-23
// list (0 triangles, 1 quads), 8-15 section, 0-7 record index.
using ModelRef = u32;
constexpr ModelRef model_ref(u32 slot, u32 list, u32 section, u32 index) {
  return (slot & 0xFF) << 24 | (list & 0xFF) << 16 | (section & 0xFF) << 8 | (index & 0xFF);
}

// The two visibility sets of MapTile indices (bit n = bit 31 - n % 32 of word n / 32).
struct VisibilitySets {
  /* 0x000 */ u32 far_set[64];
  /* 0x100 */ u32 near_set[64];
};
QOR_AT(VisibilitySets, near_set, 0x100);
QOR_SIZE(VisibilitySets, 512);
inline constexpr Ps1Address kVisibilitySetsAddr = 0x8015BC00;
inline constexpr Ps1Address kVisFarSetAddr = 0x8015BC00;
inline constexpr Ps1Address kVisNearSetAddr = 0x8015BD00;
inline constexpr u32 kVisibilityBits = 2048;

// 16 routines by (mode << 2) | sections-form bit, in the boot executable's data.
struct ModelRoutineTable {
  /* 0x00 */ u32 routine[16];  // per mode: block routine, sections routine, two spare
};
QOR_SIZE(ModelRoutineTable, 64);
inline constexpr Ps1Address kModelRoutineTableAddr = 0x80089890;
inline constexpr u32 kModelRoutineEntries = sizeof(ModelRoutineTable) / 4;

// Model work slots of the scratchpad.
inline constexpr Ps1Address kScratchModelSlot = 0x1F80013C;      // slot or chain point of a face being split
inline constexpr Ps1Address kScratchModelOrigin = 0x1F800140;    // i16 x, y, z, attribute
inline constexpr Ps1Address kScratchModelPalOffset = 0x1F800148;
inline constexpr Ps1Address kScratchModelCommand = 0x1F800154;
inline constexpr Ps1Address kScratchModelPalette = 0x1F800158;
inline constexpr Ps1Address kScratchModelTpage = 0x1F80015C;
inline constexpr Ps1Address kScratchModelScreen = 0x1F800160;    // 4 screen points
inline constexpr Ps1Address kScratchModelUvs = 0x1F800188;       // 4 x u16
inline constexpr Ps1Address kScratchModelVerts = 0x1F800198;     // 4 x (i16 x, y, z, pad)
inline constexpr Ps1Address kScratchModelTexWords = 0x1F8001C8;  // 16 words
inline constexpr u32 kModelTexWordSlots = 16;
// Section drawing: screen points and depths of the transformed vertices, and
// the caller's colour word and palette offset.
inline constexpr Ps1Address kScratchSectionPalOffset = 0x1F8000E0;
inline constexpr Ps1Address kScratchSectionColor = 0x1F8000E4;
inline constexpr Ps1Address kScratchSectionScreen = 0x1F800100;
inline constexpr Ps1Address kScratchSectionDepth = 0x1F800300;

// The chain point of an entry before any head face: nothing to link after.
inline constexpr Ps1Address kModelChainEmpty = 1;

void Map_draw_visible_models();
void Map_walk_models_mode01(Ps1Address set, i32 mode);
void Map_walk_models_mode23(Ps1Address set, i32 mode);
void Model_draw_block_mode0(Ps1Address mesh, i32 depth);
void Model_draw_block_mode1(Ps1Address mesh, i32 depth);
void Model_draw_block_mode2(Ps1Address mesh, i32 depth);
void Model_draw_block_mode3(Ps1Address mesh, i32 depth);
void Model_draw_sections_mode0(Ps1Address mesh, i32 depth);
void Model_draw_sections_mode1(Ps1Address mesh, i32 depth);
void Model_draw_sections_mode2(Ps1Address mesh, i32 depth);
void Model_draw_sections_mode3(Ps1Address mesh, i32 depth);
void Model_draw_entry_mode0(Ps1Address entry);
void Model_draw_entry_mode1(Ps1Address entry);
void Model_draw_entry_mode2(Ps1Address entry);
void Model_draw_entry_mode3(Ps1Address entry);
Ps1Address Model_split_quad();
Ps1Address Model_split_quad_copy();
void Model_draw_jointed_block(Ps1Address section);
void Model_block_draw(Ps1Address section);
void Model_draw_block_bounded(Ps1Address section);
u8* Model_table_entry(Ps1Address model_set, ModelRef ref);
void Model_table_entry_set(Ps1Address model_set, ModelRef ref, Ps1Address source);
u8* Model_secondary_table_entry(Ps1Address model_set, ModelRef ref);
void Model_rows_copy_with_delta(Ps1Address model_set, u32 sections, i32 delta);
u32 pc_hook_model_chain_no_head(Ps1Address chain);
