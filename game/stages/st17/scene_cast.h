// Stage overlay 0x17: what the air battle's scene characters and scene
// flyers share with the scenes that spawn and cue them.
#pragma once
#include "game/core/gamecode.h"

namespace st17 {

// The character cursor of the duration-script characters: per script a byte
// cursor into (value, hold) pairs and the frames the shown value still holds.
struct DurationScriptPairCursor {
  /* 0x00 */ u8 pad_00[4];
  /* 0x04 */ u8 cursor_a;
  /* 0x05 */ u8 hold_a;
  /* 0x06 */ u8 cursor_b;
  /* 0x07 */ u8 hold_b;
  /* 0x08 */ u32 script_a;
  /* 0x0C */ u32 script_b;
};
QOR_AT(DurationScriptPairCursor, cursor_a, 0x04);
QOR_AT(DurationScriptPairCursor, hold_a, 0x05);
QOR_AT(DurationScriptPairCursor, cursor_b, 0x06);
QOR_AT(DurationScriptPairCursor, hold_b, 0x07);
QOR_AT(DurationScriptPairCursor, script_a, 0x08);
QOR_AT(DurationScriptPairCursor, script_b, 0x0C);
QOR_SIZE(DurationScriptPairCursor, 16);

// The characters' cursor (and the frame-script characters' own counter and
// clip start frame in its first two halfwords).
inline constexpr u32 kCastCursor = 0x4E0, kCastStartFrame = 0x4E2;

// SceneWork +0x07: the group-06 character's cue to the roll actor (1-4 at
// keyframes 3, 17, 25 and 32 of its last clip).
inline constexpr Ps1Address kRollCueByte = 0x800C4C4F;
// The scene slot the linked-points ship's row table is kept in.
inline constexpr u32 kLinkedTableSlot = 31;

// The scene flyers' stage data.
inline constexpr Ps1Address kSceneSineTable = 0x800BBCF8;  // 64 i16 entries, main executable data
inline constexpr Ps1Address kEntryPlaces = 0x801003C0;     // three rows of (i16 x, y, z, -)
inline constexpr Ps1Address kPointScale = 0x801003B0;      // the eighteen points' scale vector
inline constexpr Ps1Address kEighteenOffsets = 0x8011BEE8;
inline constexpr Ps1Address kLinkedPoints = 0x80122B08;
inline constexpr Ps1Address kLinkedOffsets = 0x8011BDC8;
inline constexpr Ps1Address kRockTable = 0x8011AF0C;
inline constexpr Ps1Address kRollTable = 0x8011AF58;
inline constexpr u32 kEighteenPointsAt = 0x400;  // in the record
inline constexpr u32 kSceneShipWork = 0x440;     // row table word, then nine spark points

}  // namespace st17
