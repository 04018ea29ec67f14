#include "game/stages/st08/pending.h"

namespace st08 {
[[gnu::weak]] i32 St08_dispatch_five_tile_animation(Ps1Address) { GAME_PENDING(); }
}  // namespace st08
PC_R4_OVL(st08, St08_dispatch_five_tile_animation, PLACEHOLDER)
namespace st08 {
[[gnu::weak]] i32 Stg_step_uptown_texture_frames(Ps1Address) { GAME_PENDING(); }
}  // namespace st08
PC_R4_OVL(st08, Stg_step_uptown_texture_frames, PLACEHOLDER)
