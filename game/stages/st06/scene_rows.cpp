// Stage overlay 0x06: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st06/st06.h"

namespace st06 {
// Ties stage routines shared through the stg namespace to this overlay's own addresses. Each
// constant holds the addresses that one group of routines works on. The thin functions below add
// the right constant, so that callers such as the three-slot scene in slot_scenes.cpp pass only
// the slot and script. The rows at the end name either such a function or the shared routine
// itself, followed by its constant where it takes one.
inline constexpr stg::SpawnedMask kSpawned{0x801228A4, 0x8012BE88};
inline constexpr stg::PlayerCues kPlayerCues{0x801245AC};
// Both cue player rows run the same Stg_cue_player_run; this address is all that sets the b row
// apart.
inline constexpr stg::PlayerCues kPlayerCuesB{0x80124954};
// The first address is also kSceneSlotTable in slot_scenes.cpp, which walks the slots each step,
// so the two must stay equal.
inline constexpr stg::SceneSlots kSceneSlots{0x8012B990, 0x80123188};
inline constexpr stg::Followers kFollowers{0x8012B838};
inline constexpr stg::ScriptPairTables kScriptPairs{0x801257A4, 0x80125810};
i32 Stg_run_queued_obj_slot(i32 slot) { return stg::Stg_run_queued_obj_slot(slot, kSpawned); }
i32 Stg_scene_slot_start(u32 slot, u32 script) { return stg::Stg_scene_slot_start(slot, script, kSceneSlots); }
i32 Stg_scene_slot_stop(u32 slot) { return stg::Stg_scene_slot_stop(slot, kSceneSlots); }
// The three-slot scene calls this before it starts slots 0 to 2.
i32 Stg_scene_slots_reset() { return stg::Stg_scene_slots_reset(kSceneSlots); }
i32 Stg_init_script_pair_cursor(Ps1Address owner, Ps1Address cursor, u32 index) { return stg::Stg_init_script_pair_cursor(owner, cursor, index, kScriptPairs); }
}  // namespace st06

PC_R4_OVL(st06, Stg_run_queued_obj_slot, PLACEHOLDER)
PC_R4_OVL_REC(st06, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_REC(st06, Stg_run_scene_script, PLACEHOLDER, stg::Stg_run_scene_script)
PC_R4_OVL_VOID(st06, Stg_step_camera_and_scene_scripts, PLACEHOLDER, stg::Stg_step_camera_and_scene_scripts)
PC_R4_OVL_REC(st06, Stg_scene_cue_arm_skip_after_fade, PLACEHOLDER, stg::Stg_scene_cue_arm_skip_after_fade)
PC_R4_OVL_REC(st06, Stg_cue_player_run, PLACEHOLDER, stg::Stg_cue_player_run, st06::kPlayerCues)
PC_R4_OVL_REC(st06, Stg_cue_player_run_b, PLACEHOLDER, stg::Stg_cue_player_run, st06::kPlayerCuesB)
PC_R4_OVL(st06, Stg_scene_slot_start, PLACEHOLDER)
PC_R4_OVL(st06, Stg_scene_slot_stop, PLACEHOLDER)
PC_R4_OVL(st06, Stg_scene_slots_reset, PLACEHOLDER)
PC_R4_OVL_REC(st06, Stg_follow_slot0_init, PLACEHOLDER, stg::Stg_follow_slot0_init, st06::kFollowers)
PC_R4_OVL_REC(st06, Stg_follow_slot0_step, PLACEHOLDER, stg::Stg_follow_slot0_step)
PC_R4_OVL_REC(st06, Stg_follow_slot0_jitter_step, PLACEHOLDER, stg::Stg_follow_slot0_jitter_step)
PC_R4_OVL(st06, Stg_init_script_pair_cursor, PLACEHOLDER)
PC_R4_OVL_REC(st06, Stg_run_row_handler_b, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_REC(st06, Stg_run_row_handler_d, PLACEHOLDER, stg::Stg_run_row_handler)
