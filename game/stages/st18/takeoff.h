// Stage overlay 0x18, the airship take-off: the stage words its scene actors
// and the rising steam (effect kind 0x0E) read.
#pragma once
#include "game/core/gamecode.h"

namespace st18 {

// The steam effect: spawn byte +0x0C picks the form.
inline constexpr u32 kSteamForm = 0x0C;  // 0 emitter, 1 particle
inline constexpr u8 kSteamKind = 0x0E;
// Emitter: countdown to the next particle, i16 position, i16 base radius.
inline constexpr u32 kEmitterCountdown = 0x0D, kEmitterPos = 0x1C, kEmitterRadius = 0x28;
inline constexpr i32 kEmitPeriod = 5;
// Particle: rise counter, frame index and list, sprite fields, owner,
// 16.16 position, spin, yaw and 16.16 base radius.
inline constexpr u32 kSteamCounter = 0x0D, kSteamFrame = 0x0E, kSteamList = 0x0F;
inline constexpr u32 kSteamSprite = 0x14, kSteamCell = 0x22, kSteamAngle = 0x26, kSteamSize = 0x24;
inline constexpr u32 kSteamOwner = 0x28, kSteamPosFx = 0x2C, kSteamSpin = 0x3C, kSteamYaw = 0x3E,
                     kSteamRadius = 0x40;
inline constexpr i32 kSteamSpiralFrames = 16, kSteamRiseFrames = 32;
inline constexpr i32 kSteamRise = 0x280000;  // 40.0 a frame, upward
// The particle's frame lists: list n's address at +4 n, its length at +n.
inline constexpr Ps1Address kSteamFrameLists = 0x80102164, kSteamFrameCounts = 0x80102174;
inline constexpr Ps1Address kSteamEmitterModes = 0x80102178, kSteamParticleModes = 0x80102184;
inline constexpr Ps1Address kSteamStates = 0x80102128;

// The airship: brightness step and direction, the pulsing joint's colour,
// the freeze byte, its state table and its slot-5 schedule words.
inline constexpr u32 kShipBright = 0x0E, kShipFalling = 0x0F, kShipPulseColour = 0x226, kShipFreeze = 0x14B;
inline constexpr i32 kShipBrightTop = 15;
inline constexpr Ps1Address kShipStates = 0x801024A8;
inline constexpr Ps1Address kShipScheduleWords = 0x801078C4;
inline constexpr Ps1Address kShipSchedules[2] = {0x801023C8, 0x80102418};
// Keyframe tables (u16 by keyframe) for slot 3's halfword +0x0C.
inline constexpr Ps1Address kShipKeysState2 = 0x801021C8, kShipKeysState5 = 0x8010219E, kShipKeysState1 = 0x8010214C;

// The scene actor whose frame routine poses it by its angles.
inline constexpr Ps1Address kPhaseActorStates = 0x801027E8;
// The four-frame texture animation's rows.
inline constexpr Ps1Address kTextureAnimRows = 0x801027F4;

}  // namespace st18
