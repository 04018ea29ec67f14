// The airship take-off scene of stage 0x18: it holds and hides the player,
// plays an XA stream, fades in, spawns four scene actors and runs a cue script
// whose rows poke them and cut between three areas of the stage, may tint the
// picture with a full-screen colour, and at the end fades out and moves the
// player to the airship stage.
#pragma once
#include "game/core/gamecode.h"

// The scene's data in the boot executable.
inline constexpr Ps1Address kTakeoffSpawns = 0x8008FF88;  // 4 SceneSpawnRecords
inline constexpr u32 kTakeoffSpawnCount = 4;
inline constexpr Ps1Address kTakeoffCameraScript = 0x8008FFD8;
inline constexpr Ps1Address kTakeoffCueScript = 0x8009039C;
inline constexpr u32 kTakeoffXaStream = 0x2001000B;  // group 2, file 1, entry 11, no repeat
inline constexpr Ps1Address kSt18PoolSlotMaker = 0x80101D94;

// The colour overlay, kept in SceneWork's upper slot words (32-bit each).
inline constexpr u32 kTakeoffOverlayOn = 0x64, kTakeoffRed = 0x68, kTakeoffGreen = 0x6C, kTakeoffBlue = 0x70,
                     kTakeoffRate = 0x74;

void Scene_step_skeldane_takeoff(Ps1Address work);
void Scene_start_takeoff_script(Ps1Address work);
void Scene_run_takeoff_handler(Ps1Address work);
i32 Scene_set_takeoff_request(i32 area);
void Scene_draw_color_overlay(i32 red, i32 green, i32 blue, i32 rate);
i32 Scene_step_joint_color(Ps1Address actor, i32 joint);

// Cue handlers, each called with SceneWork on every frame of its row.
void Scene_prepare_takeoff_entry_0(Ps1Address work);
void Scene_prepare_takeoff_entry_1(Ps1Address work);
void Scene_prepare_takeoff_entry_2(Ps1Address work);
void Scene_step_takeoff_row_02(Ps1Address work);
void Scene_step_takeoff_row_03(Ps1Address work);
void Scene_step_takeoff_row_06(Ps1Address work);
void Scene_step_takeoff_row_07(Ps1Address work);
void Scene_step_takeoff_row_08(Ps1Address work);
void Scene_step_takeoff_row_09(Ps1Address work);
void Scene_step_takeoff_row_0B(Ps1Address work);
void Scene_step_takeoff_row_0C(Ps1Address work);
void Scene_step_takeoff_row_0D(Ps1Address work);
void Scene_step_takeoff_row_0E(Ps1Address work);
void Scene_step_takeoff_row_0F(Ps1Address work);
void Scene_step_takeoff_row_10(Ps1Address work);
void Scene_step_takeoff_row_11(Ps1Address work);
void Scene_step_takeoff_row_12(Ps1Address work);
void Scene_step_takeoff_row_13(Ps1Address work);
void Scene_step_takeoff_row_14(Ps1Address work);
void Scene_step_color_ramp(Ps1Address work);
void Scene_make_takeoff_pool_slot(Ps1Address work);
void Scene_idle_takeoff_hook(Ps1Address work);

// The host entry behind Scene_make_takeoff_pool_slot: the routine of stage
// 0x18's overlay at kSt18PoolSlotMaker, with the caller's argument.
Ps1Address pc_hook_st18_pool_slot_make(Ps1Address work);
