// Stage overlay 0x19: the mechanical boss's field.
#pragma once
#include "game/core/gamecode.h"

namespace st19 {

// The overlay routine the boss's smoke markers come from: the warmed particle
// emitter of the loaded overlay.
inline constexpr Ps1Address kMarkerMaker = 0x8010E99C;

// Makes a smoke marker at `position` (three i16) through the loaded overlay's
// routine at kMarkerMaker; its effect slot, or 0 when no slot was free (the
// caller keeps its marker word 0 and tries again next frame).
Ps1Address pc_hook_marker_make(Ps1Address position, i32 p1, i32 p2, i32 p3, i32 p4);

}  // namespace st19
