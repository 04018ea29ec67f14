// Stage overlay 0x00, the opening ruin: the overlay work words and the small
// steps its scenes, actors and prompt objects share.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/cue_slots.h"
#include "game/stages/st00/st00.h"

namespace st00 {

// The intro scene's colour overlay (flag, colour bytes, blend mode) and the
// camera sway flag.
inline constexpr Ps1Address kSwayFlag = 0x80122424;
inline constexpr Ps1Address kOverlayFlag = 0x80122428;
inline constexpr Ps1Address kOverlayRed = 0x8012242C, kOverlayGreen = 0x80122430, kOverlayBlue = 0x80122434;
inline constexpr Ps1Address kOverlayBlend = 0x80122438;
// The point the drifting-piece cue hands on by address.
inline constexpr Ps1Address kLocalDriftPoint = kGameLocalsAddr + 0xE00;  // 6 bytes

inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline i16 s16_at(Ps1Address a) { return ps1_load<i16>(a); }
inline i32 s32_at(Ps1Address a) { return ps1_load<i32>(a); }
inline void set_s32(Ps1Address a, i32 v) { ps1_store<i32>(a, v); }

}  // namespace st00
