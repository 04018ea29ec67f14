// Data packs: disc files of typed chunks of 2,048-byte sectors, read into a
// ring of ten sector buffers and placed once a frame into RAM, video memory
// and sound RAM; and the palette banks that the frame loop copies and uploads.
#pragma once
#include "console/gpu/libgpu.h"
#include "game/core/gamecode.h"

// The file format: each chunk is a header sector and its payload sectors;
// a header of type -1 ends the pack.
struct DataPack {
  static constexpr u32 kSectorBytes = 2048;
  static constexpr i32 kEnd = -1;
};

// Chunk types.
inline constexpr i32 kChunkRaw = 0, kChunkTiledWithPalette = 1, kChunkTiled = 3, kChunkImage = 4, kChunkBank = 5,
                     kChunkSeq = 7, kChunkSep = 8, kChunkImage9 = 9, kChunkImage64 = 10;

// A chunk's header sector. The type fields `f` are, by type:
//   0       destination address
//   1       palette x (-1 none), y, width, height; image x, y, width, height
//   3       image x, y, tile columns, tile rows
//   4 9 10  x, y, width, height (pixels at +0x100)
//   5       bank slot, bank id, sound RAM address, VAB header bytes
//   7       sequence-data slot, data id, offset from the sequence data base
//   8       slot, data id, sequence count, offset
struct DataPackChunkHeader {
  /* 0x000 */ i32 type;
  /* 0x004 */ u32 bytes;    // payload bytes (types 0, 7, 8)
  /* 0x008 */ u32 sectors;  // sectors with this header (types 0, 5)
  /* 0x00C */ i32 f[8];
  /* 0x02C */ u8 pad_02C[0xD4];
  /* 0x100 */ u8 pixels[1792];  // a palette or small image carried in the header
};
QOR_AT(DataPackChunkHeader, type, 0x000);
QOR_AT(DataPackChunkHeader, bytes, 0x004);
QOR_AT(DataPackChunkHeader, sectors, 0x008);
QOR_AT(DataPackChunkHeader, f, 0x00C);
QOR_AT(DataPackChunkHeader, pixels, 0x100);
QOR_SIZE(DataPackChunkHeader, 2048);

// The ring the drive fills (shared with the save image).
inline constexpr u32 kDataPackRingSlots = 10;
struct DataPackRing {
  /* 0x0000 */ u8 buffer[kDataPackRingSlots][DataPack::kSectorBytes];
};
QOR_SIZE(DataPackRing, 20480);
inline constexpr Ps1Address kDataPackRingAddr = 0x800B5DB0;
inline constexpr Ps1Address kDataPackFullFlags = 0x80098B38;  // 10 bytes
inline constexpr Ps1Address kDataPackWriteIndex = 0x80098998;  // u32: next buffer the drive fills
inline constexpr Ps1Address kDataPackReadIndex = 0x800987A8;   // u32: next buffer to place
inline constexpr Ps1Address kDataPackChunkType = 0x80098A54;   // i32: type of the chunk being placed

// The chunk being placed. The words `w` after the counts hold, by type:
//   0     destination
//   1 3   the rectangles as in the header (w[0..7])
//   5     slot, bank id, sound RAM address, header bytes left, header destination, load flag
//   7 8   destination, copy flag
struct ChunkWork {
  /* 0x00 */ i32 bytes_left;
  /* 0x04 */ u32 sectors_left;
  /* 0x08 */ i32 w[8];
  /* 0x28 */ u32 tile_column;
  /* 0x2C */ u32 tile_row;
};
QOR_AT(ChunkWork, bytes_left, 0x00);
QOR_AT(ChunkWork, sectors_left, 0x04);
QOR_AT(ChunkWork, w, 0x08);
QOR_AT(ChunkWork, tile_column, 0x28);
QOR_AT(ChunkWork, tile_row, 0x2C);
QOR_SIZE(ChunkWork, 0x30);
inline constexpr Ps1Address kChunkWorkAddr = 0x800C5604;

// The rectangle record every pack upload goes through.
inline constexpr Ps1Address kPackImageRect = 0x8009BE48;

// Palettes of video-memory rows 240-255 (bank rows 0-15) and 496-511 (bank
// rows 16-31), by video-memory x 0-255.
inline constexpr u32 kClutRows = 32, kClutColumns = 256;
struct ClutStagingBank {
  /* 0x0000 */ u16 colour[kClutRows][kClutColumns];
};
QOR_SIZE(ClutStagingBank, 16384);
struct ClutLiveBank {
  /* 0x0000 */ u16 colour[kClutRows][kClutColumns];
};
QOR_SIZE(ClutLiveBank, 16384);
inline constexpr Ps1Address kClutStagingAddr = 0x800AD168;
inline constexpr Ps1Address kClutLiveAddr = 0x800B1168;
inline constexpr Ps1Address kClutRowMask = 0x80098868;  // u32: bit n = staging row n written
// The live bank's two upload rectangles (boot executable data).
inline constexpr Ps1Address kClutUploadRectLow = 0x80097A28;
inline constexpr Ps1Address kClutUploadRectHigh = 0x80097A30;

void Cd_state_read_chunks();
void Cd_ring_read_start(u32 file);
void Cd_ready_cb_ring(u8 status, u8* result);
void Cd_flush_marked_image_pages();
void Cd_copy_marked_image_pages();
void Stage_image_upload();
void Stage_image_set_stp_bits();
