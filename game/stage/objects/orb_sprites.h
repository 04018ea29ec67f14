// The homing orb's sprites: the 24 ring sparks that spiral in while it grows
// (growing the orb as each one ends) and fly out while it bursts, its
// six-sprite trail, the unit vector that steers it at the player, and the
// homing shot's sound.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

inline constexpr u32 kOrbRingEntries = 24;
inline constexpr u32 kOrbTrailPoints = 6;
inline constexpr i32 kStageHomingShotSound = 0x144;

// One ring entry of the overlay's data.
struct OrbRingEntry {
  /* 0x00 */ i16 start;   // frame
  /* 0x02 */ i16 radius;
  /* 0x04 */ i16 angle;   // 4096 to a turn
  /* 0x06 */ i16 height;
};
QOR_AT(OrbRingEntry, radius, 0x02);
QOR_AT(OrbRingEntry, angle, 0x04);
QOR_AT(OrbRingEntry, height, 0x06);
QOR_SIZE(OrbRingEntry, 8);

// Orb record fields (a 268-byte record).
inline constexpr u32 kOrbRingLeft = 0x0B;     // ring sparks still to finish
inline constexpr u32 kOrbHalfSize = 0x98;     // its own billboard's half size
inline constexpr u32 kOrbFrames = 0xCC;       // s32
inline constexpr u32 kOrbTrail = 0xD4;        // 8 bytes a point, newest first

namespace stg {

struct OrbSprites {
  Ps1Address ring;  // the 24 OrbRingEntry rows
};

i32 Stg_unit_dir_to_player(i32 out, Ps1Address record);
i32 Stg_row_prims_emit(Ps1Address record);
i32 Stg_ring_rows_emit_expand(Ps1Address record, const OrbSprites& k);
i32 Stg_ring_rows_emit_fade(Ps1Address record, const OrbSprites& k);
i32 Stg_play_sound_144_at_pos(Ps1Address record);

}  // namespace stg
