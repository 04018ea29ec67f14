// Texture sequences of the stage's map models: the five-animator set (one
// record that becomes five, each rewriting its model's texture row by a beat,
// by cell sequences or through a 6-column atlas) and the two-track animation,
// whose two timed cell lists each rewrite one texture row of a model.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// A record of the set (class 0xC0, kind 6): the set itself or one animator.
struct TextureSetRecord {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 pad_01;
  /* 0x02 */ u8 kind;
  /* 0x03 */ u8 form;  // animator form 0-4
  /* 0x04 */ u8 pad_04[2];
  /* 0x06 */ u8 enable;
  /* 0x07 */ u8 pad_07[5];
  /* 0x0C */ u8 count;  // frames
  /* 0x0D */ i8 step;   // sequence step
  /* 0x0E */ u8 pad_0e;
  /* 0x0F */ u8 animator;  // 0 the set, 1 an animator
  /* 0x10 */ u8 pad_10[12];
  /* 0x1C */ u32 model;  // the key table's value: the model slot
  /* 0x20 */ u8 pad_20[4];
};
QOR_AT(TextureSetRecord, kind, 0x02);
QOR_AT(TextureSetRecord, form, 0x03);
QOR_AT(TextureSetRecord, enable, 0x06);
QOR_AT(TextureSetRecord, count, 0x0C);
QOR_AT(TextureSetRecord, step, 0x0D);
QOR_AT(TextureSetRecord, animator, 0x0F);
QOR_AT(TextureSetRecord, model, 0x1C);
QOR_SIZE(TextureSetRecord, 36);

inline constexpr u8 kKindTextureSet = 6;
inline constexpr u32 kTextureSetAnimators = 5;
inline constexpr i32 kTextureSetOwnStage = 2;  // binds the first five keys, the others the second five
inline constexpr u32 kTextureSetFormEntry = 4;  // form f rewrites pair entry 4 + f (form 0 too)
// The two-face form's corners: rows 0 and 1 before the atlas offset.
inline constexpr u8 kTextureAtlasRows[2][8] = {{0x23, 0x54, 0x26, 0x67, 0x04, 0x54, 0x01, 0x67},
                                               {0x20, 0x41, 0x23, 0x54, 0x07, 0x41, 0x04, 0x54}};
inline constexpr u32 kTextureAtlasColumns = 6, kTextureAtlasCell = 40;

// The two-track animation's record (class 0xC0).
struct TwoTrackRecord {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 pad_01[7];
  /* 0x08 */ u8 mode;  // 0 init, 1 step
  /* 0x09 */ u8 pad_09[11];
  /* 0x14 */ u8 entry[2];
  /* 0x16 */ u8 left[2];  // frames left on the entry
  /* 0x18 */ u8 pad_18[4];
  /* 0x1C */ u32 model;  // the key table's value: the model slot
  /* 0x20 */ u8 pad_20[4];
};
QOR_AT(TwoTrackRecord, mode, 0x08);
QOR_AT(TwoTrackRecord, entry, 0x14);
QOR_AT(TwoTrackRecord, left, 0x16);
QOR_AT(TwoTrackRecord, model, 0x1C);
QOR_SIZE(TwoTrackRecord, 36);

inline constexpr u32 kTwoTrackKey = 0x30100;
inline constexpr u32 kTwoTrackPairEntry = 5;
inline constexpr u32 kTwoTrackBytes = 58;  // 29 entries {cell, duration}
inline constexpr u8 kTwoTrackEnd = 0xFF;

namespace stg {

// An overlay's set tables: ten keys, sequence tables 1-4 and the form routines.
struct TextureSet {
  Ps1Address keys;
  Ps1Address seq[4];
  Ps1Address forms;
};

// Stage 08's tracks and their corner bases.
struct TwoTrack {
  Ps1Address tracks;
  Ps1Address u_bases, v_bases;  // 4 bytes a track
};

i32 Stg_texture_update(Ps1Address record, const TextureSet& k);
i32 Stg_texture_spawn_set(Ps1Address record, const TextureSet& k);
i32 Stg_texture_cycle_pair4(Ps1Address record);
i32 Stg_texture_sequence_pair4(Ps1Address record, const TextureSet& k);
i32 Stg_texture_sequence_pair5(Ps1Address record, const TextureSet& k);
i32 Stg_texture_sequence_pair6(Ps1Address record, const TextureSet& k);
i32 Stg_texture_sequence_pair7(Ps1Address record, const TextureSet& k);

i32 Stg_two_tile_anim_init(Ps1Address record, const TwoTrack& k);
i32 Stg_tile_anim_step(Ps1Address record, const TwoTrack& k);

}  // namespace stg
