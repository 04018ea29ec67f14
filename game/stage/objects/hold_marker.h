// Two small scripted objects that take hold of the player, play a few of his
// clips with message windows and let him go again:
// - the hold marker, an item lying in the field (a small model, subtype 0,
//   or a flat animated sprite, subtypes 1-3): selected, it is taken up,
//   its item message opens (the model spinning over the player's head while
//   it is open), the item's story flag is set and the marker is gone;
// - the life refill, a control object that waits for story flag 0x60C (set
//   by stage code or scenes), then refills the player's life with two
//   messages and clears the flag, ready to serve again.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

inline constexpr u8 kMarkerTakeClip = 0x34, kMarkerDoneClip = 0x35;
inline constexpr u8 kRefillStartClip = 0x30, kRefillHealClip = 0x36, kRefillDoneClip = 0x35;
inline constexpr u32 kRefillFlag = 0x60C;
inline constexpr u16 kMarkerRaisedClut = 0x3EC0;  // subtype 3's own colour table
inline constexpr i32 kMarkerItemRow = 2;          // the message row of the item message

// A class-0xE0 hold marker. The model form keeps its model and matrix at
// +0x14 and +0x18; the sprite form lays its draw part over them.
struct HoldMarkerRecord {
  QOR_OBJECT_HEADER_FIELDS  // +0x09 the holding state, +0x0A its frame counter; +0x10 ReachBox
  /* 0x14 */ u32 model;
  /* 0x18 */ GteMatrix matrix;
  /* 0x38 */ i16 pos[3];
  /* 0x3E */ i16 unk_3e;
  /* 0x40 */ u32 colour;
  /* 0x44 */ u32 unk_44;
  /* 0x48 */ u32 hit;
  /* 0x4C */ u32 hit_link;
};
QOR_AT(HoldMarkerRecord, model, 0x14);
QOR_AT(HoldMarkerRecord, matrix, 0x18);
QOR_AT(HoldMarkerRecord, pos, 0x38);
QOR_AT(HoldMarkerRecord, colour, 0x40);
QOR_AT(HoldMarkerRecord, hit, 0x48);
QOR_SIZE(HoldMarkerRecord, 80);

// The sprite form's draw part (what draw routine 2 reads).
struct MarkerSprite {
  /* 0x14 */ u16 tpage;
  /* 0x16 */ u16 clut;
  /* 0x18 */ u32 colour;
  /* 0x1C */ i16 pos[3];
  /* 0x22 */ u8 u, v;
  /* 0x24 */ u16 size;
  /* 0x26 */ u16 rotation;
};
inline constexpr u32 kMarkerSpriteAt = 0x14;
QOR_AT(MarkerSprite, clut, 0x16 - kMarkerSpriteAt);
QOR_AT(MarkerSprite, colour, 0x18 - kMarkerSpriteAt);
QOR_AT(MarkerSprite, pos, 0x1C - kMarkerSpriteAt);
QOR_AT(MarkerSprite, u, 0x22 - kMarkerSpriteAt);
QOR_AT(MarkerSprite, size, 0x24 - kMarkerSpriteAt);
QOR_AT(MarkerSprite, rotation, 0x26 - kMarkerSpriteAt);
QOR_SIZE(MarkerSprite, 20);

namespace stg {

// An overlay's hold-marker block from its mode table: the ReachBox, the u32
// item flags by subtype, the 8-byte stage rows, the 4-byte sprite cells and
// the u32 message values by subtype.
struct HoldMarker {
  Ps1Address block;
  constexpr Ps1Address reach() const { return block + 0x0C; }
  constexpr Ps1Address flags() const { return block + 0x68; }
  constexpr Ps1Address rows() const { return block + 0x78; }
  constexpr Ps1Address cells() const { return block + 0x98; }
  constexpr Ps1Address values() const { return block + 0xA8; }
};

i32 Stg_hold_marker_init(Ps1Address r, const HoldMarker& k);
i32 Stg_hold_marker_wait_interact(Ps1Address r);
i32 Stg_hold_marker_hold_player(Ps1Address r, const HoldMarker& k);
i32 Stg_hold_marker_cycle_sprite_u(Ps1Address r);

i32 Stg_life_refill_wait_flag(Ps1Address r);
i32 Stg_life_refill_run(Ps1Address r);

}  // namespace stg
