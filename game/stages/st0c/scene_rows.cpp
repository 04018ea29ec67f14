// Stage overlay 0x0C: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::PlayerCues kPlayerCues{0x8010CE3C};
inline constexpr stg::StageStart kStageStart{0x8010CD3C, 0x8010CC3C, 0x8010CE4C, 0x8010CC00, kPlayerCues};
}  // namespace st0c

PC_R4_OVL_REC(st0c, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_REC(st0c, Stg_cue_player_run, PLACEHOLDER, stg::Stg_cue_player_run, st0c::kPlayerCues)
PC_R4_OVL_REC(st0c, Stg_cue_request_entry_and_spawn_fx, PLACEHOLDER, stg::Stg_cue_request_entry_and_spawn_fx)
PC_R4_OVL_REC(st0c, Stg_cue_request_entry_clear_link, PLACEHOLDER, stg::Stg_cue_request_entry_clear_link)
PC_R4_OVL_REC(st0c, Stg_cue_request_entry_place_player, PLACEHOLDER, stg::Stg_cue_request_entry_place_player)
PC_R4_OVL_REC(st0c, Stg_cue_request_entry_two_links, PLACEHOLDER, stg::Stg_cue_request_entry_two_links)
PC_R4_OVL_REC(st0c, Stg_stage_start_setup_cue_script, PLACEHOLDER, stg::Stg_stage_start_setup_cue_script, st0c::kStageStart)
PC_R4_OVL_REC(st0c, Stg_stage_start_step, PLACEHOLDER, stg::Stg_stage_start_step, st0c::kStageStart)
