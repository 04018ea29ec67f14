// Stage overlay 0x0B: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::PlayerCues kPlayerCues{0x80120314};
inline constexpr stg::StageStart kStageStart{0x80120214, 0x80120114, 0x80120324, 0x801200D8, kPlayerCues};
inline constexpr stg::ScriptPairTables kScriptPairs{0x8011A520, 0x8011A548};
i32 Stg_step_oscillating_actor(Ps1Address actor, Ps1Address params) { return stg::Stg_step_oscillating_actor(actor, params); }
i32 Stg_init_script_pair_cursor(Ps1Address owner, Ps1Address cursor, u32 index) { return stg::Stg_init_script_pair_cursor(owner, cursor, index, kScriptPairs); }
inline constexpr stg::OscillatingActor kOscillatingActor{&St0b_init_oscillating_actor, &Stg_step_oscillating_actor};
}  // namespace st0b

PC_R4_OVL_BIND_PLAIN(st0b, Stg_spawn_effect_pair_below, stg::Stg_spawn_effect_pair_below)
PC_R4_OVL_BIND_PLAIN(st0b, Stg_run_row_handler, stg::Stg_run_row_handler)
PC_R4_OVL_BIND_PLAIN(st0b, Stg_run_scene_script, stg::Stg_run_scene_script)
PC_R4_OVL_BIND_PLAIN(st0b, Stg_scene_run_until_fade_done, stg::Stg_scene_run_until_fade_done)
PC_R4_OVL_BIND_REC(st0b, Stg_cue_player_run, stg::Stg_cue_player_run, st0b::kPlayerCues)
PC_R4_OVL_BIND_PLAIN(st0b, Stg_cue_request_entry_and_spawn_fx, stg::Stg_cue_request_entry_and_spawn_fx)
PC_R4_OVL_BIND_PLAIN(st0b, Stg_cue_request_entry_clear_link, stg::Stg_cue_request_entry_clear_link)
PC_R4_OVL_BIND_PLAIN(st0b, Stg_cue_request_entry_place_player, stg::Stg_cue_request_entry_place_player)
PC_R4_OVL_BIND_PLAIN(st0b, Stg_cue_request_entry_two_links, stg::Stg_cue_request_entry_two_links)
PC_R4_OVL_BIND_REC(st0b, Stg_stage_start_setup_cue_script, stg::Stg_stage_start_setup_cue_script, st0b::kStageStart)
PC_R4_OVL_BIND_REC(st0b, Stg_stage_start_step, stg::Stg_stage_start_step, st0b::kStageStart)
PC_R4_OVL_BIND_PLAIN(st0b, Stg_follow_slot0_step, stg::Stg_follow_slot0_step)
PC_R4_OVL_BIND_PLAIN(st0b, Stg_follow_slot0_jitter_step, stg::Stg_follow_slot0_jitter_step)
PC_R4_OVL(st0b, Stg_step_oscillating_actor, PLACEHOLDER)
PC_R4_OVL_BIND_REC(st0b, Stg_oscillating_actor_frame_update, stg::Stg_oscillating_actor_frame_update, st0b::kOscillatingActor)
PC_R4_OVL(st0b, Stg_init_script_pair_cursor, PLACEHOLDER)
