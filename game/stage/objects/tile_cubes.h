// Tile cubes: textured box props on one map cell that collapse flat while the
// player passes a door of that cell and grow back once the passage is over,
// sliding their faces' texture rows as they go.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

inline constexpr u32 kFlagDoorPassage = 1969;  // the player passes a door of a map cell
inline constexpr u32 kTileCubeFrames = 24;
inline constexpr u32 kTileCubeFaces = 4;
inline constexpr u32 kTileCubeFaceBytes = 12;
// The model's list 1 of its first part holds the four faces.
inline constexpr u32 kTileCubeFaceRef = 0x00010000;

// A tile cube (class 0xE0).
struct TileCubeRecord {
  QOR_OBJECT_HEADER_FIELDS
  /* 0x14 */ u32 model;
  /* 0x18 */ i16 matrix[3][3];  // +0x20 the Y scale
  /* 0x2A */ u8 pad_2a[14];
  /* 0x38 */ i16 pos[3];
  /* 0x3E */ u8 pad_3e[2];
  /* 0x40 */ u32 colour;
  /* 0x44 */ u32 faces;  // the first face record in the model's data
  /* 0x48 */ u8 pad_48[8];
};
QOR_AT(TileCubeRecord, model, 0x14);
QOR_AT(TileCubeRecord, matrix, 0x18);
QOR_AT(TileCubeRecord, pos, 0x38);
QOR_AT(TileCubeRecord, colour, 0x40);
QOR_AT(TileCubeRecord, faces, 0x44);
QOR_SIZE(TileCubeRecord, 80);

namespace stg {

// The overlay's v-delta table: 16 bytes, four per face, one per corner.
struct TileCube {
  Ps1Address v_deltas;
};

i32 Stg_tile_cube_init(Ps1Address cube);
i32 Stg_tile_cube_wait_event_set(Ps1Address cube);
i32 Stg_tile_cube_flatten(Ps1Address cube, const TileCube& b);
i32 Stg_tile_cube_wait_event_clear(Ps1Address cube);
i32 Stg_tile_cube_restore(Ps1Address cube, const TileCube& b);

}  // namespace stg
