// Scene rows and cues: the shared pieces stage scene handlers are built from
// (the row-handler call, the scene-script step with skipping and the closing
// fade, the player's cue routine, the scene slots of two stages, the cue
// handlers that request an in-stage move and drive the slot objects on given
// frames, and the stage-start scene of two stages).
#pragma once
#include "game/core/scene_script.h"
#include "game/stage/framework/binding.h"

// A stage record that runs a scene keeps SceneWork's layout.
using SceneControllerRecord = SceneWork;

// SceneWork fields the scene handlers use beyond the cue script's own (the
// scene step +4 and sub-step +5 are kScenePhase and kSceneStep).
inline constexpr u32 kSceneClose = 0x0A;    // 1: close the scene
inline constexpr u32 kSceneCounter = 0x0C;  // u32
inline constexpr Ps1Address kSceneFramesInRecord = kSceneWorkAddr + 0x10;  // frames since the cue row began

// A scene slot of stages 0x05 and 0x06: 8 of them, then one end byte.
struct SceneSlot {
  /* 0x00 */ u8 active;
  /* 0x01 */ u8 number;
  /* 0x02 */ u16 counter;
  /* 0x04 */ u32 script;
  /* 0x08 */ u8 unk_08[4];
};
QOR_AT(SceneSlot, active, 0x00);
QOR_AT(SceneSlot, number, 0x01);
QOR_AT(SceneSlot, counter, 0x02);
QOR_AT(SceneSlot, script, 0x04);
QOR_SIZE(SceneSlot, 12);
inline constexpr u32 kSceneSlotCount = 8;

namespace stg {

// PlayerCueTable: routines by the player's signed cue byte +0x0C.
struct PlayerCues {
  Ps1Address table;
};
// The overlay's scene slots and their script table.
struct SceneSlots {
  Ps1Address slots;
  Ps1Address scripts;
};
// Stg_start_scene_script_and_spawn_7: cue list Q, camera script K and the 7
// spawn records from R.
struct SceneStart {
  Ps1Address cues, camera, spawns;
};
// The stage-start scene: camera scripts (K1 for stage 0x0B, K2 otherwise),
// cue rows Q, the 10 spawn records R and the overlay's player cue table.
struct StageStart {
  Ps1Address camera_0b, camera_other, cues, spawns;
  PlayerCues player;
};

// The copies Stg_run_row_handler_b, Stg_run_row_handler_c and
// Stg_run_row_handler_d are the same routine linked again: rows bound to this
// body, which come with the overlays that name them.
i32 Stg_run_row_handler(Ps1Address scene);
i32 Stg_run_scene_script(Ps1Address scene);
i32 Stg_step_camera_and_scene_scripts();
i32 Stg_scene_run_until_fade_done(Ps1Address scene);
i32 Stg_scene_cue_arm_skip_after_fade(Ps1Address scene);
i32 Stg_cue_player_run(Ps1Address player, const PlayerCues& c);
i32 Stg_scene_slot_start(u32 slot, u32 script, const SceneSlots& s);
i32 Stg_scene_slot_stop(u32 slot, const SceneSlots& s);
i32 Stg_scene_slots_reset(const SceneSlots& s);

i32 Stg_cue_request_entry_and_spawn_fx(Ps1Address scene);
i32 Stg_cue_request_entry_clear_link(Ps1Address scene);
i32 Stg_cue_request_entry_place_player(Ps1Address scene);
i32 Stg_cue_request_entry_two_links(Ps1Address scene);
i32 Stg_cue_linked_actor_phases_1_to_3(Ps1Address scene);
i32 Stg_cue_linked_actor_phase_4(Ps1Address scene);

i32 Stg_start_scene_script_and_spawn_7(const SceneStart& s);
i32 Stg_stage_start_setup_cue_script(Ps1Address scene, const StageStart& s);
i32 Stg_stage_start_step(Ps1Address scene, const StageStart& s);

}  // namespace stg
