// Texture frame animations of the stage's map models: the block pair cycle
// slides two blocks' texture a texel a frame; the five-tile animation moves
// five texture rows between 64-texel columns of their page by frame lists.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

inline constexpr u32 kBlockPairSlotId = 0x50000;
inline constexpr u32 kFiveTileSlotIds[2] = {0x130000, 0x130200};
inline constexpr u32 kUptownTileSlotId = 0x40100;
inline constexpr u32 kFiveTileChannels = 5;
inline constexpr u32 kFiveTileListBytes = 58;  // 29 pairs {frame value, duration}
inline constexpr u8 kFiveTileListEnd = 0xFF;
// The block pair's reset words and the bound past which they reset.
inline constexpr u32 kBlockPairResetA = 0xC080FE80, kBlockPairResetB = 0xC0BFFEBF;
inline constexpr u32 kBlockPairLast = 0xC0C0FEBF;
// What a texture animation's step reads of a model slot (Stage_node_pair_read's
// four words) and the row it rewrites.
inline constexpr Ps1Address kLocalTileNodePair = kGameLocalsAddr + 0x5E0;  // 16 bytes
inline constexpr Ps1Address kLocalTileRow = kGameLocalsAddr + 0x5F0;       // 8 bytes

// The block pair cycle's record (class 0xC0).
struct BlockPairRecord {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 pad_01[7];
  /* 0x08 */ u8 mode;  // 0 init, 1 cycle, 2 and 3 idle
  /* 0x09 */ u8 pad_09[19];
  /* 0x1C */ u32 blocks[2];  // each block's texture coordinate words
};
QOR_AT(BlockPairRecord, mode, 0x08);
QOR_AT(BlockPairRecord, blocks, 0x1C);
QOR_SIZE(BlockPairRecord, 36);

// Slot ids of the model slot a u32 id-table value names: its low 24 bits.
constexpr Ps1Address model_slot_of(u32 value) { return (value & 0x00FFFFFFu) | 0x80000000u; }

namespace stg {

// An overlay's block pair data: its mode table and the two words the init
// fills with the model slot's list addresses.
struct BlockPair {
  Ps1Address modes;
  Ps1Address lists;
};

// An overlay's five-tile tables, and where its record keeps the channels.
struct FiveTile {
  Ps1Address lists;
  Ps1Address u_bases = 0;
  Ps1Address rows = 0;
  Ps1Address choice = 0;
  u32 frame_at = 0x0C;  // frame numbers; the frames left follow
};

i32 Stg_dispatch_block_pair_cycle(Ps1Address record, const BlockPair& k);
i32 Stg_block_pair_cycle_init(Ps1Address record, const BlockPair& k);
i32 Stg_block_pair_cycle_step(Ps1Address record);
i32 Stg_idle_block_pair_2(Ps1Address record);
i32 Stg_idle_block_pair_3(Ps1Address record);
i32 Stg_five_tile_anim_init(Ps1Address record, const FiveTile& k);
i32 Stg_five_tile_anim_init_uptown(Ps1Address record, const FiveTile& k);
i32 Stg_five_tile_anim_step(Ps1Address record, const FiveTile& k);

}  // namespace stg
