// Motion of launched and thrown objects, shared by the stage overlays and
// shot overlay 05.
#pragma once
#include "game/core/gamecode.h"

inline constexpr i32 kLaunchedSpeedLimit = 0x6000;  // 96 units a frame

namespace stg {
// Velocity += acceleration (16-bit sums), each clamped to the limit; the 16.16
// position moves by velocity x 256. The i16 position is left to the caller.
void Stg_integrate_clamped_velocity(Ps1Address record);
}  // namespace stg
