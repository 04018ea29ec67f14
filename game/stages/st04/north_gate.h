// Stage overlay 0x04, the north gate: the words its area layer and scenes
// share, and the small steps they are written with.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st04/st04.h"

namespace st04 {

// The stage's AreaLockRows: the lock numbers, the state rows by sub-area and
// the two chapter rows of sub-area 0.
inline constexpr Ps1Address kGateLockNumbers = 0x8010AF44;
inline constexpr Ps1Address kGateLockStates = 0x8010AF4C;  // + 8 x sub-area
inline constexpr Ps1Address kGateChapterRowFlag2 = 0x8010AFB4;
inline constexpr Ps1Address kGateChapterRowFlag70 = 0x8010AFAC;
// The gate guard group's four spawn records, in their stage-data order.
inline constexpr Ps1Address kGuardGroup[4] = {0x8010C9DC, 0x8010C9F0, 0x8010CA04, 0x8010CA18};
inline constexpr u32 kRecTarget = 0xC4;  // a gate talker's target point (i16 x, y, z)
// Scene 9's scripts: camera, cues (variant 0, then variant 1).
inline constexpr Ps1Address kScene9Camera[2] = {0x8010BFD4, 0x8010BFE8};
inline constexpr Ps1Address kScene9Cues[2] = {0x8010BFCC, 0x8010BFD8};

// Player words the area layer and scenes write.
inline constexpr u32 kPlayerModeWord = 0x08;     // mode and action as one halfword
inline constexpr u16 kPlayerSceneIdle = 0x0003;  // scene mode 3, action 0
inline constexpr u16 kPlayerSceneWalk = 0x0103;  // scene mode 3, action 1
inline constexpr u32 kPlayerCueWord = 0x0C;
inline constexpr u8 kControlTakePose = 0x10;
inline constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseClip = 0x448;
inline constexpr u32 kAnimEnded = 0xA7;
inline constexpr Ps1Address kPlayerPosAddr = kPlayerRecordAddr + 0x14;

inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline void set_flag(u32 n) { func_8001DA8C(n); }
inline i16 h16(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
inline u8 step_of(Ps1Address area_work) { return ps1_r8(area_work + 4); }
inline void set_step(Ps1Address area_work, i32 s) { ps1_w8(area_work + 4, c_u8(s)); }

// The player in a scene.
inline PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
inline bool hold_player() { return func_80042238(kPlayerRecordAddr) != 0; }
inline void release_player() { func_80042314(kPlayerRecordAddr); }
inline void pose_clip(i32 clip) { ps1_w8(kPlayerRecordAddr + kPoseClip, c_u8(clip)); }
inline void player_mode(u16 mode_action) { ps1_w16(kPlayerRecordAddr + kPlayerModeWord, mode_action); }
inline bool player_clip_ended() { return (ps1_r8(kPlayerRecordAddr + kAnimEnded) & 0x80) != 0; }
// The player placed: position (16.16 and i16), angles (0, yaw, 0), the pose bit.
void place_player(i32 x, i32 y, i32 z, i32 yaw);

// The scene's current cue record's handler, unless its cue byte is 255.
void run_cue(Ps1Address scene_work);
// Script counters reset, scene camera motion from the view, both scripts.
void start_scripts(Ps1Address camera, Ps1Address cues);

}  // namespace st04
