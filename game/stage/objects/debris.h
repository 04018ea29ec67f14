// Debris sprays (effect kind 0x86): small tumbling pieces thrown up in a
// ring round a point that bounce, shrink at each floor bounce and come to
// rest, or hop away when a player-type record comes within reach. The
// tumble, turn, hop and reach rules are shared with the dropped pickups.
#pragma once
#include "game/core/gamecode.h"

// Tables of the boot executable.
inline constexpr Ps1Address kSprayModeTableAddr = 0x8008A358;    // 8 routines by mode
inline constexpr Ps1Address kSprayAngleStepsAddr = 0x80097E7A;   // u16 by count 0-16
inline constexpr Ps1Address kSprayClassRowsAddr = 0x8008A2B0;    // rows of 16 size classes
inline constexpr u32 kSprayClassRowLast = 5;
inline constexpr Ps1Address kSpraySizesAddr = 0x80097E64;        // u16 by size class
inline constexpr Ps1Address kSpraySpeedsAddr = 0x80097E9C;       // i16 by size class
inline constexpr Ps1Address kSprayRisesAddr = 0x80097EA8;        // u16 by size class
inline constexpr Ps1Address kSprayProbeRowsAddr = 0x8008A310;    // 12-byte rows by size class
inline constexpr Ps1Address kSprayReachAddr = 0x80097E70;        // u16 by size class
inline constexpr Ps1Address kSprayColourBlocksAddr = 0x8009A5A0;  // 48 bytes by piece type
inline constexpr u32 kSprayMost = 16;

inline constexpr i32 kSoundSprayStart = 155, kSoundSprayGone = 207;

i32 StgFx_spray(Ps1Address position, i32 count, u32 weights, i32 table);
void StgFx_dispatch_spray(Ps1Address slot);
void StgFx_spray_start(Ps1Address slot);
void StgFx_spray_move(Ps1Address slot);
void StgFx_countdown_skip(Ps1Address slot);
void StgFx_countdown_next(Ps1Address slot);
void StgFx_spray_release(Ps1Address slot);
void StgFx_spray_start_hop(Ps1Address slot);
void StgFx_spray_hop(Ps1Address slot);
void StgFx_spray_finish(Ps1Address slot);
void StgFx_spray_tumble(Ps1Address slot);
void StgFx_spray_test_reach(Ps1Address slot);

// What the thrown model effects share (model layout: matrix +0x18, motion
// +0x2C, position +0x38, size +0x3E, yaw +0x0C, pitch +0x0E).
// One random draw turns the pitch and yaw on; the matrix is their rotation
// scaled by the size.
void effect_tumble(Ps1Address slot);
// The matrix := scale (x, y, z) turned about y by `yaw`.
void effect_turned_scale(Ps1Address slot, i32 x, i32 y, i32 z, i32 yaw);
// A record's i16 position (+0x14) lies within reach r of the slot's: x and z
// within r + 50, y from r above to r + 150 below.
bool effect_in_reach(Ps1Address record, Ps1Address slot, i32 r);
// The velocity and position steps of a thrown effect; the old position is
// left at `old` for the map move.
void effect_fly_step(Ps1Address slot, Ps1Address old);
// The speed from a ring's angle and the class's speeds, and the draw that
// sets yaw and pitch: h, with the size class k.
void effect_throw(Ps1Address slot, i32 angle, i32 h, i32 speed, i32 rise);
// The take hop's rise (shared by the spray's and the pickups' mode 6):
// returns true once it stops rising.
bool effect_hop_rise(Ps1Address slot, i32 shrink);
