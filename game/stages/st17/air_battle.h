// Stage overlay 0x17, the air battle: the words its battle controller, the
// carrier and the battles' foes share, and the small steps they are written
// with.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st17/st17.h"

namespace st17 {

// The area row handler's step (AreaWork +4): 1-3 pick the battle, 4 after the
// last one.
inline constexpr Ps1Address kBattleStepByte = 0x800989FC;
// StageHealthBar: the carrier's hull.
inline constexpr Ps1Address kHullHealth = kStageHealthBarAddr, kHullHealthMax = kStageHealthBarAddr + 2;
// The low halfword of TriggerEventBits: non-zero once a battle is won, and
// hits on the carrier no longer cost health.
inline constexpr Ps1Address kHealthLock = kTriggerLockWord;
inline constexpr Ps1Address kTileScrollOffset = 0x800C1C86;
inline constexpr Ps1Address kScriptedPadWord = 0x800C0F96;
// The battle's records: carrier, battle 1's target counter, the boss of
// battles 2 and 3, battle 1's five flyers.
inline constexpr Ps1Address kCarrierWord = 0x80122B48;
inline constexpr Ps1Address kTargetCounterWord = 0x80122B4C;
inline constexpr Ps1Address kBossWord = 0x80122B50;
inline constexpr Ps1Address kFlyerWords = 0x80122B54;
inline constexpr u32 kFlyers = 5;

// Routine tables of the stage data.
inline constexpr Ps1Address kControllerTable = 0x8011C5F4;  // modes 11+, set-ups 15+, battles 18+
inline constexpr Ps1Address kCarrierTable = 0x8011AE74;     // modes 29+
inline constexpr Ps1Address kFlyerTable = 0x8011B028;       // modes 2+, states 5+, steps 7+
inline constexpr Ps1Address kFlyerRollTable = 0x8011B060;   // 36 i16 roll angles of the wobbles
inline constexpr Ps1Address kFlyerProbeRow = 0x8011B054;

// Battle controller (ControlRecord) bytes.
inline constexpr u32 kCtlMask = 0x0C;       // bit i: flyer i is gone
inline constexpr u32 kCtlMaskSeen = 0x0D;
inline constexpr u32 kCtlSkipMark = 0x0E;   // 1 while the lead-in's skip fade runs, 2 after
inline constexpr u32 kCtlFormation = 0x0F;  // 5, then 2 with two flyers left, 0 with one
inline constexpr u32 kCtlCounter = 0x1C;    // s32 frames

// The carrier's work area (record + 0x328).
inline constexpr u32 kCarrierWork = 0x328;
inline constexpr u32 kCarrierController = 0x00;
inline constexpr u32 kCarrierHull = 0x04;  // bit 0 while the hull stands
inline constexpr u32 kCarrierRowPoints = 0x0C;
inline constexpr u32 kCarrierHitPoints = 0x24;
inline constexpr u32 kCarrierHitWords = 0x3C;  // three HitWords, 8 bytes apart
inline constexpr u32 kCarrierRandom = 0x32E;

// Player words the battles write.
inline constexpr u32 kPlayerModeWord = 0x08;  // mode and action as one halfword
inline constexpr u32 kPlayerControl = 0xBD;
inline constexpr u8 kControlScripted = 0x20, kControlNoInput = 0x40;
inline constexpr u32 kPlayerCarried = 0x76, kPlayerCarrier = 0xC0;

inline constexpr u32 kWindow0Open = 1u << 27, kWindow4Open = 1u << 23;

inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline void set_flag(u32 n) { func_8001DA8C(n); }
inline void sound(i32 id) { Sound_queue_command(id, 0, 0); }
inline bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
inline bool window_open(u32 bit) { return (ps1_r32(kTextStatusWord) & bit) != 0; }
inline bool scene_active() { return ps1_r8(kSceneWorkAddr) != 0; }
inline i32 health() { return ps1_load<i16>(kHullHealth); }
inline i32 health_max() { return ps1_load<i16>(kHullHealthMax); }
inline void lock_health() { ps1_store<i16>(kHealthLock, -1); }
inline bool health_locked() { return ps1_load<i16>(kHealthLock) != 0; }
inline i32 counter(Ps1Address c) { return static_cast<i32>(ps1_r32(c + kCtlCounter)); }
inline void set_counter(Ps1Address c, i32 n) { ps1_w32(c + kCtlCounter, static_cast<u32>(n)); }
inline Ps1Address flyer(u32 i) { return ps1_r32(kFlyerWords + 4 * i); }

// The i16 and 16.16 position of a record from whole units.
void set_position(Ps1Address r, i32 x, i32 y, i32 z);
// Position, 16.16 position and angles kept as the previous ones.
void keep_previous_pose(Ps1Address r);
// Window w closed with the disc stream it started, when it is open.
void close_window_and_stream(u32 w, u32 open_bit);
// The controller's loss: mode 2 from its first state.
void lose_battle(Ps1Address c);

}  // namespace st17
