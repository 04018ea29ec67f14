// Motion of launched and thrown objects, shared by the stage overlays and
// shot overlay 05.
#pragma once
#include "game/core/gamecode.h"

inline constexpr i32 kLaunchedSpeedLimit = 0x6000;  // 96 units a frame
inline constexpr i32 kThrownRestSpeed = 2560;       // floor hits at or below this stop the object

namespace stg {
// Velocity += acceleration (16-bit sums), each clamped to the limit; the 16.16
// position moves by velocity x 256. The i16 position is left to the caller.
i32 Stg_integrate_clamped_velocity(Ps1Address record);
// The same step, then the i16 position rounded from the 16.16 one.
i32 Stg_integrate_thrown_object(Ps1Address record);
// The map move of a thrown object: a fast floor hit bounces it at five eighths
// of its fall speed, a slow one rests it (result 1), a wall glances it off.
i32 Stg_collide_thrown_object(Ps1Address record);
}  // namespace stg
