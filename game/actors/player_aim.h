// The player's aim action (automatic toward the picked target or by the pad),
// the search for an object within reach, the forward target pick, the
// direction probes stage code asks of a record, and the shot start at the
// weapon's muzzle.
#pragma once
#include "game/actors/records.h"

// WeaponActionRow: 12-byte rows by weapon id (game data).
inline constexpr Ps1Address kWeaponActionRowsAddr = 0x80089A84;
inline constexpr u32 kWeaponActionRowSize = 12;
// Sine and cosine of the player's yaw, left by the reach search for the box tests.
inline constexpr Ps1Address kScratchReachSin = 0x1F800100;
inline constexpr Ps1Address kScratchReachCos = 0x1F800102;
inline constexpr i32 kReachLimit = 208;

// The selection box (stage data) a record's +0x10 names: x and z extents
// about the record, turned by its angles, and the player's y window above
// the box centre.
struct ReachBox {
  /* 0x00 */ i16 x0;
  /* 0x02 */ i16 x1;
  /* 0x04 */ i16 z0;
  /* 0x06 */ i16 z1;
  /* 0x08 */ i16 y0;
  /* 0x0A */ i16 y1;
};
QOR_AT(ReachBox, x1, 0x02);
QOR_AT(ReachBox, z0, 0x04);
QOR_AT(ReachBox, z1, 0x06);
QOR_AT(ReachBox, y0, 0x08);
QOR_AT(ReachBox, y1, 0x0A);
QOR_SIZE(ReachBox, 12);

// The player's input word and pad masks.
inline constexpr u32 kInputHeldAt = 0x11C, kInputPressedAt = 0x11E, kPadMasksAt = 0x124;
inline u16 player_mask(Ps1Address record, u32 n) { return ps1_r16(record + kPadMasksAt + 2 * n); }
inline bool player_held(Ps1Address record, u16 mask) { return (ps1_r16(record + kInputHeldAt) & mask) != 0; }
inline bool player_held_n(Ps1Address record, u32 n) { return player_held(record, player_mask(record, n)); }
inline u8 weapon_row_byte(u32 weapon, u32 at) {
  return ps1_r8(kWeaponActionRowsAddr + kWeaponActionRowSize * (weapon & 0xFF) + at);
}

void Actor_action_aim_target(Ps1Address record);
void Actor_aim_pitch_step(Ps1Address record, i32 step, i32 limit, u32 mask);
void Actor_aim_pitch_from_input(Ps1Address record, i32 step, i32 limit);
i32 Actor_aim_turn_step(Ps1Address record, i32 step, i32 limit, i32 with_clip);
i32 Actor_manual_aim_requested(Ps1Address record);
i32 Actor_seek_target(Ps1Address record);
// `angles` 0 stands for no rotation (the class-0xE0 candidates).
i32 Actor_probe_reach_box(Ps1Address record, Ps1Address point, Ps1Address angles, Ps1Address box);
Ps1Address Actor_select_forward_target(Ps1Address record, i32 angle, u32 limit, i32 minimum);
i32 Actor_probe_player_direction(Ps1Address record, Ps1Address other, Ps1Address window, Ps1Address out, i32 yaw);
i32 Actor_probe_player_from_heading(Ps1Address record, Ps1Address other, Ps1Address window, Ps1Address out);
i32 Actor_probe_target_direction(Ps1Address record, Ps1Address other, Ps1Address window, Ps1Address out);

// The player's yaw, which is also 0 when no record was free.
i32 Player_start_hit_effect(i32 unused_a, i32 unused_b, Ps1Address player, i32 entry, i32 special);
// The same start for callers that need to tell a yaw of 0 from a failure.
struct ShotStart {
  bool started;
  i32 yaw;
};
ShotStart Player_start_shot(Ps1Address player, i32 entry, i32 special);
