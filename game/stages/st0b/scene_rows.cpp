// Stage overlay 0x0B: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::PlayerCues kPlayerCues{0x80120314};
inline constexpr stg::StageStart kStageStart{0x80120214, 0x80120114, 0x80120324, 0x801200D8, kPlayerCues};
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
