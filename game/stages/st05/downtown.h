// Stage overlay 0x05: what the downtown scripts share (the scene spawn table
// and its mask, the scene slots, the player's scene pose, small waits).
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"

namespace st05 {

inline constexpr stg::SpawnListTable kSpawnListTable{0x80130668, {0x8012F454, 0x80138038}};
inline constexpr stg::SpawnedMask kSpawned = kSpawnListTable.spawned;
inline constexpr stg::SceneSlots kSceneSlots{0x80137E18, 0x80130638};
// The slot table's upper entries double as words of the overlay's actors
// (the paired vehicles' shared words, the companion's address at entry 21).
inline constexpr Ps1Address kSlotTable = 0x80138038;
inline constexpr Ps1Address kCompanionAddr = 0x8013808C;

inline constexpr Ps1Address kCdVolumeLevel = 0x800AD146;  // i16, 0-127
inline constexpr u32 kAreaStep = 4;                      // area handler block byte +4

inline Ps1Address slot_record(u32 slot) { return ps1_r32(kSlotTable + 4 * slot); }
inline bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
inline bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
inline bool mix_fade_pending() { return ps1_r8(kMixerFadeByte) != 0; }
inline void set_flag(u32 n) { func_8001DA8C(n); }
inline void scene_param(u8 v) { ps1_w8(kSceneWorkAddr + 4, v); }

// The block of PlayerRecord from +0x428 through which scenes place the player.
struct PlayerScenePose {
  /* 0x00 */ i32 pos_fx[3];
  /* 0x0C */ u8 pad_0c[4];
  /* 0x10 */ i16 pos[3];
  /* 0x16 */ u8 pad_16[2];
  /* 0x18 */ i16 angle[3];  // x, heading, z
  /* 0x1E */ u8 pad_1e[2];
  /* 0x20 */ u8 clip;       // 255: none
};
QOR_AT(PlayerScenePose, pos_fx, 0x00);
QOR_AT(PlayerScenePose, pos, 0x10);
QOR_AT(PlayerScenePose, angle, 0x18);
QOR_AT(PlayerScenePose, clip, 0x20);
QOR_SIZE(PlayerScenePose, 0x24);
inline constexpr Ps1Address kPlayerScenePoseAddr = kPlayerRecordAddr + 0x428;

// The player's scene pose: 16.16 position, the i16 position rounded from it,
// angles and the clip to start.
void write_player_pose(i32 x, i32 y, i32 z, i32 yaw, u8 clip);
// The pose, then mode and action 3, 1 and control bit 0x10 (the player's
// scripted-pose mode takes the pose over).
void place_player(i32 x, i32 y, i32 z, i32 yaw, u8 clip);
// Sets state n with step and sub-step 0 (one word write of +9..+0x0B) on the
// record of a slot-table entry.
// MENDED: a slot word of 0 (the list's spawn found the pool full) names no
// record and is skipped; the console wrote into low memory.
void set_slot_state(u32 slot, u8 state);
// The record's 16.16 position from integer units and its i16 position from that.
void place_record(Ps1Address rec, i32 x, i32 y, i32 z);

}  // namespace st05
