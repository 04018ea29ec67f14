// Stage overlay 0x15: the value scripts that flip model textures (track
// restarts), each a row bound to this overlay's tables and blocks.
#include "game/actors/actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st15/st15.h"

namespace st15 {
inline constexpr stg::TrackRestart kTrack0F10{0x801084F4, stg::kAtlas51x55, kCellPair0F};
inline constexpr stg::TrackRestart kTrack1011{0x8010850C, stg::kAtlas42x64, kCellPair10};
inline constexpr stg::TrackRestart kTrack1112{0x801084FC, stg::kAtlas51x55, kCellPair11};
inline constexpr stg::TrackRestart kTrack1213{0x80108514, stg::kAtlas42x64, kCellPair12};

}  // namespace st15

PC_R4_OVL_REC(st15, Stg_restart_track_0F_10, PLACEHOLDER, stg::Stg_restart_track, st15::kTrack0F10)
PC_R4_OVL_REC(st15, Stg_restart_track_10_11, PLACEHOLDER, stg::Stg_restart_track, st15::kTrack1011)
PC_R4_OVL_REC(st15, Stg_restart_track_11_12, PLACEHOLDER, stg::Stg_restart_track, st15::kTrack1112)
PC_R4_OVL_REC(st15, Stg_restart_track_12_13, PLACEHOLDER, stg::Stg_restart_track, st15::kTrack1213)
