// Stage overlay 0x0B, the lake battle: the words the boat encounter, its
// scenes and area handlers share, and the small steps they are written with.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st0b/st0b.h"

// A row of the encounter's trigger tables: reached by the player's x and z.
struct LakeTriggerRow {
  /* 0x00 */ u8 kind;  // 0: x above, 1: no x test, 0xFF: never, else x below
  /* 0x01 */ u8 depth;  // 3: z above, 5: z below
  /* 0x02 */ i16 x;
  /* 0x04 */ i16 z;
};
QOR_AT(LakeTriggerRow, kind, 0x00);
QOR_AT(LakeTriggerRow, depth, 0x01);
QOR_AT(LakeTriggerRow, x, 0x02);
QOR_AT(LakeTriggerRow, z, 0x04);
QOR_SIZE(LakeTriggerRow, 6);

// Where a wave actor appears.
struct LakeSpawnRow {
  /* 0x00 */ i16 x;
  /* 0x02 */ i16 y;
  /* 0x04 */ i16 z;
  /* 0x06 */ i16 yaw;
};
QOR_AT(LakeSpawnRow, x, 0x00);
QOR_AT(LakeSpawnRow, y, 0x02);
QOR_AT(LakeSpawnRow, z, 0x04);
QOR_AT(LakeSpawnRow, yaw, 0x06);
QOR_SIZE(LakeSpawnRow, 8);

namespace st0b {

// The encounter's routine tables and trigger rows (stage data).
inline constexpr Ps1Address kEncounterModes = 0x8011C16C, kEncounterStates = 0x8011C178;
inline constexpr Ps1Address kWaveTriggers = 0x8011C190, kCueTriggers = 0x8011C1E4, kBossTriggers = 0x8011C1F0;
inline constexpr Ps1Address kCreatureSpawnRows = 0x8011C204, kFlierSpawnRows = 0x8011C2D4;
inline constexpr Ps1Address kCreatureParams = 0x8011C334, kFlierParams = 0x8011C314;
// The records the encounter made: boat, lake boss, 26 creatures, 8 fliers.
inline constexpr Ps1Address kBoatWord = 0x80120364, kLakeBossWord = 0x80120368;
inline constexpr Ps1Address kCreatureWords = 0x8012036C, kFlierWords = 0x801203D4;
inline constexpr u32 kCreatures = 26, kFliers = 8;
inline constexpr u8 kCreatureKind = 0x2C, kFlierKind = 0x32, kBoatKind = 0x12, kLakeBossKind = 0x0C;

// StageHealthBar: the boat's condition. The low halfword of TriggerEventBits
// is the lock: while non-zero, hits on the boat cost nothing.
inline constexpr Ps1Address kBoatHealth = kStageHealthBarAddr, kBoatHealthMax = kStageHealthBarAddr + 2;
inline constexpr Ps1Address kHealthLock = kTriggerLockWord;

// Story flags of the encounter.
inline constexpr u32 kFlagCrossed = 27, kFlagBossMet = 28, kFlagBossBeaten = 29, kFlagLeftLake = 31;

inline constexpr Ps1Address kGameArea = kGameStageArea + 1;
inline constexpr Ps1Address kCameraFlagByte = kCameraModeByte + 2;  // CameraRecord +6
inline constexpr Ps1Address kOnBoatByte = 0x800C1B93;               // GameStateBlock +0x83

// Player words the encounter and the scenes write.
inline constexpr u32 kPlayerModeWord = 0x08;  // mode and action as one halfword
inline constexpr u32 kPlayerControl = 0xBD;
inline constexpr u8 kControlNoInput = 0x40, kControlScenePose = 0x10;
inline constexpr u32 kPlayerCarried = 0x76, kPlayerCarrier = 0xC0, kPlayerNoHit = 0x449;

inline constexpr u32 kWindow0Open = 1u << 27, kWindow4Open = 1u << 23;

inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline void sound(i32 id) { Sound_queue_command(id, 0, 0); }
inline bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
inline bool mix_fade_pending() { return ps1_r8(kMixerFadeByte) != 0; }
inline bool window_open(u32 bit) { return (ps1_r32(kTextStatusWord) & bit) != 0; }
inline bool player_held() { return func_80042238(kPlayerRecordAddr) == 1; }
inline i32 boat_health() { return ps1_load<i16>(kBoatHealth); }
inline Ps1Address player_at(u32 off) { return kPlayerRecordAddr + off; }
inline void set_player_mode(u16 v) { ps1_w16(player_at(kPlayerModeWord), v); }
inline void control_or(u8 bits) { ps1_w8(player_at(kPlayerControl), ps1_r8(player_at(kPlayerControl)) | bits); }
inline void control_and(u8 bits) { ps1_w8(player_at(kPlayerControl), ps1_r8(player_at(kPlayerControl)) & bits); }
inline void stop_stream() { Cd_enqueue_2(0, 1, 0); }
// Window w closed with the disc stream it started, when it is open.
inline void close_window_and_stream(u32 w, u32 open_bit) {
  if (!window_open(open_bit)) return;
  Moji_stop_slot(static_cast<i32>(w));
  stop_stream();
}

// The i16 and 16.16 position of a record from whole units, the yaw, angles
// x and z 0, and the previous position and angles equal to them.
void place_record(Ps1Address r, i32 x, i32 y, i32 z, i32 yaw);

}  // namespace st0b
