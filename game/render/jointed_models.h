// Models that belong to objects: the jointed models of the actor pools (one
// model-set section per joint, under the joint's own matrix), billboards that
// always face the camera, and placed models with a matrix of their own.
#pragma once
#include "game/render/model_core.h"

// JointedDrawFields: what the jointed renderer reads of the 960-byte class-0x20
// records and the 1,444-byte class-0x40 records (game/actors/records.h).
inline constexpr u32 kJointedModelSet = 0x88;
inline constexpr u32 kJointedTable = 0xF8;      // 4 bytes a joint: section, count (joint 0), -, hidden when negative
inline constexpr u32 kJointedCount = 0xF9;      // s8
inline constexpr u32 kJointedColour = 0x15E;    // 5-5-5, bit 15 semi-transparent; 0: per-joint colours
inline constexpr u32 kJointedJoints = 0x180;    // 8 bytes a joint: i16 x, y, z, colour
inline constexpr u32 kJointedMatricesSmall = 0x1E8;
inline constexpr u32 kJointedMatricesBig = 0x240;
inline constexpr u32 kJointedMaxSmall = 13;     // matrices of a 960-byte record
inline constexpr u32 kJointedMaxBig = 24;       // matrices (and joint-table entries) of a 1,444-byte record
inline constexpr u8 kJointedDrawnBit = 0x80;    // enable bit: passed the culling this frame

// The draw part of a billboard.
struct BillboardRecord {
  /* 0x00 */ u32 tex_word;  // palette high, texture page low
  /* 0x04 */ u32 colour;    // 24-bit colour; the top byte becomes the command when faded
  /* 0x08 */ i16 centre[3];
  /* 0x0E */ u16 uv;
  /* 0x10 */ u16 half_size;
  /* 0x12 */ u16 rotation;  // bits 0-5: 64 steps a turn
};
QOR_AT(BillboardRecord, colour, 0x04);
QOR_AT(BillboardRecord, centre, 0x08);
QOR_AT(BillboardRecord, uv, 0x0E);
QOR_AT(BillboardRecord, half_size, 0x10);
QOR_AT(BillboardRecord, rotation, 0x12);
QOR_SIZE(BillboardRecord, 20);

// A model placed by its own matrix (also the draw part of the stage model drivers).
struct PlacedModelRecord {
  /* 0x00 */ u32 model_set;
  /* 0x04 */ i16 m[3][3];   // row by row, 4096 = 1.0
  /* 0x16 */ u8 pad_16[14];
  /* 0x24 */ i16 pos[3];
  /* 0x2A */ i16 section;   // with flag bit 5
  /* 0x2C */ u32 colour;    // tint word of the drivers
  /* 0x30 */ u32 colours;   // colour table of the drivers
};
QOR_AT(PlacedModelRecord, m, 0x04);
QOR_AT(PlacedModelRecord, pos, 0x24);
QOR_AT(PlacedModelRecord, section, 0x2A);
QOR_AT(PlacedModelRecord, colour, 0x2C);
QOR_AT(PlacedModelRecord, colours, 0x30);
QOR_SIZE(PlacedModelRecord, 52);

// CoarseSineTable and CoarseCosineTable: 64 i16 each, sin and cos of 64 x i.
inline constexpr Ps1Address kCoarseSineAddr = 0x800BBCF8;
inline constexpr Ps1Address kCoarseCosineAddr = 0x800BAEB0;
inline constexpr Ps1Address kDepthCueTableAddr = 0x800C0DC0;

// Scratchpad slots written for the section drawers.
inline constexpr Ps1Address kScratchJointMatrix = 0x1F8000C0;   // GteMatrix: rotation, translation at +0xD4
inline constexpr Ps1Address kScratchSectionsAt = 0x1F8000E8;    // chosen mesh + 20
inline constexpr Ps1Address kScratchOriginIr0 = 0x1F8000EC;

// Line-counter spans of the two pool walks.
inline constexpr Ps1Address kJointedLines40Addr = 0x800D9BFC;
inline constexpr Ps1Address kJointedLines20Addr = 0x800D9C00;
inline constexpr u32 kStageSeventeen = 0x17;

void Model_draw_jointed_pools();
void Model_draw_jointed(Ps1Address record);
void Model_draw_jointed_st17(Ps1Address record);
void Model_draw_billboard(Ps1Address billboard, i32 flags);
void Model_draw_placed(Ps1Address placed, i32 flags);
void Model_init_joint_record(Ps1Address record, Ps1Address new_record, i32 k);
// The older draw over 1,376-byte records (origin +0x0C, model set +0x80,
// matrices +0x138, joints +0x438, joint table +0x4F8, colour +0x55E): no
// enable byte; reachable only by its console address.
inline constexpr u32 kOldJointedSize = 1376;
inline constexpr Ps1Address kOldJointedBigEnd = 0x800C4B00;    // 4 records below
inline constexpr Ps1Address kOldJointedSmallEnd = 0x800A4708;  // 16 records below
void Model_draw_jointed_pools_unflagged();
void Model_draw_jointed_unflagged(Ps1Address record);

// Shared by the object renderers and the mesh shaders.
// A 5-5-5 colour (bit 15 semi-transparent) as a 24-bit colour word with bit 25.
constexpr u32 colour_555_word(u32 c) {
  return (c & 31) << 3 | ((c >> 5) & 31) << 11 | ((c >> 10) & 31) << 19 | ((c >> 15) & 1) << 25;
}
// out = view rotation x m (column by column on the coprocessor); translation =
// view rotation x pos + the scaled view translation.
void view_compose(const i16 m[3][3], i32 px, i32 py, i32 pz, GteMatrix& out);
// The depth-cue palette offset of screen depth band n (32 bands).
inline u32 depth_cue_word(u32 band) { return static_cast<u32>(ps1_r8(kDepthCueTableAddr + (band & 31))) << 16; }
// The section a model set's mesh holds at `index`, checked to be one.
// MENDED: the console took any index as a section and read its lists from
// whatever followed the mesh; a section whose lists are not in console RAM
// is a fatal error naming the record that asked for it.
Ps1Address model_section_checked(Ps1Address mesh, u32 index, const char* what, Ps1Address record);
