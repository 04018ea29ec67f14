// Stage overlay 0x13, the ruin dungeon: the words its area handlers, message
// boxes, boss trio, exits and exit scene share, and the small steps they are
// written with.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st13/st13.h"

namespace st13 {

// Story flags of the dungeon.
inline constexpr u32 kFlagDoorScene = 1968;   // a door passage wants scene 0
inline constexpr u32 kFlagConsoleOpen = 76;   // the console opened the lock
inline constexpr u32 kFlagLeftDungeon = 33;   // the exit scene was played
inline constexpr u32 kFlagExitGateOpen = 68;  // the exit gate's scene may start
inline constexpr u32 kFlagLiftWordsSet = 1602;
inline constexpr u32 kFlagPhaseA = 570, kFlagPhaseB = 571;
inline constexpr u32 kFlagTrioWon = 83, kFlagTrioFight = 1611;
inline constexpr u32 kSceneFlagsFirst = 1569, kSceneFlagsLast = 1594;

// Stage data of the area handlers.
inline constexpr Ps1Address kSpawnListFF = 0x80117294, kSpawnListEntry = 0x8011729C;
inline constexpr Ps1Address kPhaseCounts = 0x801174F8;  // u8 by phase; + 4 in area 13
inline constexpr Ps1Address kPhaseRecords = 0x801173A0, kPhaseRecords13 = 0x80117440;
// The lift words the lifts keep across visits, and the byte the first area clears.
inline constexpr Ps1Address kLiftWords = 0x800C1CA6;  // three i16
inline constexpr Ps1Address kLiftByte = 0x800C1CA4;

// The message boxes: per-area lists of RuinMessageRow, the routines by index.
inline constexpr Ps1Address kMessageLists = 0x801177FC;  // u32 by area
inline constexpr Ps1Address kMessageRoutines = 0x80117828;
inline constexpr Ps1Address kMessageTriggerModes = 0x80117838;

// A box of the floor plan: the player is inside while (x - row x) and
// (z - row z), as unsigned halfwords, are below the width and the depth.
struct RuinMessageRow {
  /* 0x00 */ i16 x;
  /* 0x02 */ i16 z;
  /* 0x04 */ u16 width;
  /* 0x06 */ u16 depth;
  /* 0x08 */ u8 spare;
  /* 0x09 */ u8 routine;  // 255 ends the list
};
QOR_AT(RuinMessageRow, width, 0x04);
QOR_AT(RuinMessageRow, depth, 0x06);
QOR_AT(RuinMessageRow, routine, 0x09);
QOR_SIZE(RuinMessageRow, 10);
inline constexpr u8 kMessageListEnd = 255;

// The boss trio's stage data.
inline constexpr Ps1Address kTrioModes = 0x80118C48, kTrioStates = 0x80118C60;
inline constexpr Ps1Address kTrioPlaces = 0x80118C54;   // three i16 x, z
inline constexpr Ps1Address kTrioColours = 0x80118C74;  // three u32
inline constexpr Ps1Address kTrioFoes = 0x80118D50;     // three u32 console addresses
inline constexpr u8 kTrioKind = 0x11;
inline constexpr u32 kTrioLockRow = 12;
inline constexpr Ps1Address kExitFlagWords = 0x80118C80;  // u32 story flag by subtype

// Scene 0x38's stage data: scripts and the saved weapon bytes.
inline constexpr i32 kExitScene = 0x38;
inline constexpr Ps1Address kExitCamera = 0x8011862C, kExitCues = 0x801186F4;
inline constexpr Ps1Address kSavedWeapons = 0x80118D48;  // two u32: +0x170, +0x171
inline constexpr u32 kExitStream = 0x20010020;

// Player words the scripts read and write.
inline constexpr u32 kPlayerModeWord = 0x08;
inline constexpr u16 kPlayerScenePose = 0x0103;  // mode 3, action 1
inline constexpr u8 kControlTakePose = 0x10, kControlNoInput = 0x40;
inline constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseClip = 0x448;
inline constexpr u32 kPlayerWeapons = 0x170;
inline constexpr u8 kEnableScripted = 0x40;

inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline void set_flag(u32 n) { func_8001DA8C(n); }
inline u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
inline void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
inline u8 step(Ps1Address w) { return ps1_r8(w + 4); }
inline void set_step(Ps1Address w, i32 s) { ps1_w8(w + 4, c_u8(s)); }
inline bool fade_running() { return ps1_r16(kFadeBusyWord) != 0; }
inline bool mix_fade_pending() { return ps1_r8(kMixerFadeByte) != 0; }
inline bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
inline bool scene_active() { return ps1_r8(kSceneWorkAddr) != 0; }

inline PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
inline bool hold_player() { return func_80042238(kPlayerRecordAddr) != 0; }
inline void release_player() { func_80042314(kPlayerRecordAddr); }

}  // namespace st13
