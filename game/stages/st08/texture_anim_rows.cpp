// Stage overlay 0x08: the five-tile animation's own init (one model slot,
// the channels at +0x14), bound to this overlay's frame lists.
#include "game/stage/objects/texture_anim.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::FiveTile kFiveTile{.lists = 0x80118344, .frame_at = 0x14};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, five_tile, st08::kFiveTile, skip(Stg_five_tile_anim_step),
                 body(Stg_five_tile_anim_init, stg::Stg_five_tile_anim_init_uptown))
