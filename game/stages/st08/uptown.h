// Stage overlay 0x08: what the uptown scripts share (the player's pose
// placement, the waits on windows, fades and the mixer, the trial and score
// game's best-record tables).
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st08/st08.h"

namespace st08 {

inline constexpr Ps1Address kPlayer = kPlayerRecordAddr;
inline constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
inline constexpr Ps1Address kCdVolumeLevel = 0x800AD146;  // i16, 0-127
// A point the uptown scripts hand to a callee (a near-object centre, a camera
// or bearing target).
inline constexpr Ps1Address kLocalUptownPoint = kGameLocalsAddr + 0x7D0;  // 16 bytes

inline bool window_open(u32 n) { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(n)) != 0; }
inline bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
inline bool mix_fade_pending() { return ps1_r8(kMixerFadeByte) != 0; }
inline u8 chosen_answer() { return c_u8(static_cast<i32>(ps1_r32(kTextStatusWord))); }
inline void set_flag(u32 n) { func_8001DA8C(n); }

// The player's pose-restore action: the saved block at (x, y, z) facing
// `heading`, mode 3 action 1 and control bit 0x10.
i32 St08_place_player_at_saved_pose_b(i32 x, i32 y, i32 z, i32 heading);

}  // namespace st08
