// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

// The offset (sideways, vertical, -forward) turned about y by the yaw, as
// three i16 at `out` (the chest's and the launcher's sphere centre).
void Stg_turn_offset_by_heading(Ps1Address out, i32 yaw, i32 forward, i32 vertical, i32 sideways);
