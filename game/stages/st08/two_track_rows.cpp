// Stage overlay 0x08: the two-track tile texture animation over its tracks
// and corner bases.
#include "game/stage/objects/texture_sequences.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::TwoTrack kTwoTrack{.tracks = 0x80118484, .u_bases = 0x801184F8, .v_bases = 0x80118500};
}  // namespace st08

PC_R4_OVL_REC(st08, Stg_two_tile_anim_init, PLACEHOLDER, stg::Stg_two_tile_anim_init, st08::kTwoTrack)
PC_R4_OVL_REC(st08, Stg_tile_anim_step, PLACEHOLDER, stg::Stg_tile_anim_step, st08::kTwoTrack)
