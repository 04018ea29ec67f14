// Drawing the two player-type records: their mesh parts are sorted into a
// 512-entry local ordering table that is spliced into the main table around
// the record's depth; invulnerability and camouflage colour them here. Also
// the first-person view matrix.
#pragma once
#include "game/actors/records.h"

// The main ordering tables and the local ones are the frame loop's (kMainOts, kSideOtA/B).
inline constexpr u32 kMainOtBufferBytes = 0x4000;
inline constexpr u32 kLocalOtLast = 511;
// The deepest record depth whose splice stays inside the main table.
inline constexpr i32 kSpliceDepthMost = 7934;
// Cleared before the player's parts are drawn; read by the mesh drawers.
inline constexpr Ps1Address kLocalOtSpareWordAddr = 0x80098554;

// Mesh variant tables (boot executable): per variant five part counts, five
// mesh-part list addresses, and one joint number per part.
inline constexpr Ps1Address kPlayerPartCountsAddr = 0x80089928;  // + 5 x variant
inline constexpr Ps1Address kPlayerPartListsAddr = 0x800898EC;   // + 20 x variant
inline constexpr Ps1Address kPlayerPartJointsAddr = 0x80089938;  // + running part number
inline constexpr u32 kPlayerPartGroups = 5;
// The wave table the invulnerability flicker reads: 32 entries of 4 bytes, an i16 first.
inline constexpr Ps1Address kPlayerWaveTableAddr = 0x800BBCF8;
inline constexpr u32 kPlayerBaseColour = 0x24808080;
inline constexpr i32 kPlayerSteadyEffectFrames = 90;  // above this the effects show every frame
inline constexpr i32 kPlayerEyeHeight = 150;

i32 Player_draw_prepare(Ps1Address record, Ps1Address local_table);
void Player_draw_mesh_parts(Ps1Address record, Ps1Address local_table);
void Player_build_view_matrix(Ps1Address out, i32 n, i32 pitch);
