// Sight probes: a point that flies from an eye toward what it looks for,
// turning a little each frame, and fails on the map or when its frames run out.
#pragma once
#include "game/core/gamecode.h"

struct SightProbe {
  /* 0x00 */ i16 point[3];
  /* 0x06 */ u8 row;        // foe: SightParamTable row; lock-on: the candidate's id (0 free)
  /* 0x07 */ u8 state;      // 0 idle, 1 travelling, 2 player spotted
  /* 0x08 */ i16 dir[3];    // unit vector, 4096 = 1
  /* 0x0E */ u8 countdown;
  /* 0x0F */ i8 eye;        // foe: eye height / 16; lock-on: start form
};
QOR_AT(SightProbe, row, 0x06);
QOR_AT(SightProbe, state, 0x07);
QOR_AT(SightProbe, dir, 0x08);
QOR_AT(SightProbe, countdown, 0x0E);
QOR_AT(SightProbe, eye, 0x0F);
QOR_SIZE(SightProbe, 16);

// SightParamTable: rows of 4 bytes by the foe probe's row (disc data).
struct SightParamRow {
  /* 0x00 */ u8 travel_frames;
  /* 0x01 */ u8 hold_frames;
  /* 0x02 */ u8 range;  // the probe works while the owner's squared player distance is below range << 20
  /* 0x03 */ u8 unk_03;
};
QOR_AT(SightParamRow, hold_frames, 0x01);
QOR_AT(SightParamRow, range, 0x02);
QOR_SIZE(SightParamRow, 4);
inline constexpr Ps1Address kSightParamTableAddr = 0x800899AC;
inline constexpr Ps1Address kFoeProbeVectorAddr = 0x80097D0C;
inline constexpr Ps1Address kLockOnProbeVectorAddr = 0x80097D18;
inline constexpr Ps1Address kLockOnViewPointAddr = 0x800A39F0;  // s32 x, y, z
// Console stack locals of the probes (see kGameLocalsAddr).
inline constexpr Ps1Address kLocalSightWork = kGameLocalsAddr + 0x1C0;  // 48 bytes

void Chase_init(Ps1Address probe, i32 row, i32 eye_height);
void Chase_reset(Ps1Address probe);
// 1 while the player is spotted and not camouflaged.
i32 Chase_step_toward_player_with_yaw(Ps1Address probe, Ps1Address owner, i32 yaw);
// The same along the owner's own yaw.
i32 func_8003648C(Ps1Address probe, Ps1Address owner);
i32 Chase_step_toward_object(Ps1Address probe);
