// Motion scripts: scripted objects driven by a 16-bit command stream of the
// stage data (positions, speeds, accelerations, turns, scales, clips and
// looping sounds, with waits counted in frames).
#pragma once
#include "game/actors/records.h"

// MotionState: in the record at +0x348.
struct MotionState {
  /* 0x00 */ u32 script;  // array of i16
  /* 0x04 */ u16 pc;      // in halfwords
  /* 0x06 */ i16 wait;
  /* 0x08 */ i16 yaw_step;
  /* 0x0A */ i16 scale_step[3];
  /* 0x10 */ u8 pad_10[2];
  /* 0x12 */ u8 move_mode;  // 0 along the yaw, 1 world axes
  /* 0x13 */ u8 byte14;     // set by command 14
  /* 0x14 */ u8 byte14_prev;
  /* 0x15 */ u8 pad_15[3];
};
QOR_AT(MotionState, pc, 4);
QOR_AT(MotionState, wait, 6);
QOR_AT(MotionState, yaw_step, 8);
QOR_AT(MotionState, scale_step, 10);
QOR_AT(MotionState, move_mode, 0x12);
QOR_AT(MotionState, byte14, 0x13);
QOR_AT(MotionState, byte14_prev, 0x14);
QOR_SIZE(MotionState, 24);
inline constexpr u32 kMotionStateAt = 0x348;

// Motion tables of the main executable's data.
inline constexpr Ps1Address kMotionModeTableAddr = 0x80082104;
inline constexpr Ps1Address kMotionScriptTablesAddr = 0x800820E0;  // by spawn parameter, then subtype
inline constexpr Ps1Address kMotionCollisionVecAddr = 0x800979FC;
// Commands one frame may run before the script is taken as one that never waits.
inline constexpr u32 kMotionStepsPerFrame = 4096;

// The mode table calls each mode with the record and its motion state.
using MotionRoutine = void(Ps1Address record, Ps1Address state);

void Motion_dispatch_object(Ps1Address record);
void Motion_init_object(Ps1Address record, Ps1Address state);
void Motion_step_object(Ps1Address record, Ps1Address state);
void Motion_script_run(Ps1Address record, Ps1Address state);
void Motion_release_object(Ps1Address record, Ps1Address state);
