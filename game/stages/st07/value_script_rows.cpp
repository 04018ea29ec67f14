// Stage overlay 0x07: the value scripts that flip model textures (steppers and
// track restarts), each a row bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st07/st07.h"

namespace st07 {
inline constexpr stg::TrackRestart kTrack0F10{0x80108C10, stg::kAtlas51x55, kCellPair0F};
inline constexpr stg::TrackRestart kTrack1011{0x80108C28, stg::kAtlas42x64, kCellPair10};
inline constexpr stg::TrackRestart kTrack1112{0x80108C18, stg::kAtlas51x55, kCellPair11};
inline constexpr stg::TrackRestart kTrack1213{0x80108C30, stg::kAtlas42x64, kCellPair12};

i32 Stg_step_byte_scripts(Ps1Address owner, Ps1Address cursor) {
  return stg::Stg_step_model_row_script_pair(owner, cursor, stg::kStage07Block);
}
}  // namespace st07

PC_R4_OVL(st07, Stg_step_byte_scripts, PLACEHOLDER)
PC_R4_OVL_REC(st07, Stg_restart_track_0F_10, PLACEHOLDER, stg::Stg_restart_track, st07::kTrack0F10)
PC_R4_OVL_REC(st07, Stg_restart_track_10_11, PLACEHOLDER, stg::Stg_restart_track, st07::kTrack1011)
PC_R4_OVL_REC(st07, Stg_restart_track_11_12, PLACEHOLDER, stg::Stg_restart_track, st07::kTrack1112)
PC_R4_OVL_REC(st07, Stg_restart_track_12_13, PLACEHOLDER, stg::Stg_restart_track, st07::kTrack1213)
