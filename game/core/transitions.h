// The runner of cut scenes ("transitions"): each play frame it runs the
// current stage's trigger routine while no scene is active and the running
// scene's routine by its id; and the door scene, which walks the player through
// a door into another area.
#pragma once
#include "game/core/gamecode.h"

inline constexpr Ps1Address kStageTriggerTable = 0x80088FA8;  // by the stage byte, no argument
inline constexpr Ps1Address kSceneRoutineTable = 0x80089024;  // by scene id, called with SceneWork
inline constexpr u32 kSceneRoutineCount = 100;                // the fade step table follows
inline constexpr u8 kSceneNoRoutine = 0xFF;
// Bytes of SceneWork the scene routines keep their progress in.
inline constexpr u32 kScenePhase = 0x04, kSceneStep = 0x05;
// The stage overlays' area-handler block: the handler word, the entry word and one more.
inline constexpr Ps1Address kAreaHandlerWord = 0x800989F8;
inline constexpr Ps1Address kAreaEntryWord = 0x800989FC;
inline constexpr Ps1Address kAreaHandlerWord3 = 0x80098A00;
inline constexpr u32 kSceneLocalFlagFirst = 1536;  // to 2047: cleared when a stage is entered

// The door scene's tables and words.
inline constexpr Ps1Address kDoorPhaseTable = 0x8008A778;
inline constexpr Ps1Address kDoorEnterScripts = 0x8008A9D4;  // scene-camera scripts by heading / 1024
inline constexpr Ps1Address kDoorLeaveScripts = 0x8008A9E4;
inline constexpr Ps1Address kDoorCueScript = 0x8008A9F4;
inline constexpr Ps1Address kDoorWalkLengths = 0x8008AA04;  // u8 by stage
inline constexpr Ps1Address kScriptedPadWord = 0x800C0F96;  // the player's input override
inline constexpr Ps1Address kCameraModeByte = 0x800A395C;   // CameraRecord +4

void Scene_start_transition(i32 id);
void Scene_step_transition();
void Scene_transition_reset(i32 keep);

void Scene_door_dispatch(Ps1Address work);
void Scene_door_phase0(Ps1Address work);
void Scene_door_phase1(Ps1Address work);
void Scene_door_phase2(Ps1Address work);
void Scene_door_wait_fade(Ps1Address work);

// Empty handlers the tables name; the idle handler has a form for each calling form.
void Scene_idle_handler(Ps1Address work);
i32 Scene_idle_handler_stg(Ps1Address record);
i32 Scene_idle_handler_s32(i32 value);
void Scene_idle_door_cue(Ps1Address work);
